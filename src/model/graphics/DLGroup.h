#pragma once
// A group of graphics; every canvas has one as its root, whose anchor is the
// canvas origin. Holds its shapes and groups back to front, and its frames.

#include "foundation/ObjectSet.h"
#include "model/graphics/DLRectangularGraphic.h"

#include <optional>
#include <vector>

class DLLibraryItem;
class DLGroupAdditions;

class DLGroup : public DLRectangularGraphic {
    DL_OBJECT(DLGroup, DLRectangularGraphic)

public:
    DLGroup();
    // A new empty group of the canvas (no shapes or groups, no frames, expanded).
    static std::shared_ptr<DLGroup> groupWithCanvas(const std::shared_ptr<DLCanvas>& canvas);

    QString defaultName() const override;
    // "Canvas Group" for a canvas without a document.
    QString nextAvailableName() const override;
    const platform::ClassInfo& rendererClass() const override;
    bool prefersIntegralCoordinates() const override { return true; }
    bool canHaveShadow() const override { return true; }
    QStringList inspectorProtocols() const override;

    // ---- shadow and clip
    // A DLShadow under the whole content, or the null item.
    const std::shared_ptr<DLLibraryItem>& shadow() const { return m_shadow; }
    // Undoable ("Change Group Shadow"); the content is redrawn.
    void setShadow(const std::shared_ptr<DLLibraryItem>& shadow);
    // The child whose outline clips the content, or null.
    const DLGraphicPtr& clip() const { return m_clip; }
    // Undoable ("Change Group Clip Shape"), inside a dimension change: the
    // bounds become the clip's. Not checked against validClips.
    void setClip(const DLGraphicPtr& clip);
    // The frames, then the shapes that are path graphics.
    std::vector<DLGraphicPtr> validClips() const;

    // ---- content predicates
    bool isRootGroup() const;
    // Whether resizing reaches the group's children in generated code: never
    // for the root group or a group that must be left alone; yes under a
    // frame; under a group, that group's answer (DLGraphicCodeQueries.cpp).
    bool affectsResizing() const;
    // Drawn into a transparency layer of its own: not the root group, and an
    // alpha other than 1 (or bound), a blend mode, a shadow, or a child with
    // a blend mode.
    bool isIsolated() const;
    // Draws its children directly: not isolated and no clip.
    bool isSimpleGroup() const { return !isIsolated() && !m_clip; }
    // The set's members are the first (last) members of shapesAndGroups.
    bool areBackmostShapesAndGroups(const DLObjectSet<DLGraphic>& graphics) const;
    bool areFrontmostShapesAndGroups(const DLObjectSet<DLGraphic>& graphics) const;

    // The user's y-down view of a flipped canvas: (x, -y) there, else unchanged.
    platform::Point originAwarePointForPoint(platform::Point point) const;
    platform::Point pointForOriginAwarePoint(platform::Point point) const;
    // The rect's visible top-left corner in that view on a flipped canvas
    // ((x, -(y + height))), its origin otherwise.
    platform::Point originAwareOriginOfRect(const platform::Rect& rect) const;

    const std::vector<DLGraphicPtr>& shapesAndGroups() const { return m_shapesAndGroups; }
    // Registers its undo and announces a structure change even for an equal
    // list; sets the children's group (clearing it for removed ones; a removed
    // clip stops being the clip). A graphic of another group is refused
    // before anything changes (broken precondition).
    void setShapesAndGroups(const std::vector<DLGraphicPtr>& graphics);
    const std::vector<DLGraphicPtr>& frames() const { return m_frames; }
    // Ignores an equal list; otherwise as setShapesAndGroups.
    void setFrames(const std::vector<DLGraphicPtr>& frames);
    // The shapes and groups followed by the frames.
    std::vector<DLGraphicPtr> shapesAndGroupsAndFrames() const;
    std::vector<DLGraphicPtr> visibleShapesAndGroups() const;
    std::vector<DLGraphicPtr> visibleShapesAndGroupsAndFrames() const;
    std::vector<std::shared_ptr<DLGroup>> groups() const;
    // The members of shapesAndGroups that are not groups.
    std::vector<DLGraphicPtr> shapes() const;
    // Depth first, skipping hidden members with their content; every frame
    // follows its group's members, hidden or not.
    std::vector<DLGraphicPtr> allNonHiddenGraphicsRecursive() const;
    // The frames by the area of their shape rect, smallest first (stable).
    std::vector<DLGraphicPtr> orderedFrames() const;
    // The children in the order generated code declares them: the frames in
    // reverse of their stored order, then the shapes and groups back to
    // front, without the clip (which the group's own code draws first).
    std::vector<DLGraphicPtr> subgraphicsOrderedForCode() const;

