#pragma once
// One artboard of a desk. It owns a root group holding every graphic drawn on
// it, remembers the active group and the selection, and carries its own
// properties: its rectangle in desk space, the origin of its drawing
// coordinates (the root group's anchor) and whether y is shown pointing down,
// display scale, background, grid, guides, cap positions, its role in the
// style class, image resizing and export rules, and whether other canvases
// may place it as a symbol.
//
// Every change goes through the document's change bracket by a pair of hooks
// (a will-hook opens a bracket, the did-hook records the change and closes
// it); every user-visible setter registers its inverse with the document's
// undo manager. Without a desk (or its desk without a document) the hooks and
// setters only store values: that is how decoding and the first steps of
// creation run.

#include "foundation/DLGeometry.h"
#include "foundation/CountedObjectSet.h"
#include "foundation/ObjectSet.h"
#include "model/document/DLCanvasExporterProtocol.h"
#include "model/library/DLSymbolProvider.h"
#include "platform/Bitmap.h"
#include "platform/ClassRegistry.h"
#include "platform/Color.h"
#include "platform/Geometry.h"
#include "platform/Object.h"

#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

class DLCanvasExporterProtocol;
class DLCanvasTransformer;
class DLVariable;
class DLDesk;
class DLDocument;
class DLDocumentRenderer;
class DLGizmo;
class DLGraphic;
class DLGroup;
class DLStaticMagnet;
class DLLibrary;
class DLLibraryItem;
class DLMoveCapInsetGizmo;
class DLOval;
class DLRoundedRectangle;
class DLBezier;
class DLStaticMagnetLineCustom;
class DLUndoManager;

namespace platform {
class BezierPath;
class Image;
}

class QBXBytecode;

class DLCanvas : public platform::Object, public DLSymbolProvider {
    DL_OBJECT(DLCanvas, platform::Object)

public:
    using GraphicSet = DLObjectSet<DLGraphic>;
    using GraphicList = std::vector<std::shared_ptr<DLGraphic>>;
    using ExporterSet = DLCanvasExporterSet;
    using GuideList = std::vector<std::shared_ptr<DLStaticMagnetLineCustom>>;

    DLCanvas();
    ~DLCanvas() override;

    // A new canvas made for the desk (the desk must belong to a document for
    // the display scale; without one an assertion is logged and it stays 0).
    static std::shared_ptr<DLCanvas> canvasWithDesk(const std::shared_ptr<DLDesk>& desk);
    static ExporterSet defaultExporters();

    platform::ObjectKey key() const { return objectKey(); }

    // ---- identity and context
    std::shared_ptr<DLDesk> desk() const { return m_desk.lock(); }
    // Announced as a change of "originType" (which depends on the document's target).
    void setDesk(const std::shared_ptr<DLDesk>& desk);
    std::shared_ptr<DLDocument> document() const;
    DLUndoManager* undoManager() const;
    static QString defaultName() { return QStringLiteral("Canvas 1"); }
    static QString defaultDisplayName() { return QStringLiteral("Canvas"); }
    QString nextAvailableName() const;
    QStringList virtualAttributes() const { return {}; }
    // A canvas is inspected with the identity and canvas sections.
    bool wantsInspectorForProtocol(const QString& protocol) const
    {
        return protocol == QLatin1String("DLIdentityProtocol") || protocol == QLatin1String("DLCanvasProtocol");
    }
    // One state of a control-template desk.
    bool isControlStateCanvas() const;
    bool isOriginLocked() const { return isControlStateCanvas(); }
    bool isPositionLocked() const { return isControlStateCanvas(); }
    bool isSizeLocked() const { return isControlStateCanvas(); }
    bool isNameLocked() const { return isControlStateCanvas(); }
    bool supportsCustomCapInsets() const;
    bool isInGeneratedLooksmithCode() const;
    bool isUsedAsSymbolInGeneratedLooksmithCode() const;
    bool isBeingChanged() const;

    // ---- plain properties (setters with undo further below)
    QString name() const override { return m_name; }
    QString identifier() const { return m_identifier; }
    void setIdentifier(const QString& identifier) { m_identifier = identifier; }
    // The identity symbols refer to this canvas by (none without an identifier).
    DLSymbolProviderIDPtr symbolProviderID() const override;
    bool isAvailableAsSymbol() const { return m_isAvailableAsSymbol; }
    bool isFlipped() const override { return m_isFlipped || m_flippedForCode > 0; }
    // Whether the canvas answers as flipped only for the code being written.
    bool isTurnedForCode() const { return m_flippedForCode > 0 && !m_isFlipped; }
    // While it lives, the canvas answers as a flipped one, for the code of a
    // target whose y axis always points down (JavaScript, HTML): turning the
    // y axis moves no graphic, it only turns the coordinates written for
    // them, so every rectangle, point and anchor comes out counted downwards
    // from the origin. Nothing is changed or announced; the symbol caches
    // filled meanwhile are dropped when it ends. On the main thread only.
    class FlippedForCode {
    public:
        explicit FlippedForCode(const std::shared_ptr<DLCanvas>& canvas);
        ~FlippedForCode();
        FlippedForCode(const FlippedForCode&) = delete;
        FlippedForCode& operator=(const FlippedForCode&) = delete;

