/*
 * Builds the main window of one document and keeps it in step with that document and its
 * controller. The constructor assembles the columns first, because the style-class panel, toolbar,
 * touch bars and preview built after them use the canvas view inside. Document notifications then
 * drive the title, the visible central panel and the export buttons. User actions travel the other
 * way, through handlers that call the controller, the canvas view or the document. The document is
 * held weakly, so it can be gone while the window still exists. Window frame and canvas view state
 * go to user defaults under one autosave name.
 */
#include "ui/DLDocumentWindow.h"

#include "model/document/DLDesk.h"
#include "model/document/DLDocument.h"
#include "model/document/DLDocumentChanges.h"
#include "model/document/DLUndoManager.h"
#include "model/document/DLCanvas.h"
#include "canvas/DLCanvasView.h"
#include "foundation/NRVNotificationCenter.h"
#include "platform/Menu.h"
#include "platform/Services.h"
#include "platform/TextLayout.h"
#include "platform/UserDefaults.h"
#include "platform/ui/Application.h"
#include "platform/ui/Event.h"
#include "platform/ui/MenuAdapter.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/SplitView.h"
#include "platform/ui/Toolbar.h"
#include "platform/ui/TouchBar.h"
#include "ui/DLCanvasCodeSplitView.h"
#include "ui/DLDocumentController.h"
#include "ui/DLLooksmithController.h"
#include "ui/chrome/DLAreaVisibilityController.h"
#include "ui/chrome/DLLibrarySplitView.h"
#include "ui/library/DLLibrarySidebarViewController.h"
#include "ui/chrome/DLMainToolbar.h"
#include "ui/chrome/DLSplitViewEnabledButton.h"
#include "ui/chrome/DLTabBarView.h"
#include "ui/chrome/DLToolbarButton.h"
#include "ui/chrome/DLToolbarCommandPopUps.h"
#include "ui/chrome/DLWindowTitleBarViews.h"
#include "ui/foundation/DLFeedbackViewController.h"
#include "ui/inspector/DLInspectorViewController.h"
#include "ui/inspector/DLTextField.h"
#include "ui/render/DLOpenGL.h"
#include "ui/render/DLPreviewController.h"
#include "Flickstage/DLFlickstageController.h"
#include "ui/flickstage/DLFlickstagePopoverPresenter.h"
#include "ui/sidebar/DLGroupsController.h"
#include "ui/sidebar/DLGroupsOutlineView.h"
#include "ui/sidebar/DLCatalogView.h"
#include "ui/sidebar/DLObjectBrowserViewController.h"

#include <QCloseEvent>
#include <QMouseEvent>
#include <QHideEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QMenuBar>
#include <QPushButton>
#include <QSizeGrip>
#include <QToolBar>
#include <QToolButton>
#include <QHBoxLayout>
#include <QVBoxLayout>
#include <QApplication>

#include <algorithm>
#include <cmath>
#include <limits>

using platform::Rect;

const QString DLDocumentWindow::kExportedWithoutPromptNotification = QStringLiteral("DLDocumentExportedWithoutPrompt");
// Counts towards the measured title width: layoutTitleBar measures the title with this suffix when
// the document is edited, while the title view gets the bare title and a flag.
const QString DLDocumentWindow::kEditedSuffix = QStringLiteral(" \u2014 Edited");
const QString DLDocumentWindow::kCustomTitleBarDefaultsKey = QStringLiteral("DLDrawsOwnTitleBar");

namespace {

// The desk tab bar above the canvas area.
constexpr double kTabBarHeight = 30;

const QString kDocumentDidChange = QStringLiteral("DLDocumentDidChangeNotification");

// Brings the menus up to date before one opens.
class MainMenuValidator : public platform::MenuDelegate {
public:
    explicit MainMenuValidator(DLDocumentWindow* window) : m_window(window) {}
    // One validator is made for each top-level menu, yet opening any of them validates the whole
    // main menu through the window. The QPointer turns null when the window is destroyed, and the
    // call is then skipped.
    void menuNeedsUpdate(platform::Menu&) override
    {
        if (m_window)
            m_window->validateMainMenu();
    }

private:
    QPointer<DLDocumentWindow> m_window;
};

// The drawing tools of the main toolbar: identifier (also the icon's
// name), label, tool code.
struct ToolEntry {
    const char* name;
    const char* label;
    // Handed to the button and to its toolbar item, and also the value passed to
    // DLCanvasView::setTool.
    qint64 tool;
};
// Table order is toolbar order: the buttons are created, and the default identifiers listed, by
// walking this array. A new row therefore gets a button and a place on the toolbar without further
// code.
constexpr ToolEntry kToolEntries[] = {
    {"canvas", "Canvas", DLCanvasView::ToolCanvas},  {"rect", "Rectangle", DLCanvasView::ToolRectangle},
    {"circle", "Oval", DLCanvasView::ToolOval},      {"polygon", "Polygon", DLCanvasView::ToolPolygon},
    {"star", "Star", DLCanvasView::ToolStar},        {"text", "Text", DLCanvasView::ToolText},
    {"bezier", "Pen", DLCanvasView::ToolPen},        {"frame", "Frame", DLCanvasView::ToolFrame},
};
// The toolbar commands that pop up a menu of the document's under their
// button: identifier (also the icon's name), label, command.
struct CommandEntry {
    const char* name;
    const char* label;
    // Receives the pressed button as its second argument, so the menu knows what it opens from.
    void (*run)(DLDocument&, QObject*);
};
constexpr CommandEntry kCommandEntries[] = {
    {"shapes", "Shapes", &DLToolbarCommandPopUps::addShape},
    {"combine", "Combine", &DLToolbarCommandPopUps::doCombine},
    {"align", "Align", &DLToolbarCommandPopUps::doAlign},
    {"symbol", "Symbol", &DLToolbarCommandPopUps::addSymbol},
};
const QString kLibraryItem = QStringLiteral("library");
const QString kCodeItem = QStringLiteral("code");

// Hands out the items the window made, by identifier.
class MainToolbarItems : public platform::ui::ToolbarDelegate {
public:
    std::vector<std::shared_ptr<platform::ui::ToolbarItem>> items;
    // Searches the list in order and returns null for an identifier the window made no item for.
    // The space identifiers in the default list are such names, since addItem is not called with
    // them.
    std::shared_ptr<platform::ui::ToolbarItem> itemForItemIdentifier(platform::ui::Toolbar&, const QString& identifier,
                                                                     bool) override
    {
        for (const auto& item : items)
            if (item->itemIdentifier() == identifier)
                return item;
        return nullptr;
    }
    // Each name listed here that is not a space must match an identifier passed to addItem, or the
    // lookup above finds nothing for it. The result has eighteen entries: two area buttons, a
    // space, eight tools, a space, four commands, a flexible space and the live preview button.
    QStringList toolbarDefaultItemIdentifiers(platform::ui::Toolbar&) override
    {
        QStringList identifiers{kLibraryItem, kCodeItem, platform::ui::Toolbar::spaceItemIdentifier};
        for (const ToolEntry& entry : kToolEntries)
            identifiers << QString::fromLatin1(entry.name);
        identifiers << platform::ui::Toolbar::spaceItemIdentifier;
        for (const CommandEntry& entry : kCommandEntries)
            identifiers << QString::fromLatin1(entry.name);
        identifiers << platform::ui::Toolbar::flexibleSpaceItemIdentifier << QStringLiteral("flickstage");
        return identifiers;
    }
};

} // namespace

