/*
 * Draws the title header for group rows and the rows of small themed tables, and manages one such
 * table inside a scroll view. The controller builds both views on first request and keeps its own
 * copy of the data source and delegate pointers, so these can be set before or after the table
 * exists. A row recolours its text each time it draws, so the text follows the selection without a
 * separate notification.
 */
#include "ui/library/DLAuxiliaryTableView.h"

#include "artwork/DLLooksmith.h"
#include "platform/Context.h"
#include "platform/Font.h"
#include "platform/Gradient.h"
#include "platform/TextLayout.h"
#include "platform/ui/ScrollView.h"

using platform::Color;
using platform::Context;
using platform::Rect;

// ---- group rows ------------------------------------------------------------------------------------

std::shared_ptr<DLGroupTableItem> DLGroupTableItem::groupItemWithName(const QString& name)
{
    auto item = std::make_shared<DLGroupTableItem>();
    item->setName(name);
    return item;
}

DLGroupTableHeader::DLGroupTableHeader(const Rect& frame, QWidget* parent) : Control(frame, parent)
{
    // Drawn top down, as the table rows it heads.
    setFlipped(true);
    setAcceptsHitTesting(false);
}

platform::ParagraphStyle DLGroupTableHeader::defaultTableHeaderParagraphStyle()
{
    platform::ParagraphStyle style;
    style.firstLineHeadIndent = 5;
    return style;
}

void DLGroupTableHeader::setHasTopBorder(bool flag)
{
    m_hasTopBorder = flag;
    setNeedsDisplay();
}

void DLGroupTableHeader::setHasBottomBorder(bool flag)
{
    m_hasBottomBorder = flag;
    setNeedsDisplay();
}

void DLGroupTableHeader::drawRect(const Rect&)
{
    drawPlainHeaderWithFrame(bounds(), stringValue(), m_hasTopBorder, m_hasBottomBorder);
}

void DLGroupTableHeader::drawPlainHeaderWithFrame(const Rect& frame, const QString& title, bool topLine,
                                                  bool bottomLine)
{
    // Without a current context there is nothing to draw into, so the call does nothing.
    Context* c = Context::current();
    if (!c)
        return;
    // The clip and fill colours set below are undone at the end, so the caller's drawing state
    // survives.
    c->saveGState();
    c->clipToRect(frame);
    const platform::Gradient gradient(Color::colorWithCalibratedWhite(0.929), Color::colorWithCalibratedWhite(0.851));
    c->drawLinearGradient(gradient, {frame.minX(), frame.minY()}, {frame.minX(), frame.maxY()}, 0);
    if (topLine) {
        c->setFillColor(Color::colorWithWhite(0, 0.15));
        c->fillRect(Rect(frame.minX(), frame.minY(), frame.width(), 1));
    }
    if (bottomLine) {
        c->setFillColor(Color::colorWithWhite(0, 0.2));
        // The line lies just inside the frame: in a frame from y 0 to 20 it covers 19 to 20.
        c->fillRect(Rect(frame.minX(), frame.maxY() - 1, frame.width(), 1));
    }
    if (!title.isEmpty()) {
        platform::ParagraphStyle style = defaultTableHeaderParagraphStyle();
        // A title wider than the frame is cut at its end instead of wrapping onto a second line.
        style.lineBreakMode = platform::LineBreakMode::TruncatingTail;
        const platform::TextLayout layout(title, platform::Font::boldSystemFont(11), DLLooksmith::staticTextColor(),
                                          style, frame.width());
        // The used height centres the title: 14 points of text in a frame from 0 to 20 start at 10
        // - 7 = 3.
        const double h = layout.usedRect().height();
        // The header is flipped: the text hangs from its top.
        c->drawText(layout, {frame.minX(), frame.midY() - h / 2}, true);
    }
    c->restoreGState();
}

// ---- the table and its rows ---------------------------------------------------------------------------

