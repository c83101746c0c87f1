/*
 * Shows library rows as a table and hands its work on: commands and the context menu go to the
 * library view controller or its document, and dragged rows to the variables data source. Copy,
 * cut and duplicate act on the controller's current variable, not on the highlighted rows. A drag
 * runs from mouseDown, which notes the pressed row, through mouseDragged, which tries at most one
 * session per press, to mouseUp, which clears the state. The view controller has to be set before
 * awakeFromNib for the document to be observed.
 */
#include "ui/sidebar/DLLibraryTableView.h"

#include "ui/library/DLLibrarySidebarViewController.h"
#include "ui/sidebar/DLVariablesTableDataSource.h"

#include "model/document/DLDocument.h"
#include "model/library/DLLibraryItem.h"
#include "platform/Assert.h"
#include "platform/Pasteboard.h"

#include <cmath>

using platform::Point;
using platform::Rect;

const QString& DLLibraryTableView::variablesReorderPasteboardType()
{
    static const QString type = QStringLiteral("Norvane Drawlume Variables Local Reorder Pasteboard Type");
    return type;
}

DLLibraryTableView::DLLibraryTableView(const Rect& frame, QWidget* parent) : DLTableView(frame, parent) {}

// The observer's handler holds a bare this, so it must not outlive the table.
DLLibraryTableView::~DLLibraryTableView() { NRVNotificationCenter::removeObserver(m_observer); }

void DLLibraryTableView::awakeFromNib()
{
    registerForDraggedTypes(
        {platform::PasteboardType::fileURL, variablesReorderPasteboardType(), platform::PasteboardType::color});
    // Removing first keeps a single registration when this runs again, and drops the old one when
    // there is no longer a document.
    NRVNotificationCenter::removeObserver(m_observer);
    if (const auto document = m_libraryViewController ? m_libraryViewController->document() : nullptr) {
        const platform::ObjectPtr object = document;
        NRVNotificationCenter::addObserver(m_observer, QStringLiteral("DLDocumentDidChangeColorSpaceNotification"),
                                           object, [this](const NRVNotification&) { colorSpaceDidChange(); });
    }
}

void DLLibraryTableView::colorSpaceDidChange()
{
    // The previews follow the document's colour space.
    setNeedsDisplay(true);
    for (View* v : subviews())
        v->update();
}

// ---- batches ---------------------------------------------------------------------------------

void DLLibraryTableView::beginUpdates()
{
    // The flag cannot count nested batches, so a second begin is refused before anything changes.
    if (m_isBeingUpdated)
        throw platform::PreconditionFailure(QStringLiteral("can't call beginUpdates while updates are in progress"));
    m_isBeingUpdated = true;
    DLTableView::beginUpdates();
}

void DLLibraryTableView::endUpdates()
{
    DLTableView::endUpdates();
    m_isBeingUpdated = false;
}

void DLLibraryTableView::reloadData()
{
    // Dropped, not queued: a caller that needs fresh rows must reload after the batch.
    if (m_isBeingUpdated)
        return;
    DLTableView::reloadData();
}

// ---- commands --------------------------------------------------------------------------------

std::vector<std::shared_ptr<DLLibraryItem>> DLLibraryTableView::selection() const
{
    if (!m_libraryViewController)
        return {};
    // The variables section's content holds the chosen item, so the result has at most one entry;
    // content of another kind, or none, gives an empty list.
    const platform::Value content = m_libraryViewController->controllerOfSection(DLLibrarySection::Variables).content();
    if (auto item = content.objectAs<DLLibraryItem>())
        return {item};
    return {};
}

void DLLibraryTableView::deleteSelection()
{
    if (m_libraryViewController)
        m_libraryViewController->removeItemFromTableView(*this);
}

void DLLibraryTableView::copySelection()
{
    if (auto document = m_libraryViewController ? m_libraryViewController->document() : nullptr)
        document->copyLibraryItems(selection(), platform::Pasteboard::general());
}

void DLLibraryTableView::cutSelection()
{
    if (auto document = m_libraryViewController ? m_libraryViewController->document() : nullptr)
        document->cutLibraryItems(selection());
}

void DLLibraryTableView::duplicateSelection()
{
    if (auto document = m_libraryViewController ? m_libraryViewController->document() : nullptr)
        document->duplicateLibraryItems(selection());
}

// ---- drags out ---------------------------------------------------------------------------------

