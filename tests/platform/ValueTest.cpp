/*
 * Pins down how Value compares, hashes and converts, and how ValueDictionary keeps its entries in
 * order while finding them by key. The two depend on each other: a dictionary lookup works across
 * number kinds only because equal values also hash alike. Small dictionaries are searched linearly
 * and larger ones through a hash index, so the sizes used in the later tests cluster around that
 * switch at 16 entries. Those tests run the same steps on the dictionary and on a simpler
 * reference, then compare order, positions and values after each stage.
 */
#include "platform/Value.h"

#include "platform/Object.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <set>
#include <thread>

using namespace platform;

TEST(Value, NumbersCompareByValueAcrossKinds)
{
    // Booleans, integers and reals form one numeric family, whereas a string is never equal to a
    // number, even if it spells one. Null and the two markers are all distinct from each other.
    EXPECT_EQ(Value(true), Value(1));
    EXPECT_EQ(Value(2), Value(2.0));
    EXPECT_NE(Value(2), Value(QStringLiteral("2")));
    EXPECT_NE(Value(), Value::noSelection());
    EXPECT_NE(Value::noSelection(), Value::multipleValues());
    EXPECT_TRUE(Value::multipleValues().isMarker());
}

TEST(Value, LenientConversions)
{
    // Text is read as a number from its start: " 3.5px" skips the space and stops at the p, giving
    // 3.5. The boolean is not simply "number is nonzero", as "yes" is true with a numeric value of
    // 0. Kinds without a number, such as a point, give 0 and false.
    struct {
        Value v;
        double d;
        bool b;
    } cases[] = {
        {Value(), 0, false},
        {Value(QStringLiteral(" 3.5px")), 3.5, true},
        {Value(QStringLiteral("yes")), 0, true},
        {Value(QStringLiteral("0")), 0, false},
        {Value(2.75), 2.75, true},
        {Value(Point{1, 2}), 0, false},
    };
    for (const auto& c : cases) {
        EXPECT_DOUBLE_EQ(c.v.toDouble(), c.d);
        EXPECT_EQ(c.v.toBool(), c.b);
    }
    // A real beyond the integer range is clamped to the nearest limit. A plain cast of such a
    // value would be undefined behaviour in C++.
    EXPECT_EQ(Value(1e300).toInteger(), std::numeric_limits<qint64>::max());
}

TEST(Value, OrderedDictionaryKeepsInsertionOrder)
{
    ValueDictionary d;
    d.insert(QStringLiteral("b"), 1);
    d.insert(QStringLiteral("a"), 2);
    // Inserting an existing key replaces the value but keeps its place, so "b" stays at position 0
    // and the count at 2.
    d.insert(QStringLiteral("b"), 3);
    ASSERT_EQ(d.count(), 2);
    EXPECT_EQ(d.keys()[0], Value(QStringLiteral("b")));
    EXPECT_EQ(d.value(QStringLiteral("b")), Value(3));
    // Holds the same pairs in the opposite order; the two must still be equal, so order is kept
    // but plays no part in comparison.
    ValueDictionary e;
    e.insert(QStringLiteral("a"), 2);
    e.insert(QStringLiteral("b"), 3);
    EXPECT_EQ(Value(d), Value(e));
    EXPECT_TRUE(d.remove(QStringLiteral("a")));
    EXPECT_FALSE(d.contains(QStringLiteral("a")));
}

TEST(Value, ObjectsCompareByIdentityUnlessEqualDefined)
{
    auto a = std::make_shared<Object>();
    auto b = std::make_shared<Object>();
    EXPECT_EQ(Value(a), Value(a));
    EXPECT_NE(Value(a), Value(b));
    EXPECT_NE(a->objectKey(), b->objectKey());
    EXPECT_EQ(Value(a).objectAs<Object>(), a);
    // An empty object pointer collapses to the null value, so there is no separate state of an
    // object value without an object.
    EXPECT_TRUE(Value(ObjectPtr()).isNull());
}

TEST(Value, HashAgreesWithEquality)
{
    // Each pair is equal in value but differs, in most rows, in representation: -0.0 and 0 have
    // different bits, 1 and 1.0 different kinds even inside an array, and the two dictionaries a
    // different insertion order. A hash made from raw bits, kinds or entry order would break one
    // of these.
    const Value pairs[][2] = {
        {Value(true), Value(1)},
        {Value(2), Value(2.0)},
        {Value(-0.0), Value(0)},
        {Value(QStringLiteral("a")), Value(QStringLiteral("a"))},
        {Value(Rect(1, 2, 3, 4)), Value(Rect(1, 2, 3, 4))},
        {Value(ValueArray{Value(1), Value(QStringLiteral("x"))}), Value(ValueArray{Value(1.0), Value(QStringLiteral("x"))})},
        {Value(ValueDictionary{{Value(QStringLiteral("a")), Value(1)}, {Value(2), Value(3)}}),
         Value(ValueDictionary{{Value(2), Value(3)}, {Value(QStringLiteral("a")), Value(1)}})},
    };
    for (const auto& p : pairs) {
        EXPECT_EQ(p[0], p[1]);
        EXPECT_EQ(p[0].hash(), p[1].hash());
    }
}

