/*
 * Keeps a row of tab views in step with the document's desks. A change notification, a new frame
 * or the end of a drag leads to refresh, which first matches the tabs to the desks, then takes
 * widths and a slot plan from the layout functions, and last places each tab directly or hands its
 * old and new position to a shared transition. The transition calls back with intermediate values,
 * which become tab frames. A reorder drag runs its own event loop and writes new desk orders to
 * the document, while flags on the bar tell refresh to animate and to leave the dragged tab alone.
 */
#include "ui/chrome/DLTabBarView.h"

#include "artwork/DLLooksmith.h"
#include "model/document/DLDesk.h"
#include "model/document/DLDocument.h"
#include "model/document/DLUndoManager.h"
#include "platform/ui/EventTracker.h"
#include "ui/chrome/DLTabBarLayout.h"
#include "ui/chrome/DLTabView.h"

#include <QHash>
#include <QSet>
#include <QTextStream>

#include <algorithm>
#include <cmath>

using platform::Rect;

namespace {

// Together these give a slide of about ten steps (0.2 / 0.02).
constexpr double kTabAnimationDuration = 0.2;
constexpr double kTabAnimationInterval = 0.02;

// Compares by address. A null or unlisted desk gives -1, the value the layout functions take as
// "no desk".
qsizetype indexOfDesk(const std::vector<std::shared_ptr<DLDesk>>& desks, const DLDesk* desk)
{
    if (!desk)
        return -1;
    for (size_t i = 0; i < desks.size(); ++i)
        if (desks[i].get() == desk)
            return qsizetype(i);
    return -1;
}

// transitionDidChangeValues reads the first letter of these keys and cuts off two characters to
// get the desk key back, so the prefixes must stay one letter plus one separator.
QString tabXKey(const DLDesk& desk) { return QStringLiteral("x_") + desk.key(); }
QString tabWidthKey(const DLDesk& desk) { return QStringLiteral("w_") + desk.key(); }

} // namespace

DLTabBarView::DLTabBarView(const Rect& frame, QWidget* parent) : View(frame, parent) {}

DLTabBarView::~DLTabBarView()
{
    NRVNotificationCenter::removeObserver(m_observer);
    // The transition is shared and holds this view as its delegate. Clearing the delegate keeps it
    // from calling a destroyed bar if something else still owns it.
    if (m_transition) {
        m_transition->stopTransition();
        m_transition->setDelegate(nullptr);
    }
}

void DLTabBarView::setDocument(const std::shared_ptr<DLDocument>& document)
{
    // Stop listening first, so that no notification from the old document can reach the bar while
    // its tabs are being deleted.
    NRVNotificationCenter::removeObserver(m_observer);
    for (View* tab : std::initializer_list<View*>{m_looksmithTab, m_addDeskTab, m_moreDesksTab})
        delete tab;
    for (DLTabView* tab : m_deskTabs)
        delete tab;
    m_deskTabs.clear();
    m_forceShowingDesk.reset();
    m_document = document;
    m_looksmithTab = new DLTabView(Rect(), nullptr, document);
    m_addDeskTab = new DLTabAddView(document);
    m_addDeskTab->setToolTip(QStringLiteral("Add New Tab"));
    m_moreDesksTab = new DLTabMoreView(document);
    m_moreDesksTab->setToolTip(QStringLiteral("Show more Tabs"));
    addSubview(m_looksmithTab);
    addSubview(m_addDeskTab);
    addSubview(m_moreDesksTab);
    refresh();
    if (document)
        NRVNotificationCenter::addObserver(m_observer, QStringLiteral("DLDocumentDidChangeNotification"), document,
                                           [this](const NRVNotification& n) { documentDidChange(n); });
}

// Takes effect with the next transition that is created; one already running keeps the timer and
// clock it was started with.
void DLTabBarView::setTransitionTiming(DLTransitionTimerFactory timers, DLTransitionClock clock)
{
    m_timers = std::move(timers);
    m_clock = std::move(clock);
}

