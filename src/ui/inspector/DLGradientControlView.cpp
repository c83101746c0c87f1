/*
 * Shows a gradient with handles for its stops and midpoints, and turns mouse, key and menu input
 * into changes on the shared gradient. Gradient locations run from 0 to 1 and are mapped onto the
 * preview rectangle, and drawing and hit testing use the same rectangle helpers, so a handle is
 * grabbed where it is painted. A press runs its whole drag loop inside mouseDown, unless a stop is
 * pulled far enough down, when a drag session takes over and its end callback decides on removal.
 * The selected stop is the state that keys, deletion and the colour picker act on. It has to be
 * reset whenever its stop leaves the gradient.
 */
#include "ui/inspector/DLGradientControlView.h"

#include "artwork/DLIcons.h"
#include "artwork/DLLooksmith.h"
#include "artwork/DLStyle.h"
#include "foundation/GradientAdditions.h"
#include "foundation/ImageAdditions.h"
#include "model/document/DLDocument.h"
#include "model/library/DLColor.h"
#include "model/library/DLGradient.h"
#include "model/library/DLLibrary.h"
#include "platform/BezierPath.h"
#include "platform/Context.h"
#include "platform/Gradient.h"
#include "platform/Menu.h"
#include "platform/Pasteboard.h"
#include "platform/UndoManager.h"
#include "platform/ui/Application.h"
#include "platform/ui/EventTracker.h"
#include "platform/ui/UiServices.h"

#include <algorithm>
#include <cmath>
#include <optional>

using platform::Color;
using platform::Cursor;
using platform::Point;
using platform::Rect;
using platform::ui::Event;
using platform::ui::EventType;
namespace DragOperationFlag = platform::ui::DragOperationFlag;
namespace EventMask = platform::ui::EventMask;
namespace KeyCode = platform::ui::KeyCode;
namespace KeyCharacter = platform::ui::KeyCharacter;
namespace Modifier = platform::ModifierFlag;

namespace {

// Both ends carry a tick, so 21 ticks make 20 gaps of 5 % each; the code divides by kTickCount - 1
// for that reason.
constexpr int kTickCount = 21;
// How far below the stop buttons a stop must be dragged to leave the gradient.
constexpr double kDragOutDistance = 5;

// Tests against the circle inscribed in the rectangle, so its corners miss. A point exactly on the
// rim counts as inside.
bool inCircle(const Rect& r, Point p)
{
    const double radius = std::min(r.size.width, r.size.height) / 2;
    return std::hypot(p.x - r.midX(), p.y - r.midY()) <= radius;
}

// Event positions arrive in window coordinates, which is what the null source view stands for in
// the conversion.
Point localPoint(const platform::ui::View& view, const Event& event)
{
    return view.convertPointFromView(event.locationInWindow, nullptr);
}

Rect centredRect(Point centre, platform::Size size)
{
    return Rect(centre.x - size.width / 2, centre.y - size.height / 2, size.width, size.height);
}

const Cursor& arrowCursor()
{
    static const Cursor arrow = Cursor::standard(Cursor::Shape::Arrow);
    return arrow;
}

} // namespace

DLGradientControlView::DLGradientControlView(const Rect& frame, QWidget* parent)
    : View(frame, parent), m_cursor(arrowCursor())
{
    // Focus comes by click, so the arrow and Delete keys reach keyDown after the user has pressed
    // in the control.
    setFocusPolicy(Qt::ClickFocus);
    // Without tracking, Qt reports moves only while a button is held, and the cursor would not
    // follow the pointer over the handles.
    setMouseTracking(true);
    // The margins leave room for the handles that overhang the preview and for the tick strips. A
    // 220 by 96 frame gives a 200 by 50 preview at (10, 23). The ticks are computed from this
    // rectangle, so it has to be set first.
    m_previewRect = bounds().insetBy(10, 23);
    createTickersForFrame(m_previewRect);
}

DLGradientControlView::~DLGradientControlView() { platform::ui::unregisterDraggedTypes(this); }

void DLGradientControlView::awakeFromNib()
{
    // Paired with the unregistering in the destructor. Only colour data is accepted, the same type
    // that startDraggingOut puts on the pasteboard.
    platform::ui::registerForDraggedTypes(this, this, {platform::PasteboardType::color});
    if (m_colorButton)
        m_colorButton->deactivate();
}

