// The snap targets a canvas offers while something is created, moved or
// resized on it: two pixel grids, the canvas sides (inset so that a stroked
// shape lands with its visible outline on the edge), the layout, app-icon
// and watch-icon guides, the user guides, the proportional lines of a single
// moving graphic and the magnets of the other graphics. The list is built
// once at the start of a drag and read on every mouse event.

#include "model/document/DLCanvas.h"

#include "model/graphics/DLFrame.h"
#include "model/graphics/DLGroup.h"
#include "model/graphics/DLPathGraphic.h"
#include "platform/BezierPath.h"
#include "platform/Value.h"
#include "model/editing/DLMagnet.h"
#include "model/editing/DLMagnetController.h"
#include "model/editing/DLStaticMagnetLineCustom.h"

#include <cmath>
#include <deque>

using platform::Point;
using platform::Rect;
using platform::Value;
using MagnetList = std::vector<DLStaticMagnetPtr>;

namespace {

// Above this many graphics on the canvas only the active group's own
// children offer targets, keeping the list short on crowded canvases.
constexpr size_t kMaximumGraphicsOfferingMagnets = 50;
// Layout lines raise their priority by this much over the defaults.
constexpr double kGuidePriorityRaise = 10;
// The setters keep layout sizes between 1 and 500, but a damaged document
// may carry anything: a period below this ends a walk before it starts, and
// no walk adds more lines than this.
constexpr double kSmallestLayoutPeriod = 1;
constexpr int kMostLayoutLines = 100000;

// The positions of the layout lines along one axis: both edges of every
// gutter, the cells starting at `start` (the origin's distance from the
// canvas edge the walk begins at) and a gutter ending at each cell start, up
// to `extent`.
std::vector<double> layoutPositions(double start, double cell, double gutter, double extent)
{
    std::vector<double> positions;
    const double period = gutter + cell;
    if (!(period >= kSmallestLayoutPeriod) || !std::isfinite(period) || !std::isfinite(start) ||
        !std::isfinite(extent))
        return positions;
    double x = start - std::trunc(start / period) * period;
    bool inGutter = x > gutter;
    if (inGutter)
        x -= gutter;
    do {
        positions.push_back(x);
        x += inGutter ? gutter : cell;
        inGutter = !inGutter;
    } while (extent > x && int(positions.size()) < kMostLayoutLines);
    return positions;
}

DLStaticMagnetPtr layoutLine(const DLLine& line)
{
    auto magnet = DLStaticMagnetLineSide::staticMagnetLineWithLine(line, true, 3, nullptr, Value());
    magnet->setPriority(magnet->priority() + kGuidePriorityRaise);
    return magnet;
}

// A point of the watch guide's circle of radius r around (r, r); angle 0 at the top.
Point watchPoint(double r, double degrees)
{
    const double a = degrees * M_PI / 180;
    return {r + r * std::sin(a), r + r * std::cos(a)};
}

} // namespace

void DLCanvas::updateStaticMagnetsWithGraphic(const std::shared_ptr<DLGraphic>& graphic)
{
    GraphicSet graphics;
    if (graphic)
        graphics.insert(graphic);
    updateStaticMagnetsWithGraphics(graphics);
}

