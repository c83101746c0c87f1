// Java arithmetic as the rule engine prints it, run on the JVM: fixed rows
// and a seeded set of random expression trees over float locals are printed
// by the Java modules, compiled into one program and run in one virtual
// machine, and each value must equal the math evaluator's folding of the
// same tree. A lost parenthesis, a wrong operator, an integer division or a
// wrong degree conversion changes a value whatever the text looks like.
//
// The comparison allows float rounding relative to the largest value met on
// the way (so cancellation passes); NaN equals NaN and an infinity the
// infinity of its sign. Trees whose value is not settled within that
// rounding are left out: a rounding, remainder or comparison whose operand
// lies within the tolerance of its step, a value beyond float range, a
// function evaluated where it is steep. Where Java's functions differ by
// definition the trees are left out as well: Math.round rounds a negative
// half up, gives 0 for NaN and saturates at the int range; Math.min and
// Math.max give NaN when either operand is NaN.

#include "CodeCheck.h"

#include "rulegraft/DGConfiguration.h"
#include "rulegraft/DGModule.h"
#include "rulegraft/DGPrinter.h"
#include "rulegraft/DGProcessor.h"
#include "rulegraft/core/DGContainers.h"
#include "rulegraft/core/DGRewriter.h"
#include "rulegraft/math/DGMathEvaluator.h"
#include "rulegraft/modules/DGRuleFile.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <map>
#include <numbers>
#include <random>

using namespace codecheck;

