/*
 * Supplies the do-nothing archive methods of the root class and the helpers that subclasses use to
 * write and read single fields. The writers bring booleans, null strings and null UUIDs to one
 * stored form. The typed readers all fetch through decodeValue and then check the kind themselves,
 * so a missing key and a wrong kind end in the same blank result.
 */
#include "Quillbox/QBObject.h"

#include "platform/KeyedArchiver.h"

using platform::Value;

DL_DEFINE_CLASS(QBObject)

QBDescription QBObject::quillboxDescription() const { return QBDescription::descriptionOf(*this); }

// The overrides in QBImage, QBItem and QBShadow do not call this, so a field written here would
// not reach their archives.
void QBObject::encodeWithCoder(platform::KeyedArchiver&) const {}
void QBObject::initWithCoder(platform::KeyedUnarchiver&) {}

namespace qbarchive {

void encodeValue(platform::KeyedArchiver& coder, const Value& value, const QString& key)
{
    // Booleans are numbers holding one-byte integers.
    if (value.type() == Value::Type::Bool)
        coder.encodeObject(Value(qint64(value.toBool() ? 1 : 0)), key);
    else
        coder.encodeObject(value, key);
}

void encodeNumber(platform::KeyedArchiver& coder, double value, const QString& key)
{
    coder.encodeObject(Value(value), key);
}

void encodeInteger(platform::KeyedArchiver& coder, qint64 value, const QString& key)
{
    coder.encodeObject(Value(value), key);
}

void encodeBoolean(platform::KeyedArchiver& coder, bool value, const QString& key)
{
    coder.encodeObject(Value(qint64(value ? 1 : 0)), key);
}

void encodeString(platform::KeyedArchiver& coder, const QString& value, const QString& key)
{
    coder.encodeObject(value.isNull() ? Value() : Value(value), key);
}

void encodeUUID(platform::KeyedArchiver& coder, const QUuid& value, const QString& key)
{
    if (value.isNull())
        coder.encodeObject(Value(), key);
    else
        coder.encodeUUID(value, key);
}

// Kept out of the encodeArray template because the header just forward-declares KeyedArchiver, and
// these calls need its full definition.
void encodeObjects(platform::KeyedArchiver& coder, const platform::ValueArray& objects, const QString& key, bool asSet)
{
    if (asSet)
        coder.encodeSet(objects, key);
    else
        coder.encodeArray(objects, key);
}

Value decodeValue(platform::KeyedUnarchiver& coder, const QString& key)
{
    if (!coder.containsValueForKey(key))
        return {};
    // NSObject admits objects of any class, so checking what came back is the caller's job.
    return coder.decodeObjectOfClasses({QStringLiteral("NSObject")}, key);
}

double decodeNumber(platform::KeyedUnarchiver& coder, const QString& key)
{
    const Value v = decodeValue(coder, key);
    return v.isNumber() ? v.toDouble() : 0;
}

qint64 decodeInteger(platform::KeyedUnarchiver& coder, const QString& key)
{
    const Value v = decodeValue(coder, key);
    // The range test comes before the cast because converting a double that does not fit is
    // undefined. The limit lies just under 2^63, about 9.223e18. So 2.9 becomes 2, -2.9 becomes
    // -2, and 1e19 becomes 0; NaN fails both comparisons and also gives 0.
    if (v.type() == Value::Type::Real) {
        const double d = v.toDouble();
        // Out of range or not a number: none.
        return d >= -9.2e18 && d <= 9.2e18 ? qint64(d) : 0;
    }
    return v.isNumber() ? v.toInteger() : 0;
}

bool decodeBoolean(platform::KeyedUnarchiver& coder, const QString& key)
{
    const Value v = decodeValue(coder, key);
    return v.isNumber() && v.toDouble() != 0;
}

QString decodeString(platform::KeyedUnarchiver& coder, const QString& key)
{
    const Value v = decodeValue(coder, key);
    if (v.type() != Value::Type::String)
        return {};
    QString s = v.toString();
    return s.isNull() ? QStringLiteral("") : s;  // an empty text is not none
}

QUuid decodeUUID(platform::KeyedUnarchiver& coder, const QString& key)
{
    const Value v = decodeValue(coder, key);
    // Text that is not a valid UUID also gives the null UUID.
    return v.type() == Value::Type::String ? QUuid::fromString(v.toString()) : QUuid();
}

} // namespace qbarchive
