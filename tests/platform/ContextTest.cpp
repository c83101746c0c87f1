#include "platform/Context.h"

#include "platform/CairoBitmap.h"
#include "platform/TextLayout.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cairo.h>

#include <array>
#include <cmath>

using namespace platform;

namespace {

Color rgb(double r, double g, double b, double a = 1) { return Color::colorWithSRGBRed(r, g, b, a); }

Bitmap renderBitmap(int w, int h, const std::function<void(Context&)>& draw, bool flipped = false)
{
    Bitmap b(w, h);
    {
        auto c = Context::bitmapContext(b, 1, flipped);
        draw(*c);
        c->finish();
    }
    return b;
}

// Compares a rendering with tests/fixtures/graphics/<name>.png, per channel
// (straight RGBA) within `tolerance`. With DRAWLUME_WRITE_FIXTURES=1 a missing
// fixture is written instead (to be looked at and committed).
void expectMatchesFixture(const Bitmap& b, const char* name, int tolerance = 3)
{
    const QString path = testsupport::fixturePath(QStringLiteral("graphics/%1.png").arg(QLatin1String(name)));
    cairo_surface_t* actual = createCairoSurface(b);
    if (!QFileInfo::exists(path)) {
        if (qEnvironmentVariableIntValue("DRAWLUME_WRITE_FIXTURES") == 1) {
            QDir().mkpath(QFileInfo(path).absolutePath());
            cairo_surface_write_to_png(actual, QFile::encodeName(path).constData());
            cairo_surface_destroy(actual);
            ADD_FAILURE() << "fixture written, check it by eye: " << path.toStdString();
            return;
        }
        cairo_surface_destroy(actual);
        FAIL() << "missing fixture " << path.toStdString();
    }
    cairo_surface_destroy(actual);
    cairo_surface_t* png = cairo_image_surface_create_from_png(QFile::encodeName(path).constData());
    ASSERT_EQ(cairo_surface_status(png), CAIRO_STATUS_SUCCESS) << path.toStdString();
    const Bitmap expected = bitmapFromCairoSurface(png);
    cairo_surface_destroy(png);
    ASSERT_EQ(expected.width(), b.width());
    ASSERT_EQ(expected.height(), b.height());
    int bad = 0, worst = 0;
    for (int y = 0; y < b.height(); ++y) {
        for (int x = 0; x < b.width(); ++x) {
            const RGBA8 p = b.pixelRGBA8(x, y), q = expected.pixelRGBA8(x, y);
            // Colour is meaningless where a pixel is (nearly) transparent.
            const bool visible = p.a > 8 || q.a > 8;
            int d = std::abs(p.a - q.a);
            if (visible)
                d = std::max({d, std::abs(p.r - q.r), std::abs(p.g - q.g), std::abs(p.b - q.b)});
            worst = std::max(worst, d);
            bad += d > tolerance;
        }
    }
    if (bad) {
        const QString out = testsupport::outputPath(QStringLiteral("%1-actual.png").arg(QLatin1String(name)));
        cairo_surface_t* s = createCairoSurface(b);
        cairo_surface_write_to_png(s, QFile::encodeName(out).constData());
        cairo_surface_destroy(s);
    }
    EXPECT_EQ(bad, 0) << name << ": worst channel difference " << worst;
}

BezierPath oval(const Rect& r)
{
    BezierPath p;
    p.appendBezierPathWithOvalInRect(r);
    return p;
}

BezierPath rectPath(const Rect& r)
{
    BezierPath p;
    p.appendBezierPathWithRect(r);
    return p;
}

// Centroid of the pixels whose colour is (nearly) black and visible.
Point darkCentroid(const Bitmap& b)
{
    double sx = 0, sy = 0, n = 0;
    for (int y = 0; y < b.height(); ++y)
        for (int x = 0; x < b.width(); ++x) {
            const RGBA8 p = b.pixelRGBA8(x, y);
            if (p.a > 20 && p.r < 60 && p.g < 60 && p.b < 60) {
                sx += x;
                sy += y;
                ++n;
            }
        }
    return n ? Point{sx / n, sy / n} : Point{-1, -1};
}

// Compares every pixel with what `expected` computes for it (straight
// RGBA, 0...255), within `tolerance` per channel; colour is not compared
// where the expected pixel is (nearly) transparent.
void expectMatchesComputation(const Bitmap& b, const std::function<std::array<double, 4>(int x, int y)>& expected,
                              double tolerance, const char* name)
{
    int bad = 0;
    double worst = 0;
    for (int y = 0; y < b.height(); ++y)
        for (int x = 0; x < b.width(); ++x) {
            const std::array<double, 4> e = expected(x, y);
            if (e[3] < 0)
                continue;  // not predicted (an antialiased boundary)
            const RGBA8 p = b.pixelRGBA8(x, y);
            double d = std::fabs(p.a - e[3]);
            if (e[3] > 8)
                d = std::max({d, std::fabs(p.r - e[0]), std::fabs(p.g - e[1]), std::fabs(p.b - e[2])});
            if (d > tolerance && bad++ < 5)
                ADD_FAILURE() << name << " at " << x << ", " << y << ": " << int(p.r) << " " << int(p.g) << " "
                              << int(p.b) << " " << int(p.a) << " instead of " << e[0] << " " << e[1] << " " << e[2]
                              << " " << e[3];
            worst = std::max(worst, d);
        }
    EXPECT_EQ(bad, 0) << name << ": worst channel difference " << worst;
}

// Coverage of each pixel by a shape (device coordinates, y down), sampled
// on an 8 × 8 grid, then blurred by a Gaussian of deviation sigma (the
// blur radius / 2) and moved by (dx, dy) pixels: an independent model of a
// shadow's alpha.
std::vector<double> blurredCoverage(int w, int h, const std::function<bool(double x, double y)>& inside, double sigma,
                                    int dx, int dy)
{
    const int margin = int(std::ceil(4 * sigma)) + std::abs(dx) + std::abs(dy);
    const int W = w + 2 * margin, H = h + 2 * margin;
    std::vector<double> cover(size_t(W * H));
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            int n = 0;
            for (int j = 0; j < 8; ++j)
                for (int i = 0; i < 8; ++i)
                    n += inside(x - margin + (i + 0.5) / 8, y - margin + (j + 0.5) / 8);
            cover[size_t(y * W + x)] = n / 64.0;
        }
    const int r = int(std::ceil(3 * sigma));
    std::vector<double> kernel;
    double sum = 0;
    for (int k = -r; k <= r; ++k) {
        kernel.push_back(std::exp(-k * k / (2 * sigma * sigma)));
        sum += kernel.back();
    }
    for (double& k : kernel)
        k /= sum;
    // Separable: rows, then columns.
    std::vector<double> rows(cover.size()), out(cover.size());
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            double v = 0;
            for (int k = -r; k <= r; ++k)
                if (x + k >= 0 && x + k < W)
                    v += kernel[size_t(k + r)] * cover[size_t(y * W + x + k)];
            rows[size_t(y * W + x)] = v;
        }
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            double v = 0;
            for (int k = -r; k <= r; ++k)
                if (y + k >= 0 && y + k < H)
                    v += kernel[size_t(k + r)] * rows[size_t((y + k) * W + x)];
            out[size_t(y * W + x)] = v;
        }
    std::vector<double> result(size_t(w * h));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            result[size_t(y * w + x)] = out[size_t((y - dy + margin) * W + (x - dx + margin))];
    return result;
}

