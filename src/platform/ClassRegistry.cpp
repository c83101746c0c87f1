#include "platform/ClassRegistry.h"

#include <QHash>
#include <QReadWriteLock>

#include <atomic>
#include <mutex>

namespace platform {

UndefinedKeyException::UndefinedKeyException(const QString& className, const QString& key, bool setting)
    : std::logic_error(QStringLiteral("[<%1> %2]: this class is not key value coding-compliant for the key %3.")
                           .arg(className, setting ? QStringLiteral("setValue:forUndefinedKey:")
                                                   : QStringLiteral("valueForUndefinedKey:"),
                                key)
                           .toStdString())
    , m_className(className)
    , m_key(key)
{
}

ClassInfo::ClassInfo(QString name, const ClassInfo* superclass) : m_name(std::move(name)), m_superclass(superclass) {}

bool ClassInfo::isSubclassOf(const ClassInfo& other) const
{
    for (const ClassInfo* c = this; c; c = c->m_superclass)
        if (c == &other)
            return true;
    return false;
}

bool ClassInfo::isSubclassOf(const QString& className) const
{
    for (const ClassInfo* c = this; c; c = c->m_superclass)
        if (c->m_name == className)
            return true;
    return false;
}

QStringList ClassInfo::classChain() const
{
    QStringList l;
    for (const ClassInfo* c = this; c; c = c->m_superclass)
        l.append(c->m_name);
    return l;
}

namespace {

// Every property a class answers (its own over its superclasses'), by key.
// Key-value coding asks for a property on every read, often for keys the
// class does not have (an inspector row's "…__USESVAR"), which a walk over
// the whole chain answered only after comparing every key.
using PropertyIndex = QHash<QString, const PropertyInfo*>;

// The indexes by class, built on first use. A class's properties are fixed
// once its definition returns, and definitions are never freed, so an index
// stays valid for the process. Readers find a class's index without a lock:
// the slots are only ever filled, each one once.
class PropertyIndexTable {
public:
    const PropertyIndex* find(const ClassInfo* cls) const
    {
        for (std::size_t i = slotOf(cls), probes = 0; probes < kSlots; i = (i + 1) % kSlots, ++probes) {
            const ClassInfo* key = m_slots[i].cls.load(std::memory_order_acquire);
            if (key == cls)
                return m_slots[i].index.load(std::memory_order_acquire);
            if (!key)
                return nullptr;
        }
        return nullptr;
    }