TEST(Value, LargeDictionaryLookupThroughIndex)
{
    // Enough entries to use the hash index; mixes number and string keys,
    // replacement in place, removal (drops the index) and copies.
    ValueDictionary d;
    // Key i lands at position i, which the position checks below rely on; "s" then takes position
    // 100.
    for (int i = 0; i < 100; ++i)
        d.insert(Value(i), Value(QString::number(i)));
    d.insert(Value(QStringLiteral("s")), Value(1));
    d.insert(Value(50.0), Value(QStringLiteral("fifty")));  // same key as integer 50
    // 100 numbers and "s" make 101, since 50.0 overwrote the entry of 50 instead of adding one.
    EXPECT_EQ(d.count(), 101);
    EXPECT_EQ(d.indexOf(Value(50)), 50);
    EXPECT_EQ(d.value(Value(50)), Value(QStringLiteral("fifty")));
    EXPECT_TRUE(d.remove(Value(10)));
    // Removal closes the gap, so each later entry moves down by one: 11 goes from position 10 + 1
    // to 10, and "s" from 100 to 99. Positions remembered from before the removal would be wrong.
    EXPECT_EQ(d.indexOf(Value(11)), 10);
    EXPECT_FALSE(d.contains(Value(10)));
    ValueDictionary copy = d;
    // Inserting into the copy must not reach the original, even if the two share data until one of
    // them is changed.
    copy.insert(Value(1000), Value(1));
    EXPECT_FALSE(d.contains(Value(1000)));
    EXPECT_TRUE(copy.contains(Value(1000)));
    EXPECT_EQ(copy.indexOf(Value(QStringLiteral("s"))), 99);
    ValueDictionary moved = std::move(copy);
    EXPECT_EQ(moved.value(Value(99)), Value(QStringLiteral("99")));
}

TEST(Value, IndexedDictionaryFindsEveryKeyAcrossItsGrowth)
{
    // Past 16 entries the index is made (a lookup just past the threshold
    // goes through it) and then grows with the inserts after it: every key
    // stays found at its position, absent ones are not, and a key equal to
    // a present one replaces it. The smaller sizes stay linear throughout.
    for (const int size : {9, 16, 17, 18, 19, 31, 33, 64, 65, 1000}) {
        ValueDictionary d;
        for (int i = 0; i < size; ++i) {
            d.insert(i % 2 ? Value(QStringLiteral("k%1").arg(i)) : Value(i), Value(i));
            // At this moment 18 entries are present, so the lookup uses the index while inserts
            // are still to come for the larger sizes. Those inserts then have to keep an existing
            // index up to date.
            if (i == 17)
                EXPECT_EQ(d.indexOf(Value(0)), 0) << size;
        }
        ASSERT_EQ(d.count(), size);
        for (int i = 0; i < size; ++i) {
            // Even keys went in as integers and are looked up as doubles, so a hash that differs
            // by number kind would miss them here.
            const Value key = i % 2 ? Value(QStringLiteral("k%1").arg(i)) : Value(double(i));
            EXPECT_EQ(d.indexOf(key), i) << size << " " << i;
        }
        // The near misses count most: "k0" is absent because key 0 was stored as the number, and
        // 0.5 must not be cut down to 0.
        for (const Value& absent : {Value(-1), Value(size + 1), Value(QStringLiteral("k0")), Value(0.5), Value()})
            EXPECT_FALSE(d.contains(absent)) << size;
        d.insert(Value(2.0), Value(QStringLiteral("two")));
        EXPECT_EQ(d.count(), size);
        EXPECT_EQ(d.value(Value(2)), Value(QStringLiteral("two"))) << size;
    }
}

