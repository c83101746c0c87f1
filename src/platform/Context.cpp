#include "platform/Context.h"

#include "platform/CairoBitmap.h"
#include "platform/CairoPath.h"
#include "platform/ShadowInstructions.h"
#include "platform/GradientPatterns.h"
#include "platform/ShadowMaskCache.h"
#include "platform/TextLayout.h"

#include <cairo-pdf.h>
#include <cairo-ps.h>
#include <cairo-svg.h>
#include <cairo.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <cmath>
#include <cstring>
#include <optional>
#include <unordered_map>
#include <utility>

#ifdef __SSE2__
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#define DRAWLUME_BLUR_AVX2 1
#ifdef __clang__
// (Its vector code is kept from fused multiply-adds by clang's pragma.)
#define DRAWLUME_BLUR_AVX512 1
#endif
#endif

namespace platform {

ShadowInstructions widestShadowInstructions()
{
#ifdef DRAWLUME_BLUR_AVX2
    static const ShadowInstructions widest = [] {
#ifdef DRAWLUME_BLUR_AVX512
        if (__builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw"))
            return ShadowInstructions::AVX512;
#endif
        return __builtin_cpu_supports("avx2") ? ShadowInstructions::AVX2 : ShadowInstructions::Baseline;
    }();
    return widest;
#else
    return ShadowInstructions::Baseline;
#endif
}

namespace {
std::atomic<ShadowInstructions> g_shadowInstructionsLimit{ShadowInstructions::AVX512};
}

ShadowInstructions shadowInstructions()
{
    return std::min(widestShadowInstructions(), g_shadowInstructionsLimit.load(std::memory_order_relaxed));
}

void setShadowInstructionsLimit(ShadowInstructions limit)
{
    g_shadowInstructionsLimit.store(limit, std::memory_order_relaxed);
}

BlendMode blendModeFromInt(qint64 value)
{
    return (value >= 0 && value < kBlendModeCount) ? BlendMode(int(value)) : BlendMode::Normal;
}

namespace {

// A box of whole device pixels.
struct IRect {
    int x = 0, y = 0, w = 0, h = 0;
    bool empty() const { return w <= 0 || h <= 0; }
    // The pixels in both; an empty rectangle when they share none.
    IRect intersected(const IRect& o) const
    {
        IRect r;
        r.x = std::max(x, o.x), r.y = std::max(y, o.y);
        r.w = std::min(x + w, o.x + o.w) - r.x, r.h = std::min(y + h, o.y + o.h) - r.y;
        return r.empty() ? IRect{} : r;
    }
    // The pixels of either; the other when one is empty.
    IRect united(const IRect& o) const
    {
        if (empty())
            return o;
        if (o.empty())
            return *this;
        IRect r;
        r.x = std::min(x, o.x), r.y = std::min(y, o.y);
        r.w = std::max(x + w, o.x + o.w) - r.x, r.h = std::max(y + h, o.y + o.h) - r.y;
        return r;
    }
};

} // namespace

struct Context::State {
    double alpha = 1;
    BlendMode blend = BlendMode::Normal;
    std::optional<Shadow> shadow;
    Size patternPhase;
    bool antialias = true;
    InterpolationQuality interpolation = InterpolationQuality::Default;
    Color fill = Color::blackColor();
    Color stroke = Color::blackColor();
    double lineWidth = 1;
    LineCapStyle cap = LineCapStyle::Butt;
    LineJoinStyle join = LineJoinStyle::Miter;
    double miterLimit = 10;
    std::vector<double> dash;
    double dashPhase = 0;
    // Set by a drawing just before it runs: the device pixels it may change
    // (within the clip); without it, a drawing may change the whole clip.
    std::optional<IRect> reach;
};

// A clip made inside a layer that has no surface yet, with the transform it
// was made under: made again on the layer's surface when it gets one.
struct LayerClip {
    cairo_matrix_t matrix;
    BezierPath path;
    WindingRule rule = WindingRule::NonZero;
    std::vector<Rect> rects;  // a clip to rectangles: these, not the path
    bool toRects = false;
};

struct Context::Entry {
    Entry(bool layer, const State& state) : isLayer(layer), saved(state) {}
    bool isLayer = false;
    State saved;
    // A layer: whether its surface has been made (see beginTransparencyLayer).
    bool surfaced = true;
    // A layer whose surface was made only when something reached the clip:
    // where its pixels are clear its composite changes nothing, so it is
    // composited only over `reach`, the device pixels the drawings made into
    // it since may have changed.
    bool late = false;
    IRect reach;
    // A save inside a layer without a surface: the transform at the save,
    // and the clips made since. A layer without a surface: the transform it
    // began with.
    cairo_matrix_t matrixAtSave{};
    std::vector<LayerClip> clips;
};

namespace {

thread_local std::vector<Context*> t_current;

cairo_operator_t cairoOperator(BlendMode mode)
{
    switch (mode) {
    case BlendMode::Normal: return CAIRO_OPERATOR_OVER;
    case BlendMode::Multiply: return CAIRO_OPERATOR_MULTIPLY;
    case BlendMode::Screen: return CAIRO_OPERATOR_SCREEN;
    case BlendMode::Overlay: return CAIRO_OPERATOR_OVERLAY;
    case BlendMode::Darken: return CAIRO_OPERATOR_DARKEN;
    case BlendMode::Lighten: return CAIRO_OPERATOR_LIGHTEN;
    case BlendMode::ColorDodge: return CAIRO_OPERATOR_COLOR_DODGE;
    case BlendMode::ColorBurn: return CAIRO_OPERATOR_COLOR_BURN;
    case BlendMode::SoftLight: return CAIRO_OPERATOR_SOFT_LIGHT;
    case BlendMode::HardLight: return CAIRO_OPERATOR_HARD_LIGHT;
    case BlendMode::Difference: return CAIRO_OPERATOR_DIFFERENCE;
    case BlendMode::Exclusion: return CAIRO_OPERATOR_EXCLUSION;
    case BlendMode::Hue: return CAIRO_OPERATOR_HSL_HUE;
    case BlendMode::Saturation: return CAIRO_OPERATOR_HSL_SATURATION;
    case BlendMode::Color: return CAIRO_OPERATOR_HSL_COLOR;
    case BlendMode::Luminosity: return CAIRO_OPERATOR_HSL_LUMINOSITY;
    case BlendMode::Clear: return CAIRO_OPERATOR_CLEAR;
    case BlendMode::Copy: return CAIRO_OPERATOR_SOURCE;
    case BlendMode::SourceIn: return CAIRO_OPERATOR_IN;
    case BlendMode::SourceOut: return CAIRO_OPERATOR_OUT;
    case BlendMode::SourceAtop: return CAIRO_OPERATOR_ATOP;
    case BlendMode::DestinationOver: return CAIRO_OPERATOR_DEST_OVER;
    case BlendMode::DestinationIn: return CAIRO_OPERATOR_DEST_IN;
    case BlendMode::DestinationOut: return CAIRO_OPERATOR_DEST_OUT;
    case BlendMode::DestinationAtop: return CAIRO_OPERATOR_DEST_ATOP;
    case BlendMode::XOR: return CAIRO_OPERATOR_XOR;
    // Vector surfaces have no plus-darker; image targets composite it by hand.
    case BlendMode::PlusDarker: return CAIRO_OPERATOR_MULTIPLY;
    case BlendMode::PlusLighter: return CAIRO_OPERATOR_ADD;
    }
    return CAIRO_OPERATOR_OVER;
}

// Modes whose second composite would wipe out the first: a shadow and its
// object are combined first and composited once. (Clear and copy change
// only what is under each shape, so the object simply covers its shadow.)
// Source-out is not among them: there the object wiping out its own shadow
// is the point, since the inner shadow is drawn that way (the object keeps
// what its shadow leaves uncovered).
bool compositesOnce(BlendMode m)
{
    switch (m) {
    case BlendMode::SourceIn:
    case BlendMode::DestinationIn:
    case BlendMode::DestinationAtop:
    case BlendMode::XOR:
        return true;
    default:
        return false;
    }
}

cairo_status_t appendToBuffer(void* closure, const unsigned char* data, unsigned int length)
{
    static_cast<QByteArray*>(closure)->append(reinterpret_cast<const char*>(data), int(length));
    return CAIRO_STATUS_SUCCESS;
}

AffineTransform ctmOf(cairo_t* cr)
{
    cairo_matrix_t m;
    cairo_get_matrix(cr, &m);
    return fromCairoMatrix(&m);
}

cairo_line_cap_t cairoCap(LineCapStyle c)
{
    switch (c) {
    case LineCapStyle::Round: return CAIRO_LINE_CAP_ROUND;
    case LineCapStyle::Square: return CAIRO_LINE_CAP_SQUARE;
    default: return CAIRO_LINE_CAP_BUTT;
    }
}

cairo_line_join_t cairoJoin(LineJoinStyle j)
{
    switch (j) {
    case LineJoinStyle::Round: return CAIRO_LINE_JOIN_ROUND;
    case LineJoinStyle::Bevel: return CAIRO_LINE_JOIN_BEVEL;
    default: return CAIRO_LINE_JOIN_MITER;
    }
}

cairo_filter_t cairoFilter(InterpolationQuality q)
{
    switch (q) {
    case InterpolationQuality::None: return CAIRO_FILTER_NEAREST;
    case InterpolationQuality::Low: return CAIRO_FILTER_FAST;
    case InterpolationQuality::High: return CAIRO_FILTER_BEST;
    default: return CAIRO_FILTER_GOOD;
    }
}

bool usableDash(const std::vector<double>& d)
{
    bool any = false;
    for (double v : d) {
        if (!std::isfinite(v) || v < 0)
            return false;
        any |= v > 0;
    }
    return any;
}

// Device-space bounding box of the clip, rounded out to whole pixels.
IRect deviceClipExtents(cairo_t* cr)
{
    double x0, y0, x1, y1;
    cairo_clip_extents(cr, &x0, &y0, &x1, &y1);
    double xs[4] = {x0, x1, x0, x1}, ys[4] = {y0, y0, y1, y1};
    double minX = INFINITY, minY = INFINITY, maxX = -INFINITY, maxY = -INFINITY;
    for (int i = 0; i < 4; ++i) {
        double x = xs[i], y = ys[i];
        cairo_user_to_device(cr, &x, &y);
        minX = std::min(minX, x);
        maxX = std::max(maxX, x);
        minY = std::min(minY, y);
        maxY = std::max(maxY, y);
    }
    if (!(minX < maxX && minY < maxY))
        return {};
    // Keep within what a raster can hold.
    constexpr double kLimit = 1 << 20;
    minX = std::max(minX, -kLimit);
    minY = std::max(minY, -kLimit);
    maxX = std::min(maxX, kLimit);
    maxY = std::min(maxY, kLimit);
    IRect r;
    r.x = int(std::floor(minX));
    r.y = int(std::floor(minY));
    r.w = int(std::ceil(maxX)) - r.x;
    r.h = int(std::ceil(maxY)) - r.y;
    return r;
}

// std::lround for 0 ≤ v < 2^31 (halves up), without the library call: the
// shadow tables take a thousand of these.
inline int roundedUp(double v)
{
    const int whole = int(v);
    return whole + (v - whole >= 0.5);
}

// Box sizes whose three passes approximate a Gaussian of deviation sigma.
void boxesForGauss(double sigma, int boxes[3])
{
    const int n = 3;
    const double wIdeal = std::sqrt(12 * sigma * sigma / n + 1);
    int wl = int(std::floor(wIdeal));
    if (wl % 2 == 0)
        --wl;
    const int wu = wl + 2;
    const double mIdeal = (12 * sigma * sigma - n * wl * wl - 4 * n * wl - 3 * n) / (-4.0 * wl - 4);
    const int m = int(std::lround(mIdeal));
    for (int i = 0; i < n; ++i)
        boxes[i] = i < m ? wl : wu;
}

// Float vectors of eight lanes (two SSE registers where nothing wider is
// enabled), for eight rows blurred side by side.
typedef float Lanes __attribute__((vector_size(32), aligned(4)));
constexpr int kLanes = 8;
// Deviations from which three box passes approximate the Gaussian closely
// enough; below, its own weights are applied (at most 13 taps).
constexpr double kBoxBlurFrom = 2.0;
constexpr int kMaxGaussianReach = 6;
// Parts of a plane up to this wide are blurred down their columns eight at a
// time rather than row by row.
constexpr int kNarrowPart = 64;
// (Up to this tall: the part is held whole.)
constexpr int kNarrowPartHeight = 1 << 16;
// Deviations up to which a shadow is blurred at full density.
constexpr double kFullDensityDeviation = 4.0;

// The blur's row sweeps, eight floats an instruction where the processor
// has AVX2 (found at run time; the build targets the baseline). Each float
// goes through the same operations in the same order either way, and no
// multiply is fused with an add, so the bytes come out the same.
#ifdef DRAWLUME_BLUR_AVX2
bool blurUsesAVX2() { return shadowInstructions() >= ShadowInstructions::AVX2; }
#define DRAWLUME_AVX2 __attribute__((target("avx2")))
#endif
#ifdef DRAWLUME_BLUR_AVX512
bool blurUsesAVX512() { return shadowInstructions() >= ShadowInstructions::AVX512; }
#define DRAWLUME_AVX512 __attribute__((target("avx2,avx512f,avx512bw")))
#endif

#ifdef DRAWLUME_BLUR_AVX2
// Float vectors of sixteen lanes, and integer and byte vectors as wide as
// eight or sixteen lanes, for the sweeps written once on plain vectors.
typedef float Lanes16 __attribute__((vector_size(64)));
template <class Vec>
struct LaneTypes;
template <>
struct LaneTypes<Lanes> {
    typedef int Ints __attribute__((vector_size(32)));
    typedef unsigned char Bytes __attribute__((vector_size(8)));
};
template <>
struct LaneTypes<Lanes16> {
    typedef int Ints __attribute__((vector_size(64)));
    typedef unsigned char Bytes __attribute__((vector_size(16)));
};

// A vector at any float's address, through a packed wrapper (an alignment
// given to a vector typedef is lost with a template argument), taken by
// reference: a vector passed by value to a function without the
// instruction set would take another calling convention.
template <class Vec>
struct __attribute__((packed, may_alias)) UnalignedVector {
    Vec v;
};
template <class Vec>
__attribute__((always_inline)) inline const UnalignedVector<Vec>& vectorAt(const float* p)
{
    return *reinterpret_cast<const UnalignedVector<Vec>*>(p);
}
template <class Vec>
__attribute__((always_inline)) inline UnalignedVector<Vec>& vectorAt(float* p)
{
    return *reinterpret_cast<UnalignedVector<Vec>*>(p);
}

#endif

// acc[x] += add[x] − sub[x] (sub null: acc[x] += add[x]).
void addRowDifference(float* __restrict acc, const float* __restrict add, const float* __restrict sub, int n)
{
    if (sub)
        for (int x = 0; x < n; ++x)
            acc[x] += add[x] - sub[x];
    else
        for (int x = 0; x < n; ++x)
            acc[x] += add[x];
}

// v = sums[x] × scale into slot[x], then acc[x] += v − sub[x] (sub null:
// acc[x] += v): one box pass taking a row of the pass before it.
void addScaledRow(float* __restrict acc, float* __restrict slot, const float* __restrict sums, float scale,
                  const float* __restrict sub, int n)
{
    if (sub)
        for (int x = 0; x < n; ++x) {
            const float v = sums[x] * scale;
            slot[x] = v;
            acc[x] += v - sub[x];
        }
    else
        for (int x = 0; x < n; ++x) {
            const float v = sums[x] * scale;
            slot[x] = v;
            acc[x] += v;
        }
}

#ifdef DRAWLUME_BLUR_AVX2
DRAWLUME_AVX2 void addRowDifferenceAVX2(float* __restrict acc, const float* __restrict add,
                                        const float* __restrict sub, int n)
{
    int x = 0;
    if (sub) {
        for (; x + 8 <= n; x += 8)
            _mm256_storeu_ps(acc + x, _mm256_add_ps(_mm256_loadu_ps(acc + x),
                                                    _mm256_sub_ps(_mm256_loadu_ps(add + x), _mm256_loadu_ps(sub + x))));
        for (; x < n; ++x)
            acc[x] += add[x] - sub[x];
    } else {
        for (; x + 8 <= n; x += 8)
            _mm256_storeu_ps(acc + x, _mm256_add_ps(_mm256_loadu_ps(acc + x), _mm256_loadu_ps(add + x)));
        for (; x < n; ++x)
            acc[x] += add[x];
    }
}

DRAWLUME_AVX2 void addScaledRowAVX2(float* __restrict acc, float* __restrict slot, const float* __restrict sums,
                                    float scale, const float* __restrict sub, int n)
{
    const __m256 f = _mm256_set1_ps(scale);
    int x = 0;
    if (sub) {
        for (; x + 8 <= n; x += 8) {
            const __m256 v = _mm256_mul_ps(_mm256_loadu_ps(sums + x), f);
            _mm256_storeu_ps(slot + x, v);
            _mm256_storeu_ps(acc + x,
                             _mm256_add_ps(_mm256_loadu_ps(acc + x), _mm256_sub_ps(v, _mm256_loadu_ps(sub + x))));
        }
        for (; x < n; ++x) {
            const float v = sums[x] * scale;
            slot[x] = v;
            acc[x] += v - sub[x];
        }
    } else {
        for (; x + 8 <= n; x += 8) {
            const __m256 v = _mm256_mul_ps(_mm256_loadu_ps(sums + x), f);
            _mm256_storeu_ps(slot + x, v);
            _mm256_storeu_ps(acc + x, _mm256_add_ps(_mm256_loadu_ps(acc + x), v));
        }
        for (; x < n; ++x) {
            const float v = sums[x] * scale;
            slot[x] = v;
            acc[x] += v;
        }
    }
}

// out[x] = w[0] × row 0[x] + Σ w[j] × (row −j[x] + row j[x]), j = 1 … R,
// summed in that order (as the SSE loops below do), for x from … to − 1
// while whole vectors fit: rows[k] is row k − R. Down columns the rows are
// those of the plane; along a row p they are p shifted by k − R. The reach
// is a constant, so the taps unroll and their weights stay in registers.
// Written on plain vectors of eight or sixteen lanes, inlined into each
// instruction set's entry below (no multiply may be fused with an add);
// answers where it stopped.
template <class Vec, int R>
__attribute__((always_inline)) inline int symmetricTaps(const float* const* rows, float* __restrict out, int from,
                                                        int to, const float* weights)
{
#ifdef __clang__
#pragma clang fp contract(off)
#endif
    constexpr int lanes = int(sizeof(Vec) / sizeof(float));
    const Vec zero = {};
    Vec f[R + 1];
    const float* __restrict at[2 * R + 1];
    for (int j = 0; j <= R; ++j)
        f[j] = zero + weights[j];
    for (int j = 0; j <= 2 * R; ++j)
        at[j] = rows[j];
    int x = from;
    for (; x + lanes <= to; x += lanes) {
        Vec v = f[0] * vectorAt<Vec>(at[R] + x).v;
        for (int j = 1; j <= R; ++j)
            v = v + f[j] * (vectorAt<Vec>(at[R - j] + x).v + vectorAt<Vec>(at[R + j] + x).v);
        vectorAt<Vec>(out + x).v = v;
    }
    return x;
}
// The same one by one (the last few pixels of a row).
template <int R>
void symmetricTapsLeft(const float* const* rows, float* __restrict out, int from, int to, const float* weights)
{
#ifdef __clang__
#pragma clang fp contract(off)
#endif
    for (int x = from; x < to; ++x) {
        float v = weights[0] * rows[R][x];
        for (int j = 1; j <= R; ++j)
            v = v + weights[j] * (rows[R - j][x] + rows[R + j][x]);
        out[x] = v;
    }
}
// The rows of the taps along row p.
template <int R>
struct ShiftedRows {
    explicit ShiftedRows(const float* p)
    {
        for (int k = 0; k <= 2 * R; ++k)
            rows[k] = p + (k - R);
    }
    const float* rows[2 * R + 1];
};

// Along row p (p[x ± R] readable), and down columns from … to (a multiple
// of eight apart).
template <int R>
DRAWLUME_AVX2 void symmetricTapsAVX2(const float* __restrict p, float* __restrict out, int from, int to,
                                     const float* weights)
{
    const ShiftedRows<R> shifted(p);
    symmetricTapsLeft<R>(shifted.rows, out, symmetricTaps<Lanes, R>(shifted.rows, out, from, to, weights), to,
                         weights);
}
template <int R>
DRAWLUME_AVX2 void symmetricColumnTapsAVX2(const float* const* rows, float* __restrict out, int from, int to,
                                           const float* weights)
{
    symmetricTaps<Lanes, R>(rows, out, from, to, weights);
}
#ifdef DRAWLUME_BLUR_AVX512
template <int R>
DRAWLUME_AVX512 void symmetricTapsAVX512(const float* __restrict p, float* __restrict out, int from, int to,
                                         const float* weights)
{
    const ShiftedRows<R> shifted(p);
    from = symmetricTaps<Lanes16, R>(shifted.rows, out, from, to, weights);
    symmetricTapsLeft<R>(shifted.rows, out, symmetricTaps<Lanes, R>(shifted.rows, out, from, to, weights), to,
                         weights);
}
template <int R>
DRAWLUME_AVX512 void symmetricColumnTapsAVX512(const float* const* rows, float* __restrict out, int from, int to,
                                               const float* weights)
{
    symmetricTaps<Lanes, R>(rows, out, symmetricTaps<Lanes16, R>(rows, out, from, to, weights), to, weights);
}
#endif

// The two above for a reach known only at run time (1 … kMaxGaussianReach).
template <template <int> class Taps, class... Args>
void withReach(int r, Args... args)
{
    switch (r) {
    case 1: Taps<1>::run(args...); break;
    case 2: Taps<2>::run(args...); break;
    case 3: Taps<3>::run(args...); break;
    case 4: Taps<4>::run(args...); break;
    case 5: Taps<5>::run(args...); break;
    default: Taps<kMaxGaussianReach>::run(args...); break;
    }
}
// Each with the widest instructions at hand.
template <int R>
struct RowTaps {
    static void run(const float* p, float* out, int from, int to, const float* weights)
    {
#ifdef DRAWLUME_BLUR_AVX512
        if (blurUsesAVX512()) {
            symmetricTapsAVX512<R>(p, out, from, to, weights);
            return;
        }
#endif
        symmetricTapsAVX2<R>(p, out, from, to, weights);
    }
};
template <int R>
struct ColumnTaps {
    static void run(const float* const* rows, float* out, int from, int to, const float* weights)
    {
#ifdef DRAWLUME_BLUR_AVX512
        if (blurUsesAVX512()) {
            symmetricColumnTapsAVX512<R>(rows, out, from, to, weights);
            return;
        }
#endif
        symmetricColumnTapsAVX2<R>(rows, out, from, to, weights);
    }
};
#endif

// Planes reused by every shadow drawn on this thread, so a shadowed draw
// allocates nothing once the planes are large enough.
struct BlurScratch {
    std::vector<float> across, spare, line, rings, sums, weights;
    std::vector<float> paddedLine;  // a row between clear margins
    std::vector<float> between, result;  // box passes run together
    std::vector<float> plane, down, downSpare;  // a narrow part of the plane
    std::vector<float> loaded;                  // a layer's alpha averaged down
    std::vector<unsigned char> content, mask;  // surface memory on image targets
    std::vector<unsigned char> placed;         // the mask resampled to device pixels
    std::vector<uint16_t> resampledRows, zeroRow;
    std::vector<unsigned char> paddedRow;
    std::vector<int> columns;
    std::vector<uint16_t> columnWeights;
    std::vector<uint32_t> columnSums;
    std::vector<int> sourceRows;
    std::vector<uint16_t> rowWeights;
    std::vector<unsigned char> wholeRows;
};

BlurScratch& blurScratch()
{
    thread_local BlurScratch scratch;
    return scratch;
}

// One box pass of radius r along eight rows stored side by side (lane k of
// element x is row k's pixel x), `pad` clear elements before and after the
// w pixels. O(w) whatever the radius; the eight running sums are one vector.
// Writes the transpose of a rows × cols matrix of floats (row after row) to
// `to` (cols × rows): the blur's eight rows to and from their side-by-side
// layout, four by four where the SIMD unit allows.
void transposeFloats(const float* __restrict from, int rows, int cols, float* __restrict to)
{
    int r = 0;
#ifdef __SSE2__
    for (; r + 4 <= rows; r += 4) {
        int c = 0;
        for (; c + 4 <= cols; c += 4) {
            __m128 r0 = _mm_loadu_ps(from + size_t(r) * cols + c), r1 = _mm_loadu_ps(from + size_t(r + 1) * cols + c);
            __m128 r2 = _mm_loadu_ps(from + size_t(r + 2) * cols + c), r3 = _mm_loadu_ps(from + size_t(r + 3) * cols + c);
            _MM_TRANSPOSE4_PS(r0, r1, r2, r3);
            _mm_storeu_ps(to + size_t(c) * rows + r, r0);
            _mm_storeu_ps(to + size_t(c + 1) * rows + r, r1);
            _mm_storeu_ps(to + size_t(c + 2) * rows + r, r2);
            _mm_storeu_ps(to + size_t(c + 3) * rows + r, r3);
        }
        for (; c < cols; ++c)
            for (int k = r; k < r + 4; ++k)
                to[size_t(c) * rows + k] = from[size_t(k) * cols + c];
    }
#endif
    for (; r < rows; ++r)
        for (int c = 0; c < cols; ++c)
            to[size_t(c) * rows + r] = from[size_t(r) * cols + c];
}

#ifdef DRAWLUME_BLUR_AVX2
// The eight lanes in one register.
DRAWLUME_AVX2 void boxBlurLanesAVX2(const Lanes* __restrict in, Lanes* __restrict out, int w, int r, float scale)
{
    const float* __restrict i0 = reinterpret_cast<const float*>(in);
    float* __restrict o0 = reinterpret_cast<float*>(out);
    __m256 acc = _mm256_setzero_ps();
    const __m256 f = _mm256_set1_ps(scale);
    for (int i = -r; i < r; ++i)
        acc = _mm256_add_ps(acc, _mm256_loadu_ps(i0 + ptrdiff_t(i) * kLanes));
    for (int x = 0; x < w; ++x) {
        acc = _mm256_add_ps(acc, _mm256_loadu_ps(i0 + ptrdiff_t(x + r) * kLanes));
        _mm256_storeu_ps(o0 + ptrdiff_t(x) * kLanes, _mm256_mul_ps(acc, f));
        acc = _mm256_sub_ps(acc, _mm256_loadu_ps(i0 + ptrdiff_t(x - r) * kLanes));
    }
}
#endif

#ifdef DRAWLUME_BLUR_AVX2
// Three box passes of radii r[0 … 2] along G blocks of rows side by side
// (as many rows as Vec has lanes: element x of a block is those rows'
// pixels x), block g from a[g] through b[g] and c[g] into d[g],
// interleaved: the second pass runs r[1] elements behind the first, the
// third r[1] + r[2] behind, so that the running sums advance together
// rather than each waiting on its own last addition (with two blocks, six
// sums are in flight). Every element gets the additions of boxBlurLanes in
// the same order; b and c need clear margins of r[1] and r[2] elements as
// a does of r[0]. Written on plain vectors and inlined into the
// instruction set's entry below (no multiply may be fused with an add).
template <class Vec, int G>
__attribute__((always_inline)) inline void boxBlur3Lanes(float* const a[G], float* const b[G], float* const c[G],
                                                         float* const d[G], int w, const int r[3])
{
#ifdef __clang__
#pragma clang fp contract(off)
#endif
    constexpr ptrdiff_t lanes = ptrdiff_t(sizeof(Vec) / sizeof(float));
    const auto at = [](auto* p, ptrdiff_t element) -> auto& { return vectorAt<Vec>(p + element * lanes); };
    const float* __restrict in[G];
    float* __restrict t1[G];
    float* __restrict t2[G];
    float* __restrict out[G];
    for (int g = 0; g < G; ++g) {
        in[g] = a[g];
        t1[g] = b[g];
        t2[g] = c[g];
        out[g] = d[g];
    }
    const int r0 = r[0], r1 = r[1], r2 = r[2];
    const Vec zero = {};
    const Vec f0 = zero + 1.0f / float(2 * r0 + 1), f1 = zero + 1.0f / float(2 * r1 + 1),
              f2 = zero + 1.0f / float(2 * r2 + 1);
    Vec s0[G], s1[G], s2[G];
    for (int g = 0; g < G; ++g) {
        s0[g] = s1[g] = s2[g] = zero;
        for (int i = -r0; i < r0; ++i)
            s0[g] = s0[g] + at(in[g], i).v;
    }
    // The element each pass wrote last, still in a register: the next
    // pass takes it at once (a load of it would wait for its store).
    Vec v0[G], v1[G];
    for (int t = 0; t < w + r1 + r2; ++t) {
        if (t < w)
            for (int g = 0; g < G; ++g) {
                s0[g] = s0[g] + at(in[g], t + r0).v;
                v0[g] = s0[g] * f0;
                at(t1[g], t).v = v0[g];
                s0[g] = s0[g] - at(in[g], t - r0).v;
            }
        // The second pass starts once the first has written t1[r1 − 1].
        if (t == r1)
            for (int g = 0; g < G; ++g)
                for (int i = -r1; i < r1; ++i)
                    s1[g] = s1[g] + at(t1[g], i).v;
        const int x1 = t - r1;
        if (x1 >= 0 && x1 < w)
            for (int g = 0; g < G; ++g) {
                // t1[x1 + r1] = t1[t]: written just now, or the margin.
                s1[g] = s1[g] + (t < w ? v0[g] : at(t1[g], t).v);
                v1[g] = s1[g] * f1;
                at(t2[g], x1).v = v1[g];
                s1[g] = s1[g] - at(t1[g], x1 - r1).v;
            }
        if (t == r1 + r2)
            for (int g = 0; g < G; ++g)
                for (int i = -r2; i < r2; ++i)
                    s2[g] = s2[g] + at(t2[g], i).v;
        const int x2 = x1 - r2;
        if (x2 >= 0)
            for (int g = 0; g < G; ++g) {
                // t2[x2 + r2] = t2[x1]: written just now, or the margin.
                s2[g] = s2[g] + (x1 < w ? v1[g] : at(t2[g], x1).v);
                at(out[g], x2).v = s2[g] * f2;
                s2[g] = s2[g] - at(t2[g], x2 - r2).v;
            }
    }
}

// (Sixteen rows a vector with AVX-512 measured no faster.)
template <int G>
DRAWLUME_AVX2 void boxBlur3LanesAVX2(float* const a[G], float* const b[G], float* const c[G], float* const d[G], int w,
                                     const int r[3])
{
    boxBlur3Lanes<Lanes, G>(a, b, c, d, w, r);
}

// The transpose of an 8 × 8 block of floats (rows `fromStride` apart) into
// rows `toStride` apart.
DRAWLUME_AVX2 inline void transpose8x8AVX2(const float* __restrict from, size_t fromStride, float* __restrict to,
                                           size_t toStride)
{
    __m256 r[8], t[8];
    for (int k = 0; k < 8; ++k)
        r[k] = _mm256_loadu_ps(from + k * fromStride);
    for (int k = 0; k < 8; k += 2) {
        t[k] = _mm256_unpacklo_ps(r[k], r[k + 1]);
        t[k + 1] = _mm256_unpackhi_ps(r[k], r[k + 1]);
    }
    for (int k = 0; k < 8; k += 4) {
        r[k] = _mm256_shuffle_ps(t[k], t[k + 2], _MM_SHUFFLE(1, 0, 1, 0));
        r[k + 1] = _mm256_shuffle_ps(t[k], t[k + 2], _MM_SHUFFLE(3, 2, 3, 2));
        r[k + 2] = _mm256_shuffle_ps(t[k + 1], t[k + 3], _MM_SHUFFLE(1, 0, 1, 0));
        r[k + 3] = _mm256_shuffle_ps(t[k + 1], t[k + 3], _MM_SHUFFLE(3, 2, 3, 2));
    }
    for (int k = 0; k < 4; ++k) {
        _mm256_storeu_ps(to + k * toStride, _mm256_permute2f128_ps(r[k], r[k + 4], 0x20));
        _mm256_storeu_ps(to + (k + 4) * toStride, _mm256_permute2f128_ps(r[k], r[k + 4], 0x31));
    }
}

// A strip of columns walked down by boxBlur3ColumnsAVX2: its three running
// sums, and the rows each pass hands on to the next (2r + 2 of them each).
struct ColumnStrip {
    float* sums = nullptr;  // 3 × the strip's width
    float* ring = nullptr;  // columnRingRows(r[1]) + columnRingRows(r[2]) rows of the strip's width
};

// Rows a pass of radius r hands on are kept in a ring of at least 2r + 2
// rows, a power of two (found by a mask, not a division).
inline int columnRingRows(int r) { return int(std::bit_ceil(unsigned(2 * r + 2))); }

// Three box passes of radii r[0 … 2] down V vectors of columns (Vec: eight
// or sixteen lanes) from column x of a part h rows high, its rows blurred
// along x held in a ring of `planeRows` rows, a power of two (`stride`
// floats apart; row j in slot j mod planeRows), steps t0 … t1 − 1: at step
// t the first pass takes row t + r[0], the second its row t − r[1], the
// third t − r[1] − r[2], written as 8-bit values (rows firstRow … endRow − 1
// of out, columns from … to − 1 of the part). Every element gets the
// additions the row-by-row passes give it, in the same order: a pass's sum
// takes row y + r and lets row y − r − 1 go as acc + (in − gone), its first
// row takes rows 0 … r one by one, and it hands on its sum times its scale.
// The sums stay in registers down the steps and are kept in the strip
// between calls. Written once on plain vectors, and inlined into each
// instruction set's entry below: no multiply may be fused with an add, or
// the bytes would change.
template <class Vec, int V>
__attribute__((always_inline)) inline void boxBlur3Columns(const float* plane, size_t stride, int planeRows, int h,
                                                           int x, const int r[3], ColumnStrip strip, int t0, int t1,
                                                           int firstRow, int endRow, float lastScale, float gain,
                                                           unsigned char* out, int outStride, int from, int to)
{
#ifdef __clang__
#pragma clang fp contract(off)
#endif
    constexpr int lanes = int(sizeof(Vec) / sizeof(float)), n = V * lanes;
    typedef typename LaneTypes<Vec>::Ints Ints;
    typedef typename LaneTypes<Vec>::Bytes Bytes;
    const auto load = [](const float* p) -> const UnalignedVector<Vec>& { return vectorAt<Vec>(p); };
    const auto slot = [](float* p) -> UnalignedVector<Vec>& { return vectorAt<Vec>(p); };
    const Vec zero = {};
    const Vec scale[3] = {zero + 1.0f / float(2 * r[0] + 1), zero + 1.0f / float(2 * r[1] + 1), zero + lastScale};
    const int ringRows[2] = {columnRingRows(r[1]), columnRingRows(r[2])};
    float* const ring[2] = {strip.ring, strip.ring + size_t(ringRows[0]) * n};
    // One array per pass, each kept in registers (the pass is known where
    // the steps below are inlined).
    Vec acc0[V], acc1[V], acc2[V];
    for (int v = 0; v < V; ++v) {
        acc0[v] = load(strip.sums + v * lanes).v;
        acc1[v] = load(strip.sums + n + v * lanes).v;
        acc2[v] = load(strip.sums + 2 * n + v * lanes).v;
    }
    const auto inputRow = [&](int pass, int j) -> const float* {
        return pass == 0 ? plane + size_t(j & (planeRows - 1)) * stride + x
                         : ring[pass - 1] + size_t(j & (ringRows[pass - 1] - 1)) * n;
    };
    // Step y of pass i: its sum for output row y.
    const auto step = [&](Vec(&acc)[V], int i, int y) __attribute__((always_inline)) {
        const int ri = r[i];
        if (y == 0) {
            for (int j = 0; j <= std::min(ri, h - 1); ++j) {
                const float* in = inputRow(i, j);
                for (int v = 0; v < V; ++v)
                    acc[v] = acc[v] + load(in + v * lanes).v;
            }
            return;
        }
        const float* gone = y - ri - 1 >= 0 ? inputRow(i, y - ri - 1) : nullptr;
        if (y + ri <= h - 1) {
            const float* in = inputRow(i, y + ri);
            if (gone)
                for (int v = 0; v < V; ++v)
                    acc[v] = acc[v] + (load(in + v * lanes).v - load(gone + v * lanes).v);
            else
                for (int v = 0; v < V; ++v)
                    acc[v] = acc[v] + load(in + v * lanes).v;
        } else if (gone) {
            for (int v = 0; v < V; ++v)
                acc[v] = acc[v] - load(gone + v * lanes).v;
        }
    };
    // Pass i hands its row y on to pass i + 1.
    const auto handOn = [&](const Vec(&acc)[V], int i, int y) __attribute__((always_inline)) {
        float* into = ring[i] + size_t(y & (ringRows[i] - 1)) * n;
        for (int v = 0; v < V; ++v)
            slot(into + v * lanes).v = acc[v] * scale[i];
    };
    const int end1 = std::min(endRow - 1 + r[2], h - 1), end0 = std::min(end1 + r[1], h - 1);
    const Vec one = zero + 1.0f, g = zero + gain, half = zero + 0.5f;
    const bool whole = from == x && to == x + n;
    for (int t = t0; t < t1; ++t) {
        if (t <= end0) {
            step(acc0, 0, t);
            handOn(acc0, 0, t);
        }
        const int y1 = t - r[1];
        if (y1 >= 0 && y1 <= end1) {
            step(acc1, 1, y1);
            handOn(acc1, 1, y1);
        }
        const int y2 = y1 - r[2];
        if (y2 < 0)
            continue;
        step(acc2, 2, y2);
        if (y2 < firstRow)
            continue;
        unsigned char bytes[n];
        unsigned char* const row = out + size_t(y2) * outStride;
        unsigned char* const into = whole ? row + x : bytes;
        for (int v = 0; v < V; ++v) {
            // Clamped to 0 … 1 as max and min do (the first operand where
            // the comparison holds), then scaled and truncated: 0 … 255.
            Vec m = acc2[v] * scale[2];
            m = m > zero ? m : zero;
            m = m < one ? m : one;
            Vec q = m * g;
            q = q + half;
            const Bytes b = __builtin_convertvector(__builtin_convertvector(q, Ints), Bytes);
            std::memcpy(into + v * lanes, &b, sizeof b);
        }
        if (!whole)
            for (int c = from; c < to; ++c)
                row[c] = bytes[c - x];
    }
    for (int v = 0; v < V; ++v) {
        slot(strip.sums + v * lanes).v = acc0[v];
        slot(strip.sums + n + v * lanes).v = acc1[v];
        slot(strip.sums + 2 * n + v * lanes).v = acc2[v];
    }
}

// The strips with eight lanes a vector (AVX2) and with sixteen (AVX-512).
template <int V>
DRAWLUME_AVX2 void boxBlur3ColumnsAVX2(const float* plane, size_t stride, int planeRows, int h, int x,
                                       const int r[3], ColumnStrip strip, int t0, int t1, int firstRow, int endRow,
                                       float lastScale, float gain, unsigned char* out, int outStride, int from, int to)
{
    boxBlur3Columns<Lanes, V>(plane, stride, planeRows, h, x, r, strip, t0, t1, firstRow, endRow, lastScale, gain, out,
                              outStride, from, to);
}
#ifdef DRAWLUME_BLUR_AVX512
template <int V>
DRAWLUME_AVX512 void boxBlur3ColumnsAVX512(const float* plane, size_t stride, int planeRows, int h, int x,
                                           const int r[3], ColumnStrip strip, int t0, int t1, int firstRow,
                                           int endRow, float lastScale, float gain, unsigned char* out, int outStride,
                                           int from, int to)
{
    boxBlur3Columns<Lanes16, V>(plane, stride, planeRows, h, x, r, strip, t0, t1, firstRow, endRow, lastScale, gain,
                                out, outStride, from, to);
}
#endif

// transposeFloats for eight rows of `cols` floats (`rowStride` apart) into
// their side-by-side layout (toLanes), or back.
DRAWLUME_AVX2 void transposeEightRowsAVX2(const float* __restrict from, int cols, float* __restrict to, bool toLanes,
                                          size_t rowStride)
{
    int c = 0;
    for (; c + 8 <= cols; c += 8) {
        if (toLanes)
            transpose8x8AVX2(from + c, rowStride, to + size_t(c) * kLanes, kLanes);
        else
            transpose8x8AVX2(from + size_t(c) * kLanes, kLanes, to + c, rowStride);
    }
    for (; c < cols; ++c)
        for (int k = 0; k < kLanes; ++k) {
            if (toLanes)
                to[size_t(c) * kLanes + k] = from[size_t(k) * rowStride + c];
            else
                to[size_t(k) * rowStride + c] = from[size_t(c) * kLanes + k];
        }
}
#endif

void boxBlurLanes(const Lanes* __restrict in, Lanes* __restrict out, int w, int r)
{
    const float scale = 1.0f / float(2 * r + 1);
#ifdef DRAWLUME_BLUR_AVX2
    if (blurUsesAVX2()) {
        boxBlurLanesAVX2(in, out, w, r, scale);
        return;
    }
#endif
#ifdef __SSE2__
    // Spelt out: the generic vector code keeps the sums in memory.
    const float* __restrict i0 = reinterpret_cast<const float*>(in);
    float* __restrict o0 = reinterpret_cast<float*>(out);
    __m128 lo = _mm_setzero_ps(), hi = _mm_setzero_ps();
    const __m128 f = _mm_set1_ps(scale);
    for (int i = -r; i < r; ++i) {
        lo = _mm_add_ps(lo, _mm_loadu_ps(i0 + ptrdiff_t(i) * kLanes));
        hi = _mm_add_ps(hi, _mm_loadu_ps(i0 + ptrdiff_t(i) * kLanes + 4));
    }
    for (int x = 0; x < w; ++x) {
        const float* enter = i0 + ptrdiff_t(x + r) * kLanes;
        const float* leave = i0 + ptrdiff_t(x - r) * kLanes;
        lo = _mm_add_ps(lo, _mm_loadu_ps(enter));
        hi = _mm_add_ps(hi, _mm_loadu_ps(enter + 4));
        _mm_storeu_ps(o0 + ptrdiff_t(x) * kLanes, _mm_mul_ps(lo, f));
        _mm_storeu_ps(o0 + ptrdiff_t(x) * kLanes + 4, _mm_mul_ps(hi, f));
        lo = _mm_sub_ps(lo, _mm_loadu_ps(leave));
        hi = _mm_sub_ps(hi, _mm_loadu_ps(leave + 4));
    }
#else
    Lanes acc = {};
    for (int i = -r; i < r; ++i)
        acc += in[i];
    for (int x = 0; x < w; ++x) {
        acc += in[x + r];
        out[x] = acc * scale;
        acc -= in[x - r];
    }
#endif
}

// The Gaussian's weights w[−r … r] along eight rows stored side by side
// (as for boxBlurLanes).
void kernelLanes(const Lanes* __restrict in, Lanes* __restrict out, int w, const float* weights, int r)
{
#ifdef __SSE2__
    const float* __restrict i0 = reinterpret_cast<const float*>(in);
    float* __restrict o0 = reinterpret_cast<float*>(out);
    // The kernel is symmetric: pixels at ±j share one product.
    __m128 f[kMaxGaussianReach + 1];
    for (int j = 0; j <= r; ++j)
        f[j] = _mm_set1_ps(weights[j]);
    for (int x = 0; x < w; ++x) {
        const float* at = i0 + ptrdiff_t(x) * kLanes;
        __m128 lo = _mm_mul_ps(f[0], _mm_loadu_ps(at)), hi = _mm_mul_ps(f[0], _mm_loadu_ps(at + 4));
        for (int j = 1; j <= r; ++j) {
            const float* before = at - ptrdiff_t(j) * kLanes;
            const float* after = at + ptrdiff_t(j) * kLanes;
            lo = _mm_add_ps(lo, _mm_mul_ps(f[j], _mm_add_ps(_mm_loadu_ps(before), _mm_loadu_ps(after))));
            hi = _mm_add_ps(hi, _mm_mul_ps(f[j], _mm_add_ps(_mm_loadu_ps(before + 4), _mm_loadu_ps(after + 4))));
        }
        _mm_storeu_ps(o0 + ptrdiff_t(x) * kLanes, lo);
        _mm_storeu_ps(o0 + ptrdiff_t(x) * kLanes + 4, hi);
    }
#else
    for (int x = 0; x < w; ++x) {
        Lanes acc = {};
        for (int j = -r; j <= r; ++j)
            acc += in[x + j] * weights[j];
        out[x] = acc;
    }
#endif
}

// Gaussian blur of a planeWidth × planeHeight coverage plane by three box
// passes each way, into 8-bit values scaled by `gain` (rows `outStride`
// apart); the cost does not depend on the radius. loadPlaneRow(y, x, n,
// line) writes the coverage (0 to 1) of row y's pixels x … x + n − 1 into
// line.
//
// Only the pixels of `window` are written (at their place in out), and only
// the plane within the blur's reach of it is read: the other pixels of out
// are left as they are.
//
// The whole blur streams through the rows once, on buffers that stay in
// cache: eight rows at a time are loaded and blurred along x side by side;
// down the columns each box pass keeps a running sum per column and a ring
// of the rows its window covers, pulling rows from the pass before it as it
// needs them.
template <class LoadRow>
void blurAlpha(LoadRow&& loadPlaneRow, unsigned char* out, int outStride, int planeWidth, int planeHeight,
               double sigma, float gain, IRect window)
{
    window = window.intersected({0, 0, planeWidth, planeHeight});
    if (window.empty())
        return;
    // min/max rather than clamp, so that the conversions vectorise.
    const auto toByte = [gain](float v) {
        return (unsigned char)(int(std::min(std::max(v, 0.0f), 1.0f) * gain + 0.5f));
    };
    BlurScratch& s = blurScratch();
#ifdef DRAWLUME_BLUR_AVX2
    const bool avx2 = blurUsesAVX2();
#endif
#ifdef DRAWLUME_BLUR_AVX512
    const bool avx512 = blurUsesAVX512();
#endif
    if (sigma < 0.2) {
        s.line.resize(size_t(window.w));
        for (int y = window.y; y < window.y + window.h; ++y) {
            loadPlaneRow(y, window.x, window.w, s.line.data());
            unsigned char* o = out + size_t(y) * outStride + window.x;
            for (int x = 0; x < window.w; ++x)
                o[x] = toByte(s.line[size_t(x)]);
        }
        return;
    }
    // Narrow blurs (boxes of one or three pixels are far from a Gaussian
    // of the same deviation, their tails are cut off) take the Gaussian's
    // own weights out to 3σ, each way once; wider ones three box passes.
    const bool gaussian = sigma < kBoxBlurFrom;
    const int reach = gaussian ? int(std::ceil(3 * sigma)) : 0;
    std::vector<float>& weights = s.weights;
    weights.assign(size_t(2 * reach + 1), 0.0f);
    if (gaussian) {
        double sum = 0;
        for (int j = -reach; j <= reach; ++j)
            sum += std::exp(-j * j / (2 * sigma * sigma));
        for (int j = -reach; j <= reach; ++j)
            weights[size_t(j + reach)] = float(std::exp(-j * j / (2 * sigma * sigma)) / sum);
    }
    int boxes[3] = {1, 1, 1};
    if (!gaussian)
        boxesForGauss(sigma, boxes);
    // Passes of radius 0 change nothing and are left out.
    int radii[3], passes = 0, pad = reach;
    for (int b : boxes)
        if ((b - 1) / 2 > 0) {
            radii[passes++] = (b - 1) / 2;
            pad = std::max(pad, (b - 1) / 2);
        }
    // The part of the plane blurred: the window and the plane's pixels the
    // passes reach from it (beyond the plane is clear). Below, w × h and
    // rows and columns are those of that part.
    int margin = reach;
    for (int i = 0; i < passes; ++i)
        margin += radii[i];
    const int ox = std::max(0, window.x - margin), oy = std::max(0, window.y - margin);
    const int w = std::min(planeWidth, window.x + window.w + margin) - ox;
    const int h = std::min(planeHeight, window.y + window.h + margin) - oy;
    const auto loadRow = [&](int y, float* line) { loadPlaneRow(oy + y, ox, w, line); };
    // The window's rows and columns in the part.
    const int firstRow = window.y - oy, endRow = firstRow + window.h;
    const int firstColumn = window.x - ox;
    // Along the rows: a block of eight rows side by side, clear margins of
    // `pad` elements on both sides.
    // Where the three box passes run together, two such blocks are blurred
    // side by side, so that twice the running sums are in flight; each
    // block's buffers follow the other's.
#ifdef DRAWLUME_BLUR_AVX2
    const bool paired = avx2 && passes == 3 && !gaussian;
#else
    const bool paired = false;
#endif
    const int groups = paired ? 2 : 1, blockRows = groups * kLanes;
    const size_t laneCount = size_t(w + 2 * pad);
    // Only the margins need clearing: every pass writes the whole middle
    // before anything reads it.
    for (std::vector<float>* buffer : {&s.across, &s.spare, &s.between, &s.result}) {
        buffer->resize(size_t(groups) * laneCount * kLanes);
        for (int g = 0; g < groups; ++g) {
            float* const first = buffer->data() + size_t(g) * laneCount * kLanes;
            std::fill_n(first, size_t(pad) * kLanes, 0.0f);
            std::fill_n(first + size_t(pad + w) * kLanes, size_t(pad) * kLanes, 0.0f);
        }
    }
    // Block g's first element in a buffer.
    const auto group = [&](std::vector<float>& buffer, int g) {
        return buffer.data() + (size_t(g) * laneCount + pad) * kLanes;
    };
    Lanes* const between = reinterpret_cast<Lanes*>(group(s.between, 0));
    Lanes* const result = reinterpret_cast<Lanes*>(group(s.result, 0));
    Lanes* const across = reinterpret_cast<Lanes*>(group(s.across, 0));
    Lanes* const spare = reinterpret_cast<Lanes*>(group(s.spare, 0));
    // The box passes, then the Gaussian's weights where they apply, along n
    // elements of eight lanes, back and forth between the two buffers;
    // answers the one that holds the result.
    // (Two more buffers, when given, let the three box passes run together:
    // the one between the second and third pass, and the result.)
    const auto blurLanes = [&](Lanes* from, Lanes* into, int n, Lanes* between = nullptr, Lanes* result = nullptr) {
#ifdef DRAWLUME_BLUR_AVX2
        if (between && avx2 && passes == 3 && !gaussian) {
            const auto floats = [](Lanes* p) { return reinterpret_cast<float*>(p); };
            float* const a[1] = {floats(from)}, *const b[1] = {floats(into)}, *const c[1] = {floats(between)},
                         *const d[1] = {floats(result)};
            boxBlur3LanesAVX2<1>(a, b, c, d, n, radii);
            return result;
        }
#endif
        for (int i = 0; i < passes; ++i) {
            boxBlurLanes(from, into, n, radii[i]);
            std::swap(from, into);
        }
        if (gaussian) {
            kernelLanes(from, into, n, weights.data() + reach, reach);
            std::swap(from, into);
        }
        return from;
    };
    // The block's rows one after the other, as loaded and once blurred.
    s.line.resize(size_t(w) * size_t(blockRows));
    float* const rows = s.line.data();
    // Rows y … y + blockRows − 1 of the part blurred along x, into `into`
    // (rows `intoStride` apart; rows past the part are clear).
    const auto blockAcross = [&](int y, float* into, size_t intoStride) {
        for (int k = 0; k < blockRows; ++k) {
            if (y + k < h)
                loadRow(y + k, rows + size_t(k) * w);
            else
                std::fill(rows + size_t(k) * w, rows + size_t(k + 1) * w, 0.0f);
        }
#ifdef DRAWLUME_BLUR_AVX2
        if (paired) {
            float* const from[2] = {group(s.across, 0), group(s.across, 1)};
            float* const step[2] = {group(s.spare, 0), group(s.spare, 1)};
            float* const mid[2] = {group(s.between, 0), group(s.between, 1)};
            float* const done[2] = {group(s.result, 0), group(s.result, 1)};
            for (int g = 0; g < 2; ++g)
                transposeEightRowsAVX2(rows + size_t(g) * kLanes * w, w, from[g], true, size_t(w));
            boxBlur3LanesAVX2<2>(from, step, mid, done, w, radii);
            for (int g = 0; g < 2; ++g)
                transposeEightRowsAVX2(done[g], w, into + size_t(g) * kLanes * intoStride, false, intoStride);
            return;
        }
        if (avx2) {
            transposeEightRowsAVX2(rows, w, reinterpret_cast<float*>(across), true, size_t(w));
            transposeEightRowsAVX2(reinterpret_cast<const float*>(blurLanes(across, spare, w, between, result)), w,
                                   into, false, intoStride);
            return;
        }
#endif
        transposeFloats(rows, kLanes, w, reinterpret_cast<float*>(across));
        const float* blurred = reinterpret_cast<const float*>(blurLanes(across, spare, w, between, result));
        if (intoStride == size_t(w)) {
            transposeFloats(blurred, w, kLanes, into);
        } else {
            transposeFloats(blurred, w, kLanes, rows);
            for (int k = 0; k < kLanes; ++k)
                std::copy_n(rows + size_t(k) * w, w, into + size_t(k) * intoStride);
        }
    };
    int blockStart = -blockRows;
    const auto rowAcross = [&](int y, float* __restrict to) {
        if (y >= blockStart + blockRows) {
            blockStart = y;
            blockAcross(y, rows, size_t(w));
        }
        std::copy_n(rows + size_t(y - blockStart) * w, w, to);
    };

    if (w <= kNarrowPart && h <= kNarrowPartHeight) {
        // A narrow part (a side of a shadow whose middle is hidden): all its
        // rows are blurred across first, then its columns down, eight side
        // by side as along the rows; row by row, the passes below would
        // spend more on each row than on its few pixels.
        s.plane.resize(size_t(w) * size_t(h));
        float* const plane = s.plane.data();
        for (int y = 0; y < h; ++y)
            rowAcross(y, plane + size_t(y) * w);
        const size_t columnCount = size_t(h + 2 * pad);
        s.down.assign(columnCount * kLanes, 0.0f);
        s.downSpare.assign(columnCount * kLanes, 0.0f);
        Lanes* const down = reinterpret_cast<Lanes*>(s.down.data()) + pad;
        Lanes* const downSpare = reinterpret_cast<Lanes*>(s.downSpare.data()) + pad;
        const int endColumn = firstColumn + window.w;
        for (int c0 = 0; c0 < w; c0 += kLanes) {
            const int k = std::min(kLanes, w - c0);
            const int xa = std::max(c0, firstColumn), xb = std::min(c0 + k, endColumn);
            if (xa >= xb)
                continue;
            for (int y = 0; y < h; ++y) {
                float* __restrict to = reinterpret_cast<float*>(down + y);
                const float* __restrict from = plane + size_t(y) * w + c0;
                if (k == kLanes) {
                    std::memcpy(to, from, sizeof(Lanes));
                } else {
                    for (int j = 0; j < kLanes; ++j)
                        to[j] = j < k ? from[j] : 0.0f;
                }
            }
            const Lanes* from = blurLanes(down, downSpare, h);
            for (int y = firstRow; y < endRow; ++y) {
                const float* __restrict v = reinterpret_cast<const float*>(from + y) - c0;
                unsigned char* __restrict o = out + size_t(oy + y) * outStride + ox;
                for (int x = xa; x < xb; ++x)
                    o[x] = toByte(v[x]);
            }
        }
        return;
    }
#ifdef DRAWLUME_BLUR_AVX2
    // The three box passes down the columns, strip by strip: as each block
    // of rows is blurred along x, every strip of columns takes the steps
    // those rows allow, its running sums in registers for the block. The
    // same sums in the same order as the row-by-row passes below, for a
    // fraction of their loads and stores.
    const size_t planeStride = (size_t(w) + kLanes - 1) / kLanes * kLanes;
    if (paired && 2 * radii[0] + 1 < blockRows) {
        // The rows blurred along x, two blocks of them at a time (the
        // passes look back 2r + 1 rows at most, fewer than a block; the
        // ring's rows are a power of two).
        const int planeRows = 2 * blockRows;
        s.plane.resize(planeStride * size_t(planeRows));
        float* const plane = s.plane.data();
        for (int y = 0; y < planeRows; ++y)
            std::fill(plane + size_t(y) * planeStride + w, plane + size_t(y + 1) * planeStride, 0.0f);
        // The strips of columns the window takes, each with its sums and
        // rings: 32 columns wide, 64 with AVX-512 (the steps' bookkeeping
        // is shared by more columns).
#ifdef DRAWLUME_BLUR_AVX512
        const int strip = avx512 ? 8 * kLanes : 4 * kLanes;
#else
        const int strip = 4 * kLanes;
#endif
        const int endColumn = firstColumn + window.w;
        const int stripFrom = firstColumn / kLanes * kLanes;
        const size_t ringRowsPerColumn = size_t(columnRingRows(radii[1]) + columnRingRows(radii[2]));
        const size_t strips = (size_t(endColumn - stripFrom) + strip - 1) / strip;
        s.sums.assign(strips * 3 * size_t(strip), 0.0f);
        s.rings.resize(strips * ringRowsPerColumn * size_t(strip));
        unsigned char* const part = out + size_t(oy) * outStride + ox;
        const float lastScale = 1.0f / float(2 * radii[2] + 1);
        // Steps run once the rows they take are blurred along x.
        const int lastStep = endRow - 1 + radii[1] + radii[2];
        int stepsDone = 0;
        for (int y = 0; stepsDone <= lastStep; y += blockRows) {
            int stepsTo = lastStep + 1;
            if (y < h) {
                blockAcross(y, plane + size_t(y % planeRows) * planeStride, planeStride);
                if (y + blockRows < h)
                    stepsTo = std::min(stepsTo, y + blockRows - radii[0]);
            }
            // Columns c … c + width − 1, their share of the sums and rings
            // (the plane's rows are padded to whole vectors of eight).
            const auto piece = [&](int c, int width) {
                const size_t at = size_t(c - stripFrom);
                const ColumnStrip sums{s.sums.data() + at * 3, s.rings.data() + at * ringRowsPerColumn};
                const int from = std::max(c, firstColumn), to = std::min(c + width, endColumn);
                auto* columns = width == 32 ? boxBlur3ColumnsAVX2<4>
                    : width == 16           ? boxBlur3ColumnsAVX2<2>
                                            : boxBlur3ColumnsAVX2<1>;
#ifdef DRAWLUME_BLUR_AVX512
                if (avx512 && width >= 16)
                    columns = width == 64 ? boxBlur3ColumnsAVX512<4>
                        : width == 32     ? boxBlur3ColumnsAVX512<2>
                                          : boxBlur3ColumnsAVX512<1>;
#endif
                columns(plane, planeStride, planeRows, h, c, radii, sums, stepsDone, stepsTo, firstRow, endRow,
                        lastScale, gain, part, outStride, from, to);
            };
            for (int c = stripFrom; c < endColumn;) {
                // A whole strip, or the last few columns in pieces of
                // sixteen or eight.
                int width = strip;
                while (width > kLanes && size_t(c + width) > planeStride)
                    width /= 2;
                piece(c, width);
                c += width;
            }
            stepsDone = std::max(stepsDone, stepsTo);
        }
        return;
    }
#endif
    // Down the columns. Pass i's running sums, and its ring of the 2r + 2
    // input rows its window spans: row j of its input sits in slot j mod
    // (2r + 2).
    struct Pass {
        int r = 0, ringRows = 0, added = 0;
        float* ring = nullptr;
        float* sums = nullptr;
    };
    Pass down[3];
    size_t ringRows = 0;
    for (int i = 0; i < passes; ++i)
        ringRows += size_t(2 * radii[i] + 2);
    s.rings.resize(ringRows * size_t(w));
    s.sums.assign(size_t(passes) * size_t(w), 0.0f);
    {
        float* ring = s.rings.data();
        for (int i = 0; i < passes; ++i) {
            down[i].r = radii[i];
            down[i].ringRows = 2 * radii[i] + 2;
            down[i].ring = ring;
            down[i].sums = s.sums.data() + size_t(i) * size_t(w);
            ring += size_t(down[i].ringRows) * size_t(w);
        }
    }
    // Output row y of pass i (rows asked for in order), as its column sums
    // and the scale that makes them means.
    const auto sumsOf = [&](auto&& self, int i, int y) -> const float* {
        Pass& p = down[i];
        float* __restrict acc = p.sums;
        // The window of row y no longer covers row y − r − 1, and reaches
        // row y + r; rows come in in order. Taking a row in and letting one
        // go is one sweep.
        const float* __restrict gone =
            y - p.r - 1 >= 0 ? p.ring + size_t((y - p.r - 1) % p.ringRows) * size_t(w) : nullptr;
        for (const int last = std::min(y + p.r, h - 1); p.added <= last; ++p.added) {
            float* __restrict slot = p.ring + size_t(p.added % p.ringRows) * size_t(w);
            if (i == 0) {
                rowAcross(p.added, slot);
#ifdef DRAWLUME_BLUR_AVX2
                if (avx2)
                    addRowDifferenceAVX2(acc, slot, gone, w);
                else
#endif
                    addRowDifference(acc, slot, gone, w);
            } else {
                const float* __restrict sums = self(self, i - 1, p.added);
                const float scale = 1.0f / float(2 * down[i - 1].r + 1);
#ifdef DRAWLUME_BLUR_AVX2
                if (avx2)
                    addScaledRowAVX2(acc, slot, sums, scale, gone, w);
                else
#endif
                    addScaledRow(acc, slot, sums, scale, gone, w);
            }
            gone = nullptr;
        }
        if (gone)
            for (int x = 0; x < w; ++x)
                acc[x] -= gone[x];
        return p.sums;
    };

    // Row y of the part, the window's columns of it.
    const auto writeBytes = [&](int y, const float* __restrict values, float scale) {
        unsigned char* __restrict o = out + size_t(oy + y) * outStride + window.x;
        values += firstColumn;
        const int w = window.w;
        int x = 0;
#ifdef __SSE2__
        // Sixteen at a time (compilers leave the narrowing to bytes scalar).
        const __m128 zero = _mm_setzero_ps(), one = _mm_set1_ps(1.0f), f = _mm_set1_ps(scale);
        const __m128 g = _mm_set1_ps(gain), half = _mm_set1_ps(0.5f);
        const auto quad = [&](int at) {
            const __m128 v = _mm_min_ps(_mm_max_ps(_mm_mul_ps(_mm_loadu_ps(values + at), f), zero), one);
            return _mm_cvttps_epi32(_mm_add_ps(_mm_mul_ps(v, g), half));
        };
        for (; x + 16 <= w; x += 16) {
            const __m128i lo = _mm_packs_epi32(quad(x), quad(x + 4)), hi = _mm_packs_epi32(quad(x + 8), quad(x + 12));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(o + x), _mm_packus_epi16(lo, hi));
        }
#endif
        for (; x < w; ++x)
            o[x] = toByte(values[x] * scale);
    };
    if (gaussian) {
        // Down the columns: a ring of the 2 × reach + 1 rows the kernel
        // spans; row j in slot j mod (2 × reach + 1).
        const int span = 2 * reach + 1;
        s.rings.resize(size_t(span + 2) * size_t(w));
        float* const sum = s.rings.data() + size_t(span) * size_t(w);
        float* const zero = sum + w;
        std::fill(zero, zero + w, 0.0f);
        // Along each row, the same weights straight on the row as loaded
        // (between clear margins), four pixels at a time: each pixel is
        // weighted on its own, so the rows need not be laid side by side.
        s.paddedLine.assign(size_t(w + 2 * reach), 0.0f);
        float* const padded = s.paddedLine.data() + reach;
        const auto gaussianRow = [&](int y, float* __restrict to) {
            loadRow(y, padded);
            const float* __restrict p = padded;
            int x = 0;
#ifdef DRAWLUME_BLUR_AVX2
            if (avx2) {
                withReach<RowTaps>(reach, p, to, 0, w, weights.data() + reach);
                return;
            }
#endif
#ifdef __SSE2__
            __m128 f[kMaxGaussianReach + 1];
            for (int j = 0; j <= reach; ++j)
                f[j] = _mm_set1_ps(weights[size_t(reach + j)]);
            for (; x + 4 <= w; x += 4) {
                __m128 v = _mm_mul_ps(f[0], _mm_loadu_ps(p + x));
                for (int j = 1; j <= reach; ++j)
                    v = _mm_add_ps(v, _mm_mul_ps(f[j], _mm_add_ps(_mm_loadu_ps(p + x - j), _mm_loadu_ps(p + x + j))));
                _mm_storeu_ps(to + x, v);
            }
#endif
            for (; x < w; ++x) {
                float v = weights[size_t(reach)] * p[x];
                for (int j = 1; j <= reach; ++j)
                    v = v + weights[size_t(reach + j)] * (p[x - j] + p[x + j]);
                to[x] = v;
            }
        };
        int added = std::max(0, firstRow - reach);
        for (int y = firstRow; y < endRow; ++y) {
            for (; added <= std::min(y + reach, h - 1); ++added)
                gaussianRow(added, s.rings.data() + size_t(added % span) * size_t(w));
            // The rows the kernel spans (clear beyond the plane), weighted
            // and summed in one sweep.
            const float* taps[2 * kMaxGaussianReach + 1];
            for (int j = -reach; j <= reach; ++j)
                taps[j + reach] = y + j >= 0 && y + j < h ? s.rings.data() + size_t((y + j) % span) * size_t(w) : zero;
            // Down the window's columns only.
            int x = firstColumn;
            const int endColumn = firstColumn + window.w;
#ifdef DRAWLUME_BLUR_AVX2
            if (avx2) {
                // Eight at a time as below; the last few columns by the
                // scalar sum below.
                const int whole = firstColumn + window.w / 8 * 8;
                withReach<ColumnTaps>(reach, static_cast<const float* const*>(taps), sum, x, whole, weights.data() + reach);
                x = whole;
            }
#endif
#ifdef __SSE2__
            for (; x + 8 <= endColumn; x += 8) {
                const float* centre = taps[reach] + x;
                const __m128 f0 = _mm_set1_ps(weights[size_t(reach)]);
                __m128 a = _mm_mul_ps(f0, _mm_loadu_ps(centre)), b = _mm_mul_ps(f0, _mm_loadu_ps(centre + 4));
                for (int j = 1; j <= reach; ++j) {
                    const __m128 f = _mm_set1_ps(weights[size_t(reach + j)]);
                    const float* up = taps[reach - j] + x;
                    const float* down = taps[reach + j] + x;
                    a = _mm_add_ps(a, _mm_mul_ps(f, _mm_add_ps(_mm_loadu_ps(up), _mm_loadu_ps(down))));
                    b = _mm_add_ps(b, _mm_mul_ps(f, _mm_add_ps(_mm_loadu_ps(up + 4), _mm_loadu_ps(down + 4))));
                }
                _mm_storeu_ps(sum + x, a);
                _mm_storeu_ps(sum + x + 4, b);
            }
#endif
            for (; x < endColumn; ++x) {
                float acc = 0;
                for (int j = 0; j < span; ++j)
                    acc += weights[size_t(j)] * taps[j][x];
                sum[x] = acc;
            }
            writeBytes(y, sum, 1.0f);
        }
        return;
    }
    if (passes == 0) {
        for (int y = firstRow; y < endRow; ++y) {
            loadRow(y, rows);
            writeBytes(y, rows, 1.0f);
        }
        return;
    }
    // The running sums start at the part's first row.
    const float lastScale = 1.0f / float(2 * radii[passes - 1] + 1);
    for (int y = 0; y < endRow; ++y) {
        const float* sums = sumsOf(sumsOf, passes - 1, y);
        if (y >= firstRow)
            writeBytes(y, sums, lastScale);
    }
}

// sums[i] += the alpha of pixels[i], for n premultiplied ARGB pixels (a
// function of its own, so that the loop vectorises).
void addAlphas(uint32_t* __restrict sums, const uint32_t* __restrict pixels, int n)
{
    for (int i = 0; i < n; ++i)
        sums[i] += pixels[i] >> 24;
}

// Where the device pixel (or row) `device` samples a mask whose pixel 0
// starts at device `origin`, `density` mask pixels a device pixel: the
// first of the two mask pixels it mixes (clamped to −2 … limit + 1), and
// the weight of the second (of 256).
uint16_t maskSample(double device, double origin, double density, int limit, int& first)
{
    const double p = (device + 0.5 - origin) * density - 0.5;
    // std::floor without the library call (p is far within 64 bits).
    double f = double(int64_t(p));
    if (f > p)
        f -= 1;
    int weight = roundedUp((p - f) * 256);
    first = int(std::clamp(f, -2.0, double(limit) + 1));
    if (weight == 256)
        ++first, weight = 0;
    return uint16_t(weight);
}

// dst[x] for x in [from, to): rows r0 and r1 (8-bit values times 256)
// mixed by weight g (of 256) for r1, rounded to 8 bits.
void resampleSpan(const uint16_t* __restrict r0, const uint16_t* __restrict r1, uint32_t g,
                  unsigned char* __restrict dst, int from, int to)
{
    int x = from;
#ifdef __SSE2__
    // On 16-bit lanes: the high halves of the products by the weights
    // times 256 (a weight of 256 alone would not fit: that row is copied).
    const __m128i w0 = _mm_set1_epi16(short(uint16_t((256 - g) << 8))), w1 = _mm_set1_epi16(short(uint16_t(g << 8)));
    const __m128i round = _mm_set1_epi16(128);
    const auto eight = [&](int at) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(r0 + at));
        if (g == 0)
            return _mm_srli_epi16(_mm_adds_epu16(a, round), 8);
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(r1 + at));
        const __m128i sum = _mm_add_epi16(_mm_mulhi_epu16(a, w0), _mm_mulhi_epu16(b, w1));
        return _mm_srli_epi16(_mm_adds_epu16(sum, round), 8);
    };
    for (; x + 16 <= to; x += 16)
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + x), _mm_packus_epi16(eight(x), eight(x + 8)));
#endif
    for (; x < to; ++x)
        dst[x] = (unsigned char)((uint32_t(r0[x]) * (256 - g) + uint32_t(r1[x]) * g + 32768) >> 16);
}

