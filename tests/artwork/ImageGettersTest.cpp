/*
 * Compares the images DLLooksmith hands out with direct drawing, and checks which image names it
 * resolves. Kept images come from imageNamed and must match renderArtwork pixel for pixel, so both
 * sides have to use the same size and scale. The point icons are drawn again on a larger canvas,
 * where the extent of their ink can be measured. Names with an argument list go through
 * perCallImageNamed and a small local table, which puts lookup, argument reading and refusal under
 * test with a picture simple enough to predict.
 */
#include "artwork/DLLooksmith.h"
#include "platform/BezierPath.h"
#include "platform/Bitmap.h"
#include "platform/Context.h"
#include "platform/Gradient.h"
#include "support/ArtworkProbeSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

using platform::Color;
using platform::Image;
using platform::Rect;
using platform::Size;

TEST(ImageGetters, KeptGetterGivesOneDrawnObjectWhosePixelsMatchItsDrawing)
{
    // Every argument-less drawing of the table, as its getter by name: the
    // same object on each request, drawn by its handler at the asked scale
    // exactly as the draw method paints directly.
    for (const auto& entry : DLLooksmith::drawingTable()) {
        const QString selector = QString::fromLatin1(entry.selector);
        // A colon in the selector means the drawing takes arguments, so a bare getter name could
        // not supply them.
        if (selector.contains(QLatin1Char(':')) || !entry.hasImageGetter)
            continue;
        // The first four letters are the word draw, so drawBezierIconMergePoints becomes
        // imageOfBezierIconMergePoints.
        const QString getter = QStringLiteral("imageOf") + selector.mid(4);
        SCOPED_TRACE(getter.toStdString());
        const auto image = DLLooksmith::imageNamed(getter);
        ASSERT_TRUE(image);
        // Comparing shared pointers compares addresses: a second image with an equal picture would
        // fail here.
        EXPECT_EQ(DLLooksmith::imageNamed(getter), image);
        EXPECT_TRUE(image->hasDrawingHandler());
        for (const double scale : {1.0, 2.0, 3.0}) {
            const Image::Representation* representation = image->bestRepresentationForScale(scale);
            // Stops the test before the representation is dereferenced below; the scale is printed
            // because the trace holds just the getter's name.
            ASSERT_TRUE(representation) << scale;
            const auto direct = testsupport::renderArtwork(entry.size, scale, entry.draw);
            EXPECT_TRUE(representation->bitmap.hasSamePixels(direct.bitmap)) << "scale " << scale;
        }
    }
}

TEST(ImageGetters, PointCommandIconsAreWideAndDrawnWithinTheirImage)
{
    using Getter = std::shared_ptr<Image> (*)();
    using Draw = void (*)();
    struct Case {
        const char* name;
        Getter getter;
        Draw draw;
    };
    const Case cases[] = {
        {"sharp point", &DLLooksmith::imageOfBezierIconSharpPoint, &DLLooksmith::drawBezierIconSharpPoint},
        {"round point", &DLLooksmith::imageOfBezierIconRoundPoint, &DLLooksmith::drawBezierIconRoundPoint},
        {"remove point", &DLLooksmith::imageOfBezierIconRemovePoint, &DLLooksmith::drawBezierIconRemovePoint},
        {"duplicate point", &DLLooksmith::imageOfBezierIconDuplicatePoint, &DLLooksmith::drawBezierIconDuplicatePoint},
        {"merge points", &DLLooksmith::imageOfBezierIconMergePoints, &DLLooksmith::drawBezierIconMergePoints},
        {"remove segment", &DLLooksmith::imageOfBezierIconRemoveSegment, &DLLooksmith::drawBezierIconRemoveSegment},
        {"split segment", &DLLooksmith::imageOfBezierIconSplitSegment, &DLLooksmith::drawBezierIconSplitSegment},
        {"extend path", &DLLooksmith::imageOfBezierIconExtendPath, &DLLooksmith::drawBezierIconExtendPath},
    };
    constexpr double kMargin = 5;
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        const auto image = test.getter();
        ASSERT_TRUE(image);
        EXPECT_EQ(image->size(), (Size{23, 15}));
        // Drawn with a margin all round: no ink may fall outside the image,
        // and the picture sits in the middle of the image's width.
        const auto rendering = testsupport::renderArtwork({23 + 2 * kMargin, 15 + 2 * kMargin}, 2, [&] {
            // Moves the drawing's origin inside the larger canvas. Ink that strays beyond the 23 ×
            // 15 area then lands in the margin and is counted, where a canvas of the image's own
            // size would cut it off unseen.
            platform::Context::current()->translateCTM(kMargin, kMargin);
            test.draw();
        });
        // The bounds start inverted, so the first inked pixel sets all four. With no ink maxX
        // stays -1, which the assertion after the scan catches.
        int minX = rendering.bitmap.width(), maxX = -1, minY = rendering.bitmap.height(), maxY = -1;
        for (int y = 0; y < rendering.bitmap.height(); ++y)
            for (int x = 0; x < rendering.bitmap.width(); ++x)
                if (rendering.bitmap.pixelRGBA8(x, y).a > 8) {
                    minX = std::min(minX, x);
                    maxX = std::max(maxX, x);
                    minY = std::min(minY, y);
                    maxY = std::max(maxY, y);
                }
        ASSERT_GE(maxX, 0) << "no ink";
        // At scale 2 the 5 pt margin is 10 px and the image 46 × 30 px, so ink must stay in
        // columns 10 to 55 and rows 10 to 39.
        const int margin = int(kMargin * 2);
        EXPECT_GE(minX, margin);
        EXPECT_LT(maxX, margin + 46);
        EXPECT_GE(minY, margin);
        EXPECT_LT(maxY, margin + 30);
        // Blank columns on each side within the image. Ink from column 12 to 54 gives left 2 and
        // right 10 + 46 - 1 - 54 = 1, a difference of 1, which passes.
        const int left = minX - margin, right = margin + 46 - 1 - maxX;
        EXPECT_LE(std::abs(left - right), 3) << "left margin " << left << " px, right " << right << " px";
    }
}

