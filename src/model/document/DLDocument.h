#pragma once
// One open document: the library, the ordered desks with the selected desk,
// the code-generation settings, the style-class metadata, the view toggles,
// the undo manager and the change bracket with its recorders.
//
// The model half only: nothing here needs a display. What the document asks of
// its window goes through DLDocumentWindowSupport, created on first use.
//
// Conventions for model code built on it:
//  - Every change runs inside a change bracket: a will-recorder opens one, the
//    matching did-recorder records into changes() and closes it. Use
//    DLChangeBracket (RAII) for a plain bracket so an exception never leaves
//    the depth above 0.
//  - A setter registers its inverse with undoManager() (DLUndoManager's
//    registerCoalescedUndo for drag-driven properties) and names the action.
//  - Observers listen to "DLDocumentDidChangeNotification" (object: the
//    document) and read the record under "changes" in the user info.

#include "model/document/DLDocumentChanges.h"
#include "foundation/ObjectSet.h"
#include "model/library/DLLibrary.h"
#include "platform/ClassRegistry.h"
#include "platform/Object.h"
#include "platform/Value.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QUuid>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

class DLCanvas;
class DLCanvasExporterDelegate;
class DLCode;
class DLCodeWarning;
class DLDesk;
class DLDeskViewSettings;
class DLDocumentRenderer;
class DLDocumentWindowSupport;
class DLGradient;
class DLGraphic;
class DLImage;
class DLImportProgressController;
class DLMenuItemCanvasSize;
class DLSymbolProviderID;
class DLUndoManager;
class NRVObserver;
struct NRVNotification;

namespace platform {
class BezierPath;
class FileWrapper;
class Font;
class Pasteboard;
class Menu;
class MenuItem;
class NibObjects;
class UserDefaults;
struct Error;
}

class DLDocument : public platform::Object, public DLLibraryObserver {
    DL_OBJECT(DLDocument, platform::Object)

public:
    // Targets of code generation (one bit each).
    enum Target : quint64 {
        TargetOSXObjectiveC = 1,
        TargetIOSObjectiveC = 2,
        TargetIOSMonoTouch = 4,
        TargetJavaScript = 8,
        TargetHTMLCSS = 16,
        TargetSVG = 32,
        TargetOSXSwift = 64,
        TargetIOSSwift = 128,
        TargetAndroidJava = 256,
        TargetAndroidDrawables = 512,
    };
    // The two desktop targets (Objective-C and Swift for the desktop).
    static bool isMacTarget(quint64 target) { return target == TargetOSXObjectiveC || target == TargetOSXSwift; }

    // A new document: registered defaults, one desk holding one canvas, its
    // library. The change bracket opened here stays open until the window
    // set-up closes it (finishLoading()), so the initial state is announced as
    // one change.
    static std::shared_ptr<DLDocument> document();
    ~DLDocument() override;


    // The user defaults the document reads its defaults from and writes its
    // code-generation settings back to: the process's standard user defaults.
    static platform::UserDefaults& userDefaults();

    // ---- identity and loading -----------------------------------------------
    static QString windowNibName() { return QStringLiteral("DLDocument"); }
    static bool autosavesInPlace() { return true; }
    static QString defaultDisplayName() { return QStringLiteral("Looksmith"); }
    QUuid UUID() const { return m_uuid; }
    void setUUID(const QUuid& uuid) { m_uuid = uuid; }
    bool hasLoadedNib() const { return m_hasLoadedNib; }
    void setHasLoadedNib(bool loaded) { m_hasLoadedNib = loaded; }
    bool isDoneLoading() const { return m_hasLoadedNib; }
    // The headless stand-in of the window set-up (windowControllerDidLoadNib):
    // a headless user calls it once it has finished setting the document up.
    void finishLoading();
    QUrl fileURL() const { return m_fileURL; }
    // Announced as a metadata change.
    void setFileURL(const QUrl& url);
    QStringList virtualAttributes() const { return {}; }
    // The document is inspected (in the style-class view) with the style-class section only.
    bool wantsInspectorForProtocol(const QString& protocol) const
    {
        return protocol == QLatin1String("DLLooksmithProtocol");
    }

    // ---- defaults of a new document, read from the user defaults --------------
    static quint64 defaultOperatingSystem();
    static qint64 defaultMemoryManagement();
    static qint64 defaultIOSVersion();
    static qint64 defaultOSXVersion();
    static qint64 defaultSwiftVersion() { return 40; }
    static qint64 defaultColorPickerColorModel();
    static qint64 defaultResolutionBehavior();
    static QSet<QString> defaultVisibleInspectorBoxes();
    static QString defaultAuthorName();
    static QString defaultCompanyName();
    static QSet<QString> inspectorBoxesVisibleOnOpen();

    // ---- code-generation settings --------------------------------------------
    static const std::vector<quint64>& supportedTargets();
    static const std::vector<quint64>& supportedTargetsThatAlsoSupportLooksmiths();
    // The stored target when supported, else the first supported target.
    quint64 operatingSystem() const;
    void setOperatingSystem(quint64 target);
    bool supportsLooksmith() const;
    bool prefersPackageOverProject() const { return operatingSystem() == TargetAndroidJava; }
    bool isIOS7() const;
    qint64 memoryManagement() const { return m_memoryManagement; }
    void setMemoryManagement(qint64 value);
    qint64 iosVersion() const { return m_iosVersion; }
    void setIosVersion(qint64 value);
    qint64 osxVersion() const { return m_osxVersion; }
    void setOsxVersion(qint64 value);
    qint64 swiftVersion() const { return m_swiftVersion; }
    void setSwiftVersion(qint64 value);
    qint64 colorPickerColorModel() const { return m_colorPickerColorModel; }
    void setColorPickerColorModel(qint64 value);
    qint64 resolutionBehavior() const { return m_resolutionBehavior; }
    void setResolutionBehavior(qint64 value);
    bool shouldGenerateCode() const { return m_shouldGenerateCode; }
    void setShouldGenerateCode(bool value);

    // ---- style-class metadata --------------------------------------------------
    QString looksmithName() const { return m_looksmithName; }
    // Posts "DLDocumentDidChangeLooksmithNameNotification" before storing.
    void setLooksmithName(const QString& name);
    QString projectName() const { return m_projectName; }
    void setProjectName(const QString& name);
    QString packageName() const { return m_packageName; }
    void setPackageName(const QString& name);
    QString authorName() const { return m_authorName; }
    void setAuthorName(const QString& name);
    QString companyName() const { return m_companyName; }
    void setCompanyName(const QString& name);
    // looksmithName as an identifier with its first character capitalised.
    QString looksmithIdentifier() const;

