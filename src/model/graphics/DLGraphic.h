#pragma once
// A graphic of a canvas: the base of every shape, group, frame and symbol.
// It holds what every graphic has whatever its shape: the links to its canvas
// and enclosing group, the name with its code identifier, the hide flag and
// the visibility mode, the value providers binding its properties, and the
// caches derived from the model (render snapshot, mini thumbnail, used
// library items, frame compatibility, canvas-space outline).
//
// It also owns the change machinery every model setter goes through:
//  - willChange / didChange bracket a model change towards the canvas and the
//    document; didChange drops the derived caches up the group chain.
//  - Key-value notices are batched: only graphics inside the selection
//    announce, once per key per outermost change bracket of the document, the
//    did-notice when the document has finished all its model changes
//    (flushPendingKeyChanges, run by the canvas). The inspector observes the
//    selection; graphics outside it pay nothing for notices.
//
// Model setters here and in subclasses register their inverse with the
// document's undo manager and never compare with the old value.

#include "model/document/DLUndoManager.h"
#include "expressions/DLLimit.h"
#include "model/providers/DLValueProviderDelegate.h"
#include "model/graphics/DLGraphicAttribute.h"
#include "model/graphics/DLPropertyValueProviders.h"
#include "platform/BezierPath.h"
#include "platform/ClassRegistry.h"
#include "platform/Object.h"
#include "platform/OrderedSet.h"
#include "platform/Shadow.h"
#include "platform/Value.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <utility>

class DLCanvas;
class DLSymbolProviderID;
class DLDocument;
class DLGizmo;
class DLRenderSnapshot;
class DLGroup;
class DLLibrary;
class DLModelViewTransformer;
class DLUndoManager;

namespace platform {
class Image;
class Menu;
struct Point;
struct Rect;
} // namespace platform

class DLGraphic : public platform::Object, public DLValueProviderDelegate {
    DL_OBJECT(DLGraphic, platform::Object)

public:
    DLGraphic();
    ~DLGraphic() override;

    // Makes a graphic of class T on the canvas (initWithCanvas).
    template <class T>
    static std::shared_ptr<T> graphicWithCanvas(const std::shared_ptr<DLCanvas>& canvas)
    {
        auto graphic = std::make_shared<T>();
        graphic->initWithCanvas(canvas);
        return graphic;
    }
    // Assigns through the ordinary setters, canvas first, so creation
    // registers undo and change notices with the canvas's document like any
    // later change. Subclasses call it first and then set their own defaults.
    virtual void initWithCanvas(const std::shared_ptr<DLCanvas>& canvas);

    // Identity key (a serial number): the undo manager's coalescing table,
    // the change record and dictionaries keyed by graphic use it.
    platform::ObjectKey key() const { return objectKey(); }
    // "Graphic '<name>'".
    QString description() const;

    // ---- name and identifier
    QString name() const { return m_name; }
    // Undoable ("Change Graphic Name"); announced through the canvas's
    // name-change hooks with the old and new identifiers; no change bracket.
    void setName(const QString& name);
    QString identifier() const { return m_identifier; }
    // Plain store.
    void setIdentifier(const QString& identifier) { m_identifier = identifier; }
    // The name new graphics of this class propose ("Graphic" here).
    virtual QString defaultName() const;
    virtual QString defaultDisplayName() const { return defaultName(); }
    // The default name made free in the canvas ("Graphic", "Graphic 2", …).
    virtual QString nextAvailableName() const;
    virtual bool isNameLocked() const { return false; }

    // ---- canvas, group, document
    std::shared_ptr<DLCanvas> canvas() const { return m_canvas.lock(); }
    // Undoable ("Change Canvas") with the old canvas's undo manager.
    virtual void setCanvas(const std::shared_ptr<DLCanvas>& canvas);
    std::shared_ptr<DLGroup> group() const { return m_group.lock(); }
    // Plain assignment, no undo.
    void setGroup(const std::shared_ptr<DLGroup>& group) { m_group = group; }
    // The canvas's document, or null.
    std::shared_ptr<DLDocument> document() const;
    // The undo manager of the canvas's document, or null.
    DLUndoManager* undoManager() const;
    DLUndoManager* undoManager() override { return std::as_const(*this).undoManager(); }
    // The library of the canvas's document, or null.
    std::shared_ptr<DLLibrary> library() const;