namespace {

// Every module that loads for Android Java.
const DGProcessorPtr& javaProcessor()
{
    // Built on the first call and kept, since several hundred trees are printed through it.
    static const DGProcessorPtr processor = [] {
        const DGConfigurationPtr java = DGConfiguration::configurationForTarget(256);
        return DGProcessor::processorWithModules(java, DGModule::modulesForConfiguration(java));
    }();
    return processor;
}

// Takes a tree, not notation, so that the fixed rows and the random trees are printed along the
// same path: composing, unparsing, then the printer. A null result of composing skips the
// unparsing pass.
QString javaText(const DGTree* tree)
{
    const DGProcessorPtr& processor = javaProcessor();
    DGRewriteStop stop = DGRewriteStop::None;
    const DGTreeRef composed = processor->composingRewriter()->transformTree(tree, &stop);
    const DGTreeRef unparsed = composed ? processor->unparsingRewriter()->transformTree(composed, &stop) : DGTreeRef();
    EXPECT_EQ(stop, DGRewriteStop::None);
    return processor->printer()->codeFromTree(unparsed);
}

// Reads a fixed row by wrapping it as the single line of a composing cleanup section and taking
// the first tree of that section. The result is null when the section holds no tree.
DGTreeRef notation(const QString& text)
{
    const auto file = DGRuleFile::parse(QStringLiteral("tree"), QStringLiteral("composing cleanup:\n") + text + u'\n');
    EXPECT_TRUE(file->isValid()) << file->error().toStdString();
    const DGPatternList trees = file->cleanup(DGRulePhase::Composing);
    return trees.isEmpty() ? DGTreeRef() : trees.front();
}

// Builds a node from its type name and its key and child pairs. The empty default serves nodes
// without operands, such as Pi and E.
DGTreeRef mathNode(QStringView type, std::initializer_list<DGNodeEntry> entries = {})
{
    return DGNode::createWithChildren(DGNode_classForType(type), entries);
}

const std::map<QString, double>& locals()
{
    // These values must agree with the ones the generated main assigns, or the two sides compute
    // different things. 1.25, -0.75 and 2.5 are exact in binary, so float and double hold the same
    // value and the locals bring in no rounding of their own.
    static const std::map<QString, double> values = {
        {QStringLiteral("a"), 1.25}, {QStringLiteral("b"), -0.75}, {QStringLiteral("c"), 2.5},
        {QStringLiteral("i"), 7}, {QStringLiteral("j"), 0}};
    return values;
}

// ---- the oracle ----------------------------------------------------------------------

const DGMathEvaluator& oracleEvaluator()
{
    static const std::shared_ptr<DGMathEvaluator> evaluator =
        DGMathEvaluator::evaluatorWithOptions(DGMathEvaluatorOptionNumericConstants);
    return *evaluator;
}

// The tree with the locals as numbers and the logarithm to a base as the
// quotient of natural logarithms (the evaluator has no rule for it).
DGTreeRef oracleTree(const DGTree* tree)
{
    // A string leaf that names no local is kept as it is. It would then keep the tree from folding
    // to a number, which the test asserts before it compares.
    if (const DGString* name = tree->asString()) {
        const auto found = locals().find(name->text());
        return found == locals().end() ? DGTreeRef::retain(tree) : DGNumberWithReal(found->second);
    }
    const DGNode* node = tree->asNode();
    if (!node)
        return DGTreeRef::retain(tree);
    // The children are mapped before the node itself is looked at, so a logarithm nested inside
    // another is already a quotient when the outer one is rewritten.
    DGTreeRef mapped = node->nodeWithTransformation([](DGKey, const DGTree* child) { return oracleTree(child); });
    const DGNode* result = mapped->asNode();
    static const DGKey base("base"), value("value"), left("left"), right("right");
    // The value goes on top and the base below: base 2 and value 8 become ln 8 / ln 2 = 3. The
    // walk therefore sees a Divide over two LogarithmNatural nodes and applies their checks.
    if (result->type() == u"Logarithm" && result->child(base) && result->child(value))
        return mathNode(u"Divide", {{left, mathNode(u"LogarithmNatural", {{value, DGTreeRef::retain(result->child(value))}})},
                                    {right, mathNode(u"LogarithmNatural", {{value, DGTreeRef::retain(result->child(base))}})}});
    return mapped;
}

// One node folded; its children are number or boolean leaves.
double foldedValue(const DGTree* tree)
{
    // NaN stands both for a real NaN and for a tree that is missing or did not fold. A caller that
    // must tell them apart has to look at the tree's kind first.
    if (!tree)
        return std::nan("");
    if (tree->asNumber())
        return tree->real();
    if (tree->kind() == DGTreeClass::Kind::Boolean)
        return tree->boolean() ? 1 : 0;
    return std::nan("");
}

// What the walk learns of a tree: the largest magnitude met and whether the
// value is settled within float rounding.
struct Conditioning {
    // Only finite magnitudes enter here and the value only grows, so one large intermediate widens
    // the tolerance for everything computed after it.
    double largest = 0;
    // Once false it stays false for the rest of the walk.
    bool settled = true;
    QString why;
};

// The tree's value from the evaluator, node by node from the leaves, with
// the conditioning of each step; the untaken branch of a conditional is
// not computed, as in Java.
DGTreeRef walkFolded(const DGTree* tree, Conditioning& conditioning, double relative)
{
    const DGNode* node = tree->asNode();
    if (!node) {
        // Literals count towards the largest magnitude too, since rounding a large operand already
        // costs absolute precision.
        if (tree->asNumber())
            conditioning.largest = std::max(conditioning.largest, std::fabs(tree->real()));
        return DGTreeRef::retain(tree);
    }
    static const DGKey condition("condition"), whenTrue("true"), whenFalse("false");
    if (node->type() == u"Branch") {
        // The condition is walked first, because its value decides which side is walked at all. A
        // division by 0 on the other side neither unsettles the tree nor raises the largest
        // magnitude.
        const DGTreeRef test = walkFolded(node->child(condition), conditioning, relative);
        if (test->kind() != DGTreeClass::Kind::Boolean) {
            conditioning.settled = false;
            conditioning.why = QStringLiteral("a condition that is no boolean");
            return test;
        }
        return walkFolded(node->child(test->boolean() ? whenTrue : whenFalse), conditioning, relative);
    }
    // The children are replaced by their folded values first, so the evaluator is given one
    // operator over leaves at a time. That exposes the operands of every step, which a single
    // evaluation of the whole tree would hide.
    const DGTreeRef folded = node->nodeWithTransformation(
        [&](DGKey, const DGTree* child) { return walkFolded(child, conditioning, relative); });
    // The checks below read the operands by position, so they rely on the node yielding left
    // before right and base before exponent.
    std::vector<double> operands;
    for (const auto& pair : *folded->asNode())
        operands.push_back(foldedValue(pair.child));
    const DGTreeRef result = oracleEvaluator().evaluate(folded);
    const double value = foldedValue(result);
    // At this point the largest magnitude covers the operands but not yet this node's own value.
    // With the callers' factor of 64 * FLT_EPSILON, about 7.6e-6, a largest value of 500 gives a
    // tolerance of about 0.0038.
    const double tolerance = relative * std::max(1.0, conditioning.largest);
    const QString& type = node->type();
    // Keeps the first reason found, which lies deepest in the part walked so far; later ones are
    // often just its consequences.
    auto unsettled = [&](const char* why) {
        if (conditioning.settled)
            conditioning.why = QString::fromUtf8(why) + QStringLiteral(" at ") + folded->description();
        conditioning.settled = false;
    };
    // False when x is NaN, so a NaN operand does not count as lying near a step.
    auto near = [&](double x, double step) { return std::fabs(x - step) <= tolerance; };
    const double x = operands.empty() ? 0 : operands[0];
    const double y = operands.size() > 1 ? operands[1] : 0;
    // Float may land on 2.9999999 where double has 3.0000001, and the floor is then 2 on one side
    // and 3 on the other. An operand that is exactly whole is left out as well.
    if (type == u"Floor" || type == u"Ceil" || type == u"FloorAutoresizing") {
        if (near(x, std::round(x)))
            unsettled("a rounding at its step");
    } else if (type == u"Round") {
        // The step of a rounding lies at the halves: for 2.5 this compares with 2 + 0.5 and finds
        // it near, while 2.4 is a tenth away and stays.
        if (near(x, std::floor(x) + 0.5))
            unsettled("a rounding at its step");
        if (std::isnan(x) || std::fabs(x) >= 2147483647.0)
            unsettled("Math.round of NaN or beyond the int range");
    } else if (type == u"Fractional") {
        // The fractional part drops from nearly 1 to 0 at a whole number, so a tiny error in the
        // operand there changes the result by almost 1.
        if (near(x, std::round(x)))
            unsettled("a fractional part at its step");
    } else if (type == u"Remainder") {
        // The distance of the quotient from a whole number, times the divisor, is how far x lies
        // from a multiple of y. For 7.6 and 2.5 the quotient is 3.04 and the distance 0.04 * 2.5 =
        // 0.1, which is kept; 7.5 and 2.5 give 0 and are left out. A divisor of 0 makes the
        // quotient infinite or NaN. Above a quotient of 1e6 the relative tolerance already exceeds
        // the divisor itself.
        const double quotient = x / y;
        if (!std::isfinite(quotient) || std::fabs(quotient) > 1e6 ||
            std::fabs(quotient - std::round(quotient)) * std::fabs(y) <= tolerance)
            unsettled("a remainder at its step");
    } else if (type == u"Less" || type == u"LessOrEqual" || type == u"More" || type == u"MoreOrEqual" ||
               type == u"IsEqual" || type == u"IsNotEqual") {
        // A flipped comparison can select the other side of a conditional, and the difference is
        // then not bounded by any rounding.
        if (near(x, y))
            unsettled("a comparison of nearly equal values");
    } else if (type == u"Minimum" || type == u"Maximum") {
        if (std::isnan(x) || std::isnan(y))
            unsettled("Math.min or Math.max of NaN");
    } else if (type == u"Tangent") {
        // The slope of the tangent is 1 / cos², so at a cosine of 0.01 an error in the operand
        // grows ten thousandfold.
        if (std::fabs(std::cos(x)) < 1e-2)
            unsettled("a tangent near its pole");
    } else if (type == u"ArcSine" || type == u"ArcCosine") {
        // The slope has no bound at 1 and -1, and an operand pushed just past the end gives NaN
        // where its neighbour gives a number.
        if (std::fabs(std::fabs(x) - 1) < 1e-2)
            unsettled("an inverse sine or cosine at the end of its domain");
    } else if (type == u"LogarithmNatural" || type == u"LogarithmDecimal" || type == u"LogarithmBinary") {
        // The slope is proportional to 1 / x, and rounding may carry a tiny operand across 0,
        // where the logarithm turns from a number to NaN.
        if (std::fabs(x) < 1e-2)
            unsettled("a logarithm near 0");
    } else if (type == u"Logarithm") {
        if (std::fabs(x) < 1e-2 || std::fabs(y) < 1e-2 || std::fabs(x - 1) < 1e-2)
            unsettled("a logarithm near 0 or to a base near 1");
    } else if (type == u"Power") {
        // The exponent multiplies the relative error of the base, so 8 keeps that growth well
        // below the factor of 64 in the tolerance. A negative base has a real result only for
        // whole exponents, which rounding can spoil.
        if (x <= 0 || std::fabs(y) > 8)
            unsettled("a power of a non-positive base or a steep one");
    } else if (type == u"PowerNatural") {
        // An absolute error in the exponent becomes a relative error of the result, and e^20 is
        // already about 4.9e8.
        if (std::fabs(x) > 20)
            unsettled("a steep exponential");
    } else if (type == u"Divide") {
        // This also covers a logarithm to a base near 1, which arrives here as a quotient: ln
        // 1.005 is about 0.005, below the limit.
        if (std::fabs(y) < 1e-2)
            unsettled("a division by nearly 0");
    } else if (type == u"SquareRoot") {
        // Rounding may carry an operand near 0 below it, which turns the root into NaN.
        if (std::fabs(x) < 1e-2)
            unsettled("a square root near 0");
    }
    // The limit stays well under the float maximum of about 3.4e38. NaN passes both tests, so a
    // tree that gives NaN can stay settled and be compared as NaN.
    if (std::isinf(value) || std::fabs(value) > 1e30)
        unsettled("a value beyond float range");
    // An infinite value must not get in: it would make the tolerance infinite, and any number
    // would then pass.
    if (std::isfinite(value))
        conditioning.largest = std::max(conditioning.largest, std::fabs(value));
    return result;
}

// ---- the trees -----------------------------------------------------------------------

// Random trees over a, b and c: every operator and function, two-decimal
// numbers, conditionals on comparisons and logic.
class JavaTreeMaker {
public:
    // A fixed seed repeats the same trees from run to run. The distributions are not specified bit
    // for bit by the C++ standard, so another standard library may draw different ones.
    explicit JavaTreeMaker(unsigned seed) : m_random(seed) {}

