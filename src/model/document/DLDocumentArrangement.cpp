// The commands that arrange the selection of the canvas being edited: align,
// distribute, z-order, group and ungroup, flip, inset or expand, select all.
// Each runs inside one change bracket of the canvas, so it reaches observers
// as one change and the undo manager as one step, and names that step after
// the bracket closes.

#include "model/document/DLCanvas.h"
#include "model/document/DLDocument.h"
#include "model/document/DLDocumentWindowSupport.h"
#include "model/document/DLUndoManager.h"
#include "foundation/DLGeometry.h"
#include "model/graphics/DLBezier.h"
#include "model/graphics/DLGroup.h"
#include "model/graphics/DLRectangularGraphic.h"
#include "platform/BezierPath.h"
#include "platform/Services.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

using platform::Point;
using platform::Rect;
using GraphicPtr = std::shared_ptr<DLGraphic>;

// The union of two rectangles where an empty operand (no positive width or
// no positive height) counts for nothing; two empty operands give the zero
// rectangle.
Rect unionIgnoringEmpty(const Rect& a, const Rect& b)
{
    if (a.isEmpty())
        return b.isEmpty() ? Rect() : b.standardized();
    if (b.isEmpty())
        return a.standardized();
    const double x0 = std::min(a.minX(), b.minX());
    const double y0 = std::min(a.minY(), b.minY());
    const double x1 = std::max(a.maxX(), b.maxX());
    const double y1 = std::max(a.maxY(), b.maxY());
    return Rect(x0, y0, x1 - x0, y1 - y0);
}

// The bounds of the graphic's drawn outline in canvas space; the zero
// rectangle for a graphic without one.
Rect outlineBoundsInCanvas(const DLGraphic& graphic)
{
    const auto* rectangular = dynamic_cast<const DLRectangularGraphic*>(&graphic);
    if (!rectangular)
        return {};
    const std::optional<platform::BezierPath> path = rectangular->drawingPathInShape();
    if (!path)
        return {};
    return path->transformedBy(rectangular->canvasFromShapeTransform()).bounds();
}

// The selected graphics in canvas order (so that every run visits them alike).
std::vector<GraphicPtr> inCanvasOrder(const DLCanvas& canvas, const DLObjectSet<DLGraphic>& set)
{
    std::vector<GraphicPtr> ordered;
    for (const auto& graphic : canvas.allGraphics())
        if (set.contains(graphic))
            ordered.push_back(graphic);
    return ordered;
}

enum class Edge { Top, CenterVertically, Bottom, Left, CenterHorizontally, Right };

struct AlignCommand {
    const char* name;
    const char* canvasName;
};

AlignCommand alignCommand(Edge edge)
{
    switch (edge) {
    case Edge::Top: return {"Align to Top", "Align to Canvas Top"};
    case Edge::CenterVertically: return {"Align to Center Vertically", "Align to Canvas Center Vertically"};
    case Edge::Bottom: return {"Align to Bottom", "Align to Canvas Bottom"};
    case Edge::Left: return {"Align to Left", "Align to Canvas Left"};
    case Edge::CenterHorizontally: return {"Align to Center Horizontally", "Align to Canvas Center Horizontally"};
    case Edge::Right: return {"Align to Right", "Align to Canvas Right"};
    }
    return {"", ""};
}

// The offset that brings r onto the reference edge of f. Edges round halves
// away from zero; centres take the floor, so a centre half a unit off moves
// the same way on either side.
Point alignOffset(Edge edge, const Rect& f, const Rect& r)
{
    switch (edge) {
    case Edge::Top: return {0, std::round(f.origin.y + f.size.height - (r.origin.y + r.size.height))};
    case Edge::CenterVertically:
        return {0, std::floor(f.origin.y + f.size.height / 2 - (r.origin.y + r.size.height / 2))};
    case Edge::Bottom: return {0, std::round(f.origin.y - r.origin.y)};
    case Edge::Left: return {std::round(f.origin.x - r.origin.x), 0};
    case Edge::CenterHorizontally:
        return {std::floor(f.origin.x + f.size.width / 2 - (r.origin.x + r.size.width / 2)), 0};
    case Edge::Right: return {std::round(f.origin.x + f.size.width - (r.origin.x + r.size.width)), 0};
    }
    return {};
}

} // namespace

// ---- reference rectangle ---------------------------------------------------------------------

