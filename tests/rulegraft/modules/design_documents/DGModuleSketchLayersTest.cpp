// The design-document shapes module's other layers: groups, image layers
// and symbol instances, text layers, and the drawing of outline and alpha
// masks; as trees of the module alone and as printed code, under every
// Apple target of the style class.
#include "rulegraft/modules/design_documents/DesignChecks.h"

#include <algorithm>

// Named, so that no unity batch meets its helpers beside another file's.
namespace sketchlayersTest {

using namespace designtrees;

namespace {

// Checks how Sketch groups, bitmap layers, symbol instances, text layers and mask scopes are
// turned into drawing statements. Small builders write layers and expected trees in the rule
// notation; layersSame brings both sides to one plain form and compares them. The fixture holds
// three runs over one configuration: one composes with few modules, one prunes layer lists into
// mask scopes, and one prints with every module. Tree tests therefore show the composed
// statements, and the printed tests show the same cases as Swift or Objective-C text. Printing
// does not prune, so layer lists with masks must go through resolved first.
const std::string kRed = "SketchColor{hue: 0, saturation: 1, brightness: 1, alpha: 1}";
// Used for the shadows after the first, so a case that picked the wrong shadow would show this
// colour instead of kRed.
const std::string kBlue = "SketchColor{hue: 0.6, saturation: 1, brightness: 1, alpha: 0.5}";

// The offset text carries its own trailing comma, so passing an empty text drops the key and
// leaves valid notation. The numbers come back in the expectations: offset 2 by 3 and blur radius
// 4. The spread of 1 appears in none of them.
std::string layersShadow(const std::string& color, const char* offset = "offset: Point{x: 2, y: 3}, ")
{
    return "SketchShadow{isEnabled: YES, color: " + color + ", " + offset +
           "blurRadius: 4, spread: 1, blendMode: BlendModeNormal{}}";
}

std::string layersStroke(const std::string& paint, double width = 2)
{
    char number[32];
    // With %g a width of 2 is written "2" and not "2.000000", and six significant digits fit the
    // buffer easily.
    std::snprintf(number, sizeof number, "%g", width);
    return std::string("SketchStroke{isEnabled: YES, width: ") + number + ", position: SketchStrokePositionCenter{}, paint: " + paint + "}";
}

// The stops may stay empty, as the tests ask only whether a border's paint is a gradient or a
// plain colour.
const std::string kGradient = "SketchLinearGradient{stops: [], from: Point{x: 0.5, y: 0}, to: Point{x: 0.5, y: 1}}";

// The tree as the printer sees it: nested sequences spliced, a run of
// texts (a template's pieces) as one text, an empty list as no child;
// `Slot{n}` in an expectation stands for fillers[n].
DGTreeRef layersPlain(const DGTree* tree, const std::vector<DGTreeRef>& fillers = {})
{
    // Flattening comes before the slots are filled, so a filler that is itself a list would stay
    // nested where its slot stood. The fillers used here are single layers' sections.
    const DGTreeRef flat = appleDrawingFlat(tree);
    if (!flat)
        return flat;
    if (const DGNode* node = flat->asNode()) {
        // Slot{n: 1} is replaced by fillers[1]. The index is checked by at, which throws when an
        // expectation names a slot that was not handed over. The filler is brought to the plain
        // form too, but without fillers of its own, so it must not contain slots.
        if (node->treeClass()->type() == u"Slot")
            return layersPlain(fillers.at(std::size_t(node->child(DGKey(u"n"))->real())).get());
        return DGNodeMapChanged(node, [&](DGKey, const DGTree* child) -> DGTreeRef {
            const DGTreeRef plain = layersPlain(child, fillers);
            // Makes "attributes: []" equal to a node without attributes, on both sides of a
            // comparison, so an expectation need not know which of the two a rule leaves behind.
            if (plain && plain->kind() == DGTreeClass::Kind::Sequence && plain->asSequence()->count() == 0)
                return DGTreeRef();
            return plain;
        });
    }
    if (flat->kind() != DGTreeClass::Kind::Sequence)
        return flat;
    const DGRef<DGSequence> elements = flat->asSequence();
    QString joined;
    // Starts false for an empty list, which would otherwise turn into an empty text rather than
    // stay an empty list.
    bool texts = elements->count() > 0;
    for (const DGTree* element : *elements) {
        const std::optional<QString> piece = element->string();
        // Once one element is not a text, the flag stays false for the rest of the loop and what
        // was joined so far is dropped. A title made of "Mask" and " (Outline Mask)" becomes the
        // one text "Mask (Outline Mask)", while a list that mixes texts and nodes keeps its
        // elements.
        texts = texts && element->kind() == DGTreeClass::Kind::String && piece;
        if (texts)
            joined += *piece;
    }
    if (texts)
        return DGString::createWithString(joined);
    return DGSequenceMapChanged(elements.get(), [&](std::size_t, const DGTree* element) { return layersPlain(element, fillers); });
}

// Reads the expectation from the rule notation and compares it with the tree after both went
// through layersPlain. The fillers apply to the expectation alone, since real output has no slots.
void layersSame(const DGTree* tree, const std::string& wanted, const std::string& what, const std::vector<DGTreeRef>& fillers = {})
{
    const DGTreeRef written = ruleTree(QString::fromStdString(wanted));
    // Keeps a misspelt expectation from being compared as a null tree. A fatal check leaves only
    // this helper, so the calling test goes on with its next case.
    ASSERT_TRUE(written) << what << ": " << wanted;
    const DGTreeRef expected = layersPlain(written.get(), fillers);
    const DGTreeRef plain = layersPlain(tree);
    EXPECT_TRUE(DGTree::equal(plain, expected)) << what << "\ngave: " << appleDrawingText(plain) << "\nwanted: " << appleDrawingText(expected);
}

// The group "Group" centred on (50, 30), 20 by 10, unrotated, holding one
// image layer (whose section is a single warning, so the expectations stay
// short), with the given style entries.
std::string layersGroup(const std::string& style, const char* layers = "[SketchBitmapLayer{name: \"Picture\", isVisible: YES, breaksMask: NO}]")
{
    std::string group = "SketchGroupLayer{name: \"Group\", isVisible: YES, breaksMask: NO, center: Point{x: 50, y: 30}, bounds: Rectangle{x: "
                        "0, y: 0, width: 20, height: 10}, rotation: 0, isFlippedX: NO, isFlippedY: NO, style: SketchStyle{" +
                        style + "}";
    // An empty text leaves the layers key out altogether, which is how the tests make a group
    // without children.
    if (*layers)
        group += std::string(", layers: ") + layers;
    return group + "}";
}

// The group's origin is its centre less half its size: 50 - 20/2 = 40 and 30 - 10/2 = 25. With no
// rotation or flip, that single offset is the whole placement.
const std::string kGroupContent = "ApplyTransform{offset: Point{x: 40, y: 25}}, BlankLine{}, SectionList{sections: [CommentedSection{title: "
                                  "\"Picture\", extraLine: NO, content: Warning{message: \"Image layers are not supported.\"}}]}";

// The shadow exists in two forms, and the choice between them is still open in the composed tree.
// The scaled form multiplies the offset's 2 and 3 and the radius 4 by ResizedShadowScale and
// leaves the colour as it is; GroupsPrinted checks which form a fixed and a resizable method
// print.
std::string layersGroupShadowSetting(const std::string& color)
{
    const std::string cg = "ColorGetCGColor{color: ColorFromSketchColor{color: " + color + "}}";
    return "AlternateApplyShadowForResizableMethod{original: ApplyShadowComponents{color: " + cg +
           ", offset: Size{width: 2, height: 3}, blurRadius: 4}, scaled: ApplyShadowComponents{isMultiline: YES, color: " + cg +
           ", offset: Size{width: Multiply{left: 2, right: ResizedShadowScale{}}, height: Multiply{left: 3, right: ResizedShadowScale{}}}, "
           "blurRadius: Multiply{left: 4, right: ResizedShadowScale{}}}}";
}

// A text layer "Title" centred on (60, 40) with the given placement keys,
// size and style entries.
std::string layersText(const std::string& placement, const std::string& style = "", const char* size = "width: 100, height: 20")
{
    // With the default size the layer's origin is (60 - 100/2, 40 - 20/2) = (10, 30), the point
    // that the unrotated expectations draw at.
    std::string layer = "SketchTextLayer{name: \"Title\", identifier: \"Title\", isVisible: YES, breaksMask: NO, center: Point{x: 60, y: 40}, "
                        "bounds: Rectangle{x: 0, y: 0, " +
                        std::string(size) + "}, text: AttributedString{string: String{content: \"Hello\"}, attributes: []}";
    // Rotation, flips and automatic width all come in through this text; the separator is written
    // only with it, so an empty placement leaves no stray comma.
    if (!placement.empty())
        layer += ", " + placement;
    return layer + ", style: SketchStyle{" + style + "}}";
}

// The string is built under the layer's identifier before anything else, because the attribute
// statements and the drawing refer to it by the name "Title".
const std::string kBuildText = "BuildAttributedText{identifier: \"Title\", text: AttributedString{string: String{content: \"Hello\"}, attributes: []}}";
// The rectangle is taller than the layer's bounds: 20 becomes 22 here, and TextPlacement expects
// 11 for 10 and 17 for 15. All three fit a tenth more, brought up to a whole number (15 gives
// 16.5, then 17).
const std::string kTextInPlace = "DrawAttributedText{identifier: \"Title\", rectangle: Rectangle{x: 10, y: 30, width: 100, height: 22}}";

// The shadow object lives in a scope of its own, so the name "shadow" does not reach the code
// around it. The order inside matters: the base declarations must come before the offset that is
// computed from them, and the attribute is added once colour, offset and radius are set.
std::string layersTextShadowScope(const std::string& color)
{
    return "DetachedScope{content: [Declaration{type: TypeShadow{}, identifier: \"shadow\", value: MakeShadow{}}, ShadowSetColor{shadow: "
           "\"shadow\", color: ColorFromSketchColor{color: " +
           color +
           "}}, SketchShadowAbsoluteBaseDeclarations{x: 2, y: 3, blurRadius: 4}, ShadowSetOffset{shadow: \"shadow\", offset: "
           "SketchShadowAbsoluteOffset{}}, ShadowSetRadius{shadow: \"shadow\", radius: SketchShadowAbsoluteBlurRadius{blurRadius: 4}}, "
           "AddAttribute{identifier: \"Title\", name: StringAttributeShadow{}, value: \"shadow\"}]}";
}

// A mask owner "Mask", centred on (50, 30), 20 by 10, with the given
// placement.
DGTreeRef layersOwner(bool outline, double rotation = 0, bool flippedX = false, bool visible = true)
{
    // Just one of the two mask flags is written, chosen by the outline argument. The centre and
    // size are those of layersGroup, so the owner's unrotated offset is again (40, 25).
    return with(shapeLayer("Mask"), {{outline ? "isClipMask" : "isAlphaMask", boolean(true)},
                                     {"isVisible", boolean(visible)},
                                     {"center", DGPointTree(50, 30)},
                                     {"bounds", DGRectangleTree(0, 0, 20, 10)},
                                     {"rotation", number(rotation)},
                                     {"isFlippedX", boolean(flippedX)},
                                     {"isFlippedY", boolean(false)}});
}

// Writes rotation 0 and both flips out in full. For text layers, TextPlacement shows that a
// missing rotation leads to the general form instead of the single offset.
DGTreeRef layersPlaced(const char* name)
{
    return with(shapeLayer(name), {{"rotation", number(0)}, {"isFlippedX", boolean(false)}, {"isFlippedY", boolean(false)}});
}

// Counts matches that do not overlap, since each search starts behind the last match. The part
// must not be empty, because the search would then never move forward.
std::size_t layersCount(const std::string& text, const std::string& part)
{
    std::size_t count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size()))
        ++count;
    return count;
}

