/*
 * Turns object graphs into keyed archives, which are binary property lists, and reads such
 * archives back. On the way out, encode calls fill the dictionary of the object being encoded,
 * every value becomes an entry in one flat table, and finishEncoding serialises that table in a
 * single pass. On the way in, the constructor checks header, shape and top-level keys; after that
 * objects are made only when a decode call follows a reference to them. Both directions recurse
 * through the objects' own encodeWithCoder and initWithCoder and keep a stack of contexts, so a
 * key refers to the object currently being handled. The first error sticks: later encode calls do
 * nothing, later decode calls give defaults, and the caller asks hasError at the end.
 */
#include "platform/KeyedArchiver.h"

#include "platform/ArchivedValues.h"
#include "platform/Assert.h"
#include "platform/ClassRegistry.h"
#include "platform/NumberFormat.h"
#include "platform/StackSpace.h"

#include <QHash>

#include <sys/mman.h>


#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <cstdlib>
#include <limits>
#include <optional>
#include <type_traits>
#include <unordered_map>

namespace platform {

namespace {

// Written under "$archiver" by finishEncoding and compared by KeyedUnarchiver::Impl::open, so
// changing it makes archives written with the old name be refused.
const char* const kArchiverName = "NSKeyedArchiver";
// Written under "$version"; open() recognises an archive by its "$archiver" name, not by this
// number.
constexpr quint64 kArchiveVersion = 100000;

// Kinds of the platform's value classes as they appear in archives.
enum Kind : unsigned {
    // Each kind is one bit, so that Allowed can hold a whole set of admitted kinds in one unsigned
    // and test membership with a single AND.
    KindString = 1 << 0,
    KindNumber = 1 << 1,
    KindData = 1 << 2,
    KindArray = 1 << 3,
    KindSet = 1 << 4,
    KindDictionary = 1 << 5,
    KindValue = 1 << 6,
    KindUUID = 1 << 7,
    // Covers bits 0 to 7. Allowed::describe uses it as its loop bound too, so a kind on a ninth
    // bit needs a wider mask here, or "NSObject" would not admit it and error texts would leave it
    // out.
    KindAll = 0xff,
};

// Returns 0 for a name that is no platform value class; ref() relies on that to send such names to
// the class registry instead. Mutable and immutable names give the same bit, so admitting
// "NSArray" also admits an archived "NSMutableArray".
unsigned builtinKind(const QString& name)
{
    static const QHash<QString, unsigned> kinds = {
        {QStringLiteral("NSString"), KindString},       {QStringLiteral("NSMutableString"), KindString},
        {QStringLiteral("NSNumber"), KindNumber},       {QStringLiteral("NSData"), KindData},
        {QStringLiteral("NSMutableData"), KindData},    {QStringLiteral("NSArray"), KindArray},
        {QStringLiteral("NSMutableArray"), KindArray},  {QStringLiteral("NSSet"), KindSet},
        {QStringLiteral("NSMutableSet"), KindSet},      {QStringLiteral("NSDictionary"), KindDictionary},
        {QStringLiteral("NSMutableDictionary"), KindDictionary}, {QStringLiteral("NSValue"), KindValue},
        {QStringLiteral("NSUUID"), KindUUID},
    };
    return kinds.value(name, 0);
}

// Expects exactly one bit; a combination of kinds falls through to "?". Mutable forms are reported
// under their immutable name, because the bit no longer tells them apart.
QString kindName(unsigned kind)
{
    switch (kind) {
    case KindString: return QStringLiteral("NSString");
    case KindNumber: return QStringLiteral("NSNumber");
    case KindData: return QStringLiteral("NSData");
    case KindArray: return QStringLiteral("NSArray");
    case KindSet: return QStringLiteral("NSSet");
    case KindDictionary: return QStringLiteral("NSDictionary");
    case KindValue: return QStringLiteral("NSValue");
    case KindUUID: return QStringLiteral("NSUUID");
    default: return QStringLiteral("?");
    }
}

// The classes a caller admits for one decoded value.
struct Allowed {
    // A set of Kind bits; 0 admits no platform value class.
    unsigned kinds = 0;
    QStringList classes;  // registered class names
    bool anyObject = false;

    // Sorts the caller's names into three groups: "NSObject" opens everything, platform value
    // classes become bits, and the rest are kept by name for the subclass test in admitsClass. For
    // {"NSArray", "DLShape"} the result is kinds = KindArray and classes = {"DLShape"}.
    explicit Allowed(const QStringList& names)
    {
        for (const QString& n : names) {
            if (n == QLatin1String("NSObject")) {
                kinds = KindAll;
                anyObject = true;
            } else if (const unsigned k = builtinKind(n)) {
                kinds |= k;
            } else {
                classes.append(n);
            }
        }
    }
    bool admitsKind(unsigned k) const { return (kinds & k) != 0; }
    // Admits subclasses of the listed classes as well, so a caller can name a base class and
    // receive whichever derived class was archived.
    bool admitsClass(const ClassInfo& c) const
    {
        if (anyObject)
            return true;
        for (const QString& n : classes)
            if (c.isSubclassOf(n))
                return true;
        return false;
    }
    // Builds the "where ... was expected" part of error messages.
    QString describe() const
    {
        QStringList l = classes;
        for (unsigned k = 1; k < KindAll; k <<= 1)
            if (kinds & k)
                l.append(kindName(k));
        // With "NSObject" all bits are set, so the long list gathered above is replaced by the one
        // name that the caller gave.
        if (anyObject)
            l = QStringList{QStringLiteral("NSObject")};
        return l.join(QStringLiteral(", "));
    }
};

// The first `count` numbers of a geometry string ("{1, 2}"), 0 for each
// one missing or not finite. Reads QString and one-byte text alike.
template <class Text>
void numbersIn(const Text& s, double* out, int count)
{
    // Braces, commas and spaces are skipped, not checked, so nesting does not matter: "{{1, 2},
    // {3, 4}}" gives 1, 2, 3, 4 when count is 4, and 1, 2 when it is 2.
    int found = 0;
    qsizetype i = 0;
    const qsizetype n = s.size();
    while (i < n && found < count) {
        const QChar c = QChar(s.at(i));
        if (c.isDigit() || c == u'-' || c == u'+' || c == u'.') {
            // Finds the end j of the number starting at i. A sign belongs to it only at the start
            // or right after an exponent letter: "1e-5" is one token, while "1-5" stops at the '-'
            // and gives 1 and then -5.
            qsizetype j = i;
            while (j < n) {
                const QChar d = QChar(s.at(j));
                const bool exponentSign = (d == u'-' || d == u'+') && j > i
                                          && (QChar(s.at(j - 1)) == u'e' || QChar(s.at(j - 1)) == u'E');
                if (d.isDigit() || d == u'.' || d == u'e' || d == u'E' || exponentSign || j == i)
                    ++j;
                else
                    break;
            }
            bool ok = false;
            double v = 0;
            // parseDouble takes UTF-16, so QString text is passed as a view of itself, while
            // one-byte text has to be widened first.
            if constexpr (std::is_same_v<Text, QString>) {
                v = parseDouble(QStringView(s).mid(i, j - i), &ok);
            } else {
                // Widening into a stack buffer spares a heap allocation per number; only a token
                // of more than 64 characters goes through a temporary QString.
                char16_t units[64];
                const qsizetype length = j - i;
                if (length <= qsizetype(std::size(units))) {
                    for (qsizetype k = 0; k < length; ++k)
                        units[k] = char16_t(uchar(s.at(i + k).toLatin1()));
                    v = parseDouble(QStringView(units, length), &ok);
                } else {
                    v = parseDouble(QString::fromLatin1(s.sliced(i, length)), &ok);
                }
            }
            // A token that does not parse still takes its slot, as 0, so the numbers after it keep
            // their positions: an unreadable x does not turn y into x.
            out[found++] = ok && std::isfinite(v) ? v : 0.0;
            // j is at least i + 1, since the first character is accepted unconditionally by the j
            // == i test; the outer loop therefore advances on every round.
            i = j;
        } else {
            ++i;
        }
    }
    for (; found < count; ++found)
        out[found] = 0.0;
}

// A reader of binary property lists that never trusts the input: every
// offset, count and reference is checked against the data before use.
// Objects are parsed on access; nothing is expanded up front.
class BinaryPlist {
public:
    // Invalid comes first so that a default Node means "unreadable"; node() can return early from
    // any failed check without setting anything.
    enum Type : quint8 { Invalid, Bool, Int, Real, Date, Data, String, Uid, Array, Dict, Null };
    // Stands for "no such object". No real index reaches it, because open() bounds the object
    // count by the size of the offset table.
    static constexpr quint64 kNone = ~quint64(0);

    // Reads the 32-byte trailer at the end of the data: offset width at byte 6, reference width at
    // byte 7, then object count, top object and table position as 8-byte big-endian numbers. Only
    // a pointer into the data is kept, so the caller must hold the bytes unchanged for as long as
    // the reader is used.
    bool open(const QByteArray& data, QString* why)
    {
        // Cached strings are keyed by position in the data, so entries from an earlier open()
        // would answer for the wrong text.
        m_longStrings.clear();
        m_data = reinterpret_cast<const unsigned char*>(data.constData());
        m_size = quint64(data.size());
        // 8 bytes of header and 32 of trailer are the least a file can have; the test also keeps
        // the subtraction below from wrapping.
        if (m_size < 8 + 32 || std::memcmp(m_data, "bplist00", 8) != 0) {
            *why = QStringLiteral("not a binary property list");
            return false;
        }
        const quint64 trailer = m_size - 32;
        m_offsetSize = m_data[trailer + 6];
        m_refSize = m_data[trailer + 7];
        // The results of these three reads need no check: the trailer lies wholly inside the data
        // once the size test has passed.
        readUInt(trailer + 8, 8, &m_count);
        readUInt(trailer + 16, 8, &m_top);
        readUInt(trailer + 24, 8, &m_table);
        // The order of the tests matters. The widths are known to be non-zero before the division,
        // and the table is known to start no later than the trailer before the subtraction.
        // Dividing the space by the entry width, instead of multiplying the count, keeps a huge
        // count from overflowing.
        if (m_offsetSize == 0 || m_offsetSize > 8 || m_refSize == 0 || m_refSize > 8 || m_count == 0
            || m_top >= m_count || m_table < 8 || m_table > trailer || m_count > (trailer - m_table) / m_offsetSize) {
            *why = QStringLiteral("damaged property list trailer");
            return false;
        }
        return true;
    }

    quint64 top() const { return m_top; }
    quint64 count() const { return m_count; }

    // What the marker of one object says, without its contents: payload is a position in the data,
    // and references stay unresolved until ref() is called. Copying a Node is cheap however large
    // the object is.
    struct Node {
        Type type = Invalid;
        quint64 payload = 0;  // first byte after the marker and count
        quint64 count = 0;    // bytes, UTF-16 units, or references (a dict: pairs)
        quint64 value = 0;    // integer bits, UID, real bits, boolean
        bool utf16 = false;
        bool isFloat = false;
    };

