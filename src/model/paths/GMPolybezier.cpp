/*
 * Turns a path with one closed contour into a ring of vertices, each with a position and two
 * control offsets, and answers questions about that ring. Path elements pass through the parser
 * one at a time; a vertex is made when the segment leaving it arrives, because by then both its
 * controls are known. The starting vertex is added last, then redundant points are removed, and
 * then the line and angle tests are stored in the vertices. Vertices find their neighbours through
 * the polybezier they point back to, so the ring's order and the cached tests have to stay in
 * step.
 */
#include "model/paths/GMPolybezier.h"

#include "model/paths/GMArithmetics.h"
#include "platform/Assert.h"

#include <QStringList>

#include <functional>
#include <limits>

using platform::BezierPath;
using platform::PathElementType;
using platform::Point;
using platform::Rect;

namespace {

// Rings up to this size look for a repeated position by scanning; larger ones
// keep a hash set, so a long outline is not quadratic.
constexpr size_t kLinearPositionSearch = 24;

size_t hashDouble(double v) { return std::hash<double>()(v + 0.0); } // -0 and 0 alike

} // namespace

size_t GMPolybezier::PointHash::operator()(const Point& p) const
{
    // The factor makes the order of the coordinates count, so (1, 2) and (2, 1) do not collide by
    // design.
    return hashDouble(p.x) * 31 ^ hashDouble(p.y);
}

GMPolybezier::~GMPolybezier() = default;

bool GMPolybezier::boundsAreUsable(const Rect& bounds)
{
    return !bounds.isNull() && !GMRectNearlyEqual(bounds, Rect());
}

std::unique_ptr<GMPolybezier> GMPolybezier::polybezierWithBounds(const Rect& bounds)
{
    if (!boundsAreUsable(bounds))
        return nullptr;
    return std::unique_ptr<GMPolybezier>(new GMPolybezier(bounds));
}

std::unique_ptr<GMPolybezier> GMPolybezier::polybezierFromNSBezierPath(const BezierPath& path)
{
    return GMNSBezierPathPolybezier::polybezierWithNSBezierPath(path);
}

std::unique_ptr<GMNSBezierPathPolybezier> GMNSBezierPathPolybezier::polybezierWithNSBezierPath(const BezierPath& path)
{
    // An empty path is given null bounds, which the next test refuses before a parser is made.
    const Rect bounds = path.isEmpty() ? Rect::null() : path.bounds();
    if (!boundsAreUsable(bounds))
        return nullptr;
    std::unique_ptr<GMNSBezierPathPolybezier> polybezier(new GMNSBezierPathPolybezier(bounds));
    const auto& elements = path.elements();
    const bool parsed = polybezier->parseSegmentCount(elements.size(), [&](size_t i) {
        const platform::PathElement& e = elements[i];
        switch (e.type) {
        case PathElementType::MoveTo:
            return polybezier->moveTo(e.points[0]);
        case PathElementType::LineTo:
            return polybezier->lineTo(e.points[0]);
        case PathElementType::CurveTo:
            return polybezier->curveVia(e.points[0], e.points[1], e.points[2]);
        case PathElementType::ClosePath:
            return polybezier->close();
        }
        // Reached for an element type outside the four cases; it fails the whole parse.
        return false;
    });
    if (!parsed)
        return nullptr;
    return polybezier;
}

// ---- parsing -----------------------------------------------------------------

bool GMPolybezier::parseSegmentCount(size_t count, const std::function<bool(size_t)>& block)
{
    // A stored ring is not parsed over, and a block that calls back into this method is refused
    // too.
    if (m_mutableVertices)
        return false;
    m_isParsing = true;
    m_mutableVertices.emplace();
    m_mutableVertices->reserve(count);
    bool ok = true;
    for (size_t i = 0; i < count && ok; ++i)
        ok = block(i);
    // The closing test has to come first: addInitialVertex() sets m_lastPoint to m_initialPoint,
    // after which the two would match for an open path as well.
    ok = ok && GMPointNearlyEqual(m_lastPoint, m_initialPoint) && addInitialVertex();
    if (ok) {
        // Pruning precedes caching because removing a vertex gives its neighbours new neighbours,
        // and tests stored earlier would describe the old ring.
        removeRedundantFromMutableVertices(*m_mutableVertices);
        storeRingTests();
    } else
        m_mutableVertices.reset();
    // An empty set tells the vertex maker that no hash lookup has begun, so nothing may be left
    // over from a parse.
    m_positions.clear();
    m_isParsing = false;
    return ok;
}

