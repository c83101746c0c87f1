// Methods: Android flipping. An Android Canvas counts y downwards from the
// top left, and the drawing code of a canvas counts from its origin in the
// canvas's own direction: the method of a canvas counting upwards moves
// the Canvas to the origin and turns it over there before drawing
// (rotations negated while pruning, as the turn mirrors them), so the
// drawing lands where the canvas shows it. A canvas counting downwards is
// moved to its origin when that is not its top left corner, else drawn as
// it stands.
// The turn is not recorded in the tracked transformation, like the resizing
// block's moves. The module sorts before the Java resizing module, whose
// entry for the same request it precedes. The patterns are in
// MethodsFlippingAndroid.rules.
#include "rulegraft/conversion/DGGraphicConversion.h"
#include "rulegraft/core/DGChildrenRewritten.h"
#include "rulegraft/modules/DGRuleFile.h"

#include <cmath>

namespace {

const DGTree* androidFlipBound(const DGRuleBindingsPtr& bindings, QStringView name)
{
    return bindings ? bindings->value(name) : nullptr;
}

DGTreeRef androidFlipRetained(const DGTree* tree) { return DGTreeRef::retain(tree); }

// A bound tree the result hands on as it is: the match's children are
// rewritten already, so the rule's result names it by a placeholder, which
// the rewriter puts in without walking it again (a canvas's composed
// graphics are most of its drawing method). A leaf, or nothing bound, is
// placed as it stands.
DGTreeRef androidFlipKept(const DGRuleBindingsPtr& bindings, const QString& name)
{
    const DGTree* bound = androidFlipBound(bindings, name);
    if (!bound || bound->isLeaf())
        return androidFlipRetained(bound);
    return DGPattern::bindingNamed(name);
}

DGTreeRef androidFlipTransform(DGKey key, DGTreeRef value)
{
    return DGNode::createWithChildren(u"ApplyTransform", {{DGKey("doNotModifyCurrentTransformation"), DGBooleanWithBool(true)},
                                                          {key, std::move(value)}});
}

// Where the canvas's origin sits, from the top left corner downwards: the
// canvas's `originFromTopLeft`; without one, the corner the axes start
// from (the bottom left of a canvas counting upwards, at its height).
struct AndroidFlipOrigin {
    double x = 0;
    double y = 0;
};

AndroidFlipOrigin androidFlipOrigin(const DGRuleBindingsPtr& bindings, bool turned)
{
    AndroidFlipOrigin origin;
    if (const DGTree* height = androidFlipBound(bindings, u"height"); turned && height)
        origin.y = height->real();
    const DGTree* bound = androidFlipBound(bindings, u"originFromTopLeft");
    if (const DGNode* point = bound ? bound->asNode() : nullptr) {
        const DGTree* x = point->child(DGKey("x"));
        const DGTree* y = point->child(DGKey("y"));
        if (x && y && std::isfinite(x->real()) && std::isfinite(y->real()))
            origin = {x->real(), y->real()};
    }
    return origin;
}

// The edge less a number, the number left out when it is 0.
DGTreeRef androidFlipLess(DGTreeRef value, double less)
{
    if (less == 0)
        return value;
    return DGNode::createWithChildren(
        u"StaticMath", {{DGKey("expression"), DGNode::createWithChildren(u"Minus", {{DGKey("left"), std::move(value)},
                                                                                   {DGKey("right"), DGNumberWithReal(less)}})}});
}

// A frame parameter arrives in the Android Canvas's coordinates (y down
// from the top left corner); the drawing lays out from the canvas's
// origin in the canvas's own direction: the same rectangle there, kept in
// the canvas cache, moved by the origin and, for a canvas counting
// upwards, its edges turned about the origin.
DGTreeRef androidFlipTurnedFrame(const QString& frame, AndroidFlipOrigin origin, bool turned)
{
    const DGTreeRef movedName = DGConvertToTree(DGTurnedFrameName(frame));
    const auto rectangleType = [] { return DGNode::createWithChildren(u"TypeRectangle", {}); };
    const auto edge = [&](const char* property) -> DGTreeRef {
        return DGNode::createWithChildren(u"AccessProperty", {{DGKey("receiver"), DGConvertToTree(frame)},
                                                              {DGKey("property"), DGConvertToTree(QString::fromLatin1(property))}});
    };
    const auto turnedEdge = [&](const char* property) -> DGTreeRef {
        return DGNode::createWithChildren(
            u"StaticMath", {{DGKey("expression"), DGNode::createWithChildren(u"Minus", {{DGKey("left"), DGNumberWithReal(origin.y)},
                                                                                       {DGKey("right"), edge(property)}})}});
    };
    const DGTreeRef edges[] = {androidFlipLess(edge("left"), origin.x),
                               turned ? turnedEdge("bottom") : androidFlipLess(edge("top"), origin.y),
                               androidFlipLess(edge("right"), origin.x),
                               turned ? turnedEdge("top") : androidFlipLess(edge("bottom"), origin.y)};
    const DGTreeRef statements[] = {
        DGNode::createWithChildren(u"CanvasCacheRequest",
                                   {{DGKey("type"), rectangleType()},
                                    {DGKey("value"), DGNode::createWithChildren(u"Construct", {{DGKey("type"), rectangleType()}})},
                                    {DGKey("identifier"), movedName}}),
        DGNode::createWithChildren(u"Declaration", {{DGKey("type"), rectangleType()},
                                                    {DGKey("identifier"), movedName},
                                                    {DGKey("value"), DGNode::createWithChildren(u"CanvasCacheAccess", {{DGKey("identifier"), movedName}})}}),
        DGNode::createWithChildren(
            u"Statement", {{DGKey("content"), DGNode::createWithChildren(u"CallMethod", {{DGKey("receiver"), movedName},
                                                                                         {DGKey("name"), DGConvertToTree(QStringLiteral("set"))},
                                                                                         {DGKey("arguments"), DGSequence::createWithChildren(std::span<const DGTreeRef>(edges))}})}})};
    return DGSequence::createWithChildren(std::span<const DGTreeRef>(statements));
}

// NestedDrawingState{content: [move to the origin, for a canvas counting
// upwards scale by (1, -1), the frame parameters moved (and turned),
// SectionList{sections: the graphics}]}; the graphics' shadows of a
// turned drawing come wrapped in TurnedShadow, whose move the shadow rules
// turn back.
DGTreeRef androidFlipTurnedDrawing(const DGRuleBindingsPtr& bindings, const QStringList& frames, bool turned)
{
    const AndroidFlipOrigin origin = androidFlipOrigin(bindings, turned);
    std::vector<DGTreeRef> content;
    if (origin.x != 0 || origin.y != 0)
        content.push_back(androidFlipTransform(DGKey("offset"), DGNode::createWithChildren(u"Point", {{DGKey("x"), DGNumberWithReal(origin.x)},
                                                                                                      {DGKey("y"), DGNumberWithReal(origin.y)}})));
    if (turned)
        content.push_back(androidFlipTransform(DGKey("scale"), DGNode::createWithChildren(u"Scale", {{DGKey("horizontal"), DGNumberWithReal(1)},
                                                                                                    {DGKey("vertical"), DGNumberWithReal(-1)}})));
    for (const QString& frame : frames)
        content.push_back(androidFlipTurnedFrame(frame, origin, turned));
    content.push_back(DGNode::createWithChildren(u"SectionList", {{DGKey("sections"), androidFlipKept(bindings, QStringLiteral("graphics"))}}));
    return DGNode::createWithChildren(u"NestedDrawingState",
                                      {{DGKey("content"), DGSequence::createWithChildren(std::span<const DGTreeRef>(content))}});
}

// A shadow of the turned drawing, marked: the turn mirrors the move by its
// offset, so the offset's y is taken the other way (the null leaf, no
// shadow, stays as it is).
DGTreeRef androidFlipTurnedShadow(const DGTree* shadow)
{
    if (!shadow || shadow->kind() == DGTreeClass::Kind::Null)
        return DGTreeRef::retain(shadow);
    return DGNode::createWithChildren(u"TurnedShadow", {{DGKey("shadow"), androidFlipRetained(shadow)}});
}

// The node classes the marking looks for, looked up once (a canvas's
// graphics are thousands of nodes, each asked for all five).
struct AndroidFlipClasses {
    const DGTreeClass* imageOptions = DGNode_classForType(u"ImageOptions");
    const DGTreeClass* text = DGNode_classForType(u"Text");
    const DGTreeClass* oval = DGNode_classForType(u"Oval");
    const DGTreeClass* referencedCanvas = DGNode_classForType(u"ReferencedCanvas");
    const DGTreeClass* roundedRectangle = DGNode_classForType(u"RoundedRectangle");
};

// The tree with every ImageOptions node (a fill's) and every Text marked
// isTurned, every shadow marked turned, every oval's angles swapped, every
// rounded rectangle's top and bottom corners swapped and every symbol's
// canvas marked inTurnedCanvas.
//
// None while the tree stays as it is: the graphics are walked whole, and
// most of their nodes and leaves stay, so no reference is taken for them.
DGTreeRef androidFlipMarkedOrNone(const DGTree* tree)
{
    static const AndroidFlipClasses classes;
    static const DGKey shadowKeys[] = {DGKey("shadow"), DGKey("outerShadow"), DGKey("innerShadow")};
    const auto marked = [](const DGTree* child, const DGKey* key) -> DGTreeRef {
        if (key)
            for (const DGKey& shadowKey : shadowKeys)
                if (*key == shadowKey)
                    return !child || child->kind() == DGTreeClass::Kind::Null ? DGTreeRef() : androidFlipTurnedShadow(child);
        return androidFlipMarkedOrNone(child);
    };
    DGTreeRef rebuilt = DGContainerWithChildrenRewritten(tree, marked);
    if (tree->kind() != DGTreeClass::Kind::Node)
        return rebuilt;
    const auto* node = static_cast<const DGNode*>(tree);
    const DGNode* result = rebuilt ? rebuilt->asNode() : node;
    const DGTreeClass* resultClass = result->treeClass();
    // Text is turned upright again in its own box (the Java text rules).
    if (resultClass == classes.imageOptions || resultClass == classes.text)
        return result->nodeWithKey(DGKey("isTurned"), DGBooleanWithBool(true));
    // The turn reverses the way an arc runs: the arc from the end
    // angle to the start covers what the canvas shows.
    if (resultClass == classes.oval) {
        static const DGKey start("startAngle"), end("endAngle"), normalizedStart("normalizedStartAngle"),
            normalizedEnd("normalizedEndAngle");
        return result->nodeWithKey(start, androidFlipRetained(result->child(end)))
            ->nodeWithKey(end, androidFlipRetained(result->child(start)))
            ->nodeWithKey(normalizedStart, androidFlipRetained(result->child(normalizedEnd)))
            ->nodeWithKey(normalizedEnd, androidFlipRetained(result->child(normalizedStart)));
    }
    // A symbol drawn here is drawn with its rectangle turned back.
    if (resultClass == classes.referencedCanvas)
        return result->nodeWithKey(DGKey("inTurnedCanvas"), DGBooleanWithBool(true));
    // The turn swaps top and bottom: a corner rounded at the top of what
    // the canvas shows is at the bottom of the turned rectangle.
    if (resultClass == classes.roundedRectangle) {
        static const DGKey roundedKey("rounded"), topLeft("topLeft"), topRight("topRight"), bottomLeft("bottomLeft"),
            bottomRight("bottomRight");
        const DGTree* cornersTree = result->child(roundedKey);
        if (const DGNode* corners = cornersTree ? cornersTree->asNode() : nullptr)
            return result->nodeWithKey(roundedKey, corners->nodeWithKey(topLeft, androidFlipRetained(corners->child(bottomLeft)))
                                                       ->nodeWithKey(bottomLeft, androidFlipRetained(corners->child(topLeft)))
                                                       ->nodeWithKey(topRight, androidFlipRetained(corners->child(bottomRight)))
                                                       ->nodeWithKey(bottomRight, androidFlipRetained(corners->child(topRight))));
    }
    return rebuilt;
}

DGTreeRef androidFlipMarkedGraphics(const DGTree* tree)
{
    if (!tree)
        return DGTreeRef();
    DGTreeRef marked = androidFlipMarkedOrNone(tree);
    return marked ? marked : DGTreeRef::retain(tree);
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
        frames = DGCanvasFrameParameters(*canvas);
        turned = canvas->nodeWithKey(graphicsKey, DGFramesRenamedTurned(androidFlipMarkedGraphics(canvas->child(graphicsKey)).get(), frames));
    }
    const DGNode* node = turned ? turned->asNode() : nullptr;
    return node ? DGCanvasMarkedUpwardTurned(*node, frames) : turned;
}

