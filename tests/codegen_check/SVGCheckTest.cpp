// The SVG target checked with real tools: every fixture's document is
// well-formed (`xmllint --noout`) and valid against the SVG 1.1 DTD, found
// through the system catalog without the network (`xmllint --valid
// --nonet`); rsvg-convert renders it, and our renderer draws the canvas,
// both over white, and the two pictures agree. Shadows and text get looser
// bounds: the shadow filters and the font matching of the SVG are not our
// renderer's, and only the placement is checked there.

#include "codegen/SVGTestSupport.h"

#include "model/graphics/DLSymbol.h"
#include "model/library/DLNullItem.h"
#include "render/DLCanvasRenderer.h"
#include "support/TestSupport.h"
#include "PictureCheckSupport.h"
#include "PlacementFixtures.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <cmath>
#include <functional>

namespace {

// The bounds of a comparison: the mean channel difference and the share of
// pixels far apart.
struct CheckBounds {
    // A far share of 0.005 lets 127 of the 25500 pixels of a 170 by 150 canvas differ strongly,
    // which leaves room for edge pixels the two renderers smooth differently.
    double mean = 1.5;
    double farShare = 0.005;
};

// Tests fill the inherited canvas and library, then call check(), which takes the drawing through
// export, both xmllint runs, rsvg-convert and the comparison. The helpers rest on an order: canvas
// size first, then useOrigin(), then at(), because useOrigin() reads the height and at() reads
// both the height and the origin.
class SVGCheck : public SVGDocumentTest {
protected:
    using Bounds = CheckBounds;

