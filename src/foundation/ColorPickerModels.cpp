/*
 * Paints the colour picker's ramp planes and converts between hue, saturation and brightness
 * components, the four numeric fields of each colour model, and pasted text. A colour is held as
 * fractions from 0 to 1; DLColorFieldValues scales it for the fields and
 * DLColorComponentsFromFieldValues scales it back, both using the slot order that
 * DLColorModelFieldFormats sets. Pasted text takes two steps: it is first cut into number strings,
 * then these are parsed and put into the field values. Model numbers pass through
 * DLColorModelValid, so an unknown one acts as RGB bytes. No state is kept between calls.
 */
#include "foundation/ColorPickerModels.h"

#include "platform/Color.h"
#include "platform/NumberFormat.h"

#include <algorithm>
#include <cmath>

using platform::Bitmap;

// Hue is in degrees from 0 to 360 and is not range-checked; saturation and value are fractions.
// The circle is cut into six sectors of 60 degrees; in each, one channel is full, one is zero and
// `x` ramps between them. Hue 30 gives h = 0.5 and x = 0.5, so the pure colour is 1, 0.5, 0. Hue
// 360 gives h = 6 and x = 0 in the last branch, the same red as hue 0.
void DLColorHSVToRGB(float hue, float saturation, double value, double* red, double* green, double* blue)
{
    const float h = hue / 60.0f;
    const float x = 1.0f - std::fabs(std::fmod(h, 2.0f) - 1.0f);
    float r = 0, g = 0, b = 0;
    if (h < 1)
        r = 1, g = x, b = 0;
    else if (h < 2)
        r = x, g = 1, b = 0;
    else if (h < 3)
        r = 0, g = 1, b = x;
    else if (h < 4)
        r = 0, g = x, b = 1;
    else if (h < 5)
        r = x, g = 0, b = 1;
    else
        r = 1, g = 0, b = x;
    // Scales the pure colour by the chroma and lifts all three channels by the grey share `m`. Hue
    // 30 with saturation 0.5 and value 1 has chroma 0.5 and m 0.5, giving 1, 0.75, 0.5. The
    // narrowing to float affects the last digits, and since byteOf truncates, a change of
    // precision here can move a plane byte by one.
    const float chroma = float(double(saturation) * value);
    const float m = float(value - double(chroma));
    *red = double(r) * double(chroma) + double(m);
    *green = double(g) * double(chroma) + double(m);
    *blue = double(b) * double(chroma) + double(m);
}

namespace {

// NaN fails the `> 0` test and becomes 0, which keeps it from reaching the integer cast. 0.5 gives
// 127, not 128.
inline uint8_t byteOf(double channel)
{
    // Truncation, as the plane stores it; out-of-range sums stay bytes.
    if (!(channel > 0))
        return 0;
    const double scaled = channel * 255;
    return scaled >= 255 ? 255 : uint8_t(scaled);
}

// Saturation grows with the column and brightness falls with the row. Everything after the hue
// conversion is integer arithmetic, with one subtraction per channel and pixel instead of a full
// conversion.
void fillSaturationBrightnessPlane(Bitmap& plane, double hue)
{
    double cr = 0, cg = 0, cb = 0;
    // The hue here is a fraction from 0 to 1, not degrees as in DLColorHSVToRGB. std::clamp would
    // let NaN through, hence the separate finite test.
    platform::hsbToRGB(std::isfinite(hue) ? std::clamp(hue, 0.0, 1.0) : 0.0, 1, 1, &cr, &cg, &cb);
    // How far each channel of the pure hue falls short of 255. For pure red this is 0, 255, 255,
    // so column 51 gets m = 255, 204, 204.
    const int d[3] = {int((1 - cr) * 255), int((1 - cg) * 255), int((1 - cb) * 255)};
    constexpr int side = kDLColorRampPlaneSide;
    // Per column, the channel's value at full brightness.
    int m[side][3];
    for (int i = 0; i < side; ++i)
        for (int c = 0; c < 3; ++c)
            m[i][c] = 255 - (i * d[c]) / 255;
    // Row k holds m·(255 − k); the running value drops by m per row.
    int running[side][3];
    for (int i = 0; i < side; ++i)
        for (int c = 0; c < 3; ++c)
            running[i][c] = m[i][c] * 255;
    for (int k = 0; k < side; ++k) {
        // The row pointer is fetched anew for each row, so nothing is assumed about padding
        // between rows. Each pixel is written as one 32-bit word, which relies on the bitmap
        // having 32-bit pixels.
        auto* row = reinterpret_cast<uint32_t*>(plane.scanLine(k));
        for (int i = 0; i < side; ++i) {
            // The shift divides by 256, not 255, and drops the remainder: the white corner at
            // column 0, row 0 is 65025 >> 8 = 254.
            const uint32_t r = uint32_t(running[i][0] >> 8);
            const uint32_t g = uint32_t(running[i][1] >> 8);
            const uint32_t b = uint32_t(running[i][2] >> 8);
            row[i] = 0xFF000000u | (r << 16) | (g << 8) | b;
            // Subtracted after the pixel is written, so row 0 shows full brightness. Row 255
            // reaches 0; a further row would be negative and wrap in the unsigned cast.
            running[i][0] -= m[i][0];
            running[i][1] -= m[i][1];
            running[i][2] -= m[i][2];
        }
    }
}

// Hue runs across and saturation falls down the plane, at full brightness. Row 0 has saturation 1
// and row 51 has 204 / 255 = 0.8. Column 255 is hue 360, so it repeats the red of column 0.
void fillHueSaturationPlane(Bitmap& plane)
{
    constexpr int side = kDLColorRampPlaneSide;
    for (int k = 0; k < side; ++k) {
        auto* row = reinterpret_cast<uint32_t*>(plane.scanLine(k));
        const float saturation = float(255 - k) / 255.0f;
        for (int i = 0; i < side; ++i) {
            const float hue = float(i) * 360.0f / 255.0f;
            double r = 0, g = 0, b = 0;
            DLColorHSVToRGB(hue, saturation, 1.0, &r, &g, &b);
            row[i] = 0xFF000000u | (uint32_t(byteOf(r)) << 16) | (uint32_t(byteOf(g)) << 8) | uint32_t(byteOf(b));
        }
    }
}

} // namespace