    private:
        std::shared_ptr<DLCanvas> m_canvas;
        std::shared_ptr<QBXBytecode> m_bytecode;
        std::optional<ParameterList> m_parameters;
        std::shared_ptr<platform::Image> m_thumbnail;
    };
    bool isFlippingInProgress() const { return m_isFlippingInProgress; }
    void setIsFlippingInProgress(bool value) { m_isFlippingInProgress = value; }
    bool useBackgroundImage() const { return m_useBackgroundImage; }
    bool isAutoresizingInProgress() const { return m_isAutoresizingInProgress; }
    bool wantsOutletImageCustomization() const { return m_wantsOutletImageCustomization; }
    bool isExported() const { return m_isExported; }
    bool isBackgroundExported() const { return m_isBackgroundExported; }
    bool showCanvasExportInterface() const { return m_showCanvasExportInterface; }
    void setShowCanvasExportInterface(bool value) { m_showCanvasExportInterface = value; }
    bool disableValidationOfCapLines() const { return m_disableValidationOfCapLines; }
    void setDisableValidationOfCapLines(bool value) { m_disableValidationOfCapLines = value; }
    quint64 usage() const { return m_usage; }
    quint64 scaling() const { return m_scaling; }
    quint64 scissorsMode() const { return m_scissorsMode; }
    qint64 resizingMode() const { return m_resizingMode; }
    quint64 enabledMagnets() const { return m_enabledMagnets; }
    qint64 imageCustomizationSelector() const { return m_imageCustomizationSelector; }
    qint64 imageRenderingMode() const { return m_imageRenderingMode; }
    double displayScale() const { return m_displayScale; }
    const platform::Color& backgroundColor() const { return m_backgroundColor; }
    const std::shared_ptr<platform::Image>& backgroundImage() const { return m_backgroundImage; }
    double backgroundOffsetX() const { return m_backgroundOffsetX; }
    double backgroundOffsetY() const { return m_backgroundOffsetY; }
    quint64 gridSize() const { return m_gridSize; }
    const platform::Color& gridColor() const { return m_gridColor; }
    double layoutMagnetGutterWidth() const { return m_layoutMagnetGutterWidth; }
    double layoutMagnetGutterHeight() const { return m_layoutMagnetGutterHeight; }
    double layoutMagnetColumnWidth() const { return m_layoutMagnetColumnWidth; }
    double layoutMagnetRowHeight() const { return m_layoutMagnetRowHeight; }
    const GuideList& customLineMagnets() const { return m_customLineMagnets; }
    double capLeftPosition() const { return m_capLeftPosition; }
    double capRightPosition() const { return m_capRightPosition; }
    double capTopPosition() const { return m_capTopPosition; }
    double capBottomPosition() const { return m_capBottomPosition; }
    const ExporterSet& exporters() const { return m_exporters; }
    const std::shared_ptr<DLGroup>& rootGroup() const { return m_rootGroup; }
    void setRootGroup(const std::shared_ptr<DLGroup>& group) { m_rootGroup = group; }
    const std::shared_ptr<DLGroup>& activeGroup() const { return m_activeGroup; }
    const GraphicSet& selection() const { return m_selection; }
    const std::shared_ptr<DLGraphic>& templateGraphic() const { return m_templateGraphic; }
    void setTemplateGraphic(const std::shared_ptr<DLGraphic>& graphic) { m_templateGraphic = graphic; }
    const GraphicSet& invalidGraphics() const { return m_invalidGraphics; }
    const DLObjectSet<DLGroup>& groupsWaitingForContraction() const { return m_groupsWaitingForContraction; }
    const GraphicSet& graphicsWithPendingKeyChanges() const { return m_graphicsWithPendingKeyChanges; }

