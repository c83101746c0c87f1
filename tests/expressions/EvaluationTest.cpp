/*
 * Checks what expressions evaluate to, and that values written out as expression text read back as
 * the same values. Most tests go through evaluate(), which compiles a text against a context and
 * evaluates the resulting tree. The KXEvaluation fixture fills that context with present and
 * absent values of several types, and installs a shared item factory that it removes again after
 * each test. The literal tests need no context: they turn a value into text, compile and evaluate
 * that text, and compare the result or print it once more.
 */
#include "FakeContext.h"
#include "expressions/KXEvaluator.h"
#include "platform/NumberFormat.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

using kxtest::FakeContext;
using platform::Value;

namespace {

// A text that does not compile is recorded as a failure and gives a null Value, so a table of
// cases carries on with its next entry. `context` may be null for texts that use no names from it.
Value evaluate(const QString& text, KXContextProtocol* context)
{
    const auto p = kxtest::compile(text, context);
    EXPECT_TRUE(p.node) << text.toStdString() << ": " << (p.error ? p.error->message().toStdString() : "");
    return p.node ? p.node->evaluateInContext(context) : Value();
}

class KXEvaluation : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The factory is shared by the whole process, not held by the context, so TearDown() has
        // to take it away or later tests would see it.
        KXLibraryItemFactory::setSharedFactory(std::make_shared<kxtest::FakeFactory>());
        context.variables[QStringLiteral("flag")] = {KXTypeBoolean, Value(true)};
        context.variables[QStringLiteral("n")] = {KXTypeNumber, Value(2.0)};
        // A variable with a type but no value: it passes the type check as a Number and is null
        // when evaluated. `nostring`, `norect` and `nocolor` do the same for their types.
        context.variables[QStringLiteral("none")] = {KXTypeNumber, Value()};
        context.variables[QStringLiteral("s")] = {KXTypeString, Value(QStringLiteral("abc"))};
        context.variables[QStringLiteral("nostring")] = {KXTypeString, Value()};
        context.variables[QStringLiteral("p")] = {KXTypePoint, Value(platform::Point{1, 2})};
        context.variables[QStringLiteral("r")] = {KXTypeRect, Value(platform::Rect(1, 2, 3, 4))};
        context.variables[QStringLiteral("norect")] = {KXTypeRect, Value()};
        context.variables[QStringLiteral("z")] = {KXTypeSize, Value(platform::Size{5, 6})};
        red = std::make_shared<kxtest::FakeItem>(QStringLiteral("red"));
        context.variables[QStringLiteral("red")] = {KXTypeColor, Value(red)};
        // A second object with the same content as `red`, so `red == red2` is true only if items
        // are compared by content and not by address.
        context.variables[QStringLiteral("red2")] = {KXTypeColor, Value(std::make_shared<kxtest::FakeItem>(QStringLiteral("red")))};
        context.variables[QStringLiteral("blue")] = {KXTypeColor, Value(std::make_shared<kxtest::FakeItem>(QStringLiteral("blue")))};
        context.variables[QStringLiteral("nocolor")] = {KXTypeColor, Value()};
        context.constants[QStringLiteral("IS_RETINA")] = Value(true);
        // Only this one of the MISSING_ constants gets a value here; GeometryAndItems relies on
        // MISSING_GRADIENT having none.
        context.constants[QStringLiteral("MISSING_COLOR")] = Value(red);
        // Has the name of a built-in function but answers 100, which is neither argument in the
        // test that calls it, so the built-in's result cannot be mistaken for it. Capturing `this`
        // works because the context is a member of the same fixture.
        context.functions[QStringLiteral("max")] = {{KXTypeNumber, KXTypeNumber}, KXTypeNumber, [this](const platform::ValueArray& a) {
                                                        maxArguments = a;
                                                        return Value(100.0);
                                                    }};
    }
    void TearDown() override { KXLibraryItemFactory::setSharedFactory(nullptr); }

    FakeContext context;
    std::shared_ptr<kxtest::FakeItem> red;
    // What the replaced `max` was last called with.
    platform::ValueArray maxArguments;
};

