#pragma once
// The frame of a fixed glyph's draw method: its steps run on the current
// context with the graphics state saved before and restored after, so a
// glyph may set colours, dashes and transforms freely. Nothing is drawn
// without a current context.

#include "platform/Context.h"

#include <functional>

inline void DLDrawGlyphInSavedState(const std::function<void(platform::Context&)>& draw)
{
    platform::Context* context = platform::Context::current();
    if (!context)
        return;
    context->saveGState();
    draw(*context);
    context->restoreGState();
}
