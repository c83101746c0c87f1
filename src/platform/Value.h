#pragma once
// The dynamic value held by keyed collections, value providers, bindings and
// the expression language: null, the binding markers, numbers, strings, data,
// geometry, arrays, insertion-ordered dictionaries and object references.

#include "platform/Geometry.h"
#include "platform/Object.h"

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <initializer_list>
#include <memory>
#include <utility>
#include <vector>

namespace platform {

class Value;
using ValueArray = std::vector<Value>;
class ValueDictionary;

class Value {
public:
    enum class Type {
        Null,
        NoSelection,     // binding marker: nothing selected
        MultipleValues,  // binding marker: the selected objects differ
        NotApplicable,   // binding marker: the key does not apply
        Bool,
        Integer,
        Real,
        String,
        Data,
        Point,
        Size,
        Rect,
        Range,
        Array,
        Dictionary,
        Object,
    };

    Value() = default;
    Value(std::nullptr_t) {}
    Value(bool b);
    Value(int i);
    Value(qint64 i);
    Value(double d);
    Value(const QString& s);
    Value(const char16_t* s);
    Value(const QByteArray& d);
    Value(Point p);
    Value(Size s);
    Value(Rect r);
    Value(Range r);
    Value(ValueArray a);
    Value(ValueDictionary d);
    Value(ObjectPtr o);
    template <class T, class = std::enable_if_t<std::is_base_of_v<Object, T>>>
    Value(std::shared_ptr<T> o) : Value(ObjectPtr(std::move(o)))
    {
    }

    static Value noSelection();
    static Value multipleValues();
    static Value notApplicable();

    Type type() const { return m_type; }
    bool isNull() const { return m_type == Type::Null; }
    bool isMarker() const;
    bool isNumber() const { return m_type == Type::Bool || m_type == Type::Integer || m_type == Type::Real; }

    // Conversions in the platform's lenient style: numbers convert among each
    // other, strings parse locale-free, anything else reads as 0/false/empty.
    bool toBool() const;
    qint64 toInteger() const;
    double toDouble() const;
    QString toString() const;
    QByteArray toData() const;
    Point toPoint() const;
    Size toSize() const;
    Rect toRect() const;
    Range toRange() const;
    const ValueArray& toArray() const;
    const ValueDictionary& toDictionary() const;
    ObjectPtr toObject() const;
    template <class T>
    std::shared_ptr<T> objectAs() const
    {
        return std::dynamic_pointer_cast<T>(toObject());
    }

    // Equality "as objects": numbers by value (a Boolean equals 0/1), strings
    // by characters, geometry by fields, collections element-wise, objects by
    // Object::isEqual. Markers equal only themselves.
    bool isEqual(const Value& other) const;
    friend bool operator==(const Value& a, const Value& b) { return a.isEqual(b); }
    // Consistent with isEqual (numbers hash by numeric value, objects by
    // Object::hash, dictionaries independently of order).
    std::size_t hash() const;

private:
    Type m_type = Type::Null;
    union {
        bool b;
        qint64 i;
        double d;
        Point p;
        Size s;
        Rect r;
        Range g;
    } m_scalar{};
    // Heap-held payloads (string, data, array, dictionary, object) share one slot.
    std::shared_ptr<const void> m_heap;
};

// Insertion-ordered dictionary with Value keys (strings in nearly all uses;
// numbers occur in archives). Lookups are linear below a few entries and
// through a hash index, built on demand, above.
class ValueDictionary {
public:
    using Entry = std::pair<Value, Value>;

    ValueDictionary() = default;
    ValueDictionary(std::initializer_list<Entry> entries);
    ValueDictionary(const ValueDictionary& other) : m_entries(other.m_entries) {}
    ValueDictionary(ValueDictionary&& other) noexcept = default;
    ValueDictionary& operator=(const ValueDictionary& other);
    ValueDictionary& operator=(ValueDictionary&& other) noexcept = default;

    bool isEmpty() const { return m_entries.empty(); }
    qsizetype count() const { return qsizetype(m_entries.size()); }
    bool contains(const Value& key) const { return indexOf(key) >= 0; }
    // Null Value when absent.
    Value value(const Value& key) const;
    // Replaces in place (keeping the position) or appends.
    void insert(const Value& key, const Value& value);
    // Appends a key the dictionary does not hold, without looking for it
    // first: for dictionaries built from fixed, distinct keys. (A key already
    // held is a programming error, caught in debug builds.)
    void append(const Value& key, const Value& value);
    bool remove(const Value& key);
    // Room for this many entries without a reallocation: for a dictionary
    // built entry by entry whose size is known beforehand.
    void reserve(qsizetype count)
    {
        if (count > 0)
            m_entries.reserve(size_t(count));
    }
    const std::vector<Entry>& entries() const { return m_entries; }
    ValueArray keys() const;

    bool isEqual(const ValueDictionary& other) const; // order-independent
    friend bool operator==(const ValueDictionary& a, const ValueDictionary& b) { return a.isEqual(b); }

    // Position of the key in insertion order, or -1.
    qsizetype indexOf(const Value& key) const;

private:
    struct Index;
    struct IndexDeleter {
        void operator()(Index* index) const;
    };
    std::vector<Entry> m_entries;
    mutable std::unique_ptr<Index, IndexDeleter> m_index;  // key hash -> positions; dropped on removal
};

} // namespace platform

template <>
struct std::hash<platform::Value> {
    std::size_t operator()(const platform::Value& v) const { return v.hash(); }
};
