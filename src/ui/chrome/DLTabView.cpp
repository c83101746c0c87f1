/*
 * Draws the tabs and turns clicks on them into changes of the document. Whether a tab is selected,
 * closable or under the pointer is worked out from the document and the mouse position at each
 * call, not stored. Desk and document are held weakly, so handlers lock them first and do nothing
 * once they are gone. A press on an ordinary tab first posts the popover notification, which ends
 * renames through the label, and then goes to one of four outcomes: style panel, rename, delete
 * sheet or selection. The add and overflow tabs reuse the hover test and document link but replace
 * drawing and clicks.
 */
#include "ui/chrome/DLTabView.h"

#include "artwork/DLLooksmith.h"
#include "model/document/DLDesk.h"
#include "model/document/DLDocument.h"
#include "platform/Menu.h"
#include "platform/Value.h"
#include "platform/ui/MenuAdapter.h"
#include "platform/ui/Sheets.h"
#include "ui/chrome/DLTabBarView.h"
#include "ui/chrome/DLTabNameField.h"
#include "ui/foundation/DLAlert.h"

#include <algorithm>

using platform::Point;
using platform::Rect;

DLTabView::DLTabView(const Rect& frame, const std::shared_ptr<DLDesk>& desk,
                     const std::shared_ptr<DLDocument>& document, QWidget* parent)
    : View(frame, parent), m_isLooksmith(!desk), m_desk(desk), m_document(document)
{
    if (desk)
        setToolTip(desk->name());
    m_label = DLTabNameField::tabNameFieldWithDesk(desk, document, frame);
    addSubview(m_label);
    // The label needs the tab to work out its place, so this runs once the tab exists; setFrame
    // repeats the call on each resize.
    m_label->setFrame(m_label->frameForTabView(*this));
    // Both notifications share one handler and one observer. The handler captures the bare tab
    // pointer, so the destructor has to remove the observer before the tab goes away.
    const auto end = [this](const NRVNotification&) { endEditingDeskName(); };
    NRVNotificationCenter::addGlobalObserver(m_observer, QStringLiteral("DLClosePopoversNotification"), end);
    NRVNotificationCenter::addGlobalObserver(m_observer, QStringLiteral("DLEscapeObservingContext"), end);
}

// Leaves m_label null and registers for no notifications, which is why the shared methods test the
// label first. Setting m_isLooksmith also keeps isCloseEnabled false for these tabs.
DLTabView::DLTabView(NoLabel, const std::shared_ptr<DLDocument>& document, QWidget* parent)
    : View(Rect(), parent), m_isLooksmith(true), m_document(document)
{
}

DLTabView::~DLTabView() { NRVNotificationCenter::removeObserver(m_observer); }

bool DLTabView::isCloseEnabled() const
{
    if (m_isLooksmith)
        return false;
    const auto doc = document();
    // With two desks both tabs can close; once one is deleted the other shows no close symbol, and
    // a click in its corner selects it.
    return doc && doc->desks().size() > 1;
}

bool DLTabView::isSelected() const
{
    const auto doc = document();
    if (!doc)
        return false;
    // The canvas flag decides between the two kinds of tab: while it is off, no desk tab counts as
    // selected, even though the document may still have a selected desk.
    if (m_isLooksmith)
        return !doc->showCanvas();
    const auto own = desk();
    return doc->showCanvas() && own && doc->selectedDesk() == own;
}

bool DLTabView::isMouseOver() const
{
    const Rect b = bounds();
    // For bounds from 0 to 100 the sensitive part runs from 1 to 99.
    const Rect inner(b.origin.x + 1, b.origin.y, b.width() - 2, b.height());
    if (!inner.containsPoint(mousePosition()))
        return false;
    // A tab outside a DLTabBarView has no drag to consider, so the pointer test alone decides. The
    // tab being dragged keeps its hover look.
    const auto* bar = dynamic_cast<const DLTabBarView*>(superview());
    return m_isBeingDragged || !bar || !bar->isDraggingTab();
}

