#include "platform/Context.h"
#include "platform/TextLayout.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <optional>

using namespace platform;

// Fill and stroke 10,000 small paths into a 2048 × 2048 bitmap.
static void BM_FillStroke10000SmallPaths(benchmark::State& state)
{
    Bitmap bitmap(2048, 2048);
    std::vector<BezierPath> paths;
    for (int i = 0; i < 10000; ++i) {
        const double x = (i % 100) * 20.4 + 2, y = (i / 100) * 20.4 + 2;
        BezierPath p;
        if (i % 2) {
            p.appendBezierPathWithOvalInRect(Rect(x, y, 14, 12));
        } else {
            p.moveToPoint(Point{x, y});
            p.lineToPoint(Point{x + 15, y + 3});
            p.curveToPoint(Point{x + 4, y + 15}, Point{x + 16, y + 10}, Point{x + 10, y + 16});
            p.closePath();
        }
        paths.push_back(std::move(p));
    }
    for (auto _ : state) {
        auto c = Context::bitmapContext(bitmap, 1, true);
        c->setFillColor(Color::colorWithSRGBRed(0.2, 0.5, 0.8, 0.9));
        c->setStrokeColor(Color::colorWithSRGBRed(0.1, 0.1, 0.1));
        c->setLineWidth(1.5);
        for (const BezierPath& p : paths) {
            c->fillPath(p);
            c->strokePath(p);
        }
        c->finish();
    }
}
BENCHMARK(BM_FillStroke10000SmallPaths)->Unit(benchmark::kMillisecond);

// A 512 × 512 layer composited plainly, and the same layer with a shadow
// of blur 2 … 300. Every radius should cost about the same (the blur is
// three box passes whatever the radius, on scratch planes reused between
// draws), and a small blur no more than a few plain composites.
// The layer covers the whole bitmap, so its shadow is hidden; the
// "visible" variant draws the layer 32 pixels in from every side, so the
// whole shadow is blurred and shows round it (argument 0: no shadow).
static void drawLayer(Bitmap& bitmap, std::optional<double> blur, double inset = 0, double alpha = 1)
{
    auto c = Context::bitmapContext(bitmap, 1, true);
    if (blur)
        c->setShadow(Size{6, -6}, *blur, Color::colorWithSRGBRed(0, 0, 0, 0.6));
    c->beginTransparencyLayer();
    c->setFillColor(Color::colorWithSRGBRed(0.9, 0.3, 0.1, alpha));
    c->fillRect(Rect(inset, inset, 512 - 2 * inset, 512 - 2 * inset));
    c->endTransparencyLayer();
    c->finish();
}

static void BM_LayerPlain(benchmark::State& state)
{
    Bitmap bitmap(512, 512);
    for (auto _ : state)
        drawLayer(bitmap, std::nullopt);
}
BENCHMARK(BM_LayerPlain)->Unit(benchmark::kMillisecond);

static void BM_LayerShadow(benchmark::State& state)
{
    Bitmap bitmap(512, 512);
    for (auto _ : state)
        drawLayer(bitmap, double(state.range(0)));
}
BENCHMARK(BM_LayerShadow)->Arg(2)->Arg(5)->Arg(20)->Arg(100)->Arg(300)->Unit(benchmark::kMillisecond);

static void BM_LayerShadowVisible(benchmark::State& state)
{
    Bitmap bitmap(512, 512);
    for (auto _ : state)
        drawLayer(bitmap, state.range(0) ? std::optional<double>(double(state.range(0))) : std::nullopt, 32);
}
BENCHMARK(BM_LayerShadowVisible)->Arg(0)->Arg(2)->Arg(5)->Arg(20)->Arg(100)->Arg(300)->Unit(benchmark::kMillisecond);

// The layer over the whole bitmap again, but translucent (alpha 0.7): the
// shadow shows through it everywhere, so all of it is blurred and laid.
static void BM_LayerShadowTranslucent(benchmark::State& state)
{
    Bitmap bitmap(512, 512);
    for (auto _ : state)
        drawLayer(bitmap, state.range(0) ? std::optional<double>(double(state.range(0))) : std::nullopt, 0, 0.7);
}
BENCHMARK(BM_LayerShadowTranslucent)->Arg(0)->Arg(2)->Arg(5)->Arg(20)->Arg(100)->Arg(300)->Unit(benchmark::kMillisecond);

// Glyph outlines of 1,000 words laid out in a column.
static void BM_GlyphOutlines1000Words(benchmark::State& state)
{
    QString text;
    const char* words[] = {"drawing", "vector", "glyph", "outline", "shadow", "gradient", "layer", "path"};
    for (int i = 0; i < 1000; ++i) {
        text += QLatin1String(words[i % 8]);
        text += QLatin1Char(' ');
    }
    const Font font = Font::fontWithName(QStringLiteral("DejaVuSans"), 14);
    for (auto _ : state) {
        TextLayout layout(text, font, Color::blackColor(), ParagraphStyle{}, 600);
        const BezierPath outlines = layout.glyphOutlines(Point{0, 0}, false);
        benchmark::DoNotOptimize(outlines.elementCount());
    }
}
BENCHMARK(BM_GlyphOutlines1000Words)->Unit(benchmark::kMillisecond);
