#pragma once
// Key-value observing. An observer registers with an object for a key path
// ("color.red"); it is told after every change of any object along the path
// (intermediate objects that change are re-observed automatically) and of any
// key path the observed key depends on (keyPathsForValuesAffectingValueForKey).
//
// Setters announce their own changes, bracketing the assignment:
//
//     void DLShape::setX(double x)
//     {
//         platform::KeyValueChangeScope notice(this, u"x"_s);
//         m_x = x;
//     }
//
// Observers are told once per outermost will/did pair of a key.

#include "platform/ClassRegistry.h"
#include "platform/Object.h"
#include "platform/Value.h"

#include <functional>
#include <memory>
#include <vector>

namespace platform {

struct Observation;
struct ObservationAccess;

struct KeyValueChange {
    Value oldValue;        // with ObserveOld (null for the initial notice)
    Value newValue;        // with ObserveNew or ObserveInitial
    bool isPrior = false;  // the notice sent before the change (ObservePrior)
    bool isInitial = false;
};

class KeyValueObserver {
public:
    KeyValueObserver();
    virtual ~KeyValueObserver();  // ends every registration of this observer
    KeyValueObserver(const KeyValueObserver&) = delete;
    KeyValueObserver& operator=(const KeyValueObserver&) = delete;

    virtual void observeValueForKeyPath(const QString& keyPath, Object* object, const KeyValueChange& change,
                                        void* context) = 0;

private:
    friend struct ObservationAccess;
    std::vector<std::weak_ptr<Observation>> m_observations;
};

// A registration with a callback, ended when the token is destroyed or reset.
class ObservationToken {
public:
    ObservationToken() = default;
    ObservationToken(ObservationToken&&) noexcept;
    ObservationToken& operator=(ObservationToken&&) noexcept;
    ~ObservationToken();
    void reset();
    bool isActive() const { return bool(m_observer); }

private:
    friend ObservationToken observe(Object*, const QString&, unsigned,
                                    std::function<void(Object*, const KeyValueChange&)>);
    std::unique_ptr<KeyValueObserver> m_observer;
};

ObservationToken observe(Object* object, const QString& keyPath, unsigned options,
                         std::function<void(Object* object, const KeyValueChange& change)> callback);

// Counts a change whose notice an object holds back or leaves out (an
// override of willChangeValueForKey/didChangeValueForKey that filters or
// batches its notices calls it), so that readers keeping values for a
// moment still learn that something changed.
void noteWithheldKeyValueChange();

// will/did change notice pair for the lifetime of the scope.
class KeyValueChangeScope {
public:
    KeyValueChangeScope(Object* object, const QString& key) : m_object(object), m_key(key)
    {
        m_object->willChangeValueForKey(m_key);
    }
    ~KeyValueChangeScope() { m_object->didChangeValueForKey(m_key); }
    KeyValueChangeScope(const KeyValueChangeScope&) = delete;
    KeyValueChangeScope& operator=(const KeyValueChangeScope&) = delete;

private:
    Object* m_object;
    QString m_key;
};

} // namespace platform
