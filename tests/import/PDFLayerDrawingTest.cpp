// Layers drawing themselves and describing themselves: the text forms of
// the four kinds and of a group's tree, what the drawing shows and leaves
// out, the bitmap of a clipped group and its bounds, and a recorded page
// drawn without importing it against pdftocairo's rendering.

#include "PDFContentTestSupport.h"

#include "import/DLImportLimits.h"
#include "import/DLPDFLayer.h"

#include "platform/Context.h"
#include "platform/ImageCodecs.h"

#include "support/PixelTestSupport.h"
#include "support/TestSupport.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <numbers>

namespace {

const platform::Color kDrawRed = platform::Color::colorWithSRGBRed(1, 0, 0);
const platform::Color kDrawBlue = platform::Color::colorWithSRGBRed(0, 0, 1);
// Compared as the one entry of the captured log, so a second message, or a second copy of this
// one, fails the test as surely as a changed word.
const QString kDrawSpecialPaintLine = QStringLiteral("PDF Import Error: Special paint types are not supported while drawing");

// Hands the colour over twice, as the three components in device RGB and as the platform colour
// itself. Both come from the same argument, so the paint cannot disagree with itself: kDrawRed
// gives {1, 0, 0} beside red.
DLPDFPaint drawSolidPaint(const platform::Color& color)
{
    DLPDFPaint paint;
    paint.setColorSpace(DLPDFColorSpace::deviceRGB());
    const platform::RGBA c = color.srgbComponents();
    paint.setSolidColor(DLPDFColor(DLPDFColorSpace::deviceRGB(), {c.red, c.green, c.blue}, 1, color));
    return paint;
}

// Sets no gradient frame. None is needed here, since the description names just the two colours
// ("red|blue") and drawing is expected to leave the paint out.
DLPDFPaint drawGradientPaint()
{
    DLPDFPaint paint;
    paint.setGradient(platform::Gradient(kDrawRed, kDrawBlue));
    return paint;
}

// With neither paint the layer shows nothing itself and serves as a clip outline. The rectangle
// counts as 5 path elements in the expected descriptions.
std::shared_ptr<DLPDFBezierLayer> drawRectLayer(const platform::Rect& rect, std::optional<DLPDFPaint> fill,
                                            std::optional<DLPDFPaint> stroke = std::nullopt)
{
    auto layer = DLPDFBezierLayer::layer();
    layer->setBezierPath(platform::BezierPath::bezierPathWithRect(rect));
    layer->setFill(fill);
    layer->setStroke(stroke);
    return layer;
}

// Leaves the text transform at its default, which the descriptions print as "0° {1×, 1×} {0, 0}".
// Tests that need room below the baseline set a transform afterwards.
std::shared_ptr<DLPDFTextLayer> drawTextLayer(const QString& text, double size = 20)
{
    auto layer = DLPDFTextLayer::layer();
    platform::TextAttributes attributes;
    attributes.font = platform::Font::fontWithName(QStringLiteral("Helvetica"), size);
    attributes.foregroundColor = kDrawBlue;
    layer->setText(platform::AttributedString(text, attributes));
    return layer;
}

// Takes the clip as a layer; null leaves the group unclipped. setClip reports whether it took the
// layer and that answer is not looked at here, so pass a path or a text, the kinds it accepts.
std::shared_ptr<DLPDFGroupLayer> drawGroupOf(std::vector<std::shared_ptr<DLPDFLayer>> children,
                                         std::shared_ptr<DLPDFLayer> clip = nullptr)
{
    auto group = DLPDFGroupLayer::layer();
    group->setSublayers(std::move(children));
    group->setClip(clip);
    return group;
}

// The layer drawn into a clear bitmap of width × height points at the scale.
platform::Bitmap drawnLayer(const DLPDFLayer& layer, int width, int height, double scale = 1)
{
    // The bitmap grows with the scale while the layer keeps its coordinates: 20 × 20 points at
    // scale 2 give 40 × 40 pixels.
    platform::Bitmap bitmap(int(width * scale), int(height * scale), true);
    auto context = platform::Context::bitmapContext(bitmap, scale, false);
    // draw() takes no context and paints into the current one, so the new context has to be made
    // current before the call.
    const platform::Context::Scope current(context.get());
    layer.draw();
    context->finish();
    return bitmap;
}

// The pixel under the point (x, y) of a y-up space of the bitmap's height.
platform::RGBA8 drawnPixelAt(const platform::Bitmap& bitmap, double x, double y, double scale = 1)
{
    // Bitmap rows count down from the top, so the row is mirrored. In a bitmap 20 pixels high, y 5
    // is row 20 - 1 - 5 = 14; in one 40 high at scale 2, y 12 is row 40 - 1 - 24 = 15.
    return bitmap.pixelRGBA8(int(x * scale), bitmap.height() - 1 - int(y * scale));
}

// A text that ends in a newline splits into one piece more than it has lines. That empty last
// piece is dropped, but just the one, so a stray blank line at the end would still upset the
// expected count.
QStringList descriptionLinesOf(const QString& text)
{
    QStringList lines = text.split(QLatin1Char('\n'));
    if (!lines.isEmpty() && lines.back().isEmpty())
        lines.removeLast();
    return lines;
}

// Lowers or raises the pixel bound for the length of a scope. The limits are global to the
// process, so leaving them changed would alter the outcome of tests that run later; the destructor
// puts them back even when an assertion returns early.
class DrawPixelLimit {
public:
    explicit DrawPixelLimit(std::int64_t pixels) : m_saved(DLImportLimits::current())
    {
        // Starts from a copy of the limits in force, so that the other limits keep their values
        // while the pixel count changes.
        DLImportLimits limits = m_saved;
        limits.maximumPixelCount = pixels;
        DLImportLimits::setCurrent(limits);
    }
    ~DrawPixelLimit() { DLImportLimits::setCurrent(m_saved); }
    // A copy would put the same limits back a second time, possibly after another guard had set
    // its own.
    DrawPixelLimit(const DrawPixelLimit&) = delete;
    DrawPixelLimit& operator=(const DrawPixelLimit&) = delete;

private:
    // Filled in the initializer list, before the constructor body changes the limits, so it holds
    // what was in force outside the scope.
    DLImportLimits m_saved;
};

} // namespace