void DLGradientControlView::setDocument(const std::shared_ptr<DLDocument>& document)
{
    m_colorSpace.observe(document, [this] { setNeedsDisplay(); });
}

void DLGradientControlView::setGradient(const std::shared_ptr<DLGradient>& gradient)
{
    // The old observation is dropped before the gradient is replaced, so its callback cannot fire
    // for a gradient the view no longer shows.
    m_thumbnail = platform::ObservationToken();
    m_gradient = gradient;
    if (m_gradient)
        m_thumbnail = platform::observe(m_gradient.get(), QStringLiteral("thumbnail"), 0,
                                        [this](platform::Object*, const platform::KeyValueChange&) {
                                            setNeedsDisplay();
                                        });
    if (m_outputGradientView)
        m_outputGradientView->setGradient(m_gradient);
    // Highlight, drag and midpoint index all refer to the previous gradient's contents and would
    // be stale for the new one.
    m_highlightedColor.reset();
    m_colorBeingDragged.reset();
    m_highlitedLinearityStepIndex = -1;
    const auto sorted = m_gradient ? m_gradient->sortedMainColors() : DLGradient::Steps();
    // Runs after m_gradient is set, so the selection handler already sees the new gradient. An
    // empty or null gradient clears the selection.
    setSelectedStop(sorted.empty() ? nullptr : sorted.front());
    setNeedsDisplay();
}

void DLGradientControlView::setSelectedStop(const std::shared_ptr<DLGradientStep>& stop)
{
    // Selecting the same stop again is a no-op, which keeps the handler from being called without
    // a real change.
    if (stop == m_selectedStop)
        return;
    m_selectedStop = stop;
    setNeedsDisplay();
    if (m_selectionChanged)
        m_selectionChanged();
}

// Highlighting a stop also selects it, but passing null clears the highlight alone and leaves the
// selection as it was.
void DLGradientControlView::setHighlightedColor(const std::shared_ptr<DLGradientStep>& stop)
{
    m_highlightedColor = stop;
    if (stop)
        setSelectedStop(stop);
}

void DLGradientControlView::setHighlitedLinearityStepIndex(int index)
{
    m_highlitedLinearityStepIndex = index;
    setNeedsDisplay();
}

void DLGradientControlView::setColorBeingDragged(const std::shared_ptr<DLGradientStep>& stop)
{
    m_colorBeingDragged = stop;
    setNeedsDisplay();
}

// ---- geometry ----------------------------------------------------------------------------------------------

void DLGradientControlView::createTickersForFrame(const Rect& frame)
{
    m_tickerLocations.clear();
    // Offsets are relative to the preview's left edge. With a width of 200, tick 1 is at 10, tick
    // 5 at 50 and tick 20 at 200.
    for (int i = 0; i < kTickCount; ++i)
        m_tickerLocations.push_back(float(i * frame.size.width / (kTickCount - 1)));
}

// The y is the lower edge of the stop buttons, half a button below the preview's bottom. Callers
// that need a position along the gradient read only x.
Point DLGradientControlView::viewLocationFromGradientLocation(double location) const
{
    return Point(m_previewRect.minX() + location * m_previewRect.size.width,
                 m_previewRect.minY() - DLStyle::colorButtonSize().height / 2);
}

double DLGradientControlView::gradientLocationFromViewLocation(Point point) const
{
    // Guards the division below when the frame is too narrow to leave the preview any width.
    if (m_previewRect.size.width <= 0)
        return 0;
    // Points beyond either end are pinned to it, so a stop dragged past the preview stays at 0 or
    // 1. With the preview from 10 to 210, x = 60 gives 0.25 and x = 250 gives 1.
    return std::clamp((point.x - m_previewRect.minX()) / m_previewRect.size.width, 0.0, 1.0);
}

Rect DLGradientControlView::rectForMainColor(const DLGradientStep& stop) const
{
    const double x = m_previewRect.minX() + stop.location() * m_previewRect.size.width;
    return centredRect(Point(x, m_previewRect.minY()), DLStyle::colorButtonSize());
}

Rect DLGradientControlView::rectForLinearityColorWithLinearityLocation(double location) const
{
    const double x = m_previewRect.minX() + location * m_previewRect.size.width;
    return centredRect(Point(x, m_previewRect.maxY()), DLStyle::linearityButtonSize());
}

