/*
 * Draws two mouse-driven palettes: a grid whose colours are computed from column and row, and a
 * strip of library item thumbnails. Each uses the same cell geometry for drawing and for finding
 * the cell under the pointer, so the two must change together. In the grid, a press and the drags
 * after it report adjusted selections to the delegate, and the release reports the final one. The
 * strip only tracks the item under the pointer until the release, which runs its action.
 */
#include "ui/library/DLColorPalettes.h"

#include "model/library/DLLibraryItem.h"
#include "model/library/DLNullItem.h"
#include "platform/BezierPath.h"
#include "platform/Bitmap.h"
#include "platform/Context.h"

#include <cmath>

using platform::Color;
using platform::Context;
using platform::Point;
using platform::Rect;

// ---- colour grid --------------------------------------------------------------------------------

DLColorPalette::DLColorPalette(const Rect& frame, QWidget* parent) : View(frame, parent) { setMouseTracking(true); }

Color DLColorPalette::colorForColumn(int column, int row) const
{
    if (column == m_cols - 1) {
        if (row == m_rows - 1)
            return Color::colorWithSRGBRed(0, 0, 0, 0);
        // The last column runs from black to white above the transparent cell: with 10 rows, row 0
        // gives 0, row 4 gives 4/8 = 0.5 and row 8 gives 1. This needs at least three rows, or the
        // divisor is not positive.
        const double grey = double(row) / double(m_rows - 2);
        return Color::colorWithSRGBRed(grey, grey, grey, 1);
    }
    // The grey column would have hue 1, the same red as hue 0, so no hue appears twice. With 13
    // columns the hues run from 0 to 11/12.
    const double hue = double(column) / double(m_cols - 1);
    // Keeps t between 0.1 and 0.9, away from pure black and white. The first row gets brightness
    // 0.2 at full saturation, and the last gets saturation 0.2 at full brightness.
    const double t = double(row) / double(m_rows - 1) * 0.8 + 0.1;
    if (t < 0.5)
        return Color::colorWithHue(hue, 1, 2 * t, 1);
    return Color::colorWithHue(hue, (1 - t) * 2, 1, 1);
}

Rect DLColorPalette::rectOfCell(int column, int row) const
{
    return Rect(m_inset.width + m_squareSide * column, m_inset.height + m_squareSide * row, m_squareSide, m_squareSide);
}

std::optional<std::pair<int, int>> DLColorPalette::cellAtPoint(Point point) const
{
    // Made relative to the grid's corner: with an inset of 4 and squares of 12, x = 30 gives 26 /
    // 12 and so column 2.
    const Point p{point.x - m_inset.width, point.y - m_inset.height};
    if (!Rect(0, 0, m_squareSide * m_cols, m_squareSide * m_rows).containsPoint(p))
        return std::nullopt;
    // The clamp keeps a quotient that reaches m_cols on the far edge within the last column.
    const int column = std::clamp(int(std::floor(p.x / m_squareSide)), 0, m_cols - 1);
    const int row = std::clamp(int(std::floor(p.y / m_squareSide)), 0, m_rows - 1);
    return std::make_pair(column, row);
}

void DLColorPalette::drawIndicatorInRect(const Rect& rect, const Color& color)
{
    Context* c = Context::current();
    if (!c)
        return;
    // Restoring the state afterwards keeps the shadow off whatever is drawn next.
    c->saveGState();
    c->setShadow(platform::Size{0, -1}, 2, Color::colorWithWhite(0, 0.8));
    c->setStrokeColor(color);
    c->setLineWidth(2);
    c->strokePath(platform::BezierPath::bezierPathWithRoundedRect(rect, 1, 1));
    c->restoreGState();
}

bool DLColorPalette::drawHoverIndicator()
{
    const auto cell = cellAtPoint(mousePosition());
    if (!cell)
        return false;
    // Matches the selection frame in drawRect: for squares of 12 it starts one point before the
    // cell and is 13 wide.
    drawIndicatorInRect(Rect(m_squareSide * cell->first + m_inset.width - 1,
                             m_squareSide * cell->second + m_inset.height - 1, m_squareSide + 1, m_squareSide + 1),
                        Color::colorWithWhite(1, 0.7));
    return true;
}

void DLColorPalette::drawRect(const Rect&)
{
    Context* c = Context::current();
    if (!c)
        return;
    c->setFillColor(Color::colorWithWhite(1, 0.95));
    c->fillRect(bounds());
    // Remembered and drawn after the loop, as later cells would otherwise paint over its edges.
    std::optional<Rect> selectionFrame;
    for (int column = 0; column < m_cols; ++column) {
        for (int row = 0; row < m_rows; ++row) {
            const Color color = colorForColumn(column, row);
            const Rect cell = rectOfCell(column, row);
            const Rect inner(cell.minX(), cell.minY(), cell.width() - 1, cell.height() - 1);
            if (std::abs(color.alphaComponent()) < 0.001) {
                // Transparent: black, split by the diagonal with white.
                c->setFillColor(Color::colorWithWhite(0));
                c->fillRect(cell);
                platform::BezierPath triangle;
                triangle.moveToPoint({cell.maxX(), cell.maxY()});
                triangle.lineToPoint({cell.minX(), cell.maxY()});
                triangle.lineToPoint({cell.minX(), cell.minY()});
                triangle.closePath();
                c->setFillColor(Color::colorWithWhite(1));
                c->fillPath(triangle);
            } else {
                // The full cell is filled with a slightly darkened colour and then covered by a
                // rectangle one point smaller, which leaves a dark line along two edges. If
                // blending gives no result, the plain colour is used and the line vanishes.
                c->setFillColor(color.blendedColorWithFraction(0.1, Color::colorWithWhite(0)).value_or(color));
                c->fillRect(cell);
                c->setFillColor(color);
                c->fillRect(inner);
            }
            // The comparison is exact, so a selected colour that is not one of the grid's own gets
            // no frame.
            if (m_selectedColor && color == *m_selectedColor)
                selectionFrame = inner.insetBy(-1, -1);
        }
    }
    c->setStrokeColor(Color::grayColor());
    c->setLineWidth(0.25);
    c->strokeRect(Rect(m_inset.width + 0.5, m_inset.height + 0.5, m_cols * m_squareSide - 1, m_rows * m_squareSide - 1));
    drawHoverIndicator();
    if (selectionFrame)
        drawIndicatorInRect(*selectionFrame, Color::colorWithWhite(1, 0.9));
}