bool GMPolybezier::moveTo(Point point)
{
    if (!m_isParsing)
        return false;
    // Segments after the close are refused in curveVia(), so a second contour fails at its first
    // segment even though its move-to passes here.
    if (m_didFinishSubpath)
        return true; // a trailing move-to is ignored
    m_didBeginSubpath = true;
    m_lastPoint = point;
    m_lastControl = {};
    return true;
}

// Controls placed on the two end points become zero offsets, the form in which a straight side is
// stored.
bool GMPolybezier::lineTo(Point point) { return curveVia(m_lastPoint, point, point); }

bool GMPolybezier::curveVia(Point control1, Point control2, Point point)
{
    if (!m_isParsing || !m_didBeginSubpath || m_didFinishSubpath)
        return false;
    // m_lastPoint stays where it was, so a run of tiny steps is measured from the last kept point
    // and counts once it has gone far enough.
    if (GMPointNearlyEqual(point, m_lastPoint))
        return true; // a zero-length segment and its controls are dropped
    // The vertex being made sits at the start of this segment and takes its preceding control from
    // m_lastControl, so it must be made before the two lines below overwrite that state.
    const bool ok = addVertexAtLastPointWithSuccedingControl(GMPointSubtract(control1, m_lastPoint));
    m_lastPoint = point;
    m_lastControl = GMPointSubtract(control2, point);
    return ok;
}

bool GMPolybezier::close()
{
    if (!m_isParsing || !m_didBeginSubpath)
        return false;
    // A path that has already returned keeps its last control for the starting vertex. Otherwise a
    // straight side is added: for A, B, C and a close, it makes vertex C and leads back to A.
    if (!GMPointNearlyEqual(m_lastPoint, m_initialPoint))
        lineTo(m_initialPoint);
    m_didFinishSubpath = true;
    return true;
}

bool GMPolybezier::addVertexAtLastPointWithSuccedingControl(Point offset)
{
    // m_vertexIndex goes from 0 to 1 here and works as a flag for whether the start has been
    // recorded.
    if (m_vertexIndex == 0) {
        // The first vertex is made last, once its preceding control is known.
        m_initialPoint = m_lastPoint;
        m_initialControl = offset;
        m_vertexIndex = 1;
        return true;
    }
    std::optional<GMVertex> vertex = vertexAtLastPointWithSucceedingControl(offset);
    if (!vertex)
        return false;
    m_mutableVertices->push_back(*vertex);
    return true;
}

std::optional<GMVertex> GMPolybezier::vertexAtLastPointWithSucceedingControl(Point offset)
{
    // A contour that visits a position twice is refused (exact equality).
    const std::vector<GMVertex>& made = *m_mutableVertices;
    // Up to 23 vertices are scanned. At 24 the set is filled once from the vertices made so far,
    // and from then on the insertion itself is the test.
    if (m_positions.empty() && made.size() < kLinearPositionSearch) {
        for (const GMVertex& v : made) {
            if (v.position() == m_lastPoint)
                return std::nullopt;
        }
    } else {
        if (m_positions.empty()) {
            for (const GMVertex& v : made)
                m_positions.insert(v.position());
        }
        // The second member is false when the position was already in the set.
        if (!m_positions.insert(m_lastPoint).second)
            return std::nullopt;
    }
    return GMVertex(this, m_lastPoint, m_lastControl, offset);
}

bool GMPolybezier::addInitialVertex()
{
    // The path may end merely near its start, so the exact starting point is restored.
    // m_lastControl still belongs to the final segment and becomes this vertex's preceding
    // control.
    m_lastPoint = m_initialPoint;
    std::optional<GMVertex> vertex = vertexAtLastPointWithSucceedingControl(m_initialControl);
    if (!vertex)
        return false;
    // Inserting at the front restores path order, as the vertices made so far begin with the
    // second one.
    m_mutableVertices->insert(m_mutableVertices->begin(), *vertex);
    return true;
}

