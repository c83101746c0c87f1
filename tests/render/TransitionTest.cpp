// Transitions stepped on a hand-driven clock and timer: flat starts,
// retargeting without a jump or a kink, names heading for 0, the end values
// delivered last, and steps whose time does not move forward.

#include "model/editing/DLTransition.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

struct TransitionFakeTimer : DLTransitionTimer {
    double interval = 0;
    std::function<void()> action;
    bool valid = true;
    void invalidate() override
    {
        valid = false;
        action = nullptr;
    }
    bool isValid() const override { return valid; }
    void fire()
    {
        if (auto copy = action)
            copy();
    }
};

struct TransitionRecorder : DLTransitionDelegate {
    std::vector<DLTransitionValues> changes;
    int finishes = 0;
    bool finishedAfterLastChange = false;
    void transitionDidChangeValues(DLTransition&, const DLTransitionValues& values) override
    {
        changes.push_back(values);
        finishedAfterLastChange = false;
    }
    void transitionDidFinish(DLTransition&) override
    {
        ++finishes;
        finishedAfterLastChange = true;
    }
};

class TransitionTest : public ::testing::Test {
protected:
    // A running transition keeps itself alive until it finishes or is
    // stopped, as the timer holds it: stop what a test left running.
    void TearDown() override
    {
        for (const auto& weak : started)
            if (auto t = weak.lock())
                t->stopTransition();
    }

    std::shared_ptr<DLTransition> start(double duration, const DLTransitionValues& from, const DLTransitionValues& to)
    {
        auto t = makeTransition(duration, from, to);
        started.push_back(t);
        return t;
    }

    std::shared_ptr<DLTransition> makeTransition(double duration, const DLTransitionValues& from,
                                                 const DLTransitionValues& to)
    {
        return DLTransition::transitionWithDuration(
            duration, from, to, 0.01, &recorder,
            [this](double interval, std::function<void()> action) {
                timer = std::make_shared<TransitionFakeTimer>();
                timer->interval = interval;
                timer->action = std::move(action);
                return timer;
            },
            [this] { return now; });
    }

    double now = 100;
    std::vector<std::weak_ptr<DLTransition>> started;
    std::shared_ptr<TransitionFakeTimer> timer;
    TransitionRecorder recorder;
};

} // namespace

TEST_F(TransitionTest, AFreshTransitionLeavesItsStartFlat)
{
    auto t = start(1, {{"x", 0}}, {{"x", 100}});
    ASSERT_TRUE(timer);
    EXPECT_EQ(timer->interval, 0.01);
    const DLCurveSegment s = t->segments().at("x");
    EXPECT_EQ(s.control1.y, s.start.y);
    t->tickWithTimeInterval(100.01);
    t->tickWithTimeInterval(100.02);
    // A flat start: far below the straight line's 2 (the curve's
    // quadratic start gives about 0.3).
    EXPECT_LT(t->currentValues().at("x"), 0.5);
    EXPECT_GT(t->currentValues().at("x"), t->previousValues().at("x"));
    EXPECT_NEAR(t->previousTimeDelta(), 0.01, 1e-9);
}

TEST_F(TransitionTest, RetargetingKeepsValueAndSlope)
{
    auto t = start(1, {{"x", 0}}, {{"x", 100}});
    for (double time : {100.40, 100.49, 100.50})
        t->tickWithTimeInterval(time);
    const DLCurveSegment old = t->segments().at("x");
    const double h = 0.001;
    const double oldSlope = (DLTransitionEasedProgress(100.52 + h, old) - DLTransitionEasedProgress(100.52 - h, old)) / (2 * h);

    // Between two ticks the retarget first steps to its own time.
    now = 100.52;
    t->setEndValues({{"x", -50}});
    EXPECT_EQ(t->startTime(), 100.52);
    const DLCurveSegment fresh = t->segments().at("x");
    EXPECT_NEAR(fresh.start.y, DLTransitionEasedProgress(100.52, old), 1e-9);
    EXPECT_EQ(fresh.end.y, -50);
    const double newSlope = (DLTransitionEasedProgress(100.52 + h, fresh) - fresh.start.y) / h;
    // The new curve leaves with the velocity of the last step (a chord of
    // the old curve over 0.02 s).
    EXPECT_NEAR(newSlope, oldSlope, 0.02 * std::abs(oldSlope) + 1);
    EXPECT_GT(newSlope, 50);
}

TEST_F(TransitionTest, NamesMissingFromTheTargetsHeadForZero)
{
    auto t = start(1, {{"a", 10}, {"b", 5}}, {{"a", 20}, {"only", 7}});
    EXPECT_EQ(t->segments().at("b").end.y, 0);
    EXPECT_EQ(t->segments().count("only"), 0u);
    t->tickWithTimeInterval(100.5);
    ASSERT_EQ(recorder.changes.size(), 1u);
    EXPECT_EQ(recorder.changes.back().count("only"), 0u);
    EXPECT_LT(recorder.changes.back().at("b"), 5);
    EXPECT_GT(recorder.changes.back().at("b"), 0);
}

