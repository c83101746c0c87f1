#pragma once
// Shortened debugging texts of trees.

#include "rulegraft/core/DGTree.h"

// The tree's description, its entries left out (an indented "…" in their
// place) once the text passes about `maximumLength` characters: for logs of
// trees that may hold a whole document.
QString DGTreeDescriptionCut(const DGTree* tree, qsizetype maximumLength);
