// Shadow masks kept between drawings: a kept mask is used only for the
// drawing it was made for, under the same transform, clip and state, and it
// gives the bytes the drawing gives without one; the cache stays within its
// byte bound, dropping the masks used longest ago.

#include "platform/Context.h"
#include "platform/ShadowMaskCache.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>

using namespace platform;

namespace {

ShadowMaskKey keyFor(quint64 source)
{
    ShadowMaskKey key;
    key.source = source;
    return key;
}

ShadowMask maskOf(int bytes)
{
    ShadowMask mask;
    mask.width = mask.stride = bytes;
    mask.height = 1;
    mask.bytes.assign(size_t(bytes), 7);
    return mask;
}

TEST(ShadowMaskCache, DropsTheMasksUsedLongestAgoPastItsByteBound)
{
    const size_t each = ShadowMaskCache::costOf(maskOf(1000));
    ShadowMaskCache cache(2 * each);
    cache.insert(keyFor(1), maskOf(1000));
    cache.insert(keyFor(2), maskOf(1000));
    EXPECT_EQ(cache.count(), 2u);
    EXPECT_EQ(cache.bytes(), 2 * each);
    // 1 used again: 2 is now the one used longest ago, and goes for 3.
    ASSERT_NE(cache.find(keyFor(1)), nullptr);
    cache.insert(keyFor(3), maskOf(1000));
    EXPECT_EQ(cache.count(), 2u);
    EXPECT_LE(cache.bytes(), cache.byteLimit());
    EXPECT_NE(cache.find(keyFor(1)), nullptr);
    EXPECT_EQ(cache.find(keyFor(2)), nullptr);
    EXPECT_NE(cache.find(keyFor(3)), nullptr);

    // A key made again replaces its mask rather than adding one.
    cache.insert(keyFor(3), maskOf(10));
    EXPECT_EQ(cache.count(), 2u);
    EXPECT_EQ(cache.bytes(), each + ShadowMaskCache::costOf(maskOf(10)));
    EXPECT_EQ(cache.find(keyFor(3))->bytes.size(), 10u);

    // A mask larger than the whole bound is not kept, and nothing is dropped for it.
    cache.insert(keyFor(4), maskOf(int(3 * each)));
    EXPECT_EQ(cache.find(keyFor(4)), nullptr);
    EXPECT_EQ(cache.count(), 2u);

    // A lower bound drops what passes it at once.
    cache.setByteLimit(each);
    EXPECT_EQ(cache.count(), 1u);
    EXPECT_LE(cache.bytes(), each);
    cache.setByteLimit(0);
    EXPECT_EQ(cache.count(), 0u);
    EXPECT_EQ(cache.bytes(), 0u);
}

TEST(ShadowMaskCache, KeysDifferInEveryField)
{
    const ShadowMaskKey base = keyFor(1);
    const std::function<void(ShadowMaskKey&)> changes[] = {
        [](ShadowMaskKey& k) { k.source = 2; },         [](ShadowMaskKey& k) { k.part = 1; },
        [](ShadowMaskKey& k) { k.scale = 2; },          [](ShadowMaskKey& k) { k.namedCtm[4] = 0.5; },
        [](ShadowMaskKey& k) { k.ctm[5] = 0.25; },      [](ShadowMaskKey& k) { k.ctm[0] = 2; },
        [](ShadowMaskKey& k) { k.clipX = 1; },          [](ShadowMaskKey& k) { k.clipHeight = 3; },
        [](ShadowMaskKey& k) { k.offsetY = 1; },        [](ShadowMaskKey& k) { k.blur = 2; },
        [](ShadowMaskKey& k) { k.alpha = 0.5; },        [](ShadowMaskKey& k) { k.blend = 1; },
        [](ShadowMaskKey& k) { k.antialias = false; },  [](ShadowMaskKey& k) { k.interpolation = 1; },
        [](ShadowMaskKey& k) { k.phaseX = 3; },
    };
    ShadowMaskCache cache;
    cache.insert(base, maskOf(4));
    for (size_t i = 0; i < std::size(changes); ++i) {
        ShadowMaskKey changed = base;
        changes[i](changed);
        EXPECT_FALSE(changed == base) << "change " << i;
        EXPECT_EQ(cache.find(changed), nullptr) << "change " << i;
    }
    ShadowMaskKey negativeZero = base;
    negativeZero.ctm[4] = -0.0;
    EXPECT_NE(cache.find(negativeZero), nullptr);
}

// ---- through a context ---------------------------------------------------------------------

struct Drawing {
    std::optional<quint64> source = 1;  // none: not named
    int part = 1;
    double scale = 1;
    Point translation{10, 10};
    Rect shape{20, 20, 40, 30};
    double alpha = 1;
    BlendMode blend = BlendMode::Normal;
    std::optional<Rect> clip;
    bool roundClip = false;
    Size offset{4, -3};
    double blur = 5;
    bool stroke = false;
};

// The drawing over a grey backdrop, into a bitmap of 120 × 100 points.
Bitmap drawnOverBackdrop(const Drawing& d)
{
    Bitmap bitmap(int(120 * d.scale), int(100 * d.scale), true);
    bitmap.fill(0);
    auto c = Context::bitmapContext(bitmap, d.scale, true);
    c->setFillColor(Color::colorWithSRGBRed(0.5, 0.5, 0.5, 0.5));
    c->fillRect(Rect(0, 0, 120, 100));
    c->saveGState();
    if (d.clip) {
        if (d.roundClip) {
            BezierPath oval;
            oval.appendBezierPathWithOvalInRect(*d.clip);
            c->clipToPath(oval);
        } else {
            c->clipToRect(*d.clip);
        }
    }
    c->translateCTM(d.translation.x, d.translation.y);
    c->setAlpha(d.alpha);
    c->setBlendMode(d.blend);
    c->setShadow(d.offset, d.blur * d.scale, Color::colorWithSRGBRed(0, 0, 0.4, 0.7));
    c->setFillColor(Color::colorWithSRGBRed(0.9, 0.3, 0.1, 0.8));
    c->setStrokeColor(Color::colorWithSRGBRed(0.1, 0.3, 0.9, 1));
    c->setLineWidth(3);
    {
        std::optional<Context::ShadowCasterName> name;
        if (d.source)
            name.emplace(*c, *d.source, d.part, d.scale);
        if (d.stroke)
            c->strokeRect(d.shape);
        else
            c->fillRect(d.shape);
    }
    c->restoreGState();
    c->finish();
    return bitmap;
}

TEST(ContextShadowMaskKept, UsedOnlyForTheSameDrawingAndGivingItsBytes)
{
    // Each case draws the first drawing, named, then the second: the second
    // finds the first's mask only when it is the same drawing under the same
    // conditions, and gives the bytes it gives with nothing kept.
    struct Case {
        const char* name;
        Drawing first, second;
        bool reused;
    };
    const Drawing base;
    const auto with = [&](const std::function<void(Drawing&)>& change) {
        Drawing d = base;
        change(d);
        return d;
    };
    const Case cases[] = {
        {"the same drawing", base, base, true},
        {"the same stroke", with([](Drawing& d) { d.stroke = true; }), with([](Drawing& d) { d.stroke = true; }), true},
        {"another snapshot under the same part", base,
         with([](Drawing& d) { d.source = 2, d.shape = Rect(20, 20, 46, 30); }), false},
        {"another part of the snapshot", base, with([](Drawing& d) { d.part = 2, d.stroke = true; }), false},
        {"another display scale", base, with([](Drawing& d) { d.scale = 2; }), false},
        {"a sub-pixel offset", base, with([](Drawing& d) { d.translation = {10.5, 10.25}; }), false},
        {"a whole-pixel offset", base, with([](Drawing& d) { d.translation = {11, 10}; }), false},
        {"a smaller clip", base, with([](Drawing& d) { d.clip = Rect(0, 0, 60, 100); }), false},
        {"another alpha", base, with([](Drawing& d) { d.alpha = 0.5; }), false},
        {"another shadow", base, with([](Drawing& d) { d.blur = 8; }), false},
        {"another blend mode", base, with([](Drawing& d) { d.blend = BlendMode::Multiply; }), false},
        {"not named", base, with([](Drawing& d) { d.source.reset(); }), false},
        // Composited through cairo's masked path, and once with the object.
        {"a round clip",
         with([](Drawing& d) { d.clip = Rect(5, 5, 100, 80), d.roundClip = true; }),
         with([](Drawing& d) { d.clip = Rect(5, 5, 100, 80), d.roundClip = true; }), true},
        {"multiply", with([](Drawing& d) { d.blend = BlendMode::Multiply; }),
         with([](Drawing& d) { d.blend = BlendMode::Multiply; }), true},
        {"XOR", with([](Drawing& d) { d.blend = BlendMode::XOR; }), with([](Drawing& d) { d.blend = BlendMode::XOR; }),
         true},
        {"translucent", with([](Drawing& d) { d.alpha = 0.4; }), with([](Drawing& d) { d.alpha = 0.4; }), true},
        {"a fractional shadow offset at scale 2",
         with([](Drawing& d) { d.scale = 2, d.offset = {2.5, -1.25}; }),
         with([](Drawing& d) { d.scale = 2, d.offset = {2.5, -1.25}; }), true},
        // The shadow cannot reach the clip: remembered as the object alone.
        {"a shadow beyond the clip",
         with([](Drawing& d) { d.clip = Rect(0, 0, 70, 100), d.offset = {60, 0}, d.blur = 0; }),
         with([](Drawing& d) { d.clip = Rect(0, 0, 70, 100), d.offset = {60, 0}, d.blur = 0; }), true},
    };
    ShadowMaskCache& kept = ShadowMaskCache::onThisThread();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Drawing unnamed = c.second;
        unnamed.source.reset();
        kept.clear();
        const Bitmap expected = drawnOverBackdrop(unnamed);
        EXPECT_EQ(kept.count(), 0u);
        drawnOverBackdrop(c.first);
        EXPECT_EQ(kept.count(), 1u);
        const quint64 hits = kept.hits();
        const Bitmap second = drawnOverBackdrop(c.second);
        EXPECT_EQ(kept.hits() - hits, c.reused ? 1u : 0u);
        EXPECT_TRUE(second.hasSamePixels(expected));
    }
    kept.clear();
}

TEST(ContextShadowMaskKept, ANameHoldsForOneDrawingWithinItsScope)
{
    Bitmap bitmap(100, 100, true);
    bitmap.fill(0);
    auto c = Context::bitmapContext(bitmap, 1, true);
    ShadowMaskCache& kept = ShadowMaskCache::onThisThread();
    kept.clear();
    c->setShadow(Size{3, -3}, 4, Color::blackColor());
    {
        const Context::ShadowCasterName name(*c, 5, 1, 1);
        c->fillRect(Rect(10, 10, 20, 20));
        c->fillRect(Rect(50, 50, 30, 20));  // a second drawing: not named
    }
    EXPECT_EQ(kept.count(), 1u);
    c->fillRect(Rect(10, 10, 20, 20));  // beyond the scope: not named
    EXPECT_EQ(kept.count(), 1u);
    {
        const Context::ShadowCasterName name(*c, 6, 1, 1);
        c->setShadow(Size{3, -3}, 2, Color::blackColor());  // a new shadow forgets the name
        c->fillRect(Rect(10, 10, 20, 20));
    }
    EXPECT_EQ(kept.count(), 1u);
    kept.clear();
}

} // namespace