    // ---- undoable setters: each registers its inverse under its action name
    // and announces itself through the hooks; none compares with the old value
    // unless noted.
    void setName(const QString& name);
    void setActiveGroup(const std::shared_ptr<DLGroup>& group);
    // Returns at once for an equal set.
    void setSelection(const GraphicSet& selection);
    void setBackgroundColor(const platform::Color& color);
    void setBackgroundImage(const std::shared_ptr<platform::Image>& image);
    void setBackgroundOffsetX(double value);
    void setBackgroundOffsetY(double value);
    void setUseBackgroundImage(bool value);
    void setUsage(quint64 usage);
    void setScaling(quint64 scaling);
    void setIsAvailableAsSymbol(bool value);
    void setLayoutMagnetGutterWidth(double value);
    void setLayoutMagnetGutterHeight(double value);
    void setLayoutMagnetColumnWidth(double value);
    void setLayoutMagnetRowHeight(double value);
    void setIsExported(bool value);
    void setIsBackgroundExported(bool value);
    void setScissorsMode(quint64 mode);
    void setResizingMode(qint64 mode);
    void setWantsOutletImageCustomization(bool value);
    void setImageCustomizationSelector(qint64 value);
    void setImageRenderingMode(qint64 value);
    void setExporters(const ExporterSet& exporters);
    void setCustomLineMagnets(const GuideList& guides);

    // ---- setters without undo
    void setDisplayScale(double scale);
    bool isRetina() const;
    void setGridSize(quint64 size);
    void setGridColor(const platform::Color& color);
    void setEnabledMagnets(quint64 magnets);
    void setInvalidGraphics(const GraphicSet& graphics);

    // ---- nine-slice caps: four lines in root-group coordinates (y up), the
    // insets derived from them for the scissors mode in force
    // The control's rectangle in root-group coordinates: the whole canvas, or
    // for a control-state canvas the control inside the origin's margins; y is
    // always its bottom edge.
    platform::Rect controlRectInRootGroupSpace() const;
    // All four insets 0.
    void setDefaultCapPositions();
    // Each stores the value as given, registers its inverse once per undo
    // group and line ("Change cap inset"), and tells the desk, which copies
    // the caps to the canvases sharing them with this one.
    void setCapLeftPosition(double value);
    void setCapRightPosition(double value);
    void setCapTopPosition(double value);
    void setCapBottomPosition(double value);
    // Drag of one line of a pair: `fixed` stays, `dragged` is where the mouse
    // puts the other. Rounds and clamps both into the control rectangle, keeps
    // them one apart, stores them in order and answers where the dragged one went.
    double setVerticalCap1(double fixed, double dragged);
    double setHorizontalCap1(double fixed, double dragged);
    // Insets from the edges of the control rectangle, stored as positions.
    void setCapTopEffectivePosition(double inset);
    void setCapBottomEffectivePosition(double inset);
    void setCapLeftEffectivePosition(double inset);
    void setCapRightEffectivePosition(double inset);
    // Insets in force: 0 unless the scissors mode has the pair's bit
    // (1 left and right, 2 top and bottom).
    double capTopEffectivePosition() const;
    double capLeftEffectivePosition() const;
    double capBottomEffectivePosition() const;
    double capRightEffectivePosition() const;
    bool hasZeroCaps() const;
    // The four effective insets together, for a resizable image's cap insets.
    struct EdgeInsets {
        double top = 0;
        double left = 0;
        double bottom = 0;
        double right = 0;
    };
    EdgeInsets capEdgeInsets() const;
    // After the control rectangle changed from `original`: every line keeps
    // its distance from its own edge, a crossed pair becomes two adjacent
    // lines. Stores nothing during undo or redo or while validation is disabled.
    void validateCapPositionsUsingOriginalControlRect(const platform::Rect& original);
    // The cap handle the canvas view drags (drawn highlighted), or none.
    const std::shared_ptr<DLMoveCapInsetGizmo>& draggedCapInsetGizmo() const { return m_draggedCapInsetGizmo; }
    void setDraggedCapInsetGizmo(const std::shared_ptr<DLMoveCapInsetGizmo>& gizmo) { m_draggedCapInsetGizmo = gizmo; }

