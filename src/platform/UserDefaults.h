#pragma once
// User defaults: persistent preferences over QSettings, in front of a
// registered domain that is consulted when a key has no stored value and is
// never written to disk.
//
// Values keep their types on disk: the file is a CBOR map from key to value
// (booleans, 64-bit integers, doubles, strings, data, arrays, dictionaries and
// the platform's points, sizes and rects), written atomically by QSettings.
// Nothing goes through the C library locale. A file that cannot be read
// (damaged, foreign) when an instance opens it is renamed to "<path>.damaged"
// (replacing an older one) and the instance starts empty; entries of a
// readable file that hold something unknown are skipped.
//
// Keys follow QSettings' rules: '/' separates groups, '\\' reads as '/', and
// leading, trailing or repeated slashes are dropped. Plain names like
// "DLGridSpacing" are unaffected.
//
// Main thread only.

#include "platform/Value.h"

#include <QString>
#include <QVariant>

#include <functional>
#include <map>
#include <memory>

class QSettings;

namespace platform {

class UserDefaults {
public:
    // The application's shared instance, on the user's configuration file for
    // the organisation and application names of QCoreApplication (created on
    // first use; a file left under "Unknown Organization", where it was kept
    // before the organisation was named, is taken over when there is none). Tests and embedders install their own instance first with
    // setStandardUserDefaults, so that nothing touches the real settings.
    static UserDefaults& standardUserDefaults();
    static void setStandardUserDefaults(std::shared_ptr<UserDefaults> defaults);

    // Defaults stored in the file at `filePath` (created on the first write).
    explicit UserDefaults(const QString& filePath);
    ~UserDefaults();
    UserDefaults(const UserDefaults&) = delete;
    UserDefaults& operator=(const UserDefaults&) = delete;

    QString filePath() const;

    // Adds to the registered domain (a key registered again is replaced).
    // Only string keys are taken from a dictionary.
    void registerDefaults(const ValueDictionary& defaults);
    void registerDefaults(const std::map<QString, Value>& defaults);
    const ValueDictionary& registeredDefaults() const { return m_registered; }

    // The stored value, else the registered one, else null.
    Value objectForKey(const QString& key) const;
    // Stores the value; null removes the key. Values that cannot be stored
    // (markers, ranges, object references, also inside collections) are
    // refused with a soft assertion and change nothing.
    void setObject(const Value& value, const QString& key);
    void removeObjectForKey(const QString& key);
    // Appends one element to the array under the key (a stored value that is
    // no array counts as an empty one), keeps only the newest `keep`
    // elements and answers the array's new length (how many were dropped
    // from the front in *dropped). The stored elements are not converted
    // again, so a long queue costs little per append. An element that cannot
    // be stored is refused as setObject does (and 0 is answered).
    size_t appendToArray(const Value& element, const QString& key, size_t keep, size_t* dropped = nullptr);
    bool hasStoredValueForKey(const QString& key) const;

    // Typed reads, converting numbers and numeric strings as the platform
    // does; a missing or unconvertible value reads 0 / 0.0 / false / null.
    qint64 integerForKey(const QString& key) const;
    double doubleForKey(const QString& key) const;
    bool boolForKey(const QString& key) const;
    // Strings as they are, numbers as text (reals in their shortest exact
    // form); anything else reads null.
    QString stringForKey(const QString& key) const;
    QByteArray dataForKey(const QString& key) const;
    ValueArray arrayForKey(const QString& key) const;
    ValueDictionary dictionaryForKey(const QString& key) const;

    void setInteger(qint64 value, const QString& key) { setObject(Value(value), key); }
    void setDouble(double value, const QString& key) { setObject(Value(value), key); }
    void setBool(bool value, const QString& key) { setObject(Value(value), key); }
    void setString(const QString& value, const QString& key) { setObject(Value(value), key); }

    // Registered values overlaid with the stored ones.
    ValueDictionary dictionaryRepresentation() const;

    // Writes pending changes and reloads changes made by other processes.
    // False when the file could not be written or read back.
    bool synchronize();

    // Called after a stored value changed (set or removed), with its key.
    using Observer = std::function<void(const QString& key)>;
    using ObserverToken = quint64;
    ObserverToken addObserver(Observer observer);
    void removeObserver(ObserverToken token);

private:
    void notify(const QString& key);

    std::unique_ptr<QSettings> m_settings;
    ValueDictionary m_registered;
    std::vector<std::pair<ObserverToken, std::shared_ptr<Observer>>> m_observers;
    ObserverToken m_nextToken = 1;
};

// Conversion between Value and QVariant for what defaults can hold: bool,
// integer (qlonglong), double, string, data (QByteArray), point/size/rect
// (QPointF/QSizeF/QRectF), array (QVariantList), dictionary (QVariantMap,
// whose keys are strings in sorted order). Null maps to an invalid QVariant.
// `ok` (when given) turns false when something had no equivalent; that part
// converts to null / an invalid QVariant.
QVariant toVariant(const Value& value, bool* ok = nullptr);
Value fromVariant(const QVariant& variant, bool* ok = nullptr);

} // namespace platform
