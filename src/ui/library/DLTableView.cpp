/*
 * Paints a themed table and the row views that share its look. The table fills slot-sized bands
 * behind its rows, lays the selection picture over runs of selected rows, and recolours each text
 * cell as it is prepared, unless the table is bright. Table and row view share one static
 * highlight routine and differ in where its strength comes from: the table asks
 * isSelectionActive(), while a row view uses a flag set from outside. Drawing goes to
 * Context::current() and is skipped when there is none.
 */
#include "ui/library/DLTableView.h"

#include "artwork/DLLooksmith.h"
#include "platform/Context.h"
#include "platform/Font.h"
#include "platform/Gradient.h"
#include "platform/TextLayout.h"
#include "platform/ui/Application.h"
#include "platform/ui/Control.h"

#include <QLineEdit>
#include <QPalette>

#include <cmath>

using platform::Color;
using platform::Context;
using platform::Rect;

// ---- text cell ----------------------------------------------------------------------------

std::unique_ptr<platform::ui::Cell> DLTextFieldCell::copy() const { return std::make_unique<DLTextFieldCell>(*this); }

// The background goes down first so that the text lands on top of it. The interior is a separate
// virtual call, so a subclass can replace the text and keep the fill.
void DLTextFieldCell::drawWithFrame(const Rect& frame, platform::ui::View& controlView)
{
    if (m_drawsBackground) {
        if (Context* c = Context::current()) {
            c->setFillColor(m_backgroundColor);
            c->fillRect(frame);
        }
    }
    drawInteriorWithFrame(frame, controlView);
}

void DLTextFieldCell::drawInteriorWithFrame(const Rect& frame, platform::ui::View& controlView)
{
    drawText(title().isEmpty() ? stringValue() : title(), frame, controlView);
}

void DLTextFieldCell::drawText(const QString& text, const Rect& rect, platform::ui::View& controlView) const
{
    // An empty or negative width is refused here, before standardized() below could turn a
    // negative width into a positive one.
    Context* context = Context::current();
    if (!context || text.isEmpty() || rect.width() <= 0)
        return;
    platform::ParagraphStyle style;
    style.alignment = platform::TextAlignment::Left;
    style.lineBreakMode = platform::LineBreakMode::TruncatingTail;
    const platform::Font font = platform::Font::fontForRole(platform::FontRole::Label, 11);
    const platform::TextLayout layout(text, font, m_textColor, style, rect.width());
    const double h = layout.usedRect().height();
    const bool flipped = controlView.isFlipped();
    const Rect f = rect.standardized();
    // The origin is the top edge of the text, and which side that is depends on the view's y
    // direction. For a rect from y 0 to 20 and text 14 high, it is 3 in a flipped view and 17
    // otherwise.
    const platform::Point origin{f.minX(), flipped ? f.midY() - h / 2 : f.midY() + h / 2};
    context->saveGState();
    // Text taller than the rect overflows equally above and below, and the clip cuts it. The
    // surrounding save and restore keep this clip from affecting later drawing.
    context->clipToRect(f);
    context->drawText(layout, origin, flipped);
    context->restoreGState();
}

// ---- table --------------------------------------------------------------------------------

DLTableView::DLTableView(const Rect& frame, QWidget* parent) : TableView(frame, parent)
{
    // No grid lines and no focus ring: the table draws only its rowSlots.
    setFocusPolicy(Qt::StrongFocus);
}

void DLTableView::setIsBright(bool bright)
{
    m_bright = bright;
    update();
}

void DLTableView::drawHighlightInRect(const Rect& rect, bool isActive)
{
    Context* c = Context::current();
    if (!c)
        return;
    c->saveGState();
    // The alpha must be set before the layer begins: it then fades the finished picture as a
    // whole, so overlapping parts don't show through one another.
    c->setAlpha(isActive ? 1.0 : 0.4);
    c->beginTransparencyLayer();
    DLLooksmith::drawBrowserRowSelectionWithFrame(rect);
    c->endTransparencyLayer();
    c->restoreGState();
}

platform::Range DLTableView::rangeOfEmptyRowsInClipRect(const Rect& clipRect) const
{
    const double h = emptyRowHeight();
    // Written as a negation so that NaN is rejected along with zero and negative heights, before h
    // is used as a divisor.
    if (!(h > 0))
        return {0, 0};
    const qsizetype location = qsizetype(std::floor(std::max(0.0, clipRect.minY()) / h));
    // The extra slot covers a clip that starts partway into one. With h 19, a clip from y 30 to 68
    // gives location 1 and length 2 + 1; slots 1 and 2 alone would end at y 57.
    const qsizetype length = qsizetype(std::ceil(std::max(0.0, clipRect.height()) / h)) + 1;
    return {location, length};
}

Rect DLTableView::rectOfEmptyRow(qsizetype row) const
{
    const double h = emptyRowHeight();
    return Rect(0, double(row) * h, bounds().width(), h);
}

bool DLTableView::isSelectionActive() const
{
    // A pinned answer wins over the real focus, even when it is false.
    if (m_activeOverride)
        return *m_activeOverride;
    return hasFocus();
}