// A downward canvas whose origin is not its top left corner, before the
// shapes are composed: what its graphics lay out by a frame parameter laid
// out by that frame moved, the canvas marked moved with the frames to move
// (DownwardMoved{frames}). One whose origin is the corner stays as it is.
DGTreeRef androidDownwardCanvas(const DGTree* tree, DGRuleBindingsPtr& bindings)
{
    static const DGKey graphicsKey("graphics");
    const AndroidFlipOrigin origin = androidFlipOrigin(bindings, false);
    const DGNode* canvas = tree ? tree->asNode() : nullptr;
    if (!canvas || (origin.x == 0 && origin.y == 0))
        return DGTreeRef::retain(tree);
    const QStringList frames = DGCanvasFrameParameters(*canvas);
    const DGTreeRef moved = frames.isEmpty() ? DGTreeRef::retain(tree)
                                             : canvas->nodeWithKey(graphicsKey, DGFramesRenamedTurned(canvas->child(graphicsKey), frames));
    std::vector<DGTreeRef> names;
    for (const QString& frame : frames)
        names.push_back(DGConvertToTree(frame));
    const DGTreeRef mark = DGNode::createWithChildren(u"DownwardMoved", {{DGKey("frames"), DGSequence::createWithChildren(std::span<const DGTreeRef>(names))}});
    return moved->asNode()->nodeWithKey(DGKey("isDownwards"), mark);
}