// Bilinear resampling of a w × h mask whose pixel (i, j) covers the device
// square from (originX + i / density, originY + j / density), at the centres
// of the device pixels of `o`, into out (rows outStride apart); outside the
// mask counts as clear. Rows first, then columns, on 8-bit weights: the cost
// is the output area, vectorisable, whatever the scale. The device pixels of
// `hidden` (never shown) are left as they are.
void resampleMask(const unsigned char* in, int inStride, int w, int h, double density, double originX,
                  double originY, const IRect& o, unsigned char* out, int outStride, BlurScratch& s,
                  const IRect& hidden)
{
    const auto sampleAt = [&](double device, double origin, int& first) {
        return maskSample(device, origin, density, std::max(w, h), first);
    };
    s.columns.resize(size_t(o.w));
    s.columnWeights.resize(size_t(o.w));
    for (int x = 0; x < o.w; ++x)
        s.columnWeights[size_t(x)] = sampleAt(o.x + x, originX, s.columns[size_t(x)]);
    // The source rows the output reaches, resampled along x.
    int firstRow = 0, lastRow = 0;
    sampleAt(o.y, originY, firstRow);
    sampleAt(o.y + o.h - 1, originY, lastRow);
    firstRow = std::clamp(firstRow, 0, h - 1);
    lastRow = std::clamp(lastRow + 1, 0, h - 1);
    const int rows = lastRow - firstRow + 1;
    s.resampledRows.resize(size_t(rows) * size_t(o.w));
    s.zeroRow.assign(size_t(o.w), 0);
    // Each source row with two clear pixels before and after it, so that
    // the taps need no bounds checks: column i of the row sits at i + 2.
    s.paddedRow.assign(size_t(w) + 4, 0);
    for (int x = 0; x < o.w; ++x)
        s.columns[size_t(x)] = std::clamp(s.columns[size_t(x)], -2, w) + 2;
    // The hidden pixels in o; the rows that cross them need only the columns
    // either side, and so do the source rows that only those rows sample.
    const int hx0 = std::clamp(hidden.x - o.x, 0, o.w), hx1 = std::clamp(hidden.x + hidden.w - o.x, hx0, o.w);
    const int hy0 = hx0 < hx1 ? std::clamp(hidden.y - o.y, 0, o.h) : 0;
    const int hy1 = hx0 < hx1 ? std::clamp(hidden.y + hidden.h - o.y, hy0, o.h) : 0;
    s.sourceRows.resize(size_t(o.h));
    s.rowWeights.resize(size_t(o.h));
    s.wholeRows.assign(size_t(rows), 0);
    for (int y = 0; y < o.h; ++y) {
        int j = 0;
        s.rowWeights[size_t(y)] = sampleAt(o.y + y, originY, j);
        s.sourceRows[size_t(y)] = j;
        if (y < hy0 || y >= hy1)
            for (int k = j; k <= j + 1; ++k)
                if (k >= firstRow && k <= lastRow)
                    s.wholeRows[size_t(k - firstRow)] = 1;
    }
    for (int j = 0; j < rows; ++j) {
        const unsigned char* src = in + size_t(firstRow + j) * inStride;
        unsigned char* __restrict padded = s.paddedRow.data();
        std::memcpy(padded + 2, src, size_t(w));
        uint16_t* __restrict dst = s.resampledRows.data() + size_t(j) * o.w;
        const int* __restrict columns = s.columns.data();
        const uint16_t* __restrict weights = s.columnWeights.data();
        const auto span = [&](int from, int to) {
            for (int x = from; x < to; ++x) {
                const int i = columns[x], f = weights[x], a = padded[i];
                dst[x] = uint16_t((a << 8) + (padded[i + 1] - a) * f);
            }
        };
        if (s.wholeRows[size_t(j)]) {
            span(0, o.w);
        } else {
            span(0, hx0);
            span(hx1, o.w);
        }
    }
    const auto rowAt = [&](int j) {
        return j >= firstRow && j <= lastRow ? s.resampledRows.data() + size_t(j - firstRow) * o.w : s.zeroRow.data();
    };
    for (int y = 0; y < o.h; ++y) {
        const int j = s.sourceRows[size_t(y)];
        const uint32_t g = s.rowWeights[size_t(y)];
        const uint16_t* __restrict r0 = rowAt(j);
        const uint16_t* __restrict r1 = rowAt(j + 1);
        unsigned char* __restrict dst = out + size_t(y) * outStride;
        const bool crosses = y >= hy0 && y < hy1;
        resampleSpan(r0, r1, g, dst, 0, crosses ? hx0 : o.w);
        if (crosses)
            resampleSpan(r0, r1, g, dst, hx1, o.w);
    }
}