// ---- descriptions ------------------------------------------------------------------------

TEST(PDFLayerDescription, AGroupDrawsATreeOfItsChildren)
{
    auto second = drawRectLayer({10, 0, 5, 5}, drawSolidPaint(kDrawRed));
    second->setOpacity(0.5);
    auto group = drawGroupOf({drawRectLayer({0, 0, 10, 20}, std::nullopt, drawSolidPaint(kDrawBlue)), second});
    const QStringList lines = descriptionLinesOf(group->description());
    // Stops the test here on a wrong count, since the lines are then read by index.
    ASSERT_EQ(lines.size(), 3) << group->description().toStdString();
    EXPECT_EQ(lines[0], QStringLiteral("┮╸"));
    EXPECT_EQ(lines[1], QStringLiteral("├─Bézier: 5 elements, {{0, 0}, {10, 20}}, no fill, blue stroke"));
    // An opacity below 1 is named before the paints, and the full opacity of the first child is
    // not named at all. The last child gets the corner "└─" in place of "├─".
    EXPECT_EQ(lines[2], QStringLiteral("└─Bézier: 5 elements, {{10, 0}, {5, 5}}, 50% opacity, red fill, no stroke"));
    // A group's text ends with a newline after its last line, while the single-line descriptions
    // of the other kinds are compared below without one.
    EXPECT_TRUE(group->description().endsWith(QLatin1Char('\n')));

    // Nested with attributes and clips: the inner group's lines are indented
    // under "│ " while a sibling follows, under two spaces when it is last.
    auto inner = drawGroupOf({drawRectLayer({0, 0, 1, 1}, drawSolidPaint(kDrawRed))}, drawRectLayer({0, 0, 4, 4}, std::nullopt));
    inner->setBlendMode(1);
    inner->setOpacity(0.25);
    // An empty group is enough for a mask, because the description says just "masked" and nothing
    // of what the mask holds.
    inner->setMask(DLPDFGroupLayer::layer());
    inner->setShadow(platform::Shadow(platform::Color::blackColor().colorWithAlphaComponent(0.5), {2, -2}, 3));
    // The second child has a clip but no children, so its clip line is the last of its branch and
    // takes the corner "└", where the first child's clip takes "├" with a sibling below it.
    auto outer = drawGroupOf({inner, drawGroupOf({}, drawRectLayer({0, 0, 2, 2}, std::nullopt))});
    EXPECT_EQ(descriptionLinesOf(outer->description()),
              (QStringList{
                  QStringLiteral("┮╸"),
                  QStringLiteral("├─┮╸Multiply, 25%, masked, Shadow: black, 50%, {2, -2}, blur 3"),
                  QStringLiteral("│ ├Clip: Bézier: 5 elements, {{0, 0}, {4, 4}}, no fill, no stroke"),
                  QStringLiteral("│ └─Bézier: 5 elements, {{0, 0}, {1, 1}}, red fill, no stroke"),
                  QStringLiteral("└─┮╸"),
                  QStringLiteral("  └Clip: Bézier: 5 elements, {{0, 0}, {2, 2}}, no fill, no stroke"),
              }));
}

