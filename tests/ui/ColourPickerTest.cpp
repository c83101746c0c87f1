// The colour picker offscreen: components kept as hue, saturation,
// brightness and alpha through slider, ramp and eyedropper edits, the guarded
// write-back, the document's colour model, the component fields and pasted
// text, Escape, the magnifier over a bitmap screen, and the inspector's
// fill row changing a rectangle's colour with undo.

#include "app/AppTestSupport.h"
#include "foundation/MagnifierDrawing.h"
#include "model/document/DLCanvas.h"
#include "model/graphics/DLGroup.h"
#include "model/graphics/DLRoundedRectangle.h"
#include "model/library/DLColor.h"
#include "platform/ui/ScreenSampler.h"
#include "platform/ui/TouchBar.h"
#include "platform/ui/PopUpButton.h"
#include "support/PixelTestSupport.h"
#include "support/TestSupport.h"
#include "ui/colour/DLColorPickerController.h"
#include "ui/colour/DLColorPickerMagnifier.h"
#include "ui/colour/DLColorPickerRampControl.h"
#include "ui/colour/DLColorPickerSlider.h"
#include "ui/colour/DLColorPickerToolButton.h"
#include "ui/colour/DLColorPreviews.h"
#include "ui/inspector/DLInspectorView.h"
#include "ui/inspector/DLInspectorViewController.h"
#include "ui/inspector/DLItemInspectorController.h"
#include "ui/inspector/DLNumberView.h"

#include <QCoreApplication>
#include <QFont>
#include <QLabel>

#include <gtest/gtest.h>

using platform::Color;
using platform::Point;
using platform::Rect;
using platform::ui::Event;
using platform::ui::EventType;

namespace {

// A colour on a plain object. While the picker writes it can answer with a
// colour of its own (as a target that converts what it is given would).
class PickerTestTarget : public DLColorPickerTarget {
public:
    std::optional<Color> pickerColor() const override { return colour; }
    void setPickerColor(const Color& c) override
    {
        // The colour and the count are stored before the echo, which calls back into the picker
        // while its own write is still running.
        colour = c;
        ++writes;
        if (picker && echo)
            picker->setColorGotFromTarget(*echo);
    }
    // Starts as opaque red, the colour the picker is expected to show once it has loaded.
    std::optional<Color> colour = Color::colorWithSRGBRed(1, 0, 0, 1);
    // Not owned. The fixture sets it for its own target; a target made inside a test leaves it
    // null and so cannot echo.
    DLColorPickerController* picker = nullptr;
    // When set, this is sent back to the picker on each write, in place of the colour just
    // written.
    std::optional<Color> echo;
    // Counts the writes from the picker, so tests can tell one write from none or two.
    int writes = 0;
};

// Gives each test a loaded picker on an opaque red target. A document is set only by the tests
// that need one.
class ColourPickerTest : public DocumentTest {
protected:
    void SetUp() override
    {
        DocumentTest::SetUp();
        // The target is connected before the view is loaded, because loading is what brings its
        // colour into the controls.
        target.picker = &picker;
        picker.setTarget(&target);
        picker.loadView();
    }
    // Compares the picker's own components rather than the colour written out: a grey or black
    // colour could not show whether the hue was kept.
    void expectComponents(const DLColorComponents& expected, const char* what)
    {
        const DLColorComponents& c = picker.colorComponents();
        EXPECT_NEAR(c.h, expected.h, 1e-6) << what;
        EXPECT_NEAR(c.s, expected.s, 1e-6) << what;
        EXPECT_NEAR(c.b, expected.b, 1e-6) << what;
        EXPECT_NEAR(c.a, expected.a, 1e-6) << what;
    }
    // Index 0 to 3 from left to right; 3 is the alpha field.
    DLNumberView* field(int i) const { return picker.componentTextFields()[size_t(i)]; }

