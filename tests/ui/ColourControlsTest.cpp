// The colour picker's controls offscreen: the ramp (mouse with the cursor
// hidden, clamping, keys, Command-scroll, the plane cache), the sliders
// (keys, knob placement, the alpha bar), the eyedropper icon rendered into
// a bitmap, and the colour and gradient previews and buttons.

#include "app/AppTestSupport.h"
#include "model/library/DLColor.h"
#include "model/library/DLGradient.h"
#include "model/library/DLLibrary.h"
#include "platform/Services.h"
#include "platform/ui/Event.h"
#include "platform/ui/EventTracker.h"
#include "support/PixelTestSupport.h"
#include "ui/colour/DLColorPickerDelegates.h"
#include "ui/colour/DLColorPickerRampControl.h"
#include "ui/colour/DLColorPickerSlider.h"
#include "ui/colour/DLColorPickerToolButton.h"
#include "ui/colour/DLColorPreviews.h"

#include <QImage>

#include <gtest/gtest.h>

using platform::Point;
using platform::Rect;
using platform::ui::Event;
using platform::ui::EventScript;
using platform::ui::EventType;
namespace KeyCode = platform::ui::KeyCode;
namespace Modifier = platform::ModifierFlag;

namespace {

// Records what the ramp tells its owner, and whether the cursor was hidden then.
class RecordingRampDelegate : public DLColorPickerRampControlDelegate {
public:
    // The sink may be null, in which case just the calls and the sender are recorded. It is not
    // owned and must outlive the delegate.
    explicit RecordingRampDelegate(platform::RecordingCursorSink* cursors = nullptr) : m_cursors(cursors) {}
    void controlValueDidChange(QObject* sender) override
    {
        ++changes;
        lastSender = sender;
        // The flag is and-ed over the calls, so a single change reported with the cursor visible
        // turns it false for good.
        if (m_cursors)
            hiddenWhileChanging = hiddenWhileChanging && m_cursors->isCursorHidden();
    }
    int changes = 0;
    QObject* lastSender = nullptr;
    // Starts true and stays so if no change ever arrives, so it means something only together with
    // a check of the count.
    bool hiddenWhileChanging = true;

private:
    platform::RecordingCursorSink* m_cursors;
};

// Sets up a ramp with recorded cursor state and a known size. Members are destroyed in reverse
// order: the ramp goes first, then the delegate it points to, then the services and the sink the
// delegate reads.
class ColourRampTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Installed before the ramp exists, so that its cursor calls reach the recording sink and
        // the real cursor is left alone.
        services = std::make_unique<platform::ServicesScope>(
            platform::Services{modifiers, cursors, nullptr, nullptr, nullptr, nullptr});
        // 220 × 220: an inner area of 200 × 200 behind the 10-point margin.
        ramp = std::make_unique<DLColorPickerRampControl>(Rect(0, 0, 220, 220));
        ramp->resize(220, 220);
        ramp->setDelegate(&delegate);
        // In mode 1 the horizontal axis is saturation and the vertical one brightness; in mode 0
        // they are hue and saturation.
        ramp->setMode(1);
    }
    // Points are in the ramp's own coordinates with y growing upwards, so a higher y means more
    // brightness.
    Event mouse(EventType type, double x, double y, quint64 flags = 0)
    {
        return Event::mouse(type, Point(x, y), flags, 1, ramp.get());
    }
    Event scroll(double dx, double dy, quint64 flags)
    {
        // The factory takes no deltas, so they are filled in afterwards; the position is fixed
        // because only the deltas and flags matter to these tests.
        Event e = Event::mouse(EventType::ScrollWheel, Point(50, 50), flags, 0, ramp.get());
        e.deltaX = dx;
        e.deltaY = dy;
        return e;
    }
    void key(quint16 code, quint64 flags = 0)
    {
        Event e = Event::key(EventType::KeyDown, code, QString(), flags, ramp.get());
        // Calls the handler directly, so the ramp needs neither a shown window nor the keyboard
        // focus.
        ramp->keyDown(e);
    }

    std::shared_ptr<platform::ModifierState> modifiers = std::make_shared<platform::ModifierState>();
    std::shared_ptr<platform::RecordingCursorSink> cursors = std::make_shared<platform::RecordingCursorSink>();
    std::unique_ptr<platform::ServicesScope> services;
    RecordingRampDelegate delegate{cursors.get()};
    std::unique_ptr<DLColorPickerRampControl> ramp;
};

