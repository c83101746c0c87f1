#pragma once
// Union, intersection and difference of two Bézier paths whose result keeps
// the curves of its inputs.
//
// The outlines are clipped as polygons (Clipper, with even-odd fill on both
// inputs and an even-odd result, as polygons with holes are clipped by the
// General Polygon Clipper). Before clipping, both inputs are cut into cubic
// segments at every point where something can happen: their own on-curve
// points and all crossings ("points of interest"). After clipping, each run of
// polygon vertices between two such points is replaced by the input segment
// that fits it best, so the union of two circles comes back as circular arcs.
//
// Everything works on values: no input is changed, every result is new.

#include "foundation/DLGeometry.h"
#include "platform/BezierPath.h"

#include <optional>
#include <vector>

namespace foundation {

// Codes of bezierPathByApplyingOperation.
enum DLBooleanOperationCode : int {
    DLBooleanOperationUnion = 0,
    DLBooleanOperationIntersection = 1,
    DLBooleanOperationDifference = 2, // the path minus the other
};

// Operations of the polygon clipper.
enum class GPCOperation : int { Difference = 0, Intersection = 1, ExclusiveOr = 2, Union = 3 };

// A polygon as the clipper sees it: contours of vertices, holes by parity.
struct GPCPolygon {
    std::vector<std::vector<platform::Point>> contours;
    friend bool operator==(const GPCPolygon&, const GPCPolygon&) = default;
};

// ---- the boolean operation with curve restoration --------------------------

// The operation applied to the path and the other; none for an unknown code
// and where the operation gives no path (an intersection of paths that do not
// overlap, a difference of an empty path).
std::optional<platform::BezierPath> bezierPathByApplyingOperation(const platform::BezierPath& path, int operation,
                                                                  const platform::BezierPath& other);
// True when the operation needs no clipping; result then holds its path, or
// none where the operation gives no path.
bool isTrivialCaseOfBooleanOperation(const platform::BezierPath& path, int operation,
                                     const platform::BezierPath& other,
                                     std::optional<platform::BezierPath>* result);

// The path as the clipper sees it: a polygon at flatness 0.01 and back.
platform::BezierPath bezierPathByGPCFlatteningPath(const platform::BezierPath& path);
// The path's elements as segments (lines and closes give straight ones, a
// move-to none), each cut at the points of interest that lie on it.
std::vector<DLCurveSegment> segmentsForPointsOfInterest(const platform::BezierPath& path,
                                                        const std::vector<platform::Point>& pointsOfInterest);
// One segment cut at the points of interest within 2.0 of its inside.
std::vector<DLCurveSegment> segmentsForPointsOfInterest(const std::vector<platform::Point>& pointsOfInterest,
                                                        const DLCurveSegment& segment);
// A path drawing the segments as curve-tos, starting at the zero point; a
// move-to only where a segment does not start where the last one ended.
platform::BezierPath bezierPathFromSegments(const std::vector<DLCurveSegment>& segments);
// Points within 0.001 of one already kept (in both coordinates) are dropped;
// the first of each group stays, in order.
std::vector<platform::Point> arrayOfPointsByRemovingDuplicatesFromArray(const std::vector<platform::Point>& points);
// The segments of both paths cut at their own on-curve points and all
// crossings: the path's first, then the other's.
std::vector<DLCurveSegment> segmentsForUnificationWithBezierPath(const platform::BezierPath& path,
                                                                 const platform::BezierPath& other);
// Logs one line per segment with its start and end.
void dumpSegments(const std::vector<DLCurveSegment>& segments);

// ---- points of interest ----------------------------------------------------
// Some point of interest lies at a distance of 0.5 or less.
bool isPoint(platform::Point point, const std::vector<platform::Point>& pointsOfInterest);
// The nearest point of interest (the earliest on a tie); zero when there is none.
platform::Point nearestToPoint(platform::Point point, const std::vector<platform::Point>& pointsOfInterest);
double distanceOfPoint(platform::Point point, const std::vector<platform::Point>& pointsOfInterest);

// ---- curve restoration -----------------------------------------------------
// The flattened clip result with each run of vertices between two points of
// interest replaced by the segment that fits it best.
platform::BezierPath bezierPathByUnflatteningPathUsingPointsOfInterest(
    const platform::BezierPath& flatPath, const std::vector<platform::Point>& pointsOfInterest,
    const std::vector<DLCurveSegment>& segments);
// Each subpath's points as a cycle that starts and ends on its first vertex.
std::vector<std::vector<platform::Point>> cycledPathArraysForPointsOfInterest(
    const platform::BezierPath& flatPath, const std::vector<platform::Point>& vertices);
// The segment from start to end (either way round) that fits the run's
// points best, turned to run from start to end; the straight segment when none
// qualifies.
DLCurveSegment bestSegmentForPoints(const std::vector<platform::Point>& points, platform::Point start,
                                    platform::Point end, const std::vector<DLCurveSegment>& segments,
                                    const std::vector<platform::Point>& pointsOfInterest);
// How far the points stray from the segment (smaller is better): each point's
// distance from the curve, or 100 when it is 1.0 or more away.
double segmentFitness(const DLCurveSegment& segment, const std::vector<platform::Point>& points);

// ---- the polygon clipper ----------------------------------------------------
// One contour per subpath of the path flattened at the flatness, holding its
// first (element count − 1) points. None when a polygon cannot be made.
std::optional<GPCPolygon> gpcPolygonWithFlatness(const platform::BezierPath& path, double flatness);
std::optional<GPCPolygon> gpcPolygon(const platform::BezierPath& path);
// Each contour as a closed subpath; the path fills even-odd.
platform::BezierPath bezierPathWithGPCPolygon(const GPCPolygon& polygon);
// The number of elements of each type; a null output is skipped.
void getPathMoveToCount(const platform::BezierPath& path, int* moveToCount, int* lineToCount, int* curveToCount,
                        int* closePathCount);
// Elements from the index up to the next move-to or the end, at least 1.
int subPathCountStartingAtElement(const platform::BezierPath& path, int index);
// The polygons of both paths clipped; none when either cannot be made.
std::optional<platform::BezierPath> pathFromPath(const platform::BezierPath& path,
                                                 const platform::BezierPath& other, GPCOperation operation);
// The four clips with their short cuts for empty and apart paths.
std::optional<platform::BezierPath> pathFromUnionWithPath(const platform::BezierPath& path,
                                                          const platform::BezierPath& other);
std::optional<platform::BezierPath> pathFromIntersectionWithPath(const platform::BezierPath& path,
                                                                 const platform::BezierPath& other);
std::optional<platform::BezierPath> pathFromDifferenceWithPath(const platform::BezierPath& path,
                                                               const platform::BezierPath& other);
std::optional<platform::BezierPath> pathFromExclusiveOrWithPath(const platform::BezierPath& path,
                                                                const platform::BezierPath& other);
// The bounds overlap and the intersection is not empty.
bool intersectsPath(const platform::BezierPath& path, const platform::BezierPath& other);

} // namespace foundation