QImage DLLibraryTableView::dragImageForRowsWithIndexes(const platform::IndexSet& rows)
{
    auto* source = dynamic_cast<DLVariablesTableDataSource*>(dataSource());
    // The flag has to be up before the first reload so the rows are drawn for the image, and down
    // again before the last one. Inside a batch both reloads are ignored, so call this outside
    // one.
    if (source)
        source->setDragImageIsBeingGenerated(true);
    reloadData();
    Rect area;
    // The image spans from the first to the last row given: rows 1 and 4 also bring in rows 2 and
    // 3 between them.
    for (qsizetype r : rows)
        area = area.united(rectOfRow(r));
    QImage image;
    if (!area.isEmpty()) {
        const QImage whole = renderedImage(1);
        image = whole.copy(widgetRectForRect(area).toAlignedRect());
    }
    if (source)
        source->setDragImageIsBeingGenerated(false);
    // Back to the selected look for the table itself.
    reloadData();
    return image;
}

std::shared_ptr<platform::ui::DraggingSession> DLLibraryTableView::beginDraggingRows(const platform::IndexSet& rows,
                                                                                     Point point)
{
    auto* source = dynamic_cast<DLVariablesTableDataSource*>(dataSource());
    if (!source || rows.isEmpty())
        return nullptr;
    platform::Pasteboard pasteboard(QStringLiteral("drag"));
    // The source may decline to write the rows, and it is told that a drag begins only once the
    // write has succeeded.
    if (!source->writeRowsWithIndexes(*this, rows, pasteboard))
        return nullptr;
    source->draggingSessionWillBeginForRowIndexes(*this, rows);
    return platform::ui::beginDraggingSession(this, source, pasteboard, widgetPointForPoint(point));
}

// ---- events ---------------------------------------------------------------------------------

void DLLibraryTableView::keyDown(platform::ui::Event& event)
{
    // Backspace (127) and forward delete (0xF728) become selectors here, which doCommandBySelector
    // answers with deleteSelection.
    if (event.characters.size() == 1
        && (event.characters.at(0) == QChar(127) || event.characters.at(0) == QChar(0xF728))) {
        interpretKeyEvents({event});
        return;
    }
    DLTableView::keyDown(event);
}

void DLLibraryTableView::doCommandBySelector(const QString& selector)
{
    if (selector == QLatin1String("deleteBackward:") || selector == QLatin1String("deleteForward:")
        || selector == QLatin1String("delete:")) {
        deleteSelection();
        return;
    }
    if (selector == QLatin1String("copy:"))
        return copySelection();
    if (selector == QLatin1String("cut:"))
        return cutSelection();
    if (selector == QLatin1String("duplicate:"))
        return duplicateSelection();
    DLTableView::doCommandBySelector(selector);
}

std::shared_ptr<platform::Menu> DLLibraryTableView::menuForEvent(const platform::ui::Event& event)
{
    const Point p = convertPointFromView(event.locationInWindow, nullptr);
    const qsizetype row = rowAtPoint(p);
    if (row < 0)
        return nullptr;
    setFocus(Qt::PopupFocusReason);
    // Replaces the selection even when the clicked row was one of several selected, and comes
    // before the menu is built so that the menu meets the new selection.
    selectRowIndexes(platform::IndexSet{row}, false);
    return m_libraryViewController ? m_libraryViewController->contextualMenuForTableView(*this) : nullptr;
}

void DLLibraryTableView::mouseDown(platform::ui::Event& event)
{
    m_pressPoint = convertPointFromView(event.locationInWindow, nullptr);
    m_pressRow = rowAtPoint(m_pressPoint);
    m_dragStarted = false;
    DLTableView::mouseDown(event);
}

void DLLibraryTableView::mouseDragged(platform::ui::Event& event)
{
    if (m_pressRow < 0 || m_dragStarted)
        return;
    const Point p = convertPointFromView(event.locationInWindow, nullptr);
    // A move of 3 by 2 is about 3.6 points and stays a click; 4 by 0 starts a drag.
    if (std::hypot(p.x - m_pressPoint.x, p.y - m_pressPoint.y) < 4)
        return;
    // Set before the attempt: if no session comes about, further moves do not try again until the
    // next press.
    m_dragStarted = true;
    // Pressing a selected row drags the whole selection; an unselected row goes alone.
    const platform::IndexSet rows = isRowSelected(m_pressRow) ? selectedRowIndexes() : platform::IndexSet{m_pressRow};
    beginDraggingRows(rows, m_pressPoint);
}

void DLLibraryTableView::mouseUp(platform::ui::Event& event)
{
    m_pressRow = -1;
    m_dragStarted = false;
    DLTableView::mouseUp(event);
}
