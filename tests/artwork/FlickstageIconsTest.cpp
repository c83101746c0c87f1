/*
 * Renders vector artwork into bitmaps and checks it by probing colours and alpha at chosen points,
 * comparing whole renderings pixel by pixel and measuring painted extents. The first tests cover
 * the device colours and their numeric codes, then the device pictures and signs, then the image
 * getters that wrap the drawing functions; the last ones cover the application icon and its
 * relatives. Points are measured upward from the bottom edge while bitmap rows run downward from
 * the top, so each scan over pixels flips y before comparing it with a design coordinate. Sizes
 * and probes are in points, whatever scale a rendering uses.
 */
#include "artwork/DLFlickstageIcons.h"
#include "artwork/DLLooksmith.h"
#include "platform/AffineTransform.h"
#include "platform/Bitmap.h"
#include "platform/Context.h"
#include "support/ArtworkProbeSupport.h"

#include <gtest/gtest.h>

#include <QString>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <string>

using platform::Color;
using platform::Context;
using platform::Point;
using platform::Rect;
using platform::Size;
using testsupport::artworkProbeMismatch;
using testsupport::renderArtwork;

namespace {

using Flick = DLFlickstageIcons;
using CodedDeviceDrawing = void (*)(double, double);

// NaN compares unequal to every number, itself included, so it stands for a code that can match no
// entry and has to end in the black fallback.
const double kFlickNaN = std::numeric_limits<double>::quiet_NaN();

// One front view with the points at which it is sampled. The frame and body codes are passed at
// render time, so a single row serves several colour combinations. The probes are tied to the
// row's own size: the narrower the phone's body, the further its frame probe moves inward, from x
// 2.5 to 3.5 to 4.5 within the same 23 × 39 picture.
struct DeviceFaceCase {
    const char* name;
    CodedDeviceDrawing draw;
    Size size;
    Point frameProbe;
    Point faceProbe;
    // The left-most point of the home-button ring's stroke, where the body
    // code 8 makes it white, and whether the model has such a ring.
    Point ringProbe;
    bool hasRing;
};

// A frame probe lies on the frame band, a face probe on the body beside the
// screen, clear of the home button, speaker and sheen.
const DeviceFaceCase kDeviceFaces[] = {
    {"iPhone 6 Plus", &Flick::drawIPhone6PlusIconWithFrameColorCode, {23, 39}, {2.5, 20}, {18, 4}, {9.95, 4.5}, true},
    {"iPhone 6", &Flick::drawIPhone6IconWithFrameColorCode, {23, 39}, {3.5, 20}, {17, 7}, {9.95, 7.5}, true},
    {"iPhone 5S", &Flick::drawIPhone5SIconWithFrameColorCode, {23, 39}, {4.5, 20}, {16, 8}, {9.95, 8.5}, true},
    {"iPhone 5", &Flick::drawIPhone5IconWithFrameColorCode, {23, 39}, {4.5, 20}, {16, 8}, {}, false},
    {"iPhone 4", &Flick::drawIPhone4IconWithFrameColorCode, {23, 39}, {4.5, 20}, {16, 9}, {}, false},
    {"iPad Air", &Flick::drawIPadAirWithFrameColorCode, {29, 39}, {1.5, 20}, {24, 3.5}, {}, false},
    {"iPad Air 2", &Flick::drawIPadAir2IconWithFrameColorCode, {29, 39}, {1.5, 20}, {24, 3.5}, {13.45, 3.5}, true},
    {"iPad mini", &Flick::drawIPadMiniIconWithFrameColorCode, {26, 39}, {2.5, 20}, {20, 7.5}, {}, false},
    {"iPad mini 3", &Flick::drawIPadMini3IconWithFrameColorCode, {26, 39}, {2.5, 20}, {20, 7.5}, {11.95, 7.5}, true},
};

// Binds the two codes so that the drawing fits the argumentless callable renderArtwork takes. The
// frame code comes first and the body code second, as in the drawing functions; both are plain
// doubles, so the compiler can't catch a swap.
testsupport::ArtworkRendering renderCodedDevice(const DeviceFaceCase& face, double frameCode, double bodyCode, double scale)
{
    return renderArtwork(face.size, scale, [&] { face.draw(frameCode, bodyCode); });
}

bool flickSamePixels(const testsupport::ArtworkRendering& a, const testsupport::ArtworkRendering& b)
{
    return a.bitmap.hasSamePixels(b.bitmap);
}

// Gives alpha alone on the 0 to 255 scale, for places where the amount of coverage matters and the
// colour doesn't, such as openings and shadows.
int flickAlphaAt(const testsupport::ArtworkRendering& rendering, Point point)
{
    return testsupport::probeArtwork(rendering, point).a;
}

} // namespace