TEST(PDFLayerDescription, PathTextAndImageLayersNameTheirAttributes)
{
    auto path = drawRectLayer({0, 0, 3, 4}, drawGradientPaint(), drawSolidPaint(kDrawRed));
    path->setBlendMode(2);
    // A shadow without a colour is still described, as clear at 0%, so its presence on the layer
    // stays visible in the text.
    path->setShadow(platform::Shadow(std::nullopt, {1, 1}, 0));
    EXPECT_EQ(path->description(),
              QStringLiteral("Bézier: 5 elements, {{0, 0}, {3, 4}}, Screen blend, red|blue fill, red stroke, "
                             "shadow (clear, 0%, {1, 1}, blur 0)"));

    struct TextCase {
        const char* what;
        std::shared_ptr<DLPDFTextLayer> layer;
        QString expected;
    };
    auto mirrored = drawTextLayer(QStringLiteral("Hi"));
    // The mirroring has to appear in the second scale and not as a turn: the first column (1, 0)
    // gives 0° and 1×, the second (0, -1) gives -1×, and the last two numbers are the position {5,
    // 6}.
    mirrored->setTextTransform(platform::AffineTransform(1, 0, 0, -1, 5, 6));
    auto negativeZero = drawTextLayer(QStringLiteral("Hi"));
    // An angle taken with atan2 from -0.0 and 1 is itself -0.0, which could be printed as "-0°".
    // The case asks for a plain "0°".
    negativeZero->setTextTransform(platform::AffineTransform(1, -0.0, 0, 1, 0, 0));
    negativeZero->setOpacity(0.5);
    // The change of letter marks where the quoted text must be cut: the 100 a's stay, the 50 b's
    // go, and no sign of the cut is added.
    const QString long150 = QString(100, QLatin1Char('a')) + QString(50, QLatin1Char('b'));
    auto longText = drawTextLayer(long150);
    const TextCase cases[] = {
        {"no text", DLPDFTextLayer::layer(), QStringLiteral("Text: empty")},
        {"mirrored", mirrored, QStringLiteral("Text: 0° {1×, -1×} {5, 6}, “Hi”")},
        {"negative zero angle", negativeZero, QStringLiteral("Text: 0° {1×, 1×} {0, 0}, 50% opacity, “Hi”")},
        {"150 characters", longText,
         QStringLiteral("Text: 0° {1×, 1×} {0, 0}, “") + QString(100, QLatin1Char('a')) + QStringLiteral("”")},
    };
    for (const TextCase& c : cases)
        EXPECT_EQ(c.layer->description(), c.expected) << c.what;

    auto image = DLPDFImageLayer::layer();
    EXPECT_EQ(image->description(), QStringLiteral("Image: empty"));
    image->setImage(platform::Image::imageWithBitmap(platform::Bitmap(4, 2), 1));
    // Maps the x axis onto the y axis, a quarter turn. Both columns have length 1, hence "90° {1×,
    // 1×}" and the position {10, 20}. An image names its opacity before the transform, a text
    // after it.
    image->setImageTransform(platform::AffineTransform(0, 1, -1, 0, 10, 20));
    image->setOpacity(0.75);
    image->setBlendMode(15);
    EXPECT_EQ(image->description(),
              QStringLiteral("Image: size {4, 2}, Luminosity blend, 75% opacity, 90° {1×, 1×} {10, 20}"));
}

