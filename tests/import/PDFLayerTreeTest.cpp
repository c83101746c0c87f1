/*
 * Builds small layers by hand and checks what they report without being drawn: their extents,
 * their visibility, how they clip a context and how they move under a transform. Bounds are a
 * layer's own extent, while the frame adds its placement, stroke and shadow, and visibility is
 * checked against that frame together with paints and opacity. Groups derive their answers from a
 * clip or from their children. The text state is covered for its rendering modes, scale and
 * copies. The tests share helper functions but no state, and the last one feeds damaged values
 * through the same calls.
 */
#include "import/DLPDFLayer.h"
#include "import/DLPDFTextState.h"

#include "platform/Context.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

namespace {

// Without a fill opacity the layer gets no paint at all and serves as a clip outline. That differs
// from an opacity of 0, which sets a paint that does not show.
std::shared_ptr<DLPDFBezierLayer> pdfRectLayer(const platform::Rect& rect, std::optional<double> fillOpacity = 1.0)
{
    auto layer = DLPDFBezierLayer::layer();
    layer->setBezierPath(platform::BezierPath::bezierPathWithRect(rect));
    if (fillOpacity) {
        DLPDFPaint fill;
        fill.setOpacity(*fillOpacity);
        layer->setFill(fill);
    }
    return layer;
}

// Sets no text transform, so the line starts at the origin with its baseline at y 0, which the
// extent checks below rely on.
std::shared_ptr<DLPDFTextLayer> pdfTextLayer(const QString& text)
{
    auto layer = DLPDFTextLayer::layer();
    platform::TextAttributes attributes;
    attributes.font = platform::Font::systemFont(20);
    layer->setText(platform::AttributedString(text, attributes));
    return layer;
}

// Compares within a millionth, since the extents pass through transforms. The label goes into the
// failure message, because the failing line in here would not tell which call it was.
void expectRectNear(const platform::Rect& actual, const platform::Rect& expected, const char* what)
{
    EXPECT_NEAR(actual.minX(), expected.minX(), 1e-6) << what;
    EXPECT_NEAR(actual.minY(), expected.minY(), 1e-6) << what;
    EXPECT_NEAR(actual.width(), expected.width(), 1e-6) << what;
    EXPECT_NEAR(actual.height(), expected.height(), 1e-6) << what;
}

} // namespace

TEST(DLPDFLayerTree, GroupExtentsFollowTheClipElseTheChildren)
{
    auto group = DLPDFGroupLayer::layer();
    // A group with no children and no clip has a null extent and is not visible, the starting
    // point for the changes that follow.
    EXPECT_TRUE(group->bounds().isNull());
    EXPECT_TRUE(group->frame().isNull());
    EXPECT_FALSE(group->detectVisibility());

    group->mutableSublayers().push_back(pdfRectLayer({0, 0, 10, 10}));
    group->mutableSublayers().push_back(pdfRectLayer({20, 5, 10, 30}));
    // The union runs from 0 to 20 + 10 across and from 0 to 5 + 30 upward. The children were added
    // in place after the first question, so the group must not hold on to its earlier null answer.
    expectRectNear(group->bounds(), {0, 0, 30, 35}, "children's union");
    expectRectNear(group->frame(), {0, 0, 30, 35}, "children's union");

    // The children reach beyond the clip; the group shows only the clip.
    ASSERT_TRUE(group->setClip(pdfRectLayer({2, 2, 5, 5}, std::nullopt)));
    // The clip has no paint, and its outline counts all the same.
    expectRectNear(group->bounds(), {2, 2, 5, 5}, "clip bounds");
    expectRectNear(group->frame(), {2, 2, 5, 5}, "clip frame");
    EXPECT_NE(group->clipping(), nullptr);

    // Groups and images cannot clip; the clip stays as it was.
    EXPECT_FALSE(group->setClip(DLPDFGroupLayer::layer()));
    // A refused clip is reported by the return value and must not clear or replace the clip
    // already set, which the next check confirms.
    EXPECT_FALSE(group->setClip(DLPDFImageLayer::layer()));
    expectRectNear(group->frame(), {2, 2, 5, 5}, "clip kept");
    EXPECT_TRUE(group->setClip(pdfTextLayer("a")));

    // Transforming moves the children; the clip stays where it is.
    ASSERT_TRUE(group->setClip(pdfRectLayer({2, 2, 5, 5}, std::nullopt)));
    // The transform is passed on to the children while the clip keeps its place, so moved children
    // can end up outside it and the group's frame does not change.
    group->transform(platform::AffineTransform::translation(100, 0));
    expectRectNear(group->sublayers()[0]->bounds(), {100, 0, 10, 10}, "moved child");
    expectRectNear(group->frame(), {2, 2, 5, 5}, "clip not moved");

    // A group is visible by having children, whatever their extent.
    auto invisibleChild = DLPDFGroupLayer::layer();
    // The child has no width or height and would not be visible by itself. The group still counts
    // as visible for having it, so this answer promises no ink.
    invisibleChild->mutableSublayers().push_back(pdfRectLayer({0, 0, 0, 0}));
    EXPECT_TRUE(invisibleChild->detectVisibility());
    // Opacity 0 outweighs having children.
    invisibleChild->setOpacity(0);
    EXPECT_FALSE(invisibleChild->detectVisibility());
}

