// Placing canvases on a desk, arranging them into rows, columns and grids,
// the desk's two context menus, and moving graphics between canvases.

#include "model/document/DLCanvas.h"
#include "model/document/DLCanvasMenuItems.h"
#include "model/document/DLDesk.h"
#include "model/document/DLDocument.h"
#include "foundation/DLGeometry.h"
#include "foundation/MenuAdditions.h"
#include "model/graphics/DLGroup.h"
#include "platform/Assert.h"
#include "platform/Menu.h"

#include <algorithm>
#include <cmath>

using platform::Point;
using platform::Rect;
using platform::Size;

namespace {

// Shared by the placement of new canvases and by the arrangements, so a changed gap affects both
// alike.
constexpr double kHorizontalGap = 7;
constexpr double kVerticalGap = 16;

using CanvasPtr = std::shared_ptr<DLCanvas>;
using CanvasList = std::vector<CanvasPtr>;

double distance(Point a, Point b)
{
    return std::hypot(a.x - b.x, a.y - b.y);
}

Rect unionOfBounds(const CanvasList& canvases)
{
    Rect united;
    for (const auto& canvas : canvases)
        united = united.united(canvas->bounds());
    return united;
}

void addUnique(std::vector<Point>& points, Point p)
{
    // Compares for exact equality and keeps the order of arrival. That order matters later,
    // because it decides between equally near points.
    if (std::find(points.begin(), points.end(), p) == points.end())
        points.push_back(p);
}

} // namespace

// ---- placement -------------------------------------------------------------------------------

Point DLDesk::bestPositionForNewCanvasOfSize(Size size) const
{
    const Rect b = bounds();
    // The position is the lower-left corner, so the height is subtracted to line up the tops. For
    // bounds from (0, 0) to (300, 200) and a 100 by 50 canvas the result is (307, 150), with its
    // top at 200.
    return Point{b.maxX() + kHorizontalGap, b.maxY() - size.height};
}

Point DLDesk::bestPositionForNewCanvasOfSize(Size size, Point p) const
{
    const double hw = size.width * 0.5;
    const double hh = size.height * 0.5;
    // The search below deals in centres; subtracting this corner turns a centre into a position.
    // Rounding down gives 50 for a width of 101, which keeps whole-point centres on whole-point
    // positions.
    const Point corner{std::floor(hw), std::floor(hh)};
    if (m_canvases.empty())
        return Point{p.x - corner.x, p.y - corner.y};

    // Where the new canvas's centre may not go: each canvas grown by the gap
    // plus half the new canvas.
    const double mx = std::floor(kHorizontalGap + hw);
    // For a 100 by 100 canvas the margins are 57 across and 66 up. Both the margin and the corner
    // are rounded down, so their difference is exactly the gap, here 57 - 50 = 7, even for odd
    // sizes such as 101. That is the distance kept to the right of a canvas, and likewise 16 above
    // it.
    const double my = std::floor(kVerticalGap + hh);
    std::vector<Rect> keepOut;
    bool inside = false;
    for (const auto& canvas : m_canvases) {
        const Rect r = canvas->bounds();
        const Rect k(r.origin.x - mx, r.origin.y - my, r.size.width + 2 * mx, r.size.height + 2 * my);
        keepOut.push_back(k);
        inside = inside || k.containsPoint(p);
    }
    // Outside all the grown rectangles the requested point is already free and is used as it is.
    if (!inside)
        return Point{p.x - corner.x, p.y - corner.y};

    // Free points lie on the keep-out outlines: their corners, where the lines
    // through p cross them, and where two outlines cross.
    std::vector<Point> candidates;
    // The second point lies one unit away and gives the line its direction, straight up here and
    // sideways in the next line.
    const DLLine vertical{p, Point{p.x, p.y + 1}};
    const DLLine horizontal{p, Point{p.x + 1, p.y}};
    for (size_t i = 0; i < keepOut.size(); ++i) {
        const Rect& k = keepOut[i];
        for (const Point c : {DLRectPointMinXMinY(k), DLRectPointMaxXMinY(k), DLRectPointMinXMaxY(k),
                              DLRectPointMaxXMaxY(k)})
            addUnique(candidates, c);
        for (const DLLine& line : {vertical, horizontal}) {
            DLPoint first, second;
            // The two ends of the clipped line are the places reached by moving from the point in
            // one direction until this canvas is cleared.
            if (DLLineClippedToRect(line, k, &first, &second)) {
                addUnique(candidates, first);
                addUnique(candidates, second);
            }
        }
        // Starting at i + 1 visits each pair of outlines once. The crossings are needed where
        // canvases stand close together and the nearest free place is the notch between two
        // outlines.
        for (size_t j = i + 1; j < keepOut.size(); ++j)
            for (const Point c : DLRectEdgeIntersections(k, keepOut[j]))
                addUnique(candidates, c);
    }
    // A candidate found on one outline may lie within another canvas's keep-out area, so each is
    // checked against all of them. The test is on the interior, since the candidates lie on
    // outlines and would otherwise remove themselves.
    std::erase_if(candidates, [&](Point c) {
        return std::any_of(keepOut.begin(), keepOut.end(), [&](const Rect& k) { return DLPointInRectInterior(c, k); });
    });
    // The outermost corners always stay; this only guards the choice below.
    if (candidates.empty())
        return Point{p.x - corner.x, p.y - corner.y};
    Point best = candidates.front();
    double bestDistance = distance(best, p);
    for (const Point c : candidates) {
        const double d = distance(c, p);
        // A strict comparison keeps the earlier candidate on a tie, which makes the result depend
        // on the order of the canvases.
        if (d < bestDistance) {
            best = c;
            bestDistance = d;
        }
    }
    // Example: one canvas at (0, 0) and a new one, both 100 by 100, with the point (90, 50). The
    // keep-out area spans x from -57 to 157 and y from -66 to 166. Going right to (157, 50) costs
    // 67, going up or down 116 and going left 147. The centre (157, 50) gives the position (107,
    // 0), 7 points right of the canvas.
    return Point{best.x - corner.x, best.y - corner.y};
}