void DLColorPickerFillRampPlane(Bitmap& plane, int mode, double hue)
{
    constexpr int side = kDLColorRampPlaneSide;
    // A bitmap that already fits is reused, and its old contents do not matter because the fill
    // writes each pixel. Otherwise the caller's bitmap is replaced, which gives the fill functions
    // the size they index without checking.
    if (plane.isNull() || plane.width() != side || plane.height() != side || plane.hasAlpha())
        plane = Bitmap(side, side, false);
    // Comes after the possible replacement, so a new bitmap and a reused one both carry the tag.
    plane.setColorSpace(platform::ColorSpace::SRGB);
    // `hue` matters for mode 1 alone; any other mode paints the hue and saturation plane and
    // ignores it.
    if (mode == 1)
        fillSaturationBrightnessPlane(plane, hue);
    else
        fillHueSaturationPlane(plane);
}

// ---- colour models ---------------------------------------------------------------

namespace {

// These codes go out to callers inside DLColorFieldFormat, so renumbering them changes what
// callers receive.
constexpr int kUnitNone = 0, kUnitPercent = 2, kUnitDegrees = 3, kUnitHash = 4;
constexpr int kFormatInteger = 1, kFormatReal = 2, kFormatHexadecimal = 3;

// Halves away from zero.
double roundedByte(double fraction) { return std::round(fraction * 255); }

// Infinity becomes 0 here, not 1, because the finite test comes before the clamp.
double finite01(double v) { return std::isfinite(v) ? std::clamp(v, 0.0, 1.0) : 0.0; }

// One limit for all numbers in a pasted text, whose fields are not known yet. For HSB degrees it
// is the hue's 360, so 200 meant for saturation passes here and is cut to 100 later by
// DLColorDistributePastedComponents.
double boundOfModel(int model)
{
    switch (model) {
    case DLColorModelRGBBytes: return 255;
    case DLColorModelRGBPercentages: return 100;
    case DLColorModelHSBDegrees: return 360;
    default: return 1;
    }
}

} // namespace

// Takes 64 bits so that a large number is judged before narrowing: 4294967297 cut to 32 bits would
// pass as model 1.
int DLColorModelValid(qint64 model)
{
    return model >= 1 && model <= 6 ? int(model) : int(DLColorModelRGBBytes);
}

