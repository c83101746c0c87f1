#include "ui/inspector/DLInspectorView.h"

#include "artwork/DLLooksmith.h"
#include "foundation/NRVNotificationCenter.h"
#include "platform/BezierPath.h"
#include "platform/Context.h"
#include "platform/Font.h"
#include "platform/TextLayout.h"
#include "platform/ui/EventTracker.h"
#include "ui/inspector/DLInspectorViewController.h"

using platform::Rect;

DL_DEFINE_CLASS(DLInspectorView, [](auto& c) {
    using C = DLInspectorView;
    c.property(
        "hidden", [](const C& o) { return platform::Value(o.isHidden()); },
        [](C& o, const platform::Value& v) { o.setHidden(v.toBool()); }, true);
})

DLInspectorView::DLInspectorView(const Rect& frame, QWidget* parent) : View(frame, parent)
{
    m_desiredHeight = frame.size.height;
}

DLInspectorView::~DLInspectorView() = default;

void DLInspectorView::awakeFromNib()
{
    m_desiredHeight = frame().size.height;
    m_isLastInBox = false;
}

void DLInspectorView::setIsActive(bool active)
{
    if (active == m_isActive)
        return;
    DLInspectorViewController* panel = m_inspectorController;
    if (panel)
        panel->beginInspectorRefresh();
    m_isActive = active;
    if (panel)
        panel->endInspectorRefresh();
}

void DLInspectorView::setHidden(bool hidden)
{
    m_hidden = hidden;
    if (parentWidget())
        QWidget::setVisible(!hidden);
    setIsActive(!hidden);
}

void DLInspectorView::setVisible(bool visible)
{
    QWidget::setVisible(visible && !m_hidden);
}

Rect DLInspectorView::boxRect() const
{
    const Rect b = bounds();
    return Rect(b.origin.x, -m_offset, b.size.width, m_boxHeight);
}

void DLInspectorView::drawInspectorBoxWithFrame(const Rect& frame)
{
    platform::Context* context = platform::Context::current();
    if (!context)
        return;
    // A flat stand-in for the box artwork: the box colour, and at the
    // bottom a white line over a separator line.
    context->saveGState();
    context->setFillColor(DLLooksmith::inspectorBoxBottomColor());
    context->fillRect(frame);
    context->setFillColor(platform::Color::colorWithWhite(1));
    context->fillRect(Rect(frame.minX(), frame.minY() + 1, frame.width(), 1));
    context->setFillColor(DLLooksmith::lightSeparatorColor());
    context->fillRect(Rect(frame.minX(), frame.minY(), frame.width(), 1));
    context->restoreGState();
}

void DLInspectorView::drawRect(const Rect&)
{
    drawInspectorBoxWithFrame(boxRect());
}

void DLInspectorView::mouseDown(platform::ui::Event& event)
{
    NRVNotificationCenter::postGlobalNotificationName(QStringLiteral("DLClosePopoversNotification"));
    const Rect b = bounds();
    const Rect leftHalf(b.origin.x, b.origin.y, b.size.width / 2, b.size.height);
    const platform::Point point = convertPointFromView(event.locationInWindow, nullptr);
    platform::ui::Control* button = m_clickDelegate;
    if (!button || !leftHalf.containsPoint(point)) {
        View::mouseDown(event);
        return;
    }
    button->cell()->highlight(true, button->bounds(), *button);
    {
        using namespace platform::ui;
        EventTracker tracker(window(), EventMask::LeftMouseUp | EventMask::LeftMouseDragged | EventMask::FlagsChanged);
        while (tracker.next().type != EventType::LeftMouseUp) {
        }
    }
    if (m_clickDelegate) {
        m_clickDelegate->cell()->highlight(false, m_clickDelegate->bounds(), *m_clickDelegate);
        m_clickDelegate->performClick();
    }
}

// ---- header pieces ----------------------------------------------------------------------

DLInspectorCollapseHeader::DLInspectorCollapseHeader(const Rect& frame, QWidget* parent) : Control(frame, parent) {}

void DLInspectorCollapseHeader::drawRect(const Rect&)
{
    platform::Context* context = platform::Context::current();
    if (!context)
        return;
    const Rect b = bounds();
    context->saveGState();
    if (cell()->isHighlighted()) {
        context->setFillColor(DLLooksmith::darkHighlightOverlay());
        context->fillRect(b);
    }
    // A disclosure mark: pointing down while the box is switched on.
    platform::BezierPath mark;
    const double cx = b.minX() + 9, cy = b.midY();
    const bool on = state() == platform::ui::ControlState::On;
    const bool flipped = isFlipped();
    const double down = flipped ? 1 : -1;
    if (on) {
        mark.moveToPoint({cx - 4, cy - 2 * down});
        mark.lineToPoint({cx + 4, cy - 2 * down});
        mark.lineToPoint({cx, cy + 3 * down});
    } else {
        mark.moveToPoint({cx - 2, cy - 4});
        mark.lineToPoint({cx - 2, cy + 4});
        mark.lineToPoint({cx + 3, cy});
    }
    mark.closePath();
    context->setFillColor(DLLooksmith::staticTextColor());
    context->fillPath(mark);
    const QString text = cell()->title();
    if (!text.isEmpty()) {
        platform::TextLayout layout(text, platform::Font::boldSystemFont(11), DLLooksmith::staticTextColor(),
                                    platform::ParagraphStyle(), 0);
        const double h = layout.usedRect().height();
        context->drawText(layout, {b.minX() + 18, flipped ? b.midY() - h / 2 : b.midY() + h / 2}, flipped);
    }
    context->restoreGState();
}

DLInspectorHeaderLabel::DLInspectorHeaderLabel(const QString& title, const Rect& frame, QWidget* parent)
    : View(frame, parent), m_title(title)
{
}

void DLInspectorHeaderLabel::drawRect(const Rect&)
{
    platform::Context* context = platform::Context::current();
    if (!context || m_title.isEmpty())
        return;
    const Rect b = bounds();
    platform::TextLayout layout(m_title, platform::Font::boldSystemFont(11), DLLooksmith::staticTextColor(),
                                platform::ParagraphStyle(), 0);
    const double h = layout.usedRect().height();
    const bool flipped = isFlipped();
    context->drawText(layout, {b.minX() + 6.5, flipped ? b.midY() - h / 2 : b.midY() + h / 2}, flipped);
}
