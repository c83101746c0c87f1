/*
 * Checks a tree of progress nodes in which work done by a child is scaled and added to its parent.
 * The tests build small trees, advance or finish nodes, and then compare completed work, the
 * recorded callback calls and the description texts. They fix how work is clamped, which order
 * callbacks run in, and what happens with zero totals and finished ancestors. Time comes from a
 * replaceable clock shared by the nodes, which the description test swaps for one it moves by
 * hand.
 */
#include "foundation/DLProgress.h"

#include "platform/Assert.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <cmath>

namespace {

// A clock that moves only when told.
struct ManualClock {
    // A fixed start in UTC, so results depend neither on the real time nor on the local time zone.
    QDateTime time = QDateTime(QDate(2026, 1, 1), QTime(12, 0), Qt::UTC);
    DLProgress::Clock previous;
    ManualClock()
    {
        // setClock hands back the clock it replaces, which is kept for the destructor. The lambda
        // holds this, so the object must stay at its address while installed.
        previous = DLProgress::setClock([this] { return time; });
    }
    // Puts the old clock back before time is destroyed; the installed lambda would otherwise read
    // a dead object.
    ~ManualClock() { DLProgress::setClock(previous); }
};

} // namespace

// The child's 2 units stand for 4 of the root's 10, so one child unit is worth 2 root units.
TEST(DLProgress, ChildAdvancesParentInProportion)
{
    auto root = DLProgress::progressWithTotalWork(10);
    auto child = root->childForWork(4, 2);
    EXPECT_EQ(child->parentWork(), 4);
    EXPECT_EQ(child->depth(), 1u);

    QStringList calls;
    root->addCallback([&](DLProgress&, double advance) { calls << QStringLiteral("root %1").arg(advance); });
    child->addCallback([&](DLProgress&, double advance) { calls << QStringLiteral("child %1").arg(advance); });

    child->advanceWorkBy(1);
    EXPECT_EQ(root->completedWork(), 2);
    EXPECT_EQ(calls, (QStringList{"root 2", "child 1"})) << "the root's callbacks run first";

    child->finish();
    EXPECT_EQ(root->completedWork(), 4);
    EXPECT_EQ(child->progress(), 1);

    // advanceWorkBy counts from the last milestone, not from the completed work. The milestone
    // moves from 0 to 4, which the child has already covered; the next advance takes it to 5 and
    // only then does completed work rise. Work reported by both parent and child is thus not
    // counted twice.
    root->advanceWorkBy(4);
    EXPECT_EQ(root->completedWork(), 4) << "catching up with the child's work changes nothing";
    root->advanceWorkBy(1);
    EXPECT_EQ(root->completedWork(), 5);
    EXPECT_EQ(root->lastWorkMilestone(), 5);
    EXPECT_DOUBLE_EQ(root->progress(), 0.5);
}

TEST(DLProgress, CompletedWorkOnlyGrowsAndStopsAtTotal)
{
    auto node = DLProgress::progressWithTotalWork(10);
    int calls = 0;
    node->addCallback([&](DLProgress&, double) { ++calls; });
    node->setCompletedWork(6);
    node->setCompletedWork(3);
    EXPECT_EQ(node->completedWork(), 6);
    EXPECT_EQ(calls, 1) << "no callback without an increase";
    // Work beyond the total is cut to 10 rather than refused.
    node->setCompletedWork(25);
    EXPECT_EQ(node->completedWork(), 10);
    // The milestone is still 0 although completed work is 10, so setCompletedWork does not move
    // it.
    node->advanceWorkBy(-3);
    EXPECT_EQ(node->lastWorkMilestone(), 0) << "negative advances count as nothing";

    // NaN compares false with every number, so clamping cannot be relied on to catch it; it is
    // refused with an exception.
    EXPECT_THROW(node->setCompletedWork(NAN), platform::PreconditionFailure);
    EXPECT_THROW(node->advanceWorkBy(NAN), platform::PreconditionFailure);
    EXPECT_EQ(DLProgress::normalizeAdvancement(7, 5), 5);
    EXPECT_EQ(DLProgress::normalizeAdvancement(-2, 5), 0);
}

TEST(DLProgress, ChildNeverStandsForMoreThanRemains)
{
    auto root = DLProgress::progressWithTotalWork(10);
    root->advanceWorkBy(7);
    // Only 3 of 10 units remain, so a request for 5 is cut to 3. The sibling can still claim 2 of
    // the same 3, because the root moves when work is done, not when children are made.
    auto child = root->childForWork(5, 1);
    EXPECT_EQ(child->parentWork(), 3);
    auto sibling = root->childForWork(2, 1);
    EXPECT_EQ(sibling->parentWork(), 2) << "creating a child reserves nothing";
    child->finish();
    EXPECT_EQ(root->completedWork(), 10);
    EXPECT_EQ(root->remainingWork(), 0);
}

