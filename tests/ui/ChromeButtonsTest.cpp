// The small buttons and button cells: the right action of DLButton and the
// press still reaching the platform, the help button's tool tip, the styled
// titles of radio and check-box cells, the corner box's square and rounded
// corner and its press, the flip icon's alpha outside the key window, and
// the thumbnail cell that lays out as the platform's without a thumbnail.

#include "artwork/DLLooksmith.h"
#include "platform/Bitmap.h"
#include "platform/Font.h"
#include "platform/TextLayout.h"
#include "platform/ui/EventTracker.h"
#include "platform/ui/UiServices.h"
#include "ui/chrome/DLButtons.h"
#include "support/ArtworkProbeSupport.h"
#include "support/PixelTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace {

using platform::Point;
using platform::Rect;
using platform::Size;
using platform::ui::Event;
using platform::ui::EventType;
using platform::ui::View;

// Serves as the button's superview and counts the right presses passed up to it. It does not call
// the base method, so a press ends here.
class RightPressRecorder : public View {
public:
    using View::View;
    void rightMouseDown(Event&) override { ++presses; }
    int presses = 0;
};

class RightActionTarget : public platform::Object {};

// Goes through all four combinations of target and action. The action needs both, but the press
// must go on to the superview in each case, so handling it in the button may not swallow it.
TEST(ChromeButtons, ARightPressSendsTheRightActionOnlyWithATargetAndAlwaysReachesThePlatform)
{
    const struct {
        bool target, action;
        int sent;
    } cases[] = {{true, true, 1}, {false, true, 0}, {true, false, 0}, {false, false, 0}};
    for (const auto& c : cases) {
        RightPressRecorder parent(Rect(0, 0, 100, 40));
        auto* button = new DLButton(Rect(10, 10, 60, 20));
        parent.addSubview(button);
        // Made in every round, even when it is not set on the button, so the callback can compare
        // addresses. This local reference also keeps the target alive during the press.
        auto target = std::make_shared<RightActionTarget>();
        if (c.target)
            button->setTarget(target);
        int sent = 0;
        DLButton* sender = nullptr;
        if (c.action)
            button->setRightAction([&](platform::Object& to, DLButton& from) {
                EXPECT_EQ(&to, target.get());
                sender = &from;
                ++sent;
            });
        Event press = Event::mouse(EventType::RightMouseDown, Point{20, 20});
        button->rightMouseDown(press);
        EXPECT_EQ(sent, c.sent) << c.target << c.action;
        EXPECT_EQ(sender, c.sent ? button : nullptr);
        // The platform passes a press without a menu up to the superview.
        EXPECT_EQ(parent.presses, 1) << c.target << c.action;
    }
}

TEST(ChromeButtons, TheHelpButtonShowsItsToolTipAfterTheClick)
{
    auto display = std::make_shared<platform::ui::RecordingHelpDisplay>();
    platform::ui::UiServicesScope scope(platform::ui::UiServices{nullptr, display, nullptr});
    DLHelpButton button(Rect(0, 0, 20, 20));
    button.setToolTip(QStringLiteral("Explains the setting"));
    int clicks = 0;
    // The action runs inside `mouseDown`, before the help appears. Checking for an empty display
    // here fixes that order, which the count after the click could not show.
    button.setAction([&](platform::ui::Control&) {
        EXPECT_TRUE(display->shown().empty());
        ++clicks;
    });
    // Supplies the release that the button's press loop waits for, so it must be in place before
    // `mouseDown`.
    platform::ui::EventScript script({Event::mouse(EventType::LeftMouseUp, Point{5, 5})});
    Event down = Event::mouse(EventType::LeftMouseDown, Point{5, 5});
    button.mouseDown(down);
    EXPECT_EQ(clicks, 1);
    ASSERT_EQ(display->shown().size(), 1u);
    EXPECT_EQ(display->shown()[0].text, QStringLiteral("Explains the setting"));
    // The help text may be attached to the button only while it is being shown; nothing must
    // remain afterwards.
    EXPECT_EQ(platform::ui::HelpManager::contextHelp(&button), QString());
}