// DrawingMethodImplementation of an upward canvas (or a moved downward
// one): the canvas without its mark, drawing its graphics turned (or
// moved), its frame parameters turned (or moved) with them.
DGTreeRef androidMarkedDrawingMethod(const DGTree* tree, DGRuleBindingsPtr& bindings, bool turned)
{
    const DGNode* node = tree ? tree->asNode() : nullptr;
    const DGTree* canvasTree = node ? node->child(DGKey("canvas")) : nullptr;
    const DGNode* canvas = canvasTree ? canvasTree->asNode() : nullptr;
    if (!canvas)
        return DGTreeRef::retain(tree);
    const DGTreeRef graphics[] = {androidFlipTurnedDrawing(bindings, DGUpwardMarkedFrames(tree), turned)};
    const DGTreeRef drawn = canvas->nodeWithKey(DGKey("isDownwards"), DGBooleanWithBool(true))
                                ->nodeWithKey(DGKey("graphics"), DGSequence::createWithChildren(std::span<const DGTreeRef>(graphics)));
    return node->nodeWithKey(DGKey("canvas"), drawn);
}

DGTreeRef androidUpwardDrawingMethod(const DGTree* tree, DGRuleBindingsPtr& bindings)
{
    return androidMarkedDrawingMethod(tree, bindings, true);
}