    // ---- selection and handles
    bool isSelected() const;
    // Selected, or inside a transitively selected group.
    bool isTransitivelySelected() const;
    // The canvas's hovered handle when it belongs to this graphic.
    std::shared_ptr<DLGizmo> hoveredGizmo() const;
    const std::shared_ptr<DLGizmo>& draggedGizmo() const { return m_draggedGizmo; }
    void setDraggedGizmo(const std::shared_ptr<DLGizmo>& gizmo) { m_draggedGizmo = gizmo; }
    // Whether the inspector for the named protocol applies: the class
    // conforms to it (inspectorProtocols, own and inherited).
    bool wantsInspectorForProtocol(const QString& protocol) const { return inspectorProtocols().contains(protocol); }
    // Every graphic has a name: the identity section (which the
    // symbol-parameter sections ask for too).
    virtual QStringList inspectorProtocols() const { return {QStringLiteral("DLIdentityProtocol")}; }
    virtual QStringList virtualAttributes() const { return {}; }
    // Whether a stored binding of this key can be kept when a file is read:
    // a settable property, or a key the subclass answers itself.
    virtual bool acceptsBindingOfKey(const QString& key) const;

    // ---- visibility
    bool isHidden() const { return m_isHidden; }
    // Undoable ("Change Graphic Visibility"), in a change bracket.
    virtual void setIsHidden(bool hidden);
    // 1 always, 2 only on a retina canvas, 3 only on a non-retina canvas,
    // anything else never.
    qint64 visibilityMode() const { return m_visibilityMode; }
    // Undoable ("Change Graphic Visibility Mode"), in a change bracket; 2 or 3
    // switch the document to resolution-independent drawing (behaviour 1).
    virtual void setVisibilityMode(qint64 mode);
    bool isVisible() const;
    bool isTransitivelyVisible() const;
    // Ignores the visibility mode.
    bool isTransitivelyNonHidden() const;
    // Governed by a resizing frame rather than by its group (cached until the
    // springs are next validated).
    bool hasFrame() const;
    virtual bool calculatedHasFrame() const;

    // ---- bound properties
    const DLPropertyValueProviders& propertyValueProviders() const { return m_propertyValueProviders; }
    // Set while a bound value is being written into its property, and while
    // the canvas turns its y axis around.
    bool isSettingVariableProperty() const { return m_isSettingVariableProperty; }
    virtual void beginFlipnessChange() { m_isSettingVariableProperty = true; }
    virtual void endFlipnessChange() { m_isSettingVariableProperty = false; }
    const platform::ValueDictionary& lockedAutoresizingContext() const { return m_lockedAutoresizingContext; }
    void setLockedAutoresizingContext(const platform::ValueDictionary& context)
    {
        m_lockedAutoresizingContext = context;
        m_lockedAutoresizingGeneration = nextLockedAutoresizingGeneration();
    }
    // Changes whenever the locked context is replaced (never 0 once set), so
    // what is worked out from it can be kept until then.
    quint64 lockedAutoresizingGeneration() const { return m_lockedAutoresizingGeneration; }
    void setIsSettingVariableProperty(bool value) { m_isSettingVariableProperty = value; }

    // ---- change machinery
    void willChange();
    virtual void didChange();
    // Whether the graphic is its canvas's root group or a member of a group.
    bool isInCanvasTree(const DLCanvas& canvas) const;
    void willChangeInterface();
    void didChangeInterface();
    void willChangeNameFromOldIdentifier(const QString& oldIdentifier, const QString& newIdentifier);
    void didChangeNameFromOldIdentifier(const QString& oldIdentifier, const QString& newIdentifier);
    // Batched announcements (see the file comment).
    void willChangeValueForKey(const QString& key) override;
    void didChangeValueForKey(const QString& key) override;
    void flushPendingKeyChanges();
    bool isFlushingPendingKeyChanges() const { return m_isFlushingPendingKeyChanges; }
    const platform::OrderedSet<QString>& pendingKeyChanges() const { return m_pendingKeyChanges; }
    QStringList keyPathsForValuesAffectingValueForKey(const QString& key) const override;