    // Null when the table is full (the caller walks the chain instead).
    const PropertyIndex* insert(const ClassInfo* cls, const PropertyIndex* index)
    {
        std::lock_guard<std::mutex> lock(m_writing);
        for (std::size_t i = slotOf(cls), probes = 0; probes < kSlots; i = (i + 1) % kSlots, ++probes) {
            const ClassInfo* key = m_slots[i].cls.load(std::memory_order_relaxed);
            if (key == cls)
                return m_slots[i].index.load(std::memory_order_relaxed);
            if (!key) {
                // The index is published before the key that leads to it.
                m_slots[i].index.store(index, std::memory_order_release);
                m_slots[i].cls.store(cls, std::memory_order_release);
                return index;
            }
        }
        return nullptr;
    }

private:
    static constexpr std::size_t kSlots = 4096;
    static std::size_t slotOf(const ClassInfo* cls) { return (quintptr(cls) >> 4) * 2654435761u % kSlots; }
    struct Slot {
        std::atomic<const ClassInfo*> cls{nullptr};
        std::atomic<const PropertyIndex*> index{nullptr};
    };
    Slot m_slots[kSlots];
    std::mutex m_writing;
};

PropertyIndexTable& propertyIndexes()
{
    static auto* table = new PropertyIndexTable;  // lives until exit, as the classes do
    return *table;
}

// The last answers of this thread. A key is mostly asked of one class many
// times over (a bound row reads its key on every selected object), with the
// same string each time: a key held here is known by its characters'
// storage, which stays unchanged while it is shared, without hashing it.
// Only keys with storage of their own qualify (a literal's or raw data's
// could be another key's later).
struct PropertyLookup {
    const ClassInfo* cls = nullptr;
    QString key;
    const PropertyInfo* property = nullptr;
};
constexpr std::size_t kPropertyLookups = 8;
thread_local PropertyLookup t_propertyLookups[kPropertyLookups];

PropertyLookup* lookupSlot(const ClassInfo* cls, const QString& key)
{
    if (!key.data_ptr().isMutable())
        return nullptr;
    const quintptr mixed = (quintptr(cls) >> 4) ^ (quintptr(key.constData()) >> 4);
    return &t_propertyLookups[(mixed ^ (mixed >> 7)) % kPropertyLookups];
}

} // namespace

const PropertyInfo* ClassInfo::property(const QString& key) const
{
    PropertyLookup* slot = lookupSlot(this, key);
    if (slot && slot->cls == this && slot->key.constData() == key.constData() && slot->key.size() == key.size())
        return slot->property;
    const PropertyInfo* found = nullptr;
    PropertyIndexTable& table = propertyIndexes();
    const PropertyIndex* index = table.find(this);
    if (!index) {
        auto* built = new PropertyIndex;
        // Superclasses first, so a subclass's own definition of a key wins.
        std::vector<const ClassInfo*> chain;
        for (const ClassInfo* c = this; c; c = c->m_superclass)
            chain.push_back(c);
        for (auto c = chain.rbegin(); c != chain.rend(); ++c)
            for (const PropertyInfo& p : (*c)->m_properties)
                built->insert(p.key, &p);
        index = table.insert(this, built);
        if (index != built)
            delete built;  // another thread was first, or no room left
    }
    if (index) {
        found = index->value(key, nullptr);
    } else {
        for (const ClassInfo* c = this; c && !found; c = c->m_superclass)
            for (const PropertyInfo& p : c->m_properties)
                if (p.key == key) {
                    found = &p;
                    break;
                }
    }
    if (slot) {
        slot->cls = this;
        slot->key = key;
        slot->property = found;
    }
    return found;
}

QStringList ClassInfo::propertyKeys() const
{
    QStringList l = m_superclass ? m_superclass->propertyKeys() : QStringList();
    for (const PropertyInfo& p : m_properties)
        if (!l.contains(p.key))
            l.append(p.key);
    return l;
}

QStringList ClassInfo::keyPathsForValuesAffecting(const QString& key) const
{
    QStringList l = m_superclass ? m_superclass->keyPathsForValuesAffecting(key) : QStringList();
    for (const auto& [k, paths] : m_affecting)
        if (k == key)
            for (const QString& p : paths)
                if (!l.contains(p))
                    l.append(p);
    return l;
}

void ClassInfo::addProperty(PropertyInfo p)
{
    for (PropertyInfo& q : m_properties)
        if (q.key == p.key) {
            q = std::move(p);
            return;
        }
    m_properties.push_back(std::move(p));
}

void ClassInfo::addAffecting(const QString& key, const QStringList& keyPaths)
{
    m_affecting.emplace_back(key, keyPaths);
}

struct ClassRegistry::Impl {
    mutable QReadWriteLock lock{QReadWriteLock::Recursive};
    QHash<QString, ClassInfo*> classes;  // never freed: handed out as references
};

ClassRegistry::ClassRegistry() : d(std::make_unique<Impl>()) {}

ClassRegistry& ClassRegistry::shared()
{
    static ClassRegistry* r = new ClassRegistry;  // lives until exit, past static teardown
    return *r;
}

const ClassInfo* ClassRegistry::classNamed(const QString& name) const
{
    QReadLocker lock(&d->lock);
    return d->classes.value(name, nullptr);
}

ObjectPtr ClassRegistry::createInstance(const QString& name) const
{
    const ClassInfo* c = classNamed(name);
    return c ? c->createInstance() : nullptr;
}

bool ClassRegistry::isKindOf(const Object* object, const QString& className) const
{
    return object && object->classInfo().isSubclassOf(className);
}

QStringList ClassRegistry::classNames() const
{
    QReadLocker lock(&d->lock);
    QStringList l = d->classes.keys();
    l.sort();
    return l;
}

const ClassInfo& ClassRegistry::defineClass(const QString& name, const ClassInfo* superclass,
                                            const std::function<void(ClassInfo&)>& setup)
{
    QWriteLocker lock(&d->lock);
    if (ClassInfo* existing = d->classes.value(name, nullptr))
        return *existing;
    auto* info = new ClassInfo(name, superclass);
    if (setup)
        setup(*info);
    d->classes.insert(name, info);
    return *info;
}

} // namespace platform
