// Sliders: values kept in range (clamped, or wrapped round for the dial),
// the value a press at a point chooses, a drag written back to the bound
// model once at the end, arrow-key steps, and markers shown at the minimum.

#include "platform/Binding.h"
#include "platform/KeyValue.h"
#include "platform/ui/EventTracker.h"
#include "platform/ui/Slider.h"

#include "SendEvents.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace platform;
using namespace platform::ui;

namespace {

class SliderModel : public Object {
    DL_OBJECT(SliderModel, Object)
public:
    double level() const { return m_level; }
    void setLevel(double level)
    {
        KeyValueChangeScope notice(this, QStringLiteral("level"));
        m_level = level;
        ++writes;
    }
    int writes = 0;

private:
    double m_level = 0;
};

} // namespace

DL_DEFINE_CLASS(SliderModel, [](auto& c) { c.property("level", &SliderModel::level, &SliderModel::setLevel); })

namespace {

TEST(Sliders, ValuesAreKeptInTheRange)
{
    struct Case {
        SliderType type;
        double min, max, given, kept;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const Case cases[] = {
        {SliderType::Linear, 0, 1, 0.25, 0.25},   {SliderType::Linear, 0, 1, 1.5, 1},
        {SliderType::Linear, 0, 1, -3, 0},        {SliderType::Linear, 0, 1, nan, 0},
        {SliderType::Linear, 2, 2, 5, 2},         {SliderType::Circular, 0, 360, 370, 10},
        {SliderType::Circular, 0, 360, -10, 350}, {SliderType::Circular, 0, 360, 360, 0},
        {SliderType::Circular, 0, 360, nan, 0},   {SliderType::Circular, 0, 360, 1e300, std::fmod(1e300, 360.0)},
    };
    for (const Case& c : cases) {
        SliderCell cell(c.type);
        cell.setMinValue(c.min);
        cell.setMaxValue(c.max);
        cell.setObjectValue(Value(c.given));
        EXPECT_NEAR(cell.doubleValue(), c.kept, 1e-9) << int(c.type) << " " << c.given;
    }
}

TEST(Sliders, APressChoosesTheValueUnderThePointer)
{
    struct Case {
        SliderType type;
        bool flipped;
        Point point;
        double value;
    };
    // A 40 × 40 dial (clockwise from the top) and a 112 wide slider (knob radius 6).
    const Case cases[] = {
        {SliderType::Circular, false, {20, 40}, 0},  {SliderType::Circular, false, {40, 20}, 90},
        {SliderType::Circular, false, {20, 0}, 180}, {SliderType::Circular, false, {0, 20}, 270},
        {SliderType::Circular, true, {20, 0}, 0},    {SliderType::Circular, true, {40, 20}, 90},
        {SliderType::Linear, false, {6, 10}, 0},     {SliderType::Linear, false, {56, 10}, 0.5},
        {SliderType::Linear, false, {200, 10}, 1},   {SliderType::Linear, false, {-5, 10}, 0},
    };
    for (const Case& c : cases) {
        SliderCell cell(c.type);
        const Rect frame = c.type == SliderType::Circular ? Rect(0, 0, 40, 40) : Rect(0, 0, 112, 20);
        EXPECT_NEAR(cell.valueForPoint(c.point, frame, c.flipped), c.value, 1e-9)
            << int(c.type) << " " << c.flipped << " (" << c.point.x << ", " << c.point.y << ")";
    }
    // The centre of a dial keeps the value.
    SliderCell dial(SliderType::Circular);
    dial.setObjectValue(Value(45.0));
    EXPECT_EQ(dial.valueForPoint({20, 20}, Rect(0, 0, 40, 40), false), 45);
}

TEST(Sliders, ADragFollowsThePointerAndWritesOnceAtTheEnd)
{
    auto model = std::make_shared<SliderModel>();
    Slider dial(SliderType::Circular, Rect(0, 0, 40, 40));
    dial.show();
    bind(&dial, QStringLiteral("value"), model.get(), QStringLiteral("level"));
    model->writes = 0;
    int actions = 0;
    dial.setAction([&](Control&) { ++actions; });
    {
        // Window points of the unflipped, unplaced dial are its own points.
        EventScript script({Event::mouse(EventType::LeftMouseDragged, Point{20, 0}),
                            Event::mouse(EventType::LeftMouseDragged, Point{40, 20}),
                            Event::mouse(EventType::LeftMouseUp, Point{100, 20})});
        uitest::press(&dial, QPointF(20, 0));  // Qt's top-down point: the dial's top
        EXPECT_TRUE(script.isEmpty());
    }
    // Released outside the dial: the value the drag reached is kept and written.
    EXPECT_NEAR(model->level(), 90, 1e-9);
    EXPECT_EQ(model->writes, 1);
    EXPECT_EQ(actions, 1);
}

TEST(Sliders, ArrowKeysStepAndMarkersShowTheMinimum)
{
    auto model = std::make_shared<SliderModel>();
    Slider slider(SliderType::Linear, Rect(0, 0, 100, 20));
    bind(&slider, QStringLiteral("value"), model.get(), QStringLiteral("level"));
    Event right = Event::key(EventType::KeyDown, KeyCode::RightArrow, QString());
    slider.keyDown(right);
    EXPECT_NEAR(model->level(), 0.05, 1e-9);
    Event down = Event::key(EventType::KeyDown, KeyCode::DownArrow, QString());
    slider.keyDown(down);
    slider.keyDown(down);
    EXPECT_NEAR(model->level(), 0, 1e-9);  // kept at the minimum

    BindingValueInfo multiple;
    multiple.marker = Value::Type::MultipleValues;
    slider.takeValueForBinding(QStringLiteral("value"), Value(), multiple);
    EXPECT_TRUE(slider.value().isNull());
    EXPECT_EQ(slider.sliderCell()->knobCenter(slider.bounds(), false).x, 6);

    // Disabled: nothing moves or is written.
    slider.setEnabled(false);
    const int writes = model->writes;
    slider.takeUserValue(0.5);
    EXPECT_EQ(model->writes, writes);
}

} // namespace

namespace {

TEST(Sliders, TickMarksSpreadOverTheRangeAndPressesSnapOnlyWhenAsked)
{
    SliderCell cell;
    cell.setMinValue(10);
    cell.setMaxValue(20);
    EXPECT_EQ(cell.closestTickMarkValueToValue(13.3), 13.3);  // no tick marks: unchanged
    cell.setNumberOfTickMarks(5);
    const struct {
        double given, closest;
    } cases[] = {{10, 10}, {13.3, 12.5}, {13.8, 15}, {19.9, 20}, {-50, 10}, {99, 20}};
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(cell.closestTickMarkValueToValue(c.given), c.closest) << c.given;
    EXPECT_DOUBLE_EQ(cell.tickMarkValueAtIndex(1), 12.5);
    cell.setNumberOfTickMarks(1);
    EXPECT_EQ(cell.closestTickMarkValueToValue(17), 10);

    // A press on a 112-wide slider at x 41: a third of the way (the knob
    // radius 6 stays free at both ends).
    Slider slider(SliderType::Linear, Rect(0, 0, 112, 20));
    slider.setMinValue(0);
    slider.setMaxValue(30);
    slider.sliderCell()->setNumberOfTickMarks(4);
    slider.cell()->startTrackingAt(Point{41, 10}, slider);
    EXPECT_NEAR(slider.doubleValue(), 10.5, 1e-9);
    slider.sliderCell()->setAllowsTickMarkValuesOnly(true);
    slider.cell()->startTrackingAt(Point{41, 10}, slider);
    EXPECT_DOUBLE_EQ(slider.doubleValue(), 10);
}

TEST(Sliders, AVerticalSliderRunsUpFromItsMinimum)
{
    SliderCell cell;
    cell.setVertical(true);
    const Rect frame(0, 0, 16, 112);
    const struct {
        Point point;
        bool flipped;
        double value;
    } cases[] = {{{8, 6}, false, 0}, {{8, 106}, false, 1}, {{8, 56}, false, 0.5}, {{8, 6}, true, 1}, {{8, 81}, true, 0.25}};
    for (const auto& c : cases)
        EXPECT_NEAR(cell.valueForPoint(c.point, frame, c.flipped), c.value, 1e-9) << c.point.y << c.flipped;
    cell.setObjectValue(Value(1.0));
    EXPECT_EQ(cell.knobRect(frame, false), Rect(1, 99, 14, 14));
    // A circular slider is never vertical.
    SliderCell dial(SliderType::Circular);
    dial.setVertical(true);
    EXPECT_FALSE(dial.isVertical());
}

} // namespace
