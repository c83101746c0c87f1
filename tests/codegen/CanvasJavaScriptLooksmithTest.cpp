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

// Runs the JavaScript generator over a small document and compares the text it writes, both the
// script and the example page. A test first sets canvas usages and adds library items, then calls
// runJs, which builds the generator from the fixture's document and library and lets it write its
// files. script and page then pick those files out by name for comparison. The setup has to come
// before the run, because the output is made from the document and library as they stand when
// generate is called.
class CanvasJavaScriptLooksmith : public LooksmithFixture {
protected:
    // The returned generator keeps the written files and also answers needsHelper and resources,
    // so a test can check the text against the generator's own state. A resolutionBehavior of 0
    // gives image functions without a pixel ratio, and 1 gives them a leading pixelRatio argument.
    std::shared_ptr<DLCodeCanvasJavaScriptLooksmith> runJs(qint64 resolutionBehavior = 0)
    {
        auto code = DLCodeCanvasJavaScriptLooksmith::looksmithCodeWithIdentifier(
            QStringLiteral("Id"), QStringLiteral("Demo"), QStringLiteral("Ann"), QStringLiteral("Acme"),
            document->desks(), library, resolutionBehavior);
        // Fixed before generate, so that nothing formatted with the locale depends on the settings
        // of the machine running the test.
        code->setLocale(QLocale(QLocale::English, QLocale::UnitedStates));
        code->generate();
        return code;
    }
    // Both file names come from the identifier "Id", so these two helpers also suit a generator
    // made elsewhere, as long as it was given the same identifier.
    static QString script(const DLCode& code) { return file(code, QStringLiteral("Id.js")); }
    static QString page(const DLCode& code) { return file(code, QStringLiteral("Id.html")); }

    // Components run from 0 to 1 and alpha is fixed at 1, so (1, 0, 0) reaches the script as
    // 'rgba(255, 0, 0, 1)'. The style class usage is what turns the colour into a member of the
    // object.
    std::shared_ptr<DLColor> sharedColor(const QString& name, double r, double g, double b)
    {
        auto color = library->addColorWithName(name, platform::Color::colorWithSRGBRed(r, g, b, 1));
        color->setUsage(DLLibraryItem::UsageStyleClass);
        return color;
    }
    // Names inside the expression have to be in the library already, so a test adds the colours or
    // variables it refers to before calling this.
    std::shared_ptr<DLVariable> sharedExpression(const QString& name, const QString& expression)
    {
        auto variable = library->addVariableWithName(name, DLVariable::KindExpression);
        KXError error;
        auto* provider = dynamic_cast<DLValueProviderExpression*>(variable->valueProvider().get());
        // The && stops before setExpression when the cast gives null, so a wrong provider is
        // reported as a failure instead of crashing. It is EXPECT rather than ASSERT because
        // ASSERT returns without a value, which does not compile in a function that returns a
        // variable.
        EXPECT_TRUE(provider && provider->setExpression(expression, {}, &error)) << error.message().toStdString();
        variable->setUsage(DLLibraryItem::UsageStyleClass);
        return variable;
    }
};

} // namespace

