/*
 * Holds one dynamic value as a type tag plus either an inline scalar or a shared heap payload, and
 * builds an insertion-ordered dictionary on top of it. Readers switch on the tag and fall back to
 * zero, false or empty when it does not fit. Equality and hashing form a pair: values that compare
 * equal must hash alike, because the dictionary matches hashes first and then confirms with
 * equality. Its entries sit in a vector; above 16 of them, keys are found through a lazily built
 * table of positions, which additions extend and removal or copy assignment discards.
 */
#include "platform/Value.h"

#include "platform/Assert.h"
#include "platform/NumberFormat.h"

#include <QHash>

#include <cmath>
#include <mutex>

namespace platform {

namespace {
const ValueArray& emptyArray()
{
    static const ValueArray a;
    return a;
}
const ValueDictionary& emptyDictionary()
{
    static const ValueDictionary d;
    return d;
}
} // namespace

Value::Value(bool b) : m_type(Type::Bool) { m_scalar.b = b; }
Value::Value(int i) : m_type(Type::Integer) { m_scalar.i = i; }
Value::Value(qint64 i) : m_type(Type::Integer) { m_scalar.i = i; }
Value::Value(double d) : m_type(Type::Real) { m_scalar.d = d; }
Value::Value(const QString& s) : m_type(Type::String), m_heap(std::make_shared<QString>(s)) {}
Value::Value(const char16_t* s) : Value(QString::fromUtf16(s)) {}
Value::Value(const QByteArray& d) : m_type(Type::Data), m_heap(std::make_shared<QByteArray>(d)) {}
Value::Value(Point p) : m_type(Type::Point) { m_scalar.p = p; }
Value::Value(Size s) : m_type(Type::Size) { m_scalar.s = s; }
Value::Value(Rect r) : m_type(Type::Rect) { m_scalar.r = r; }
Value::Value(Range r) : m_type(Type::Range) { m_scalar.g = r; }
Value::Value(ValueArray a) : m_type(Type::Array), m_heap(std::make_shared<ValueArray>(std::move(a))) {}
Value::Value(ValueDictionary d) : m_type(Type::Dictionary), m_heap(std::make_shared<ValueDictionary>(std::move(d))) {}
// A null pointer leaves the type at Null, so a value tagged Object here holds a real object;
// isEqual and hash dereference it on that basis.
Value::Value(ObjectPtr o)
{
    if (o) {
        m_type = Type::Object;
        m_heap = std::move(o);
    }
}

// Markers carry no payload: the tag alone tells them apart, in isEqual as in hash. They are not
// Null, so isNull answers false for them.
Value Value::noSelection()
{
    Value v;
    v.m_type = Type::NoSelection;
    return v;
}

Value Value::multipleValues()
{
    Value v;
    v.m_type = Type::MultipleValues;
    return v;
}

Value Value::notApplicable()
{
    Value v;
    v.m_type = Type::NotApplicable;
    return v;
}

bool Value::isMarker() const
{
    return m_type == Type::NoSelection || m_type == Type::MultipleValues || m_type == Type::NotApplicable;
}

bool Value::toBool() const
{
    switch (m_type) {
    case Type::Bool: return m_scalar.b;
    case Type::Integer: return m_scalar.i != 0;
    case Type::Real: return m_scalar.d != 0;
    case Type::String: {
        // As the platform reads a string's boolValue: leading Y/y/T/t or a non-zero digit.
        const QString s = toString().trimmed();
        if (s.isEmpty())
            return false;
        const QChar c = s.at(0);
        if (c == u'Y' || c == u'y' || c == u'T' || c == u't')
            return true;
        return toDouble() != 0;
    }
    default: return false;
    }
}

qint64 Value::toInteger() const
{
    switch (m_type) {
    case Type::Bool: return m_scalar.b ? 1 : 0;
    case Type::Integer: return m_scalar.i;
    case Type::Real: {
        const double d = m_scalar.d;
        // The final cast is defined only for values that fit qint64, so NaN and infinities give 0
        // and large magnitudes are clamped first. The limit 9.2e18 lies a little inside the true
        // bound of about 9.223e18. What is left truncates towards zero, so -2.7 gives -2.
        if (!std::isfinite(d))
            return 0;
        if (d >= 9.2e18)
            return std::numeric_limits<qint64>::max();
        if (d <= -9.2e18)
            return std::numeric_limits<qint64>::min();
        return qint64(d);
    }
    case Type::String: return qint64(toDouble());
    default: return 0;
    }
}

double Value::toDouble() const
{
    switch (m_type) {
    case Type::Bool: return m_scalar.b ? 1.0 : 0.0;
    case Type::Integer: return double(m_scalar.i);
    case Type::Real: return m_scalar.d;
    case Type::String: {
        // Leading number of the string, as the platform's doubleValue.
        const QString s = static_cast<const QString*>(m_heap.get())->trimmed();
        // Takes the longest leading run of characters that could belong to a number, then shortens
        // it from the right until parseDouble accepts it. For "12-3kg" the run is "12-3", and the
        // prefixes "12-3", "12-" and "12" are tried in turn. An empty run gives 0.
        qsizetype end = 0;
        while (end < s.size() && (s.at(end).isDigit() || s.at(end) == u'.' || s.at(end) == u'-' || s.at(end) == u'+'
                                  || s.at(end) == u'e' || s.at(end) == u'E'))
            ++end;
        for (qsizetype n = end; n > 0; --n) {
            bool ok = false;
            const double v = parseDouble(QStringView(s).left(n), &ok);
            if (ok)
                return v;
        }
        return 0;
    }
    default: return 0;
    }
}

QString Value::toString() const
{
    switch (m_type) {
    case Type::String: return *static_cast<const QString*>(m_heap.get());
    case Type::Bool: return m_scalar.b ? QStringLiteral("1") : QStringLiteral("0");
    case Type::Integer: return QString::number(m_scalar.i);
    case Type::Real: return formatNumber(m_scalar.d, 17);
    default: return QString();
    }
}

QByteArray Value::toData() const
{
    return m_type == Type::Data ? *static_cast<const QByteArray*>(m_heap.get()) : QByteArray();
}

Point Value::toPoint() const { return m_type == Type::Point ? m_scalar.p : Point{}; }
Size Value::toSize() const { return m_type == Type::Size ? m_scalar.s : Size{}; }
Rect Value::toRect() const { return m_type == Type::Rect ? m_scalar.r : Rect{}; }
Range Value::toRange() const { return m_type == Type::Range ? m_scalar.g : Range{}; }

// The reference points into the shared payload, so it lasts only while some Value still holds that
// payload; keep the Value alive while iterating. A value of another type, null included, yields
// the static empty array.
const ValueArray& Value::toArray() const
{
    return m_type == Type::Array ? *static_cast<const ValueArray*>(m_heap.get()) : emptyArray();
}

const ValueDictionary& Value::toDictionary() const
{
    return m_type == Type::Dictionary ? *static_cast<const ValueDictionary*>(m_heap.get()) : emptyDictionary();
}

ObjectPtr Value::toObject() const
{
    if (m_type != Type::Object)
        return nullptr;
    // The slot holds an Object; const was added only for storage.
    return std::const_pointer_cast<Object>(std::static_pointer_cast<const Object>(m_heap));
}

bool Value::isEqual(const Value& other) const
{
    // Numbers come before the type check because Bool, Integer and Real may equal one another:
    // true, 1 and 1.0 all match. Two integers are compared as integers, since a double cannot tell
    // 9007199254740993 from 9007199254740992; mixed pairs do go through double.
    if (isNumber() && other.isNumber()) {
        if (m_type == Type::Integer && other.m_type == Type::Integer)
            return m_scalar.i == other.m_scalar.i;
        if (m_type == Type::Real && other.m_type == Type::Real)
            return m_scalar.d == other.m_scalar.d;
        return toDouble() == other.toDouble();
    }
    if (m_type != other.m_type)
        return false;
    switch (m_type) {
    case Type::Null:
    case Type::NoSelection:
    case Type::MultipleValues:
    case Type::NotApplicable: return true;
    // Compared where they stand, without a copy of either.
    case Type::String:
        return m_heap == other.m_heap
               || *static_cast<const QString*>(m_heap.get()) == *static_cast<const QString*>(other.m_heap.get());
    case Type::Data:
        return m_heap == other.m_heap
               || *static_cast<const QByteArray*>(m_heap.get()) == *static_cast<const QByteArray*>(other.m_heap.get());
    case Type::Point: return m_scalar.p == other.m_scalar.p;
    case Type::Size: return m_scalar.s == other.m_scalar.s;
    case Type::Rect: return m_scalar.r == other.m_scalar.r;
    case Type::Range: return m_scalar.g == other.m_scalar.g;
    case Type::Array: return toArray() == other.toArray();
    case Type::Dictionary: return toDictionary() == other.toDictionary();
    case Type::Object: {
        // Compared where they stand: both values hold their objects.
        const auto* a = static_cast<const Object*>(m_heap.get());
        const auto* b = static_cast<const Object*>(other.m_heap.get());
        return a == b || a->isEqual(*b);
    }
    default: return false;
    }
}

namespace {
std::size_t mix(std::size_t seed, std::size_t v)
{
    return seed ^ (v + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2));
}
std::size_t hashDouble(double d)
{
    if (d == 0)
        d = 0;  // -0 equals 0
    // NaN can have many bit patterns, so they are all folded into one constant.
    if (std::isnan(d))
        return 0x7ff8;
    return std::hash<double>()(d);
}
} // namespace

