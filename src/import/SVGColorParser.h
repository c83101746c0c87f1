#pragma once
// Colour values of SVG attributes and styles: "#rgb", "#rrggbb", "rgb(…)"
// with bytes or percentages, and the keyword table. Stateless; text that
// cannot be read gives none, never an error.

#include "platform/Color.h"

#include <QString>
#include <QStringView>

#include <optional>
#include <utility>
#include <vector>

class SVGColorParser {
public:
    static std::optional<platform::Color> parseString(QStringView text);
    // Keywords only: the reader recognises keyword colours with it.
    static std::optional<platform::Color> parseSystemColorString(QStringView text);
    static std::optional<platform::Color> parseHexColor(QStringView text);
    static std::optional<platform::Color> parseRGBColor(QStringView text);
    static std::optional<platform::Color> parseByteRGBColor(QStringView text);
    static std::optional<platform::Color> parsePercentRGBColor(QStringView text);
    static std::optional<platform::Color> parseNameColor(QStringView text);

    // The 148 lower-case keywords and their colours, in alphabetical order.
    // 133 carry the byte values of the SVG keyword table; black, white, the
    // "gray" spellings, the primaries and secondaries, orange, purple, brown
    // and "none" are the platform's named colours instead.
    static const std::vector<std::pair<QString, platform::Color>>& colorNamesAndCodes();
    // The keywords that carry the SVG table's byte values, with those bytes.
    struct ByteKeyword {
        const char* name;
        int red, green, blue;
    };
    static const std::vector<ByteKeyword>& byteValuedKeywords();
};