    // ---- handles and snapping targets
    // The handle under the mouse, or null (plain store).
    const std::shared_ptr<DLGizmo>& hoveredGizmo() const { return m_hoveredGizmo; }
    void setHoveredGizmo(const std::shared_ptr<DLGizmo>& gizmo) { m_hoveredGizmo = gizmo; }
    // The snapping targets for the current drag.
    const std::vector<std::shared_ptr<DLStaticMagnet>>& staticMagnets() const { return m_staticMagnets; }
    void setStaticMagnets(const std::vector<std::shared_ptr<DLStaticMagnet>>& magnets) { m_staticMagnets = magnets; }
    // Empties them and clears the used flag of every guide line.
    void clearStaticMagnets();
    // (DLCanvasSnapping.cpp) Rebuilds the targets for a drag of the graphic
    // (none: the pointer alone): pixel grids, the sides inset by the stroke,
    // the guides, the proportional lines and the other graphics' magnets,
    // sorted by priority.
    void updateStaticMagnetsWithGraphic(const std::shared_ptr<DLGraphic>& graphic);
    // With leaveOutTheirOwn the graphics' own magnets are not made at all
    // (a selection dragged as one box never snaps to itself).
    void updateStaticMagnetsWithGraphics(const GraphicSet& graphics, bool leaveOutTheirOwn = false);
    // Empties the targets first; then the layout, app-icon, watch-icon
    // guides and the user guides while they are shown.
    std::vector<std::shared_ptr<DLStaticMagnet>> generalCanvasMagnets();
    // Each empty while its guide is switched off.
    std::vector<std::shared_ptr<DLStaticMagnet>> layoutMagnetMagnets() const;
    std::vector<std::shared_ptr<DLStaticMagnet>> iconMagnetMagnets() const;
    std::vector<std::shared_ptr<DLStaticMagnet>> watchIconMagnetMagnets() const;
    // Every shape, group and frame breadth first from the root group (each
    // group's shapes and groups, then its frames); hidden ones included.
    GraphicList allShapesAndGroupsAndFramesOuterFirst() const;

    // ---- hit testing (DLCanvasHitTesting.cpp); points in view space
    // The first handle under the point: variable handles, the selected
    // graphics' handles (topmost first), user guides, cap lines, the canvas's
    // resize handles, its title strip.
    std::shared_ptr<DLGizmo> gizmoAtPoint(platform::Point point, const DLCanvasTransformer& transformer);
    // Mode 2 shows all variables, mode 1 those the canvas's graphics use
    // directly or through the variables they use, any other mode none.
    bool isVariableVisible(const std::shared_ptr<DLVariable>& variable) const;
    // Answered by the active group: graphics outside it are never hit.
    // selectedHandlesMissed: gizmoAtPoint at this point just found none of
    // the selected graphics' handles (see DLGroup::graphicAtPoint).
    std::shared_ptr<DLGraphic> graphicAtPoint(platform::Point point, bool favorSelection,
                                              const DLCanvasTransformer& transformer,
                                              bool selectedHandlesMissed = false);
    std::shared_ptr<DLGraphic> nextGraphicAtPoint(platform::Point point, const DLCanvasTransformer& transformer);
    GraphicList graphicsIntersectingWithBezierPath(const platform::BezierPath& path,
                                                   const DLCanvasTransformer& transformer);

    // ---- the editing overlay (DLCanvasOverlay.cpp), drawn into the current
    // context in view space; nothing is kept between calls
    // The outlines of every graphic, clipped to the canvas unless selected.
    void drawShapeOutlinesWithTransformer(const DLCanvasTransformer& transformer);
    // The snap targets, the user guides (selected canvas) and the layout and
    // icon guides.
    void drawMagnetsWithTransformer(const DLCanvasTransformer& transformer);
    // The graphics' editing interface, the visible variables and the cap lines.
    void drawInterfaceWithTransformer(const DLCanvasTransformer& transformer);
    void drawVariable(const std::shared_ptr<DLVariable>& variable, const DLCanvasTransformer& transformer);
    void drawCapLines(const DLCanvasTransformer& transformer);
    void drawCustomLineMagnetsWithTransformer(const DLCanvasTransformer& transformer);
    void drawLayoutMagnetWithTransformer(const DLCanvasTransformer& transformer);

    // ---- guides
    bool areCustomLineMagnetsEnabled() const;
    bool isIconMagnetEnabled() const { return m_enabledMagnets & 1; }
    bool isRowsLayoutMagnetEnabled() const { return m_enabledMagnets & 2; }
    bool isColumnsLayoutMagnetEnabled() const { return m_enabledMagnets & 4; }
    bool isWatchIconMagnetEnabled() const { return m_enabledMagnets & 8; }
    bool areLayoutMagnetsEnabled() const { return isRowsLayoutMagnetEnabled() && isColumnsLayoutMagnetEnabled(); }
    void enableMagnet(quint64 kind);
    void setIconMagnetEnabled();
    std::shared_ptr<DLStaticMagnetLineCustom> addCustomLineMagnetWithLine(const DLLine& line);
    std::shared_ptr<DLStaticMagnetLineCustom> addCustomLineMagnetAtPosition(platform::Point point, bool horizontal);
    void removeCustomLineMagnet(const std::shared_ptr<DLStaticMagnetLineCustom>& guide);