TEST_F(ColourRampTest, GeometryAndSteps)
{
    EXPECT_EQ(DLColorPickerRampControl::pickerMargin(), 10);
    // 220 less the 10-point margin on both sides leaves 200, which makes one point worth 0.005 of
    // an axis.
    EXPECT_EQ(ramp->innerBounds(), Rect(10, 10, 200, 200));
    // The modifiers scale the step: a tenth of the plain 0.01 with Option, ten times as much with
    // Shift.
    EXPECT_EQ(DLColorPickerRampControl::changeValue(Modifier::Option), 0.001);
    EXPECT_EQ(DLColorPickerRampControl::changeValue(Modifier::Shift), 0.1);
    EXPECT_EQ(DLColorPickerRampControl::changeValue(0), 0.01);
}

TEST_F(ColourRampTest, ClickInTheMarginClampsAndTheCursorHidesDuringTheDrag)
{
    // mouseDown tracks the drag in a loop of its own and returns only after the release, so the
    // events it will read have to be queued before the call.
    EventScript script({mouse(EventType::LeftMouseUp, 5, 110)});
    Event down = mouse(EventType::LeftMouseDown, 5, 110); // left of the inner area
    ramp->mouseDown(down);
    // x = 5 gives (5 − 10) / 200 = −0.025, clamped to 0, while y = 110 gives (110 − 10) / 200 =
    // 0.5.
    EXPECT_EQ(ramp->saturation(), 0);
    EXPECT_NEAR(ramp->brightness(), 0.5, 1e-9);
    // The press alone reports a change; the release at the same point adds none.
    EXPECT_EQ(delegate.changes, 1);
    EXPECT_EQ(delegate.lastSender, ramp.get());
    EXPECT_TRUE(delegate.hiddenWhileChanging);
    // By the time mouseDown returns the cursor has to be visible again, or it would stay hidden
    // after the drag.
    EXPECT_FALSE(cursors->isCursorHidden());
}

TEST_F(ColourRampTest, DragLeavingTheControlStaysClampedUntilRelease)
{
    EventScript script({mouse(EventType::LeftMouseDragged, 500, 600), mouse(EventType::LeftMouseDragged, 60, 160),
                        mouse(EventType::LeftMouseDragged, -40, -30), mouse(EventType::LeftMouseUp, -40, -30)});
    Event down = mouse(EventType::LeftMouseDown, 110, 110);
    std::vector<std::pair<double, double>> seen;
    // Records both values at every notice, so each step of the drag can be checked and not just
    // where it ends.
    struct Watch : DLColorPickerRampControlDelegate {
        DLColorPickerRampControl* ramp;
        std::vector<std::pair<double, double>>* seen;
        void controlValueDidChange(QObject*) override { seen->push_back({ramp->saturation(), ramp->brightness()}); }
    } watch;
    watch.ramp = ramp.get();
    watch.seen = &seen;
    ramp->setDelegate(&watch);
    ramp->mouseDown(down);
    // Worked from (x − 10) / 200 and (y − 10) / 200: the press at 110, 110 gives a half each; 500,
    // 600 gives 2.45 and 2.95, clamped to 1; 60, 160 gives 0.25 and 0.75; −40, −30 falls below 0
    // on both axes. The release adds no fifth entry.
    const std::vector<std::pair<double, double>> expected{{0.5, 0.5}, {1, 1}, {0.25, 0.75}, {0, 0}};
    EXPECT_EQ(seen, expected);
    // An empty script shows that the loop kept reading events outside the control right up to the
    // release.
    EXPECT_TRUE(script.isEmpty());
}

TEST_F(ColourRampTest, ArrowKeysStepAndClamp)
{
    ramp->setMode(0);
    ramp->setHue(0);
    // A plain step from 0 would lead to −0.01; hue is held at 0 here although it is a circular
    // value.
    key(KeyCode::LeftArrow);
    EXPECT_EQ(ramp->hue(), 0); // no wrap
    key(KeyCode::RightArrow, Modifier::Shift);
    EXPECT_NEAR(ramp->hue(), 0.1, 1e-12);
    key(KeyCode::UpArrow, Modifier::Option);
    EXPECT_NEAR(ramp->saturation(), 0.001, 1e-12);
    // The same Up key now moves brightness, because the mode decides what each axis stands for.
    ramp->setMode(1);
    key(KeyCode::UpArrow);
    EXPECT_NEAR(ramp->brightness(), 0.01, 1e-12);
    // All four key presses count, including the first, which left the hue unchanged.
    EXPECT_EQ(delegate.changes, 4);
}

