#pragma once
// Documents of the kind designers draw, for the checks that compare the
// pictures of the web targets with our renderer: each is built from
// positions read as a picture (x to the right, y down from the top left
// corner), so it draws the same whichever way the canvas's y axis points
// and wherever its origin sits. The checks run each in every placement.

#include "CheckFixtures.h"

#include <vector>

// Where a check puts the canvas's origin before the fixture is built.
struct CheckPlacement {
    const char* name;
    bool flipped;
    // The origin counted from the top left corner, downwards.
    platform::Point originFromTopLeft;
};

// A flipped canvas with the origin at the top left corner, an unflipped one
// with the origin at the bottom left corner, and an unflipped one whose
// origin sits inside the canvas.
const std::vector<CheckPlacement>& checkPlacements();

// Each of those origins (top left, bottom left, inside) in both y
// directions: six placements.
const std::vector<CheckPlacement>& everyCheckPlacement();

// Turns the canvas and moves its origin as the placement says (the canvas
// is 240 × 120 by then).
void applyPlacement(CheckDocument& d, const CheckPlacement& placement);

// A rectangle read as a picture, in the canvas's own coordinates.
platform::Rect pictureRect(const CheckDocument& d, double x, double yDown, double width, double height);

// Rectangles, ovals and rounded rectangles beside Bézier paths; a resizing
// frame with children; a toolbar drawn from a button canvas with parameters
// of several kinds (a colour, a text, a condition, a number and its symbol
// frame); groups and shapes at partial opacity and blended; text with a
// shadow inside a turned group, and text longer than its box.
const std::vector<CheckFixture>& placementFixtures();