Rect DLGradientControlView::rectForLinearityStepWithIndex(int index) const
{
    // An empty rectangle stands for no midpoint, which also covers the index -1 used for no
    // highlight.
    if (!m_gradient || index < 0)
        return Rect();
    return rectForLinearityColorWithLinearityLocation(
        m_gradient->gradientLocationForLinearityStepWithIndex(std::size_t(index)));
}

std::shared_ptr<DLGradientStep> DLGradientControlView::mainColorAtViewLocation(Point point) const
{
    std::shared_ptr<DLGradientStep> hit;
    if (!m_gradient)
        return hit;
    // The loop does not stop at the first hit, so where buttons overlap the later one in
    // mainColors order wins. The inset of 3 makes the target smaller than the button's frame.
    for (const auto& stop : m_gradient->mainColors())
        if (inCircle(rectForMainColor(*stop).insetBy(3, 3), point))
            hit = stop;
    return hit;
}

int DLGradientControlView::locationIndexAtViewLocation(Point point) const
{
    if (!m_gradient)
        return -1;
    const int count = int(m_gradient->linearitySteps().size());
    // Midpoint markers get a target 1 larger on each side, and unlike the stops the first hit
    // wins.
    for (int i = 0; i < count; ++i)
        if (inCircle(rectForLinearityStepWithIndex(i).insetBy(-1, -1), point))
            return i;
    return -1;
}

void DLGradientControlView::snapMouseLocationToMarks(double& x) const
{
    if (m_tickerLocations.size() < 2)
        return;
    const double minX = m_previewRect.minX();
    // Walks neighbouring tick pairs and rounds to the nearer one. With ticks at 10 and 20, x = 14
    // and x = 15 both become 10, while 16 becomes 20. An x left of the first tick or right of the
    // last matches no pair and is kept.
    for (std::size_t i = 1; i < m_tickerLocations.size(); ++i) {
        const double b = minX + m_tickerLocations[i - 1];
        const double h = minX + m_tickerLocations[i];
        const double g = (h - b) / 2;
        if (b <= x && x <= b + g) {
            x = b;
            return;
        }
        if (h - g <= x && x <= h) {
            x = h;
            return;
        }
    }
}

// ---- mouse ----------------------------------------------------------------------------------------------------

void DLGradientControlView::mouseDown(Event& event)
{
    if (window())
        setFocus(Qt::MouseFocusReason);
    if (!m_gradient)
        return;
    const Point p = localPoint(*this, event);
    // The scope lives until this method returns, and the tracking loops run inside it, so all the
    // location changes of one drag undo together. It stays empty when the gradient has no undo
    // manager.
    std::optional<platform::UndoGroupScope> group;
    if (platform::UndoManager* undo = m_gradient->undoManager())
        group.emplace(*undo);
    // Checked before the handles, so the second press of a double click does not start another
    // drag. If it lands on a stop, the first press has already selected that stop.
    if (event.clickCount == 2) {
        actionInsertColorStep(p, event.modifierFlags);
    } else if (auto stop = mainColorAtViewLocation(p)) {
        // Stops are tested before midpoints, so a stop wins where the two kinds of handle overlap.
        actionMoveColorStep(stop);
    } else {
        const int index = locationIndexAtViewLocation(p);
        if (index >= 0)
            actionMoveLinearity(index);
    }
}

void DLGradientControlView::actionMoveColorStep(const std::shared_ptr<DLGradientStep>& stop)
{
    setHighlightedColor(stop);
    setColorBeingDragged(nullptr);
    // The limit lies 5 below the buttons' lower edge. With the preview's bottom at 23 and buttons
    // 20 high, that is 23 - 10 - 5 = 8.
    const double outBelow = m_previewRect.minY() - DLStyle::colorButtonSize().height / 2 - kDragOutDistance;
    platform::ui::EventTracker tracker(window(), EventMask::LeftMouseUp | EventMask::LeftMouseDragged);
    for (;;) {
        Event next = tracker.next();
        if (next.type == EventType::LeftMouseUp)
            break;
        Point m = localPoint(*this, next);
        setNeedsDisplay();
        // With only two stops the drag never turns into a drag-out; the stop just keeps following
        // x.
        if (m.y < outBelow && m_gradient->mainColors().size() > 2) {
            startDraggingOut(stop, m);
            // Returns without the clean-up below, because startDraggingOut has set the dragged
            // stop and the session's end callback still needs it.
            return;
        }
        // Snapping works on the view x before conversion, so the stop lands on the tick's
        // location.
        if (next.modifierFlags & Modifier::Shift)
            snapMouseLocationToMarks(m.x);
        m_gradient->setLocation(gradientLocationFromViewLocation(m), stop);
    }
    setColorBeingDragged(nullptr);
}

