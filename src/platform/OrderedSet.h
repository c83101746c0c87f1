#pragma once
// Insertion-ordered set: membership by hash, iteration in the order elements
// were first added. Used wherever output depends on "set order", so that it
// is deterministic. Removal is linear (sets here are small or rarely shrink).

#include <algorithm>
#include <functional>
#include <initializer_list>
#include <unordered_set>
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
        if (!m_members.insert(value).second)
            return false;
        m_items.push_back(value);
        return true;
    }
    bool remove(const T& value)
    {
        if (m_members.erase(value) == 0)
            return false;
        const Eq eq;
        m_items.erase(std::find_if(m_items.begin(), m_items.end(), [&](const T& t) { return eq(t, value); }));
        return true;
    }
    bool contains(const T& value) const { return m_members.count(value) != 0; }
    void clear()
    {
        m_items.clear();
        m_members.clear();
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
        if (!contains(value))
            return -1;
        const Eq eq;
        return std::find_if(m_items.begin(), m_items.end(), [&](const T& t) { return eq(t, value); }) - m_items.begin();
    }
    const std::vector<T>& items() const { return m_items; }
    const_iterator begin() const { return m_items.begin(); }
    const_iterator end() const { return m_items.end(); }

    void unite(const OrderedSet& other)
    {
        for (const T& t : other)
            insert(t);
    }
    void subtract(const OrderedSet& other)
    {
        for (const T& t : other)
            remove(t);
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

    // Set equality: the same members in any order.
    friend bool operator==(const OrderedSet& a, const OrderedSet& b)
    {
        return a.size() == b.size() && a.isSubsetOf(b);
    }

private:
    std::vector<T> m_items;
    std::unordered_set<T, Hash, Eq> m_members;
};

} // namespace platform
