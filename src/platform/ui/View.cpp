/*
 * Lays a view model with fractional frames, a movable bounds origin and a choice of y direction
 * over Qt widgets. The frame, held in the superview's coordinates, is the source for the widget's
 * rounded geometry; a resize from outside is written back into it. Painting gives drawRect a cairo
 * context over an image buffer, under the same mapping that the point conversions use, so the two
 * must change together. Qt input is translated in event(), may set the cursor and the focus, and
 * is then dispatched to handlers, most of which pass it up the superview chain by default.
 */
#include "platform/ui/View.h"

#include "platform/Context.h"
#include "platform/Menu.h"
#include "platform/ui/Application.h"
#include "platform/ui/CursorRects.h"
#include "platform/ui/Popover.h"
#include "platform/ui/ScrollView.h"

#include <QApplication>
#include <QGraphicsOpacityEffect>
#include <QGuiApplication>
#include <QLayout>
#include <QPaintEngine>
#include <QPaintEvent>
#include <QPainter>
#include <QScreen>

#include <cairo.h>

#include <algorithm>
#include <cmath>

namespace platform::ui {

namespace {

View::MenuPresenter& menuPresenter()
{
    // One presenter serves every view; setMenuPresenter assigns through this reference, and it is
    // empty until then.
    static View::MenuPresenter presenter;
    return presenter;
}

// Whether the layout, or a layout nested in it, holds the widget.
bool layoutHolds(const QLayout* layout, const QWidget* widget)
{
    // Also ends the recursion: an item that holds a widget or a space has no nested layout and
    // passes null here.
    if (!layout)
        return false;
    for (int i = 0; i < layout->count(); ++i) {
        QLayoutItem* item = layout->itemAt(i);
        if (item->widget() == widget || layoutHolds(item->layout(), widget))
            return true;
    }
    return false;
}

// Shares `delta` among the flexible lengths in proportion to their size
// (equally when they are all zero). Returns the new lengths.
void distribute(double delta, double lengths[3], const bool flexible[3])
{
    // With a delta of 30 and lengths 10, 20, 30, the first and last flexible, the total is 40:
    // they gain 7.5 and 22.5 and become 17.5 and 52.5, while the middle stays 20. Negative lengths
    // weigh nothing.
    double total = 0;
    int count = 0;
    for (int i = 0; i < 3; ++i)
        if (flexible[i]) {
            total += std::max(0.0, lengths[i]);
            ++count;
        }
    // With nothing flexible the delta is dropped and the lengths stay as they are.
    if (count == 0)
        return;
    for (int i = 0; i < 3; ++i) {
        if (!flexible[i])
            continue;
        const double share = total > 0 ? std::max(0.0, lengths[i]) / total : 1.0 / count;
        lengths[i] += delta * share;
    }
}

} // namespace

View::View(const Rect& frame, QWidget* parent) : QWidget(parent), m_frame(frame)
{
    // Without tracking Qt reports moves only while a button is down, and mouseMoved and the cursor
    // rectangles would miss the rest.
    setMouseTracking(true);
    // Qt then sends no separate context menu event, and the right press itself leads to the menu
    // in rightMouseDown.
    setContextMenuPolicy(Qt::PreventContextMenu);
    setAttribute(Qt::WA_NoSystemBackground);
    // Records the starting window, so that later parent changes can be told apart from real
    // changes of window.
    m_lastWindow = window();
    placeWidget();
}

View::~View() = default;

void View::setFlipped(bool flipped)
{
    if (m_flipped == flipped)
        return;
    m_flipped = flipped;
    // The direction decides how subviews are laid inside this view. Its own place depends on the
    // superview's direction, so its widget stays put.
    placeSubviewWidgets();
    update();
}

void View::superviewSpace(double* height, Point* origin, bool* flipped) const
{
    // A plain parent widget counts as a flipped space with a zero origin, because widget
    // coordinates grow downwards. A view without a parent gets height 0, which goes unused since
    // the space is flipped.
    if (auto* s = superview()) {
        *height = s->m_frame.size.height;
        *origin = s->m_boundsOrigin;
        *flipped = s->isFlipped();
    } else if (auto* p = parentWidget()) {
        *height = p->height();
        *origin = Point();
        *flipped = true;
    } else {
        *height = 0;
        *origin = Point();
        *flipped = true;
    }
}

void View::placeWidget()
{
    double h = 0;
    Point o;
    bool flipped = true;
    superviewSpace(&h, &o, &flipped);
    View* s = superview();
    // A clipped superview's widget starts inside its frame.
    const QPointF superOffset = s ? s->m_widgetOffset : QPointF();
    const double left = m_frame.minX() - o.x - superOffset.x();
    // In an unflipped superview 100 high, a frame at y 10 with height 20 has its top edge at 30
    // from the bottom, so the widget goes to 100 - 30 = 70.
    const double top = (flipped ? m_frame.minY() - o.y : h - (m_frame.maxY() - o.y)) - superOffset.y();
    int l = int(std::lround(left));
    int t = int(std::lround(top));
    // Rounds the far edge rather than the width, so neighbours that share an edge meet without a
    // gap. Left 0.4 and width 10.3 give edges 0 and 11; a view that starts at 10.7 also starts at
    // pixel 11.
    int w = int(std::lround(left + m_frame.width())) - l;
    int hh = int(std::lround(top + m_frame.height())) - t;
    QPointF offset;
    if (m_widgetClipped && s) {
        // Only the part inside the superview's widget gets pixels; the
        // frame's own pixel space starts `offset` before the widget.
        const double minX = std::max(left, 0.0);
        const double minY = std::max(top, 0.0);
        const double maxX = std::min(left + m_frame.width(), double(s->width()));
        const double maxY = std::min(top + m_frame.height(), double(s->height()));
        l = int(std::lround(minX));
        t = int(std::lround(minY));
        w = std::max(0, int(std::lround(maxX)) - l);
        hh = std::max(0, int(std::lround(maxY)) - t);
        // For a frame that begins 30 pixels left of the superview's widget, left is -30 and l is
        // 0, so the offset is 30: widget pixel 0 shows frame pixel 30.
        offset = QPointF(l - left, t - top);
    }
    const bool offsetChanged = offset != m_widgetOffset;
    m_widgetOffset = offset;
    // Tells resizeEvent that this resize comes from the frame; otherwise the rounded size could be
    // written back over the fractional one.
    m_placing = true;
    // A top-level view takes only its size from the frame; its position on the screen is left
    // alone.
    if (parentWidget())
        setGeometry(l, t, std::max(0, w), std::max(0, hh));
    else
        resize(std::max(0, w), std::max(0, hh));
    m_placing = false;
    // Subviews subtract this offset when they are placed, so they have to move when it changes
    // even though their frames do not.
    if (offsetChanged) {
        // The same widget now shows another part of the frame.
        placeSubviewWidgets();
        update();
    }
}

void View::setWidgetClippedToSuperview(bool clipped)
{
    if (m_widgetClipped == clipped)
        return;
    m_widgetClipped = clipped;
    placeWidget();
    m_cursorRectsValid = false;
    update();
}

// A subview that the widget's layout holds is the layout's to place: placed
// by its frame as well, it would jump back to where its frame last said
// whenever this view is resized, after the layout had put it in place.
void View::placeSubviewWidgets()
{
    for (View* v : subviews())
        if (!layoutHolds(layout(), v))
            v->placeWidget();
}

void View::setFrame(const Rect& frame)
{
    const Size oldSize = m_frame.size;
    m_frame = frame;
    // The widget gets its new size before the subviews are handled, because clipped subviews are
    // cut to this widget's current width and height.
    placeWidget();
    // A pure move skips this part, since subview frames are relative to this view.
    if (!(oldSize == frame.size)) {
        m_cursorRectsValid = false;
        resizeSubviewsWithOldSize(oldSize);
        // Unflipped views place their subviews from the bottom edge.
        placeSubviewWidgets();
        update();
    }
}

void View::setBoundsOrigin(Point origin)
{
    if (m_boundsOrigin == origin)
        return;
    // Scrolling changes no subview frame; only the widgets shift, by the new origin that
    // placeWidget subtracts.
    m_boundsOrigin = origin;
    m_cursorRectsValid = false;
    placeSubviewWidgets();
    update();
}

void View::resizeSubviewsWithOldSize(Size oldSize)
{
    if (!m_autoresizesSubviews)
        return;
    for (View* v : subviews())
        if (!layoutHolds(layout(), v))
            v->resizeWithOldSuperviewSize(oldSize);
}

void View::resizeWithOldSuperviewSize(Size oldSize)
{
    // Runs after the superview has taken its new size: the new size is read from its bounds and
    // only the old one is passed in. A view with no flexible part keeps its frame, which holds its
    // distance to the superview's minimum edges.
    View* s = superview();
    if (!s || m_autoresizingMask == Autoresizing::NotSizable)
        return;
    const Rect sb = s->bounds();
    const unsigned m = m_autoresizingMask;
    Rect f = m_frame.standardized();

    // The axis is split into near margin, length and far margin, which add up to the old superview
    // length. With x 20, width 100 and an old width of 200 the far margin is 80; growing to 260
    // with only the width flexible makes the width 160.
    double xs[3] = {f.minX() - sb.origin.x, f.width(), 0};
    xs[2] = oldSize.width - xs[0] - xs[1];
    const bool fx[3] = {(m & Autoresizing::MinXMargin) != 0, (m & Autoresizing::WidthSizable) != 0,
                        (m & Autoresizing::MaxXMargin) != 0};
    distribute(sb.size.width - oldSize.width, xs, fx);

    // The near margin is the one at minimum y: below the view in an unflipped superview, above it
    // in a flipped one.
    double ys[3] = {f.minY() - sb.origin.y, f.height(), 0};
    ys[2] = oldSize.height - ys[0] - ys[1];
    const bool fy[3] = {(m & Autoresizing::MinYMargin) != 0, (m & Autoresizing::HeightSizable) != 0,
                        (m & Autoresizing::MaxYMargin) != 0};
    distribute(sb.size.height - oldSize.height, ys, fy);

    // Shrinking can take a length below zero: a flexible width of 50 with a delta of -80 would be
    // -30, and is set to 0.
    setFrame(Rect(sb.origin.x + xs[0], sb.origin.y + ys[0], std::max(0.0, xs[1]), std::max(0.0, ys[1])));
}

void View::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // A clipped widget's size is never the frame's.
    if (m_placing || m_widgetClipped)
        return;
    // Resized from outside (a top-level window, a layout): the widget's size
    // becomes the frame's, keeping the frame's top edge where it shows.
    const int expectedW = int(std::lround(m_frame.width()));
    const int expectedH = int(std::lround(m_frame.height()));
    if (width() == expectedW && height() == expectedH)
        return;
    double h = 0;
    Point o;
    bool flipped = true;
    superviewSpace(&h, &o, &flipped);
    const Size oldSize = m_frame.size;
    Rect f(m_frame.origin, Size{double(width()), double(height())});
    // Turns the widget's bottom edge back into a y-up origin: superview height 100, widget at y 70
    // and 20 high give 100 - 90 = 10.
    if (!flipped && parentWidget())
        f.origin.y = h - (y() + height()) + o.y;
    // Written directly because setFrame would place the widget again, against the size it has just
    // been given. The subviews still need both of the steps that setFrame does for them.
    m_frame = f;
    resizeSubviewsWithOldSize(oldSize);
    placeSubviewWidgets();
}

