// Faces of bars, headers and tabs, the full-screen button and the window
// buttons, probed pixel by pixel at 1× and 2×.

#include "artwork/DLLooksmith.h"
#include "artwork/DLLooksmithTrafficLights.h"
#include "platform/Bitmap.h"
#include "platform/Color.h"
#include "platform/Context.h"
#include "support/ArtworkProbeSupport.h"

#include <gtest/gtest.h>

#include <QString>

#include <algorithm>
#include <cmath>
#include <functional>

using platform::Color;
using platform::Context;
using platform::Point;
using platform::Rect;
using platform::Size;
using testsupport::artworkProbeMismatch;
using testsupport::probeArtwork;
using testsupport::renderArtwork;

namespace {

Color facesGray(double g, double alpha = 1)
{
    return Color::colorWithRed(g, g, g, alpha);
}

// `top` composited over an opaque `under` (sRGB components).
Color facesOver(const Color& top, const Color& under)
{
    // Each channel is the top's share plus what it lets through of the colour below: white at
    // 0.191 over a grey of 0.181 gives 0.191 + 0.181 × 0.809, about 0.337. The alpha of `under` is
    // not looked at, and the result is opaque.
    const auto t = top.srgbComponents(), u = under.srgbComponents();
    const auto mix = [&](double a, double b) { return a * t.alpha + b * (1 - t.alpha); };
    return Color::colorWithRed(mix(t.red, u.red), mix(t.green, u.green), mix(t.blue, u.blue), 1);
}

// One expected colour at one point, in design coordinates and not pixels, so the same probe holds
// at 1× and 2×. The tolerance suits flat areas by default; a probe passes its own where it needs a
// looser or an exact match.
struct FacesProbe {
    const char* what;
    Point at;
    Color expected;
    int tolerance = 2;
};

// Renders afresh for each scale, so `draw` runs twice and must give the same picture both times.
// Points should keep clear of pixel edges at both scales, as those at quarter and half points do.
void facesExpectProbes(Size size, const std::function<void()>& draw, std::initializer_list<FacesProbe> probes)
{
    for (const double scale : {1.0, 2.0}) {
        const auto rendering = renderArtwork(size, scale, draw);
        for (const FacesProbe& probe : probes)
            EXPECT_EQ(artworkProbeMismatch(rendering, probe.at, probe.expected, probe.tolerance), "")
                << probe.what << " at " << scale << "×";
    }
}

// Walks the size of the first bitmap, so both renderings must share one size and scale. It stops
// at the first pixel that differs.
bool facesSameBitmaps(const testsupport::ArtworkRendering& a, const testsupport::ArtworkRendering& b)
{
    for (int y = 0; y < a.bitmap.height(); ++y)
        for (int x = 0; x < a.bitmap.width(); ++x)
            if (!(a.bitmap.pixelRGBA8(x, y) == b.bitmap.pixelRGBA8(x, y)))
                return false;
    return true;
}

// Steps by half a point, one probe per pixel at 2×; the far edges are left out, so the 60 × 12
// area used below gives 120 × 24 probes. Red alone stands for brightness because the titles it
// measures are white or grey.
int facesBrightestRed(const testsupport::ArtworkRendering& r, const Rect& area)
{
    int best = 0;
    for (double y = area.origin.y; y < area.maxY(); y += 0.5)
        for (double x = area.origin.x; x < area.maxX(); x += 0.5)
            best = std::max(best, int(probeArtwork(r, {x, y}).r));
    return best;
}

} // namespace

