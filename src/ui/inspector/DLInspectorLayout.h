#pragma once
// The inspector column's layout as a pure function: the shown section views,
// in order, with what each one says of itself (box title, active, toggle
// header, desired height) give every view's frame in the flipped document
// view, its alpha, its box bookkeeping (separator, last of its box, how far
// its box extends below it, the box's height) and the column's height.
//
// Rules:
//   - a box is a run of consecutive views with one title; the first view of
//     every box but the first draws a separator;
//   - the last active view of a box is `isLastInBox`; when it draws no
//     separator it is 12 points taller than it asks;
//   - a view that follows an active toggle header (the previous active view)
//     and draws no separator overlaps it by 4 points;
//   - an inactive view has alpha 0, sits at the running position and takes
//     no room;
//   - a box whose active toggle header is closed shows only that header: the
//     rest of the box counts as inactive;
//   - the column's height is the sum of the active views' heights less their
//     overlaps.

#include "platform/Geometry.h"

#include <QString>

#include <vector>

struct DLInspectorLayoutItem {
    QString boxTitle;
    bool isActive = true;
    bool isCollapsibleHeader = false;
    double desiredHeight = 0;
    bool isBoxOpen = true;  // a toggle header: whether its box shows the sections below it
};

struct DLInspectorLayoutPlacement {
    platform::Rect frame;  // y down from the top of the document view
    double alpha = 1;
    bool drawSeparator = false;
    bool isLastInBox = false;
    double offset = 0;     // height of the active views below it in its box
    double boxHeight = 0;  // height of its whole box
};

struct DLInspectorLayoutResult {
    std::vector<DLInspectorLayoutPlacement> placements;  // one per item, same order
    double height = 0;
};

inline constexpr double kDLInspectorColumnWidth = 260;
inline constexpr double kDLInspectorLastInBoxExtra = 12;
inline constexpr double kDLInspectorHeaderOverlap = 4;
// Fixed right and top margins under the flipped document view.
inline constexpr unsigned kDLInspectorViewAutoresizingMask = 36;

DLInspectorLayoutResult DLInspectorLayout(const std::vector<DLInspectorLayoutItem>& items,
                                          double width = kDLInspectorColumnWidth);
