#pragma once
// Lengths with units, the viewBox numbers and the viewBox transform of SVG
// attributes. Stateless; a length that cannot be read is 0, a length with an
// unknown unit ("em", "ex") is 0, and nothing infinite or NaN is returned.

#include "import/SVGAttributes.h"
#include "platform/AffineTransform.h"

#include <QStringView>

#include <array>
#include <optional>

class SVGCoordinateParser {
public:
    // Units by prefix: pt, pc, mm, cm, in, %, px, none; anything else is 0.
    // A percentage is a fraction here, capped just below 1.
    static double parseUnits(QStringView unit, double value);
    // A percentage is value / 100 and sets *percent.
    static double parseUnits(QStringView unit, double value, bool* percent);
    // A percentage is taken of `reference`.
    static double parseUnits(QStringView unit, double value, double reference);

    static double parseString(QStringView text);
    static double parseString(QStringView text, bool* resultInPercent);
    static double parseStringResultInPercentFor(QStringView text, double reference);

    // Minimum x, minimum y, width and height of the "viewbox" attribute: four
    // pieces cut at single commas, blanks and line breaks. None when absent,
    // when it does not cut into exactly four pieces, and when its width or
    // height is not positive (dividing by it would spread infinities through
    // every coordinate of the file).
    static std::optional<std::array<double, 4>> parseViewBoxNumbersForAttributes(const SVGAttributes& attributes);
    // The transform from viewBox units into a viewport of the given size,
    // following "preserveaspectratio"; none without a usable viewBox.
    static std::optional<platform::AffineTransform> parseViewBoxForAttributes(const SVGAttributes& attributes,
                                                                               double viewportWidth,
                                                                               double viewportHeight);
};

// The number at the start of a length text and its unit (the run after it
// up to the next digit or blank, lower-cased); false when no number starts it.
bool SVGSplitLength(QStringView text, double* value, QString* unit);
