/*
 * Keeps a stack of panes whose dividers are moved by dragging header bars, and switches it between
 * a normal and a single-view mode. The split view is its own delegate, and one mode flag drives
 * its limits, its resizing and whether dividers can be grabbed. A header button leads its cell to
 * the split view and to a divider index. The cell records all divider positions when a drag
 * starts, and each mouse move computes new ones from that record, so startTrackingAt must run
 * before continueTracking.
 */
#include "ui/inspector/DLInspectorSplitView.h"

#include "artwork/DLLooksmith.h"
#include "platform/Services.h"

#include <algorithm>
#include <cmath>

using platform::Rect;

DLInspectorSplitView::DLInspectorSplitView(const Rect& frame, QWidget* parent) : SplitView(frame, parent)
{
    setVertical(false);
    setDelegate(this);
}

void DLInspectorSplitView::switchToSingleView()
{
    // A second call would store the ratio of the already collapsed pane and lose the real one.
    if (m_hasSingleView)
        return;
    // Set before setPosition below, because minTopHeight() reads the flag and must already answer
    // 26.
    m_hasSingleView = true;
    const auto views = subviews();
    const double height = bounds().size.height;
    // A top pane of 300 in a height of 800 stores 0.375; switching back at a height of 600 then
    // asks for 225. With no height the earlier ratio is kept, which also avoids a division by
    // zero.
    if (!views.empty() && height > 0)
        m_splitRatio = views.front()->frame().size.height / height;
    if (numberOfDividers() > 0)
        setPosition(minTopHeight(), 0);
}

void DLInspectorSplitView::switchToDoubleView()
{
    if (!m_hasSingleView)
        return;
    // Cleared before the divider moves, so that the delegate methods answer for the normal mode.
    m_hasSingleView = false;
    if (numberOfDividers() > 0)
        setPosition(m_splitRatio * bounds().size.height, 0);
}

double DLInspectorSplitView::constrainMinCoordinate(platform::ui::SplitView&, double, qsizetype)
{
    // The proposed value and the divider index are ignored: the same limit holds for every
    // divider.
    return minTopHeight();
}

double DLInspectorSplitView::constrainMaxCoordinate(platform::ui::SplitView&, double, qsizetype)
{
    return bounds().size.height - minTopHeight();
}

bool DLInspectorSplitView::shouldAdjustSizeOfSubview(platform::ui::SplitView&, platform::ui::View* subview)
{
    const auto views = subviews();
    // In single-view mode the top pane is exempt from resizing, so it keeps its header height when
    // the column changes size.
    return !(m_hasSingleView && !views.empty() && views.front() == subview);
}

Rect DLInspectorSplitView::effectiveRectForDrawnRect(platform::ui::SplitView&, const Rect&, const Rect& drawnRect,
                                                     qsizetype)
{
    // An empty rectangle leaves nothing of the divider to grab.
    return m_hasSingleView ? Rect() : drawnRect;
}

// ---- dragging the dividers by the header bars -------------------------------------------------

std::vector<double> DLInspectorDraggedDividerPositions(const std::vector<double>& startPositions, size_t index,
                                                       double target, double headerHeight)
{
    // With starts 100, 200, 300, index 1 and header height 22, a target of 115 gives 93, 115, 300,
    // and a target of 290 gives 100, 290, 312.
    std::vector<double> positions(startPositions.size());
    for (size_t k = 0; k < startPositions.size(); ++k) {
        const double start = std::trunc(startPositions[k]);
        // The larger index comes first in the subtraction because size_t would wrap around below
        // zero.
        const double distance = double(k > index ? k - index : index - k) * headerHeight;
        if (k < index)
            positions[k] = std::min(start, target - distance);
        else if (k > index)
            positions[k] = std::max(start, target + distance);
        else
            positions[k] = target;
    }
    return positions;
}

DLInspectorHeaderButtonCell::DLInspectorHeaderButtonCell() : ButtonCell(platform::ui::ButtonType::Push) {}