// Nests the views from the inside out: the library inside a split column, the object browser
// inside the inspector's column, the tab bar above the canvas and code split. The order in which
// the three columns are added to the outer split view is their order on screen. The frames are
// only starting sizes for a 1200 by 720 area; layouts and split views take over later.
void DLDocumentWindow::buildColumns(const std::shared_ptr<DLDocument>& document)
{
    auto* central = new QWidget(this);
    auto* layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    const Rect frame(0, 0, 1200, 720);
    m_librarySplitView = new DLLibrarySplitView(frame);
    m_inspectorController = std::make_shared<DLInspectorViewController>();
    m_inspectorController->setDocument(document);
    const double inspectorWidth = m_librarySplitView->inspectorPartWidth();
    m_librarySidebar = std::make_unique<DLLibrarySidebarViewController>();
    m_librarySidebar->setDocument(document);
    // The document is locked anew on each call and the controller tested, so a removal asked for
    // after controllerDidForget, or after the document has gone, does nothing.
    m_librarySidebar->setRemoveItemsHandler([this](const DLLibraryItemList& items) {
        if (auto doc = m_document.lock(); doc && m_controller)
            m_controller->tryRemoveItems(doc, items);
    });
    m_librarySidebar->setTouchBarChangeHandler([this] { followTouchBar(); });
    platform::ui::View* library = m_librarySidebar->view();
    // The left column holds the library. The object browser heads the
    // inspector's column, above the sections, with about a third of its
    // height; in the style-class view it shrinks to its canvas pop-up.
    const Rect columnFrame(0, 0, DLLibrarySplitView::libraryOpenedWidth, frame.height());
    m_libraryColumn = new platform::ui::SplitView(columnFrame);
    m_libraryColumn->setObjectName(QStringLiteral("libraryColumn"));
    m_libraryColumn->setVertical(false);
    m_layersViewController = std::make_unique<DLObjectBrowserViewController>();
    m_layersViewController->setDocument(document);
    m_layersViewController->loadView();
    // With the starting height of 720 the browser begins 240 high.
    auto* browser = new platform::ui::View(Rect(0, 0, inspectorWidth, frame.height() / 3));
    auto* browserLayout = new QVBoxLayout(browser);
    browserLayout->setContentsMargins(0, 0, 0, 0);
    browserLayout->addWidget(m_layersViewController->view());
    library->setFrame(columnFrame);
    m_libraryColumn->addSubviewToSplit(library);
    // Takes the browser in and returns the whole column, so the inspector variable stands for both
    // from here on.
    platform::ui::View* inspector = m_inspectorController->columnView(browser);
    auto* middle = new platform::ui::View(
        Rect(0, 0, frame.width() - inspectorWidth - DLLibrarySplitView::libraryOpenedWidth - 2, frame.height()));
    auto* middleLayout = new QVBoxLayout(middle);
    middleLayout->setContentsMargins(0, 0, 0, 0);
    middleLayout->setSpacing(0);
    m_tabBar = new DLTabBarView(Rect(0, 0, middle->frame().width(), kTabBarHeight), middle);
    m_tabBar->setFixedHeight(int(kTabBarHeight));
    m_splitView = new DLCanvasCodeSplitView(Rect(0, 0, middle->frame().width(), frame.height() - kTabBarHeight));
    middleLayout->addWidget(m_tabBar);
    middleLayout->addWidget(m_splitView, 1);
    // The window's split view sizes the inspector's column itself.
    inspector->setMinimumWidth(0);
    inspector->setMaximumWidth(QWIDGETSIZE_MAX);
    inspector->setFrame(Rect(0, 0, inspectorWidth, frame.height()));
    m_librarySplitView->addSubviewToSplit(m_libraryColumn);
    m_librarySplitView->addSubviewToSplit(middle);
    m_librarySplitView->addSubviewToSplit(inspector);
    m_librarySplitView->adjustSubviews();
    m_librarySplitView->scrollerSettingsDidChange();
    // Divider 0 lies between the library column and the middle. It is moved only after all three
    // columns are in and adjusted, so that there is a divider to move and no adjustment in this
    // method shifts it again.
    m_librarySplitView->setPosition(DLLibrarySplitView::libraryOpenedWidth, 0);
    m_touchBarStrip = new platform::ui::TouchBarStrip(central);
    // The window's bars follow the focus and some show colour components.
    m_touchBarStrip->setKeepsCaptionedValueHeight(true);
    layout->addWidget(m_librarySplitView, 1);
    layout->addWidget(m_touchBarStrip);
    setCentralWidget(central);
}

