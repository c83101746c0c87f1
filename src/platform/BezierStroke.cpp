// Stroke outlines: the dash is applied first (one open piece per dash), then
// each piece is widened into its outline: the right side forward and the left
// side back, with the joins on the outside of every turn and the caps at the
// ends (a closed piece gives two rings). Clipper unites the outlines on
// coordinates scaled to integers, keeping the positively wound area, so the
// small loops the inner sides of sharp turns make drop out. Building the joins
// ourselves gives the platform's miter → bevel fallback at the miter limit,
// which Clipper's own offsetting (it squares off instead) cannot.
//
// The outline is what Context::strokePath draws: the turns between the
// flattened pieces of one curve are joined round whatever the join style (a
// pen swept along a curve leaves a half disc at a cusp), and a subpath of
// zero length is a disc with round caps, a square aligned with the axes with
// square caps, and nothing with butt caps.

#include "platform/BezierPath.h"

#include <polyclipping/clipper.hpp>

#include <algorithm>
#include <cmath>
#include <optional>

namespace platform {

namespace {

// More dash pieces than this are not drawn as dashes (the stroke is solid):
// a microscopic dash on a long path would otherwise take forever.
constexpr double kMaxDashPieces = 200000;
// Steps shorter than this (cairo's fixed-point unit at scale 1) do not turn
// the stroke: neither cairo nor the outline joins at them.
constexpr double kMergeDistance = 1.0 / 256;

struct Polyline {
    std::vector<Point> pts;
    // Per point: it lies inside a curve, so the turn there is joined round.
    std::vector<bool> smooth;
    bool closed = false;
    Point dir{1, 0}; // direction for a single-point piece (a zero-length dash)
    // A dash that begins exactly at a vertex comes in along the segment before
    // it: it is joined there, as cairo's dasher does, and capped across that
    // direction.
    std::optional<Point> leadIn;

