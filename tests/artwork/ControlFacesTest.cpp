/*
 * Checks the control faces and pictures drawn by DLLooksmith by rendering them into bitmaps and
 * reading pixels back. Several tests hand a table of cases to checkControlCases, which renders
 * each case at both scales and passes its probes to controlProbeFailure; an empty string means
 * that the probe held. Where single points can't settle the question, tests compare whole bitmaps,
 * or measure how far some ink reaches with controlInkBox and controlRunLength. Coordinates are in
 * points with y counted up from the bottom, while bitmap rows count down from the top, so code
 * that walks the pixels has to flip y.
 */
#include "artwork/DLLooksmith.h"
#include "platform/Bitmap.h"
#include "platform/Color.h"
#include "platform/Context.h"
#include "support/ArtworkProbeSupport.h"

#include <gtest/gtest.h>

#include <QString>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

using platform::Color;
using platform::Point;
using platform::Rect;
using platform::Size;
using testsupport::artworkProbeMismatch;
using testsupport::probeArtwork;
using testsupport::renderArtwork;

namespace {

// Probes are given in points, so the same table serves both scales; a point simply lands on a
// different pixel at 2.
constexpr double kControlScales[] = {1.0, 2.0};

// What a probe expects at a point: a colour, or that nothing (or something)
// is drawn there.
struct ControlProbe {
    Point point;
    // Clear accepts a trace of alpha, and NotColour holds exactly when the matching Colour probe
    // would fail.
    enum Kind { Colour, Clear, NotColour } kind;
    Color colour = Color::clearColor();
    // A larger value loosens a Colour probe but tightens a NotColour one, which then has to be
    // further away from the colour.
    int tolerance = 3;
};

ControlProbe controlColourAt(Point point, const Color& colour, int tolerance = 3)
{
    return {point, ControlProbe::Colour, colour, tolerance};
}
ControlProbe controlClearAt(Point point)
{
    // The colour and tolerance keep their member defaults; the Clear check reads neither.
    return {point, ControlProbe::Clear};
}
// The default is ten times that of controlColourAt, so a pixel merely close to the unwanted colour
// fails as well.
ControlProbe controlNotColourAt(Point point, const Color& colour, int tolerance = 30)
{
    return {point, ControlProbe::NotColour, colour, tolerance};
}

// Empty when the probe holds, otherwise what was found.
std::string controlProbeFailure(const testsupport::ArtworkRendering& rendering, const ControlProbe& probe)
{
    // Serves the Clear check and the alpha quoted in the messages; the colour kinds probe again
    // through artworkProbeMismatch.
    const platform::RGBA8 got = probeArtwork(rendering, probe.point);
    const std::string where = "(" + std::to_string(probe.point.x) + ", " + std::to_string(probe.point.y) + ") at "
        + std::to_string(rendering.scale) + "×: alpha " + std::to_string(int(got.a));
    switch (probe.kind) {
    case ControlProbe::Colour:
        return artworkProbeMismatch(rendering, probe.point, probe.colour, probe.tolerance);
    case ControlProbe::Clear:
        // Up to 8 of 255 passes, so a faint antialiased fringe still counts as nothing drawn.
        return got.a <= 8 ? std::string() : "expected nothing drawn at " + where;
    case ControlProbe::NotColour:
        // The sense is inverted here: an empty mismatch means the unwanted colour was found, and
        // that is the failure.
        return artworkProbeMismatch(rendering, probe.point, probe.colour, probe.tolerance).empty()
            ? "unexpected colour at " + where
            : std::string();
    }
    // Reached only if kind holds a value outside the enumerators; such a probe counts as held.
    return {};
}

struct ControlCase {
    const char* name;
    Size canvas;
    // Called once for each scale, so it must draw the same thing each time and must not use up
    // anything it captures.
    std::function<void()> draw;
    std::vector<ControlProbe> probes;
};

// Uses EXPECT rather than ASSERT, so one failing probe doesn't hide the others of the same case or
// the cases after it.
void checkControlCases(const std::vector<ControlCase>& cases)
{
    for (const ControlCase& test : cases)
        for (const double scale : kControlScales) {
            SCOPED_TRACE(std::string(test.name) + " at " + std::to_string(scale) + "×");
            // One rendering serves all the probes of a case at this scale.
            const auto rendering = renderArtwork(test.canvas, scale, test.draw);
            for (const ControlProbe& probe : test.probes) {
                const std::string failure = controlProbeFailure(rendering, probe);
                EXPECT_TRUE(failure.empty()) << failure;
            }
        }
}

// The colour `overlay` makes of the opaque `base` when drawn over it.
Color overlaidColour(const Color& base, const Color& overlay)
{
    // Both colours are taken as sRGB components so that they are mixed in one colour space,
    // whichever way they were made.
    const platform::RGBA b = base.srgbComponents(), o = overlay.srgbComponents();
    // Source-over on an opaque base: a black overlay of alpha 0.25 would turn a component of 0.8
    // into 0.8 × 0.75 = 0.6. The result is opaque, hence the alpha of 1 below.
    const auto mix = [&](double bc, double oc) { return bc * (1 - o.alpha) + oc * o.alpha; };
    return Color::colorWithSRGBRed(mix(b.red, o.red), mix(b.green, o.green), mix(b.blue, o.blue), 1);
}

} // namespace

