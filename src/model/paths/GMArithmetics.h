#pragma once
// The arithmetic of shape recognition: one absolute tolerance and the tests
// built on it, vector and angle arithmetic, the folding of a rectangle's
// direction into a quarter turn, rounding to steps, and debugging texts.
//
// Conventions shared by every function here:
//  - The recognition tolerance is 0.015, absolute, for coordinates, lengths,
//    ratios and angles in radians alike; every test is inclusive
//    (|a - b| <= tolerance). The model's own geometry uses 0.001 instead
//    (foundation/DLGeometry.h).
//  - Angles are radians, counter-clockwise from +x towards +y, normally in
//    [0, 2π).
//  - Rounding to a step takes halves away from zero.
// Plain functions without state.

#include "foundation/DLGeometry.h"
#include "platform/Geometry.h"
#include "platform/Value.h"

#include <QString>

#include <cmath>
#include <numbers>

constexpr double kGMTolerance = 0.015;

// ---- comparisons -------------------------------------------------------------
inline bool GMNearlyEqualWithTolerance(double a, double b, double tolerance)
{
    return std::fabs(a - b) <= tolerance;
}
inline bool GMNearlyEqual(double a, double b) { return GMNearlyEqualWithTolerance(a, b, kGMTolerance); }
bool GMPointNearlyEqualWithTolerance(platform::Point a, platform::Point b, double tolerance);
bool GMSizeNearlyEqualWithTolerance(platform::Size a, platform::Size b, double tolerance);
bool GMRectNearlyEqualWithTolerance(const platform::Rect& a, const platform::Rect& b, double tolerance);
inline bool GMPointNearlyEqual(platform::Point a, platform::Point b)
{
    return GMPointNearlyEqualWithTolerance(a, b, kGMTolerance);
}
inline bool GMSizeNearlyEqual(platform::Size a, platform::Size b)
{
    return GMSizeNearlyEqualWithTolerance(a, b, kGMTolerance);
}
inline bool GMRectNearlyEqual(const platform::Rect& a, const platform::Rect& b)
{
    return GMRectNearlyEqualWithTolerance(a, b, kGMTolerance);
}

// ---- vectors (points used as vectors) ----------------------------------------
// Written out here rather than calling the DL twins: those are out of line,
// and the recognisers spend much of their time in these.
inline platform::Point GMPointAdd(platform::Point a, platform::Point b) { return {a.x + b.x, a.y + b.y}; }
inline platform::Point GMPointSubtract(platform::Point a, platform::Point b) { return {a.x - b.x, a.y - b.y}; }
inline platform::Point GMVectorFromTo(platform::Point a, platform::Point b) { return GMPointSubtract(b, a); }
inline platform::Point GMSegmentVector(const DLLine& segment) { return GMVectorFromTo(segment.start, segment.end); }
inline platform::Point GMPointScale(platform::Point p, double s) { return {p.x * s, p.y * s}; }
inline platform::Size GMSizeScale(platform::Size size, double s) { return {size.width * s, size.height * s}; }
inline platform::Point GMPointDivideByScalar(platform::Point p, double s) { return GMPointScale(p, 1.0 / s); }
inline platform::Size GMSizeDivideByScalar(platform::Size size, double s) { return GMSizeScale(size, 1.0 / s); }
inline double GMVectorLength(platform::Point v) { return std::sqrt(v.x * v.x + v.y * v.y); }
// Unlike DLVectorNormalize, a short vector is not replaced by zero (a zero
// vector gives NaN components).
inline platform::Point GMVectorNormalize(platform::Point v) { return GMPointDivideByScalar(v, GMVectorLength(v)); }
inline double GMDotProduct(platform::Point a, platform::Point b) { return a.x * b.x + a.y * b.y; }
inline double GMCrossProduct(platform::Point a, platform::Point b) { return a.x * b.y - a.y * b.x; }
inline double GMPointDistance(platform::Point a, platform::Point b) { return GMVectorLength(GMVectorFromTo(a, b)); }
inline platform::Point GMPointInterpolate(platform::Point a, platform::Point b, double t)
{
    return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t};
}
inline platform::Point GMPointMidpoint(platform::Point a, platform::Point b) { return GMPointInterpolate(a, b, 0.5); }
inline platform::Point GMRectMidpoint(const platform::Rect& r) { return {r.midX(), r.midY()}; }
// Crossing of the infinite lines p1–p2 and p3–p4; (NaN, NaN) when the cross
// product of their directions is exactly 0.
platform::Point GMLineIntersection(platform::Point p1, platform::Point p2, platform::Point p3, platform::Point p4);
inline platform::Point GMSegmentLineIntersection(const DLLine& segment1, const DLLine& segment2)
{
    return GMLineIntersection(segment1.start, segment1.end, segment2.start, segment2.end);
}
// The roots ((-b + √D) / 2a, (-b - √D) / 2a) as (x, y); (NaN, NaN) when D < 0.
platform::Point GMQuadraticRoots(double a, double b, double c);
// v rotated by -angle.
platform::Point GMPointUnrotate(platform::Point v, double angle);