    // Points closer than kMergeDistance to the last one are dropped, as a
    // rasteriser's fixed-point grid drops them; a piece reduced to one point
    // keeps the direction it had, for its cap.
    void push(Point p, bool isSmooth)
    {
        if (!pts.empty() && std::hypot(p.x - pts.back().x, p.y - pts.back().y) <= kMergeDistance) {
            if (pts.size() == 1 && !(p == pts.back()))
                dir = Point{p.x - pts.back().x, p.y - pts.back().y};
            return;
        }
        pts.push_back(p);
        smooth.push_back(isSmooth);
    }
    void popBack()
    {
        pts.pop_back();
        smooth.pop_back();
    }
};

inline Point add(Point a, Point b) { return {a.x + b.x, a.y + b.y}; }
inline Point sub(Point a, Point b) { return {a.x - b.x, a.y - b.y}; }
inline Point mul(Point a, double s) { return {a.x * s, a.y * s}; }
inline double len(Point a) { return std::hypot(a.x, a.y); }
inline Point unit(Point a)
{
    const double l = len(a);
    return l > 0 ? Point{a.x / l, a.y / l} : Point{1, 0};
}

// The path flattened within tolerance as polylines, the points inside each
// curve marked smooth; lone move-tos draw nothing and are dropped.
std::vector<Polyline> toPolylines(const BezierPath& path, double tolerance)
{
    std::vector<Polyline> out;
    Polyline cur;
    bool drawn = false;
    auto finish = [&]() {
        if (drawn && !cur.pts.empty()) {
            if (cur.closed && cur.pts.size() > 1 &&
                std::hypot(cur.pts.back().x - cur.pts.front().x, cur.pts.back().y - cur.pts.front().y) <=
                    kMergeDistance)
                cur.popBack();
            out.push_back(std::move(cur));
        }
        cur = Polyline();
        drawn = false;
    };
    Point at{};
    for (const PathElement& e : path.elements()) {
        switch (e.type) {
        case PathElementType::MoveTo:
            finish();
            cur.push(e.points[0], false);
            break;
        case PathElementType::LineTo:
            cur.push(e.endPoint(), false);
            drawn = true;
            break;
        case PathElementType::CurveTo: {
            BezierPath curve;
            curve.moveToPoint(at);
            curve.curveToPoint(e.points[2], e.points[0], e.points[1]);
            const BezierPath flat = curve.flattened(tolerance);
            for (int k = 1; k < flat.elementCount(); ++k)
                cur.push(flat.element(k).endPoint(), k + 1 < flat.elementCount());
            drawn = true;
            break;
        }
        case PathElementType::ClosePath:
            cur.closed = true;
            drawn = true;
            finish();
            break;
        }
        at = e.endPoint();
    }
    finish();
    return out;
}

std::vector<Polyline> applyDash(const std::vector<Polyline>& in, std::vector<double> pattern, double phase)
{
    if (pattern.size() % 2 == 1) {
        const std::vector<double> copy = pattern;
        pattern.insert(pattern.end(), copy.begin(), copy.end());
    }
    const size_t n = pattern.size();
    double total = 0;
    for (double v : pattern)
        total += v;
    double pathLength = 0;
    for (const Polyline& pl : in) {
        for (size_t k = 1; k < pl.pts.size(); ++k)
            pathLength += len(sub(pl.pts[k], pl.pts[k - 1]));
        if (pl.closed && pl.pts.size() > 1)
            pathLength += len(sub(pl.pts.front(), pl.pts.back()));
    }
    if (!(pathLength / total * double(n) < kMaxDashPieces))
        return in;

    // Where in the pattern the phase puts the start of every subpath.
    size_t startIndex = 0;
    double startRemaining = pattern[0];
    double ph = std::fmod(phase, total);
    if (ph < 0)
        ph += total;
    while (ph > 0) {
        if (ph >= startRemaining) {
            ph -= startRemaining;
            startIndex = (startIndex + 1) % n;
            startRemaining = pattern[startIndex];
        } else {
            startRemaining -= ph;
            ph = 0;
        }
    }

    std::vector<Polyline> out;
    for (const Polyline& pl : in) {
        std::vector<Point> seq = pl.pts;
        std::vector<bool> seqSmooth = pl.smooth;
        if (pl.closed && seq.size() > 1) {
            seq.push_back(seq.front());
            seqSmooth.push_back(seqSmooth.front());
        }
        size_t i = startIndex;
        double rem = startRemaining;
        bool on = i % 2 == 0;
        const size_t firstOut = out.size();
        const bool onAtStart = on;
        bool interrupted = false;
        Polyline cur;
        if (seq.size() == 1) {
            if (on)
                out.push_back(pl);
            continue;
        }
        if (on)
            cur.push(seq[0], false);
        for (size_t k = 0; k + 1 < seq.size(); ++k) {
            const Point a = seq[k], b = seq[k + 1];
            const double L = len(sub(b, a));
            if (L == 0)
                continue;
            const Point dir = mul(sub(b, a), 1 / L);
            if (cur.pts.size() == 1)
                cur.dir = dir;
            double pos = 0;
            while (true) {
                const double avail = L - pos;
                if (rem > avail) {
                    rem -= avail;
                    if (on)
                        cur.push(b, seqSmooth[k + 1]);
                    break;
                }
                pos += rem;
                const Point q = add(a, mul(dir, pos));
                if (on) {
                    cur.push(q, false);
                    out.push_back(std::move(cur));
                    cur = Polyline();
                }
                interrupted = true;
                i = (i + 1) % n;
                rem = pattern[i];
                on = i % 2 == 0;
                if (on) {
                    cur.push(q, false);
                    cur.dir = dir;
                    if (L - pos <= kMergeDistance && k + 2 < seq.size())
                        cur.leadIn = dir;
                }
            }
        }
        // A dash that would only begin exactly at the end draws nothing
        // (unlike a zero-length dash, which was emitted as a dot above).
        const bool onAtEnd = on && !cur.pts.empty() && !(cur.pts.size() == 1 && rem > 0);
        if (pl.closed && !interrupted) {
            // The dash never changed: the subpath stays closed, or is all gap.
            if (onAtStart)
                out.push_back(pl);
            continue;
        }
        if (onAtEnd) {
            if (pl.closed && onAtStart && out.size() > firstOut) {
                // The dash running over the start joins the first one.
                Polyline& first = out[firstOut];
                Polyline joined = cur;
                for (size_t k = 1; k < first.pts.size(); ++k)
                    joined.push(first.pts[k], first.smooth[k]);
                joined.dir = cur.dir;
                first = std::move(joined);
            } else {
                out.push_back(std::move(cur));
            }
        }
    }
    return out;
}

class StrokeBuilder {
public:
    StrokeBuilder(double halfWidth, LineCapStyle cap, LineJoinStyle join, double miterLimit, double tolerance,
                  double scale)
        : m_hw(halfWidth), m_cap(cap), m_join(join), m_miterLimit(miterLimit), m_tolerance(tolerance), m_scale(scale)
    {
        // Chord error of arcs within the tolerance.
        const double ratio = std::clamp(1 - tolerance / m_hw, -1.0, 1.0);
        const double step = 2 * std::acos(ratio);
        m_arcSegments = step > 0 ? int(std::clamp(std::ceil(2 * M_PI / step), 8.0, 1024.0)) : 1024;
    }

