// Android: Drawables, the picture: shapes written as vector drawables,
// turned into SVG by a converter of the test's own (from the format's
// public description: viewport, group transforms, clip paths over the
// group's later children, colour times fillAlpha/strokeAlpha, no fillColor
// as no fill, fill type, caps, joins, the documented defaults with
// strokeMiterLimit 4, gradients in user space), all rendered by one
// rsvg-convert run against our renderer drawing the same shapes.
#include "rulegraft/modules/ModuleRun.h"

#include "codegen_check/PictureCheckSupport.h"
#include "codegen_check/VectorDrawableToSVG.h"
#include "platform/BezierPath.h"
#include "platform/Color.h"
#include "platform/Context.h"
#include "support/TestSupport.h"

#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <cmath>
#include <numbers>
#include <vector>

#include <gtest/gtest.h>

namespace {

using vdsvg::VectorDrawableToSVG;

// ---- fixtures -----------------------------------------------------------------------

struct VdPictureRGBA {
    // Components run from 0 to 1 and are not premultiplied. The same four values go into the model
    // tree and into our renderer's colour, so the two pictures start from equal numbers.
    double red, green, blue, alpha;
};

// One shape of a fixture: contours of straight segments (closed or not),
// fill, stroke, opacity and transform, both as the model-conversion tree
// and as our renderer's drawing.
struct VdPictureShape {
    // Every contour needs at least one point, since drawing starts with a move to its front.
    // Several contours form one path and are filled together, which is what lets the winding rule
    // cut holes.
    std::vector<std::vector<platform::Point>> contours;
    // Holds for all contours of the shape, in the tree as well as in the drawing.
    bool closed = true;
    bool evenOdd = false;
    // Left empty, the tree gets a Null fill and our renderer skips the fill; the stroke works the
    // same way.
    std::optional<VdPictureRGBA> fill;
    std::optional<VdPictureRGBA> stroke;
    double width = 1;
    // Cap and join are written into the tree as the integer values of these enumerations, so
    // renumbering the enumerators would change what the fixtures ask for.
    platform::LineCapStyle cap = platform::LineCapStyle::Butt;
    platform::LineJoinStyle join = platform::LineJoinStyle::Miter;
    double miterLimit = 10;
    // Multiplies the alpha of the fill and of the stroke, on top of the alpha each colour has.
    double opacity = 1;
    // Model rotation (degrees, counter-clockwise on screen), anchor, scale.
    double rotation = 0;
    // Where the shape's own origin lands on the canvas; contours of a transformed shape are given
    // relative to it.
    platform::Point anchor{0, 0};
    double scaleX = 1, scaleY = 1;
    // Rotation, anchor and scale count only when this is set. Otherwise the tree gets an identity
    // transform and the drawing leaves the context's matrix alone.
    bool transformed = false;
};

QString vdPictureColorTree(const VdPictureRGBA& c)
{
    return QStringLiteral("LibraryColor{components: ColorRGB{red: %1, green: %2, blue: %3, alpha: %4}}")
        .arg(c.red)
        .arg(c.green)
        .arg(c.blue)
        .arg(c.alpha);
}

// Coordinates are written by arg with its default of six significant digits, so a point near 50 is
// off by at most about 0.0001 of a pixel, far too little to show in the comparison.
QString vdPicturePathTree(const std::vector<std::vector<platform::Point>>& contours, bool closed)
{
    QStringList subpaths;
    for (const auto& contour : contours) {
        QStringList points;
        for (const platform::Point& p : contour)
            points.append(QStringLiteral("PathPoint{x: %1, y: %2}").arg(p.x).arg(p.y));
        subpaths.append(QStringLiteral("BezierSubpath{identifier: \"p\", points: [%1], isClosed: %2}")
                            .arg(points.join(QStringLiteral(", ")), closed ? QStringLiteral("true") : QStringLiteral("false")));
    }
    return QStringLiteral("BezierPath{subpaths: [%1]}").arg(subpaths.join(QStringLiteral(", ")));
}

// Writes one shape in the form the model conversion would hand over. It must describe exactly what
// vdPictureDraw paints, so a property added to one has to be added to the other, or the comparison
// fails for the wrong reason.
QString vdPictureShapeTree(const VdPictureShape& s, int index)
{
    const QString transform =
        s.transformed ? QStringLiteral("Transform{rotation: %1, scale: Scale{horizontal: %2, vertical: %3}, offset: Point{x: %4, y: %5}}")
                            .arg(s.rotation)
                            .arg(s.scaleX)
                            .arg(s.scaleY)
                            .arg(s.anchor.x)
                            .arg(s.anchor.y)
                      : QStringLiteral("IdentityTransform{}");
    // Without a colour the Fill node is still written, with Null inside, and it still carries the
    // winding rule.
    const QString fill = QStringLiteral("Fill{fill: %1, options: Null, extra: ExtraFillProperties{evenOdd: %2}}")
                             .arg(s.fill ? vdPictureColorTree(*s.fill) : QStringLiteral("Null"),
                                  s.evenOdd ? QStringLiteral("true") : QStringLiteral("false"));
    const QString stroke = QStringLiteral("Stroke{color: %1, width: %2, extra: ExtraStrokeProperties{joinStyle: %3, capStyle: %4, miterLimit: %5}}")
                               .arg(s.stroke ? vdPictureColorTree(*s.stroke) : QStringLiteral("Null"))
                               .arg(s.width)
                               .arg(int(s.join))
                               .arg(int(s.cap))
                               .arg(s.miterLimit);
    // The index fills both places marked 1, giving "Shape 0" and "shape0". The four texts then go
    // in through a single arg call, which replaces the remaining markers 3 to 6 in one pass and
    // never looks for markers inside the inserted text.
    return QStringLiteral("Shape{name: \"Shape %1\", identifier: \"shape%1\", opacity: %2, transform: %3, fill: %4, stroke: %5, path: %6}")
        .arg(index)
        .arg(s.opacity)
        .arg(transform, fill, stroke, vdPicturePathTree(s.contours, s.closed));
}

platform::Color vdPicturePlatformColor(const VdPictureRGBA& c)
{
    return platform::Color::colorWithSRGBRed(c.red, c.green, c.blue, c.alpha);
}

// Our side of the comparison: paints the same shape straight from the fixture, without going
// through the printed drawable.
void vdPictureDraw(platform::Context& context, const VdPictureShape& s)
{
    platform::BezierPath outline;
    for (const auto& contour : s.contours) {
        outline.moveToPoint(contour.front());
        for (std::size_t i = 1; i < contour.size(); ++i)
            outline.lineToPoint(contour[i]);
        if (s.closed)
            outline.closePath();
    }
    // Saved and restored round each shape, because matrix, alpha and line settings would otherwise
    // carry over to the next shape on the same context.
    context.saveGState();
    if (s.transformed) {
        // The calls apply to points in reverse: scale first, then rotation, then the move to the
        // anchor. Swapping them would turn or stretch the anchor offset as well.
        context.translateCTM(s.anchor.x, s.anchor.y);
        // The model counts degrees counter-clockwise on screen, so the sign is turned round on the
        // way to radians: 30 becomes about -0.524.
        context.rotateCTM(-s.rotation * std::numbers::pi / 180);
        context.scaleCTM(s.scaleX, s.scaleY);
    }
    context.setAlpha(s.opacity);
    // The fill goes first, so that the stroke covers it along the inner half of the line. With
    // translucent colours the order shows in the picture.
    if (s.fill) {
        context.setFillColor(vdPicturePlatformColor(*s.fill));
        context.fillPath(outline, s.evenOdd ? platform::WindingRule::EvenOdd : platform::WindingRule::NonZero);
    }
    if (s.stroke) {
        context.setStrokeColor(vdPicturePlatformColor(*s.stroke));
        context.setLineWidth(s.width);
        context.setLineCap(s.cap);
        context.setLineJoin(s.join);
        context.setMiterLimit(s.miterLimit);
        context.strokePath(outline);
    }
    context.restoreGState();
}

// Ten points 36 degrees apart, alternating between the outer and the inner radius. The start angle
// of -90 degrees points up where y grows downwards: for centre (50, 55) and radius 30 the first
// tip is (50, 25).
std::vector<platform::Point> vdPictureStar(double cx, double cy, double outer, double inner)
{
    std::vector<platform::Point> points;
    for (int i = 0; i < 10; ++i) {
        const double angle = -std::numbers::pi / 2 + i * std::numbers::pi / 5;
        const double radius = i % 2 == 0 ? outer : inner;
        points.push_back({cx + radius * std::cos(angle), cy + radius * std::sin(angle)});
    }
    return points;
}

} // namespace