TEST(FlickstageColors, AreMadeOnceWithTheirValuesAndTheDarkerHighlights)
{
    // Comparing addresses, not values, shows that repeated calls hand out the same object. The
    // tables below rely on this when they store pointers to these colours.
    EXPECT_EQ(&Flick::whiteDeviceColor(), &Flick::whiteDeviceColor());
    EXPECT_EQ(&Flick::displayColorOff(), &Flick::displayColorOff());
    struct Case {
        const char* name;
        const Color& (*accessor)();
        double r, g, b;
    };
    const Case cases[] = {
        {"white", &Flick::whiteDeviceColor, 0.95, 0.95, 0.95},
        {"silver", &Flick::silverDeviceColor, 0.837, 0.844, 0.844},
        {"dark silver", &Flick::darkSilverDeviceColor, 0.533, 0.541, 0.552},
        {"connected", &Flick::connectedColor, 0, 0.767, 0.196},
        {"host offline", &Flick::hostOfflineColor, 0.737, 0.737, 0.737},
        {"display off", &Flick::displayColorOff, 0.233, 0.233, 0.233},
    };
    // The components are compared as doubles to within 1e-9, far finer than an 8-bit channel step
    // of about 0.004, so even a change too small to see in a rendering fails here.
    for (const Case& c : cases) {
        const platform::RGBA rgba = c.accessor().srgbComponents();
        EXPECT_NEAR(rgba.red, c.r, 1e-9) << c.name;
        EXPECT_NEAR(rgba.green, c.g, 1e-9) << c.name;
        EXPECT_NEAR(rgba.blue, c.b, 1e-9) << c.name;
        EXPECT_EQ(rgba.alpha, 1) << c.name;
    }
    // The highlight colours are their base shadowed toward black.
    EXPECT_NEAR(Flick::disconnectedColorHi().srgbRed(), 0.753 * 0.5, 1e-6);
    // Each highlight keeps a fixed share of its base: half for the disconnected red, 0.753 × 0.5 =
    // 0.3765, and seven tenths for the connected green, 0.767 × 0.7 = 0.5369.
    EXPECT_NEAR(Flick::connectedColorHi().srgbGreen(), 0.767 * 0.7, 1e-6);
}

// One code can mean different colours for frame and body: 0 gives a dark silver frame with a white
// body, and 2 the same frame with a silver body. Codes are neither rounded nor clamped, so 2.5 is
// black instead of silver, and 9 and -1 are black as well. Negative zero compares equal to zero
// and therefore behaves as code 0.
TEST(FlickstageColors, CodesMatchOnlyTheWholeNumbersZeroToEight)
{
    struct Case {
        double code;
        const Color* frame;
        const Color* body;
    };
    // Rows point at this local for the fallback, so it has to be declared before the table and
    // outlive the loop that reads it.
    const Color black = Color::colorWithRed(0, 0, 0, 1);
    const Case cases[] = {
        {0, &Flick::darkSilverDeviceColor(), &Flick::whiteDeviceColor()},
        {1, &Flick::blackDeviceColor(), &Flick::blackDeviceColor()},
        {2, &Flick::darkSilverDeviceColor(), &Flick::silverDeviceColor()},
        {3, &Flick::goldDeviceColor(), &Flick::goldDeviceColor()},
        {7, &Flick::redDeviceColor(), &Flick::redDeviceColor()},
        {8, &Flick::darkSilverDeviceColor(), &Flick::darkSilverDeviceColor()},
        {9, &black, &black},
        {-1, &black, &black},
        {2.5, &black, &black},
        {-0.0, &Flick::darkSilverDeviceColor(), &Flick::whiteDeviceColor()},
        {kFlickNaN, &black, &black},
        {std::numeric_limits<double>::infinity(), &black, &black},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Flick::frameColorForCode(c.code), *c.frame) << c.code;
        EXPECT_EQ(Flick::bodyColorForCode(c.code), *c.body) << c.code;
    }
}