TEST_F(TransitionTest, TheEndValuesComeLastThenTheFinish)
{
    std::weak_ptr<DLTransition> weak;
    {
        auto t = start(0.5, {{"x", 1}}, {{"x", 3}});
        weak = t;
    }
    // The running timer keeps the transition alive.
    ASSERT_FALSE(weak.expired());
    now = 100.25;
    timer->fire();
    EXPECT_EQ(recorder.finishes, 0);
    now = 100.4996; // within a thousandth of the end
    timer->fire();
    ASSERT_EQ(recorder.changes.size(), 2u);
    EXPECT_EQ(recorder.changes.back(), (DLTransitionValues{{"x", 3}}));
    EXPECT_EQ(recorder.finishes, 1);
    EXPECT_TRUE(recorder.finishedAfterLastChange);
    EXPECT_FALSE(timer->isValid());
    EXPECT_TRUE(weak.expired());
}

TEST_F(TransitionTest, StepsWithoutTimePassingGiveNoVelocity)
{
    struct Case {
        const char* what;
        std::vector<double> ticks;
        double retargetAt;
    };
    const Case cases[] = {
        {"two steps at one time", {100.3, 100.3}, 100.3},
        {"the clock gone back", {100.3, 100.2}, 100.2},
    };
    for (const Case& c : cases) {
        auto t = start(1, {{"x", 0}}, {{"x", 100}});
        for (double time : c.ticks)
            t->tickWithTimeInterval(time);
        now = c.retargetAt;
        t->setEndValues({{"x", 10}});
        const DLCurveSegment s = t->segments().at("x");
        for (double y : {s.start.y, s.control1.y, s.control2.y, s.end.y})
            EXPECT_TRUE(std::isfinite(y)) << c.what;
        EXPECT_EQ(s.control1.y, s.start.y) << c.what;
        t->tickWithTimeInterval(c.retargetAt + 0.1);
        EXPECT_TRUE(std::isfinite(t->currentValues().at("x"))) << c.what;
    }
}

TEST_F(TransitionTest, ADurationOfZeroFinishesAtOnce)
{
    for (double duration : {0.0, -1.0, std::nan("")}) {
        recorder = {};
        timer = nullptr;
        auto t = start(duration, {{"x", 1}}, {{"x", 4}});
        EXPECT_EQ(timer, nullptr) << duration;
        ASSERT_EQ(recorder.changes.size(), 1u) << duration;
        EXPECT_EQ(recorder.changes.back().at("x"), 4);
        EXPECT_EQ(recorder.finishes, 1);
    }
    EXPECT_EQ(DLTransition::phaseForStartTime(5, 0, 4), 1);
    EXPECT_EQ(DLTransition::phaseForStartTime(5, 2, 4), 0);
    EXPECT_EQ(DLTransition::phaseForStartTime(5, 2, 6), 0.5);
    EXPECT_EQ(DLTransition::phaseForStartTime(5, 2, 9), 1);
}

TEST_F(TransitionTest, EasedValuesAtTheEndsAndWhereTheCurveStandsStill)
{
    const DLCurveSegment segments[] = {
        {{0, 0}, {1, 1}, {0.2, 0}, {0.8, 1}},
        {{10, 5}, {12, -3}, {10.4, 9}, {11.6, -3}},
        {{0, 2}, {3, 8}, {1, 2}, {2, 8}},
    };
    for (const DLCurveSegment& s : segments) {
        EXPECT_NEAR(DLTransitionEasedProgress(s.start.x, s), s.start.y, 1e-9);
        EXPECT_NEAR(DLTransitionEasedProgress(s.end.x, s), s.end.y, 1e-6);
    }
    // X'(0) = 0 at the first guess: the steps stop instead of dividing by zero.
    const DLCurveSegment still{{0, 0}, {1, 1}, {0, 0}, {1, 1}};
    EXPECT_EQ(DLTransitionEasedProgress(0, still), 0);
    // Before the start the parameter is not clamped: u = -1/6 on the curve
    // 2 + 18u² - 12u³ (which rises again before its flat start).
    EXPECT_NEAR(DLTransitionEasedProgress(-0.5, segments[2]), 2 + 18.0 / 36 + 12.0 / 216, 1e-9);
}

TEST_F(TransitionTest, MergingStartValuesAndTargets)
{
    auto t = start(1, {{"a", 0}}, {{"a", 10}});
    now = 100.2;
    t->updateStartValues({{"b", 4}}, {{"b", 8}});
    EXPECT_EQ(t->currentValues().at("b"), 4);
    EXPECT_EQ(t->endValues(), (DLTransitionValues{{"a", 10}, {"b", 8}}));
    EXPECT_EQ(t->segments().at("b").start.y, 4);
    EXPECT_EQ(t->segments().at("b").control1.y, 4);
    EXPECT_EQ(t->segments().at("a").end.y, 10);

    t->stopTransition();
    EXPECT_FALSE(timer->isValid());
    EXPECT_EQ(t->timer(), timer);
}