void DLColorPalette::actualizeSelectionAtPoint(Point point)
{
    // A point outside the grid keeps the previous selection and sends no adjustment.
    const auto cell = cellAtPoint(point);
    if (!cell)
        return;
    // Stored before the delegate is called, so the delegate can read the new colour from the
    // palette.
    m_selectedColor = colorForColumn(cell->first, cell->second);
    update();
    if (m_delegate)
        m_delegate->userAdjustedColorSelectionInPalette(*this);
}

void DLColorPalette::mouseDown(platform::ui::Event& event)
{
    m_scrubbing = true;
    actualizeSelectionAtPoint(convertPointFromView(event.locationInWindow, nullptr));
}

void DLColorPalette::mouseDragged(platform::ui::Event& event)
{
    // A drag that did not begin with a press here changes no selection; it only refreshes the
    // hover frame.
    if (m_scrubbing)
        actualizeSelectionAtPoint(convertPointFromView(event.locationInWindow, nullptr));
    else
        update();
}

void DLColorPalette::mouseUp(platform::ui::Event& event)
{
    // The release point counts as one last adjustment, so over a cell the delegate hears of the
    // adjustment before the final selection.
    actualizeSelectionAtPoint(convertPointFromView(event.locationInWindow, nullptr));
    // Also for a release outside the grid.
    if (m_delegate)
        m_delegate->userFinalizedColorSelectionInPalette(*this);
    m_scrubbing = false;
}

// The hover frame is worked out from the pointer position while drawing, so a repaint is all these
// events need.
void DLColorPalette::mouseMoved(platform::ui::Event&) { update(); }
void DLColorPalette::mouseEntered(platform::ui::Event&) { update(); }
void DLColorPalette::mouseExited(platform::ui::Event&) { update(); }

// ---- item strip ---------------------------------------------------------------------------------------

DLSimpleLibraryItemPalette::DLSimpleLibraryItemPalette(const Rect& frame, QWidget* parent)
    : View(frame, parent), m_represented(DLNullItem::nullItem())
{
    setMouseTracking(true);
}

Rect DLSimpleLibraryItemPalette::rectForItemIndex(qsizetype index) const
{
    // Cells are square, with a margin of 2 around the thumbnail's width. With 4 columns and a
    // width of 16 the cell is 20, so index 5 lands in column 1, row 1, at x 23 and y 20.
    const double cell = DLLibraryItem::thumbnailSize().width + 4;
    return Rect(double(index % m_columns) * cell + 3, double(index / m_columns) * cell, cell, cell);
}

void DLSimpleLibraryItemPalette::updateRepresentedObjectAtPoint(Point point)
{
    // A null entry keeps its place in the layout but cannot be hit; a miss falls through to the
    // null item.
    for (qsizetype i = 0; i < qsizetype(m_items.size()); ++i)
        if (m_items[std::size_t(i)] && rectForItemIndex(i).containsPoint(point)) {
            m_represented = m_items[std::size_t(i)];
            return;
        }
    m_represented = DLNullItem::nullItem();
}

void DLSimpleLibraryItemPalette::drawRect(const Rect&)
{
    Context* c = Context::current();
    if (!c)
        return;
    // Looked up again at each draw, so the highlight fits the pointer even if the items changed
    // without a mouse move.
    updateRepresentedObjectAtPoint(mousePosition());
    for (qsizetype i = 0; i < qsizetype(m_items.size()); ++i) {
        const auto& item = m_items[std::size_t(i)];
        if (!item)
            continue;
        const Rect cell = rectForItemIndex(i);
        if (item == m_represented) {
            // The platform's selected-menu-item colour.
            c->setFillColor(Color::colorWithSRGBRed(0.2, 0.45, 0.85));
            c->fillRect(cell);
        }
        // Picks the image for the context's horizontal scale, at least 1; the sign is dropped so a
        // mirrored context works too. An item without a thumbnail leaves its cell empty.
        if (const auto thumbnail = item->thumbnail())
            if (const auto* rep = thumbnail->bestRepresentationForScale(std::max(1.0, std::abs(c->ctm().a))))
                drawImage(rep->bitmap, cell.insetBy(2, 2));
    }
}

void DLSimpleLibraryItemPalette::mouseMoved(platform::ui::Event& event)
{
    updateRepresentedObjectAtPoint(convertPointFromView(event.locationInWindow, nullptr));
    update();
}

void DLSimpleLibraryItemPalette::mouseDragged(platform::ui::Event& event) { mouseMoved(event); }

// A press chooses nothing, so the user can still slide to another item before releasing.
void DLSimpleLibraryItemPalette::mouseDown(platform::ui::Event&) {}

void DLSimpleLibraryItemPalette::mouseUp(platform::ui::Event& event)
{
    // Hit-tested afresh, so the action sees the item under the release point. Releasing off the
    // items yields the null item and runs no action.
    updateRepresentedObjectAtPoint(convertPointFromView(event.locationInWindow, nullptr));
    if (m_represented && !m_represented->isNull() && m_action)
        m_action(*this);
}