Rect View::visibleRect() const
{
    if (!isVisible())
        return Rect();
    // The bounding box of the visible region, so it can include parts that are covered when the
    // region is not a rectangle.
    const QRect r = visibleRegion().boundingRect();
    if (r.isEmpty())
        return Rect();
    return rectForWidgetRect(QRectF(r));
}

View* View::superview() const { return qobject_cast<View*>(parentWidget()); }

std::vector<View*> View::subviews() const
{
    std::vector<View*> result;
    // Qt keeps child widgets in stacking order, so the list runs from the bottom to the top; hit
    // testing and relative ordering rely on that. Children that are not views are left out.
    for (QObject* o : children())
        if (auto* v = qobject_cast<View*>(o))
            result.push_back(v);
    return result;
}

void View::addSubview(View* view)
{
    // A view cannot hold itself or one of its ancestors.
    if (!view || isDescendantOf(view))
        return;
    QWidget* oldWindow = view->window();
    // Setting the parent comes before placing, which reads the new superview's space. It also
    // hides the widget, hence the show() at the end.
    view->setParent(this);
    view->placeWidget();
    view->raise();
    view->show();
    if (view->window() != oldWindow) {
        view->m_lastWindow = view->window();
        view->viewDidMoveToWindow();
    }
}

void View::addSubview(View* view, WindowOrderingMode place, View* relativeTo)
{
    // The plain form puts the view on top, and the rest moves it down from there. When relativeTo
    // is null or has another parent, the view ends at the very bottom or stays on top.
    addSubview(view);
    if (!relativeTo || relativeTo->parentWidget() != this) {
        if (place == WindowOrderingMode::Below)
            view->lower();
        return;
    }
    if (place == WindowOrderingMode::Below) {
        view->stackUnder(relativeTo);
        return;
    }
    // Directly above relativeTo: under the subview that was above it.
    const auto subs = subviews();
    // Adding D above A to A, B, C leaves D last at first; the next one after A is B, and stacking
    // D under it gives A, D, B, C. When nothing but the view itself follows, it is raised.
    auto it = std::find(subs.begin(), subs.end(), relativeTo);
    for (++it; it != subs.end(); ++it)
        if (*it != view) {
            view->stackUnder(*it);
            return;
        }
    view->raise();
}

