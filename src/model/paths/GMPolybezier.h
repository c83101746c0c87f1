#pragma once
// One closed contour of cubic segments seen as a ring of vertices: the input
// of shape recognition. It is parsed once from move, line, curve and close
// steps; anything but a single simple closed contour is refused, straight
// runs are merged, and the ring then answers the recognisers' questions.
// Tolerances are the recognition tolerance 0.015 (GMArithmetics.h).
//
// A polybezier is neither copied nor moved: its vertices point back at it.

#include "model/paths/GMVertex.h"
#include "platform/BezierPath.h"

#include <functional>
#include <memory>
#include <optional>
#include <unordered_set>
#include <vector>

class GMPolybezier {
public:
    virtual ~GMPolybezier();
    GMPolybezier(const GMPolybezier&) = delete;
    GMPolybezier& operator=(const GMPolybezier&) = delete;

    // A polybezier over the path's single closed contour, or null when the
    // path cannot be parsed.
    static std::unique_ptr<GMPolybezier> polybezierFromNSBezierPath(const platform::BezierPath& path);
    // An unparsed polybezier, or null when the rect is the null rect or
    // coincides with the zero rect.
    static std::unique_ptr<GMPolybezier> polybezierWithBounds(const platform::Rect& bounds);

    // Feeds the steps through the block (index in, success out) for indices
    // 0 … count − 1. Succeeds when every step did, the contour ends on its
    // start point and its first vertex can be placed; then straight runs are
    // merged. A polybezier is parsed once: a second call fails.
    bool parseSegmentCount(size_t count, const std::function<bool(size_t)>& block);
    bool moveTo(platform::Point point);
    bool lineTo(platform::Point point);
    bool curveVia(platform::Point control1, platform::Point control2, platform::Point point);
    bool close();

    const platform::Rect& bounds() const { return m_bounds; }
    // Empty before parsing and after a failed parse.
    const std::vector<GMVertex>& vertices() const;
    size_t vertexCount() const { return vertices().size(); }
    // Index taken modulo the count; negative indices count from the end.
    // Precondition: at least one vertex.
    const GMVertex& vertexForIndex(long long index) const;
    const GMVertex& operator[](long long index) const { return vertexForIndex(index); }
    // Index of that vertex in the ring, or -1.
    long long indexOfVertex(const GMVertex& vertex) const;
    const GMVertex& predecessorOfVertex(const GMVertex& vertex) const;
    const GMVertex& successorOfVertex(const GMVertex& vertex) const;

    bool containsCurvedVertices() const;
    platform::Point averagePoint() const;
    // The first side's length, or NaN when another side differs from it by
    // more than 1.5 % (relative) or there is no vertex.
    double commonDistanceBetweenVertices() const;
    // The vertex nearest the coordinate origin (ties: smaller x, then the
    // earlier one); null for none.
    static const GMVertex* findOriginInVertices(const std::vector<const GMVertex*>& vertices);
    // The ring as curves from vertex to vertex and back to vertex 0 (no close).
    platform::BezierPath bezierPath() const;

    bool isEqual(const GMPolybezier& other) const;
    size_t hash() const;
    QString description() const;
    QString debugDescription() const;

protected:
    explicit GMPolybezier(const platform::Rect& bounds) : m_bounds(bounds) {}
    static bool boundsAreUsable(const platform::Rect& bounds);
    virtual const char* className() const { return "GMPolybezier"; }

private:
    bool addVertexAtLastPointWithSuccedingControl(platform::Point offset);
    std::optional<GMVertex> vertexAtLastPointWithSucceedingControl(platform::Point offset);
    bool addInitialVertex();
    void removeRedundantFromMutableVertices(std::vector<GMVertex>& vertices);
    void storeRingTests();

    struct PointHash {
        size_t operator()(const platform::Point& p) const;
    };

    std::optional<std::vector<GMVertex>> m_mutableVertices;
    std::unordered_set<platform::Point, PointHash> m_positions;
    bool m_isParsing = false;
    bool m_didBeginSubpath = false;
    bool m_didFinishSubpath = false;
    unsigned m_vertexIndex = 0;
    platform::Point m_initialPoint;
    platform::Point m_initialControl;
    platform::Point m_lastPoint;
    platform::Point m_lastControl;
    platform::Rect m_bounds;
};

// A polybezier filled from a platform path.
class GMNSBezierPathPolybezier : public GMPolybezier {
public:
    // Null when the path is refused (see GMPolybezier::polybezierFromNSBezierPath).
    static std::unique_ptr<GMNSBezierPathPolybezier> polybezierWithNSBezierPath(const platform::BezierPath& path);
    // The debugger's preview.
    platform::BezierPath debugQuickLookObject() const { return bezierPath(); }

protected:
    using GMPolybezier::GMPolybezier;
    const char* className() const override { return "GMNSBezierPathPolybezier"; }
};