DGTreeRef androidDownwardDrawingMethod(const DGTree* tree, DGRuleBindingsPtr& bindings)
{
    return androidMarkedDrawingMethod(tree, bindings, false);
}

// The resized method of an upward canvas (or a moved downward one): the
// turn (or move) inside the resized frame, about the design size (the
// Java resizing method's shape).
DGTreeRef androidMarkedResizedDrawingMethod(const DGTree* tree, DGRuleBindingsPtr& bindings, bool turned)
{
    const DGTreeRef resizing = DGNode::createWithChildren(
        u"ApplyDrawingResizing", {{DGKey("offset"), androidFlipRetained(androidFlipBound(bindings, u"offset"))},
                                  {DGKey("size"), androidFlipRetained(androidFlipBound(bindings, u"size"))},
                                  {DGKey("content"), androidFlipTurnedDrawing(bindings, DGUpwardMarkedFrames(tree), turned)}});
    const DGTreeRef graphics[] = {resizing};
    return DGNode::createWithChildren(
        u"DrawingMethodImplementation",
        {{DGKey("canvas"), DGNode::createWithChildren(
                               u"Canvas", {{DGKey("locals"), androidFlipKept(bindings, QStringLiteral("locals"))},
                                           {DGKey("identifier"), androidFlipRetained(androidFlipBound(bindings, u"identifier"))},
                                           {DGKey("graphics"), DGSequence::createWithChildren(std::span<const DGTreeRef>(graphics))}})}});
}

DGTreeRef androidUpwardResizedDrawingMethod(const DGTree* tree, DGRuleBindingsPtr& bindings)
{
    return androidMarkedResizedDrawingMethod(tree, bindings, true);
}

DGTreeRef androidDownwardResizedDrawingMethod(const DGTree* tree, DGRuleBindingsPtr& bindings)
{
    return androidMarkedResizedDrawingMethod(tree, bindings, false);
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
                 {QStringLiteral("androidDownwardCanvas"), androidDownwardCanvas},
                 {QStringLiteral("androidUpwardDrawingMethod"), androidUpwardDrawingMethod},
                 {QStringLiteral("androidDownwardDrawingMethod"), androidDownwardDrawingMethod},
                 {QStringLiteral("androidUpwardResizedDrawingMethod"), androidUpwardResizedDrawingMethod},
                 {QStringLiteral("androidDownwardResizedDrawingMethod"), androidDownwardResizedDrawingMethod}},
                {}};
    }
};

DG_MODULE(DGModule_Methods_Flipping_Android)
