#pragma once
// A writer of XML property lists (the text form of the property-list
// format): dictionaries with string keys, arrays, strings, integers, reals,
// booleans and data. Anything else (null, geometry, objects, a key that is
// no string, text with characters XML cannot hold) makes the value invalid.

#include "platform/Value.h"

#include <QByteArray>

#include <optional>

namespace platform {

// True when writeXMLPropertyList can write the value.
bool isValidPropertyList(const Value& value);
// The UTF-8 document, tab-indented as the format's own writers do; none
// when the value is not a valid property list.
std::optional<QByteArray> writeXMLPropertyList(const Value& value);

} // namespace platform
