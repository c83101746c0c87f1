// The design-document paints: gradients (stop splitting, linear and radial
// drawing, the angular warning), the fills and the strokes of a shape
// layer, as trees under every Apple target of the style class, and as code
// where the printed numbers are the point.
#include "rulegraft/modules/design_documents/DesignChecks.h"

#include "rulegraft/DGResult.h"

using namespace designtrees;

namespace {

// Two opaque stops at locations 0 and 1, with hues 0 and 0.5. Both gradient helpers below share
// them, and the linear drawing test spells out the colours and the locations [0, 1] they lead to,
// so a changed value here needs the same change in that expected tree.
const char* const kStops = "[SketchGradientStop{color: SketchColor{hue: 0, saturation: 1, brightness: 1, alpha: 1}, location: 0}, "
                           "SketchGradientStop{color: SketchColor{hue: 0.5, saturation: 1, brightness: 1, alpha: 1}, location: 1}]";

// Centre and edge are given in units of the bounds, not in drawing units: with the default bounds
// of drawRequest an edge of x 1 lies at 10 + 1 * 100 = 110. The key is spelled elipseLength in
// every radial request here; under another key the length would count as absent, and such a
// gradient stays undrawn.
std::string circular(const char* center, const char* edge, const char* ellipse)
{
    return std::string("SketchCircularGradient{stops: ") + kStops + ", center: " + center + ", edge: " + edge + ", elipseLength: " + ellipse +
           "}";
}

// The two ends are in units of the bounds as well, so from (0, 0) to (1, 1) runs from the corner
// at the origin of the bounds to the one opposite, whatever their size.
std::string linear(const char* from, const char* to)
{
    return std::string("SketchLinearGradient{stops: ") + kStops + ", from: " + from + ", to: " + to + "}";
}

// The default bounds lie off the origin and are twice as wide as high, so a lost origin or swapped
// axes shows in the numbers: the middle is (10 + 50, 20 + 25) = (60, 45), half the width is 50 and
// half the height is 25.
std::string drawRequest(const std::string& gradient, const char* bounds = "Rectangle{x: 10, y: 20, width: 100, height: 50}")
{
    return std::string("DrawSketchGradient{bounds: ") + bounds + ", gradient: " + gradient + "}";
}

// The parameter is a target number from which the helpers make their configuration. GoogleTest
// creates a new fixture for each test and parameter and sets the parameter before the constructor
// runs, which is why a member initializer may already call GetParam().
class SketchPaints : public ::testing::TestWithParam<std::uint64_t> {
protected:
    // The design-document modules and the general arithmetic, no printing.
    ModuleRun composing = designRun(GetParam(), {QStringLiteral("DGModule_Sketch_Structure"), QStringLiteral("DGModule_Sketch_Shapes"),
                                                 QStringLiteral("DGModule_Sketch_Gradients"), QStringLiteral("DGModule_Code_Math"),
                                                 QStringLiteral("DGModule_General_Sequences")});