    // Finds the object through the offset table, then splits its marker byte: the high four bits
    // give the kind, the low four a width or count. The type is set only after the checks of its
    // branch have passed, so a failure at any point comes back as Invalid.
    Node node(quint64 index) const
    {
        Node n;
        quint64 offset = 0;
        // An object must start after the 8-byte header and before the offset table. The product
        // cannot overflow, since open() made sure that the whole table fits in front of the
        // trailer.
        if (index >= m_count || !readUInt(m_table + index * m_offsetSize, m_offsetSize, &offset) || offset < 8
            || offset >= m_table)
            return n;
        const unsigned marker = m_data[offset];
        const unsigned lo = marker & 0xf;
        quint64 at = offset + 1;
        switch (marker >> 4) {
        case 0x0:
            // 0x08 is false, 0x09 true and 0x00 null; other markers of this group stay Invalid.
            if (lo == 0x8 || lo == 0x9) {
                n.type = Bool;
                n.value = lo == 0x9;
            } else if (lo == 0) {
                n.type = Null;
            }
            return n;
        case 0x1: {
            if (lo > 4)
                return n;
            // The low bits are the exponent of the width: 0 to 4 mean 1, 2, 4, 8 and 16 bytes. The
            // marker 0x11 is followed by a two-byte integer.
            const unsigned width = 1u << lo;
            // A 16-byte integer keeps its low 8 bytes.
            if (!readUInt(at + (width == 16 ? 8 : 0), width == 16 ? 8 : width, &n.value))
                return n;
            n.type = Int;
            return n;
        }
        case 0x2:
            if (lo == 2 || lo == 3) {
                // Only the raw bits are stored here; real() turns them into a number, using
                // isFloat to know how many count.
                if (!readUInt(at, lo == 2 ? 4 : 8, &n.value))
                    return n;
                n.isFloat = lo == 2;
                n.type = Real;
            }
            return n;
        case 0x3:
            // Dates are recognised but their value is not read; ref() reports one as an
            // unsupported archived value.
            n.type = Date;
            return n;
        case 0x4:
        case 0x5:
        case 0x6: {
            quint64 count = 0;
            if (!readCount(lo, &at, &count) || at > m_table)
                return n;
            // The count of a 0x6 string is in UTF-16 units, two bytes each, while data and 0x5
            // strings count bytes.
            const unsigned unit = (marker >> 4) == 0x6 ? 2 : 1;
            // The contents must end before the offset table. Dividing the room left, rather than
            // multiplying the count, avoids overflow with a count near 2^64.
            if (count > (m_table - at) / unit)
                return n;
            n.type = (marker >> 4) == 0x4 ? Data : String;
            n.utf16 = unit == 2;
            n.payload = at;
            n.count = count;
            return n;
        }
        case 0x8:
            // The low bits hold the width minus one: 0x80 is followed by one byte, 0x81 by two.
            if (!readUInt(at, lo + 1 > 8 ? 8 : lo + 1, &n.value))
                return n;
            n.type = Uid;
            return n;
        case 0xA:
        case 0xD: {
            quint64 count = 0;
            if (!readCount(lo, &at, &count) || at > m_table)
                return n;
            // A dictionary needs two references per pair. With 100 bytes left and 2-byte
            // references, an array may have 50 members but a dictionary only 25 pairs.
            const quint64 refs = (marker >> 4) == 0xD ? 2 : 1;
            if (count > (m_table - at) / m_refSize / refs)
                return n;
            n.type = (marker >> 4) == 0xA ? Array : Dict;
            n.payload = at;
            n.count = count;
            return n;
        }
        default: return n;
        }
    }

    // The k-th reference of an array, or the k-th key / value of a dict.
    quint64 ref(const Node& n, quint64 k) const
    {
        // Gives kNone for a reference that points past the object table, which pnode() then turns
        // into an empty node. The caller keeps k within the references of the node, since k itself
        // is not compared with its count.
        quint64 v = kNone;
        if (readUInt(n.payload + k * m_refSize, m_refSize, &v) && v < m_count)
            return v;
        return kNone;
    }
    quint64 dictKey(const Node& n, quint64 k) const { return ref(n, k); }
    // All keys are stored first and all values after them: in a dictionary of 3 pairs, key 1 is
    // reference 1 and its value is reference 4.
    quint64 dictValue(const Node& n, quint64 k) const { return ref(n, n.count + k); }

    // A string object referenced many times (the writer stores equal
    // strings once) is decoded once: its later reads share the first one's
    // characters. Short strings (keys, class names, most values) are cheaper
    // to decode again than to look up.
    QString string(const Node& n) const
    {
        if (n.type != String)
            return QString();
        if (n.count < kSharedStringLength)
            return decodedString(n);
        // The position of the characters identifies the string object, because the data does not
        // change while it is open.
        const auto found = m_longStrings.constFind(n.payload);
        if (found != m_longStrings.constEnd())
            return *found;
        const QString s = decodedString(n);
        m_longStrings.insert(n.payload, s);
        return s;
    }
    // Builds a new string each time. UTF-16 units are put together from two bytes, high byte
    // first, so the result does not depend on the byte order of the machine; the uninitialised
    // buffer is filled completely by the loop.
    QString decodedString(const Node& n) const
    {
        const auto* p = m_data + n.payload;
        if (!n.utf16)
            return QString::fromLatin1(reinterpret_cast<const char*>(p), qsizetype(n.count));
        QString s(qsizetype(n.count), Qt::Uninitialized);
        for (quint64 i = 0; i < n.count; ++i)
            s[qsizetype(i)] = QChar(char16_t((p[2 * i] << 8) | p[2 * i + 1]));
        return s;
    }
    // Copies the bytes, so the result stays valid after the archive data is released, unlike the
    // view returned by latin1().
    QByteArray data(const Node& n) const
    {
        if (n.type != Data)
            return QByteArray();
        return QByteArray(reinterpret_cast<const char*>(m_data + n.payload), qsizetype(n.count));
    }
    // One-byte strings are compared with the key's bytes directly; a UTF-16 string is decoded
    // first, because its bytes cannot match UTF-8 text.
    bool stringEquals(const Node& n, const QByteArray& utf8) const
    {
        if (n.type != String)
            return false;
        if (n.utf16)
            return string(n) == QString::fromUtf8(utf8);
        return n.count == quint64(utf8.size()) && std::memcmp(m_data + n.payload, utf8.constData(), n.count) == 0;
    }
    // Whether a string node holds exactly the ASCII key.
    bool asciiEquals(const Node& n, QStringView key) const
    {
        // The count is in characters for either storage form, so a different length settles the
        // answer before any character is read.
        if (n.type != String || n.count != quint64(key.size()))
            return false;
        const auto* p = m_data + n.payload;
        for (quint64 i = 0; i < n.count; ++i) {
            const unsigned unit = n.utf16 ? unsigned(p[2 * i] << 8 | p[2 * i + 1]) : unsigned(p[i]);
            if (unit != key[qsizetype(i)].unicode())
                return false;
        }
        return true;
    }
    // The bytes of a one-byte string node, for readers that parse them in place.
    QLatin1StringView latin1(const Node& n) const
    {
        // The view points into the archive's own bytes and must not outlive them. UTF-16 strings
        // give an empty view, so callers test utf16 first to tell that apart from empty text.
        if (n.type != String || n.utf16)
            return {};
        return QLatin1StringView(reinterpret_cast<const char*>(m_data + n.payload), qsizetype(n.count));
    }
    // Expects a Real node, since it reinterprets the stored bits; for an Int node that would give
    // an unrelated number. readUInt has already put the bytes in order, and memcpy reinterprets
    // them without breaking the aliasing rules.
    double real(const Node& n) const
    {
        if (n.isFloat) {
            const quint32 bits = quint32(n.value);
            float f;
            std::memcpy(&f, &bits, sizeof f);
            return double(f);
        }
        double d;
        std::memcpy(&d, &n.value, sizeof d);
        return d;
    }

    // The value under a key of a dictionary node, or kNone. An ASCII key
    // (every key the program uses) is compared in place, with no converted
    // copy per look-up: decoding reads millions of keys in large documents.
    quint64 lookup(const Node& dict, QStringView key) const
    {
        if (dict.type != Dict)
            return kNone;
        // A key with any other character takes the byte-wise overload, because asciiEquals
        // compares single units and is meant for ASCII only.
        for (QChar c : key)
            if (c.unicode() >= 0x80)
                return lookup(dict, key.toUtf8());
        // A linear scan in which the first match wins, so a repeated key always yields its first
        // value. A match whose value reference is out of range gives kNone, just like an absent
        // key.
        for (quint64 k = 0; k < dict.count; ++k) {
            const quint64 keyIndex = dictKey(dict, k);
            if (keyIndex != kNone && asciiEquals(node(keyIndex), key))
                return dictValue(dict, k);
        }
        return kNone;
    }
    // Also serves the fixed names such as "$class", which dictGet passes as bytes.
    quint64 lookup(const Node& dict, const QByteArray& key) const
    {
        if (dict.type != Dict)
            return kNone;
        for (quint64 k = 0; k < dict.count; ++k) {
            const quint64 keyIndex = dictKey(dict, k);
            if (keyIndex != kNone && stringEquals(node(keyIndex), key))
                return dictValue(dict, k);
        }
        return kNone;
    }

private:
    // Reads a big-endian unsigned number of 1 to 8 bytes. The bounds test subtracts from the size
    // instead of adding to the position, so a position near 2^64 cannot wrap. On failure *out is
    // left as it was.
    bool readUInt(quint64 at, unsigned width, quint64* out) const
    {
        if (width == 0 || width > 8 || at > m_size || m_size - at < width)
            return false;
        quint64 v = 0;
        for (unsigned i = 0; i < width; ++i)
            v = (v << 8) | m_data[at + i];
        *out = v;
        return true;
    }
    // Counts up to 14 sit in the marker itself; 15 means that an integer object with the count
    // follows. For the bytes 5F 10 14, *at points to the 10, the width is 1, the count becomes 20
    // and *at moves on by 2 to the first character.
    bool readCount(unsigned lo, quint64* at, quint64* count) const
    {
        if (lo != 0xf) {
            *count = lo;
            return true;
        }
        // The follow-up must be an integer marker of at most 8 bytes (low bits 0 to 3).
        if (*at >= m_size || (m_data[*at] >> 4) != 0x1 || (m_data[*at] & 0xf) > 3)
            return false;
        const unsigned width = 1u << (m_data[*at] & 0xf);
        if (!readUInt(*at + 1, width, count))
            return false;
        *at += 1 + width;
        return true;
    }

