/*
 * Reads a transform list into one matrix. parseString takes a name from the scanner and passes
 * both to parseTransform, whose loader reads the numbers from the same scanner, so the position
 * carries over from one function to the next. Each result is combined into the running transform,
 * and an empty optional from a loader ends the list.
 */
#include "import/SVGTransformParser.h"

#include "import/SVGScanner.h"

#include <cmath>

using platform::AffineTransform;

namespace {

constexpr double kSVGPi = 3.141592653589793;

// A skew angle whose whole-number part is a multiple of 90 (0 included)
// has no usable tangent.
std::optional<double> svgSkewTangent(SVGScanner& scanner)
{
    double angle = 0;
    if (!scanner.scanDouble(&angle))
        return std::nullopt;
    const double whole = std::trunc(angle);
    if (std::fmod(whole, 90.0) == 0)
        return std::nullopt;
    // The full angle is used here, though the test above looks at its whole part: 45.5 is tested
    // as 45 and skewed by 45.5.
    return std::tan(angle * kSVGPi / 180.0);
}

} // namespace

AffineTransform SVGTransformParser::parseString(QStringView text)
{
    // Starts as the identity. For "translate(10,20) scale(2)" the point (1, 1) is first scaled to
    // (2, 2), then moved to (12, 22).
    AffineTransform result;
    if (text.isEmpty())
        return result;
    SVGScanner scanner(text, u", \t\n\r");
    // A name ends at a separator or at the start of a number. The "(" is no stop, so it arrives as
    // part of the name and parseTransform strips it.
    const auto endsName = [](QChar c) {
        return c == u',' || c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || (c >= u'0' && c <= u'9')
               || c == u'-' || c == u'.';
    };
    while (true) {
        QStringView name;
        // Nothing is read when a number stands where a name is due: after "translate(1 2 3)" the 3
        // ends the list.
        if (!scanner.scanUpTo(endsName, &name))
            break;
        const auto transform = parseTransform(name, scanner);
        if (!transform)
            break;
        // The rightmost function acts first on points.
        const AffineTransform composed = result.prepended(*transform);
        // Tested on a separate value, so an overflow leaves the result of the earlier functions
        // intact.
        if (!composed.isFinite())
            break;
        result = composed;
        // Past the closing ")" and separators, to the next name or number.
        while (!scanner.isAtEnd() && !scanner.peek().isLetterOrNumber())
            scanner.advance();
        if (scanner.isAtEnd())
            break;
    }
    return result;
}

std::optional<AffineTransform> SVGTransformParser::parseTransform(QStringView name, SVGScanner& scanner)
{
    while (!name.isEmpty() && (name.front() == u'(' || name.front() == u')'))
        name = name.mid(1);
    while (!name.isEmpty() && (name.back() == u'(' || name.back() == u')'))
        name.chop(1);
    // Names match in any case, which is why the skews are compared in lower case.
    const QString function = SVGLowercased(name);
    if (function == u"matrix")
        return loadMatrixTransformFrom(scanner);
    if (function == u"translate")
        return loadTranslateTransformFrom(scanner);
    if (function == u"scale")
        return loadScaleTransformFrom(scanner);
    if (function == u"rotate")
        return loadRotateTransformFrom(scanner);
    if (function == u"skewx")
        return loadSkewXTransformFrom(scanner);
    if (function == u"skewy")
        return loadSkewYTransformFrom(scanner);
    return std::nullopt;
}

std::optional<AffineTransform> SVGTransformParser::loadMatrixTransformFrom(SVGScanner& scanner)
{
    double m[6];
    for (double& value : m)
        if (!scanner.scanDouble(&value))
            return std::nullopt;
    return AffineTransform(m[0], m[1], m[2], m[3], m[4], m[5]);
}

std::optional<AffineTransform> SVGTransformParser::loadTranslateTransformFrom(SVGScanner& scanner)
{
    double tx = 0;
    double ty = 0;
    if (!scanner.scanDouble(&tx))
        return std::nullopt;
    // The second number is optional; a failed scan leaves ty at 0.
    scanner.scanDouble(&ty);
    return AffineTransform::translation(tx, ty);
}

std::optional<AffineTransform> SVGTransformParser::loadScaleTransformFrom(SVGScanner& scanner)
{
    double sx = 0;
    if (!scanner.scanDouble(&sx))
        return std::nullopt;
    // Preset to sx, so "scale(2)" scales both axes by 2.
    double sy = sx;
    scanner.scanDouble(&sy);
    return AffineTransform::scaling(sx, sy);
}

std::optional<AffineTransform> SVGTransformParser::loadRotateTransformFrom(SVGScanner& scanner)
{
    double angle = 0;
    if (!scanner.scanDouble(&angle))
        return std::nullopt;
    const double radians = angle * kSVGPi / 180.0;
    const double c = std::cos(radians);
    const double s = std::sin(radians);
    // The first two values are where (1, 0) goes, the next two where (0, 1) goes: 90 degrees takes
    // (1, 0) to (0, 1).
    const AffineTransform rotation(c, s, -s, c, 0, 0);
    double cx = 0;
    if (!scanner.scanDouble(&cx))
        return rotation;
    // A centre needs both coordinates; one alone makes the function unreadable. "rotate(90 10 10)"
    // takes (10, 0) to (0, -10), turns it to (10, 0) and moves it back to (20, 10).
    double cy = 0;
    if (!scanner.scanDouble(&cy))
        return std::nullopt;
    // Moved to the centre, rotated, moved back.
    return AffineTransform::translation(-cx, -cy).appended(rotation).appended(AffineTransform::translation(cx, cy));
}

std::optional<AffineTransform> SVGTransformParser::loadSkewXTransformFrom(SVGScanner& scanner)
{
    const auto tangent = svgSkewTangent(scanner);
    if (!tangent)
        return std::nullopt;
    // x grows by the tangent times y: 45 degrees takes (0, 10) to (10, 10).
    return AffineTransform(1, 0, *tangent, 1, 0, 0);
}

std::optional<AffineTransform> SVGTransformParser::loadSkewYTransformFrom(SVGScanner& scanner)
{
    const auto tangent = svgSkewTangent(scanner);
    if (!tangent)
        return std::nullopt;
    // y grows by the tangent times x: 45 degrees takes (10, 0) to (10, 10).
    return AffineTransform(1, *tangent, 0, 1, 0, 0);
}