    // Reads a request in rule notation and composes it with the modules above. A text that cannot
    // be read fails at EXPECT_TRUE but does not stop the test, as the ASSERT macros cannot be used
    // in a function that returns a value; the caller then gets an empty reference.
    DGTreeRef composed(const std::string& input) const
    {
        const DGTreeRef tree = ruleTree(QString::fromStdString(input));
        EXPECT_TRUE(tree) << input;
        return tree ? composing.compose(tree.get()) : DGTreeRef();
    }
    // The input printed by every module of a UIKit target; empty elsewhere
    // (no AppKit forms of the drawing-context calls are given).
    std::string printed(const std::string& input) const
    {
        // With the empty string returned for other targets, a search for wanted text would fail
        // and a search for unwanted text would pass without proving a thing. Tests that call this
        // therefore belong in the suite limited to UIKit targets.
        const DGConfigurationPtr configuration = designConfiguration(GetParam());
        if (!configuration->isUIKit())
            return {};
        // A run of its own is needed because the composing run holds five modules and none of them
        // prints.
        const ModuleRun run = ModuleRun::everyModule(configuration);
        return run.print(ruleTree(QString::fromStdString(input)).get()).toStdString();
    }
    // Within the UIKit suite false means Objective-C, so each printed test has one branch for
    // either language.
    bool swift() const { return designConfiguration(GetParam())->isSwift(); }
    bool uiKit() const { return designConfiguration(GetParam())->isUIKit(); }
};

// The statements as code: so far only the UIKit forms of these statements
// are printed, so these cases run for the UIKit targets.
class SketchPaintsPrintedForUIKit : public SketchPaints {};

TEST_P(SketchPaints, GradientModuleLoadsForDesignDocumentsOnly)
{
    // Both questions use the same target number and differ only in the configuration made from it,
    // so the answer must depend on the kind of document and not on the platform.
    EXPECT_TRUE(appledrawing::appleLoads(u"DGModule_Sketch_Gradients", designConfiguration(GetParam())));
    EXPECT_FALSE(appledrawing::appleLoads(u"DGModule_Sketch_Gradients", DGConfiguration::configurationForTarget(GetParam())));
}

// Colours and locations in stop order, one each per stop; elements that
// are no stops, and stops without a colour, go with their locations; a stop
// without a location is spaced as a gradient without locations spaces its
// colours.
TEST_P(SketchPaints, StopSplitting)
{
    // A null location leaves the whole key out instead of writing an empty value, which is the
    // input the spacing of missing locations needs. The colour is any node text, since the
    // splitting only wraps it in ColorFromSketchColor.
    const auto stop = [](const char* color, const char* location) {
        return std::string("SketchGradientStop{color: ") + color + (location ? std::string(", location: ") + location : "") + "}";
    };
    // The locations run 0.8, 0.2, 0.5 on purpose: neither the rising nor the falling order matches
    // the order of the stops, so any sorting on the way would change the expected list.
    const std::string a = stop("A{}", "0.8"), b = stop("B{}", "0.2"), c = stop("C{}", "0.5");
    // Only missing locations are filled in, by index over count minus one: of three stops the
    // first gets 0 / 2 = 0 and the last 2 / 2 = 1, while the middle one keeps its own 0.2 and is
    // not moved to 0.5. A lone stop gets 0, as there is no interval to divide. Dropped elements
    // take their location with them, so both lists stay the same length.
    const struct {
        const char* what;
        std::string stops;
        const char* components;
    } cases[] = {
        {"unsorted", "[" + a + ", " + b + ", " + c + "]",
         "SketchGradientComponents{colors: [ColorFromSketchColor{color: A{}}, ColorFromSketchColor{color: B{}}, ColorFromSketchColor{color: C{}}], "
         "locations: [0.8, 0.2, 0.5]}"},
        {"a lone stop", a, "SketchGradientComponents{colors: [ColorFromSketchColor{color: A{}}], locations: [0.8]}"},
        {"no stops among them", "[Other{}, " + a + ", SketchGradientStop{location: 0.3}, " + c + "]",
         "SketchGradientComponents{colors: [ColorFromSketchColor{color: A{}}, ColorFromSketchColor{color: C{}}], locations: [0.8, 0.5]}"},
        {"without locations", "[" + stop("A{}", nullptr) + ", " + b + ", " + stop("C{}", nullptr) + "]",
         "SketchGradientComponents{colors: [ColorFromSketchColor{color: A{}}, ColorFromSketchColor{color: B{}}, ColorFromSketchColor{color: C{}}], "
         "locations: [0, 0.2, 1]}"},
        {"a lone stop without location", stop("A{}", nullptr),
         "SketchGradientComponents{colors: [ColorFromSketchColor{color: A{}}], locations: [0]}"},
    };
    // The same handler splits in pruning (for library gradients) and in
    // composing.
    const ModuleRun pruning = ModuleRun::withModules({QStringLiteral("DGModule_Sketch_Gradients")}, {}, designConfiguration(GetParam()));
    // Each case goes through both runs with the same expected tree, so the result may not depend
    // on whether pruning or composing reaches the request first. The label names the run, as the
    // case text alone would not tell which one failed.
    for (const auto& c : cases) {
        const std::string input = "SplitSketchGradientStops{stops: " + c.stops + "}";
        expectFlatTree(pruning.prune(ruleTree(QString::fromStdString(input)).get()).get(), c.components, std::string("pruning, ") + c.what);
        expectFlatTree(composed(input).get(), c.components, std::string("composing, ") + c.what);
    }
    // An empty list is not split.
    const DGTreeRef empty = composed("SplitSketchGradientStops{stops: []}");
    // The request itself must still be there. This differs from a drawing request with an empty
    // stop list, which does disappear, as the stopless cases below show.
    EXPECT_TRUE(empty && empty->asNode(u"SplitSketchGradientStops")) << appleDrawingText(empty);
}

TEST_P(SketchPaints, GradientObject)
{
    // The second half of the way from stops to gradient: the two lists that splitting yields are
    // wrapped for their use as code, in unchanged order. The pairing of colour and location rests
    // on position alone, so reordering one list would recolour the gradient.
    expectFlatTree(composed("MakeGradientFromSketchStops{components: SketchGradientComponents{colors: [A{}, B{}], locations: [0, 1]}}").get(),
                   "MakeGradient{colors: GradientColors{colors: [A{}, B{}]}, locations: InlineNumberArray{numbers: [0, 1]}}", "gradient object");
}

// The radial drawing: to the centre, the deformation when the ellipse
// length is neither 0 nor 1, and the drawing call.
TEST_P(SketchPaints, RadialGradientDeformation)
{
    // 0 and 1 are the two lengths that leave the circle as it is; 0.5 and 2 lie on either side of
    // 1, so both a narrowing and a widening are covered.
    for (const char* ellipse : {"0", "1", "0.5", "2"}) {
        const DGTreeRef result = composed(drawRequest(circular("Point{x: 0.5, y: 0.5}", "Point{x: 0.5, y: 1}", ellipse)));
        const bool deformed = std::string(ellipse) != "0" && std::string(ellipse) != "1";
        // The plain form is one move, the drawing call and its statement end. A deformation adds
        // two more transforms between the move and the call: they must come after the move so that
        // they turn and scale about the centre, and before the call so that they affect it.
        std::vector<std::string> types = {"ApplyTransform", "CallStructFunction", "EndStatement"};
        if (deformed)
            types.insert(types.begin() + 1, {"ApplyTransform", "ApplyTransform"});
        // This has to be an assertion that stops the test, since the lines below index the
        // statements by position.
        ASSERT_EQ(flatTypes(result.get()), types) << ellipse << ": " << appleDrawingText(result);
        const DGTreeRef flat = appleDrawingFlat(result.get());
        // The offset is still a point relative to the rectangle here, because no module of this
        // run resolves it. The printed test further down shows the same point as 60, 45.
        expectFlatTree(flat->asSequence()->at(0),
                       "ApplyTransform{offset: RectangleRelativePoint{rectangle: Rectangle{x: 10, y: 20, width: 100, height: 50}, x: 0.5, y: 0.5}}",
                       std::string("centre, ") + ellipse);
        if (deformed) {
            // Straight down from the centre: a quarter turn back.
            const DGTree* rotation = appleChild(flat->asSequence()->at(1), "rotationRadians");
            // The angle must have been worked out to a single number by now. It is compared with a
            // tolerance, as a written-out quarter turn would depend on how many digits are kept.
            ASSERT_TRUE(rotation && rotation->asNumber()) << appleDrawingText(flat);
            EXPECT_NEAR(rotation->real(), -M_PI / 2, 1e-9);
            // Only the horizontal scale carries the ellipse length. It acts in the axes the
            // rotation has already turned, so swapping the two transforms would stretch the
            // gradient along another direction.
            expectFlatTree(flat->asSequence()->at(2), (std::string("ApplyTransform{scale: Scale{horizontal: ") + ellipse + ", vertical: 1}}").c_str(),
                           std::string("scale, ") + ellipse);
        }
    }
}

// Rotation and end radius from the centre-to-edge vector in the bounds'
// units: both components enter as absolute values, so mirrored edges agree.
TEST_P(SketchPaints, RadialGradientRotationAndRadius)
{
    // The vector is scaled by the 100 by 50 bounds before angle and length are taken. The edge
    // (0.8, 0.8) is (0.3, 0.3) from the centre, that is (30, 15): the radius is hypot(30, 15),
    // about 33.54, and the angle -atan2(15, 30), about -0.464. Taking the angle from the unscaled
    // vector would give an eighth of a turn instead.
    const struct {
        const char* edge;
        double rotation;
        double radius;
    } cases[] = {
        {"Point{x: 1, y: 0.5}", 0, 50},
        {"Point{x: 0.5, y: 1}", -M_PI / 2, 25},
        {"Point{x: 0.8, y: 0.8}", -std::atan2(0.3 * 50, 0.3 * 100), std::hypot(30, 15)},
        {"Point{x: 0.8, y: 0.2}", -std::atan2(0.3 * 50, 0.3 * 100), std::hypot(30, 15)},
        {"Point{x: 0.2, y: 0.2}", -std::atan2(0.3 * 50, 0.3 * 100), std::hypot(30, 15)},
    };
    for (const auto& c : cases) {
        // The length 0.5 forces the deformed form, so that there is a rotation to look at. The
        // flattened tree is kept in a variable because the pointers taken below point into it.
        const DGTreeRef flat = appleDrawingFlat(composed(drawRequest(circular("Point{x: 0.5, y: 0.5}", c.edge, "0.5"))).get());
        // Five statements: move, rotation, scale, drawing call, end. The call is therefore at
        // index 3.
        ASSERT_EQ(flat->asSequence()->count(), 5u) << c.edge << ": " << appleDrawingText(flat);
        const DGTree* rotation = appleChild(flat->asSequence()->at(1), "rotationRadians");
        ASSERT_TRUE(rotation && rotation->asNumber()) << c.edge << ": " << appleDrawingText(flat);
        EXPECT_NEAR(rotation->real(), c.rotation, 1e-9) << c.edge;
        const DGTree* call = flat->asSequence()->at(3);
        expectFlatTree(appleChild(call, "name"), "\"drawRadialGradient\"", c.edge);
        const DGTreeRef arguments = appleDrawingFlat(appleChild(call, "arguments"));
        ASSERT_EQ(arguments->asSequence()->count(), 6u) << appleDrawingText(call);
        // The first argument is the gradient itself and is not checked here; the loop starts at 1,
        // so the null name and the first flag are only placeholders that keep the indices equal to
        // the argument positions.
        const char* const names[] = {nullptr, "startCenter", "startRadius", "endCenter", "endRadius", "options"};
        const bool newLines[] = {false, true, false, true, false, true};
        for (int i = 1; i < 6; ++i) {
            const DGTree* argument = arguments->asSequence()->at(i);
            expectFlatTree(appleChild(argument, "name"), (std::string("\"") + names[i] + "\"").c_str(), c.edge);
            // An absent flag counts as false. A centre starts a new line and its radius stays
            // beside it, which keeps each pair together in the printed call.
            const DGTree* onNewLine = appleChild(argument, "isOnNewLine");
            EXPECT_EQ(onNewLine && onNewLine->boolean(), newLines[i]) << c.edge << " " << names[i];
        }
        // Index 4 is endRadius by the order just checked. The radius is the distance in drawing
        // units before any scaling, so it does not contain the ellipse length of 0.5.
        const DGTree* radius = appleChild(arguments->asSequence()->at(4), "value");
        ASSERT_TRUE(radius && radius->asNumber()) << appleDrawingText(radius);
        EXPECT_NEAR(radius->real(), c.radius, 1e-9) << c.edge;
        expectFlatTree(appleChild(arguments->asSequence()->at(2), "value"), "0", c.edge);
        // The centre is the zero point because the first transform has already moved the origin
        // there. Giving the real centre here as well would apply the move twice.
        expectFlatTree(appleChild(arguments->asSequence()->at(1), "value"), "PointZero{}", c.edge);
        expectFlatTree(appleChild(arguments->asSequence()->at(5), "value"), "ExtendGradientDrawingOptions{}", c.edge);
    }
    // Without the ellipse length nothing is drawn.
    const DGTreeRef partial = composed("DrawSketchGradient{bounds: Rectangle{x: 0, y: 0, width: 1, height: 1}, gradient: "
                                       "SketchCircularGradient{stops: [SketchGradientStop{color: C{}, location: 0}], center: Point{x: 0, y: "
                                       "0}, edge: Point{x: 1, y: 1}}}");
    // Stops, centre and edge are all present, so the missing length alone keeps the request from
    // being translated. It remains as the node it was instead of turning into a drawing with a
    // guessed length.
    EXPECT_TRUE(partial && partial->asNode(u"DrawSketchGradient")) << appleDrawingText(partial);
}

TEST_P(SketchPaints, LinearGradientDrawing)
{
    // A linear gradient needs no transforms: the two ends go straight into the call, each as a
    // point relative to the bounds. The colours come out as DetectSystemColorHSB since the
    // structure module belongs to this run and passes every Sketch colour through its own rule.
    const DGTreeRef result = composed(drawRequest(linear("Point{x: 0, y: 0}", "Point{x: 1, y: 1}")));
    expectFlatTree(result.get(),
                   (std::string("[CallStructFunction{type: TypeDrawingContextStruct{}, receiver: DrawingContext{}, name: \"drawLinearGradient\", "
                                "arguments: [Argument{value: CFAutorelease{type: TypeGradient{}, value: MakeGradient{colors: GradientColors{colors: "
                                "[DetectSystemColorHSB{hue: 0, saturation: 1, brightness: 1, alpha: 1}, "
                                "DetectSystemColorHSB{hue: 0.5, saturation: 1, brightness: 1, alpha: 1}]}, locations: InlineNumberArray{numbers: [0, 1]}}}}, "
                                "Argument{isOnNewLine: YES, name: \"start\", value: RectangleRelativePoint{rectangle: Rectangle{x: 10, y: 20, width: "
                                "100, height: 50}, x: 0, y: 0}}, Argument{isOnNewLine: YES, name: \"end\", value: RectangleRelativePoint{rectangle: "
                                "Rectangle{x: 10, y: 20, width: 100, height: 50}, x: 1, y: 1}}, Argument{isOnNewLine: YES, name: \"options\", value: "
                                "ExtendGradientDrawingOptions{}}]}, EndStatement{}]"))
                       .c_str(),
                   "corner to corner");
}

// The angular gradient is reported, exactly, and draws nothing; a gradient
// left without a usable stop draws nothing either.
TEST_P(SketchPaints, AngularAndStoplessGradients)
{
    expectFlatTree(composed(drawRequest("SketchAngularGradient{}")).get(), "Warning{message: \"Angular gradients are not supported.\"}", "angular");
    // Three ways to end up without a stop: an empty list, an element that is no stop, and a stop
    // without a colour, which is dropped although it has a location.
    for (const char* stops : {"[]", "[Other{}]", "[SketchGradientStop{location: 0}]"}) {
        const std::string gradient = std::string("SketchLinearGradient{stops: ") + stops + ", from: Point{x: 0, y: 0}, to: Point{x: 1, y: 0}}";
        const DGTreeRef result = composed(drawRequest(gradient));
        EXPECT_TRUE(flatTypes(result.get()).empty()) << stops << ": " << appleDrawingText(result);
        // Centre, edge and ellipse length are complete here, so that only the stops can be the
        // reason why nothing is drawn.
        const std::string radial = std::string("SketchCircularGradient{stops: ") + stops +
                                   ", center: Point{x: 0, y: 0}, edge: Point{x: 1, y: 0}, elipseLength: 1}";
        EXPECT_TRUE(flatTypes(composed(drawRequest(radial)).get()).empty()) << stops;
    }
    // A fill keeps its clip before either.
    for (const char* gradient : {"SketchAngularGradient{}", "SketchLinearGradient{stops: [], from: Point{x: 0, y: 0}, to: Point{x: 1, y: 0}}"}) {
        const DGTreeRef result = composed(std::string("SketchApplyFillPaint{path: \"p\", bounds: Rectangle{x: 0, y: 0, width: 1, height: 1}, "
                                                      "paint: ") +
                                          gradient + "}");
        const std::vector<std::string> types = flatTypes(result.get());
        // The check must stop the test, as front() on an empty vector is undefined.
        ASSERT_FALSE(types.empty()) << gradient;
        EXPECT_EQ(types.front(), "ApplyPathClip") << gradient;
        // The clip may stay, but no drawing call may follow it for either gradient.
        EXPECT_TRUE(appleFound(result.get(), u"CallStructFunction").empty()) << gradient;
    }
}

// The numbers as code: the translation to the bounds' centre, the
// rotation, and the end radius.
TEST_P(SketchPaintsPrintedForUIKit, RadialGradientPrinted)
{
    // The edge lies right of the centre, so the vector is (50, 0) and the radius 50. The second
    // request has its edge below the centre, with vector (0, 25) and radius 25, and a length of 1,
    // which needs neither rotation nor scale.
    const std::string wide = printed(drawRequest(circular("Point{x: 0.5, y: 0.5}", "Point{x: 1, y: 0.5}", "0.5")));
    const std::string tall = printed(drawRequest(circular("Point{x: 0.5, y: 0.5}", "Point{x: 0.5, y: 1}", "1")));
    if (swift()) {
        EXPECT_NE(wide.find("context.translateBy(x: 60, y: 45)"), std::string::npos) << wide;
        EXPECT_NE(wide.find("context.scaleBy(x: 0.5, y: 1)"), std::string::npos) << wide;
        EXPECT_NE(wide.find("endRadius: 50"), std::string::npos) << wide;
        EXPECT_NE(tall.find("endRadius: 25"), std::string::npos) << tall;
        EXPECT_EQ(tall.find("rotate"), std::string::npos) << tall;
    } else {
        EXPECT_NE(wide.find("CGContextTranslateCTM(context, 60, 45);"), std::string::npos) << wide;
        EXPECT_NE(wide.find("CGContextScaleCTM(context, 0.5, 1);"), std::string::npos) << wide;
        // The Objective-C call has no argument labels, so the radius is looked for between its
        // commas.
        EXPECT_NE(wide.find(", 50,"), std::string::npos) << wide;
        EXPECT_NE(tall.find(", 25,"), std::string::npos) << tall;
        // The capital letter matters: the C function has Rotate in the middle of its name, whereas
        // the Swift method starts with a small one.
        EXPECT_EQ(tall.find("Rotate"), std::string::npos) << tall;
    }
    const std::string corners = printed(drawRequest(linear("Point{x: 0, y: 0}", "Point{x: 1, y: 1}")));
    if (swift()) {
        EXPECT_NE(corners.find("start: CGPoint(x: 10, y: 20)"), std::string::npos) << corners;
        // The far corner is (10 + 1 * 100, 20 + 1 * 50) = (110, 70), so the bounds' origin is
        // added after scaling.
        EXPECT_NE(corners.find("end: CGPoint(x: 110, y: 70)"), std::string::npos) << corners;
        EXPECT_NE(corners.find("[.drawsBeforeStartLocation, .drawsAfterEndLocation]"), std::string::npos) << corners;
    } else {
        EXPECT_NE(corners.find("CGPointMake(10, 20)"), std::string::npos) << corners;
        EXPECT_NE(corners.find("CGPointMake(110, 70)"), std::string::npos) << corners;
        EXPECT_NE(corners.find("kCGGradientDrawsBeforeStartLocation|kCGGradientDrawsAfterEndLocation"), std::string::npos) << corners;
    }
}

// ---- fills

std::string fillList(const std::string& fills, const char* evenOdd = "isEvenOdd: YES, ")
{
    // The fill rule is passed as a whole piece of text, with its key and the comma after it, so an
    // empty string removes the key altogether. The bounds are 10 by 20 and come back in the
    // gradient comparison below.
    return std::string("SketchMultiFill{path: \"p\", bounds: Rectangle{x: 0, y: 0, width: 10, height: 20}, ") + evenOdd + "fills: " + fills + "}";
}

const char* const kRed = "SketchColor{hue: 0, saturation: 1, brightness: 1, alpha: 1}";
// The colour as the structure module's colour rule hands it on.
const char* const kRedDetected = "DetectSystemColorHSB{hue: 0, saturation: 1, brightness: 1, alpha: 1}";

// The rest has to begin with a comma, or be empty, because it is put directly behind the colour;
// the closing brace is added here.
std::string colorFill(const char* rest) { return std::string("SketchFill{paint: ") + kRed + rest + "}"; }

TEST_P(SketchPaints, Fills)
{
    const std::string normal = ", blendMode: BlendModeNormal{}";
    const std::string red = kRedDetected;
    const std::string bare = "ApplyColorFill{path: \"p\", color: " + red + "}";
    const std::string rule = "SetPathEvenOddFill{path: \"p\", evenOdd: YES}";
    // A colour at opacity 1 with the normal blend mode is filled directly. Anything else gets a
    // nested state: at 0.5 the alpha and the blend mode are set first and the fill goes into a
    // transparency layer, so that it fades as a whole. With the opacity absent there is a nested
    // state but neither alpha nor layer. Unsupported paints put their warning where the fill would
    // have been.
    const struct {
        const char* what;
        std::string fills;
        std::string result;
    } cases[] = {
        {"opaque colour", "[" + colorFill((", opacity: 1" + normal).c_str()) + "]", "[" + rule + ", " + bare + "]"},
        {"a lone fill", colorFill((", opacity: 1" + normal).c_str()), "[" + rule + ", " + bare + "]"},
        {"half opacity", "[" + colorFill((", opacity: 0.5" + normal).c_str()) + "]",
         "[" + rule + ", NestedDrawingState{content: [ApplyAlpha{alpha: 0.5}, ApplyBlendMode{blendMode: BlendModeNormal{}}, "
                      "TransparencyLayer{rectangle: PathGetBounds{path: \"p\"}, content: " +
             bare + "}]}]"},
        {"no opacity", "[" + colorFill(normal.c_str()) + "]", "[" + rule + ", NestedDrawingState{content: " + bare + "}]"},
        {"two fills", "[" + colorFill((", opacity: 1" + normal).c_str()) + ", " + colorFill((", opacity: 1" + normal).c_str()) + "]",
         "[" + rule + ", " + bare + ", " + bare + "]"},
        {"image at half opacity", "[SketchFill{paint: SketchImage{}, opacity: 0.5" + normal + "}]",
         "[" + rule + ", NestedDrawingState{content: [ApplyAlpha{alpha: 0.5}, ApplyBlendMode{blendMode: BlendModeNormal{}}, "
                      "TransparencyLayer{rectangle: PathGetBounds{path: \"p\"}, content: Warning{message: \"Image fill is not supported.\"}}]}]"},
        {"noise", "[SketchFill{paint: SketchNoise{}, opacity: 1" + normal + "}]",
         "[" + rule + ", NestedDrawingState{content: Warning{message: \"Noise fill is not supported.\"}}]"},
    };
    for (const auto& c : cases)
        expectFlatTree(composed(fillList(c.fills)).get(), c.result.c_str(), c.what);
    // A gradient at full opacity is still in a state of its own: the clip
    // to the path, then the gradient over the layer's bounds.
    const std::string gradient = linear("Point{x: 0, y: 0}", "Point{x: 1, y: 0}");
    const DGTreeRef drawn = composed(fillList("[SketchFill{paint: " + gradient + ", opacity: 1" + normal + "}]"));
    EXPECT_EQ(flatTypes(drawn.get()), (std::vector<std::string>{"SetPathEvenOddFill", "NestedDrawingState"})) << appleDrawingText(drawn);
    const auto states = appleFound(drawn.get(), u"NestedDrawingState");
    ASSERT_EQ(states.size(), 1u);
    const DGTreeRef content = appleDrawingFlat(appleChild(states[0].get(), "content"));
    // The clip has to come before the call, since a gradient is drawn over a rectangle and would
    // otherwise spill over the path's outline. Stopping here protects the access by index below.
    ASSERT_EQ(flatTypes(content.get()), (std::vector<std::string>{"ApplyPathClip", "CallStructFunction", "EndStatement"}))
        << appleDrawingText(content);
    // The same gradient is drawn on its own with the bounds that fillList uses. Equal calls show
    // that the fill hands on the layer's bounds and not the bounds of the path. The call is at
    // index 1 behind the clip, and at index 0 when drawn alone.
    const DGTreeRef alone = composed(drawRequest(gradient, "Rectangle{x: 0, y: 0, width: 10, height: 20}"));
    EXPECT_TRUE(DGTree::equal(content->asSequence()->at(1), appleDrawingFlat(alone.get())->asSequence()->at(0)));
    // No fills: the list node stays for the module's cleanup, which no
    // other rule's result reaches; within a layer nothing is left of it.
    const DGTreeRef none = composed(fillList("[]"));
    EXPECT_TRUE(appleFound(none.get(), u"SetPathEvenOddFill").empty()) << appleDrawingText(none);
    // An unresolved fill rule is handed on as it is; the fills still paint.
    const DGTreeRef unresolved = composed(fillList("[" + colorFill((", opacity: 1" + normal).c_str()) + "]", ""));
    EXPECT_EQ(flatTypes(unresolved.get()), (std::vector<std::string>{"SetPathEvenOddFill", "ApplyColorFill"})) << appleDrawingText(unresolved);
}

// A layer's fills as code: the fill rule once, a faded fill in a
// transparency layer over the path's bounds.
TEST_P(SketchPaintsPrintedForUIKit, FillsPrinted)
{
    // The second fill is faded, so that the transparency layer has a reason to appear; the first
    // is opaque and needs none.
    const std::string code = printed(fillList("[" + colorFill(", opacity: 1, blendMode: BlendModeNormal{}") + ", " +
                                              colorFill(", opacity: 0.5, blendMode: BlendModeNormal{}") + "]"));
    if (swift()) {
        EXPECT_NE(code.find("p.usesEvenOddFillRule = true"), std::string::npos) << code;
        EXPECT_NE(code.find("context.beginTransparencyLayer(in: p.bounds, auxiliaryInfo: nil)"), std::string::npos) << code;
    } else {
        EXPECT_NE(code.find("p.usesEvenOddFillRule = YES;"), std::string::npos) << code;
        EXPECT_NE(code.find("CGContextBeginTransparencyLayerWithRect(context, p.bounds, nil);"), std::string::npos) << code;
    }
}

// ---- strokes

std::string strokeList(const std::string& strokes, const char* pattern = "")
{
    // The pattern is a whole piece of text that ends in a comma, or nothing. The miter limit 10
    // enters the clip rectangle of outside strokes, so a change here changes the insets expected
    // below.
    return std::string("SketchMultiStroke{path: \"p\", bounds: Rectangle{x: 0, y: 0, width: 10, height: 20}, joinStyle: 1, capStyle: 2, "
                       "miterLimit: 10, ") +
           pattern + "strokes: " + strokes + "}";
}

// The position is passed as a bare type name and gets its braces here, while the rest must bring
// its own leading comma.
std::string strokeOf(const char* position, const char* width, const std::string& paint, const char* rest)
{
    return std::string("SketchStroke{width: ") + width + ", position: " + position + "{}, paint: " + paint + rest + "}";
}

TEST_P(SketchPaints, Strokes)
{
    const char* const opaque = ", opacity: 1, blendMode: BlendModeNormal{}";
    const std::string red = kRedDetected;
    const std::string settings = "SetPathStrokeExtra{path: \"p\", extra: ExtraStrokeProperties{joinStyle: 1, capStyle: 2, miterLimit: 10}}, "
                                 "SetPathPattern{path: \"p\"}";
    const std::string stroke = "ApplyColorStroke{path: \"p\", color: " + red + "}";
    const std::string linearPaint = linear("Point{x: 0, y: 0}", "Point{x: 1, y: 0}");
    // Strokes on one side are drawn at twice their width and clipped, because a path is stroked
    // evenly on both sides: inside 2 becomes 4, of which the inner 2 remain. Outside 3 becomes 6,
    // clipped to the ring between the path and a rectangle 60 larger on each side, which is the
    // line width 6 times the miter limit 10. The layer of a faded stroke has no rectangle, unlike
    // that of a fill, since a centred 3 reaches 1.5 beyond the path.
    const struct {
        const char* what;
        std::string strokes;
        std::string result;
    } cases[] = {
        {"centre colour", "[" + strokeOf("SketchStrokePositionCenter", "3", kRed, opaque) + "]",
         "[" + settings + ", SetPathWidth{path: \"p\", width: 3}, " + stroke + "]"},
        {"a lone stroke", strokeOf("SketchStrokePositionCenter", "3", kRed, opaque),
         "[" + settings + ", SetPathWidth{path: \"p\", width: 3}, " + stroke + "]"},
        {"inside", "[" + strokeOf("SketchStrokePositionInside", "2", kRed, opaque) + "]",
         "[" + settings + ", NestedDrawingState{content: [SetPathWidth{path: \"p\", width: 4}, BuildClipPath{isEvenOdd: YES, steps: "
                          "[AddPathToContext{path: \"p\"}]}, " +
             stroke + "]}]"},
        {"outside", "[" + strokeOf("SketchStrokePositionOutside", "3", kRed, opaque) + "]",
         "[" + settings + ", NestedDrawingState{content: [SetPathWidth{path: \"p\", width: 6}, BuildClipPath{isEvenOdd: YES, steps: "
                          "[AddPathToContext{path: \"p\"}, AddRectangleToContext{rectangle: InsetRectangle{rectangle: PathGetBounds{path: "
                          "\"p\"}, insets: Insets{horizontal: -60, vertical: -60}}}]}, " +
             stroke + "]}]"},
        {"centre at half opacity", "[" + strokeOf("SketchStrokePositionCenter", "3", kRed, ", opacity: 0.5, blendMode: BlendModeNormal{}") + "]",
         "[" + settings + ", NestedDrawingState{content: [ApplyAlpha{alpha: 0.5}, ApplyBlendMode{blendMode: BlendModeNormal{}}, "
                          "TransparencyLayer{content: [SetPathWidth{path: \"p\", width: 3}, " +
             stroke + "]}]}]"},
        {"two strokes", "[" + strokeOf("SketchStrokePositionCenter", "3", kRed, opaque) + ", " +
                            strokeOf("SketchStrokePositionCenter", "1", kRed, opaque) + "]",
         "[" + settings + ", SetPathWidth{path: \"p\", width: 3}, " + stroke + ", SetPathWidth{path: \"p\", width: 1}, " + stroke + "]"},
        {"another paint", "[" + strokeOf("SketchStrokePositionCenter", "3", "SketchNoise{}", opaque) + "]",
         "[" + settings + ", NestedDrawingState{content: [SetPathWidth{path: \"p\", width: 3}, SketchApplyStrokePaint{path: \"p\", bounds: "
                          "Rectangle{x: 0, y: 0, width: 10, height: 20}, width: 3, position: SketchStrokePositionCenter{}, miterLimit: 10, "
                          "paint: SketchNoise{}}]}]"},
    };
    for (const auto& c : cases)
        expectFlatTree(composed(strokeList(c.strokes)).get(), c.result.c_str(), c.what);
    // A stroke paint that is not translated stays as a request without any warning, in contrast to
    // the noise fill above.
    EXPECT_TRUE(appleFound(composed(strokeList("[" + strokeOf("SketchStrokePositionCenter", "3", "SketchNoise{}", opaque) + "]")).get(),
                           u"Warning")
                    .empty());
    // Gradient strokes, always in a state of their own: the stroked
    // outline (with the dash, none here), the side's clip, the gradient.
    for (const char* position : {"SketchStrokePositionCenter", "SketchStrokePositionInside"}) {
        const DGTreeRef gradient = composed(strokeList("[" + strokeOf(position, "2", linearPaint, opaque) + "]"));
        const auto states = appleFound(gradient.get(), u"NestedDrawingState");
        ASSERT_EQ(states.size(), 1u) << appleDrawingText(gradient);
        const DGTreeRef content = appleDrawingFlat(appleChild(states[0].get(), "content"));
        // The width is set first because the stroked outline is made from it. The side's clip then
        // goes in at index 2, behind the outline, so that both clips together limit the gradient
        // that follows.
        std::vector<std::string> types = {"SetPathWidth", "ClipToStrokePath", "CallStructFunction", "EndStatement"};
        if (std::string(position) != "SketchStrokePositionCenter")
            types.insert(types.begin() + 2, "BuildClipPath");
        EXPECT_EQ(flatTypes(content.get()), types) << position;
        expectFlatTree(content->asSequence()->at(1), "ClipToStrokePath{path: \"p\", extra: [ApplyPattern{}]}", position);
    }
}

// Dash patterns: lengths with their count and phase 0; none, the null leaf
// or an empty list is a solid line.
TEST_P(SketchPaints, DashPatterns)
{
    expectFlatTree(composed("SketchStrokePattern{pattern: [4, 2]}").get(),
                   "StrokePattern{array: InlineNumberArray{numbers: [4, 2]}, count: 2, phase: 0}", "four and two");
    // All three come to nothing at all instead of a pattern with a count of 0.
    for (const char* input : {"SketchStrokePattern{pattern: null}", "SketchStrokePattern{}", "SketchStrokePattern{pattern: []}"})
        EXPECT_TRUE(flatTypes(composed(input).get()).empty()) << input << ": " << appleDrawingText(composed(input));
    // Handed on by a layer: set once, before the strokes.
    const DGTreeRef dashed = composed(strokeList(
        "[" + strokeOf("SketchStrokePositionCenter", "1", kRed, ", opacity: 1, blendMode: BlendModeNormal{}") + "]",
        "pattern: SketchStrokePattern{pattern: [4, 2]}, "));
    // Searching the whole tree shows that the pattern is not set again for the stroke itself.
    const auto set = appleFound(dashed.get(), u"SetPathPattern");
    ASSERT_EQ(set.size(), 1u) << appleDrawingText(dashed);
    expectFlatTree(appleChild(set[0].get(), "pattern"), "StrokePattern{array: InlineNumberArray{numbers: [4, 2]}, count: 2, phase: 0}", "set");
    // The padding agrees with (2 + 3) * 10: width and spread together, times the miter limit, as a
    // pointed corner can reach that many times further than the line.
    expectFlatTree(composed("SketchStrokeSafePadding{width: 2, spread: 3, miterLimit: 10}").get(), "50", "safe padding");
}

// Strokes as code: the doubled width and the even-odd clip of an inside
// stroke, the dash.
TEST_P(SketchPaintsPrintedForUIKit, StrokesPrinted)
{
    // Both doubling and clip come from the position: the width 2 is printed as 4, and the even-odd
    // clip to the path removes the outer half.
    const std::string code = printed(strokeList("[" + strokeOf("SketchStrokePositionInside", "2", kRed, ", opacity: 1, blendMode: BlendModeNormal{}") + "]",
                                                "pattern: SketchStrokePattern{pattern: [4, 2]}, "));
    if (swift()) {
        EXPECT_NE(code.find("p.lineWidth = 4"), std::string::npos) << code;
        EXPECT_NE(code.find("context.clip(using: .evenOdd)"), std::string::npos) << code;
        EXPECT_NE(code.find("p.setLineDash([4, 2], count: 2, phase: 0)"), std::string::npos) << code;
    } else {
        EXPECT_NE(code.find("p.lineWidth = 4;"), std::string::npos) << code;
        EXPECT_NE(code.find("CGContextEOClip(context);"), std::string::npos) << code;
        EXPECT_NE(code.find("[p setLineDash: (CGFloat[]){4, 2} count: 2 phase: 0];"), std::string::npos) << code;
    }
}

// A whole document: the angular gradient's warning reaches the
// generation's warnings; a library gradient becomes the class's gradient
// with its accessor.
TEST_P(SketchPaints, WarningsAndLibraryGradients)
{
    const DGTreeRef angular = DGNode::create(DGNode_classForType(u"SketchAngularGradient"));
    // The rotation and the two flips are given explicitly as neutral values, and the layer lies on
    // an ordinary artboard, so its fill is drawn. The second layer lies on an artboard marked as
    // library, which turns its fill into a named gradient instead.
    const DGTreeRef drawn = with(shapeLayer("Cone", style({.fills = sequence({fill(angular)})})),
                                 {{"rotation", number(0)}, {"isFlippedX", boolean(false)}, {"isFlippedY", boolean(false)}});
    const DGTreeRef library = shapeLayer("Sky", style({.fills = sequence({fill(linearGradient())})}));
    const DGTreeRef tree = document(sequence({page("Page", sequence({artboard({.name = "Board", .layers = sequence({drawn})}),
                                                                       artboard({.name = "Library", .isLibrary = true, .layers = sequence({library})})}))}));
    const ModuleRun run = ModuleRun::everyModule(designConfiguration(GetParam()));
    const DGResultPtr result = run.generate(tree.get());
    ASSERT_TRUE(result);
    // (A warning that names no object takes no scope from the drawing
    // method around it: the general collector scopes only warnings about an
    // object.)
    QStringList warnings;
    for (const DGWarning& warning : result->warnings())
        warnings << warning.message();
    // Exactly one is expected, so neither a lost warning nor one reported twice passes.
    EXPECT_EQ(warnings.count(QStringLiteral("Angular gradients are not supported.")), 1) << warnings.join(u'\n').toStdString();
    QString text;
    // A file may have no text, in which case it adds nothing. The texts are joined because the
    // accessor may be in any of the generated files.
    for (const DGFile& file : result->sources())
        text += file.string().value_or(QString());
    EXPECT_TRUE(text.contains(QStringLiteral("Sky"))) << text.toStdString();
    if (uiKit())
        EXPECT_TRUE(text.contains(swift() ? QStringLiteral("static let Sky = CGGradient(") : QStringLiteral("+ (CGGradientRef)Sky { return _Sky; }")))
            << text.toStdString();
}

} // namespace

// Tests are registered under the name of their suite, so the derived UIKit suite runs its own
// cases only and does not repeat those of its base class. A suite without such a line would not
// run its parameterized tests.
INSTANTIATE_TEST_SUITE_P(AppleTargets, SketchPaints, ::testing::ValuesIn(kDesignTargets));
INSTANTIATE_TEST_SUITE_P(UIKitTargets, SketchPaintsPrintedForUIKit, ::testing::ValuesIn(kUIKitDesignTargets));