TEST(ChromeButtons, TitlesTakeTheirFirstCharactersAttributesAndTheCellsFontAndColour)
{
    // Gives the letters of "Clip" different attributes: index 0 has its own font, indexes 2 and 3
    // their own colour, and all four the same kerning. The styled title must come out as a single
    // run, so looking at index 3 shows what was spread from index 0 and what the cell replaced.
    platform::AttributedString title(QStringLiteral("Clip"), platform::TextAttributes{});
    title.setFont(platform::Font::boldSystemFont(20), platform::Range{0, 1});
    title.setForegroundColor(platform::Color::colorWithWhite(0.5), platform::Range{2, 2});
    title.modifyAttributes(platform::Range{0, 4}, [](platform::TextAttributes& a) { a.kern = 1.5; });

    const struct {
        double fontSize, points;
    } sizes[] = {{0, 10}, {-3, 10}, {13, 13}};
    // A font size of zero or less falls back to 10, while 13 is used as given.
    for (const auto& s : sizes) {
        DLCheckBoxButtonCell cell;
        cell.setFontSize(s.fontSize);
        const platform::AttributedString styled = cell.styledTitle(title);
        ASSERT_EQ(styled.runs().size(), 1u) << s.fontSize;
        const platform::TextAttributes a = styled.attributesAtIndex(3);
        EXPECT_EQ(a.font->pointSize(), s.points);
        EXPECT_EQ(a.foregroundColor, DLLooksmith::staticTextColor());
        EXPECT_EQ(a.kern, 1.5);  // kept from the first character
    }
    DLRadioButtonCell radio;
    const platform::TextAttributes a = radio.styledTitle(title).attributesAtIndex(2);
    EXPECT_EQ(a.font->pointSize(), 10);
    EXPECT_EQ(a.foregroundColor, platform::Color::colorWithWhite(1));

    // An empty title draws nothing (and does not read a first character).
    View view(Rect(0, 0, 60, 20));
    // An initializer list cannot hand over unique pointers, so the cells are released into plain
    // ones and each is owned again at the top of the loop body.
    for (platform::ui::ButtonCell* cell : std::initializer_list<platform::ui::ButtonCell*>{
             std::make_unique<DLCheckBoxButtonCell>().release(), std::make_unique<DLRadioButtonCell>().release()}) {
        std::unique_ptr<platform::ui::ButtonCell> owned(cell);
        const auto drawn = testsupport::renderArtwork(Size{60, 20}, 1, [&] {
            cell->drawTitle(platform::AttributedString(), Rect(20, 0, 40, 20), view);
        });
        // Compared with an untouched bitmap of the same size, so a single painted pixel would
        // fail.
        EXPECT_EQ(testsupport::maxChannelDifference(drawn.bitmap, platform::Bitmap(60, 20, true)), 0);
    }
}

// Tells the shapes apart by one pixel in the box's corner: painted in the border colour when off,
// fully transparent when on because the rounding cuts it away. A press must darken the inside and
// leave the area around the box clear.
TEST(ChromeButtons, TheCornerBoxIsSquareWhenOffRoundedWhenOnAndDarkensOnlyItselfWhenPressed)
{
    View view(Rect(0, 0, 20, 20));
    const auto render = [&](int state, bool pressed) {
        DLRoundCornerButtonCell cell;
        cell.setState(state);
        cell.setHighlighted(pressed);
        return testsupport::renderArtwork(Size{20, 20}, 1, [&] { cell.drawWithFrame(view.bounds(), view); });
    };
    // "lt": the box's outer corner at (4, 4) from the top left; y up in the probes.
    const Point corner{4.5, 15.5};
    const Point inside{12.5, 8.5};
    const Point outside{1.5, 18.5};
    const auto off = render(0, false);
    const auto on = render(1, false);
    const auto pressed = render(1, true);
    EXPECT_EQ(testsupport::artworkProbeMismatch(off, corner, DLLooksmith::borderColor(), 2), "");
    EXPECT_EQ(testsupport::probeArtwork(on, corner).a, 0);
    for (const auto* r : {&off, &on, &pressed})
        EXPECT_EQ(testsupport::probeArtwork(*r, outside).a, 0);
    EXPECT_EQ(testsupport::probeArtwork(pressed, inside).a, 255);
    EXPECT_LT(testsupport::probeArtwork(pressed, inside).g, testsupport::probeArtwork(on, inside).g);

    // The shift is 2 on the near sides, and 2 minus the frame's extent on the far ones: 2 - 30 =
    // -28 across and 2 - 20 = -18 down. An unknown corner name gives no shift.
    const struct {
        const char* corner;
        Point shift;
    } corners[] = {{"lt", {2, 2}}, {"lb", {2, -18}}, {"rb", {-28, -18}}, {"rt", {-28, 2}}, {"middle", {0, 0}}};
    for (const auto& c : corners)
        EXPECT_EQ(DLRoundCornerButtonCell::cornerTranslation(QString::fromLatin1(c.corner), Size{30, 20}), c.shift)
            << c.corner;
    EXPECT_EQ(DLRoundCornerButtonCell().corner(), QStringLiteral("lt"));
}

