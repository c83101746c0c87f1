// The JavaScript style class run in Node: at both resolution behaviours the
// script and the example page's inline script parse (`node --check`), and
// the script, run against stand-ins of the browser's document and canvas,
// defines its object with the shared colours, gradients, shadows, images and
// value variables (their values as the expression evaluator computes them),
// publishes the helpers its values need, and its image functions return
// elements of the canvas's size in pixels. Headless Chromium loads the
// example page beside the script and its images with no page error.

#include "app/AppTestSupport.h"
#include "codegen/CodegenTestSupport.h"
#include "codegen/looksmith/DLCodeCanvasJavaScriptLooksmith.h"
#include "model/document/DLDesk.h"
#include "model/graphics/DLFrame.h"
#include "model/library/DLNullItem.h"
#include "model/graphics/DLOval.h"
#include "model/graphics/DLRoundedRectangle.h"
#include "model/library/DLColor.h"
#include "model/library/DLGradient.h"
#include "model/library/DLImage.h"
#include "model/library/DLLibrary.h"
#include "model/library/DLShadow.h"
#include "model/library/DLVariable.h"
#include "model/providers/DLValueProvider.h"
#include "support/TestSupport.h"
#include "render/DLCanvasRenderer.h"
#include "PictureCheckSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QUrl>

#include <cmath>

namespace {

// Loads each script into a context of its own with stand-ins of the
// document, window, Image and a canvas whose context accepts every call, and
// prints one JSON line per script: what its object holds and what its
// functions give.
const char* const kStyleClassProbe = R"JS(
const fs = require('fs');
const vm = require('vm');
function anything() {
    const handler = { get: (t, k) => (k in t ? t[k] : (typeof k === 'string' ? () => new Proxy({}, handler) : undefined)) };
    return new Proxy({}, handler);
}
function makeCanvas() {
    const context = new Proxy({}, {
        get: (t, k) => (k in t ? t[k] : () => anything()),
        set: (t, k, v) => { t[k] = v; return true; }
    });
    return { width: 300, height: 150, style: {}, getContext: () => context };
}
for (const file of process.argv.slice(1)) {
    const sandbox = {
        document: { createElement: makeCanvas, getElementById: makeCanvas },
        window: { devicePixelRatio: 2 },
        Image: function () {},
        console: console
    };
    vm.runInNewContext(fs.readFileSync(file, 'utf8'), sandbox);
    const Id = sandbox.Id;
    const out = {};
    for (const key of Object.keys(Id))
        out['typeof ' + key] = typeof Id[key];
    out.red = Id.red;
    out.gap = Id.gap;
    out.corner = Id.corner;
    out.box = Id.box;
    out.logo = Id.logo.src;
    const stops = [];
    Id.sky({ addColorStop: (l, c) => stops.push([l, c]) });
    out.sky = stops;
    const shadowed = {};
    Id.drop(shadowed, 1);
    out.drop = [shadowed.shadowOffsetX, shadowed.shadowOffsetY, shadowed.shadowBlur];
    Id.drawButton(makeCanvas());
    const icon = Id.imageOfIcon.length === 1 ? Id.imageOfIcon(2) : Id.imageOfIcon();
    out.icon = [icon.width, icon.height];
    const button = Id.imageOfButton.length === 2 ? Id.imageOfButton(2, Id.makeSize(50, 20))
                                                 : Id.imageOfButton(Id.makeSize(50, 20));
    out.button = [button.width, button.height];
    console.log(JSON.stringify(out));
}
)JS";