// ---- drawing -----------------------------------------------------------------------------

TEST(PDFLayerDrawing, SolidPaintsDrawAndOtherPaintsAreLoggedOncePerDrawing)
{
    auto filled = drawRectLayer({0, 0, 10, 10}, drawSolidPaint(kDrawRed));
    auto stroked = drawRectLayer({20, 2, 6, 6}, std::nullopt, drawSolidPaint(kDrawBlue));
    auto graded = drawRectLayer({0, 12, 10, 8}, drawGradientPaint());
    // Gradients on both fill and stroke bring the group to three paints that cannot be drawn. The
    // single log line expected below therefore shows that the message is held back within one
    // drawing, across layers as well as within one.
    auto gradedToo = drawRectLayer({12, 12, 8, 8}, drawGradientPaint(), drawGradientPaint());
    auto group = drawGroupOf({filled, stroked, graded, gradedToo});

    testsupport::LogCapture log;
    const platform::Bitmap bitmap = drawnLayer(*group, 30, 20);
    EXPECT_EQ(log.lines, QStringList{kDrawSpecialPaintLine});
    EXPECT_EQ(drawnPixelAt(bitmap, 5, 5).r, 255);
    EXPECT_EQ(drawnPixelAt(bitmap, 5, 5).a, 255);
    EXPECT_EQ(drawnPixelAt(bitmap, 5, 15).a, 0) << "a gradient fill draws nothing";
    EXPECT_EQ(drawnPixelAt(bitmap, 23, 5).a, 0) << "a stroke without a fill leaves the inside";
    // The line straddles the edge at x 20, so this pixel may be covered in part. The check asks
    // for clearly more than nothing and not for full blue.
    EXPECT_GT(drawnPixelAt(bitmap, 20, 5).b, 100) << "the stroke's line";

    // A second drawing logs again, once.
    log.lines.clear();
    // The bitmap is thrown away; the call is made for its log line. The log was emptied first, as
    // the line of the first drawing would otherwise be counted too.
    drawnLayer(*graded, 10, 10);
    EXPECT_EQ(log.lines, QStringList{kDrawSpecialPaintLine});
}

TEST(PDFLayerDrawing, GroupsClipFadeAndLogTheirMask)
{
    auto group = drawGroupOf({drawRectLayer({0, 0, 20, 20}, drawSolidPaint(kDrawRed))}, drawRectLayer({0, 0, 10, 20}, std::nullopt));
    group->setOpacity(0.5);
    // The mask holds nothing, yet the red half still shows below. A mask is reported and then
    // ignored, so it does not hide the group.
    group->setMask(DLPDFGroupLayer::layer());
    testsupport::LogCapture log;
    const platform::Bitmap bitmap = drawnLayer(*group, 20, 20);
    EXPECT_EQ(log.lines, QStringList{QStringLiteral("PDF Import Error: Group mask is not supported while drawing")});
    // Half of 255 is 127.5, with a margin of 2 for rounding on the way through the group's
    // opacity.
    EXPECT_NEAR(drawnPixelAt(bitmap, 5, 10).a, 128, 2);
    EXPECT_EQ(drawnPixelAt(bitmap, 15, 10).a, 0) << "outside the clip";
}

