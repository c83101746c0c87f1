// Photoshop gradients read from descriptors the test writer makes: the
// geometry for a graphic, the merged colour and transparency stops, their
// simplification, and a gradient fill layer imported with its library items.

#include "import/DLData.h"
#include "import/DLImportLimits.h"
#include "import/photoshop/DLPhotoshopDescriptor.h"
#include "import/photoshop/DLPhotoshopDocument.h"
#include "import/photoshop/DLPSDImporter.h"
#include "import/photoshop/DLPhotoshopLayer.h"

#include "model/graphics/DLRoundedRectangle.h"
#include "model/library/DLColor.h"
#include "model/library/DLGradient.h"
#include "model/library/DLLibrary.h"
#include "render/DLCanvasRenderer.h"
#include "support/ImporterTestSupport.h"
#include "support/PSDWriter.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

namespace {

using psdwriter::GradientColorStop;
using psdwriter::GradientTransparencyStop;

// Sends the gradient through the byte format: the writer serialises it and the importer's own
// descriptor reader parses the bytes. The tests therefore cover reading as well as the maths, and
// what comes back is the fill descriptor that holds style, angle and scale around the gradient
// itself.
std::shared_ptr<DLPhotoshopDescriptor> readGradientDescriptor(const psdwriter::Gradient& gradient)
{
    DLData data(gradient.descriptor().bytes());
    return DLPhotoshopDescriptor::descriptorFromData(data);
}

// Steps from the fill descriptor to the gradient nested under "Grad". parseGradient takes the
// outer descriptor, while mergedGradientPoints takes this inner one. A null fill or a missing item
// gives null.
std::shared_ptr<DLPhotoshopDescriptor> gradientOfFill(const std::shared_ptr<DLPhotoshopDescriptor>& fill)
{
    const auto item = fill ? fill->item(QStringLiteral("Grad")) : nullptr;
    return item ? item->descriptorValue() : nullptr;
}

// Each stop is location, midpoint and opacity. Locations run from 0 to 4096, so 4096 is read as
// 1.000, and midpoint and opacity are percentages. Fully opaque ends leave the alpha of the
// colours at 1.
const std::vector<GradientTransparencyStop> kOpaqueEnds = {{0, 50, 100}, {4096, 50, 100}};

// The midpoint of a segment belongs to the stop at its end, so endMidpoint shapes the blend
// between the two colours. startMidpoint has no segment before it.
psdwriter::Gradient twoColorGradient(psdwriter::Descriptor start, psdwriter::Descriptor end, int startMidpoint = 50,
                                     int endMidpoint = 50)
{
    psdwriter::Gradient gradient;
    gradient.colors = std::vector<GradientColorStop>{{0, startMidpoint, start}, {4096, endMidpoint, end}};
    gradient.transparencies = kOpaqueEnds;
    return gradient;
}

// "location:r,g,b,a/linearity" per point, numbers to three places.
std::string describeGradientPoints(const DLPhotoshopColorPoints& points)
{
    // An empty list joins to an empty string, which is what the case without any stops compares
    // against. Three places also hide the rounding of stop locations: 819 / 4096 is 0.19995 and
    // prints as 0.200.
    QStringList parts;
    for (const auto& point : points)
        parts << QStringLiteral("%1:%2,%3,%4,%5/%6")
                     .arg(point.location, 0, 'f', 3)
                     .arg(point.color.redComponent(), 0, 'f', 3)
                     .arg(point.color.greenComponent(), 0, 'f', 3)
                     .arg(point.color.blueComponent(), 0, 'f', 3)
                     .arg(point.color.alphaComponent(), 0, 'f', 3)
                     .arg(point.linearity, 0, 'f', 3);
    return parts.join(QLatin1Char(' ')).toStdString();
}

// The default linearity of 0.5 puts the even mix halfway along a segment, which is a plain linear
// blend.
DLPhotoshopColorPoint gradientPoint(float location, platform::Color color, float linearity = 0.5f)
{
    DLPhotoshopColorPoint point;
    point.location = location;
    point.color = color;
    point.linearity = linearity;
    return point;
}

const platform::Color kGradientBlack = platform::Color::colorWithRed(0, 0, 0, 1);
const platform::Color kGradientWhite = platform::Color::colorWithRed(1, 1, 1, 1);

} // namespace

