/*
 * Runs the export sheet, whose two tabs export the style class or the canvases' images.
 * beginSheetForDocument observes the document, builds the window when there is none, refreshes it
 * and shows the sheet. The Export buttons merely close the sheet with OK; its completion then asks
 * for a folder, checks for files already there and runs the export. m_selectedTabIndex is the
 * shared state that the toolbar, page, touch bar, sheet height and export follow. Changes in the
 * data source or document rebuild the table and the buttons' state. Callbacks that can run late
 * hold the document weakly and lock it again.
 */
#include "ui/DLCanvasExportWindowController.h"

#include "model/document/DLCanvas.h"
#include "model/document/DLDesk.h"
#include "model/document/DLDocument.h"
#include "platform/Error.h"
#include "platform/Menu.h"
#include "platform/Services.h"
#include "platform/ui/FilePanels.h"
#include "platform/ui/MenuAdapter.h"
#include "platform/ui/Sheets.h"
#include "platform/ui/TouchBar.h"
#include "ui/DLDocumentController.h"
#include "ui/DLExportButton.h"
#include "ui/chrome/DLToolbarItem.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QMouseEvent>
#include <QPixmap>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

const QString DLCanvasExportWindowController::kLooksmithItemIdentifier = QStringLiteral("DLToolbarItemExportLooksmith");
const QString DLCanvasExportWindowController::kImagesItemIdentifier = QStringLiteral("DLToolbarItemExportPNG");