    // Writes the canvas's SVG and images, checks the document with xmllint,
    // renders it with rsvg-convert and compares it with our renderer.
    void check(const char* name, Bounds bounds = Bounds())
    {
        // A failed ASSERT leaves check() only, so the calling test goes on with its next drawing;
        // the trace puts the canvas's name into the failure messages.
        SCOPED_TRACE(name);
        const auto code = DLCode::codeForCanvas(canvas, {}, library, DLDocument::TargetSVG, 0, 0, 0, 0, 0, QString());
        ASSERT_TRUE(code);
        code->generate();
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        QString svgPath;
        for (const auto& [key, value] : code->resources().entries()) {
            // Keys serve as paths relative to the temporary folder and may name subfolders, hence
            // mkpath. With the images laid out around the SVG as the keys say, its relative
            // references can resolve when rsvg-convert reads it.
            const QString path = dir.filePath(key.toString());
            QDir().mkpath(QFileInfo(path).absolutePath());
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            // String entries are written as UTF-8, others as raw bytes. The file closes as the
            // pass ends, before a tool opens it.
            file.write(value.type() == platform::Value::Type::String ? value.toString().toUtf8() : value.toData());
            if (key.toString() == code->mainResource())
                svgPath = path;
        }
        // Still empty when no entry's key equals mainResource(), and then there is no document to
        // hand to the tools.
        ASSERT_FALSE(svgPath.isEmpty());
        const QString text = svgOf(*code);
        // A value that rounds to zero is written "0", never "-0".
        static const QRegularExpression minusZero(QStringLiteral("(^|[^0-9.])-0(?![0-9.])"));
        // The pattern wants a "-0" with no digit or dot on either side: the value in x="-0" is
        // caught, while "-0.5" passes because a dot follows the zero.
        EXPECT_FALSE(minusZero.match(text).hasMatch()) << qPrintable(minusZero.match(text).captured(0)) << "\n"
                                                       << qPrintable(text);

        // The xmllint results are expected, not asserted, so a document that fails them is still
        // rendered and compared, and one run reports both kinds of trouble.
        const ToolRun wellFormed = runTool(QStringLiteral("xmllint"), {QStringLiteral("--noout"), svgPath});
        EXPECT_EQ(wellFormed.exitCode, 0) << qPrintable(wellFormed.output) << qPrintable(text);
        const ToolRun valid = runTool(QStringLiteral("xmllint"),
                                      {QStringLiteral("--noout"), QStringLiteral("--valid"), QStringLiteral("--nonet"), svgPath});
        EXPECT_EQ(valid.exitCode, 0) << qPrintable(valid.output) << qPrintable(text);
        // The output has to be empty as well, so a message printed along with exit code 0 still
        // fails the check.
        EXPECT_EQ(valid.output, QString()) << qPrintable(text);

        const int width = int(canvas->width()), height = int(canvas->height());
        const QString pngPath = dir.filePath(QStringLiteral("rsvg.png"));
        // Forcing the canvas's width and height in pixels gives both pictures the same size, which
        // a comparison pixel by pixel needs. The white background stands against the white our own
        // bitmap is laid over. This result is asserted, since the steps below need the PNG.
        const ToolRun render = runTool(QStringLiteral("rsvg-convert"),
                                       {QStringLiteral("-w"), QString::number(width), QStringLiteral("-h"),
                                        QString::number(height), QStringLiteral("-b"), QStringLiteral("white"),
                                        QStringLiteral("-o"), pngPath, svgPath});
        ASSERT_EQ(render.exitCode, 0) << qPrintable(render.output) << qPrintable(text);
        const QImage theirs(pngPath);
        ASSERT_FALSE(theirs.isNull());
        const auto renderer = DLCanvasRenderer::rendererOfCanvas(*canvas);
        ASSERT_TRUE(renderer);
        const platform::Bitmap ours = renderer->bitmapForRect(platform::Rect(0, 0, width, height), 1,
                                                              DLCanvasRenderModeContent, platform::ColorSpace::SRGB);
        const Difference difference = differenceOverWhite(ours, theirs);
        // With this variable set, the pictures, the SVG and the numbers are kept for canvases that
        // pass too. The folder must exist already, as nothing here creates it.
        if (const QByteArray keep = qgetenv("DRAWLUME_SVG_CHECK_DIR"); !keep.isEmpty()) {
            theirs.save(QString::fromUtf8(keep) + QStringLiteral("/%1-rsvg.png").arg(QLatin1String(name)));
            QFile::copy(svgPath, QString::fromUtf8(keep) + QStringLiteral("/%1.svg").arg(QLatin1String(name)));
            QImage mine(width, height, QImage::Format_ARGB32);
            for (int y = 0; y < height; ++y)
                for (int x = 0; x < width; ++x) {
                    // Lays a premultiplied pixel over white by adding the white that shows
                    // through, 255 - a, to each channel. For 0x80800000 alpha is 128, so red
                    // becomes 128 + 127 = 255 and green and blue become 127. A premultiplied
                    // channel is at most its alpha, so the sum can't pass 255.
                    const uint32_t p = ours.pixelPremultiplied(x, y);
                    const int a = int(p >> 24);
                    mine.setPixel(x, y, qRgb(int((p >> 16) & 0xFF) + 255 - a, int((p >> 8) & 0xFF) + 255 - a,
                                             int(p & 0xFF) + 255 - a));
                }
            mine.save(QString::fromUtf8(keep) + QStringLiteral("/%1-ours.png").arg(QLatin1String(name)));
            // Opened for appending, so the lines of several canvases, and of earlier runs into the
            // same folder, gather in one file.
            QFile numbers(QString::fromUtf8(keep) + QStringLiteral("/differences.txt"));
            if (numbers.open(QIODevice::Append))
                numbers.write(QStringLiteral("%1 mean %2 far %3\n")
                                  .arg(QLatin1String(name))
                                  .arg(difference.mean)
                                  .arg(difference.farShare)
                                  .toUtf8());
        }
        EXPECT_LE(difference.mean * 1, bounds.mean) << "mean difference of " << name << "\n" << qPrintable(text);
        EXPECT_LE(difference.farShare, bounds.farShare) << "pixels far apart in " << name << "\n" << qPrintable(text);
    }

    // Each test calls this before it builds anything, because check() relies on both programs and
    // on the DTD being installed.
    void requireTools()
    {
        DL_REQUIRE_PROGRAM("xmllint");
        DL_REQUIRE_PROGRAM("rsvg-convert");
        // The SVG 1.1 DTD from the system catalog (w3c-sgml-lib).
        DL_REQUIRE_TOOL(QFile::exists(QStringLiteral("/usr/share/xml/w3c-sgml-lib/schema/dtd/REC-SVG11-20110816/svg11.dtd")),
                        "the SVG 1.1 DTD (w3c-sgml-lib)");
    }

