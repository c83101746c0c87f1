/*
 * Delivers notifications to registered handlers. Each registration is one shared object, held by
 * the process-wide table, which posts search by name, and by the NRVObserver it was made for,
 * whose list drives removal. Adding and removing change both places under one lock, so the two
 * agree whenever it is free. The public methods reduce a sender to its key, with 0 for none in
 * particular. A post copies the matching registrations under the lock, releases it, and then calls
 * their handlers one by one.
 */
#include "foundation/NRVNotificationCenter.h"

#include "platform/Assert.h"

#include <QHash>

#include <algorithm>
#include <atomic>
#include <mutex>

namespace nrv_detail {

// The name, object and handler are set before add publishes the registration and stay unchanged
// afterwards, so post can use the handler without the lock.
struct Registration {
    QString name;
    platform::ObjectKey object = 0; // 0: any sender
    NRVNotificationHandler handler;
    // Goes from true to false and never back. Atomic because post reads it after releasing the
    // lock.
    std::atomic<bool> active{true};
};

} // namespace nrv_detail

using nrv_detail::Registration;
using RegistrationPtr = std::shared_ptr<Registration>;

namespace {

// The process-wide table of registrations, by name, each list in
// registration order. The lock keeps the table consistent; handlers always
// run outside it, so they may post, register and remove freely.
struct Registry {
    // Also guards the m_registrations list of each NRVObserver. It is not recursive, so code
    // holding it must not call a method that locks it again.
    std::mutex mutex;
    // The empty name is the key for the observers of every notification.
    QHash<QString, std::vector<RegistrationPtr>> byName;
};

// Never destroyed: observers with static storage may unregister during exit.
Registry& registry()
{
    static Registry* r = new Registry;
    return *r;
}

const QString kNilObjectMessage = QStringLiteral("Must not receive nil object");

// Caller holds the lock.
void unlinkLocked(Registry& r, const RegistrationPtr& reg)
{
    // Reaches posts already in progress, whose snapshots still hold the registration after it has
    // left the table.
    reg->active.store(false);
    auto it = r.byName.find(reg->name);
    if (it == r.byName.end())
        return;
    auto& list = it.value();
    list.erase(std::remove(list.begin(), list.end(), reg), list.end());
    if (list.empty())
        r.byName.erase(it);
}

} // namespace

NRVObserver::NRVObserver() = default;

NRVObserver::~NRVObserver()
{
    NRVNotificationCenter::removeObserver(*this);
}

bool NRVObserver::isObserving() const
{
    std::lock_guard lock(registry().mutex);
    return !m_registrations.empty();
}

void NRVNotificationCenter::removeObserver(NRVObserver& observer)
{
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    for (const RegistrationPtr& reg : observer.m_registrations)
        unlinkLocked(r, reg);
    observer.m_registrations.clear();
}

void NRVNotificationCenter::removeObserver(NRVObserver& observer, const QString& name, platform::ObjectKey object)
{
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    auto& regs = observer.m_registrations;
    // With registrations (A, 5), (A, 0) and (B, 5), the arguments "A" and 5 match the first alone,
    // an empty name and 5 match the first and third, and "A" and 0 match the first two.
    auto matches = [&](const RegistrationPtr& reg) {
        return (name.isEmpty() || reg->name == name) && (object == 0 || reg->object == object);
    };
    for (const RegistrationPtr& reg : regs) {
        if (matches(reg))
            unlinkLocked(r, reg);
    }
    // The test reads just the name and object, which unlinkLocked leaves alone, so this pass picks
    // the same registrations as the loop above.
    regs.erase(std::remove_if(regs.begin(), regs.end(), matches), regs.end());
}

void NRVNotificationCenter::removeObserver(NRVObserver& observer, const QString& name,
                                           const platform::ObjectPtr& object)
{
    // A null object widens the removal to any sender here, whereas addObserver and
    // postNotificationName refuse it.
    removeObserver(observer, name, object ? object->objectKey() : platform::ObjectKey(0));
}

void NRVNotificationCenter::postGlobalNotificationName(const QString& name, const platform::ValueDictionary& userInfo)
{
    post(NRVNotification{name, nullptr, 0, userInfo});
}