struct SurfaceDeleter {
    void operator()(cairo_surface_t* s) const { cairo_surface_destroy(s); }
};
using SurfacePtr = std::unique_ptr<cairo_surface_t, SurfaceDeleter>;

// The clip of cr as one rectangle of whole device pixels, when it is one.
std::optional<IRect> pixelClipRectangle(cairo_t* cr)
{
    cairo_save(cr);
    cairo_identity_matrix(cr);
    cairo_rectangle_list_t* list = cairo_copy_clip_rectangle_list(cr);
    cairo_restore(cr);
    std::optional<IRect> result;
    if (list->status == CAIRO_STATUS_SUCCESS && list->num_rectangles == 1) {
        const cairo_rectangle_t& r = list->rectangles[0];
        constexpr double kLimit = 1 << 20;
        if (r.x == std::floor(r.x) && r.y == std::floor(r.y) && r.width == std::floor(r.width) &&
            r.height == std::floor(r.height) && std::fabs(r.x) < kLimit && std::fabs(r.y) < kLimit &&
            r.width < kLimit && r.height < kLimit)
            result = IRect{int(r.x), int(r.y), int(r.width), int(r.height)};
    }
    cairo_rectangle_list_destroy(list);
    return result;
}

// Premultiplied pixels laid over ARGB32 pixels through an 8-bit mask: d = s
// + d × (1 − s.alpha), rounded as 8-bit compositing rounds; shade[m] holds
// the pixel s for m in its low half and 255 − its alpha, twice over in 16-bit
// halves, in its high half.
// Clear mask pixels leave the destination alone (sixteen at a time), and so
// do those under opaque pixels of `cover` (when given): the object drawn
// over the shadow next replaces them whatever the shadow left there. (Both
// may as well be composited: a clear mask pixel changes nothing, and what
// lies under an opaque cover pixel is not seen.)
void overThroughMask(uint32_t* __restrict dst, const unsigned char* __restrict mask, const uint64_t shade[256], int n,
                     const uint32_t* __restrict cover = nullptr)
{
    int x = 0;
#ifdef __SSE2__
    const __m128i opaque = _mm_set1_epi32(int(0xff000000u)), zero = _mm_setzero_si128(), bias = _mm_set1_epi16(128);
    // The mask's shade over four pixels from `at`.
    const auto four = [&](int at) {
        // Gathered in registers (a gather through memory would stall on
        // the store's forwarding).
        const auto entry = [&](int i) {
            return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(shade + mask[at + i]));
        };
        const __m128i first = _mm_unpacklo_epi32(entry(0), entry(1)), second = _mm_unpacklo_epi32(entry(2), entry(3));
        const __m128i src = _mm_unpacklo_epi64(first, second), inverse = _mm_unpackhi_epi64(first, second);
        const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(dst + at));
        // The channels two by two (blue and red, green and alpha) in the low
        // bytes of 16-bit lanes, so that no bytes need unpacking.
        const __m128i low = _mm_set1_epi16(0xff);
        const auto times = [&](__m128i dd) {
            const __m128i t = _mm_add_epi16(_mm_mullo_epi16(dd, inverse), bias);
            return _mm_srli_epi16(_mm_add_epi16(t, _mm_srli_epi16(t, 8)), 8);
        };
        const __m128i even = times(_mm_and_si128(d, low)), odd = times(_mm_srli_epi16(d, 8));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + at),
                         _mm_adds_epu8(_mm_or_si128(even, _mm_slli_epi16(odd, 8)), src));
    };
    for (; x + 16 <= n; x += 16) {
        // One bit a pixel: its mask is clear, or it is covered.
        int skip = _mm_movemask_epi8(_mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(mask + x)), zero));
        if (cover)
            for (int q = 0; q < 4; ++q) {
                const __m128i c = _mm_and_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(cover + x + 4 * q)), opaque);
                skip |= _mm_movemask_ps(_mm_castsi128_ps(_mm_cmpeq_epi32(c, opaque))) << (4 * q);
            }
        if (skip == 0xffff)
            continue;
        for (int q = 0; q < 4; ++q)
            if (((skip >> (4 * q)) & 0xf) != 0xf)
                four(x + 4 * q);
    }
    for (; x + 4 <= n; x += 4)
        four(x);