std::size_t Value::hash() const
{
    switch (m_type) {
    // The three number types hash through double because isEqual matches across them: 1, 1.0 and
    // true must share one hash. Large integers that round to the same double merely collide, and
    // isEqual then separates them.
    case Type::Bool:
    case Type::Integer:
    case Type::Real: return hashDouble(toDouble());
    case Type::String: return qHash(*static_cast<const QString*>(m_heap.get()));
    case Type::Data: return qHash(*static_cast<const QByteArray*>(m_heap.get()));
    case Type::Point: return mix(hashDouble(m_scalar.p.x), hashDouble(m_scalar.p.y));
    case Type::Size: return mix(hashDouble(m_scalar.s.width), hashDouble(m_scalar.s.height)) ^ 0x51;
    case Type::Rect:
        return mix(mix(hashDouble(m_scalar.r.origin.x), hashDouble(m_scalar.r.origin.y)),
                   mix(hashDouble(m_scalar.r.size.width), hashDouble(m_scalar.r.size.height)));
    case Type::Range: return mix(std::hash<qint64>()(m_scalar.g.location), std::hash<qint64>()(m_scalar.g.length));
    case Type::Array: {
        std::size_t h = 0xa11;
        for (const Value& v : toArray())
            h = mix(h, v.hash());
        return h;
    }
    case Type::Dictionary: {
        std::size_t h = 0xd1c;
        for (const auto& e : toDictionary().entries())
            h += mix(e.first.hash(), e.second.hash());  // order-independent
        return h;
    }
    case Type::Object: return toObject()->hash();
    default: return std::size_t(m_type);
    }
}

