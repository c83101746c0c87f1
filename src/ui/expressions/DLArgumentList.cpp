/*
 * Shows a function's arguments as a strip of tokens that can be reordered by dragging, scrolled,
 * and switched between alternative types. The list keeps the arguments and a parallel vector of
 * token views; an edit changes the arguments first, and updateViews() then lays out the tokens
 * from them by index. Tokens keep no order themselves: their drags and menus call back into the
 * list found through superview(). Edge buttons and drags near an edge feed one velocity, which a
 * timer damps and applies to the clip view. The delegate hears of a drag once, at its end, and of
 * other edits at once.
 */
#include "ui/expressions/DLArgumentList.h"

#include "expressions/KXValueType.h"
#include "foundation/DLGeometry.h"
#include "platform/Color.h"
#include "platform/Context.h"
#include "platform/Gradient.h"
#include "platform/Menu.h"
#include "platform/Pasteboard.h"
#include "platform/TextLayout.h"
#include "platform/ui/EventTracker.h"
#include "platform/ui/MenuAdapter.h"

#include <algorithm>
#include <cmath>

using platform::BezierPath;
using platform::Color;
using platform::Point;
using platform::Rect;
using platform::Size;
using namespace platform::ui;

namespace {
constexpr double kAlternativePartWidth = 10;
constexpr double kTokenPadding = 10;
// Velocity steps, in points per tick.
constexpr double kButtonVelocityStep = 0.3;
constexpr double kDragVelocityStep = 0.5;
// Above kStopVelocity, so a scroll that has just started survives its first damping: 0.5 * 0.96 is
// 0.48, still over 0.3.
constexpr double kStartVelocity = 0.5;
constexpr double kStopVelocity = 0.3;
constexpr double kFriction = 0.96;
constexpr double kDragEdgeZone = 10;
// Opacity of a token while it is dragged; at or below half it is drawn grey.
constexpr double kDraggedAlpha = 0.2;

Color tokenTopColor() { return Color::colorWithCalibratedRed(0.42, 0.643, 0.847); }
Color tokenBottomColor() { return Color::colorWithCalibratedRed(0.329, 0.569, 0.776); }
Color tokenOutlineColor() { return Color::colorWithCalibratedRed(0.224, 0.388, 0.537); }

// Fills `path` with a gradient running from `from` (at the start side) to `to`
// along the vertical: upwards when `upwards`, else downwards.
void fillVertically(platform::Context& ctx, const BezierPath& path, const Color& from, const Color& to, bool upwards)
{
    const Rect b = path.bounds();
    ctx.saveGState();
    // The restore below lifts this clip again; otherwise an outline stroked on the same path
    // afterwards would lose its outer half.
    ctx.clipToPath(path);
    const Point low{b.midX(), b.minY()};
    const Point high{b.midX(), b.maxY()};
    ctx.drawLinearGradient(platform::Gradient(from, to), upwards ? low : high, upwards ? high : low, 0);
    ctx.restoreGState();
}

// Falls back to the unchanged colour when no shadow colour can be made.
Color darkened(const Color& c, double level) { return c.shadowWithLevel(level).value_or(c); }
} // namespace

// MARK: - DLRepeatingTask

struct DLRepeatingTask::State {
    double interval = 0;
    std::function<void()> tick;
    // Posts the next run; its closures hold the state only weakly, so a
    // stopped task frees everything.
    std::function<void()> schedule;
    platform::Executor::Handle handle;
    bool stopped = false;
};

void DLRepeatingTask::start(double interval, std::function<void()> tick)
{
    // Ends an earlier run first, so a task has one chain of calls at a time. Each start gets a
    // State of its own, so a closure left from an older run sees its own stopped flag, not the new
    // one. The first tick comes after one interval, not at once.
    stop();
    auto state = std::make_shared<State>();
    state->interval = interval;
    state->tick = std::move(tick);
    m_state = state;
    // Each run posts the next; a stop cancels the pending one.
    std::weak_ptr<State> weak = state;
    state->schedule = [weak] {
        auto s = weak.lock();
        if (!s || s->stopped)
            return;
        s->handle = platform::currentExecutor().postAfter(s->interval, [weak] {
            auto s = weak.lock();
            if (!s || s->stopped)
                return;
            auto keep = s; // the tick may stop (and release) the task
            keep->tick();
            // Read after the tick, because a tick that calls stop() or start() leaves this state
            // stopped, and its chain must end here. Posting only now also means a slow tick delays
            // the next one and does not pile up calls.
            if (!keep->stopped)
                keep->schedule();
        });
    };
    state->schedule();
}

