// The resizing-constraints editor: spring lengths, the toggles' click order,
// the toggle a press picks (also with the view turned), a release outside,
// the disabled looks, the three bindings through a section's "items" (a fake
// section and fake graphics), and the forms each frame compatibility shows.

#include "platform/ArrayController.h"
#include "platform/KeyValue.h"
#include "platform/ui/EventTracker.h"
#include "ui/chrome/DLStringButtonView.h"
#include "support/ArtworkProbeSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace {

using platform::Point;
using platform::Rect;
using platform::Size;
using platform::Value;
using platform::ui::Control;
using platform::ui::Event;
using platform::ui::EventType;
namespace State = platform::ui::ControlState;

class FakeSpringGraphic : public platform::Object {
    DL_OBJECT(FakeSpringGraphic, platform::Object)
public:
    qint64 frameCompatibility() const { return m_compatibility; }
    void setFrameCompatibility(qint64 value)
    {
        platform::KeyValueChangeScope notice(this, QStringLiteral("frameCompatibility"));
        m_compatibility = value;
    }
    double globalRotationOfGroup() const { return m_rotation; }
    void setGlobalRotationOfGroup(double value)
    {
        platform::KeyValueChangeScope notice(this, QStringLiteral("globalRotationOfGroup"));
        m_rotation = value;
    }

private:
    qint64 m_compatibility = 2;
    double m_rotation = 0;
};

class FakeSpringSection : public platform::Object {
    DL_OBJECT(FakeSpringSection, platform::Object)
public:
    FakeSpringSection() : items(std::make_shared<platform::ArrayController>()) {}
    bool canEdit() const { return m_canEdit; }
    void setCanEdit(bool value)
    {
        platform::KeyValueChangeScope notice(this, QStringLiteral("canEdit"));
        m_canEdit = value;
    }
    std::shared_ptr<platform::ArrayController> items;

private:
    bool m_canEdit = true;
};

} // namespace

DL_DEFINE_CLASS(FakeSpringGraphic, [](auto& c) {
    c.property("frameCompatibility", &FakeSpringGraphic::frameCompatibility, &FakeSpringGraphic::setFrameCompatibility);
    c.property("globalRotationOfGroup", &FakeSpringGraphic::globalRotationOfGroup,
               &FakeSpringGraphic::setGlobalRotationOfGroup);
})
DL_DEFINE_CLASS(FakeSpringSection, [](auto& c) {
    c.property("items", [](const FakeSpringSection& s) { return Value(platform::ObjectPtr(s.items)); });
    c.property("canEdit", &FakeSpringSection::canEdit, &FakeSpringSection::setCanEdit);
})