// The slot order here must match DLColorFieldValues and DLColorComponentsFromFieldValues, and
// `maximum` is also the divisor or clamp limit used further down. A change to a field has to be
// made in all of these places.
std::array<DLColorFieldFormat, 4> DLColorModelFieldFormats(int model)
{
    const QString r = QStringLiteral("R"), g = QStringLiteral("G"), b = QStringLiteral("B"), a = QStringLiteral("A");
    const QString h = QStringLiteral("H"), s = QStringLiteral("S");
    auto same = [](int unit, int format, double maximum, const QString& c1, const QString& c2, const QString& c3,
                   const QString& c4) {
        return std::array<DLColorFieldFormat, 4>{DLColorFieldFormat{true, unit, format, maximum, c1},
                                                 DLColorFieldFormat{true, unit, format, maximum, c2},
                                                 DLColorFieldFormat{true, unit, format, maximum, c3},
                                                 DLColorFieldFormat{true, unit, format, maximum, c4}};
    };
    switch (DLColorModelValid(model)) {
    case DLColorModelRGBFractions: return same(kUnitNone, kFormatReal, 1, r, g, b, a);
    case DLColorModelHexadecimal:
        // The first slot holds the whole colour as one number, with 16777215 = 0xFFFFFF as its
        // limit, and the last holds alpha. The two slots between are unused and have maximum 0,
        // which later code must not divide by.
        return {DLColorFieldFormat{true, kUnitHash, kFormatHexadecimal, 16777215, QStringLiteral("HEX #RRGGBB")},
                DLColorFieldFormat{false, 0, 0, 0, QString()}, DLColorFieldFormat{false, 0, 0, 0, QString()},
                DLColorFieldFormat{true, kUnitPercent, kFormatInteger, 100, a}};
    case DLColorModelRGBPercentages: return same(kUnitPercent, kFormatInteger, 100, r, g, b, a);
    case DLColorModelHSBFractions: return same(kUnitNone, kFormatReal, 1, h, s, b, a);
    case DLColorModelHSBDegrees:
        return {DLColorFieldFormat{true, kUnitDegrees, kFormatInteger, 360, h},
                DLColorFieldFormat{true, kUnitPercent, kFormatInteger, 100, s},
                DLColorFieldFormat{true, kUnitPercent, kFormatInteger, 100, b},
                DLColorFieldFormat{true, kUnitPercent, kFormatInteger, 100, a}};
    default: return same(kUnitNone, kFormatInteger, 255, r, g, b, a);
    }
}

std::array<double, 4> DLColorFieldValues(int model, const DLColorComponents& c)
{
    // `v` is the brightness, since `b` is needed for blue.
    const double h = finite01(c.h), s = finite01(c.s), v = finite01(c.b), a = finite01(c.a);
    double r = 0, g = 0, b = 0;
    platform::hsbToRGB(h, s, v, &r, &g, &b);
    switch (DLColorModelValid(model)) {
    case DLColorModelRGBFractions: return {r, g, b, a};
    case DLColorModelHexadecimal: {
        // Each entry is taken as a whole number by truncation.
        const double hex = std::trunc(roundedByte(r)) * 65536 + std::trunc(roundedByte(g)) * 256
                           + std::trunc(roundedByte(b));
        return {hex, 0, 0, std::trunc(100 * a)};
    }
    case DLColorModelRGBPercentages: return {100 * r, 100 * g, 100 * b, 100 * a};
    case DLColorModelHSBFractions: return {h, s, v, a};
    case DLColorModelHSBDegrees: return {360 * h, 100 * s, 100 * v, 100 * a};
    default: return {roundedByte(r), roundedByte(g), roundedByte(b), roundedByte(a)};
    }
}

DLColorComponents DLColorComponentsFromFieldValues(int model, const std::array<double, 4>& values)
{
    model = DLColorModelValid(model);
    const auto formats = DLColorModelFieldFormats(model);
    // Divides by the field's own maximum, so 180 in a degrees field gives 0.5. The zero test
    // covers unused slots.
    auto fraction = [&](int i) {
        const double read = double(float(values[size_t(i)]));
        const double maximum = formats[size_t(i)].maximum;
        return finite01(maximum > 0 ? read / maximum : 0);
    };
    DLColorComponents out;
    double r = 0, g = 0, b = 0;
    switch (model) {
    // The HSB models return without passing through RGB. A grey keeps the hue and a black the
    // saturation that the fields hold, which red, green and blue alone could not carry.
    case DLColorModelHSBFractions:
    case DLColorModelHSBDegrees:
        return {fraction(0), fraction(1), fraction(2), fraction(3)};
    case DLColorModelHexadecimal: {
        // A float holds each whole number up to 16777216 exactly, so the narrowing loses nothing
        // from a 24-bit colour. The finite test and clamp must precede the integer cast, which is
        // undefined for values out of range.
        const double read = double(float(values[0]));
        const quint32 hex = std::isfinite(read) ? quint32(std::clamp(read, 0.0, 16777215.0)) : 0;
        r = ((hex >> 16) & 0xFF) / 255.0;
        g = ((hex >> 8) & 0xFF) / 255.0;
        b = (hex & 0xFF) / 255.0;
        out.a = finite01(double(float(values[3])) / 100);
        break;
    }
    default:
        r = fraction(0), g = fraction(1), b = fraction(2);
        out.a = fraction(3);
        break;
    }
    // Fills hue, saturation and brightness; alpha was already set in the switch.
    platform::rgbToHSB(r, g, b, &out.h, &out.s, &out.b);
    return out;
}

