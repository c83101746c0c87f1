/*
 * Puts a gradient panel behind a popover's content. Each show goes through the platform first;
 * only if the popover is then open is the background looked up among the content's siblings, or
 * created there and stacked under the content. Radius, margin and colours are handed over at
 * creation, while frame and positioning data are refreshed on every show.
 */
#include "ui/chrome/DLPopover.h"

#include "platform/BezierPath.h"
#include "platform/Context.h"
#include "platform/Gradient.h"

#include <typeinfo>

using platform::Color;
using platform::Rect;

DLPopoverView::DLPopoverView(const Rect& frame, QWidget* parent) : View(frame, parent) {}

void DLPopoverView::drawRect(const Rect&)
{
    platform::Context* c = platform::Context::current();
    if (!c)
        return;
    // Overwrites the stored radius, so cornerRadius() reports 5 after the first paint.
    m_cornerRadius = paintedCornerRadius;
    const Rect b = bounds();
    const Rect body(b.origin.x + m_margin, b.origin.y + m_margin, b.width() - 2 * m_margin,
                    b.height() - 2 * m_margin);
    // A margin of half the width or height leaves nothing to fill: 5 in a view 10 wide gives a
    // body of width 0.
    if (body.width() <= 0 || body.height() <= 0)
        return;
    const auto outline = platform::BezierPath::bezierPathWithRoundedRect(body, m_cornerRadius, m_cornerRadius);
    c->saveGState();
    c->beginTransparencyLayer();
    c->clipToPath(outline);
    const double midX = b.origin.x + b.width() / 2;
    // The gradient spans the full bounds, not the body. With margin 5 in a height of 100, the clip
    // shows the blend from 5% to 95%.
    c->drawLinearGradient(platform::Gradient(m_color1, m_color2), {midX, b.origin.y}, {midX, b.origin.y + b.height()},
                          platform::GradientDrawsBeforeStart | platform::GradientDrawsAfterEnd);
    c->endTransparencyLayer();
    c->restoreGState();
}

DLPopover::DLPopover(QObject* parent) : Popover(parent) {}

Color DLPopover::defaultColor1()
{
    return Color::colorWithCalibratedRed(0.905, 0.723, 0.114, 1);
}

Color DLPopover::defaultColor2()
{
    return Color::colorWithCalibratedRed(0.993, 0.932, 0.464, 1);
}

void DLPopover::awakeFromNib()
{
    // Zero means unset, so a radius or margin deliberately set to 0 is replaced as well.
    if (m_cornerRadius == 0)
        m_cornerRadius = 7;
    if (m_margin == 0)
        m_margin = 5;
    if (!m_color1)
        m_color1 = defaultColor1();
    if (!m_color2)
        m_color2 = defaultColor2();
}

void DLPopover::showRelativeToRect(const Rect& rect, QWidget* view, platform::ui::RectEdge preferredEdge)
{
    Popover::showRelativeToRect(rect, view, preferredEdge);
    if (isShown())
        installBackground(rect, view);
}

DLPopoverView* DLPopover::backgroundView() const
{
    QWidget* content = contentView();
    QWidget* superview = content ? content->parentWidget() : nullptr;
    if (!superview)
        return nullptr;
    // Matches direct children of exactly this type; a subclass of DLPopoverView would not be
    // found.
    for (QObject* child : superview->children())
        if (child && typeid(*child) == typeid(DLPopoverView))
            return static_cast<DLPopoverView*>(child);
    return nullptr;
}

void DLPopover::installBackground(const Rect& rect, QWidget* view)
{
    QWidget* content = contentView();
    QWidget* superview = content ? content->parentWidget() : nullptr;
    if (!superview)
        return;
    const QSizeF size = contentSize();
    // Content of 200 by 100 gets a background of 226 by 126.
    const Rect frame(0, 0, size.width() + 26, size.height() + 26);
    DLPopoverView* background = backgroundView();
    if (background) {
        background->setFrame(frame);
    } else {
        background = new DLPopoverView(frame, superview);
        background->stackUnder(content);
        background->setCornerRadius(m_cornerRadius);
        background->setMargin(m_margin);
        background->setColor1(m_color1.value_or(defaultColor1()));
        background->setColor2(m_color2.value_or(defaultColor2()));
        background->setAutoresizingMask(platform::ui::Autoresizing::WidthSizable
                                        | platform::ui::Autoresizing::HeightSizable);
        // Qt keeps a child added to an already visible parent hidden until it is shown explicitly.
        background->show();
    }
    background->setPositioningView(view);
    background->setPositioningRect(rect);
}
