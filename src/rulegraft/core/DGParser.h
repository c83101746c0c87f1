#pragma once
// The template language of rule modules: a line of target code with holes.
//
//   "~"              a ParserPlaceholder node (filled later by replacePlaceholder)
//   "#"              nothing; ends the run before it ("$identifier#Rect")
//   "$name"          a binding placeholder named by the longest run of letters
//                    and digits (any script) after the "$"; a "$" not followed
//                    by one is dropped
//   a line feed      a NewLine node (the printer's line break)
//   any other run    a string leaf, every "_" standing for a space
//
// No pieces give the null leaf, one piece gives itself, several a sequence.

#include "rulegraft/core/DGContainers.h"

#include <QString>

class DGParser {
public:
    DGParser() = delete;

    static DGTreeRef treeFromString(const QString& text);

    // The tree with every ParserPlaceholder node replaced by the replacement
    // (the discard marker removes them; none is logged and becomes the null
    // leaf); the tree itself when it holds none. The replacement must not
    // hold a placeholder itself: the rewriter would rewrite it again until
    // its budget runs out.
    static DGTreeRef replacePlaceholder(const DGTree* tree, DGTreeRef replacement);

    // The empty ParserPlaceholder node.
    static DGTreeRef placeholder();
};
