#pragma once
// Keyed archiving of object graphs in the platform's keyed-archive form: a
// binary property list {"$archiver": "NSKeyedArchiver", "$version": 100000,
// "$top": {key: value}, "$objects": ["$null", ...]} where objects are
// dictionaries with a "$class" reference to {"$classname", "$classes"} and
// refer to each other by UID (index into "$objects"). Numbers, booleans and
// geometry strings of an object's own keys are stored inline.
//
// Objects take part by overriding Object::encodeWithCoder / initWithCoder and
// being registered (ClassRegistry.h): decoding makes them by class name.
//
// Decoding is defensive: every decoded object and collection element is
// checked against the classes the caller asks for, nesting, element counts and
// input size are bounded, unknown classes are refused. The first failure puts
// the unarchiver into an error state (errorMessage()); from then on every
// decode answers its default (0, NO, null) and nothing is thrown.

#include "platform/Geometry.h"
#include "platform/Object.h"
#include "platform/Value.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <functional>
#include <memory>
#include <type_traits>
#include <vector>

namespace platform {

class KeyedArchiver {
public:
    KeyedArchiver();
    virtual ~KeyedArchiver();
    KeyedArchiver(const KeyedArchiver&) = delete;
    KeyedArchiver& operator=(const KeyedArchiver&) = delete;

    // Scalars, stored inline under the key of the object being encoded (or
    // at the top level outside any object).
    void encodeBool(bool value, const QString& key);
    void encodeInt64(qint64 value, const QString& key);
    void encodeInt32(qint32 value, const QString& key) { encodeInt64(value, key); }
    void encodeInteger(qint64 value, const QString& key) { encodeInt64(value, key); }
    void encodeDouble(double value, const QString& key);
    void encodeFloat(float value, const QString& key);
    // Geometry as the platform's strings "{x, y}", "{w, h}", "{{x, y}, {w, h}}".
    void encodePoint(Point value, const QString& key);
    void encodeSize(Size value, const QString& key);
    void encodeRect(Rect value, const QString& key);

    // Objects and values, stored once in "$objects" and referenced by UID.
    // A null object or Value writes the "$null" reference.
    void encodeObject(const ObjectPtr& object, const QString& key);
    template <class T, class = std::enable_if_t<std::is_base_of_v<Object, T>>>
    void encodeObject(const std::shared_ptr<T>& object, const QString& key)
    {
        encodeObject(ObjectPtr(object), key);
    }
    // Any Value: string (NSString), number (NSNumber), data (NSData), array
    // (NSArray), dictionary (NSDictionary), point/size/rect/range (NSValue),
    // object. Markers are written as null.
    void encodeObject(const Value& value, const QString& key);
    void encodeString(const QString& value, const QString& key) { encodeObject(Value(value), key); }
    void encodeData(const QByteArray& value, const QString& key) { encodeObject(Value(value), key); }
    void encodeUUID(const QUuid& value, const QString& key);  // NSUUID
    // Collections with the platform's class names; `mutableForm` writes the
    // mutable class (NSMutableArray, NSMutableSet, NSMutableDictionary).
    void encodeArray(const ValueArray& values, const QString& key, bool mutableForm = false);
    void encodeSet(const ValueArray& members, const QString& key, bool mutableForm = false);
    void encodeDictionary(const ValueDictionary& dictionary, const QString& key, bool mutableForm = false);
    template <class Range>
    void encodeArrayOfObjects(const Range& objects, const QString& key, bool mutableForm = false)
    {
        encodeArray(toValues(objects), key, mutableForm);
    }
    template <class Range>
    void encodeSetOfObjects(const Range& objects, const QString& key, bool mutableForm = false)
    {
        encodeSet(toValues(objects), key, mutableForm);
    }

    // Stops encoding with an error (the first one is kept).
    void failWithError(const QString& message);
    bool hasError() const;
    QString errorMessage() const;

    // The binary property list; empty when an error occurred.
    QByteArray finishEncoding();

    // One root object under "root".
    static QByteArray archivedDataWithRootObject(const ObjectPtr& root, QString* error = nullptr);

    // Nesting bound of objects inside objects (default 2000).
    void setMaximumDepth(int depth);

private:
    template <class Range>
    static ValueArray toValues(const Range& objects)
    {
        ValueArray a;
        for (const auto& o : objects)
            a.push_back(Value(o));
        return a;
    }
    struct Impl;
    std::unique_ptr<Impl> d;
};

class KeyedUnarchiver {
public:
    struct Limits {
        int maximumDepth = 1000;                   // objects/collections inside each other
        qint64 maximumBytes = 1024LL * 1024 * 1024;  // input size
        qint64 maximumObjects = 20'000'000;          // entries of "$objects"
        qint64 maximumWork = 100'000'000;            // decoded references in total
    };

    // Parses the archive; a damaged or foreign input leaves the unarchiver in
    // the error state.
    explicit KeyedUnarchiver(const QByteArray& data);
    KeyedUnarchiver(const QByteArray& data, const Limits& limits);
    virtual ~KeyedUnarchiver();
    KeyedUnarchiver(const KeyedUnarchiver&) = delete;
    KeyedUnarchiver& operator=(const KeyedUnarchiver&) = delete;

    bool hasError() const;
    QString errorMessage() const;
    // Stops decoding with an error (the first one is kept). Decoders call it
    // for data they find inconsistent.
    void failWithError(const QString& message);

    // Objects archived under `archivedName` are made as `className`.
    void setClass(const QString& className, const QString& archivedName);

    // Opaque slot for decoders (e.g. a library to resolve references against).
    void setLibrary(ObjectPtr library);
    ObjectPtr library() const;

