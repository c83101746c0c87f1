// The design-document structure module: pages, artboards and slices as
// desks and canvases, the library, the class tree, blending, colours and
// backgrounds, under every Apple target of the style class.
#include "rulegraft/modules/design_documents/DesignChecks.h"

using namespace designtrees;

namespace {

// Only the structure module is loaded here, so nodes it hands on to other modules stay in the
// results. That is why expected trees below still hold things like SketchShapeLayer or
// SplitSketchGradientStops.
ModuleRun structureRun(std::uint64_t target)
{
    return ModuleRun::withModules({QStringLiteral("DGModule_Sketch_Structure")}, {}, designConfiguration(target));
}

// The names of the canvases of a desk, in order.
std::vector<std::string> canvasNames(const DGTree* desk)
{
    std::vector<std::string> names;
    // Canvases come back in tree order, which the order checks below rely on. A name that is not a
    // string gives an empty entry instead of being dropped, so the list keeps one entry per
    // canvas.
    for (const DGTreeRef& canvas : appleFound(appleChild(desk, "canvases"), u"Canvas"))
        names.push_back(appleChild(canvas.get(), "name")->string().value_or(QString()).toStdString());
    return names;
}

// Parses the wanted text into a tree and compares trees, so the layout of the text does not
// matter. Text that fails to parse stops this helper with the label. An ASSERT here returns only
// from the helper, and the calling test carries on.
void expectTree(const DGTree* tree, const char* wanted, const std::string& what)
{
    const DGTreeRef expected = ruleTree(QString::fromUtf8(wanted));
    ASSERT_TRUE(expected) << what;
    EXPECT_TRUE(DGTree::equal(tree, expected)) << what << "\ngave: " << appleDrawingText(tree) << "\nwanted: " << appleDrawingText(expected);
}

// The parameter is the Apple target, and GoogleTest builds a new fixture for each test and target,
// so no module run is shared between tests.
class SketchStructure : public ::testing::TestWithParam<std::uint64_t> {
protected:
    // GoogleTest sets the parameter before it constructs the fixture, so GetParam() may be used in
    // a member initialiser.
    ModuleRun run = structureRun(GetParam());

