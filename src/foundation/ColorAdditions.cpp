/*
 * Derives new colours from old ones and turns colours into text and back. Compositing and
 * comparison read both colours in sRGB first; the three hue, saturation and brightness
 * replacements share one sRGB reading and hand the colour back unchanged when it fails. Code
 * literals skip that conversion and format the stored components as short decimals, three-place
 * decimals or bytes, depending on the target. Name lookups go through a constant table that is
 * turned into strings on first use, the sole state kept between calls.
 */
#include "foundation/ColorAdditions.h"

#include "foundation/DLGeometry.h"
#include "foundation/StringAdditions.h"
#include "platform/NumberFormat.h"

#include <cmath>

using platform::Color;
using platform::ColorSpace;
using platform::RGBA;

namespace foundation {

namespace {

// The colour's hue, saturation, brightness and alpha, read in sRGB.
struct HSBA {
    double hue = 0, saturation = 0, brightness = 0, alpha = 0;
};

// Gives none when the colour has no sRGB form. The replacement functions below depend on that to
// tell "cannot convert" from a real black, which would also read as zeros.
std::optional<HSBA> srgbHSBA(const Color& color)
{
    const std::optional<Color> srgb = color.colorUsingColorSpace(ColorSpace::SRGB);
    if (!srgb)
        return std::nullopt;
    HSBA out;
    srgb->getHue(&out.hue, &out.saturation, &out.brightness, &out.alpha);
    return out;
}

long long byteComponent(double component)
{
    // Converting NaN or infinity to an integer is undefined behaviour, so such a component is
    // written as 0. Finite values are not clamped: 1.2 gives 306.
    if (!std::isfinite(component))
        return 0;
    return (long long)DLRoundHalfAwayFromZero(component * 255.0);
}

// Keeps trailing zeros, unlike DLCompactDecimalString: 0.5 becomes "0.500" here and "0.5" there.
// Swapping the two changes the generated source text.
QString threeDecimals(double value)
{
    return platform::formatFixed(value, 3);
}

// Both pointers refer to string literals, which live as long as the program, so nothing here owns
// or frees memory.
struct NamedColor {
    const char* name;
    const char* hex;
};

// The extended colour keywords, spelled with "gray" only.
constexpr NamedColor kNamedColors[] = {
    {"AliceBlue", "#F0F8FF"},
    {"AntiqueWhite", "#FAEBD7"},
    {"Aqua", "#00FFFF"},
    {"Aquamarine", "#7FFFD4"},
    {"Azure", "#F0FFFF"},
    {"Beige", "#F5F5DC"},
    {"Bisque", "#FFE4C4"},
    {"Black", "#000000"},
    {"BlanchedAlmond", "#FFEBCD"},
    {"Blue", "#0000FF"},
    {"BlueViolet", "#8A2BE2"},
    {"Brown", "#A52A2A"},
    {"BurlyWood", "#DEB887"},
    {"CadetBlue", "#5F9EA0"},
    {"Chartreuse", "#7FFF00"},
    {"Chocolate", "#D2691E"},
    {"Coral", "#FF7F50"},
    {"CornflowerBlue", "#6495ED"},
    {"Cornsilk", "#FFF8DC"},
    {"Crimson", "#DC143C"},
    {"Cyan", "#00FFFF"},
    {"DarkBlue", "#00008B"},
    {"DarkCyan", "#008B8B"},
    {"DarkGoldenRod", "#B8860B"},
    {"DarkGray", "#A9A9A9"},
    {"DarkGreen", "#006400"},
    {"DarkKhaki", "#BDB76B"},
    {"DarkMagenta", "#8B008B"},
    {"DarkOliveGreen", "#556B2F"},
    {"DarkOrange", "#FF8C00"},
    {"DarkOrchid", "#9932CC"},
    {"DarkRed", "#8B0000"},
    {"DarkSalmon", "#E9967A"},
    {"DarkSeaGreen", "#8FBC8F"},
    {"DarkSlateBlue", "#483D8B"},
    {"DarkSlateGray", "#2F4F4F"},
    {"DarkTurquoise", "#00CED1"},
    {"DarkViolet", "#9400D3"},
    {"DeepPink", "#FF1493"},
    {"DeepSkyBlue", "#00BFFF"},
    {"DimGray", "#696969"},
    {"DodgerBlue", "#1E90FF"},
    {"FireBrick", "#B22222"},
    {"FloralWhite", "#FFFAF0"},
    {"ForestGreen", "#228B22"},
    {"Fuchsia", "#FF00FF"},
    {"Gainsboro", "#DCDCDC"},
    {"GhostWhite", "#F8F8FF"},
    {"Gold", "#FFD700"},
    {"GoldenRod", "#DAA520"},
    {"Gray", "#808080"},
    {"Green", "#008000"},
    {"GreenYellow", "#ADFF2F"},
    {"HoneyDew", "#F0FFF0"},
    {"HotPink", "#FF69B4"},
    {"IndianRed", "#CD5C5C"},
    {"Indigo", "#4B0082"},
    {"Ivory", "#FFFFF0"},
    {"Khaki", "#F0E68C"},
    {"Lavender", "#E6E6FA"},
    {"LavenderBlush", "#FFF0F5"},
    {"LawnGreen", "#7CFC00"},
    {"LemonChiffon", "#FFFACD"},
    {"LightBlue", "#ADD8E6"},
    {"LightCoral", "#F08080"},
    {"LightCyan", "#E0FFFF"},
    {"LightGoldenRodYellow", "#FAFAD2"},
    {"LightGray", "#D3D3D3"},
    {"LightGreen", "#90EE90"},
    {"LightPink", "#FFB6C1"},
    {"LightSalmon", "#FFA07A"},
    {"LightSeaGreen", "#20B2AA"},
    {"LightSkyBlue", "#87CEFA"},
    {"LightSlateGray", "#778899"},
    {"LightSteelBlue", "#B0C4DE"},
    {"LightYellow", "#FFFFE0"},
    {"Lime", "#00FF00"},
    {"LimeGreen", "#32CD32"},
    {"Linen", "#FAF0E6"},
    {"Magenta", "#FF00FF"},
    {"Maroon", "#800000"},
    {"MediumAquaMarine", "#66CDAA"},
    {"MediumBlue", "#0000CD"},
    {"MediumOrchid", "#BA55D3"},
    {"MediumPurple", "#9370DB"},
    {"MediumSeaGreen", "#3CB371"},
    {"MediumSlateBlue", "#7B68EE"},
    {"MediumSpringGreen", "#00FA9A"},
    {"MediumTurquoise", "#48D1CC"},
    {"MediumVioletRed", "#C71585"},
    {"MidnightBlue", "#191970"},
    {"MintCream", "#F5FFFA"},
    {"MistyRose", "#FFE4E1"},
    {"Moccasin", "#FFE4B5"},
    {"NavajoWhite", "#FFDEAD"},
    {"Navy", "#000080"},
    {"OldLace", "#FDF5E6"},
    {"Olive", "#808000"},
    {"OliveDrab", "#6B8E23"},
    {"Orange", "#FFA500"},
    {"OrangeRed", "#FF4500"},
    {"Orchid", "#DA70D6"},
    {"PaleGoldenRod", "#EEE8AA"},
    {"PaleGreen", "#98FB98"},
    {"PaleTurquoise", "#AFEEEE"},
    {"PaleVioletRed", "#DB7093"},
    {"PapayaWhip", "#FFEFD5"},
    {"PeachPuff", "#FFDAB9"},
    {"Peru", "#CD853F"},
    {"Pink", "#FFC0CB"},
    {"Plum", "#DDA0DD"},
    {"PowderBlue", "#B0E0E6"},
    {"Purple", "#800080"},
    {"Red", "#FF0000"},
    {"RosyBrown", "#BC8F8F"},
    {"RoyalBlue", "#4169E1"},
    {"SaddleBrown", "#8B4513"},
    {"Salmon", "#FA8072"},
    {"SandyBrown", "#F4A460"},
    {"SeaGreen", "#2E8B57"},
    {"SeaShell", "#FFF5EE"},
    {"Sienna", "#A0522D"},
    {"Silver", "#C0C0C0"},
    {"SkyBlue", "#87CEEB"},
    {"SlateBlue", "#6A5ACD"},
    {"SlateGray", "#708090"},
    {"Snow", "#FFFAFA"},
    {"SpringGreen", "#00FF7F"},
    {"SteelBlue", "#4682B4"},
    {"Tan", "#D2B48C"},
    {"Teal", "#008080"},
    {"Thistle", "#D8BFD8"},
    {"Tomato", "#FF6347"},
    {"Turquoise", "#40E0D0"},
    {"Violet", "#EE82EE"},
    {"Wheat", "#F5DEB3"},
    {"White", "#FFFFFF"},
    {"WhiteSmoke", "#F5F5F5"},
    {"Yellow", "#FFFF00"},
    {"YellowGreen", "#9ACD32"},
};

} // namespace

Color colorOverColor(const Color& color, const Color& background)
{
    const RGBA top = color.srgbComponents();
    const RGBA bottom = background.srgbComponents();
    // The weights `a` and `keep` add up to 1, so each channel stays between its two inputs. Black
    // with alpha 0.25 over opaque white gives 1 · 0.75 + 0 · 0.25 = 0.75 per channel and alpha
    // 0.75 + 0.25 = 1: an opaque background stays opaque.
    const double a = top.alpha;
    const double keep = 1 - a;
    return Color::colorWithRed(bottom.red * keep + top.red * a, bottom.green * keep + top.green * a,
                               bottom.blue * keep + top.blue * a, bottom.alpha * keep + a);
}

bool isGrayScale(const Color& color)
{
    // Green and blue are each compared with red, not with each other, so they may lie almost 0.002
    // apart: 0.5, 0.5009, 0.4991 still counts as grey.
    const RGBA c = color.srgbComponents();
    return DLNearlyEqual(c.red, c.green) && DLNearlyEqual(c.red, c.blue);
}

Color colorWithSaturationComponent(const Color& color, double saturation)
{
    // On failure the caller's own colour is returned, in its own colour space. The new saturation
    // is passed on as given, with no clamping here; the hue and brightness versions below work the
    // same way.
    const auto hsb = srgbHSBA(color);
    if (!hsb)
        return color;
    return Color::colorWithHue(hsb->hue, saturation, hsb->brightness, hsb->alpha);
}

Color colorWithHueComponent(const Color& color, double hue)
{
    const auto hsb = srgbHSBA(color);
    if (!hsb)
        return color;
    return Color::colorWithHue(hue, hsb->saturation, hsb->brightness, hsb->alpha);
}

Color colorWithBrightnessComponent(const Color& color, double brightness)
{
    const auto hsb = srgbHSBA(color);
    if (!hsb)
        return color;
    return Color::colorWithHue(hsb->hue, hsb->saturation, brightness, hsb->alpha);
}

// The target must match one case exactly. The target numbers are powers of two, but a sum of them
// is not split up: 8 + 16 = 24 falls through to the default form.
QString codeExpressionForTarget(const Color& color, int target)
{
    const double r = color.redComponent();
    const double g = color.greenComponent();
    const double b = color.blueComponent();
    const double a = color.alphaComponent();
    // Shared by the canvas, HTML and SVG cases so that their bytes agree. It captures by reference
    // and runs only when called, so the decimal targets never compute bytes.
    const auto rgbBytes = [&] {
        return QStringLiteral("%1, %2, %3")
            .arg(QString::number(byteComponent(r)), QString::number(byteComponent(g)),
                 QString::number(byteComponent(b)));
    };
    switch (target) {
    case CodeTargetIOSObjectiveC:
        return QStringLiteral("[UIColor colorWithRed: %1 green: %2 blue: %3 alpha: %4]")
            .arg(DLCompactDecimalString(r), DLCompactDecimalString(g), DLCompactDecimalString(b),
                 DLCompactDecimalString(a));
    case CodeTargetIOSCSharp:
        return QStringLiteral("UIColor.FromRGBA(%1f, %2f, %3f, %4f)")
            .arg(threeDecimals(r), threeDecimals(g), threeDecimals(b), threeDecimals(a));
    case CodeTargetJavaScriptCanvas:
    case CodeTargetHTML:
        // The tolerance decides the form, not exact equality: an alpha of 0.9995 is written as
        // rgb(), while 0.998 gives rgba() with 0.998 at the end.
        if (DLNearlyEqual(a, 1))
            return QStringLiteral("rgb(%1)").arg(rgbBytes());
        return QStringLiteral("rgba(%1, %2)").arg(rgbBytes(), DLCompactDecimalString(a));
    case CodeTargetSVG:
        return QStringLiteral("rgb(%1)").arg(rgbBytes());
    case CodeTargetMacSwift:
        return QStringLiteral("NSColor(red: %1, green: %2, blue: %3, alpha: %4)")
            .arg(threeDecimals(r), threeDecimals(g), threeDecimals(b), threeDecimals(a));
    case CodeTargetIOSSwift:
        return QStringLiteral("UIColor(red: %1, green: %2, blue: %3, alpha: %4)")
            .arg(threeDecimals(r), threeDecimals(g), threeDecimals(b), threeDecimals(a));
    case CodeTargetMacObjectiveC:
    default:
        return QStringLiteral("[NSColor colorWithRed: %1 green: %2 blue: %3 alpha: %4]")
            .arg(DLCompactDecimalString(r), DLCompactDecimalString(g), DLCompactDecimalString(b),
                 DLCompactDecimalString(a));
    }
}

bool isEqualRGBColor(const Color& a, const Color& b)
{
    // Because of the tolerance this is not an equivalence relation. Reds of 0, 0.0008 and 0.0016
    // match pairwise in sequence, yet the first and last differ, so it does not suit grouping or
    // lookup keys.
    const RGBA x = a.srgbComponents();
    const RGBA y = b.srgbComponents();
    return DLNearlyEqual(x.red, y.red) && DLNearlyEqual(x.green, y.green) && DLNearlyEqual(x.blue, y.blue);
}

Color colorWithHexRGBAColor(const QString& text)
{
    // Two indexes close in from both ends, so "#FF8800" and "x#FF8800" both leave "FF8800". Each
    // loop checks `start < end`, which keeps text made up entirely of trimmed characters from
    // being read out of range; it ends as an empty string.
    qsizetype start = 0;
    qsizetype end = text.size();
    const auto trimmed = [](QChar c) { return c == QLatin1Char('#') || c == QLatin1Char('x'); };
    while (start < end && trimmed(text.at(start)))
        ++start;
    while (end > start && trimmed(text.at(end - 1)))
        --end;
    const QString hex = text.mid(start, end - start);
    // The branch below is chosen by the number of characters left, while the value comes from the
    // digits read, so both matter to the result.
    const quint32 v = hexadecimalToDecimal(hex);
    quint32 r = 0, g = 0, b = 0, a = 0;
    // Six digits fill the low 24 bits and carry no alpha, so it is set to opaque. Any length other
    // than 6 or 8 leaves all four components at 0.
    if (hex.size() == 6) {
        r = (v >> 16) & 255;
        g = (v >> 8) & 255;
        b = v & 255;
        a = 255;
    } else if (hex.size() == 8) {
        // Eight digits fill all 32 bits with red on top. `v` is unsigned, so the shift brings in
        // zeros and red needs no mask: "FF880080" splits into 255, 136, 0 and 128, an alpha of
        // about 0.502.
        r = v >> 24;
        g = (v >> 16) & 255;
        b = (v >> 8) & 255;
        a = v & 255;
    }
    return Color::colorWithRed(r / 255.0, g / 255.0, b / 255.0, a / 255.0);
}

const std::vector<std::pair<QString, QString>>& htmlNameAndHexDictionary()
{
    // Initialising a local static runs once, even when threads make the first call together.
    // Callers may keep the reference, since the table is never changed or rebuilt afterwards. Two
    // names can share one value (Aqua and Cyan, Fuchsia and Magenta), so a search by hex can have
    // more than one answer.
    static const std::vector<std::pair<QString, QString>> table = [] {
        std::vector<std::pair<QString, QString>> out;
        out.reserve(std::size(kNamedColors));
        for (const NamedColor& c : kNamedColors)
            out.emplace_back(QString::fromLatin1(c.name), QString::fromLatin1(c.hex));
        return out;
    }();
    return table;
}

std::optional<QString> rgbHexForHTMLColorName(const QString& name)
{
    // Both sides are lowered, so "ALICEBLUE" finds "AliceBlue". The text is not trimmed, so a name
    // with a space around it finds nothing. The scan is linear over the table and lowers each key
    // again on every call.
    const QString wanted = name.toLower();
    for (const auto& [key, hex] : htmlNameAndHexDictionary())
        if (key.toLower() == wanted)
            return hex;
    return std::nullopt;
}

Color colorWithByteRed(int red, int green, int blue)
{
    // No range check: 51 gives 0.2, and a value above 255 gives a component above 1. Dividing by
    // 255.0 rather than 255 avoids integer division, which would turn every byte below 255 into 0.
    return Color::colorWithSRGBRed(red / 255.0, green / 255.0, blue / 255.0, 1);
}

} // namespace foundation

QString DLCompactDecimalString(double value)
{
    QString s = platform::formatFixed(value, 3);
    // The longest ending is tested first and takes the decimal point with it. If "00" came first,
    // "1.000" would end as "1.0". Zeros before the point survive, since exactly four characters
    // go: "10.000" becomes "10".
    if (s.endsWith(QLatin1String(".000")))
        s.chop(4);
    else if (s.endsWith(QLatin1String("00")))
        s.chop(2);
    else if (s.endsWith(QLatin1Char('0')))
        s.chop(1);
    // A small negative number such as −0.0004 can round to "-0.000", which the step above cuts to
    // "-0". The check must therefore follow the trimming.
    if (s == QLatin1String("-0"))
        s = QStringLiteral("0");
    return s;
}