#endif
    for (; x < n; ++x) {
        const uint32_t s = uint32_t(shade[mask[x]]);
        if (s) {
            const uint32_t inverse = 255 - (s >> 24), d = dst[x];
            uint32_t r = 0;
            for (int shift = 0; shift < 32; shift += 8) {
                const uint32_t t = ((d >> shift) & 0xff) * inverse + 128;
                r |= std::min<uint32_t>(255, ((t + (t >> 8)) >> 8) + ((s >> shift) & 0xff)) << shift;
            }
            dst[x] = r;
        }
    }
}

// A rectangle of opaque pixels of a premultiplied ARGB32 image (rows
// `stride` apart, its pixel (0, 0) at device (x0, y0)), in device pixels,
// found round the device pixel (cx, cy): that pixel's row's run of opaque
// pixels, grown up and down while the whole run stays opaque. Empty when
// (cx, cy) is not opaque.
IRect opaqueRectAround(const unsigned char* data, int stride, int x0, int y0, int width, int height, int cx, int cy)
{
    cx -= x0, cy -= y0;
    if (!data || cx < 0 || cy < 0 || cx >= width || cy >= height)
        return {};
    const auto row = [&](int y) { return reinterpret_cast<const uint32_t*>(data + size_t(y) * stride); };
    const auto opaque = [](uint32_t p) { return (p >> 24) == 0xff; };
    const uint32_t* centre = row(cy);
    if (!opaque(centre[cx]))
        return {};
    int a = cx, b = cx + 1;
    while (a > 0 && opaque(centre[a - 1]))
        --a;
    while (b < width && opaque(centre[b]))
        ++b;
    const auto runIsOpaque = [&](int y) {
        const uint32_t* __restrict p = row(y) + a;
        const int n = b - a;
        int i = 0;
        uint32_t all = 0xffffffffu;
#ifdef __SSE2__
        __m128i v = _mm_set1_epi32(-1);
        for (; i + 16 <= n; i += 16) {
            const __m128i* q = reinterpret_cast<const __m128i*>(p + i);
            v = _mm_and_si128(v, _mm_and_si128(_mm_and_si128(_mm_loadu_si128(q), _mm_loadu_si128(q + 1)),
                                               _mm_and_si128(_mm_loadu_si128(q + 2), _mm_loadu_si128(q + 3))));
        }
        const __m128i alphas = _mm_set1_epi32(int(0xff000000u));
        if (_mm_movemask_epi8(_mm_cmpeq_epi32(_mm_and_si128(v, alphas), alphas)) != 0xffff)
            return false;
#endif
        for (; i < n; ++i)
            all &= p[i];
        return opaque(all);
    };
    int top = cy, bottom = cy + 1;
    while (top > 0 && runIsOpaque(top - 1))
        --top;
    while (bottom < height && runIsOpaque(bottom))
        ++bottom;
    return IRect{x0 + a, y0 + top, b - a, bottom - top};
}

// The first of the pixels from `from` to `to` − 1 that is not clear (not all
// zero), or `to`; sixteen at a time where the SIMD unit allows.
int firstNotClear(const uint32_t* __restrict r, int from, int to)
{
    int x = from;
#ifdef __SSE2__
    const __m128i zero = _mm_setzero_si128();
    const auto clear = [&](__m128i v) { return _mm_movemask_epi8(_mm_cmpeq_epi32(v, zero)) == 0xffff; };
    const auto at = [&](int i) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(r + i)); };
    for (; x + 16 <= to; x += 16)
        if (!clear(_mm_or_si128(_mm_or_si128(at(x), at(x + 4)), _mm_or_si128(at(x + 8), at(x + 12)))))
            break;
    for (; x + 4 <= to; x += 4)
        if (!clear(at(x)))
            break;
#endif
    for (; x < to; ++x)
        if (r[x])
            return x;
    return to;
}

// The last of the pixels from `from` to `to` − 1 that is not clear, or
// from − 1.
int lastNotClear(const uint32_t* __restrict r, int from, int to)
{
    int x = to;  // pixels from x on are clear
#ifdef __SSE2__
    const __m128i zero = _mm_setzero_si128();
    const auto clear = [&](__m128i v) { return _mm_movemask_epi8(_mm_cmpeq_epi32(v, zero)) == 0xffff; };
    const auto at = [&](int i) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(r + i)); };
    for (; x - 16 >= from; x -= 16)
        if (!clear(_mm_or_si128(_mm_or_si128(at(x - 16), at(x - 12)), _mm_or_si128(at(x - 8), at(x - 4)))))
            break;
    for (; x - 4 >= from; x -= 4)
        if (!clear(at(x - 4)))
            break;
