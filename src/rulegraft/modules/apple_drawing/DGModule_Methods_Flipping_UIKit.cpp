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

// The name a frame parameter goes by inside the turn.
QString flippingTurnedFrameName(const QString& frame) { return frame + QStringLiteral("Turned"); }

// The frame parameters' names of a canvas (its rectangle arguments, value
// type 10), in order.
QStringList flippingFrameParameters(const DGNode& canvas)
{
    QStringList frames;
    const DGTree* arguments = canvas.child(DGKey("arguments"));
    if (!arguments || arguments->kind() != DGTreeClass::Kind::Sequence)
        return frames;
    for (const DGTree* argument : *arguments->asSequence()) {
        const DGNode* parameter = argument ? argument->asNode() : nullptr;
        if (!parameter || !parameter->hasType(u"CanvasParameter"))
            continue;
        const DGTree* type = parameter->child(DGKey("type"));
        const DGNode* typeNode = type ? type->asNode() : nullptr;
        const DGTree* typeNumber = typeNode ? typeNode->child(DGKey("identifier")) : nullptr;
        const DGTree* identifier = parameter->child(DGKey("identifier"));
        if (typeNumber && DGTree::equal(typeNumber, DGNumberWithInteger(10).get()) && identifier && identifier->asString())
            frames << identifier->asString()->text();
    }
    return frames;
}

// The canvas's arguments with each frame parameter's value (where it stands
// on the canvas, the value a caller leaves out gets) in UIKit's coordinates,
// as the parameter comes: its y counted down from the top of the canvas.
// None where the canvas's height or a value's edges are no numbers.
DGTreeRef flippingArgumentsTurned(const DGNode& canvas, const QStringList& frames)
{
    static const DGKey valueKey("value"), yKey("y"), heightKey("height");
    const DGTree* arguments = canvas.child(DGKey("arguments"));
    const DGTree* image = canvas.child(DGKey("image"));
    const DGTree* size = image && image->asNode() ? image->asNode()->child(DGKey("size")) : nullptr;
    const DGTree* canvasHeight = size && size->asNode() ? size->asNode()->child(heightKey) : nullptr;
    if (frames.isEmpty() || !arguments || arguments->kind() != DGTreeClass::Kind::Sequence || !canvasHeight ||
        canvasHeight->kind() != DGTreeClass::Kind::Number)
        return DGTreeRef();
    return DGSequenceMapChanged(arguments->asSequence().get(), [&](std::size_t, const DGTree* argument) -> DGTreeRef {
        const DGNode* parameter = argument ? argument->asNode() : nullptr;
        const DGTree* identifier = parameter ? parameter->child(DGKey("identifier")) : nullptr;
        if (!identifier || !identifier->asString() || !frames.contains(identifier->asString()->text()))
            return DGTreeRef::retain(argument);
        const DGTree* valueTree = parameter->child(valueKey);
        const DGNode* value = valueTree ? valueTree->asNode() : nullptr;
        const DGTree* y = value && value->hasType(u"Rectangle") ? value->child(yKey) : nullptr;
        const DGTree* height = value ? value->child(heightKey) : nullptr;
        if (!y || !height || y->kind() != DGTreeClass::Kind::Number || height->kind() != DGTreeClass::Kind::Number)
            return DGTreeRef::retain(argument);
        return parameter->nodeWithKey(valueKey, value->nodeWithKey(yKey, DGNumberWithReal(canvasHeight->real() - (y->real() + height->real()))));
    });
}

