#pragma once
// Two of the platform's value classes that a Value graph holds as objects
// when a keyed archive must carry them in their own form:
//  - NullObject, the null object ("NSNull"): a stand-in for a missing value
//    inside a collection or a dictionary, which "$null" (no object) cannot be.
//    There is one instance; decoding answers that same instance.
//  - UUIDObject ("NSUUID"): a UUID that archives as the platform's UUID
//    object, its 16 bytes under "NS.uuidbytes". (Decoding an NSUUID answers
//    its upper-case string, as KeyedUnarchiver documents.)

#include "platform/ClassRegistry.h"
#include "platform/Object.h"
#include "platform/Value.h"

#include <QUuid>

#include <memory>

namespace platform {

class NullObject : public Object {
    DL_OBJECT(NullObject, Object)

public:
    NullObject() = default;
    // The one null object, and a Value holding it.
    static const std::shared_ptr<NullObject>& null();
    static Value value();
    static bool isNullObject(const Value& value);

    std::shared_ptr<Object> awakeAfterUsingCoder(KeyedUnarchiver& coder) override;
};

class UUIDObject : public Object {
    DL_OBJECT(UUIDObject, Object)

public:
    UUIDObject() = default;
    explicit UUIDObject(const QUuid& uuid) : m_uuid(uuid) {}
    static Value value(const QUuid& uuid);

    const QUuid& uuid() const { return m_uuid; }

    bool isEqual(const Object& other) const override;
    std::size_t hash() const override;

private:
    QUuid m_uuid;
};

} // namespace platform