bool DLTabView::isMouseOverCloseRect() const { return closeRect().containsPoint(mousePosition()); }

Rect DLTabView::closeRect() const
{
    // A square at the left end, sized by the tab's height alone: a height of 24 gives 15 by 15 at
    // (4.5, 4.5). mouseDown tests the same rectangle that drawRect uses for the symbol.
    const double h = frame().height();
    return Rect(4.5, 4.5, h - 9, h - 9);
}

void DLTabView::setFrame(const Rect& frame)
{
    // The base class takes the new frame first, because the label's frame is derived from the tab.
    View::setFrame(frame);
    if (m_label)
        m_label->setFrame(m_label->frameForTabView(*this));
}

void DLTabView::drawRect(const Rect&)
{
    const bool hovered = isMouseOver();
    // The name field draws the title over the face.
    DLLooksmith::drawTabWithFrame(bounds(), QString(), isSelected(), hovered);
    if (isCloseEnabled() && hovered && !m_isBeingDragged)
        DLLooksmith::drawTabCloseSymbolWithFrame(closeRect(), isMouseOverCloseRect(), false);
}

// Hover is computed while drawing, so these handlers only ask for a repaint. Moves inside the tab
// need one too, since the close symbol looks different under the pointer.
void DLTabView::mouseEntered(platform::ui::Event&) { setNeedsDisplay(); }
void DLTabView::mouseExited(platform::ui::Event&) { setNeedsDisplay(); }
void DLTabView::mouseMoved(platform::ui::Event&) { setNeedsDisplay(); }

void DLTabView::endEditingDeskName()
{
    if (m_label)
        m_label->submitNameAndEndEditing();
}

void DLTabView::mouseDown(platform::ui::Event& event)
{
    // Posted ahead of every check, so a press ends open renames even when it changes nothing else.
    NRVNotificationCenter::postGlobalNotificationName(QStringLiteral("DLClosePopoversNotification"));
    const auto doc = document();
    if (!doc)
        return;
    if (m_isLooksmith) {
        doc->setShowCanvas(false);
        return;
    }
    // Tested before the close square, so a second click there starts a rename. The first click of
    // the pair has already been handled as a single click.
    if (event.clickCount == 2) {
        if (m_label)
            m_label->beginEditing();
        return;
    }
    const auto own = desk();
    if (!own)
        return;
    if (isCloseEnabled() && closeRect().containsPoint(convertPointFromView(event.locationInWindow, nullptr))) {
        confirmDelete();
        return;
    }
    // The bracket lives until the function returns, so showing the canvas and selecting the desk
    // both fall inside it.
    DLChangeBracket bracket(*doc);
    doc->setShowCanvas(true);
    // The flag is up only during setSelectedDesk. Code that runs within that call sees this tab as
    // dragged, which hides its close symbol and lets it count as hovered despite a drag in the
    // bar.
    m_isBeingDragged = true;
    doc->setSelectedDesk(own);
    m_isBeingDragged = false;
}

void DLTabView::confirmDelete()
{
    const auto own = desk();
    if (!own)
        return;
    DLAlert alert = DLAlert::alert();
    alert.setAlertStyle(platform::ui::Alert::Style::Critical);
    alert.setMessageText(QStringLiteral("Delete Tab?"));
    alert.setInformativeText(QStringLiteral("Are you sure you want to delete tab \"%1\"?").arg(own->name()));
    // The order matters: the handler deletes on the first button's response, so Delete has to be
    // added before Cancel.
    alert.addButtonWithTitle(QStringLiteral("Delete"));
    alert.addButtonWithTitle(QStringLiteral("Cancel"));
    // The sheet may end after the tab and its desk are gone (an undo while it
    // shows): the desk is held weakly and removed only while still listed.
    const std::weak_ptr<DLDesk> weakDesk = own;
    const std::weak_ptr<DLDocument> weakDocument = m_document;
    alert.beginSheetModalForWindow(window(), [weakDesk, weakDocument](platform::ui::ModalResponse response) {
        if (response != platform::ui::ModalResponseCode::AlertFirstButton)
            return;
        const auto doc = weakDocument.lock();
        const auto gone = weakDesk.lock();
        if (!doc || !gone)
            return;
        // A successful lock is not enough, because another owner can keep a desk alive after the
        // document has dropped it.
        const auto& desks = doc->desks();
        if (std::find(desks.begin(), desks.end(), gone) != desks.end())
            doc->removeDesk(gone);
    });
}

