#pragma once
// A bounded reader of the old non-keyed "typed stream" archive (signature
// "streamtyped" for little-endian numbers, "typedstream" for big-endian),
// limited to what simple archives such as colour lists hold: objects of
// named classes, integers, floating-point numbers and byte strings. Every
// value is written as a group: a type string (shared, so later groups may
// refer to it) followed by one value per type character. Objects list their
// class (name, version, superclass) and then groups of their own until an
// end-of-object tag; objects and classes are numbered in the order they
// appear, and a later occurrence may refer back to one by its number.
//
// The bytes come from outside: every length and count is checked against
// the bytes left, nesting against DLImportLimits::maximumNestingDepth and
// the number of objects and classes against maximumObjectEntries. Anything
// the reader does not know (other type characters, a damaged tag, a
// reference to nothing) throws DLDataError.

#include "import/DLData.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <vector>

struct DLTypedStreamValue {
    enum class Kind { Integer, Real, Bytes, Object, Nil };
    Kind kind = Kind::Nil;
    char type = 0;          // the type character it was written with
    std::int64_t integer = 0;
    double real = 0;
    QByteArray bytes;
    int object = -1;        // index into DLTypedStream::objects

    bool isNumber() const { return kind == Kind::Integer || kind == Kind::Real; }
    double number() const { return kind == Kind::Integer ? double(integer) : real; }
};

struct DLTypedStreamObject {
    // The class's name first, then its superclasses' names, nearest first.
    QStringList classChain;
    std::vector<DLTypedStreamValue> values; // the object's own groups, flattened

    bool isKindOf(const QString& className) const { return classChain.contains(className); }
};

class DLTypedStream {
public:
    // Reads the header and every top-level group; throws DLDataError.
    static DLTypedStream read(const QByteArray& bytes);
    // Whether the bytes start with a typed stream's header.
    static bool hasSignature(const QByteArray& bytes);

    bool isBigEndian = false;
    std::vector<DLTypedStreamValue> values; // top-level groups, flattened
    std::vector<DLTypedStreamObject> objects;

    const DLTypedStreamObject* objectOf(const DLTypedStreamValue& value) const;
};
