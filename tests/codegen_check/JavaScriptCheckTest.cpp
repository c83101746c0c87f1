// The JavaScript canvas target checked with Node: every generated script and
// the page's inline script must parse (`node --check`), and the support
// library, every function written, must compute the values its callers rely
// on, the colour helpers agreeing with the model's derived colours. The
// drawing of graphics is not among the scripts yet: the target's graphic
// visitors still answer as the procedural ones.

#include "app/AppTestSupport.h"
#include "codegen/CodegenTestSupport.h"
#include "codegen/targets/DLCodeCanvasJavaScript.h"
#include "model/graphics/DLFrame.h"
#include "model/library/DLColor.h"
#include "model/library/DLLibrary.h"
#include "model/library/DLVariable.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

namespace {

QString checkSourceDir()
{
    return QDir(QStringLiteral(DRAWLUME_FIXTURES)).absoluteFilePath(QStringLiteral("../codegen_check"));
}

struct NodeResult {
    int exitCode = -1;
    QString output;
};

NodeResult runNode(const QStringList& arguments, const QByteArray& input = {})
{
    QProcess node;
    node.setProcessChannelMode(QProcess::MergedChannels);
    node.start(QStringLiteral("node"), arguments);
    if (!node.waitForStarted())
        return {-1, QStringLiteral("node did not start")};
    node.write(input);
    node.closeWriteChannel();
    if (!node.waitForFinished(120000)) {
        node.kill();
        node.waitForFinished();
        return {-1, QStringLiteral("node did not finish")};
    }
    return {node.exitStatus() == QProcess::NormalExit ? node.exitCode() : -1, QString::fromUtf8(node.readAll())};
}

// `node --check` of the text; the empty string when it parses.
QString syntaxErrors(const QString& name, const QString& text)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(name + QStringLiteral(".js"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return QStringLiteral("cannot write ") + path;
    file.write(text.toUtf8());
    file.close();
    const NodeResult result = runNode({QStringLiteral("--check"), path});
    return result.exitCode == 0 ? QString() : result.output;
}

// Every helper request and both outside conditions.
void requestEverything(DLCodeCanvasJavaScript& code)
{
    code.requestResizingInfrastructure();
    code.setIsResolutionIndependent(true);
    code.requestOvalFunction();
    code.requestArcFunction();
    code.requestRoundedRectFunction();
    code.requestInsetRectFunction();
    code.requestMakeRectFunction();
    code.requestEqualPointsFunction();
    code.requestEqualRectsFunction();
    code.requestEqualSizesFunction();
    code.requestMakeGradientFunction();
    code.requestMakeShadowFunction();
    code.requestMakePointFunction();
    code.requestMakeSizeFunction();
    code.requestHSVAFromRGBAFunction();
    code.requestRGBAFromHSVAFunction();
    code.requestMakeColorFunction();
    code.requestMakeHSVAColorFunction();
    code.requestBlendedColorFunction();
    code.requestColorWithOpacityFunction();
    code.requestColorWithHueFunction();
    code.requestColorWithSaturationFunction();
    code.requestColorWithBrightnessFunction();
    code.requestColorWithHighlightFunction();
    code.requestColorWithShadowFunction();
    code.requestRGBAComponentsFunction();
    code.requestHSLAComponentsFunction();
}

class JavaScriptCheck : public DocumentTest {
protected:
    void SetUp() override
    {
        DocumentTest::SetUp();
        document = newDocument();
        canvas = document->allCanvases().front();
        canvas->setIdentifier(QStringLiteral("canvas1"));
        canvas->setWidth(240);
        canvas->setHeight(120);
        library = document->library();
    }
    std::shared_ptr<DLCodeCanvasJavaScript> make(qint64 resolutionBehavior)
    {
        return DLCodeCanvasJavaScript::codeForCanvas(canvas, {}, library, resolutionBehavior, QString());
    }
    static QString resource(const DLCode& code, const char* name)
    {
        return code.resources().value(platform::Value(QString::fromLatin1(name))).toString();
    }

    std::shared_ptr<DLDocument> document;
    std::shared_ptr<DLCanvas> canvas;
    std::shared_ptr<DLLibrary> library;
};

TEST_F(JavaScriptCheck, ScriptsAndPagesParse)
{
    DL_REQUIRE_PROGRAM("node");
    const auto tint = library->addColorWithName(QStringLiteral("tint"), platform::Color::colorWithSRGBRed(1, 0, 0, 1));
    const auto label = library->addVariableWithName(QStringLiteral("label"), DLVariable::KindText);
    label->setStringValue(QStringLiteral("it's </script> \\ done"));
    const auto width = library->addVariableWithName(QStringLiteral("width"), DLVariable::KindNumber);
    width->setDoubleValue(12.5);
    const auto frame = addFrameAt(canvas, QStringLiteral("frame"), 10, 20, 30, 40);

    struct Case {
        const char* name;
        qint64 resolution;
        DLCodeProcedural::Parameters parameters;
        bool resizing;
        bool everything;
    };
    const Case cases[] = {
        {"plain", 0, {}, false, false},
        {"resolutionIndependent", 1, {}, false, false},
        {"parameters", 1, {tint, label, width, frame}, false, false},
        {"resizing", 0, {tint, frame}, true, false},
        {"everyHelper", 1, {}, false, true},
    };
    for (const Case& c : cases) {
        auto code = make(c.resolution);
        code->setParameters(c.parameters);
        code->setShouldGenerateResizingMethod(c.resizing);
        if (c.everything)
            requestEverything(*code);
        code->generate();
        const QString script = resource(*code, "canvas.js");
        EXPECT_EQ(syntaxErrors(QString::fromLatin1(c.name), script), QString()) << c.name << ":\n"
                                                                               << qPrintable(script);
        // The page's inline script, up to the first end tag an HTML parser
        // would see.
        const QString page = resource(*code, "index.html");
        const qsizetype open = page.indexOf(QStringLiteral("<script>\n"));
        const qsizetype close = page.indexOf(QStringLiteral("</script>"), open);
        ASSERT_TRUE(open >= 0 && close > open) << qPrintable(page);
        const QString inlineScript = page.mid(open + 9, close - open - 9);
        EXPECT_EQ(syntaxErrors(QString::fromLatin1(c.name) + QStringLiteral("Page"), inlineScript), QString())
            << c.name << ":\n"
            << qPrintable(page);
    }
}

TEST_F(JavaScriptCheck, LibraryValuesInNode)
{
    DL_REQUIRE_PROGRAM("node");
    auto code = make(1);
    requestEverything(*code);
    const QString text = code->infrastructure();

    // The model's derived colours of opaque colours (operations 0 to 5).
    const int bases[][3] = {{255, 128, 0}, {51, 102, 153}, {0, 0, 0}, {255, 255, 255}, {230, 25, 77}, {10, 200, 40}};
    const double amounts[] = {0, 0.25, 0.5, 0.9, 1};
    QJsonArray colors;
    int index = 0;
    for (const auto& base : bases) {
        const auto color = library->addColorWithName(QStringLiteral("base%1").arg(index++),
                                                     platform::Color::colorWithSRGBRed(base[0] / 255.0, base[1] / 255.0,
                                                                                      base[2] / 255.0, 1));
        for (int operation = DLColor::Highlight; operation <= DLColor::Brightness; ++operation) {
            for (double amount : amounts) {
                platform::Color derived;
                switch (operation) {
                case DLColor::Highlight: derived = color->nsColorWithHighlight(amount); break;
                case DLColor::Shadow: derived = color->nsColorWithShadow(amount); break;
                case DLColor::Opacity: derived = color->nsColorWithAlphaComponent(amount); break;
                case DLColor::Saturation: derived = color->nsColorWithSaturation(amount); break;
                case DLColor::Hue: derived = color->nsColorWithHue(amount); break;
                default: derived = color->nsColorWithBrightness(amount); break;
                }
                colors.append(QJsonObject{
                    {QStringLiteral("base"), QStringLiteral("rgba(%1, %2, %3, 1)").arg(base[0]).arg(base[1]).arg(base[2])},
                    {QStringLiteral("operation"), operation},
                    {QStringLiteral("amount"), amount},
                    {QStringLiteral("expected"),
                     QJsonArray{derived.redComponent(), derived.greenComponent(), derived.blueComponent(),
                                derived.alphaComponent()}},
                });
            }
        }
    }
    const QJsonObject input{{QStringLiteral("library"), text}, {QStringLiteral("colors"), colors}};
    const NodeResult result = runNode({checkSourceDir() + QStringLiteral("/javascript_library_check.js")},
                                      QJsonDocument(input).toJson(QJsonDocument::Compact));
    EXPECT_EQ(result.exitCode, 0) << qPrintable(result.output);
    EXPECT_EQ(result.output, QString()) << qPrintable(result.output);
}

} // namespace