// googletest makes a new fixture for each test and target, so the runs are not shared between
// tests. The configuration has to stay the first member: the three runs below are built from it by
// their default initialisers, which run in the order of declaration.
class SketchLayers : public ::testing::TestWithParam<std::uint64_t> {
protected:
    DGConfigurationPtr configuration = designConfiguration(GetParam());
    // Few modules, so the expectations show the statements that composing leaves behind, before
    // modules for a language or a framework have changed them.
    ModuleRun composing = ModuleRun::withModules({QStringLiteral("DGModule_Sketch_Shapes"), QStringLiteral("DGModule_Code_Math")}, {},
                                                 configuration);
    // The structure module joins in here; this run turns a mask owner and the layers after it into
    // one scope.
    ModuleRun pruning =
        ModuleRun::withModules({QStringLiteral("DGModule_Sketch_Structure"), QStringLiteral("DGModule_Sketch_Shapes")}, {}, configuration);
    ModuleRun everything = ModuleRun::everyModule(configuration);

    DGTreeRef composed(const std::string& input) const
    {
        const DGTreeRef tree = ruleTree(QString::fromStdString(input));
        // Not fatal: an input the reader rejects is reported with its text, and the null tree
        // still goes on to the run.
        EXPECT_TRUE(tree) << input;
        return composing.compose(tree.get());
    }
    // The layers as the pruning leaves them (mask scopes resolved).
    DGTreeRef resolved(std::initializer_list<DGTreeRef> layers) const { return pruning.prune(layerCollection(sequence(layers)).get()); }
    // Composes, unparses and prints, but does not prune. A list that holds a mask has to be passed
    // through resolved before it comes here.
    std::string printed(const DGTree* tree) const { return everything.print(tree).toStdString(); }
    std::string printed(const std::string& input) const { return printed(ruleTree(QString::fromStdString(input)).get()); }
    bool swift() const { return configuration->isSwift(); }
};

// The statements as code: so far only the UIKit forms of these statements
// are printed, so these cases run for the UIKit targets.
class SketchLayersPrintedForUIKit : public SketchLayers {};