    bool isEmpty() const { return m_shapesAndGroups.empty() && m_frames.empty(); }
    bool isExpanded() const { return m_isExpanded; }
    // Plain store: the outline's expanded state is not part of undo.
    void setIsExpanded(bool expanded) { m_isExpanded = expanded; }

    // Appends a frame to the frames, anything else to the shapes and groups.
    void addGraphic(const DLGraphicPtr& graphic);
    // Inserts through setShapesAndGroups; the index is clamped into the list.
    // While a DLGroupAdditions is open on the group, it takes the insertion.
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

    // The bounds of the children in the group's shape space, computed now:
    // the clip's box with a clip, the zero rect for an empty group, else the
    // box around every child (lines count; empty subgroups do not).
    platform::Rect bounds() const;
    // x, y, width and height of a group read the bounds cached at the last
    // outermost close of a dimension change.
    const platform::Rect& cachedBounds() const { return m_bounds; }
    double x() const override { return m_bounds.origin.x; }
    double y() const override { return m_bounds.origin.y; }
    double width() const override { return m_bounds.size.width; }
    double height() const override { return m_bounds.size.height; }
    // The clip's outline in the group's space, else the cached bounds' rect.
    std::optional<platform::BezierPath> drawingPathInShape() const override;
    // The clip's or the children's drawing area, widened by the shadow.
    platform::Rect calculateDrawingRectInCanvasSpace() const override;

    // The dimension bracket: geometry setters of the children open it around
    // their change. Changes nest; the outermost opening and closing reach the
    // enclosing group, so enclosing brackets stay open while an inner one is.
    // The outermost close refreshes the cached bounds (before the enclosing
    // group's), marks the anchor dirty and announces the display keys.
    // A close without an open change is a soft assertion and changes nothing.
    void willChangeDimensions();
    void didChangeDimensions();
    qint64 dimensionsChangeDepth() const { return m_dimensionsChangeDepth; }
    // Opens a dimension change of the group (none for null) for its lifetime.
    class DimensionsChange {
    public:
        explicit DimensionsChange(const std::shared_ptr<DLGroup>& group);
        ~DimensionsChange();
        DimensionsChange(const DimensionsChange&) = delete;
        DimensionsChange& operator=(const DimensionsChange&) = delete;

    private:
        std::shared_ptr<DLGroup> m_group;
    };
    // One willChange and didChange for every descendant, at any depth.
    void makeAllShapesAndGroupsAndFramesDirty();

    // ---- geometry setters: the content moves for x and y; every other
    // change also dirties the whole content (its canvas position changed).
    using DLRectangularGraphic::setX;
    void setX(double value) override;
    void setY(double value) override;
    void setAnchorX(double value) override;
    void setAnchorY(double value) override;
    void setRotation(double degrees) override;
    void setScaleX(double value) override;
    void setScaleY(double value) override;
    // The anchor moves by the change of the displayed value (the displayed y
    // grows downwards on a flipped canvas); the content keeps its place in
    // the group's space.
    void setDisplayAnchorX(double value) override;
    void setDisplayAnchorY(double value) override;
    // The content is redrawn with the new visibility, opacity or blending.
    void setIsHidden(bool hidden) override;
    void setVisibilityMode(qint64 mode) override;
    void setAlpha(double value) override;
    void setBlendMode(qint32 mode) override;

    // ---- resizing the content. The proposal (x, y, width, height) is in the
    // group's shape space as recorded in the context. Keeping the size it is
    // a pure move: of the whole group when the anchor moves with the shape,
    // else of the content inside the group. Otherwise the children the group
    // governs follow the new box (rotated or scaled ones by two corners, the
    // others by their springs, snapped to whole points relative to the start).
    void setX(double x, double y, double width, double height, qint64 anchor,
              const platform::ValueDictionary& context) override;
    // One locked resize of the content to the rect (shape space), the anchor kept.
    void smartResizeToRect(const platform::Rect& rect);
    // The content shrinks to the box inset by the amount (a group has no
    // rect of its own to inset); an amount that leaves no interior changes nothing.
    void insetByAmount(double amount) override;
    void setDisplayWidth(double value) override;
    // On a flipped canvas the visible top edge stays.
    void setDisplayHeight(double value) override;
    // The point's place in `from` carried over to `to`; an axis of no extent
    // in `from` keeps the offset from its min edge.
    static platform::Point scalePoint(platform::Point point, const platform::Rect& from, const platform::Rect& to);
    // The smallest box the untransformed children it governs allow.
    platform::Size minimalValidSizeForProposedRect(const platform::Rect& proposed, bool invalidateLimitingGraphics,
                                                   bool ignoreContent) override;
    // The lowest of the group's own and every child's.
    qint64 calculatedFrameCompatibility() const override;
    // The group or its enclosing group is governed by a frame.
    bool hasTransitiveFrame() const;

