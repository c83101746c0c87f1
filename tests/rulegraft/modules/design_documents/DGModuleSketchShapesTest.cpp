// The design-document shapes module: hidden layers, disabled effects and
// mask kinds in pruning; shape layers with their transformation, fill rule
// and blur, and the choice of path declaration in composing; under every
// Apple target of the style class.
#include "rulegraft/modules/design_documents/DesignChecks.h"

using namespace designtrees;

namespace {

// An outline mask that carries everything its scope needs.
DGTreeRef shapesOutlineMask(const char* name, bool visible = true)
{
    // The rotation and both flips matter here: MaskKinds takes the rotation or one flip away and
    // the outline scope disappears together with the layers in it.
    return with(shapeLayer(name), {{"isVisible", boolean(visible)},
                                   {"isClipMask", boolean(true)},
                                   {"rotation", number(0)},
                                   {"isFlippedX", boolean(false)},
                                   {"isFlippedY", boolean(false)}});
}

// Overwrites both flags whatever the layer held before, so it also turns a visible outline mask
// into a hidden one; isClipMask stays untouched.
DGTreeRef shapesHidden(const DGTreeRef& layer, bool breaks = false)
{
    // breaksMask is written even when it is NO, so the cases don't depend on how a missing flag is
    // read.
    return with(layer, {{"isVisible", boolean(false)}, {"breaksMask", boolean(breaks)}});
}

// A visible bitmap or text layer that breaks no mask.
DGTreeRef shapesFlaggedLayer(const char* type, const char* name)
{
    // The node starts with nothing but its name, so the "visible bitmap" case can spell out the
    // complete pruned layer: name, isVisible, breaksMask, in this order.
    return with(DGNode::createWithChildren(QString::fromUtf8(type), {{DGKey(u"name"), text(name)}}),
                {{"isVisible", boolean(true)}, {"breaksMask", boolean(false)}});
}

// Reduces a layer list to short labels, so that a test can compare order and membership without
// spelling out whole trees. A null tree or one that isn't a list after flattening gives an empty
// vector, which a test expecting labels reports as a mismatch.
std::vector<std::string> shapesNames(const DGTree* list)
{
    std::vector<std::string> found;
    // Held in a local because the loop below walks raw pointers to the elements of this flattened
    // list.
    const DGTreeRef flat = appleDrawingFlat(list);
    if (!flat || flat->kind() != DGTreeClass::Kind::Sequence)
        return found;
    for (const DGTree* element : *flat->asSequence()) {
        // Layers by name, anything else (scopes, markers, statements) by type.
        const DGNode* node = element->asNode();
        // Goes by the end of the type name, so SketchShapeLayer and SketchBitmapLayer count as
        // layers while SketchClipMaskScope does not. Elements that aren't nodes have a null node
        // and fall through to their type.
        const bool layer = node && node->treeClass()->type().endsWith(u"Layer");
        const DGTree* name = layer ? node->child(DGKey(u"name")) : nullptr;
        // A layer without a name is listed by its type, and a name that isn't a string gives an
        // empty label.
        found.push_back(name ? name->string().value_or(QString()).toStdString() : element->treeClass()->type().toStdString());
    }
    return found;
}

// The parameter is the target. GoogleTest builds a new fixture for each test and target, so both
// runs are set up anew and no test sees state from another.
class SketchShapes : public ::testing::TestWithParam<std::uint64_t> {
protected:
    // Mask scopes are checked through this run, which has the structure module beside the shapes
    // module. DisabledEffects also composes with it, so that what pruning removed is judged by the
    // statements that come out.
    ModuleRun pruning = designRun(GetParam(), {QStringLiteral("DGModule_Sketch_Structure"), QStringLiteral("DGModule_Sketch_Shapes")});
    // Used without a pruning step: the trees given to it must already have the form that composing
    // expects, for example a shape layer with its rotation and flips filled in.
    ModuleRun composing = designRun(GetParam(), {QStringLiteral("DGModule_Sketch_Shapes"), QStringLiteral("DGModule_Code_Math")});