TEST_F(CanvasJavaScriptLooksmith, EntryMakesTheScriptAndThePage)
{
    // Usage 1 asks for a drawing function. The other tests use 0 for a canvas without functions
    // and 2 for one that also gets an image function.
    canvas->setUsage(1);
    // Goes through the general entry with the JavaScript target instead of runJs, which proves
    // that the target value selects this generator. Name, author and company are empty here, and
    // the checks below stay away from the header they belong to.
    const auto code = DLCodeLooksmith::looksmithCodeWithIdentifier(QStringLiteral("Id"), {}, {}, {}, document->desks(),
                                                                   library, DLDocument::TargetJavaScript, 1, 100, 120,
                                                                   40, 0);
    // ASSERT, because the lines below dereference the pointer.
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
    // The header is compared by its first three lines alone, and the exact comparison starts at
    // the API heading. If that heading were missing, indexOf would give -1 and mid would return
    // the whole text, so the comparison would fail and show the script in full.
    const QString body = text.mid(text.indexOf(QStringLiteral("//// APIs")));
    // clearCanvas is written although no canvas asks for it, and it accepts either an element or
    // the id of one. The list under the API heading stays empty because there are no items and no
    // drawing functions.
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
    // Kept in a variable because the gradient below takes it for both of its ends.
    const auto red = sharedColor(QStringLiteral("red"), 1, 0, 0);
    sharedColor(QStringLiteral("blue"), 0, 0, 1);
    auto fade = library->addGradientWithName(QStringLiteral("fade"), red, red);
    fade->setUsage(DLLibraryItem::UsageStyleClass);
    auto logo = library->addImageWithName(QStringLiteral("logo"));
    // The bytes added here are what the generator hands on as images/logo.png. The script refers
    // to that same path, so the resource name and the src text have to agree.
    logo->addImageResource(pngImageResource(1));
    logo->setUsage(DLLibraryItem::UsageStyleClass);
    // "gap" comes first in the library but names "unit": "unit" is set first.
    const auto gap = sharedExpression(QStringLiteral("gap"), QStringLiteral("1"));
    auto unit = library->addVariableWithName(QStringLiteral("unit"), DLVariable::KindNumber);
    unit->setDoubleValue(4);
    unit->setUsage(DLLibraryItem::UsageStyleClass);
    KXError error;
    // The expression can be replaced now that unit exists, which is why gap started out as the
    // constant 1. The script keeps the formula Id.unit * 2 and does not write the computed 8.
    ASSERT_TRUE(dynamic_cast<DLValueProviderExpression*>(gap->valueProvider().get())
                    ->setExpression(QStringLiteral("unit * 2"), {}, &error));

    const auto code = runJs();
    const QString text = script(*code);
    // Cut off at the public part so that the item lists in the header comment cannot satisfy the
    // checks on members.
    const QString members = text.mid(text.indexOf(QStringLiteral("    //// Public Interface")));
    // Separate parts leave the lines inside the gradient function open, while each part still
    // fixes the order and blank lines within itself. Id.unit has to precede Id.gap, since the
    // script runs from top to bottom and gap reads unit when it is assigned.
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
    // The documentation keeps the library's order, gap before unit, while the assignments above
    // follow the dependency. Sorting both the same way would break one of the two checks.
    for (const char* listed : {"// Available Colors:\n//    Id.red\n//    Id.blue\n", "// Available Images:\n//    Id.logo\n",
                               "// Available Variables:\n//    Id.gap\n//    Id.unit\n"})
        EXPECT_TRUE(text.contains(QLatin1String(listed))) << listed;
}

