// Rule-engine trees: leaves, numbers on their grid, casts, equality, hashes,
// descriptions and the accounting hook.
#include "rulegraft/core/DGContainers.h"
#include "rulegraft/core/DGStringHelpers.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

// Goes through the factory that rounds to the grid and shares 0 and 1. A test that needs the exact
// double, or a fresh leaf, calls DGNumber::initWithReal instead.
DGTreeRef num(double v) { return DGNumberWithReal(v); }
DGTreeRef str(const char* s) { return DGString::createWithString(QString::fromUtf8(s)); }

TEST(DGNumberGrid, PutsValuesOnTheGridAndSharesZeroAndOne)
{
    const DGTreeRef zero = num(0);
    const DGTreeRef one = num(1);
    struct Case {
        double input;
        const DGTree* shared; // the expected shared leaf, or null
        double value;         // the expected value otherwise
    };
    // The grid has steps of 1e-12. 4e-13 lies under half a step and falls to the shared 0, while
    // 5e-13 is half a step and goes up to 1e-12. 1.0000000000001 is a tenth of a step above 1 and
    // becomes the shared 1. 0.1 comes back one last bit lower, so the literal is spelled out.
    // 1e297 scaled by 1e12 would be 1e309, above the largest double, and the expected value is
    // infinity.
    const Case cases[] = {
        {4e-13, zero.get(), 0},
        {5e-13, nullptr, 1e-12},
        {-0.0, zero.get(), 0},
        {1.0000000000001, one.get(), 1},
        {0.1, nullptr, 0.09999999999999999},
        {-2.5, nullptr, -2.5},
        {1e297, nullptr, std::numeric_limits<double>::infinity()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.input);
        const DGTreeRef made = num(c.input);
        if (c.shared) {
            EXPECT_EQ(made.get(), c.shared);
        } else {
            EXPECT_NE(made.get(), zero.get());
            EXPECT_NE(made.get(), one.get());
            EXPECT_EQ(made->real(), c.value); // exactly, not within a tolerance
        }
    }
    // NaN differs from itself under ==, so it can't be a row of the table above.
    EXPECT_TRUE(std::isnan(num(std::nan(""))->real()));
    EXPECT_EQ(DGNumberWithInteger(1).get(), one.get());
    EXPECT_EQ(DGNumberWithUnsigned(0).get(), zero.get());
}

TEST(DGNumberGrid, InitWithRealIsNeitherRoundedNorShared)
{
    // The added 1e-15 is a thousandth of a grid step, so any rounding to the grid would lose it
    // and fail the comparison.
    const auto exact = DGNumber::initWithReal(0.1 + 1e-15);
    EXPECT_EQ(exact->value(), 0.1 + 1e-15);
    const auto zero = DGNumber::initWithReal(0);
    EXPECT_NE(static_cast<const DGTree*>(zero.get()), num(0).get());
    EXPECT_TRUE(std::isnan(DGNumber::initWithReal(std::nan(""))->value()));
}

TEST(DGTreeEquality, LeavesCompareByClassAndValue)
{
    // The two doubles differ by about 5e-14, well inside a grid step, and count as equal. On the
    // next line they are two steps apart and don't.
    EXPECT_TRUE(num(0.1)->isEqual(DGNumber::initWithReal(0.1 + 5e-14)));
    EXPECT_FALSE(num(0.1)->isEqual(num(0.1 + 2e-12)));
    // Trees depart from IEEE comparison here: a NaN leaf equals another NaN leaf.
    EXPECT_TRUE(num(std::nan(""))->isEqual(num(std::nan(""))));
    // The class is compared as well as the value, so 1 is neither true nor the text "1", and 0 is
    // not false.
    EXPECT_FALSE(num(1)->isEqual(DGTrueTree()));
    EXPECT_FALSE(num(0)->isEqual(DGFalseTree()));
    EXPECT_FALSE(num(1)->isEqual(str("1")));
    EXPECT_TRUE(str("a")->isEqual(str("a")));
    EXPECT_FALSE(str("a")->isEqual(str("b")));
    EXPECT_TRUE(DGNullTree()->isEqual(DGNullTree()));
    EXPECT_FALSE(DGTrueTree()->isEqual(DGFalseTree()));
    EXPECT_TRUE(DGMetaTree(DGTreeClass::Number())->isEqual(DGMetaTree(DGTreeClass::Number())));
    EXPECT_FALSE(DGMetaTree(DGTreeClass::Number())->isEqual(DGMetaTree(DGTreeClass::String())));
    EXPECT_TRUE(DGData::createWithData("ab")->isEqual(DGData::createWithData("ab")));
    EXPECT_FALSE(DGData::createWithData("ab")->isEqual(DGData::createWithData("abc")));
    // Attributes take no part.
    DGNumberAttributes precise;
    // Equal trees must have equal hashes, so an attribute that equality ignores has to stay out of
    // the hash too.
    precise.precision = 3;
    EXPECT_TRUE(num(2)->isEqual(DGNumber::initWithReal(2, precise)));
    EXPECT_EQ(num(2)->hash(), DGNumber::initWithReal(2, precise)->hash());
    EXPECT_TRUE(DGTree::equal(nullptr, nullptr));
    EXPECT_FALSE(DGTree::equal(num(1), nullptr));
}

