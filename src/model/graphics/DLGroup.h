#pragma once
// A group of graphics; every canvas has one as its root, whose anchor is the
// canvas origin. Holds its shapes and groups back to front, and its frames.

#include "model/ObjectSet.h"
#include "model/graphics/DLRectangularGraphic.h"

#include <vector>

class DLGroup : public DLRectangularGraphic {
    DL_OBJECT(DLGroup, DLRectangularGraphic)

public:
    DLGroup();
    // A new empty group of the canvas (no shapes or groups, no frames, expanded).
    static std::shared_ptr<DLGroup> groupWithCanvas(const std::shared_ptr<DLCanvas>& canvas);

    QString defaultName() const override;
    const platform::ClassInfo& rendererClass() const override;

    // The user's y-down view of a flipped canvas: (x, -y) there, else unchanged.
    platform::Point originAwarePointForPoint(platform::Point point) const;
    platform::Point pointForOriginAwarePoint(platform::Point point) const;
    // The rect's visible top-left corner in that view on a flipped canvas
    // ((x, -(y + height))), its origin otherwise.
    platform::Point originAwareOriginOfRect(const platform::Rect& rect) const;

    const std::vector<DLGraphicPtr>& shapesAndGroups() const { return m_shapesAndGroups; }
    // Ignores an equal list; otherwise registers its undo, sets the children's
    // group (clearing it for removed ones) and announces a structure change.
    void setShapesAndGroups(const std::vector<DLGraphicPtr>& graphics);
    const std::vector<DLGraphicPtr>& frames() const { return m_frames; }
    void setFrames(const std::vector<DLGraphicPtr>& frames);
    // The shapes and groups followed by the frames.
    std::vector<DLGraphicPtr> shapesAndGroupsAndFrames() const;
    std::vector<DLGraphicPtr> visibleShapesAndGroupsAndFrames() const;

    bool isEmpty() const { return m_shapesAndGroups.empty() && m_frames.empty(); }
    bool isExpanded() const { return m_isExpanded; }
    // Plain store: the outline's expanded state is not part of undo.
    void setIsExpanded(bool expanded) { m_isExpanded = expanded; }

    // Appends a frame to the frames, anything else to the shapes and groups.
    void addGraphic(const DLGraphicPtr& graphic);
    // Inserts through setShapesAndGroups; the index is clamped into the list.
    void addShapeOrGroup(const DLGraphicPtr& graphic, qsizetype index);
    // Removes the members of the set from this group's own lists (nested graphics stay).
    void removeGraphics(const DLObjectSet<DLGraphic>& graphics);
    // Puts the shapes in the old shape's place; the selection follows.
    void replaceShape(const DLGraphicPtr& shape, const std::vector<DLGraphicPtr>& shapes);
    // YES when the receiver is the graphic's group, its group's group, and so on.
    bool isTransitiveParentGroupOf(const DLGraphic& graphic) const;

    // Stacking order: the members of the set found here move, then the same
    // runs in every subgroup.
    void bringToFront(const DLObjectSet<DLGraphic>& graphics);
    void sendToBack(const DLObjectSet<DLGraphic>& graphics);
    void bringForward(const DLObjectSet<DLGraphic>& graphics);
    void sendBackward(const DLObjectSet<DLGraphic>& graphics);

    // The bounds of the children in the group's shape space (zero when empty);
    // x, y, width and height of a group read them.
    platform::Rect bounds() const;
    platform::Rect rectInShapeSpace() const override { return bounds(); }
    double x() const override;
    double y() const override;
    double width() const override;
    double height() const override;

    // The dimension bracket: geometry setters of the children open it around
    // their change. Changes nest; the outermost opening and closing reach the
    // enclosing group, so enclosing brackets stay open while an inner one is.
    void willChangeDimensions();
    void didChangeDimensions();
    qint64 dimensionsChangeDepth() const { return m_dimensionsChangeDepth; }

    // Passes over the whole subtree.
    void willChangeValueInAllGraphicsRecursiveForKey(const QString& key);
    void didChangeValueInAllGraphicsRecursiveForKey(const QString& key);
    void beginFlipnessChange() override;
    void endFlipnessChange() override;
    // Moves each child's anchor between the ordinary and the flipped default
    // corner; sent before the canvas stores its new orientation.
    void recursiveFlipDefaultAnchors();
    void migrateFromVersion(qint64 version) override;
    void updateDirtyAnchors() override;
    void documentDidChangeCodeGenSetting() override;
    void lockAutoresizing() override;
    void unlockAutoresizing() override;

    // The group's anchor moves; the content keeps its place in the group's space.
    void moveByOffset(const platform::Point& offset) override;
    // Every rectangular child's anchor moves; the group's anchor stays.
    void moveRelativeToAnchorByOffset(const platform::Point& offset) override;

    void setCanvas(const std::shared_ptr<DLCanvas>& canvas) override;
    // The whole subtree joins the canvas: the children stay in this group and
    // take free names there.
    void importToCanvas(const std::shared_ptr<DLCanvas>& canvas, const std::shared_ptr<DLLibrary>& library,
                        const std::shared_ptr<DLGroup>& group,
                        const std::vector<std::pair<QString, QString>>& libraryItemNameChanges) override;

    void encodeWithCoder(platform::KeyedArchiver& coder) const override;
    void initWithCoder(platform::KeyedUnarchiver& coder) override;

private:
    void replaceList(std::vector<DLGraphicPtr>& list, const std::vector<DLGraphicPtr>& graphics,
                     const QString& actionName, bool frames);
    template <class Op>
    void forEachSubgroup(Op op);

    std::vector<DLGraphicPtr> m_shapesAndGroups;
    std::vector<DLGraphicPtr> m_frames;
    bool m_isExpanded = true;
    bool m_isDecoding = false;
    qint64 m_dimensionsChangeDepth = 0;
};

using DLGroupPtr = std::shared_ptr<DLGroup>;
