#pragma once
// Graphics as rule-engine trees.
//
// A path graphic becomes Shape (or Clip when it is its group's clip,
// HiddenShape {name} when hidden), a group Group (or HiddenShape), a frame
// FrameVariable (a resizing frame acts as a rectangle variable); the base
// graphic converts to none. A graphic carries its identity, visibility,
// placement (Transform or IdentityTransform, Rectangle), its Autoresizing
// node (DGAutoresizingConversion.h), style (Fill with its options, Stroke,
// Text with its font) and outline (per class, ending in a BezierPath,
// DGBezierConversion.h).
//
// A value the user may bind is never frozen: it becomes StaticMath
// {expression: the bound provider's tree, else the current value's tree},
// so the rule modules print the expression instead of a number. Graphics
// convert through the conversion cache, like library items.
//
// Symbols convert in DGSymbolConversion.h with the placement helpers here.

#include "rulegraft/core/DGConversion.h"

#include <QString>
#include <QStringList>

class DLFont;
class DLFrame;
class DLGraphic;
class DLGroup;
class DLPathGraphic;
class DLRectangularGraphic;

// While one lives on this thread, canvases and graphics convert to what a
// vector drawable's rules (Drawables.rules) read of them, and nothing more:
// a canvas its identifier, name, image options and graphics; a shape its
// identifier, name, opacity, transform, outline node with the path alone,
// fill without shadows and stroke without shadow or dash; a group its
// identifier, name, transform, clip and graphics; a clip its identifier,
// name and outline. The frames, texts, shadows, local library items and
// the rest were converted and composed only for those rules to drop them,
// a good share of an export's time. Scopes nest; each thread has its own.
class DGVectorDrawableConversionScope {
public:
    DGVectorDrawableConversionScope();
    ~DGVectorDrawableConversionScope();
    DGVectorDrawableConversionScope(const DGVectorDrawableConversionScope&) = delete;
    DGVectorDrawableConversionScope& operator=(const DGVectorDrawableConversionScope&) = delete;
    static bool isActive();
};

// A Canvas, Group or Shape tree (any node with graphics) with every
// Shape's and Group's Transform rotation negated (UnaryMinus{value}),
// nested groups included: drawing an upward canvas into a context turned
// over about its height mirrors the turns, which this turns back.
DGTreeRef DGGraphicsWithTurnedRotations(const DGTree* tree);

// What the flipping modules (one per platform counting y downwards) share
// about an upward canvas's turned drawing.
// The name a frame parameter goes by inside the turn.
QString DGTurnedFrameName(const QString& frame);
// The frame parameters' names of a canvas (its rectangle arguments, value
// type 10), in order.
QStringList DGCanvasFrameParameters(const DGNode& canvas);
// The tree with every Autoresizing node that follows one of the frames
// following its turned name instead.
DGTreeRef DGFramesRenamedTurned(const DGTree* tree, const QStringList& frames);
// The canvas marked turned with the frames to turn: isDownwards
// UpwardTurned{frames} (no frames key when there are none).
DGTreeRef DGCanvasMarkedUpwardTurned(const DGNode& canvas, const QStringList& frames);
// The frames an upward canvas's mark carries (UpwardTurned{frames}), given
// its DrawingMethodImplementation.
QStringList DGUpwardMarkedFrames(const DGTree* method);
// An upward canvas drawn as a symbol: its method turns itself, so it is
// drawn as a downward one, moved by its origin (x, y) with y negated.
DGTreeRef DGUpwardReferencedCanvas(const DGTree* canvas, const DGTree* x, const DGTree* y);

// StaticMath {expression: the tree of the provider bound to the property,
// else of the property's current value}.
DGTreeRef DGPropertyValueTree(const DLGraphic& graphic, const QString& property);
// The provider bound to "visibilityMode" (as it is), else the true leaf.
DGTreeRef DGVisibilityTree(const DLGraphic& graphic);
// Transform {rotation, scale: Scale {horizontal, vertical}, offset: Point
// {x, y} of the anchor} when the graphic needs a transformation, else
// IdentityTransform.
DGTreeRef DGTransformTree(const DLRectangularGraphic& graphic);
// Rectangle {x, y, width, height} of property values: display x and y
// relative to the anchor when the graphic needs a transformation, else the
// absolute anchor.
DGTreeRef DGGraphicRectangleTree(const DLRectangularGraphic& graphic);

// ---- path graphics -----------------------------------------------------------

// Shape, Clip or HiddenShape, computed afresh.
DGTreeRef DGConvertPathGraphicToTree(const DLPathGraphic& graphic);
// Fill {fill, options, outerShadow, innerShadow, extra: ExtraFillProperties {evenOdd}}.
DGTreeRef DGFillTree(const DLPathGraphic& graphic);
// The gradient's or image's options node, or none for any other fill.
DGTreeRef DGFillOptionsTree(const DLPathGraphic& graphic);
// Stroke {color, width, shadow, pattern: StrokePattern or nil, extra:
// ExtraStrokeProperties {joinStyle, capStyle, miterLimit}}.
DGTreeRef DGStrokeTree(const DLPathGraphic& graphic);
// Text {string, font, color, insets, verticalAlignment, horizontalAlignment,
// outerShadow, innerShadow}.
DGTreeRef DGTextTree(const DLPathGraphic& graphic);
// Font, SystemFont {filename, size, weight} or ItalicSystemFont; the null
// leaf without a font.
DGTreeRef DGFontTree(const DLFont* font, DGTreeRef size);
// The weight node of a system font name (FontWeightRegular for a name
// outside the table).
DGTreeRef DGFontWeightTree(const QString& systemName);
// The outline node of the shape's class (RoundedRectangle, Oval, Polygon,
// Star, a Bézier's own BezierPath), or none for a class without one.
DGTreeRef DGOutlineTree(const DLPathGraphic& graphic);

// ---- groups and frames ---------------------------------------------------------

// Group or HiddenShape; none (logged) when the groups nest deeper than the
// calling thread's stack allows.
DGTreeRef DGConvertGroupToTree(const DLGroup& group);
DGTreeRef DGConvertFrameToTree(const DLFrame& frame);

// Registers the graphics' converters (the base graphic: none; path
// graphics, groups, frames); DGRegisterModelConverters calls it.
void DGRegisterGraphicConverters();