// Fraction of a pixel inside a shape (device coordinates, y down), 8 × 8 samples.
double pixelCoverage(int x, int y, const std::function<bool(double x, double y)>& inside)
{
    int n = 0;
    for (int j = 0; j < 8; ++j)
        for (int i = 0; i < 8; ++i)
            n += inside(x + (i + 0.5) / 8, y + (j + 0.5) / 8);
    return n / 64.0;
}

} // namespace

TEST(ContextBlendMode, NumbersAndFallback)
{
    EXPECT_EQ(blendModeFromInt(0), BlendMode::Normal);
    EXPECT_EQ(blendModeFromInt(19), BlendMode::SourceOut);
    EXPECT_EQ(blendModeFromInt(26), BlendMode::PlusDarker);
    EXPECT_EQ(blendModeFromInt(27), BlendMode::PlusLighter);
    EXPECT_EQ(blendModeFromInt(28), BlendMode::Normal);
    EXPECT_EQ(blendModeFromInt(-1), BlendMode::Normal);
}

// The shadow is offset in device space, positive y up, whatever the CTM;
// the blur spreads it.
TEST(ContextShadow, DirectionAndBlurUnderRotatedCTM)
{
    const auto scene = [](double blur) {
        return renderBitmap(96, 96, [&](Context& c) {
            c.setFillColor(rgb(1, 1, 1));
            c.fillRect(Rect(0, 0, 96, 96));
            c.translateCTM(48, 48);
            c.rotateCTM(M_PI / 6);
            c.setShadow(Size{10, -10}, blur, rgb(0, 0, 0, 1));
            c.setFillColor(rgb(1, 0.5, 0));
            c.fillRect(Rect(-16, -16, 32, 32));
        });
    };
    const Bitmap sharp = scene(0), blurred = scene(8);
    // The square in device pixels (y down): turned by 30° about (48, 48).
    const auto square = [](double x, double y) {
        const double ux = x - 48, uy = (96 - y) - 48;
        const double c = std::cos(M_PI / 6), s = std::sin(M_PI / 6);
        const double px = c * ux + s * uy, py = -s * ux + c * uy;
        return std::fabs(px) <= 16 && std::fabs(py) <= 16;
    };
    const std::vector<double> shadow = blurredCoverage(96, 96, square, 4, 10, 10);
    expectMatchesComputation(blurred, [&](int x, int y) -> std::array<double, 4> {
        const double grey = 255 * (1 - shadow[size_t(y * 96 + x)]);
        // The square's own edge pixels are not predicted.
        const double c = pixelCoverage(x, y, square);
        if (c > 0 && c < 1)
            return {0, 0, 0, -1};
        return c == 1 ? std::array<double, 4>{255, 127.5, 0, 255} : std::array<double, 4>{grey, grey, grey, 255};
    }, 12, "shadow_rotated");
    // Offset (10, −10) with y up moves the shadow right and down on screen.
    const Point c = darkCentroid(sharp);
    EXPECT_GT(c.x, 48 + 5);
    EXPECT_GT(c.y, 48 + 5);
    // The blurred shadow reaches further out than the sharp one.
    const auto touched = [](const Bitmap& b) {
        int n = 0;
        for (int y = 0; y < b.height(); ++y)
            for (int x = 0; x < b.width(); ++x)
                n += b.pixelRGBA8(x, y).b < 250;
        return n;
    };
    EXPECT_GT(touched(blurred), touched(sharp) + 100);
}

// σ = blur / 2: across a straight shadow edge the value one σ inside is
// about Φ(1) ≈ 0.84 of full, one σ outside about 0.16.
TEST(ContextShadow, GaussianCalibration)
{
    // Small blurs are computed at full density, wide ones at a lower one.
    for (const double blur : {12.0, 40.0}) {
        const double sigma = blur / 2;
        const Bitmap b = renderBitmap(200, 60, [&](Context& c) {
            // The object lies above the bitmap; only its shadow, moved down,
            // shows, with a vertical edge at device x = 100.
            c.setShadow(Size{0, -400}, blur, rgb(0, 0, 0, 1));
            c.setFillColor(rgb(0, 0, 0));
            c.fillRect(Rect(100, -1000, 500, 700));
        }, true);
        const auto alphaAt = [&](double x) { return b.pixelRGBA8(int(x), 30).a / 255.0; };
        EXPECT_NEAR(alphaAt(100 + sigma - 0.5), 0.84, 0.06) << blur;
        EXPECT_NEAR(alphaAt(100 - sigma - 0.5), 0.16, 0.06) << blur;
        EXPECT_NEAR(alphaAt(99.5), 0.5, 0.08) << blur;
        EXPECT_NEAR(alphaAt(100 + 3 * sigma), 1.0, 0.02) << blur;
        EXPECT_NEAR(alphaAt(100 - 3 * sigma), 0.0, 0.02) << blur;
    }
}

// An inner shadow: clip to the shape, then fill everything outside it with a
// shadow; the outside casts into the clip.
TEST(ContextShadow, InnerShadowCastsIntoTheClip)
{
    const Bitmap b = renderBitmap(64, 64, [](Context& c) {
        c.setFillColor(rgb(0.2, 0.6, 1));
        const BezierPath shape = oval(Rect(8, 8, 48, 48));
        c.fillPath(shape);
        c.saveGState();
        c.clipToPath(shape);
        c.setShadow(Size{0, -6}, 6, rgb(0, 0, 0, 0.8));
        BezierPath inverted = rectPath(Rect(-40, -40, 144, 144));
        inverted.appendBezierPath(shape);
        c.setFillColor(rgb(0, 0, 0));
        c.fillPath(inverted, WindingRule::EvenOdd);
        c.restoreGState();
    });
    // Inside the oval: its colour darkened by the shadow of everything
    // outside it, moved 6 pixels down and blurred (σ 3), at 0.8; outside it
    // nothing. Pixels the oval's edge crosses are not predicted.
    const auto outsideOval = [](double x, double y) { return std::hypot(x - 32, y - 32) > 24; };
    const std::vector<double> shadow = blurredCoverage(64, 64, outsideOval, 3, 0, 6);
    expectMatchesComputation(b, [&](int x, int y) -> std::array<double, 4> {
        const double c = pixelCoverage(x, y, [&](double px, double py) { return !outsideOval(px, py); });
        if (c == 0)
            return {0, 0, 0, 0};
        if (c < 1)
            return {0, 0, 0, -1};
        const double keep = 1 - 0.8 * shadow[size_t(y * 64 + x)];
        return {0.2 * 255 * keep, 0.6 * 255 * keep, 255 * keep, 255};
    }, 12, "inner_shadow");
    // y-up: the shadow comes from above (offset down), so the top of the
    // oval inside is darker than its bottom; outside stays transparent.
    EXPECT_LT(b.pixelRGBA8(32, 12).b, b.pixelRGBA8(32, 52).b);
    EXPECT_EQ(b.pixelRGBA8(2, 2).a, 0);
}

