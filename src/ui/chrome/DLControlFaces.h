#pragma once
// The faces of the control kit's buttons, sliders, stepper, boxes and icons:
// each draws the interface artwork's drawing into the current Context (y up)
// inside the frame it is given and keeps no state.

#include "platform/Color.h"
#include "platform/Geometry.h"

#include <QString>

namespace DLControlFaces {

// The 14 × 14 check box: a light box, darker while highlighted, with a check
// mark when pressed (the state is on).
void drawCheckbox(const platform::Rect& frame, bool highlighted, bool pressed);
// A dial with a knob dot at `angle` degrees counter-clockwise from the top.
void drawCircularSlider(const platform::Rect& frame, bool highlighted, double angle);
void drawSliderKnob(const platform::Rect& frame, bool highlighted);
// A slim track along the frame's middle.
void drawSliderTrack(const platform::Rect& frame);
// Two stacked halves with their arrows; each half darker while highlighted.
void drawStepper(const platform::Rect& frame, bool topHighlighted, bool bottomHighlighted);
void drawConnectionButton(const platform::Rect& frame, bool highlighted);
void drawRoundPlusButton(const platform::Rect& frame, bool highlighted);
void drawRoundMinusButton(const platform::Rect& frame, bool highlighted);
// A green button with a centred white title.
void drawSystemColoredButton(const QString& title, bool highlighted, const platform::Rect& bounds);
// A dark bar with its title at the left.
void drawStripeBar(const platform::Rect& frame, const QString& title);
void drawDialogContrastBox(const platform::Rect& frame);
// The flip command icons, 32 × 32 at the origin: a mirrored pair of
// triangles about a dashed axis (vertical axis for the horizontal flip).
void drawFlipIcon(bool horizontal, bool darkAppearance, const platform::Color& item, const platform::Color& secondary);
// The application icon fitted into the frame by the resizing behaviour
// (0 aspect fit, 1 aspect fill, 2 stretch, 3 centre) of a square design.
void drawApplicationIcon(const platform::Rect& frame, qint64 resizing, bool beta, bool blank);

} // namespace DLControlFaces