void DLGradientControlView::actionMoveLinearity(int index)
{
    setHighlitedLinearityStepIndex(index);
    const auto steps = m_gradient->linearitySteps();
    if (std::size_t(index) >= steps.size()) {
        setHighlitedLinearityStepIndex(-1);
        return;
    }
    const auto step = steps[std::size_t(index)];
    platform::ui::EventTracker tracker(window(), EventMask::LeftMouseUp | EventMask::LeftMouseDragged);
    for (;;) {
        Event next = tracker.next();
        if (next.type == EventType::LeftMouseUp)
            break;
        double x = localPoint(*this, next).x;
        // Midpoint i sits between stops i and i + 1, and its location is a fraction of that gap,
        // not of the whole gradient.
        const double l = viewLocationFromGradientLocation(m_gradient->gradientLocationForColorWithIndex(index)).x;
        const double r =
            viewLocationFromGradientLocation(m_gradient->gradientLocationForColorWithIndex(index + 1)).x;
        if (next.modifierFlags & Modifier::Shift)
            snapMouseLocationToMarks(x);
        // Two stops at the same place leave no gap to divide by, so the midpoint is left alone.
        // Otherwise, with l = 60 and r = 160, x = 85 gives 0.25. A snapped tick outside the gap is
        // clamped to 0 or 1.
        if (r - l > 0)
            step->setLocation(std::clamp((x - l) / (r - l), 0.0, 1.0));
        setNeedsDisplay();
    }
    setHighlitedLinearityStepIndex(-1);
}

void DLGradientControlView::actionInsertColorStep(Point p, quint64 modifierFlags)
{
    if (!m_gradient)
        return;
    const auto hitStop = mainColorAtViewLocation(p);
    const int hitStep = locationIndexAtViewLocation(p);
    // The buttons straddle the preview's edges, so being inside the preview is not enough: a point
    // on a handle must not insert a stop.
    if (!hitStop && hitStep < 0 && m_previewRect.containsPoint(p)) {
        const double t = gradientLocationFromViewLocation(p);
        const auto library = m_gradient->library();
        if (!library)
            return;
        std::shared_ptr<DLColor> color = library->blackColor();
        // Option, or a library without a black, adds a new library colour. It is sampled before
        // the stop goes in, so the gradient looks the same at that point.
        if (!color || (modifierFlags & Modifier::Option))
            color = library->addColorWithName(QStringLiteral("Gradient Color"),
                                              m_gradient->nsGradient().interpolatedColorAtLocation(t));
        if (!color)
            return;
        auto stop = DLGradientStep::gradientColorWithColor(color, t);
        // The selection moves to the new stop only if the gradient accepted it.
        if (m_gradient->addColor(stop))
            setSelectedStop(stop);
    } else if (hitStop && hitStep < 0) {
        if (m_colorButton)
            m_colorButton->activate();
    }
}

void DLGradientControlView::insertColorStep()
{
    if (!m_gradient)
        return;
    std::optional<platform::UndoGroupScope> group;
    if (platform::UndoManager* undo = m_gradient->undoManager())
        group.emplace(*undo);
    // A menu choice brings no mouse event, so the pointer position and modifiers are read at the
    // moment of the call.
    actionInsertColorStep(mousePosition(), platform::currentModifierState().modifierFlags());
}

