#include "platform/Object.h"

namespace platform {

Object::Object() : m_key(nextObjectKey()) {}

Object::~Object() = default;

QString Object::className() const
{
    return QStringLiteral("NSObject");
}

bool Object::isEqual(const Object& other) const
{
    return this == &other;
}

} // namespace platform
