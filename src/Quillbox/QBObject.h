#pragma once
// The portable document: desks and canvases with their compiled programs,
// arguments and library items, in a small tree of classes that needs no
// editing model. It is stored inside saved documents, so the class names,
// keys and value encodings of these classes are a file format.
//
// QBObject is the root. A new object made with create() has its defaults; an
// object read from an archive starts blank and is filled key by key: a key
// that is missing, or that holds a value of another kind than the field's
// (a damaged file), leaves the field as the setter makes it from none.
//
// Every field is archived as an object under its key: doubles and 64-bit
// integers as numbers, booleans as the integers 0 and 1, collections as the
// platform's arrays, sets and dictionaries. Objects reached along several
// paths are stored once and read back as one object.

#include "Quillbox/QBDescription.h"

#include "platform/ClassRegistry.h"
#include "platform/Object.h"
#include "platform/Value.h"

#include <QString>
#include <QUuid>

#include <memory>
#include <optional>
#include <vector>

namespace platform {
class KeyedArchiver;
class KeyedUnarchiver;
}

class QBObject : public platform::Object {
    DL_OBJECT(QBObject, platform::Object)

public:
    QBObject() = default;
    // A new object with its defaults.
    template <class T>
    static std::shared_ptr<T> create()
    {
        auto object = std::make_shared<T>();
        object->init();
        return object;
    }
    // Sets the defaults of a new object (reading skips it).
    virtual void init() {}

    // The indented tree of labelled values (QBDescription.h); description()
    // is its text.
    virtual QBDescription quillboxDescription() const;
    QString description() const { return quillboxDescription().string(); }

    // The root writes and reads nothing.
    void encodeWithCoder(platform::KeyedArchiver& coder) const override;
    void initWithCoder(platform::KeyedUnarchiver& coder) override;
};

// ---- field coding -----------------------------------------------------------
// The writers store each field as an object; the readers answer none (or 0)
// for a missing key and for a value of another kind.
namespace qbarchive {

void encodeNumber(platform::KeyedArchiver& coder, double value, const QString& key);
void encodeInteger(platform::KeyedArchiver& coder, qint64 value, const QString& key);
void encodeBoolean(platform::KeyedArchiver& coder, bool value, const QString& key);
// A null string writes none.
void encodeString(platform::KeyedArchiver& coder, const QString& value, const QString& key);
void encodeUUID(platform::KeyedArchiver& coder, const QUuid& value, const QString& key);
void encodeValue(platform::KeyedArchiver& coder, const platform::Value& value, const QString& key);
template <class T>
void encodeArray(platform::KeyedArchiver& coder, const std::optional<std::vector<std::shared_ptr<T>>>& objects,
                 const QString& key, bool asSet = false);

// The object under the key (any class); null when missing.
platform::Value decodeValue(platform::KeyedUnarchiver& coder, const QString& key);
double decodeNumber(platform::KeyedUnarchiver& coder, const QString& key);
qint64 decodeInteger(platform::KeyedUnarchiver& coder, const QString& key);
bool decodeBoolean(platform::KeyedUnarchiver& coder, const QString& key);
QString decodeString(platform::KeyedUnarchiver& coder, const QString& key);
QUuid decodeUUID(platform::KeyedUnarchiver& coder, const QString& key);
template <class T>
std::shared_ptr<T> decodeObject(platform::KeyedUnarchiver& coder, const QString& key)
{
    return decodeValue(coder, key).objectAs<T>();
}
// An array (or set) whose members of other classes are left out; none when
// the key is missing or holds no collection.
template <class T>
std::optional<std::vector<std::shared_ptr<T>>> decodeArray(platform::KeyedUnarchiver& coder, const QString& key)
{
    const platform::Value v = decodeValue(coder, key);
    if (v.type() != platform::Value::Type::Array)
        return std::nullopt;
    std::vector<std::shared_ptr<T>> out;
    for (const platform::Value& member : v.toArray())
        if (auto t = member.objectAs<T>())
            out.push_back(std::move(t));
    return out;
}

void encodeObjects(platform::KeyedArchiver& coder, const platform::ValueArray& objects, const QString& key,
                   bool asSet);

template <class T>
void encodeArray(platform::KeyedArchiver& coder, const std::optional<std::vector<std::shared_ptr<T>>>& objects,
                 const QString& key, bool asSet)
{
    if (!objects) {
        encodeValue(coder, platform::Value(), key);
        return;
    }
    platform::ValueArray values;
    values.reserve(objects->size());
    for (const auto& o : *objects)
        values.push_back(platform::Value(o));
    encodeObjects(coder, values, key, asSet);
}

} // namespace qbarchive

// Members in order with each object once (the portable sets).
template <class T>
std::vector<std::shared_ptr<T>> QBUniqueObjects(std::vector<std::shared_ptr<T>> objects)
{
    std::vector<std::shared_ptr<T>> out;
    for (auto& o : objects) {
        if (!o)
            continue;
        bool seen = false;
        for (const auto& p : out)
            seen = seen || p == o;
        if (!seen)
            out.push_back(std::move(o));
    }
    return out;
}