    // ---- caches
    // The render snapshot, made on first use by the class's renderer class
    // (DLGraphicRenderer::rendererOfGraphic gives it as the renderer it is).
    std::shared_ptr<const DLRenderSnapshot> renderer();
    // The snapshot's mini thumbnail, made on first use (none for classes
    // whose snapshot draws nothing).
    std::shared_ptr<platform::Image> miniThumbnail();
    // Drops the snapshot and thumbnail here and in every enclosing group.
    void invalidateRendererCache();
    // Drops the used-library-item cache here and in every enclosing group.
    void invalidateUsedLibraryItemsCache();
    // The renderer class made for this class of graphic.
    virtual const platform::ClassInfo& rendererClass() const;
    // A snapshot class by name; the drawing floor registers them at start.
    static const platform::ClassInfo& rendererClassNamed(const QString& name);

    // ---- canvas-space outline and hit testing (points are view points of
    // the transformer)
    bool hasDirtyBoundaryInCanvasSpace() const { return m_hasDirtyBoundaryInCanvasSpace; }
    // The outline is rebuilt on its next request (a setting outside the
    // graphic changed how it is drawn).
    void invalidateBoundaryInCanvasSpace() { m_hasDirtyBoundaryInCanvasSpace = true; }
    // The outline in canvas space, recalculated after each change.
    const platform::BezierPath& boundaryInCanvasSpace();
    void setBoundaryInCanvasSpace(const platform::BezierPath& path) { m_boundaryInCanvasSpace = path; }
    // Recomputes the outline (nothing here).
    virtual void calculateBoundaries() {}
    virtual bool boundaryContainsPoint(const platform::Point& point, const DLModelViewTransformer& transformer);
    // A handle of a selected graphic, else the outline.
    virtual bool containsPoint(const platform::Point& point, const DLModelViewTransformer& transformer);
    // For rubber-band selection: the view-space path crosses the outline.
    virtual bool intersectsWithBezierPath(const platform::BezierPath& path, const DLModelViewTransformer& transformer);
    // The hover and selection outline, in view space into the current context:
    // the theme's selection colour when hovered or dragged as the only
    // selection, black in outlines-only drawing; a selected graphic on a
    // selected canvas shows only what lies outside its canvas.
    virtual void drawOutlineWithTransformer(const DLModelViewTransformer& transformer);

    // ---- modification protocol: the canvas view locks autoresizing, sends
    // begin once, make for every further mouse event, end inside a change
    // bracket, then unlocks. The base graphic has no handles and does nothing.
    virtual bool willMoveIfDraggedByPoint(const platform::Point& point, const DLModelViewTransformer& transformer);
    // The context the later steps get (empty here).
    virtual platform::ValueDictionary beginModificationAtPoint(const platform::Point& point, bool onlyAllowMoving,
                                                               const DLModelViewTransformer& transformer);
    virtual void makeModificationAtPoint(const platform::Point&, const platform::ValueDictionary&,
                                         const DLModelViewTransformer&)
    {
    }
    virtual bool isContextForMoving(const platform::ValueDictionary&) const { return false; }
    virtual void endModificationAtPoint(const platform::Point&, const DLModelViewTransformer&) {}
    virtual void createFromPoint(const platform::Point&, const platform::Point&, bool, const DLModelViewTransformer&,
                                 const platform::ValueDictionary&)
    {
    }
    virtual platform::Point modificationStartViewPointForGizmo(const std::shared_ptr<DLGizmo>&, const platform::Point&,
                                                               const DLModelViewTransformer&)
    {
        return {0, 0};
    }

    // ---- geometry hooks (zero rects and no rotation here)
    virtual platform::Rect rectInShapeSpace() const;
    virtual platform::Rect rectInGroupSpace() const;
    virtual platform::Rect rectInCanvasSpace() const;
    virtual platform::Rect originAwareRectInShapeSpace() const;
    virtual platform::Rect originAwareRectForFrameInGroupSpace() const;
    virtual platform::Rect rectForFrameInGroupSpace() const { return rectInGroupSpace(); }
    virtual double globalRotation() const { return 0; }
    virtual double globalRotationOfGroup() const { return 0; }