// ---- arrangement ---------------------------------------------------------------------------

void DLDesk::alignCanvases(const DLMenuItemCanvasAlignment& sender)
{
    alignCanvases(sender.canvases(), sender.alignmentType());
}

// All positions are computed from the old layout before the first canvas moves, because the range
// expression is evaluated once. Computing them while moving would let each move shift the result
// of the next.
void DLDesk::alignCanvases(const CanvasSet& canvases, quint64 type)
{
    // Each canvas reports its own move; no bracket spans the arrangement.
    for (const auto& [canvas, position] : arrangementOfCanvases(canvases, type))
        canvas->setPosition(position);
}

void DLDesk::alignCanvasesToGrid(const CanvasSet& canvases)
{
    alignCanvases(canvases, 2);
}

namespace {

// The list is taken by value because it is sorted here. It must not be empty: the gap formula
// would otherwise subtract a gap.
DLDesk::Arrangement rowOrColumn(CanvasList list, bool row)
{
    DLDesk::Arrangement result;
    const Point c = DLRectCenter(unionOfBounds(list));
    const double n = double(list.size());
    double w = 0;
    double h = 0;
    for (const auto& canvas : list) {
        // Along the arrangement the sizes add up; across it the largest one counts.
        w = row ? w + canvas->width() : std::max(w, canvas->width());
        h = row ? std::max(h, canvas->height()) : h + canvas->height();
    }
    if (row)
        w += kHorizontalGap * (n - 1);
    else
        h += kVerticalGap * (n - 1);
    // The block keeps the centre of the old union. With centre (200, 100) and a row of 100 by 80
    // and 50 by 40, the width is 157, so x starts at 121.5 and the top is 140. The positions
    // become (121.5, 60) and (228.5, 100).
    double x = c.x - w * 0.5;
    double top = c.y + h * 0.5;
    if (row) {
        // Left to right; the top edges line up.
        std::stable_sort(list.begin(), list.end(),
                         [](const CanvasPtr& a, const CanvasPtr& b) { return a->position().x < b->position().x; });
        for (const auto& canvas : list) {
            result.emplace_back(canvas, Point{x, top - canvas->height()});
            x += canvas->width() + kHorizontalGap;
        }
    } else {
        // The highest canvas comes first, on top; the left edges line up.
        std::stable_sort(list.begin(), list.end(),
                         [](const CanvasPtr& a, const CanvasPtr& b) { return a->position().y > b->position().y; });
        for (const auto& canvas : list) {
            result.emplace_back(canvas, Point{x, top - canvas->height()});
            // Desk space has y pointing up, so the next canvas's top edge is found by subtracting.
            top -= canvas->height() + kVerticalGap;
        }
    }
    return result;
}

// Needs at least one canvas: with none, the division by cols would be by zero.
// arrangementOfCanvases turns an empty set away beforehand.
DLDesk::Arrangement grid(const CanvasList& list)
{
    const size_t n = list.size();
    const Rect u = unionOfBounds(list);
    const size_t cols = size_t(std::ceil(std::sqrt(double(n))));
    // Rounds the division up. Five canvases give 3 columns and 2 rows, four give 2 by 2, and three
    // give 2 by 2 with one cell left empty.
    const size_t rows = (n + cols - 1) / cols;
    auto centre = [](const CanvasPtr& canvas) { return DLRectCenter(canvas->bounds()); };

    // Guides: the centres of every rows-th canvas from the left and of every
    // cols-th canvas from the top.
    CanvasList byX = list;
    std::stable_sort(byX.begin(), byX.end(),
                     [&](const CanvasPtr& a, const CanvasPtr& b) { return centre(a).x < centre(b).x; });
    CanvasList byY = list;
    std::stable_sort(byY.begin(), byY.end(),
                     [&](const CanvasPtr& a, const CanvasPtr& b) { return centre(a).y > centre(b).y; });
    // With five canvases the columns take the centres at indices 0, 2 and 4 of byX, and the rows
    // those at 0 and 3 of byY. The guides thus follow the existing layout, so canvases tend to
    // stay near where they were.
    std::vector<double> colX(cols), rowY(rows);
    for (size_t j = 0; j < cols; ++j)
        colX[j] = centre(byX[std::min(j * rows, n - 1)]).x;
    for (size_t i = 0; i < rows; ++i)
        rowY[i] = centre(byY[std::min(i * cols, n - 1)]).y;

    // Cells, row-major from the top: each takes the unplaced canvas nearest
    // to its guide point.
    CanvasList cells;
    std::vector<bool> placed(n, false);
    for (size_t i = 0; i < rows && cells.size() < n; ++i) {
        for (size_t j = 0; j < cols && cells.size() < n; ++j) {
            const Point guide{colX[j], rowY[i]};
            // The value n means "none found yet". The loop conditions ensure that a canvas is
            // still unplaced here, so best is a valid index once the inner loop ends.
            size_t best = n;
            double bestDistance = 0;
            for (size_t k = 0; k < n; ++k) {
                if (placed[k])
                    continue;
                const double d = distance(centre(list[k]), guide);
                if (best == n || d < bestDistance) {
                    best = k;
                    bestDistance = d;
                }
            }
            // The choice is greedy and final: earlier cells pick first, and later ones take the
            // nearest of what is left.
            placed[best] = true;
            cells.push_back(list[best]);
        }
    }

    std::vector<double> colWidth(cols, 0), rowHeight(rows, 0);
    for (size_t index = 0; index < cells.size(); ++index) {
        // The index in row-major order gives the cell: with 3 columns, index 4 is column 1 of row
        // 1. Each column is as wide as its widest canvas and each row as high as its highest.
        colWidth[index % cols] = std::max(colWidth[index % cols], cells[index]->width());
        rowHeight[index / cols] = std::max(rowHeight[index / cols], cells[index]->height());
    }
    // There is one gap fewer than there are columns, and the same goes for the rows below. Both
    // counts are at least 1, so the unsigned subtraction does not wrap.
    double totalW = kHorizontalGap * double(cols - 1);
    for (double w : colWidth)
        totalW += w;
    double totalH = kVerticalGap * double(rows - 1);
    for (double h : rowHeight)
        totalH += h;

    // Centred on the union; every canvas centred in its cell.
    DLDesk::Arrangement result;
    // For a union 300 wide and a grid 214 wide the left edge moves in by 43. A grid wider than the
    // union gives a negative shift and overhangs equally on both sides.
    const double left = u.minX() + (u.size.width - totalW) * 0.5;
    double top = u.maxY() - (u.size.height - totalH) * 0.5;
    for (size_t i = 0; i < rows; ++i) {
        const double bottom = top - rowHeight[i];
        double x = left;
        // The second condition ends a short last row, whose canvases fill the columns from the
        // left.
        for (size_t j = 0; j < cols && i * cols + j < cells.size(); ++j) {
            const auto& canvas = cells[i * cols + j];
            // A 60 wide canvas in a 100 wide column is shifted 20 to the right; the height is
            // treated the same way from the row's bottom.
            result.emplace_back(canvas, Point{x + (colWidth[j] - canvas->width()) * 0.5,
                                              bottom + (rowHeight[i] - canvas->height()) * 0.5});
            x += colWidth[j] + kHorizontalGap;
        }
        top = bottom - kVerticalGap;
    }
    return result;
}

} // namespace