TEST(DLPDFLayerTree, PathVisibilityNeedsAPaintThatShows)
{
    const double nan = std::nan("");
    // For fill and stroke, nullopt means that no such paint is set and a number is the opacity of
    // the paint. Neither a missing paint nor one of opacity 0 shows. The layer's opacity hides it
    // at exactly 0; NaN is not equal to 0, so that row stays visible.
    const struct {
        const char* name;
        platform::Rect rect;
        double lineWidth;
        std::optional<double> fill;
        std::optional<double> stroke;
        double opacity;
        bool visible;
    } cases[] = {
        {"stroke of width 0, no fill", {0, 0, 10, 10}, 0, std::nullopt, 1.0, 1, false},
        {"stroke of width 1 at half opacity", {0, 0, 10, 10}, 1, std::nullopt, 0.5, 1, true},
        {"stroke of opacity 0", {0, 0, 10, 10}, 1, std::nullopt, 0.0, 1, false},
        {"no paint at all", {0, 0, 10, 10}, 1, std::nullopt, std::nullopt, 1, false},
        {"fill of opacity 0", {0, 0, 10, 10}, 1, 0.0, std::nullopt, 1, false},
        {"filled", {0, 0, 10, 10}, 0, 1.0, std::nullopt, 1, true},
        {"filled layer of opacity 0", {0, 0, 10, 10}, 0, 1.0, std::nullopt, 0, false},
        {"filled layer of opacity not a number", {0, 0, 10, 10}, 0, 1.0, std::nullopt, nan, true},
        {"filled, no width", {0, 0, 0, 10}, 0, 1.0, std::nullopt, 1, false},
        // A stroke gives a line of no height an extent.
        {"stroked line", {0, 5, 10, 0}, 2, std::nullopt, 1.0, 1, true},
    };
    for (const auto& c : cases) {
        auto layer = DLPDFBezierLayer::layer();
        // The outline is traced corner by corner and left open. A rectangle without width or
        // height becomes a line that runs back over itself, which the rows about a missing extent
        // need.
        platform::BezierPath path;
        path.moveToPoint(c.rect.origin);
        path.lineToPoint({c.rect.maxX(), c.rect.minY()});
        path.lineToPoint({c.rect.maxX(), c.rect.maxY()});
        path.lineToPoint({c.rect.minX(), c.rect.maxY()});
        // Set whether or not there is a stroke, as the width alone must not give an extent. For
        // the stroked line, width 2 adds 1 on each side and turns the flat {0, 5, 10, 0} into a
        // frame of 12 × 2, enough to be visible.
        path.setLineWidth(c.lineWidth);
        layer->setBezierPath(path);
        if (c.fill) {
            DLPDFPaint paint;
            paint.setOpacity(*c.fill);
            layer->setFill(paint);
        }
        if (c.stroke) {
            DLPDFPaint paint;
            paint.setOpacity(*c.stroke);
            layer->setStroke(paint);
        }
        layer->setOpacity(c.opacity);
        EXPECT_EQ(layer->detectVisibility(), c.visible) << c.name;
    }
}

