#pragma once
// Canvases as rule-engine trees.
//
// A canvas becomes one Canvas node: its identity, its drawing method's
// arguments (its symbol parameters), the library items the method declares
// for itself (LocalItems), its graphics in the order code declares them, the
// flags the style class reads (drawing or image method, scalable, drawn as a
// symbol, private, text or images) and the options of its image method
// (ImageOptions). The node is built afresh at every conversion; only the
// library items inside it come through the conversion cache.

#include "rulegraft/core/DGConversion.h"

class DLCanvas;

// Canvas {identifier, name, arguments, locals, graphics, usedAsDrawing,
// usedAsImage, isScalable, isUsedAsSymbol, isPrivate, hasTextOrImage, image}.
DGTreeRef DGConvertCanvasToTree(const DLCanvas& canvas);

// LocalItems {colors, gradients, shadows, images, variables, allImages}: the
// items of each kind that the canvas's non-hidden graphics use, directly or
// through other items, with usage 0 (local), colours in colour declaration
// order and the rest in declaration order; allImages holds every used image
// whatever its usage.
DGTreeRef DGConvertCanvasLocalsToTree(const DLCanvas& canvas);

// The isTemplate child of ImageOptions: the null leaf for rendering mode 0
// (automatic), false for 1 (always original), true for 2 (always template);
// the null leaf for any other mode, which only a damaged file holds.
DGTreeRef DGTreeNodeForRenderingMode(qint64 mode);

// Whether the canvas's drawing method takes a target frame: never with a
// symbol frame parameter, else when it is drawn as a symbol in the style
// class (the caller's answer of isUsedAsSymbolInGeneratedLooksmithCode,
// asked once) or its scaling is 1. A symbol's tree of the drawn canvas
// follows the same rule.
bool DGCanvasIsScalable(DLCanvas& canvas, bool isUsedAsSymbol);

// Registers the canvas converter; DGRegisterDocumentConverters calls it.
void DGRegisterCanvasConverter();
