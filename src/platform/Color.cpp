/*
 * Holds colours as components in a named space plus alpha, and converts, blends, compares and
 * describes them. The constructor makes all numbers finite, and the factories feed into it.
 * Conversions run through convertComponents, which copies where two spaces coincide and otherwise
 * asks a process-wide cache for an lcms2 transform built from profiles made in code. Stored
 * components may lie outside 0 to 1, but converted ones are clamped. Pattern colours carry an
 * image and a phase instead of components, so they cannot be converted to another space or
 * blended.
 */
#include "platform/Color.h"

#include "platform/NumberFormat.h"

#include <lcms2.h>

#include <algorithm>
#include <cmath>
#include <atomic>
#include <mutex>
#include <utility>

namespace platform {

namespace {

// Sizes the tables indexed by a space's integer value, so the convertible spaces must be numbered
// from 0 without gaps and Pattern must come after them.
constexpr int kSpaceCount = 7; // every space but Pattern

double finiteOr0(double v) { return std::isfinite(v) ? v : 0.0; }
// Anything not finite becomes 0, so positive infinity gives 0 and not 1.
double clamp01(double v) { return std::isfinite(v) ? std::clamp(v, 0.0, 1.0) : 0.0; }

// ---- ICC profiles and transforms ------------------------------------------

const cmsCIExyY kD65 = {0.3127, 0.3290, 1.0};

// lcms2's parametric type 4 takes its parameters in the order g, a, b, c, d. The two pieces meet
// at the threshold: 0.04045 / 12.92 is about 0.00313, which the power piece gives there too. The
// caller owns the curve.
cmsToneCurve* srgbCurve()
{
    // Y = ((a·X + b)^g) for X ≥ d, Y = c·X below.
    const cmsFloat64Number p[5] = {2.4, 1.0 / 1.055, 0.055 / 1.055, 1.0 / 12.92, 0.04045};
    return cmsBuildParametricToneCurve(nullptr, 4, p);
}

cmsToneCurve* gammaCurve(double gamma) { return cmsBuildGamma(nullptr, gamma); }

// Takes ownership of the curve. The profile stores its own copies, so the curve shared by the
// three channels is freed exactly once, here.
cmsHPROFILE rgbProfile(const cmsCIExyYTRIPLE& primaries, cmsToneCurve* curve)
{
    cmsToneCurve* curves[3] = {curve, curve, curve};
    cmsHPROFILE p = cmsCreateRGBProfile(&kD65, &primaries, curves);
    cmsFreeToneCurve(curve);
    return p;
}

// Takes ownership of the curve, as rgbProfile does.
cmsHPROFILE grayProfile(cmsToneCurve* curve)
{
    cmsHPROFILE p = cmsCreateGrayProfile(&kD65, curve);
    cmsFreeToneCurve(curve);
    return p;
}

const cmsCIExyYTRIPLE kSRGBPrimaries = {{0.640, 0.330, 1.0}, {0.300, 0.600, 1.0}, {0.150, 0.060, 1.0}};
const cmsCIExyYTRIPLE kP3Primaries = {{0.680, 0.320, 1.0}, {0.265, 0.690, 1.0}, {0.150, 0.060, 1.0}};
// P22 phosphors as used by the classic 13" RGB monitor the generic profile describes.
const cmsCIExyYTRIPLE kGenericRGBPrimaries = {{0.625, 0.340, 1.0}, {0.280, 0.595, 1.0}, {0.155, 0.070, 1.0}};

// Shares one transform per ordered pair of spaces across all threads. The mutex guards the
// profiles and the filling of slots; a filled slot is not changed again until the cache is
// destroyed.
class TransformCache {
public:
    static TransformCache& instance()
    {
        // Built on first use; the language makes this initialisation happen once even when threads
        // race for it.
        static TransformCache cache;
        return cache;
    }