// Refreshes only for changes that affect the tabs: the desk list, the selection, the style-class
// mode or a desk name. A notification without a change object is ignored.
void DLTabBarView::documentDidChange(const NRVNotification& notification)
{
    const auto changes = notification.userInfo.value(QStringLiteral("changes")).objectAs<DLDocumentChanges>();
    if (!changes)
        return;
    if (changes->desksStructureDidChange() || changes->selectedDeskDidChange() || changes->looksmithModeDidChange()
        || !changes->desksWithChangedName().isEmpty())
        refresh();
}

// Gives null for a null desk, a desk without a tab, or a tab that no longer stands for this desk.
DLTabView* DLTabBarView::tabViewForDesk(const DLDesk* desk) const
{
    DLTabView* tab = desk ? m_tabsByDesk.value(desk) : nullptr;
    // A desk at the address of a gone one is not that desk.
    return tab && tab->desk().get() == desk ? tab : nullptr;
}

// The desk count is the number of tab views, not the document's list, so updateSubviews must have
// run since the last change of desks.
std::vector<float> DLTabBarView::tabWidthsIncludeMoreTab(bool* includeMoreTab) const
{
    return DLTabBarWidths(frame().width(), qsizetype(m_deskTabs.size()), includeMoreTab);
}

// Sorts the existing tabs into kept and dropped, then creates the missing ones. New tabs go to the
// end of m_deskTabs, so that list need not follow desk order; the left to right order comes from
// the slot plan in refresh. Without a document the desk list is empty and every desk tab is
// dropped.
void DLTabBarView::updateSubviews()
{
    const auto doc = document();
    static const std::vector<std::shared_ptr<DLDesk>> none;
    const auto& desks = doc ? doc->desks() : none;
    QSet<const DLDesk*> listed;
    listed.reserve(qsizetype(desks.size()));
    for (const auto& desk : desks)
        listed.insert(desk.get());
    std::vector<DLTabView*> kept;
    kept.reserve(desks.size());
    m_tabsByDesk.clear();
    m_tabsByDesk.reserve(qsizetype(desks.size()));
    for (DLTabView* tab : m_deskTabs) {
        const auto desk = tab->desk();
        if (desk && listed.contains(desk.get())) {
            kept.push_back(tab);
            m_tabsByDesk.insert(desk.get(), tab);
            continue;
        }
        if (m_forceShowingDesk && (!desk || desk == m_forceShowingDesk))
            m_forceShowingDesk.reset();
        // The tab may be handling the event that removed its desk.
        tab->hide();
        tab->deleteLater();
    }
    m_deskTabs = std::move(kept);
    // The bar owns a share of the forced desk, which can keep it alive after the document has let
    // go of it, so being in the list is what counts.
    if (m_forceShowingDesk && !listed.contains(m_forceShowingDesk.get()))
        m_forceShowingDesk.reset();
    // The map now holds just the kept tabs, so a desk missing from it needs a view. A desk listed
    // twice still gets one tab, since the first pass enters it.
    for (const auto& desk : desks) {
        if (m_tabsByDesk.contains(desk.get()))
            continue;
        auto* tab = new DLTabView(Rect(0, 0, 0, frame().height()), desk, doc);
        addSubview(tab);
        // Stays hidden until placeTab gives it a slot. Being hidden also makes refresh place it at
        // once instead of sliding it in, except during undo or redo.
        tab->hide();
        m_deskTabs.push_back(tab);
        m_tabsByDesk.insert(desk.get(), tab);
    }
}

// Widens the tab by one point to the left so it overlaps its neighbour's edge: x 200 and width 150
// give a frame from 199 to 350. When animating, the frame is not set here; the start and end
// values are recorded and the transition moves the tab.
void DLTabBarView::placeTab(DLTabView* tab, double x, double width, bool animate, DLTransitionValues& start,
                            DLTransitionValues& end)
{
    const Rect target(x - 1, 0, width + 1, frame().height());
    const auto desk = tab->desk();
    if (animate && desk) {
        start[tabXKey(*desk)] = tab->frame().origin.x;
        start[tabWidthKey(*desk)] = tab->frame().width();
        end[tabXKey(*desk)] = target.origin.x;
        end[tabWidthKey(*desk)] = target.width();
        tab->setHidden(false);
        return;
    }
    // A running animation would move the tab again: it is told to hold it here.
    if (m_transition && desk) {
        start[tabXKey(*desk)] = end[tabXKey(*desk)] = target.origin.x;
        start[tabWidthKey(*desk)] = end[tabWidthKey(*desk)] = target.width();
    }
    tab->setFrame(target);
    tab->setHidden(false);
}

