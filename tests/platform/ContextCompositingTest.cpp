// Every blend code against the compositing formulas of the W3C "Compositing
// and Blending" recommendation, computed here on premultiplied values
// independently of cairo, with and without a shadow and through a
// transparency layer that ends with a shadow.

#include "platform/Context.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <string>

using namespace platform;

namespace {

struct Px {
    double r = 0, g = 0, b = 0, a = 0;  // premultiplied, 0…1
};

Px premultiplied(double r, double g, double b, double a) { return {r * a, g * a, b * a, a}; }

Px readPixel(const Bitmap& bmp, int x, int y)
{
    const uint32_t p = bmp.pixelPremultiplied(x, y);
    return {((p >> 16) & 0xFF) / 255.0, ((p >> 8) & 0xFF) / 255.0, (p & 0xFF) / 255.0, (p >> 24) / 255.0};
}

// ---- separable blend functions B(Cb, Cs) on straight colour -----------------

double screen(double b, double s) { return b + s - b * s; }
double hardLight(double b, double s) { return s <= 0.5 ? b * 2 * s : screen(b, 2 * s - 1); }
double softLight(double b, double s)
{
    if (s <= 0.5)
        return b - (1 - 2 * s) * b * (1 - b);
    const double d = b <= 0.25 ? ((16 * b - 12) * b + 4) * b : std::sqrt(b);
    return b + (2 * s - 1) * (d - b);
}
double colorDodge(double b, double s)
{
    if (b == 0)
        return 0;
    return s >= 1 ? 1 : std::min(1.0, b / (1 - s));
}
double colorBurn(double b, double s)
{
    if (b >= 1)
        return 1;
    return s <= 0 ? 0 : 1 - std::min(1.0, (1 - b) / s);
}

// ---- non-separable ones -----------------------------------------------------

using C3 = std::array<double, 3>;

double lum(C3 c) { return 0.3 * c[0] + 0.59 * c[1] + 0.11 * c[2]; }
C3 clipColor(C3 c)
{
    const double l = lum(c), n = std::min({c[0], c[1], c[2]}), x = std::max({c[0], c[1], c[2]});
    for (double& v : c) {
        if (n < 0)
            v = l + (v - l) * l / (l - n);
        if (x > 1)
            v = l + (v - l) * (1 - l) / (x - l);
    }
    return c;
}
C3 setLum(C3 c, double l)
{
    const double d = l - lum(c);
    return clipColor({c[0] + d, c[1] + d, c[2] + d});
}
double sat(C3 c) { return std::max({c[0], c[1], c[2]}) - std::min({c[0], c[1], c[2]}); }
C3 setSat(C3 c, double s)
{
    int mx = 0, mn = 0;
    for (int i = 1; i < 3; ++i) {
        if (c[i] > c[mx])
            mx = i;
        if (c[i] < c[mn])
            mn = i;
    }
    if (mx == mn)
        return {0, 0, 0};
    const int mid = 3 - mx - mn;
    C3 r{};
    r[mid] = (c[mid] - c[mn]) * s / (c[mx] - c[mn]);
    r[mx] = s;
    r[mn] = 0;
    return r;
}

C3 blendFunction(BlendMode m, C3 b, C3 s)
{
    C3 r{};
    switch (m) {
    case BlendMode::Hue: return setLum(setSat(s, sat(b)), lum(b));
    case BlendMode::Saturation: return setLum(setSat(b, sat(s)), lum(b));
    case BlendMode::Color: return setLum(s, lum(b));
    case BlendMode::Luminosity: return setLum(b, lum(s));
    default: break;
    }
    for (int i = 0; i < 3; ++i) {
        const double cb = b[i], cs = s[i];
        switch (m) {
        case BlendMode::Multiply: r[i] = cb * cs; break;
        case BlendMode::Screen: r[i] = screen(cb, cs); break;
        case BlendMode::Overlay: r[i] = hardLight(cs, cb); break;
        case BlendMode::Darken: r[i] = std::min(cb, cs); break;
        case BlendMode::Lighten: r[i] = std::max(cb, cs); break;
        case BlendMode::ColorDodge: r[i] = colorDodge(cb, cs); break;
        case BlendMode::ColorBurn: r[i] = colorBurn(cb, cs); break;
        case BlendMode::SoftLight: r[i] = softLight(cb, cs); break;
        case BlendMode::HardLight: r[i] = hardLight(cb, cs); break;
        case BlendMode::Difference: r[i] = std::abs(cb - cs); break;
        case BlendMode::Exclusion: r[i] = cb + cs - 2 * cb * cs; break;
        default: r[i] = cs; break;  // normal
        }
    }
    return r;
}

// Porter-Duff: R = S·Fa + D·Fb, the same factors for colour and alpha.
Px porterDuff(Px s, Px d, double fa, double fb)
{
    return {s.r * fa + d.r * fb, s.g * fa + d.g * fb, s.b * fa + d.b * fb, s.a * fa + d.a * fb};
}

// The result of compositing source s over backdrop d with blend code m.
Px composite(BlendMode m, Px s, Px d)
{
    switch (m) {
    case BlendMode::Clear: return {};
    case BlendMode::Copy: return s;
    case BlendMode::SourceIn: return porterDuff(s, d, d.a, 0);
    case BlendMode::SourceOut: return porterDuff(s, d, 1 - d.a, 0);
    case BlendMode::SourceAtop: return porterDuff(s, d, d.a, 1 - s.a);
    case BlendMode::DestinationOver: return porterDuff(s, d, 1 - d.a, 1);
    case BlendMode::DestinationIn: return porterDuff(s, d, 0, s.a);
    case BlendMode::DestinationOut: return porterDuff(s, d, 0, 1 - s.a);
    case BlendMode::DestinationAtop: return porterDuff(s, d, 1 - d.a, s.a);
    case BlendMode::XOR: return porterDuff(s, d, 1 - d.a, 1 - s.a);
    case BlendMode::PlusLighter:
        return {std::min(1.0, s.r + d.r), std::min(1.0, s.g + d.g), std::min(1.0, s.b + d.b),
                std::min(1.0, s.a + d.a)};
    case BlendMode::PlusDarker: {
        // max(0, 1 − ((1 − D) + (1 − S))), with alpha: Ra = min(1, Sa + Da)
        // and each colour max(0, Ra − (Sa − Sc) − (Da − Dc)).
        const double ra = std::min(1.0, s.a + d.a);
        const auto ch = [&](double sc, double dc) { return std::max(0.0, ra - (s.a - sc) - (d.a - dc)); };
        return {ch(s.r, d.r), ch(s.g, d.g), ch(s.b, d.b), ra};
    }
    default: break;
    }
    // Separable and non-separable blending, then source-over:
    // Rc = (1 − Da)·Sc + (1 − Sa)·Dc + Sa·Da·B(Cb, Cs).
    const auto straight = [](Px p) {
        return p.a > 0 ? C3{p.r / p.a, p.g / p.a, p.b / p.a} : C3{0, 0, 0};
    };
    const C3 bl = blendFunction(m, straight(d), straight(s));
    const double* sc[3] = {&s.r, &s.g, &s.b};
    const double* dc[3] = {&d.r, &d.g, &d.b};
    Px r;
    double* rc[3] = {&r.r, &r.g, &r.b};
    for (int i = 0; i < 3; ++i)
        *rc[i] = (1 - d.a) * *sc[i] + (1 - s.a) * *dc[i] + s.a * d.a * bl[i];
    r.a = s.a + d.a - s.a * d.a;
    return r;
}

// Source-over, to build the combined shadow-and-object source.
Px over(Px s, Px d) { return porterDuff(s, d, 1, 1 - s.a); }

bool bounded(BlendMode m)
{
    return m != BlendMode::SourceIn && m != BlendMode::SourceOut && m != BlendMode::DestinationIn &&
           m != BlendMode::DestinationAtop;
}

// Source-out composites the shadow, then the object against it, as any
// other mode: the object keeps what its shadow leaves uncovered.
bool compositedTogether(BlendMode m) { return (!bounded(m) && m != BlendMode::SourceOut) || m == BlendMode::XOR; }

enum class Scenario { NoShadow, ShadowAway, ShadowUnder, LayerWithShadow };

const char* scenarioName(Scenario s)
{
    switch (s) {
    case Scenario::NoShadow: return "no shadow";
    case Scenario::ShadowAway: return "shadow away from the object";
    case Scenario::ShadowUnder: return "shadow under the object";
    case Scenario::LayerWithShadow: return "layer ended with a shadow";
    }
    return "";
}

Color rgba(double r, double g, double b, double a) { return Color::colorWithSRGBRed(r, g, b, a); }

constexpr int kW = 40, kH = 20;
// The object fills (4…12) × (4…12) in the y-down space of the test; the
// shadow is hard-edged: offset (20, 0) puts it at (24…32), offset (4, −4)
// at (8…16) × (8…16), half under the object.
const Rect kObject(4, 4, 8, 8);

Bitmap draw(BlendMode mode, Scenario scenario, const Color& backdrop, const Color& object, const Color& shade)
{
    Bitmap b(kW, kH);
    auto c = Context::bitmapContext(b, 1, true);
    c->setFillColor(backdrop);
    c->fillRect(Rect(0, 0, kW, kH));
    c->clipToRect(Rect(0, 0, kW - 2, kH));  // the last columns stay outside the clip
    c->setBlendMode(mode);
    if (scenario == Scenario::ShadowAway)
        c->setShadow(Size{20, 0}, 0, shade);
    else if (scenario == Scenario::ShadowUnder || scenario == Scenario::LayerWithShadow)
        c->setShadow(Size{4, -4}, 0, shade);
    if (scenario == Scenario::LayerWithShadow)
        c->beginTransparencyLayer();
    c->setFillColor(object);
    c->fillRect(kObject);
    if (scenario == Scenario::LayerWithShadow)
        c->endTransparencyLayer();
    c->finish();
    return b;
}

struct Probe {
    int x, y;
    bool inObject, inShadow;
};

} // namespace

