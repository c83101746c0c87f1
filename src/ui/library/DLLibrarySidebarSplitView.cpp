/*
 * Stacks the library sections and limits how far their dividers can move, fits each section's list
 * to its width, and turns a press on a header into a divider drag or a click. A drag runs from the
 * header button to its cell's tracking loop, then to the split view, which clamps the position,
 * adjusts the sections and restacks them on whole points. Divider positions count downwards from
 * the top of the stack, while a section's own coordinates and the screen's count upwards. The
 * heights saved by one layout are the starting point of the next resize, so each layout path has
 * to end in restack.
 */
#include "ui/library/DLLibrarySidebarSplitView.h"

#include "artwork/DLLooksmith.h"
#include "platform/Bitmap.h"
#include "platform/Context.h"
#include "platform/Gradient.h"
#include "platform/ui/EventTracker.h"
#include "platform/Services.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TableView.h"

#include <cmath>

using platform::Point;
using platform::Rect;
using platform::ui::Event;
using platform::ui::EventType;

// ---- split view -------------------------------------------------------------------------------

DLLibrarySidebarSplitView::DLLibrarySidebarSplitView(const Rect& frame, QWidget* parent) : SplitView(frame, parent)
{
    setVertical(false);
    setDelegate(this);
}

// The view is its own delegate, and its overrides are gone once this destructor has run, so the
// base must not keep the pointer while it is torn down.
DLLibrarySidebarSplitView::~DLLibrarySidebarSplitView() { setDelegate(nullptr); }

std::vector<double> DLLibrarySidebarSplitView::sectionHeights() const
{
    std::vector<double> heights;
    for (const View* v : subviews())
        heights.push_back(v->frame().height());
    return heights;
}

// Divider k lies below section k. The sections above that one keep their heights and section k
// keeps its header, so with 120-point sections divider 2 stops at 22 + 120 + 120 = 262.
double DLLibrarySidebarSplitView::minimumCoordinateOfDivider(qsizetype dividerIndex) const
{
    const auto h = sectionHeights();
    double sum = headerHeight;
    for (qsizetype k = 0; k < dividerIndex && k < qsizetype(h.size()); ++k)
        sum = std::trunc(sum + h[std::size_t(k)]);
    return sum;
}

// The mirror of the minimum: section k + 1 keeps its header and the sections after it keep their
// heights. With five 120-point sections in 600 points, divider 1 stops at 600 - 22 - 240 = 338.
// The last divider has no sections further down to spare and stops at 577, which leaves the last
// section 23 points.
double DLLibrarySidebarSplitView::maximumCoordinateOfDivider(qsizetype dividerIndex) const
{
    const auto h = sectionHeights();
    const qsizetype n = qsizetype(h.size());
    const double H = bounds().height();
    if (dividerIndex >= n - 2)
        return H - headerHeight - 1;
    double below = 0;
    for (qsizetype k = dividerIndex + 2; k < n; ++k)
        below += h[std::size_t(k)];
    return H - headerHeight - below;
}

// The proposed limit is ignored here and in the maximum; both are worked out afresh from the
// current heights.
double DLLibrarySidebarSplitView::constrainMinCoordinate(SplitView&, double, qsizetype dividerIndex)
{
    return minimumCoordinateOfDivider(dividerIndex);
}

double DLLibrarySidebarSplitView::constrainMaxCoordinate(SplitView&, double, qsizetype dividerIndex)
{
    return maximumCoordinateOfDivider(dividerIndex);
}

bool DLLibrarySidebarSplitView::canCollapseSubview(SplitView&, View*) { return false; }

// A section folded to its header takes no part when a size change is shared out, so it stays
// folded while the open ones grow or shrink.
bool DLLibrarySidebarSplitView::shouldAdjustSizeOfSubview(SplitView&, View* subview)
{
    return subview->frame().height() > headerHeight;
}

void DLLibrarySidebarSplitView::setDividerPosition(double position, qsizetype dividerIndex)
{
    dragDivider(position, dividerIndex);
    adjustSubviews();
}

void DLLibrarySidebarSplitView::adjustSubviews()
{
    SplitView::adjustSubviews();
    restack();
}

// The order matters: the fractions come back first, the platform shares the change out from them,
// and restack rounds the result and saves it for the next resize.
void DLLibrarySidebarSplitView::resizeSubviewsWithOldSize(platform::Size oldSize)
{
    restoreUnroundedHeights();
    SplitView::resizeSubviewsWithOldSize(oldSize);
    restack();
}

