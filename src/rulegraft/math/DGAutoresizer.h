#pragma once
// The autoresizer: turns the fixed coordinates of a rectangle or a path point
// that lies in a resizing frame into expressions over the frame rectangle of
// the generated code, so that its margins and size stretch or stay as the
// document's springs say when the drawing method gets another frame.
//
// Per axis three lengths count, in the frame's stored coordinates: L, the
// leading margin; S, the size; R, the trailing margin. Each of them stretches
// when its spring is set (position, dimension, remainder); the sum of the
// set springs' bits (1, 2, 4) is the axis's case, 1 to 7.
//
// Every expression is tidied by the math evaluator that keeps products
// (DGMathEvaluator::sharedKeepingProducts()), so the stretch coefficients
// stay visible as factors in the generated code.

#include "rulegraft/core/DGContainers.h"

#include <QStringView>

#include <cstdint>

// One axis's inputs (passed by value).
struct DGAutoresizingConfiguration {
    double frameOrigin = 0;
    double frameSize = 0;
    double origin = 0;
    double size = 0;
    bool isPositionFlexible = false;
    // Forced to NO when the object has no size on this axis.
    bool isDimensionFlexible = false;
    // YES when no spring of the axis is set.
    bool isRemainderFlexible = false;
    // YES unless the object's width and height are both 0.
    bool shouldRound = false;
};

// 1 for a stretching leading margin + 2 for a stretching size + 4 for a
// stretching trailing margin; 1 to 7 are valid.
using DGVisualAutoresizingCase = std::uint64_t;

class DGAutoresizer {
public:
    DGAutoresizer() = delete;

    // The rectangle as a "MultilineRectangle" whose x, y, width and height
    // follow the frame; the rectangle itself when it does not resize.
    static DGTreeRef autoresizedRectangle(const DGTree* rectangle, const DGTree* autoresizing);
    // The point as a node of `type` whose x and y (and dimension nodes)
    // follow the frame; without an autoresizing argument the point's own
    // "autoresizing" child is used. A point that does not resize is only
    // given the type.
    static DGTreeRef autoresizedPoint(const DGTree* point, const DGTree* autoresizing, QStringView type);
};

// The node of `type` with the pairs x, y, width, height, or none when the
// node does not resize (no autoresizing, a moving-only object with a size,
// a coordinate that is an expression rather than a number, or a failed axis).
DGTreeRef DGAutoresizer_calculateNode_ofType_autoresizing_(const DGTree* node, QStringView type,
                                                           const DGTree* autoresizing);

// One axis. On entry the places hold the frame's position, dimension and far
// edge expressions; on return the first holds the evaluated position and the
// second the evaluated RectangleAutoresizingDimension node; the third is left
// as it was. NO (logged) when a place is missing.
bool DGAutoresizer_autoresizingWithConfiguration(const DGAutoresizingConfiguration& configuration,
                                                 DGTreeRef* position, DGTreeRef* dimension, DGTreeRef* farEdge);

// The expressions of one axis (unevaluated). A missing frame position counts
// as the frame's origin being 0; none for a case outside 1 to 7 (logged).
DGTreeRef DGAutoresizer_positionExpression(DGVisualAutoresizingCase autoresizingCase, double leading, double size,
                                           double trailing, const DGTree* framePosition,
                                           const DGTree* frameDimension, const DGTree* frameFarEdge,
                                           bool shouldRound);
// None also when the size is 0.
DGTreeRef DGAutoresizer_dimensionExpression(DGVisualAutoresizingCase autoresizingCase, double leading, double size,
                                            double trailing, const DGTree* frameDimension, bool shouldRound);
DGTreeRef DGAutoresizer_farEdgeExpression(DGVisualAutoresizingCase autoresizingCase, double leading, double size,
                                          double trailing, const DGTree* framePosition, const DGTree* frameDimension,
                                          const DGTree* frameFarEdge, bool shouldRound);

// expression × coefficient (a number of precision 5); rounded, the product is
// moved to the nearest value whose fractional part is `fraction`, so a
// margin that stood on a half pixel still does after stretching. A NaN or
// infinite coefficient and a fraction not below 1 are logged and taken as 0.
DGTreeRef DGAutoresizer_multiplyExpression_byCoefficient_shouldRound_fraction_(const DGTree* expression,
                                                                              double coefficient,
                                                                              bool shouldRound, double fraction);
