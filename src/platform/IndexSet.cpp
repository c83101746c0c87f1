/*
 * Implements a set of indexes as one ascending vector without duplicates. Lookups and single edits
 * use binary search, and the operations on two sets merge the vectors in one pass. All of them
 * rely on that order, so whatever writes m_indexes must keep it.
 */
#include "platform/IndexSet.h"

#include <algorithm>

namespace platform {

IndexSet::IndexSet(std::initializer_list<qsizetype> indexes)
{
    for (qsizetype i : indexes)
        add(i);
}

IndexSet IndexSet::fromRange(qsizetype location, qsizetype length)
{
    IndexSet s;
    // Negative positions are cut off, not moved: location -2 with length 5 gives 0, 1, 2.
    for (qsizetype i = std::max<qsizetype>(location, 0); i < location + length; ++i)
        s.m_indexes.push_back(i);
    return s;
}

IndexSet IndexSet::fromValue(const Value& value)
{
    IndexSet s;
    if (value.type() != Value::Type::Array)
        return s;
    // Going through add() sorts the elements and drops duplicates, whatever order the array has.
    for (const Value& v : value.toArray())
        if (v.isNumber())
            s.add(qsizetype(v.toInteger()));
    return s;
}

Value IndexSet::toValue() const
{
    ValueArray out;
    out.reserve(m_indexes.size());
    for (qsizetype i : m_indexes)
        out.emplace_back(qint64(i));
    return Value(std::move(out));
}

bool IndexSet::contains(qsizetype index) const
{
    return std::binary_search(m_indexes.begin(), m_indexes.end(), index);
}

void IndexSet::add(qsizetype index)
{
    if (index < 0)
        return;
    const auto it = std::lower_bound(m_indexes.begin(), m_indexes.end(), index);
    if (it == m_indexes.end() || *it != index)
        m_indexes.insert(it, index);
}

void IndexSet::add(const IndexSet& other)
{
    // Built in a separate vector, so adding a set to itself works.
    std::vector<qsizetype> out;
    out.reserve(m_indexes.size() + other.m_indexes.size());
    std::set_union(m_indexes.begin(), m_indexes.end(), other.m_indexes.begin(), other.m_indexes.end(),
                   std::back_inserter(out));
    m_indexes = std::move(out);
}

void IndexSet::remove(qsizetype index)
{
    const auto it = std::lower_bound(m_indexes.begin(), m_indexes.end(), index);
    if (it != m_indexes.end() && *it == index)
        m_indexes.erase(it);
}

void IndexSet::remove(const IndexSet& other)
{
    std::vector<qsizetype> out;
    std::set_difference(m_indexes.begin(), m_indexes.end(), other.m_indexes.begin(), other.m_indexes.end(),
                        std::back_inserter(out));
    m_indexes = std::move(out);
}

void IndexSet::shiftIndexesStartingAtIndex(qsizetype start, qsizetype delta)
{
    std::vector<qsizetype> out;
    out.reserve(m_indexes.size());
    // With start 5 and delta -2, indexes 3 and 4 are dropped: {1, 3, 4, 5, 7} becomes {1, 3, 5}.
    // With a positive delta nothing is dropped.
    const qsizetype droppedFrom = delta < 0 ? start + delta : start;
    for (qsizetype i : m_indexes) {
        if (i >= start) {
            if (i + delta >= 0)
                out.push_back(i + delta);
        }
        else if (i < droppedFrom)
            out.push_back(i);
        // else: inside the removed range [start + delta, start)
    }
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
    m_indexes = std::move(out);
}

} // namespace platform
