// The value controls of the variables table's rows: the number field's
// mouse drag (a 10-point dead zone, one unit per point unbounded, the range
// over the slider length bounded, clamped), its resizing, and the look of
// the fields, joined blocks and the read-only text badge drawn into bitmaps.

#include "platform/Bitmap.h"
#include "platform/Context.h"
#include "platform/ui/EventTracker.h"
#include "platform/ui/View.h"
#include "ui/sidebar/DLTableEditableTextField.h"
#include "ui/sidebar/DLVariableCells.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using platform::Point;
using platform::Rect;
using platform::ui::Event;
using platform::ui::EventType;

constexpr double kInf = std::numeric_limits<double>::infinity();

// Gives a field a real window, which the helper needs to convert points and to address its events.
// The members are built in declaration order, so the window exists when the view takes its address
// as parent, and the view is already its child when the constructor body shows the window.
struct Host {
    Host()
    {
        window.resize(200, 100);
        window.show();
    }
    QWidget window;
    platform::ui::View* host = new platform::ui::View(Rect(0, 0, 200, 100), &window);
};

// Presses the field, drags to the heights above the press and releases.
void drag(DLTableEditableTextField& field, const std::vector<double>& heights)
{
    // A null target converts to window coordinates, the space the events use. There y grows
    // upwards, so a positive height is a drag up and raises the value.
    const Point press = field.convertPointToView(Point(5, 5), nullptr);
    std::vector<Event> events;
    for (double h : heights)
        events.push_back(Event::mouse(EventType::LeftMouseDragged, Point(press.x, press.y + h), 0, 1, field.window()));
    // The release repeats the last drag height, so it adds no movement of its own. With no heights
    // it falls on the press, and the test for empty also keeps back() from being called on an
    // empty vector.
    events.push_back(Event::mouse(EventType::LeftMouseUp,
                                  Point(press.x, press.y + (heights.empty() ? 0 : heights.back())), 0, 1,
                                  field.window()));
    // The script has to be in place before the press is sent: mouseDown is the only call made on
    // the field, and it follows the scripted drags through to the release before it returns.
    platform::ui::EventScript script(events);
    Event down = Event::mouse(EventType::LeftMouseDown, press, 0, 1, field.window());
    field.mouseDown(down);
}

TEST(VariablesTableValueField, DragsStepTheValueAfterATenPointDeadZone)
{
    struct Case {
        const char* what;
        double min, max, sliderLength, start;
        std::vector<double> heights;
        double expected;
        int actions;
    };
    // Movement counts from the first drag beyond the dead zone, not from the press: {11, 61} moves
    // 61 - 11 = 50 points, and 50 / 100 of the range 0 to 1 takes 0.2 to 0.7. Exactly 10 points is
    // still inside the zone. Unbounded drags end on whole units: 7.6 points up takes 5 to 13, 3.4
    // down takes it to 2. Once the first drag leaves the zone, the action count equals the number
    // of drags.
    const Case cases[] = {
        {"under 10 points nothing is sent", 0, 1, 100, 0.2, {4, 9, -10}, 0.2, 0},
        {"a fraction 50 points up", 0, 1, 100, 0.2, {11, 61}, 0.7, 2},
        {"a fraction far down stops at 0", 0, 1, 100, 0.2, {-11, -400}, 0, 2},
        {"a percent far up stops at 100", 0, 100, 100, 50, {11, 300}, 100, 2},
        {"an unbounded 3.4-point drag down", -kInf, kInf, 100, 5, {-11, -14.4}, 2, 2},
        {"an unbounded drag up one unit a point", -kInf, kInf, 100, 5, {12, 12 + 7, 12 + 7.6}, 13, 3},
        {"an angle is unbounded", -kInf, kInf, 360, 90, {-11, -11 - 100}, -10, 2},
    };
    for (const Case& c : cases) {
        Host host;
        auto* field = new DLTableEditableTextField(Rect(100, 40, 40, 16), host.host);
        field->setMin(c.min);
        field->setMax(c.max);
        field->setSliderLength(c.sliderLength);
        field->setMaxFractionDigits(3);
        field->setValue(c.start);
        int actions = 0;
        std::vector<double> sent;
        // The drag state can only be seen from within the action, because mouseDown does not
        // return until the release. The checks after the drag then require both the flag and the
        // static pointer to be cleared, also for the case that sends no action.
        field->setAction([&](DLTableEditableTextField& sender) {
            ++actions;
            sent.push_back(sender.value());
            EXPECT_TRUE(sender.isBeingEdited());
            EXPECT_EQ(DLTableEditableTextField::fieldBeingDragged(), &sender);
        });
        drag(*field, c.heights);
        EXPECT_NEAR(field->value(), c.expected, 1e-9) << c.what;
        EXPECT_EQ(actions, c.actions) << c.what;
        EXPECT_FALSE(field->isBeingEdited()) << c.what;
        EXPECT_EQ(DLTableEditableTextField::fieldBeingDragged(), nullptr) << c.what;
    }
}