void DLGradientControlView::reverseColors()
{
    if (!m_gradient)
        return;
    DLGradient::LinearitySteps steps = m_gradient->linearitySteps();
    // Each midpoint is mirrored within its own gap, then the list is reversed because the gaps
    // swap places too. Midpoints 0.2 and 0.7 become 0.8 and 0.3, then 0.3 and 0.8. Stops at 0, 0.4
    // and 1 move to 1, 0.6 and 0, so the old right-hand gap now comes first with its midpoint at
    // 0.3.
    for (const auto& step : steps)
        step->setLocation(1 - step->location());
    std::reverse(steps.begin(), steps.end());
    m_gradient->setLinearitySteps(steps);
    for (const auto& stop : m_gradient->mainColors())
        m_gradient->setLocation(1 - stop->location(), stop);
    setNeedsDisplay();
}

void DLGradientControlView::deleteBackward()
{
    // Needs more than two stops, so that at least two remain afterwards.
    if (m_gradient && m_selectedStop && m_gradient->mainColors().size() > 2) {
        // A reference of its own keeps the removed stop alive for the comparison after the
        // gradient has let go of it.
        const auto removed = m_selectedStop;
        if (m_gradient->removeColor(removed)) {
            if (m_highlightedColor == removed)
                m_highlightedColor.reset();
            const auto sorted = m_gradient->sortedMainColors();
            setSelectedStop(sorted.empty() ? nullptr : sorted.front());
        }
    }
    setNeedsDisplay();
}

// ---- cursor ----------------------------------------------------------------------------------------------------

void DLGradientControlView::setShownCursor(const Cursor& cursor)
{
    // Keeps the platform cursor for cursor() in step with the one Qt shows, so cursor changes on
    // this widget should go through here.
    m_cursor = cursor;
    setCursor(platform::ui::qtCursor(cursor));
}

void DLGradientControlView::updateCursorAt(Point p)
{
    // Handles are tested first because they overlap the preview. The add cursor therefore appears
    // just where a double click would insert.
    if (mainColorAtViewLocation(p) || locationIndexAtViewLocation(p) >= 0)
        setShownCursor(arrowCursor());
    else if (m_previewRect.containsPoint(p))
        setShownCursor(DLIcons::cursorAdd());
    else
        setShownCursor(arrowCursor());
}

void DLGradientControlView::mouseMoved(Event& event) { updateCursorAt(localPoint(*this, event)); }

void DLGradientControlView::mouseEntered(Event& event) { updateCursorAt(localPoint(*this, event)); }

void DLGradientControlView::mouseExited(Event&) { setShownCursor(arrowCursor()); }

// ---- keys -------------------------------------------------------------------------------------------------------

void DLGradientControlView::keyDown(Event& event)
{
    const QChar c = event.characters.isEmpty() ? QChar() : event.characters.at(0);
    // A key is recognised by its code or by its first character, so an event that carries just one
    // of them still works.
    const bool left = event.keyCode == KeyCode::LeftArrow || c == QChar(KeyCharacter::LeftArrow);
    const bool right = event.keyCode == KeyCode::RightArrow || c == QChar(KeyCharacter::RightArrow);
    const bool remove = event.keyCode == KeyCode::Delete || event.keyCode == KeyCode::ForwardDelete
                        || c == QChar(KeyCharacter::Delete) || c == QChar(KeyCharacter::ForwardDelete);
    if (!left && !right && !remove) {
        // Other keys go to the base class, so they are not swallowed here.
        View::keyDown(event);
        return;
    }
    if (remove) {
        deleteBackward();
        return;
    }
    if (!m_gradient || !m_selectedStop)
        return;
    const bool shift = event.modifierFlags & Modifier::Shift;
    const bool option = event.modifierFlags & Modifier::Option;
    // Option without Shift has no effect and moves by 0.001. With both keys the step of 0.05
    // equals one tick gap.
    const double step = shift && option ? 0.05 : shift ? 0.005 : 0.001;
    m_gradient->setLocation(m_selectedStop->location() + (left ? -step : step), m_selectedStop);
    setNeedsDisplay();
}

std::shared_ptr<platform::Menu> DLGradientControlView::menuForEvent(const Event&)
{
    auto menu = std::make_shared<platform::Menu>(QStringLiteral("Contextual Menu"));
    // The actions hold a guarded pointer, which turns null if the view is destroyed while the menu
    // still exists.
    QPointer<DLGradientControlView> self(this);
    menu->addItem(QStringLiteral("Insert Color"), QStringLiteral("insertColorStep"))->setAction([self](auto&) {
        if (self)
            self->insertColorStep();
    });
    menu->addItem(QStringLiteral("Reverse Colors"), QStringLiteral("reverseColors:"))->setAction([self](auto&) {
        if (self)
            self->reverseColors();
    });
    return menu;
}

