#pragma once
// Headless point editing of Bézier graphics: the drag harness of the
// rectangular graphics plus Béziers placed on the canvas and a driver that
// replays the canvas view's calls for hovering, one edit drag and the pen.

#include "DragTestSupport.h"
#include "PathTestSupport.h"

#include "model/document/DLUndoManager.h"
#include "model/graphics/DLBezier.h"
#include "model/library/DLColor.h"
#include "platform/BezierPath.h"

class BezierDragTest : public DragTest {
protected:
    // A Bézier made from the platform path (canvas coordinates) in the
    // group, stroked 1 wide so that points align to pixel centres.
    std::shared_ptr<DLBezier> newBezier(const platform::BezierPath& path, const std::shared_ptr<DLGroup>& parent = nullptr)
    {
        const auto group = parent ? parent : canvas->rootGroup();
        auto bezier = DLBezier::bezierWithBezierPath(path.transformedBy(group->shapeFromCanvasTransform()), canvas);
        bezier->setStrokeWidth(1);
        group->addGraphic(bezier);
        step();
        return bezier;
    }

    // A Bézier whose open path runs through the points (shape space), its
    // anchor placed where the display shows the given point and kept there,
    // so that the points keep these coordinates.
    std::shared_ptr<DLBezier> placedBezier(std::initializer_list<platform::Point> shapePoints,
                                           platform::Point displayAnchor = {0, 0},
                                           const std::shared_ptr<DLGroup>& parent = nullptr)
    {
        const auto group = parent ? parent : canvas->rootGroup();
        auto bezier = DLGraphic::graphicWithCanvas<DLBezier>(canvas);
        group->addGraphic(bezier);
        {
            DLChangeBracket changes(*document);
            bezier->setIsKeepingAnchorAtDefaultPosition(false);
            const platform::Point a = canvas->rootGroup()->originAwarePointForPoint(displayAnchor);
            bezier->setAnchorX(a.x);
            bezier->setAnchorY(a.y);
            bezier->setPath(DLPath::pathFromBezierPath(polyline(shapePoints, false)));
        }
        step();
        return bezier;
    }

    // The view point of a point given in the Bézier's shape space.
    platform::Point at(const DLBezier& bezier, platform::Point shapePoint) const
    {
        return viewPoint(bezier, shapePoint);
    }

    // The canvas position of the point at the index of the contour.
    platform::Point canvasPosition(const DLBezier& bezier, qint64 index, qint64 contour = 0) const
    {
        return bezier.canvasFromShapeTransform().transformPoint(bezier.path()->positionOfPathPointAtIndex(index, contour));
    }

    void startEditing(DLBezier& bezier)
    {
        {
            DLChangeBracket changes(*document);
            bezier.setIsBeingEdited(true);
        }
        step();
    }

    // The canvas view's hover: the handle under the mouse becomes the
    // canvas's hovered handle; extension is asked for while a modifier key
    // is held and points are selected.
    std::optional<platform::Cursor> hover(DLBezier& bezier, platform::Point viewPoint)
    {
        using namespace platform::ModifierFlag;
        transformer.mouse = viewPoint;
        canvas->setHoveredGizmo(bezier.gizmoAtPoint(viewPoint, transformer));
        if ((modifiers->modifierFlags() & (Shift | Control | Option | Command)) != 0 && !bezier.selection().empty())
            bezier.setWantsExtension(true);
        return bezier.hoverAtPointWhileEditing(viewPoint, transformer);
    }

    // One edit drag as the canvas view runs it, in one explicit undo group:
    // begin, a step at the press, the editing magnets rebuilt, a step per
    // point (none for a double-click), the end in a change bracket named
    // "Edit <name>". Answers the context.
    platform::ValueDictionary editDrag(DLBezier& bezier, platform::Point from, const std::vector<platform::Point>& to,
                                       bool doubleClick = false)
    {
        DLUndoManager& undo = document->undoManager();
        undo.beginUndoGrouping();
        transformer.modifying = true;
        platform::ValueDictionary context = bezier.beginEditingAtPoint(from, transformer);
        bezier.makeEditAtPoint(from, context, transformer);
        bezier.updateStaticMagnetsForEditing();
        if (!doubleClick)
            for (const platform::Point& p : to)
                bezier.makeEditAtPoint(p, context, transformer);
        {
            DLChangeBracket changes(*document);
            bezier.endEditingAtPoint(to.empty() || doubleClick ? from : to.back(), context, transformer);
            undo.setActionName(QStringLiteral("Edit %1").arg(bezier.name()));
        }
        transformer.modifying = false;
        undo.endUndoGrouping();
        step();
        return context;
    }

    // The static magnets of the last snap the controller was asked for.
    const std::vector<DLStaticMagnetPtr>& lastTargets() const { return magnets.calls.back().magnets; }
};