#endif
    for (; x > from; --x)
        if (r[x - 1])
            return x - 1;
    return from - 1;
}

void clipToRectsOn(cairo_t* cr, const std::vector<Rect>& rects)
{
    cairo_new_path(cr);
    for (const Rect& r : rects) {
        const Rect s = r.standardized();
        if (std::isfinite(s.origin.x) && std::isfinite(s.origin.y) && std::isfinite(s.size.width) &&
            std::isfinite(s.size.height))
            cairo_rectangle(cr, s.origin.x, s.origin.y, s.size.width, s.size.height);
    }
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
    cairo_clip(cr);
}

void clipToPathOn(cairo_t* cr, const BezierPath& path, WindingRule rule)
{
    cairo_new_path(cr);
    appendToCairo(cr, path);
    cairo_set_fill_rule(cr, rule == WindingRule::EvenOdd ? CAIRO_FILL_RULE_EVEN_ODD : CAIRO_FILL_RULE_WINDING);
    cairo_clip(cr);
}

// The place in `stack` of the innermost layer when it has no surface yet
// (only saves above it), else −1.
template <class Stack>
int layerWithoutSurface(const Stack& stack)
{
    for (size_t i = stack.size(); i-- > 0;)
        if (stack[i].isLayer)
            return stack[i].surfaced ? -1 : int(i);
    return -1;
}

// A clip made inside a save within a layer without a surface is kept, to be
// made again on the layer's surface (clips at the layer's own level stay on
// cr, and bound the surface when it is made).
template <class Stack>
void keepClipForLayer(Stack& stack, cairo_t* cr, const BezierPath& path, WindingRule rule,
                      const std::vector<Rect>* rects)
{
    const int layer = layerWithoutSurface(stack);
    if (layer < 0 || size_t(layer) + 1 == stack.size())
        return;
    LayerClip clip;
    cairo_get_matrix(cr, &clip.matrix);
    if (rects) {
        clip.rects = *rects;
        clip.toRects = true;
    } else {
        clip.path = path;
        clip.rule = rule;
    }
    stack.back().clips.push_back(std::move(clip));
}

// Gives the layer without a surface its surface: at the layer's own level,
// as large as the clip there; the saves made inside it since (their
// transforms and clips) are made again over it.
template <class Stack>
void giveLayerItsSurface(Stack& stack, cairo_t* cr)
{
    const int layer = layerWithoutSurface(stack);
    if (layer < 0)
        return;
    cairo_matrix_t current;
    cairo_get_matrix(cr, &current);
    for (size_t i = size_t(layer) + 1; i < stack.size(); ++i)
        cairo_restore(cr);
    // The group is pushed under the transform the layer began with: popping
    // it gives a pattern placed for the transform of its push, and the layer
    // is composited under the transform it began with. Transforms made at the
    // layer's own level since then are made again inside the group.
    cairo_matrix_t layerLevel;
    cairo_get_matrix(cr, &layerLevel);
    cairo_set_matrix(cr, &stack[size_t(layer)].matrixAtSave);
    cairo_push_group(cr);
    cairo_set_matrix(cr, &layerLevel);
    for (size_t i = size_t(layer) + 1; i < stack.size(); ++i) {
        cairo_set_matrix(cr, &stack[i].matrixAtSave);
        cairo_save(cr);
        for (const LayerClip& clip : stack[i].clips) {
            cairo_set_matrix(cr, &clip.matrix);
            if (clip.toRects)
                clipToRectsOn(cr, clip.rects);
            else
                clipToPathOn(cr, clip.path, clip.rule);
        }
        stack[i].clips.clear();
    }
    cairo_set_matrix(cr, &current);
    stack[size_t(layer)].surfaced = true;
}

// The device pixels within cr's clip that drawing within `box` (user space
// of cr), `outset` user units and `deviceOutset` device pixels more on every
// side, with `shadow`, may change; empty when it cannot reach the clip.
// Generous: a pixel of antialiasing and a hairline's width either way.
IRect drawingReach(cairo_t* cr, const Rect& box, double outset, const std::optional<Shadow>& shadow,
                   double deviceOutset = 0)
{
    const IRect clip = deviceClipExtents(cr);
    if (clip.empty())
        return {};
    const double x0 = box.origin.x - outset, y0 = box.origin.y - outset;
    const double x1 = box.origin.x + box.size.width + outset, y1 = box.origin.y + box.size.height + outset;
    double xs[4] = {x0, x1, x0, x1}, ys[4] = {y0, y0, y1, y1};
    double minX = INFINITY, minY = INFINITY, maxX = -INFINITY, maxY = -INFINITY;
    for (int i = 0; i < 4; ++i) {
        cairo_user_to_device(cr, &xs[i], &ys[i]);
        minX = std::min(minX, xs[i]), maxX = std::max(maxX, xs[i]);
        minY = std::min(minY, ys[i]), maxY = std::max(maxY, ys[i]);
    }
    if (!(std::isfinite(minX) && std::isfinite(minY) && std::isfinite(maxX) && std::isfinite(maxY)))
        return clip;
    double margin = 2 + (std::isfinite(deviceOutset) ? std::max(deviceOutset, 0.0) : 0.0);
    if (shadow) {
        // As far as the shadow can fall: its offset (device y down), then
        // its blur's reach.
        const double sigma = std::min(shadow->shadowBlurRadius(), Shadow::kMaxShadowExtent) / 2;
        const auto bounded = [](double v) {
            return std::isfinite(v) ? std::clamp(v, -Shadow::kMaxShadowExtent, Shadow::kMaxShadowExtent) : 0.0;
        };
        const double dx = bounded(shadow->shadowOffset().width), dy = -bounded(shadow->shadowOffset().height);
        minX = std::min(minX, minX + dx), maxX = std::max(maxX, maxX + dx);
        minY = std::min(minY, minY + dy), maxY = std::max(maxY, maxY + dy);
        margin += std::ceil(3 * sigma) + 1;
    }
    // The clip lies within ±2^20 (see deviceClipExtents): anything beyond
    // meets it as the limit does.
    constexpr double kLimit = 1 << 21;
    const auto whole = [&](double v, bool up) {
        return int(std::clamp(up ? std::ceil(v) : std::floor(v), -kLimit, kLimit));
    };
    IRect r;
    r.x = whole(minX - margin, false);
    r.y = whole(minY - margin, false);
    r.w = whole(maxX + margin, true) - r.x;
    r.h = whole(maxY + margin, true) - r.y;
    return r.intersected(clip);
}

// The innermost layer on `stack`, or null.
template <class Stack>
auto* innermostLayer(Stack& stack)
{
    for (size_t i = stack.size(); i-- > 0;)
        if (stack[i].isLayer)
            return &stack[i];
    return static_cast<decltype(&stack[0])>(nullptr);
}

// Counts the pixels a drawing just made may have changed (`reach`, else the
// whole clip) into the innermost layer, when that layer keeps count.
template <class Stack>
void noteLayerReach(Stack& stack, cairo_t* cr, const std::optional<IRect>& reach)
{
    auto* layer = innermostLayer(stack);
    if (layer && layer->late)
        layer->reach = layer->reach.united(reach ? *reach : deviceClipExtents(cr));
}

// The surface of the layer just opened on `stack`: made now, or, when
// `late`, when something drawn into it can reach the clip (the transform it
// began with kept for then).
template <class Stack>
void beginLayerSurface(Stack& stack, cairo_t* cr, bool late)
{
    if (!late) {
        cairo_push_group(cr);
        return;
    }
    stack.back().surfaced = false;
    stack.back().late = true;
    cairo_get_matrix(cr, &stack.back().matrixAtSave);
}

// Modes whose composite of a clear layer leaves the destination as it is:
// a layer nothing was drawn into may be left out under them.
bool clearLayerChangesNothing(BlendMode mode)
{
    switch (mode) {
    case BlendMode::Clear:
    case BlendMode::Copy:
    case BlendMode::SourceIn:
    case BlendMode::SourceOut:
    case BlendMode::DestinationIn:
    case BlendMode::DestinationAtop: return false;
    default: return true;
    }
}

// Whether a drawing within `box` (`outset` user units and `deviceOutset`
// device pixels more on every side) is to be
// made: not when it cannot reach the clip, into a layer without a surface or
// onto a bitmap under a mode that changes nothing where nothing is drawn.
// When it is made and the innermost layer keeps count of what its drawings
// reach, the state is given the drawing's reach for run() to count.
template <class Stack, class State>
bool drawingIsMade(Stack& stack, cairo_t* cr, SurfaceKind kind, State& state, const Rect& box, double outset,
                   double deviceOutset = 0)
{
    const bool mayLeaveOut =
        layerWithoutSurface(stack) >= 0 || (kind == SurfaceKind::Image && clearLayerChangesNothing(state.blend));
    const auto* layer = innermostLayer(stack);
    if (!mayLeaveOut && !(layer && layer->late))
        return true;
    const IRect reach = drawingReach(cr, box, outset, state.shadow, deviceOutset);
    if (reach.empty() && mayLeaveOut)
        return false;
    state.reach = reach;
    return true;
}

// Whether a drawing that covers the clip (a gradient, text, an image) is to
// be made: not when the clip is empty, on a bitmap or into a layer without a
// surface (nothing is drawn anywhere then).
template <class Stack>
bool clipIsDrawable(const Stack& stack, cairo_t* cr, SurfaceKind kind)
{
    return !(kind == SurfaceKind::Image || layerWithoutSurface(stack) >= 0) || !deviceClipExtents(cr).empty();
}

} // namespace

// ---- construction ------------------------------------------------------------

Context::Context(cairo_surface_t* surface, SurfaceKind kind, AffineTransform base, QByteArray* output)
    : m_surface(surface), m_kind(kind), m_base(base), m_output(output), m_state(std::make_unique<State>())
{
    m_cr = cairo_create(surface);
    cairo_matrix_t m;
    toCairoMatrix(base, &m);
    cairo_set_matrix(m_cr, &m);
    cairo_set_line_width(m_cr, 1);
    cairo_set_miter_limit(m_cr, 10);
}

std::unique_ptr<Context> Context::bitmapContext(Bitmap bitmap, double scale, bool flipped)
{
    if (!std::isfinite(scale) || scale <= 0)
        scale = 1;
    cairo_surface_t* s = createCairoSurface(bitmap);
    const double h = bitmap.isNull() ? 0 : bitmap.height();
    const AffineTransform base =
        flipped ? AffineTransform(scale, 0, 0, scale, 0, 0) : AffineTransform(scale, 0, 0, -scale, 0, h);
    auto c = std::unique_ptr<Context>(new Context(s, SurfaceKind::Image, base, nullptr));
    c->m_bitmap = bitmap;
    return c;
}

static AffineTransform vectorBase(Size size, bool flipped)
{
    return flipped ? AffineTransform() : AffineTransform(1, 0, 0, -1, 0, size.height);
}

std::unique_ptr<Context> Context::pdfContext(QByteArray* output, Size size, bool flipped)
{
    cairo_surface_t* s = cairo_pdf_surface_create_for_stream(appendToBuffer, output, size.width, size.height);
    return std::unique_ptr<Context>(new Context(s, SurfaceKind::PDF, vectorBase(size, flipped), output));
}

std::unique_ptr<Context> Context::pdfContext(QByteArray* output, Size size, bool flipped,
                                             const PDFMetadata& metadata)
{
    auto context = pdfContext(output, size, flipped);
    cairo_surface_t* surface = cairo_get_target(context->m_cr);
    const std::pair<cairo_pdf_metadata_t, const QString*> fields[] = {
        {CAIRO_PDF_METADATA_TITLE, &metadata.title},
        {CAIRO_PDF_METADATA_AUTHOR, &metadata.author},
        {CAIRO_PDF_METADATA_CREATOR, &metadata.creator},
    };
    for (const auto& [field, text] : fields)
        if (!text->isEmpty())
            cairo_pdf_surface_set_metadata(surface, field, text->toUtf8().constData());
    return context;
}

std::unique_ptr<Context> Context::postScriptContext(QByteArray* output, Size size, bool eps, bool flipped)
{
    cairo_surface_t* s = cairo_ps_surface_create_for_stream(appendToBuffer, output, size.width, size.height);
    cairo_ps_surface_set_eps(s, eps);
    return std::unique_ptr<Context>(
        new Context(s, eps ? SurfaceKind::EPS : SurfaceKind::PostScript, vectorBase(size, flipped), output));
}

std::unique_ptr<Context> Context::svgContext(QByteArray* output, Size size, bool flipped)
{
    cairo_surface_t* s = cairo_svg_surface_create_for_stream(appendToBuffer, output, size.width, size.height);
    return std::unique_ptr<Context>(new Context(s, SurfaceKind::SVG, vectorBase(size, flipped), output));
}

std::unique_ptr<Context> Context::wrapping(cairo_t* cr)
{
    cairo_surface_t* s = cairo_surface_reference(cairo_get_target(cr));
    auto c = std::unique_ptr<Context>(new Context(s, SurfaceKind::Foreign, ctmOf(cr), nullptr));
    // Keep the foreign context's clip: draw through it directly.
    cairo_destroy(c->m_cr);
    c->m_cr = cairo_reference(cr);
    cairo_save(c->m_cr);
    return c;
}

Context::~Context()
{
    finish();
    for (auto it = t_current.begin(); it != t_current.end();) {
        if (*it == this)
            it = t_current.erase(it);
        else
            ++it;
    }
    if (m_kind == SurfaceKind::Foreign)
        cairo_restore(m_cr);
    cairo_destroy(m_cr);
    cairo_surface_destroy(m_surface);
}

bool Context::isVector() const
{
    return m_kind == SurfaceKind::PDF || m_kind == SurfaceKind::PostScript || m_kind == SurfaceKind::EPS ||
           m_kind == SurfaceKind::SVG;
}

bool Context::alive() const { return !m_finished && cairo_status(m_cr) == CAIRO_STATUS_SUCCESS; }

void Context::beginNewPage()
{
    if (!alive())
        return;
    unwindAll();
    cairo_show_page(m_cr);
}

void Context::finish()
{
    if (m_finished)
        return;
    unwindAll();
    m_finished = true;
    if (m_kind == SurfaceKind::Foreign)
        return;
    cairo_surface_flush(m_surface);
    if (isVector())
        cairo_surface_finish(m_surface);
}

// ---- state stack -------------------------------------------------------------

void Context::saveGState()
{
    if (m_finished)
        return;
    m_stack.push_back(Entry{false, *m_state});
    if (layerWithoutSurface(m_stack) >= 0)
        cairo_get_matrix(m_cr, &m_stack.back().matrixAtSave);
    cairo_save(m_cr);
}

void Context::restoreGState()
{
    // Unmatched (nothing saved, or a layer opened after the last save): ignored.
    if (m_stack.empty() || m_stack.back().isLayer)
        return;
    *m_state = m_stack.back().saved;
    m_stack.pop_back();
    cairo_restore(m_cr);
    m_nextShadowCaster.reset();
}

int Context::gStateDepth() const { return int(m_stack.size()); }

int Context::transparencyLayerDepth() const
{
    return int(std::count_if(m_stack.begin(), m_stack.end(), [](const Entry& e) { return e.isLayer; }));
}

void Context::unwindAll()
{
    while (!m_stack.empty()) {
        if (m_stack.back().isLayer)
            endLayerEntry();
        else
            restoreGState();
    }
}

// ---- transform ---------------------------------------------------------------

AffineTransform Context::ctm() const { return ctmOf(m_cr); }

void Context::concatCTM(const AffineTransform& t)
{
    if (m_finished || !t.isFinite() || !t.isInvertible())
        return;
    cairo_matrix_t m;
    toCairoMatrix(t, &m);
    // The combined transform must stay invertible as well (no underflow).
    cairo_matrix_t current, combined;
    cairo_get_matrix(m_cr, &current);
    cairo_matrix_multiply(&combined, &m, &current);
    const double det = combined.xx * combined.yy - combined.xy * combined.yx;
    if (!std::isfinite(det) || det == 0)
        return;
    cairo_transform(m_cr, &m);
}

void Context::translateCTM(double tx, double ty) { concatCTM(AffineTransform(1, 0, 0, 1, tx, ty)); }
void Context::scaleCTM(double sx, double sy) { concatCTM(AffineTransform(sx, 0, 0, sy, 0, 0)); }
void Context::rotateCTM(double radians)
{
    if (!std::isfinite(radians))
        return;
    const double c = std::cos(radians), s = std::sin(radians);
    concatCTM(AffineTransform(c, s, -s, c, 0, 0));
}

// ---- clip --------------------------------------------------------------------

void Context::clipToPath(const BezierPath& path, WindingRule rule)
{
    if (m_finished)
        return;
    keepClipForLayer(m_stack, m_cr, path, rule, nullptr);
    clipToPathOn(m_cr, path, rule);
}

void Context::clipToRect(const Rect& rect) { clipToRects({rect}); }

void Context::clipToRects(const std::vector<Rect>& rects)
{
    if (m_finished)
        return;
    keepClipForLayer(m_stack, m_cr, {}, WindingRule::NonZero, &rects);
    clipToRectsOn(m_cr, rects);
}

Rect Context::clipBoundingBox() const
{
    double x0, y0, x1, y1;
    cairo_clip_extents(m_cr, &x0, &y0, &x1, &y1);
    return Rect(x0, y0, x1 - x0, y1 - y0);
}

bool Context::clipIsOnWholeDevicePixels() const
{
    if (!alive() || layerWithoutSurface(m_stack) >= 0)
        return false;
    // cairo lists the clip as rectangles only when it is a region: no clip,
    // or boxes on whole device pixels.
    cairo_rectangle_list_t* list = cairo_copy_clip_rectangle_list(m_cr);
    const bool whole = list->status == CAIRO_STATUS_SUCCESS;
    cairo_rectangle_list_destroy(list);
    return whole;
}

// ---- state fields ------------------------------------------------------------

void Context::setAlpha(double alpha)
{
    m_state->alpha = std::isnan(alpha) ? 0 : std::clamp(alpha, 0.0, 1.0);
}
double Context::alpha() const { return m_state->alpha; }
void Context::setBlendMode(BlendMode mode) { m_state->blend = mode; }
BlendMode Context::blendMode() const { return m_state->blend; }

void Context::setShadow(const Shadow& shadow)
{
    m_nextShadowCaster.reset();
    // The shadow keeps its own offset and radius finite and bounded.
    if (!shadow.shadowColor() || shadow.shadowColor()->alphaComponent() <= 0) {
        m_state->shadow.reset();
        return;
    }
    m_state->shadow = shadow;
}

void Context::setShadow(Size offset, double blur, std::optional<Color> color)
{
    setShadow(Shadow(std::move(color), offset, blur));
}

void Context::clearShadow()
{
    m_nextShadowCaster.reset();
    m_state->shadow.reset();
}

Context::ShadowCasterName::ShadowCasterName(Context& context, quint64 source, int part, double displayScale)
    : m_context(context)
{
    m_context.m_nextShadowCaster = ShadowCaster{source, part, displayScale, context.ctm()};
}

Context::ShadowCasterName::~ShadowCasterName() { m_context.m_nextShadowCaster.reset(); }
std::optional<Shadow> Context::shadow() const { return m_state->shadow; }
void Context::setPatternPhase(Size phase)
{
    if (std::isfinite(phase.width) && std::isfinite(phase.height))
        m_state->patternPhase = phase;
}
Size Context::patternPhase() const { return m_state->patternPhase; }
void Context::setShouldAntialias(bool on) { m_state->antialias = on; }
bool Context::shouldAntialias() const { return m_state->antialias; }
void Context::setInterpolationQuality(InterpolationQuality q) { m_state->interpolation = q; }
void Context::setFillColor(const Color& color) { m_state->fill = color; }
void Context::setStrokeColor(const Color& color) { m_state->stroke = color; }
void Context::setFillAndStrokeColor(const Color& color)
{
    m_state->fill = color;
    m_state->stroke = color;
}
Color Context::fillColor() const { return m_state->fill; }
Color Context::strokeColor() const { return m_state->stroke; }
void Context::setLineWidth(double width) { m_state->lineWidth = (std::isfinite(width) && width > 0) ? width : 0; }
double Context::lineWidth() const { return m_state->lineWidth; }
void Context::setLineCap(LineCapStyle cap) { m_state->cap = cap; }
void Context::setLineJoin(LineJoinStyle join) { m_state->join = join; }
LineJoinStyle Context::lineJoin() const { return m_state->join; }
double Context::miterLimit() const { return m_state->miterLimit; }
bool Context::isLineDashed() const { return !m_state->dash.empty(); }
void Context::setMiterLimit(double limit)
{
    if (std::isfinite(limit))
        m_state->miterLimit = std::max(limit, 1.0);
}
void Context::setLineDash(double phase, const std::vector<double>& lengths)
{
    m_state->dash = usableDash(lengths) ? lengths : std::vector<double>{};
    m_state->dashPhase = std::isfinite(phase) ? phase : 0;
}