void DLRepeatingTask::stop()
{
    if (!m_state)
        return;
    // The flag is needed besides the cancel: when stop() is called from within a tick, the next
    // run has not been posted yet, so there is nothing pending to cancel.
    m_state->stopped = true;
    m_state->handle.cancel();
    m_state.reset();
}

// MARK: - DLViewAnimation

void DLViewAnimation::run(double duration, std::function<void(double fraction)> step)
{
    // At least one step, so that even a zero duration delivers the final fraction 1. A duration of
    // 2.4 ticks rounds to two steps, with fractions 0.5 and 1.
    const int steps = std::max(1, int(std::lround(duration / DLArgumentList::kScrollTick)));
    // Shared, because the closure's captures are const when it runs and copies of it must count
    // together.
    auto done = std::make_shared<int>(0);
    m_ticks.start(DLArgumentList::kScrollTick, [this, steps, done, step = std::move(step)] {
        ++*done;
        // Stops before the last step, so an animation started from within that step is not stopped
        // by this one. The closure outlives the stop because the running task still holds its
        // state.
        if (*done >= steps)
            m_ticks.stop();
        step(std::min(1.0, double(*done) / steps));
    });
}

// MARK: - DLArgumentView

DLArgumentView::DLArgumentView(const Rect& frame, QWidget* parent) : View(frame, parent)
{
    // Move events are wanted without a pressed button too, since drawing depends on where the
    // pointer hovers.
    setMouseTracking(true);
}

platform::Font DLArgumentView::tokenFont()
{
    return platform::Font::boldSystemFont(platform::Font::defaultSizeForRole(platform::FontRole::Label));
}

namespace {
platform::TextLayout nameLayout(const QString& name, double width = 0)
{
    platform::ParagraphStyle style;
    style.alignment = platform::TextAlignment::Left;
    return platform::TextLayout(name, DLArgumentView::tokenFont(), Color::whiteColor(), style, width);
}
} // namespace

// With one type the width is 0, which makes alternativeRect() empty and lets moveRect() cover the
// whole token.
double DLArgumentView::alternativePartWidth() const { return m_types.size() > 1 ? kAlternativePartWidth : 0; }

double DLArgumentView::tokenWidth() const
{
    // A name 31.2 wide with two types gives 31.2 + 10 + 10 = 51.2, rounded up to 52.
    return std::ceil(nameLayout(m_identifier).usedRect().width() + alternativePartWidth() + kTokenPadding);
}

Rect DLArgumentView::moveRect() const
{
    const Rect b = bounds();
    return Rect(b.origin.x, b.origin.y, b.size.width - alternativePartWidth(), b.size.height);
}

Rect DLArgumentView::alternativeRect() const
{
    const Rect b = bounds();
    const double w = alternativePartWidth();
    return Rect(b.maxX() - w, b.origin.y, w, b.size.height);
}

QImage DLArgumentView::makeImageSnapshot() const { return renderedImage(); }

void DLArgumentView::setArgumentIdentifier(const QString& identifier)
{
    // updateViews() calls this for every token on each layout, so an unchanged name must not cause
    // a redraw.
    if (identifier == m_identifier)
        return;
    m_identifier = identifier;
    invalidateCursorRects();
    setNeedsDisplay(true);
}

void DLArgumentView::setTypes(const std::vector<int>& types)
{
    if (types == m_types)
        return;
    m_types = types;
    // Going from one type to two narrows moveRect() by 10, and the open-hand cursor area has to
    // follow.
    invalidateCursorRects();
    setNeedsDisplay(true);
}

// Null while the token is not inside a list, which is why callers test the result.
DLArgumentList* DLArgumentView::list() const { return dynamic_cast<DLArgumentList*>(superview()); }

void DLArgumentView::moveToFrame(const Rect& target, bool animated)
{
    if (!animated || target == frame()) {
        // Also needed when the target equals the present frame: a move still running would carry
        // the token on to its older target.
        m_move.stop();
        setFrame(target);
        return;
    }
    // Starts from wherever the token is now, so a new target in mid-move causes no jump. At the
    // end mix returns the target value itself, free of rounding error.
    const Rect start = frame();
    m_move.run(DLArgumentList::kAnimationDuration, [this, start, target](double t) {
        const auto mix = [t](double a, double b) { return t >= 1 ? b : a + (b - a) * t; };
        setFrame(Rect(mix(start.origin.x, target.origin.x), mix(start.origin.y, target.origin.y),
                      mix(start.size.width, target.size.width), mix(start.size.height, target.size.height)));
    });
}