TEST(VariablesTableValueField, ANonEditableFieldDoesNotChange)
{
    Host host;
    auto* field = new DLTableEditableTextField(Rect(100, 40, 40, 16), host.host);
    field->setValue(3);
    field->setIsEditable(false);
    int actions = 0;
    field->setAction([&](DLTableEditableTextField&) { ++actions; });
    // 30 points is well past the dead zone, so an unchanged value can only come from the field not
    // being editable.
    drag(*field, {30});
    EXPECT_EQ(field->value(), 3);
    EXPECT_EQ(actions, 0);
}

TEST(VariablesTableValueField, TextAndResizingKeepTheRightEdgeAndPullTheLeftNeighbour)
{
    Host host;
    auto* left = new DLTableEditableTextField(Rect(60, 2, 40, 16), host.host);
    auto* right = new DLTableEditableTextField(Rect(100, 2, 40, 16), host.host);
    // The link is one-way: the right field knows its left neighbour and moves it when its own left
    // edge moves. The two frames start out touching at x = 100.
    right->setLeftTextField(left);
    right->setMaxFractionDigits(2);

    struct Case {
        double value;
        unsigned minDigits, maxDigits;
        const char* suffix;
        const char* text;
    };
    // The minimum digits pad (3 becomes "3.00") and the maximum rounds, without trailing zeros
    // beyond the minimum (2.5 stays "2.5"). -0.001 at two digits rounds to zero and must lose its
    // sign, and 1234567 gets no group separators.
    const Case texts[] = {
        {50, 0, 0, " %", "50 %"},  {90, 0, 1, "°", "90°"},      {0.125, 0, 3, "", "0.125"},
        {2.5, 0, 2, "", "2.5"},    {-0.001, 0, 2, "", "0"},     {1234567, 0, 2, "", "1234567"},
        {3, 2, 2, "", "3.00"},
    };
    for (const Case& c : texts) {
        DLTableEditableTextField field;
        field.setMinFractionDigits(c.minDigits);
        field.setMaxFractionDigits(c.maxDigits);
        field.setSuffix(QString::fromUtf8(c.suffix));
        field.setValue(c.value);
        EXPECT_EQ(field.string(), QString::fromUtf8(c.text)) << c.value;
    }

    // Short values keep the 40-point minimum; a long one grows leftwards.
    right->setValue(1);
    EXPECT_EQ(right->frame(), Rect(100, 2, 40, 16));
    // With two fraction digits this is a text of twelve characters, too wide for 40 points. The
    // right edge stays at 100 + 40 = 140, so the extra width goes to the left and the neighbour's
    // right edge has to follow.
    right->setValue(123456789.25);
    const double grown = right->frame().width();
    EXPECT_GT(grown, 40);
    EXPECT_DOUBLE_EQ(right->frame().maxX(), 140);
    EXPECT_DOUBLE_EQ(left->frame().maxX(), right->frame().minX());
    EXPECT_EQ(right->preferredSize().height, 16);
    // Shrinking must undo both effects: the field returns to its minimum width and the neighbour
    // comes back to x = 60, still 40 points wide.
    right->setValue(1);
    EXPECT_EQ(right->frame(), Rect(100, 2, 40, 16));
    EXPECT_EQ(left->frame(), Rect(60, 2, 40, 16));
}

// ---- drawing ------------------------------------------------------------------------------

struct Pixels {
    platform::Bitmap bitmap;
    // A pixel holds alpha in its top byte, then red, green and blue. As the colours are
    // premultiplied, a low channel can mean dark or merely transparent, so the drawing tests read
    // it together with alpha.
    int alpha(int x, int y) const { return int(bitmap.pixelPremultiplied(x, y) >> 24); }
    // Premultiplied channels.
    int red(int x, int y) const { return int((bitmap.pixelPremultiplied(x, y) >> 16) & 0xff); }
    int green(int x, int y) const { return int((bitmap.pixelPremultiplied(x, y) >> 8) & 0xff); }
    int blue(int x, int y) const { return int(bitmap.pixelPremultiplied(x, y) & 0xff); }
};