void GMPolybezier::removeRedundantFromMutableVertices(std::vector<GMVertex>& vertices)
{
    // Intermediate points of a straight run go; the neighbours' tests then see
    // the shortened ring.
    for (long long i = 0; i < static_cast<long long>(vertices.size()); ++i) {
        // Neighbours are looked up in the polybezier's own ring, so the argument must be that same
        // vector. The reference ends with the erase below and must not be used after it.
        const GMVertex& v = vertices[size_t(i)];
        if (GMIsStraightAngle(v.angle()) && v.isPrecededByLine() && v.isSucceededByLine()) {
            vertices.erase(vertices.begin() + i);
            // The next vertex has moved into this slot and must be tested too; the index is signed
            // because it can drop to −1. In (0,0), (5,0), (10,0), (10,10), (0,10) the second point
            // goes and (10,0) is tested next at index 1.
            --i;
        }
    }
}

void GMPolybezier::storeRingTests()
{
    std::vector<GMVertex>& ring = *m_mutableVertices;
    const size_t n = ring.size();
    // Segment k runs from vertex k to vertex k + 1: one test serves both ends.
    std::vector<char> segmentIsLine(n);
    for (size_t k = 0; k < n; ++k)
        segmentIsLine[k] = ring[k].computeSucceededByLine();
    std::vector<double> angles(n);
    // angle() returns the stored value once m_hasRingTests is set, so the angles are computed
    // before the flag is raised.
    for (size_t k = 0; k < n; ++k)
        angles[k] = ring[k].angle();
    for (size_t k = 0; k < n; ++k) {
        GMVertex& v = ring[k];
        v.m_isSucceededByLine = segmentIsLine[k];
        // The segment before vertex k. Adding n first keeps the unsigned value from wrapping: with
        // n = 4, vertex 0 gets segment 3.
        v.m_isPrecededByLine = segmentIsLine[(k + n - 1) % n];
        v.m_angle = angles[k];
        v.m_hasRingTests = true;
    }
}

// ---- ring access -----------------------------------------------------------------

const std::vector<GMVertex>& GMPolybezier::vertices() const
{
    // The shared empty vector lets callers hold a reference even when there is no ring, before a
    // parse or after a failed one.
    static const std::vector<GMVertex> none;
    return m_mutableVertices ? *m_mutableVertices : none;
}

const GMVertex& GMPolybezier::vertexForIndex(long long index) const
{
    const std::vector<GMVertex>& ring = vertices();
    DL_PRECONDITION(!ring.empty());
    const long long n = static_cast<long long>(ring.size());
    // The remainder takes the sign of the index, so −1 in a ring of 4 gives −1 and is lifted to 3,
    // while 5 gives 1.
    long long i = index % n;
    if (i < 0)
        i += n;
    return ring[size_t(i)];
}

long long GMPolybezier::indexOfVertex(const GMVertex& vertex) const
{
    const std::vector<GMVertex>& ring = vertices();
    if (ring.empty())
        return -1;
    // A vertex stored in the ring is located by its address, with no search; this is the path
    // taken when the ring's own vertices ask for neighbours.
    if (&vertex >= ring.data() && &vertex < ring.data() + ring.size())
        return &vertex - ring.data();
    // A copy of a vertex: positions in a ring are unique.
    for (size_t i = 0; i < ring.size(); ++i) {
        if (vertex.polybezier() == this && ring[i].position() == vertex.position())
            return static_cast<long long>(i);
    }
    return -1;
}

const GMVertex& GMPolybezier::predecessorOfVertex(const GMVertex& vertex) const
{
    const long long i = indexOfVertex(vertex);
    // A vertex that is not in the ring is its own neighbour. The reference returned is then the
    // argument itself and lives no longer than it does.
    return i < 0 ? vertex : vertexForIndex(i - 1);
}

const GMVertex& GMPolybezier::successorOfVertex(const GMVertex& vertex) const
{
    const long long i = indexOfVertex(vertex);
    return i < 0 ? vertex : vertexForIndex(i + 1);
}

// ---- queries -----------------------------------------------------------------