TEST(ContextCompositing, EveryBlendCodeMatchesTheFormulasWithAndWithoutShadow)
{
    struct Colours {
        Color backdrop, object, shade;
    } colourSets[] = {
        // Translucent everything: exercises every alpha term.
        {rgba(0.2, 0.5, 0.7, 0.8), rgba(0.9, 0.3, 0.1, 0.7), rgba(0.1, 0.8, 0.4, 0.6)},
        // Opaque: plus-darker and the dodge/burn edges at full alpha.
        {rgba(0.55, 0.35, 0.75, 1), rgba(0.6, 0.5, 0.5, 1), rgba(0.0, 0.2, 1.0, 1)},
    };
    const double tolerance = 1.0 / 255 + 1.5 / 255;  // one step plus the rounding of two composites
    for (const Colours& k : colourSets) {
        const Bitmap backdropOnly = draw(BlendMode::Normal, Scenario::NoShadow, k.backdrop, rgba(0, 0, 0, 0),
                                         rgba(0, 0, 0, 0));
        const Px d = readPixel(backdropOnly, 1, 1);  // the backdrop as stored (8-bit)
        const RGBA so = k.object.srgbComponents(), ss = k.shade.srgbComponents();
        const Px s = premultiplied(so.red, so.green, so.blue, so.alpha);
        // The shadow takes the object's coverage times its alpha.
        const Px sh = premultiplied(ss.red, ss.green, ss.blue, ss.alpha * so.alpha);
        const Px shadeAtItsAlpha = premultiplied(ss.red, ss.green, ss.blue, ss.alpha);
        for (int mi = 0; mi < kBlendModeCount; ++mi) {
            const BlendMode mode = BlendMode(mi);
            for (Scenario scenario : {Scenario::NoShadow, Scenario::ShadowAway, Scenario::ShadowUnder,
                                      Scenario::LayerWithShadow}) {
                const Bitmap b = draw(mode, scenario, k.backdrop, k.object, k.shade);
                const bool away = scenario == Scenario::ShadowAway;
                const bool hasShadow = scenario != Scenario::NoShadow;
                std::vector<Probe> probes = {{6, 6, true, false}, {1, 18, false, false}};
                if (away)
                    probes.push_back({28, 8, false, true});
                if (hasShadow && !away) {
                    probes.push_back({10, 10, true, true});
                    probes.push_back({14, 14, false, true});
                }
                // Clear and copy replace what is under the drawn shape. A
                // layer is composited as an image of the whole clip, so its
                // transparent rest is drawn too and covers its own shadow.
                const bool replacesWholeLayer = scenario == Scenario::LayerWithShadow &&
                                                (mode == BlendMode::Clear || mode == BlendMode::Copy);
                for (const Probe& p : probes) {
                    Px expected;
                    if (replacesWholeLayer) {
                        expected = composite(mode, p.inObject ? s : Px{}, d);
                    } else if (!p.inObject && !p.inShadow) {
                        expected = bounded(mode) ? d : composite(mode, Px{}, d);
                    } else if (!hasShadow) {
                        expected = composite(mode, s, d);
                    } else if (compositedTogether(mode)) {
                        const Px source = p.inObject && p.inShadow ? over(s, sh) : p.inObject ? s : sh;
                        expected = composite(mode, source, d);
                    } else {
                        Px under = d;
                        if (p.inShadow && (mode == BlendMode::Clear || mode == BlendMode::Copy)) {
                            // The shadow acts through its coverage (the
                            // object's alpha): the shadow colour at its own
                            // alpha, mixed with the backdrop by that coverage.
                            const Px full = composite(mode, shadeAtItsAlpha, d);
                            const double m = so.alpha;
                            under = {full.r * m + d.r * (1 - m), full.g * m + d.g * (1 - m),
                                     full.b * m + d.b * (1 - m), full.a * m + d.a * (1 - m)};
                        } else if (p.inShadow) {
                            under = composite(mode, sh, d);
                        } else if (!bounded(mode)) {
                            under = composite(mode, Px{}, d);  // the shadow's composite clears the clip
                        }
                        expected = p.inObject ? composite(mode, s, under)
                                              : bounded(mode) ? under : composite(mode, Px{}, under);
                    }
                    const Px actual = readPixel(b, p.x, p.y);
                    const double err = std::max({std::abs(actual.r - expected.r), std::abs(actual.g - expected.g),
                                                 std::abs(actual.b - expected.b), std::abs(actual.a - expected.a)});
                    EXPECT_LE(err, tolerance)
                        << "blend code " << mi << ", " << scenarioName(scenario) << ", pixel (" << p.x << ", "
                        << p.y << "): got " << actual.r * 255 << " " << actual.g * 255 << " " << actual.b * 255
                        << " " << actual.a * 255 << ", expected " << expected.r * 255 << " " << expected.g * 255
                        << " " << expected.b * 255 << " " << expected.a * 255;
                }
                // Outside the clip nothing ever changes.
                const Px outside = readPixel(b, kW - 1, 10);
                EXPECT_NEAR(outside.a, d.a, 1e-9) << "blend code " << mi << ", " << scenarioName(scenario);
            }
        }
    }
}