void DLArgumentView::drawRect(const Rect&)
{
    platform::Context* ctx = platform::Context::current();
    if (!ctx)
        return;
    const Rect b = bounds();
    // The opacity is the view's only sign of being dragged; updateViews() tests it against the
    // same 0.5.
    const bool dragged = alphaValue() <= 0.5;
    Color top = dragged ? Color::colorWithCalibratedWhite(0.7) : tokenTopColor();
    Color bottom = dragged ? Color::colorWithCalibratedWhite(0.7) : tokenBottomColor();
    const Color outline = dragged ? Color::colorWithCalibratedWhite(0.4) : tokenOutlineColor();
    const Point mouse = mousePosition();
    const Rect visible = visibleRect();
    // Cut to the visible part, so the stretch of a token scrolled out of the clip view does not
    // light up.
    const bool inMove = moveRect().intersected(visible).containsPoint(mouse);
    const bool inAlternatives = alternativeRect().intersected(visible).containsPoint(mouse);
    if (inMove && !dragged) {
        top = darkened(top, 0.2);
        bottom = darkened(bottom, 0.2);
    }
    // The shape hangs from the top edge, 16 high and inset by half a point, so that the outline of
    // width 1 fills whole points, from 17 below the top up to the top.
    const double topEdge = b.maxY();
    const BezierPath shape =
        BezierPath::bezierPathWithRoundedRect(Rect(b.origin.x + 0.5, topEdge - 16.5, b.size.width - 1, 16), 4, 4);
    // Angle −90: from the top colour at the top down to the bottom colour.
    fillVertically(*ctx, shape, top, bottom, false);
    ctx->setStrokeColor(outline);
    ctx->setLineWidth(1);
    ctx->strokePath(shape);
    // A dragged token stays behind as an empty grey shape, without name or triangle.
    if (dragged)
        return;
    ctx->saveGState();
    ctx->setShadow(Size{0.1, -1.1}, 0, Color::darkGrayColor());
    const Rect nameBox = Rect(b.origin.x + 0.5, topEdge - 16.5, b.size.width - 1, 16).insetBy(4, 1);
    drawText(nameLayout(m_identifier, nameBox.size.width + alternativePartWidth()), Point{nameBox.minX(), nameBox.maxY()});
    if (m_types.size() > 1) {
        BezierPath triangle;
        triangle.moveToPoint(Point{b.maxX() - 10, topEdge - 6});
        triangle.lineToPoint(Point{b.maxX() - 7.5, topEdge - 10.5});
        triangle.lineToPoint(Point{b.maxX() - 5, topEdge - 6});
        triangle.closePath();
        ctx->setFillColor(inAlternatives ? tokenOutlineColor() : Color::whiteColor());
        ctx->fillPath(triangle);
    }
    ctx->restoreGState();
}

void DLArgumentView::resetCursorRects()
{
    addCursorRect(moveRect(), platform::Cursor::standard(platform::Cursor::Shape::OpenHand));
}

std::shared_ptr<platform::Menu> DLArgumentView::typeMenu()
{
    // showTypeMenu() relies on this null to show nothing when there is no choice.
    if (m_types.size() <= 1)
        return nullptr;
    auto menu = std::make_shared<platform::Menu>(QStringLiteral("Alternatives"));
    menu->setFont(platform::Font::systemFont(11).fontName(), 11);
    menu->setMinimumWidth(frame().size.width - 2);
    // Runs through the type constants in numeric order, not in the order of m_types, so entries
    // keep their places when another type moves to the front. A type outside this range gets no
    // entry.
    for (int type = KXTypeNumber; type <= KXTypeSize; ++type) {
        if (std::find(m_types.begin(), m_types.end(), type) == m_types.end())
            continue;
        auto item = menu->addItem(KXTypeWord(type), QStringLiteral("changeType:"));
        item->setTag(type);
        item->setState(type == m_types.front() ? platform::MenuItem::State::On : platform::MenuItem::State::Off);
        // The menu can outlive the token, in which case the pointer is null and the choice does
        // nothing.
        QPointer<DLArgumentView> self(this);
        item->setAction([self](platform::MenuItem& sender) {
            if (self)
                self->changeType(int(sender.tag()));
        });
    }
    return menu;
}

