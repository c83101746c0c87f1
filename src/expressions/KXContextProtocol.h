#pragma once
// What an expression needs of its surroundings: variables, user functions and
// the values of the named constants that the language itself cannot supply.
// The document's library is the context of ordinary expressions; a user
// function's body has its own. Operations may take an absent context (null
// pointer): then there are no variables and no user functions.

#include "platform/Value.h"

#include <QString>

#include <vector>

class KXContextProtocol {
public:
    virtual ~KXContextProtocol() = default;

    virtual bool hasVariable(const QString& name) = 0;
    // The variable's value type; 0 when the context has no such variable.
    virtual int typeForVariable(const QString& name) = 0;
    virtual platform::Value valueForVariable(const QString& name) = 0;
    // The object (library item) the name stands for, or null.
    virtual platform::ObjectPtr objectReferencedByVariable(const QString& name) = 0;
    // A known variable name close to the given one, or a null string.
    virtual QString closestAvailableIdentifierForIdentifier(const QString& name) = 0;

    // User functions shadow built-in functions of the same name.
    virtual bool hasFunction(const QString& name) = 0;
    virtual std::vector<int> argumentTypesForFunction(const QString& name) = 0;
    virtual int typeForFunction(const QString& name) = 0;
    virtual platform::Value valueForFunction(const QString& name, const platform::ValueArray& arguments) = 0;

    // The value of a named constant whose value the language leaves to the
    // context (the MISSING_ items, IS_RETINA).
    virtual platform::Value valueForConstant(const QString& name) = 0;
};
