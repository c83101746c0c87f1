/*
 * Checks images that are drawn by a handler on demand. The handlers count their runs, which shows
 * when drawing happens, that a drawn scale is kept, and that a failure is not. Pixels of the
 * resulting bitmaps show the scale and the upward y axis. The last test covers a slot that keeps
 * the first image its maker returns.
 */
#include "platform/Bitmap.h"
#include "platform/BezierPath.h"
#include "platform/Context.h"

#include <gtest/gtest.h>

#include <limits>

using platform::Image;
using platform::Rect;
using platform::Size;

namespace {

// A handler that fills the lower-left 2 × 1 points red and counts its runs.
Image::DrawingHandler countingHandler(int& runs, std::vector<Rect>* destinations = nullptr)
{
    // The counter is captured by reference and the list by pointer, so both must outlive the image
    // that holds the handler.
    return [&runs, destinations](const Rect& destination) {
        ++runs;
        if (destinations)
            destinations->push_back(destination);
        // The handler takes no context argument and draws into the current one. Returning false
        // reports that the drawing failed.
        platform::Context* context = platform::Context::current();
        if (!context)
            return false;
        context->setFillColor(platform::Color::colorWithRed(1, 0, 0, 1));
        // The rectangle is in points, so at scale 2 it covers 4 × 2 pixels.
        context->fillPath(platform::BezierPath::bezierPathWithRect(Rect(0, 0, 2, 1)));
        return true;
    };
}

} // namespace

TEST(DrawnImage, DrawsEachScaleOnceOnFirstRequestYUp)
{
    int runs = 0;
    std::vector<Rect> destinations;
    const auto image = Image::imageWithDrawingHandler({4, 3}, countingHandler(runs, &destinations));
    ASSERT_TRUE(image);
    EXPECT_TRUE(image->hasDrawingHandler());
    EXPECT_TRUE(image->isValid());
    EXPECT_EQ(image->size(), (Size{4, 3}));
    EXPECT_EQ(runs, 0) << "nothing is drawn before a representation is asked for";

    // The scales come out of order so that the ascending list checked below can't just be the
    // order of drawing.
    for (const double scale : {2.0, 1.0, 3.0}) {
        SCOPED_TRACE(scale);
        const Image::Representation* representation = image->bestRepresentationForScale(scale);
        ASSERT_TRUE(representation);
        EXPECT_EQ(image->bestRepresentationForScale(scale), representation) << "kept per scale";
        EXPECT_DOUBLE_EQ(representation->scale(), scale);
        const platform::Bitmap& bitmap = representation->bitmap;
        ASSERT_EQ(bitmap.width(), int(4 * scale));
        ASSERT_EQ(bitmap.height(), int(3 * scale));
        // The fill lands on the bottom rows (y up), left half only.
        const int bottom = bitmap.height() - 1;
        // At scale 2 the bitmap is 8 × 6: in row 5, pixel 3 is the last red one and pixel 4 is
        // clear. Row 0 is the top and stays empty.
        EXPECT_EQ(bitmap.pixelRGBA8(0, bottom), (platform::RGBA8{255, 0, 0, 255}));
        EXPECT_EQ(bitmap.pixelRGBA8(int(2 * scale) - 1, bottom).a, 255);
        EXPECT_EQ(bitmap.pixelRGBA8(int(2 * scale), bottom).a, 0);
        EXPECT_EQ(bitmap.pixelRGBA8(0, 0).a, 0);
    }
    // Two requests per scale but one run each. The handler is told the size in points whatever the
    // scale, so the destinations are all alike.
    EXPECT_EQ(runs, 3);
    for (const Rect& destination : destinations)
        EXPECT_EQ(destination, Rect(0, 0, 4, 3));

    // The listed representations are the 1× and 2× ones already drawn.
    ASSERT_EQ(image->representations().size(), 2u);
    EXPECT_DOUBLE_EQ(image->representations()[0].scale(), 1);
    EXPECT_DOUBLE_EQ(image->representations()[1].scale(), 2);
    EXPECT_EQ(runs, 3);
    // A handler's image takes no bitmaps from outside.
    image->addRepresentation(platform::Bitmap(8, 8));
    EXPECT_EQ(image->representations().size(), 2u);
}

TEST(DrawnImage, BadScalesDrawAtOneAndOversizeGivesNone)
{
    int runs = 0;
    const auto image = Image::imageWithDrawingHandler({4, 3}, countingHandler(runs));
    ASSERT_TRUE(image);
    const Image::Representation* one = image->bestRepresentationForScale(1);
    // A scale that is zero, negative or not finite must return the very representation already
    // drawn at 1, without another run.
    for (const double scale : {0.0, -2.0, std::numeric_limits<double>::quiet_NaN(),
                               std::numeric_limits<double>::infinity()})
        EXPECT_EQ(image->bestRepresentationForScale(scale), one) << scale;
    // This would need a bitmap of 4,000,000 × 3,000,000 pixels. The run count below shows that the
    // handler isn't even called for it.
    EXPECT_FALSE(image->bestRepresentationForScale(1e6));
    EXPECT_EQ(runs, 1);
}

TEST(DrawnImage, FailedDrawingGivesNoneAndRunsAgainWhenAskedAgain)
{
    int runs = 0;
    // Captured by reference, so the same image can fail first and succeed later.
    bool succeed = false;
    const auto image = Image::imageWithDrawingHandler({2, 2}, [&](const Rect&) {
        ++runs;
        return succeed;
    });
    ASSERT_TRUE(image);
    EXPECT_FALSE(image->bestRepresentationForScale(1));
    succeed = true;
    EXPECT_TRUE(image->bestRepresentationForScale(1));
    EXPECT_EQ(runs, 2);
}

TEST(DrawnImage, InvalidSizeOrEmptyHandlerGivesNone)
{
    // A handler that would succeed, so a refusal can only come from the size. The last check turns
    // this round with a good size and no handler.
    const auto draw = [](const Rect&) { return true; };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    for (const Size size : {Size{0, 4}, Size{4, -1}, Size{nan, 4}, Size{4, std::numeric_limits<double>::infinity()}})
        EXPECT_FALSE(Image::imageWithDrawingHandler(size, draw)) << size.width << " × " << size.height;
    EXPECT_FALSE(Image::imageWithDrawingHandler({4, 4}, nullptr));
}

TEST(KeptImage, KeepsTheFirstImageMadeButNotAFailure)
{
    platform::KeptImage slot;
    int makes = 0;
    std::shared_ptr<Image> next;
    const auto make = [&] {
        ++makes;
        return next;
    };
    // The maker returns null here, and the slot must not remember that.
    EXPECT_FALSE(slot.get(make));
    next = std::make_shared<Image>(Size{1, 1});
    const auto first = slot.get(make);
    EXPECT_EQ(first, next);
    next = std::make_shared<Image>(Size{2, 2});
    EXPECT_EQ(slot.get(make), first);
    // One call for the null and one for the image that was kept. The third get() returned the kept
    // image without asking the maker, although next had changed.
    EXPECT_EQ(makes, 2);
}
