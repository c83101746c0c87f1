#pragma once
// What the design-document module tests share beyond the input trees: the
// Apple drawing kit's helpers, a run of chosen modules under a target's
// design configuration, and comparisons of trees made flat.

#include "rulegraft/modules/AppleDrawingRun.h"
#include "rulegraft/modules/design_documents/DesignTrees.h"

#include <cstdint>
#include <string>
#include <vector>

namespace designtrees {

using appledrawing::appleChild;
using appledrawing::appleDrawingFlat;
using appledrawing::appleDrawingText;
using appledrawing::appleFound;

inline ModuleRun designRun(std::uint64_t target, QStringList modules)
{
    return ModuleRun::withModules(modules, {}, designConfiguration(target));
}

// The tree, made flat, equals the rule-syntax expectation made flat.
inline void expectFlatTree(const DGTree* tree, const char* wanted, const std::string& what)
{
    const DGTreeRef expected = ruleTree(QString::fromUtf8(wanted));
    ASSERT_TRUE(expected) << what;
    EXPECT_TRUE(DGTree::equal(appleDrawingFlat(tree), appleDrawingFlat(expected.get())))
        << what << "\ngave: " << appleDrawingText(appleDrawingFlat(tree)) << "\nwanted: " << appleDrawingText(appleDrawingFlat(expected.get()));
}

// The types of a list's elements, in order (a single tree as one).
inline std::vector<std::string> flatTypes(const DGTree* list)
{
    std::vector<std::string> types;
    const DGTreeRef flat = appleDrawingFlat(list);
    if (!flat)
        return types;
    for (const DGTree* element : *flat->asSequence())
        types.push_back(element->treeClass()->type().toStdString());
    return types;
}

} // namespace designtrees