    // ---- export
    bool hasValidExporters() const;
    // The relative paths its exporters write, in exporter order.
    QStringList exportedURLs();
    // File name → data of every exporter; empty when the delegate cancels.
    std::map<QString, QByteArray> exportedResourcesUsingRenderer(DLDocumentRenderer* renderer,
                                                                 DLCanvasExporterDelegate* delegate);
    // A small picture of the canvas for lists: drawn at the scale that fits
    // the canvas into 40 × 18 points, kept until the canvas's render
    // snapshot is dropped (every change end drops it). Null for an empty
    // canvas or one that cannot be drawn.
    platform::Bitmap thumbnail();
    static constexpr double kThumbnailWidth = 40;
    static constexpr double kThumbnailHeight = 18;

    // ---- selection state on the desk
    bool isInSelection() const;
    bool isUniquelySelected() const;
    bool isBeingEdited() const;

    // ---- inspector box keys ("isBoxVisible_<box>")
    platform::Value valueForUndefinedKey(const QString& key) const override;
    void setValueForUndefinedKey(const platform::Value& value, const QString& key) override;

    // ---- geometry: bounds in desk space, origin in model coordinates (y up)
    platform::Rect bounds() const { return m_bounds; }
    // Rounds the origin, ceils the size into 1…20000 ("Change Canvas Bounds");
    // a flipped canvas keeps its content attached to the top edge.
    void setBounds(const platform::Rect& bounds);
    platform::Size size() const { return m_bounds.size; }
    platform::Point position() const { return m_bounds.origin; }
    double width() const { return m_bounds.size.width; }
    double height() const { return m_bounds.size.height; }
    void setSize(const platform::Size& size);
    void setPosition(const platform::Point& position);
    void setWidth(double width);
    void setHeight(double height);
    void createFromPoint(platform::Point start, platform::Point end, bool square);
    platform::Point origin() const;
    // Coalesces per undo group ("Move Graphic"); moves nothing on the canvas.
    void setOrigin(const platform::Point& origin);
    // Undoable ("Change Y Axis Orientation"); no-op for the current value.
    void setIsFlipped(bool flipped);
    // 0 custom, 1 the target platform's native corner, 2 the other platform's
    // corner; derived from origin, orientation and the document's target.
    qint64 originType() const;
    // Moves the origin to the chosen corner and flips accordingly ("Change Origin").
    void setOriginType(qint64 type);
    platform::Size pixelSize() const;

    // ---- graphic queries
    // Every graphic under the root group, breadth first; a group's frames
    // follow the group directly.
    GraphicList allGraphics() const;
    GraphicList allShapes() const;
    GraphicList allGroups() const;
    GraphicList allFrames() const;
    GraphicList allNonHiddenShapes() const;
    GraphicList allNonHiddenGraphics() const;
    GraphicList allVisibleGraphics() const;
    GraphicList allNonHiddenGroupsAndFrames() const;
    std::shared_ptr<DLGraphic> topmostGraphicWithTextContent() const;
    bool hasTextOrImage() const;

    // ---- selection, active group and structure commands
    void selectGraphic(const std::shared_ptr<DLGraphic>& graphic);
    void groupGraphics(const GraphicSet& graphics);
    void groupSelection();
    void ungroupGroup(const std::shared_ptr<DLGroup>& group);
    void ungroupSelection();
    void bringToFront(const GraphicSet& graphics);
    void sendToBack(const GraphicSet& graphics);
    void bringForward(const GraphicSet& graphics);
    void sendBackward(const GraphicSet& graphics);
    void deleteGraphics(const GraphicSet& graphics);
    void deleteSelection();
    void replaceShape(const std::shared_ptr<DLGraphic>& shape, const GraphicList& shapes);
    // Moves the members of the set that sit in the root group.
    void moveGraphics(const GraphicSet& graphics, platform::Point offset);
    void lockAutoresizing();
    void unlockAutoresizing();

