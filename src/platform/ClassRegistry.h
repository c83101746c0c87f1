#pragma once
// The class registry: every dynamic class declares its name, superclass,
// factory and key-value properties. Used by archiving (class by name),
// visitors looked up by class name, bindings and the rule engine.
//
// Declaring a class (header):
//
//     class DLRectangle : public DLShape {
//         DL_OBJECT(DLRectangle, DLShape)
//     public:
//         double cornerRadius() const;
//         void setCornerRadius(double r);
//     };
//
// and registering it (one .cpp):
//
//     DL_DEFINE_CLASS(DLRectangle, [](auto& c) {
//         c.property("cornerRadius", &DLRectangle::cornerRadius, &DLRectangle::setCornerRadius);
//         c.affecting("displayX", {"x", "width"});
//     })
//
// The factory is the default constructor when the class has an accessible one
// and is not abstract; otherwise give one with c.factory(...). A class without
// a factory can be asked about but not created by name.

#include "platform/Value.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <stdexcept>
#include <type_traits>
#include <vector>

namespace platform {

// Thrown by the default undefined-key hooks (the platform's undefined-key
// exception); a command boundary catches it like a broken precondition.
class UndefinedKeyException : public std::logic_error {
public:
    UndefinedKeyException(const QString& className, const QString& key, bool setting);
    const QString& key() const { return m_key; }
    const QString& className() const { return m_className; }

private:
    QString m_className;
    QString m_key;
};

struct PropertyInfo {
    QString key;
    std::function<Value(const Object&)> getter;
    std::function<void(Object&, const Value&)> setter;  // empty: read-only
    bool scalar = false;  // setting null goes to setNilValueForKey
};

class ClassInfo {
public:
    const QString& name() const { return m_name; }
    const ClassInfo* superclass() const { return m_superclass; }
    // Reflexive: a class is a subclass of itself.
    bool isSubclassOf(const ClassInfo& other) const;
    bool isSubclassOf(const QString& className) const;
    // This class's name and then each superclass's, ending with "NSObject".
    QStringList classChain() const;

    bool canCreateInstance() const { return bool(m_factory); }
    ObjectPtr createInstance() const { return m_factory ? m_factory() : nullptr; }

    // The property registered for `key` here or in a superclass, or null.
    const PropertyInfo* property(const QString& key) const;
    // Keys of all properties, superclasses' first, each in registration order.
    QStringList propertyKeys() const;
    // Key paths registered as affecting `key`, here and in superclasses.
    QStringList keyPathsForValuesAffecting(const QString& key) const;

    // Registration (only while the class is being defined).
    void setFactory(std::function<ObjectPtr()> f) { m_factory = std::move(f); }
    void addProperty(PropertyInfo p);
    void addAffecting(const QString& key, const QStringList& keyPaths);

private:
    friend class ClassRegistry;
    ClassInfo(QString name, const ClassInfo* superclass);
    QString m_name;
    const ClassInfo* m_superclass = nullptr;
    std::function<ObjectPtr()> m_factory;
    std::vector<PropertyInfo> m_properties;
    std::vector<std::pair<QString, QStringList>> m_affecting;
};

class ClassRegistry {
public:
    static ClassRegistry& shared();

    // The class with that name, or null. Nothing is cached for unknown names,
    // so a class registered later is found later.
    const ClassInfo* classNamed(const QString& name) const;
    // A new instance of the named class, or null when unknown or not creatable.
    ObjectPtr createInstance(const QString& name) const;
    bool isKindOf(const Object* object, const QString& className) const;
    QStringList classNames() const;

