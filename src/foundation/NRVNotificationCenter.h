#pragma once
// The application's single entry for posting and observing notifications.
//
// A notification is either about one object (its sender), and then the object
// must be given, or it is global and has no object at all. Observing every
// sender of a name is asked for explicitly with addGlobalObserver; global
// observers also hear the object-scoped posts of that name.
//
// Delivery is synchronous, on the posting thread, in registration order.
// The set of observers called for one post is fixed when the post starts:
// an observer registered during delivery hears only later posts, and an
// observer removed during delivery (itself or another one) is not called
// any more, not even for the post in progress.
//
// Observers are NRVObserver objects, usually a member of the observing class.
// Destroying an NRVObserver removes all its registrations, so a destroyed
// observer is never called. Declare it as the LAST member of the observing
// class (or call removeObserver in the destructor) so that no notification
// reaches handlers while the other members are being torn down.
//
//     class Panel {
//         void documentDidChange(const NRVNotification& n);
//         NRVObserver m_observer;  // last member
//     public:
//         explicit Panel(const std::shared_ptr<DLDocument>& doc) {
//             NRVNotificationCenter::addObserver(m_observer,
//                 QStringLiteral("DLDocumentDidChangeNotification"), doc,
//                 [this](const NRVNotification& n) { documentDidChange(n); });
//         }
//     };
//
//     NRVNotificationCenter::postNotificationName(
//         QStringLiteral("DLDocumentDidChangeNotification"), doc, userInfo);
//     NRVNotificationCenter::postGlobalNotificationName(QStringLiteral("DLEscapeObservingContext"));

#include "platform/ObjectKey.h"
#include "platform/Value.h"

#include <QString>

#include <functional>
#include <memory>
#include <vector>

struct NRVNotification {
    QString name;
    // The sender, when it was posted as a live shared object; may be null for a
    // post by key (or a sender not yet owned by a shared pointer).
    platform::ObjectPtr object;
    // The sender's identity key; 0 for a global notification.
    platform::ObjectKey objectKey = 0;
    platform::ValueDictionary userInfo;

    bool isGlobal() const { return objectKey == 0; }
};

using NRVNotificationHandler = std::function<void(const NRVNotification&)>;

namespace nrv_detail {
struct Registration;
}

// The observing side: owns registrations; its destruction removes them all.
// Neither copyable nor movable (handlers normally capture the owner's `this`).
class NRVObserver {
public:
    NRVObserver();
    ~NRVObserver();
    NRVObserver(const NRVObserver&) = delete;
    NRVObserver& operator=(const NRVObserver&) = delete;

    // True while at least one registration is in place.
    bool isObserving() const;

private:
    friend class NRVNotificationCenter;
    std::vector<std::shared_ptr<nrv_detail::Registration>> m_registrations;
};

class NRVNotificationCenter {
public:
    NRVNotificationCenter() = delete;

    // Removes every registration of the observer, for all names and objects.
    static void removeObserver(NRVObserver& observer);
    // Removes the registrations matching name and object; an empty name or a
    // null/0 object matches any. A global registration is matched only by "any object".
    static void removeObserver(NRVObserver& observer, const QString& name, platform::ObjectKey object);
    static void removeObserver(NRVObserver& observer, const QString& name, const platform::ObjectPtr& object);

    // Posts a notification with no object to the global observers of the name.
    static void postGlobalNotificationName(const QString& name, const platform::ValueDictionary& userInfo = {});

    // Posts for one object, to the observers of that object and the global
    // observers of the name. A null object (or key 0) is a soft assertion
    // failure ("Must not receive nil object") and nothing is posted.
    static void postNotificationName(const QString& name, const platform::ObjectPtr& object,
                                     const platform::ValueDictionary& userInfo = {});
    // For senders that are not (yet) held by a shared pointer, e.g. inside a
    // constructor: the notification carries the key and, when available, the object.
    static void postNotificationName(const QString& name, const platform::Object* object,
                                     const platform::ValueDictionary& userInfo = {});
    static void postNotificationName(const QString& name, platform::ObjectKey object,
                                     const platform::ValueDictionary& userInfo = {});

    // Registers a handler for the name sent by that object. A null object (or
    // key 0) is a soft assertion failure and nothing is registered.
    static void addObserver(NRVObserver& observer, const QString& name, const platform::ObjectPtr& object,
                            NRVNotificationHandler handler);
    static void addObserver(NRVObserver& observer, const QString& name, platform::ObjectKey object,
                            NRVNotificationHandler handler);

    // Registers a handler for the name from any sender, global or object-scoped.
    static void addGlobalObserver(NRVObserver& observer, const QString& name, NRVNotificationHandler handler);
    // Registers a handler for every notification, whatever its name and
    // sender (a diagnostic trace); it hears each post after the observers of
    // the post's name.
    static void addObserverOfEveryNotification(NRVObserver& observer, NRVNotificationHandler handler);

private:
    static void post(NRVNotification notification);
    static void add(NRVObserver& observer, const QString& name, platform::ObjectKey object,
                    NRVNotificationHandler handler);
};
