/*
 * Checks the cursors of DLIcons and the drawings of DLLooksmith behind some of them, by comparing
 * bitmaps and probing single points for colour. Kept cursors come from getters that return a
 * reference to one object, while the per-call ones are built anew for an angle or a duplicate. The
 * helpers unwrap a cursor to its image and then to the representation for a scale, so a finished
 * cursor can be probed like a fresh rendering. Probe points count y upwards from the bottom,
 * whereas hot spots count from the top-left, so a hot spot at y 7 in a 32-point picture is probed
 * near y 25.
 */
#include "artwork/DLIcons.h"
#include "artwork/DLLooksmith.h"
#include "platform/AffineTransform.h"
#include "platform/ArchivedObjects.h"
#include "platform/Bitmap.h"
#include "platform/Context.h"
#include "support/ArtworkProbeSupport.h"

#include <gtest/gtest.h>

#include <QSet>

#include <functional>

using platform::Color;
using platform::Cursor;
using platform::Image;
using platform::Point;
using platform::Size;

namespace {

// Unwraps the image a cursor holds through a base pointer. The result is null both when the cursor
// has no image and when the object is of another type, so callers test it before use.
std::shared_ptr<Image> cursorImage(const Cursor& cursor)
{
    auto object = std::dynamic_pointer_cast<platform::ImageObject>(cursor.image);
    return object ? object->image() : nullptr;
}

// Empty when both cursors' images have equal pixels at 1× and 2×.
std::string cursorPixelDifference(const Cursor& a, const Cursor& b)
{
    // The result is text and not a bool so that a failed expectation says which scale broke. A
    // missing image or representation is reported as text too, so expecting an empty result also
    // checks that both pictures exist.
    const auto first = cursorImage(a), second = cursorImage(b);
    if (!first || !second)
        return "no image";
    for (const double scale : {1.0, 2.0}) {
        // Both sides are asked for the same scale, so like is compared with like. The first scale
        // that differs ends the search: a mismatch at 1× hides whatever 2× would have said.
        const auto* x = first->bestRepresentationForScale(scale);
        const auto* y = second->bestRepresentationForScale(scale);
        if (!x || !y)
            return "no representation at " + std::to_string(scale);
        if (!x->bitmap.hasSamePixels(y->bitmap))
            return "pixels differ at " + std::to_string(scale) + "×";
    }
    return {};
}

// Wraps a finished cursor's picture as an ArtworkRendering, so that probeArtwork and
// artworkProbeMismatch work on it as on the output of renderArtwork. The cursor must have an image
// and a representation, since both are dereferenced unchecked. The scale is the one the
// representation reports, which keeps points and pixels in step.
testsupport::ArtworkRendering cursorRendering(const Cursor& cursor, double scale)
{
    const auto image = cursorImage(cursor);
    const auto* representation = image->bestRepresentationForScale(scale);
    return {representation->bitmap, representation->scale(), image->size()};
}

int luminance(platform::RGBA8 pixel)
{
    // The integer weights add up to 1000, so the result stays within 0 to 255: white gives 255,
    // pure red 76. Alpha is ignored, which is why the tests first expect the probed pixel to be
    // opaque.
    return (299 * pixel.r + 587 * pixel.g + 114 * pixel.b) / 1000;
}

using KeptCursor = const Cursor& (*)();

// What a kept cursor must be. The getter's type returns a reference, which lets the test compare
// addresses; a getter returning by value would not fit here.
struct KeptCase {
    const char* name;
    KeptCursor cursor;
    Size size;
    Point hotSpot;
};

// Sizes and hot spots are in points, not pixels. A row added here is picked up by the test below,
// which also requires its cursor name to differ from those of the other rows.
const KeptCase kKeptCursors[] = {
    {"rectangle", &DLIcons::cursorRectangle, {32, 32}, {7, 7}},
    {"oval", &DLIcons::cursorOval, {32, 32}, {7, 7}},
    {"type", &DLIcons::cursorType, {32, 32}, {7, 7}},
    {"polygon", &DLIcons::cursorPolygon, {32, 32}, {7, 7}},
    {"star", &DLIcons::cursorStar, {32, 32}, {7, 7}},
    {"frame", &DLIcons::cursorFrame, {32, 32}, {7, 7}},
    {"canvas", &DLIcons::cursorCanvas, {34, 32}, {6, 6}},
    {"pen", &DLIcons::cursorPen, {23, 23}, {7, 3}},
    {"pen add", &DLIcons::cursorPenAdd, {23, 23}, {7, 3}},
    {"pen close", &DLIcons::cursorPenClose, {23, 23}, {7, 3}},
    {"add", &DLIcons::cursorAdd, {21, 21}, {2, 2}},
    {"up-down", &DLIcons::cursorUpDown, {16, 16}, {7, 7}},
    {"left-right", &DLIcons::cursorLeftRight, {16, 16}, {7, 7}},
    {"diagonal 45", &DLIcons::cursorDiagonal45, {16, 16}, {7, 7}},
    {"diagonal 135", &DLIcons::cursorDiagonal135, {16, 16}, {7, 7}},
    {"rotate top left", &DLIcons::cursorRotateTopLeft, {16, 16}, {7, 7}},
    {"rotate top centre", &DLIcons::cursorRotateTopCenter, {16, 16}, {7, 7}},
    {"rotate top right", &DLIcons::cursorRotateTopRight, {16, 16}, {7, 7}},
    {"rotate centre left", &DLIcons::cursorRotateCenterLeft, {16, 16}, {7, 7}},
    {"rotate centre right", &DLIcons::cursorRotateCenterRight, {16, 16}, {7, 7}},
    {"rotate bottom left", &DLIcons::cursorRotateBottomLeft, {16, 16}, {7, 7}},
    {"rotate bottom centre", &DLIcons::cursorRotateBottomCenter, {16, 16}, {7, 7}},
    {"rotate bottom right", &DLIcons::cursorRotateBottomRight, {16, 16}, {7, 7}},
};

} // namespace

