// The JavaScript canvas target checked with Node: every generated script and
// the page's inline script must parse (`node --check`), the support library,
// every function written, must compute the values its callers rely on, the
// colour helpers agreeing with the model's derived colours, and a drawing of
// groups and symbols, run against recording stand-ins of the canvas, must
// draw turned, faded and blended graphics through canvas layers that hold
// the turn. How path graphics and text look is checked in Chromium against
// our renderer (JavaScriptPictureCheckTest.cpp).

#include "app/AppTestSupport.h"
#include "codegen/CodegenTestSupport.h"
#include "codegen/targets/DLCodeCanvasJavaScript.h"
#include "model/document/DLDesk.h"
#include "model/graphics/DLFrame.h"
#include "model/graphics/DLGroup.h"
#include "model/graphics/DLSymbol.h"
#include "model/library/DLColor.h"
#include "model/library/DLLibrary.h"
#include "model/library/DLShadow.h"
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

#include <cmath>

namespace {

// Generates canvas scripts from a small document and judges them in a node child process by its
// exit code and printed output. Text that only has to parse goes through syntaxErrors and a
// temporary file, while the library and drawing tests send one JSON object on standard input to a
// checking script found through checkSourceDir. Expected colours and positions are computed by the
// C++ model, so the scripts are compared with the model and not with copied numbers. Options and
// helper requests are set on the code object before generate() or infrastructure() is called,
// since the text is read straight afterwards.
QString checkSourceDir()
{
    return QDir(QStringLiteral(DRAWLUME_FIXTURES)).absoluteFilePath(QStringLiteral("../codegen_check"));
}

// An exitCode of -1 stands for a node that did not start, did not finish in time or did not exit
// normally, so a comparison with 0 fails in these cases without a separate flag.
struct NodeResult {
    int exitCode = -1;
    QString output;
};

// Blocks until node has ended. The input may be empty, as it is for syntax checks, which read a
// file instead.
NodeResult runNode(const QStringList& arguments, const QByteArray& input = {})
{
    QProcess node;
    // Standard error is merged into the output, so stack traces and warnings reach the failure
    // message, and a test that expects empty output fails on them too.
    node.setProcessChannelMode(QProcess::MergedChannels);
    node.start(QStringLiteral("node"), arguments);
    if (!node.waitForStarted())
        return {-1, QStringLiteral("node did not start")};
    node.write(input);
    // Closing the channel gives node its end of input once the written bytes are through. A script
    // that reads standard input to the end would otherwise wait until the timeout.
    node.closeWriteChannel();
    // The limit is in milliseconds: two minutes.
    if (!node.waitForFinished(120000)) {
        node.kill();
        // kill() does not wait for the process to go, so this second wait lets it end before the
        // QProcess is destroyed.
        node.waitForFinished();
        return {-1, QStringLiteral("node did not finish")};
    }
    // After a crash the exit code means nothing, so it is replaced by -1.
    return {node.exitStatus() == QProcess::NormalExit ? node.exitCode() : -1, QString::fromUtf8(node.readAll())};
}

// `node --check` of the text; the empty string when it parses.
QString syntaxErrors(const QString& name, const QString& text)
{
    // The directory and the file in it are removed when the function returns. That is late enough,
    // because runNode returns only after node is done with the file.
    QTemporaryDir dir;
    const QString path = dir.filePath(name + QStringLiteral(".js"));
    QFile file(path);
    // The message is not empty, so callers that compare the result with an empty string fail on a
    // file that could not be written.
    if (!file.open(QIODevice::WriteOnly))
        return QStringLiteral("cannot write ") + path;
    file.write(text.toUtf8());
    // Closing flushes the text to disk before node opens the file by its path.
    file.close();
    const NodeResult result = runNode({QStringLiteral("--check"), path});
    return result.exitCode == 0 ? QString() : result.output;
}

// Every helper request and both outside conditions.
void requestEverything(DLCodeCanvasJavaScript& code)
{
    // Both callers make these requests before they ask for text. A helper newly added to the
    // generator needs a line here too, or it is not asked for in the parse check and the value
    // check.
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

// Holds a new document whose first canvas has a fixed identifier and size. The tests add their own
// library items and graphics to it.
class JavaScriptCheck : public DocumentTest {
protected:
    void SetUp() override
    {
        DocumentTest::SetUp();
        document = newDocument();
        canvas = document->allCanvases().front();
        // The drawing test calls drawCanvas1, a name that follows from this identifier, so the two
        // have to change together.
        canvas->setIdentifier(QStringLiteral("canvas1"));
        canvas->setWidth(240);
        canvas->setHeight(120);
        library = document->library();
    }
    // Passes an empty selection and an empty last argument. The layer test needs its graphics
    // selected and therefore calls codeForCanvas itself.
    std::shared_ptr<DLCodeCanvasJavaScript> make(qint64 resolutionBehavior)
    {
        return DLCodeCanvasJavaScript::codeForCanvas(canvas, {}, library, resolutionBehavior, QString());
    }
    // Reads one generated file as text by its resource name. Callers do this after generate().
    static QString resource(const DLCode& code, const char* name)
    {
        return code.resources().value(platform::Value(QString::fromLatin1(name))).toString();
    }

    // Filled by SetUp. The library is the document's own, so items added through it are in the
    // library that make() hands to the generator.
    std::shared_ptr<DLDocument> document;
    std::shared_ptr<DLCanvas> canvas;
    std::shared_ptr<DLLibrary> library;
};

// Takes five variants through the same two parses: first the whole canvas.js, then the script cut
// out of index.html.
TEST_F(JavaScriptCheck, ScriptsAndPagesParse)
{
    DL_REQUIRE_PROGRAM("node");
    const auto tint = library->addColorWithName(QStringLiteral("tint"), platform::Color::colorWithSRGBRed(1, 0, 0, 1));
    const auto label = library->addVariableWithName(QStringLiteral("label"), DLVariable::KindText);
    // Each part of this text can break a script written carelessly: the apostrophe can end a
    // string literal, the end tag closes a page's script element even inside a string, and the
    // backslash (one, after C++ unescaping) starts an escape.
    label->setStringValue(QStringLiteral("it's </script> \\ done"));
    const auto width = library->addVariableWithName(QStringLiteral("width"), DLVariable::KindNumber);
    width->setDoubleValue(12.5);
    const auto frame = addFrameAt(canvas, QStringLiteral("frame"), 10, 20, 30, 40);

    // The name also becomes part of the temporary file's name, so it has to be usable as one.
    struct Case {
        const char* name;
        qint64 resolution;
        DLCodeProcedural::Parameters parameters;
        bool resizing;
        bool everything;
    };
    // The parameters case passes a colour, a text, a number and a frame at once, so that four
    // kinds of argument are written in one signature.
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
        // The newline in the search text passes over script tags that carry attributes or are
        // closed on the same line.
        const qsizetype open = page.indexOf(QStringLiteral("<script>\n"));
        // The search starts at the opening tag, so the end tag of an earlier script element is not
        // taken.
        const qsizetype close = page.indexOf(QStringLiteral("</script>"), open);
        ASSERT_TRUE(open >= 0 && close > open) << qPrintable(page);
        // The opening tag and its newline are 9 characters. With open at 100 and close at 150 this
        // takes the 41 characters from 109 up to the end tag.
        const QString inlineScript = page.mid(open + 9, close - open - 9);
        EXPECT_EQ(syntaxErrors(QString::fromLatin1(c.name) + QStringLiteral("Page"), inlineScript), QString())
            << c.name << ":\n"
            << qPrintable(page);
    }
}

// Sends the helpers' source and a table of 180 expected colours (6 bases, 6 operations, 5 amounts)
// to node in a single run.
TEST_F(JavaScriptCheck, LibraryValuesInNode)
{
    DL_REQUIRE_PROGRAM("node");
    auto code = make(1);
    requestEverything(*code);
    const QString text = code->infrastructure();

    // The model's derived colours of opaque colours (operations 0 to 5).
    const int bases[][3] = {{255, 128, 0}, {51, 102, 153}, {0, 0, 0}, {255, 255, 255}, {230, 25, 77}, {10, 200, 40}};
    // Both ends of the range are included, where a derived colour is either unchanged or at its
    // limit.
    const double amounts[] = {0, 0.25, 0.5, 0.9, 1};
    QJsonArray colors;
    int index = 0;
    for (const auto& base : bases) {
        // The model takes components from 0 to 1, so 51 becomes 0.2, while the script gets the
        // whole numbers in an rgba() text. Both sides thus start from the same colour. The counter
        // keeps the names apart.
        const auto color = library->addColorWithName(QStringLiteral("base%1").arg(index++),
                                                     platform::Color::colorWithSRGBRed(base[0] / 255.0, base[1] / 255.0,
                                                                                      base[2] / 255.0, 1));
        // Relies on the operations being consecutive numbers from Highlight to Brightness. One
        // inserted between them without its own case would fall into the default branch and be
        // compared as Brightness.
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
                // The operation travels as its plain number, so the checking script has to use the
                // same numbering. The expected components run from 0 to 1, unlike the base's 0 to
                // 255.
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
    // Silence is part of passing: anything printed fails the test, even with exit code 0.
    EXPECT_EQ(result.output, QString()) << qPrintable(result.output);
}

namespace {

// A canvas "canvas2" drawn as a symbol, with nothing on it.
std::shared_ptr<DLSymbol> addSymbolOfNewCanvas(const std::shared_ptr<DLDocument>& document,
                                               const std::shared_ptr<DLCanvas>& canvas, const QString& name,
                                               const std::shared_ptr<DLGroup>& parent = nullptr)
{
    auto desk = document->selectedDesk();
    std::shared_ptr<DLCanvas> provider;
    // The second call finds the canvas the first one added, so both symbols of the layer test draw
    // the same canvas2 and its identifier stays unique in the document.
    for (const auto& other : document->allCanvases())
        if (other->identifier() == QStringLiteral("canvas2"))
            provider = other;
    if (!provider) {
        provider = DLCanvas::canvasWithDesk(desk);
        desk->addCanvas(provider);
        provider->setIdentifier(QStringLiteral("canvas2"));
        provider->setName(QStringLiteral("canvas2"));
    }
    // The symbol belongs to the canvas it is placed on. The canvas it shows is tied to it only
    // through the provider ID set below.
    auto symbol = DLGraphic::graphicWithCanvas<DLSymbol>(canvas);
    (parent ? parent : canvas->rootGroup())->addGraphic(symbol);
    symbol->setName(name);
    symbol->setWidth(40);
    symbol->setHeight(30);
    symbol->setSymbolProviderID(provider->symbolProviderID());
    return symbol;
}

// The calls recorded on each context, by context number.
QList<QJsonArray> recordedCalls(const QJsonObject& result)
{
    // Entry 0 is the page's own canvas and the layers follow it. A result without contexts gives
    // an empty list, which the caller's size check catches.
    QList<QJsonArray> contexts;
    for (const QJsonValue context : result.value(QStringLiteral("contexts")).toArray())
        contexts << context.toObject().value(QStringLiteral("calls")).toArray();
    return contexts;
}

// The index of the first call with the name (and first argument, when
// given), or -1.
qsizetype callIndex(const QJsonArray& calls, const QString& name, const QJsonValue& first = QJsonValue())
{
    for (qsizetype i = 0; i < calls.size(); ++i) {
        const QJsonArray call = calls.at(i).toArray();
        // A call is an array of its name followed by its arguments. The default argument is a JSON
        // null and matches any call of that name, so a null argument cannot be searched for. A
        // call without arguments has an undefined entry 1 and does not match a given value.
        if (call.at(0).toString() == name && (first.isUndefined() || first.isNull() || call.at(1) == first))
            return i;
    }
    return -1;
}

} // namespace

// Generates at both resolution behaviours but runs the script only at 0. The recorded calls are
// then checked from the layers' placing, through the turn inside the badge's layer, to the state
// set on the page.
TEST_F(JavaScriptCheck, LayersOfTurnedFadedGraphicsRunInNode)
{
    DL_REQUIRE_PROGRAM("node");
    // A turned, faded and blended symbol: drawn into a canvas of its own.
    auto badge = addSymbolOfNewCanvas(document, canvas, QStringLiteral("badge"));
    badge->setAnchorX(60);
    badge->setAnchorY(40);
    badge->setRotation(30);
    badge->setAlpha(0.5);
    // The assertions below expect this mode to come out as the compositing operation "screen".
    badge->setBlendMode(2);
    // A faded group with a shadow around a symbol.
    auto cluster = addGroup(canvas, QStringLiteral("cluster"));
    // The inner symbol is neither turned nor faded itself, so it is expected to be drawn within
    // the cluster's layer and not to get one of its own.
    auto inner = addSymbolOfNewCanvas(document, canvas, QStringLiteral("inner"), cluster);
    cluster->setAlpha(0.25);
    cluster->setShadow(library->addShadowWithName(
        QStringLiteral("glow"), library->addColorWithName(QStringLiteral("ink"), platform::Color::colorWithSRGBRed(0, 0, 0, 1)),
        2, 3, 4, 1));

    for (const qint64 resolution : {0, 1}) {
        SCOPED_TRACE(resolution);
        // The graphics are converted to the base pointer type one by one, because a braced list in
        // a range loop needs a single element type.
        DLCode::Selection everything;
        for (const std::shared_ptr<DLGraphic>& graphic : {std::shared_ptr<DLGraphic>(badge), std::shared_ptr<DLGraphic>(cluster),
                                                          std::shared_ptr<DLGraphic>(inner)})
            everything.insert(graphic);
        auto code =
            DLCodeCanvasJavaScript::codeForCanvas(canvas, everything, library, resolution, QStringLiteral("Looksmith"));
        code->generate();
        const QString script = resource(*code, "canvas.js");
        EXPECT_EQ(syntaxErrors(QStringLiteral("layers"), script), QString()) << qPrintable(script);
        // At behaviour 1 the test stops after the parse; the positions and offsets below are
        // asserted for behaviour 0.
        if (resolution != 0)
            continue;

        const QJsonObject input{{QStringLiteral("script"), script}, {QStringLiteral("call"), QStringLiteral("drawCanvas1")}};
        const NodeResult run = runNode({checkSourceDir() + QStringLiteral("/javascript_drawing_check.js")},
                                       QJsonDocument(input).toJson(QJsonDocument::Compact));
        ASSERT_EQ(run.exitCode, 0) << qPrintable(run.output);
        const QJsonObject result = QJsonDocument::fromJson(run.output.toUtf8()).object();
        // The drawing's own error is read from the JSON result, apart from the exit code of the
        // checking script.
        ASSERT_EQ(result.value(QStringLiteral("error")).toString(), QString()) << qPrintable(script);
        const QList<QJsonArray> contexts = recordedCalls(result);
        // The page, the badge's layer and the cluster's layer. This has to stop the test on a
        // mismatch, as entries 0 to 2 are indexed below.
        ASSERT_EQ(contexts.size(), 3) << qPrintable(run.output);
        const QJsonArray& page = contexts[0];

        // Each layer canvas is drawn back at the page's origin, untransformed:
        // the turn happens inside the layer, around the symbol's anchor.
        for (int layer = 1; layer <= 2; ++layer) {
            const QString name = QStringLiteral("canvas %1").arg(layer);
            const qsizetype back = callIndex(page, QStringLiteral("drawImage"), name);
            ASSERT_GE(back, 0) << qPrintable(run.output);
            const QJsonArray call = page.at(back).toArray();
            // Entry 0 is the call's name and entry 1 the image, so x and y are entries 2 and 3.
            EXPECT_EQ(call.at(2).toDouble(), 0);
            EXPECT_EQ(call.at(3).toDouble(), 0);
        }
        EXPECT_EQ(callIndex(page, QStringLiteral("rotate")), -1) << qPrintable(run.output);
        EXPECT_EQ(callIndex(page, QStringLiteral("translate")), -1) << qPrintable(run.output);

        // The badge's layer: translated to its anchor, turned, then the call.
        QJsonArray badgeLayer;
        // The layer is recognised by its rotate call. The badge is the only turned graphic, so the
        // cluster's layer should not match.
        for (int layer = 1; layer <= 2; ++layer)
            if (callIndex(contexts[layer], QStringLiteral("rotate")) >= 0)
                badgeLayer = contexts[layer];
        ASSERT_FALSE(badgeLayer.isEmpty()) << qPrintable(run.output);
        const qsizetype translate = callIndex(badgeLayer, QStringLiteral("translate"));
        const qsizetype rotate = callIndex(badgeLayer, QStringLiteral("rotate"));
        const qsizetype draw = callIndex(badgeLayer, QStringLiteral("symbol drawCanvas2"));
        const QJsonArray moved = badgeLayer.at(translate).toArray();
        const platform::Point anchor = badge->originAwareAnchorInOutermostUntransformedGroup_ShapeSpace();
        EXPECT_EQ(moved.at(1).toDouble(), anchor.x) << qPrintable(QJsonDocument(moved).toJson());
        EXPECT_EQ(moved.at(2).toDouble(), anchor.y) << qPrintable(QJsonDocument(moved).toJson());
        // The model turns by 30 degrees with y running upwards. The canvas's y runs down, so the
        // sign flips: -30 * pi / 180, about -0.5236 radians.
        EXPECT_NEAR(badgeLayer.at(rotate).toArray().at(1).toDouble(), -30 * M_PI / 180, 1e-9);
        // Canvas transforms affect only later calls and build on each other, so turning before
        // translating would swing the symbol about another point. The chain also rules out -1 for
        // each of the three indexes.
        EXPECT_TRUE(translate >= 0 && translate < rotate && rotate < draw) << qPrintable(run.output);

        // Opacity, compositing and the group's shadow apply as the layers are
        // drawn back, each inside its own saved state.
        const qsizetype badgeBack = callIndex(page, QStringLiteral("drawImage"), QStringLiteral("canvas 1"));
        const qsizetype screen = callIndex(page, QStringLiteral("set globalCompositeOperation"), QStringLiteral("screen"));
        // Canvas state applies to calls made after it is set, so the operation has to come before
        // the layer is drawn back.
        EXPECT_TRUE(screen >= 0 && screen < badgeBack) << qPrintable(run.output);
        // The 2 is the first offset given to the shadow "glow" above.
        const qsizetype shadow = callIndex(page, QStringLiteral("set shadowOffsetX"), 2);
        const qsizetype quarter = callIndex(page, QStringLiteral("set globalAlpha"), 0.25);
        const qsizetype clusterBack = callIndex(page, QStringLiteral("drawImage"), QStringLiteral("canvas 2"));
        EXPECT_TRUE(shadow >= 0 && quarter >= 0 && shadow < clusterBack && quarter < clusterBack)
            << qPrintable(run.output);
        // Counts open saves: save, save, restore, restore gives 1, 2, 1, 0. Checking only the
        // final 0 would miss a restore that comes before its save, hence the check at each call.
        int depth = 0;
        for (const QJsonValue call : page) {
            const QString name = call.toArray().at(0).toString();
            depth += name == QLatin1String("save") ? 1 : name == QLatin1String("restore") ? -1 : 0;
            EXPECT_GE(depth, 0);
        }
        EXPECT_EQ(depth, 0);
    }
}

} // namespace