TEST(PDFLayerDrawing, ShadowsScaleWithTheDevice)
{
    const platform::Shadow shadow(kDrawRed, {2, -3}, 4);
    for (const double scale : {1.0, 2.0, 8.0}) {
        platform::Bitmap bitmap(4, 4);
        // Nothing is drawn into this bitmap. The context is wanted for its transform, whose scale
        // scaledShadow reads.
        auto context = platform::Context::bitmapContext(bitmap, scale, false);
        const platform::Shadow scaled = DLPDFLayer::scaledShadow(shadow, *context);
        // Compared with the offset in layer units: at scale 8 the shadow {2, -3} with blur 4
        // becomes {16, -24} with blur 32. The sign of the offset has to survive.
        EXPECT_DOUBLE_EQ(scaled.shadowOffset().width, 2 * scale);
        EXPECT_DOUBLE_EQ(scaled.shadowOffset().height, -3 * scale);
        EXPECT_DOUBLE_EQ(scaled.shadowBlurRadius(), 4 * scale);
        // A rotation does not change the scale.
        context->rotateCTM(std::numbers::pi / 6);
        // A scale read from a single entry of the turned matrix would shrink by cos 30°, about
        // 0.87. The small tolerance allows for the rounding of sine and cosine.
        EXPECT_NEAR(DLPDFLayer::scaledShadow(shadow, *context).shadowBlurRadius(), 4 * scale, 1e-9);
    }

    // A layer's shadow falls the scaled distance: at 2× an offset of 5 points right is 10 pixels.
    auto layer = drawRectLayer({0, 10, 4, 4}, drawSolidPaint(kDrawRed));
    // The square spans x 0 to 4, so its shadow spans 5 to 9, which is pixels 10 to 18 at scale 2.
    // With no blur its edges stay sharp enough to test single pixels.
    layer->setShadow(platform::Shadow(kDrawBlue, {5, 0}, 0));
    const platform::Bitmap bitmap = drawnLayer(*layer, 20, 20, 2);
    // Point 7 is pixel 14. An offset left unscaled would put the shadow at pixels 5 to 13 and miss
    // it.
    EXPECT_GT(drawnPixelAt(bitmap, 7, 12, 2).b, 200);
    // Point 10 is pixel 20, just past the shadow. An offset scaled twice would begin there, at 20
    // pixels, and be caught.
    EXPECT_EQ(drawnPixelAt(bitmap, 10, 12, 2).a, 0);
}

TEST(PDFLayerDrawing, TextDrawsOnItsBaselineAndClipsToItsGlyphs)
{
    auto text = drawTextLayer(QStringLiteral("HHHH"), 40);
    text->setTextTransform(platform::AffineTransform(1, 0, 0, 1, 10, 20));
    const platform::Bitmap plain = drawnLayer(*text, 200, 80);
    // The glyphs stand on the baseline at y 20: ink above it, none below.
    int inkAbove = 0, inkBelow = 0;
    // Counts ink along two rows, one 10 points above the baseline and one 5 below. H has no
    // descender, so the lower row must be empty. Above, a pixel needs more than half coverage;
    // below, the faintest trace counts.
    for (int x = 0; x < 200; ++x) {
        inkAbove += drawnPixelAt(plain, x, 30).a > 128;
        inkBelow += drawnPixelAt(plain, x, 15).a > 0;
    }
    EXPECT_GT(inkAbove, 20);
    EXPECT_EQ(inkBelow, 0);

    // Clipped to the same text, a red square shows the glyphs in red.
    auto clipped = drawGroupOf({drawRectLayer({0, 0, 200, 80}, drawSolidPaint(kDrawRed))}, text);
    // The text layer now serves as clip, and it brings its own transform with it, so the glyphs
    // should land on the same pixels as in the plain drawing.
    const platform::Bitmap red = drawnLayer(*clipped, 200, 80);
    int same = 0, differ = 0;
    for (int y = 0; y < 80; ++y)
        for (int x = 0; x < 200; ++x) {
            // Compares coverage and not colour, since one drawing is blue and the other red. The
            // high threshold sets aside the half-covered pixels at the edges, where the two ways
            // of drawing may differ.
            const bool a = plain.pixelRGBA8(x, y).a > 200, b = red.pixelRGBA8(x, y).a > 200;
            (a == b ? same : differ)++;
        }
    // Of the 16,000 pixels at most 157 may differ: then 15,843 agree, and a hundredth of that, cut
    // to a whole number, is 158.
    EXPECT_LT(differ, same / 100);
}

