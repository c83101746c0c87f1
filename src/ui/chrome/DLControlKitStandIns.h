#pragma once
// The faces and pictures the control kit draws, each through one function
// over the interface artwork.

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

// The inspector pop-up's face in `frame` (y up), darker while highlighted.
void DLDrawPopUpButtonFace(const platform::Rect& frame, bool highlighted);
// The drop-down button's face.
void DLDrawDropDownButtonFace(const platform::Rect& frame, bool highlighted);
// The borderless pop-up's face: its overlay only while hovered and highlighted.
void DLDrawPlainPopUpButtonFace(const platform::Rect& frame, bool highlighted, bool hovered);