namespace {

// A per-call getter for the name form: a 4 × 4 square in the colour, filled
// by the gradient's first colour instead when the flag is set, inset by the number.
std::shared_ptr<Image> imageOfSwatch(const std::vector<DLLooksmith::GetterArgument>& arguments)
{
    // The order and types read here must agree with the table's letters. at() throws for a missing
    // argument and std::get for one of another type.
    const Color color = std::get<Color>(arguments.at(0));
    const platform::Gradient* gradient = std::get<const platform::Gradient*>(arguments.at(1));
    const bool useGradient = std::get<bool>(arguments.at(2));
    const double inset = std::get<double>(arguments.at(3));
    // The lambda copies the colour, flag and inset, but of the gradient just the pointer, so the
    // gradient must still exist whenever the handler runs.
    return DLLooksmith::imageWithDrawing({4, 4}, [=] {
        platform::Context* context = platform::Context::current();
        context->setFillColor(useGradient ? gradient->interpolatedColorAtLocation(0) : color);
        // Inset 0 fills the whole image. Inset 1 leaves a 2 × 2 square from (1, 1) to (3, 3), so
        // the probe at (0.5, 0.5) finds nothing painted.
        context->fillPath(platform::BezierPath::bezierPathWithRect(Rect(inset, inset, 4 - 2 * inset, 4 - 2 * inset)));
    });
}

// The letters follow the order in which imageOfSwatch reads its arguments: colour, gradient, flag,
// number.
const std::vector<DLLooksmith::PerCallGetter> kSwatchTable = {{"imageOfSwatchWithColor", "cgbn", &imageOfSwatch}};

} // namespace

TEST(ImageGetters, NameFormResolvesPerCallGettersAndRefusesAnythingElse)
{
    struct Case {
        const char* name;
        bool resolves;
        Color corner; // at (0.5, 0.5) pt when resolved
    };
    const Color clear = Color::colorWithRed(0, 0, 0, 0);
    // The resolving names vary spacing, flag and inset. Each refused one breaks a single thing:
    // argument count, an unknown colour, a colour where a gradient belongs, the flag's spelling, a
    // non-number, the closing bracket, the list itself, the getter's name or its presence in the
    // table.
    const std::vector<Case> cases = {
        {"imageOfSwatchWithColor(blueItem,inspectorButtonGradient,NO,0)", true, DLLooksmith::blueItem()},
        {"imageOfSwatchWithColor( greenItem , inspectorButtonGradient , NO , 0 )", true, DLLooksmith::greenItem()},
        {"imageOfSwatchWithColor(blueItem,inspectorButtonGradient,YES,0)", true,
         DLLooksmith::inspectorButtonGradient().interpolatedColorAtLocation(0)},
        {"imageOfSwatchWithColor(blueItem,inspectorButtonGradient,NO,1)", true, clear},
        {"imageOfSwatchWithColor(blueItem,inspectorButtonGradient,NO)", false, {}},
        {"imageOfSwatchWithColor(blueItem,inspectorButtonGradient,NO,0,0)", false, {}},
        {"imageOfSwatchWithColor(noSuchColor,inspectorButtonGradient,NO,0)", false, {}},
        {"imageOfSwatchWithColor(blueItem,blueItem,NO,0)", false, {}},
        {"imageOfSwatchWithColor(blueItem,inspectorButtonGradient,yes,0)", false, {}},
        {"imageOfSwatchWithColor(blueItem,inspectorButtonGradient,NO,wide)", false, {}},
        {"imageOfSwatchWithColor(blueItem,inspectorButtonGradient,NO,0", false, {}},
        {"imageOfSwatchWithColor", false, {}},
        {"(blueItem,inspectorButtonGradient,NO,0)", false, {}},
        {"imageOfOtherSwatch(blueItem,inspectorButtonGradient,NO,0)", false, {}},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        const QString name = QString::fromUtf8(test.name);
        const auto image = DLLooksmith::perCallImageNamed(name, kSwatchTable);
        // An assertion, because the lines below dereference the image.
        ASSERT_EQ(bool(image), test.resolves);
        if (!test.resolves)
            continue;
        // A new image on each request, with the same picture.
        const auto again = DLLooksmith::perCallImageNamed(name, kSwatchTable);
        ASSERT_TRUE(again);
        EXPECT_NE(again, image);
        for (const double scale : {1.0, 2.0}) {
            const auto* first = image->bestRepresentationForScale(scale);
            const auto* second = again->bestRepresentationForScale(scale);
            ASSERT_TRUE(first && second);
            EXPECT_TRUE(first->bitmap.hasSamePixels(second->bitmap));
            // The probe is given in points, so the bitmap travels with its scale and point size;
            // an empty mismatch text means the colour agreed.
            const testsupport::ArtworkRendering rendering{first->bitmap, scale, {4, 4}};
            EXPECT_EQ(testsupport::artworkProbeMismatch(rendering, {0.5, 0.5}, test.corner), "");
        }
    }
}

TEST(ImageGetters, UnknownNamesGiveNone)
{
    for (const char* name : {"imageOfNothing", "imageOfNothing(blueItem)", "", "()", "imageOfIconArrangeInRow()"})
        EXPECT_FALSE(DLLooksmith::imageNamed(QString::fromLatin1(name))) << name;
}