// At most one transition runs at a time. A running one is given the new values instead of being
// replaced, and with no new values it simply carries on.
void DLTabBarView::runTransition(const DLTransitionValues& start, const DLTransitionValues& end)
{
    if (m_transition) {
        if (!start.empty() || !end.empty())
            m_transition->updateStartValues(start, end);
        return;
    }
    // Nothing to move: no timer for nothing.
    if (end.empty())
        return;
    m_transition = DLTransition::transitionWithDuration(kTabAnimationDuration, start, end, kTabAnimationInterval, this,
                                                        m_timers, m_clock);
    // A transition that finished at once has already cleared itself.
    if (m_transition && !m_transition->timer())
        m_transition.reset();
}

void DLTabBarView::refresh()
{
    const auto doc = document();
    if (!doc || !m_looksmithTab)
        return;
    updateSubviews();
    bool includeMore = false;
    const std::vector<float> widths = tabWidthsIncludeMoreTab(&includeMore);
    const double h = frame().height();
    if (widths.empty()) {
        for (DLTabView* tab : m_deskTabs)
            tab->setHidden(true);
        m_looksmithTab->setHidden(true);
        m_moreDesksTab->setHidden(true);
        m_addDeskTab->setHidden(true);
        return;
    }
    // Takes off the style-class tab, the add tab and, if present, the overflow tab: six widths
    // leave three desk slots with overflow and four without.
    const qsizetype slotCount = qsizetype(widths.size()) - (includeMore ? 3 : 2);
    m_looksmithTab->setFrame(Rect(-1, 0, double(widths[0]) + 1, h));
    m_looksmithTab->setHidden(false);

    const auto& desks = doc->desks();
    qsizetype dragged = -1;
    for (DLTabView* tab : m_deskTabs)
        if (tab->isBeingDragged())
            dragged = indexOfDesk(desks, tab->desk().get());
    const DLTabBarSlotPlan plan =
        DLTabBarPlanSlots(qsizetype(desks.size()), slotCount, indexOfDesk(desks, doc->selectedDesk().get()),
                          indexOfDesk(desks, m_forceShowingDesk.get()), dragged);
    // Kept as input for the next refresh, where the plan starts from this forced desk.
    m_forceShowingDesk = plan.forcedDesk >= 0 ? desks[size_t(plan.forcedDesk)] : nullptr;

    const platform::UndoManager& undo = doc->undoManager();
    const bool undoingOrRedoing = undo.isUndoing() || undo.isRedoing();
    DLTransitionValues start, end;
    std::vector<std::shared_ptr<DLDesk>> overflow;
    overflow.reserve(plan.overflow.size());
    for (qsizetype index : plan.overflow) {
        const auto& desk = desks[size_t(index)];
        overflow.push_back(desk);
        DLTabView* tab = tabViewForDesk(desk.get());
        // The empty frame marks the tab as not shown, so it later appears in its slot without
        // sliding. Tabs already in that state are left untouched.
        if (tab && !(tab->isHidden() && tab->frame() == Rect())) {
            tab->setHidden(true);
            tab->setFrame(Rect());
        }
    }
    double x = widths[0];
    size_t slot = 1;
    for (qsizetype index : plan.slotDesks) {
        const double w = widths[slot];
        if (DLTabView* tab = tabViewForDesk(desks[size_t(index)].get())) {
            // The dragged tab keeps the frame the mouse gave it, but x still moves on by its slot
            // width, which leaves a gap where it will land.
            if (tab->isBeingDragged()) {
                tab->setHidden(false);
            } else {
                const bool wasVisible = tab->isVisibleTo(this) && tab->frame().width() > 0;
                placeTab(tab, x, w, (wasVisible && m_shouldAnimate) || undoingOrRedoing, start, end);
            }
        }
        x += w;
        ++slot;
    }
    runTransition(start, end);
    // The slot index now points past the desk widths. This relies on the plan having filled all
    // the desk slots; otherwise the remaining tabs would take the wrong widths.
    if (includeMore) {
        m_moreDesksTab->setMoreDesks(overflow);
        m_moreDesksTab->setFrame(Rect(x, 0, widths[slot], h));
        m_moreDesksTab->setHidden(false);
        x += widths[slot];
        ++slot;
    } else {
        m_moreDesksTab->setMoreDesks({});
        m_moreDesksTab->setHidden(true);
    }
    m_addDeskTab->setFrame(Rect(x, 0, widths[slot], h));
    m_addDeskTab->setHidden(false);
    for (DLTabView* tab : m_deskTabs)
        if (!tab->isHidden())
            tab->setNeedsDisplay();
    m_looksmithTab->setNeedsDisplay();
}

