#include "platform/KeyedArchiver.h"

#include "platform/ClassRegistry.h"
#include "platform/NumberFormat.h"

#include <QHash>

#include <plist/plist.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <unordered_map>

namespace platform {

namespace {

const char* const kArchiverName = "NSKeyedArchiver";
constexpr quint64 kArchiveVersion = 100000;

// Kinds of the platform's value classes as they appear in archives.
enum Kind : unsigned {
    KindString = 1 << 0,
    KindNumber = 1 << 1,
    KindData = 1 << 2,
    KindArray = 1 << 3,
    KindSet = 1 << 4,
    KindDictionary = 1 << 5,
    KindValue = 1 << 6,
    KindUUID = 1 << 7,
    KindAll = 0xff,
};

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
    unsigned kinds = 0;
    QStringList classes;  // registered class names
    bool anyObject = false;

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
    bool admitsClass(const ClassInfo& c) const
    {
        if (anyObject)
            return true;
        for (const QString& n : classes)
            if (c.isSubclassOf(n))
                return true;
        return false;
    }
    QString describe() const
    {
        QStringList l = classes;
        for (unsigned k = 1; k < KindAll; k <<= 1)
            if (kinds & k)
                l.append(kindName(k));
        if (anyObject)
            l = QStringList{QStringLiteral("NSObject")};
        return l.join(QStringLiteral(", "));
    }
};

QString nodeString(plist_t node)
{
    char* s = nullptr;
    plist_get_string_val(node, &s);
    QString r = s ? QString::fromUtf8(s) : QString();
    std::free(s);
    return r;
}

QByteArray nodeData(plist_t node)
{
    char* s = nullptr;
    uint64_t n = 0;
    plist_get_data_val(node, &s, &n);
    QByteArray r = s ? QByteArray(s, qsizetype(n)) : QByteArray();
    std::free(s);
    return r;
}

qint64 nodeInt(plist_t node)
{
    uint64_t v = 0;
    plist_get_uint_val(node, &v);
    return qint64(v);
}

double nodeReal(plist_t node)
{
    double v = 0;
    plist_get_real_val(node, &v);
    return v;
}

bool nodeBool(plist_t node)
{
    uint8_t v = 0;
    plist_get_bool_val(node, &v);
    return v != 0;
}

quint64 nodeUid(plist_t node)
{
    uint64_t v = 0;
    plist_get_uid_val(node, &v);
    return v;
}

std::vector<double> numbersIn(const QString& s, int count)
{
    std::vector<double> out;
    qsizetype i = 0;
    const qsizetype n = s.size();
    while (i < n && int(out.size()) < count) {
        const QChar c = s.at(i);
        if (c.isDigit() || c == u'-' || c == u'+' || c == u'.') {
            qsizetype j = i;
            while (j < n) {
                const QChar d = s.at(j);
                const bool exponentSign = (d == u'-' || d == u'+') && j > i
                                          && (s.at(j - 1) == u'e' || s.at(j - 1) == u'E');
                if (d.isDigit() || d == u'.' || d == u'e' || d == u'E' || exponentSign || j == i)
                    ++j;
                else
                    break;
            }
            bool ok = false;
            const double v = parseDouble(QStringView(s).mid(i, j - i), &ok);
            out.push_back(ok && std::isfinite(v) ? v : 0.0);
            i = j;
        } else {
            ++i;
        }
    }
    out.resize(size_t(count), 0.0);
    return out;
}

// Checks the container structure of a binary property list before it is
// handed to the parser, whose recursion has no depth bound: every reference is
// in range, no container contains itself, and containers nest at most
// `maxDepth` deep. Runs in time linear in the number of references.
bool checkBinaryPlistShape(const QByteArray& data, int maxDepth, QString* why)
{
    const auto* bytes = reinterpret_cast<const unsigned char*>(data.constData());
    const quint64 size = quint64(data.size());
    auto fail = [why](const char* message) {
        *why = QString::fromLatin1(message);
        return false;
    };
    if (size < 8 + 32)
        return fail("truncated property list");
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
        quint64 offset = 0;
        if (!readUInt(tableOffset + index * offsetSize, offsetSize, &offset) || offset < 8 || offset >= tableOffset)
            return false;
        const unsigned marker = bytes[offset];
        const unsigned type = marker >> 4;
        if (type != 0xA && type != 0xC && type != 0xD)
            return true;
        quint64 n = marker & 0xf;
        quint64 at = offset + 1;
        if (n == 0xf) {
            if (at >= size || (bytes[at] >> 4) != 0x1)
                return false;
            const unsigned width = 1u << (bytes[at] & 0xf);
            if (!readUInt(at + 1, width, &n))
                return false;
            at += 1 + width;
        }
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
    std::vector<quint8> state(count, Unseen);
    std::vector<quint32> height(count, 0);
    struct Frame {
        quint64 index, refsAt, refCount, next;
    };
    std::vector<Frame> stack;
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
        if (f.next == f.refCount) {
            const quint64 done = f.index;
            state[done] = Closed;
            stack.pop_back();
            if (!stack.empty()) {
                quint32& h = height[stack.back().index];
                h = std::max(h, height[done] + 1);
            }
            if (height[done] >= quint32(maxDepth))
                return fail("property list nests too deeply");
            continue;
        }
        quint64 child = 0;
        readUInt(f.refsAt + f.next * refSize, refSize, &child);
        ++f.next;
        if (child >= count)
            return fail("property list reference out of range");
        if (state[child] == Open)
            return fail("property list contains itself");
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

// ===========================================================================
// Geometry strings

QString KeyedUnarchiver::stringFromPoint(Point p)
{
    return QStringLiteral("{%1, %2}").arg(formatRoundTrip(p.x), formatRoundTrip(p.y));
}

QString KeyedUnarchiver::stringFromSize(Size s)
{
    return QStringLiteral("{%1, %2}").arg(formatRoundTrip(s.width), formatRoundTrip(s.height));
}

QString KeyedUnarchiver::stringFromRect(const Rect& r)
{
    return QStringLiteral("{%1, %2}").arg(stringFromPoint(r.origin), stringFromSize(r.size));
}

Point KeyedUnarchiver::pointFromString(const QString& s)
{
    const auto v = numbersIn(s, 2);
    return Point{v[0], v[1]};
}

Size KeyedUnarchiver::sizeFromString(const QString& s)
{
    const auto v = numbersIn(s, 2);
    return Size{v[0], v[1]};
}

Rect KeyedUnarchiver::rectFromString(const QString& s)
{
    const auto v = numbersIn(s, 4);
    return Rect(v[0], v[1], v[2], v[3]);
}

// ===========================================================================
// Archiver

struct KeyedArchiver::Impl {
    std::vector<plist_t> objects;  // index = UID; entries are filled after their fields
    plist_t top = plist_new_dict();
    plist_t current = nullptr;
    std::unordered_map<const Object*, quint64> objectUids;
    std::vector<ObjectPtr> keepAlive;  // encoded objects stay alive so their addresses stay unique
    QHash<QString, quint64> stringUids;
    QHash<QString, quint64> classUids;
    int depth = 0;
    int maxDepth = 2000;
    QString error;
    bool finished = false;

    Impl()
    {
        current = top;
        objects.push_back(plist_new_string("$null"));
    }
    ~Impl()
    {
        if (top)
            plist_free(top);
        for (plist_t n : objects)
            if (n)
                plist_free(n);
    }

    bool usable() const { return error.isEmpty() && !finished; }

    void fail(const QString& message)
    {
        if (error.isEmpty())
            error = message;
    }

    void set(const QString& key, plist_t node)
    {
        if (!usable()) {
            plist_free(node);
            return;
        }
        plist_dict_set_item(current, key.toUtf8().constData(), node);
    }

    quint64 reserve()
    {
        objects.push_back(nullptr);
        return objects.size() - 1;
    }

    quint64 add(plist_t node)
    {
        objects.push_back(node);
        return objects.size() - 1;
    }

    quint64 classRef(const QString& name, const QStringList& chain)
    {
        const auto it = classUids.constFind(name);
        if (it != classUids.constEnd())
            return *it;
        plist_t dict = plist_new_dict();
        plist_t classes = plist_new_array();
        for (const QString& c : chain)
            plist_array_append_item(classes, plist_new_string(c.toUtf8().constData()));
        plist_dict_set_item(dict, "$classes", classes);
        plist_dict_set_item(dict, "$classname", plist_new_string(name.toUtf8().constData()));
        const quint64 uid = add(dict);
        classUids.insert(name, uid);
        return uid;
    }

    quint64 builtinClassRef(const char* name, bool mutableForm = false, const char* mutableName = nullptr)
    {
        const QString immutable = QString::fromLatin1(name);
        if (mutableForm && mutableName) {
            const QString m = QString::fromLatin1(mutableName);
            return classRef(m, {m, immutable, QStringLiteral("NSObject")});
        }
        return classRef(immutable, {immutable, QStringLiteral("NSObject")});
    }

    quint64 stringRef(const QString& s)
    {
        const auto it = stringUids.constFind(s);
        if (it != stringUids.constEnd())
            return *it;
        const quint64 uid = add(plist_new_string(s.toUtf8().constData()));
        stringUids.insert(s, uid);
        return uid;
    }

    bool enter()
    {
        if (depth >= maxDepth) {
            fail(QStringLiteral("objects nest more than %1 levels deep").arg(maxDepth));
            return false;
        }
        ++depth;
        return true;
    }

    quint64 arrayRef(const ValueArray& values, bool isSet, bool mutableForm, KeyedArchiver& coder)
    {
        if (!enter())
            return 0;
        const quint64 uid = reserve();
        plist_t items = plist_new_array();
        for (const Value& v : values)
            plist_array_append_item(items, plist_new_uid(valueRef(v, coder)));
        plist_t dict = plist_new_dict();
        plist_dict_set_item(dict, "NS.objects", items);
        plist_dict_set_item(dict, "$class",
                            plist_new_uid(isSet ? builtinClassRef("NSSet", mutableForm, "NSMutableSet")
                                                : builtinClassRef("NSArray", mutableForm, "NSMutableArray")));
        objects[uid] = dict;
        --depth;
        return uid;
    }

    quint64 dictionaryRef(const ValueDictionary& d, bool mutableForm, KeyedArchiver& coder)
    {
        if (!enter())
            return 0;
        const quint64 uid = reserve();
        plist_t keys = plist_new_array();
        plist_t values = plist_new_array();
        for (const auto& [k, v] : d.entries()) {
            plist_array_append_item(keys, plist_new_uid(valueRef(k, coder)));
            plist_array_append_item(values, plist_new_uid(valueRef(v, coder)));
        }
        plist_t dict = plist_new_dict();
        plist_dict_set_item(dict, "NS.keys", keys);
        plist_dict_set_item(dict, "NS.objects", values);
        plist_dict_set_item(dict, "$class",
                            plist_new_uid(builtinClassRef("NSDictionary", mutableForm, "NSMutableDictionary")));
        objects[uid] = dict;
        --depth;
        return uid;
    }

    quint64 nsValueRef(int special, const char* key, const QString& text, const Range* range = nullptr)
    {
        plist_t dict = plist_new_dict();
        plist_dict_set_item(dict, "NS.special", plist_new_uint(uint64_t(special)));
        if (range) {
            plist_dict_set_item(dict, "NS.rangeval.location", plist_new_uint(uint64_t(range->location)));
            plist_dict_set_item(dict, "NS.rangeval.length", plist_new_uint(uint64_t(range->length)));
        } else {
            plist_dict_set_item(dict, key, plist_new_uid(stringRef(text)));
        }
        plist_dict_set_item(dict, "$class", plist_new_uid(builtinClassRef("NSValue")));
        return add(dict);
    }

    quint64 objectRef(const ObjectPtr& o, KeyedArchiver& coder)
    {
        if (!o || !usable())
            return 0;
        const auto it = objectUids.find(o.get());
        if (it != objectUids.end())
            return it->second;
        if (!enter())
            return 0;
        const quint64 uid = reserve();
        objectUids.emplace(o.get(), uid);
        keepAlive.push_back(o);
        plist_t dict = plist_new_dict();
        plist_t saved = current;
        current = dict;
        try {
            o->encodeWithCoder(coder);
        } catch (const std::exception& e) {
            fail(QStringLiteral("encoding %1 failed: %2").arg(o->className(), QString::fromUtf8(e.what())));
        }
        current = saved;
        const ClassInfo& ci = o->classInfo();
        plist_dict_set_item(dict, "$class", plist_new_uid(classRef(ci.name(), ci.classChain())));
        objects[uid] = dict;
        --depth;
        return uid;
    }

    quint64 valueRef(const Value& v, KeyedArchiver& coder)
    {
        if (!usable())
            return 0;
        switch (v.type()) {
        case Value::Type::Bool: return add(plist_new_bool(v.toBool()));
        case Value::Type::Integer: return add(plist_new_uint(uint64_t(v.toInteger())));
        case Value::Type::Real: return add(plist_new_real(v.toDouble()));
        case Value::Type::String: return stringRef(v.toString());
        case Value::Type::Data: {
            const QByteArray b = v.toData();
            return add(plist_new_data(b.constData(), uint64_t(b.size())));
        }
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
};

KeyedArchiver::KeyedArchiver() : d(std::make_unique<Impl>()) {}
KeyedArchiver::~KeyedArchiver() = default;

void KeyedArchiver::setMaximumDepth(int depth)
{
    d->maxDepth = depth;
}

void KeyedArchiver::encodeBool(bool value, const QString& key)
{
    d->set(key, plist_new_bool(value));
}

void KeyedArchiver::encodeInt64(qint64 value, const QString& key)
{
    d->set(key, plist_new_uint(uint64_t(value)));
}

void KeyedArchiver::encodeDouble(double value, const QString& key)
{
    d->set(key, plist_new_real(value));
}

void KeyedArchiver::encodeFloat(float value, const QString& key)
{
    d->set(key, plist_new_real(double(value)));
}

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
    const quint64 uid = d->objectRef(object, *this);
    d->set(key, plist_new_uid(uid));
}

void KeyedArchiver::encodeObject(const Value& value, const QString& key)
{
    if (!d->usable())
        return;
    const quint64 uid = d->valueRef(value, *this);
    d->set(key, plist_new_uid(uid));
}

void KeyedArchiver::encodeUUID(const QUuid& value, const QString& key)
{
    if (!d->usable())
        return;
    const QByteArray bytes = value.toRfc4122();
    plist_t dict = plist_new_dict();
    plist_dict_set_item(dict, "NS.uuidbytes", plist_new_data(bytes.constData(), uint64_t(bytes.size())));
    plist_dict_set_item(dict, "$class", plist_new_uid(d->builtinClassRef("NSUUID")));
    d->set(key, plist_new_uid(d->add(dict)));
}

void KeyedArchiver::encodeArray(const ValueArray& values, const QString& key, bool mutableForm)
{
    if (!d->usable())
        return;
    const quint64 uid = d->arrayRef(values, false, mutableForm, *this);
    d->set(key, plist_new_uid(uid));
}

void KeyedArchiver::encodeSet(const ValueArray& members, const QString& key, bool mutableForm)
{
    if (!d->usable())
        return;
    const quint64 uid = d->arrayRef(members, true, mutableForm, *this);
    d->set(key, plist_new_uid(uid));
}

void KeyedArchiver::encodeDictionary(const ValueDictionary& dictionary, const QString& key, bool mutableForm)
{
    if (!d->usable())
        return;
    const quint64 uid = d->dictionaryRef(dictionary, mutableForm, *this);
    d->set(key, plist_new_uid(uid));
}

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

QByteArray KeyedArchiver::finishEncoding()
{
    if (d->finished || !d->error.isEmpty())
        return QByteArray();
    d->finished = true;
    plist_t root = plist_new_dict();
    plist_dict_set_item(root, "$version", plist_new_uint(kArchiveVersion));
    plist_dict_set_item(root, "$archiver", plist_new_string(kArchiverName));
    plist_dict_set_item(root, "$top", d->top);
    d->top = nullptr;
    plist_t objects = plist_new_array();
    for (plist_t& n : d->objects) {
        plist_array_append_item(objects, n ? n : plist_new_string("$null"));
        n = nullptr;
    }
    plist_dict_set_item(root, "$objects", objects);
    char* bin = nullptr;
    uint32_t length = 0;
    plist_to_bin(root, &bin, &length);
    QByteArray out = bin ? QByteArray(bin, qsizetype(length)) : QByteArray();
    if (bin)
        plist_to_bin_free(bin);
    plist_free(root);
    d->keepAlive.clear();
    if (out.isEmpty())
        d->fail(QStringLiteral("the property list could not be written"));
    return out;
}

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
    plist_t root = nullptr;
    plist_t top = nullptr;
    std::vector<plist_t> objects;
    std::vector<plist_t> contexts;  // dictionaries of the objects being decoded
    enum State : quint8 { Unvisited, InProgress, Done };
    std::vector<quint8> state;
    std::vector<ObjectPtr> decoded;
    std::unordered_map<const Object*, quint64> uidOfObject;
    QHash<QString, QString> classForArchivedName;
    ObjectPtr library;
    std::function<ObjectPtr(const ObjectPtr&)> didDecode;
    QString error;
    QString currentKey;
    bool finished = false;
    int depth = 0;
    qint64 work = 0;

    ~Impl()
    {
        if (root)
            plist_free(root);
    }

    bool usable() const { return error.isEmpty() && !finished; }

    void fail(const QString& message)
    {
        if (!error.isEmpty())
            return;
        error = currentKey.isEmpty() ? message : QStringLiteral("key \"%1\": %2").arg(currentKey, message);
    }

    void open(const QByteArray& data)
    {
        if (data.size() > limits.maximumBytes || quint64(data.size()) > std::numeric_limits<uint32_t>::max()) {
            fail(QStringLiteral("the archive is too large (%1 bytes)").arg(data.size()));
            return;
        }
        if (data.size() < 8 || !plist_is_binary(data.constData(), uint32_t(data.size()))) {
            fail(QStringLiteral("not a binary property list"));
            return;
        }
        QString why;
        if (!checkBinaryPlistShape(data, 64, &why)) {
            fail(why);
            return;
        }
        plist_from_bin(data.constData(), uint32_t(data.size()), &root);
        if (!root || plist_get_node_type(root) != PLIST_DICT) {
            fail(QStringLiteral("damaged property list"));
            return;
        }
        plist_t archiver = plist_dict_get_item(root, "$archiver");
        if (!archiver || plist_get_node_type(archiver) != PLIST_STRING || nodeString(archiver) != QLatin1String(kArchiverName)) {
            fail(QStringLiteral("not a keyed archive"));
            return;
        }
        top = plist_dict_get_item(root, "$top");
        plist_t objs = plist_dict_get_item(root, "$objects");
        if (!top || plist_get_node_type(top) != PLIST_DICT || !objs || plist_get_node_type(objs) != PLIST_ARRAY) {
            fail(QStringLiteral("keyed archive without $top or $objects"));
            top = nullptr;
            return;
        }
        const uint32_t count = plist_array_get_size(objs);
        if (count == 0 || qint64(count) > limits.maximumObjects) {
            fail(QStringLiteral("keyed archive with %1 objects").arg(count));
            top = nullptr;
            return;
        }
        objects.reserve(count);
        plist_array_iter it = nullptr;
        plist_array_new_iter(objs, &it);
        for (uint32_t i = 0; i < count; ++i) {
            plist_t item = nullptr;
            plist_array_next_item(objs, it, &item);
            if (!item)
                break;
            objects.push_back(item);
        }
        std::free(it);
        if (objects.size() != count) {
            fail(QStringLiteral("damaged $objects"));
            top = nullptr;
            return;
        }
        state.assign(objects.size(), Unvisited);
        decoded.resize(objects.size());
    }

    plist_t current() const { return contexts.empty() ? top : contexts.back(); }

    plist_t lookup(const QString& key) const
    {
        if (!usable())
            return nullptr;
        plist_t dict = current();
        return dict ? plist_dict_get_item(dict, key.toUtf8().constData()) : nullptr;
    }

    // The dictionary of the class of an object dictionary, and its name.
    bool className(plist_t dict, QString* name)
    {
        plist_t cls = plist_dict_get_item(dict, "$class");
        if (!cls || plist_get_node_type(cls) != PLIST_UID) {
            fail(QStringLiteral("object without $class"));
            return false;
        }
        const quint64 uid = nodeUid(cls);
        if (uid == 0 || uid >= objects.size() || plist_get_node_type(objects[uid]) != PLIST_DICT) {
            fail(QStringLiteral("damaged $class reference"));
            return false;
        }
        plist_t n = plist_dict_get_item(objects[uid], "$classname");
        if (!n || plist_get_node_type(n) != PLIST_STRING) {
            fail(QStringLiteral("class without $classname"));
            return false;
        }
        *name = nodeString(n);
        return true;
    }

    bool enter()
    {
        if (depth >= limits.maximumDepth) {
            fail(QStringLiteral("objects nest more than %1 levels deep").arg(limits.maximumDepth));
            return false;
        }
        ++depth;
        return true;
    }

    bool admit(const Allowed& allowed, unsigned kind)
    {
        if (allowed.admitsKind(kind))
            return true;
        fail(QStringLiteral("found %1 where %2 was expected").arg(kindName(kind), allowed.describe()));
        return false;
    }

    // UIDs of a collection's member list.
    bool memberUids(plist_t dict, const char* key, std::vector<quint64>* out)
    {
        plist_t list = plist_dict_get_item(dict, key);
        if (!list || plist_get_node_type(list) != PLIST_ARRAY) {
            fail(QStringLiteral("collection without %1").arg(QLatin1String(key)));
            return false;
        }
        const uint32_t n = plist_array_get_size(list);
        if (qint64(n) > limits.maximumWork - work) {
            fail(QStringLiteral("archive too complex: collection too large"));
            return false;
        }
        out->reserve(n);
        plist_array_iter it = nullptr;
        plist_array_new_iter(list, &it);
        for (uint32_t i = 0; i < n; ++i) {
            plist_t item = nullptr;
            plist_array_next_item(list, it, &item);
            if (!item || plist_get_node_type(item) != PLIST_UID) {
                std::free(it);
                fail(QStringLiteral("collection member is not a reference"));
                return false;
            }
            out->push_back(nodeUid(item));
        }
        std::free(it);
        return true;
    }

    Value collection(quint64 uid, plist_t dict, unsigned kind, const Allowed& elements, const Allowed& keys)
    {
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
                        Value k = ref(keyUids[i], keys, keys, keys);
                        Value v = ref(valueUids[i], elements, elements, elements);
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
                ValueArray out;
                out.reserve(uids.size());
                for (size_t i = 0; i < uids.size() && usable(); ++i) {
                    Value v = ref(uids[i], elements, elements, elements);
                    if (usable() && v.isNull())
                        fail(QStringLiteral("collection with a null member"));
                    out.push_back(std::move(v));
                }
                result = Value(std::move(out));
            }
        }
        state[uid] = Unvisited;
        --depth;
        return usable() ? result : Value();
    }