    // Borrowed, not owned: KeyedUnarchiver::Impl::data holds the bytes.
    const unsigned char* m_data = nullptr;
    quint64 m_size = 0;
    unsigned m_offsetSize = 0;
    unsigned m_refSize = 0;
    quint64 m_count = 0;
    quint64 m_top = 0;
    quint64 m_table = 0;
    // Long strings already decoded, by where their characters start.
    static constexpr quint64 kSharedStringLength = 256;
    // Mutable because string() is const, which also means that const reads of one reader from
    // several threads would need a lock.
    mutable QHash<quint64, QString> m_longStrings;
};


// A node of the property list being read, with the reader it belongs to.
struct PNode {
    // Null for a key or index that was not found. The bool test treats that and an unreadable
    // object alike, whereas a stored null object counts as present.
    const BinaryPlist* pl = nullptr;
    BinaryPlist::Node n;
    explicit operator bool() const { return pl && n.type != BinaryPlist::Invalid; }
};

// Accepts kNone, so the result of a look-up can be passed straight in.
PNode pnode(const BinaryPlist* pl, quint64 index)
{
    PNode p;
    if (pl && index != BinaryPlist::kNone) {
        p.pl = pl;
        p.n = pl->node(index);
    }
    return p;
}

BinaryPlist::Type typeOf(const PNode& p)
{
    return p ? p.n.type : BinaryPlist::Invalid;
}

PNode dictGet(const PNode& d, QLatin1StringView key)
{
    // fromRawData wraps the key without copying it; that is enough because the look-up does not
    // keep it.
    return d ? pnode(d.pl, d.pl->lookup(d.n, QByteArray::fromRawData(key.data(), key.size()))) : PNode();
}

PNode dictGet(const PNode& d, QStringView key)
{
    return d ? pnode(d.pl, d.pl->lookup(d.n, key)) : PNode();
}

PNode dictGet(const PNode& d, const char* key)
{
    return dictGet(d, QLatin1StringView(key));
}

QString nodeString(const PNode& p)
{
    return p ? p.pl->string(p.n) : QString();
}

QByteArray nodeData(const PNode& p)
{
    return p ? p.pl->data(p.n) : QByteArray();
}

// Returns the raw value field, which for a Real holds its bit pattern and for a Uid its number, so
// callers check typeOf() first. The same goes for nodeBool and nodeUid.
qint64 nodeInt(const PNode& p)
{
    return p ? qint64(p.n.value) : 0;
}

double nodeReal(const PNode& p)
{
    return p ? p.pl->real(p.n) : 0.0;
}

bool nodeBool(const PNode& p)
{
    return p && p.n.value != 0;
}

quint64 nodeUid(const PNode& p)
{
    return p ? p.n.value : 0;
}

// Checks the container structure of a binary property list before it is
// handed to the parser, whose recursion has no depth bound: every reference is
// in range, no container contains itself, and containers nest at most
// `maxDepth` deep. Runs in time linear in the number of references.
bool checkBinaryPlistShape(const QByteArray& data, int maxDepth, QString* why)
{
    // Works on the bytes alone and repeats the trailer checks, so its result does not depend on a
    // reader having been opened before.
    const auto* bytes = reinterpret_cast<const unsigned char*>(data.constData());
    const quint64 size = quint64(data.size());
    auto fail = [why](const char* message) {
        *why = QString::fromLatin1(message);
        return false;
    };
    if (size < 8 + 32)
        return fail("truncated property list");
    // The same overflow-free bounds test as BinaryPlist::readUInt.
    auto readUInt = [&](quint64 at, unsigned width, quint64* out) {
        if (width == 0 || width > 8 || at > size || size - at < width)
            return false;
        quint64 v = 0;
        for (unsigned i = 0; i < width; ++i)
            v = (v << 8) | bytes[at + i];
        *out = v;
        return true;
    };
    const quint64 trailer = size - 32;
    const unsigned offsetSize = bytes[trailer + 6];
    const unsigned refSize = bytes[trailer + 7];
    quint64 count = 0, topIndex = 0, tableOffset = 0;
    readUInt(trailer + 8, 8, &count);
    readUInt(trailer + 16, 8, &topIndex);
    readUInt(trailer + 24, 8, &tableOffset);
    if (offsetSize == 0 || offsetSize > 8 || refSize == 0 || refSize > 8)
        return fail("damaged property list trailer");
    if (count == 0 || topIndex >= count || tableOffset < 8 || tableOffset > trailer
        || count > (trailer - tableOffset) / offsetSize)
        return fail("damaged property list offset table");

    // Start of the member references and the number of references of an object.
    auto members = [&](quint64 index, quint64* refsAt, quint64* refCount) {
        *refCount = 0;
        // Succeeds with no references for anything that is not a container, so strings and numbers
        // become leaves of the walk. Failure means that the object or its reference list does not
        // fit in the data.
        quint64 offset = 0;
        if (!readUInt(tableOffset + index * offsetSize, offsetSize, &offset) || offset < 8 || offset >= tableOffset)
            return false;
        const unsigned marker = bytes[offset];
        const unsigned type = marker >> 4;
        // Sets (0xC) are followed too, although BinaryPlist::node does not read them, so their
        // references are held to the same rules.
        if (type != 0xA && type != 0xC && type != 0xD)
            return true;
        quint64 n = marker & 0xf;
        quint64 at = offset + 1;
        if (n == 0xf) {
            if (at >= size || (bytes[at] >> 4) != 0x1)
                return false;
            // The width may come out as high as 2^15 here; readUInt refuses everything above 8.
            const unsigned width = 1u << (bytes[at] & 0xf);
            if (!readUInt(at + 1, width, &n))
                return false;
            at += 1 + width;
        }
        // The count is compared with the data size before it is doubled, so the doubling cannot
        // wrap; the second comparison below then keeps n * refSize from wrapping as well.
        if (type == 0xD) {
            if (n > size)
                return false;
            n *= 2;
        }
        if (n > size || at > size || n * refSize > size - at)
            return false;
        *refsAt = at;
        *refCount = n;
        return true;
    };

    // Iterative depth-first walk with memoised heights.
    enum : quint8 { Unseen, Open, Closed };
    // Open means on the current path, Closed means finished with a known height. The count was
    // checked against the offset table, so these vectors stay in proportion to the size of the
    // data.
    std::vector<quint8> state(count, Unseen);
    // Longest chain of references below each object: 0 for a leaf, 1 for an array of leaves, 2 for
    // a dictionary holding that array.
    std::vector<quint32> height(count, 0);
    struct Frame {
        quint64 index, refsAt, refCount, next;
    };
    std::vector<Frame> stack;
    // Marks the object Open as it enters the stack, so that a child referring back to it is
    // noticed as a cycle.
    auto push = [&](quint64 index) {
        Frame f{index, 0, 0, 0};
        if (!members(index, &f.refsAt, &f.refCount))
            return false;
        state[index] = Open;
        stack.push_back(f);
        return true;
    };
    if (!push(topIndex))
        return fail("damaged property list object");
    while (!stack.empty()) {
        Frame& f = stack.back();
        // All children are finished, so the height of this object is final and can be passed up to
        // its parent.
        if (f.next == f.refCount) {
            const quint64 done = f.index;
            state[done] = Closed;
            stack.pop_back();
            if (!stack.empty()) {
                quint32& h = height[stack.back().index];
                h = std::max(h, height[done] + 1);
            }
            // Needed besides the stack test below: a shared child that was walked earlier adds its
            // height without being pushed again, so a path can be deeper than the stack ever was.
            // With maxDepth 64, a height of 63 passes and 64 fails.
            if (height[done] >= quint32(maxDepth))
                return fail("property list nests too deeply");
            continue;
        }
        quint64 child = 0;
        readUInt(f.refsAt + f.next * refSize, refSize, &child);
        // Advance before push(child): push_back may move the frames, after which the reference f
        // must not be used.
        ++f.next;
        if (child >= count)
            return fail("property list reference out of range");
        if (state[child] == Open)
            return fail("property list contains itself");
        // A finished child is not walked again; its stored height is enough. This keeps the
        // running time linear when many containers share the same members.
        if (state[child] == Closed) {
            quint32& h = height[f.index];
            h = std::max(h, height[child] + 1);
            continue;
        }
        if (stack.size() >= size_t(maxDepth))
            return fail("property list nests too deeply");
        if (!push(child))
            return fail("damaged property list object");
    }
    return true;
}

} // namespace

namespace {
// An archive of many megabytes (a document with bitmaps) is written into
// fresh memory once; asking for large pages makes the kernel provide it in
// 2 MiB steps instead of 4 KiB ones, which on some machines costs more than
// the copying itself. Only a hint: nothing changes when it is refused.
void adviseLargeBuffer(char* data, size_t size)
{
#if defined(MADV_HUGEPAGE)
    // Below four large pages, 8 MiB, the hint is not worth a system call.
    constexpr uintptr_t kLargePage = 2u << 20;
    if (size < 4 * kLargePage)
        return;
    // Rounds the start up and the end down, so that only pages lying wholly inside the buffer are
    // advised. A 9 MiB buffer starting at 3 MiB gives the range from 4 to 12 MiB.
    const uintptr_t begin = (reinterpret_cast<uintptr_t>(data) + kLargePage - 1) & ~(kLargePage - 1);
    const uintptr_t end = (reinterpret_cast<uintptr_t>(data) + size) & ~(kLargePage - 1);
    if (end > begin)
        madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
#else
    (void)data;
    (void)size;
#endif
}
} // namespace

// ===========================================================================
// The null and UUID objects (ArchivedValues.h)

DL_DEFINE_CLASS_NAMED(NullObject, "NSNull")
DL_DEFINE_CLASS_NAMED(UUIDObject, "NSUUID")

const std::shared_ptr<NullObject>& NullObject::null()
{
    // One shared instance, created on first use; the language makes that initialisation
    // thread-safe.
    static const std::shared_ptr<NullObject> instance = std::make_shared<NullObject>();
    return instance;
}

// Stands for a null that is itself an object. The archiver writes it as an object of its own,
// whereas an empty Value becomes reference 0, which collections refuse when they are read back.
Value NullObject::value()
{
    return Value(null());
}

// Tests the class and not the address, so an instance other than the shared one counts as well.
bool NullObject::isNullObject(const Value& value)
{
    return value.objectAs<NullObject>() != nullptr;
}

// Decoding creates a fresh instance first; returning the shared one here makes the unarchiver put
// it in the place of the new one.
std::shared_ptr<Object> NullObject::awakeAfterUsingCoder(KeyedUnarchiver&)
{
    return null();
}

// Wraps the UUID in an object that objectRef recognises and writes in the platform's own form.
// Reading it back gives a string Value, not a UUIDObject; see builtin().
Value UUIDObject::value(const QUuid& uuid)
{
    return Value(std::make_shared<UUIDObject>(uuid));
}

bool UUIDObject::isEqual(const Object& other) const
{
    const auto* o = dynamic_cast<const UUIDObject*>(&other);
    return o && o->m_uuid == m_uuid;
}

// Depends on the same field as isEqual, so equal objects have equal hashes, as hashed containers
// require.
std::size_t UUIDObject::hash() const
{
    return std::size_t(qHash(m_uuid));
}

// ===========================================================================
// Geometry strings

QString KeyedUnarchiver::stringFromPoint(Point p)
{
    // numbersIn reads this form back by position, so the order of the two numbers is part of the
    // archive format.
    return QStringLiteral("{%1, %2}").arg(formatRoundTrip(p.x), formatRoundTrip(p.y));
}

QString KeyedUnarchiver::stringFromSize(Size s)
{
    return QStringLiteral("{%1, %2}").arg(formatRoundTrip(s.width), formatRoundTrip(s.height));
}

QString KeyedUnarchiver::stringFromRect(const Rect& r)
{
    // Nests the two pairs as {{x, y}, {width, height}}; rectFromString takes the four numbers in
    // that order.
    return QStringLiteral("{%1, %2}").arg(stringFromPoint(r.origin), stringFromSize(r.size));
}

// Text with fewer than two numbers is no error: the coordinates that are not there become 0.
Point KeyedUnarchiver::pointFromString(const QString& s)
{
    double v[2];
    numbersIn(s, v, 2);
    return Point{v[0], v[1]};
}

Size KeyedUnarchiver::sizeFromString(const QString& s)
{
    double v[2];
    numbersIn(s, v, 2);
    return Size{v[0], v[1]};
}

Rect KeyedUnarchiver::rectFromString(const QString& s)
{
    double v[4];
    numbersIn(s, v, 4);
    return Rect(v[0], v[1], v[2], v[3]);
}

// ===========================================================================
// Archiver

struct KeyedArchiver::Impl {
    // The property list is written directly in the binary form: objects are
    // collected in a flat table (strings, numbers and UIDs uniqued) and
    // containers refer to table indices. (The library's own writer uniques
    // through a fixed-size hash table and becomes quadratic on large graphs.)
    // One entry of the object table, 24 bytes: payloads live in shared pools.
    struct PlistObject {
        // Blob: data kept by reference in `blobs` (offset is its index).
        enum Type : quint8 { Bool, Int, Real, String, Data, Blob, Uid, Array, Dict } type;
        quint32 offset = 0;  // into bytePool (string, data), blobs or refPool (array, dict)
        quint32 count = 0;   // bytes; refs (a dict holds keys then values)
        // Bool, Int and Uid entries use i, Real uses r; the other types leave it at 0.
        union {
            qint64 i;
            double r;
        };
        explicit PlistObject(Type t) : type(t), i(0) {}
    };
    // A dictionary under construction, in insertion order. Keys are table indices, and as equal
    // strings share one index, comparing the indices compares the keys.
    struct OpenDict {
        std::vector<quint32> keys;
        std::vector<quint32> values;
        void set(quint32 key, quint32 value)
        {
            for (size_t i = 0; i < keys.size(); ++i)
                if (keys[i] == key) {
                    // Encoding a key a second time replaces its value and keeps its place, so an
                    // archive never holds the same key twice in one object.
                    values[i] = value;
                    return;
                }
            keys.push_back(key);
            values.push_back(value);
        }
    };

    // The position of an entry here becomes its object number in the file; write() relies on that
    // order.
    std::vector<PlistObject> table;
    QByteArray bytePool;
    // Large data blocks (bitmaps) are shared, not copied into the byte pool:
    // the archive is the only new buffer that holds their bytes.
    std::vector<QByteArray> blobs;
    // Total size of the blobs, needed to reserve the output in write().
    qint64 blobBytes = 0;
    std::vector<quint32> refPool;
    QHash<QString, quint32> stringIndex;
    // UINT32_MAX marks a slot for which no entry exists yet; the same mark is used in uidIndex and
    // boolIndex.
    std::vector<quint32> smallIntIndex = std::vector<quint32>(256, UINT32_MAX);  // 0...255 are shared
    std::vector<quint32> uidIndex;  // by UID (dense)
    quint32 boolIndex[2] = {UINT32_MAX, UINT32_MAX};

    std::vector<quint32> archiveObjects;  // archive UID -> table index (filled after the fields)
    OpenDict top;
    // Points to dictionaries that live in the stack frames of objectRef (and to top), each removed
    // before its frame ends.
    std::vector<OpenDict*> contexts;      // dictionaries being filled; back() is current
    // Finds objects that were already given a UID, so a shared object is written once and a cycle
    // comes to an end.
    std::unordered_map<const Object*, quint64> objectUids;
    std::vector<ObjectPtr> keepAlive;  // encoded objects stay alive so their addresses stay unique
    QHash<QString, quint64> stringUids;
    QHash<QString, quint64> classUids;
    int depth = 0;
    int maxDepth = 2000;
    QString error;
    bool finished = false;