// The compositing and blending formulas, written independently of the
// renderer: reads "mode Sr Sg Sb Sa Dr Dg Db Da" (straight colour, 0...1;
// the source is transparent where the shape does not reach) and prints the
// straight result, 0...255.
const char* const kBlendScript = R"PY(
import sys, math
def lum(c): return 0.3*c[0] + 0.59*c[1] + 0.11*c[2]
def clip(c):
    l = lum(c); n = min(c); x = max(c)
    if n < 0: c = [l + (v - l) * l / (l - n) for v in c]
    if x > 1: c = [l + (v - l) * (1 - l) / (x - l) for v in c]
    return c
def setlum(c, l):
    d = l - lum(c)
    return clip([v + d for v in c])
def sat(c): return max(c) - min(c)
def setsat(c, s):
    order = sorted(range(3), key=lambda i: c[i])
    lo, mid, hi = order
    out = [0.0, 0.0, 0.0]
    if c[hi] > c[lo]:
        out[mid] = (c[mid] - c[lo]) * s / (c[hi] - c[lo])
        out[hi] = s
    return out
def softD(b): return ((16*b - 12)*b + 4)*b if b <= 0.25 else math.sqrt(b)
def hard(b, s): return b*2*s if s <= 0.5 else b + (2*s - 1) - b*(2*s - 1)
SEP = {
    1: lambda b, s: b*s,
    2: lambda b, s: b + s - b*s,
    3: lambda b, s: hard(s, b),
    4: min, 5: max,
    6: lambda b, s: 0.0 if b == 0 else (1.0 if s >= 1 else min(1.0, b/(1 - s))),
    7: lambda b, s: 1.0 if b == 1 else (0.0 if s <= 0 else 1 - min(1.0, (1 - b)/s)),
    8: lambda b, s: b - (1 - 2*s)*b*(1 - b) if s <= 0.5 else b + (2*s - 1)*(softD(b) - b),
    9: hard,
    10: lambda b, s: abs(b - s),
    11: lambda b, s: b + s - 2*b*s,
}
NONSEP = {
    12: lambda b, s: setlum(setsat(s, sat(b)), lum(b)),
    13: lambda b, s: setlum(setsat(b, sat(s)), lum(b)),
    14: lambda b, s: setlum(s, lum(b)),
    15: lambda b, s: setlum(b, lum(s)),
}
# Porter-Duff: (source factor, destination factor) from (as, ab).
PD = {
    16: lambda a, b: (0, 0), 17: lambda a, b: (1, 0), 18: lambda a, b: (b, 0), 19: lambda a, b: (1 - b, 0),
    20: lambda a, b: (b, 1 - a), 21: lambda a, b: (1 - b, 1), 22: lambda a, b: (0, a), 23: lambda a, b: (0, 1 - a),
    24: lambda a, b: (1 - b, a), 25: lambda a, b: (1 - b, 1 - a),
}
for line in sys.stdin:
    v = line.split()
    m = int(v[0]); S = list(map(float, v[1:4])); a_s = float(v[4]); B = list(map(float, v[5:8])); a_b = float(v[8])
    if m == 27:
        ps = [min(1.0, S[i]*a_s + B[i]*a_b) for i in range(3)]; ao = min(1.0, a_s + a_b)
    elif m in PD:
        fs, fb = PD[m](a_s, a_b)
        ps = [S[i]*a_s*fs + B[i]*a_b*fb for i in range(3)]; ao = a_s*fs + a_b*fb
    else:
        if m == 0: mixed = S
        elif m in SEP: mixed = [SEP[m](B[i], S[i]) for i in range(3)]
        else: mixed = NONSEP[m](B, S)
        ps = [S[i]*a_s*(1 - a_b) + B[i]*a_b*(1 - a_s) + a_s*a_b*mixed[i] for i in range(3)]
        ao = a_s + a_b*(1 - a_s)
    col = [p/ao if ao > 0 else 0.0 for p in ps]
    print(' '.join('%.4f' % (x*255) for x in col + [ao]))
)PY";

// Every blend code over the same backdrop, checked where the shape covers a
// pixel fully or not at all: inside and outside the oval, over the backdrop
// and over nothing.
TEST(ContextBlendMode, EveryCodeMatchesTheFormulas)
{
    DL_REQUIRE_PROGRAM("/usr/bin/python3");
    const int cell = 20;
    const auto scene = [&](bool withShape) {
        return renderBitmap(7 * cell, 4 * cell, [&](Context& c) {
            for (int i = 0; i < kBlendModeCount; ++i) {
                const double x = (i % 7) * cell, y = (i / 7) * cell;
                c.saveGState();
                c.clipToRect(Rect(x, y, cell, cell));
                c.setFillColor(rgb(0.1, 0.4, 0.8, 0.9));
                c.fillRect(Rect(x, y, cell * 0.6, cell));
                if (withShape) {
                    c.setFillColor(rgb(0.9, 0.6, 0.1, 0.7));
                    c.setBlendMode(BlendMode(i));
                    c.fillPath(oval(Rect(x + 4, y + 4, cell - 8, cell - 8)));
                }
                c.restoreGState();
            }
        }, true);
    };
    const Bitmap blended = scene(true), backdrop = scene(false);
    // Pixels (offsets in a cell) wholly inside or outside the oval (centre
    // (10, 10), radius 6) and the backdrop (x < 12).
    struct Probe {
        int dx, dy;
        bool inShape;
    };
    const Probe probes[] = {{9, 10, true}, {13, 10, true}, {2, 2, false}, {17, 2, false}};
    struct Check {
        int mode;
        Probe probe;
    };
    std::vector<Check> checks;
    QByteArray input;
    for (int mode = 0; mode < kBlendModeCount; ++mode) {
        if (BlendMode(mode) == BlendMode::PlusDarker)
            continue;  // defined for opaque colours only: see PlusDarkerAndPlusLighterByFormula
        for (const Probe& p : probes) {
            // Clear and copy change only the shape's pixels.
            const bool bounded = BlendMode(mode) == BlendMode::Clear || BlendMode(mode) == BlendMode::Copy;
            if (!p.inShape && bounded)
                continue;
            const RGBA8 d = backdrop.pixelRGBA8((mode % 7) * cell + p.dx, (mode / 7) * cell + p.dy);
            input += QByteArray::number(mode) + (p.inShape ? " 0.9 0.6 0.1 0.7" : " 0 0 0 0");
            for (int v : {int(d.r), int(d.g), int(d.b), int(d.a)})
                input += ' ' + QByteArray::number(v / 255.0, 'g', 17);
            input += '\n';
            checks.push_back({mode, p});
        }
    }
    QByteArray output;
    ASSERT_EQ(testsupport::runProgram(QStringLiteral("/usr/bin/python3"),
                                      {QStringLiteral("-c"), QString::fromUtf8(kBlendScript)}, &output, input),
              0);
    const QList<QByteArray> lines = output.trimmed().split('\n');
    ASSERT_EQ(size_t(lines.size()), checks.size());
    for (size_t i = 0; i < checks.size(); ++i) {
        const Check& k = checks[i];
        const QList<QByteArray> e = lines[qsizetype(i)].split(' ');
        const RGBA8 p = blended.pixelRGBA8((k.mode % 7) * cell + k.probe.dx, (k.mode / 7) * cell + k.probe.dy);
        const double alpha = e[3].toDouble();
        const std::string where = "mode " + std::to_string(k.mode) + " at " + std::to_string(k.probe.dx) + ", "
            + std::to_string(k.probe.dy);
        EXPECT_NEAR(p.a, alpha, 2) << where;
        // Compared premultiplied, the form the pixels are stored in: the
        // straight colour of a faint pixel carries little precision.
        const int channels[3] = {p.r, p.g, p.b};
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(channels[c] * p.a / 255.0, e[c].toDouble() * alpha / 255, 2) << where << " channel " << c;
    }
}

