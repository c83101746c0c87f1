#pragma once
// The code panel's two-state check box: a small themed button face with a
// code symbol (a dot between two brackets) instead of a title. The face is
// drawn into an offscreen image first, darkened when pressed, and placed at
// 0.6 opacity when the cell is disabled.

#include "platform/Geometry.h"
#include "platform/ui/Cell.h"

#include <vector>

class DLCodeUpCheckBoxCell : public platform::ui::Cell {
public:
    DLCodeUpCheckBoxCell();
    std::unique_ptr<Cell> copy() const override;

    // The symbol in a rectangle (y up): the dot's oval rect and the three
    // bracket polylines, for the state.
    struct Symbol {
        platform::Rect dot;
        std::vector<std::vector<platform::Point>> brackets;
    };
    static Symbol symbolInRect(const platform::Rect& frame, bool on);
    // The face's outline rect for a cell frame.
    static platform::Rect faceRect(const platform::Rect& cellFrame);
    // The opacity the face is placed with.
    static double opacityForEnabled(bool enabled) { return enabled ? 1.0 : 0.6; }

    // Draws the face (the whole appearance) into Context::current().
    void drawWithFrame(const platform::Rect& frame, platform::ui::View& controlView) override;
    void drawInteriorWithFrame(const platform::Rect& frame, platform::ui::View& controlView) override;

    // Draws the face into the current context at the origin: the image the
    // cell places (tests read its pixels). y up, size of the frame.
    void drawFace(const platform::Rect& frame) const;
};
