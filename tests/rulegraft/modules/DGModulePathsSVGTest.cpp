// Paths: SVG: path instructions as SVG path data (commands, spaces, the
// printer's numbers), from a Bézier contour through the path-instruction
// module to the text; and random outlines whose data, rendered by
// rsvg-convert, draws what our renderer draws from the same outlines.
#include "rulegraft/modules/ModuleRun.h"

#include "rulegraft/core/DGContainers.h"

#include "codegen_check/PictureCheckSupport.h"
#include "platform/BezierPath.h"
#include "platform/Color.h"
#include "platform/Context.h"
#include "support/TestSupport.h"

#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <random>

#include <gtest/gtest.h>

namespace {

// Loads the instruction module along with the SVG one, so a tree may hold a whole BezierSubpath,
// which is first rewritten into instructions, or the instructions themselves. The configuration
// can be passed in so that a test can change the printing precision.
ModuleRun svgPathsRun(const DGConfigurationPtr& configuration = DGConfiguration::configurationForTarget(512))
{
    return ModuleRun::withModules({QStringLiteral("DGModule_Paths_Instructions"), QStringLiteral("DGModule_Paths_SVG")}, {},
                                  configuration);
}

// Builds the point from doubles directly, so random coordinates reach the printer without passing
// through decimal text first.
DGTreeRef svgPathsPoint(double x, double y)
{
    return DGNode::createWithChildren(u"PathPoint", {{DGKey("x"), DGNumber::createWithReal(x)}, {DGKey("y"), DGNumber::createWithReal(y)}});
}

// Instructions made here carry no path child. The printed data does not depend on it, as the path
// key cases below show.
DGTreeRef svgPathsInstruction(QStringView type, std::initializer_list<DGNodeEntry> entries)
{
    return DGNode::createWithChildren(type, entries);
}

} // namespace

TEST(DGModulePathsSVG, NameAndLoading)
{
    // Answers whether the module list of a configuration holds the SVG printer, and checks its
    // display name on the way when it does.
    auto loads = [](const DGConfigurationPtr& configuration) {
        for (const DGModulePtr& module : DGModule::modulesForConfiguration(configuration))
            if (module->className() == u"DGModule_Paths_SVG") {
                EXPECT_EQ(module->name(), QStringLiteral("Paths: SVG"));
                return true;
            }
        return false;
    };
    for (const std::uint64_t target : {1, 2, 4, 64, 128, 256, 512})
        EXPECT_EQ(loads(DGConfiguration::configurationForTarget(target)), target == 512) << target;
    // The SVG framework alone (no configuration the application makes has it).
    const DGConfigurationPtr svg = DGConfiguration::create();
    svg->setFramework(DGConfiguration::FrameworkSVG);
    EXPECT_TRUE(loads(svg));
    // The same configuration object is changed and asked again, so the module list has to follow
    // the framework set at the time of the call.
    svg->setFramework(DGConfiguration::FrameworkAndroid);
    EXPECT_FALSE(loads(svg));
}