TEST(ContextBlendMode, PlusDarkerAndPlusLighterByFormula)
{
    struct Case {
        BlendMode mode;
        double s, d, expected;
    } cases[] = {
        {BlendMode::PlusDarker, 0.8, 0.6, 0.4},   // max(0, 1 − (0.2 + 0.4))
        {BlendMode::PlusDarker, 0.3, 0.4, 0.0},
        {BlendMode::PlusLighter, 0.3, 0.4, 0.7},
        {BlendMode::PlusLighter, 0.8, 0.6, 1.0},
    };
    for (const Case& k : cases) {
        const Bitmap b = renderBitmap(4, 4, [&](Context& c) {
            c.setFillColor(rgb(k.d, k.d, k.d));
            c.fillRect(Rect(0, 0, 4, 4));
            c.setBlendMode(k.mode);
            c.setFillColor(rgb(k.s, k.s, k.s));
            c.fillRect(Rect(0, 0, 2, 4));
        });
        EXPECT_NEAR(b.pixelRGBA8(0, 1).r / 255.0, k.expected, 0.01) << int(k.mode);
        EXPECT_NEAR(b.pixelRGBA8(3, 1).r / 255.0, k.d, 0.01) << "outside the shape, unchanged";
        EXPECT_EQ(b.pixelRGBA8(0, 1).a, 255);
    }
}

// Extent of the modes that can change the destination outside the shape:
// clear and copy change only the shape; in, out, destination-in and
// destination-atop also clear the rest of the clip.
TEST(ContextBlendMode, BoundedAndUnboundedExtent)
{
    struct Case {
        BlendMode mode;
        bool clearsOutside;
    } cases[] = {
        {BlendMode::Clear, false},         {BlendMode::Copy, false},
        {BlendMode::SourceIn, true},       {BlendMode::SourceOut, true},
        {BlendMode::DestinationIn, true},  {BlendMode::DestinationAtop, true},
        {BlendMode::SourceAtop, false},    {BlendMode::DestinationOut, false},
    };
    for (const Case& k : cases) {
        const Bitmap b = renderBitmap(30, 10, [&](Context& c) {
            c.setFillColor(rgb(0, 0, 1));
            c.fillRect(Rect(0, 0, 30, 10));
            c.clipToRect(Rect(0, 0, 20, 10));
            c.setBlendMode(k.mode);
            c.setFillColor(rgb(1, 0, 0));
            c.fillRect(Rect(0, 0, 5, 10));
        });
        const int outsideShape = b.pixelRGBA8(12, 5).a;
        EXPECT_EQ(outsideShape, k.clearsOutside ? 0 : 255) << int(k.mode);
        EXPECT_EQ(b.pixelRGBA8(25, 5).a, 255) << "outside the clip never changes";
    }
}

// Layers: content composited once with the alpha and shadow of the moment
// the layer began; a bounded layer keeps its content inside the rect but its
// shadow may fall outside.
TEST(ContextLayers, UnboundedAndBoundedWithShadow)
{
    const Bitmap b = renderBitmap(128, 64, [](Context& c) {
        c.setFillColor(rgb(1, 1, 1));
        c.fillRect(Rect(0, 0, 128, 64));
        c.setAlpha(0.6);
        c.setShadow(Size{4, -4}, 4, rgb(0, 0, 0, 0.7));
        c.beginTransparencyLayer();
        EXPECT_EQ(c.alpha(), 1);
        EXPECT_FALSE(c.shadow().has_value());
        c.setFillColor(rgb(0.9, 0.1, 0.1));
        c.fillRect(Rect(8, 8, 30, 30));
        c.fillRect(Rect(24, 24, 30, 30));  // overlap: no double darkening
        c.endTransparencyLayer();
        EXPECT_EQ(c.alpha(), 0.6);
        c.beginTransparencyLayerWithRect(Rect(72, 8, 40, 40));
        c.setFillColor(rgb(0.1, 0.5, 0.1));
        c.fillPath(oval(Rect(64, 0, 56, 56)));  // cut to the rect
        c.endTransparencyLayer();
    }, true);
    // Each layer is composited once: its shadow (its content's coverage
    // blurred, σ 2, moved 4 right and 4 down, at 0.7) and then its content,
    // both at the alpha 0.6 of the moment it began. Pixels an edge of a layer's
    // content crosses are not predicted.
    const auto firstLayer = [](double x, double y) {
        return (x >= 8 && x <= 38 && y >= 8 && y <= 38) || (x >= 24 && x <= 54 && y >= 24 && y <= 54);
    };
    const auto secondLayer = [](double x, double y) {
        return x >= 72 && x <= 112 && y >= 8 && y <= 48 && std::hypot(x - 92, y - 28) <= 28;
    };
    const std::vector<double> firstShadow = blurredCoverage(128, 64, firstLayer, 2, 4, 4);
    const std::vector<double> secondShadow = blurredCoverage(128, 64, secondLayer, 2, 4, 4);
    expectMatchesComputation(b, [&](int x, int y) -> std::array<double, 4> {
        std::array<double, 3> c{255, 255, 255};
        const auto over = [&](std::array<double, 3> colour, double a) {
            for (int i = 0; i < 3; ++i)
                c[size_t(i)] = colour[size_t(i)] * a + c[size_t(i)] * (1 - a);
        };
        const double first = pixelCoverage(x, y, firstLayer), second = pixelCoverage(x, y, secondLayer);
        if ((first > 0 && first < 1) || (second > 0 && second < 1))
            return {0, 0, 0, -1};
        over({0, 0, 0}, 0.6 * 0.7 * firstShadow[size_t(y * 128 + x)]);
        over({0.9 * 255, 0.1 * 255, 0.1 * 255}, 0.6 * first);
        over({0, 0, 0}, 0.6 * 0.7 * secondShadow[size_t(y * 128 + x)]);
        over({0.1 * 255, 0.5 * 255, 0.1 * 255}, 0.6 * second);
        return {c[0], c[1], c[2], 255};
    }, 12, "layers_shadow");
    EXPECT_EQ(b.pixelRGBA8(30, 30), b.pixelRGBA8(20, 20)) << "overlap composited once";
    // The bounded layer's content stops at the rect; its shadow extends past it.
    EXPECT_EQ(b.pixelRGBA8(70, 30).r, 255);
    EXPECT_LT(b.pixelRGBA8(113, 30).r, 250);
}