    // ---- anchors and transformation
    bool hasTransitiveDirtyAnchor() const;
    // The anchor returns to the default corner of the bounds when the group
    // keeps it there; the content keeps its canvas position.
    void updateAnchorToDefaultPosition();
    void forceZeroOriginIfGroupDoesNotNeedTransformation();
    // Locally transformed, or a bound rotation, scale or anchor (a bound
    // position does not count: it follows from the children).
    bool needsTransformation() const override;
    // Some child is locally transformed, at any depth.
    bool containsTransformedGraphic() const;
    // Mirrors every visible child about its own centre and reflects its
    // centre through the centre of the bounds.
    void flipVertical(bool vertical, bool horizontal) override;

    // The group, its frames, then its shapes and groups (subgroups through
    // the same pass); the did-notices come in exactly the reverse order.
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

    // ---- hit testing and the editing interface: answers for the children
    // and for the group itself; points are view points of the transformer.
    // (DLGroupHitTesting.cpp)
    // Selected children by a handle (any point with favour), frame outlines
    // within 5 view points, content front to back, the group's own anchor,
    // selected frames by a handle, and finally the smallest frame containing
    // the point. Hidden children are never answered. A caller that has just
    // found no handle of a visible selected child under the point (the
    // press asks the canvas for handles first) passes selectedHandlesMissed:
    // the same handles are then not searched again, with the same answer.
    std::shared_ptr<DLGraphic> graphicAtPoint(const platform::Point& point, bool favorSelection,
                                              const DLModelViewTransformer& transformer,
                                              bool selectedHandlesMissed = false);
    // Click-through: the next graphic under the point after the only
    // selected one, wrapping around to the frontmost frame.
    std::shared_ptr<DLGraphic> nextGraphicAtPoint(const platform::Point& point,
                                                  const DLModelViewTransformer& transformer);
    // A handle of the selected group, else any child, hidden ones included;
    // outside its clip a group that is not being edited is not hit.
    bool containsPoint(const platform::Point& point, const DLModelViewTransformer& transformer) override;
    // The rectangular handles while the group is the only selection (no
    // resize handles when empty); the anchor handle while a child is selected.
    std::shared_ptr<DLGizmo> gizmoAtPoint(const platform::Point& point,
                                          const DLModelViewTransformer& transformer) override;
    bool intersectsWithBezierPath(const platform::BezierPath& path, const DLModelViewTransformer& transformer) override;
    // The visible children and frames the path touches (the clip is not asked).
    std::vector<DLGraphicPtr> graphicsIntersectingWithBezierPath(const platform::BezierPath& path,
                                                                 const DLModelViewTransformer& transformer);
    // Shown while the content of the nearest transformed group of the
    // selection is edited.
    bool includeAnchorPositionInHitTesting() const override;
    bool includeAnchorRotationInHitTesting() const override { return showTransformsInterface(); }
    // A group has no outline of its own: hit tests go through its children.
    void calculateBoundaries() override;
    void drawOutlineWithTransformer(const DLModelViewTransformer& transformer) override;
    void drawInterfaceWithTransformer(const DLModelViewTransformer& transformer) override;
    void drawContentInterfaceWithTransformer(const DLModelViewTransformer& transformer);
    void drawResizeInterfaceWithTransformer(const DLModelViewTransformer& transformer) override;
    // The rectangular graphic's anchor targets plus the centre of every
    // non-hidden descendant.
    std::vector<std::shared_ptr<DLStaticMagnet>> staticMagnetsForAnchorPositionWithContext(
        const platform::ValueDictionary& context) override;
    // ---- end of hit testing