void View::removeFromSuperview()
{
    if (!parentWidget())
        return;
    // Hidden before it loses its parent, since a visible widget without a parent would be a window
    // of its own.
    hide();
    // Qt's parent no longer deletes the view, so the caller has to keep hold of it.
    setParent(nullptr);
    // The parent change may already have been handled in event(), which updates m_lastWindow; the
    // comparison avoids a second notice.
    if (m_lastWindow != window()) {
        m_lastWindow = window();
        viewDidMoveToWindow();
    }
}

bool View::isDescendantOf(const View* view) const
{
    for (const QWidget* w = this; w; w = w->parentWidget())
        if (w == view)
            return true;
    return false;
}

ScrollView* View::enclosingScrollView() const
{
    // Starts at the parent, so a scroll view does not find itself, and climbs through plain
    // widgets as well as views.
    for (QWidget* w = parentWidget(); w; w = w->parentWidget())
        if (auto* s = qobject_cast<ScrollView*>(w))
            return s;
    return nullptr;
}

View* View::viewWithTag(qint64 tag)
{
    // Depth first, with the view itself before its subviews and the lower subviews before the
    // upper, so the first of several equal tags in that order wins.
    if (m_tag == tag)
        return this;
    for (View* v : subviews())
        if (View* found = v->viewWithTag(tag))
            return found;
    return nullptr;
}