DLDesk::Arrangement DLDesk::arrangementOfCanvases(const CanvasSet& canvases, quint64 type)
{
    // An empty set has nothing to arrange (a grid of it would have no columns).
    if (canvases.isEmpty() || type > 2)
        return {};
    // The set's iteration order becomes the list order, which the stable sorts and the
    // nearest-canvas search fall back on for ties.
    const CanvasList list(canvases.begin(), canvases.end());
    return type == 2 ? grid(list) : rowOrColumn(list, type == 0);
}

// ---- menus --------------------------------------------------------------------------------

std::shared_ptr<platform::Menu> DLDesk::menuForAlignmentOfCanvases(const CanvasSet& canvases, Point)
{
    struct Entry {
        const char* title;
        quint64 type;
        const char* icon;
    };
    // The type numbers must agree with arrangementOfCanvases, which maps 0 to a row, 1 to a column
    // and 2 to a grid.
    static const Entry entries[] = {
        {"Arrange Canvases into Row", 0, "imageOfIconArrangeInRow"},
        {"Arrange Canvases into Column", 1, "imageOfIconArrangeInColumn"},
        {"Arrange Canvases into Grid", 2, "imageOfIconArrangeInGrid"},
    };
    auto menu = std::make_shared<platform::Menu>(QStringLiteral("Align Canvases"));
    menu->setShowsStateColumn(false);
    // The desk is the items' target; a menu outliving it does nothing.
    const std::weak_ptr<DLDesk> target = self();
    for (const Entry& entry : entries) {
        auto item = std::make_shared<DLMenuItemCanvasAlignment>();
        item->setTitle(QString::fromLatin1(entry.title));
        item->setActionName(QStringLiteral("alignCanvases:"));
        item->setCanvases(canvases);
        item->setAlignmentType(entry.type);
        item->setIconName(QString::fromLatin1(entry.icon));
        // The canvases and the type are read from the sender, so one closure serves all entries.
        // The cast holds because the action is installed on items of this class.
        item->setAction([target](platform::MenuItem& sender) {
            if (auto desk = target.lock())
                desk->alignCanvases(static_cast<DLMenuItemCanvasAlignment&>(sender));
        });
        menu->addItem(item);
    }
    return menu;
}