    // ---- view toggles ------------------------------------------------------------
    bool drawGrid() const { return m_drawGrid; }
    void setDrawGrid(bool value);
    bool drawOutlinesOnly() const { return m_drawOutlinesOnly; }
    void setDrawOutlinesOnly(bool value);
    bool showCanvas() const { return m_showCanvas; }
    void setShowCanvas(bool value);
    bool usePixelGrid() const { return m_usePixelGrid; }
    void setUsePixelGrid(bool value) { m_usePixelGrid = value; }
    bool useGuides() const { return m_useGuides; }
    void setUseGuides(bool value) { m_useGuides = value; }
    bool showCustomGuides() const { return m_showCustomGuides; }
    void setShowCustomGuides(bool value);
    bool showContourOrientation() const { return m_showContourOrientation; }
    void setShowContourOrientation(bool value) { m_showContourOrientation = value; }
    qint64 variableShowMode() const { return m_variableShowMode; }
    void setVariableShowMode(qint64 value);
    qint64 displayMode() const { return m_displayMode; }
    void setDisplayMode(qint64 mode);
    // 1, 2, 3, 3 for display modes 0 to 3 (1 for any other mode).
    double scaleAccordingToDisplayMode() const;

    // ---- menu toggles: each flips its setting and answers the new check state ------
    bool toggleVariables();
    bool toggleShowContourOrientation();
    bool toggleCustomGuides();
    bool toggleGrid();
    bool toggleDrawOutlinesOnly();
    bool toggleUsePixelGrid();
    bool toggleUseGuides();
    // The check state each toggle shows for the current settings.
    bool isVariablesMenuItemOn() const { return m_variableShowMode != 0; }

    // ---- other state -------------------------------------------------------------
    const QSet<QString>& visibleInspectorBoxes() const { return m_visibleInspectorBoxes; }
    void setVisibleInspectorBoxes(const QSet<QString>& boxes);
    QSet<QString>& ignoredWarnings() { return m_ignoredWarnings; }
    bool isNewDocument() const { return m_isNewDocument; }
    void setIsNewDocument(bool value) { m_isNewDocument = value; }
    bool isGeneratingThumbnail() const { return m_isGeneratingThumbnail; }
    void setIsGeneratingThumbnail(bool value) { m_isGeneratingThumbnail = value; }
    qint64 exportResolutionType() const { return m_exportResolutionType == 0 ? 1 : m_exportResolutionType; }
    void setExportResolutionType(qint64 value) { m_exportResolutionType = value; }
    bool lastExportWasLooksmith() const { return m_lastExportWasLooksmith; }
    void setLastExportWasLooksmith(bool value) { m_lastExportWasLooksmith = value; }
    // The stored URL; else the one resolved from the stored bookmark relative to the document's file.
    QUrl lastExportURL();
    // Also stores the bookmark: the URL relative to the document's file when it has one.
    void setLastExportURL(const QUrl& url);
    QByteArray lastExportURLBookmark() const { return m_lastExportURLBookmark; }
    void setLastExportURLBookmark(const QByteArray& bookmark) { m_lastExportURLBookmark = bookmark; }
    // ---- symbol providers (DLDocumentSymbolProviders.cpp), main thread
    // Provider key → canvas; none until the first look-up after a change of
    // availability, names or desk and canvas lists.
    using SymbolProviderCache = QHash<QString, std::weak_ptr<DLCanvas>>;
    bool hasSymbolProviderCache() const { return m_symbolProviderCache.has_value(); }
    void invalidateSymbolProviderCache() { m_symbolProviderCache.reset(); }
    // Every canvas available as a symbol, in document order.
    std::vector<std::shared_ptr<DLCanvas>> allSymbolProviders() const;
    // A later canvas with the same key wins; an unavailable canvas is never found.
    std::shared_ptr<DLCanvas> symbolProviderWithIDKey(const QString& key);
    std::shared_ptr<DLCanvas> symbolProviderWithID(const std::shared_ptr<const DLSymbolProviderID>& providerID);
    // The providers the canvas may draw without a cycle: not itself, none
    // that draws it (directly or through others).
    DLObjectSet<DLCanvas> validSymbolProvidersForCanvas(const std::shared_ptr<DLCanvas>& canvas) const;
    // By canvas key; a canvas for which nothing is valid has no entry.
    QHash<platform::ObjectKey, DLObjectSet<DLCanvas>> validSymbolProvidersForCanvases(
        const std::vector<std::shared_ptr<DLCanvas>>& canvases) const;
    // Providers grouped by desk ("Symbol Providers Menu"); one desk gives its
    // "Desk Submenu" itself. Null set: every canvas.
    std::shared_ptr<platform::Menu> menuWithSymbolProviders(const DLObjectSet<DLCanvas>* providers) const;
    // Marks the shown code (the shown canvas's, or the style class) out of
    // date. A window that shows code gets it regenerated at once, with the
    // warnings; without one the code is regenerated when it is next read
    // (code(), warnings()), so a change no one looks at costs no code.
    void updateCode();
    // Replaces the cached renderer of the document.
    void updateRenderer();
    const std::shared_ptr<DLDocumentRenderer>& cachedRenderer() const { return m_cachedRenderer; }
    // What the code generator keeps per document between generations (the
    // rule engine's processor), opaque here: the model stands below the
    // generators. Lives with the document; only its generator replaces it
    // (main thread).
    const std::shared_ptr<void>& cachedCodeProcessor() const { return m_cachedCodeProcessor; }
    void setCachedCodeProcessor(std::shared_ptr<void> processor) { m_cachedCodeProcessor = std::move(processor); }
    // The import delegate of this document, created on first use.
    DLImportProgressController& importProgressController();
    // The document's plain progress window (a label and an animated bar),
    // made with the document from the interface file "DLProgressBar" and
    // kept for its life; none where no window layer registered that file.
    static const QString kProgressBarInterfaceName;
    const platform::NibObjects* progressBar() const { return m_progressBar.get(); }
    // The window side, created on first use (a no-op stand-in without a window).
    DLDocumentWindowSupport& windowSupport();
    // The window's inspector panel (null without a window).
    std::shared_ptr<platform::Object> inspectorController();