TEST(FlickstageFrontViews, CodesPaintTheFrameAndFaceAtBothScales)
{
    const Color black = Color::colorWithRed(0, 0, 0, 1);
    struct Codes {
        double frame, body;
        const Color* frameColor;
        const Color* faceColor;
    };
    // The row with frame 4 and body 6 is the one valid pair whose codes differ, so it shows that
    // each code reaches its own part: blue must land on the frame and yellow on the face. With
    // equal codes, swapped arguments would paint the same picture. The last two rows send
    // unmatched codes through the drawing and expect black on both parts.
    const Codes codes[] = {
        {0, 0, &Flick::darkSilverDeviceColor(), &Flick::whiteDeviceColor()},
        {2, 2, &Flick::darkSilverDeviceColor(), &Flick::silverDeviceColor()},
        {8, 8, &Flick::darkSilverDeviceColor(), &Flick::darkSilverDeviceColor()},
        {4, 6, &Flick::blueDeviceColor(), &Flick::yellowDeviceColor()},
        {9, -1, &black, &black},
        {2.5, kFlickNaN, &black, &black},
    };
    for (const DeviceFaceCase& face : kDeviceFaces)
        for (const Codes& c : codes)
            for (const double scale : {1.0, 2.0}) {
                // The trace names the device and both codes because the same two checks run for
                // every combination. It is built afresh in each pass and doesn't include the
                // scale.
                SCOPED_TRACE(std::string(face.name) + " frame " + std::to_string(c.frame) + " body "
                             + std::to_string(c.body));
                const auto rendering = renderCodedDevice(face, c.frame, c.body, scale);
                EXPECT_EQ(artworkProbeMismatch(rendering, face.frameProbe, *c.frameColor, 2), "");
                EXPECT_EQ(artworkProbeMismatch(rendering, face.faceProbe, *c.faceColor, 2), "");
            }
}

TEST(FlickstageFrontViews, BodyCodeEightRingsTheHomeButtonInWhite)
{
    for (const DeviceFaceCase& face : kDeviceFaces) {
        // Models without a ring have a default ringProbe, which marks no real place on the
        // picture, so they must be skipped before it is read.
        if (!face.hasRing)
            continue;
        SCOPED_TRACE(face.name);
        // The ring is a quarter point wide: read it where pixels are finer.
        const auto eight = renderCodedDevice(face, 8, 8, 8);
        // At 8× a quarter-point stroke covers 0.25 × 8 = 2 pixels, enough for one to carry nearly
        // the full colour. At 2× it would be half a pixel and blend with the body around it.
        EXPECT_EQ(artworkProbeMismatch(eight, face.ringProbe, Flick::whiteDeviceColor(), 6), "");
        // The gold rendering is the counterpart: the same point must not read as white there,
        // which ties the white ring to code 8 instead of to the shape itself.
        const auto gold = renderCodedDevice(face, 3, 3, 8);
        EXPECT_NE(artworkProbeMismatch(gold, face.ringProbe, Flick::whiteDeviceColor(), 6), "");
    }
}

TEST(FlickstageFrontViews, FirstTabletsKeepABlackFaceAndTheWhiteOnesTheirColours)
{
    const Color black = Color::colorWithRed(0, 0, 0, 1);
    struct Case {
        const char* name;
        CodedDeviceDrawing draw;
        Size size;
    };
    const Case tablets[] = {
        {"iPad", &Flick::drawIPadIconWithFrameColorCode, {34, 39}},
        {"iPad 2 to 4", &Flick::drawIPad234IconWithFrameColorCode, {32, 39}},
    };
    // The body code varies over values that mean white, silver and dark silver elsewhere, yet the
    // face has to stay black for each. The frame code is fixed at 0, so the frame probe should
    // always read dark silver.
    for (const Case& tablet : tablets)
        for (const double body : {0.0, 2.0, 8.0}) {
            SCOPED_TRACE(std::string(tablet.name) + " body " + std::to_string(body));
            const auto rendering = renderArtwork(tablet.size, 2, [&] { tablet.draw(0, body); });
            EXPECT_EQ(artworkProbeMismatch(rendering, {28.5, 20}, black, 2), "");
            EXPECT_EQ(artworkProbeMismatch(rendering, {2.5, 20}, Flick::darkSilverDeviceColor(), 2), "");
        }
    // Both white drawings take no codes and are rendered into the same 34 × 39 area. The probes
    // match those used for the coded tablets, so the face at x 28.5 is the part that changes from
    // black to white.
    for (const auto draw : {&Flick::drawIPadWhiteIcon, &Flick::drawIPad234IconWhite}) {
        const auto rendering = renderArtwork({34, 39}, 1, draw);
        EXPECT_EQ(artworkProbeMismatch(rendering, {28.5, 20}, Flick::whiteDeviceColor(), 2), "");
        EXPECT_EQ(artworkProbeMismatch(rendering, {2.5, 20}, Flick::darkSilverDeviceColor(), 2), "");
    }
}