TEST(ControlFaces, FixedSizeControlsIgnoreALargerFrame)
{
    // Knob and circular slider sit at the frame's lower left, the stepper at
    // its upper left, whatever the frame's size.
    struct Case {
        const char* name;
        std::function<void(const Rect&)> draw;
        // The control's natural size, placed where it lands in the 40 × 40 frame. For the stepper
        // y is 21, because 21 + 19 = 40 puts its top edge on the frame's top.
        Rect ownFrame;
    };
    const Case cases[] = {
        {"slider knob", [](const Rect& f) { DLLooksmith::drawSliderKnobWithFrame(f, true); }, Rect(0, 0, 13, 13)},
        {"circular slider", [](const Rect& f) { DLLooksmith::drawCircularSliderWithFrame(f, false, 30); },
         Rect(0, 0, 23, 23)},
        {"stepper", [](const Rect& f) { DLLooksmith::drawStepperWithFrame(f, false, true); }, Rect(0, 21, 11, 19)},
    };
    for (const Case& test : cases)
        for (const double scale : kControlScales) {
            SCOPED_TRACE(test.name);
            // Both renderings use the same canvas and differ only in the frame passed, so their
            // bitmaps can be compared pixel for pixel.
            const auto large = renderArtwork({40, 40}, scale, [&] { test.draw(Rect(0, 0, 40, 40)); });
            const auto own = renderArtwork({40, 40}, scale, [&] { test.draw(test.ownFrame); });
            EXPECT_TRUE(large.bitmap.hasSamePixels(own.bitmap)) << scale;
        }
}