    // ---- model -------------------------------------------------------------------
    const std::shared_ptr<DLLibrary>& library() const { return m_library; }
    DLUndoManager& undoManager() const { return *m_undoManager; }
    const std::vector<std::shared_ptr<DLDesk>>& desks() const { return m_desks; }
    // Undoable ("Change Tabs"); keeps a selected desk inside the list. An
    // empty list (a damaged file) is replaced by one new desk with one canvas.
    void setDesks(const std::vector<std::shared_ptr<DLDesk>>& desks);
    const std::shared_ptr<DLDesk>& selectedDesk() const { return m_selectedDesk; }
    // Undoable ("Change Selected Tab"); a desk without selection gets its last
    // canvas selected. A desk outside the list selects the list's first desk.
    void setSelectedDesk(const std::shared_ptr<DLDesk>& desk);
    // The canvases of every desk, in desk order.
    std::vector<std::shared_ptr<DLCanvas>> allCanvases() const;
    // ---- what the style class holds (DLDocumentLooksmithSelection.cpp), read
    // by the rule engine's conversion; nothing is cached.
    // The canvases with a drawing or image method (usage bit 1 or 2) and
    // every canvas their symbols draw, directly or through other symbols, in
    // desk and canvas order.
    DLObjectSet<DLCanvas> canvasesUsedByLooksmith() const;
    // Whether one of those canvases takes a target frame (scaling 1).
    bool hasScalableCanvases() const;
    // The items, in their order, that the style class declares (usage 4)
    // or that something uses.
    template <class Item>
    static std::vector<std::shared_ptr<Item>> usedLibraryItemsFrom(const std::vector<std::shared_ptr<Item>>& items)
    {
        std::vector<std::shared_ptr<Item>> used;
        for (const auto& item : items)
            if (item && (item->usage() == DLLibraryItem::UsageStyleClass || item->isBeingUsed()))
                used.push_back(item);
        return used;
    }
    // The items, in their order, that the style class declares (usage 4).
    template <class Item>
    static std::vector<std::shared_ptr<Item>> globalLibraryItemsFrom(const std::vector<std::shared_ptr<Item>>& items)
    {
        std::vector<std::shared_ptr<Item>> global;
        for (const auto& item : items)
            if (item && item->usage() == DLLibraryItem::UsageStyleClass)
                global.push_back(item);
        return global;
    }
    // Whether a midpoint of one of the gradients lies off the centre between
    // its stops (by 0.001 or more), so generated code must mix colours.
    static bool hasNonLinearGradient(const std::vector<std::shared_ptr<DLGradient>>& gradients);
    // Empty while the style-class panel replaces the canvas, else the selected desk's selection.
    DLObjectSet<DLCanvas> selectedCanvases() const;
    std::shared_ptr<DLCanvas> singleSelectedCanvas() const;
    bool hasSingleSelectedCanvas() const;
    // Before a menu shows: enables the item by the predicate of its action and
    // sets the titles and states the current settings call for (grid,
    // display mode, code, library and preview toggles, view checks); a
    // canvas-size item of tag 1 for "addNewCanvas:" offers the size of the
    // single selected canvas, or 200 × 200 by default. Answers whether the
    // item is enabled.
    bool validateMenuItem(platform::MenuItem& item);

    // ---- selection sets and the predicates of the editing commands
    // (DLDocumentMenus.cpp). Computed on demand; nothing is cached.
    // The selected graphics of the single selected canvas that are neither
    // groups nor frames.
    DLObjectSet<DLGraphic> selectedShapes() const;
    // The selected graphics of the single selected canvas that are not frames.
    DLObjectSet<DLGraphic> selectedShapesAndGroups() const;
    bool hasShapeSelection() const;
    bool hasSelection() const;
    bool canCopySelection() const;
    bool canCutSelection() const;
    bool canDuplicateSelection() const;
    bool canDeleteSelection() const;
    bool canDuplicateSelectionInPlace() const;
    bool canEditSelection() const;
    bool canSharpenSelection() const;
    bool canAlignSelection() const;
    bool canFlipSelection() const;
    bool canGroupSelection() const;
    bool canChangeSelectionOrder() const;
    bool canBringToFrontSelection() const;
    bool canSendToBackSelection() const;
    bool canInsetOrExpandSelection() const;
    bool canConvertSelectionToSymbol() const;
    bool canUngroupSelection() const;
    bool canConvertSelectionToBezier() const;
    bool canConvertSelectionStrokeToBezier() const;
    bool canConvertSelectionTextToBezier() const;
    bool canPerformBooleanOperationOnSelection() const;
    bool canAddSymbol() const;

    // ---- arrangement commands (DLDocumentArrangement.cpp): each acts on the
    // single selected canvas (nothing without one) inside one change bracket,
    // so it is one change notification and one undo step, named after it.
    // The union of the selected shapes' and groups' canvas rectangles; with
    // one of them, united with the canvas rectangle (0, 0, width, height).
    platform::Rect boundingRectOfSelection() const;
    // One graphic aligns to the canvas ("Align to Canvas Top" and so on).
    void alignToTop();
    void alignToCenterVertically();
    void alignToBottom();
    void alignToLeft();
    void alignToCenterHorizontally();
    void alignToRight();
    // Equal gaps inside the reference rectangle, in the order of the centres.
    void distributeHorizontally();
    void distributeVertically();
    void bringToFront();
    void sendToBack();
    void bringForward();
    void sendBackward();
    // Segment 0 front, 1 forward, 2 back, 3 backward; any other nothing.
    void changeOrder(qint64 selectedSegment);
    // Nothing while the code panel has the keyboard focus.
    void group();
    void ungroup();
    // Tag 0 mirrors x ("Flip Vertically"), any other tag y ("Flip Horizontally").
    void flip(qint64 tag);
    // Tag 0 insets by 1, any other tag expands by 1; Shift held: by 10.
    void insetOrExpand(qint64 tag);
    // Every point of a Bézier being point-edited, else everything of the active group.
    void selectAll();
    // Appends and selects a new ordinary desk with one canvas (one change, one undo step).
    void addNewDesk();
    // Appends and selects a new control-template desk of the kind (1 to 13).
    void addNewDeskForControl(qint64 control);
    // Removes the desk unless it is the only one; a removed selected desk
    // hands the selection to the first remaining desk first.
    void removeDesk(const std::shared_ptr<DLDesk>& desk);
    // The desk's view settings, made on first request (zoom 1, offset at the
    // centre of the desk's bounds).
    std::shared_ptr<DLDeskViewSettings> viewSettingsForDesk(const std::shared_ptr<DLDesk>& desk);
    // Where the document's usage events go (none: dropped).
    using UsageEventSender = std::function<void(const QString& name, const platform::ValueDictionary& data)>;
    static void setUsageEventSender(UsageEventSender sender);
    // Sends a usage event through the installed sender (none: dropped).
    static void sendUsageEvent(const QString& name, const platform::ValueDictionary& data = {});
    // Every canvas learns that a canvas became available / unavailable as a symbol.
    void didAddSymbolProvider(const std::shared_ptr<DLCanvas>& canvas);
    void didRemoveSymbolProvider(const std::shared_ptr<DLCanvas>& canvas);

