#pragma once
// A group of graphics; every canvas has one as its root. Holds its shapes and
// groups back to front, and its frames.

#include "model/ObjectSet.h"
#include "model/graphics/DLGraphic.h"

#include <vector>

class DLGroup : public DLGraphic {
    DL_OBJECT(DLGroup, DLGraphic)

public:
    // A new empty group of the canvas (no shapes or groups, no frames, expanded).
    static std::shared_ptr<DLGroup> groupWithCanvas(const std::shared_ptr<DLCanvas>& canvas);

    QString defaultName() const override;

    const std::vector<DLGraphicPtr>& shapesAndGroups() const { return m_shapesAndGroups; }
    // Ignores an equal list; otherwise registers its undo ("Change Content"),
    // sets the children's group and announces a structure change to the canvas.
    void setShapesAndGroups(const std::vector<DLGraphicPtr>& graphics);
    const std::vector<DLGraphicPtr>& frames() const { return m_frames; }
    void setFrames(const std::vector<DLGraphicPtr>& frames);
    // The shapes and groups followed by the frames.
    std::vector<DLGraphicPtr> shapesAndGroupsAndFrames() const;

    bool isEmpty() const { return m_shapesAndGroups.empty() && m_frames.empty(); }
    bool isExpanded() const { return m_isExpanded; }
    void setIsExpanded(bool expanded) { m_isExpanded = expanded; }

    // Inserts through setShapesAndGroups; the index is clamped into the list.
    void addShapeOrGroup(const DLGraphicPtr& graphic, qsizetype index);
    // Removes the members of the set from this group's own lists (nested graphics stay).
    void removeGraphics(const DLObjectSet<DLGraphic>& graphics);
    // YES when the receiver is the graphic's group, its group's group, and so on.
    bool isTransitiveParentGroupOf(const DLGraphic& graphic) const;

    // Every graphic below this group, depth first, back to front (the group itself excluded).
    std::vector<DLGraphicPtr> allGraphicsRecursive() const;

    void setCanvas(const std::shared_ptr<DLCanvas>& canvas) override;

private:
    void replaceList(std::vector<DLGraphicPtr>& list, const std::vector<DLGraphicPtr>& graphics,
                     const QString& actionName, bool frames);

    std::vector<DLGraphicPtr> m_shapesAndGroups;
    std::vector<DLGraphicPtr> m_frames;
    bool m_isExpanded = true;
};