DLAuxiliaryTableView::DLAuxiliaryTableView(const Rect& frame, QWidget* parent) : DLTableView(frame, parent)
{
    // No grid lines and no focus ring: DLTableView draws neither.
    setIntercellSpacing(platform::Size(0, 0));
}

DLAuxiliaryTableRowView::DLAuxiliaryTableRowView(const Rect& frame, QWidget* parent) : DLTableRowView(frame, parent) {}

void DLAuxiliaryTableRowView::updateTextColorInSubviews()
{
    const Color& color = isSelected() && !m_highlightsNone ? DLLooksmith::tableTextColorSelected()
                                                           : DLLooksmith::tableTextColor();
    // Only direct children are visited; text controls nested deeper keep their colour, as do
    // controls whose cell is not a DLTextFieldCell.
    for (QObject* child : children()) {
        auto* control = qobject_cast<platform::ui::Control*>(child);
        if (!control)
            continue;
        if (auto* text = dynamic_cast<DLTextFieldCell*>(control->cell())) {
            text->setTextColor(color);
            control->setNeedsDisplay();
        }
    }
}

void DLAuxiliaryTableRowView::drawRect(const Rect& dirtyRect)
{
    updateTextColorInSubviews();
    if (isSelected() && !m_highlightsNone)
        drawSelectionInRect(dirtyRect);
    if (m_drawsRowSeparators) {
        if (Context* c = Context::current()) {
            // In a flipped row 24 points high the separator fills y 23 to 24; in an unflipped one
            // it fills 0 to 1.
            const Rect b = bounds();
            c->saveGState();
            c->setFillColor(m_gridColor);
            // The bottom edge: y grows downwards in a flipped row.
            c->fillRect(Rect(b.origin.x, isFlipped() ? b.maxY() - 1 : b.origin.y, b.width(), 1));
            c->restoreGState();
        }
    }
}

// ---- the controller ------------------------------------------------------------------------------------

DLAuxiliaryTableViewController::DLAuxiliaryTableViewController() = default;

DLAuxiliaryTableViewController::~DLAuxiliaryTableViewController()
{
    // The table is detached first, so it cannot call the data source or delegate while it is being
    // torn down. Both view pointers become null if a parent has already destroyed the views, and
    // deleting null does nothing.
    if (m_tableView) {
        m_tableView->setDataSource(nullptr);
        m_tableView->setDelegate(nullptr);
    }
    delete m_view.data();
}

void DLAuxiliaryTableViewController::loadView(QWidget* parent)
{
    // Only the call that builds the views uses the parent. The accessors below pass none, so a
    // caller that wants one must call this before them.
    if (m_view)
        return;
    m_view = new platform::ui::ScrollView(Rect(0, 0, 100, 100), parent);
    m_tableView = new DLAuxiliaryTableView(Rect(0, 0, 100, 0));
    // Hands over whatever was set before the table existed.
    m_tableView->setDataSource(m_dataSource);
    m_tableView->setDelegate(m_delegate);
    m_view->setDocumentView(m_tableView);
}

platform::ui::ScrollView* DLAuxiliaryTableViewController::view()
{
    loadView();
    return m_view;
}

DLAuxiliaryTableView* DLAuxiliaryTableViewController::tableView()
{
    loadView();
    return m_tableView;
}

void DLAuxiliaryTableViewController::setDataSource(platform::ui::TableViewDataSource* dataSource)
{
    // The pointer is remembered but not owned, so it must stay valid while the controller or its
    // table uses it.
    m_dataSource = dataSource;
    if (m_tableView)
        m_tableView->setDataSource(dataSource);
}

void DLAuxiliaryTableViewController::setDelegate(platform::ui::TableViewDelegate* delegate)
{
    m_delegate = delegate;
    if (m_tableView)
        m_tableView->setDelegate(delegate);
}

void DLAuxiliaryTableViewController::reloadData()
{
    // Unlike the accessors, a reload does not create the table; before loading it does nothing.
    if (m_tableView)
        m_tableView->reloadData();
}