TEST(FlickstageFrontViews, SilhouetteLeavesScreenAndHomeButtonOpen)
{
    // An opening must have alpha exactly 0, not merely a different colour, because whatever lies
    // behind the outline has to show through. The probes sit away from edges, so antialiasing
    // can't leave a trace of coverage at either scale.
    for (const double scale : {1.0, 2.0}) {
        const auto rendering = renderArtwork({23, 39}, scale, [] { Flick::drawIPhoneOutlineWithFrameColorCode(8); });
        EXPECT_EQ(artworkProbeMismatch(rendering, {5, 20}, Flick::darkSilverDeviceColor(), 1), "");
        EXPECT_EQ(artworkProbeMismatch(rendering, {11.5, 31}, Flick::darkSilverDeviceColor(), 1), "");
        EXPECT_EQ(flickAlphaAt(rendering, {11.5, 20}), 0) << "screen";
        EXPECT_EQ(flickAlphaAt(rendering, {11.5, 7.5}), 0) << "home button";
        EXPECT_EQ(flickAlphaAt(rendering, {2, 20}), 0) << "outside";
    }
    // A code that matches nothing still paints the silhouette, in opaque black; it doesn't leave
    // the picture empty.
    const auto odd = renderArtwork({23, 39}, 1, [] { Flick::drawIPhoneOutlineWithFrameColorCode(-1); });
    EXPECT_EQ(artworkProbeMismatch(odd, {5, 20}, Color::colorWithRed(0, 0, 0, 1), 1), "");
}

TEST(FlickstageMacs, MacBookAndIMacDifferOnlyForCodeZero)
{
    for (const auto draw : {&Flick::drawMacBookWithBodyColorCode, &Flick::drawIMacWithBodyColorCode}) {
        // Code 1 serves as the reference picture. Every other code tried, including fractions,
        // negatives and NaN, must give identical pixels, and only 0 may differ. This is unlike the
        // phones and tablets, where an unmatched code falls back to black.
        const auto one = renderArtwork({61, 39}, 2, [&] { draw(1); });
        for (const double code : {2.0, 8.0, 9.0, -1.0, 2.5, kFlickNaN})
            EXPECT_TRUE(flickSamePixels(one, renderArtwork({61, 39}, 2, [&] { draw(code); }))) << code;
        EXPECT_FALSE(flickSamePixels(one, renderArtwork({61, 39}, 2, [&] { draw(0); })));
    }
    // The lid's screen and the white base under it.
    const auto macBook = renderArtwork({61, 39}, 1, [] { Flick::drawMacBookWithBodyColorCode(1); });
    EXPECT_EQ(artworkProbeMismatch(macBook, {30, 3.5}, Color::whiteColor(), 1), "");
}

TEST(FlickstageMacs, MacProScalesIntoItsFrameAndTheSmallImageHoldsTheCase)
{
    // Stretched into 37 × 37 the 102-point design shrinks by 37/102 on both
    // axes: its case corners land where the scale puts them.
    const auto large = renderArtwork({37, 37}, 4, [] { Flick::drawMacProLWithFrame(Rect(0, 0, 37, 37), 2); });
    // The factor is about 0.363, so design x 21 lands at 7.6 points. The pair at 98.3 and 99.7
    // lies only 1.4 design points apart, about 0.51 points or two pixels at 4×, which pins the top
    // edge closely: painted just below it, empty just above.
    const double k = 37.0 / 102.0;
    const Color black = Color::colorWithRed(0, 0, 0, 1);
    EXPECT_EQ(artworkProbeMismatch(large, {21 * k, 50 * k}, black, 2), "");
    EXPECT_EQ(flickAlphaAt(large, {19.3 * k, 50 * k}), 0);
    EXPECT_EQ(flickAlphaAt(large, {82.7 * k, 50 * k}), 0);
    EXPECT_EQ(flickAlphaAt(large, {50 * k, 99.7 * k}), 0);
    EXPECT_GT(flickAlphaAt(large, {50 * k, 98.3 * k}), 200);

    const auto image = Flick::imageOfMacPro();
    ASSERT_TRUE(image);
    // This getter takes no arguments and returns the same image object each time, in contrast to
    // the getters with arguments, which build a new image per call.
    EXPECT_EQ(image, Flick::imageOfMacPro());
    EXPECT_EQ(image->size(), (Size{27, 39}));
    const auto small = renderArtwork({27, 39}, 4, [] { Flick::drawMacPro(); });
    // The limits start inverted, beyond the far edges, so the first covered pixel sets all four.
    // If nothing were painted they would stay there, giving a left edge of 27 instead of 2.25, and
    // the checks below would fail. Alpha above 127 counts a pixel as inside once it is about half
    // covered.
    int minX = small.bitmap.width(), maxX = -1, minY = small.bitmap.height(), maxY = -1;
    for (int y = 0; y < small.bitmap.height(); ++y)
        for (int x = 0; x < small.bitmap.width(); ++x)
            if (small.bitmap.pixelRGBA8(x, y).a > 127) {
                minX = std::min(minX, x);
                maxX = std::max(maxX, x);
                minY = std::min(minY, y);
                maxY = std::max(maxY, y);
            }
    // Dividing by 4 turns pixels back into points. The maxima get one added because an index names
    // a pixel's near edge while the extent ends at its far edge. The expected case is 24.75 - 2.25
    // = 22.5 points wide.
    EXPECT_NEAR(minX / 4.0, 2.25, 0.3);
    EXPECT_NEAR((maxX + 1) / 4.0, 24.75, 0.3);
    // Rows count downward, so the largest row gives the bottom edge and the smallest the top: 39
    // minus each turns it into a height above the base, about 2.09 and 36.91.
    EXPECT_NEAR(39 - (maxY + 1) / 4.0, 2.09, 0.3);
    EXPECT_NEAR(39 - minY / 4.0, 36.91, 0.3);
}