// Scrolling needs Command. The first event starts a loop that reads further events until the flags
// no longer include Command, and each event moves one fixed step however large its delta is.
TEST_F(ColourRampTest, CommandScrollStepsUntilCommandIsReleased)
{
    ramp->setBrightness(0.5);
    ramp->setSaturation(0.5);
    // Plain scrolling does nothing at all.
    Event plain = scroll(0, 3, 0);
    ramp->scrollWheel(plain);
    // Also shows that the two setters above do not notify the delegate; only user input does.
    EXPECT_EQ(delegate.changes, 0);

    const quint64 commandOption = Modifier::Command | Modifier::Option;
    // With Option a step is 0.001. Brightness goes 0.501, 0.502, 0.501 for deltas 5, 1 and −9; the
    // event with Shift is passed over; the horizontal −2 takes saturation to 0.501. The flags
    // change ends the loop and leaves the last scroll unread.
    EventScript script({scroll(0, 5, commandOption), scroll(0, 1, commandOption), scroll(0, -9, commandOption),
                        scroll(0, 4, commandOption | Modifier::Shift), scroll(-2, 0, commandOption),
                        Event::flagsChanged(0, ramp.get()), scroll(0, 1, 0)});
    Event start = scroll(0, 7, commandOption); // not applied itself
    ramp->scrollWheel(start);
    EXPECT_NEAR(ramp->brightness(), 0.501, 1e-12);  // +, +, −; Shift skipped
    EXPECT_NEAR(ramp->saturation(), 0.501, 1e-12);  // dx < 0 raises saturation
    EXPECT_EQ(delegate.changes, 4);
    EXPECT_EQ(script.remaining(), 1u); // the loop ended with Command
}

// Redrawing the plane is costly, so it is cached and made again only when a value it depends on
// has moved visibly. In mode 1 that value is the hue.
TEST_F(ColourRampTest, PlaneIsMadeAgainOnlyForChangesThatShow)
{
    ramp->setHue(0.5);
    ramp->regenerateRampImageIfNeeded();
    // The count is taken as a baseline, so the test does not depend on how often the plane was
    // made before.
    const int made = ramp->regenerationCount();
    // A difference of 0.0004 must not trigger a new plane, whereas the step to 0.6 further down
    // must.
    ramp->setHue(0.5004); // below the tolerance
    ramp->setSaturation(0.9); // the plane does not depend on it
    ramp->setBrightness(0.2); // nor, in mode 1, on this
    ramp->regenerateRampImageIfNeeded();
    EXPECT_EQ(ramp->regenerationCount(), made);
    ramp->setHue(0.6);
    ramp->regenerateRampImageIfNeeded();
    EXPECT_EQ(ramp->regenerationCount(), made + 1);
    // The bitmap has its own fixed width of 256, whatever the 200-point area it is drawn into.
    EXPECT_EQ(ramp->rampBitmap().width(), 256);
}

TEST_F(ColourRampTest, DrawsThePlaneAndTheSpot)
{
    ramp->setHue(0);
    ramp->setSaturation(1);
    ramp->setBrightness(1);
    // At scale 1 a pixel is a point, but image rows run downwards: full saturation and brightness,
    // at 210, 210 in the control, is pixel 210, 10.
    const QImage image = ramp->renderedImage(1);
    // Well inside the plane, away from the spot: the red plane's colours.
    EXPECT_TRUE(testsupport::pixelNear(image.pixel(30, 30), QColor(235, 185, 185), 40)) << std::hex << image.pixel(30, 30);
    // Row 205 is y = 15 in the control, a brightness of only 0.025, so nearly black whatever the
    // saturation.
    EXPECT_TRUE(testsupport::pixelNear(image.pixel(110, 205), QColor(0, 0, 0), 12));
    // The spot at the top-right corner of the inner area is filled red.
    EXPECT_TRUE(testsupport::pixelNear(image.pixel(210, 10), QColor(255, 0, 0), 30)) << std::hex << image.pixel(210, 10);
}