TEST(Cursors, KeptCursorsAreMadeOnceAtTheirSizeAndHotSpot)
{
    // Collects the names seen so far, across all rows, so that two cursors sharing a name fail at
    // the second one.
    QSet<QString> names;
    for (const KeptCase& test : kKeptCursors) {
        SCOPED_TRACE(test.name);
        const Cursor& cursor = test.cursor();
        // The same address from a second call shows that the getter hands out one kept object. A
        // copy made per call would have equal values but another address.
        EXPECT_EQ(&test.cursor(), &cursor);
        EXPECT_EQ(cursorImage(test.cursor()), cursorImage(cursor));
        EXPECT_EQ(cursor.shape, Cursor::Shape::Custom);
        EXPECT_EQ(cursor.hotSpot, test.hotSpot);
        const auto image = cursorImage(cursor);
        // Fatal, because the image is dereferenced from here on; the representation below is
        // guarded in the same way.
        ASSERT_TRUE(image);
        EXPECT_EQ(image->size(), test.size);
        for (const double scale : {1.0, 2.0}) {
            const auto* representation = image->bestRepresentationForScale(scale);
            ASSERT_TRUE(representation);
            // Comparing pixels with size times scale shows that the representation really belongs
            // to the scale asked for. The canvas cursor is 34 × 32 points, so 68 × 64 pixels at
            // 2×; a 1× picture returned in its place would be 34 wide and fail.
            EXPECT_EQ(representation->bitmap.width(), int(test.size.width * scale));
            EXPECT_EQ(representation->bitmap.height(), int(test.size.height * scale));
        }
        EXPECT_FALSE(names.contains(cursor.name)) << cursor.name.toStdString();
        names.insert(cursor.name);
    }
    // The rotate arcs differ from one another.
    EXPECT_NE(cursorPixelDifference(DLIcons::cursorRotateTopCenter(), DLIcons::cursorRotateBottomCenter()), "");
    // Left and right are compared as well as top and bottom, so an arc reused for the opposite
    // side fails in both directions.
    EXPECT_NE(cursorPixelDifference(DLIcons::cursorRotateTopLeft(), DLIcons::cursorRotateTopRight()), "");
}

