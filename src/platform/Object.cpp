#include "platform/Object.h"

#include "platform/ClassRegistry.h"

#include <atomic>
#include <mutex>
#include <unordered_map>

namespace platform {

namespace {
// Reverse lookup of published keys. Entries hold plain pointers and are
// removed by the destructor; lookups go through weak_from_this, so an object
// whose last owner is gone answers null even before its destructor ran.
struct KeyTable {
    std::mutex mutex;
    std::unordered_map<ObjectKey, Object*> objects;
};
KeyTable& keyTable()
{
    static KeyTable* t = new KeyTable;  // never destroyed: objects may outlive static teardown
    return *t;
}
void unpublishKey(ObjectKey key)
{
    KeyTable& t = keyTable();
    std::lock_guard lock(t.mutex);
    t.objects.erase(key);
}
} // namespace

// The destructor lives with the observation code (KeyValue.cpp), which owns
// ObservationInfo; it calls this to drop the key.
void objectWillBeDestroyed(ObjectKey key, bool published)
{
    if (published)
        unpublishKey(key);
}

ObjectKey Object::objectKey() const
{
    // Immutable snapshots are read from several threads, and any of them may
    // publish: the flag is read atomically, and set only under the table's
    // lock once the key is in the table. Keys are asked for on every hash
    // of an object, so the published case takes no lock.
    std::atomic_ref<bool> published(m_keyPublished);
    if (published.load(std::memory_order_acquire))
        return m_key;
    KeyTable& t = keyTable();
    std::lock_guard lock(t.mutex);
    if (!published.load(std::memory_order_relaxed)) {
        t.objects.emplace(m_key, const_cast<Object*>(this));
        published.store(true, std::memory_order_release);
    }
    return m_key;
}

ObjectPtr objectForKey(ObjectKey key)
{
    KeyTable& t = keyTable();
    std::lock_guard lock(t.mutex);
    const auto it = t.objects.find(key);
    if (it == t.objects.end())
        return nullptr;
    return it->second->weak_from_this().lock();
}

const ClassInfo& Object::staticClassInfo()
{
    static const ClassInfo& info = ClassRegistry::shared().defineClass(
        QStringLiteral("NSObject"), nullptr, [](ClassInfo& ci) { ci.setFactory([] { return std::make_shared<Object>(); }); });
    return info;
}

const ClassInfo& Object::classInfo() const
{
    return staticClassInfo();
}

QString Object::className() const
{
    return classInfo().name();
}

bool Object::isKindOf(const QString& name) const
{
    return classInfo().isSubclassOf(name);
}

bool Object::isKindOf(const ClassInfo& cls) const
{
    return classInfo().isSubclassOf(cls);
}

bool Object::isMemberOf(const QString& name) const
{
    return classInfo().name() == name;
}

bool Object::isEqual(const Object& other) const
{
    return this == &other;
}

std::size_t Object::hash() const
{
    return std::hash<ObjectKey>()(m_key);
}

void Object::encodeWithCoder(KeyedArchiver&) const {}

void Object::initWithCoder(KeyedUnarchiver&) {}

ObjectPtr Object::awakeAfterUsingCoder(KeyedUnarchiver&)
{
    return nullptr;
}

} // namespace platform
