// The library as the context of expressions: identifiers, functions and
// constants.

#include "model/library/DLLibrary.h"

#include "expressions/KXValueType.h"
#include "foundation/StringAdditions.h"
#include "model/library/DLColor.h"
#include "model/library/DLGradient.h"
#include "model/library/DLImage.h"
#include "model/library/DLShadow.h"
#include "model/library/DLVariable.h"
#include "platform/Assert.h"

#include <algorithm>

// Compares the two dictionaries both ways, so changed, added and removed keys all count, then
// updates just the variables that use one of them. Going from {a: 1, b: 2} to {a: 1, c: 3}
// collects c in the first loop and b in the second; a variable that uses only a is left alone.
void DLLibrary::setConstants(const platform::ValueDictionary& constants)
{
    QStringList changed;
    for (const auto& [key, value] : constants.entries())
        if (!m_constants.contains(key) || !m_constants.value(key).isEqual(value))
            changed.push_back(key.toString());
    for (const auto& [key, value] : m_constants.entries())
        if (!constants.contains(key))
            changed.push_back(key.toString());
    // Stored before any variable updates, so an update that reads a constant back through
    // valueForConstant gets the new value.
    m_constants = constants;
    if (changed.isEmpty())
        return;
    for (const auto& variable : m_variables) {
        const QStringList used = variable->usedConstants();
        if (std::any_of(used.begin(), used.end(), [&changed](const QString& name) { return changed.contains(name); }))
            variable->update();
    }
}

void DLLibrary::setValueForConstant(const platform::Value& value, const QString& constant)
{
    // Edits a copy, because setConstants finds the changes by comparing against the old
    // m_constants. Setting an equal value therefore updates no variable.
    platform::ValueDictionary constants = m_constants;
    constants.insert(platform::Value(constant), value);
    setConstants(constants);
}

platform::Value DLLibrary::valueForConstant(const QString& constant)
{
    // An unknown constant throws, unlike an unknown variable or function, which answers an empty
    // value.
    if (!m_constants.contains(platform::Value(constant)))
        throw platform::PreconditionFailure(QStringLiteral("Unknown constant requested by KXNode"));
    return m_constants.value(platform::Value(constant));
}

std::shared_ptr<DLLibraryItem> DLLibrary::itemWithIdentifier(const QString& identifier) const
{
    // Must run before the lookup, which reads only the index. An identifier the index lacks gives
    // null, and the callers test for that.
    buildIndex();
    return m_itemsByIdentifier.value(identifier);
}

// Scans the variables instead of using the index, so another kind of item with the same identifier
// cannot hide a function. The first match in list order wins.
std::shared_ptr<DLVariable> DLLibrary::functionWithIdentifier(const QString& identifier) const
{
    for (const auto& variable : m_variables)
        if (variable->kind() == DLVariable::KindFunction && variable->identifier() == identifier)
            return variable;
    return nullptr;
}

platform::ObjectPtr DLLibrary::objectReferencedByVariable(const QString& name)
{
    return itemWithIdentifier(name);
}

platform::Value DLLibrary::valueForVariable(const QString& name)
{
    const auto item = itemWithIdentifier(name);
    if (!item)
        return platform::Value();
    // A variable answers its computed value; other items, such as a colour, are handed over as the
    // object itself.
    if (item->isMemberOf(QStringLiteral("DLVariable")))
        return std::static_pointer_cast<DLVariable>(item)->value();
    return platform::Value(platform::ObjectPtr(item));
}

int DLLibrary::typeForVariable(const QString& name)
{
    // Variables first: an identifier shared with another item (a damaged
    // file) answers the variable's type.
    const auto item = itemWithIdentifier(name);
    if (!item)
        return 0;
    if (!std::dynamic_pointer_cast<DLVariable>(item))
        for (const auto& variable : m_variables)
            if (variable->identifier() == name)
                return variable->type();
    return item->type();
}

bool DLLibrary::hasVariable(const QString& name)
{
    return itemWithIdentifier(name) != nullptr;
}

// Returns the first match in the order of allItems, not the longest one. A prefix counts in both
// directions: for the form "red", both "redDark" and "re" match, and whichever is listed earlier
// is returned. No match gives a null string.
QString DLLibrary::closestAvailableIdentifierForIdentifier(const QString& name)
{
    const QString form = foundation::identifierString(name);
    for (const auto& item : allItems()) {
        const QString id = item->identifier();
        if (id == name || id == form || id.startsWith(form) || form.startsWith(id))
            return id;
    }
    return QString();
}

bool DLLibrary::hasFunction(const QString& name)
{
    return functionWithIdentifier(name) != nullptr;
}

std::vector<int> DLLibrary::argumentTypesForFunction(const QString& name)
{
    const auto function = functionWithIdentifier(name);
    return function ? function->argumentTypes() : std::vector<int>();
}

int DLLibrary::typeForFunction(const QString& name)
{
    const auto function = functionWithIdentifier(name);
    return function ? function->type() : 0;
}

platform::Value DLLibrary::valueForFunction(const QString& name, const platform::ValueArray& arguments)
{
    const auto function = functionWithIdentifier(name);
    return function ? function->valueForArguments(arguments) : platform::Value();
}
