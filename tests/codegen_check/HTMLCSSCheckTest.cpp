// The HTML and CSS target checked with real tools. Each fixture's page and
// style sheet are written with their images; `tidy -q -e` finds no error in
// the page; every SVG document of a gradient's data URL is well-formed
// (`xmllint --noout`); headless Chromium loads the page with no error and
// with the canvas's name as its title, taken as text (no element injected), every
// standard declaration of the sheet (no vendor form, legacy filter or
// alignment marker) passes its CSS parser (`CSS.supports`), and each
// rectangle's and oval's box (`getBoundingClientRect`) is its model
// rectangle grown by half the stroke, within half a pixel. A screenshot of
// the shapes CSS draws exactly is compared with our renderer.

#include "codegen/SVGTestSupport.h"
#include "codegen/targets/DLCodeHTMLCSS.h"
#include "expressions/KXError.h"
#include "foundation/StringAdditions.h"
#include "model/graphics/DLFrame.h"
#include "model/graphics/DLSymbol.h"
#include "model/library/DLFont.h"
#include "model/providers/DLValueProvider.h"
#include "platform/AffineTransform.h"
#include "render/DLCanvasRenderer.h"
#include "support/TestSupport.h"
#include "PictureCheckSupport.h"
#include "WebCheckSupport.h"
#include "PlacementFixtures.h"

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

#include <array>
#include <cmath>
#include <map>

namespace {

// The harness that shows the page as written in a frame of its size and
// probes it once it has loaded: every element's box and background, the
// title, the number of scripts and the parser's verdict on each
// declaration, Base64-encoded JSON in the body's "data-probe" attribute.
QString probeHarness(const QString& page, int width, int height, const QJsonArray& declarations)
{
    // The page sits in an iframe, so its own bytes stay untouched and getBoundingClientRect
    // answers in the page's coordinates, not the harness's. The load event waits for the iframe,
    // so the probe reads a finished layout. The declarations go in with the last arg() call: arg()
    // fills the lowest marker left, so a percent sign followed by a digit in the sheet's values
    // cannot be taken for a marker.
    return QStringLiteral(
               "<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"utf-8\">\n</head>\n<body style=\"margin: 0px;\">\n"
               "<iframe src=\"%1\" width=\"%2\" height=\"%3\" style=\"border: 0; display: block;\"></iframe>\n"
               "<script>\n"
               "const declarations = %4;\n"
               "window.addEventListener('load', function() {\n"
               "  const frame = document.querySelector('iframe');\n"
               "  const d = frame.contentDocument, w = frame.contentWindow;\n"
               "  const out = {rects: {}, backgrounds: {}, rejected: [], title: d.title, scripts: d.scripts.length};\n"
               "  for (const el of d.querySelectorAll('[id]')) {\n"
               "    const r = el.getBoundingClientRect();\n"
               "    out.rects[el.id] = [r.left, r.top, r.right, r.bottom];\n"
               "    out.backgrounds[el.id] = w.getComputedStyle(el).backgroundImage;\n"
               "  }\n"
               "  for (const [property, value] of declarations)\n"
               "    if (!CSS.supports(property, value)) out.rejected.push(property + ': ' + value);\n"
               "  document.body.setAttribute('data-probe', btoa(JSON.stringify(out)));\n"
               "});\n"
               "</script>\n</body>\n</html>\n")
        .arg(page)
        .arg(width)
        .arg(height)
        .arg(QString::fromUtf8(QJsonDocument(declarations).toJson(QJsonDocument::Compact)));
}

// The standard declarations of the sheet as [property, value] pairs.
QJsonArray standardDeclarations(const QString& sheet)
{
    QJsonArray found;
    // Works line by line and expects one declaration on each. A property must start with a letter,
    // which leaves out "-webkit-..." properties, and selectors or braces have no closing semicolon
    // to match. The value runs to the last semicolon of the line, so one that holds semicolons
    // itself, as a data URL does in ";base64,", is kept whole.
    static const QRegularExpression line(QStringLiteral("^\\s*([a-z][a-z-]*)\\s*:\\s*(.*);\\s*$"));
    for (const QString& text : sheet.split(QLatin1Char('\n'))) {
        const auto match = line.match(text);
        if (!match.hasMatch())
            continue;
        const QString property = match.captured(1);
        QString value = match.captured(2);
        // Only the bare value goes to CSS.supports, without the marker written after it.
        value.remove(QStringLiteral(" /* fallback */"));
        // A standard property can still carry a vendor value. The prefix counts only at the start
        // of the value or after a space, a parenthesis or a comma, so
        // "-webkit-linear-gradient(...)" is skipped while a hyphenated word with "-ms-" in its
        // middle is not.
        if (value.contains(QStringLiteral("progid:")) || value.contains(QStringLiteral("CodeGenError!"))
            || QRegularExpression(QStringLiteral("(^|[ (,])-(webkit|moz|ms|o)-")).match(value).hasMatch())
            continue;
        // Nested as an array of two, the shape the harness's loop takes apart as [property,
        // value].
        found.append(QJsonArray{property, value});
    }
    return found;
}

// Builds a document for the HTML and CSS target and checks what is generated from it in two ways:
// check() measures the page through the harness, comparePicture() compares a screenshot with our
// renderer. Both get their files from written(), each in a temporary folder of its own that goes
// when the call ends.
class HTMLCSSCheck : public SVGDocumentTest {
protected:
    void SetUp() override
    {
        // The base class goes first: the lines below work on its document and canvas.
        SVGDocumentTest::SetUp();
        document->setOperatingSystem(DLDocument::TargetHTMLCSS);
        canvas->setWidth(200);
        canvas->setHeight(160);
        // The model's y axis runs upwards and the page's downwards. With the origin at the
        // canvas's full height, model (0, 0) is the page's top left corner, so a page point (x, y)
        // is model (x, -y). placed(), check() and turnedPageBox() depend on this; another height
        // for the canvas needs the same number here.
        canvas->setOrigin({0, 160});
        step();
    }

