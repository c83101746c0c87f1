/*
 * Shows an error message in a floating bubble whose arrow points at the text concerned. The
 * controller makes one panel on the first error and reuses it: each time it attaches the panel to
 * the target view's window, then has it measure the message, place itself and show. The panel
 * follows that window through an event filter, while its view draws the bubble and text.
 * Measuring, outline and text position all build on the same inset of 15, so they have to change
 * together.
 */
#include "ui/expressions/DLErrorController.h"

#include "platform/Color.h"
#include "platform/Context.h"
#include "platform/Gradient.h"

#include <QEvent>
#include <QLabel>
#include <QMoveEvent>

#include <cmath>

using platform::BezierPath;
using platform::Color;
using platform::Point;
using platform::Rect;
using platform::Size;

namespace {
// Room around the text on every side; the bubble's outline lies 10 inside
// the bounds, the text 15 (plus one point of shadow).
constexpr double kTextInset = 15;
constexpr double kCornerRadius = 5;
constexpr double kArrowHalfWidth = 7;
// Longer messages wrap at this width, which keeps the panel to about 230 across (200 + 2 × 15).
constexpr double kWrapWidth = 200;
constexpr double kSmallSystemFontSize = 11;

Color bottomColor() { return Color::colorWithCalibratedRed(0.905, 0.723, 0.114); }
Color topColor() { return Color::colorWithCalibratedRed(0.993, 0.932, 0.464); }
} // namespace

// MARK: - DLArrowPanelView

DLArrowPanelView::DLArrowPanelView(const Rect& frame, QWidget* parent) : View(frame, parent) {}

platform::Font DLArrowPanelView::textFont() { return platform::Font::systemFont(kSmallSystemFontSize); }

platform::TextLayout DLArrowPanelView::attributedErrorString(double width) const
{
    return platform::TextLayout(m_error ? m_error->message() : QString(), textFont(), Color::blackColor(),
                                platform::ParagraphStyle(), width);
}

Size DLArrowPanelView::errorSize() const
{
    // Measures the message wrapped at 200; without an error the text is empty.
    const Rect used = attributedErrorString(kWrapWidth).usedRect();
    return Size{std::round(used.width()), std::round(used.height())};
}

// Builds the outline counter-clockwise from the lower left corner, with each arc joined to the
// current point by a straight line. The arc centres lie 15 inside the bounds and the radius is 5,
// so the edges lie 10 inside. The arrow reaches 7 further out, leaving its tip 3 from the bounds.
BezierPath DLArrowPanelView::bubblePath() const
{
    const Rect r = bounds().insetBy(kTextInset, kTextInset);
    BezierPath path;
    path.appendBezierPathWithArcWithCenter(Point{r.minX(), r.minY()}, kCornerRadius, 180, 270);
    if (m_arrowPosition == ArrowOnBottomEdge) {
        // For bounds 130 wide r runs from 15 to 115: 50 - 7 = 43 along the edge, then 7 more to
        // the tip at x = 65, the middle.
        path.relativeLineToPoint(Point{r.width() / 2 - kArrowHalfWidth, 0});
        path.relativeLineToPoint(Point{kArrowHalfWidth, -kArrowHalfWidth});
        path.relativeLineToPoint(Point{kArrowHalfWidth, kArrowHalfWidth});
    }
    path.appendBezierPathWithArcWithCenter(Point{r.maxX(), r.minY()}, kCornerRadius, 270, 360);
    path.appendBezierPathWithArcWithCenter(Point{r.maxX(), r.maxY()}, kCornerRadius, 0, 90);
    if (m_arrowPosition == ArrowOnTopEdge) {
        // This edge is walked from right to left, so the x steps are negative.
        path.relativeLineToPoint(Point{-(r.width() / 2 - kArrowHalfWidth), 0});
        path.relativeLineToPoint(Point{-kArrowHalfWidth, kArrowHalfWidth});
        path.relativeLineToPoint(Point{-kArrowHalfWidth, -kArrowHalfWidth});
    }
    path.appendBezierPathWithArcWithCenter(Point{r.minX(), r.maxY()}, kCornerRadius, 90, 180);
    path.closePath();
    return path;
}

void DLArrowPanelView::drawRect(const Rect&)
{
    platform::Context* ctx = platform::Context::current();
    if (!ctx)
        return;
    const Rect b = bounds();
    m_arrowPoint = Point{b.midX(), b.midY()};
    BezierPath path = bubblePath();
    // Half a point puts the 1-point stroke on pixel centres instead of across two rows.
    path.transformUsingAffineTransform(platform::AffineTransform::translation(0.5, 0.5));

    ctx->saveGState();
    ctx->setShadow(Size{0.1, -1.1}, 3, Color::blackColor().colorWithAlphaComponent(0.2));
    // The layer makes fill and stroke cast one shadow together; without it each would cast its
    // own.
    ctx->beginTransparencyLayer();
    const Rect pb = path.bounds();
    ctx->saveGState();
    ctx->clipToPath(path);
    // Angle 90: from the bottom colour at the bottom up to the top colour.
    ctx->drawLinearGradient(platform::Gradient(bottomColor(), topColor()), Point{pb.midX(), pb.minY()},
                            Point{pb.midX(), pb.maxY()}, 0);
    // Drops the clip before stroking, which would otherwise lose the outer half of the line.
    ctx->restoreGState();
    ctx->setStrokeColor(bottomColor().shadowWithLevel(0.1).value_or(bottomColor()));
    ctx->setLineWidth(1);
    ctx->strokePath(path);
    ctx->endTransparencyLayer();
    ctx->restoreGState();

    if (!m_error)
        return;
    // One point of extra width makes up for the rounding: 120.4 is measured as 120, and a layout
    // at 120 could wrap the last word onto a line the height doesn't include.
    const Size size = errorSize();
    // The text box (16, 16, width + 1, height), drawn hanging from its top.
    drawText(attributedErrorString(size.width + 1), Point{16, 16 + size.height});
}