// A layer's shadow is made from the layer's own pixels (averaged down for
// wide blurs); it must match the shadow of the same content drawn directly,
// for small and wide blurs, whole and fractional offsets, and under a
// transform that does not keep the layer on whole pixels (drawn again then).
TEST(ContextLayers, ShadowMatchesTheSameContentDrawnDirectly)
{
    struct Case {
        double blur;
        Size offset;
        double scale;  // of the transform the layer is drawn under
    };
    const Case cases[] = {
        {2, {6, -6}, 1},       {5, {6, -6}, 1},    {20, {2.5, -3.25}, 1}, {100, {6, -6}, 1},
        {100, {-7.5, 4.5}, 1}, {300, {0, 0}, 1},   {8, {3, -3}, 1.3},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << "blur " << k.blur << " offset " << k.offset.width << ", "
                                        << k.offset.height << " scale " << k.scale);
        const auto scene = [&](bool inLayer) {
            return renderBitmap(160, 120, [&](Context& c) {
                c.setFillColor(rgb(1, 1, 1));
                c.fillRect(Rect(0, 0, 160, 120));
                c.scaleCTM(k.scale, k.scale);
                c.setShadow(k.offset, k.blur, rgb(0.1, 0, 0.3, 0.8));
                if (inLayer)
                    c.beginTransparencyLayer();
                c.setFillColor(rgb(0.2, 0.6, 0.9));
                c.fillRect(Rect(40, 30, 60, 40));
                if (inLayer)
                    c.endTransparencyLayer();
            });
        };
        const Bitmap direct = scene(false), layered = scene(true);
        int worst = 0;
        for (int y = 0; y < 120; ++y)
            for (int x = 0; x < 160; ++x) {
                const auto p = direct.pixelRGBA8(x, y), q = layered.pixelRGBA8(x, y);
                worst = std::max({worst, std::abs(p.r - q.r), std::abs(p.g - q.g), std::abs(p.b - q.b)});
            }
        EXPECT_LE(worst, 3);
    }

    // A layer with nothing in it, or only outside the bitmap, casts nothing.
    for (const Rect& where : {Rect(0, 0, 0, 0), Rect(500, 500, 20, 20)}) {
        const Bitmap b = renderBitmap(40, 40, [&](Context& c) {
            c.setShadow(Size{3, -3}, 4, rgb(0, 0, 0, 1));
            c.beginTransparencyLayer();
            c.setFillColor(rgb(0, 0, 0));
            c.fillRect(where);
            c.endTransparencyLayer();
        });
        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < 40; ++x)
                ASSERT_EQ(b.pixelRGBA8(x, y).a, 0) << x << ", " << y;
    }
}

// The shadow of a rectangle at small and wide blurs (wide ones are blurred
// at a lower density and resampled), drawn directly and as a layer, at whole
// and fractional offsets, with and without a clip: every pixel against the
// exact Gaussian blur of the rectangle, a product of two differences of the
// normal distribution function.
TEST(ContextShadow, RectangleShadowMatchesTheGaussianAtEveryRadius)
{
    struct Case {
        double blur;
        double dx, dy;  // the offset, y up
        bool layer;
        bool clipped;
    };
    const Case cases[] = {
        {2, 6, -6, false, false},   {2, 6, -6, true, false},     {5, 6, -6, true, false},
        {5, 2.5, -3.25, false, true}, {20, 6, -6, true, false},  {20, 2.5, -3.25, true, true},
        {40, -7, 5, false, false},  {100, 6, -6, true, false},   {100, -7.5, 4.5, false, true},
        {300, 6, -6, true, false},  {300, 0, 0, false, false},
    };
    const Rect object(60, 50, 80, 50);
    const Rect clip(30, 20, 130, 110);
    const double shadowAlpha = 0.8;
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << "blur " << k.blur << " offset " << k.dx << ", " << k.dy
                                        << (k.layer ? " layer" : " direct") << (k.clipped ? " clipped" : ""));
        const Bitmap b = renderBitmap(200, 160, [&](Context& c) {
            c.setFillColor(rgb(1, 1, 1));
            c.fillRect(Rect(0, 0, 200, 160));
            if (k.clipped)
                c.clipToRect(clip);
            c.setShadow(Size{k.dx, k.dy}, k.blur, rgb(0.1, 0, 0.3, shadowAlpha));
            if (k.layer)
                c.beginTransparencyLayer();
            c.setFillColor(rgb(0.9, 0.6, 0.1));
            c.fillRect(object);
            if (k.layer)
                c.endTransparencyLayer();
        }, true);
        const double sigma = k.blur / 2;
        const auto phi = [](double z) { return 0.5 * std::erfc(-z / std::sqrt(2.0)); };
        const auto spread = [&](double centre, double from, double to) {
            return phi((to - centre) / sigma) - phi((from - centre) / sigma);
        };
        expectMatchesComputation(b, [&](int x, int y) -> std::array<double, 4> {
            const double cx = x + 0.5, cy = y + 0.5;
            if (k.clipped && !clip.containsPoint(Point{cx, cy}))
                return {255, 255, 255, 255};
            if (object.containsPoint(Point{cx, cy}))
                return {0.9 * 255, 0.6 * 255, 0.1 * 255, 255};
            // Device y is down: the shadow moves by (dx, −dy).
            const double a = shadowAlpha * spread(cx - k.dx, object.minX(), object.maxX()) *
                spread(cy + k.dy, object.minY(), object.maxY());
            return {255 * (1 - a) + 0.1 * 255 * a, 255 * (1 - a), 255 * (1 - a) + 0.3 * 255 * a, 255};
        }, 8, "rectangle_shadow");
    }
}

// A layer opaque over every pixel its shadow reaches hides the shadow
// entirely; a hole of two pixels in it lets the shadow through there, as
// when the same content is drawn directly.
TEST(ContextLayers, OpaqueLayerHidesItsShadowExceptThroughAHole)
{
    for (const bool hole : {false, true}) {
        SCOPED_TRACE(hole ? "with a hole" : "without a hole");
        BezierPath content = BezierPath::bezierPathWithRect(Rect(-20, -20, 104, 104));
        if (hole)
            content.appendBezierPath(BezierPath::bezierPathWithRect(Rect(30, 40, 2, 2)));
        content.setWindingRule(WindingRule::EvenOdd);
        const auto scene = [&](bool inLayer, bool shadow) {
            return renderBitmap(64, 64, [&](Context& c) {
                c.setFillColor(rgb(1, 1, 1));
                c.fillRect(Rect(0, 0, 64, 64));
                if (shadow)
                    c.setShadow(Size{3, -3}, 4, rgb(0, 0, 0, 1));
                if (inLayer)
                    c.beginTransparencyLayer();
                c.setFillColor(rgb(0.2, 0.6, 0.9));
                c.fillPath(content);
                if (inLayer)
                    c.endTransparencyLayer();
            });
        };
        const Bitmap layered = scene(true, true), direct = scene(false, true), plain = scene(true, false);
        int worst = 0, shaded = 0;
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 64; ++x) {
                const auto p = direct.pixelRGBA8(x, y), q = layered.pixelRGBA8(x, y), r = plain.pixelRGBA8(x, y);
                worst = std::max({worst, std::abs(p.r - q.r), std::abs(p.g - q.g), std::abs(p.b - q.b)});
                shaded += q.r != r.r || q.g != r.g || q.b != r.b;
            }
        EXPECT_LE(worst, 3);
        // The shadow shows in the hole's four pixels only.
        EXPECT_EQ(shaded, hole ? 4 : 0);
    }
}