class JavaScriptLooksmithCheck : public DocumentTest {
protected:
    void SetUp() override
    {
        DocumentTest::SetUp();
        document = newDocument();
        library = document->library();
        auto desk = document->desks().front();
        button = document->allCanvases().front();
        button->setName(QStringLiteral("Button"));
        button->setWidth(100);
        button->setHeight(40);
        // With this usage the tests expect both drawButton and imageOfButton. For Icon, with usage
        // 2, they call only imageOfIcon.
        button->setUsage(3);
        // The frame covers the whole canvas. Button is the one canvas with a frame, and the one
        // the tests draw into a given rectangle or size.
        addFrameAt(button, QStringLiteral("symbolFrame"), 0, 0, 100, 40);
        // Returns the canvas so that a caller can set more on it, as is done for Icon's origin.
        const auto addCanvas = [&](const QString& name, quint64 usage) {
            auto canvas = DLCanvas::canvasWithDesk(desk);
            desk->addCanvas(canvas);
            canvas->setName(name);
            canvas->setWidth(40);
            canvas->setHeight(30);
            canvas->setUsage(usage);
            return canvas;
        };
        // The origin is not zero, yet the image is still expected to measure 40 by 30: moving the
        // origin must not change the size.
        addCanvas(QStringLiteral("Icon"), 2)->setOrigin({5, 7});
        // The last canvas draws nothing: it writes the shared values.
        addCanvas(QStringLiteral("Spare"), 0);

        const auto shared = [](const std::shared_ptr<DLLibraryItem>& item) { item->setUsage(DLLibraryItem::UsageStyleClass); };
        const auto red = library->addColorWithName(QStringLiteral("red"), platform::Color::colorWithSRGBRed(1, 0, 0, 1));
        shared(red);
        const auto blue = library->addColorWithName(QStringLiteral("blue"), platform::Color::colorWithSRGBRed(0, 0, 1, 0.5));
        shared(blue);
        // Uses the two colours above, so they have to be added first.
        shared(library->addGradientWithName(QStringLiteral("fade"), red, blue));
        shared(library->addShadowWithName(QStringLiteral("glow"), blue, 2, 3, 4, 1));
        auto logo = library->addImageWithName(QStringLiteral("logo"));
        logo->addImageResource(pngImageResource(1));
        shared(logo);
        // Added with a plain value because unit does not exist yet. The real expression is set
        // once unit is there, which leaves gap added before the variable it reads. A script that
        // wrote its values simply in the order they were added would use unit too early.
        const auto gap = expression(QStringLiteral("gap"), QStringLiteral("1"));
        auto unit = library->addVariableWithName(QStringLiteral("unit"), DLVariable::KindNumber);
        unit->setDoubleValue(2.5);
        shared(unit);
        // Combines a negative half, where rounding rules differ, with a sine whose argument is in
        // degrees, where JavaScript's Math.sin takes radians.
        setExpression(gap, QStringLiteral("round(-unit) + sin(unit + 27.5) * 2"));
        auto corner = library->addVariableWithName(QStringLiteral("corner"), DLVariable::KindPoint);
        corner->setPointValue({3, 4});
        shared(corner);
        auto box = library->addVariableWithName(QStringLiteral("box"), DLVariable::KindRectangle);
        box->setRectValue(platform::Rect(1, 2, 3, 4));
        shared(box);
        // This and the next two expressions give a gradient, a shadow and a colour, not a number.
        // The probe calls sky and drop as functions, as their results are applied to a gradient or
        // a context.
        expression(QStringLiteral("sky"), QStringLiteral("makeGradient(red, blue)"));
        // With unit at 2.5 the vertical offset is 3.5, which the test expects back as -3.5 on the
        // canvas.
        expression(QStringLiteral("drop"), QStringLiteral("makeShadow(red, 1, unit + 1, 2)"));
        expression(QStringLiteral("tint"), QStringLiteral("makeColor(1, 0.5, 0, 1)"));
    }