void DLCanvas::updateStaticMagnetsWithGraphics(const GraphicSet& graphics, bool leaveOutTheirOwn)
{
    const std::shared_ptr<DLGraphic> g = graphics.size() == 1 ? *graphics.begin() : nullptr;
    const Rect gRect = g ? g->rectInShapeSpace() : Rect();
    const double w = gRect.size.width;
    const double h = gRect.size.height;
    const double border = g ? g->alignmentBorderWidth() : 0;
    MagnetList magnets;

    magnets.push_back(DLStaticMagnetSharpeningGrid::staticMagnetSharpeningGridWithBorderWidth(
        border, {0, 0}, nullptr, Value(QStringLiteral("point"))));

    // The second grid follows the moving rectangle's origin when its size is
    // fractional (or it is a group), so its edges land on whole points.
    Point offset;
    if (g) {
        if (std::dynamic_pointer_cast<DLGroup>(g) || std::abs(std::round(w) - w) >= 0.001 ||
            std::abs(std::round(h) - h) >= 0.001)
            offset = g->rectInCanvasSpace().origin;
    } else if (graphics.size() > 1) {
        Rect united;
        for (const auto& graphic : graphics)
            united = united.united(graphic->rectInCanvasSpace());
        offset = united.origin;
    }
    magnets.push_back(DLStaticMagnetSharpeningGrid::staticMagnetSharpeningGridWithBorderWidth(
        border, offset, nullptr, Value(QStringLiteral("rect"))));

    // The canvas sides, moved in by how far the stroke reaches beyond the
    // graphic's rectangle.
    Point lo{border / 2, border / 2};
    Point hi = lo;
    if (auto path = std::dynamic_pointer_cast<DLPathGraphic>(g)) {
        const std::optional<platform::BezierPath> stroke = path->strokeBezierPathForConversion();
        if (stroke && stroke->elementCount() > 0) {
            const Rect r = path->rectInCanvasSpace();
            Rect s = r;
            if (path->hasStroke())
                s = stroke->transformedBy(path->canvasFromGroupTransform()).bounds();
            lo = {r.origin.x - s.origin.x, r.origin.y - s.origin.y};
            hi = {s.origin.x + s.size.width - (r.origin.x + r.size.width),
                  s.origin.y + s.size.height - (r.origin.y + r.size.height)};
        }
    }
    const double X = width() - hi.x;
    const double Y = height() - hi.y;
    magnets.push_back(DLStaticMagnetLineSide::staticMagnetLineWithLine(DLLine{{lo.x, lo.y}, {X, lo.y}}, true, 1,
                                                                       nullptr, Value()));
    magnets.push_back(
        DLStaticMagnetLineSide::staticMagnetLineWithLine(DLLine{{X, lo.y}, {X, Y}}, true, 2, nullptr, Value()));
    magnets.push_back(
        DLStaticMagnetLineSide::staticMagnetLineWithLine(DLLine{{X, Y}, {lo.x, Y}}, true, 1, nullptr, Value()));
    magnets.push_back(DLStaticMagnetLineSide::staticMagnetLineWithLine(DLLine{{lo.x, Y}, {lo.x, lo.y}}, true, 2,
                                                                       nullptr, Value()));

    const MagnetList general = generalCanvasMagnets();
    magnets.insert(magnets.end(), general.begin(), general.end());

    if (g) {
        const Point o = g->rectInCanvasSpace().origin;
        const Value onlyForRectangles(
            platform::ValueDictionary{{QStringLiteral("onlyForDynamicMagnetRectangle"), Value(true)}});
        magnets.push_back(DLStaticMagnetLineProportional::staticMagnetLineWithLine(DLLine{o, {o.x + 1, o.y}}, true,
                                                                                   nullptr, onlyForRectangles));
        magnets.push_back(DLStaticMagnetLineProportional::staticMagnetLineWithLine(DLLine{o, {o.x, o.y + 1}}, true,
                                                                                   nullptr, onlyForRectangles));
    }

    GraphicList others = allShapesAndGroupsAndFramesOuterFirst();
    if (others.size() > kMaximumGraphicsOfferingMagnets)
        others = m_activeGroup ? m_activeGroup->shapesAndGroupsAndFrames() : GraphicList();
    const bool movingFrame = std::dynamic_pointer_cast<DLFrame>(g) != nullptr;
    for (const auto& other : others) {
        // What a moving frame governs moves with it.
        if (movingFrame && other->dependsOnFrame(*g))
            continue;
        // A graphic's magnets all carry the graphic itself.
        if (leaveOutTheirOwn && graphics.contains(other))
            continue;
        if (auto rectangular = std::dynamic_pointer_cast<DLRectangularGraphic>(other)) {
            const MagnetList own = rectangular->staticMagnets();
            magnets.insert(magnets.end(), own.begin(), own.end());
        }
    }

    m_staticMagnets = DLMagnetController::sortMagnets(std::move(magnets));
}

