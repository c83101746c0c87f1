/*
 * Checks that a failed soft assertion is logged and passed over, while a failed precondition
 * throws and still runs scope guards.
 */
#include "platform/Assert.h"

#include <gtest/gtest.h>

#include <QStringList>

using namespace platform;

TEST(Assert, SoftAssertionLogsAndContinues)
{
    QStringList lines;
    auto previous = setLogHandler([&](const QString& l) { lines << l; });
    DL_SOFT_ASSERT(1 == 2, QStringLiteral("numbers differ"));
    DL_SOFT_ASSERT(true, QStringLiteral("not logged"));
    // The handler captures the local list, so it must be replaced before the test ends.
    setLogHandler(previous);
    EXPECT_EQ(lines, QStringList{QStringLiteral("ASSERT FAILED: numbers differ")});
}

TEST(Assert, PreconditionThrowsAndScopeGuardRuns)
{
    int depth = 0;
    try {
        ++depth;
        ScopeGuard guard([&] { --depth; });
        // depth is 1 here, so this throws, and unwinding brings it back to 0.
        DL_PRECONDITION(depth == 0);
        FAIL() << "should have thrown";
    } catch (const PreconditionFailure& e) {
        EXPECT_EQ(e.condition(), QStringLiteral("depth == 0"));
        EXPECT_STREQ(e.what(), "Invalid parameter not satisfying: depth == 0");
    }
    EXPECT_EQ(depth, 0);
}
