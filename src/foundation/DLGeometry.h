#pragma once
// Plain geometry helpers over points, sizes, rects, lines and cubic segments.
//
// Conventions shared by every function here:
//  - Two numbers are nearly equal when |a - b| < 0.001 (strictly less).
//    Points, sizes and rects are nearly equal when every component is.
//  - "Round" is to the nearest whole number with halves away from zero.
//  - Rects are taken as they come: minX is x, maxX is x + width (likewise y),
//    even for a negative size; nothing is standardized unless the name says so.
//  - Functions named for degrees take degrees.
// No function keeps state or allocates, except DLRectEdgeIntersections.

#include "platform/Geometry.h"

#include <vector>

// A point value that can stand wherever points are kept in collections. It
// converts freely to and from platform::Point; operator== stays exact (the
// platform's), isEqual compares within the model's 0.001. Duplicate points
// are dropped by tolerant comparison (foundation::arrayOfPointsByRemovingDuplicatesFromArray),
// never by hashing, since no hash can agree with a tolerance.
struct DLPoint : platform::Point {
    DLPoint() = default;
    constexpr DLPoint(double px, double py) : platform::Point{px, py} {}
    constexpr DLPoint(const platform::Point& p) : platform::Point(p) {}
    static DLPoint pointWithPoint(platform::Point p) { return DLPoint(p); }
    platform::Point value() const { return *this; }
    void setValue(platform::Point p) { x = p.x, y = p.y; }
    // Both coordinates differ by less than 0.001 (DLPointNearlyEqual).
    bool isEqual(const DLPoint& other) const;
};
using DLSize = platform::Size;
using DLRect = platform::Rect;

// Two points: a bounded segment or the infinite line through them.
struct DLLine {
    DLPoint start;
    DLPoint end;
    friend bool operator==(const DLLine&, const DLLine&) = default;
};

// One cubic Bézier segment; control1 belongs to start, control2 to end.
struct DLCurveSegment {
    DLPoint start;
    DLPoint end;
    DLPoint control1;
    DLPoint control2;
    friend bool operator==(const DLCurveSegment&, const DLCurveSegment&) = default;
};

constexpr double kDLGeometryTolerance = 0.001;

// ---- numbers ---------------------------------------------------------------
inline bool DLNearlyEqual(double a, double b)
{
    double d = a - b;
    return (d < 0 ? -d : d) < kDLGeometryTolerance;
}
bool DLLessThanOrNearlyEqual(double a, double b);
double DLSign(double x);                           // 0 within tolerance, else -1 / +1
bool DLFractionIsNearlyZero(double x);             // x - floor(x) < 0.001
double DLRoundToHalf(double x);                    // round(2x) / 2
double DLRoundHalfAwayFromZero(double x);
double DLRoundToDecimalPlaces(double x, unsigned places);
double DLValueOnHalfPixel(double x);               // pixel centre; pre-rounded to five decimals
double DLSnapToHalf(double x);
double DLValueAlignedForLineWidth(double value, double lineWidth);

// ---- points and vectors ------------------------------------------------------
DLPoint DLPointAdd(DLPoint p, DLPoint q);
DLPoint DLPointOffset(DLPoint p, DLPoint offset);
DLPoint DLPointMidpoint(DLPoint p, DLPoint q);
DLPoint DLPointScale(DLPoint p, double factor);
DLPoint DLPointMultiply(DLPoint p, DLPoint q);
DLPoint DLPointDivide(DLPoint p, DLPoint q);       // no check for zero divisors
DLPoint DLPointNegate(DLPoint p);
DLPoint DLPointInterpolate(DLPoint a, DLPoint b, double t); // t not clamped
DLPoint DLPointRound(DLPoint p);
DLPoint DLPointFloor(DLPoint p);
DLPoint DLPointRoundToHalf(DLPoint p);
DLPoint DLPointSnapToHalf(DLPoint p);
DLPoint DLPointOnHalfPixel(DLPoint p);
DLPoint DLPointAlignedForLineWidth(DLPoint p, double lineWidth);
bool DLPointIsAlignedForLineWidth(DLPoint p, double lineWidth);
bool DLPointIsOnHalfGrid(DLPoint p);               // exact test
bool DLPointNearlyEqual(DLPoint p, DLPoint q);
bool DLPointIsNearlyZero(DLPoint p);
double DLVectorLength(DLPoint v);
DLPoint DLVectorNormalize(DLPoint v);              // zero vector when shorter than 0.001
bool DLVectorsParallel(DLPoint u, DLPoint v);
DLPoint DLPointOnCircle(double radius, double angleDegrees, DLPoint centre);
DLPoint DLPointFromSize(DLSize s);
DLSize DLSizeFromPoint(DLPoint p);

// ---- sizes -----------------------------------------------------------------
DLSize DLSizeRound(DLSize s);
DLSize DLSizeFloor(DLSize s);
DLSize DLSizeScale(DLSize s, double factor);
bool DLSizeNearlyEqual(DLSize s, DLSize t);
double DLAspectFitScale(DLSize size, DLSize boundingSize);