void DLTabBarView::setFrame(const Rect& frame)
{
    // The base call may resize subviews and so come back through resizeSubviewsWithOldSize. The
    // flag holds that refresh off, leaving the single one below.
    m_settingFrame = true;
    View::setFrame(frame);
    m_settingFrame = false;
    refresh();
}

void DLTabBarView::resizeSubviewsWithOldSize(platform::Size)
{
    // Resized by a layout rather than setFrame: lay the tabs out again.
    if (!m_settingFrame)
        refresh();
}

void DLTabBarView::drawRect(const Rect&)
{
    DLLooksmith::drawTabBarBackgroundWithFrame(bounds());
}

void DLTabBarView::mouseDown(platform::ui::Event&)
{
    NRVNotificationCenter::postGlobalNotificationName(QStringLiteral("DLClosePopoversNotification"));
}

// Does not return until the button goes up. Each new order is worked out from the order at the
// start, not the current one, so dragging back restores it. A drag that begins outside the desk
// tabs moves nothing, but its events are still consumed.
void DLTabBarView::mouseDragged(platform::ui::Event& event)
{
    const auto doc = document();
    if (!doc)
        return;
    m_shouldAnimate = true;
    const platform::Point p0 = convertPointFromView(event.locationInWindow, nullptr);
    DLTabView* dragged = nullptr;
    qsizetype visible = 0;
    for (DLTabView* tab : m_deskTabs) {
        if (tab->isHidden())
            continue;
        ++visible;
        // Neighbouring tabs overlap by a point, so two may contain the pointer; the first found
        // wins. The loop goes on because it also counts the visible tabs.
        if (!dragged && tab->frame().containsPoint(p0))
            dragged = tab;
    }
    // Copies, because reordering changes both the document's list and possibly the bar's forced
    // desk during the loop.
    const std::shared_ptr<DLDesk> forced = m_forceShowingDesk;
    const std::vector<std::shared_ptr<DLDesk>> startOrder = doc->desks();
    // A desk's id is its index in the starting order, which is how the resulting order is turned
    // back into desks below.
    std::vector<qsizetype> ids(startOrder.size());
    for (size_t i = 0; i < ids.size(); ++i)
        ids[i] = qsizetype(i);
    const qsizetype forcedId = indexOfDesk(startOrder, forced.get());
    qsizetype startIndex = -1;
    double tabWidth = 0;
    Rect startFrame;
    if (dragged) {
        startIndex = indexOfDesk(startOrder, dragged->desk().get());
        tabWidth = dragged->frame().width();
        startFrame = dragged->frame();
        dragged->setBeingDragged(true);
        dragged->raise();
    }
    const qsizetype lastSlot = visible - 1;

    // Ends the drag however the loop is left.
    struct DragEnd {
        DLTabBarView* bar;
        DLTabView* tab;
        ~DragEnd()
        {
            bar->m_isDraggingTab = false;
            if (tab) {
                // The mark must go before the refresh, or the tab would not be placed in its slot.
                // Animation is switched off only afterwards, so the released tab slides home.
                tab->setBeingDragged(false);
                bar->refresh();
            }
            bar->m_shouldAnimate = false;
        }
    } dragEnd{this, dragged};
    m_isDraggingTab = true;

    platform::ui::EventTracker tracker(window(),
                                       platform::ui::EventMask::LeftMouseDragged | platform::ui::EventMask::LeftMouseUp);
    for (;;) {
        const platform::ui::Event e = tracker.next();
        if (e.type == platform::ui::EventType::LeftMouseUp)
            break;
        if (!dragged || startIndex < 0)
            continue;
        const platform::Point p = convertPointFromView(e.locationInWindow, nullptr);
        // Rounding both ends keeps the tab on whole-point offsets: from 10.4 to 13.6 it moves 14 -
        // 10 = 4.
        const double dx = std::round(p.x) - std::round(p0.x);
        dragged->setFrame(Rect(startFrame.origin.x + dx, startFrame.origin.y, startFrame.width(),
                               startFrame.height()));
        const DLTabBarDragMove move = DLTabBarDraggedOrder(ids, startIndex, lastSlot,
                                                           DLTabBarDragSteps(dx, tabWidth), forcedId);
        const auto& current = doc->desks();
        // The document may have lost a desk meanwhile: start over from it.
        if (current.size() != startOrder.size())
            continue;
        // Skips the document update while the tab is still over the same slot, as most small mouse
        // moves would otherwise set an unchanged order.
        if (!move.forcedSteppedAside && indexOfDesk(current, dragged->desk().get()) == move.target)
            continue;
        std::vector<std::shared_ptr<DLDesk>> order;
        order.reserve(move.order.size());
        // Ids 1, 0, 2 over a starting order A, B, C give B, A, C.
        for (qsizetype id : move.order)
            order.push_back(startOrder[size_t(id)]);
        doc->setDesks(order);
        // A refresh caused by the new order may have chosen another forced desk, so the one from
        // the start of the drag is put back.
        if (move.forcedSteppedAside)
            m_forceShowingDesk = forced;
        QSet<const DLDesk*> distinct;
        for (const auto& desk : doc->desks())
            distinct.insert(desk.get());
        if (qsizetype(doc->desks().size()) != distinct.size())
            QTextStream(stderr) << "ASSERT FAILED: Duplicate desks are not allowed in a document!\n";
    }
}