// Every pixel with any alpha at all is checked, so a faint antialiased spill below the wedge
// counts as well. The height compared is that of the pixel row's upper edge, for instance 39 - 50
// / 2 = 14 for row 50 at 2×. The assertion ends the test at the first stray pixel instead of
// reporting thousands.
TEST(FlickstageSigns, WifiSignStaysInsideItsUpwardWedge)
{
    struct Case {
        void (*draw)();
        const Color& color;
    };
    const Case cases[] = {{&Flick::drawWifiIconConnected, Flick::connectedColor()},
                          {&Flick::drawWifiIconDisconnected, Flick::disconnectedColor()}};
    for (const Case& c : cases)
        for (const double scale : {1.0, 2.0}) {
            const auto rendering = renderArtwork({37, 39}, scale, c.draw);
            for (int y = 0; y < rendering.bitmap.height(); ++y)
                for (int x = 0; x < rendering.bitmap.width(); ++x)
                    if (rendering.bitmap.pixelRGBA8(x, y).a)
                        ASSERT_GT(rendering.size.height - y / scale, 10.5) << x << ", " << y;
            // The outer arc at the top, and the top of the dot.
            EXPECT_EQ(artworkProbeMismatch(rendering, {19, 23.5}, c.color, 2), "");
            EXPECT_EQ(artworkProbeMismatch(rendering, {19, 12.8}, c.color, 2), "");
        }
}

TEST(FlickstageSigns, ConnectedIconColoursOnlyItsSignal)
{
    // Both states are drawn at 2×, so the comparison of the phone starts at pixel column 28, which
    // is 14 points from the left. The signal lies to the left of that column and is the part
    // allowed to differ.
    const auto active = renderArtwork({32, 32}, 2, [] { Flick::drawConnectedIconWithActive(true); });
    const auto inactive = renderArtwork({32, 32}, 2, [] { Flick::drawConnectedIconWithActive(false); });
    // The middle arc where it crosses the dot's level, a little darkened by
    // the glow of the arc outside it: green when active, grey otherwise.
    const platform::RGBA8 on = testsupport::probeArtwork(active, {8.5, 16});
    const platform::RGBA8 off = testsupport::probeArtwork(inactive, {8.5, 16});
    EXPECT_GT(on.a, 230);
    // Green has to lead by a wide margin instead of matching an exact value, because the
    // neighbouring glow shifts the colour slightly. Converting to int keeps the sums plain signed
    // arithmetic.
    EXPECT_GT(int(on.g), int(on.r) + 120);
    EXPECT_GT(int(on.g), int(on.b) + 100);
    EXPECT_GT(off.a, 230);
    EXPECT_GT(off.r, 150);
    EXPECT_EQ(off.r, off.g);
    EXPECT_EQ(off.g, off.b);
    // The phone is the same in both states.
    for (int y = 0; y < active.bitmap.height(); ++y)
        for (int x = int(14 * 2); x < active.bitmap.width(); ++x)
            ASSERT_EQ(active.bitmap.pixelRGBA8(x, y), inactive.bitmap.pixelRGBA8(x, y)) << x << ", " << y;
}

TEST(FlickstageSigns, NoDevicePicturesOutlineInTheBaseColour)
{
    const Color base = Flick::hostOfflineColor();
    // The screen colour is derived from the base in the same way for both pictures, so changing
    // the base moves the outline and screen expectations together.
    const Color screen = base.highlightWithLevel(0.683).value();
    const auto one = renderArtwork({120, 60}, 2, [&] { Flick::drawNoDeviceAlertWithDeviceBaseColor(base); });
    EXPECT_EQ(artworkProbeMismatch(one, {35.5, 30}, base, 2), "");
    EXPECT_EQ(artworkProbeMismatch(one, {50, 30}, screen, 2), "");
    const auto two = renderArtwork({120, 77}, 2, [&] { Flick::drawNoDeviceAlert2WithDeviceBaseColor(base); });
    EXPECT_EQ(artworkProbeMismatch(two, {60, 50}, screen, 2), "");
    EXPECT_EQ(artworkProbeMismatch(two, {110, 15}, screen, 2), "");
    EXPECT_EQ(artworkProbeMismatch(two, {30, 4.5}, Color::colorWithRed(0.994, 0.994, 0.994, 1), 2), "");
}