namespace {

const QString kTouchBarButtonsIdentifier = QStringLiteral("buttons");
const QString kTouchBarSelectAllIdentifier = QStringLiteral("selectAll");

// A check box that reports right presses, for the row's menu.
class ExportCheckBox : public QCheckBox {
public:
    using QCheckBox::QCheckBox;
    std::function<void()> rightPressed;

protected:
    void mousePressEvent(QMouseEvent* event) override
    {
        // A right press ends here, with or without a handler, and does not reach the check box's
        // own press handling.
        if (event->button() == Qt::RightButton) {
            if (rightPressed)
                rightPressed();
            return;
        }
        QCheckBox::mousePressEvent(event);
    }
};

// A run the user cancelled is no failure to report.
bool isCancellation(const platform::Error& error)
{
    // The code counts only together with its domain, since other domains may use the same number.
    return error.domain == QLatin1String("DLExportErrorDomain") && error.code == 6;
}

QIcon iconOfThumbnail(const platform::Bitmap& bitmap)
{
    if (bitmap.isNull())
        return {};
    // This QImage only borrows the bitmap's bytes. The copy below gives the pixmap pixels of its
    // own, so the icon stays valid after the bitmap is gone.
    const QImage image(bitmap.constBits(), bitmap.width(), bitmap.height(), bitmap.bytesPerRow(),
                       bitmap.hasAlpha() ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
    return QIcon(QPixmap::fromImage(image.copy()));
}

} // namespace

DLCanvasExportWindowController::DLCanvasExportWindowController()
{
    // The handler may run before the window is built: reloadTable returns while there is no table
    // and update while there is no toolbar.
    m_dataSource.setDidChangeHandler([this] {
        reloadTable();
        update();
    });
}

DLCanvasExportWindowController::~DLCanvasExportWindowController()
{
    // The observer's callback captures this controller, so it has to be removed before the members
    // go.
    NRVNotificationCenter::removeObserver(m_documentObserver);
    // The toolbar is shared and may outlive this object, so its pointer back to the delegate is
    // cleared first.
    if (m_toolbar)
        m_toolbar->setDelegate(nullptr);
    // The parent window may already have deleted the sheet; the guarded pointer is then null and
    // the delete does nothing.
    delete m_sheet.data();
}

// ---- the toolbar

QStringList DLCanvasExportWindowController::toolbarDefaultItemIdentifiers(platform::ui::Toolbar&)
{
    // The leading space takes index 0, which is why update() puts the style-class item back at
    // index 1.
    return {platform::ui::Toolbar::flexibleSpaceItemIdentifier, kLooksmithItemIdentifier, kImagesItemIdentifier,
            platform::ui::Toolbar::flexibleSpaceItemIdentifier};
}

std::shared_ptr<platform::ui::ToolbarItem>
DLCanvasExportWindowController::itemForItemIdentifier(platform::ui::Toolbar&, const QString& identifier, bool)
{
    auto item = std::make_shared<DLToolbarItem>(identifier);
    if (identifier == kLooksmithItemIdentifier) {
        item->setLabel(QStringLiteral("Style Class"));
        item->setToolTip(QStringLiteral("Export the style class with its images"));
        // The tag is the tab's index, 0 for the style class and 1 for the images. It must match
        // the order in which loadWindow adds the pages, because the action below passes it to
        // selectTabAtIndex.
        item->setTag(0);
    } else if (identifier == kImagesItemIdentifier) {
        item->setLabel(QStringLiteral("Images"));
        item->setToolTip(QStringLiteral("Export canvases as image files"));
        item->setTag(1);
    } else {
        // An identifier other than these two gets no item.
        return nullptr;
    }
    item->awakeFromNib();
    item->setAction([this](platform::ui::ToolbarItem& sender) { selectTabAtIndex(sender.tag()); });
    return item;
}

// ---- the window

void DLCanvasExportWindowController::loadWindow(QWidget* parent)
{
    m_sheet = new QDialog(parent);
    m_sheet->setObjectName(QStringLiteral("DLCanvasExportWindow"));
    m_sheet->setWindowTitle(QStringLiteral("Export"));
    auto* layout = new QVBoxLayout(m_sheet);
    layout->setContentsMargins(0, 0, 0, 8);

    m_toolbar = std::make_shared<platform::ui::Toolbar>(QStringLiteral("DLCanvasExportWindowToolbar"));
    m_toolbar->setDelegate(this);
    m_toolbarWidget = new platform::ui::ToolbarWidget(m_toolbar, m_sheet);
    layout->addWidget(m_toolbarWidget);

    m_tabView = new QStackedWidget(m_sheet);
    auto* looksmithPage = new QWidget(m_tabView);
    auto* looksmithLayout = new QVBoxLayout(looksmithPage);
    auto* looksmithText = new QLabel(QStringLiteral("Exports the style class of the document's target with its "
                                                    "images and fonts into a folder you choose."),
                                     looksmithPage);
    looksmithText->setWordWrap(true);
    looksmithLayout->addWidget(looksmithText);
    looksmithLayout->addStretch(1);
    // Added first, so this page has index 0 and the table added below has index 1;
    // m_selectedTabIndex is used directly as the page number.
    m_tabView->addWidget(looksmithPage);

    m_tableScroll = new QScrollArea(m_tabView);
    m_tableScroll->setObjectName(QStringLiteral("DLCanvasExportTable"));
    // Lets the scroll area size the table to its own width, which also holds for the new table
    // widget that each reloadTable puts in.
    m_tableScroll->setWidgetResizable(true);
    m_tabView->addWidget(m_tableScroll);
    layout->addWidget(m_tabView, 1);

    auto* buttons = new QHBoxLayout;
    buttons->setContentsMargins(12, 0, 12, 0);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), m_sheet);
    m_exportButton = new DLExportButton(QStringLiteral("Export"), platform::Rect(0, 0, 110, 36), m_sheet);
    m_exportButton->setFixedSize(110, 36);
    m_exportButton->setExportAction([this] { exportSelectedTab(); });
    buttons->addStretch(1);
    buttons->addWidget(cancel);
    buttons->addWidget(m_exportButton);
    layout->addLayout(buttons);
    // The sheet is the connection's context and the destructor deletes the sheet, so the captured
    // controller is not called once it is gone.
    QObject::connect(cancel, &QPushButton::clicked, m_sheet,
                     [this] { closeExportSheet(platform::ui::ModalResponseCode::Cancel); });

    // The sheet's touch bar is made (its buttons follow the sheet's state)
    // but shown in no strip: inside the sheet it would only repeat the
    // Cancel and Export buttons above it.
    makeTouchBar();
}