// ---- sources -----------------------------------------------------------------

void Context::setSource(cairo_t* cr, const Color& color) const
{
    if (!color.isPattern()) {
        const RGBA c = color.srgbComponents();
        cairo_set_source_rgba(cr, c.red, c.green, c.blue, c.alpha);
        return;
    }
    const auto& image = color.patternImage();
    const Image::Representation* rep = image ? image->bestRepresentationForScale(std::abs(m_base.d)) : nullptr;
    cairo_surface_t* s = rep ? createCairoSurface(rep->bitmap) : nullptr;
    if (!s || cairo_surface_status(s) != CAIRO_STATUS_SUCCESS || rep->size.width <= 0 || rep->size.height <= 0) {
        if (s)
            cairo_surface_destroy(s);
        cairo_set_source_rgba(cr, 0, 0, 0, 0);
        return;
    }
    cairo_pattern_t* p = cairo_pattern_create_for_surface(s);
    cairo_surface_destroy(s);
    cairo_pattern_set_extend(p, CAIRO_EXTEND_REPEAT);
    cairo_pattern_set_filter(p, cairoFilter(m_state->interpolation));
    // Tiles are anchored in the base space (not the current user space), at
    // the colour's phase plus the context's pattern phase, so that separate
    // renders of neighbouring areas line up.
    const double pw = rep->bitmap.width(), ph = rep->bitmap.height();
    const bool baseYUp = m_base.d < 0;
    cairo_matrix_t ctm, base, baseInv, userToBase, tile, userToPattern;
    cairo_get_matrix(cr, &ctm);
    toCairoMatrix(m_base, &base);
    baseInv = base;
    if (cairo_matrix_invert(&baseInv) != CAIRO_STATUS_SUCCESS) {
        cairo_pattern_destroy(p);
        cairo_set_source_rgba(cr, 0, 0, 0, 0);
        return;
    }
    cairo_matrix_multiply(&userToBase, &ctm, &baseInv);
    // Base → pattern pixels: y-up bases put the image's first row at the top of each tile.
    const double phaseX = m_state->patternPhase.width, phaseY = m_state->patternPhase.height;
    const double sx = pw / rep->size.width, sy = ph / rep->size.height;
    if (baseYUp)
        cairo_matrix_init(&tile, sx, 0, 0, -sy, -phaseX * sx, ph + phaseY * sy);
    else
        cairo_matrix_init(&tile, sx, 0, 0, sy, -phaseX * sx, -phaseY * sy);
    cairo_matrix_multiply(&userToPattern, &userToBase, &tile);
    cairo_pattern_set_matrix(p, &userToPattern);
    cairo_set_source(cr, p);
    cairo_pattern_destroy(p);
}

void Context::applyFillSource(cairo_t* cr) const { setSource(cr, m_state->fill); }
void Context::applyStrokeSource(cairo_t* cr) const { setSource(cr, m_state->stroke); }

// ---- compositing ---------------------------------------------------------------

// Every drawing call goes through here. draw(cr, alpha) draws the object onto
// cr under cr's current transform with cr's current operator, its coverage
// scaled by alpha; run() applies the blend mode, global alpha, shadow and clip.
void Context::run(const DrawFn& draw, const LayerPixels* layer)
{
    const std::optional<IRect> reach = std::exchange(m_state->reach, std::nullopt);
    const std::optional<ShadowCaster> caster = std::exchange(m_nextShadowCaster, std::nullopt);
    if (!alive())
        return;
    giveLayerItsSurface(m_stack, m_cr);
    noteLayerReach(m_stack, m_cr, reach);
    if (m_state->shadow)
        runWithShadow(draw, layer, caster);
    else
        composite(draw);
}

// The object alone, with the blend mode, global alpha and clip.
void Context::composite(const DrawFn& draw)
{
    if (m_state->blend == BlendMode::PlusDarker && !isVector() &&
        cairo_surface_get_type(cairo_get_group_target(m_cr)) == CAIRO_SURFACE_TYPE_IMAGE) {
        runPlusDarker(draw);
        return;
    }
    cairo_save(m_cr);
    cairo_set_antialias(m_cr, m_state->antialias ? CAIRO_ANTIALIAS_DEFAULT : CAIRO_ANTIALIAS_NONE);
    cairo_set_operator(m_cr, cairoOperator(m_state->blend));
    draw(m_cr, m_state->alpha);
    cairo_restore(m_cr);
}

// Plus-darker, R = max(0, 1 − ((1 − D) + (1 − S))), generalised to
// premultiplied colour with alpha: Ra = min(1, Sa + Da),
// Rc = max(0, Ra − (Sa − Sc) − (Da − Dc)). Composited by hand on the pixels.
void Context::runPlusDarker(const DrawFn& draw)
{
    const IRect c = deviceClipExtents(m_cr);
    if (c.empty())
        return;
    // The source, rendered alone under the clip.
    cairo_save(m_cr);
    cairo_set_antialias(m_cr, m_state->antialias ? CAIRO_ANTIALIAS_DEFAULT : CAIRO_ANTIALIAS_NONE);
    cairo_push_group(m_cr);
    draw(m_cr, m_state->alpha);
    cairo_pattern_t* group = cairo_pop_group(m_cr);
    SurfacePtr src(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, c.w, c.h));
    {
        cairo_surface_set_device_offset(src.get(), -c.x, -c.y);
        cairo_t* sc = cairo_create(src.get());
        cairo_matrix_t m;
        cairo_get_matrix(m_cr, &m);
        cairo_set_matrix(sc, &m);
        cairo_set_source(sc, group);
        cairo_paint(sc);
        cairo_destroy(sc);
    }
    cairo_pattern_destroy(group);
    // The destination pixels under the same rectangle.
    cairo_surface_t* target = cairo_get_group_target(m_cr);
    cairo_surface_flush(target);
    double ox = 0, oy = 0;
    cairo_surface_get_device_offset(target, &ox, &oy);
    const int tw = cairo_image_surface_get_width(target), th = cairo_image_surface_get_height(target);
    const int tstride = cairo_image_surface_get_stride(target);
    const unsigned char* tdata = cairo_image_surface_get_data(target);
    cairo_surface_flush(src.get());
    SurfacePtr result(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, c.w, c.h));
    const unsigned char* sdata = cairo_image_surface_get_data(src.get());
    unsigned char* rdata = cairo_image_surface_get_data(result.get());
    const int sstride = cairo_image_surface_get_stride(src.get());
    const int rstride = cairo_image_surface_get_stride(result.get());
    for (int y = 0; y < c.h; ++y) {
        const int ty = y + c.y + int(oy);
        for (int x = 0; x < c.w; ++x) {
            const int tx = x + c.x + int(ox);
            uint32_t d = 0;
            if (tdata && tx >= 0 && ty >= 0 && tx < tw && ty < th)
                std::memcpy(&d, tdata + size_t(ty) * tstride + size_t(tx) * 4, 4);
            uint32_t s;
            std::memcpy(&s, sdata + size_t(y) * sstride + size_t(x) * 4, 4);
            const int sa = int(s >> 24), da = int(d >> 24);
            const int ra = std::min(255, sa + da);
            uint32_t r = uint32_t(ra) << 24;
            for (int shift = 0; shift <= 16; shift += 8) {
                const int sc = int((s >> shift) & 0xFF), dc = int((d >> shift) & 0xFF);
                const int v = std::clamp(ra - (sa - sc) - (da - dc), 0, ra);
                r |= uint32_t(v) << shift;
            }
            std::memcpy(rdata + size_t(y) * rstride + size_t(x) * 4, &r, 4);
        }
    }
    cairo_surface_mark_dirty(result.get());
    // Written back through the clip, so antialiased clip edges blend.
    cairo_identity_matrix(m_cr);
    cairo_set_operator(m_cr, CAIRO_OPERATOR_SOURCE);
    cairo_set_source_surface(m_cr, result.get(), c.x, c.y);
    cairo_rectangle(m_cr, c.x, c.y, c.w, c.h);
    cairo_fill(m_cr);
    cairo_restore(m_cr);
}