// Checks start, end and radius for each style. Points are relative to the centre of the graphic
// with y pointing up, so an angle of 90 runs from (0, -25) to (0, 25) on a graphic 50 high.
TEST(PhotoshopGradient, GeometryOfEachStyleForAGraphic)
{
    // The layer: left 30, top 20, bottom 70 in a 200 × 100 document; the
    // graphic 100 × 50.
    DLPhotoshopLayer layer(platform::Size{200, 100});
    // The order is top, left, bottom, right. Only the cases with aligned set to false depend on
    // this position, because they measure the gradient against the whole document instead of the
    // graphic.
    layer.dimensions = {20, 30, 70, 130};
    const platform::Rect graphic(7, 9, 100, 50); // the origin takes no part
    // An empty optional leaves that field of the gradient unset. The expected values are then
    // those of scale 100, aligned to the graphic and without offset.
    struct Case {
        const char* what;
        QByteArray style;
        double angle;
        std::optional<double> scale;
        std::optional<bool> aligned;
        std::optional<std::pair<double, double>> offset;
        // 2 stands for linear and reflected, 1 for radial, angle and diamond, and 0 for a style
        // that is not recognised.
        qint64 type;
        platform::Point start, end;
        double endRadius;
        double resultAngle;
    };
    // Offsets are percentages of the area the gradient spans, with y turned over. On the 100 × 50
    // graphic 10 and 20 percent move the start from (-50, 0) to (-40, -10); on the 200 × 100
    // canvas they move it from (-80, -5) to (-60, -25). Radii are the distance from the centre to
    // the edge along the angle, which at 30 degrees is 25 / sin 30 = 50. The round styles report
    // an angle of 0 whatever went in.
    const Case cases[] = {
        {"linear at 0", "Lnr ", 0, 100, true, {}, 2, {-50, 0}, {50, 0}, 0, 0},
        {"linear at 90", "Lnr ", 90, {}, {}, {}, 2, {0, -25}, {0, 25}, 0, 90},
        {"linear at 45", "Lnr ", 45, {}, {}, {}, 2, {-25, -25}, {25, 25}, 0, 45},
        {"linear at 135", "Lnr ", 135, {}, {}, {}, 2, {25, -25}, {-25, 25}, 0, 135},
        {"linear at 180", "Lnr ", 180, {}, {}, {}, 2, {50, 0}, {-50, 0}, 0, 180},
        {"linear at scale 50", "Lnr ", 0, 50, {}, {}, 2, {-25, 0}, {25, 0}, 0, 0},
        {"360 is 0, the angle kept", "Lnr ", 360, {}, {}, {}, 2, {-50, 0}, {50, 0}, 0, 360},
        {"-90 is 270, the angle kept", "Lnr ", -90, {}, {}, {}, 2, {0, 25}, {0, -25}, 0, -90},
        {"reflected as linear", "Rflc", 0, {}, {}, {}, 2, {-50, 0}, {50, 0}, 0, 0},
        {"offset on the graphic", "Lnr ", 0, {}, {}, std::pair{10.0, 20.0}, 2, {-40, -10}, {60, -10}, 0, 0},
        // The canvas seen from the graphic's centre: (-50 - 30, 70 - 25 - 100, 200, 100).
        {"linear on the canvas", "Lnr ", 0, {}, false, {}, 2, {-80, -5}, {120, -5}, 0, 0},
        {"linear on the canvas at 90", "Lnr ", 90, {}, false, {}, 2, {20, -55}, {20, 45}, 0, 90},
        {"offset on the canvas", "Lnr ", 0, {}, false, std::pair{10.0, 20.0}, 2, {-60, -25}, {140, -25}, 0, 0},
        {"radial at 0", "Rdl ", 0, {}, {}, {}, 1, {0, 0}, {0, 0}, 50, 0},
        {"radial at 90", "Rdl ", 90, {}, {}, {}, 1, {0, 0}, {0, 0}, 25, 0},
        {"radial at scale 50", "Rdl ", 0, 50, {}, {}, 1, {0, 0}, {0, 0}, 25, 0},
        {"radial offset", "Rdl ", 0, {}, {}, std::pair{10.0, 20.0}, 1, {10, -10}, {10, -10}, 50, 0},
        {"angle at 30 meets the top", "Angl", 30, {}, {}, {}, 1, {0, 0}, {0, 0}, 50, 0},
        {"diamond", "Dmnd", 90, {}, {}, {}, 1, {0, 0}, {0, 0}, 25, 0},
        {"radial on the canvas", "Rdl ", 0, {}, false, {}, 1, {100, 50}, {100, 50}, 100, 0},
        {"an unknown style", "Xyz ", 45, {}, {}, {}, 0, {0, 0}, {0, 0}, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The colours play no part in the geometry; the gradient only needs some valid stops.
        psdwriter::Gradient gradient = twoColorGradient(psdwriter::rgbColor(0, 0, 0), psdwriter::rgbColor(255, 255, 255));
        gradient.style = c.style;
        gradient.angle = c.angle;
        gradient.scale = c.scale;
        gradient.aligned = c.aligned;
        gradient.offset = c.offset;
        const DLPhotoshopParsedGradient parsed =
            layer.parseGradient(readGradientDescriptor(gradient), graphic, layer.documentSize());
        EXPECT_EQ(parsed.fillGradientType, c.type);
        EXPECT_NEAR(parsed.fillGradientStartCenter.x, c.start.x, 1e-9);
        EXPECT_NEAR(parsed.fillGradientStartCenter.y, c.start.y, 1e-9);
        EXPECT_NEAR(parsed.fillGradientEndCenter.x, c.end.x, 1e-9);
        EXPECT_NEAR(parsed.fillGradientEndCenter.y, c.end.y, 1e-9);
        // The start radius is 0 for each style, so one check outside the table is enough.
        EXPECT_DOUBLE_EQ(parsed.fillGradientStartRadius, 0);
        EXPECT_NEAR(parsed.fillGradientEndRadius, c.endRadius, 1e-9);
        EXPECT_DOUBLE_EQ(parsed.fillGradientAngle, c.resultAngle);
        // The name comes from the writer's gradient, which has one unless a test resets it.
        EXPECT_EQ(parsed.gradientName, QStringLiteral("Custom"));
    }
}

// The edge point is where a ray from the centre of the rectangle, turned counter-clockwise by the
// angle, meets the border. parseGradient's expected ends and radii follow the same rule.
TEST(PhotoshopGradient, EdgePointNearTheAxesAndCorners)
{
    const platform::Rect rect(-50, -25, 100, 50);
    struct Case {
        double angle;
        platform::Point edge;
    };
    // 89.9995 and 270.0005 must snap to the axis: 25 / tan(89.9995°) alone would leave x about
    // 0.0002 off, far beyond the tolerance of 1e-6. 26.565… is atan(25 / 50), the ray that hits
    // the corner exactly, where the choice between side and top must not matter.
    const Case cases[] = {
        {0, {50, 0}},       {89.9995, {0, 25}}, {90, {0, 25}},      {180, {-50, 0}},
        {270.0005, {0, -25}}, {315, {25, -25}},  {26.565051177, {50, 25}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.angle);
        const platform::Point edge = DLPhotoshopGradientEdgePoint(rect, c.angle);
        EXPECT_NEAR(edge.x, c.edge.x, 1e-6);
        EXPECT_NEAR(edge.y, c.edge.y, 1e-6);
    }
    // A rectangle without height at angle 0 meets its right side.
    const platform::Point flat = DLPhotoshopGradientEdgePoint(platform::Rect(0, 0, 10, 0), 0);
    // The result is in the coordinates of the rectangle, not relative to its centre: the ray
    // starts at x 5 and ends at 10, not at 5.
    EXPECT_DOUBLE_EQ(flat.x, 10);
    EXPECT_DOUBLE_EQ(flat.y, 0);
}

// The scale is stored in percent and returned as a factor, so 150 becomes 1.5. A descriptor
// without the item and a null descriptor both give 1, which leaves the size of an effect
// unchanged.
TEST(PhotoshopGradient, ScaleOfAnEffectDescriptor)
{
    psdwriter::Descriptor scaled;
    scaled.add("Scl ", psdwriter::unitFloatItem("#Prc", 150));
    DLData scaledData(scaled.bytes());
    EXPECT_DOUBLE_EQ(DLPhotoshopLayer::scaleForEffectDescriptor(DLPhotoshopDescriptor::descriptorFromData(scaledData)),
                     1.5);
    EXPECT_DOUBLE_EQ(DLPhotoshopLayer::scaleForEffectDescriptor(std::make_shared<DLPhotoshopDescriptor>()), 1);
    EXPECT_DOUBLE_EQ(DLPhotoshopLayer::scaleForEffectDescriptor(nullptr), 1);
}

// Checks the points parseGradient ends up with after colour and transparency stops are merged and
// the points that add nothing are dropped.
TEST(PhotoshopGradient, StopsMergeAndSimplify)
{
    const DLPhotoshopLayer layer(platform::Size{100, 50});
    const platform::Rect graphic(0, 0, 100, 50);
    const auto red = psdwriter::rgbColor(255, 0, 0);
    const auto blue = psdwriter::rgbColor(0, 0, 255);
    psdwriter::Gradient reversed;
    // Reversing maps a location t to 1 - t, so red moves from 0.2 to 0.8 and blue from 1 to 0. The
    // transparency stop beyond red adds a second red at 1, which simplification removes because
    // the colour no longer changes there.
    reversed.colors = std::vector<GradientColorStop>{{819, 50, red}, {4096, 50, blue}};
    reversed.transparencies = kOpaqueEnds;
    reversed.reversed = true;
    psdwriter::Gradient fading = twoColorGradient(red, red);
    fading.transparencies = std::vector<GradientTransparencyStop>{{0, 50, 100}, {4096, 50, 0}};
    // The green at 2048 / 4096 = 0.5 is not the even mix of red and blue, so it cannot be folded
    // into a linearity and has to survive as a point.
    psdwriter::Gradient middleStop;
    middleStop.colors =
        std::vector<GradientColorStop>{{0, 50, red}, {2048, 50, psdwriter::rgbColor(0, 255, 0)}, {4096, 50, blue}};
    middleStop.transparencies = kOpaqueEnds;
    psdwriter::Gradient hsb = twoColorGradient(red, blue);
    // A hue of 120 would be green if this class were read as a colour. Expecting black shows that
    // an unsupported model falls back without losing the stop or its location.
    psdwriter::Descriptor hsbColor;
    hsbColor.classID = "HSBC";
    hsbColor.add("H   ", psdwriter::unitFloatItem("#Ang", 120)).add("Strt", psdwriter::doubleItem(100));
    (*hsb.colors)[1].color = hsbColor;
    // A stop without a colour of its own stands for the foreground colour, which has no value
    // here. It still has to keep its place in the list.
    psdwriter::Gradient foreground = twoColorGradient(red, blue);
    (*foreground.colors)[0].color.reset();
    // A missing transparency list and an empty one are different inputs, so both get a case. Each
    // must lead to full opacity rather than to no points.
    psdwriter::Gradient noTransparency = twoColorGradient(red, blue);
    noTransparency.transparencies.reset();
    psdwriter::Gradient emptyTransparency = twoColorGradient(red, blue);
    emptyTransparency.transparencies = std::vector<GradientTransparencyStop>{};
    // With transparency stops alone, the points take their locations and alpha from that list and
    // black as their colour: 20 percent becomes an alpha of 0.200.
    psdwriter::Gradient noColors;
    noColors.transparencies = std::vector<GradientTransparencyStop>{{0, 50, 100}, {4096, 50, 20}};
    psdwriter::Gradient neither;
    psdwriter::Gradient oneStop;
    // A lone stop has no segment to interpolate. It must stay a single point at 1024 / 4096 =
    // 0.25, not be spread to 0 and 1.
    oneStop.colors = std::vector<GradientColorStop>{{1024, 50, blue}};

    // The points field is the exact text from describeGradientPoints, so order, count, alpha and
    // linearity are all compared at once.
    struct Case {
        const char* what;
        psdwriter::Gradient gradient;
        const char* points;
    };
    // In the midpoint case the 25 on the white stop first yields an even grey at 0.25.
    // Simplification then removes that grey and records its position as the linearity 0.250 of the
    // black point, the point that starts the segment.
    const Case cases[] = {
        {"two stops", twoColorGradient(red, blue), "0.000:1.000,0.000,0.000,1.000/0.500 1.000:0.000,0.000,1.000,1.000/0.500"},
        {"a midpoint folded into the linearity", twoColorGradient(psdwriter::rgbColor(0, 0, 0), psdwriter::rgbColor(255, 255, 255), 50, 25),
         "0.000:0.000,0.000,0.000,1.000/0.250 1.000:1.000,1.000,1.000,1.000/0.500"},
        {"reversed", reversed, "0.000:0.000,0.000,1.000,1.000/0.500 0.800:1.000,0.000,0.000,1.000/0.500"},
        {"transparency fading out", fading, "0.000:1.000,0.000,0.000,1.000/0.500 1.000:1.000,0.000,0.000,0.000/0.500"},
        {"a middle stop stays", middleStop,
         "0.000:1.000,0.000,0.000,1.000/0.500 0.500:0.000,1.000,0.000,1.000/0.500 1.000:0.000,0.000,1.000,1.000/0.500"},
        {"a colour model we do not read is black", hsb,
         "0.000:1.000,0.000,0.000,1.000/0.500 1.000:0.000,0.000,0.000,1.000/0.500"},
        {"a foreground-colour stop is black", foreground,
         "0.000:0.000,0.000,0.000,1.000/0.500 1.000:0.000,0.000,1.000,1.000/0.500"},
        {"no transparency stops: opaque", noTransparency,
         "0.000:1.000,0.000,0.000,1.000/0.500 1.000:0.000,0.000,1.000,1.000/0.500"},
        {"an empty transparency list: opaque", emptyTransparency,
         "0.000:1.000,0.000,0.000,1.000/0.500 1.000:0.000,0.000,1.000,1.000/0.500"},
        {"no colour stops: black", noColors, "0.000:0.000,0.000,0.000,1.000/0.500 1.000:0.000,0.000,0.000,0.200/0.500"},
        {"neither: no points", neither, ""},
        {"one stop", oneStop, "0.250:0.000,0.000,1.000,1.000/0.500"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const DLPhotoshopParsedGradient parsed =
            layer.parseGradient(readGradientDescriptor(c.gradient), graphic, layer.documentSize());
        EXPECT_EQ(describeGradientPoints(parsed.points), c.points);
    }
}

// Works on mergedGradientPoints directly, before simplification, so the midpoints are still points
// of their own. The two flags are reversed and reflected, in that order.
TEST(PhotoshopGradient, ReflectionMirrorsTheStopsAroundTheMiddle)
{
    psdwriter::Gradient gradient = twoColorGradient(psdwriter::rgbColor(255, 0, 0), psdwriter::rgbColor(0, 0, 255));
    // Without transparency stops only the colour points appear, which keeps the expected text to
    // the mirrored ones. Mirroring sends t to 0.5 - t / 2 and 0.5 + t / 2, so the mix at 0.5 lands
    // on 0.25 and 0.75, and the point at 0 lands on 0.5 twice.
    gradient.transparencies.reset();
    const auto descriptor = gradientOfFill(readGradientDescriptor(gradient));
    // Red at 0, the even mix at 0.5 and blue at 1, each twice: the start
    // colour in the middle, the end colour at both ends.
    EXPECT_EQ(describeGradientPoints(DLPhotoshopLayer::mergedGradientPoints(descriptor, false, true)),
              "0.000:0.000,0.000,1.000,1.000/0.500 0.250:0.500,0.000,0.500,1.000/0.500 "
              "0.500:1.000,0.000,0.000,1.000/0.500 0.500:1.000,0.000,0.000,1.000/0.500 "
              "0.750:0.500,0.000,0.500,1.000/0.500 1.000:0.000,0.000,1.000,1.000/0.500");
    // Reversed and reflected: blue in the middle.
    EXPECT_EQ(describeGradientPoints(DLPhotoshopLayer::mergedGradientPoints(descriptor, true, true)),
              "0.000:1.000,0.000,0.000,1.000/0.500 0.250:0.500,0.000,0.500,1.000/0.500 "
              "0.500:0.000,0.000,1.000,1.000/0.500 0.500:0.000,0.000,1.000,1.000/0.500 "
              "0.750:0.500,0.000,0.500,1.000/0.500 1.000:1.000,0.000,0.000,1.000/0.500");

    // Equal locations in both lists give two points.
    gradient.transparencies = kOpaqueEnds;
    // Each list has three locations once its midpoint is a point: 0, 0.5 and 1. Duplicates are
    // kept at this stage, so two lists make six.
    EXPECT_EQ(DLPhotoshopLayer::mergedGradientPoints(gradientOfFill(readGradientDescriptor(gradient)), false, false)
                  .size(),
              6u);
}

// Turns each uneven segment into two even ones by placing the average of both colours at the
// midpoint.
TEST(PhotoshopGradient, MidpointsBecomePointsOfTheEvenMix)
{
    // The midpoint of a segment is kept with the stop at its end.
    const DLPhotoshopColorPoints points = DLPhotoshopLayer::pointsByAddingLinearitiesAsPointsFor(
        {gradientPoint(0, kGradientBlack, 0.5f), gradientPoint(1, kGradientWhite, 0.25f)});
    // The new point lies at 0.25 because the second point carries 0.25, and its grey is the
    // average of black and white. The linearities become 0.5, since the bend is now expressed by
    // the extra point.
    EXPECT_EQ(describeGradientPoints(points), "0.000:0.000,0.000,0.000,1.000/0.500 "
                                              "0.250:0.500,0.500,0.500,1.000/0.500 1.000:1.000,1.000,1.000,1.000/0.500");
    // The first point keeps its own linearity; fewer than two get nothing.
    EXPECT_EQ(DLPhotoshopLayer::pointsByAddingLinearitiesAsPointsFor({gradientPoint(0, kGradientBlack, 0.7f)}).front().linearity,
              0.7f);
    // An empty list must pass through, as there is no first point to keep.
    EXPECT_TRUE(DLPhotoshopLayer::pointsByAddingLinearitiesAsPointsFor({}).empty());
}

// Covers the helpers that sample, mix and compare colours.
TEST(PhotoshopGradient, ColorAtLocationAndColorEquality)
{
    const DLPhotoshopColorPoints points = {gradientPoint(0.2f, kGradientBlack), gradientPoint(0.6f, kGradientWhite)};
    struct Case {
        double location;
        double grey;
    };
    // Between the stops the grey is the share of the segment covered: at 0.3 it is (0.3 - 0.2) /
    // (0.6 - 0.2) = 0.25. Outside them the nearest end colour holds, so 0 gives black and 0.9
    // gives white.
    const Case cases[] = {{0, 0}, {0.2, 0}, {0.3, 0.25}, {0.4, 0.5}, {0.6, 1}, {0.9, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.location);
        EXPECT_NEAR(DLPhotoshopLayer::colorAtLocation(c.location, points).redComponent(), c.grey, 1e-6);
    }
    // A midpoint on its end stop: past it the end colour, never a division by zero.
    const DLPhotoshopColorPoints lopsided = {gradientPoint(0, kGradientBlack, 1.0f), gradientPoint(1, kGradientWhite)};
    EXPECT_NEAR(DLPhotoshopLayer::colorAtLocation(1.0005, lopsided).redComponent(), 1, 1e-6);
    EXPECT_NEAR(DLPhotoshopLayer::colorAtLocation(0.5, lopsided).redComponent(), 0.5, 1e-6);

    // The last argument is a fraction of the way from the first point to the second, not a
    // location: 0.2 + 0.25 × 0.4 = 0.3, with a quarter of white.
    const DLPhotoshopColorPoint mix = DLPhotoshopLayer::pointByInterpolatingPoint1(points[0], points[1], 0.25);
    EXPECT_NEAR(mix.location, 0.3, 1e-6);
    EXPECT_NEAR(mix.color.greenComponent(), 0.25, 1e-6);
    EXPECT_EQ(mix.linearity, 0.5f);

    const auto grey = [](double r, double g, double b, double a) { return platform::Color::colorWithRed(r, g, b, a); };
    // Equality allows for rounding: a difference of 0.0009 in each component still counts as
    // equal, while 0.002 in just one does not.
    EXPECT_TRUE(DLPhotoshopLayer::isEqualColor(grey(0.5, 0.5, 0.5, 0.5), grey(0.5009, 0.5009, 0.5009, 0.5009)));
    // Changing one component at a time proves that each of them is compared, alpha included. A
    // check that forgot one would pass if all four moved together.
    for (int component = 0; component < 4; ++component) {
        double c[4] = {0.5, 0.5, 0.5, 0.5};
        c[component] += 0.002;
        EXPECT_FALSE(DLPhotoshopLayer::isEqualColor(grey(0.5, 0.5, 0.5, 0.5), grey(c[0], c[1], c[2], c[3])))
            << component;
    }
    // A fresh point is opaque black at 0 with an even blend, so a caller that sets only some
    // fields still has a usable point.
    const DLPhotoshopColorPoint fresh = DLPhotoshopLayer::mutableColorPoint();
    EXPECT_TRUE(DLPhotoshopLayer::isEqualColor(fresh.color, kGradientBlack));
    EXPECT_EQ(fresh.location, 0.0f);
    EXPECT_EQ(fresh.linearity, 0.5f);
}

// With a limit of two, the first two of four stops remain and keep their places. The second stays
// at 0.25 and is not stretched to 1.
TEST(PhotoshopGradient, StopsPastTheLimitAreLeftOut)
{
    DLImportLimits limits = DLImportLimits::current();
    // The limits are shared state that outlives this test, so the old ones are kept to be put
    // back.
    const DLImportLimits saved = limits;
    limits.maximumGradientStops = 2;
    DLImportLimits::setCurrent(limits);
    psdwriter::Gradient gradient;
    gradient.colors = std::vector<GradientColorStop>{
        {0, 50, psdwriter::rgbColor(255, 0, 0)}, {1024, 50, psdwriter::rgbColor(0, 255, 0)},
        {2048, 50, psdwriter::rgbColor(0, 0, 255)}, {4096, 50, psdwriter::rgbColor(255, 255, 255)}};
    const DLPhotoshopLayer layer(platform::Size{10, 10});
    const auto parsed = layer.parseGradient(readGradientDescriptor(gradient), platform::Rect(0, 0, 10, 10), {10, 10});
    // Restored before the check and straight after the parse. Anything that could leave the test
    // between the two setCurrent calls, such as an ASSERT, would pass the small limit on to later
    // tests.
    DLImportLimits::setCurrent(saved);
    EXPECT_EQ(describeGradientPoints(parsed.points),
              "0.000:1.000,0.000,0.000,1.000/0.500 0.250:0.000,1.000,0.000,1.000/0.500");
}

// Absent items must lead to defaults and not make the parse fail.
TEST(PhotoshopGradient, MissingNameAndItemsTakeTheirDefaults)
{
    psdwriter::Gradient gradient = twoColorGradient(psdwriter::rgbColor(0, 0, 0), psdwriter::rgbColor(255, 255, 255));
    gradient.name.reset();
    gradient.angle.reset();
    const DLPhotoshopLayer layer(platform::Size{100, 50});
    const auto parsed = layer.parseGradient(readGradientDescriptor(gradient), platform::Rect(0, 0, 100, 50), {100, 50});
    EXPECT_TRUE(parsed.gradientName.isEmpty());
    // Half the width of 100 to the left of the centre: this holds only if the angle is 0, the
    // scale 1 and the span that of the graphic.
    EXPECT_DOUBLE_EQ(parsed.fillGradientStartCenter.x, -50) << "no angle reads as 0, aligned, scale 1";
    // No gradient at all: type and geometry of the style, no points.
    psdwriter::Descriptor bare;
    // The descriptor has a style but no gradient item, which separates the geometry from the
    // stops: the type must still be read as linear while the points stay empty.
    bare.add("Type", psdwriter::enumItem("GrdT", "Lnr "));
    DLData data(bare.bytes());
    const auto empty = layer.parseGradient(DLPhotoshopDescriptor::descriptorFromData(data), platform::Rect(0, 0, 100, 50),
                                           {100, 50});
    EXPECT_TRUE(empty.points.empty());
    EXPECT_EQ(empty.fillGradientType, 2);
}

namespace {

// A 10 × 10 gradient fill layer at the top-left corner of a 40 × 30 document.
psdwriter::Layer gradientFillLayer(const QByteArray& name, const psdwriter::Gradient& gradient,
                                   std::optional<unsigned> fillOpacity)
{
    // Left and top are not set here, so the size is given by right and bottom alone. A caller that
    // changes them must replace the channel samples too.
    psdwriter::Layer layer;
    layer.name = name;
    layer.right = 10;
    layer.bottom = 10;
    // Channel -1 is the transparency and 0 to 2 are red, green and blue. Each holds one byte per
    // pixel, 100 for 10 × 10, and 0xFF makes the layer opaque white, so a gradient seen later
    // cannot come from these pixels.
    for (std::int16_t id : {std::int16_t(-1), std::int16_t(0), std::int16_t(1), std::int16_t(2)})
        layer.channels.push_back({id, QByteArray(100, char(0xFF)), 1, {}});
    layer.blocks.push_back(psdwriter::descriptorBlock("GdFl", gradient.descriptor()));
    // The block holds the fill opacity as one byte from 0 to 255, padded with zeros to four.
    // Without a value the block is left out, which the tests expect to read as full opacity.
    if (fillOpacity)
        layer.blocks.push_back({"iOpa", QByteArray(1, char(*fillOpacity)) + QByteArray(3, '\0')});
    return layer;
}

} // namespace

// Follows a fill layer from the file to a rectangle whose gradient and stop colours live in the
// document's library, and checks when an existing gradient is shared.
TEST(PhotoshopGradientFill, LayerBecomesARectangleFilledWithALibraryGradient)
{
    psdwriter::Gradient gradient = twoColorGradient(psdwriter::rgbColor(0, 0, 0), psdwriter::rgbColor(255, 255, 255), 50, 25);
    gradient.angle = 90;
    psdwriter::Gradient noStops;
    psdwriter::Document doc;
    doc.width = 40;
    doc.height = 30;
    // The first two layers are identical to test reuse, the third differs only in fill opacity,
    // and the fourth has a gradient without stops.
    doc.layers = {gradientFillLayer("Fade", gradient, 128), gradientFillLayer("Fade", gradient, 128),
                  gradientFillLayer("Fade", gradient, std::nullopt), gradientFillLayer("Empty", noStops, std::nullopt)};
    DLPhotoshopDocument psd(psdwriter::writeDocument(doc));
    ASSERT_TRUE(psd.isValid());
    ASSERT_EQ(psd.layers().size(), 4u);
    auto document = DLDocument::document();
    const auto canvas = document->selectedDesk()->canvases().front();
    const auto library = document->library();
    // The layers are converted in order into one library. The second can only find an equal
    // gradient because the first has already added its own.
    std::vector<std::shared_ptr<DLRectangle>> rectangles;
    for (const auto& layer : psd.layers()) {
        ASSERT_TRUE(layer->isFilledByGradient());
        rectangles.push_back(std::dynamic_pointer_cast<DLRectangle>(
            layer->graphicWithCanvas(canvas, library, psd.patterns(), psd.size())));
        ASSERT_TRUE(rectangles.back());
    }

    const auto& fade = rectangles[0];
    auto fill = std::dynamic_pointer_cast<DLGradient>(fade->fill());
    ASSERT_TRUE(fill);
    EXPECT_EQ(fill->name(), QStringLiteral("Custom"));
    EXPECT_EQ(fill->library(), library);
    EXPECT_EQ(fade->fillGradientType(), 2);
    EXPECT_DOUBLE_EQ(fade->fillGradientAngle(), 90);
    // At 90 degrees the gradient runs up the 10 × 10 layer, from 5 below its centre to 5 above.
    EXPECT_NEAR(fade->fillGradientStartCenter().y, -5, 1e-9);
    EXPECT_NEAR(fade->fillGradientEndCenter().y, 5, 1e-9);
    EXPECT_NEAR(fade->fillGradientStartCenter().x, 0, 1e-9);
    const auto colors = fill->colors();
    ASSERT_EQ(colors.size(), 2u);
    EXPECT_EQ(fill->locations(), (std::vector<double>{0, 1}));
    for (const auto& color : colors) {
        ASSERT_TRUE(color);
        EXPECT_EQ(color->library(), library) << "stop colours are library colours";
        // The stops are opaque in the gradient, so the whole alpha comes from the fill opacity: 1
        // × 128 / 255 is about 0.502.
        EXPECT_NEAR(color->nsColor().alphaComponent(), 128.0 / 255, 0.001) << "the fill opacity scales the stops";
    }
    // Two stops enclose one segment, hence one step. It keeps the midpoint of 25 percent as a
    // position of 0.25.
    ASSERT_EQ(fill->linearitySteps().size(), 1u);
    EXPECT_NEAR(fill->linearitySteps().front()->location(), 0.25, 1e-6);

    // Compares pointers, not contents: both rectangles must share one library item.
    EXPECT_EQ(rectangles[1]->fill(), fade->fill()) << "an equal gradient is reused";
    auto opaque = std::dynamic_pointer_cast<DLGradient>(rectangles[2]->fill());
    ASSERT_TRUE(opaque);
    // Without the fill opacity the stop colours have another alpha, so the gradient is not equal
    // and needs an item of its own.
    EXPECT_NE(opaque, fill);
    EXPECT_DOUBLE_EQ(opaque->colors().front()->nsColor().alphaComponent(), 1);
    EXPECT_NEAR(fill->linearitySteps().front()->location(), 0.25, 1e-6) << "reusing changes no existing gradient";

    // No stops: the fill of a new path graphic stays.
    const auto plain = DLGraphic::graphicWithCanvas<DLRectangle>(canvas);
    // Compared with a new rectangle instead of a fixed value, so the check still holds if the
    // default fill changes.
    EXPECT_EQ(rectangles[3]->fill(), plain->fill());

    // As an overlay the fill opacity does not apply.
    const auto overlaid = DLGraphic::graphicWithCanvas<DLRectangle>(canvas);
    overlaid->setWidth(10);
    overlaid->setHeight(10);
    const auto descriptor = psd.layers()[0]->additionalInformation.value(QStringLiteral("GdFl")).objectAs<DLPhotoshopDescriptor>();
    // The same layer as before, still with its fill opacity of 128. Passing true marks the
    // gradient as an overlay, and the alpha must then stay 1 instead of 0.502.
    psd.layers()[0]->setGradientForPathGraphic(descriptor, overlaid, true, library);
    auto overlay = std::dynamic_pointer_cast<DLGradient>(overlaid->fill());
    ASSERT_TRUE(overlay);
    EXPECT_DOUBLE_EQ(overlay->colors().back()->nsColor().alphaComponent(), 1);
}

// Runs the whole path of writing, importing and rendering, and compares pixels. This catches a
// flipped axis or swapped ends that the checks on numbers alone would accept.
TEST(PhotoshopGradientFill, ImportedGradientDrawsWhereThePhotoshopOneWould)
{
    // A black-to-white gradient fill over a whole 40 × 20 document, drawn
    // along its middle row and column: black where the gradient starts.
    struct Case {
        // Three samples along a row and two along a column tell the direction apart: a horizontal
        // gradient leaves the column even, a vertical one the row.
        const char* what;
        QByteArray style;
        double angle;
        bool reversed;
        // Grey levels at x 1, 20 and 38 of row 10, and at y 1 and 18 of column 20.
        int left, middle, right, top, bottom;
    };
    // At angle 0 the level at x is (x + 0.5) / 40 × 255, which gives 10, 131 and 245. At 90, y 1
    // is 1.5 of 20 from the top, so 0.925 × 255 = 236. Reflected uses the distance from the
    // middle: 18.5 / 20 × 255 = 236 at both ends and 0.5 / 20 × 255 = 6 beside the centre.
    const Case cases[] = {
        // Pixel centres: x + 0.5 of 40 and y + 0.5 of 20, y counted from the top.
        {"linear at 0", "Lnr ", 0, false, 10, 131, 245, 131, 131},
        {"linear at 180", "Lnr ", 180, false, 245, 124, 10, 124, 124},
        {"linear at 90: black at the bottom", "Lnr ", 90, false, 121, 121, 121, 236, 19},
        {"reversed", "Lnr ", 0, true, 245, 124, 10, 124, 124},
        {"reflected: black in the middle", "Rflc", 0, false, 236, 6, 236, 6, 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        psdwriter::Gradient gradient =
            twoColorGradient(psdwriter::rgbColor(0, 0, 0), psdwriter::rgbColor(255, 255, 255));
        gradient.style = c.style;
        gradient.angle = c.angle;
        gradient.reversed = c.reversed;
        psdwriter::Layer layer = gradientFillLayer("Fill", gradient, std::nullopt);
        layer.right = 40;
        layer.bottom = 20;
        // The helper filled the channels for 10 × 10. The larger layer needs 40 × 20 = 800 samples
        // in each.
        for (auto& channel : layer.channels)
            channel.samples = QByteArray(800, char(0xFF));
        psdwriter::Document doc;
        doc.width = 40;
        doc.height = 20;
        doc.layers = {layer};

        // Created anew for each case, so the canvas read below belongs to this import.
        importertest::BatchServices services;
        importertest::RecordingDelegate delegate;
        auto document = DLDocument::document();
        auto importer = DLImporter::importerForData(psdwriter::writeDocument(doc), DLPSDImporter::mainUTI(), document);
        ASSERT_TRUE(importer);
        ASSERT_TRUE(DLImporter::runImporters({importer}, nullptr, {}, &delegate));
        // The batch has to run before the delegate is asked for its canvases.
        services.runBatch();
        ASSERT_FALSE(delegate.createdCanvases.empty());
        // A scale of 1 over the document's size gives one pixel per unit, so the sample positions
        // are pixel coordinates with y counted from the top.
        const platform::Bitmap bitmap = DLCanvasRenderer::rendererWithCanvas(*delegate.createdCanvases.back())
                                            ->bitmapForRect(platform::Rect(0, 0, 40, 20), 1, DLCanvasRenderModeContent,
                                                            platform::ColorSpace::SRGB);
        ASSERT_EQ(bitmap.width(), 40);
        // The red channel is enough, since a blend of black and white has equal channels.
        const auto grey = [&](int x, int y) { return int(bitmap.pixelRGBA8(x, y).r); };
        // Leaves room for rounding and for how the renderer samples a gradient. The middle values
        // of opposite directions, 131 and 124, lie within it, so it is the samples near the edges,
        // such as 10 against 245, that prove the direction.
        constexpr int kLevels = 8;
        EXPECT_NEAR(grey(1, 10), c.left, kLevels);
        EXPECT_NEAR(grey(20, 10), c.middle, kLevels);
        EXPECT_NEAR(grey(38, 10), c.right, kLevels);
        EXPECT_NEAR(grey(20, 1), c.top, kLevels);
        EXPECT_NEAR(grey(20, 18), c.bottom, kLevels);
    }
}