Pixels drawField(int style, bool editable = true, double value = 1)
{
    DLTableEditableTextField field(Rect(0, 0, 40, 16));
    field.setValue(value);
    field.setStyle(style);
    field.setIsEditable(editable);
    Pixels p{platform::Bitmap(40, 16)};
    auto context = platform::Context::bitmapContext(p.bitmap, 1, false);
    {
        platform::Context::Scope scope(context.get());
        field.drawRect(field.bounds());
    }
    // The scope that makes the context current has ended by now, and the drawing is finished
    // before a caller reads pixels from the bitmap.
    context->finish();
    return p;
}

TEST(VariablesTableValueField, BlocksDrawSquareInnerCornersAndFaintJoints)
{
    const Pixels lone = drawField(0);
    // Four rounded corners.
    for (auto [x, y] : {std::pair{0, 0}, {39, 0}, {0, 15}, {39, 15}})
        EXPECT_LT(lone.alpha(x, y), 60) << x << "," << y;
    // The top edge is the border, tinted with the connection colour.
    EXPECT_GT(lone.alpha(20, 0), 100);
    // A plain grey border would have equal channels here; more blue than green shows the tint.
    EXPECT_GT(lone.blue(20, 0), lone.green(20, 0));

    // The top-left field of a rectangle block: the corner facing the others is square.
    const Pixels topLeft = drawField(5);
    EXPECT_LT(topLeft.alpha(0, 0), 60);
    EXPECT_GT(topLeft.alpha(39, 15), 100);

    // A field below another: a faint black joint along its top edge instead of the border.
    const Pixels bottom = drawField(6);
    // The two alpha limits say that the joint is there but faint. The channel sum then tells black
    // from white: a white line of alpha 50 would give 3 * 50 = 150, far above 30.
    EXPECT_LT(bottom.alpha(20, 0), 60);
    EXPECT_GT(bottom.alpha(20, 0), 10);
    EXPECT_LT(bottom.red(20, 0) + bottom.green(20, 0) + bottom.blue(20, 0), 30);
    // A field right of another: the joint runs down its left edge.
    const Pixels right = drawField(8);
    EXPECT_LT(right.alpha(0, 8), 60);
    EXPECT_GT(right.alpha(0, 8), 10);

    // Not editable: a grey border.
    const Pixels grey = drawField(0, false);
    // The tolerance of 2 leaves room for rounding in the premultiplied channels.
    EXPECT_NEAR(grey.red(20, 0), grey.blue(20, 0), 2);
}

TEST(VariablesTableValueField, TheTextBadgeIsGreyWithItsTextAtSixtyPercent)
{
    platform::ui::View view(Rect(0, 0, 60, 16));
    view.setFlipped(true);
    DLVariableTextCell cell(QStringLiteral("Hello"));
    Pixels p{platform::Bitmap(60, 16)};
    auto context = platform::Context::bitmapContext(p.bitmap, 1, true);
    {
        platform::Context::Scope scope(context.get());
        cell.drawWithFrame(Rect(0, 0, 60, 16), view);
    }
    context->finish();
    // The border is grey, without the connection tint.
    EXPECT_GT(p.alpha(0, 8), 40);
    EXPECT_NEAR(p.red(0, 8), p.blue(0, 8), 2);
    // Text at 60 % over the half-white fill never becomes opaque, but shows.
    int darkest = 255, strongest = 0;
    // The loops stay 3 to 4 pixels inside the badge, so the border does not enter the extremes.
    for (int y = 3; y < 13; ++y)
        for (int x = 4; x < 56; ++x) {
            darkest = std::min(darkest, p.green(x, y));
            strongest = std::max(strongest, p.alpha(x, y));
        }
    // Text of 60 % over a fill of 50 % gives 0.6 + 0.4 * 0.5 = 0.8 coverage, about 204 of 255. The
    // limit of 0.86, about 219, lies just above that and well below opaque text.
    EXPECT_LT(strongest, 0.86 * 255);
    EXPECT_LT(darkest, 150);
}

TEST(VariablesTableCheckBox, DrawsItsMarkOnlyWhenOn)
{
    platform::ui::View view(Rect(0, 0, 19, 19));
    view.setFlipped(true);
    auto draw = [&](int state) {
        DLVariableCheckBoxButtonCell cell;
        cell.setState(state);
        Pixels p{platform::Bitmap(19, 19)};
        auto context = platform::Context::bitmapContext(p.bitmap, 1, true);
        {
            platform::Context::Scope scope(context.get());
            cell.drawWithFrame(Rect(0, 0, 19, 19), view);
        }
        context->finish();
        return p;
    };
    const Pixels off = draw(platform::ui::ControlState::Off);
    const Pixels on = draw(platform::ui::ControlState::On);
    // The check mark reaches out of the box at its upper right.
    EXPECT_EQ(off.alpha(15, 2), 0);
    EXPECT_GT(on.alpha(15, 2), 60);
}

} // namespace
