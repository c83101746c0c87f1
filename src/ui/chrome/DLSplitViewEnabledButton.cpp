/*
 * Draws a toggle icon whose artwork depends on side, state and window appearance, and whose
 * opacity depends on enabling and window activity. The button creates the cell and asks for a
 * redraw when activation changes; the cell looks up the window's state at each drawing and keeps
 * no copy of it.
 */
#include "ui/chrome/DLSplitViewEnabledButton.h"

#include "artwork/DLLooksmith.h"
#include "platform/Context.h"
#include "platform/ui/Appearance.h"

#include <QEvent>

using platform::Rect;

DLSplitViewEnablerButtonCell::DLSplitViewEnablerButtonCell(const QString& side)
    : ButtonCell(platform::ui::ButtonType::Toggle), m_side(side)
{
}

std::unique_ptr<platform::ui::Cell> DLSplitViewEnablerButtonCell::copy() const
{
    return std::make_unique<DLSplitViewEnablerButtonCell>(*this);
}

double DLSplitViewEnablerButtonCell::drawingOpacity(bool enabled, bool keyWindow)
{
    // The factors multiply: disabled in an inactive window gives 0.36.
    return (enabled ? 1.0 : 0.6) * (keyWindow ? 1.0 : 0.6);
}

void DLSplitViewEnablerButtonCell::drawWithFrame(const Rect& frame, platform::ui::View& controlView)
{
    platform::Context* c = platform::Context::current();
    if (!c)
        return;
    QWidget* window = controlView.window();
    // A view without a window counts as inactive.
    const bool key = window && window->isActiveWindow();
    const bool on = state() != 0;
    // The appearance of the window the button is in, not the application's.
    const bool dark = platform::ui::isDarkAppearance(&controlView);
    c->saveGState();
    c->setAlpha(drawingOpacity(isEnabled(), key));
    c->beginTransparencyLayer();
    const DLLooksmith::ToolbarIcon artwork =
        dark ? DLLooksmith::toolbarSplitToggleIcon(m_side, on) : DLLooksmith::lightToolbarSplitToggleIcon(m_side, on);
    DLLooksmith::drawToolbarIconInFlippedFrame(artwork, frame);
    // Moved only after the icon, which is given the untranslated frame; the tint below starts at
    // 0, 0.
    c->translateCTM(frame.origin.x, frame.origin.y);
    if (isHighlighted()) {
        // Tints only pixels the icon has painted in this layer.
        c->setBlendMode(platform::BlendMode::SourceAtop);
        c->setFillColor(platform::Color::colorWithWhite(0, 0.2));
        c->fillRect(Rect(0, 0, frame.width(), frame.height()));
    }
    c->endTransparencyLayer();
    c->restoreGState();
}

DLSplitViewEnabledButton::DLSplitViewEnabledButton(const QString& side, const Rect& frame, QWidget* parent)
    : Control(frame, parent)
{
    setCell(std::make_unique<DLSplitViewEnablerButtonCell>(side));
}

DLSplitViewEnablerButtonCell* DLSplitViewEnabledButton::enablerCell() const
{
    // The cast isn't checked: it holds only while the cell is the one set in the constructor or
    // another of that class.
    return static_cast<DLSplitViewEnablerButtonCell*>(cell());
}

void DLSplitViewEnabledButton::changeEvent(QEvent* event)
{
    Control::changeEvent(event);
    if (event->type() == QEvent::ActivationChange)
        update();
}
