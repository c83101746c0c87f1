// Shapes (Android). Every shape of a canvas as one commented section of the
// Android drawing method: cached RectF and Path, the outline's Path calls,
// the fill, stroke and text requests, the transform and the transparency
// layer. The rules are in ShapesAndroid.rules; the two rules that ask the
// autoresizer (a bounding rectangle's value, a transform's anchor) are here.
#include "rulegraft/core/DGContainers.h"
#include "rulegraft/math/DGAutoresizer.h"
#include "rulegraft/modules/DGRuleFile.h"

#include <cmath>

namespace {

// A tree counts only when it is a node: the null leaf (no resizing frame)
// and a missing binding both mean "none".
const DGNode* shapesBoundNode(const DGRuleBindingsPtr& bindings, QStringView name)
{
    const DGTree* tree = bindings ? bindings->value(name) : nullptr;
    return tree ? tree->asNode() : nullptr;
}

// MakeAutoresizingBounds: the rectangle as the autoresizer places it in its
// resizing frame (a MultilineRectangle whose width and height carry the far
// edges), or the rectangle itself when the shape follows no frame.
DGTreeRef shapesAutoresizedBounds(const DGTree* tree, DGRuleBindingsPtr& bindings)
{
    const DGNode* rectangle = shapesBoundNode(bindings, u"rectangle");
    const DGNode* autoresizing = shapesBoundNode(bindings, u"autoresizing");
    if (!rectangle) {
        // Nothing to place: hand back the bound leaf (or the request, which
        // then stays and is reported by the printer).
        const DGTree* bound = bindings ? bindings->value(u"rectangle") : nullptr;
        return DGTreeRef::retain(bound ? bound : tree);
    }
    if (!autoresizing)
        return DGTreeRef::retain(rectangle);
    DGTreeRef placed = DGAutoresizer::autoresizedRectangle(rectangle, autoresizing);
    return placed ? placed : DGTreeRef::retain(rectangle);
}

// ApplyShapeOffset: inside a resizing frame a plain translate of the canvas
// by the anchor's expressions over the frame (it does not update the
// tracked current transformation); elsewhere the constant translation,
// which the graphics module leaves out for (0, 0).
DGTreeRef shapesOffsetWithAutoresizing(const DGTree* tree, DGRuleBindingsPtr& bindings)
{
    static const DGKey offsetKey(u"offset");
    static const DGKey xKey(u"x");
    static const DGKey yKey(u"y");
    static const DGKey contentKey(u"content");
    static const DGKey receiverKey(u"receiver");
    static const DGKey nameKey(u"name");
    static const DGKey argumentsKey(u"arguments");
    const DGTree* offsetTree = bindings ? bindings->value(u"offset") : nullptr;
    const DGNode* offset = offsetTree ? offsetTree->asNode() : nullptr;
    const DGNode* autoresizing = shapesBoundNode(bindings, u"autoresizing");

    if (offset && autoresizing) {
        const DGTreeRef placed = DGAutoresizer::autoresizedPoint(offset, autoresizing, u"Point");
        const DGNode* point = placed ? placed->asNode() : nullptr;
        const DGTree* x = point ? point->child(xKey) : nullptr;
        const DGTree* y = point ? point->child(yKey) : nullptr;
        if (x && y) {
            const DGTreeRef call = DGNode::createWithChildren(
                u"CallMethod", {{receiverKey, DGNode::createWithChildren(u"DrawingContext", {})},
                                {nameKey, DGString::createWithString(QStringLiteral("translate"))},
                                {argumentsKey, DGSequence::createWithChildren({DGTreeRef::retain(x), DGTreeRef::retain(y)})}});
            return DGNode::createWithChildren(u"Statement", {{contentKey, call}});
        }
    }
    if (!offsetTree)
        return DGTreeRef::retain(tree);
    return DGNode::createWithChildren(u"ApplyTransform", {{offsetKey, DGTreeRef::retain(offsetTree)}});
}

// OvalArcSweep: for two constant angles the sweep itself, end minus start
// plus 360 times the ceiling of (start minus end) / 360 when the end lies
// before the start; for a bound angle the same formula as an expression
// (OvalArcSweepExpression, written out by the map).
DGTreeRef shapesConstantArcSweep(const DGTree* tree, DGRuleBindingsPtr& bindings)
{
    static const DGKey startKey(u"startAngle");
    static const DGKey endKey(u"endAngle");
    const DGTree* start = bindings ? bindings->value(u"startAngle") : nullptr;
    const DGTree* end = bindings ? bindings->value(u"endAngle") : nullptr;
    const DGNumber* startNumber = start ? start->asNumber() : nullptr;
    const DGNumber* endNumber = end ? end->asNumber() : nullptr;
    if (startNumber && endNumber && std::isfinite(startNumber->value()) && std::isfinite(endNumber->value())) {
        const double s = startNumber->value();
        const double e = endNumber->value();
        const double sweep = e - s + (e < s ? 360.0 * std::ceil((s - e) / 360.0) : 0.0);
        return DGNumberWithReal(sweep);
    }
    if (!start || !end)
        return DGTreeRef::retain(tree);
    return DGNode::createWithChildren(u"OvalArcSweepExpression",
                                      {{startKey, DGTreeRef::retain(start)}, {endKey, DGTreeRef::retain(end)}});
}

} // namespace

class DGModule_Shapes_Android : public DGRuleFileModule {
public:
    DGModule_Shapes_Android() : DGRuleFileModule(QStringLiteral("android/ShapesAndroid.rules")) {}
    QString name() const override { return QStringLiteral("Shapes"); }
    // Asked in this order, stopping at the first that is false.
    bool shouldLoad() const override
    {
        const DGConfigurationPtr& configuration = this->configuration();
        return configuration && configuration->isAndroid() && configuration->isJava() && configuration->isDrawlume();
    }

protected:
    DGRuleFile::Code code() const override
    {
        return {{{QStringLiteral("ruleForShapeOffsetWithAutoresizing"), shapesOffsetWithAutoresizing},
                 {QStringLiteral("autoresizedBounds"), shapesAutoresizedBounds},
                 {QStringLiteral("constantArcSweep"), shapesConstantArcSweep}},
                {}};
    }
};

DG_MODULE(DGModule_Shapes_Android)
