// Profiling statistics: nesting, re-entry, pauses, tree accounting per
// stack entry, the report line and the CSV table.
#include "rulegraft/DGStats.h"
#include "rulegraft/core/DGSerialization.h"
#include "rulegraft/core/DGTree.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <thread>

namespace {

// A clock the test moves by hand; it never reads 0.
double g_statsTestNow = 1000;
double statsTestClock() { return g_statsTestNow; }

// Plays the accounting that was installed before any statistics started, so a test can see that
// trees still reach it while statistics sit on top.
class CountingTreeAccounting : public DGTreeAccounting {
public:
    void treeMade(std::size_t bytes) override
    {
        ++trees;
        // The parameter hides the field of the same name, so this-> is needed to reach the total.
        this->bytes += bytes;
    }
    std::size_t trees = 0;
    std::size_t bytes = 0;
};

class DGStatsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_statsTestNow = 1000;
        // setClock hands back the clock it replaces; TearDown needs it to undo the swap.
        m_previousClock = DGStats::setClock(&statsTestClock);
        DGStats::clearRegisteredStats();
    }
    void TearDown() override
    {
        DGStats::setClock(m_previousClock);
        DGStats::clearRegisteredStats();
        EXPECT_EQ(DGTreeAccounting::current(), nullptr) << "every test leaves its statistics paused";
    }
    // The number is dropped at once. What matters is that each call reports one tree of the same
    // size, so byte totals can be compared as multiples.
    static void makeTree() { DGNumber::initWithReal(0.25); }

private:
    DGStatsClock m_previousClock = nullptr;
};

TEST_F(DGStatsTest, NestingGivesDepthAndPath)
{
    const DGStatsPtr generation = DGStats::create(QStringLiteral("Generation"));
    // Before the first resume there is no path at all, which differs from the empty path an entry
    // at the bottom of the stack gets.
    EXPECT_FALSE(generation->stackPath());
    generation->resume();
    const DGStatsPtr conversion = DGStats::start(QStringLiteral("Conversion"));
    const DGStatsPtr untitled = DGStats::start(QString());
    const DGStatsPtr inner = DGStats::start(QStringLiteral("Inner"));
    EXPECT_EQ(generation->stackDepth(), 1u);
    EXPECT_EQ(generation->stackPath(), QString());
    EXPECT_EQ(conversion->stackDepth(), 2u);
    EXPECT_EQ(conversion->stackPath(), QStringLiteral("Generation"));
    // Generation, Conversion and the untitled entry lie below, so the depth is 4. The path names
    // those three but not the entry itself, and an empty label shows as (Untitled).
    EXPECT_EQ(inner->stackDepth(), 4u);
    EXPECT_EQ(inner->stackPath(), QStringLiteral("Generation \u276F Conversion \u276F (Untitled)"));
    inner->pause();
    untitled->pause();
    // Entries leave in reverse order of their start. finish() ends the run but does not bar a
    // later resume.
    conversion->finish();
    EXPECT_TRUE(conversion->isFinished());

    // A later run keeps the path of the first one.
    conversion->resume();
    EXPECT_EQ(conversion->stackPath(), QStringLiteral("Generation"));
    EXPECT_EQ(conversion->stackDepth(), 2u);
    conversion->pause();
    generation->finish();
    EXPECT_EQ(conversion->resumeCount(), 2u);
}

TEST_F(DGStatsTest, ReentryKeepsTheClockRunningUntilTheLastPause)
{
    const DGStatsPtr stats = DGStats::create(QStringLiteral("Rule"));
    stats->resume();
    g_statsTestNow += 1;
    stats->resume();
    stats->resume();
    EXPECT_EQ(stats->resumeCount(), 3u);
    EXPECT_EQ(stats->recursiveResumeCount(), 2u);
    // Re-entry at 1001 leaves the timestamp of the outermost resume in place; otherwise the first
    // second would be lost.
    EXPECT_EQ(stats->resumeTimestamp(), 1000);
    g_statsTestNow += 1;
    stats->pause();
    // Three resumes need three pauses. The inner two just undo a level and do not count as
    // positive.
    EXPECT_EQ(stats->positivePauseCount(), 0u);
    stats->pause();
    EXPECT_EQ(stats->positivePauseCount(), 0u);
    EXPECT_FALSE(stats->isPaused());
    // Still inside the outermost run: 1002 - 1000 = 2.
    EXPECT_EQ(stats->currentSeconds(), 2);
    g_statsTestNow += 0.5;
    stats->pause();
    EXPECT_EQ(stats->positivePauseCount(), 1u);
    EXPECT_TRUE(stats->isPaused());
    // The last pause moves the whole run, 1002.5 - 1000, into the cumulated time and leaves the
    // current time at 0.
    EXPECT_EQ(stats->cumulatedSeconds(), 2.5);
    EXPECT_EQ(stats->currentSeconds(), 0);

    // Paused already: nothing changes.
    g_statsTestNow += 10;
    stats->pause();
    EXPECT_EQ(stats->positivePauseCount(), 1u);
    EXPECT_EQ(stats->seconds(), 2.5);

    // A second run adds to the time.
    stats->resume();
    g_statsTestNow += 1;
    // While running, seconds() is the cumulated 2.5 plus the current 1.
    EXPECT_EQ(stats->seconds(), 3.5);
    stats->finish();
    EXPECT_EQ(stats->cumulatedSeconds(), 3.5);
}

