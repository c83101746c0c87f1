/*
 * Carries preferences between typed Values in memory and a CBOR file, with QSettings in the
 * middle. A stored Value becomes a QVariant in toVariant; when QSettings saves, writeDefaults
 * turns that back into a Value and then into CBOR, and loading runs the same path in reverse. A
 * new storable type therefore needs a case in toVariant, fromVariant, toCbor and fromCbor alike.
 * Reads ask QSettings first and m_registered second. setObject, removeObjectForKey and
 * appendToArray end in notify once they have changed the settings. The shared instance and the
 * registered file format live in function-local statics.
 */
#include "platform/UserDefaults.h"

#include "platform/Assert.h"
#include "platform/FileWrapper.h"
#include "platform/NumberFormat.h"

#include <QCborArray>
#include <QCborMap>
#include <QCborStreamReader>
#include <QCborValue>
#include <QCoreApplication>
#include <QFile>
#include <QIODevice>
#include <QPointF>
#include <QRectF>
#include <QSettings>
#include <QSizeF>

#include <algorithm>
#include <limits>

namespace platform {

namespace {

// CBOR tags for geometry (first-come range, private to these files).
constexpr quint64 kPointTag = 1'870'001;
// These numbers are part of the file format. A tag that fromCbor does not know reads as null, so
// changing one loses the geometry in files already written.
constexpr quint64 kSizeTag = 1'870'002;
constexpr quint64 kRectTag = 1'870'003;

// Bounds for reading a defaults file, which may be damaged or foreign.
constexpr qint64 kMaxFileBytes = 64 * 1024 * 1024;
// A value directly under a key has depth 0 and each array or map around an element adds one. Depth
// 128 is still converted, depth 129 reads as null, which bounds the recursion of fromCbor.
constexpr int kMaxDepth = 128;

// Null, and any type without a case here, is written as CBOR null; readDefaults leaves out such an
// entry when it is the whole value of a key.
QCborValue toCbor(const Value& value)
{
    switch (value.type()) {
    case Value::Type::Bool: return QCborValue(value.toBool());
    case Value::Type::Integer: return QCborValue(value.toInteger());
    case Value::Type::Real: return QCborValue(value.toDouble());
    case Value::Type::String: return QCborValue(value.toString());
    case Value::Type::Data: return QCborValue(value.toData());
    case Value::Type::Point: {
        const Point p = value.toPoint();
        return QCborValue(QCborTag(kPointTag), QCborArray{p.x, p.y});
    }
    case Value::Type::Size: {
        const Size s = value.toSize();
        return QCborValue(QCborTag(kSizeTag), QCborArray{s.width, s.height});
    }
    case Value::Type::Rect: {
        const Rect r = value.toRect();
        // Flattened in the order fromCbor expects: origin (1, 2) with size (30, 40) becomes the
        // tagged array [1, 2, 30, 40].
        return QCborValue(QCborTag(kRectTag), QCborArray{r.origin.x, r.origin.y, r.size.width, r.size.height});
    }
    case Value::Type::Array: {
        QCborArray array;
        for (const Value& element : value.toArray())
            array.append(toCbor(element));
        return array;
    }
    case Value::Type::Dictionary: {
        QCborMap map;
        // CBOR could hold other keys, but fromCbor takes only string keys back, so each key is
        // written as text.
        for (const auto& [key, element] : value.toDictionary().entries())
            map.insert(key.toString(), toCbor(element));
        return map;
    }
    default: return QCborValue(QCborValue::Null);
    }
}

// Unpacks a tagged geometry array into `out`, which must have room for `count` doubles. The length
// must match exactly. On false, `out` may be partly filled and must not be used.
bool numbers(const QCborValue& tagged, qsizetype count, double* out)
{
    if (!tagged.isArray())
        return false;
    const QCborArray array = tagged.toArray();
    if (array.size() != count)
        return false;
    for (qsizetype i = 0; i < count; ++i) {
        const QCborValue v = array.at(i);
        if (!v.isDouble() && !v.isInteger())
            return false;
        out[i] = v.toDouble();
    }
    return true;
}

// Anything unexpected reads as null; a map's non-string keys are skipped.
Value fromCbor(const QCborValue& cbor, int depth)
{
    // Checked before looking at the value, so a too deeply nested part turns into null while its
    // shallower surroundings are kept.
    if (depth > kMaxDepth)
        return Value();
    switch (cbor.type()) {
    case QCborValue::False: return Value(false);
    case QCborValue::True: return Value(true);
    case QCborValue::Integer: return Value(qint64(cbor.toInteger()));
    case QCborValue::Double: return Value(cbor.toDouble());
    case QCborValue::String: return Value(cbor.toString());
    case QCborValue::ByteArray: return Value(cbor.toByteArray());
    case QCborValue::Array: {
        ValueArray array;
        const QCborArray source = cbor.toArray();
        array.reserve(size_t(source.size()));
        for (const QCborValue& element : source)
            array.push_back(fromCbor(element, depth + 1));
        return Value(std::move(array));
    }
    case QCborValue::Map: {
        ValueDictionary dictionary;
        const QCborMap source = cbor.toMap();
        for (auto it = source.constBegin(); it != source.constEnd(); ++it) {
            // The nested value is converted only when the key is kept, so a skipped key costs no
            // recursion.
            if (it.key().isString())
                dictionary.insert(Value(it.key().toString()), fromCbor(it.value(), depth + 1));
        }
        return Value(std::move(dictionary));
    }
    case QCborValue::Tag: {
        const quint64 tag = quint64(cbor.tag());
        // Filled by at most one numbers() call, because the tag is compared first. A known tag
        // with a wrong payload, such as a point with three numbers, falls through to null.
        double n[4];
        if (tag == kPointTag && numbers(cbor.taggedValue(), 2, n))
            return Value(Point{n[0], n[1]});
        if (tag == kSizeTag && numbers(cbor.taggedValue(), 2, n))
            return Value(Size{n[0], n[1]});
        if (tag == kRectTag && numbers(cbor.taggedValue(), 4, n))
            return Value(Rect{Point{n[0], n[1]}, Size{n[2], n[3]}});
        return Value();
    }
    default: return Value();
    }
}

// Serves both as the read function of the QSettings format and as the constructor's test of
// whether a file is readable. `map` is touched only after the whole input has parsed, so false
// leaves it as it was.
bool readDefaults(QIODevice& device, QSettings::SettingsMap& map)
{
    // Tested before readAll, so an oversized file is never loaded into memory. Exactly 67108864
    // bytes still pass.
    if (device.size() > kMaxFileBytes)
        return false;
    const QByteArray bytes = device.readAll();
    // An empty file counts as valid defaults without entries; the CBOR parser would report an
    // error for it and the constructor would move the file aside.
    if (bytes.isEmpty())
        return true;
    QCborStreamReader reader(bytes);
    const QCborValue root = QCborValue::fromCbor(reader);
    // The offset must reach the end: a complete map followed by even one more byte is treated as
    // damage.
    if (reader.lastError() != QCborError::NoError || !root.isMap() || reader.currentOffset() != bytes.size())
        return false;
    const QCborMap entries = root.toMap();
    for (auto it = entries.constBegin(); it != entries.constEnd(); ++it) {
        if (!it.key().isString())
            continue;
        const Value value = fromCbor(it.value(), 0);
        // Leaving nulls out makes contains() false for the key, so objectForKey falls back to the
        // registered value.
        if (!value.isNull())
            map.insert(it.key().toString(), toVariant(value));
    }
    return true;
}

// Write function of the QSettings format. An invalid QVariant is written as CBOR null and so is
// gone at the next load.
bool writeDefaults(QIODevice& device, const QSettings::SettingsMap& map)
{
    QCborMap entries;
    for (auto it = map.constBegin(); it != map.constEnd(); ++it)
        entries.insert(it.key(), toCbor(fromVariant(it.value())));
    const QByteArray bytes = entries.toCborValue().toCbor();
    // A short write counts as failure, which is how QSettings learns that the file is incomplete.
    return device.write(bytes) == bytes.size();
}

// Registers the format on first use and returns the same one afterwards. QSettings has a limited
// number of custom format slots and each registration takes another, hence the static.
QSettings::Format defaultsFormat()
{
    static const QSettings::Format format =
        QSettings::registerFormat(QStringLiteral("cbor"), readDefaults, writeDefaults, Qt::CaseSensitive);
    return format;
}

// Owns the shared instance for both the getter and the setter. Being local to a function, it is
// constructed on first use and does not depend on the initialisation order of other statics.
std::shared_ptr<UserDefaults>& standardSlot()
{
    static std::shared_ptr<UserDefaults> standard;
    return standard;
}

} // namespace

// MARK: Shared instance

UserDefaults& UserDefaults::standardUserDefaults()
{
    auto& slot = standardSlot();
    if (!slot) {
        // The temporary QSettings exists only to work out the path for an organisation name; an
        // empty name yields the old place. The names of QCoreApplication must be set before the
        // first call, as the path is not worked out again while an instance is installed.
        const auto fileFor = [](const QString& organization) {
            return QSettings(defaultsFormat(), QSettings::UserScope, organization, QCoreApplication::applicationName())
                .fileName();
        };
        const QString path = fileFor(QCoreApplication::organizationName());
        // Before the application named its organisation, QSettings kept the
        // file under "Unknown Organization": it is read from there once.
        if (!QCoreApplication::organizationName().isEmpty())
            adoptFileFromOldPlace(fileFor(QString()), path);
        // Comes after the adoption, because the constructor examines and opens whatever lies at
        // the path.
        slot = std::make_shared<UserDefaults>(path);
    }
    return *slot;
}

// References obtained earlier from standardUserDefaults stay valid only while someone else shares
// ownership of the old instance. Passing null empties the slot, and the next standardUserDefaults
// call creates an instance again.
void UserDefaults::setStandardUserDefaults(std::shared_ptr<UserDefaults> defaults)
{
    standardSlot() = std::move(defaults);
}

// MARK: Instance

UserDefaults::UserDefaults(const QString& filePath)
{
    // QSettings would replace a file it cannot read with the values set
    // afterwards; keep the damaged file under another name instead.
    QFile file(filePath);
    // A missing file is the normal first start and needs no check. One that exists but cannot be
    // opened is left where it is.
    if (file.exists() && file.open(QIODevice::ReadOnly)) {
        QSettings::SettingsMap ignored;
        const bool readable = readDefaults(file, ignored);
        // Closed before the rename, since some platforms refuse to rename an open file.
        file.close();
        if (!readable) {
            const QString aside = filePath + QStringLiteral(".damaged");
            // QFile::rename does not overwrite, so an older damaged copy has to go first.
            QFile::remove(aside);
            if (QFile::rename(filePath, aside))
                logLine(QStringLiteral("Unreadable defaults file moved to %1").arg(aside));
            else
                logLine(QStringLiteral("Unreadable defaults file %1 could not be moved aside").arg(filePath));
        }
    }
    // Created only now, because QSettings loads the file on construction and must not meet the
    // damaged one.
    m_settings = std::make_unique<QSettings>(filePath, defaultsFormat());
    // Keeps lookups to this one file, so that a key missing in it leads to m_registered and not to
    // another settings file.
    m_settings->setFallbacksEnabled(false);
}

// Defined here because the header only forward-declares QSettings, and unique_ptr needs the
// complete type to delete it.
UserDefaults::~UserDefaults() = default;

QString UserDefaults::filePath() const
{
    return m_settings->fileName();
}

// Registering neither writes to the settings nor calls observers, even when it changes what
// objectForKey answers.
void UserDefaults::registerDefaults(const ValueDictionary& defaults)
{
    for (const auto& [key, value] : defaults.entries()) {
        if (key.type() == Value::Type::String)
            m_registered.insert(key, value);
    }
}

void UserDefaults::registerDefaults(const std::map<QString, Value>& defaults)
{
    for (const auto& [key, value] : defaults)
        m_registered.insert(Value(key), value);
}

Value UserDefaults::objectForKey(const QString& key) const
{
    // Presence decides, not content: a stored value that fromVariant cannot convert reads as null
    // and still hides the registered one.
    if (m_settings->contains(key))
        return fromVariant(m_settings->value(key));
    return m_registered.value(Value(key));
}

void UserDefaults::setObject(const Value& value, const QString& key)
{
    // After the removal a registered value for the key shows through again.
    if (value.isNull()) {
        removeObjectForKey(key);
        return;
    }
    // Starts true because toVariant only ever clears the flag, also from deep inside a collection.
    // Converting before touching the settings keeps the old value when the new one is refused.
    bool ok = true;
    const QVariant variant = toVariant(value, &ok);
    if (!ok) {
        softAssertionFailed(QStringLiteral("value for defaults key \"%1\" cannot be stored").arg(key));
        return;
    }
    m_settings->setValue(key, variant);
    // Sent even when the new value equals the old one; no comparison is made.
    notify(key);
}

void UserDefaults::removeObjectForKey(const QString& key)
{
    // Without a stored value nothing changes, so observers are not called, even if the key has a
    // registered value.
    if (!m_settings->contains(key))
        return;
    // QSettings also removes the sub-keys, such as "a/b" for "a"; observers hear only of the key
    // passed in.
    m_settings->remove(key);
    notify(key);
}

// With three elements stored and `keep` 3, the list grows to four, the excess of one is erased
// from the front, *dropped is 1 and the answer is 3. With `keep` 0 an empty array is stored.
size_t UserDefaults::appendToArray(const Value& element, const QString& key, size_t keep, size_t* dropped)
{
    // Set before anything can fail, so the caller reads 0 after a refusal as well.
    if (dropped)
        *dropped = 0;
    bool ok = true;
    const QVariant added = toVariant(element, &ok);
    if (!ok) {
        softAssertionFailed(QStringLiteral("value for defaults key \"%1\" cannot be stored").arg(key));
        return 0;
    }
    QVariantList list;
    if (m_settings->contains(key)) {
        {
            // `stored` shares its data with `list`; the inner scope destroys it early so that it
            // does not force a copy on the append below.
            const QVariant stored = m_settings->value(key);
            const int id = stored.metaType().id();
            if (stored.isValid() && (id == QMetaType::QVariantList || id == QMetaType::QStringList))
                list = stored.toList();
        }
        // The settings let go of their copy first (the key's sub-keys stay),
        // so that the list grows in place instead of copying every element.
        m_settings->setValue(key, QVariant());
    } else {
        // The first append to a key that is only registered copies the registered elements into
        // the stored array, which from then on hides the registered one.
        for (const Value& registered : m_registered.value(Value(key)).toArray())
            list.append(toVariant(registered, &ok));
    }
    list.append(added);
    if (size_t(list.size()) > keep) {
        const size_t excess = size_t(list.size()) - keep;
        list.erase(list.begin(), list.begin() + qsizetype(excess));
        if (dropped)
            *dropped = excess;
    }
    m_settings->setValue(key, list);
    // The key briefly held an invalid value above; observers are called only now, when the
    // finished list is in place.
    notify(key);
    return size_t(list.size());
}

bool UserDefaults::hasStoredValueForKey(const QString& key) const
{
    return m_settings->contains(key);
}

qint64 UserDefaults::integerForKey(const QString& key) const
{
    return objectForKey(key).toInteger();
}

double UserDefaults::doubleForKey(const QString& key) const
{
    return objectForKey(key).toDouble();
}

bool UserDefaults::boolForKey(const QString& key) const
{
    return objectForKey(key).toBool();
}

QString UserDefaults::stringForKey(const QString& key) const
{
    const Value value = objectForKey(key);
    // Reals are taken out first so that they get the round-trip format; the test below is left
    // with strings and other numbers.
    if (value.type() == Value::Type::Real)
        return formatRoundTrip(value.toDouble());
    if (value.type() == Value::Type::String || value.isNumber())
        return value.toString();
    return QString();
}

QByteArray UserDefaults::dataForKey(const QString& key) const
{
    return objectForKey(key).toData();
}

ValueArray UserDefaults::arrayForKey(const QString& key) const
{
    return objectForKey(key).toArray();
}

ValueDictionary UserDefaults::dictionaryForKey(const QString& key) const
{
    return objectForKey(key).toDictionary();
}

ValueDictionary UserDefaults::dictionaryRepresentation() const
{
    ValueDictionary all = m_registered;
    // allKeys answers full paths, so a grouped key appears as one entry named "a/b", not as a
    // nested dictionary.
    for (const QString& key : m_settings->allKeys())
        all.insert(Value(key), fromVariant(m_settings->value(key)));
    return all;
}

bool UserDefaults::synchronize()
{
    // sync() returns nothing, hence the look at status(). Values reloaded from another process's
    // changes do not reach the observers, since notify is not called here.
    m_settings->sync();
    return m_settings->status() == QSettings::NoError;
}

// An empty function is not stored, as calling it would throw, but it still uses up a token.
// Removing that token later simply finds nothing.
UserDefaults::ObserverToken UserDefaults::addObserver(Observer observer)
{
    const ObserverToken token = m_nextToken++;
    if (observer)
        m_observers.emplace_back(token, std::make_shared<Observer>(std::move(observer)));
    return token;
}

void UserDefaults::removeObserver(ObserverToken token)
{
    m_observers.erase(std::remove_if(m_observers.begin(), m_observers.end(),
                                     [&](const auto& entry) { return entry.first == token; }),
                      m_observers.end());
}

void UserDefaults::notify(const QString& key)
{
    // Iterates over a copy because a callback may add or remove observers. The copied shared_ptr
    // keeps a callback alive even if it removes itself while running. Observers added meanwhile
    // are first called for the next change.
    const auto targets = m_observers;
    for (const auto& [token, callback] : targets) {
        // Looked up again before each call: if the first of three observers removes the second,
        // the second is skipped and the third still called.
        const bool stillRegistered = std::any_of(m_observers.begin(), m_observers.end(),
                                                 [&](const auto& entry) { return entry.first == token; });
        if (stillRegistered)
            (*callback)(key);
    }
}

// MARK: Conversion

QVariant toVariant(const Value& value, bool* ok)
{
    // `ok` is only cleared, never set to true, so the caller must initialise it. Conversion goes
    // on after a failure and returns what could be converted; a caller that wants all or nothing
    // has to check the flag, as setObject does.
    switch (value.type()) {
    case Value::Type::Null: return QVariant();
    case Value::Type::Bool: return QVariant(value.toBool());
    case Value::Type::Integer: return QVariant(qlonglong(value.toInteger()));
    case Value::Type::Real: return QVariant(value.toDouble());
    case Value::Type::String: return QVariant(value.toString());
    case Value::Type::Data: return QVariant(value.toData());
    case Value::Type::Point: {
        const Point p = value.toPoint();
        return QVariant(QPointF(p.x, p.y));
    }
    case Value::Type::Size: {
        const Size s = value.toSize();
        return QVariant(QSizeF(s.width, s.height));
    }
    case Value::Type::Rect: {
        const Rect r = value.toRect();
        return QVariant(QRectF(r.origin.x, r.origin.y, r.size.width, r.size.height));
    }
    case Value::Type::Array: {
        QVariantList list;
        list.reserve(qsizetype(value.toArray().size()));
        for (const Value& element : value.toArray())
            list.append(toVariant(element, ok));
        return list;
    }
    case Value::Type::Dictionary: {
        QVariantMap map;
        for (const auto& [key, element] : value.toDictionary().entries()) {
            // Numeric keys are stored as their text, so 5 comes back as the string "5". An entry
            // with any other kind of key is left out and clears the flag.
            if (key.type() != Value::Type::String && !key.isNumber()) {
                if (ok)
                    *ok = false;
                continue;
            }
            map.insert(key.toString(), toVariant(element, ok));
        }
        return map;
    }
    default:
        if (ok)
            *ok = false;
        return QVariant();
    }
}

// Inverse of toVariant, also accepting related Qt types such as QPoint, QStringList and
// QVariantHash, which come back in the form toVariant produces.
Value fromVariant(const QVariant& variant, bool* ok)
{
    // A missing value is a proper null and not a failure, so `ok` keeps its state.
    if (!variant.isValid() || variant.isNull())
        return Value();
    switch (variant.metaType().id()) {
    case QMetaType::Bool: return Value(variant.toBool());
    case QMetaType::Int:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar: return Value(qint64(variant.toLongLong()));
    case QMetaType::ULong:
    case QMetaType::ULongLong: {
        const qulonglong u = variant.toULongLong();
        // Values up to 9223372036854775807 stay integers. One more would turn negative as qint64,
        // so larger ones become a double, which may round the last digits.
        if (u <= qulonglong(std::numeric_limits<qint64>::max()))
            return Value(qint64(u));
        return Value(double(u));
    }
    case QMetaType::Double:
    case QMetaType::Float: return Value(variant.toDouble());
    case QMetaType::QString: return Value(variant.toString());
    case QMetaType::QByteArray: return Value(variant.toByteArray());
    case QMetaType::QPointF:
    case QMetaType::QPoint: {
        const QPointF p = variant.toPointF();
        return Value(Point{p.x(), p.y()});
    }
    case QMetaType::QSizeF:
    case QMetaType::QSize: {
        const QSizeF s = variant.toSizeF();
        return Value(Size{s.width(), s.height()});
    }
    case QMetaType::QRectF:
    case QMetaType::QRect: {
        const QRectF r = variant.toRectF();
        return Value(Rect{Point{r.x(), r.y()}, Size{r.width(), r.height()}});
    }
    case QMetaType::QStringList:
    case QMetaType::QVariantList: {
        ValueArray array;
        for (const QVariant& element : variant.toList())
            array.push_back(fromVariant(element, ok));
        return Value(std::move(array));
    }
    case QMetaType::QVariantMap: {
        ValueDictionary dictionary;
        const QVariantMap map = variant.toMap();
        for (auto it = map.constBegin(); it != map.constEnd(); ++it)
            dictionary.insert(Value(it.key()), fromVariant(it.value(), ok));
        return Value(std::move(dictionary));
    }
    case QMetaType::QVariantHash: {
        // Sorted by key, so that the result does not depend on hashing.
        const QVariantHash hash = variant.toHash();
        // Both this list and the lookups below use the same copy of the hash; sorting gives the
        // order that a QVariantMap has by itself.
        QStringList keys = hash.keys();
        std::sort(keys.begin(), keys.end());
        ValueDictionary dictionary;
        for (const QString& key : keys)
            dictionary.insert(Value(key), fromVariant(hash.value(key), ok));
        return Value(std::move(dictionary));
    }
    default:
        // Inside a collection only the unknown element becomes null; its neighbours are still
        // converted.
        if (ok)
            *ok = false;
        return Value();
    }
}

} // namespace platform