TEST(ControlFaces, SignsAndOverlaysFollowTheirFlags)
{
    // Read from DLLooksmith rather than written out, so a change of palette moves the expectation
    // with it. The plate below is a literal and has to be changed by hand.
    const Color symbol = DLLooksmith::buttonSymbolColor();
    const Color border = DLLooksmith::borderColor();
    const Color plate = Color::colorWithRed(0.835, 0.835, 0.835, 1);
    // On the tick's short stroke, which runs down to its lowest point
    // (7, 5); the long stroke rises to the upper right, above the middle.
    const Point tick{5.25, 6.75}, tickBottom{7, 5.5}, tickRise{11, 11}, underTick{11, 4};
    const auto checkbox = [](bool highlighted, bool pressed) {
        // Captures by value because the returned closure runs after the outer lambda has returned
        // and its parameters are gone.
        return [=] { DLLooksmith::drawCheckboxWithFrame(Rect(0, 0, 14, 14), highlighted, pressed); };
    };
    const auto plainPopUp = [](bool highlighted, bool hovered) {
        return [=] { DLLooksmith::drawPlainPopUpButtonWithFrame(Rect(0, 0, 60, 20), highlighted, hovered); };
    };
    // A ticked box must be within 40 of black at the tick, and an unticked one more than 90 away,
    // so no single pixel can pass as both.
    const Color black = Color::blackColor();
    // Cases come in pairs that tell states apart. Each slider angle expects the knob at its own
    // place and not at the other's: a quarter turn clockwise from the bottom leads to the left.
    // The plain pop-up stays clear until hovered, even when highlighted, and the highlight then
    // darkens the plate as overlaidColour predicts. The arrows are probed 2.5 points either side
    // of the middle, with a gap between them. Plus and minus share the bar at (10, 10) and differ
    // at (10, 7.5). For the pressed stepper half a tolerance of 3 suffices, as any visible change
    // of the symbol colour counts.
    checkControlCases({
        // The knob starts 7 points below the centre (11.5, 11.5) and turns clockwise.
        {"circular slider at 0", {23, 23},
         [] { DLLooksmith::drawCircularSliderWithFrame(Rect(0, 0, 23, 23), false, 0); },
         {controlColourAt({11.5, 2.5}, border, 12), controlNotColourAt({2.5, 11.5}, border)}},
        {"circular slider at 90", {23, 23},
         [] { DLLooksmith::drawCircularSliderWithFrame(Rect(0, 0, 23, 23), false, 90); },
         {controlColourAt({2.5, 11.5}, border, 12), controlNotColourAt({11.5, 2.5}, border)}},
        {"checkbox", {14, 14}, checkbox(false, false), {controlNotColourAt(tick, black, 90)}},
        {"checkbox highlighted", {14, 14}, checkbox(true, false), {controlNotColourAt(tick, black, 90)}},
        {"checkbox ticked", {14, 14}, checkbox(false, true),
         {controlColourAt(tick, black, 40), controlColourAt(tickBottom, black, 60), controlColourAt(tickRise, black, 60),
          controlNotColourAt(underTick, black, 90)}},
        {"checkbox ticked, highlighted", {14, 14}, checkbox(true, true), {controlColourAt(tick, black, 40)}},
        {"plain pop-up", {60, 20}, plainPopUp(false, false), {controlClearAt({5, 10})}},
        {"plain pop-up highlighted", {60, 20}, plainPopUp(true, false), {controlClearAt({5, 10})}},
        {"plain pop-up hovered", {60, 20}, plainPopUp(false, true), {controlColourAt({5, 10}, plate)}},
        {"plain pop-up hovered, highlighted", {60, 20}, plainPopUp(true, true),
         {controlColourAt({5, 10}, overlaidColour(plate, DLLooksmith::darkHighlightOverlay()))}},
        {"pop-up arrows", {100, 20}, [] { DLLooksmith::drawPopUpButtonWithFrame(Rect(0, 0, 100, 20), false); },
         {controlColourAt({91.5, 7.5}, symbol), controlColourAt({91.5, 12.5}, symbol), controlNotColourAt({91.5, 10}, symbol)}},
        {"round plus", {20, 20}, [] { DLLooksmith::drawRoundPlusButtonWithFrame(Rect(0, 0, 20, 20), false); },
         {controlColourAt({10, 7.5}, symbol), controlColourAt({10, 10}, symbol)}},
        {"round minus", {20, 20}, [] { DLLooksmith::drawRoundMinusButtonWithFrame(Rect(0, 0, 20, 20), false); },
         {controlNotColourAt({10, 7.5}, symbol), controlColourAt({10, 10}, symbol)}},
        {"stepper bottom pressed", {11, 19}, [] { DLLooksmith::drawStepperWithFrame(Rect(0, 0, 11, 19), false, true); },
         {controlColourAt({5.5, 14}, symbol), controlNotColourAt({5.5, 4.5}, symbol, 3)}},
    });
}