    // Declared before the picker, so it is destroyed after it and the picker's pointer to its
    // target stays valid to the end.
    PickerTestTarget target;
    DLColorPickerController picker;
};

TEST_F(ColourPickerTest, ReadsTheTargetsColourOnLoad)
{
    // Opaque red is hue 0 at full saturation, brightness and alpha. In this starting mode the ramp
    // covers saturation and brightness, and the slider takes the hue.
    expectComponents({0, 1, 1, 1}, "red");
    EXPECT_EQ(picker.rampControl()->mode(), 1u);
    EXPECT_EQ(picker.hueBrightnessSlider()->mode(), QStringLiteral("hue"));
    EXPECT_EQ(picker.alphaSlider()->mode(), QStringLiteral("alpha"));
}

TEST_F(ColourPickerTest, AlphaSliderKeepsHueSaturationAndBrightness)
{
    // Echoing the written colour back would lose the hue of a black or grey.
    target.echo = Color::blackColor();
    // An ordinary colour, a grey and a black. For the last two the hue 0.3 cannot be worked out
    // again from red, green and blue, so it survives only if the picker keeps its own components.
    for (const DLColorComponents& start : {DLColorComponents{0.3, 0.6, 0.7, 1}, DLColorComponents{0.3, 0, 0.7, 1},
                                           DLColorComponents{0.3, 0.6, 0, 1}}) {
        picker.setColorComponents(start);
        // The slider counts in percent, so 25 is an alpha of 0.25. Setting the value does not
        // report it; the call that follows does, as a user's drag would.
        picker.alphaSlider()->setDoubleValue(25);
        picker.controlValueDidChange(picker.alphaSlider());
        expectComponents({start.h, start.s, start.b, 0.25}, "alpha edit");
        ASSERT_TRUE(target.colour);
        EXPECT_NEAR(target.colour->alphaComponent(), 0.25, 1e-6);
    }
}

TEST_F(ColourPickerTest, GreyKeepsItsHueThroughRampAndSliderEdits)
{
    picker.setColorComponents({0.6, 0, 0.5, 1});
    // The ramp is given a new brightness alone. The hue 0.6 has to come through the edit even
    // though the colour is grey before and after it.
    picker.rampControl()->setBrightness(0.8);
    picker.controlValueDidChange(picker.rampControl());
    expectComponents({0.6, 0, 0.8, 1}, "ramp brightness");
    picker.setPickerMode(true); // the slider edits brightness, the ramp hue and saturation
    EXPECT_EQ(picker.rampControl()->mode(), 0u);
    picker.hueBrightnessSlider()->setDoubleValue(30);
    picker.controlValueDidChange(picker.hueBrightnessSlider());
    expectComponents({0.6, 0, 0.3, 1}, "slider brightness");
    picker.rampControl()->setHue(0.25);
    picker.rampControl()->setSaturation(0.5);
    picker.controlValueDidChange(picker.rampControl());
    expectComponents({0.25, 0.5, 0.3, 1}, "ramp hue and saturation");
    // The slider, which now edits brightness, must be told the hue chosen on the ramp.
    EXPECT_NEAR(picker.hueBrightnessSlider()->hue(), 0.25, 1e-9);
}

TEST_F(ColourPickerTest, WriteBackIsGuardedButLaterChangesShow)
{
    const int before = target.writes;
    // The echo is green, so if it got through, the hue would jump from 0 to a third and the alpha
    // back to 1.
    target.echo = Color::colorWithSRGBRed(0, 1, 0, 1);
    picker.alphaSlider()->setDoubleValue(50);
    picker.controlValueDidChange(picker.alphaSlider());
    // Exactly one write: the echo must not start another one.
    EXPECT_EQ(target.writes, before + 1);
    // The guard has to be lowered again after the write, or the later change below would be
    // ignored too.
    EXPECT_FALSE(picker.isUpdatingModel());
    expectComponents({0, 1, 1, 0.5}, "the echo during the write is ignored");
    // Undo (or another editor) sets the colour afterwards: shown.
    picker.setColorGotFromTarget(Color::colorWithSRGBRed(0, 0, 1, 1));
    // Blue is 240 of 360 degrees, hence 2/3. The alpha of the new colour also replaces the 0.5 set
    // by the slider.
    expectComponents({2.0 / 3, 1, 1, 1}, "later change");
    // A missing colour changes nothing.
    picker.setColorGotFromTarget(std::nullopt);
    expectComponents({2.0 / 3, 1, 1, 1}, "no colour");
}

TEST_F(ColourPickerTest, DelegateHearsOfEveryWriteFirst)
{
    struct Delegate : DLColorPickerDelegate {
        PickerTestTarget* target;
        std::vector<int> writesSeen;
        // Notes how many writes the target had at the moment of the call, which shows the order of
        // notice and write.
        void willChangeColor(DLColorPickerController&) override { writesSeen.push_back(target->writes); }
    } delegate;
    delegate.target = &target;
    picker.setDelegate(&delegate);
    picker.alphaSlider()->setDoubleValue(10);
    picker.controlValueDidChange(picker.alphaSlider());
    picker.controlValueDidChange(picker.alphaSlider());
    // A delegate told before each write sees 0 and then 1; told afterwards it would see 1 and 2.
    // The leading 0 also shows that loading the picker wrote nothing.
    EXPECT_EQ(delegate.writesSeen, (std::vector<int>{0, 1}));
    // The delegate lives on this test's stack and the picker belongs to the fixture, so the
    // pointer is cleared before the delegate goes.
    picker.setDelegate(nullptr);
}

TEST_F(ColourPickerTest, EyedropperPickIsOpaque)
{
    // Starts with an alpha of 0.3, which the pick must replace with 1 because a pixel on the
    // screen has no transparency.
    picker.setColorComponents({0.1, 0.2, 0.3, 0.3});
    picker.magnifier()->setSampledColor(1, 0.5, 0);
    picker.userPickedColor(*picker.magnifier());
    // With red at 1, green at 0.5 and blue at 0 the hue is 60 · 0.5 = 30 degrees.
    expectComponents({30.0 / 360, 1, 1, 1}, "picked orange");
    EXPECT_NEAR(target.colour->alphaComponent(), 1, 1e-9);
}

// Every model's captions show whole: each is at least as wide as its text,
// centred over its field where the picker leaves room, and inside the
// picker ("HEX #RRGGBB" is wider than its field in a wide font).
TEST_F(ColourPickerTest, CaptionsShowWholeOverTheirFields)
{
    auto document = newDocument();
    picker.setDocument(document);
    for (int model = 0; model <= 6; ++model) {
        picker.updateColorModel(model);
        for (int i = 0; i < 4; ++i) {
            const QLabel* label = picker.componentLabels()[size_t(i)];
            // Asks whether the label would show if the picker were shown, since the view is never
            // put on the screen here. Captions hidden by the model are passed over.
            if (!label->isVisibleTo(picker.view()))
                continue;
            SCOPED_TRACE(testing::Message() << "model " << model << ", " << label->text().toStdString());
            EXPECT_GE(label->width(), label->sizeHint().width());
            EXPECT_GE(label->x(), 0);
            // QRect::right() is the last column inside, one less than x plus width, so 1 is added
            // to get the edge.
            EXPECT_LE(label->geometry().right() + 1, picker.view()->width());
            const double fieldMiddle = field(i)->frame().midX();
            // A label at x = 0 may have been stopped by the picker's left edge and is not expected
            // to be centred. QRect::center() rounds down: for columns 0 to 9 it gives 4 where the
            // middle is 5, hence the added half and the tolerance of 1.
            if (label->x() > 0)
                EXPECT_NEAR(label->geometry().center().x() + 0.5, fieldMiddle, 1);
        }
    }
}

// A caption wider than the whole picker (a very large interface font) is
// as wide as the picker and starts at its left edge, never outside it.
TEST_F(ColourPickerTest, ACaptionWiderThanThePickerFillsIt)
{
    auto document = newDocument();
    picker.setDocument(document);
    // The fonts are changed before the model is updated, since that update lays out the captions
    // with the new text widths.
    for (QLabel* label : picker.componentLabels()) {
        QFont font = label->font();
        font.setPixelSize(120);
        label->setFont(font);
    }
    picker.updateColorModel(DLColorModelHexadecimal);
    const QLabel* label = picker.componentLabels()[0];
    // Makes sure the font really is too wide for the picker; otherwise the geometry below would
    // prove nothing.
    ASSERT_GT(label->sizeHint().width(), picker.view()->width());
    EXPECT_EQ(label->geometry(), QRect(0, label->y(), picker.view()->width(), label->height()));
}

TEST_F(ColourPickerTest, FieldsShowTheModel)
{
    auto document = newDocument();
    picker.setDocument(document);
    picker.updateColorModel(3);
    picker.setColorComponents({0.5, 1, 1, 0.5});
    EXPECT_EQ(field(0)->typing().string(), QStringLiteral("#00FFFF"));
    // The number and its unit are separated by a thin space (U+2009), here and in the degrees
    // below.
    EXPECT_EQ(field(3)->typing().string(), QStringLiteral("50\u2009%"));
    EXPECT_TRUE(field(1)->isHidden());
    EXPECT_TRUE(field(2)->isHidden());
    // The hash field is 90 wide, taking room from the hidden second and third fields; in the other
    // model checked here it is 51.
    EXPECT_EQ(field(0)->frame().size.width, 90);
    EXPECT_TRUE(picker.alphaLabel()->isVisibleTo(picker.view()));
    EXPECT_EQ(picker.componentLabels()[0]->text(), QStringLiteral("HEX #RRGGBB"));
    // The strip shows the hash in its second slot, not the first, so the index differs from that
    // of the field.
    EXPECT_EQ(picker.stripLabels()[1], QStringLiteral("Hex"));
    EXPECT_EQ(picker.stripComponents()[1], QStringLiteral("#00FFFF"));

    picker.updateColorModel(2);
    EXPECT_FALSE(field(1)->isHidden());
    EXPECT_EQ(field(0)->frame().size.width, 51);
    // Half of 255 is 127.5, which rounds up to 128.
    EXPECT_EQ(field(3)->typing().string(), QStringLiteral("128"));
    EXPECT_EQ(picker.stripComponents()[3], QStringLiteral("128"));
    EXPECT_EQ(picker.componentLabels()[1]->text(), QStringLiteral("G"));

    // 2 → 6 → 2 shows the same values: the components are not rounded.
    picker.setColorComponents({0.123, 0.456, 0.789, 0.321});
    QStringList before;
    for (int i = 0; i < 4; ++i)
        before << field(i)->typing().string();
    picker.updateColorModel(6);
    // 0.123 · 360 = 44.28, shown as 44. The rounding belongs to the text alone.
    EXPECT_EQ(field(0)->typing().string(), QStringLiteral("44\u2009°"));
    picker.updateColorModel(2);
    QStringList after;
    for (int i = 0; i < 4; ++i)
        after << field(i)->typing().string();
    EXPECT_EQ(after, before);
}

TEST_F(ColourPickerTest, PastedTextSetsTheColour)
{
    auto document = newDocument();
    picker.setDocument(document);
    picker.updateColorModel(2);
    picker.setColorComponents({0.5, 0.5, 0.5, 0.5});
    // Pasted into the alpha field on purpose: three numbers still go to red, green and blue.
    picker.dispatchPastedString(QStringLiteral("255 0 0"), field(3));
    // The alpha is 128/255, about 0.502, and no longer the 0.5 set before: a paste reads the four
    // fields back, and the alpha field showed the rounded 128.
    expectComponents({0, 1, 1, 128.0 / 255}, "red, alpha as it was");

    // A single number changes just the field that received it, so red keeps its 255.
    picker.dispatchPastedString(QStringLiteral("128"), field(1));
    EXPECT_EQ(field(1)->typing().value(), 128);
    EXPECT_EQ(field(0)->typing().value(), 255);

    // In a decimal model the digits are glued to letters and yield no number, so the fields must
    // stay as they were.
    picker.dispatchPastedString(QStringLiteral("#FF8800"), field(0)); // nothing to take
    EXPECT_EQ(field(0)->typing().value(), 255);
    EXPECT_EQ(field(1)->typing().value(), 128);

    picker.updateColorModel(1);
    picker.dispatchPastedString(QStringLiteral("1 0 0 0.5"), field(0));
    expectComponents({0, 1, 1, 0.5}, "model 1 with alpha");

    picker.updateColorModel(3);
    picker.dispatchPastedString(QStringLiteral("#12"), field(0));
    EXPECT_EQ(field(0)->typing().value(), 18);
    // The text is padded to 000012, so the 18 ends up in the blue channel.
    EXPECT_NEAR(target.colour->srgbBlue(), 18 / 255.0, 1e-6);
}

TEST_F(ColourPickerTest, ModelChosenInOnePickerShowsInAnotherWhenItOpens)
{
    auto document = newDocument();
    picker.setDocument(document);
    // The second picker has its own target but shares the document, which is where the chosen
    // model is kept.
    PickerTestTarget otherTarget;
    DLColorPickerController other;
    other.setTarget(&otherTarget);
    other.setDocument(document);
    other.loadView();
    EXPECT_EQ(other.componentLabels()[0]->text(), QStringLiteral("R"));
    picker.updateColorModel(6);
    EXPECT_EQ(document->colorPickerColorModel(), 6);
    EXPECT_EQ(other.componentLabels()[0]->text(), QStringLiteral("R")); // not yet
    // Opening is the moment at which a picker reads the document's model again; until then it
    // keeps showing the old captions.
    other.colorPickerWillShow();
    EXPECT_EQ(other.componentLabels()[0]->text(), QStringLiteral("H"));
    // The entries of the pop-up carry the model number as their tag.
    EXPECT_EQ(other.colorFormatPopUp()->selectedTag(), 6);
    // And a new document starts from it.
    EXPECT_EQ(newDocument()->colorPickerColorModel(), 6);
}

TEST_F(ColourPickerTest, EscapeClosesThePopover)
{
    // The popover needs a view in a shown window to attach to.
    platform::ui::View window(Rect(0, 0, 300, 200));
    window.resize(300, 200);
    window.show();
    auto* anchor = new platform::ui::View(Rect(0, 0, 40, 20));
    window.addSubview(anchor);
    anchor->setFrame(Rect(10, 10, 40, 20));
    DLColorButton toggle(Rect(0, 0, 40, 20));
    // The picker keeps this button's state in step with the popover: on while it is open, off once
    // it closes, even if it was not closed through the button.
    picker.setPopoverToggleButton(&toggle);
    picker.togglePopover(anchor);
    ASSERT_TRUE(picker.popover() && picker.popover()->isShown());
    EXPECT_EQ(toggle.state(), platform::ui::ControlState::On);
    // Escape reaches the picker as a global notification, so no key event has to be sent to the
    // popover.
    NRVNotificationCenter::postGlobalNotificationName(QStringLiteral("DLEscapeObservingContext"));
    EXPECT_FALSE(picker.popover()->isShown());
    EXPECT_EQ(toggle.state(), platform::ui::ControlState::Off);
    // The button is local to this test and goes before the fixture's picker, so the picker must
    // let go of it first.
    picker.setPopoverToggleButton(nullptr);
}

// A row owning the picker destroys its target first; closing the popover
// then takes the focus from a field being typed in, which commits it. That
// commit must not reach the target any more.
TEST_F(ColourPickerTest, ClosingWhileAFieldIsTypedInWritesNothingToAGoneTarget)
{
    platform::ui::View window(Rect(0, 0, 300, 200));
    window.resize(300, 200);
    window.show();
    auto* anchor = new platform::ui::View(Rect(0, 0, 40, 20));
    window.addSubview(anchor);
    anchor->setFrame(Rect(10, 10, 40, 20));

    // Stands in for a destroyed target without being destroyed: the object stays alive, so a late
    // write can be counted instead of touching freed memory.
    struct GoneAwareTarget : PickerTestTarget {
        bool gone = false;
        int writesWhenGone = 0;
        void setPickerColor(const Color& c) override
        {
            writesWhenGone += gone ? 1 : 0;
            PickerTestTarget::setPickerColor(c);
        }
    } owned;
    // Created on the heap so that the test picks the moment of its destruction, while the popover
    // is still open.
    auto* owner = new DLColorPickerController;
    owner->setTarget(&owned);
    owner->loadView();
    owner->togglePopover(anchor);
    ASSERT_TRUE(owner->popover() && owner->popover()->isShown());
    DLNumberView* alpha = owner->componentTextFields()[3];
    // The commit under test happens on losing the focus, so the field must really have it.
    // Activation and focus arrive as events, which are processed before the assertion.
    alpha->window()->activateWindow();
    alpha->setFocus(Qt::MouseFocusReason);
    QCoreApplication::processEvents();
    ASSERT_TRUE(alpha->hasFocus());
    // Puts the field in the middle of typing: the 1 has been entered but not committed when the
    // picker is deleted.
    alpha->setBeingEdited(true);
    Event key = Event::key(EventType::KeyDown, platform::ui::KeyCode::Unknown, QStringLiteral("1"));
    alpha->keyDown(key);

    // Set before the delete, in the order a row goes through: first the target is gone, then the
    // picker closes its popover.
    owned.gone = true;
    delete owner;
    EXPECT_EQ(owned.writesWhenGone, 0);
}

// ---- magnifier -------------------------------------------------------------------------------

// A screen of known pixels: at (x, y) (device pixels) red x, green y, blue `blue`.
std::shared_ptr<platform::ui::BitmapScreenSampler> knownScreen(double scale, int blue)
{
    // The side in device pixels: 200 points make 400 pixels at scale 2. Red and green repeat after
    // 256 pixels, so a colour gives its position clearly below that, where the tests sample.
    const int side = int(200 * scale);
    platform::Bitmap screen(side, side, false);
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x)
            screen.setPixelRGBA8(x, y, {uint8_t(x % 256), uint8_t(y % 256), uint8_t(blue), 255});
    // The bitmap covers the same 200 by 200 points at either scale; just the number of pixels per
    // point changes.
    return std::make_shared<platform::ui::BitmapScreenSampler>(screen, QRect(0, 0, 200, 200), scale);
}

