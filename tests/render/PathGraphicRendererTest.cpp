// Path-graphic snapshots: fills with their shadows, gradients, image fills,
// strokes and dashes, text, mini thumbnails, and the base class's shadow
// scaling and inner shadow; each drawing compared with the same drawing made
// by direct Context calls.

#include "RenderTestSupport.h"

#include "foundation/BezierPathAdditions.h"

#include "model/graphics/DLBezier.h"
#include "platform/ShadowMaskCache.h"
#include "render/DLBezierRenderer.h"

#include <algorithm>
#include <cstdlib>
#include <thread>

using platform::BezierPath;
using platform::Bitmap;
using platform::Color;
using platform::Context;
using platform::Point;
using platform::Rect;
using platform::Shadow;
using rendertest::drawn;
using rendertest::rendered;

namespace {

// Casts the graphic's current renderer to the path kind. A renderer of another kind fails the test
// and yields a null pointer. Callers run step() after their edits and before asking for the
// snapshot.
std::shared_ptr<const DLPathGraphicRenderer> snapshotOf(DLGraphic& graphic)
{
    auto renderer = std::dynamic_pointer_cast<const DLPathGraphicRenderer>(graphic.renderer());
    EXPECT_TRUE(renderer);
    return renderer;
}

// Draws in the snapshot's shape space, as the snapshot does.
std::function<void(Context&)> inShape(const DLGraphicRenderer& renderer, std::function<void(Context&)> draw)
{
    // The renderer is held by reference, so the snapshot has to outlive the returned function,
    // while draw is copied. Saving and restoring the state takes the transform off again, along
    // with any shadow, clip or colour that draw sets.
    return [&renderer, draw](Context& c) {
        c.saveGState();
        c.concatCTM(renderer.groupFromShapeTransform());
        draw(c);
        c.restoreGState();
    };
}

// Gives the shadow as the device needs it: offset and blur are multiplied together and the colour
// is kept. An offset of (2, -3) with blur 6 becomes (4, -6) with blur 12 at scale 2.
Shadow scaledBy(const Shadow& shadow, double scale)
{
    return Shadow(shadow.shadowColor(),
                  {shadow.shadowOffset().width * scale, shadow.shadowOffset().height * scale},
                  shadow.shadowBlurRadius() * scale);
}

} // namespace

