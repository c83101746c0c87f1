#pragma once
// Base of every object that takes part in dynamic lookups: class by name
// (ClassRegistry.h), key-value coding and observation (KeyValue.h), and
// keyed archiving (KeyedArchiver.h).
//
// An object costs one vtable pointer, the weak count of enable_shared_from_this,
// its serial key and one (normally null) pointer to observation state; nothing
// is allocated per object until something observes it.

#include "platform/ObjectKey.h"

#include <QString>
#include <QStringList>

#include <cstddef>
#include <memory>

namespace platform {

class ClassInfo;
class KeyedArchiver;
class KeyedUnarchiver;
class KeyValueObserver;
class Value;
struct ObservationInfo;

// Options of addObserver (combine with |).
enum KeyValueObservingOption : unsigned {
    ObserveNew = 1,      // the change carries the new value
    ObserveOld = 2,      // the change carries the value before the change
    ObserveInitial = 4,  // one notification at registration, before addObserver returns
    ObservePrior = 8,    // an extra notification before the change (isPrior)
};

class Object : public std::enable_shared_from_this<Object> {
public:
    Object();
    virtual ~Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    // ---- class ----------------------------------------------------------
    // The root class, registered as "NSObject".
    static const ClassInfo& staticClassInfo();
    // The registered class of this object (DL_OBJECT overrides it).
    virtual const ClassInfo& classInfo() const;
    // The registered class name ("DLRectangle").
    virtual QString className() const;
    // isKindOfClass: the object's class is `className` or inherits from it.
    bool isKindOf(const QString& className) const;
    bool isKindOf(const ClassInfo& cls) const;
    // isMemberOfClass: exactly that class.
    bool isMemberOf(const QString& className) const;

    // Equality "as objects": identity unless a class defines value equality.
    // A class that overrides isEqual overrides hash consistently.
    virtual bool isEqual(const Object& other) const;
    virtual std::size_t hash() const;

    // Serial identity key (never an address), unique for the process. Once a
    // key has been asked for, objectForKey() finds the object by it while the
    // object lives.
    ObjectKey objectKey() const;

    // ---- key-value coding -------------------------------------------------
    // Registered property, else valueForUndefinedKey.
    virtual Value valueForKey(const QString& key) const;
    // Registered settable property (a null value for a scalar property goes
    // to setNilValueForKey), else setValueForUndefinedKey. Setters announce
    // their own changes (see KeyValueChangeScope); this does not add notices.
    virtual void setValueForKey(const Value& value, const QString& key);
    // "a.b.c": each step through an object, a dictionary (its value for the
    // key) or an array (the array of each element's value). A step through
    // null gives null; setting through null does nothing.
    Value valueForKeyPath(const QString& keyPath) const;
    void setValueForKeyPath(const Value& value, const QString& keyPath);
    // Hooks for keys without a registered property; both throw
    // UndefinedKeyException by default.
    virtual Value valueForUndefinedKey(const QString& key) const;
    virtual void setValueForUndefinedKey(const Value& value, const QString& key);
    // Throws InvalidArgument-like UndefinedKeyException by default.
    virtual void setNilValueForKey(const QString& key);
    // Key paths whose change also changes `key`: the class's registered
    // dependencies (own and inherited). Override to add computed ones.
    virtual QStringList keyPathsForValuesAffectingValueForKey(const QString& key) const;

    // ---- key-value observing ----------------------------------------------
    // Change notices. Subclasses may override to batch or filter and call
    // these to make the actual announcement. Calls nest per key: observers
    // are told once, at the outermost didChange.
    virtual void willChangeValueForKey(const QString& key);
    virtual void didChangeValueForKey(const QString& key);
    // The observer is not owned; registrations end with removeObserver, the
    // observer's destruction or this object's destruction.
    void addObserver(KeyValueObserver* observer, const QString& keyPath, unsigned options = 0,
                     void* context = nullptr);
    // Removes the newest matching registration (any context when null).
    // Returns false (and logs a soft assertion) when none matched.
    bool removeObserver(KeyValueObserver* observer, const QString& keyPath, void* context = nullptr);
    bool isObserved() const { return m_observation != nullptr; }

    // ---- archiving --------------------------------------------------------
    // Writes the object's fields. The default writes nothing.
    virtual void encodeWithCoder(KeyedArchiver& coder) const;
    // Reads the fields into an instance made by the class's factory. The
    // object is already registered with the unarchiver (cycles resolve to it).
    // Report damaged data with coder.failWithError(...).
    virtual void initWithCoder(KeyedUnarchiver& coder);
    // Called after initWithCoder; answering another object replaces this one
    // for every later reference in the archive. Default: nullptr (keep).
    virtual std::shared_ptr<Object> awakeAfterUsingCoder(KeyedUnarchiver& coder);

private:
    friend struct ObservationAccess;

    ObjectKey m_key;
    mutable bool m_keyPublished = false;
    std::unique_ptr<ObservationInfo> m_observation;
};

using ObjectPtr = std::shared_ptr<Object>;

// The live object with that key, or null (never published, or destroyed).
ObjectPtr objectForKey(ObjectKey key);

} // namespace platform
