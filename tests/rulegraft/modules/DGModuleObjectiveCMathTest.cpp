// Objective-C: Math: the worked example and the printed forms of divisions,
// precedences, functions, constants and fields as one table (a negation of
// a negation or of a negative number enclosed); the printer's constants for
// NaN and infinite numbers; a node without an operand left unprinted; and
// the module's identity.
#include "rulegraft/modules/ModuleRun.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <limits>

// Names of this file only (test files are compiled in batches).
namespace objcmathtest {
namespace {

// Fixes both the language and the framework, so the module choice and the printed names do not
// depend on defaults.
DGConfigurationPtr mathConfiguration()
{
    const DGConfigurationPtr configuration = DGConfiguration::create();
    configuration->setLanguage(DGConfiguration::LanguageObjectiveC);
    configuration->setFramework(DGConfiguration::FrameworkUIKit);
    return configuration;
}

// Without the general math module a negated number literal is not folded.
ModuleRun objectiveCMathRun(bool foldsNumbers = true)
{
    // The division and precedence rows mix operators with casts, field accesses, conditionals and
    // constants, so the math module runs together with those for types, structure, methods and
    // literals.
    QStringList modules = {QStringLiteral("DGModule_General_Numbers"), QStringLiteral("DGModule_General_Flow"),
                           QStringLiteral("DGModule_Code_Structure"), QStringLiteral("DGModule_Code_Methods"),
                           QStringLiteral("DGModule_Code_Math"), QStringLiteral("DGModule_ObjectiveC_Structure"),
                           QStringLiteral("DGModule_ObjectiveC_Types"), QStringLiteral("DGModule_ObjectiveC_Literals"),
                           QStringLiteral("DGModule_ObjectiveC_Methods"), QStringLiteral("DGModule_ObjectiveC_Math")};
    // Takes out only this one name and leaves the others in their order. The Objective-C math
    // module stays in both variants, so a difference in output comes from the general math module
    // alone.
    if (!foldsNumbers)
        modules.removeAll(QStringLiteral("DGModule_Code_Math"));
    return ModuleRun::withModules(modules, {DGModuleTestObjectiveCNeighbours()}, mathConfiguration());
}

TEST(DGModuleObjectiveCMath, NameAndLoading)
{
    // Pairs a target number with whether the module must be chosen for it: 1 and 2 load it, 4 and
    // 256 do not. Only the first pair spells out its type; the others are converted to it.
    for (const auto& [target, loads] : {std::pair<std::uint64_t, bool>{1, true}, {2, true}, {4, false}, {256, false}}) {
        // Stays null when no module matches, which is the expected result for two of the targets.
        DGModulePtr found;
        for (const DGModulePtr& module : DGModule::modulesForConfiguration(DGConfiguration::configurationForTarget(target)))
            if (module->className() == u"DGModule_ObjectiveC_Math")
                found = module;
        EXPECT_EQ(bool(found), loads) << target;
        // The name can be read only through a module that was found; for targets without it the
        // check above is the whole test.
        if (found)
            EXPECT_EQ(found->name(), QStringLiteral("Objective-C: Math"));
    }
}

TEST(DGModuleObjectiveCMath, WorkedExample)
{
    // The inner difference is a right operand, so it keeps its parentheses: frame.width - (inset -
    // border). That whole difference is then enclosed again as the dividend. Neither side of the
    // division is a bare name, so the 2 is written 2.0. The comparison needs no parentheses as the
    // condition, and Pi() prints as M_PI.
    expectPrinted(objectiveCMathRun(), {
        {"the conditional halving an inset frame",
         R"x(Branch(condition: More(left: AccessWidth(expression: "frame"), right: 0), true: Divide(left: Minus(left: AccessWidth(expression: "frame"), right: Minus(left: "inset", right: "border")), right: 2), false: Pi()))x",
         "frame.width > 0 ? (frame.width - (inset - border)) / 2.0 : M_PI"},
    });
}

TEST(DGModuleObjectiveCMath, PrintedForms)
{
    // In C, 7 / 2 is 3 while 7 / 2.0 is 3.5. In these rows a division with a bare name on either
    // side stays as it is (a / 2, 2 / a); otherwise the divisor is made floating, a number by .0
    // and another expression by a (CGFloat) cast. Parentheses keep the grouping of the tree: with
    // 5, 3 and 1, a - (b - c) is 3 but a - b - c is 1. A sum on the right of a sum needs none.
    // Some are written though C would not need them, as in a || (b && c) and c ? (d ? e : f) : g.
    expectPrinted(objectiveCMathRun(), {
        // Divisions: floating where both operands may be integers.
        {"two numbers", "Divide(left: 7, right: 2)", "7 / 2.0"},
        {"a name over a number", R"x(Divide(left: "a", right: 2))x", "a / 2"},
        {"a number over a name", R"x(Divide(left: 2, right: "a"))x", "2 / a"},
        {"an enclosed sum", R"x(Divide(left: Parentheses(expression: Plus(left: "a", right: "b")), right: 2))x", "(a + b) / 2.0"},
        {"a string's length", R"x(Divide(left: AccessLength(expression: "title"), right: 2))x", "title.length / 2.0"},
        {"a sum over a product", R"x(Divide(left: Plus(left: "a", right: "b"), right: Multiply(left: "c", right: "d")))x",
         "(a + b) / (CGFloat)(c * d)"},
        {"a negation as the divisor", R"x(Divide(left: 3, right: UnaryMinus(value: "n")))x", "3 / (CGFloat)-n"},
        // Precedence.
        {"a difference on the right of a difference", R"x(Minus(left: "a", right: Minus(left: "b", right: "c")))x", "a - (b - c)"},
        {"a difference on the left", R"x(Minus(left: Minus(left: "a", right: "b"), right: "c"))x", "a - b - c"},
        {"a sum on the right of a sum", R"x(Plus(left: "a", right: Plus(left: "b", right: "c")))x", "a + b + c"},
        {"a difference on the right of a sum", R"x(Plus(left: "a", right: Minus(left: "b", right: "c")))x", "a + b - c"},
        {"a product as a divisor", R"x(Divide(left: "a", right: Multiply(left: "b", right: "c")))x", "a / (b * c)"},
        {"a quotient on the right of a product", R"x(Multiply(left: "a", right: Divide(left: "b", right: "c")))x", "a * b / c"},
        {"and under or", R"x(Or(left: "a", right: And(left: "b", right: "c")))x", "a || (b && c)"},
        {"or under and", R"x(And(left: "a", right: Or(left: "b", right: "c")))x", "a && (b || c)"},
        {"elvis", R"x(Elvis(left: "a", right: "b"))x", "a ?: b"},
        {"a conditional in a conditional", R"x(Branch(condition: "c", true: Branch(condition: "d", true: "e", false: "f"), false: "g"))x",
         "c ? (d ? e : f) : g"},
        {"elvis as a condition", R"x(Branch(condition: Elvis(left: "p", right: "q"), true: "a", false: "b"))x", "(p ?: q) ? a : b"},
        {"not of a comparison", R"x(Not(value: IsEqual(left: "a", right: "b")))x", "!(a == b)"},
        {"a negated sum", R"x(UnaryMinus(value: Plus(left: "a", right: "b")))x", "-(a + b)"},
        {"comparisons", R"x(And(left: LessOrEqual(left: "a", right: "b"), right: IsNotEqual(left: Less(left: "c", right: "d"), right: MoreOrEqual(left: "e", right: "f"))))x",
         "a <= b && c < d != e >= f"},
        {"a cast operand", R"x(Cast(type: TypeNumber(), expression: Plus(left: "a", right: "b")))x", "(CGFloat)(a + b)"},
        // A negation of a negation or of a negative number: "--w" would be
        // the pre-decrement, "--3" does not compile.
        {"a negated negation", R"x(UnaryMinus(value: UnaryMinus(value: "w")))x", "-(-w)"},
        {"a negated negative number folds", "UnaryMinus(value: -3)", "3"},
        {"a negated negated call", R"x(UnaryMinus(value: UnaryMinus(value: Absolute(value: "a"))))x", "-(-ABS(a))"},
        {"a difference with a negation stays", R"x(Minus(left: "a", right: UnaryMinus(value: "b")))x", "a - -b"},
        // Functions.
        {"a remainder of a sum", R"x(Remainder(left: Plus(left: "a", right: "b"), right: "c"))x", "fmod((a + b), c)"},
        {"the fractional part", R"x(Fractional(value: "t"))x", "fmod(t, 1)"},
        {"absolute, maximum, minimum", R"x([Absolute(value: "a"), " ", Maximum(first: "a", second: "b"), " ", Minimum(first: "a", second: "b")])x",
         "ABS(a) MAX(a, b) MIN(a, b)"},
        {"hypot, sqrt, pow, exp", R"x([Pythagoras(x: "x", y: "y"), " ", SquareRoot(value: "v"), " ", Power(base: "b", exponent: "e"), " ", PowerNatural(exponent: "e")])x",
         "hypot(x, y) sqrt(v) pow(b, e) exp(e)"},
        {"logarithms", R"x([LogarithmNatural(value: "v"), " ", LogarithmDecimal(value: "v"), " ", LogarithmBinary(value: "v")])x",
         "log(v) log10(v) log2(v)"},
        {"rounding", R"x([Floor(value: "v"), " ", Round(value: "v"), " ", Ceil(value: "v"), " ", FloorAutoresizing(value: "x")])x",
         "floor(v) round(v) ceil(v) floor(x)"},
        {"trigonometry", R"x([Sine(value: "a"), " ", Cosine(value: "a"), " ", Tangent(value: "a"), " ", ArcSine(value: "a"), " ", ArcCosine(value: "a"), " ", ArcTangent(first: "y", second: "x")])x",
         "sin(a) cos(a) tan(a) asin(a) acos(a) atan2(y, x)"},
        // Constants and fields.
        {"degrees to radians", "Multiply(left: 45, right: DegToRad())", "45 * M_PI/180"},
        {"radians to degrees", R"x(Multiply(left: "r", right: RadToDeg()))x", "r * 180/M_PI"},
        {"e, not-a-number, infinity", "[E(), \" \", NaN(), \" \", Infinity()]", "M_E NAN INFINITY"},
        {"fields", R"x([AccessX(expression: "p"), " ", AccessY(expression: "p"), " ", AccessWidth(expression: "s"), " ", AccessHeight(expression: "s"), " ", AccessOrigin(expression: "r"), " ", AccessSize(expression: "r")])x",
         "p.x p.y s.width s.height r.origin r.size"},
    });
}

// A negative number under a negation that nothing folded: "--3" would not
// compile.
TEST(DGModuleObjectiveCMath, NegatedNegativeNumberIsEnclosed)
{
    // Passing false leaves out the folding, so the negative number is still below the negation
    // when it is printed. With the default modules the same input, UnaryMinus(value: -3), gives 3,
    // as the table above expects. The third row shows that the sign of the number decides: 3 is
    // not enclosed and prints as -3.
    expectPrinted(objectiveCMathRun(false), {
        {"a negated negative number", "UnaryMinus(value: -3)", "-(-3)"},
        {"a negated negative fraction", "UnaryMinus(value: -0.5)", "-(-0.5)"},
        {"a negated positive number", "UnaryMinus(value: 3)", "-3"},
    });
}

// Here the value itself is not finite, unlike the nodes NaN() and Infinity() in the table above,
// which are named in the rule text. Both ways must end in the same constants, NAN and INFINITY.
TEST(DGModuleObjectiveCMath, NumbersThatAreNotFinite)
{
    const ModuleRun run = objectiveCMathRun();
    const struct {
        // Negative infinity has no constant of its own in the expected texts: it is a minus sign
        // in front of INFINITY.
        double value;
        const char* printed;
    } cases[] = {{std::numeric_limits<double>::quiet_NaN(), "NAN"},
                 {std::numeric_limits<double>::infinity(), "INFINITY"},
                 {-std::numeric_limits<double>::infinity(), "-INFINITY"}};
    // The number is built directly and passed to print as the whole tree, with no operator or node
    // around it. The comparison is on text because NaN does not equal itself, so comparing values
    // would fail.
    for (const auto& c : cases)
        EXPECT_EQ(run.print(DGNumber::initWithReal(c.value)).toStdString(), c.printed);
}

TEST(DGModuleObjectiveCMath, OperatorWithoutAnOperandStaysUnprinted)
{
    // Captures what is logged while the incomplete node is processed. No line is checked, so the
    // test does not settle whether a missing operand is reported.
    testsupport::LogCapture log;
    // Plus has a left operand but no right one. Both stages run on it, and the returned tree is
    // examined in place of printed text, since the point is that no text was made from the node.
    const DGTreeRef unparsed = objectiveCMathRun().composeAndUnparse(ruleTree(QStringLiteral(R"x(Plus(left: "a"))x")));
    ASSERT_TRUE(unparsed);
    // A tree need not be a node, so this is settled before type() is called through the pointer;
    // the assertion before it does the same for a null result.
    ASSERT_TRUE(unparsed->asNode());
    // Only the type is compared: still being a Plus node shows that no rule replaced it with text
    // such as "a + ". Its remaining child is not examined.
    EXPECT_EQ(unparsed->asNode()->type(), QStringLiteral("Plus"));
}

} // namespace
} // namespace objcmathtest