// A text run's own shadow is blurred as every other shadow is: beside a
// glyph's straight edge it fades over the blur's width instead of ending
// in one hard step.
TEST(PDFLayerDrawing, ATextRunsShadowIsBlurred)
{
    auto text = drawTextLayer(QStringLiteral("I"), 60);
    text->setTextTransform(platform::AffineTransform(1, 0, 0, 1, 20, 20));
    // The text is copied out, changed and set again, so the shadow belongs to the run's attributes
    // and not to the layer, whose own shadow stays unset.
    platform::AttributedString shadowed = *text->text();
    shadowed.modifyAttributes(platform::Range{0, shadowed.length()}, [](platform::TextAttributes& attributes) {
        // Moves the shadow 30 down. The glyph stands on the baseline at y 20, so the row at y 15
        // lies below its ink but crosses the shadow of its stem.
        attributes.shadow = platform::Shadow(kDrawRed, {0, -30}, 8);
    });
    text->setText(shadowed);
    const platform::Bitmap bitmap = drawnLayer(*text, 100, 100);
    // Along a row through the shadow (below the glyph), the red coverage
    // takes many levels between none and full; an unblurred copy two.
    std::set<int> levels;
    int reddest = 0;
    for (int x = 0; x < 100; ++x) {
        const platform::RGBA8 p = drawnPixelAt(bitmap, x, 15);
        // Sorts the alpha into sixteen steps of 16. A hard edge would fill the first and the last
        // step and perhaps one or two between at the rim, so the six asked for below need a real
        // fade.
        levels.insert(p.a / 16);
        reddest = std::max(reddest, int(p.r));
    }
    // Makes sure that the row met the red shadow at all, before its levels are judged.
    EXPECT_GT(reddest, 100);
    EXPECT_GE(levels.size(), 6u);
}

TEST(PDFLayerDrawing, ImagesDrawUnderTheirTransform)
{
    platform::Bitmap pixels(2, 2);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 2; ++x)
            pixels.setPixelRGBA8(x, y, {0, 200, 0, 255});
    auto image = DLPDFImageLayer::layer();
    image->setImage(platform::Image::imageWithBitmap(pixels, 1));
    // The image is 2 × 2 and is enlarged 5 times and moved 10 right, so it covers x 10 to 20 and y
    // 0 to 10. The three probes lie inside it, to its left and above it.
    image->setImageTransform(platform::AffineTransform(5, 0, 0, 5, 10, 0));
    const platform::Bitmap bitmap = drawnLayer(*image, 30, 20);
    EXPECT_EQ(drawnPixelAt(bitmap, 15, 5).g, 200);
    EXPECT_EQ(drawnPixelAt(bitmap, 5, 5).a, 0);
    EXPECT_EQ(drawnPixelAt(bitmap, 15, 15).a, 0);
}

// ---- the bitmap of a group -------------------------------------------------------------

TEST(PDFLayerDrawing, AClippedGroupDrawsIntoABitmapEightTimesItsSize)
{
    platform::Bitmap outerPixels(4, 4);
    auto outer = platform::Context::bitmapContext(outerPixels);
    // Makes another context current before drawImage() runs, so that the check further down can
    // tell whether drawImage() puts it back.
    const platform::Context::Scope current(outer.get());

    // The size comes from the clip and not from the smaller child: 10 × 5 points times 8 are 80 ×
    // 40 pixels.
    auto group = drawGroupOf({drawRectLayer({0, 0, 2, 2}, drawSolidPaint(kDrawRed))}, drawRectLayer({0, 0, 10, 5}, std::nullopt));
    const auto image = group->drawImage();
    ASSERT_TRUE(image);
    const auto* representation = image->bestRepresentationForScale(1);
    ASSERT_TRUE(representation);
    EXPECT_EQ(representation->bitmap.width(), 80);
    EXPECT_EQ(representation->bitmap.height(), 40);
    EXPECT_EQ(image->size(), (platform::Size{80, 40}));
    // Upright: the square at the page origin is in the bottom-left corner.
    EXPECT_EQ(representation->bitmap.pixelRGBA8(8, 39).r, 255);
    // Rows run downward, so the 2-point square fills the 16 rows from 24 to 39, and the top row
    // stays clear. An image upside down would swap this result with the one before.
    EXPECT_EQ(representation->bitmap.pixelRGBA8(8, 0).a, 0);
    EXPECT_EQ(platform::Context::current(), outer.get()) << "the previous context is current again";

    // Not moved by the clip's origin: a clip at (100, 100) shows the page
    // from its origin, where nothing is drawn inside the clip.
    auto away = drawGroupOf({drawRectLayer({100, 100, 4, 4}, drawSolidPaint(kDrawRed))}, drawRectLayer({100, 100, 4, 4}, std::nullopt));
    const auto awayImage = away->drawImage();
    ASSERT_TRUE(awayImage);
    // The 4 × 4 clip gives a 32 × 32 bitmap, and this is its middle. If the drawing were moved by
    // the clip's origin, the middle would be red.
    EXPECT_EQ(awayImage->bestRepresentationForScale(1)->bitmap.pixelRGBA8(16, 16).a, 0);

    struct NoImage {
        const char* what;
        std::shared_ptr<DLPDFGroupLayer> group;
    };
    // Each of these has to give null and not an empty image. The last would need 160,000 × 160,000
    // pixels, over 25 billion, and must be turned down by its size before memory is asked for.
    const NoImage none[] = {
        {"no clip", drawGroupOf({drawRectLayer({0, 0, 2, 2}, drawSolidPaint(kDrawRed))})},
        {"a clip without width", drawGroupOf({}, drawRectLayer({0, 0, 0, 5}, std::nullopt))},
        {"a clip without height", drawGroupOf({}, drawRectLayer({0, 0, 5, 0}, std::nullopt))},
        {"a clip of 20,000 points square", drawGroupOf({}, drawRectLayer({0, 0, 20000, 20000}, std::nullopt))},
    };
    for (const NoImage& c : none)
        EXPECT_FALSE(c.group->drawImage()) << c.what;

    // The pixel bound decides: 80 × 40 pixels pass a bound of 3200, not one of 3199.
    {
        // The bound is inclusive. The braces end this guard first, so that the usual limits are
        // back before the next guard saves them.
        const DrawPixelLimit limit(3200);
        EXPECT_TRUE(group->drawImage());
    }
    const DrawPixelLimit limit(3199);
    EXPECT_FALSE(group->drawImage());
}

