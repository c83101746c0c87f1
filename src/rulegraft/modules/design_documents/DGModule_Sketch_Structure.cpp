// Sketch: Structure. A design document's tree becomes the engine's
// document tree: pages become desks, their artboards, slices and the page
// itself canvases, and one library artboard fills the style class's
// library. Loaded when the input is a design document. The rules that walk
// sequences (a page's layers, an artboard's slices, a desk's canvases, the
// library's layers) are the handlers below; the fixed forms are in
// SketchStructure.rules.
#include "rulegraft/core/DGContainers.h"
#include "rulegraft/core/DGRewriter.h"
#include "rulegraft/modules/DGRuleFile.h"

#include <optional>

namespace {

const DGTree* bound(const DGRuleBindingsPtr& bindings, const char16_t* name)
{
    return bindings ? bindings->value(QStringView(name)) : nullptr;
}

DGTreeRef retained(const DGTree* tree) { return DGTreeRef::retain(tree); }

// A tree as a list: a sequence's elements, a single tree as one, nothing
// as none.
QList<DGTreeRef> elementsOf(const DGTree* tree)
{
    QList<DGTreeRef> elements;
    if (!tree)
        return elements;
    const DGRef<DGSequence> sequence = tree->asSequence();
    for (const DGTree* element : *sequence)
        elements.append(retained(element));
    return elements;
}

bool isNodeOfType(const DGTree* tree, QStringView type) { return tree && tree->asNode(type) != nullptr; }

DGTreeRef patternOfType(QStringView type) { return DGNode::create(DGNode_classForType(type)); }

// The page's artboards (already canvas collections) stay first, in their
// order; its loose layers make the page's own artboard, after them.
DGTreeRef splitPage(const DGTree*, DGRuleBindingsPtr& bindings)
{
    QList<DGTreeRef> collections;
    QList<DGTreeRef> loose;
    for (const DGTreeRef& element : elementsOf(bound(bindings, u"layers"))) {
        if (isNodeOfType(element.get(), u"SketchCanvasCollection"))
            collections.append(element);
        else
            loose.append(element);
    }
    const DGTreeRef pageArtboard = DGNode::createWithChildren(
        u"SketchArtboard",
        {{DGKey(u"name"), retained(bound(bindings, u"name"))},
         {DGKey(u"identifier"), retained(bound(bindings, u"identifier"))},
         {DGKey(u"size"), retained(bound(bindings, u"size"))},
         {DGKey(u"layers"),
          DGNode::createWithChildren(u"SketchLayerCollection", {{DGKey(u"layers"), DGSequence::createWithChildren(loose)}})},
         {DGKey(u"methodSettings"), retained(bound(bindings, u"methodSettings"))}});
    collections.append(pageArtboard);
    return DGNode::createWithChildren(u"SketchArtboardCollection", {{DGKey(u"name"), retained(bound(bindings, u"name"))},
                                                                    {DGKey(u"artboards"), DGSequence::createWithChildren(collections)}});
}

// Every slice among the artboard's layers, at any depth and inside slices
// too, gets a canvas of its own before the artboard's; the slices stay
// among the layers until composing deletes them.
DGTreeRef extractSlices(const DGTree*, DGRuleBindingsPtr& bindings)
{
    QList<DGTreeRef> canvases;
    if (const DGTree* layers = bound(bindings, u"layers")) {
        const DGTreeRef slicePattern = patternOfType(u"SketchSlice");
        for (const DGTreeRef& slice : DGFinder(retained(layers)).allTreesMatchingPattern(slicePattern.get()))
            canvases.append(DGNode::createWithChildren(u"SketchSliceCanvas", {{DGKey(u"slice"), slice}}));
    }
    const DGTree* backgroundColor = bound(bindings, u"backgroundColor");
    canvases.append(DGNode::createWithChildren(
        u"SketchCanvas",
        {{DGKey(u"name"), retained(bound(bindings, u"name"))},
         {DGKey(u"identifier"), retained(bound(bindings, u"identifier"))},
         {DGKey(u"size"), retained(bound(bindings, u"size"))},
         {DGKey(u"backgroundColors"),
          DGNode::createWithChildren(u"SketchApplyBackgroundColor", {{DGKey(u"backgroundColor"), retained(backgroundColor)}})},
         {DGKey(u"layers"), retained(bound(bindings, u"layers"))},
         {DGKey(u"methodSettings"), retained(bound(bindings, u"methodSettings"))}}));
    return DGNode::createWithChildren(u"SketchCanvasCollection", {{DGKey(u"canvases"), DGSequence::createWithChildren(canvases)}});
}

// Every canvas of the page, each put in front of those met before: the
// page's own canvas first, then the artboards from the last, each with its
// canvas before its slices, the last slice first.
DGTreeRef mergeCollections(const DGTree*, DGRuleBindingsPtr& bindings)
{
    QList<DGTreeRef> canvases;
    for (const DGTreeRef& artboard : elementsOf(bound(bindings, u"artboards"))) {
        const DGNode* node = artboard->asNode();
        for (const DGTreeRef& canvas : elementsOf(node ? node->child(DGKey(u"canvases")) : nullptr))
            canvases.prepend(canvas);
    }
    return DGNode::createWithChildren(u"Desk", {{DGKey(u"name"), retained(bound(bindings, u"name"))},
                                                {DGKey(u"canvases"), DGSequence::createWithChildren(canvases)}});
}

// The first library artboard met, pages in order and each desk's canvases
// in their (reversed) order: of two on one page the later one.
DGTreeRef findLibrary(const DGTree*, DGRuleBindingsPtr& bindings)
{
    const DGTree* pages = bound(bindings, u"pages");
    DGTreeRef library;
    if (pages) {
        const DGTreeRef pattern = patternOfType(u"SketchLibraryLayers");
        if (const DGTree* found = DGFinder(retained(pages)).firstTreeMatchingPattern(pattern.get()))
            if (const DGNode* node = found->asNode())
                library = node->nodeWithType(u"SketchLibrary");
    }
    if (!library)
        library = DGNode::create(DGNode_classForType(u"SketchLibrary"));
    return DGNode::createWithChildren(u"SketchLooksmith", {{DGKey(u"metadata"), retained(bound(bindings, u"metadata"))},
                                                           {DGKey(u"library"), library},
                                                           {DGKey(u"desks"), retained(pages)}});
}

// The alpha of a library shape's fill as a number: a missing one counts as
// 0, one that is not a number never equals 0.
bool alphaIsZero(const DGTree* alpha)
{
    if (!alpha)
        return true;
    const DGNumber* number = alpha->asNumber();
    return number && number->value() == 0;
}

// Each library shape is a colour (one colour fill, no shadow), a gradient
// (one linear-gradient fill, no shadow) or a shadow (one outer shadow over
// no fill, a transparent one or one that is no colour); anything else
// defines nothing.
DGTreeRef extractLibrary(const DGTree*, DGRuleBindingsPtr& bindings)
{
    static const DGKey nameKey(u"name"), identifierKey(u"identifier"), styleKey(u"style"), fillsKey(u"fills"),
        outerShadowsKey(u"outerShadows"), paintKey(u"paint"), alphaKey(u"alpha"), opacityKey(u"opacity"),
        stopsKey(u"stops"), colorKey(u"color"), offsetKey(u"offset"), blurRadiusKey(u"blurRadius"), isLocalKey(u"isLocal"),
        valueKey(u"value"), componentsKey(u"components"), xKey(u"x"), yKey(u"y"), widthKey(u"width"), heightKey(u"height"),
        radiusKey(u"radius");
    QList<DGTreeRef> colors, gradients, shadows;
    for (const DGTreeRef& layer : elementsOf(bound(bindings, u"layers"))) {
        const DGNode* shape = layer->asNode(u"SketchShapeLayer");
        if (!shape)
            continue;
        const DGTreeRef name = retained(shape->child(nameKey));
        const DGTreeRef identifier = retained(shape->child(identifierKey));
        const DGNode* style = shape->child(styleKey) ? shape->child(styleKey)->asNode(u"SketchStyle") : nullptr;
        const QList<DGTreeRef> fills = elementsOf(style ? style->child(fillsKey) : nullptr);
        const QList<DGTreeRef> outerShadows = elementsOf(style ? style->child(outerShadowsKey) : nullptr);
        if (fills.size() > 1 || outerShadows.size() > 1)
            continue;
        const DGNode* fill = fills.isEmpty() ? nullptr : fills.front()->asNode(u"SketchFill");
        const DGTree* paint = fill ? fill->child(paintKey) : nullptr;
        const DGNode* color = paint ? paint->asNode(u"SketchColor") : nullptr;
        const DGNode* gradient = paint ? paint->asNode(u"SketchLinearGradient") : nullptr;
        const DGNode* shadow = outerShadows.isEmpty() ? nullptr : outerShadows.front()->asNode(u"SketchShadow");
        if (color && !shadow) {
            colors.append(DGNode::createWithChildren(
                u"LibraryColor", {{nameKey, name},
                                  {identifierKey, identifier},
                                  {isLocalKey, DGBooleanWithBool(false)},
                                  {valueKey, DGNode::createWithChildren(u"ColorFromSketchColor", {{colorKey, retained(color)}})}}));
            continue;
        }
        if (gradient && !shadow) {
            gradients.append(DGNode::createWithChildren(
                u"SketchLibraryGradient",
                {{nameKey, name},
                 {identifierKey, identifier},
                 {componentsKey,
                  DGNode::createWithChildren(u"SplitSketchGradientStops", {{stopsKey, retained(gradient->child(stopsKey))}})}}));
            continue;
        }
        const DGNode* paintNode = paint ? paint->asNode() : nullptr;
        const DGTree* alpha = color ? color->child(alphaKey) : (paintNode ? paintNode->child(opacityKey) : nullptr);
        if (shadow && alphaIsZero(alpha)) {
            const DGTree* offsetTree = shadow->child(offsetKey);
            const DGNode* offset = offsetTree ? offsetTree->asNode() : nullptr;
            shadows.append(DGNode::createWithChildren(
                u"LibraryShadow",
                {{nameKey, name},
                 {identifierKey, identifier},
                 {isLocalKey, DGBooleanWithBool(false)},
                 {colorKey, DGNode::createWithChildren(u"ColorFromSketchColor", {{colorKey, retained(shadow->child(colorKey))}})},
                 {opacityKey, DGNumber::createWithReal(1)},
                 {offsetKey, DGNode::createWithChildren(u"Size", {{widthKey, retained(offset ? offset->child(xKey) : nullptr)},
                                                                  {heightKey, retained(offset ? offset->child(yKey) : nullptr)}})},
                 {radiusKey, retained(shadow->child(blurRadiusKey))}}));
        }
    }
    return DGNode::createWithChildren(u"LooksmithLibrary", {{DGKey(u"colors"), DGSequence::createWithChildren(colors)},
                                                            {DGKey(u"gradients"), DGSequence::createWithChildren(gradients)},
                                                            {DGKey(u"shadows"), DGSequence::createWithChildren(shadows)}});
}

// A mask acts on the layers after it in its list, up to the next mask, a
// layer that breaks the mask, or the list's end. One walk makes that
// explicit: each masked run stands in a scope whose owner is the mask. A
// mask or a breaking layer closes the open scope, or an ownerless empty
// one when none is open (the shapes module deletes those); a breaking
// layer, marker included, stays in its place, itself unmasked.
DGTreeRef resolveClips(const DGTree*, DGRuleBindingsPtr& bindings)
{
    static const DGKey isClipMaskKey(u"isClipMask"), isAlphaMaskKey(u"isAlphaMask"), breaksMaskKey(u"breaksMask"),
        ownerKey(u"owner"), layersKey(u"layers");
    const auto isYes = [](const DGNode* node, const DGKey& key) {
        const DGTree* child = node ? node->child(key) : nullptr;
        return child && child->boolean();
    };
    QList<DGTreeRef> result;
    std::optional<DGTreeRef> owner;
    QList<DGTreeRef> members;
    const auto closeScope = [&] {
        result.append(DGNode::createWithChildren(u"SketchMaskScope", {{ownerKey, owner ? *owner : DGNullTree()},
                                                                       {layersKey, DGSequence::createWithChildren(members)}}));
        owner.reset();
        members.clear();
    };
    for (const DGTreeRef& element : elementsOf(bound(bindings, u"layers"))) {
        const DGNode* shape = element->asNode(u"SketchShapeLayer");
        const bool isMask = isYes(shape, isClipMaskKey) || isYes(shape, isAlphaMaskKey);
        const bool breaks = isNodeOfType(element.get(), u"SketchBreakMask") || isYes(element->asNode(), breaksMaskKey);
        if (isMask || breaks) {
            closeScope();
            if (isMask)
                owner = element;
            else
                result.append(element);
        } else if (owner) {
            members.append(element);
        } else {
            result.append(element);
        }
    }
    if (owner)
        closeScope();
    return DGSequence::createWithChildren(result);
}

// The class's shadow extension is wanted when the library has a shadow, its
// resizing-behaviour type when any canvas resizes.
DGTreeRef requestShadowExtension(const DGTree*, DGRuleBindingsPtr& bindings)
{
    const DGTree* shadows = bound(bindings, u"shadows");
    const bool oneLineShadows = shadows && shadows->asSequence()->count() > 0;
    const DGTree* desks = bound(bindings, u"desks");
    bool resizing = false;
    if (desks) {
        const DGTreeRef pattern = DGNode::createWithChildren(u"Canvas", {{DGKey(u"isScalable"), DGBooleanWithBool(true)}});
        resizing = DGFinder(retained(desks)).containsPattern(pattern.get());
    }
    return DGNode::createWithChildren(
        u"Looksmith", {{DGKey(u"metadata"), retained(bound(bindings, u"metadata"))},
                       {DGKey(u"library"), retained(bound(bindings, u"library"))},
                       {DGKey(u"desks"), retained(desks)},
                       {DGKey(u"requirements"),
                        DGNode::createWithChildren(u"LooksmithRequirements",
                                                   {{DGKey(u"oneLineShadows"), DGBooleanWithBool(oneLineShadows)},
                                                    {DGKey(u"resizingBehaviorEnum"), DGBooleanWithBool(resizing)}})}});
}

} // namespace

class DGModule_Sketch_Structure : public DGRuleFileModule {
public:
    DGModule_Sketch_Structure() : DGRuleFileModule(QStringLiteral("design_documents/SketchStructure.rules")) {}
    QString name() const override { return QStringLiteral("Sketch: Structure"); }
    bool shouldLoad() const override { return configurationOrDefault()->isSketch(); }

protected:
    DGRuleFile::Code code() const override
    {
        return {{{QStringLiteral("ruleForFindingLibrary"), findLibrary},
                 {QStringLiteral("ruleForExtractingLibrary"), extractLibrary},
                 {QStringLiteral("ruleForSplittingPage"), splitPage},
                 {QStringLiteral("ruleForExtractingSlices"), extractSlices},
                 {QStringLiteral("ruleForMergingCollections"), mergeCollections},
                 {QStringLiteral("ruleForRequestingShadowExtension"), requestShadowExtension},
                 {QStringLiteral("ruleForResolvingClips"), resolveClips}},
                {}};
    }
};

DG_MODULE(DGModule_Sketch_Structure)