void DLLibrarySidebarSplitView::restoreUnroundedHeights()
{
    const auto views = subviews();
    // The exact comparison works because the saved values were read back from the frames. If a
    // height or the number of sections has changed since, the saved fractions no longer belong to
    // these frames and are left alone.
    if (views.size() != m_roundedHeights.size() || sectionHeights() != m_roundedHeights)
        return;
    for (std::size_t k = 0; k < views.size(); ++k) {
        const Rect f = views[k]->frame();
        views[k]->setFrame(Rect(f.minX(), f.minY(), f.width(), m_unroundedHeights[k]));
    }
}

// Heights of 200.5, 199.7 and 199.8 in 600 points become 200, 199 and 201: the last section takes
// up the fractions the others lose.
void DLLibrarySidebarSplitView::restack()
{
    const auto views = subviews();
    const double H = bounds().height();
    // Has to be read before the loop below overwrites the frames with rounded heights.
    m_unroundedHeights = sectionHeights();
    double y = 0;
    for (std::size_t k = 0; k < views.size(); ++k) {
        const Rect f = views[k]->frame();
        if (k + 1 < views.size()) {
            // A height that comes back from a shrink a hair below a whole
            // number still rounds to that number.
            const double h = std::floor(f.height() + 1e-6);
            views[k]->setFrame(Rect(f.minX(), y, f.width(), h));
            y += h;
        } else {
            views[k]->setFrame(Rect(f.minX(), y, f.width(), std::max(0.0, H - y)));
        }
    }
    m_roundedHeights = sectionHeights();
}

// ---- section layout -----------------------------------------------------------------------------

DLLibrarySectionLayoutView::DLLibrarySectionLayoutView(const Rect& frame, QWidget* parent) : View(frame, parent)
{
    // setFrame places the children itself, so automatic resizing must not move them as well.
    setAutoresizesSubviews(false);
}

void DLLibrarySectionLayoutView::setScrollView(platform::ui::ScrollView* scrollView)
{
    m_scrollView = scrollView;
    placeScrollView();
}

void DLLibrarySectionLayoutView::setFrame(const Rect& frame)
{
    // The base goes first because placeScrollView reads frame(). In a section 120 points high the
    // scroll view covers 0 to 97 and the header 98 to 120, with the line between them.
    View::setFrame(frame);
    placeScrollView();
    // The header band keeps the top.
    for (View* v : subviews())
        if (v != m_scrollView)
            v->setFrame(Rect(v->frame().minX(), frame.height() - DLLibrarySidebarSplitView::headerHeight,
                             frame.width() - v->frame().minX(), DLLibrarySidebarSplitView::headerHeight));
}

void DLLibrarySectionLayoutView::placeScrollView()
{
    if (!m_scrollView)
        return;
    const Rect f = frame();
    m_scrollView->setFrame(
        Rect(f.minX(), 0, f.width(), std::max(0.0, f.height() - DLLibrarySidebarSplitView::headerHeight - 1)));
    // The list follows the section's width: its first column takes what the
    // other (fixed) columns leave, so a row's last column stays at its right end.
    if (auto* table = qobject_cast<platform::ui::TableView*>(m_scrollView->documentView())) {
        // Read after the scroll view has its new frame, since the content width follows from it.
        // At 200 points with one other column of 20, the first column gets 180; it is never set
        // below 10.
        const double width = m_scrollView->contentSize().width;
        const auto& columns = table->tableColumns();
        if (!columns.empty()) {
            double others = 0;
            for (std::size_t k = 1; k < columns.size(); ++k)
                others += columns[k]->isHidden() ? 0 : columns[k]->width();
            columns.front()->setWidth(std::max(10.0, width - others));
        }
        table->setFrameSize({width, table->frame().height()});
        table->tile();
    }
}

// ---- header ---------------------------------------------------------------------------------------

std::unique_ptr<platform::ui::Cell> DLHeaderButtonCell::copy() const { return std::make_unique<DLHeaderButtonCell>(*this); }