TEST(FlickstageGetters, PerCallImagesHoldTheirArgumentsAndDrawLikeTheirDrawing)
{
    // Pairs a getter with the drawing it should reproduce. The arguments are fixed inside both
    // lambdas and have to agree, since the test compares the two results pixel for pixel.
    struct Case {
        const char* name;
        std::function<std::shared_ptr<platform::Image>()> make;
        std::function<void()> draw;
        Size size;
    };
    const Case cases[] = {
        {"iPhone 6", [] { return Flick::imageOfIPhone6IconWithFrameColorCode(8, 8); },
         [] { Flick::drawIPhone6IconWithFrameColorCode(8, 8); }, {23, 39}},
        {"iPad 2 to 4", [] { return Flick::imageOfIPad234IconWithFrameColorCode(3, 0); },
         [] { Flick::drawIPad234IconWithFrameColorCode(3, 0); }, {32, 39}},
        {"outline", [] { return Flick::imageOfIPhoneOutlineWithFrameColorCode(8); },
         [] { Flick::drawIPhoneOutlineWithFrameColorCode(8); }, {23, 39}},
        {"MacBook", [] { return Flick::imageOfMacBookWithBodyColorCode(0); }, [] { Flick::drawMacBookWithBodyColorCode(0); },
         {61, 39}},
        {"connected", [] { return Flick::imageOfConnectedIconWithActive(false); },
         [] { Flick::drawConnectedIconWithActive(false); }, {32, 32}},
        {"no device", [] { return Flick::imageOfNoDeviceAlert2WithDeviceBaseColor(Flick::hostOfflineColor()); },
         [] { Flick::drawNoDeviceAlert2WithDeviceBaseColor(Flick::hostOfflineColor()); }, {120, 77}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto image = c.make();
        ASSERT_TRUE(image);
        // The first image is still held while the second is made, so the two can't share an
        // address by reuse, and unequal pointers really mean separate objects.
        EXPECT_NE(image, c.make());
        EXPECT_EQ(image->size(), c.size);
        // The 2× representation is compared with a direct rendering at 2×. A getter that lost or
        // swapped its arguments, or drew at 1× and enlarged the result, would differ here.
        const auto* representation = image->bestRepresentationForScale(2);
        ASSERT_TRUE(representation);
        EXPECT_TRUE(representation->bitmap.hasSamePixels(renderArtwork(c.size, 2, c.draw).bitmap));
    }
    // By name, as the device list asks for them.
    const auto named = DLLooksmith::imageNamed(QStringLiteral("imageOfIPadMini3IconWithFrameColorCode(8,8)"));
    ASSERT_TRUE(named);
    EXPECT_EQ(named->size(), (Size{26, 39}));
    // The name carries its arguments as text: YES is accepted as a flag, while two arguments for a
    // getter that takes one yield no image.
    EXPECT_TRUE(DLLooksmith::imageNamed(QStringLiteral("imageOfConnectedIconWithActive(YES)")));
    EXPECT_FALSE(DLLooksmith::imageNamed(QStringLiteral("imageOfIMacWithBodyColorCode(1,2)")));
}

namespace {

// The application icon rendered blank or not, with or without its ribbon,
// into a square frame of `side` points at 1×.
testsupport::ArtworkRendering renderAppIcon(double side, bool isBeta, bool isBlank)
{
    return renderArtwork({side, side}, 1, [&] {
        DLLooksmith::drawDrawlumeIconUniversalWithFrame(Rect(0, 0, side, side), 2, isBeta, isBlank);
    });
}

// Calls `visit` with the design point (1024-point space) of every pixel in
// which the two renderings differ.
void forEachIconDifference(const testsupport::ArtworkRendering& a, const testsupport::ArtworkRendering& b,
                       const std::function<void(Point)>& visit)
{
    // One pixel of a 256-pixel icon covers 1024 / 256 = 4 design points. Half a pixel is added to
    // report centres, so column 0 becomes x 2 and the top row y 1022. The factor comes from the
    // width and is used for y too, so both bitmaps must be square and of equal size.
    const double perPixel = 1024.0 / a.bitmap.width();
    for (int y = 0; y < a.bitmap.height(); ++y)
        for (int x = 0; x < a.bitmap.width(); ++x)
            if (!(a.bitmap.pixelRGBA8(x, y) == b.bitmap.pixelRGBA8(x, y)))
                visit({(x + 0.5) * perPixel, (a.bitmap.height() - y - 0.5) * perPixel});
}

bool insideIconCanvas(Point p, double slack)
{
    // The slack widens the rectangle on all four sides. The callers pass 4, one pixel at 256,
    // because an edge pixel partly covered by the canvas can have its centre just outside it.
    return p.x >= 84 - slack && p.x <= 940 + slack && p.y >= 260 - slack && p.y <= 857 + slack;
}

} // namespace

TEST(ApplicationIcon, EveryFlagCombinationLeavesTheContextAsFound)
{
    for (const bool isBeta : {false, true})
        for (const bool isBlank : {false, true}) {
            SCOPED_TRACE(std::string("beta ") + (isBeta ? "YES" : "NO") + ", blank " + (isBlank ? "YES" : "NO"));
            renderArtwork({72, 72}, 1, [&] {
                Context& context = *Context::current();
                // The translation, clip and alpha are set to values other than the defaults before
                // the state is recorded. A drawing that reset the context instead of restoring it
                // would otherwise go unnoticed.
                context.translateCTM(4, 4);
                context.clipToRect(Rect(0, 0, 64, 64));
                context.setAlpha(0.8);
                const int depth = context.gStateDepth();
                const platform::AffineTransform ctm = context.ctm();
                const Rect clip = context.clipBoundingBox();
                DLLooksmith::drawDrawlumeIconUniversalWithFrame(Rect(0, 0, 64, 64), 2, isBeta, isBlank);
                // Depth alone wouldn't be enough: balanced saves and restores can still leave a
                // changed matrix, clip, alpha or shadow behind when these are altered outside the
                // saved part. That is why each is compared separately.
                EXPECT_EQ(context.gStateDepth(), depth);
                EXPECT_EQ(context.transparencyLayerDepth(), 0);
                EXPECT_EQ(context.ctm(), ctm);
                EXPECT_EQ(context.clipBoundingBox(), clip);
                EXPECT_EQ(context.alpha(), 0.8);
                EXPECT_FALSE(context.shadow());
            });
        }
}

TEST(ApplicationIcon, BlankLeavesOutOnlyTheNumeralAndBetaAddsOnlyTheRibbon)
{
    const auto plain = renderAppIcon(256, false, false);
    const auto blank = renderAppIcon(256, false, true);
    const auto beta = renderAppIcon(256, true, false);
    // The count guards against a vacuous pass. If both renderings were identical the visitor would
    // never run and its position checks would all hold, so more than 1000 differing pixels are
    // required.
    int numeral = 0;
    forEachIconDifference(plain, blank, [&](Point p) {
        ++numeral;
        EXPECT_TRUE(insideIconCanvas(p, 4)) << p.x << ", " << p.y;
    });
    EXPECT_GT(numeral, 1000);
    int ribbon = 0;
    forEachIconDifference(plain, beta, [&](Point p) {
        ++ribbon;
        EXPECT_TRUE(insideIconCanvas(p, 4)) << p.x << ", " << p.y;
        // Within the band turned by 45° about (72.99, 522.58).
        const double u = ((p.x - 72.99) + (p.y - 522.58)) * M_SQRT1_2;
        // The two values are the point's coordinates along and across the band, measured from its
        // pivot: u grows up and to the right, v up and to the left. The point (272.99, 722.58) is
        // 200 away on both axes, giving u = 400 × 0.7071 ≈ 282.8 and v = 0, which is inside.
        const double v = (-(p.x - 72.99) + (p.y - 522.58)) * M_SQRT1_2;
        EXPECT_TRUE(u > -6 && u < 508 && v > -6 && v < 129) << p.x << ", " << p.y;
    });
    EXPECT_GT(ribbon, 1000);
}

TEST(ApplicationIcon, BlankCanvasRunsFromLightToDeepAndTheFloorShadowCentresUnderTheEasel)
{
    // At 1024 pixels one pixel equals one design point, so the probes below are design coordinates
    // without any conversion.
    const auto blank = renderAppIcon(1024, false, true);
    EXPECT_EQ(artworkProbeMismatch(blank, {120, 840}, Color::colorWithRed(0.492, 0.781, 0.996, 1), 8), "");
    EXPECT_EQ(artworkProbeMismatch(blank, {120, 280}, Color::colorWithRed(0.205, 0.573, 0.857, 1), 8), "");
    // The floor shadow is an ellipse about (513.88, 234.24): mirrored probes
    // either side of that centre read alike, and it fades outwards.
    struct Pair {
        Point a, b;
    };
    // The first two pairs lie 300 and 400 points either side of the centre x, and the last two 20
    // points above and below the centre y. The probes stay clear of the easel, so alpha there
    // comes from the shadow alone.
    const Pair mirrored[] = {
        {{213.88, 234.24}, {813.88, 234.24}},
        {{113.88, 234.24}, {913.88, 234.24}},
        {{213.88, 214.24}, {213.88, 254.24}},
        {{960, 214.24}, {960, 254.24}},
    };
    for (const Pair& pair : mirrored)
        EXPECT_NEAR(flickAlphaAt(blank, pair.a), flickAlphaAt(blank, pair.b), 2) << pair.a.x << ", " << pair.a.y;
    // Moving from 300 to 400 points off centre must lower alpha by more than 10, yet not to 0.
    // This tells a soft falloff from a flat ellipse and from one that ends too early.
    EXPECT_GT(flickAlphaAt(blank, {213.88, 234.24}), flickAlphaAt(blank, {113.88, 234.24}) + 10);
    EXPECT_GT(flickAlphaAt(blank, {113.88, 234.24}), 0);
}

TEST(ApplicationIcon, StretchedIconScalesItsShadowsByTheShorterSide)
{
    // Stretched into 1024 × 512 the shadows scale by 0.5, as in a 512 × 512
    // icon: down the middle, where nothing depends on the width, the two
    // columns match, the clamp's shadow included.
    const auto square = renderArtwork({512, 512}, 1, [] {
        DLLooksmith::drawDrawlumeIconUniversalWithFrame(Rect(0, 0, 512, 512), 2, false, true);
    });
    const auto wide = renderArtwork({1024, 512}, 1, [] {
        DLLooksmith::drawDrawlumeIconUniversalWithFrame(Rect(0, 0, 1024, 512), 2, false, true);
    });
    // The rows cover heights from 430 down to 340 points, which are 860 to 680 in design space and
    // so take in the canvas's top edge at 857. Column 256 of 512 and column 512 of 1024 are both
    // the middle of their icon, so only the shadow scale could make them differ.
    for (int y = 512 - 430; y < 512 - 340; ++y) {
        const platform::RGBA8 a = square.bitmap.pixelRGBA8(256, y);
        const platform::RGBA8 b = wide.bitmap.pixelRGBA8(512, y);
        EXPECT_NEAR(a.r, b.r, 3) << y;
        EXPECT_NEAR(a.g, b.g, 3) << y;
        EXPECT_NEAR(a.b, b.b, 3) << y;
    }
}

TEST(ApplicationIcon, SignaturesKeepHairlinesOfOnePointAtTheirDesignSize)
{
    const auto rendering = renderArtwork({185, 88}, 4, [] { DLLooksmith::drawSignatures(); });
    // The flourish under the names runs nearly level at x 90.
    int run = 0;
    for (int y = 0; y < rendering.bitmap.height(); ++y)
        if (88 - (y + 0.5) / 4 < 20 && rendering.bitmap.pixelRGBA8(90 * 4, y).a > 127)
            ++run;
    EXPECT_NEAR(run, 4, 1);
}

TEST(ApplicationIcon, OldPageIconShowsTheCurlOnlyAsAShadowOverItsCutCorner)
{
    int depth = -1;
    const auto rendering = renderArtwork({1024, 1024}, 1, [&] {
        Context& context = *Context::current();
        // Taken inside the drawing callback because the context is the current one only while the
        // rendering is under way; the depth before the icon is the reference for the balance check
        // after it.
        depth = context.gStateDepth();
        DLLooksmith::drawIcon();
        EXPECT_EQ(context.gStateDepth(), depth);
        EXPECT_EQ(context.transparencyLayerDepth(), 0);
        EXPECT_FALSE(context.shadow());
    });
    // The page is opaque blue, the flap pale; the cut corner holds only the
    // curl's shadow, and nothing lies above the page.
    const platform::RGBA8 page = testsupport::probeArtwork(rendering, {200, 100});
    EXPECT_EQ(page.a, 255);
    EXPECT_GT(int(page.b), int(page.r) + 100);
    const platform::RGBA8 flap = testsupport::probeArtwork(rendering, {700, 800});
    EXPECT_EQ(flap.a, 255);
    EXPECT_GT(flap.r, 180);
    EXPECT_EQ(artworkProbeMismatch(rendering, {860, 960}, Color::colorWithRed(0.261, 0.546, 0.781, 1), 3), "");
    EXPECT_EQ(flickAlphaAt(rendering, {500, 1010}), 0);
    // The button's title is white on the page.
    int white = 0;
    // Steps across the title in one-point intervals and counts only pure, fully opaque white.
    // Letter edges blend with the blue page and don't count, so more than 10 of the 110 samples
    // must fall well inside the strokes.
    for (double x = 460; x < 570; x += 1)
        if (testsupport::probeArtwork(rendering, {x, 620}) == (platform::RGBA8{255, 255, 255, 255}))
            ++white;
    EXPECT_GT(white, 10);
}
