/*
 * Exercises a settings store against a real file in a temporary directory. The usual path is to
 * change one instance, call synchronize, let its scope end, then open a second instance on the
 * same path and read back what reached the disk. Lookups go to the stored values first and then to
 * the registered ones, which live in memory and are gone after reopening. Tests that replace the
 * process-wide log handler, locale or standard instance set it again before they finish. The last
 * test covers the conversion between Value and QVariant and needs no file.
 */
#include "platform/UserDefaults.h"

#include "platform/Assert.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

#include <clocale>
#include <cmath>

using namespace platform;

namespace {

class UserDefaultsTest : public ::testing::Test {
protected:
    // GoogleTest builds a new fixture for each test, so a test starts with an empty directory,
    // which is deleted together with the fixture.
    QTemporaryDir dir;
    QString path() const { return dir.filePath(QStringLiteral("defaults.cbor")); }
};

// Entries are inserted in the order listed, which matters where a test looks at key order. Keys
// are read as UTF-8.
ValueDictionary dict(std::initializer_list<std::pair<const char*, Value>> entries)
{
    ValueDictionary d;
    for (const auto& [k, v] : entries)
        d.insert(Value(QString::fromUtf8(k)), v);
    return d;
}

} // namespace

TEST_F(UserDefaultsTest, RegisteredDomainIsConsultedButNeverStored)
{
    {
        UserDefaults defaults(path());
        EXPECT_EQ(defaults.integerForKey("Missing"), 0);
        EXPECT_EQ(defaults.doubleForKey("Missing"), 0.0);
        EXPECT_FALSE(defaults.boolForKey("Missing"));
        EXPECT_TRUE(defaults.stringForKey("Missing").isNull());
        EXPECT_TRUE(defaults.objectForKey("Missing").isNull());

        defaults.registerDefaults(dict({{"GridSpacing", Value(8)}, {"ShowRulers", Value(true)}}));
        // The second registration merges with the first instead of clearing it: GridSpacing goes
        // from 8 to 10, while ShowRulers, absent from this map, stays true.
        defaults.registerDefaults(std::map<QString, Value>{{"GridSpacing", Value(10)}, {"Unit", Value(u"pt")}});
        EXPECT_EQ(defaults.integerForKey("GridSpacing"), 10) << "registering again replaces";
        EXPECT_TRUE(defaults.boolForKey("ShowRulers"));
        EXPECT_FALSE(defaults.hasStoredValueForKey("GridSpacing"));

        defaults.setInteger(12, "GridSpacing");
        EXPECT_EQ(defaults.integerForKey("GridSpacing"), 12);
        defaults.removeObjectForKey("GridSpacing");
        EXPECT_EQ(defaults.integerForKey("GridSpacing"), 10) << "removal falls back to the registered value";

        // A stored false has to count as present. Were it treated like a missing value, the lookup
        // would fall through to the registered true.
        defaults.setBool(false, "ShowRulers");
        EXPECT_FALSE(defaults.boolForKey("ShowRulers")) << "a stored NO hides a registered YES";
        defaults.setObject(Value(), "ShowRulers");
        EXPECT_TRUE(defaults.boolForKey("ShowRulers")) << "setting null removes";

        defaults.setString(QStringLiteral("mm"), "Unit");
        EXPECT_TRUE(defaults.synchronize());
    }
    // By now the other two keys have had their stored values removed, so Unit is the only entry
    // this instance can find in the file. It registers nothing, so the fallbacks 10 and true must
    // be gone.
    UserDefaults reopened(path());
    EXPECT_EQ(reopened.stringForKey("Unit"), "mm");
    EXPECT_TRUE(reopened.objectForKey("GridSpacing").isNull()) << "registered values are not persisted";
    EXPECT_FALSE(reopened.boolForKey("ShowRulers"));
}