TEST(Faces, InspectorHeaderLinesBodyAndOverlays)
{
    const Rect frame(0, 0, 200, 23);
    // The body shades from 0.856 at its bottom (y 1) to 0.831 at its top (y 22).
    const auto body = [](double y) { return facesGray(0.856 + (0.831 - 0.856) * (y - 1) / 21); };
    // The two separator lines fill the outer points, y 0 to 1 and 22 to 23, which leaves the 21
    // points over which the body shades.
    const Color& separator = DLLooksmith::lightSeparatorColor();
    for (const bool highlighted : {false, true}) {
        SCOPED_TRACE(highlighted ? "highlighted" : "plain");
        // The highlight is black at 0.05 laid over the body, so the middle at y 11.75 goes from
        // about 0.843 to about 0.801.
        const auto shade = [&](double y) {
            return highlighted ? facesOver(Color::colorWithRed(0, 0, 0, 0.05), body(y)) : body(y);
        };
        // The title is empty so that no letter can fall on a probe. The white line is expected
        // over the already highlighted shade, which fixes the order: the highlight goes below the
        // line.
        facesExpectProbes(frame.size, [&] { DLLooksmith::drawInspectorHeaderWithFrame(frame, QString(), highlighted); },
                     {{"bottom line", {100, 0.5}, separator},
                      {"top line", {100, 22.5}, separator},
                      {"white line over the body", {100, 1.75}, facesOver(facesGray(1, 0.2), shade(1.75))},
                      {"body middle", {100, 11.75}, shade(11.75)},
                      {"body near the top", {100, 21.25}, shade(21.25)}});
    }
}

TEST(Faces, TabOverlaysStackAndTheTitleTurnsBoldAndOpaque)
{
    const Rect frame(0, 0, 100, 24);
    const Color base = DLLooksmith::centerHeaderToolbarGradientColor();
    const Color highlighted = facesOver(facesGray(1, 0.191), base);
    // With both flags set the two overlays add up; neither replaces the other.
    const Color both = facesOver(facesGray(1, 0.263), highlighted);
    struct Case {
        bool isHighlighted, isHovered;
        Color middle;
    };
    // All four combinations of the flags. The side lines keep their colour in each, so the
    // overlays must not tint them.
    for (const Case& test : {Case{false, false, base}, Case{true, false, highlighted},
                             Case{false, true, facesOver(facesGray(1, 0.263), base)}, Case{true, true, both}}) {
        SCOPED_TRACE(testing::Message() << "highlighted " << test.isHighlighted << ", hovered " << test.isHovered);
        facesExpectProbes(frame.size,
                     [&] { DLLooksmith::drawTabWithFrame(frame, QString(), test.isHighlighted, test.isHovered); },
                     {{"middle", {50, 12}, test.middle},
                      {"left line", {0.25, 12}, DLLooksmith::darkerSeparatorColor()},
                      {"right line", {99.75, 12}, DLLooksmith::darkerSeparatorColor()}});
    }
    // The expectations above are built from the library's own base colour and would move along
    // with it, so these pin the numbers themselves: 0.181 becomes about 0.337 with the highlight,
    // and then 0.263 + 0.337 × 0.737, about 0.51, when hovered too.
    EXPECT_NEAR(base.srgbRed(), 0.181, 0.002);
    EXPECT_NEAR(highlighted.srgbRed(), 0.34, 0.01);
    EXPECT_NEAR(both.srgbRed(), 0.51, 0.01);

    // The current tab's title is opaque white; another's is the 0.83 tint.
    const QString title = QStringLiteral("MMMM");
    const Rect textArea(20, 6, 60, 12);
    const auto current = renderArtwork(frame.size, 2, [&] { DLLooksmith::drawTabWithFrame(frame, title, true, true); });
    const auto other = renderArtwork(frame.size, 2, [&] { DLLooksmith::drawTabWithFrame(frame, title, false, false); });
    // The brightest pixel in the text area belongs to the title, because the tab behind it reaches
    // about 130 at most. White must come close to 255, while the 0.83 tint peaks at about 212,
    // inside the range 200 to 226.
    EXPECT_GE(facesBrightestRed(current, textArea), 252);
    EXPECT_LE(facesBrightestRed(other, textArea), 226);
    EXPECT_GE(facesBrightestRed(other, textArea), 200);
}