class ColourMagnifierTest : public ColourPickerTest {
protected:
    void TearDown() override
    {
        // The sampler is global, so the known screen is taken away before the next test can see
        // it.
        platform::ui::setScreenSampler(nullptr);
        ColourPickerTest::TearDown();
    }
};

TEST_F(ColourMagnifierTest, SamplesTheFramedPixelAtScaleOneAndTwo)
{
    struct Case {
        double scale;
        int expectedRed, expectedGreen;
    };
    // The mouse at (50, 40): the capture starts at (34, 24) points; the
    // sample is its column ⌊16·s⌋ and row ⌊16·s⌋ − 1.
    for (const Case& c : {Case{1, 50, 39}, Case{2, 100, 79}}) {
        // At scale 1 the pixel is column 34 + 16 = 50, row 24 + 15 = 39. At scale 2 the capture
        // starts at pixel (68, 48), so it is column 68 + 32 = 100, row 48 + 31 = 79.
        platform::ui::setScreenSampler(knownScreen(c.scale, 7));
        DLColorPickerMagnifier magnifier;
        // The window works on the magnifier it is given, which is declared first so that it
        // outlives the window.
        DLMagnifierWindow window(magnifier);
        window.updatePosition(QPoint(50, 40));
        // The capture is 32 points wide, with 16 of them to the left of the mouse, and so 64
        // pixels at scale 2.
        EXPECT_EQ(window.capturedImage().width(), int(32 * c.scale));
        EXPECT_EQ(window.finalBackingScaleFactor(), c.scale);
        EXPECT_NEAR(magnifier.r(), c.expectedRed / 255.0, 1e-9) << c.scale;
        EXPECT_NEAR(magnifier.g(), c.expectedGreen / 255.0, 1e-9) << c.scale;
        EXPECT_NEAR(magnifier.b(), 7 / 255.0, 1e-9) << c.scale;
        // The drawn lens shows the sampled pixel inside the spot square.
        const QImage drawn = window.renderedImage(1);
        const Rect spot = window.spotRect();
        // The spot is measured from the bottom of the window and the image from its top, so the
        // vertical position is flipped.
        const QRgb inSpot = drawn.pixel(int(spot.midX()), int(kDLMagnifierWindowSide - spot.midY()));
        EXPECT_TRUE(testsupport::pixelNear(inSpot, QColor(c.expectedRed, c.expectedGreen, 7), 3))
            << c.scale << " " << std::hex << inSpot;
    }
}