    // The depth drops by one at each level and a leaf is forced at 0, which bounds the recursion.
    // Above that one draw in five ends early, so the trees vary in shape.
    DGTreeRef number(int depth)
    {
        if (depth <= 0 || pick(5) == 0)
            return leaf();
        static const DGKey value("value"), left("left"), right("right"), first("first"), second("second"), x("x"),
            y("y"), base("base"), exponent("exponent"), degrees("degrees"), radians("radians"), condition("condition"),
            whenTrue("true"), whenFalse("false");
        auto unary = [&](QStringView type, DGKey key) { return mathNode(type, {{key, number(depth - 1)}}); };
        auto binary = [&](QStringView type, DGKey k1, DGKey k2) {
            // The first operand is drawn in a statement of its own, which fixes the order in which
            // the operands consume the generator.
            DGTreeRef l = number(depth - 1);
            return mathNode(type, {{k1, std::move(l)}, {k2, number(depth - 1)}});
        };
        // The draw covers 0 to 32, with 32 falling to the default. A new case needs a higher count
        // here or it is never drawn, and changing the count also changes the trees that the seed
        // gives.
        switch (pick(33)) {
        case 0: return binary(u"Plus", left, right);
        case 1: return binary(u"Minus", left, right);
        case 2: return binary(u"Multiply", left, right);
        case 3: return binary(u"Divide", left, right);
        case 4: return binary(u"Remainder", left, right);
        case 5: return unary(u"UnaryMinus", value);
        case 6: {
            DGTreeRef test = boolean(depth - 1);
            DGTreeRef t = number(depth - 1);
            return mathNode(u"Branch", {{condition, std::move(test)}, {whenTrue, std::move(t)}, {whenFalse, number(depth - 1)}});
        }
        case 7: return binary(u"Minimum", first, second);
        case 8: return binary(u"Maximum", first, second);
        case 9: return binary(u"ArcTangent", first, second);
        case 10: return binary(u"Pythagoras", x, y);
        case 11: return binary(u"Power", base, exponent);
        case 12: return unary(u"PowerNatural", exponent);
        case 13: return unary(u"Absolute", value);
        case 14: return unary(u"SquareRoot", value);
        case 15: return unary(u"Floor", value);
        case 16: return unary(u"Round", value);
        case 17: return unary(u"Ceil", value);
        case 18: return unary(u"FloorAutoresizing", value);
        case 19: return unary(u"Fractional", value);
        case 20: return unary(u"Sine", value);
        case 21: return unary(u"Cosine", value);
        case 22: return unary(u"Tangent", value);
        case 23: return unary(u"ArcSine", value);
        case 24: return unary(u"ArcCosine", value);
        case 25: return unary(u"LogarithmNatural", value);
        case 26: return unary(u"LogarithmDecimal", value);
        case 27: return unary(u"LogarithmBinary", value);
        case 28: return binary(u"Logarithm", base, value);
        // The same node type as the case before; the key alone says whether the operand is in
        // degrees or radians.
        case 29: return unary(u"AngleInput", degrees);
        case 30: return unary(u"AngleInput", radians);
        case 31: return unary(u"AngleOutput", radians);
        default: return pick(2) ? mathNode(u"Pi") : mathNode(u"E");
        }
    }

private:
    // Kinds 1 and 2 are And and Or, 3 is Not and 0 is a comparison. At depth 0 only the comparison
    // remains, so the nesting of logic ends.
    DGTreeRef boolean(int depth)
    {
        static const DGKey value("value"), left("left"), right("right");
        static const char16_t* const comparisons[] = {u"Less", u"LessOrEqual", u"More", u"MoreOrEqual", u"IsEqual", u"IsNotEqual"};
        const int kind = depth <= 0 ? 0 : pick(4);
        if (kind == 1 || kind == 2) {
            DGTreeRef l = boolean(depth - 1);
            return mathNode(kind == 1 ? u"And" : u"Or", {{left, std::move(l)}, {right, boolean(depth - 1)}});
        }
        if (kind == 3)
            return mathNode(u"Not", {{value, boolean(depth - 1)}});
        // The depth may be -1 here, which number() answers with a leaf.
        DGTreeRef l = number(depth - 1);
        return mathNode(comparisons[pick(6)], {{left, std::move(l)}, {right, number(depth - 1)}});
    }

