// Expression translation checked by running it: random well-typed
// expressions (fixed seed) are evaluated by the expression language and
// translated by the probe target into C, which is compiled and run; both
// must give the same values.

#include "CodegenTestSupport.h"
#include "codegen/DLCodeProceduralVisitors.h"
#include "model/providers/DLValueProvider.h"
#include "model/library/DLLibrary.h"
#include "model/library/DLVariable.h"
#include "platform/NumberFormat.h"
#include "probe/DLCodeProbe.h"
#include "probe/ProbeHarness.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace {

// Expression text of a random tree of numbers and conditions. Operands are
// written with parentheses, so the parsed tree has exactly the generated
// shape whatever the priorities.
class ExpressionMaker {
public:
    // `function` names a function variable of two numbers.
    ExpressionMaker(unsigned seed, QString function) : m_random(seed), m_function(std::move(function)) {}

    // Builds the text recursively: an operand is asked for with one depth less, so the recursion
    // ends at depth zero at the latest. Above that, one call in five still stops at a leaf, which
    // mixes shallow and deep branches in one tree.
    QString number(int depth)
    {
        if (depth == 0 || chance(0.2))
            return numberLeaf();
        // The eleven picks are equally likely. Nine has no case of its own and falls to the
        // default, the component of a makeSize. Adding a case means raising the count as well, or
        // the new case takes over the default's share.
        switch (pick(11)) {
        case 10: return QStringLiteral("%1(%2, %3)").arg(m_function, number(depth - 1), number(depth - 1));
        case 0: return binary(depth, {"+", "-"});
        case 1: return binary(depth, {"*", "/"});
        case 2: return binary(depth, {"%", "*"});
        case 3: return QStringLiteral("-(%1)").arg(number(depth - 1));
        case 4: return QStringLiteral("(%1 ? %2 : %3)").arg(condition(depth - 1), number(depth - 1), number(depth - 1));
        case 5: {
            // Arguments are not kept inside the domains of these functions. The square root or
            // logarithm of a negative number is a legitimate tree, and sameNumber accepts it as
            // long as both sides come out non-finite.
            static const char* const unary[] = {"abs",   "ceil", "floor", "round", "frac", "sin", "cos",
                                                "tan",   "sqrt", "log",   "log10", "log2", "asin", "acos"};
            return QStringLiteral("%1(%2)").arg(QLatin1String(unary[pick(std::size(unary))]), number(depth - 1));
        }
        case 6: {
            static const char* const pair[] = {"min", "max", "pow", "atan2"};
            return QStringLiteral("%1(%2, %3)")
                .arg(QLatin1String(pair[pick(std::size(pair))]), number(depth - 1), number(depth - 1));
        }
        case 7:
            return QStringLiteral("makePoint(%1, %2).%3")
                .arg(number(depth - 1), number(depth - 1), chance(0.5) ? QStringLiteral("x") : QStringLiteral("y"));
        case 8: {
            // Full paths stand beside the short spellings of the same components, size.width and
            // width for example, so the translation of both forms is exercised.
            static const char* const parts[] = {"origin.x", "origin.y", "size.width", "size.height",
                                                "x",        "y",        "width",      "height"};
            return QStringLiteral("makeRect(%1, %2, %3, %4).%5")
                .arg(number(depth - 1), number(depth - 1), number(depth - 1), number(depth - 1),
                     QLatin1String(parts[pick(std::size(parts))]));
        }
        default:
            return QStringLiteral("makeSize(%1, %2).%3")
                .arg(number(depth - 1), number(depth - 1),
                     chance(0.5) ? QStringLiteral("width") : QStringLiteral("height"));
        }
    }