    void polyline(const Polyline& pl)
    {
        const std::vector<Point>& p = pl.pts;
        const size_t n = p.size();
        if (n == 1) {
            dot(p[0], pl.dir);
            return;
        }
        const size_t segs = pl.closed ? n : n - 1;
        std::vector<Point> d(segs);
        std::vector<double> lengths(segs);
        for (size_t k = 0; k < segs; ++k) {
            const Point delta = sub(p[(k + 1) % n], p[k]);
            lengths[k] = len(delta);
            d[k] = unit(delta);
        }
        // The two sides of the stroke as chains of offset points, joins
        // included: right side forward, left side forward (reversed below).
        std::vector<Point> right, left;
        right.reserve(2 * n + 8);
        left.reserve(2 * n + 8);
        if (pl.closed) {
            for (size_t k = 0; k < n; ++k) {
                const size_t in = (k + segs - 1) % segs, out = k % segs;
                side(right, p[k], d[in], d[out], lengths[in], lengths[out], -1, pl.smooth[k]);
                side(left, p[k], d[in], d[out], lengths[in], lengths[out], 1, pl.smooth[k]);
            }
            std::reverse(left.begin(), left.end());
            polygon(right);
            polygon(left);
            return;
        }
        Point startDir = d[0];
        if (pl.leadIn && len(*pl.leadIn) > 0) {
            startDir = unit(*pl.leadIn);
            side(right, p[0], startDir, d[0], 0, lengths[0], -1, false);
            side(left, p[0], startDir, d[0], 0, lengths[0], 1, false);
        } else {
            right.push_back(add(p[0], mul(leftNormal(d[0]), -1)));
            left.push_back(add(p[0], leftNormal(d[0])));
        }
        for (size_t k = 1; k + 1 < n; ++k) {
            side(right, p[k], d[k - 1], d[k], lengths[k - 1], lengths[k], -1, pl.smooth[k]);
            side(left, p[k], d[k - 1], d[k], lengths[k - 1], lengths[k], 1, pl.smooth[k]);
        }
        const Point last = d[segs - 1];
        right.push_back(sub(p[n - 1], leftNormal(last)));
        left.push_back(add(p[n - 1], leftNormal(last)));
        std::vector<Point> outline = std::move(right);
        capPoints(outline, p[n - 1], last, left.back());
        outline.insert(outline.end(), left.rbegin(), left.rend());
        capPoints(outline, p[0], mul(startDir, -1), outline.front());
        polygon(outline);
    }

    BezierPath result()
    {
        ClipperLib::Clipper clipper;
        clipper.AddPaths(m_polys, ClipperLib::ptSubject, true);
        ClipperLib::Paths solution;
        // The outlines run counter-clockwise round the covered area; the small
        // loops that inner joins make wind negatively and drop out.
        clipper.Execute(ClipperLib::ctUnion, solution, ClipperLib::pftPositive, ClipperLib::pftPositive);
        BezierPath out;
        for (const ClipperLib::Path& poly : solution) {
            if (poly.size() < 3)
                continue;
            out.moveToPoint({double(poly[0].X) / m_scale, double(poly[0].Y) / m_scale});
            for (size_t k = 1; k < poly.size(); ++k)
                out.lineToPoint({double(poly[k].X) / m_scale, double(poly[k].Y) / m_scale});
            out.closePath();
        }
        out.setWindingRule(WindingRule::NonZero);
        return out;
    }

private:
    void polygon(std::initializer_list<Point> pts) { polygon(std::vector<Point>(pts)); }
    void polygon(const std::vector<Point>& pts)
    {
        ClipperLib::Path path;
        path.reserve(pts.size());
        for (const Point& p : pts) {
            const ClipperLib::IntPoint ip(ClipperLib::cInt(std::llround(p.x * m_scale)),
                                          ClipperLib::cInt(std::llround(p.y * m_scale)));
            if (path.empty() || !(path.back() == ip))
                path.push_back(ip);
        }
        if (path.size() > 1 && path.back() == path.front())
            path.pop_back();
        if (path.size() < 3)
            return;
        m_polys.push_back(std::move(path));
    }