    void requireTools()
    {
        DL_REQUIRE_PROGRAM("tidy");
        DL_REQUIRE_PROGRAM("xmllint");
        DL_REQUIRE_TOOL(!chromiumProgram().isEmpty(), "chromium");
    }

    // A shape at (left, top) of the page.
    template <class T>
    std::shared_ptr<T> placed(const QString& identifier, double left, double top, double width, double height)
    {
        // A model rectangle starts at its bottom edge, hence the height in the y. A box at (10.5,
        // 8) of 40 by 24 becomes Rect(10.5, -32, 40, 24), and check() gets the page's top back as
        // -(-32 + 24) = 8.
        return shape<T>(identifier, platform::Rect(left, -top - height, width, height));
    }

    // A frame or a symbol (no fill, no stroke) at (left, top) of the page.
    template <class T>
    std::shared_ptr<T> placedUnpainted(const QString& identifier, double left, double top, double width, double height)
    {
        auto graphic = DLGraphic::graphicWithCanvas<T>(canvas);
        canvas->rootGroup()->addGraphic(graphic);
        // The anchor goes to the top left corner. x and y are counted from the anchor, so x is 0
        // and y is minus the height: the rectangle hangs down from its anchor.
        graphic->setAnchorX(left);
        graphic->setAnchorY(-top);
        graphic->setX(0);
        graphic->setWidth(width);
        graphic->setHeight(height);
        graphic->setY(-height);
        graphic->setIdentifier(identifier);
        step();
        return graphic;
    }

    std::shared_ptr<DLCodeHTMLCSS> written(QTemporaryDir& dir)
    {
        DLCode::Selection selection;
        // Hidden graphics never reach the generator, so whether a graphic is hidden at the moment
        // of this call decides if the page and its warnings know of it.
        for (const auto& graphic : canvas->allNonHiddenGraphics())
            selection.insert(graphic);
        auto code = DLCodeHTMLCSS::codeForCanvas(canvas, selection, library);
        code->generate();
        // A failed write is recorded but does not stop the test here, since a gtest ASSERT cannot
        // be used in a function that returns a value. The generator is returned so that callers
        // can read its resources and warnings.
        EXPECT_EQ(webcheck::writeResources(code->resources(), dir.path()), QString());
        return code;
    }

    static QString textOf(const DLCode& code, const char* name)
    {
        return code.resources().value(platform::Value(QString::fromLatin1(name))).toString();
    }