// ---- add tab -------------------------------------------------------------------------

DLTabAddView::DLTabAddView(const std::shared_ptr<DLDocument>& document, QWidget* parent)
    : DLTabView(NoLabel{}, document, parent)
{
}

void DLTabAddView::drawRect(const Rect&)
{
    DLLooksmith::drawAddTabWithFrame(bounds(), isMouseOver());
}

void DLTabAddView::mouseDown(platform::ui::Event&) { addNewRegularTab(); }

void DLTabAddView::addNewRegularTab()
{
    if (const auto doc = document()) {
        doc->setShowCanvas(true);
        doc->addNewDesk();
    }
}

void DLTabAddView::addNewIOSControlTab(qint64 control)
{
    if (const auto doc = document()) {
        doc->setShowCanvas(true);
        doc->addNewDeskForControl(control);
    }
}

// ---- overflow tab --------------------------------------------------------------------

DLTabMoreView::DLTabMoreView(const std::shared_ptr<DLDocument>& document, QWidget* parent)
    : DLTabView(NoLabel{}, document, parent)
{
}

// Desks that no longer exist are skipped, so the result can be shorter than the stored list: A, B,
// C with B gone gives A, C.
std::vector<std::shared_ptr<DLDesk>> DLTabMoreView::moreDesks() const
{
    std::vector<std::shared_ptr<DLDesk>> desks;
    desks.reserve(m_moreDesks.size());
    for (const auto& weak : m_moreDesks)
        if (auto desk = weak.lock())
            desks.push_back(std::move(desk));
    return desks;
}

// Replaces the whole list and keeps weak references, so being listed here does not keep a deleted
// desk alive.
void DLTabMoreView::setMoreDesks(const std::vector<std::shared_ptr<DLDesk>>& desks)
{
    m_moreDesks.assign(desks.begin(), desks.end());
}

void DLTabMoreView::drawRect(const Rect&)
{
    DLLooksmith::drawMoreTabWithFrame(bounds(), isMouseOver());
}

void DLTabMoreView::mouseDown(platform::ui::Event& event)
{
    auto menu = std::make_shared<platform::Menu>(QStringLiteral("Choose Desk Menu"));
    menu->setShowsStateColumn(true);
    menu->setFont(QString(), 11);
    // The menu is built anew on each press, so it shows the current names.
    for (const auto& desk : moreDesks()) {
        auto item = menu->addItem(desk->name());
        // Each item carries its own desk, so the action does not depend on the item's position in
        // the menu.
        item->setRepresentedObject(platform::ValueDictionary{{QStringLiteral("desk"), desk}});
        item->setAction([this](platform::MenuItem& sender) {
            deskClicked(sender.representedObject().toDictionary().value(QStringLiteral("desk")).objectAs<DLDesk>());
        });
    }
    const Point at = convertPointFromView(event.locationInWindow, nullptr);
    platform::ui::popUpMenu(menu, nullptr, widgetPointForPoint(at).toPoint(), this);
}

void DLTabMoreView::deskClicked(const std::shared_ptr<DLDesk>& desk)
{
    const auto doc = document();
    if (!doc || !desk)
        return;
    // The list was handed over earlier by setMoreDesks and may be out of date, so the desk must
    // still belong to the document to be selected.
    const auto& desks = doc->desks();
    if (std::find(desks.begin(), desks.end(), desk) != desks.end())
        doc->setSelectedDesk(desk);
}