    // ---- autoresizing: how the graphic follows the frame (or group) that
    // governs it. While the canvas's autoresizing is locked (one drag, nudge
    // or inspector change) every locked query answers from the context frozen
    // at the lock.
    // 0 never follows a frame, 1 only its anchor does, 2 its whole rect does (cached).
    qint64 frameCompatibility() const;
    virtual qint64 calculatedFrameCompatibility() const { return 2; }
    bool isFrameCompatibilityNone() const { return frameCompatibility() == 0; }
    bool isFrameCompatibilityAnchorOnly() const { return frameCompatibility() == 1; }
    void setCachedFrameCompatibility(std::optional<qint64> value) { m_cachedFrameCompatibility = value; }
    void setCachedHasFrame(std::optional<bool> value) { m_cachedHasFrame = value; }
    bool isAutoresizingInProgress() const;
    // The smallest frame of the group valid for the graphic, else the group
    // (null for the root group); a graphic with an empty rect has its group.
    std::shared_ptr<DLGraphic> autoresizingFrameIgnoringAutoresizingInProgress() const;
    std::shared_ptr<DLGraphic> lockedAutoresizingFrame() const;
    std::shared_ptr<DLGraphic> autoresizingFrame() const;
    // "autoresizing", "rectInShapeSpace", and with a governing graphic "frame"
    // and "frameCompatibility"; subclasses add their own keys.
    virtual platform::ValueDictionary autoresizingContext() const;
    virtual void lockAutoresizing();
    virtual void unlockAutoresizing();
    platform::Rect autoresizingRectInGroup() const;
    platform::Rect autoresizingRectInShape() const;
    qint64 lockedFrameCompatibility() const;
    virtual bool dependsOnFrame(const DLGraphic& frame) const;
    bool transitivelyDependsOnFrame(const DLGraphic& frame) const;
    virtual bool dependsOnFrameIgnoringAutoresizingInProgress(const DLGraphic& frame) const;
    bool transitivelyDependsOnFrameIgnoringAutoresizingInProgress(const DLGraphic& frame) const;
    // Drawn as invalid: a frame is squeezed below what the graphic allows.
    bool isInvalid() const;
    void setIsInvalid(bool invalid);
    // The smallest size the graphic accepts when its frame proposes the rect
    // (no limit here: 0.001 × 0.001).
    virtual platform::Size minimalValidSizeForProposedRect(const platform::Rect& proposed,
                                                           bool invalidateLimitingGraphics, bool ignoreContent);
    // Follows a change of the governing frame (nothing here).
    virtual void resizeWithFrame(const std::shared_ptr<DLGraphic>& frame, const platform::Rect& oldFrameRect,
                                 const platform::Rect& newFrameRect);
    // Re-checks the springs and drops the frame caches (nothing here).
    virtual void validateFlexibility() {}

