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

// Every node anywhere in a tree (the tree itself included), once for each
// place it stands, grouped by class. Order within a class is not kept: it
// answers how many nodes of a class match a pattern, not where.
class DGKnownSubtrees;
class DGTreeNodeIndex {
public:
    // A node with its class index.
    struct Entry {
        std::uint32_t classIndex;
        const DGTree* node;
    };
    // A subtree near the top (at most `recordedDepth` below the tree) of at
    // least `recordedSize` nodes, and the range of entries() holding them.
    struct Subtree {
        const DGTree* tree;
        std::uint32_t begin;
        std::uint32_t end;
    };
    static constexpr std::uint32_t recordedSize = 256;
    static constexpr std::uint32_t recordedDepth = 12;

    // Indexes the tree (one walk). A subtree near the top that `known` has
    // the nodes of (part of a tree indexed before) is not walked again.
    explicit DGTreeNodeIndex(const DGTree* tree, const DGKnownSubtrees* known = nullptr);
    // The nodes of exactly this class (empty when the tree has none).
    std::span<const DGTree* const> nodesOfClass(const DGTreeClass* nodeClass) const
    {
        const std::uint32_t index = nodeClass->index();
        if (index + 1 >= m_starts.size())
            return {};
        return std::span<const DGTree* const>(m_nodes.get() + m_starts[index], m_starts[index + 1] - m_starts[index]);
    }
    // Every node depth first, so that a subtree's nodes stand together.
    std::span<const Entry> entries() const { return m_entries; }
    std::span<const Subtree> subtrees() const { return m_subtrees; }

private:
    std::vector<Entry> m_entries;
    std::vector<Subtree> m_subtrees;
    // Grouped by class; not cleared before it is filled (a large tree's
    // hundreds of thousands of places).
    std::unique_ptr<const DGTree*[]> m_nodes;
    // By class index: where the class's nodes start in m_nodes (one more
    // entry than the highest class index present).
    std::vector<std::uint32_t> m_starts;
};

// The recorded subtrees of some indexes, by address, with their nodes. The
// indexes' trees must stay alive (so every subtree address stays theirs)
// and the indexes too while the table is used.
class DGKnownSubtrees {
public:
    // Adds the index's subtrees (one known already keeps its entry).
    void add(const DGTreeNodeIndex& index);
    void clear();
    // The subtree's nodes; empty when it is not known.
    std::span<const DGTreeNodeIndex::Entry> find(const DGTree* subtree) const
    {
        if (m_used == 0)
            return {};
        const std::size_t mask = m_slots.size() - 1;
        for (std::size_t i = slotOf(subtree) & mask;; i = (i + 1) & mask) {
            const Slot& slot = m_slots[i];
            if (slot.tree == subtree)
                return std::span<const DGTreeNodeIndex::Entry>(slot.begin, slot.count);
            if (!slot.tree)
                return {};
        }
    }

private:
    struct Slot {
        const DGTree* tree = nullptr;
        const DGTreeNodeIndex::Entry* begin = nullptr;
        std::size_t count = 0;
    };
    static std::size_t slotOf(const DGTree* tree)
    {
        return std::size_t((reinterpret_cast<std::uintptr_t>(tree) >> 4) * 0x9E3779B97F4A7C15ull >> 20);
    }
    void insert(const DGTree* tree, const DGTreeNodeIndex::Entry* begin, std::size_t count);
    std::vector<Slot> m_slots;
    std::size_t m_used = 0;
};

// The index of `tree`'s nodes, once the rewrite run on this thread searches
// the same tree a second time; none at the first search and outside a run.
// A style class asks the same document tree for each of a dozen blend modes
// and the like: the search then tests only the nodes of the pattern's
// classes. The run keeps the few latest trees it met alive, so their
// addresses stay theirs, and the indexes it made, within a budget of nodes:
// the trees a style class asks about share large parts (each canvas is a
// part of the desks, the class with its imports holds the class), which
// are walked once. The index is shared: a search keeps it while it reads it.
std::shared_ptr<const DGTreeNodeIndex> DGRunNodeIndexOf(const DGTree* tree);