TEST(DLPDFLayerTree, PathFrameHoldsStrokeAndShadow)
{
    auto layer = pdfRectLayer({0, 0, 10, 10});
    // This is a copy of the path, so the new width takes effect when the path is set on the layer
    // again.
    platform::BezierPath path = layer->bezierPath();
    path.setLineWidth(4);
    layer->setBezierPath(path);
    // The width counts only when the outline is stroked.
    expectRectNear(layer->frame(), {0, 0, 10, 10}, "unstroked");
    // A paint with default values is enough to make the outline count as stroked.
    layer->setStroke(DLPDFPaint());
    // Half the width of 4 lies outside the outline, so each side moves out by 2 and the size grows
    // from 10 to 14.
    expectRectNear(layer->frame(), {-2, -2, 14, 14}, "stroked");

    layer->setShadow(platform::Shadow(platform::Color::blackColor(), {20, -5}, 3));
    // Takes the bounds without the stroke, moves them by the offset to {20, -5, 10, 10} and widens
    // them by the blur of 3 on each side, which gives {17, -8, 16, 16}.
    expectRectNear(layer->boundsForShadow(layer->shadow()), {17, -8, 16, 16}, "shadow of the bounds");
    // The union of the stroked outline, -2 to 12 both ways, and the shadow, 17 to 33 across and -8
    // to 8 upward: 35 wide and 20 high, including the gap between them.
    expectRectNear(layer->frame(), {-2, -8, 35, 20}, "stroke and shadow");
    expectRectNear(layer->boundsForShadow(std::nullopt), {0, 0, 10, 10}, "no shadow");

    // A layer that was never given a path answers with an empty rectangle.
    EXPECT_EQ(DLPDFBezierLayer::layer()->bounds(), platform::Rect());

    // Transforming moves the path and its paints.
    DLPDFPaint gradientPaint;
    gradientPaint.setGradient(platform::Gradient(platform::Color::redColor(), platform::Color::blueColor()));
    gradientPaint.setGradientFrame({0, 0, 10, 10});
    layer->setFill(gradientPaint);
    layer->transform(platform::AffineTransform::scaling(2, 3));
    expectRectNear(layer->bounds(), {0, 0, 20, 30}, "moved path");
    // The gradient has to follow the shape it fills. If the path alone were scaled, the colours
    // would still run over the old 10 × 10 square.
    expectRectNear(layer->fill()->gradientFrame(), {0, 0, 20, 30}, "moved fill");
}

TEST(DLPDFLayerTree, TextExtentsAndVisibility)
{
    // Empty text shows nothing, however it is placed.
    for (const platform::AffineTransform& t :
         {platform::AffineTransform(), platform::AffineTransform::scaling(100, 100),
          platform::AffineTransform(0, 0, 0, 0, 5, 5)}) {
        // Holds a text of no characters, which is not the same as the layer without any text
        // further down. Neither may be visible.
        auto empty = pdfTextLayer(QString());
        empty->setTextTransform(t);
        EXPECT_FALSE(empty->detectVisibility());
    }
    EXPECT_FALSE(DLPDFTextLayer::layer()->detectVisibility());
    EXPECT_EQ(DLPDFTextLayer::layer()->bounds(), platform::Rect());
    // With no text there is no outline to give, so the answer is an absent value and not an empty
    // path.
    EXPECT_FALSE(DLPDFTextLayer::layer()->path().has_value());

    // H reaches high above the baseline and g hangs below it, so the bounds must extend to both
    // sides of y 0.
    auto text = pdfTextLayer("Hxg");
    const platform::Rect bounds = text->bounds();
    // One line from the origin on the baseline: ascent above, descent below.
    EXPECT_NEAR(bounds.minX(), 0, 1e-6);
    EXPECT_GT(bounds.width(), 10);
    EXPECT_LT(bounds.minY(), 0);
    EXPECT_GT(bounds.maxY(), 10);
    EXPECT_TRUE(text->detectVisibility());

    // The transform maps the bounds to the page, and a transform given later
    // acts after it.
    text->setTextTransform(platform::AffineTransform::scaling(2, 2));
    // The later transform acts on the result of the first, so x becomes 50 + 2x. In the other
    // order the move would be doubled too, giving 100 + 2x.
    text->transform(platform::AffineTransform::translation(50, 60));
    expectRectNear(text->frame(),
                   {50 + 2 * bounds.minX(), 60 + 2 * bounds.minY(), 2 * bounds.width(), 2 * bounds.height()},
                   "text frame");
}

