#pragma once
// The canvas view: shows the selected desk of a document, each canvas as its
// background colour with its name above it, at the desk's zoom and offset,
// and runs the desk's menus and the zoom commands. Until the canvas
// renderer exists the canvases show no content of their own.
//
// The view is a logical document inside DLCanvasScrollView: its frame (the
// displayed desk plus the margins) is only numbers, and its widget is the
// size of the visible area, so a large desk at zoom 32 costs no more to show
// than a small one.
//
// Geometry: desk space has y up, as the view's own space; the desk's view
// settings hold the zoom Z (1 is 100 %) and the offset O, the desk point
// shown at the centre of the visible area, counted from the origin of the
// desk's bounds D. The view is as large as the displayed desk plus a margin M
// of half the visible area on each side, so every desk point can be scrolled
// to the centre; a desk point d is at view point d × Z + M, and the view's
// bounds origin is D's origin × Z, rounded. Inside a scroll view the scroll
// position follows the offset; alone, the view moves its bounds origin to
// show the offset at its centre.

#include "platform/Bitmap.h"
#include "platform/BezierPath.h"
#include "platform/Color.h"
#include "platform/Geometry.h"
#include "foundation/NRVNotificationCenter.h"
#include "platform/Services.h"
#include "model/editing/DLTransition.h"
#include "platform/Nib.h"
#include "platform/ui/Dragging.h"
#include "platform/ui/View.h"
#include "ui/sidebar/DLConnectionDestinationViewProtocol.h"

#include <QPointer>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

class DLBezier;
class DLCanvas;
class DLCanvasViewTransformer;
class DLGizmo;
class DLResizeCanvasGizmo;
class DLPathGraphic;
class DLDesk;
class DLDeskViewTransformer;
class DLGraphic;
class DLStaticMagnet;
class DLDocument;
class DLEditingTextView;
class DLMenuItemCanvasSize;
namespace platform {
class Context;
class MenuItem;
}
namespace platform::ui {
class Control;
class PopUpButton;
class TouchBar;
class TouchBarButton;
class TouchBarSegmentedControl;
class GroupTouchBarItem;
class PopoverTouchBarItem;
class ColorPickerTouchBarItem;
}
class DLRegion;
class DLRegionManager;
struct DLCanvasFrame;
class DLTextureStore;

class QColorSpace;