// ---- conversion -------------------------------------------------------------

QPointF View::widgetPointForPoint(Point p) const
{
    const double x = p.x - m_boundsOrigin.x;
    // With height 100, a zero origin and no flip, y 30 maps to 70; a clip offset of 20 then makes
    // it widget pixel 50.
    const double y = isFlipped() ? p.y - m_boundsOrigin.y : m_frame.height() - (p.y - m_boundsOrigin.y);
    return QPointF(x, y) - m_widgetOffset;
}

Point View::pointForWidgetPoint(QPointF widgetPoint) const
{
    // Undoes widgetPointForPoint in reverse order: the clip offset is added back first, then the
    // direction and the bounds origin.
    const QPointF p = widgetPoint + m_widgetOffset;
    const double x = p.x() + m_boundsOrigin.x;
    const double y = isFlipped() ? p.y() + m_boundsOrigin.y : m_frame.height() - p.y() + m_boundsOrigin.y;
    return Point{x, y};
}

QRectF View::widgetRectForRect(const Rect& rect) const
{
    const Rect r = rect.standardized();
    // Two opposite corners are enough, but an unflipped view swaps which of them is on top, so the
    // result has to be normalized.
    const QPointF a = widgetPointForPoint(r.origin);
    const QPointF b = widgetPointForPoint(Point{r.maxX(), r.maxY()});
    return QRectF(a, b).normalized();
}

Rect View::rectForWidgetRect(const QRectF& rect) const
{
    const Point a = pointForWidgetPoint(rect.topLeft());
    const Point b = pointForWidgetPoint(rect.bottomRight());
    return Rect(a, Size{b.x - a.x, b.y - a.y}).standardized();
}

static QPointF widgetPointIn(const QWidget* w, Point p)
{
    if (auto* v = qobject_cast<const View*>(w))
        return v->widgetPointForPoint(p);
    // A plain widget has no bounds origin or direction of its own; its points are widget pixels
    // with y downwards.
    return QPointF(p.x, p.y);
}

static Point pointInWidget(const QWidget* w, QPointF p)
{
    if (auto* v = qobject_cast<const View*>(w))
        return v->pointForWidgetPoint(p);
    return Point{p.x(), p.y()};
}

// Window coordinates of a point of the top-level widget `window`.
static QPointF windowToGlobal(const QWidget* window, Point p)
{
    // Window coordinates start at the bottom left with y upwards: y 10 in a window 600 high is
    // widget y 590.
    return window->mapToGlobal(QPointF(p.x, window->height() - p.y));
}

Point View::convertPointFromView(Point point, const QWidget* view) const
{
    // Going through global positions lets the two views be in different windows. A null view means
    // this view's own window coordinates.
    const QPointF global = view ? view->mapToGlobal(widgetPointIn(view, point)) : windowToGlobal(window(), point);
    return pointForWidgetPoint(mapFromGlobal(global));
}

Point View::convertPointToView(Point point, const QWidget* view) const
{
    const QPointF global = mapToGlobal(widgetPointForPoint(point));
    if (!view) {
        const QWidget* w = window();
        const QPointF q = w->mapFromGlobal(global);
        return Point{q.x(), w->height() - q.y()};
    }
    return pointInWidget(view, view->mapFromGlobal(global));
}

Rect View::convertRectFromView(const Rect& rect, const QWidget* view) const
{
    const Rect r = rect.standardized();
    const Point a = convertPointFromView(r.origin, view);
    const Point b = convertPointFromView(Point{r.maxX(), r.maxY()}, view);
    return Rect(a, Size{b.x - a.x, b.y - a.y}).standardized();
}

Rect View::convertRectToView(const Rect& rect, const QWidget* view) const
{
    const Rect r = rect.standardized();
    const Point a = convertPointToView(r.origin, view);
    const Point b = convertPointToView(Point{r.maxX(), r.maxY()}, view);
    return Rect(a, Size{b.x - a.x, b.y - a.y}).standardized();
}

static double primaryScreenHeight()
{
    // Screen coordinates count upwards from the bottom of the primary screen. Without a screen the
    // height is 0 and y merely changes sign.
    if (QScreen* s = QGuiApplication::primaryScreen())
        return s->geometry().height();
    return 0;
}

Point View::convertPointToScreen(Point point) const
{
    const QPointF g = mapToGlobal(widgetPointForPoint(point));
    // On a primary screen 1080 high, global y 100 becomes 980. The same subtraction turns it back,
    // which is why convertPointFromScreen uses the same form.
    return Point{g.x(), primaryScreenHeight() - g.y()};
}