// The shadow is made from the object drawn without the clip (so content
// outside the clip casts into it), blurred in device space and offset there
// (positive y up, whatever the transform), then composited under the object
// with the same blend mode, alpha and clip: first the shadow, then the
// object, each as its own composite, except for the modes whose second
// composite would wipe out the first, which composite shadow and object
// together once.
//
// Only the part of the object that can cast into the clip is rendered and
// blurred, so the cost follows the area the shadow covers.
void Context::runWithShadow(const DrawFn& draw, const LayerPixels* layer, const std::optional<ShadowCaster>& caster)
{
    const Shadow shadow = *m_state->shadow;
    const IRect clip = deviceClipExtents(m_cr);
    if (clip.empty())
        return;
    // The shadow keeps its offset and radius bounded; clamped again here
    // because pixel arithmetic below works in int.
    const double sigma = std::min(shadow.shadowBlurRadius(), Shadow::kMaxShadowExtent) / 2;
    const double reach = std::ceil(3 * sigma) + 1;
    const auto bounded = [](double v) {
        return std::isfinite(v) ? std::clamp(v, -Shadow::kMaxShadowExtent, Shadow::kMaxShadowExtent) : 0.0;
    };
    const double dx = bounded(shadow.shadowOffset().width);
    const double dy = -bounded(shadow.shadowOffset().height);  // device y is down

    cairo_matrix_t ctm;
    cairo_get_matrix(m_cr, &ctm);
    const cairo_antialias_t antialias = m_state->antialias ? CAIRO_ANTIALIAS_DEFAULT : CAIRO_ANTIALIAS_NONE;
    // On image targets, whose compositing is done at once, the surfaces sit
    // on per-thread scratch memory; vector surfaces may keep what they are
    // given, so they get surfaces of their own.
    const bool scratchSurfaces =
        !isVector() && cairo_surface_get_type(cairo_get_group_target(m_cr)) == CAIRO_SURFACE_TYPE_IMAGE;
    BlurScratch& scratch = blurScratch();
    // A normal composite onto an image through a clip of whole pixels is
    // done here on the pixels (cairo's masked path costs several times as
    // much per pixel). Where a layer composited over the shadow at full
    // alpha is opaque, the shadow is never seen there: the pixels of an
    // opaque rectangle of the layer are neither blurred, nor resampled, nor
    // composited.
    cairo_surface_t* target = cairo_get_group_target(m_cr);
    IRect clipRect;
    bool direct = false;
    if (m_state->blend == BlendMode::Normal && scratchSurfaces &&
        cairo_image_surface_get_format(target) == CAIRO_FORMAT_ARGB32 && cairo_image_surface_get_data(target)) {
        if (const std::optional<IRect> r = pixelClipRectangle(m_cr)) {
            clipRect = *r;
            direct = true;
        }
    }
    const bool once = compositesOnce(m_state->blend);
    const RGBA sc = shadow.shadowColor()->isPattern() ? RGBA{0, 0, 0, 1} : shadow.shadowColor()->srgbComponents();
    // The finished mask composited in the shadow colour, then the object:
    // `mask` (8-bit, its pixels maskData, maskStride apart) has its first
    // pixel at device pixel (placeX, placeY); `content`, when it is pw × ph,
    // lends its pixels to the shadow image; `covers`, `ink` and `hidden`
    // say where a layer drawn next hides the shadow.
    const auto compositeThrough = [&](cairo_surface_t* mask, const unsigned char* maskData, int maskStride,
                                      double placeX, double placeY, bool wholePixels, SurfacePtr content, int pw,
                                      int ph, bool covers, const IRect& ink, const IRect& hidden) {
        const int maskWidth = cairo_image_surface_get_width(mask), maskHeight = cairo_image_surface_get_height(mask);
        // The premultiplied shadow pixel for each coverage value, made again
        // only for another colour (shadows mostly share theirs).
        struct ShadeTables {
            std::optional<RGBA> colour;
            uint32_t pixelFor[256];
            uint64_t shadeFor[256];  // with 255 − its alpha, for overThroughMask
        };
        thread_local ShadeTables tables;
        if (!(tables.colour && *tables.colour == sc)) {
            const double pa = std::clamp(sc.alpha, 0.0, 1.0);
            const double pr = std::clamp(sc.red, 0.0, 1.0) * pa, pg = std::clamp(sc.green, 0.0, 1.0) * pa,
                         pb = std::clamp(sc.blue, 0.0, 1.0) * pa;
            for (int c = 0; c < 256; ++c) {
                tables.pixelFor[c] = (uint32_t(roundedUp(pa * c)) << 24) | (uint32_t(roundedUp(pr * c)) << 16) |
                                     (uint32_t(roundedUp(pg * c)) << 8) | uint32_t(roundedUp(pb * c));
                const uint64_t inverse = 255 - (tables.pixelFor[c] >> 24);
                tables.shadeFor[c] = tables.pixelFor[c] | (inverse << 32) | (inverse << 48);
            }
            tables.colour = sc;
        }
        const uint32_t* const pixelFor = tables.pixelFor;
        const uint64_t* const shadeFor = tables.shadeFor;
        // The normal composite onto an image, a row of the mask at a time (the
        // mask is resampled onto whole pixels by now).
        if (direct && wholePixels) {
            {
                double ox = 0, oy = 0;
                cairo_surface_get_device_offset(target, &ox, &oy);
                const int tw = cairo_image_surface_get_width(target), th = cairo_image_surface_get_height(target);
                const int px = int(placeX), py = int(placeY);
                // Device pixels to the target's pixels: plus its device offset.
                const int tx = int(ox), ty = int(oy);
                const int x0 = std::max({clipRect.x, px, -tx}), y0 = std::max({clipRect.y, py, -ty});
                const int x1 = std::min({clipRect.x + clipRect.w, px + maskWidth, tw - tx});
                const int y1 = std::min({clipRect.y + clipRect.h, py + maskHeight, th - ty});
                cairo_surface_flush(target);
                unsigned char* data = cairo_image_surface_get_data(target);
                const int stride = cairo_image_surface_get_stride(target);
                // Where the layer drawn next is opaque, at full alpha, it hides
                // the shadow: the hidden rectangle is skipped, the rest of the
                // layer's pixels are looked at as they come.
                if (data) {
                    for (int y = y0; y < y1; ++y) {
                        uint32_t* row = reinterpret_cast<uint32_t*>(data + size_t(y + ty) * stride);
                        const unsigned char* maskRow = maskData + size_t(y - py) * maskStride;
                        // The pixels from sx0 to sx1 − 1 of the row.
                        const auto span = [&](int sx0, int sx1) {
                            int cx0 = sx1, cx1 = sx1;
                            // (Beyond the layer's ink it is clear.)
                            if (covers && y >= ink.y && y < ink.y + ink.h) {
                                cx0 = std::clamp(ink.x, sx0, sx1);
                                cx1 = std::clamp(ink.x + ink.w, cx0, sx1);
                            }
                            overThroughMask(row + sx0 + tx, maskRow + (sx0 - px), shadeFor, cx0 - sx0);
                            if (cx1 > cx0)
                                overThroughMask(row + cx0 + tx, maskRow + (cx0 - px), shadeFor, cx1 - cx0,
                                                reinterpret_cast<const uint32_t*>(
                                                    layer->data + size_t(y - layer->y) * layer->stride) +
                                                    (cx0 - layer->x));
                            overThroughMask(row + cx1 + tx, maskRow + (cx1 - px), shadeFor, sx1 - cx1);
                        };
                        if (y >= hidden.y && y < hidden.y + hidden.h && hidden.w > 0) {
                            const int hx0 = std::clamp(hidden.x, x0, x1), hx1 = std::clamp(hidden.x + hidden.w, hx0, x1);
                            span(x0, hx0);
                            span(hx1, x1);
                        } else {
                            span(x0, x1);
                        }
                    }
                    cairo_surface_mark_dirty(target);
                    composite(draw);
                    return;
                }
            }
        }
        // Placed at whole pixels, the shadow colour goes through the mask, except
        // for the hue, saturation, colour and luminosity modes (cairo's masked
        // path for them strays from their formulas; its image path does not).
        // Clear and copy change the destination under the mask only, so they
        // always take the mask. Otherwise the shadow is a premultiplied image,
        // written over the content's pixels (a filtered mask is far slower).
        SurfacePtr shade;
        const BlendMode blend = m_state->blend;
        const bool hsl = blend == BlendMode::Hue || blend == BlendMode::Saturation || blend == BlendMode::Color ||
            blend == BlendMode::Luminosity;
        if (blend != BlendMode::Clear && blend != BlendMode::Copy && (hsl || !wholePixels)) {
            // Over the content's pixels when the mask has their size.
            if (!content || maskWidth != pw || maskHeight != ph)
                content = SurfacePtr(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, maskWidth, maskHeight));
            if (cairo_surface_status(content.get()) != CAIRO_STATUS_SUCCESS)
                return;
            cairo_surface_flush(content.get());
            unsigned char* data = cairo_image_surface_get_data(content.get());
            const int stride = cairo_image_surface_get_stride(content.get());
            for (int y = 0; y < maskHeight; ++y) {
                const unsigned char* m = maskData + size_t(y) * maskStride;
                uint32_t* row = reinterpret_cast<uint32_t*>(data + size_t(y) * stride);
                for (int x = 0; x < maskWidth; ++x)
                    row[x] = pixelFor[m[x]];
            }
            cairo_surface_mark_dirty(content.get());
            cairo_surface_set_device_offset(content.get(), 0, 0);
            shade = std::move(content);
        }
        const auto paintShadow = [&](cairo_t* cr, double) {
            cairo_save(cr);
            cairo_identity_matrix(cr);
            cairo_pattern_t* pattern = cairo_pattern_create_for_surface(shade ? shade.get() : mask);
            cairo_matrix_t m;
            cairo_matrix_init_translate(&m, -placeX, -placeY);
            cairo_pattern_set_matrix(pattern, &m);
            cairo_pattern_set_filter(pattern, wholePixels ? CAIRO_FILTER_NEAREST : CAIRO_FILTER_BILINEAR);
            if (shade) {
                cairo_set_source(cr, pattern);
                cairo_paint(cr);
            } else {
                cairo_set_source_rgba(cr, sc.red, sc.green, sc.blue, sc.alpha);
                cairo_mask(cr, pattern);
            }
            cairo_pattern_destroy(pattern);
            cairo_restore(cr);
        };
        if (once) {
            cairo_save(m_cr);
            cairo_push_group(m_cr);
            cairo_set_operator(m_cr, CAIRO_OPERATOR_OVER);
            cairo_set_antialias(m_cr, antialias);
            paintShadow(m_cr, 1.0);
            draw(m_cr, 1.0);
            cairo_pattern_t* group = cairo_pop_group(m_cr);
            cairo_restore(m_cr);
            composite([&](cairo_t* cr, double alpha) {
                cairo_set_source(cr, group);
                cairo_paint_with_alpha(cr, alpha);
            });
            cairo_pattern_destroy(group);
        } else {
            composite(paintShadow);
            composite(draw);
        }
    };
    // A named drawing's mask made under the same conditions before, on this
    // thread: composited again as it was made.
    ShadowMaskCache& kept = ShadowMaskCache::onThisThread();
    std::optional<ShadowMaskKey> key;
    if (caster && !layer && scratchSurfaces) {
        key.emplace();
        key->source = caster->source, key->part = caster->part, key->scale = caster->scale;
        const AffineTransform& n = caster->namedUnder;
        const double named[6] = {n.a, n.b, n.c, n.d, n.tx, n.ty};
        std::copy(std::begin(named), std::end(named), key->namedCtm);
        const double matrix[6] = {ctm.xx, ctm.yx, ctm.xy, ctm.yy, ctm.x0, ctm.y0};
        std::copy(std::begin(matrix), std::end(matrix), key->ctm);
        key->clipX = clip.x, key->clipY = clip.y, key->clipWidth = clip.w, key->clipHeight = clip.h;
        key->offsetX = dx, key->offsetY = dy, key->blur = sigma;
        key->alpha = m_state->alpha, key->blend = int(m_state->blend), key->antialias = m_state->antialias;
        key->interpolation = int(m_state->interpolation);
        key->phaseX = m_state->patternPhase.width, key->phaseY = m_state->patternPhase.height;
        if (const ShadowMask* found = kept.find(*key)) {
            if (found->objectOnly) {
                composite(draw);
                return;
            }
            unsigned char* bytes = const_cast<unsigned char*>(found->bytes.data());
            SurfacePtr mask(cairo_image_surface_create_for_data(bytes, CAIRO_FORMAT_A8, found->width, found->height,
                                                                found->stride));
            if (cairo_surface_status(mask.get()) != CAIRO_STATUS_SUCCESS)
                return;
            compositeThrough(mask.get(), bytes, found->stride, found->x, found->y, true, nullptr, 0, 0, false, {}, {});
            return;
        }
    }
    // The shadow cannot show: the object alone (remembered for the next time).
    const auto objectOnly = [&] {
        if (key) {
            ShadowMask alone;
            alone.objectOnly = true;
            kept.insert(*key, std::move(alone));
        }
        composite(draw);
    };
    // Where the object's ink is: given, or learnt from a recording of it in
    // device space.
    double ix = 0, iy = 0, iw = 0, ih = 0;
    if (layer) {
        ix = layer->ink.origin.x, iy = layer->ink.origin.y;
        iw = layer->ink.size.width, ih = layer->ink.size.height;
    } else {
        SurfacePtr recording(cairo_recording_surface_create(CAIRO_CONTENT_COLOR_ALPHA, nullptr));
        cairo_t* rc = cairo_create(recording.get());
        cairo_set_matrix(rc, &ctm);
        cairo_set_antialias(rc, antialias);
        draw(rc, 1.0);
        cairo_destroy(rc);
        cairo_recording_surface_ink_extents(recording.get(), &ix, &iy, &iw, &ih);
    }
    // Where the shadow can reach the clip (moved back by the offset), and
    // where the blurred content spreads.
    const double x0 = std::max(ix - reach, clip.x - dx - reach), y0 = std::max(iy - reach, clip.y - dy - reach);
    const double x1 = std::min(ix + iw + reach, clip.x + clip.w - dx + reach);
    const double y1 = std::min(iy + ih + reach, clip.y + clip.h - dy + reach);
    if (!(x0 < x1 && y0 < y1)) {
        objectOnly();  // the shadow cannot reach the clip
        return;
    }
    IRect u;
    u.x = int(std::floor(x0));
    u.y = int(std::floor(y0));
    u.w = int(std::ceil(x1)) - u.x;
    u.h = int(std::ceil(y1)) - u.y;
    // A layer that covers every pixel its shadow can reach within the clip
    // with full opacity hides the shadow, when it is composited over it
    // unchanged: the shadow needs no blur at all then.
    if (layer && m_state->blend == BlendMode::Normal && m_state->alpha >= 1 && !isVector()) {
        const int sx0 = std::max(clip.x, int(std::floor(u.x + dx))), sy0 = std::max(clip.y, int(std::floor(u.y + dy)));
        const int sx1 = std::min(clip.x + clip.w, int(std::ceil(u.x + u.w + dx)));
        const int sy1 = std::min(clip.y + clip.h, int(std::ceil(u.y + u.h + dy)));
        bool hidden = sx0 >= layer->x && sy0 >= layer->y && sx1 <= layer->x + layer->width &&
            sy1 <= layer->y + layer->height;
        for (int y = sy0; hidden && y < sy1; ++y) {
            const uint32_t* row = reinterpret_cast<const uint32_t*>(layer->data + size_t(y - layer->y) * layer->stride);
            uint32_t all = 0xff000000u;
            for (int x = sx0 - layer->x; x < sx1 - layer->x; ++x)
                all &= row[x];
            hidden = (all >> 24) == 0xff;
        }
        if (hidden) {
            composite(draw);
            return;
        }
    }
    // Vector surfaces get the shadow as an image at twice their unit density.
    // Wide blurs are computed at a lower density, about two mask pixels
    // per σ (a Gaussian that wide is smooth enough for the bilinear
    // resampling to lose nothing visible), so the cost stays about the same
    // for any radius.
    double density = isVector() ? 2 : 1;
    if (sigma * density > kFullDensityDeviation)
        density /= std::floor(sigma * density / (kFullDensityDeviation / 2));
    const double pwd = std::ceil(u.w * density), phd = std::ceil(u.h * density);
    if (pwd * phd > 2.0e8) {
        objectOnly();  // more than a raster can hold: the object alone
        return;
    }
    const int pw = std::max(1, int(pwd)), ph = std::max(1, int(phd));

    const bool covers = direct && layer && m_state->alpha >= 1;
    // The layer's ink in device pixels (whole ones: the layer is placed at
    // whole pixels).
    IRect ink;
    if (layer) {
        ink.x = int(layer->ink.origin.x), ink.y = int(layer->ink.origin.y);
        ink.w = int(layer->ink.size.width), ink.h = int(layer->ink.size.height);
    }
    // Looked for only where the shadow can be composited (within the clip,
    // and where the mask is placed), round the middle of the ink there.
    IRect hidden;
    if (covers) {
        const IRect placed{int(std::floor(u.x + dx)), int(std::floor(u.y + dy)), u.w + 1, u.h + 1};
        const IRect within = ink.intersected(clipRect).intersected(
            placed.intersected({layer->x, layer->y, layer->width, layer->height}));
        if (!within.empty())
            hidden = opaqueRectAround(layer->data + size_t(within.y - layer->y) * layer->stride +
                                          size_t(within.x - layer->x) * 4,
                                      layer->stride, within.x, within.y, within.w, within.h,
                                      within.x + within.w / 2, within.y + within.h / 2);
    }
    const auto makeSurface = [&](cairo_format_t format, std::vector<unsigned char>& memory, bool clear) {
        if (!scratchSurfaces)
            return SurfacePtr(cairo_image_surface_create(format, pw, ph));
        const int stride = cairo_format_stride_for_width(format, pw);
        const size_t bytes = size_t(stride) * size_t(ph);
        if (memory.size() < bytes)
            memory.resize(bytes);
        if (clear)
            std::memset(memory.data(), 0, bytes);
        return SurfacePtr(cairo_image_surface_create_for_data(memory.data(), format, pw, ph, stride));
    };
    // The object's coverage times its own alpha, its alpha blurred into an
    // 8-bit mask: read from the layer's own pixels when they are at hand,
    // otherwise drawn again in the target's format (no conversion).
    const bool fromLayer = layer && scratchSurfaces && density <= 1;
    SurfacePtr content = fromLayer ? nullptr : makeSurface(CAIRO_FORMAT_ARGB32, scratch.content, true);
    SurfacePtr mask = makeSurface(CAIRO_FORMAT_A8, scratch.mask, false);
    if ((content && cairo_surface_status(content.get()) != CAIRO_STATUS_SUCCESS) ||
        cairo_surface_status(mask.get()) != CAIRO_STATUS_SUCCESS)
        return;
    if (content) {
        cairo_surface_set_device_scale(content.get(), density, density);
        cairo_surface_set_device_offset(content.get(), -u.x * density, -u.y * density);
        // Drawn again rather than replayed: a recording as a source would be
        // rendered into a fresh image of its own first.
        cairo_t* kc = cairo_create(content.get());
        cairo_set_matrix(kc, &ctm);
        cairo_set_antialias(kc, antialias);
        draw(kc, 1.0);
        cairo_destroy(kc);
        cairo_surface_flush(content.get());
    }
    cairo_surface_flush(mask.get());
    // The mask: blurred coverage, times the global alpha when the shadow is
    // composited on its own (like an object's coverage).
    unsigned char* maskData = cairo_image_surface_get_data(mask.get());
    int maskStride = cairo_image_surface_get_stride(mask.get());
    const double sigmaHere = sigma * density;
    const float gain = float(once ? 1.0 : m_state->alpha) * 255.0f;
    // Where the mask is placed at whole device pixels unscaled, its pixels
    // under the hidden rectangle are left out of the blur (and left as they
    // are): the mask around them is blurred in up to four parts.
    IRect hiddenInMask;
    if (!hidden.empty()) {
        // The mask pixels no device pixel outside the hidden rectangle reads:
        // at whole pixels unscaled, those under it; resampled, those between
        // the last pixel read left of (above) it and the first read right of
        // (below) it, each device pixel reading two along each axis.
        int mx = 0, my = 0, mx1 = 0, my1 = 0;
        if (density == 1 && dx == std::floor(dx) && dy == std::floor(dy)) {
            mx = hidden.x - (u.x + int(dx)), my = hidden.y - (u.y + int(dy));
            mx1 = mx + hidden.w, my1 = my + hidden.h;
        } else {
            const int limit = std::max(pw, ph);
            maskSample(hidden.x - 1, u.x + dx, density, limit, mx);
            maskSample(hidden.y - 1, u.y + dy, density, limit, my);
            maskSample(hidden.x + hidden.w, u.x + dx, density, limit, mx1);
            maskSample(hidden.y + hidden.h, u.y + dy, density, limit, my1);
            mx += 2, my += 2;
        }
        hiddenInMask.x = std::clamp(mx, 0, pw);
        hiddenInMask.y = std::clamp(my, 0, ph);
        hiddenInMask.w = std::clamp(mx1, hiddenInMask.x, pw) - hiddenInMask.x;
        hiddenInMask.h = std::clamp(my1, hiddenInMask.y, ph) - hiddenInMask.y;
        if (hiddenInMask.empty())
            hiddenInMask = {};
    }
    const auto blurMask = [&](auto&& loadRow) {
        const IRect& m = hiddenInMask;
        if (m.empty()) {
            blurAlpha(loadRow, maskData, maskStride, pw, ph, sigmaHere, gain, IRect{0, 0, pw, ph});
            return;
        }
        const IRect parts[] = {{0, 0, pw, m.y},
                               {0, m.y + m.h, pw, ph - m.y - m.h},
                               {0, m.y, m.x, m.h},
                               {m.x + m.w, m.y, pw - m.x - m.w, m.h}};
        for (const IRect& part : parts)
            blurAlpha(loadRow, maskData, maskStride, pw, ph, sigmaHere, gain, part);
    };
    if (content) {
        const unsigned char* data = cairo_image_surface_get_data(content.get());
        const int stride = cairo_image_surface_get_stride(content.get());
        blurMask([&](int y, int x0, int count, float* __restrict line) {
            const uint32_t* __restrict in = reinterpret_cast<const uint32_t*>(data + size_t(y) * stride) + x0;
            for (int x = 0; x < count; ++x)
                line[x] = float(in[x] >> 24) * (1.0f / 255.0f);
        });
    } else {
        // Each mask pixel is the mean of n × n device pixels of the layer
        // (n = 1 at full density). Outside the layer's ink is clear, and the
        // hidden rectangle is opaque: only the rest is read.
        const int n = std::max(1, int(std::lround(1 / density)));
        const int deviceWidth = pw * n;
        scratch.columnSums.resize(size_t(deviceWidth));
        const int inkX = ink.x, inkY = ink.y, inkRight = ink.x + ink.w, inkBottom = ink.y + ink.h;
        const int from = std::clamp(inkX - u.x, 0, deviceWidth);
        const int to = std::clamp(inkRight - u.x, from, deviceWidth);
        const int hiddenFrom = hidden.x - u.x, hiddenTo = hidden.x + hidden.w - u.x;
        const float scale = 1.0f / (255.0f * float(n) * float(n));
        const auto layerRow = [&](int deviceY) {
            return reinterpret_cast<const uint32_t*>(layer->data + size_t(deviceY - layer->y) * layer->stride) +
                (u.x - layer->x);
        };
        const auto load = [&](int y, int x0, int count, float* __restrict line) {
            if (n == 1) {
                const int deviceY = u.y + y;
                if (deviceY < inkY || deviceY >= inkBottom) {
                    std::fill(line, line + count, 0.0f);
                    return;
                }
                const int a = std::clamp(from, x0, x0 + count), b = std::clamp(to, a, x0 + count);
                // Clear outside the ink; every pixel within it is written.
                std::fill(line, line + (a - x0), 0.0f);
                std::fill(line + (b - x0), line + count, 0.0f);
                int ha = b, hb = b;
                if (deviceY >= hidden.y && deviceY < hidden.y + hidden.h) {
                    ha = std::clamp(hiddenFrom, a, b);
                    hb = std::clamp(hiddenTo, ha, b);
                }
                const uint32_t* __restrict in = layerRow(deviceY);
                float* __restrict at = line - x0;
                for (int x = a; x < ha; ++x)
                    at[x] = float(in[x] >> 24) * scale;
                std::fill(at + ha, at + hb, float(255u) * scale);
                for (int x = hb; x < b; ++x)
                    at[x] = float(in[x] >> 24) * scale;
                return;
            }
            // Device columns d0 … d1 − 1, those of the ink a … b − 1.
            const int d0 = x0 * n, d1 = (x0 + count) * n;
            const int a = std::clamp(from, d0, d1), b = std::clamp(to, a, d1);
            uint32_t* __restrict sums = scratch.columnSums.data();
            std::fill(sums + d0, sums + d1, 0u);
            // Whole n × n squares within the hidden rectangle: columns
            // ha … hb − 1 are not read.
            int ha = b, hb = b;
            const int deviceY = u.y + y * n;
            if (deviceY >= hidden.y && deviceY + n <= hidden.y + hidden.h) {
                ha = std::clamp(hiddenFrom <= 0 ? 0 : (hiddenFrom + n - 1) / n * n, a, b);
                hb = std::clamp(hiddenTo <= 0 ? 0 : hiddenTo / n * n, ha, b);
            }
            // Columns p … q − 1 less those squares.
            const auto outsideSquares = [&](int p, int q, auto&& f) {
                if (std::min(q, ha) > p)
                    f(p, std::min(q, ha));
                if (q > std::max(p, hb))
                    f(std::max(p, hb), q);
            };
            for (int k = 0; k < n; ++k) {
                const int dy = deviceY + k;
                if (dy < inkY || dy >= inkBottom)
                    continue;
                // The row's pixels within the hidden rectangle are opaque.
                const bool crosses = dy >= hidden.y && dy < hidden.y + hidden.h;
                const int ra = crosses ? std::clamp(hiddenFrom, a, b) : b;
                const int rb = crosses ? std::clamp(hiddenTo, ra, b) : b;
                const uint32_t* in = layerRow(dy);
                const auto read = [&](int p, int q) { addAlphas(sums + p, in + p, q - p); };
                const auto opaque = [&](int p, int q) {
                    for (int x = p; x < q; ++x)
                        sums[x] += 255;
                };
                outsideSquares(a, ra, read);
                outsideSquares(rb, b, read);
                outsideSquares(ra, rb, opaque);
            }
            // The mask pixels of squares all hidden, and the others.
            const int hiddenFirst = (ha + n - 1) / n - x0, hiddenEnd = std::max(hb / n - x0, hiddenFirst);
            std::fill(line + hiddenFirst, line + hiddenEnd, float(255u * uint32_t(n) * uint32_t(n)) * scale);
            const auto sumUp = [&](int first, int end) {
                for (int x = first; x < end; ++x) {
                    uint32_t sum = 0;
                    for (int k = 0; k < n; ++k)
                        sum += sums[size_t(x0 + x) * n + k];
                    line[x] = float(sum) * scale;
                }
            };
            sumUp(0, hiddenFirst);
            sumUp(hiddenEnd, count);
        };
        if (n == 1) {
            blurMask(load);
        } else {
            // Averaged once: the parts round a hidden middle share rows,
            // and each of their pixels stands for n × n of the layer's.
            scratch.loaded.resize(size_t(pw) * size_t(ph));
            float* const loaded = scratch.loaded.data();
            for (int y = 0; y < ph; ++y)
                load(y, 0, pw, loaded + size_t(y) * pw);
            blurMask([&](int y, int x0, int count, float* __restrict line) {
                std::copy_n(loaded + size_t(y) * pw + x0, count, line);
            });
        }
    }
    cairo_surface_mark_dirty(mask.get());
    cairo_surface_set_device_scale(mask.get(), density, density);
    // Where the mask's first pixel goes in device space.
    double placeX = u.x + dx, placeY = u.y + dy;
    // Whole-pixel placement needs no filtering.
    bool wholePixels = density == 1 && dx == std::floor(dx) && dy == std::floor(dy);
    if (scratchSurfaces && !wholePixels) {
        // Resampled here onto the device pixels it can reach within the
        // clip (cairo's filtered mask and image paths cost several times
        // the resampling).
        // Only where the mask is not clear (a wide blur's far tail rounds to
        // nothing): the mask's pixels beyond that, one more on each side for
        // the filter, leave a normal composite unchanged.
        int mx0 = 0, my0 = 0, mx1 = pw, my1 = ph;
        if (m_state->blend == BlendMode::Normal) {
            mx0 = pw, my0 = ph, mx1 = 0, my1 = 0;
            const IRect& hm = hiddenInMask;
            for (int y = 0; y < ph; ++y) {
                const unsigned char* row = maskData + size_t(y) * maskStride;
                // The hidden part of the mask is not blurred: passed over.
                const bool crosses = y >= hm.y && y < hm.y + hm.h;
                const int skipFrom = crosses ? hm.x : pw, skipTo = crosses ? hm.x + hm.w : pw;
                int first = 0;
                while (first < pw) {
                    if (first == skipFrom) {
                        first = skipTo;
                        continue;
                    }
                    if (row[first])
                        break;
                    ++first;
                }
                if (first == pw)
                    continue;
                int last = pw - 1;
                while (!row[last] || (last >= skipFrom && last < skipTo))
                    last = crosses && last == skipTo - 1 ? skipFrom - 1 : last - 1;
                mx0 = std::min(mx0, first), mx1 = std::max(mx1, last + 1);
                my0 = std::min(my0, y), my1 = y + 1;
            }
            mx0 = std::max(0, mx0 - 1), my0 = std::max(0, my0 - 1);
            mx1 = std::min(pw, mx1 + 1), my1 = std::min(ph, my1 + 1);
        }
        IRect o;
        o.x = std::max(clip.x, int(std::floor(placeX + mx0 / density)));
        o.y = std::max(clip.y, int(std::floor(placeY + my0 / density)));
        o.w = std::min({clip.x + clip.w, int(std::ceil(placeX + u.w)), int(std::ceil(placeX + mx1 / density))}) - o.x;
        o.h = std::min({clip.y + clip.h, int(std::ceil(placeY + u.h)), int(std::ceil(placeY + my1 / density))}) - o.y;
        if (o.empty()) {
            objectOnly();  // the shadow falls outside the clip
            return;
        }
        const int stride = cairo_format_stride_for_width(CAIRO_FORMAT_A8, o.w);
        const size_t bytes = size_t(stride) * size_t(o.h);
        if (scratch.placed.size() < bytes)
            scratch.placed.resize(bytes);
        resampleMask(maskData, maskStride, pw, ph, density, placeX, placeY, o, scratch.placed.data(), stride,
                     scratch, hidden);
        mask = SurfacePtr(
            cairo_image_surface_create_for_data(scratch.placed.data(), CAIRO_FORMAT_A8, o.w, o.h, stride));
        if (cairo_surface_status(mask.get()) != CAIRO_STATUS_SUCCESS)
            return;
        maskData = scratch.placed.data();
        maskStride = stride;
        placeX = o.x, placeY = o.y;
        wholePixels = true;
    }
    if (key && wholePixels) {
        ShadowMask made;
        made.x = int(placeX), made.y = int(placeY);
        made.width = cairo_image_surface_get_width(mask.get()), made.height = cairo_image_surface_get_height(mask.get());
        made.stride = maskStride;
        made.bytes.assign(maskData, maskData + size_t(maskStride) * size_t(made.height));
        kept.insert(*key, std::move(made));
    }
    compositeThrough(mask.get(), maskData, maskStride, placeX, placeY, wholePixels, std::move(content), pw, ph, covers,
                     ink, hidden);
}

// ---- drawing -------------------------------------------------------------------

namespace {

// Fills the current path of cr with its source at alpha (pattern sources
// through a clip and a constant mask, so their own alpha is kept).
void fillCurrentPath(cairo_t* cr, double alpha)
{
    if (alpha >= 1) {
        cairo_fill(cr);
        return;
    }
    cairo_save(cr);
    cairo_clip(cr);
    cairo_paint_with_alpha(cr, alpha);
    cairo_restore(cr);
}

} // namespace

void Context::fillPath(const BezierPath& path, WindingRule rule)
{
    if (path.isEmpty())
        return;
    // A fill that cannot reach the clip adds nothing.
    if (!drawingIsMade(m_stack, m_cr, m_kind, *m_state, path.controlPointBounds(), 0))
        return;
    run([&](cairo_t* cr, double alpha) {
        applyFillSource(cr);
        cairo_new_path(cr);
        appendToCairo(cr, path);
        cairo_set_fill_rule(cr, rule == WindingRule::EvenOdd ? CAIRO_FILL_RULE_EVEN_ODD : CAIRO_FILL_RULE_WINDING);
        fillCurrentPath(cr, alpha);
    });
}

void Context::fillRect(const Rect& rect)
{
    BezierPath p;
    p.appendBezierPathWithRect(rect.standardized());
    fillPath(p, WindingRule::NonZero);
}

void Context::strokeRect(const Rect& rect)
{
    BezierPath p;
    p.appendBezierPathWithRect(rect.standardized());
    strokePath(p);
}

void Context::clearRect(const Rect& rect)
{
    if (!alive())
        return;
    giveLayerItsSurface(m_stack, m_cr);
    noteLayerReach(m_stack, m_cr, std::nullopt);
    const Rect r = rect.standardized();
    cairo_save(m_cr);
    cairo_new_path(m_cr);
    cairo_rectangle(m_cr, r.origin.x, r.origin.y, r.size.width, r.size.height);
    cairo_set_operator(m_cr, CAIRO_OPERATOR_CLEAR);
    cairo_fill(m_cr);
    cairo_restore(m_cr);
}