    // Canvas points with y down from the top-left corner, whatever the
    // canvas's origin: the fixtures read as pictures.
    platform::Rect at(double x, double yDown, double width, double height) const
    {
        // Turns a distance from the top into a rectangle whose origin is its lower edge. On a
        // canvas 150 high, at(8, 8, 40, 24) gives y = 150 - 8 - 24 = 118 with the origin at {0,
        // 0}, and y = 0 - 8 - 24 = -32 with the origin at {0, 150}. Both mean the same place in
        // the picture.
        const platform::Point origin = canvas->origin();
        const double top = canvas->height() - origin.y;
        return platform::Rect(x - origin.x, top - yDown - height, width, height);
    }

    void useOrigin(bool flipped)
    {
        // The flipped case puts the origin at the canvas's full height, so a height changed
        // afterwards would leave the origin stale and shift what at() answers.
        canvas->setIsFlipped(flipped);
        canvas->setOrigin(flipped ? platform::Point{0, canvas->height()} : platform::Point{0, 0});
        step();
    }

    // One drawing for both canvas orientations: all placements go through at(), so nothing here
    // depends on the origin. The shapes stay within 170 by 150, the size the calling test sets,
    // and don't overlap, so a wrong shape shows up alone.
    void addShapes()
    {
        const auto red = color(QStringLiteral("red"), 0.9, 0.1, 0.1);
        const auto blue = color(QStringLiteral("blue"), 0.1, 0.2, 0.8);
        const auto green = color(QStringLiteral("green"), 0.1, 0.7, 0.3, 0.6);
        auto rectangle = shape<DLRectangle>(QStringLiteral("rectangle"), at(8, 8, 40, 24));
        rectangle->setFill(red);
        rectangle->setStrokeColor(blue);
        rectangle->setStrokeWidth(3);
        auto rounded = shape<DLRoundedRectangle>(QStringLiteral("rounded"), at(60, 8, 50, 30));
        rounded->setFill(green);
        rounded->setCornerRadius(8);
        auto partly = shape<DLRoundedRectangle>(QStringLiteral("partly"), at(120, 8, 40, 30));
        partly->setFill(blue);
        partly->setCornerRadius(10);
        // One corner stays square, so a plain rounded rectangle with a single radius can't
        // describe this shape.
        partly->setIsTopLeftCornerRounded(false);
        auto circle = shape<DLOval>(QStringLiteral("circle"), at(8, 48, 30, 30));
        circle->setFill(blue);
        auto ellipse = shape<DLOval>(QStringLiteral("ellipse"), at(50, 48, 50, 26));
        ellipse->setFill(red);
        ellipse->setStrokeColor(green);
        ellipse->setStrokeWidth(4);
        auto arc = shape<DLOval>(QStringLiteral("arc"), at(110, 48, 40, 40));
        arc->setFill(green);
        // With a start and an end angle the oval is only a part of itself, which an SVG ellipse
        // element can't express; it takes a path.
        arc->setStartAngle(30);
        arc->setEndAngle(250);
        auto star = shape<DLStar>(QStringLiteral("star"), at(8, 96, 44, 44));
        star->setFill(red);
        auto polygon = shape<DLPolygon>(QStringLiteral("polygon"), at(60, 96, 40, 40));
        polygon->setStrokeColor(blue);
        polygon->setStrokeWidth(2);
        polygon->setLineJoinStyle(1);
        platform::BezierPath outline;
        // The points are taken from the box's edges, so the outline moves with the canvas's origin
        // like the other shapes. It runs along the minY side, goes to the middle of the box and
        // closes back to its first corner.
        const platform::Rect box = at(110, 96, 50, 40);
        outline.moveToPoint({box.minX(), box.minY()});
        outline.curveToPoint({box.maxX(), box.minY()}, {box.minX() + 10, box.maxY()}, {box.maxX() - 10, box.maxY()});
        outline.lineToPoint({box.midX(), box.midY()});
        outline.closePath();
        auto bezier = DLBezier::bezierWithBezierPath(outline, canvas);
        ASSERT_TRUE(bezier);
        // A bezier made from a path is added to the root group by hand, unlike the shapes above
        // that come from shape().
        canvas->rootGroup()->addGraphic(bezier);
        bezier->setFill(blue);
        bezier->setStrokeColor(red);
        bezier->setStrokeWidth(2);
        bezier->setHasStrokePattern(true);
        // Dash 6 and gap 3 repeat every 9 units along the outline, so a wrong dash order or
        // starting point shifts the marks visibly.
        bezier->setStrokePatternDash(6);
        bezier->setStrokePatternGap(3);
        step();
    }
};

// One canvas is used twice, once for each orientation, with the same picture expected both times.
// The size is set before the loop because useOrigin() depends on the height.
TEST_F(SVGCheck, ShapesOnFlippedAndUnflippedCanvases)
{
    requireTools();
    canvas->setWidth(170);
    canvas->setHeight(150);
    for (const bool flipped : {true, false}) {
        useOrigin(flipped);
        addShapes();
        // The names differ for each orientation, so the pictures kept for one pass don't overwrite
        // those of the other.
        check(flipped ? "shapesFlipped" : "shapesUnflipped");
        DLObjectSet<DLGraphic> all;
        for (const auto& graphic : canvas->rootGroup()->shapesAndGroups())
            all.insert(graphic);
        // Empties the canvas for the next pass. The graphics are gathered in a set first and
        // removed in one call; left in place, they would be drawn under the second pass's shapes
        // at positions meant for the other origin.
        canvas->rootGroup()->removeGraphics(all);
        step();
    }
}

TEST_F(SVGCheck, TransformedClippedAndTranslucentGroups)
{
    requireTools();
    canvas->setWidth(160);
    canvas->setHeight(120);
    for (const bool flipped : {true, false}) {
        useOrigin(flipped);
        const auto red = color(QStringLiteral("red"), 0.9, 0.1, 0.1);
        const auto blue = color(QStringLiteral("blue"), 0.1, 0.2, 0.8);
        auto bar = shape<DLRectangle>(QStringLiteral("bar"), at(20, 20, 60, 16));
        bar->setFill(red);
        auto dot = shape<DLOval>(QStringLiteral("dot"), at(30, 40, 20, 20));
        dot->setFill(blue);
        // The turn and the two unequal scales sit on the group, not on its members. Both members
        // therefore have to move as one, and the order in which rotation and scale are applied
        // changes the picture.
        auto turned = grouped(QStringLiteral("turned"), {bar, dot});
        turned->setRotation(30);
        turned->setScaleX(1.2);
        turned->setScaleY(0.8);
        auto wide = shape<DLRectangle>(QStringLiteral("wide"), at(90, 20, 60, 60));
        wide->setFill(blue);
        auto window = shape<DLOval>(QStringLiteral("window"), at(95, 25, 50, 40));
        auto clipped = grouped(QStringLiteral("clipped"), {wide, window});
        // The clip is one of the group's own members. The oval spans 50 by 40 inside the 60 by 60
        // rectangle, so the rectangle's corners must disappear; a clip that is ignored leaves a
        // full blue square.
        clipped->setClip(window);
        auto under = shape<DLRectangle>(QStringLiteral("under"), at(20, 80, 60, 30));
        under->setFill(red);
        // A group inside the translucent group, so the alpha set further down has to reach through
        // a second level.
        auto inner = grouped(QStringLiteral("inner"), {under});
        // A hidden group between two members: its content is left out, and
        // what follows it in the group is still drawn.
        auto ghost = shape<DLOval>(QStringLiteral("ghost"), at(25, 75, 40, 30));
        ghost->setFill(blue);
        auto hidden = grouped(QStringLiteral("hidden"), {ghost});
        hidden->setIsHidden(true);
        auto over = shape<DLRoundedRectangle>(QStringLiteral("over"), at(50, 70, 60, 30));
        over->setFill(blue);
        // "under" and "over" share the area from x 50 to 80 and y 80 to 100. With 0.5 applied to
        // the finished group only blue shows there; applied to each member by itself, red would
        // shine through the blue. The hidden group sits between them in the list, where dropping
        // too much or too little would show.
        auto faint = grouped(QStringLiteral("faint"), {inner, hidden, over});
        faint->setAlpha(0.5);
        auto shifted = shape<DLStar>(QStringLiteral("shifted"), at(120, 85, 30, 30));
        shifted->setFill(red);
        // Here the shape itself is turned inside a group that has no transform of its own, the
        // reverse of "turned" above.
        shifted->setRotation(15);
        grouped(QStringLiteral("moved"), {shifted});
        step();
        check(flipped ? "groupsFlipped" : "groupsUnflipped");
        DLObjectSet<DLGraphic> all;
        for (const auto& graphic : canvas->rootGroup()->shapesAndGroups())
            all.insert(graphic);
        canvas->rootGroup()->removeGraphics(all);
        step();
    }
}

// The colours and gradients are made once and shared by both passes, while the shapes that use
// them are built again for each origin. A gradient's direction has to follow the y axis, so a sign
// error shows in one of the two orientations.
TEST_F(SVGCheck, GradientsAndPatterns)
{
    requireTools();
    canvas->setWidth(180);
    canvas->setHeight(120);
    const auto red = color(QStringLiteral("red"), 0.9, 0.1, 0.1);
    const auto yellow = color(QStringLiteral("yellow"), 1, 0.9, 0.2);
    const auto blue = color(QStringLiteral("blue"), 0.1, 0.2, 0.8, 0.7);
    const auto warm = gradient(QStringLiteral("warm"), red, yellow);
    const auto cool = gradient(QStringLiteral("cool"), yellow, blue);
    for (const bool flipped : {true, false}) {
        useOrigin(flipped);
        auto angled = shape<DLRectangle>(QStringLiteral("angled"), at(8, 8, 50, 40));
        angled->setFill(warm);
        // The type decides which settings matter in this test: 0 is paired with an angle, 2 with
        // two centres, and 1 with two centres and two radii.
        angled->setFillGradientType(0);
        angled->setFillGradientAngle(30);
        auto twoPoint = shape<DLOval>(QStringLiteral("twoPoint"), at(66, 8, 50, 40));
        twoPoint->setFill(cool);
        twoPoint->setFillGradientType(2);
        // Gradient centres are small offsets that don't go through at(), unlike the shape's
        // rectangle. The start and end differ in both x and y, so a swapped axis or a wrong sign
        // changes the picture.
        twoPoint->setFillGradientStartCenter({-20, 10});
        twoPoint->setFillGradientEndCenter({20, -5});
        auto radial = shape<DLRectangle>(QStringLiteral("radial"), at(124, 8, 50, 40));
        radial->setFill(warm);
        radial->setFillGradientType(1);
        // The inner circle has a radius and a centre of its own. The radial gradient of SVG 1.1
        // knows one radius and a focal point but no start radius, so the 4 has to be expressed in
        // some other way, such as through the stops.
        radial->setFillGradientStartCenter({-4, 3});
        radial->setFillGradientStartRadius(4);
        radial->setFillGradientEndCenter({0, 0});
        radial->setFillGradientEndRadius(30);
        auto reversed = shape<DLOval>(QStringLiteral("reversed"), at(8, 60, 50, 50));
        reversed->setFill(cool);
        reversed->setFillGradientType(1);
        reversed->setFillGradientStartCenter({0, 0});
        // The start circle is the larger one, 25 against 5, so the colours run inward. The radius
        // 25 is half the oval's width, which puts the first colour at its edge.
        reversed->setFillGradientStartRadius(25);
        reversed->setFillGradientEndCenter({5, 5});
        reversed->setFillGradientEndRadius(5);
        const auto checker = image(QStringLiteral("checker"), 16);
        // One box for each pattern type, at x 66, 104 and 142; the last ends at 174, inside the
        // 180 wide canvas. The uneven offset {3, 5} makes an image placed without it, or with x
        // and y exchanged, visible.
        for (const qint64 type : {0, 1, 2}) {
            auto tiled = shape<DLRectangle>(QStringLiteral("tiled%1").arg(type), at(66 + 38 * type, 62, 32, 44));
            tiled->setFill(checker);
            tiled->setFillPatternType(type);
            tiled->setFillPatternOffset({3, 5});
        }
        step();
        check(flipped ? "fillsFlipped" : "fillsUnflipped");
        DLObjectSet<DLGraphic> all;
        for (const auto& graphic : canvas->rootGroup()->shapesAndGroups())
            all.insert(graphic);
        canvas->rootGroup()->removeGraphics(all);
        step();
    }
}

TEST_F(SVGCheck, ShadowsAndText)
{
    requireTools();
    canvas->setWidth(200);
    canvas->setHeight(140);
    const auto red = color(QStringLiteral("red"), 0.9, 0.1, 0.1);
    const auto blue = color(QStringLiteral("blue"), 0.1, 0.2, 0.8);
    const auto dark = color(QStringLiteral("dark"), 0.1, 0.1, 0.1);
    const auto drop = shadow(QStringLiteral("drop"), 3, -3, 4);
    const auto hollow = shadow(QStringLiteral("hollow"), 2, -2, 3);
    for (const bool flipped : {true, false}) {
        useOrigin(flipped);
        // The shadows are tried one place at a time: outside a fill, outside and inside the same
        // fill, on a stroke, and on a whole group.
        auto dropped = shape<DLRectangle>(QStringLiteral("dropped"), at(10, 10, 50, 30));
        dropped->setFill(red);
        dropped->setFillOuterShadow(drop);
        auto both = shape<DLOval>(QStringLiteral("both"), at(80, 10, 50, 30));
        both->setFill(blue);
        both->setFillOuterShadow(drop);
        both->setFillInnerShadow(hollow);
        auto stroked = shape<DLRoundedRectangle>(QStringLiteral("stroked"), at(145, 10, 45, 30));
        stroked->setFill(red);
        stroked->setStrokeColor(blue);
        stroked->setStrokeWidth(3);
        stroked->setStrokeShadow(drop);
        auto sparkle = shape<DLStar>(QStringLiteral("sparkle"), at(150, 60, 40, 40));
        sparkle->setFill(blue);
        // The shadow belongs to a group with a single member, so it is cast by the group's picture
        // and not by the star's fill.
        grouped(QStringLiteral("shaded"), {sparkle})->setShadow(drop);
        // One value serves as both the horizontal and the vertical alignment, so the three labels
        // cover the pairs 0/0, 1/1 and 2/2, not all nine. They stand at x 10, 55 and 100, each 42
        // wide, so they don't touch.
        for (const quint64 alignment : {0, 1, 2}) {
            auto label = shape<DLRectangle>(QStringLiteral("label%1").arg(alignment),
                                            at(10 + 45 * alignment, 60, 42, 60));
            label->setText(QStringLiteral("Hi you there"));
            label->setFontColor(dark);
            label->setFontSize(11);
            label->setHorizontalAlignment(alignment);
            label->setVerticalAlignment(qint64(alignment));
            label->setTextInsetHorizontal(2);
        }
        step();
        // Shadow filters and font matching differ between the two: only
        // their placement is checked.
        check(flipped ? "shadowsTextFlipped" : "shadowsTextUnflipped", CheckBounds{2.5, 0.01});
        DLObjectSet<DLGraphic> all;
        for (const auto& graphic : canvas->rootGroup()->shapesAndGroups())
            all.insert(graphic);
        canvas->rootGroup()->removeGraphics(all);
        step();
    }
}

TEST_F(SVGCheck, SymbolsAreDrawnFromTheirContent)
{
    requireTools();
    canvas->setWidth(120);
    canvas->setHeight(110);
    useOrigin(true);
    // The symbol's source is a canvas of its own on the same desk. It is unflipped while the host
    // is flipped, so its content has to change orientation when it is drawn into the host.
    auto provider = DLCanvas::canvasWithDesk(canvas->desk());
    canvas->desk()->addCanvas(provider);
    provider->setName(QStringLiteral("Badge"));
    provider->setSize({40, 30});
    provider->setIsFlipped(false);
    provider->setOrigin({0, 0});
    provider->setIsAvailableAsSymbol(true);
    step();
    auto inside = DLGraphic::graphicWithCanvas<DLOval>(provider);
    provider->rootGroup()->addGraphic(inside);
    place(*inside, platform::Rect(0, 0, 40, 30));
    inside->setFill(color(QStringLiteral("red"), 0.9, 0.1, 0.1));
    // No stroke: the symbol's drawing clips at the provider's edge, while
    // its content as graphics is clipped only where the shapes stick out.
    inside->setStrokeColor(library->nullItem());
    auto symbol = DLGraphic::graphicWithCanvas<DLSymbol>(canvas);
    canvas->rootGroup()->addGraphic(symbol);
    const platform::Rect frame = at(20, 10, 80, 60);
    // The anchor is the frame's top-left corner, and y is measured from it. With the host's origin
    // at its top, at(20, 10, 80, 60) has its lower edge at -70, so the anchor's y is -70 + 60 =
    // -10 and setY(-60) leads back to -70. The frame is twice the provider's 40 by 30 in both
    // directions.
    symbol->setAnchorX(frame.origin.x);
    symbol->setAnchorY(frame.origin.y + frame.size.height);
    symbol->setX(0);
    symbol->setWidth(frame.size.width);
    symbol->setHeight(frame.size.height);
    symbol->setY(-frame.size.height);
    symbol->setSymbolProviderID(provider->symbolProviderID());
    step();
    // A square filling its provider with a wide border: the shape stays
    // inside the provider, its border does not, and the symbol cuts it at
    // the edge.
    auto tile = DLCanvas::canvasWithDesk(canvas->desk());
    canvas->desk()->addCanvas(tile);
    tile->setName(QStringLiteral("Tile"));
    tile->setSize({30, 20});
    tile->setIsFlipped(false);
    tile->setOrigin({0, 0});
    tile->setIsAvailableAsSymbol(true);
    step();
    auto bordered = DLGraphic::graphicWithCanvas<DLRectangle>(tile);
    tile->rootGroup()->addGraphic(bordered);
    place(*bordered, platform::Rect(0, 0, 30, 20));
    bordered->setFill(color(QStringLiteral("blue"), 0.1, 0.2, 0.8));
    bordered->setStrokeColor(color(QStringLiteral("ink"), 0, 0, 0));
    // A border centred on the edge puts 3 of its 6 units outside the 30 by 20 canvas, and that
    // outer half is what has to be cut.
    bordered->setStrokeWidth(6);
    auto tiled = DLGraphic::graphicWithCanvas<DLSymbol>(canvas);
    canvas->rootGroup()->addGraphic(tiled);
    // The frame is 60 by 20 for a provider of 30 by 20: twice as wide but no higher, so one scale
    // for both directions would be wrong here.
    const platform::Rect tileFrame = at(30, 80, 60, 20);
    tiled->setAnchorX(tileFrame.origin.x);
    tiled->setAnchorY(tileFrame.origin.y + tileFrame.size.height);
    tiled->setX(0);
    tiled->setWidth(tileFrame.size.width);
    tiled->setHeight(tileFrame.size.height);
    tiled->setY(-tileFrame.size.height);
    tiled->setSymbolProviderID(tile->symbolProviderID());
    step();
    check("symbol");
    // The document is made of the clone, under the host canvas's identifier.
    const auto code = generated();
    const QString text = svgOf(*code);
    EXPECT_EQ(code->mainResource(), QStringLiteral("canvas.svg"));
    // Matching "canvas-" in the oval's id shows that the content took the host's identifier as its
    // prefix and not one made from the name "Badge". It also shows that the oval stayed an ellipse
    // element.
    EXPECT_TRUE(text.contains(QStringLiteral("<ellipse id=\"canvas-"))) << qPrintable(text);
    EXPECT_TRUE(text.contains(QStringLiteral("id=\"canvas\">"))) << qPrintable(text);
}

// Buttons of a toolbar drawn from one symbol whose face has an inner and an
// outer shadow: each button's face keeps both; and a box with a wide
// blurred inner shadow, as dark as ours.
TEST_F(SVGCheck, InnerShadowsOfSymbolsAndWideBlurs)
{
    requireTools();
    canvas->setWidth(220);
    canvas->setHeight(110);
    useOrigin(true);
    auto button = DLCanvas::canvasWithDesk(canvas->desk());
    canvas->desk()->addCanvas(button);
    button->setName(QStringLiteral("Button"));
    button->setSize({60, 36});
    button->setIsFlipped(false);
    button->setOrigin({0, 0});
    button->setIsAvailableAsSymbol(true);
    step();
    auto face = DLGraphic::graphicWithCanvas<DLRoundedRectangle>(button);
    button->rootGroup()->addGraphic(face);
    // A margin of 4 on each side leaves the outer shadow room inside the button's canvas, where
    // the symbol's edge would otherwise cut it.
    place(*face, platform::Rect(4, 4, 52, 28));
    face->setCornerRadius(6);
    face->setFill(color(QStringLiteral("tint"), 0.3, 0.6, 0.95));
    face->setStrokeColor(library->nullItem());
    face->setFillInnerShadow(shadow(QStringLiteral("pressedIn"), 0, -2, 4));
    face->setFillOuterShadow(shadow(QStringLiteral("lift"), 0, -1, 2));
    // Three symbols draw the same content, at x 10, 80 and 150. An XML document may use an id only
    // once, so elements and filters repeated for each button need ids of their own, or the
    // validation in check() fails. The frames have the provider's size, so no stretching mixes
    // into the comparison.
    for (int i = 0; i < 3; ++i) {
        auto symbol = DLGraphic::graphicWithCanvas<DLSymbol>(canvas);
        canvas->rootGroup()->addGraphic(symbol);
        const platform::Rect frame = at(10 + 70 * i, 8, 60, 36);
        symbol->setAnchorX(frame.origin.x);
        symbol->setAnchorY(frame.origin.y + frame.size.height);
        symbol->setX(0);
        symbol->setWidth(frame.size.width);
        symbol->setHeight(frame.size.height);
        symbol->setY(-frame.size.height);
        symbol->setSymbolProviderID(button->symbolProviderID());
    }
    auto wide = shape<DLRectangle>(QStringLiteral("wide"), at(10, 55, 200, 50));
    wide->setFill(color(QStringLiteral("paper"), 0.95, 0.9, 0.7));
    // The last value, 10, is well above the 4 of the buttons' inner shadow, so a blur that comes
    // out too pale over a larger area pushes up the mean difference. This test keeps the default,
    // tighter bounds.
    wide->setFillInnerShadow(shadow(QStringLiteral("deep"), 3, -3, 10));
    step();
    check("innerShadows");
}

// Groups whose members multiply and screen over a bar under them, one with
// a glow and one without: the members blend with each other inside their
// group (a group of blended members is drawn as a picture of its own), not
// with the bar.
TEST_F(SVGCheck, GroupsOfBlendedMembersAreDrawnApart)
{
    requireTools();
    canvas->setWidth(160);
    canvas->setHeight(140);
    useOrigin(true);
    // The bar covers y 30 to 110, while the shapes start at 20 or 25 in the first row and end at
    // 130 or 135 in the second. Each shape thus lies partly on the bar and partly off it, and a
    // blend with the bar would show as a change of colour along its edge.
    shape<DLRectangle>(QStringLiteral("bar"), at(0, 30, 160, 80))->setFill(color(QStringLiteral("bar"), 0.2, 0.5, 0.8));
    const auto warm = color(QStringLiteral("warm"), 0.95, 0.6, 0.1);
    const auto cool = color(QStringLiteral("cool"), 0.3, 0.8, 0.4);
    for (int row = 0; row < 2; ++row) {
        auto multiplied = shape<DLOval>(QStringLiteral("multiplied%1").arg(row), at(20, 20 + 60 * row, 50, 50));
        multiplied->setFill(warm);
        // The two members of a group don't overlap, so inside the group each keeps its plain
        // colour. Blended with the bar instead, warm's red of 0.95 would be multiplied by 0.2 and
        // drop to 0.19.
        multiplied->setBlendMode(1);
        auto screened = shape<DLRectangle>(QStringLiteral("screened%1").arg(row), at(90, 25 + 60 * row, 50, 50));
        screened->setFill(cool);
        screened->setBlendMode(2);
        auto group = grouped(QStringLiteral("group%1").arg(row), {multiplied, screened});
        // Only the first row gets the shadow, so the members must be kept apart from the bar both
        // with an effect on the group and without one.
        if (row == 0)
            group->setShadow(shadow(QStringLiteral("glow"), 0, 0, 6));
    }
    step();
    check("blendedGroups", CheckBounds{2.5, 0.01});
}

// The placement fixtures in every placement of the canvas's origin: a
// shadow on a turned group, text longer than its box, a frame with
// children, a toolbar of symbols, translucent and blended groups.
TEST_F(SVGCheck, PlacementFixturesMatchOurRenderer)
{
    requireTools();
    for (const CheckPlacement& placement : checkPlacements())
        for (const CheckFixture& fixture : placementFixtures()) {
            // A fresh document for each pair of placement and fixture, so nothing has to be
            // removed between passes. The inherited document, canvas and library are all replaced
            // together; a canvas or library kept from the previous pass would belong to another
            // document.
            document = newDocument();
            document->setOperatingSystem(DLDocument::TargetSVG);
            canvas = document->allCanvases().front();
            canvas->setIdentifier(QStringLiteral("canvas"));
            canvas->setWidth(240);
            canvas->setHeight(120);
            library = document->library();
            // Built only after the three members are replaced, as it is what applyPlacement() and
            // the fixture work on. The placement comes before the fixture, so the fixture is built
            // on a canvas whose origin is already set.
            CheckDocument d{document, canvas, library};
            applyPlacement(d, placement);
            fixture.build(d);
            step();
            // Joins both names, so a failure and the kept files tell which fixture failed in which
            // placement. The string is a local because check() takes a plain character pointer,
            // which must stay valid through the call.
            const std::string name = std::string(fixture.name) + "-" + placement.name;
            // Shadow filters and font matching differ between the two.
            check(name.c_str(), CheckBounds{2.5, 0.01});
        }
}

} // namespace