namespace {

// The pointers lead into the ring's storage and hold as long as that vector is not changed.
std::vector<const GMVertex*> pointersTo(const std::vector<GMVertex>& vertices)
{
    std::vector<const GMVertex*> out;
    out.reserve(vertices.size());
    for (const GMVertex& v : vertices)
        out.push_back(&v);
    return out;
}

} // namespace

bool GMPolybezier::containsCurvedVertices() const
{
    for (const GMVertex& v : vertices()) {
        if (v.isCurved())
            return true;
    }
    return false;
}

// This is the mean of the vertex positions, not the centroid of the area, so extra vertices on one
// side pull it that way.
Point GMPolybezier::averagePoint() const { return GMVertex::averagePointOfVertices(pointersTo(vertices())); }

double GMPolybezier::commonDistanceBetweenVertices() const
{
    const std::vector<GMVertex>& ring = vertices();
    if (ring.empty())
        return std::numeric_limits<double>::quiet_NaN();
    double result = 0;
    for (size_t i = 0; i < ring.size(); ++i) {
        // The remainder brings in the side from the last vertex back to the first.
        const double d = GMPointDistance(ring[i].position(), ring[(i + 1) % ring.size()].position());
        if (i == 0)
            result = d;
        else if (!GMNearlyEqual(result / d - 1, 0))
            return std::numeric_limits<double>::quiet_NaN();
    }
    return result;
}

const GMVertex* GMPolybezier::findOriginInVertices(const std::vector<const GMVertex*>& vertices)
{
    const GMVertex* best = nullptr;
    double bestLength = 0;
    for (const GMVertex* v : vertices) {
        const double length = GMVectorLength(v->position());
        // Equal distances go to the smaller x, so (3, 4) wins over (4, 3). A full tie keeps the
        // earlier vertex, and an empty list gives null.
        if (!best || length < bestLength || (length == bestLength && v->position().x < best->position().x)) {
            best = v;
            bestLength = length;
        }
    }
    return best;
}

BezierPath GMPolybezier::bezierPath() const
{
    BezierPath path;
    const std::vector<GMVertex>& ring = vertices();
    if (ring.empty())
        return path;
    path.moveToPoint(ring[0].position());
    // The count runs one past the last index, so the final curve leads back to vertex 0: four
    // vertices give one move and four curves, and no close element is added.
    for (size_t i = 1; i <= ring.size(); ++i) {
        const GMVertex& previous = ring[i - 1];
        const GMVertex& current = ring[i % ring.size()];
        path.curveToPoint(current.position(), previous.absoluteSucceedingControl(),
                          current.absolutePrecedingControl());
    }
    return path;
}

bool GMPolybezier::isEqual(const GMPolybezier& other) const
{
    if (&other == this)
        return true;
    if (!GMRectNearlyEqual(m_bounds, other.m_bounds))
        return false;
    const std::vector<GMVertex>& mine = vertices();
    const std::vector<GMVertex>& theirs = other.vertices();
    if (mine.size() != theirs.size())
        return false;
    // Vertices are compared in step, so the same outline started at a different vertex is not
    // equal.
    for (size_t i = 0; i < mine.size(); ++i) {
        if (!mine[i].isEqual(theirs[i]))
            return false;
    }
    return true;
}

size_t GMPolybezier::hash() const
{
    // Equality is tolerant, so only what equal rings share exactly: the count.
    return vertices().size();
}

QString GMPolybezier::description() const
{
    return QStringLiteral("%1 vertices, %2").arg(vertices().size()).arg(GMDescribeRect(m_bounds));
}

QString GMPolybezier::debugDescription() const
{
    QString text = QStringLiteral("<%1 %2: %3\n")
                       .arg(QLatin1String(className()))
                       .arg(quintptr(this), 0, 16)
                       .arg(GMDescribeRect(m_bounds));
    for (const GMVertex& v : vertices())
        text += QStringLiteral("  %1\n").arg(v.debugDescription());
    return text + QLatin1Char('>');
}

// ---- GMVertex --------------------------------------------------------------------

const GMVertex& GMVertex::predecessor() const
{
    return m_polybezier ? m_polybezier->predecessorOfVertex(*this) : *this;
}

const GMVertex& GMVertex::successor() const { return m_polybezier ? m_polybezier->successorOfVertex(*this) : *this; }

