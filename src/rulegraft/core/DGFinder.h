#pragma once
// Searching a tree for the subtrees a pattern matches.

#include "rulegraft/core/DGContainers.h"

#include <cstdint>
#include <memory>
#include <span>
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

// Calls `visit` with every node of the tree (the tree itself included) whose
// class bits share one of `classBits`, in the finder's pre-order, passing by
// every subtree without them; stops as soon as `visit` answers NO. For the
// coded rules that gather the nodes of a few classes from a large tree in
// one walk instead of a containment search per class.
template <class Visit>
void DGForEachNodeWithClassBits(const DGTree* tree, std::uint64_t classBits, Visit&& visit)
{
    std::vector<const DGTree*> pending;
    if (tree)
        pending.push_back(tree);
    while (!pending.empty()) {
        const DGTree* next = pending.back();
        pending.pop_back();
        if (!(next->classBits() & classBits))
            continue;
        if (next->kind() == DGTreeClass::Kind::Sequence) {
            const auto* sequence = static_cast<const DGSequence*>(next);
            for (std::size_t i = sequence->count(); i-- > 0;)
                pending.push_back(sequence->at(std::int64_t(i)));
        } else if (next->kind() == DGTreeClass::Kind::Node) {
            const auto* node = static_cast<const DGNode*>(next);
            if (!visit(node))
                return;
            for (std::size_t i = node->count(); i-- > 0;)
                pending.push_back(node->pairAt(i).child);
        }
    }
}

// Every node anywhere in a tree (the tree itself included), once for each
// place it stands, grouped by class. Order within a class is not kept: it
// answers how many nodes of a class match a pattern, not where.
class DGTreeNodeIndex {
public:
    // Indexes the tree (one walk).
    explicit DGTreeNodeIndex(const DGTree* tree);
    // The nodes of exactly this class (empty when the tree has none).
    std::span<const DGTree* const> nodesOfClass(const DGTreeClass* nodeClass) const
    {
        const std::uint32_t index = nodeClass->index();
        if (index + 1 >= m_starts.size())
            return {};
        return std::span<const DGTree* const>(m_nodes.get() + m_starts[index], m_starts[index + 1] - m_starts[index]);
    }

private:
    // Grouped by class; not cleared before it is filled (a large tree's
    // hundreds of thousands of places).
    std::unique_ptr<const DGTree*[]> m_nodes;
    // By class index: where the class's nodes start in m_nodes (one more
    // entry than the highest class index present).
    std::vector<std::uint32_t> m_starts;
};

// The index of `tree`'s nodes, once the rewrite run on this thread searches
// the same tree a second time; none at the first search and outside a run.
// A style class asks the same document tree for each of a dozen blend modes
// and the like: the search then tests only the nodes of the pattern's
// classes. The run keeps the few latest trees it met alive, so their
// addresses stay theirs.
const DGTreeNodeIndex* DGRunNodeIndexOf(const DGTree* tree);