// Text is found visible without a layout only where its laid-out frame has
// a width and a height: over a table of texts and placements (kerning that
// narrows, lines, characters a layout sets otherwise, degenerate, tiny and
// far-off transforms) the answer is always what the frame says, and the
// texts that plainly show are answered without a layout.
TEST(DLPDFLayerTree, TextVisibilityIsWhatTheLaidOutFrameSays)
{
    using platform::AffineTransform;
    const double nan = std::nan("");
    // The system font is always in the list, so the table runs on a machine that has none of the
    // named fonts. Those are added where they are found, at size 1, where a width is a fraction of
    // a unit and rounding counts for more.
    std::vector<platform::Font> fonts{platform::Font::systemFont(10)};
    for (const char* name : {"NimbusRoman-Regular", "LiberationMono", "NimbusSans-Bold"})
        if (const platform::Font font = platform::Font::fontWithName(QString::fromLatin1(name), 1); !font.isNull())
            fonts.push_back(font);
    // Runs of (text, kern), all in one font; kern NaN: none.
    using Runs = std::vector<std::pair<QString, double>>;
    // The last column says whether surelyHasExtent may answer yes; a no there means that the
    // layout has to decide, not that the text is invisible. Two rows need a closer look. "Only a
    // height, upright" maps (x, y) to (y + 5, y + 5), so the height alone gives both extents. "Far
    // off" places letters at 1e20, where neighbouring doubles lie 16,384 apart and their size is
    // lost, while letters enlarged 1e12 times still show.
    const struct {
        const char* name;
        Runs runs;
        AffineTransform transform;
        double opacity;
        bool quick;  // answered without a layout
    } cases[] = {
        {"plain words", {{"Hello, world", nan}}, AffineTransform(), 1, true},
        {"a full stop", {{".", nan}}, AffineTransform(), 1, true},
        {"kerned as TJ kerns", {{"W", -0.08}, {"ord", nan}, {"s", 0.3}}, AffineTransform(12, 0, 0, 12, 72, 700), 1, true},
        {"kerning off", {{"AV", 0}}, AffineTransform(), 1, true},
        {"trailing spaces", {{"x   ", nan}}, AffineTransform(), 1, true},
        {"second line plain", {{"\u200b\nab", nan}}, AffineTransform(), 1, true},
        {"empty first line", {{"\nab", nan}}, AffineTransform(), 1, true},
        {"rotated a quarter turn", {{"ab", nan}}, AffineTransform(0, 1, -1, 0, 300, 20), 1, true},
        {"sheared", {{"ab", nan}}, AffineTransform(1, 0, 0.5, 1, 0, 0), 1, true},
        {"layer of opacity 0", {{"ab", nan}}, AffineTransform(), 0, true},
        {"layer of opacity not a number", {{"ab", nan}}, AffineTransform(), nan, true},
        {"kerned back over itself", {{"i", -40}, {"i", nan}}, AffineTransform(), 1, false},
        {"kerns cancelling", {{"ab", -0.6}}, AffineTransform(), 1, false},
        {"zero width space alone", {{"\u200b", nan}}, AffineTransform(), 1, false},
        {"mark alone", {{"\u0301", nan}}, AffineTransform(), 1, false},
        {"tab between", {{"a\tb", nan}}, AffineTransform(), 1, false},
        {"right to left", {{"\u05e9\u05dc\u05d5\u05dd", nan}}, AffineTransform(), 1, false},
        {"no width scale", {{"ab", nan}}, AffineTransform(0, 0, 0, 1, 5, 5), 1, false},
        {"no height scale", {{"ab", nan}}, AffineTransform(1, 0, 0, 0, 5, 5), 1, false},
        {"only a height, upright", {{"ab", nan}}, AffineTransform(0, 0, 1, 1, 5, 5), 1, true},
        {"all zero", {{"ab", nan}}, AffineTransform(0, 0, 0, 0, 5, 5), 1, false},
        {"tiny", {{"ab", nan}}, AffineTransform(1e-300, 0, 0, 1e-300, 0, 0), 1, false},
        {"far off", {{"ab", nan}}, AffineTransform(1, 0, 0, 1, 1e20, 1e20), 1, false},
        {"far off, large", {{"ab", nan}}, AffineTransform(1e12, 0, 0, 1e12, 1e20, 1e20), 1, true},
        {"not a number", {{"ab", nan}}, AffineTransform(nan, 0, 0, 1, 0, 0), 1, false},
        {"infinite", {{"ab", nan}}, AffineTransform(INFINITY, 0, 0, 1, 0, 0), 1, false},
    };
    int quick = 0;
    for (const platform::Font& font : fonts) {
        for (const auto& c : cases) {
            // Names the font and the row in each failure, as the same checks run for every pair of
            // the two.
            SCOPED_TRACE(QStringLiteral("%1 %2: %3").arg(font.fontName()).arg(font.pointSize()).arg(QString::fromLatin1(c.name)).toStdString());
            platform::AttributedString text;
            for (const auto& [piece, kern] : c.runs) {
                platform::TextAttributes attributes;
                attributes.font = font;
                // NaN leaves the attribute unset, which is not the same as a kern of 0; the table
                // has rows for both.
                if (!std::isnan(kern))
                    attributes.kern = kern * font.pointSize();
                // Each run is appended with its own attributes, so a kern applies to its own
                // piece: in "W", "ord", "s" the narrowing by 0.08 of the font size, 0.8 units at
                // size 10, belongs to the W alone.
                text.append(piece, attributes);
            }
            auto layer = DLPDFTextLayer::layer();
            layer->setText(text);
            layer->setTextTransform(c.transform);
            layer->setOpacity(c.opacity);
            // The frame as laid out decides, as it always did.
            const platform::Rect frame = layer->frame();
            // Asks for not equal to 0 and not for greater than 0, so a frame of NaN counts as
            // having an extent, just as one of a negative size would.
            const bool extent = frame.size.width != 0 && frame.size.height != 0;
            EXPECT_EQ(layer->detectVisibility(), extent && c.opacity != 0);
            // (The opacity is the layer's to weigh, not the text's.)
            const bool answered = DLPDFTextLayer::surelyHasExtent(text, c.transform);
            // The promise runs one way. A yes has to be borne out by the frame, since a wrong yes
            // would show a layer that has no extent; a no merely costs a layout.
            if (answered)
                EXPECT_TRUE(extent);
            // Holds the early answer to the table in both directions, so a change that sends plain
            // words through the slow layout fails here, although visibility would still come out
            // right.
            EXPECT_EQ(answered, c.quick);
            quick += answered;
        }
    }
    // Guards against a table in which no early yes is ever given, which would leave the check on
    // the extent without a case to test.
    EXPECT_GT(quick, 0);
}