    // Defines a class once; later calls with the same name answer the first
    // definition (setup runs only the first time).
    const ClassInfo& defineClass(const QString& name, const ClassInfo* superclass,
                                 const std::function<void(ClassInfo&)>& setup);

private:
    ClassRegistry();
    struct Impl;
    std::unique_ptr<Impl> d;
};

// ---- value conversion for typed properties --------------------------------

template <class T, class = void>
struct ValueConvert;

template <>
struct ValueConvert<bool> {
    static constexpr bool scalar = true;
    static Value to(bool v) { return Value(v); }
    static bool from(const Value& v) { return v.toBool(); }
};
template <class T>
struct ValueConvert<T, std::enable_if_t<(std::is_integral_v<T> && !std::is_same_v<T, bool>) || std::is_enum_v<T>>> {
    static constexpr bool scalar = true;
    static Value to(T v) { return Value(qint64(v)); }
    static T from(const Value& v) { return T(v.toInteger()); }
};
template <class T>
struct ValueConvert<T, std::enable_if_t<std::is_floating_point_v<T>>> {
    static constexpr bool scalar = true;
    static Value to(T v) { return Value(double(v)); }
    static T from(const Value& v) { return T(v.toDouble()); }
};
#define DL_VALUE_CONVERT(Type, toFn, isScalar)                          \
    template <>                                                          \
    struct ValueConvert<Type> {                                          \
        static constexpr bool scalar = isScalar;                         \
        static Value to(const Type& v) { return Value(v); }              \
        static Type from(const Value& v) { return v.toFn(); }            \
    };
DL_VALUE_CONVERT(QString, toString, false)
DL_VALUE_CONVERT(QByteArray, toData, false)
DL_VALUE_CONVERT(Point, toPoint, true)
DL_VALUE_CONVERT(Size, toSize, true)
DL_VALUE_CONVERT(Rect, toRect, true)
DL_VALUE_CONVERT(Range, toRange, true)
DL_VALUE_CONVERT(ValueArray, toArray, false)
DL_VALUE_CONVERT(ValueDictionary, toDictionary, false)
#undef DL_VALUE_CONVERT
template <>
struct ValueConvert<Value> {
    static constexpr bool scalar = false;
    static Value to(const Value& v) { return v; }
    static Value from(const Value& v) { return v; }
};
template <class T>
struct ValueConvert<std::shared_ptr<T>, std::enable_if_t<std::is_base_of_v<Object, T>>> {
    static constexpr bool scalar = false;
    static Value to(const std::shared_ptr<T>& v) { return Value(ObjectPtr(v)); }
    static std::shared_ptr<T> from(const Value& v) { return v.objectAs<T>(); }
};

// Typed registration helper handed to DL_DEFINE_CLASS bodies.
template <class C>
class ClassBuilder {
public:
    explicit ClassBuilder(ClassInfo& info) : m_info(info) {}

    ClassBuilder& factory(std::function<ObjectPtr()> f)
    {
        m_info.setFactory(std::move(f));
        return *this;
    }

    // Read-only property from a getter (const or not) of C or a base of C.
    template <class R, class B>
    ClassBuilder& property(const char* key, R (B::*getter)() const)
    {
        return add<R, B>(key, getter, static_cast<void (B::*)(const std::decay_t<R>&)>(nullptr));
    }
    template <class R, class B>
    ClassBuilder& property(const char* key, R (B::*getter)())
    {
        return add<R, B>(key, getter, static_cast<void (B::*)(const std::decay_t<R>&)>(nullptr));
    }
    // Read-write property from a getter and a setter taking the value in any form.
    template <class R, class B, class P, class B2>
    ClassBuilder& property(const char* key, R (B::*getter)() const, void (B2::*setter)(P))
    {
        return add<R, B>(key, getter, setter);
    }
    template <class R, class B, class P, class B2>
    ClassBuilder& property(const char* key, R (B::*getter)(), void (B2::*setter)(P))
    {
        return add<R, B>(key, getter, setter);
    }
    // Property over Values; an empty setter makes it read-only.
    ClassBuilder& property(const char* key, std::function<Value(const C&)> getter,
                           std::function<void(C&, const Value&)> setter = {}, bool scalar = false)
    {
        PropertyInfo p;
        p.key = QString::fromUtf8(key);
        p.getter = [getter](const Object& o) { return getter(static_cast<const C&>(o)); };
        if (setter)
            p.setter = [setter](Object& o, const Value& v) { setter(static_cast<C&>(o), v); };
        p.scalar = scalar;
        m_info.addProperty(std::move(p));
        return *this;
    }

