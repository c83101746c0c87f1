#pragma once
// The path data of SVG "path" elements ("M 0 0 L 10 10 Z") as a Bézier
// path of moves, lines, cubic curves and closes: quadratic curves and
// elliptical arcs become cubic curves while reading. One parser serves a
// whole document; each parse starts afresh.
//
// Malformed data never throws: a number before the first move, a first
// command other than a move, a command whose numbers are incomplete, an
// unknown command letter and a coordinate that overflows end the parse with
// one log line and no path. A number after a close ends it quietly with the
// path so far.

#include "platform/BezierPath.h"

#include <QChar>
#include <QStringView>

#include <optional>

class SVGPathParser {
public:
    // The path of the text; none for no text or a halted parse. The result
    // is the parser's own path, valid until the next parse.
    const platform::BezierPath* parseString(QStringView text);
    // Convenience: a copy of the result.
    std::optional<platform::BezierPath> parsedPath(QStringView text);

private:
    void parseNumber(double number);
    void parseModifier(QChar letter);
    void processNumber();
    void halt(const QString& logLine);

    bool groupComplete(unsigned count);
    void moveFrom(platform::Point origin);
    void lineFrom(platform::Point origin);
    void horizontalLineFrom(platform::Point origin);
    void verticalLineFrom(platform::Point origin);
    void curveFrom(platform::Point origin);
    void smoothCurveFrom(platform::Point origin);
    void quadraticCurveFrom(platform::Point origin);
    void smoothQuadraticCurveFrom(platform::Point origin);
    void arcFrom(platform::Point origin);
    // Adds a segment unless one of its points overflowed (then halts).
    bool pointsAreFinite(std::initializer_list<platform::Point> points);

    // The path being built; absent until the first move. Its storage is
    // kept from parse to parse: one parser reads every path of a file.
    platform::BezierPath m_storage;
    platform::BezierPath* m_path = nullptr;
    platform::Point m_lastPoint;
    platform::Point m_lastControlPoint;
    QChar m_state = u'M';
    double m_value[7] = {};
    unsigned m_currentValue = 0;
    bool m_stop = false;
};
