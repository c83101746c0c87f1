#pragma once
// A set of non-negative indexes kept sorted (row and selection indexes of
// array controllers, tables and outlines).

#include "platform/Value.h"

#include <QtGlobal>

#include <initializer_list>
#include <vector>

namespace platform {

class IndexSet {
public:
    IndexSet() = default;
    IndexSet(std::initializer_list<qsizetype> indexes);
    static IndexSet fromRange(qsizetype location, qsizetype length);
    // Integers of an array Value; negative and non-number elements are skipped.
    static IndexSet fromValue(const Value& value);
    // An array Value of integers, ascending.
    Value toValue() const;

    bool isEmpty() const { return m_indexes.empty(); }
    qsizetype count() const { return qsizetype(m_indexes.size()); }
    bool contains(qsizetype index) const;
    // -1 when empty.
    qsizetype firstIndex() const { return m_indexes.empty() ? -1 : m_indexes.front(); }
    qsizetype lastIndex() const { return m_indexes.empty() ? -1 : m_indexes.back(); }
    const std::vector<qsizetype>& indexes() const { return m_indexes; }
    std::vector<qsizetype>::const_iterator begin() const { return m_indexes.begin(); }
    std::vector<qsizetype>::const_iterator end() const { return m_indexes.end(); }

    void add(qsizetype index);  // negative indexes are ignored
    void add(const IndexSet& other);
    void remove(qsizetype index);
    void remove(const IndexSet& other);
    void clear() { m_indexes.clear(); }
    // Moves every index >= start by delta. A negative delta removes the
    // range [start + delta, start) first (the indexes in it are dropped).
    void shiftIndexesStartingAtIndex(qsizetype start, qsizetype delta);

    friend bool operator==(const IndexSet& a, const IndexSet& b) { return a.m_indexes == b.m_indexes; }

private:
    std::vector<qsizetype> m_indexes;
};

} // namespace platform
