#pragma once
// Colour operations shared by the application: compositing, comparison in
// sRGB, replacing one hue/saturation/brightness component, colour literals
// of every code-generation target, hexadecimal text and CSS colour names.
//
// Components are doubles from 0 to 1; "within tolerance" means closer than
// 0.001 (DLNearlyEqual). Every function is pure and thread-safe.

#include "platform/Color.h"

#include <QString>

#include <optional>
#include <utility>
#include <vector>

namespace foundation {

// `color` composited over `background` in sRGB (source-over with straight
// alpha): rgb = background·(1 − a) + color·a, alpha = background alpha·(1 − a) + a,
// where a is the alpha of `color`. The result is an sRGB colour.
platform::Color colorOverColor(const platform::Color& color, const platform::Color& background);

// True when, in sRGB, red is within tolerance of green and of blue.
bool isGrayScale(const platform::Color& color);

// The colour with one hue/saturation/brightness component replaced and the
// others (and alpha) kept. The components are those of the colour in sRGB,
// and the result is an sRGB colour; a pattern colour comes back unchanged.
platform::Color colorWithSaturationComponent(const platform::Color& color, double saturation);
platform::Color colorWithHueComponent(const platform::Color& color, double hue);
platform::Color colorWithBrightnessComponent(const platform::Color& color, double brightness);

// Code-generation target numbers, as the generators use them.
enum CodeTarget : int {
    CodeTargetMacObjectiveC = 1,
    CodeTargetIOSObjectiveC = 2,
    CodeTargetIOSCSharp = 4,
    CodeTargetJavaScriptCanvas = 8,
    CodeTargetHTML = 16,
    CodeTargetSVG = 32,
    CodeTargetMacSwift = 64,
    CodeTargetIOSSwift = 128,
};

// The colour as a literal of the target's language. The components are read
// as stored (a grey colour gives its white level for red, green and blue; no
// colour-space conversion):
//   1   [NSColor colorWithRed: 1 green: 0.5 blue: 0 alpha: 1]
//   2   [UIColor colorWithRed: 1 green: 0.5 blue: 0 alpha: 1]
//   4   UIColor.FromRGBA(1.000f, 0.500f, 0.000f, 1.000f)
//   8, 16  rgb(255, 128, 0), or rgba(255, 128, 0, 0.5) when not opaque
//   32  rgb(255, 128, 0); the alpha is not written
//   64  NSColor(red: 1.000, green: 0.500, blue: 0.000, alpha: 1.000)
//   128 UIColor(red: 1.000, green: 0.500, blue: 0.000, alpha: 1.000)
//   any other number: the form of target 1.
// Bytes in the rgb forms are round(component · 255), halves away from zero.
QString codeExpressionForTarget(const platform::Color& color, int target);

// True when red, green and blue in sRGB are each within tolerance; alpha is
// not compared.
bool isEqualRGBColor(const platform::Color& a, const platform::Color& b);

// The colour written as "#RRGGBB" or "RRGGBBAA" (any "#" and lower-case "x"
// at either end are ignored). Any other length gives transparent black;
// reading stops at the first character that is not a hexadecimal digit.
// An sRGB colour.
platform::Color colorWithHexRGBAColor(const QString& text);

// "#" and six upper-case hexadecimal digits of a CSS colour name (any case),
// or none for a name that is not in the table.
std::optional<QString> rgbHexForHTMLColorName(const QString& name);
// The table: the 140 extended colour keywords, in alphabetical order, in
// mixed case ("AliceBlue"), without the "grey" spellings.
const std::vector<std::pair<QString, QString>>& htmlNameAndHexDictionary();

// An opaque sRGB colour from byte components (each divided by 255).
platform::Color colorWithByteRed(int red, int green, int blue);

} // namespace foundation

// The number with three decimals, trailing zeros dropped: 1.000 → "1",
// 0.500 → "0.5", 0.250 → "0.25", 0.123 stays. Locale-free; "-0" is "0".
QString DLCompactDecimalString(double value);