// The counterpart of the kept cursors: two calls with the same argument must give separate images
// with the same pixels, so nothing is shared between the results.
TEST(Cursors, PerCallCursorsAreNewEachTimeWithEqualPictures)
{
    struct Case {
        const char* name;
        // A std::function returning by value, because the getters with an angle need their
        // argument bound in a lambda before they fit one table.
        std::function<Cursor()> make;
        Size size;
        Point hotSpot;
    };
    const Case cases[] = {
        {"resize", [] { return DLIcons::cursorResizeWithAngle(30); }, {16, 16}, {7, 7}},
        {"rotate", [] { return DLIcons::cursorRotateWithAngle(30); }, {16, 16}, {7, 7}},
        {"up-down", [] { return DLIcons::cursorUpDownWithAngle(30); }, {16, 16}, {7, 7}},
        {"text", [] { return DLIcons::cursorTextWithAngle(30); }, {23, 23}, {8, 5}},
        {"duplicate", [] { return DLIcons::cursorDuplicate(); }, {27, 21}, {2, 2}},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        const Cursor first = test.make(), second = test.make();
        ASSERT_TRUE(cursorImage(first) && cursorImage(second));
        // Compares the shared pointers, not the pictures. The two cursors are unequal as well,
        // although the pixel comparison that follows finds no difference, so equality of cursors
        // must not be used to ask whether they look alike.
        EXPECT_NE(cursorImage(first), cursorImage(second));
        EXPECT_FALSE(first == second);
        EXPECT_EQ(cursorPixelDifference(first, second), "");
        EXPECT_EQ(cursorImage(first)->size(), test.size);
        EXPECT_EQ(first.hotSpot, test.hotSpot);
    }
}

// Compares pairs of pictures instead of storing expected bitmaps. Angles a whole number of turns
// apart must agree: -45 + 360 is 315, and 720 is two full turns. Pairs a quarter turn apart must
// differ.
TEST(Cursors, TurnedPicturesFollowTheirAngle)
{
    struct Case {
        const char* name;
        // Held by value, since the getters with an angle return temporaries; the kept cursors are
        // copied into the same fields.
        Cursor a, b;
        bool same;
    };
    const Case cases[] = {
        {"resize 0 is up-down", DLIcons::cursorResizeWithAngle(0), DLIcons::cursorUpDown(), true},
        {"resize 90 is not left-right (axis 8.5)", DLIcons::cursorResizeWithAngle(90), DLIcons::cursorLeftRight(),
         false},
        {"resize 90 is turned", DLIcons::cursorResizeWithAngle(90), DLIcons::cursorUpDown(), false},
        {"resize 360 is 0", DLIcons::cursorResizeWithAngle(360), DLIcons::cursorResizeWithAngle(0), true},
        {"resize -45 is 315", DLIcons::cursorResizeWithAngle(-45), DLIcons::cursorResizeWithAngle(315), true},
        {"rotate 0 is the top arc", DLIcons::cursorRotateWithAngle(0), DLIcons::cursorRotateTopCenter(), true},
        {"rotate 720 is 0", DLIcons::cursorRotateWithAngle(720), DLIcons::cursorRotateWithAngle(0), true},
        {"up-down image at 0 is up-down", DLIcons::cursorUpDownWithAngle(0), DLIcons::cursorUpDown(), true},
        {"up-down image at 90 is turned", DLIcons::cursorUpDownWithAngle(90), DLIcons::cursorUpDown(), false},
        {"text -90 is 270", DLIcons::cursorTextWithAngle(-90), DLIcons::cursorTextWithAngle(270), true},
        {"text 90 is turned", DLIcons::cursorTextWithAngle(90), DLIcons::cursorTextWithAngle(0), false},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        if (test.same)
            EXPECT_EQ(cursorPixelDifference(test.a, test.b), "");
        else
            EXPECT_NE(cursorPixelDifference(test.a, test.b), "");
    }
    // Turned by 90 about (7, 7) the up-down arrow lies along y 7.5 (drawing
    // coordinates), pointing left and right: ink at both tips, none above.
    const auto turned = cursorRendering(DLIcons::cursorResizeWithAngle(90), 2);
    // The ink test asks for an alpha above 100 and not for full cover, as a tip may fill its pixel
    // only in part. The empty spot is held to exactly 0.
    EXPECT_GT(testsupport::probeArtwork(turned, {1, 7.5}).a, 100);
    EXPECT_GT(testsupport::probeArtwork(turned, {12, 7.5}).a, 100);
    EXPECT_EQ(testsupport::probeArtwork(turned, {7, 14}).a, 0);
    // A turned name keeps the angle reduced, for logs and tests.
    EXPECT_EQ(DLIcons::cursorResizeWithAngle(-45).name, QStringLiteral("resize 315"));
}

