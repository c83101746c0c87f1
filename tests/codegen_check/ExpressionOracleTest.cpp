// Numeric expressions as the macOS Objective-C, the iOS C# and the
// JavaScript canvas targets write them, checked against the expression
// language's own evaluator: a seeded set of random expressions is
// translated, compiled (clang against GNUstep Foundation; mcs against the C#
// stand-ins, whose NMath computes over System.Math) or run by node, and
// every printed value must equal the evaluator's. A wrong operator
// precedence, a lost parenthesis or a wrong degree conversion changes a
// value, whatever the text looks like.

#include "CodeCheck.h"
#include "FoundationProgram.h"

#include "app/AppTestSupport.h"
#include "codegen/DLCodeProceduralVisitors.h"
#include "codegen/targets/DLCodeCanvasJavaScript.h"
#include "codegen/targets/DLCodeIOSMonoTouch.h"
#include "codegen/targets/DLCodeOSXObjectiveC.h"
#include "model/providers/DLValueProvider.h"
#include "expressions/KXNode.h"
#include "model/library/DLVariable.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QProcess>

#include <cmath>
#include <random>

#include <gtest/gtest.h>

namespace {

// Random expression texts over the number variables of the fixture. Every
// function gets arguments inside its domain, so no value is undefined on
// the way; a division by zero or an overflow is weeded out by evaluation.
// PI stays out: the language's constant is 3.1415926535, M_PI is exact, and
// a scaled difference exceeds the comparison's tolerance.
class OracleExpressionMaker {
public:
    explicit OracleExpressionMaker(unsigned seed) : m_random(seed) {}

    QString make(int depth)
    {
        if (depth <= 0 || pick(5) == 0)
            return leaf();
        const QString e = make(depth - 1);
        switch (pick(21)) {
        case 0: return binary(e, QStringLiteral(" + "), make(depth - 1));
        case 1: return binary(e, QStringLiteral(" - "), make(depth - 1));
        case 2: return binary(e, QStringLiteral(" * "), make(depth - 1));
        case 3: return binary(e, QStringLiteral(" / "), make(depth - 1));
        case 4: return binary(e, QStringLiteral(" % "), make(depth - 1));
        case 5: return QStringLiteral("-(%1)").arg(e);
        case 6:
            return QStringLiteral("((%1) < (%2) ? (%3) : (%4))")
                .arg(e, make(depth - 1), make(depth - 1), make(depth - 1));
        case 7: return call("min", {e, make(depth - 1)});
        case 8: return call("max", {e, make(depth - 1)});
        case 9: return call(pickOf({"floor", "ceil", "round", "frac", "abs"}), {e});
        case 10: return call(pickOf({"sin", "cos"}), {e});
        case 11: return call("tan", {QStringLiteral("frac(%1) * 80").arg(e)});
        case 12: return call("sqrt", {QStringLiteral("abs(%1)").arg(e)});
        // The inverse functions return degrees as a product: dividing by
        // them, or scaling them, shows where its parentheses are.
        case 13: return binary(leaf(), QStringLiteral(" / "), call(pickOf({"asin", "acos"}), {QStringLiteral("frac(%1)").arg(e)}));
        case 14: return call(pickOf({"asin", "acos"}), {QStringLiteral("frac(%1)").arg(e)});
        case 15: return binary(leaf(), QStringLiteral(" / "), call("atan2", {e, make(depth - 1)}));
        case 16: return call("atan2", {e, make(depth - 1)});
        case 17: return call("pow", {QStringLiteral("abs(%1) + 1").arg(e), QString::number(pick(3))});
        case 18:
            return call(pickOf({"log", "log2", "log10"}), {QStringLiteral("abs(%1) + 1").arg(e)});
        case 19: return QStringLiteral("((%1) == (%2) || (%3) > 1 ? %4 : %5)").arg(e, make(depth - 1), make(depth - 1), leaf(), leaf());
        default: return binary(e, pickOf({" + ", " - ", " * "}), leaf());
        }
    }

private:
    int pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(m_random); }
    QString pickOf(std::initializer_list<const char*> names)
    {
        const int i = pick(int(names.size()));
        return QLatin1String(*(names.begin() + i));
    }
    QString leaf()
    {
        switch (pick(4)) {
        case 0: return pickOf({"a", "b", "x", "y"});
        case 1: return QString::number(pick(10));
        case 2: return pickOf({"0.5", "2.25", "0.125", "3.75", "10"});
        default: return pickOf({"a", "b", "x", "y"});
        }
    }
    static QString binary(const QString& left, const QString& op, const QString& right)
    {
        return QLatin1Char('(') + left + op + right + QLatin1Char(')');
    }
    static QString call(const QString& name, const QStringList& arguments)
    {
        return name + QLatin1Char('(') + arguments.join(QStringLiteral(", ")) + QLatin1Char(')');
    }