    // A string or data held by a dictionary form (NSMutableString and friends)
    // directly or through a reference.
    plist_t member(plist_t dict, const char* key, plist_type type)
    {
        plist_t n = plist_dict_get_item(dict, key);
        if (n && plist_get_node_type(n) == PLIST_UID) {
            const quint64 uid = nodeUid(n);
            n = uid > 0 && uid < objects.size() ? objects[uid] : nullptr;
        }
        return n && plist_get_node_type(n) == type ? n : nullptr;
    }

    Value builtin(quint64 uid, plist_t dict, unsigned kind, const Allowed& elements, const Allowed& keys)
    {
        switch (kind) {
        case KindArray:
        case KindSet:
        case KindDictionary: return collection(uid, dict, kind, elements, keys);
        case KindString: {
            if (plist_t s = member(dict, "NS.string", PLIST_STRING))
                return Value(nodeString(s));
            if (plist_t b = member(dict, "NS.bytes", PLIST_DATA))
                return Value(QString::fromUtf8(nodeData(b)));
            fail(QStringLiteral("damaged string"));
            return Value();
        }
        case KindData: {
            if (plist_t b = member(dict, "NS.data", PLIST_DATA))
                return Value(nodeData(b));
            fail(QStringLiteral("damaged data"));
            return Value();
        }
        case KindUUID: {
            plist_t b = member(dict, "NS.uuidbytes", PLIST_DATA);
            const QByteArray bytes = b ? nodeData(b) : QByteArray();
            if (bytes.size() != 16) {
                fail(QStringLiteral("damaged UUID"));
                return Value();
            }
            return Value(QUuid::fromRfc4122(bytes).toString(QUuid::WithoutBraces).toUpper());
        }
        case KindValue: {
            plist_t special = plist_dict_get_item(dict, "NS.special");
            const qint64 kindOfValue = special && plist_get_node_type(special) == PLIST_UINT ? nodeInt(special) : 0;
            auto text = [&](const char* key) {
                plist_t s = member(dict, key, PLIST_STRING);
                return s ? nodeString(s) : QString();
            };
            switch (kindOfValue) {
            case 1: return Value(pointFromString(text("NS.pointval")));
            case 2: return Value(sizeFromString(text("NS.sizeval")));
            case 3: return Value(rectFromString(text("NS.rectval")));
            case 4: {
                plist_t loc = member(dict, "NS.rangeval.location", PLIST_UINT);
                plist_t len = member(dict, "NS.rangeval.length", PLIST_UINT);
                return Value(Range{loc ? nodeInt(loc) : 0, len ? nodeInt(len) : 0});
            }
            default: fail(QStringLiteral("unsupported NSValue")); return Value();
            }
        }
        default: return Value();
        }
    }

