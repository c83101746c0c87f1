/*
 * Tests the tab bar in two layers. The first feeds plain numbers to the functions that compute
 * widths, slot assignment and drag order. The second drives a real bar over a document: a click or
 * drag goes in as a synthetic event, the document changes, and the test reads back frames, names,
 * overflow lists or pixels. Sheets, menus, the animation clock and the pointer position are
 * scripted, so nothing waits for a user or for real time. Scripted answers and events must be
 * queued before the action that consumes them, except where a test leaves a sheet waiting on
 * purpose.
 */
#include "ui/chrome/DLTabBarLayout.h"
#include "ui/chrome/DLTabBarView.h"
#include "ui/chrome/DLTabNameField.h"
#include "ui/chrome/DLTabView.h"

#include "app/AppTestSupport.h"
#include "foundation/NRVNotificationCenter.h"
#include "model/document/DLDesk.h"
#include "model/document/DLDocument.h"
#include "model/document/DLUndoManager.h"
#include "platform/Bitmap.h"
#include "platform/Context.h"
#include "platform/Services.h"
#include "platform/ui/Application.h"
#include "platform/ui/EventTracker.h"
#include "platform/ui/MenuAdapter.h"
#include "platform/ui/Sheets.h"
#include "platform/ui/UiServices.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QImage>
#include <QPointer>
#include <QLineEdit>

#include <cmath>

using platform::Point;
using platform::Rect;
using platform::ui::Event;
using platform::ui::EventScript;
using platform::ui::EventType;

