#pragma once
// The rectangle a frame stands for as a canvas parameter, one rule for the
// program compiler, the portable document and the symbol parameters: the
// origin of the frame's originAwareRectForFrameInFirstTransformedGroup_ShapeSpace
// (where the graphics it resizes are measured from, wherever its anchor lies;
// on a flipped canvas its top-left corner) and its displayed size. The
// anchor is not the origin: on a flipped canvas a frame anchored at its
// lower corner would pass a rectangle shifted by its height.

#include "platform/Geometry.h"

class DLRectangularGraphic;

platform::Rect DLFrameParameterRect(DLRectangularGraphic& frame);