TEST_F(DGStatsTest, PauseOfAFreshObjectChangesNothing)
{
    const DGStatsPtr stats = DGStats::create(QStringLiteral("Fresh"));
    stats->pause();
    EXPECT_EQ(stats->positivePauseCount(), 0u);
    EXPECT_EQ(stats->pauseTimestamp(), 0);
    // Neither running nor paused: isPaused() needs a run that has ended, and the pause timestamp
    // stays 0, a value the test clock never gives.
    EXPECT_FALSE(stats->isPaused());
    EXPECT_EQ(stats->seconds(), 0);
    EXPECT_EQ(stats->resumeCount(), 0u);
}

TEST_F(DGStatsTest, TreesAreCountedForEveryStackEntry)
{
    CountingTreeAccounting counter;
    // Has to be in place before the first start, so that the statistics find it as the accounting
    // below them.
    DGTreeAccounting::setCurrent(&counter);
    const DGStatsPtr outer = DGStats::start(QStringLiteral("Outer"));
    makeTree();
    const DGStatsPtr inner = DGStats::start(QStringLiteral("Inner"));
    makeTree();
    EXPECT_EQ(outer->trees(), 2u);
    EXPECT_EQ(inner->trees(), 1u);
    // The inner entry has seen one tree so far, so its bytes are the size of a single tree.
    const std::size_t perTree = inner->bytes();
    EXPECT_GT(perTree, 0u);
    EXPECT_EQ(outer->bytes(), 2 * perTree);

    inner->resume(); // on the stack twice: counted twice
    makeTree();
    // 1 from before plus 2 for its two stack entries; the outer one gets just 1 more and reaches 3
    // as well.
    EXPECT_EQ(inner->trees(), 3u);
    EXPECT_EQ(outer->trees(), 3u);
    inner->pause();
    inner->pause();
    makeTree();
    EXPECT_EQ(inner->trees(), 3u);
    EXPECT_EQ(outer->trees(), 4u);

    // Another thread's trees are its own.
    std::thread([] { DGNumber::initWithReal(0.5); }).join();
    EXPECT_EQ(outer->trees(), 4u);

    outer->pause();
    makeTree();
    EXPECT_EQ(outer->trees(), 4u);
    // The counter installed before kept receiving every tree, and is back.
    EXPECT_EQ(DGTreeAccounting::current(), &counter);
    // The five makeTree() calls of this thread, including the one after the last pause. The inner
    // entry's double count does not reach the counter.
    EXPECT_EQ(counter.trees, 5u);
    EXPECT_EQ(counter.bytes, 5 * perTree);
    // The counter is a local variable, so it must be uninstalled before it goes out of scope.
    DGTreeAccounting::setCurrent(nullptr);
}

