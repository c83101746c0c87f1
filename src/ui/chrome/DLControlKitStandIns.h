#pragma once
// Plain faces and pictures the control kit draws until the interface artwork
// provides its own drawings of them. Each is one function, so switching to
// the artwork's drawing touches only its body.

#include "platform/Geometry.h"

#include <QString>

#include <memory>

namespace platform {
class Image;
}

// The segment picture kept under an image getter's name
// ("imageOfTextAlignTop", "imageOfIconScissorsNone", …): the artwork's image
// when it has one, else a plain 19 × 19 outline. Never null.
std::shared_ptr<platform::Image> DLControlKitSegmentPicture(const QString& getterName);

// The inspector pop-up's face in `frame` (y up): a light rounded bezel with
// a double arrow at its right end, darker while highlighted.
void DLDrawPopUpButtonFace(const platform::Rect& frame, bool highlighted);
// The drop-down button's face: as the pop-up's, with one arrow pointing down.
void DLDrawDropDownButtonFace(const platform::Rect& frame, bool highlighted);
// The borderless pop-up's face: nothing at rest, a faint rounded bezel while
// hovered (darker highlighted), and a small arrow at the right end.
void DLDrawPlainPopUpButtonFace(const platform::Rect& frame, bool highlighted, bool hovered);
