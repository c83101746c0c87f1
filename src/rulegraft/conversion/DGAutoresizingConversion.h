#pragma once
// How graphics and Bézier points follow the resizing of their frame or
// group, as rule-engine trees.
//
// Autoresizing {identifier, name: of the governing frame or group;
// rectangle: its numeric Rectangle (where generated code places it);
// onlyMoves; flexibles: Springs {x, y: SpringAxis {position, dimension,
// remainder}}}, `dimension` left out when the graphic only moves. Which
// frame or group governs, and whether resizing reaches through a group at
// all, are the model's answers (DLGraphic::autoresizingGraphic,
// DLGroup::affectsResizing); here they become the node, or none when nothing
// moves the graphic at run time.

#include "rulegraft/core/DGConversion.h"

#include <QtGlobal>

#include <memory>
#include <vector>

class DLBezier;
class DLGraphic;
class DLRectangularGraphic;

// The graphic's Autoresizing node, or none.
DGTreeRef DGAutoresizingTree(const DLRectangularGraphic& graphic);
// The Springs node of the graphic inside the governing graphic.
DGTreeRef DGSpringsTree(const DLRectangularGraphic& graphic, const DLRectangularGraphic& governor, bool onlyMoves);
// The Autoresizing node of one point of a Bézier graphic, by the frame that
// holds the point and the point's own alignments (only moving); none without
// a Bézier graphic, without a frame, or under a group resizing does not reach.
DGTreeRef DGPointAutoresizingTree(const DLBezier* bezier, qint64 index, qint64 contour);

// The same for every point of one Bézier graphic: the group's frames are
// ordered once, and points that follow the same frame with the same
// alignments share one node.
class DGPointAutoresizing {
public:
    explicit DGPointAutoresizing(const DLBezier* bezier);
    DGTreeRef treeOfPoint(qint64 index, qint64 contour);

private:
    struct Entry {
        const void* frame;
        qint64 horizontal;
        qint64 vertical;
        DGTreeRef tree;
    };
    const DLBezier* m_bezier;
    std::vector<std::shared_ptr<DLGraphic>> m_orderedFrames;
    std::vector<Entry> m_made;
};