// Position and width arrive as separate entries. They are gathered into one frame per tab,
// starting from its current frame, so a tab is set once per step and a value that is absent stays
// as it is. Keys whose desk or tab is gone are skipped.
void DLTabBarView::transitionDidChangeValues(DLTransition&, const DLTransitionValues& values)
{
    const double h = frame().height();
    QHash<DLTabView*, Rect> frames;
    for (const auto& [key, value] : values) {
        const auto desk = DLDesk::deskForKey(key.mid(2));
        DLTabView* tab = desk ? tabViewForDesk(desk.get()) : nullptr;
        // The dragged tab follows the mouse, not the animation.
        if (!tab || tab->isBeingDragged())
            continue;
        auto it = frames.find(tab);
        if (it == frames.end())
            it = frames.insert(tab, Rect(tab->frame().origin.x, 0, tab->frame().width(), h));
        if (key.startsWith(QLatin1Char('w')))
            it->size.width = value;
        else if (key.startsWith(QLatin1Char('x')))
            it->origin.x = value;
    }
    for (auto it = frames.begin(); it != frames.end(); ++it)
        it.key()->setFrame(*it);
    for (DLTabView* tab : m_deskTabs)
        tab->setNeedsDisplay();
}

// Ignores a finish from any transition but the current one. The reset may destroy the object
// passed in, so it must not be used afterwards.
void DLTabBarView::transitionDidFinish(DLTransition& transition)
{
    if (m_transition.get() == &transition)
        m_transition.reset();
}
