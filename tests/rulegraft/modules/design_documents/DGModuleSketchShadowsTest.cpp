// The design-document shadows module: disabled shadows in pruning; the
// reach of the strokes, the outer-shadow silhouette and its arithmetic,
// inner shadows, and shadows converted into the drawing's base space in
// composing; the shadows as code; under every Apple target of the style
// class.
#include "rulegraft/modules/design_documents/DesignChecks.h"

#include <cmath>
#include <string>
#include <vector>

using namespace designtrees;

namespace {

// A null reference and an empty sequence both count as nothing drawn, as an emptied request may
// come back in either form. The kind is tested before asSequence() is used, so a tree of another
// kind simply counts as not empty.
bool shadowsEmpty(const DGTree* tree)
{
    const DGTreeRef flat = appleDrawingFlat(tree);
    return !flat || (flat->kind() == DGTreeClass::Kind::Sequence && flat->asSequence()->count() == 0);
}

// Numbers are compared as short text, so 2 gives "2" and 1.5 gives "1.5", without trailing digits.
// Anything that is not a number gives the text of its tree, which matches no expected number and
// shows in the failure what was there instead.
std::string shadowsNumber(const DGTree* tree)
{
    if (!tree || !tree->asNumber())
        return appleDrawingText(tree);
    // %g writes at most 13 characters for a double, for instance -1.23457e-308, so 32 are enough.
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%g", tree->real());
    return buffer;
}

// An outer-shadow request as the shapes module makes it, of a layer 100
// wide with miter limit 10, with the fills and strokes given (rule
// notation, "" for absent) and these shadows.
std::string outerRequest(const std::string& fills, const std::string& strokes, const std::string& shadows)
{
    // An empty value yields no text at all, key included. The request then lacks the child, which
    // is a different input from a child holding an empty list.
    const auto child = [](const char* key, const std::string& value) {
        return value.empty() ? std::string() : std::string(key) + ": " + value;
    };
    // Empty parts are skipped before a comma is placed, so strokes without fills give "strokes:
    // ..." and not a stray comma in front.
    const auto joined = [](std::initializer_list<std::string> parts) {
        std::string text;
        for (const std::string& part : parts)
            if (!part.empty())
                text += (text.empty() ? "" : ", ") + part;
        return text;
    };
    // The same lists are handed to three questions: whether to fill looks at fills and strokes,
    // whether to cut a hole at the fills only, and the reach at the strokes only. They are put in
    // together here so that the three answers always describe one layer.
    return "SketchMultiOuterShadow{path: \"layer\", bounds: Rectangle{x: 0, y: 0, width: 100, height: 40}, outerShadows: " + shadows +
           ", shouldFill: SketchOuterShadowShouldFill{" + joined({child("fills", fills), child("strokes", strokes)}) +
           "}, shouldCutHole: SketchOuterShadowShouldCutHole{" + child("fills", fills) + "}, strokeWidths: SketchStrokeWidthExtremes{" +
           child("strokes", strokes) +
           "}, joinStyle: 0, capStyle: 0, miterLimit: 10, isEvenOdd: NO, pattern: StrokePattern{dash: 4, gap: 2, phase: 0}}";
}

// All four amounts can be chosen, as they enter the arithmetic of the move and the clip. Colour
// and blend mode are fixed.
std::string outerShadow(double x, double y, double blur, double spread)
{
    // The fixed text has about 160 characters and the four numbers at most 13 each, so 256
    // suffice. A longer text would be cut off by snprintf and no longer be readable as a tree.
    char buffer[256];
    std::snprintf(buffer, sizeof buffer,
                  "SketchShadow{color: SketchColor{hue: 0, saturation: 0, brightness: 0, alpha: 0.5}, offset: Point{x: %g, y: %g}, "
                  "blurRadius: %g, spread: %g, blendMode: BlendModeNormal{}}",
                  x, y, blur, spread);
    return buffer;
}

// The layer is 120 wide here and 100 in the outer requests, so the two moves give different
// numbers. The fill rule is the opposite one as well.
std::string innerRequest(const std::string& shadows)
{
    return "SketchMultiInnerShadow{path: \"layer\", bounds: Rectangle{x: 0, y: 0, width: 120, height: 40}, innerShadows: " + shadows +
           ", isEvenOdd: YES}";
}

// The blur is fixed at 5, while the alpha can be set. In the text the alpha comes first, so the
// order of the arguments to snprintf differs from that of the parameters.
std::string innerShadow(double x, double y, double spread, double alpha)
{
    char buffer[256];
    std::snprintf(buffer, sizeof buffer,
                  "SketchShadow{color: SketchColor{hue: 0.5, saturation: 1, brightness: 0.8, alpha: %g}, offset: Point{x: %g, y: %g}, "
                  "blurRadius: 5, spread: %g, blendMode: BlendModeMultiply{}}",
                  alpha, x, y, spread);
    return buffer;
}

// A point a declaration converts into base space, by its name.
const DGTree* convertedPoint(const DGTree* tree, const char* identifier)
{
    // The name is searched within the description, which may add quotes around it. The value must
    // be a conversion to base space too: the offset and blur computed from the converted points
    // are declarations as well, but no conversions. The result is a raw pointer, so the tree
    // searched has to outlive it.
    for (const DGTreeRef& declaration : appleFound(tree, u"Declaration")) {
        const DGTree* name = appleChild(declaration.get(), "identifier");
        const DGTree* value = appleChild(declaration.get(), "value");
        if (name && value && name->description().contains(QString::fromUtf8(identifier)) && value->asNode(u"ConvertPointToBaseSpace"))
            return appleChild(value, "point");
    }
    // Null means that no such declaration was found, and the comparison at the caller is then made
    // against nothing.
    return nullptr;
}

// The structure module is not among these four. Sketch colours that reach the result therefore
// stay ColorFromSketchColor here, whereas the paint tests see them already turned into system
// colours.
class SketchShadows : public ::testing::TestWithParam<std::uint64_t> {
protected:
    // The shapes module gives the strokes' padding and paints the bands.
    ModuleRun composing = designRun(GetParam(), {QStringLiteral("DGModule_Sketch_Shadows"), QStringLiteral("DGModule_Sketch_Shapes"),
                                                 QStringLiteral("DGModule_Code_Math"), QStringLiteral("DGModule_Geometry_Optimizations")});

