/*
 * Drives the title bar's window buttons, title view and background with simulated input and checks
 * state, rectangles and drawn pixels. The button tests share a fixture that links three buttons in
 * one shown window and replaces the real pointer with a position set by hand. The buttons consult
 * that position for hovering and for deciding whether a release counts, so it must be set before
 * each event or drawing that depends on it. The title and background tests need no window and draw
 * straight into bitmaps.
 */
#include "ui/chrome/DLWindowTitleBarViews.h"

#include "platform/Bitmap.h"
#include "platform/Context.h"
#include "platform/ui/Application.h"
#include "platform/ui/Event.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QWidget>

using platform::Point;
using platform::Rect;
using platform::ui::Event;
using platform::ui::EventType;

namespace {

// Three window buttons in a window of their own, the pointer moved by hand.
class ChromeTitleBar : public ::testing::Test {
protected:
    void SetUp() override
    {
        window = std::make_unique<QWidget>();
        window->resize(200, 40);
        // The buttons are 16 wide and start 20 apart, so they cover x 7 to 23, 27 to 43 and 47 to
        // 63.
        for (int kind = 0; kind < 3; ++kind)
            lights[kind] = DLWindowTrafficLight::trafficLightWithFrame(Rect(7 + 20 * kind, 4, 16, 16), kind,
                                                                       window.get());
        // A second pass, because each button takes pointers to the other two and so all three must
        // exist first. Modulo 3 gives button 2 the buttons 0 and 1.
        for (int kind = 0; kind < 3; ++kind)
            lights[kind]->setOtherLights(lights[(kind + 1) % 3], lights[(kind + 2) % 3]);
        window->show();
    }
    void TearDown() override
    {
        window.reset();
        // The hand-set position does not belong to the window, so without this reset the next test
        // would start with it.
        platform::ui::resetPointerGlobalPosition();
    }
    // Puts the pointer over a point of the button (in its own coordinates).
    void pointAt(const DLWindowTrafficLight& light, Point p)
    {
        // Points count y upwards and Qt widgets downwards, so y is flipped on the height: in a
        // 16-high button {8, 8} stays at 8, while {60, 30} becomes -14, above the button.
        const QPoint global = light.mapToGlobal(QPoint(int(p.x), int(light.height() - p.y)));
        platform::ui::setPointerGlobalPosition(Point{double(global.x()), double(global.y())});
    }
    // The event's own location stays {8, 8} wherever the pointer is, so the releases "outside" are
    // recognised only if the button goes by the global pointer.
    static Event mouse(EventType type) { return Event::mouse(type, Point{8, 8}); }

