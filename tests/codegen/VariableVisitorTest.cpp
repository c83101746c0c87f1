// The procedural variable visitor: types and values of variables in code,
// which variables a drawing method declares, how code refers to them, and
// the translation of expression trees with the fewest parentheses that keep
// their meaning.

#include "CodegenTestSupport.h"
#include "codegen/DLCodeProceduralVisitors.h"
#include "model/providers/DLValueProvider.h"
#include "expressions/KXNode.h"
#include "foundation/StringAdditions.h"
#include "model/library/DLColor.h"
#include "model/library/DLLibrary.h"
#include "model/library/DLVariable.h"
#include "probe/DLCodeProbe.h"
#include "probe/DLCodeProbeVisitors.h"

#include <gtest/gtest.h>

// Declared ahead of DLAccessorProbe because that class's initWithCanvas() names it; the matching
// definition macro follows the generator.
DL_DECLARE_CODE_VISITOR(DLAccessorProbe_Variable, DLCodeProbe_Variable)

// A probe whose rectangle accessors and declarations are told apart from the
// point and size access of the variable visitor.
class DLAccessorProbe : public DLCodeProbe {
    DL_OBJECT(DLAccessorProbe, DLCodeProbe)

public:
    void initWithCanvas(const std::shared_ptr<DLCanvas>& canvas, const Selection& selection,
                        const std::shared_ptr<DLLibrary>& library, const QString& looksmithIdentifier) override
    {
        // The result is dropped on purpose: the call is there so that the visitor's class
        // information exists before the base initialiser runs.
        DLAccessorProbe_Variable::staticClassInfo();
        DLCodeProbe::initWithCanvas(canvas, selection, library, looksmithIdentifier);
    }
    using DLCodeProbe::initWithCanvas;
    // Each accessor wraps its argument in a call name of its own, so the expected text shows which
    // hook was taken. A rectangle's r.x comes out as MinX(r), while a point's p.x stays p.x
    // because it does not pass through these hooks.
    QString xRectAccessorFromExpression(const QString& e) const override { return "MinX(" + e + ")"; }
    QString yRectAccessorFromExpression(const QString& e) const override { return "MinY(" + e + ")"; }
    QString widthRectAccessorFromExpression(const QString& e) const override { return "Width(" + e + ")"; }
    QString heightRectAccessorFromExpression(const QString& e) const override { return "Height(" + e + ")"; }
    QString originRectAccessorFromExpression(const QString& e) const override { return "Origin(" + e + ")"; }
    QString sizeRectAccessorFromExpression(const QString& e) const override { return "Size(" + e + ")"; }
    QString lengthStringAccessorFromExpression(const QString& e) const override { return "Length(" + e + ")"; }
    using DLCodeProcedural::declarationOfVariableWithIdentifier;
    QString declarationOfVariableWithIdentifier(const QString& identifier, const QString& type,
                                                const QString& arraySuffix, const QString& valueExpression,
                                                bool helper) override
    {
        // An empty string plays the part of a target that has nothing to declare. The flag starts
        // as false, so other tests get the declarations of DLCodeProbe.
        if (silentDeclarations)
            return QString();
        return DLCodeProbe::declarationOfVariableWithIdentifier(identifier, type, arraySuffix, valueExpression, helper);
    }
    bool silentDeclarations = false;
};
DL_DEFINE_CLASS(DLAccessorProbe)
DL_DEFINE_CODE_VISITOR(DLAccessorProbe_Variable)

