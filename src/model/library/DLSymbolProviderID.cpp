/*
 * Makes, compares and archives the identity of a provider. Equality and hashing look at a derived
 * key, so the factory and the decoder both have to finish with updateKey() once the fields are
 * filled.
 */
#include "model/library/DLSymbolProviderID.h"

#include "platform/KeyedArchiver.h"
#include "platform/Value.h"

#include <QHash>

DL_DEFINE_CLASS(DLSymbolProviderID)

DLSymbolProviderIDPtr DLSymbolProviderID::symbolProviderIDWithIdentifier(const QString& identifier,
                                                                         const QString& name, const QString& package)
{
    auto id = std::make_shared<DLSymbolProviderID>();
    id->m_identifier = identifier;
    id->m_name = name;
    id->m_package = package;
    id->updateKey();
    return id;
}

void DLSymbolProviderID::updateKey()
{
    // The dot stays even without a package: identifier "Star" gives ".Star", and with package
    // "Kit" it gives "Kit.Star".
    m_key = m_package.isEmpty() ? QStringLiteral(".") + m_identifier
                                : QStringLiteral("%1.%2").arg(m_package, m_identifier);
}

bool DLSymbolProviderID::isEqual(const platform::Object& other) const
{
    const auto* o = dynamic_cast<const DLSymbolProviderID*>(&other);
    // The name takes no part, so IDs made before and after a rename still match. hash() reads the
    // same key and must keep doing so.
    return o && o->classInfo().name() == classInfo().name() && o->m_key == m_key;
}

std::size_t DLSymbolProviderID::hash() const
{
    return qHash(m_key);
}

bool DLSymbolProviderID::equal(const DLSymbolProviderID* a, const DLSymbolProviderID* b)
{
    if (!a || !b)
        return a == b;
    return a->isEqual(*b);
}

void DLSymbolProviderID::encodeWithCoder(platform::KeyedArchiver& coder) const
{
    coder.encodeString(m_identifier, QStringLiteral("identifier"));
    coder.encodeString(m_name, QStringLiteral("name"));
    if (m_package.isEmpty())
        coder.encodeObject(platform::Value(), QStringLiteral("package"));
    else
        coder.encodeString(m_package, QStringLiteral("package"));
}

void DLSymbolProviderID::initWithCoder(platform::KeyedUnarchiver& coder)
{
    m_identifier = coder.decodeString(QStringLiteral("identifier"));
    m_name = coder.decodeString(QStringLiteral("name"));
    m_package = coder.decodeString(QStringLiteral("package"));
    // The key is not archived. Without this call decoded IDs would have empty keys and all compare
    // equal.
    updateKey();
}
