/*
 * Fake services are installed through ServicesScope and reached through the global accessors,
 * which shows that callers get whatever is installed and that leaving the scope puts the old ones
 * back. The executors are tested for order, delay, cancellation and posts from other threads. The
 * menu tests cover lookup, the links between items, menus and submenus, and running an item's
 * action. Broken ownership rules are expected to throw PreconditionFailure before the menu tree
 * changes.
 */
#include "platform/Menu.h"
#include "platform/Services.h"

#include "platform/Assert.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QStringList>
#include <QTimeZone>

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

using namespace platform;

TEST(Services, ModifierStateUsesThePlatformMasks)
{
    auto modifiers = std::make_shared<ModifierState>();
    // A null slot leaves the installed service alone, so a test names only what it replaces.
    ServicesScope scope(Services{modifiers, nullptr, nullptr, nullptr, nullptr, nullptr});
    EXPECT_EQ(&currentModifierState(), modifiers.get());

    struct Case {
        quint64 flags;
        bool shift, control, option, command;
    };
    // One bit stands for one key, so the first rows check that no key answers to another's bit.
    // The last row combines shift, command and a further bit that must not disturb either.
    const Case cases[] = {
        {0, false, false, false, false},
        {0x20000, true, false, false, false},
        {0x40000, false, true, false, false},
        {0x80000, false, false, true, false},
        {0x100000, false, false, false, true},
        {0x20000 | 0x100000 | 0x10000, true, false, false, true}, // caps lock ignored
    };
    for (const Case& c : cases) {
        modifiers->setModifierFlags(c.flags);
        const ModifierState& m = currentModifierState();
        EXPECT_EQ(m.isShiftDown(), c.shift) << c.flags;
        EXPECT_EQ(m.isControlDown(), c.control) << c.flags;
        EXPECT_EQ(m.isOptionDown(), c.option) << c.flags;
        EXPECT_EQ(m.isCommandDown(), c.command) << c.flags;
    }
}

TEST(Services, ScopeRestoresThePreviousServices)
{
    // The copy shares ownership of the installed services, so comparing its pointers later shows
    // whether the very same objects came back.
    const Services before = services();
    {
        ServicesScope scope(Services{nullptr, std::make_shared<RecordingCursorSink>(), std::make_shared<ManualClock>(),
                                     std::make_shared<ImmediateExecutor>(), std::make_shared<Beeper>(), nullptr});
        EXPECT_EQ(services().modifierState, before.modifierState) << "empty slots keep what is installed";
        EXPECT_NE(services().clock, before.clock);
        EXPECT_NE(services().beeper, before.beeper);
    }
    EXPECT_EQ(services().clock, before.clock);
    EXPECT_EQ(services().cursorSink, before.cursorSink);
    EXPECT_EQ(services().executor, before.executor);
}