TEST(DLPDFLayerTree, ImageExtentsAndVisibility)
{
    auto layer = DLPDFImageLayer::layer();
    EXPECT_EQ(layer->opacity(), 1);
    // A placement without an image is not enough to be visible.
    layer->setImageTransform(platform::AffineTransform(30, 0, 0, 20, 5, 5));
    EXPECT_FALSE(layer->detectVisibility());

    layer->setImage(std::make_shared<platform::Image>(platform::Size{1, 1}));
    // The bounds are the image's own size and leave the transform out. The frame applies it: 1 × 1
    // becomes 30 × 20 at (5, 5).
    expectRectNear(layer->bounds(), {0, 0, 1, 1}, "image bounds");
    expectRectNear(layer->frame(), {5, 5, 30, 20}, "image frame");
    EXPECT_TRUE(layer->detectVisibility());
    // Applied after the image's own transform, so the image moves by 5 page units and not by 5 ×
    // 30.
    layer->transform(platform::AffineTransform::translation(-5, 0));
    expectRectNear(layer->frame(), {0, 5, 30, 20}, "moved image");
}

TEST(DLPDFLayerTree, ClippingLimitsDrawing)
{
    platform::Bitmap bitmap(40, 40);
    std::unique_ptr<platform::Context> context = platform::Context::bitmapContext(bitmap);
    ASSERT_TRUE(context);
    // A clip can be narrowed but not widened again. Without the saved state the text clip below
    // would be cut to the rectangle from this step.
    context->saveGState();
    pdfRectLayer({5, 6, 10, 12})->clip(*context);
    // Context and layer share their units here, so the clip box is the path's rectangle itself.
    expectRectNear(context->clipBoundingBox(), {5, 6, 10, 12}, "path clip");
    context->restoreGState();

    auto text = pdfTextLayer("H");
    text->setTextTransform(platform::AffineTransform::translation(10, 10));
    context->saveGState();
    text->clip(*context);
    const platform::Rect clip = context->clipBoundingBox();
    // The glyph lies inside the text's frame, above the baseline.
    EXPECT_GT(clip.width(), 1);
    // The baseline is at y 10 and H does not reach below it. One unit of slack allows for a clip
    // box rounded outward to whole pixels.
    EXPECT_GE(clip.minY(), 10 - 1);
    // A negative inset makes the frame larger by 1 on each side, for the same rounding.
    EXPECT_TRUE(text->frame().insetBy(-1, -1).containsRect(clip));
    context->restoreGState();
}