    // "$null" must be the first archive object: UID 0 is what every function here returns for a
    // null, and what the unarchiver reads as one.
    Impl()
    {
        contexts.push_back(&top);
        archiveObjects.push_back(string(QStringLiteral("$null")));
    }

    bool usable() const { return error.isEmpty() && !finished; }

    // Keeps the first message, since later ones are mostly consequences of it. Nothing is unwound
    // here: callers carry on with harmless indices, and finishEncoding then returns no data.
    void fail(const QString& message)
    {
        if (error.isEmpty())
            error = message;
    }

    // ---- table entries
    quint32 push(const PlistObject& o)
    {
        table.push_back(o);
        return quint32(table.size() - 1);
    }
    // The offset is taken before the append, where the new bytes are about to start.
    quint32 pushBytes(PlistObject::Type type, const QByteArray& b)
    {
        PlistObject o(type);
        o.offset = quint32(bytePool.size());
        o.count = quint32(b.size());
        bytePool.append(b);
        return push(o);
    }
    // The count is passed separately because for a dictionary it means pairs: dict() hands over
    // only the keys here and adds the values itself.
    template <class It>
    quint32 pushRefs(PlistObject::Type type, It first, It last, quint32 count)
    {
        PlistObject o(type);
        o.offset = quint32(refPool.size());
        o.count = count;
        refPool.insert(refPool.end(), first, last);
        return push(o);
    }
    // Equal text gives the same table entry, whether it serves as a key, a class name or a value.
    quint32 string(const QString& s)
    {
        const auto it = stringIndex.constFind(s);
        if (it != stringIndex.constEnd())
            return *it;
        const quint32 i = pushBytes(PlistObject::String, s.toUtf8());
        stringIndex.insert(s, i);
        return i;
    }
    // Values from 0 to 255 share one entry each, all others get a new one. The reference to the
    // slot stays valid across push(), which grows the table and not the index.
    quint32 integer(qint64 v)
    {
        PlistObject o(PlistObject::Int);
        o.i = v;
        if (v < 0 || v > 255)
            return push(o);
        quint32& slot = smallIntIndex[size_t(v)];
        if (slot == UINT32_MAX)
            slot = push(o);
        return slot;
    }
    quint32 real(double v)
    {
        PlistObject o(PlistObject::Real);
        o.r = v;
        return push(o);
    }
    quint32 boolean(bool v)
    {
        quint32& slot = boolIndex[v ? 1 : 0];
        if (slot == UINT32_MAX) {
            PlistObject o(PlistObject::Bool);
            o.i = v ? 1 : 0;
            slot = push(o);
        }
        return slot;
    }
    // Blocks under 64 KiB are copied into the pool. Larger ones are held as QByteArrays, which
    // share their buffer with the caller's until one side changes.
    quint32 data(const QByteArray& b)
    {
        constexpr qsizetype kSharedDataSize = 64 * 1024;
        if (b.size() < kSharedDataSize)
            return pushBytes(PlistObject::Data, b);
        // PlistObject stores counts in 32 bits. The empty entry returned after the failure merely
        // gives the caller a valid index to go on with.
        if (quint64(b.size()) > std::numeric_limits<quint32>::max()) {
            fail(QStringLiteral("a data block of %1 bytes is too large to archive").arg(b.size()));
            return pushBytes(PlistObject::Data, QByteArray());
        }
        PlistObject o(PlistObject::Blob);
        o.offset = quint32(blobs.size());
        o.count = quint32(b.size());
        blobs.push_back(b);
        blobBytes += b.size();
        return push(o);
    }
    // Each archive UID gets one reference object, however often it is referred to.
    quint32 uid(quint64 v)
    {
        // Grows at least by doubling, so that UIDs arriving in ascending order do not cause a
        // resize each: with 100 slots, UID 100 leads to 200.
        if (v >= uidIndex.size())
            uidIndex.resize(std::max<size_t>(v + 1, uidIndex.size() * 2), UINT32_MAX);
        quint32& slot = uidIndex[v];
        if (slot == UINT32_MAX) {
            PlistObject o(PlistObject::Uid);
            o.i = qint64(v);
            slot = push(o);
        }
        return slot;
    }
    quint32 array(const std::vector<quint32>& refs)
    {
        return pushRefs(PlistObject::Array, refs.begin(), refs.end(), quint32(refs.size()));
    }
    quint32 dict(const OpenDict& d)
    {
        // The values must follow the keys directly in refPool, as write() reads 2 * count
        // references from one offset; nothing may be added to the pool between these two
        // statements.
        const quint32 index = pushRefs(PlistObject::Dict, d.keys.begin(), d.keys.end(), quint32(d.keys.size()));
        refPool.insert(refPool.end(), d.values.begin(), d.values.end());
        return index;
    }

    // Stores into the dictionary of the object being encoded, or into top outside of any object.
    void set(const QString& key, quint32 value)
    {
        if (!usable())
            return;
        contexts.back()->set(string(key), value);
    }

    // ---- archive objects
    quint64 reserve()
    {
        // Hands out a UID before the contents are known, so that members encoded in the meantime
        // can already refer to it. The caller replaces UINT32_MAX with the finished dictionary.
        archiveObjects.push_back(UINT32_MAX);
        return archiveObjects.size() - 1;
    }
    quint64 add(quint32 tableIndex)
    {
        archiveObjects.push_back(tableIndex);
        return archiveObjects.size() - 1;
    }

    // Writes the description of a class once per archive: "$classes" with the chain of names and
    // "$classname" with its own. All objects of that class refer to the same UID.
    quint64 classRef(const QString& name, const QStringList& chain)
    {
        const auto it = classUids.constFind(name);
        if (it != classUids.constEnd())
            return *it;
        std::vector<quint32> names;
        for (const QString& c : chain)
            names.push_back(string(c));
        OpenDict d;
        d.set(string(QStringLiteral("$classes")), array(std::move(names)));
        d.set(string(QStringLiteral("$classname")), string(name));
        const quint64 u = add(dict(d));
        classUids.insert(name, u);
        return u;
    }

    // The mutable form is named first and followed by its immutable class, so the chain of a
    // mutable array reads NSMutableArray, NSArray, NSObject.
    quint64 builtinClassRef(const char* name, bool mutableForm = false, const char* mutableName = nullptr)
    {
        const QString immutable = QString::fromLatin1(name);
        if (mutableForm && mutableName) {
            const QString m = QString::fromLatin1(mutableName);
            return classRef(m, {m, immutable, QStringLiteral("NSObject")});
        }
        return classRef(immutable, {immutable, QStringLiteral("NSObject")});
    }

    // Shares the archive object as well as the table entry, so equal strings have equal UIDs.
    quint64 stringRef(const QString& s)
    {
        const auto it = stringUids.constFind(s);
        if (it != stringUids.constEnd())
            return *it;
        const quint64 u = add(string(s));
        stringUids.insert(s, u);
        return u;
    }

    // A caller that gets true must decrease depth again; one that gets false must not. Encoding
    // recurses on the native stack, so the room left there is tested in addition to the fixed
    // limit.
    bool enter()
    {
        if (depth >= maxDepth) {
            fail(QStringLiteral("objects nest more than %1 levels deep").arg(maxDepth));
            return false;
        }
        if (!stackHasRoom()) {
            fail(QStringLiteral("objects nest too deeply for the stack (%1 levels)").arg(depth));
            return false;
        }
        ++depth;
        return true;
    }

    // Arrays and sets have the same layout and differ only in "$class". The UID is reserved before
    // the members are encoded, so a collection is numbered ahead of what it holds.
    quint64 arrayRef(const ValueArray& values, bool isSet, bool mutableForm, KeyedArchiver& coder)
    {
        if (!enter())
            return 0;
        const quint64 u = reserve();
        std::vector<quint32> items;
        items.reserve(values.size());
        // A null member becomes UID 0, the reference to "$null".
        for (const Value& v : values)
            items.push_back(uid(valueRef(v, coder)));
        OpenDict d;
        d.set(string(QStringLiteral("NS.objects")), array(std::move(items)));
        d.set(string(QStringLiteral("$class")),
              uid(isSet ? builtinClassRef("NSSet", mutableForm, "NSMutableSet")
                        : builtinClassRef("NSArray", mutableForm, "NSMutableArray")));
        archiveObjects[u] = dict(d);
        --depth;
        return u;
    }

    // Keys and values go into two parallel lists, where the same position belongs together; the
    // reader refuses lists of different length.
    quint64 dictionaryRef(const ValueDictionary& dictionary, bool mutableForm, KeyedArchiver& coder)
    {
        if (!enter())
            return 0;
        const quint64 u = reserve();
        std::vector<quint32> keys, values;
        for (const auto& [k, v] : dictionary.entries()) {
            keys.push_back(uid(valueRef(k, coder)));
            values.push_back(uid(valueRef(v, coder)));
        }
        OpenDict d;
        d.set(string(QStringLiteral("NS.keys")), array(std::move(keys)));
        d.set(string(QStringLiteral("NS.objects")), array(std::move(values)));
        d.set(string(QStringLiteral("$class")), uid(builtinClassRef("NSDictionary", mutableForm, "NSMutableDictionary")));
        archiveObjects[u] = dict(d);
        --depth;
        return u;
    }

    // The number under "NS.special" tells the reader which form follows: 1 point, 2 size, 3 rect,
    // 4 range. It has to agree with the switch in KeyedUnarchiver::Impl::builtin. A range holds
    // its two integers directly, the others refer to a geometry string.
    quint64 nsValueRef(int special, const char* key, const QString& text, const Range* range = nullptr)
    {
        OpenDict d;
        d.set(string(QStringLiteral("NS.special")), integer(special));
        if (range) {
            d.set(string(QStringLiteral("NS.rangeval.location")), integer(range->location));
            d.set(string(QStringLiteral("NS.rangeval.length")), integer(range->length));
        } else {
            d.set(string(QString::fromLatin1(key)), uid(stringRef(text)));
        }
        d.set(string(QStringLiteral("$class")), uid(builtinClassRef("NSValue")));
        return add(dict(d));
    }

    // The platform's UUID object: its bytes inline under "NS.uuidbytes".
    quint64 uuidRef(const QUuid& uuid)
    {
        // Makes a new archive object on each call; sharing happens only in objectRef, by the
        // address of the UUIDObject.
        OpenDict d;
        d.set(string(QStringLiteral("NS.uuidbytes")), data(uuid.toRfc4122()));
        d.set(string(QStringLiteral("$class")), uid(builtinClassRef("NSUUID")));
        return add(dict(d));
    }

    quint64 objectRef(const ObjectPtr& o, KeyedArchiver& coder)
    {
        // Null and an archive that has already failed both give UID 0.
        if (!o || !usable())
            return 0;
        const auto it = objectUids.find(o.get());
        if (it != objectUids.end())
            return it->second;
        // UUID objects are written in the platform's inline form and do not go through
        // encodeWithCoder.
        if (const auto* uuid = dynamic_cast<const UUIDObject*>(o.get())) {
            const quint64 u = uuidRef(uuid->uuid());
            objectUids.emplace(o.get(), u);
            keepAlive.push_back(o);
            return u;
        }
        if (!enter())
            return 0;
        const quint64 u = reserve();
        // Registered before its fields are encoded: an object that reaches itself through a member
        // finds this UID instead of recursing without end.
        objectUids.emplace(o.get(), u);
        // Without this, a temporary object freed during encoding could leave its address to a new
        // one, which would then be mistaken for the one already written.
        keepAlive.push_back(o);
        OpenDict fields;
        // From here until the pop, the encode calls made by the object store their keys in its own
        // fields.
        contexts.push_back(&fields);
        // Turning the exception into an archive error lets the context and the depth be restored
        // below.
        try {
            o->encodeWithCoder(coder);
        } catch (const std::exception& e) {
            fail(QStringLiteral("encoding %1 failed: %2").arg(o->className(), QString::fromUtf8(e.what())));
        }
        contexts.pop_back();
        const ClassInfo& ci = o->classInfo();
        fields.set(string(QStringLiteral("$class")), uid(classRef(ci.name(), ci.classChain())));
        archiveObjects[u] = dict(fields);
        --depth;
        return u;
    }