TEST(GraphicRendererShadow, ScaledForTheDisplayAndDroppedBeyondTheLimit)
{
    const Shadow base(Color::redColor(), {3, -4}, 50);
    struct Case {
        const char* name;
        double blur, scale;
        bool drawn;
        double expectedBlur, expectedDx;
    };
    // The limit applies to the blur after scaling: 60 × 2 is 120 and gives no shadow, while 50 × 2
    // and 100 × 1 both reach 100 and are kept. A scale of 1.0005 would give 50.025, but so close
    // to 1 the shadow has to come back with exactly 50 and 3.
    const Case cases[] = {
        {"blur 60 at 2 passes the limit", 60, 2, false, 0, 0},
        {"blur 50 at 2 is doubled with its offset", 50, 2, true, 100, 6},
        {"scale 1.0005 counts as 1", 50, 1.0005, true, 50, 3},
        {"blur 100 at 1 equals the limit", 100, 1, true, 100, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Shadow shadow = base;
        shadow.setShadowBlurRadius(c.blur);
        const auto result = DLGraphicRenderer::shadow(shadow, c.scale, DLGraphicRenderer::kShadowBlurRadiusLimit);
        // A fatal check, because the lines below read the optional and must not be reached when a
        // shadow was expected and none came.
        ASSERT_EQ(bool(result), c.drawn);
        if (!result)
            continue;
        EXPECT_DOUBLE_EQ(result->shadowBlurRadius(), c.expectedBlur);
        EXPECT_DOUBLE_EQ(result->shadowOffset().width, c.expectedDx);
        EXPECT_EQ(result->shadowColor(), base.shadowColor());
    }
}

TEST(GraphicRendererInnerShadow, FallsInsideThePathOnly)
{
    // The square lies in the middle of a 40 × 40 canvas, so it covers rows 10 to 29 whichever way
    // y runs.
    const BezierPath square = BezierPath::bezierPathWithRect(Rect(10, 10, 20, 20));
    // The outside, moved 4 down, covers the top band of the square.
    const Shadow shadow(Color::redColor(), {0, -4}, 0);
    // A plain square encloses the same area under both winding rules, so both have to give the
    // same band.
    for (const auto rule : {platform::WindingRule::NonZero, platform::WindingRule::EvenOdd}) {
        const Bitmap bitmap = drawn(40, 40, 1, [&](Context& c) {
            DLGraphicRenderer::drawInnerShadow(shadow, square, rule, c);
        });
        // With no blur the band has a hard edge: rows 10 to 13 are solid red, and row 11 is well
        // inside it.
        EXPECT_EQ(bitmap.pixelRGBA8(20, 11), (platform::RGBA8{255, 0, 0, 255}));
        EXPECT_EQ(bitmap.pixelPremultiplied(20, 20), 0u);   // the middle
        EXPECT_EQ(bitmap.pixelPremultiplied(20, 28), 0u);   // the bottom band
        EXPECT_EQ(bitmap.pixelPremultiplied(20, 6), 0u);    // outside
    }
    const Bitmap none = drawn(40, 40, 1, [&](Context& c) {
        // An absent shadow must leave the context as it was, with nothing drawn and no saved state
        // left over.
        const int depth = c.gStateDepth();
        DLGraphicRenderer::drawInnerShadow(std::nullopt, square, platform::WindingRule::NonZero, c);
        EXPECT_EQ(c.gStateDepth(), depth);
    });
    EXPECT_TRUE(rendertest::isClear(none));
}

// The inner shadow cuts the path's own shadow out of the path (source-out in
// a layer). The outside of the path casting its shadow into it, clipped to
// the path, is an independent way to the same pixels: blurring is linear,
// so the outside's blurred copy is one minus the path's.
TEST(GraphicRendererInnerShadow, EqualsTheShadowTheOutsideCasts)
{
    struct Case {
        const char* name;
        BezierPath path;
        Shadow shadow;
    } const cases[] = {
        {"square, sharp", BezierPath::bezierPathWithRect(Rect(12, 12, 40, 30)), Shadow(Color::redColor(), {3, -4}, 0)},
        {"square, blurred", BezierPath::bezierPathWithRect(Rect(12, 12, 40, 30)),
         Shadow(Color::colorWithSRGBRed(0, 0, 0.5, 0.6), {2, -3}, 6)},
        {"oval, blurred", BezierPath::bezierPathWithOvalInRect(Rect(8, 10, 46, 40)),
         Shadow(Color::colorWithSRGBRed(0.1, 0.6, 0.2, 1), {-4, 2}, 9)},
        {"oval, wide", BezierPath::bezierPathWithOvalInRect(Rect(8, 10, 46, 40)),
         Shadow(Color::colorWithSRGBRed(0.3, 0, 0.3, 0.8), {0, 0}, 20)},
    };
    for (const Case& c : cases)
        for (const double scale : {1.0, 2.0}) {
            SCOPED_TRACE(testing::Message() << c.name << " at " << scale);
            // Both ways take a shadow that is already in device units, so it is scaled once here
            // and shared. Scaling it for one of them alone would move the two results apart at
            // scale 2.
            const Shadow device = scaledBy(c.shadow, scale);
            const Bitmap steps = drawn(64, 64, scale, [&](Context& context) {
                DLGraphicRenderer::drawInnerShadow(device, c.path, platform::WindingRule::NonZero, context);
            });
            const Bitmap outside = drawn(64, 64, scale, [&](Context& context) {
                // The foundation function takes no context argument and draws into the current
                // one, which this scope sets for the block.
                Context::Scope current(&context);
                foundation::drawInnerShadow(c.path, device);
            });
            // Two empty bitmaps would agree perfectly, so there has to be some ink before the
            // comparison says anything.
            ASSERT_FALSE(rendertest::isClear(steps));
            // Premultiplied channels: a nearly clear pixel's colour means nothing.
            int worst = 0;
            for (int y = 0; y < steps.height(); ++y)
                for (int x = 0; x < steps.width(); ++x) {
                    const uint32_t a = steps.pixelPremultiplied(x, y), b = outside.pixelPremultiplied(x, y);
                    // Shifts of 0, 8, 16 and 24 pick out the four channels in turn. The casts to
                    // int let a difference go negative before abs, where unsigned values would
                    // wrap round.
                    for (int shift = 0; shift < 32; shift += 8)
                        worst = std::max(worst, std::abs(int((a >> shift) & 255) - int((b >> shift) & 255)));
                }
            // The two ways blur different shapes and round at different steps, so up to 3 of 255
            // per channel is accepted.
            EXPECT_LE(worst, 3);
        }
}

// Gives these tests a suite name of their own; the canvas, the document, step() and the makers of
// shapes, colours and shadows come with RenderTest.
class PathRendererTest : public RenderTest {};

// A plain colour needs no layer: setting the shadow and filling the path once is the whole
// drawing. The same calls give the same rounding, so the bitmaps are compared for identical
// pixels, without a tolerance.
TEST_F(PathRendererTest, ColourFillCastsItsShadowDirectly)
{
    auto shape = rectangle(Rect(20, 20, 40, 30));
    shape->setFill(color(QStringLiteral("Fill"), Color::colorWithSRGBRed(0.9, 0.2, 0.1)));
    auto dark = color(QStringLiteral("Dark"), Color::colorWithSRGBRed(0, 0, 0.3, 0.8));
    shape->setFillOuterShadow(shadow(QStringLiteral("Drop"), dark, 5, -6, 4));
    step();
    auto renderer = snapshotOf(*shape);
    const Shadow unscaled = std::dynamic_pointer_cast<DLShadow>(shape->fillOuterShadow())->nsShadow();
    for (double scale : {1.0, 2.0}) {
        SCOPED_TRACE(scale);
        const Bitmap direct = drawn(90, 80, scale, inShape(*renderer, [&](Context& c) {
            // The model holds the shadow for scale 1. The renderer multiplies it for the display,
            // so the expected drawing has to do the same.
            c.setShadow(scaledBy(unscaled, scale));
            c.setFillColor(Color::colorWithSRGBRed(0.9, 0.2, 0.1));
            c.fillPath(*renderer->drawingPathInShape());
        }));
        EXPECT_TRUE(rendered(*renderer, 90, 80, scale).hasSamePixels(direct));
    }
}

TEST_F(PathRendererTest, GradientFillsDrawInALayerBoundedToTheShadowsReach)
{
    auto from = color(QStringLiteral("From"), Color::colorWithSRGBRed(1, 0.8, 0));
    auto to = color(QStringLiteral("To"), Color::colorWithSRGBRed(0, 0.2, 1));
    auto shape = rectangle(Rect(20, 20, 50, 40));
    shape->setFill(gradient(QStringLiteral("Ramp"), from, to));
    shape->setFillOuterShadow(shadow(QStringLiteral("Drop"), color(QStringLiteral("Ink"), Color::blackColor()), 6, -6, 3));
    step();
    const Shadow unscaled = std::dynamic_pointer_cast<DLShadow>(shape->fillOuterShadow())->nsShadow();
    const platform::Gradient ramp = std::dynamic_pointer_cast<DLGradient>(shape->fill())->nsGradient();
    struct Case {
        const char* name;
        qint64 type;
    };
    // One shape serves all three types, so each pass sets the type, runs step() and takes a new
    // snapshot; the one from the pass before still describes the earlier gradient.
    for (const Case& c : {Case{"radial", 1}, Case{"two-point", 2}, Case{"angle", 0}}) {
        SCOPED_TRACE(c.name);
        shape->setFillGradientType(c.type);
        // Set for every type, but the expected drawing uses the angle for type 0 alone, so the
        // other two must not be turned by it.
        shape->setFillGradientAngle(30);
        step();
        auto renderer = snapshotOf(*shape);
        const BezierPath path = *renderer->drawingPathInShape();
        const Rect box = renderer->rectInShapeSpace();
        const Point centre{box.midX(), box.midY()};
        // The model stores both centres relative to the middle of the box, so (0, 0) means the
        // middle itself; adding it gives points in shape space.
        const Point start{centre.x + shape->fillGradientStartCenter().x, centre.y + shape->fillGradientStartCenter().y};
        const Point end{centre.x + shape->fillGradientEndCenter().x, centre.y + shape->fillGradientEndCenter().y};
        const Bitmap direct = drawn(100, 90, 1, inShape(*renderer, [&](Context& ctx) {
            // Set before the layer opens, so that the shadow falls from the finished layer as one
            // shape and not from the ramp drawn inside it.
            ctx.setShadow(unscaled);
            // Finds which part of the shape can cast a shadow into the clip: the clip box is moved
            // back against the offset (6, -6) and widened by the blur of 3. A clip from 0 to 100
            // across becomes -9 to 97, and is then cut to the bounds of the path.
            const Rect reach = ctx.clipBoundingBox().offsetBy(-6, 6).insetBy(-3, -3);
            ctx.beginTransparencyLayerWithRect(reach.intersected(path.bounds()));
            ctx.saveGState();
            ctx.clipToPath(path);
            // The end colours run on past both ends of the ramp, so parts of the path beyond its
            // span are filled too.
            const unsigned extended = platform::GradientDrawsBeforeStart | platform::GradientDrawsAfterEnd;
            if (c.type == 1) {
                ctx.drawRadialGradient(ramp, start, shape->fillGradientStartRadius(), end,
                                       shape->fillGradientEndRadius(), extended);
            } else if (c.type == 2) {
                ctx.drawLinearGradient(ramp, start, end, extended);
            } else {
                // 30° across a 50 × 40 box about its centre.
                const double half = (50 * std::cos(M_PI / 6) + 40 * std::sin(M_PI / 6)) / 2;
                // Half the span is (50 × 0.866 + 40 × 0.5) / 2, about 31.65, so this vector is
                // about (27.4, 15.8). The corner 25 right and 20 up from the centre reaches just
                // as far along 30°, so the ramp ends level with that corner and starts level with
                // the opposite one.
                const Point along{std::cos(M_PI / 6) * half, std::sin(M_PI / 6) * half};
                ctx.drawLinearGradient(ramp, {centre.x - along.x, centre.y - along.y},
                                       {centre.x + along.x, centre.y + along.y}, extended);
            }
            // The state saved inside the layer, with its clip, is taken off before the layer ends,
            // so that saves and layers stay properly nested.
            ctx.restoreGState();
            ctx.endTransparencyLayer();
        }));
        EXPECT_LE(rendertest::maxChannelDifference(rendered(*renderer, 100, 90), direct), 1);
    }
}

// An angle gradient spans the path's control-point box, as drawing programs
// measure it, not its tight box: the shape looks the same inside a symbol.
TEST_F(PathRendererTest, AngleGradientSpansTheControlPointBox)
{
    BezierPath dome;
    dome.moveToPoint({0, 0});
    dome.lineToPoint({40, 0});
    // Halfway along the curve y is (3 × 40 + 3 × 40) / 8 = 30, so the tight box is 40 × 30 and the
    // control-point box 40 × 40.
    dome.curveToPoint({0, 0}, {40, 40}, {0, 40});  // reaches y 30; control points at 40
    dome.closePath();
    auto shape = DLBezier::bezierWithBezierPath(dome, canvas);
    canvas->rootGroup()->addGraphic(shape);
    auto black = color(QStringLiteral("Black"), Color::colorWithSRGBRed(0, 0, 0));
    auto white = color(QStringLiteral("White"), Color::colorWithSRGBRed(1, 1, 1));
    shape->setFill(gradient(QStringLiteral("Ramp"), black, white));
    // The null item as stroke colour turns the stroke off, which leaves the ramp alone to be
    // compared.
    shape->setStrokeColor(document->library()->nullItem());
    shape->setFillGradientType(0);
    shape->setFillGradientAngle(90);
    step();
    auto renderer = snapshotOf(*shape);
    const BezierPath path = *renderer->drawingPathInShape();
    // At 90° the ramp climbs from the bottom of this box to its top at 40, so the dome's peak at
    // 30 gets the colour three quarters of the way along. Measured on the tight box it would
    // already be the end colour there.
    const Rect controlBox = path.controlPointBounds();
    const platform::Gradient ramp = std::dynamic_pointer_cast<DLGradient>(shape->fill())->nsGradient();
    const Bitmap direct = drawn(60, 60, 1, inShape(*renderer, [&](Context& c) {
        c.clipToPath(path);
        c.drawLinearGradient(ramp, {controlBox.midX(), controlBox.minY()}, {controlBox.midX(), controlBox.maxY()}, 3);
    }));
    EXPECT_LE(rendertest::maxChannelDifference(rendered(*renderer, 60, 60), direct), 1);
}

TEST_F(PathRendererTest, StrokeTakesJoinCapMiterAndDash)
{
    auto shape = rectangle(Rect(15, 15, 40, 30));
    shape->setStrokeColor(color(QStringLiteral("Line"), Color::colorWithSRGBRed(0.1, 0.5, 0.2)));
    shape->setStrokeWidth(6);
    struct Case {
        const char* name;
        quint64 join;
        bool dashed;
        platform::LineJoinStyle expectedJoin;
    };
    // The join is a plain number in the model: 1 is round, 2 is bevel, and 5, which names no join,
    // has to fall back to a miter instead of failing.
    const Case cases[] = {
        {"an unknown join is a miter", 5, false, platform::LineJoinStyle::Miter},
        {"bevel", 2, false, platform::LineJoinStyle::Bevel},
        {"dash 4, gap 2, phase 1", 1, true, platform::LineJoinStyle::Round},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        shape->setLineJoinStyle(c.join);
        shape->setHasStrokePattern(c.dashed);
        // Dash, gap and phase are set in every case, so the first two also show that these values
        // leave the line solid while the pattern is switched off.
        shape->setStrokePatternDash(4);
        shape->setStrokePatternGap(2);
        shape->setStrokePatternPhase(1);
        step();
        auto renderer = snapshotOf(*shape);
        const Bitmap direct = drawn(70, 60, 1, inShape(*renderer, [&](Context& ctx) {
            ctx.setStrokeColor(Color::colorWithSRGBRed(0.1, 0.5, 0.2));
            ctx.setLineJoin(c.expectedJoin);
            ctx.setLineWidth(6);
            // Phase 1 starts one point into the pattern of 4 and 2, so the first dash is 3 long,
            // followed by a gap of 2 and then full dashes of 4.
            if (c.dashed)
                ctx.setLineDash(1, {4, 2});
            ctx.strokePath(*renderer->drawingPathInShape());
        }));
        EXPECT_TRUE(rendered(*renderer, 70, 60).hasSamePixels(direct));
    }
}

TEST_F(PathRendererTest, OuterFillShadowStaysOffTheStroke)
{
    auto shape = rectangle(Rect(15, 15, 40, 30));
    shape->setStrokeColor(color(QStringLiteral("Line"), Color::colorWithSRGBRed(0.1, 0.5, 0.2)));
    shape->setStrokeWidth(4);
    auto ink = color(QStringLiteral("Ink"), Color::blackColor());
    // An offset of 8 with no blur would show as a sharp second outline if the stroke cast this
    // shadow. The expected drawing is the bare stroke, and the pixels must be identical.
    shape->setFillOuterShadow(shadow(QStringLiteral("Drop"), ink, 8, -8, 0));
    // Without a fill, the inner fill shadow is not drawn either.
    shape->setFillInnerShadow(shadow(QStringLiteral("Inner"), ink, 0, -5, 0));
    step();
    auto renderer = snapshotOf(*shape);
    const Bitmap direct = drawn(70, 60, 1, inShape(*renderer, [&](Context& ctx) {
        ctx.setStrokeColor(Color::colorWithSRGBRed(0.1, 0.5, 0.2));
        ctx.setLineWidth(4);
        ctx.strokePath(*renderer->drawingPathInShape());
    }));
    EXPECT_TRUE(rendered(*renderer, 70, 60).hasSamePixels(direct));
}

TEST_F(PathRendererTest, NothingIsDrawnOutsideTheRequestedRect)
{
    auto shape = rectangle(Rect(10, 10, 20, 20));
    shape->setFill(document->library()->blackColor());
    step();
    auto renderer = snapshotOf(*shape);
    const Bitmap far = drawn(40, 40, 1, [&](Context& c) {
        const int depth = c.gStateDepth();
        // The shape lies between 10 and 30, inside this canvas but far from the rect asked for, so
        // it is the rect and not the edge of the bitmap that keeps it out. The saved states must
        // balance on this path as well.
        renderer->renderInRect(Rect(100, 100, 40, 40), 1);
        EXPECT_EQ(c.gStateDepth(), depth);
    });
    EXPECT_TRUE(rendertest::isClear(far));
    // The same snapshot drawn over the area it covers does leave ink, so the clear bitmap above is
    // not due to an empty shape.
    EXPECT_FALSE(rendertest::isClear(rendered(*renderer, 40, 40)));
}

TEST_F(PathRendererTest, TextOfAShapeBeingEditedIsNotDrawn)
{
    auto shape = rectangle(Rect(0, 0, 80, 40));
    shape->setText(QStringLiteral("Hello"));
    shape->setFontColor(document->library()->blackColor());
    step();
    const Bitmap shown = rendered(*snapshotOf(*shape), 80, 40);
    EXPECT_FALSE(rendertest::isClear(shown));
    shape->setIsTextBeingEdited(true);
    step();
    // The text was the shape's one source of ink, so a completely clear bitmap means that it was
    // skipped.
    EXPECT_TRUE(rendertest::isClear(rendered(*snapshotOf(*shape), 80, 40)));
}

TEST_F(PathRendererTest, TextKeptLaidOutBetweenDrawingsFollowsEveryEdit)
{
    // A thread keeps a snapshot's text laid out for its next drawings: a
    // drawing again gives the same pixels, and the snapshot made after an
    // edit draws its own text, never the text kept for the one before.
    auto shape = rectangle(Rect(0, 0, 120, 40));
    shape->setFontColor(document->library()->blackColor());
    shape->setText(QStringLiteral("Hello"));
    step();
    // This snapshot is held to the end of the test while the shape goes on to other text, so it
    // can be drawn again after newer snapshots have had their turn.
    const auto hello = snapshotOf(*shape);
    const Bitmap first = rendered(*hello, 120, 40);
    EXPECT_FALSE(rendertest::isClear(first));
    EXPECT_TRUE(rendered(*hello, 120, 40).hasSamePixels(first));
    shape->setText(QStringLiteral("World"));
    step();
    const Bitmap world = rendered(*snapshotOf(*shape), 120, 40);
    // Shows that the two words really differ in pixels; without this, the comparisons with the
    // first bitmap could pass on stale text.
    EXPECT_FALSE(world.hasSamePixels(first));
    shape->setText(QStringLiteral("Hello"));
    step();
    EXPECT_TRUE(rendered(*snapshotOf(*shape), 120, 40).hasSamePixels(first));
    // The first snapshot, still held, keeps its own text.
    EXPECT_TRUE(rendered(*hello, 120, 40).hasSamePixels(first));
}

TEST_F(PathRendererTest, ShadowMasksKeptBetweenDrawingsFollowEveryEditScaleAndOffset)
{
    // A thread keeps the finished masks of the shadows it drew (a colour
    // fill's, a gradient fill's, a stroke's, a text's): drawing again gives
    // the same pixels from them, and an edited snapshot, another display
    // scale or a canvas rect moved by part of a pixel never takes a mask
    // kept for another; each drawing equals one made with nothing kept.
    auto ink = color(QStringLiteral("Ink"), Color::colorWithSRGBRed(0, 0, 0.3, 0.7));
    auto fill = color(QStringLiteral("Fill"), Color::colorWithSRGBRed(0.9, 0.2, 0.1, 0.9));
    // Both shapes cast this one shadow, so offset, blur and colour can't tell their masks apart;
    // what each shape draws has to.
    auto drop = shadow(QStringLiteral("Drop"), ink, 4, -4, 5);
    auto solid = rectangle(Rect(10, 10, 60, 30));
    solid->setFill(fill);
    solid->setFillOuterShadow(drop);
    solid->setStrokeColor(ink);
    solid->setStrokeShadow(shadow(QStringLiteral("Edge"), ink, -2, 3, 2));
    solid->setFontColor(document->library()->blackColor());
    solid->setTextOuterShadow(shadow(QStringLiteral("Lift"), ink, 1, -2, 1));
    solid->setText(QStringLiteral("Shade"));
    auto ramp = rectangle(Rect(50, 45, 40, 35));
    ramp->setFill(gradient(QStringLiteral("Ramp"), fill, ink));
    ramp->setFillOuterShadow(drop);
    step();
    // The cache belongs to the calling thread. The drawings below run on this same thread, so
    // clearing and counting here act on the masks the renderers use.
    platform::ShadowMaskCache& kept = platform::ShadowMaskCache::onThisThread();
    struct View {
        double scale = 1;
        Point origin;
    };
    // Asks for the root group's renderer on every call, so each drawing shows the edits made
    // before the last step().
    const auto render = [&](const View& v) {
        return rendered(*DLGraphicRenderer::rendererOfGraphic(*canvas->rootGroup()), 100, 90, v.scale, v.origin);
    };
    // Earlier tests on this thread may have left masks behind, so the count has to start from
    // nothing.
    kept.clear();
    const Bitmap first = render({});
    // One mask each for the solid shape's fill, stroke and text, and one for the gradient fill,
    // make at least four.
    EXPECT_GE(kept.count(), 4u);
    const quint64 hits = kept.hits();
    EXPECT_TRUE(render({}).hasSamePixels(first));
    // The hit counter keeps running, so it is the difference that counts: the second drawing has
    // to find all four masks again.
    EXPECT_GE(kept.hits() - hits, 4u);

    struct Case {
        const char* name;
        std::function<void()> edit;
        View view;
    };
    // Edits are not undone between cases. The text case, for instance, still has the lighter fill,
    // the greater width and the stroke of 4 from the cases before it.
    const Case cases[] = {
        {"display scale 2", [] {}, {2, {}}},
        {"moved by part of a pixel", [] {}, {1, {0.25, -0.5}}},
        {"moved by part of a pixel at scale 2", [] {}, {2, {0.3, 0}}},
        {"a lighter fill", [&] { fill->setBasicNSColor(Color::colorWithSRGBRed(0.9, 0.2, 0.1, 0.4)); }, {}},
        {"a wider shape", [&] { solid->setWidth(66); }, {}},
        {"a wider stroke", [&] { solid->setStrokeWidth(4); }, {}},
        {"other text", [&] { solid->setText(QStringLiteral("Other")); }, {}},
        {"a moved gradient fill", [&] { ramp->setAnchorX(ramp->anchorX() + 3); }, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        render({});  // the masks of the drawing before
        c.edit();
        step();
        // Drawn while the masks of the earlier state are still kept, then compared with a drawing
        // made after clearing them. A mask wrongly reused for the new state would make the two
        // differ.
        const Bitmap drawn = render(c.view);
        kept.clear();
        EXPECT_TRUE(drawn.hasSamePixels(render(c.view)));
    }
    // Leaves no masks on this thread for the tests that follow.
    kept.clear();
}

TEST_F(PathRendererTest, ImageFillsRunOnAcrossTiles)
{
    auto image = checkerImage(QStringLiteral("Checker"), 10);
    auto shape = rectangle(Rect(0, 0, 64, 32));
    shape->setFill(image);
    for (qint64 type : {1, 2}) {
        for (double scale : {1.0, 2.0}) {
            SCOPED_TRACE(testing::Message() << "type " << type << " scale " << scale);
            shape->setFillPatternType(type);
            shape->setFillPatternOffset({3, 0});
            step();
            auto renderer = snapshotOf(*shape);
            const Bitmap whole = rendered(*renderer, 64, 32, scale);
            // The 64 points of width are drawn as two tiles of 32 points, each 32 pixels wide at
            // scale 1 and 64 at scale 2.
            const int tile = int(32 * scale);
            for (int t = 0; t < 2; ++t) {
                const Bitmap part = rendered(*renderer, 32, 32, scale, {32.0 * t, 0});
                int differing = 0;
                // Each tile pixel is held against its place in the whole drawing: at scale 2,
                // pixel 5 of the second tile is pixel 5 + 64 = 69. Differences are counted and
                // checked once, so a shifted pattern gives one failure instead of thousands.
                for (int y = 0; y < tile; ++y)
                    for (int x = 0; x < tile; ++x)
                        differing += part.pixelPremultiplied(x, y) != whole.pixelPremultiplied(x + t * tile, y);
                EXPECT_EQ(differing, 0) << "tile " << t;
            }
            if (type == 2) {
                // The first whole tile starts where the canvas origin plus
                // the offset falls in device pixels: 3 points × scale.
                const int start = int(3 * scale);
                const int y = tile - 1;
                // The colour changes exactly at the start of the image: between pixels 2 and 3 at
                // scale 1, and between 5 and 6 at scale 2. The next check, four pixels further on,
                // finds the same colour, so this is a true edge.
                EXPECT_NE(whole.pixelRGBA8(start, y), whole.pixelRGBA8(start - 1, y));
                EXPECT_EQ(whole.pixelRGBA8(start, y), whole.pixelRGBA8(start + 4, y));
            }
        }
    }
}

TEST_F(PathRendererTest, OneSnapshotDrawnByEightThreadsGivesOneBitmap)
{
    auto from = color(QStringLiteral("From"), Color::colorWithSRGBRed(1, 0.8, 0));
    auto to = color(QStringLiteral("To"), Color::colorWithSRGBRed(0, 0.2, 1));
    auto ink = color(QStringLiteral("Ink"), Color::colorWithSRGBRed(0, 0, 0, 0.6));
    // The two shapes bring gradient, outer and inner shadow, text, image fill, alpha and dashes
    // into one snapshot, so the threads go through many drawing paths at once.
    auto a = rectangle(Rect(10, 10, 60, 40));
    a->setFill(gradient(QStringLiteral("Ramp"), from, to));
    a->setFillOuterShadow(shadow(QStringLiteral("Drop"), ink, 4, -4, 6));
    a->setFillInnerShadow(shadow(QStringLiteral("Inner"), ink, 0, -3, 2));
    a->setStrokeColor(ink);
    a->setText(QStringLiteral("Threads"));
    auto b = rectangle(Rect(40, 30, 50, 50));
    b->setFill(checkerImage(QStringLiteral("Checker"), 8));
    b->setAlpha(0.5);
    b->setStrokeColor(from);
    b->setHasStrokePattern(true);
    step();
    auto root = DLGraphicRenderer::rendererOfGraphic(*canvas->rootGroup());
    // Drawn on the main thread before the others start, so every thread is measured against a
    // result made without any concurrency.
    const Bitmap reference = rendered(*root, 100, 100, 2);
    // Sized before the threads start: each thread writes its own element, and the vector must not
    // grow and move while they run.
    std::vector<Bitmap> results(8);
    std::vector<std::thread> threads;
    for (size_t i = 0; i < results.size(); ++i)
        threads.emplace_back([&, i] { results[i] = rendered(*root, 100, 100, 2); });
    // All threads must have finished before the results are read, and before the locals they hold
    // by reference go away.
    for (auto& thread : threads)
        thread.join();
    for (const Bitmap& result : results)
        EXPECT_TRUE(result.hasSamePixels(reference));
}

// ---- mini thumbnails ------------------------------------------------------------------------

TEST_F(PathRendererTest, ThumbnailCentresTheShapeOnWholePoints)
{
    auto shape = rectangle(Rect(0, 0, 100, 40));
    shape->setFill(color(QStringLiteral("Red"), Color::colorWithSRGBRed(1, 0, 0)));
    step();
    // Takes the bitmap for display scale 1, where one point is one pixel, so the boxes and pixel
    // positions below can be read as points.
    auto bitmapOf = [](const std::shared_ptr<platform::Image>& image) {
        EXPECT_TRUE(image && image->bestRepresentationForScale(1));
        return image->bestRepresentationForScale(1)->bitmap;
    };
    // Without a stroke: 14 × 6 points at (1, 5).
    const Bitmap plain = bitmapOf(shape->miniThumbnail());
    // Shrunk to 14 wide, the 100 × 40 shape would be 5.6 high, which becomes 6. The box runs from
    // 1 to 15 and from 5 to 11, so its centre is (8, 8).
    EXPECT_EQ(rendertest::inkBox(plain), Rect(1, 5, 14, 6));
    EXPECT_EQ(plain.pixelRGBA8(1, 7), (platform::RGBA8{255, 0, 0, 255}));

    // With one: 13 × 5 at (1.5, 5.5), stroked 1 wide over the fill.
    shape->setStrokeColor(color(QStringLiteral("Blue"), Color::colorWithSRGBRed(0, 0, 1)));
    step();
    const Bitmap stroked = bitmapOf(shape->miniThumbnail());
    // At 13 wide the height of 5.2 becomes 5. The stroke reaches half a point beyond the box at
    // (1.5, 5.5), so the ink again spans 1 to 15 and 5 to 11, the same as without a stroke.
    EXPECT_EQ(rendertest::inkBox(stroked), Rect(1, 5, 14, 6));
    EXPECT_EQ(stroked.pixelRGBA8(1, 8), (platform::RGBA8{0, 0, 255, 255}));
    // The half-point position puts the left stroke exactly on column 1, from 1 to 2, so that
    // column is pure blue and column 2 pure red, with no blended pixels between them.
    EXPECT_EQ(stroked.pixelRGBA8(2, 8), (platform::RGBA8{255, 0, 0, 255}));
    EXPECT_EQ(stroked.pixelRGBA8(14, 8), (platform::RGBA8{0, 0, 255, 255}));
}

TEST_F(PathRendererTest, ThumbnailShowsTextOnlyWhenItIsDrawn)
{
    auto shape = rectangle(Rect(0, 0, 100, 100));
    shape->setFill(color(QStringLiteral("Pale"), Color::colorWithSRGBRed(0.9, 0.9, 0.9)));
    step();
    // The fill leaves ink either way, so the reference is the thumbnail without text and not a
    // clear bitmap.
    const Bitmap empty = shape->miniThumbnail()->bestRepresentationForScale(1)->bitmap;
    shape->setText(QStringLiteral("Label"));
    shape->setFontColor(document->library()->blackColor());
    step();
    EXPECT_FALSE(shape->miniThumbnail()->bestRepresentationForScale(1)->bitmap.hasSamePixels(empty));
    shape->setIsTextBeingEdited(true);
    step();
    // While the text is being edited, the thumbnail has to match the textless one exactly,
    // although the shape still holds its label.
    EXPECT_TRUE(shape->miniThumbnail()->bestRepresentationForScale(1)->bitmap.hasSamePixels(empty));
}

TEST_F(PathRendererTest, TheClipOfAGroupShowsTheClipGlyph)
{
    auto group = newGroup();
    auto clip = rectangle(Rect(0, 0, 20, 20), group);
    auto other = rectangle(Rect(0, 0, 20, 20), group);
    // Both rectangles are children of the group and have the same frame; being set as the clip is
    // what sets the first one apart.
    group->setClip(clip);
    step();
    auto glyphOf = [](DLGraphic& g) { return g.miniThumbnail()->bestRepresentationForScale(1)->bitmap; };
    EXPECT_TRUE(snapshotOf(*clip)->isClip());
    EXPECT_FALSE(snapshotOf(*other)->isClip());
    const Bitmap glyph = glyphOf(*clip);
    EXPECT_FALSE(rendertest::isClear(glyph));
    // Whatever the style.
    clip->setFill(color(QStringLiteral("Red"), Color::redColor()));
    step();
    // The red fill would colour an ordinary thumbnail. An unchanged bitmap shows that the glyph
    // takes nothing from the shape's own style.
    EXPECT_TRUE(glyphOf(*clip).hasSamePixels(glyph));
}
