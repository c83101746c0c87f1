/*
 * Names a colour by reducing its sRGB components to five levels each and looking the triple up in
 * a fixed table. Pattern colours and colours that do not convert are answered before the table is
 * reached. Alpha plays no part in the name.
 */
#include "import/DLPDFColorNames.h"

#include <algorithm>
#include <cmath>

namespace {

// Indexed [blue][green][red], each a level 0…4.
const char* const kColorNames[5][5][5] = {
    {
        {"black", "brown", "brown", "red", "red"},
        {"green", "green", "brown", "orange", "red"},
        {"green", "green", "green", "brown", "orange"},
        {"green", "green", "green", "yellow", "yellow"},
        {"green", "green", "green", "green", "yellow"},
    },
    {
        {"blue", "purple", "purple", "red", "red"},
        {"green", "gray", "purple", "orange", "red"},
        {"green", "green", "green", "brown", "orange"},
        {"green", "green", "green", "yellow", "yellow"},
        {"green", "green", "green", "green", "yellow"},
    },
    {
        {"blue", "blue", "purple", "purple", "purple"},
        {"blue", "blue", "purple", "purple", "purple"},
        {"green", "green", "gray", "purple", "purple"},
        {"green", "green", "green", "green", "yellow"},
        {"green", "green", "green", "green", "yellow"},
    },
    {
        {"blue", "purple", "purple", "purple", "purple"},
        {"blue", "blue", "purple", "purple", "purple"},
        {"blue", "blue", "blue", "purple", "purple"},
        {"blue", "blue", "blue", "gray", "purple"},
        {"blue", "blue", "blue", "blue", "yellow"},
    },
    {
        {"blue", "purple", "purple", "purple", "purple"},
        {"blue", "blue", "purple", "purple", "purple"},
        {"blue", "blue", "blue", "purple", "purple"},
        {"blue", "blue", "blue", "blue", "purple"},
        {"blue", "blue", "blue", "blue", "white"},
    },
};

// Limiting happens before the conversion to int, so the result is always a valid table index. For
// example 0.5 gives 2, 0.1 gives 0 (0.4 rounded), and 1.2 gives 4 (5 limited). NaN and both
// infinities give 0.
int colorNameLevel(double component)
{
    // Out-of-range and non-finite components take the nearest level.
    if (!std::isfinite(component))
        return 0;
    return int(std::clamp(std::round(component * 4), 0.0, 4.0));
}

} // namespace

QString DLPDFNaturalName(const platform::Color& color)
{
    // Tested first, because a pattern is named by its kind and not by components.
    if (color.isPattern())
        return QStringLiteral("image");
    const std::optional<platform::Color> srgb = color.colorUsingColorSpace(platform::ColorSpace::SRGB);
    if (!srgb)
        return QStringLiteral("?");
    const platform::RGBA c = srgb->srgbComponents();
    // The table is indexed blue first and red last: red 1, green 0.5, blue 0 reads [0][2][4],
    // "orange".
    return QString::fromLatin1(kColorNames[colorNameLevel(c.blue)][colorNameLevel(c.green)][colorNameLevel(c.red)]);
}
