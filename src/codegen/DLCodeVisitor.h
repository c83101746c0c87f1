#pragma once
// Base of the code visitors: one class per generator family and model class,
// named "<generator class>_<model class without its two-letter prefix>"
// (DLCodeProcedural_Oval) and found by that name in the class registry
// (DLCodeProcedural::codeGenClassOfObject). Visitors keep no state: each
// class has one shared instance, which the registry hands out, and every
// operation takes the generator as an argument. A target's visitor derives
// from the procedural visitor of the same kind to forward what it does not
// specialise; procedural visitors reach target syntax only through the
// visitor the generator looks up.

#include "platform/ClassRegistry.h"
#include "platform/Object.h"

#include <QSet>
#include <QString>

#include <memory>

namespace codegen {

// What generated code holds where a target gave no code of its own:
// "!<name>!", visible in the code panel.
inline QString marker(const char* name)
{
    return QLatin1Char('!') + QLatin1String(name) + QLatin1Char('!');
}

} // namespace codegen

class DLCodeVisitor : public platform::Object {
    DL_OBJECT(DLCodeVisitor, platform::Object)

public:
    // The words the visitor's code appends to a user identifier to name its
    // own variables ("Rect" of "button" gives "buttonRect"); the generators
    // unite them so that no user name can take one of those names. None here.
    virtual QSet<QString> allIdentifierSuffixes() const { return {}; }
};

// The one instance of a visitor class, made on first use and kept for the run.
template <class Visitor>
platform::ObjectPtr dlSharedCodeVisitor()
{
    static const std::shared_ptr<Visitor> visitor = std::make_shared<Visitor>();
    return visitor;
}

// Registers a visitor class under its own name; creating it by name answers
// its shared instance.
#define DL_DEFINE_CODE_VISITOR(Class) DL_DEFINE_CLASS(Class, [](auto& c) { c.factory(&dlSharedCodeVisitor<Class>); })

// Declares a visitor class that adds only its own identifier suffixes.
#define DL_DECLARE_CODE_VISITOR_WITH_SUFFIXES(Class, Super)    \
    class Class : public Super {                               \
        DL_OBJECT(Class, Super)                                \
                                                               \
    public:                                                    \
        QSet<QString> allIdentifierSuffixes() const override; \
    };

// Declares a visitor class that adds nothing to its superclass yet.
#define DL_DECLARE_CODE_VISITOR(Class, Super) \
    class Class : public Super {              \
        DL_OBJECT(Class, Super)               \
    };
