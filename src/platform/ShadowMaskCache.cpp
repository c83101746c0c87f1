/*
 * Finds finished masks by key through a hash index into a list ordered by use, and keeps a running
 * byte total. A lookup moves its entry to the front, so eviction takes from the back. Insertion
 * and eviction both price a mask with costOf, which must give the same figure each time for the
 * total to hold.
 */
#include "platform/ShadowMaskCache.h"

#include <functional>

namespace platform {

// A field added to the key must be compared here, or masks of different drawings would be mixed
// up.
bool operator==(const ShadowMaskKey& a, const ShadowMaskKey& b)
{
    for (int i = 0; i < 6; ++i)
        if (!(a.ctm[i] == b.ctm[i]) || !(a.namedCtm[i] == b.namedCtm[i]))
            return false;
    return a.source == b.source && a.part == b.part && a.scale == b.scale && a.clipX == b.clipX &&
        a.clipY == b.clipY && a.clipWidth == b.clipWidth && a.clipHeight == b.clipHeight &&
        a.offsetX == b.offsetX && a.offsetY == b.offsetY && a.blur == b.blur && a.alpha == b.alpha &&
        a.blend == b.blend && a.antialias == b.antialias && a.interpolation == b.interpolation && a.phaseX == b.phaseX && a.phaseY == b.phaseY;
}

// Hashes only fields that operator== compares, so that equal keys hash alike.
size_t ShadowMaskKeyHash::operator()(const ShadowMaskKey& key) const
{
    size_t h = std::hash<quint64>()(key.source);
    const auto mix = [&h](size_t v) { h ^= v + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2); };
    // +0.0 for −0.0, which compare equal.
    const auto number = [&mix](double v) { mix(std::hash<double>()(v == 0 ? 0.0 : v)); };
    mix(std::hash<int>()(key.part));
    number(key.scale);
    for (double v : key.ctm)
        number(v);
    for (double v : key.namedCtm)
        number(v);
    for (int v : {key.clipX, key.clipY, key.clipWidth, key.clipHeight, key.blend, int(key.antialias), key.interpolation})
        mix(std::hash<int>()(v));
    for (double v : {key.offsetX, key.offsetY, key.blur, key.alpha, key.phaseX, key.phaseY})
        number(v);
    return h;
}

ShadowMaskCache& ShadowMaskCache::onThisThread()
{
    thread_local ShadowMaskCache cache;
    return cache;
}

size_t ShadowMaskCache::costOf(const ShadowMask& mask)
{
    // The pixels, the entry and its place in the index.
    return mask.bytes.capacity() + sizeof(Entry) + 4 * sizeof(void*);
}

const ShadowMask* ShadowMaskCache::find(const ShadowMaskKey& key)
{
    const auto found = m_index.find(key);
    if (found == m_index.end())
        return nullptr;
    // Splicing relinks the node without copying, so the iterator in the index stays valid.
    m_entries.splice(m_entries.begin(), m_entries, found->second);
    ++m_hits;
    return &found->second->second;
}

void ShadowMaskCache::insert(const ShadowMaskKey& key, ShadowMask mask)
{
    // The old mask goes even when the new one proves too large to keep.
    if (const auto found = m_index.find(key); found != m_index.end()) {
        m_bytes -= costOf(found->second->second);
        m_entries.erase(found->second);
        m_index.erase(found);
    }
    mask.bytes.shrink_to_fit();
    const size_t cost = costOf(mask);
    if (cost > m_byteLimit)
        return;
    // With a limit of 100, a cost of 30 and 90 held, this evicts to 70 or less; the check above
    // keeps the subtraction from wrapping.
    evictTo(m_byteLimit - cost);
    m_entries.emplace_front(key, std::move(mask));
    m_index.emplace(key, m_entries.begin());
    m_bytes += cost;
}

void ShadowMaskCache::clear()
{
    m_index.clear();
    m_entries.clear();
    m_bytes = 0;
}

void ShadowMaskCache::setByteLimit(size_t bytes)
{
    m_byteLimit = bytes;
    evictTo(bytes);
}

void ShadowMaskCache::evictTo(size_t limit)
{
    while (m_bytes > limit && !m_entries.empty()) {
        m_bytes -= costOf(m_entries.back().second);
        // The key is read from the entry itself, so this precedes the pop.
        m_index.erase(m_entries.back().first);
        m_entries.pop_back();
    }
}

} // namespace platform