    Point leftNormal(Point dir) const { return Point{-dir.y * m_hw, dir.x * m_hw}; }

    void disc(Point c)
    {
        std::vector<Point> pts;
        pts.reserve(size_t(m_arcSegments));
        for (int k = 0; k < m_arcSegments; ++k) {
            const double a = 2 * M_PI * k / m_arcSegments;
            pts.push_back({c.x + m_hw * std::cos(a), c.y + m_hw * std::sin(a)});
        }
        polygon(pts);
    }

    // Points strictly between v+u0 and v+u1 on the circle about v, going the
    // way that passes through the direction m.
    void arcPoints(std::vector<Point>& out, Point v, Point u0, Point u1, Point m)
    {
        const double a0 = std::atan2(u0.y, u0.x);
        auto norm = [](double x) {
            x = std::fmod(x, 2 * M_PI);
            return x < 0 ? x + 2 * M_PI : x;
        };
        const double ccwSweep = norm(std::atan2(u1.y, u1.x) - a0);
        const double ccwMid = norm(std::atan2(m.y, m.x) - a0);
        const double sweep = ccwMid <= ccwSweep ? ccwSweep : ccwSweep - 2 * M_PI;
        const int steps = std::max(1, int(std::ceil(std::fabs(sweep) / (2 * M_PI) * m_arcSegments)));
        for (int k = 1; k < steps; ++k) {
            const double a = a0 + sweep * k / steps;
            out.push_back({v.x + m_hw * std::cos(a), v.y + m_hw * std::sin(a)});
        }
    }

    // One side (s = −1 right, +1 left) of the join at v between the incoming
    // direction din and the outgoing dout; `smooth` joins round (inside a curve).
    void side(std::vector<Point>& chain, Point v, Point din, Point dout, double lenIn, double lenOut, double s,
              bool smooth)
    {
        const Point u0 = mul(leftNormal(din), s), u1 = mul(leftNormal(dout), s);
        const Point a = add(v, u0), b = add(v, u1);
        const double cross = din.x * dout.y - din.y * dout.x;
        const double dot = din.x * dout.x + din.y * dout.y;
        if (std::fabs(cross) < 1e-12 && dot > 0) {
            chain.push_back(a);
            return;
        }
        // A left turn has its outside on the right.
        const bool outer = (s < 0) == (cross >= 0);
        if (!outer) {
            // Inside of the turn: where the two offset lines cross, when that
            // lies along both segments; otherwise through the vertex itself.
            const double denom = cross;
            if (std::fabs(denom) > 1e-12) {
                const Point ab = sub(b, a);
                const double t = (ab.x * dout.y - ab.y * dout.x) / denom; // along din from a
                const double u = (ab.x * din.y - ab.y * din.x) / denom;   // along dout from b
                if (t <= 0 && -t <= lenIn && u >= 0 && u <= lenOut) {
                    chain.push_back(add(a, mul(din, t)));
                    return;
                }
            }
            chain.push_back(a);
            chain.push_back(v);
            chain.push_back(b);
            return;
        }
        Point m = sub(din, dout); // outward bisector; forward on a U-turn
        m = len(m) > 1e-12 ? unit(m) : din;
        chain.push_back(a);
        switch (smooth ? LineJoinStyle::Round : m_join) {
        case LineJoinStyle::Round:
            arcPoints(chain, v, u0, u1, m);
            break;
        case LineJoinStyle::Miter: {
            // Miter length / line width = 1 / cos(turn / 2); past the limit, bevel.
            // A tip that sticks out less than the tolerance past the bevel
            // (the gentle turns of flattened curves) is left out.
            const double cosHalf2 = (1 + dot) / 2;
            const double tipBeyondBevel = m_hw * (1 - cosHalf2) / std::sqrt(std::max(cosHalf2, 1e-300));
            if (cosHalf2 > 0 && m_miterLimit * m_miterLimit * cosHalf2 >= 1 && tipBeyondBevel > m_tolerance / 4)
                chain.push_back(add(v, mul(m, m_hw / std::sqrt(cosHalf2))));
            break;
        }
        case LineJoinStyle::Bevel:
            break;
        }
        chain.push_back(b);
    }