// Every fixture a 100 × 100 canvas in a row of tiles, one SVG, one
// rsvg-convert run. The star's tips are about 21°: with miter joins and
// limit 10 they are mitred, which the device does only when the limit is
// written (its default is 4).
TEST(DGModuleDrawablesPicture, DrawablesRenderAsOurs)
{
    DL_REQUIRE_PROGRAM("rsvg-convert");
    const ModuleRun run = ModuleRun::everyModule(DGConfiguration::configurationForTarget(512));
    const VdPictureRGBA yellow{0.95, 0.8, 0.1, 1}, navy{0.1, 0.1, 0.5, 1}, red{0.9, 0.1, 0.1, 1}, green{0.1, 0.6, 0.2, 1},
        translucentBlue{0.2, 0.3, 0.9, 0.6};

    std::vector<std::vector<VdPictureShape>> fixtures;
    {
        VdPictureShape star;
        star.contours = {vdPictureStar(50, 55, 30, 7.5)};
        star.fill = yellow;
        star.stroke = navy;
        star.width = 6;
        // At a tip of about 21 degrees the miter is 1 / sin(10.4 degrees), about 5.5 line widths
        // long. That lies between the format's default of 4 and this 10, so losing the limit on
        // the way would bevel the tips and show up.
        star.miterLimit = 10;
        fixtures.push_back({star});
    }
    {
        VdPictureShape box;
        // Centred on the origin, so the box turns about its own middle before the anchor moves it
        // to the middle of the tile.
        box.contours = {{{-20, -12}, {20, -12}, {20, 12}, {-20, 12}}};
        box.fill = red;
        box.stroke = translucentBlue;
        box.width = 5;
        box.join = platform::LineJoinStyle::Round;
        // Together with the stroke's own alpha of 0.6 this gives 0.3, so a drawable that loses
        // either factor differs visibly.
        box.opacity = 0.5;
        box.transformed = true;
        box.rotation = 30;
        box.anchor = {50, 50};
        fixtures.push_back({box});
    }
    {
        VdPictureShape rings;
        // Two squares running the same way round and overlapping from 35 to 70. Even-odd leaves
        // the overlap empty, while the nonzero rule would count 2 there and fill it.
        rings.contours = {{{15, 15}, {70, 15}, {70, 70}, {15, 70}}, {{35, 35}, {85, 35}, {85, 85}, {35, 85}}};
        rings.fill = green;
        rings.evenOdd = true;
        fixtures.push_back({rings});
    }
    {
        VdPictureShape line;
        line.contours = {{{10, 80}, {30, 20}, {50, 80}, {70, 20}}};
        // An open line without a fill, so both ends show their square caps and the drawable must
        // not fill the area between the strokes.
        line.closed = false;
        line.stroke = navy;
        line.width = 7;
        line.cap = platform::LineCapStyle::Square;
        line.join = platform::LineJoinStyle::Bevel;
        line.miterLimit = 4;
        line.transformed = true;
        // Unequal scales with no rotation: the point (10, 80) becomes (12, 72) and, after the
        // anchor, (17, 77). The rightmost point reaches x = 89, still inside the tile.
        line.scaleX = 1.2;
        line.scaleY = 0.9;
        line.anchor = {5, 5};
        fixtures.push_back({line});
    }

    constexpr int tile = 100;
    const int width = tile * int(fixtures.size()), height = tile;
    // Ours tile by tile, so each fixture is held to the bounds on its own.
    std::vector<platform::Bitmap> ours;
    ours.reserve(fixtures.size());
    // The view box equals the size in pixels, so one unit is one pixel and the tiles fall on whole
    // pixel borders.
    QString svg = QStringLiteral("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"%1\" height=\"%2\" viewBox=\"0 0 %1 %2\">\n")
                      .arg(width)
                      .arg(height);
    // Collected only for the failure messages, which show every drawable next to the SVG made from
    // them.
    QString drawables;
    VectorDrawableToSVG converter;
    for (std::size_t f = 0; f < fixtures.size(); ++f) {
        QStringList graphics;
        for (std::size_t i = 0; i < fixtures[f].size(); ++i)
            graphics.append(vdPictureShapeTree(fixtures[f][i], int(i)));
        // The graphics go in before the tile size, so their text must not contain a percent marker
        // that the second arg would replace. Width and height both take the tile size, matching
        // the bitmap our renderer draws on.
        const QString canvas = QStringLiteral("DrawableCanvas{canvas: Canvas{name: \"Fixture\", identifier: \"fixture\", graphics: [%1], "
                                              "image: ImageOptions{size: Size{width: %2, height: %2}}}}")
                                   .arg(graphics.join(QStringLiteral(", ")))
                                   .arg(tile);
        const QString drawable = run.print(ruleTree(canvas));
        drawables += drawable;
        // Shifts the drawable to its place in the row: fixture 2 starts at x = 200.
        const QString converted = converter.convert(drawable, double(f * tile), 0);
        ASSERT_FALSE(converted.isEmpty()) << drawable.toStdString();
        svg += converted;

        ours.emplace_back(tile, tile);
        auto context = platform::Context::bitmapContext(ours.back(), 1, true);
        ASSERT_TRUE(context);
        // Shapes are painted in the order in which they stand in the canvas, so later ones cover
        // earlier ones on both sides.
        for (const VdPictureShape& shape : fixtures[f])
            vdPictureDraw(*context, shape);
    }
    svg += QStringLiteral("</svg>\n");

    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString svgPath = dir.filePath(QStringLiteral("drawables.svg")), pngPath = dir.filePath(QStringLiteral("drawables.png"));
    QFile file(svgPath);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(svg.toUtf8());
    // Closing writes out what is still buffered, which must happen before the other program reads
    // the file.
    file.close();
    // The fixed width and height keep one pixel per unit, and the white background matches the
    // white over which our bitmaps are compared; without it the empty parts of the PNG would be
    // transparent.
    const ToolRun render = runTool(QStringLiteral("rsvg-convert"),
                                   {QStringLiteral("-w"), QString::number(width), QStringLiteral("-h"), QString::number(height),
                                    QStringLiteral("-b"), QStringLiteral("white"), QStringLiteral("-o"), pngPath, svgPath});
    ASSERT_EQ(render.exitCode, 0) << render.output.toStdString() << svg.toStdString();
    const QImage theirs(pngPath);
    ASSERT_FALSE(theirs.isNull());
    for (std::size_t f = 0; f < fixtures.size(); ++f) {
        // Cuts the fixture's own square out of the row, so its pixels line up with the bitmap of
        // the same index.
        const Difference difference = differenceOverWhite(ours[f], theirs.copy(int(f) * tile, 0, tile, tile));
        // The bounds leave room for two renderers smoothing edges differently. These are
        // expectations that don't stop the loop, so one bad fixture still lets the others report.
        EXPECT_LE(difference.mean, 1.5) << "fixture " << f << "\n" << drawables.toStdString() << svg.toStdString();
        EXPECT_LE(difference.farShare, 0.005) << "fixture " << f << "\n" << drawables.toStdString() << svg.toStdString();
    }
}

