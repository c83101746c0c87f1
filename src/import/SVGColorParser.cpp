/*
 * Turns SVG colour texts into platform colours: hexadecimal, "rgb" with bytes or percentages, and
 * keywords. parseString picks the form from the start of the text, and each parser returns no
 * value when the text does not fit. The numeric forms meet in svgByteColor, which works on a scale
 * of 0 to 255. Keywords come from one table, built on first use from the byte-valued list and the
 * platform's own named colours, and shared by name lookup and the sorted listing.
 */
#include "import/SVGColorParser.h"

#include "import/SVGScanner.h"

#include <QHash>

#include <algorithm>

using platform::Color;

namespace {

// Takes doubles so that percentages keep their fractions: 50% arrives as 127.5 and leaves as 0.5.
// The result is opaque.
Color svgByteColor(double red, double green, double blue)
{
    return Color::colorWithSRGBRed(red / 255.0, green / 255.0, blue / 255.0, 1.0);
}

struct SVGPlatformKeyword {
    const char* name;
    Color (*make)();
};

// Holds functions rather than colours, so no colour is made until svgKeywordTable runs them.
// "none" yields the clear colour, a real result that callers can tell from the missing value of an
// unknown name.
const SVGPlatformKeyword kSVGPlatformKeywords[] = {
    {"black", &Color::blackColor},     {"white", &Color::whiteColor},
    {"gray", &Color::grayColor},       {"darkgray", &Color::darkGrayColor},
    {"lightgray", &Color::lightGrayColor}, {"red", &Color::redColor},
    {"green", &Color::greenColor},     {"blue", &Color::blueColor},
    {"cyan", &Color::cyanColor},       {"magenta", &Color::magentaColor},
    {"yellow", &Color::yellowColor},   {"orange", &Color::orangeColor},
    {"purple", &Color::purpleColor},   {"brown", &Color::brownColor},
    {"none", &Color::clearColor},
};

// The same colours in two forms: a list sorted by name for showing them, and a hash for finding
// one.
struct SVGKeywordTable {
    std::vector<std::pair<QString, Color>> ordered;
    QHash<QString, Color> byName;
};

const SVGKeywordTable& svgKeywordTable()
{
    // A local static is initialised once, on the first call, even with several threads, and lives
    // until the program ends. References handed out from it therefore stay valid.
    static const SVGKeywordTable table = [] {
        SVGKeywordTable t;
        for (const auto& keyword : SVGColorParser::byteValuedKeywords())
            t.ordered.emplace_back(QString::fromLatin1(keyword.name),
                                   svgByteColor(keyword.red, keyword.green, keyword.blue));
        for (const auto& keyword : kSVGPlatformKeywords)
            t.ordered.emplace_back(QString::fromLatin1(keyword.name), keyword.make());
        std::sort(t.ordered.begin(), t.ordered.end(),
                  [](const auto& a, const auto& b) { return a.first < b.first; });
        // Inserting an equal key replaces the earlier colour, while the list would keep both. A
        // name should therefore stand in just one of the two source tables.
        for (const auto& [name, color] : t.ordered)
            t.byName.insert(name, color);
        return t;
    }();
    return table;
}

// Reads three numbers after the first decimal digit, passing over `skipped`
// between them; none when fewer than three are there.
bool svgThreeNumbers(QStringView text, QStringView skipped, double* out)
{
    // Jumping to the first digit passes over "rgb(" or "rgba(" without checking it: "rgb(10, 20,
    // 30)" is scanned from "10, 20, 30)". On failure some of `out` may already be written, so
    // callers must not use it.
    qsizetype first = 0;
    while (first < text.size() && !(text[first] >= u'0' && text[first] <= u'9'))
        ++first;
    SVGScanner scanner(text.mid(first), skipped);
    for (int i = 0; i < 3; ++i)
        if (!scanner.scanDouble(&out[i]))
            return false;
    return true;
}

// Gives -1 for other characters, so that they differ from the digit 0. For 'b' the sum is 98 - 97
// + 10 = 11.
int svgHexDigit(QChar c)
{
    if (c >= u'0' && c <= u'9')
        return c.unicode() - u'0';
    if (c >= u'a' && c <= u'f')
        return c.unicode() - u'a' + 10;
    if (c >= u'A' && c <= u'F')
        return c.unicode() - u'A' + 10;
    return -1;
}

} // namespace

std::optional<Color> SVGColorParser::parseString(QStringView text)
{
    const QString value = SVGLowercased(SVGTrimmedOfBlanks(text));
    if (value.startsWith(u'#'))
        return parseHexColor(value);
    // The prefix covers "rgba" too. The untouched text can be passed on because the number reader
    // starts at the first digit, where neither case nor leading blanks matter.
    if (value.startsWith(u"rgb"))
        return parseRGBColor(text);
    return parseNameColor(value);
}