    // keyPathsForValuesAffecting<Key>: observers of `key` are told when any
    // of the key paths changes.
    ClassBuilder& affecting(const char* key, std::initializer_list<const char*> keyPaths)
    {
        QStringList l;
        for (const char* k : keyPaths)
            l.append(QString::fromUtf8(k));
        m_info.addAffecting(QString::fromUtf8(key), l);
        return *this;
    }

private:
    template <class R, class B, class G, class S>
    ClassBuilder& add(const char* key, G getter, S setter)
    {
        static_assert(std::is_base_of_v<B, C>, "the getter belongs to another class");
        using T = std::remove_cv_t<std::remove_reference_t<R>>;
        PropertyInfo p;
        p.key = QString::fromUtf8(key);
        // Getters that are not const (lazy caches) are still reads.
        p.getter = [getter](const Object& o) {
            C& self = const_cast<C&>(static_cast<const C&>(o));
            return ValueConvert<T>::to((static_cast<B&>(self).*getter)());
        };
        if (setter) {
            using Arg = typename SetterArg<S>::type;
            using Owner = typename SetterArg<S>::owner;
            static_assert(std::is_base_of_v<Owner, C>, "the setter belongs to another class");
            using P = std::remove_cv_t<std::remove_reference_t<Arg>>;
            p.setter = [setter](Object& o, const Value& v) {
                (static_cast<Owner&>(static_cast<C&>(o)).*setter)(ValueConvert<P>::from(v));
            };
        }
        p.scalar = ValueConvert<T>::scalar;
        m_info.addProperty(std::move(p));
        return *this;
    }
    template <class S>
    struct SetterArg;
    template <class O, class P>
    struct SetterArg<void (O::*)(P)> {
        using type = P;
        using owner = O;
    };

    ClassInfo& m_info;
};

namespace detail {
template <class C>
std::function<ObjectPtr()> defaultFactory()
{
    if constexpr (std::is_default_constructible_v<C> && !std::is_abstract_v<C>)
        return [] { return std::static_pointer_cast<Object>(std::make_shared<C>()); };
    else
        return {};
}
} // namespace detail

} // namespace platform

// In the class body, first thing: declares the class's registration.
#define DL_OBJECT(Class, Super)                                                  \
public:                                                                          \
    using Superclass = Super;                                                    \
    static const ::platform::ClassInfo& staticClassInfo();                       \
    const ::platform::ClassInfo& classInfo() const override { return staticClassInfo(); } \
                                                                                 \
private:

// In one .cpp: defines the registration under the class's own name; the
// optional argument is a callable taking ClassBuilder<Class>&.
#define DL_DEFINE_CLASS(Class, ...) DL_DEFINE_CLASS_NAMED(Class, #Class __VA_OPT__(, ) __VA_ARGS__)

#define DL_DEFINE_CLASS_NAMED(Class, Name, ...)                                                   \
    const ::platform::ClassInfo& Class::staticClassInfo()                                         \
    {                                                                                             \
        static const ::platform::ClassInfo& info = ::platform::ClassRegistry::shared().defineClass( \
            QStringLiteral(Name), &Class::Superclass::staticClassInfo(), [](::platform::ClassInfo& ci) { \
                ci.setFactory(::platform::detail::defaultFactory<Class>());                       \
                ::platform::ClassBuilder<Class> builder(ci);                                      \
                __VA_OPT__((__VA_ARGS__)(builder);)                                               \
                (void)builder;                                                                    \
            });                                                                                   \
        return info;                                                                              \
    }                                                                                             \
    [[maybe_unused]] static const bool DL_CLASS_CONCAT(dl_class_registered_, __COUNTER__) = (Class::staticClassInfo(), true);

#define DL_CLASS_CONCAT_(a, b) a##b
#define DL_CLASS_CONCAT(a, b) DL_CLASS_CONCAT_(a, b)