void NRVNotificationCenter::postNotificationName(const QString& name, const platform::ObjectPtr& object,
                                                 const platform::ValueDictionary& userInfo)
{
    if (!object) {
        DL_SOFT_ASSERT(false, kNilObjectMessage);
        return;
    }
    post(NRVNotification{name, object, object->objectKey(), userInfo});
}

void NRVNotificationCenter::postNotificationName(const QString& name, const platform::Object* object,
                                                 const platform::ValueDictionary& userInfo)
{
    if (!object) {
        DL_SOFT_ASSERT(false, kNilObjectMessage);
        return;
    }
    // Observers get the sender as a shared object when something already owns it.
    platform::ObjectPtr shared = std::const_pointer_cast<platform::Object>(object->weak_from_this().lock());
    // Inside the sender's constructor no shared pointer owns it yet, so the object is null here,
    // but the key still finds its observers.
    post(NRVNotification{name, std::move(shared), object->objectKey(), userInfo});
}

void NRVNotificationCenter::postNotificationName(const QString& name, platform::ObjectKey object,
                                                 const platform::ValueDictionary& userInfo)
{
    if (object == 0) {
        DL_SOFT_ASSERT(false, kNilObjectMessage);
        return;
    }
    post(NRVNotification{name, nullptr, object, userInfo});
}

void NRVNotificationCenter::addObserver(NRVObserver& observer, const QString& name, const platform::ObjectPtr& object,
                                        NRVNotificationHandler handler)
{
    if (!object) {
        DL_SOFT_ASSERT(false, kNilObjectMessage);
        return;
    }
    add(observer, name, object->objectKey(), std::move(handler));
}

void NRVNotificationCenter::addObserver(NRVObserver& observer, const QString& name, platform::ObjectKey object,
                                        NRVNotificationHandler handler)
{
    if (object == 0) {
        DL_SOFT_ASSERT(false, kNilObjectMessage);
        return;
    }
    add(observer, name, object, std::move(handler));
}

void NRVNotificationCenter::addGlobalObserver(NRVObserver& observer, const QString& name,
                                              NRVNotificationHandler handler)
{
    add(observer, name, 0, std::move(handler));
}

void NRVNotificationCenter::addObserverOfEveryNotification(NRVObserver& observer, NRVNotificationHandler handler)
{
    add(observer, QString(), 0, std::move(handler));
}

void NRVNotificationCenter::add(NRVObserver& observer, const QString& name, platform::ObjectKey object,
                                NRVNotificationHandler handler)
{
    // An empty std::function throws when called, which would cut short the delivery in post.
    if (!handler)
        return;
    auto reg = std::make_shared<Registration>();
    reg->name = name;
    reg->object = object;
    reg->handler = std::move(handler);
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    // Appending keeps registration order. Duplicates are not looked for, so a handler added twice
    // runs twice per post.
    r.byName[name].push_back(reg);
    observer.m_registrations.push_back(std::move(reg));
}

void NRVNotificationCenter::post(NRVNotification notification)
{
    std::vector<RegistrationPtr> targets;
    {
        Registry& r = registry();
        std::lock_guard lock(r.mutex);
        const auto collect = [&](const QString& name) {
            auto it = r.byName.constFind(name);
            if (it == r.byName.cend())
                return;
            for (const RegistrationPtr& reg : it.value()) {
                // Among registrations for objects 0, 7 and 9, a post with key 7 takes those for 0
                // and 7, and a global post, with key 0, takes just the one for 0.
                if (reg->object == 0 || reg->object == notification.objectKey)
                    targets.push_back(reg);
            }
        };
        // For an empty name this is already the list of the observers of every notification;
        // collecting it again below would call each of them twice.
        collect(notification.name);
        // The observers of every notification hear it after those of its name.
        if (!notification.name.isEmpty())
            collect(QString());
    }
    // The snapshot keeps each handler alive while it runs, even when it
    // removes its own registration; the flag skips those removed meanwhile.
    for (const RegistrationPtr& reg : targets) {
        if (reg->active.load())
            reg->handler(notification);
    }
}