namespace {

// Gives each test a fresh document with a fixed vocabulary of typed variables and two generators
// initialised on it. Most tests put source text into one expression variable, subject, and compare
// the code a generator writes for it.
class VariableVisitor : public DocumentTest {
protected:
    void SetUp() override
    {
        DocumentTest::SetUp();
        document = newDocument();
        canvas = document->allCanvases().front();
        library = document->library();
        // Expressions refer to these variables by name and the expected code repeats the names, so
        // their kind matters to the tests and their values do not.
        number(QStringLiteral("a"), 2);
        number(QStringLiteral("b"), 3);
        number(QStringLiteral("n"), 5);
        number(QStringLiteral("w"), 7);
        for (const char* name : {"c", "c1", "c2"})
            library->addVariableWithName(QLatin1String(name), DLVariable::KindCondition);
        library->addVariableWithName(QStringLiteral("t"), DLVariable::KindText);
        library->addVariableWithName(QStringLiteral("p"), DLVariable::KindPoint);
        library->addVariableWithName(QStringLiteral("s"), DLVariable::KindSize);
        for (const char* name : {"r", "r1", "r2"})
            library->addVariableWithName(QLatin1String(name), DLVariable::KindRectangle);
        // translate() overwrites this variable's expression on each call, so it holds the text
        // written last.
        subject = library->addVariableWithName(QStringLiteral("subject"), DLVariable::KindExpression);
        // The generators are initialised once the library is filled. The identifier passed here
        // comes back in expected code as the prefix of style-class members, as in StyleKit.a.
        probe.initWithCanvas(canvas, {}, library, QStringLiteral("StyleKit"));
        accessors.initWithCanvas(canvas, {}, library, QStringLiteral("StyleKit"));
    }
    std::shared_ptr<DLVariable> number(const QString& name, double value)
    {
        auto v = library->addVariableWithName(name, DLVariable::KindNumber);
        v->setDoubleValue(value);
        return v;
    }
    // Sets the expression (or function body) of a variable; false with a
    // failure when it does not compile.
    static bool write(const std::shared_ptr<DLVariable>& variable, const QString& text)
    {
        KXError error;
        // The cast gives null for a variable whose value does not come from an expression
        // provider. The check below then fails without calling setExpression(), and the error
        // message carries no compile error.
        auto* provider = dynamic_cast<DLValueProviderExpression*>(variable->valueProvider().get());
        const bool ok = provider && provider->setExpression(text, {}, &error);
        EXPECT_TRUE(ok) << text.toStdString() << ": " << error.message().toStdString();
        return ok;
    }
    // The expression as the generator writes it, asked of the base visitor
    // (which finds the generator's own).
    QString translate(const QString& text, DLCodeProcedural& code)
    {
        // The marker matches no expected code, so the caller's comparison fails too, next to the
        // failure write() has already recorded.
        if (!write(subject, text))
            return QStringLiteral("<does not compile>");
        return base.nodeExpressionOfVariable(*subject, code);
    }