// Offsets and blur far beyond any raster are kept finite and bounded where
// a shadow is made, and drawing with them neither overflows pixel
// arithmetic nor loses the object.
TEST(ContextCompositing, HugeOrNonFiniteShadowValuesAreBounded)
{
    const double inf = std::numeric_limits<double>::infinity(), nan = std::numeric_limits<double>::quiet_NaN();
    const Shadow huge(rgba(0, 0, 0, 1), Size{1e12, -1e12}, 1e300);
    EXPECT_EQ(huge.shadowOffset().width, Shadow::kMaxShadowExtent);
    EXPECT_EQ(huge.shadowOffset().height, -Shadow::kMaxShadowExtent);
    EXPECT_EQ(huge.shadowBlurRadius(), Shadow::kMaxShadowExtent);
    Shadow odd(rgba(0, 0, 0, 1), Size{nan, inf}, nan);
    EXPECT_EQ(odd.shadowOffset(), (Size{0, 0}));
    EXPECT_EQ(odd.shadowBlurRadius(), 0);
    odd.setShadowOffset(Size{-inf, 3});
    EXPECT_EQ(odd.shadowOffset(), (Size{0, 3}));

    struct Case {
        Size offset;
        double blur;
    } cases[] = {{{1e12, 1e12}, 0}, {{-1e12, 0}, 4}, {{0, 0}, 1e12}, {{3e5, -3e5}, 1e9}, {{inf, nan}, inf}};
    for (const Case& k : cases) {
        Bitmap b(20, 20);
        {
            auto c = Context::bitmapContext(b, 1, true);
            c->setShadow(k.offset, k.blur, rgba(0, 0, 1, 1));
            c->setFillColor(rgba(1, 0, 0, 1));
            c->fillRect(Rect(5, 5, 10, 10));
            c->beginTransparencyLayer();
            c->fillRect(Rect(0, 0, 2, 2));
            c->endTransparencyLayer();
        }
        const uint32_t p = b.pixelPremultiplied(10, 10);
        EXPECT_EQ(p >> 24, 255u) << "the object is drawn, offset " << k.offset.width << ", blur " << k.blur;
        EXPECT_GE((p >> 16) & 0xFF, 250u);
    }
}