// ---- dragging a stop out -----------------------------------------------------------------------------------------

void DLGradientControlView::startDraggingOut(const std::shared_ptr<DLGradientStep>& stop, Point m)
{
    platform::Pasteboard pasteboard;
    // The stop's library colour, as an in-process value.
    pasteboard.setPropertyList(platform::Value(platform::ObjectPtr(stop->color())), platform::PasteboardType::color);
    // Set before the session starts: it marks the stop for draggingSessionEndedAtPoint and makes
    // drawRect paint its button at half opacity.
    setColorBeingDragged(stop);
    platform::ui::beginDraggingSession(this, this, pasteboard, widgetPointForPoint(m));
}

platform::ui::DragOperation DLGradientControlView::sourceOperationMaskForDraggingContext(
    platform::ui::DraggingSession&, platform::ui::DraggingContext context)
{
    // Moving and deleting are offered inside the application only; other applications may just
    // copy the colour.
    return context == platform::ui::DraggingContext::WithinApplication
               ? DragOperationFlag::Move | DragOperationFlag::Delete
               : DragOperationFlag::Copy;
}

Point DLGradientControlView::viewPointFromScreen(const QPointF& screenPoint) const
{
    // Qt gives widget coordinates with y downwards, and pointForWidgetPoint turns them into the
    // view's own, which bounds() is compared with.
    return pointForWidgetPoint(mapFromGlobal(screenPoint.toPoint()));
}

void DLGradientControlView::draggingSessionWillBeginAtPoint(platform::ui::DraggingSession&, const QPointF&)
{
    platform::currentCursorSink().setCursor(Cursor::standard(Cursor::Shape::DisappearingItem));
}

void DLGradientControlView::draggingSessionMovedToPoint(platform::ui::DraggingSession&, const QPointF& screenPoint)
{
    // The cursor previews the outcome: the disappearing item while the pointer is outside the
    // bounds, where a release removes the stop, and the arrow inside.
    const bool inside = bounds().containsPoint(viewPointFromScreen(screenPoint));
    platform::currentCursorSink().setCursor(inside ? arrowCursor()
                                                   : Cursor::standard(Cursor::Shape::DisappearingItem));
}

void DLGradientControlView::draggingSessionEndedAtPoint(platform::ui::DraggingSession&, const QPointF& screenPoint,
                                                        platform::ui::DragOperation)
{
    const bool outside = !bounds().containsPoint(viewPointFromScreen(screenPoint));
    // The stop count is checked again here, since the gradient may have changed since the drag
    // began. The operation reported by the session plays no part; only the release point decides.
    const auto stop = m_colorBeingDragged;
    if (outside && stop && m_gradient && m_gradient->mainColors().size() > 2) {
        // The press's group has closed: the removal is an undo step of its own.
        std::optional<platform::UndoGroupScope> group;
        if (platform::UndoManager* undo = m_gradient->undoManager())
            group.emplace(*undo);
        if (m_gradient->removeColor(stop)) {
            if (m_highlightedColor == stop)
                m_highlightedColor.reset();
            // The selection falls back to the first stop in location order, so it does not keep
            // pointing at a stop that has left the gradient.
            if (m_selectedStop == stop) {
                const auto sorted = m_gradient->sortedMainColors();
                setSelectedStop(sorted.empty() ? nullptr : sorted.front());
            }
            platform::ui::currentDisappearingItemEffect().showAtGlobalPoint(screenPoint.toPoint());
        }
    }
    platform::currentCursorSink().setCursor(arrowCursor());
    setColorBeingDragged(nullptr);
}

platform::ui::DragOperation DLGradientControlView::draggingEntered(platform::ui::DraggingInfo& info)
{
    return info.draggingSourceOperationMask() & (DragOperationFlag::Move | DragOperationFlag::Copy)
               ? DragOperationFlag::Move
               : DragOperationFlag::Generic;
}

bool DLGradientControlView::prepareForDragOperation(platform::ui::DraggingInfo&)
{
    platform::currentCursorSink().setCursor(Cursor::standard(Cursor::Shape::DisappearingItem));
    return true;
}

