#pragma once
// Colours of the portable document as plain numbers tagged with the colour
// space they are measured in (a small integer kind), so that a document
// drawn on another device gives the same colours; conversions between
// platform colours, kinds and hue-saturation-brightness.
//
// Kinds: 1 generic RGB, 2 sRGB, 3 Display P3, 4 linear sRGB; any other kind
// is device RGB. The spaces are the platform's (lcms2 profiles built from
// the published primaries), so none is ever missing here.

#include "platform/Color.h"

enum : unsigned {
    QBColorSpaceKindGenericRGB = 1,
    QBColorSpaceKindSRGB = 2,
    QBColorSpaceKindDisplayP3 = 3,
    QBColorSpaceKindLinearSRGB = 4,
};

// A kind and three components: red, green, blue for the RGB kinds, or hue,
// saturation, brightness from the HSB helpers. No alpha: the owner keeps it.
struct QBColorComponents {
    unsigned kind = 0;
    double c0 = 0;
    double c1 = 0;
    double c2 = 0;
    friend bool operator==(const QBColorComponents&, const QBColorComponents&) = default;
};

platform::ColorSpace QBColorSpaceForKind(unsigned kind);

// The colour's first three components converted from its own space into the
// kind's. A colour that is not of the RGB model gives sRGB (0, 0, 0).
QBColorComponents QBColorComponentsFromCGColor(const platform::Color& color, unsigned targetKind);
// Components converted from a space into the kind's. The values pass through
// single precision; when the conversion cannot be made the source values
// come back (as single precision) under the target kind.
QBColorComponents QBColorComponentsConvert(platform::ColorSpace source, unsigned targetKind, double c0, double c1,
                                           double c2);
QBColorComponents QBColorComponentsConvertFromKind(const QBColorComponents& source, unsigned targetKind);
// An opaque platform colour in the components' space.
platform::Color QBCGColorFromColorComponents(const QBColorComponents& components);

// Hexcone hue (0 ≤ hue < 1), saturation and brightness of RGB components,
// and back. Any hue wraps into one turn (−0.25 is 0.75).
QBColorComponents QBColorComponentsToHSB(const QBColorComponents& rgb);
QBColorComponents QBColorComponentsFromHSB(const QBColorComponents& hsb);
