// What lies under the mouse on a canvas: the handle (in a fixed order of
// precedence), the graphic, the next graphic below it, the graphics a
// selection path touches; and which library variables show their handles.
// Handles are made fresh for each question and the first hit wins, so a mouse
// move builds only the handles tried before it.

#include "model/document/DLCanvas.h"

#include "model/document/DLDocument.h"
#include "model/graphics/DLGroup.h"
#include "model/library/DLLibrary.h"
#include "model/library/DLVariable.h"
#include "model/editing/DLCanvasTransformer.h"
#include "model/editing/DLGizmo.h"
#include "model/editing/DLStaticMagnetLineCustom.h"

#include <algorithm>

std::shared_ptr<DLGizmo> DLCanvas::gizmoAtPoint(platform::Point point, const DLCanvasTransformer& transformer)
{
    auto canvas = self();
    auto hit = [&](const std::shared_ptr<DLGizmo>& gizmo) { return gizmo && gizmo->containsPoint(point, transformer); };

    // Variables come first: their labels and handles sit on top of everything.
    if (auto doc = document(); doc && doc->library()) {
        for (const auto& variable : doc->library()->variables()) {
            if (!variable || (variable->kind() != DLVariable::KindPoint && variable->kind() != DLVariable::KindRectangle))
                continue;
            if (!isVariableVisible(variable))
                continue;
            if (variable->kind() == DLVariable::KindPoint) {
                auto gizmo = DLMovePointVariableGizmo::gizmoWithVariable(variable, canvas);
                if (hit(gizmo))
                    return gizmo;
                continue;
            }
            auto label = DLMovePointVariableGizmo::gizmoWithVariable<DLMoveRectVariableGizmo>(variable, canvas);
            if (hit(label))
                return label;
            // Corners before sides, so a corner wins where their zones overlap.
            static const qint64 offsets[8][2] = {{-1, -1}, {-1, 1}, {1, -1}, {1, 1},
                                                 {-1, 0},  {1, 0},  {0, -1}, {0, 1}};
            for (const auto& offset : offsets) {
                auto gizmo = DLResizeRectVariableGizmo::gizmoWithVariable(variable, offset[0], offset[1], canvas);
                if (hit(gizmo))
                    return gizmo;
            }
        }
    }

    // The selected graphics of the active group, topmost first.
    if (m_activeGroup && !m_selection.isEmpty()) {
        // The children are walked as they stand; only a selected one is
        // asked whether it is shown (a child is shown when it is visible and
        // the active group is).
        const GraphicList children = m_activeGroup->shapesAndGroupsAndFrames();
        const bool groupShown = m_activeGroup->isTransitivelyVisible();
        // A few selected graphics among many: comparing addresses beats a
        // hash look-up per child.
        std::vector<const DLGraphic*> selected;
        if (m_selection.size() <= 16)
            for (const auto& graphic : m_selection)
                selected.push_back(graphic.get());
        auto isSelected = [&](const DLGraphic* graphic) {
            if (m_selection.size() > 16)
                return m_selection.contains(graphic);
            return std::find(selected.begin(), selected.end(), graphic) != selected.end();
        };
        for (auto it = children.rbegin(); groupShown && it != children.rend(); ++it) {
            if (!isSelected(it->get()) || !(*it)->isVisible())
                continue;
            if (auto gizmo = (*it)->gizmoAtPoint(point, transformer))
                return gizmo;
        }
    }

    // The edit and pen tools hide the user guides.
    if (areCustomLineMagnetsEnabled() && !transformer.isEditingGraphicsOrCreatingBezier()) {
        for (const auto& guide : m_customLineMagnets) {
            auto gizmo = DLMoveCustomLineMagnetGizmo::gizmoWithMagnet(guide, canvas);
            if (hit(gizmo))
                return gizmo;
        }
    }

    if (m_scissorsMode & 1) {
        for (double position : {m_capLeftPosition, m_capRightPosition}) {
            auto gizmo = DLMoveCapInsetGizmo::gizmoWithCanvas(canvas, true, position);
            if (hit(gizmo))
                return gizmo;
        }
    }
    if (m_scissorsMode & 2) {
        for (double position : {m_capTopPosition, m_capBottomPosition}) {
            auto gizmo = DLMoveCapInsetGizmo::gizmoWithCanvas(canvas, false, position);
            if (hit(gizmo))
                return gizmo;
        }
    }

    if (!isSizeLocked() && isBeingEdited()) {
        const double w = width();
        const double h = height();
        const struct {
            qint64 x, y;
            platform::Point position;
        } handles[] = {
            {-1, -1, {0, 0}},     {1, -1, {w, 0}},     {-1, 1, {0, h}},     {1, 1, {w, h}},
            {0, -1, {w / 2, 0}},  {-1, 0, {0, h / 2}}, {1, 0, {w, h / 2}},  {0, 1, {w / 2, h}},
        };
        for (const auto& handle : handles) {
            auto gizmo = DLResizeCanvasGizmo::gizmoAtPosition(handle.position, handle.x, handle.y, canvas);
            if (hit(gizmo))
                return gizmo;
        }
    }

    if (isPositionLocked())
        return nullptr;
    auto move = DLMoveCanvasGizmo::gizmoWithCanvas(canvas);
    return hit(move) ? move : nullptr;
}

bool DLCanvas::isVariableVisible(const std::shared_ptr<DLVariable>& variable) const
{
    auto doc = document();
    if (!doc || !variable)
        return false;
    const qint64 mode = doc->variableShowMode();
    if (mode == 2)
        return true;
    if (mode != 1 || !m_rootGroup)
        return false;
    // Shown when a graphic uses it, directly or through a variable a graphic uses.
    const auto used = m_rootGroup->usedLibraryItems();
    for (const auto& item : used) {
        if (!std::dynamic_pointer_cast<DLVariable>(item))
            continue;
        if (item.get() == variable.get() || item->transitivelyUsedLibraryItems().contains(variable.get()))
            return true;
    }
    return false;
}

std::shared_ptr<DLGraphic> DLCanvas::graphicAtPoint(platform::Point point, bool favorSelection,
                                                    const DLCanvasTransformer& transformer,
                                                    bool selectedHandlesMissed)
{
    return m_activeGroup ? m_activeGroup->graphicAtPoint(point, favorSelection, transformer, selectedHandlesMissed)
                         : nullptr;
}

std::shared_ptr<DLGraphic> DLCanvas::nextGraphicAtPoint(platform::Point point, const DLCanvasTransformer& transformer)
{
    return m_activeGroup ? m_activeGroup->nextGraphicAtPoint(point, transformer) : nullptr;
}

DLCanvas::GraphicList DLCanvas::graphicsIntersectingWithBezierPath(const platform::BezierPath& path,
                                                                   const DLCanvasTransformer& transformer)
{
    return m_activeGroup ? m_activeGroup->graphicsIntersectingWithBezierPath(path, transformer) : GraphicList();
}