    // ---- conversions and boolean operations (DLDocumentConversions.cpp): each
    // acts on the single selected canvas (nothing without one) inside one
    // change bracket and names its undo step after it.
    // Every selected shape that gives an outline becomes a Bézier in its
    // place, keeping its name, style, anchor and z-place, and is selected
    // ("Convert <name> to Bezier", "Convert Shapes to Beziers"); a shape
    // whose outline is empty stays as it is.
    void convertSelectionToBezier();
    // The same with the stroke's outline; the Bézier is filled with the
    // stroke colour and has no stroke.
    void convertSelectionStrokeToBezier();
    // The same with the text's glyphs, filled with the font colour, and the
    // canvas view back on the select tool; no action name when no shape had glyphs.
    void convertSelectionTextToBezier();
    // Operation 0 union, 1 intersection, 2 difference over the selected
    // shapes of the active group, back to front; the result takes the
    // backmost's style, replaces them (unless Option is held) and is
    // selected ("Boolean Operation"). Difference cuts every later shape from
    // the backmost; open contours join a union only. An empty result beeps
    // and changes nothing.
    void booleanOperation(qint64 operation);
    // The paths combined pairwise by halves: (A0 op A1) op (A2 op A3); one
    // path is itself, none the empty path.
    static platform::BezierPath binaryApplyBooleanOperation(qint64 operation,
                                                            const std::vector<platform::BezierPath>& paths);
    // Every selected graphic moves its corners (a Bézier its points) onto the pixel grid.
    void sharpen();
    // Moves the selected graphics onto a new canvas of their size, right of
    // the desk's canvases, and puts a symbol of it where they were
    // ("Convert to Symbol", usage event "convert_to_symbol"). Nothing on a
    // desk whose canvases the user may not add or remove.
    void convertSelectionToSymbol();

    // ---- command menus and toggles (DLDocumentCommandMenus.cpp) --------------------
    // "Shapes Menu": the creation tools, choosing the canvas view's tool by tag.
    std::shared_ptr<platform::Menu> menuWithShapes();
    // "Combine Menu": Union, Intersection, Difference (tags 0 to 2), enabled
    // while a boolean operation can run.
    std::shared_ptr<platform::Menu> menuWithBooleans();
    // "Align Menu": align and distribute; with one selected graphic the
    // titles name the canvas and distributing is off. The small font only
    // when stylized.
    std::shared_ptr<platform::Menu> menuWithAlignmentsStylized(bool stylized);
    // The symbol providers menu whose canvas items arm the symbol tool (tag 10).
    std::shared_ptr<platform::Menu> menuWithSymbolProvidersForPlacing();
    // The tool of the sender's tag (tag 10 first arms the provider named by
    // its represented object); the sender shows on.
    void changeTool(platform::MenuItem& sender);
    void didSelectSymbol(platform::MenuItem& item) { changeTool(item); }
    // 1x -> 2x -> 3x -> infinite density -> 1x (modes 0, 1, 3, 2); any other mode goes to 0.
    static qint64 nextDisplayMode(qint64 mode);
    void toggleDisplayMode();
    // The font panel's conversion applied to the font of every selected
    // graphic that carries text ("Change Font"); a font with no model gives
    // the system font at the chosen size.
    using FontConversion = std::function<platform::Font(const platform::Font&)>;
    void changeFont(const FontConversion& convertFont);
    // Forwarded to the window.
    void deleteInCanvasView();
    void addNewCanvas(const DLMenuItemCanvasSize& item);
    void toggleDocumentCodePart();
    void toggleDocumentLibraryPart();
    void togglePreviewWindow();
    void toggleLock();
    bool togglePreviewAsDockTile(bool on);

    // ---- change bracket -------------------------------------------------------------
    void beginChanges();
    void endChanges();
    bool isBeingChanged() const { return m_changeDepth != 0; }
    quint64 changeDepth() const { return m_changeDepth; }
    void setChangeDepth(quint64 depth) { m_changeDepth = depth; }
    const DLDocumentChangesPtr& changes() const { return m_changes; }
    void setChanges(const DLDocumentChangesPtr& changes) { m_changes = changes; }