// Renders each face with and without a title and compares pixel by pixel. Differences may lie in
// the text area alone, so an empty title must not drop a line or a fill along with the text.
TEST(Faces, NoTitleDrawsEverythingButTheText)
{
    struct Case {
        const char* name;
        Size size;
        std::function<void(const QString&)> draw;
        Rect textArea;  // where the title may ink
    };
    const Case cases[] = {
        {"inspector header", {200, 23},
         [](const QString& t) { DLLooksmith::drawInspectorHeaderWithFrame(Rect(0, 0, 200, 23), t, true); },
         Rect(60, 2, 80, 19)},
        {"tab", {100, 24}, [](const QString& t) { DLLooksmith::drawTabWithFrame(Rect(0, 0, 100, 24), t, true, true); },
         Rect(20, 2, 60, 20)},
        {"stripe bar", {200, 24}, [](const QString& t) { DLLooksmith::drawStripeBarWithFrame(Rect(0, 0, 200, 24), t); },
         Rect(60, 2, 80, 20)},
        {"general header", {200, 22},
         [](const QString& t) {
             DLLooksmith::drawGeneralHeaderWithFrame(Rect(0, 0, 200, 22), DLLooksmith::inspectorBoxBottomColor(), t);
         },
         Rect(4, 2, 80, 18)},
        {"collapse header", {200, 23},
         [](const QString& t) {
             DLLooksmith::drawInspectorCollapseHeaderWithFrame(Rect(0, 0, 200, 23), t, false, true);
         },
         Rect(26, 0, 100, 23)},
    };
    const QString title = QStringLiteral("MMM");
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        // Both renderings use the same size, scale and flags, so the title is the one thing that
        // can make them differ.
        const auto titled = renderArtwork(test.size, 1, [&] { test.draw(title); });
        const auto untitled = renderArtwork(test.size, 1, [&] { test.draw(QString()); });
        int textPixels = 0;
        for (int y = 0; y < titled.bitmap.height(); ++y)
            for (int x = 0; x < titled.bitmap.width(); ++x) {
                const bool same = titled.bitmap.pixelRGBA8(x, y) == untitled.bitmap.pixelRGBA8(x, y);
                // The pixel's centre in design coordinates: row 0 of a 23-point face is at y 22.5,
                // as bitmap rows count from the top.
                const Point at{x + 0.5, test.size.height - y - 0.5};
                if (!test.textArea.containsPoint(at))
                    EXPECT_TRUE(same) << "differs at (" << at.x << ", " << at.y << ")";
                else if (!same)
                    ++textPixels;
            }
        // A title that was never drawn would leave the two pictures equal and satisfy the loop, so
        // some text must have appeared.
        EXPECT_GT(textPixels, 0);
    }
}

TEST(Faces, CloseSymbolDrawsItsCircleAndRingOnlyByFlag)
{
    const Rect frame(0, 0, 16, 16);  // the 14-point symbol at (1, 1)
    const Color clear = Color::clearColor();
    const Color& overlay = DLLooksmith::darkHighlightOverlay();
    const Color cross = Color::whiteColor();
    struct Case {
        bool isHovered, isPressed;
        Color disc, ring;
    };
    // The two states without hover, where the exact colours are known: pressed adds the disc but
    // no ring. The probes lie at 4.5 and 6.5 points from the centre (8, 8), inside the symbol's
    // radius of 7.
    for (const Case& test : {Case{false, false, clear, clear}, Case{false, true, overlay, clear}}) {
        SCOPED_TRACE(testing::Message() << "hovered " << test.isHovered << ", pressed " << test.isPressed);
        facesExpectProbes(frame.size,
                     [&] { DLLooksmith::drawTabCloseSymbolWithFrame(frame, test.isHovered, test.isPressed); },
                     {{"cross centre", {8, 8}, cross},
                      {"disc", {3.5, 8}, test.disc},
                      {"ring", {1.5, 8}, test.ring},
                      {"outside", {0.25, 8}, clear, 0}});
    }
    // Hovered: the dark disc and a ring at 0.8 around it.
    for (const double scale : {1.0, 2.0}) {
        const auto hovered = renderArtwork(frame.size, scale, [&] {
            DLLooksmith::drawTabCloseSymbolWithFrame(frame, true, false);
        });
        // Hovering is judged by cover: the disc is opaque, where the other cases expect it clear
        // or as the plain overlay, and the ring point has clearly visible ink.
        EXPECT_EQ(probeArtwork(hovered, {3.5, 8}).a, 255);
        EXPECT_GT(probeArtwork(hovered, {1.5, 8}).a, 100);
        EXPECT_EQ(artworkProbeMismatch(hovered, {8, 8}, cross), "");
    }
}