// Collects the items in a delegate and only then creates the toolbar that asks the delegate for
// them. Needs buildColumns to have run, since the area controller takes both split views.
void DLDocumentWindow::buildMainToolbar(const std::shared_ptr<DLDocument>& document)
{
    auto delegate = std::make_unique<MainToolbarItems>();
    auto addItem = [&](const QString& identifier, const QString& label, QWidget* view, qint64 tag,
                       std::function<void()> action) {
        auto item = std::make_shared<DLMainToolbarItem>(identifier);
        item->setLabel(label);
        item->setToolTip(label);
        item->setTag(tag);
        item->setView(view);
        // An empty action leaves the item without one. That is the case for the area, command and
        // live preview items, whose buttons carry their actions themselves.
        if (action)
            item->setAction([action](platform::ui::ToolbarItem&) { action(); });
        item->awake();
        delegate->items.push_back(item);
    };
    m_libraryAreaButton = new DLSplitViewEnabledButton(QStringLiteral("left"));
    m_codeAreaButton = new DLSplitViewEnabledButton(QStringLiteral("bottom"));
    for (DLSplitViewEnabledButton* button : {m_libraryAreaButton, m_codeAreaButton})
        button->setFixedSize(24, 24);
    m_areaVisibility = std::make_unique<DLAreaVisibilityController>(m_splitView, m_librarySplitView, m_codeAreaButton,
                                                                     m_libraryAreaButton);
    m_libraryAreaButton->setAction([this](platform::ui::Control&) { m_areaVisibility->toggleLibraryPart(); });
    m_codeAreaButton->setAction([this](platform::ui::Control&) { m_areaVisibility->toggleCodePart(); });
    addItem(kLibraryItem, QStringLiteral("Library"), m_libraryAreaButton, 0, {});
    addItem(kCodeItem, QStringLiteral("Code"), m_codeAreaButton, 0, {});
    for (const ToolEntry& entry : kToolEntries) {
        auto* button = new DLToolbarButton(QString::fromLatin1(entry.name), entry.tool);
        button->setFixedSize(24, 24);
        button->setToolTip(QString::fromLatin1(entry.label));
        button->setToolChangeSender(document);
        const qint64 tool = entry.tool;
        // Shared by the button and its toolbar item, so both choose the tool in the same way. The
        // canvas view is read from the window at the time of the click.
        const auto choose = [this, tool] {
            if (m_canvasView)
                m_canvasView->setTool(tool);
        };
        button->setAction([choose](platform::ui::Control&) { choose(); });
        m_toolButtons.push_back(button);
        addItem(QString::fromLatin1(entry.name), QString::fromLatin1(entry.label), button, tool, choose);
    }
    // The command actions hold the document weakly, so the toolbar does not keep it alive, and a
    // press after it has gone does nothing.
    const std::weak_ptr<DLDocument> weakDocument = document;
    for (const CommandEntry& entry : kCommandEntries) {
        auto* button = new DLToolbarButton(QString::fromLatin1(entry.name), DLToolbarButton::untrackedTag);
        button->setFixedSize(24, 24);
        button->setToolTip(QString::fromLatin1(entry.label));
        // The menu opens on the press and tracks the mouse itself.
        button->setHasMenu(true);
        button->setAction([weakDocument, run = entry.run](platform::ui::Control& sender) {
            if (const auto d = weakDocument.lock())
                run(*d, &sender);
        });
        m_commandButtons.push_back(button);
        addItem(QString::fromLatin1(entry.name), QString::fromLatin1(entry.label), button,
                DLToolbarButton::untrackedTag, {});
    }

    // Live preview: toggles the device popover; on while a device is connected.
    m_flickstageButton = new DLToolbarButton(QStringLiteral("flickstage"), DLToolbarButton::untrackedTag);
    m_flickstageButton->setFixedSize(24, 24);
    m_flickstageButton->setToolTip(QStringLiteral("Live Preview"));
    // The presenter is created near the end of the constructor and dropped in controllerDidForget.
    // The button exists before the one and after the other, hence the test.
    m_flickstageButton->setAction([this](platform::ui::Control& sender) {
        if (m_flickstagePresenter)
            m_flickstagePresenter->toggleFlickstagePopover(&sender);
    });
    addItem(QStringLiteral("flickstage"), QStringLiteral("Live Preview"), m_flickstageButton,
            DLToolbarButton::untrackedTag, {});

    m_mainToolbar = std::make_shared<DLMainToolbar>(QStringLiteral("DLMainToolbar"));
    // The toolbar gets a plain pointer to the delegate, so the window keeps the object in a
    // member. The local is moved from only after the last addItem call, because addItem stores the
    // items through it.
    m_mainToolbarDelegate = std::move(delegate);
    m_mainToolbar->setDelegate(m_mainToolbarDelegate.get());
    m_mainToolbarWidget = new platform::ui::ToolbarWidget(m_mainToolbar);
}

// Builds the tile grid, wraps it in a scroll view and hands that to the split view as the
// alternative to the canvas. These are the parts showCanvas waits for, so the closing call is the
// first that can apply the document's choice.
void DLDocumentWindow::buildLooksmithPanel(const std::shared_ptr<DLDocument>& document)
{
    const Rect frame = m_splitView->canvasView()->frame();
    auto* scrollView = new platform::ui::ScrollView(Rect(0, 0, frame.width(), frame.height()));
    scrollView->setObjectName(QStringLiteral("looksmithPanel"));
    scrollView->setAutoresizingMask(platform::ui::Autoresizing::WidthSizable
                                    | platform::ui::Autoresizing::HeightSizable);
    // The grid sets its own height from its tiles; its width follows the panel's.
    m_looksmithCatalog = new DLCatalogView(Rect(0, 0, frame.width(), frame.height()));
    m_looksmithCatalog->setAutoresizingMask(platform::ui::Autoresizing::WidthSizable);
    scrollView->setDocumentView(m_looksmithCatalog);
    m_looksmithController = std::make_unique<DLLooksmithController>();
    m_looksmithController->setDocument(document);
    m_looksmithController->setColorCatalog(m_looksmithCatalog);
    m_looksmithController->awakeFromNib();
    m_looksmithController->loadView();
    // The drag types come from the data source, so after it is set.
    m_looksmithCatalog->awakeFromNib();
    m_splitView->setStyleClassView(scrollView);
    showCanvas(document->showCanvas());
}

// Swaps the central area between the canvas and the style-class grid, refreshes the part coming
// into view and carries the keyboard focus along. Asking for the part already shown changes
// nothing, so the document observer can call this on each notification without a needless refresh
// or focus move.
void DLDocumentWindow::showCanvas(bool show)
{
    // Until the style-class panel is built there is nothing to swap with
    // (its building shows the document's choice).
    if (!m_splitView || !m_looksmithController || !m_looksmithCatalog || show == showsCanvas())
        return;
    // The keyboard follows to the part now shown when it was in the one
    // going away (the delete keys then act on what is seen).
    QWidget* focus = QApplication::focusWidget();
    QWidget* leaving = show ? static_cast<QWidget*>(m_splitView->styleClassView())
                            : static_cast<QWidget*>(m_canvasView);
    // Decided before the swap, since Qt takes the focus away from a widget that is being hidden. A
    // focus elsewhere, such as in an inspector field, is left alone.
    const bool moveFocus = focus && leaving && (focus == leaving || leaving->isAncestorOf(focus));
    m_splitView->setShowsStyleClassView(!show);
    if (show) {
        m_canvasView->refresh();
        if (moveFocus)
            m_canvasView->setFocus();
    } else {
        m_looksmithController->refresh();
        if (moveFocus)
            m_looksmithCatalog->setFocus();
    }
}

