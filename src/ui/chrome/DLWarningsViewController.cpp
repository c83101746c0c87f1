/*
 * Holds the current warnings, lists them in a popover's table and passes their counts to a toolbar
 * button. A new list and a change of an ignore mark both end in refreshWarnings, which recounts
 * against the document's ignored messages, updates the button and reloads the table. Choosing a
 * row sorts the warning's objects by kind and then changes the document's selection or posts a
 * notification. The document and the button are held weakly and tested before use. Setting another
 * document refreshes nothing by itself, so a refresh has to follow for the counts to match it.
 */
#include "ui/chrome/DLWarningsViewController.h"

#include "foundation/NRVNotificationCenter.h"
#include "model/document/DLCanvas.h"
#include "model/document/DLDesk.h"
#include "model/document/DLDocument.h"
#include "model/graphics/DLGraphic.h"
#include "model/graphics/DLGroup.h"
#include "model/library/DLLibrary.h"
#include "model/library/DLLibraryItem.h"
#include "platform/Value.h"
#include "platform/ui/ScrollView.h"
#include "ui/DLCanvasCodeSplitView.h"
#include "ui/DLRevealGraphic.h"
#include "ui/chrome/DLShowWarningButtonCell.h"
#include "ui/chrome/DLToolbarView.h"
#include "ui/chrome/DLWarningsButton.h"

#include <algorithm>

using platform::Rect;

namespace {

// The item must name the document's own library and also be found in it by address; an equal but
// separate item does not count.
bool libraryItemIsInDocument(const DLLibraryItem& item, const DLDocument& document)
{
    const auto library = document.library();
    if (!library || item.library() != library)
        return false;
    const auto items = library->allItems();
    return std::any_of(items.begin(), items.end(), [&](const auto& i) { return i.get() == &item; });
}

} // namespace

const QString DLWarningsViewController::warningColumnIdentifier = QStringLiteral("Warning");
const QString DLWarningsViewController::showColumnIdentifier = QStringLiteral("Show");

DLWarningsViewController::DLWarningsViewController()
{
    m_view = new platform::ui::ScrollView(Rect(0, 0, 420, 160));
    m_tableView = new platform::ui::TableView(Rect(0, 0, 420, 0));
    auto message = std::make_unique<platform::ui::TableColumn>(warningColumnIdentifier);
    message->setTitle(QStringLiteral("Warning"));
    // The two columns take 380 + 30 = 410 of the 420 available.
    message->setWidth(380);
    message->setEditable(false);
    m_tableView->addTableColumn(std::move(message));
    auto show = std::make_unique<platform::ui::TableColumn>(showColumnIdentifier);
    show->setWidth(30);
    // This cell's value is 1 for a warning that counts and 0 for an ignored one.
    show->setDataCell(std::make_unique<DLShowWarningButtonCell>());
    m_tableView->addTableColumn(std::move(show));
    m_tableView->setDataSource(this);
    m_tableView->setDelegate(this);
    // With no row selected the table reports a negative index, which selectWarning turns away.
    m_tableView->setAllowsEmptySelection(true);
    m_tableView->setAction([this](platform::ui::TableView&) { selectWarning(); });
    m_view->setDocumentView(m_tableView);
    m_popover.setBehavior(platform::ui::Popover::Behavior::Transient);
    m_popover.setDelegate(this);
    m_popover.setContentView(m_view);
    // The scroll view asks for no size of its own.
    m_popover.setContentSize(QSizeF(m_view->frame().width(), m_view->frame().height()));
}

DLWarningsViewController::~DLWarningsViewController()
{
    // The delegate goes first so that closing does not call back into an object being destroyed.
    // The content is detached before it is deleted because the popover is a member and outlives
    // this body.
    m_popover.setDelegate(nullptr);
    m_popover.close();
    m_popover.setContentView(nullptr);
    delete m_view.data();
}

// A newly set button shows no counts until the next refreshWarnings. Passing null only drops the
// reference.
void DLWarningsViewController::setPopoverToggleButton(DLWarningsButton* button)
{
    m_button = button;
    if (button)
        button->setAction([this](platform::ui::Control&) { toggleWarningsPopover(); });
}