TEST(Faces, CollapseHeaderTurnsItsTriangleWheneverHighlighted)
{
    const Rect frame(0, 0, 60, 23);
    const auto draw = [&](bool highlighted, bool pressed) {
        return renderArtwork(frame.size, 2, [&] {
            DLLooksmith::drawInspectorCollapseHeaderWithFrame(frame, QString(), highlighted, pressed);
        });
    };
    // The second flag picks open or shut as long as the header is not highlighted. Highlighted,
    // both values give the turning triangle.
    const auto turningShut = draw(true, false), turningOpen = draw(true, true);
    const auto open = draw(false, true), shut = draw(false, false);
    // Since these two are equal pixel for pixel, it is enough to compare and probe one of them
    // further down.
    EXPECT_TRUE(facesSameBitmaps(turningShut, turningOpen));
    EXPECT_FALSE(facesSameBitmaps(turningShut, open));
    EXPECT_FALSE(facesSameBitmaps(turningShut, shut));
    EXPECT_FALSE(facesSameBitmaps(open, shut));
    // The turning triangle's middle, the open one's point and the shut one's.
    EXPECT_EQ(artworkProbeMismatch(turningOpen, {13.27, 8.77}, DLLooksmith::staticTextColor()), "");
    // The probes sit where each triangle has its ink: lower for the one pointing down, further
    // left and higher for the other.
    EXPECT_EQ(artworkProbeMismatch(open, {13.5, 7}, DLLooksmith::staticTextColor()), "");
    EXPECT_EQ(artworkProbeMismatch(shut, {12, 9.5}, DLLooksmith::staticTextColor()), "");
}

// Probes each face at its fill and at its lines. The points lie at various x where a fill must run
// the full width, and half a point inside each line, so they hold at both scales.
TEST(Faces, FlatFills)
{
    // The glow is a 1-point line just below the top separator, at y 22 to 23, of white at 0.11
    // over the bar's own colour. The tab bar below has the same glow over another colour.
    const Color& stripe = DLLooksmith::toolbarGradientColor();
    facesExpectProbes({200, 24}, [] { DLLooksmith::drawStripeBarWithFrame(Rect(0, 0, 200, 24), QString()); },
                 {{"stripe middle", {100, 12}, stripe},
                  {"stripe low", {10, 2.5}, stripe},
                  {"stripe high", {190, 20.5}, stripe},
                  {"glow along the top", {100, 22.5}, facesOver(facesGray(1, 0.11), stripe)},
                  {"top line", {100, 23.5}, DLLooksmith::darkerSeparatorColor()},
                  {"bottom line", {100, 0.5}, DLLooksmith::darkerSeparatorColor()}});
    const Color& bar = DLLooksmith::centerHeaderToolbarGradientColor();
    facesExpectProbes({200, 24}, [] { DLLooksmith::drawTabBarBackgroundWithFrame(Rect(0, 0, 200, 24)); },
                 {{"bar middle", {100, 12}, bar}, {"bar glow", {100, 22.5}, facesOver(facesGray(1, 0.11), bar)}});
    // The box ends in two lines at the bottom: white at y 0 to 1 and the separator right above it.
    // Swapping them would fail both probes.
    facesExpectProbes({200, 60}, [] { DLLooksmith::drawInspectorBoxWithFrame(Rect(0, 0, 200, 60)); },
                 {{"band top", {100, 59.75}, facesGray(0.943), 3},
                  {"below the band", {100, 10}, DLLooksmith::inspectorBoxBottomColor()},
                  {"white bottom line", {100, 0.5}, Color::whiteColor()},
                  {"separator above it", {100, 1.5}, DLLooksmith::lightSeparatorColor()}});
    // The box is translucent and drawn on an empty bitmap, so the probe reads back the overlay's
    // own black and its alpha of 0.081, not a blend with something below.
    facesExpectProbes({200, 40}, [] { DLLooksmith::drawDialogContrastBoxWithFrame(Rect(0, 0, 200, 40)); },
                 {{"box", {100, 20}, Color::colorWithRed(0, 0, 0, 0.081)},
                  {"top line", {100, 39.5}, DLLooksmith::lightSeparatorColor()}});
    // An arbitrary colour that the caller passes in; the header must show it unchanged, with the
    // separator still drawn along the bottom.
    const Color fill = Color::colorWithRed(0.2, 0.5, 0.7);
    facesExpectProbes({200, 22}, [&] { DLLooksmith::drawGeneralHeaderWithFrame(Rect(0, 0, 200, 22), fill, QString()); },
                 {{"fill", {100, 11}, fill}, {"bottom line", {100, 0.5}, DLLooksmith::lightSeparatorColor()}});
}

