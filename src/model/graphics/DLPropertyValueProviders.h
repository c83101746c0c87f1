#pragma once
// The value providers binding a graphic's properties: property name →
// provider, in insertion order (so every output walking them is stable).
// Compared by provider identity, as a dictionary of objects is.

#include <QString>
#include <QStringList>

#include <memory>
#include <utility>
#include <vector>

class DLValueProvider;

class DLPropertyValueProviders {
public:
    using Entry = std::pair<QString, std::shared_ptr<DLValueProvider>>;

    DLPropertyValueProviders() = default;
    DLPropertyValueProviders(std::initializer_list<Entry> entries)
    {
        for (const auto& e : entries)
            set(e.first, e.second);
    }

    bool isEmpty() const { return m_entries.empty(); }
    std::size_t size() const { return m_entries.size(); }
    bool contains(const QString& key) const { return find(key) != m_entries.end(); }
    // The provider bound to the key, or null.
    std::shared_ptr<DLValueProvider> value(const QString& key) const
    {
        auto it = find(key);
        return it == m_entries.end() ? nullptr : it->second;
    }
    // Replaces the key's provider in place, or appends the key.
    void set(const QString& key, const std::shared_ptr<DLValueProvider>& provider)
    {
        for (auto& e : m_entries)
            if (e.first == key) {
                e.second = provider;
                return;
            }
        m_entries.emplace_back(key, provider);
    }
    bool remove(const QString& key)
    {
        auto it = find(key);
        if (it == m_entries.end())
            return false;
        m_entries.erase(it);
        return true;
    }
    QStringList keys() const
    {
        QStringList result;
        for (const auto& e : m_entries)
            result.append(e.first);
        return result;
    }
    std::vector<Entry>::const_iterator begin() const { return m_entries.begin(); }
    std::vector<Entry>::const_iterator end() const { return m_entries.end(); }

    // Same keys bound to the same provider objects (order ignored).
    friend bool operator==(const DLPropertyValueProviders& a, const DLPropertyValueProviders& b)
    {
        if (a.size() != b.size())
            return false;
        for (const auto& e : a.m_entries) {
            auto it = b.find(e.first);
            if (it == b.m_entries.end() || it->second != e.second)
                return false;
        }
        return true;
    }

private:
    std::vector<Entry>::const_iterator find(const QString& key) const
    {
        for (auto it = m_entries.begin(); it != m_entries.end(); ++it)
            if (it->first == key)
                return it;
        return m_entries.end();
    }

    std::vector<Entry> m_entries;
};
