#pragma once
// Small drawing steps the control kit's cells share.

#include "platform/BezierPath.h"
#include "platform/Color.h"

namespace platform {
class Context;
}

// A straight line from one point to another.
platform::BezierPath DLControlKitLine(platform::Point from, platform::Point to);
// The light emboss under the dark controls' symbols and titles: white at
// 0.7, one point down, no blur.
void DLControlKitSetEmboss(platform::Context& context);
// A side line of a dark window button, width 1 at x from y 1 to 22.
void DLControlKitStrokeSideLine(platform::Context& context, double x, const platform::Color& color);
// Whether the context's user space has y growing downwards.
bool DLControlKitIsFlipped(const platform::Context& context);