TEST_F(ColourMagnifierTest, LensStaysOnTheScreenNearItsEdges)
{
    struct Case {
        Rect screen; // in window coordinates
    };
    const Case cases[] = {
        {Rect(-500, -500, 2000, 2000)}, // far from the edges: 90 points to the lower right
        {Rect(-500, -500, 655, 2000)},  // the right edge 11 points right of the mouse
        {Rect(-500, 130, 2000, 2000)},  // the bottom edge 14 points below the mouse
        {Rect(-500, 130, 655, 2000)},   // a corner
    };
    for (const Case& c : cases) {
        // The mouse is at (144, 144) in window coordinates and y grows upwards. A right edge at
        // −500 + 655 = 155 is thus 11 points away, and a bottom edge at 130 is 14 points below.
        const Point origin = DLMagnifierLensOrigin(c.screen);
        EXPECT_GE(origin.x, c.screen.minX());
        EXPECT_LE(origin.x + kDLMagnifierLensSide, c.screen.maxX());
        EXPECT_GE(origin.y, c.screen.minY());
        EXPECT_LE(origin.y + kDLMagnifierLensSide, c.screen.maxY());
        // The origin must be a whole number, so that the lens does not fall between points.
        EXPECT_EQ(origin.x, std::round(origin.x));
    }
    // With room on all sides the lens centre lies 90 points away on the diagonal, about 63.64
    // along each axis; 52 is taken off to get from the centre to the corner. That gives 155.64 and
    // 28.36, rounded to (156, 28).
    EXPECT_EQ(DLMagnifierLensOrigin(cases[0].screen), Point(std::round(144 + 90 / std::sqrt(2.0) - 52),
                                                            std::round(144 - 90 / std::sqrt(2.0) - 52)));
}