    // Every check but the picture; `boxes` are the graphics whose element
    // box must be their model rectangle grown by half the stroke, and
    // `highRes` those whose image fill has a 2x variant: at pixel ratio 2
    // (a second browser run) their background is the 2x file, at 1 the other.
    void check(const char* name, const std::vector<std::shared_ptr<DLPathGraphic>>& boxes,
               const std::vector<std::shared_ptr<DLPathGraphic>>& turned = {},
               const std::vector<std::shared_ptr<DLPathGraphic>>& highRes = {})
    {
        // The checks run from the files to the browser: markup, gradients, image files, then the
        // loaded page. A failed EXPECT lets the later ones go on, while a failed ASSERT leaves
        // this method only, not the test that called it.
        SCOPED_TRACE(name);
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        const auto code = written(dir);
        const QString page = textOf(*code, "index.html");
        const QString sheet = textOf(*code, "style.css");

        const ToolRun tidy = runTool(QStringLiteral("tidy"),
                                             {QStringLiteral("-q"), QStringLiteral("-e"), dir.filePath(QStringLiteral("index.html"))});
        // tidy answers 2 for errors (1 for warnings only).
        EXPECT_LT(tidy.exitCode, 2) << qPrintable(tidy.output) << qPrintable(page);
        // The bound of 2 alone would also let a negative exit code through.
        EXPECT_GE(tidy.exitCode, 0);

        // Captures the Base64 text up to the parenthesis that closes url(). A sheet without such
        // URLs gives no match, and xmllint is then not run.
        static const QRegularExpression dataUrl(QStringLiteral("base64,([A-Za-z0-9+/=]+)\\)"));
        for (auto it = dataUrl.globalMatch(sheet); it.hasNext();) {
            const QString svg = foundation::stringByDecodingBase64(it.next().captured(1));
            const QString path = dir.filePath(QStringLiteral("gradient.svg"));
            // One file name serves each gradient in turn: opening with WriteOnly empties it first.
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(svg.toUtf8());
            // Closed before xmllint starts, because the other process reads the file from disk and
            // would miss what is still buffered.
            file.close();
            const ToolRun lint = runTool(QStringLiteral("xmllint"), {QStringLiteral("--noout"), path});
            EXPECT_EQ(lint.exitCode, 0) << qPrintable(lint.output) << qPrintable(svg);
        }
        // The image paths in the sheet are relative to it, and the sheet lies in the temporary
        // folder itself, so they can be looked up from there.
        static const QRegularExpression imageUrl(QStringLiteral("url\\((images/[^)]+)\\)"));
        for (auto it = imageUrl.globalMatch(sheet); it.hasNext();) {
            const QString file = it.next().captured(1);
            EXPECT_TRUE(QFile::exists(dir.filePath(file))) << qPrintable(file);
        }

        // The page is loaded as written, in a frame of a harness beside it.
        const QString probePath = dir.filePath(QStringLiteral("harness.html"));
        {
            // Written beside index.html because the iframe's address is relative. The block ends
            // the file's life, and so flushes it, before the browser opens it.
            QFile file(probePath);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(probeHarness(QStringLiteral("index.html"), int(canvas->width()), int(canvas->height()),
                                    standardDeclarations(sheet))
                           .toUtf8());
        }
        // Gathers the messages of both browser runs, so the one expectation after them covers
        // pixel ratio 1 and 2 alike.
        QStringList consoleMessages;
        // Runs the browser on the harness at one pixel ratio and returns the decoded probe.
        // Without a data-probe attribute the capture is empty, the JSON does not parse and the
        // object comes back empty, which the caller tests for.
        const auto load = [&](int scale) {
            // Each ratio has its own profile folder, so the second run starts without anything the
            // first one stored.
            QStringList arguments = chromiumArguments(dir.filePath(QStringLiteral("profile%1").arg(scale)));
            // This depends on chromiumArguments() spelling the option exactly so. With another
            // spelling nothing is replaced, and the second run would keep the first one's ratio.
            arguments.replaceInStrings(QStringLiteral("--force-device-scale-factor=1"),
                                       QStringLiteral("--force-device-scale-factor=%1").arg(scale));
            // File access is needed because Chromium takes two file: pages for different origins,
            // and the harness could not read its iframe's document. Logging to stderr brings the
            // console messages into the output. --dump-dom prints the document as it is after
            // loading, with the attribute the script has set.
            arguments << QStringLiteral("--allow-file-access-from-files") << QStringLiteral("--enable-logging=stderr")
                      << QStringLiteral("--v=0")
                      << QStringLiteral("--window-size=%1,%2").arg(int(canvas->width())).arg(int(canvas->height()))
                      << QStringLiteral("--dump-dom") << QUrl::fromLocalFile(probePath).toString();
            const ToolRun chromium = runTool(chromiumProgram(), arguments);
            EXPECT_EQ(chromium.exitCode, 0) << qPrintable(chromium.output);
            consoleMessages << webcheck::consoleMessagesOf(chromium.output);
            // Base64 has no quotes or angle brackets, so the probe can be cut out of the dumped
            // page with a plain pattern, whatever the title and the backgrounds contain.
            static const QRegularExpression probeAttribute(QStringLiteral("data-probe=\"([A-Za-z0-9+/=]+)\""));
            const auto match = probeAttribute.match(chromium.output);
            EXPECT_TRUE(match.hasMatch()) << qPrintable(chromium.output);
            return QJsonDocument::fromJson(QByteArray::fromBase64(match.captured(1).toLatin1())).object();
        };
        // The run at ratio 1 is the one the boxes, the title and the rejected declarations are
        // read from; the run at ratio 2 serves the backgrounds only.
        const QJsonObject out = load(1);
        ASSERT_FALSE(out.isEmpty());
        if (!highRes.empty()) {
            const QJsonObject sharp = load(2);
            for (const auto& graphic : highRes) {
                const QString id = graphic->identifier();
                const QString at1 = out.value(QStringLiteral("backgrounds")).toObject().value(id).toString();
                const QString at2 = sharp.value(QStringLiteral("backgrounds")).toObject().value(id).toString();
                // Both halves are needed: an element with no background at all would also be
                // without "_2x".
                EXPECT_TRUE(at1.contains(QStringLiteral("images/")) && !at1.contains(QStringLiteral("_2x")))
                    << qPrintable(id) << ": " << qPrintable(at1);
                EXPECT_TRUE(at2.contains(QStringLiteral("_2x"))) << qPrintable(id) << ": " << qPrintable(at2);
            }
        }
        EXPECT_TRUE(consoleMessages.isEmpty()) << qPrintable(consoleMessages.join(QLatin1Char('\n')));
        EXPECT_TRUE(out.value(QStringLiteral("rejected")).toArray().isEmpty())
            << QJsonDocument(out.value(QStringLiteral("rejected")).toArray()).toJson().constData();

        // The canvas's name is the title's text, and nothing in it became markup:
        // the page has no script.
        EXPECT_EQ(out.value(QStringLiteral("title")).toString(), canvas->name());
        // Counted in the framed page's document, so the harness's own script does not add to it.
        EXPECT_EQ(out.value(QStringLiteral("scripts")).toInt(), 0);

        const QJsonObject rects = out.value(QStringLiteral("rects")).toObject();
        for (const auto& graphic : boxes) {
            const QJsonArray r = rects.value(graphic->identifier()).toArray();
            // An identifier missing from the page gives an empty array. Stopping here keeps the
            // loop below from reading edges that are not there.
            ASSERT_EQ(r.size(), 4) << qPrintable(graphic->identifier());
            // The stroke is centred on the outline, so half its width lies outside. The rectangle
            // "stroked" at (60.25, 8.75), 41.5 by 23 with a stroke of 3, must measure 58.75, 7.25,
            // 103.25 and 33.25.
            const double c = graphic->hasStroke() ? graphic->strokeWidth() / 2 : 0;
            const platform::Rect model = graphic->rectInOutermostUntransformedGraphic_ShapeSpace();
            // Left, top, right, bottom, the order in which the probe lists the edges. Flipping the
            // y axis turns the model's upper edge, y plus height, into the page's top.
            const double expected[4] = {model.origin.x - c, -(model.origin.y + model.size.height) - c,
                                        model.origin.x + model.size.width + c, -model.origin.y + c};
            // An edge at 10.5 that the browser snaps to 10 or 11 is off by exactly half a pixel;
            // the small extra keeps floating-point rounding from failing it.
            for (int edge = 0; edge < 4; ++edge)
                EXPECT_NEAR(r[edge].toDouble(), expected[edge], 0.5 + 1e-6)
                    << qPrintable(graphic->identifier()) << " edge " << edge << "\n"
                    << qPrintable(sheet);
        }
        // For turned graphics the browser reports the upright box around them, which is not their
        // model rectangle. turnedPageBox() leaves the stroke out, so graphics passed here should
        // have none. The tolerance is a whole pixel.
        for (const auto& graphic : turned) {
            const QJsonArray r = rects.value(graphic->identifier()).toArray();
            ASSERT_EQ(r.size(), 4) << qPrintable(graphic->identifier());
            const auto expected = turnedPageBox(*graphic);
            for (int edge = 0; edge < 4; ++edge)
                EXPECT_NEAR(r[edge].toDouble(), expected[size_t(edge)], 1.0)
                    << qPrintable(graphic->identifier()) << " edge " << edge << "\n"
                    << qPrintable(sheet);
        }
    }