    // ---- change hooks
    void beginChanges();
    void endChanges();
    void graphicHasPendingKeyChange(const std::shared_ptr<DLGraphic>& graphic);
    void canvasWillChange();
    void canvasDidChange();
    void canvasWillChangeSize();
    void canvasDidChangeSize();
    void canvasWillChangeDisplaySize();
    void canvasDidChangeDisplaySize();
    void canvasWillChangeEntireContent();
    void canvasDidChangeEntireContent();
    void canvasWillChangeBackgroundImage();
    void canvasDidChangeBackgroundImage();
    void canvasWillChangeInterface();
    void canvasDidChangeInterface();
    void canvasSelectionWillChangeTo(const GraphicSet& selection);
    void canvasSelectionDidChangeTo(const GraphicSet& selection);
    void canvasWillChangeStructure();
    void canvasDidChangeStructure();
    void canvasWillChangeOtherSymbolProviderAttribute();
    void canvasDidChangeOtherSymbolProviderAttribute();
    void forceSelectionChange();
    void graphicWillChange(const std::shared_ptr<DLGraphic>& graphic);
    void graphicDidChange(const std::shared_ptr<DLGraphic>& graphic);
    void graphicWillChangeName(const std::shared_ptr<DLGraphic>& graphic, const QString& oldIdentifier,
                               const QString& newIdentifier);
    void graphicDidChangeName(const std::shared_ptr<DLGraphic>& graphic, const QString& oldIdentifier,
                              const QString& newIdentifier);
    void groupWillChangeContent(const std::shared_ptr<DLGroup>& group);
    void groupDidChangeContent(const std::shared_ptr<DLGroup>& group);
    void graphicWillChangeInterface(const std::shared_ptr<DLGraphic>& graphic);
    void graphicDidChangeInterface(const std::shared_ptr<DLGraphic>& graphic);
    void canvasWillChangeName();
    void canvasDidChangeName();
    void colorSpaceWillChange();
    void colorSpaceDidChange();
    void willChangeVariableUsage();
    void didChangeVariableUsage();

    // ---- passes of the document's outermost change end (overridable so
    // symbol and library handling can hook in).
    virtual void libraryDidChangeValuesOfItems(const DLObjectSet<DLLibraryItem>& items);
    virtual void libraryDidChangeUsageOfItems(const DLObjectSet<DLLibraryItem>& items);
    virtual void libraryDidChangeKindOfVariables(const DLObjectSet<DLLibraryItem>& variables);
    virtual void libraryDidChangeStructureOfClasses(const QStringList& itemClasses);
    // The canvases drawn by symbols on this canvas, directly or through the
    // canvases those draw in turn (itself excluded; cycles end the walk).
    DLObjectSet<DLCanvas> usedSymbolProviders() const override;
    virtual void symbolProvidersDidChange(const DLObjectSet<DLCanvas>& providers);
    virtual void updateDirtyAnchors();
    virtual void documentFinishedAllModelChanges();
    virtual void updateRenderer();
    // The canvas's current render snapshot (main thread): kept here by the
    // drawing floor (DLCanvasRenderer::rendererOfCanvas), which makes it on
    // first use after a change; updateRenderer drops it.
    const std::shared_ptr<const void>& cachedRenderer() const { return m_cachedRenderer; }
    void setCachedRenderer(std::shared_ptr<const void> renderer) { m_cachedRenderer = std::move(renderer); }
    // Drops the cached program and parameters, announced to the document.
    void invalidateSymbolCache() override;

    // ---- as a symbol provider (DLCanvasSymbolProvider.cpp)
    const ParameterList& symbolParameters() override;
    // The only frame among the parameter objects, or none.
    static std::shared_ptr<DLGraphic> symbolFrameForParameters(const std::vector<platform::ObjectPtr>& objects);
    std::shared_ptr<DLSymbolParameter> symbolFrameParameter() override;
    bool hasSymbolFrame() override { return symbolFrameParameter() != nullptr; }
    platform::Size symbolSize() override;
    platform::Point originConsideringFlipness() const override;
    // Compiled once per invalidation.
    std::shared_ptr<QBXBytecode> symbolBytecode();
    quint64 drawSymbolWithParameterValues(const platform::ValueDictionary& values, platform::Context& context,
                                          double displayScale, bool flipped) override;
    // 40 × 25 points, never enlarged.
    std::shared_ptr<platform::Image> symbolThumbnail() override;
    // Drops the thumbnail and the providers drawn directly (every content change).
    void dropSymbolContentCaches();
    // The document's pass after a target change of the code-generation settings.
    virtual void documentDidChangeCodeGenSetting();
    // Passed on from the library and the symbol registry.
    virtual void libraryItemDidChangeOldIdentifier(const QString& oldIdentifier, const QString& newIdentifier);
    virtual void willReplaceItem(const std::shared_ptr<DLLibraryItem>& item,
                                 const std::shared_ptr<DLLibraryItem>& replacement);
    // Per item, the number of shapes, frames and groups using it (a group
    // counts what its subtree uses); exporters are not counted.
    virtual DLCountedObjectSet<DLLibraryItem> countedSetOfUsedLibraryItems() const;
    virtual void didChangeSymbolProviderOldID(const DLSymbolProviderIDPtr& oldID, const DLSymbolProviderIDPtr& newID);
    virtual void didChangeSymbolProviderOldParameterIdentifier(const QString& oldIdentifier,
                                                               const QString& newIdentifier);
    // A canvas of the document became available / unavailable as a symbol.
    virtual void didAddSymbolProvider(const std::shared_ptr<DLCanvas>& provider);
    virtual void didRemoveSymbolProvider(const std::shared_ptr<DLCanvas>& provider);
    // Forwards the document's archive version to the root group.
    void migrateFromVersion(qint64 version);