    // The cap at end point e facing outward, from the last point of the chain
    // round to `to` (exclusive).
    void capPoints(std::vector<Point>& chain, Point e, Point outward, Point to)
    {
        const Point from = chain.back();
        switch (m_cap) {
        case LineCapStyle::Butt:
            return;
        case LineCapStyle::Square: {
            const Point ext = mul(outward, m_hw);
            chain.push_back(add(from, ext));
            chain.push_back(add(to, ext));
            return;
        }
        case LineCapStyle::Round:
            arcPoints(chain, e, sub(from, e), sub(to, e), outward);
            return;
        }
    }

    // A zero-length piece: a dot in the cap's shape, a square turned along dir.
    void dot(Point p, Point dir)
    {
        switch (m_cap) {
        case LineCapStyle::Butt:
            return;
        case LineCapStyle::Round:
            disc(p);
            return;
        case LineCapStyle::Square: {
            const Point d = mul(unit(dir), m_hw);
            const Point nrm{-d.y, d.x};
            polygon({add(add(p, d), nrm), add(sub(p, d), nrm), sub(sub(p, d), nrm), sub(add(p, d), nrm)});
            return;
        }
        }
    }

    double m_hw;
    LineCapStyle m_cap;
    LineJoinStyle m_join;
    double m_miterLimit;
    double m_tolerance;
    double m_scale;
    int m_arcSegments = 32;
    ClipperLib::Paths m_polys;
};

bool allFinite(const std::vector<Polyline>& lines)
{
    for (const Polyline& pl : lines)
        for (const Point& p : pl.pts)
            if (!std::isfinite(p.x) || !std::isfinite(p.y))
                return false;
    return true;
}

double tolerant(double tolerance)
{
    return tolerance > 0 && std::isfinite(tolerance) ? tolerance : BezierPath::kDefaultStrokeTolerance;
}

} // namespace

BezierPath BezierPath::bezierPathByDashingPath(double tolerance) const
{
    const double tol = tolerant(tolerance);
    std::vector<Polyline> lines = toPolylines(*this, tol);
    if (hasUsableLineDash() && allFinite(lines))
        lines = applyDash(lines, m_dashPattern, m_dashPhase);
    BezierPath out;
    out.copySettingsFrom(*this);
    out.setLineDash({}, 0);
    for (const Polyline& pl : lines) {
        out.moveToPoint(pl.pts[0]);
        if (pl.pts.size() == 1)
            out.lineToPoint(pl.pts[0]);
        for (size_t k = 1; k < pl.pts.size(); ++k)
            out.lineToPoint(pl.pts[k]);
        if (pl.closed)
            out.closePath();
    }
    return out;
}

BezierPath BezierPath::strokeOutline(double tolerance) const
{
    tolerance = tolerant(tolerance);
    const double hw = m_lineWidth / 2;
    if (!(hw > 0) || !std::isfinite(hw) || m_elements.empty())
        return BezierPath();
    std::vector<Polyline> lines = toPolylines(*this, tolerance);
    if (!allFinite(lines))
        return BezierPath();
    if (hasUsableLineDash())
        lines = applyDash(lines, m_dashPattern, m_dashPhase);

    // Integer grid: as fine as the coordinate range allows, at most 1e-6.
    const double limit = std::isfinite(m_miterLimit) ? std::max(1.0, m_miterLimit) : 1.0;
    double extent = 0;
    for (const Polyline& pl : lines)
        for (const Point& p : pl.pts)
            extent = std::max({extent, std::fabs(p.x), std::fabs(p.y)});
    extent += hw * (limit + 2);
    if (!std::isfinite(extent))
        return BezierPath();
    const double scale = std::min(1e6, 1e9 / std::max(extent, 1e-300));

    StrokeBuilder builder(hw, m_lineCap, m_lineJoin, limit, tolerance, scale);
    for (const Polyline& pl : lines)
        builder.polyline(pl);
    return builder.result();
}

} // namespace platform