// The tree with every Autoresizing node that follows one of the frames
// following its turned name instead.
DGTreeRef flippingFramesRenamed(const DGTree* tree, const QStringList& frames)
{
    if (!tree)
        return DGTreeRef();
    if (const DGNode* node = tree->asNode()) {
        const DGRef<DGNode> changed =
            DGNodeMapChanged(node, [&](DGKey, const DGTree* child) { return flippingFramesRenamed(child, frames); });
        const DGNode* result = changed ? changed.get() : node;
        if (result->hasType(u"Autoresizing")) {
            static const DGKey identifierKey("identifier");
            const DGTree* identifier = result->child(identifierKey);
            if (identifier && identifier->asString() && frames.contains(identifier->asString()->text()))
                return result->nodeWithKey(identifierKey, DGConvertToTree(flippingTurnedFrameName(identifier->asString()->text())));
        }
        return changed ? DGTreeRef(changed) : DGTreeRef::retain(tree);
    }
    if (tree->kind() == DGTreeClass::Kind::Sequence)
        return DGSequenceMapChanged(tree->asSequence().get(),
                                    [&](std::size_t, const DGTree* element) { return flippingFramesRenamed(element, frames); });
    return DGTreeRef::retain(tree);
}

// The frames an upward canvas's mark carries (UpwardTurned{frames}).
QStringList flippingMarkedFrames(const DGTree* method)
{
    QStringList frames;
    const DGNode* node = method ? method->asNode() : nullptr;
    const DGTree* canvasTree = node ? node->child(DGKey("canvas")) : nullptr;
    const DGNode* canvas = canvasTree ? canvasTree->asNode() : nullptr;
    const DGTree* markTree = canvas ? canvas->child(DGKey("isDownwards")) : nullptr;
    const DGNode* mark = markTree ? markTree->asNode() : nullptr;
    const DGTree* list = mark ? mark->child(DGKey("frames")) : nullptr;
    if (list && list->kind() == DGTreeClass::Kind::Sequence)
        for (const DGTree* frame : *list->asSequence())
            if (frame && frame->asString())
                frames << frame->asString()->text();
    return frames;
}

// A frame parameter arrives in UIKit's coordinates (y down from the top),
// as every rectangle a UIKit caller passes (a view's bounds, a symbol's
// frame); the turned drawing lays out in the canvas's own (y up): the same
// rectangle there, its edges turned about the height.
DGTreeRef flippingTurnedFrame(const QString& frame, const DGTreeRef& height)
{
    const DGTreeRef rectangle = DGConvertToTree(frame);
    const auto access = [&](QStringView type) { return DGNode::createWithChildren(type, {{DGKey("expression"), rectangle}}); };
    const DGTreeRef top = DGNode::createWithChildren(
        u"StaticMath",
        {{DGKey("expression"),
          DGNode::createWithChildren(u"Minus", {{DGKey("left"), height},
                                                {DGKey("right"), DGNode::createWithChildren(u"RectangleMaxY", {{DGKey("rectangle"), rectangle}})}})}});
    const DGTreeRef turned = DGNode::createWithChildren(u"Rectangle", {{DGKey("x"), access(u"AccessRectangleX")},
                                                                       {DGKey("y"), top},
                                                                       {DGKey("width"), access(u"AccessRectangleWidth")},
                                                                       {DGKey("height"), access(u"AccessRectangleHeight")}});
    return DGNode::createWithChildren(u"Declaration", {{DGKey("type"), DGNode::createWithChildren(u"TypeRectangle", {})},
                                                       {DGKey("identifier"), DGConvertToTree(flippingTurnedFrameName(frame))},
                                                       {DGKey("value"), turned}});
}

// NestedDrawingState{content: [FlipContext{isDownwards: NO, height}, the
// frame parameters turned, SectionList{sections: the graphics}]}.
DGTreeRef flippingTurnedDrawing(const DGRuleBindingsPtr& bindings, const QStringList& frames)
{
    static const DGKey contentKey("content"), isDownwardsKey("isDownwards"), heightKey("height"),
        sectionsKey("sections");
    const DGTreeRef height = flippingRetained(flippingBound(bindings, u"height"));
    std::vector<DGTreeRef> content = {
        DGNode::createWithChildren(u"FlipContext", {{isDownwardsKey, DGBooleanWithBool(false)}, {heightKey, height}})};
    for (const QString& frame : frames)
        content.push_back(flippingTurnedFrame(frame, height));
    content.push_back(DGNode::createWithChildren(
        u"SectionList", {{sectionsKey, flippingRetained(flippingBound(bindings, u"graphics"))}}));
    return DGNode::createWithChildren(u"NestedDrawingState",
                                      {{contentKey, DGSequence::createWithChildren(std::span<const DGTreeRef>(content))}});
}