    // ---- control templates (DLCanvasTemplates.cpp): each builder adds the
    // new graphic to the active group and answers it.
    using TemplateItem = std::shared_ptr<DLLibraryItem>;
    // A graphic of class T (a path graphic) placed on the bounds; unless the
    // text colour is the null item it shows "Title" in the iOS system font,
    // centred vertically.
    template <class T>
    std::shared_ptr<T> addGraphic(const platform::Rect& bounds, const TemplateItem& fill, const TemplateItem& stroke,
                                  double strokeWidth, const TemplateItem& textColor, double fontSize,
                                  const TemplateItem& shadow);
    std::shared_ptr<DLRoundedRectangle> addRectangleWithBounds(const platform::Rect& bounds, double radius,
                                                               const TemplateItem& fill, const TemplateItem& stroke,
                                                               double strokeWidth, const TemplateItem& textColor,
                                                               double fontSize);
    std::shared_ptr<DLOval> addOvalWithBounds(const platform::Rect& bounds, const TemplateItem& fill,
                                              const TemplateItem& stroke, double width, const TemplateItem& shadow);
    // The path is drawn in y-down canvas coordinates: a mirrored copy becomes
    // the graphic, the caller's path stays as it was.
    std::shared_ptr<DLBezier> addBezierPath(const platform::BezierPath& path, const TemplateItem& fill,
                                            const TemplateItem& stroke, double strokeWidth,
                                            const TemplateItem& shadow);
    // ---- end of control templates

    // ---- library usage, drawing-method parameters and moving between desks
    using LibraryItemSet = DLObjectSet<DLLibraryItem>;
    // The items used directly: every shape, group and frame, then every exporter.
    LibraryItemSet usedLibraryItems() const;
    // usedLibraryItems with everything those items use in turn.
    LibraryItemSet allTransitivelyUsedLibraryItems() const;
    // The items with everything they use in turn (each item, then what it uses).
    static LibraryItemSet withTransitivelyUsedLibraryItems(const LibraryItemSet& items);
    // Shapes, then frames, whose own items meet the set.
    GraphicList allShapesOrFramesUsingSomeOfLibraryItems(const LibraryItemSet& items) const;
    // Groups whose own attributes (not their children) use one of the items.
    GraphicList allGroupsUsingSomeOfLibraryItems(const LibraryItemSet& items) const;
    // The drawing method's parameters: root-level frames free of variables and
    // of governing frames, the library's parameter colours, gradients,
    // shadows and images this canvas uses, and the parameter variables the
    // graphics use; frames first unless framesShouldBeLast. Empty for a
    // control-state canvas.
    std::vector<platform::ObjectPtr> parametersForGraphics(const GraphicList& graphics, bool framesShouldBeLast) const;
    // The same from this canvas's usedLibraryItems and the variables the
    // graphics use (allVariablesTransitivelyUsedByGraphics), for a caller
    // that has them already.
    std::vector<platform::ObjectPtr> parametersForGraphics(bool framesShouldBeLast, const LibraryItemSet& usedItems,
                                                           const LibraryItemSet& variablesUsed) const;
    // Every item exactly of the class that the graphics use, directly or
    // through other items; each item is walked once, so shared chains cost
    // linear time and a cycle in a damaged file ends.
    static LibraryItemSet allLibraryItemsOfClass(const QString& className, const GraphicList& graphics);
    static LibraryItemSet allVariablesTransitivelyUsedByGraphics(const GraphicList& graphics);
    // Moves this canvas (decoded from a pasteboard or taken from another
    // document) onto the desk: a free canvas name, the graphics renamed within
    // the canvas and their library items merged into the library, the
    // exporters following, then appended to the desk (undoable).
    void importToDesk(const std::shared_ptr<DLDesk>& desk, const std::shared_ptr<DLLibrary>& library,
                      const std::vector<std::pair<QString, QString>>& libraryItemNameChanges);