TEST(DGTreeEquality, SharedLeavesAreSingletons)
{
    // Pointers are compared here, not values: isEqual would also accept two separate leaves of the
    // same value.
    EXPECT_EQ(DGNullTree().get(), DGNullTree().get());
    EXPECT_EQ(DGBooleanWithBool(true).get(), DGTrueTree().get());
    EXPECT_EQ(DGBooleanWithBool(false).get(), DGFalseTree().get());
    EXPECT_EQ(DGConvertToTree(nullptr).get(), DGNullTree().get());
    // A tree handed to the conversion comes back as itself, without a copy or a wrapper.
    const DGTreeRef tree = str("x");
    EXPECT_EQ(DGConvertToTree(tree).get(), tree.get());
}

TEST(DGRealHash, IsDefinedForEveryDouble)
{
    // Under UBSan an out-of-range conversion would stop the test.
    const double values[] = {0.0, -0.0, 0.5, -0.5, 2.5, 1e-300, 1e19, 18446744073709551616.0, 1e300, -1e300,
                             std::numeric_limits<double>::max(), std::numeric_limits<double>::infinity(),
                             -std::numeric_limits<double>::infinity(), std::nan("")};
    // The list crosses the unsigned 64-bit range on purpose: 1e19 still fits, 2 to the 64th is the
    // first whole number that doesn't, and the infinities and NaN have no integer value at all.
    for (double v : values) {
        SCOPED_TRACE(v);
        EXPECT_EQ(DGRealHash(v), DGRealHash(v));
        EXPECT_EQ(DGRealHash(v), DGRealHash(-v)); // of the absolute value
    }
    // A whole number hashes to itself times the multiplier. 1.25 and 1.5 share the whole part 1,
    // so the next check fails if the fraction is dropped.
    EXPECT_EQ(DGRealHash(3.0), 3 * 2654435761ull);
    EXPECT_NE(DGRealHash(1.25), DGRealHash(1.5));
    EXPECT_EQ(DGRealHash(0.0), 0u);
}

TEST(DGNumberAttributes, MergeAndReplace)
{
    DGNumberAttributes unset;
    DGNumberAttributes two;
    two.precision = 2;
    two.disableSuffix = true;
    DGNumberAttributes forced;
    forced.forceFloat = true;
    // A set value wins over an unset one, and flags set on either side survive: precision 2 and
    // the suffix flag come from the second argument here, forceFloat from the first argument
    // below. With both precisions unset the result keeps the unset marker.
    const DGNumberAttributes merged = DGNumber::mergeAttributes(unset, two);
    EXPECT_EQ(merged.precision, 2u);
    EXPECT_TRUE(merged.disableSuffix);
    EXPECT_FALSE(merged.forceFloat);
    EXPECT_TRUE(DGNumber::mergeAttributes(forced, two).forceFloat);
    EXPECT_EQ(DGNumber::mergeAttributes(unset, unset).precision, DGNumberAttributes::unsetPrecision);

    const auto number = DGNumber::initWithReal(4, two);
    // Attributes equal to the present ones give back the same leaf, so the call makes no new tree.
    EXPECT_EQ(number->numberWithAttributes(two).get(), number.get());
    EXPECT_EQ(number->numberWithAttributes(forced)->attributes(), forced);

    // From another number: replaced, not merged; from a non-number: itself.
    const auto other = DGNumber::initWithReal(1, forced);
    // The number started with precision 2 and the suffix flag; equality with forced shows that
    // both are gone.
    EXPECT_EQ(number->byUpdatingNumberAttributesFrom(other)->asNumber()->attributes(), forced);
    EXPECT_EQ(number->byUpdatingNumberAttributesFrom(str("s")).get(), number.get());
    // With two sources their attributes are merged first: forceFloat comes from the first and
    // precision 2 from the second. The value stays the receiver's 4, not the sources' 1.
    const DGTreeRef both = number->byUpdatingNumberAttributesFrom(other, DGNumber::initWithReal(1, two));
    EXPECT_EQ(both->asNumber()->attributes().precision, 2u);
    EXPECT_TRUE(both->asNumber()->attributes().forceFloat);
    EXPECT_EQ(both->real(), 4);
    const DGTreeRef text = str("t");
    EXPECT_EQ(text->byUpdatingNumberAttributesFrom(other).get(), text.get());
}