TEST(ControlFaces, ConnectionDotAndCloseSymbolByState)
{
    const Color white = Color::whiteColor();
    // Curved 1-point strokes on pixel edges leave a little antialiasing.
    const Point ringBottom{7, 2.5}, centre{7, 7}, insideRing{7, 4.2};
    // The three flags are copied into the closure, so each table entry below keeps its own state.
    const auto dot = [](bool hovered, bool pressed, bool connected) {
        return [=] { DLLooksmith::drawConnectionDotWithFrame(Rect(0, 0, 14, 14), hovered, pressed, connected); };
    };
    const auto close = [](bool highlighted, bool valid) {
        return [=] { DLLooksmith::drawConnectionCloseSymbolWithFrame(Rect(0, 0, 14, 14), highlighted, valid); };
    };
    // The ring and the centre are probed separately because the flags act on them separately:
    // pressing turns the ring white, and the centre turns white only if connected as well.
    // Hovering fills the centre with the connection colour even when not connected. The close
    // symbol changes its disc colour with validity, while its cross stays white.
    checkControlCases({
        {"dot at rest", {14, 14}, dot(false, false, false),
         {controlColourAt(ringBottom, DLLooksmith::separatorColor(), 14), controlNotColourAt(centre, DLLooksmith::borderColor(), 6)}},
        {"dot connected", {14, 14}, dot(false, false, true), {controlColourAt(centre, DLLooksmith::borderColor(), 3)}},
        // Pressed: the ring's fill is clear (only the faint inner shadow
        // shows), the ring white, the centre white when connected.
        {"dot pressed", {14, 14}, dot(false, true, false),
         {controlColourAt(ringBottom, white, 14), controlNotColourAt(centre, white, 40)}},
        {"dot pressed, connected", {14, 14}, dot(false, true, true),
         {controlColourAt(ringBottom, white, 14), controlColourAt(centre, white, 3)}},
        {"dot hovered", {14, 14}, dot(true, false, false),
         {controlColourAt(ringBottom, DLLooksmith::buttonSymbolColor(), 14), controlColourAt(centre, DLLooksmith::connectionColor())}},
        {"close valid", {14, 14}, close(false, true),
         {controlColourAt({7, 3.5}, DLLooksmith::connectionColor()), controlColourAt(centre, white, 8)}},
        {"close invalid", {14, 14}, close(false, false),
         {controlColourAt({7, 3.5}, DLLooksmith::invalidColor()), controlColourAt(centre, white, 8)}},
    });
    // The pressed ring's fill is clear where the unpressed one is a white veil.
    for (const double scale : kControlScales) {
        // Compared by alpha here because controlClearAt accepts no more than 8, which the pressed
        // dot's inner shadow may exceed. The probe at (7, 4.2) lies between the ring's bottom at
        // 2.5 and the centre at 7, clear of both.
        const auto rest = renderArtwork({14, 14}, scale, dot(false, false, false));
        const auto pressed = renderArtwork({14, 14}, scale, dot(false, true, false));
        EXPECT_GT(probeArtwork(rest, insideRing).a, 150) << scale;
        EXPECT_LT(probeArtwork(pressed, insideRing).a, 40) << scale;
    }
}

