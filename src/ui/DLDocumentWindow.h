#pragma once
// The window of one document, under the application's menus: the main
// toolbar (the area buttons and the drawing tools), then
// the left column (the library sidebar over the object browser, split by
// a divider the user drags), the central area (the desk tab strip over the canvas
// view and the collapsible code area) and the inspector column side by
// side, and the touch-bar strip. Tabbing, the version browser and the frame's look are the window
// manager's.
//
// It hands a Control-click inside the canvas view's visible rect straight to
// the canvas view, shows the export touch bar while the style class fills the
// window (an empty one while the canvas does) and confirms a repeated export
// on it for 1.5 seconds (on the installed executor), keeps its frame per
// document, and redraws once per setFrame with display.

#include "platform/Geometry.h"

#include <QLabel>
#include <QMainWindow>
#include <QPushButton>
#include <QToolButton>
#include <QPointer>

#include <memory>
#include <vector>

class DLAreaVisibilityController;
class DLCanvasCodeSplitView;
class DLCanvasView;
class DLCatalogView;
class DLLooksmithController;
class DLCanvasViewForGroups;
class DLObjectBrowserViewController;
class DLLibrarySidebarViewController;
class DLLibrarySplitView;
class DLMainToolbar;
class DLSplitViewEnabledButton;
class DLToolbarButton;
class DLTabBarView;
class DLWindowFullscreenView;
class DLWindowTitlebarBackgroundView;
class DLWindowTitleView;
class DLWindowTrafficLight;
class DLDocument;
class DLDocumentController;
class DLFeedbackViewController;
class DLInspectorViewController;
class DLPreviewController;
class DLFlickstageController;
class DLFlickstagePopoverPresenter;
class NRVObserver;

namespace platform {
class Menu;
class MenuItem;
}
namespace platform::ui {
class Event;
class SplitView;
class ToolbarDelegate;
class ToolbarWidget;
class TouchBar;
class TouchBarStrip;
}

class DLDocumentWindow : public QMainWindow {
    Q_OBJECT

public:
    static const QString kExportedWithoutPromptNotification;  // "DLDocumentExportedWithoutPrompt"
    static const QString kEditedSuffix;                         // " — Edited"
    static constexpr double kConfirmationSeconds = 1.5;
    // The window never gets so small that the canvas and code column between
    // the library (at its opened width) and the inspector goes: at least
    // this wide, and at least this high in all (points).
    static constexpr double kMinimumCentralWidth = 280;
    static constexpr int kMinimumHeight = 480;

    DLDocumentWindow(const std::shared_ptr<DLDocument>& document, DLDocumentController* controller);
    ~DLDocumentWindow() override;

    std::shared_ptr<DLDocument> document() const { return m_document.lock(); }
    DLCanvasView* canvasView() const { return m_canvasView; }
    DLCanvasCodeSplitView* splitView() const { return m_splitView; }
    DLTabBarView* tabBar() const { return m_tabBar; }
    // The style-class panel and its catalog grid, shown in place of the
    // canvas view (under the same tab bar, over the same code area) while
    // the document does not show its canvases.
    DLLooksmithController* looksmithController() const { return m_looksmithController.get(); }
    DLCatalogView* looksmithCatalog() const { return m_looksmithCatalog; }
    // Shows the canvas view (true) or the style-class panel; the document's
    // showCanvas says which.
    void showCanvas(bool show);
    bool showsCanvas() const;
    // Library | central area | inspector.
    DLLibrarySplitView* librarySplitView() const { return m_librarySplitView; }
    // The library sidebar of the left column.
    DLLibrarySidebarViewController* librarySidebarController() const { return m_librarySidebar.get(); }
    // The left column: the library sidebar on top, the object browser below.
    platform::ui::SplitView* libraryColumn() const { return m_libraryColumn; }
    // The object browser (the layers view) of the left column: it shows the
    // selected desk's canvases and the graphics of the chosen one.
    DLObjectBrowserViewController* layersViewController() const { return m_layersViewController.get(); }
    DLAreaVisibilityController* areaVisibilityController() const { return m_areaVisibility.get(); }