    // ---- archive
    void encodeWithCoder(platform::KeyedArchiver& coder) const override;
    void initWithCoder(platform::KeyedUnarchiver& coder) override;

protected:
    void initWithDesk(const std::shared_ptr<DLDesk>& desk);

private:
    std::shared_ptr<DLCanvas> self() { return std::static_pointer_cast<DLCanvas>(shared_from_this()); }
    // What an inverse brings back: the content, or only what was selected (a
    // step of nothing else is undone and redone but is no edit of the document).
    enum class Undoes { Content, Selection };
    // Registers `inverse` as the undo of the coming change and names the step.
    void registerUndo(const QString& actionName, std::function<void(DLCanvas&)> inverse,
                      Undoes undoes = Undoes::Content);
    void setActionName(const QString& actionName);
    // Hook pairs a setter brackets its store with: wills in order, dids reversed.
    using Hook = void (DLCanvas::*)();
    struct HookPair {
        Hook will;
        Hook did;
    };
    template <class Store>
    void changeWithHooks(std::initializer_list<HookPair> hooks, Store&& store);
    void codeGenerationWillChange();
    void codeGenerationDidChange();
    void usageWillChange();
    void usageDidChange();
    void availabilityWillChange();
    void availabilityDidChange();
    void inspectorRefreshBegin();
    void inspectorRefreshEnd();
    void setCapPosition(double& field, double value, const QString& coalescingIdentifier,
                        void (DLCanvas::*setter)(double));
    bool isUsedAsSymbolInGeneratedLooksmithCode(DLObjectSet<DLCanvas>& visited) const;
    bool hasTextOrImage(DLObjectSet<DLCanvas>& visited) const;
    void applyDefaultCapPositions();
    QString nextGroupName() const;

    bool m_isAvailableAsSymbol = true;
    bool m_isFlipped = false;
    int m_flippedForCode = 0;
    bool m_isFlippingInProgress = false;
    bool m_useBackgroundImage = false;
    bool m_isAutoresizingInProgress = false;
    bool m_wantsOutletImageCustomization = true;
    bool m_isExported = true;
    bool m_isBackgroundExported = false;
    bool m_showCanvasExportInterface = false;
    bool m_disableValidationOfCapLines = false;
    QString m_name;
    QString m_identifier;
    quint64 m_usage = 1;
    quint64 m_scaling = 1;
    std::shared_ptr<DLGroup> m_rootGroup;
    std::shared_ptr<DLGroup> m_activeGroup;
    GraphicSet m_selection;
    quint64 m_scissorsMode = 0;
    std::weak_ptr<DLDesk> m_desk;
    std::shared_ptr<DLGraphic> m_templateGraphic;
    double m_displayScale = 0;
    platform::Color m_backgroundColor = platform::Color::whiteColor();
    std::shared_ptr<platform::Image> m_backgroundImage;
    double m_backgroundOffsetX = 0;
    double m_backgroundOffsetY = 0;
    quint64 m_gridSize = 5;
    platform::Color m_gridColor = platform::Color::colorWithWhite(0.25);
    GraphicSet m_invalidGraphics;
    double m_layoutMagnetGutterWidth = 20;
    double m_layoutMagnetGutterHeight = 20;
    double m_layoutMagnetColumnWidth = 100;
    double m_layoutMagnetRowHeight = 100;
    GuideList m_customLineMagnets;
    double m_capLeftPosition = 10;
    double m_capRightPosition = 230;
    double m_capTopPosition = 110;
    double m_capBottomPosition = 10;
    std::shared_ptr<DLMoveCapInsetGizmo> m_draggedCapInsetGizmo;
    qint64 m_resizingMode = 1;
    quint64 m_enabledMagnets = 0;
    qint64 m_imageCustomizationSelector = 0;
    qint64 m_imageRenderingMode = 0;
    ExporterSet m_exporters;
    DLObjectSet<DLGroup> m_groupsWaitingForContraction;
    GraphicSet m_graphicsWithPendingKeyChanges;
    std::shared_ptr<DLGizmo> m_hoveredGizmo;
    std::vector<std::shared_ptr<DLStaticMagnet>> m_staticMagnets;
    platform::Rect m_bounds{0, 0, 240, 120};
    // Symbol-provider caches (none until asked for).
    std::shared_ptr<QBXBytecode> m_cachedSymbolBytecode;
    std::shared_ptr<const void> m_cachedRenderer;
    platform::Bitmap m_thumbnail;
    bool m_hasThumbnail = false;
    std::optional<ParameterList> m_cachedSymbolParameters;
    std::shared_ptr<platform::Image> m_cachedSymbolThumbnail;
    mutable std::optional<DLObjectSet<DLCanvas>> m_cachedDirectSymbolProviders;
    // The providers the symbols on this canvas draw directly.
    const DLObjectSet<DLCanvas>& directSymbolProviders() const;

public:
    // For subclasses that stand in for canvases (tests): makes and initialises one.
    template <class C>
    static std::shared_ptr<C> make(const std::shared_ptr<DLDesk>& desk)
    {
        std::shared_ptr<C> canvas(new C());
        canvas->initWithDesk(desk);
        return canvas;
    }
};

using DLCanvasPtr = std::shared_ptr<DLCanvas>;