// Being outside the key window and being disabled each multiply the alpha by 0.6, so both together
// give 0.6 x 0.6 = 0.36.
TEST(ChromeButtons, AFlipIconOutsideTheKeyWindowIsDimmed)
{
    View view(Rect(0, 0, 32, 32));  // never shown: not the key window
    const struct {
        bool enabled;
        double alpha;
    } cases[] = {{true, 0.6}, {false, 0.36}};
    for (const auto& c : cases) {
        DLFlipViewButtonCell cell;
        cell.setOrientation(QStringLiteral("horizontal"));
        cell.setEnabled(c.enabled);
        EXPECT_DOUBLE_EQ(cell.iconAlpha(view), c.alpha);
        const auto drawn = testsupport::renderArtwork(Size{32, 32}, 1, [&] { cell.drawWithFrame(view.bounds(), view); });
        // The strongest alpha in the whole image stands for the icon, as softened edge pixels are
        // weaker. Expected are 0.6 x 255 = 153 and 0.36 x 255 = 91.8, with 2 allowed for rounding.
        int strongest = 0;
        for (int y = 0; y < drawn.bitmap.height(); ++y)
            for (int x = 0; x < drawn.bitmap.width(); ++x)
                strongest = std::max(strongest, int(drawn.bitmap.pixelRGBA8(x, y).a));
        EXPECT_NEAR(strongest, c.alpha * 255, 2) << c.enabled;
    }
}

// Without a thumbnail the cell has to match a platform cell of the same type and title, pixel for
// pixel. Setting one moves the title's left edge by 16 and keeps its right edge, so the title gets
// narrower and does not run out of the cell.
TEST(ChromeButtons, WithoutAThumbnailTheCellLaysOutAndDrawsAsThePlatforms)
{
    View view(Rect(0, 0, 120, 20));
    const Rect bounds = view.bounds();
    DLButtonWithThumbnailCell cell(platform::ui::ButtonType::CheckBox, QStringLiteral("Shadow"));
    platform::ui::ButtonCell plain(platform::ui::ButtonType::CheckBox, QStringLiteral("Shadow"));
    EXPECT_EQ(cell.titleRectForBounds(bounds), plain.titleRectForBounds(bounds));
    const auto ours = testsupport::renderArtwork(bounds.size, 1, [&] { cell.drawWithFrame(bounds, view); });
    const auto theirs = testsupport::renderArtwork(bounds.size, 1, [&] { plain.drawWithFrame(bounds, view); });
    EXPECT_EQ(testsupport::maxChannelDifference(ours.bitmap, theirs.bitmap), 0);

    platform::Bitmap pixels(10, 8, true);
    pixels.fill(0xff0000ff);
    cell.setThumbnail(platform::Image::imageWithBitmap(pixels));
    const Rect moved = cell.titleRectForBounds(bounds);
    EXPECT_EQ(moved.minX(), plain.titleRectForBounds(bounds).minX() + 16);
    EXPECT_EQ(moved.maxX(), plain.titleRectForBounds(bounds).maxX());
    // The thumbnail sits 3 right of the image rectangle, under what is drawn.
    const Rect image = cell.imageRectForBounds(bounds);
    const auto withThumbnail = testsupport::renderArtwork(bounds.size, 1, [&] { cell.drawWithFrame(bounds, view); });
    // Starts 3 past the image rectangle, so 4.5 is 1.5 into the thumbnail, and 10.5 is about the
    // middle of the 20 high cell.
    const platform::RGBA8 p = testsupport::probeArtwork(withThumbnail, Point{image.maxX() + 4.5, 10.5});
    EXPECT_EQ(p.a, 255);
}

} // namespace