TEST(Faces, MoreTabsCentresItsDots)
{
    const Rect frame(0, 0, 30, 26);
    for (const double scale : {1.0, 2.0}) {
        const auto r = renderArtwork(frame.size, scale, [&] { DLLooksmith::drawMoreTabWithFrame(frame, false); });
        // The dots have their centres at x 8, 14 and 20 on the frame's middle line, y 13. Ink 0.75
        // to either side, above and below means that each is at least 1.5 points across.
        for (const double x : {8.0, 14.0, 20.0})
            for (const Point at : {Point{x - 0.75, 13}, Point{x + 0.75, 13}, Point{x, 13.75}, Point{x, 12.25}})
                EXPECT_GT(probeArtwork(r, at).a, 200) << at.x << ", " << at.y << " at " << scale << "×";
        // The gaps between the dots, at 11 and 17, and the points 2.75 outside the outer centres
        // must be empty, so the dots neither touch nor shift far.
        for (const double x : {5.25, 11.0, 17.0, 22.75})
            EXPECT_EQ(probeArtwork(r, {x, 13}).a, 0) << x << " at " << scale << "×";
        EXPECT_EQ(artworkProbeMismatch(r, {29.75, 13}, DLLooksmith::darkerSeparatorColor()), "");
    }
}

TEST(Faces, RowBackgroundsRoundTheirFillButNotTheirLines)
{
    struct Case {
        const char* name;
        void (*draw)(const Rect&);
    };
    // The width is fractional on purpose: the fill is widened to x 101, while the line stops at
    // 100.6. The canvas is 104 wide, which leaves room to see where the fill ends.
    const Rect frame(0, 0, 100.6, 20);
    for (const Case& test : {Case{"row selection", &DLLooksmith::drawBrowserRowSelectionWithFrame},
                             Case{"group row", &DLLooksmith::drawBrowserGroupRowWithFrame}}) {
        SCOPED_TRACE(test.name);
        const auto r = renderArtwork({104, 20}, 2, [&] { test.draw(frame); });
        EXPECT_EQ(probeArtwork(r, {100.75, 10}).a, 255);
        EXPECT_EQ(probeArtwork(r, {101.25, 10}).a, 0);
        // The top line (y 19…20) darkens the row against the one below it up
        // to x 100.6 only: fully at 100…100.5, a fifth at 100.5…101.
        const auto lineDarkening = [&](double x) {
            // Measures the line as a difference from the row just below it, so that the fill's own
            // colour drops out. It is positive where the line is darker.
            return int(probeArtwork(r, {x, 18.75}).b) - int(probeArtwork(r, {x, 19.25}).b);
        };
        // The half-point pixel from 100.5 to 101 is covered for 0.1 of its 0.5, so the line has a
        // fifth of its strength there. A line widened like the fill would be equally dark in both
        // pixels and give a difference near 0.
        EXPECT_GT(lineDarkening(100.25) - lineDarkening(100.75), 8);
        // The last full pixel is as dark as the middle of the row, so the line does not fade
        // before its end.
        EXPECT_NEAR(lineDarkening(100.25), lineDarkening(50.25), 1);
    }
}

