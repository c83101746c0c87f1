/*
 * Reads SVG length texts and viewBox attributes. A length is split into its leading number and a
 * lower-cased unit, the unit scales the number, and a last filter turns infinities and NaN into 0.
 * The public overloads share that path and differ only in what a percentage means. For a viewBox,
 * the attribute is cut into four such numbers, and these are then fitted into a viewport as a
 * scale and an offset.
 */
#include "import/SVGCoordinateParser.h"

#include "import/SVGScanner.h"

#include <cmath>

using platform::AffineTransform;

namespace {

enum class SVGPercentMode { Fraction, Flag, Reference };

// The factors bring lengths to pixels at 96 to the inch: 72pt, 6pc, 2.54cm and 1in all come to 96.
// Matching is by prefix and case-sensitive, so the unit must already be lower-case, as
// SVGSplitLength leaves it.
double svgApplyUnits(QStringView unit, double value, SVGPercentMode mode, bool* percent, double reference)
{
    if (unit.startsWith(u"pt"))
        return value * 1.3333333333333333;
    if (unit.startsWith(u"pc"))
        return value * 16;
    if (unit.startsWith(u"mm"))
        return value * 3.7795275590551185;
    if (unit.startsWith(u"cm"))
        return value * 37.79527559055118;
    if (unit.startsWith(u"in"))
        return value * 96;
    if (unit.startsWith(u"%")) {
        switch (mode) {
        case SVGPercentMode::Fraction:
            return std::min(value, 99.999999) / 100;
        case SVGPercentMode::Flag:
            // The flag is only ever raised here. A caller that reuses one must clear it first, as
            // parseString does before it even tries to read the number.
            if (percent)
                *percent = true;
            return value / 100;
        case SVGPercentMode::Reference:
            return value / 100 * reference;
        }
    }
    if (unit.startsWith(u"px") || unit.isEmpty())
        return value;
    return 0;
}

double svgFinite(double value)
{
    return std::isfinite(value) ? value : 0;
}

} // namespace

bool SVGSplitLength(QStringView text, double* value, QString* unit)
{
    SVGScanner scanner(text, u" \t\n\r");
    // On failure the unit is left untouched, so callers start with an empty one and their own
    // default.
    if (!scanner.scanDouble(value))
        return false;
    QStringView unitText;
    SVGScanner unitScanner(text.mid(scanner.position()), u" \t\n\r");
    unitScanner.scanUpTo([](QChar c) { return (c >= u'0' && c <= u'9') || c == u' ' || c == u'\t'; }, &unitText);
    *unit = SVGLowercased(unitText);
    return true;
}

double SVGCoordinateParser::parseUnits(QStringView unit, double value)
{
    return svgFinite(svgApplyUnits(unit, value, SVGPercentMode::Fraction, nullptr, 0));
}

double SVGCoordinateParser::parseUnits(QStringView unit, double value, bool* percent)
{
    return svgFinite(svgApplyUnits(unit, value, SVGPercentMode::Flag, percent, 0));
}

double SVGCoordinateParser::parseUnits(QStringView unit, double value, double reference)
{
    return svgFinite(svgApplyUnits(unit, value, SVGPercentMode::Reference, nullptr, reference));
}

double SVGCoordinateParser::parseString(QStringView text)
{
    double value = 0;
    QString unit;
    if (!SVGSplitLength(text, &value, &unit))
        return 0;
    return parseUnits(unit, value);
}

double SVGCoordinateParser::parseString(QStringView text, bool* resultInPercent)
{
    if (resultInPercent)
        *resultInPercent = false;
    double value = 0;
    QString unit;
    if (!SVGSplitLength(text, &value, &unit))
        return 0;
    return parseUnits(unit, value, resultInPercent);
}

double SVGCoordinateParser::parseStringResultInPercentFor(QStringView text, double reference)
{
    double value = 0;
    QString unit;
    if (!SVGSplitLength(text, &value, &unit))
        return 0;
    return parseUnits(unit, value, reference);
}

