#include "rulegraft/DGConversionCache.h"

#include <unordered_map>

namespace {

// Most buckets an idle thread's empty cache keeps (8 bytes each).
constexpr std::size_t dgKeptBucketsLimit = std::size_t(1) << 16;

struct DGConversionCacheState {
    int depth = 0;
    std::unordered_map<platform::ObjectKey, DGTreeRef> trees;
};

DGConversionCacheState& conversionCacheState()
{
    thread_local DGConversionCacheState state;
    return state;
}

} // namespace

DGConversionCache::Scope::Scope() { ++conversionCacheState().depth; }

DGConversionCache::Scope::~Scope()
{
    DGConversionCacheState& state = conversionCacheState();
    if (--state.depth == 0) {
        // Released outside the map: freeing a tree must not find the map
        // half cleared.
        std::unordered_map<platform::ObjectKey, DGTreeRef> trees;
        trees.swap(state.trees);
        trees.clear();
        // The emptied table keeps its buckets for the next conversion, which
        // then stores its trees without growing the table step by step
        // (unless that is huge: a thread keeps no large table for good).
        if (state.depth == 0 && state.trees.empty() && trees.bucket_count() <= dgKeptBucketsLimit)
            state.trees.swap(trees);
    }
}

bool DGConversionCache::isActive() { return conversionCacheState().depth > 0; }

DGTreeRef DGConversionCache::cache(platform::ObjectKey key, const std::function<DGTreeRef()>& block)
{
    DGConversionCacheState& state = conversionCacheState();
    if (state.depth <= 0)
        return block();
    if (const auto found = state.trees.find(key); found != state.trees.end())
        return found->second;
    // The block may convert (and cache) other objects, so no iterator is
    // held across it; when it stored a tree for this very key, that one
    // stays, so every occurrence still shares one tree.
    DGTreeRef tree = block();
    return state.trees.try_emplace(key, std::move(tree)).first->second;
}

std::size_t DGConversionCache::count() { return conversionCacheState().trees.size(); }