// Opacity, blend mode and the first outer shadow pick the group's form;
// nothing else of its style is read.
TEST_P(SketchLayers, GroupForms)
{
    const std::string shadow = layersShadow(kRed);
    // The shadow is set first and the group's content follows in one transparency layer. Core
    // Graphics composites such a layer as a single object, so the shadow falls from the whole
    // group and not from each shape in it.
    const std::string shadowed = "[" + layersGroupShadowSetting(kRed) + ", TransparencyLayer{content: [" + kGroupContent + "]}]";
    // The one form with a scope of its own around the saved state, and the one that ends its
    // content with a blank line. The expectations of the shadow and blending forms below have
    // neither.
    const std::string plain = "DetachedScope{content: NestedDrawingState{content: [" + kGroupContent + ", BlankLine{}]}}";
    struct Case {
        const char* what;
        std::string style;
        std::string content; // the section's content
    };
    // The outer form depends on opacity and mode: exactly 1 and normal gives a nested drawing
    // state, anything else, even two missing keys, a blending context that repeats just the keys
    // the style has. The first outer shadow decides the inside: with an offset it adds the shadow
    // setting and the transparency layer. Without an offset it still selects the nested state, but
    // sets no shadow and opens no layer. An empty shadow list counts as no shadow.
    const Case cases[] = {
        {"opaque and normal", "opacity: 1, blendMode: BlendModeNormal{}", plain},
        {"one shadow", "opacity: 1, blendMode: BlendModeNormal{}, outerShadows: [" + shadow + "]",
         "NestedDrawingState{content: " + shadowed + "}"},
        {"three shadows: the first", "opacity: 1, blendMode: BlendModeNormal{}, outerShadows: [" + shadow + ", " + layersShadow(kBlue) + ", " +
                                        layersShadow(kBlue) + "]",
         "NestedDrawingState{content: " + shadowed + "}"},
        {"empty shadow list", "opacity: 1, blendMode: BlendModeNormal{}, outerShadows: []", plain},
        {"a first shadow without offset", "opacity: 1, blendMode: BlendModeNormal{}, outerShadows: [" + layersShadow(kRed, "") + "]",
         "NestedDrawingState{content: [" + kGroupContent + "]}"},
        {"translucent", "opacity: 0.4, blendMode: BlendModeNormal{}",
         "SketchBlendingContext{alpha: 0.4, blendMode: BlendModeNormal{}, content: [" + kGroupContent + "]}"},
        {"translucent with a shadow", "opacity: 0.4, blendMode: BlendModeNormal{}, outerShadows: [" + shadow + "]",
         "SketchBlendingContext{alpha: 0.4, blendMode: BlendModeNormal{}, content: " + shadowed + "}"},
        {"another mode", "opacity: 1, blendMode: BlendModeMultiply{}",
         "SketchBlendingContext{alpha: 1, blendMode: BlendModeMultiply{}, content: [" + kGroupContent + "]}"},
        {"neither opacity nor mode", "", "SketchBlendingContext{content: [" + kGroupContent + "]}"},
        {"fills, borders, inner shadows and blur",
         "opacity: 1, blendMode: BlendModeNormal{}, fills: [SketchFill{isEnabled: YES, paint: " + kRed + "}], strokes: [" +
             layersStroke(kRed) + "], innerShadows: [" + shadow + "], blur: SketchGaussianContentBlur{isEnabled: YES, radius: 4}",
         plain},
    };
    for (const Case& c : cases)
        layersSame(composed(layersGroup(c.style)).get(), "CommentedSection{title: \"Group\", extraLine: NO, content: " + c.content + "}",
                   c.what);

    // Without children the list has no sections (printed "Empty.").
    layersSame(composed(layersGroup("opacity: 1, blendMode: BlendModeNormal{}", "")).get(),
               "CommentedSection{title: \"Group\", extraLine: NO, content: DetachedScope{content: NestedDrawingState{content: "
               "[ApplyTransform{offset: Point{x: 40, y: 25}}, BlankLine{}, SectionList{}, BlankLine{}]}}}",
               "no children");
    // Rotated groups are placed like shapes.
    layersSame(appleChild(composed("SketchGroupSectionContent{content: " +
                                   std::string("SketchShapeTransformation{center: Point{x: 50, y: 30}, bounds: Rectangle{x: 0, y: 0, "
                                               "width: 20, height: 10}, rotation: 90, isFlippedX: NO, isFlippedY: NO}}"))
                              .get(),
                          "content"),
               "[ApplyTransform{offset: Point{x: 50, y: 30}}, ApplyTransform{scale: Scale{horizontal: 1, vertical: 1}}, "
               "ApplyTransform{rotation: 270}, ApplyTransform{offset: Point{x: -10, y: -5}}]",
               "rotated");
}

// Bitmap layers and symbol instances have no drawing of their own: each becomes a section under
// its name whose content is a warning, so the generated code still shows where the layer stood.
TEST_P(SketchLayers, UntranslatedLayerKinds)
{
    layersSame(composed("SketchBitmapLayer{name: \"Photo\", isVisible: YES, breaksMask: NO}").get(),
               "CommentedSection{title: \"Photo\", extraLine: NO, content: Warning{message: \"Image layers are not supported.\"}}", "bitmap");
    layersSame(composed("SketchSymbolInstance{name: \"Button\"}").get(),
               "CommentedSection{title: \"Button\", extraLine: NO, content: Warning{message: \"New symbols are not supported.\"}}", "symbol");
    // The layers around them are drawn as usual.
    const auto bitmap = [](const char* name) {
        // Made as a node by hand, because resolved takes a list of trees and not rule texts.
        return with(DGNode::createWithChildren(u"SketchBitmapLayer", {{DGKey(u"name"), text(name)}}),
                    {{"isVisible", boolean(true)}, {"breaksMask", boolean(false)}});
    };
    const std::string both =
        printed(resolved({bitmap("Before"), DGNode::createWithChildren(u"SketchSymbolInstance", {{DGKey(u"name"), text("Button")}}), bitmap("After")})
                    .get());
    // The positions prove the order of the three layers. A missing "Before" or warning already
    // breaks one of the two comparisons, as find then answers the largest value. A missing "After"
    // would pass as the largest one, so it needs the extra test.
    const std::size_t before = both.find("Before"), warning = both.find("New symbols are not supported."), after = both.find("After");
    EXPECT_TRUE(before < warning && warning < after && after != std::string::npos) << both;
    // One warning line stands in the code for each bitmap. The generation's result is different:
    // WarningsReachTheResult expects equal messages there once.
    EXPECT_EQ(layersCount(both, "Image layers are not supported."), 2u) << both;
}

// Where and how the string is drawn.
TEST_P(SketchLayers, TextPlacement)
{
    // Both flips belong to the unrotated form: the flipped case below has rotation 0 and still
    // takes the general form.
    const char* const unrotated = "rotation: 0, isFlippedX: NO, isFlippedY: NO";
    struct Case {
        const char* what;
        std::string placement;
        const char* size;
        std::string drawing; // the blending context's content
    };
    const char* const wide = "width: 100, height: 20";
    // Automatic width draws at a point, a fixed width in a rectangle. A rotation of 0 or 360
    // without flips needs no transformation, so the origin (10, 30) is used directly. Otherwise
    // the context is moved to the centre, scaled by 1 or -1, turned by 360 less the rotation (45
    // gives 315, 0 gives 360) and moved back by half the size, after which the text is drawn at
    // (0, 0). For 100 by 15 that last move is (-50, -7.5).
    const Case cases[] = {
        {"unrotated", unrotated, wide, kTextInPlace},
        {"auto width", std::string(unrotated) + ", usesAutoWidth: YES", wide, "DrawAttributedText{identifier: \"Title\", point: Point{x: 10, y: 30}}"},
        {"auto width off", std::string(unrotated) + ", usesAutoWidth: NO", wide, kTextInPlace},
        {"a full turn", "rotation: 360, isFlippedX: NO, isFlippedY: NO", wide, kTextInPlace},
        {"rotated, 10 high", "rotation: 45, isFlippedX: NO, isFlippedY: NO", "width: 100, height: 10",
         "[ApplyTransform{offset: Point{x: 60, y: 40}}, ApplyTransform{scale: Scale{horizontal: 1, vertical: 1}}, ApplyTransform{rotation: "
         "315}, ApplyTransform{offset: Point{x: -50, y: -5}}, DrawAttributedText{identifier: \"Title\", rectangle: Rectangle{x: 0, y: 0, "
         "width: 100, height: 11}}]"},
        {"flipped, 15 high", "rotation: 0, isFlippedX: NO, isFlippedY: YES", "width: 100, height: 15",
         "[ApplyTransform{offset: Point{x: 60, y: 40}}, ApplyTransform{scale: Scale{horizontal: 1, vertical: -1}}, ApplyTransform{rotation: "
         "360}, ApplyTransform{offset: Point{x: -50, y: -7.5}}, DrawAttributedText{identifier: \"Title\", rectangle: Rectangle{x: 0, y: 0, "
         "width: 100, height: 17}}]"},
        {"rotated with auto width", "rotation: 45, isFlippedX: NO, isFlippedY: NO, usesAutoWidth: YES", wide,
         "[ApplyTransform{offset: Point{x: 60, y: 40}}, ApplyTransform{scale: Scale{horizontal: 1, vertical: 1}}, ApplyTransform{rotation: "
         "315}, ApplyTransform{offset: Point{x: -50, y: -10}}, DrawAttributedText{identifier: \"Title\", point: Point{x: 0, y: 0}}]"},
        // The general form, whose transformation writes nothing.
        {"no rotation", "isFlippedX: NO, isFlippedY: NO", wide,
         "[SketchShapeTransformation{center: Point{x: 60, y: 40}, bounds: Rectangle{x: 0, y: 0, width: 100, height: 20}, isFlippedX: NO, "
         "isFlippedY: NO}, DrawAttributedText{identifier: \"Title\", rectangle: Rectangle{x: 0, y: 0, width: 100, height: 22}}]"},
    };
    // The style is empty in these cases, so the blending context around the drawing carries
    // neither an alpha nor a mode.
    for (const Case& c : cases)
        layersSame(composed(layersText(c.placement, "", c.size)).get(),
                   "CommentedSection{title: \"Title\", extraLine: NO, content: [" + kBuildText + ", SketchBlendingContext{content: " +
                       c.drawing + "}]}",
                   c.what);
}