TEST_F(KXEvaluation, NumbersAndBuiltIns)
{
    // The table fixes several conventions. `%` takes the sign of the left operand (7 % -3 is 1, -7
    // % 3 is -1), round() takes halves away from zero (-2.5 gives -3), frac() keeps the sign
    // (-1.25 gives -0.25), and angles are in degrees (atan2(1, 1) is 45).
    const double inf = std::numeric_limits<double>::infinity();
    // String length counts UTF-16 units, so a single emoji has length 2. Absent numbers and
    // rectangles read as zero, which makes `none + 1` equal 1. PI * 2 must be exactly 6.283185307,
    // so PI has ten decimals here and not the full precision of a double.
    const struct {
        const char* text;
        double value;
    } cases[] = {
        {"1 + 2 * 3", 7},
        {"1 - 2 - 3", -4},
        {"-2 * 3", -6},
        {"7 % -3", 1},
        {"-7 % 3", -1},
        {"7.5 % 2", 1.5},
        {"1 / 0", inf},
        {"-1 / 0", -inf},
        {"PI * 2", 6.283185307},
        {"min(3, 1)", 1},
        {"min(1, 3)", 1},
        {"floor(-1.5)", -2},
        {"ceil(-1.5)", -1},
        {"ceil(1.2)", 2},
        {"round(2.5)", 3},
        {"round(-2.5)", -3},
        {"round(1.4)", 1},
        {"frac(-1.25)", -0.25},
        {"frac(3.75)", 0.75},
        {"atan2(1, 1)", 45},
        {"asin(1)", 90},
        {"acos(0)", 90},
        {"sqrt(16)", 4},
        {"abs(-3)", 3},
        {"pow(2, 10)", 1024},
        {"log(1)", 0},
        {"log2(8)", 3},
        {"log10(1000)", 3},
        {"tan(0)", 0},
        {"cos(0)", 1},
        {"makeRect(1, 2, 3, 4).origin.x", 1},
        {"makeRect(1, 2, 3, 4).size.height", 4},
        {"makeRect(1, 2, 3, 4).y + makeRect(1, 2, 3, 4).width", 5},
        {"makePoint(5, 6).y", 6},
        {"makeSize(7, 8).width", 7},
        {"'abc'.length", 3},
        {"'\xF0\x9F\x98\x80'.length", 2},
        {"true ? 1 : 1 / 0", 1},
        {"false ? 1 / 0 : 2", 2},
        {"n * 2", 4},
        {"none + 1", 1},
        {"r.x + r.y + r.width + r.height", 10},
        {"p.x + p.y", 3},
        {"z.width * z.height", 30},
        {"norect.origin.x + norect.size.width + norect.height", 0},
    };
    for (const auto& c : cases) {
        const Value v = evaluate(QString::fromUtf8(c.text), &context);
        // An exact comparison, which also works for the infinities. Results that are NaN or carry
        // a rounding error are checked separately below.
        EXPECT_EQ(v.toDouble(), c.value) << c.text;
    }
    // Converting degrees to radians rounds, so the result may miss 0.5 by a last digit.
    EXPECT_NEAR(evaluate(QStringLiteral("sin(30)"), &context).toDouble(), 0.5, 1e-15);
    // NaN is not equal even to itself, so it needs isnan() instead of a place in the table.
    EXPECT_TRUE(std::isnan(evaluate(QStringLiteral("sqrt(-1)"), &context).toDouble()));
    EXPECT_TRUE(std::isnan(evaluate(QStringLiteral("0 / 0"), &context).toDouble()));
    EXPECT_EQ(evaluate(QStringLiteral("log(0)"), &context).toDouble(), -inf);
}