TEST(DGTreeCasts, AnswerTheTreeOrNone)
{
    const DGTreeRef plain = DGNode::create();
    const DGTreeRef point = DGPointTree(1, 2);
    // A null type name asks for a node without a type, so it matches the plain node and refuses
    // the Point. Calling asNode with no argument accepts either.
    EXPECT_EQ(plain->asNode(QStringView()), plain->asNode());
    EXPECT_EQ(point->asNode(QStringView()), nullptr);
    EXPECT_EQ(point->asNode(u"Point"), point->asNode());
    EXPECT_EQ(point->asNode(u"Size"), nullptr);
    EXPECT_EQ(num(1)->asNode(), nullptr);

    const DGTreeRef three = num(3);
    // The result is an owning reference because a tree that is no sequence gets wrapped in a new
    // one holding just itself. A real sequence answers itself, as checked below.
    const DGRef<DGSequence> wrapped = three->asSequence();
    ASSERT_EQ(wrapped->count(), 1u);
    EXPECT_EQ(wrapped->at(0), three.get());
    const DGTreeRef sequence = DGSequence::createWithChildren({num(1)});
    EXPECT_EQ(static_cast<const DGTree*>(sequence->asSequence().get()), sequence.get());

    // Asking a leaf for a value of another class is allowed and gives that accessor's empty
    // answer: NaN, false, nullopt or null data. Even the number 1 is not true.
    EXPECT_TRUE(std::isnan(str("x")->real()));
    EXPECT_FALSE(num(1)->boolean());
    EXPECT_TRUE(DGTrueTree()->boolean());
    EXPECT_EQ(num(1)->string(), std::nullopt);
    EXPECT_TRUE(num(1)->data().isNull());
    EXPECT_EQ(DGData::createWithData("xy")->data(), QByteArray("xy"));
    EXPECT_NE(num(1)->asLeaf(), nullptr);
    EXPECT_EQ(plain->asLeaf(), nullptr);
}

TEST(DGTreeCasts, StringOfSequences)
{
    EXPECT_EQ(DGSequence::createWithChildren({str("a"), str("b")})->string(), QStringLiteral("ab"));
    // One child without a text makes the whole string nullopt instead of being skipped. An empty
    // sequence does have a string, which is empty but not null.
    EXPECT_EQ(DGSequence::createWithChildren({str("a"), num(1)})->string(), std::nullopt);
    EXPECT_EQ(DGSequence::create()->string(), QString());
    EXPECT_FALSE(DGSequence::create()->string()->isNull());
    const DGTreeRef nested = DGSequence::createWithChildren(
        {str("a"), DGSequence::createWithChildren({str("b"), DGSequence::createWithChildren({str("c")})}), str("d")});
    EXPECT_EQ(nested->string(), QStringLiteral("abcd"));
    // An absent text is the empty string.
    EXPECT_FALSE(DGString::createWithString(QString())->text().isNull());
}

