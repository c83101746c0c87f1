/*
 * Supplies the default look and layout of a pop-up button: a rounded bezel with a double arrow, an
 * optional image and a truncated title. The cell stores little itself and reads title, menu and
 * enabled state through m_controlView, which PopUpButton sets when taking the cell and clears when
 * letting it go, so each method has an answer for a null button. drawWithFrame() calls the three
 * drawing steps, which paint into the current context with y pointing up and take their rectangles
 * from the overridable layout methods.
 */
#include "platform/ui/PopUpButtonCell.h"

#include "platform/BezierPath.h"
#include "platform/Bitmap.h"
#include "platform/Color.h"
#include "platform/Context.h"
#include "platform/Font.h"
#include "platform/Menu.h"
#include "platform/ui/Application.h"
#include "platform/ui/PopUpButton.h"

#include <cmath>
#include <limits>

namespace platform::ui {

namespace {

// Shared by the title's rectangle and the arrows' centre, so the two stay clear of each other when
// it changes.
constexpr double kPopUpArrowRoom = 20;
constexpr double kPopUpTitleInset = 8;

} // namespace

PopUpButtonCell::~PopUpButtonCell() = default;

QString PopUpButtonCell::title() const { return m_controlView ? m_controlView->title() : QString(); }

std::shared_ptr<Menu> PopUpButtonCell::menu() const { return m_controlView ? m_controlView->menu() : m_keptMenu; }

void PopUpButtonCell::setMenu(std::shared_ptr<Menu> menu)
{
    if (m_controlView)
        m_controlView->setMenu(std::move(menu));
    else
        m_keptMenu = std::move(menu);
}

// A cell without a button counts as enabled and draws in full colour.
bool PopUpButtonCell::isEnabled() const { return !m_controlView || m_controlView->isEnabled(); }

void PopUpButtonCell::setHighlighted(bool highlighted)
{
    // Setting the same state again asks for no repaint.
    if (m_highlighted == highlighted)
        return;
    m_highlighted = highlighted;
    if (m_controlView)
        m_controlView->update();
}

Rect PopUpButtonCell::titleRectForBounds(const Rect& bounds) const
{
    // For bounds 100 wide at x = 0 the title runs from 8 to 80. Bounds narrower than 28 give a
    // width of zero, not a negative one.
    return Rect(bounds.origin.x + kPopUpTitleInset, bounds.origin.y,
                std::max(0.0, bounds.width() - kPopUpTitleInset - kPopUpArrowRoom), bounds.height());
}

Rect PopUpButtonCell::imageRectForBounds(const Rect& bounds) const
{
    // Bounds 22 high give a square of side 16, placed 3 above the bottom edge.
    const double side = std::max(0.0, bounds.height() - 6);
    return Rect(bounds.origin.x + 4, bounds.origin.y + (bounds.height() - side) / 2, side, side);
}

Point PopUpButtonCell::mousePositionInControlView() const
{
    // Without a button the point is put beyond any real rectangle, so a hit test against the
    // cell's areas fails.
    if (!m_controlView)
        return {std::numeric_limits<double>::max(), std::numeric_limits<double>::max()};
    const Point global = pointerGlobalPosition();
    const QPointF local = m_controlView->mapFromGlobal(QPointF(global.x, global.y));
    // Widget coordinates run downwards, so y is flipped: 5 below the top of a button 22 high
    // becomes 17.
    return {local.x(), m_controlView->height() - local.y()};
}

Rect PopUpButtonCell::controlViewBounds() const
{
    return m_controlView ? Rect(0, 0, m_controlView->width(), m_controlView->height()) : Rect();
}

void PopUpButtonCell::drawWithFrame(const Rect& frame)
{
    // The bezel fills the body and would cover anything drawn before it, so it goes first.
    drawBezelWithFrame(frame);
    drawImageWithFrame(frame);
    drawTitleWithFrame(frame);
}

void PopUpButtonCell::drawBezelWithFrame(const Rect& frame)
{
    Context* context = Context::current();
    if (!context)
        return;
    // A stroke is centred on its path, so insetting by half its width of 1 keeps the whole outline
    // inside the frame.
    const BezierPath body = BezierPath::bezierPathWithRoundedRect(frame.insetBy(0.5, 0.5), 4, 4);
    context->saveGState();
    context->setFillColor(Color::colorWithWhite(m_highlighted ? 0.8 : 0.97));
    context->fillPath(body);
    context->setStrokeColor(Color::colorWithWhite(isEnabled() ? 0.6 : 0.8));
    context->setLineWidth(1);
    context->strokePath(body);
    // A double arrow in the arrows' room.
    const double x = frame.maxX() - kPopUpArrowRoom / 2;
    const double y = frame.midY();
    context->setFillColor(Color::colorWithWhite(0.2, isEnabled() ? 1 : 0.4));
    // Both triangles go into one path and are filled together. As y points up, the one with its
    // tip at y + 5 is the upper arrow; in a frame 100 wide from x = 0 their tips sit at x = 90.
    BezierPath arrows;
    arrows.moveToPoint({x - 3, y + 1.5});
    arrows.lineToPoint({x + 3, y + 1.5});
    arrows.lineToPoint({x, y + 5});
    arrows.closePath();
    arrows.moveToPoint({x - 3, y - 1.5});
    arrows.lineToPoint({x + 3, y - 1.5});
    arrows.lineToPoint({x, y - 5});
    arrows.closePath();
    context->fillPath(arrows);
    context->restoreGState();
}

void PopUpButtonCell::drawImageWithFrame(const Rect& frame)
{
    Context* context = Context::current();
    if (!context || !m_image)
        return;
    const Image::Representation* picture = m_image->bestRepresentationForScale(1);
    // A missing representation or an empty bitmap draws nothing, leaving the bezel and title as
    // they are.
    if (picture && !picture->bitmap.isNull())
        context->drawImage(picture->bitmap, imageRectForBounds(frame));
}

void PopUpButtonCell::drawTitleWithFrame(const Rect& frame)
{
    Context* context = Context::current();
    const QString text = title();
    if (!context || text.isEmpty())
        return;
    const Rect r = titleRectForBounds(frame);
    ParagraphStyle style;
    style.alignment = m_alignment;
    style.lineBreakMode = LineBreakMode::TruncatingTail;
    const Color color = isEnabled() ? Color::colorWithWhite(0.1) : Color::colorWithWhite(0.1, 0.4);
    // The layout gets the rectangle's width, so a title too long for it is cut at the end with an
    // ellipsis and stays out of the arrows' room.
    const TextLayout layout(text, Font::systemFont(systemFontSizeForControlSize(m_controlSize)), color, style,
                            r.width());
    const double h = layout.usedRect().height();
    context->saveGState();
    context->clipToRect(r);
    // Starting half the text's height above the middle centres it: in a rectangle from 0 to 22,
    // text 14 high starts at y = 18. The clip set above trims text taller than the rectangle.
    context->drawText(layout, {r.minX(), r.midY() + h / 2}, false);
    context->restoreGState();
}

} // namespace platform::ui