// Builds the touch bar on the first call and returns the same one afterwards. The sheet must exist
// by then because it becomes the parent of both button groups, so loadWindow calls this last.
const std::shared_ptr<platform::ui::TouchBar>& DLCanvasExportWindowController::makeTouchBar()
{
    if (m_touchBar)
        return m_touchBar;
    m_touchBar = std::make_shared<platform::ui::TouchBar>();

    m_touchBarSelectAll = new QWidget(m_sheet);
    auto* segments = new QHBoxLayout(m_touchBarSelectAll);
    segments->setContentsMargins(0, 0, 0, 0);
    auto* all = new QPushButton(QStringLiteral("Check All"), m_touchBarSelectAll);
    auto* none = new QPushButton(QStringLiteral("Uncheck All"), m_touchBarSelectAll);
    segments->addWidget(all);
    segments->addWidget(none);
    QObject::connect(all, &QPushButton::clicked, m_touchBarSelectAll, [this] { touchBarSelectAllTapped(0); });
    QObject::connect(none, &QPushButton::clicked, m_touchBarSelectAll, [this] { touchBarSelectAllTapped(1); });
    // Shown only where the strip places it.
    m_touchBarSelectAll->hide();
    // A template item is only on offer under its identifier; the default identifiers decide which
    // items the bar has.
    auto selectAll = std::make_shared<platform::ui::TouchBarItem>(kTouchBarSelectAllIdentifier);
    selectAll->setView(m_touchBarSelectAll);
    m_touchBar->addTemplateItem(selectAll);

    m_touchBarButtons = new QWidget(m_sheet);
    auto* row = new QHBoxLayout(m_touchBarButtons);
    row->setContentsMargins(0, 0, 0, 0);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), m_touchBarButtons);
    auto* exportButton = new QPushButton(QStringLiteral("Export"), m_touchBarButtons);
    // Kept so that update() can enable and disable it together with the sheet's own Export button.
    m_touchBarExportButton = exportButton;
    row->addWidget(cancel);
    row->addWidget(exportButton);
    QObject::connect(cancel, &QPushButton::clicked, m_touchBarButtons,
                     [this] { closeExportSheet(platform::ui::ModalResponseCode::Cancel); });
    QObject::connect(exportButton, &QPushButton::clicked, m_touchBarButtons, [this] { exportSelectedTab(); });
    m_touchBarButtons->hide();
    auto buttons = std::make_shared<platform::ui::TouchBarItem>(kTouchBarButtonsIdentifier);
    buttons->setView(m_touchBarButtons);
    m_touchBar->addTemplateItem(buttons);

    // Starts without the check-all buttons; setTouchBarDefaultItemsForTab adds them for the images
    // tab.
    m_touchBar->setDefaultItemIdentifiers(
        {platform::ui::TouchBar::fixedSpaceSmallIdentifier, kTouchBarButtonsIdentifier});
    return m_touchBar;
}

// Has to run after a tab change has settled, because it reads m_selectedTabIndex, which update()
// may correct.
void DLCanvasExportWindowController::setTouchBarDefaultItemsForTab()
{
    if (!m_touchBar)
        return;
    if (m_selectedTabIndex == 1)
        m_touchBar->setDefaultItemIdentifiers({platform::ui::TouchBar::fixedSpaceSmallIdentifier,
                                               kTouchBarSelectAllIdentifier, kTouchBarButtonsIdentifier});
    else
        m_touchBar->setDefaultItemIdentifiers(
            {platform::ui::TouchBar::fixedSpaceSmallIdentifier, kTouchBarButtonsIdentifier});
}

void DLCanvasExportWindowController::beginSheetForDocument(const std::shared_ptr<DLDocument>& document,
                                                           QWidget* window)
{
    if (!document)
        return;
    // Registers again only for a different document, so showing the sheet twice for the same one
    // does not leave two observers that each rebuild the table.
    if (m_document.lock() != document) {
        NRVNotificationCenter::removeObserver(m_documentObserver);
        NRVNotificationCenter::addObserver(m_documentObserver, QStringLiteral("DLDocumentDidChangeNotification"),
                                           document, [this](const NRVNotification&) {
                                               reloadTable();
                                               update();
                                           });
    }
    // Set before the refresh below, since update() takes the document from here and the table's
    // rows come from the data source.
    m_document = document;
    m_dataSource.setDocument(document);
    m_parentWindow = window;
    if (!m_sheet)
        loadWindow(window);
    reloadTable();
    update();
    setTouchBarDefaultItemsForTab();
    // The sheet gets its starting size once. Later showings keep the size it had, until a tab is
    // selected.
    if (!m_wasSheetShownBefore) {
        resizeExportSheetInitial(true);
        m_wasSheetShownBefore = true;
    }
    ++m_sheetCount;
    // The sheet can stay open for long, so the completion holds the document and window weakly: a
    // document closed meanwhile is not kept alive and is not exported.
    const std::weak_ptr<DLDocument> weak = document;
    QPointer<QWidget> owner(window);
    platform::ui::beginSheet(m_sheet, window, [this, weak, owner](platform::ui::ModalResponse response) {
        const auto document = weak.lock();
        // The tab is read when the sheet closes, so the export follows the tab the user ended on
        // and not the one showing at the start.
        if (response == platform::ui::ModalResponseCode::OK && document)
            exportWithoutFolder(document, m_selectedTabIndex, owner);
    });
}