    std::unique_ptr<QWidget> window;
    DLWindowTrafficLight* lights[3] = {};
};

TEST_F(ChromeTitleBar, CloseActsOnlyWhenReleasedInsideTheButton)
{
    DLWindowTrafficLight* close = lights[DLWindowTrafficLight::Close];
    pointAt(*close, {8, 8});
    Event down = mouse(EventType::LeftMouseDown);
    close->mouseDown(down);
    EXPECT_TRUE(close->isHighlighted());
    pointAt(*close, {60, 30});
    Event drag = mouse(EventType::LeftMouseDragged);
    close->mouseDragged(drag);
    Event up = mouse(EventType::LeftMouseUp);
    close->mouseUp(up);
    EXPECT_FALSE(close->isHighlighted());
    EXPECT_TRUE(window->isVisible()) << "released outside: nothing";

    pointAt(*close, {8, 8});
    close->mouseDown(down);
    pointAt(*close, {60, 30});
    close->mouseDragged(drag);
    // Leaving the button does not cancel the press for good: coming back before the release makes
    // it count again.
    pointAt(*close, {9, 9});
    close->mouseDragged(drag);
    close->mouseUp(up);
    EXPECT_FALSE(window->isVisible()) << "dragged back in: closes";
    EXPECT_TRUE(close->acceptsFirstMouse(down));
}

TEST_F(ChromeTitleBar, HoveringOneButtonShowsTheWholeGroup)
{
    pointAt(*lights[2], {8, 8});
    for (auto* light : lights) {
        EXPECT_TRUE(light->isTrafficLightGroupHovered()) << light->kind();
        EXPECT_TRUE(light->drawsActiveLook());
    }
    EXPECT_TRUE(lights[2]->isHovered());
    EXPECT_FALSE(lights[0]->isHovered());
    // Away from them in an inactive window: all three inactive.
    pointAt(*lights[0], {150, 30});
    // Whether the test window becomes active is up to the platform, so the check runs only where
    // it did not.
    if (!window->isActiveWindow())
        for (auto* light : lights)
            EXPECT_FALSE(light->drawsActiveLook()) << light->kind();
    // A pressed button counts as hovered wherever the pointer is.
    lights[1]->setHighlighted(true);
    // The pointer is still at {150, 30}, so only button 1's pressed state can make the group
    // hovered for button 0.
    EXPECT_TRUE(lights[0]->isTrafficLightGroupHovered());
}

// The middle of a 16-pixel row lies between pixels 7 and 8, so the symmetry loop pairs 8 - d with
// 7 + d: d = 1 compares 7 with 8, and d = 7 compares 1 with 14.
TEST_F(ChromeTitleBar, ButtonsDrawTheirSphereCentredAndTheSymbolOnlyWhileTheGroupIsHovered)
{
    const auto draw = [](DLWindowTrafficLight& light) {
        platform::Bitmap bitmap(16, 16);
        auto context = platform::Context::bitmapContext(bitmap);
        platform::Context::Scope scope(context.get());
        light.drawRect(light.bounds());
        return bitmap;
    };
    DLWindowTrafficLight& close = *lights[DLWindowTrafficLight::Close];
    pointAt(close, {8, 8});
    const platform::Bitmap hovered = draw(close);
    pointAt(close, {150, 30});
    const platform::Bitmap away = draw(close);
    // The symbol's dark red crosses the middle only under the pointer.
    const platform::RGBA8 symbol = hovered.pixelRGBA8(8, 8), plain = away.pixelRGBA8(8, 8);
    EXPECT_LT(symbol.r, 190);
    EXPECT_GT(int(symbol.r), int(symbol.g) + 60);
    EXPECT_GT(int(plain.r) + int(plain.g) + int(plain.b), int(symbol.r) + int(symbol.g) + int(symbol.b) + 60);
    // The ring sits symmetrically about the middle of the button.
    for (const auto* bitmap : {&hovered, &away})
        for (int d = 1; d <= 7; ++d)
            EXPECT_NEAR(bitmap->pixelRGBA8(8 - d, 8).a, bitmap->pixelRGBA8(8 + d - 1, 8).a, 40) << d;
}

TEST(ChromeTitleView, AnEditedTitleMakesRoomForTheMarkAtHalfOpacity)
{
    DLWindowTitleView view(Rect(0, 0, 200, 18));
    view.setTitle(QStringLiteral("Untitled"));
    EXPECT_EQ(view.titleRect(), view.bounds());
    view.setEdited(true);
    EXPECT_EQ(view.titleRect().width(), 200 - 62);
    EXPECT_EQ(view.editedRect(), Rect(-7, 0, 205, 18));
    EXPECT_EQ(DLWindowTitleView::editedMark, QStringLiteral(" \u2014 Edited"));
    EXPECT_DOUBLE_EQ(view.editedTextColor().alphaComponent(), view.titleTextColor().alphaComponent() * 0.5);
    // Drawn: the mark lies right of the narrowed title.
    view.setBackgroundColor(platform::Color::colorWithWhite(0.2));
    platform::Bitmap plain(200, 18), edited(200, 18);
    for (auto* bitmap : {&plain, &edited}) {
        view.setEdited(bitmap == &edited);
        auto context = platform::Context::bitmapContext(*bitmap);
        platform::Context::Scope scope(context.get());
        view.drawRect(view.bounds());
    }
    int differing = 0;
    for (int y = 0; y < 18; ++y)
        for (int x = 150; x < 200; ++x)
            differing += !(plain.pixelRGBA8(x, y) == edited.pixelRGBA8(x, y));
    EXPECT_GT(differing, 10) << "the mark is drawn at the right end";
}

TEST(ChromeTitleBackground, OnlyTheTopCornersAreRounded)
{
    EXPECT_EQ(DLWindowTitlebarBackgroundView::cornerRadius, 4);
    DLWindowTitlebarBackgroundView view(Rect(0, 0, 100, 25));
    // The outline reaches from -20 to 25, so its lower rounded corners fall below the 25-high view
    // and the visible bottom corners stay square.
    EXPECT_EQ(DLWindowTitlebarBackgroundView::outlineRect(view.bounds()), Rect(0, -20, 100, 45));
    view.setBackgroundColor(platform::Color::colorWithWhite(0.3));
    platform::Bitmap bitmap(100, 25);
    {
        auto context = platform::Context::bitmapContext(bitmap);
        platform::Context::Scope scope(context.get());
        view.drawRect(view.bounds());
    }
    // Row 0 is the top edge.
    EXPECT_LT(bitmap.pixelRGBA8(0, 0).a, 80);
    EXPECT_LT(bitmap.pixelRGBA8(99, 0).a, 80);
    EXPECT_EQ(bitmap.pixelRGBA8(0, 24).a, 255);
    EXPECT_EQ(bitmap.pixelRGBA8(50, 12).a, 255);
}

} // namespace