// Looks up keywords only: a text in "#" or "rgb" form finds no entry and gives no colour.
std::optional<Color> SVGColorParser::parseSystemColorString(QStringView text)
{
    return parseNameColor(SVGLowercased(SVGTrimmedOfBlanks(text)));
}

std::optional<Color> SVGColorParser::parseHexColor(QStringView text)
{
    if (text.isEmpty())
        return std::nullopt;
    // Drops the first character without looking at it; parseString has already checked for "#".
    QString digits = text.mid(1).toString();
    if (digits.size() == 3)
        {
        // The short form repeats each digit: "#f80" becomes "ff8800", which the loop below reads
        // as 255, 136 and 0.
        const QChar doubled[6] = {digits[0], digits[0], digits[1], digits[1], digits[2], digits[2]};
        digits = QString(doubled, 6);
    }
    // Other lengths give no colour, including the four- and eight-digit forms that carry an alpha.
    if (digits.size() != 6)
        return std::nullopt;
    int bytes[3];
    for (int i = 0; i < 3; ++i) {
        const int high = svgHexDigit(digits[2 * i]);
        const int low = svgHexDigit(digits[2 * i + 1]);
        // Text that is not all hexadecimal is no colour (never a partial one).
        if (high < 0 || low < 0)
            return std::nullopt;
        bytes[i] = high * 16 + low;
    }
    return svgByteColor(bytes[0], bytes[1], bytes[2]);
}

std::optional<Color> SVGColorParser::parseRGBColor(QStringView text)
{
    // A single "%" anywhere makes all three numbers percentages.
    return text.contains(u'%') ? parsePercentRGBColor(text) : parseByteRGBColor(text);
}

std::optional<Color> SVGColorParser::parseByteRGBColor(QStringView text)
{
    double v[3];
    if (!svgThreeNumbers(text, u", \t", v))
        return std::nullopt;
    // A fourth number (the alpha of "rgba") is not read: the colour is opaque.
    return svgByteColor(v[0], v[1], v[2]);
}

std::optional<Color> SVGColorParser::parsePercentRGBColor(QStringView text)
{
    double v[3];
    // "%" belongs to the skipped characters here; otherwise the sign after the first number would
    // stop the second from being read.
    if (!svgThreeNumbers(text, u", \t%", v))
        return std::nullopt;
    // Brought to the byte scale because svgByteColor divides by 255 again: 20% becomes 51, then
    // 0.2.
    return svgByteColor(v[0] / 100.0 * 255.0, v[1] / 100.0 * 255.0, v[2] / 100.0 * 255.0);
}

std::optional<Color> SVGColorParser::parseNameColor(QStringView text)
{
    // The lookup is exact and the table's names are lower case, so callers must trim and
    // lower-case first: "Red" would find nothing.
    const auto& byName = svgKeywordTable().byName;
    const auto it = byName.constFind(text.toString());
    if (it == byName.constEnd())
        return std::nullopt;
    return it.value();
}

// Sorted by name, with "none" among the entries. The reference is to the shared table, not to a
// copy.
const std::vector<std::pair<QString, Color>>& SVGColorParser::colorNamesAndCodes()
{
    return svgKeywordTable().ordered;
}