    // Maps each type of value to its archive form and returns its UID. Numbers and booleans get an
    // archive object per use, even where the table entry behind it is shared.
    quint64 valueRef(const Value& v, KeyedArchiver& coder)
    {
        if (!usable())
            return 0;
        switch (v.type()) {
        case Value::Type::Bool: return add(boolean(v.toBool()));
        case Value::Type::Integer: return add(integer(v.toInteger()));
        case Value::Type::Real: return add(real(v.toDouble()));
        case Value::Type::String: return stringRef(v.toString());
        case Value::Type::Data: return add(data(v.toData()));
        case Value::Type::Point: return nsValueRef(1, "NS.pointval", KeyedUnarchiver::stringFromPoint(v.toPoint()));
        case Value::Type::Size: return nsValueRef(2, "NS.sizeval", KeyedUnarchiver::stringFromSize(v.toSize()));
        case Value::Type::Rect: return nsValueRef(3, "NS.rectval", KeyedUnarchiver::stringFromRect(v.toRect()));
        case Value::Type::Range: {
            const Range r = v.toRange();
            return nsValueRef(4, nullptr, QString(), &r);
        }
        case Value::Type::Array: return arrayRef(v.toArray(), false, false, coder);
        case Value::Type::Dictionary: return dictionaryRef(v.toDictionary(), false, coder);
        case Value::Type::Object: return objectRef(v.toObject(), coder);
        default: return 0;  // null and the binding markers
        }
    }

    // ---- binary writer
    static unsigned bytesFor(quint64 v)
    {
        // Only 1, 2, 4 and 8 are returned, since an integer marker stores its width as a power of
        // two: 300 takes 2 bytes, 70000 takes 4.
        return v <= 0xff ? 1 : v <= 0xffff ? 2 : v <= 0xffffffffULL ? 4 : 8;
    }
    // Appends the most significant byte first, the order readUInt expects.
    static void putBE(QByteArray& out, quint64 v, unsigned width)
    {
        for (int i = int(width) - 1; i >= 0; --i)
            out.append(char((v >> (8 * i)) & 0xff));
    }
    // The writing side of readCount. A string of 5 characters starts with 55, an array of 300
    // members with AF 11 01 2C: count 15 as the escape, a two-byte integer marker, then 300.
    static void putMarker(QByteArray& out, unsigned type, quint64 count)
    {
        if (count < 15) {
            out.append(char((type << 4) | unsigned(count)));
            return;
        }
        out.append(char((type << 4) | 0xf));
        const unsigned w = bytesFor(count);
        out.append(char(0x10 | (w == 1 ? 0 : w == 2 ? 1 : w == 4 ? 2 : 3)));
        putBE(out, count, w);
    }

    // Writes the objects in table order, then their offsets, then the trailer, so references can
    // use table indices unchanged.
    QByteArray write(quint32 rootIndex)
    {
        const quint64 count = table.size();
        const unsigned refSize = bytesFor(count);
        QByteArray out("bplist00");
        // Room for everything, so the archive is never moved while it grows:
        // strings may double as UTF-16, an entry takes at most 10 bytes of
        // marker and count and 8 of offset. Pages reserved and never written
        // cost nothing.
        out.reserve(qsizetype(2 * bytePool.size() + blobBytes + qint64(refPool.size()) * refSize
                              + qint64(table.size()) * 18 + 64));
        // Has to come after reserve(), which fixes the buffer, and before the first large writes,
        // which make the kernel provide its pages.
        adviseLargeBuffer(out.data(), size_t(out.capacity()));
        std::vector<quint64> offsets;
        offsets.reserve(table.size());
        for (const PlistObject& o : table) {
            // Taken before the marker is written; entry k of the offset table thus belongs to
            // table entry k.
            offsets.push_back(quint64(out.size()));
            switch (o.type) {
            case PlistObject::Bool: out.append(char(o.i ? 0x09 : 0x08)); break;
            case PlistObject::Int:
                // Negative numbers always take 8 bytes, because shorter integers are read back as
                // unsigned: -1 written as the single byte FF would return as 255.
                if (o.i < 0) {
                    out.append(char(0x13));
                    putBE(out, quint64(o.i), 8);
                } else {
                    const unsigned w = bytesFor(quint64(o.i));
                    out.append(char(0x10 | (w == 1 ? 0 : w == 2 ? 1 : w == 4 ? 2 : 3)));
                    putBE(out, quint64(o.i), w);
                }
                break;
            case PlistObject::Real: {
                quint64 bits = 0;
                std::memcpy(&bits, &o.r, sizeof bits);
                // Reals are stored as 8-byte doubles, whether they came in through encodeDouble or
                // encodeFloat.
                out.append(char(0x23));
                putBE(out, bits, 8);
                break;
            }
            case PlistObject::String: {
                const char* b = bytePool.constData() + o.offset;
                // The pool holds UTF-8. Pure ASCII can be copied into the one-byte form; anything
                // else becomes UTF-16 with its count in units. An "é" takes two bytes in the pool
                // but is written as one unit, 00 E9.
                bool ascii = true;
                for (quint32 k = 0; k < o.count; ++k)
                    if (uchar(b[k]) >= 0x80) {
                        ascii = false;
                        break;
                    }
                if (ascii) {
                    putMarker(out, 0x5, o.count);
                    out.append(b, o.count);
                } else {
                    const QString s = QString::fromUtf8(b, o.count);
                    putMarker(out, 0x6, quint64(s.size()));
                    for (QChar c : s)
                        putBE(out, c.unicode(), 2);
                }
                break;
            }
            case PlistObject::Data:
                putMarker(out, 0x4, o.count);
                out.append(bytePool.constData() + o.offset, o.count);
                break;
            case PlistObject::Blob:
                putMarker(out, 0x4, o.count);
                out.append(blobs[o.offset]);
                break;
            case PlistObject::Uid: {
                const unsigned w = bytesFor(quint64(o.i));
                // The low bits are the width minus one: UID 300 becomes 81 01 2C.
                out.append(char(0x80 | (w - 1)));
                putBE(out, quint64(o.i), w);
                break;
            }
            case PlistObject::Array:
            case PlistObject::Dict:
                putMarker(out, o.type == PlistObject::Array ? 0xA : 0xD, o.count);
                // The count of a dictionary means pairs, so twice as many references are written,
                // keys first.
                for (quint32 k = 0, n = o.type == PlistObject::Array ? o.count : 2 * o.count; k < n; ++k)
                    putBE(out, refPool[o.offset + k], refSize);
                break;
            }
        }
        const quint64 tableOffset = quint64(out.size());
        // The table starts behind every object, so a width that holds its own position holds all
        // offsets.
        const unsigned offsetSize = bytesFor(tableOffset);
        for (quint64 off : offsets)
            putBE(out, off, offsetSize);
        // The trailer is 6 + 1 + 1 + 3 * 8 = 32 bytes, which puts the two widths at bytes 6 and 7,
        // where open() looks for them.
        out.append(QByteArray(6, '\0'));
        out.append(char(offsetSize));
        out.append(char(refSize));
        putBE(out, count, 8);
        putBE(out, rootIndex, 8);
        putBE(out, tableOffset, 8);
        return out;
    }
};

KeyedArchiver::KeyedArchiver() : d(std::make_unique<Impl>()) {}
KeyedArchiver::~KeyedArchiver() = default;

// Applies to objects and collections entered from now on. At a limit of n, the attempt to enter
// level n + 1 fails the archive.
void KeyedArchiver::setMaximumDepth(int depth)
{
    d->maxDepth = depth;
}

// Scalars are stored directly in the dictionary of the object, not as a reference; decodeBool and
// the other number decoders expect them there. The test comes first so that nothing is added to
// the table once the archive has failed or is finished.
void KeyedArchiver::encodeBool(bool value, const QString& key)
{
    if (d->usable())
        d->set(key, d->boolean(value));
}

void KeyedArchiver::encodeInt64(qint64 value, const QString& key)
{
    if (d->usable())
        d->set(key, d->integer(value));
}

void KeyedArchiver::encodeDouble(double value, const QString& key)
{
    if (d->usable())
        d->set(key, d->real(value));
}

// Widening to double is exact, so decodeFloat gets the same value back.
void KeyedArchiver::encodeFloat(float value, const QString& key)
{
    encodeDouble(double(value), key);
}

// Goes through a string object and a reference, so equal points share one string. The decoder also
// accepts a string stored directly under the key.
void KeyedArchiver::encodePoint(Point value, const QString& key)
{
    encodeObject(Value(KeyedUnarchiver::stringFromPoint(value)), key);
}

void KeyedArchiver::encodeSize(Size value, const QString& key)
{
    encodeObject(Value(KeyedUnarchiver::stringFromSize(value)), key);
}

void KeyedArchiver::encodeRect(Rect value, const QString& key)
{
    encodeObject(Value(KeyedUnarchiver::stringFromRect(value)), key);
}

void KeyedArchiver::encodeObject(const ObjectPtr& object, const QString& key)
{
    if (!d->usable())
        return;
    // The object is encoded first and its key stored afterwards. Meanwhile the encoder pushes and
    // pops contexts of its own, and by the time set() runs the current dictionary is the caller's
    // again. A null object is stored as a reference to "$null".
    const quint64 u = d->objectRef(object, *this);
    d->set(key, d->uid(u));
}

void KeyedArchiver::encodeObject(const Value& value, const QString& key)
{
    if (!d->usable())
        return;
    const quint64 u = d->valueRef(value, *this);
    d->set(key, d->uid(u));
}

// Writes a new archive object each time, also for a UUID that was encoded before.
void KeyedArchiver::encodeUUID(const QUuid& value, const QString& key)
{
    if (!d->usable())
        return;
    d->set(key, d->uid(d->uuidRef(value)));
}

// The mutable form changes only the class name in the archive; this decoder reads both to the same
// kind of value.
void KeyedArchiver::encodeArray(const ValueArray& values, const QString& key, bool mutableForm)
{
    if (!d->usable())
        return;
    const quint64 u = d->arrayRef(values, false, mutableForm, *this);
    d->set(key, d->uid(u));
}

void KeyedArchiver::encodeSet(const ValueArray& members, const QString& key, bool mutableForm)
{
    if (!d->usable())
        return;
    const quint64 u = d->arrayRef(members, true, mutableForm, *this);
    d->set(key, d->uid(u));
}

void KeyedArchiver::encodeDictionary(const ValueDictionary& dictionary, const QString& key, bool mutableForm)
{
    if (!d->usable())
        return;
    const quint64 u = d->dictionaryRef(dictionary, mutableForm, *this);
    d->set(key, d->uid(u));
}

// Makes the whole archive fail, with the first message kept; later encode calls are ignored.
void KeyedArchiver::failWithError(const QString& message)
{
    d->fail(message);
}

bool KeyedArchiver::hasError() const
{
    return !d->error.isEmpty();
}

QString KeyedArchiver::errorMessage() const
{
    return d->error;
}

// Works once: a second call, like a call after an error, returns empty data.
QByteArray KeyedArchiver::finishEncoding()
{
    if (d->finished || !d->error.isEmpty())
        return QByteArray();
    // Set first, so that encode calls are ignored from here on. The table functions used below do
    // not test it and go on working.
    d->finished = true;
    // No further object will be looked up by address, so the encoded objects may be released
    // before the output is built.
    d->keepAlive.clear();
    for (quint32& index : d->archiveObjects)
        if (index == UINT32_MAX)
            index = d->string(QStringLiteral("$null"));  // never left open without an error; defensive
    // The position of an entry in "$objects" is its UID, so archiveObjects is written in its
    // order, starting with "$null".
    Impl::OpenDict root;
    root.set(d->string(QStringLiteral("$version")), d->integer(qint64(kArchiveVersion)));
    root.set(d->string(QStringLiteral("$archiver")), d->string(QString::fromLatin1(kArchiverName)));
    root.set(d->string(QStringLiteral("$top")), d->dict(d->top));
    root.set(d->string(QStringLiteral("$objects")), d->array(d->archiveObjects));
    const quint32 rootIndex = d->dict(root);
    QByteArray out = d->write(rootIndex);
    // Everything is in the output by now; the entries and the references to large data blocks are
    // dropped without waiting for the archiver to be destroyed.
    d->table.clear();
    d->blobs.clear();
    return out;
}

// Stores the object under "root", the key unarchivedObjectOfClass looks for. After an error the
// data is empty and the message is in *error.
QByteArray KeyedArchiver::archivedDataWithRootObject(const ObjectPtr& root, QString* error)
{
    KeyedArchiver coder;
    coder.encodeObject(root, QStringLiteral("root"));
    QByteArray data = coder.finishEncoding();
    if (error)
        *error = coder.errorMessage();
    return data;
}

// ===========================================================================
// Unarchiver

struct KeyedUnarchiver::Impl {
    Limits limits;
    QByteArray data;  // keeps the bytes the reader points into
    BinaryPlist plist;
    PNode top;
    // "$objects", read in place: its declared count is no measure of what
    // the entries cost once decoded.
    PNode objectList;
    // Valid references run from 1 to objectCount - 1; 0 is the null reference. It stays 0 when
    // open() fails.
    quint64 objectCount = 0;
    std::vector<PNode> contexts;  // dictionaries of the objects being decoded
    // Only objects reach Done. Collections and records go back to Unvisited, as their result is
    // not kept.
    enum State : quint8 { Unvisited, InProgress, Done };
    std::vector<quint8> state;
    std::unordered_map<quint64, ObjectPtr> decoded;  // only the objects made
    // Leads from an object to its UID, so that replace() can exchange it knowing only the pointer.
    std::unordered_map<const Object*, quint64> uidOfObject;
    QHash<QString, QString> classForArchivedName;
    ObjectPtr library;
    // When set, it sees each new object and may return another one for it. While it is set,
    // nothing is read as a record.
    std::function<ObjectPtr(const ObjectPtr&)> didDecode;
    QString error;
    QString currentKey;
    bool finished = false;
    int depth = 0;
    // Number of references followed so far. A collection is decoded anew for each reference to it,
    // so a small archive can ask for a huge amount of decoding; this count sets the end to that.
    qint64 work = 0;
    // Archived class name by the uid of its class dictionary: an archive
    // names a few classes for many objects.
    std::unordered_map<quint64, QString> classNameOfClassUid;
    // Records (decodeArrayOfArraysReadingRecords): objects of this class met
    // as members of an array or set at this depth are read, not made.
    const ClassInfo* recordClass = nullptr;
    int recordDepth = -1;
    const ObjectPtr* recordPlaceholder = nullptr;
    const std::function<void(KeyedUnarchiver&)>* recordReader = nullptr;
    unsigned refParentKind = 0;  // the kind of collection whose member is being decoded, or 0
    bool lastWasRecord = false;  // the member just decoded was read as a record
    quint64 membersAfterRecord = 0;  // members of the record's collection still to come