void DLArgumentView::showTypeMenu()
{
    if (auto menu = typeMenu())
        popUpMenu(menu, nullptr, widgetPointForPoint(bounds().origin).toPoint(), this);
}

void DLArgumentView::changeType(int type)
{
    // The token does not touch its own m_types; the list reorders the argument's types and hands
    // them back through setTypes().
    if (DLArgumentList* l = list())
        l->changeTypeOfArgumentWithIdentifier(m_identifier, type);
}

void DLArgumentView::mouseDown(Event& event)
{
    std::optional<Point> dragStart;
    {
        // Decides between click and drag: the first drag event, however small the movement, makes
        // it a drag, and a release before that a click. The block ends the tracker before the menu
        // or the drag session takes over the mouse.
        EventTracker tracker(window(), EventMask::LeftMouseUp | EventMask::LeftMouseDragged);
        for (;;) {
            const Event e = tracker.next();
            setNeedsDisplay(true);
            if (e.type == EventType::LeftMouseDragged) {
                dragStart = convertPointFromView(e.locationInWindow, nullptr);
                break;
            }
            if (e.type == EventType::LeftMouseUp)
                break;
        }
    }
    if (!dragStart) {
        if (m_types.size() > 1)
            showTypeMenu();
        return;
    }
    // The tracking loop has ended: the drag runs its own.
    platform::Pasteboard pasteboard;
    // The list registers for this string type, which lets it receive the drag. Which argument
    // moves is decided by beginDragWithIdentifier(), not by the text on the pasteboard.
    pasteboard.declareTypes({platform::PasteboardType::string});
    pasteboard.setString(m_identifier);
    beginDraggingSession(this, this, pasteboard, widgetPointForPoint(*dragStart));
}

DragOperation DLArgumentView::sourceOperationMaskForDraggingContext(DraggingSession&, DraggingContext context)
{
    // Move has to be offered inside the application, since draggingEntered() answers with it.
    // Elsewhere the identifier can be copied as text.
    return context == DraggingContext::WithinApplication ? (DragOperationFlag::Move | DragOperationFlag::Delete)
                                                          : DragOperationFlag::Copy;
}

void DLArgumentView::draggingSessionWillBeginAtPoint(DraggingSession&, const QPointF&)
{
    if (DLArgumentList* l = list())
        l->beginDragWithIdentifier(m_identifier);
    // Beyond fading the token, this turns it grey in drawRect() and makes updateViews() place it
    // without animation.
    setAlphaValue(kDraggedAlpha);
    platform::currentCursorSink().setCursor(platform::Cursor::standard(platform::Cursor::Shape::ClosedHand));
}

void DLArgumentView::draggingSessionMovedToPoint(DraggingSession&, const QPointF&)
{
    platform::currentCursorSink().setCursor(platform::Cursor::standard(platform::Cursor::Shape::ClosedHand));
}

void DLArgumentView::draggingSessionEndedAtPoint(DraggingSession&, const QPointF&, DragOperation)
{
    // Restored before endDrag(), so a layout the delegate starts from there treats the token as a
    // normal one. The operation is ignored: the order was already changed during the drag and
    // stays, whatever the drop's result.
    setAlphaValue(1);
    if (DLArgumentList* l = list())
        l->endDrag();
}

// MARK: - DLShadowCutScroller

DLShadowCutScroller::DLShadowCutScroller(const Rect& frame, QWidget* parent) : Control(frame, parent)
{
    setMouseTracking(true);
}

void DLShadowCutScroller::fadeTo(bool visible)
{
    // Judged by where a running fade goes, else by the opacity now.
    if (m_fade.isRunning() ? *m_fadingIn == visible : (alphaValue() > 0) == visible)
        return;
    // Set before the fade runs, so the check above finds a value whenever m_fade is running. That
    // check matters because updateScrollers() comes here on every scroll step and would otherwise
    // restart the fade each time.
    m_fadingIn = visible;
    const double start = alphaValue();
    const double target = visible ? 1 : 0;
    m_fade.run(DLArgumentList::kAnimationDuration, [this, start, target](double t) {
        setAlphaValue(t >= 1 ? target : start + (target - start) * t);
    });
}