Point View::convertPointFromScreen(Point point) const
{
    return pointForWidgetPoint(mapFromGlobal(QPointF(point.x, primaryScreenHeight() - point.y)));
}

Rect View::convertRectToScreen(const Rect& rect) const
{
    const Rect r = rect.standardized();
    const Point a = convertPointToScreen(r.origin);
    const Point b = convertPointToScreen(Point{r.maxX(), r.maxY()});
    return Rect(a, Size{b.x - a.x, b.y - a.y}).standardized();
}

Point View::mousePosition() const
{
    const Point g = pointerGlobalPosition();
    return pointForWidgetPoint(mapFromGlobal(QPointF(g.x, g.y)));
}

// ---- look ---------------------------------------------------------------------

void View::setAlphaValue(double alpha)
{
    // NaN is tested first because clamp would let it through; it counts as fully transparent.
    alpha = std::isnan(alpha) ? 0 : std::clamp(alpha, 0.0, 1.0);
    m_alpha = alpha;
    if (alpha >= 1) {
        // Fully opaque views carry no effect, as an effect makes Qt draw the widget through a
        // pixmap. Qt deletes the effect that was set.
        setGraphicsEffect(nullptr);
    } else {
        auto* effect = qobject_cast<QGraphicsOpacityEffect*>(graphicsEffect());
        if (!effect) {
            effect = new QGraphicsOpacityEffect(this);
            setGraphicsEffect(effect);
        }
        effect->setOpacity(alpha);
    }
}

void View::setNeedsDisplay(bool flag)
{
    if (flag)
        update();
}

// The aligned rectangle grows outwards to whole pixels, so an edge that covers part of a pixel is
// repainted too.
void View::setNeedsDisplayInRect(const Rect& rect) { update(widgetRectForRect(rect).toAlignedRect()); }

void View::drawIntoCairo(void* cairoContext, const Rect& dirty)
{
    auto* cr = static_cast<cairo_t*>(cairoContext);
    // Cairo applies the transform added last first, so a point loses the bounds origin, is then
    // mirrored, and lastly shifted by the clip offset, as in widgetPointForPoint. Unflipped with
    // height 100, y 30 is scaled to -30 and moved to 70.
    cairo_translate(cr, -m_widgetOffset.x(), -m_widgetOffset.y());
    if (!isFlipped()) {
        cairo_translate(cr, 0, m_frame.height());
        cairo_scale(cr, 1, -1);
    }
    cairo_translate(cr, -m_boundsOrigin.x, -m_boundsOrigin.y);
    const Rect d = dirty.standardized();
    // Set after the transforms because the dirty rectangle is in the view's own coordinates.
    cairo_rectangle(cr, d.minX(), d.minY(), d.width(), d.height());
    cairo_clip(cr);
    auto context = Context::wrapping(cr);
    // Makes this context the current one while drawRect runs, which is where drawImage and
    // drawText look for it.
    Context::Scope current(context.get());
    drawRect(dirty);
    context->finish();
}

// The early return compares exact types, so a subclass of a class that draws nothing still paints.
void View::paintEvent(QPaintEvent* event)
{
    // A view of a class saying it draws nothing would paint a clear picture
    // over what lies below, which changes no pixel: a scroll view and its
    // clip under a document view the size of the window would clear and lay
    // such a picture on every paint.
    if (m_drawsNothingClass && *m_drawsNothingClass == typeid(*this))
        return;
    QPainter painter(this);
    // The pixels of the device painted on: the screen's, or an image's when
    // the view is rendered into one at another scale.
    QPaintDevice* device = painter.paintEngine() ? painter.paintEngine()->paintDevice() : nullptr;
    const double dpr = device ? device->devicePixelRatioF() : devicePixelRatioF();
    // Rounded up so the last partial pixel has room: 101 points at a scale of 1.25 need 127
    // pixels.
    const QSize pixels(int(std::ceil(width() * dpr)), int(std::ceil(height() * dpr)));
    if (pixels.isEmpty())
        return;
    // The buffer is kept between paints and allocated again only when the pixel size changes, so
    // it has to be cleared on each paint.
    if (m_image.size() != pixels)
        m_image = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
    m_image.setDevicePixelRatio(dpr);
    m_image.fill(Qt::transparent);
    // Cairo writes straight into the image's memory; both formats are premultiplied 32-bit ARGB,
    // so nothing is converted. The image must not be resized or replaced until the surface is
    // destroyed.
    cairo_surface_t* surface = cairo_image_surface_create_for_data(
        m_image.bits(), CAIRO_FORMAT_ARGB32, m_image.width(), m_image.height(), int(m_image.bytesPerLine()));
    cairo_t* cr = cairo_create(surface);
    cairo_scale(cr, dpr, dpr);
    drawIntoCairo(cr, rectForWidgetRect(QRectF(event->rect())));
    cairo_destroy(cr);
    // Drawing still pending in cairo has to reach the memory before the painter reads the image.
    cairo_surface_flush(surface);
    cairo_surface_destroy(surface);
    // Cairo was clipped to the event's bounding rectangle only; the region can be smaller, and
    // blending is limited to it.
    painter.setClipRegion(event->region());
    painter.drawImage(QPointF(0, 0), m_image);
}