TEST_F(UserDefaultsTest, ValuesKeepTheirTypesOnDisk)
{
    ValueArray nested{Value(1), Value(2.5), Value(u"three"), Value(ValueArray{Value(false)})};
    // Picked for what a careless encoding loses: 9007199254740993 would become 9007199254740992 if
    // it passed through a double, 3.0 could come back as an integer, and the byte array holds a
    // zero byte, hence its explicit length of 4.
    const std::pair<const char*, Value> cases[] = {
        {"Bool", Value(true)},
        {"Integer", Value(qint64(9007199254740993))}, // 2^53 + 1: not a double
        {"Negative", Value(qint64(-42))},
        {"Real", Value(0.1)},
        {"WholeReal", Value(3.0)},
        {"String", Value(QString::fromUtf8("Grüße, 3,10 ✓"))},
        {"EmptyString", Value(QString(""))},
        {"Data", Value(QByteArray("\0\1\2\xff", 4))},
        {"Point", Value(Point{1.5, -2})},
        {"Size", Value(Size{640, 480})},
        {"Rect", Value(Rect{Point{1, 2}, Size{3, 4}})},
        {"Array", Value(nested)},
        {"Dictionary", Value(dict({{"b", Value(1)}, {"a", Value(dict({{"deep", Value(u"yes")}}))}}))},
    };
    {
        UserDefaults defaults(path());
        for (const auto& [key, value] : cases)
            defaults.setObject(value, key);
        ASSERT_TRUE(defaults.synchronize());
    }
    UserDefaults reopened(path());
    for (const auto& [key, value] : cases) {
        const Value read = reopened.objectForKey(key);
        // The type needs its own check because equality works across number kinds: an Integer 3
        // read back for the Real 3.0 would still pass isEqual.
        EXPECT_EQ(read.type(), value.type()) << key;
        EXPECT_TRUE(read.isEqual(value)) << key;
    }
    EXPECT_EQ(reopened.integerForKey("Integer"), 9007199254740993);
    EXPECT_EQ(reopened.objectForKey("Array").toArray()[1].type(), Value::Type::Real);
}

TEST_F(UserDefaultsTest, TypedReadsConvertLikeThePlatform)
{
    UserDefaults defaults(path());
    defaults.setObject(Value(u"12"), "NumericString");
    defaults.setObject(Value(u"YES"), "YesString");
    defaults.setObject(Value(2.7), "Real");
    defaults.setObject(Value(5), "Integer");
    defaults.setObject(Value(ValueArray{Value(1)}), "Array");

    struct Case {
        const char* key;
        qint64 integer;
        double real;
        bool boolean;
        QString string;
    };
    // The conversions are lenient and independent of each other. "YES" has no numeric value but is
    // true, 2.7 is cut to 2 and not rounded to 3, and an array yields zero, false and no string.
    // QString compares null and empty as equal, so the last row does not tell these two apart.
    const Case cases[] = {
        {"NumericString", 12, 12.0, true, "12"},
        {"YesString", 0, 0.0, true, "YES"},
        {"Real", 2, 2.7, true, "2.7"},
        {"Integer", 5, 5.0, true, "5"},
        {"Array", 0, 0.0, false, QString()},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(defaults.integerForKey(c.key), c.integer) << c.key;
        EXPECT_DOUBLE_EQ(defaults.doubleForKey(c.key), c.real) << c.key;
        EXPECT_EQ(defaults.boolForKey(c.key), c.boolean) << c.key;
        EXPECT_EQ(defaults.stringForKey(c.key), c.string) << c.key;
    }
    EXPECT_EQ(defaults.arrayForKey("Array").size(), 1u);
    // Asking for a container of the wrong kind gives an empty one; the stored 5 is not wrapped
    // into a one-element array.
    EXPECT_TRUE(defaults.arrayForKey("Integer").empty());
    EXPECT_TRUE(defaults.dictionaryForKey("Array").isEmpty());
}

TEST_F(UserDefaultsTest, UnstorableValuesAreRefused)
{
    UserDefaults defaults(path());
    QStringList log;
    // The handler captures the local list by reference, so the previous handler must be back in
    // place before the list goes out of scope.
    const auto previous = setLogHandler([&](const QString& l) { log << l; });
    defaults.setObject(Value(Range{1, 2}), "Range");
    defaults.setObject(Value::multipleValues(), "Marker");
    // The array itself is a storable kind; the marker inside it is what makes it unacceptable, so
    // the check has to descend into elements. One bad element refuses the whole array.
    defaults.setObject(Value(ValueArray{Value(1), Value::noSelection()}), "ArrayWithMarker");
    setLogHandler(previous);
    EXPECT_EQ(log.size(), 3);
    for (const char* key : {"Range", "Marker", "ArrayWithMarker"})
        EXPECT_FALSE(defaults.hasStoredValueForKey(key)) << key;
}