TEST_F(ColourMagnifierTest, EscapeChangesNothingAndClickPicksOpaque)
{
    // Installed before the magnifier opens, so that it samples known pixels instead of the real
    // screen.
    platform::ui::setScreenSampler(knownScreen(1, 200));
    picker.setColorComponents({0.1, 0.2, 0.3, 0.4});
    const DLColorComponents before = picker.colorComponents();
    const int writes = target.writes;

    picker.openMagnifierPicker();
    ASSERT_TRUE(picker.magnifier()->isOpen());
    EXPECT_EQ(picker.eyedropperButton()->state(), platform::ui::ControlState::On);
    Event escape = Event::key(EventType::KeyDown, platform::ui::KeyCode::Escape, QString(QChar(27)));
    picker.magnifier()->magnifierWindow()->keyDown(escape);
    EXPECT_FALSE(picker.magnifier()->isOpen());
    EXPECT_EQ(picker.eyedropperButton()->state(), platform::ui::ControlState::Off);
    // Compared exactly: cancelling must leave the components alone, not write back an equal colour
    // that went through a conversion.
    EXPECT_EQ(picker.colorComponents(), before);
    EXPECT_EQ(target.writes, writes);

    picker.openMagnifierPicker();
    DLMagnifierWindow* window = picker.magnifier()->magnifierWindow();
    // The capture now starts at (104, 44), so the sampled pixel is column 120, row 44 + 15 = 59,
    // which is where the expected red and green come from.
    window->updatePosition(QPoint(120, 60));
    Event down = Event::mouse(EventType::LeftMouseDown, Point(144, 144));
    Event up = Event::mouse(EventType::LeftMouseUp, Point(144, 144));
    window->mouseDown(down);
    window->mouseUp(up);
    // The window is still asked after the pick although the magnifier no longer counts as open: it
    // stays alive for a while to show the picked spot.
    EXPECT_TRUE(window->showsPickedSpotOnly());
    EXPECT_FALSE(picker.magnifier()->isOpen());
    EXPECT_EQ(picker.eyedropperButton()->state(), platform::ui::ControlState::Off);
    ASSERT_TRUE(target.colour);
    EXPECT_NEAR(target.colour->srgbRed(), 120 / 255.0, 1e-6);
    EXPECT_NEAR(target.colour->srgbGreen(), 59 / 255.0, 1e-6);
    EXPECT_NEAR(target.colour->srgbBlue(), 200 / 255.0, 1e-6);
    // The alpha was 0.4 before; the pick makes it 1.
    EXPECT_EQ(target.colour->alphaComponent(), 1);
}