namespace {

// The rows (in points from the bottom) and columns holding white title ink.
struct ControlInkBox {
    // The limits start inverted, so the first ink pixel replaces all four, and a box that never
    // met ink keeps maxY below minY.
    double minY = 1e9, maxY = -1e9, minX = 1e9, maxX = -1e9;
    // A single row of ink has equal limits and is not empty, although its height is 0.
    bool empty() const { return maxY < minY; }
    // Measured between pixel centres, so it is one pixel less than the full extent of the ink. For
    // an empty box it is hugely negative, never 0.
    double height() const { return maxY - minY; }
};

// The caller decides what counts as ink; the scan covers the whole bitmap, so isInk must also
// reject the control's own fill and borders.
ControlInkBox controlInkBox(const testsupport::ArtworkRendering& rendering, const std::function<bool(platform::RGBA8)>& isInk)
{
    ControlInkBox box;
    for (int y = 0; y < rendering.bitmap.height(); ++y)
        for (int x = 0; x < rendering.bitmap.width(); ++x)
            if (isInk(rendering.bitmap.pixelRGBA8(x, y))) {
                // Row 0 is the top row, so y is flipped, and the half moves to the pixel's centre.
                // In a bitmap 80 rows high at scale 2, row 0 gives (79 + 0.5) / 2 = 39.75 points.
                const double py = (rendering.bitmap.height() - 1 - y + 0.5) / rendering.scale;
                const double px = (x + 0.5) / rendering.scale;
                box.minY = std::min(box.minY, py);
                box.maxY = std::max(box.maxY, py);
                box.minX = std::min(box.minX, px);
                box.maxX = std::max(box.maxX, px);
            }
    return box;
}

} // namespace

TEST(ControlFaces, PushButtonTitleSizeIsHalfTheBoundsHeightRoundedAwayFromZero)
{
    // "H" in white: its ink height follows the font size, so bounds 25 high
    // (12.5, rounded up to 13) write it as tall as bounds 26 high, taller
    // than bounds 24 high (12).
    const auto titleHeight = [](double boundsHeight) {
        const auto rendering = renderArtwork({115, 40}, 2, [&] {
            DLLooksmith::drawSystemColoredButtonWithTitle(QStringLiteral("H"), false, Rect(0, 5, 115, boundsHeight));
        });
        // Ink must be opaque with both red and blue high, which a saturated red or blue fill is
        // not.
        return controlInkBox(rendering, [](platform::RGBA8 p) { return p.a > 200 && p.r > 220 && p.b > 220; }).height();
    };
    const double at24 = titleHeight(24), at25 = titleHeight(25), at26 = titleHeight(26);
    // Also shows that a title was found at all: the equality below would hold for two missing
    // titles, both with the height of an empty box.
    EXPECT_GT(at24, 0);
    EXPECT_EQ(at25, at26);
    EXPECT_GT(at25, at24);
    // No title, and a bounds too flat for any font, draw the button alone.
    for (const QString& title : {QString(), QStringLiteral("")}) {
        // Run for a null and for an empty string, on bounds of a height at which the H above does
        // leave ink.
        const auto none = renderArtwork({115, 25}, 1, [&] {
            DLLooksmith::drawSystemColoredButtonWithTitle(title, false, Rect(0, 0, 115, 25));
        });
        EXPECT_TRUE(controlInkBox(none, [](platform::RGBA8 p) { return p.a > 200 && p.r > 220 && p.b > 220; }).empty());
    }
    // The result is not inspected; the case passes when the call returns. Half of -3 is -1.5,
    // which rounds away from zero to -2, no usable font size.
    renderArtwork({115, 25}, 1, [] {
        DLLooksmith::drawSystemColoredButtonWithTitle(QStringLiteral("OK"), true, Rect(0, 0, 115, -3));
    });
}