    // Returns void because the ASSERT macros need it. A failed assertion leaves only this
    // function, and the caller carries on with the failure recorded.
    void setExpression(const std::shared_ptr<DLVariable>& variable, const QString& text)
    {
        KXError error;
        // The cast gives null for a variable with another kind of provider, and the check below
        // stops before using it.
        auto* provider = dynamic_cast<DLValueProviderExpression*>(variable->valueProvider().get());
        ASSERT_TRUE(provider && provider->setExpression(text, {}, &error)) << error.message().toStdString();
    }
    // Adds a variable, sets its text and shares it. The texts passed in SetUp name only items that
    // were added earlier.
    std::shared_ptr<DLVariable> expression(const QString& name, const QString& text)
    {
        auto variable = library->addVariableWithName(name, DLVariable::KindExpression);
        setExpression(variable, text);
        variable->setUsage(DLLibraryItem::UsageStyleClass);
        return variable;
    }

    // The button canvas is kept because the Chromium test draws on it and compares its size; the
    // other canvases are reached through the document's desks.
    std::shared_ptr<DLDocument> document;
    std::shared_ptr<DLLibrary> library;
    std::shared_ptr<DLCanvas> button;
};

// Runs node without input and returns its standard output and error together. The exit code goes
// through a pointer that must not be null, with -1 for a run that failed to start, timed out or
// crashed.
QString runLooksmithNode(const QStringList& arguments, int* exitCode)
{
    QProcess node;
    node.setProcessChannelMode(QProcess::MergedChannels);
    node.start(QStringLiteral("node"), arguments);
    // If node does not start, the second wait is skipped and both failures share one way out.
    if (!node.waitForStarted() || !node.waitForFinished(120000)) {
        node.kill();
        node.waitForFinished();
        *exitCode = -1;
        return QStringLiteral("node did not run");
    }
    *exitCode = node.exitStatus() == QProcess::NormalExit ? node.exitCode() : -1;
    return QString::fromUtf8(node.readAll());
}

} // namespace