TEST(Faces, FullScreenColourFollowsTheFlags)
{
    const Rect frame(0, 0, 16, 16);
    struct Case {
        bool isHighlighted, isHovered;
        const Color& color;
    };
    // Highlighted wins over hovered: with both flags set, the highlight colour is expected and not
    // the hover one.
    for (const Case& test :
         {Case{true, false, DLLooksmith::tbAccHighlight()}, Case{true, true, DLLooksmith::tbAccHighlight()},
          Case{false, true, DLLooksmith::tbAccOver()}, Case{false, false, DLLooksmith::tbAccNormalColor()}}) {
        SCOPED_TRACE(testing::Message() << "highlighted " << test.isHighlighted << ", hovered " << test.isHovered);
        facesExpectProbes(frame.size,
                     [&] { DLLooksmith::drawFullScreenIconWithFrame(frame, test.isHighlighted, test.isHovered); },
                     {{"lower arrow's head", {2.5, 2.5}, test.color, 3},
                      {"between the arrows", {3, 13}, Color::clearColor(), 0}});
    }
}

// ---- window buttons ------------------------------------------------------------------------

namespace {

// One window button with two probe points: one that its symbol covers on hover, and one on the
// body that the symbol must leave alone. The points differ by kind because the symbols have
// different shapes.
struct SemaphoreKind {
    const char* name;
    void (*draw)(bool isHover, bool isPressed);
    Point onSymbol, offSymbol;
};

const SemaphoreKind kSemaphoreKinds[] = {
    {"close", &DLLooksmithTrafficLights::drawCloseSemaphoreWithIsHover, {9.035, 9.875}, {9.25, 6.5}},
    {"minimise", &DLLooksmithTrafficLights::drawHideSemaphoreWithIsHover, {9, 10}, {9.25, 6.5}},
    {"zoom", &DLLooksmithTrafficLights::drawZoomSemaphoreWithIsHover, {9, 10}, {6.5, 7.5}},
};

// The sum of the channel differences, from 0 for equal colours to 765 between black and white.
// Alpha plays no part.
int semaphoreDistance(platform::RGBA8 a, platform::RGBA8 b)
{
    return std::abs(int(a.r) - int(b.r)) + std::abs(int(a.g) - int(b.g)) + std::abs(int(a.b) - int(b.b));
}

} // namespace

TEST(WindowButtons, SymbolOnlyOnHoverAndPressedDarkensByHalf)
{
    const Size size = DLLooksmithTrafficLights::designSize();
    for (const SemaphoreKind& kind : kSemaphoreKinds)
        for (const double scale : {1.0, 2.0}) {
            SCOPED_TRACE(testing::Message() << kind.name << " at " << scale << "×");
            const auto render = [&](bool hover, bool pressed) {
                return renderArtwork(size, scale, [&] { kind.draw(hover, pressed); });
            };
            // The four states are compared with one another and not with fixed colours, so this
            // test keeps working when a button's colours change.
            const auto rest = render(false, false), hover = render(true, false);
            const auto pressed = render(false, true), hoverPressed = render(true, true);
            // The symbol shows with hover alone, pressed or not.
            EXPECT_GT(semaphoreDistance(probeArtwork(rest, kind.onSymbol), probeArtwork(hover, kind.onSymbol)), 60);
            // The limit is half the 60 used above, because pressing halves the colours and with
            // them the distance between symbol and body.
            EXPECT_GT(
                semaphoreDistance(probeArtwork(pressed, kind.onSymbol), probeArtwork(hoverPressed, kind.onSymbol)), 30);
            // Away from the symbol hovering must change nothing at all, so this is an exact match.
            EXPECT_EQ(probeArtwork(rest, kind.offSymbol), probeArtwork(hover, kind.offSymbol));
            // Pressed multiplies by mid grey, with or without hover; pressed
            // without hover still shows no symbol.
            for (const auto& [plain, darker] : {std::pair{&rest, &pressed}, std::pair{&hover, &hoverPressed}}) {
                // The pairs hold pointers so that the renderings are not copied. Both probes use
                // the point off the symbol, where the effect of pressing can be measured alone: a
                // channel of 200 may become 88 to 112.
                const auto a = probeArtwork(*plain, kind.offSymbol), b = probeArtwork(*darker, kind.offSymbol);
                for (const auto& [lit, dim] : {std::pair{a.r, b.r}, std::pair{a.g, b.g}, std::pair{a.b, b.b}})
                    EXPECT_NEAR(dim, lit * 0.5, 12);
            }
            // At rest this point shows the bare body, so a pressed value near half of it means
            // that the symbol has not appeared.
            const auto sa = probeArtwork(rest, kind.onSymbol), sb = probeArtwork(pressed, kind.onSymbol);
            EXPECT_NEAR(sb.r, sa.r * 0.5, 12);
            EXPECT_NEAR(sb.g, sa.g * 0.5, 12);
        }
}