TEST(ControlFaces, TextFieldLabelsHangFromTheTopOfTheirRowUnclipped)
{
    // Frame 80 × 40: the labels' 15-point row is y 20 to 35, inset by 5.
    const auto labelInk = [](const QString& label, const QString& right) {
        const auto rendering = renderArtwork({80, 40}, 2, [&] {
            DLLooksmith::drawTextfieldWithFrame(Rect(0, 0, 80, 40), label, right);
        });
        // The same field with both labels null, at the same size and scale, so any pixel that
        // differs was put there by a label.
        const auto bare = renderArtwork({80, 40}, 2, [&] {
            DLLooksmith::drawTextfieldWithFrame(Rect(0, 0, 80, 40), QString(), QString());
        });
        // Ink is where the rendering differs from the bare field.
        ControlInkBox box;
        for (int y = 0; y < rendering.bitmap.height(); ++y)
            for (int x = 0; x < rendering.bitmap.width(); ++x)
                if (rendering.bitmap.pixelRGBA8(x, y) != bare.bitmap.pixelRGBA8(x, y)) {
                    // The 2 is the scale given to renderArtwork above; the two have to change
                    // together.
                    const double py = (rendering.bitmap.height() - 1 - y + 0.5) / 2;
                    const double px = (x + 0.5) / 2;
                    box.minY = std::min(box.minY, py);
                    box.maxY = std::max(box.maxY, py);
                    box.minX = std::min(box.minX, px);
                    box.maxX = std::max(box.maxX, px);
                }
        return box;
    };
    const ControlInkBox left = labelInk(QStringLiteral("W"), QString());
    // Stops here because the empty box's limits, -1e9 and 1e9, would slip through some of the
    // comparisons below.
    ASSERT_FALSE(left.empty());
    EXPECT_GT(left.maxY, 30);  // hanging from the top (35), not centred (27.5)
    EXPECT_LE(left.maxY, 35);
    // The label starts at the inset of 5; the bound below leaves 3 points for the blank margin at
    // the left of the glyph.
    EXPECT_GE(left.minX, 5);
    EXPECT_LT(left.minX, 8);
    const ControlInkBox right = labelInk(QString(), QStringLiteral("pt"));
    ASSERT_FALSE(right.empty());
    // The right inset ends the row at 80 - 5 = 75, so the unit must finish within the last 5
    // points before it.
    EXPECT_LE(right.maxX, 75);
    EXPECT_GT(right.maxX, 70);
    // A second line runs below the row: nothing clips it.
    const ControlInkBox twoLines = labelInk(QStringLiteral("W\nW"), QString());
    // The row's lower edge is at y 20, so ink below it can only come from the second line.
    EXPECT_LT(twoLines.minY, 20);
    // With a null left label only the unit is drawn, at the right.
    EXPECT_GT(right.minX, 50);
}

namespace {

// Distance in points from `centre` along +x to where `inside` stops holding,
// scanning at the rendering's resolution.
double controlRunLength(const testsupport::ArtworkRendering& rendering, Point centre,
                 const std::function<bool(platform::RGBA8)>& inside)
{
    // One pixel, in points. Results are therefore multiples of this step, and callers must allow
    // for that.
    const double step = 1 / rendering.scale;
    double distance = 0;
    // Samples fall in the middle of each step: at scale 2 they lie 0.25, 0.75 and 1.25 points from
    // the centre. The limit of 20 ends the scan if the predicate never fails, and a first sample
    // that fails gives 0.
    while (distance < 20 && inside(probeArtwork(rendering, {centre.x + distance + step / 2, centre.y})))
        distance += step;
    return distance;
}

} // namespace

