// A transparency layer on a bitmap gets its surface only once something
// drawn into it can reach the clip. Each scene is drawn twice: as it is, and
// with a clear fill over the clip first thing in every layer, which gives
// each layer its surface at once (as every layer had before). The bytes
// must be the same.

#include "platform/Context.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

using namespace platform;

namespace {

// Drawn into a 120 × 100 bitmap over a grey background, under a clip of
// (20, 20, 60, 50); `layer` begins a layer.
struct LayerScene {
    std::string name;
    bool drawsInClip;  // whether the scene changes a pixel at all
    // The scene gets `layer` as a callable so that the same drawing code runs in both modes;
    // calling the context's begin method directly would leave the clear fill out of that layer.
    std::function<void(Context&, const std::function<void()>& layer)> draw;
};

// The path is closed, so all three corners are joins. The thick stroke scene needs this, because
// an open path would have line ends instead of a miter where it starts and stops.
BezierPath trianglePath(Point a, Point b, Point c)
{
    BezierPath p;
    p.moveToPoint(a);
    p.lineToPoint(b);
    p.lineToPoint(c);
    p.closePath();
    return p;
}

BezierPath ovalIn(const Rect& r)
{
    BezierPath p;
    p.appendBezierPathWithOvalInRect(r);
    return p;
}

// Draws one scene on a fresh grey bitmap. The grey goes down before the clip is set, so it covers
// the whole bitmap, while the scene itself can only change columns 20–79 and rows 20–69. The flag
// alters nothing but what `layer` does, so a difference between two calls comes from when the
// surfaces were made.
Bitmap drawLayerScene(const LayerScene& scene, bool surfaceAtOnce)
{
    Bitmap b(120, 100);
    auto c = Context::bitmapContext(b, 1, true);
    c->setFillColor(Color::colorWithSRGBRed(0.5, 0.5, 0.5, 1));
    c->fillRect(Rect(0, 0, 120, 100));
    c->clipToRect(Rect(20, 20, 60, 50));
    const auto layer = [&] {
        c->beginTransparencyLayer();
        if (surfaceAtOnce) {
            // At alpha 0 the fill leaves every pixel of the new layer as it was, yet it reaches
            // the clip. It also changes the current fill colour, so a scene has to set its own
            // colour after `layer()` before any fill that can show; otherwise its two drawings
            // would use different colours.
            c->setFillColor(Color::colorWithSRGBRed(0, 0, 0, 0));
            // The rectangle spans −1000 to 2000 on both axes in the space current at the call. The
            // scenes begin their layers before they translate or scale, so this covers the clip.
            c->fillRect(Rect(-1000, -1000, 3000, 3000));
        }
    };
    scene.draw(*c, layer);
    // Ends a layer the scene left open, so that its content is in the bitmap before the bitmap is
    // returned.
    c->finish();
    return b;
}

// The scenes are built on the first call and shared afterwards. The coordinates matter: each scene
// is placed against the clip edges at x = 20 and 80 and y = 20 and 70, so moving a shape or the
// clip can turn a case into a different one.
const std::vector<LayerScene>& layerScenes()
{
    static const std::vector<LayerScene> scenes = {
        {"fill and stroke outside the clip", false,
         [](Context& c, const auto& layer) {
             c.setAlpha(0.5);
             layer();
             c.setFillColor(Color::colorWithSRGBRed(1, 0, 0, 1));
             // Starts at x = 85, five past the clip's right edge. The stroke below reaches x = 84
             // at its leftmost, half its width of 2 beyond the oval, so neither touches the clip.
             c.fillRect(Rect(85, 5, 20, 20));
             c.saveGState();
             c.setLineWidth(2);
             c.strokePath(ovalIn(Rect(85, 75, 20, 20)));
             c.restoreGState();
             c.endTransparencyLayer();
         }},
        {"a shadow cast into the clip from a fill outside it", true,
         [](Context& c, const auto& layer) {
             layer();
             c.saveGState();
             // The shadow is set inside the layer and belongs to the fill alone. The fill covers
             // rows 2–14, all above the clip; a y offset of −12 moves the shadow down to rows
             // 14–26, so it enters the clip at row 20 even before the blur widens it.
             c.setShadow(Size{0, -12}, 8, Color::colorWithSRGBRed(0, 0, 1, 0.8));
             c.setFillColor(Color::colorWithSRGBRed(1, 0, 0, 1));
             c.fillRect(Rect(30, 2, 40, 12));
             c.restoreGState();
             c.endTransparencyLayer();
         }},
        {"a thick mitred stroke reaching in from outside", true,
         [](Context& c, const auto& layer) {
             c.setAlpha(0.7);
             layer();
             c.setLineWidth(6);
             // The sides meet at (12, 33) at about 15 degrees, a miter ratio of about 7.6. Half
             // the width times that is about 23, which carries the tip from x = 12 to about 35.
             // Under a limit below 7.6 the corner would be cut off near x = 15 and miss the clip.
             c.setMiterLimit(10);
             c.setStrokeColor(Color::colorWithSRGBRed(0, 0.6, 0, 1));
             c.strokePath(trianglePath({-3, 30}, {12, 33}, {-3, 34}));  // its miter reaches x ≈ 35
             c.endTransparencyLayer();
         }},
        {"saves, transforms and clips before the first fill that reaches in", true,
         [](Context& c, const auto& layer) {
             c.setShadow(Size{3, -3}, 4, Color::colorWithSRGBRed(0, 0, 0, 0.6));
             layer();
             c.saveGState();
             c.translateCTM(10, 5);
             c.clipToPath(ovalIn(Rect(5, 5, 70, 60)));
             c.saveGState();
             c.scaleCTM(2, 1.5);
             // With the translation of (10, 5) and the scale of (2, 1.5), the first rectangle
             // becomes x 20–80, y 12.5–42.5 and the second x 50–80, y 35–57.5. The clip is their
             // union within the oval and the outer clip.
             c.clipToRects({Rect(5, 5, 30, 20), Rect(20, 20, 15, 15)});
             c.setFillColor(Color::colorWithSRGBRed(1, 1, 0, 1));
             c.fillRect(Rect(60, 60, 10, 10));  // outside: no surface yet
             c.fillRect(Rect(8, 8, 40, 30));
             // The first fill that reached in came two saves deep, so this restore and the next
             // must bring back, for the layer's surface, clips and transforms that were set before
             // the surface existed.
             c.restoreGState();
             c.setFillColor(Color::colorWithSRGBRed(0, 1, 1, 0.5));
             c.fillRect(Rect(0, 0, 40, 40));
             c.restoreGState();
             c.setFillColor(Color::colorWithSRGBRed(1, 0, 1, 1));
             c.fillRect(Rect(70, 50, 30, 30));
             c.endTransparencyLayer();
         }},
        {"a layer composited source-in clears the clip even if empty", true,
         [](Context& c, const auto& layer) {
             // Source-in keeps source times backdrop alpha and nothing of the backdrop itself, so
             // an empty layer turns the whole clip transparent. Skipping the composite because
             // nothing was drawn in reach would leave the grey standing, which is why the scene
             // counts as changing pixels.
             c.setBlendMode(BlendMode::SourceIn);
             layer();
             c.setFillColor(Color::colorWithSRGBRed(1, 0, 0, 1));
             c.fillRect(Rect(90, 80, 10, 10));
             c.endTransparencyLayer();
         }},
        {"nested layers, the inner one with a shadow", true,
         [](Context& c, const auto& layer) {
             c.setAlpha(0.8);
             layer();
             // Lies outside the clip, so the outer layer is still untouched when the inner one
             // begins. What first reaches the outer layer is the inner layer's composite with its
             // shadow, not a direct drawing. The fill colour does not matter here, as none of it
             // shows.
             c.fillRect(Rect(0, 0, 10, 10));
             c.setShadow(Size{4, 4}, 2, Color::colorWithSRGBRed(0, 0, 0, 1));
             layer();
             c.setFillColor(Color::colorWithSRGBRed(0.2, 0.4, 0.9, 1));
             c.fillPath(ovalIn(Rect(15, 30, 40, 30)));
             c.endTransparencyLayer();
             c.endTransparencyLayer();
         }},
        {"a gradient clipped to an outline at the layer's own level, with a shadow", true,
         [](Context& c, const auto& layer) {
             c.setShadow(Size{-5, -5}, 6, Color::colorWithSRGBRed(0, 0, 0, 0.7));
             layer();
             // No save surrounds this clip: it sits at the layer's own level and comes before the
             // first drawing. The gradient extends past both ends, so only the oval keeps it from
             // filling the clip.
             c.clipToPath(ovalIn(Rect(50, 40, 50, 40)));
             const Gradient g(Color::colorWithSRGBRed(1, 0, 0, 1), Color::colorWithSRGBRed(0, 0, 1, 1));
             c.drawLinearGradient(g, Point{50, 40}, Point{100, 80}, GradientDrawsBeforeStart | GradientDrawsAfterEnd);
             c.endTransparencyLayer();
         }},
        {"a mirrored space, then a gradient clipped inside two saves and a stroke after them", true,
         [](Context& c, const auto& layer) {
             layer();
             c.translateCTM(0, 100);
             c.scaleCTM(1, -1);
             // Together the three steps map local (x, y) to device (x + 22, 78 − y). The box below
             // therefore spans x 22.5–92.5 and y 17.5–77.5, and of its four sides only the left
             // one runs inside the clip.
             c.translateCTM(22, 22);
             c.saveGState();
             const BezierPath box = BezierPath::bezierPathWithRoundedRect(Rect(0.5, 0.5, 70, 60), 6, 6);
             c.saveGState();
             c.clipToPath(box);
             c.drawLinearGradient(Gradient(Color::colorWithSRGBRed(1, 1, 1, 1), Color::colorWithSRGBRed(0.8, 0.8, 0.8, 1)),
                                  Point{0, 0}, Point{0, 60}, GradientDrawsBeforeStart | GradientDrawsAfterEnd);
             c.restoreGState();
             c.setStrokeColor(Color::colorWithSRGBRed(0.3, 0.3, 0.3, 1));
             // The box edges lie on half coordinates, so a stroke of width 1 covers whole pixels:
             // the left side fills the column x = 22–23.
             c.setLineWidth(1);
             c.strokePath(box);
             c.restoreGState();
             c.endTransparencyLayer();
         }},
        {"a layer bounded by a rectangle", true,
         [](Context& c, const auto&) {
             c.setAlpha(0.6);
             c.beginTransparencyLayerWithRect(Rect(10, 10, 50, 40));
             c.setFillColor(Color::colorWithSRGBRed(0, 0, 1, 1));
             c.fillRect(Rect(90, 0, 20, 20));
             c.fillPath(ovalIn(Rect(0, 0, 60, 60)));
             c.endTransparencyLayer();
         }},
        {"a translucent layer under a round clip: a fill, then a wider stroke, then a fill outside", true,
         [](Context& c, const auto& layer) {
             c.clipToPath(ovalIn(Rect(15, 15, 62, 52)));
             c.setAlpha(0.5);
             layer();
             c.setFillColor(Color::colorWithSRGBRed(1, 0, 0, 1));
             c.fillPath(ovalIn(Rect(40, 30, 20, 16)));
             c.setStrokeColor(Color::colorWithSRGBRed(0, 0, 1, 1));
             c.setLineWidth(9);
             // Reaches well beyond the first fill, which spans only x 40–60 and y 30–46. An area
             // settled by that fill must grow for the stroke, and the fill outside that follows
             // must not upset it.
             c.strokePath(trianglePath({30, 25}, {70, 40}, {35, 60}));
             c.fillRect(Rect(95, 80, 10, 10));
             c.endTransparencyLayer();
         }},
        {"a multiplied layer with a gradient, a cleared hole and an image", true,
         [](Context& c, const auto& layer) {
             c.setBlendMode(BlendMode::Multiply);
             c.setAlpha(0.9);
             layer();
             c.saveGState();
             c.clipToRect(Rect(25, 25, 30, 20));
             c.drawRadialGradient(Gradient(Color::colorWithSRGBRed(1, 1, 0, 1), Color::colorWithSRGBRed(0, 1, 0, 1)),
                                  Point{40, 35}, 0, Point{40, 35}, 15, GradientDrawsBeforeStart | GradientDrawsAfterEnd);
             c.restoreGState();
             // Clears the layer only, not the grey beneath. Where the source is transparent,
             // multiply returns the backdrop unchanged, so the hole shows plain grey.
             c.clearRect(Rect(35, 30, 5, 5));
             Bitmap image(4, 4);
             image.fill(0xff3366cc);
             c.drawImage(image, Rect(60, 50, 12, 8));
             c.endTransparencyLayer();
         }},
        {"nested translucent layers, the inner one drawn partly outside the clip", true,
         [](Context& c, const auto& layer) {
             c.setAlpha(0.7);
             layer();
             c.setFillColor(Color::colorWithSRGBRed(0, 0.5, 0.5, 1));
             c.fillRect(Rect(22, 22, 10, 10));
             // Set within the outer layer, this applies when the inner layer is composited into
             // it; the outer 0.7 then applies to the result, so the oval ends up at 0.42.
             c.setAlpha(0.6);
             layer();
             c.setFillColor(Color::colorWithSRGBRed(0.9, 0.5, 0.1, 1));
             c.fillPath(ovalIn(Rect(60, 50, 40, 35)));
             c.endTransparencyLayer();
             c.endTransparencyLayer();
         }},
        {"a layer left open is ended by finish", true,
         [](Context& c, const auto& layer) {
             c.setAlpha(0.5);
             layer();
             c.saveGState();
             c.clipToRect(Rect(0, 0, 50, 50));
             c.setFillColor(Color::colorWithSRGBRed(0, 0, 0, 1));
             // Neither the save nor the layer is closed here. Within both clips the black shows at
             // x and y 20–40, at half strength, once the layer is composited.
             c.fillRect(Rect(10, 10, 30, 30));
         }},
    };
    return scenes;
}

// Compares over the size of `a`, so `b` must be at least as large. It stops at the first
// difference in row order and writes `where` only then.
bool sameBytes(const Bitmap& a, const Bitmap& b, std::string* where)
{
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (a.pixelPremultiplied(x, y) != b.pixelPremultiplied(x, y)) {
                *where = std::to_string(x) + ", " + std::to_string(y);
                return false;
            }
    return true;
}

} // namespace