TEST(WindowButtons, BodiesCloseAndZoomFlatMinimiseShadedFromOrange)
{
    const Size size = DLLooksmithTrafficLights::designSize();
    // Inside the rim's clear middle, between the lower glow and the highlight.
    const Point body{9.25, 11.5};
    facesExpectProbes(size, [] { DLLooksmithTrafficLights::drawCloseSemaphoreWithIsHover(false, false); },
                 {{"close body", body, Color::colorWithRed(0.961, 0.234, 0.238)}});
    facesExpectProbes(size, [] { DLLooksmithTrafficLights::drawZoomSemaphoreWithIsHover(false, false); },
                 {{"zoom body", body, Color::colorWithRed(0.536, 0.81, 0.378)}});
    for (const double scale : {1.0, 2.0}) {
        const auto r =
            renderArtwork(size, scale, [] { DLLooksmithTrafficLights::drawHideSemaphoreWithIsHover(false, false); });
        // The minimise button is checked by range, as its body is a shade between two colours. The
        // base yellow has a green of 0.804 × 255, about 205, so a value under 196 shows that
        // orange is mixed in, and one over 180 that it does not take over.
        const auto p = probeArtwork(r, body);
        EXPECT_EQ(p.r, 255);
        // Between the orange first colour and the base yellow (0.804).
        EXPECT_LT(p.g, 196);
        EXPECT_GT(p.g, 180);
    }
}

TEST(WindowButtons, InactiveDrawsTheRingOverTheSphere)
{
    const Size size = DLLooksmithTrafficLights::designSize();
    for (const double scale : {1.0, 2.0}) {
        const auto r = renderArtwork(size, scale, &DLLooksmithTrafficLights::drawInactiveSemaphore);
        // The ring at radius 5.5 is darker than the grey sphere inside it.
        const auto ring = probeArtwork(r, {3.5, 10.5}), inside = probeArtwork(r, {5.5, 10.5});
        // Checked before the colours, since a clear pixel could pass for a dark ring.
        EXPECT_GT(ring.a, 200);
        // The inner probe lies 2 points further in on the same row. The margin of 40 asks for a
        // ring that stands out, not merely for one that is no lighter.
        EXPECT_LT(int(ring.r) + 40, int(inside.r));
        EXPECT_EQ(inside.r, inside.b);  // grey throughout
    }
}

TEST(WindowButtons, EveryCombinationLeavesTheContextAsFound)
{
    // The draws are collected first and run later, so the lambdas copy hover and pressed, whose
    // loop variables are gone by then. The kind is captured by reference, as it lives in the
    // constant table above.
    std::vector<std::pair<QString, std::function<void()>>> draws;
    for (const SemaphoreKind& kind : kSemaphoreKinds)
        for (const bool hover : {false, true})
            for (const bool pressed : {false, true})
                draws.emplace_back(QStringLiteral("%1 %2 %3").arg(kind.name).arg(hover).arg(pressed),
                                   [&kind, hover, pressed] { kind.draw(hover, pressed); });
    draws.emplace_back(QStringLiteral("inactive"), &DLLooksmithTrafficLights::drawInactiveSemaphore);
    // The names from the structured binding are captured through new references, because C++17
    // does not let a lambda capture such a binding directly.
    for (const auto& [name, draw] : draws)
        renderArtwork({20, 20}, 2, [&, &draw = draw, &name = name] {
            Context& c = *Context::current();
            // Values unlike the usual defaults, so a drawing that sets its own fill, stroke or
            // line width without restoring them is noticed. No state is saved here, which leaves
            // the restoring to the drawing.
            c.setFillColor(Color::redColor());
            c.setStrokeColor(Color::blueColor());
            c.setLineWidth(3);
            const int depth = c.gStateDepth();
            const auto ctm = c.ctm();
            draw();
            EXPECT_EQ(c.gStateDepth(), depth) << name.toStdString();
            EXPECT_EQ(c.transparencyLayerDepth(), 0) << name.toStdString();
            EXPECT_EQ(c.ctm(), ctm) << name.toStdString();
            EXPECT_EQ(c.blendMode(), platform::BlendMode::Normal) << name.toStdString();
            EXPECT_EQ(c.alpha(), 1) << name.toStdString();
            EXPECT_FALSE(c.shadow()) << name.toStdString();
            EXPECT_EQ(c.fillColor(), Color::redColor()) << name.toStdString();
            EXPECT_EQ(c.strokeColor(), Color::blueColor()) << name.toStdString();
            EXPECT_EQ(c.lineWidth(), 3) << name.toStdString();
        });
}