TEST(DLPDFLayerTree, BlendModeNamesAndPlainGroups)
{
    // Names exist for modes inside a fixed range, and 15 is the last one checked. Numbers past it
    // and below 0 give "?" and must not read outside the list of names.
    const struct {
        int mode;
        const char* name;
    } names[] = {{0, "Normal"}, {7, "ColorBurn"}, {15, "Luminosity"}, {16, "?"}, {22, "?"}, {-1, "?"}};
    for (const auto& n : names)
        EXPECT_EQ(DLPDFLayer::nameOfBlendMode(n.mode), QString::fromLatin1(n.name)) << n.mode;

    // One attribute is changed for each row, so a forgotten one shows by its name. A clear shadow
    // counts as none, because it cannot be seen, while a default shadow counts. Opacity has no
    // tolerance: 0.999 is already an attribute.
    const struct {
        const char* name;
        std::function<void(DLPDFGroupLayer&)> change;
        bool plain;
    } groups[] = {
        {"new", [](DLPDFGroupLayer&) {}, true},
        {"clear shadow", [](DLPDFGroupLayer& g) { g.setShadow(platform::Shadow(platform::Color::clearColor(), {2, 2}, 1)); }, true},
        {"shadow", [](DLPDFGroupLayer& g) { g.setShadow(platform::Shadow()); }, false},
        {"blend mode", [](DLPDFGroupLayer& g) { g.setBlendMode(1); }, false},
        {"opacity", [](DLPDFGroupLayer& g) { g.setOpacity(0.999); }, false},
        {"mask", [](DLPDFGroupLayer& g) { g.setMask(DLPDFGroupLayer::layer()); }, false},
        {"clip", [](DLPDFGroupLayer& g) { g.setClip(pdfRectLayer({0, 0, 1, 1})); }, false},
    };
    for (const auto& g : groups) {
        // Made anew for each row, so that no change carries over to the next.
        auto group = DLPDFGroupLayer::layer();
        g.change(*group);
        EXPECT_EQ(group->hasNoAttributes(), g.plain) << g.name;
    }
}