TEST(DGTreeDescription, Leaves)
{
    DGNumberAttributes attributes;
    attributes.precision = 2;
    attributes.forceFloat = true;
    attributes.disableSuffix = true;
    DGNumberAttributes suffixOnly;
    suffixOnly.disableSuffix = true;
    DGNumberAttributes forcedOnly;
    forcedOnly.forceFloat = true;
    // Numbers print with six significant digits, so 1234567 becomes 1.23457e+06 and the grid value
    // of 0.1 reads 0.1 again. Only precision and forceFloat show up in the brackets; with
    // disableSuffix alone there are none.
    const struct {
        DGTreeRef tree;
        QString text;
    } cases[] = {
        {DGNullTree(), QStringLiteral("nil")},
        {DGTrueTree(), QStringLiteral("YES")},
        {DGFalseTree(), QStringLiteral("NO")},
        {num(1.5), QStringLiteral("1.5")},
        {num(0.1), QStringLiteral("0.1")},
        {num(1234567), QStringLiteral("1.23457e+06")},
        {DGNumber::initWithReal(1.5, attributes), QStringLiteral("1.5 (precision: 2, forced float)")},
        {DGNumber::initWithReal(1.5, suffixOnly), QStringLiteral("1.5")},
        {DGNumber::initWithReal(2, forcedOnly), QStringLiteral("2 (forced float)")},
        {str("a\"b\\c\td\ne"), QStringLiteral("\"a\\\"b\\\\c\\td\\ne\"")},
        {DGMetaTree(DGTreeClass::Number()), QStringLiteral("@DGNumber")},
        {DGMetaTree(DGNode_classForType(u"Point")), QStringLiteral("@DGNode_Point")},
        {DGMetaTree(nullptr), QStringLiteral("@(null)")},
        {DGData::createWithData(QByteArray(12, 'x')), QStringLiteral("12 bytes")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.tree->description(), c.text);
}

TEST(DGStringHelpers, EscapesLiteralText)
{
    using DGStringHelpers::escapedStringForObjectiveC;
    EXPECT_EQ(escapedStringForObjectiveC(u"plain"), QStringLiteral("plain"));
    // A carriage return with its line feed counts as one break. That pair, a lone carriage return,
    // U+2028 and a plain line feed each come out as a backslash and an n.
    EXPECT_EQ(escapedStringForObjectiveC(u"a\r\nb\rc\u2028d\n"), QStringLiteral("a\\nb\\nc\\nd\\n"));
    EXPECT_EQ(escapedStringForObjectiveC(u""), QString());
}

TEST(DGLogAssertionFailure, WritesFunctionAndMessage)
{
    testsupport::ExpectSoftAssertions expected;
    testsupport::LogCapture log;
    DGLogAssertionFailure(u"DGThing::act", u"x > 0", QStringLiteral("Failed: bad x"));
    // A null message makes the log fall back on the text of the condition.
    DGLogAssertionFailure(u"DGThing::act", u"x > 0", QString());
    ASSERT_EQ(log.lines.size(), 2);
    EXPECT_EQ(log.lines[0], QStringLiteral("ASSERT FAILED: DGThing::act: Failed: bad x"));
    EXPECT_EQ(log.lines[1], QStringLiteral("ASSERT FAILED: DGThing::act: Assertion failure: x > 0"));
}

// Counts what the trees made on this thread report.
class CountingAccounting : public DGTreeAccounting {
public:
    void treeMade(std::size_t bytes) override
    {
        ++trees;
        // The parameter hides the member of the same name, so the member needs this->.
        this->bytes += bytes;
        largest = std::max(largest, bytes);
    }
    std::size_t trees = 0;
    std::size_t bytes = 0;
    std::size_t largest = 0;
};

TEST(DGTreeAccounting, ReportsEveryTreeMadeWhileInstalled)
{
    ASSERT_EQ(DGTreeAccounting::current(), nullptr);
    // With nothing installed trees are made all the same.
    EXPECT_EQ(DGPointTree(3, 4)->calculateSize(), 3u);

    CountingAccounting counting;
    // The receiver is a local of this test, so the previous one has to be put back before the test
    // returns, or the thread would keep a dangling pointer.
    DGTreeAccounting* previous = DGTreeAccounting::setCurrent(&counting);
    EXPECT_EQ(previous, nullptr);
    {
        const DGTreeRef point = DGPointTree(3, 4);
        // 3 and 4 are not shared leaves, so each is made anew. A coordinate of 0 or 1 would lower
        // the count.
        EXPECT_EQ(counting.trees, 3u); // the node and its two numbers
        EXPECT_LE(counting.largest, 64u);
        // Shared leaves and unchanged edits make nothing.
        const DGTreeRef three = DGNumber::initWithReal(3);
        // Making the leaf above was itself reported, so the count restarts only after it.
        counting.trees = 0;
        // The point already holds an equal 3 under x, so the edit returns the node itself though
        // the leaf passed in is a different object.
        const DGTreeRef same = point->asNode()->nodeWithKey("x", three);
        const DGTreeRef mapped = point->asNode()->nodeWithTransformation(
            [](DGKey, const DGTree* child) { return DGTreeRef::retain(child); });
        const DGTreeRef shared = num(1);
        EXPECT_EQ(counting.trees, 0u);
        EXPECT_EQ(same.get(), point.get());
        EXPECT_EQ(mapped.get(), point.get());
    }
    DGTreeAccounting::setCurrent(previous);
    // Each thread has its own receiver.
    EXPECT_EQ(DGTreeAccounting::current(), nullptr);
}

static_assert(sizeof(DGNumber) <= 48, "a number leaf stays small");
// Matches the limit of 64 bytes that the accounting test checks at run time on a point and its
// numbers.
static_assert(sizeof(DGNode) + 2 * sizeof(DGNode::Pair) <= 64, "a two-pair node stays in one small block");

} // namespace
