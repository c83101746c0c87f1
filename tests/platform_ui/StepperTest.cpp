// Steppers: the pressed half picks the direction, the value stays in the
// range or wraps, held presses repeat on periodic events only while the
// pointer stays over the pressed half, and the bound value is written once.

#include "platform/Binding.h"
#include "platform/KeyValue.h"
#include "platform/ui/EventTracker.h"
#include "platform/ui/Stepper.h"

#include <gtest/gtest.h>

using namespace platform;
using namespace platform::ui;

namespace {

class StepperModel : public Object {
    DL_OBJECT(StepperModel, Object)
public:
    double count() const { return m_count; }
    void setCount(double count)
    {
        KeyValueChangeScope notice(this, QStringLiteral("count"));
        m_count = count;
        ++writes;
    }
    int writes = 0;

private:
    double m_count = 0;
};

} // namespace

DL_DEFINE_CLASS(StepperModel, [](auto& c) { c.property("count", &StepperModel::count, &StepperModel::setCount); })

namespace {

TEST(Steppers, StepsStayInTheRangeOrWrap)
{
    const struct {
        double value, increment;
        bool up, wraps;
        double expected;
    } cases[] = {
        {5, 1, true, false, 6},   {5, 2, false, false, 3}, {10, 1, true, false, 10}, {0, 1, false, false, 0},
        {10, 1, true, true, 0},   {0, 1, false, true, 10}, {9.5, 1, true, false, 10},
    };
    for (const auto& c : cases) {
        StepperCell cell;
        cell.setMaxValue(10);
        cell.setIncrement(c.increment);
        cell.setValueWraps(c.wraps);
        cell.setObjectValue(Value(c.value));
        EXPECT_EQ(cell.steppedValue(c.up), c.expected) << c.value << " " << c.up << " " << c.wraps;
    }
}

TEST(Steppers, AHeldPressRepeatsOverThePressedHalfAndWritesOnce)
{
    auto model = std::make_shared<StepperModel>();
    Stepper stepper(Rect(0, 0, 13, 22));
    bind(&stepper, QStringLiteral("value"), model.get(), QStringLiteral("count"));
    model->writes = 0;
    int actions = 0;
    stepper.setAction([&](Control&) { ++actions; });
    {
        // Window points of the unflipped, unplaced stepper are its own points.
        EventScript script({Event::mouse(EventType::Periodic, Point{6, 16}),
                            Event::mouse(EventType::LeftMouseDragged, Point{6, 4}),  // onto the lower half
                            Event::mouse(EventType::Periodic, Point{6, 4}),
                            Event::mouse(EventType::LeftMouseDragged, Point{6, 16}),
                            Event::mouse(EventType::Periodic, Point{6, 16}),
                            Event::mouse(EventType::LeftMouseUp, Point{6, 16})});
        Event down = Event::mouse(EventType::LeftMouseDown, Point{6, 16});
        stepper.mouseDown(down);
        EXPECT_TRUE(script.isEmpty());
    }
    EXPECT_FALSE(EventTracker::arePeriodicEventsRunning());
    // The press, then two repeats over the upper half; none over the lower one.
    EXPECT_EQ(stepper.doubleValue(), 3);
    EXPECT_EQ(actions, 3);
    EXPECT_EQ(model->count(), 3);
    EXPECT_EQ(model->writes, 1);

    Event lower = Event::mouse(EventType::LeftMouseDown, Point{6, 3});
    EventScript release({Event::mouse(EventType::LeftMouseUp, Point{6, 3})});
    stepper.mouseDown(lower);
    EXPECT_EQ(model->count(), 2);
}

} // namespace
