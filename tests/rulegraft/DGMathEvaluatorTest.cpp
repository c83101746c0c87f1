// The math evaluator: folding, the simplification identities, the rule
// builders for target languages and the condition builders; the folding
// rows checked against Python's math module on random operands.
#include "rulegraft/core/DGConversion.h"
#include "rulegraft/math/DGMathEvaluator.h"

#include "support/TestSupport.h"

#include <bit>
#include <cmath>
#include <limits>
#include <map>
#include <random>
#include <string_view>
#include <thread>

#include <gtest/gtest.h>

// Named: the test files are compiled together in batches.
namespace dgmathtest {

// Within this namespace the name hides the C library's nan function. As a leaf it equals another
// NaN leaf under DGTree::equal, which is why cases can expect it, whereas the IsEqual rule follows
// the arithmetic and folds NaN = NaN to false.
const double nan = std::numeric_limits<double>::quiet_NaN();
const double inf = std::numeric_limits<double>::infinity();

// Leaves made this way can be shared: the folding test expects the same object for 1 on every
// call. Nothing here should count on two calls giving separate objects.
DGTreeRef n(double v) { return DGNumberWithReal(v); }
// Goes through initWithReal so that the leaf carries its own precision and forceFloat. The
// attribute tests use it to see which operand's settings survive a fold.
DGTreeRef n(double v, std::uint64_t precision, bool forceFloat = false)
{
    DGNumberAttributes attributes;
    attributes.precision = precision;
    attributes.forceFloat = forceFloat;
    return DGNumber::initWithReal(v, attributes);
}
DGTreeRef node(QStringView type, std::initializer_list<DGNodeEntry> entries = {})
{
    return DGNode::createWithChildren(type, entries);
}
// A variable: no rule folds it.
DGTreeRef var(const char* name) { return node(u"Variable", {{"name", DGConvertToTree(name)}}); }
// Builders that differ in their keys alone. The rules look operands up by key, so a comparison or
// sum needs left and right, while minimum, maximum and the two-argument arc tangent need first and
// second.
DGTreeRef lr(QStringView type, DGTreeRef l, DGTreeRef r) { return node(type, {{"left", l}, {"right", r}}); }
DGTreeRef fs(QStringView type, DGTreeRef a, DGTreeRef b) { return node(type, {{"first", a}, {"second", b}}); }
// The key can be given because some one-operand nodes do not use value: the exponential takes
// exponent, StaticMath takes expression, and the angle nodes tell the unit by the key itself,
// degrees or radians.
DGTreeRef one(QStringView type, DGTreeRef v, const char* key = "value") { return node(type, {{key, v}}); }
DGTreeRef paren(DGTreeRef e) { return node(u"Parentheses", {{"expression", e}}); }
DGTreeRef point(DGTreeRef x, DGTreeRef y) { return node(u"Point", {{"x", x}, {"y", y}}); }

// Accepts null, so a failure message can print a result that is absent without a check at each
// place.
std::string text(const DGTree* tree) { return tree ? tree->description().toStdString() : "(none)"; }

// One evaluation: the input and what it gives (none: the very same tree).
struct Case {
    const char* name;
    // A mask of two bits: 1 turns π and e into numbers, 2 leaves products and quotients of numbers
    // as they stand and drops some identities with them.
    std::uint64_t options;
    DGTreeRef input;
    DGTreeRef expected;
};

// Runs each case through an evaluator for its options. A case without an expected tree demands the
// input object itself, which is stricter than equality: a rule that rebuilt an equal tree would
// fail it.
void expectCases(const std::vector<Case>& cases)
{
    std::map<std::uint64_t, std::shared_ptr<DGMathEvaluator>> evaluators;
    for (const Case& c : cases) {
        // Looking up a new option value inserts a null pointer, and the reference lets the
        // evaluator made below land in the map. Later cases with the same options then run on an
        // evaluator that has already been used, as it would be in practice.
        auto& evaluator = evaluators[c.options];
        if (!evaluator)
            evaluator = DGMathEvaluator::evaluatorWithOptions(c.options);
        const DGTreeRef result = evaluator->evaluate(c.input);
        if (!c.expected)
            EXPECT_EQ(result.get(), c.input.get()) << c.name << ": " << text(result);
        else
            EXPECT_TRUE(DGTree::equal(result, c.expected))
                << c.name << ": " << text(result) << " instead of " << text(c.expected);
    }
}

// Rounding goes away from zero at a half, so -2.5 gives -3. Minimum takes the first operand if it
// is less, otherwise the second, and maximum takes the second if it is greater, otherwise the
// first. Comparisons with NaN are false, so min(NaN, 1) is 1 but min(1, NaN) is NaN, and for the
// maximum it is the other way round.
TEST(DGMathEvaluator, Folding)
{
    // Stands for an operand that cannot be folded, to show that a rule leaves the node alone. In
    // the arc tangent case, the inner 1.570796326795 is about 1e-13 above π/2; turning it into
    // degrees multiplies that error by about 57, hence the 90.000000000006 instead of 90.
    const DGTreeRef a = var("a");
    expectCases({
        {"2 + 3", 0, lr(u"Plus", n(2), n(3)), n(5)},
        {"1 / 0", 0, lr(u"Divide", n(1), n(0)), n(inf)},
        {"0 / 0", 0, lr(u"Divide", n(0), n(0)), n(nan)},
        {"2 × 3", 0, lr(u"Multiply", n(2), n(3)), n(6)},
        {"kept 2 × 3", 2, lr(u"Multiply", n(2), n(3)), nullptr},
        {"kept 6 / 3", 2, lr(u"Divide", n(6), n(3)), nullptr},
        {"2 + 3 with products kept", 2, lr(u"Plus", n(2), n(3)), n(5)},
        {"nested in one pass", 0, lr(u"Plus", n(1), lr(u"Multiply", n(2), n(3))), n(7)},
        {"round -2.5", 0, one(u"Round", n(-2.5)), n(-3)},
        {"round 2.5", 0, one(u"Round", n(2.5)), n(3)},
        {"frac -1.25", 0, one(u"Fractional", n(-1.25)), n(-0.25)},
        {"-7 % 3", 0, lr(u"Remainder", n(-7), n(3)), n(-1)},
        {"min(NaN, 1)", 0, fs(u"Minimum", n(nan), n(1)), n(1)},
        {"min(1, NaN)", 0, fs(u"Minimum", n(1), n(nan)), n(nan)},
        {"max(NaN, 1)", 0, fs(u"Maximum", n(nan), n(1)), n(nan)},
        {"max(1, NaN)", 0, fs(u"Maximum", n(1), n(nan)), n(1)},
        {"|-3|", 0, one(u"Absolute", n(-3)), n(3)},
        {"fastFloor", 0, one(u"FloorAutoresizing", n(-1.5)), n(-2)},
        {"atan2", 0, fs(u"ArcTangent", n(1), n(0)), n(1.570796326795)},
        // The grid rounding of the inner result is carried into the conversion.
        {"atan2 in degrees", 0, one(u"AngleOutput", fs(u"ArcTangent", n(1), n(0)), "radians"), n(90.000000000006)},
        {"degrees kept", 0, one(u"AngleOutput", n(45), "degrees"), n(45)},
        {"radians kept", 0, one(u"AngleInput", n(2), "radians"), n(2)},
        {"sin 90°", 0, one(u"Sine", one(u"AngleInput", n(90), "degrees")), n(1)},
        {"ln 0", 0, one(u"LogarithmNatural", n(0)), n(-inf)},
        {"√-1", 0, one(u"SquareRoot", n(-1)), n(nan)},
        {"e^0", 0, one(u"PowerNatural", n(0), "exponent"), n(1)},
        {"2^10", 0, node(u"Power", {{"base", n(2)}, {"exponent", n(10)}}), n(1024)},
        {"hypot", 0, node(u"Pythagoras", {{"x", n(3)}, {"y", n(4)}}), n(5)},
        {"1 < a + 1", 0, lr(u"Less", n(1), lr(u"Plus", a, n(1))), nullptr},
        {"1 ≤ 1", 0, lr(u"LessOrEqual", n(1), n(1)), DGTrueTree()},
        {"2 > 3", 0, lr(u"More", n(2), n(3)), DGFalseTree()},
        // Exact, unlike tree equality (within 1e-13).
        {"exact =", 0, lr(u"IsEqual", DGNumber::initWithReal(0.1), DGNumber::initWithReal(0.1 + 1e-15)),
         DGFalseTree()},
        {"exact ≠", 0, lr(u"IsNotEqual", DGNumber::initWithReal(0.1), DGNumber::initWithReal(0.1 + 1e-15)),
         DGTrueTree()},
        {"NaN = NaN", 0, lr(u"IsEqual", n(nan), n(nan)), DGFalseTree()},
        {"¬true", 0, one(u"Not", DGTrueTree()), DGFalseTree()},
        {"true ∧ false", 0, lr(u"And", DGTrueTree(), DGFalseTree()), DGFalseTree()},
        {"true ∨ false", 0, lr(u"Or", DGTrueTree(), DGFalseTree()), DGTrueTree()},
        {"not of a number", 0, one(u"Not", n(1)), nullptr},
        {"branch true", 0,
         node(u"Branch", {{"condition", DGTrueTree()}, {"true", n(4)}, {"false", n(5)}}), n(4)},
        {"branch false without false", 0, node(u"Branch", {{"condition", DGFalseTree()}, {"true", n(4)}}),
         DGNullTree()},
        {"branch on a variable", 0, node(u"Branch", {{"condition", a}, {"true", n(4)}, {"false", n(5)}}), nullptr},
        {"branch condition folded first", 0,
         node(u"Branch", {{"condition", lr(u"Less", n(1), n(2))}, {"true", lr(u"Plus", n(1), n(1))}}), n(2)},
        {"static math", 0, one(u"StaticMath", lr(u"Plus", n(1), n(2)), "expression"), n(3)},
        {"static math around a variable", 0, one(u"StaticMath", a, "expression"), a},
    });

    // The shared 1 leaf, not a copy of it.
    const DGTreeRef sine = DGMathEvaluator::evaluatorWithOptions(0)->evaluate(
        one(u"Sine", one(u"AngleInput", n(90), "degrees")));
    EXPECT_EQ(sine.get(), DGNumberWithReal(1).get());
    // A null tree goes in and comes out as null, so callers may evaluate an optional child without
    // testing it first.
    EXPECT_EQ(DGMathEvaluator::evaluatorWithOptions(0)->evaluate(nullptr).get(), nullptr);
}

// A folded number replaces its operands, so what they said about printing has to move to the
// result or it is lost.
TEST(DGMathEvaluator, FoldedNumbersCarryTheOperandsAttributes)
{
    const auto evaluator = DGMathEvaluator::evaluatorWithOptions(0);
    // Gives the attributes of the folded result. ASSERT macros cannot be used in a lambda that
    // returns a value, so a result that is no number is recorded as a failure and default
    // attributes are returned, which avoids reading through a null pointer.
    auto attributesOf = [&](DGTreeRef tree) {
        const DGTreeRef result = evaluator->evaluate(tree);
        EXPECT_TRUE(result && result->asNumber()) << text(result);
        return result && result->asNumber() ? result->asNumber()->attributes() : DGNumberAttributes{};
    };
    const DGNumberAttributes negated = attributesOf(one(u"UnaryMinus", n(1.5, 2)));
    EXPECT_EQ(negated.precision, 2u);
    EXPECT_FALSE(negated.forceFloat);
    // Precisions 2 and 4 give 2. The forceFloat flag is set on the right operand alone and still
    // reaches the sum, so one operand is enough.
    const DGNumberAttributes sum = attributesOf(lr(u"Plus", n(1, 2), n(2, 4, true)));
    EXPECT_EQ(sum.precision, 2u);
    EXPECT_TRUE(sum.forceFloat);
    // The same with the flag on the left. Together with the sum above this shows that the side
    // does not matter. The precision 4 holds against a right operand that has the default one.
    EXPECT_TRUE(attributesOf(lr(u"Minus", n(1, 4, true), n(2))).forceFloat);
    EXPECT_EQ(attributesOf(lr(u"Minus", n(1, 4, true), n(2))).precision, 4u);
    // A number under a user-literal annotation keeps its own attributes.
    EXPECT_EQ(attributesOf(one(u"UserLiteral", n(3, 7))).precision, 7u);
}

// Identities apply where one operand stays symbolic. With products kept, 0 + a, 1 × a, a − a and a
// / a stay as written, while a + 0, a × -1 and a − -b are still rewritten, so the two sides of an
// operator are not treated alike.
TEST(DGMathEvaluator, Simplification)
{
    const DGTreeRef a = var("a");
    const DGTreeRef b = var("b");
    // Negation is pulled outwards or absorbed: a × -2 becomes -(a × 2), -a + b becomes b − a, and
    // two negated factors lose both signs.
    const DGTreeRef minus = one(u"UnaryMinus", a);
    // Points count as equal within a millionth: x at 1 and 1.0000001 differ by 1e-7 and give false
    // for "not equal", y at 2 and 2.00001 differ by 1e-5 and give true. A point with a symbolic
    // coordinate gives true as well, since it is not known to be equal.
    expectCases({
        {"0 + a", 0, lr(u"Plus", n(0), a), a},
        {"0 + a with products kept", 2, lr(u"Plus", n(0), a), nullptr},
        {"a + 0 with products kept", 2, lr(u"Plus", a, n(0)), a},
        {"a + -2", 0, lr(u"Plus", a, n(-2)), lr(u"Minus", a, n(2))},
        {"-a + b", 0, lr(u"Plus", minus, b), lr(u"Minus", b, a)},
        {"a − a built apart", 0, lr(u"Minus", var("a"), var("a")), n(0)},
        {"a − a with products kept", 2, lr(u"Minus", var("a"), var("a")), nullptr},
        {"a − b", 0, lr(u"Minus", a, b), nullptr},
        {"0 − a", 0, lr(u"Minus", n(0), a), minus},
        {"a − -b", 2, lr(u"Minus", a, one(u"UnaryMinus", b)), lr(u"Plus", a, b)},
        {"a × -2", 0, lr(u"Multiply", a, n(-2)), one(u"UnaryMinus", lr(u"Multiply", a, n(2)))},
        {"a × -1", 0, lr(u"Multiply", a, n(-1)), minus},
        {"a × -1 with products kept", 2, lr(u"Multiply", a, n(-1)), minus},
        {"-a × -b", 0, lr(u"Multiply", minus, one(u"UnaryMinus", b)), lr(u"Multiply", a, b)},
        {"1 × a", 0, lr(u"Multiply", n(1), a), a},
        {"1 × a with products kept", 2, lr(u"Multiply", n(1), a), nullptr},
        {"(a + 1) × 1", 0, lr(u"Multiply", paren(lr(u"Plus", a, n(1))), n(1)), lr(u"Plus", a, n(1))},
        {"a × 1/b", 0, lr(u"Multiply", a, lr(u"DivideByFloat", n(1), b)), lr(u"Divide", a, b)},
        {"a / (1/b)", 0, lr(u"Divide", a, lr(u"Divide", n(1), b)), lr(u"Multiply", a, b)},
        {"a / 1 by float", 0, lr(u"DivideByFloat", a, n(1)), a},
        {"a / a", 0, lr(u"Divide", a, a), n(1)},
        {"0 / a", 0, lr(u"DivideByFloat", n(0), a), n(0)},
        {"a / a with products kept", 2, lr(u"Divide", a, a), nullptr},
        {"(5)", 0, paren(n(5)), n(5)},
        {"(a)", 0, paren(a), nullptr},
        {"user literal", 0, one(u"UserLiteral", n(3)), n(3)},
        {"--a", 0, one(u"UnaryMinus", minus), a},
        {"-0 of a folded zero", 0, one(u"UnaryMinus", lr(u"Minus", a, a)), n(0)},
        {"points within a millionth", 0, lr(u"IsNotEqual", point(n(1), n(2)), point(n(1.0000001), n(2))),
         DGFalseTree()},
        {"points apart in y", 0, lr(u"IsNotEqual", point(n(1), n(2)), point(n(1), n(2.00001))), DGTrueTree()},
        {"point with a variable x", 0, lr(u"IsNotEqual", point(a, n(2)), point(n(1), n(2))), DGTrueTree()},
        {"π", 1, node(u"Pi"), n(3.14159265359)},
        {"e", 1, node(u"E"), n(2.718281828459)},
        {"π symbolic", 0, node(u"Pi"), nullptr},
        {"e symbolic", 2, node(u"E"), nullptr},
        {"2π", 1, lr(u"Multiply", n(2), node(u"Pi")), n(6.28318530718)},
    });
}

// Rules are tried in list order, so the order of the labels is part of the behaviour. The test
// pins positions and not just presence, and a rule added or moved in the evaluator means updating
// the indices here.
TEST(DGMathEvaluator, OptionsAndRuleOrder)
{
    // The four values are all the combinations of the two option bits.
    for (std::uint64_t options : {0u, 1u, 2u, 3u}) {
        const auto evaluator = DGMathEvaluator::evaluatorWithOptions(options);
        EXPECT_EQ(evaluator->options(), options);
        // An empty mask is not an option that is set, whatever the evaluator's options are.
        EXPECT_FALSE(evaluator->hasOption(0));
        // A mask of several bits asks for all of them: 3 holds for options 3 but not for 1 or 2,
        // which have one of the two bits.
        EXPECT_EQ(evaluator->hasOption(3), options == 3);
        EXPECT_EQ(evaluator->hasOption(DGMathEvaluatorOptionKeepProducts), (options & 2) != 0);

        QStringList labels;
        for (const DGRulePtr& rule : evaluator->rules())
            labels.append(rule->labelText());
        // Adds the whole list of labels to any failure in this round of the loop, so a shifted
        // index can be traced to the rule that moved.
        SCOPED_TRACE(labels.join(u" | ").toStdString());
        const bool keep = options & 2;
        // The folding rules first, in their table's order.
        EXPECT_EQ(labels.value(0), u"Math: -x");
        // The folding table has 41 rules, at 0 to 40, and the branch rule is the last. Keeping
        // products leaves out the product and the quotient, which moves it to 38 and the first
        // identity from 41 to 39.
        EXPECT_EQ(labels.indexOf(u"Math: x ? true : false"), keep ? 38 : 40);
        EXPECT_EQ(labels.contains(u"Math: x × y"), !keep);
        EXPECT_EQ(labels.contains(u"Math: x / y"), !keep);
        // Then the identities: constants first, the two labelled without prefix.
        EXPECT_EQ(labels.value(keep ? 39 : 41), options & 1 ? u"Math: π" : u"Discard User Literal Annotations (Math)");
        EXPECT_TRUE(labels.contains(u"Unwrap Number From Parentheses"));
        // Matches the simplification cases: with products kept, zero on the left of a sum stays,
        // while zero on the right is still dropped.
        EXPECT_EQ(labels.contains(u"Math: 0 + x"), !keep);
        EXPECT_TRUE(labels.contains(u"Math: x + 0"));
        // The last two places are fixed from the end of the list, because the number of identities
        // before them varies with the options.
        EXPECT_EQ(labels.indexOf(u"Math: point1 != point2"), labels.size() - 2);
        EXPECT_EQ(labels.value(labels.size() - 1), u"Math: Unwrap Math");
    }

    // Rules added by a caller are labelled and kept in order.
    const auto evaluator = DGMathEvaluator::evaluatorWithOptions(0);
    const qsizetype before = evaluator->rules().size();
    // matchReplace does two things: it appends the rule to this evaluator and returns it. The
    // label gets the "Math: " prefix on the way.
    const DGRulePtr added = evaluator->matchReplace(node(u"Zero"), n(0), QStringLiteral("zero"));
    // A null rule is ignored, so the count below grows by one for matchReplace alone.
    evaluator->addRule(nullptr);
    ASSERT_EQ(evaluator->rules().size(), before + 1);
    EXPECT_EQ(evaluator->rules().last().get(), added.get());
    EXPECT_EQ(added->labelText(), u"Math: zero");
}

// The builders turn a plain function on doubles into a rule. The rules are run in a rewriter of
// their own, so the evaluator's built-in rules cannot produce or disturb the results.
TEST(DGMathEvaluator, HandleRulesAndFoldingBuilders)
{
    const auto evaluator = DGMathEvaluator::evaluatorWithOptions(0);
    const DGRulePtr half = evaluator->matchNodeSingleKey(u"Half", DGKey("of"), [](double v) { return v / 2; },
                                                         QStringLiteral("x / 2"));
    // The function receives the operands in the order of the two keys, not in the order the node
    // stores them.
    const DGRulePtr mean = evaluator->matchNodeFirstKeySecondKey(
        u"Mean", DGKey("a"), DGKey("b"), [](double a, double b) { return (a + b) / 2; }, QStringLiteral("mean"));
    // A handler sees the whole node and builds any tree it likes. This one returns an empty
    // reference, to show what the rewriter makes of it.
    const DGRulePtr nothing =
        evaluator->matchHandle(node(u"Nothing"), [](const DGNode*) { return DGTreeRef(); }, QStringLiteral("nil"));
    EXPECT_EQ(half->labelText(), u"Math: x / 2");
    const auto rewriter = DGRewriter::rewriterWithRules({half, mean, nothing});
    EXPECT_TRUE(DGTree::equal(rewriter->transformTree(one(u"Half", n(3, 1), "of")), n(1.5)));
    // The same attribute rule holds for folds made by a builder: the operand's precision 1 is
    // found on the result.
    EXPECT_EQ(rewriter->transformTree(one(u"Half", n(3, 1), "of"))->asNumber()->attributes().precision, 1u);
    EXPECT_TRUE(DGTree::equal(rewriter->transformTree(node(u"Mean", {{"a", n(1)}, {"b", n(2)}})), n(1.5)));
    // Other keys are not looked at; an operand that is no number is not folded.
    EXPECT_TRUE(DGTree::equal(rewriter->transformTree(node(u"Mean", {{"a", n(1)}, {"b", n(2)}, {"c", var("c")}})),
                              n(1.5)));
    // One symbolic operand is enough to stop the fold, and the node then comes back as the same
    // object and not as a copy.
    const DGTreeRef unfolded = node(u"Mean", {{"a", n(1)}, {"b", var("b")}});
    EXPECT_EQ(rewriter->transformTree(unfolded).get(), unfolded.get());
    // A handler's none becomes the null leaf.
    EXPECT_EQ(rewriter->transformTree(node(u"Nothing")).get(), DGNullTree().get());
}

// For target languages where dividing two integers drops the fraction. A quotient whose operands
// both look like possible integers becomes a DivideByFloat with the divisor cast, so 1 / (2) turns
// into 1 divided by CastToNumber of (2).
TEST(DGMathEvaluator, DivisionRule)
{
    const DGRulePtr rule =
        DGMathEvaluator::ruleForDivisionWithPossibleIntegerPatterns({DGMetaTree(DGTreeClass::Number())});
    const auto rewriter = DGRewriter::rewriterWithRules({rule});
    const DGTreeRef result = rewriter->transformTree(lr(u"Divide", n(1), paren(n(2))));
    // The parentheses were looked through for matching only; they are kept inside the cast.
    const DGTreeRef expected = lr(u"DivideByFloat", n(1), one(u"CastToNumber", paren(n(2)), "expression"));
    EXPECT_TRUE(DGTree::equal(result, expected)) << text(result);
    ASSERT_TRUE(result && result->asNode());
    // The pairs are checked by position and not by key, since the equality above is no proof of
    // how the entries are ordered.
    EXPECT_EQ(result->asNode()->pairAt(0).key.string(), u"left");
    EXPECT_EQ(result->asNode()->pairAt(1).key.string(), u"right");

    // Three quotients that must stay: one with a symbolic divisor, one with a symbolic dividend in
    // brackets, and one whose number sits in two pairs of brackets. The rule looks through a
    // single pair and no deeper.
    for (const DGTreeRef& kept : {lr(u"Divide", n(1), var("a")), lr(u"Divide", paren(var("a")), n(2)),
                                  lr(u"Divide", paren(paren(n(1))), n(2))})
        EXPECT_EQ(rewriter->transformTree(kept).get(), kept.get()) << text(kept);
}

// The rule adds brackets so that a tree printed as infix text reads back with the same structure.
TEST(DGMathEvaluator, PrecedenceRule)
{
    const DGTreeRef a = var("a"), b = var("b"), c = var("c");
    // A higher number binds more tightly. Multiply at 8 over Plus at 7 means a sum inside a
    // product needs brackets and a product inside a sum does not. The second list names operators
    // that may be regrouped, so an equal operand on their right stays bare.
    const auto rewriter = DGRewriter::rewriterWithRules({DGMathEvaluator::ruleForResolvingPrecedences(
        {{QStringLiteral("Plus"), 7}, {QStringLiteral("Minus"), 7}, {QStringLiteral("Multiply"), 8},
         {QStringLiteral("Branch"), 1}, {QStringLiteral("Or"), 2}, {QStringLiteral("And"), 3}},
        {QStringLiteral("Plus"), QStringLiteral("Multiply")})});
    struct PrecedenceCase {
        const char* name;
        DGTreeRef input;
        // The outer operator decides for equal precedence on the right: a − (b − c) needs
        // brackets, a + (b − c) does not, because Plus is in the list of regroupable operators and
        // Minus is not. An And directly under an Or is bracketed even though it binds more
        // tightly.
        DGTreeRef expected; // none: unchanged
    };
    // Operators without a precedence, such as Remainder here, are left alone, and an operand
    // already in Parentheses gets no second pair.
    const std::vector<PrecedenceCase> cases = {
        {"sum in a product", lr(u"Multiply", lr(u"Plus", a, b), c), lr(u"Multiply", paren(lr(u"Plus", a, b)), c)},
        {"right difference", lr(u"Minus", a, lr(u"Minus", b, c)), lr(u"Minus", a, paren(lr(u"Minus", b, c)))},
        {"left difference", lr(u"Minus", lr(u"Minus", a, b), c), nullptr},
        {"right sum", lr(u"Plus", a, lr(u"Plus", b, c)), nullptr},
        {"right difference under a sum", lr(u"Plus", a, lr(u"Minus", b, c)), nullptr},
        {"product in a sum", lr(u"Plus", lr(u"Multiply", a, b), c), nullptr},
        {"and in or", lr(u"Or", lr(u"And", a, b), c), lr(u"Or", paren(lr(u"And", a, b)), c)},
        {"branch in branch", node(u"Branch", {{"condition", a}, {"true", node(u"Branch", {{"condition", b}})}}),
         node(u"Branch", {{"condition", a}, {"true", paren(node(u"Branch", {{"condition", b}}))}})},
        {"unlisted operand", lr(u"Multiply", lr(u"Remainder", a, b), c), nullptr},
        {"already bracketed", lr(u"Multiply", paren(lr(u"Plus", a, b)), c), nullptr},
    };
    for (const PrecedenceCase& pc : cases) {
        const DGTreeRef result = rewriter->transformTree(pc.input);
        if (!pc.expected)
            EXPECT_EQ(result.get(), pc.input.get()) << pc.name << ": " << text(result);
        else
            EXPECT_TRUE(DGTree::equal(result, pc.expected)) << pc.name << ": " << text(result);
    }
    // Bottom-up over a deep nest, once each level.
    const DGTreeRef nested = lr(u"Multiply", lr(u"Minus", a, lr(u"Minus", b, c)), c);
    EXPECT_TRUE(DGTree::equal(rewriter->transformTree(nested),
                              lr(u"Multiply", paren(lr(u"Minus", a, paren(lr(u"Minus", b, c)))), c)));
}

// The checks are plain functions of a tree and its bindings, so they are called directly with null
// for whatever they do not look at, and only at the end placed inside a rule.
TEST(DGMathEvaluator, ConditionBuilders)
{
    const DGRuleCheck yes = [](const DGTree*, const DGRuleBindingsPtr&) { return true; };
    const DGRuleCheck no = [](const DGTree*, const DGRuleBindingsPtr&) { return false; };
    // Counts the calls of the check below. It tells whether a combination went on after the
    // outcome was settled, which its result alone would not reveal.
    int asked = 0;
    const DGRuleCheck counted = [&](const DGTree*, const DGRuleBindingsPtr&) {
        ++asked;
        return true;
    };
    const DGRuleBindingsPtr none;
    // With nothing to test, "all" holds and "any" does not, the usual values for empty lists.
    EXPECT_TRUE(DGCheckAll({})(nullptr, none));
    EXPECT_FALSE(DGCheckAny({})(nullptr, none));
    EXPECT_FALSE(DGCheckNot(yes)(nullptr, none));
    EXPECT_TRUE(DGCheckNot(no)(nullptr, none));
    EXPECT_FALSE(DGCheckAll({yes, no, counted})(nullptr, none));
    EXPECT_TRUE(DGCheckAny({no, yes, counted})(nullptr, none));
    EXPECT_EQ(asked, 0); // both stopped at the deciding check
    // Here the first check settles nothing, so the second one has to run and the count rises to
    // one.
    EXPECT_TRUE(DGCheckAll({yes, counted})(nullptr, none));
    EXPECT_EQ(asked, 1);
    // An absent check in the list counts as failed. Calling an empty std::function would throw
    // instead.
    EXPECT_FALSE(DGCheckAll({yes, nullptr})(nullptr, none));

    // Two kinds of binding: a sequence of three children, two of them variables, and a single
    // leaf. The checks below treat them differently when matching and when counting.
    auto bindings = std::make_shared<DGRuleBindings>();
    bindings->insert(QStringLiteral("list"), DGSequence::createWithChildren({var("a"), n(1), var("b")}));
    bindings->insert(QStringLiteral("one"), n(4));
    // Without a name entry the pattern fits any Variable node, so it matches both a and b.
    const DGTreeRef variable = node(u"Variable");
    EXPECT_TRUE(DGCheckBindingMatchesPattern(QStringLiteral("one"), DGMetaTree(DGTreeClass::Number()))(nullptr,
                                                                                                       bindings));
    // The binding is matched as a whole: a sequence is not a number, even though it contains one.
    EXPECT_FALSE(DGCheckBindingMatchesPattern(QStringLiteral("list"), DGMetaTree(DGTreeClass::Number()))(nullptr,
                                                                                                        bindings));
    // A name that was not bound is matched like an absent tree, so a pattern for none accepts it.
    // This allows a rule to ask whether an optional part was left out.
    EXPECT_TRUE(DGCheckBindingMatchesPattern(QStringLiteral("unbound"), DGTreeRef::retain(DGPatternNone()))(nullptr,
                                                                                                           bindings));
    // Two of the three children match, so a demand for 2 is met and one for 3 is not.
    EXPECT_TRUE(DGCheckBindingContainsPattern(QStringLiteral("list"), 2, variable)(nullptr, bindings));
    EXPECT_FALSE(DGCheckBindingContainsPattern(QStringLiteral("list"), 3, variable)(nullptr, bindings));
    EXPECT_FALSE(DGCheckBindingContainsPattern(QStringLiteral("unbound"), 1, variable)(nullptr, bindings));
    std::vector<std::uint64_t> counts;
    // Notes the number it is given and accepts anything above zero, so both the count and the way
    // its answer is passed on can be checked.
    const auto record = [&](std::uint64_t count) {
        counts.push_back(count);
        return count > 0;
    };
    EXPECT_TRUE(DGCheckBindingCount(QStringLiteral("list"), record)(nullptr, bindings));
    EXPECT_TRUE(DGCheckBindingCount(QStringLiteral("one"), record)(nullptr, bindings));
    EXPECT_FALSE(DGCheckBindingCount(QStringLiteral("unbound"), record)(nullptr, bindings));
    // The sequence counts its children, a single tree counts as 1 and an unbound name as 0. In the
    // last case the function is still asked and makes the decision itself.
    EXPECT_EQ(counts, (std::vector<std::uint64_t>{3, 1, 0}));

    // In a guarded rule: a sum is doubled only when its left operand is a number.
    const DGRulePtr rule = DGRule::matchCheckReplace(
        lr(u"Plus", DGPattern::bindingNamed(QStringLiteral("l")), DGPattern::bindingNamed(QStringLiteral("r"))),
        DGCheckBindingMatchesPattern(QStringLiteral("l"), DGMetaTree(DGTreeClass::Number())), node(u"Done"));
    // The pattern alone would take both sums below. It is the check on the left operand that
    // accepts 1 + a and turns away a + 1.
    const auto rewriter = DGRewriter::rewriterWithRules({rule});
    EXPECT_TRUE(DGTree::equal(rewriter->transformTree(lr(u"Plus", n(1), var("a"))), node(u"Done")));
    const DGTreeRef kept = lr(u"Plus", var("a"), n(1));
    EXPECT_EQ(rewriter->transformTree(kept).get(), kept.get());
}

// Four threads use one evaluator at once. The threads write down their outcomes and the main
// thread makes the assertions after joining them.
TEST(DGMathEvaluator, SharedEvaluatorFromSeveralThreads)
{
    // The accessor returns a reference to a shared pointer, and its address is stored here. The
    // comparison after the join then shows that all threads were given the same evaluator.
    const std::shared_ptr<DGMathEvaluator>* seen[4] = {};
    // Each thread writes its own element and the main thread reads them after the join, so no lock
    // is needed. An element stays false unless its thread got to the end.
    bool right[4] = {};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        // The loop variable t is captured by value because it goes on changing while the thread
        // runs. The two arrays outlive the threads, as these are joined below.
        threads.emplace_back([t, &seen, &right] {
            const auto& shared = DGMathEvaluator::sharedKeepingProducts();
            seen[t] = &shared;
            bool ok = true;
            for (int i = 0; i < 200; ++i) {
                // Folds in two steps: with t = 2 and i = 3 the inner difference is 2.5 and the sum
                // 4.5, which is t + i − 0.5.
                const DGTreeRef sum = lr(u"Plus", n(t), lr(u"Minus", n(i), n(0.5)));
                // Kept: no identity applies to a product of numbers above 1.
                const DGTreeRef product = lr(u"Multiply", n(t + 2), n(i + 2));
                ok = ok && DGTree::equal(shared->evaluate(sum), n(t + i - 0.5));
                // Identity and not equality: under this option a product of two numbers has to
                // come back untouched. The factors start at 2, so the rules for 0 and 1 have
                // nothing to match.
                ok = ok && shared->evaluate(product).get() == product.get();
            }
            right[t] = ok;
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    for (int t = 0; t < 4; ++t) {
        EXPECT_TRUE(right[t]) << t;
        EXPECT_EQ(seen[t]->get(), DGMathEvaluator::sharedKeepingProducts().get());
    }
    EXPECT_TRUE(DGMathEvaluator::sharedKeepingProducts()->hasOption(DGMathEvaluatorOptionKeepProducts));
}

// Rules with statistics are tried at every node without their guards (the
// statistics count every try): an evaluator over such rules is the
// matcher's own answer, which the guarded one must give too, object for
// object, on random expressions of every operator the rules name.
struct EveryTryStatistics : DGRuleStatistics {
    // An ordinary counter without a lock. One object is given to all the rules of an evaluator,
    // and the evaluators that carry it are run on a single thread.
    std::uint64_t tries = 0;
    QString text;
    // Called at the start of each try, so the count tells that the rules really were tried. What
    // pause reports about the outcome is not used.
    void resume() override { ++tries; }
    void pause(bool) override {}
    QString label() const override { return text; }
    void setLabel(const QString& label) override { text = label; }
};

// Builds a tree at most depth levels deep, apart from the points, which add a level of their own.
// It mixes numbers, booleans and variables without regard to type, so rules also meet operands
// they have to leave alone.
DGTreeRef randomExpression(std::mt19937_64& random, int depth)
{
    auto pick = [&](std::size_t count) { return std::size_t(random() % count); };
    // Depth 0 ends the recursion. Above it a quarter of the draws end early, which gives trees of
    // uneven shape.
    if (depth == 0 || pick(4) == 0) {
        // Values at which the identities switch: zero of either sign, one, minus one and a number
        // far below the tolerance of tree equality.
        static const double values[] = {0, 1, -1, 2, -2.5, 0.5, 1e-14, -0.0};
        switch (pick(6)) {
        case 0:
            // Just two names, so that equal operands turn up often enough to exercise a − a and a
            // / a.
            return var(pick(2) ? "a" : "b");
        case 1:
            return pick(2) ? DGTrueTree() : DGFalseTree();
        case 2:
            // Numbers with a precision of their own cannot be mistaken for the shared leaves and
            // put the carrying of attributes to the test.
            return n(values[pick(std::size(values))], 5);
        case 3:
            return n(std::uniform_real_distribution<double>(-3, 3)(random));
        default:
            return n(values[pick(std::size(values))]);
        }
    }
    auto sub = [&] { return randomExpression(random, depth - 1); };
    static const char16_t* const binary[] = {u"Plus", u"Minus", u"Multiply", u"Divide", u"DivideByFloat",
                                             u"Remainder", u"Less", u"IsNotEqual", u"And", u"Or"};
    // Nine draws for seven cases and the default, so the two-operand operators come up twice as
    // often as any single other form.
    switch (pick(9)) {
    case 0:
        return one(u"UnaryMinus", sub());
    case 1:
        return paren(sub());
    case 2:
        return one(pick(2) ? u"Floor" : u"FloorAutoresizing", sub());
    case 3:
        return node(u"StaticMath", {{"expression", sub()}});
    case 4:
        return node(u"Branch", {{"condition", sub()}, {"true", sub()}, {"false", sub()}});
    case 5:
        // Two points under "not equal" are built on purpose, because the rule for points needs
        // exactly this shape and the default branch does not produce points.
        return lr(u"IsNotEqual", point(sub(), sub()), point(sub(), sub()));
    case 6:
        return one(pick(2) ? u"Not" : u"UserLiteral", sub());
    default:
        // C++ leaves the order in which the two operands are built open, so one seed may give
        // different trees with different compilers. The tests compare two evaluators on the same
        // tree and do not depend on it.
        return lr(binary[pick(std::size(binary))], sub(), sub());
    }
}

TEST(DGMathEvaluator, GuardedRulesGiveWhatEveryTryGives)
{
    for (const std::uint64_t options :
         {std::uint64_t(0), std::uint64_t(DGMathEvaluatorOptionKeepProducts), std::uint64_t(DGMathEvaluatorOptionNumericConstants)}) {
        SCOPED_TRACE(options);
        // Two evaluators with the same options and so the same rules. Only the second one's rules
        // get statistics, which switches their guards off; a shared rule object would spoil the
        // comparison.
        const auto guarded = DGMathEvaluator::evaluatorWithOptions(options);
        const auto everyTry = DGMathEvaluator::evaluatorWithOptions(options);
        auto statistics = std::make_shared<EveryTryStatistics>();
        for (const DGRulePtr& rule : everyTry->rules())
            rule->setStats(statistics);
        // A fixed seed for each option value makes a failure repeatable.
        std::mt19937_64 random(options + 11);
        int changed = 0;
        // The depth runs from 1 to 5 in turn, so small trees, which are easy to read in a failure,
        // are mixed with deep ones.
        for (int i = 0; i < 3000; ++i) {
            const DGTreeRef input = randomExpression(random, 1 + i % 5);
            const DGTreeRef expected = everyTry->evaluate(input);
            const DGTreeRef result = guarded->evaluate(input);
            // Stops at the first difference and prints the input, since later ones would most
            // likely repeat the same cause.
            ASSERT_EQ(text(result), text(expected)) << text(input);
            // Equal text is not enough: if one evaluator hands back the input object, the other
            // has to do so too. A guard that let a needless rebuild through would be caught here.
            ASSERT_EQ(result.get() == input.get(), expected.get() == input.get()) << text(input);
            changed += result.get() != input.get();
        }
        // Makes sure the comparison means something. If nearly all inputs came back unchanged, two
        // idle evaluators would agree as well; more than 1000 of the 3000 have to be rewritten.
        EXPECT_GT(changed, 1000);
        EXPECT_GT(statistics->tries, 0u);
    }
}

// A rule works its guard out at its first try: threads that start on a
// fresh evaluator together race for it, and each still gets the answers.
TEST(DGMathEvaluator, GuardsWorkedOutWhileSeveralThreadsEvaluate)
{
    const auto everyTry = DGMathEvaluator::evaluatorWithOptions(0);
    auto statistics = std::make_shared<EveryTryStatistics>();
    // Must be done before the first evaluation below, so that no answer in expected comes from a
    // rule with a guard.
    for (const DGRulePtr& rule : everyTry->rules())
        rule->setStats(statistics);
    std::mt19937_64 random(5);
    std::vector<DGTreeRef> inputs;
    // Kept as text, so the threads share no result trees and compare values of their own.
    std::vector<std::string> expected;
    for (int i = 0; i < 400; ++i) {
        inputs.push_back(randomExpression(random, 1 + i % 4));
        expected.push_back(text(everyTry->evaluate(inputs.back())));
    }
    // Must not evaluate anything before the threads start. Otherwise the guards would already be
    // worked out and there would be no race to test.
    const auto fresh = DGMathEvaluator::evaluatorWithOptions(0);
    bool right[4] = {};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&, t] {
            bool ok = true;
            // Each thread starts 97 inputs after the previous one and wraps around, at 0, 97, 194
            // and 291 of 400. They meet the rules first on different trees, and each still covers
            // all inputs: thread 3 at i = 200 takes index 491 % 400 = 91. The same index has to be
            // used for input and expected text.
            for (std::size_t i = 0; i < inputs.size(); ++i)
                ok = ok && text(fresh->evaluate(inputs[(i + std::size_t(t) * 97) % inputs.size()]))
                        == expected[(i + std::size_t(t) * 97) % inputs.size()];
            right[t] = ok;
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    for (int t = 0; t < 4; ++t)
        EXPECT_TRUE(right[t]) << t;
}

// ---- real world: every folding row against Python's math module ------------------------

enum class RowKind { Number, Comparison, Logic, Branch };

// Ties a node type and its operand keys to the function of the Python script that works out the
// same thing.
struct FoldRow {
    const char16_t* type;
    const char* first;
    const char* second; // null: one operand
    const char* python; // the name of the oracle's function
    // Decides how operands are drawn, as numbers or booleans, and for Branch how the tree is put
    // together.
    RowKind kind;
};

// The angle nodes appear twice each because the key gives the unit: AngleInput with radians passes
// its number on, with degrees it converts. The names in the fourth column have to exist in the
// script, where an unknown one would end the run with an error.
const FoldRow foldRows[] = {
    {u"UnaryMinus", "value", nullptr, "neg", RowKind::Number},
    {u"Plus", "left", "right", "add", RowKind::Number},
    {u"Minus", "left", "right", "sub", RowKind::Number},
    {u"Multiply", "left", "right", "mul", RowKind::Number},
    {u"Divide", "left", "right", "div", RowKind::Number},
    {u"Remainder", "left", "right", "fmod", RowKind::Number},
    {u"Floor", "value", nullptr, "floor", RowKind::Number},
    {u"Round", "value", nullptr, "round", RowKind::Number},
    {u"Ceil", "value", nullptr, "ceil", RowKind::Number},
    {u"FloorAutoresizing", "value", nullptr, "floor", RowKind::Number},
    {u"Absolute", "value", nullptr, "abs", RowKind::Number},
    {u"Fractional", "value", nullptr, "frac", RowKind::Number},
    {u"SquareRoot", "value", nullptr, "sqrt", RowKind::Number},
    {u"Minimum", "first", "second", "min", RowKind::Number},
    {u"Maximum", "first", "second", "max", RowKind::Number},
    {u"Pythagoras", "x", "y", "hypot", RowKind::Number},
    {u"Power", "base", "exponent", "pow", RowKind::Number},
    {u"PowerNatural", "exponent", nullptr, "exp", RowKind::Number},
    {u"LogarithmNatural", "value", nullptr, "log", RowKind::Number},
    {u"LogarithmDecimal", "value", nullptr, "log10", RowKind::Number},
    {u"LogarithmBinary", "value", nullptr, "log2", RowKind::Number},
    {u"Sine", "value", nullptr, "sin", RowKind::Number},
    {u"Cosine", "value", nullptr, "cos", RowKind::Number},
    {u"Tangent", "value", nullptr, "tan", RowKind::Number},
    {u"ArcSine", "value", nullptr, "asin", RowKind::Number},
    {u"ArcCosine", "value", nullptr, "acos", RowKind::Number},
    {u"ArcTangent", "first", "second", "atan2", RowKind::Number},
    {u"AngleInput", "radians", nullptr, "same", RowKind::Number},
    {u"AngleOutput", "degrees", nullptr, "same", RowKind::Number},
    {u"AngleInput", "degrees", nullptr, "torad", RowKind::Number},
    {u"AngleOutput", "radians", nullptr, "todeg", RowKind::Number},
    {u"IsEqual", "left", "right", "eq", RowKind::Comparison},
    {u"IsNotEqual", "left", "right", "ne", RowKind::Comparison},
    {u"Less", "left", "right", "lt", RowKind::Comparison},
    {u"More", "left", "right", "gt", RowKind::Comparison},
    {u"LessOrEqual", "left", "right", "le", RowKind::Comparison},
    {u"MoreOrEqual", "left", "right", "ge", RowKind::Comparison},
    {u"Not", "value", nullptr, "not", RowKind::Logic},
    {u"And", "left", "right", "and", RowKind::Logic},
    {u"Or", "left", "right", "or", RowKind::Logic},
    {u"Branch", "condition", nullptr, "branch", RowKind::Branch},
};

// The C library's behaviour written out where Python's math differs from
// it (errors instead of NaN or infinities, round half to even, integers
// from floor), and the 1e-12 grid of number leaves.
const char* const pythonOracle = R"PY(
import math, struct, sys
INF = math.inf
NAN = math.nan
def unpack(h): return struct.unpack('<d', int(h, 16).to_bytes(8, 'little'))[0]
def pack(x): return '%016x' % struct.unpack('<Q', struct.pack('<d', x))[0]
def guard(f, *a):
    try: return f(*a)
    except ValueError: return NAN
def cround(x):
    if not math.isfinite(x): return x
    a = abs(x); r = math.floor(a)
    if a - r >= 0.5: r += 1
    return math.copysign(float(r), x)
def grid(x): return cround(x / 1e-12) * 1e-12
def odd(b): return math.isfinite(b) and b.is_integer() and int(b) % 2 == 1
def div(a, b):
    if b == 0:
        if a == 0 or math.isnan(a): return NAN
        return math.copysign(INF, a) * math.copysign(1.0, b)
    return a / b
def pow_(a, b):
    try: return math.pow(a, b)
    except ValueError:
        if a == 0 and b < 0: return math.copysign(INF, a) if odd(b) else INF
        return NAN
    except OverflowError: return -INF if a < 0 and odd(b) else INF
def exp(x):
    try: return math.exp(x)
    except OverflowError: return INF
def log(f, x): return -INF if x == 0 else guard(f, x)
def whole(f, x): return float(f(x)) if math.isfinite(x) else x
NUM = {
    'neg': lambda a, b: -a, 'add': lambda a, b: a + b, 'sub': lambda a, b: a - b, 'mul': lambda a, b: a * b,
    'div': div, 'fmod': lambda a, b: guard(math.fmod, a, b),
    'floor': lambda a, b: whole(math.floor, a), 'ceil': lambda a, b: whole(math.ceil, a),
    'round': lambda a, b: cround(a), 'abs': lambda a, b: -a if a < 0 else a,
    'frac': lambda a, b: guard(math.fmod, a, 1.0), 'sqrt': lambda a, b: guard(math.sqrt, a),
    'min': lambda a, b: a if a < b else b, 'max': lambda a, b: b if b > a else a,
    'hypot': lambda a, b: math.hypot(a, b), 'pow': pow_, 'exp': lambda a, b: exp(a),
    'log': lambda a, b: log(math.log, a), 'log10': lambda a, b: log(math.log10, a),
    'log2': lambda a, b: log(math.log2, a),
    'sin': lambda a, b: guard(math.sin, a), 'cos': lambda a, b: guard(math.cos, a),
    'tan': lambda a, b: guard(math.tan, a), 'asin': lambda a, b: guard(math.asin, a),
    'acos': lambda a, b: guard(math.acos, a), 'atan2': lambda a, b: math.atan2(a, b),
    'same': lambda a, b: a, 'torad': lambda a, b: a / 180 * math.pi, 'todeg': lambda a, b: a / math.pi * 180,
}
BOOL = {
    'eq': lambda a, b: a == b, 'ne': lambda a, b: a != b, 'lt': lambda a, b: a < b, 'gt': lambda a, b: a > b,
    'le': lambda a, b: a <= b, 'ge': lambda a, b: a >= b,
    'not': lambda a, b: not a, 'and': lambda a, b: bool(a and b), 'or': lambda a, b: bool(a or b),
}
out = []
for line in sys.stdin:
    f = line.split()
    if not f: continue
    name = f[0]; a = unpack(f[1]); b = unpack(f[2])
    if name in NUM: out.append('n ' + pack(grid(NUM[name](a, b))))
    elif name == 'branch': out.append('n ' + pack(b if a else unpack(f[3])))
    else: out.append('b %d' % BOOL[name](a, b))
print('\n'.join(out))
)PY";

// The bit pattern as 16 hexadecimal digits, padded with zeros, so 1.0 is written as
// 3ff0000000000000. Decimal text could lose the last bit or the sign of zero; this form carries
// NaN and infinities too, and the script's unpack reads it back.
QString bits(double v) { return QStringLiteral("%1").arg(std::bit_cast<quint64>(v), 16, 16, QLatin1Char('0')); }

TEST(DGMathEvaluatorRealWorld, FoldingAgreesWithPythonMath)
{
    DL_REQUIRE_PROGRAM("python3");
    std::mt19937_64 random(20261217);
    // Values at which functions change their behaviour: NaN, the infinities, both zeros, halves
    // for rounding, and 90 and 180 for the angles.
    const double specials[] = {nan, inf, -inf, 0.0, -0.0, 1, -1, 0.5, -0.5, 2.5, -2.5, 1e-7, 180, 90};
    // Picks one of seven kinds of number with equal chance. A single uniform range would rarely
    // hit whole numbers, halves or the edges of a function's domain.
    auto operand = [&]() -> double {
        switch (random() % 7) {
        case 0:
            return specials[random() % std::size(specials)];
        case 1:
            return std::uniform_real_distribution<double>(-10, 10)(random);
        case 2:
            // Slightly wider than -1 to 1, so the inverse sine and cosine get arguments inside
            // their domain and some outside it, where the answer is NaN.
            return std::uniform_real_distribution<double>(-1.2, 1.2)(random);
        case 3:
            // Whole numbers from -20 to 20. The remainder is cast to a signed type before the
            // subtraction, as the generator's unsigned result would wrap around below zero.
            return double(std::int64_t(random() % 41) - 20);
        case 4:
            // Exact halves from -19.5 to 20.5, the ties on which rounding away from zero and
            // rounding to even disagree.
            return double(std::int64_t(random() % 41) - 20) + 0.5;
        case 5:
            // Magnitudes from 1e-8 to 1e12, drawn evenly by exponent and not by value, so small
            // numbers are as frequent as large ones.
            return std::pow(10.0, std::uniform_real_distribution<double>(-8, 12)(random)) *
                   (random() % 2 ? 1 : -1);
        default:
            return std::uniform_real_distribution<double>(-1000, 1000)(random);
        }
    };

    struct Sample {
        const FoldRow* row;
        DGTreeRef input;
    };
    // Samples and lines of script grow together, one for one; the answers are matched to the
    // samples by index later.
    std::vector<Sample> samples;
    QByteArray script;
    for (const FoldRow& row : foldRows) {
        for (int i = 0; i < 120; ++i) {
            DGTreeRef a, b, c;
            if (row.kind == RowKind::Logic || row.kind == RowKind::Branch) {
                a = DGBooleanWithBool(random() % 2);
                // For Branch the second operand is the number in its true part, for the logic rows
                // it is the other boolean.
                b = row.kind == RowKind::Branch ? n(operand()) : DGBooleanWithBool(random() % 2);
                c = n(operand());
            } else {
                a = n(operand());
                // Drawn for rows with one operand too. It is then sent to Python but left out of
                // the tree, and the function there ignores it.
                b = n(operand());
                // A filler: each line of the script has four fields, whatever the row needs.
                c = n(0);
            }
            DGTreeRef input;
            if (row.kind == RowKind::Branch)
                input = node(u"Branch", {{"condition", a}, {"true", b}, {"false", c}});
            else if (row.second)
                input = node(row.type, {{row.first, a}, {row.second, b}});
            else
                input = node(row.type, {{row.first, a}});
            // Reads the operand back from its leaf, so Python works on what the tree really holds
            // and not on the number first drawn. Booleans travel as 1.0 and 0.0, which Python
            // takes as true and false.
            auto value = [](const DGTree* t) { return t->asNumber() ? t->real() : (t->boolean() ? 1.0 : 0.0); };
            script += QStringLiteral("%1 %2 %3 %4\n")
                          .arg(QString::fromLatin1(row.python), bits(value(a)), bits(value(b)), bits(value(c)))
                          .toLatin1();
            samples.push_back({&row, input});
        }
    }

    QByteArray output;
    // A single Python process answers all the samples at once. The program goes in as an argument
    // and the operands through standard input; starting it for each of the 4920 samples would be
    // far too slow.
    ASSERT_EQ(testsupport::runProgram(QStringLiteral("python3"), {QStringLiteral("-c"), QString::fromLatin1(pythonOracle)},
                                      &output, script),
              0);
    // Trimming removes the final line break, which would otherwise produce an empty last entry and
    // upset the count.
    const QList<QByteArray> lines = output.trimmed().split('\n');
    // Has to hold before the loop: one answer too few or too many would pair the following samples
    // with the wrong lines.
    ASSERT_EQ(lines.size(), qsizetype(samples.size()));

    const auto evaluator = DGMathEvaluator::evaluatorWithOptions(0);
    int failures = 0;
    // Gives up after 20 failures, because one wrong rule would otherwise report up to 120 samples.
    for (std::size_t i = 0; i < samples.size() && failures < 20; ++i) {
        const Sample& sample = samples[i];
        const DGTreeRef result = evaluator->evaluate(sample.input);
        // The first field is b for a truth value or n for a number, the second the answer. Numbers
        // arrive already rounded to the grid of the leaves, except for branch, which just hands on
        // one of its operands.
        const QList<QByteArray> fields = lines[qsizetype(i)].split(' ');
        bool agrees = false;
        if (fields.value(0) == "b") {
            // The type is checked along with the value, so a rule that gave the number 1 for true
            // would not pass.
            agrees = result && result->treeClass() == DGTreeClass::Boolean() &&
                     result->boolean() == (fields.value(1) == "1");
        } else if (result && result->asNumber()) {
            const double expected = std::bit_cast<double>(fields.value(1).toULongLong(nullptr, 16));
            const double got = result->real();
            // Exact equality, with NaN handled apart because it is not equal to itself. Zeros of
            // different sign pass as equal. The only tolerance, four steps between neighbouring
            // doubles, is the one for Pythagoras below.
            agrees = got == expected || (std::isnan(got) && std::isnan(expected));
            // Python computes hypot itself rather than through the C library:
            // the last bit of a large result may differ.
            if (!agrees && std::u16string_view(sample.row->type) == u"Pythagoras")
                agrees = std::fabs(got - expected) <= 4 * (std::nextafter(std::fabs(expected), inf) - std::fabs(expected));
        }
        // An input that was not folded ends here as well: its result is neither a number nor a
        // boolean, so agrees is still false.
        if (!agrees) {
            ++failures;
            ADD_FAILURE() << text(sample.input) << " gave " << text(result) << ", Python: "
                          << lines[qsizetype(i)].toStdString();
        }
    }
}

} // namespace dgmathtest
