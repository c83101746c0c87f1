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

// The name a frame parameter goes by inside the turn.
QString androidFlipTurnedFrameName(const QString& frame) { return frame + QStringLiteral("Turned"); }

// The frame parameters' names of an upward canvas (its rectangle
// arguments, value type 10), in order.
QStringList androidFlipFrameParameters(const DGNode& canvas)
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

// The tree with every Autoresizing node that follows one of the frames
// following its turned name instead.
DGTreeRef androidFlipFramesRenamed(const DGTree* tree, const QStringList& frames)
{
    if (!tree)
        return DGTreeRef();
    if (const DGNode* node = tree->asNode()) {
        const DGRef<DGNode> changed =
            DGNodeMapChanged(node, [&](DGKey, const DGTree* child) { return androidFlipFramesRenamed(child, frames); });
        const DGNode* result = changed ? changed.get() : node;
        if (result->hasType(u"Autoresizing")) {
            static const DGKey identifierKey("identifier");
            const DGTree* identifier = result->child(identifierKey);
            if (identifier && identifier->asString() && frames.contains(identifier->asString()->text()))
                return result->nodeWithKey(identifierKey, DGConvertToTree(androidFlipTurnedFrameName(identifier->asString()->text())));
        }
        return changed ? DGTreeRef(changed) : DGTreeRef::retain(tree);
    }
    if (tree->kind() == DGTreeClass::Kind::Sequence)
        return DGSequenceMapChanged(tree->asSequence().get(),
                                    [&](std::size_t, const DGTree* element) { return androidFlipFramesRenamed(element, frames); });
    return DGTreeRef::retain(tree);
}

// The frames an upward canvas's mark carries (UpwardTurned{frames}).
QStringList androidFlipMarkedFrames(const DGTree* method)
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

// A frame parameter arrives in the Android Canvas's coordinates (y down);
// the turned drawing lays out in the canvas's own (y up): the same
// rectangle there, kept in the canvas cache, edges turned about the height.
DGTreeRef androidFlipTurnedFrame(const QString& frame, const DGTreeRef& height)
{
    const DGTreeRef turned = DGConvertToTree(androidFlipTurnedFrameName(frame));
    const auto rectangleType = [] { return DGNode::createWithChildren(u"TypeRectangle", {}); };
    const auto edge = [&](const char* property) {
        return DGNode::createWithChildren(u"AccessProperty", {{DGKey("receiver"), DGConvertToTree(frame)},
                                                              {DGKey("property"), DGConvertToTree(QString::fromLatin1(property))}});
    };
    const auto turnedEdge = [&](const char* property) {
        return DGNode::createWithChildren(
            u"StaticMath", {{DGKey("expression"), DGNode::createWithChildren(u"Minus", {{DGKey("left"), height}, {DGKey("right"), edge(property)}})}});
    };
    const DGTreeRef edges[] = {edge("left"), turnedEdge("bottom"), edge("right"), turnedEdge("top")};
    const DGTreeRef statements[] = {
        DGNode::createWithChildren(u"CanvasCacheRequest",
                                   {{DGKey("type"), rectangleType()},
                                    {DGKey("value"), DGNode::createWithChildren(u"Construct", {{DGKey("type"), rectangleType()}})},
                                    {DGKey("identifier"), turned}}),
        DGNode::createWithChildren(u"Declaration", {{DGKey("type"), rectangleType()},
                                                    {DGKey("identifier"), turned},
                                                    {DGKey("value"), DGNode::createWithChildren(u"CanvasCacheAccess", {{DGKey("identifier"), turned}})}}),
        DGNode::createWithChildren(
            u"Statement", {{DGKey("content"), DGNode::createWithChildren(u"CallMethod", {{DGKey("receiver"), turned},
                                                                                         {DGKey("name"), DGConvertToTree(QStringLiteral("set"))},
                                                                                         {DGKey("arguments"), DGSequence::createWithChildren(std::span<const DGTreeRef>(edges))}})}})};
    return DGSequence::createWithChildren(std::span<const DGTreeRef>(statements));
}

// NestedDrawingState{content: [move down by the height, scale by (1, -1),
// the frame parameters turned, SectionList{sections: the graphics} with its
// shadows' offsets turned back (AndroidTurnedShadowOffsets)]}.
DGTreeRef androidFlipTurnedDrawing(const DGRuleBindingsPtr& bindings, const QStringList& frames)
{
    DGTreeRef height = androidFlipRetained(androidFlipBound(bindings, u"height"));
    std::vector<DGTreeRef> content = {
        androidFlipTransform(DGKey("offset"), DGNode::createWithChildren(u"Point", {{DGKey("x"), DGNumberWithReal(0)},
                                                                                   {DGKey("y"), height}})),
        androidFlipTransform(DGKey("scale"), DGNode::createWithChildren(u"Scale", {{DGKey("horizontal"), DGNumberWithReal(1)},
                                                                                  {DGKey("vertical"), DGNumberWithReal(-1)}}))};
    for (const QString& frame : frames)
        content.push_back(androidFlipTurnedFrame(frame, height));
    content.push_back(DGNode::createWithChildren(
        u"AndroidTurnedShadowOffsets",
        {{DGKey("content"), DGNode::createWithChildren(u"SectionList", {{DGKey("sections"), androidFlipRetained(androidFlipBound(bindings, u"graphics"))}})}}));
    return DGNode::createWithChildren(u"NestedDrawingState",
                                      {{DGKey("content"), DGSequence::createWithChildren(std::span<const DGTreeRef>(content))}});
}