// Answers true while there is no split view, so the canvas counts as the initial state.
bool DLDocumentWindow::showsCanvas() const
{
    return !m_splitView || !m_splitView->showsStyleClassView();
}

// Looks through the drawing tools only, as the command buttons are kept in a list of their own.
// Gives null for a tool without a button.
DLToolbarButton* DLDocumentWindow::toolButtonForTool(qint64 tool) const
{
    for (DLToolbarButton* button : m_toolButtons)
        if (button->tag() == tool)
            return button;
    return nullptr;
}

// The order of the steps matters. buildColumns creates the canvas view that the panel, toolbar and
// preview rely on. The touch bars exist before the focus connection and the first updateTouchBar,
// and the optional title bar before the updateTitle that lays it out. Giving the window its
// autosave name is a separate step for the caller; until then no frame or view state is stored.
DLDocumentWindow::DLDocumentWindow(const std::shared_ptr<DLDocument>& document, DLDocumentController* controller)
    : m_document(document), m_controller(controller), m_observer(std::make_unique<NRVObserver>())
{
    // With this off, closing only hides the window and leaves the object alive, so a holder of the
    // window is not left with a dangling pointer after a close.
    setAttribute(Qt::WA_DeleteOnClose, false);
    buildColumns(document);
    m_canvasView = m_splitView->canvasView();
    // Lets eventFilter see the canvas view's events first. It notes when the user takes over the
    // zoom or position, and may take Control presses for itself.
    m_canvasView->installEventFilter(this);
    // On a window system with a graphics processor the canvas view draws
    // with OpenGL; offscreen (tests, headless runs) and where OpenGL would
    // only be a software renderer it composes the same frames with cairo
    // (a software renderer would do that work on the processor too, with a
    // compiler and a second copy of every tile on top).
    const QString platformName = QGuiApplication::platformName();
    if (platformName != QLatin1String("offscreen") && platformName != QLatin1String("minimal")
        && DLOpenGLIsHardwareAccelerated())
        m_canvasView->setUsesOpenGL(true);

    m_tabBar->setDocument(document);
    m_splitView->setDocument(document);
    m_canvasView->setDocument(document);
    m_canvasView->setDesk(document->selectedDesk());
    m_canvasView->setDisplayMode(document->displayMode());
    // The browser's outline works the canvas view (tools, keys, focus); it
    // shows the selected desk at once, and the window set-up hands it the
    // desk again, as it does after every change of the selected desk.
    m_groupsCanvasView = std::make_unique<DLCanvasViewForGroups>(m_canvasView);
    m_layersViewController->setCanvasView(m_groupsCanvasView.get());
    m_layersViewController->setDesk(document->selectedDesk());
    m_lastShowCanvas = document->showCanvas();
    buildLooksmithPanel(document);
    // Registers a plain pointer to the document's undo manager. controllerDidForget clears it
    // again, as does the destructor while the document still exists.
    platform::ui::setUndoManagerForWindow(this, &document->undoManager());

    // Without a controller no menus are made and m_mainMenu stays empty, which the destructor's
    // loop handles as well.
    if (m_controller) {
        m_mainMenu = m_controller->makeMainMenu(*this);
        for (const auto& menu : m_mainMenu) {
            // Deleted with the window's menus (destructor).
            menu->setDelegate(new MainMenuValidator(this));
            auto* shown = new platform::ui::ModelMenu(menu, this);
            shown->setTitle(menu->title());
            shown->setShortcutsEnabled(true);
            shown->rebuild();
            menuBar()->addMenu(shown);
        }
    }
    auto* toolbar = addToolBar(QStringLiteral("Toolbar"));
    toolbar->setObjectName(QStringLiteral("DLDocumentToolbar"));
    toolbar->setMovable(false);
    m_feedbackButton = new QToolButton(toolbar);
    m_feedbackButton->setText(QStringLiteral("Feedback"));
    m_feedbackButton->setToolTip(QStringLiteral("Send Feedback"));
    m_feedbackButton->setCheckable(true);
    toolbar->addWidget(m_feedbackButton);
    connect(m_feedbackButton, &QToolButton::clicked, this,
            [this] { feedbackViewController().showFeedbackForm(m_feedbackButton); });
    buildMainToolbar(document);
    // The feedback button was added above, so the action list has a first entry, and the main
    // toolbar goes in ahead of it.
    toolbar->insertWidget(toolbar->actions().front(), m_mainToolbarWidget);
    buildTouchBars();
    m_focusConnection = connect(qApp, &QApplication::focusChanged, this, [this] { followTouchBar(); });
    // The canvas view takes the keys of the window: its bar shows from the
    // start (the style-class view's while that is up).
    updateTouchBar();

    NRVNotificationCenter::addObserver(*m_observer, kExportedWithoutPromptNotification, document,
                                       [this](const NRVNotification&) { documentExportedWithoutPrompt(); });
    // The touch bar is redone only when the change record reports a switch of mode. The other
    // calls need no such test: showCanvas ignores a state already shown, and the title and the
    // buttons' enabled state are simply worked out again.
    NRVNotificationCenter::addObserver(*m_observer, kDocumentDidChange, document, [this](const NRVNotification& n) {
        const auto record = n.userInfo.value(QStringLiteral("changes")).objectAs<DLDocumentChanges>();
        if (record && record->looksmithModeDidChange())
            updateTouchBar();
        // The document tells its window of every switch; windows the
        // document does not report to follow the switch here too.
        if (const auto shown = m_document.lock())
            showCanvas(shown->showCanvas());
        updateTitle();
        refreshExportButtons();
    });
    m_previewController = std::make_unique<DLPreviewController>(document);
    // The canvas view chose its preview canvas before the preview existed
    // (and announces only changes): the preview starts from it.
    m_previewController->setDefaultCanvas(m_canvasView->canvasForPreview());
    // A click in the preview brings that spot of its canvas to the centre.
    m_previewController->setFocusHandler(
        [this](double x, double y, const std::shared_ptr<DLCanvas>& canvas, double duration) {
            m_canvasView->focusOnNormalizedPoint(platform::Point{x, y}, canvas, duration);
        });
    m_flickstageController = std::make_unique<DLFlickstageController>();
    m_flickstageController->setDocument(document);
    // Receives a plain pointer to the controller, so the controller is made first here, and the
    // presenter is the first of the two to be destroyed.
    m_flickstagePresenter = std::make_unique<DLFlickstagePopoverPresenter>(m_flickstageController.get(), this);
    m_flickstagePresenter->setToolbarButton(m_flickstageButton);
    m_flickstageController->awakeFromNib();
    if (platform::UserDefaults::standardUserDefaults().boolForKey(kCustomTitleBarDefaultsKey))
        installTitleBar();
    // The library and the inspector keep their widths as the window narrows:
    // only the central column gives, down to its minimum.
    setMinimumSize(int(std::ceil(DLLibrarySplitView::libraryOpenedWidth + m_librarySplitView->inspectorPartWidth() +
                                 2 * m_librarySplitView->dividerThickness() + kMinimumCentralWidth)),
                   kMinimumHeight);
    // Comes after the minimum size is set, so a minimum larger than 1200 by 800 wins over these
    // numbers.
    resize(1200, 800);
    updateTitle();
    // A new window's first key goes to the canvas view (its tool keys, the
    // nudges, delete), not to the first field of the tab order; it takes the
    // focus as the window is first activated.
    m_canvasView->setFocus(Qt::OtherFocusReason);
}