    // A request that cannot be read is reported and gives an empty reference; the test goes on, as
    // a function returning a value cannot use the stopping assertions.
    DGTreeRef composed(const std::string& input) const
    {
        const DGTreeRef tree = ruleTree(QString::fromStdString(input));
        EXPECT_TRUE(tree) << input;
        return tree ? composing.compose(tree.get()) : DGTreeRef();
    }
};

// The statements as code: so far only the UIKit forms of these statements
// are printed, so these cases run for the UIKit targets.
class SketchShadowsPrintedForUIKit : public SketchShadows {};

TEST_P(SketchShadows, ModuleLoadsForDesignDocumentsOnly)
{
    // The second question uses the plain configuration of the same target, so only the kind of
    // document can make the difference.
    EXPECT_TRUE(appledrawing::appleLoads(u"DGModule_Sketch_Shadows", designConfiguration(GetParam())));
    EXPECT_FALSE(appledrawing::appleLoads(u"DGModule_Sketch_Shadows", DGConfiguration::configurationForTarget(GetParam())));
}

// Disabled shadows leave their lists in pruning; a request whose list is
// left empty (or was never there) draws nothing.
TEST_P(SketchShadows, DisabledShadowsDrawNothing)
{
    const DGTreeRef gray = color(0, 0, 0.5, 1);
    // Apart from being switched off this shadow is complete, so nothing else can explain why it is
    // not drawn.
    const DGTreeRef off = with(shadow(gray, 1, 1, 2), {{"isEnabled", boolean(false)}});
    // The test starts from a layer instead of a finished request, which takes the structure and
    // shapes modules as well.
    const ModuleRun whole = designRun(GetParam(), {QStringLiteral("DGModule_Sketch_Structure"), QStringLiteral("DGModule_Sketch_Shapes"),
                                                   QStringLiteral("DGModule_Sketch_Shadows"), QStringLiteral("DGModule_Code_Math"),
                                                   QStringLiteral("DGModule_Geometry_Optimizations")});
    // Pruning has to run before composing: that is where the disabled shadows leave their lists.
    // Composing alone would be given them like any other shadow.
    const auto paintOf = [&](const DGTreeRef& outer, const DGTreeRef& inner) {
        const DGTreeRef layerStyle = with(style({.outerShadows = outer}), {{"innerShadows", inner}});
        const DGTreeRef layer = with(shapeLayer("Layer"), {{"style", layerStyle}});
        return whole.compose(whole.prune(layerCollection(sequence({layer})).get()).get());
    };
    const DGTreeRef none = paintOf(sequence({off, off}), sequence({off}));
    // The list includes the fill rule, since the settings of the path object would be useless code
    // if no shadow follows them. The scope is the one each drawn shadow would open for its
    // converted points.
    for (const char16_t* type : {u"SketchMultiOuterShadow", u"SketchMultiInnerShadow", u"SketchShadow", u"SetPathEvenOddFill", u"DetachedScope"})
        EXPECT_TRUE(appleFound(none.get(), type).empty()) << QString::fromUtf16(type).toStdString() << ": " << appleDrawingText(none);
    // A disabled shadow stands before an enabled one in both lists. The blurs 7 and 5 tell the
    // outer from the inner shadow in the result, and both differ from the 2 of the disabled one.
    const DGTreeRef one = paintOf(sequence({off, shadow(gray, 1, 1, 7)}), sequence({off, shadow(gray, 2, 2, 5)}));
    EXPECT_TRUE(appleFound(one.get(), u"SketchMultiOuterShadow").empty()) << appleDrawingText(one);
    EXPECT_TRUE(appleFound(one.get(), u"SketchMultiInnerShadow").empty()) << appleDrawingText(one);
    // One outer block and one inner block, each blurring by its own shadow's.
    std::vector<std::string> blurs;
    // A product that contains a minimum is the blur of a converted shadow: its radius on the left,
    // times the smaller of the two unit lengths. Other products in the tree are passed over.
    for (const DGTreeRef& product : appleFound(one.get(), u"Multiply"))
        if (!appleFound(product.get(), u"Minimum").empty())
            blurs.push_back(shadowsNumber(appleChild(product.get(), "left")));
    EXPECT_EQ(blurs, (std::vector<std::string>{"7", "5"})) << appleDrawingText(one);

    for (const std::string& request : {outerRequest("", "", "[]"), innerRequest("[]")})
        EXPECT_TRUE(shadowsEmpty(composed(request).get())) << request << ": " << appleDrawingText(composed(request));
    // Here the list is missing altogether, not just empty.
    EXPECT_TRUE(shadowsEmpty(composed("SketchMultiInnerShadow{path: \"layer\", bounds: Rectangle{x: 0, y: 0, width: 1, height: 1}, "
                                      "isEvenOdd: NO}")
                                 .get()));
}

// How far the strokes reach inside and outside the path edge.
TEST_P(SketchShadows, StrokeWidthExtremes)
{
    // A centred stroke reaches half its width to either side, the others reach their full width to
    // one side, and each side keeps its maximum, not a sum. With centred 6, inside 2 and inside 4
    // the inner reach is max(3, 2, 4) = 4 and the outer one 3. Both start at 0, so negative widths
    // and elements without a usable width change nothing.
    const struct {
        const char* what;
        const char* strokes; // "" for none
        // The reaches are kept as text because they are compared with what shadowsNumber gives.
        const char* inner;
        const char* outer;
    } cases[] = {
        {"centred 4", "[SketchStroke{width: 4, position: SketchStrokePositionCenter{}}]", "2", "2"},
        {"inside 3, outside 5", "[SketchStroke{width: 3, position: SketchStrokePositionInside{}}, SketchStroke{width: 5, position: SketchStrokePositionOutside{}}]", "3", "5"},
        {"outside 2", "[SketchStroke{width: 2, position: SketchStrokePositionOutside{}}]", "0", "2"},
        {"the widest of each side", "[SketchStroke{width: 6, position: SketchStrokePositionCenter{}}, SketchStroke{width: 2, position: SketchStrokePositionInside{}}, SketchStroke{width: 4, position: SketchStrokePositionInside{}}]", "4", "3"},
        {"no position is centred", "[SketchStroke{width: 3}]", "1.5", "1.5"},
        {"one stroke not in a list", "SketchStroke{width: 8, position: SketchStrokePositionOutside{}}", "0", "8"},
        {"no strokes", "", "0", "0"},
        {"no width", "[SketchStroke{position: SketchStrokePositionOutside{}}]", "0", "0"},
        {"not a node", "[7]", "0", "0"},
        {"a width that is no number", "[SketchStroke{width: \"wide\", position: SketchStrokePositionInside{}}, SketchStroke{width: 2, position: SketchStrokePositionInside{}}]", "2", "0"},
        {"negative widths", "[SketchStroke{width: -4}, SketchStroke{width: -2, position: SketchStrokePositionOutside{}}]", "0", "0"},
    };
    for (const auto& c : cases) {
        // The first character is tested, not the pointer: an empty string leaves the key out.
        const std::string input = std::string("SketchStrokeWidthExtremes{") + (*c.strokes ? std::string("strokes: ") + c.strokes : "") + "}";
        const DGTreeRef result = composed(input);
        ASSERT_TRUE(result && result->asNode(u"SketchStrokeWidthExtremes")) << c.what << ": " << appleDrawingText(result);
        // The strokes have to be gone from the answer, which keeps the type of the request and is
        // told from it by its two widths.
        EXPECT_EQ(appleChild(result.get(), "strokes"), nullptr) << c.what;
        EXPECT_EQ(shadowsNumber(appleChild(result.get(), "innerWidth")), c.inner) << c.what;
        EXPECT_EQ(shadowsNumber(appleChild(result.get(), "outerWidth")), c.outer) << c.what;
    }
    // A request that holds a width already is a result: left as it is.
    for (const char* done : {"SketchStrokeWidthExtremes{innerWidth: 7, outerWidth: 9}",
                             "SketchStrokeWidthExtremes{strokes: [SketchStroke{width: 4}], innerWidth: 7}"})
        expectFlatTree(composed(done).get(), done, done);
}

// The clip, the move and the carried-back shadow of one outer shadow, each
// amount a single number.
TEST_P(SketchShadows, OuterShadowArithmetic)
{
    // Offset (-4, 3), blur 6, outer width 2, spread 1, miter limit 10, width
    // 100: stroke padding 50, paddings 60 and 59, safe offset 211.
    const DGTreeRef result = composed(outerRequest("[SketchFill{}]", "[SketchStroke{width: 2, position: SketchStrokePositionOutside{}}]",
                                                   "[" + outerShadow(-4, 3, 6, 1) + "]"));
    // The first nested state found is the shadow's own block; the bands inside the silhouette are
    // nested states too and come later.
    const auto blocks = appleFound(result.get(), u"NestedDrawingState");
    ASSERT_FALSE(blocks.empty()) << appleDrawingText(result);
    const DGTreeRef content = appleDrawingFlat(appleChild(blocks[0].get(), "content"));
    // Clip, move, shadow, blend mode, silhouette.
    EXPECT_EQ(flatTypes(content.get()),
              (std::vector<std::string>{"BuildClipPath", "ApplyTransform", "DetachedScope", "ApplyBlendMode", "TransparencyLayer"}))
        << appleDrawingText(content);
    // Five statements are needed for the positions used below, and the comparison of types above
    // does not stop the test.
    ASSERT_EQ(content->asSequence()->count(), 5u);
    // The padding 50 is (2 * 2 + 1) * 10: the doubled outer width plus the spread, times the miter
    // limit. Adding the blur 6 and the size of the offset on each axis gives 50 + 6 + 4 = 60 and
    // 50 + 6 + 3 = 59. The insets are negative because the rectangle has to grow.
    expectFlatTree(content->asSequence()->at(0),
                   "BuildClipPath{isEvenOdd: YES, steps: [AddPathToContext{path: \"layer\"}, AddRectangleToContext{rectangle: "
                   "InsetRectangle{rectangle: PathGetBounds{path: \"layer\"}, insets: Insets{horizontal: -60, vertical: -59}}}]}",
                   "clip");
    // The move is 4 + 6 + 50 + 100 + 50 + 1 = 211: offset, blur, padding, layer width, padding
    // again and one more unit. It takes the black silhouette fully to the left of the drawing,
    // where only its shadow can be seen again.
    expectFlatTree(content->asSequence()->at(1), "ApplyTransform{offset: Offset{x: -211, y: 0}}", "move");
    // The shadow makes up for the move: 211 - 4 = 207 across. The height is not moved, so its
    // offset 3 stays as it is.
    expectFlatTree(convertedPoint(content->asSequence()->at(2), "baseOffset"), "Point{x: 207, y: 3}", "shadow offset");
    expectFlatTree(appleChild(content->asSequence()->at(3), "blendMode"), "BlendModeNormal{}", "blend mode");
}

// What the silhouette holds: the black fill unless only strokes are
// there, bands covering the strokes grown by the spread, one layer when
// any band is left; a hole in the clip only under fills.
TEST_P(SketchShadows, OuterShadowSilhouettes)
{
    const char* const centred4 = "[SketchStroke{width: 4, position: SketchStrokePositionCenter{}}]";
    // Each reach is grown by the spread and doubled for the line width: inside 3 and outside 5
    // with spread 1 give (3 + 1) * 2 = 8 and (5 + 1) * 2 = 12. Equal reaches need one centred band
    // without a clip: spread 3 without strokes gives 6. A side that reaches nowhere gets no band,
    // so outside 2 with no spread gives only the outer band of 4.
    const struct {
        const char* what;
        const char* fills;
        const char* strokes;
        double spread;
        bool fill;
        std::vector<std::string> bands; // "<position> <line width>"
        bool hole;
    } cases[] = {
        {"centred strokes of 4", "[SketchFill{}]", centred4, 0, true, {"Center 4"}, true},
        {"inside 3 and outside 5, spread 1", "[SketchFill{}]",
         "[SketchStroke{width: 3, position: SketchStrokePositionInside{}}, SketchStroke{width: 5, position: SketchStrokePositionOutside{}}]",
         1, true, {"Inside 8", "Outside 12"}, true},
        {"outside 2 alone", "[SketchFill{}]", "[SketchStroke{width: 2, position: SketchStrokePositionOutside{}}]", 0, true, {"Outside 4"}, true},
        {"no strokes", "[SketchFill{}]", "", 0, true, {}, true},
        {"no strokes, spread 3", "[SketchFill{}]", "", 3, true, {"Center 6"}, true},
        {"strokes without fills", "", centred4, 0, false, {"Center 4"}, false},
        {"strokes and an empty fill list", "[]", centred4, 0, false, {"Center 4"}, false},
        {"neither", "", "", 0, true, {}, false},
        {"neither, spread 2", "", "", 2, true, {"Center 4"}, false},
    };
    for (const auto& c : cases) {
        const DGTreeRef result = composed(outerRequest(c.fills, c.strokes, "[" + outerShadow(2, 2, 3, c.spread) + "]"));
        const auto blocks = appleFound(result.get(), u"NestedDrawingState");
        ASSERT_FALSE(blocks.empty()) << c.what << ": " << appleDrawingText(result);
        const DGTreeRef content = appleDrawingFlat(appleChild(blocks[0].get(), "content"));
        // The silhouette is the fifth statement, so a different count must stop the case before it
        // is taken by index.
        ASSERT_EQ(content->asSequence()->count(), 5u) << c.what << ": " << appleDrawingText(content);
        const DGTree* silhouette = content->asSequence()->at(4);
        const bool layered = silhouette->asNode(u"TransparencyLayer") != nullptr;
        // The layer is there to make fill and bands cast one shadow together. Separately drawn,
        // each would cast its own and they would darken where they overlap. A fill alone has no
        // need of it.
        EXPECT_EQ(layered, !c.bands.empty()) << c.what << ": " << appleDrawingText(silhouette);
        EXPECT_EQ(appleFound(silhouette, u"ApplyColorFill").size(), c.fill ? 1u : 0u) << c.what << ": " << appleDrawingText(silhouette);
        // The fill uses the plain black node, while the bands below take black as a Sketch colour.
        if (c.fill)
            expectFlatTree(appleFound(silhouette, u"ApplyColorFill")[0].get(), "ApplyColorFill{path: \"layer\", color: BlackColor{}}", c.what);
        // Each band: its own saved state, the path's line width, a clip to
        // its side (the interior alone inside, the ring to a rectangle
        // outside, none when centred) and a black stroke.
        std::vector<std::string> bands;
        for (const DGTreeRef& band : appleFound(silhouette, u"NestedDrawingState")) {
            const DGTreeRef steps = appleDrawingFlat(appleChild(band.get(), "content"));
            const auto widths = appleFound(steps.get(), u"SetPathWidth");
            const auto clips = appleFound(steps.get(), u"BuildClipPath");
            const auto strokes = appleFound(steps.get(), u"ApplyColorStroke");
            // One width and one stroke to each band. These stop the test, as the first element of
            // either list is used right after.
            ASSERT_EQ(widths.size(), 1u) << c.what << ": " << appleDrawingText(band);
            ASSERT_EQ(strokes.size(), 1u) << c.what << ": " << appleDrawingText(band);
            expectFlatTree(appleChild(strokes[0].get(), "color"),
                           "ColorFromSketchColor{color: SketchColor{hue: 0, saturation: 0, brightness: 0, alpha: 1}}", c.what);
            // The side is read off the clip: no clip is a centred band, a clip with the path alone
            // keeps the interior, and one with an added rectangle keeps the ring around the path.
            const char* side = clips.empty() ? "Center" : appleFound(clips[0].get(), u"AddRectangleToContext").empty() ? "Inside" : "Outside";
            bands.push_back(std::string(side) + " " + shadowsNumber(appleChild(widths[0].get(), "width")));
            // The width has to be set before the stroke that uses it.
            EXPECT_EQ(flatTypes(steps.get()).front(), "SetPathWidth") << c.what;
        }
        // Comparing the whole list fixes the order too: the inside band comes before the outside
        // one.
        EXPECT_EQ(bands, c.bands) << c.what << ": " << appleDrawingText(silhouette);
        // The path in the clip is what cuts the hole: with the even-odd rule the rectangle around
        // it keeps only the area outside the path. Without fills there is nothing opaque to hide
        // the shadow, so the clip is the rectangle alone.
        EXPECT_EQ(appleFound(content->asSequence()->at(0), u"AddPathToContext").size(), c.hole ? 1u : 0u)
            << c.what << ": " << appleDrawingText(content->asSequence()->at(0));
    }
    // Strokes that reach nowhere and no fills: nothing is painted at all.
    const DGTreeRef bare = composed(outerRequest("", "[SketchStroke{width: 0}]", "[" + outerShadow(2, 2, 3, 0) + "]"));
    const auto blocks = appleFound(bare.get(), u"NestedDrawingState");
    // There are strokes and no fills, so the black fill is left out, and a width of 0 gives no
    // band. The block still has its clip, move, shadow and blend mode but not the fifth statement.
    ASSERT_EQ(blocks.size(), 1u) << appleDrawingText(bare);
    EXPECT_EQ(flatTypes(appleChild(blocks[0].get(), "content")),
              (std::vector<std::string>{"BuildClipPath", "ApplyTransform", "DetachedScope", "ApplyBlendMode"}))
        << appleDrawingText(blocks[0]);
}

// Two shadows: the path object's settings once, then one block each in the
// style's order; a request or a shadow lacking what it needs stays.
TEST_P(SketchShadows, OuterShadowLists)
{
    const DGTreeRef two = composed(outerRequest("[SketchFill{}]", "", "[" + outerShadow(1, 0, 3, 0) + ", " + outerShadow(2, 0, 4, 0) + "]"));
    // Fill rule, stroke options and dash belong to the path object, not to the drawing state, so
    // setting them once in front of the blocks serves both shadows.
    EXPECT_EQ(flatTypes(two.get()),
              (std::vector<std::string>{"SetPathEvenOddFill", "SetPathStrokeExtra", "SetPathPattern", "NestedDrawingState", "NestedDrawingState"}))
        << appleDrawingText(two);
    const DGTreeRef flat = appleDrawingFlat(two.get());
    // The value is handed on even when it is NO. A path object keeps the rule it was last given,
    // so leaving it out could let an earlier one stand.
    expectFlatTree(flat->asSequence()->at(0), "SetPathEvenOddFill{path: \"layer\", evenOdd: NO}", "fill rule");
    expectFlatTree(flat->asSequence()->at(1),
                   "SetPathStrokeExtra{path: \"layer\", extra: ExtraStrokeProperties{joinStyle: 0, capStyle: 0, miterLimit: 10}}", "stroke options");
    expectFlatTree(flat->asSequence()->at(2), "SetPathPattern{path: \"layer\", pattern: StrokePattern{dash: 4, gap: 2, phase: 0}}", "dash");
    // Safe offsets 1 + 3 + 0 + 100 + 0 + 1 = 105 and 2 + 4 + 101 = 107.
    expectFlatTree(appleFound(flat->asSequence()->at(3), u"ApplyTransform")[0].get(), "ApplyTransform{offset: Offset{x: -105, y: 0}}", "first");
    expectFlatTree(appleFound(flat->asSequence()->at(4), u"ApplyTransform")[0].get(), "ApplyTransform{offset: Offset{x: -107, y: 0}}", "second");

    // Without isEvenOdd the request stays; a shadow without a blend mode
    // stays as its own untranslated block.
    std::string lacking = outerRequest("", "", "[" + outerShadow(1, 0, 3, 0) + "]");
    // The text to be removed must occur exactly like this in the request: if it is not found,
    // replace throws std::out_of_range instead of leaving the string as it is.
    lacking.replace(lacking.find(", isEvenOdd: NO"), std::string(", isEvenOdd: NO").size(), "");
    EXPECT_TRUE(composed(lacking)->asNode(u"SketchMultiOuterShadow")) << lacking;
    std::string modeless = outerShadow(1, 0, 3, 0);
    modeless.replace(modeless.find(", blendMode: BlendModeNormal{}"), std::string(", blendMode: BlendModeNormal{}").size(), "");
    const DGTreeRef untranslated = composed(outerRequest("", "", "[" + modeless + "]"));
    // The list itself is translated, so one shadow lacking its blend mode does not hold up the
    // others. What stays behind is the request for that single shadow, and no half-built drawing
    // state.
    EXPECT_EQ(appleFound(untranslated.get(), u"SketchApplyOuterShadow").size(), 1u) << appleDrawingText(untranslated);
    EXPECT_TRUE(appleFound(untranslated.get(), u"NestedDrawingState").empty()) << appleDrawingText(untranslated);
}

// A shadow measured in the layer's space: its own scope, the converted
// origin, unit points and offset point, the offset and the blur.
TEST_P(SketchShadows, AbsoluteShadows)
{
    const DGTreeRef scope = composed("SketchApplyAbsoluteShadow{color: BlackColor{}, x: 1, y: 2, blurRadius: 4}");
    ASSERT_TRUE(scope && scope->asNode(u"DetachedScope")) << appleDrawingText(scope);
    // Taking the difference to the converted origin removes any translation, which must not shift
    // the shadow. The unit points measure the scale: if the drawing is scaled by 2 across and 3
    // down, the offset (1, 2) becomes (2, 6) and the blur 4 * min(2, 3) = 8. The smaller length is
    // used because a shadow has one blur for both directions.
    expectFlatTree(appleChild(scope.get(), "content"), R"x([
           Declaration{type: TypePoint{}, identifier: "baseZero", value: ConvertPointToBaseSpace{point: Point{x: 0, y: 0}}},
           Declaration{type: TypePoint{}, identifier: "baseUnitX", value: ConvertPointToBaseSpace{point: Point{x: 1, y: 0}}},
           Declaration{type: TypePoint{}, identifier: "baseUnitY", value: ConvertPointToBaseSpace{point: Point{x: 0, y: 1}}},
           Declaration{type: TypePoint{}, identifier: "baseOffset", value: ConvertPointToBaseSpace{point: Point{x: 1, y: 2}}},
           Declaration{type: TypeSize{}, identifier: "shadowOffset", value: Size{
               width: Minus{left: AccessX{expression: "baseOffset"}, right: AccessX{expression: "baseZero"}},
               height: Minus{left: AccessY{expression: "baseOffset"}, right: AccessY{expression: "baseZero"}}}},
           Declaration{type: TypeNumber{}, identifier: "shadowBlur", value: Multiply{left: 4, right: Minimum{
               first: Pythagoras{x: Minus{left: AccessX{expression: "baseUnitX"}, right: AccessX{expression: "baseZero"}}, y: Minus{left: AccessY{expression: "baseUnitX"}, right: AccessY{expression: "baseZero"}}},
               second: Pythagoras{x: Minus{left: AccessX{expression: "baseUnitY"}, right: AccessX{expression: "baseZero"}}, y: Minus{left: AccessY{expression: "baseUnitY"}, right: AccessY{expression: "baseZero"}}}}}},
           ApplyShadowComponents{color: ColorGetCGColor{color: BlackColor{}}, offset: "shadowOffset", blurRadius: "shadowBlur"}])x",
                   "absolute shadow");
    // Colour, x, y and blur are left out in turn. The request has to come back unchanged, without
    // a scope that holds only some of the declarations.
    for (const char* lacking : {"SketchApplyAbsoluteShadow{x: 1, y: 2, blurRadius: 4}", "SketchApplyAbsoluteShadow{color: BlackColor{}, y: 2, blurRadius: 4}",
                                "SketchApplyAbsoluteShadow{color: BlackColor{}, x: 1, blurRadius: 4}",
                                "SketchApplyAbsoluteShadow{color: BlackColor{}, x: 1, y: 2}", "SketchShadowAbsoluteBaseDeclarations{x: 1, y: 2}",
                                "SketchShadowAbsoluteBlurRadius{}"})
        expectFlatTree(composed(lacking).get(), lacking, lacking);
}

