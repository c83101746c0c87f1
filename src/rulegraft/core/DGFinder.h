#pragma once
// Searching a tree for the subtrees a pattern matches.

#include "rulegraft/core/DGContainers.h"

#include <vector>

// Finds, depth first and in pre-order (the tree itself first, then sequence
// elements in order, node children in pair order), the subtrees the pattern
// matches without bindings, until `limit` finds are made. Each find is the
// path from a child of the starting tree down to the match (when `path` is
// given; the starting tree's own match has the empty path) or the one-element
// list of the match.
using DGFind = std::vector<DGTreeRef>;
void DGFinderCollect(std::vector<DGFind>& results, const DGTree* pattern, const DGTree* tree, DGFind* path,
                     std::size_t limit);

// The node types anywhere in `tree` (the tree itself included), sorted, once
// the rewrite run on this thread searches the same tree a second time; none
// at the first search and outside a run. A style class asks the same
// document tree for each of a dozen blend modes and the like: a type the
// tree lacks then ends the search at once. The run keeps the few latest
// trees it met alive, so their addresses stay theirs.
const std::vector<const DGTreeClass*>* DGRunNodeTypesOf(const DGTree* tree);