    // ---- hooks with neutral base answers
    virtual bool prefersIntegralCoordinates() const { return false; }
    virtual bool canHaveShadow() const { return false; }
    virtual void drawInterfaceWithTransformer(const DLModelViewTransformer&) {}
    virtual std::shared_ptr<DLGizmo> gizmoAtPoint(const platform::Point&, const DLModelViewTransformer&)
    {
        return nullptr;
    }
    virtual void insetByAmount(double) {}
    // Adds the offset to the graphic's anchor in its group's space; nothing here.
    virtual void moveByOffset(const platform::Point& offset);
    virtual void fineMoveByOffset(const platform::Point&) {}
    virtual void flipVertical(bool, bool) {}
    virtual double alignmentBorderWidth() const { return 0; }
    virtual std::optional<platform::BezierPath> drawingPathInShape() const { return std::nullopt; }
    // The outline (drawingPathInShape) carried up through the enclosing groups
    // into the space of the first one that has a transformation of its own, or
    // of the root group; the graphic's own shape space when it needs a
    // transformation itself; none without an outline. Generated code places a
    // path graphic's gradients and point-by-point outlines in this space
    // (DLGraphicCodeQueries.cpp).
    std::optional<platform::BezierPath> drawingPathInOutermostUntransformedGraphicSpace() const;
    // The frame or group whose resizing moves or resizes the graphic in
    // generated code, or none: a frame governs directly; a group only when it
    // is not the root group, may move its content, and adds a transformation,
    // stretching or margins of its own; otherwise the question goes up to the
    // group's own governor (DLGraphicCodeQueries.cpp).
    std::shared_ptr<DLGraphic> autoresizingGraphic() const;
    // Returns the menu as given; graphics add their own items.
    virtual platform::Menu& populatePopUpMenu(platform::Menu& menu) { return menu; }
    virtual void migrateFromVersion(qint64 version);
    virtual void updateDirtyAnchors() {}
    // Sent when a code-generation setting of the document changes.
    virtual void documentDidChangeCodeGenSetting() {}
    // Logs every bound property whose value differs from its provider's.
    void checkVariableConsistency();

    // ---- attributes (what the user interface binds variables and items to)
    virtual DLGraphicAttributeList attributes() const;
    DLGraphicAttributePtr attributeWithName(const QString& name) const;
    // Null when no attribute has the name.
    std::optional<std::vector<int>> typesOfAttribute(const QString& name) const;
    bool canUseType(int type, const QString& attributeName) const;
    // False for an item of another library than the graphic's.
    bool canUseLibraryItem(const std::shared_ptr<DLLibraryItem>& item, const QString& attributeName) const;
    // The attribute's current value; sizes, rects and points are composed
    // from the properties whose keys end in x, y, width, height.
    platform::Value valueForAttribute(const QString& name) const;

    // ---- binding queries
    virtual bool usesVariable() const { return !m_propertyValueProviders.isEmpty(); }
    bool hasVariableValueForProperty(const QString& key) const { return m_propertyValueProviders.contains(key); }
    bool hasVariableValueForAttribute(const QString& name) const;
    std::shared_ptr<DLValueProvider> valueProviderForProperty(const QString& key) const
    {
        return m_propertyValueProviders.value(key);
    }
    // One of the items the property's provider uses, or null.
    std::shared_ptr<DLLibraryItem> variableForProperty(const QString& key) const;
    double doubleValueForProperty(const QString& key) const;
    platform::Value objectValueForProperty(const QString& key) const;
    // The keys bound to that very provider object.
    QStringList propertiesAffectedByValueProvider(const DLValueProvider& provider) const;
    double offsetOfVariableProperty(const QString& key) const;
    // c for an expression e + c or e - c (negated) whose right operand is a
    // number literal; 0 for every other expression.
    static double offsetOfValueProviderExpression(const DLValueProvider* provider);

    // ---- binding operations (each replacement is one "Change Variable
    // Attachment" undo step)
    // Replaces the bindings and writes every newly bound value into its property.
    void setPropertyValueProviders(const DLPropertyValueProviders& providers);
    // Binds every property of the attribute to an expression over the
    // variable; numeric bindings get an offset ("w + 0"). An unknown attribute
    // is a broken precondition, refused before anything changes.
    void useVariable(const std::shared_ptr<DLLibraryItem>& variable, const QString& attributeName);
    // A variable binds; another item is assigned to the attribute's first
    // property, unbinding it first (the null item only unbinds an attribute
    // that takes no colour, gradient, shadow or image).
    virtual void useLibraryItem(const std::shared_ptr<DLLibraryItem>& item, const QString& attributeName);
    void stopUsingVariableForProperty(const QString& key);
    virtual void stopUsingVariableForAttribute(const QString& name);
    // Rewrites e ± c with the new constant (three decimals); any other
    // expression is left alone.
    void setOffset(double offset, const std::shared_ptr<DLValueProvider>& provider);
    // What a numeric setter stores for a direct edit from oldValue to
    // newValue: the limited new value when unbound, else the provider's value
    // after the edit shifted its constant.
    double adjustedValueOfVariableProperty(const QString& key, double oldValue, double newValue);
    void adjustValueOfVariableProperty(const QString& key, double delta);
    // While one lives on this thread, moves that leave every graphic where
    // it stands on the canvas (a group's anchor put back at its corner, its
    // children moved back within it) shift no binding's constant: a bound
    // child passes through positions it never takes on the canvas.
    class KeepingBoundValues {
    public:
        KeepingBoundValues();
        ~KeepingBoundValues();
        KeepingBoundValues(const KeepingBoundValues&) = delete;
        KeepingBoundValues& operator=(const KeepingBoundValues&) = delete;
    };
    virtual void updateValueProvidersForChangedLibraryItems(const DLLibraryItemSet& items);
    virtual void updateValueProvidersWithOldVariableIdentifier(const QString& oldIdentifier,
                                                               const QString& newIdentifier);
    const DLValueProvider* valueProviderBeingAdjusted() const { return m_valueProviderBeingAdjusted; }