TEST(DGModulePathsSVG, ContoursAsPathData)
{
    const ModuleRun run = svgPathsRun();
    // The expected data is exact down to its spaces: M, L and C each end with one space and Z has
    // none. An open contour therefore ends with a space and a closed one with Z. A closed contour
    // also goes back to its first point explicitly before the Z, by a line or, where a closing
    // handle exists, by a curve.
    const struct {
        const char* what;
        const char* points;
        bool closed;
        const char* data;
    } contours[] = {
        {"the closed square", "[PathPoint{x: 0, y: 0}, PathPoint{x: 10, y: 0}, PathPoint{x: 10, y: 10}, PathPoint{x: 0, y: 10}]",
         true, "M 0,0 L 10,0 L 10,10 L 0,10 L 0,0 Z"},
        {"an open contour ends with a space", "[PathPoint{x: 0, y: 0}, PathPoint{x: 10, y: 0}]", false, "M 0,0 L 10,0 "},
        {"a curve: control points first",
         "[PathPoint{x: 0, y: 0}, ExitingHandle{x: 1, y: 2}, EnteringHandle{x: 3, y: 4}, PathPoint{x: 5, y: 6}]", false,
         "M 0,0 C 1,2 3,4 5,6 "},
        {"a closing curve", "[EnteringHandle{x: -1, y: 1}, PathPoint{x: 0, y: 0}, PathPoint{x: 4, y: 0}]", true,
         "M 0,0 L 4,0 C 4,0 -1,1 0,0 Z"},
    };
    for (const auto& c : contours) {
        const QString input = QStringLiteral(R"x(BezierSubpath{identifier: "s", points: %1, isClosed: %2})x")
                                  .arg(QString::fromUtf8(c.points), c.closed ? QStringLiteral("true") : QStringLiteral("false"));
        // Compared as std::string so that a failure shows both texts in readable form, trailing
        // spaces included.
        EXPECT_EQ(run.print(ruleTree(input)).toStdString(), std::string(c.data)) << c.what;
    }
    expectPrinted(run, {
        {"a closed subpath's Z directly before the next M",
         R"x([BezierSubpath{identifier: "s", points: [PathPoint{x: 0, y: 0}, PathPoint{x: 1, y: 0}], isClosed: true},
              BezierSubpath{identifier: "s", points: [PathPoint{x: 5, y: 5}, PathPoint{x: 6, y: 5}], isClosed: false}])x",
         "M 0,0 L 1,0 L 0,0 ZM 5,5 L 6,5 "},
    });
}

TEST(DGModulePathsSVG, InstructionsAndNumbers)
{
    const ModuleRun run = svgPathsRun();
    // By default numbers get at most two fraction digits, without trailing zeros or an exponent.
    // 2.675 is the delicate one: as a double it lies slightly below the half, so a plain %.2f
    // would give 2.67, while 2.68 is expected here. A tiny negative value rounds to zero but keeps
    // its sign.
    expectPrinted(run, {
        {"move", "PathMoveTo{point: PathPoint{x: 1, y: 2}}", "M 1,2 "},
        {"line", "PathAddLineTo{point: PathPoint{x: 1, y: 2}}", "L 1,2 "},
        {"curve", "PathAddCurveTo{point: PathPoint{x: 5, y: 6}, control1: PathPoint{x: 1, y: 2}, control2: PathPoint{x: 3, y: 4}}",
         "C 1,2 3,4 5,6 "},
        {"close", "PathClosePath{}", "Z"},
        {"a point", "PathPoint{x: -3, y: 4}", "-3,4"},
        {"10.50 and 3.0", "PathPoint{x: 10.50, y: 3.0}", "10.5,3"},
        {"two fraction digits", "PathPoint{x: 0.3333333333333333, y: 2.675}", "0.33,2.68"},
        {"a tiny negative value", "PathPoint{x: -0.000001, y: 1e6}", "-0,1000000"},
        {"the path key changes nothing", R"x(PathMoveTo{point: PathPoint{x: 1, y: 2}, path: ["other", "Path"]})x", "M 1,2 "},
        {"nor does a node there", R"x(PathClosePath{path: Unknown{}})x", "Z"},
    });
    // A third of a unit printed as the configuration's precision says.
    const DGConfigurationPtr precise = DGConfiguration::configurationForTarget(512);
    // Four digits turn a third into 0.3333, while 2 stays 2: the precision is an upper limit and
    // does not pad with zeros.
    precise->setDefaultPrecision(4);
    EXPECT_EQ(svgPathsRun(precise).print(svgPathsPoint(1.0 / 3, 2)), QStringLiteral("0.3333,2"));
}