Rect DLShadowCutScroller::activeRect() const
{
    const Rect b = bounds();
    // The button is 15 wide and lies over the strip with its inner 6 points. Those carry the
    // shadow; the 9 points outside take the clicks.
    constexpr double outer = 6;
    if (m_isRight)
        return Rect(b.origin.x + outer, b.origin.y, b.size.width - outer, b.size.height);
    return Rect(b.origin.x, b.origin.y, b.size.width - outer, b.size.height);
}

void DLShadowCutScroller::drawRect(const Rect&)
{
    platform::Context* ctx = platform::Context::current();
    if (!ctx)
        return;
    const bool hot = activeRect().containsPoint(mousePosition());
    ctx->saveGState();
    // Drawn as the right-hand button; the left one is its mirror image.
    if (!m_isRight) {
        // Together these map x to 15 - x, so the arrow's tip at 14.5 lands at 0.5. The 15 is the
        // button width set in awakeFromNib().
        ctx->translateCTM(15, 0);
        ctx->scaleCTM(-1, 1);
    }
    ctx->saveGState();
    // Ends at x = 6, which keeps the shadow on the part that overlaps the strip.
    ctx->clipToRect(Rect(-7, 0, 13, 35));
    const platform::Gradient shadow(
        {Color::blackColor().colorWithAlphaComponent(0.701), Color::blackColor().colorWithAlphaComponent(0.35),
         Color::clearColor()},
        {0, 0.3, 1});
    ctx->drawRadialGradient(shadow, Point{18, 17.5}, 11.38, Point{36.71, 17.5}, 35.42,
                            platform::GradientDrawsBeforeStart | platform::GradientDrawsAfterEnd);
    ctx->restoreGState();
    BezierPath arrow;
    arrow.moveToPoint(Point{14.5, 17.5});
    arrow.lineToPoint(Point{9.5, 14.8});
    arrow.lineToPoint(Point{9.5, 20.2});
    arrow.closePath();
    arrow.setLineWidth(1);
    ctx->setFillColor(hot ? Color::colorWithCalibratedRed(0.329, 0.569, 0.776)
                          : Color::colorWithCalibratedRed(0.833, 0.833, 0.833));
    ctx->fillPath(arrow);
    ctx->setStrokeColor(hot ? Color::colorWithCalibratedRed(0.224, 0.388, 0.537)
                            : Color::colorWithCalibratedRed(0.667, 0.667, 0.667));
    ctx->setLineWidth(1);
    ctx->strokePath(arrow);
    ctx->restoreGState();
}

void DLShadowCutScroller::mouseDown(Event& event)
{
    const Point p = convertPointFromView(event.locationInWindow, nullptr);
    if (!activeRect().containsPoint(p)) {
        Control::mouseDown(event);
        return;
    }
    // Repeats at once, then every 1/30 s, until the button goes up.
    EventTracker::startPeriodicEvents(0, DLArgumentList::kButtonRepeatPeriod);
    // A destructor does the stopping, so the periodic events end on every way out of this
    // function, an exception included.
    struct StopPeriodic {
        ~StopPeriodic() { EventTracker::stopPeriodicEvents(); }
    } stopPeriodic;
    // Drag events are tracked just for the redraw, which updates the hover colour. Leaving the
    // active part does not end the repeat; the release does.
    EventTracker tracker(window(), EventMask::LeftMouseUp | EventMask::LeftMouseDragged | EventMask::Periodic);
    for (;;) {
        const Event e = tracker.next();
        setNeedsDisplay(true);
        if (e.type == EventType::LeftMouseUp)
            break;
        if (e.type == EventType::Periodic)
            sendAction();
    }
}

// MARK: - DLArgumentList

DLArgumentList::DLArgumentList(const Rect& frame, QWidget* parent) : View(frame, parent)
{
    registerForDraggedTypes(this, this, {platform::PasteboardType::string});
}

DLArgumentList::~DLArgumentList()
{
    // Both timers' closures capture this.
    m_timer.stop();
    m_scrollTimer.stop();
}