    std::mt19937 m_random;
};

struct OracleCase {
    QString source;
    QString code;
    double value = 0;
};

class ExpressionOracle : public DocumentTest {
protected:
    void SetUp() override
    {
        DocumentTest::SetUp();
        document = newDocument();
        library = document->library();
        const std::pair<const char*, double> numbers[] = {{"a", 2.5}, {"b", -1.25}, {"x", 0.3}, {"y", 7}};
        for (const auto& [name, value] : numbers)
            library->addVariableWithName(QLatin1String(name), DLVariable::KindNumber)->setDoubleValue(value);
        subject = library->addVariableWithName(QStringLiteral("subject"), DLVariable::KindExpression);
        code = std::make_shared<DLCodeOSXObjectiveC>();
        code->setMemoryManagement(1);
        code->setOsxVersion(120);
        code->initWithCanvas(document->allCanvases().front(), {}, library, QStringLiteral("Looksmith"));
    }

    // The evaluator's value of the text, or NaN when it does not compile.
    double evaluate(const QString& text)
    {
        KXError error;
        auto* provider = dynamic_cast<DLValueProviderExpression*>(subject->valueProvider().get());
        if (!provider || !provider->setExpression(text, {}, &error) || !provider->expressionNode())
            return std::nan("");
        return provider->expressionNode()->evaluateInContext(library.get()).toDouble();
    }

    QString translate() { return translateFor(*code); }
    QString translateFor(DLCodeProcedural& generator)
    {
        return visitorOf<DLCodeProcedural_Variable>(*subject, generator).nodeExpressionOfVariable(*subject, generator);
    }

    // The fixed cases and the seeded random ones, written by the generator.
    std::vector<OracleCase> oracleCases(DLCodeProcedural& generator)
    {
        std::vector<OracleCase> cases;
        // Cases written out: each has failed once in some form.
        for (const char* fixed : {"a / asin(x)", "a / acos(x) * 2", "y / atan2(a, b)", "sin(a + 1)", "cos(2 * a)",
                                  "-(a - b) % 3", "(1 + 2) / (1 + 1)", "a - (b - x)", "x / 0.125",
                                  "stringFromNumber(a) == '3' ? 1 : 0", "round(a) + round(b) + round(-a)"}) {
            const QString source = QLatin1String(fixed);
            const double value = evaluate(source);
            EXPECT_TRUE(std::isfinite(value)) << fixed;
            cases.push_back({source, translateFor(generator), value});
        }
        OracleExpressionMaker maker(20261214);
        int attempts = 0;
        while (cases.size() < 300 && attempts < 5000) {
            ++attempts;
            const QString source = maker.make(4);
            const double value = evaluate(source);
            if (!std::isfinite(value) || std::abs(value) > 1e9)
                continue;
            cases.push_back({source, translateFor(generator), value});
        }
        return cases;
    }

    // The program that prints every case's value, one per line.
    QString program(const std::vector<OracleCase>& cases)
    {
        QString text = QStringLiteral("#import <Foundation/Foundation.h>\n#include <math.h>\n#include <stdio.h>\n\n"
                                      "int main(void)\n{\n    @autoreleasepool {\n");
        for (const char* name : {"a", "b", "x", "y"}) {
            const auto variable = std::dynamic_pointer_cast<DLVariable>(library->itemWithIdentifier(QLatin1String(name)));
            text += QStringLiteral("        ") +
                    visitorOf<DLCodeProcedural_Variable>(*variable, *code).localDeclarationOfVariable(*variable, *code);
        }
        for (const OracleCase& c : cases)
            text += QStringLiteral("        printf(\"%.17g\\n\", (double)(%1));\n").arg(c.code);
        text += QStringLiteral("    }\n    return 0;\n}\n");
        return text;
    }

    // Compiles and runs the program; its output lines, or a failure.
    ::testing::AssertionResult run(const QString& source, QStringList* lines)
    {
        return codecheck::runFoundationProgram(QStringLiteral("codegen_check/oracle/"), QStringLiteral("expressions"),
                                               source, lines);
    }

    // Every printed value equals the evaluator's; the first few that do not
    // are reported.
    static void expectSameValues(const std::vector<OracleCase>& cases, const QStringList& lines)
    {
        int wrong = 0;
        for (size_t i = 0; i < cases.size() && size_t(lines.size()) > i; ++i) {
            bool ok = false;
            const double actual = lines[qsizetype(i)].toDouble(&ok);
            if (!ok || !same(cases[i].value, actual)) {
                ADD_FAILURE() << cases[i].source.toStdString() << "\n  written " << cases[i].code.toStdString()
                              << "\n  evaluator " << cases[i].value << ", compiled code "
                              << lines[qsizetype(i)].toStdString();
                if (++wrong > 10)
                    break;
            }
        }
    }

