/*
 * Holds a cell's value and state, draws its text, runs its action and follows a mouse press in a
 * modal loop. A press handled by Control::mouseDown goes through highlight and trackMouse, after
 * which the control advances the state and calls sendAction; performClick runs the same steps
 * without a pointer. trackMouse reports how the press ended and leaves the state alone, so its
 * caller must act on the answer.
 */
#include "platform/ui/Cell.h"

#include "platform/Context.h"
#include "platform/Font.h"
#include "platform/TextLayout.h"
#include "platform/ui/EventTracker.h"
#include "platform/ui/View.h"

namespace platform::ui {

Cell::~Cell() = default;

std::unique_ptr<Cell> Cell::copy() const { return std::make_unique<Cell>(*this); }

QString Cell::stringValue() const
{
    return m_objectValue.isNull() ? QString() : m_objectValue.toString();
}

double Cell::doubleValue() const { return m_objectValue.toDouble(); }

void Cell::setState(int state)
{
    // Every negative number asks for mixed and every positive one for on, so 5 is stored as 1,
    // while -1 is stored as 1 when mixed is not allowed.
    if (state < 0)
        m_state = m_allowsMixedState ? ControlState::Mixed : ControlState::On;
    else
        m_state = state > 0 ? ControlState::On : ControlState::Off;
}

int Cell::nextState() const
{
    switch (m_state) {
    case ControlState::Off:
        return ControlState::On;
    case ControlState::On:
        // With mixed allowed, clicks run 0, 1, -1, 0; without it 0, 1, 0.
        return m_allowsMixedState ? ControlState::Mixed : ControlState::Off;
    default:
        return ControlState::Off;
    }
}

bool Cell::sendAction()
{
    if (!m_enabled || !m_action)
        return false;
    // A copy: the action may replace itself.
    Action action = m_action;
    action(*this);
    return true;
}

void Cell::performClick(View* controlView)
{
    if (!m_enabled)
        return;
    if (controlView)
        highlight(true, controlView->bounds(), *controlView);
    // The state advances before the action is sent, so an action that reads the sender's state
    // gets the new one.
    if (m_changesState)
        setNextState();
    if (controlView)
        highlight(false, controlView->bounds(), *controlView);
    sendAction();
}

void Cell::drawWithFrame(const Rect& frame, View& controlView) { drawInteriorWithFrame(frame, controlView); }

void Cell::drawInteriorWithFrame(const Rect& frame, View& controlView)
{
    Context* context = Context::current();
    const QString text = m_title.isEmpty() ? stringValue() : m_title;
    if (!context || text.isEmpty())
        return;
    const Color color = m_enabled ? Color::colorWithWhite(0) : Color::colorWithWhite(0, 0.4);
    TextLayout layout(text, Font::systemFont(), color, ParagraphStyle(), 0);
    const double h = layout.usedRect().height();
    const bool flipped = controlView.isFlipped();
    const Rect f = frame.standardized();
    // The text's top edge lies above the middle, which is a smaller y in a flipped view and a
    // larger one otherwise. For a frame from y 0 to 20 and text 12 high, that is 4 when flipped
    // and 16 when not.
    const Point origin{f.minX() + 2, flipped ? f.midY() - h / 2 : f.midY() + h / 2};
    context->saveGState();
    context->clipToRect(f);
    context->drawText(layout, origin, flipped);
    context->restoreGState();
}

void Cell::highlight(bool flag, const Rect& frame, View& controlView)
{
    // An unchanged highlight asks for no redraw.
    if (m_highlighted == flag)
        return;
    m_highlighted = flag;
    controlView.setNeedsDisplayInRect(frame);
}

Size Cell::cellSize() const
{
    const QString text = m_title.isEmpty() ? stringValue() : m_title;
    TextLayout layout(text, Font::systemFont(), Color::colorWithWhite(0), ParagraphStyle(), 0);
    const Rect used = layout.usedRect();
    // The extra 4 is the 2 left of the text where drawing starts, plus the same on the right.
    return Size{used.width() + 4, used.height()};
}

unsigned Cell::hitTestForEvent(const Event& event, const Rect& frame, View& controlView)
{
    const Point p = controlView.convertPointFromView(event.locationInWindow, nullptr);
    if (!frame.standardized().containsPoint(p))
        return CellHit::None;
    // A disabled cell still answers ContentArea (1) inside the frame; an enabled one answers 5,
    // both bits.
    return CellHit::ContentArea | (m_enabled ? CellHit::TrackableArea : CellHit::None);
}

bool Cell::startTrackingAt(Point, View&) { return true; }

bool Cell::continueTracking(Point, Point, View&) { return true; }

void Cell::stopTracking(Point, Point, View&, bool) {}

// Once startTrackingAt or continueTracking has answered false, the loop keeps taking events
// without calling the tracking steps, so the release is still consumed here. stopTracking runs at
// most once, and not at all when startTrackingAt refused.
bool Cell::trackMouse(const Event& event, const Rect& frame, View& controlView, bool untilMouseUp)
{
    const Rect f = frame.standardized();
    Point last = controlView.convertPointFromView(event.locationInWindow, nullptr);
    bool tracking = startTrackingAt(last, controlView);
    EventTracker tracker(controlView.window(), EventMask::LeftMouseUp | EventMask::LeftMouseDragged);
    for (;;) {
        const Event e = tracker.next();
        const Point p = controlView.convertPointFromView(e.locationInWindow, nullptr);
        if (e.type == EventType::LeftMouseUp) {
            if (tracking)
                stopTracking(last, p, controlView, true);
            // With untilMouseUp a release outside the frame also answers true, so a caller that
            // cares must test the position itself.
            return untilMouseUp || f.containsPoint(p);
        }
        if (!untilMouseUp && !f.containsPoint(p)) {
            if (tracking)
                stopTracking(last, p, controlView, false);
            return false;
        }
        if (tracking) {
            tracking = continueTracking(last, p, controlView);
            if (!tracking)
                stopTracking(last, p, controlView, false);
            else if (m_continuous)
                sendAction();
        }
        last = p;
    }
}

} // namespace platform::ui