// Borders, shadows, fills, inner shadows and blur: the statements between
// the string's declaration and its drawing, always in that order.
TEST_P(SketchLayers, TextStyleStatements)
{
    const std::string shadow = layersShadow(kRed);
    // The attribute's width is twice the border's, negated: 2 gives -4 and, in a case below, 3
    // gives -6. For attributed strings on Apple platforms a negative stroke width means that the
    // glyphs are filled as well as stroked, while a positive one leaves them hollow.
    const std::string strokeAttributes = "AddAttribute{identifier: \"Title\", name: StringAttributeStrokeWidth{}, value: Boxed{value: -4}}, "
                                         "AddAttribute{identifier: \"Title\", name: StringAttributeStrokeColor{}, value: "
                                         "ColorFromSketchColor{color: " +
                                         kRed + "}}";
    const std::string gradientWarning = "Warning{message: \"Gradient border of text is not supported.\"}";
    const std::string multipleWarning = "Warning{message: \"Multiple shadows on text are not supported.\"}";
    const std::string fillWarning = "Warning{message: \"Text fill is not supported, use text color.\"}";
    const std::string innerWarning = "Warning{message: \"Inner shadow on text is not supported.\"}";
    const std::string blurWarning = "Warning{message: \"Blur effects are not supported.\"}";
    const std::string fill = "SketchFill{isEnabled: YES, paint: " + kRed + "}";
    const std::string blur = "SketchGaussianContentBlur{isEnabled: YES, radius: 4}";
    // The statements are the ones expected between the building of the string and its drawing; an
    // empty text stands for none.
    struct Case {
        const char* what;
        std::string style;
        std::string statements;
    };
    // Only the first border counts: a gradient after a colour changes nothing, and a colour after
    // a gradient does not replace the warning. With several shadows the first is still applied and
    // a warning follows it. Empty lists and a null blur count as absent. The last case writes the
    // style's keys in the reverse of the expected order, so it shows that the order of the
    // statements comes from the rules and not from the input.
    const Case cases[] = {
        {"nothing", "", ""},
        {"colour border", "strokes: [" + layersStroke(kRed) + "]", strokeAttributes},
        {"a second border changes nothing", "strokes: [" + layersStroke(kRed) + ", " + layersStroke(kGradient, 5) + "]", strokeAttributes},
        {"border 3 wide", "strokes: [" + layersStroke(kRed, 3) + "]",
         "AddAttribute{identifier: \"Title\", name: StringAttributeStrokeWidth{}, value: Boxed{value: -6}}, AddAttribute{identifier: "
         "\"Title\", name: StringAttributeStrokeColor{}, value: ColorFromSketchColor{color: " +
             kRed + "}}"},
        {"gradient border", "strokes: [" + layersStroke(kGradient) + "]", gradientWarning},
        {"gradient border first", "strokes: [" + layersStroke(kGradient) + ", " + layersStroke(kRed) + "]", gradientWarning},
        {"empty border list", "strokes: []", ""},
        {"one shadow", "outerShadows: [" + shadow + "]", layersTextShadowScope(kRed)},
        {"two shadows", "outerShadows: [" + shadow + ", " + layersShadow(kBlue) + "]", layersTextShadowScope(kRed) + ", " + multipleWarning},
        {"empty shadow list", "outerShadows: []", ""},
        {"fill", "fills: [" + fill + "]", fillWarning},
        {"empty fill list", "fills: []", ""},
        {"inner shadow", "innerShadows: [" + shadow + "]", innerWarning},
        {"blur", "blur: " + blur, blurWarning},
        {"null blur", "blur: null", ""},
        {"all at once", "blur: " + blur + ", innerShadows: [" + shadow + "], fills: [" + fill + "], outerShadows: [" + shadow + ", " + shadow +
                            "], strokes: [" + layersStroke(kRed) + "]",
         strokeAttributes + ", " + layersTextShadowScope(kRed) + ", " + multipleWarning + ", " + fillWarning + ", " + innerWarning + ", " +
             blurWarning},
    };
    for (const Case& c : cases) {
        // The separator goes with the statements, so a case without any does not leave two commas
        // in a row in the expected list.
        const std::string between = c.statements.empty() ? "" : c.statements + ", ";
        layersSame(composed(layersText("rotation: 0, isFlippedX: NO, isFlippedY: NO", c.style)).get(),
                   "CommentedSection{title: \"Title\", extraLine: NO, content: [" + kBuildText + ", " + between +
                       "SketchBlendingContext{content: " + kTextInPlace + "}]}",
                   c.what);
    }
    // The layer's opacity and blend mode go to the drawing's context.
    layersSame(appleFound(composed(layersText("rotation: 0, isFlippedX: NO, isFlippedY: NO", "opacity: 0.5, blendMode: BlendModeScreen{}")).get(),
                          u"SketchBlendingContext")
                   .front()
                   .get(),
               "SketchBlendingContext{alpha: 0.5, blendMode: BlendModeScreen{}, content: " + kTextInPlace + "}", "opacity and mode");
}

