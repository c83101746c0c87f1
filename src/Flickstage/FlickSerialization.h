#pragma once
// The live-preview forms of the platform's colour, gradient and shadow: the
// dictionaries the companion application reads, and the decoders of that
// format. The application only writes them; the decoders serve a peer
// written against this code and the tests.
//
// Colour: {"type": "color", "red", "green", "blue", "alpha"}, sRGB doubles.
// Gradient: {"type": "gradient", "colors": [colour…], "locations": [double…]}.
// Shadow: {"type": "shadow", "color": colour, "offset": size value,
//          "blurRadius": double}.

#include "platform/Color.h"
#include "platform/Gradient.h"
#include "platform/Shadow.h"
#include "platform/Value.h"

#include <optional>

platform::ValueDictionary FlickColorDictionary(const platform::Color& color);
platform::ValueDictionary FlickGradientDictionary(const platform::Gradient& gradient);
platform::ValueDictionary FlickShadowDictionary(const platform::Shadow& shadow);

// Each answers nothing when "type" is a string naming another kind; a
// dictionary without "type" is read as the asked kind. Missing or
// non-numeric components read as 0.
std::optional<platform::Color> FlickColorFromDictionary(const platform::ValueDictionary& dictionary);
// Elements of "colors" that are no colour dictionary are skipped; the
// locations then fall back to even spacing when fewer than the colours.
std::optional<platform::Gradient> FlickGradientFromDictionary(const platform::ValueDictionary& dictionary);
// No colour when "color" is no dictionary; no offset unless "offset" holds a size.
std::optional<platform::Shadow> FlickShadowFromDictionary(const platform::ValueDictionary& dictionary);