TEST(ContextLayerSurface, LayersMadeOnlyWhenReachedGiveTheSameBytes)
{
    // Drawn with the same size and grey as the scenes, so a scene that changes nothing matches it
    // byte for byte.
    Bitmap background(120, 100);
    {
        auto c = Context::bitmapContext(background, 1, true);
        c->setFillColor(Color::colorWithSRGBRed(0.5, 0.5, 0.5, 1));
        c->fillRect(Rect(0, 0, 120, 100));
        c->finish();
    }
    for (const LayerScene& scene : layerScenes()) {
        SCOPED_TRACE(scene.name);
        const Bitmap late = drawLayerScene(scene, false);
        const Bitmap atOnce = drawLayerScene(scene, true);
        std::string where;
        EXPECT_TRUE(sameBytes(late, atOnce, &where)) << "first difference at " << where;
        // Keeps the comparison above from passing on two equally blank drawings: a scene meant to
        // show must differ from the plain background, and the one meant to stay outside must not.
        EXPECT_EQ(!sameBytes(late, background, &where), scene.drawsInClip);
    }
}

// Outside any layer, a drawing that cannot reach the clip is left out only
// where that changes nothing: a mode that clears the clip beyond the shape
// still clears it, and a shadow cast in from outside still falls into it.
// A hairline corner at x = 17 whose sides meet at about 12.8 degrees: its
// miter (ratio about 9, under the limit of 10) ends near x = 21.5.
BezierPath sharpHairlineCorner()
{
    BezierPath v;
    v.moveToPoint(Point{0, 40});
    v.lineToPoint(Point{17, 41.9});
    // The path stays open, so this corner is its only join. Without the miter the stroke would end
    // about half a pixel past x = 17, short of the clip at 20.
    v.lineToPoint(Point{0, 43.8});
    return v;
}

