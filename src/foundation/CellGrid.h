#pragma once
// Square cells of a fixed size over the plane, found by hashing, for the
// neighbourhood queries of the boolean operations: looking at the few cells
// round a point costs the same however many points there are, where a list
// sorted along one axis grows with the points that share a strip.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace foundation {

// Cell coordinates (cx, cy) mapped to dense ids 0, 1, 2 … in the order they
// were first added, each with a range of positions [begin, end) its user
// may set.
class CellMap {
public:
    explicit CellMap(size_t expectedCells = 16)
    {
        size_t capacity = 16;
        while (capacity < 2 * expectedCells)
            capacity *= 2;
        m_slots.assign(capacity, Slot{});
        m_slotOfId.reserve(expectedCells);
    }

    // The cell a coordinate falls in, for cells 1 / cellsPerUnit wide (a
    // product is cheaper than a quotient, and as monotonic). Finite
    // coordinates only; cells beyond 32 bits (coordinates billions of cells
    // away) share the outermost ones: still correct, only slower.
    static int64_t cellOf(double v, double cellsPerUnit)
    {
        // Rounded down by hand: without SSE4.1 std::floor is a library call,
        // and this runs for every point and query.
        constexpr double kLimit = 2.0e9;
        const double c = std::clamp(v * cellsPerUnit, -kLimit, kLimit);
        const int64_t i = int64_t(c);
        return double(i) > c ? i - 1 : i;
    }

    struct Slot {
        int32_t cx = 0, cy = 0;
        int32_t id = -1;
        int32_t begin = 0, end = 0;
    };

    // The cell's slot, added (with a new id) when new. Slots move when the
    // map grows: keep none across an insert.
    Slot& insert(int64_t cx, int64_t cy)
    {
        if (2 * (m_slotOfId.size() + 1) > m_slots.size())
            grow();
        const size_t at = slotFor(int32_t(cx), int32_t(cy));
        Slot& s = m_slots[at];
        if (s.id < 0) {
            s.cx = int32_t(cx), s.cy = int32_t(cy), s.id = int32_t(m_slotOfId.size());
            m_slotOfId.push_back(at);
        }
        return s;
    }

    // The cell's slot, or null when it was never added.
    const Slot* find(int64_t cx, int64_t cy) const
    {
        const Slot& s = m_slots[slotFor(int32_t(cx), int32_t(cy))];
        return s.id < 0 ? nullptr : &s;
    }

    size_t size() const { return m_slotOfId.size(); }

    // The slot of the cell with this id.
    Slot& slotOfId(int id) { return m_slots[m_slotOfId[size_t(id)]]; }

private:
    size_t slotFor(int32_t cx, int32_t cy) const
    {
        const size_t mask = m_slots.size() - 1;
        uint64_t h = (uint64_t(uint32_t(cx)) << 32 | uint32_t(cy)) * 0x9E3779B97F4A7C15ull;
        h ^= h >> 29;
        for (size_t i = size_t(h) & mask;; i = (i + 1) & mask) {
            const Slot& s = m_slots[i];
            if (s.id < 0 || (s.cx == cx && s.cy == cy))
                return i;
        }
    }

    void grow()
    {
        std::vector<Slot> old(m_slots.size() * 2, Slot{});
        old.swap(m_slots);
        for (const Slot& s : old)
            if (s.id >= 0) {
                const size_t at = slotFor(s.cx, s.cy);
                m_slots[at] = s;
                m_slotOfId[size_t(s.id)] = at;
            }
    }

    std::vector<Slot> m_slots;
    std::vector<size_t> m_slotOfId;
};

// Items filed under cells, each cell's items side by side in the order they
// were added: build with add() for every item, then finish().
template <class Item>
class CellBuckets {
public:
    explicit CellBuckets(size_t expectedItems) : m_cells(expectedItems) { m_added.reserve(expectedItems); }

    void add(int64_t cx, int64_t cy, const Item& item) { m_added.push_back({m_cells.insert(cx, cy).id, item}); }

    // Groups the items by cell (a counting sort keeps their order).
    void finish()
    {
        std::vector<int> start(m_cells.size() + 1, 0);
        for (const Added& a : m_added)
            ++start[size_t(a.cell) + 1];
        for (size_t i = 1; i < start.size(); ++i)
            start[i] += start[i - 1];
        for (size_t id = 0; id < m_cells.size(); ++id) {
            CellMap::Slot& s = m_cells.slotOfId(int(id));
            s.begin = start[id];
            s.end = start[id + 1];
        }
        m_items.resize(m_added.size());
        for (const Added& a : m_added)
            m_items[size_t(start[size_t(a.cell)]++)] = a.item;
        m_added = {};
    }

    size_t occupiedCells() const { return m_cells.size(); }

    // Calls visit(item) for the items of the cell, in the order they were
    // added; stops early when visit returns true, and then answers true.
    template <class Visit>
    bool forEachInCell(int64_t cx, int64_t cy, Visit&& visit) const
    {
        const CellMap::Slot* s = m_cells.find(cx, cy);
        if (!s)
            return false;
        for (int k = s->begin; k < s->end; ++k)
            if (visit(m_items[size_t(k)]))
                return true;
        return false;
    }

private:
    struct Added {
        int cell;
        Item item;
    };
    CellMap m_cells;
    std::vector<Added> m_added;
    std::vector<Item> m_items;
};

} // namespace foundation