    // ---- limits
    virtual std::vector<std::pair<QString, DLLimitPtr>> propertyLimits() const { return {}; }
    DLLimitPtr limitForProperty(const QString& key) const;
    // A property without a limit is a broken precondition.
    double limitValue(double value, const QString& key) const;

    // ---- inspector keys: "isBoxVisible_<box>", "<p>__USESVAR", "<p>__VAR",
    // "<p>__VAROFFSET", "<p>__ISBEINGLIMITED"
    static constexpr QLatin1StringView kUsesVariableKeySuffix{"__USESVAR"};
    static constexpr QLatin1StringView kVariableKeySuffix{"__VAR"};
    static constexpr QLatin1StringView kVariableOffsetKeySuffix{"__VAROFFSET"};
    static constexpr QLatin1StringView kIsBeingLimitedKeySuffix{"__ISBEINGLIMITED"};
    platform::Value valueForUndefinedKey(const QString& key) const override;
    void setValueForUndefinedKey(const platform::Value& value, const QString& key) override;

    // ---- library items
    // The items the graphic uses (cached until the next change).
    virtual DLLibraryItemSet usedLibraryItems();
    // The same set as the graphic keeps it until its next change, for walks
    // over many graphics that need no copy of each one's set. The reference
    // lasts until the graphic changes or is asked again.
    virtual const DLLibraryItemSet& cachedUsedLibraryItems();
    bool usesLibraryItem(const std::shared_ptr<DLLibraryItem>& item);
    // Null replacement: unbinds every property whose provider uses the item.
    virtual void replaceLibraryItem(const std::shared_ptr<DLLibraryItem>& item,
                                    const std::shared_ptr<DLLibraryItem>& replacement);
    virtual void libraryDidChangeValuesOfItems(const DLLibraryItemSet& items);
    virtual void libraryItemDidChangeOldIdentifier(const QString& oldIdentifier, const QString& newIdentifier);
    // Places a graphic decoded from a pasteboard or taken from another canvas
    // into the group of the canvas: a free name first, then the canvas, the
    // identifier changes of imported items, the group, and re-evaluation. A
    // graphic that still has a group is refused (broken precondition).
    virtual void importToCanvas(const std::shared_ptr<DLCanvas>& canvas, const std::shared_ptr<DLLibrary>& library,
                                const std::shared_ptr<DLGroup>& group,
                                const std::vector<std::pair<QString, QString>>& libraryItemNameChanges);
    virtual QStringList styleProperties() const { return {}; }
    // Copies the source's bindings of style properties the receiver's
    // attributes accept; always one bindings replacement.
    virtual void takeStyleFromGraphic(const DLGraphic& source);
    virtual void symbolProvidersDidChange(const DLObjectSet<DLCanvas>&) {}
    virtual void didAddSymbolProvider(const std::shared_ptr<DLCanvas>&) {}
    virtual void didRemoveSymbolProvider(const std::shared_ptr<DLCanvas>&) {}
    virtual void didChangeSymbolProviderOldParameterIdentifier(const QString&, const QString&) {}
    virtual void didChangeSymbolProviderOldID(const std::shared_ptr<const DLSymbolProviderID>&, const std::shared_ptr<const DLSymbolProviderID>&) {}
    // The shadow to draw at a display scale: none when the scaled blur passes
    // the limit, itself at scale 1, else offset and blur scaled.
    static std::optional<platform::Shadow> shadow(const platform::Shadow& shadow, double displayScale,
                                                  double blurRadiusLimit);

