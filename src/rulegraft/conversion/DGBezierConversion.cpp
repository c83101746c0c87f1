/*
 * Builds the BezierPath tree of a path, contour by contour. Each stored point is flipped if the
 * canvas asks for it, shifted by the owner's origin, and then written as an optional entering
 * handle, the point itself and an optional exiting handle. The owner settles the offset, the flip
 * and the resizing: either all points share one Autoresizing tree, or a single
 * DGPointAutoresizing, kept across the contours, answers for each point.
 */
#include "rulegraft/conversion/DGBezierConversion.h"

#include "rulegraft/conversion/DGAutoresizingConversion.h"

#include "model/graphics/DLBezier.h"
#include "model/paths/DLPath.h"

#include <optional>

namespace {

// Keys and node classes are interned once: interning takes a lock.
struct DGPathVocabulary {
    DGKey subpaths{"subpaths"};
    DGKey identifier{"identifier"};
    DGKey points{"points"};
    DGKey isClosed{"isClosed"};
    DGKey x{"x"};
    DGKey y{"y"};
    DGKey autoresizing{"autoresizing"};
    const DGTreeClass* bezierPath = DGNode_classForType(u"BezierPath");
    const DGTreeClass* subpath = DGNode_classForType(u"BezierSubpath");
    const DGTreeClass* entering = DGNode_classForType(u"EnteringHandleWithAutoresizing");
    const DGTreeClass* point = DGNode_classForType(u"PathPointWithAutoresizing");
    const DGTreeClass* exiting = DGNode_classForType(u"ExitingHandleWithAutoresizing");
};

const DGPathVocabulary& dgPathVocabulary()
{
    static const DGPathVocabulary vocabulary;
    return vocabulary;
}

// The bound coordinate's provider tree, else the number.
DGTreeRef dgCoordinate(const DLBezierPathPointData::Provider* provider, double value)
{
    // Two different absences end in the plain number: a null pointer when the point has no data
    // object, and an empty provider when the data exists but this coordinate is unbound.
    if (provider && *provider)
        return DGConvertToTree(*provider);
    return DGNumberWithReal(value);
}

} // namespace

DGTreeRef DGPathPointNode(const DGTreeClass* nodeClass, DGTreeRef x, DGTreeRef y, DGTreeRef autoresizing)
{
    const DGPathVocabulary& v = dgPathVocabulary();
    return DGNode::createWithChildren(nodeClass, {{v.x, DGConvertToTree(std::move(x))},
                                                  {v.y, DGConvertToTree(std::move(y))},
                                                  {v.autoresizing, DGConvertToTree(std::move(autoresizing))}});
}

DGTreeRef DGConvertPathToTree(const DLPath& path, const DLRectangularGraphic* owner,
                              const DGTreeRef* ownerAutoresizing)
{
    const DGPathVocabulary& v = dgPathVocabulary();
    const auto* bezier = dynamic_cast<const DLBezier*>(owner);
    // A transformed owner gets no offset, so its points stay in the coordinates they are stored
    // in.
    const bool transformed = owner && owner->needsTransformation();
    // An untransformed owner is drawn at its absolute place: its points move
    // with it.
    platform::Point offset;
    if (owner && !transformed)
        offset = owner->rectangleForGeneratedCode().origin;
    const bool flipped = owner && owner->isOnFlippedCanvas();
    // Points of other shapes move with the shape; a Bézier's points each
    // follow their own frame, unless the graphic has a transformation.
    DGTreeRef shared;
    // The pointer tells "not worked out yet" (null) from "worked out, and there is none" (pointing
    // to an empty tree); the second case must not trigger a new conversion.
    if (owner && !bezier)
        shared = ownerAutoresizing ? *ownerAutoresizing : DGAutoresizingTree(*owner);
    if (shared && shared->kind() == DGTreeClass::Kind::Null)
        shared = DGTreeRef();
    // An empty `shared` counts as sharing only for a transformed owner, whose points then all
    // carry no resizing. `pointResizing` is filled exactly when this is false, which is what makes
    // the dereference in the loop valid. Without a Bézier owner it holds a null graphic and
    // answers none for each point.
    const bool pointsShare = transformed || shared;
    const DGTreeRef identifier = DGConvertToTree(owner ? owner->identifier() : QString());
    std::optional<DGPointAutoresizing> pointResizing;
    if (!pointsShare)
        pointResizing.emplace(bezier);

    const std::vector<DLPathContour>& contours = path.contours();
    // The callback captures the locals above by reference, so it has to run before this function
    // returns.
    const DGTreeRef subpaths = DGSequence::createWithCount(contours.size(), [&](std::size_t c) -> DGTreeRef {
        const DLPathContour& contour = contours[c];
        const qint64 contourIndex = qint64(c);
        QList<DGTreeRef> points;
        // Three nodes per point is the upper bound: 4 points reserve 12 places, and handles lying
        // on their point leave some unused.
        points.reserve(qsizetype(contour.size() * 3));
        for (std::size_t i = 0; i < contour.size(); ++i) {
            const DLPathPoint& stored = contour[i];
            platform::Point p = stored.position();
            platform::Point h1 = stored.enteringControlPoint();
            platform::Point h2 = stored.exitingControlPoint();
            // The flip comes before the offset, because the offset is already in drawn coordinates
            // and must not change sign. Handles are stored relative to their point, so their y is
            // negated as well.
            if (flipped) {
                p.y = -p.y;
                h1.y = -h1.y;
                h2.y = -h2.y;
            }
            p = {p.x + offset.x, p.y + offset.y};
            // Uses the already moved `p`. With a flip and offset (100, 50), a point (10, 20)
            // becomes (110, 30), and its handle (0, 5) becomes (0, -5) and then (110, 25).
            h1 = {h1.x + p.x, h1.y + p.y};
            h2 = {h2.x + p.x, h2.y + p.y};
            const DLBezierPathPointDataPtr data =
                bezier ? bezier->pathPointDataForPointAtIndex(qint64(i), contourIndex) : nullptr;
            const DGTreeRef autoresizing =
                pointsShare ? shared : pointResizing->treeOfPoint(qint64(i), contourIndex);
            // Exact comparison: a handle anywhere off the point is drawn.
            if (h1.x != p.x || h1.y != p.y)
                points.append(DGPathPointNode(v.entering, dgCoordinate(data ? &data->providerEnteringX() : nullptr, h1.x),
                                              dgCoordinate(data ? &data->providerEnteringY() : nullptr, h1.y),
                                              autoresizing));
            // The point's node is added even when both handles are dropped, and it sits between
            // them: entering, point, exiting.
            points.append(DGPathPointNode(v.point, dgCoordinate(data ? &data->providerCentralX() : nullptr, p.x),
                                          dgCoordinate(data ? &data->providerCentralY() : nullptr, p.y), autoresizing));
            if (h2.x != p.x || h2.y != p.y)
                points.append(DGPathPointNode(v.exiting, dgCoordinate(data ? &data->providerExitingX() : nullptr, h2.x),
                                              dgCoordinate(data ? &data->providerExitingY() : nullptr, h2.y),
                                              autoresizing));
        }
        // Each subpath repeats the owner's identifier, so all contours of one path carry the same
        // one.
        return DGNode::createWithChildren(v.subpath, {{v.identifier, identifier},
                                                      {v.points, DGSequence::createWithChildren(points)},
                                                      {v.isClosed, DGBooleanWithBool(path.isContourClosed(contourIndex))}});
    });
    return DGNode::createWithChildren(v.bezierPath, {{v.subpaths, subpaths}});
}