TEST_F(DGStatsTest, DescriptionColumns)
{
    const DGStatsPtr stats = DGStats::start(QStringLiteral("Generation"));
    // Sizes are reported directly to get exact totals: 11 * 200000 + 400000 = 2600000 bytes in 12
    // trees, shown as 3 MB.
    for (int i = 0; i < 11; ++i)
        DGTreeAccounting::current()->treeMade(200000);
    DGTreeAccounting::current()->treeMade(400000);
    g_statsTestNow += 1.5;
    stats->pause();
    // The columns are 15, 8, 6 and 12 characters wide, joined by a comma and a space; the label is
    // indented two spaces at depth 1.
    EXPECT_EQ(stats->description(), QStringLiteral("  Generation:   1500 ms,   3 MB,     12 trees"));
    {
        testsupport::LogCapture log;
        stats->log();
        EXPECT_EQ(log.lines, QStringList{QStringLiteral("DGStats::log: ") + stats->description()});
    }

    struct Case {
        double value;
        const char* suffix;
        int width;
        const char* expected;
    };
    // The width includes the suffix and is a minimum: 1234567 ms takes 10 characters and is not
    // cut to 8. Ties go to the even number, so 2.5 gives 2 and 3.5 gives 4, and -0.2 must not show
    // as -0.
    const Case cases[] = {
        {2.5, " KB", 6, "  2 KB"},        {3.5, " KB", 6, "  4 KB"},          {2.6, " MB", 6, "  3 MB"},
        {999, "  B", 6, "999  B"},        {1234567, " ms", 8, "1234567 ms"}, {0.4, " trees", 12, "     0 trees"},
        {-0.2, " ms", 6, "  0 ms"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        EXPECT_EQ(DGStats::numberPaddedToLength(c.value, QString::fromLatin1(c.suffix), c.width),
                  QString::fromLatin1(c.expected));
    }

    const DGStatsPtr nested = DGStats::create(QStringLiteral("AVeryLongLabelIndeed"));
    // Resumed again so that the nested entry lands at depth 2.
    stats->resume();
    nested->resume();
    // 2500 bytes: half-even to 2 KB.
    DGTreeAccounting::current()->treeMade(2500);
    nested->pause();
    stats->pause();
    // Depth 2 indents by four spaces, leaving 11 of the 15 characters for the label; unlike
    // numbers, labels are cut, and the colon goes too.
    EXPECT_EQ(nested->labelPaddedToLength(15), QStringLiteral("    AVeryLongLa"));
    EXPECT_EQ(nested->bytesPaddedToLength(6), QStringLiteral("  2 KB"));
    // Never resumed, so it has no indentation.
    EXPECT_EQ(DGStats::create(QStringLiteral("Small"))->labelPaddedToLength(15), QStringLiteral("Small:         "));
}

TEST_F(DGStatsTest, CSVOfTheRegistry)
{
    EXPECT_EQ(DGStats::CSV(QStringLiteral("never")), QStringLiteral("No rule stats."));
    QTemporaryDir desktop;
    ASSERT_TRUE(desktop.isValid());
    // Must come before the first table is written, so that the file lands in the temporary folder.
    DGSetDesktopFolder(desktop.path());

    const DGStatsPtr generation = DGStats::start(QStringLiteral("Generation"));
    const DGStatsPtr rule = DGStats::start(QString());
    DGTreeAccounting::current()->treeMade(2999);
    // 2.6 microseconds, which the table gives as 3; with the later 0.25 s Generation has 250002.6,
    // given as 250003.
    g_statsTestNow += 0.0000026;
    rule->pause();
    rule->resume();
    rule->resume();
    rule->pause();
    // The rule now has three resumes, one of them recursive, and two complete runs: the 3, 1 and 2
    // of its row.
    rule->pause();
    g_statsTestNow += 0.25;
    generation->pause();
    DGStats::registerStats(generation);
    // Counts among the registered statistics below but gets no row in the table.
    DGStats::registerStats(DGStats::create(QStringLiteral("Never resumed")));
    DGStats::registerStats(rule);
    EXPECT_EQ(DGStats::registeredStats().size(), 3);

    const QString answer = DGStats::CSV(QStringLiteral("rules"));
    EXPECT_EQ(answer, desktop.filePath(QStringLiteral("rules.csv")));
    QFile file(desktop.filePath(QStringLiteral("rules.csv")));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The 2999 bytes appear as 2 KB, cut down here where the padded columns round. The last row
    // has no newline after it.
    EXPECT_EQ(QString::fromUtf8(file.readAll()),
              QStringLiteral("Rule;Parents;Count (#);Recursive (#);Matches (#);Time (\u00B5s);Memory (KB);"
                             "Allocations (Trees)\n"
                             "Generation;;1;0;1;250003;2;1\n"
                             "(Untitled);Generation;3;1;2;3;2;1"));
    // The file is never overwritten.
    EXPECT_TRUE(DGStats::CSV(QStringLiteral("rules")).startsWith(QStringLiteral("Failed: ")));
    // Withdraws the override, since the temporary folder is removed when the test ends.
    DGSetDesktopFolder(std::nullopt);
}

} // namespace