namespace {

constexpr double kButtonSide = 70;

Event eventAt(DLStringButtonView& view, EventType type, Point p)
{
    return Event::mouse(type, view.convertPointToView(p, nullptr), 0, 1, view.window());
}

// A press at `from` and a release at `to`, view coordinates.
void click(DLStringButtonView& view, Point from, Point to)
{
    platform::ui::EventScript script({eventAt(view, EventType::LeftMouseUp, to)});
    Event down = eventAt(view, EventType::LeftMouseDown, from);
    view.mouseDown(down);
}

int strongestAlpha(const testsupport::ArtworkRendering& r)
{
    int strongest = 0;
    for (int y = 0; y < r.bitmap.height(); ++y)
        for (int x = 0; x < r.bitmap.width(); ++x)
            strongest = std::max(strongest, int(r.bitmap.pixelRGBA8(x, y).a));
    return strongest;
}

TEST(ChromeStringButtons, SpringsEndAfterTheirCoilsAndTheMiddle)
{
    const struct {
        int coils;
        double middle;
        double endX;
    } cases[] = {{2, 0, 27.5}, {4, 0, 43.5}, {2, 10, 37.5}, {0, 0, 11.5}};
    for (const auto& c : cases) {
        const platform::BezierPath spring = DLStringButtonCell::springPath(c.coils, c.middle, false, 13);
        EXPECT_DOUBLE_EQ(spring.currentPoint().x, c.endX) << c.coils;
        EXPECT_DOUBLE_EQ(spring.bounds().minY(), c.coils ? 2.5 : 4.5);
        EXPECT_DOUBLE_EQ(spring.bounds().maxY(), c.coils ? 6.5 : 4.5);
    }
    // Upright: along x = width − 4.5, upwards.
    const platform::BezierPath upright = DLStringButtonCell::springPath(2, 0, true, 9);
    EXPECT_NEAR(upright.currentPoint().x, 4.5, 1e-9);
    EXPECT_NEAR(upright.currentPoint().y, 27.5, 1e-9);
}

TEST(ChromeStringButtons, AClickTurnsMixedOnThenOffThenOn)
{
    DLStringButtonView view(Rect(0, 0, kButtonSide, kButtonSide));
    Control& left = *view.leftButton();
    left.setState(State::Mixed);
    EXPECT_EQ(left.state(), State::Mixed);
    for (const int expected : {State::On, State::Off, State::On}) {
        left.performClick();
        EXPECT_EQ(left.state(), expected);
    }
}

TEST(ChromeStringButtons, APressActsOnTheToggleOnItsSideOfTheCentre)
{
    DLStringButtonView view(Rect(0, 0, kButtonSide, kButtonSide));
    const struct {
        Point point;
        Control* expected;
    } cases[] = {
        {{35, 35}, view.heightButton()},  // the centre, inside the shape
        {{60, 40}, view.rightButton()},   {{5, 30}, view.leftButton()},   {{33, 65}, view.topButton()},
        {{40, 40}, view.heightButton()},   // equal offsets inside the shape: the height
        {{45, 37}, view.widthButton()},   // inside the shape: the size toggles
        {{36, 45}, view.heightButton()},  {{10, 10}, view.bottomButton()},  // equal offsets: the vertical pair
    };
    for (const auto& c : cases)
        EXPECT_EQ(view.toggleForContentPoint(c.point), c.expected) << c.point.x << ", " << c.point.y;

    // The anchor form has no size toggles: the margins take every press,
    // and the centre itself picks the bottom one.
    view.setFrameCompatibility(1);
    EXPECT_EQ(view.toggleForContentPoint(Point{45, 37}), view.rightButton());
    EXPECT_EQ(view.toggleForContentPoint(Point{35, 35}), view.bottomButton());
    view.setFrameCompatibility(2);
    view.setShapeView(false);
    EXPECT_EQ(view.toggleForContentPoint(Point{35, 35}), view.bottomButton());
}

// On screen the top toggle stands above the centre and the left one left of
// it; a quarter turn counter-clockwise takes the left one below the centre
// and the top one to the left. The editor has no orientation of its own:
// model y runs up on every canvas, so the top margin is always the top.
TEST(ChromeStringButtons, TheTogglesStandOnScreenWhereTheirMarginsAre)
{
    DLStringButtonView view(Rect(0, 0, kButtonSide, kButtonSide));
    const QPointF centre = view.widgetPointForPoint(Point{kButtonSide / 2, kButtonSide / 2});
    // Widget pixels run down: "below" is a larger y.
    const auto onScreen = [&](const Control* toggle) {
        const Rect f = toggle->frame();
        return view.widgetPointForPoint(view.pointForContentPoint(Point{f.midX(), f.midY()})) - centre;
    };
    const struct {
        double angle;
        QPointF left, top;  // unit direction from the centre, in widget pixels
    } cases[] = {
        {0, {-1, 0}, {0, -1}},
        {90, {0, 1}, {-1, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.angle);
        view.setAngle(c.angle);
        for (const auto& [toggle, direction] : {std::pair{view.leftButton(), c.left}, std::pair{view.topButton(), c.top},
                                                std::pair{view.rightButton(), -c.left},
                                                std::pair{view.bottomButton(), -c.top}}) {
            const QPointF d = onScreen(toggle);
            EXPECT_GT(QPointF::dotProduct(d, direction), 10) << d.x() << ", " << d.y();
            EXPECT_NEAR(d.x() * direction.y() - d.y() * direction.x(), 0, 1e-6) << d.x() << ", " << d.y();
        }
    }
}

TEST(ChromeStringButtons, AReleaseOutsideLeavesTheToggleAlone)
{
    DLStringButtonView view(Rect(0, 0, kButtonSide, kButtonSide));
    Control& right = *view.rightButton();
    click(view, Point{65, 35}, Point{100, 35});
    EXPECT_EQ(right.state(), State::Off);
    EXPECT_FALSE(right.cell()->isHighlighted());
    click(view, Point{65, 35}, Point{66, 36});
    EXPECT_EQ(right.state(), State::On);
    EXPECT_FALSE(right.cell()->isHighlighted());
}

TEST(ChromeStringButtons, TheTurnedViewDrawsTurnedAndPressesReachTheNearestToggle)
{
    DLStringButtonView view(Rect(0, 0, kButtonSide, kButtonSide));
    view.leftButton()->setState(State::On);  // a spring on one side only
    const auto upright = testsupport::renderArtwork(Size{kButtonSide, kButtonSide}, 1, [&] { view.drawRect(view.bounds()); });
    view.setAngle(90);
    const auto turned = testsupport::renderArtwork(Size{kButtonSide, kButtonSide}, 1, [&] { view.drawRect(view.bounds()); });
    // A quarter turn counter-clockwise about the centre takes (x, y) to (70 − y, x).
    int worst = 0;
    int changed = 0;
    for (int y = 0; y < int(kButtonSide); ++y) {
        for (int x = 0; x < int(kButtonSide); ++x) {
            const int before = testsupport::probeArtwork(upright, Point{x + 0.5, y + 0.5}).a;
            const int after = testsupport::probeArtwork(turned, Point{kButtonSide - y - 0.5, x + 0.5}).a;
            worst = std::max(worst, std::abs(before - after));
            changed += before != testsupport::probeArtwork(turned, Point{x + 0.5, y + 0.5}).a;
        }
    }
    EXPECT_LE(worst, 16);  // antialiasing of the turned edges
    EXPECT_GT(changed, 20);
    // A press below the centre of the turned view reaches the left toggle.
    click(view, Point{35, 8}, Point{35, 8});
    EXPECT_EQ(view.leftButton()->state(), State::Off);
    EXPECT_EQ(view.bottomButton()->state(), State::Off);
    // Left of the centre is where the top toggle now shows.
    click(view, Point{8, 35}, Point{8, 35});
    EXPECT_EQ(view.topButton()->state(), State::On);
    EXPECT_EQ(view.bottomButton()->state(), State::Off);
}

TEST(ChromeStringButtons, DisabledViewsAndTogglesDrawFainter)
{
    DLStringButtonView view(Rect(0, 0, kButtonSide, kButtonSide));
    const Point shape{30.5, 25.5};  // inside the filled inner rectangle
    const auto enabled = testsupport::renderArtwork(Size{kButtonSide, kButtonSide}, 1, [&] { view.drawRect(view.bounds()); });
    view.setControlEnabled(false);
    const auto disabled = testsupport::renderArtwork(Size{kButtonSide, kButtonSide}, 1, [&] { view.drawRect(view.bounds()); });
    EXPECT_EQ(testsupport::probeArtwork(enabled, shape).a, 255);
    EXPECT_NEAR(testsupport::probeArtwork(disabled, shape).a, 128, 2);
    // The dashed border (x 2.5) narrows to 0.75 and fades with the rest.
    int enabledBorder = 0;
    int disabledBorder = 0;
    for (int y = 3; y < 12; ++y) {
        enabledBorder = std::max(enabledBorder, int(testsupport::probeArtwork(enabled, Point{2.5, y + 0.5}).a));
        disabledBorder = std::max(disabledBorder, int(testsupport::probeArtwork(disabled, Point{2.5, y + 0.5}).a));
    }
    EXPECT_GT(enabledBorder, 200);
    EXPECT_LT(disabledBorder, enabledBorder * 0.5);
    // Disabled clicks change nothing.
    click(view, Point{65, 35}, Point{65, 35});
    EXPECT_EQ(view.rightButton()->state(), State::Off);

    Control toggle(Rect(0, 0, 13, 9));
    toggle.setCell(std::make_unique<DLStringButtonCell>());
    toggle.setEnabled(false);
    const auto faint = testsupport::renderArtwork(Size{13, 9}, 1, [&] { toggle.cell()->drawWithFrame(toggle.bounds(), toggle); });
    EXPECT_NEAR(strongestAlpha(faint), 0.4 * 255, 2);
}

TEST(ChromeStringButtons, TheBindingsFollowTheSelection)
{
    auto section = std::make_shared<FakeSpringSection>();
    auto graphic = std::make_shared<FakeSpringGraphic>();
    section->items->setContent(Value(platform::ValueArray{Value(platform::ObjectPtr(graphic))}));
    section->items->setSelectedObjects(platform::ValueArray{Value(platform::ObjectPtr(graphic))});
    {
        DLStringButtonView view(Rect(0, 0, kButtonSide, kButtonSide));
        view.setTargetObject(section.get());
        view.setTargetKeyPath(QStringLiteral("canEdit"));
        view.show();
        view.awakeFromNib();
        EXPECT_FALSE(view.isHidden());
        EXPECT_TRUE(view.sizeTogglesShown());
        EXPECT_EQ(view.leftButton()->frame(), Rect(35 - 13 - 14.5, 30.5, 13, 9));
        EXPECT_EQ(DLStringButtonView::toggleCell(view.topButton())->stringLength(), 2);

        graphic->setFrameCompatibility(1);
        EXPECT_FALSE(view.isHidden());
        EXPECT_FALSE(view.sizeTogglesShown());
        EXPECT_EQ(view.leftButton()->frame(), Rect(35 - 21 - 6.5, 30.5, 21, 9));
        EXPECT_EQ(view.bottomButton()->frame(), Rect(30.5, 35 - 21 - 6.5, 9, 21));
        EXPECT_EQ(DLStringButtonView::toggleCell(view.topButton())->stringLength(), 4);

        graphic->setFrameCompatibility(0);
        EXPECT_TRUE(view.isHidden());

        graphic->setGlobalRotationOfGroup(30);
        EXPECT_EQ(view.angle(), 30);
        section->setCanEdit(false);
        EXPECT_FALSE(view.isControlEnabled());

        // Nothing selected: the placeholders (rotation 0, compatibility 0).
        section->items->setContent(Value(platform::ValueArray{}));
        EXPECT_EQ(view.angle(), 0);
        EXPECT_EQ(view.frameCompatibility(), 0);
    }
    // The view is gone with its bindings: changes reach nothing.
    graphic->setFrameCompatibility(2);
}

} // namespace