// Where a layer is opaque, the shadow under it is never seen and need not
// be computed; round and through the rest of the layer (holes, soft edges,
// a middle that is not opaque at all) it must show as when the same shape
// is drawn directly, for narrow and wide blurs, whole and fractional
// offsets, with and without a clip.
TEST(ContextLayers, ShadowRoundOpaquePartsOfALayerMatchesTheShapeDrawnDirectly)
{
    const auto withHoles = [](BezierPath outer, const std::vector<Rect>& holes) {
        for (const Rect& h : holes)
            outer.appendBezierPath(BezierPath::bezierPathWithRect(h));
        outer.setWindingRule(WindingRule::EvenOdd);
        return outer;
    };
    struct Shape {
        const char* name;
        BezierPath path;
        // Within the clip of the clipped cases (a layer holds only what
        // lies within the clip, so beyond it only the direct shape casts).
        bool withinClip = true;
    };
    const Shape shapes[] = {
        // Holes off the middle row, in a row above it and at the edge.
        {"rect with holes", withHoles(BezierPath::bezierPathWithRect(Rect(30, 25, 90, 60)),
                                      {Rect(50, 40, 2, 2), Rect(100, 70, 3, 1), Rect(30, 50, 1, 4)})},
        {"soft-edged rect", BezierPath::bezierPathWithRect(Rect(30.5, 24.25, 89.5, 60.5))},
        {"oval", BezierPath::bezierPathWithOvalInRect(Rect(35, 20, 90, 70))},
        // Clear in the middle: nothing of it hides its shadow.
        {"frame", withHoles(BezierPath::bezierPathWithRect(Rect(30, 25, 90, 60)), {Rect(36, 31, 78, 48)})},
        // Up to the bitmap's corner (what lies beyond the bitmap is no part
        // of a layer, so the shape stops there).
        {"rect in the corner", BezierPath::bezierPathWithRect(Rect(95, 55, 65, 65)), false},
        // Single pixels far out at odd places widen the layer's ink.
        {"rect and specks", withHoles(BezierPath::bezierPathWithRect(Rect(50, 30, 60, 50)),
                                      {Rect(157, 9, 1, 3), Rect(1, 101, 1, 1), Rect(83, 118, 2, 1)}),
         false},
    };
    struct Case {
        double blur;
        Size offset;
        bool clipped;
        double alpha;  // below 1 the layer hides nothing
    };
    const Case cases[] = {
        {2, {6, -6}, false, 1},   {2, {-3.5, 2.25}, false, 1}, {5, {6, -6}, false, 1},    {5, {0, 0}, true, 1},
        {5, {6, -6}, false, 0.6}, {12, {4, -4}, false, 1},     {40, {-7, 5}, false, 1},    {40, {2.5, -3.5}, true, 1},
        {300, {6, -6}, false, 1},
    };
    for (const Shape& shape : shapes)
        for (const Case& k : cases) {
            if (k.clipped && !shape.withinClip)
                continue;
            SCOPED_TRACE(testing::Message() << shape.name << ", blur " << k.blur << " offset " << k.offset.width
                                            << ", " << k.offset.height << (k.clipped ? " clipped" : "")
                                            << " alpha " << k.alpha);
            const auto scene = [&](bool inLayer) {
                return renderBitmap(160, 120, [&](Context& c) {
                    c.setFillColor(rgb(1, 1, 1));
                    c.fillRect(Rect(0, 0, 160, 120));
                    if (k.clipped)
                        c.clipToRect(Rect(20, 15, 115, 85));
                    c.setShadow(k.offset, k.blur, rgb(0.1, 0, 0.3, 0.8));
                    c.setAlpha(k.alpha);
                    if (inLayer)
                        c.beginTransparencyLayer();
                    c.setFillColor(rgb(0.2, 0.6, 0.9));
                    c.fillPath(shape.path);
                    if (inLayer)
                        c.endTransparencyLayer();
                }, true);
            };
            const Bitmap direct = scene(false), layered = scene(true);
            int worst = 0, wx = 0, wy = 0;
            for (int y = 0; y < 120; ++y)
                for (int x = 0; x < 160; ++x) {
                    const auto p = direct.pixelRGBA8(x, y), q = layered.pixelRGBA8(x, y);
                    const int d = std::max({std::abs(p.r - q.r), std::abs(p.g - q.g), std::abs(p.b - q.b)});
                    if (d > worst)
                        worst = d, wx = x, wy = y;
                }
            EXPECT_LE(worst, 3) << "at " << wx << ", " << wy;
        }
}

// Pattern colours are anchored in the base space: two tile renders that
// shift the drawing by the tile origin and set the pattern phase to match
// join without a seam.
TEST(ContextPattern, TiledPatternHasNoSeamAcrossTileRenders)
{
    Bitmap tileImage(6, 6);
    {
        auto c = Context::bitmapContext(tileImage, 1, true);
        c->setFillColor(rgb(0.9, 0.2, 0.2));
        c->fillRect(Rect(0, 0, 6, 6));
        c->setFillColor(rgb(0.2, 0.2, 0.9));
        c->fillPath(oval(Rect(1, 1, 3, 3)));
    }
    const Color pattern = Color::colorWithPatternImage(Image::imageWithBitmap(tileImage));
    const auto scene = [&](Context& c) {
        c.setFillColor(pattern);
        c.fillPath(oval(Rect(3, 3, 58, 26)));
        Bitmap img(5, 5);
        img.fill(0xFF00AA00u);
        img.setPixelPremultiplied(0, 0, 0xFF000000u);
        c.saveGState();
        c.clipToRect(Rect(20, 20, 30, 10));
        c.drawTiledImage(img, Rect(1.5, 0.5, 5, 5));
        c.restoreGState();
    };
    const Bitmap whole = renderBitmap(64, 32, [&](Context& c) { scene(c); }, true);
    Bitmap halves[2];
    for (int i = 0; i < 2; ++i) {
        halves[i] = renderBitmap(32, 32, [&](Context& c) {
            c.translateCTM(-32 * i, 0);
            c.setPatternPhase(Size{-32.0 * i, 0});
            scene(c);
        }, true);
    }
    int differing = 0;
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 64; ++x)
            differing += whole.pixelPremultiplied(x, y) != halves[x / 32].pixelPremultiplied(x % 32, y);
    EXPECT_EQ(differing, 0);
    expectMatchesFixture(whole, "tiled_pattern");
}