void DLArgumentList::awakeFromNib()
{
    View* superview = this->superview();
    // With a clip view in place a second call does nothing, as it would wrap the strip twice.
    if (!superview || m_clipView)
        return;
    // Read before the list moves into the clip view, because its frame is relative to the clip
    // view afterwards.
    const Rect place = frame();
    auto* clip = new ClipView(place);
    clip->setAutoresizingMask(autoresizingMask());
    superview->addSubview(clip);
    m_clipView = clip;
    clip->setDocumentView(this);
    setFrameOrigin(Point{0, 0});
    // The strip's width follows its tokens, not the superview.
    setAutoresizingMask(autoresizingMask() & ~platform::ui::Autoresizing::WidthSizable);

    const unsigned mask = clip->autoresizingMask();
    const unsigned vertical = mask & (Autoresizing::MinYMargin | Autoresizing::MaxYMargin);
    // For a strip at x = 20 with width 200, the left button covers 11 to 26 and the right one 214
    // to 229, each overlapping the strip by 6.
    auto* left = new DLShadowCutScroller(Rect(place.origin.x - 9, place.origin.y - 2, 15, 35));
    left->setIsRight(false);
    left->setAutoresizingMask(vertical | ((mask & Autoresizing::MinXMargin) ? 0 : Autoresizing::MaxXMargin));
    auto* right = new DLShadowCutScroller(Rect(place.origin.x + place.size.width - 6, place.origin.y - 2, 15, 35));
    right->setIsRight(true);
    right->setAutoresizingMask(vertical | ((mask & Autoresizing::MaxXMargin) ? 0 : Autoresizing::MinXMargin));
    superview->addSubview(left);
    superview->addSubview(right);
    // The buttons are the superview's: they may outlive the list.
    QPointer<DLArgumentList> self(this);
    left->setAction([self](Control&) {
        if (self)
            self->scrollToLeft();
    });
    right->setAction([self](Control&) {
        if (self)
            self->scrollToRight();
    });
    m_leftScroller = left;
    m_rightScroller = right;
    // Lets scrolling code move the clip view without calling updateScrollers() itself. Having this
    // as context drops the connection when the list is destroyed.
    QObject::connect(clip, &ClipView::boundsDidChange, this, [this] { updateScrollers(); });
    // Made transparent first, so updateScrollers() takes both as hidden and fades in just those
    // that are needed.
    left->setAlphaValue(0);
    right->setAlphaValue(0);
    updateScrollers();
}

Rect DLArgumentList::visibleArea() const
{
    // The list is the clip view's document view at origin (0, 0), so these bounds are in the
    // strip's own coordinates.
    if (m_clipView)
        return m_clipView->bounds();
    return bounds();
}

void DLArgumentList::resizeWithOldSuperviewSize(Size oldSize)
{
    View::resizeWithOldSuperviewSize(oldSize);
    updateViews();
    updateScrollers();
}

void DLArgumentList::updateScrollers()
{
    const Rect visible = visibleArea();
    // The small margin keeps rounding leftovers from showing a button. A strip of 300 in a clip of
    // 200 shows both buttons at x = 40, but only the left one at x = 100.
    const bool wantLeft = visible.minX() > 0.001;
    const bool wantRight = frame().size.width > visible.maxX() + 0.001;
    for (auto [button, wanted] : {std::pair{m_leftScroller.data(), wantLeft}, std::pair{m_rightScroller.data(), wantRight}}) {
        if (button)
            button->fadeTo(wanted);
    }
}

void DLArgumentList::scrollByOffset(double offset)
{
    if (!m_clipView)
        return;
    // A positive offset moves the tokens to the right and so lowers x: from 40, an offset of 2.5
    // gives 37.5. An offset of 0 means "come to rest" and rounds that to 38. A strip narrower than
    // the clip view has maxX 0 and stays at the start.
    const Rect visible = visibleArea();
    double x = visible.origin.x - offset;
    const double maxX = std::max(0.0, stripWidth() - visible.size.width);
    x = std::clamp(x, 0.0, maxX);
    if (offset == 0)
        x = std::round(x);
    const Point target{x, visible.origin.y};
    if (DLPointNearlyEqual(DLPoint(target.x, target.y), DLPoint(visible.origin.x, visible.origin.y)))
        return;
    m_clipView->scrollToPoint(target);
}

// From rest, one repeat of the button gives 0.3, too little to start the timer; the second gives
// 0.6 and starts it.
void DLArgumentList::scrollToLeft() { setVelocity(m_velocity + kButtonVelocityStep); }

void DLArgumentList::scrollToRight() { setVelocity(m_velocity - kButtonVelocityStep); }

void DLArgumentList::physicsTick()
{
    // Damps before moving, so the tick on which the velocity falls under the stop limit moves no
    // further than the final rounding. Left alone, 0.6 drops below 0.3 on the 17th tick.
    setVelocity(m_velocity * kFriction);
    scrollByOffset(m_velocity);
}