namespace {

// ---- widths, slots and drag order over plain numbers -------------------------------

TEST(TabBarArithmetic, WidthsShareTheBarAndFillIt)
{
    // The expected widths run left to right: the style-class tab, the desk slots, the overflow tab
    // if there is one, and the tab that adds a desk. An empty list means nothing can be placed.
    struct Case {
        const char* name;
        double width;
        qsizetype desks;
        std::vector<float> expected;
        bool more;
    };
    // At 333 points the add tab takes 26 and the overflow tab 30, leaving 277 for two tabs; the
    // odd point goes to the left one, hence 139 and 138. Four tabs sharing 307 would get under 77
    // each, below the 100-point minimum that the 156 case just meets. At 155 that minimum is
    // missed, so the list is empty and the overflow flag is still set.
    const Case cases[] = {
        {"3 desks, overflow", 333, 3, {139, 138, 30, 26}, true},
        {"1 desk, one point short of defaults", 425, 1, {200, 199, 26}, false},
        {"exactly the default widths", 626, 2, {200, 200, 200, 26}, false},
        {"one point less: equal shares", 625, 2, {200, 200, 199, 26}, false},
        {"just the style-class tab fits", 156, 3, {100, 30, 26}, true},
        {"too narrow for anything", 155, 3, {}, true},
        {"no desks", 300, 0, {200, 26}, false},
        {"not a number", std::nan(""), 2, {}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Starts at the opposite of the expected value, so a call that forgets to write the flag
        // fails.
        bool more = !c.more;
        EXPECT_EQ(DLTabBarWidths(c.width, c.desks, &more), c.expected);
        EXPECT_EQ(more, c.more);
        // Below the default total the widths must use up the bar exactly. Above it tabs stop
        // growing at 200 and space is left over: with no desks at 300 points only 226 are used.
        // The empty results have no sum to check.
        if (!c.expected.empty() && c.width < (c.desks + 1) * 200 + 26) {
            double sum = 0;
            for (float w : c.expected)
                sum += w;
            EXPECT_EQ(sum, c.width);
        }
    }
}

TEST(TabBarArithmetic, SlotsKeepTheForcedDeskVisibleAndListEveryOtherDesk)
{
    // Desks are indices in document order and -1 means none. The forced desk is the one that holds
    // the last slot when its own position lies beyond the slots.
    struct Case {
        const char* name;
        qsizetype desks, slotCount, selected, forced, dragged;
        std::vector<qsizetype> shown, overflow;
        qsizetype forcedAfter;
    };
    // With five desks, three slots and desk 4 selected, desks 0 and 1 keep their places and 4
    // takes the third slot, which pushes 2 and 3 to the overflow. Selecting desk 0 afterwards
    // leaves 4 forced, so the tabs don't shift under the user. A dragged desk outranks the forced
    // one for that slot, yet the forced index is kept for when the drag ends. Index 7 among three
    // desks is out of range and becomes -1.
    const Case cases[] = {
        {"all fit", 3, 3, 0, -1, -1, {0, 1, 2}, {}, -1},
        {"selected in the last slot is forced", 3, 3, 2, -1, -1, {0, 1, 2}, {}, 2},
        {"selected beyond takes the last slot", 5, 3, 4, -1, -1, {0, 1, 4}, {2, 3}, 4},
        {"forced stays when a visible desk is selected", 5, 3, 0, 4, -1, {0, 1, 4}, {2, 3}, 4},
        {"one slot shows the selected desk", 3, 1, 1, -1, -1, {1}, {0, 2}, 1},
        {"no desk slot: every desk listed", 5, 0, 2, 2, -1, {}, {0, 1, 2, 3, 4}, 2},
        {"a dragged tab keeps the last slot", 5, 3, 0, 4, 2, {0, 1, 2}, {3, 4}, 4},
        {"a forced desk that is gone is dropped", 3, 2, 0, 7, -1, {0, 1}, {2}, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const DLTabBarSlotPlan plan = DLTabBarPlanSlots(c.desks, c.slotCount, c.selected, c.forced, c.dragged);
        EXPECT_EQ(plan.slotDesks, c.shown);
        EXPECT_EQ(plan.overflow, c.overflow);
        EXPECT_EQ(plan.forcedDesk, c.forcedAfter);
    }
}

TEST(TabBarArithmetic, DragOrderIsComputedFromTheStartingOrder)
{
    struct StepCase {
        double dx;
        qsizetype steps;
    };
    // With a pitch of 200 the distance rounds to the nearest step, halves going away from zero:
    // 100 gives 1, 299 still 1, 300 gives 2, and -100 gives -1.
    for (const StepCase& c : {StepCase{0, 0}, StepCase{99, 0}, StepCase{100, 1}, StepCase{299, 1},
                              StepCase{300, 2}, StepCase{-100, -1}, StepCase{-99, 0}}) {
        SCOPED_TRACE(c.dx);
        EXPECT_EQ(DLTabBarDragSteps(c.dx, 200), c.steps);
    }
    // A zero tab width must give no steps rather than a division by zero.
    EXPECT_EQ(DLTabBarDragSteps(50, 0), 0);

    // The start and forced values index the starting order, while the last slot is the rightmost
    // place a dragged tab can reach.
    struct Case {
        const char* name;
        qsizetype start, lastSlot, steps, forced;
        std::vector<qsizetype> order;
        bool steppedAside;
    };
    const std::vector<qsizetype> start{0, 1, 2, 3, 4};
    // In the case where the forced desk steps aside, the visible desks are 0, 1 and 4. Dragging 0
    // two places right makes them 1, 4, 0, and the hidden 2 and 3 follow, so desk 4 really moves
    // in the document order. Dragging the forced desk itself with zero steps still moves it from
    // index 4 to 2, the slot where it was already showing. Oversized steps such as 9 or -9 are
    // clamped, not rejected.
    const Case cases[] = {
        {"no step", 1, 4, 0, -1, {0, 1, 2, 3, 4}, false},
        {"one place right", 0, 4, 1, -1, {1, 0, 2, 3, 4}, false},
        {"one place left", 2, 4, -1, -1, {0, 2, 1, 3, 4}, false},
        {"clamped to the last slot", 0, 2, 9, -1, {1, 2, 0, 3, 4}, false},
        {"clamped to the first", 3, 4, -9, -1, {3, 0, 1, 2, 4}, false},
        {"forced desk steps aside", 0, 2, 2, 4, {1, 4, 0, 2, 3}, true},
        {"forced desk within the slots stays", 0, 2, 2, 1, {1, 2, 0, 3, 4}, false},
        {"dragging the forced desk itself", 4, 2, 0, 4, {0, 1, 4, 2, 3}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts again from the same unmoved order, since moves are computed from where
        // the drag began and don't accumulate.
        const DLTabBarDragMove move = DLTabBarDraggedOrder(start, c.start, c.lastSlot, c.steps, c.forced);
        EXPECT_EQ(move.order, c.order);
        EXPECT_EQ(move.forcedSteppedAside, c.steppedAside);
    }
}

// ---- the bar and its tabs -------------------------------------------------------

// A timer that never fires: tests step the tab animation by hand.
class HandTimer : public DLTransitionTimer {
public:
    void invalidate() override { m_valid = false; }
    bool isValid() const override { return m_valid; }

private:
    bool m_valid = true;
};

// Holds a document and a visible bar 1000 points wide, wired to scripted sheets and menus. The
// helpers take desk indices in the document's current order, so after a reorder the same index
// names a different desk and tab.
class ChromeTabBar : public DocumentTest {
protected:
    static constexpr double kHeight = 30;

    // The base class is set up first because the document is made through it. The menu driver and
    // sheet presenter go in before the bar exists, and the animation timing before the document is
    // attached, so no transition can start on real time.
    void SetUp() override
    {
        DocumentTest::SetUp();
        m_previousMenus = platform::ui::installMenuPopUpDriver(menus);
        m_ui = std::make_unique<platform::ui::UiServicesScope>(platform::ui::UiServices{sheets});
        document = newDocument();
        bar = std::make_unique<DLTabBarView>(Rect(0, 0, 1000, kHeight));
        // The clock callback reads the fixture's time whenever it is called, and the timer does
        // nothing by itself, so an animation moves only when a test ticks it.
        bar->setTransitionTiming([](double, std::function<void()>) { return std::make_shared<HandTimer>(); },
                                 [this] { return now; });
        bar->setDocument(document);
        bar->show();
    }
    // Undoes the set-up in reverse: the bar goes while its scripted services are still installed,
    // then the earlier menu driver is put back so that later tests don't inherit this one.
    void TearDown() override
    {
        bar.reset();
        m_ui.reset();
        platform::ui::installMenuPopUpDriver(m_previousMenus);
        DocumentTest::TearDown();
    }

    // Gives the document `count` desks named A, B, … and selects the first.
    void makeDesks(int count)
    {
        // Tops up whatever desks the new document already has; it never removes any, so a count
        // below the present number leaves the extra desks in place.
        while (int(document->desks().size()) < count)
            document->addNewDesk();
        for (int i = 0; i < count; ++i)
            document->desks()[size_t(i)]->setName(QString(QChar('A' + i)));
        document->setSelectedDesk(document->desks().front());
        // Closes the undo group so that a later undo in a test doesn't also take back this
        // preparation.
        document->undoManager().endAutomaticGrouping();
    }
    std::shared_ptr<DLDesk> desk(int index) const { return document->desks()[size_t(index)]; }
    DLTabView* tab(int index) const { return bar->tabViewForDesk(desk(index).get()); }
    QString names() const
    {
        QString s;
        for (const auto& d : document->desks())
            s += d->name();
        return s;
    }
    // Names of the desks whose tabs show, left to right.
    QString shownNames() const
    {
        // Sorting by the left edge makes the result reflect where tabs stand on screen, not the
        // order in which the bar stores them.
        std::vector<std::pair<double, QString>> shown;
        for (DLTabView* t : bar->deskTabs())
            if (!t->isHidden())
                shown.emplace_back(t->frame().origin.x, t->desk()->name());
        std::sort(shown.begin(), shown.end());
        QString s;
        for (const auto& [x, name] : shown)
            s += name;
        return s;
    }
    QString overflowNames() const
    {
        QString s;
        for (const auto& d : bar->moreDesksTab()->moreDesks())
            s += d->name();
        return s;
    }
    // Takes a point in the bar's coordinates and converts it to window coordinates, which the
    // event carries.
    Event mouseAt(EventType type, Point inBar, int clicks = 1) const
    {
        return Event::mouse(type, bar->convertPointToView(inBar, nullptr), 0, clicks, bar.get());
    }
    // Hands the press straight to the given tab, bypassing hit testing, and sends no release. The
    // point is in the tab's own coordinates: x near 10 lands on the close button, x of 50 or more
    // on the body.
    void click(DLTabView* t, Point inTab, int clicks = 1)
    {
        Event e = Event::mouse(EventType::LeftMouseDown, t->convertPointToView(inTab, nullptr), 0, clicks, bar.get());
        t->mouseDown(e);
    }
    void finishAnimation()
    {
        // One second past the current time is beyond the animation's end, so this single tick
        // places the tabs and the bar drops its transition. It does nothing if no animation is
        // running, and the fixture's clock itself is not advanced.
        if (const auto transition = bar->transition())
            transition->tickWithTimeInterval(now + 1);
        EXPECT_FALSE(bar->transition());
    }

    std::shared_ptr<platform::ui::ScriptedSheetPresenter> sheets =
        std::make_shared<platform::ui::ScriptedSheetPresenter>();
    std::shared_ptr<platform::ui::ScriptedMenuPopUpDriver> menus =
        std::make_shared<platform::ui::ScriptedMenuPopUpDriver>();
    std::shared_ptr<DLDocument> document;
    std::unique_ptr<DLTabBarView> bar;
    // Time in seconds as the bar sees it; the starting value is arbitrary, and tests tick relative
    // to it.
    double now = 100;

private:
    std::shared_ptr<platform::ui::MenuPopUpDriver> m_previousMenus;
    std::unique_ptr<platform::ui::UiServicesScope> m_ui;
};

TEST_F(ChromeTabBar, NarrowBarShowsTheSelectedDeskAndListsTheOthers)
{
    makeDesks(3);
    bar->setFrame(Rect(0, 0, 333, kHeight));
    // The widths are 139, 138, 30 and 26 as in the plain-number test, but the named tabs start one
    // point further left and are one wider, so that neighbours overlap. The first therefore begins
    // at -1 and the desk tab spans 138 to 277, where the overflow tab begins.
    EXPECT_EQ(bar->looksmithTab()->frame(), Rect(-1, 0, 140, kHeight));
    EXPECT_EQ(tab(0)->frame(), Rect(138, 0, 139, kHeight));
    EXPECT_EQ(bar->moreDesksTab()->frame(), Rect(277, 0, 30, kHeight));
    EXPECT_EQ(bar->addDeskTab()->frame(), Rect(307, 0, 26, kHeight));
    EXPECT_EQ(shownNames(), QStringLiteral("A"));
    EXPECT_EQ(overflowNames(), QStringLiteral("BC"));
    for (int i : {1, 2}) {
        EXPECT_TRUE(tab(i)->isHidden());
        EXPECT_EQ(tab(i)->frame(), Rect());
    }

    // Choosing C from the overflow menu shows it in the slot.
    menus->scriptChoices({QStringLiteral("C")});
    click(bar->moreDesksTab(), Point{15, 15});
    ASSERT_EQ(menus->popUps().size(), 1u);
    EXPECT_EQ(menus->popUps().front().titles, (QStringList{QStringLiteral("B"), QStringLiteral("C")}));
    EXPECT_EQ(document->selectedDesk(), desk(2));
    EXPECT_EQ(shownNames(), QStringLiteral("C"));
    EXPECT_EQ(overflowNames(), QStringLiteral("AB"));
    EXPECT_EQ(bar->forceShowingDesk(), desk(2));
}

TEST_F(ChromeTabBar, ForcedDeskStaysUntilDeletedAndATooNarrowBarListsEveryDesk)
{
    // Style-class tab and three desk slots.
    bar->setFrame(Rect(0, 0, 456, kHeight));
    // At 456 points, 400 remain after the two end tabs, which is four tabs of 100. The bar is
    // narrowed first so that the desks are added while slots are already scarce.
    makeDesks(5);
    // Each new desk was selected when added, the last one stays forced.
    EXPECT_EQ(shownNames(), QStringLiteral("ABE"));
    EXPECT_EQ(overflowNames(), QStringLiteral("CD"));
    document->setSelectedDesk(desk(3));
    EXPECT_EQ(shownNames(), QStringLiteral("ABD"));
    EXPECT_EQ(overflowNames(), QStringLiteral("CE"));
    // B already has a slot, so selecting it must not displace D from the last one.
    document->setSelectedDesk(desk(1));
    EXPECT_EQ(shownNames(), QStringLiteral("ABD"));
    EXPECT_EQ(bar->forceShowingDesk(), desk(3));

    // Only the style-class tab fits: no desk tab may cover the end tabs.
    bar->setFrame(Rect(0, 0, 200, kHeight));
    EXPECT_EQ(shownNames(), QString());
    EXPECT_EQ(overflowNames(), QStringLiteral("ABCDE"));
    EXPECT_FALSE(bar->moreDesksTab()->isHidden());
    bar->setFrame(Rect(0, 0, 155, kHeight));
    EXPECT_TRUE(bar->looksmithTab()->isHidden());
    EXPECT_TRUE(bar->addDeskTab()->isHidden());
    EXPECT_TRUE(bar->moreDesksTab()->isHidden());

    // Widening again brings D back, which shows that the forced desk survives both a bar with no
    // desk slot and one with no tabs at all.
    bar->setFrame(Rect(0, 0, 456, kHeight));
    EXPECT_EQ(shownNames(), QStringLiteral("ABD"));
    document->removeDesk(desk(3));
    EXPECT_FALSE(bar->forceShowingDesk());
    EXPECT_EQ(shownNames(), QStringLiteral("ABC"));
    EXPECT_EQ(overflowNames(), QStringLiteral("E"));
    EXPECT_EQ(bar->deskTabs().size(), 4u);
}

TEST_F(ChromeTabBar, UndoAndRedoOfAReorderAnimateASelectionPlacesAtOnce)
{
    makeDesks(3);
    const Rect first = tab(0)->frame();
    const Rect second = tab(1)->frame();
    document->setSelectedDesk(desk(1));
    EXPECT_FALSE(bar->transition());
    EXPECT_EQ(tab(1)->frame(), second);

    const std::vector<std::shared_ptr<DLDesk>> before = document->desks();
    document->setDesks({desk(1), desk(0), desk(2)});
    // Ends the group so that the undo below has the reorder as a finished step to take back.
    document->undoManager().endAutomaticGrouping();
    // A plain reorder outside a drag places at once.
    EXPECT_FALSE(bar->transition());
    EXPECT_EQ(names(), QStringLiteral("BAC"));
    // Index 0 now means desk B, whose tab has taken the first slot.
    EXPECT_EQ(tab(0)->frame(), first);

    document->undoManager().undo();
    ASSERT_EQ(names(), QStringLiteral("ABC"));
    ASSERT_TRUE(bar->transition());
    // Not moved yet; half-way it is between; at the end in its slot.
    EXPECT_EQ(tab(1)->frame(), first);
    bar->transition()->tickWithTimeInterval(now + 0.1);
    EXPECT_GT(tab(1)->frame().origin.x, first.origin.x);
    EXPECT_LT(tab(1)->frame().origin.x, second.origin.x);
    finishAnimation();
    EXPECT_EQ(tab(0)->frame(), first);
    EXPECT_EQ(tab(1)->frame(), second);

    document->undoManager().redo();
    EXPECT_EQ(names(), QStringLiteral("BAC"));
    EXPECT_TRUE(bar->transition());
    finishAnimation();
    EXPECT_EQ(tab(0)->frame(), first);
    EXPECT_EQ(tab(1)->frame(), second);
}

TEST_F(ChromeTabBar, DraggingATabReordersAndDraggingBackRestores)
{
    makeDesks(3);
    bar->setFrame(Rect(0, 0, 826, kHeight));
    // The pointer is kept across the whole drag: reordering moves the tab's view and doesn't
    // replace it, which the final frame check relies on.
    DLTabView* a = tab(0);
    const Rect start = a->frame();
    // Tabs are 201 points wide with their overlap; half of that counts.
    const double x0 = start.origin.x + 50;
    click(a, Point{50, 15});
    std::vector<QString> seen;
    // Records the order at each change notification, so a drag event that causes no reorder must
    // leave no entry.
    ChangeRecorder recorder(document, [&](const DLDocumentChangesPtr&) { seen.push_back(names()); });
    {
        // Distances from the press of 100, 101, 320 and 10 points divided by 201 round to 0, 1, 2
        // and 0 steps. That gives no change, then BAC, BCA and ABC. The release adds no change of
        // its own.
        EventScript script({mouseAt(EventType::LeftMouseDragged, Point{x0 + 100, 15}),
                            mouseAt(EventType::LeftMouseDragged, Point{x0 + 101, 15}),
                            mouseAt(EventType::LeftMouseDragged, Point{x0 + 320, 15}),
                            mouseAt(EventType::LeftMouseDragged, Point{x0 + 10, 15}),
                            mouseAt(EventType::LeftMouseUp, Point{x0 + 10, 15})});
        Event first = mouseAt(EventType::LeftMouseDragged, Point{x0, 15});
        // The bar runs its own tracking loop inside this call and takes the remaining events from
        // the script, so the script must exist beforehand and be empty afterwards.
        bar->mouseDragged(first);
        EXPECT_TRUE(script.isEmpty());
    }
    EXPECT_EQ(seen, (std::vector<QString>{QStringLiteral("BAC"), QStringLiteral("BCA"), QStringLiteral("ABC")}));
    EXPECT_FALSE(bar->isDraggingTab());
    EXPECT_FALSE(a->isBeingDragged());
    // The dropped tab may still be gliding to its slot, so the frame is compared only once that
    // has finished.
    finishAnimation();
    EXPECT_EQ(a->frame(), start);
}

TEST_F(ChromeTabBar, ForcedDeskStepsAsideForATabDraggedToTheLastSlot)
{
    makeDesks(5);
    bar->setFrame(Rect(0, 0, 456, kHeight));
    document->setSelectedDesk(desk(4));
    ASSERT_EQ(shownNames(), QStringLiteral("ABE"));
    DLTabView* a = tab(0);
    click(a, Point{50, 15});
    const double x = a->frame().origin.x + 50;
    {
        // Tabs here are 101 points wide with the overlap, so 250 points round to two steps and A
        // reaches the last slot. E, which was showing there, moves in front of it, and the
        // document order becomes BEACD.
        EventScript script({mouseAt(EventType::LeftMouseDragged, Point{x + 250, 15}),
                            mouseAt(EventType::LeftMouseUp, Point{x + 250, 15})});
        Event first = mouseAt(EventType::LeftMouseDragged, Point{x + 5, 15});
        bar->mouseDragged(first);
    }
    EXPECT_EQ(names(), QStringLiteral("BEACD"));
    EXPECT_EQ(shownNames(), QStringLiteral("BEA"));
    EXPECT_EQ(overflowNames(), QStringLiteral("CD"));
}

TEST_F(ChromeTabBar, SingleDeskHasNoCloseAndAClickThereSelects)
{
    makeDesks(1);
    // Hiding the canvas first gives the click something to change: selecting a desk's tab must
    // show the canvas again.
    document->setShowCanvas(false);
    DLTabView* only = tab(0);
    EXPECT_FALSE(only->isCloseEnabled());
    // This point would hit the close button if closing were enabled; here it must count as an
    // ordinary click and raise no sheet.
    click(only, Point{10, 15});
    EXPECT_TRUE(sheets->requests().empty());
    EXPECT_TRUE(document->showCanvas());
    EXPECT_TRUE(only->isSelected());
    EXPECT_FALSE(bar->looksmithTab()->isCloseEnabled());
    // The label lets presses through to its tab.
    EXPECT_EQ(bar->hitTest(Point{only->frame().origin.x + 100, 10}), only);
}

TEST_F(ChromeTabBar, HoverLeavesOutTheOverlapAndFindsTheCloseButton)
{
    makeDesks(2);
    DLTabView* b = tab(1);
    // Replaces the global pointer position, which hover checks read instead of a mouse event. It
    // must be reset at the end or later tests would see it.
    const auto pointAt = [&](QPointF inWidget) {
        const QPointF global = b->mapToGlobal(inWidget);
        platform::ui::setPointerGlobalPosition(Point{global.x(), global.y()});
    };
    struct Case {
        const char* name;
        QPointF at;
        bool over, overClose;
    };
    // Adjacent tabs share a point at each edge, so half a point in from either side belongs to
    // neither tab's hover area; otherwise two tabs could light up together.
    const Case cases[] = {
        {"middle", QPointF(100, 15), true, false},
        {"close button", QPointF(12, 15), true, true},
        {"left overlap point", QPointF(0.5, 15), false, false},
        {"right overlap point", QPointF(b->width() - 0.5, 15), false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        pointAt(c.at);
        EXPECT_EQ(b->isMouseOver(), c.over);
        EXPECT_EQ(b->isMouseOverCloseRect(), c.overClose);
    }
    platform::ui::resetPointerGlobalPosition();
}

TEST_F(ChromeTabBar, FacesLightTheCurrentAndTheHoveredTabAndShowTheCloseSymbol)
{
    makeDesks(2);
    // Draws the tab into a bitmap of its own size, with that bitmap's context current during the
    // call, so the colours don't depend on a window or on neighbouring tabs.
    const auto face = [](DLTabView& t) {
        platform::Bitmap bitmap(int(t.width()), int(t.height()));
        auto context = platform::Context::bitmapContext(bitmap);
        platform::Context::Scope scope(context.get());
        t.drawRect(t.bounds());
        return bitmap;
    };
    const auto pointAt = [](DLTabView& t, QPointF inWidget) {
        const QPointF global = t.mapToGlobal(inWidget);
        platform::ui::setPointerGlobalPosition(Point{global.x(), global.y()});
    };
    DLTabView& current = *tab(0);
    DLTabView& other = *tab(1);
    // Moves the pointer far outside, so the first two faces are drawn without any hover.
    pointAt(other, QPointF(-500, -500));
    const int middle = int(other.width() / 2), row = int(kHeight / 2);
    const int plain = face(other).pixelRGBA8(middle, row).r;
    const int lit = face(current).pixelRGBA8(middle, row).r;
    pointAt(other, QPointF(middle, 15));
    const platform::Bitmap hovered = face(other);
    // The bar's colour (about 0.18), the current tab's 0.34, a hovered one's 0.4.
    EXPECT_NEAR(plain, 46, 2);
    EXPECT_NEAR(lit, 86, 3);
    EXPECT_NEAR(hovered.pixelRGBA8(middle, row).r, 101, 3);
    // Hovering the tab shows the close cross; hovering the cross adds its disc.
    const Rect close = other.closeRect();
    // The close rectangle counts y upwards while the bitmap and the widget count it downwards,
    // hence the subtraction from the height.
    const int cx = int(close.midX()), cy = int(kHeight - close.midY());
    EXPECT_GT(hovered.pixelRGBA8(cx, cy).r, 200);
    const int beside = cx - 4, besideRow = cy;  // inside the disc, clear of the cross
    EXPECT_NEAR(hovered.pixelRGBA8(beside, besideRow).r, 101, 3);
    pointAt(other, QPointF(close.midX(), kHeight - close.midY()));
    const platform::Bitmap overClose = face(other);
    // The disc is darker than the hovered tab: the same pixel that read about 101 must drop below
    // 60.
    EXPECT_LT(overClose.pixelRGBA8(beside, besideRow).r, 60);
    platform::ui::resetPointerGlobalPosition();
}

TEST_F(ChromeTabBar, DeleteAsksFirstAndRemovesOnlyADeskStillInTheDocument)
{
    makeDesks(3);
    // Cancel leaves everything as it was.
    sheets->scriptResponses({platform::ui::ModalResponseCode::AlertSecondButton});
    click(tab(1), Point{10, 15});
    ASSERT_EQ(sheets->requests().size(), 1u);
    EXPECT_EQ(sheets->requests().front().messageText, QStringLiteral("Delete Tab?"));
    EXPECT_EQ(sheets->requests().front().informativeText,
              QStringLiteral("Are you sure you want to delete tab \"B\"?"));
    EXPECT_EQ(sheets->requests().front().buttonTitles, (QStringList{QStringLiteral("Delete"), QStringLiteral("Cancel")}));
    EXPECT_EQ(names(), QStringLiteral("ABC"));
    // Pressing the close button must not select the tab, even though the press lands inside it.
    EXPECT_EQ(document->selectedDesk(), desk(0));

    sheets->scriptResponses({platform::ui::ModalResponseCode::AlertFirstButton});
    click(tab(1), Point{10, 15});
    EXPECT_EQ(names(), QStringLiteral("AC"));

    // The desk leaves while the sheet is up: the sheet neither keeps it
    // alive nor removes anything when it ends.
    document->addNewDesk();
    document->undoManager().endAutomaticGrouping();
    // No response is queued this time, so the sheet stays open while the document changes beneath
    // it.
    click(tab(1), Point{10, 15});
    ASSERT_EQ(sheets->waitingCount(), 1);
    std::weak_ptr<DLDesk> c = desk(1);
    document->removeDesk(desk(1));
    // The undo history can hold the removed desk for a later undo; clearing it leaves the sheet as
    // the suspect if the weak pointer has not expired.
    document->undoManager().removeAllActions();
    EXPECT_TRUE(c.expired());
    // Starts recording only after the removal, so the count covers just what the late confirmation
    // does.
    ChangeRecorder recorder(document);
    EXPECT_TRUE(sheets->respond(platform::ui::ModalResponseCode::AlertFirstButton));
    EXPECT_EQ(recorder.count(), 0);
    EXPECT_EQ(document->desks().size(), 2u);
}

TEST_F(ChromeTabBar, RenamingFollowsTheNamingRules)
{
    makeDesks(2);
    auto beeper = std::make_shared<platform::Beeper>();
    platform::ServicesScope scope(platform::Services{.beeper = beeper});
    struct Case {
        const char* typed;
        const char* stored;
        int beeps;
    };
    // Blank names, a double underscore and a name another desk already has are refused with one
    // beep, and the old name stays. A leading digit is allowed, and surrounding spaces are stored
    // as typed, not trimmed.
    const Case cases[] = {
        {"   ", "A", 1},
        {"", "A", 1},
        {"a__b", "A", 1},
        {"B", "A", 1},
        {"9 lives", "9 lives", 0},
        {"  Padded Name ", "  Padded Name ", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        // Accepted cases change the desk, so each one starts by putting the name back.
        desk(0)->setName(QStringLiteral("A"));
        const int beepsBefore = beeper->beepCount();
        DLTabNameField* label = tab(0)->label();
        click(tab(0), Point{100, 15}, 2);
        ASSERT_TRUE(label->isEditable());
        ASSERT_TRUE(label->editor());
        // Editing begins with the whole name selected, so typing replaces it.
        EXPECT_EQ(label->editor()->selectedText(), QStringLiteral("A"));
        label->editor()->setText(QString::fromUtf8(c.typed));
        label->submitNameAndEndEditing();
        EXPECT_FALSE(label->isEditable());
        EXPECT_EQ(desk(0)->name(), QString::fromUtf8(c.stored));
        // A refused entry must also vanish from the label, not merely be kept out of the desk.
        EXPECT_EQ(label->stringValue(), QString::fromUtf8(c.stored));
        EXPECT_EQ(beeper->beepCount() - beepsBefore, c.beeps);
    }
}

TEST_F(ChromeTabBar, EscapeAndClosingPopoversEndRenaming)
{
    makeDesks(2);
    for (const char* name : {"DLEscapeObservingContext", "DLClosePopoversNotification"}) {
        SCOPED_TRACE(name);
        DLTabNameField* label = tab(1)->label();
        click(tab(1), Point{100, 15}, 2);
        ASSERT_TRUE(label->isEditable());
        // Uses the first 12 characters of the notification's name as text, which gives each pass a
        // different valid name. Finding it on the desk afterwards shows that both notifications
        // keep the typed text instead of discarding it.
        label->editor()->setText(QString::fromLatin1(name).left(12));
        NRVNotificationCenter::postGlobalNotificationName(QString::fromLatin1(name));
        EXPECT_FALSE(label->isEditable());
        EXPECT_EQ(desk(1)->name(), QString::fromLatin1(name).left(12));
    }
}

TEST_F(ChromeTabBar, ADeskRemovedWhileItsNameIsEditedTakesNothingWithIt)
{
    makeDesks(2);
    click(tab(1), Point{100, 15}, 2);
    // The guarded pointer turns null when the widget is destroyed, so the test can check that
    // without touching freed memory.
    QPointer<QLineEdit> editor = tab(1)->label()->editor();
    ASSERT_TRUE(editor);
    editor->setText(QStringLiteral("Zed"));
    document->removeDesk(desk(1));
    // No event loop runs here, so deferred deletions must be flushed by hand before the editor can
    // be expected to be gone.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(editor);
    // Ending every rename now must not reach the removed field; the typed text has no desk left to
    // go to.
    NRVNotificationCenter::postGlobalNotificationName(QStringLiteral("DLEscapeObservingContext"));
    EXPECT_EQ(names(), QStringLiteral("A"));
    EXPECT_EQ(bar->deskTabs().size(), 1u);
}

TEST_F(ChromeTabBar, LabelsDimWhenNotSelectedAndLeftAlignWhenTooWide)
{
    makeDesks(2);
    DLTabNameField* label = bar->looksmithTab()->label();
    EXPECT_EQ(label->stringValue(), QStringLiteral("Looksmith"));
    // Finds the highest alpha in the rendered text, since a dimmed label differs by its opacity.
    // The result is 0 if nothing is drawn.
    const auto brightest = [](const DLTabNameField* field) {
        const QImage image = field->renderedImage(1).convertToFormat(QImage::Format_ARGB32);
        int best = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                best = std::max(best, qAlpha(image.pixel(x, y)));
        return best;
    };
    ASSERT_TRUE(document->showCanvas());
    const int dim = brightest(label);
    click(bar->looksmithTab(), Point{50, 15});
    EXPECT_FALSE(document->showCanvas());
    EXPECT_TRUE(label->isSelected());
    const int bright = brightest(label);
    EXPECT_GT(dim, 0);
    EXPECT_GT(bright, dim + 60);

    DLTabView* b = tab(1);
    const double w = b->frame().width();
    EXPECT_TRUE(b->label()->isCentered());
    // A centred label gives up 20 points on each side, which keeps it in the middle of the tab.
    // Once the name is too wide, the right margin shrinks to 5 points, so the width becomes w - 25
    // while the left edge stays clear of the close button.
    EXPECT_EQ(b->label()->frame(), Rect(20, 0, w - 40, kHeight - 4));
    desk(1)->setName(QString(60, QChar('W')));
    EXPECT_FALSE(b->label()->isCentered());
    EXPECT_EQ(b->label()->frame(), Rect(20, 0, w - 25, kHeight - 4));
    // The tooltip carries the full name, because the label can show only part of it.
    EXPECT_EQ(b->toolTip(), QString(60, QChar('W')));
}

TEST_F(ChromeTabBar, ACutShortLabelKeepsClearOfTheCloseSymbolAndItsHighlight)
{
    makeDesks(2);
    DLTabView* b = tab(1);
    desk(1)->setName(QString(60, QChar('W')));
    ASSERT_FALSE(b->label()->isCentered());
    const QImage image = b->label()->renderedImage(1).convertToFormat(QImage::Format_ARGB32);
    // These starting values let the first drawn pixel set both ends; if nothing is drawn, the last
    // column stays at -1 and the check below fails.
    int first = image.width(), last = -1;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(image.pixel(x, y)) > 0) {
                first = std::min(first, x);
                last = std::max(last, x);
            }
    ASSERT_GE(last, 0) << "the name is drawn";
    // As a text field draws: inset from both ends of the label.
    EXPECT_GE(first, int(DLTabNameField::kTextInset));
    EXPECT_LT(last, image.width() - int(DLTabNameField::kTextInset));
    // The cross ends 9.5 points into its 14-point symbol, centred in the
    // close rectangle, plus half its 1.5-point line; the text starts beyond.
    const Rect close = b->closeRect();
    const double crossEnd = close.origin.x + std::floor((close.width() - 14) * 0.5 + 0.5) + 9.5 + 0.75;
    // The image is rendered at scale 1, so a pixel column equals a point, and adding the label's
    // left edge puts the text in the same coordinates as the close rectangle.
    EXPECT_GT(b->label()->frame().origin.x + first, crossEnd + 2);
    // With the pointer on it, the symbol draws a 13-point ring, stroked a
    // point wide, round the same 14-point square; the text stays clear of it
    // too (the ring touched the name's first letter).
    const double ringEnd = close.origin.x + std::floor((close.width() - 14) * 0.5 + 0.5) + 14;
    EXPECT_GE(b->label()->frame().origin.x + first, ringEnd + 2);
}

} // namespace
