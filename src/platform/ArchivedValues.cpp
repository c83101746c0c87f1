/*
 * Gives null and UUIDs an object form that a Value can hold and an archive can store. All null
 * values made here share one instance, while isNullObject() tests the type rather than the
 * pointer.
 */
#include "platform/ArchivedValues.h"

#include "platform/KeyedArchiver.h"

#include <QHash>

namespace platform {

DL_DEFINE_CLASS_NAMED(NullObject, "NSNull")
DL_DEFINE_CLASS_NAMED(UUIDObject, "NSUUID")

const std::shared_ptr<NullObject>& NullObject::null()
{
    static const std::shared_ptr<NullObject> instance = std::make_shared<NullObject>();
    return instance;
}

Value NullObject::value()
{
    return Value(null());
}

bool NullObject::isNullObject(const Value& value)
{
    return value.objectAs<NullObject>() != nullptr;
}

// Swaps the freshly decoded object for the shared instance, so code comparing pointers still works
// after unarchiving.
std::shared_ptr<Object> NullObject::awakeAfterUsingCoder(KeyedUnarchiver&)
{
    return null();
}

Value UUIDObject::value(const QUuid& uuid)
{
    return Value(std::make_shared<UUIDObject>(uuid));
}

bool UUIDObject::isEqual(const Object& other) const
{
    const auto* o = dynamic_cast<const UUIDObject*>(&other);
    return o && o->m_uuid == m_uuid;
}

std::size_t UUIDObject::hash() const
{
    return std::size_t(qHash(m_uuid));
}

} // namespace platform
