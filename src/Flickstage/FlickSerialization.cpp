/*
 * Converts colours, gradients and shadows to dictionaries fit for a message, and back. Each
 * dictionary carries a "type" string, and gradients and shadows nest colour dictionaries made by
 * the same functions. Reading is lenient: a reader returns nothing only when the tag names another
 * type, while missing or mistyped fields fall back to defaults.
 */
#include "Flickstage/FlickSerialization.h"

#include "platform/Color.h"
#include "platform/Gradient.h"
#include "platform/Shadow.h"
#include "platform/Value.h"

#include <QString>

#include <vector>

using platform::Value;
using platform::ValueArray;
using platform::ValueDictionary;

namespace {

const Value& flickTypeKey()
{
    static const Value key(QStringLiteral("type"));
    return key;
}

// True unless "type" is a string other than `expected`.
bool flickTypeAccepts(const ValueDictionary& dictionary, const QString& expected)
{
    // A missing tag, or one that isn't a string, is accepted. A dictionary with only "red"
    // therefore reads as a colour, but one tagged "shadow" does not.
    const Value type = dictionary.value(flickTypeKey());
    return type.type() != Value::Type::String || type.toString() == expected;
}

double flickNumber(const ValueDictionary& dictionary, const QString& key)
{
    // An absent or non-numeric field counts as 0, so a colour sent without "alpha" comes back
    // fully transparent.
    const Value v = dictionary.value(Value(key));
    return v.isNumber() ? v.toDouble() : 0.0;
}

} // namespace

ValueDictionary FlickColorDictionary(const platform::Color& color)
{
    // Components are taken in sRGB whatever space the colour was made in, since the dictionary
    // names no colour space.
    const platform::RGBA c = color.srgbComponents();
    return {{flickTypeKey(), Value(QStringLiteral("color"))},
            {Value(QStringLiteral("red")), Value(double(c.red))},
            {Value(QStringLiteral("green")), Value(double(c.green))},
            {Value(QStringLiteral("blue")), Value(double(c.blue))},
            {Value(QStringLiteral("alpha")), Value(double(c.alpha))}};
}

ValueDictionary FlickGradientDictionary(const platform::Gradient& gradient)
{
    // The two arrays run in parallel: entry i of each describes stop i.
    ValueArray colors;
    ValueArray locations;
    for (const platform::GradientStop& stop : gradient.stops()) {
        colors.push_back(Value(FlickColorDictionary(stop.color)));
        locations.push_back(Value(double(stop.location)));
    }
    return {{flickTypeKey(), Value(QStringLiteral("gradient"))},
            {Value(QStringLiteral("colors")), Value(std::move(colors))},
            {Value(QStringLiteral("locations")), Value(std::move(locations))}};
}

ValueDictionary FlickShadowDictionary(const platform::Shadow& shadow)
{
    // A shadow without a colour draws nothing: it travels as clear.
    const platform::Color color = shadow.shadowColor().value_or(platform::Color::clearColor());
    // The "color" entry is written in every case, so a shadow that had no colour is read back with
    // a clear one, not with none.
    return {{flickTypeKey(), Value(QStringLiteral("shadow"))},
            {Value(QStringLiteral("color")), Value(FlickColorDictionary(color))},
            {Value(QStringLiteral("offset")), Value(shadow.shadowOffset())},
            {Value(QStringLiteral("blurRadius")), Value(double(shadow.shadowBlurRadius()))}};
}

std::optional<platform::Color> FlickColorFromDictionary(const ValueDictionary& dictionary)
{
    if (!flickTypeAccepts(dictionary, QStringLiteral("color")))
        return std::nullopt;
    return platform::Color::colorWithRed(flickNumber(dictionary, QStringLiteral("red")),
                                         flickNumber(dictionary, QStringLiteral("green")),
                                         flickNumber(dictionary, QStringLiteral("blue")),
                                         flickNumber(dictionary, QStringLiteral("alpha")));
}

std::optional<platform::Gradient> FlickGradientFromDictionary(const ValueDictionary& dictionary)
{
    if (!flickTypeAccepts(dictionary, QStringLiteral("gradient")))
        return std::nullopt;
    std::vector<platform::Color> colors;
    for (const Value& element : dictionary.value(Value(QStringLiteral("colors"))).toArray()) {
        // Entries that aren't dictionaries, or that are tagged as something else, are left out
        // instead of failing the whole gradient.
        if (element.type() != Value::Type::Dictionary)
            continue;
        if (std::optional<platform::Color> color = FlickColorFromDictionary(element.toDictionary()))
            colors.push_back(*color);
    }
    std::vector<double> locations;
    // A location that isn't a number becomes 0 instead of being dropped, so those after it keep
    // their index.
    for (const Value& location : dictionary.value(Value(QStringLiteral("locations"))).toArray())
        locations.push_back(location.isNumber() ? location.toDouble() : 0.0);
    // Surplus locations are cut from the end: with two colours, 0, 0.5 and 1 become 0 and 0.5. A
    // list that is too short is passed on unfilled.
    if (locations.size() > colors.size())
        locations.resize(colors.size());
    return platform::Gradient(colors, locations, platform::ColorSpace::SRGB);
}

std::optional<platform::Shadow> FlickShadowFromDictionary(const ValueDictionary& dictionary)
{
    if (!flickTypeAccepts(dictionary, QStringLiteral("shadow")))
        return std::nullopt;
    // Stays empty when "color" is missing, isn't a dictionary or is tagged as another type; the
    // shadow is still built, without a colour.
    std::optional<platform::Color> color;
    const Value colorValue = dictionary.value(Value(QStringLiteral("color")));
    if (colorValue.type() == Value::Type::Dictionary)
        color = FlickColorFromDictionary(colorValue.toDictionary());
    const Value offset = dictionary.value(Value(QStringLiteral("offset")));
    // Only a size value is taken as the offset; anything else gives a default Size.
    const platform::Size size = offset.type() == Value::Type::Size ? offset.toSize() : platform::Size{};
    return platform::Shadow(color, size, flickNumber(dictionary, QStringLiteral("blurRadius")));
}
