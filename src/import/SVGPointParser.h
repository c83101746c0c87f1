#pragma once
// The point lists of "polygon" and "polyline": numbers in pairs, the first a
// move, every later one a line. Stateless.

#include "platform/BezierPath.h"

#include <QStringView>

#include <optional>

class SVGPointParser {
public:
    // The open path through the pairs; a trailing odd number is ignored.
    // None without a complete pair.
    static std::optional<platform::BezierPath> parseString(QStringView text);
    // Moves to the point on an empty path, else draws a line to it.
    static void addPoint(platform::Point point, platform::BezierPath& path);
};