void DLArgumentList::setVelocity(double velocity)
{
    // Stored even when too small to start the timer, so that small pushes add up.
    m_velocity = velocity;
    if (!m_scrollTimer.isRunning()) {
        if (std::abs(velocity) > kStartVelocity)
            m_scrollTimer.start(kScrollTick, [this] { physicsTick(); });
        return;
    }
    if (std::abs(velocity) < kStopVelocity) {
        // Cleared so that the remainder does not count towards the next start.
        m_velocity = 0;
        m_scrollTimer.stop();
        scrollByOffset(0);
    }
}

qsizetype DLArgumentList::indexOfViewAtPoint(double x) const
{
    // The result is a border between tokens, from 0 to the token count, not a token. With widths
    // 50 and 60 and a gap of 4 the borders lie at 0, 54 and 118, so x = 70 gives 1. On a tie the
    // earlier border wins, and an empty list gives 0.
    qsizetype best = 0;
    double bestDistance = std::abs(x);
    double offset = 0;
    for (std::size_t i = 0; i < m_argumentViews.size(); ++i) {
        // Uses the computed widths and not the frames, which may be in the middle of an animation.
        offset += m_argumentViews[i]->tokenWidth() + kTokenGap;
        const double distance = std::abs(x - offset);
        if (distance < bestDistance) {
            bestDistance = distance;
            best = qsizetype(i + 1);
        }
    }
    return best;
}

double DLArgumentList::stripWidth() const
{
    double width = 0;
    for (const DLArgumentView* view : m_argumentViews)
        width += view->tokenWidth() + kTokenGap;
    // The sum has one gap too many after the last token; without the test an empty strip would get
    // a negative width.
    return m_argumentViews.empty() ? 0 : width - kTokenGap;
}

void DLArgumentList::updateViews()
{
    if (m_arguments.empty())
        return;
    double offset = 0;
    for (std::size_t i = 0; i < m_arguments.size() && i < m_argumentViews.size(); ++i) {
        DLArgumentView* view = m_argumentViews[i];
        // Name and types go in before the width is asked for, since tokenWidth() depends on both.
        view->setArgumentIdentifier(m_arguments[i]->identifier());
        view->setTypes(m_arguments[i]->types());
        const double width = view->tokenWidth();
        if (view->superview() != this)
            addSubview(view);
        // A dragged (transparent) token jumps to its place.
        view->moveToFrame(Rect(offset, kTokenY, width, kTokenHeight), m_isAnimated && view->alphaValue() > 0.5);
        view->show();
        offset += width + kTokenGap;
    }
    // Takes off the gap after the last token: 50 and 60 with gaps of 4 end at offset 118, and the
    // strip is 114 wide. updateScrollers() compares this width, so it runs after the change.
    setFrameSize(Size{offset - kTokenGap, frame().size.height});
    updateScrollers();
}

void DLArgumentList::setArguments(const DLFunctionArgumentList& arguments)
{
    m_arguments = arguments;
    // Existing tokens are kept and given new contents; just the surplus at the end goes, or the
    // shortfall is added.
    while (m_argumentViews.size() > m_arguments.size()) {
        DLArgumentView* view = m_argumentViews.back();
        m_argumentViews.pop_back();
        view->removeFromSuperview();
        // Deferred, because the call may come from one of this token's own handlers, by way of the
        // delegate.
        view->deleteLater();
    }
    while (m_argumentViews.size() < m_arguments.size()) {
        auto* view = new DLArgumentView(Rect(0, 0, 100, 100));
        m_argumentViews.push_back(view);
    }
    updateViews();
}

void DLArgumentList::didChangeArguments()
{
    // A drag is reported once, when it ends.
    if (!isDraggingInProgress() && m_delegate)
        m_delegate->didChangeArgumentsInList(*this);
}

void DLArgumentList::changeTypeOfArgumentWithIdentifier(const QString& identifier, int type)
{
    for (std::size_t i = 0; i < m_arguments.size(); ++i) {
        const DLFunctionArgumentPtr& argument = m_arguments[i];
        if (argument->identifier() != identifier)
            continue;
        std::vector<int> types = argument->types();
        const auto it = std::find(types.begin(), types.end(), type);
        // A type the argument does not offer changes nothing and is not reported.
        if (it == types.end())
            return;
        // Moves the chosen type to the front and keeps the others in order: choosing 3 from 1, 2,
        // 3 gives 3, 1, 2.
        std::rotate(types.begin(), it, it + 1);
        // A fresh argument: the old one may be the provider's own.
        m_arguments[i] = std::make_shared<DLFunctionArgument>(identifier, types);
        if (i < m_argumentViews.size())
            m_argumentViews[i]->setTypes(types);
        updateViews();
        didChangeArguments();
        return;
    }
}