// Runs every face in the list on every odd frame. Pixels are not examined: the test asks that the
// calls return and that the context stays balanced.
TEST(Faces, OddFramesDrawNothingHarmful)
{
    // Frames a layout can hand over mid-resize or from a bad document: none
    // may crash, hang or leave the context changed.
    const QString title = QStringLiteral("Title");
    const std::function<void(const Rect&)> faces[] = {
        [&](const Rect& f) { DLLooksmith::drawInspectorHeaderWithFrame(f, title, true); },
        [&](const Rect& f) { DLLooksmith::drawInspectorCollapseHeaderWithFrame(f, title, true, true); },
        [&](const Rect& f) { DLLooksmith::drawInspectorHeaderLabelWithFrame(f, title); },
        [](const Rect& f) { DLLooksmith::drawInspectorBoxWithFrame(f); },
        [&](const Rect& f) { DLLooksmith::drawGeneralHeaderWithFrame(f, Color::redColor(), title); },
        [&](const Rect& f) { DLLooksmith::drawPlainHeaderWithFrame(f, title, true, true); },
        [&](const Rect& f) { DLLooksmith::drawStripeBarWithFrame(f, title); },
        [](const Rect& f) { DLLooksmith::drawTabBarBackgroundWithFrame(f); },
        [&](const Rect& f) { DLLooksmith::drawTabWithFrame(f, title, true, true); },
        [](const Rect& f) { DLLooksmith::drawTabCloseSymbolWithFrame(f, true, true); },
        [](const Rect& f) { DLLooksmith::drawMoreTabWithFrame(f, true); },
        [](const Rect& f) { DLLooksmith::drawAddTabWithFrame(f, true); },
        [](const Rect& f) { DLLooksmith::drawBrowserRowSelectionWithFrame(f); },
        [](const Rect& f) { DLLooksmith::drawBrowserGroupRowWithFrame(f); },
        [](const Rect& f) { DLLooksmith::drawDialogContrastBoxWithFrame(f); },
        [](const Rect& f) { DLLooksmith::drawUpperToolbarWithFrame(f); },
        [](const Rect& f) { DLLooksmith::drawFullScreenIconWithFrame(f, true, true); },
    };
    // NaN makes ordinary comparisons false, so a guard such as width <= 0 lets it through, and the
    // infinite width gets past it as well. The others are an empty frame, negative sizes, one
    // vastly larger than the canvas, and one too small for its own lines.
    const double nan = std::nan(""), inf = INFINITY;
    const Rect frames[] = {Rect(), Rect(10, 10, -40, -20), Rect(nan, nan, nan, nan), Rect(0, 0, inf, 24),
                           Rect(-1e9, -1e9, 2e9, 2e9), Rect(0, 0, 3, 2)};
    // All combinations share one context, so that state left behind by one face would carry over
    // to the next.
    renderArtwork({40, 30}, 2, [&] {
        Context& c = *Context::current();
        const int depth = c.gStateDepth();
        for (const auto& face : faces)
            for (const Rect& frame : frames) {
                face(frame);
                // Fatal, so the lambda stops at the first face that leaves something behind and
                // does not blame the ones after it.
                ASSERT_EQ(c.gStateDepth(), depth);
                ASSERT_EQ(c.transparencyLayerDepth(), 0);
                ASSERT_EQ(c.alpha(), 1);
            }
    });
}