    // Mutually recursive with number(): comparisons take numeric operands, and the numeric
    // conditional takes its test from here. Both pass on depth - 1, so the shared recursion still
    // ends.
    QString condition(int depth)
    {
        if (depth == 0 || chance(0.2)) {
            static const char* const leaves[] = {"c1", "c2", "true", "false", "YES", "no"};
            return QLatin1String(leaves[pick(std::size(leaves))]);
        }
        static const char* const comparisons[] = {"<", "<=", ">", ">=", "==", "!="};
        // Two of the six picks are number comparisons, which makes them twice as likely as any
        // other form. The default compares two conditions, with equality and inequality alone,
        // since ordering is kept for numbers.
        switch (pick(6)) {
        case 0:
        case 1:
            return QStringLiteral("(%1) %2 (%3)")
                .arg(number(depth - 1), QLatin1String(comparisons[pick(std::size(comparisons))]), number(depth - 1));
        case 2: return QStringLiteral("(%1) && (%2)").arg(condition(depth - 1), condition(depth - 1));
        case 3: return QStringLiteral("(%1) || (%2)").arg(condition(depth - 1), condition(depth - 1));
        case 4: return QStringLiteral("!(%1)").arg(condition(depth - 1));
        default:
            return QStringLiteral("(%1) %2 (%3)")
                .arg(condition(depth - 1), chance(0.5) ? QStringLiteral("==") : QStringLiteral("!="),
                     condition(depth - 1));
        }
    }

private:
    QString numberLeaf()
    {
        // Apart from PI, these names must match variables that the test adds to the library, and
        // so must c1 and c2 in condition(). Renaming one there means renaming it here.
        static const char* const names[] = {"a", "b", "n", "w", "PI", "p.x", "p.y", "r.width", "r.origin.y",
                                             "r.size.height", "s.width", "s.height", "t.length"};
        if (chance(0.5))
            return QLatin1String(names[pick(std::size(names))]);
        // Quarters, whole numbers among them: written exactly in any format,
        // and whole-number arithmetic must not turn into C's integer one.
        const int quarters = int(pick(49)) - 24;
        // pick(49) gives 0 to 48, so the constant runs from -6 to 6 in steps of a quarter. A pick
        // of 11 gives -13 quarters, written (-3.25); the parentheses keep the sign with its number
        // wherever the leaf is inserted.
        const QString text = platform::formatNumber(quarters / 4.0);
        return quarters < 0 ? QLatin1Char('(') + text + QLatin1Char(')') : text;
    }
    QString binary(int depth, std::initializer_list<const char*> operators)
    {
        const char* op = operators.begin()[pick(operators.size())];
        // The three texts go in with a single arg call, which fills the markers in one pass.
        // Chained calls would scan operands already inserted, and those can contain the percent
        // sign of a remainder.
        return QStringLiteral("(%1) %2 (%3)").arg(number(depth - 1), QLatin1String(op), number(depth - 1));
    }
    // The count must be at least one: the bounds are inclusive, and count - 1 would wrap round for
    // zero.
    size_t pick(size_t count) { return std::uniform_int_distribution<size_t>(0, count - 1)(m_random); }
    bool chance(double p) { return std::uniform_real_distribution<double>(0, 1)(m_random) < p; }

    // The generator's raw sequence is fixed by the C++ standard, but the results of the
    // distributions are not, so one seed may give different trees with another standard library.
    std::mt19937 m_random;
    QString m_function;
};

bool sameNumber(double expected, double actual)
{
    // Non-finite results count as equal whatever their kind, so nan on one side matches an
    // infinity on the other. A finite value never matches a non-finite one.
    if (!std::isfinite(expected) || !std::isfinite(actual))
        return !std::isfinite(expected) && !std::isfinite(actual);
    // The tolerance is absolute up to magnitude one and relative above it: 1e-9 for values near
    // 0.5, but 1e-3 for values near a million.
    return std::fabs(expected - actual) <= 1e-9 * std::max({1.0, std::fabs(expected), std::fabs(actual)});
}

class ExpressionProbe : public DocumentTest {};