Point GMVertex::absolutePrecedingControl() const { return GMPointAdd(m_position, m_precedingControl); }

Point GMVertex::absoluteSucceedingControl() const { return GMPointAdd(m_position, m_succeedingControl); }

Point GMVertex::precedingDirection() const
{
    // A control on the vertex has no direction, so the line to the neighbour stands in for it.
    // Both directions point away from the vertex: a straight pass gives opposite vectors such as
    // (−1, 0) and (1, 0).
    if (!GMPointNearlyEqual(m_precedingControl, Point()))
        return m_precedingControl;
    return GMVectorFromTo(m_position, predecessor().position());
}

Point GMVertex::succeedingDirection() const
{
    if (!GMPointNearlyEqual(m_succeedingControl, Point()))
        return m_succeedingControl;
    return GMVectorFromTo(m_position, successor().position());
}

double GMVertex::angle() const
{
    // During parsing this is computed from the current neighbours; afterwards the value stored by
    // storeRingTests() is returned, and copies of the vertex carry it along.
    return m_hasRingTests ? m_angle : GMAngleBetweenVectors(precedingDirection(), succeedingDirection());
}

bool GMVertex::isSharp() const { return !GMIsStraightAngle(angle()); }

bool GMVertex::isPrecededByLine() const { return m_hasRingTests ? m_isPrecededByLine : computePrecededByLine(); }

bool GMVertex::isSucceededByLine() const { return m_hasRingTests ? m_isSucceededByLine : computeSucceededByLine(); }

bool GMVertex::computePrecededByLine() const
{
    const GMVertex& p = predecessor();
    // The four points go in path order from the predecessor to this vertex, the same chain the
    // predecessor tests for its succeeding side. That is why one result can serve both ends.
    return GMIsStraightChain(p.position(), p.absoluteSucceedingControl(), absolutePrecedingControl(), m_position);
}

bool GMVertex::computeSucceededByLine() const
{
    const GMVertex& s = successor();
    return GMIsStraightChain(m_position, absoluteSucceedingControl(), s.absolutePrecedingControl(), s.position());
}

// One curved side is enough, so the vertex where a straight side meets an arc counts as curved.
bool GMVertex::isCurved() const { return !(isPrecededByLine() && isSucceededByLine()); }

Point GMVertex::averagePointOfVertices(const std::vector<const GMVertex*>& vertices)
{
    Point sum;
    for (const GMVertex* v : vertices)
        sum = GMPointAdd(sum, v->position());
    return GMPointDivideByScalar(sum, double(vertices.size()));
}

double GMVertex::commonDistanceOfVertices(const std::vector<const GMVertex*>& vertices, Point point)
{
    if (vertices.empty())
        return std::numeric_limits<double>::quiet_NaN();
    const double result = GMPointDistance(vertices.front()->position(), point);
    for (size_t i = 1; i < vertices.size(); ++i) {
        const double d = GMPointDistance(vertices[i]->position(), point);
        // Each distance is compared with the first as a quotient, so the tolerance grows with the
        // size of the figure, and the first distance is what is returned.
        if (!GMNearlyEqual(result / d - 1, 0))
            return std::numeric_limits<double>::quiet_NaN();
    }
    return result;
}

bool GMVertex::isEqual(const GMVertex& other) const
{
    return &other == this ||
           (GMPointNearlyEqual(m_position, other.m_position) &&
            GMPointNearlyEqual(m_precedingControl, other.m_precedingControl) &&
            GMPointNearlyEqual(m_succeedingControl, other.m_succeedingControl));
}

size_t GMVertex::hash() const
{
    // Equality is tolerant: equal vertices share no exact value to hash.
    return 0;
}

QString GMVertex::description() const
{
    return GMDescribePoint(m_position) + QLatin1Char(' ') + GMDescribeAngle(angle());
}

QString GMVertex::debugDescription() const
{
    // The controls are printed as offsets from the position, not as points on the canvas.
    return QStringLiteral("<GMVertex %1: %2-%3-%4>")
        .arg(quintptr(this), 0, 16)
        .arg(GMDescribePoint(m_precedingControl), GMDescribePoint(m_position), GMDescribePoint(m_succeedingControl));
}