// ---- custom title bar -------------------------------------------------------------------------

DLWindowTrafficLight* DLDocumentWindow::trafficLight(int kind) const
{
    // Accepts the kinds 0 to 2; another number gives null instead of reading outside the array.
    return kind >= 0 && kind < 3 ? m_trafficLights[kind] : nullptr;
}

// Runs only when the user default asks for it; otherwise the title views are not made and
// layoutTitleBar returns at once. The window flag is changed before the window is first shown,
// because Qt hides a visible window when its flags change. The title, background and full-screen
// views get provisional frames that layoutTitleBar replaces, while the three lights get their
// final places here.
void DLDocumentWindow::installTitleBar()
{
    setWindowFlag(Qt::FramelessWindowHint, true);
    // The strip sits above the menus and toolbars.
    setContentsMargins(0, 25, 0, 0);
    const platform::Color background = platform::Color::colorWithWhite(0.22);
    m_titlebarBackground = new DLWindowTitlebarBackgroundView(platform::Rect(0, 0, 100, 25), this);
    m_titlebarBackground->setBackgroundColor(background);
    m_titleView = new DLWindowTitleView(platform::Rect(0, 0, 100, 18), this);
    m_titleView->setBackgroundColor(background);
    for (int kind = 0; kind < 3; ++kind) {
        // The lights start at 7, 27 and 47, and the last one ends at 63. That keeps them clear of
        // 68, the leftmost place overlayTitleFrame gives a title.
        m_trafficLights[kind] =
            DLWindowTrafficLight::trafficLightWithFrame(platform::Rect(7 + 20 * kind, 4, 16, 16), kind, this);
        m_trafficLights[kind]->setBackgroundColor(background);
    }
    // Needs a loop of its own, as each light refers to the other two and all three must exist by
    // then. The remainder wraps round: light 2 gets lights 0 and 1.
    for (int kind = 0; kind < 3; ++kind)
        m_trafficLights[kind]->setOtherLights(m_trafficLights[(kind + 1) % 3], m_trafficLights[(kind + 2) % 3]);
    m_fullscreenView = new DLWindowFullscreenView(platform::Rect(0, 0, 25, 25), this);
    m_fullscreenView->setBackgroundColor(background);
    // Resizing without the window manager's frame: a grip in the corner.
    auto* grip = new QSizeGrip(this);
    grip->setObjectName(QStringLiteral("DLWindowSizeGrip"));
    grip->resize(14, 14);
    m_titlebarBackground->lower();
    layoutTitleBar();
}

// Works out the strip afresh from the window's size, title, edited mark, activation and
// full-screen state, which is why updateTitle, resizeEvent and changeEvent all end up here. The
// raise calls keep the title, lights and grip above the background.
void DLDocumentWindow::layoutTitleBar()
{
    if (!m_titleView)
        return;
    const double h = height();
    const Rect theme(0, 0, width(), h);
    // The overlay frames are y up in the window; the widgets' y goes down.
    const auto place = [h](platform::ui::View* view, const Rect& r) {
        view->setFrame(Rect(r.origin.x, h - r.maxY(), r.width(), r.height()));
    };
    const bool fullScreen = isFullScreen();
    m_titlebarBackground->setHidden(fullScreen);
    m_titleView->setHidden(fullScreen);
    m_fullscreenView->setHidden(fullScreen);
    place(m_titlebarBackground, underlayTitlebarBackgroundFrame(theme));
    place(m_fullscreenView, overlayFullscreenFrame(theme));
    const bool edited = isWindowModified();
    QString title = windowTitle();
    // Qt's placeholder for the edited mark is not text to show, so it is taken out before the
    // title is measured and handed to the view.
    title.remove(QStringLiteral("[*]"));
    // An unlimited width keeps the title from wrapping, so the used rectangle gives its full
    // natural width.
    const platform::TextLayout text(overlayTitleText(title, edited), DLWindowTitleView::titleFont(),
                                    platform::Color::blackColor(), platform::ParagraphStyle(),
                                    std::numeric_limits<double>::infinity());
    place(m_titleView, overlayTitleFrame(theme, std::ceil(text.usedRect().width()), false));
    m_titleView->setTitle(title);
    m_titleView->setEdited(edited);
    m_titleView->raise();
    m_fullscreenView->raise();
    for (auto* light : m_trafficLights) {
        light->setActive(isActiveWindow());
        light->raise();
    }
    if (auto* grip = findChild<QSizeGrip*>(QStringLiteral("DLWindowSizeGrip"), Qt::FindDirectChildrenOnly)) {
        grip->move(width() - grip->width(), height() - grip->height());
        grip->raise();
    }
}

// The controller is made on the first request and then reused until controllerDidForget or the
// destructor resets it.
DLFeedbackViewController& DLDocumentWindow::feedbackViewController()
{
    if (!m_feedbackController)
        m_feedbackController = std::make_unique<DLFeedbackViewController>(document());
    return *m_feedbackController;
}

