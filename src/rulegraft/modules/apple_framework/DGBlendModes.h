#pragma once
// The 28 blend modes of Core Graphics as generated code names them: each
// row a number (as the document model stores a graphic's blend mode) and a
// name; the abstract node of a row is of the type "BlendMode" followed by
// the name (BlendModeMultiply). Built once per process, on first use, by
// whichever thread asks first; read-only after that.

#include "rulegraft/core/DGRule.h"

#include <QString>

#include <functional>

// Makes the rule of one row from its abstract node, number and name.
using DGBlendModeRuleMaker = std::function<DGRulePtr(DGTreeRef node, int number, const QString& name)>;

// One rule per row, in ascending order of number (a maker's null result is
// left out). The first call builds the table and registers the node types.
DGRuleList DGBlendModeRules(const DGBlendModeRuleMaker& maker);

// How many times the table has been built in this process (for tests: once
// at most, however many threads asked at the same moment).
int DGBlendModeTableBuildCount();
