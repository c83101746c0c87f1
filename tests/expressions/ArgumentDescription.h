#pragma once
// A function's arguments written out for comparisons in tests.

#include "model/providers/DLValueProviderFunction.h"

#include <QStringList>

namespace kxtest {

// "x:2,3 y:4": each argument with its types.
inline QString describe(const DLFunctionArgumentList& arguments)
{
    QStringList parts;
    for (const auto& a : arguments) {
        QStringList types;
        for (int t : a->types())
            types << QString::number(t);
        parts << a->identifier() + QLatin1Char(':') + types.join(QLatin1Char(','));
    }
    return parts.join(QLatin1Char(' '));
}

} // namespace kxtest