    // Transform of doubles from one space to another (never Pattern). Made
    // once under the lock; later lookups read it without locking. lcms2
    // transforms without a cache may be used from several threads at once.
    cmsHTRANSFORM transform(ColorSpace from, ColorSpace to)
    {
        const int f = int(from), t0 = int(to);
        // Pattern has no slot in the tables, so this check must come before they are indexed.
        if (f < 0 || f >= kSpaceCount || t0 < 0 || t0 >= kSpaceCount)
            return nullptr;
        std::atomic<cmsHTRANSFORM>& slot = m_transforms[f][t0];
        if (cmsHTRANSFORM ready = slot.load(std::memory_order_acquire))
            return ready;
        std::lock_guard<std::mutex> lock(m_mutex);
        // Another thread may have filled the slot while this one waited for the lock; without this
        // second look its transform would be overwritten and leaked.
        if (cmsHTRANSFORM ready = slot.load(std::memory_order_relaxed))
            return ready;
        cmsHPROFILE src = profile(from);
        cmsHPROFILE dst = profile(to);
        cmsHTRANSFORM t = nullptr;
        if (src && dst) {
            // Pixels are plain doubles, one per grey pixel and three per RGB pixel, matching the
            // arrays convertComponents passes. Turning off the cache keeps a transform free of
            // state that concurrent calls would change.
            t = cmsCreateTransform(src, isGrayColorSpace(from) ? TYPE_GRAY_DBL : TYPE_RGB_DBL, dst,
                                   isGrayColorSpace(to) ? TYPE_GRAY_DBL : TYPE_RGB_DBL,
                                   INTENT_RELATIVE_COLORIMETRIC, cmsFLAGS_NOCACHE | cmsFLAGS_NOOPTIMIZE);
        }
        // The release store pairs with the acquire load above, so a thread that sees the handle
        // also sees the finished transform. A failure stores null, which looks like an empty slot,
        // so the next call tries again.
        slot.store(t, std::memory_order_release);
        return t;
    }

private:
    TransformCache() = default;
    ~TransformCache()
    {
        for (auto& row : m_transforms)
            for (auto& t : row)
                if (cmsHTRANSFORM handle = t.load())
                    cmsDeleteTransform(handle);
        for (cmsHPROFILE p : m_profiles)
            if (p)
                cmsCloseProfile(p);
    }

    // Builds a space's profile on first request and keeps it for later pairs. It must run with
    // m_mutex held, since m_profiles has no protection of its own.
    cmsHPROFILE profile(ColorSpace space)
    {
        int i = int(space);
        if (i < 0 || i >= kSpaceCount)
            return nullptr;
        if (!m_profiles[i]) {
            switch (space) {
            // These two get separate profile handles from the same recipe; convertComponents
            // copies between them without using either.
            case ColorSpace::SRGB:
            case ColorSpace::DeviceRGB: m_profiles[i] = rgbProfile(kSRGBPrimaries, srgbCurve()); break;
            case ColorSpace::GenericRGB: m_profiles[i] = rgbProfile(kGenericRGBPrimaries, gammaCurve(1.8)); break;
            case ColorSpace::LinearSRGB: m_profiles[i] = rgbProfile(kSRGBPrimaries, gammaCurve(1.0)); break;
            case ColorSpace::DisplayP3: m_profiles[i] = rgbProfile(kP3Primaries, srgbCurve()); break;
            case ColorSpace::GenericGray: m_profiles[i] = grayProfile(gammaCurve(2.2)); break;
            case ColorSpace::DeviceGray: m_profiles[i] = grayProfile(srgbCurve()); break;
            case ColorSpace::Pattern: break;
            }
        }
        return m_profiles[i];
    }

