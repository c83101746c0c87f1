#pragma once
// Cursors drawn in code. Class methods only; the pens are drawn on their
// first request and kept for the process, the turned arrows are drawn for
// each angle asked (16 × 16, cheap). Images have 1× and 2× bitmaps.

#include "platform/BezierPath.h"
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

    // Turned arrows, 16 × 16 with the hot spot (7, 7) from the top-left at
    // their centre; angles in degrees, counter-clockwise (y up). Names read
    // "<kind> <angle>" with the angle reduced to 0…360 and rounded to a
    // tenth, so cursors of the same look compare equal.
    // A curved arrow around the centre (rotation handles).
    static platform::Cursor cursorRotateWithAngle(double angle);
    // A double arrow: 0 points up and down, 90 left and right.
    static platform::Cursor cursorResizeWithAngle(double angle);
    // A short bar with arrows up and down off it (guides): 0 for a
    // horizontal bar.
    static platform::Cursor cursorUpDownWithAngle(double angle);
    // The hot spot of the turned arrows, from the top-left.
    static platform::Point turnedCursorHotSpot() { return {7, 7}; }

    // The guide lines of the text-alignment segments: five horizontal
    // segments 2 points apart, not stroked, starting on a whole x and a
    // half-point y wherever the rectangle's centre falls. Left, middle and
    // right differ in where the lines start and how long the 2nd and 4th are.
    static platform::BezierPath pathForLeftAlignTextIconForRect(const platform::Rect& rect);
    static platform::BezierPath pathForMiddleAlignTextIconForRect(const platform::Rect& rect);
    static platform::BezierPath pathForRightAlignTextIconForRect(const platform::Rect& rect);

    // The pen drawing itself, in a 23 × 23 design, y up, tip at (7, 20).
    static void drawPen();
};
