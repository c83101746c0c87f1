// General: Flow and Code: Math: the choices of conditional content and of
// trees with a fallback in both phases, Isolate wrappers removed while
// unparsing, static math computed, negated literals folded with their
// printing attributes, logarithms and angle conversions in printable forms.
#include "rulegraft/modules/ModuleRun.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

namespace {

// Flow is listed before Math because NamesAndLoading reads the modules by index, so another order
// here breaks that test.
ModuleRun flowMathRun()
{
    return ModuleRun::withModules({QStringLiteral("DGModule_General_Flow"), QStringLiteral("DGModule_Code_Math")});
}

// A null tree becomes the same "(removed)" marker that the tables use, so a deleted node can be
// compared as text like any other outcome.
std::string flowMathText(const DGTree* tree) { return tree ? tree->description().toStdString() : std::string("(removed)"); }

// The attributes are set through the API because the tests need number leaves that carry a
// precision, while the tables' literals are written as plain values.
DGTreeRef numberWithPrecision(double value, std::uint64_t precision)
{
    DGNumberAttributes attributes;
    attributes.precision = precision;
    return DGNumber::createWithReal(value)->numberWithAttributes(attributes);
}

TEST(DGModuleFlowMath, NamesAndLoading)
{
    const ModuleRun run = flowMathRun();
    // Stops the test here if the count differs, since the two lines below index the list without a
    // check of their own.
    ASSERT_EQ(run.modules().size(), 2u);
    EXPECT_EQ(run.modules()[0]->name(), QStringLiteral("General: Flow"));
    EXPECT_EQ(run.modules()[1]->name(), QStringLiteral("Code: Math"));
    for (std::uint64_t target : {1u, 256u, 512u}) {
        QStringList found;
        // The modules come from a configuration and not from the run above: the run was given its
        // modules by name, so finding them there would say nothing about what a target loads. They
        // are matched by className, the identifier, and not by the readable name checked above.
        for (const DGModulePtr& module : DGModule::modulesForConfiguration(DGConfiguration::configurationForTarget(target)))
            found << module->className();
        EXPECT_TRUE(found.contains(QStringLiteral("DGModule_General_Flow"))) << target;
        EXPECT_TRUE(found.contains(QStringLiteral("DGModule_Code_Math"))) << target;
    }
}

// Each case composed; "(removed)" when the node is deleted.
TEST(DGModuleFlowMath, EdgeCases)
{
    const ModuleRun run = flowMathRun();
    // The ConditionalContent rows fix the precedence. An option that is given beats the default,
    // but an option of true with no default at all still removes the node. The angle rows show
    // where a product is kept: 180 degrees gives Pi{} and 360 gives 2 times Pi{}, while 90 stays
    // 90 times DegToRad{}.
    const struct {
        const char* what;
        const char* input;
        const char* composed; // in the rule notation, or "(removed)"
    } cases[] = {
        {"option true beats a false default", R"x(ConditionalContent{content: "c", option: true, default: false})x", R"x("c")x"},
        {"no option, default true", R"x(ConditionalContent{content: "c", default: true})x", R"x("c")x"},
        {"option false beats a true default", R"x(ConditionalContent{content: "c", option: false, default: true})x", "(removed)"},
        {"no option, default false", R"x(ConditionalContent{content: "c", default: false})x", "(removed)"},
        {"option true without a default", R"x(ConditionalContent{content: "c", option: true})x", "(removed)"},
        {"kept content that is missing", R"x(ConditionalContent{option: true, default: true})x", "(removed)"},
        {"empty primary gives the fallback", R"x(NonNilTree{primary: [], fallback: "f"})x", R"x("f")x"},
        {"primary without fallback", R"x(NonNilTree{primary: "p"})x", R"x("p")x"},
        {"neither", R"x(NonNilTree{})x", "(removed)"},
        {"the null tree is not empty", R"x(NonNilTree{primary: NULL, fallback: "f"})x", "NULL"},
        {"negation of a non-number is left", R"x(UnaryMinus{value: "w"})x", R"x(UnaryMinus{value: "w"})x"},
        {"negation of a number", R"x(UnaryMinus{value: 2.5})x", "-2.5"},
        {"logarithm to another base", R"x(Logarithm{base: 3, value: "x"})x",
         R"x(Divide{left: LogarithmNatural{value: "x"}, right: LogarithmNatural{value: 3}})x"},
        {"natural logarithm", R"x(Logarithm{base: E{}, value: "x"})x", R"x(LogarithmNatural{value: "x"})x"},
        {"decimal logarithm", R"x(Logarithm{base: 10, value: "x"})x", R"x(LogarithmDecimal{value: "x"})x"},
        {"binary logarithm", R"x(Logarithm{base: 2, value: "x"})x", R"x(LogarithmBinary{value: "x"})x"},
        {"logarithm without base", R"x(Logarithm{value: "x"})x", R"x(Logarithm{value: "x"})x"},
        {"angle 0", R"x(AngleInput{degrees: 0})x", "0"},
        {"angle 180", R"x(AngleInput{degrees: 180})x", "Pi{}"},
        {"angle 360", R"x(AngleInput{degrees: 360})x", "Multiply{left: 2, right: Pi{}}"},
        {"angle 90", R"x(AngleInput{degrees: 90})x", "Multiply{left: 90, right: DegToRad{}}"},
        {"angle in radians", R"x(AngleInput{radians: "r"})x", R"x("r")x"},
        {"angle with both keys is in degrees", R"x(AngleInput{degrees: "d", radians: "r"})x",
         R"x(Multiply{left: "d", right: DegToRad{}})x"},
        {"output of pi", R"x(AngleOutput{radians: Pi{}})x", "180"},
        {"output of 0", R"x(AngleOutput{radians: 0})x", "0"},
        {"output of a variable", R"x(AngleOutput{radians: "r"})x", R"x(Multiply{left: "r", right: RadToDeg{}})x"},
        {"static sum", R"x(StaticMath{expression: Plus{left: 1, right: 2}})x", "3"},
        {"static product with pi only unwrapped", R"x(StaticMath{expression: Multiply{left: 2, right: Pi{}}})x",
         "Multiply{left: 2, right: Pi{}}"},
        {"static angle folded after the angle rule", R"x(StaticMath{expression: AngleOutput{radians: Pi{}}})x", "180"},
        {"static math without expression stays", R"x(StaticMath{})x", "StaticMath{}"},
    };
    for (const auto& c : cases) {
        const DGTreeRef composed = run.compose(ruleTree(QString::fromUtf8(c.input)));
        // The marker is sorted out before parsing because it is not rule notation. Other
        // expectations are parsed and described in the same way as the result, so their spacing in
        // the table does not matter.
        const std::string expected =
            std::string(c.composed) == "(removed)" ? std::string("(removed)") : flowMathText(ruleTree(QString::fromUtf8(c.composed)));
        // A failed row does not end the loop, so one run reports all the failing rows, each by its
        // description.
        EXPECT_EQ(flowMathText(composed), expected) << c.what;
    }
}

// Number leaves whose attributes matter, made here.
TEST(DGModuleFlowMath, NegatedLiteralsKeepTheirAttributes)
{
    const ModuleRun run = flowMathRun();
    // Static storage lets the lambda below use the key with an empty capture list; as an ordinary
    // local it would have to be captured.
    static const DGKey value("value");
    auto negation = [](DGTreeRef operand) {
        return DGNode::createWithChildren(DGNode_classForType(u"UnaryMinus"), {{value, std::move(operand)}});
    };
    // The shared zero, never a negative zero.
    const DGTreeRef zero = run.compose(negation(DGNumberWithReal(0)));
    // Both the tree and its number form are asserted first, because the checks that follow
    // dereference them.
    ASSERT_TRUE(zero && zero->asNumber());
    // Compares addresses, not values: the result has to be the very leaf that DGNumberWithReal(0)
    // hands out.
    EXPECT_EQ(zero.get(), DGNumberWithReal(0).get());
    // In floating point -0.0 == 0.0 holds, so comparing values would let a negative zero pass.
    // Only the sign bit tells the two apart.
    EXPECT_FALSE(std::signbit(zero->real()));

    // With a precision of 3 the zero can't be swapped for the plain shared leaf without losing its
    // attributes, so identity is not expected here. The sign and the precision are checked
    // instead.
    const DGTreeRef preciseZero = run.compose(negation(numberWithPrecision(0, 3)));
    ASSERT_TRUE(preciseZero && preciseZero->asNumber());
    EXPECT_FALSE(std::signbit(preciseZero->real()));
    EXPECT_EQ(preciseZero->asNumber()->attributes().precision, 3u);

    const DGTreeRef precise = run.compose(negation(numberWithPrecision(1.25, 3)));
    ASSERT_TRUE(precise && precise->asNumber());
    // Exact equality is sound because 1.25 has an exact binary form and negation changes only the
    // sign.
    EXPECT_EQ(precise->real(), -1.25);
    EXPECT_EQ(precise->asNumber()->attributes().precision, 3u);

    // A number pattern matches whatever the leaf's attributes.
    static const DGKey degrees("degrees");
    // The operand 180 carries a precision of 2, yet it has to take the same path as a plain 180
    // and end as Pi{}, not as a product with DegToRad{}.
    const DGTreeRef angle = run.compose(
        DGNode::createWithChildren(DGNode_classForType(u"AngleInput"), {{degrees, numberWithPrecision(180, 2)}}));
    EXPECT_EQ(flowMathText(angle), flowMathText(ruleTree(QStringLiteral("Pi{}"))));
}

TEST(DGModuleFlowMath, ChoicesResolvedWhileUnparsingAndIsolateUnwrapped)
{
    // The inputs go straight to unparse without being composed, so the choices seen here are the
    // ones made in that phase.
    const ModuleRun run = flowMathRun();
    // The nested [[]] counts as empty, so the fallback is taken. In the row with "d", an option
    // without a default removes the content, the Isolate left without a tree goes too, and the
    // sequence closes up to ["d"] with no gap.
    const struct {
        const char* input;
        const char* unparsed;
    } cases[] = {
        {R"x(ConditionalContent{content: "c", default: true})x", R"x("c")x"},
        {R"x(ConditionalContent{content: "c", default: false})x", "(removed)"},
        {R"x(NonNilTree{primary: [[]], fallback: "f"})x", R"x("f")x"},
        {R"x(Isolate{tree: Wrapped{value: 1}})x", "Wrapped{value: 1}"},
        {R"x([Isolate{tree: ConditionalContent{content: "c", option: true}}, "d"])x", R"x(["d"])x"},
        {R"x(Isolate{})x", "(removed)"},
    };
    for (const auto& c : cases) {
        const std::string expected =
            std::string(c.unparsed) == "(removed)" ? std::string("(removed)") : flowMathText(ruleTree(QString::fromUtf8(c.unparsed)));
        EXPECT_EQ(flowMathText(run.unparse(ruleTree(QString::fromUtf8(c.input)))), expected) << c.input;
    }
    // While composing the wrapper stands: an empty tree wrapped is not
    // empty to a fallback's choice.
    const DGTreeRef isolated = ruleTree(QStringLiteral(R"x(NonNilTree{primary: Isolate{tree: "x"}, fallback: "f"})x"));
    EXPECT_EQ(flowMathText(run.compose(isolated)), flowMathText(ruleTree(QStringLiteral(R"x(Isolate{tree: "x"})x"))));
}

} // namespace