TEST_F(CanvasJavaScriptLooksmith, ImageFunctions)
{
    // Three canvases cover three shapes of image function: Button with a symbol frame takes its
    // size as an argument, Icon has an origin, and Badge has one too small to count.
    canvas->setUsage(2);
    addFrame(canvas, QStringLiteral("symbolFrame"));
    const auto icon = addCanvas(QStringLiteral("Icon"), 2);
    icon->setOrigin({5, 7});
    const auto badge = addCanvas(QStringLiteral("Badge"), 2);
    badge->setOrigin({0.0004, -0.0004});

    struct Case {
        qint64 behavior;
        const char* function;
        const char* text;
    };
    // Each text is searched for as a block, so a line added or moved inside it fails the case. The
    // last entry covers just the start of its function, enough to show that a fixed width of 40 is
    // multiplied by the ratio as well.
    const Case cases[] = {
        // The symbol frame is the image's size, and asks for makeSize.
        {0, "imageOfButton",
         "    function imageOfButton(imageSize) {\n"
         "        var canvas = document.createElement('canvas');\n"
         "        canvas.width = imageSize.w;\n"
         "        canvas.height = imageSize.h;\n"
         "        var context = canvas.getContext('2d');\n"
         "        Id.drawButton(canvas, makeRect(0, 0, imageSize.w, imageSize.h));\n"
         "        return canvas;\n"
         "    }\n\n"},
        // An origin moves the drawing.
        {0, "imageOfIcon",
         "    function imageOfIcon() {\n"
         "        var canvas = document.createElement('canvas');\n"
         "        canvas.width = 40;\n"
         "        canvas.height = 30;\n"
         "        var context = canvas.getContext('2d');\n"
         "        canvas = typeof canvas === 'string' ? document.getElementById(canvas) : canvas;\n"
         "        var context = canvas.getContext('2d');\n"
         "        context.translate(5, 7);\n"
         "        Id.drawIcon(canvas);\n"
         "        return canvas;\n"
         "    }\n\n"},
        // Within 0.001 of none, it does not.
        {0, "imageOfBadge",
         "    function imageOfBadge() {\n"
         "        var canvas = document.createElement('canvas');\n"
         "        canvas.width = 40;\n"
         "        canvas.height = 30;\n"
         "        var context = canvas.getContext('2d');\n"
         "        Id.drawBadge(canvas);\n"
         "        return canvas;\n"
         "    }\n\n"},
        // At a pixel ratio the element holds that many pixels per point.
        {1, "imageOfButton",
         "    function imageOfButton(pixelRatio, imageSize) {\n"
         "        var canvas = document.createElement('canvas');\n"
         "        canvas.width = imageSize.w * pixelRatio;\n"
         "        canvas.height = imageSize.h * pixelRatio;\n"
         "        canvas.style.width = canvas.width/pixelRatio + 'px';\n"
         "        canvas.style.height = canvas.height/pixelRatio + 'px';\n"
         "        canvas.drawlumePixelRatio = pixelRatio;\n"
         "        var context = canvas.getContext('2d');\n"
         "        context.scale(pixelRatio, pixelRatio);\n"
         "        Id.drawButton(canvas, makeRect(0, 0, imageSize.w, imageSize.h));\n"
         "        return canvas;\n"
         "    }\n\n"},
        {1, "imageOfBadge",
         "    function imageOfBadge(pixelRatio) {\n"
         "        var canvas = document.createElement('canvas');\n"
         "        canvas.width = 40 * pixelRatio;\n"},
    };
    // Each run writes the functions of all three canvases, and a case looks for its own one in
    // that script.
    for (const Case& c : cases) {
        const auto code = runJs(c.behavior);
        const QString text = script(*code);
        EXPECT_TRUE(text.contains(QString::fromUtf8(c.text))) << c.function << " at " << c.behavior << "\n"
                                                               << text.toStdString();
        // This holds in each case, whichever function it names, because Button's imageSize
        // argument is part of each run and calls for the size helper.
        EXPECT_TRUE(code->needsHelper(DLCodeCanvasJavaScriptLooksmith::MakeSize));
        EXPECT_TRUE(text.contains(QStringLiteral("    Id.%1 = %1;\n").arg(QLatin1String(c.function))));
        // The expected entry is Button's in each case, because it is the first one listed under
        // the heading. Its arguments change with the behaviour, with pixelRatio ahead of
        // imageSize.
        const QString listed = c.behavior == 1 ? QStringLiteral("//    Id.imageOfButton(pixelRatio, imageSize)\n")
                                               : QStringLiteral("//    Id.imageOfButton(imageSize)\n");
        EXPECT_TRUE(text.contains(QStringLiteral("// Available methods that return generated images:\n") + listed));
    }
}