    bool usable() const { return error.isEmpty() && !finished; }

    // Only the first error is kept, with the key being decoded at that moment, as in: key "frame":
    // not an object reference.
    void fail(const QString& message)
    {
        if (!error.isEmpty())
            return;
        error = currentKey.isEmpty() ? message : QStringLiteral("key \"%1\": %2").arg(currentKey, message);
    }

    void open(const QByteArray& bytes)
    {
        if (bytes.size() > limits.maximumBytes) {
            fail(QStringLiteral("the archive is too large (%1 bytes)").arg(bytes.size()));
            return;
        }
        // Assigned before plist.open, which keeps a pointer into these bytes.
        data = bytes;
        QString why;
        // The 64 levels concern the property list's own containers. Nested objects do not count
        // here, as they refer to each other by UID and are limited by enter().
        if (!plist.open(data, &why) || !checkBinaryPlistShape(data, 64, &why)) {
            fail(why);
            return;
        }
        const PNode root = pnode(&plist, plist.top());
        if (typeOf(root) != BinaryPlist::Dict) {
            fail(QStringLiteral("damaged property list: the root is no dictionary"));
            return;
        }
        const PNode archiver = dictGet(root, "$archiver");
        if (typeOf(archiver) != BinaryPlist::String || nodeString(archiver) != QLatin1String(kArchiverName)) {
            fail(QStringLiteral("not a keyed archive"));
            return;
        }
        const PNode t = dictGet(root, "$top");
        const PNode objs = dictGet(root, "$objects");
        if (typeOf(t) != BinaryPlist::Dict || typeOf(objs) != BinaryPlist::Array) {
            fail(QStringLiteral("keyed archive without $top or $objects"));
            return;
        }
        const quint64 count = objs.n.count;
        if (count == 0 || qint64(count) > limits.maximumObjects) {
            fail(QStringLiteral("keyed archive with %1 objects").arg(count));
            return;
        }
        // Once each entry is known to be readable, objectAt gives a real node for every UID below
        // objectCount.
        for (quint64 i = 0; i < count; ++i) {
            if (!pnode(&plist, plist.ref(objs.n, i))) {
                fail(QStringLiteral("damaged $objects"));
                return;
            }
        }
        // Set only after all checks have passed, so an archive refused above has no objects and no
        // top dictionary.
        objectList = objs;
        objectCount = count;
        top = t;
        state.assign(count, Unvisited);  // a byte per entry: no more than the archive's size
    }

    PNode objectAt(quint64 uid) const
    {
        return uid < objectCount ? pnode(&plist, plist.ref(objectList.n, uid)) : PNode();
    }

    // Outside of any object the keys are those of "$top".
    PNode current() const { return contexts.empty() ? top : contexts.back(); }

    PNode lookup(const QString& key) const
    {
        // Finds nothing after an error or finishDecoding, which is how the decode methods come to
        // return their defaults from then on.
        if (!usable())
            return PNode();
        return dictGet(current(), QStringView(key));
    }

    // The dictionary of the class of an object dictionary, and its name.
    bool className(PNode dict, QString* name)
    {
        // Resolves "$class" to the class dictionary and takes its "$classname". The name is
        // remembered under the UID of that dictionary, so further objects of the class skip the
        // checks and the string.
        PNode cls = dictGet(dict, "$class");
        if (!cls || typeOf(cls) != BinaryPlist::Uid) {
            fail(QStringLiteral("object without $class"));
            return false;
        }
        const quint64 uid = nodeUid(cls);
        if (const auto known = classNameOfClassUid.find(uid); known != classNameOfClassUid.end()) {
            *name = known->second;
            return true;
        }
        if (uid == 0 || uid >= objectCount || typeOf(objectAt(uid)) != BinaryPlist::Dict) {
            fail(QStringLiteral("damaged $class reference"));
            return false;
        }
        PNode n = dictGet(objectAt(uid), "$classname");
        if (!n || typeOf(n) != BinaryPlist::String) {
            fail(QStringLiteral("class without $classname"));
            return false;
        }
        *name = nodeString(n);
        classNameOfClassUid.emplace(uid, *name);
        return true;
    }

    // As in the archiver, a true result has to be matched by one decrease of depth.
    bool enter()
    {
        if (depth >= limits.maximumDepth) {
            fail(QStringLiteral("objects nest more than %1 levels deep").arg(limits.maximumDepth));
            return false;
        }
        // The depth limit alone cannot know the stack of the thread decoding.
        if (!stackHasRoom()) {
            fail(QStringLiteral("objects nest too deeply for the stack (%1 levels)").arg(depth));
            return false;
        }
        ++depth;
        return true;
    }

    // Called before the contents are decoded, so a value of an unexpected kind is refused without
    // being built.
    bool admit(const Allowed& allowed, unsigned kind)
    {
        if (allowed.admitsKind(kind))
            return true;
        fail(QStringLiteral("found %1 where %2 was expected").arg(kindName(kind), allowed.describe()));
        return false;
    }

    // UIDs of a collection's member list.
    bool memberUids(PNode dict, const char* key, std::vector<quint64>* out)
    {
        PNode list = dictGet(dict, key);
        if (!list || typeOf(list) != BinaryPlist::Array) {
            fail(QStringLiteral("collection without %1").arg(QLatin1String(key)));
            return false;
        }
        const quint64 n = list.n.count;
        // Following a member costs one unit of work, so a list longer than the work left could not
        // be finished anyway; it is refused before memory is reserved for it.
        if (qint64(n) > limits.maximumWork - work) {
            fail(QStringLiteral("archive too complex: collection too large"));
            return false;
        }
        out->reserve(n);
        for (quint64 i = 0; i < n; ++i) {
            const PNode item = pnode(&plist, plist.ref(list.n, i));
            if (typeOf(item) != BinaryPlist::Uid) {
                fail(QStringLiteral("collection member is not a reference"));
                return false;
            }
            out->push_back(nodeUid(item));
        }
        return true;
    }

    Value collection(quint64 uid, PNode dict, unsigned kind, const Allowed& elements, const Allowed& keys)
    {
        // The state is InProgress only while the members are being decoded, so meeting it here
        // means that the collection contains itself. Two separate references to one collection are
        // fine and are decoded twice.
        if (state[uid] == InProgress) {
            fail(QStringLiteral("a collection contains itself"));
            return Value();
        }
        if (!enter())
            return Value();
        state[uid] = InProgress;
        Value result;
        if (kind == KindDictionary) {
            std::vector<quint64> keyUids, valueUids;
            if (memberUids(dict, "NS.keys", &keyUids) && memberUids(dict, "NS.objects", &valueUids)) {
                if (keyUids.size() != valueUids.size()) {
                    fail(QStringLiteral("dictionary with %1 keys and %2 values").arg(keyUids.size()).arg(valueUids.size()));
                } else {
                    ValueDictionary out;
                    for (size_t i = 0; i < keyUids.size() && usable(); ++i) {
                        // Set again before each member, because decoding the previous one may have
                        // cleared or changed it.
                        refParentKind = kind;
                        Value k = ref(keyUids[i], keys, keys, keys);
                        refParentKind = kind;
                        Value v = ref(valueUids[i], elements, elements, elements);
                        // A member with reference 0 comes back as a null Value, which a dictionary
                        // does not accept; the test for usable() keeps an earlier error from being
                        // mistaken for that.
                        if (usable() && (k.isNull() || v.isNull()))
                            fail(QStringLiteral("dictionary with a null key or value"));
                        out.insert(k, v);
                    }
                    result = Value(std::move(out));
                }
            }
        } else {
            std::vector<quint64> uids;
            if (memberUids(dict, "NS.objects", &uids)) {
                // Members that may be records: while every one so far was,
                // they are only counted (a million placeholders would cost
                // as much memory as the records themselves).
                const bool mayHoldRecords = recordClass && depth == recordDepth && !didDecode;
                // How many members from the start were records, without a gap.
                size_t recordsOnly = 0;
                ValueArray out;
                if (!mayHoldRecords)
                    out.reserve(uids.size());
                for (size_t i = 0; i < uids.size() && usable(); ++i) {
                    refParentKind = kind;
                    // Cleared per member, so that a true value afterwards can only come from this
                    // one.
                    lastWasRecord = false;
                    // Set before the member is decoded, because the record reader may ask for it.
                    // For the second of 5 members it is 3.
                    if (mayHoldRecords)
                        membersAfterRecord = uids.size() - i - 1;
                    Value v = ref(uids[i], elements, elements, elements);
                    if (usable() && v.isNull())
                        fail(QStringLiteral("collection with a null member"));
                    // recordsOnly equals i only as long as all earlier members were records. The
                    // first member that is none ends the counting: with records at 0 and 1 and
                    // something else at 2, out gets two placeholders and then member 2. A record
                    // at 3 no longer matches and is appended like any value.
                    if (mayHoldRecords && recordsOnly == i) {
                        if (lastWasRecord) {
                            ++recordsOnly;
                            continue;
                        }
                        out.reserve(uids.size());
                        out.assign(recordsOnly, Value(*recordPlaceholder));
                    }
                    out.push_back(std::move(v));
                }
                // This collection may itself be a member of another; the outer loop must not take
                // it for a record because its last member was one.
                lastWasRecord = false;
                // If every member was a record, the result is a single placeholder and not an
                // array of them. An empty collection still gives an empty one.
                if (mayHoldRecords && recordsOnly > 0 && recordsOnly == uids.size())
                    result = Value(*recordPlaceholder);
                else
                    result = Value(std::move(out));
            }
        }
        // Makes the collection available to later references.
        state[uid] = Unvisited;
        --depth;
        return usable() ? result : Value();
    }