TEST_F(KXEvaluation, StringsBooleansAndComparisons)
{
    EXPECT_EQ(evaluate(QStringLiteral("'ab' + 'cd'"), &context), Value(QStringLiteral("abcd")));
    // The absent string counts as empty: "abc" + "" + "!".
    EXPECT_EQ(evaluate(QStringLiteral("s + nostring + '!'"), &context), Value(QStringLiteral("abc!")));
    // stringFromNumber() gives whole numbers, with halves away from zero, no digit grouping, and
    // the sign kept even when the result is zero (-0.4 gives "-0"). KXNode::stringFromFloat()
    // differs on halves: with 0 digits it turns 2.5 into "2".
    const struct {
        const char* text;
        QString value;
    } strings[] = {{"stringFromNumber(-0.4)", QStringLiteral("-0")}, {"stringFromNumber(2.5)", QStringLiteral("3")},
                   {"stringFromNumber(-2.5)", QStringLiteral("-3")}, {"stringFromNumber(1234567.4)", QStringLiteral("1234567")},
                   {"stringFromNumber(1 / 0)", QStringLiteral("inf")}, {"'n=' + stringFromNumber(n)", QStringLiteral("n=2")}};
    for (const auto& c : strings)
        EXPECT_EQ(evaluate(QString::fromUtf8(c.text), &context).toString(), c.value) << c.text;

    // NaN differs from itself here too. `flag || 1 / 0 > 1` is settled by its left side.
    const struct {
        const char* text;
        bool value;
    } truths[] = {
        {"1 < 2", true},       {"2 <= 2", true},          {"3 > 4", false},      {"4 >= 4", true},
        {"1 == 1", true},      {"1 != 1", false},         {"'a' == 'a'", true},  {"'a' == 'b'", false},
        {"p == makePoint(1, 2)", true}, {"r != makeRect(1, 2, 3, 4)", false}, {"red == red2", true},
        {"red == blue", false}, {"red != blue", true},     {"flag && !false", true}, {"flag || 1 / 0 > 1", true},
        {"!flag", false},       {"YES == true", true},    {"NO", false},         {"IS_RETINA", true},
        {"MISSING_COLOR == red", true}, {"(0 / 0) == (0 / 0)", false},
        // An absent left value equals nothing, even another absent value.
        {"nocolor == nocolor", false}, {"nocolor != nocolor", true}, {"nocolor == red", false},
        {"red == nocolor", false},
    };
    for (const auto& c : truths) {
        const Value v = evaluate(QString::fromUtf8(c.text), &context);
        EXPECT_EQ(v.toBool(), c.value) << c.text;
        // A truth value must also read as the number 1 or 0, whichever way it is asked for.
        EXPECT_EQ(v.toDouble(), c.value ? 1.0 : 0.0) << c.text;
    }
    EXPECT_EQ(evaluate(QStringLiteral("1 == 1"), &context).type(), Value::Type::Bool);
}

TEST_F(KXEvaluation, ShortCircuitAsksNothingMore)
{
    // Both names have values, so if they are missing from askedVariables it is because evaluation
    // did not ask for them.
    context.variables[QStringLiteral("unasked")] = {KXTypeBoolean, Value(true)};
    context.variables[QStringLiteral("unaskedNumber")] = {KXTypeNumber, Value(1.0)};
    evaluate(QStringLiteral("false && unasked"), &context);
    evaluate(QStringLiteral("true || unasked"), &context);
    evaluate(QStringLiteral("true ? 1 : unaskedNumber"), &context);
    // evaluate() compiles with the same context, so this also requires that checking an
    // expression's types does not count as asking for a variable's value.
    EXPECT_FALSE(context.askedVariables.contains(QStringLiteral("unasked")));
    EXPECT_FALSE(context.askedVariables.contains(QStringLiteral("unaskedNumber")));
    // The counterpart: when the left side leaves the result open, the right side is asked for. It
    // must come after the checks above, because askedVariables keeps what earlier evaluations
    // added.
    evaluate(QStringLiteral("true && unasked"), &context);
    EXPECT_TRUE(context.askedVariables.contains(QStringLiteral("unasked")));
}

TEST_F(KXEvaluation, ContextFunctionReplacesBuiltInWithEvaluatedArguments)
{
    EXPECT_EQ(evaluate(QStringLiteral("max(1 + 1, n)"), &context), Value(100.0));
    // The function receives values and not nodes: 1 + 1 arrives as 2, and `n` as its value 2.
    EXPECT_EQ(maxArguments, (platform::ValueArray{Value(2.0), Value(2.0)}));
}