TEST_F(ExpressionProbe, RandomTreesComputeInCWhatTheEvaluatorComputes)
{
    DL_REQUIRE_TOOL(probe::haveCompiler(), "the C compiler of the build");
    auto document = newDocument();
    auto canvas = document->allCanvases().front();
    auto library = document->library();
    // A fraction, a negative number, a value below one and a whole number. Each is exact in
    // binary, so declaring them in C adds no rounding of its own.
    const struct {
        const char* name;
        double value;
    } numbers[] = {{"a", 2.5}, {"b", -3.25}, {"n", 0.75}, {"w", 7}};
    for (const auto& number : numbers)
        library->addVariableWithName(QLatin1String(number.name), DLVariable::KindNumber)->setDoubleValue(number.value);
    library->addVariableWithName(QStringLiteral("c1"), DLVariable::KindCondition)->setBoolValue(true);
    library->addVariableWithName(QStringLiteral("c2"), DLVariable::KindCondition)->setBoolValue(false);
    library->addVariableWithName(QStringLiteral("p"), DLVariable::KindPoint)->setPointValue({1.5, -4});
    library->addVariableWithName(QStringLiteral("s"), DLVariable::KindSize)->setSizeValue({12, 0.25});
    library->addVariableWithName(QStringLiteral("r"), DLVariable::KindRectangle)->setRectValue({-2, 3, 40, 0.5});
    library->addVariableWithName(QStringLiteral("t"), DLVariable::KindText)->setStringValue(QStringLiteral("Seven"));
    // A user function, written as a C function ahead of the method.
    auto blend = library->addVariableWithName(QStringLiteral("Blend"), DLVariable::KindFunction);
    KXError functionError;
    ASSERT_TRUE(dynamic_cast<DLValueProviderExpression&>(*blend->valueProvider())
                    .setExpression(QStringLiteral("arg1 * 2 - frac(arg2) / 4"), {}, &functionError))
        << functionError.message().toStdString();
    auto subject = library->addVariableWithName(QStringLiteral("subject"), DLVariable::KindExpression);
    // The loop below puts one source after another into this same provider. The code and the value
    // of subject must therefore be read before the next setExpression replaces them.
    auto* provider = dynamic_cast<DLValueProviderExpression*>(subject->valueProvider().get());
    ASSERT_TRUE(provider);

    DLCodeProbe code;
    code.initWithCanvas(canvas, {}, library);
    // The statements collected in body end up between the braces of drawProbe, hence one level of
    // indentation.
    code.indent();
    DLCodeProcedural_Variable visitor;
    QString body;
    // Every variable the expressions read, declared as the generator declares locals.
    QString functions;
    for (const auto& variable : library->variables()) {
        // C has no nested functions, so the declaration of blend is collected apart and written
        // ahead of drawProbe. The subject is left out because it carries the expression under
        // test, not an input to it.
        if (variable == blend)
            functions += visitor.declarationOfVariable(*variable, code);
        else if (variable != subject)
            body += visitor.localDeclarationOfVariable(*variable, code);
    }

    // A snapshot of one expression, needed because the program runs after the loop, when the
    // provider holds just the last accepted source. isNumber tells which of number and truth is
    // compared.
    struct Expected {
        QString label;
        QString source;
        QString code;
        bool isNumber = true;
        double number = 0;
        bool truth = false;
    };
    std::vector<Expected> expected;
    ExpressionMaker maker(20261214, blend->identifier());
    int refused = 0;
    // Whole-number arithmetic that C would compute in integers (truncating
    // the quotient, overflowing the product) unless written with fractions,
    // then random trees.
    const char* const fixedSources[] = {"(1 + 2) / (1 + 1)", "(c1 ? 3 : 1) / (c1 ? 2 : 1)",
                                        "100000 * 100000 / 7", "-(5 - 2) / (4 - 2)", "(7 - 7) / (2 * 2)"};
    // The first fixed source is worth 3 / 2 = 1.5, where C's integer division would give 1, far
    // outside the tolerance of sameNumber.
    const int fixedCount = int(std::size(fixedSources));
    for (int i = 0; i < fixedCount + 300; ++i) {
        // The fixed sources are numbers. Of the 300 random ones, indices 5 to 304, those divisible
        // by three are conditions, which makes 100 conditions and 200 numbers.
        const bool isNumber = i < fixedCount || i % 3 != 0;
        const QString source = i < fixedCount ? QString::fromUtf8(fixedSources[i])
                               : isNumber     ? maker.number(4)
                                              : maker.condition(4);
        KXError error;
        // A refused source is skipped and leaves a gap in the labels. For a fixed source that is a
        // failure at once; random ones are merely counted, and the limit after the loop keeps a
        // broken maker from emptying the test unnoticed.
        if (!provider->setExpression(source, {}, &error)) {
            if (i < fixedCount)
                ADD_FAILURE() << "refused " << source.toStdString() << ": " << error.message().toStdString();
            ++refused;
            continue;
        }
        Expected e;
        e.label = QStringLiteral("e%1").arg(i);
        e.source = source;
        e.code = visitor.nodeExpressionOfVariable(*subject, code);
        e.isNumber = isNumber;
        e.number = subject->value().toDouble();
        e.truth = subject->value().toBool();
        body += code.indentString()
            + QStringLiteral("%1(\"%2\", %3);\n")
                  .arg(isNumber ? QStringLiteral("DLProbeLogNumber") : QStringLiteral("DLProbeLogBool"), e.label,
                       e.code);
        expected.push_back(e);
    }
    EXPECT_LT(refused, 15) << "the maker writes well-typed expressions";

    // The expressions share one program, so the compiler runs once instead of some three hundred
    // times. The labels tie the printed lines back to their entries.
    const probe::Run run = probe::compileAndRunProgram(
        functions + QStringLiteral("static void drawProbe(void)\n{\n") + body + QStringLiteral("}\n"),
        QStringLiteral("expression_trees"));
    ASSERT_TRUE(run.compiled) << run.diagnostics.toStdString();
    ASSERT_TRUE(run.ran) << run.diagnostics.toStdString();
    int mismatches = 0;
    for (const Expected& e : expected) {
        const QString printed = run.value(e.isNumber ? QStringLiteral("number") : QStringLiteral("bool"), e.label);
        bool same = false;
        if (e.isNumber) {
            bool ok = false;
            double value = platform::parseDouble(printed, &ok);
            // The test for nan comes before the one for the sign, because C libraries may print a
            // nan with a leading minus, which would otherwise be read as negative infinity.
            if (!ok)
                value = printed.contains(QLatin1String("nan")) ? NAN : printed.startsWith(QLatin1Char('-')) ? -INFINITY : INFINITY;
            same = sameNumber(e.number, value);
        } else {
            same = printed == (e.truth ? QStringLiteral("1") : QStringLiteral("0"));
        }
        // The counter rises with each mismatch, but just the first five are printed in full. The
        // check after the loop reports the total.
        if (!same && ++mismatches <= 5)
            ADD_FAILURE() << e.source.toStdString() << "\n  written " << e.code.toStdString() << "\n  evaluates to "
                          << (e.isNumber ? platform::formatRoundTrip(e.number).toStdString() : (e.truth ? "true" : "false"))
                          << ", C prints " << printed.toStdString();
    }
    EXPECT_EQ(mismatches, 0);
}

} // namespace