    Value object(quint64 uid, plist_t dict, const QString& archivedName, const Allowed& allowed,
                 KeyedUnarchiver& coder)
    {
        const QString name = classForArchivedName.value(archivedName, archivedName);
        if (state[uid] != Unvisited) {
            // Already made (a shared object, or a cycle back to one being decoded).
            const ObjectPtr& o = decoded[uid];
            if (!o) {
                fail(QStringLiteral("damaged object reference"));
                return Value();
            }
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
        if (!allowed.admitsClass(*ci)) {
            fail(QStringLiteral("found %1 where %2 was expected").arg(name, allowed.describe()));
            return Value();
        }
        if (!ci->canCreateInstance()) {
            fail(QStringLiteral("class %1 cannot be created").arg(name));
            return Value();
        }
        if (!enter())
            return Value();
        ObjectPtr o = ci->createInstance();
        if (!o) {
            --depth;
            fail(QStringLiteral("class %1 cannot be created").arg(name));
            return Value();
        }
        decoded[uid] = o;
        uidOfObject[o.get()] = uid;
        state[uid] = InProgress;
        contexts.push_back(dict);
        const QString savedKey = currentKey;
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
            if (ObjectPtr awake = o->awakeAfterUsingCoder(coder))
                replace(o, awake);
            if (didDecode)
                if (ObjectPtr other = didDecode(decoded[uid]); other && other != decoded[uid])
                    replace(decoded[uid], other);
        } catch (const std::exception& e) {
            fail(QStringLiteral("decoding %1 failed: %2").arg(name, QString::fromUtf8(e.what())));
            return Value();
        }
        const ObjectPtr& result = decoded[uid];
        if (!result || !allowed.admitsClass(result->classInfo())) {
            fail(QStringLiteral("found %1 where %2 was expected")
                     .arg(result ? result->className() : QStringLiteral("nil"), allowed.describe()));
            return Value();
        }
        return Value(result);
    }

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

