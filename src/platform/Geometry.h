#pragma once
// Plain geometry values in the platform's conventions: y grows upwards unless
// a view says it is flipped; a rectangle is an origin (its minimum corner when
// standardized) and a size that may be negative until standardized.

#include <QtGlobal>

namespace platform {

struct Point {
    double x = 0;
    double y = 0;
    friend bool operator==(const Point&, const Point&) = default;
};

struct Size {
    double width = 0;
    double height = 0;
    friend bool operator==(const Size&, const Size&) = default;
};

struct Rect {
    Point origin;
    Size size;

    Rect() = default;
    Rect(Point o, Size s) : origin(o), size(s) {}
    Rect(double x, double y, double w, double h) : origin{x, y}, size{w, h} {}

    double minX() const { return size.width >= 0 ? origin.x : origin.x + size.width; }
    double maxX() const { return size.width >= 0 ? origin.x + size.width : origin.x; }
    double minY() const { return size.height >= 0 ? origin.y : origin.y + size.height; }
    double maxY() const { return size.height >= 0 ? origin.y + size.height : origin.y; }
    double midX() const { return origin.x + size.width / 2; }
    double midY() const { return origin.y + size.height / 2; }
    double width() const { return size.width < 0 ? -size.width : size.width; }
    double height() const { return size.height < 0 ? -size.height : size.height; }

    // Empty: zero or negative width or height (as the platform's test).
    bool isEmpty() const { return !(size.width > 0 && size.height > 0); }
    // The null rectangle is the result of intersecting disjoint rectangles.
    bool isNull() const;
    static Rect null();

    Rect standardized() const { return Rect(minX(), minY(), width(), height()); }
    Rect united(const Rect& other) const;       // null/empty-aware like the platform's union
    Rect intersected(const Rect& other) const;  // null when disjoint
    bool intersects(const Rect& other) const;
    Rect insetBy(double dx, double dy) const;
    Rect offsetBy(double dx, double dy) const { return Rect(origin.x + dx, origin.y + dy, size.width, size.height); }
    // Half-open containment: min edges inside, max edges outside.
    bool containsPoint(Point p) const;
    bool containsRect(const Rect& other) const;
    Rect integral() const;

    friend bool operator==(const Rect&, const Rect&) = default;
};

struct Range {
    qint64 location = 0;
    qint64 length = 0;
    qint64 end() const { return location + length; }
    bool contains(qint64 i) const { return i >= location && i < end(); }
    friend bool operator==(const Range&, const Range&) = default;
};

// sin and cos of an angle in degrees, exact at multiples of 90° so that
// axis-aligned rotations and arc end points carry no rounding noise.
void sinCosDegrees(double degrees, double* sine, double* cosine);

// Not-found location of ranges.
constexpr qint64 kNotFound = 0x7fffffffffffffffLL;

} // namespace platform