TEST_F(UserDefaultsTest, AppendingToAnArrayKeepsTheNewestAndReadsAsAWholeWrite)
{
    // A null in registered or stored means that this step is left out for the case. The field keep
    // is the largest number of elements the array may have after the append, and dropped is how
    // many old ones had to go.
    struct Case {
        const char* what;
        Value registered;
        Value stored;
        size_t keep;
        ValueArray expected;
        size_t dropped;
    };
    const Value event(dict({{"name", Value(u"add")}, {"at", Value(Point{1, 2})}}));
    const Value two(ValueArray{Value(1), Value(u"two")});
    const std::vector<Case> cases = {
        {"nothing stored", Value(), Value(), 3, {event}, 0},
        {"after the stored elements", Value(), two, 3, {Value(1), Value(u"two"), event}, 0},
        {"the oldest dropped at the limit", Value(), two, 2, {Value(u"two"), event}, 1},
        {"after the registered array", two, Value(), 5, {Value(1), Value(u"two"), event}, 0},
        {"a stored non-array counts as empty", two, Value(7), 5, {event}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The cases share one directory, so without this a case would find the array that the case
        // before it wrote.
        QFile::remove(path());
        {
            UserDefaults defaults(path());
            if (!c.registered.isNull())
                defaults.registerDefaults(dict({{"Queue", c.registered}}));
            if (!c.stored.isNull())
                defaults.setObject(c.stored, "Queue");
            // Starts at a value no case expects, so an append that fails to write the count is
            // noticed even where the right answer is 0.
            size_t dropped = 99;
            // The result is the length after trimming. With 1 and "two" stored and a limit of 2,
            // the append makes three elements, the oldest goes, and the call returns 2 with
            // dropped set to 1.
            EXPECT_EQ(defaults.appendToArray(event, "Queue", c.keep, &dropped), c.expected.size());
            EXPECT_EQ(dropped, c.dropped);
            EXPECT_TRUE(defaults.objectForKey("Queue").isEqual(Value(c.expected)));
            EXPECT_TRUE(defaults.synchronize());
        }
        // This instance registers nothing, so the case that began from a registered array passes
        // only if its elements were stored along with the new one.
        EXPECT_TRUE(UserDefaults(path()).objectForKey("Queue").isEqual(Value(c.expected))) << "after reopening";
    }

    // Works on the file left by the last case, whose array holds just the event. The refused
    // append must return 0 and leave that array as it was.
    UserDefaults defaults(path());
    testsupport::ExpectSoftAssertions expected;
    EXPECT_EQ(defaults.appendToArray(Value(Range{1, 2}), "Queue", 5), 0u);
    EXPECT_TRUE(defaults.objectForKey("Queue").isEqual(Value(ValueArray{event})))
        << "an element that cannot be stored changes nothing";
}

TEST_F(UserDefaultsTest, DamagedFileIsMovedAsideNotOverwritten)
{
    // The length is given because the data contains a zero byte, at which a plain C string would
    // end: 5 escaped bytes and 25 characters of text make 30.
    const QByteArray garbage("\xbf\x61\x61\xff\x00garbage that is not a map", 30);
    {
        QFile file(path());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(garbage);
    }
    QStringList log;
    const auto previous = setLogHandler([&](const QString& l) { log << l; });
    {
        UserDefaults defaults(path());
        EXPECT_TRUE(defaults.objectForKey("a").isNull());
        defaults.setInteger(3, "Later");
        EXPECT_TRUE(defaults.synchronize());
    }
    setLogHandler(previous);
    // Opening, reading, setting and saving together log one line, so the damage is reported once
    // and not again on later calls.
    EXPECT_EQ(log.size(), 1);
    QFile aside(path() + ".damaged");
    ASSERT_TRUE(aside.open(QIODevice::ReadOnly));
    // The moved file must match byte for byte, so that its contents can still be recovered after a
    // new file has been written at the original path.
    EXPECT_EQ(aside.readAll(), garbage);
    UserDefaults reopened(path());
    EXPECT_EQ(reopened.integerForKey("Later"), 3);
}

TEST_F(UserDefaultsTest, ForeignButWellFormedEntriesAreSkipped)
{
    // A CBOR map whose values include an unknown tag, a number key and
    // undefined: only the readable string-keyed entries survive.
    // {"ok": 1, 7: 2, "tag": 99(1), "undef": undefined}
    const QByteArray bytes = QByteArray::fromHex("a4626f6b01070263746167d8630165756e646566f7");
    {
        QFile file(path());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    UserDefaults defaults(path());
    EXPECT_EQ(defaults.integerForKey("ok"), 1);
    EXPECT_FALSE(defaults.hasStoredValueForKey("tag"));
    EXPECT_FALSE(defaults.hasStoredValueForKey("undef"));
    // The total shows that the entry with the number key was dropped too, which the lookups by
    // string above cannot show.
    EXPECT_EQ(defaults.dictionaryRepresentation().count(), 1);
}

TEST_F(UserDefaultsTest, GermanLocaleDoesNotChangeNumbers)
{
    const char* old = std::setlocale(LC_ALL, nullptr);
    // A later setlocale call may overwrite the string behind the returned pointer, so the name is
    // copied before the locale is switched.
    const std::string saved = old ? old : "C";
    // The switch happens inside the condition; setlocale returns null if the system lacks this
    // locale. German uses a decimal comma, so locale-dependent parsing would stop at the point and
    // read "3.10" as 3.
    DL_REQUIRE_TOOL(std::setlocale(LC_ALL, "de_DE.UTF-8") != nullptr, "the de_DE.UTF-8 locale");
    {
        UserDefaults defaults(path());
        defaults.setObject(Value(u"3.10"), "Text");
        defaults.setDouble(3.1, "Real");
        ASSERT_TRUE(defaults.synchronize());
    }
    UserDefaults reopened(path());
    EXPECT_EQ(reopened.doubleForKey("Real"), 3.1);
    EXPECT_EQ(reopened.doubleForKey("Text"), 3.1);
    EXPECT_EQ(reopened.stringForKey("Real"), "3.1");
    // The locale belongs to the whole process and would otherwise carry over into later tests.
    std::setlocale(LC_ALL, saved.c_str());
}

TEST_F(UserDefaultsTest, ObserversHearStoredChanges)
{
    UserDefaults defaults(path());
    QStringList heard;
    const auto token = defaults.addObserver([&](const QString& key) { heard << key; });
    defaults.setInteger(1, "A");
    defaults.removeObjectForKey("A");
    defaults.removeObjectForKey("A"); // nothing stored: no change
    defaults.registerDefaults(dict({{"B", Value(1)}}));
    defaults.removeObserver(token);
    defaults.setInteger(2, "A");
    // The two entries come from the first set and the first removal. Registering B changes no
    // stored value, and the final set happens after the observer was taken off.
    EXPECT_EQ(heard, (QStringList{"A", "A"}));
}

TEST_F(UserDefaultsTest, StandardInstanceCanBeReplaced)
{
    auto mine = std::make_shared<UserDefaults>(path());
    UserDefaults::setStandardUserDefaults(mine);
    EXPECT_EQ(&UserDefaults::standardUserDefaults(), mine.get());
    UserDefaults::standardUserDefaults().setInteger(4, "Shared");
    EXPECT_EQ(mine->integerForKey("Shared"), 4);
    // The static instance would otherwise outlive the fixture while its path points into a deleted
    // directory.
    UserDefaults::setStandardUserDefaults(nullptr);
}

TEST(ValueVariant, ConversionBothWays)
{
    bool ok = true;
    // The keys are deliberately out of alphabetical order. QVariantMap sorts them, so "a" comes
    // first on the way back, yet the dictionaries are still equal because equality ignores order.
    // The null inside the array has to survive both directions.
    const Value dictionary(dict({{"z", Value(1)}, {"a", Value(ValueArray{Value(u"x"), Value()})}}));
    const QVariant v = toVariant(dictionary, &ok);
    EXPECT_TRUE(ok);
    EXPECT_EQ(v.metaType().id(), QMetaType::QVariantMap);
    const Value back = fromVariant(v, &ok);
    EXPECT_TRUE(ok);
    EXPECT_TRUE(back.isEqual(dictionary));
    EXPECT_EQ(back.toDictionary().keys()[0].toString(), "a") << "QVariantMap orders keys";

    EXPECT_EQ(fromVariant(QVariant(int(7))).type(), Value::Type::Integer);
    EXPECT_EQ(fromVariant(QVariant(float(0.5f))).type(), Value::Type::Real);
    EXPECT_EQ(fromVariant(QVariant(QStringList{"a", "b"})).toArray().size(), 2u);
    // 2^63 is one more than the largest qint64, so it becomes a Real instead of wrapping to a
    // negative integer.
    EXPECT_EQ(fromVariant(QVariant(qulonglong(1) << 63)).type(), Value::Type::Real);

    // Set to true first, so that the check fails unless the conversion itself reports the failure.
    ok = true;
    EXPECT_TRUE(fromVariant(QVariant::fromValue(QFile::Permissions()), &ok).isNull());
    EXPECT_FALSE(ok);
    ok = true;
    toVariant(Value(Range{0, 1}), &ok);
    EXPECT_FALSE(ok);
}
