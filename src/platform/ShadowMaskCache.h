#pragma once
// Finished shadow masks kept for the next drawing of the same thing.
//
// A shadow costs drawing its object twice more (once to learn where its ink
// lies, once into a coverage surface) and a blur, where compositing the
// finished mask costs a fraction of that. Tiles are drawn again and again
// with the same drawings at the same transform, so each drawing thread
// keeps the masks it made, under a key that names everything a mask is
// made from: the drawing (a name its caller guarantees stands for the same
// path, paint and line settings under the transform it was named under),
// the device transform, the clip's device extents, the shadow's offset and
// blur, and the context's alpha, blend mode, antialiasing, interpolation
// and pattern phase. A mask found under an equal key is byte for byte the
// one the drawing would make again.
//
// Bounded by bytes: the least recently used masks go first.

#include <QtGlobal>

#include <cstddef>
#include <list>
#include <unordered_map>
#include <vector>

namespace platform {

// Everything a shadow's mask depends on. Doubles compare by value, so a key
// holding a NaN never meets another.
struct ShadowMaskKey {
    quint64 source = 0;  // names the drawing
    int part = 0;        // which of the named drawing's shadowed drawings
    double scale = 1;    // the display scale it is drawn at
    double namedCtm[6] = {1, 0, 0, 1, 0, 0};  // the transform it was named under
    double ctm[6] = {1, 0, 0, 1, 0, 0};       // the transform it is drawn under
    int clipX = 0, clipY = 0, clipWidth = 0, clipHeight = 0;  // device pixels
    double offsetX = 0, offsetY = 0, blur = 0;
    double alpha = 1;
    int blend = 0;
    bool antialias = true;
    int interpolation = 0;
    double phaseX = 0, phaseY = 0;

    friend bool operator==(const ShadowMaskKey& a, const ShadowMaskKey& b);
};

struct ShadowMaskKeyHash {
    size_t operator()(const ShadowMaskKey& key) const;
};

// A finished mask: 8-bit coverage of the shadow colour (global alpha
// included where the shadow is composited alone), its first pixel at device
// pixel (x, y), one mask pixel a device pixel. `objectOnly`: the shadow
// cannot reach the clip, the object is drawn alone.
struct ShadowMask {
    bool objectOnly = false;
    int x = 0, y = 0, width = 0, height = 0, stride = 0;
    std::vector<unsigned char> bytes;
};

class ShadowMaskCache {
public:
    // What one drawing thread keeps by default.
    static constexpr size_t kDefaultByteLimit = size_t(8) << 20;

    explicit ShadowMaskCache(size_t byteLimit = kDefaultByteLimit) : m_byteLimit(byteLimit) {}
    ShadowMaskCache(const ShadowMaskCache&) = delete;
    ShadowMaskCache& operator=(const ShadowMaskCache&) = delete;

    // The calling thread's cache (contexts draw on one thread at a time).
    static ShadowMaskCache& onThisThread();

    // The mask kept under the key, now the most recently used; null when
    // none. Valid until the next insert, clear or limit change.
    const ShadowMask* find(const ShadowMaskKey& key);
    // Keeps the mask (replacing one under the same key), dropping the least
    // recently used ones past the limit. A mask larger than the whole limit
    // is not kept.
    void insert(const ShadowMaskKey& key, ShadowMask mask);
    void clear();

    void setByteLimit(size_t bytes);
    size_t byteLimit() const { return m_byteLimit; }
    // What the kept masks cost (their pixels and bookkeeping).
    size_t bytes() const { return m_bytes; }
    size_t count() const { return m_entries.size(); }
    // Masks found since the cache was made.
    quint64 hits() const { return m_hits; }

    static size_t costOf(const ShadowMask& mask);

private:
    using Entry = std::pair<ShadowMaskKey, ShadowMask>;
    void evictTo(size_t limit);

    size_t m_byteLimit;
    size_t m_bytes = 0;
    quint64 m_hits = 0;
    std::list<Entry> m_entries;  // most recently used first
    std::unordered_map<ShadowMaskKey, std::list<Entry>::iterator, ShadowMaskKeyHash> m_index;
};

} // namespace platform
