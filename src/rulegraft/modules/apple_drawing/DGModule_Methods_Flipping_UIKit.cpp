// Methods: UIKit flipping. A UIKit context counts y downwards from the top
// left, and the drawing code of a canvas counts from its origin in the
// canvas's own direction: the method of a canvas counting upwards turns the
// context over about the canvas's height before drawing (rotations negated
// while pruning, as the turn mirrors them), so the drawing lands where the canvas shows
// it. A canvas counting downwards is drawn as it stands. AppKit's context
// of an unflipped view counts upwards already, so the module loads for
// UIKit only. It sorts before the resizing module, whose entry for the same
// request it precedes. The patterns are in MethodsFlippingUIKit.rules.
#include "rulegraft/conversion/DGGraphicConversion.h"
#include "rulegraft/core/DGContainers.h"
#include "rulegraft/modules/DGRuleFile.h"

namespace {

const DGTree* flippingBound(const DGRuleBindingsPtr& bindings, QStringView name)
{
    return bindings ? bindings->value(name) : nullptr;
}

DGTreeRef flippingRetained(const DGTree* tree) { return DGTreeRef::retain(tree); }

// NestedDrawingState{content: [FlipContext{isDownwards: NO, height},
// SectionList{sections: the graphics}]}.
DGTreeRef flippingTurnedDrawing(const DGRuleBindingsPtr& bindings)
{
    static const DGKey contentKey("content"), isDownwardsKey("isDownwards"), heightKey("height"),
        sectionsKey("sections");
    const DGTreeRef flip = DGNode::createWithChildren(
        u"FlipContext", {{isDownwardsKey, DGBooleanWithBool(false)},
                         {heightKey, flippingRetained(flippingBound(bindings, u"height"))}});
    const DGTreeRef sections = DGNode::createWithChildren(
        u"SectionList", {{sectionsKey, flippingRetained(flippingBound(bindings, u"graphics"))}});
    const DGTreeRef content[] = {flip, sections};
    return DGNode::createWithChildren(u"NestedDrawingState",
                                      {{contentKey, DGSequence::createWithChildren(std::span<const DGTreeRef>(content))}});
}

// The tree with every ImageOptions node (a fill's) marked isTurned and the
// rounded corners of every rectangle named as the turned context places
// them. UIKit names a rounded rectangle's corners in the path's own space,
// "top" at the smallest y; the model names them as the canvas shows them.
// In the turned context the smallest y is at the bottom of the canvas, so
// a corner the canvas shows at the top left is UIKit's bottom left.
DGTreeRef flippingMarkedGraphics(const DGTree* tree)
{
    if (!tree)
        return DGTreeRef();
    if (const DGNode* node = tree->asNode()) {
        const DGRef<DGNode> changed =
            DGNodeMapChanged(node, [](DGKey, const DGTree* child) { return flippingMarkedGraphics(child); });
        const DGNode* result = changed ? changed.get() : node;
        if (result->hasType(u"ImageOptions"))
            return result->nodeWithKey(DGKey("isTurned"), DGBooleanWithBool(true));
        if (result->hasType(u"Corners")) {
            static const DGKey topLeft("topLeft"), topRight("topRight"), bottomLeft("bottomLeft"),
                bottomRight("bottomRight");
            return result->nodeWithKey(topLeft, flippingRetained(result->child(bottomLeft)))
                ->nodeWithKey(bottomLeft, flippingRetained(result->child(topLeft)))
                ->nodeWithKey(topRight, flippingRetained(result->child(bottomRight)))
                ->nodeWithKey(bottomRight, flippingRetained(result->child(topRight)));
        }
        return changed ? DGTreeRef(changed) : DGTreeRef::retain(tree);
    }
    if (tree->kind() == DGTreeClass::Kind::Sequence)
        return DGSequenceMapChanged(tree->asSequence().get(),
                                    [](std::size_t, const DGTree* element) { return flippingMarkedGraphics(element); });
    return DGTreeRef::retain(tree);
}

// An upward Canvas, before the shapes are composed: its graphics' rotations
// negated, their image fills marked turned, their rounded corners renamed,
// the canvas marked turned.
DGTreeRef upwardCanvasTurnedRotations(const DGTree* tree, DGRuleBindingsPtr&)
{
    static const DGKey graphicsKey("graphics");
    DGTreeRef turned = DGGraphicsWithTurnedRotations(tree);
    if (const DGNode* canvas = turned ? turned->asNode() : nullptr)
        turned = canvas->nodeWithKey(graphicsKey, flippingMarkedGraphics(canvas->child(graphicsKey)));
    const DGNode* node = turned ? turned->asNode() : nullptr;
    if (!node)
        return turned;
    return node->nodeWithKey(DGKey("isDownwards"), DGNode::createWithChildren(u"UpwardTurned", {}));
}

// An upward canvas drawn as a symbol: drawn as a downward one (its method
// turns itself), moved by its origin with y counted downwards.
DGTreeRef upwardReferencedCanvas(const DGTree* tree, DGRuleBindingsPtr& bindings)
{
    const DGNode* node = tree ? tree->asNode() : nullptr;
    if (!node)
        return DGTreeRef::retain(tree);
    const DGTreeRef origin = DGNode::createWithChildren(
        u"Point", {{DGKey("x"), flippingRetained(flippingBound(bindings, u"x"))},
                   {DGKey("y"), DGNode::createWithChildren(
                                    u"StaticMath", {{DGKey("expression"),
                                                     DGNode::createWithChildren(u"UnaryMinus", {{DGKey("value"), flippingRetained(flippingBound(bindings, u"y"))}})}})}});
    return node->nodeWithKey(DGKey("isDownwards"), DGBooleanWithBool(true))->nodeWithKey(DGKey("origin"), origin);
}

// NestedDrawingState{content: [move to the point (the shape's rectangle's
// origin when resizable) plus the offset, up by the image's height, turn,
// draw at zero]}.
DGTreeRef upwardImageFill(const DGTree*, DGRuleBindingsPtr& bindings)
{
    const DGTree* image = flippingBound(bindings, u"image");
    const DGTree* resizable = flippingBound(bindings, u"isResizable");
    DGTreeRef position = flippingRetained(flippingBound(bindings, u"position"));
    if (resizable && resizable->boolean())
        position = DGNode::createWithChildren(
            u"AccessOrigin", {{DGKey("expression"), DGNode::createWithChildren(u"ShapePathBoundingRectangle", {})}});
    const auto transform = [](DGKey key, DGTreeRef value) {
        return DGNode::createWithChildren(u"ApplyTransform", {{key, std::move(value)}});
    };
    const DGTreeRef imageSize = DGNode::createWithChildren(u"ImageSize", {{DGKey("image"), flippingRetained(image)}});
    const DGTreeRef content[] = {
        transform(DGKey("offset"),
                  DGNode::createWithChildren(
                      u"StaticMath", {{DGKey("expression"),
                                       DGNode::createWithChildren(u"PointAdd", {{DGKey("left"), position},
                                                                                 {DGKey("right"), flippingRetained(flippingBound(bindings, u"offset"))}})}})),
        transform(DGKey("offset"),
                  DGNode::createWithChildren(u"Point", {{DGKey("x"), DGNumberWithReal(0)},
                                                        {DGKey("y"), DGNode::createWithChildren(u"AccessHeight", {{DGKey("expression"), imageSize}})}})),
        transform(DGKey("scale"), DGNode::createWithChildren(u"Scale", {{DGKey("horizontal"), DGNumberWithReal(1)},
                                                                         {DGKey("vertical"), DGNumberWithReal(-1)}})),
        DGNode::createWithChildren(u"DrawImageAtPoint", {{DGKey("image"), flippingRetained(image)},
                                                          {DGKey("point"), DGNode::createWithChildren(u"PointZero", {})}})};
    return DGNode::createWithChildren(u"NestedDrawingState",
                                      {{DGKey("content"), DGSequence::createWithChildren(std::span<const DGTreeRef>(content))}});
}

DGTreeRef flippingMethod(const DGTreeRef& canvas)
{
    return DGNode::createWithChildren(u"DrawingMethodImplementation", {{DGKey("canvas"), canvas}});
}

// DrawingMethodImplementation of an upward canvas: the same canvas (its
// identifier and locals) drawing its turned graphics.
DGTreeRef upwardDrawingMethod(const DGTree*, DGRuleBindingsPtr& bindings)
{
    const DGTreeRef graphics[] = {flippingTurnedDrawing(bindings)};
    return flippingMethod(DGNode::createWithChildren(
        u"Canvas", {{DGKey("identifier"), flippingRetained(flippingBound(bindings, u"identifier"))},
                    {DGKey("locals"), flippingRetained(flippingBound(bindings, u"locals"))},
                    {DGKey("graphics"), DGSequence::createWithChildren(std::span<const DGTreeRef>(graphics))}}));
}

// The resized method of an upward canvas: the turn inside the resized
// frame, about the design height.
DGTreeRef upwardResizedDrawingMethod(const DGTree*, DGRuleBindingsPtr& bindings)
{
    const DGTreeRef resizing = DGNode::createWithChildren(
        u"ApplyDrawingResizing", {{DGKey("offset"), flippingRetained(flippingBound(bindings, u"offset"))},
                                  {DGKey("size"), flippingRetained(flippingBound(bindings, u"size"))},
                                  {DGKey("content"), flippingTurnedDrawing(bindings)}});
    const DGTreeRef graphics[] = {resizing};
    return flippingMethod(DGNode::createWithChildren(
        u"Canvas", {{DGKey("locals"), flippingRetained(flippingBound(bindings, u"locals"))},
                    {DGKey("graphics"), DGSequence::createWithChildren(std::span<const DGTreeRef>(graphics))}}));
}

} // namespace

class DGModule_Methods_Flipping_UIKit : public DGRuleFileModule {
public:
    DGModule_Methods_Flipping_UIKit() : DGRuleFileModule(QStringLiteral("apple_drawing/MethodsFlippingUIKit.rules")) {}
    QString name() const override { return QStringLiteral("Methods: UIKit flipping"); }
    bool shouldLoad() const override { return configurationOrDefault()->isUIKit(); }

protected:
    DGRuleFile::Code code() const override
    {
        return {{{QStringLiteral("upwardCanvasTurnedRotations"), upwardCanvasTurnedRotations},
                 {QStringLiteral("upwardReferencedCanvas"), upwardReferencedCanvas},
                 {QStringLiteral("upwardImageFill"), upwardImageFill},
                 {QStringLiteral("upwardDrawingMethod"), upwardDrawingMethod},
                 {QStringLiteral("upwardResizedDrawingMethod"), upwardResizedDrawingMethod}},
                {}};
    }
};

DG_MODULE(DGModule_Methods_Flipping_UIKit)