TEST(ControlPictures, HighlightedLinearityMarkerGrowsEachSquareAboutTheSameCentre)
{
    const Color red = Color::colorWithSRGBRed(1, 0, 0, 1);
    const auto isRed = [](platform::RGBA8 p) { return p.a > 200 && p.r > 200 && p.g < 90; };
    // Leaves green unchecked so that the run carries on from the red square through the white one
    // around it.
    const auto isRedOrWhite = [](platform::RGBA8 p) { return p.a > 200 && p.r > 200; };
    struct Squares {
        // Half-diagonals in points from the shared centre: inner to the end of the red, outer to
        // the end of the white.
        double inner, outer;
    };
    const auto measure = [&](bool highlighted, double scale) {
        // Only the left and top of the frame count: (0, 30) here.
        const auto a = renderArtwork({30, 30}, scale, [&] {
            DLLooksmith::drawLinearityStopWithFrame(Rect(0, 0, 30, 30), red, highlighted);
        });
        // Its top is 12 + 18 = 30 and its left 0, as in the frame above, while the width, height
        // and bottom differ. Equal pixels show that those three play no part.
        const auto b = renderArtwork({30, 30}, scale, [&] {
            DLLooksmith::drawLinearityStopWithFrame(Rect(0, 12, 5, 18), red, highlighted);
        });
        EXPECT_TRUE(a.bitmap.hasSamePixels(b.bitmap));
        const Point centre{10, 21};
        // If the centre were not red, the inner run would be 0 and the differences taken from it
        // meaningless.
        EXPECT_TRUE(isRed(probeArtwork(a, centre)));
        return Squares{controlRunLength(a, centre, isRed), controlRunLength(a, centre, isRedOrWhite)};
    };
    // The squares stand on a corner: each half-diagonal grows by √2.
    for (const double scale : {1.0, 2.0, 8.0}) {
        SCOPED_TRACE(scale);
        const Squares normal = measure(false, scale), highlighted = measure(true, scale);
        // One and a half pixels, in points: 1.5 at scale 1 but about 0.19 at scale 8, where the
        // growth of about 1.41 is pinned down closely.
        const double tolerance = 1.5 / scale;
        EXPECT_NEAR(highlighted.inner - normal.inner, M_SQRT2, tolerance);
        EXPECT_NEAR(highlighted.outer - normal.outer, M_SQRT2, tolerance);
        // A side of 5.5 has a half-diagonal of 5.5 / √2, about 3.89. Growing that by √2 makes each
        // side 2 points longer.
        EXPECT_NEAR(normal.inner, 5.5 / M_SQRT2, tolerance + 0.3);
    }
}

TEST(ControlPictures, OriginCrossShowsPlusOrArrowInItsCircle)
{
    const Color grey = Color::colorWithSRGBRed(0.3, 0.3, 0.3, 1);
    // The circle is common to both states. The last two points lie on the arrows but off the plus,
    // so they are expected clear in one case and grey in the other.
    const Point circleLeft{1.5, 11.5}, plusBar{8.5, 11.5}, arrowHead{5.5, 11.5}, arrowOnly{11.5, 5.5};
    checkControlCases({
        {"plus", {23, 23}, [&] { DLLooksmith::drawCenterCrosssWithFrame(Rect(0, 0, 23, 23), grey, false); },
         {controlColourAt(circleLeft, grey, 10), controlColourAt(plusBar, grey), controlClearAt(arrowHead), controlClearAt(arrowOnly)}},
        {"arrows", {23, 23}, [&] { DLLooksmith::drawCenterCrosssWithFrame(Rect(0, 0, 23, 23), grey, true); },
         {controlColourAt(circleLeft, grey, 10), controlColourAt(arrowHead, grey, 10), controlColourAt(arrowOnly, grey, 10)}},
    });
}

TEST(ControlPictures, NoSymbolPlaceholderIsARingCrossedByABar)
{
    // The bar passes through the centre (20.5, 12.5). The points (18, 15) and (23, 10) lie 2.5
    // points off it along the falling diagonal and must be clear, so the bar can't run that way.
    // The ring is met 8.75 points below the centre, and (8, 12.5), 12.5 points to the left, is
    // outside it.
    checkControlCases({{"no symbol", {40, 25}, &DLLooksmith::drawIconNoSymbol,
                        {controlColourAt({20.5, 12.5}, DLLooksmith::invalidColor()), controlClearAt({18, 15}), controlClearAt({23, 10}),
                         controlColourAt({20.5, 3.75}, DLLooksmith::invalidColor(), 10), controlClearAt({8, 12.5})}}});
}