// Calls the drawing functions directly, without going through a cursor, so a failure here points
// at the artwork and not at how a cursor is put together.
TEST(Cursors, ToolPicturesCarryTheBlackPlusOnTheHotSpot)
{
    using Draw = void (*)();
    struct Case {
        const char* name;
        Draw draw;
        Size size;
    };
    // The pictures are all 32 points high, which is what lets one set of probe points measured
    // from the bottom serve them all.
    const Case cases[] = {
        {"rectangle", &DLLooksmith::drawCursorRectangle, {32, 32}}, {"oval", &DLLooksmith::drawCursorOval, {32, 32}},
        {"type", &DLLooksmith::drawCursorType, {32, 32}},           {"polygon", &DLLooksmith::drawCursorPolygon, {32, 32}},
        {"star", &DLLooksmith::drawCursorStar, {32, 32}},           {"frame", &DLLooksmith::drawCursorFrame, {32, 32}},
        {"canvas", &DLLooksmith::drawCursorCanvas, {34, 32}},
    };
    const Color black = Color::blackColor(), white = Color::whiteColor();
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        // At 2× a 1-point arm is two pixels thick, so the probes can sit inside it. The black
        // horizontal arm covers y 25 to 26 and the white one y 24 to 27, so (4.5, 24.25) is on
        // white just below black. In the same way (5.25, 28.5) lies left of the black upright,
        // which covers x 6 to 7. The hot spot at 32 - 7 = 25 falls on the arm's edge, hence the
        // nudge to 25.1.
        const auto rendering = testsupport::renderArtwork(test.size, 2, test.draw);
        // The black plus: 1-point arms from 3 to 10 about (6.5, 25.5).
        for (const Point at : {Point{6.5, 25.5}, Point{3.5, 25.5}, Point{9.5, 25.5}, Point{6.5, 22.5}, Point{6.5, 28.5}})
            EXPECT_EQ(testsupport::artworkProbeMismatch(rendering, at, black, 3), "") << at.x << ", " << at.y;
        // The white one around it: arms 3 wide from 2 to 11.
        for (const Point at : {Point{2.5, 25.5}, Point{10.5, 25.5}, Point{6.5, 21.5}, Point{6.5, 29.5},
                               Point{4.5, 24.25}, Point{5.25, 28.5}})
            EXPECT_EQ(testsupport::artworkProbeMismatch(rendering, at, white, 3), "") << at.x << ", " << at.y;
        // The cursor's hot spot (7, 7) from the top-left is on the black plus.
        EXPECT_EQ(testsupport::artworkProbeMismatch(rendering, {7.1, 25.1}, black, 3), "");
    }
    // The rectangle's inner shape: the cursor gradient, light at the top.
    const auto rectangle = testsupport::renderArtwork({32, 32}, 2, &DLLooksmith::drawCursorRectangle);
    const platform::RGBA8 top = testsupport::probeArtwork(rectangle, {20, 18});
    const platform::RGBA8 bottom = testsupport::probeArtwork(rectangle, {20, 6});
    // Both points must be opaque before their luminance is compared, because the luminance says
    // nothing about cover.
    EXPECT_EQ(top.a, 255);
    EXPECT_EQ(bottom.a, 255);
    // The margin of 30 asks for a clear fall in brightness from y 18 down to y 6, so a flat fill
    // or a reversed gradient fails.
    EXPECT_GT(luminance(top), luminance(bottom) + 30);
    // Its white rim between the two shapes.
    EXPECT_EQ(testsupport::artworkProbeMismatch(rectangle, {20, 19.5}, white, 3), "");
}