// ---- sliders ---------------------------------------------------------------------------------

Event keyEvent(quint16 code, quint64 flags = 0)
{
    // The text is the same for every key, so the sliders have to go by the key code and the flags.
    return Event::key(EventType::KeyDown, code, QStringLiteral("x"), flags);
}

TEST(ColourSlider, KeysStepAndClampToTheRange)
{
    DLColorPickerSlider vertical(Rect(0, 0, 22, 118));
    // Steps follow the range: on 0 to 100 a plain key moves 1, Shift 10 and Option 0.1.
    vertical.setMaxValue(100);
    int actions = 0;
    vertical.setAction([&](DLColorPickerSlider&) { ++actions; });
    struct Case {
        double start;
        quint16 key;
        quint64 flags;
        double expected;
    };
    // Traced: 99.5 + 1 and 95 + 10 both pass the top and stop at 100; 50 − 0.1 is 49.9; 0.5 − 1
    // stops at 0.
    const Case cases[] = {
        {99.5, KeyCode::UpArrow, 0, 100},
        {95, KeyCode::UpArrow, Modifier::Shift, 100},
        {50, KeyCode::DownArrow, Modifier::Option, 49.9},
        {0.5, KeyCode::DownArrow, 0, 0},
        {50, KeyCode::LeftArrow, 0, 50}, // not a step for a vertical slider
    };
    for (const Case& c : cases) {
        vertical.setDoubleValue(c.start);
        Event e = keyEvent(c.key, c.flags);
        vertical.keyDown(e);
        EXPECT_NEAR(vertical.doubleValue(), c.expected, 1e-9) << c.start;
    }
    // Four of the five keys act. The Left key on a vertical slider does not run the action, and
    // neither does setting the start value by code.
    EXPECT_EQ(actions, 4);

    // Wider than tall makes the slider horizontal: Up and Down are now the ignored keys and Right
    // adds 1.
    DLColorPickerSlider horizontal(Rect(0, 0, 200, 22));
    horizontal.setMaxValue(100);
    horizontal.setDoubleValue(40);
    for (quint16 code : {KeyCode::UpArrow, KeyCode::DownArrow}) {
        Event e = keyEvent(code);
        horizontal.keyDown(e);
    }
    EXPECT_EQ(horizontal.doubleValue(), 40);
    Event right = keyEvent(KeyCode::RightArrow);
    horizontal.keyDown(right);
    EXPECT_EQ(horizontal.doubleValue(), 41);
}

// As with the ramp, scrolling works only with Command and goes on in a loop, but here the delta
// itself is the distance, a hundredth of it with Option.
TEST(ColourSlider, PlainScrollingDoesNothingAndCommandScrollMovesByTheDelta)
{
    DLColorPickerSlider slider(Rect(0, 0, 22, 118));
    slider.setMaxValue(100);
    slider.setDoubleValue(50);
    Event plain = Event::mouse(EventType::ScrollWheel, Point(5, 5), 0, 0, &slider);
    plain.deltaY = 4;
    slider.scrollWheel(plain);
    EXPECT_EQ(slider.doubleValue(), 50);

    auto wheel = [&](double dy, quint64 flags) {
        Event e = Event::mouse(EventType::ScrollWheel, Point(5, 5), flags, 0, &slider);
        e.deltaY = dy;
        return e;
    };
    // The event of 100 passes the maximum from wherever the smaller ones leave the slider, so the
    // end value is exact. The flags change without Command then ends the loop.
    EventScript script({wheel(3, Modifier::Command), wheel(50, Modifier::Command | Modifier::Option),
                        wheel(5, Modifier::Command | Modifier::Shift), wheel(100, Modifier::Command),
                        Event::flagsChanged(0, &slider)});
    // Opens the loop only; its own delta of 9 is not added, just as with the ramp.
    Event start = wheel(9, Modifier::Command);
    slider.scrollWheel(start);
    EXPECT_EQ(slider.doubleValue(), 100); // 50 + 3 + 0.5, then clamped
}