void DLWarningsViewController::setWarnings(const DLCodeWarnings& warnings)
{
    m_warnings.clear();
    // Null entries are dropped here, which is why the other methods dereference list entries
    // without a test.
    std::copy_if(warnings.begin(), warnings.end(), std::back_inserter(m_warnings), [](const auto& w) { return w; });
    refreshWarnings();
}

// Warnings are matched by message text, so two with the same message are ignored together. Without
// a document none is ignored.
bool DLWarningsViewController::isIgnored(const DLCodeWarning& warning) const
{
    const auto doc = document();
    return doc && doc->ignoredWarnings().contains(warning.message());
}

void DLWarningsViewController::refreshWarnings()
{
    const qsizetype ignored =
        std::count_if(m_warnings.begin(), m_warnings.end(), [this](const auto& w) { return isIgnored(*w); });
    if (m_button) {
        // The old counts are read before the setters run and compared with what the button then
        // reports, so a refresh that changes neither number causes no toolbar layout.
        const qsizetype previousCount = m_button->numberOfWarnings();
        const qsizetype previousIgnored = m_button->numberOfIgnoredWarnings();
        m_button->setNumberOfIgnoredWarnings(ignored);
        m_button->setNumberOfWarnings(qsizetype(m_warnings.size()));
        // The button may have appeared, vanished or changed its title.
        if (previousCount != m_button->numberOfWarnings() || previousIgnored != m_button->numberOfIgnoredWarnings())
            if (auto* toolbar = qobject_cast<DLToolbarView*>(m_button->parentWidget()))
                toolbar->refreshButtons();
    }
    // The reload is needed even when the list is the same, because the ignore marks may have
    // changed.
    m_tableView->reloadData();
    // An empty list leaves nothing to show. The button is switched off directly too, for the case
    // where the popover was not open and closing it calls nobody.
    if (m_warnings.empty()) {
        m_popover.close();
        if (m_button)
            m_button->setState(0);
    }
}

void DLWarningsViewController::toggleWarningsPopover()
{
    if (m_popover.isShown()) {
        m_popover.close();
        if (m_button)
            m_button->setState(0);
        return;
    }
    if (!m_button)
        return;
    m_popover.showRelativeToRect(m_button->bounds(), m_button, platform::ui::RectEdge::MaxY);
    // Showing turns the button on through popoverWillShow. If the popover did not appear after
    // all, the button must not stay lit.
    if (!m_popover.isShown())
        m_button->setState(0);
}

void DLWarningsViewController::selectWarning()
{
    // Table rows and list entries share one index, so the table must show the list in its stored
    // order.
    const qsizetype row = m_tableView->selectedRow();
    if (row < 0 || row >= qsizetype(m_warnings.size()))
        return;
    showObjectsOfWarning(*m_warnings[std::size_t(row)]);
}