// ---- the inspector's fill row ---------------------------------------------------------------

TEST_F(ColourPickerTest, FillRowChangesTheRectanglesColourWithUndo)
{
    auto document = newDocument();
    auto canvas = document->allCanvases().front();
    auto panel = std::make_shared<DLInspectorViewController>();
    panel->setDocument(document);
    panel->loadView();
    auto rectangle = DLGraphic::graphicWithCanvas<DLRectangle>(canvas);
    // Adding, placing and selecting the rectangle are bracketed as one set of changes, so the
    // panel has a selected rectangle to work on when it ends.
    canvas->beginChanges();
    canvas->rootGroup()->addGraphic(rectangle);
    place(*rectangle, Rect(10, 10, 40, 30));
    DLCanvas::GraphicSet selection;
    selection.insert(rectangle);
    canvas->setSelection(selection);
    canvas->endChanges();
    // Kept to compare by identity: the first edit must replace this object and the last undo must
    // bring the same one back.
    const auto gray = rectangle->fill();

    auto* section = panel->inspectorNamed(QStringLiteral("DLFillSettingsInspector"));
    ASSERT_TRUE(section && section->view());
    auto* button = section->view()->findChild<DLColorButton*>(QStringLiteral("fill"));
    ASSERT_TRUE(button);
    // The picker is found as a child of its colour button; the row offers no accessor here.
    auto* rowPicker = button->findChild<DLColorPickerController*>();
    ASSERT_TRUE(rowPicker);
    // Closes the undo group holding the set-up, or undoing the first edit would take the rectangle
    // away as well.
    document->undoManager().endAutomaticGrouping();

    button->performClick(); // opens the picker on the selection
    EXPECT_EQ(rowPicker->color().srgbComponents().red, std::dynamic_pointer_cast<DLColor>(gray)->nsColor().srgbRed());
    rowPicker->updateColorModel(2);
    rowPicker->dispatchPastedString(QStringLiteral("255 0 0"), rowPicker->componentTextFields()[0]);
    auto fill = std::dynamic_pointer_cast<DLColor>(rectangle->fill());
    ASSERT_TRUE(fill);
    EXPECT_NE(fill, gray); // the shared grey is left alone
    EXPECT_NEAR(fill->nsColor().srgbRed(), 1, 1e-6);
    EXPECT_NEAR(fill->nsColor().srgbGreen(), 0, 1e-6);
    EXPECT_TRUE(testsupport::pixelNear(button->renderedImage(1).pixel(22, 11), QColor(255, 0, 0), 3));
    // Ends the first edit's group, so that the two pastes become separate undo steps.
    document->undoManager().endAutomaticGrouping();
    // A second edit changes the rectangle's own colour, no new one.
    rowPicker->dispatchPastedString(QStringLiteral("0 0 255"), rowPicker->componentTextFields()[0]);
    // The same object as after the first edit: the rectangle now has a colour of its own, which
    // can be changed in place.
    EXPECT_EQ(rectangle->fill(), fill);
    EXPECT_NEAR(fill->nsColor().srgbBlue(), 1, 1e-6);

    // Undo: first the second edit, then the new colour.
    document->undoManager().endAutomaticGrouping();
    document->undoManager().undo();
    EXPECT_EQ(rectangle->fill(), fill);
    // The first undo takes the blue back to red inside the same colour object.
    EXPECT_NEAR(fill->nsColor().srgbRed(), 1, 1e-6);
    document->undoManager().undo();
    // The second undo puts back the original object, not a copy with equal values.
    EXPECT_EQ(rectangle->fill(), gray);
    rowPicker->togglePopover(nullptr);
}

} // namespace

