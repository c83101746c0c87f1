#pragma once
// Base of every object that takes part in dynamic lookups (class by name,
// key-value access, observation, archiving). Kept small here; the class
// registry and key-value machinery build on it.

#include "platform/ObjectKey.h"

#include <QString>

#include <memory>

namespace platform {

class Object : public std::enable_shared_from_this<Object> {
public:
    Object();
    virtual ~Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    // The registered class name ("DLRectangle"); subclasses override.
    virtual QString className() const;

    // Equality "as objects": identity unless a class defines value equality.
    virtual bool isEqual(const Object& other) const;

    // Serial identity key (never an address), unique for the process.
    ObjectKey objectKey() const { return m_key; }

private:
    ObjectKey m_key;
};

using ObjectPtr = std::shared_ptr<Object>;

} // namespace platform