TEST(ContextGradient, RadialWithEachExtendFlag)
{
    const Gradient g(std::vector<Color>{rgb(1, 0.8, 0), rgb(0.6, 0, 0.6)}, ColorSpace::SRGB);
    const Bitmap b = renderBitmap(160, 40, [&](Context& c) {
        const unsigned options[4] = {0, GradientDrawsBeforeStart, GradientDrawsAfterEnd,
                                     GradientDrawsBeforeStart | GradientDrawsAfterEnd};
        for (int i = 0; i < 4; ++i) {
            c.saveGState();
            c.clipToRect(Rect(i * 40, 0, 40, 40));
            c.drawRadialGradient(g, Point{i * 40 + 20.0, 20}, 6, Point{i * 40 + 20.0, 20}, 16, options[i]);
            c.restoreGState();
        }
    }, true);
    // The colour at a pixel centre follows from its distance d to the centre:
    // t = (d − 6) / 10 between the colours, the end colours before and after
    // where the flags allow, nothing elsewhere. Pixels next to the two circles
    // are not predicted.
    expectMatchesComputation(b, [](int x, int y) -> std::array<double, 4> {
        const int i = x / 40;
        const double d = std::hypot(x + 0.5 - (i * 40 + 20), y + 0.5 - 20);
        if (std::fabs(d - 6) < 1 || std::fabs(d - 16) < 1)
            return {0, 0, 0, -1};
        const bool before = i == 1 || i == 3, after = i == 2 || i == 3;
        if ((d < 6 && !before) || (d > 16 && !after))
            return {0, 0, 0, 0};
        const double t = std::clamp((d - 6) / 10, 0.0, 1.0);
        return {255 * (1 + (0.6 - 1) * t), 255 * (0.8 - 0.8 * t), 255 * (0.6 * t), 255};
    }, 2, "radial_extend");
    // Inside the start circle only with "before", outside the end only with "after".
    EXPECT_EQ(b.pixelRGBA8(20, 20).a, 0);
    EXPECT_EQ(b.pixelRGBA8(60, 20).a, 255);
    EXPECT_EQ(b.pixelRGBA8(41, 1).a, 0);
    EXPECT_EQ(b.pixelRGBA8(81, 1).a, 255);
    EXPECT_EQ(b.pixelRGBA8(100, 20).a, 0);
    EXPECT_EQ(b.pixelRGBA8(140, 20).a, 255);
    EXPECT_EQ(b.pixelRGBA8(121, 1).a, 255);
}

TEST(ContextStroke, DashesWithPhaseAndHairlines)
{
    const double phases[3] = {0, 2, 5};
    const Bitmap b = renderBitmap(64, 48, [&](Context& c) {
        c.setStrokeColor(rgb(0, 0, 0));
        c.setLineWidth(2);
        for (int i = 0; i < 3; ++i) {
            c.setLineDash(phases[i], {6, 3});
            BezierPath p;
            p.moveToPoint(Point{2, 5.0 + 8 * i});
            p.lineToPoint(Point{62, 5.0 + 8 * i});
            c.strokePath(p);
        }
        c.setLineDash(0, {0, 0});  // all zero: solid
        BezierPath solid;
        solid.moveToPoint(Point{2, 29});
        solid.lineToPoint(Point{62, 29});
        c.strokePath(solid);
        // Width 0 under a 4× scale: still one device pixel.
        c.saveGState();
        c.scaleCTM(4, 4);
        c.setLineWidth(0);
        c.setLineDash(0, {});
        BezierPath hair;
        hair.moveToPoint(Point{0.5, 9.625});  // device y 38.5: one pixel row
        hair.lineToPoint(Point{15.5, 9.625});
        hair.moveToPoint(Point{14.125, 8.5});
        hair.lineToPoint(Point{14.125, 11.5});
        c.strokePath(hair);
        c.restoreGState();
    }, true);
    // Area coverage: each dashed line covers rows 4 + 8i and 5 + 8i where
    // its dashes (6 on, 3 off, shifted by the phase, starting at x = 2) cover
    // the column; the solid line rows 28 and 29 from x = 2 to 62; the
    // hairlines one row (38) from x = 2 to 62 and one column (56) from y = 34
    // to 46.
    const auto dashCoverage = [&](int x, double phase) {
        double covered = 0;
        for (int k = 0; k < 64; ++k) {
            const double u = x - 2 + (k + 0.5) / 64;
            if (u >= 0 && u <= 60 && std::fmod(u + phase, 9) < 6)
                covered += 1.0 / 64;
        }
        return covered;
    };
    expectMatchesComputation(b, [&](int x, int y) -> std::array<double, 4> {
        double coverage = 0;
        const bool inLine = x >= 2 && x < 62;
        for (int i = 0; i < 3; ++i)
            if (y == 4 + 8 * i || y == 5 + 8 * i)
                coverage = dashCoverage(x, phases[i]);
        if ((y == 28 || y == 29 || y == 38) && inLine)
            coverage = 1;
        if (x == 56 && y >= 34 && y < 46)
            coverage = 1;
        // A column a dash edge crosses inside is covered in part; sampling
        // 64 points a pixel predicts it within 1/64.
        return {0, 0, 0, 255 * coverage};
    }, 5, "dashes_hairlines");
    // The solid line has no gaps.
    for (int x = 3; x < 61; ++x)
        EXPECT_GT(b.pixelRGBA8(x, 29).a, 200) << x;
    // The hairline at device y 38 covers one row, not four.
    int rows = 0;
    for (int y = 34; y < 44; ++y)
        rows += b.pixelRGBA8(20, y).a > 0;
    EXPECT_EQ(rows, 1);
    EXPECT_GT(b.pixelRGBA8(20, 38).a, 200);
}

TEST(ContextState, UnbalancedRestoresLeaveTheDrawingIntact)
{
    const Bitmap b = renderBitmap(48, 48, [](Context& c) {
        c.restoreGState();  // nothing saved
        c.endTransparencyLayer();
        c.setFillColor(rgb(0, 0.5, 0));
        c.fillRect(Rect(0, 0, 24, 48));
        c.saveGState();
        c.setFillColor(rgb(1, 0, 0));
        c.clipToRect(Rect(0, 0, 10, 10));
        c.restoreGState();
        c.restoreGState();  // one too many
        c.restoreGState();
        c.fillRect(Rect(24, 0, 24, 24));  // green again, unclipped
        c.beginTransparencyLayer();
        c.saveGState();  // left open inside the layer
        c.setFillColor(rgb(0, 0, 1));
        c.fillRect(Rect(24, 24, 24, 24));
        c.restoreGState();
        c.restoreGState();  // crosses the layer: ignored
        EXPECT_EQ(c.transparencyLayerDepth(), 1);
        c.endTransparencyLayer();
        EXPECT_EQ(c.gStateDepth(), 0);
    }, true);
    // Green on the left half and the top right quarter, blue on the bottom
    // right quarter: no clip or colour leaked from the unbalanced calls.
    expectMatchesComputation(b, [](int x, int y) -> std::array<double, 4> {
        if (x >= 24 && y >= 24)
            return {0, 0, 255, 255};
        return {0, 127.5, 0, 255};
    }, 1, "unbalanced_restores");
    EXPECT_EQ(b.pixelPremultiplied(40, 10), b.pixelPremultiplied(10, 40));
    EXPECT_EQ(b.pixelRGBA8(40, 40).b, 255);
}