// Undoes the wiring by hand before the members and child widgets go, since their destruction can
// still set off focus changes and callbacks. Qt would drop the focus connection only in the base
// class destructor, when this class's members no longer exist. The undo registration and the
// canvas view are detached only if the document is still there.
DLDocumentWindow::~DLDocumentWindow()
{
    // Focus and selection changes while the window goes show no bar.
    disconnect(m_focusConnection);
    if (m_librarySidebar)
        m_librarySidebar->setTouchBarChangeHandler(nullptr);
    m_feedbackController.reset();
    // Nothing of the document reaches the window from here on.
    m_observer.reset();
    m_previewController.reset();
    m_flickstagePresenter.reset();
    m_flickstageController.reset();
    for (const auto& menu : m_mainMenu) {
        auto* validator = menu->delegate();
        // Taken off the menu before it is deleted, so a menu that lives longer than this loop has
        // no dangling delegate.
        menu->setDelegate(nullptr);
        delete validator;
    }
    m_mainMenu.clear();
    if (auto document = m_document.lock()) {
        platform::ui::setUndoManagerForWindow(this, nullptr);
        m_canvasView->setDocument(nullptr);
    }
}

// Detaches the window from its document while the window object lives on. With m_controller null,
// menu validation, title updates and the export buttons do nothing. Resetting the observer ends
// the document's notifications. The preview, presenter and others reset here stay null afterwards,
// so code that uses them has to test first, as changeEvent does.
void DLDocumentWindow::controllerDidForget()
{
    m_controller = nullptr;
    m_feedbackController.reset();
    m_observer.reset();
    m_previewController.reset();
    m_flickstagePresenter.reset();
    m_flickstageController.reset();
    if (m_layersViewController)
        m_layersViewController->setDesk(nullptr);
    platform::ui::setUndoManagerForWindow(this, nullptr);
    if (m_document.lock())
        m_canvasView->setDocument(nullptr);
}

void DLDocumentWindow::validateMainMenu()
{
    if (m_controller)
        m_controller->validateMainMenu(*this, m_mainMenu);
}

void DLDocumentWindow::updateTitle()
{
    auto document = m_document.lock();
    if (!document || !m_controller)
        return;
    // The title goes first, because Qt's setWindowModified expects the placeholder to be in it.
    // The strip is laid out last, because it reads title and edited state back from the window.
    setWindowTitle(m_controller->displayName(*document) + QStringLiteral("[*]"));
    setWindowModified(m_controller->isDocumentEdited(*document));
    layoutTitleBar();
}

// ---- events -----------------------------------------------------------------------------------

bool DLDocumentWindow::takesLeftPressForCanvasView() const
{
    if (!m_canvasView)
        return false;
    // Reads the modifier keys as they are now, not from an event, so the answer is only good for a
    // press being handled at this moment. Without Control the canvas view gets its presses in the
    // ordinary way.
    if ((platform::currentModifierState().modifierFlags() & platform::ModifierFlag::Control) == 0)
        return false;
    return m_canvasView->visibleRect().containsPoint(m_canvasView->mousePosition());
}

// Returns true once the press has been delivered to the canvas view, which tells the caller to
// pass it on no further. Other events, and left presses without Control or outside the visible
// part of the canvas, are refused untouched.
bool DLDocumentWindow::sendEvent(platform::ui::Event& event)
{
    if (event.type != platform::ui::EventType::LeftMouseDown || !takesLeftPressForCanvasView())
        return false;
    m_canvasView->mouseDown(event);
    return true;
}

// Sees the canvas view's events ahead of that view. A press or wheel turn there ends the automatic
// fitting, so a later resize leaves the user's own zoom alone. A left press with Control held is
// translated, sent through sendEvent and swallowed by returning true, so the view does not handle
// it twice.
bool DLDocumentWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_canvasView
        && (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::Wheel))
        m_fitsOnResize = false;
    // Translated only when the press is taken here: every translation counts
    // the press towards a double click, and the canvas view translates the
    // presses it gets itself.
    if (watched == m_canvasView && event->type() == QEvent::MouseButtonPress
        && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton && takesLeftPressForCanvasView()) {
        if (auto translated = platform::ui::Event::fromQt(*event, this); translated && sendEvent(*translated))
            return true;
    }
    return QMainWindow::eventFilter(watched, event);
}

void DLDocumentWindow::closeEvent(QCloseEvent* event)
{
    // The controller decides (an edited document asks first) and closes the window itself.
    event->ignore();
    if (m_controller)
        m_controller->windowShouldClose(*this);
}

void DLDocumentWindow::changeEvent(QEvent* event)
{
    // The preview's own tool window taking the focus keeps this window main.
    if (event->type() == QEvent::ActivationChange && m_previewController) {
        QWidget* active = QApplication::activeWindow();
        // The test of active for null matters: with no active window at all, a preview whose
        // window is null would otherwise compare equal and make this window count as main.
        m_previewController->setHasMainWindow(isActiveWindow() || (active && active == m_previewController->window()));
    }
    if (event->type() == QEvent::ActivationChange || event->type() == QEvent::WindowStateChange)
        layoutTitleBar();
    QMainWindow::changeEvent(event);
}

// ---- touch bar ----------------------------------------------------------------------------------

void DLDocumentWindow::buildTouchBars()
{
    // Stands in for the canvas view's bar while that view offers none. Once the bars are built,
    // chosenTouchBar therefore returns null only when the document is gone.
    m_emptyTouchBar = std::make_shared<platform::ui::TouchBar>();
    m_exportTouchBar = std::make_shared<platform::ui::TouchBar>();
    m_exportButton = new QPushButton(QStringLiteral("Export\u2026"), this);
    m_exportAgainButton = new QPushButton(QStringLiteral("Export Again"), this);
    m_confirmationLabel = new QLabel(this);
    // The three widgets are children of the window outside any layout, and would otherwise appear
    // in its corner when the window is shown.
    m_exportButton->hide();
    m_exportAgainButton->hide();
    m_confirmationLabel->hide();
    connect(m_exportButton, &QPushButton::clicked, this, [this] {
        if (m_controller)
            m_controller->openExportSheet(document());
    });
    connect(m_exportAgainButton, &QPushButton::clicked, this, [this] {
        if (m_controller)
            m_controller->exportAgain(document());
    });
    auto add = [this](const QString& identifier, QWidget* view) {
        auto item = std::make_shared<platform::ui::TouchBarItem>(identifier);
        item->setView(view);
        m_exportTouchBar->addTemplateItem(item);
    };
    add(QStringLiteral("export"), m_exportButton);
    add(QStringLiteral("exportAgain"), m_exportAgainButton);
    add(QStringLiteral("exportConfirmation"), m_confirmationLabel);
    // Must repeat the identifiers given to add above, in the order the bar is to show them.
    m_exportTouchBar->setDefaultItemIdentifiers(
        {QStringLiteral("export"), QStringLiteral("exportAgain"), QStringLiteral("exportConfirmation")});
}

