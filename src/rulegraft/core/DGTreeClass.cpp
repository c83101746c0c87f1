/*
 * Hands out one shared object per tree class and per key text, so that callers can compare kinds
 * and keys by pointer. The registry, built on first use, makes the fixed classes and then the
 * listed node types; further node types are made when their type string is first asked for. The
 * static DGTreeClass accessors read slots filled during that construction, while lookups by type,
 * name or index take a reader-writer lock. Keys live in a separate table behind a plain mutex, so
 * interning a key and looking up a class do not block each other.
 */
#include "rulegraft/core/DGTreeClass.h"

#include "rulegraft/core/DGLog.h"

#include <QHash>

#include <memory>
#include <mutex>
#include <shared_mutex>
#include <unordered_map>
#include <vector>

// Owns every tree class. Classes are never removed, so a pointer handed out
// stays valid for the process; the maps are guarded by one reader-writer
// lock (reads vastly outnumber the first sight of a new type).
class DGTreeClassRegistry {
public:
    static DGTreeClassRegistry& shared()
    {
        // Function-local, so C++ makes concurrent first callers wait until the constructor is
        // done.
        static DGTreeClassRegistry registry;
        return registry;
    }

    // Both arrays are written only in the constructor and read without the lock afterwards.
    const DGTreeClass* fixed[10] = {};
    const DGTreeClass* wellKnown[20] = {};

    const DGTreeClass* classForType(QStringView type)
    {
        if (type.isEmpty())
            return fixed[9];
        {
            std::shared_lock lock(m_mutex);
            // Looked up by the view itself: the common case (a known type)
            // makes no string.
            const auto found = m_byType.find(type);
            if (found != m_byType.end())
                return found->second;
        }
        // A shared_mutex cannot be upgraded, so the shared lock is dropped first. Another thread
        // may add the same type in that gap, which is why makeNodeClassLocked searches again
        // before making anything.
        std::unique_lock lock(m_mutex);
        return makeNodeClassLocked(type.toString());
    }

    const DGTreeClass* named(QStringView name)
    {
        std::shared_lock lock(m_mutex);
        // An unregistered name gives null; unlike classForType, this makes no class.
        return m_byName.value(name.toString());
    }

    std::size_t count()
    {
        std::shared_lock lock(m_mutex);
        return m_classes.size();
    }

    const DGTreeClass* withIndex(std::size_t index)
    {
        std::shared_lock lock(m_mutex);
        // Index and position agree because makeLocked numbers a class with the vector's size just
        // before appending it.
        return index < m_classes.size() ? m_classes[index].get() : nullptr;
    }

private:
    // The order of making fixes the indexes: the fixed classes take 0 to 9, matching
    // classesWithOwnBit, and the well-known types 10 to 29.
    DGTreeClassRegistry()
    {
        using K = DGTreeClass::Kind;
        std::unique_lock lock(m_mutex);
        const DGTreeClass* tree = makeLocked(QStringLiteral("DGTree"), QString(), K::Abstract, nullptr);
        const DGTreeClass* leaf = makeLocked(QStringLiteral("DGLeaf"), QString(), K::Abstract, tree);
        fixed[0] = tree;
        fixed[1] = leaf;
        fixed[2] = makeLocked(QStringLiteral("DGNull"), QString(), K::Null, leaf);
        fixed[3] = makeLocked(QStringLiteral("DGNumber"), QString(), K::Number, leaf);
        fixed[4] = makeLocked(QStringLiteral("DGBoolean"), QString(), K::Boolean, leaf);
        fixed[5] = makeLocked(QStringLiteral("DGString"), QString(), K::String, leaf);
        fixed[6] = makeLocked(QStringLiteral("DGData"), QString(), K::Data, leaf);
        fixed[7] = makeLocked(QStringLiteral("DGMeta"), QString(), K::Meta, leaf);
        fixed[8] = makeLocked(QStringLiteral("DGSequence"), QString(), K::Sequence, tree);
        // Must be set before the loop below, because makeNodeClassLocked uses fixed[9] as the
        // superclass of each node type.
        fixed[9] = makeLocked(QStringLiteral("DGNode"), QString(), K::Node, tree);
        // Positions here are the slots used by DG_WELL_KNOWN_CLASS; reordering one list without
        // the other makes an accessor return another type's class.
        static const char* const types[] = {"PatternBinding", "RuleDiscard", "RuleEachWrap", "RuleEachZip",
                                            "RuleEachJoin", "PatternAny", "PatternNone", "PatternOptional",
                                            "PatternEither", "PatternExcept", "PatternContains", "UnaryMinus",
                                            "Plus", "Multiply", "IndentBegin", "IndentEnd", "InlineBegin",
                                            "InlineEnd", "NewLine", "Debug"};
        static_assert(std::size(types) == std::size(decltype(wellKnown){}));
        for (std::size_t i = 0; i < std::size(types); ++i)
            wellKnown[i] = makeNodeClassLocked(QString::fromLatin1(types[i]));
    }