TEST_F(JavaScriptLooksmithCheck, ScriptsParseAndDefineTheirObjectInNode)
{
    DL_REQUIRE_PROGRAM("node");

    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QStringList scripts;
    QStringList checked;
    // The order matters: the probe prints its lines in the order of the scripts, and the lines are
    // later indexed by behaviour.
    for (qint64 behavior : {0, 1}) {
        // The identifier decides the resource names Id.js and Id.html and the global object that
        // the probe and the page use.
        auto code = DLCodeCanvasJavaScriptLooksmith::looksmithCodeWithIdentifier(
            QStringLiteral("Id"), QStringLiteral("Demo"), QStringLiteral("Ann"), QStringLiteral("Acme"),
            document->desks(), library, behavior);
        code->generate();
        const QString script = code->resources().value(QStringLiteral("Id.js")).toString();
        const QString page = code->resources().value(QStringLiteral("Id.html")).toString();
        // The behaviour is part of the file name, giving Id0.js and Id1.js, so the second pass
        // does not overwrite the first.
        const QString scriptPath = dir.filePath(QStringLiteral("Id%1.js").arg(behavior));
        const QString inlinePath = dir.filePath(QStringLiteral("page%1.js").arg(behavior));
        // The page's own script: between its second opening tag and the close.
        static const QRegularExpression inlineScript(QStringLiteral("<script>\\n(.*)</script>"),
                                                     QRegularExpression::DotMatchesEverythingOption);
        // The newline in the pattern skips the tag that loads the script file. Without a match the
        // captured text is empty, which the next expectation reports.
        const QString inlineText = inlineScript.match(page).captured(1);
        EXPECT_TRUE(inlineText.contains(QStringLiteral("Id.drawButton('mainCanvas', Id.makeRect("))) << page.toStdString();
        for (const auto& [path, text] : {std::pair{scriptPath, script}, std::pair{inlinePath, inlineText}}) {
            // The file is closed and flushed at the end of each pass, before node reads it.
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(text.toUtf8());
        }
        // Only the style class scripts are run by the probe. The page's script is just parsed
        // here; it runs in the Chromium test.
        scripts << scriptPath;
        checked << scriptPath << inlinePath;
    }

    int exitCode = -1;
    for (const QString& path : checked) {
        const QString errors = runLooksmithNode({QStringLiteral("--check"), path}, &exitCode);
        EXPECT_EQ(exitCode, 0) << path.toStdString() << "\n" << errors.toStdString();
    }

    // The "--" ends node's own options, so the paths reach the probe as arguments. With -e there
    // is no script path in process.argv, so they begin at index 1, which is why the probe slices
    // from 1.
    const QString output = runLooksmithNode(QStringList{QStringLiteral("-e"), QString::fromUtf8(kStyleClassProbe), QStringLiteral("--")} + scripts, &exitCode);
    ASSERT_EQ(exitCode, 0) << output.toStdString();
    // console.log ends each line with a newline, so the empty part after the last one is dropped.
    const QStringList lines = output.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // One line per script. Standard error is merged in, so a stray warning changes the count and
    // stops the test before a wrong line is parsed.
    ASSERT_EQ(lines.size(), 2) << output.toStdString();

    // The evaluator's value of gap: round(-2.5) is -3 (away from zero).
    const double gap = -3 + std::sin((2.5 + 27.5) * M_PI / 180) * 2;
    for (int behavior : {0, 1}) {
        SCOPED_TRACE(behavior);
        const QJsonObject out = QJsonDocument::fromJson(lines[behavior].toUtf8()).object();
        // The probe lists the object's own keys. A member that is not published has no entry,
        // reads as an empty string and fails here.
        for (const char* member : {"red", "blue", "fade", "glow", "logo", "unit", "gap", "corner", "box", "sky", "drop",
                                   "tint", "drawButton", "imageOfButton", "imageOfIcon", "clearCanvas", "makeGradient",
                                   "makeShadow", "makeColor", "makeRect", "makeSize", "makePoint"})
            EXPECT_NE(out.value(QStringLiteral("typeof ") + QLatin1String(member)).toString(), QString()) << member;
        EXPECT_EQ(out.value(QStringLiteral("typeof fade")).toString(), QStringLiteral("function"));
        EXPECT_EQ(out.value(QStringLiteral("red")).toString(), QStringLiteral("rgba(255, 0, 0, 1)"));
        // The sine of 30 degrees doubled is 1, so gap is -3 + 1 = -2. JavaScript's own
        // Math.round(-2.5) gives -2, which would make it -1.
        EXPECT_NEAR(out.value(QStringLiteral("gap")).toDouble(), gap, 1e-9);
        EXPECT_EQ(QJsonDocument(out.value(QStringLiteral("corner")).toObject()).toJson(QJsonDocument::Compact),
                  QByteArray("{\"x\":3,\"y\":4}"));
        // QJsonObject keeps its keys sorted, so h and w come before x and y whatever order the
        // script wrote them in.
        EXPECT_EQ(QJsonDocument(out.value(QStringLiteral("box")).toObject()).toJson(QJsonDocument::Compact),
                  QByteArray("{\"h\":4,\"w\":3,\"x\":1,\"y\":2}"));
        EXPECT_EQ(out.value(QStringLiteral("logo")).toString(), QStringLiteral("images/logo.png"));
        // One colour stop for each of the two colours of makeGradient(red, blue).
        EXPECT_EQ(out.value(QStringLiteral("sky")).toArray().size(), 2);
        // The drawing's upward offset points down on the canvas.
        EXPECT_EQ(out.value(QStringLiteral("drop")).toArray(), (QJsonArray{1, -3.5, 2}));
        // At behaviour 1 the image functions take a scale as their first argument. The probe tells
        // this from the function's length and passes 2, so Icon becomes 80 by 60 pixels.
        const int ratio = behavior == 1 ? 2 : 1;
        EXPECT_EQ(out.value(QStringLiteral("icon")).toArray(), (QJsonArray{40 * ratio, 30 * ratio}));
        // The size comes from the 50 by 20 the probe asks for, not from the canvas's own 100 by
        // 40.
        EXPECT_EQ(out.value(QStringLiteral("button")).toArray(), (QJsonArray{50 * ratio, 20 * ratio}));
    }
}

