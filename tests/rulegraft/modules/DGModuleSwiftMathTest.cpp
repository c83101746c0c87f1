// Swift: Math: the worked conditional, divisions kept in floating point,
// parentheses where Swift's precedence would regroup an expression, the math
// functions, pi, e, NaN and infinity as members or conversions of the number
// type (also as the printer's constants), operators and field accesses,
// printed exactly as Swift text by every module that loads for Swift.
#include "rulegraft/modules/ModuleRun.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <limits>

namespace swiftmathtest {
namespace {

// Starts from the configuration for target 0, not from a blank one. The language and version are
// set afterwards, so they replace whatever the target brought.
DGConfigurationPtr swiftMathConfiguration(std::int64_t languageVersion)
{
    const DGConfigurationPtr configuration = DGConfiguration::configurationForTarget(0);
    configuration->setLanguage(DGConfiguration::LanguageSwift);
    configuration->setLanguageVersion(languageVersion);
    return configuration;
}

// Every module that loads for Swift, and the framework names (CGFloat).
ModuleRun swiftMathRun(std::int64_t languageVersion = 40000)
{
    return ModuleRun::everyModule(swiftMathConfiguration(languageVersion), {DGModuleTestSwiftNeighbours()});
}

// Gives failure messages a word to show when there is no tree.
std::string swiftMathText(const DGTree* tree) { return tree ? tree->description().toStdString() : std::string("(none)"); }

// The division rows show when a divisor is forced to floating point. With two integers, or with a
// sum or difference on the left, 2 becomes 2.0; a plain name or a CGFloat conversion on the left
// leaves it as 2. In the worked example the left side is a difference, hence 2.0. The distinction
// matters because 7 / 2 read as integers gives 3, while 7 / 2.0 gives 3.5.
TEST(DGModuleSwiftMath, WorkedExampleAndEdgeCases)
{
    const struct {
        const char* what;
        // Nesting in the tree carries the grouping, so parentheses have to appear where flat text
        // would change the value. With 10, 5 and 2, a - (b - c) is 7 but a - b - c is 3. With 12,
        // 2 and 3, a / (b * c) is 2 but a / b * c is 18. A difference on the left of a difference
        // needs none, because Swift groups from the left.
        const char* input;
        // Some parentheses are pinned although Swift would read the text the same way without
        // them: those around b && c under ||, and those around the sum in fmod((a + b), c). A
        // change to the precedence rule that drops them fails here even though the meaning is
        // kept.
        const char* printed;
    } cases[] = {
        {"worked example",
         R"x(Branch(condition: More(left: AccessWidth(expression: "frame"), right: 0), true: Divide(left: Minus(left: AccessWidth(expression: "frame"), right: Minus(left: "inset", right: "border")), right: 2), false: Pi()))x",
         "frame.width > 0 ? (frame.width - (inset - border)) / 2.0 : CGFloat.pi"},
        // Divisions.
        {"two integers", "Divide(left: 7, right: 2)", "7 / 2.0"},
        {"a name on the left", R"x(Divide(left: "a", right: 2))x", "a / 2"},
        {"a name on the right", R"x(Divide(left: 2, right: "a"))x", "2 / a"},
        {"an enclosed sum still counts", R"x(Divide(left: Parentheses(expression: Plus(left: "a", right: "b")), right: 2))x",
         "(a + b) / 2.0"},
        {"a number conversion does not", R"x(Divide(left: CastToNumber(expression: "n"), right: 2))x", "CGFloat(n) / 2"},
        // Precedence.
        {"difference on the right of a difference", R"x(Minus(left: "a", right: Minus(left: "b", right: "c")))x", "a - (b - c)"},
        {"difference on the left of a difference", R"x(Minus(left: Minus(left: "a", right: "b"), right: "c"))x", "a - b - c"},
        {"sum on the right of a sum", R"x(Plus(left: "a", right: Plus(left: "b", right: "c")))x", "a + b + c"},
        {"difference on the right of a sum", R"x(Plus(left: "a", right: Minus(left: "b", right: "c")))x", "a + b - c"},
        {"product as a divisor", R"x(Divide(left: "a", right: Multiply(left: "b", right: "c")))x", "a / (b * c)"},
        {"quotient on the right of a product", R"x(Multiply(left: "a", right: Divide(left: "b", right: "c")))x", "a * b / c"},
        {"and under or", R"x(Or(left: "a", right: And(left: "b", right: "c")))x", "a || (b && c)"},
        {"or under and", R"x(And(left: "a", right: Or(left: "b", right: "c")))x", "a && (b || c)"},
        {"nil-coalescing", R"x(Elvis(left: "a", right: "b"))x", "a ?? b"},
        {"nil-coalescing under nil-coalescing", R"x(Elvis(left: "a", right: Elvis(left: "b", right: "c")))x", "a ?? (b ?? c)"},
        {"conditional under conditional", R"x(Branch(condition: "c", true: Branch(condition: "d", true: "e", false: "f"), false: "g"))x",
         "c ? (d ? e : f) : g"},
        {"conditional as a condition", R"x(Branch(condition: Elvis(left: "p", right: "q"), true: "a", false: "b"))x",
         "(p ?? q) ? a : b"},
        {"not of an equality", R"x(Not(value: IsEqual(left: "a", right: "b")))x", "!(a == b)"},
        {"negated sum", R"x(UnaryMinus(value: Plus(left: "a", right: "b")))x", "-(a + b)"},
        {"negated negation", R"x(UnaryMinus(value: UnaryMinus(value: "w")))x", "-(-w)"},
        {"comparisons under logic", R"x(Or(left: Less(left: "a", right: "b"), right: And(left: More(left: "c", right: "d"), right: IsNotEqual(left: "e", right: "f"))))x",
         "a < b || (c > d && e != f)"},
        {"more comparisons", R"x(And(left: LessOrEqual(left: "a", right: "b"), right: Not(value: MoreOrEqual(left: "c", right: "d"))))x",
         "a <= b && !(c >= d)"},
        {"remainder of a sum", R"x(Remainder(left: Plus(left: "a", right: "b"), right: "c"))x", "fmod((a + b), c)"},
        {"fractional part", R"x(Fractional(value: "t"))x", "fmod(t, 1)"},
        // Constants and factors.
        {"e", "E()", "CGFloat(M_E)"},
        {"degrees to radians", "Multiply(left: 45, right: DegToRad())", "45 * CGFloat.pi/180"},
        {"radians to degrees", R"x(Multiply(left: "r", right: RadToDeg()))x", "r * 180/CGFloat.pi"},
        {"NaN node", "NaN()", "CGFloat.nan"},
        {"infinity node", "Infinity()", "CGFloat.infinity"},
        // Functions.
        {"absolute value", R"x(Absolute(value: "d"))x", "abs(d)"},
        {"autoresizing floor", R"x(FloorAutoresizing(value: "x"))x", "fastFloor(x)"},
        {"floor", R"x(Floor(value: "x"))x", "floor(x)"},
        {"two arguments", R"x(Minimum(first: "a", second: Maximum(first: "b", second: "c")))x", "min(a, max(b, c))"},
        {"one argument each",
         R"x([SquareRoot(value: "a"), " ", Round(value: "a"), " ", Ceil(value: "a"), " ", Sine(value: "a"), " ", Cosine(value: "a"), " ", Tangent(value: "a"), " ", ArcSine(value: "a"), " ", ArcCosine(value: "a")])x",
         "sqrt(a) round(a) ceil(a) sin(a) cos(a) tan(a) asin(a) acos(a)"},
        {"logarithms and powers",
         R"x([LogarithmNatural(value: "a"), " ", LogarithmDecimal(value: "a"), " ", LogarithmBinary(value: "a"), " ", Power(base: "a", exponent: 2), " ", PowerNatural(exponent: "a"), " ", Pythagoras(x: "a", y: "b"), " ", ArcTangent(first: "y", second: "x")])x",
         "log(a) log10(a) log2(a) pow(a, 2) exp(a) hypot(a, b) atan2(y, x)"},
        // Fields.
        {"fields",
         R"x([AccessX(expression: "p"), " ", AccessY(expression: "p"), " ", AccessWidth(expression: "s"), " ", AccessHeight(expression: "s"), " ", AccessOrigin(expression: "r"), " ", AccessSize(expression: "r")])x",
         "p.x p.y s.width s.height r.origin r.size"},
    };
    // The same texts are expected for Swift 3 and Swift 4. The run is built once per version and
    // reused for its rows, since the modules loaded do not depend on the row.
    for (const std::int64_t version : {30000, 40000}) {
        const ModuleRun run = swiftMathRun(version);
        for (const auto& c : cases)
            EXPECT_EQ(run.print(ruleTree(QString::fromUtf8(c.input))).toStdString(), std::string(c.printed))
                << c.what << " (version " << version << ")";
    }
}

// The number conversion of an operator meets the precedence rule and the
// types module's conversion; the registry's order decides which is first,
// and this pins the text it gives.
TEST(DGModuleSwiftMath, ConversionOfASum)
{
    // One pair belongs to the conversion call, the other encloses the sum as an operand. A bare
    // name gets the first pair alone, as in CGFloat(n).
    EXPECT_EQ(swiftMathRun().print(ruleTree(QStringLiteral(R"x(CastToNumber(expression: Plus(left: "a", right: "b")))x"))).toStdString(),
              "CGFloat((a + b))");
}

// Swift has no literal for a number that is not finite, so such a value has to be written as a
// member of the number type.
TEST(DGModuleSwiftMath, PrinterConstants)
{
    const ModuleRun run = swiftMathRun();
    // Makes the number leaf straight from a double, so these checks do not go through the NaN()
    // and Infinity() nodes tested in the table above.
    const auto number = [](double value) { return DGTreeRef(DGNumber::initWithReal(value)); };
    EXPECT_EQ(run.print(number(std::numeric_limits<double>::quiet_NaN())).toStdString(), "CGFloat.nan");
    EXPECT_EQ(run.print(number(std::numeric_limits<double>::infinity())).toStdString(), "CGFloat.infinity");
    // Negative infinity is written as the positive member with a minus sign in front, so the sign
    // of the value must not be lost.
    EXPECT_EQ(run.print(number(-std::numeric_limits<double>::infinity())).toStdString(), "-CGFloat.infinity");
}

// Pi becomes a property of TypeNumber and not a fixed text, and the name CGFloat is filled in
// later. The same replacement reaches inside the sequence that DegToRad turns into, so one form of
// pi serves both.
TEST(DGModuleSwiftMath, ComposedForms)
{
    const ModuleRun run = swiftMathRun();
    const struct {
        const char* what;
        const char* input;
        // In the first row a - 1 is enclosed before it becomes the left side of DivideByFloat, and
        // the 2 is marked with forceFloat so that it prints as 2.0.
        const char* composed;
    } cases[] = {
        {"a floating division; the right operand converted", R"x(Divide(left: Minus(left: "a", right: 1), right: 2))x",
         R"x(DivideByFloat(left: Parentheses(expression: Minus(left: "a", right: 1)), right: NumberAttributes(value: 2, forceFloat: true)))x"},
        {"pi as the number type's member", "Pi()", R"x(AccessProperty(receiver: TypeNumber(), property: "pi"))x"},
        {"the factor's pi replaced too", "DegToRad()", R"x([AccessProperty(receiver: TypeNumber(), property: "pi"), "/", 180])x"},
        {"a negation under a negation enclosed", R"x(UnaryMinus(value: UnaryMinus(value: "w")))x",
         R"x(UnaryMinus(value: Parentheses(expression: UnaryMinus(value: "w"))))x"},
    };
    for (const auto& c : cases) {
        const DGTreeRef composed = run.compose(ruleTree(QString::fromUtf8(c.input)));
        const DGTreeRef expected = ruleTree(QString::fromUtf8(c.composed));
        // NumberAttributes is the numbers module's to resolve: compare what
        // it leaves.
        EXPECT_EQ(run.print(composed).toStdString(), run.print(expected).toStdString()) << c.what << "\ngave: " << swiftMathText(composed);
        // The row with NumberAttributes is compared by text alone, because its expected tree still
        // holds a mark that the composed tree may have resolved. The other rows must also match as
        // trees, which is stricter, since different trees can print the same text.
        if (!QByteArray(c.composed).contains("NumberAttributes"))
            EXPECT_TRUE(DGTree::equal(composed, expected)) << c.what << "\ngave: " << swiftMathText(composed);
    }
}

// Swift reads two adjacent minus signs as one operator, so the parentheses are what keeps this
// text valid.
TEST(DGModuleSwiftMath, NegativeNumberUnderANegation)
{
    // The general math module folds it when it loads; without it the
    // negative literal is enclosed, never "--3".
    const DGConfigurationPtr configuration = swiftMathConfiguration(40000);
    // Adding the general math module to this list would let it fold the two signs first, and the
    // enclosing of a negative literal would no longer be exercised.
    const ModuleRun run = ModuleRun::withModules(
        {QStringLiteral("DGModule_General_Numbers"), QStringLiteral("DGModule_Code_Structure"), QStringLiteral("DGModule_Code_Methods"),
         QStringLiteral("DGModule_Swift_Types"), QStringLiteral("DGModule_Swift_Methods"), QStringLiteral("DGModule_Swift_Math")},
        {DGModuleTestSwiftNeighbours()}, configuration);
    EXPECT_EQ(run.print(ruleTree(QStringLiteral("UnaryMinus(value: -3)"))).toStdString(), "-(-3)");
}

// A Plus without its right child is not turned into text by the loaded rules and reaches the
// printer as a node. The result is empty, with no trace of the left operand, so a lone "a" cannot
// pass for a complete expression; the log is where the loss shows.
TEST(DGModuleSwiftMath, IncompleteOperatorIsReported)
{
    // Has to exist before print runs, or the message would be missed.
    testsupport::LogCapture log;
    EXPECT_EQ(swiftMathRun().print(ruleTree(QStringLiteral(R"x(Plus(left: "a"))x"))).toStdString(), "");
    // The lines are joined because the message may stand on any of them.
    EXPECT_TRUE(log.lines.join(u'\n').contains(QStringLiteral("Unsupported node in printer"))) << log.lines.join(u'\n').toStdString();
}

// The version is left at its default here, so the three rows differ in language alone.
TEST(DGModuleSwiftMath, NameAndLoading)
{
    // The first entry spells out its pair type. The plain braces after it have no type of their
    // own, so without it the loop could not deduce what it iterates over.
    for (const auto& [language, loads] : {std::pair<std::int64_t, bool>{DGConfiguration::LanguageSwift, true},
                                          {DGConfiguration::LanguageObjectiveC, false},
                                          {DGConfiguration::LanguageJava, false}}) {
        const DGConfigurationPtr configuration = DGConfiguration::create();
        configuration->setLanguage(language);
        // Declared inside the loop, so a module found for Swift is not carried over to the
        // languages that must not load it.
        DGModulePtr found;
        for (const DGModulePtr& module : DGModule::modulesForConfiguration(configuration)) {
            if (module->className() == u"DGModule_Swift_Math")
                found = module;
        }
        EXPECT_EQ(bool(found), loads) << language;
        // The name is read only when a module was found, since two of the rows expect a null
        // handle.
        if (found)
            EXPECT_EQ(found->name(), QStringLiteral("Swift: Math"));
    }
}

} // namespace
} // namespace swiftmathtest
