// The JavaScript style class: the script's object with shared colours,
// gradients, shadows, images and value variables, drawing and image
// functions, the helper library written once from the needs of the drawing
// canvases and of the shared generator, the documentation comment and the
// example page.

#include "LooksmithTestSupport.h"
#include "codegen/looksmith/DLCodeCanvasJavaScriptLooksmith.h"
#include "codegen/looksmith/DLCodeLooksmith.h"
#include "model/document/DLDocument.h"
#include "model/graphics/DLFrame.h"
#include "model/library/DLColor.h"
#include "model/library/DLGradient.h"
#include "model/library/DLImage.h"
#include "model/library/DLShadow.h"
#include "model/providers/DLValueProvider.h"

#include <gtest/gtest.h>

namespace {

class CanvasJavaScriptLooksmith : public LooksmithFixture {
protected:
    std::shared_ptr<DLCodeCanvasJavaScriptLooksmith> runJs(qint64 resolutionBehavior = 0)
    {
        auto code = DLCodeCanvasJavaScriptLooksmith::looksmithCodeWithIdentifier(
            QStringLiteral("Id"), QStringLiteral("Demo"), QStringLiteral("Ann"), QStringLiteral("Acme"),
            document->desks(), library, resolutionBehavior);
        code->setLocale(QLocale(QLocale::English, QLocale::UnitedStates));
        code->generate();
        return code;
    }
    static QString script(const DLCode& code) { return file(code, QStringLiteral("Id.js")); }
    static QString page(const DLCode& code) { return file(code, QStringLiteral("Id.html")); }

    std::shared_ptr<DLColor> sharedColor(const QString& name, double r, double g, double b)
    {
        auto color = library->addColorWithName(name, platform::Color::colorWithSRGBRed(r, g, b, 1));
        color->setUsage(DLLibraryItem::UsageStyleClass);
        return color;
    }
    std::shared_ptr<DLVariable> sharedExpression(const QString& name, const QString& expression)
    {
        auto variable = library->addVariableWithName(name, DLVariable::KindExpression);
        KXError error;
        auto* provider = dynamic_cast<DLValueProviderExpression*>(variable->valueProvider().get());
        EXPECT_TRUE(provider && provider->setExpression(expression, {}, &error)) << error.message().toStdString();
        variable->setUsage(DLLibraryItem::UsageStyleClass);
        return variable;
    }
};

} // namespace

TEST_F(CanvasJavaScriptLooksmith, EntryMakesTheScriptAndThePage)
{
    canvas->setUsage(1);
    const auto code = DLCodeLooksmith::looksmithCodeWithIdentifier(QStringLiteral("Id"), {}, {}, {}, document->desks(),
                                                                   library, DLDocument::TargetJavaScript, 1, 100, 120,
                                                                   40, 0);
    ASSERT_TRUE(code);
    EXPECT_EQ(code->mainResource(), QStringLiteral("Id.js"));
    EXPECT_TRUE(script(*code).contains(QStringLiteral("    function drawButton(canvas) {\n")));
    EXPECT_TRUE(script(*code).contains(QStringLiteral("    Id.drawButton = drawButton;\n")));
    EXPECT_TRUE(page(*code).contains(QStringLiteral("            Id.drawButton('mainCanvas');\n")));
    EXPECT_TRUE(page(*code).contains(QStringLiteral("    <canvas id=\"mainCanvas\" width=\"240\" height=\"120\"></canvas>\n")));
}

TEST_F(CanvasJavaScriptLooksmith, EmptyDocumentStillDefinesTheObjectAndClearCanvas)
{
    canvas->setUsage(0);
    const auto code = runJs();
    const QString text = script(*code);
    EXPECT_TRUE(text.startsWith(QStringLiteral("//\n//  Id.js\n//  Demo\n"))) << text.toStdString();
    const QString body = text.mid(text.indexOf(QStringLiteral("//// APIs")));
    EXPECT_EQ(body, QStringLiteral("//// APIs you can use in your code:\n"
                                   "\n"
                                   "\n"
                                   "//// Create Looksmith Object\n"
                                   "var Id = {};\n"
                                   "(function() {\n"
                                   "\n"
                                   "    //// Infrastructure\n"
                                   "\n"
                                   "    function clearCanvas(canvas) {\n"
                                   "        canvas = typeof canvas === 'string' ? document.getElementById(canvas) : canvas;\n"
                                   "        canvas.getContext('2d').clearRect(0, 0, canvas.width, canvas.height);\n"
                                   "    }\n"
                                   "\n"
                                   "    //// Public Interface\n"
                                   "\n"
                                   "    // Utilities\n"
                                   "    Id.clearCanvas = clearCanvas;\n"
                                   "\n"
                                   "})();\n"));
    // No drawing canvas: nothing to call and nothing to draw into.
    EXPECT_EQ(page(*code), QStringLiteral("<!DOCTYPE html>\n<html>\n<head>\n"
                                          "    <meta charset=\"utf-8\">\n"
                                          "    <script type=\"text/javascript\" src=\"Id.js\"></script>\n"
                                          "    <script>\n    </script>\n"
                                          "</head>\n<body style=\"margin: 0px;\">\n</body>\n</html>\n"));
}

TEST_F(CanvasJavaScriptLooksmith, SharedItemsAreMembersOfTheObject)
{
    const auto red = sharedColor(QStringLiteral("red"), 1, 0, 0);
    sharedColor(QStringLiteral("blue"), 0, 0, 1);
    auto fade = library->addGradientWithName(QStringLiteral("fade"), red, red);
    fade->setUsage(DLLibraryItem::UsageStyleClass);
    auto logo = library->addImageWithName(QStringLiteral("logo"));
    logo->addImageResource(pngImageResource(1));
    logo->setUsage(DLLibraryItem::UsageStyleClass);
    // "gap" comes first in the library but names "unit": "unit" is set first.
    const auto gap = sharedExpression(QStringLiteral("gap"), QStringLiteral("1"));
    auto unit = library->addVariableWithName(QStringLiteral("unit"), DLVariable::KindNumber);
    unit->setDoubleValue(4);
    unit->setUsage(DLLibraryItem::UsageStyleClass);
    KXError error;
    ASSERT_TRUE(dynamic_cast<DLValueProviderExpression*>(gap->valueProvider().get())
                    ->setExpression(QStringLiteral("unit * 2"), {}, &error));

    const auto code = runJs();
    const QString text = script(*code);
    const QString members = text.mid(text.indexOf(QStringLiteral("    //// Public Interface")));
    const QStringList expected = {
        // Colours follow one another; gradients and images end with an empty line.
        "    // Colors\n    Id.red = 'rgba(255, 0, 0, 1)';\n    Id.blue = 'rgba(0, 0, 255, 1)';\n\n",
        "    // Gradients\n    Id.fade = function (g) {\n",
        "        return g;\n    };\n\n",
        "    // Images\n    var logo = new Image();\n    logo.src = 'images/logo.png';\n    Id.logo = logo;\n\n",
        "    // Variables\n    Id.unit = 4;\n    Id.gap = Id.unit * 2;\n\n",
    };
    for (const QString& part : expected)
        EXPECT_TRUE(members.contains(part)) << part.toStdString() << "\nin\n" << members.toStdString();
    EXPECT_TRUE(code->resources().contains(QStringLiteral("images/logo.png")));
    for (const char* listed : {"// Available Colors:\n//    Id.red\n//    Id.blue\n", "// Available Images:\n//    Id.logo\n",
                               "// Available Variables:\n//    Id.gap\n//    Id.unit\n"})
        EXPECT_TRUE(text.contains(QLatin1String(listed))) << listed;
}
