/*
 * Draws a vertical scroller's slot and knob, and a plain background for a scroll view. Pointer
 * events go to the platform first and then re-test the pointer against the knob; the result is
 * kept in m_isHovered, which drawKnob reads to choose its gradient. Slot and knob each check the
 * preferred style and leave overlay drawing to the platform.
 */
#include "ui/chrome/DLScrollers.h"

#include "artwork/DLArtworkDrawing.h"
#include "artwork/DLLooksmith.h"
#include "artwork/DLStyle.h"
#include "platform/BezierPath.h"
#include "platform/Context.h"
#include "platform/Gradient.h"

using platform::Rect;
using platform::ui::ScrollerPart;
using platform::ui::ScrollerStyle;

DLVerticalScroller::DLVerticalScroller(const Rect& frame, QWidget* parent) : Scroller(frame, parent) {}

void DLVerticalScroller::setIsHovered(bool hovered)
{
    m_isHovered = hovered;
    setNeedsDisplay();
}

void DLVerticalScroller::refreshHoverStatus()
{
    // Tests the whole knob part, which is wider than the knob painted by drawKnob.
    setIsHovered(rectForPart(ScrollerPart::Knob).containsPoint(mousePosition()));
}

void DLVerticalScroller::mouseEntered(platform::ui::Event& event)
{
    Scroller::mouseEntered(event);
    refreshHoverStatus();
}

void DLVerticalScroller::mouseMoved(platform::ui::Event& event)
{
    Scroller::mouseMoved(event);
    refreshHoverStatus();
}

void DLVerticalScroller::mouseExited(platform::ui::Event& event)
{
    Scroller::mouseExited(event);
    // Leaving re-tests the position instead of assuming the pointer is off the knob.
    refreshHoverStatus();
}

void DLVerticalScroller::drawKnobSlotInRect(const Rect& slotRect, bool highlight)
{
    if (preferredScrollerStyle() == ScrollerStyle::Overlay) {
        Scroller::drawKnobSlotInRect(slotRect, highlight);
        return;
    }
    platform::Context* c = platform::Context::current();
    if (!c)
        return;
    c->saveGState();
    c->setFillColor(DLLooksmith::inspectorBoxBottomColor());
    c->fillRect(slotRect);
    c->setFillColor(DLLooksmith::lightSeparatorColor());
    // The separator line on the left edge goes over the fill, so it has to come second.
    c->fillRect(Rect(slotRect.minX(), slotRect.minY(), 1, slotRect.height()));
    c->restoreGState();
}

Rect DLVerticalScroller::knobDrawingRect() const
{
    // A part 15 wide at x 0 shrinks to 3.5–11.5, then shifts to 4–12, which puts its edges on
    // whole units.
    return rectForPart(ScrollerPart::Knob).insetBy(3.5, 0).offsetBy(0.5, 0);
}

void DLVerticalScroller::drawKnob()
{
    if (preferredScrollerStyle() == ScrollerStyle::Overlay) {
        Scroller::drawKnob();
        return;
    }
    if (!platform::Context::current())
        return;
    // The gradient levels are 0.1 and 0 at rest, 0.4 and 0.3 when hovered. Where no highlight can
    // be derived, the base colour stands in.
    const double h = m_isHovered ? 0.3 : 0;
    const platform::Color& base = DLLooksmith::darkHighlightOverlay();
    const platform::Gradient gradient(base.highlightWithLevel(0.1 + h).value_or(base),
                                      base.highlightWithLevel(h).value_or(base));
    DLFillWithGradient(platform::BezierPath::bezierPathWithRoundedRect(knobDrawingRect(), 5, 5), gradient, 0);
}

// ---- scroll view ----------------------------------------------------------------------------

DLScrollView::DLScrollView(const Rect& frame, QWidget* parent) : ScrollView(frame, parent) {}

void DLScrollView::awakeFromNib() { setBackgroundColor(DLStyle::tableViewRowB()); }

void DLScrollView::setBackgroundColor(const platform::Color& color)
{
    m_background = color;
    setNeedsDisplay();
}

void DLScrollView::drawRect(const Rect& dirtyRect)
{
    platform::Context* c = platform::Context::current();
    // Until a background has been set, nothing is painted.
    if (!c || !m_background)
        return;
    c->saveGState();
    c->setFillColor(*m_background);
    c->fillRect(dirtyRect);
    c->restoreGState();
}