// The owner's path is moved where the owner is drawn: one translation, or
// half size back, rotation, flip, centre.
TEST_P(SketchLayers, ClipPathTransformations)
{
    const char* const placed = "identifier: \"Mask\", center: Point{x: 50, y: 30}, bounds: Rectangle{x: 0, y: 0, width: 20, height: 10}";
    // Each step of the move is a statement of its own that changes the path named "Mask", so the
    // order of these statements is the order in which the path is moved.
    const auto path = [](const std::string& transform) { return "TransformPath{path: \"Mask\", transform: Transform{" + transform + "}}"; };
    // Half the size, negated: (-20/2, -10/2). It brings the middle of the path to the origin, so
    // the rotation and the flip that follow turn it about its own centre.
    const std::string half = path("offset: Point{x: -10, y: -5}");
    const std::string centre = path("offset: Point{x: 50, y: 30}");
    struct Case {
        const char* what;
        const char* placement;
        std::string composed;
    };
    // A rotation of 0 or 360 without flips collapses to one offset, (50 - 10, 30 - 5) = (40, 25).
    // The general form turns by 360 less the rotation (30 gives 330, 90 gives 270) and then scales
    // by 1 or -1. Its steps run opposite to the context's transformations in TextPlacement,
    // because a path is changed by each statement in turn, while the last transformation added to
    // a context is the first to act on what is drawn.
    const Case cases[] = {
        {"unrotated", "rotation: 0, isFlippedX: NO, isFlippedY: NO", path("offset: Point{x: 40, y: 25}")},
        {"a full turn", "rotation: 360, isFlippedX: NO, isFlippedY: NO", path("offset: Point{x: 40, y: 25}")},
        {"rotated by 30", "rotation: 30, isFlippedX: NO, isFlippedY: NO",
         "[" + half + ", " + path("rotation: 330") + ", " + path("scale: Size{width: 1, height: 1}") + ", " + centre + "]"},
        {"flipped horizontally", "rotation: 0, isFlippedX: YES, isFlippedY: NO",
         "[" + half + ", " + path("rotation: 360") + ", " + path("scale: Size{width: -1, height: 1}") + ", " + centre + "]"},
        {"flipped vertically and rotated", "rotation: 90, isFlippedX: NO, isFlippedY: YES",
         "[" + half + ", " + path("rotation: 270") + ", " + path("scale: Size{width: 1, height: -1}") + ", " + centre + "]"},
    };
    for (const Case& c : cases)
        layersSame(composed(std::string("SketchClipTransformation{") + placed + ", " + c.placement + "}").get(), c.composed, c.what);
}

// As code, the identities write nothing: a rotation by 30 is three
// statements, a flip at rotation 0 three as well.
TEST_P(SketchLayersPrintedForUIKit, ClipPathTransformations)
{
    // The same placement as in the tree test above, now printed, which leaves out the steps that
    // do nothing.
    const char* const placed = "identifier: \"Mask\", center: Point{x: 50, y: 30}, bounds: Rectangle{x: 0, y: 0, width: 20, height: 10}";
    const std::string rotated = printed(std::string("SketchClipTransformation{") + placed + ", rotation: 30, isFlippedX: NO, isFlippedY: NO}");
    const std::string flipped = printed(std::string("SketchClipTransformation{") + placed + ", rotation: 0, isFlippedX: YES, isFlippedY: NO}");
    // Three lines: the move by half the size, the rotation by 330 and the move to the centre. The
    // scale by 1 and 1 prints nothing.
    EXPECT_EQ(layersCount(rotated, "\n"), 3u) << rotated;
    // Here the scale stays and the rotation, a full 360, is the step that prints nothing.
    EXPECT_EQ(layersCount(flipped, "\n"), 3u) << flipped;
    EXPECT_NE(rotated.find("330"), std::string::npos) << rotated;
    EXPECT_EQ(rotated.find("Scale"), std::string::npos) << rotated;
    // Swift names the scale's arguments, while Objective-C ends the name of its function with
    // "Scale", so the text looked for depends on the target.
    EXPECT_NE(flipped.find(swift() ? "scaleX: -1, y: 1" : "Scale(-1, 1)"), std::string::npos) << flipped;
    EXPECT_EQ(flipped.find("Rotat"), std::string::npos) << flipped;
}

// Owner, blank line, then the masked layers between one save and one
// restore, clipped to the moved path; an alpha mask nests two
// transparency layers around one source-in.
TEST_P(SketchLayers, MaskScopes)
{
    // Puts the owner in front of the layers it masks and prunes the list. With no layer in it that
    // ends the mask, the whole list must shrink to one scope node, which is the answer.
    const auto scopeOf = [&](const DGTreeRef& owner, std::initializer_list<DGTreeRef> inside) {
        std::vector<DGTreeRef> layers{owner};
        layers.insert(layers.end(), inside.begin(), inside.end());
        const DGTreeRef list = pruning.prune(layerCollection(DGSequence::createWithChildren(QList<DGTreeRef>(layers.begin(), layers.end()))).get());
        EXPECT_TRUE(list && list->kind() == DGTreeClass::Kind::Sequence && list->asSequence()->count() == 1) << appleDrawingText(list);
        // The node belongs to a list that is local to the lambda, so a reference of its own is
        // taken before that list goes. An empty result, already reported above, answers null.
        return DGTreeRef::retain(list && list->asSequence()->count() ? *list->asSequence()->begin() : nullptr);
    };
    // Runs one layer through the same two phases on its own. The results fill the slots, so these
    // expectations cover the mask's statements and leave the look of a shape's section to other
    // tests.
    const auto section = [&](const DGTreeRef& layer) { return composing.compose(pruning.prune(layer.get()).get()); };
    const DGTreeRef inside = section(layersPlaced("Inside"));

    // The hidden owner is compared with the same expectation as the visible one. Just the filler
    // for slot 0 differs, as it is made from the same owner.
    for (const bool visible : {true, false}) {
        const DGTreeRef owner = layersOwner(true, 0, false, visible);
        const std::string what = visible ? "outline mask" : "hidden outline mask";
        const DGTreeRef result = composing.compose(scopeOf(owner, {layersPlaced("Inside")}).get());
        // The owner as any shape layer: a hidden one only builds its path,
        // and still clips.
        layersSame(result.get(),
                   "[Slot{n: 0}, BlankLine{}, CommentedSection{extraLine: NO, title: \"Mask (Outline Mask)\", content: "
                   "[NestedDrawingState{content: [TransformPath{path: \"Mask\", transform: Transform{offset: Point{x: 40, y: 25}}}, "
                   "ApplyPathClip{path: \"Mask\"}, BlankLine{}, SectionList{sections: [Slot{n: 1}]}, BlankLine{}]}, Comment{content: "
                   "\"End Mask (Outline Mask)\"}]}]",
                   what, {section(owner), inside});
        // A blending context surrounds the drawing of a layer. The visible owner and the masked
        // layer give two; a hidden owner is not drawn, which leaves the one of the masked layer.
        EXPECT_EQ(appleFound(result.get(), u"SketchBlendingContext").size(), visible ? 2u : 1u) << what;
    }

    const DGTreeRef owner = layersOwner(false);
    // Source-in keeps what is drawn only where something is already there, in proportion to its
    // alpha. The outer layer separates the owner from the page behind it, so that the owner alone
    // acts as the mask. The inner layer gathers the masked layers first, so the mode is applied
    // once to their finished picture and not to each of them in turn.
    layersSame(composing.compose(scopeOf(owner, {layersPlaced("Inside")}).get()).get(),
               "TransparencyLayer{content: [Slot{n: 0}, BlankLine{}, CommentedSection{extraLine: NO, title: \"Mask (Alpha Mask)\", content: "
               "[ApplyBlendMode{blendMode: BlendModeSourceIn{}}, TransparencyLayer{content: SectionList{sections: [Slot{n: 1}]}}, "
               "Comment{content: \"End Mask (Alpha Mask)\"}]}]}",
               "alpha mask", {section(owner), inside});

    // Empty scopes: a list without sections inside the state or the inner
    // layer.
    layersSame(composing.compose(scopeOf(layersOwner(true), {}).get()).get(),
               "[Slot{n: 0}, BlankLine{}, CommentedSection{extraLine: NO, title: \"Mask (Outline Mask)\", content: "
               "[NestedDrawingState{content: [TransformPath{path: \"Mask\", transform: Transform{offset: Point{x: 40, y: 25}}}, "
               "ApplyPathClip{path: \"Mask\"}, BlankLine{}, SectionList{}, BlankLine{}]}, Comment{content: \"End Mask (Outline Mask)\"}]}]",
               "empty outline mask", {section(layersOwner(true))});
    // The section list stays in the tree although it has no sections; it is what prints the line
    // "Empty." in the printed tests.
    layersSame(composing.compose(scopeOf(layersOwner(false), {}).get()).get(),
               "TransparencyLayer{content: [Slot{n: 0}, BlankLine{}, CommentedSection{extraLine: NO, title: \"Mask (Alpha Mask)\", content: "
               "[ApplyBlendMode{blendMode: BlendModeSourceIn{}}, TransparencyLayer{content: SectionList{}}, Comment{content: \"End Mask "
               "(Alpha Mask)\"}]}]}",
               "empty alpha mask", {section(layersOwner(false))});
}


