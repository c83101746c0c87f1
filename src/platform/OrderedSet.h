#pragma once
// Insertion-ordered set: membership by hash, iteration in the order elements
// were first added. Used wherever output depends on "set order", so that it
// is deterministic. Removing one member is linear (the members after it move
// down); subtract() removes many in one pass.
//
// The members live once, in insertion order, beside their hashes; an
// open-addressed table of positions answers membership. Sets of thousands of
// graphics are built and dropped on every code generation: a node allocated
// per member (as a node-based hash set makes) would scatter them over the
// heap and leave the allocator thousands of small blocks to sort out.

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <vector>

namespace platform {

template <class T, class Hash = std::hash<T>, class Eq = std::equal_to<T>>
class OrderedSet {
public:
    using value_type = T;
    using const_iterator = typename std::vector<T>::const_iterator;

    OrderedSet() = default;
    OrderedSet(std::initializer_list<T> items)
    {
        for (const T& t : items)
            insert(t);
    }
    template <class It>
    OrderedSet(It first, It last)
    {
        for (; first != last; ++first)
            insert(*first);
    }

    // True when added (false when already present; the position is kept).
    bool insert(const T& value)
    {
        const std::size_t hash = Hash()(value);
        if (find(value, hash) != npos)
            return false;
        if ((m_items.size() + 1) * 2 > m_slots.size())
            rebuildSlots(m_items.size() + 1);
        m_items.push_back(value);
        m_hashes.push_back(hash);
        place(m_items.size() - 1);
        return true;
    }
    bool remove(const T& value)
    {
        const std::size_t slot = findSlot(value, Hash()(value));
        if (slot == npos)
            return false;
        const std::uint32_t removed = m_slots[slot];
        freeSlot(slot);
        m_items.erase(m_items.begin() + std::ptrdiff_t(removed - 1));
        m_hashes.erase(m_hashes.begin() + std::ptrdiff_t(removed - 1));
        // The members after it moved down by one place (branch-free, so
        // that the pass over the table is vectorised).
        if (removed <= m_items.size())
            for (std::uint32_t& entry : m_slots)
                entry -= std::uint32_t(entry > removed);
        return true;
    }
    bool contains(const T& value) const { return find(value, Hash()(value)) != npos; }
    void clear()
    {
        m_items.clear();
        m_hashes.clear();
        m_slots.clear();
    }
    // Room for `count` members without growing again (until clear(); the
    // table never shrinks otherwise).
    void reserve(std::size_t count)
    {
        m_items.reserve(count);
        m_hashes.reserve(count);
        if (count * 2 > m_slots.size())
            rebuildSlots(count);
    }

    std::size_t size() const { return m_items.size(); }
    long long count() const { return (long long)m_items.size(); }
    bool isEmpty() const { return m_items.empty(); }
    bool empty() const { return m_items.empty(); }
    const T& at(std::size_t i) const { return m_items.at(i); }
    const T& first() const { return m_items.front(); }
    const T& last() const { return m_items.back(); }
    // Position in insertion order, or -1.
    long long indexOf(const T& value) const
    {
        const std::size_t position = find(value, Hash()(value));
        return position == npos ? -1 : (long long)position;
    }
    const std::vector<T>& items() const { return m_items; }
    const_iterator begin() const { return m_items.begin(); }
    const_iterator end() const { return m_items.end(); }

    void unite(const OrderedSet& other)
    {
        for (const T& t : other)
            insert(t);
    }
    // Removes every member of `other` in one pass (removing them one by one
    // would renumber the table once per member).
    void subtract(const OrderedSet& other)
    {
        if (&other == this) {
            clear();
            return;
        }
        if (other.isEmpty())
            return;
        std::size_t kept = 0;
        for (std::size_t position = 0; position < m_items.size(); ++position) {
            if (other.contains(m_items[position]))
                continue;
            if (kept != position) {
                m_items[kept] = std::move(m_items[position]);
                m_hashes[kept] = m_hashes[position];
            }
            ++kept;
        }
        if (kept == m_items.size())
            return;
        m_items.erase(m_items.begin() + std::ptrdiff_t(kept), m_items.end());
        m_hashes.erase(m_hashes.begin() + std::ptrdiff_t(kept), m_hashes.end());
        refillSlots();
    }
    // Keeps this set's order.
    void intersect(const OrderedSet& other)
    {
        std::vector<T> keep;
        for (const T& t : m_items)
            if (other.contains(t))
                keep.push_back(t);
        clear();
        for (const T& t : keep)
            insert(t);
    }
    bool intersects(const OrderedSet& other) const
    {
        for (const T& t : m_items)
            if (other.contains(t))
                return true;
        return false;
    }
    bool isSubsetOf(const OrderedSet& other) const
    {
        for (const T& t : m_items)
            if (!other.contains(t))
                return false;
        return true;
    }