    KeyedUnarchiver* owner = nullptr;

    Value ref(quint64 uid, const Allowed& allowed, const Allowed& elements, const Allowed& keys)
    {
        if (!usable() || uid == 0)
            return Value();
        if (uid >= objects.size()) {
            fail(QStringLiteral("reference %1 out of range").arg(uid));
            return Value();
        }
        if (++work > limits.maximumWork) {
            fail(QStringLiteral("archive too complex"));
            return Value();
        }
        plist_t node = objects[uid];
        switch (plist_get_node_type(node)) {
        case PLIST_STRING: return admit(allowed, KindString) ? Value(nodeString(node)) : Value();
        case PLIST_UINT: return admit(allowed, KindNumber) ? Value(nodeInt(node)) : Value();
        case PLIST_REAL: return admit(allowed, KindNumber) ? Value(nodeReal(node)) : Value();
        case PLIST_BOOLEAN: return admit(allowed, KindNumber) ? Value(nodeBool(node)) : Value();
        case PLIST_DATA: return admit(allowed, KindData) ? Value(nodeData(node)) : Value();
        case PLIST_DICT: {
            QString name;
            if (!className(node, &name))
                return Value();
            if (const unsigned kind = builtinKind(name)) {
                if (!admit(allowed, kind))
                    return Value();
                return builtin(uid, node, kind, elements, keys);
            }
            return object(uid, node, name, allowed, *owner);
        }
        default: fail(QStringLiteral("unsupported archived value")); return Value();
        }
    }