TEST(ControlPictures, ToolbarAndTabBarDifferOnlyInTheSelectedDot)
{
    for (const double scale : kControlScales) {
        const auto toolbar = renderArtwork({23, 15}, scale, &DLLooksmith::drawIconUIToolbar);
        const auto tabBar = renderArtwork({23, 15}, scale, &DLLooksmith::drawIconUITabBar);
        int differing = 0;
        for (int y = 0; y < toolbar.bitmap.height(); ++y)
            for (int x = 0; x < toolbar.bitmap.width(); ++x)
                if (toolbar.bitmap.pixelRGBA8(x, y) != tabBar.bitmap.pixelRGBA8(x, y)) {
                    ++differing;
                    // The pixel's centre in points, flipped within the icon's height of 15. At
                    // scale 2, pixel (25, 10) becomes (12.75, 9.75), inside the 4-point square
                    // allowed for the dot.
                    const double px = (x + 0.5) / scale, py = 15 - (y + 0.5) / scale;
                    EXPECT_TRUE(px > 11.5 && px < 15.5 && py > 7.5 && py < 11.5) << px << ", " << py;
                }
        // Without this, two identical icons would pass, since the check in the loop runs only
        // where pixels differ.
        EXPECT_GT(differing, 0);
    }
}

TEST(ControlPictures, StyleClassIconShowsTheCurlsShadowButNotTheCurl)
{
    // Drawn into a taller space, the curl itself appears above the icon in
    // the fold's light blue; inside the icon only its darker shadow lands,
    // overlaidColour the notch.
    const auto tall = renderArtwork({32, 44}, 2, &DLLooksmith::drawLooksmith);
    // Asks for high blue and fairly high red, so the fold's shadow, being darker, is not counted.
    const auto isFoldLight = [](platform::RGBA8 p) { return p.a > 200 && p.b > 220 && p.r > 170; };
    const auto above = controlInkBox(tall, isFoldLight);
    ASSERT_FALSE(above.empty());
    EXPECT_GT(above.maxY, 32);
    const auto icon = renderArtwork({32, 32}, 2, [] {
        // Confines the drawing to the icon's own square, so the part of the curl found above 32 in
        // the taller rendering can't appear.
        platform::Context::current()->clipToRect(Rect(0, 0, 32, 32));
        DLLooksmith::drawLooksmith();
    });
    const auto fold = controlInkBox(icon, isFoldLight);
    // Inside the icon the light blue belongs to the flap alone, below the
    // notch's top.
    EXPECT_LT(fold.maxY, 31);
}

TEST(ControlPictures, EveryPictureDrawsTheSameOnEveryCall)
{
    using Draw = void (*)();
    struct Case {
        const char* name;
        // A plain function pointer, so a picture has no captured state that could explain a
        // difference between two calls.
        Draw draw;
        Size size;
    };
    const Case cases[] = {
        {"no symbol", &DLLooksmith::drawIconNoSymbol, {40, 25}},
        {"style classes", &DLLooksmith::drawLooksmith, {32, 32}},
        {"images", &DLLooksmith::drawImages, {32, 32}},
        {"toolbar", &DLLooksmith::drawIconUIToolbar, {23, 15}},
        {"search bar", &DLLooksmith::drawIconUISearchBar, {23, 15}},
        {"navigation bar", &DLLooksmith::drawIconUINavigationBar, {23, 15}},
        {"switch", &DLLooksmith::drawIconUISwitch, {23, 15}},
        {"text field", &DLLooksmith::drawIconUITextField, {23, 15}},
        {"bar button item", &DLLooksmith::drawIconUIBarButtonItem, {23, 15}},
        {"progress view", &DLLooksmith::drawIconUIProgressView, {23, 15}},
        {"button", &DLLooksmith::drawIconUIButton, {23, 15}},
        {"slider", &DLLooksmith::drawIconUISlider, {23, 15}},
        {"segmented control", &DLLooksmith::drawIconUISegmentedControl, {23, 15}},
        {"tab bar", &DLLooksmith::drawIconUITabBar, {23, 15}},
        {"stepper", &DLLooksmith::drawIconUIStepper, {23, 15}},
        {"back button", &DLLooksmith::drawIconUIBarButtonItemBack, {23, 15}},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        // The two calls follow each other directly, so anything the first leaves behind in shared
        // state would show in the second. The look itself is not judged here.
        const auto first = renderArtwork(test.size, 2, test.draw);
        const auto second = renderArtwork(test.size, 2, test.draw);
        EXPECT_TRUE(first.bitmap.hasSamePixels(second.bitmap));
    }
}