// ---- rects -----------------------------------------------------------------
DLRect DLRectWithSize(DLSize s);
DLPoint DLRectCenter(const DLRect& r);
DLRect DLRectCenteredOnPoint(const DLRect& r, DLPoint p);
DLRect centeredRectOfSize(DLSize size, const DLRect& r);
DLRect DLRectStandardize(const DLRect& r);
DLRect DLRectScale(const DLRect& r, double factor);
double DLRectArea(const DLRect& r);
DLRect pixelAlignedRect(const DLRect& r);
bool DLRectIsZero(const DLRect& r);
bool DLRectNearlyEqual(const DLRect& r, const DLRect& s);
// Grows r to at least minimumSize; when r's max edge still sits on the
// reference's, the min edge moves instead (a resize dragging that edge).
DLRect DLRectEnsuringMinimumSize(const DLRect& reference, const DLRect& r, DLSize minimumSize);
DLRect DLRectAspectFillInRect(const DLRect& content, const DLRect& target);
bool DLPointInRectInclusive(DLPoint p, const DLRect& r);
bool DLPointInRectInterior(DLPoint p, const DLRect& r);
double DLRectDistanceToPoint(DLPoint p, const DLRect& r);
// Crossing points of the two outlines, each held once, in the order found.
std::vector<DLPoint> DLRectEdgeIntersections(const DLRect& r, const DLRect& s);

DLPoint DLRectPointMinXMinY(const DLRect& r);
DLPoint DLRectPointMinXMaxY(const DLRect& r);
DLPoint DLRectPointMaxXMinY(const DLRect& r);
DLPoint DLRectPointMaxXMaxY(const DLRect& r);
DLPoint DLRectPointMidXMinY(const DLRect& r);
DLPoint DLRectPointMidXMaxY(const DLRect& r);
DLPoint DLRectPointMinXMidY(const DLRect& r);
DLPoint DLRectPointMaxXMidY(const DLRect& r);
DLLine DLRectLineMinX(const DLRect& r);
DLLine DLRectLineMaxX(const DLRect& r);
DLLine DLRectLineMinY(const DLRect& r);
DLLine DLRectLineMaxY(const DLRect& r);
DLLine DLRectLineMidX(const DLRect& r);
DLLine DLRectLineMidY(const DLRect& r);

// ---- lines and segments ----------------------------------------------------
DLLine DLLineMake(DLPoint start, DLPoint end);
bool DLLineIsZero(const DLLine& line);
bool DLLinesParallel(const DLLine& line1, const DLLine& line2);
// Crossing of the infinite lines ab and cd; the zero point when exactly parallel.
DLPoint DLLineIntersection(DLPoint a, DLPoint b, DLPoint c, DLPoint d);
// Segments ab and cd meet (end points included); never for parallel segments.
bool DLSegmentsIntersect(DLPoint a, DLPoint b, DLPoint c, DLPoint d);
// Projection onto the infinite line (a zero-length line projects onto its start).
DLPoint DLLineClosestPoint(DLPoint p, const DLLine& line);
double DLLineDistanceToPoint(DLPoint p, const DLLine& line);
double DLSegmentClosestParameter(DLPoint p, DLPoint a, DLPoint b);
DLPoint DLSegmentClosestPoint(DLPoint p, DLPoint a, DLPoint b);
double DLSegmentDistanceToPoint(DLPoint p, const DLLine& segment);
bool DLSegmentContainsPoint(DLPoint p, DLPoint a, DLPoint b);
// Clips the infinite line to the rect's outline; true with two distinct points.
// The outputs are left untouched when false.
bool DLLineClippedToRect(const DLLine& line, const DLRect& r, DLPoint* firstPoint, DLPoint* secondPoint);
double DLProjectedDistanceBeyond(DLPoint a, DLPoint b, DLPoint p, double offset);

// ---- cubic segments --------------------------------------------------------
DLCurveSegment DLCurveSegmentMake(DLPoint start, DLPoint control1, DLPoint control2, DLPoint end);
DLPoint DLCurveSegmentPointAt(const DLCurveSegment& segment, double t);
void DLCurveSegmentSplit(const DLCurveSegment& segment, double t, DLCurveSegment* firstHalf,
                         DLCurveSegment* secondHalf);

// ---- angles and stroke styles ----------------------------------------------
// (360 - angle) mod 360, computed in single precision; its own inverse.
double DLClockwiseAngleFromAngle(double angleDegrees);
double DLAngleFromClockwiseAngle(double clockwiseAngleDegrees);
// 0 miter, 1 round, 2 bevel (the same numbers as cairo's); anything else gives 0.
int DLCGLineJoinFromLineJoinStyle(long long lineJoinStyle);
// 0 butt, 1 round, 2 square (the same numbers as cairo's); anything else gives 0.
int DLCGLineCapFromLineCapStyle(long long lineCapStyle);