// Each part appears in the text, after the one before it.
void layersInOrder(const std::string& text, std::initializer_list<std::string> parts, const std::string& what)
{
    // The place from which the next part is searched.
    std::size_t at = 0;
    for (const std::string& part : parts) {
        const std::size_t found = text.find(part, at);
        // Ends the helper at the first part that is missing, so the parts after it are not
        // reported; the calling test goes on.
        ASSERT_NE(found, std::string::npos) << what << ": missing or out of order: " << part << "\nin:\n" << text;
        // The search moves behind the match, so parts cannot overlap, and a part listed twice must
        // also occur twice in the text.
        at = found + part.size();
    }
}

TEST_P(SketchLayers, GroupsPrinted)
{
    const std::string plain = printed(layersGroup("opacity: 1, blendMode: BlendModeNormal{}"));
    // This group has no children, so the same text also covers the line that an empty section list
    // prints.
    const std::string translucent = printed(layersGroup("opacity: 0.5, blendMode: BlendModeMultiply{}", ""));
    const std::string bare = printed(layersGroup(""));
    if (swift()) {
        // The scope's braces hold the saving and the restoring of the state, with a blank line on
        // either side of the picture's section. Whole texts are compared, so indentation and blank
        // lines count too.
        EXPECT_EQ(plain, "/// Group\ndo\n{\n    context.saveGState()\n    context.translateBy(x: 40, y: 25)\n    \n    /// Picture\n"
                         "    // Warning: Image layers are not supported.\n    \n    context.restoreGState()\n}\n");
        // Alpha and mode are set before the transparency layer begins, so they apply once to the
        // finished group when the layer ends. Set inside, they would act on each shape and let
        // overlapping shapes show through each other.
        EXPECT_EQ(translucent, "/// Group\ncontext.saveGState()\ncontext.setAlpha(0.5)\ncontext.setBlendMode(.multiply)\n"
                               "context.beginTransparencyLayer(auxiliaryInfo: nil)\ndo\n{\n    context.translateBy(x: 40, y: 25)\n    \n"
                               "    // Empty.\n}\ncontext.endTransparencyLayer()\ncontext.restoreGState()\n");
        // With neither opacity nor mode there is nothing to set, so the blending context shrinks
        // to a save and a restore, with no transparency layer and no braces.
        EXPECT_EQ(bare, "/// Group\ncontext.saveGState()\ncontext.translateBy(x: 40, y: 25)\n\n/// Picture\n"
                        "// Warning: Image layers are not supported.\ncontext.restoreGState()\n");
    } else {
        // The Objective-C texts have the same structure as the Swift ones; a bare pair of braces
        // stands where Swift needs "do".
        EXPECT_EQ(plain, "//! Group\n{\n    CGContextSaveGState(context);\n    CGContextTranslateCTM(context, 40, 25);\n    \n    //! Picture\n"
                         "    // Warning: Image layers are not supported.\n    \n    CGContextRestoreGState(context);\n}\n");
        EXPECT_EQ(translucent, "//! Group\nCGContextSaveGState(context);\nCGContextSetAlpha(context, 0.5);\n"
                               "CGContextSetBlendMode(context, kCGBlendModeMultiply);\nCGContextBeginTransparencyLayer(context, nil);\n{\n"
                               "    CGContextTranslateCTM(context, 40, 25);\n    \n    // Empty.\n}\nCGContextEndTransparencyLayer(context);\n"
                               "CGContextRestoreGState(context);\n");
        EXPECT_EQ(bare, "//! Group\nCGContextSaveGState(context);\nCGContextTranslateCTM(context, 40, 25);\n\n//! Picture\n"
                        "// Warning: Image layers are not supported.\nCGContextRestoreGState(context);\n");
    }

    // Another mode at full opacity: the mode is set, the alpha is not.
    const std::string moded = printed(layersGroup("opacity: 1, blendMode: BlendModeScreen{}"));
    EXPECT_EQ(layersCount(moded, swift() ? "setAlpha" : "SetAlpha"), 0u) << moded;
    // Both lines are one part, so nothing may stand between the mode and the start of the layer.
    layersInOrder(moded, {swift() ? "context.setBlendMode(.screen)\ncontext.beginTransparencyLayer(auxiliaryInfo: nil)\n"
                                  : "CGContextSetBlendMode(context, kCGBlendModeScreen);\nCGContextBeginTransparencyLayer(context, nil);\n"},
                  "another mode");

    // A shadow: set once, then the whole group in one transparency layer,
    // no scope of the group's own; scaled in a resizable method.
    const DGTreeRef group =
        ruleTree(QString::fromStdString(layersGroup("opacity: 1, blendMode: BlendModeNormal{}, outerShadows: [" + layersShadow(kRed) + "]")));
    // The two methods differ in the resizing setting alone, so any difference in the shadow's
    // numbers comes from it.
    for (const bool resizable : {false, true}) {
        const std::string what = resizable ? "resizable" : "fixed";
        // The group is wrapped in a whole document, because the resizing is a setting of the
        // artboard's method, which a lone group does not have.
        const DGTreeRef input = document(
            sequence({page("Page", sequence({artboard({.layers = sequence({group}), .settings = methodSettings(true, false, resizable)})}))}));
        const DGResultPtr result = everything.generate(input.get());
        // Fatal, because the next line takes the last of the sources, which an empty list does not
        // have.
        ASSERT_TRUE(result && !result->sources().isEmpty()) << what;
        const std::string code = result->sources().back().string().value_or(QString()).toStdString();
        // The unscaled numbers are those of layersShadow. In a resizable method each of them is
        // multiplied by the variable in the generated code: 2 becomes "2 * resizedShadowScale".
        const std::string offset = resizable ? (swift() ? "CGSize(width: 2 * resizedShadowScale, height: 3 * resizedShadowScale)"
                                                        : "CGSizeMake(2 * resizedShadowScale, 3 * resizedShadowScale)")
                                             : (swift() ? "CGSize(width: 2, height: 3)" : "CGSizeMake(2, 3)");
        if (swift())
            layersInOrder(code, {"/// Group\n", "context.saveGState()\n", "context.setShadow(", offset, resizable ? "4 * resizedShadowScale" : "blur: 4",
                                 "context.beginTransparencyLayer(auxiliaryInfo: nil)\n", "context.translateBy(x: 40, y: 25)",
                                 "/// Picture", "context.endTransparencyLayer()\n", "context.restoreGState()\n"},
                          what);
        else
            layersInOrder(code, {"//! Group\n", "CGContextSaveGState(context);\n", "CGContextSetShadowWithColor(context", offset,
                                 resizable ? "4 * resizedShadowScale" : ", 4,", "CGContextBeginTransparencyLayer(context, nil);\n",
                                 "CGContextTranslateCTM(context, 40, 25);", "//! Picture", "CGContextEndTransparencyLayer(context);\n",
                                 "CGContextRestoreGState(context);\n"},
                          what);
        // Works in both directions: the resizable method must use the variable, and the fixed one
        // must not mention it at all.
        EXPECT_EQ(layersCount(code, "resizedShadowScale") > 0, resizable) << code;
        // Fatal, as the next line reads the first warning. The one warning is that of the picture
        // inside the group; the shadow adds none.
        ASSERT_EQ(result->warnings().size(), 1) << what;
        EXPECT_EQ(result->warnings().front().message().toStdString(), "Image layers are not supported.");
    }
}