    // ---- recorders: will-operations open a bracket, did-operations record and close it ----
    void canvasWillChangeSelectionTo(const std::shared_ptr<DLCanvas>& canvas, const DLObjectSet<DLGraphic>& selection);
    void canvasDidChangeSelectionTo(const std::shared_ptr<DLCanvas>& canvas, const DLObjectSet<DLGraphic>& selection);
    void canvasWillChangeEntireContent(const std::shared_ptr<DLCanvas>& canvas);
    void canvasDidChangeEntireContent(const std::shared_ptr<DLCanvas>& canvas);
    void canvasWillChangeBackgroundImage(const std::shared_ptr<DLCanvas>& canvas);
    void canvasDidChangeBackgroundImage(const std::shared_ptr<DLCanvas>& canvas);
    void canvasWillChangeInterface(const std::shared_ptr<DLCanvas>& canvas);
    void canvasDidChangeInterface(const std::shared_ptr<DLCanvas>& canvas);
    void canvasWillChangeStructure(const std::shared_ptr<DLCanvas>& canvas);
    void canvasDidChangeStructure(const std::shared_ptr<DLCanvas>& canvas);
    void canvasWillChangeUsage(const std::shared_ptr<DLCanvas>& canvas);
    void canvasDidChangeUsage(const std::shared_ptr<DLCanvas>& canvas);
    void canvasWillChangeAvailabilityAsSymbol(const std::shared_ptr<DLCanvas>& canvas);
    void canvasDidChangeAvailabilityAsSymbol(const std::shared_ptr<DLCanvas>& canvas);
    void canvasWillChangeName(const std::shared_ptr<DLCanvas>& canvas);
    void canvasDidChangeName(const std::shared_ptr<DLCanvas>& canvas);
    void canvasWillChangeVariableUsage(const std::shared_ptr<DLCanvas>& canvas);
    void canvasDidChangeVariableUsage(const std::shared_ptr<DLCanvas>& canvas);
    void canvasWillChangeNameOfGraphic(const std::shared_ptr<DLCanvas>& canvas, const std::shared_ptr<DLGraphic>& graphic);
    void canvasDidChangeNameOfGraphic(const std::shared_ptr<DLCanvas>& canvas, const std::shared_ptr<DLGraphic>& graphic);
    void canvasWillChangeGraphic(const std::shared_ptr<DLCanvas>& canvas, const std::shared_ptr<DLGraphic>& graphic);
    void canvasDidChangeGraphic(const std::shared_ptr<DLCanvas>& canvas, const std::shared_ptr<DLGraphic>& graphic);
    void canvasWillChangeDisplaySize(const std::shared_ptr<DLCanvas>& canvas);
    void canvasDidChangeDisplaySize(const std::shared_ptr<DLCanvas>& canvas);
    void canvasWillChangeSize(const std::shared_ptr<DLCanvas>& canvas);
    void canvasDidChangeSize(const std::shared_ptr<DLCanvas>& canvas);
    void canvasWillChange(const std::shared_ptr<DLCanvas>& canvas);
    void canvasDidChange(const std::shared_ptr<DLCanvas>& canvas);
    void canvasWillChangeOtherSymbolProviderAttribute(const std::shared_ptr<DLCanvas>& canvas);
    void canvasDidChangeOtherSymbolProviderAttribute(const std::shared_ptr<DLCanvas>& canvas);
    void canvasWillInvalidateSymbolCache(const std::shared_ptr<DLCanvas>& canvas);
    void canvasDidInvalidateSymbolCache(const std::shared_ptr<DLCanvas>& canvas);
    void deskWillChangeSelectedCanvas(const std::shared_ptr<DLDesk>& desk);
    void deskDidChangeSelectedCanvas(const std::shared_ptr<DLDesk>& desk);
    void deskWillChangeStructure(const std::shared_ptr<DLDesk>& desk);
    void deskDidChangeStructure(const std::shared_ptr<DLDesk>& desk);
    void deskWillChangeName(const std::shared_ptr<DLDesk>& desk);
    void deskDidChangeName(const std::shared_ptr<DLDesk>& desk);
    void desksWillChange();
    void desksDidChange();
    void selectedDeskWillChange();
    void selectedDeskDidChange();
    void metadataWillChange();
    void metadataDidChange();
    void codeGenerationAttributeWillChange();
    void codeGenerationAttributeDidChange();
    void looksmithModeWillChange();
    void looksmithModeDidChange();
    void beginInspectorRefresh();
    void endInspectorRefresh();
    // Passed on to every canvas; no bracket, nothing recorded.
    void symbolProviderDidChangeOldID(const std::shared_ptr<const DLSymbolProviderID>& oldID, const std::shared_ptr<const DLSymbolProviderID>& newID);

    // ---- library observer ------------------------------------------------------------
    void libraryBeginChanges(DLLibrary& library) override;
    void libraryEndChanges(DLLibrary& library) override;
    void libraryWillChangeStructureOfClass(DLLibrary& library, const QString& itemClass) override;
    void libraryDidChangeStructureOfClass(DLLibrary& library, const QString& itemClass) override;
    void libraryWillChangeUsageStructure(DLLibrary& library) override;
    void libraryDidChangeUsageStructure(DLLibrary& library) override;
    void libraryWillChangeNameOfItem(DLLibrary& library, const std::shared_ptr<DLLibraryItem>& item) override;
    void libraryDidChangeNameOfItem(DLLibrary& library, const std::shared_ptr<DLLibraryItem>& item) override;
    void libraryWillChangeValueOfItem(DLLibrary& library, const std::shared_ptr<DLLibraryItem>& item) override;
    void libraryDidChangeValueOfItem(DLLibrary& library, const std::shared_ptr<DLLibraryItem>& item) override;
    void libraryWillChangeColorsHierarchy(DLLibrary& library) override;
    void libraryDidChangeColorsHierarchy(DLLibrary& library) override;
    void libraryWillChangeUsageOfItem(DLLibrary& library, const std::shared_ptr<DLLibraryItem>& item) override;
    void libraryDidChangeUsageOfItem(DLLibrary& library, const std::shared_ptr<DLLibraryItem>& item) override;
    void libraryWillChangeKindOfVariable(DLLibrary& library, const std::shared_ptr<DLLibraryItem>& variable) override;
    void libraryDidChangeKindOfVariable(DLLibrary& library, const std::shared_ptr<DLLibraryItem>& variable) override;
    void libraryDidChangeItemOldIdentifier(DLLibrary& library, const QString& oldIdentifier,
                                           const QString& newIdentifier) override;
    void libraryWillReplaceItem(DLLibrary& library, const std::shared_ptr<DLLibraryItem>& item,
                                const std::shared_ptr<DLLibraryItem>& replacement) override;
    QString libraryFirstAvailableNameForProposedName(DLLibrary& library, const QString& proposed,
                                                     const QString& defaultName, bool useSpaceBeforeNumber) override;
    platform::UndoManager* libraryUndoManager(DLLibrary& library) override;
    // Every canvas's counted references to library items, united.
    DLCountedLibraryItems libraryCountedSetOfUsedLibraryItems(DLLibrary& library) override;

    // ---- naming ----------------------------------------------------------------------
    // A free name in the namespace (a canvas for its graphics, null for library
    // items, desks and canvases).
    QString firstAvailableNameForProposedName(const QString& proposed, const QString& defaultName,
                                              bool useSpaceBeforeNumber, const DLCanvas* nameSpace);
    QString firstAvailableNameForProposedName(const QString& proposed, const QString& defaultName,
                                              const DLCanvas* nameSpace)
    {
        return firstAvailableNameForProposedName(proposed, defaultName, true, nameSpace);
    }
    // Whether the identifier is taken for the object in the namespace (an
    // object never collides with itself).
    bool isReservedIdentifier(const QString& identifier, const platform::Object* namedObject,
                              const DLCanvas* nameSpace) const;
    // Opens a batch of name requests (replacing an open one): the reserved set
    // is computed once and every name handed out is reserved at once.
    void beginMultipleNamesAdditionToNamespace(const DLCanvas* nameSpace,
                                               const std::vector<platform::ObjectPtr>& exceptForObjects = {});
    void endMultipleNamesAddition();
    bool isMultipleNamesAdditionOpen() const { return m_namesAdditionOpen; }