    // ---- value-provider delegate: the graphic owns the providers of its
    // bound properties and writes their values into those properties.
    KXContextProtocol* context() override;
    std::shared_ptr<DLLibraryItem> variableWithIdentifier(const QString& identifier) override;
    void willChangeValueOfProvider(DLValueProvider& provider) override;
    void didChangeValueOfProvider(DLValueProvider& provider) override;
    void willChangeUsedItemsOfProvider(DLValueProvider& provider) override;
    void didChangeUsedItemsOfProvider(DLValueProvider& provider) override;
    bool canProvider(DLValueProvider& provider, const DLLibraryItemSet& variables,
                     std::shared_ptr<DLLibraryItem>* badVariable) override;
    bool shouldMaintainTypeOfProvider(DLValueProvider& provider) override;

    void encodeWithCoder(platform::KeyedArchiver& coder) const override;
    void initWithCoder(platform::KeyedUnarchiver& coder) override;

protected:
    std::shared_ptr<DLGraphic> selfGraphic() { return std::static_pointer_cast<DLGraphic>(shared_from_this()); }
    // Registers the inverse with the document's undo manager (nothing without
    // one) and names the action. With an identifier only the first change per
    // undo group registers.
    void registerUndo(const QString& actionName, std::function<void(DLGraphic&)> inverse,
                      const QString& coalescingIdentifier = QString());
    // The platform's own announcements, bypassing the batching.
    void announceWillChange(const QString& key) { platform::Object::willChangeValueForKey(key); }
    void announceDidChange(const QString& key) { platform::Object::didChangeValueForKey(key); }

    DLPropertyValueProviders m_propertyValueProviders;

private:
    // Steps shared by the will and did overrides: whether the notice goes on
    // past the flush, frame-compatibility and selection tests.
    bool passesNoticeFilter(const QString& key, bool will);

    bool m_hasDirtyBoundaryInCanvasSpace = true;
    bool m_isFlushingPendingKeyChanges = false;
    bool m_isHidden = false;
    bool m_isSettingVariableProperty = false;
    // Set while a change of library values is written into the bound
    // properties: the providers and so the items in use stay as they were.
    bool m_isUpdatingBoundValues = false;
    std::weak_ptr<DLCanvas> m_canvas;
    QString m_name;
    QString m_identifier;
    std::weak_ptr<DLGroup> m_group;
    qint64 m_visibilityMode = 1;
    platform::ValueDictionary m_lockedAutoresizingContext;
    quint64 m_lockedAutoresizingGeneration = 0;
    static quint64 nextLockedAutoresizingGeneration();
    std::shared_ptr<DLGizmo> m_draggedGizmo;
    platform::BezierPath m_boundaryInCanvasSpace;
    platform::OrderedSet<QString> m_pendingKeyChanges;
    std::shared_ptr<const DLRenderSnapshot> m_cachedRenderer;
    std::shared_ptr<platform::Image> m_cachedMiniThumbnail;
    bool m_hasCachedMiniThumbnail = false;
    DLValueProvider* m_valueProviderBeingAdjusted = nullptr;

protected:
    // Whether the items in use depend on the values of bound properties (a
    // bound property holding a library item that is counted as used); a new
    // value of a library item then drops the cached set.
    virtual bool usedLibraryItemsFollowBoundValues() const { return false; }
    // Caches of the library-usage query (dropped by didChange) and of the
    // frame queries (dropped when the springs are validated).
    std::optional<DLLibraryItemSet> m_cachedUsedLibraryItems;
    mutable std::optional<qint64> m_cachedFrameCompatibility;
    mutable std::optional<bool> m_cachedHasFrame;
};

using DLGraphicPtr = std::shared_ptr<DLGraphic>;

// Makes sure every graphic class is registered for decoding by name.
void registerGraphicClasses();
