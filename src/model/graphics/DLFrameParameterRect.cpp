/*
 * Pairs a frame's origin with its separately read size.
 */
#include "model/graphics/DLFrameParameterRect.h"

#include "model/graphics/DLRectangularGraphic.h"

platform::Rect DLFrameParameterRect(DLRectangularGraphic& frame)
{
    // Only the origin is kept; this rect's own size is dropped.
    const platform::Point origin = frame.originAwareRectForFrameInFirstTransformedGroup_ShapeSpace().origin;
    return platform::Rect(origin.x, origin.y, frame.displayWidth(), frame.displayHeight());
}