// Inner shadows: the fill rule once, a block per shadow; the colour's
// alpha on the outer layer; the silhouette shrunk by the spread, moved a
// layer width away and its shadow carried back.
TEST_P(SketchShadows, InnerShadows)
{
    const DGTreeRef two = composed(innerRequest("[" + innerShadow(3, -2, 0, 0.4) + ", " + innerShadow(1, 1, 2, 1) + "]"));
    // Inner shadows set the fill rule only. They have no stroke options or dash to set, as their
    // request contains neither.
    EXPECT_EQ(flatTypes(two.get()), (std::vector<std::string>{"SetPathEvenOddFill", "NestedDrawingState", "NestedDrawingState"}))
        << appleDrawingText(two);
    const DGTreeRef flat = appleDrawingFlat(two.get());
    expectFlatTree(flat->asSequence()->at(0), "SetPathEvenOddFill{path: \"layer\", evenOdd: YES}", "fill rule");

    // Offset (3, -2), spread 0, alpha 0.4.
    const DGTree* first = flat->asSequence()->at(1);
    const DGTreeRef content = appleDrawingFlat(appleChild(first, "content"));
    // The clip limits everything to the path's bounds, and a shadow left over from before is
    // switched off so that the layer does not cast it. Alpha and blend mode must be set before the
    // layer begins, since they are applied when it is put into the drawing.
    EXPECT_EQ(flatTypes(content.get()),
              (std::vector<std::string>{"ApplyRectangularClip", "ApplyNoShadow", "ApplyAlpha", "ApplyBlendMode", "TransparencyLayer"}));
    expectFlatTree(content->asSequence()->at(0), "ApplyRectangularClip{rectangle: PathGetBounds{path: \"layer\"}}", "clip");
    // The alpha is taken out of the colour and applied once to the finished layer, which is why
    // the colour below has alpha 1. Leaving it in both places would fade the shadow twice, 0.4 *
    // 0.4 = 0.16.
    expectFlatTree(content->asSequence()->at(2), "ApplyAlpha{alpha: 0.4}", "alpha");
    expectFlatTree(content->asSequence()->at(3), "ApplyBlendMode{blendMode: BlendModeMultiply{}}", "blend mode");
    const DGTree* outer = content->asSequence()->at(4);
    expectFlatTree(appleChild(outer, "rectangle"), "PathGetBounds{path: \"layer\"}", "outer layer");
    const DGTreeRef layered = appleDrawingFlat(appleChild(outer, "content"));
    ASSERT_EQ(layered->asSequence()->count(), 3u) << appleDrawingText(layered);
    expectFlatTree(layered->asSequence()->at(0),
                   "ApplyColorFill{path: \"layer\", color: ColorFromSketchColor{color: SketchColor{hue: 0.5, saturation: 1, brightness: 0.8, "
                   "alpha: 1}}}",
                   "colour at full opacity");
    // From here on drawing removes what is already in the layer. The path is filled with the
    // colour first and the shadow of the moved silhouette is then erased from it, which leaves
    // colour only along the edges that this shadow does not cover.
    expectFlatTree(layered->asSequence()->at(1), "ApplyBlendMode{blendMode: BlendModeDestinationOut{}}", "erasing");
    const DGTree* inner = layered->asSequence()->at(2);
    ASSERT_TRUE(inner->asNode(u"TransparencyLayer")) << appleDrawingText(inner);
    EXPECT_EQ(flatTypes(appleChild(inner, "content")), (std::vector<std::string>{"ApplyTransform", "DetachedScope", "ApplyColorFill"}))
        << appleDrawingText(inner);
    // The silhouette goes a full layer width of 120 to the left, out of the clipped area, so that
    // it does not erase anything itself.
    expectFlatTree(appleFound(inner, u"ApplyTransform")[0].get(), "ApplyTransform{offset: Point{x: -120, y: 0}}", "move");
    // The shadow comes back by the same amount plus its own offset, 120 + 3 = 123. The vertical
    // offset stays -2, as the move was only sideways.
    expectFlatTree(convertedPoint(inner, "baseOffset"), "Point{x: 123, y: -2}", "black shadow's offset");
    // Opaque black, not the shadow's colour: while erasing only the coverage counts.
    expectFlatTree(appleFound(inner, u"ApplyShadowComponents")[0].get(),
                   "ApplyShadowComponents{color: ColorGetCGColor{color: BlackColor{}}, offset: \"shadowOffset\", blurRadius: \"shadowBlur\"}",
                   "black shadow");

    // Spread 2: a layer with the black fill and, erased from it, a black
    // stroke of width 4.
    const DGTree* second = flat->asSequence()->at(2);
    const auto silhouettes = appleFound(second, u"TransparencyLayer");
    // Four layers, outermost first: the one with the colour, the erasing one, the silhouette, and
    // the stroke erased from that. The silhouette is therefore at index 2.
    ASSERT_EQ(silhouettes.size(), 4u) << appleDrawingText(second);
    // A stroke is centred on the path, so a width of 2 * 2 = 4 takes away the 2 inside the edge
    // that the spread asks for. The outer half of the stroke falls where there was no fill.
    expectFlatTree(silhouettes[2].get(),
                   "TransparencyLayer{rectangle: PathGetBounds{path: \"layer\"}, content: [ApplyColorFill{path: \"layer\", color: BlackColor{}}, "
                   "ApplyBlendMode{blendMode: BlendModeDestinationOut{}}, TransparencyLayer{rectangle: PathGetBounds{path: \"layer\"}, "
                   "content: [SetPathWidth{path: \"layer\", width: 4}, ApplyColorStroke{path: \"layer\", color: BlackColor{}}]}]}",
                   "spread 2");

    // A shadow lacking its spread, or with a colour that is no Sketch
    // colour, stays.
    std::string spreadless = innerShadow(1, 1, 0, 1);
    spreadless.replace(spreadless.find(", spread: 0"), std::string(", spread: 0").size(), "");
    // The first text lacks a child, the second is complete but names a colour node whose alpha
    // cannot be taken out. In both cases the request for the one shadow is left.
    for (const std::string& shadowText : {spreadless, std::string("SketchShadow{color: BlackColor{}, offset: Point{x: 1, y: 1}, blurRadius: 5, "
                                                                  "spread: 0, blendMode: BlendModeNormal{}}")}) {
        const DGTreeRef result = composed(innerRequest("[" + shadowText + "]"));
        EXPECT_EQ(appleFound(result.get(), u"SketchApplyInnerShadow").size(), 1u) << appleDrawingText(result);
    }
}