TEST(PDFLayerDrawing, ARecordedPageLooksAsPdftocairoDrawsItAtEightTimes)
{
    DL_REQUIRE_PROGRAM("pdftocairo");
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = testsupport::fixturePath(QStringLiteral("pdf/painted-shapes.pdf"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const auto document = DLPDFDocument::documentWithData(file.readAll());
    ASSERT_TRUE(document && !document->pages().empty());
    const auto root = document->pages().front()->scan();
    ASSERT_TRUE(root);
    // A group without a clip gives no image, so this also shows that the scanned root carries one
    // to size the page.
    const auto image = root->drawImage();
    ASSERT_TRUE(image);
    const platform::Bitmap ours = image->bestRepresentationForScale(1)->bitmap;

    // Has no extension, because pdftocairo appends ".png" itself; with -singlefile it adds no page
    // number, so the result can be opened under a known name.
    const QString stem = dir.filePath(QStringLiteral("page"));
    QByteArray out;
    // PDF units are 72 to the inch, so 576 dots per inch are 8 pixels per unit, the same
    // enlargement that drawImage() uses.
    ASSERT_EQ(testsupport::runProgram(QStringLiteral("pdftocairo"),
                                      {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("576"),
                                       QStringLiteral("-singlefile"), path, stem},
                                      &out),
              0)
        << out.toStdString();
    const auto theirs = platform::readImageFile(stem + QStringLiteral(".png"));
    ASSERT_TRUE(theirs);
    // The sizes must agree before the pixels are compared one to one.
    ASSERT_EQ(ours.width(), theirs->bitmap.width());
    ASSERT_EQ(ours.height(), theirs->bitmap.height());
    // Our bitmap is clear where nothing was drawn, while pdftocairo paints a white page by
    // default. Laying both over white keeps the background from counting as a difference.
    const testsupport::OverWhiteDifference difference = testsupport::compareOverWhite(ours, theirs->bitmap);
    // Two renderers smooth edges differently, so a small difference is allowed. Either measure
    // alone can fail the test: too many differing pixels, or too strong a difference on average.
    // Our image is written out just in that case, for a look at what went wrong.
    if (difference.differingFraction > 0.02 || difference.meanDifference > 6) {
        const QString kept = testsupport::outputPath(QStringLiteral("pdf-layer-drawing/painted-shapes.png"));
        platform::writeImageFile(kept, ours, platform::ImageFileType::PNG);
        ADD_FAILURE() << "ours kept in " << kept.toStdString() << ", differing " << difference.differingFraction
                      << ", mean " << difference.meanDifference;
    }
}