TEST(Services, CursorSinkRecordsRequestsAndTheStack)
{
    auto sink = std::make_shared<RecordingCursorSink>();
    ServicesScope scope(Services{nullptr, sink, nullptr, nullptr, nullptr, nullptr});
    auto image = std::make_shared<Object>();

    // This sets the cursor at the bottom of the stack; the pushes go above it, and popping
    // everything must lead back to it.
    currentCursorSink().setCursor(Cursor::standard(Cursor::Shape::Crosshair));
    currentCursorSink().pushCursor(Cursor::standard(Cursor::Shape::ClosedHand));
    currentCursorSink().pushCursor(Cursor::custom("rotate 45", image, Point{8, 8}));
    EXPECT_EQ(sink->currentCursor().name, "rotate 45");
    currentCursorSink().popCursor();
    EXPECT_EQ(sink->currentCursor().shape, Cursor::Shape::ClosedHand);
    currentCursorSink().popCursor();
    currentCursorSink().popCursor(); // one too many: harmless
    EXPECT_EQ(sink->currentCursor().shape, Cursor::Shape::Crosshair);

    QStringList log;
    // Kind 0 is a set, 1 a push and 2 a pop. A pop is logged with the cursor it uncovers, so
    // popping "rotate 45" logs "closed hand". The surplus pop is logged too, with the crosshair
    // that stays in place.
    for (const auto& r : sink->requests())
        log << QString::number(int(r.kind)) + ":" + r.cursor.name;
    EXPECT_EQ(log, (QStringList{"0:crosshair", "1:closed hand", "1:rotate 45", "2:closed hand", "2:crosshair",
                                "2:crosshair"}));

    // Custom cursors compare by content, hot spot included, and not by identity: two separately
    // made ones with the same name, image and point are equal.
    EXPECT_TRUE(Cursor::custom("a", image, {1, 2}) == Cursor::custom("a", image, {1, 2}));
    EXPECT_FALSE(Cursor::custom("a", image, {1, 2}) == Cursor::custom("a", image, {2, 2}));
    EXPECT_FALSE(Cursor::standard(Cursor::Shape::Arrow) == Cursor::standard(Cursor::Shape::IBeam));
}

TEST(Services, ManualClockIsSettable)
{
    auto clock = std::make_shared<ManualClock>();
    ServicesScope scope(Services{nullptr, nullptr, clock, nullptr, nullptr, nullptr});
    // A new manual clock stands at the reference date, the start of 2001 in UTC.
    EXPECT_EQ(currentClock().timeIntervalSinceReferenceDate(), 0.0);
    clock->advance(90.5);
    EXPECT_EQ(currentClock().timeIntervalSinceReferenceDate(), 90.5);
    // One o'clock on 2 January at an offset of 3600 seconds is midnight UTC, exactly one day, or
    // 86400 seconds, after the reference date. The clock converts the time to UTC and does not
    // keep the offset.
    clock->setNow(QDateTime(QDate(2001, 1, 2), QTime(1, 0), QTimeZone(3600)));
    EXPECT_EQ(currentClock().timeIntervalSinceReferenceDate(), 86400.0);
    EXPECT_EQ(currentClock().now().timeSpec(), Qt::UTC);

    const Clock system;
    EXPECT_GT(system.timeIntervalSinceReferenceDate(), 7e8); // after 2023
}

TEST(Services, ManualExecutorRunsInOrderOfDelayThenPosting)
{
    ManualExecutor executor;
    QStringList ran;
    // Posted first but with a delay of 2, so it must run after everything posted without one.
    executor.postAfter(2, [&] { ran << "late"; });
    executor.post([&] { ran << "first"; });
    auto cancelled = executor.post([&] { ran << "cancelled"; });
    executor.post([&] {
        ran << "second";
        executor.post([&] { ran << "posted while running"; });
    });
    cancelled.cancel();
    EXPECT_TRUE(cancelled.isCancelled());
    // A cancelled task keeps its place in the queue until the queue is run, so it still counts:
    // late, first, cancelled and second.
    EXPECT_EQ(executor.pendingCount(), 4);

    // Runs only what is due at delay 0, including the task that "second" posts during this very
    // call. The delayed one stays behind.
    executor.runPending(0);
    EXPECT_EQ(ran, (QStringList{"first", "second", "posted while running"}));
    EXPECT_EQ(executor.pendingCount(), 1);
    // Without an argument the delay is no bar, so the last task runs without any waiting.
    executor.runPending();
    EXPECT_EQ(ran.last(), "late");
    EXPECT_EQ(executor.pendingCount(), 0);

    ImmediateExecutor now;
    int calls = 0;
    // The task runs inside the call, whatever its delay, so the count is already 1 on the next
    // line.
    now.postAfter(100, [&] { ++calls; });
    EXPECT_EQ(calls, 1);
}

