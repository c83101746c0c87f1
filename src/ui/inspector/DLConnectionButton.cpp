/*
 * Draws a bound attribute's button and turns a press into one of two results on release. Binding
 * updates arrive in takeValueForBinding and are stored by the setters; drawRect computes the title
 * and the hover state afresh each time, so a change of state needs only a repaint. mouseDown runs
 * its own event loop, then asks closeBounds whether to stop using the variable or call the action.
 */
#include "ui/inspector/DLConnectionButton.h"

#include "artwork/DLLooksmith.h"
#include "artwork/DLLooksmithControlDrawing.h"
#include "platform/BezierPath.h"
#include "platform/Context.h"
#include "platform/Font.h"
#include "platform/NumberFormatter.h"
#include "platform/TextLayout.h"
#include "platform/ui/EventTracker.h"
#include "ui/sidebar/DLConnectionDestination.h"

using platform::Point;
using platform::Rect;

DLConnectionButton::DLConnectionButton(const Rect& frame, QWidget* parent) : View(frame, parent) {}

DLConnectionButton::~DLConnectionButton() = default;

void DLConnectionButton::setIsHighlighted(bool highlighted)
{
    m_isHighlighted = highlighted;
    setNeedsDisplay();
}

void DLConnectionButton::setIsBeingLimited(bool limited)
{
    m_isBeingLimited = limited;
    setNeedsDisplay();
}

void DLConnectionButton::setIsEnabled(bool enabled)
{
    m_isEnabled = enabled;
    setNeedsDisplay();
}

void DLConnectionButton::setValue(const platform::Value& value)
{
    m_value = value;
    // The value is stored even while the button is hidden; only the repaint is spared.
    if (!isHidden())
        setNeedsDisplay();
}

bool DLConnectionButton::takeValueForBinding(const QString& binding, const platform::Value& value,
                                             const platform::BindingValueInfo&)
{
    if (binding == QLatin1String("value")) {
        setValue(value);
        return true;
    }
    if (binding == QLatin1String("isBeingLimited")) {
        setIsBeingLimited(!value.isNull() && value.toBool());
        return true;
    }
    return false;
}

Rect DLConnectionButton::closeBounds() const
{
    const Rect b = bounds();
    return Rect(b.minX(), b.minY(), 16, b.height());
}

QString DLConnectionButton::title(bool* leftAligned) const
{
    // Without a destination the code is 0, which takes the last two branches: a number goes
    // through the formatter if there is one, else the value's own text is used. Code 4 treats a
    // null value as OFF.
    const int code = m_destination ? DLConnectionDestination::typeCodeForName(m_destination->type()) : 0;
    if (leftAligned)
        *leftAligned = code == 3 || code == 4;
    if (code == 4)
        return !m_value.isNull() && m_value.toBool() ? QStringLiteral("ON") : QStringLiteral("OFF");
    if (code == 3)
        return m_value.toString();
    if (m_formatter && m_value.isNumber())
        return m_formatter->stringForObjectValue(m_value);
    return m_value.toString();
}

void DLConnectionButton::stopUsingVariable()
{
    if (m_destination)
        m_destination->stopUsingVariable();
}

void DLConnectionButton::drawRect(const Rect&)
{
    platform::Context* c = platform::Context::current();
    if (!c)
        return;
    c->saveGState();
    c->setAlpha(m_isEnabled ? 1.0 : 0.6);
    // Bezel and close symbol are drawn as one layer, so that where they overlap the 0.6 of a
    // disabled button applies to them together.
    c->beginTransparencyLayer();
    dlcontrols::drawUpright(bounds(), isFlipped(), [this](const Rect& frame) {
        DLLooksmith::drawConnectionButtonWithFrame(frame, m_isHighlighted);
    });
    const bool overClose = closeBounds().containsPoint(mousePosition()) && underMouse();
    // The symbol is drawn 2 points to the right of the area that takes the click, which stays at 0
    // to 16.
    dlcontrols::drawUpright(closeBounds().offsetBy(2, 0), isFlipped(), [&](const Rect& frame) {
        DLLooksmith::drawConnectionCloseSymbolWithFrame(frame, overClose, !m_isBeingLimited);
    });
    c->endTransparencyLayer();
    // Title.
    bool left = false;
    const QString text = title(&left);
    // With bounds 100 wide from 0, a right-aligned title gets x 2 and width 94; a left-aligned one
    // gets x 20 and width 74, clear of the close symbol.
    Rect textRect(bounds().minX() + 2, bounds().minY() + 3, bounds().width() - 6, bounds().height());
    if (left)
        textRect = Rect(textRect.minX() + 18, textRect.minY(), textRect.width() - 20, textRect.height());
    platform::ParagraphStyle style;
    style.alignment = left ? platform::TextAlignment::Left : platform::TextAlignment::Right;
    const platform::TextLayout layout(text, platform::Font::systemFont(11), DLLooksmith::staticTextColor(), style,
                                      textRect.integral().width());
    drawText(layout, textRect.integral().origin);
    c->restoreGState();
}

void DLConnectionButton::mouseDown(platform::ui::Event&)
{
    setIsHighlighted(true);
    platform::ui::Event last;
    {
        // The loop takes drags until the button is released, and the tracker's scope ends before
        // the release is acted on, so it is gone when the action runs.
        platform::ui::EventTracker tracker(window(), platform::ui::EventMask::LeftMouseDragged
                                                         | platform::ui::EventMask::LeftMouseUp);
        for (;;) {
            last = tracker.next();
            setNeedsDisplay();
            if (last.type == platform::ui::EventType::LeftMouseUp)
                break;
        }
    }
    const Point p = convertPointFromView(last.locationInWindow, nullptr);
    // A release outside the bounds does nothing, which lets the user back out of a click.
    if (bounds().containsPoint(p)) {
        if (closeBounds().containsPoint(p))
            stopUsingVariable();
        else if (m_action)
            m_action(*this);
    }
    setIsHighlighted(false);
}

// drawRect works out the hover look from the mouse position, so these need only ask for a repaint.
void DLConnectionButton::mouseEntered(platform::ui::Event&) { setNeedsDisplay(); }
void DLConnectionButton::mouseExited(platform::ui::Event&) { setNeedsDisplay(); }
void DLConnectionButton::mouseMoved(platform::ui::Event&) { setNeedsDisplay(); }
