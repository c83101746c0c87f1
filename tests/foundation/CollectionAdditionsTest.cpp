/*
 * Exercises helpers that derive new sets, arrays and dictionaries from existing ones, pick
 * elements out of them, and cast objects by their run-time type. The inputs are mostly plain
 * integers, where order and duplicates are easy to see; small object classes stand in where null
 * pointers or class checks matter. A recurring distinction is between helpers that answer null
 * when nothing fits and those that throw a PreconditionFailure.
 */
#include "foundation/CollectionAdditions.h"

#include <gtest/gtest.h>

using namespace foundation;
using platform::Value;
using platform::ValueArray;
using platform::ValueDictionary;

namespace {

// Base class for the cast tests. className is what the type mismatch message reports, so its text
// matters to the Casting test.
struct Shape : platform::Object {
    QString className() const override { return QStringLiteral("Shape"); }
    int sides = 0;
    int sideCount() const { return sides; }
};
// Derives from Shape, so it must pass where a Shape is asked for, while a plain Shape must not
// pass as a Square.
struct Square : Shape {
    QString className() const override { return QStringLiteral("Square"); }
};
// Shares only platform::Object with Shape, which makes it the object that a cast to Shape has to
// reject.
struct Colour : platform::Object {
    QString className() const override { return QStringLiteral("Colour"); }
};

} // namespace