    // Prunes a whole document and returns the desks under the root's "desks" child. Pruning is the
    // first step, and a test that needs the final form passes its result to compose.
    std::vector<DGTreeRef> desks(const DGTreeRef& input) const
    {
        const DGTreeRef pruned = run.prune(input.get());
        // EXPECT is used because ASSERT needs a function returning void. A wrong root therefore
        // does not stop the test here, so callers assert the number of desks before they index the
        // result.
        EXPECT_TRUE(pruned && pruned->asNode(u"SketchLooksmith")) << appleDrawingText(pruned);
        return appleFound(appleChild(pruned.get(), "desks"), u"Desk");
    }
    DGTreeRef library(const DGTreeRef& input) const
    {
        const DGTreeRef pruned = run.prune(input.get());
        // The child pointer belongs to the pruned tree, which is released when this function
        // returns. Retaining the library keeps that subtree alive for the caller.
        return DGTreeRef::retain(appleChild(pruned.get(), "library"));
    }
};

TEST_P(SketchStructure, ModuleLoadsForDesignDocumentsOnly)
{
    // The same target is tried with two configurations. Only the design one loads the module, so
    // the configuration decides and not the platform.
    EXPECT_TRUE(appledrawing::appleLoads(u"DGModule_Sketch_Structure", designConfiguration(GetParam())));
    EXPECT_FALSE(appledrawing::appleLoads(u"DGModule_Sketch_Structure", DGConfiguration::configurationForTarget(GetParam())));
}

TEST_P(SketchStructure, PagesBecomeDesksWithCanvasesInReverse)
{
    // A loose layer stands between two artboards, so the test covers both the order of the
    // canvases and the sorting of layers between them.
    const auto found = desks(document(sequence(
        {page("Page", sequence({artboard({.name = "A"}), shapeLayer("Loose"), artboard({.name = "B"})}))})));
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(appleChild(found[0].get(), "name")->string().value_or(QString()), QStringLiteral("Page"));
    // The page's own canvas comes first, then the artboards from last to first: A, Loose, B in the
    // document gives Page, B, A.
    EXPECT_EQ(canvasNames(found[0].get()), (std::vector<std::string>{"Page", "B", "A"}));
    // The loose layer is the page canvas's; the artboards' layers stay theirs.
    const auto pageCanvas = appleFound(found[0].get(), u"Canvas").front();
    EXPECT_EQ(appleFound(appleChild(pageCanvas.get(), "graphics"), u"SketchShapeLayer").size(), 1u);
}

TEST_P(SketchStructure, SlicesGetCanvasesAfterTheirArtboard)
{
    // One slice lies directly in the artboard and the other inside a group, so the search for
    // slices has to go down into groups.
    const DGTreeRef input = document(sequence({page(
        "Page", sequence({artboard({.name = "Art",
                                    .layers = sequence({slice({.name = "S1"}),
                                                        groupLayer("Group", sequence({slice({.name = "S2"})}))})})}))}));
    const auto found = desks(input);
    ASSERT_EQ(found.size(), 1u);
    // Slices follow their artboard's canvas, also in reverse of document order. S1 comes before
    // the group holding S2, so S2 gets its canvas first.
    EXPECT_EQ(canvasNames(found[0].get()), (std::vector<std::string>{"Page", "Art", "S2", "S1"}));
    // The slices stay among the layers until composing deletes them.
    const DGTreeRef pruned = run.prune(input.get());
    // The count covers the whole pruned tree, so it also shows that making canvases for the slices
    // does not duplicate the slice nodes.
    EXPECT_EQ(appleFound(pruned.get(), u"SketchSlice").size(), 2u);
    EXPECT_TRUE(appleFound(run.compose(pruned.get()).get(), u"SketchSlice").empty());
}

TEST_P(SketchStructure, PageWithoutLayersKeepsItsEmptyCanvas)
{
    // The absent layer list must not cost the page its canvas. No size is passed here either, so
    // the 320 by 480 expected below comes from defaults.
    const auto found = desks(document(sequence({page("Empty", std::nullopt, methodSettings(true, true, false))})));
    ASSERT_EQ(found.size(), 1u);
    const auto canvases = appleFound(found[0].get(), u"Canvas");
    ASSERT_EQ(canvases.size(), 1u);
    // The graphics keep two entries even without layers: the background section and an empty list.
    // The background node carries no colour, a form that composes to nothing, as the "background
    // absent" case further down shows.
    expectTree(canvases[0].get(),
               "Canvas{name: \"Empty\", identifier: \"Empty\", isScalable: NO, graphics: [CommentedSection{title: \"Background "
               "Color\", extraLine: NO, content: SketchApplyBackgroundColor{}}, []], usedAsDrawing: YES, usedAsImage: YES, image: ImageOptions{size: Size{width: "
               "320, height: 480}, isTiled: NO, capInsets: InsetsZero{}, isTemplate: null}}",
               "page canvas");
}

// A slice drawn without resizing moves its region to the canvas origin
// itself; a resizable one leaves that to the resizing method.
TEST_P(SketchStructure, SliceCanvasSizeOffsetAndTranslation)
{
    // Both settings must give the same offset and size. Only the start and length of the graphics
    // list differ.
    for (const bool resizable : {false, true}) {
        const auto found = desks(document(sequence({page(
            "Page", sequence({artboard({.name = "Art",
                                        .layers = sequence({slice({.name = "Cut", .x = 10, .y = 20, .width = 30, .height = 40,
                                                                   .settings = methodSettings(true, false, resizable)})})})}))})));
        ASSERT_EQ(found.size(), 1u);
        const auto canvases = appleFound(found[0].get(), u"Canvas");
        // The fixed order is page, artboard, slice, so index 1 is the artboard and index 2 the
        // slice. This assertion guards both accesses.
        ASSERT_EQ(canvases.size(), 3u);
        const DGTree* cut = canvases[2].get();
        const std::string what = resizable ? "resizable" : "not resizable";
        // The offset is the slice's origin negated: a slice at 10, 20 gives -10, -20. The minus
        // stays an unevaluated expression at this stage, so the wanted text spells out UnaryMinus
        // instead of a negative number.
        expectTree(appleChild(cut, "offset"),
                   "Point{x: StaticMath{expression: UnaryMinus{value: 10}}, y: StaticMath{expression: UnaryMinus{value: 20}}}", what);
        expectTree(appleChild(appleChild(cut, "image"), "size"), "Size{width: 30, height: 40}", what);
        const DGRef<DGSequence> graphics = appleChild(cut, "graphics")->asSequence();
        // The slice that is not resizable has one entry more, the translation, and it must come
        // first so that it applies to the drawing after it. In the resizable case the list starts
        // directly with the commented section. Asserting the count also makes it valid to read the
        // first entry.
        ASSERT_EQ(graphics->count(), resizable ? 2u : 3u) << what;
        if (!resizable)
            expectTree(*graphics->begin(),
                       "ApplyTransform{offset: Point{x: StaticMath{expression: UnaryMinus{value: 10}}, y: StaticMath{expression: "
                       "UnaryMinus{value: 20}}}}",
                       what);
        else
            EXPECT_TRUE((*graphics->begin())->asNode(u"CommentedSection")) << what;
        // The artboard's own canvas has no offset.
        EXPECT_EQ(appleChild(canvases[1].get(), "offset"), nullptr);
    }
}

TEST_P(SketchStructure, LibraryArtboardsAndAbsentFlag)
{
    // Each row pairs an artboard's library flag and drawing setting with the canvases and library
    // colours they should lead to.
    struct Case {
        const char* what;
        std::optional<bool> isLibrary;
        bool drawing;
        std::vector<std::string> canvases;
        std::size_t colors;
    };
    // A library artboard never gets a canvas, and with drawing off it adds nothing to the library
    // either, so the first row loses both. An absent flag counts as NO: the board gets its canvas
    // and its white layer stays out of the library.
    const Case cases[] = {
        {"library switched off", true, false, {"Page"}, 0},
        {"library", true, true, {"Page"}, 1},
        {"flag absent", std::nullopt, true, {"Page", "Board"}, 0},
        {"flag NO", false, true, {"Page", "Board"}, 0},
    };
    for (const Case& c : cases) {
        // The single white fill is a style that a library turns into one colour, so the colour
        // count tells whether the board was read as a library.
        const DGTreeRef input = document(sequence({page(
            "Page", sequence({artboard({.name = "Board",
                                        .isLibrary = c.isLibrary,
                                        .layers = sequence({shapeLayer("White", style({.fills = sequence({fill(color(0, 0, 1, 1))})}))}),
                                        .settings = methodSettings(c.drawing)})}))}));
        const auto found = desks(input);
        ASSERT_EQ(found.size(), 1u) << c.what;
        EXPECT_EQ(canvasNames(found[0].get()), c.canvases) << c.what;
        EXPECT_EQ(appleFound(library(input).get(), u"LibraryColor").size(), c.colors) << c.what;
    }
}

TEST_P(SketchStructure, NoPagesNoDesks)
{
    // Without pages the library is still there with three empty lists, while "desks" is missing
    // altogether and is not an empty list. Composing must keep that difference and still add the
    // requirements, both NO.
    const DGTreeRef pruned = run.prune(document(std::nullopt).get());
    expectTree(appleChild(pruned.get(), "library"), "LooksmithLibrary{colors: [], gradients: [], shadows: []}", "library");
    EXPECT_EQ(appleChild(pruned.get(), "desks"), nullptr);
    const DGTreeRef composed = run.compose(pruned.get());
    ASSERT_TRUE(composed && composed->asNode(u"Looksmith")) << appleDrawingText(composed);
    EXPECT_EQ(appleChild(composed.get(), "desks"), nullptr);
    expectTree(appleChild(composed.get(), "requirements"), "LooksmithRequirements{oneLineShadows: NO, resizingBehaviorEnum: NO}",
               "requirements");
}

// One library shape each; what the library holds afterwards.
TEST_P(SketchStructure, LibraryItemsByStyle)
{
    // The library is compared as a whole tree, so a row fails when its item lands in the wrong
    // list and also when an extra item appears.
    struct Case {
        const char* what;
        DGTreeRef style;
        const char* library;
    };
    const DGTreeRef black = color(0, 0, 0, 1);
    // The numbers 2, 3 and 4 become offset width 2, offset height 3 and radius 4 in the item
    // below. The colour's alpha of 0.5 stays inside the colour, and the item's own opacity is 1.
    const DGTreeRef shadowOnly = shadow(color(0, 0, 0, 0.5), 2, 3, 4);
    const char* shadowItem = "LooksmithLibrary{colors: [], gradients: [], shadows: [LibraryShadow{name: \"Item\", identifier: \"Item\", "
                             "isLocal: NO, color: ColorFromSketchColor{color: SketchColor{hue: 0, saturation: 0, brightness: 0, alpha: "
                             "0.5}}, opacity: 1, offset: Size{width: 2, height: 3}, radius: 4}]}";
    const char* nothing = "LooksmithLibrary{colors: [], gradients: [], shadows: []}";
    // A layer gives at most one item, and an ambiguous style gives none. One solid fill is a
    // colour; two fills or two shadows are nothing. A fill with alpha 0 counts as absent, so the
    // shadow beside it is taken, but at alpha 0.5 the fill counts and the pair gives nothing. A
    // linear gradient gives way to a shadow, and a radial gradient alone is not taken.
    const Case cases[] = {
        {"white fill", style({.fills = sequence({fill(color(0, 0, 1, 1))})}),
         "LooksmithLibrary{colors: [LibraryColor{name: \"Item\", identifier: \"Item\", isLocal: NO, value: ColorFromSketchColor{color: "
         "SketchColor{hue: 0, saturation: 0, brightness: 1, alpha: 1}}}], gradients: [], shadows: []}"},
        {"two fills", style({.fills = sequence({fill(black), fill(black)})}), nothing},
        {"two shadows", style({.outerShadows = sequence({shadowOnly, shadowOnly})}), nothing},
        {"clear fill and shadow", style({.fills = sequence({fill(color(0, 0, 0, 0))}), .outerShadows = sequence({shadowOnly})}), shadowItem},
        {"half-clear fill and shadow", style({.fills = sequence({fill(color(0, 0, 0, 0.5))}), .outerShadows = sequence({shadowOnly})}),
         nothing},
        {"no fill and shadow", style({.outerShadows = sequence({shadowOnly})}), shadowItem},
        {"linear gradient and shadow", style({.fills = sequence({fill(linearGradient())}), .outerShadows = sequence({shadowOnly})}),
         shadowItem},
        {"radial gradient alone", style({.fills = sequence({fill(circularGradient())})}), nothing},
    };
    for (const Case& c : cases) {
        // The layer's name, "Item", serves as both name and identifier of the library entry, so
        // the expected texts repeat it.
        const DGTreeRef input = document(sequence(
            {page("Page", sequence({artboard({.name = "Library", .isLibrary = true, .layers = sequence({shapeLayer("Item", c.style)})})}))}));
        expectTree(library(input).get(), c.library, c.what);
    }
    // A linear gradient alone is a gradient item, its stops waiting for the
    // gradients module.
    const DGTreeRef gradientInput = document(sequence({page(
        "Page", sequence({artboard({.name = "Library",
                                    .isLibrary = true,
                                    .layers = sequence({shapeLayer("Item", style({.fills = sequence({fill(linearGradient())})}))})})}))}));
    const auto gradients = appleFound(library(gradientInput).get(), u"SketchLibraryGradient");
    ASSERT_EQ(gradients.size(), 1u);
    EXPECT_TRUE(appleFound(gradients[0].get(), u"SplitSketchGradientStops").size() == 1u);
}

TEST_P(SketchStructure, WhichLibraryArtboardIsUsed)
{
    // The boards differ only in the name of their one white layer, so the name of the resulting
    // colour shows which board was used.
    const auto libraryBoard = [](const char* item) {
        return artboard({.name = "Library",
                         .isLibrary = true,
                         .layers = sequence({shapeLayer(item, style({.fills = sequence({fill(color(0, 0, 1, 1))})}))})});
    };
    const auto colorName = [&](const DGTreeRef& input) {
        const auto colors = appleFound(library(input).get(), u"LibraryColor");
        // Any count other than one gives "?", so merging two boards into one library fails as
        // clearly as finding none.
        return colors.size() == 1 ? appleChild(colors[0].get(), "name")->string().value_or(QString()).toStdString() : std::string("?");
    };
    // Within one page the last library board wins.
    EXPECT_EQ(colorName(document(sequence({page("One", sequence({libraryBoard("First"), libraryBoard("Second")}))}))), "Second");
    // Across pages the first page that has a library board wins. A page without one is passed
    // over, so "Later" is found on the second page here, while below "Early" on the first page
    // hides it.
    EXPECT_EQ(colorName(document(sequence({page("One", sequence({shapeLayer("Loose")})), page("Two", sequence({libraryBoard("Later")}))}))),
              "Later");
    EXPECT_EQ(colorName(document(sequence({page("One", sequence({libraryBoard("Early")})), page("Two", sequence({libraryBoard("Later")}))}))),
              "Early");
}

TEST_P(SketchStructure, RequirementsOfTheClassTree)
{
    struct Case {
        const char* what;
        DGTreeRef input;
        const char* requirements;
    };
    // Each flag has its own trigger: a resizable canvas turns on resizingBehaviorEnum, and a
    // shadow in the library turns on oneLineShadows. The plain document shows that both are NO
    // otherwise.
    const Case cases[] = {
        {"plain", document(sequence({page("Page")})), "LooksmithRequirements{oneLineShadows: NO, resizingBehaviorEnum: NO}"},
        {"resizable canvas", document(sequence({page("Page", sequence({artboard({.settings = methodSettings(true, false, true)})}))})),
         "LooksmithRequirements{oneLineShadows: NO, resizingBehaviorEnum: YES}"},
        {"library shadow",
         document(sequence({page("Page", sequence({artboard({.name = "Library",
                                                              .isLibrary = true,
                                                              .layers = sequence({shapeLayer("Shadow", style({.outerShadows = sequence(
                                                                                                                  {shadow(color(0, 0, 0, 1), 1, 1, 1)})}))})})}))})),
         "LooksmithRequirements{oneLineShadows: YES, resizingBehaviorEnum: NO}"},
    };
    for (const Case& c : cases) {
        // The requirements are read from the composed tree, so each document has to go through
        // pruning and then composing.
        const DGTreeRef composed = run.compose(run.prune(c.input.get()).get());
        ASSERT_TRUE(composed && composed->asNode(u"Looksmith")) << c.what << appleDrawingText(composed);
        expectTree(appleChild(composed.get(), "requirements"), c.requirements, c.what);
        // SketchLibraryLayers is an intermediate node and must not survive composing.
        EXPECT_TRUE(appleFound(composed.get(), u"SketchLibraryLayers").empty()) << c.what;
    }
}

TEST_P(SketchStructure, BlendingColoursAndBackgrounds)
{
    // Each row holds a label, the input and the composed result. Content at full alpha in normal
    // mode needs only a saved drawing state. Alpha 0.5 or another blend mode adds a transparency
    // layer, with alpha and mode set before it opens so that they apply to the group as a whole. A
    // given rectangle is passed on to that layer. X and R are filler nodes that pass through
    // unchanged. A null or absent background colour composes to nothing.
    appledrawing::expectAppleComposed(
        run, {
                 {"no alpha", "SketchBlendingContext{content: X{}}", "NestedDrawingState{content: X{}}"},
                 {"alpha 1 normal", "SketchBlendingContext{alpha: 1, blendMode: BlendModeNormal{}, content: X{}}",
                  "NestedDrawingState{content: X{}}"},
                 {"alpha 0.5", "SketchBlendingContext{alpha: 0.5, content: X{}}",
                  "NestedDrawingState{content: [ApplyAlpha{alpha: 0.5}, ApplyBlendMode{}, TransparencyLayer{content: X{}}]}"},
                 {"alpha 0.5 bounded", "SketchBlendingContext{alpha: 0.5, rectangle: R{}, content: X{}}",
                  "NestedDrawingState{content: [ApplyAlpha{alpha: 0.5}, ApplyBlendMode{}, TransparencyLayer{rectangle: R{}, content: X{}}]}"},
                 {"mode not normal", "SketchBlendingContext{alpha: 1, blendMode: BlendModeMultiply{}, content: X{}}",
                  "NestedDrawingState{content: [ApplyAlpha{alpha: 1}, ApplyBlendMode{blendMode: BlendModeMultiply{}}, "
                  "TransparencyLayer{content: X{}}]}"},
                 {"colour", "ColorFromSketchColor{color: SketchColor{hue: 0.3, saturation: 1, brightness: 1, alpha: 1}}",
                  "DetectSystemColorHSB{hue: 0.3, saturation: 1, brightness: 1, alpha: 1}"},
                 {"background colour", "SketchApplyBackgroundColor{backgroundColor: SketchColor{hue: 0, saturation: 0, brightness: 0, alpha: 1}}",
                  "[CallMethodStatement{receiver: DetectSystemColorHSB{hue: 0, saturation: 0, brightness: 0, alpha: 1}, name: \"setFill\"}, "
                  "ApplyRectangularFill{rectangle: ClippingRectangle{}}]"},
                 {"background null", "SketchApplyBackgroundColor{backgroundColor: null}", ""},
                 {"background absent", "SketchApplyBackgroundColor{}", ""},
             });
    // This node is checked by unparsing, since its result is a piece of text and not another tree
    // to draw.
    const DGTreeRef scale = run.unparse(ruleTree(QStringLiteral("SketchResizedScale{}")).get());
    expectTree(scale.get(), "\"resizedScale\"", "resized scale");
}

// Each masked run of a layer list stands in the scope of its mask; a
// mask or a breaking layer closes the open scope (an ownerless empty one
// when none is open), a breaking layer stays in its place.
TEST_P(SketchStructure, LayerListsResolveIntoMaskScopes)
{
    // what, the layers ("" for an absent list), the resolved list.
    const std::string m = "SketchShapeLayer{name: \"M\", isClipMask: YES, isAlphaMask: NO, breaksMask: NO}";
    // M is a clip mask and N an alpha mask, so the "two masks" row shows that either flag opens a
    // scope.
    const std::string n = "SketchShapeLayer{name: \"N\", isClipMask: NO, isAlphaMask: YES, breaksMask: NO}";
    const std::string ownerless = "SketchMaskScope{owner: null, layers: []}";
    // In "two masks" the list is M, A, N, B. M finds no open scope, so an ownerless empty one is
    // written first, and then M's scope collects A. N closes that scope, which is open, so no
    // second ownerless one appears, and N's scope collects B. After a breaking layer nothing is
    // open, so later layers stay loose in the list. A list without masks or breaks comes out
    // unchanged.
    const std::string cases[][3] = {
        {"a mask in the middle", "[Layer{n: \"A\"}, " + m + ", Layer{n: \"B\"}, Layer{n: \"C\"}]",
         "[Layer{n: \"A\"}, " + ownerless + ", SketchMaskScope{owner: " + m + ", layers: [Layer{n: \"B\"}, Layer{n: \"C\"}]}]"},
        {"two masks", "[" + m + ", Layer{n: \"A\"}, " + n + ", Layer{n: \"B\"}]",
         "[" + ownerless + ", SketchMaskScope{owner: " + m + ", layers: [Layer{n: \"A\"}]}, SketchMaskScope{owner: " + n +
             ", layers: [Layer{n: \"B\"}]}]"},
        {"a breaking layer", "[" + m + ", Layer{n: \"A\"}, Layer{n: \"K\", breaksMask: YES}, Layer{n: \"B\"}]",
         "[" + ownerless + ", SketchMaskScope{owner: " + m + ", layers: [Layer{n: \"A\"}]}, Layer{n: \"K\", breaksMask: YES}, Layer{n: \"B\"}]"},
        {"a break marker", "[" + m + ", Layer{n: \"A\"}, SketchBreakMask{}, Layer{n: \"B\"}]",
         "[" + ownerless + ", SketchMaskScope{owner: " + m + ", layers: [Layer{n: \"A\"}]}, SketchBreakMask{}, Layer{n: \"B\"}]"},
        {"a marker first", "[SketchBreakMask{}, Layer{n: \"A\"}]", "[" + ownerless + ", SketchBreakMask{}, Layer{n: \"A\"}]"},
        {"a mask last", "[Layer{n: \"A\"}, " + m + "]", "[Layer{n: \"A\"}, " + ownerless + ", SketchMaskScope{owner: " + m + ", layers: []}]"},
        {"a mask that also breaks opens its own scope",
         "[" + m + ", Layer{n: \"A\"}, SketchShapeLayer{name: \"X\", isClipMask: YES, breaksMask: YES}, Layer{n: \"B\"}]",
         "[" + ownerless + ", SketchMaskScope{owner: " + m +
             ", layers: [Layer{n: \"A\"}]}, SketchMaskScope{owner: SketchShapeLayer{name: \"X\", isClipMask: YES, breaksMask: YES}, "
             "layers: [Layer{n: \"B\"}]}]"},
        {"no masks", "[Layer{n: \"A\"}, SketchShapeLayer{name: \"S\", isClipMask: NO, isAlphaMask: NO}, Layer{n: \"B\"}]",
         "[Layer{n: \"A\"}, SketchShapeLayer{name: \"S\", isClipMask: NO, isAlphaMask: NO}, Layer{n: \"B\"}]"},
        {"a single layer", "Layer{n: \"A\"}", "[Layer{n: \"A\"}]"},
        {"an empty list", "[]", "[]"},
        {"an absent list", "", "[]"},
        // A group breaks, and is never a mask whatever its flags.
        {"a breaking group", "[" + m + ", Layer{n: \"A\"}, SketchGroupLayer{name: \"G\", breaksMask: YES, isClipMask: YES}, Layer{n: \"B\"}]",
         "[" + ownerless + ", SketchMaskScope{owner: " + m +
             ", layers: [Layer{n: \"A\"}]}, SketchGroupLayer{name: \"G\", breaksMask: YES, isClipMask: YES}, Layer{n: \"B\"}]"},
        {"a group flagged as mask", "[SketchGroupLayer{name: \"G\", isClipMask: YES, isAlphaMask: YES}, Layer{n: \"A\"}]",
         "[SketchGroupLayer{name: \"G\", isClipMask: YES, isAlphaMask: YES}, Layer{n: \"A\"}]"},
    };
    for (const auto& c : cases) {
        // An empty text stands for a collection without a layers child, which differs from the
        // "[]" row, where the child is present but empty. Both must resolve to an empty list.
        const std::string input = c[1].empty() ? "SketchLayerCollection{}" : "SketchLayerCollection{layers: " + c[1] + "}";
        const DGTreeRef tree = ruleTree(QString::fromStdString(input));
        ASSERT_TRUE(tree) << c[0];
        const DGTreeRef resolved = run.prune(tree.get());
        const DGTreeRef expected = ruleTree(QString::fromStdString(c[2]));
        ASSERT_TRUE(expected) << c[0];
        // Both sides go through the same flattening first, so the nesting of lists does not decide
        // the comparison, only the items and their order.
        EXPECT_TRUE(DGTree::equal(appledrawing::appleDrawingFlat(resolved), appledrawing::appleDrawingFlat(expected)))
            << c[0] << "\ngave: " << appleDrawingText(resolved) << "\nwanted: " << appleDrawingText(expected);
    }
}

// The page's loose layers pass two collections, its artboard's and its
// canvas's: the second pass leaves the scopes of the first as they are.
TEST_P(SketchStructure, LooseLayersResolveOnce)
{
    // The mask comes first and one plain layer follows, so a single pass gives two scopes: the
    // ownerless one and the mask's, which holds "Inside".
    const DGTreeRef mask = with(shapeLayer("Mask"), {{"isClipMask", boolean(true)}});
    const auto found = desks(document(sequence({page("Page", sequence({mask, shapeLayer("Inside")}))})));
    ASSERT_EQ(found.size(), 1u);
    const auto scopes = appleFound(found[0].get(), u"SketchMaskScope");
    // A second pass that resolved the list again would change this count, so exactly two scopes
    // must remain.
    ASSERT_EQ(scopes.size(), 2u) << appleDrawingText(found[0].get());
    std::size_t owned = 0;
    for (const DGTreeRef& scope : scopes) {
        // The ownerless scope has a null value as its owner, which is not a SketchShapeLayer node,
        // so only the mask's own scope is counted and checked.
        if (appleChild(scope.get(), "owner")->asNode(u"SketchShapeLayer")) {
            ++owned;
            EXPECT_EQ(appleFound(appleChild(scope.get(), "layers"), u"SketchShapeLayer").size(), 1u);
        }
    }
    EXPECT_EQ(owned, 1u);
    // No collection node may be left over, which shows that the outer and the inner one were both
    // resolved.
    EXPECT_TRUE(appleFound(found[0].get(), u"SketchLayerCollection").empty());
}

// Runs every test above once for each target in kDesignTargets. Without this line the
// parameterised tests would have no values to run with.
INSTANTIATE_TEST_SUITE_P(AppleTargets, SketchStructure, ::testing::ValuesIn(kDesignTargets));

} // namespace