TEST(ColourSlider, AlphaKnobSitsAQuarterAlongAndShowsTheCheckerboard)
{
    DLColorPickerSlider slider(Rect(0, 0, 216, 24));
    slider.resize(216, 24);
    slider.setMaxValue(100);
    slider.setMode(QStringLiteral("alpha"));
    slider.setCurrentColor(platform::Color::colorWithSRGBRed(1, 0, 0, 0.25));
    // In alpha mode the colour's alpha sets the value, scaled to the maximum: 0.25 of 100.
    EXPECT_EQ(slider.doubleValue(), 25);
    const Rect knob = DLColorPickerSliderCell::knobRect(slider);
    // The knob's centre travels 200 of the 216 points, starting 8 from the edge, so a quarter
    // along puts it at 58 and its 12-point width covers 52 to 64.
    EXPECT_NEAR(knob.midX(), 0.25 * (216 - 16) + 8, 1e-9);
    EXPECT_EQ(knob.size.width, 12);

    const QImage image = slider.renderedImage(2);
    // Cuts 12 × 12 pixels from inside the knob, in an image of two pixels per point. The inset of
    // 6 pixels keeps the knob's border out, and the top is measured from maxY because image rows
    // run downwards.
    const QImage knobArea = image.copy(QRect(int(knob.minX() * 2) + 6, int((24 - knob.maxY()) * 2) + 6, 12, 12));
    // Red at a quarter over the white and grey squares: never pure red nor
    // plain white, and the squares differ.
    int light = 0, dark = 0;
    for (int y = 0; y < knobArea.height(); ++y)
        for (int x = 0; x < knobArea.width(); ++x) {
            // A quarter of red leaves three quarters of the square behind it, so green is about
            // 191 over white and lower over grey. The limit of 185 separates the two kinds, and
            // both must occur.
            const QRgb p = knobArea.pixel(x, y);
            EXPECT_GT(qRed(p), 200);
            EXPECT_GT(qGreen(p), 130);
            EXPECT_LT(qGreen(p), 215);
            (qGreen(p) > 185 ? light : dark)++;
        }
    EXPECT_GT(light, 0);
    EXPECT_GT(dark, 0);
}

TEST(ColourSlider, ColourSetsTheValueOnlyInAlphaAndBrightnessModes)
{
    DLColorPickerSlider slider(Rect(0, 0, 22, 118));
    slider.setMaxValue(100);
    // Hue, saturation, brightness and alpha on a scale of 100 are 50, 100, 40 and 60, so an
    // expected value tells which component was taken.
    const platform::Color colour = platform::Color::colorWithHue(0.5, 1, 0.4, 0.6);
    struct Case {
        const char* mode;
        double expected;
    };
    for (const Case& c : {Case{"hue", 77}, Case{"alpha", 60}, Case{"brightness", 40}}) {
        // 77 matches none of the colour's components, so finding it again in hue mode shows that
        // the colour left the value alone.
        slider.setDoubleValue(77);
        slider.setMode(QString::fromLatin1(c.mode));
        slider.setCurrentColor(colour);
        EXPECT_NEAR(slider.doubleValue(), c.expected, 1e-6) << c.mode;
    }
}

// ---- eyedropper icon -------------------------------------------------------------------------

TEST(ColourEyedropperIcon, HairLinesShowTheStateAndTheCentreTheColour)
{
    DLColorPickerToolButton button(Rect(0, 0, 27, 27));
    button.resize(27, 27);
    const platform::Color spot = platform::Color::colorWithSRGBRed(0, 0.5, 1, 1);
    button.setSpotColor(spot);
    struct Case {
        const char* state;
        bool over;
        bool pressed;
        double opacity;
    };
    // Pressed means the pointer is over the button and the cell highlighted at once, so both flags
    // are set for it.
    for (const Case& c : {Case{"idle", false, false, 0.5}, Case{"hovered", true, false, 0.65},
                          Case{"pressed", true, true, 0.8}}) {
        button.toolCell()->setOver(c.over);
        button.toolCell()->setHighlighted(c.pressed);
        const QImage image = button.renderedImage(1);
        // The vertical hair between the lens ring and the centre frame.
        const QRgb hair = image.pixel(13, 7);
        // The hair is black on a transparent background, so its opacity can be read from the
        // alpha: about 128, 166 and 204 for the three states.
        EXPECT_NEAR(qAlpha(hair), 255 * c.opacity, 2) << c.state;
        EXPECT_EQ(qRed(hair), 0) << c.state;
        EXPECT_EQ(qGreen(hair), 0) << c.state;
        EXPECT_EQ(qBlue(hair), 0) << c.state;
        // The centre square: the spot colour at full opacity.
        const QRgb centre = image.pixel(13, 13);
        // The state must not fade the centre, or the button would show a different colour from the
        // one under the lens.
        EXPECT_EQ(qAlpha(centre), 255) << c.state;
        EXPECT_TRUE(testsupport::pixelNear(centre, QColor(0, 128, 255), 1)) << c.state;
    }
}