    // The caller holds m_mutex exclusively. The class lives on the heap, so the returned pointer
    // stays good when the vector grows.
    const DGTreeClass* makeLocked(QString name, QString type, DGTreeClass::Kind kind, const DGTreeClass* superclass)
    {
        auto made = std::unique_ptr<DGTreeClass>(
            new DGTreeClass(name, type, kind, superclass, std::uint32_t(m_classes.size())));
        const DGTreeClass* result = made.get();
        m_classes.push_back(std::move(made));
        m_byName.insert(name, result);
        return result;
    }

    // The caller holds m_mutex exclusively, and type is not empty: classForType answers an empty
    // one itself.
    const DGTreeClass* makeNodeClassLocked(const QString& type)
    {
        const auto found = m_byType.find(QStringView(type));
        if (found != m_byType.end())
            return found->second;
        const QString name = QStringLiteral("DGNode_") + type;
        const DGTreeClass* result = m_byName.value(name);
        if (!result)
            result = makeLocked(name, type, DGTreeClass::Kind::Node, fixed[9]);
        m_byType.emplace(type, result);
        return result;
    }

    std::shared_mutex m_mutex;
    std::vector<std::unique_ptr<DGTreeClass>> m_classes;
    // Hashes and compares views, so a lookup needs no QString.
    struct TypeHash {
        using is_transparent = void;
        // Stored QString keys convert to a view here, so they hash like the views they are looked
        // up with.
        std::size_t operator()(QStringView type) const { return qHash(type); }
    };
    std::unordered_map<QString, const DGTreeClass*, TypeHash, std::equal_to<>> m_byType;
    QHash<QString, const DGTreeClass*> m_byName;
};

// Node types wrap round bits 10 to 63: index 10 gets bit 10, index 63 gets bit 63 and index 64
// gets bit 10 again.
DGTreeClass::DGTreeClass(QString name, QString type, Kind kind, const DGTreeClass* superclass, std::uint32_t index)
    : m_name(std::move(name))
    , m_type(std::move(type))
    , m_kind(kind)
    , m_superclass(superclass)
    , m_index(index)
    , m_bit(bitForIndex(index))
{
}

const DGTreeClass* DGTreeClass::named(QStringView name) { return DGTreeClassRegistry::shared().named(name); }
std::size_t DGTreeClass::classCount() { return DGTreeClassRegistry::shared().count(); }
const DGTreeClass* DGTreeClass::withIndex(std::size_t index) { return DGTreeClassRegistry::shared().withIndex(index); }

#define DG_FIXED_CLASS(name, slot) \
    const DGTreeClass* DGTreeClass::name() { return DGTreeClassRegistry::shared().fixed[slot]; }
