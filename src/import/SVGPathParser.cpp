/*
 * Turns path data into a BezierPath with a small state machine fed by SVGScanner. parseString
 * hands each letter to parseModifier, which sets m_state, and each number to parseNumber, which
 * stores it in m_value and lets processNumber call the handler of the current command. A handler
 * returns until groupComplete says its numbers are together, then adds the segment to m_path and
 * updates m_lastPoint and m_lastControlPoint, from which relative and smooth commands start.
 * m_currentValue ties the two sides together: it is the slot of the next number, 0 between groups
 * and 7 right after a letter that takes numbers.
 */
#include "import/SVGPathParser.h"

#include "import/SVGScanner.h"
#include "platform/AffineTransform.h"
#include "platform/Assert.h"

#include <algorithm>
#include <cmath>

using platform::BezierPath;
using platform::PathElementType;
using platform::Point;

namespace {

constexpr double kSVGPathPi = 3.141592653589793;
constexpr double kSVGQuadraticToCubic = 0.6666666666666666;

// ASCII letters only, so a letter of another script is passed over by parseString instead of
// halting it as an unknown command.
bool svgPathIsLetter(QChar c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

// Whole degrees, halves away from zero.
double svgRoundDegrees(double radians)
{
    return std::round(radians * 180.0 / kSVGPathPi);
}

// Rounding can leave a cosine just beyond 1 or -1, for which acos gives NaN.
double svgClampUnit(double value)
{
    return std::clamp(value, -1.0, 1.0);
}

} // namespace

const BezierPath* SVGPathParser::parseString(QStringView text)
{
    // m_value needs no reset: a slot is written before its group is read.
    m_lastPoint = {};
    m_lastControlPoint = {};
    m_state = u'M';
    m_currentValue = 0;
    m_path = nullptr;
    m_storage.removeAllPoints();
    m_stop = false;
    if (text.isNull())
        return nullptr;
    // About one element per command letter and up to five per arc:
    // reserving them spares the copies of a growing path.
    qsizetype elements = 16;
    for (QChar c : text)
        elements += c == u'A' || c == u'a' ? 5 : svgPathIsLetter(c) ? 1 : 0;
    // The cap of 8388608 keeps the count within int and limits what a long text can reserve up
    // front.
    m_storage.reserve(int(std::min<qsizetype>(elements, qsizetype(1) << 23)));

    SVGScanner scanner(text, u", \t\n\r");
    // Each pass consumes a number or a letter or ends the loop. A number that overflows through
    // its exponent does not scan: in "M 1e999 0" the 1 is passed over and the e arrives as a
    // letter, which halts the parse.
    while (!m_stop && !scanner.isAtEnd()) {
        double number = 0;
        if (scanner.scanDouble(&number)) {
            parseNumber(number);
            continue;
        }
        // Anything that is neither a number nor a letter is passed over.
        while (scanner.position() < text.size() && !svgPathIsLetter(text[scanner.position()]))
            scanner.advance();
        if (scanner.position() >= text.size())
            break;
        const QChar letter = text[scanner.position()];
        scanner.advance();
        parseModifier(letter);
    }
    return m_path;
}

std::optional<BezierPath> SVGPathParser::parsedPath(QStringView text)
{
    const BezierPath* path = parseString(text);
    if (!path)
        return std::nullopt;
    return *path;
}

// Dropping m_path makes parseString return null, though m_storage keeps its segments until the
// next parse. Callers must return at once, as m_path can no longer be dereferenced.
void SVGPathParser::halt(const QString& logLine)
{
    platform::logLine(logLine);
    m_path = nullptr;
    m_stop = true;
}

void SVGPathParser::parseModifier(QChar letter)
{
    // Non-zero means the previous command is still owed numbers: 1 to 6 inside a group, 7 with
    // none read. After a first move, "L 5 M" halts here with 1 and "L M" with 7.
    if (m_currentValue != 0) {
        halt(QStringLiteral("%1: too long or no number(%2,%3)").arg(letter).arg(1).arg(m_currentValue));
        return;
    }
    m_state = letter;
    const QChar upper = letter.toUpper();
    // Must come before the switch, where a close dereferences m_path.
    if (!m_path && upper != u'M') {
        halt(QStringLiteral("no begining"));
        return;
    }
    // One past the last slot of m_value; parseNumber turns this mark into slot 0 when the first
    // number comes.
    m_currentValue = 7;
    switch (upper.unicode()) {
    case u'A':
    case u'C':
    case u'H':
    case u'L':
    case u'Q':
    case u'S':
    case u'T':
    case u'V':
        break;
    case u'M':
        if (!m_path)
            m_path = &m_storage;
        break;
    case u'Z':
        // A close takes no numbers, so the next letter may follow directly.
        m_currentValue = 0;
        m_path->closePath();
        m_lastPoint = m_path->currentPoint();
        m_lastControlPoint = m_lastPoint;
        break;
    default:
        halt(QStringLiteral("unrecognized"));
        break;
    }
}

void SVGPathParser::parseNumber(double number)
{
    if (!m_path) {
        halt(QStringLiteral("no command"));
        return;
    }
    if (m_currentValue >= 7)
        m_currentValue = 0;
    m_value[m_currentValue] = number;
    processNumber();
}

void SVGPathParser::processNumber()
{
    // Lower-case letters measure from the current point. Subtracting 32 folds them onto the
    // capitals' cases: l is 108 and becomes 76, L.
    const bool relative = m_state >= u'a' && m_state <= u'z';
    const Point origin = relative ? m_lastPoint : Point{};
    switch (relative ? m_state.unicode() - 32 : m_state.unicode()) {
    case u'M':
        moveFrom(origin);
        break;
    case u'L':
        lineFrom(origin);
        break;
    case u'H':
        // The coordinate that H does not give comes from the pen even in absolute form: with the
        // pen at (3, 4), "H 10" ends at (10, 4) and "h 10" at (13, 4).
        horizontalLineFrom(relative ? m_lastPoint : Point{0, m_lastPoint.y});
        break;
    case u'V':
        verticalLineFrom(relative ? m_lastPoint : Point{m_lastPoint.x, 0});
        break;
    case u'C':
        curveFrom(origin);
        break;
    case u'S':
        smoothCurveFrom(origin);
        break;
    case u'Q':
        quadraticCurveFrom(origin);
        break;
    case u'T':
        smoothQuadraticCurveFrom(origin);
        break;
    case u'A':
        arcFrom(origin);
        break;
    case u'Z':
        // A number after a close ends the data; what was built stays.
        m_stop = true;
        break;
    default:
        break;
    }
}

// Called once per number, after it is stored. With a count of 2, the first number moves the slot
// to 1 and gives false, the second resets it to 0 and gives true. The reset lets a command repeat
// without its letter: "L 1 1 2 2" draws two lines.
bool SVGPathParser::groupComplete(unsigned count)
{
    if (m_currentValue + 1 < count) {
        ++m_currentValue;
        return false;
    }
    m_currentValue = 0;
    return true;
}

// Two finite numbers can still add up to infinity, as 1.7e308 + 1.7e308 does. Callers test before
// they touch the path or the last points.
bool SVGPathParser::pointsAreFinite(std::initializer_list<Point> points)
{
    for (const Point& p : points)
        if (!std::isfinite(p.x) || !std::isfinite(p.y)) {
            halt(QStringLiteral("%1: number out of range").arg(m_state));
            return false;
        }
    return true;
}

void SVGPathParser::moveFrom(Point o)
{
    if (!groupComplete(2))
        return;
    const Point p{o.x + m_value[0], o.y + m_value[1]};
    if (!pointsAreFinite({p}))
        return;
    m_path->moveToPoint(p);
    m_lastPoint = m_lastControlPoint = p;
    // Further pairs after a move are lines: "M 0 0 10 10" moves to the origin and draws to (10,
    // 10).
    m_state = m_state == u'm' ? u'l' : u'L';
}

void SVGPathParser::lineFrom(Point o)
{
    if (!groupComplete(2))
        return;
    const Point p{o.x + m_value[0], o.y + m_value[1]};
    if (!pointsAreFinite({p}))
        return;
    m_path->lineToPoint(p);
    // With the control point on the pen, a smooth curve that follows reflects it onto the pen
    // itself.
    m_lastPoint = m_lastControlPoint = p;
}

void SVGPathParser::horizontalLineFrom(Point o)
{
    if (!groupComplete(1))
        return;
    const Point p{o.x + m_value[0], o.y};
    if (!pointsAreFinite({p}))
        return;
    m_path->lineToPoint(p);
    m_lastPoint = m_lastControlPoint = p;
}

void SVGPathParser::verticalLineFrom(Point o)
{
    if (!groupComplete(1))
        return;
    const Point p{o.x, o.y + m_value[0]};
    if (!pointsAreFinite({p}))
        return;
    m_path->lineToPoint(p);
    m_lastPoint = m_lastControlPoint = p;
}

void SVGPathParser::curveFrom(Point o)
{
    if (!groupComplete(6))
        return;
    const Point c1{o.x + m_value[0], o.y + m_value[1]};
    const Point c2{o.x + m_value[2], o.y + m_value[3]};
    const Point end{o.x + m_value[4], o.y + m_value[5]};
    if (!pointsAreFinite({c1, c2, end}))
        return;
    m_path->curveToPoint(end, c1, c2);
    m_lastPoint = end;
    m_lastControlPoint = c2;
}

void SVGPathParser::smoothCurveFrom(Point o)
{
    if (!groupComplete(4))
        return;
    // The previous control point mirrored through the pen: a pen at x 10 with a control at 8 gives
    // 12.
    const Point c1{2 * m_lastPoint.x - m_lastControlPoint.x, 2 * m_lastPoint.y - m_lastControlPoint.y};
    const Point c2{o.x + m_value[0], o.y + m_value[1]};
    const Point end{o.x + m_value[2], o.y + m_value[3]};
    if (!pointsAreFinite({c1, c2, end}))
        return;
    m_path->curveToPoint(end, c1, c2);
    m_lastPoint = end;
    m_lastControlPoint = c2;
}

void SVGPathParser::quadraticCurveFrom(Point o)
{
    if (!groupComplete(4))
        return;
    const Point q{o.x + m_value[0], o.y + m_value[1]};
    const Point end{o.x + m_value[2], o.y + m_value[3]};
    const Point p = m_lastPoint;
    // The cubic equal to a quadratic has its controls two thirds of the way from each end to the
    // quadratic control. For x from 0 to 60 with q at 30 they are 20 and 40.
    const Point c1{p.x + kSVGQuadraticToCubic * (q.x - p.x), p.y + kSVGQuadraticToCubic * (q.y - p.y)};
    const Point c2{end.x + kSVGQuadraticToCubic * (q.x - end.x), end.y + kSVGQuadraticToCubic * (q.y - end.y)};
    if (!pointsAreFinite({c1, c2, end}))
        return;
    m_path->curveToPoint(end, c1, c2);
    m_lastPoint = end;
    m_lastControlPoint = c2;
}

void SVGPathParser::smoothQuadraticCurveFrom(Point o)
{
    if (!groupComplete(2))
        return;
    const Point r{2 * m_lastPoint.x - m_lastControlPoint.x, 2 * m_lastPoint.y - m_lastControlPoint.y};
    const Point end{o.x + m_value[0], o.y + m_value[1]};
    if (!pointsAreFinite({r, end}))
        return;
    m_path->curveToPoint(end, r, r);
    m_lastPoint = end;
    m_lastControlPoint = r;
}

void SVGPathParser::arcFrom(Point o)
{
    if (!groupComplete(7))
        return;
    double rx = m_value[0];
    double ry = m_value[1];
    const double phiValue = m_value[2];
    const bool largeArc = m_value[3] != 0;
    const bool sweep = m_value[4] != 0;
    const Point p1 = m_lastPoint;
    const Point p2{o.x + m_value[5], o.y + m_value[6]};
    if (!pointsAreFinite({p2}))
        return;
    // An arc to its own start draws nothing; further down it would divide by zero, as x1p and y1p
    // would both be 0.
    if (p2.x == p1.x && p2.y == p1.y)
        return;
    const auto finish = [&] {
        m_lastPoint = m_lastControlPoint = p2;
    };
    if (rx == 0 || ry == 0) {
        m_path->lineToPoint(p2);
        finish();
        return;
    }
    rx = std::fabs(rx);
    ry = std::fabs(ry);
    // The rotation is cut to whole degrees, 405.7 becoming 45. The placement below uses the same
    // value, so the computed centre and the drawn ellipse agree.
    const double phiDegrees = std::fmod(std::trunc(phiValue), 360.0);
    const double phi = phiDegrees * kSVGPathPi / 180.0;
    const double cosPhi = std::cos(phi);
    const double sinPhi = std::sin(phi);
    // Half the chord, turned back by phi so that the ellipse's axes lie along x and y.
    const double dx = (p1.x - p2.x) * 0.5;
    const double dy = (p1.y - p2.y) * 0.5;
    const double x1p = cosPhi * dx + sinPhi * dy;
    const double y1p = -sinPhi * dx + cosPhi * dy;
    // Above 1 the radii are too short to span the chord and grow until they just do. Radii of 5
    // over a chord of 20 give 100 / 25 = 4, so both double to 10.
    const double lambda = x1p * x1p / (rx * rx) + y1p * y1p / (ry * ry);
    if (lambda > 1) {
        rx *= std::sqrt(lambda);
        ry *= std::sqrt(lambda);
    }
    const double rx2 = rx * rx;
    const double ry2 = ry * ry;
    double k = (rx2 * ry2 - rx2 * y1p * y1p - ry2 * x1p * x1p) / (rx2 * y1p * y1p + ry2 * x1p * x1p);
    // Written as a negation so that NaN also becomes 0. Rounding can make k slightly negative, and
    // its root would be NaN; 0 puts the centre at the middle of the chord.
    if (!(k >= 0.000001))
        k = 0;
    double coef = std::sqrt(k);
    // Two ellipses pass through both points; the flags choose between their centres by this sign.
    if (largeArc == sweep)
        coef = -coef;
    const double cxp = coef * rx * y1p / ry;
    const double cyp = -coef * ry * x1p / rx;
    const double cx = cosPhi * cxp - sinPhi * cyp + (p1.x + p2.x) * 0.5;
    const double cy = sinPhi * cxp + cosPhi * cyp + (p1.y + p2.y) * 0.5;
    // u and v point from the centre to the start and the end, scaled to the unit circle so that
    // plain angles can be taken from them.
    const double ux = (x1p - cxp) / rx;
    const double uy = (y1p - cyp) / ry;
    const double vx = (-x1p - cxp) / rx;
    const double vy = (-y1p - cyp) / ry;
    const double uLength = std::hypot(ux, uy);
    const double vLength = std::hypot(vx, vy);
    // acos gives 0 to 180 degrees, so the sign comes from uy here and from the cross product for
    // delta. From (0, 0) to (10, 10) with radii 10 and only sweep set, the centre is (0, 10),
    // theta1 is -90 and delta 90.
    double theta1 = svgRoundDegrees(std::acos(svgClampUnit(ux / uLength)));
    if (uy < 0)
        theta1 = -theta1;
    double delta = svgRoundDegrees(std::acos(svgClampUnit((ux * vx + uy * vy) / (uLength * vLength))));
    if (ux * vy - uy * vx < 0)
        delta = -delta;
    // The turn must run the way sweep asks: 90 degrees without sweep becomes -270.
    if (!sweep && delta > 0)
        delta -= 360;
    else if (sweep && delta < 0)
        delta += 360;
    const double start = std::fmod(theta1, 360.0);
    const double end = start + std::fmod(delta, 360.0);

    const std::initializer_list<double> numbers = {rx, ry, cx, cy, start, end};
    for (double n : numbers)
        if (!std::isfinite(n)) {
            // A degenerate ellipse (radii or distances beyond a double) is
            // joined by a straight line, as a zero radius is.
            m_path->lineToPoint(p2);
            finish();
            return;
        }

    BezierPath arc;
    // A circle of the smaller radius is drawn about the origin and stretched into the ellipse:
    // radii 10 and 5 give a circle of 5, widened by 2 in x.
    arc.appendBezierPathWithArcWithCenter({0, 0}, std::min(rx, ry), start, end, !sweep);
    platform::AffineTransform placement =
        platform::AffineTransform::scaling(ry < rx ? rx / ry : 1, rx < ry ? ry / rx : 1);
    // The stretch must come before the rotation, as it acts along the ellipse's own axes, and the
    // move to the centre last.
    placement.append(platform::AffineTransform::rotationByDegrees(phiDegrees));
    placement.append(platform::AffineTransform::translation(cx, cy));
    arc.transformUsingAffineTransform(placement);
    for (const platform::PathElement& element : arc.elements()) {
        switch (element.type) {
        // The arc's opening move becomes a line, which keeps the subpath unbroken and bridges the
        // small gap that whole-degree angles can leave.
        case PathElementType::MoveTo:
        case PathElementType::LineTo:
            m_path->lineToPoint(element.points[0]);
            break;
        case PathElementType::CurveTo:
            m_path->curveToPoint(element.points[2], element.points[0], element.points[1]);
            break;
        case PathElementType::ClosePath:
            break;
        }
    }
    finish();
}