class DLCanvasView : public platform::ui::View,
                     public DLTransitionDelegate,
                     public DLConnectionDestinationViewProtocol,
                     public platform::ui::DraggingDestination,
                     public platform::NibObject {
    Q_OBJECT

public:
    explicit DLCanvasView(const platform::Rect& frame = platform::Rect(), QWidget* parent = nullptr);
    ~DLCanvasView() override;

    // The zoom's limits and the steps zoomIn and zoomOut walk.
    static constexpr double kMinimumZoom = 0.25;
    static constexpr double kMaximumZoom = 32;
    static constexpr double kZoomSteps[] = {0.25, 0.5, 1, 2, 4, 6, 8, 12, 16, 24, 32};
    // How long a zoom step or a focus animates, in seconds.
    static constexpr double kZoomDuration = 0.2;

    std::shared_ptr<DLDocument> document() const { return m_document.lock(); }
    void setDocument(const std::shared_ptr<DLDocument>& document);
    std::shared_ptr<DLDesk> desk() const { return m_desk.lock(); }
    void setDesk(const std::shared_ptr<DLDesk>& desk);
    qint64 displayMode() const { return m_displayMode; }
    // Stores the mode and gives it to every tile cache; the caller refreshes.
    void setDisplayMode(qint64 mode);

    // ---- tile caches (one per canvas of the desk, keyed by the canvas key) ----
    // Where the caches keep their tiles' pixels. The view starts with a
    // raster store; a store set later serves the caches made afterwards, so
    // it is set before the view gets a desk.
    const std::shared_ptr<DLTextureStore>& textureStore() const { return m_textureStore; }
    void setTextureStore(std::shared_ptr<DLTextureStore> store);
    const std::map<quint64, std::unique_ptr<DLRegionManager>>& canvasRegionManagers() const
    {
        return m_canvasRegionManagers;
    }
    DLRegionManager* regionManagerForCanvas(const DLCanvas& canvas) const;
    // Drops the caches of canvases that left the desk and makes one (display
    // mode, colour space, canvas, zoom) for each new canvas.
    void updateRegionsWithCurrentDeskCanvases();
    // targetZoom × the backing scale factor to every cache.
    void updateRegionManagerZooms();
    void updateRegionManagerDisplayModes();
    void updateRegionManagerColorSpace();
    // The colour space the window is drawn in, as Qt reports it for the
    // window's surface; sRGB when it reports none or one we do not know.
    platform::ColorSpace windowColorSpace() const;
    static platform::ColorSpace colorSpaceForSurface(const QColorSpace& space);
    // Device pixels per point of the window's screen (1 without a window).
    virtual double backingScaleFactor() const;
    // The window moved to a screen of another scale factor or colour profile.
    void windowDidChangeBackingProperties();
    void windowDidChangeScreenProfile();
    void viewDidMoveToWindow() override;

    // ---- zoom and position (the desk's view settings) ----
    double zoom() const;
    void setZoom(double zoom);
    // Clamped to 0 … the desk bounds' width and height; an axis on which the
    // desk has no extent keeps 0; non-finite values are ignored.
    platform::Point offset() const;
    void setOffset(platform::Point offset);
    // One step in or out (then the hover state follows the mouse); 100 %.
    void zoomIn();
    void zoomOut();
    void zoomActual();
    // Walks the zoom steps: ±n steps from a zoom on a step; from between two
    // steps the first goes to the neighbour in that direction. About the
    // mouse while Option is held, else about the middle. Animated.
    void zoomBy(double steps);
    // Heads for the zoom and offset (whole points) over the duration; with
    // Option held only the zoom moves. A running animation is retargeted.
    void animateToZoom(double zoom, platform::Point offset, double duration);
    const std::shared_ptr<DLTransition>& transition() const { return m_transition; }
    // The timer and clock of the view's animations (by default the
    // installed ones: the event loop's timer, the monotonic clock).
    void setTransitionTiming(DLTransitionTimerFactory timers, DLTransitionClock clock);
    void stopTransition();
    void transitionDidChangeValues(DLTransition& transition, const DLTransitionValues& values) override;
    void transitionDidFinish(DLTransition& transition) override;
    // The power of two at or below the zoom (clamped to the limits first).
    static double bestZoomForZoom(double zoom);
    // The largest power of two at which the desk fits the visible area,
    // centred, at once; nothing for a desk without width or height.
    void zoomToFitDesk();
    // ---- focus: animated moves that bring something to the middle ----
    // A point of the canvas given in fractions of its size (0 … 1).
    void focusOnNormalizedPoint(platform::Point point, const std::shared_ptr<DLCanvas>& canvas, double duration);
    // Shows the canvas (showing its desk first when another one is shown).
    void focusOnCanvas(const std::shared_ptr<DLCanvas>& canvas, double duration = kZoomDuration);
    void focusOnCanvases(const std::vector<std::shared_ptr<DLCanvas>>& canvases, double duration);
    // A rect of the canvas (its whole rect when empty), never zooming in.
    void focusOnCanvasRect(const std::shared_ptr<DLCanvas>& canvas, const platform::Rect& rect, double duration);
    // A desk rect fitted into the visible area less 50 points each way.
    void focusOnRect(const platform::Rect& rect, bool onlyZoomOut, double duration);
    // The wheel: scrolls, or with Option steps the zoom about the mouse. A
    // burst of wheel events is handled in one loop; the event that ends it
    // is handled as usual afterwards. Trackpad scrolling waits while the
    // zoom animates.
    void scrollWheel(platform::ui::Event& event) override;
    // A pinch walks the zoom steps (one per 0.2 s animation).
    void magnifyWithEvent(platform::ui::Event& event) override;
    // The zoom controls (any may be missing; the pop-up is kept up to date
    // only when all three are there).
    void setZoomControls(platform::ui::PopUpButton* popUp, platform::ui::Control* zoomOut,
                         platform::ui::Control* zoomIn);
    // The pop-up's items: 25 % … 3200 % by powers of two, and the present
    // zoom as its own item where it lies between two; it is selected.
    void updateZoomButtons();
    static std::shared_ptr<platform::MenuItem> itemWithZoom(double zoom);
    void zoomPopUpButtonClicked(platform::ui::PopUpButton& sender);

    // ---- geometry ----
    // The size of the area the view is seen through: the enclosing scroll
    // view's document-visible rect, else the view's own frame.
    platform::Size visibleAreaSize() const;
    // Half the visible area, each side rounded (halves away from zero).
    platform::Size marginSize() const;
    // The desk bounds' size × zoom; zero without a desk.
    platform::Size displayedDeskSize() const;
    // The displayed desk plus the margin on each side: the view's frame size.
    platform::Size deskWithMarginSize() const;
    // The desk bounds' origin × zoom, rounded.
    platform::Point deskBoundsOrigin() const;

    // ---- conversions (a null canvas: desk coordinates) ----
    platform::Point viewPointForModelPoint(platform::Point point, const DLCanvas* canvas = nullptr) const;
    platform::Point modelPointForViewPoint(platform::Point point, const DLCanvas* canvas = nullptr) const;
    platform::Rect viewRectForModelRect(const platform::Rect& rect, const DLCanvas* canvas = nullptr) const;
    platform::Rect modelRectForViewRect(const platform::Rect& rect, const DLCanvas* canvas = nullptr) const;
    platform::BezierPath viewBezierPathForModelBezierPath(const platform::BezierPath& path,
                                                          const DLCanvas* canvas = nullptr) const;
    platform::BezierPath modelBezierPathForViewBezierPath(const platform::BezierPath& path,
                                                          const DLCanvas* canvas = nullptr) const;
    double viewLengthForModelLength(double length) const;
    double modelLengthForViewLength(double length) const;
    // What the conversions read from the view: the zoom and the margin. A
    // transformer reads them once for all the conversions of its use (a
    // hit test or a drawing pass makes thousands) and converts with the
    // same arithmetic as the view.
    struct ConversionScale {
        double zoom = 1;
        platform::Size margin;
    };
    ConversionScale conversionScale() const { return {zoom(), marginSize()}; }
    static platform::Point viewPointForModelPoint(platform::Point point, const DLCanvas* canvas,
                                                  const ConversionScale& scale);
    static platform::Point modelPointForViewPoint(platform::Point point, const DLCanvas* canvas,
                                                  const ConversionScale& scale);
    static platform::Rect viewRectForModelRect(const platform::Rect& rect, const DLCanvas* canvas,
                                               const ConversionScale& scale);
    static platform::Rect modelRectForViewRect(const platform::Rect& rect, const DLCanvas* canvas,
                                               const ConversionScale& scale);
    static platform::BezierPath viewBezierPathForModelBezierPath(const platform::BezierPath& path,
                                                                 const DLCanvas* canvas, const ConversionScale& scale);
    static platform::BezierPath modelBezierPathForViewBezierPath(const platform::BezierPath& path,
                                                                 const DLCanvas* canvas, const ConversionScale& scale);
    static double viewLengthForModelLength(double length, const ConversionScale& scale);
    static double modelLengthForViewLength(double length, const ConversionScale& scale);
    platform::Point viewPointForMouse() const { return mousePosition(); }
    // The pointer now, in this view's space; an overlay drawn from it is not
    // kept for later frames (the pointer moves without telling the view).
    platform::Point mousePosition() const;
    platform::Rect viewBounds() const { return bounds(); }
    // (While an overlay is drawn, the one it was sized to: Qt works the
    // visible region out anew on every call, and every graphic of a large
    // selection asks for it.)
    platform::Rect visibleViewRect() const { return m_visibleWhileDrawing ? *m_visibleWhileDrawing : visibleRect(); }
    // Desk-space shorthands of the conversions above.
    platform::Point viewPointForDeskPoint(platform::Point point) const { return viewPointForModelPoint(point); }
    platform::Point deskPointForViewPoint(platform::Point point) const { return modelPointForViewPoint(point); }
    platform::Rect viewRectForDeskRect(const platform::Rect& rect) const { return viewRectForModelRect(rect); }
    // The 10 × 10 square centred on the canvas origin's view point, at any zoom.
    platform::Rect originRectForCanvas(const DLCanvas& canvas) const;
    // The canvas of the desk nearest to a view point (distance in canvas
    // units, 0 inside); ties go to the earlier canvas; null without canvases.
    std::shared_ptr<DLCanvas> nearestCanvasToViewPoint(platform::Point point) const;
    // The topmost canvas of the desk under a view point, or null.
    std::shared_ptr<DLCanvas> canvasAtViewPoint(platform::Point point) const;

    // Made per use, never kept: they hold the view (and the canvas) only
    // while they live.
    std::unique_ptr<DLDeskViewTransformer> deskViewTransformer() const;
    std::unique_ptr<DLCanvasViewTransformer> canvasViewTransformerForCanvas(const std::shared_ptr<DLCanvas>& canvas) const;

    // The interaction state the transformers report (drags and hovering fill
    // them in as those arrive).
    bool isModifyingGraphics() const { return m_isModifyingGraphics; }
    bool isCreatingGraphics() const { return m_isCreatingGraphics; }
    bool isSelectingGraphics() const { return !(m_selectionRect == platform::Rect()); }
    std::shared_ptr<DLGraphic> hoveredGraphic() const { return m_hoveredGraphic.lock(); }
    std::shared_ptr<DLStaticMagnet> hoveredMagnet() const { return m_hoveredMagnet.lock(); }
    qint64 tool() const { return m_tool; }
    bool isSpacePressed() const { return m_isSpacePressed; }
    // The zoom an animation heads for; tiles are made for it.
    double targetZoom() const { return m_targetZoom; }
    void setTargetZoom(double zoom);

    // ---- cursors ----
    // The cursor over the whole visible area, or none; another one rebuilds
    // the cursor rectangles, the same one again does nothing.
    const std::optional<platform::Cursor>& hoverCursor() const { return m_hoverCursor; }
    void setHoverCursor(const std::optional<platform::Cursor>& cursor);
    // The pointing hand over the origin square of the single selected canvas
    // while its origin marker shows, then the hover cursor over the visible rect.
    void setCursorRects();
    void resetCursorRects() override;
    // Whether the origin marker of the single selected canvas shows: not on
    // a canvas whose origin is locked; with a selection, only while the
    // selected graphic (or the group holding it, unless it is a Bézier whose
    // points are edited) lies in no rotated or scaled group.
    bool isOriginVisible() const;
    // How often the cursor rectangles were rebuilt, for those who watch.
    int cursorRectBuildCount() const { return m_cursorRectBuilds; }

    // ---- connection cables of the bound document (DLCanvasViewMenus.cpp) ----
    // Begin does nothing; an update names the graphic under the cable when
    // the cable is over this view ("hoveredView"), else none; the end clears
    // it. The view redraws when the candidate changes.
    void connectionBegin(const NRVNotification& notification);
    void connectionUpdate(const NRVNotification& notification);
    void connectionEnd(const NRVNotification& notification);
    int connectionNotificationCount() const { return m_connectionNotificationCount; }
    // The graphic the cable points at (the overlay outlines it), or none.
    std::shared_ptr<DLGraphic> hoveredConnectionCandidateGraphic() const
    {
        return m_hoveredConnectionCandidateGraphic;
    }
    // What a cable at a view point targets: the frontmost visible shape
    // under it on any canvas of the desk, else a frame, never a group;
    // none outside the visible rect.
    std::shared_ptr<DLGraphic> graphicForConnectionAtPoint(platform::Point point) const;
    // The destination side of a cable (the argument points are ignored where
    // the live mouse position decides, as the cable follows the mouse).
    platform::BezierPath connectionDestinationPathAtPoint(platform::Point point) override;
    int preferredTypeFromTypes(const std::vector<int>& types, platform::Point point) override;
    bool canUseLibraryItemOfTypes(const std::vector<int>& types, platform::Point point) override;
    // Pops up the menu of the graphic's attributes that take one of the types.
    void useLibraryItem(const std::shared_ptr<DLLibraryItem>& item, const std::vector<int>& types,
                        platform::Point point) override;
    bool overlayWindowShouldDrawDestinationPath() override { return true; }
    // The attribute menu (built, not shown): one item per attribute of the
    // graphic that takes one of the types, separators after the ends of the
    // attribute groups, the connected icon where the attribute already holds
    // a variable, colour, gradient, shadow or image.
    std::shared_ptr<platform::Menu> attributeConnectionMenu(const std::shared_ptr<DLGraphic>& graphic,
                                                            const std::shared_ptr<DLLibraryItem>& item,
                                                            const std::vector<int>& types);
    // Binds the chosen item (or a new one made from the attribute's value,
    // whose editor then opens) to the attribute, in one change.
    void connectionMenuDidSelect(platform::MenuItem& item);
    // The icon names of the attribute menu's items.
    static QString connectedAttributeIconName();
    static QString unconnectedAttributeIconName();

    // ---- file and pasteboard drops (DLCanvasViewMenus.cpp) ----
    // The view takes drags of the types the importers read; a drop imports
    // onto the canvas under the mouse at the model point, or, outside every
    // canvas, with no canvas at the view point.
    void registerForImportDrops();
    platform::ui::DragOperation draggingEntered(platform::ui::DraggingInfo& info) override;
    platform::ui::DragOperation draggingUpdated(platform::ui::DraggingInfo& info) override;
    bool prepareForDragOperation(platform::ui::DraggingInfo& info) override;
    bool performDragOperation(platform::ui::DraggingInfo& info) override;

    // Shows the canvas a symbol draws: its desk selected, the canvas alone
    // selected with nothing on it selected, the canvases shown. The sender's
    // represented object is the symbol; nothing without a provider.
    void focusOnSymbol(const platform::MenuItem& sender);

    // ---- touch bar (DLCanvasViewTouchBar.cpp) ----
    // The bars of the interface file "DLCanvasTouchBar" (loaded with the
    // view) and the controls on them; the window shows touchBar() while
    // the canvases are up.
    struct TouchBarOutlets {
        std::shared_ptr<platform::ui::TouchBar> touchBar;
        std::shared_ptr<platform::ui::TouchBar> touchBarForDesk;
        std::shared_ptr<platform::ui::TouchBar> touchBarForSingleCanvas;
        std::shared_ptr<platform::ui::TouchBar> touchBarForMultipleCanvases;
        std::shared_ptr<platform::ui::TouchBar> touchBarForCanvasSettings;
        std::shared_ptr<platform::ui::TouchBar> touchBarForShapeActions;
        std::shared_ptr<platform::ui::TouchBar> touchBarForBezierEditing;
        std::shared_ptr<platform::ui::GroupTouchBarItem> touchBarLeftGroup;
        std::shared_ptr<platform::ui::GroupTouchBarItem> touchBarCenterGroup;
        std::shared_ptr<platform::ui::PopoverTouchBarItem> touchBarDensityPopover;
        std::shared_ptr<platform::ui::PopoverTouchBarItem> createShapePopover;
        std::shared_ptr<platform::ui::PopoverTouchBarItem> arrangePopover;
        std::shared_ptr<platform::ui::PopoverTouchBarItem> shapeAlignPopover;
        std::shared_ptr<platform::ui::ColorPickerTouchBarItem> colorPicker;
        QPointer<platform::ui::TouchBarSegmentedControl> touchBarZoomControl;
        QPointer<platform::ui::TouchBarSegmentedControl> touchBarDensityControl;
        QPointer<platform::ui::TouchBarButton> touchBarCreateCanvasButton;
        QPointer<platform::ui::TouchBarButton> touchBarCreateRectButton;
        QPointer<platform::ui::TouchBarButton> touchBarCreateOvalButton;
        QPointer<platform::ui::TouchBarButton> touchBarCreateTextButton;
        QPointer<platform::ui::TouchBarButton> touchBarCreatePolyButton;
        QPointer<platform::ui::TouchBarButton> touchBarCreateStarButton;
        QPointer<platform::ui::TouchBarButton> touchBarCreateBezierButton;
        QPointer<platform::ui::TouchBarButton> touchBarCreateFrameButton;
        QPointer<platform::ui::TouchBarSegmentedControl> touchBarArrangeControl;
        QPointer<platform::ui::TouchBarButton> touchBarToggleGridButton;
        QPointer<platform::ui::TouchBarButton> touchBarToggleVisibilityButton;
        QPointer<platform::ui::TouchBarButton> touchBarGroupShapesButton;
        QPointer<platform::ui::TouchBarButton> touchBarUngroupShapesButton;
        QPointer<platform::ui::TouchBarSegmentedControl> touchBarAlignVerticalControl;
        QPointer<platform::ui::TouchBarSegmentedControl> touchBarAlignHorizontalControl;
        QPointer<platform::ui::TouchBarSegmentedControl> touchBarAlignDistributeControl;
        QPointer<platform::ui::TouchBarButton> touchBarEditBezierButton;
        QPointer<platform::ui::TouchBarButton> touchBarEditTextButton;
        QPointer<platform::ui::TouchBarSegmentedControl> touchBarVertexSharpnessControl;
        QPointer<platform::ui::TouchBarButton> touchBarVertexDuplicateButton;
        QPointer<platform::ui::TouchBarButton> touchBarVertexMergeButton;
        QPointer<platform::ui::TouchBarButton> touchBarVertexExtendButton;
        QPointer<platform::ui::TouchBarButton> doneEditingButton;
    };
    const TouchBarOutlets& touchBarOutlets() const { return m_touchBar; }
    const std::shared_ptr<platform::ui::TouchBar>& touchBar() const { return m_touchBar.touchBar; }
    // Loads the interface file (the view's own awakeFromNib is skipped
    // meanwhile) and gives the items their pictures; the constructor calls it.
    void loadTouchBar();
    // Which bars the groups show, and "doneEditing" in the Escape key's
    // place while a graphic is edited.
    void updateTouchBar();
    // The colour picker shows the first selected canvas's background.
    void updateTouchBarCanvasSettings();
    // The shape-action items the selection allows.
    void updateTouchBarShapeActions();
    // The point commands the edited Bézier's selected points allow.
    void updateTouchBarVertexEditing();
    // Whether every graphic of the set is hidden (true for none).
    static bool isAllInSelectionHidden(const std::vector<std::shared_ptr<DLGraphic>>& graphics);
    void touchBarZoomControlTapped(platform::ui::TouchBarSegmentedControl& sender);
    void touchBarDensitySelected(platform::ui::TouchBarSegmentedControl& sender);
    void touchBarCreateCanvas();
    void touchBarPickedCanvasBackgroundColor(platform::ui::ColorPickerTouchBarItem& sender);
    void touchBarToggleGrid(platform::ui::TouchBarButton& sender);
    void touchBarCreateShape(platform::ui::TouchBarButton& sender);
    void touchBarArrangeCanvases(platform::ui::TouchBarSegmentedControl& sender);
    // Hides a selection that is not wholly hidden, else shows it; one change.
    void touchBarToggleShapeVisibility();
    void touchBarGroupSelection();
    void touchBarUngroupSelection();
    void touchBarAlign(platform::ui::TouchBarSegmentedControl& sender);
    void touchBarMakeVertexSharpOrRound(platform::ui::TouchBarSegmentedControl& sender);
    void touchBarDuplicateVertexAndOpenPath();
    void touchBarMergeVertexes();
    void touchBarExtendPath();
    void awakeFromNib() override;
    // Builds the interface file "DLCanvasTouchBar" for a view that owns it.
    static void buildTouchBarInterface(platform::NibLoader& nib);

    // ---- scroll mappings ----
    // The scroll point that shows the offset: (F − S) × O / D per axis, rounded.
    platform::Point scrollPointForOffset() const;
    // The offset a scroll point shows: B / (F − S) × D per axis (0 where the
    // desk or the scroll range has no extent).
    platform::Point offsetForScrollPoint(platform::Point scrollPoint) const;
    // Scrolls (or, alone, moves the bounds origin) to show the offset.
    void scrollToOffset();
    // After the clip view scrolled: takes the offset from the scroll point.
    void didScroll();
    // The desk point the next zoom keeps in place: by default the centre.
    platform::Point modelZoomingPointOfInterest() const { return m_modelZoomingPointOfInterest; }
    platform::Point viewZoomingPointOfInterest() const { return m_viewZoomingPointOfInterest; }
    void resetZoomingPointOfInterest();
    void zoomAboutMouseWhileOptionIsHeld();

    // ---- what the document asks ----
    // Brings what is shown up to date: redraw, cursor rectangles, preview canvas.
    void refresh();
    // Redraws, following the document's selected desk.
    void documentDidChange(const NRVNotification& notification);
    // A canvas resized or the desk's structure changed: new frame and bounds
    // origin, the offset kept inside the desk as it was.
    void adaptToCanvasResize();
    // After a zoom change: new frame and bounds origin, keeping the zooming
    // point of interest in place.
    void adaptToNewCanvasSize();
    void adaptToNewCanvases();
    void adaptToNewDeskDisplaySize();
    // The canvas graphics go to when no single canvas is selected: the
    // single selected one, else the one nearest the middle of the visible area.
    std::shared_ptr<DLCanvas> canvasForPreview() const { return m_canvasForPreview.lock(); }
    std::shared_ptr<DLCanvas> updateCanvasForPreview();

    // ---- commands ----
    // A new canvas of the item's size on the item's desk (the selected desk
    // when it names none), unless that desk refuses changes to its canvas
    // list; one change, the new canvas selected. The picture stays where it
    // was; a canvas of the shown desk is then brought to the middle.
    void addNewCanvas(const DLMenuItemCanvasSize& item);
    // Asks "Delete Canvas?" and deletes the canvases on confirmation, when
    // fewer than all are given and the desk allows it; otherwise beeps.
    void deleteCanvases(const std::vector<std::shared_ptr<DLCanvas>>& canvases);
    // What the delete key means now: the edited Bézier's selected points,
    // else the single selected canvas's selection, else the selected canvases.
    void deleteSelection();
    // Moves the selection of the single selected canvas by a model offset:
    // half with Option, tenfold with Shift, whole units when a selected
    // graphic prefers them; a selected frame's dependants stay (they follow
    // it) unless Command is held. One change, "Move Selection".
    void fineMoveSelectionByOffset(platform::Point offset);
    // A user guide on the single selected canvas (horizontal for tag 1) at
    // the visible middle of the canvas.
    void addCustomLineGuide(qint64 orientationTag);
    // Escape: leaves an entered group (unless editing) and picks the select tool.
    void cancelOperation();

    // ---- tools ----
    // The tool numbers (also the tags of the tool menu items and buttons).
    enum Tool : qint64 {
        ToolSelect = 0,
        ToolRectangle = 1,
        ToolRoundedRectangle = 2,
        ToolOval = 3,
        ToolText = 4,
        ToolPen = 5,
        ToolEdit = 6,
        ToolPolygon = 7,
        ToolStar = 8,
        ToolFrame = 9,
        ToolSymbol = 10,
        ToolCanvas = 12,
    };
    // The cursor a tool shows over the canvases; none for the select and
    // edit tools (the handles' cursors show), the arrow for a tool without
    // a drawing of its own.
    static std::optional<platform::Cursor> cursorForTool(qint64 tool);
    void setCursorForTool(qint64 tool);
    // Chooses a tool: the cursor always follows; a change posts
    // "DLCanvasViewToolDidChangeNotification" (object: the window, "tool").
    // The edit tool needs exactly one selected Bézier or text graphic and
    // is refused otherwise.
    void setTool(qint64 tool);
    // What is being edited in place (DLCanvasViewTextEditing.cpp). Each
    // switch runs in one change bracket of the single selected canvas. A
    // Bézier left with a single point (a pen click) is taken away: by
    // undoing its click while that is the last step, else by deleting it.
    std::shared_ptr<DLBezier> editedBezier() const { return m_editedBezier.lock(); }
    void setEditedBezier(const std::shared_ptr<DLBezier>& bezier);
    std::shared_ptr<DLPathGraphic> editedText() const { return m_editedText.lock(); }
    // Hides the editor until the next updateTextView.
    void setEditedText(const std::shared_ptr<DLPathGraphic>& text);
    // The one selected Bézier's points, the one selected text in place.
    void editBezier();
    void editText();
    // Places the editor upright over the edited text, centred on it, at the
    // zoom, styled like the text; hides it when no text is edited. Runs
    // with every refresh, so it follows changes, zooming and scrolling.
    void updateTextView();
    // The editor's text becomes the graphic's ("Change Text"), one undo
    // step per run of typing.
    void textDidChange();
    // The editor, made on first use (a child widget of the view).
    DLEditingTextView* textView();
    // After a document change: editing a graphic that is no longer on the
    // single selected canvas ends (the select tool).
    void endEditingOfGraphicsOffCanvas();
    // The document's target: macOS (1, 64) or iOS (2, 128, 4).
    bool isOSXTarget() const;
    bool isiOSTarget() const;
    // What a click with the canvas tool makes: 64 × 64 for macOS, else 50 × 50.
    platform::Size canvasSizeForCurrentTarget() const;
    // The symbol the symbol tool places (its provider canvas's ID).
    const QString& symbolProviderIDForNewSymbol() const { return m_symbolProviderIDForNewSymbol; }
    void setSymbolProviderIDForNewSymbol(const QString& identifier);
    // The symbol tool's preview: the provider's symbol drawn at the display
    // mode's scale into a bitmap of that many pixels (its size in points is
    // the pixel size over the screen's scale factor). A symbol too large for
    // the renderer's pixel limit is drawn smaller: it is only a preview.
    // Null when the provider no longer provides a symbol. Built once, kept
    // until erased.
    platform::Bitmap symbolProviderImage();
    // The preview's pixel size for a symbol size at a scale, and the scale
    // it is drawn at (lower than asked when the limit applies); an empty
    // size when there is nothing to draw.
    static std::pair<platform::Size, double> symbolPreviewPixelSize(platform::Size size, double scale);
    // The provider's symbol drawn in (0, 0, symbol size) of the context's
    // present space at its default frame, as a placed symbol shows it; cut
    // to that area when asked (a bitmap of that size needs no cut).
    static void drawSymbolOfProvider(platform::Context& context, DLCanvas& provider, double scale, bool clipToArea);
    void eraseSymbolProviderImage() { m_symbolProviderImage = platform::Bitmap(); }
    // Where the symbol preview is centred (view space).
    platform::Point symbolDrawingOffset() const { return m_symbolDrawingOffset; }

    // ---- hit testing (view points) ----
    std::unique_ptr<DLCanvasViewTransformer> selectedCanvasTransformer() const;
    bool isOriginAtPoint(platform::Point point) const;
    // Handles are found only with the select and edit tools: those of the
    // single selected canvas first, else any canvas's title strip.
    std::shared_ptr<DLGizmo> gizmoAtPoint(platform::Point point) const;
    // The canvas whose area holds the point (lower edges in, upper out):
    // the selected canvases first when preferred, then from the topmost.
    std::shared_ptr<DLCanvas> canvasAtPoint(platform::Point point, bool preferSelected) const;
    // noHandleAtPoint: gizmoAtPoint(point) was just asked, with the desk's
    // canvases and their selections as they are now, and found nothing.
    std::shared_ptr<DLCanvas> canvasWithGraphicOrGizmoAtPoint(platform::Point point,
                                                              bool noHandleAtPoint = false) const;
    // The canvas a click at the point is about.
    std::shared_ptr<DLCanvas> bestCanvasAtPoint(platform::Point point, bool noHandleAtPoint = false) const;
    void selectBestCanvasAtPoint(platform::Point point);
    // The canvas becomes the only selected one (none when null); left as it
    // is when it already is.
    void selectCanvasAlone(const std::shared_ptr<DLCanvas>& canvas);
    std::vector<std::shared_ptr<DLCanvas>> canvasesWithSelectedCanvasesFirst() const;
    static bool isResizeCanvasGizmo(const DLGizmo* gizmo);
    static bool isMoveCanvasGizmo(const DLGizmo* gizmo);
    static bool isResizeVariableGizmo(const DLGizmo* gizmo);
    static bool isMoveVariableGizmo(const DLGizmo* gizmo);
    static bool isMoveCustomLineMagnetGizmo(const DLGizmo* gizmo);
    static bool isMoveCapInsetGizmo(const DLGizmo* gizmo);
    bool isResizeCanvasGizmoAtPoint(platform::Point point) const { return isResizeCanvasGizmo(gizmoAtPoint(point).get()); }
    bool isMoveCanvasGizmoAtPoint(platform::Point point) const { return isMoveCanvasGizmo(gizmoAtPoint(point).get()); }
    bool isResizeVariableGizmoAtPoint(platform::Point point) const
    {
        return isResizeVariableGizmo(gizmoAtPoint(point).get());
    }
    bool isMoveVariableGizmoAtPoint(platform::Point point) const { return isMoveVariableGizmo(gizmoAtPoint(point).get()); }
    bool isMoveCustomLineMagnetGizmoAtPoint(platform::Point point) const
    {
        return isMoveCustomLineMagnetGizmo(gizmoAtPoint(point).get());
    }
    bool isMoveCapInsetGizmoAtPoint(platform::Point point) const
    {
        return isMoveCapInsetGizmo(gizmoAtPoint(point).get());
    }

    // ---- hovering ----
    // Recomputes the hovered handle and graphic, the cursor, the snapping
    // hint, the symbol preview's place and the origin highlight, then refreshes.
    void refreshHovers();
    bool isOriginHovered() const { return m_isOriginHovered; }
    // Stores the flag and redraws, only when it changes.
    void setIsOriginHovered(bool hovered);

    // ---- desk magnets of a canvas drag (DLCanvasViewCanvasDrags.cpp) ----
    // The magnets of the running canvas move or resize, in desk space;
    // empty outside those drags.
    const std::vector<std::shared_ptr<DLStaticMagnet>>& deskStaticMagnets() const { return m_deskStaticMagnets; }
    // Per canvas that stays put, eight infinite lines: its four edges (each
    // attracting the same side of the moving box), then the edges of the
    // canvas grown by the gaps (7 left and right, 16 below and above), each
    // attracting the opposite side. Sorted by priority.
    static std::vector<std::shared_ptr<DLStaticMagnet>>
    staticMagnetsForCanvases(const std::vector<std::shared_ptr<DLCanvas>>& canvases);
    // The other canvases' lines, the line where a side handle makes the
    // canvas square, and the edges of its content on the dragged sides; in
    // that order, unsorted.
    static std::vector<std::shared_ptr<DLStaticMagnet>>
    staticMagnetsForResizingCanvas(const std::shared_ptr<DLCanvas>& canvas, const DLResizeCanvasGizmo& gizmo);
    // The symbol tool's part of it: the preview's snapped centre over the
    // canvas under the mouse, or the not-allowed cursor where the symbol
    // cannot go.
    void refreshSymbolHover(platform::Point point);

    // ---- rendering (DLCanvasViewDrawing.cpp) ----
    // The desk's canvases in their order, the selected ones moved to the end
    // (drawn over the others), none of them while the style classes show.
    std::vector<std::shared_ptr<DLCanvas>> canvasesOrderedForRendering() const;
    // Asks each visible canvas's cache for the tiles of the visible area
    // (a canvas out of sight keeps the tiles it had) and has the missing
    // and dirty ones rendered before it returns.
    void renderRegions();
    const std::map<quint64, std::vector<std::shared_ptr<DLRegion>>>& canvasRegions() const { return m_canvasRegions; }
    // The frame of the visible area as the compositors draw it: tiles that
    // are ready, each canvas's scissor box, the overlay. Renders no tile.
    DLCanvasFrame frameForVisibleRect();
    // The frame drawn with cairo (the raster compositor).
    platform::Bitmap renderFrame();
    // Draws through an OpenGL layer (a child covering the visible area, its
    // tiles in OpenGL textures) instead of with cairo. Set before the view
    // gets a desk; without an OpenGL context the program cannot go on (the
    // fatal alert).
    void setUsesOpenGL(bool uses);
    bool usesOpenGL() const { return m_openGLLayer != nullptr; }
    QWidget* openGLLayer() const { return m_openGLLayer; }
    // The interface overlay: a bitmap of ceil(visible size × scale) pixels,
    // drawn in view space; null when nothing is visible.
    platform::Bitmap renderInterfaceOverlay();
    // The overlay's content, into the current context in view space: the
    // canvases' part (outlines, handles, grids, markers), then what lies
    // above all canvases (the rubber band, desk magnets, a cable's target).
    void drawInterfaceOverlay();
    void drawCanvasesInterfaceOverlay();
    void drawInterfaceOverlayAboveCanvases();
    bool hasInterfaceOverlayAboveCanvases() const;
    // The overlay for a frame. The canvases' part drawn last is kept while
    // nothing it shows can have changed since (no redisplay, no document
    // change, the same visible area and view state, the pointer not read),
    // and what lies above the canvases is drawn over a copy of it: a rubber
    // band's pass paints in its loop and again, without the band, for the
    // frame that follows.
    platform::Bitmap keptOrNewInterfaceOverlay();
    // Runs `draw` with a context on `bitmap` (visible area, view space).
    bool drawIntoOverlayBitmap(platform::Bitmap& bitmap, const std::function<void()>& draw);
    void drawCanvas(const std::shared_ptr<DLCanvas>& canvas);
    void drawGridForCanvas(const std::shared_ptr<DLCanvas>& canvas);
    void drawInteractionInterfaceForCanvas(const std::shared_ptr<DLCanvas>& canvas);
    // The symbol tool's preview of the provider, centred on the symbol
    // drawing offset and clipped to the canvas.
    void drawSymbolPreviewOnCanvas(const std::shared_ptr<DLCanvas>& canvas, const std::shared_ptr<DLCanvas>& provider);
    // The origin's axes and dot (and a cross-hair across the view when hovered).
    void drawOriginMarkerForCanvas(const DLCanvas& canvas);
    // The rubber band of a selection drag (view space); the zero rect: none.
    platform::Rect selectionRect() const { return m_selectionRect; }
    void setSelectionRect(const platform::Rect& rect);
    // The canvas a drag would drop onto, highlighted in place of the selection.
    std::shared_ptr<DLCanvas> targetCanvas() const { return m_targetCanvas.lock(); }
    void setTargetCanvas(const std::shared_ptr<DLCanvas>& canvas);
    // How many frames were drawn (painting, for those who watch).
    int frameCount() const { return m_frameCount; }

    // ---- events and drawing ----
    // Decides what a left press does and hands it to one drag or action
    // (reading the pointer and the held keys afresh at each test).
    void mouseDown(platform::ui::Event& event) override;
    // Every drag follows the mouse itself until the release.
    void mouseDragged(platform::ui::Event&) override {}
    void mouseUp(platform::ui::Event&) override {}
    void mouseMoved(platform::ui::Event& event) override;
    void mouseEntered(platform::ui::Event&) override {}
    void mouseExited(platform::ui::Event& event) override;
    void flagsChanged(platform::ui::Event& event) override;
    void keyDown(platform::ui::Event& event) override;
    void keyUp(platform::ui::Event& event) override;
    void doCommandBySelector(const QString& selector) override;
    std::shared_ptr<platform::Menu> menuForEvent(const platform::ui::Event& event) override;
    void drawRect(const platform::Rect& dirtyRect) override;
    bool isOpaque() const override { return true; }
    void setFrame(const platform::Rect& frame) override;
    bool acceptsFirstResponder() const override { return true; }
    // Presses handled by mouseDown, for those who watch the view (tests, tools).
    int mouseDownCount() const { return m_mouseDownCount; }

    // The colour around the canvases.
    static platform::Color deskBackgroundColor();

protected:
    bool event(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

    // ---- the drags a press starts (each follows the mouse until the
    // release; the loops themselves arrive with the drags) ----
    virtual void moveDesk(platform::ui::Event& event);
    virtual void moveCapInset(platform::ui::Event& event);
    virtual void moveCustomLineMagnet(platform::ui::Event& event);
    virtual void moveOrigin(platform::ui::Event& event);
    virtual void resizeVariable(platform::ui::Event& event, platform::Point point);
    virtual void moveVariable(platform::ui::Event& event, platform::Point point);
    virtual void editGraphicWithEvent(platform::ui::Event& event, platform::Point point);
    virtual void subselectByDragging(platform::ui::Event& event, platform::Point point);
    virtual void resizeCanvas(platform::ui::Event& event, platform::Point point);
    virtual void moveCanvas(platform::ui::Event& event, platform::Point point);
    virtual void createCanvasByDragging(platform::ui::Event& event, platform::Point point);
    virtual void selectCanvasesByDragging(platform::ui::Event& event, platform::Point point);
    virtual void selectByDragging(platform::ui::Event& event, platform::Point point);
    virtual void createByDragging(platform::ui::Event& event, platform::Point point);
    virtual void modifyGraphicWithEvent(platform::ui::Event& event, bool allowSelectionChange, bool onlyAllowMoving,
                                        platform::Point point, const std::shared_ptr<DLGizmo>& gizmo);
    virtual void modifyMultiselectionWithEvent(platform::ui::Event& event, bool allowSelectionChange,
                                               platform::Point point);
    // In-place text editing of a graphic opened by a double click (the
    // caret at the clicked character) or a triple click (all selected).
    virtual void beginTextEditingWithClick(const std::shared_ptr<DLPathGraphic>& text, int clickCount);

private:
    // A bare key that the document's Shapes menu shows for a tool picks that
    // tool; answers whether the key was one.
    bool chooseToolForKey(const platform::ui::Event& event);
    // Gives the creation menu's items their action on this view.
    void attachCanvasCreationActions(platform::Menu& menu);
    // Items that name an action but run nothing get one on this view.
    void targetUntargetedItems(platform::Menu& menu);
    // The single selected canvas's selection, first in canvas order; empty
    // without a single selected canvas.
    std::vector<std::shared_ptr<DLGraphic>> orderedSelection() const;
    // The touch bar's state that other operations set.
    void updateTouchBarGridAndExtendStates();
    void updateTouchBarDensity();
    void updateTouchBarCanvasToolBezel();
    // Frame size and bounds origin from the desk and zoom.
    void updateFrameAndBoundsOrigin();
    // The desk's bounds, or an empty rect without a desk.
    platform::Rect deskBounds() const;

    std::weak_ptr<DLDocument> m_document;
    std::weak_ptr<DLDesk> m_desk;
    std::weak_ptr<DLCanvas> m_canvasForPreview;
    qint64 m_displayMode = 2;
    qint64 m_tool = 0;
    double m_targetZoom = 1;
    std::optional<platform::Cursor> m_hoverCursor;
    int m_cursorRectBuilds = 0;
    int m_connectionNotificationCount = 0;
    bool m_isModifyingGraphics = false;
    bool m_isCreatingGraphics = false;
    platform::Rect m_selectionRect;
    std::weak_ptr<DLGraphic> m_hoveredGraphic;
    std::weak_ptr<DLStaticMagnet> m_hoveredMagnet;
    platform::Point m_modelZoomingPointOfInterest;
    platform::Point m_viewZoomingPointOfInterest;
    // The desk's bounds when the geometry was last adapted.
    platform::Rect m_lastDeskBounds;
    bool m_scrollingToOffset = false;
    std::shared_ptr<DLTextureStore> m_textureStore;
    std::map<quint64, std::unique_ptr<DLRegionManager>> m_canvasRegionManagers;
    std::map<quint64, std::vector<std::shared_ptr<DLRegion>>> m_canvasRegions;
    std::weak_ptr<DLCanvas> m_targetCanvas;
    std::shared_ptr<DLTransition> m_transition;
    DLTransitionTimerFactory m_transitionTimers;
    DLTransitionClock m_transitionClock;
    bool m_transitionFinished = false;
    QPointer<platform::ui::PopUpButton> m_zoomPopUpButton;
    QPointer<platform::ui::Control> m_zoomOutButton;
    QPointer<platform::ui::Control> m_zoomInButton;
    int m_frameCount = 0;
    // What the canvases' part of the overlay shows besides the document:
    // equal states and no redisplay or document change in between draw the
    // same pixels. (The rubber band, desk magnets and a cable's target are
    // drawn above the canvases, afresh for every frame.)
    struct OverlayState {
        quint64 generation = 0;
        platform::Rect visible;
        double scale = 0;
        double zoom = 0;
        platform::ColorSpace colorSpace{};
        const void* document = nullptr;
        const void* desk = nullptr;
        qint64 tool = 0;
        qint64 displayMode = 0;
        bool modifying = false;
        bool creating = false;
        bool originHovered = false;
        platform::Point symbolOffset;
        const void* hoveredGraphic = nullptr;
        const void* hoveredMagnet = nullptr;
        const void* targetCanvas = nullptr;
        friend bool operator==(const OverlayState&, const OverlayState&) = default;
    };
    OverlayState currentOverlayState() const;
    // Bumped by every redisplay and document change: a kept overlay is from
    // before them.
    quint64 m_overlayGeneration = 0;
    std::optional<OverlayState> m_keptOverlayState;
    platform::Bitmap m_keptOverlay;
    // Bumped whenever an overlay is newly kept: a kept overlay's pixels stay
    // as they are while it is kept, so an equal count means equal pixels.
    quint64 m_keptOverlayCount = 0;
    // Whether the overlay of the frame described last is the kept one itself
    // (nothing drawn above the canvases on a copy).
    bool m_frameOverlayIsKept = false;
    // The last frame composed: its pixels are drawn over for the next one
    // once nobody else holds them, or given again while the frame would be
    // composed from the same description, tile pixels and kept overlay
    // (nobody draws into a frame handed out).
    platform::Bitmap m_lastFrame;
    struct ComposedFrame;
    std::shared_ptr<const ComposedFrame> m_lastFrameComposedFrom;
    mutable bool m_drawingOverlay = false;
    std::optional<platform::Rect> m_visibleWhileDrawing;
    mutable bool m_overlayReadPointer = false;
    // Set while a redisplay changes only what lies above the canvases.
    bool m_redisplayKeepsCanvasesOverlay = false;
    // Each canvas's name as last laid out, by canvas key: an overlay lays a
    // name out again only when its text, font, colour or width changed.
    struct NameLabel;
    std::map<quint64, std::shared_ptr<NameLabel>> m_nameLabels;
    QPointer<QWidget> m_openGLLayer;
    // While the geometry is being changed in several steps, refreshes wait
    // for the end: tiles are asked for where the view ends up, not for the
    // places it passes on the way.
    class RefreshBatch {
    public:
        explicit RefreshBatch(DLCanvasView& view) : m_view(view) { ++m_view.m_refreshHold; }
        ~RefreshBatch();
        RefreshBatch(const RefreshBatch&) = delete;
        RefreshBatch& operator=(const RefreshBatch&) = delete;

    private:
        DLCanvasView& m_view;
    };
    int m_refreshHold = 0;
    bool m_refreshPending = false;
    // Tiles asked for while the document was being changed, rendered at the
    // change's end.
    bool m_renderAfterChange = false;
    void renderRegionsNow();
    // Marks the view and its OpenGL layer for redisplay.
    void redisplay();
    quint64 m_regionClientKey = 0;
    // Last member: its destruction ends every observation of the view.
    NRVObserver m_documentObserver;
    int m_mouseDownCount = 0;
    bool m_isSpacePressed = false;
    bool m_isOriginHovered = false;
    std::weak_ptr<DLBezier> m_editedBezier;
    std::weak_ptr<DLPathGraphic> m_editedText;
    QString m_symbolProviderIDForNewSymbol;
    platform::Bitmap m_symbolProviderImage;
    platform::Point m_symbolDrawingOffset;
    // In-place editing: the editor, the pen click whose undo step may take
    // its one-point Bézier away again, and the run of typing into the edited
    // text whose one undo step is on top.
    struct StepOnTop;
    void notePenClickBezier(const std::shared_ptr<DLBezier>& bezier);
    bool undoesPenClickOf(const DLBezier& bezier);
    QPointer<DLEditingTextView> m_textView;
    std::shared_ptr<StepOnTop> m_penClick;
    std::shared_ptr<StepOnTop> m_typingRun;
    bool m_endingOffCanvasEditing = false;
    std::vector<std::shared_ptr<DLStaticMagnet>> m_deskStaticMagnets;
    std::shared_ptr<DLGraphic> m_hoveredConnectionCandidateGraphic;
    TouchBarOutlets m_touchBar;
    std::optional<platform::NibObjects> m_touchBarObjects;
    bool m_ignoreAwakeFromNib = false;
    // The pointer in screen points (y up), as the canvas drags measure it.
    platform::Point screenMouseLocation() const;
};