std::shared_ptr<platform::Menu> DLDesk::menuForCanvasCreationAtPoint(Point point)
{
    auto menu = std::make_shared<platform::Menu>(QStringLiteral("Add Canvas Menu"));
    // The items carry their size, position and action name, but no closure is set here as it is
    // for the alignment items.
    auto addSize = [&](const QString& label, qint64 width, qint64 height, bool icon) {
        auto item = std::make_shared<DLMenuItemCanvasSize>();
        item->setTitle(DLMenuItemCanvasSize::titleWithSize(width, height, label));
        item->setActionName(QStringLiteral("addNewCanvas:"));
        item->setCanvasWidth(double(width));
        item->setCanvasHeight(double(height));
        item->setIsIcon(icon);
        item->setPosition(point);
        item->setHasPosition(true);
        menu->addItem(item);
    };
    auto addHeader = [&](const QString& title) {
        foundation::addSeparatorItemIfNeeded(*menu);
        auto header = platform::MenuItem::create(title);
        // The header is a disabled item, so it serves as a title and cannot be chosen.
        header->setEnabled(false);
        menu->addItem(header);
    };

    // The first selected canvas in desk order offers its own size.
    std::shared_ptr<DLCanvas> selected;
    // Walks the ordered list and tests membership, instead of taking an element of the set, so
    // that the choice follows desk order when several canvases are selected.
    for (const auto& canvas : m_canvases)
        if (m_selectedCanvases.contains(canvas)) {
            selected = canvas;
            break;
        }
    // The size is cut to whole points, so a width of 200.7 is offered as 200. With nothing
    // selected, the first entry is a default of 200 by 200.
    if (selected)
        addSize(QStringLiteral("Size of ") + selected->name(), qint64(selected->width()), qint64(selected->height()),
                false);
    else
        addSize(QStringLiteral("Default"), 200, 200, false);

    // The texts are UTF-16 because the headers contain the double prime and hair spaces, which
    // Latin-1 cannot represent.
    struct Preset {
        const char16_t* header;
        const char16_t* first;
        const char16_t* second;
        qint64 width;
        qint64 height;
    };
    static const Preset presets[] = {
        {u"iPhone 5.5\u2033", u"Portrait", u"Landscape", 414, 736},
        {u"iPhone 4.7\u2033", u"Portrait", u"Landscape", 375, 667},
        {u"iPhone 4.0\u2033", u"Portrait", u"Landscape", 320, 568},
        // Hair spaces around the slash: one before, two after.
        {u"iPad 9.7\u2033\u200A/\u200A\u200A7.9\u2033", u"Portrait", u"Landscape", 768, 1024},
        {u"iPad 10.5\u2033", u"Portrait", u"Landscape", 834, 1112},
        {u"iPad 12.9\u2033", u"Portrait", u"Landscape", 1024, 1366},
    };
    for (const Preset& preset : presets) {
        addHeader(QString::fromUtf16(preset.header));
        addSize(QString::fromUtf16(preset.first), preset.width, preset.height, false);
        // Landscape is the same preset with the sides swapped: 414 by 736 becomes 736 by 414.
        addSize(QString::fromUtf16(preset.second), preset.height, preset.width, false);
    }
    addHeader(QStringLiteral("Apple Watch"));
    addSize(QStringLiteral("Smaller"), 136, 170, false);
    addSize(QStringLiteral("Bigger"), 156, 195, false);
    addHeader(QStringLiteral("Icons"));
    addSize(QStringLiteral("iPhone"), 60, 60, true);
    addSize(QStringLiteral("iPad"), 76, 76, true);
    addSize(QStringLiteral("Settings"), 29, 29, true);
    addSize(QStringLiteral("Spotlight"), 40, 40, true);
    addSize(QStringLiteral("Mac"), 512, 512, true);
    return menu;
}

