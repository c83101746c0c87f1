#include "platform/ClassRegistry.h"

#include <QHash>
#include <QReadWriteLock>

namespace platform {

UndefinedKeyException::UndefinedKeyException(const QString& className, const QString& key, bool setting)
    : std::logic_error(QStringLiteral("[<%1> %2]: this class is not key value coding-compliant for the key %3.")
                           .arg(className, setting ? QStringLiteral("setValue:forUndefinedKey:")
                                                   : QStringLiteral("valueForUndefinedKey:"),
                                key)
                           .toStdString())
    , m_className(className)
    , m_key(key)
{
}

ClassInfo::ClassInfo(QString name, const ClassInfo* superclass) : m_name(std::move(name)), m_superclass(superclass) {}

bool ClassInfo::isSubclassOf(const ClassInfo& other) const
{
    for (const ClassInfo* c = this; c; c = c->m_superclass)
        if (c == &other)
            return true;
    return false;
}

bool ClassInfo::isSubclassOf(const QString& className) const
{
    for (const ClassInfo* c = this; c; c = c->m_superclass)
        if (c->m_name == className)
            return true;
    return false;
}

QStringList ClassInfo::classChain() const
{
    QStringList l;
    for (const ClassInfo* c = this; c; c = c->m_superclass)
        l.append(c->m_name);
    return l;
}

const PropertyInfo* ClassInfo::property(const QString& key) const
{
    for (const ClassInfo* c = this; c; c = c->m_superclass)
        for (const PropertyInfo& p : c->m_properties)
            if (p.key == key)
                return &p;
    return nullptr;
}

QStringList ClassInfo::propertyKeys() const
{
    QStringList l = m_superclass ? m_superclass->propertyKeys() : QStringList();
    for (const PropertyInfo& p : m_properties)
        if (!l.contains(p.key))
            l.append(p.key);
    return l;
}

QStringList ClassInfo::keyPathsForValuesAffecting(const QString& key) const
{
    QStringList l = m_superclass ? m_superclass->keyPathsForValuesAffecting(key) : QStringList();
    for (const auto& [k, paths] : m_affecting)
        if (k == key)
            for (const QString& p : paths)
                if (!l.contains(p))
                    l.append(p);
    return l;
}

void ClassInfo::addProperty(PropertyInfo p)
{
    for (PropertyInfo& q : m_properties)
        if (q.key == p.key) {
            q = std::move(p);
            return;
        }
    m_properties.push_back(std::move(p));
}

void ClassInfo::addAffecting(const QString& key, const QStringList& keyPaths)
{
    m_affecting.emplace_back(key, keyPaths);
}

struct ClassRegistry::Impl {
    mutable QReadWriteLock lock{QReadWriteLock::Recursive};
    QHash<QString, ClassInfo*> classes;  // never freed: handed out as references
};

ClassRegistry::ClassRegistry() : d(std::make_unique<Impl>()) {}

ClassRegistry& ClassRegistry::shared()
{
    static ClassRegistry* r = new ClassRegistry;  // lives until exit, past static teardown
    return *r;
}

const ClassInfo* ClassRegistry::classNamed(const QString& name) const
{
    QReadLocker lock(&d->lock);
    return d->classes.value(name, nullptr);
}

ObjectPtr ClassRegistry::createInstance(const QString& name) const
{
    const ClassInfo* c = classNamed(name);
    return c ? c->createInstance() : nullptr;
}

bool ClassRegistry::isKindOf(const Object* object, const QString& className) const
{
    return object && object->classInfo().isSubclassOf(className);
}

QStringList ClassRegistry::classNames() const
{
    QReadLocker lock(&d->lock);
    QStringList l = d->classes.keys();
    l.sort();
    return l;
}

const ClassInfo& ClassRegistry::defineClass(const QString& name, const ClassInfo* superclass,
                                            const std::function<void(ClassInfo&)>& setup)
{
    QWriteLocker lock(&d->lock);
    if (ClassInfo* existing = d->classes.value(name, nullptr))
        return *existing;
    auto* info = new ClassInfo(name, superclass);
    if (setup)
        setup(*info);
    d->classes.insert(name, info);
    return *info;
}

} // namespace platform
