#pragma once
// What a graphic's drawing code does, and in which order, decided once for
// the two writers of drawing code: the source code generator and the drawing
// program compiler. Each answers here what to draw (which children, which
// conditional blocks, where a frame's rectangle comes from, which frame a
// point follows) and keeps only how it writes each step: text in a
// language, or instructions. Deciding in one place keeps the generated code
// and the programs drawing alike.

#include <QString>
#include <QtGlobal>

#include <functional>
#include <memory>
#include <vector>

class DLBezier;
class DLGraphic;
class DLGroup;
class DLPathGraphic;
class DLRectangularGraphic;
class DLVariable;

// Whether a graphic's property is bound to an expression rather than stored.
bool DLIsPropertyBound(const DLGraphic& graphic, const QString& property);

// ---------------------------------------------------------------- a group's children

// The run-time test that shows a child: its bound visibility, or one of the
// two scale rules of an unbound mode (2: above scale 1, 3: at scale 1 or below).
enum class DLVisibilityTest { Binding, AboveScaleOne, AtMostScaleOne };
DLVisibilityTest DLVisibilityTestOf(const DLGraphic& child);

// Whether two neighbouring children can share one conditional block: both
// missing, or the same mode (when the writer tests scale at all), the same
// hidden state and the same binding; two bound children share a block when
// `sameBinding` says their written tests are the same.
bool DLHasSameVisibility(const DLGraphic* graphic, const DLGraphic* other, bool scaleBlocks,
                         const std::function<bool(const DLGraphic&, const DLGraphic&)>& sameBinding);

// One child the group's content draws, in drawing order.
struct DLGroupChildStep {
    enum class Opens {
        Nothing,   // drawn inside the block that is open, or in none
        Condition, // a new block that tests this child's visibility
        Else,      // the else part of the block just closed (a scale pair)
    };
    std::shared_ptr<DLGraphic> child;
    bool selected = false;
    // A plain group is walked into even when it is not selected, so that
    // its selected children are drawn.
    bool plainGroup = false;
    // The open conditional block ends before this child.
    bool closesBlock = false;
    Opens opens = Opens::Nothing;
};

struct DLGroupContentPlan {
    std::vector<DLGroupChildStep> children;
    // A conditional block is still open after the last child.
    bool closesBlockAtEnd = false;
};

// The children of a group that its drawing walks, in order, with the
// conditional blocks around them. The clip and children never shown (an
// unbound mode outside 1 to 3) are left out, as are children that are neither
// selected nor a plain group. With `scaleBlocks` an unbound mode 2 or 3 opens
// a block that tests the scale; without, only bound visibility does.
// `sameVisibility` (child, previous) tells whether a child stays in the
// block that is open.
DLGroupContentPlan DLGroupContentPlanOf(
    const DLGroup& group, const std::function<bool(const DLGraphic&)>& isSelected, bool scaleBlocks,
    const std::function<bool(const DLGraphic* child, const DLGraphic* previous)>& sameVisibility);

// ---------------------------------------------------------------- a frame's rectangle

// Where each part of a rectangular graphic's frame rectangle comes from: its
// stored number, a bound property, or the anchor of an untransformed graphic.
struct DLFrameRectPart {
    enum class Source { Value, Property, AnchorX, AnchorY };
    Source source = Source::Value;
    double value = 0;
    QString property; // with Source::Property
};

struct DLFrameRectPlan {
    DLFrameRectPart x, y, width, height;
    // The graphic is placed in its frame's resized rectangle when a frame
    // holds it (fully compatible graphics, and plain groups that follow
    // their anchor only).
    bool resizesInFrame = false;
    // The graphic's own `needsTransformation()`, as the plan found it.
    bool needsTransformation = false;
};

// The plan of `graphic`'s frame rectangle; a missing graphic gives zeros.
DLFrameRectPlan DLFrameRectPlanOf(DLRectangularGraphic* graphic);