    // The value under a key of the current object, which must be a reference.
    Value refForKey(const QString& key, const Allowed& allowed, const Allowed& elements, const Allowed& keys)
    {
        plist_t n = lookup(key);
        if (!n)
            return Value();
        if (plist_get_node_type(n) != PLIST_UID) {
            fail(QStringLiteral("not an object reference"));
            return Value();
        }
        return ref(nodeUid(n), allowed, elements, keys);
    }
};

namespace {
// Records the key being decoded for error messages, restoring the outer one.
struct KeyScope {
    QString& slot;
    QString saved;
    KeyScope(QString& s, const QString& key) : slot(s), saved(s) { slot = key; }
    ~KeyScope() { slot = saved; }
};
} // namespace

KeyedUnarchiver::KeyedUnarchiver(const QByteArray& data) : KeyedUnarchiver(data, Limits()) {}

KeyedUnarchiver::KeyedUnarchiver(const QByteArray& data, const Limits& limits) : d(std::make_unique<Impl>())
{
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

void KeyedUnarchiver::replaceObject(const ObjectPtr& object, const ObjectPtr& newObject)
{
    d->replace(object, newObject);
}

bool KeyedUnarchiver::containsValueForKey(const QString& key) const
{
    return d->lookup(key) != nullptr;
}

QStringList KeyedUnarchiver::allKeys() const
{
    QStringList keys;
    plist_t dict = d->usable() ? d->current() : nullptr;
    if (!dict)
        return keys;
    plist_dict_iter it = nullptr;
    plist_dict_new_iter(dict, &it);
    for (;;) {
        char* k = nullptr;
        plist_t v = nullptr;
        plist_dict_next_item(dict, it, &k, &v);
        if (!v) {
            std::free(k);
            break;
        }
        const QString key = QString::fromUtf8(k);
        std::free(k);
        if (d->contexts.empty() || key != QLatin1String("$class"))
            keys.append(key);
    }
    std::free(it);
    return keys;
}

bool KeyedUnarchiver::decodeBool(const QString& key)
{
    KeyScope scope(d->currentKey, key);
    plist_t n = d->lookup(key);
    if (!n)
        return false;
    switch (plist_get_node_type(n)) {
    case PLIST_BOOLEAN: return nodeBool(n);
    case PLIST_UINT: return nodeInt(n) != 0;
    case PLIST_REAL: return nodeReal(n) != 0;
    default: d->fail(QStringLiteral("not a boolean")); return false;
    }
}

qint64 KeyedUnarchiver::decodeInt64(const QString& key)
{
    KeyScope scope(d->currentKey, key);
    plist_t n = d->lookup(key);
    if (!n)
        return 0;
    switch (plist_get_node_type(n)) {
    case PLIST_UINT: return nodeInt(n);
    case PLIST_BOOLEAN: return nodeBool(n) ? 1 : 0;
    case PLIST_REAL: {
        const double v = nodeReal(n);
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
        KeyScope scope(d->currentKey, key);
        d->fail(QStringLiteral("number out of range"));
        return 0;
    }
    return qint32(v);
}

double KeyedUnarchiver::decodeDouble(const QString& key)
{
    KeyScope scope(d->currentKey, key);
    plist_t n = d->lookup(key);
    if (!n)
        return 0;
    switch (plist_get_node_type(n)) {
    case PLIST_REAL: return nodeReal(n);
    case PLIST_UINT: return double(nodeInt(n));
    case PLIST_BOOLEAN: return nodeBool(n) ? 1 : 0;
    default: d->fail(QStringLiteral("not a number")); return 0;
    }
}

float KeyedUnarchiver::decodeFloat(const QString& key)
{
    return float(decodeDouble(key));
}

namespace {
const QStringList& stringClass()
{
    static const QStringList l{QStringLiteral("NSString")};
    return l;
}
} // namespace

Point KeyedUnarchiver::decodePoint(const QString& key)
{
    plist_t n = d->lookup(key);
    if (n && plist_get_node_type(n) == PLIST_STRING)
        return pointFromString(nodeString(n));
    return pointFromString(decodeObjectOfClasses(stringClass(), key).toString());
}

Size KeyedUnarchiver::decodeSize(const QString& key)
{
    plist_t n = d->lookup(key);
    if (n && plist_get_node_type(n) == PLIST_STRING)
        return sizeFromString(nodeString(n));
    return sizeFromString(decodeObjectOfClasses(stringClass(), key).toString());
}

Rect KeyedUnarchiver::decodeRect(const QString& key)
{
    plist_t n = d->lookup(key);
    if (n && plist_get_node_type(n) == PLIST_STRING)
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

QUuid KeyedUnarchiver::decodeUUID(const QUuid& defaultValue, const QString& key)
{
    if (!containsValueForKey(key))
        return defaultValue;
    const Value v = decodeObjectOfClasses({QStringLiteral("NSUUID")}, key);
    if (v.isNull())
        return defaultValue;
    return QUuid::fromString(v.toString());
}

Value KeyedUnarchiver::decodeObjectOfClasses(const QStringList& classes, const QString& key)
{
    KeyScope scope(d->currentKey, key);
    const Allowed allowed(classes);
    return d->refForKey(key, allowed, allowed, allowed);
}

ObjectPtr KeyedUnarchiver::decodeObjectOfClass(const QString& className, const QString& key)
{
    return decodeObjectOfClasses({className}, key).toObject();
}

ValueArray KeyedUnarchiver::decodeArrayOfObjectsOfClasses(const QStringList& elementClasses, const QString& key)
{
    KeyScope scope(d->currentKey, key);
    const Allowed container({QStringLiteral("NSArray")});
    const Allowed elements(elementClasses);
    const Value v = d->refForKey(key, container, elements, elements);
    return d->usable() ? v.toArray() : ValueArray();
}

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
    const Value v = d->refForKey(key, container, values, keys);
    return d->usable() ? v.toDictionary() : ValueDictionary();
}

void KeyedUnarchiver::finishDecoding()
{
    d->finished = true;
}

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