TEST(Value, SharedSnapshotsAreReadFromSeveralThreadsWithoutWrites)
{
    // A fresh copy of a large dictionary (and a fresh object) read at once
    // from several threads: lookups and key publication must not race.
    ValueDictionary source;
    for (int i = 0; i < 64; ++i)
        source.insert(Value(i), Value(i * 2));
    // A race shows up only with some timings, so the attempt is repeated. Each round needs a new
    // snapshot and object, because the first lookup and the first key request are the moments when
    // something might be set up lazily.
    for (int round = 0; round < 50; ++round) {
        const ValueDictionary snapshot = source;
        const auto object = std::make_shared<Object>();
        // Threads count mismatches here and the main thread checks the total after joining, which
        // keeps test assertions out of the readers.
        std::atomic<int> wrong{0};
        std::set<ObjectKey> keys;
        std::mutex keysMutex;
        std::vector<std::thread> readers;
        for (int t = 0; t < 4; ++t)
            readers.emplace_back([&] {
                for (int i = 0; i < 64; ++i)
                    if (snapshot.value(Value(i)) != Value(i * 2))
                        ++wrong;
                // Requested before the lock is taken, so the four calls can overlap; the mutex
                // protects only the set. All threads must receive the same key, which is why the
                // set ends up with one element.
                const ObjectKey key = object->objectKey();
                std::lock_guard lock(keysMutex);
                keys.insert(key);
            });
        // Joining must come before the checks: the readers hold references to this round's locals,
        // and the set is read below without the mutex.
        for (auto& r : readers)
            r.join();
        EXPECT_EQ(wrong.load(), 0);
        EXPECT_EQ(keys.size(), 1u);
        EXPECT_EQ(objectForKey(*keys.begin()), object);
    }
}

TEST(Value, DictionaryAgreesWithAPlainListOnEachSideOfTheIndex)
{
    // Every operation checked against a list searched from the front, for
    // sizes below, at and past the point where lookups go through the hash
    // index, and across it: lookups made while small, then growth past it,
    // removal in the middle, overwrites by an equal key of another kind
    // (2.0 for 2), re-insertion after removal (at the end) and copies.
    using Model = std::vector<std::pair<Value, Value>>;
    // Multiples of 3 become numbers and the rest strings, for example 3 and "key4". So "key0" is
    // never a key and can serve as an absent one.
    const auto keyFor = [](int i) { return i % 3 ? Value(QStringLiteral("key%1").arg(i)) : Value(i); };
    const auto expectSame = [](const ValueDictionary& d, const Model& model, const std::string& where) {
        // A fatal assertion leaves only this lambda, which is enough to keep the loop from reading
        // past the end of a dictionary that is too short.
        ASSERT_EQ(d.count(), qsizetype(model.size())) << where;
        for (size_t i = 0; i < model.size(); ++i) {
            EXPECT_EQ(d.entries()[i].first, model[i].first) << where << " order at " << i;
            EXPECT_EQ(d.indexOf(model[i].first), qsizetype(i)) << where;
            EXPECT_EQ(d.value(model[i].first), model[i].second) << where;
        }
        for (const Value& absent : {Value(-3), Value(QStringLiteral("key0")), Value(0.5), Value()})
            EXPECT_FALSE(d.contains(absent)) << where;
    };
    for (const int size : {0, 1, 8, 9, 15, 16, 17, 18, 40}) {
        const std::string where = "size " + std::to_string(size);
        ValueDictionary d;
        Model model;
        for (int i = 0; i < size; ++i) {
            d.insert(keyFor(i), Value(i));
            model.emplace_back(keyFor(i), Value(i));
            if (i == 4)
                expectSame(d, model, where + " while small");
        }
        expectSame(d, model, where);
        // Steps of 3 hit exactly the number keys, here passed as doubles, so every insert must
        // overwrite and none may add an entry.
        for (int i = 0; i < size; i += 3) {
            d.insert(Value(double(i)), Value(QStringLiteral("over%1").arg(i)));
            model[size_t(i)].second = Value(QStringLiteral("over%1").arg(i));
        }
        expectSame(d, model, where + " overwritten");
        const ValueDictionary copy = d;
        if (size > 0) {
            // At size 17 this removal brings the count down to 16 and the re-insertion takes it
            // back to 17, crossing the threshold in both directions.
            const Value middle = keyFor(size / 2);
            EXPECT_TRUE(d.remove(middle)) << where;
            EXPECT_FALSE(d.remove(middle)) << where;
            model.erase(model.begin() + size / 2);
            expectSame(d, model, where + " after removal");
            d.insert(middle, Value(QStringLiteral("back")));
            model.emplace_back(middle, Value(QStringLiteral("back")));
            expectSame(d, model, where + " re-inserted");
        }
        // Twenty more keys take even the empty dictionary past 16 entries. Numbering continues
        // from size, so none of them repeats an earlier key.
        for (int i = size; i < size + 20; ++i) {
            d.insert(keyFor(i), Value(i));
            model.emplace_back(keyFor(i), Value(i));
        }
        expectSame(d, model, where + " grown");
        EXPECT_EQ(copy.count(), size) << where << ": the copy keeps its own entries";
        // The copy was taken before the removal, so the middle key must still be at its old
        // position there, although in the original it has moved to the end.
        if (size > 0)
            EXPECT_EQ(copy.indexOf(keyFor(size / 2)), size / 2) << where;
        EXPECT_FALSE(copy.contains(keyFor(size + 1))) << where;
    }
}