TEST_P(SketchLayers, TextsPrinted)
{
    const std::string plain = printed(layersText("rotation: 0, isFlippedX: NO, isFlippedY: NO"));
    // Combines automatic width with a colour border, so one text covers the attributes and the
    // drawing at a point.
    const std::string stroked =
        printed(layersText("rotation: 0, isFlippedX: NO, isFlippedY: NO, usesAutoWidth: YES", "strokes: [" + layersStroke(kRed) + "]"));
    const std::string gradient = printed(layersText("rotation: 0, isFlippedX: NO, isFlippedY: NO", "strokes: [" + layersStroke(kGradient) + "]"));
    if (swift()) {
        // An unrotated text needs no transformation: the state is saved, the string is drawn at
        // its place on the canvas and the state is restored.
        EXPECT_EQ(plain, "/// Title\nlet Title = NSMutableAttributedString(string: \"Hello\")\ncontext.saveGState()\n"
                         "Title.draw(in: CGRect(x: 10, y: 30, width: 100, height: 22))\ncontext.restoreGState()\n");
        layersInOrder(stroked, {"Title.addAttribute(NSStrokeWidthAttributeName, value: -4, range: NSRange(location: 0, length: Title.length))\n",
                                "Title.addAttribute(NSStrokeColorAttributeName, value: ", "Title.draw(at: CGPoint(x: 10, y: 30))\n"},
                      "stroked");
        // One part from the string to the saving of the state, so the warning must follow directly
        // on the declaration and nothing else may come between.
        layersInOrder(gradient, {"(string: \"Hello\")\n// Warning: Gradient border of text is not supported.\ncontext.saveGState()\n"}, "gradient");
    } else {
        EXPECT_EQ(plain, "//! Title\nNSMutableAttributedString* Title = [[NSMutableAttributedString alloc] initWithString: @\"Hello\"];\n"
                         "CGContextSaveGState(context);\n[Title drawInRect: CGRectMake(10, 30, 100, 22)];\nCGContextRestoreGState(context);\n");
        layersInOrder(stroked, {"[Title addAttribute: NSStrokeWidthAttributeName value: @(-4) range: NSMakeRange(0, Title.length)];\n",
                                "[Title addAttribute: NSStrokeColorAttributeName value: ", "[Title drawAtPoint: CGPointMake(10, 30)];\n"},
                      "stroked");
        layersInOrder(gradient, {"@\"Hello\"];\n// Warning: Gradient border of text is not supported.\nCGContextSaveGState(context);\n"},
                      "gradient");
    }
    // A gradient border adds neither a width nor a colour attribute; the string keeps its plain
    // look and the warning alone tells of the border.
    EXPECT_EQ(layersCount(gradient, "addAttribute"), 0u) << gradient;

    // The first shadow as the string's shadow attribute, its offset and
    // blur measured in base space before the layer's own transformation;
    // a second shadow only warns.
    const std::string shadowed = printed(layersText("rotation: 45, isFlippedX: NO, isFlippedY: NO",
                                                    "outerShadows: [" + layersShadow(kRed) + ", " + layersShadow(kBlue) + "]"));
    // The offset is the difference of two converted points, (2, 3) and zero. Both carry the same
    // translation, so subtracting cancels it and leaves the shadow's direction and length in base
    // space. The order of the parts also shows that the rotation by 315 comes after the shadow's
    // scope, so it cannot change these measurements.
    if (swift())
        layersInOrder(shadowed, {"let Title = NSMutableAttributedString(string: \"Hello\")\ndo\n{\n    let shadow = NSShadow()\n",
                                 "    shadow.shadowColor =", "    let baseZero = context.convertToDeviceSpace(CGPoint.zero).applying(baseTransform)\n",
                                 "    let baseOffset = context.convertToDeviceSpace(CGPoint(x: 2, y: 3)).applying(baseTransform)\n",
                                 "    shadow.shadowOffset = CGSize(width: baseOffset.x - baseZero.x, height: baseOffset.y - baseZero.y)\n",
                                 "    shadow.shadowBlurRadius = 4 * min(",
                                 "    Title.addAttribute(NSShadowAttributeName, value: shadow, range: NSRange(location: 0, length: Title.length))\n}\n"
                                 "// Warning: Multiple shadows on text are not supported.\ncontext.saveGState()\n",
                                 "context.rotate(by: 315 * CGFloat.pi/180)\n", "Title.draw(in: CGRect(x: 0, y: 0, width: 100, height: 22))\n"},
                      "shadowed");
    else
        layersInOrder(shadowed, {"initWithString: @\"Hello\"];\n{\n    NSShadow* shadow = [[NSShadow alloc] init];\n", "    shadow.shadowColor = ",
                                 "    CGPoint baseZero = CGPointApplyAffineTransform(CGContextConvertPointToDeviceSpace(context, CGPointZero), baseTransform);\n",
                                 "    CGPoint baseOffset = CGPointApplyAffineTransform(CGContextConvertPointToDeviceSpace(context, CGPointMake(2, 3)), "
                                 "baseTransform);\n",
                                 "    shadow.shadowOffset = CGSizeMake(baseOffset.x - baseZero.x, baseOffset.y - baseZero.y);\n",
                                 "    shadow.shadowBlurRadius = 4 * MIN(",
                                 "    [Title addAttribute: NSShadowAttributeName value: shadow range: NSMakeRange(0, Title.length)];\n}\n"
                                 "// Warning: Multiple shadows on text are not supported.\nCGContextSaveGState(context);\n",
                                 "CGContextRotateCTM(context, 315 * M_PI/180);\n", "[Title drawInRect: CGRectMake(0, 0, 100, 22)];\n"},
                      "shadowed");
    // Swift writes the class once in the declaration and once within the attribute's name;
    // Objective-C names it twice in the declaration. A second shadow object would raise either
    // count.
    EXPECT_EQ(layersCount(shadowed, "NSShadow"), swift() ? 2u : 3u) << shadowed;
}