    // ---- archive: one keyed archive, as a package or a flat file ---------------------
    // The archive data for either document type. Another type is a
    // programming error (DLNamedException "UnimplementedMethod"). Empty with
    // *error set when the archive cannot be made.
    QByteArray dataOfType(const QString& type, platform::Error* error);
    // The package (a folder with "content.dldata" and "QuickLook") for the
    // package type, a file with the archive data otherwise.
    std::shared_ptr<platform::FileWrapper> fileWrapperOfType(const QString& type, platform::Error* error);
    // Reads a package or flat file; a regular file of an importable type is
    // imported instead (the document then stays untitled). A damaged archive
    // is error 2, a newer one error 3; on failure the document is unchanged.
    bool readFromFileWrapper(const std::shared_ptr<platform::FileWrapper>& wrapper, const QString& type,
                             platform::Error* error);
    // Reads the archive (the type is not consulted). A newer version answers
    // false with error 3; damaged data throws DLNamedException
    // "DLDamagedArchive" (the file-wrapper reader reports it as error 2).
    // Nothing of the document changes unless the whole archive decoded.
    bool readFromData(const QByteArray& data, const QString& type, platform::Error* error);
    // Version fixes after reading: the library, the colours of documents made
    // for macOS before this format, every desk.
    void migrateFromVersion(qint64 version);
    // Whether the last read imported a file instead of reading a document.
    bool wasReadByImport() const { return m_wasReadByImport; }
    // The file type the document was read from or last saved as.
    QString fileType() const { return m_fileType; }
    // Saves atomically: the previous file or package stays intact when
    // anything fails. On success the document's file becomes the URL.
    bool writeToURL(const QUrl& url, const QString& type, platform::Error* error);
    // Reads the file or package at the URL into this document (created with
    // document(), not yet loaded). A read document takes the URL as its file;
    // an imported one stays untitled so that saving never overwrites the source.
    bool readFromURL(const QUrl& url, const QString& type, platform::Error* error);
    // A new document read from the URL (the type from its extension when
    // empty); null with *error set when it cannot be read.
    static std::shared_ptr<DLDocument> documentWithContentsOfURL(const QUrl& url, const QString& type,
                                                                 platform::Error* error);

    // ---- window set-up and change consumer ---------------------------------------------
    // Once the window (or a headless stand-in) has loaded: observes the
    // document's own change notification, replays the whole state and closes
    // the bracket the initialiser opened, so it is announced as one change.
    void windowControllerDidLoadNib();
    // Replays the whole state through the recorders, with undo registration off.
    void initializeDocumentInLoadedNib();
    // Reads the file again inside one change bracket and replays the state.
    bool revertToContentsOfURL(const QUrl& url, const QString& type, platform::Error* error);
    // The first consumer of the document's change notification.
    void documentDidChange(const NRVNotification& notification);
    void refreshViews();
    // Generates code only while the code area is shown.
    void updateCodeGenerationStatus();
    void didCollapseCodePart() { updateCodeGenerationStatus(); }
    void didExpandCodePart() { updateCodeGenerationStatus(); }
    // The cached renderer, made on first use.
    std::shared_ptr<DLDocumentRenderer> renderer();
    // The generator of the code shown for a canvas, or null; regenerated
    // first when a change has left it out of date.
    const std::shared_ptr<DLCode>& code();
    // The warnings of the shown code, regenerated like code().
    const std::vector<std::shared_ptr<DLCodeWarning>>& warnings();
    // The predicates of the editing commands, announced when the selection changes.
    static const QStringList& selectionPredicateKeys();

    // ---- undo callbacks: undo and redo run inside a nested undo group and a
    // change bracket, and the redo step keeps the undone action's name.
    void willUndoChange();
    void didUndoChange();
    void willRedoChange();
    void didRedoChange();
    QString undoActionName() const { return m_undoActionName; }
    // Empties the redo stack and leaves the undo stack as it was.
    void purgeRedo();
    // Undoes once when there is something to undo, then empties the redo
    // stack: a rolled-back import cannot be redone.
    void performUndoAndPurgeRedo();

    // ---- live preview (src/app/DLDocumentFlickstage.cpp) ---------------------------
    // The payload a companion device rebuilds the document from: basic
    // facts, desk and library structure, every canvas as drawing program with
    // its geometry, parameters and background, the reachable library items,
    // and bitmaps at the device's scale. A missing text travels as "", a
    // missing identity or selected canvas as the null object.
    // The full payload at scale 0.
    platform::ValueDictionary flickstageDictionary();
    // With a change record: everything but the bitmaps, plus the bitmaps the
    // change touched; nothing when the change does not concern the preview.
    // Without one: the full payload.
    std::optional<platform::ValueDictionary> flickstageDictionaryForChanges(const DLDocumentChanges* changes,
                                                                           double preferredImageScale);
    static bool shouldBuildFlickstageDictionaryForChanges(const DLDocumentChanges* changes);
    // Images always; variables never; other items unless local (usage 0).
    static bool shouldAddLibraryItemToFlickstageDictionary(const DLLibraryItem& item);
    // The four parts of a payload (their keys never overlap).
    platform::ValueDictionary partialFlickstageDictionaryWithBasicInfo() const;
    platform::ValueDictionary buildStructureOfDocumentforFlickstageDictionary() const;
    // A later canvas with an equal identifier wins.
    static platform::ValueDictionary partialFlickstageDictionaryForCanvases(
        const std::vector<std::shared_ptr<DLCanvas>>& canvases);
    static platform::ValueDictionary partialFlickstageDictionaryForLibraryItems(
        const std::vector<std::shared_ptr<DLLibraryItem>>& items);
    static platform::ValueDictionary partialFlickstageDictionaryForBitmapsOfScale(
        double scale, const std::vector<std::shared_ptr<DLImage>>& images,
        const std::vector<std::shared_ptr<DLCanvas>>& canvasesWithBackground);
    // A document is never read back from a payload: logs and answers none.
    static std::shared_ptr<DLDocument> createFromFlickstageDictionary(const platform::ValueDictionary& dictionary);