// As code: the absolute shadow in both languages (two shadows each in
// their own scope), an outer shadow with every amount one number, an inner
// shadow's alpha only where it is not 1.
TEST_P(SketchShadowsPrintedForUIKit, ShadowsPrinted)
{
    const DGConfigurationPtr configuration = designConfiguration(GetParam());
    const ModuleRun run = ModuleRun::everyModule(configuration);
    const bool swift = run.configuration()->isSwift();
    const std::string absolute =
        run.print(ruleTree(QStringLiteral("SketchApplyAbsoluteShadow{color: BlackColor{}, x: 1, y: 1, blurRadius: 4}")).get()).toStdString();
    // Only the Swift lines are spelled out in full; the checks after this block look for names and
    // expressions that read the same in both languages.
    if (swift) {
        EXPECT_NE(absolute.find("let baseUnitX = context.convertToDeviceSpace(CGPoint(x: 1, y: 0)).applying(baseTransform)"),
                  std::string::npos)
            << absolute;
        EXPECT_NE(absolute.find("context.setShadow(offset: shadowOffset, blur: shadowBlur, color: UIColor.black.cgColor)"), std::string::npos)
            << absolute;
    }
    const char* const names[] = {"baseZero", "baseUnitX", "baseUnitY", "baseOffset", "shadowOffset", "shadowBlur"};
    for (const char* name : names)
        EXPECT_NE(absolute.find(name), std::string::npos) << name << "\n" << absolute;
    // Two lengths, one for each unit point, must be there for the minimum. The function has the
    // same name in C and Swift, and the fields are accessed alike.
    EXPECT_NE(absolute.find("hypot(baseUnitX.x - baseZero.x, baseUnitX.y - baseZero.y)"), std::string::npos) << absolute;
    EXPECT_NE(absolute.find("hypot(baseUnitY.x - baseZero.x, baseUnitY.y - baseZero.y)"), std::string::npos) << absolute;
    EXPECT_NE(absolute.find("baseOffset.x - baseZero.x"), std::string::npos) << absolute;

    // Two outer shadows each declare their names in a scope of their own.
    // (Statements print inside a scope, as in a drawing method.)
    const auto printedInScope = [&](const std::string& tree) {
        return run.print(ruleTree(QString::fromStdString("DetachedScope{content: " + tree + "}")).get()).toStdString();
    };
    const std::string outer =
        printedInScope(outerRequest("[SketchFill{}]", "", "[" + outerShadow(-4, 3, 6, 0) + ", " + outerShadow(1, 1, 2, 0) + "]"));
    // The silhouette: the black fill.
    EXPECT_NE(outer.find(swift ? "UIColor.black.setFill()\n    layer.fill()" : "[UIColor.blackColor setFill];\n    [layer fill];"),
              std::string::npos)
        << outer;
    for (const char* name : names) {
        std::size_t count = 0;
        // The text looked for contains the declaring part, let in Swift and the equals sign in
        // Objective-C, so that later uses of the name are not counted.
        const std::string declared = swift ? std::string("let ") + name : std::string(" ") + name + " = ";
        for (std::size_t at = outer.find(declared); at != std::string::npos; at = outer.find(declared, at + 1))
            ++count;
        // Two shadows give two declarations of each name. They may share a name only because each
        // stands in a scope of its own.
        EXPECT_EQ(count, 2u) << name << "\n" << outer;
    }
    // Spread 0, no strokes: q = 0, P(x) = 10, P(y) = 9, D = 111.
    const std::vector<const char*> amounts = swift ? std::vector<const char*>{"translateBy(x: -111, y: 0)", "CGPoint(x: 107, y: 3)", "insetBy(dx: -10, dy: -9)"}
                                                   : std::vector<const char*>{"-111, 0", "107, 3", "-10, -9"};
    // The amounts follow from offset (-4, 3) and blur 6: 4 + 6 = 10 across, 3 + 6 = 9 down, 4 + 6
    // + 100 + 1 = 111 for the move and 111 - 4 = 107 for the shadow. Finding them as plain numbers
    // shows that no sum is left in the code.
    for (const char* amount : amounts)
        EXPECT_NE(outer.find(amount), std::string::npos) << amount << "\n" << outer;
    // The two shadows differ in alpha only, 0.4 and 1, so a single call to set it proves that the
    // full one is left out.
    const std::string inner = printedInScope(innerRequest("[" + innerShadow(3, -2, 0, 0.4) + ", " + innerShadow(3, -2, 0, 1) + "]"));
    std::size_t alphas = 0;
    for (std::size_t at = inner.find(swift ? "setAlpha(" : "CGContextSetAlpha("); at != std::string::npos;
         at = inner.find(swift ? "setAlpha(" : "CGContextSetAlpha(", at + 1))
        ++alphas;
    EXPECT_EQ(alphas, 1u) << inner;
    EXPECT_NE(inner.find("0.4"), std::string::npos) << inner;
    EXPECT_NE(inner.find(swift ? "translateBy(x: -120, y: 0)" : "CGContextTranslateCTM(context, -120, 0)"), std::string::npos) << inner;
    EXPECT_NE(inner.find(swift ? "CGPoint(x: 123, y: -2)" : "CGPointMake(123, -2)"), std::string::npos) << inner;
}

} // namespace

// The tree tests run for every design target, the printed ones in the suite below only for those
// whose statements can be printed. Adding a target to a list adds a run of each test in that
// suite.
INSTANTIATE_TEST_SUITE_P(AppleTargets, SketchShadows, ::testing::ValuesIn(kDesignTargets));
INSTANTIATE_TEST_SUITE_P(UIKitTargets, SketchShadowsPrintedForUIKit, ::testing::ValuesIn(kUIKitDesignTargets));
