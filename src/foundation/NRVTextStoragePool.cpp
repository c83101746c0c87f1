/*
 * Keeps laid-out texts for reuse in a process-wide map from key to idle layouts. Borrowing moves a
 * layout out of the map, or builds one when the key has none idle; returning moves it back in
 * under the key. A layout on loan is therefore unknown to the pool and is not counted. The lock
 * guards the map, the running total and the limit, and is not held while a layout is built or
 * used. When the total has reached the limit, the next return empties the map first.
 */
#include "foundation/NRVTextStoragePool.h"

#include <cmath>
#include <cstdint>
#include <mutex>
#include <unordered_map>
#include <vector>

using platform::TextLayout;

namespace {

// A double truncated toward zero into 64 bits; values a 64-bit integer
// cannot hold (and NaN) give 0 instead of undefined behaviour.
uint64_t truncatedBits(double value)
{
    if (!std::isfinite(value))
        return 0;
    if (value >= 0 && value < 18446744073709551616.0)
        return uint64_t(value);
    // Converting a negative double straight to an unsigned type is undefined, so it goes through
    // int64_t and wraps: -1.5 becomes -1 and then 2^64 - 1.
    if (value < 0 && value > -9223372036854775808.0)
        return uint64_t(int64_t(value));
    return 0;
}

std::unique_ptr<TextLayout> prepareLayout(const NRVTextStoragePoolKey& key)
{
    platform::ParagraphStyle style;
    style.alignment = key.textAlignment();
    style.lineBreakMode = key.lineBreakMode();
    auto layout = std::make_unique<TextLayout>(key.text(), key.font(), key.color(),
                                               style, key.size().width);
    // Its lines now, so that a borrower finds them (laid out, or known from
    // an earlier layout of the same text on this thread).
    layout->lineFragments();
    return layout;
}

struct Pool {
    std::recursive_mutex lock;
    std::unordered_map<NRVTextStoragePoolKey, std::vector<std::unique_ptr<TextLayout>>, NRVTextStoragePoolKeyHash>
        idle;
    // Equals the sum of the list sizes in idle; each edit of the map must adjust it under the same
    // lock.
    size_t idleTotal = 0;
    size_t idleLimit = 4096;
};

Pool& pool()
{
    // Never destroyed: rendering threads may still return layouts while the
    // process exits.
    static Pool* instance = new Pool;
    return *instance;
}

} // namespace

NRVTextStoragePoolKey::NRVTextStoragePoolKey(const QString& text, const platform::Color& color,
                                             const platform::Font& font, platform::TextAlignment textAlignment,
                                             platform::LineBreakMode lineBreakMode, platform::Size size)
    : m_text(text), m_color(color), m_font(font), m_textAlignment(textAlignment), m_lineBreakMode(lineBreakMode),
      m_size(size)
{
}

NRVTextStoragePoolKey NRVTextStoragePoolKey::poolKeyForText(const QString& text, const platform::Color& color,
                                                            const platform::Font& font,
                                                            platform::TextAlignment textAlignment,
                                                            platform::LineBreakMode lineBreakMode, platform::Size size)
{
    return NRVTextStoragePoolKey(text, color, font, textAlignment, lineBreakMode, size);
}

// A NaN width or height makes a key unequal even to itself, so borrowing with it always builds a
// new layout.
bool NRVTextStoragePoolKey::isEqual(const NRVTextStoragePoolKey& other) const
{
    // Sizes compare exactly: only the same box finds the same prepared layout.
    return m_size.width == other.m_size.width && m_size.height == other.m_size.height &&
           m_textAlignment == other.m_textAlignment && m_lineBreakMode == other.m_lineBreakMode &&
           m_text == other.m_text && m_font == other.m_font && m_color == other.m_color;
}