    // Called with every decoded object after awakeAfterUsingCoder; answering
    // another object replaces it for later references.
    void setDidDecodeObjectHandler(std::function<ObjectPtr(const ObjectPtr&)> handler);
    // Later references to `object` in the archive decode as `newObject`.
    void replaceObject(const ObjectPtr& object, const ObjectPtr& newObject);

    // Keys of the object being decoded (or the top level).
    bool containsValueForKey(const QString& key) const;
    QStringList allKeys() const;

    // Scalars: 0/NO when absent; an incompatible stored kind is an error.
    bool decodeBool(const QString& key);  // also from an integer or real
    qint64 decodeInt64(const QString& key);
    qint32 decodeInt32(const QString& key);  // out of range is an error
    qint64 decodeInteger(const QString& key) { return decodeInt64(key); }
    double decodeDouble(const QString& key);
    float decodeFloat(const QString& key);
    Point decodePoint(const QString& key);
    Size decodeSize(const QString& key);
    Rect decodeRect(const QString& key);

    QString decodeString(const QString& key);
    QByteArray decodeData(const QString& key);
    QUuid decodeUUID(const QUuid& defaultValue, const QString& key);  // NSUUID; default when absent
    QUuid decodeUUID(const QString& key) { return decodeUUID(QUuid(), key); }

    // The object or value under the key, which must be of one of the classes
    // (registered class names, or "NSString", "NSNumber", "NSData", "NSArray",
    // "NSSet", "NSDictionary", "NSValue", "NSUUID" and their mutable forms;
    // "NSObject" admits any registered class). The same classes apply to the
    // elements of collections. Null when absent or "$null".
    // NSSet decodes as an array in archive order, NSUUID as its string.
    Value decodeObjectOfClasses(const QStringList& classes, const QString& key);
    ObjectPtr decodeObjectOfClass(const QString& className, const QString& key);
    template <class T>
    std::shared_ptr<T> decodeObjectOfClass(const QString& key)
    {
        return checked<T>(decodeObjectOfClass(T::staticClassInfo().name(), key), key);
    }

    // As decodeObjectOfClasses, for a value that is an array (or set) of
    // arrays (or sets) of small objects: an object of exactly `recordClass`
    // that is a member of such an inner collection is not made, and no
    // reference to it is kept. `read` is called with this coder reading the
    // object's keys as its initWithCoder would (in the order the members
    // appear, inner collection by inner collection), and `placeholder` takes
    // its place in the result. An inner collection whose members were all
    // read as records stands in the result as one placeholder, not as an
    // array of them (its records end at the one read with no member after
    // it, see membersAfterRecord). Decoding a million points this way costs
    // no object and no bookkeeping per point. Nothing changes while an object
    // handler (setDidDecodeObjectHandler) is installed.
    Value decodeObjectOfClassesReadingRecords(const QStringList& classes, const QString& key,
                                              const QString& recordClass, const ObjectPtr& placeholder,
                                              const std::function<void(KeyedUnarchiver&)>& read);
    // While `read` reads a record: how many members of its collection follow
    // it (the reader can make room for them at once; 0 ends the collection).
    qint64 membersAfterRecord() const;
    // An NSArray (or NSMutableArray) whose elements are all of the classes.
    ValueArray decodeArrayOfObjectsOfClasses(const QStringList& elementClasses, const QString& key);
    template <class T>
    std::vector<std::shared_ptr<T>> decodeArrayOfObjectsOfClass(const QString& key)
    {
        return checkedAll<T>(decodeArrayOfObjectsOfClasses({T::staticClassInfo().name()}, key), key);
    }
    // An NSSet (or NSMutableSet), in archive order.
    ValueArray decodeSetOfObjectsOfClasses(const QStringList& memberClasses, const QString& key);
    template <class T>
    std::vector<std::shared_ptr<T>> decodeSetOfObjectsOfClass(const QString& key)
    {
        return checkedAll<T>(decodeSetOfObjectsOfClasses({T::staticClassInfo().name()}, key), key);
    }
    // An NSDictionary (or NSMutableDictionary), in archive order.
    ValueDictionary decodeDictionaryWithKeysOfClasses(const QStringList& keyClasses, const QStringList& objectClasses,
                                                      const QString& key);

    // Ends decoding; later decodes answer defaults.
    void finishDecoding();

    // The object under "root", of the class; null with *error set otherwise.
    static ObjectPtr unarchivedObjectOfClass(const QString& className, const QByteArray& data,
                                             QString* error = nullptr);

    // Parses the geometry strings ("{1, 2}", "{{0, 0}, {3.5, 4}}"); missing
    // numbers read as 0.
    static Point pointFromString(const QString& s);
    static Size sizeFromString(const QString& s);
    static Rect rectFromString(const QString& s);
    static QString stringFromPoint(Point p);
    static QString stringFromSize(Size s);
    static QString stringFromRect(const Rect& r);

private:
    template <class T>
    std::shared_ptr<T> checked(const ObjectPtr& o, const QString& key)
    {
        auto t = std::dynamic_pointer_cast<T>(o);
        if (o && !t)
            failWithError(QStringLiteral("value for key \"%1\" has the wrong type").arg(key));
        return t;
    }
    template <class T>
    std::vector<std::shared_ptr<T>> checkedAll(const ValueArray& values, const QString& key)
    {
        std::vector<std::shared_ptr<T>> out;
        out.reserve(values.size());
        for (const Value& v : values) {
            auto t = checked<T>(v.toObject(), key);
            if (!t)
                return {};
            out.push_back(std::move(t));
        }
        return out;
    }
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace platform