MagnetList DLCanvas::generalCanvasMagnets()
{
    clearStaticMagnets();
    MagnetList magnets = layoutMagnetMagnets();
    for (const MagnetList& more : {iconMagnetMagnets(), watchIconMagnetMagnets()})
        magnets.insert(magnets.end(), more.begin(), more.end());
    if (areCustomLineMagnetsEnabled())
        magnets.insert(magnets.end(), m_customLineMagnets.begin(), m_customLineMagnets.end());
    return magnets;
}

MagnetList DLCanvas::layoutMagnetMagnets() const
{
    MagnetList magnets;
    const Point o = origin();
    if (isColumnsLayoutMagnetEnabled()) {
        for (double x : layoutPositions(o.x, m_layoutMagnetColumnWidth, m_layoutMagnetGutterWidth, width()))
            magnets.push_back(layoutLine(DLLine{{x, 0}, {x, 1}}));
    }
    if (isRowsLayoutMagnetEnabled()) {
        const double start = m_isFlipped ? height() - o.y : o.y;
        for (double y : layoutPositions(start, m_layoutMagnetRowHeight, m_layoutMagnetGutterHeight, height())) {
            const double placed = m_isFlipped ? height() - y : y;
            magnets.push_back(layoutLine(DLLine{{0, placed}, {1, placed}}));
        }
    }
    return magnets;
}

MagnetList DLCanvas::iconMagnetMagnets() const
{
    MagnetList magnets;
    if (!isIconMagnetEnabled())
        return magnets;
    const double m = std::min(width(), height());
    for (double v : {0, 1, 5, 8, 11, 15, 16}) {
        const double d = v * m / 16;
        magnets.push_back(DLStaticMagnetLine::staticMagnetLineWithLine(DLLine{{0, d}, {m, d}}, true, nullptr, Value()));
        magnets.push_back(DLStaticMagnetLine::staticMagnetLineWithLine(DLLine{{d, 0}, {d, m}}, true, nullptr, Value()));
    }
    for (double radius : {3 * m / 16, 3 * std::sqrt(2.0) * m / 16, 7 * m / 16})
        magnets.push_back(DLStaticMagnetCircle::staticMagnetCircleWithCenter({m / 2, m / 2}, radius, nullptr, Value()));
    magnets.push_back(DLStaticMagnetLine::staticMagnetLineWithLine(DLLine{{0, 0}, {m, m}}, true, nullptr, Value()));
    magnets.push_back(DLStaticMagnetLine::staticMagnetLineWithLine(DLLine{{0, m}, {m, 0}}, true, nullptr, Value()));
    for (const auto& magnet : magnets)
        magnet->setPriority(magnet->priority() + kGuidePriorityRaise);
    return magnets;
}

MagnetList DLCanvas::watchIconMagnetMagnets() const
{
    MagnetList magnets;
    if (!isWatchIconMagnetEnabled())
        return magnets;
    const double m = std::min(width(), height());
    const double r = m / 2;
    for (int a = 0; a < 360; a += 60)
        magnets.push_back(DLStaticMagnetLine::staticMagnetLineWithLine(DLLine{watchPoint(r, a), watchPoint(r, a + 60)},
                                                                       false, nullptr, Value()));
    for (int a = 0; a < 180; a += 30)
        magnets.push_back(DLStaticMagnetLine::staticMagnetLineWithLine(
            DLLine{watchPoint(r, a), watchPoint(r, a + 180)}, false, nullptr, Value()));
    for (double radius : {10 * m / 20, 7 * m / 20, 6 * m / 20, 5 * m / 20, 2 * m / 20, std::sqrt(3.0) * m / 4})
        magnets.push_back(DLStaticMagnetCircle::staticMagnetCircleWithCenter({r, r}, radius, nullptr, Value()));
    return magnets;
}

DLCanvas::GraphicList DLCanvas::allShapesAndGroupsAndFramesOuterFirst() const
{
    GraphicList result;
    if (!m_rootGroup)
        return result;
    std::deque<std::shared_ptr<DLGroup>> queue{m_rootGroup};
    while (!queue.empty()) {
        const std::shared_ptr<DLGroup> group = queue.front();
        queue.pop_front();
        for (const auto& child : group->shapesAndGroupsAndFrames()) {
            result.push_back(child);
            if (auto nested = std::dynamic_pointer_cast<DLGroup>(child))
                queue.push_back(nested);
        }
    }
    return result;
}