// ---- previews --------------------------------------------------------------------------------

TEST(ColourPreviews, TwoColourPreviewShowsTransparentAsWhite)
{
    DLColorPreviewView preview(Rect(0, 0, 46, 26));
    preview.resize(46, 26);
    // Before anything is set the preview already has two defined colours, black and white.
    EXPECT_EQ(preview.colorA(), platform::Color::blackColor());
    EXPECT_EQ(preview.colorB(), platform::Color::whiteColor());
    preview.setColorA(platform::Color::redColor());
    preview.setColorB(platform::Color::clearColor());
    const QImage image = preview.renderedImage(1);
    EXPECT_TRUE(testsupport::pixelNear(image.pixel(10, 13), QColor(255, 0, 0), 2));
    EXPECT_TRUE(testsupport::pixelNear(image.pixel(36, 13), QColor(255, 255, 255), 2));
    // The alpha is checked by itself: white has to be painted there, not left as an empty pixel.
    EXPECT_EQ(qAlpha(image.pixel(36, 13)), 255);
}

// A new well only displays: the mouse and performClick both do nothing, and it stays out of the
// focus order. Once clicks and response are switched on, the same press event runs the action.
TEST(ColourPreviews, DisplayOnlyWellIgnoresClicksAndFocus)
{
    DLColorWell well(Rect(0, 0, 30, 20));
    int clicks = 0;
    well.setAction([&](DLColorWell&) { ++clicks; });
    Event press = Event::mouse(EventType::LeftMouseDown, Point(5, 5), 0, 1, &well);
    well.mouseDown(press);
    well.performClick();
    EXPECT_EQ(clicks, 0);
    EXPECT_FALSE(well.acceptsFirstResponder());
    EXPECT_EQ(well.focusPolicy(), Qt::NoFocus);
    well.setAcceptClick(true);
    well.setRespond(true);
    well.mouseDown(press);
    EXPECT_EQ(clicks, 1);
    EXPECT_TRUE(well.acceptsFirstResponder());
}

TEST(ColourPreviews, ColourButtonShowsTheWellThroughATransparentColourAndToggles)
{
    DLColorButton button(Rect(0, 0, 44, 22));
    button.resize(44, 22);
    button.setColor(platform::Color::colorWithSRGBRed(0, 0, 1, 1));
    const QImage opaque = button.renderedImage(1);
    button.setColor(platform::Color::colorWithSRGBRed(0, 0, 1, 0.5));
    const QImage half = button.renderedImage(1);
    // Column 22 is the middle of the 44-point button, where the opaque colour has to cover the
    // well completely.
    EXPECT_TRUE(testsupport::pixelNear(opaque.pixel(22, 11), QColor(0, 0, 255), 3));
    // Half blue over the light well: red and green come through.
    EXPECT_GT(qRed(half.pixel(22, 11)), 60);
    EXPECT_GT(qBlue(half.pixel(22, 11)), 200);
    // The state has to follow these calls directly, with no mouse event involved.
    button.activate();
    EXPECT_EQ(button.state(), platform::ui::ControlState::On);
    button.deactivate();
    EXPECT_EQ(button.state(), platform::ui::ControlState::Off);
}

// Takes newDocument() from the document fixture for the previews that observe a document or its
// library.
class ColourPreviewDocumentTest : public DocumentTest {};

