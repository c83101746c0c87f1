// The stop watch on a manual clock, and the update feed reader.

#include "foundation/DLStopWatch.h"
#include "foundation/DLUpdateFeed.h"

#include "platform/Assert.h"
#include "platform/Services.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

TEST(DLStopWatchTest, MeasuresOnTheClockServiceAndLogsSumAndAverage)
{
    // The test keeps its own pointer so that it can move the time after handing the clock to the
    // services.
    auto clock = std::make_shared<platform::ManualClock>();
    platform::ServicesScope scope(platform::Services{{}, {}, clock, {}, {}, {}});
    // Measurements are reached through static calls and outlive a single test, so each test clears
    // them at the end and this one also at the start.
    DLStopWatch::clearMeasurements();
    DLStopWatch::beginMeasuring(QStringLiteral("layout"));
    clock->advance(1.5);
    DLStopWatch::endMeasuring(QStringLiteral("layout"));
    DLStopWatch::beginMeasuring(QStringLiteral("layout"));
    // Two names may run at once. Both start at 1.5 s, and ending one leaves the other running.
    DLStopWatch::beginMeasuring(QStringLiteral("draw"));
    clock->advance(0.25);
    DLStopWatch::endMeasuring(QStringLiteral("layout"));
    // Durations are listed in the order they finished. Quarters and halves are exact in binary, so
    // comparing doubles for equality works here.
    EXPECT_EQ(DLStopWatch::durations(QStringLiteral("layout")), (std::vector<double>{1.5, 0.25}));
    EXPECT_TRUE(DLStopWatch::isMeasuring(QStringLiteral("draw")));

    testsupport::LogCapture log;
    DLStopWatch::logMeasurements();
    // The sum is 1.5 + 0.25 and the average is that over 2. The measurement of "draw" is still
    // running and does not appear.
    EXPECT_EQ(log.lines, (QStringList{QStringLiteral("--------------------\nlayout:\n"), QStringLiteral("SUM: 1.75"),
                                      QStringLiteral("AVERAGE: 0.875")}));

    // Clearing forgets what finished; the running measurement goes on.
    DLStopWatch::clearMeasurements();
    EXPECT_TRUE(DLStopWatch::durations(QStringLiteral("layout")).empty());
    clock->advance(1);
    DLStopWatch::endMeasuring(QStringLiteral("draw"));
    // It began at 1.5 s and ends at 2.75 s, so the time before the clearing still counts.
    EXPECT_EQ(DLStopWatch::durations(QStringLiteral("draw")), (std::vector<double>{1.25}));
    DLStopWatch::clearMeasurements();
}

TEST(DLStopWatchTest, BrokenPreconditions)
{
    DLStopWatch::beginMeasuring(QStringLiteral("twice"));
    // Caught by hand instead of with EXPECT_THROW, because the text of the condition is checked as
    // well. The failure line in the block is reached only if nothing was thrown.
    try {
        DLStopWatch::beginMeasuring(QStringLiteral("twice"));
        ADD_FAILURE() << "a second begin must fail";
    } catch (const platform::PreconditionFailure& failure) {
        EXPECT_EQ(failure.condition(), QStringLiteral("Already measuring this!"));
    }
    // Ending works here, which shows that the refused second begin left the first measurement
    // running.
    DLStopWatch::endMeasuring(QStringLiteral("twice"));
    try {
        DLStopWatch::endMeasuring(QStringLiteral("twice"));
        ADD_FAILURE() << "ending what is not running must fail";
    } catch (const platform::PreconditionFailure& failure) {
        EXPECT_EQ(failure.condition(), QStringLiteral("Not measuring event with this name!"));
    }
    // The one completed measurement would otherwise stay behind for later tests.
    DLStopWatch::clearMeasurements();
}

// A feed is accepted whole or not at all. The build may be a number or a string of digits and
// unknown keys are ignored, but a missing download, an empty or non-string version, a build that
// is negative, fractional or too large, and an http or javascript address each reject it.
TEST(DLUpdateFeedTest, ReadsOnlyCompleteFeeds)
{
    // The build is compared for valid rows only; the 0 in the others is a filler.
    const struct {
        const char* json;
        bool valid;
        qint64 build;
    } cases[] = {
        {R"({"version":"3.3.0","build":3300,"download":"https://example.invalid/get"})", true, 3300},
        {R"({"version":"3.3.0","build":"3301","download":"https://example.invalid/get","extra":1})", true, 3301},
        {R"({"version":"3.3.0","build":3300})", false, 0},
        {R"({"version":"","build":3300,"download":"https://example.invalid/"})", false, 0},
        {R"({"version":3,"build":3300,"download":"https://example.invalid/"})", false, 0},
        {R"({"version":"3.3","build":-1,"download":"https://example.invalid/"})", false, 0},
        {R"({"version":"3.3","build":1.5,"download":"https://example.invalid/"})", false, 0},
        {R"({"version":"3.3","build":"12a","download":"https://example.invalid/"})", false, 0},
        {R"({"version":"3.3","build":1e300,"download":"https://example.invalid/"})", false, 0},
        {R"({"version":"3.3","build":3300,"download":"http://example.invalid/"})", false, 0},
        {R"({"version":"3.3","build":3300,"download":"javascript:void"})", false, 0},
        {R"(["version","build"])", false, 0},
        {"not json", false, 0},
        {"", false, 0},
    };
    for (const auto& c : cases) {
        const auto feed = DLParseUpdateFeed(QByteArray(c.json));
        EXPECT_EQ(feed.has_value(), c.valid) << c.json;
        // Testing feed avoids reading an empty optional; testing valid avoids a second failure for
        // a row that was wrongly accepted.
        if (feed && c.valid)
            EXPECT_EQ(feed->build, c.build) << c.json;
    }
    QByteArray huge = R"({"version":"3.3","build":3300,"download":"https://example.invalid/","pad":")";
    // The closing quote and brace keep the JSON well formed, and extra keys are allowed, so the
    // 71680 bytes of padding are what must cause the refusal.
    huge += QByteArray(70 * 1024, 'x') + "\"}";
    EXPECT_FALSE(DLParseUpdateFeed(huge));
}