DG_FIXED_CLASS(Tree, 0)
DG_FIXED_CLASS(Leaf, 1)
DG_FIXED_CLASS(Null, 2)
DG_FIXED_CLASS(Number, 3)
DG_FIXED_CLASS(Boolean, 4)
DG_FIXED_CLASS(String, 5)
DG_FIXED_CLASS(Data, 6)
DG_FIXED_CLASS(Meta, 7)
DG_FIXED_CLASS(Sequence, 8)
DG_FIXED_CLASS(Node, 9)
#undef DG_FIXED_CLASS

#define DG_WELL_KNOWN_CLASS(name, slot) \
    const DGTreeClass* DGTreeClass::name() { return DGTreeClassRegistry::shared().wellKnown[slot]; }
DG_WELL_KNOWN_CLASS(PatternBinding, 0)
DG_WELL_KNOWN_CLASS(RuleDiscard, 1)
DG_WELL_KNOWN_CLASS(RuleEachWrap, 2)
DG_WELL_KNOWN_CLASS(RuleEachZip, 3)
DG_WELL_KNOWN_CLASS(RuleEachJoin, 4)
DG_WELL_KNOWN_CLASS(PatternAny, 5)
DG_WELL_KNOWN_CLASS(PatternNone, 6)
DG_WELL_KNOWN_CLASS(PatternOptional, 7)
DG_WELL_KNOWN_CLASS(PatternEither, 8)
DG_WELL_KNOWN_CLASS(PatternExcept, 9)
DG_WELL_KNOWN_CLASS(PatternContains, 10)
DG_WELL_KNOWN_CLASS(UnaryMinus, 11)
DG_WELL_KNOWN_CLASS(Plus, 12)
DG_WELL_KNOWN_CLASS(Multiply, 13)
DG_WELL_KNOWN_CLASS(IndentBegin, 14)
DG_WELL_KNOWN_CLASS(IndentEnd, 15)
DG_WELL_KNOWN_CLASS(InlineBegin, 16)
DG_WELL_KNOWN_CLASS(InlineEnd, 17)
DG_WELL_KNOWN_CLASS(NewLine, 18)
DG_WELL_KNOWN_CLASS(Debug, 19)
#undef DG_WELL_KNOWN_CLASS

const DGTreeClass* DGNode_classForType(QStringView type) { return DGTreeClassRegistry::shared().classForType(type); }

QString DGNodeTypeForClass(const DGTreeClass* treeClass) { return treeClass ? treeClass->type() : QString(); }

// ---- keys ------------------------------------------------------------------

struct DGKey::Data {
    QString text;
    std::size_t hash;
};

namespace {

struct DGKeyTable {
    std::mutex mutex;
    QHash<QString, const DGKey::Data*> keys;
};

DGKeyTable& dgKeyTable()
{
    static DGKeyTable table;
    return table;
}

const QString& dgEmptyKeyText()
{
    static const QString empty;
    return empty;
}

} // namespace

// Search and insertion share one lock, so two threads interning the same text get the same Data,
// as pointer equality requires. An empty text is interned too: its key is not null and differs
// from a default key, though string() is empty for both.
DGKey::DGKey(QStringView text)
{
    DGKeyTable& table = dgKeyTable();
    std::lock_guard lock(table.mutex);
    const QString string = text.toString();
    auto it = table.keys.constFind(string);
    if (it != table.keys.constEnd()) {
        m_data = it.value();
        return;
    }
    // Nothing here deletes it, so keys stay usable even after the table is destroyed at exit.
    auto* data = new Data{string, std::size_t(qHash(string))};
    table.keys.insert(string, data);
    m_data = data;
}

DGKey::DGKey(const char* latin1) : DGKey(QString::fromLatin1(latin1)) {}

const QString& DGKey::string() const { return m_data ? m_data->text : dgEmptyKeyText(); }

std::size_t DGKey::hash() const { return m_data ? m_data->hash : 0; }