TEST(DGModulePathsSVG, IncompleteInstructionsPrintWithoutTheirPoints)
{
    const ModuleRun run = svgPathsRun();
    // Two outcomes are told apart. When the point is there but lacks a usable coordinate, the
    // command is printed around an empty point, which leaves two spaces after the letter. When the
    // point or a control point is missing altogether, the whole instruction prints nothing and the
    // next one follows.
    const struct {
        const char* what;
        const char* input;
        const char* printed;
    } cases[] = {
        {"a point without y", "PathMoveTo{point: PathPoint{x: 1}}", "M  "},
        {"a point with an empty x", "PathAddLineTo{point: PathPoint{x: [], y: 1}}", "L  "},
        {"a move without point", "[PathMoveTo{}, PathAddLineTo{point: PathPoint{x: 1, y: 1}}]", "L 1,1 "},
        {"a curve without its second control point",
         "PathAddCurveTo{point: PathPoint{x: 5, y: 6}, control1: PathPoint{x: 1, y: 2}}", ""},
    };
    for (const auto& c : cases) {
        // A new capture for each case, since lines logged by an earlier case would otherwise
        // satisfy the checks below.
        testsupport::LogCapture log;
        EXPECT_EQ(run.print(ruleTree(QString::fromUtf8(c.input))).toStdString(), std::string(c.printed)) << c.what;
        // Stops here when nothing was logged, because the next line reads the first entry.
        ASSERT_FALSE(log.lines.isEmpty()) << c.what;
        EXPECT_TRUE(log.lines[0].contains(QStringLiteral("Unsupported node in printer:"))) << c.what;
    }
}