    // ---- export (src/app/DLDocumentExport.cpp: the drivers draw and generate code) -----
    // Kinds of canvas data (dataOfCanvas).
    enum CanvasDataType : qint64 { CanvasDataPNG = 1, CanvasDataPDF = 2, CanvasDataTIFF = 3, CanvasDataEPS = 5 };
    // Builds a resource set when called, so nothing is generated before the
    // destination is settled.
    using ExportResourcesBlock = std::function<std::map<QString, QByteArray>()>;
    struct ExportSaveRequest {
        QUrl url;                                   // the destination folder
        ExportResourcesBlock resourcesBlock;        // used when set
        std::map<QString, QByteArray> resources;    // else these
    };
    // Writes the images of every exported canvas into the folder (each file
    // atomically) and remembers the folder as the last export. An exporter
    // that cannot make its files (a bitmap past the largest size, a format
    // not available) stops the export before anything is generated. False
    // with *error set ("Unable to create file.", …) on any failure, also
    // when nothing would be written.
    bool exportImagesWithDestinationURL(const QUrl& folder, platform::Error* error);
    // Writes the generated style-class sources, images and fonts, likewise.
    bool exportLooksmithWithDestinationURL(const QUrl& folder, platform::Error* error);
    // The relative paths the image export would write, in canvas order.
    QStringList exportedImagePaths();
    // Writes the request's resource set, telling the progress controller.
    bool saveMultipleFiles(const ExportSaveRequest& request, platform::Error* error);
    // Writes relative path → contents into the folder, each file atomically,
    // making the folders a path names. Every path is checked before anything
    // is written: absolute paths, empty, "." and ".." components, NUL and
    // backslashes are refused, and a folder that resolves outside the
    // destination (through a link) is never written into. Paths come from
    // canvas names of any document and must never reach outside the folder.
    static bool writeExportedFiles(const std::map<QString, QByteArray>& files, const QUrl& folder,
                                   platform::Error* error, DLCanvasExporterDelegate* progress = nullptr);
    // Of the paths, those that already exist in the folder, in their order.
    static QStringList existingExportPaths(const QStringList& paths, const QUrl& folder);
    // The replace question for existing files: message and informative text.
    static std::pair<QString, QString> replaceQuestionForExistingPaths(const QStringList& existing,
                                                                       const QUrl& folder);
    // The style class's files of the kinds asked for (by extension).
    std::map<QString, QByteArray> looksmithResourcesExportSources(bool sources, bool images, bool fonts);
    // The SVG code of the canvas (or of every canvas) with its images.
    std::map<QString, QByteArray> svgResourcesForCanvas(DLCanvas* canvas, bool sources, bool images);
    // The canvas as PNG, PDF, TIFF or EPS data at the scale; none for any
    // other type ("ASSERT FAILED: export type not implemented") or when the
    // canvas cannot be drawn at that size.
    std::optional<QByteArray> dataOfCanvas(DLCanvas& canvas, qint64 type, double scale);
    // The listener of the running export; none is allowed.
    const std::shared_ptr<DLCanvasExporterDelegate>& exportProgressController() const
    {
        return m_exportProgressController;
    }
    void setExportProgressController(const std::shared_ptr<DLCanvasExporterDelegate>& controller)
    {
        m_exportProgressController = controller;
    }
    // How each export command makes the listener of its run (a new one per
    // run); an empty factory restores the default, the progress sheet's
    // controller. Tests install their own listeners through it.
    using ExportProgressFactory =
        std::function<std::shared_ptr<DLCanvasExporterDelegate>(const std::shared_ptr<DLDocument>& document)>;
    static void setExportProgressFactory(ExportProgressFactory factory);
    // Gives the starting run a new listener from the factory.
    void beginExportProgress();
    // Inside one change bracket, removes each item from the library in the order given.
    void removeItemsFromLibrary(const std::vector<std::shared_ptr<DLLibraryItem>>& items);

    // ---- copy and paste through private pasteboard types ------------------------------
    // Each archive carries the library items its objects use, so a paste into
    // another document brings them along and merges them with equivalent
    // items there. Every paste is one change bracket; the commands name the
    // undo step. A paste that finds nothing usable (no target canvas, an
    // archive of the wrong shape or damaged data) sounds the beep and changes
    // nothing: no bracket, no undo step.
    static const QString& graphicsPasteboardType();
    static const QString& canvasesPasteboardType();
    static const QString& libraryPasteboardType();
    // Graphics of one canvas, with the first one's group-to-canvas transform
    // and its canvas's size.
    static QByteArray pasteboardDataWithGraphics(const std::vector<std::shared_ptr<DLGraphic>>& graphics,
                                                 const std::shared_ptr<DLLibrary>& library);
    static QByteArray pasteboardDataWithCanvases(const std::vector<std::shared_ptr<DLCanvas>>& canvases,
                                                 const std::shared_ptr<DLLibrary>& library);
    // The items and everything they use, in declaration order per kind, with
    // an identity of the source library that never repeats across processes.
    static QByteArray pasteboardDataWithLibraryItems(const std::vector<std::shared_ptr<DLLibraryItem>>& items,
                                                     const std::shared_ptr<DLLibrary>& library);
    // Pastes into the single selected canvas (else the canvas view's preview
    // canvas, which becomes the selection); with move, next to the current
    // selection (offset right and down), in place, or centred in the visible
    // part. Answers the pasted graphics, selected.
    std::vector<std::shared_ptr<DLGraphic>> addGraphicsWithPasteboardData(const QByteArray& data,
                                                                         bool moveToBestPosition, double offset,
                                                                         bool centerIfOutsideOfCanvas);
    // Appends the canvases to the selected desk (on free space when asked) and selects them.
    std::vector<std::shared_ptr<DLCanvas>> addCanvasesWithPasteboardData(const QByteArray& data,
                                                                        bool placeOnFreeSpace);
    // Answers the decoded items, variables first.
    std::vector<std::shared_ptr<DLLibraryItem>> addLibraryItemsWithPasteboardData(const QByteArray& data);
    // The union of the graphics' canvas rectangles, each outset by 1.
    static platform::Rect frameOfGraphics(const std::vector<std::shared_ptr<DLGraphic>>& graphics);
    // Commands (the general pasteboard unless another is given).
    void copy(platform::Pasteboard& pasteboard);
    void copy();
    void cut(platform::Pasteboard& pasteboard);
    void cut();
    void paste(platform::Pasteboard& pasteboard);
    void paste();
    void duplicate();
    void duplicateInPlace();
    void copyLibraryItems(const std::vector<std::shared_ptr<DLLibraryItem>>& items, platform::Pasteboard& pasteboard);
    // Library items are never cut: only the beep.
    void cutLibraryItems(const std::vector<std::shared_ptr<DLLibraryItem>>& items);
    std::vector<std::shared_ptr<DLLibraryItem>> duplicateLibraryItems(
        const std::vector<std::shared_ptr<DLLibraryItem>>& items);
    // Symbols elsewhere rename the parameter value they pass for the identifier.
    void didChangeSymbolProviderOldParameterIdentifier(const QString& oldIdentifier, const QString& newIdentifier);

protected:
    DLDocument();
    void init();

private:
    std::shared_ptr<DLDocument> self() { return std::static_pointer_cast<DLDocument>(shared_from_this()); }
    // Runs the body between a will- and a did-operation; when the body throws,
    // the bracket the will-operation opened is closed before the exception goes on.
    template <class Body>
    void withinBracket(Body&& body);
    // Applies a change to the current record (and to the follow-up record of
    // changes made while the notification is delivered).
    template <class F>
    void record(F&& change);
    void finishOutermostChange(const DLDocumentChangesPtr& record);
    void writeDefault(const QString& key, const platform::Value& value);
    // A new ordinary desk holding one canvas with the native origin.
    std::shared_ptr<DLDesk> newDeskWithCanvas();
    // What an inverse brings back: the content, or only what was selected (a
    // step of nothing else is undone and redone but is no edit of the document).
    enum class Undoes { Content, Selection };
    void registerUndo(std::function<void(DLDocument&)> inverse, const QString& actionName,
                      Undoes undoes = Undoes::Content);
    // Generates the shown code and warnings from the document as it is now
    // and hands them to the window.
    void regenerateCode();