// Both views listen for the notice of their own document only; with two documents open, a change
// in the other must not redraw them.
TEST_F(ColourPreviewDocumentTest, OnlyTheirOwnDocumentsColourSpaceChangeRedraws)
{
    auto mine = newDocument();
    auto other = newDocument();
    DLColorButton button;
    DLGradientOutputView output;
    button.setDocument(mine);
    output.setDocument(mine);
    const QString name = QStringLiteral("DLDocumentDidChangeColorSpaceNotification");
    NRVNotificationCenter::postNotificationName(name, platform::ObjectPtr(other));
    // Still 0, so setDocument by itself asks for no redraw either and the later count of 1 belongs
    // to the notice alone.
    EXPECT_EQ(button.redisplayRequests(), 0);
    EXPECT_EQ(output.redisplayRequests(), 0);
    NRVNotificationCenter::postNotificationName(name, platform::ObjectPtr(mine));
    EXPECT_EQ(button.redisplayRequests(), 1);
    EXPECT_EQ(output.redisplayRequests(), 1);
}

// Giving the preview a new gradient must drop the observation of the old one and take up exactly
// one on the new.
TEST_F(ColourPreviewDocumentTest, ReplacedGradientNoLongerRedrawsThePreview)
{
    auto document = newDocument();
    auto library = document->library();
    auto red = library->addColorWithName(QStringLiteral("Red"), platform::Color::redColor());
    auto blue = library->addColorWithName(QStringLiteral("Blue"), platform::Color::blueColor());
    auto first = library->addGradientWithName(QStringLiteral("First"), red, blue);
    auto second = library->addGradientWithName(QStringLiteral("Second"), blue, red);
    DLGradientPreviewView preview(Rect(0, 0, 60, 20));
    preview.setGradient(first);
    // Setting the gradient may itself ask for redraws, so later counts are compared with this one
    // and not with 0.
    const int start = preview.redisplayRequests();
    // The change travels from the colour to the gradient's thumbnail and from there to the
    // preview; the number of requests on the way is left open.
    red->setBasicNSColor(platform::Color::greenColor()); // first's thumbnail changes
    EXPECT_GT(preview.redisplayRequests(), start);
    preview.setGradient(second);
    const int afterReplace = preview.redisplayRequests();
    // The change is announced by hand on the first gradient. Editing red would not do here, since
    // the second gradient uses it too and would rightly cause a redraw.
    first->willChangeValueForKey(QStringLiteral("thumbnail"));
    first->didChangeValueForKey(QStringLiteral("thumbnail"));
    EXPECT_EQ(preview.redisplayRequests(), afterReplace);
    second->willChangeValueForKey(QStringLiteral("thumbnail"));
    second->didChangeValueForKey(QStringLiteral("thumbnail"));
    // Exactly one more request: two would mean the new gradient is observed twice.
    EXPECT_EQ(preview.redisplayRequests(), afterReplace + 1);
}

TEST_F(ColourPreviewDocumentTest, GradientPreviewsDrawTheirGradient)
{
    auto document = newDocument();
    auto library = document->library();
    auto red = library->addColorWithName(QStringLiteral("Red"), platform::Color::redColor());
    // Alpha 0 at this end lets whatever lies behind the gradient show through.
    auto clear = library->addColorWithName(QStringLiteral("Clear"), platform::Color::colorWithSRGBRed(0, 0, 1, 0));
    auto gradient = library->addGradientWithName(QStringLiteral("Fade"), red, clear);
    DLGradientPreviewView preview(Rect(0, 0, 64, 16));
    preview.resize(64, 16);
    preview.setGradient(gradient);
    const QImage bar = preview.renderedImage(1);
    EXPECT_TRUE(testsupport::pixelNear(bar.pixel(1, 8), QColor(255, 0, 0), 12));
    // The transparent end shows the checkerboard's light squares.
    const QRgb end = bar.pixel(62, 8);
    // Neither red nor blue contains any green, so a high green value can only come from the
    // squares behind.
    EXPECT_GT(qGreen(end), 200);

    DLGradientOutputView output(Rect(0, 0, 40, 40));
    output.resize(40, 40);
    output.setGradient(gradient);
    const QImage circle = output.renderedImage(1);
    // In this view the gradient's first colour lies at the centre, so the middle pixel is red.
    EXPECT_TRUE(testsupport::pixelNear(circle.pixel(20, 20), QColor(255, 0, 0), 20));
    EXPECT_EQ(qAlpha(circle.pixel(1, 1)), 0); // outside the circle
}

} // namespace