// Brings the toolbar, page and Export buttons in line with the document and the selected tab. It
// may itself change m_selectedTabIndex, so callers run it before anything else that depends on the
// tab.
void DLCanvasExportWindowController::update()
{
    const auto document = m_document.lock();
    if (!document || !m_toolbar)
        return;
    if (document->supportsLooksmith()) {
        // Looked up first, because this runs on every change and would otherwise insert the item
        // again.
        if (m_toolbar->indexOfItemWithIdentifier(kLooksmithItemIdentifier) < 0)
            m_toolbar->insertItemWithItemIdentifier(kLooksmithItemIdentifier, 1);
    } else {
        // A document without style-class support has just the images tab. The index is corrected
        // before the page and the toolbar selection are set from it below.
        m_selectedTabIndex = 1;
        const int index = m_toolbar->indexOfItemWithIdentifier(kLooksmithItemIdentifier);
        if (index >= 0)
            m_toolbar->removeItemAtIndex(index);
    }
    if (m_tabView && m_selectedTabIndex >= 0 && m_selectedTabIndex < m_tabView->count())
        m_tabView->setCurrentIndex(int(m_selectedTabIndex));
    bool canExport = true;
    if (m_selectedTabIndex == 0) {
        m_toolbar->setSelectedItemIdentifier(kLooksmithItemIdentifier);
    } else {
        m_toolbar->setSelectedItemIdentifier(kImagesItemIdentifier);
        // The images tab needs at least one checked canvas: with one of three checked the buttons
        // are enabled, and unchecking it disables them. The style-class tab has no such condition.
        canExport = false;
        for (const auto& canvas : document->allCanvases())
            if (canvas->isExported()) {
                canExport = true;
                break;
            }
    }
    if (m_exportButton)
        m_exportButton->setEnabled(canExport);
    if (m_touchBarExportButton)
        m_touchBarExportButton->setEnabled(canExport);
}

// Builds a whole new table from the data source instead of changing rows in place, so row numbers
// captured by the check boxes match the rows they were made for.
void DLCanvasExportWindowController::reloadTable()
{
    if (!m_tableScroll)
        return;
    // Emptied together with the old table, so that checkBoxOfRow does not hand out boxes about to
    // be deleted.
    m_rowCheckBoxes.clear();
    auto* table = new QWidget;
    auto* rows = new QVBoxLayout(table);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(0);
    const qsizetype count = m_dataSource.numberOfRows();
    for (qsizetype row = 0; row < count; ++row) {
        const auto item = m_dataSource.itemAtRow(row);
        const int height = int(m_dataSource.heightOfRow(row));
        if (item.isDesk()) {
            auto* group = new QLabel(item.desk->name(), table);
            group->setFixedHeight(height);
            group->setContentsMargins(8, 0, 8, 0);
            QFont font = group->font();
            font.setBold(true);
            group->setFont(font);
            rows->addWidget(group);
            // A desk row takes an empty entry to keep the list in step with the row numbers: with
            // a desk at row 0 and canvases at 1 and 2, index 2 is the second canvas's box.
            m_rowCheckBoxes.emplace_back();
            continue;
        }
        auto* box = new ExportCheckBox(item.canvas->name(), table);
        box->setFixedHeight(height);
        box->setContentsMargins(16, 0, 8, 0);
        box->setChecked(item.canvas->isExported());
        box->setIcon(iconOfThumbnail(item.canvas->thumbnail()));
        box->setIconSize(QSize(int(DLCanvas::kThumbnailWidth), int(DLCanvas::kThumbnailHeight)));
        // Connected to clicked, which setChecked does not emit, so filling in the state does not
        // write it back to the data source. The Option key is read at the moment of the click.
        QObject::connect(box, &QCheckBox::clicked, box, [this, row](bool checked) {
            m_dataSource.changeValue(row, checked, platform::currentModifierState().isOptionDown());
        });
        // Capturing the raw box is sound because the handler is a member of that box and goes with
        // it.
        box->rightPressed = [this, row, box] { showContextMenuOfRow(row, box); };
        rows->addWidget(box);
        m_rowCheckBoxes.emplace_back(box);
    }
    rows->addStretch(1);
    // The old table goes once the running event (perhaps a click on one of
    // its check boxes) has returned.
    if (QWidget* old = m_tableScroll->takeWidget())
        old->deleteLater();
    // setWidget deletes a widget still in place immediately, so the old table has to be taken out
    // above for its deletion to wait.
    m_tableScroll->setWidget(table);
    m_table = table;
}