    // The most slots a lookup of a member walks (1 when every member sits in
    // its first slot): shows whether the hashes spread over the table.
    std::size_t longestProbe() const
    {
        const std::size_t mask = m_slots.size() - 1;
        std::size_t longest = 0;
        for (std::size_t slot = 0; slot < m_slots.size(); ++slot)
            if (m_slots[slot] != 0)
                longest = std::max(longest, ((slot - home(m_hashes[m_slots[slot] - 1])) & mask) + 1);
        return longest;
    }

    // Set equality: the same members in any order.
    friend bool operator==(const OrderedSet& a, const OrderedSet& b)
    {
        return a.size() == b.size() && a.isSubsetOf(b);
    }

private:
    static constexpr std::size_t npos = std::size_t(-1);

    // The first slot to probe: the top bits of the hash times an odd
    // constant (Fibonacci hashing). Every bit of the hash reaches the top of
    // the product, so hashes that differ only in their low bits (an
    // integer's own value) or only in their high bits both spread out.
    std::size_t home(std::size_t hash) const
    {
        return std::size_t((std::uint64_t(hash) * 0x9E3779B97F4A7C15ull) >> (64 - std::countr_zero(m_slots.size())));
    }
    // The slot holding the member equal to `value`, or npos.
    std::size_t findSlot(const T& value, std::size_t hash) const
    {
        if (m_slots.empty())
            return npos;
        const Eq eq;
        const std::size_t mask = m_slots.size() - 1;
        for (std::size_t slot = home(hash);; slot = (slot + 1) & mask) {
            const std::uint32_t entry = m_slots[slot];
            if (entry == 0)
                return npos;
            const std::size_t position = entry - 1;
            if (m_hashes[position] == hash && eq(m_items[position], value))
                return slot;
        }
    }
    // The position of the member equal to `value`, or npos.
    std::size_t find(const T& value, std::size_t hash) const
    {
        const std::size_t slot = findSlot(value, hash);
        return slot == npos ? npos : std::size_t(m_slots[slot] - 1);
    }
    // Empties `slot` and moves later entries of its run back into the gap
    // where their first slot allows, so that no lookup stops short at it.
    void freeSlot(std::size_t slot)
    {
        const std::size_t mask = m_slots.size() - 1;
        std::size_t gap = slot;
        for (std::size_t next = (gap + 1) & mask; m_slots[next] != 0; next = (next + 1) & mask) {
            // The entry at `next` may fill the gap unless its first slot lies
            // after the gap (cyclically, up to `next`).
            const std::size_t first = home(m_hashes[m_slots[next] - 1]);
            if (((next - first) & mask) >= ((next - gap) & mask)) {
                m_slots[gap] = m_slots[next];
                gap = next;
            }
        }
        m_slots[gap] = 0;
    }
    // Puts the member at `position` in the first free slot from its home.
    void place(std::size_t position)
    {
        const std::size_t mask = m_slots.size() - 1;
        std::size_t slot = home(m_hashes[position]);
        while (m_slots[slot] != 0)
            slot = (slot + 1) & mask;
        m_slots[slot] = std::uint32_t(position + 1);
    }
    // A table at most half full for `count` members, filled from the kept
    // hashes (the members are not hashed again).
    void rebuildSlots(std::size_t count)
    {
        std::size_t room = 16;
        while (room < count * 2)
            room *= 2;
        m_slots.resize(room);
        refillSlots();
    }
    // Places every member afresh in a table of the same size.
    void refillSlots()
    {
        std::fill(m_slots.begin(), m_slots.end(), 0);
        for (std::size_t position = 0; position < m_items.size(); ++position)
            place(position);
    }

    std::vector<T> m_items;
    // Each member's hash, beside it.
    std::vector<std::size_t> m_hashes;
    // 1 + a member's position, or 0 for a free slot.
    std::vector<std::uint32_t> m_slots;
};

} // namespace platform