TEST(Value, ReservedAndAppendedDictionariesAgreeWithInsertedOnes)
{
    // A dictionary given room beforehand, or built by appending keys known to
    // be new, must behave exactly as one built by insert: same order,
    // lookups below and past the index threshold, overwrites in place,
    // removal, re-insertion and independent copies.
    const auto keyFor = [](int i) { return i % 3 ? Value(QStringLiteral("key%1").arg(i)) : Value(i); };
    struct Case {
        int size;
        qsizetype reserve;  // room asked for before the first entry (0 = none, negative = ignored)
        bool append;
    };
    // Covers room that is never filled, filled exactly at 16, outgrown (17 entries in room for 4),
    // not requested, and a negative request.
    const Case cases[] = {{0, 16, true}, {1, 0, true},   {12, 16, true},  {14, 16, false}, {16, 16, true},
                          {17, 16, true}, {17, 4, false}, {40, 16, true},  {40, 64, false}, {5, -3, true}};
    for (const Case& c : cases) {
        const std::string where = "size " + std::to_string(c.size) + " reserve " + std::to_string(c.reserve)
                                  + (c.append ? " appended" : " inserted");
        ValueDictionary expected;
        ValueDictionary d;
        d.reserve(c.reserve);
        EXPECT_TRUE(d.isEmpty()) << where << ": room is no entry";
        for (int i = 0; i < c.size; ++i) {
            expected.insert(keyFor(i), Value(i));
            // The caller of append must know that the key is new. That holds here because keyFor
            // gives a different key for each i.
            if (c.append)
                d.append(keyFor(i), Value(i));
            else
                d.insert(keyFor(i), Value(i));
            if (i == 3)
                EXPECT_EQ(d.value(keyFor(2)), Value(2)) << where << ": looked up while small";
        }
        const auto expectSame = [&](const ValueDictionary& a, const ValueDictionary& b, const std::string& step) {
            ASSERT_EQ(a.count(), b.count()) << where << step;
            for (qsizetype i = 0; i < a.count(); ++i) {
                const auto& [key, value] = b.entries()[size_t(i)];
                EXPECT_EQ(a.entries()[size_t(i)].first, key) << where << step << " order at " << i;
                EXPECT_EQ(a.indexOf(key), i) << where << step;
                EXPECT_EQ(a.value(key), value) << where << step;
            }
            EXPECT_FALSE(a.contains(Value(QStringLiteral("absent")))) << where << step;
            // Equality ignores order, so it cannot replace the position checks in the loop above.
            EXPECT_TRUE(a == b) << where << step;
        };
        expectSame(d, expected, "");
        const ValueDictionary copy = d;
        for (int i = 0; i < c.size; i += 2) {
            // Key 0 gets -0, which is 0 again; the other even keys change sign. The copy made just
            // before must keep the old values, as the final loop checks.
            d.insert(keyFor(i), Value(-i));
            expected.insert(keyFor(i), Value(-i));
        }
        expectSame(d, expected, " overwritten");
        if (c.size > 0) {
            const Value middle = keyFor(c.size / 2);
            EXPECT_TRUE(d.remove(middle)) << where;
            EXPECT_TRUE(expected.remove(middle)) << where;
            expectSame(d, expected, " after removal");
            // Appending is allowed again because the key was removed just above. Insert on the
            // reference also puts it last, so both orders must match.
            d.append(middle, Value(QStringLiteral("back")));
            expected.insert(middle, Value(QStringLiteral("back")));
            expectSame(d, expected, " appended again");
        }
        for (int i = c.size; i < c.size + 20; ++i) {
            d.append(keyFor(i), Value(i));
            expected.insert(keyFor(i), Value(i));
        }
        expectSame(d, expected, " grown past the index");
        ASSERT_EQ(copy.count(), c.size) << where << ": the copy keeps its own entries";
        for (int i = 0; i < c.size; ++i)
            EXPECT_EQ(copy.value(keyFor(i)), Value(i)) << where << ": copy";
    }
}
