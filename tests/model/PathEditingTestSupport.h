#pragma once
// Helpers of the path editing tests: paths built from lettered points, the
// contours as text, handles naming a control point.

#include "model/paths/DLPath.h"
#include "model/editing/DLGizmo.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace pathediting {

constexpr qint64 kCentral = DLControlPointTypeCentral;
constexpr qint64 kEntering = DLControlPointTypeEntering;
constexpr qint64 kExiting = DLControlPointTypeExiting;

struct ContourShape {
    std::vector<DLPathPoint> points;
    bool closed = false;
};

// A path of the given contours; the counter one past the largest identifier.
inline DLPathPtr pathOf(const std::vector<ContourShape>& contours)
{
    auto path = DLPath::path();
    qint64 next = 0;
    for (const ContourShape& contour : contours) {
        path->addNewContour() = contour.points;
        path->setContourIsClosed(path->numberOfContours() - 1, contour.closed);
        for (const DLPathPoint& p : contour.points)
            next = std::max(next, p.identifier() + 1);
    }
    path->setAvailablePathPointIdentifier(next);
    return path;
}

// A point without handles.
inline DLPathPoint sharp(qint64 identifier, double x, double y)
{
    return DLPathPoint(identifier, {x, y}, {}, {});
}

inline DLPathPoint point(qint64 identifier, platform::Point position, platform::Point entering,
                         platform::Point exiting)
{
    return DLPathPoint(identifier, position, entering, exiting);
}

// Lettered sharp points: "ABCD" gives identifiers 0…3 ('A' is 0) at
// (10·identifier, 0) – or, with positions, at the given places.
inline std::vector<DLPathPoint> letters(const std::string& names,
                                        const std::vector<platform::Point>& positions = {})
{
    std::vector<DLPathPoint> points;
    for (size_t i = 0; i < names.size(); ++i) {
        const qint64 id = names[i] - 'A';
        const platform::Point p = i < positions.size() ? positions[i] : platform::Point{10.0 * double(id), 0};
        points.push_back(sharp(id, p.x, p.y));
    }
    return points;
}

// The contours by their points' identifiers as letters: "(ABC)" closed, "[AB]" open.
inline std::string shape(const DLPath& path)
{
    std::string text;
    for (qint64 c = 0; c < path.numberOfContours(); ++c) {
        if (c)
            text += ' ';
        const bool closed = path.isContourClosed(c);
        text += closed ? '(' : '[';
        for (const DLPathPoint& p : path.contourAtIndex(c))
            text += p.identifier() >= 0 && p.identifier() < 26 ? std::string(1, char('A' + p.identifier()))
                                                               : "#" + std::to_string(p.identifier());
        text += closed ? ')' : ']';
    }
    return text;
}

inline std::string selection(const DLPath& path)
{
    std::string text;
    for (const DLSelectedPathPoint& r : path.selectedPathPoints())
        text += "(" + std::to_string(r.index) + "," + std::to_string(r.contourIndex) + "," + std::to_string(r.type) +
                ")";
    return text;
}

inline DLBezierControlPointGizmoPtr handle(qint64 index, qint64 contour, qint64 type = kCentral)
{
    return DLBezierControlPointGizmo::gizmoAtPosition({}, index, contour, type, nullptr);
}

inline void expectNear(platform::Point actual, platform::Point expected, const std::string& what,
                       double tolerance = 1e-9)
{
    EXPECT_NEAR(actual.x, expected.x, tolerance) << what;
    EXPECT_NEAR(actual.y, expected.y, tolerance) << what;
}

// One example of an operation: a path, what is done to it, and what must hold after.
struct EditCase {
    const char* name;
    std::function<DLPathPtr()> make;
    std::function<void(DLPath&)> act;
    std::function<void(const DLPath&, const std::string& name)> check;
};

inline void runCases(const std::vector<EditCase>& cases)
{
    for (const EditCase& c : cases) {
        SCOPED_TRACE(c.name);
        DLPathPtr path = c.make();
        c.act(*path);
        c.check(*path, c.name);
    }
}

} // namespace pathediting