// ---- angles ------------------------------------------------------------------
double GMAngleOfVector(platform::Point v);                        // [0, 2π)
double GMAngleBetweenVectors(platform::Point u, platform::Point v); // counter-clockwise from u to v
inline double GMAngleAtPoint(platform::Point p1, platform::Point p2, platform::Point p3)
{
    return GMAngleBetweenVectors(GMPointSubtract(p1, p2), GMPointSubtract(p3, p2));
}
// a wrapped into [0, period); a result within 0.015 of the period becomes 0.
// NaN for a non-finite angle or a period that is not a finite positive number.
double GMWrapToPeriod(double a, double period);
inline double GMWrapAngle(double a) { return GMWrapToPeriod(a, 2 * std::numbers::pi); }
double GMFoldAngle(double a); // [0, π]
// Folds a rectangle's direction into [-π/4, π/4): the angle is changed in
// place, and the size comes back with width and height swapped when a quarter
// turn was taken off.
platform::Size GMRotate(platform::Size size, double& angle);

inline bool GMIsRightAngle(double a) { return GMNearlyEqual(GMFoldAngle(a), std::numbers::pi / 2); }
inline bool GMVectorsArePerpendicular(platform::Point u, platform::Point v)
{
    return GMIsRightAngle(GMAngleBetweenVectors(u, v));
}
inline bool GMIsRightAngleAtPoint(platform::Point p1, platform::Point p2, platform::Point p3)
{
    return GMIsRightAngle(GMAngleAtPoint(p1, p2, p3));
}
inline bool GMIsVectorVertical(platform::Point v) { return GMIsRightAngle(GMAngleOfVector(v)); }
inline bool GMIsStraightAngle(double a) { return GMNearlyEqual(a, std::numbers::pi); }
inline bool GMIsVectorLeftward(platform::Point v) { return GMIsStraightAngle(GMAngleOfVector(v)); }
inline bool GMVectorsAreOpposite(platform::Point u, platform::Point v)
{
    return GMIsStraightAngle(GMAngleBetweenVectors(u, v));
}
inline bool GMIsStraightAtPoint(platform::Point p1, platform::Point p2, platform::Point p3)
{
    return GMIsStraightAngle(GMAngleAtPoint(p1, p2, p3));
}
// p2 coincides with a neighbour, or the angle at p2 is straight.
bool GMPointsRunStraight(platform::Point p1, platform::Point p2, platform::Point p3);
inline bool GMIsStraightChain(platform::Point p1, platform::Point p2, platform::Point p3, platform::Point p4)
{
    return GMPointsRunStraight(p1, p2, p3) && GMPointsRunStraight(p2, p3, p4);
}

inline double GMRadiansFromDegrees(double degrees) { return degrees / 180 * std::numbers::pi; }

// ---- rounding to a step --------------------------------------------------------
inline double GMRoundToStep(double x, double step) { return std::round(x / step) * step; }
inline double GMFloorToStep(double x, double step) { return std::floor(x / step) * step; }
inline double GMCeilToStep(double x, double step) { return std::ceil(x / step) * step; }
platform::Point GMPointRoundToStep(platform::Point p, double step);
platform::Point GMPointFloorToStep(platform::Point p, double step);
platform::Point GMPointCeilToStep(platform::Point p, double step);
platform::Size GMSizeRoundToStep(platform::Size s, double step);
platform::Size GMSizeFloorToStep(platform::Size s, double step);
platform::Size GMSizeCeilToStep(platform::Size s, double step);
// The edges are rounded; the size is the difference of the rounded edges.
platform::Rect GMRectRoundToStep(const platform::Rect& r, double step);
platform::Rect GMRectFloorToStep(const platform::Rect& r, double step);
platform::Rect GMRectCeilToStep(const platform::Rect& r, double step);
// Rounded in degrees to a multiple of step degrees, answered in radians.
double GMAngleRoundToStep(double radians, double step);
double GMAngleFloorToStep(double radians, double step);
double GMAngleCeilToStep(double radians, double step);

// ---- boxed values --------------------------------------------------------------
inline platform::Value GMBoxedPoint(platform::Point p) { return platform::Value(p); }
inline platform::Value GMBoxedSize(platform::Size s) { return platform::Value(s); }
inline platform::Value GMBoxedRect(const platform::Rect& r) { return platform::Value(r); }
platform::Point GMUnboxedPoint(const platform::Value& value, platform::Point fallback);
platform::Size GMUnboxedSize(const platform::Value& value, platform::Size fallback);
platform::Rect GMUnboxedRect(const platform::Value& value, const platform::Rect& fallback);

// ---- debugging texts (locale-free) -----------------------------------------------
QString GMDescribeNumber(double x); // "%g" of x rounded to a multiple of 0.015
QString GMDescribePoint(platform::Point p);
QString GMDescribeSize(platform::Size s);
QString GMDescribeRect(const platform::Rect& r);
QString GMDescribeAngle(double radians);