// Gives null for a row out of range as well as for a desk row, so callers have to check the
// result.
QAbstractButton* DLCanvasExportWindowController::checkBoxOfRow(qsizetype row) const
{
    if (row < 0 || row >= qsizetype(m_rowCheckBoxes.size()))
        return nullptr;
    return m_rowCheckBoxes[size_t(row)];
}

void DLCanvasExportWindowController::showContextMenuOfRow(qsizetype row, QWidget* button)
{
    // Desk rows have no canvas and so no menu.
    if (!m_dataSource.itemAtRow(row).canvas)
        return;
    const auto menu = m_dataSource.contextMenuForRow(row);
    // The cursor's screen position is turned into the button's own coordinates, as the menu is
    // placed relative to the button.
    const QPoint point = button ? button->mapFromGlobal(QCursor::pos()) : QPoint();
    platform::ui::popUpMenu(menu, nullptr, point, button);
}

void DLCanvasExportWindowController::touchBarSelectAllTapped(int segment)
{
    // The numbers are those the touch bar's two buttons pass: 0 checks, 1 unchecks, and others do
    // nothing.
    if (segment == 0)
        m_dataSource.selectAll();
    else if (segment == 1)
        m_dataSource.deselectAll();
}

// Sets the sheet's height for the selected tab. With initial true it adds the extra height of the
// first showing and resizes at once; with false a visible sheet glides to the new size.
void DLCanvasExportWindowController::resizeExportSheetInitial(bool initial)
{
    double height = 0;
    if (m_selectedTabIndex == 0)
        height = kLooksmithTabHeight;
    else if (m_selectedTabIndex == 1)
        height = kImagesTabHeight;
    else
        return;
    if (initial)
        height += kFirstShowingExtraHeight;
    // Recorded before the check for a sheet, so the wanted size and the kind of resize are known
    // even while no window exists.
    m_sheetSize = QSize(int(kSheetWidth), int(height));
    m_lastResizeAnimated = !initial;
    if (!m_sheet)
        return;
    // Size limits left on the sheet would clamp the resize or the animation short of the wanted
    // size, so they are lifted first.
    m_sheet->setMinimumSize(0, 0);
    m_sheet->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    // A hidden sheet has nothing to animate, so it takes its size directly.
    if (initial || !m_sheet->isVisible()) {
        m_sheet->resize(m_sheetSize);
    } else {
        auto* animation = new QPropertyAnimation(m_sheet, "size", m_sheet);
        animation->setDuration(200);
        animation->setEndValue(m_sheetSize);
        animation->start(QAbstractAnimation::DeleteWhenStopped);
    }
    m_sheet->update();
}

void DLCanvasExportWindowController::selectTabAtIndex(qint64 index)
{
    // Stored first because the steps below read it. If index 0 arrives for a document without
    // style-class support, update() sets it to 1, and the height and touch bar then follow the
    // images tab.
    m_selectedTabIndex = index;
    if (m_tabView && index >= 0 && index < m_tabView->count())
        m_tabView->setCurrentIndex(int(index));
    update();
    resizeExportSheetInitial(false);
    setTouchBarDefaultItemsForTab();
}