TEST(Services, ManualExecutorTakesPostsFromWorkerThreadsWhileRunning)
{
    // Background work hands its results over from worker threads while the
    // test's thread runs the queue: no post may be lost or run twice.
    ManualExecutor executor;
    constexpr int kThreads = 4;
    constexpr int kPostsPerThread = 500;
    std::atomic<int> done{0};
    // One slot per post. Tasks run on the test's thread only, inside runPending(), so plain ints
    // are enough here, while the workers' finished count has to be atomic.
    std::vector<int> runs(kThreads * kPostsPerThread, 0);
    std::vector<std::thread> workers;
    for (int t = 0; t < kThreads; ++t)
        workers.emplace_back([&, t] {
            for (int i = 0; i < kPostsPerThread; ++i)
                executor.post([&runs, index = t * kPostsPerThread + i] { ++runs[size_t(index)]; });
            // Raised after the thread's last post, so once all four have done so everything is in
            // the queue.
            ++done;
        });
    int ran = 0;
    while (done < kThreads)
        ran += executor.runPending();
    for (auto& worker : workers)
        worker.join();
    // Picks up posts that arrived between the loop's last run and its last look at the finished
    // count.
    ran += executor.runPending();
    EXPECT_EQ(ran, kThreads * kPostsPerThread);
    // The total alone could hide one lost post behind another run twice; every slot holding
    // exactly 1 rules that out.
    EXPECT_EQ(std::count(runs.begin(), runs.end(), 1), qsizetype(runs.size()));
}