void DLHeaderButtonCell::drawWithFrame(const Rect& frame, platform::ui::View& controlView)
{
    platform::Context* c = platform::Context::current();
    if (!c)
        return;
    c->saveGState();
    c->setAlpha(isEnabled() ? 1.0 : 0.6);
    // The layer makes the bar and its picture or title fade as one image when the cell is
    // disabled; otherwise the bar would show through what lies on it.
    c->beginTransparencyLayer();
    // The inspector's header bar; the cell draws its own image or title on it.
    DLLooksmith::drawInspectorHeaderWithFrame(frame, QString(), isHighlighted());
    if (m_image) {
        const platform::Size size = m_image->size();
        Rect r(frame.minX() + 6 - 1, frame.minY() - 1 + (frame.height() - size.height) / 2, size.width, size.height);
        // The absolute value keeps the scale positive under a mirrored transform. An image without
        // a representation draws nothing, and the title does not stand in for it.
        if (const auto* rep = m_image->bestRepresentationForScale(std::max(1.0, std::abs(c->ctm().a))))
            controlView.drawImage(rep->bitmap, r);
    } else if (!title().isEmpty()) {
        Cell::drawInteriorWithFrame(Rect(frame.minX() + 6, frame.minY(), frame.width() - 6, frame.height()),
                                    controlView);
    }
    c->endTransparencyLayer();
    c->restoreGState();
}

// Runs its own event loop and returns only after an event that is not a drag. Movement is measured
// on the screen because the header moves along with the divider, so a distance taken in its own
// coordinates would shift under the pointer.
bool DLHeaderButtonCell::trackMouse(const Event& event, const Rect& frame, platform::ui::View& controlView, bool)
{
    auto* button = dynamic_cast<DLHeaderButton*>(&controlView);
    DLLibrarySidebarSplitView* split = button ? button->splitView() : nullptr;
    auto screenPoint = [&](const Event& e) {
        return controlView.convertPointToScreen(controlView.convertPointFromView(e.locationInWindow, nullptr));
    };
    // The press.
    m_isDragging = false;
    m_startMousePoint = screenPoint(event);
    // The divider's place at the press is the summed height of the sections down to it: index 1
    // with 120-point sections gives 240. Moving up 30 points then asks for 210. Each step counts
    // from this start, so clamped steps add no error.
    m_startPosition = 0;
    if (split && button) {
        const auto views = split->subviews();
        for (qsizetype k = 0; k <= button->index() && k < qsizetype(views.size()); ++k)
            m_startPosition += views[std::size_t(k)]->frame().height();
    }
    highlight(true, frame, controlView);

    Point last = controlView.convertPointFromView(event.locationInWindow, nullptr);
    platform::ui::EventTracker tracker(controlView.window(),
                                       platform::ui::EventMask::LeftMouseDragged | platform::ui::EventMask::LeftMouseUp);
    for (;;) {
        const Event e = tracker.next();
        last = controlView.convertPointFromView(e.locationInWindow, nullptr);
        if (e.type != EventType::LeftMouseDragged)
            break;
        // Decided anew for each drag event, so a press that wanders off and comes back to within 2
        // points of its start still ends as a click.
        m_isDragging = false;
        const double y = screenPoint(e).y;
        if (std::abs(y - m_startMousePoint.y) > 2) {
            m_isDragging = true;
            if (split && button)
                split->setDividerPosition(m_startPosition - (y - m_startMousePoint.y), button->index());
            if (button && button->isDraggable())
                platform::currentCursorSink().setCursor(platform::Cursor::standard(platform::Cursor::Shape::ResizeUpDown));
        }
        highlight(true, frame, controlView);
        controlView.setNeedsDisplayInRect(frame);
    }
    if (frame.containsPoint(last) && !m_isDragging)
        performClick(&controlView);
    controlView.setNeedsDisplayInRect(frame);
    return true;
}

DLHeaderButton::DLHeaderButton(const Rect& frame, QWidget* parent) : Control(frame, parent)
{
    setCell(std::make_unique<DLHeaderButtonCell>());
}

DLHeaderButtonCell* DLHeaderButton::headerCell() const { return dynamic_cast<DLHeaderButtonCell*>(cell()); }

// The highlight can be cleared right after tracking because trackMouse does not return before the
// press is over. A disabled cell ignores the press.
void DLHeaderButton::mouseDown(Event& event)
{
    if (!cell()->isEnabled())
        return;
    cell()->trackMouse(event, bounds(), *this, true);
    cell()->highlight(false, bounds(), *this);
}