void DLTableView::drawBackgroundInClipRect(const Rect&)
{
    Context* c = Context::current();
    if (!c)
        return;
    // The rowSlots come from the whole bounds, so the content area below the
    // last row is painted too.
    const platform::Range rowSlots = rangeOfEmptyRowsInClipRect(bounds());
    for (qsizetype i = rowSlots.location; i < rowSlots.end(); ++i) {
        const Rect r = rectOfEmptyRow(i);
        if (m_bright) {
            c->setFillColor(Color::colorWithWhite(1));
            c->fillRect(r);
            c->setFillColor(Color::colorWithWhite(0.9, 1));
            // The separator is the last unit of the slot's height, inset by 5 on both sides. A
            // slot 200 wide and 19 high starting at y 0 gets a line at y 18 from x 5 to 195.
            c->fillRect(Rect(r.minX() + 5, r.minY() + r.height() - 1, r.width() - 10, 1));
        } else {
            c->setFillColor(DLLooksmith::inspectorBoxBottomColor());
            c->fillRect(r);
        }
    }
}

void DLTableView::highlightSelectionInClipRect(const Rect&)
{
    const auto& rows = selectedRowIndexes().indexes();
    const bool active = isSelectionActive();
    // Consecutive rows are merged so that each run gets one picture instead of one per row. Rows
    // 2, 3, 4 and 7 give two highlights, 2 to 4 and 7. This relies on the indexes being in
    // ascending order.
    for (std::size_t i = 0; i < rows.size();) {
        std::size_t j = i;
        while (j + 1 < rows.size() && rows[j + 1] == rows[j] + 1)
            ++j;
        drawHighlightInRect(rectOfRow(rows[i]).united(rectOfRow(rows[j])), active);
        i = j + 1;
    }
}

void DLTableView::prepareTextCell(platform::ui::Cell& cell, bool selected) const
{
    auto* text = dynamic_cast<DLTextFieldCell*>(&cell);
    if (!text)
        return;
    text->setBackgroundColor(DLLooksmith::inspectorBoxBottomColor());
    text->setDrawsBackground(false);
    const Color& color = selected ? DLLooksmith::tableTextColorSelected() : DLLooksmith::tableTextColor();
    text->setTextColor(color);
    // The field editor is given the same text colour as the cell, with a transparent base and no
    // frame, so that editing keeps the look of the table. The palette is modified as a copy, which
    // leaves its other roles alone.
    if (QLineEdit* editor = fieldEditor()) {
        QPalette palette = editor->palette();
        palette.setColor(QPalette::Base, Qt::transparent);
        const platform::RGBA rgba = color.srgbComponents();
        const QColor q = QColor::fromRgbF(float(rgba.red), float(rgba.green), float(rgba.blue), float(rgba.alpha));
        palette.setColor(QPalette::Text, q);
        editor->setPalette(palette);
        editor->setFrame(false);
    }
}

platform::ui::Cell& DLTableView::preparedCellAtColumn(qsizetype column, qsizetype row)
{
    platform::ui::Cell& cell = TableView::preparedCellAtColumn(column, row);
    if (!m_bright)
        prepareTextCell(cell, false);
    return cell;
}

void DLTableView::deselectRow(qsizetype row)
{
    // Works on a copy of the selection, which then replaces the current one; the other selected
    // rows stay selected.
    platform::IndexSet rows = selectedRowIndexes();
    rows.remove(row);
    selectRowIndexes(rows, false);
    setNeedsDisplay();
}

bool DLTableView::isValidRowUnderMouse() const
{
    const qsizetype row = rowAtPoint(mousePosition());
    return row >= 0 && row < numberOfRows();
}

void DLTableView::reloadDataAndPreserveSelection()
{
    // Must be a copy taken before the reload, because reloadData() may change the selection that
    // is restored afterwards.
    const platform::IndexSet selected = selectedRowIndexes();
    reloadData();
    selectRowIndexes(selected, false);
}

// ---- row and cell views ----------------------------------------------------------------------

DLTableRowView::DLTableRowView(const Rect& frame, QWidget* parent) : View(frame, parent) {}

void DLTableRowView::setSelected(bool selected)
{
    m_selected = selected;
    setNeedsDisplay();
}

// The row does not watch the focus itself; whoever manages it must call this when the focus
// changes.
void DLTableRowView::setEmphasized(bool emphasized)
{
    m_emphasized = emphasized;
    setNeedsDisplay();
}

// Uses the full bounds, not the dirty rect, so that a partial repaint draws the same picture
// instead of one fitted to the damaged part.
void DLTableRowView::drawSelectionInRect(const Rect&) { DLTableView::drawHighlightInRect(bounds(), m_emphasized); }

void DLTableRowView::drawRect(const Rect& dirtyRect)
{
    if (m_selected)
        drawSelectionInRect(dirtyRect);
}

DLTableCellView::DLTableCellView(const Rect& frame, QWidget* parent) : View(frame, parent) {}

// The button is not owned: the QPointer becomes null when the control is destroyed, so button()
// can return null later.
void DLTableCellView::setButton(platform::ui::Control* button) { m_button = button; }
