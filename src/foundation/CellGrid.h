#pragma once
// Square cells of a fixed size over the plane, found by hashing, for the
// neighbourhood queries of the crossing search and the boolean operations:
// looking at the few cells round a point costs the same however many points
// there are, where a list sorted along one axis grows with the points that
// share a strip.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace foundation {

// Cell coordinates (cx, cy) mapped to dense ids 0, 1, 2 … in the order they
// were first added.
class CellMap {
public:
    explicit CellMap(size_t expectedCells = 16)
    {
        size_t capacity = 16;
        while (capacity < 2 * expectedCells)
            capacity *= 2;
        m_slots.assign(capacity, Slot{});
    }

    // The cell a coordinate falls in. Finite coordinates only; far-away ones
    // share the outermost cells (still correct, only slower).
    static int64_t cellOf(double v, double cellSize)
    {
        const double c = std::floor(v / cellSize);
        constexpr double kLimit = 4.0e18;
        return int64_t(std::clamp(c, -kLimit, kLimit));
    }

    // The id of the cell, added when new.
    int insert(int64_t cx, int64_t cy)
    {
        if (2 * (m_count + 1) > m_slots.size())
            grow();
        Slot& s = slotFor(cx, cy);
        if (s.id < 0)
            s = Slot{cx, cy, int(m_count++)};
        return s.id;
    }

    // The id of the cell, or -1 when it was never added.
    int find(int64_t cx, int64_t cy) const { return const_cast<CellMap*>(this)->slotFor(cx, cy).id; }

    size_t size() const { return m_count; }

private:
    struct Slot {
        int64_t cx = 0, cy = 0;
        int id = -1;
    };

    Slot& slotFor(int64_t cx, int64_t cy)
    {
        const size_t mask = m_slots.size() - 1;
        uint64_t h = uint64_t(cx) * 0x9E3779B97F4A7C15ull ^ (uint64_t(cy) + 0x632BE59BD9B4E019ull) * 0xC2B2AE3D27D4EB4Full;
        h ^= h >> 29;
        for (size_t i = size_t(h) & mask;; i = (i + 1) & mask) {
            Slot& s = m_slots[i];
            if (s.id < 0 || (s.cx == cx && s.cy == cy))
                return s;
        }
    }

    void grow()
    {
        std::vector<Slot> old(m_slots.size() * 2, Slot{});
        old.swap(m_slots);
        for (const Slot& s : old)
            if (s.id >= 0)
                slotFor(s.cx, s.cy) = s;
    }

    std::vector<Slot> m_slots;
    size_t m_count = 0;
};

// Items (by index) filed under the cells they occupy, each cell's items in
// the order they were added: build with add() for every item, then finish().
class CellBuckets {
public:
    CellBuckets(double cellSize, size_t expectedItems) : m_cellSize(cellSize), m_cells(expectedItems)
    {
        m_entries.reserve(expectedItems);
    }

    double cellSize() const { return m_cellSize; }

    void add(int64_t cx, int64_t cy, int item) { m_entries.push_back({m_cells.insert(cx, cy), item}); }

    // Groups the entries by cell (a counting sort keeps their order).
    void finish()
    {
        m_start.assign(m_cells.size() + 1, 0);
        for (const Entry& e : m_entries)
            ++m_start[size_t(e.cell) + 1];
        for (size_t i = 1; i < m_start.size(); ++i)
            m_start[i] += m_start[i - 1];
        m_items.resize(m_entries.size());
        std::vector<int> next(m_start.begin(), m_start.end() - 1);
        for (const Entry& e : m_entries)
            m_items[size_t(next[size_t(e.cell)]++)] = e.item;
        m_entries.clear();
        m_entries.shrink_to_fit();
    }

    size_t occupiedCells() const { return m_cells.size(); }

    // Calls visit(item) for the items of the cell, in the order they were
    // added; stops early when visit returns true, and then answers true.
    template <class Visit>
    bool forEachInCell(int64_t cx, int64_t cy, Visit&& visit) const
    {
        const int id = m_cells.find(cx, cy);
        if (id < 0)
            return false;
        for (int k = m_start[size_t(id)]; k < m_start[size_t(id) + 1]; ++k)
            if (visit(m_items[size_t(k)]))
                return true;
        return false;
    }

private:
    struct Entry {
        int cell;
        int item;
    };
    double m_cellSize;
    CellMap m_cells;
    std::vector<Entry> m_entries;
    std::vector<int> m_start;
    std::vector<int> m_items;
};

} // namespace foundation