TEST(DLPDFTextState, RenderingModesAndCopies)
{
    // Modes 4 to 7 repeat 0 to 3 with clipping added. Mode 3 does nothing, and numbers outside 0
    // to 7 are treated the same way, with no flag set and an empty description.
    const struct {
        int mode;
        bool filled, stroked, clipped;
        const char* description;
    } modes[] = {
        {0, true, false, false, "fill"},
        {1, false, true, false, "stroke"},
        {2, true, true, false, "fill, stroke"},
        {3, false, false, false, ""},
        {4, true, false, true, "fill, clip"},
        {5, false, true, true, "stroke, clip"},
        {6, true, true, true, "fill, stroke, clip"},
        {7, false, false, true, "clip"},
        {8, false, false, false, ""},
        {-1, false, false, false, ""},
    };
    for (const auto& m : modes) {
        DLPDFTextState state;
        state.setRenderingMode(m.mode);
        EXPECT_EQ(state.isFilled(), m.filled) << m.mode;
        EXPECT_EQ(state.isStroked(), m.stroked) << m.mode;
        EXPECT_EQ(state.isClipped(), m.clipped) << m.mode;
        EXPECT_EQ(DLPDFTextState::descriptionForRenderingMode(m.mode), QString::fromLatin1(m.description)) << m.mode;
    }

    DLPDFTextState state;
    EXPECT_EQ(state.horizontalScale(), 1);
    // The scale is 0 as long as no font is set, so code that divides by it has to look for a font
    // first.
    EXPECT_EQ(state.scale().width, 0);
    state.setFont(platform::Font::systemFont(10));
    // The scale multiplies the font size by the transform: 10 × 2 = 20 across and 10 × -3 = -30
    // upward. The sign is kept, so mirrored text can be told apart, and the move by 7 plays no
    // part.
    state.setBaselineTransform(platform::AffineTransform(2, 0, 0, -3, 7, 7));
    EXPECT_DOUBLE_EQ(state.scale().width, 20);
    EXPECT_DOUBLE_EQ(state.scale().height, -30);

    // A state is a value. Changing the copy must leave the first one as it was, so that a state
    // put aside can be taken up again later.
    DLPDFTextState copy = state;
    copy.setLeading(12);
    copy.setBaselineTransform(platform::AffineTransform());
    EXPECT_EQ(state.leading(), 0);
    EXPECT_DOUBLE_EQ(state.scale().width, 20);
}

TEST(DLPDFLayerTree, DamagedValuesGiveExtentsNotCrashes)
{
    // Empty slots left in a group by in-place editing are passed over.
    auto group = DLPDFGroupLayer::layer();
    group->mutableSublayers() = {nullptr, pdfRectLayer({1, 1, 2, 2}), nullptr};
    expectRectNear(group->frame(), {1, 1, 2, 2}, "null children");
    // The transform has to step over the empty slots as well, not just the questions about extent.
    group->transform(platform::AffineTransform::translation(1, 0));
    EXPECT_TRUE(group->detectVisibility());
    // A slot without a layer does not count as a child. The list has one entry here, yet the group
    // is as invisible as one with an empty list.
    group->mutableSublayers() = {nullptr};
    EXPECT_FALSE(group->detectVisibility());
    EXPECT_TRUE(group->frame().isNull());

    // Transforms out of a damaged file: not finite, or collapsing everything.
    const double inf = std::numeric_limits<double>::infinity();
    // The extents and visibility are computed and thrown away, since no particular result is right
    // for such numbers. The test passes when each call returns.
    for (const platform::AffineTransform& t :
         {platform::AffineTransform(NAN, 0, 0, 1, 0, 0), platform::AffineTransform(inf, 0, 0, inf, 0, 0),
          platform::AffineTransform(0, 0, 0, 0, 0, 0)}) {
        auto text = pdfTextLayer("x");
        text->transform(t);
        (void)text->frame();
        auto path = pdfRectLayer({0, 0, 1, 1});
        DLPDFPaint stroke;
        // The gradient and its frame bring the paint into play, because transforming a path maps
        // the frame of its stroke paint too, and that step must also survive NaN, infinity and
        // zero.
        stroke.setGradient(platform::Gradient(platform::Color::redColor(), platform::Color::blueColor()));
        stroke.setGradientFrame({0, 0, 1, 1});
        path->setStroke(stroke);
        path->transform(t);
        (void)path->frame();
        (void)path->detectVisibility();
    }
}