TEST_F(CanvasJavaScriptLooksmith, HelpersOfTheSharedGeneratorReachTheLibrary)
{
    // The last canvas draws nothing; it writes the getters, whose values ask
    // for makeGradient and makeColor.
    canvas->setUsage(1);
    addCanvas(QStringLiteral("Spare"), 0);
    // Needed before the next line, whose expression refers to red by name.
    const auto red = sharedColor(QStringLiteral("red"), 1, 0, 0);
    sharedExpression(QStringLiteral("sky"), QStringLiteral("makeGradient(red, red)"));
    sharedExpression(QStringLiteral("tint"), QStringLiteral("makeColor(1, 0, 0, 1)"));

    const auto code = runJs();
    const QString text = script(*code);
    // Two plain colours become an array with the locations 0 and 1, and the names inside the
    // expression turn into members of the object.
    EXPECT_TRUE(text.contains(QStringLiteral("    Id.sky = makeGradient([Id.red, Id.red], [0, 1]);\n")));
    EXPECT_TRUE(text.contains(QStringLiteral("    function makeGradient(colors, locations) {\n")));
    EXPECT_TRUE(text.contains(QStringLiteral("    function makeColor(r, g, b, a) {\n")));
    // Publishing puts makeGradient ahead of makeColor, while the documentation checked below lists
    // makeColor first. The two orders are independent of each other.
    EXPECT_TRUE(text.contains(QStringLiteral("    Id.makeGradient = makeGradient;\n    Id.makeColor = makeColor;\n")));
    EXPECT_TRUE(text.contains(QStringLiteral("// Available Utilities:\n//    Id.clearCanvas(canvas)\n"
                                             "//    Id.makeColor(r, g, b, a)  // Arguments should be from interval 0..1\n"
                                             "//    Id.makeGradient(colors, locations)\n")));
}

TEST_F(CanvasJavaScriptLooksmith, MakeColorAloneIsPublishedButNotDocumented)
{
    canvas->setUsage(1);
    sharedExpression(QStringLiteral("tint"), QStringLiteral("makeColor(1, 0, 0, 1)"));
    const auto code = runJs();
    const QString text = script(*code);
    // The helper is requested and published, yet the utilities section stays out of the
    // documentation. The test above shows the section, makeColor included, once makeGradient is
    // needed as well.
    EXPECT_TRUE(code->needsHelper(DLCodeCanvasJavaScriptLooksmith::MakeColor));
    EXPECT_TRUE(text.contains(QStringLiteral("    Id.clearCanvas = clearCanvas;\n    Id.makeColor = makeColor;\n")));
    EXPECT_FALSE(text.contains(QStringLiteral("// Available Utilities:")));
}

TEST_F(CanvasJavaScriptLooksmith, DocumentationAndPageOfAResizingCanvasWithParameters)
{
    canvas->setUsage(1);
    // Scaling is what adds targetFrame and resizing to the signature, together with the resizing
    // helper and the notes on its values.
    canvas->setScaling(1);
    auto label = library->addVariableWithName(QStringLiteral("label"), DLVariable::KindText);
    // The value mixes the three things that could go wrong on the page: a closing script tag, a
    // name that looks like a helper call, and single quotes inside a single-quoted literal.
    label->setStringValue(QStringLiteral("</script>makeRect('x')"));
    label->setUsage(DLLibraryItem::UsageParameter);
    auto shape = addFilled(canvas, QStringLiteral("box"), nullptr);
    // Binding the parameter to a graphic on the canvas is what brings it into the function's
    // signature. There it stands before the two optional arguments, which carry the '*' mark.
    shape->useVariable(label, QStringLiteral("text"));

    const auto code = runJs();
    const QString text = script(*code);
    EXPECT_TRUE(text.contains(QStringLiteral("//    Id.drawButton(canvas, label, targetFrame*, resizing*)\n")))
        << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("// NOTE: Parameters marked with the '*' symbol are optional\n")));
    EXPECT_TRUE(text.contains(QStringLiteral("//   'center': The content is centered in the target rectangle, but it is NOT resized.\n")));
    EXPECT_TRUE(text.contains(QStringLiteral("    function applyResizingBehavior(")));
    // The page's text argument cannot end its script, and stays as written.
    EXPECT_TRUE(page(*code).contains(QStringLiteral("Id.drawButton('mainCanvas', '<\\/script>makeRect(\\'x\\')');")))
        << page(*code).toStdString();
}