TEST(ContextState, TransformsAndRobustness)
{
    auto c = Context::bitmapContext(Bitmap(20, 20), 2, false);
    const AffineTransform base = c->ctm();
    EXPECT_EQ(base, AffineTransform(2, 0, 0, -2, 0, 20));
    c->scaleCTM(0, 1);            // singular: skipped
    c->translateCTM(NAN, 1);      // non-finite: skipped
    c->rotateCTM(INFINITY);
    c->concatCTM(AffineTransform(1e-200, 0, 0, 1e-200, 0, 0));
    EXPECT_EQ(c->ctm(), base);
    c->setAlpha(1.5);
    EXPECT_EQ(c->alpha(), 1);
    c->setAlpha(NAN);
    EXPECT_EQ(c->alpha(), 0);
    c->setLineWidth(-3);
    EXPECT_EQ(c->lineWidth(), 0);
    // Leave everything open: destruction unwinds.
    c->saveGState();
    c->beginTransparencyLayerWithRect(Rect(0, 0, 5, 5));
    c->saveGState();
    EXPECT_EQ(c->gStateDepth(), 3);
    c->unwindAll();
    EXPECT_EQ(c->gStateDepth(), 0);
    c->beginTransparencyLayer();
    c->finish();
    c->fillRect(Rect(0, 0, 5, 5));  // after finish: ignored
}

TEST(ContextState, ClipBoundingBoxInUserSpace)
{
    auto c = Context::bitmapContext(Bitmap(100, 50), 1, false);
    EXPECT_EQ(c->clipBoundingBox(), Rect(0, 0, 100, 50));
    c->clipToRect(Rect(10, 10, 30, 20));
    c->translateCTM(5, 5);
    EXPECT_EQ(c->clipBoundingBox(), Rect(5, 5, 30, 20));
    c->clipToPath(oval(Rect(0, 0, 10, 10)), WindingRule::EvenOdd);
    const Rect r = c->clipBoundingBox();
    EXPECT_GE(r.minX(), 5);
    EXPECT_LE(r.maxX(), 11);
}

TEST(ContextState, CurrentContextPerThread)
{
    EXPECT_EQ(Context::current(), nullptr);
    auto a = Context::bitmapContext(Bitmap(4, 4));
    auto b = Context::bitmapContext(Bitmap(4, 4));
    {
        Context::Scope sa(a.get());
        EXPECT_EQ(Context::current(), a.get());
        {
            Context::Scope sb(b.get());
            EXPECT_EQ(Context::current(), b.get());
            std::thread([] { EXPECT_EQ(Context::current(), nullptr); }).join();
        }
        EXPECT_EQ(Context::current(), a.get());
    }
    EXPECT_EQ(Context::current(), nullptr);
}

TEST(ContextText, DrawsWithFillColourAndShadow)
{
    const TextLayout layout(QStringLiteral("Hi"), Font::fontWithName(QStringLiteral("DejaVuSans-Bold"), 28),
                            Color::blackColor(), ParagraphStyle{}, 0);
    AttributedString plain(QStringLiteral("Hi"));
    plain.setFont(Font::fontWithName(QStringLiteral("DejaVuSans-Bold"), 28), Range{0, 2});
    const TextLayout uncoloured(plain, 0);
    const Bitmap b = renderBitmap(60, 40, [&](Context& c) {
        c.setFillColor(rgb(0, 0, 1));
        c.setShadow(Size{2, -2}, 0, rgb(1, 0, 0, 1));
        c.drawText(uncoloured, Point{4, 36}, false);
    });
    int blue = 0, red = 0;
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 60; ++x) {
            const RGBA8 p = b.pixelRGBA8(x, y);
            blue += p.b > 200 && p.r < 50 && p.a == 255;
            red += p.r > 200 && p.b < 50 && p.a == 255;
        }
    EXPECT_GT(blue, 50);
    EXPECT_GT(red, 10);
}

// A drawing through a PDF context, rasterised by pdftoppm, matches the same
// drawing on the image surface.
TEST(ContextSurfaces, PdfMatchesImageSurface)
{
    DL_REQUIRE_PROGRAM("pdftoppm");
    const auto scene = [](Context& c) {
        c.setFillColor(rgb(1, 1, 1));
        c.fillRect(Rect(0, 0, 80, 60));
        c.setFillColor(rgb(0.8, 0.2, 0.1));
        c.fillPath(oval(Rect(5, 5, 40, 30)));
        c.setStrokeColor(rgb(0.1, 0.2, 0.7));
        // Edges on whole pixels: the PDF rasteriser adjusts strokes to pixels.
        c.setLineWidth(2);
        c.strokeRect(Rect(30, 20, 40, 30));
        const Gradient g(rgb(0, 0.6, 0), rgb(1, 1, 0));
        c.saveGState();
        c.clipToRect(Rect(50, 2, 28, 14));
        c.drawLinearGradient(g, Point{50, 0}, Point{78, 0}, GradientDrawsBeforeStart | GradientDrawsAfterEnd);
        c.restoreGState();
    };
    const Bitmap image = renderBitmap(80, 60, scene);
    {
        cairo_surface_t* s = createCairoSurface(image);
        cairo_surface_write_to_png(
            s, QFile::encodeName(testsupport::outputPath(QStringLiteral("context-scene-image.png"))).constData());
        cairo_surface_destroy(s);
    }
    QByteArray pdf;
    {
        auto c = Context::pdfContext(&pdf, Size{80, 60});
        scene(*c);
    }
    ASSERT_TRUE(pdf.startsWith("%PDF"));
    const QString pdfPath = testsupport::outputPath(QStringLiteral("context-scene.pdf"));
    QFile f(pdfPath);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(pdf);
    f.close();
    const QString prefix = testsupport::outputPath(QStringLiteral("context-scene"));
    ASSERT_EQ(testsupport::runProgram(QStringLiteral("pdftoppm"),
                                      {QStringLiteral("-r"), QStringLiteral("72"), QStringLiteral("-png"),
                                       QStringLiteral("-singlefile"), pdfPath, prefix}),
              0);
    cairo_surface_t* png = cairo_image_surface_create_from_png(QFile::encodeName(prefix + ".png").constData());
    ASSERT_EQ(cairo_surface_status(png), CAIRO_STATUS_SUCCESS);
    const Bitmap raster = bitmapFromCairoSurface(png);
    cairo_surface_destroy(png);
    ASSERT_EQ(raster.width(), 80);
    ASSERT_EQ(raster.height(), 60);
    double total = 0;
    int bad = 0;
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 80; ++x) {
            const RGBA8 p = image.pixelRGBA8(x, y), q = raster.pixelRGBA8(x, y);
            const int d = std::max({std::abs(p.r - q.r), std::abs(p.g - q.g), std::abs(p.b - q.b)});
            total += d;
            bad += d > 64;  // antialiasing differs along edges only
        }
    EXPECT_LT(total / (80 * 60), 3.0);
    EXPECT_LT(bad, 40);
}

TEST(ContextSurfaces, VectorOutputsAreWellFormed)
{
    QByteArray svg, eps, ps;
    for (auto* c : {Context::svgContext(&svg, Size{20, 10}).release(),
                    Context::postScriptContext(&eps, Size{20, 10}, true).release(),
                    Context::postScriptContext(&ps, Size{20, 10}, false).release()}) {
        c->setFillColor(rgb(1, 0, 0));
        c->fillRect(Rect(1, 1, 5, 5));
        delete c;
    }
    EXPECT_TRUE(svg.contains("<svg"));
    EXPECT_TRUE(eps.startsWith("%!PS-Adobe-3.0 EPSF"));
    EXPECT_TRUE(ps.startsWith("%!PS-Adobe-3.0"));
}