    // ---- library items, symbols and settings over the whole subtree
    // The items of the group (its shadow, or the shadow's binding) and of
    // every descendant; cached until something below changes.
    DLLibraryItemSet usedLibraryItems() override;
    // The group uses the item and no child does.
    bool usesLibraryItemNonRecursive(const std::shared_ptr<DLLibraryItem>& item);
    // Skips a subtree that does not use the item; a deleted shadow (null
    // replacement) becomes the null item.
    void replaceLibraryItem(const std::shared_ptr<DLLibraryItem>& item,
                            const std::shared_ptr<DLLibraryItem>& replacement) override;
    void libraryDidChangeValuesOfItems(const DLLibraryItemSet& items) override;
    void libraryItemDidChangeOldIdentifier(const QString& oldIdentifier, const QString& newIdentifier) override;
    void symbolProvidersDidChange(const DLObjectSet<DLCanvas>& providers) override;
    void didAddSymbolProvider(const std::shared_ptr<DLCanvas>& provider) override;
    void didRemoveSymbolProvider(const std::shared_ptr<DLCanvas>& provider) override;
    void didChangeSymbolProviderOldParameterIdentifier(const QString& oldIdentifier,
                                                       const QString& newIdentifier) override;
    void didChangeSymbolProviderOldID(const std::shared_ptr<const DLSymbolProviderID>& oldID, const std::shared_ptr<const DLSymbolProviderID>& newID) override;
    // No position or size (they follow from the children); a shadow.
    DLGraphicAttributeList attributes() const override;
    // The whole subtree joins the canvas: the children stay in this group and
    // take free names there.
    void importToCanvas(const std::shared_ptr<DLCanvas>& canvas, const std::shared_ptr<DLLibrary>& library,
                        const std::shared_ptr<DLGroup>& group,
                        const std::vector<std::pair<QString, QString>>& libraryItemNameChanges) override;

    void encodeWithCoder(platform::KeyedArchiver& coder) const override;
    void initWithCoder(platform::KeyedUnarchiver& coder) override;

private:
    friend class DLGroupAdditions;
    void replaceList(std::vector<DLGraphicPtr>& list, const std::vector<DLGraphicPtr>& graphics,
                     const QString& actionName, bool frames);
    template <class Op>
    void forEachSubgroup(Op op);
    template <class Op>
    void forEachChild(Op op);
    // The content setters' shared tail: redraw the whole content.
    template <class Change>
    void changeAppearance(Change change);

    platform::Rect m_bounds;
    std::shared_ptr<DLLibraryItem> m_shadow;
    std::vector<DLGraphicPtr> m_shapesAndGroups;
    std::vector<DLGraphicPtr> m_frames;
    DLGraphicPtr m_clip;
    bool m_isExpanded = true;
    bool m_isDecoding = false;
    qint64 m_dimensionsChangeDepth = 0;
    DLGroupAdditions* m_additions = nullptr;
};

// Many shapes and groups added to one group as one change. While it is open,
// the group's addGraphic and addShapeOrGroup put the graphic into the list at
// once (it knows its group and canvas), but the content notices, the
// dimension change and the refresh of every descendant, which one addition
// makes for the whole content, are made once for a run of additions, when
// the run ends; and the additions of a run share one undo step that restores
// the list from before the first of them. Inside an enclosing change bracket
// of the document, the record and the state at its end, and the state after
// undoing, are those of one change per addition, without the time that grows
// with the content for each of them.
// A run ends when the batch finishes, before any other change of the group's
// lists or clip, and when undo registration is switched on or off between two
// additions (each run registers exactly when its additions would have).
// Frames are added as usual, after ending the run.
class DLGroupAdditions {
public:
    explicit DLGroupAdditions(const std::shared_ptr<DLGroup>& group);
    // Finishes the batch (a failure there is a soft assertion).
    ~DLGroupAdditions();
    DLGroupAdditions(const DLGroupAdditions&) = delete;
    DLGroupAdditions& operator=(const DLGroupAdditions&) = delete;

    const std::shared_ptr<DLGroup>& group() const { return m_group; }
    // Ends the open run and detaches from the group: later additions are
    // single changes again.
    void finish();

private:
    friend class DLGroup;
    void add(const DLGraphicPtr& graphic, qsizetype index);
    void beginRun(bool registers);
    void endRun();

    std::shared_ptr<DLGroup> m_group;
    std::shared_ptr<DLCanvas> m_canvas;
    std::optional<DLGroup::DimensionsChange> m_dimensions;
    bool m_isRunOpen = false;
    bool m_registers = false;
};

using DLGroupPtr = std::shared_ptr<DLGroup>;
