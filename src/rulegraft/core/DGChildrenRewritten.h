#pragma once
// Rebuilding a container whose children a coded walk rewrote.

#include "rulegraft/core/DGContainers.h"

// The sequence or node with each child replaced by what
// `rewrite(child, key)` answers (`key`: the pair's key of a node's child,
// null for a sequence's element), a child answered none staying as it is;
// none when every child stays, and for a leaf. Nothing is built and no
// reference taken before the first child that changes: a walk of a large
// tree that changes little costs no copy of what it leaves.
template <class Rewrite>
DGTreeRef DGContainerWithChildrenRewritten(const DGTree* tree, Rewrite&& rewrite)
{
    if (tree->kind() == DGTreeClass::Kind::Sequence) {
        const auto* sequence = static_cast<const DGSequence*>(tree);
        const std::size_t count = sequence->count();
        for (std::size_t i = 0; i < count; ++i) {
            DGTreeRef changed = rewrite(sequence->at(std::int64_t(i)), static_cast<const DGKey*>(nullptr));
            if (!changed)
                continue;
            return DGSequence::createWithCount(count, [&](std::size_t k) -> DGTreeRef {
                const DGTree* element = sequence->at(std::int64_t(k));
                if (k == i)
                    return std::move(changed);
                DGTreeRef next = k < i ? DGTreeRef() : rewrite(element, static_cast<const DGKey*>(nullptr));
                return next ? std::move(next) : DGTreeRef::retain(element);
            });
        }
        return DGTreeRef();
    }
    if (tree->kind() != DGTreeClass::Kind::Node)
        return DGTreeRef();
    const auto* node = static_cast<const DGNode*>(tree);
    const std::size_t count = node->count();
    for (std::size_t i = 0; i < count; ++i) {
        DGTreeRef changed = rewrite(node->pairAt(i).child, &node->pairAt(i).key);
        if (!changed)
            continue;
        return DGNode::createWithCount(node->treeClass(), count, [&](std::size_t k, DGKey& key, DGTreeRef& child) {
            const DGNode::Pair& pair = node->pairAt(k);
            key = pair.key;
            DGTreeRef next = k == i ? std::move(changed) : k < i ? DGTreeRef() : rewrite(pair.child, &pair.key);
            child = next ? std::move(next) : DGTreeRef::retain(pair.child);
        });
    }
    return DGTreeRef();
}