// The path statements print for UIKit only so far.
TEST_P(SketchLayersPrintedForUIKit, MasksPrinted)
{
    // A layer that breaks the mask ends the scope: it is drawn after the state is restored and so
    // is not clipped.
    const DGTreeRef after = with(layersPlaced("After"), {{"breaksMask", boolean(true)}});
    const std::string outline = printed(resolved({layersOwner(true, 30), layersPlaced("Inside"), after}).get());
    const std::string hidden = printed(resolved({layersOwner(true, 0, false, false), layersPlaced("Inside")}).get());
    // The breaking layer follows the owner at once, so the scope has nothing in it although the
    // list goes on.
    const std::string empty = printed(resolved({layersOwner(true), after}).get());
    // No layer breaks this mask, so it runs to the end of the list.
    const std::string alpha = printed(resolved({layersOwner(false), layersPlaced("Inside")}).get());
    if (swift()) {
        // The path is declared with the owner's own drawing, outside any braces, so the mask's
        // section can still use it. The owner turns the context by 330 and restores it; the path
        // itself was left unmoved by that, so it has to be turned and moved again before it clips.
        // The clip lasts until the state is restored, which comes before "After".
        layersInOrder(outline, {"/// Mask\nlet Mask = UIBezierPath(", "context.rotate(by: 330 * CGFloat.pi/180)", "context.restoreGState()\n\n",
                                "/// Mask (Outline Mask)\ncontext.saveGState()\nMask.apply(CGAffineTransform(translationX: -10, y: -5))\n"
                                "Mask.apply(CGAffineTransform(rotationAngle: 330 * CGFloat.pi/180))\n"
                                "Mask.apply(CGAffineTransform(translationX: 50, y: 30))\nMask.addClip()\n\n/// Inside\n",
                                "\n\ncontext.restoreGState()\n// End Mask (Outline Mask)\n/// After\n"},
                      "outline");
        // A hidden owner leaves just its path: the mask's section follows the declaration
        // directly, with no drawing in between, and an unrotated path needs the single move by
        // (40, 25).
        layersInOrder(hidden, {"/// Mask\nlet Mask = UIBezierPath(rect: CGRect(x: 0, y: 0, width: 20, height: 10))\n\n/// Mask (Outline Mask)\n"
                               "context.saveGState()\nMask.apply(CGAffineTransform(translationX: 40, y: 25))\nMask.addClip()\n\n/// Inside\n"},
                      "hidden");
        layersInOrder(empty, {"Mask.addClip()\n\n// Empty.\n\ncontext.restoreGState()\n// End Mask (Outline Mask)\n/// After\n"}, "empty");
        // The end comment stands inside the outer layer and behind the end of the inner one, so
        // both layers are closed in the reverse of the order in which they were opened.
        layersInOrder(alpha, {"context.beginTransparencyLayer(auxiliaryInfo: nil)\ndo\n{\n    /// Mask\n", "    /// Mask (Alpha Mask)\n"
                              "    context.setBlendMode(.sourceIn)\n    context.beginTransparencyLayer(auxiliaryInfo: nil)\n    do\n    {\n"
                              "        /// Inside\n",
                              "    context.endTransparencyLayer()\n    // End Mask (Alpha Mask)\n}\ncontext.endTransparencyLayer()\n"},
                      "alpha");
    } else {
        // The same order as in Swift; each move of the path is a message to the path object.
        layersInOrder(outline, {"//! Mask\nUIBezierPath* Mask = ", "CGContextRotateCTM(context, 330 * M_PI/180);", "CGContextRestoreGState(context);\n\n",
                                "//! Mask (Outline Mask)\nCGContextSaveGState(context);\n"
                                "[Mask applyTransform: CGAffineTransformMakeTranslation(-10, -5)];\n"
                                "[Mask applyTransform: CGAffineTransformMakeRotation(330 * M_PI/180)];\n"
                                "[Mask applyTransform: CGAffineTransformMakeTranslation(50, 30)];\n[Mask addClip];\n\n//! Inside\n",
                                "\n\nCGContextRestoreGState(context);\n// End Mask (Outline Mask)\n//! After\n"},
                      "outline");
        layersInOrder(hidden, {"//! Mask\nUIBezierPath* Mask = [UIBezierPath bezierPathWithRect: CGRectMake(0, 0, 20, 10)];\n\n"
                               "//! Mask (Outline Mask)\nCGContextSaveGState(context);\n"
                               "[Mask applyTransform: CGAffineTransformMakeTranslation(40, 25)];\n[Mask addClip];\n\n//! Inside\n"},
                      "hidden");
        layersInOrder(empty, {"[Mask addClip];\n\n// Empty.\n\nCGContextRestoreGState(context);\n// End Mask (Outline Mask)\n//! After\n"}, "empty");
        layersInOrder(alpha, {"CGContextBeginTransparencyLayer(context, nil);\n{\n    //! Mask\n", "    //! Mask (Alpha Mask)\n"
                              "    CGContextSetBlendMode(context, kCGBlendModeSourceIn);\n    CGContextBeginTransparencyLayer(context, nil);\n"
                              "    {\n        //! Inside\n",
                              "    CGContextEndTransparencyLayer(context);\n    // End Mask (Alpha Mask)\n}\nCGContextEndTransparencyLayer(context);\n"},
                      "alpha");
    }
    // One clip for the whole scope, however many layers it holds.
    EXPECT_EQ(layersCount(outline, "addClip"), 1u) << outline;
    EXPECT_EQ(layersCount(alpha, swift() ? "sourceIn" : "SourceIn"), 1u) << alpha;
    // The outer layer around owner and masked layers, and the inner one around the masked layers
    // alone.
    EXPECT_EQ(layersCount(alpha, swift() ? "beginTransparencyLayer" : "BeginTransparencyLayer"), 2u) << alpha;
}

// Every warning of these layers reaches the generation's result; the two
// image layers' equal warnings count once.
TEST_P(SketchLayers, WarningsReachTheResult)
{
    const std::string shadow = layersShadow(kRed);
    // This one layer gives five of the warnings: gradient border, several shadows, fill, inner
    // shadow and blur.
    const std::string text = layersText("rotation: 0, isFlippedX: NO, isFlippedY: NO",
                                        "strokes: [" + layersStroke(kGradient) + "], outerShadows: [" + shadow + ", " + shadow +
                                            "], fills: [SketchFill{isEnabled: YES, paint: " + kRed + "}], innerShadows: [" + shadow +
                                            "], blur: SketchGaussianContentBlur{isEnabled: YES, radius: 4}");
    // The bitmap "Photo" and the picture inside the group give the same message, and the symbol
    // gives another. The group's own opacity of 0.5 is supported and warns of nothing.
    const DGTreeRef layers = sequence({ruleTree(QString::fromStdString(text)),
                                       ruleTree(QStringLiteral("SketchBitmapLayer{name: \"Photo\", isVisible: YES, breaksMask: NO}")),
                                       ruleTree(QStringLiteral("SketchSymbolInstance{name: \"Button\"}")),
                                       ruleTree(QString::fromStdString(layersGroup("opacity: 0.5")))});
    testsupport::LogCapture log;
    const DGResultPtr result =
        everything.generate(document(sequence({page("Page", sequence({artboard({.name = "Board", .layers = layers})}))})).get());
    ASSERT_TRUE(result);
    std::vector<std::string> messages;
    for (const DGWarning& warning : result->warnings())
        messages.push_back(warning.message().toStdString());
    // Sorted, so the test depends on which messages arrive and not on the order of the layers. The
    // expected list must therefore stay in alphabetical order.
    std::sort(messages.begin(), messages.end());
    // Seven messages: five from the text, one for the two bitmaps together and one for the symbol.
    // Comparing the whole list also catches a warning that is unexpected or repeated.
    EXPECT_EQ(messages, (std::vector<std::string>{"Blur effects are not supported.", "Gradient border of text is not supported.",
                                                  "Image layers are not supported.", "Inner shadow on text is not supported.", "Multiple shadows on text are not supported.",
                                                  "New symbols are not supported.", "Text fill is not supported, use text color."}));
}

} // namespace

INSTANTIATE_TEST_SUITE_P(AppleTargets, SketchLayers, ::testing::ValuesIn(kDesignTargets));
// Tests belong to the fixture they name, so the derived fixture needs its own instantiation and
// does not repeat the tests of SketchLayers.
INSTANTIATE_TEST_SUITE_P(UIKitTargets, SketchLayersPrintedForUIKit, ::testing::ValuesIn(kUIKitDesignTargets));

} // namespace sketchlayersTest