std::optional<std::array<double, 4>>
SVGCoordinateParser::parseViewBoxNumbersForAttributes(const SVGAttributes& attributes)
{
    const QString* text = attributes.find(u"viewbox");
    if (!text)
        return std::nullopt;
    std::array<double, 4> numbers{};
    int count = 0;
    qsizetype start = 0;
    const auto isCut = [](QChar c) { return c == u',' || c == u' ' || c == u'\t' || c == u'\n' || c == u'\r'; };
    // The loop runs one step past the last character so that the end of the text cuts off the last
    // piece. "0 0 100 50" is cut at 1, 3, 7 and 10. Two separators in a row enclose an empty
    // piece, which counts too.
    for (qsizetype i = 0; i <= text->size(); ++i) {
        if (i < text->size() && !isCut(text->at(i)))
            continue;
        // A fifth piece is refused before it is stored, which keeps the index within the array.
        if (count == 4)
            return std::nullopt;
        numbers[size_t(count++)] = parseString(QStringView(*text).mid(start, i - start));
        start = i + 1;
    }
    if (count != 4)
        return std::nullopt;
    // The transform works at single precision: a viewBox whose numbers do
    // not survive that, or whose size is not positive, is no viewBox.
    for (double n : numbers)
        if (!std::isfinite(float(n)))
            return std::nullopt;
    // The test is made after narrowing, because a size such as 1e-60 is positive as a double but 0
    // as a float. Written as a negation, it would also refuse NaN.
    if (!(float(numbers[2]) > 0) || !(float(numbers[3]) > 0))
        return std::nullopt;
    return numbers;
}

std::optional<AffineTransform> SVGCoordinateParser::parseViewBoxForAttributes(const SVGAttributes& attributes,
                                                                              double viewportWidth,
                                                                              double viewportHeight)
{
    const auto numbers = parseViewBoxNumbersForAttributes(attributes);
    if (!numbers)
        return std::nullopt;
    const double mx = float((*numbers)[0]);
    const double my = float((*numbers)[1]);
    const double w = float((*numbers)[2]);
    const double h = float((*numbers)[3]);
    const double W = viewportWidth;
    const double H = viewportHeight;
    AffineTransform result;
    // With no viewport there is nothing to scale to, and W / H would be 0 / 0. Only the box's
    // minimum is moved to the origin.
    if (W == 0 && H == 0) {
        result = AffineTransform::translation(-mx, -my);
    } else {
        const QString aspect = attributes.value(u"preserveaspectratio");
        const bool slice = aspect.contains(u"slice");
        static const char16_t* const kAlignments[] = {u"xMinYMin", u"xMidYMin", u"xMaxYMin",
                                                      u"xMinYMid", u"xMidYMid", u"xMaxYMid",
                                                      u"xMinYMax", u"xMidYMax", u"xMaxYMax"};
        int alignment = -1;
        for (int i = 0; i < 9; ++i)
            if (aspect.contains(QStringView(kAlignments[i]))) {
                alignment = i;
                break;
            }
        if (alignment >= 0) {
            // For a 200 by 100 viewport and a 100 by 100 box, the viewport is wider. Fitting takes
            // the smaller scale, 1, and centring leaves ax = 50; slicing takes the larger, 2, and
            // centring gives ay = -50.
            const bool wider = W / H > w / h;
            const double s = slice ? (wider ? W / w : H / h) : (wider ? H / h : W / w);
            // The table runs through x first, so index 5, xMaxYMid, gives column 2 and row 1.
            // Reordering the names would break this.
            const int column = alignment % 3;
            const int row = alignment / 3;
            const double ax = column == 0 ? 0 : column == 1 ? (W - w * s) * 0.5 : W - w * s;
            const double ay = row == 0 ? 0 : row == 1 ? (H - h * s) * 0.5 : H - h * s;
            // The offset is in viewport units, so the minimum is scaled before it is subtracted:
            // at scale 2, a minimum of 10 lands on 20 - 20 = 0.
            result = AffineTransform(s, 0, 0, s, ax - s * mx, ay - s * my);
        } else {
            const double sx = W / w;
            const double sy = H / h;
            result = AffineTransform(sx, 0, 0, sy, -mx * sx, -my * sy);
        }
    }
    if (!result.isFinite())
        return std::nullopt;
    return result;
}