// Open addressing in one array (a power of two, at most half full): one
// allocation however many keys, where a node-based map made one per key.
struct ValueDictionary::Index {
    static constexpr std::size_t kEmpty = std::size_t(-1);
    struct Slot {
        std::size_t hash = 0;
        std::size_t position = kEmpty;
    };
    std::vector<Slot> table;
    std::size_t used = 0;

    explicit Index(std::size_t expected)
    {
        std::size_t capacity = 16;
        while (capacity < 2 * (expected + 1))
            capacity *= 2;
        table.resize(capacity);
    }
    void add(std::size_t hash, std::size_t position)
    {
        // Doubles the table before it would pass half full: with 64 slots the 33rd entry makes 66
        // > 64, and the table grows to 128. The new mask changes where slots belong, so each is
        // placed again from its stored hash, without hashing the key. The count restarts at 0
        // because place raises it.
        if (2 * (used + 1) > table.size()) {
            std::vector<Slot> old(table.size() * 2);
            old.swap(table);
            used = 0;
            for (const Slot& slot : old)
                if (slot.position != kEmpty)
                    place(slot.hash, slot.position);
        }
        place(hash, position);
    }
    void place(std::size_t hash, std::size_t position)
    {
        // Linear probing from the low bits of the hash, wrapping round to the first free slot. The
        // mask works only for a power-of-two size, and the loop ends only because add keeps free
        // slots in the table. Equal keys are not looked for.
        const std::size_t mask = table.size() - 1;
        std::size_t i = hash & mask;
        while (table[i].position != kEmpty)
            i = (i + 1) & mask;
        table[i] = Slot{hash, position};
        ++used;
    }
};