bool DLGradientControlView::performDragOperation(platform::ui::DraggingInfo&)
{
    // A stop dropped back stays; a colour from elsewhere changes nothing.
    setColorBeingDragged(nullptr);
    return true;
}

// ---- colour --------------------------------------------------------------------------------------------------------

void DLGradientControlView::willChangeColor(DLColorPickerController&)
{
    if (!m_gradient || !m_selectedStop)
        return;
    const auto color = m_selectedStop->color();
    // A colour used only here, editable and not derived can be written directly. Any other,
    // including a missing one, is replaced first, so that the edit does not spread to other users
    // of the colour.
    if (color && !color->isDerived() && color->isEditable() && color->numberOfUses() < 2)
        return;
    const auto library = m_gradient->library();
    if (!library)
        return;
    // Black is only a starting value, as the picker is about to write. A gradient named Sky gets
    // "Sky Color".
    auto own = library->addColorWithName(QStringLiteral("%1 Color").arg(m_gradient->name()), Color::blackColor());
    if (own)
        m_selectedStop->setColor(own);
}

// ---- drawing --------------------------------------------------------------------------------------------------------

void DLGradientControlView::drawMainColorButtonInFrame(const Rect& frameIn, const Color& color, bool selected,
                                                       double opacity)
{
    platform::Context* context = platform::Context::current();
    if (!context)
        return;
    // The selected button grows by 2.5 on each side. Every inset below is taken from this frame,
    // so all its parts grow together.
    const Rect frame = selected ? frameIn.insetBy(-2.5, -2.5) : frameIn;
    context->saveGState();
    context->setAlpha(opacity);
    // The layer applies the opacity to the finished button as a whole. Without it the overlapping
    // discs would show through one another at half opacity.
    context->beginTransparencyLayer();
    // Outer disc.
    const platform::BezierPath outer = platform::BezierPath::bezierPathWithOvalInRect(frame.insetBy(4, 4));
    // The nested save confines the shadow to the outer disc; the fills after the restore are drawn
    // without it.
    context->saveGState();
    context->setShadow(DLLooksmith::exportIconShadow());
    context->setFillColor(Color::whiteColor());
    context->fillPath(outer);
    context->setStrokeColor(Color::darkGrayColor());
    context->setLineWidth(0.5);
    context->strokePath(outer);
    context->restoreGState();
    // Inner disc: a diagonal black and white split behind a translucent colour.
    const Rect square = frame.insetBy(6, 6);
    const platform::BezierPath disc = platform::BezierPath::bezierPathWithOvalInRect(square);
    context->setFillColor(Color::whiteColor());
    context->fillPath(disc);
    // An opaque colour would hide the split completely, so it is drawn only when something can
    // show through.
    if (color.alphaComponent() != 1) {
        context->saveGState();
        context->clipToPath(disc);
        const Point c(square.midX(), square.midY());
        // Turns about the disc's centre: move it to the origin, rotate, move back. The rectangle
        // filled next is as wide as the disc and half as high, so it covers exactly one half, and
        // the clip trims its corners.
        context->translateCTM(c.x, c.y);
        context->rotateCTM(-135 * M_PI / 180);
        context->translateCTM(-c.x, -c.y);
        context->setFillColor(Color::blackColor());
        context->fillRect(Rect(square.minX(), square.midY(), square.size.width, square.size.height / 2));
        context->restoreGState();
    }
    context->setFillColor(color);
    context->fillPath(disc);
    // Ring and border.
    platform::BezierPath ring = platform::BezierPath::bezierPathWithOvalInRect(frame.insetBy(4.5, 4.5));
    ring.appendBezierPathWithOvalInRect(square);
    context->setFillColor(DLStyle::colorGradientButton());
    // Even-odd filling leaves the inner oval empty, so only the band between insets 4.5 and 6 is
    // painted, 1.5 wide.
    context->fillPath(ring, platform::WindingRule::EvenOdd);
    context->setStrokeColor(DLStyle::controlBorder());
    context->setLineWidth(0.5);
    context->strokePath(platform::BezierPath::bezierPathWithOvalInRect(frame.insetBy(6.5, 6.5)));
    context->endTransparencyLayer();
    context->restoreGState();
}