// The converter itself: the star with the limit left out (the format's 4)
// bevels its tips, which our renderer's limit of 10 mitres: the check sees
// the difference a dropped limit makes.
TEST(DGModuleDrawablesPicture, OmittedMiterLimitIsTheFormatsFour)
{
    VectorDrawableToSVG converter;
    // Written by hand instead of printed by the modules, because the path has to lack both a miter
    // limit and a fill colour to exercise the converter's defaults.
    const QString drawable = QStringLiteral(
        "<vector xmlns:android=\"http://schemas.android.com/apk/res/android\" android:width=\"10dp\" android:height=\"10dp\" "
        "android:viewportWidth=\"10\" android:viewportHeight=\"10\"><path android:pathData=\"M 0,0 L 5,5 Z\" "
        "android:strokeColor=\"#FF0000FF\" /></vector>");
    const QString svg = converter.convert(drawable, 0, 0);
    EXPECT_TRUE(svg.contains(QStringLiteral("stroke-miterlimit=\"4\""))) << svg.toStdString();
    // SVG fills a path black when nothing is said, so the absent fill colour has to be written out
    // as none.
    EXPECT_TRUE(svg.contains(QStringLiteral("fill=\"none\""))) << svg.toStdString();
    // The drawable's colour has alpha in front: FF is the alpha and 0000FF the blue. Read with
    // alpha last it would have come out red.
    EXPECT_TRUE(svg.contains(QStringLiteral("stroke=\"#0000ff\""))) << svg.toStdString();
}