void DLArrowPanelView::mouseUp(platform::ui::Event&)
{
    // Hides the whole panel, not just this view; a view that is its own window stays.
    if (QWidget* w = window(); w && w != this)
        w->hide();
}

// MARK: - DLErrorPanel

DLErrorPanel::DLErrorPanel()
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus | Qt::NoDropShadowWindowHint)
{
    setAttribute(Qt::WA_TranslucentBackground);
    // Together with the focus settings this leaves the keyboard with the text being edited while
    // the bubble appears.
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFocusPolicy(Qt::NoFocus);
    resize(100, 100);
    m_panelView = new DLArrowPanelView(Rect(0, 0, 100, 100), this);
    m_panelView->setFocusPolicy(Qt::NoFocus);
}

DLErrorPanel::~DLErrorPanel()
{
    if (m_attachedWindow)
        m_attachedWindow->removeEventFilter(this);
}

void DLErrorPanel::showError(const KXError& error, const Rect& rect, QWidget* view)
{
    // Has to come first, as the size below is measured from this error.
    m_panelView->setError(error);
    // The middle of the far y edge: in a flipped view the bottom middle of
    // the marked text.
    const Point anchorInView{rect.origin.x + rect.size.width / 2, rect.origin.y + rect.size.height};
    // Stays at the global origin when there is no view.
    QPointF anchor;
    if (auto* v = qobject_cast<platform::ui::View*>(view))
        anchor = v->mapToGlobal(v->widgetPointForPoint(anchorInView));
    else if (view)
        anchor = view->mapToGlobal(QPointF(anchorInView.x, anchorInView.y));
    const Size text = m_panelView->errorSize();
    // Adds the inset of 15 on both sides. Text of 120 × 14 gives 150 × 44, so with the anchor at
    // (400, 300) the frame starts at (325, 300).
    const Size size{text.width + 30, text.height + 30};
    // Centred on the anchor and hanging below it (Qt's global space is y-down).
    const Rect frame = Rect(anchor.x() - size.width / 2, anchor.y(), size.width, size.height).integral();
    m_panelView->setArrowPosition(DLArrowPanelView::ArrowOnTopEdge);
    setGeometry(int(frame.origin.x), int(frame.origin.y), int(frame.size.width), int(frame.size.height));
    m_panelView->setFrame(Rect(0, 0, frame.size.width, frame.size.height));
    m_panelView->setNeedsDisplay(true);
    show();
    raise();
}

void DLErrorPanel::attachToWindow(QWidget* window)
{
    // Keeps the filter and the recorded position when the window is unchanged.
    if (m_attachedWindow == window)
        return;
    if (m_attachedWindow)
        m_attachedWindow->removeEventFilter(this);
    m_attachedWindow = window;
    if (!window)
        return;
    // A tool window with a parent window stays above it.
    const bool visible = isVisible();
    // setParent hides a widget and can move it, so geometry and visibility are saved and put back.
    // Passing the flags keeps the panel a window of its own instead of a child embedded in the
    // parent.
    const QRect g = geometry();
    setParent(window, windowFlags());
    setGeometry(g);
    if (visible)
        show();
    m_attachedWindowPosition = window->pos();
    window->installEventFilter(this);
}

bool DLErrorPanel::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_attachedWindow && event->type() == QEvent::Move) {
        const QPoint now = m_attachedWindow->pos();
        // Moves by the window's step since the last event: from (100, 100) to (130, 90) shifts the
        // panel by (30, -10). The position is then recorded anew so that no step counts twice.
        move(pos() + (now - m_attachedWindowPosition));
        m_attachedWindowPosition = now;
    }
    // The event is only watched, so the window still handles it.
    return false;
}

// MARK: - DLErrorController

DLErrorController::DLErrorController() = default;

// The panel may already have gone with its parent window; the pointer is then null and the delete
// does nothing.
DLErrorController::~DLErrorController() { delete m_panel.data(); }

void DLErrorController::showError(const KXError& error, const Rect& rect, QWidget* view, int)
{
    m_targetView = view;
    if (m_errorLabel)
        m_errorLabel->setText(error.message());
    if (!m_panel)
        m_panel = new DLErrorPanel();
    // Attaching comes before showing because a change of parent hides the panel.
    m_panel->attachToWindow(view ? view->window() : nullptr);
    m_panel->showError(error, rect, view);
}

void DLErrorController::hideError()
{
    if (m_panel)
        m_panel->hide();
}

bool DLErrorController::isShown() const { return m_panel && m_panel->isVisible(); }
