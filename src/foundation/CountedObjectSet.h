#pragma once
// A counted set of model objects compared by identity (serial keys, never
// addresses): how often each object was added, in first-insertion order.

#include "platform/ObjectKey.h"

#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

template <class T>
class DLCountedObjectSet {
public:
    using Ptr = std::shared_ptr<T>;

    // Adds one count (or `count`) for the object; null is ignored.
    void add(const Ptr& object, qint64 count = 1)
    {
        if (!object || count <= 0)
            return;
        const auto [it, inserted] = m_index.try_emplace(object->objectKey(), m_entries.size());
        if (inserted)
            m_entries.emplace_back(object, count);
        else
            m_entries[it->second].second += count;
    }
    void unite(const DLCountedObjectSet& other)
    {
        for (const auto& [object, count] : other.m_entries)
            add(object, count);
    }
    qint64 countForObject(const T& object) const
    {
        const auto it = m_index.find(object.objectKey());
        return it == m_index.end() ? 0 : m_entries[it->second].second;
    }
    // The objects with their counts, in first-insertion order.
    const std::vector<std::pair<Ptr, qint64>>& entries() const { return m_entries; }
    bool isEmpty() const { return m_entries.empty(); }

private:
    std::vector<std::pair<Ptr, qint64>> m_entries;
    std::unordered_map<platform::ObjectKey, std::size_t> m_index;
};