// The response goes to the completion set in beginSheetForDocument: OK starts the export, another
// value just ends the sheet.
void DLCanvasExportWindowController::closeExportSheet(long response)
{
    if (!m_sheet)
        return;
    // A field being edited hands its value over before the sheet goes.
    if (QWidget* focus = m_sheet->focusWidget())
        focus->clearFocus();
    platform::ui::endSheet(m_sheet, response);
}

void DLCanvasExportWindowController::exportSelectedTab()
{
    // The touch bar's button comes here too, so the state of the sheet's button decides for both.
    if (m_exportButton && !m_exportButton->isEnabled())
        return;
    // Nothing is exported here. The export starts in the sheet's completion, so the folder panel
    // does not open on top of the sheet.
    closeExportSheet(platform::ui::ModalResponseCode::OK);
}

// ---- exporting

void DLCanvasExportWindowController::exportWithoutFolder(const std::shared_ptr<DLDocument>& document, qint64 tab,
                                                         QWidget* window)
{
    // One folder and no files can be chosen, so the first URL below is the whole answer.
    platform::ui::OpenPanelOptions options;
    options.title = QStringLiteral("Save");
    options.canChooseFiles = false;
    options.canChooseDirectories = true;
    options.allowsMultipleSelection = false;
    const platform::ui::OpenPanelResult chosen = platform::ui::currentFilePanels().runOpenPanel(options, window);
    // Cancelling the panel ends the export with nothing written and no message.
    if (chosen.response != platform::ui::ModalResponseCode::OK || chosen.urls.empty())
        return;
    const QUrl folder = chosen.urls.front();
    // The paths the export would write for this tab, gathered beforehand so that existing files
    // can be found before anything is replaced.
    QStringList paths;
    if (tab == 0) {
        for (const auto& [path, data] : document->looksmithResourcesExportSources(true, true, true))
            paths << path;
    } else {
        paths = document->exportedImagePaths();
    }
    const QStringList existing = DLDocument::existingExportPaths(paths, folder);
    // With no file in the way the export runs at once; the question below is for replacing.
    if (existing.isEmpty()) {
        runCommand(document, tab, folder, window);
        return;
    }
    const auto [message, informative] = DLDocument::replaceQuestionForExistingPaths(existing, folder);
    platform::ui::Alert alert;
    alert.setAlertStyle(platform::ui::Alert::Style::Critical);
    alert.setMessageText(message);
    alert.setInformativeText(informative);
    // Added first on purpose: the handler below takes the first button as consent, so swapping the
    // two would make Cancel replace the files.
    alert.addButtonWithTitle(QStringLiteral("Replace"));
    alert.addButtonWithTitle(QStringLiteral("Cancel"));
    // Held weakly while the question is open, as with the sheet: if the document has closed by the
    // time of the answer, nothing is exported.
    const std::weak_ptr<DLDocument> weak = document;
    QPointer<QWidget> owner(window);
    alert.beginSheetModalForWindow(window, [this, weak, tab, folder, owner](platform::ui::ModalResponse response) {
        const auto document = weak.lock();
        if (document && response == platform::ui::ModalResponseCode::AlertFirstButton)
            runCommand(document, tab, folder, owner);
    });
}

void DLCanvasExportWindowController::runCommand(const std::shared_ptr<DLDocument>& document, qint64 tab,
                                                const QUrl& folder, QWidget* window)
{
    // Tab 0 is the style class; other values export images, the same division that
    // exportWithoutFolder uses for the paths it checks.
    if (tab != 0) {
        exportToFolder(document, folder, window);
        return;
    }
    platform::Error error;
    // A cancelled run ends silently. Other failures are presented, provided there is a document
    // controller to present them.
    if (!document->exportLooksmithWithDestinationURL(folder, &error) && !isCancellation(error))
        if (auto* controller = DLDocumentController::sharedDocumentController())
            controller->presentError(&error);
}

// Returns true when the images were exported. False covers both a cancelled run and a failure, and
// of these only the failure is presented to the user.
bool DLCanvasExportWindowController::exportToFolder(const std::shared_ptr<DLDocument>& document, const QUrl& folder,
                                                    QWidget*)
{
    platform::Error error;
    if (document->exportImagesWithDestinationURL(folder, &error))
        return true;
    if (isCancellation(error))
        return false;
    if (auto* controller = DLDocumentController::sharedDocumentController())
        controller->presentError(&error);
    return false;
}