    static bool same(double expected, double actual)
    {
        if (std::isnan(expected) || std::isnan(actual))
            return std::isnan(expected) && std::isnan(actual);
        return std::abs(expected - actual) <= 1e-9 * std::max(1.0, std::abs(expected));
    }

    std::shared_ptr<DLDocument> document;
    std::shared_ptr<DLLibrary> library;
    std::shared_ptr<DLVariable> subject;
    std::shared_ptr<DLCodeOSXObjectiveC> code;
};

} // namespace

TEST_F(ExpressionOracle, GeneratedObjectiveCComputesWhatTheEvaluatorComputes)
{
    const QString missing = codecheck::objectiveCToolsMissing();
    DL_REQUIRE_TOOL(missing.isEmpty(), missing.toStdString());

    const std::vector<OracleCase> cases = oracleCases(*code);
    ASSERT_GE(cases.size(), 200u) << "the maker gave too few finite expressions";

    QStringList lines;
    ASSERT_TRUE(run(program(cases), &lines));
    ASSERT_EQ(size_t(lines.size()), cases.size());
    expectSameValues(cases, lines);
}

TEST_F(ExpressionOracle, GeneratedCSharpComputesWhatTheEvaluatorComputes)
{
    const QString missing = codecheck::csharpRunToolsMissing();
    DL_REQUIRE_TOOL(missing.isEmpty(), missing.toStdString());

    const auto csharp =
        DLCodeIOSMonoTouch::codeForCanvas(document->allCanvases().front(), {}, library, QStringLiteral("Looksmith"), 90);
    const std::vector<OracleCase> cases = oracleCases(*csharp);
    ASSERT_GE(cases.size(), 200u) << "the maker gave too few finite expressions";

    // The variables hold the evaluator's values exactly (a float literal
    // would round 0.3).
    QString text = QStringLiteral("using System;\nusing System.Globalization;\n\npublic static class Oracle\n{\n"
                                  "    public static void Main()\n    {\n");
    for (const char* name : {"a", "b", "x", "y"}) {
        const auto variable = std::dynamic_pointer_cast<DLVariable>(library->itemWithIdentifier(QLatin1String(name)));
        text += QStringLiteral("        nfloat %1 = (nfloat)(%2);\n").arg(variable->identifier()).arg(variable->doubleValue(), 0, 'g', 17);
    }
    for (const OracleCase& c : cases)
        text += QStringLiteral("        Console.WriteLine(((double)(%1)).ToString(\"R\", CultureInfo.InvariantCulture));\n").arg(c.code);
    text += QStringLiteral("    }\n}\n");

    QStringList lines;
    const QString failure = codecheck::runCSharpProgram(QStringLiteral("oracle expressions"), text, &lines);
    ASSERT_TRUE(failure.isEmpty()) << failure.toStdString();
    ASSERT_EQ(size_t(lines.size()), cases.size());
    expectSameValues(cases, lines);
}

TEST_F(ExpressionOracle, GeneratedJavaScriptComputesWhatTheEvaluatorComputes)
{
    DL_REQUIRE_PROGRAM("node");

    const auto js = DLCodeCanvasJavaScript::codeForCanvas(document->allCanvases().front(), {}, library, 0,
                                                          QStringLiteral("Looksmith"));
    const std::vector<OracleCase> cases = oracleCases(*js);
    ASSERT_GE(cases.size(), 200u) << "the maker gave too few finite expressions";

    // One run of node over every case; the variables hold the evaluator's
    // values exactly.
    QString text;
    for (const char* name : {"a", "b", "x", "y"}) {
        const auto variable = std::dynamic_pointer_cast<DLVariable>(library->itemWithIdentifier(QLatin1String(name)));
        text += QStringLiteral("var %1 = %2;\n").arg(variable->identifier()).arg(variable->doubleValue(), 0, 'g', 17);
    }
    for (const OracleCase& c : cases)
        text += QStringLiteral("console.log(String(%1));\n").arg(c.code);
    QProcess node;
    node.start(QStringLiteral("node"), {QStringLiteral("-")});
    ASSERT_TRUE(node.waitForStarted());
    node.write(text.toUtf8());
    node.closeWriteChannel();
    ASSERT_TRUE(node.waitForFinished(120000));
    const QString errors = QString::fromUtf8(node.readAllStandardError());
    ASSERT_EQ(node.exitCode(), 0) << errors.toStdString();
    const QStringList lines = QString::fromUtf8(node.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_EQ(size_t(lines.size()), cases.size());
    expectSameValues(cases, lines);
}