TEST_F(KXEvaluation, GeometryAndItems)
{
    EXPECT_EQ(evaluate(QStringLiteral("makeRect(1, 2, 3, 4)"), &context), Value(platform::Rect(1, 2, 3, 4)));
    EXPECT_EQ(evaluate(QStringLiteral("makePoint(1, 2)"), &context), Value(platform::Point{1, 2}));
    EXPECT_EQ(evaluate(QStringLiteral("makeSize(1, 2)"), &context), Value(platform::Size{1, 2}));
    EXPECT_EQ(evaluate(QStringLiteral("r.origin"), &context), Value(platform::Point{1, 2}));
    EXPECT_EQ(evaluate(QStringLiteral("r.size"), &context), Value(platform::Size{3, 4}));
    // A part of an absent rectangle is a real point at zero, not an absent one.
    EXPECT_EQ(evaluate(QStringLiteral("norect.origin"), &context), Value(platform::Point{0, 0}));

    // Turns an item into comparable text. "(none)" stands for a null result as well as for a value
    // that is not a FakeItem.
    const auto text = [&](const char* expression) {
        const auto item = evaluate(QString::fromUtf8(expression), &context).objectAs<kxtest::FakeItem>();
        return item ? item->text() : QStringLiteral("(none)");
    };
    EXPECT_EQ(text("makeColor(1, 0.5, 0, 1)"), QStringLiteral("fakeColor color 1 0.5 0 1"));
    EXPECT_EQ(text("makeGradient(red, blue)"), QStringLiteral("fakeGradient gradient [red @ 0] [blue @ 1]"));
    EXPECT_EQ(text("makeShadow(red, 1, -2, 3)"), QStringLiteral("fakeShadow shadow [red] 1 -2 3 1"));
    // A gradient without one of its colours is nothing rather than a broken item.
    EXPECT_EQ(text("makeGradient(nocolor, blue)"), QStringLiteral("(none)"));
    // Unlike a gradient, a shadow is still made when its colour is absent.
    EXPECT_EQ(text("makeShadow(nocolor, 1, 2, 3)"), QStringLiteral("fakeShadow shadow [none] 1 2 3 1"));
    // Compares pointers: the constant must give back the very object the context holds.
    EXPECT_EQ(evaluate(QStringLiteral("MISSING_COLOR"), &context).toObject(), red);
    EXPECT_TRUE(evaluate(QStringLiteral("MISSING_GRADIENT"), &context).isNull());

    // Without a factory, makeColor() has nothing to build an item with and the result is null.
    // TearDown() clearing the factory a second time does no harm.
    KXLibraryItemFactory::setSharedFactory(nullptr);
    EXPECT_EQ(text("makeColor(1, 0.5, 0, 1)"), QStringLiteral("(none)"));
}

TEST_F(KXEvaluation, UnexpectedTreesAnswerNothing)
{
    // These trees are put together by hand and skip compilation, so evaluation meets shapes the
    // checks would have refused: an unknown tag, an unknown function, and names with no context to
    // look them up in.
    EXPECT_TRUE(KXNode::nodeWithTag(99)->evaluateInContext(&context).isNull());
    auto call = KXNode::nodeWithTag(KXTagFunctionCall, {}, {KXNode::nodeWithTag(KXTagFunctionName, QStringLiteral("nope"))});
    EXPECT_TRUE(call->evaluateInContext(&context).isNull());
    EXPECT_TRUE(KXNode::nodeWithTag(KXTagVariable, QStringLiteral("n"))->evaluateInContext(nullptr).isNull());
    EXPECT_TRUE(KXNode::nodeWithTag(KXTagConstant, QStringLiteral("MISSING_IMAGE"))->evaluateInContext(nullptr).isNull());
    // Operators with missing operands read them as 0 / false / empty.
    EXPECT_EQ(KXNode::nodeWithTag(KXTagMinus)->evaluateInContext(nullptr), Value(0.0));
}

