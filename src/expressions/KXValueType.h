#pragma once
// The value types shared by expressions, value providers, user functions and
// the code generators, and the words used for them in messages.

#include <QString>

#include <set>

enum KXValueType : int {
    KXTypeUnknown = 0,
    KXTypeError = 1,
    KXTypeNumber = 2,
    KXTypeString = 3,
    KXTypeBoolean = 4,
    KXTypeColor = 5,
    KXTypeGradient = 6,
    KXTypeShadow = 7,
    KXTypeImage = 8,
    KXTypePoint = 9,
    KXTypeRect = 10,
    KXTypeSize = 11,
};

// A set of value types (used by the inference of free identifiers).
using KXTypeSet = std::set<int>;

// "Number", "Rectangle", ...; "!ErrorType!" for the error type and any number
// outside the table.
QString KXTypeWord(int type);
// "a Number", "an Image", "a Unknown".
QString KXTypePhrase(int type);
// Every concrete type, 2 to 11.
const KXTypeSet& KXAllTypes();