// ---- moving graphics between canvases -----------------------------------------------------

void DLDesk::moveGraphics(const std::vector<std::shared_ptr<DLGraphic>>& graphics,
                          const std::shared_ptr<DLCanvas>& source, const std::shared_ptr<DLCanvas>& target)
{
    if (!source || !target || !target->rootGroup())
        return;
    auto doc = target->document();
    // Names handed out below are unique among the moved graphics and in the target.
    if (doc)
        doc->beginMultipleNamesAdditionToNamespace(target.get());
    // The guards run in reverse order of declaration: autoresizing is unlocked, the source ends
    // its changes, then the target, and the naming bracket closes last. This also holds if the
    // loop is left early by an exception.
    platform::ScopeGuard namesDone([&] {
        if (doc)
            doc->endMultipleNamesAddition();
    });
    target->beginChanges();
    platform::ScopeGuard targetDone([&] { target->endChanges(); });
    source->beginChanges();
    platform::ScopeGuard sourceDone([&] { source->endChanges(); });
    target->lockAutoresizing();
    platform::ScopeGuard unlock([&] { target->unlockAutoresizing(); });

    const std::shared_ptr<DLGroup>& root = target->rootGroup();
    // A canvas's own coordinates start at its position, so the difference keeps the place on the
    // desk. With the source at x 300 and the target at x 100, a graphic at 10 moves by 200 to 210,
    // and both are 310 on the desk.
    const Point offset{source->position().x - target->position().x, source->position().y - target->position().y};
    for (const auto& graphic : graphics) {
        if (!graphic)
            continue;
        // The graphic keeps its look as it leaves its group for the target's root.
        if (auto rectangular = std::dynamic_pointer_cast<DLRectangularGraphic>(graphic))
            rectangular->changeTransformationUsingCanvasFromOldGroupTransform(rectangular->canvasFromGroupTransform(),
                                                                              root);
        // Must follow the transformation change above, which reads the transform of the group the
        // graphic is still in.
        source->deleteGraphics({graphic});
        // Deleting takes graphics only from the active group; one from another
        // group leaves that group too rather than ending up in two.
        if (auto parent = graphic->group())
            parent->removeGraphics({graphic});
        // The import comes after the graphic has left its old group, so it belongs to one group at
        // a time.
        graphic->importToCanvas(target, doc ? doc->library() : nullptr, root, {});
        // Same place in desk space.
        graphic->moveByOffset(offset);
    }
    // Set while both canvases are still inside their change brackets, so the new selection belongs
    // to the same change as the move.
    target->setSelection(DLCanvas::GraphicSet(graphics.begin(), graphics.end()));
}