void DLGradientControlView::drawRect(const Rect&)
{
    platform::Context* context = platform::Context::current();
    if (!context)
        return;
    const Rect& p = m_previewRect;
    context->setFillColor(Color::whiteColor());
    context->fillPath(platform::BezierPath::bezierPathWithRoundedRect(p.insetBy(-2, -2), 5, 5));
    // Built at the first drawing and kept, so later redraws reuse the same pattern image.
    if (!m_checkerboardImage)
        m_checkerboardImage = foundation::checkerboardImageWithSize(8);
    context->setFillColor(Color::colorWithPatternImage(m_checkerboardImage));
    context->fillPath(platform::BezierPath::bezierPathWithRoundedRect(p, 3, 3));
    if (m_gradient) {
        context->saveGState();
        context->clipToPath(platform::BezierPath::bezierPathWithRoundedRect(p.insetBy(-1, -1), 4, 4));
        // Like a gradient filling a rectangle: the end colours go on past the end stops.
        context->drawLinearGradient(m_gradient->nsGradient(), Point(p.minX() - 1, p.midY()),
                                    Point(p.maxX() + 1, p.midY()),
                                    platform::GradientDrawsBeforeStart | platform::GradientDrawsAfterEnd);
        context->restoreGState();
    }
    context->setStrokeColor(DLStyle::gradientFrameColor());
    context->setLineWidth(1);
    // The path runs half a point outside the preview, so the line of width 1 lies wholly outside
    // its edge.
    context->strokePath(platform::BezierPath::bezierPathWithRoundedRect(
        Rect(p.minX() - 0.5, p.minY() - 0.5, p.size.width + 1, p.size.height + 1), 3, 3));

    if (m_gradient) {
        // Drawn in location order, so where buttons overlap the one further right is on top.
        for (const auto& stop : m_gradient->sortedMainColors())
            drawMainColorButtonInFrame(rectForMainColor(*stop),
                                       stop->color() ? stop->color()->nsColor() : Color::blackColor(),
                                       stop == m_selectedStop, stop == m_colorBeingDragged ? 0.5 : 1);
        const auto sorted = m_gradient->sortedMainColors();
        const int count = int(m_gradient->linearitySteps().size());
        // Midpoint i needs sorted stops i and i + 1. The second condition keeps the lookup in
        // range if there are more midpoints than gaps.
        for (int i = 0; i < count && std::size_t(i + 1) < sorted.size(); ++i) {
            const auto& a = sorted[std::size_t(i)]->color();
            const auto& b = sorted[std::size_t(i + 1)]->color();
            const Color mix = foundation::interpolatedColorForColor1(a ? a->nsColor() : Color::blackColor(),
                                                                     b ? b->nsColor() : Color::blackColor(), 0.5);
            // The marker centres itself 10 right of and 9 below the frame's
            // top-left corner; the frame is moved so that the marker sits on
            // the centre of its hit circle, the step's point on the edge.
            const Rect hit = rectForLinearityStepWithIndex(i);
            // For a hit circle centred at (100, 50) and 12 high, the frame starts at (90, 47) and
            // its top is at 59. Going 10 right and 9 down from that corner gives (100, 50) again.
            const Rect frame(hit.midX() - 10, hit.midY() + 9 - hit.height(), hit.width(), hit.height());
            DLLooksmith::drawLinearityStopWithFrame(frame, mix, i == m_highlitedLinearityStepIndex);
        }
    }

    // The tick strips below and above the preview.
    context->setFillColor(DLStyle::tickersColor());
    for (const double baseY : {8.0, p.maxY() + 8}) {
        for (int i = 0; i < kTickCount; ++i) {
            // Every fifth tick is drawn larger, which marks 0, 25, 50, 75 and 100 %.
            const double side = i % 5 == 0 ? 2 : 1;
            // Offsets are rounded up to whole units for drawing only: with a width of 205, tick 1
            // is drawn at 11 instead of 10.25. Snapping uses the unrounded offsets.
            const double x = p.minX() - 1 + std::ceil(i * p.size.width / (kTickCount - 1));
            context->fillRect(Rect(x, baseY + 3, side, side));
        }
    }
    // The output view is asked to redraw with each redraw of this one, so it follows changes made
    // here without observing them itself.
    if (m_outputGradientView)
        m_outputGradientView->setNeedsDisplay();
}