// Components are bytes from 0 to 255. The order here does not affect the finished table, which is
// sorted afterwards. This runs while svgKeywordTable is initialising its static, so it must not
// call back into that function.
const std::vector<SVGColorParser::ByteKeyword>& SVGColorParser::byteValuedKeywords()
{
    static const std::vector<ByteKeyword> keywords = {
        {"aliceblue", 240, 248, 255},        {"antiquewhite", 250, 235, 215},
        {"aqua", 0, 255, 255},               {"aquamarine", 127, 255, 212},
        {"azure", 240, 255, 255},            {"beige", 245, 245, 220},
        {"bisque", 255, 228, 196},           {"blanchedalmond", 255, 235, 205},
        {"blueviolet", 138, 43, 226},        {"burlywood", 222, 184, 135},
        {"cadetblue", 95, 158, 160},         {"chartreuse", 127, 255, 0},
        {"chocolate", 210, 105, 30},         {"coral", 255, 127, 80},
        {"cornflowerblue", 100, 149, 237},   {"cornsilk", 255, 248, 220},
        {"crimson", 220, 20, 60},            {"darkblue", 0, 0, 139},
        {"darkcyan", 0, 139, 139},           {"darkgoldenrod", 184, 134, 11},
        {"darkgreen", 0, 100, 0},            {"darkgrey", 169, 169, 169},
        {"darkkhaki", 189, 183, 107},        {"darkmagenta", 139, 0, 139},
        {"darkolivegreen", 85, 107, 47},     {"darkorange", 255, 140, 0},
        {"darkorchid", 153, 50, 204},        {"darkred", 139, 0, 0},
        {"darksalmon", 233, 150, 122},       {"darkseagreen", 143, 188, 143},
        {"darkslateblue", 72, 61, 139},      {"darkslategray", 47, 79, 79},
        {"darkslategrey", 47, 79, 79},       {"darkturquoise", 0, 206, 209},
        {"darkviolet", 148, 0, 211},         {"deeppink", 255, 20, 147},
        {"deepskyblue", 0, 191, 255},        {"dimgray", 105, 105, 105},
        {"dimgrey", 105, 105, 105},          {"dodgerblue", 30, 144, 255},
        {"firebrick", 178, 34, 34},          {"floralwhite", 255, 250, 240},
        {"forestgreen", 34, 139, 34},        {"fuchsia", 255, 0, 255},
        {"gainsboro", 220, 220, 220},        {"ghostwhite", 248, 248, 255},
        {"gold", 255, 215, 0},               {"goldenrod", 218, 165, 32},
        {"greenyellow", 173, 255, 47},       {"grey", 128, 128, 128},
        {"honeydew", 240, 255, 240},         {"hotpink", 255, 105, 180},
        {"indianred", 205, 92, 92},          {"indigo", 75, 0, 130},
        {"ivory", 255, 255, 240},            {"khaki", 240, 230, 140},
        {"lavender", 230, 230, 250},         {"lavenderblush", 255, 240, 245},
        {"lawngreen", 124, 252, 0},          {"lemonchiffon", 255, 250, 205},
        {"lightblue", 173, 216, 230},        {"lightcoral", 240, 128, 128},
        {"lightcyan", 224, 255, 255},        {"lightgoldenrodyellow", 250, 250, 210},
        {"lightgreen", 144, 238, 144},       {"lightgrey", 211, 211, 211},
        {"lightpink", 255, 182, 193},        {"lightsalmon", 255, 160, 122},
        {"lightseagreen", 32, 178, 170},     {"lightskyblue", 135, 206, 250},
        {"lightslategray", 119, 136, 153},   {"lightslategrey", 119, 136, 153},
        {"lightsteelblue", 176, 196, 222},   {"lightyellow", 255, 255, 224},
        {"lime", 0, 255, 0},                 {"limegreen", 50, 205, 50},
        {"linen", 250, 240, 230},            {"maroon", 128, 0, 0},
        {"mediumaquamarine", 102, 205, 170}, {"mediumblue", 0, 0, 205},
        {"mediumorchid", 186, 85, 211},      {"mediumpurple", 147, 112, 219},
        {"mediumseagreen", 60, 179, 113},    {"mediumslateblue", 123, 104, 238},
        {"mediumspringgreen", 0, 250, 154},  {"mediumturquoise", 72, 209, 204},
        {"mediumvioletred", 199, 21, 133},   {"midnightblue", 25, 25, 112},
        {"mintcream", 245, 255, 250},        {"mistyrose", 255, 228, 225},
        {"moccasin", 255, 228, 181},         {"navajowhite", 255, 222, 173},
        {"navy", 0, 0, 128},                 {"oldlace", 253, 245, 230},
        {"olive", 128, 128, 0},              {"olivedrab", 107, 142, 35},
        {"orangered", 255, 69, 0},           {"orchid", 218, 112, 214},
        {"palegoldenrod", 238, 232, 170},    {"palegreen", 152, 251, 152},
        {"paleturquoise", 175, 238, 238},    {"palevioletred", 219, 112, 147},
        {"papayawhip", 255, 239, 213},       {"peachpuff", 255, 218, 185},
        {"peru", 205, 133, 63},              {"pink", 255, 192, 203},
        {"plum", 221, 160, 221},             {"powderblue", 176, 224, 230},
        {"rosybrown", 188, 143, 143},        {"royalblue", 65, 105, 225},
        {"saddlebrown", 139, 69, 19},        {"salmon", 250, 128, 114},
        {"sandybrown", 244, 164, 96},        {"seagreen", 46, 139, 87},
        {"seashell", 255, 245, 238},         {"sienna", 160, 82, 45},
        {"silver", 192, 192, 192},           {"skyblue", 135, 206, 235},
        {"slateblue", 106, 90, 205},         {"slategray", 112, 128, 144},
        {"slategrey", 112, 128, 144},        {"snow", 255, 250, 250},
        {"springgreen", 0, 255, 127},        {"steelblue", 70, 130, 180},
        {"tan", 210, 180, 140},              {"teal", 0, 128, 128},
        {"thistle", 216, 191, 216},          {"tomato", 255, 99, 71},
        {"turquoise", 64, 224, 208},         {"violet", 238, 130, 238},
        {"wheat", 245, 222, 179},            {"whitesmoke", 245, 245, 245},
        {"yellowgreen", 154, 205, 50},
    };
    return keywords;
}