// A symbol's canvas drawn inside a turned canvas: counting downwards as the
// upward canvas's rule leaves it (origin's y negated) where it counted
// upwards, and marked TurnedBack{} for the flip back.
DGTreeRef flippingSymbolTurnedBack(const DGNode& canvas)
{
    static const DGKey isDownwardsKey("isDownwards"), originKey("origin"), yKey("y");
    const DGTree* isDownwards = canvas.child(isDownwardsKey);
    DGRef<DGNode> result = canvas.nodeWithKey(isDownwardsKey, DGNode::createWithChildren(u"TurnedBack", {}));
    const DGTree* originTree = canvas.child(originKey);
    if (const DGNode* origin = originTree ? originTree->asNode() : nullptr;
        origin && isDownwards && DGTree::equal(isDownwards, DGBooleanWithBool(false).get()))
        result = result->nodeWithKey(
            originKey, origin->nodeWithKey(yKey, DGNode::createWithChildren(
                                                     u"StaticMath", {{DGKey("expression"), DGNode::createWithChildren(
                                                                                               u"UnaryMinus", {{DGKey("value"), flippingRetained(origin->child(yKey))}})}})));
    return result;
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
        // A symbol drawn in the turn: its method (which turns itself when
        // its canvas counts upwards) draws in UIKit's coordinates, so the
        // context is turned back for the call about the symbol's height,
        // the flip Symbols' FlipContext makes for any value but YES.
        if (result->hasType(u"ReferencedCanvas"))
            return flippingSymbolTurnedBack(*result);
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
    QStringList frames;
    if (const DGNode* canvas = turned ? turned->asNode() : nullptr) {
        frames = flippingFrameParameters(*canvas);
        turned = canvas->nodeWithKey(graphicsKey, flippingFramesRenamed(flippingMarkedGraphics(canvas->child(graphicsKey)).get(), frames));
        if (DGTreeRef arguments = flippingArgumentsTurned(*canvas, frames))
            turned = turned->asNode()->nodeWithKey(DGKey("arguments"), std::move(arguments));
    }
    const DGNode* node = turned ? turned->asNode() : nullptr;
    if (!node)
        return turned;
    std::vector<DGTreeRef> names;
    for (const QString& frame : frames)
        names.push_back(DGConvertToTree(frame));
    DGTreeRef mark = frames.isEmpty() ? DGNode::createWithChildren(u"UpwardTurned", {})
                                      : DGNode::createWithChildren(u"UpwardTurned", {{DGKey("frames"), DGSequence::createWithChildren(std::span<const DGTreeRef>(names))}});
    return node->nodeWithKey(DGKey("isDownwards"), std::move(mark));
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
DGTreeRef upwardDrawingMethod(const DGTree* tree, DGRuleBindingsPtr& bindings)
{
    const DGTreeRef graphics[] = {flippingTurnedDrawing(bindings, flippingMarkedFrames(tree))};
    return flippingMethod(DGNode::createWithChildren(
        u"Canvas", {{DGKey("identifier"), flippingRetained(flippingBound(bindings, u"identifier"))},
                    {DGKey("locals"), flippingRetained(flippingBound(bindings, u"locals"))},
                    {DGKey("graphics"), DGSequence::createWithChildren(std::span<const DGTreeRef>(graphics))}}));
}

// The resized method of an upward canvas: the turn inside the resized
// frame, about the design height.
DGTreeRef upwardResizedDrawingMethod(const DGTree* tree, DGRuleBindingsPtr& bindings)
{
    const DGTreeRef resizing = DGNode::createWithChildren(
        u"ApplyDrawingResizing", {{DGKey("offset"), flippingRetained(flippingBound(bindings, u"offset"))},
                                  {DGKey("size"), flippingRetained(flippingBound(bindings, u"size"))},
                                  {DGKey("content"), flippingTurnedDrawing(bindings, flippingMarkedFrames(tree))}});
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