// Writes the resources to a directory, opens the example page in a frame of a small harness page,
// and reads the results back from the dumped document. The drawn button is then compared with the
// renderer's bitmap.
TEST_F(JavaScriptLooksmithCheck, ExamplePageLoadsInChromiumWithoutErrors)
{
    DL_REQUIRE_TOOL(!chromiumProgram().isEmpty(), "chromium");

    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Something to draw: a shape filled with a shared colour and stroked,
    // and one filled with the shared gradient.
    const auto itemNamed = [&](const char* name) {
        // Entries are tested for null before their name is read. An unknown name gives a null
        // pointer.
        for (const auto& item : library->allItems())
            if (item && item->name() == QLatin1String(name))
                return item;
        return std::shared_ptr<DLLibraryItem>();
    };
    auto box = std::make_shared<DLRectangle>();
    box->setCanvas(button);
    box->setName(QStringLiteral("box"));
    // The anchor is the lower left corner, so the box covers x from 10 to 50 and, counted from the
    // top, y from 8 to 32. Its middle is (30, 20), the pixel read at the end.
    box->setAnchorX(10);
    box->setAnchorY(-32); // the canvas's y runs upwards
    box->setWidth(40);
    box->setHeight(24);
    box->setFill(itemNamed("red"));
    box->setStrokeColor(itemNamed("blue"));
    box->setStrokeWidth(2);
    button->rootGroup()->addGraphic(box);
    auto ball = std::make_shared<DLOval>();
    ball->setCanvas(button);
    ball->setName(QStringLiteral("ball"));
    // Covers x from 60 to 90 and y from 5 to 35 from the top, clear of the box and its stroke.
    ball->setAnchorX(60);
    ball->setAnchorY(-35);
    ball->setWidth(30);
    ball->setHeight(30);
    ball->setFill(itemNamed("fade"));
    ball->setStrokeColor(library->nullItem());
    button->rootGroup()->addGraphic(ball);
    // Behaviour 1 is needed because the harness calls imageOfIcon with a scale of 2.
    auto code = DLCodeCanvasJavaScriptLooksmith::looksmithCodeWithIdentifier(
        QStringLiteral("Id"), QStringLiteral("Demo"), {}, {}, document->desks(), library, 1);
    code->generate();
    for (const auto& [key, value] : code->resources().entries()) {
        const QString path = dir.filePath(key.toString());
        // Keys can hold a directory, such as images/logo.png. Keeping these relative paths lets
        // the page find its script and images.
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << qPrintable(path);
        // Text resources are stored as strings and written as UTF-8; others, such as images, are
        // written as raw bytes.
        file.write(value.type() == platform::Value::Type::String ? value.toString().toUtf8() : value.toData());
    }
    // The example page as written, in a frame of a harness beside it; once
    // its own load handler has drawn, the harness notes the canvas's pixels
    // and what the image functions give. Every console message of the page
    // goes to standard error.
    const QString probePath = dir.filePath(QStringLiteral("probe.html"));
    {
        // The enclosing block closes the file before Chromium opens it.
        QFile file(probePath);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // The harness's load event waits for the frame's, so the example has drawn by then. The
        // result is JSON in base64, which has no quotes or angle brackets and so comes through the
        // dumped markup unchanged. A missing canvas gives an empty png text, which fails when the
        // picture is loaded.
        file.write(QStringLiteral(
                       "<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"utf-8\">\n</head>\n<body style=\"margin: 0px;\">\n"
                       "<iframe src=\"Id.html\" width=\"%1\" height=\"%2\" style=\"border: 0; display: block;\"></iframe>\n"
                       "<script>window.addEventListener('load', () => { const frame = document.querySelector('iframe'); "
                       "const errors = []; let icon = null; try { icon = frame.contentWindow.Id.imageOfIcon(2); } "
                       "catch (e) { errors.push(String(e)); } "
                       "const canvas = frame.contentDocument.getElementById('mainCanvas'); "
                       "document.body.setAttribute('data-probe', btoa(JSON.stringify({errors: errors, "
                       "icon: icon ? [icon.width, icon.height] : null, "
                       "png: canvas ? canvas.toDataURL('image/png') : ''}))); });</script>\n</body>\n</html>\n")
                       .arg(int(button->width()))
                       .arg(int(button->height()))
                       .toUtf8());
    }
    QStringList arguments = chromiumArguments(dir.filePath(QStringLiteral("profile")));
    // Without file access each local file counts as an origin of its own, and the harness could
    // not reach into the frame. Logging to standard error brings console messages into the output,
    // and the dump prints the document with the probe's attribute.
    arguments << QStringLiteral("--allow-file-access-from-files") << QStringLiteral("--enable-logging=stderr")
              << QStringLiteral("--v=0") << QStringLiteral("--dump-dom") << QUrl::fromLocalFile(probePath).toString();
    const ToolRun chromium = runTool(chromiumProgram(), arguments);
    ASSERT_EQ(chromium.exitCode, 0) << qPrintable(chromium.output);
    QStringList consoleMessages;
    // Chromium logs other things as well, so only lines with the console marker count as messages
    // of the page.
    for (const QString& line : chromium.output.split(QLatin1Char('\n')))
        if (line.contains(QStringLiteral(":CONSOLE")))
            consoleMessages << line;
    EXPECT_TRUE(consoleMessages.isEmpty()) << qPrintable(consoleMessages.join(QLatin1Char('\n')));
    static const QRegularExpression probeAttribute(QStringLiteral("data-probe=\"([A-Za-z0-9+/=]*)\""));
    const auto match = probeAttribute.match(chromium.output);
    ASSERT_TRUE(match.hasMatch()) << qPrintable(chromium.output);
    const QByteArray json = QByteArray::fromBase64(match.captured(1).toLatin1());
    const QJsonObject out = QJsonDocument::fromJson(json).object();
    EXPECT_TRUE(out.value(QStringLiteral("errors")).toArray().isEmpty()) << json.left(2000).constData();
    // Icon is 40 by 30, and the harness asked for scale 2.
    EXPECT_EQ(out.value(QStringLiteral("icon")).toArray(), (QJsonArray{80, 60})) << json.left(2000).constData();

    // The example canvas is the button as our renderer draws it.
    QImage theirs;
    const QString png = out.value(QStringLiteral("png")).toString();
    // A data URL has its base64 text after the first comma; the part before it names the type.
    ASSERT_TRUE(theirs.loadFromData(QByteArray::fromBase64(png.section(QLatin1Char(','), 1).toLatin1()), "PNG"));
    const auto renderer = DLCanvasRenderer::rendererOfCanvas(*button);
    ASSERT_TRUE(renderer);
    // The same area at scale 1 in sRGB, so that both pictures have the canvas's 100 by 40 pixels
    // and comparable colours.
    const platform::Bitmap ours = renderer->bitmapForRect(platform::Rect(0, 0, button->width(), button->height()), 1,
                                                          DLCanvasRenderModeContent, platform::ColorSpace::SRGB);
    // Stops here on a different size, since the comparison below sets the two pictures against
    // each other.
    ASSERT_EQ(theirs.size(), QSize(ours.width(), ours.height()));
    // The box's middle is the shared red in the browser too.
    EXPECT_EQ(theirs.pixelColor(30, 20).rgb(), qRgb(255, 0, 0));
    // Two engines smooth edges and blend gradients slightly differently, so equality is not asked
    // for. The mean limits the overall drift, and the second figure limits strong local
    // differences, which a low mean could hide.
    const Difference difference = differenceOverWhite(ours, theirs);
    EXPECT_LE(difference.mean, 1.5);
    EXPECT_LE(difference.farShare, 0.005);
}
