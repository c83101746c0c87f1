#pragma once
// Showing a listed object in its document window: lists of things (the
// usage popover, the delete sheet) keep objects that may have left the
// document since (an undo, a delete); these answer whether they still
// belong to it, and bring a graphic into view as the canvas's selection.
//
// Main thread only.

#include <memory>

class DLCanvas;
class DLDesk;
class DLDocument;
class DLGraphic;

bool deskIsInDocument(const DLDesk& desk, const DLDocument& document);
bool canvasIsInDocument(const DLCanvas& canvas, const DLDocument& document);
bool graphicIsInDocument(const DLGraphic& graphic, const DLDocument& document);

// Shows the canvas, selects the graphic's desk, makes its canvas the only
// selected one, its group the active group and the graphic the selection,
// in one change. False (nothing changes) when the graphic has left the
// document.
bool revealGraphicInDocument(const std::shared_ptr<DLGraphic>& graphic, DLDocument& document);