// Works in two passes: the loop gathers candidates by kind, then one kind is acted on, a canvas
// before graphics before anything else. A warning naming two graphics and a living canvas
// therefore opens the canvas with nothing selected. If no candidate remains, nothing happens.
void DLWarningsViewController::showObjectsOfWarning(const DLCodeWarning& warning)
{
    const auto doc = document();
    if (!doc)
        return;
    // Only what is still in the document: the list outlives deletions until
    // the next regeneration.
    DLObjectSet<DLGraphic> graphics;
    std::shared_ptr<DLCanvas> canvas;
    std::shared_ptr<platform::Object> other;
    std::shared_ptr<DLGroup> group;
    for (const auto& object : warning.affectedObjects()) {
        if (auto graphic = std::dynamic_pointer_cast<DLGraphic>(object)) {
            if (!graphicIsInDocument(*graphic, *doc))
                continue;
            // Only graphics of the first graphic's group.
            if (graphics.isEmpty())
                group = graphic->group();
            // The first graphic still in the document fixes the group. With graphics in groups G,
            // H and G, the first and third are kept. A null group is compared in the same way.
            if (graphic->group() == group)
                graphics.insert(graphic);
        } else if (auto c = std::dynamic_pointer_cast<DLCanvas>(object)) {
            if (!canvas && canvasIsInDocument(*c, *doc))
                canvas = c;
        } else if (auto item = std::dynamic_pointer_cast<DLLibraryItem>(object)) {
            // A deleted library item ends in this branch and does not fall through to the last
            // one, which would accept it.
            if (!other && libraryItemIsInDocument(*item, *doc))
                other = item;
        } else if (object && !other) {
            // Null entries fail every cast and this test as well, so they are passed over.
            other = object;
        }
    }
    if (canvas) {
        // The steps run from the outside in: the desk in the document, the canvas on that desk,
        // then the selection on that canvas.
        doc->beginChanges();
        doc->setShowCanvas(true);
        doc->setSelectedDesk(canvas->desk());
        canvas->desk()->setSingleSelectedCanvas(canvas);
        canvas->setSelection({});
        doc->endChanges();
    } else if (!graphics.isEmpty()) {
        // One graphic is enough to find the canvas, since the set was limited to a single group.
        const auto target = graphics.anyObject()->canvas();
        doc->beginChanges();
        doc->setShowCanvas(true);
        doc->setSelectedDesk(target->desk());
        target->desk()->setSingleSelectedCanvas(target);
        // The group becomes active before its members are selected, so the selection is made
        // inside it.
        target->setActiveGroup(group);
        target->setSelection(graphics);
        doc->endChanges();
    } else if (other) {
        // The document is sent as the notification's object, which lets observers tell whose item
        // is meant.
        platform::ValueDictionary info;
        info.insert(platform::Value(QStringLiteral("item")), platform::Value(platform::ObjectPtr(other)));
        info.insert(platform::Value(QStringLiteral("edit")), platform::Value(true));
        NRVNotificationCenter::postNotificationName(QStringLiteral("DLSelectLibraryItemNotification"), doc, info);
    }
}

qsizetype DLWarningsViewController::numberOfRowsInTableView(platform::ui::TableView&)
{
    return qsizetype(m_warnings.size());
}

// A column other than the message column, or a null one, gets the mark; a row outside the list
// gets an empty value.
platform::Value DLWarningsViewController::objectValueForTableColumn(platform::ui::TableView&,
                                                                    platform::ui::TableColumn* column, qsizetype row)
{
    if (row < 0 || row >= qsizetype(m_warnings.size()))
        return {};
    const DLCodeWarning& warning = *m_warnings[std::size_t(row)];
    if (column && column->identifier() == warningColumnIdentifier)
        return platform::Value(warning.message());
    return platform::Value(qint64(isIgnored(warning) ? 0 : 1));
}

// The reverse of objectValueForTableColumn: a true value takes the message out of the ignored set
// and a false one adds it. Rows with the same message change together at the refresh.
void DLWarningsViewController::setObjectValue(platform::ui::TableView&, const platform::Value& value,
                                              platform::ui::TableColumn* column, qsizetype row)
{
    const auto doc = document();
    if (!doc || !column || column->identifier() == warningColumnIdentifier || row < 0
        || row >= qsizetype(m_warnings.size()))
        return;
    const QString& message = m_warnings[std::size_t(row)]->message();
    if (value.toBool())
        doc->ignoredWarnings().remove(message);
    else
        doc->ignoredWarnings().insert(message);
    refreshWarnings();
}

// Only the mark column follows the mouse in its cell; a press on a message is left to row
// selection.
bool DLWarningsViewController::shouldTrackCell(platform::ui::TableView&, platform::ui::Cell&,
                                               platform::ui::TableColumn* column, qsizetype)
{
    return column && column->identifier() == showColumnIdentifier;
}

void DLWarningsViewController::popoverWillShow(platform::ui::Popover&)
{
    if (m_button)
        m_button->setState(1);
}

// Covers closings that do not pass through toggleWarningsPopover, such as a click outside a
// transient popover.
void DLWarningsViewController::popoverWillClose(platform::ui::Popover&)
{
    if (m_button)
        m_button->setState(0);
}