    // ---- main toolbar ----
    const std::shared_ptr<DLMainToolbar>& mainToolbar() const { return m_mainToolbar; }
    platform::ui::ToolbarWidget* mainToolbarWidget() const { return m_mainToolbarWidget; }
    // The drawing-tool buttons, in toolbar order; a click chooses the tool.
    const std::vector<DLToolbarButton*>& toolButtons() const { return m_toolButtons; }
    // The tool button standing for a tool code; null when there is none.
    DLToolbarButton* toolButtonForTool(qint64 tool) const;
    // The toolbar buttons that pop up the Combine, Align and Symbol menus, in that order.
    const std::vector<DLToolbarButton*>& commandButtons() const { return m_commandButtons; }
    DLSplitViewEnabledButton* codeAreaButton() const { return m_codeAreaButton; }
    DLSplitViewEnabledButton* libraryAreaButton() const { return m_libraryAreaButton; }
    // The document's preview window; it shows only while this window is active.
    DLPreviewController* previewController() const { return m_previewController.get(); }
    // The live preview of this window's document on devices nearby.
    DLFlickstageController* flickstageController() const { return m_flickstageController.get(); }
    DLFlickstagePopoverPresenter* flickstagePresenter() const { return m_flickstagePresenter.get(); }
    // The live-preview toolbar button (toggles the device popover).
    DLToolbarButton* flickstageButton() const { return m_flickstageButton; }
    platform::ui::TouchBarStrip* touchBarStrip() const { return m_touchBarStrip; }
    // The inspector panel: the 260-point column beside the canvas and code.
    const std::shared_ptr<DLInspectorViewController>& inspectorController() const { return m_inspectorController; }

    // The menus of the menu bar (the model the menu bar mirrors).
    const std::vector<std::shared_ptr<platform::Menu>>& mainMenu() const { return m_mainMenu; }
    // Brings the menus' titles and states up to date, as before they show.
    void validateMainMenu();

    // ---- events ----
    // A left press with Control held while the pointer is inside the canvas
    // view's visible rect goes to the canvas view's mouseDown and nowhere
    // else (answers true). Every other event is the window's as usual.
    bool sendEvent(platform::ui::Event& event);
    // Whether a left press now goes to the canvas view from the window.
    bool takesLeftPressForCanvasView() const;

    // ---- touch bar ----
    // The window's own bar: none until the document first switches between
    // canvas and style class; then the empty or the export bar.
    const std::shared_ptr<platform::ui::TouchBar>& touchBar() const { return m_touchBar; }
    const std::shared_ptr<platform::ui::TouchBar>& emptyTouchBar() const { return m_emptyTouchBar; }
    const std::shared_ptr<platform::ui::TouchBar>& exportTouchBar() const { return m_exportTouchBar; }
    QPushButton* touchBarExportAgainButton() const { return m_exportAgainButton; }
    QLabel* touchBarExportConfirmationLabel() const { return m_confirmationLabel; }
    // While the keyboard focus is in the library sidebar and the sidebar's
    // selection offers a bar, that bar shows instead.
    void updateTouchBar();
    // Shows "Looksmith exported." or "Images exported." in place of the
    // export-again button; the button comes back 1.5 seconds later.
    void documentExportedWithoutPrompt();
    void resetTouchBarExportButton();

    // ---- frame ----
    // With display, the window draws once, after the new frame is set;
    // without, it does not draw itself. Qt geometry (screen pixels, y down).
    void setFrame(const QRect& frame, bool display);
    int displayCount() const { return m_displayCount; }
    QRect defaultFrame() const { return m_defaultFrame; }
    void setDefaultFrame(const QRect& frame) { m_defaultFrame = frame; }
    void changeToDefaultSize() { setFrame(m_defaultFrame, true); }
    // Hides and disables "changeToDefaultSize:"; answers whether an item is enabled.
    bool validateMenuItem(platform::MenuItem& item) const;
    // The frame is kept in the user defaults under this name (the
    // document's UUID); a kept frame comes back. So do the zoom and offset
    // the canvas view had when the window was last hidden; without them the
    // desk is zoomed to fit.
    void setFrameAutosaveName(const QString& name);
    const QString& frameAutosaveName() const { return m_frameAutosaveName; }
    static QString frameDefaultsKey(const QString& name);
    // Beside the frame: {"zoom": number, "offset": [x, y]}.
    static QString viewStateDefaultsKey(const QString& name);
    void saveViewState() const;
    bool isInFullscreenMode() const { return isFullScreen(); }

    // ---- overlay frames of a custom title bar, in the frame view's space (y up) ----
    // The title centred over the theme frame, clear of the window buttons;
    // never of negative width.
    static platform::Rect overlayTitleFrame(const platform::Rect& themeFrame, double textWidth,
                                            bool hasRepresentedFile);
    static platform::Rect overlayFullscreenFrame(const platform::Rect& themeFrame);
    static platform::Rect underlayTitlebarBackgroundFrame(const platform::Rect& themeFrame);
    static QString overlayTitleText(const QString& title, bool edited);

    // ---- custom title bar ----
    // Window managers draw the title bar; with this user default set the
    // window goes without their decorations and draws its own (read when
    // the window is made).
    static const QString kCustomTitleBarDefaultsKey; // "DLDrawsOwnTitleBar"
    bool drawsOwnTitleBar() const { return m_titleView != nullptr; }
    DLWindowTitleView* titleView() const { return m_titleView; }
    DLWindowTitlebarBackgroundView* titlebarBackgroundView() const { return m_titlebarBackground; }
    DLWindowFullscreenView* fullscreenView() const { return m_fullscreenView; }
    // Close, minimise and zoom.
    DLWindowTrafficLight* trafficLight(int kind) const;