std::unique_ptr<platform::ui::Cell> DLInspectorHeaderButtonCell::copy() const
{
    return std::make_unique<DLInspectorHeaderButtonCell>(*this);
}

bool DLInspectorHeaderButtonCell::startTrackingAt(platform::Point point, platform::ui::View& controlView)
{
    // Without a split view the list stays empty, which makes continueTracking move nothing.
    m_positionsOfDividers.clear();
    auto* button = dynamic_cast<DLInspectorHeaderButton*>(&controlView);
    if (DLInspectorSplitView* split = button ? button->splitView() : nullptr)
        for (qsizetype k = 0; k < split->numberOfDividers(); ++k)
            m_positionsOfDividers.push_back(split->positionOfDivider(k));
    // Screen coordinates are used because the bar moves along with its divider, which would shift
    // points measured in the bar itself.
    m_startMousePoint = controlView.convertPointToScreen(point);
    m_previousMousePoint = m_startMousePoint;
    return true;
}

bool DLInspectorHeaderButtonCell::continueTracking(platform::Point, platform::Point current,
                                                   platform::ui::View& controlView)
{
    auto* button = dynamic_cast<DLInspectorHeaderButton*>(&controlView);
    DLInspectorSplitView* split = button ? button->splitView() : nullptr;
    const platform::Point mouse = controlView.convertPointToScreen(current);
    // A negative index turns into a huge size_t and fails this test too.
    if (split && size_t(button->index()) < m_positionsOfDividers.size()) {
        const size_t index = size_t(button->index());
        // Screen y grows upwards while divider positions grow downwards, hence the minus. A
        // divider at 200.6, pressed at y 500 and dragged to y 530, goes to 200 - 530 + 500 = 170.
        // Measuring from the start of the drag keeps rounding from adding up.
        const double target = std::round(std::trunc(m_positionsOfDividers[index]) - mouse.y + m_startMousePoint.y);
        const std::vector<double> positions = DLInspectorDraggedDividerPositions(m_positionsOfDividers, index, target);
        // Moving up: the upper dividers first, so each has room to go.
        const bool up = mouse.y > m_previousMousePoint.y;
        for (size_t n = 0; n < positions.size(); ++n) {
            // With three dividers the order is 0, 1, 2 when moving up and 2, 1, 0 otherwise.
            const size_t k = up ? n : positions.size() - 1 - n;
            split->setPosition(positions[k], qsizetype(k));
        }
    }
    m_previousMousePoint = mouse;
    return true;
}

bool DLInspectorHeaderButtonCell::trackMouse(const platform::ui::Event& event, const Rect& frame,
                                             platform::ui::View& controlView, bool)
{
    auto* button = dynamic_cast<DLInspectorHeaderButton*>(&controlView);
    if (button && button->splitView() && button->splitView()->hasSingleView())
        return false;
    // Passes true whatever the caller gave, so the drag goes on when the pointer leaves the bar.
    return ButtonCell::trackMouse(event, frame, controlView, true);
}

void DLInspectorHeaderButtonCell::drawWithFrame(const Rect& frame, platform::ui::View& controlView)
{
    DLLooksmith::drawInspectorHeaderWithFrame(frame, title(), isHighlighted());
}

DLInspectorHeaderButton::DLInspectorHeaderButton(const Rect& frame, QWidget* parent) : Control(frame, parent)
{
    setCell(std::make_unique<DLInspectorHeaderButtonCell>());
}

void DLInspectorHeaderButton::resetCursorRects()
{
    if (!m_splitView || m_splitView->hasSingleView())
        return;
    const Rect b = bounds();
    // The rightmost 30 points get no resize cursor: a bar 240 wide has it over 210. A bar narrower
    // than 30 is held at width 0.
    addCursorRect(Rect(b.minX(), b.minY(), std::max(0.0, b.width() - 30), b.height()),
                  platform::Cursor::standard(platform::Cursor::Shape::ResizeUpDown));
}