namespace {
// Up to here a linear scan beats hashing the key (and building the index
// costs two allocations): a graphic's autoresizing context (up to 16
// entries, one per graphic at every lock of a canvas) stays without one.
constexpr std::size_t kIndexThreshold = 16;
}

ValueDictionary::ValueDictionary(std::initializer_list<Entry> entries)
{
    for (const Entry& e : entries)
        insert(e.first, e.second);
}

ValueDictionary& ValueDictionary::operator=(const ValueDictionary& other)
{
    if (this != &other) {
        // The old index describes the entries just replaced, so it has to go with them; the next
        // lookup above the threshold builds a new one.
        m_entries = other.m_entries;
        m_index.reset();
    }
    return *this;
}

void ValueDictionary::IndexDeleter::operator()(Index* index) const
{
    delete index;
}

Value ValueDictionary::value(const Value& key) const
{
    const qsizetype i = indexOf(key);
    return i >= 0 ? m_entries[size_t(i)].second : Value();
}

void ValueDictionary::insert(const Value& key, const Value& value)
{
    const qsizetype i = indexOf(key);
    if (i >= 0) {
        m_entries[size_t(i)].second = value;
        return;
    }
    m_entries.emplace_back(key, value);
    // An existing index must learn of the new entry at once, or the next lookup would miss it.
    // Without one there is nothing to update: the first lookup past the threshold indexes all
    // entries.
    if (m_index)
        m_index->add(key.hash(), m_entries.size() - 1);
}

void ValueDictionary::append(const Value& key, const Value& value)
{
#ifndef NDEBUG
    DL_PRECONDITION(indexOf(key) < 0);
#endif
    m_entries.emplace_back(key, value);
    if (m_index)
        m_index->add(key.hash(), m_entries.size() - 1);
}

bool ValueDictionary::remove(const Value& key)
{
    const qsizetype i = indexOf(key);
    if (i < 0)
        return false;
    m_entries.erase(m_entries.begin() + i);
    // Erasing shifts each later entry down by one, so the positions held in the index no longer
    // fit.
    m_index.reset();
    return true;
}

ValueArray ValueDictionary::keys() const
{
    ValueArray k;
    k.reserve(m_entries.size());
    for (const auto& e : m_entries)
        k.push_back(e.first);
    return k;
}

bool ValueDictionary::isEqual(const ValueDictionary& other) const
{
    // With equal counts and distinct keys, finding each entry of one side in the other is enough;
    // no second pass the other way is needed.
    if (count() != other.count())
        return false;
    for (const auto& e : m_entries) {
        const qsizetype j = other.indexOf(e.first);
        if (j < 0 || !(other.m_entries[size_t(j)].second == e.second))
            return false;
    }
    return true;
}

qsizetype ValueDictionary::indexOf(const Value& key) const
{
    if (m_entries.size() > kIndexThreshold) {
        // The index is built on first use inside a const call; a dictionary
        // shared by several reading threads must not build it twice at once.
        static std::mutex indexMutex;
        // One mutex serves all dictionaries. The methods that change entries do not take it, so
        // writing to a dictionary needs exclusive access.
        std::lock_guard lock(indexMutex);
        if (!m_index) {
            m_index.reset(new Index(m_entries.size()));
            for (size_t i = 0; i < m_entries.size(); ++i)
                m_index->add(m_entries[i].first.hash(), i);
        }
        const std::size_t hash = key.hash();
        const std::vector<Index::Slot>& table = m_index->table;
        const std::size_t mask = table.size() - 1;
        // The stored hash is compared first, so keys are compared in full only on a hash match.
        // The scan goes on to the next free slot and keeps the lowest position, so a key appended
        // twice gives the same answer as the linear scan below.
        qsizetype found = -1;
        for (std::size_t i = hash & mask; table[i].position != Index::kEmpty; i = (i + 1) & mask)
            if (table[i].hash == hash && m_entries[table[i].position].first == key
                && (found < 0 || qsizetype(table[i].position) < found))
                found = qsizetype(table[i].position);
        return found;
    }
    for (size_t i = 0; i < m_entries.size(); ++i)
        if (m_entries[i].first == key)
            return qsizetype(i);
    return -1;
}

} // namespace platform
