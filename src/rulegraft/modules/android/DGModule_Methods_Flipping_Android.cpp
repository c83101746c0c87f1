// Methods: Android flipping. An Android Canvas counts y downwards from the
// top left, and the drawing code of a canvas counts from its origin in the
// canvas's own direction: the method of a canvas counting upwards turns the
// canvas over about its height before drawing (rotations negated while
// pruning, as the turn mirrors them), so the drawing lands where the canvas
// shows it. A canvas counting downwards is drawn as it stands, unchanged.
// The turn is not recorded in the tracked transformation, like the resizing
// block's moves. The module sorts before the Java resizing module, whose
// entry for the same request it precedes. The patterns are in
// MethodsFlippingAndroid.rules.
#include "rulegraft/conversion/DGGraphicConversion.h"
#include "rulegraft/core/DGContainers.h"
#include "rulegraft/modules/DGRuleFile.h"

namespace {

const DGTree* androidFlipBound(const DGRuleBindingsPtr& bindings, QStringView name)
{
    return bindings ? bindings->value(name) : nullptr;
}

DGTreeRef androidFlipRetained(const DGTree* tree) { return DGTreeRef::retain(tree); }

DGTreeRef androidFlipTransform(DGKey key, DGTreeRef value)
{
    return DGNode::createWithChildren(u"ApplyTransform", {{DGKey("doNotModifyCurrentTransformation"), DGBooleanWithBool(true)},
                                                          {key, std::move(value)}});
}

// NestedDrawingState{content: [move down by the height, scale by (1, -1),
// SectionList{sections: the graphics}]}.
DGTreeRef androidFlipTurnedDrawing(const DGRuleBindingsPtr& bindings)
{
    DGTreeRef height = androidFlipRetained(androidFlipBound(bindings, u"height"));
    const DGTreeRef content[] = {
        androidFlipTransform(DGKey("offset"), DGNode::createWithChildren(u"Point", {{DGKey("x"), DGNumberWithReal(0)},
                                                                                   {DGKey("y"), std::move(height)}})),
        androidFlipTransform(DGKey("scale"), DGNode::createWithChildren(u"Scale", {{DGKey("horizontal"), DGNumberWithReal(1)},
                                                                                  {DGKey("vertical"), DGNumberWithReal(-1)}})),
        DGNode::createWithChildren(u"SectionList", {{DGKey("sections"), androidFlipRetained(androidFlipBound(bindings, u"graphics"))}})};
    return DGNode::createWithChildren(u"NestedDrawingState",
                                      {{DGKey("content"), DGSequence::createWithChildren(std::span<const DGTreeRef>(content))}});
}

// The tree with every ImageOptions node (a fill's) marked isTurned, every
// symbol's ReferencedCanvas and every shape's Text marked isInTurnedCanvas
// and every oval's angles swapped.
DGTreeRef androidFlipMarkedGraphics(const DGTree* tree)
{
    if (!tree)
        return DGTreeRef();
    if (const DGNode* node = tree->asNode()) {
        const DGRef<DGNode> changed =
            DGNodeMapChanged(node, [](DGKey, const DGTree* child) { return androidFlipMarkedGraphics(child); });
        const DGNode* result = changed ? changed.get() : node;
        if (result->hasType(u"ImageOptions"))
            return result->nodeWithKey(DGKey("isTurned"), DGBooleanWithBool(true));
        // A symbol's canvas draws for a Canvas counting downwards (an
        // upward one turns itself): called inside the turn, it must be
        // turned back or it lands upside down.
        if (result->hasType(u"ReferencedCanvas"))
            return result->nodeWithKey(DGKey("isInTurnedCanvas"), DGBooleanWithBool(true));
        // A static layout draws its lines downwards: a text inside the turn
        // is turned back over within its box, or it reads upside down.
        if (result->hasType(u"Text"))
            return result->nodeWithKey(DGKey("isInTurnedCanvas"), DGBooleanWithBool(true));
        // The turn reverses the way an arc runs: the arc from the end
        // angle to the start covers what the canvas shows.
        if (result->hasType(u"Oval")) {
            static const DGKey start("startAngle"), end("endAngle"), normalizedStart("normalizedStartAngle"),
                normalizedEnd("normalizedEndAngle");
            return result->nodeWithKey(start, androidFlipRetained(result->child(end)))
                ->nodeWithKey(end, androidFlipRetained(result->child(start)))
                ->nodeWithKey(normalizedStart, androidFlipRetained(result->child(normalizedEnd)))
                ->nodeWithKey(normalizedEnd, androidFlipRetained(result->child(normalizedStart)));
        }
        return changed ? DGTreeRef(changed) : DGTreeRef::retain(tree);
    }
    if (tree->kind() == DGTreeClass::Kind::Sequence)
        return DGSequenceMapChanged(tree->asSequence().get(),
                                    [](std::size_t, const DGTree* element) { return androidFlipMarkedGraphics(element); });
    return DGTreeRef::retain(tree);
}

// An upward Canvas, before the shapes are composed: its graphics' rotations
// negated, their image fills marked turned, the canvas marked turned.
DGTreeRef androidUpwardCanvas(const DGTree* tree, DGRuleBindingsPtr&)
{
    static const DGKey graphicsKey("graphics");
    DGTreeRef turned = DGGraphicsWithTurnedRotations(tree);
    if (const DGNode* canvas = turned ? turned->asNode() : nullptr)
        turned = canvas->nodeWithKey(graphicsKey, androidFlipMarkedGraphics(canvas->child(graphicsKey)));
    const DGNode* node = turned ? turned->asNode() : nullptr;
    if (!node)
        return turned;
    return node->nodeWithKey(DGKey("isDownwards"), DGNode::createWithChildren(u"UpwardTurned", {}));
}

// An upward canvas drawn as a symbol: its method turns itself, so the move
// by its origin counts downwards (y negated).
DGTreeRef androidUpwardReferencedCanvas(const DGTree* tree, DGRuleBindingsPtr& bindings)
{
    const DGNode* node = tree ? tree->asNode() : nullptr;
    if (!node)
        return DGTreeRef::retain(tree);
    const DGTreeRef origin = DGNode::createWithChildren(
        u"Point", {{DGKey("x"), androidFlipRetained(androidFlipBound(bindings, u"x"))},
                   {DGKey("y"), DGNode::createWithChildren(
                                    u"StaticMath", {{DGKey("expression"),
                                                     DGNode::createWithChildren(u"UnaryMinus", {{DGKey("value"), androidFlipRetained(androidFlipBound(bindings, u"y"))}})}})}});
    return node->nodeWithKey(DGKey("isDownwards"), DGBooleanWithBool(true))->nodeWithKey(DGKey("origin"), origin);
}

// DrawingMethodImplementation of an upward canvas: the canvas without its
// mark, drawing its graphics turned. A frame parameter is a rectangle of
// the canvas's own (upward) coordinates, so the turn is about the canvas's
// height there too.
DGTreeRef androidUpwardDrawingMethod(const DGTree* tree, DGRuleBindingsPtr& bindings)
{
    const DGNode* node = tree ? tree->asNode() : nullptr;
    const DGTree* canvasTree = node ? node->child(DGKey("canvas")) : nullptr;
    const DGNode* canvas = canvasTree ? canvasTree->asNode() : nullptr;
    if (!canvas)
        return DGTreeRef::retain(tree);
    const DGTreeRef graphics[] = {androidFlipTurnedDrawing(bindings)};
    const DGTreeRef turned = canvas->nodeWithKey(DGKey("isDownwards"), DGBooleanWithBool(true))
                                 ->nodeWithKey(DGKey("graphics"), DGSequence::createWithChildren(std::span<const DGTreeRef>(graphics)));
    return node->nodeWithKey(DGKey("canvas"), turned);
}

// The resized method of an upward canvas: the turn inside the resized
// frame, about the design height (the Java resizing method's shape).
DGTreeRef androidUpwardResizedDrawingMethod(const DGTree*, DGRuleBindingsPtr& bindings)
{
    const DGTreeRef resizing = DGNode::createWithChildren(
        u"ApplyDrawingResizing", {{DGKey("offset"), androidFlipRetained(androidFlipBound(bindings, u"offset"))},
                                  {DGKey("size"), androidFlipRetained(androidFlipBound(bindings, u"size"))},
                                  {DGKey("content"), androidFlipTurnedDrawing(bindings)}});
    const DGTreeRef graphics[] = {resizing};
    return DGNode::createWithChildren(
        u"DrawingMethodImplementation",
        {{DGKey("canvas"), DGNode::createWithChildren(
                               u"Canvas", {{DGKey("locals"), androidFlipRetained(androidFlipBound(bindings, u"locals"))},
                                           {DGKey("identifier"), androidFlipRetained(androidFlipBound(bindings, u"identifier"))},
                                           {DGKey("graphics"), DGSequence::createWithChildren(std::span<const DGTreeRef>(graphics))}})}});
}

} // namespace

class DGModule_Methods_Flipping_Android : public DGRuleFileModule {
public:
    DGModule_Methods_Flipping_Android() : DGRuleFileModule(QStringLiteral("android/MethodsFlippingAndroid.rules")) {}
    QString name() const override { return QStringLiteral("Methods: Android flipping"); }
    bool shouldLoad() const override
    {
        const DGConfigurationPtr& configuration = this->configuration();
        return configuration && configuration->isAndroid() && configuration->isJava();
    }

protected:
    DGRuleFile::Code code() const override
    {
        return {{{QStringLiteral("androidUpwardCanvas"), androidUpwardCanvas},
                 {QStringLiteral("androidUpwardReferencedCanvas"), androidUpwardReferencedCanvas},
                 {QStringLiteral("androidUpwardDrawingMethod"), androidUpwardDrawingMethod},
                 {QStringLiteral("androidUpwardResizedDrawingMethod"), androidUpwardResizedDrawingMethod}},
                {}};
    }
};

DG_MODULE(DGModule_Methods_Flipping_Android)
