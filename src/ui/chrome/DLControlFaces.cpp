/*
 * Gives the controls one set of drawing functions and passes their arguments on to the theme's
 * artwork, keeping nothing between calls. Apart from the flip icon, which picks a drawing by
 * appearance and direction, the functions are plain hand-overs, so a change to how a face looks
 * belongs in the artwork and not here.
 */
#include "ui/chrome/DLControlFaces.h"

#include "artwork/DLLooksmith.h"

using platform::Color;
using platform::Rect;

namespace DLControlFaces {

void drawCheckbox(const Rect& frame, bool highlighted, bool pressed)
{
    DLLooksmith::drawCheckboxWithFrame(frame, highlighted, pressed);
}

void drawCircularSlider(const Rect& frame, bool highlighted, double angle)
{
    DLLooksmith::drawCircularSliderWithFrame(frame, highlighted, angle);
}

void drawSliderKnob(const Rect& frame, bool highlighted) { DLLooksmith::drawSliderKnobWithFrame(frame, highlighted); }

void drawSliderTrack(const Rect& frame) { DLLooksmith::drawSliderTrackWithFrame(frame); }

void drawStepper(const Rect& frame, bool topHighlighted, bool bottomHighlighted)
{
    DLLooksmith::drawStepperWithFrame(frame, topHighlighted, bottomHighlighted);
}

void drawConnectionButton(const Rect& frame, bool highlighted)
{
    DLLooksmith::drawConnectionButtonWithFrame(frame, highlighted);
}

void drawRoundPlusButton(const Rect& frame, bool highlighted)
{
    DLLooksmith::drawRoundPlusButtonWithFrame(frame, highlighted);
}

void drawRoundMinusButton(const Rect& frame, bool highlighted)
{
    DLLooksmith::drawRoundMinusButtonWithFrame(frame, highlighted);
}

void drawSystemColoredButton(const QString& title, bool highlighted, const Rect& bounds)
{
    DLLooksmith::drawSystemColoredButtonWithTitle(title, highlighted, bounds);
}

void drawStripeBar(const Rect& frame, const QString& title) { DLLooksmith::drawStripeBarWithFrame(frame, title); }

void drawDialogContrastBox(const Rect& frame) { DLLooksmith::drawDialogContrastBoxWithFrame(frame); }

// The dark appearance calls one of two drawings directly, while the light one looks its drawing up
// by the direction's name. Both paths take the same two colours in the same order.
void drawFlipIcon(bool horizontal, bool darkAppearance, const Color& item, const Color& secondary)
{
    if (darkAppearance) {
        if (horizontal)
            DLLooksmith::drawTbHorizontalFlipWithItemColor(item, secondary);
        else
            DLLooksmith::drawTbVerticalFlipWithItemColor(item, secondary);
        return;
    }
    const DLLooksmith::ToolbarIcon icon =
        DLLooksmith::lightToolbarFlipIcon(horizontal ? QStringLiteral("horizontal") : QStringLiteral("vertical"));
    // The lookup's result is tested before it is called; an empty one leaves the icon undrawn.
    if (icon)
        icon.draw(item, secondary);
}

// The resizing number goes through unchecked, so its meaning is settled by the artwork.
void drawApplicationIcon(const Rect& frame, qint64 resizing, bool beta, bool blank)
{
    DLLooksmith::drawDrawlumeIconUniversalWithFrame(frame, resizing, beta, blank);
}

} // namespace DLControlFaces