// Random outlines (lines, curves, open and closed contours, several per
// outline) in a grid of tiles: their path data in one SVG document rendered
// once by rsvg-convert, against our renderer filling and stroking the same
// outlines. A wrong command, point order or missing close shows as a
// different shape or stroke.
TEST(DGModulePathsSVG, RandomOutlinesRenderAsOurs)
{
    DL_REQUIRE_PROGRAM("rsvg-convert");
    const ModuleRun run = svgPathsRun();
    constexpr int tile = 64, columns = 6, rows = 4;
    constexpr int width = tile * columns, height = tile * rows;
    // A fixed seed repeats the same outlines on each run. The standard leaves the distributions'
    // algorithms open, so another standard library may draw other outlines from it.
    std::mt19937 random(214);
    // Coordinates stay 6 units away from the tile's edges. A Bézier curve lies within the hull of
    // its end and control points, and the stroke reaches 1 unit beyond it, so no outline touches
    // its neighbour's tile.
    std::uniform_real_distribution<double> inTile(6, tile - 6);
    std::uniform_int_distribution<int> kind(0, 2);

    platform::Bitmap ours(width, height);
    auto context = platform::Context::bitmapContext(ours, 1, true);
    ASSERT_TRUE(context);
    // These settings have to match the attributes written into each path element below: 0.5 is
    // #808080 and 0.6 is #99 in 8 bits, with the same width, joins and caps.
    context->setFillColor(platform::Color::colorWithSRGBRed(0.5, 0.5, 0.5));
    context->setStrokeColor(platform::Color::colorWithSRGBRed(0, 0, 0.6));
    context->setLineWidth(2);
    context->setLineJoin(platform::LineJoinStyle::Round);
    context->setLineCap(platform::LineCapStyle::Round);

    QString svg = QStringLiteral("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"%1\" height=\"%2\" viewBox=\"0 0 %1 %2\">\n")
                      .arg(width)
                      .arg(height);
    for (int index = 0; index < columns * rows; ++index) {
        // Tiles are filled row by row: index 8 is column 2 of row 1, so its left is 128 and its
        // top 64.
        const double left = (index % columns) * tile, top = (index / columns) * tile;
        // A braced list is evaluated from left to right, so x is drawn from the generator before y
        // on any compiler.
        auto point = [&] { return platform::Point{left + inTile(random), top + inTile(random)}; };
        platform::BezierPath outline;
        QList<DGTreeRef> instructions;
        const int contours = 1 + index % 2;
        for (int contour = 0; contour < contours; ++contour) {
            const platform::Point start = point();
            // From here on each call on the outline has its twin instruction with the same
            // numbers. A segment added to one side alone would make the pictures differ.
            outline.moveToPoint(start);
            instructions.append(svgPathsInstruction(u"PathMoveTo", {{DGKey("point"), svgPathsPoint(start.x, start.y)}}));
            for (int segment = 0; segment < 3; ++segment) {
                const platform::Point to = point();
                if (kind(random) == 0) {
                    outline.lineToPoint(to);
                    instructions.append(svgPathsInstruction(u"PathAddLineTo", {{DGKey("point"), svgPathsPoint(to.x, to.y)}}));
                } else {
                    const platform::Point c1 = point(), c2 = point();
                    // The end point comes first in this call and last in SVG's C command; the
                    // instruction names its points by key, and the printer puts them in order.
                    outline.curveToPoint(to, c1, c2);
                    instructions.append(svgPathsInstruction(
                        u"PathAddCurveTo", {{DGKey("point"), svgPathsPoint(to.x, to.y)},
                                            {DGKey("control1"), svgPathsPoint(c1.x, c1.y)},
                                            {DGKey("control2"), svgPathsPoint(c2.x, c2.y)}}));
                }
            }
            // Mixes open and closed contours, also within one outline: at index 3 the first
            // contour stays open and the second is closed. Filling closes a contour anyway, so a
            // missing Z shows in the stroke. No line back is added here, which leaves the closing
            // segment to Z itself.
            if ((index + contour) % 3 != 0) {
                outline.closePath();
                instructions.append(svgPathsInstruction(u"PathClosePath", {}));
            }
        }
        const QString data = run.print(DGSequence::createWithChildren(instructions));
        // A line break would be valid white space in path data and would not change the picture,
        // so it is checked on the text.
        ASSERT_FALSE(data.contains(u'\n')) << data.toStdString();
        svg += QStringLiteral("<path d=\"%1\" fill=\"#808080\" stroke=\"#000099\" stroke-width=\"2\" "
                              "stroke-linejoin=\"round\" stroke-linecap=\"round\"/>\n")
                   .arg(data);
        // Fill before stroke and the nonzero rule are SVG's defaults, which is why the path
        // element names neither.
        context->fillPath(outline, platform::WindingRule::NonZero);
        context->strokePath(outline);
    }
    svg += QStringLiteral("</svg>\n");
    context.reset();

    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString svgPath = dir.filePath(QStringLiteral("outlines.svg")), pngPath = dir.filePath(QStringLiteral("outlines.png"));
    QFile file(svgPath);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(svg.toUtf8());
    // Closing writes out what is still buffered; the converter, a separate process, has to find
    // the complete file.
    file.close();
    // The output has the bitmap's size, so pixels correspond one to one, and a white background
    // because the comparison is made over white.
    const ToolRun render = runTool(QStringLiteral("rsvg-convert"),
                                   {QStringLiteral("-w"), QString::number(width), QStringLiteral("-h"), QString::number(height),
                                    QStringLiteral("-b"), QStringLiteral("white"), QStringLiteral("-o"), pngPath, svgPath});
    ASSERT_EQ(render.exitCode, 0) << render.output.toStdString() << svg.toStdString();
    const QImage theirs(pngPath);
    ASSERT_FALSE(theirs.isNull());
    const Difference difference = differenceOverWhite(ours, theirs);
    // The limits leave room for two renderers smoothing edges differently and for coordinates
    // rounded to two digits, which moves a point by at most 0.005 in each direction.
    EXPECT_LE(difference.mean, 1.5) << svg.toStdString();
    EXPECT_LE(difference.farShare, 0.005) << svg.toStdString();
}