    // A string or data held by a dictionary form (NSMutableString and friends)
    // directly or through a reference.
    PNode member(PNode dict, const char* key, BinaryPlist::Type type)
    {
        // Follows at most one reference; a value of any other type than the one asked for gives an
        // empty node.
        PNode n = dictGet(dict, key);
        if (n && typeOf(n) == BinaryPlist::Uid) {
            const quint64 uid = nodeUid(n);
            n = uid > 0 ? objectAt(uid) : PNode();
        }
        return typeOf(n) == type ? n : PNode();
    }

    // Builds the value for a platform class stored as a dictionary. The kind has been admitted by
    // the caller already; elements and keys matter only to collections, which pass them on to
    // their members.
    Value builtin(quint64 uid, PNode dict, unsigned kind, const Allowed& elements, const Allowed& keys)
    {
        switch (kind) {
        case KindArray:
        case KindSet:
        case KindDictionary: return collection(uid, dict, kind, elements, keys);
        case KindString: {
            if (PNode s = member(dict, "NS.string", BinaryPlist::String))
                return Value(nodeString(s));
            // The alternative form of a string, as UTF-8 bytes in a data block.
            if (PNode b = member(dict, "NS.bytes", BinaryPlist::Data))
                return Value(QString::fromUtf8(nodeData(b)));
            fail(QStringLiteral("damaged string"));
            return Value();
        }
        case KindData: {
            if (PNode b = member(dict, "NS.data", BinaryPlist::Data))
                return Value(nodeData(b));
            fail(QStringLiteral("damaged data"));
            return Value();
        }
        case KindUUID: {
            PNode b = member(dict, "NS.uuidbytes", BinaryPlist::Data);
            const QByteArray bytes = b ? nodeData(b) : QByteArray();
            if (bytes.size() != 16) {
                fail(QStringLiteral("damaged UUID"));
                return Value();
            }
            // A UUID is handed out as upper-case text without braces; decodeUUID parses it back.
            return Value(QUuid::fromRfc4122(bytes).toString(QUuid::WithoutBraces).toUpper());
        }
        case KindValue: {
            PNode special = dictGet(dict, "NS.special");
            // Without a valid "NS.special" this is 0, which the switch reports as unsupported.
            const qint64 kindOfValue = special && typeOf(special) == BinaryPlist::Int ? nodeInt(special) : 0;
            auto text = [&](const char* key) {
                PNode s = member(dict, key, BinaryPlist::String);
                return s ? nodeString(s) : QString();
            };
            switch (kindOfValue) {
            case 1: return Value(pointFromString(text("NS.pointval")));
            case 2: return Value(sizeFromString(text("NS.sizeval")));
            case 3: return Value(rectFromString(text("NS.rectval")));
            case 4: {
                // Both numbers may be stored directly or through a reference; one that is not
                // found counts as 0.
                PNode loc = member(dict, "NS.rangeval.location", BinaryPlist::Int);
                PNode len = member(dict, "NS.rangeval.length", BinaryPlist::Int);
                return Value(Range{loc ? nodeInt(loc) : 0, len ? nodeInt(len) : 0});
            }
            default: fail(QStringLiteral("unsupported NSValue")); return Value();
            }
        }
        default: return Value();
        }
    }

    // An object read as a record: the reader sees its keys as initWithCoder
    // would, and the placeholder stands in its place. Nothing is remembered,
    // so a second reference reads it again.
    Value record(quint64 uid, PNode dict, const QString& name, KeyedUnarchiver& coder)
    {
        if (!enter())
            return Value();
        // A record that refers back to itself finds this state, but no object in decoded, and so
        // fails in object() as a damaged reference.
        state[uid] = InProgress;
        contexts.push_back(dict);
        const QString savedKey = currentKey;
        // Errors inside the record should name its own keys, not the key of the collection around
        // it.
        currentKey.clear();
        try {
            (*recordReader)(coder);
        } catch (const std::exception& e) {
            fail(QStringLiteral("decoding %1 failed: %2").arg(name, QString::fromUtf8(e.what())));
        } catch (...) {
            fail(QStringLiteral("decoding %1 failed").arg(name));
        }
        currentKey = savedKey;
        contexts.pop_back();
        --depth;
        state[uid] = Unvisited;
        // Tells the loop in collection() that this member was a record, which it could not see
        // from the placeholder alone.
        lastWasRecord = usable();
        return usable() ? Value(*recordPlaceholder) : Value();
    }

    Value object(quint64 uid, PNode dict, const QString& archivedName, const Allowed& allowed,
                 KeyedUnarchiver& coder)
    {
        // Taken and cleared at once, so that objects nested in this one do not appear to be
        // members of its collection.
        const unsigned parentKind = refParentKind;
        refParentKind = 0;
        const QString name = classForArchivedName.value(archivedName, archivedName);
        if (state[uid] != Unvisited) {
            // Already made (a shared object, or a cycle back to one being decoded).
            const ObjectPtr& o = decoded[uid];
            if (!o) {
                fail(QStringLiteral("damaged object reference"));
                return Value();
            }
            // Each reference brings its own list of admitted classes, so an object that was
            // accepted in one place is tested again here. In a cycle, the object returned may not
            // have finished its initWithCoder.
            if (!allowed.admitsClass(o->classInfo())) {
                fail(QStringLiteral("found %1 where %2 was expected").arg(o->className(), allowed.describe()));
                return Value();
            }
            return Value(o);
        }
        const ClassInfo* ci = ClassRegistry::shared().classNamed(name);
        if (!ci) {
            fail(QStringLiteral("unknown class %1").arg(name));
            return Value();
        }
        // Tested before an instance exists, so no code of a class runs that the caller did not ask
        // for.
        if (!allowed.admitsClass(*ci)) {
            fail(QStringLiteral("found %1 where %2 was expected").arg(name, allowed.describe()));
            return Value();
        }
        if (!ci->canCreateInstance()) {
            fail(QStringLiteral("class %1 cannot be created").arg(name));
            return Value();
        }
        // Only direct members of an array or set at the chosen depth are read as records; the same
        // class met in a field or dictionary is decoded as an ordinary object.
        if (ci == recordClass && depth == recordDepth && !didDecode
            && (parentKind == KindArray || parentKind == KindSet))
            return record(uid, dict, name, coder);
        if (!enter())
            return Value();
        ObjectPtr o = ci->createInstance();
        if (!o) {
            --depth;
            fail(QStringLiteral("class %1 cannot be created").arg(name));
            return Value();
        }
        // Registered before initWithCoder runs, so that references back to this object find it.
        // The pointer held in decoded also keeps its address from being reused while uidOfObject
        // refers to it.
        decoded[uid] = o;
        uidOfObject[o.get()] = uid;
        state[uid] = InProgress;
        contexts.push_back(dict);
        const QString savedKey = currentKey;
        // Cleared for the time of the object's own decoding and put back below, so an error names
        // the innermost key.
        currentKey.clear();
        try {
            o->initWithCoder(coder);
        } catch (const std::exception& e) {
            fail(QStringLiteral("decoding %1 failed: %2").arg(name, QString::fromUtf8(e.what())));
        } catch (...) {
            fail(QStringLiteral("decoding %1 failed").arg(name));
        }
        currentKey = savedKey;
        contexts.pop_back();
        --depth;
        state[uid] = Done;
        if (!usable())
            return Value();
        try {
            // An object may put another in its place, or return null to stay. Later references get
            // the replacement; whoever picked up the first object through a cycle keeps that one.
            if (ObjectPtr awake = o->awakeAfterUsingCoder(coder))
                replace(o, awake);
            // The handler gets the object as it stands after awakening, and may replace it once
            // more.
            if (didDecode)
                if (ObjectPtr other = didDecode(decoded[uid]); other && other != decoded[uid])
                    replace(decoded[uid], other);
        } catch (const std::exception& e) {
            fail(QStringLiteral("decoding %1 failed: %2").arg(name, QString::fromUtf8(e.what())));
            return Value();
        }
        // A replacement can be of another class than the one checked before creation, so the final
        // object is tested too.
        const ObjectPtr& result = decoded[uid];
        if (!result || !allowed.admitsClass(result->classInfo())) {
            fail(QStringLiteral("found %1 where %2 was expected")
                     .arg(result ? result->className() : QStringLiteral("nil"), allowed.describe()));
            return Value();
        }
        return Value(result);
    }

    // Does nothing for an object that was not decoded here. The old reference may be decoded[uid]
    // itself, so it is used only for the look-up and no longer after the assignment.
    void replace(const ObjectPtr& old, const ObjectPtr& replacement)
    {
        const auto it = uidOfObject.find(old.get());
        if (it == uidOfObject.end())
            return;
        const quint64 uid = it->second;
        uidOfObject.erase(it);
        decoded[uid] = replacement;
        if (replacement)
            uidOfObject[replacement.get()] = uid;
    }

    // Set by the constructor; it is the coder that initWithCoder receives.
    KeyedUnarchiver* owner = nullptr;

    // Follows one reference. A UID of 0 gives a null Value without an error; everything else
    // counts as work and is checked against the admitted classes. The elements and keys lists
    // apply to the members if the value is a collection.
    Value ref(quint64 uid, const Allowed& allowed, const Allowed& elements, const Allowed& keys)
    {
        if (!usable() || uid == 0)
            return Value();
        if (uid >= objectCount) {
            fail(QStringLiteral("reference %1 out of range").arg(uid));
            return Value();
        }
        if (++work > limits.maximumWork) {
            fail(QStringLiteral("archive too complex"));
            return Value();
        }
        PNode node = objectAt(uid);
        switch (typeOf(node)) {
        case BinaryPlist::String: return admit(allowed, KindString) ? Value(nodeString(node)) : Value();
        case BinaryPlist::Int: return admit(allowed, KindNumber) ? Value(nodeInt(node)) : Value();
        case BinaryPlist::Real: return admit(allowed, KindNumber) ? Value(nodeReal(node)) : Value();
        // Booleans are admitted wherever "NSNumber" is, just like integers and reals.
        case BinaryPlist::Bool: return admit(allowed, KindNumber) ? Value(nodeBool(node)) : Value();
        case BinaryPlist::Data: return admit(allowed, KindData) ? Value(nodeData(node)) : Value();
        case BinaryPlist::Dict: {
            QString name;
            if (!className(node, &name))
                return Value();
            // Platform value classes are recognised by their archived name first; only other names
            // go on to the class registry.
            if (const unsigned kind = builtinKind(name)) {
                if (!admit(allowed, kind))
                    return Value();
                return builtin(uid, node, kind, elements, keys);
            }
            return object(uid, node, name, allowed, *owner);
        }
        // Reached by types that do not stand on their own in "$objects", such as a bare array, a
        // date or another reference.
        default: fail(QStringLiteral("unsupported archived value")); return Value();
        }
    }

    // The value under a key of the current object, which must be a reference.
    Value refForKey(const QString& key, const Allowed& allowed, const Allowed& elements, const Allowed& keys)
    {
        // A value under a key is not a member of a collection, so it must not pass for a record.
        refParentKind = 0;
        // An absent key gives a null Value and no error, so old archives without a newer key can
        // still be read.
        PNode n = lookup(key);
        if (!n)
            return Value();
        if (typeOf(n) != BinaryPlist::Uid) {
            fail(QStringLiteral("not an object reference"));
            return Value();
        }
        return ref(nodeUid(n), allowed, elements, keys);
    }

