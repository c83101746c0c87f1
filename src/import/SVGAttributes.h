#pragma once
// The attributes of one SVG element, or the declarations of a style: names
// to value texts, in the order they were set. Elements carry a handful, so
// lookups are linear; copies share the texts.

#include <QString>
#include <QStringView>

#include <utility>
#include <vector>

class SVGAttributes {
public:
    using Entry = std::pair<QString, QString>;

    bool isEmpty() const { return m_entries.empty(); }
    qsizetype count() const { return qsizetype(m_entries.size()); }
    const std::vector<Entry>& entries() const { return m_entries; }

    bool contains(QStringView key) const { return find(key) != nullptr; }
    // The text under the key; the empty text when absent.
    QString value(QStringView key) const
    {
        const QString* text = find(key);
        return text ? *text : QString();
    }
    // The text under the key, or null when absent.
    const QString* find(QStringView key) const
    {
        for (const Entry& entry : m_entries)
            if (entry.first == key)
                return &entry.second;
        return nullptr;
    }
    // Replaces in place (keeping the position) or appends.
    void insert(const QString& key, const QString& value)
    {
        for (Entry& entry : m_entries)
            if (entry.first == key) {
                entry.second = value;
                return;
            }
        m_entries.emplace_back(key, value);
    }
    void remove(QStringView key)
    {
        std::erase_if(m_entries, [key](const Entry& entry) { return entry.first == key; });
    }
    // Adds every entry of `other`, its values replacing equal keys.
    void insertAll(const SVGAttributes& other)
    {
        for (const Entry& entry : other.m_entries)
            insert(entry.first, entry.second);
    }

    friend bool operator==(const SVGAttributes&, const SVGAttributes&) = default;

private:
    std::vector<Entry> m_entries;
};