    // Puts the layers into a layer collection first, so they are pruned as neighbours in one list;
    // a mask can then gather the layers after it. The temporary collection lives until prune
    // returns.
    DGTreeRef resolved(std::initializer_list<DGTreeRef> layers) const { return pruning.prune(layerCollection(sequence(layers)).get()); }
    DGTreeRef composed(const char* input) const
    {
        // The rule text is parsed into a tree. The check below is an EXPECT because a fatal
        // GoogleTest assertion can't be used in a function that returns a value; it prints the
        // input to identify the case.
        const DGTreeRef tree = ruleTree(QString::fromUtf8(input));
        EXPECT_TRUE(tree) << input;
        return composing.compose(tree.get());
    }
};

// The statements as code: so far only the UIKit forms of these statements
// are printed, so these cases run for the UIKit targets.
class SketchShapesPrintedForUIKit : public SketchShapes {};

// Asks twice with the same target, once with the design configuration and once with the plain one,
// so the difference can only come from the kind of configuration.
TEST_P(SketchShapes, ModuleLoadsForDesignDocumentsOnly)
{
    EXPECT_TRUE(appledrawing::appleLoads(u"DGModule_Sketch_Shapes", designConfiguration(GetParam())));
    EXPECT_FALSE(appledrawing::appleLoads(u"DGModule_Sketch_Shapes", DGConfiguration::configurationForTarget(GetParam())));
}

// Hidden layers vanish unless they end a mask (a marker stays) or are a
// mask (the layer stays).
TEST_P(SketchShapes, HiddenLayersInPruning)
{
    const DGTreeRef group = groupLayer("Group", std::nullopt);
    struct Case {
        const char* what;
        DGTreeRef layer;
        const char* result; // the pruned list
    };
    // Each layer is pruned alone in its list. The same four kinds run with and without breaksMask,
    // so "[]" against a lone marker shows the effect of that flag. The visible bitmap is the
    // counterpart: it must come back with its properties unchanged.
    const Case cases[] = {
        {"hidden shape", shapesHidden(shapeLayer("S")), "[]"},
        {"hidden group", shapesHidden(group), "[]"},
        {"hidden bitmap", shapesHidden(shapesFlaggedLayer("SketchBitmapLayer", "Picture")), "[]"},
        {"hidden text", shapesHidden(shapesFlaggedLayer("SketchTextLayer", "Words")), "[]"},
        // The ownerless scope that the marker closes is gone too.
        {"hidden breaking shape", shapesHidden(shapeLayer("S"), true), "[SketchBreakMask{}]"},
        {"hidden breaking group", shapesHidden(group, true), "[SketchBreakMask{}]"},
        {"hidden breaking bitmap", shapesHidden(shapesFlaggedLayer("SketchBitmapLayer", "Picture"), true), "[SketchBreakMask{}]"},
        {"hidden breaking text", shapesHidden(shapesFlaggedLayer("SketchTextLayer", "Words"), true), "[SketchBreakMask{}]"},
        {"visible bitmap", shapesFlaggedLayer("SketchBitmapLayer", "Picture"), "[SketchBitmapLayer{name: \"Picture\", isVisible: YES, breaksMask: NO}]"},
    };
    for (const Case& c : cases)
        expectFlatTree(resolved({c.layer}).get(), c.result, c.what);
    // A hidden mask stays the owner of its scope.
    const DGTreeRef masked = resolved({shapesOutlineMask("Mask", false), shapeLayer("Inside")});
    const auto scopes = appleFound(masked.get(), u"SketchClipMaskScope");
    // Fatal because the next line indexes the first scope; the same holds for the other size
    // checks before an index in these tests.
    ASSERT_EQ(scopes.size(), 1u) << appleDrawingText(masked);
    // The mask itself is not among the layers of its scope; MaskKinds finds it under "owner".
    EXPECT_EQ(shapesNames(appleChild(scopes[0].get(), "layers")), (std::vector<std::string>{"Inside"}));
}

// A (visible outline mask), B, C (hidden, breaks), D: B in A's scope, C a
// marker, D unmasked; with C visible, C and D after the scope.
TEST_P(SketchShapes, MaskScopesEndAtBreakingLayers)
{
    // Visibility is set inside the loop, so the two rounds differ in nothing but C's isVisible.
    const DGTreeRef breaking = with(shapeLayer("C"), {{"breaksMask", boolean(true)}});
    for (const bool visible : {false, true}) {
        // Traced for the hidden round: A opens a scope, B joins it, C ends it and shrinks to a
        // marker, D follows outside. In the visible round C ends the scope too but stays in the
        // list as itself.
        const DGTreeRef result =
            resolved({shapesOutlineMask("A"), shapeLayer("B"), with(breaking, {{"isVisible", boolean(visible)}}), shapeLayer("D")});
        const std::string what = visible ? "C visible" : "C hidden";
        // The general scope type must not survive pruning: it either becomes a clip or alpha scope
        // or goes away.
        EXPECT_TRUE(appleFound(result.get(), u"SketchMaskScope").empty()) << what;
        EXPECT_EQ(shapesNames(result.get()), (std::vector<std::string>{"SketchClipMaskScope", visible ? "C" : "SketchBreakMask", "D"}))
            << what << ": " << appleDrawingText(result);
        const auto scopes = appleFound(result.get(), u"SketchClipMaskScope");
        ASSERT_EQ(scopes.size(), 1u) << what;
        // A raw pointer into the tree that scopes[0] holds, valid as long as the vector is.
        const DGTree* scope = scopes[0].get();
        expectFlatTree(appleChild(scope, "name"), "\"A\"", what);
        expectFlatTree(appleChild(scope, "identifier"), "\"A\"", what);
        EXPECT_EQ(shapesNames(appleChild(scope, "layers")), (std::vector<std::string>{"B"})) << what;
        // The scope carries its own copy of the placement, under the owner's identifier. The
        // centre (5, 5) is the middle of the 10 by 10 bounds; the rotation and flips are those
        // that shapesOutlineMask sets.
        expectFlatTree(appleChild(scope, "transform"),
                       "SketchClipTransformation{identifier: \"A\", center: Point{x: 5, y: 5}, bounds: Rectangle{x: 0, y: 0, width: 10, "
                       "height: 10}, rotation: 0, isFlippedX: NO, isFlippedY: NO}",
                       what);
    }
}

// Outline masks need their owner's placement; alpha masks do not; an
// owner with both flags is an outline mask; anything else loses its scope
// with its layers.
TEST_P(SketchShapes, MaskKinds)
{
    // No rotation or flips are added here, so the alpha cases show that this kind of scope does
    // without them.
    const DGTreeRef alpha = with(shapeLayer("Alpha"), {{"isAlphaMask", boolean(true)}});
    struct Case {
        const char* what;
        DGTreeRef owner;
        const char* kind; // "" when the scope goes
    };
    // A null DGTreeRef as value leaves the property out. The "both" case and the last one carry
    // the same two mask flags: with a full placement the outline kind wins, and without one the
    // owner falls back to an alpha scope instead of losing its scope.
    const Case cases[] = {
        {"outline", shapesOutlineMask("M"), "SketchClipMaskScope"},
        {"alpha", alpha, "SketchAlphaMaskScope"},
        {"both", with(shapesOutlineMask("M"), {{"isAlphaMask", boolean(true)}}), "SketchClipMaskScope"},
        {"outline without rotation", with(shapesOutlineMask("M"), {{"rotation", DGTreeRef()}}), ""},
        {"outline without a flip", with(shapesOutlineMask("M"), {{"isFlippedY", DGTreeRef()}}), ""},
        {"alpha without rotation", with(alpha, {{"isClipMask", boolean(true)}}), "SketchAlphaMaskScope"},
    };
    for (const Case& c : cases) {
        // Nothing after the mask ends it, so "Inside" belongs to its scope. "Before" precedes the
        // mask and must survive in all cases, which tells a dropped scope from a list that was
        // lost altogether.
        const DGTreeRef result = resolved({shapeLayer("Before"), c.owner, shapeLayer("Inside")});
        // With the scope gone only "Before" is left: "Inside" must not reappear as an unmasked
        // layer.
        if (!*c.kind) {
            EXPECT_EQ(shapesNames(result.get()), (std::vector<std::string>{"Before"})) << c.what << ": " << appleDrawingText(result);
            continue;
        }
        EXPECT_EQ(shapesNames(result.get()), (std::vector<std::string>{"Before", c.kind})) << c.what << ": " << appleDrawingText(result);
        const auto scopes = appleFound(result.get(), QString::fromUtf8(c.kind));
        ASSERT_EQ(scopes.size(), 1u) << c.what;
        EXPECT_EQ(shapesNames(appleChild(scopes[0].get(), "layers")), (std::vector<std::string>{"Inside"})) << c.what;
        // The owner is pruned on its own for comparison, so the scope must hold the mask layer in
        // its pruned form, not as it was put in.
        EXPECT_TRUE(DGTree::equal(appleChild(scopes[0].get(), "owner"), pruning.prune(c.owner.get()).get())) << c.what;
    }
}

// Disabled fills, strokes and blurs are gone before composing: no fill or
// stroke statements, no blur warning; an enabled blur warns first.
TEST_P(SketchShapes, DisabledEffects)
{
    const DGTreeRef red = color(0, 1, 1, 1);
    // Strokes and blur are added to the style afterwards, so each call chooses the three effects
    // independently while the rest of the layer stays the same.
    const auto layerWith = [&](DGTreeRef fills, DGTreeRef strokes, DGTreeRef layerBlur) {
        DGTreeRef layerStyle = with(style({.fills = fills}), {{"strokes", strokes}, {"blur", layerBlur}});
        return with(shapeLayer("Layer"), {{"style", layerStyle}});
    };
    // Runs both passes in the order that matters here: pruning takes the disabled effects out,
    // then composing turns what is left into statements.
    const auto paintOf = [&](const DGTreeRef& layer) {
        return pruning.compose(pruning.prune(layerCollection(sequence({layer})).get()).get());
    };
    // All three effects are off at once, so none of the statements looked for below may appear.
    const DGTreeRef off = paintOf(layerWith(sequence({fill(red, false)}), sequence({stroke(red, false)}),
                                            blur("SketchGaussianContentBlur", false)));
    EXPECT_TRUE(appleFound(off.get(), u"SetPathEvenOddFill").empty()) << appleDrawingText(off);
    EXPECT_TRUE(appleFound(off.get(), u"SetPathStrokeExtra").empty()) << appleDrawingText(off);
    EXPECT_TRUE(appleFound(off.get(), u"Warning").empty()) << appleDrawingText(off);
    // Also rules out a fill that was merely left uncomposed, which the missing fill statement
    // alone would not reveal.
    EXPECT_TRUE(appleFound(off.get(), u"SketchFill").empty());

    // The four blur types must behave alike: silent when disabled, one and the same warning when
    // enabled.
    for (const char* type : {"SketchGaussianContentBlur", "SketchMotionContentBlur", "SketchZoomContentBlur", "SketchBackgroundBlur"}) {
        // Only the blur is off. The single fill rule and single stroke statement expected below
        // prove that the layer was composed, so the missing warning isn't due to a missing layer.
        const DGTreeRef disabled = paintOf(layerWith(sequence({fill(red)}), sequence({stroke(red)}), blur(type, false)));
        EXPECT_TRUE(appleFound(disabled.get(), u"Warning").empty()) << type;
        EXPECT_EQ(appleFound(disabled.get(), u"SetPathEvenOddFill").size(), 1u) << type;
        EXPECT_EQ(appleFound(disabled.get(), u"SetPathStrokeExtra").size(), 1u) << type;
        const DGTreeRef enabled = paintOf(layerWith(sequence({fill(red)}), sequence({stroke(red)}), blur(type, true)));
        const auto warnings = appleFound(enabled.get(), u"Warning");
        ASSERT_EQ(warnings.size(), 1u) << type << appleDrawingText(enabled);
        expectFlatTree(warnings[0].get(), "Warning{message: \"Blur effects are not supported.\"}", type);
    }
}

// A visible layer: its path, then in its blending context the
// transformation, blur warning, outer shadows, fills, inner shadows,
// strokes. A hidden one (a mask) only builds its path.
TEST_P(SketchShapes, ShapeLayerSections)
{
    const DGTreeRef red = color(0, 1, 1, 1);
    // The opacity of 0.5 is there to be found again as the alpha of the layer's blending context.
    const DGTreeRef layerStyle = with(style({.fills = sequence({fill(red)})}),
                                      {{"strokes", sequence({stroke(red)})},
                                       {"blur", blur("SketchGaussianContentBlur", true)},
                                       {"opacity", number(0.5)}});
    // Composed directly, without pruning, so the rotation and flips are given here. isEvenOdd is
    // YES on purpose for the check of the fill rule at the end: a NO there can't have been copied
    // from the layer.
    const DGTreeRef layer = with(shapeLayer("Layer"), {{"style", layerStyle},
                                                        {"rotation", number(0)},
                                                        {"isFlippedX", boolean(false)},
                                                        {"isFlippedY", boolean(false)},
                                                        {"isEvenOdd", boolean(true)}});
    const DGTreeRef section = composing.compose(layer.get());
    ASSERT_TRUE(section && section->asNode(u"CommentedSection")) << appleDrawingText(section);
    expectFlatTree(appleChild(section.get(), "title"), "\"Layer\"", "title");
    expectFlatTree(appleChild(section.get(), "extraLine"), "NO", "extra line");
    // Keeps the flattened content alive for the iterator and the context pointer taken from it
    // below.
    const DGTreeRef content = appleDrawingFlat(appleChild(section.get(), "content"));
    // Exactly two parts: the path comes first and outside the blending context, and everything
    // that paints with it lies inside.
    ASSERT_EQ(content->asSequence()->count(), 2u) << appleDrawingText(content);
    auto element = content->asSequence()->begin();
    expectFlatTree(*element,
                   "BuildRectanglePath{identifier: \"Layer\", rectangle: Rectangle{x: 0, y: 0, width: 10, height: 10}, corners: AllCorners{}, "
                   "cornerRadius: 0}",
                   "path");
    // Steps the iterator on to the second and last element; the count checked above makes this
    // valid.
    const DGTree* context = *++element;
    ASSERT_TRUE(context->asNode(u"SketchBlendingContext")) << appleDrawingText(context);
    expectFlatTree(appleChild(context, "alpha"), "0.5", "alpha");
    // The fill and the stroke (neither at full opacity) each in a context
    // of its own, after the fill rule and the line settings.
    EXPECT_EQ(shapesNames(appleChild(context, "content")),
              (std::vector<std::string>{"ApplyTransform", "Warning", "SketchMultiOuterShadow", "SetPathEvenOddFill", "SketchBlendingContext",
                                        "SketchMultiInnerShadow", "SetPathStrokeExtra", "SetPathPattern", "SketchBlendingContext"}))
        << appleDrawingText(context);
    // The lone unedited rectangle fills with the non-zero rule.
    const auto fillRules = appleFound(context, u"SetPathEvenOddFill");
    // Searched through the whole context, so a second fill rule nested deeper would be counted as
    // well.
    ASSERT_EQ(fillRules.size(), 1u);
    expectFlatTree(appleChild(fillRules[0].get(), "evenOdd"), "NO", "fill rule");

    // shapesHidden overrides the visibility that the mask helper sets. The expected content holds
    // the path and no blending context, so nothing is painted, yet the path is there for clipping.
    const DGTreeRef mask = composing.compose(shapesHidden(shapesOutlineMask("Mask")).get());
    expectFlatTree(mask.get(),
                   "CommentedSection{title: \"Mask\", extraLine: NO, content: [BuildRectanglePath{identifier: \"Mask\", rectangle: "
                   "Rectangle{x: 0, y: 0, width: 10, height: 10}, corners: AllCorners{}, cornerRadius: 0}]}",
                   "hidden mask");

    // A dash pattern is required and must not be an empty list.
    for (const DGTreeRef& pattern : {DGTreeRef(), sequence({})}) {
        // Both the missing and the empty pattern are put into the full style, so fills, strokes
        // and blur are still present and the dash pattern is the only reason for a different
        // outcome.
        const DGTreeRef dashless = with(layer, {{"style", with(layerStyle, {{"dashPattern", pattern}})}});
        // The layer must come back as a SketchShapeLayer, not as a section with some of its parts
        // missing.
        const DGTreeRef untranslated = composing.compose(dashless.get());
        EXPECT_TRUE(untranslated && untranslated->asNode(u"SketchShapeLayer")) << appleDrawingText(untranslated);
    }
}

// Covers the short form, a single move, and the long form of four steps. The long form is taken as
// soon as there is a real rotation or a flip.
TEST_P(SketchShapes, Transformations)
{
    // The numbers make the results easy to trace: half the size is (10, 5), so the unrotated
    // origin is 50 - 10 = 40 and 30 - 5 = 25.
    const char* const shape = "center: Point{x: 50, y: 30}, bounds: Rectangle{x: 0, y: 0, width: 20, height: 10}";
    struct Case {
        const char* what;
        const char* placement;
        const char* composed;
    };
    // The long form moves to the centre, scales by -1 on a flipped axis, turns by 360 minus the
    // rotation and moves back by half the size. Order counts, since the scale and turn must happen
    // about the centre. A rotation of 90 gives 270, and a flipped layer with rotation 0 gives 360.
    // A rotation of 360 on an unflipped layer counts as none.
    const Case cases[] = {
        {"unrotated", "rotation: 0, isFlippedX: NO, isFlippedY: NO", "ApplyTransform{offset: Point{x: 40, y: 25}}"},
        {"a full turn", "rotation: 360, isFlippedX: NO, isFlippedY: NO", "ApplyTransform{offset: Point{x: 40, y: 25}}"},
        {"rotated", "rotation: 90, isFlippedX: NO, isFlippedY: NO",
         "[ApplyTransform{offset: Point{x: 50, y: 30}}, ApplyTransform{scale: Scale{horizontal: 1, vertical: 1}}, "
         "ApplyTransform{rotation: 270}, ApplyTransform{offset: Point{x: -10, y: -5}}]"},
        {"flipped horizontally", "rotation: 0, isFlippedX: YES, isFlippedY: NO",
         "[ApplyTransform{offset: Point{x: 50, y: 30}}, ApplyTransform{scale: Scale{horizontal: -1, vertical: 1}}, "
         "ApplyTransform{rotation: 360}, ApplyTransform{offset: Point{x: -10, y: -5}}]"},
        {"flipped vertically", "rotation: 0, isFlippedX: NO, isFlippedY: YES",
         "[ApplyTransform{offset: Point{x: 50, y: 30}}, ApplyTransform{scale: Scale{horizontal: 1, vertical: -1}}, "
         "ApplyTransform{rotation: 360}, ApplyTransform{offset: Point{x: -10, y: -5}}]"},
    };
    for (const Case& c : cases) {
        const std::string input = std::string("SketchShapeTransformation{") + shape + ", " + c.placement + "}";
        expectFlatTree(composed(input.c_str()).get(), c.composed, c.what);
    }
    // Without a rotation no transformation is written.
    const std::string partial = std::string("SketchShapeTransformation{") + shape + ", isFlippedX: NO, isFlippedY: NO}";
    // The node must remain as it is, without a default rotation of 0 being assumed.
    EXPECT_TRUE(composed(partial.c_str())->asNode(u"SketchShapeTransformation"));
}

// Tests the small helper nodes one at a time. A single unedited oval or star gives NO although
// isEvenOdd is YES; an edited shape, more than one component or a free shape path lets the given
// YES through.
TEST_P(SketchShapes, FillRuleAndBlurChoices)
{
    // An expected text equal to its input, as for the path without isEvenOdd, means that the node
    // stays uncomposed. ScaleForFlipness supplies the -1 and 1 seen as scales in Transformations.
    const char* const cases[][2] = {
        {"SketchEvenOddForPath{isEvenOdd: YES, path: P{}, components: [SketchOvalPathComponent{isEdited: NO}]}", "NO"},
        {"SketchEvenOddForPath{isEvenOdd: YES, path: P{}, components: [SketchStarPathComponent{isEdited: NO}]}", "NO"},
        {"SketchEvenOddForPath{isEvenOdd: YES, path: P{}, components: [SketchOvalPathComponent{isEdited: YES}]}", "YES"},
        {"SketchEvenOddForPath{isEvenOdd: YES, path: P{}, components: [SketchOvalPathComponent{isEdited: NO}, "
         "SketchRectanglePathComponent{isEdited: NO}]}",
         "YES"},
        {"SketchEvenOddForPath{isEvenOdd: YES, path: P{}, components: [SketchShapePathComponent{}]}", "YES"},
        {"SketchEvenOddForPath{path: P{}, components: [SketchShapePathComponent{}]}",
         "SketchEvenOddForPath{path: P{}, components: [SketchShapePathComponent{}]}"},
        {"SketchApplyBlur{}", "[]"},
        {"SketchApplyBlur{blur: null}", "[]"},
        {"SketchApplyBlur{blur: SketchZoomContentBlur{isEnabled: YES}}", "Warning{message: \"Blur effects are not supported.\"}"},
        {"ScaleForFlipness{isFlipped: YES}", "-1"},
        {"ScaleForFlipness{isFlipped: NO}", "1"},
    };
    for (const auto& c : cases) {
        const DGTreeRef result = composed(c[0]);
        // "[]" stands for "no statements", which may come back as a null tree or as an empty list,
        // so it is tested apart from the exact comparisons.
        if (std::string(c[1]) == "[]") {
            const DGTreeRef flat = appleDrawingFlat(result);
            EXPECT_TRUE(!flat || (flat->kind() == DGTreeClass::Kind::Sequence && flat->asSequence()->count() == 0))
                << c[0] << ": " << appleDrawingText(result);
        } else {
            expectFlatTree(result.get(), c[1], c[0]);
        }
    }
}

// A lone unedited rectangle or oval gets a declaration of its own made from the bounds; otherwise
// the path is written out element by element.
TEST_P(SketchShapes, PathDeclarations)
{
    // The bounds of 10 by 20 are distinct from the empty path, so a result shows at once which of
    // the two it was built from.
    const char* const rest = "identifier: \"p\", path: BezierPath{elements: []}, bounds: Rectangle{x: 0, y: 0, width: 10, height: 20}";
    // The general form keeps the identifier and the path and drops the bounds and components.
    const std::string built = "BuildPath{identifier: \"p\", path: BezierPath{elements: []}}";
    // The special forms need their facts stated: a rectangle without a cornerRadius, or without
    // isEdited, falls back to the general form. An unedited star does too, although it counts as a
    // simple shape for the fill rule. The oval's label is kept in two spellings until the language
    // is known.
    const std::string cases[][2] = {
        {"[SketchRectanglePathComponent{isEdited: NO, cornerRadius: 0}]",
         "BuildRectanglePath{identifier: \"p\", rectangle: Rectangle{x: 0, y: 0, width: 10, height: 20}, corners: AllCorners{}, cornerRadius: 0}"},
        {"[SketchRectanglePathComponent{isEdited: NO, cornerRadius: 8}]",
         "BuildRectanglePath{identifier: \"p\", rectangle: Rectangle{x: 0, y: 0, width: 10, height: 20}, corners: AllCorners{}, cornerRadius: 8}"},
        {"[SketchOvalPathComponent{isEdited: NO}]",
         "PathDeclaration{identifier: \"p\", arguments: [MethodArgument{name: Aged{legacy: \"ovalInRect\", modern: \"ovalIn\"}, value: "
         "Rectangle{x: 0, y: 0, width: 10, height: 20}}]}"},
        {"[SketchRectanglePathComponent{isEdited: YES, cornerRadius: 0}]", built},
        {"[SketchOvalPathComponent{isEdited: YES}]", built},
        {"[SketchPolygonPathComponent{isEdited: NO}]", built},
        {"[SketchStarPathComponent{isEdited: NO}]", built},
        {"[SketchRectanglePathComponent{isEdited: NO, cornerRadius: 0}, SketchOvalPathComponent{isEdited: NO}]", built},
        {"[SketchRectanglePathComponent{isEdited: NO}]", built},
        {"[SketchRectanglePathComponent{cornerRadius: 0}]", built},
    };
    for (const auto& c : cases) {
        const std::string input = std::string("SketchBuildPath{") + rest + ", components: " + c[0] + "}";
        expectFlatTree(composed(input.c_str()).get(), c[1].c_str(), c[0]);
    }
}

// The declarations as code: the oval's label differs by language. (Only
// the UIKit path forms print path declarations so far.)
TEST_P(SketchShapesPrintedForUIKit, PathDeclarationsPrinted)
{
    const DGConfigurationPtr configuration = designConfiguration(GetParam());
    // Takes every module because turning the declarations into text needs more than the two
    // modules of the composing run.
    const ModuleRun run = ModuleRun::everyModule(configuration);
    const auto printed = [&](const char* components) {
        const std::string input = std::string("SketchBuildPath{identifier: \"p\", path: BezierPath{elements: []}, bounds: Rectangle{x: 0, y: "
                                              "0, width: 10, height: 20}, components: ") +
                                  components + "}";
        return run.print(ruleTree(QString::fromStdString(input)).get()).toStdString();
    };
    const std::string oval = printed("[SketchOvalPathComponent{isEdited: NO}]");
    // Radius 0 and radius 8 compose to the same kind of node in PathDeclarations; only here, in
    // print, does the plain rectangle part from the rounded one.
    const std::string plain = printed("[SketchRectanglePathComponent{isEdited: NO, cornerRadius: 0}]");
    const std::string rounded = printed("[SketchRectanglePathComponent{isEdited: NO, cornerRadius: 8}]");
    if (configuration->isSwift()) {
        // The "modern" spelling of the oval's label, ovalIn, is printed for Swift; the Objective-C
        // branch below expects the legacy ovalInRect within the method name.
        EXPECT_NE(oval.find("(ovalIn: "), std::string::npos) << oval;
        EXPECT_NE(plain.find("(rect: "), std::string::npos) << plain;
        // The closing bracket is part of the match, so the radius has to be the last argument and
        // exactly 8.
        EXPECT_NE(rounded.find("cornerRadius: 8)"), std::string::npos) << rounded;
    } else {
        EXPECT_NE(oval.find("bezierPathWithOvalInRect:"), std::string::npos) << oval;
        EXPECT_NE(plain.find("bezierPathWithRect:"), std::string::npos) << plain;
        EXPECT_NE(rounded.find("bezierPathWithRoundedRect:"), std::string::npos) << rounded;
        EXPECT_NE(rounded.find("cornerRadius: 8]"), std::string::npos) << rounded;
    }
}

// As code, the framework rules drop the unit scale of an unflipped
// rotated layer and keep the scale of a flipped one.
TEST_P(SketchShapes, TransformationsPrinted)
{
    // Runs for all targets of the suite, unlike the path printing, because the expected calls are
    // Core Graphics functions, which UIKit and AppKit code share.
    const ModuleRun run = ModuleRun::everyModule(designConfiguration(GetParam()));
    const auto printed = [&](const char* placement) {
        const std::string input = std::string("SketchShapeTransformation{center: Point{x: 50, y: 30}, bounds: Rectangle{x: 0, y: 0, width: "
                                              "20, height: 10}, ") +
                                  placement + "}";
        return run.print(ruleTree(QString::fromStdString(input)).get()).toStdString();
    };
    const std::string unrotated = printed("rotation: 0, isFlippedX: NO, isFlippedY: NO");
    const std::string rotated = printed("rotation: 90, isFlippedX: NO, isFlippedY: NO");
    const std::string flipped = printed("rotation: 0, isFlippedX: YES, isFlippedY: NO");
    // Compared as whole strings, so the order of the calls, the line ends and the absence of
    // further statements are checked too.
    if (run.configuration()->isSwift()) {
        EXPECT_EQ(unrotated, "context.translateBy(x: 40, y: 25)\n");
        // Three calls remain of the four composed steps: the scale of 1 by 1 has no effect and is
        // left out. The angle is printed in radians as 270 * pi/180.
        EXPECT_EQ(rotated, "context.translateBy(x: 50, y: 30)\ncontext.rotate(by: 270 * CGFloat.pi/180)\n"
                           "context.translateBy(x: -10, y: -5)\n");
        // The flipped layer keeps its turn of 360 degrees, which is printed in the shortened form
        // 2 * pi.
        EXPECT_EQ(flipped, "context.translateBy(x: 50, y: 30)\ncontext.scaleBy(x: -1, y: 1)\ncontext.rotate(by: 2 * CGFloat.pi)\n"
                           "context.translateBy(x: -10, y: -5)\n");
    } else {
        // The same steps and numbers as in the Swift branch, written as C functions that take the
        // context as their first argument.
        EXPECT_EQ(unrotated, "CGContextTranslateCTM(context, 40, 25);\n");
        EXPECT_EQ(rotated, "CGContextTranslateCTM(context, 50, 30);\nCGContextRotateCTM(context, 270 * M_PI/180);\n"
                           "CGContextTranslateCTM(context, -10, -5);\n");
        EXPECT_EQ(flipped, "CGContextTranslateCTM(context, 50, 30);\nCGContextScaleCTM(context, -1, 1);\nCGContextRotateCTM(context, 2 * "
                           "M_PI);\nCGContextTranslateCTM(context, -10, -5);\n");
    }
}

} // namespace

// TEST_P bodies run only for suites instantiated under their fixture's name, so a new fixture
// needs a line of its own here.
INSTANTIATE_TEST_SUITE_P(AppleTargets, SketchShapes, ::testing::ValuesIn(kDesignTargets));
// Runs only the tests declared on the derived fixture; those of SketchShapes are not inherited and
// so don't run a second time.
INSTANTIATE_TEST_SUITE_P(UIKitTargets, SketchShapesPrintedForUIKit, ::testing::ValuesIn(kUIKitDesignTargets));