size_t NRVTextStoragePoolKey::hash() const
{
    // Equal keys must hash equally, but the reverse need not hold: widths 120.2 and 120.7 both
    // contribute 120, and isEqual tells them apart.
    uint64_t h = uint64_t(qHash(m_text)) ^ uint64_t(m_font.hash()) ^ uint64_t(int(m_textAlignment)) ^
                 uint64_t(int(m_lineBreakMode)) ^ truncatedBits(m_size.width);
    if (std::isfinite(m_size.height))
        h ^= truncatedBits(m_size.height);
    return size_t(h);
}

std::unique_ptr<TextLayout> NRVTextStoragePool::borrowTextStorageWithKey(const NRVTextStoragePoolKey& key)
{
    Pool& p = pool();
    {
        std::lock_guard guard(p.lock);
        auto it = p.idle.find(key);
        if (it != p.idle.end() && !it->second.empty()) {
            // The first idle layout of the key; the key goes when it was the last.
            std::unique_ptr<TextLayout> layout = std::move(it->second.front());
            // The moved-from slot is now null and must go, or a later borrower would receive a
            // null layout.
            it->second.erase(it->second.begin());
            if (it->second.empty())
                p.idle.erase(it);
            --p.idleTotal;
            return layout;
        }
    }
    // Reached with the lock released. Two threads that miss on the same key each build a layout,
    // and both can be kept once returned.
    return prepareLayout(key);
}

// The key must be the one the layout was borrowed with. This is not checked, and a different key
// would lend the wrong text to a later borrower.
void NRVTextStoragePool::returnTextStorage(std::unique_ptr<TextLayout> layout, const NRVTextStoragePoolKey& key)
{
    if (!layout)
        return;
    Pool& p = pool();
    // Layouts dropped by trimming are destroyed outside the lock.
    std::unordered_map<NRVTextStoragePoolKey, std::vector<std::unique_ptr<TextLayout>>, NRVTextStoragePoolKeyHash>
        dropped;
    // Declared after dropped and so destroyed before it, which releases the lock before the old
    // layouts are freed.
    std::lock_guard guard(p.lock);
    // Tested before adding: with 4096 idle and the default limit, all 4096 go and the returned
    // layout alone remains. A limit of 0 therefore still keeps one.
    if (p.idleTotal >= p.idleLimit) {
        dropped.swap(p.idle);
        p.idleTotal = 0;
    }
    p.idle[key].push_back(std::move(layout));
    ++p.idleTotal;
}

void NRVTextStoragePool::useTextStorageWithWithText(const QString& text, const platform::Color& color,
                                                    const platform::Font& font, platform::TextAlignment textAlignment,
                                                    platform::LineBreakMode lineBreakMode, platform::Size size,
                                                    const Block& block)
{
    const NRVTextStoragePoolKey key(text, color, font, textAlignment, lineBreakMode, size);
    std::unique_ptr<TextLayout> layout = borrowTextStorageWithKey(key);
    // Without a block the layout is still borrowed and returned, which leaves it idle for the next
    // caller.
    if (block)
        block(*layout);
    returnTextStorage(std::move(layout), key);
}

size_t NRVTextStoragePool::idleCountForKey(const NRVTextStoragePoolKey& key)
{
    Pool& p = pool();
    std::lock_guard guard(p.lock);
    auto it = p.idle.find(key);
    return it == p.idle.end() ? 0 : it->second.size();
}

size_t NRVTextStoragePool::idleCount()
{
    Pool& p = pool();
    std::lock_guard guard(p.lock);
    return p.idleTotal;
}

void NRVTextStoragePool::removeAllIdleTextStorages()
{
    Pool& p = pool();
    std::unordered_map<NRVTextStoragePoolKey, std::vector<std::unique_ptr<TextLayout>>, NRVTextStoragePoolKeyHash>
        dropped;
    std::lock_guard guard(p.lock);
    dropped.swap(p.idle);
    p.idleTotal = 0;
}

void NRVTextStoragePool::setIdleLimit(size_t limit)
{
    Pool& p = pool();
    std::lock_guard guard(p.lock);
    // Drops nothing by itself: with 500 idle and a new limit of 100, the 500 stay until the next
    // return, which clears them and leaves one.
    p.idleLimit = limit;
}