TEST(CollectionAdditions, Sets)
{
    using IntSet = platform::OrderedSet<int>;
    const IntSet s{1, 2, 3};
    // Comparing the item vectors checks the order of the members as well as which ones are
    // present.
    auto items = [](const IntSet& set) { return set.items(); };
    EXPECT_EQ(items(setByAddingObjectIfNotAlreadyThere(s, 2)), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(items(setByAddingObjectIfNotAlreadyThere(s, 4)), (std::vector<int>{1, 2, 3, 4}));
    // The 9 is not in s and is simply ignored.
    EXPECT_EQ(items(setByRemovingObjectsFromSet(s, IntSet{3, 1, 9})), (std::vector<int>{2}));
    EXPECT_EQ(items(setByRemovingObject(s, 9)), (std::vector<int>{1, 2, 3}));
    // The result follows the order of s, giving {1, 3}, and not the order {3, 1, 9} of the
    // argument.
    EXPECT_EQ(items(setByIntersectionWithSet(s, IntSet{3, 1, 9})), (std::vector<int>{1, 3}));
    // The repeated 3 in the array yields a single member.
    EXPECT_EQ(items(setByIntersectionWithArray(s, std::vector<int>{3, 3})), (std::vector<int>{3}));

    // The helper toggles membership: the inner call takes 2 out and the outer call puts it back.
    EXPECT_EQ(setBySymmetricDifferenceWithObject(setBySymmetricDifferenceWithObject(s, 2), 2), s);
    EXPECT_EQ(items(setBySymmetricDifferenceWithObject(s, 2)), (std::vector<int>{1, 3}));
    EXPECT_EQ(items(setBySymmetricDifferenceWithObject(s, 5)), (std::vector<int>{1, 2, 3, 5}));

    // This variant changes its first argument instead of returning a set: the shared 2 goes, 1
    // stays and 3 comes in.
    IntSet inPlace{1, 2};
    symmetricDifferenceWithSet(inPlace, IntSet{2, 3});
    EXPECT_EQ(items(inPlace), (std::vector<int>{1, 3}));

    // Nil objects leave the set alone.
    auto a = std::make_shared<Shape>();
    const platform::OrderedSet<std::shared_ptr<Shape>> shapes{a};
    EXPECT_EQ(setByAddingNonNilObject(shapes, std::shared_ptr<Shape>()), shapes);
    EXPECT_EQ(setBySymmetricDifferenceWithObject(shapes, std::shared_ptr<Shape>()), shapes);
    EXPECT_EQ(setByAddingNonNilObject(shapes, a).size(), 1u);
    const platform::OrderedSet<Value> values{Value(1), Value(QStringLiteral("x"))};
    EXPECT_EQ(setByAddingNonNilObject(values, Value()), values);
    // Values compare as values: the real 1.0 is already there as the integer 1.
    EXPECT_EQ(setByAddingObjectIfNotAlreadyThere(values, Value(1.0)).size(), 2u);
}

TEST(CollectionAdditions, Arrays)
{
    // 7 stands first, in the middle and last, so a helper that stopped at the first match, or
    // dropped duplicates it should keep, would be caught.
    const std::vector<int> threeTimes{7, 1, 7, 2, 7};
    EXPECT_EQ(arrayByRemovingObject(threeTimes, 7), (std::vector<int>{1, 2}));
    EXPECT_EQ(arrayByRemovingObjectsFromSet(threeTimes, platform::OrderedSet<int>{1, 2}), (std::vector<int>{7, 7, 7}));
    EXPECT_EQ(arrayWithObjectsInSet(threeTimes, platform::OrderedSet<int>{7, 2}), (std::vector<int>{7, 7, 2, 7}));
    EXPECT_EQ(arrayWithoutFirstObject(threeTimes), (std::vector<int>{1, 7, 2, 7}));
    EXPECT_EQ(reversedArray(std::vector<int>{1, 2, 3}), (std::vector<int>{3, 2, 1}));
    EXPECT_EQ(secondObject(threeTimes), 1);
    EXPECT_EQ(secondLastObject(threeTimes), 2);
    // Too short an array is a broken precondition and throws, unlike the OrNil helpers below,
    // which return null.
    EXPECT_THROW(arrayWithoutFirstObject(std::vector<int>{}), platform::PreconditionFailure);
    EXPECT_THROW(secondObject(std::vector<int>{1}), platform::PreconditionFailure);
    EXPECT_THROW(secondLastObject(std::vector<int>{1}), platform::PreconditionFailure);

    const std::vector<QString> letters{"a", "B", "c", "D"};
    // Both groups keep their original order: B before D, then a before c.
    EXPECT_EQ(arrayWithObjectsMovedToBeginning(letters, [](const QString& s) { return s.at(0).isUpper(); }),
              (std::vector<QString>{"B", "D", "a", "c"}));

    auto a = std::make_shared<Shape>();
    auto b = std::make_shared<Square>();
    const std::vector<std::shared_ptr<Shape>> two{a, b};
    // Indexes are checked at both ends: -1 lies below the range, and 2 equals the size and so is
    // one past the last element.
    EXPECT_EQ(objectOrNilAtIndex(two, -1), nullptr);
    EXPECT_EQ(objectOrNilAtIndex(two, 2), nullptr);
    EXPECT_EQ(objectOrNilAtIndex(two, 1), b);
    // Two elements give null as well; the helper answers only when there is exactly one.
    EXPECT_EQ(oneObjectOrNil(two), nullptr);
    EXPECT_EQ(oneObjectOrNil(std::vector<std::shared_ptr<Shape>>{a}), a);
    EXPECT_EQ(firstObjectOrNil(std::vector<std::shared_ptr<Shape>>{}), nullptr);
    // Value is not a pointer, so here "nothing" is a null Value.
    EXPECT_TRUE(firstObjectOrNil(ValueArray{}).isNull());

    EXPECT_EQ(arrayWithObjectsOfClass<Square>(two), (std::vector<std::shared_ptr<Square>>{b}));
    // The integer holds no object and is skipped, while the Square counts as a Shape, which leaves
    // 2.
    const ValueArray mixed{Value(a), Value(3), Value(b)};
    EXPECT_EQ(arrayWithObjectsOfClass<Shape>(mixed).size(), 2u);
}

TEST(CollectionAdditions, MapFilterAny)
{
    auto a = std::make_shared<Shape>();
    auto b = std::make_shared<Shape>();
    a->sides = 3;
    b->sides = 4;
    const std::vector<std::shared_ptr<Shape>> shapes{a, b};
    // A member function works like a selector.
    EXPECT_EQ(map(shapes, [](const auto& s) { return s->sideCount(); }), (std::vector<int>{3, 4}));
    // A pointer to a member function is accepted in place of a lambda, and its return type sets
    // the element type of the result.
    EXPECT_EQ(map(std::vector<QString>{"ab", "c"}, &QString::size), (std::vector<qsizetype>{2, 1}));
    EXPECT_EQ(filter(shapes, [](const auto& s) { return s->sides == 4; }), (std::vector<std::shared_ptr<Shape>>{b}));
    EXPECT_EQ(filter(std::vector<QString>{"", "x"}, &QString::isEmpty), (std::vector<QString>{""}));

    int visited = 0;
    EXPECT_TRUE(any(std::vector<int>{1, 5, 6, 7}, [&](int v) {
        ++visited;
        return v > 4;
    }));
    EXPECT_EQ(visited, 2) << "elements after the first hit are not visited";
    // The predicate would accept anything, so false can only come from the array being empty.
    EXPECT_FALSE(any(std::vector<int>{}, [](int) { return true; }));
}

TEST(CollectionAdditions, Casting)
{
    // Held as platform::Object on purpose: the static type says nothing about the class, so the
    // cast has to look at the object itself.
    std::shared_ptr<platform::Object> square = std::make_shared<Square>();
    std::shared_ptr<platform::Object> colour = std::make_shared<Colour>();
    EXPECT_EQ(cast<Shape>(square), square);
    EXPECT_EQ(cast<Shape>(colour), nullptr);
    EXPECT_EQ(cast<Shape>(std::shared_ptr<platform::Object>()), nullptr);
    EXPECT_EQ(cast<Shape>(Value(square)), square);
    EXPECT_EQ(cast<Shape>(Value(3)), nullptr);

    EXPECT_EQ(assertCast<Shape>(square), square);
    // Null passes through assertCast without complaint; only an object of the wrong class breaks
    // the precondition.
    EXPECT_EQ(assertCast<Shape>(std::shared_ptr<platform::Object>()), nullptr);
    // Caught by hand rather than with EXPECT_THROW so that the text of the condition can be
    // checked too.
    try {
        assertCast<Shape>(colour);
        FAIL() << "a colour is no shape";
    } catch (const platform::PreconditionFailure& e) {
        // The message names the class of the object that was passed in, not the class asked for.
        EXPECT_EQ(e.condition(), QStringLiteral("Type mismatch: Colour"));
    }
}

TEST(CollectionAdditions, DictionaryMerge)
{
    // The key b is in both dictionaries. The merge keeps one entry for it with the value 3 of the
    // second, hence three entries and not four.
    ValueDictionary first, second;
    first.insert(Value(QStringLiteral("a")), Value(1));
    first.insert(Value(QStringLiteral("b")), Value(2));
    second.insert(Value(QStringLiteral("b")), Value(3));
    second.insert(Value(QStringLiteral("c")), Value(4));
    const ValueDictionary merged = dictionaryByAddingEntriesFromDictionary(first, second);
    ASSERT_EQ(merged.count(), 3);
    EXPECT_EQ(merged.value(Value(QStringLiteral("a"))).toInteger(), 1);
    EXPECT_EQ(merged.value(Value(QStringLiteral("b"))).toInteger(), 3);
    EXPECT_EQ(merged.value(Value(QStringLiteral("c"))).toInteger(), 4);
    EXPECT_EQ(first.value(Value(QStringLiteral("b"))).toInteger(), 2) << "the receiver is unchanged";
}