// Picks by priority and changes nothing: first the focused library, then an inspector field being
// edited in this window, then the mode of the document. A focused library with a bar thus wins
// even while the style-class view is up. The ancestor test keeps out a field that belongs to
// another window.
std::shared_ptr<platform::ui::TouchBar> DLDocumentWindow::chosenTouchBar() const
{
    auto document = m_document.lock();
    if (!document)
        return nullptr;
    // The focused part of the window offers its bar first.
    if (m_librarySidebar && m_librarySidebar->touchBar() && m_librarySidebar->hasKeyboardFocus())
        return m_librarySidebar->touchBar();
    // A stepped inspector field being edited offers its stepper and operators.
    if (auto* field = dynamic_cast<DLTextField*>(QApplication::focusWidget()); field && isAncestorOf(field))
        if (auto bar = field->touchBar())
            return bar;
    // While the canvases are up, the canvas view's bar follows the editing.
    std::shared_ptr<platform::ui::TouchBar> canvasBar =
        m_canvasView && m_canvasView->touchBar() ? m_canvasView->touchBar() : m_emptyTouchBar;
    return document->showCanvas() ? canvasBar : m_exportTouchBar;
}

// Runs on each focus change in the application, so it acts only when the choice differs from the
// bar already shown. The test of m_exportTouchBar covers calls that come before buildTouchBars,
// since the library's handler is installed earlier.
void DLDocumentWindow::followTouchBar()
{
    if (m_touchBarStrip && m_exportTouchBar && chosenTouchBar() != m_touchBar)
        updateTouchBar();
}

// Installs the chosen bar even when it is the current one, unlike followTouchBar. Putting up the
// export bar also ends a confirmation still showing, so it starts with its two buttons.
void DLDocumentWindow::updateTouchBar()
{
    if (!m_document.lock() || !m_touchBarStrip)
        return;
    m_touchBar = chosenTouchBar();
    m_touchBarStrip->setTouchBar(m_touchBar);
    if (m_touchBar == m_exportTouchBar)
        resetTouchBarExportButton();
    refreshExportButtons();
}

// Sets only the enabled state. Which of Export Again and the confirmation is visible is left to
// the two methods below, so a refresh does not take a confirmation away.
void DLDocumentWindow::refreshExportButtons()
{
    auto document = m_document.lock();
    if (!document)
        return;
    if (m_exportButton)
        m_exportButton->setEnabled(DLDocumentController::canExportImages(*document));
    if (m_exportAgainButton)
        m_exportAgainButton->setEnabled(DLDocumentController::canExportAgain(*document));
}

// Puts the confirmation in the place of Export Again for kConfirmationSeconds and then swaps back.
// The delayed call holds a QPointer, because the window may be destroyed before it fires.
void DLDocumentWindow::documentExportedWithoutPrompt()
{
    auto document = m_document.lock();
    if (!document || !m_confirmationLabel || !m_exportAgainButton)
        return;
    m_confirmationLabel->setText(document->lastExportWasLooksmith() ? QStringLiteral("Looksmith exported.")
                                                                    : QStringLiteral("Images exported."));
    m_exportAgainButton->setVisible(false);
    m_confirmationLabel->setVisible(true);
    QPointer<DLDocumentWindow> self(this);
    platform::currentExecutor().postAfter(kConfirmationSeconds, [self] {
        if (self)
            self->resetTouchBarExportButton();
    });
}

void DLDocumentWindow::resetTouchBarExportButton()
{
    if (m_exportAgainButton)
        m_exportAgainButton->setVisible(true);
    if (m_confirmationLabel)
        m_confirmationLabel->setVisible(false);
}

// ---- frame ---------------------------------------------------------------------------------------

void DLDocumentWindow::setFrame(const QRect& frame, bool display)
{
    // Mutes the saves in moveEvent and resizeEvent that setGeometry sets off directly, so the
    // frame is stored once, by the saveFrame call below.
    m_settingFrame = true;
    setGeometry(frame);
    m_settingFrame = false;
    saveFrame();
    if (display) {
        ++m_displayCount;
        repaint();
    }
}

// Hides and disables the default-size command and reports it as unavailable; other items are left
// as they are and reported valid.
bool DLDocumentWindow::validateMenuItem(platform::MenuItem& item) const
{
    if (item.actionName() == QStringLiteral("changeToDefaultSize:")) {
        item.setHidden(true);
        item.setEnabled(false);
        return false;
    }
    return true;
}

// The prefix ends in a space: a window named Poster keeps its frame under the key DLWindowFrame
// Poster.
QString DLDocumentWindow::frameDefaultsKey(const QString& name)
{
    return QStringLiteral("DLWindowFrame ") + name;
}

// Sets the name and at once restores what was stored under it. The frame comes before the view
// state, because fitting the desk depends on the size of the view. With no usable view state the
// desk is fitted, and resizes go on fitting it while m_fitsOnResize holds.
void DLDocumentWindow::setFrameAutosaveName(const QString& name)
{
    m_frameAutosaveName = name;
    const platform::ValueArray kept =
        platform::UserDefaults::standardUserDefaults().arrayForKey(frameDefaultsKey(name));
    // A list without exactly four entries counts as no frame. A stored size of 150 by 400 is
    // refused for its width, while 300 by 200 passes and is then raised to the minimum width or
    // height where that is larger.
    if (kept.size() == 4) {
        const QRect frame(int(kept[0].toInteger()), int(kept[1].toInteger()), int(kept[2].toInteger()),
                          int(kept[3].toInteger()));
        // A damaged or foreign value never makes the window vanish; a frame
        // kept smaller than the window's minimum size comes back at that size.
        if (frame.width() >= 200 && frame.height() >= 150 && frame.width() <= 20000 && frame.height() <= 20000)
            setGeometry(QRect(frame.topLeft(), frame.size().expandedTo(minimumSize())));
    }
    // A restored view has to survive the resizes that come later, the first showing included, so
    // automatic fitting is switched off.
    if (restoreViewState())
        m_fitsOnResize = false;
    else
        m_canvasView->zoomToFitDesk();
}

