#pragma once
// Path models (DLPath) as rule-engine trees: BezierPath {subpaths:
// [BezierSubpath {identifier, points, isClosed}]}, every point as up to three
// nodes (EnteringHandleWithAutoresizing, PathPointWithAutoresizing,
// ExitingHandleWithAutoresizing {x, y, autoresizing}) in absolute
// coordinates of the owner's space, y pointing the way generated code draws.
//
// Every shape outline ends in such a node. A coordinate bound to a variable
// (Bézier graphics only) carries its provider's tree instead of the number.

#include "rulegraft/core/DGConversion.h"

#include <QtGlobal>

class DLPath;
class DLRectangularGraphic;

// The path's BezierPath node, owned by the graphic whose outline it is (or
// none: no offset, no flip, no resizing). A caller that has converted the
// owner's Autoresizing node already passes it in (ownerAutoresizing, none
// included) instead of having it worked out again.
DGTreeRef DGConvertPathToTree(const DLPath& path, const DLRectangularGraphic* owner,
                              const DGTreeRef* ownerAutoresizing = nullptr);
// A node of the class with exactly the keys x, y and autoresizing (none
// becomes the null leaf).
DGTreeRef DGPathPointNode(const DGTreeClass* nodeClass, DGTreeRef x, DGTreeRef y, DGTreeRef autoresizing);