    // ---- feedback ----
    // The toolbar button that opens the feedback form, and the form (made on
    // first use).
    QToolButton* feedbackButton() const { return m_feedbackButton; }
    DLFeedbackViewController& feedbackViewController();

    // The controller closed the window's document: the window lets go of
    // the document and the controller at once (the document may go before
    // the window, which is deleted once the running event returns).
    void controllerDidForget();

    // The title and edited mark from the document.
    void updateTitle();
    // Until the user zooms or clicks, every resize fits the desk anew (the
    // window system may size a new window after it is shown).
    void stopFittingOnResize() { m_fitsOnResize = false; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    // The kept zoom and offset, when there are usable ones.
    bool restoreViewState();
    void buildColumns(const std::shared_ptr<DLDocument>& document);
    void buildMainToolbar(const std::shared_ptr<DLDocument>& document);
    void buildTouchBars();
    void buildLooksmithPanel(const std::shared_ptr<DLDocument>& document);
    // The bar the window should show now.
    std::shared_ptr<platform::ui::TouchBar> chosenTouchBar() const;
    // Shows the chosen bar when it is another one (focus and sidebar changes).
    void followTouchBar();
    // The export buttons are enabled only while something can be exported.
    void refreshExportButtons();
    void saveFrame() const;

    std::weak_ptr<DLDocument> m_document;
    DLDocumentController* m_controller;
    DLCanvasView* m_canvasView = nullptr;
    DLCanvasCodeSplitView* m_splitView = nullptr;
    DLTabBarView* m_tabBar = nullptr;
    DLLibrarySplitView* m_librarySplitView = nullptr;
    std::unique_ptr<DLAreaVisibilityController> m_areaVisibility;
    std::shared_ptr<DLMainToolbar> m_mainToolbar;
    std::unique_ptr<platform::ui::ToolbarDelegate> m_mainToolbarDelegate;
    platform::ui::ToolbarWidget* m_mainToolbarWidget = nullptr;
    std::vector<DLToolbarButton*> m_toolButtons;
    // Combine, Align and Symbol: each pops up a menu of the document's.
    std::vector<DLToolbarButton*> m_commandButtons;
    DLSplitViewEnabledButton* m_codeAreaButton = nullptr;
    DLSplitViewEnabledButton* m_libraryAreaButton = nullptr;
    platform::ui::TouchBarStrip* m_touchBarStrip = nullptr;
    DLWindowTitlebarBackgroundView* m_titlebarBackground = nullptr;
    DLWindowTitleView* m_titleView = nullptr;
    DLWindowFullscreenView* m_fullscreenView = nullptr;
    DLWindowTrafficLight* m_trafficLights[3] = {nullptr, nullptr, nullptr};
    void installTitleBar();
    void layoutTitleBar();
    std::shared_ptr<DLInspectorViewController> m_inspectorController;
    std::unique_ptr<DLLibrarySidebarViewController> m_librarySidebar;
    platform::ui::SplitView* m_libraryColumn = nullptr;
    // The browser's outline reaches the canvas view through this (it goes after the browser).
    std::unique_ptr<DLCanvasViewForGroups> m_groupsCanvasView;
    std::unique_ptr<DLObjectBrowserViewController> m_layersViewController;
    // The grid is the split view's (it goes with the window's widgets, after
    // this controller lets go of it).
    std::unique_ptr<DLLooksmithController> m_looksmithController;
    DLCatalogView* m_looksmithCatalog = nullptr;
    std::vector<std::shared_ptr<platform::Menu>> m_mainMenu;

    std::shared_ptr<platform::ui::TouchBar> m_touchBar;
    QMetaObject::Connection m_focusConnection;
    std::shared_ptr<platform::ui::TouchBar> m_emptyTouchBar;
    std::shared_ptr<platform::ui::TouchBar> m_exportTouchBar;
    QPointer<QPushButton> m_exportButton;
    QPointer<QPushButton> m_exportAgainButton;
    QPointer<QLabel> m_confirmationLabel;

    QPointer<QToolButton> m_feedbackButton;
    std::unique_ptr<DLFeedbackViewController> m_feedbackController;

    QRect m_defaultFrame;
    QString m_frameAutosaveName;
    int m_displayCount = 0;
    bool m_settingFrame = false;
    bool m_lastShowCanvas = true;
    bool m_fitsOnResize = true;
    std::unique_ptr<DLPreviewController> m_previewController;
    std::unique_ptr<DLFlickstageController> m_flickstageController;
    // After the controller: it goes first.
    std::unique_ptr<DLFlickstagePopoverPresenter> m_flickstagePresenter;
    DLToolbarButton* m_flickstageButton = nullptr;  // owned by the toolbar
    // Last member: no notification reaches a window being torn down.
    std::unique_ptr<NRVObserver> m_observer;
};