TEST(ContextLayerSurface, DrawingsOutsideTheClipChangeWhatTheyWouldHaveChanged)
{
    enum class Expect { Unchanged, ClipCleared, ClipChanged };
    struct Case {
        std::string name;
        Expect expect;
        std::function<void(Context&)> draw;
    };
    // Centred at (100, 85) with radius 10, it clears the clip's right edge by 10 and its bottom
    // edge by 5. The cases hold it by reference, which works because they run within this test.
    const BezierPath outside = ovalIn(Rect(90, 75, 20, 20));
    const Gradient gradient(Color::colorWithSRGBRed(1, 0, 0, 1), Color::colorWithSRGBRed(0, 0, 1, 1));
    const std::vector<Case> cases = {
        {"a fill", Expect::Unchanged, [&](Context& c) { c.fillPath(outside); }},
        {"a stroke", Expect::Unchanged,
         [&](Context& c) {
             c.setLineWidth(3);
             c.strokePath(outside);
         }},
        {"a copied fill", Expect::Unchanged,
         [&](Context& c) {
             // Copy replaces only what lies under the shape, so unlike source-in below it leaves
             // the clip alone.
             c.setBlendMode(BlendMode::Copy);
             c.fillPath(outside);
         }},
        {"a gradient clipped to an outline outside", Expect::Unchanged,
         [&](Context& c) {
             // The outline and the clip do not overlap, so the combined clip is empty. The
             // gradient itself would otherwise cover everything, as it extends past both ends.
             c.clipToPath(outside);
             c.drawLinearGradient(gradient, Point{0, 0}, Point{100, 0}, GradientDrawsBeforeStart | GradientDrawsAfterEnd);
         }},
        {"a source-in fill", Expect::ClipCleared,
         [&](Context& c) {
             c.setBlendMode(BlendMode::SourceIn);
             c.fillPath(outside);
         }},
        {"a destination-in stroke", Expect::ClipCleared,
         [&](Context& c) {
             // Destination-in multiplies the backdrop by the source's alpha, which is 0 throughout
             // the clip, so nothing remains.
             c.setBlendMode(BlendMode::DestinationIn);
             c.strokePath(outside);
         }},
        {"a fill whose shadow falls into the clip", Expect::ClipChanged,
         [&](Context& c) {
             // Moves the shadow 40 left and 30 up, to about x 50–70 and y 45–65, well inside the
             // clip.
             c.setShadow(Size{-40, 30}, 4, Color::colorWithSRGBRed(0, 0, 0, 1));
             c.fillPath(outside);
         }},
        {"a wide stroke whose edge reaches in", Expect::ClipChanged,
         [&](Context& c) {
             // Half the width added to the radius gives 32, while the clip's nearest corner, (80,
             // 70), is 25 from the oval's centre.
             c.setLineWidth(44);
             c.strokePath(outside);
         }},
        // A hairline is a device pixel wide: its sharp miter's tip reaches
        // over four pixels past a corner that lies three short of the clip.
        {"a hairline's miter tip reaching in", Expect::ClipChanged,
         [&](Context& c) {
             c.setLineWidth(0);
             c.strokePath(sharpHairlineCorner());
         }},
        {"a hairline's miter tip reaching in, in a layer", Expect::ClipChanged,
         [&](Context& c) {
             c.beginTransparencyLayer();
             c.setLineWidth(0);
             c.strokePath(sharpHairlineCorner());
             c.endTransparencyLayer();
         }},
    };
    const Rect clip(20, 20, 60, 50);
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        Bitmap b(120, 100);
        auto c = Context::bitmapContext(b, 1, true);
        c->setFillColor(Color::colorWithSRGBRed(0.5, 0.5, 0.5, 1));
        c->fillRect(Rect(0, 0, 120, 100));
        // Read back instead of calculated, because 0.5 × 255 is 127.5 and the stored byte depends
        // on how that is rounded.
        const uint32_t grey = b.pixelPremultiplied(0, 0);
        c->clipToRect(clip);
        c->setFillAndStrokeColor(Color::colorWithSRGBRed(1, 0, 0, 1));
        test.draw(*c);
        c->finish();
        int greyPixels = 0, clearPixels = 0;
        // These bounds repeat the clip's edges in pixels and must move with it: 60 columns by 50
        // rows, 3000 pixels in all.
        for (int y = 20; y < 70; ++y)
            for (int x = 20; x < 80; ++x) {
                greyPixels += b.pixelPremultiplied(x, y) == grey;
                clearPixels += b.pixelPremultiplied(x, y) == 0;
            }
        // The first two outcomes must hold for all 3000 pixels. The last needs just one pixel that
        // is no longer grey, since it tests whether the drawing reached in and not its exact
        // shape.
        switch (test.expect) {
        case Expect::Unchanged: EXPECT_EQ(greyPixels, 60 * 50); break;
        case Expect::ClipCleared: EXPECT_EQ(clearPixels, 60 * 50); break;
        case Expect::ClipChanged: EXPECT_LT(greyPixels, 60 * 50); break;
        }
    }
}