void View::drawImage(const Bitmap& image, const Rect& rect) const
{
    Context* context = Context::current();
    // Outside of painting there may be no current context, and then nothing is drawn.
    if (!context)
        return;
    if (!isFlipped()) {
        context->drawImage(image, rect);
        return;
    }
    // The context draws images upright in a y-up space: mirror the rect.
    const Rect r = rect.standardized();
    context->saveGState();
    // Mirrors about the rectangle's own middle: with edges at 10 and 30, y becomes 40 - y, so the
    // edges swap and the picture turns over in place.
    context->translateCTM(0, r.minY() + r.maxY());
    context->scaleCTM(1, -1);
    context->drawImage(image, r);
    context->restoreGState();
}

void View::drawText(const TextLayout& layout, Point origin) const
{
    if (Context* context = Context::current())
        context->drawText(layout, origin, isFlipped());
}

QImage View::renderedImage(double scale) const
{
    QImage image(QSize(int(std::ceil(width() * scale)), int(std::ceil(height() * scale))),
                 QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(scale);
    image.fill(Qt::transparent);
    // render() is not const, hence the cast. paintEvent reads the scale from the image it paints
    // on, so the content is drawn at that scale rather than stretched.
    const_cast<View*>(this)->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

// ---- cursor rectangles ----------------------------------------------------------------

void View::addCursorRect(const Rect& rect, const Cursor& cursor)
{
    if (!rect.standardized().isEmpty())
        m_cursorRects.push_back({rect.standardized(), cursor});
}

void View::discardCursorRects() { m_cursorRects.clear(); }

const Cursor* View::cursorAtPoint(Point point)
{
    if (!m_cursorRectsValid) {
        // Marked valid before the rebuild, so an invalidation made during resetCursorRects is kept
        // and leads to another rebuild on the next query.
        m_cursorRectsValid = true;
        discardCursorRects();
        resetCursorRects();
    }
    // Searched from the end, so a rectangle added later wins where two overlap. The returned
    // pointer points into the list and lasts only until the list changes.
    for (auto it = m_cursorRects.rbegin(); it != m_cursorRects.rend(); ++it)
        if (it->first.containsPoint(point))
            return &it->second;
    return nullptr;
}

// ---- hit testing ------------------------------------------------------------------

void View::setAcceptsHitTesting(bool accepts)
{
    m_acceptsHitTesting = accepts;
    // The flag serves hitTest and the attribute serves Qt's own mouse delivery, so they are set
    // together. Both also shut out the subviews.
    setAttribute(Qt::WA_TransparentForMouseEvents, !accepts);
}

View* View::hitTest(Point p)
{
    // Hidden means hidden on purpose (a top-level not shown yet still hits).
    if ((isHidden() && testAttribute(Qt::WA_WState_ExplicitShowHide)) || !m_acceptsHitTesting)
        return nullptr;
    // The point comes in the superview's coordinates, or for a top-level view in window
    // coordinates with y upwards; here it becomes a pixel of this widget.
    QPointF local;
    if (View* s = superview())
        local = s->widgetPointForPoint(p) - QPointF(pos());
    else if (parentWidget())
        local = QPointF(p.x, p.y) - QPointF(pos());
    else
        local = QPointF(p.x, height() - p.y);
    // Tested before the subviews, so a part of a subview that sticks out of this view cannot be
    // hit.
    if (!QRectF(0, 0, width(), height()).contains(local))
        return nullptr;
    const Point own = pointForWidgetPoint(local);
    const auto subs = subviews();
    // From the top down, so the subview in front wins where several overlap; with no hit among
    // them the view itself is the answer.
    for (auto it = subs.rbegin(); it != subs.rend(); ++it)
        if (View* hit = (*it)->hitTest(own))
            return hit;
    return this;
}

// ---- events ---------------------------------------------------------------------

#define DL_FORWARD_TO_SUPERVIEW(name)                                                                              \
    void View::name(Event& event)                                                                                  \
    {                                                                                                              \
        if (View* s = superview())                                                                                 \
            s->name(event);                                                                                        \
    }

// An unhandled event climbs until a view overrides the handler, and ends where the parent is not a
// view. Entering and leaving are not passed on, and a right press has its own handler because a
// menu may stop it.
DL_FORWARD_TO_SUPERVIEW(mouseDown)
DL_FORWARD_TO_SUPERVIEW(mouseDragged)
DL_FORWARD_TO_SUPERVIEW(mouseUp)
DL_FORWARD_TO_SUPERVIEW(rightMouseDragged)
DL_FORWARD_TO_SUPERVIEW(rightMouseUp)
DL_FORWARD_TO_SUPERVIEW(otherMouseDown)
DL_FORWARD_TO_SUPERVIEW(otherMouseDragged)
DL_FORWARD_TO_SUPERVIEW(otherMouseUp)
DL_FORWARD_TO_SUPERVIEW(mouseMoved)
DL_FORWARD_TO_SUPERVIEW(scrollWheel)
DL_FORWARD_TO_SUPERVIEW(magnifyWithEvent)
DL_FORWARD_TO_SUPERVIEW(keyDown)
DL_FORWARD_TO_SUPERVIEW(keyUp)
DL_FORWARD_TO_SUPERVIEW(flagsChanged)
#undef DL_FORWARD_TO_SUPERVIEW

void View::mouseEntered(Event&) {}
void View::mouseExited(Event&) {}

void View::rightMouseDown(Event& event)
{
    if (auto menu = menuForEvent(event)) {
        // The nearest view with a menu ends the climb, even when no presenter is set and nothing
        // can be shown.
        if (menuPresenter())
            menuPresenter()(menu, event, *this);
        return;
    }
    if (View* s = superview())
        s->rightMouseDown(event);
}

std::shared_ptr<Menu> View::menuForEvent(const Event&) { return nullptr; }

QString View::commandForKeyEvent(const Event& e)
{
    if (e.type != EventType::KeyDown || e.characters.size() != 1)
        return QString();
    const bool shift = (e.modifierFlags & ModifierFlag::Shift) != 0;
    const bool option = (e.modifierFlags & ModifierFlag::Option) != 0;
    auto select = [&](const char* plain, const char* modifying) {
        // Picks by Shift alone: Option with Up still gives "moveUp:", and only Option and Shift
        // together reach the paragraph commands.
        return QString::fromLatin1(shift ? modifying : plain);
    };
    switch (e.characters.at(0).unicode()) {
    case KeyCharacter::Delete:
        return QString::fromLatin1(option ? "deleteWordBackward:" : "deleteBackward:");
    case KeyCharacter::ForwardDelete:
        return QStringLiteral("deleteForward:");
    case KeyCharacter::Return:
    case KeyCharacter::Enter:
        return QStringLiteral("insertNewline:");
    case KeyCharacter::Tab:
        return QStringLiteral("insertTab:");
    case KeyCharacter::BackTab:
        return QStringLiteral("insertBacktab:");
    case KeyCharacter::Escape:
        return QStringLiteral("cancelOperation:");
    case KeyCharacter::UpArrow:
        if (option && shift)
            return QStringLiteral("moveParagraphBackwardAndModifySelection:");
        return select("moveUp:", "moveUpAndModifySelection:");
    case KeyCharacter::DownArrow:
        if (option && shift)
            return QStringLiteral("moveParagraphForwardAndModifySelection:");
        return select("moveDown:", "moveDownAndModifySelection:");
    case KeyCharacter::LeftArrow:
        return select("moveLeft:", "moveLeftAndModifySelection:");
    case KeyCharacter::RightArrow:
        return select("moveRight:", "moveRightAndModifySelection:");
    case KeyCharacter::Home:
        return QStringLiteral("scrollToBeginningOfDocument:");
    case KeyCharacter::End:
        return QStringLiteral("scrollToEndOfDocument:");
    case KeyCharacter::PageUp:
        return QStringLiteral("scrollPageUp:");
    case KeyCharacter::PageDown:
        return QStringLiteral("scrollPageDown:");
    default:
        // An empty string means the key is no command, and interpretKeyEvents then considers it as
        // text.
        return QString();
    }
}

void View::interpretKeyEvents(const std::vector<Event>& events)
{
    for (const Event& e : events) {
        if (e.type != EventType::KeyDown)
            continue;
        const QString command = commandForKeyEvent(e);
        // Commands go first and regardless of the Command and Control keys, so Return is not
        // tested as text at all.
        if (!command.isEmpty()) {
            doCommandBySelector(command);
            continue;
        }
        // Characters typed with Command or Control are key equivalents, not text.
        const bool equivalent = (e.modifierFlags & (ModifierFlag::Command | ModifierFlag::Control)) != 0;
        // Only the first character is tested: control characters below 0x20 and the private-use
        // range from 0xF700 to 0xF8FF are not inserted.
        if (!equivalent && !e.characters.isEmpty() && e.characters.at(0).unicode() >= 0x20
            && (e.characters.at(0).unicode() < 0xF700 || e.characters.at(0).unicode() > 0xF8FF))
            insertText(e.characters);
    }
}

void View::doCommandBySelector(const QString& selector)
{
    if (View* s = superview())
        s->doCommandBySelector(selector);
}

void View::insertText(const QString& text)
{
    if (View* s = superview())
        s->insertText(text);
}

bool View::acceptsFirstMouse(const Event&) const { return false; }

void View::setMenuPresenter(MenuPresenter presenter) { menuPresenter() = std::move(presenter); }

void View::dispatchEvent(Event& e)
{
    switch (e.type) {
    case EventType::LeftMouseDown:
        mouseDown(e);
        break;
    case EventType::LeftMouseUp:
        mouseUp(e);
        break;
    case EventType::LeftMouseDragged:
        mouseDragged(e);
        break;
    case EventType::RightMouseDown:
        rightMouseDown(e);
        break;
    case EventType::RightMouseUp:
        rightMouseUp(e);
        break;
    case EventType::RightMouseDragged:
        rightMouseDragged(e);
        break;
    case EventType::OtherMouseDown:
        otherMouseDown(e);
        break;
    case EventType::OtherMouseUp:
        otherMouseUp(e);
        break;
    case EventType::OtherMouseDragged:
        otherMouseDragged(e);
        break;
    case EventType::MouseMoved:
        mouseMoved(e);
        break;
    case EventType::MouseEntered:
        mouseEntered(e);
        break;
    case EventType::MouseExited:
        mouseExited(e);
        break;
    case EventType::ScrollWheel:
        scrollWheel(e);
        break;
    case EventType::Magnify:
        magnifyWithEvent(e);
        break;
    case EventType::KeyDown:
        keyDown(e);
        break;
    case EventType::KeyUp:
        keyUp(e);
        break;
    case EventType::FlagsChanged:
        flagsChanged(e);
        break;
    case EventType::Periodic:  // only tracking loops ask for these; a view has no handler
    case EventType::ApplicationDefined:
        break;
    }
}

bool View::event(QEvent* qe)
{
    switch (qe->type()) {
    case QEvent::Polish:
        // Done at polish, just before the first show, since the base constructor cannot reach a
        // subclass's answer. A focus policy that was already chosen is kept.
        if (acceptsFirstResponder() && focusPolicy() == Qt::NoFocus)
            setFocusPolicy(Qt::StrongFocus);
        break;
    case QEvent::ParentChange:
        // Moving to another parent within the same window gives no notice.
        if (m_lastWindow != window()) {
            m_lastWindow = window();
            placeWidget();
            viewDidMoveToWindow();
        }
        break;
    default:
        break;
    }
    const bool input = isUserInputEvent(*qe) || qe->type() == QEvent::Enter || qe->type() == QEvent::Leave;
    if (!input)
        return QWidget::event(qe);
    auto translated = Event::fromQt(*qe, this);
    // Input that has no counterpart here keeps Qt's own handling.
    if (!translated)
        return QWidget::event(qe);
    UserEventScope scope;
    adoptEventState(*translated);
    if ((translated->type == EventType::MouseMoved || translated->type == EventType::MouseEntered
         || translated->type == EventType::LeftMouseDragged)
        && areCursorRectsEnabled(window())) {
        // The cursor is settled before the handler runs. The location is in window coordinates,
        // which a null view stands for; with no matching rectangle the widget falls back to its
        // parent's cursor.
        const Cursor* cursor = cursorAtPoint(convertPointFromView(translated->locationInWindow, nullptr));
        if (cursor)
            setCursor(qtCursor(*cursor, devicePixelRatioF()));
        else
            unsetCursor();
    }
    if (translated->type == EventType::LeftMouseDown || translated->type == EventType::RightMouseDown) {
        // A click that only brings this window forward from another document
        // window is not a click, unless the view wants it. Panels, tool
        // windows and popovers being active do not count.
        QWidget* active = QApplication::activeWindow();
        if (active && active != window() && active->windowType() == Qt::Window
            && window()->windowType() == Qt::Window && !acceptsFirstMouse(*translated)) {
            // Returns before the focus moves and before mouseDown runs, so a mouseUp can reach the
            // view without a mouseDown before it.
            activateWindow();
            qe->accept();
            return true;
        }
        // The focus moves before dispatch, so mouseDown already finds the view focused; other
        // mouse buttons leave the focus alone.
        if (acceptsFirstResponder())
            setFocus(Qt::MouseFocusReason);
    }
    dispatchEvent(*translated);
    // Accepted whether or not a handler used it. The handlers already climb the superviews, and an
    // ignored event would be offered to the parent widgets a second time by Qt.
    qe->accept();
    return true;
}

void installViewRectConverter()
{
    // Lets code that knows only widgets place a rectangle given in a view's coordinates; for a
    // plain widget the rectangle is taken as pixels with y downwards.
    setViewRectConverter([](const QWidget& widget, const Rect& rect) {
        if (auto* view = qobject_cast<const View*>(&widget))
            return ViewRectInWidget{view->widgetRectForRect(rect), view->isFlipped()};
        const Rect r = rect.standardized();
        return ViewRectInWidget{QRectF(r.minX(), r.minY(), r.width(), r.height()), true};
    });
}

} // namespace platform::ui