TEST(KXEvaluator, OneShot)
{
    EXPECT_DOUBLE_EQ(KXEvaluator::evaluateExpression(QStringLiteral("2*PI")).toDouble(), 6.283185307);
    // The comma is read as a decimal separator here, but in `max(1,2)` below it separates two
    // arguments. With `;` between the arguments, `2,5` is again the number 2.5.
    EXPECT_EQ(KXEvaluator::evaluateExpression(QStringLiteral("1,5")), Value(1.5));
    EXPECT_EQ(KXEvaluator::evaluateExpression(QStringLiteral("max(1,2)")), Value(2.0));
    EXPECT_EQ(KXEvaluator::evaluateExpression(QStringLiteral("max(1;2,5)")), Value(2.5));
    // From here failures at different stages all end in a null Value: an unknown name, an
    // incomplete text, operands of mismatched types, and a constant without a value.
    EXPECT_TRUE(KXEvaluator::evaluateExpression(QStringLiteral("x + 1")).isNull());
    EXPECT_TRUE(KXEvaluator::evaluateExpression(QStringLiteral("1 +")).isNull());
    EXPECT_TRUE(KXEvaluator::evaluateExpression(QStringLiteral("1 + 'a'")).isNull());
    EXPECT_TRUE(KXEvaluator::evaluateExpression(QStringLiteral("MISSING_COLOR")).isNull());
    // With the second argument false, the comma is no longer accepted as a decimal separator.
    EXPECT_TRUE(KXEvaluator::evaluateExpression(QStringLiteral("1,5"), false).isNull());
    EXPECT_EQ(KXEvaluator::evaluateExpression(QStringLiteral("'a' + 'b'")), Value(QStringLiteral("ab")));
    // Nesting this deep must also end in a null answer.
    EXPECT_TRUE(KXEvaluator::evaluateExpression(QString(10000, QLatin1Char('(')) + QStringLiteral("1") + QString(10000, QLatin1Char(')'))).isNull());
}