    // A transformed graphic of the root group: the page box of its turned
    // shape rect (the page's y runs downwards).
    static std::array<double, 4> turnedPageBox(const DLRectangularGraphic& graphic)
    {
        const platform::Rect r = graphic.rectInShapeSpace();
        // A single step, from the shape to its group. It gives page coordinates only while that
        // group is the root group; a graphic inside a transformed group would need the outer
        // transforms as well.
        const platform::AffineTransform t = graphic.groupFromShapeTransform();
        // Starting from the infinities lets the first corner set all four bounds.
        double minX = INFINITY, minY = INFINITY, maxX = -INFINITY, maxY = -INFINITY;
        // All four corners are needed, since after a turn any of them can be the outermost. A 30
        // by 20 rectangle turned by 30 degrees needs a box about 35.98 wide and 32.32 high.
        for (const platform::Point corner : {platform::Point{r.minX(), r.minY()}, platform::Point{r.maxX(), r.minY()},
                                             platform::Point{r.maxX(), r.maxY()}, platform::Point{r.minX(), r.maxY()}}) {
            // The y is negated for each corner before the comparison, so the minimum is already
            // the page's top edge.
            const platform::Point p = t.transformPoint(corner);
            minX = std::min(minX, p.x);
            maxX = std::max(maxX, p.x);
            minY = std::min(minY, -p.y);
            maxY = std::max(maxY, -p.y);
        }
        return {minX, minY, maxX, maxY};
    }