    DGTreeRef leaf()
    {
        switch (pick(4)) {
        case 0: return DGString::createWithString(QStringLiteral("a"));
        case 1: return DGString::createWithString(QStringLiteral("b"));
        case 2: return DGString::createWithString(QStringLiteral("c"));
        // Whole hundredths from -5 to 5, so a draw of 137 gives 1.37. Negative literals and 0 are
        // among them, which puts a minus sign directly behind an operator at times.
        default: return DGNumberWithReal(double(std::uniform_int_distribution<int>(-500, 500)(m_random)) / 100);
        }
    }
    // The bounds of the distribution are inclusive, hence n - 1: pick(4) gives 0 to 3.
    int pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(m_random); }
    std::mt19937 m_random;
};

// The name and tree are set when a case is collected, the other fields when its Java is printed.
// The position in the vector ties everything together: it names the method e<n>, labels the
// printed line and finds the value again.
struct RunCase {
    QString name;
    DGTreeRef tree;
    QString text;
    double expected = 0;
    double largest = 0;
};

TEST(JavaMathRun, PrintedArithmeticComputesWhatTheEvaluatorComputes)
{
    const QString missing = javaRunToolsMissing();
    DL_REQUIRE_TOOL(missing.isEmpty(), missing.toStdString());

    // The printed-form rows over the float locals; logic rows over
    // comparisons of them.
    const char* const rows[] = {
        R"x(Divide{left: Plus{left: "a", right: "b"}, right: 2})x",
        R"x(Divide{left: 2, right: Plus{left: "a", right: "b"}})x",
        R"x(Divide{left: "a", right: "b"})x",
        R"x(Minus{left: "a", right: Plus{left: "b", right: "c"}})x",
        R"x(Plus{left: "a", right: Minus{left: "b", right: "c"}})x",
        R"x(Minus{left: Minus{left: "a", right: "b"}, right: "c"})x",
        R"x(Divide{left: "a", right: Multiply{left: "b", right: "c"}})x",
        R"x(Multiply{left: "a", right: Divide{left: "b", right: "c"}})x",
        R"x(Branch{condition: Or{left: Less{left: "a", right: "b"}, right: And{left: Less{left: "b", right: "c"}, right: Less{left: "c", right: "a"}}}, true: 1, false: 0})x",
        R"x(Branch{condition: And{left: Or{left: Less{left: "a", right: "b"}, right: Less{left: "b", right: "c"}}, right: Less{left: "c", right: "a"}}, true: 1, false: 0})x",
        R"x(Branch{condition: Not{value: IsEqual{left: "a", right: "b"}}, true: 1, false: 0})x",
        R"x(Branch{condition: Less{left: "a", right: "b"}, true: Branch{condition: Less{left: "b", right: "c"}, true: 1, false: 2}, false: Branch{condition: More{left: "c", right: "a"}, true: 3, false: 4}})x",
        R"x(Fractional{value: "c"})x",
        R"x(Multiply{left: "c", right: Fractional{value: Plus{left: "a", right: "c"}}})x",
        R"x(Divide{left: "c", right: Fractional{value: "a"}})x",
        R"x(SquareRoot{value: "a"})x",
        R"x(Absolute{value: "b"})x",
        R"x(Round{value: "c"})x",
        R"x(LogarithmBinary{value: "c"})x",
        R"x(Power{base: "c", exponent: "a"})x",
        R"x(UnaryMinus{value: UnaryMinus{value: "b"}})x",
        R"x(UnaryMinus{value: UnaryMinus{value: Absolute{value: "b"}}})x",
        R"x(Multiply{left: "c", right: Remainder{left: "a", right: 2}})x",
        R"x(AngleOutput{radians: AngleInput{degrees: 90}})x",
        R"x(SquareRoot{value: "b"})x",
        R"x(Divide{left: "a", right: 0})x",
        R"x(UnaryMinus{value: Divide{left: "a", right: 0}})x",
        // Last: the integer locals' row.
        R"x(Divide{left: Minus{left: "i", right: "j"}, right: 2})x",
    };
    std::vector<RunCase> cases;
    // The fixed rows come first, so a row's index is also its case number. They do not go through
    // the conditioning filter: a division by 0 or the root of a negative number, which a random
    // tree would be dropped for or only meet by chance, is compared here.
    for (const char* row : rows)
        cases.push_back({QString::fromUtf8(row), notation(QString::fromUtf8(row)), QString()});
    JavaTreeMaker maker(20261217);
    int randomCount = 0, leftOut = 0;
    QStringList reasons;
    while (randomCount < 300) {
        const DGTreeRef tree = maker.number(6);
        Conditioning conditioning;
        // The same factor of 64 * FLT_EPSILON is used here, in the second walk and in the final
        // comparison. A larger one in the comparison alone would accept differences that this
        // filter treats as settled.
        const DGTreeRef walked = walkFolded(oracleTree(tree), conditioning, 64 * double(FLT_EPSILON));
        if (!conditioning.settled) {
            ++leftOut;
            if (reasons.size() < 5)
                reasons << conditioning.why;
            // Ends the loop when the maker yields mostly unsettled trees; the assertion after it
            // then fails and shows the first few reasons.
            if (leftOut > 2000)
                break;
            continue;
        }
        cases.push_back({QStringLiteral("random %1").arg(randomCount), tree, QString()});
        ++randomCount;
    }
    ::testing::Test::RecordProperty("randomTreesLeftOut", leftOut);
    ASSERT_EQ(randomCount, 300) << "too many random trees left out; first reasons:\n" << reasons.join(u'\n').toStdString();

    QString program = QStringLiteral("public class DLJavaMathRun {\n");
    QString calls;
    for (std::size_t n = 0; n < cases.size(); ++n) {
        RunCase& c = cases[n];
        // The expected value comes from evaluating the whole tree in one call. The walk further
        // down supplies only the largest magnitude.
        const DGTreeRef oracle = oracleEvaluator().evaluate(oracleTree(c.tree));
        // Without this check a tree that does not fold would count as NaN and could agree with a
        // NaN from Java.
        ASSERT_TRUE(oracle && (oracle->asNumber() || oracle->kind() == DGTreeClass::Kind::Boolean))
            << c.name.toStdString() << " does not fold: " << (oracle ? oracle->description().toStdString() : "(none)");
        Conditioning conditioning;
        // Whether the tree is settled is ignored here, since the random trees have passed that
        // test already and the fixed rows are kept regardless.
        walkFolded(oracleTree(c.tree), conditioning, 64 * double(FLT_EPSILON));
        c.largest = conditioning.largest;
        c.expected = foldedValue(oracle);
        // The text is returned from a method of type float, so an expression that Java types as
        // double fails to compile, while an int result is widened.
        c.text = javaText(c.tree);
        ASSERT_FALSE(c.text.isEmpty()) << c.name.toStdString();
        // One method per expression: a single one would pass the JVM's
        // limit on a method's size.
        program += QStringLiteral("static float e%1(float a, float b, float c, int i, int j) {\n  return %2;\n}\n")
                       .arg(n)
                       .arg(c.text);
        // Both place markers take the same number, so the label R <n> and the method e<n> cannot
        // drift apart. The calls are gathered separately because main is written after all the
        // methods.
        calls += QStringLiteral("  System.out.println(\"R %1 \" + e%1(a, b, c, i, j));\n").arg(n);
    }
    // The same values as in locals(), with i and j as int so that the last fixed row meets integer
    // operands.
    program += QStringLiteral("public static void main(String[] args) {\n  float a = 1.25f, b = -0.75f, c = 2.5f;\n  int i = 7, j = 0;\n");
    program += calls + QStringLiteral("}\n}\n");

    QStringList output;
    const QString failure = runJavaProgram(QStringLiteral("math run"), program, &output);
    ASSERT_TRUE(failure.isEmpty()) << failure.toStdString();
    std::map<int, double> values;
    // Values are filed under their printed number, not by line order, and lines of another shape
    // are skipped. Java's spellings of NaN and the infinities are mapped by hand; other values,
    // with or without an exponent, are read as doubles.
    for (const QString& line : output) {
        const QStringList parts = line.split(QLatin1Char(' '));
        if (parts.size() == 3 && parts[0] == u"R")
            values[parts[1].toInt()] = parts[2] == u"NaN" ? std::nan("")
                                     : parts[2] == u"Infinity" ? HUGE_VAL
                                     : parts[2] == u"-Infinity" ? -HUGE_VAL
                                                                 : parts[2].toDouble();
    }
    for (std::size_t n = 0; n < cases.size(); ++n) {
        const RunCase& c = cases[n];
        const auto found = values.find(int(n));
        ASSERT_NE(found, values.end()) << c.name.toStdString() << ": no value printed";
        const double got = found->second;
        // Scaled by the largest magnitude met, not by the result: after a cancellation such as
        // 1000.1 - 1000 the result is small but carries the rounding of the large operands.
        const double tolerance = 64 * double(FLT_EPSILON) * std::max(1.0, c.largest);
        // NaN and infinity need their own tests, because NaN equals nothing and the difference of
        // two equal infinities is NaN. A finite value against an infinite one differs by infinity
        // and fails.
        const bool same = (std::isnan(got) && std::isnan(c.expected)) ||
                          (std::isinf(got) && got == c.expected) || std::fabs(got - c.expected) <= tolerance;
        EXPECT_TRUE(same) << c.name.toStdString() << ": Java gives " << got << ", the evaluator " << c.expected
                          << "\n  Java text: " << c.text.toStdString() << "\n  tree: " << c.tree->description().toStdString();
    }
    // The integer locals' row: (7 - 0) / 2 in floating point.
    const auto integerRow = values.find(int(std::size(rows)) - 1);
    // The lookup relies on this row being the last of the fixed rows; a row added after it would
    // be checked in its place. An int division would print 3.0.
    ASSERT_NE(integerRow, values.end());
    EXPECT_EQ(integerRow->second, 3.5);
}

} // namespace