TEST(KXNodeLiterals, StringFromFloat)
{
    // The digits are a maximum, and trailing zeros are dropped. Halves go to the even digit: 0.125
    // gives "0.12", 0.375 gives "0.38", and 2.5 with no digits gives "2". The double nearest 2.675
    // lies slightly below it, yet the answer is "2.68", so the rounding follows the short decimal
    // form. Negative values that round to zero keep their sign, as in "-0".
    const struct {
        double value;
        int digits;
        const char* text;
    } cases[] = {
        {2, 5, "2"},
        {0.5, 5, "0.5"},
        {1234567.25, 5, "1234567.25"},
        {0.1234567, 5, "0.12346"},
        {0.1 + 0.2, 5, "0.3"},
        {0.125, 2, "0.12"},
        {0.375, 2, "0.38"},
        {2.675, 2, "2.68"},
        {0.000004, 5, "0"},
        {0.000006, 5, "0.00001"},
        {-0.000004, 5, "-0"},
        {-0.0, 5, "-0"},
        {9.999996, 5, "10"},
        {1e20, 5, "100000000000000000000"},
        {1234567890123.45, 5, "1234567890123.45"},
        {-3.5, 0, "-4"},
        {2.5, 0, "2"},
        {1e-300, 5, "0"},
        {std::numeric_limits<double>::infinity(), 5, "inf"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(KXNode::stringFromFloat(c.value, c.digits), QString::fromUtf8(c.text)) << c.value;
}

TEST(KXNodeLiterals, ExpressionForType)
{
    // An item cannot be written as text, so even a present colour prints as MISSING_COLOR.
    auto colour = std::make_shared<kxtest::FakeItem>(QStringLiteral("c"));
    // Values without a literal of their own become small calculations: infinity is (1 / 0), 1e20
    // is 10000000000000 * 10000000, and 123456789.12345 is a whole part plus 12345 / 100000. A
    // string with both kinds of quote is cut into pieces, each quoted with the kind it does not
    // contain. An absent rectangle prints as zeros.
    const struct {
        int type;
        Value value;
        const char* text;
    } cases[] = {
        {KXTypeNumber, Value(0.1 + 0.2), "0.3"},
        {KXTypeNumber, Value(-3.0), "-3"},
        {KXTypeNumber, Value(std::numeric_limits<double>::infinity()), "(1 / 0)"},
        {KXTypeNumber, Value(-std::numeric_limits<double>::infinity()), "(-1 / 0)"},
        {KXTypeNumber, Value(std::nan("")), "(0 / 0)"},
        {KXTypeNumber, Value(1e20), "(1 * (10000000000000 * 10000000))"},
        {KXTypeNumber, Value(123456789.12345), "(123456789 + 12345 / 100000)"},
        {KXTypeString, Value(QStringLiteral("abc")), "'abc'"},
        {KXTypeString, Value(QStringLiteral("Don't")), "\"Don't\""},
        {KXTypeString, Value(QStringLiteral("'\"")), "(\"'\" + '\"')"},
        {KXTypeString, Value(QStringLiteral("a'b\"c")), "('a' + \"'b\" + '\"c')"},
        {KXTypeBoolean, Value(true), "true"},
        {KXTypeBoolean, Value(0), "false"},
        {KXTypeColor, Value(colour), "MISSING_COLOR"},
        {KXTypeGradient, Value(), "MISSING_GRADIENT"},
        {KXTypeShadow, Value(), "MISSING_SHADOW"},
        {KXTypeImage, Value(), "MISSING_IMAGE"},
        {KXTypePoint, Value(platform::Point{1.5, -2}), "makePoint(1.5, -2)"},
        {KXTypeRect, Value(), "makeRect(0, 0, 0, 0)"},
        {KXTypeRect, Value(platform::Rect(1, 2, 3, 4.000001)), "makeRect(1, 2, 3, 4)"},
        {KXTypeSize, Value(platform::Size{10, 0.25}), "makeSize(10, 0.25)"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(KXNode::expressionForType(c.type, c.value), QString::fromUtf8(c.text)) << c.type;
    // Types with no literal form give a null string.
    for (int type : {0, 1, 12, 99})
        EXPECT_TRUE(KXNode::expressionForType(type, Value(1.0)).isNull());
}

// Stricter than ==, which takes 0 and -0 as equal, and looser in one point, because it lets NaN
// match NaN.
bool sameNumber(double a, double b)
{
    return (std::isnan(a) && std::isnan(b)) || (a == b && std::signbit(a) == std::signbit(b));
}

// Every printed value scans, parses, checks and evaluates back to the value
// its text stands for, and printing that again gives the same text.
TEST(KXNodeLiterals, PrintedValuesScanBack)
{
    // Picked for the edges: both zeros, the neighbourhood of 2^52 and 2^53 where a double runs out
    // of fraction bits and then of odd integers, the largest and smallest positive doubles, and
    // the values that are not finite.
    std::vector<double> numbers = {0, -0.0, 1, -1, 0.5, 0.1 + 0.2, 1e-7, 123456789.12345, 99999999999999.9,
                                   12345678901234.5, 9007199254740993.0, 4503599627370495.5, 1e15, 1e20, 1e22, 1e23,
                                   -1.5e300, 1.7976931348623157e308, 5e-324, std::numeric_limits<double>::infinity(),
                                   -std::numeric_limits<double>::infinity(), std::nan("")};
    // The fixed seed gives the same numbers on each run, so a failure can be repeated.
    std::mt19937_64 random(12345);
    for (int i = 0; i < 3000; ++i) {
        // Ranges from -20 to 59. With a 53-bit integer scaled by 2^(exponent - 26), the values
        // stay below 2^7 at the low end and reach almost 2^86 at the high end.
        const int exponent = int(random() % 80) - 20;
        double v = std::ldexp(double(random() % (1ull << 53)), exponent - 26);
        if (random() % 2)
            v = -v;
        numbers.push_back(v);
        // Also adds the value rounded to five decimals, the precision in which numbers are
        // printed.
        numbers.push_back(std::round(v * 100000) / 100000);
    }
    for (double v : numbers) {
        const QString text = KXNode::expressionForType(KXTypeNumber, Value(v));
        // No context is needed, because printed numbers contain no names.
        const auto p = kxtest::compile(text, nullptr);
        ASSERT_TRUE(p.node) << text.toStdString() << ": " << p.error->message().toStdString();
        ASSERT_EQ(p.node->typeInContext(nullptr), KXTypeNumber);
        const double back = p.node->evaluateInContext(nullptr).toDouble();
        if (std::isfinite(v)) {
            // Printing keeps five decimals, so the value read back is held against this decimal
            // text and not against `v`: 0.1 + 0.2 must come back as 0.3.
            const QString decimal = KXNode::stringFromFloat(v, 5);
            EXPECT_TRUE(sameNumber(back, platform::parseDouble(decimal))) << text.toStdString() << " for " << decimal.toStdString();
            EXPECT_EQ(KXNode::stringFromFloat(back, 5), decimal) << text.toStdString();
            // Allows half a unit in the fifth decimal, plus a relative part for large values,
            // where neighbouring doubles lie further apart than that.
            EXPECT_NEAR(back, v, 0.5e-5 + std::fabs(v) * 1e-15) << text.toStdString();
        } else {
            EXPECT_TRUE(sameNumber(back, v)) << text.toStdString();
        }
    }

    // The last string switches quotes at each character, so no piece can hold more than one of
    // them. It prints as 1000 pieces joined by +, which must read back as one expression.
    const QString strings[] = {QString(), QStringLiteral("Don't"), QStringLiteral("say \"hi\""),
                               QStringLiteral("it's \"x\" ''\"\""), QStringLiteral("line\nbreak /* // */"),
                               QStringLiteral("\U0001F600 é"), QStringLiteral("'\"").repeated(500)};
    for (const QString& s : strings) {
        const QString text = KXNode::expressionForType(KXTypeString, Value(s));
        const auto p = kxtest::compile(text, nullptr);
        ASSERT_TRUE(p.node) << text.left(60).toStdString() << ": " << p.error->message().toStdString();
        EXPECT_EQ(p.node->evaluateInContext(nullptr).toString(), s) << text.left(60).toStdString();
    }
    // NUL cannot be carried by expression text; it is dropped, never a broken text.
    const QString withNul = QStringLiteral("a") + QChar(0) + QStringLiteral("b");
    EXPECT_EQ(kxtest::compile(KXNode::expressionForType(KXTypeString, Value(withNul)), nullptr)
                  .node->evaluateInContext(nullptr),
              Value(QStringLiteral("ab")));

    const struct {
        int type;
        Value value;
    } others[] = {{KXTypeBoolean, Value(true)},
                  {KXTypeBoolean, Value(false)},
                  {KXTypePoint, Value(platform::Point{-1e20, 0.25})},
                  {KXTypeRect, Value(platform::Rect(1, -2, std::numeric_limits<double>::infinity(), 123456789012.5))},
                  {KXTypeSize, Value(platform::Size{std::nan(""), 3})}};
    for (const auto& o : others) {
        const QString text = KXNode::expressionForType(o.type, o.value);
        const auto p = kxtest::compile(text, nullptr);
        ASSERT_TRUE(p.node) << text.toStdString();
        EXPECT_EQ(p.node->typeInContext(nullptr), o.type);
        // Compares texts and not values because one of the sizes contains NaN, which would not
        // equal itself.
        EXPECT_EQ(KXNode::expressionForType(o.type, p.node->evaluateInContext(nullptr)), text);
    }
}

// A printed literal put in place of a variable keeps the meaning of the
// surrounding expression.
TEST(KXNodeLiterals, PrintedValuesSubstituteSafely)
{
    const double inf = std::numeric_limits<double>::infinity();
    // Shows why the quotient is printed in parentheses: 2 / (1 / 0) is 0, while 2 / 1 / 0 would be
    // infinite.
    EXPECT_EQ(evaluate(QStringLiteral("2 / ") + KXNode::expressionForType(KXTypeNumber, Value(inf)), nullptr), Value(0.0));
    EXPECT_EQ(evaluate(QStringLiteral("2 - ") + KXNode::expressionForType(KXTypeNumber, Value(-3.0)), nullptr), Value(5.0));
    // The outer parentheses matter again: without them the division would apply to the leading 1
    // only, giving 1e20 instead of 1e-20.
    EXPECT_EQ(evaluate(QStringLiteral("1 / ") + KXNode::expressionForType(KXTypeNumber, Value(1e20)), nullptr), Value(1e-20));
    // This string has both kinds of quote and so prints as a sum. Without the parentheses around
    // it, `.length` would belong to the last piece alone.
    EXPECT_EQ(evaluate(KXNode::expressionForType(KXTypeString, Value(QStringLiteral("a'\""))) + QStringLiteral(".length"), nullptr),
              Value(3.0));
}

} // namespace