namespace {

// Steps shorter than 1/256 (cairo's fixed-point unit at scale 1) would
// turn cairo's stroke by an arbitrary angle; the stroke outline drops them,
// so the drawing does too (a subpath made only of such steps keeps one, to
// be drawn as a dot).
BezierPath withoutTinySteps(const BezierPath& path)
{
    constexpr double kMergeDistance = 1.0 / 256;
    const auto near = [](Point a, Point b) { return std::hypot(a.x - b.x, a.y - b.y) <= kMergeDistance; };
    std::vector<bool> skip(size_t(path.elementCount()), false);
    bool any = false;
    for (const BezierPath::Subpath& sp : path.subpaths()) {
        const int first = sp.firstElement, end = sp.firstElement + sp.elementCount;
        const Point start = path.element(first).points[0];
        Point last = start;
        int kept = 0, lastKept = -1, lastSkipped = -1;
        for (int k = first + 1; k < end; ++k) {
            const PathElement& e = path.element(k);
            if (e.type == PathElementType::LineTo && near(e.points[0], last)) {
                skip[size_t(k)] = true;
                lastSkipped = k;
                continue;
            }
            if (e.type != PathElementType::ClosePath) {
                ++kept;
                lastKept = k;
                last = e.endPoint();
            }
        }
        if (kept == 0 && lastSkipped >= 0)
            skip[size_t(lastSkipped)] = false;
        else if (sp.closed && kept > 1 && path.element(lastKept).type == PathElementType::LineTo && near(last, start))
            skip[size_t(lastKept)] = true;
        for (int k = first; k < end; ++k)
            any |= skip[size_t(k)];
    }
    if (!any)
        return path;
    BezierPath out;
    out.copySettingsFrom(path);
    for (int k = 0; k < path.elementCount(); ++k) {
        if (skip[size_t(k)])
            continue;
        const PathElement& e = path.element(k);
        switch (e.type) {
        case PathElementType::MoveTo: out.moveToPoint(e.points[0]); break;
        case PathElementType::LineTo: out.lineToPoint(e.points[0]); break;
        case PathElementType::CurveTo: out.curveToPoint(e.points[2], e.points[0], e.points[1]); break;
        case PathElementType::ClosePath: out.closePath(); break;
        }
    }
    return out;
}

// With square caps, cairo draws nothing for a subpath shorter than its
// fixed-point device coordinates resolve (a zero-length one included). The
// stroke outline, the SVG rules and the platform the generated code runs on
// draw a square there: along the subpath's own direction, along the
// user-space x axis when it has none. Such subpaths are handed to cairo as a
// segment of a quarter device pixel, centred where they are, in their
// direction, which cairo resolves; the difference stays below antialiasing.
BezierPath withResolvableSquareCaps(const BezierPath& path, const AffineTransform& ctm)
{
    constexpr double kMinDeviceLength = 0.25;
    const std::vector<BezierPath::Subpath> subpaths = path.subpaths();
    // (centre, direction) of each subpath cairo cannot resolve.
    std::vector<std::optional<std::pair<Point, Point>>> replaced(subpaths.size());
    bool any = false;
    for (size_t i = 0; i < subpaths.size(); ++i) {
        const BezierPath::Subpath& sp = subpaths[i];
        if (sp.elementCount < 2)
            continue;  // a lone move-to draws nothing
        const Point first = path.element(sp.firstElement).points[0];
        const Point firstDevice = ctm.transformPoint(first);
        double reach = 0;
        Point last = first;
        for (int k = sp.firstElement + 1; k < sp.firstElement + sp.elementCount; ++k) {
            const PathElement& e = path.element(k);
            const int n = e.type == PathElementType::CurveTo ? 3 : 1;
            for (int j = 0; j < n; ++j) {
                const Point d = ctm.transformPoint(e.points[j]);
                reach = std::max(reach, std::hypot(d.x - firstDevice.x, d.y - firstDevice.y));
            }
            last = e.endPoint();
        }
        // A closed subpath is joined, not capped: only a zero-length one is a dot.
        if (!(reach < kMinDeviceLength / 2) || (sp.closed && reach > 0))
            continue;
        Point dir{last.x - first.x, last.y - first.y};
        const double len = std::hypot(dir.x, dir.y);
        dir = len > 0 ? Point{dir.x / len, dir.y / len} : Point{1, 0};
        replaced[i] = std::pair{Point{(first.x + last.x) / 2, (first.y + last.y) / 2}, dir};
        any = true;
    }
    if (!any)
        return path;
    BezierPath out;
    out.copySettingsFrom(path);
    for (size_t i = 0; i < subpaths.size(); ++i) {
        if (!replaced[i]) {
            out.appendBezierPath(path.subpathAt(subpaths[i]));
            continue;
        }
        const auto [centre, dir] = *replaced[i];
        const double scale = std::hypot(ctm.a * dir.x + ctm.c * dir.y, ctm.b * dir.x + ctm.d * dir.y);
        if (!(scale > 0))
            continue;
        const double half = kMinDeviceLength / 2 / scale;
        out.moveToPoint(Point{centre.x - dir.x * half, centre.y - dir.y * half});
        out.lineToPoint(Point{centre.x + dir.x * half, centre.y + dir.y * half});
    }
    return out;
}

} // namespace

void Context::strokePath(const BezierPath& path) { strokeInternal(path, false); }
void Context::strokePathWithItsSettings(const BezierPath& path) { strokeInternal(path, true); }

void Context::strokeInternal(const BezierPath& path, bool pathSettings)
{
    if (path.isEmpty())
        return;
    double width = pathSettings ? path.lineWidth() : m_state->lineWidth;
    if (!std::isfinite(width) || width < 0)
        width = 0;
    const LineCapStyle cap = pathSettings ? path.lineCapStyle() : m_state->cap;
    const LineJoinStyle join = pathSettings ? path.lineJoinStyle() : m_state->join;
    double miter = pathSettings ? path.miterLimit() : m_state->miterLimit;
    if (!std::isfinite(miter) || miter < 1)
        miter = 10;
    std::vector<double> dash = pathSettings ? path.lineDashPattern() : m_state->dash;
    const double phase = pathSettings ? path.lineDashPhase() : m_state->dashPhase;
    if (!usableDash(dash))
        dash.clear();  // an all-zero dash draws solid
    // (A miter reaches at most the miter limit times half the width from
    // its corner, a square cap √2 times; a hairline is a device pixel wide,
    // so its miters and caps reach that far in device pixels.)
    const double corner = std::max(join == LineJoinStyle::Miter ? miter : 1.0, M_SQRT2);
    if (!drawingIsMade(m_stack, m_cr, m_kind, *m_state, path.controlPointBounds(), width / 2 * corner,
                       width > 0 ? 0.0 : corner / 2))
        return;
    run([&](cairo_t* cr, double alpha) {
        applyStrokeSource(cr);
        cairo_new_path(cr);
        const BezierPath stroked = withoutTinySteps(path);
        if (cap == LineCapStyle::Square && width > 0)
            appendToCairo(cr, withResolvableSquareCaps(stroked, ctmOf(cr)));
        else
            appendToCairo(cr, stroked);
        cairo_set_line_cap(cr, cairoCap(cap));
        cairo_set_line_join(cr, cairoJoin(join));
        cairo_set_miter_limit(cr, miter);
        cairo_set_dash(cr, dash.empty() ? nullptr : dash.data(), int(dash.size()), std::isfinite(phase) ? phase : 0);
        cairo_save(cr);
        if (width == 0) {
            // A hairline: one device pixel wide whatever the transform
            // (cairo would draw nothing). The source keeps its user-space
            // placement: it was set before the transform changes.
            cairo_identity_matrix(cr);
            cairo_set_line_width(cr, 1);
        } else {
            cairo_set_line_width(cr, width);
        }
        if (alpha >= 1) {
            cairo_stroke(cr);
        } else {
            const cairo_operator_t op = cairo_get_operator(cr);
            cairo_push_group(cr);
            cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
            cairo_stroke(cr);
            cairo_pop_group_to_source(cr);
            cairo_set_operator(cr, op);
            cairo_paint_with_alpha(cr, alpha);
        }
        cairo_restore(cr);
    });
}

void Context::drawLinearGradient(const Gradient& g, Point start, Point end, unsigned options)
{
    if (g.stops().empty() || !std::isfinite(start.x) || !std::isfinite(start.y) || !std::isfinite(end.x) ||
        !std::isfinite(end.y))
        return;
    if (!clipIsDrawable(m_stack, m_cr, m_kind))
        return;
    // The ramp is worked out once per gradient.
    const GradientRamp& ramp = g.srgbRamp();
    run([&](cairo_t* cr, double alpha) {
        cairo_pattern_t* p = GradientPatterns::onThisThread().pattern(
            ramp, GradientPatterns::Linear, {start.x, start.y, end.x, end.y, 0, 0}, options);
        cairo_set_source(cr, p);
        cairo_pattern_destroy(p);
        cairo_paint_with_alpha(cr, alpha);
    });
}

void Context::drawRadialGradient(const Gradient& g, Point startCenter, double startRadius, Point endCenter,
                                 double endRadius, unsigned options)
{
    if (g.stops().empty() || !std::isfinite(startRadius) || !std::isfinite(endRadius) ||
        !std::isfinite(startCenter.x) || !std::isfinite(startCenter.y) || !std::isfinite(endCenter.x) ||
        !std::isfinite(endCenter.y))
        return;
    if (!clipIsDrawable(m_stack, m_cr, m_kind))
        return;
    startRadius = std::max(0.0, startRadius);
    endRadius = std::max(0.0, endRadius);
    const GradientRamp& ramp = g.srgbRamp();
    run([&](cairo_t* cr, double alpha) {
        cairo_pattern_t* p = GradientPatterns::onThisThread().pattern(
            ramp, GradientPatterns::Radial,
            {startCenter.x, startCenter.y, startRadius, endCenter.x, endCenter.y, endRadius}, options);
        cairo_set_source(cr, p);
        cairo_pattern_destroy(p);
        cairo_paint_with_alpha(cr, alpha);
    });
}

namespace {

// user → pixel matrix putting the bitmap in `rect`, first row at maxY.
bool imageMatrix(const Bitmap& b, const Rect& rect, cairo_matrix_t* m)
{
    const Rect r = rect.standardized();
    if (b.isNull() || !(r.size.width > 0) || !(r.size.height > 0) || !std::isfinite(r.origin.x) ||
        !std::isfinite(r.origin.y) || !std::isfinite(r.size.width) || !std::isfinite(r.size.height))
        return false;
    const double sx = b.width() / r.size.width, sy = b.height() / r.size.height;
    cairo_matrix_init(m, sx, 0, 0, -sy, -r.origin.x * sx, r.maxY() * sy);
    return true;
}

} // namespace

namespace {
// Makes the bitmap the source of cr, placed by the image matrix m.
void setImageSource(cairo_t* cr, const Bitmap& bitmap, const cairo_matrix_t& m, cairo_extend_t extend,
                    cairo_filter_t filter)
{
    cairo_surface_t* s = createCairoSurface(bitmap);
    cairo_pattern_t* p = cairo_pattern_create_for_surface(s);
    cairo_surface_destroy(s);
    cairo_pattern_set_matrix(p, &m);
    cairo_pattern_set_extend(p, extend);
    cairo_pattern_set_filter(p, filter);
    cairo_set_source(cr, p);
    cairo_pattern_destroy(p);
}
} // namespace

void Context::drawImage(const Bitmap& bitmap, const Rect& rect)
{
    if (!clipIsDrawable(m_stack, m_cr, m_kind))
        return;
    cairo_matrix_t m;
    if (!imageMatrix(bitmap, rect, &m))
        return;
    const Rect r = rect.standardized();
    run([&](cairo_t* cr, double alpha) {
        setImageSource(cr, bitmap, m, CAIRO_EXTEND_PAD, cairoFilter(m_state->interpolation));
        cairo_new_path(cr);
        cairo_rectangle(cr, r.origin.x, r.origin.y, r.size.width, r.size.height);
        fillCurrentPath(cr, alpha);
    });
}

void Context::drawTiledImage(const Bitmap& bitmap, const Rect& tile)
{
    if (!clipIsDrawable(m_stack, m_cr, m_kind))
        return;
    cairo_matrix_t m;
    if (!imageMatrix(bitmap, tile, &m))
        return;
    run([&](cairo_t* cr, double alpha) {
        setImageSource(cr, bitmap, m, CAIRO_EXTEND_REPEAT, cairoFilter(m_state->interpolation));
        cairo_paint_with_alpha(cr, alpha);
    });
}

void Context::drawText(const TextLayout& layout, Point origin, bool flipped)
{
    if (!clipIsDrawable(m_stack, m_cr, m_kind))
        return;
    run([&](cairo_t* cr, double alpha) {
        applyFillSource(cr);
        if (alpha >= 1) {
            layout.draw(cr, origin, flipped);
            return;
        }
        const cairo_operator_t op = cairo_get_operator(cr);
        cairo_push_group(cr);
        cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
        layout.draw(cr, origin, flipped);
        cairo_pop_group_to_source(cr);
        cairo_set_operator(cr, op);
        cairo_paint_with_alpha(cr, alpha);
    });
}

// A transparency layer's pixels as its shadow reads them, when the content
// is an image placed at whole device pixels; the box of its pixels that are
// not clear is found here. Read from the pixels themselves: a recording of a
// paint of the layer would hold a snapshot of it, copied in full once the
// layer is released. The scan costs the clear area plus a few pixels a row.
std::optional<Context::LayerPixels> Context::layerPixels(cairo_t* cr, cairo_pattern_t* content)
{
    cairo_surface_t* surface = nullptr;
    if (cairo_pattern_get_surface(content, &surface) != CAIRO_STATUS_SUCCESS ||
        cairo_surface_get_type(surface) != CAIRO_SURFACE_TYPE_IMAGE ||
        cairo_image_surface_get_format(surface) != CAIRO_FORMAT_ARGB32)
        return std::nullopt;
    double sx = 1, sy = 1, ox = 0, oy = 0;
    cairo_surface_get_device_scale(surface, &sx, &sy);
    if (sx != 1 || sy != 1)
        return std::nullopt;
    cairo_surface_get_device_offset(surface, &ox, &oy);
    // Pixels to pattern space (the surface's device offset), to user space
    // (the pattern's matrix), to device space (the current transform): a
    // whole-pixel move or nothing.
    cairo_matrix_t toUser;
    cairo_pattern_get_matrix(content, &toUser);
    if (cairo_matrix_invert(&toUser) != CAIRO_STATUS_SUCCESS)
        return std::nullopt;
    const auto toDevice = [&](double x, double y) {
        x -= ox, y -= oy;
        cairo_matrix_transform_point(&toUser, &x, &y);
        cairo_user_to_device(cr, &x, &y);
        return Point{x, y};
    };
    const Point origin = toDevice(0, 0), right = toDevice(1, 0), down = toDevice(0, 1);
    constexpr double kLimit = 1 << 24;
    if (!(std::fabs(origin.x) < kLimit && std::fabs(origin.y) < kLimit) || origin.x != std::round(origin.x) ||
        origin.y != std::round(origin.y) || right.x != origin.x + 1 || right.y != origin.y ||
        down.x != origin.x || down.y != origin.y + 1)
        return std::nullopt;
    cairo_surface_flush(surface);
    Context::LayerPixels layer;
    layer.data = cairo_image_surface_get_data(surface);
    layer.stride = cairo_image_surface_get_stride(surface);
    layer.width = cairo_image_surface_get_width(surface);
    layer.height = cairo_image_surface_get_height(surface);
    layer.x = int(origin.x);
    layer.y = int(origin.y);
    if (!layer.data)
        return std::nullopt;
    const int w = layer.width, h = layer.height;
    // Premultiplied: a clear pixel is all zero.
    const auto row = [&](int y) { return reinterpret_cast<const uint32_t*>(layer.data + size_t(y) * layer.stride); };
    const auto rowIsClear = [&](int y) { return firstNotClear(row(y), 0, w) == w; };
    int top = 0, bottom = h - 1;
    while (top < h && rowIsClear(top))
        ++top;
    if (top == h)
        return layer;  // nothing drawn: an empty ink box
    while (rowIsClear(bottom))
        --bottom;
    int left = w, rightX = -1;
    for (int y = top; y <= bottom; ++y) {
        const uint32_t* r = row(y);
        left = firstNotClear(r, 0, left);
        rightX = lastNotClear(r, rightX + 1, w);
    }
    layer.ink = Rect(layer.x + left, layer.y + top, rightX + 1 - left, bottom + 1 - top);
    return layer;
}

// ---- transparency layers ---------------------------------------------------------

// A layer on a bitmap gets its surface only when something is drawn into
// it that can reach the clip: a surface is as large as the clip, and a
// layer of a graphic outside the clip (most of a canvas, for one tile)
// would be cleared and composited for nothing. A clip made first at the
// layer's own level (a gradient's outline) bounds the surface. Under the
// modes where a clear layer still changes the destination, the surface is
// made at once.
void Context::beginTransparencyLayer()
{
    beginLayer(nullptr);
}

void Context::beginTransparencyLayerWithRect(const Rect& rect)
{
    beginLayer(&rect);
}

void Context::beginLayer(const Rect* bound)
{
    if (m_finished)
        return;
    giveLayerItsSurface(m_stack, m_cr);
    m_stack.push_back(Entry{true, *m_state});
    cairo_save(m_cr);
    if (bound) {
        // The rect bounds the layer's content; the clip it adds is dropped
        // again before compositing, so the layer's shadow may fall outside it.
        const Rect r = bound->standardized();
        cairo_new_path(m_cr);
        if (std::isfinite(r.origin.x) && std::isfinite(r.origin.y) && std::isfinite(r.size.width) &&
            std::isfinite(r.size.height))
            cairo_rectangle(m_cr, r.origin.x, r.origin.y, r.size.width, r.size.height);
        cairo_clip(m_cr);
    }
    beginLayerSurface(m_stack, m_cr, m_kind == SurfaceKind::Image && clearLayerChangesNothing(m_state->blend));
    // Inside a layer: full alpha, normal blending, no shadow.
    m_state->alpha = 1;
    m_state->blend = BlendMode::Normal;
    m_state->shadow.reset();
}

void Context::endTransparencyLayer()
{
    if (transparencyLayerDepth() == 0)
        return;  // unmatched: ignored
    endLayerEntry();
}

void Context::endLayerEntry()
{
    // Saves left open inside the layer are closed first.
    while (!m_stack.empty() && !m_stack.back().isLayer)
        restoreGState();
    if (m_stack.empty())
        return;
    if (!m_stack.back().surfaced) {
        // Nothing reached the clip: nothing to composite.
        cairo_restore(m_cr);
        *m_state = m_stack.back().saved;
        m_stack.pop_back();
        return;
    }
    const bool late = m_stack.back().late;
    const IRect reach = m_stack.back().reach;
    cairo_pattern_t* content = cairo_pop_group(m_cr);
    cairo_restore(m_cr);
    *m_state = m_stack.back().saved;
    m_stack.pop_back();
    // Composited with the alpha, blend mode, shadow and clip of the moment
    // the layer began. A layer made late is clear beyond what its drawings
    // reached, and its composite leaves the destination as it is there: it
    // is composited over those pixels alone, unless its shadow may fall
    // beyond them.
    const bool bounded = late && !m_state->shadow;
    if (bounded && reach.empty()) {
        cairo_pattern_destroy(content);
        return;
    }
    if (bounded) {
        // Any layer this one is drawn into gets its surface first, under
        // the clip it keeps; then the composite is clipped to the reach.
        giveLayerItsSurface(m_stack, m_cr);
        cairo_matrix_t matrix;
        cairo_get_matrix(m_cr, &matrix);
        cairo_save(m_cr);
        cairo_identity_matrix(m_cr);
        cairo_new_path(m_cr);
        cairo_rectangle(m_cr, reach.x, reach.y, reach.w, reach.h);
        cairo_clip(m_cr);
        cairo_set_matrix(m_cr, &matrix);
        m_state->reach = reach;
    }
    const std::optional<LayerPixels> pixels = m_state->shadow ? layerPixels(m_cr, content) : std::nullopt;
    run(
        [&](cairo_t* cr, double alpha) {
            cairo_set_source(cr, content);
            cairo_paint_with_alpha(cr, alpha);
        },
        pixels ? &*pixels : nullptr);
    if (bounded)
        cairo_restore(m_cr);
    cairo_pattern_destroy(content);
}

// ---- the current context ---------------------------------------------------------

Context* Context::current() { return t_current.empty() ? nullptr : t_current.back(); }

Context::Scope::Scope(Context* context) { t_current.push_back(context); }

Context::Scope::~Scope()
{
    if (!t_current.empty())
        t_current.pop_back();
}

} // namespace platform
