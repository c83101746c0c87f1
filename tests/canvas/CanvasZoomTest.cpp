// Where the canvas view goes: the zoom steps, pinches, the wheel (with and
// without Option, and the event that ends a burst of wheel events), fitting
// the desk, focusing, the zoom pop-up and retargeted animations.

#include "CanvasViewHarness.h"

#include "platform/Services.h"
#include "platform/ui/Control.h"
#include "platform/ui/PopUpButton.h"

#include <QApplication>

#include <cmath>

namespace {

using platform::Point;
using platform::Rect;
using platform::Size;

class CanvasZoomTest : public CanvasViewHarness {
protected:
    void prepareDocument() override { firstCanvas()->setBounds(Rect(0, 0, 1000, 800)); }
    void TearDown() override
    {
        platform::currentModifierState().setModifierFlags(0);
        CanvasViewHarness::TearDown();
    }
    // The desk point shown in the middle of the visible area.
    Point deskPointInTheMiddle() const
    {
        const Rect visible = view->visibleRect();
        return view->modelPointForViewPoint(Point{visible.midX(), visible.midY()});
    }
    void setZoomAtOnce(double zoom)
    {
        view->setTargetZoom(zoom);
        view->setZoom(zoom);
    }
};

TEST_F(CanvasZoomTest, ZoomInAndOutWalkTheSteps)
{
    setZoomAtOnce(1);
    std::vector<double> reached;
    for (int i = 0; i < 9; ++i) {
        view->zoomIn();
        finishAnimation();
        reached.push_back(view->zoom());
    }
    EXPECT_EQ(reached, (std::vector<double>{2, 4, 6, 8, 12, 16, 24, 32, 32}));
    struct Case {
        double from;
        double steps;
        double to;
    };
    for (const Case& c : {Case{0.25, -1, 0.25}, Case{3, 1, 6}, Case{3, -1, 1}, Case{1, 2.4, 4}, Case{26, 1, 32},
                          Case{26, -1, 16}, Case{1, -2, 0.25}, Case{0.5, 0.5, 0.5}}) {
        setZoomAtOnce(c.from);
        view->zoomBy(c.steps);
        finishAnimation();
        EXPECT_DOUBLE_EQ(view->zoom(), c.to) << c.from << " by " << c.steps;
    }
    // The zoom steps about the middle of the visible area.
    setZoomAtOnce(2);
    view->setOffset(Point{300, 200});
    view->scrollToOffset();
    view->zoomIn();
    finishAnimation();
    const Point middle = deskPointInTheMiddle();
    EXPECT_NEAR(middle.x, 300, 0.5);
    EXPECT_NEAR(middle.y, 200, 0.5);
}

TEST_F(CanvasZoomTest, APinchWalksStepsByItsMagnification)
{
    struct Case {
        double magnification;
        double expected;
    };
    for (const Case& c : {Case{0.3, 2}, Case{1.2, 4}, Case{0.005, 1}, Case{-0.3, 0.5}, Case{-1.2, 0.25}}) {
        setZoomAtOnce(1);
        auto pinch = mouseAt(platform::ui::EventType::Magnify, inVisible(Point{400, 300}));
        pinch.magnification = c.magnification;
        view->magnifyWithEvent(pinch);
        // While the zoom animates, further pinches are ignored.
        if (view->transition()) {
            view->magnifyWithEvent(pinch);
            EXPECT_DOUBLE_EQ(view->targetZoom(), c.expected);
        }
        finishAnimation();
        EXPECT_DOUBLE_EQ(view->zoom(), c.expected) << c.magnification;
    }
}

TEST_F(CanvasZoomTest, OptionWheelZoomsAboutTheMouse)
{
    setZoomAtOnce(1);
    view->setOffset(Point{500, 400});
    view->scrollToOffset();
    const Point mouse = inVisible(Point{600, 150});
    const Point deskUnderMouse = view->modelPointForViewPoint(mouse);
    platform::ui::setPointerGlobalPosition(
        [&] {
            const QPointF global = view->mapToGlobal(view->widgetPointForPoint(mouse));
            return Point{global.x(), global.y()};
        }());
    platform::currentModifierState().setModifierFlags(platform::ModifierFlag::Option);
    auto wheel = mouseAt(platform::ui::EventType::ScrollWheel, mouse, platform::ModifierFlag::Option);
    wheel.deltaY = 1;
    // The burst ends with a move of the mouse.
    platform::ui::EventScript script(
        {mouseAt(platform::ui::EventType::MouseMoved, mouse, platform::ModifierFlag::Option)});
    view->scrollWheel(wheel);
    finishAnimation();
    EXPECT_DOUBLE_EQ(view->zoom(), 2);
    // The desk point under the mouse stayed there.
    const Point after = view->modelPointForViewPoint(view->viewPointForMouse());
    EXPECT_NEAR(after.x, deskUnderMouse.x, 1);
    EXPECT_NEAR(after.y, deskUnderMouse.y, 1);
    platform::ui::resetPointerGlobalPosition();
}

TEST_F(CanvasZoomTest, AWheelBurstIsScrolledAndTheEventEndingItIsKept)
{
    setZoomAtOnce(1);
    view->setOffset(Point{500, 400});
    view->scrollToOffset();
    const Point mouse = inVisible(Point{400, 300});
    auto wheel = [&](double dy) {
        auto e = mouseAt(platform::ui::EventType::ScrollWheel, mouse);
        e.deltaY = dy;
        return e;
    };
    // Space goes up while the wheel turns: that key-up must not be lost, or
    // the view would go on panning on clicks.
    const auto keyUp = platform::ui::Event::key(platform::ui::EventType::KeyUp, 49, QStringLiteral(" "), 0, view);
    platform::ui::EventScript script({wheel(1), wheel(1), keyUp});
    auto first = wheel(1);
    view->scrollWheel(first);
    // Three notches up, each the desktop's lines per notch of 10 points,
    // one scroll point each.
    const double range = view->frame().size.height - 600;
    const double scrolled = 3 * QApplication::wheelScrollLines() * 10;
    EXPECT_NEAR(view->offset().y, 400 + scrolled / range * 800, 1e-6);
    ASSERT_EQ(script.remaining(), 1u) << "the key-up is handled after the loop, not dropped";
    EXPECT_EQ(script.events().front().type, platform::ui::EventType::KeyUp);
}

TEST_F(CanvasZoomTest, FitPicksThePowerOfTwoThatHoldsTheDeskAndCentresIt)
{
    struct Case {
        Size desk;
        double zoom;
    };
    // The visible area is 800 × 600.
    for (const Case& c : {Case{Size{1200, 600}, 0.5}, Case{Size{4000, 300}, 0.25}, Case{Size{800.0 / 3, 100}, 2},
                          Case{Size{100, 100}, 4}, Case{Size{1, 1}, 32}}) {
        firstCanvas()->setBounds(Rect(Point{-40, 70}, c.desk));
        view->adaptToCanvasResize();
        setZoomAtOnce(1);
        view->zoomToFitDesk();
        EXPECT_DOUBLE_EQ(view->zoom(), c.zoom) << c.desk.width;
        EXPECT_DOUBLE_EQ(view->targetZoom(), c.zoom);
        const Point middle = deskPointInTheMiddle();
        // Up to the rounding of the scroll point and of the bounds origin,
        // half a view point each.
        EXPECT_NEAR(middle.x, -40 + c.desk.width / 2, 1 / c.zoom + 1e-9);
        EXPECT_NEAR(middle.y, 70 + c.desk.height / 2, 1 / c.zoom + 1e-9);
    }
}

TEST_F(CanvasZoomTest, FocusingFitsWhatItShows)
{
    const auto small = addCanvas(Rect(1200, 0, 100, 50));
    view->adaptToCanvasResize();
    // A canvas: fitted into the visible area less 50 points, at its middle.
    setZoomAtOnce(1);
    view->focusOnCanvas(small, 0.2);
    finishAnimation();
    EXPECT_DOUBLE_EQ(view->zoom(), 4) << "(800 − 50) / 100 → 4";
    const Point middle = deskPointInTheMiddle();
    EXPECT_NEAR(middle.x, 1250, 0.5);
    EXPECT_NEAR(middle.y, 25, 0.5);
    // A small rect of a canvas while zoomed out: no zoom in.
    setZoomAtOnce(0.5);
    view->focusOnCanvasRect(firstCanvas(), Rect(10, 10, 20, 20), 0.2);
    finishAnimation();
    EXPECT_DOUBLE_EQ(view->zoom(), 0.5);
    EXPECT_NEAR(deskPointInTheMiddle().x, 20, 1);
    // The whole canvas (an empty rect) at zoom 2: out to the power of two that holds it.
    setZoomAtOnce(2);
    view->focusOnCanvasRect(firstCanvas(), Rect(), 0.2);
    finishAnimation();
    EXPECT_DOUBLE_EQ(view->zoom(), 0.5) << "550 / 800 → 0.5";
    // A point of a canvas given in fractions of its size.
    view->focusOnNormalizedPoint(Point{0.25, 0.5}, firstCanvas(), 0.2);
    finishAnimation();
    EXPECT_NEAR(deskPointInTheMiddle().x, 250, 1);
    EXPECT_NEAR(deskPointInTheMiddle().y, 400, 1);
    // Nothing to focus on: nothing moves.
    const Point before = view->offset();
    view->focusOnCanvases({}, 0.2);
    view->focusOnCanvas(nullptr, 0.2);
    EXPECT_FALSE(view->transition());
    EXPECT_EQ(view->offset(), before);
}

TEST_F(CanvasZoomTest, ARetargetedAnimationGoesOnFromWhereItIs)
{
    setZoomAtOnce(1);
    view->animateToZoom(8, view->offset(), 1);
    auto transition = view->transition();
    ASSERT_TRUE(transition);
    advanceAnimation(0.5);
    const double halfway = view->zoom();
    EXPECT_GT(halfway, 1);
    EXPECT_LT(halfway, 8);
    view->animateToZoom(2, view->offset(), 1);
    EXPECT_EQ(view->transition(), transition) << "the same animation, retargeted";
    EXPECT_DOUBLE_EQ(view->targetZoom(), 2);
    advanceAnimation(0.001);
    EXPECT_NEAR(view->zoom(), halfway, 0.1) << "no jump";
    finishAnimation();
    EXPECT_DOUBLE_EQ(view->zoom(), 2);
}

TEST_F(CanvasZoomTest, OffsetsOutsideTheDeskAreClamped)
{
    view->setOffset(Point{-10, 5000});
    EXPECT_EQ(view->offset(), (Point{0, 800}));
}

TEST_F(CanvasZoomTest, ThePopUpListsThePowersOfTwoAndTheZoomBetweenThem)
{
    auto popUp = std::make_unique<platform::ui::PopUpButton>();
    auto out = std::make_unique<platform::ui::Control>();
    auto in = std::make_unique<platform::ui::Control>();
    view->setZoomControls(popUp.get(), out.get(), in.get());
    setZoomAtOnce(3);
    EXPECT_EQ(popUp->itemTitles(), (QStringList{QStringLiteral("25 %"), QStringLiteral("50 %"), QStringLiteral("100 %"),
                                                QStringLiteral("200 %"), QStringLiteral("300 %"), QStringLiteral("400 %"),
                                                QStringLiteral("800 %"), QStringLiteral("1600 %"),
                                                QStringLiteral("3200 %")}));
    EXPECT_EQ(popUp->titleOfSelectedItem(), QStringLiteral("300 %"));
    setZoomAtOnce(16);
    EXPECT_EQ(popUp->numberOfItems(), 8);
    EXPECT_EQ(popUp->titleOfSelectedItem(), QStringLiteral("1600 %"));
    // Choosing an item animates to it.
    ASSERT_TRUE(popUp->selectItemWithTag(50));
    view->zoomPopUpButtonClicked(*popUp);
    finishAnimation();
    EXPECT_DOUBLE_EQ(view->zoom(), 0.5);
    // A missing control: the pop-up is left alone.
    view->setZoomControls(popUp.get(), nullptr, in.get());
    setZoomAtOnce(3);
    EXPECT_EQ(popUp->titleOfSelectedItem(), QStringLiteral("50 %"));
    view->setZoomControls(nullptr, nullptr, nullptr);
}

} // namespace