Rect DLDocument::boundingRectOfSelection() const
{
    // Each rectangle is grown by 1 before the union so that lines and points
    // (zero width or height) still count; the shrink at the end undoes it.
    Rect united;
    const DLObjectSet<DLGraphic> graphics = selectedShapesAndGroups();
    for (const auto& graphic : graphics)
        united = unionIgnoringEmpty(united, graphic->rectInCanvasSpace().insetBy(-1, -1));
    if (graphics.count() == 1)
        if (const auto canvas = singleSelectedCanvas())
            united = unionIgnoringEmpty(united, Rect(0, 0, canvas->width(), canvas->height()).insetBy(-1, -1));
    return united.insetBy(1, 1);
}

// ---- align and distribute --------------------------------------------------------------------

namespace {

void align(DLDocument& document, Edge edge)
{
    const auto canvas = document.singleSelectedCanvas();
    if (!canvas)
        return;
    const std::vector<GraphicPtr> graphics = inCanvasOrder(*canvas, document.selectedShapesAndGroups());
    const bool toCanvas = graphics.size() == 1;
    const Rect reference = toCanvas ? Rect(0, 0, canvas->width(), canvas->height())
                                    : document.boundingRectOfSelection();
    {
        DLChangeBracket bracket(document);
        for (const auto& graphic : graphics)
            graphic->moveByOffset(alignOffset(edge, reference, graphic->rectInCanvasSpace()));
    }
    const AlignCommand names = alignCommand(edge);
    document.undoManager().setActionName(QString::fromUtf8(toCanvas ? names.canvasName : names.name));
}

void distribute(DLDocument& document, bool horizontally)
{
    const auto canvas = document.singleSelectedCanvas();
    if (!canvas)
        return;
    // Sorted by the exact centre; equal centres keep canvas order. (Comparing
    // truncated differences would not be a strict weak order: centres 0, 0.6
    // and 1.2 would make 0 ~ 0.6 and 0.6 ~ 1.2 but 0 < 1.2.)
    std::vector<GraphicPtr> graphics = inCanvasOrder(*canvas, document.selectedShapesAndGroups());
    if (graphics.empty())
        return;
    auto start = [horizontally](const Rect& r) { return horizontally ? r.origin.x : r.origin.y; };
    auto length = [horizontally](const Rect& r) { return horizontally ? r.size.width : r.size.height; };
    std::vector<std::pair<double, GraphicPtr>> keyed;
    keyed.reserve(graphics.size());
    for (const auto& graphic : graphics) {
        const Rect r = graphic->rectInCanvasSpace();
        keyed.emplace_back(start(r) + length(r) / 2, graphic);
    }
    std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });

    const Rect reference = document.boundingRectOfSelection();
    double total = 0;
    for (const auto& [centre, graphic] : keyed)
        total += length(graphic->rectInCanvasSpace());
    const double gap = keyed.size() > 1 ? (length(reference) - total) / double(keyed.size() - 1) : 0;
    {
        DLChangeBracket bracket(document);
        double cursor = start(reference);
        for (const auto& [centre, graphic] : keyed) {
            const double offset = std::round(cursor - start(graphic->rectInCanvasSpace()));
            graphic->moveByOffset(horizontally ? Point{offset, 0} : Point{0, offset});
            cursor += length(graphic->rectInCanvasSpace()) + gap;
        }
    }
    document.undoManager().setActionName(horizontally ? QStringLiteral("Distribute Horizontally")
                                                      : QStringLiteral("Distribute Vertically"));
}

} // namespace

void DLDocument::alignToTop() { align(*this, Edge::Top); }
void DLDocument::alignToCenterVertically() { align(*this, Edge::CenterVertically); }
void DLDocument::alignToBottom() { align(*this, Edge::Bottom); }
void DLDocument::alignToLeft() { align(*this, Edge::Left); }
void DLDocument::alignToCenterHorizontally() { align(*this, Edge::CenterHorizontally); }
void DLDocument::alignToRight() { align(*this, Edge::Right); }
void DLDocument::distributeHorizontally() { distribute(*this, true); }
void DLDocument::distributeVertically() { distribute(*this, false); }

// ---- z-order, group and ungroup: the canvas's operations bracket and name themselves ----------

void DLDocument::bringToFront()
{
    if (auto canvas = singleSelectedCanvas())
        canvas->bringToFront(selectedShapesAndGroups());
}