    // The page's picture in Chromium against our renderer, over white.
    // `beforeOurs`, when given, runs after the page is written and before
    // our picture is drawn (to leave out what the page cannot draw).
    void comparePicture(const char* name, double meanBound, double farBound,
                        const std::function<void()>& beforeOurs = {})
    {
        SCOPED_TRACE(name);
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        // Only the files matter here. The page is opened directly, without the harness, so the
        // picture holds nothing but the page.
        written(dir);
        const int width = int(canvas->width()), height = int(canvas->height());
        const QString png = dir.filePath(QStringLiteral("chromium.png"));
        QStringList arguments = chromiumArguments(dir.filePath(QStringLiteral("profile")));
        // The window has the canvas's size and an opaque white ground, which matches the white
        // that differenceOverWhite() puts under our picture.
        arguments << QStringLiteral("--window-size=%1,%2").arg(width).arg(height)
                  << QStringLiteral("--default-background-color=ffffffff") << QStringLiteral("--screenshot=") + png
                  << QUrl::fromLocalFile(dir.filePath(QStringLiteral("index.html"))).toString();
        const ToolRun shot = runTool(chromiumProgram(), arguments);
        ASSERT_EQ(shot.exitCode, 0) << qPrintable(shot.output);
        QImage theirs(png);
        ASSERT_FALSE(theirs.isNull());
        // Cut to the canvas in case the screenshot is larger. Where it is smaller, QImage::copy
        // fills up with transparent pixels.
        theirs = theirs.copy(0, 0, width, height).convertToFormat(QImage::Format_ARGB32);
        // The screenshot is already taken, so changes made to the model here show in our picture
        // only. The renderer is created afterwards for the same reason.
        if (beforeOurs)
            beforeOurs();
        const auto renderer = DLCanvasRenderer::rendererOfCanvas(*canvas);
        ASSERT_TRUE(renderer);
        // Scale 1 gives one pixel for each canvas unit, as in the screenshot, so the two pictures
        // can be compared pixel by pixel.
        const platform::Bitmap ours = renderer->bitmapForRect(platform::Rect(0, 0, width, height), 1,
                                                              DLCanvasRenderModeContent, platform::ColorSpace::SRGB);
        const Difference difference = differenceOverWhite(ours, theirs);
        // With the variable set, the browser's picture is kept in that folder under the check's
        // name. It is saved before the bounds are tested, so it is there for a failing comparison
        // too.
        if (const QByteArray keep = qgetenv("DRAWLUME_HTML_CHECK_DIR"); !keep.isEmpty())
            theirs.save(QString::fromUtf8(keep) + QStringLiteral("/%1-chromium.png").arg(QLatin1String(name)));
        // The bounds come from the caller, as the kinds of content differ in how closely they can
        // agree: 1.5 and 0.01 for plain shapes, 3 and 0.03 for gradients.
        EXPECT_LE(difference.mean, meanBound) << name;
        EXPECT_LE(difference.farShare, farBound) << name;
    }
};

TEST_F(HTMLCSSCheck, BoxesOfRectanglesAndOvals)
{
    requireTools();
    // Written into the page as markup, this name would end the title early and add a script.
    // check() would notice both: the title would differ from the name and the script count would
    // not be 0.
    canvas->setName(QStringLiteral("Shapes </title><script>document.title = 'x'</script> & more"));
    const auto red = color(QStringLiteral("red"), 0.9, 0.1, 0.1);
    const auto blue = color(QStringLiteral("blue"), 0.1, 0.2, 0.8);
    const auto green = color(QStringLiteral("green"), 0.1, 0.7, 0.3, 0.6);
    std::vector<std::shared_ptr<DLPathGraphic>> boxes;
    // Starts on half a pixel, the hardest case for the tolerance of the box check.
    auto plain = placed<DLRectangle>(QStringLiteral("plain"), 10.5, 8, 40, 24);
    plain->setFill(red);
    boxes.push_back(plain);
    auto stroked = placed<DLRectangle>(QStringLiteral("stroked"), 60.25, 8.75, 41.5, 23);
    stroked->setFill(green);
    stroked->setStrokeColor(blue);
    stroked->setStrokeWidth(3);
    boxes.push_back(stroked);
    auto thin = placed<DLRectangle>(QStringLiteral("thin"), 120, 10, 30, 20);
    thin->setStrokeColor(red);
    thin->setStrokeWidth(1);
    // The null item takes the fill away, so this box is made by its border alone.
    thin->setFill(library->nullItem());
    boxes.push_back(thin);
    auto rounded = placed<DLRoundedRectangle>(QStringLiteral("rounded"), 10, 50, 50, 30);
    rounded->setFill(blue);
    rounded->setCornerRadius(8);
    rounded->setStrokeColor(red);
    rounded->setStrokeWidth(2);
    boxes.push_back(rounded);
    auto circle = placed<DLOval>(QStringLiteral("circle"), 70, 50, 30, 30);
    circle->setFill(blue);
    boxes.push_back(circle);
    // A fractional height together with a stroke of 4: the expected box is 108, 48, 162 and 78.4.
    auto ellipse = placed<DLOval>(QStringLiteral("ellipse"), 110, 50, 50, 26.4);
    ellipse->setFill(red);
    ellipse->setStrokeColor(green);
    ellipse->setStrokeWidth(4);
    boxes.push_back(ellipse);
    auto label = placed<DLRectangle>(QStringLiteral("label"), 10, 100, 120, 40);
    label->setFill(green);
    // The characters with a meaning in HTML have to be escaped for tidy to accept the page, and
    // the text has a line break as well.
    label->setText(QStringLiteral("Total < 10 & \"more\"\nsecond line"));
    // The insets must stay inside the element's box. Added outside, they would make it 8 wider and
    // 4 higher than the model, far beyond half a pixel.
    label->setTextInsetHorizontal(4);
    label->setTextInsetVertical(2);
    label->setHorizontalAlignment(4);
    // Written raw into the sheet, this family name would close its string and its rule and begin
    // another one. It has to come out as a single font-family value that the browser's parser
    // accepts.
    label->setFont(DLFont::fontWithFamily(QStringLiteral("Odd\"; } body { x"), QStringLiteral("Regular"),
                                          QStringLiteral("Odd-Regular"), DLFont::MacOS));
    label->setTextOuterShadow(shadow(QStringLiteral("glow"), 1, -1, 2));
    boxes.push_back(label);
    // Kept out of boxes and passed separately, because its page box is the one around the turned
    // rectangle.
    auto turned = placed<DLRectangle>(QStringLiteral("turned"), 150, 100, 30, 20);
    turned->setFill(blue);
    turned->setRotation(30);
    // Its anchor at the origin, its rect away from it.
    auto swung = placed<DLRectangle>(QStringLiteral("swung"), 150, 130, 20, 10);
    // x and y count from the anchor, so with the anchor at the origin they hold the full position:
    // page (150, 130) with height 10 gives x 150 and y -140. The rectangle stays where placed()
    // put it, but rotation and scale now act about a distant point, which shows whether the page
    // uses the right transform origin.
    swung->setAnchorX(0);
    swung->setAnchorY(0);
    swung->setX(150);
    swung->setY(-140);
    swung->setFill(red);
    swung->setRotation(-20);
    swung->setScaleX(1.5);
    step();
    check("boxes", boxes, {turned, swung});
}

TEST_F(HTMLCSSCheck, GradientsImagesShadowsAndClips)
{
    requireTools();
    const auto red = color(QStringLiteral("red"), 0.9, 0.1, 0.1);
    const auto blue = color(QStringLiteral("blue"), 0.1, 0.2, 0.8, 0.7);
    const auto two = gradient(QStringLiteral("two"), red, blue);
    const auto three = gradient(QStringLiteral("three"), red, blue);
    // The middle stop is at 0.3 and not halfway, so the stops' positions have to be written out
    // for the gradient to be right.
    three->setMainColors({DLGradientStep::gradientColorWithColor(color(QStringLiteral("a"), 1, 0, 0), 0),
                          DLGradientStep::gradientColorWithColor(color(QStringLiteral("b"), 0, 1, 0), 0.3),
                          DLGradientStep::gradientColorWithColor(color(QStringLiteral("c"), 0, 0, 1), 1)});
    std::vector<std::shared_ptr<DLPathGraphic>> boxes;
    // The rows with type 0 vary the angle. Both rows with type 1 share the type but not the
    // geometry: "apart" gets two different centres below. The flag chooses between the gradient of
    // two colours and the one of three.
    const struct {
        const char* id;
        qint64 type;
        double angle;
        bool threeStops;
    } fills[] = {{"angle0", 0, 0, false}, {"angle45", 0, 45, true}, {"angle90", 0, 90, false},
                 {"radial", 1, 0, false}, {"apart", 1, 0, true},    {"twoPoint", 2, 0, false}};
    // Six boxes 28 wide in steps of 32: the last one runs from 165 to 193 and still fits the page
    // of 200.
    double left = 5;
    for (const auto& f : fills) {
        auto box = placed<DLRectangle>(QLatin1String(f.id), left, 5, 28, 40);
        box->setFill(f.threeStops ? three : two);
        box->setFillGradientType(f.type);
        box->setFillGradientAngle(f.angle);
        if (QLatin1String(f.id) == QLatin1String("apart")) {
            box->setFillGradientStartCenter({-8, 0});
            box->setFillGradientEndCenter({8, 3});
            box->setFillGradientEndRadius(10);
        }
        if (f.type == 2) {
            box->setFillGradientStartCenter({-10, -5});
            box->setFillGradientEndCenter({10, 5});
        }
        boxes.push_back(box);
        left += 32;
    }
    // The image comes in scales 1 and 2, so the sheet has to offer both files and choose by pixel
    // ratio.
    const auto picture = image(QStringLiteral("tile"), 8, {1, 2});
    std::vector<std::shared_ptr<DLPathGraphic>> tiled;
    for (qint64 tiling : {0, 1, 2}) {
        auto box = placed<DLRectangle>(QStringLiteral("tiled%1").arg(tiling), 5 + 40 * tiling, 60, 32, 32);
        box->setFill(picture);
        box->setFillPatternType(tiling);
        box->setFillPatternOffsetX(3);
        boxes.push_back(box);
        // The same boxes go into both lists: one has their position measured, the other makes
        // check() start the second browser run and compare their backgrounds.
        tiled.push_back(box);
    }
    auto shadowed = placed<DLRectangle>(QStringLiteral("shadowed"), 130, 60, 30, 30);
    shadowed->setFill(red);
    shadowed->setStrokeColor(blue);
    shadowed->setStrokeWidth(2);
    // Shadows do not count in getBoundingClientRect, so the box stays the rectangle grown by half
    // the stroke: 129, 59, 161 and 91.
    shadowed->setFillOuterShadow(shadow(QStringLiteral("drop"), 3, -3, 4));
    shadowed->setFillInnerShadow(shadow(QStringLiteral("inner"), 1, 1, 2));
    boxes.push_back(shadowed);
    auto clipOval = placed<DLOval>(QStringLiteral("clipOval"), 5, 110, 40, 40);
    // Reaches past the oval's right edge, 60 against 45, so the clip has something to cut. Neither
    // shape is in boxes: the clipped group is covered by the checks of the page and the sheet as a
    // whole.
    auto inside = placed<DLRectangle>(QStringLiteral("inside"), 20, 120, 40, 30);
    inside->setFill(red);
    auto group = grouped(QStringLiteral("clipped"), {clipOval, inside});
    group->setClip(clipOval);
    step();
    check("fills", boxes, {}, tiled);
}

TEST_F(HTMLCSSCheck, PictureOfPlainShapesMatchesOurRenderer)
{
    requireTools();
    const auto red = color(QStringLiteral("red"), 0.9, 0.1, 0.1);
    const auto blue = color(QStringLiteral("blue"), 0.1, 0.2, 0.8);
    const auto green = color(QStringLiteral("green"), 0.1, 0.7, 0.3, 0.6);
    // Positions, sizes and half the stroke are whole pixels in this test, so straight edges fall
    // on pixel borders in both pictures, and only the curves are smoothed by two different
    // engines.
    placed<DLRectangle>(QStringLiteral("plain"), 10, 10, 60, 30)->setFill(red);
    auto stroked = placed<DLRectangle>(QStringLiteral("stroked"), 90, 10, 60, 30);
    stroked->setFill(green);
    stroked->setStrokeColor(blue);
    stroked->setStrokeWidth(4);
    auto rounded = placed<DLRoundedRectangle>(QStringLiteral("rounded"), 10, 60, 70, 40);
    rounded->setFill(blue);
    rounded->setCornerRadius(10);
    auto circle = placed<DLOval>(QStringLiteral("circle"), 100, 60, 50, 50);
    circle->setFill(red);
    auto translucent = placed<DLRectangle>(QStringLiteral("translucent"), 40, 110, 100, 30);
    translucent->setFill(green);
    step();
    comparePicture("plain", 1.5, 0.01);
}

// A settings screen as designers build one: a background, a header with its
// heading, and rows drawn by a symbol, in frames nested two deep whose
// contents follow them by several resizing behaviours. The page draws all
// that HTML can draw: everything but the rows, which it names in a warning.
TEST_F(HTMLCSSCheck, SymbolRowsInNestedFramesKeepTheirScreen)
{
    requireTools();
    const auto paper = color(QStringLiteral("paper"), 0.93, 0.94, 0.97);
    const auto bar = color(QStringLiteral("bar"), 0.2, 0.4, 0.8);
    const auto white = color(QStringLiteral("white"), 1, 1, 1);
    const auto card = color(QStringLiteral("card"), 1, 0.9, 0.7);
    // The symbol's content is a second canvas on the same desk. The rows refer to it by its
    // symbolProviderID, so it must exist before they are made.
    auto rowCanvas = DLCanvas::canvasWithDesk(document->desks().front());
    document->desks().front()->addCanvas(rowCanvas);
    rowCanvas->setName(QStringLiteral("Row"));
    rowCanvas->setSize({180, 24});
    auto rowFill = DLGraphic::graphicWithCanvas<DLRectangle>(rowCanvas);
    rowCanvas->rootGroup()->addGraphic(rowFill);
    rowFill->setWidth(180);
    rowFill->setHeight(24);
    rowFill->setFill(white);
    // The outer frame covers the whole page; the inner one, "list", takes the same rectangle as
    // the panel it resizes.
    auto screen = placedUnpainted<DLFrame>(QStringLiteral("screen"), 0, 0, 200, 160);
    auto background = placed<DLRectangle>(QStringLiteral("background"), 0, 0, 200, 160);
    background->setFill(paper);
    background->setFlexibleWidth(true);
    background->setFlexibleHeight(true);
    auto header = placed<DLRectangle>(QStringLiteral("header"), 0, 0, 200, 30);
    header->setFill(bar);
    header->setFlexibleWidth(true);
    header->setFlexibleMinY(true);
    auto heading = placed<DLRectangle>(QStringLiteral("heading"), 10, 6, 120, 20);
    heading->setText(QStringLiteral("Settings"));
    heading->setFontColor(white);
    heading->setFontSize(14);
    heading->setFlexibleMaxX(true);
    auto list = placedUnpainted<DLFrame>(QStringLiteral("list"), 10, 40, 180, 110);
    list->setFlexibleWidth(true);
    list->setFlexibleHeight(true);
    auto panel = placed<DLRectangle>(QStringLiteral("panel"), 10, 40, 180, 110);
    panel->setFill(card);
    panel->setFlexibleWidth(true);
    panel->setFlexibleHeight(true);
    std::vector<std::shared_ptr<DLSymbol>> rows;
    for (int k = 0; k < 3; ++k) {
        // The rows are 160 wide while their canvas is 180, so they are drawn at another size than
        // they were designed in. They start at 50, 80 and 110, and the last ends at 134, inside
        // the list that ends at 150.
        auto row = placedUnpainted<DLSymbol>(QStringLiteral("row%1").arg(k), 20, 50 + 30 * k, 160, 24);
        row->setSymbolProviderID(rowCanvas->symbolProviderID());
        row->setFlexibleWidth(true);
        // The first row differs from the other two here, so one frame holds contents with
        // different resizing behaviour.
        row->setFlexibleMaxY(k > 0);
        rows.push_back(row);
    }
    step();
    // The header and the list each grouped with what they hold, as in the
    // designers' documents: the list frame resizes the panel and the rows
    // in its group.
    grouped(QStringLiteral("top"), {header, heading});
    std::vector<std::shared_ptr<DLGraphic>> content{list, panel};
    content.insert(content.end(), rows.begin(), rows.end());
    grouped(QStringLiteral("content"), content);
    // Makes sure the frames really govern the panel and the rows. Without that, the comparison
    // below would pass on an ordinary layout and say nothing about nested frames.
    ASSERT_EQ(panel->autoresizingFrame(), list);
    ASSERT_EQ(rows.front()->autoresizingFrame(), list);
    QTemporaryDir dir;
    // Written here for the warnings only; comparePicture() generates the page again in a folder of
    // its own. The rows must still be visible at this point, or they would not be in the selection
    // and could not be warned about.
    const auto code = written(dir);
    bool rowsWarned = false;
    for (const auto& warning : code->warnings())
        if (warning->message() == QLatin1String("Symbols are not supported in HTML + CSS target."))
            rowsWarned = warning->affectedObjects().size() == rows.size();
    EXPECT_TRUE(rowsWarned);
    // The rows are hidden only once the page has been written and photographed. Hidden earlier,
    // they would drop out of the selection, and the page would no longer show how the target copes
    // with them.
    comparePicture("symbolRowsInNestedFrames", 3.0, 0.03, [&] {
        for (const auto& row : rows)
            row->setIsHidden(true);
    });
}

TEST_F(HTMLCSSCheck, PictureOfGradientsMatchesOurRenderer)
{
    requireTools();
    const auto red = color(QStringLiteral("red"), 0.9, 0.1, 0.1);
    const auto blue = color(QStringLiteral("blue"), 0.1, 0.2, 0.8);
    const auto fill = gradient(QStringLiteral("fill"), red, blue);
    const struct {
        const char* id;
        qint64 type;
        double angle;
        double left, top;
    } boxes[] = {{"angle0", 0, 0, 10, 10},   {"angle45", 0, 45, 80, 10},  {"angle90", 0, 90, 150, 10},
                 {"radial", 1, 0, 10, 90},  {"twoPoint", 2, 0, 80, 90}};
    for (const auto& b : boxes) {
        auto box = placed<DLRectangle>(QLatin1String(b.id), b.left, b.top, 40, 60);
        box->setFill(fill);
        box->setFillGradientType(b.type);
        box->setFillGradientAngle(b.angle);
        // Both circles share one centre and the radius grows from 0 to 20, the plain radial case.
        if (b.type == 1) {
            box->setFillGradientStartCenter({0, 0});
            box->setFillGradientEndCenter({0, 0});
            box->setFillGradientStartRadius(0);
            box->setFillGradientEndRadius(20);
        }
        if (b.type == 2) {
            box->setFillGradientStartCenter({-10, -20});
            box->setFillGradientEndCenter({10, 20});
        }
    }
    step();
    comparePicture("gradients", 3, 0.03);
}

// A graphic whose visibility is bound to a condition shows as the condition
// is now, and a graphic shown on no screen not at all: the page has no
// script to test them when it is shown.
TEST_F(HTMLCSSCheck, PictureShowsGraphicsAsTheirConditionsAreNow)
{
    requireTools();
    const auto red = color(QStringLiteral("red"), 0.9, 0.1, 0.1);
    const auto blue = color(QStringLiteral("blue"), 0.1, 0.2, 0.8);
    // Binds the visibility to an expression. The ASSERT inside leaves the lambda only, so after a
    // bad expression the test goes on with an unbound graphic.
    const auto bind = [](const std::shared_ptr<DLGraphic>& graphic, const QString& expression) {
        KXError error;
        auto provider = DLValueProviderExpression::providerWithExpression(expression, graphic.get(), &error);
        ASSERT_TRUE(provider) << qPrintable(error.message());
        // Taken, extended and set back as a whole, so bindings the graphic already has are kept.
        DLPropertyValueProviders providers = graphic->propertyValueProviders();
        providers.set(QStringLiteral("visibilityMode"), provider);
        graphic->setPropertyValueProviders(providers);
    };
    auto hiddenNow = placed<DLRectangle>(QStringLiteral("hiddenNow"), 10, 10, 60, 40);
    hiddenNow->setFill(red);
    bind(hiddenNow, QStringLiteral("1 > 2"));
    auto shownNow = placed<DLRectangle>(QStringLiteral("shownNow"), 90, 10, 60, 40);
    shownNow->setFill(blue);
    bind(shownNow, QStringLiteral("1 < 2"));
    auto never = placed<DLOval>(QStringLiteral("never"), 10, 80, 60, 40);
    never->setFill(blue);
    // A fixed mode with no binding, beside the graphics whose mode comes from an expression.
    never->setVisibilityMode(0);
    auto dot = placed<DLOval>(QStringLiteral("dot"), 110, 90, 20, 20);
    dot->setFill(red);
    // The condition is on the group and the dot has none of its own, so the dot stays away only if
    // the page follows the condition of what contains it.
    auto hiddenGroup = grouped(QStringLiteral("hiddenGroup"), {dot});
    bind(hiddenGroup, QStringLiteral("1 > 2"));
    step();
    // Tight enough for the smallest mistake: the dot covers about 314 of the page's 32000 pixels,
    // nearly 1 percent, while the share allowed is half a percent.
    comparePicture("conditions", 1.0, 0.005);
}

// The placement fixtures in every placement of the canvas's origin, each
// page written to a folder of its own and loaded as written, all in frames
// stacked in one harness page of which one screenshot is taken: each
// frame's picture matches our renderer's. The toolbar's symbols, the
// Bézier path and the star are not drawn by this target.
TEST_F(HTMLCSSCheck, PlacementFixturesMatchOurRenderer)
{
    requireTools();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // With a folder to keep the pictures in, the pages stay too.
    const QByteArray keep = qgetenv("DRAWLUME_HTML_CHECK_DIR");
    dir.setAutoRemove(keep.isEmpty());
    // Our picture is drawn while its document is alive and kept until the single screenshot is
    // taken; top says where the matching frame begins in it.
    struct Page {
        QString name;
        platform::Bitmap ours;
        int top = 0;
    };
    std::vector<Page> pages;
    std::vector<webcheck::FramedPage> frames;
    int top = 0;
    const int width = 240, height = 120;
    for (const CheckPlacement& placement : checkPlacements())
        for (const CheckFixture& fixture : placementFixtures()) {
            // Skipped before anything is written, so the frames follow each other without gaps.
            if (QLatin1String(fixture.name) == QLatin1String("toolbarSymbol")
                || QLatin1String(fixture.name) == QLatin1String("mixedRectanglesAndPaths"))
                continue;
            // A new document for each pair of placement and fixture, so nothing is carried over
            // from the one before. The canvas prepared by SetUp() is not used in this test.
            CheckDocument d;
            d.document = newDocument();
            d.document->setOperatingSystem(DLDocument::TargetHTMLCSS);
            d.canvas = d.document->allCanvases().front();
            d.canvas->setIdentifier(QStringLiteral("canvas1"));
            d.canvas->setWidth(width);
            d.canvas->setHeight(height);
            d.library = d.document->library();
            applyPlacement(d, placement);
            fixture.build(d);
            DLCode::Selection selection;
            for (const auto& graphic : d.canvas->allNonHiddenGraphics())
                selection.insert(graphic);
            auto code = DLCodeHTMLCSS::codeForCanvas(d.canvas, selection, d.library);
            code->generate();
            // The number of pages so far names the folder: p0, p1 and so on. The pages use the
            // same file names, such as index.html, and would overwrite each other in a shared
            // folder.
            const QString folder = QStringLiteral("p%1").arg(pages.size());
            ASSERT_EQ(webcheck::writeResources(code->resources(), dir.filePath(folder)), QString());
            // The address is relative to harness.html, which is written to the folder above.
            frames.push_back({folder + QStringLiteral("/index.html"), width, height, 0, top});
            const auto renderer = DLCanvasRenderer::rendererOfCanvas(*d.canvas);
            ASSERT_TRUE(renderer);
            pages.push_back({QStringLiteral("%1-%2").arg(QLatin1String(fixture.name), QLatin1String(placement.name)),
                             renderer->bitmapForRect(platform::Rect(0, 0, width, height), 1, DLCanvasRenderModeContent,
                                                     platform::ColorSpace::SRGB),
                             top});
            // Frame n begins at 120 times n, and after the loops top is the height of the whole
            // stack, which the screenshot needs.
            top += height;
        }
    const QString harnessPath = dir.filePath(QStringLiteral("harness.html"));
    ASSERT_TRUE(webcheck::writeText(harnessPath, webcheck::harnessOf(frames)));
    // The window is as high as the stack, so each frame lies within the one picture and the
    // browser starts only once.
    const webcheck::ScreenshotRun shot =
        webcheck::screenshotInChromium(harnessPath, dir.filePath(QStringLiteral("profile")), width, top, 1);
    ASSERT_EQ(shot.failure, QString());
    EXPECT_TRUE(shot.consoleMessages.isEmpty()) << qPrintable(shot.consoleMessages.join(QLatin1Char('\n')));
    const QImage& all = shot.picture;
    // A higher picture does no harm, as each frame is cut out by its top. A shorter one would give
    // transparent areas for the last frames and fail as a difference in drawing, which hides the
    // cause.
    ASSERT_GE(all.height(), top);
    for (const Page& page : pages) {
        SCOPED_TRACE(page.name.toStdString());
        const QImage theirs = all.copy(0, page.top, width, height).convertToFormat(QImage::Format_ARGB32);
        if (!keep.isEmpty())
            theirs.save(QString::fromUtf8(keep) + QStringLiteral("/%1-chromium.png").arg(page.name));
        // Text and shadows are drawn by other engines: the JavaScript
        // check's bounds for them.
        const bool loose = page.name.startsWith(QStringLiteral("shadowedText"));
        const Difference difference = differenceOverWhite(page.ours, theirs);
        // The page's name starts with the fixture's, so the prefix covers that fixture in each
        // placement. Only the mean gets the wider bound; the share of far pixels is held to the
        // same limit for every page.
        EXPECT_LE(difference.mean, loose ? 4.0 : 3.0);
        EXPECT_LE(difference.farShare, 0.03);
    }
}

} // namespace