// ---- pasted colour text -----------------------------------------------------------

namespace {

// Compares with ASCII digits because QChar::isDigit also accepts digits of other scripts.
bool isDecimalDigit(QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); }
bool isHexDigit(QChar c)
{
    return isDecimalDigit(c) || (c >= QLatin1Char('a') && c <= QLatin1Char('f'))
           || (c >= QLatin1Char('A') && c <= QLatin1Char('F'));
}
// A character that glues a following number into a word ("color2", "_1").
bool gluesNumber(QChar c) { return c == QLatin1Char('_') || (c.isLetterOrNumber() && !isDecimalDigit(c)); }

} // namespace

std::vector<QString> DLColorComponentsFromPastedText(const QString& text, int model)
{
    model = DLColorModelValid(model);
    std::vector<QString> out;
    const qsizetype n = text.size();
    if (model == DLColorModelHexadecimal) {
        qsizetype i = 0;
        while (i < n && !isHexDigit(text[i]))
            ++i;
        if (i == n)
            return out;
        qsizetype end = i;
        while (end < n && isHexDigit(text[end]))
            ++end;
        // Takes the first run of hexadecimal digits and keeps its first six, so "#FF880080" gives
        // "FF8800". A shorter run is padded on the left like a number: "8000" becomes "008000".
        QString run = text.mid(i, std::min<qsizetype>(end - i, 6));
        out.push_back(run.rightJustified(6, QLatin1Char('0')).toUpper());
        return out;
    }
    const double bound = boundOfModel(model);
    qsizetype i = 0;
    while (i < n) {
        while (i < n && !isDecimalDigit(text[i]))
            ++i;
        if (i == n)
            break;
        const qsizetype start = i;
        while (i < n && isDecimalDigit(text[i]))
            ++i;
        // The point belongs to the number only if a digit follows, so the full stop in "255." is
        // left out.
        if (i + 1 < n && text[i] == QLatin1Char('.') && isDecimalDigit(text[i + 1])) {
            ++i;
            while (i < n && isDecimalDigit(text[i]))
                ++i;
        }
        // Tested after the whole run has been passed, so skipping it still moves the scan forward.
        // "color2: 10" yields just 10.
        if (start > 0 && gluesNumber(text[start - 1]))
            continue;
        bool ok = false;
        // Long digit runs overflow to infinity and fail the bound below.
        const double value = platform::parseDouble(QStringView(text).mid(start, i - start), &ok);
        // A number above the bound is dropped, not clamped, and later numbers move up one place in
        // the result.
        if (!ok || !std::isfinite(value) || value < 0 || value > bound)
            continue;
        out.push_back(platform::formatFixed(value, 6));
    }
    return out;
}

// Returns false before writing anything, so `values` is then unchanged. A single component goes to
// the field it was pasted into; several fill the fields from the first one on, wherever the paste
// happened.
bool DLColorDistributePastedComponents(int model, const std::vector<QString>& components, int senderIndex,
                                       std::array<double, 4>& values)
{
    model = DLColorModelValid(model);
    if (components.empty() || senderIndex < 0 || senderIndex > 3)
        return false;
    const auto formats = DLColorModelFieldFormats(model);
    // Limits each number to its own field, which the shared bound used on the pasted text cannot
    // do.
    auto put = [&](int index, double value) {
        const double maximum = formats[size_t(index)].maximum;
        values[size_t(index)] = std::isfinite(value) ? std::clamp(value, 0.0, maximum) : 0.0;
    };
    if (components.size() == 1) {
        if (model == DLColorModelHexadecimal) {
            bool ok = false;
            const uint hex = components.front().toUInt(&ok, 16);
            if (!ok)
                return false;
            const double r = (hex >> 16) & 0xFF, g = (hex >> 8) & 0xFF, b = hex & 0xFF;
            put(senderIndex, r * 65536 + g * 256 + b);
        } else {
            bool ok = false;
            const double v = platform::parseDouble(components.front(), &ok);
            if (!ok)
                return false;
            put(senderIndex, v);
        }
        return true;
    }
    // Components past the fourth are ignored, and three leave the alpha as it was. One that does
    // not parse leaves its field alone without shifting the others, and the result is still true.
    const size_t count = std::min<size_t>(4, components.size());
    for (size_t k = 0; k < count; ++k) {
        bool ok = false;
        const double v = platform::parseDouble(components[k], &ok);
        if (ok)
            put(int(k), v);
    }
    return true;
}
