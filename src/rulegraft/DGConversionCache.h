#pragma once
// Converts each model object once per conversion.
//
// Within one conversion (perform), an object that occurs many times (a
// library item used by many graphics) converts itself through cache(), with
// itself as key, so every occurrence yields the very same tree. The cache is
// emptied when the outermost perform ends, so it never outlives one
// conversion.
//
// Keys are the objects' serial keys (never addresses, which a freed object
// hands on to the next), so the cache holds no object alive; the trees are
// held. Each thread has its own cache and depth: generations on different
// threads never see each other's trees.

#include "rulegraft/core/DGConversion.h"

#include "platform/Object.h"
#include "platform/ObjectKey.h"

#include <cstddef>
#include <functional>
#include <utility>

class DGConversionCache {
public:
    // One perform in progress on this thread for its lifetime (the outermost
    // one empties the cache when it ends, also when the block throws).
    class Scope {
    public:
        Scope();
        ~Scope();
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;
    };

    // Whether a perform is in progress on this thread.
    static bool isActive();
    // Runs the block inside a conversion.
    template <class Block>
    static void perform(Block&& block)
    {
        Scope scope;
        std::forward<Block>(block)();
    }
    // The object's tree (DGConvertToTree), converted inside a conversion.
    template <class T>
    static DGTreeRef convert(const T& object)
    {
        DGTreeRef tree;
        perform([&] { tree = DGConvertToTree(object); });
        return tree;
    }

    // While active: the tree stored for the key, else the block's tree,
    // stored under the key (a none included). While not active: the block's
    // tree, nothing stored.
    static DGTreeRef cache(platform::ObjectKey key, const std::function<DGTreeRef()>& block);
    static DGTreeRef cache(const platform::Object& key, const std::function<DGTreeRef()>& block)
    {
        return cache(key.objectKey(), block);
    }

    // The number of trees this thread's cache holds.
    static std::size_t count();
};