// The tree with every ImageOptions node (a fill's) marked isTurned, every
// oval's angles swapped, every rounded rectangle's top and bottom corners
// swapped and every symbol's canvas marked inTurnedCanvas.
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
        // A symbol drawn here is drawn with its rectangle turned back.
        if (result->hasType(u"ReferencedCanvas"))
            return result->nodeWithKey(DGKey("inTurnedCanvas"), DGBooleanWithBool(true));
        // The turn swaps top and bottom: a corner rounded at the top of what
        // the canvas shows is at the bottom of the turned rectangle.
        if (result->hasType(u"RoundedRectangle")) {
            static const DGKey roundedKey("rounded"), topLeft("topLeft"), topRight("topRight"), bottomLeft("bottomLeft"),
                bottomRight("bottomRight");
            const DGTree* cornersTree = result->child(roundedKey);
            if (const DGNode* corners = cornersTree ? cornersTree->asNode() : nullptr)
                return result->nodeWithKey(roundedKey, corners->nodeWithKey(topLeft, androidFlipRetained(corners->child(bottomLeft)))
                                                           ->nodeWithKey(bottomLeft, androidFlipRetained(corners->child(topLeft)))
                                                           ->nodeWithKey(topRight, androidFlipRetained(corners->child(bottomRight)))
                                                           ->nodeWithKey(bottomRight, androidFlipRetained(corners->child(topRight))));
        }
        return changed ? DGTreeRef(changed) : DGTreeRef::retain(tree);
    }
    if (tree->kind() == DGTreeClass::Kind::Sequence)
        return DGSequenceMapChanged(tree->asSequence().get(),
                                    [](std::size_t, const DGTree* element) { return androidFlipMarkedGraphics(element); });
    return DGTreeRef::retain(tree);
}

// An upward Canvas, before the shapes are composed: its graphics' rotations
// negated, their image fills marked turned, what they lay out by a frame
// parameter laid out by that frame turned, the canvas marked turned with
// the frames to turn (UpwardTurned{frames}).
DGTreeRef androidUpwardCanvas(const DGTree* tree, DGRuleBindingsPtr&)
{
    static const DGKey graphicsKey("graphics");
    DGTreeRef turned = DGGraphicsWithTurnedRotations(tree);
    QStringList frames;
    if (const DGNode* canvas = turned ? turned->asNode() : nullptr) {
        frames = androidFlipFrameParameters(*canvas);
        turned = canvas->nodeWithKey(graphicsKey, androidFlipFramesRenamed(androidFlipMarkedGraphics(canvas->child(graphicsKey)).get(), frames));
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
// mark, drawing its graphics turned, its frame parameters turned with them.
DGTreeRef androidUpwardDrawingMethod(const DGTree* tree, DGRuleBindingsPtr& bindings)
{
    const DGNode* node = tree ? tree->asNode() : nullptr;
    const DGTree* canvasTree = node ? node->child(DGKey("canvas")) : nullptr;
    const DGNode* canvas = canvasTree ? canvasTree->asNode() : nullptr;
    if (!canvas)
        return DGTreeRef::retain(tree);
    const DGTreeRef graphics[] = {androidFlipTurnedDrawing(bindings, androidFlipMarkedFrames(tree))};
    const DGTreeRef turned = canvas->nodeWithKey(DGKey("isDownwards"), DGBooleanWithBool(true))
                                 ->nodeWithKey(DGKey("graphics"), DGSequence::createWithChildren(std::span<const DGTreeRef>(graphics)));
    return node->nodeWithKey(DGKey("canvas"), turned);
}

// The resized method of an upward canvas: the turn inside the resized
// frame, about the design height (the Java resizing method's shape).
DGTreeRef androidUpwardResizedDrawingMethod(const DGTree* tree, DGRuleBindingsPtr& bindings)
{
    const DGTreeRef resizing = DGNode::createWithChildren(
        u"ApplyDrawingResizing", {{DGKey("offset"), androidFlipRetained(androidFlipBound(bindings, u"offset"))},
                                  {DGKey("size"), androidFlipRetained(androidFlipBound(bindings, u"size"))},
                                  {DGKey("content"), androidFlipTurnedDrawing(bindings, androidFlipMarkedFrames(tree))}});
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