void DLArgumentList::moveArgumentAtIndex(qsizetype from, qsizetype to)
{
    const qsizetype count = qsizetype(m_arguments.size());
    if (from < 0 || from >= count || to < 0 || to > count)
        return;
    // The target is a border counted before the removal, so it slips by one when the argument
    // moves right. In A B C D, moving 0 to border 2 gives B A C D. Borders 0 and 1 both leave A in
    // place, so a drag hovering over its own token causes no layout.
    if (to > from)
        --to;
    if (to == from)
        return;
    DLFunctionArgumentPtr argument = m_arguments[from];
    m_arguments.erase(m_arguments.begin() + from);
    m_arguments.insert(m_arguments.begin() + to, argument);
    // The view moves along with its argument, so the token that owns the running drag session
    // stays tied to it. Otherwise updateViews(), which pairs by index, would put another name on
    // the dragged token.
    if (from < qsizetype(m_argumentViews.size()) && to < qsizetype(m_argumentViews.size())) {
        DLArgumentView* view = m_argumentViews[from];
        m_argumentViews.erase(m_argumentViews.begin() + from);
        m_argumentViews.insert(m_argumentViews.begin() + to, view);
    }
    updateViews();
    didChangeArguments();
}

void DLArgumentList::updateArgumentDragging(Point point)
{
    m_lastDragPoint = point;
    // Unset when the dragged string does not come from one of the tokens; such a drag can scroll
    // the strip but reorders nothing.
    if (m_draggedArgumentIdentifier) {
        const qsizetype to = indexOfViewAtPoint(point.x);
        for (std::size_t i = 0; i < m_arguments.size(); ++i) {
            if (m_arguments[i]->identifier() == *m_draggedArgumentIdentifier) {
                moveArgumentAtIndex(qsizetype(i), to);
                // The move has changed the vector being searched, so the loop must not go on.
                break;
            }
        }
    }
    const Rect visible = visibleArea();
    // Every call near an edge adds 0.5, so the push builds up for as long as the pointer stays
    // there. A positive velocity brings the left part into view, a negative one the right.
    if (point.x < visible.minX() + kDragEdgeZone)
        setVelocity(m_velocity + kDragVelocityStep);
    if (point.x > visible.maxX() - kDragEdgeZone)
        setVelocity(m_velocity - kDragVelocityStep);
}

Point DLArgumentList::dragPointForInfo(DraggingInfo& info) const
{
    const QWidget* widget = info.destinationWidget();
    // The location is relative to the destination widget and has to be mapped when that is not the
    // list itself; a null widget is taken to mean the list.
    const QPointF inWidget = widget && widget != this ? mapFrom(widget, info.draggingLocation()) : info.draggingLocation();
    return pointForWidgetPoint(inWidget);
}

DragOperation DLArgumentList::draggingEntered(DraggingInfo& info)
{
    updateArgumentDragging(dragPointForInfo(info));
    return DragOperationFlag::Move;
}

DragOperation DLArgumentList::draggingUpdated(DraggingInfo& info) { return draggingEntered(info); }

bool DLArgumentList::prepareForDragOperation(DraggingInfo&)
{
    platform::currentCursorSink().setCursor(platform::Cursor::standard(platform::Cursor::Shape::ClosedHand));
    return true;
}

// Repeats the last known point, so a pointer held still near an edge keeps the strip scrolling.
void DLArgumentList::scrollTick() { updateArgumentDragging(m_lastDragPoint); }

void DLArgumentList::beginDragWithIdentifier(const QString& identifier)
{
    m_draggedArgumentIdentifier = identifier;
    m_timer.start(kAutoScrollTick, [this] { scrollTick(); });
}

void DLArgumentList::endDrag()
{
    // Cleared before the delegate is called, so a drag event that follows can no longer move an
    // argument. The delegate is told directly, and even if the order ended up the same.
    m_draggedArgumentIdentifier.reset();
    m_timer.stop();
    if (m_delegate)
        m_delegate->didChangeArgumentsInList(*this);
}