TEST(Services, MainThreadExecutorRunsOnTheEventLoop)
{
    MainThreadExecutor executor;
    QStringList ran;
    executor.post([&] { ran << "posted"; });
    auto cancelled = executor.post([&] { ran << "cancelled"; });
    cancelled.cancel();
    std::thread worker([&] { executor.post([&] { ran << "from worker"; }); });
    // Joining here fixes the order: the worker's task is queued after "posted" and before the
    // delayed one, and none has run yet.
    worker.join();
    executor.postAfter(0.01, [&] { ran << "delayed"; });
    EXPECT_TRUE(ran.isEmpty()) << "nothing runs before the event loop";

    QElapsedTimer timer;
    timer.start();
    // Ends when three tasks have run or after five seconds, so a lost task fails the comparison
    // below instead of hanging the test.
    while (ran.size() < 3 && timer.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    EXPECT_EQ(ran, (QStringList{"posted", "from worker", "delayed"}));
}

TEST(Menu, ItemsFindByTagTitleAndObject)
{
    Menu menu("Edit");
    auto undo = menu.addItem("Undo", "undo:", "z");
    menu.addSeparator();
    auto copy = menu.addItem("Copy", "copy:", "c");
    copy->setTag(7);
    copy->setRepresentedObject(Value(u"clipboard"));
    auto paste = MenuItem::create("Paste", "paste:", "v");
    paste->setTag(7);
    // Paste shares tag 7 with Copy and comes after it, at index 3, which is what makes the search
    // for the first match meaningful.
    menu.insertItem(paste, 99); // clamped: appended

    EXPECT_EQ(menu.numberOfItems(), 4);
    EXPECT_TRUE(menu.itemAtIndex(1)->isSeparatorItem());
    EXPECT_FALSE(menu.itemAtIndex(1)->isEnabled());
    EXPECT_EQ(menu.itemAtIndex(4), nullptr);
    EXPECT_EQ(menu.itemAtIndex(-1), nullptr);
    EXPECT_EQ(menu.itemWithTag(7), copy) << "the first match";
    EXPECT_EQ(menu.itemWithTitle("Paste"), paste);
    EXPECT_EQ(menu.itemWithTitle("Cut"), nullptr);
    // Represented objects are matched by value: this newly made Value finds the one stored on
    // Copy.
    EXPECT_EQ(menu.indexOfItemWithRepresentedObject(Value(u"clipboard")), 2);
    EXPECT_EQ(undo->keyEquivalentModifierMask(), ModifierFlag::Command);
    EXPECT_EQ(undo->menu(), &menu);

    // The test's own pointer keeps the item alive after removal, so its cleared link to the menu
    // can be checked.
    menu.removeItem(*copy);
    EXPECT_EQ(copy->menu(), nullptr);
    EXPECT_EQ(menu.itemWithTag(7), paste);
    menu.removeItemAtIndex(10); // out of range: nothing
    EXPECT_EQ(menu.numberOfItems(), 3);
}

TEST(Menu, SubmenusAndOwnershipRules)
{
    auto root = std::make_shared<Menu>("Main");
    auto arrange = root->addItem("Arrange");
    auto sub = std::make_shared<Menu>("Arrange");
    arrange->setSubmenu(sub);
    auto front = sub->addItem("Bring to Front", "bringToFront:");
    front->setState(MenuItem::State::Mixed);
    front->setIconName("arrange-front");

    EXPECT_EQ(sub->supermenu(), root.get());
    EXPECT_EQ(root->indexOfItemWithSubmenu(*sub), 0);
    // The search starts at the root and goes down into submenus, since the item sits one level
    // below.
    EXPECT_EQ(root->findItem([](const MenuItem& i) { return i.actionName() == "bringToFront:"; }), front);

    // An item lives in one menu; a menu is one item's submenu; no cycles.
    EXPECT_THROW(root->addItem(front), PreconditionFailure);
    auto other = MenuItem::create("Other");
    EXPECT_THROW(other->setSubmenu(sub), PreconditionFailure);
    // This item is inside sub, which is inside root, so giving it either menu as a submenu would
    // close a circle.
    auto loop = sub->addItem("Loop");
    EXPECT_THROW(loop->setSubmenu(root), PreconditionFailure);
    EXPECT_THROW(loop->setSubmenu(sub), PreconditionFailure);
    // The circle can also be closed from the other side: the carrier holds root and is in no menu
    // yet, but adding it to sub would place root beneath itself.
    auto carrier = MenuItem::create("Carrier");
    carrier->setSubmenu(root);
    EXPECT_THROW(sub->addItem(carrier), PreconditionFailure);
    // Setting null detaches root again and clears its link back to the carrier.
    carrier->setSubmenu(nullptr);
    EXPECT_EQ(root->supermenuItem(), nullptr);

    // Back-references are cleared when their holder goes.
    arrange.reset();
    // With the test's pointer given up above, the root menu is the item's last owner, so removing
    // it destroys it and must clear the submenu's link.
    root->removeAllItems();
    EXPECT_EQ(sub->supermenuItem(), nullptr);
    // Destroys the submenu, while the item inside lives on through the test's pointer and must not
    // keep a dangling menu link.
    sub.reset();
    EXPECT_EQ(front->menu(), nullptr);
}

TEST(Menu, PerformActionRunsEnabledClosures)
{
    Menu menu;
    int runs = 0;
    auto item = menu.addItem("Delete");
    item->setAction([&](MenuItem& sender) {
        ++runs;
        sender.menu()->removeItem(sender); // removing itself while running is safe
    });
    item->setEnabled(false);
    // A disabled item reports false and leaves its closure alone; the count of 1 further down
    // confirms it.
    EXPECT_FALSE(item->performAction());
    item->setEnabled(true);
    EXPECT_TRUE(item->performAction());
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(menu.numberOfItems(), 0);
    // An action name without a closure does not count as something to run.
    EXPECT_FALSE(MenuItem::create("No action", "copy:")->performAction());
}

TEST(Services, BeepGoesThroughTheInstalledBeeper)
{
    auto beeper = std::make_shared<Beeper>();
    ServicesScope scope(Services{nullptr, nullptr, nullptr, nullptr, beeper, nullptr});
    platform::beep();
    platform::beep();
    EXPECT_EQ(beeper->beepCount(), 2);
}