QString DLDocumentWindow::viewStateDefaultsKey(const QString& name)
{
    return QStringLiteral("DLWindowViewState ") + name;
}

// Needs an autosave name and a desk on show. Numbers that are not finite are not written, which
// leaves the last good state in place.
void DLDocumentWindow::saveViewState() const
{
    if (m_frameAutosaveName.isEmpty() || !m_canvasView || !m_canvasView->desk())
        return;
    const double zoom = m_canvasView->zoom();
    const platform::Point offset = m_canvasView->offset();
    if (!std::isfinite(zoom) || !std::isfinite(offset.x) || !std::isfinite(offset.y))
        return;
    platform::ValueDictionary state;
    state.insert(platform::Value(QStringLiteral("zoom")), platform::Value(zoom));
    state.insert(platform::Value(QStringLiteral("offset")),
                 platform::Value(platform::ValueArray{platform::Value(offset.x), platform::Value(offset.y)}));
    platform::UserDefaults::standardUserDefaults().setObject(platform::Value(state),
                                                             viewStateDefaultsKey(m_frameAutosaveName));
}

// Returns false when nothing usable was stored, and the caller then fits the desk. Zoom and offset
// are judged apart: a stored zoom of 2 beside an offset with a single entry restores the zoom
// alone.
bool DLDocumentWindow::restoreViewState()
{
    if (!m_canvasView || !m_canvasView->desk())
        return false;
    const platform::ValueDictionary state =
        platform::UserDefaults::standardUserDefaults().dictionaryForKey(viewStateDefaultsKey(m_frameAutosaveName));
    const platform::Value zoomValue = state.value(platform::Value(QStringLiteral("zoom")));
    // NaN marks a missing zoom, so the finite test below turns it down together with damaged
    // numbers.
    const double zoom = zoomValue.isNull() ? std::nan("") : zoomValue.toDouble();
    const platform::ValueArray offset = state.value(platform::Value(QStringLiteral("offset"))).toArray();
    // A damaged value (not finite, not a number) is ignored on its own; the
    // view clamps what is left to the desk.
    const bool hasZoom = std::isfinite(zoom) && zoom > 0;
    // The size is tested first, so neither entry is read from a list that is too short.
    const bool hasOffset = offset.size() == 2 && std::isfinite(offset[0].toDouble()) &&
                           std::isfinite(offset[1].toDouble());
    if (!hasZoom && !hasOffset)
        return false;
    // The zoom first: a new zoom keeps the middle of the view in place,
    // which would move the kept offset.
    if (hasZoom) {
        m_canvasView->setTargetZoom(zoom);
        m_canvasView->setZoom(zoom);
    }
    if (hasOffset)
        m_canvasView->setOffset(platform::Point{offset[0].toDouble(), offset[1].toDouble()});
    m_canvasView->scrollToOffset();
    m_canvasView->refresh();
    return true;
}

// Saves here and not in closeEvent, which runs before the controller has decided whether the
// window closes at all.
void DLDocumentWindow::hideEvent(QHideEvent* event)
{
    // A closing window keeps how its desk was shown for the next opening.
    saveViewState();
    QMainWindow::hideEvent(event);
}

// Does nothing while the window is hidden, so sizes it passes through during construction and
// restoring do not replace the stored frame. The four numbers are x, y, width and height, the
// order in which setFrameAutosaveName reads them.
void DLDocumentWindow::saveFrame() const
{
    if (m_frameAutosaveName.isEmpty() || !isVisible())
        return;
    const QRect frame = geometry();
    platform::UserDefaults::standardUserDefaults().setObject(
        platform::Value(platform::ValueArray{platform::Value(qint64(frame.x())), platform::Value(qint64(frame.y())),
                                             platform::Value(qint64(frame.width())),
                                             platform::Value(qint64(frame.height()))}),
        frameDefaultsKey(m_frameAutosaveName));
}

void DLDocumentWindow::moveEvent(QMoveEvent* event)
{
    QMainWindow::moveEvent(event);
    if (!m_settingFrame)
        saveFrame();
}

// Fits the desk again at each new size until the user presses or scrolls in the canvas view, or a
// stored view is restored. A resize that comes from setFrame is stored there and not here.
void DLDocumentWindow::resizeEvent(QResizeEvent* event)
{
    QMainWindow::resizeEvent(event);
    layoutTitleBar();
    if (m_fitsOnResize && m_canvasView)
        m_canvasView->zoomToFitDesk();
    if (!m_settingFrame)
        saveFrame();
}

// ---- overlay frames --------------------------------------------------------------------------------

Rect DLDocumentWindow::overlayTitleFrame(const Rect& theme, double textWidth, bool hasRepresentedFile)
{
    const double icon = hasRepresentedFile ? 19 : 0;
    // Centres icon and text as one unit but never starts the text left of 68, or 87 with an icon.
    // In a window 1200 wide, a text of 100 without an icon starts at 600 minus 50, which is 550.
    // With the icon it starts at 559, and the 19 before it are the icon's.
    const double x = std::max(icon + 68, std::floor(theme.midX() - (textWidth + icon) * 0.5 + icon));
    // A window narrower than the buttons leaves no room: the width stops at 0.
    const double width = std::max(0.0, std::min(textWidth + 2, theme.width() - (icon + 103)));
    // In y-up coordinates this leaves 2 free above a title 18 high. A text of 100 in a window 1200
    // wide gets a width of 102; in a window 90 wide, 90 minus 103 is negative and the width
    // becomes 0.
    return Rect(x, theme.maxY() - 20, width, 18);
}

// A square at the right end of the strip. Since y grows upwards here, the top of the window is
// maxY, and 25 is taken off to reach the lower edge.
Rect DLDocumentWindow::overlayFullscreenFrame(const Rect& theme)
{
    return Rect(theme.maxX() - 25, theme.maxY() - 25, 25, 25);
}

// The height of 25 has to agree with the top margin set in installTitleBar; changing one alone
// would make the strip overlap the menus or leave a gap.
Rect DLDocumentWindow::underlayTitlebarBackgroundFrame(const Rect& theme)
{
    return Rect(0, theme.maxY() - 25, theme.width(), 25);
}

QString DLDocumentWindow::overlayTitleText(const QString& title, bool edited)
{
    return edited ? title + kEditedSuffix : title;
}