// The touch-bar strip mirrors the fields, shows the colour on its item,
// thumbnail and magnifier button, writes a colour picked there back to the
// target, and its magnifier button opens and closes the magnifier.
TEST_F(ColourMagnifierTest, TouchBarMirrorsAndDrivesThePicker)
{
    auto document = newDocument();
    picker.setDocument(document);
    auto bar = picker.makeTouchBar();
    ASSERT_TRUE(bar);
    // Asking again returns the same bar, so its widgets can be held on to between calls.
    EXPECT_EQ(picker.makeTouchBar(), bar);
    EXPECT_EQ(bar->defaultItemIdentifiers().size(), 4u);
    ASSERT_TRUE(picker.touchBarColorPicker());
    ASSERT_TRUE(picker.touchBarMagnifierButton());
    ASSERT_TRUE(picker.touchBarThumbnailView());

    struct Case {
        int model;
        std::array<QString, 4> components;
        std::array<QString, 4> labels;
    };
    // The hexadecimal model uses the two middle slots and leaves the outer ones empty; the byte
    // model fills the four in order. The components are cyan at half alpha in both cases.
    const Case cases[] = {
        {3, {QString(), QStringLiteral("#00FFFF"), QStringLiteral("50\u2009%"), QString()},
         {QString(), QStringLiteral("Hex"), picker.alphaLabel()->text(), QString()}},
        {2, {QStringLiteral("0"), QStringLiteral("255"), QStringLiteral("255"), QStringLiteral("128")},
         {QStringLiteral("R"), QStringLiteral("G"), QStringLiteral("B"), picker.componentLabels()[3]->text()}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.model);
        picker.updateColorModel(c.model);
        picker.setColorComponents({0.5, 1, 1, 0.5});
        for (size_t i = 0; i < 4; ++i) {
            ASSERT_TRUE(picker.touchBarComponentFields()[i]);
            ASSERT_TRUE(picker.touchBarLabels()[i]);
            EXPECT_EQ(picker.touchBarComponentFields()[i]->text(), c.components[i]) << i;
            EXPECT_EQ(picker.touchBarLabels()[i]->text(), c.labels[i]) << i;
        }
    }
    EXPECT_EQ(picker.touchBarColorPicker()->color(), picker.color());
    EXPECT_FALSE(picker.touchBarThumbnailView()->pixmap().isNull());
    EXPECT_FALSE(picker.touchBarMagnifierButton()->icon().isNull());
    // Taken as an image before the colour changes, to compare the drawn pixels rather than the
    // widget.
    const QImage before = picker.touchBarThumbnailView()->pixmap().toImage();
    picker.setColorComponents({0, 0, 0, 1});
    EXPECT_NE(picker.touchBarThumbnailView()->pixmap().toImage(), before) << "the thumbnail follows the colour";

    // A colour picked on the strip is the picker's and the target's.
    const int writes = target.writes;
    // A pick on the strip goes through the picker like any other edit, so it makes exactly one
    // write and the picker's components follow.
    picker.touchBarColorPicker()->pickColor(Color::colorWithSRGBRed(0, 0, 1, 1));
    EXPECT_EQ(target.writes, writes + 1);
    ASSERT_TRUE(target.colour);
    EXPECT_NEAR(target.colour->srgbBlue(), 1, 1e-9);
    expectComponents({240.0 / 360, 1, 1, 1}, "picked on the strip");
    // Model 2 is still chosen from the last case above, so the third slot shows blue as a byte.
    EXPECT_EQ(picker.touchBarComponentFields()[2]->text(), QStringLiteral("255"));

    // The strip's magnifier button opens the magnifier, on and marked;
    // pressing it again closes it and clears both.
    platform::ui::setScreenSampler(knownScreen(1, 200));
    auto* button = picker.touchBarMagnifierButton();
    EXPECT_TRUE(button->press());
    ASSERT_TRUE(picker.magnifier()->isOpen());
    EXPECT_TRUE(button->isOn());
    EXPECT_TRUE(button->isBezelHighlighted());
    // Just the button that opened the magnifier is marked; the eyedropper button in the picker
    // stays off.
    EXPECT_NE(picker.eyedropperButton()->state(), platform::ui::ControlState::On);
    EXPECT_TRUE(button->press());
    EXPECT_FALSE(picker.magnifier()->isOpen());
    EXPECT_FALSE(button->isOn());
    EXPECT_FALSE(button->isBezelHighlighted());
    // Opened from the eyedropper, the magnifier still switches the strip's button off on closing.
    picker.openMagnifierPicker();
    // Switched on by hand, so that there is something for the closing to clear.
    button->setOn(true);
    picker.magnifier()->closeMagnifier();
    EXPECT_FALSE(button->isOn());
}