TEST(DLProgress, ZeroTotalNeverAdvancesNorDividesByZero)
{
    auto root = DLProgress::progressWithTotalWork(10);
    auto empty = root->childForWork(5, 0);
    int calls = 0;
    empty->addCallback([&](DLProgress&, double) { ++calls; });
    empty->advanceWorkBy(3);
    empty->setCompletedWork(1);
    EXPECT_EQ(empty->completedWork(), 0);
    EXPECT_EQ(calls, 0);
    // Dividing 0 by 0 would give NaN, so an empty node reports 0 until it is finished and 1
    // afterwards.
    EXPECT_EQ(empty->progress(), 0) << "not NaN before it is finished";
    EXPECT_EQ(empty->timeRemaining(), 0);
    empty->finish();
    EXPECT_EQ(empty->progress(), 1) << "not NaN once finished";
    EXPECT_EQ(calls, 0);
    // Finishing an empty child passes nothing up: the 5 units it stood for remain open in the
    // root.
    EXPECT_EQ(root->completedWork(), 0);
    EXPECT_FALSE(std::isnan(empty->timeRemaining()));
}

TEST(DLProgress, FinishAndFindUnfinishedParent)
{
    auto root = DLProgress::newProgress();
    auto phase = root->childForWork(0.5, 4);
    auto item = phase->childForWork(4, 1);
    EXPECT_EQ(item->depth(), 2u);
    EXPECT_EQ(item->findUnfinishedParent(), phase);
    // A node can be finished while its child is still open. The search from the item then skips
    // the phase and moves on to the root, and returns null once the root is finished too.
    phase->finish();
    EXPECT_EQ(item->findUnfinishedParent(), root);
    EXPECT_DOUBLE_EQ(root->completedWork(), 0.5);
    root->finish();
    EXPECT_EQ(item->findUnfinishedParent(), nullptr);
    EXPECT_EQ(root->progress(), 1);
}

TEST(DLProgress, TitleChangeReachesEveryObserverUpTheTree)
{
    auto root = DLProgress::newProgress();
    auto child = root->childForWork(1, 1);
    QStringList calls;
    root->addCallback([&](DLProgress&, double a) { calls << QStringLiteral("root %1").arg(a); });
    child->addCallback([&](DLProgress& n, double a) { calls << n.title() + QStringLiteral(" %1").arg(a); });
    child->setTitle(QStringLiteral("Page 1"));
    // A title change is announced with an advance of 0 and travels from the child up, the reverse
    // of the order for real advances.
    EXPECT_EQ(calls, (QStringList{"Page 1 0", "root 0"}));
}

TEST(DLProgress, Descriptions)
{
    ManualClock clock;
    auto node = DLProgress::progressWithTotalWork(12);
    node->setCompletedWork(3);
    // Without a title the description starts with the node's address, which varies between runs,
    // so it is cut out at the first colon and reused in the expected text.
    const QString address = node->description().section(QLatin1Char(':'), 0, 0);
    EXPECT_TRUE(address.startsWith(QStringLiteral("(0x")) && address.endsWith(QLatin1Char(')'))) << address.toStdString();
    EXPECT_EQ(node->description(), address + QStringLiteral(": 3 of 12 (25%)"));

    node->setTitle(QStringLiteral("Import"));
    clock.time = clock.time.addMSecs(1500);
    EXPECT_EQ(node->timeElapsed(), 1.5);
    // The 9 units left at 0.5 s each make 4.5 s.
    EXPECT_EQ(node->timeRemaining(), 4.5) << "linear estimate: 3 of 12 took 1.5 s";
    node->finish();
    // The extra 100 seconds must not appear: elapsed time stops at finish.
    clock.time = clock.time.addSecs(100);
    EXPECT_EQ(node->description(), QStringLiteral("Import: Finished (12 total) in 1.500s"));

    auto unit = DLProgress::newProgress();
    unit->setTitle(QStringLiteral("Unit"));
    unit->finish();
    EXPECT_EQ(unit->description(), QStringLiteral("Unit: Finished in 0.000s"));

    auto child = node->childForWork(1, 2);
    child->setTitle(QStringLiteral("Sub"));
    EXPECT_TRUE(child->debugDescription().startsWith(QStringLiteral("<DLProgress 0x")));
    // The parent was already finished, so the child stands for 0 of its units, shown as "0 x".
    EXPECT_TRUE(child->debugDescription().endsWith(
        QStringLiteral(": \"Sub\"; 0/2; running; 0 x Import: Finished (12 total) in 1.500s>")))
        << child->debugDescription().toStdString();

    QStringList lines;
    // The handler refers to the local list, so the previous one is put back as soon as the line is
    // logged.
    auto previous = platform::setLogHandler([&](const QString& l) { lines << l; });
    child->logWithRemaining(true);
    platform::setLogHandler(previous);
    // With no work done there is no rate to estimate from, so the remaining time prints as
    // infinity followed by the unit.
    EXPECT_EQ(lines, QStringList{QStringLiteral("  Sub: 0 of 2 (0%), remaining infs")});
}
