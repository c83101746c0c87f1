/*
 * Throws the failure that assertCast raises for an object of the wrong class, and merges two
 * dictionaries by inserting the second's entries into a copy of the first.
 */
#include "foundation/CollectionAdditions.h"

namespace foundation {

void typeMismatch(const platform::Object& object)
{
    throw platform::PreconditionFailure(QStringLiteral("Type mismatch: %1").arg(object.className()));
}

platform::ValueDictionary dictionaryByAddingEntriesFromDictionary(const platform::ValueDictionary& dictionary,
                                                                  const platform::ValueDictionary& other)
{
    platform::ValueDictionary out = dictionary;
    for (const auto& [key, value] : other.entries())
        out.insert(key, value);
    return out;
}

} // namespace foundation