    QUuid m_uuid;
    QUrl m_fileURL;
    bool m_hasLoadedNib = false;
    bool m_initialBracketOpen = false;

    quint64 m_operatingSystem = 0;
    qint64 m_memoryManagement = 0;
    qint64 m_iosVersion = 0;
    qint64 m_osxVersion = 0;
    qint64 m_swiftVersion = 0;
    qint64 m_colorPickerColorModel = 0;
    qint64 m_resolutionBehavior = 0;
    bool m_shouldGenerateCode = false;

    QString m_looksmithName;
    QString m_projectName;
    QString m_packageName;
    QString m_authorName;
    QString m_companyName;

    bool m_drawGrid = false;
    bool m_drawOutlinesOnly = false;
    bool m_showCanvas = true;
    bool m_usePixelGrid = true;
    bool m_useGuides = true;
    bool m_showCustomGuides = true;
    bool m_showContourOrientation = false;
    qint64 m_variableShowMode = 1;
    qint64 m_displayMode = 2;

    QSet<QString> m_visibleInspectorBoxes;
    QSet<QString> m_ignoredWarnings;
    bool m_isNewDocument = false;
    bool m_isGeneratingThumbnail = false;
    qint64 m_exportResolutionType = 0;
    std::shared_ptr<DLCanvasExporterDelegate> m_exportProgressController;
    bool m_lastExportWasLooksmith = false;
    QUrl m_lastExportURL;
    QByteArray m_lastExportURLBookmark;
    std::optional<SymbolProviderCache> m_symbolProviderCache;
    std::shared_ptr<DLDocumentRenderer> m_cachedRenderer;
    std::shared_ptr<void> m_cachedCodeProcessor;
    QString m_undoActionName;

    std::shared_ptr<DLLibrary> m_library;
    std::unique_ptr<DLUndoManager> m_undoManager;
    std::vector<std::shared_ptr<DLDesk>> m_desks;
    std::shared_ptr<DLDesk> m_selectedDesk;

    quint64 m_changeDepth = 0;
    DLDocumentChangesPtr m_changes;
    // While the change notification is delivered: what observers change then,
    // announced afterwards by a follow-up notification.
    DLDocumentChangesPtr m_followUpChanges;
    bool m_followUpRecorded = false;
    bool m_delivering = false;

    bool m_namesAdditionOpen = false;
    QSet<QString> m_reservedIdentifiersInMultipleNameAddition;
    // Names handed out during the batch: each reserves itself and itself
    // with every identifier suffix. Kept as the bare identifiers and matched
    // against the suffixes when asked, so a name costs one insertion, not one
    // per suffix.
    QSet<QString> m_reservedBasesInMultipleNameAddition;
    bool isReservedInMultipleNameAddition(const QString& identifier) const;
    QHash<QString, qint64> m_lastReservedNumberForIdentifierInMultipleNameAddition;
    // Numbers known taken for a numbered name ("<base> <n>" or "<base><n>")
    // during a batch, each pointing past itself: a search for the first free
    // number skips runs already found taken instead of trying each again.
    QHash<QString, QHash<qint64, qint64>> m_takenNumbersInMultipleNameAddition;

    std::shared_ptr<DLImportProgressController> m_importProgressController;
    std::unique_ptr<platform::NibObjects> m_progressBar;
    std::unique_ptr<DLDocumentWindowSupport> m_windowSupport;
    std::vector<quint64> m_undoObserverTokens;

    bool m_wasReadByImport = false;
    QString m_fileType;
    std::shared_ptr<DLCode> m_code;
    std::vector<std::shared_ptr<DLCodeWarning>> m_warnings;
    // A change came after the last regeneration of m_code and m_warnings.
    bool m_codeIsStale = false;
    // Last member: no change notification reaches a document being torn down.
    std::unique_ptr<NRVObserver> m_changeObserver;
};

// Opens a change bracket of the document for its lifetime; closes it also
// when an exception passes.
class DLChangeBracket {
public:
    explicit DLChangeBracket(DLDocument& document);
    explicit DLChangeBracket(const std::shared_ptr<DLDocument>& document);  // null: nothing happens
    ~DLChangeBracket() noexcept(false);
    DLChangeBracket(const DLChangeBracket&) = delete;
    DLChangeBracket& operator=(const DLChangeBracket&) = delete;

private:
    DLDocument* m_document;
    int m_uncaught;
};

using DLDocumentPtr = std::shared_ptr<DLDocument>;