    // The one-byte text of the string object a key refers to, counted as a
    // decoded reference, when the key holds a reference to a plain string;
    // nothing otherwise (the caller then decodes the value as usual).
    std::optional<QLatin1StringView> referencedLatin1String(const PNode& n)
    {
        if (typeOf(n) != BinaryPlist::Uid)
            return std::nullopt;
        const quint64 uid = nodeUid(n);
        // At the limit nothing is returned, so that the usual route follows the reference and
        // reports the error.
        if (uid == 0 || uid >= objectCount || work >= limits.maximumWork)
            return std::nullopt;
        const PNode target = objectAt(uid);
        if (typeOf(target) != BinaryPlist::String || target.n.utf16)
            return std::nullopt;
        // Counted like a reference followed by ref(), so the shortcut does not stretch the limit.
        ++work;
        return plist.latin1(target.n);
    }
};

namespace {
// Records the key being decoded for error messages, restoring the outer one.
struct KeyScope {
    QString& slot;
    QString saved;
    // Restoring in the destructor covers all the early returns of the decode methods.
    KeyScope(QString& s, const QString& key) : slot(s), saved(s) { slot = key; }
    ~KeyScope() { slot = saved; }
};
} // namespace

KeyedUnarchiver::KeyedUnarchiver(const QByteArray& data) : KeyedUnarchiver(data, Limits()) {}

KeyedUnarchiver::KeyedUnarchiver(const QByteArray& data, const Limits& limits) : d(std::make_unique<Impl>())
{
    // Both must be in place before open(), which already applies the limits. The constructor
    // itself reports nothing: an unreadable archive shows in hasError().
    d->limits = limits;
    d->owner = this;
    d->open(data);
}

KeyedUnarchiver::~KeyedUnarchiver() = default;

bool KeyedUnarchiver::hasError() const
{
    return !d->error.isEmpty();
}

QString KeyedUnarchiver::errorMessage() const
{
    return d->error;
}

void KeyedUnarchiver::failWithError(const QString& message)
{
    d->fail(message);
}

// Objects archived under archivedName are created as className from now on. Platform value classes
// are recognised before this table is consulted, so an entry for one of them has no effect.
void KeyedUnarchiver::setClass(const QString& className, const QString& archivedName)
{
    d->classForArchivedName.insert(archivedName, className);
}

void KeyedUnarchiver::setLibrary(ObjectPtr library)
{
    d->library = std::move(library);
}

ObjectPtr KeyedUnarchiver::library() const
{
    return d->library;
}

void KeyedUnarchiver::setDidDecodeObjectHandler(std::function<ObjectPtr(const ObjectPtr&)> handler)
{
    d->didDecode = std::move(handler);
}

// Lets an object be exchanged while it is being decoded; references followed later get the new
// one.
void KeyedUnarchiver::replaceObject(const ObjectPtr& object, const ObjectPtr& newObject)
{
    d->replace(object, newObject);
}

// Also true for a key that holds a null reference, since the key itself is there. After an error
// it is false for every key.
bool KeyedUnarchiver::containsValueForKey(const QString& key) const
{
    return bool(d->lookup(key));
}

QStringList KeyedUnarchiver::allKeys() const
{
    QStringList keys;
    const PNode dict = d->usable() ? d->current() : PNode();
    if (typeOf(dict) != BinaryPlist::Dict)
        return keys;
    for (quint64 k = 0; k < dict.n.count; ++k) {
        const QString key = nodeString(pnode(dict.pl, dict.pl->dictKey(dict.n, k)));
        // Inside an object "$class" belongs to the archive format and not to the fields the object
        // wrote, so it is left out.
        if (d->contexts.empty() || key != QLatin1String("$class"))
            keys.append(key);
    }
    return keys;
}

// Accepts numbers as well, non-zero meaning true, so a field can have changed its type between
// archives. An absent key gives false without an error.
bool KeyedUnarchiver::decodeBool(const QString& key)
{
    KeyScope scope(d->currentKey, key);
    PNode n = d->lookup(key);
    if (!n)
        return false;
    switch (typeOf(n)) {
    case BinaryPlist::Bool: return nodeBool(n);
    case BinaryPlist::Int: return nodeInt(n) != 0;
    case BinaryPlist::Real: return nodeReal(n) != 0;
    default: d->fail(QStringLiteral("not a boolean")); return false;
    }
}

qint64 KeyedUnarchiver::decodeInt64(const QString& key)
{
    KeyScope scope(d->currentKey, key);
    PNode n = d->lookup(key);
    if (!n)
        return 0;
    switch (typeOf(n)) {
    case BinaryPlist::Int: return nodeInt(n);
    case BinaryPlist::Bool: return nodeBool(n) ? 1 : 0;
    case BinaryPlist::Real: {
        const double v = nodeReal(n);
        // Converting a double outside the range of qint64 is undefined, so values near the limit
        // of about 9.22e18 are refused. Others lose their fraction: 2.9 becomes 2, and -2.9
        // becomes -2.
        if (!std::isfinite(v) || v >= 9.2e18 || v <= -9.2e18) {
            d->fail(QStringLiteral("number out of range"));
            return 0;
        }
        return qint64(v);
    }
    default: d->fail(QStringLiteral("not an integer")); return 0;
    }
}

qint32 KeyedUnarchiver::decodeInt32(const QString& key)
{
    const qint64 v = decodeInt64(key);
    if (v < std::numeric_limits<qint32>::min() || v > std::numeric_limits<qint32>::max()) {
        // The scope inside decodeInt64 has ended by now, so the key is recorded again for this
        // message.
        KeyScope scope(d->currentKey, key);
        d->fail(QStringLiteral("number out of range"));
        return 0;
    }
    return qint32(v);
}

double KeyedUnarchiver::decodeDouble(const QString& key)
{
    KeyScope scope(d->currentKey, key);
    PNode n = d->lookup(key);
    if (!n)
        return 0;
    switch (typeOf(n)) {
    case BinaryPlist::Real: return nodeReal(n);
    // Integers above 2^53 may be rounded here, as a double cannot hold all of them.
    case BinaryPlist::Int: return double(nodeInt(n));
    case BinaryPlist::Bool: return nodeBool(n) ? 1 : 0;
    default: d->fail(QStringLiteral("not a number")); return 0;
    }
}

float KeyedUnarchiver::decodeFloat(const QString& key)
{
    return float(decodeDouble(key));
}

namespace {
// Built once and shared, since a fresh list for each decoded string or point would mean needless
// allocations.
const QStringList& stringClass()
{
    static const QStringList l{QStringLiteral("NSString")};
    return l;
}
} // namespace

Point KeyedUnarchiver::decodePoint(const QString& key)
{
    // Three forms are tried in turn: a string directly under the key, a reference to a one-byte
    // string, and then the general route, which also reports errors. An absent key ends there as
    // well and gives the point 0, 0.
    PNode n = d->lookup(key);
    if (n && typeOf(n) == BinaryPlist::String)
        return pointFromString(nodeString(n));
    // The usual form, a reference to a plain string, is parsed in place.
    if (const auto text = d->referencedLatin1String(n)) {
        // The text is a view into the archive's bytes, so no QString is made for the point.
        double v[2];
        numbersIn(*text, v, 2);
        return Point{v[0], v[1]};
    }
    return pointFromString(decodeObjectOfClasses(stringClass(), key).toString());
}

Size KeyedUnarchiver::decodeSize(const QString& key)
{
    PNode n = d->lookup(key);
    if (n && typeOf(n) == BinaryPlist::String)
        return sizeFromString(nodeString(n));
    return sizeFromString(decodeObjectOfClasses(stringClass(), key).toString());
}

Rect KeyedUnarchiver::decodeRect(const QString& key)
{
    PNode n = d->lookup(key);
    if (n && typeOf(n) == BinaryPlist::String)
        return rectFromString(nodeString(n));
    return rectFromString(decodeObjectOfClasses(stringClass(), key).toString());
}

QString KeyedUnarchiver::decodeString(const QString& key)
{
    return decodeObjectOfClasses(stringClass(), key).toString();
}

QByteArray KeyedUnarchiver::decodeData(const QString& key)
{
    return decodeObjectOfClasses({QStringLiteral("NSData")}, key).toData();
}

// The default is returned for an absent key, for a null reference and after an error.
QUuid KeyedUnarchiver::decodeUUID(const QUuid& defaultValue, const QString& key)
{
    if (!containsValueForKey(key))
        return defaultValue;
    const Value v = decodeObjectOfClasses({QStringLiteral("NSUUID")}, key);
    if (v.isNull())
        return defaultValue;
    // The value is the text that builtin() made from the 16 bytes.
    return QUuid::fromString(v.toString());
}

Value KeyedUnarchiver::decodeObjectOfClasses(const QStringList& classes, const QString& key)
{
    KeyScope scope(d->currentKey, key);
    // One list serves for the value, its elements and its keys, at all levels: {"NSArray",
    // "NSString"} admits an array of strings, but also a plain string or an array of arrays.
    const Allowed allowed(classes);
    return d->refForKey(key, allowed, allowed, allowed);
}

Value KeyedUnarchiver::decodeObjectOfClassesReadingRecords(const QStringList& classes, const QString& key,
                                                           const QString& recordClass, const ObjectPtr& placeholder,
                                                           const std::function<void(KeyedUnarchiver&)>& read)
{
    // The previous settings are put back at the end, so a record reader may itself make such a
    // call without disturbing the outer one.
    const ClassInfo* savedClass = d->recordClass;
    const int savedDepth = d->recordDepth;
    const ObjectPtr* savedPlaceholder = d->recordPlaceholder;
    const auto* savedReader = d->recordReader;
    // Without a placeholder record reading is off and the objects are made as usual. Starting at
    // depth 0, the outer array is entered at 1 and the inner ones at 2, so it is the members of
    // the inner arrays that are read as records.
    d->recordClass = placeholder ? ClassRegistry::shared().classNamed(recordClass) : nullptr;
    // The value's collection is entered one level down, its inner ones two.
    d->recordDepth = d->depth + 2;
    // Points to the caller's arguments, which is enough because the guard below removes both
    // pointers before this call returns.
    d->recordPlaceholder = &placeholder;
    d->recordReader = &read;
    const ScopeGuard restore([&] {
        d->recordClass = savedClass;
        d->recordDepth = savedDepth;
        d->recordPlaceholder = savedPlaceholder;
        d->recordReader = savedReader;
    });
    return decodeObjectOfClasses(classes, key);
}

// Meant to be asked from within the record reader, for instance to reserve room: at the third of
// 10 members it is 7.
qint64 KeyedUnarchiver::membersAfterRecord() const { return qint64(d->membersAfterRecord); }

ObjectPtr KeyedUnarchiver::decodeObjectOfClass(const QString& className, const QString& key)
{
    return decodeObjectOfClasses({className}, key).toObject();
}

ValueArray KeyedUnarchiver::decodeArrayOfObjectsOfClasses(const QStringList& elementClasses, const QString& key)
{
    KeyScope scope(d->currentKey, key);
    // The container is admitted separately from its elements, so something other than an array is
    // refused even if elementClasses would allow it. Arrays nested inside need "NSArray" in
    // elementClasses.
    const Allowed container({QStringLiteral("NSArray")});
    const Allowed elements(elementClasses);
    const Value v = d->refForKey(key, container, elements, elements);
    // After an error the caller gets an empty array instead of the members decoded before it.
    return d->usable() ? v.toArray() : ValueArray();
}

// Returns the members in the order of the archive; an archived array is not accepted in place of a
// set.
ValueArray KeyedUnarchiver::decodeSetOfObjectsOfClasses(const QStringList& memberClasses, const QString& key)
{
    KeyScope scope(d->currentKey, key);
    const Allowed container({QStringLiteral("NSSet")});
    const Allowed elements(memberClasses);
    const Value v = d->refForKey(key, container, elements, elements);
    return d->usable() ? v.toArray() : ValueArray();
}

ValueDictionary KeyedUnarchiver::decodeDictionaryWithKeysOfClasses(const QStringList& keyClasses,
                                                                   const QStringList& objectClasses,
                                                                   const QString& key)
{
    KeyScope scope(d->currentKey, key);
    const Allowed container({QStringLiteral("NSDictionary")});
    const Allowed values(objectClasses);
    const Allowed keys(keyClasses);
    // Values and keys are checked against separate lists, in this order of arguments.
    const Value v = d->refForKey(key, container, values, keys);
    return d->usable() ? v.toDictionary() : ValueDictionary();
}

// From here on decode calls return defaults without setting an error; objects already handed out
// are not affected.
void KeyedUnarchiver::finishDecoding()
{
    d->finished = true;
}

// The counterpart of archivedDataWithRootObject. It gives null for an archive with any error, even
// if the root object itself could be made; *error is written in either case and is empty on
// success.
ObjectPtr KeyedUnarchiver::unarchivedObjectOfClass(const QString& className, const QByteArray& data, QString* error)
{
    KeyedUnarchiver coder(data);
    ObjectPtr o = coder.decodeObjectOfClass(className, QStringLiteral("root"));
    coder.finishDecoding();
    if (error)
        *error = coder.errorMessage();
    return coder.hasError() ? nullptr : o;
}

} // namespace platform