    std::shared_ptr<DLDocument> document;
    std::shared_ptr<DLCanvas> canvas;
    std::shared_ptr<DLLibrary> library;
    std::shared_ptr<DLVariable> subject;
    // A plain procedural visitor, created directly and not obtained from a generator. It receives
    // the generator with each call, so this one object serves probe, accessors and any generator a
    // test makes itself.
    DLCodeProcedural_Variable base;
    DLCodeProbe probe;
    DLAccessorProbe accessors;
};

// Operands of equal priority are where the side counts. In a - (b - n) the right operand keeps its
// parentheses because a - b - n is a different value, while (a - b) - n loses them on the left.
// The double negation becomes -(-a), since two adjacent minus signs would read as a decrement in
// C. A conditional in the last branch of another is parenthesised although C would group it that
// way anyway.
TEST_F(VariableVisitor, OperatorsGetTheFewestParenthesesThatKeepTheTree)
{
    struct Case {
        const char* source;
        const char* code;
    };
    // The operator in the source decides about parentheses, not the text written for it. That is
    // why a * (b % n) becomes a * (fmod(b, n)) although a call would need none. For literals a
    // variable makes the difference: a * 2 + 1 keeps its whole numbers because a already makes the
    // arithmetic floating point, whereas 1 * 2 has to become 1.0 * 2.0. In (a + 1) / 2 just the
    // divisor gains a fraction part.
    const Case cases[] = {
        {"a - b - n", "a - b - n"},
        {"a - (b - n)", "a - (b - n)"},
        {"(a + b) * n", "(a + b) * n"},
        {"a + b * n", "a + b * n"},
        {"a * (b / n)", "a * (b / n)"},
        {"a / b * n", "a / b * n"},
        {"-(a + b)", "-(a + b)"},
        {"a * -b", "a * -b"},
        {"- -a", "-(-a)"},
        {"-(-(-a))", "-(-(-a))"},
        {"!(c1 && c2)", "!(c1 && c2)"},
        {"!c1 && c2", "!c1 && c2"},
        {"c1 && c2 || c", "c1 && c2 || c"},
        {"c1 && (c2 || c)", "c1 && (c2 || c)"},
        {"c ? a : b + 1", "c ? a : b + 1"},
        {"(c ? a : b) + 1", "(c ? a : b) + 1"},
        {"c1 ? a : c2 ? b : n", "c1 ? a : (c2 ? b : n)"},
        {"(c ? c1 : c2) ? a : b", "(c ? c1 : c2) ? a : b"},
        // A comparison or equality under another keeps its parentheses.
        {"a < b == c", "(a < b) == c"},
        {"(a == b) == c", "(a == b) == c"},
        {"c == (a < b)", "c == (a < b)"},
        {"(a < b) != (b < n)", "(a < b) != (b < n)"},
        {"a < b && b <= n", "a < b && b <= n"},
        {"a % b * n", "fmod(a, b) * n"},
        {"a * (b % n)", "a * (fmod(b, n))"},
        // Literals: a division writes both with a fraction part, and so does
        // arithmetic of whole-number literals alone, which C would compute in
        // integers ((1 + 2) / (1 + 1) is 1 there; large products overflow).
        {"1 / 2", "1.0 / 2.0"},
        {"1 * 2", "1.0 * 2.0"},
        {"(1 + 2) / (1 + 1)", "(1.0 + 2.0) / (1.0 + 1.0)"},
        {"(c ? 3 : 1) / (c ? 2 : 1)", "(c ? 3.0 : 1.0) / (c ? 2.0 : 1.0)"},
        {"a * 2 + 1", "a * 2 + 1"},
        {"(a + 1) / 2", "(a + 1) / 2.0"},
        {"a / 0.125", "a / 0.125"},
        {"a + 2.5", "a + 2.5"},
        {"min(a + b, 2) * PI", "DLProbe_min(a + b, 2) * DL_PI"},
        {"'it' + \"'s\"", "DLProbeConcat(\"it\", \"'s\")"},
    };
    // The source text is attached to each check, because a failure in a table would otherwise not
    // tell which row it came from.
    for (const Case& c : cases)
        EXPECT_EQ(translate(QString::fromUtf8(c.source), probe), QString::fromUtf8(c.code)) << c.source;
}

TEST_F(VariableVisitor, StringsReachTheConcatenationHooks)
{
    struct Case {
        const char* source;
        const char* code;
    };
    // A plus sign with a text operand is a concatenation, not arithmetic. Equality of texts goes
    // through strcmp, since == on C strings would compare addresses; the result is tested against
    // 0, with == for equal and != for different.
    const Case cases[] = {
        {"t + stringFromNumber(w)", "DLProbeConcat(t, DLProbe_stringFromNumber(w))"},
        {"t + stringFromNumber(w + 1)", "DLProbeConcat(t, DLProbe_stringFromNumber(w + 1))"},
        {"t + t", "DLProbeConcat(t, t)"},
        {"t + 'x'", "DLProbeConcat(t, \"x\")"},
        {"stringFromNumber(w) + t", "DLProbeConcat(DLProbe_stringFromNumber(w), t)"},
        {"t == 'x'", "strcmp(t, \"x\") == 0"},
        {"t != t", "strcmp(t, t) != 0"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(translate(QString::fromUtf8(c.source), probe), QString::fromUtf8(c.code)) << c.source;

    // A target without the hooks shows where they are missing.
    DLCodeProcedural plain;
    // This generator is the procedural base itself, so each hook a target would override answers
    // with an error marker. The markers also tell apart two hooks that look alike in the probe's
    // output: appending a text and appending stringFromNumber() of a number.
    plain.initWithCanvas(canvas, {}, library);
    EXPECT_EQ(translate(QStringLiteral("t + t"), plain), QStringLiteral("!ExpressionOfConcatenationCodeGenError!"));
    EXPECT_EQ(translate(QStringLiteral("t + stringFromNumber(w)"), plain),
              QStringLiteral("!ExpressionOfConcatenationOfStringNumberCodeGenError!"));
    // The remainder is an operator in the source but is written as a function call, fmod in the
    // probe, so the missing function hook is the one that shows.
    EXPECT_EQ(translate(QStringLiteral("a % b"), plain),
              QStringLiteral("!FunctionExpressionForFunctionIdentifierCodeGenError!"));
    EXPECT_EQ(translate(QStringLiteral("PI"), plain), QStringLiteral("!ExpressionOfNodeConstant!"));
}

TEST_F(VariableVisitor, AccessorsOfRectanglesPointsAndSizes)
{
    struct Case {
        const char* source;
        const char* code;
    };
    // A chain such as r.origin.x collapses into the single accessor MinX(r), the same code as for
    // r.x, and does not become an access on Origin(r). The doubled parentheses in MinX((c ? r1 :
    // r2)) have two sources: the conditional, with priority 0, is parenthesised as the operand of
    // an access with priority 70, and the accessor then adds those of its call.
    const Case cases[] = {
        {"r.origin.x", "MinX(r)"},
        {"r.origin.y", "MinY(r)"},
        {"(c ? r1 : r2).origin.x", "MinX((c ? r1 : r2))"},
        {"p.x", "p.x"},
        {"(c ? p : p).y", "(c ? p : p).y"},
        {"r.x", "MinX(r)"},
        {"r.size.width", "Width(r)"},
        {"r.width", "Width(r)"},
        {"r.size.height + 1", "Height(r) + 1"},
        {"s.width", "s.width"},
        {"r.origin", "Origin(r)"},
        {"makeRect(a, b, 1, 2).size", "Size(DLRectMake(a, b, 1, 2))"},
        {"t.length", "Length(t)"},
        {"-r.x", "-MinX(r)"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(translate(QString::fromUtf8(c.source), accessors), QString::fromUtf8(c.code)) << c.source;
}

TEST_F(VariableVisitor, IdentifiersAndCallsNameLibraryItems)
{
    const auto ink = library->addColorWithName(QStringLiteral("Ink"), platform::Color::colorWithSRGBRed(0, 0, 0, 1));
    auto paint = library->addVariableWithName(QStringLiteral("paint"), DLVariable::KindExpression);
    // The expression consists of the colour's identifier alone. Identifiers are read from the
    // library items here and not spelled out, so the test does not depend on how the library forms
    // them from names.
    ASSERT_TRUE(write(paint, ink->identifier()));
    EXPECT_EQ(base.nodeExpressionOfVariable(*paint, probe), ink->identifier());
    // Translating a reference has a side effect that matters as much as the text: the generator is
    // asked to declare the colour, without which the written name would refer to nothing.
    EXPECT_TRUE(probe.colorDeclarationRequests().contains(ink->key())) << "the colour visitor was asked";

    // Function variables: a capitalised name calls a capitalised identifier;
    // inside the body the arguments name no library item and stand as written.
    auto scale = library->addVariableWithName(QStringLiteral("Scale"), DLVariable::KindFunction);
    ASSERT_TRUE(write(scale, QStringLiteral("arg1 * arg2")));
    auto twice = library->addVariableWithName(QStringLiteral("twice"), DLVariable::KindFunction);
    ASSERT_TRUE(write(twice, QStringLiteral("arg1 + arg2")));
    EXPECT_EQ(base.nodeExpressionOfVariable(*scale, probe), QStringLiteral("arg1 * arg2"));
    const QString scaleCall = foundation::stringWithCapitalizedFirstChar(scale->identifier());
    // One expression holds both kinds of call: the function variable is written by its own
    // identifier, while the built-in sin gets the prefix DLProbe_ from the generator.
    EXPECT_EQ(translate(scale->identifier() + QStringLiteral("(a, 2) + sin(b)"), probe),
              scaleCall + QStringLiteral("(a, 2) + DLProbe_sin(b)"));
    EXPECT_EQ(translate(twice->identifier() + QStringLiteral("(a, b)"), probe), twice->identifier() + QStringLiteral("(a, b)"));

    // Usage: locals and parameters by identifier, style-class members
    // through the generator's style-class name.
    const auto a = std::dynamic_pointer_cast<DLVariable>(library->itemWithIdentifier(QStringLiteral("a")));
    ASSERT_TRUE(a);
    a->setUsage(DLLibraryItem::UsageParameter);
    EXPECT_EQ(translate(QStringLiteral("a + 1"), probe), QStringLiteral("a + 1"));
    // The source text is the same as in the check before, so the added prefix comes from the
    // changed usage alone.
    a->setUsage(DLLibraryItem::UsageStyleClass);
    EXPECT_EQ(translate(QStringLiteral("a + 1"), probe), QStringLiteral("StyleKit.a + 1"));
    EXPECT_EQ(base.usageExpressionOfVariable(*a, probe), QStringLiteral("StyleKit.a"));
    EXPECT_EQ(base.declarationOfVariable(*a, probe), QString()) << "a style-class member is not declared locally";
}

TEST_F(VariableVisitor, TypesValuesAndDeclarations)
{
    // The loop runs past both ends of the known types: 0, 1 and 12 must give the error marker, and
    // 2 to 11 a name that does not start like one.
    for (int type = 0; type <= 12; ++type) {
        const QString name = base.typeExpressionOfType(type, probe);
        if (type < 2 || type > 11)
            EXPECT_EQ(name, QStringLiteral("!UnknownVariableTypeCodeGenError!")) << type;
        else
            EXPECT_FALSE(name.startsWith(QLatin1Char('!'))) << type;
    }
    EXPECT_EQ(base.typeExpressionOfType(KXTypeRect, probe), probe.rectType());

    auto angle = library->addVariableWithName(QStringLiteral("turn"), DLVariable::KindAngle);
    // 45.25 has an exact binary form, so cutting it to one decimal is a true tie, and the expected
    // text is 45.2 and not 45.3. The fraction 0.125 below keeps its three decimals, which shows
    // that precision depends on the kind of variable.
    angle->setDoubleValue(45.25);
    auto point = library->addVariableWithName(QStringLiteral("spot"), DLVariable::KindPoint);
    point->setPointValue({1.5, -2});
    auto fraction = library->addVariableWithName(QStringLiteral("part"), DLVariable::KindFraction);
    fraction->setDoubleValue(0.125);
    auto text = library->addVariableWithName(QStringLiteral("title"), DLVariable::KindText);
    text->setStringValue(QStringLiteral("Hi \"you\""));
    ASSERT_TRUE(write(subject, QStringLiteral("a + b")));
    struct Case {
        std::shared_ptr<DLVariable> variable;
        const char* value;
    };
    // The point shows that a whole component is written without a fraction part, -2 beside 1.5.
    // The title has its inner quotes escaped, so that the written literal does not end early.
    const Case cases[] = {
        {angle, "45.2"},
        {point, "DLPointMake(1.5, -2)"},
        {fraction, "0.125"},
        {text, "\"Hi \\\"you\\\"\""},
        {subject, "a + b"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(base.valueExpressionOfVariable(*c.variable, probe), QString::fromUtf8(c.value))
            << c.variable->name().toStdString();

    // Locals are declared at the indentation; parameters only where the
    // drawing method takes none (a control-state canvas).
    subject->setUsage(DLLibraryItem::UsageLocal);
    // One level of indentation accounts for the four spaces in the expected lines. It is part of
    // the generator's state, so it is taken back by dedent() after the last check that relies on
    // it.
    probe.indent();
    EXPECT_EQ(base.declarationOfVariable(*subject, probe), QStringLiteral("    double subject = a + b;\n"));
    EXPECT_TRUE(probe.registeredIdentifiers().contains(QStringLiteral("subject")));
    angle->setUsage(DLLibraryItem::UsageParameter);
    EXPECT_EQ(base.declarationOfVariable(*angle, probe), QString());
    // The same parameter is asked for before and after this change, so the declaration that now
    // appears is due to the desk's control setting alone.
    canvas->desk()->setControl(2);
    EXPECT_EQ(base.declarationOfVariable(*angle, probe), QStringLiteral("    double turn = 45.2;\n"));
    probe.dedent();

    // A target that declares nothing adds no line end either.
    accessors.silentDeclarations = true;
    // The local step is called directly and has to return nothing at all. A line end added to an
    // empty declaration would leave a blank line in the drawing method for each such variable.
    EXPECT_EQ(base.localDeclarationOfVariable(*subject, accessors), QString());
}

TEST_F(VariableVisitor, PrioritiesAndUnknownTags)
{
    struct Case {
        int tag;
        int priority;
    };
    // A larger number binds tighter, and an operand with a lower number than its parent gets
    // parentheses: Or has 10 and And has 20, which gives c1 && (c2 || c). The bare tags 1, 36 and
    // 77 fall back to 0, the same as a conditional, so what they produce is parenthesised under an
    // operator of higher priority.
    const Case cases[] = {{KXTagVariable, 80}, {KXTagFunctionName, 80}, {KXTagReal, 80}, {KXTagX, 70},
                          {KXTagLength, 70},   {KXTagNegation, 60},     {KXTagNot, 60},  {KXTagRemainder, 50},
                          {KXTagMinus, 40},    {KXTagGreaterOrEqual, 30}, {KXTagAnd, 20}, {KXTagOr, 10},
                          {KXTagConditional, 0}, {1, 0},                {36, 0},         {77, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(base.priorityOfNodeTag(c.tag, probe), c.priority) << c.tag;

    // The node is built by hand and not compiled from text, which allows a tag that the visitor
    // has no translation for. The answer is a marker in the code, not an empty string.
    const auto unknown = KXNode::nodeWithTag(1);
    EXPECT_EQ(base.nodeExpressionOfNode(*unknown, nullptr, subject.get(), probe),
              QStringLiteral("!NodeExpressionOfNodeCodeGenError!"));
    // Under a negation an unknown node (priority 0) is parenthesised.
    const auto negation = KXNode::nodeWithTag(KXTagNegation, {}, {unknown});
    EXPECT_EQ(base.nodeExpressionOfNode(*negation, nullptr, subject.get(), probe),
              QStringLiteral("-(!NodeExpressionOfNodeCodeGenError!)"));
}

} // namespace

namespace {

// A chain too deep for the stack is an error marker in the code and one
// warning, never a stack overflow; a chain that fits translates whole.
TEST_F(VariableVisitor, ChainsTooDeepForTheStackGiveAMarkerAndAWarning)
{
    // Joins alternating terms, so chain(3) is 1 + a + 1. Addition groups to the left, which nests
    // each sum inside the next and makes the tree about as deep as the chain is long. The variable
    // in between keeps the literals as 1; a chain of literals alone would be written with 1.0 and
    // not match its source.
    const auto chain = [](int count) {
        QStringList terms;
        for (int i = 0; i < count; ++i)
            terms << (i % 2 ? QStringLiteral("a") : QStringLiteral("1"));
        return terms.join(QStringLiteral(" + "));
    };
    // The short chain comes back unchanged, with no parentheses added. It is checked first because
    // the generator is shared with the long chain, whose warning would otherwise already be in the
    // list.
    EXPECT_EQ(translate(chain(200), probe), chain(200));
    EXPECT_TRUE(probe.warnings().empty());

    // The 100000 terms still have to compile, since translate() would otherwise return its own
    // marker and this check would fail; the depth limit is met when the tree is turned into code.
    const QString code = translate(chain(100000), probe);
    EXPECT_TRUE(code.contains(QStringLiteral("!NodeExpressionOfNodeCodeGenError!")));
    // Stops the test if the count is wrong, because front() on an empty list is undefined. Exactly
    // one warning is allowed, however many nodes lie beyond the limit.
    ASSERT_EQ(probe.warnings().size(), 1u);
    EXPECT_EQ(probe.warnings().front()->message(), QStringLiteral("An expression is too long to be written as code."));
}

} // namespace