    std::mutex m_mutex;
    cmsHPROFILE m_profiles[kSpaceCount] = {};
    // A null entry means the transform is not made yet or could not be made.
    std::atomic<cmsHTRANSFORM> m_transforms[kSpaceCount][kSpaceCount] = {};
};

// Spaces that share one profile convert by copying components.
ColorSpace canonicalSpace(ColorSpace s) { return s == ColorSpace::DeviceRGB ? ColorSpace::SRGB : s; }

// Converts colour components (no alpha). Returns false when impossible.
bool convertComponents(ColorSpace from, const double* in, ColorSpace to, double* out)
{
    const int nIn = colorSpaceComponentCount(from);
    const int nOut = colorSpaceComponentCount(to);
    // Pattern has zero components, so any conversion to or from it ends here.
    if (nIn == 0 || nOut == 0)
        return false;
    // Equal canonical spaces have the same component count, so counting by nOut stays within the
    // input. Values are still clamped, as on the other routes.
    if (canonicalSpace(from) == canonicalSpace(to)) {
        for (int i = 0; i < nOut; ++i)
            out[i] = clamp01(in[i]);
        return true;
    }
    // Device grey is the grey axis of sRGB: exact both ways.
    if (from == ColorSpace::DeviceGray && canonicalSpace(to) == ColorSpace::SRGB) {
        out[0] = out[1] = out[2] = clamp01(in[0]);
        return true;
    }
    cmsHTRANSFORM t = TransformCache::instance().transform(from, to);
    if (!t)
        return false;
    // The input is made finite but not clamped, so a value such as 1.2 reaches lcms2 as it is; the
    // clamp applies to the result. Three entries fit both grey and RGB.
    double src[3] = {0, 0, 0};
    for (int i = 0; i < nIn; ++i)
        src[i] = finiteOr0(in[i]);
    double dst[3] = {0, 0, 0};
    cmsDoTransform(t, src, dst, 1);
    for (int i = 0; i < nOut; ++i)
        out[i] = clamp01(dst[i]);
    return true;
}

} // namespace

// Alpha is not counted. The zero for Pattern is what makes conversions refuse it and what keeps it
// from counting as either RGB or grey.
int colorSpaceComponentCount(ColorSpace space)
{
    switch (space) {
    case ColorSpace::GenericGray:
    case ColorSpace::DeviceGray: return 1;
    case ColorSpace::Pattern: return 0;
    default: return 3;
    }
}

bool isRGBColorSpace(ColorSpace space) { return colorSpaceComponentCount(space) == 3; }
bool isGrayColorSpace(ColorSpace space) { return colorSpaceComponentCount(space) == 1; }

QString colorSpaceName(ColorSpace space)
{
    switch (space) {
    case ColorSpace::SRGB: return QStringLiteral("sRGB");
    case ColorSpace::GenericRGB: return QStringLiteral("GenericRGB");
    case ColorSpace::GenericGray: return QStringLiteral("GenericGray");
    case ColorSpace::LinearSRGB: return QStringLiteral("LinearSRGB");
    case ColorSpace::DisplayP3: return QStringLiteral("DisplayP3");
    case ColorSpace::DeviceRGB: return QStringLiteral("DeviceRGB");
    case ColorSpace::DeviceGray: return QStringLiteral("DeviceGray");
    case ColorSpace::Pattern: return QStringLiteral("Pattern");
    }
    return {};
}

// Inverts colorSpaceName by trying each value up to Pattern, so the names live in one place. The
// match is exact, including case, and a space numbered after Pattern would not be found.
std::optional<ColorSpace> colorSpaceFromName(const QString& name)
{
    for (int i = 0; i <= int(ColorSpace::Pattern); ++i)
        if (colorSpaceName(ColorSpace(i)) == name)
            return ColorSpace(i);
    return std::nullopt;
}

// ---- hexcone model ----------------------------------------------------------

void rgbToHSB(double r, double g, double b, double* h, double* s, double* v)
{
    const double mx = std::max({r, g, b});
    const double mn = std::min({r, g, b});
    const double delta = mx - mn;
    double hue = 0, sat = 0;
    // Black would divide by zero; it keeps saturation 0, and greys keep hue 0 because their delta
    // is 0.
    if (mx != 0)
        sat = delta / mx;
    if (delta > 0) {
        if (r == mx)
            hue = (g - b) / delta;
        else if (g == mx)
            hue = 2 + (b - r) / delta;
        else
            hue = 4 + (r - g) / delta;
        hue /= 6;
        if (hue < 0)
            hue += 1;
        // Adding 1 to a tiny negative hue can round to exactly 1, which is the same angle as 0.
        if (hue >= 1)
            hue -= 1;
    }
    *h = hue;
    *s = sat;
    *v = mx;
}

void hsbToRGB(double h, double s, double v, double* r, double* g, double* b)
{
    // Without saturation the hue has no effect. Writing the test this way round also sends a NaN
    // saturation here.
    if (!(s > 0)) {
        *r = *g = *b = v;
        return;
    }
    // Dropping the whole part makes hue periodic, so 1.25 and -0.75 both mean 0.25.
    double hh = (h - std::floor(h)) * 6;
    int i = int(hh);
    if (i >= 6)
        i = 0;
    // f is the position within the sixth, p the lowest channel, q a falling one and t a rising
    // one. For hue 1/12 with s and v at 1, hh is 0.5, so i is 0, f is 0.5, p is 0 and t is 0.5,
    // which gives orange (1, 0.5, 0).
    const double f = hh - i;
    const double p = v * (1 - s);
    const double q = v * (1 - s * f);
    const double t = v * (1 - s * (1 - f));
    switch (i) {
    case 0: *r = v, *g = t, *b = p; break;
    case 1: *r = q, *g = v, *b = p; break;
    case 2: *r = p, *g = v, *b = t; break;
    case 3: *r = p, *g = q, *b = v; break;
    case 4: *r = t, *g = p, *b = v; break;
    default: *r = v, *g = p, *b = q; break;
    }
}

// ---- Color ------------------------------------------------------------------

Color::Color() : Color(ColorSpace::GenericGray, 0, 0, 0, 0) {}

// Replaces non-finite numbers by 0 but does not clamp, so out-of-range components are kept. With
// no NaN stored, a colour always equals itself.
Color::Color(ColorSpace space, double c0, double c1, double c2, double alpha)
    : m_space(space), m_c{finiteOr0(c0), finiteOr0(c1), finiteOr0(c2)}, m_alpha(finiteOr0(alpha))
{
    // Grey uses the first component alone; zeroing the others keeps isEqual and hash from seeing
    // leftovers.
    if (isGrayColorSpace(space))
        m_c[1] = m_c[2] = 0;
}

Color Color::colorWithRed(double r, double g, double b, double a) { return Color(ColorSpace::SRGB, r, g, b, a); }
Color Color::colorWithSRGBRed(double r, double g, double b, double a) { return Color(ColorSpace::SRGB, r, g, b, a); }
Color Color::colorWithCalibratedRed(double r, double g, double b, double a)
{
    return Color(ColorSpace::GenericRGB, r, g, b, a);
}
Color Color::colorWithDeviceRed(double r, double g, double b, double a)
{
    return Color(ColorSpace::DeviceRGB, r, g, b, a);
}
Color Color::colorWithDisplayP3Red(double r, double g, double b, double a)
{
    return Color(ColorSpace::DisplayP3, r, g, b, a);
}
Color Color::colorWithLinearSRGBRed(double r, double g, double b, double a)
{
    return Color(ColorSpace::LinearSRGB, r, g, b, a);
}
Color Color::colorWithWhite(double w, double a) { return Color(ColorSpace::GenericGray, w, 0, 0, a); }
Color Color::colorWithCalibratedWhite(double w, double a) { return Color(ColorSpace::GenericGray, w, 0, 0, a); }
Color Color::colorWithGenericGamma22White(double w, double a) { return Color(ColorSpace::GenericGray, w, 0, 0, a); }
Color Color::colorWithDeviceWhite(double w, double a) { return Color(ColorSpace::DeviceGray, w, 0, 0, a); }

namespace {
// Hue is not clamped because hsbToRGB wraps it. The space must have three components: for a grey
// one, colorWithColorSpace would take the second entry, green, as alpha.
Color hsbColor(ColorSpace space, double h, double s, double v, double a)
{
    double r, g, b;
    hsbToRGB(finiteOr0(h), clamp01(s), clamp01(v), &r, &g, &b);
    double c[4] = {r, g, b, a};
    return Color::colorWithColorSpace(space, c);
}
} // namespace

Color Color::colorWithHue(double h, double s, double b, double a) { return hsbColor(ColorSpace::SRGB, h, s, b, a); }
Color Color::colorWithCalibratedHue(double h, double s, double b, double a)
{
    return hsbColor(ColorSpace::GenericRGB, h, s, b, a);
}
Color Color::colorWithDeviceHue(double h, double s, double b, double a)
{
    return hsbColor(ColorSpace::DeviceRGB, h, s, b, a);
}

// Reads the components followed by alpha, the layout getComponents writes: alpha is at index 3 for
// RGB and at index 1 for grey. Pattern reads nothing and gives the default colour.
Color Color::colorWithColorSpace(ColorSpace space, const double* c)
{
    switch (colorSpaceComponentCount(space)) {
    case 3: return Color(space, c[0], c[1], c[2], c[3]);
    case 1: return Color(space, c[0], 0, 0, c[1]);
    default: return Color();
    }
}

// Starts opaque; colorWithAlphaComponent can change the alpha and keeps the image and phase.
Color Color::colorWithPatternImage(std::shared_ptr<const Image> image, Point phase)
{
    Color c(ColorSpace::Pattern, 0, 0, 0, 1);
    c.m_patternImage = std::move(image);
    c.m_patternPhase = phase;
    return c;
}

Color Color::blackColor() { return colorWithCalibratedWhite(0, 1); }
Color Color::darkGrayColor() { return colorWithCalibratedWhite(1.0 / 3.0, 1); }
Color Color::grayColor() { return colorWithCalibratedWhite(0.5, 1); }
Color Color::lightGrayColor() { return colorWithCalibratedWhite(2.0 / 3.0, 1); }
Color Color::whiteColor() { return colorWithCalibratedWhite(1, 1); }
Color Color::clearColor() { return colorWithCalibratedWhite(0, 0); }
Color Color::redColor() { return colorWithSRGBRed(1, 0, 0); }
Color Color::greenColor() { return colorWithSRGBRed(0, 1, 0); }
Color Color::blueColor() { return colorWithSRGBRed(0, 0, 1); }
Color Color::cyanColor() { return colorWithSRGBRed(0, 1, 1); }
Color Color::yellowColor() { return colorWithSRGBRed(1, 1, 0); }
Color Color::magentaColor() { return colorWithSRGBRed(1, 0, 1); }
Color Color::orangeColor() { return colorWithSRGBRed(1, 0.5, 0); }
Color Color::purpleColor() { return colorWithSRGBRed(0.5, 0, 0.5); }
Color Color::brownColor() { return colorWithSRGBRed(0.6, 0.4, 0.2); }

// Matches the name exactly and returns the colour converted to sRGB, so the result's space can
// differ from that of the factory of the same name. For example, grayColor is 0.5 in a grey of
// gamma 2.2 and comes back as about 0.504 in each sRGB channel. Unknown names give no value.
std::optional<Color> Color::systemColorNamed(const QString& name)
{
    struct Named {
        const char* name;
        Color (*make)();
    };
    // The plain colours keep the documented spaces of their factories; the
    // interface colours are their light-appearance values in sRGB.
    static const Named table[] = {
        {"blackColor", &blackColor},
        {"darkGrayColor", &darkGrayColor},
        {"lightGrayColor", &lightGrayColor},
        {"whiteColor", &whiteColor},
        {"grayColor", &grayColor},
        {"redColor", &redColor},
        {"greenColor", &greenColor},
        {"blueColor", &blueColor},
        {"cyanColor", &cyanColor},
        {"yellowColor", &yellowColor},
        {"magentaColor", &magentaColor},
        {"orangeColor", &orangeColor},
        {"purpleColor", &purpleColor},
        {"brownColor", &brownColor},
        {"clearColor", &clearColor},
        {"textColor", [] { return colorWithSRGBRed(0, 0, 0, 1); }},
        {"textBackgroundColor", [] { return colorWithSRGBRed(1, 1, 1, 1); }},
        {"selectedTextColor", [] { return colorWithSRGBRed(0, 0, 0, 1); }},
        {"selectedTextBackgroundColor", [] { return colorWithSRGBRed(179 / 255.0, 215 / 255.0, 1, 1); }},
        {"gridColor", [] { return colorWithSRGBRed(230 / 255.0, 230 / 255.0, 230 / 255.0, 1); }},
        {"keyboardFocusIndicatorColor", [] { return colorWithSRGBRed(0, 122 / 255.0, 1, 0.5); }},
        {"scrollBarColor", [] { return colorWithSRGBRed(229 / 255.0, 229 / 255.0, 229 / 255.0, 1); }},
        {"knobColor", [] { return colorWithSRGBRed(153 / 255.0, 153 / 255.0, 153 / 255.0, 1); }},
        {"selectedKnobColor", [] { return colorWithSRGBRed(102 / 255.0, 102 / 255.0, 102 / 255.0, 1); }},
        {"windowFrameColor", [] { return colorWithSRGBRed(170 / 255.0, 170 / 255.0, 170 / 255.0, 1); }},
        {"windowFrameTextColor", [] { return colorWithSRGBRed(0, 0, 0, 1); }},
        {"selectedMenuItemTextColor", [] { return colorWithSRGBRed(1, 1, 1, 1); }},
        {"highlightColor", [] { return colorWithSRGBRed(1, 1, 1, 1); }},
        {"shadowColor", [] { return colorWithSRGBRed(0, 0, 0, 1); }},
        {"headerColor", [] { return colorWithSRGBRed(1, 1, 1, 1); }},
        {"headerTextColor", [] { return colorWithSRGBRed(0, 0, 0, 1); }},
    };
    for (const Named& named : table)
        if (name == QLatin1String(named.name))
            return named.make().colorUsingColorSpace(ColorSpace::SRGB);
    return std::nullopt;
}

// Counts alpha: 4 for RGB, 2 for grey and 1 for Pattern. Buffers passed to getComponents need this
// much room.
int Color::numberOfComponents() const { return colorSpaceComponentCount(m_space) + 1; }

void Color::getComponents(double* out) const
{
    const int n = colorSpaceComponentCount(m_space);
    for (int i = 0; i < n; ++i)
        out[i] = m_c[i];
    out[n] = m_alpha;
}

double Color::redComponent() const { return isPattern() ? 0 : m_c[0]; }
// A grey colour answers its white for all three channels, since its other two stored components
// are zero. Nothing is converted: the values are in the colour's own space.
double Color::greenComponent() const { return isGrayColorSpace(m_space) ? m_c[0] : m_c[1]; }
double Color::blueComponent() const { return isGrayColorSpace(m_space) ? m_c[0] : m_c[2]; }

double Color::whiteComponent() const
{
    // Either grey space answers its stored value as it is; RGB colours are converted to
    // GenericGray, and Pattern falls through to 0.
    if (isGrayColorSpace(m_space))
        return m_c[0];
    double w = 0;
    if (!convertComponents(m_space, m_c, ColorSpace::GenericGray, &w))
        return 0;
    return w;
}

// Works on the components of the colour's own space, so the same visible colour can give different
// values in different RGB spaces. Each output may be null, which the single-component getters
// below rely on.
void Color::getHue(double* hue, double* saturation, double* brightness, double* alpha) const
{
    double h, s, v;
    rgbToHSB(redComponent(), greenComponent(), blueComponent(), &h, &s, &v);
    if (hue)
        *hue = h;
    if (saturation)
        *saturation = s;
    if (brightness)
        *brightness = v;
    if (alpha)
        *alpha = m_alpha;
}

double Color::hueComponent() const
{
    double h;
    getHue(&h, nullptr, nullptr, nullptr);
    return h;
}

double Color::saturationComponent() const
{
    double s;
    getHue(nullptr, &s, nullptr, nullptr);
    return s;
}

double Color::brightnessComponent() const
{
    double v;
    getHue(nullptr, nullptr, &v, nullptr);
    return v;
}

RGBA Color::srgbComponents() const
{
    // These are returned as stored, without the clamping that other spaces get from conversion.
    // Pattern ends in a default RGBA.
    if (m_space == ColorSpace::SRGB || m_space == ColorSpace::DeviceRGB)
        return {m_c[0], m_c[1], m_c[2], m_alpha};
    double out[3];
    if (!convertComponents(m_space, m_c, ColorSpace::SRGB, out))
        return {};
    return {out[0], out[1], out[2], m_alpha};
}

std::optional<Color> Color::colorUsingColorSpace(ColorSpace space) const
{
    // Returning the colour itself leaves out-of-range values unclamped and lets a Pattern colour
    // answer for Pattern with its image. Any other request involving Pattern gives no value.
    if (space == m_space)
        return *this;
    double out[3] = {0, 0, 0};
    if (!convertComponents(m_space, m_c, space, out))
        return std::nullopt;
    return Color(space, out[0], out[1], out[2], m_alpha);
}

Color Color::colorWithAlphaComponent(double alpha) const
{
    Color c = *this;
    c.m_alpha = finiteOr0(alpha);
    return c;
}

// Mixes linearly in the receiver's space, alpha included: a quarter of the way from 0.2 to 0.6 is
// 0.2 * 0.75 + 0.6 * 0.25 = 0.3.
std::optional<Color> Color::blendedColorWithFraction(double fraction, const Color& color) const
{
    // Two patterns share a space and would pass the conversions below, so they have to be refused
    // here.
    if (isPattern() || color.isPattern())
        return std::nullopt;
    ColorSpace space = m_space;
    // Mixing in a grey space would lose the other colour's hue, so a grey receiver moves to an RGB
    // space: GenericGray to GenericRGB, DeviceGray to sRGB. An RGB receiver keeps its space and
    // converts the other colour.
    if (isGrayColorSpace(m_space) && !isGrayColorSpace(color.m_space))
        space = m_space == ColorSpace::GenericGray ? ColorSpace::GenericRGB : ColorSpace::SRGB;
    std::optional<Color> a = colorUsingColorSpace(space);
    std::optional<Color> b = color.colorUsingColorSpace(space);
    if (!a || !b)
        return std::nullopt;
    const double f = clamp01(fraction);
    auto mix = [f](double x, double y) { return x * (1 - f) + y * f; };
    return Color(space, mix(a->m_c[0], b->m_c[0]), mix(a->m_c[1], b->m_c[1]), mix(a->m_c[2], b->m_c[2]),
                 mix(a->m_alpha, b->m_alpha));
}

// Level 0 keeps the colour and 1 reaches white, with the level clamped between them;
// shadowWithLevel does the same towards black.
std::optional<Color> Color::highlightWithLevel(double level) const
{
    return blendedColorWithFraction(level, whiteColor());
}

std::optional<Color> Color::shadowWithLevel(double level) const
{
    return blendedColorWithFraction(level, blackColor());
}

// Compares exactly and without converting, so sRGB and DeviceRGB colours with the same numbers
// differ. Pattern images match by identity, not by their pixels.
bool Color::isEqual(const Color& other) const
{
    if (m_space != other.m_space || m_alpha != other.m_alpha)
        return false;
    if (isPattern())
        return m_patternImage == other.m_patternImage && m_patternPhase == other.m_patternPhase;
    return m_c[0] == other.m_c[0] && m_c[1] == other.m_c[1] && m_c[2] == other.m_c[2];
}

// Must agree with isEqual. The pattern phase is left out, which is allowed: patterns differing
// just in phase collide but still compare unequal.
size_t Color::hash() const
{
    size_t h = std::hash<int>()(int(m_space));
    auto mixIn = [&h](size_t v) { h ^= v + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2); };
    // +0.0 so that -0 and 0 (equal) hash alike.
    for (double c : m_c)
        mixIn(std::hash<double>()(c + 0.0));
    mixIn(std::hash<double>()(m_alpha + 0.0));
    if (isPattern())
        mixIn(std::hash<const void*>()(m_patternImage.get()));
    return h;
}

// Writes the space name, the components, then alpha. A Pattern colour has no components, so its
// alpha follows the name directly, and then its phase; the image is not mentioned.
QString Color::description() const
{
    QString s = colorSpaceName(m_space);
    const int n = colorSpaceComponentCount(m_space);
    for (int i = 0; i < n; ++i)
        s += QLatin1Char(' ') + formatG(m_c[i], 6);
    s += QLatin1Char(' ') + formatG(m_alpha, 6);
    if (isPattern())
        s += QStringLiteral(" phase ") + formatG(m_patternPhase.x) + QLatin1Char(',') + formatG(m_patternPhase.y);
    return s;
}

} // namespace platform