// One point, (17.5, 5.5), tells the three pens apart: clear for the plain pen, black for the plus,
// white for the middle of the close mark. The other probes are shared, because all three must show
// the same pen.
TEST(Cursors, PenCursorsShowTheNibAndTheirMark)
{
    struct Case {
        const char* name;
        KeptCursor cursor;
        Color markCentre; // at (17.5, 5.5)
    };
    const Case cases[] = {
        {"pen", &DLIcons::cursorPen, Color::colorWithRed(0, 0, 0, 0)},
        {"pen add", &DLIcons::cursorPenAdd, Color::blackColor()},
        {"pen close", &DLIcons::cursorPenClose, Color::whiteColor()},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        const auto rendering = cursorRendering(test.cursor(), 2);
        // Upright: the nib's tip high up near the hot spot (7, 3), the dark
        // handle block at the bottom.
        EXPECT_GT(testsupport::probeArtwork(rendering, {7.5, 17.5}).a, 200);
        // The limits for block and nib, below 110 and above 190, lie 80 apart, so swapped or
        // flipped artwork cannot satisfy both.
        const platform::RGBA8 block = testsupport::probeArtwork(rendering, {7.5, 5});
        EXPECT_EQ(block.a, 255);
        EXPECT_LT(luminance(block), 110);
        const platform::RGBA8 nib = testsupport::probeArtwork(rendering, {9.25, 12});
        EXPECT_EQ(nib.a, 255);
        EXPECT_GT(luminance(nib), 190);
        EXPECT_EQ(testsupport::artworkProbeMismatch(rendering, {17.5, 5.5}, test.markCentre, 3), "");
    }
    // The ring of the close pen: black between the white centre and rim.
    EXPECT_EQ(testsupport::artworkProbeMismatch(cursorRendering(DLIcons::cursorPenClose(), 2), {15.5, 5.5},
                                                Color::blackColor(), 3),
              "");
}

// The getters are called in the middle of somebody else's drawing, so making a picture must
// neither change the current context nor paint into it.
TEST(Cursors, MakingACursorLeavesTheCallersContextAsItWas)
{
    // Mixes kept and per-call getters. The results are dropped, as this test looks at what the
    // calls do to the context around them.
    const std::function<void()> calls[] = {
        [] { DLIcons::cursorRectangle(); },          [] { DLIcons::cursorCanvas(); },
        [] { DLIcons::cursorPenClose(); },           [] { DLIcons::cursorAdd(); },
        [] { DLIcons::cursorDiagonal135(); },        [] { DLIcons::cursorRotateBottomLeft(); },
        [] { DLIcons::cursorResizeWithAngle(33); }, [] { DLIcons::cursorRotateWithAngle(33); },
        [] { DLIcons::cursorUpDownWithAngle(33); }, [] { DLIcons::cursorTextWithAngle(33); },
        [] { DLIcons::cursorDuplicate(); },
    };
    const auto rendering = testsupport::renderArtwork({10, 10}, 2, [&] {
        platform::Context& context = *platform::Context::current();
        // Saved twice and changed away from the defaults, so that a cursor which restores once too
        // often, or resets values instead of restoring them, shows up in the depth, the transform,
        // the alpha or the fill.
        context.saveGState();
        context.saveGState();
        context.translateCTM(3, 2);
        context.setAlpha(0.6);
        context.setFillColor(Color::colorWithRed(1, 0, 0, 1));
        // Read after the whole setup; the values are compared after each call, so the first getter
        // to disturb the context is the first to fail.
        const int depth = context.gStateDepth();
        const platform::AffineTransform ctm = context.ctm();
        for (const auto& call : calls) {
            call();
            EXPECT_EQ(platform::Context::current(), &context);
            EXPECT_EQ(context.gStateDepth(), depth);
            EXPECT_EQ(context.ctm(), ctm);
            EXPECT_EQ(context.alpha(), 0.6);
            EXPECT_EQ(context.fillColor(), Color::colorWithRed(1, 0, 0, 1));
            EXPECT_FALSE(context.shadow());
        }
        // Balances the two saves above, so the context goes back to renderArtwork at the depth it
        // came with.
        context.restoreGState();
        context.restoreGState();
    });
    // Nothing of the cursors landed in the caller's bitmap.
    for (int y = 0; y < rendering.bitmap.height(); ++y)
        for (int x = 0; x < rendering.bitmap.width(); ++x)
            ASSERT_EQ(rendering.bitmap.pixelRGBA8(x, y).a, 0) << x << ", " << y;
}
