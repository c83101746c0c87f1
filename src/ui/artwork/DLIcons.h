#pragma once
// Cursors drawn in code. Class methods only; each cursor is drawn on its
// first request and kept for the process (its image has 1× and 2× bitmaps).

#include "platform/Services.h"

class DLIcons {
public:
    DLIcons() = delete;

    // The pen over a path point or a tangent handle: 23 × 23, hot spot
    // (7, 3) from the top-left, where the nib's tip is.
    static const platform::Cursor& cursorPen();
    // The pen with a plus: a click adds a point (inserting or extending).
    static const platform::Cursor& cursorPenAdd();
    // The pen with a small ring: a click closes the contour.
    static const platform::Cursor& cursorPenClose();

    // The pen drawing itself, in a 23 × 23 design, y up, tip at (7, 20).
    static void drawPen();
};