// Whether the graphic's rectangle is one rectangle variable, used whole: its
// width, height and anchor bound to that variable without offsets, at the
// default origin. Then the variable stands for the rectangle; else nothing.
std::shared_ptr<DLVariable> DLSingleRectVariableOf(const DLRectangularGraphic* graphic);

// ---------------------------------------------------------------- the transform

// Which of the three steps into a graphic's own space apply, in this order:
// the translation when the anchor is off the origin, bound, or the graphic
// sits in a frame; the rotation when not nearly 0 or bound; the scale unless
// both factors are nearly 1 and neither is bound. None for a graphic that is
// not rectangular.
struct DLTransformSteps {
    bool translate = false;
    bool rotate = false;
    bool scale = false;
};
DLTransformSteps DLTransformStepsOf(const DLGraphic& graphic);

// How an anchor-only graphic's anchor follows its frame on one axis: the
// alignment (0: fixed maximum margin, 2: both margins flexible, else 1; a
// flipped y axis swaps 0 and 1; a plain group of fixed size keeps the
// distance to its minimum edge) and the frame it follows. No frame when it
// follows none: not in a frame (`frame`, as the writer resolved it), in the
// canvas's root group, or not anchor-only.
struct DLAnchorResizing {
    qint64 alignment = -1;
    DLRectangularGraphic* frame = nullptr;
};
DLAnchorResizing DLAnchorResizingOf(const DLRectangularGraphic& graphic, const std::shared_ptr<DLGraphic>& frame,
                                    bool horizontal, bool flipped);

// ---------------------------------------------------------------- frames that move points and fills

// The frame a Bézier's point follows: the first of its group's frames (in
// order, among `keptFrames`, the frames the writer draws) whose rectangle
// holds the point, else the group. The group too when the point does not
// exist; nothing for a graphic in no group.
std::shared_ptr<DLGraphic> DLBezierFrameForPoint(const DLGraphic* graphic, qint64 index, qint64 contourIndex,
                                                 const std::vector<std::shared_ptr<DLGraphic>>& keptFrames);

// The alignment a polygon's or star's points follow when their frame
// resizes: the effective one in `frame` (the writer's frame for the
// graphic), else the graphic's own; y with 0 and 1 exchanged on a flipped
// canvas. 2 for a graphic that is no polygon.
qint64 DLPolygonPointAlignment(const DLGraphic* graphic, const std::shared_ptr<DLGraphic>& frame, bool horizontal,
                               bool flipped);

// ---------------------------------------------------------------- isolation and paint

// How a graphic is drawn apart from what lies under it: with its own alpha
// (other than 1, or bound) and blend mode, inside a saved state, and in a
// transparency layer too when they cannot be applied to each paint alone.
struct DLIsolation {
    bool alpha = false;
    bool blendMode = false;
    bool layer = false;
    bool isolated() const { return alpha || blendMode; }
};
DLIsolation DLIsolationOf(const DLRectangularGraphic& graphic);

// What a path graphic paints, in this order: its fill with the outer shadow
// around it and the inner shadow over it, its stroke with its shadow, then
// its text with its outer and inner shadows. A shadow counts only with its
// paint, and an item that is the null item counts as none. Text is painted
// where the graphic supports it and has some, stored or bound.
struct DLPathPaintPlan {
    enum class FillKind { Other, Color, Gradient, Image };
    bool fill = false;
    FillKind fillKind = FillKind::Other;
    bool fillOuterShadow = false;
    bool fillInnerShadow = false;
    bool stroke = false;
    bool strokeShadow = false;
    bool text = false;
    bool textOuterShadow = false;
    bool textInnerShadow = false;
};
DLPathPaintPlan DLPathPaintPlanOf(const DLPathGraphic& graphic);

// Whether a fill's geometry moves at drawing time: a frame holds the graphic
// (`inFrame`), or its place (and, unless `placeOnly`, its size) is bound.
bool DLHasDynamicFillGeometry(const DLPathGraphic& graphic, bool inFrame, bool placeOnly);
