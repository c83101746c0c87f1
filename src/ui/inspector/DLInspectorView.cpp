#include "ui/inspector/DLInspectorView.h"

#include "artwork/DLLooksmith.h"
#include "foundation/NRVNotificationCenter.h"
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

void DLInspectorView::drawRect(const Rect&)
{
    DLLooksmith::drawInspectorBoxWithFrame(boxRect());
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
    // Highlighted while the mouse is down; pressed while the box is on.
    DLLooksmith::drawInspectorCollapseHeaderWithFrame(bounds(), cell()->title(), cell()->isHighlighted(),
                                                      state() == platform::ui::ControlState::On);
}

DLInspectorHeaderLabel::DLInspectorHeaderLabel(const QString& title, const Rect& frame, QWidget* parent)
    : View(frame, parent), m_title(title)
{
}

void DLInspectorHeaderLabel::drawRect(const Rect&)
{
    DLLooksmith::drawInspectorHeaderLabelWithFrame(bounds(), m_title);
}