void DLDocument::sendToBack()
{
    if (auto canvas = singleSelectedCanvas())
        canvas->sendToBack(selectedShapesAndGroups());
}

void DLDocument::bringForward()
{
    if (auto canvas = singleSelectedCanvas())
        canvas->bringForward(selectedShapesAndGroups());
}

void DLDocument::sendBackward()
{
    if (auto canvas = singleSelectedCanvas())
        canvas->sendBackward(selectedShapesAndGroups());
}

void DLDocument::changeOrder(qint64 selectedSegment)
{
    switch (selectedSegment) {
    case 0: bringToFront(); break;
    case 1: bringForward(); break;
    case 2: sendToBack(); break;
    case 3: sendBackward(); break;
    default: break;
    }
}

void DLDocument::group()
{
    // Command-G typed into the code panel belongs to the text, not the canvas.
    if (windowSupport().isCodePanelFirstResponder())
        return;
    if (auto canvas = singleSelectedCanvas())
        canvas->groupSelection();
}

void DLDocument::ungroup()
{
    if (auto canvas = singleSelectedCanvas())
        canvas->ungroupSelection();
}

// ---- flip ------------------------------------------------------------------------------------

void DLDocument::flip(qint64 tag)
{
    const auto canvas = singleSelectedCanvas();
    if (!canvas)
        return;
    const bool mirrorX = tag == 0;
    const std::vector<GraphicPtr> graphics = inCanvasOrder(*canvas, canvas->selection());

    // The outline bounds of the whole selection; each operand is grown by 1
    // so that a line still counts.
    Rect bounds;
    for (const auto& graphic : graphics) {
        Rect r = outlineBoundsInCanvas(*graphic);
        r.size.width += 1;
        r.size.height += 1;
        bounds = unionIgnoringEmpty(bounds, r);
    }
    bounds.size.width -= 1;
    bounds.size.height -= 1;
    const DLPoint mirror = DLPointSnapToHalf(DLPoint(bounds.midX(), bounds.midY()));
    {
        DLChangeBracket bracket(*this);
        for (const auto& graphic : graphics) {
            graphic->flipVertical(mirrorX, !mirrorX);
            // The graphic mirrored itself about its own centre; move that
            // centre to its mirror image about the selection's centre.
            const Rect flipped = outlineBoundsInCanvas(*graphic);
            const double dx = (flipped.midX() - mirror.x) * -2;
            const double dy = (flipped.midY() - mirror.y) * -2;
            graphic->moveByOffset(mirrorX ? Point{dx, 0} : Point{0, dy});
        }
    }
    undoManager().setActionName(mirrorX ? QStringLiteral("Flip Vertically") : QStringLiteral("Flip Horizontally"));
}

// ---- inset or expand -------------------------------------------------------------------------

void DLDocument::insetOrExpand(qint64 tag)
{
    const auto canvas = singleSelectedCanvas();
    if (!canvas)
        return;
    double amount = tag == 0 ? 1 : -1;
    if (platform::currentModifierState().isShiftDown())
        amount *= 10;
    {
        DLChangeBracket bracket(*this);
        for (const auto& graphic : inCanvasOrder(*canvas, canvas->selection()))
            graphic->insetByAmount(amount);
    }
    const bool several = canvas->selection().count() >= 2;
    if (amount > 0)
        undoManager().setActionName(several ? QStringLiteral("Inset Graphics") : QStringLiteral("Inset Graphic"));
    else
        undoManager().setActionName(several ? QStringLiteral("Expand Graphics") : QStringLiteral("Expand Graphic"));
}

// ---- select all ------------------------------------------------------------------------------

void DLDocument::selectAll()
{
    const auto canvas = singleSelectedCanvas();
    if (!canvas)
        return;
    if (canvas->selection().count() == 1) {
        const auto bezier = std::dynamic_pointer_cast<DLBezier>(canvas->selection().anyObject());
        if (bezier && bezier->isBeingEdited()) {
            bezier->setSelection(bezier->controlPointGizmos());
            return;
        }
    }
    const auto& active = canvas->activeGroup() ? canvas->activeGroup() : canvas->rootGroup();
    if (!active)
        return;
    const std::vector<GraphicPtr> all = active->visibleShapesAndGroupsAndFrames();
    canvas->setSelection(DLObjectSet<DLGraphic>(all.begin(), all.end()));
}
