// The variable visitors of the four drawing-API targets: built-in functions
// with their degree conversions, constants, equality by value type, text
// concatenation, shadows and gradients made in expressions, global
// functions and the declared types of iOS Swift.

#include "TargetVisitorsTestSupport.h"
#include "codegen/targets/DLCodeIOSMonoTouch.h"
#include "codegen/targets/DLCodeTargetVariable.h"
#include "model/providers/DLValueProvider.h"
#include "model/providers/DLValueProviderFunction.h"
#include "expressions/KXValueType.h"
#include "foundation/StringAdditions.h"
#include "model/library/DLVariable.h"

#include <gtest/gtest.h>

namespace {

// Keeps one library of variables with short names, two or more of each value kind, so that a table
// row can name operands of the type it needs. The helpers compile a row's text into the variable
// under test and have a target's visitor write it back as code.
class TargetVariableVisitor : public TargetVisitorTest {
protected:
    // The base set-up comes first because the loops below add to the library inherited from it.
    void SetUp() override
    {
        TargetVisitorTest::SetUp();
        // These are the only seeded variables given a value here. The expected texts carry the
        // names and not the value, so `a + b` stays `a + b` and does not turn into 4.
        for (const char* name : {"a", "b", "x"})
            library->addVariableWithName(QLatin1String(name), DLVariable::KindNumber)->setDoubleValue(2);
        // Two variables of the same kind let a row compare like with like, as in `t == u`; the
        // pairs below serve points, rectangles, sizes and conditions in the same way.
        for (const char* name : {"t", "u"})
            library->addVariableWithName(QLatin1String(name), DLVariable::KindText);
        for (const char* name : {"p", "q"})
            library->addVariableWithName(QLatin1String(name), DLVariable::KindPoint);
        for (const char* name : {"r", "s"})
            library->addVariableWithName(QLatin1String(name), DLVariable::KindRectangle);
        for (const char* name : {"z", "w"})
            library->addVariableWithName(QLatin1String(name), DLVariable::KindSize);
        for (const char* name : {"c", "d"})
            library->addVariableWithName(QLatin1String(name), DLVariable::KindCondition);
        // An expression variable has no fixed kind of its own, so the same one can hold a number,
        // a colour, a shadow or a text from one row to the next.
        subject = library->addVariableWithName(QStringLiteral("subject"), DLVariable::KindExpression);
    }

    // Compiles the text into the variable's expression and reports the outcome twice: as a
    // non-fatal test failure carrying the text and the compiler's message, and as a result.
    // Callers that cannot go on without the expression wrap the call in ASSERT_TRUE.
    static bool write(const std::shared_ptr<DLVariable>& variable, const QString& text)
    {
        KXError error;
        auto* provider = dynamic_cast<DLValueProviderExpression*>(variable->valueProvider().get());
        // The cast gives null for a variable whose value does not come from an expression. The
        // short circuit then makes this a plain failure, with an empty message unless the error
        // type supplies one.
        const bool ok = provider && provider->setExpression(text, {}, &error);
        EXPECT_TRUE(ok) << text.toStdString() << ": " << error.message().toStdString();
        return ok;
    }

    // Asks the generator which visitor handles the variable and narrows it to the variable
    // visitor. If the narrowing gives null, the test is marked as failed and the general
    // procedural visitor stands in, so that a reference can still be returned and the caller does
    // not dereference null.
    static DLCodeProcedural_Variable& variableVisitorOf(DLCodeProcedural& code, const DLVariable& variable)
    {
        auto* visitor = dynamic_cast<DLCodeProcedural_Variable*>(code.codeGenClassOfObject(variable));
        EXPECT_TRUE(visitor);
        return visitor ? *visitor : proceduralVisitor<DLCodeProcedural_Variable>();
    }

    // The expression as the target writes it.
    QString translate(DLCodeProcedural& code, const char* text)
    {
        // The placeholder matches no expected code, so a row that fails to compile also fails its
        // comparison instead of being compared with the expression left over from the row before.
        if (!write(subject, QString::fromUtf8(text)))
            return QStringLiteral("<does not compile>");
        // The visitor is chosen by the variable and the target together, so the same compiled
        // expression gives different text when another generator is passed.
        return variableVisitorOf(code, *subject).nodeExpressionOfVariable(*subject, code);
    }

    // Overwritten by each call of translate, so it holds just the last expression written. Visitor
    // calls that need some variable as context are handed this one.
    std::shared_ptr<DLVariable> subject;
};

// One table row: the target, the expression as written in the model's language, and the code
// expected from that target.
struct TargetVariableCase {
    TargetKind kind;
    const char* source;
    const char* code;
};

// Runs each row through the caller's function, which decides how a generator is made for the row's
// target. The target's name and the source text are added to a failure, since many rows share this
// one call site.
void expectTranslations(const std::function<QString(TargetKind, const char*)>& translate,
                        std::initializer_list<TargetVariableCase> cases)
{
    for (const auto& c : cases)
        EXPECT_TEXT(translate(c.kind, c.source), QString::fromUtf8(c.code))
            << targetKindName(c.kind) << ": " << c.source;
}

} // namespace

TEST_F(TargetVariableVisitor, BuiltInFunctionsPerTarget)
{
    // Makes a new generator for each row, so names or helper requests recorded while translating
    // one expression cannot influence the next. The reference captures are fine because the
    // function is used only while this test body runs.
    const auto translateIn = [&](TargetKind kind, const char* source) {
        auto code = target(kind);
        return translate(*code, source);
    };
    using K = TargetKind;
    // The parentheses carry the meaning. With x = 2, `sin((x + 1) * M_PI/180)` takes the sine of 3
    // degrees, about 0.052 radians; unwrapped, only the 1 would be converted and the argument
    // would be about 2.017. The conditional is wrapped for the same reason: otherwise only its
    // last branch would be converted. The remainder is written as fmod in both languages because
    // their % does not take floating-point operands.
    expectTranslations(translateIn, {
        // The degree conversion multiplies the argument: a sum is wrapped, a
        // product is not.
        {K::MacOSObjectiveC, "sin(x + 1)", "sin((x + 1) * M_PI/180)"},
        {K::IOSObjectiveC, "cos(2 * x)", "cos(2 * x * M_PI/180)"},
        {K::MacOSSwift, "sin(2 * x)", "sin(2 * x * CGFloat.pi/180)"},
        {K::IOSSwift, "tan(x + 1)", "tan((x + 1) * CGFloat.pi/180)"},
        {K::MacOSObjectiveC, "sin(-x)", "sin(-x * M_PI/180)"},
        {K::MacOSObjectiveC, "sin(c ? a : b)", "sin((c ? a : b) * M_PI/180)"},
        // Back to degrees: the whole product is one operand, so a division
        // by it divides by the angle.
        {K::MacOSObjectiveC, "a / asin(x)", "a / (asin(x) * 180/M_PI)"},
        {K::IOSObjectiveC, "a / acos(x)", "a / (acos(x) * 180/M_PI)"},
        {K::MacOSSwift, "a / atan2(x, b)", "a / (atan2(x, b) * 180/CGFloat.pi)"},
        {K::IOSSwift, "asin(x)", "(asin(x) * 180/CGFloat.pi)"},
        {K::MacOSObjectiveC, "min(a, b) + max(a, b)", "MIN(a, b) + MAX(a, b)"},
        {K::MacOSSwift, "min(a, b) + max(a, b)", "min(a, b) + max(a, b)"},
        {K::IOSObjectiveC, "abs(a - b)", "ABS(a - b)"},
        {K::IOSSwift, "abs(a - b)", "abs(a - b)"},
        {K::MacOSObjectiveC, "floor(a) + ceil(b) + round(x)", "floor(a) + ceil(b) + round(x)"},
        {K::MacOSSwift, "frac(a) * sqrt(b)", "fmod(a, 1) * sqrt(b)"},
        {K::IOSObjectiveC, "pow(a, 2) + log(a) + log2(b) + log10(x)", "pow(a, 2) + log(a) + log2(b) + log10(x)"},
        {K::MacOSObjectiveC, "a % b", "fmod(a, b)"},
        {K::IOSSwift, "a % b", "fmod(a, b)"},
        {K::MacOSObjectiveC, "PI * a", "M_PI * a"},
        {K::MacOSSwift, "PI * a", "CGFloat.pi * a"},
        {K::MacOSObjectiveC, "makeColor(1, 0.5, 0, 1)", "[NSColor colorWithRed: 1 green: 0.5 blue: 0 alpha: 1]"},
        {K::IOSObjectiveC, "makeColor(1, 0.5, 0, 1)", "[UIColor colorWithRed: 1 green: 0.5 blue: 0 alpha: 1]"},
        {K::MacOSSwift, "makeColor(1, 0.5, 0, 1)", "NSColor(red: 1, green: 0.5, blue: 0, alpha: 1)"},
        {K::IOSSwift, "makeColor(1, 0.5, 0, 1)", "UIColor(red: 1, green: 0.5, blue: 0, alpha: 1)"},
        {K::MacOSObjectiveC, "makeRect(a, b, 3, 4)", "NSMakeRect(a, b, 3, 4)"},
        {K::IOSObjectiveC, "makePoint(a, b)", "CGPointMake(a, b)"},
        {K::MacOSSwift, "makeSize(a, b)", "NSSize(width: a, height: b)"},
        // A rounded number as text: 2.6 reads 3.
        {K::MacOSObjectiveC, "stringFromNumber(2.6)", "[NSString stringWithFormat: @\"%.f\", round(2.6)]"},
        {K::IOSSwift, "stringFromNumber(2.6)", "\"\\(Int(round(2.6)))\""},
        {K::MacOSObjectiveC, "t + u", "[t stringByAppendingString: u]"},
        {K::MacOSObjectiveC, "t + stringFromNumber(a)",
         "[t stringByAppendingFormat: @\"%ld\", (NSInteger)round(a)]"},
        {K::MacOSSwift, "t + u", "t + u"},
        {K::IOSSwift, "t + stringFromNumber(a + 1)", "t + \"\\(Int(round(a + 1)))\""},
    });
}

// Objective-C needs a different form for each type: == on two NSString pointers compares
// addresses, and C has no == for structures. Swift compares all of these types with the plain
// operators.
TEST_F(TargetVariableVisitor, EqualityByValueType)
{
    const auto translateIn = [&](TargetKind kind, const char* source) {
        auto code = target(kind);
        return translate(*code, source);
    };
    using K = TargetKind;
    // In Objective-C an inequality is the equality call with `!` in front, while numbers keep the
    // operator. The function names follow the platform: the NSEqual family on macOS, the
    // CG…EqualTo… family on iOS.
    expectTranslations(translateIn, {
        {K::MacOSObjectiveC, "t == u", "[t isEqualToString: u]"},
        {K::IOSObjectiveC, "t != u", "![t isEqualToString: u]"},
        {K::MacOSSwift, "t == u", "t == u"},
        {K::IOSSwift, "t != u", "t != u"},
        {K::MacOSObjectiveC, "a == b", "a == b"},
        {K::IOSSwift, "c != d", "c != d"},
        {K::MacOSObjectiveC, "p == q", "NSEqualPoints(p, q)"},
        {K::IOSObjectiveC, "p != q", "!CGPointEqualToPoint(p, q)"},
        {K::MacOSObjectiveC, "r != s", "!NSEqualRects(r, s)"},
        {K::IOSObjectiveC, "r != s", "!CGRectEqualToRect(r, s)"},
        {K::IOSObjectiveC, "r == s", "CGRectEqualToRect(r, s)"},
        {K::MacOSObjectiveC, "z == w", "NSEqualSizes(z, w)"},
        {K::IOSObjectiveC, "z != w", "!CGSizeEqualToSize(z, w)"},
        {K::MacOSSwift, "r == s", "r == s"},
        {K::IOSSwift, "p != q", "p != q"},
    });
    // A type no target compares is a marker.
    for (TargetKind kind : kEveryTarget) {
        // The visitor is called directly with a type number here, without going through a compiled
        // expression. The marker comes back as ordinary text in the place of the code.
        auto code = target(kind);
        EXPECT_TEXT(variableVisitorOf(*code, *subject).equalityExpressionForLeft("a", "b", 12, false, subject.get(), *code),
                    "!FunctionExpressionForFunctionIdentifierCodeGenError!")
            << targetKindName(kind);
    }
}

// Writing a constant can do two things: return its name in the target language and record that the
// drawing must declare something under that name. The table pairs both effects for each constant.
TEST_F(TargetVariableVisitor, ConstantsAndTheSubstitutesTheyRequest)
{
    struct Case {
        const char* constant;
        const char* objectiveC;
        const char* swift;
        // The query that must answer true once the constant has been written, held as a pointer to
        // a member function. Null marks constants that stand on their own, and the unknown one.
        bool (DLCodeProcedural::*requested)() const;
    };
    const Case cases[] = {
        {"YES", "YES", "true", nullptr},
        {"true", "YES", "true", nullptr},
        {"yes", "YES", "true", nullptr},
        {"NO", "NO", "false", nullptr},
        {"false", "NO", "false", nullptr},
        {"PI", "M_PI", "CGFloat.pi", nullptr},
        {"MISSING_COLOR", "missingColor", "missingColor", &DLCodeProcedural::needsMissingColor},
        {"MISSING_GRADIENT", "missingGradient", "missingGradient", &DLCodeProcedural::needsMissingGradient},
        {"MISSING_SHADOW", "missingShadow", "missingShadow", &DLCodeProcedural::needsMissingShadow},
        {"MISSING_IMAGE", "missingImage", "missingImage", &DLCodeProcedural::needsMissingImage},
        {"IS_RETINA", "isRetina", "isRetina", &DLCodeProcedural::needsIsRetinaConstant},
        {"SOMETHING", "!ExpressionOfNodeConstantCodeGenError!", "!ExpressionOfNodeConstantCodeGenError!", nullptr},
    };
    for (TargetKind kind : kEveryTarget) {
        // The spelling depends on the language alone, so two expected columns cover four targets.
        const bool swift = kind == TargetKind::MacOSSwift || kind == TargetKind::IOSSwift;
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(targetKindName(kind)) + " " + c.constant);
            // A new generator for each constant: a request recorded for MISSING_COLOR, say, must
            // not be what makes a later check pass.
            auto code = target(kind);
            auto& visitor = variableVisitorOf(*code, *subject);
            EXPECT_TEXT(visitor.expressionOfNodeConstant(QLatin1String(c.constant), subject.get(), *code),
                        QLatin1String(swift ? c.swift : c.objectiveC));
            // Read after the constant was written, since the request is a side effect of writing
            // it. For a null entry nothing is checked, not even that the other requests stay
            // unset.
            if (c.requested)
                EXPECT_TRUE(((*code).*(c.requested))());
        }
    }
    // Through an expression: the retina constant is declared by the drawing.
    auto code = target(TargetKind::MacOSObjectiveC);
    // The direct calls above bypass the expression compiler; this one shows that a constant inside
    // a compiled expression reaches the same code and leaves the same request behind.
    EXPECT_TEXT(translate(*code, "IS_RETINA ? a : b"), "isRetina ? a : b");
    EXPECT_TRUE(code->needsIsRetinaConstant());
}

// Shadows and gradients written inline need a colour operand, a sign change of the offset on iOS,
// a helper category for shadows, and an ownership form for gradients that depends on the memory
// management setting.
TEST_F(TargetVariableVisitor, ShadowsAndGradientsMadeInExpressions)
{
    library->addVariableWithName(QStringLiteral("ink"), DLVariable::KindExpression);
    // The lookup returns a library item that has to be narrowed to a variable. Either a missing
    // identifier or another class of item gives null, which the assertion below catches before ink
    // is used.
    auto ink = std::dynamic_pointer_cast<DLVariable>(library->itemWithIdentifier(QStringLiteral("ink")));
    ASSERT_TRUE(ink);
    // The colour is in place before any row refers to ink as the first argument of makeShadow or
    // makeGradient.
    ASSERT_TRUE(write(ink, QStringLiteral("makeColor(1, 0, 0, 1)")));
    const auto translateIn = [&](TargetKind kind, const char* source) {
        auto code = target(kind);
        return translate(*code, source);
    };
    using K = TargetKind;
    // The sign change works on the form of the y argument. A leading minus is dropped, so `-a`
    // becomes `a` and `-(a + b)` becomes `(a + b)`; a literal -3 becomes 3.0; a single name or
    // number gets a minus. Sums and products are wrapped first: with a = b = 2, `-(a + b)` is -4,
    // whereas `-a + b` would be 0. The macOS rows keep y as it was written.
    expectTranslations(translateIn, {
        // iOS's y axis points down: the offset's y changes sign.
        {K::MacOSObjectiveC, "makeShadow(ink, 2, 3, 4)", "[NSShadow shadowWithColor: ink offset: NSMakeSize(2, 3) blurRadius: 4]"},
        {K::IOSObjectiveC, "makeShadow(ink, 2, 3, 4)", "[NSShadow shadowWithColor: ink offset: CGSizeMake(2, -3) blurRadius: 4]"},
        {K::IOSObjectiveC, "makeShadow(ink, 2, -3, 4)", "[NSShadow shadowWithColor: ink offset: CGSizeMake(2, 3.0) blurRadius: 4]"},
        {K::IOSObjectiveC, "makeShadow(ink, 2, -a, 4)", "[NSShadow shadowWithColor: ink offset: CGSizeMake(2, a) blurRadius: 4]"},
        {K::IOSSwift, "makeShadow(ink, 2, -(a + b), 4)",
         "NSShadow(color: ink, offset: CGSize(width: 2, height: (a + b)), blurRadius: 4)"},
        {K::IOSObjectiveC, "makeShadow(ink, 2, a + b, 4)",
         "[NSShadow shadowWithColor: ink offset: CGSizeMake(2, -(a + b)) blurRadius: 4]"},
        {K::IOSObjectiveC, "makeShadow(ink, 2, a * b, 4)",
         "[NSShadow shadowWithColor: ink offset: CGSizeMake(2, -(a * b)) blurRadius: 4]"},
        {K::IOSSwift, "makeShadow(ink, 2, a, 4)", "NSShadow(color: ink, offset: CGSize(width: 2, height: -a), blurRadius: 4)"},
        {K::MacOSSwift, "makeShadow(ink, 2, -a, 4)",
         "NSShadow(color: ink, offset: NSSize(width: 2, height: -a), blurRadius: 4)"},
        {K::MacOSSwift, "makeGradient(ink, ink)", "NSGradient(starting: ink, ending: ink)!"},
        {K::IOSSwift, "makeGradient(ink, ink)",
         "CGGradient(colorsSpace: nil, colors: [ink.cgColor, ink.cgColor] as CFArray, locations: nil)!"},
    });
    for (TargetKind kind : kEveryTarget) {
        auto code = target(kind);
        // Called only for what it records in the generator; the returned text is not needed.
        translate(*code, "makeShadow(ink, 1, 1, 1)");
        // The query is reached through the language class, so the generator is tried as each of
        // the two. A generator that was neither would pass this loop without a check.
        if (auto* objectiveC = dynamic_cast<DLCodeObjectiveC*>(code.get()))
            EXPECT_TRUE(objectiveC->needsNSShadowCategory()) << targetKindName(kind);
        if (auto* swift = dynamic_cast<DLCodeSwift*>(code.get()))
            EXPECT_TRUE(swift->needsNSShadowCategory()) << targetKindName(kind);
    }

    // Objective-C gradients are autoreleased except under automatic
    // reference counting (1); any other memory management is manual.
    struct Case {
        TargetKind kind;
        // The setting handed to the generator: 1 selects automatic reference counting, and 0 and 2
        // are both expected to give the manual form on macOS.
        qint64 memoryManagement;
        const char* code;
    };
    // On iOS the gradient is a Core Foundation object, which automatic reference counting does not
    // release, so CFAutorelease appears in both rows. What changes there is the cast of the array,
    // which needs __bridge only under automatic counting.
    const Case gradients[] = {
        {K::MacOSObjectiveC, 1, "[[NSGradient alloc] initWithStartingColor: ink endingColor: ink]"},
        {K::MacOSObjectiveC, 0, "[[[NSGradient alloc] initWithStartingColor: ink endingColor: ink] autorelease]"},
        {K::MacOSObjectiveC, 2, "[[[NSGradient alloc] initWithStartingColor: ink endingColor: ink] autorelease]"},
        {K::IOSObjectiveC, 1,
         "(CGGradientRef)CFAutorelease(CGGradientCreateWithColors(NULL, (__bridge CFArrayRef)@[(id)ink.CGColor, "
         "(id)ink.CGColor], NULL))"},
        {K::IOSObjectiveC, 2,
         "(CGGradientRef)CFAutorelease(CGGradientCreateWithColors(NULL, (CFArrayRef)@[(id)ink.CGColor, "
         "(id)ink.CGColor], NULL))"},
    };
    for (const Case& c : gradients) {
        // Fresh settings for each row, changed in one field, so the remaining settings keep their
        // defaults. They are passed when the generator is made, before anything is translated.
        TargetSettings settings;
        settings.memoryManagement = c.memoryManagement;
        auto code = target(c.kind, {}, settings);
        EXPECT_TEXT(translate(*code, "makeGradient(ink, ink)"), c.code)
            << targetKindName(c.kind) << ", memory management " << c.memoryManagement;
    }
}

// A function variable becomes a free function of the generated code. The names in its expression
// that are not library items become its parameters, and the parameter and return types follow from
// how the expression uses them.
TEST_F(TargetVariableVisitor, GlobalFunctions)
{
    auto area = library->addVariableWithName(QStringLiteral("area"), DLVariable::KindFunction);
    ASSERT_TRUE(write(area, QStringLiteral("width * height")));
    // Neither name exists in the library, so both turn into arguments. Their order matters,
    // because calls such as `area(1, 2)` pass values by position.
    ASSERT_EQ(area->additionalIdentifiers(), (QStringList{QStringLiteral("width"), QStringLiteral("height")}));
    auto scaled = library->addVariableWithName(QStringLiteral("Scaled"), DLVariable::KindFunction);
    // Compiled after area exists, as it calls it by name with two arguments. It has no free names
    // itself, so its own parameter list is empty.
    ASSERT_TRUE(write(scaled, QStringLiteral("2 * area(1, 2)")));
    auto constant = library->addVariableWithName(QStringLiteral("f"), DLVariable::KindFunction);
    // The smallest case: no arguments and a constant body, which still has to give an empty pair
    // of parentheses.
    ASSERT_TRUE(write(constant, QStringLiteral("1")));
    auto label = library->addVariableWithName(QStringLiteral("label"), DLVariable::KindFunction);
    // Here count is a number because stringFromNumber takes one, while the sum with a text makes
    // the whole function return text.
    ASSERT_TRUE(write(label, QStringLiteral("'n' + stringFromNumber(count)")));

    // Built from the identifier the library gave the variable and not from the name typed above,
    // since the two need not agree in the case of the first letter.
    const QString scaledName = foundation::stringWithCapitalizedFirstChar(scaled->identifier());
    struct Case {
        TargetKind kind;
        std::shared_ptr<DLVariable> function;
        QString text;
    };
    const QString a = area->identifier();
    const QString f = constant->identifier();
    const QString l = label->identifier();
    // Besides types and names, the rows fix the layout: braces on their own lines, a four-space
    // indent, a closing blank line so that declarations can be joined directly, and a semicolon
    // after the return statement in Objective-C but not in Swift.
    const Case cases[] = {
        {TargetKind::MacOSObjectiveC, area,
         "CGFloat " + a + "(CGFloat width, CGFloat height)\n{\n    return width * height;\n}\n\n"},
        {TargetKind::IOSObjectiveC, area,
         "CGFloat " + a + "(CGFloat width, CGFloat height)\n{\n    return width * height;\n}\n\n"},
        {TargetKind::MacOSSwift, area,
         "func " + a + "(_ width: CGFloat, _ height: CGFloat) -> CGFloat\n{\n    return width * height\n}\n\n"},
        {TargetKind::IOSSwift, area,
         "func " + a + "(_ width: CGFloat, _ height: CGFloat) -> CGFloat\n{\n    return width * height\n}\n\n"},
        {TargetKind::MacOSObjectiveC, constant, "CGFloat " + f + "()\n{\n    return 1;\n}\n\n"},
        {TargetKind::IOSSwift, constant, "func " + f + "() -> CGFloat\n{\n    return 1\n}\n\n"},
        // The capitalised name both where it is declared and where it is
        // called; Swift calls pass no labels, so the declaration takes none.
        {TargetKind::MacOSObjectiveC, scaled,
         "CGFloat " + scaledName + "()\n{\n    return 2 * " + a + "(1, 2);\n}\n\n"},
        {TargetKind::MacOSSwift, scaled, "func " + scaledName + "() -> CGFloat\n{\n    return 2 * " + a + "(1, 2)\n}\n\n"},
        // Pointer types keep their blank.
        {TargetKind::MacOSObjectiveC, label,
         "NSString*  " + l + "(CGFloat count)\n{\n    return [@\"n\" stringByAppendingFormat: @\"%ld\", "
                             "(NSInteger)round(count)];\n}\n\n"},
        {TargetKind::IOSSwift, label,
         "func " + l + "(_ count: CGFloat) -> String\n{\n    return \"n\" + \"\\(Int(round(count)))\"\n}\n\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(targetKindName(c.kind)) + " " + c.function->identifier().toStdString());
        auto code = target(c.kind);
        auto& visitor = variableVisitorOf(*code, *c.function);
        EXPECT_TEXT(visitor.declarationOfVariable(*c.function, *code), c.text);
        // Once the declaration is written, the name that callers use must be among the registered
        // identifiers. Checking the usage expression, and not the raw identifier, covers the
        // capitalised function as well.
        EXPECT_TRUE(code->registeredIdentifiers().contains(visitor.usageExpressionOfVariable(*c.function, *code)));
    }
    // A new generator that writes nothing but the declaration of area, so the two parameter names
    // found below come from that declaration. Its text was already compared above and is dropped
    // here.
    auto code = target(TargetKind::MacOSSwift);
    variableVisitorOf(*code, *area).declarationOfVariable(*area, *code);
    EXPECT_TRUE(code->registeredIdentifiers().contains(QStringLiteral("width")));
    EXPECT_TRUE(code->registeredIdentifiers().contains(QStringLiteral("height")));
}

// Two questions are kept apart: what stands in front of a variable where it is declared, and what
// its type is called, for example as a parameter or return type. In iOS Swift the first is mostly
// `let`, with the type left to inference, while the second is always a real type name for the
// kinds listed.
TEST_F(TargetVariableVisitor, DeclaredTypesAndSwiftTypeNames)
{
    struct Case {
        int kind;
        // The declaration form in iOS Swift. The two columns after it are type names, which differ
        // between the platforms only for points, rectangles and sizes.
        const char* iosSwift;
        const char* macOSSwiftName;
        const char* iosSwiftName;
    };
    const Case cases[] = {
        {DLVariable::KindNumber, "CGFloat", "CGFloat", "CGFloat"},
        {DLVariable::KindText, "let", "String", "String"},
        {DLVariable::KindCondition, "let", "Bool", "Bool"},
        {DLVariable::KindPoint, "let", "NSPoint", "CGPoint"},
        {DLVariable::KindRectangle, "let", "NSRect", "CGRect"},
        {DLVariable::KindSize, "let", "NSSize", "CGSize"},
    };
    // Unlike the expression tables, this test keeps one generator per platform for all rows. The
    // variables are added to the library after the generators were made, and the visitors must
    // still handle them.
    auto iosSwift = target(TargetKind::IOSSwift);
    auto macOSSwift = target(TargetKind::MacOSSwift);
    for (const Case& c : cases) {
        // The kind number is part of the name, so each row gets a name of its own, such as v
        // followed by its kind.
        auto variable = library->addVariableWithName(QStringLiteral("v%1").arg(c.kind), c.kind);
        auto& visitor = variableVisitorOf(*iosSwift, *variable);
        EXPECT_TEXT(visitor.typeExpressionOfVariable(*variable, *iosSwift), c.iosSwift) << c.kind;
        // The type names are offered by a separate class that the Swift visitors also derive from.
        // Casting a pointer, not the reference, gives null when that class is absent, so the
        // assertion below can stop the test before the calls.
        const auto* macTypes = dynamic_cast<const DLCodeSwiftVariableTypes*>(&variableVisitorOf(*macOSSwift, *variable));
        const auto* iosTypes = dynamic_cast<const DLCodeSwiftVariableTypes*>(&visitor);
        ASSERT_TRUE(macTypes && iosTypes);
        // The argument is the variable's value type, not its kind from the table; the two are
        // separate numberings and must not be swapped.
        EXPECT_TEXT(macTypes->typeExpressionForVariableType(variable->type()), c.macOSSwiftName);
        EXPECT_TEXT(iosTypes->typeExpressionForVariableType(variable->type()), c.iosSwiftName);
    }
    // The other three targets name the type as the generator does.
    auto macOS = target(TargetKind::MacOSObjectiveC);
    auto text = library->addVariableWithName(QStringLiteral("caption"), DLVariable::KindText);
    // The trailing blank is part of the type text. A declaration that adds its own blank after the
    // type therefore shows two, as the function returning NSString* does in the test of global
    // functions.
    EXPECT_TEXT(variableVisitorOf(*macOS, *text).typeExpressionOfVariable(*text, *macOS), "NSString* ");
    EXPECT_TEXT(variableVisitorOf(*macOSSwift, *text).typeExpressionOfVariable(*text, *macOSSwift), "String");
    const auto* types = dynamic_cast<const DLCodeSwiftVariableTypes*>(&variableVisitorOf(*macOSSwift, *text));
    ASSERT_TRUE(types);
    // A type number without a Swift name gives a marker, and the marker's text differs between
    // macOS and iOS, so it also tells which visitor answered.
    EXPECT_TEXT(types->typeExpressionForVariableType(12), "!typeExpressionSwiftOSXCodeGenError!");
    const auto* iosTypes = dynamic_cast<const DLCodeSwiftVariableTypes*>(&variableVisitorOf(*iosSwift, *text));
    ASSERT_TRUE(iosTypes);
    EXPECT_TEXT(iosTypes->typeExpressionForVariableType(1), "!typeExpressionSwiftIOSCodeGenError!");
}

TEST_F(TargetVariableVisitor, AFunctionStandsAfterTheFunctionsItCalls)
{
    // The caller exists first and is changed to call the other later, so
    // neither the order of creation nor of names puts the callee first.
    for (TargetKind kind : kEveryTarget) {
        SCOPED_TRACE(targetKindName(kind));
        // The same variable names are added again for each target, so the state left by the
        // previous round has to be cleared first.
        startOver();
        // The variables are named for the place expected in the output, not for creation: second
        // is the caller although it is created first.
        auto second = library->addVariableWithName(QStringLiteral("outer"), DLVariable::KindFunction);
        ASSERT_TRUE(write(second, QStringLiteral("v + 1")));
        auto first = library->addVariableWithName(QStringLiteral("inner"), DLVariable::KindFunction);
        ASSERT_TRUE(write(first, QStringLiteral("v * 2")));
        // From here on outer depends on inner: outer(3) is inner(3) + 1, that is 3 * 2 + 1 = 7.
        // The callee had to exist before this text could be compiled, hence the earlier
        // stand-alone expression.
        ASSERT_TRUE(write(second, first->identifier() + QStringLiteral("(v) + 1")));
        auto shape = addShape<DLRectangle>(QStringLiteral("box"), 0, 0, 10, 10);
        // Binding the width to a call makes the drawing use outer directly and inner only through
        // it, so both functions must reach the generated text.
        bind(shape, QStringLiteral("width"), second->identifier() + QStringLiteral("(3)"));
        auto code = target(kind, {shape});
        code->generate();
        const QString text = code->resources().value(platform::Value(code->mainResource())).toString();
        // The blank before the name and the parenthesis after it keep the search to whole names.
        // indexOf finds the first occurrence, which may be a call: if outer were written first,
        // the call of inner in its body would still come after the name of outer, and the
        // comparison below would fail as it should.
        const qsizetype callee = text.indexOf(QLatin1Char(' ') + first->identifier() + QLatin1Char('('));
        const qsizetype caller = text.indexOf(QLatin1Char(' ') + second->identifier() + QLatin1Char('('));
        // A search without a result gives -1, which would count as standing before any caller.
        // Both positions are therefore checked before they are compared.
        ASSERT_GE(callee, 0) << text.toStdString();
        ASSERT_GE(caller, 0) << text.toStdString();
        EXPECT_LT(callee, caller) << text.toStdString();
    }
}

namespace {

// Builds the C# generator through its own factory, as it is not one of the target kinds used
// above. The shape list is empty because these tests call the visitors directly, and the class
// name given here is the prefix expected of class-wide variables further down.
std::shared_ptr<DLCodeProcedural> csharpTarget(const std::shared_ptr<DLCanvas>& canvas,
                                               const std::shared_ptr<DLLibrary>& library)
{
    return DLCodeIOSMonoTouch::codeForCanvas(canvas, {}, library, QStringLiteral("Looksmith"), 90);
}

} // namespace

TEST_F(TargetVariableVisitor, CSharpExpressions)
{
    // Number literals gain a decimal part and an f, since a C# literal such as 0.25 is a double
    // and does not convert implicitly to nfloat. Unlike C and Swift, C# has % for floating-point
    // values, so no fmod is needed. Rounding names its mode because the .NET default rounds halves
    // to even: 2.5 would give 2, while away from zero gives 3, as round does in C.
    const struct {
        const char* source;
        const char* code;
    } cases[] = {
        {"sin(a + b)", "NMath.Sin((a + b) * NMath.PI/180.0f)"},
        {"sin(a)", "NMath.Sin(a * NMath.PI/180.0f)"},
        {"cos(a * b) + tan(-a)", "NMath.Cos(a * b * NMath.PI/180.0f) + NMath.Tan(-a * NMath.PI/180.0f)"},
        {"frac(x)", "((x) % 1)"},
        {"a % b", "a % b"},
        {"log2(8)", "NMath.Log(8.0f, 2)"},
        {"log(a) + log10(b) + sqrt(x) + abs(a)", "NMath.Log(a) + NMath.Log10(b) + NMath.Sqrt(x) + NMath.Abs(a)"},
        {"max(1, 2)", "NMath.Max(1.0f, 2.0f)"},
        {"min(a, floor(b)) + ceil(x) + round(a) + pow(a, 2)",
         "NMath.Min(a, NMath.Floor(b)) + NMath.Ceiling(x) + NMath.Round(a, MidpointRounding.AwayFromZero) + "
         "NMath.Pow(a, 2.0f)"},
        {"2 / x", "2.0f / x"},
        {"0.25", "0.25f"},
        // A division by an angle divides by all of it.
        {"1 / asin(x)", "1.0f / (NMath.Asin(x) * 180.0f / NMath.PI)"},
        {"acos(x)", "(NMath.Acos(x) * 180.0f / NMath.PI)"},
        {"atan2(a, b)", "(nfloat)(NMath.Atan2(a, b) * 180.0f / NMath.PI)"},
        {"makeColor(1, 0.5, 0, 1)", "UIColor.FromRGBA(1.0f, 0.5f, 0.0f, 1.0f)"},
        {"makeRect(a, b, 1, 2).width + makePoint(a, b).y + makeSize(1, 2).height + p.x",
         "new CGRect(a, b, 1.0f, 2.0f).Width + new CGPoint(a, b).Y + new CGSize(1.0f, 2.0f).Height + p.X"},
        {"stringFromNumber(a)", "NMath.Round(a, MidpointRounding.AwayFromZero).ToString()"},
        {"t + stringFromNumber(a)", "t + ((long)NMath.Round(a, MidpointRounding.AwayFromZero)).ToString()"},
        {"p == q && r != s && t == u && z == w", "p == q && r != s && t == u && z == w"},
    };
    for (const auto& c : cases) {
        // A new generator for each row, as in the tables for the other targets.
        auto code = csharpTarget(canvas, library);
        EXPECT_TEXT(translate(*code, c.source), QString::fromUtf8(c.code)) << c.source;
    }
}

TEST_F(TargetVariableVisitor, CSharpItemsMadeInExpressions)
{
    // Here ink is a colour item of the library, while the test for the other targets uses an
    // expression variable that yields a colour. Both can be named as a colour operand.
    library->addColorWithName(QStringLiteral("ink"), platform::Color::colorWithWhite(0));
    const struct {
        const char* source;
        const char* code;
        // What the row must request from the generator: a gradient refers to the variable
        // colorSpace, which then has to be declared, and a shadow relies on the shadow category.
        // No row needs both.
        bool colorSpace;
        bool shadowObject;
    } cases[] = {
        {"makeGradient(ink, MISSING_COLOR)",
         "new CGGradient(colorSpace, new CGColor[] { ink.CGColor, missingColor.CGColor })", true, false},
        // The model's y axis points up, the platform's down.
        {"makeShadow(ink, 1, 2, 3)",
         "new NSShadow { ShadowColor = ink, ShadowOffset = new CGSize(1.0f, -2.0f), ShadowBlurRadius = 3.0f }", false,
         true},
        {"makeShadow(ink, 1, a - b, 3)",
         "new NSShadow { ShadowColor = ink, ShadowOffset = new CGSize(1.0f, -(a - b)), ShadowBlurRadius = 3.0f }", false,
         true},
        {"makeShadow(ink, 1, -a, 3)",
         "new NSShadow { ShadowColor = ink, ShadowOffset = new CGSize(1.0f, a), ShadowBlurRadius = 3.0f }", false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.source);
        auto code = csharpTarget(canvas, library);
        EXPECT_TEXT(translate(*code, c.source), QString::fromUtf8(c.code));
        // Compared for equality in both directions, so a request that the expression does not need
        // fails the row just like a missing one.
        EXPECT_EQ(code->needsCGColorSpace(), c.colorSpace);
        EXPECT_EQ(code->needsShadowCategory(), c.shadowObject);
    }
    auto code = csharpTarget(canvas, library);
    // Images are compared with the plain operator, and each operand is the substitute's name, so
    // the declaration of the missing image must have been requested afterwards.
    EXPECT_TEXT(translate(*code, "MISSING_IMAGE == MISSING_IMAGE"), "missingImage == missingImage");
    EXPECT_TRUE(code->needsMissingImage());
    auto& visitor = variableVisitorOf(*code, *subject);
    // An error value has no C# form.
    EXPECT_TEXT(visitor.equalityExpressionForLeft("a", "b", 1, false, subject.get(), *code),
                "!FunctionExpressionForFunctionIdentifierCodeGenError!");
    // The contrast to the marker above: a type that C# does compare gives the two operand texts
    // joined unchanged by the operator.
    EXPECT_TEXT(visitor.equalityExpressionForLeft("c1", "c2", 5, false, subject.get(), *code), "c1 == c2");
}

// Covers what C# does differently with names: functions become static members, since the language
// has no free functions, and a class-wide variable is reached through the class name.
TEST_F(TargetVariableVisitor, CSharpFunctionsAndMembers)
{
    auto area = library->addVariableWithName(QStringLiteral("area"), DLVariable::KindFunction);
    ASSERT_TRUE(write(area, QStringLiteral("width * height")));
    auto scaled = library->addVariableWithName(QStringLiteral("Scale"), DLVariable::KindFunction);
    ASSERT_TRUE(write(scaled, QStringLiteral("2 * area(1, 2)")));
    auto label = library->addVariableWithName(QStringLiteral("label"), DLVariable::KindFunction);
    ASSERT_TRUE(write(label, QStringLiteral("'n' + stringFromNumber(count)")));
    const QString a = area->identifier();
    const QString scaleName = foundation::stringWithCapitalizedFirstChar(scaled->identifier());
    // The same three functions as for the other targets in shape: one with two number parameters,
    // one that calls it, and one that returns text. The literal arguments of the inner call carry
    // the f suffix too.
    const struct {
        std::shared_ptr<DLVariable> function;
        QString text;
    } cases[] = {
        {area, "public static nfloat " + a + "(nfloat width, nfloat height)\n{\n    return width * height;\n}\n\n"},
        {scaled, "public static nfloat " + scaleName + "()\n{\n    return 2.0f * " + a + "(1.0f, 2.0f);\n}\n\n"},
        {label, "public static string " + label->identifier() +
                    "(nfloat count)\n{\n    return \"n\" + ((long)NMath.Round(count, MidpointRounding.AwayFromZero)).ToString();\n}\n\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.function->identifier().toStdString());
        auto code = csharpTarget(canvas, library);
        auto& visitor = variableVisitorOf(*code, *c.function);
        EXPECT_TEXT(visitor.declarationOfVariable(*c.function, *code), c.text);
        // The name used by calls must be registered with the generator that wrote the declaration,
        // capitalised where the declaration is.
        EXPECT_TRUE(code->registeredIdentifiers().contains(visitor.usageExpressionOfVariable(*c.function, *code)));
    }
    // A number function of one point.
    auto along = library->addVariableWithName(QStringLiteral("along"), DLVariable::KindFunction);
    ASSERT_TRUE(write(along, QStringLiteral("spot.x + 1")));
    // Only the function provider has setArguments, so the general value provider is narrowed to
    // it; the assertion below guards the call.
    auto* provider = dynamic_cast<DLValueProviderFunction*>(along->valueProvider().get());
    ASSERT_TRUE(provider);
    // States the argument's type explicitly as a point, after the expression has been written. The
    // declaration must then show CGPoint for spot, and the member x is written as X.
    provider->setArguments({DLFunctionArgument::functionArgumentWithIdentifier(QStringLiteral("spot"), KXTypePoint)});
    {
        // The block ends this generator's life before the next one is made and leaves the name
        // code free for it.
        auto code = csharpTarget(canvas, library);
        EXPECT_TEXT(variableVisitorOf(*code, *along).declarationOfVariable(*along, *code),
                    "public static nfloat " + along->identifier() + "(CGPoint spot)\n{\n    return spot.X + 1.0f;\n}\n\n");
    }

    auto code = csharpTarget(canvas, library);
    // A function variable whose name is capitalised is called so.
    auto mix = library->addVariableWithName(QStringLiteral("Mix"), DLVariable::KindFunction);
    // Neither first nor second is in the library, so both become arguments and the call below has
    // to pass two values.
    ASSERT_TRUE(write(mix, QStringLiteral("first + second")));
    const QString mixName = foundation::stringWithCapitalizedFirstChar(mix->identifier());
    // The call is written with the library's identifier, while the expected code has the
    // capitalised name. The bytes are kept in a variable because translate receives only a pointer
    // into them.
    const QByteArray call = (mix->identifier() + QStringLiteral("(a, b) + 1")).toUtf8();
    EXPECT_TEXT(translate(*code, call.constData()), mixName + "(a, b) + 1.0f");

    auto radius = library->addVariableWithName(QStringLiteral("radius"), DLVariable::KindNumber);
    // Set before the visitor is asked, as this usage is what turns the plain name into a member of
    // the class, with its first letter capitalised.
    radius->setUsage(DLLibraryItem::UsageStyleClass);
    auto& visitor = variableVisitorOf(*code, *radius);
    EXPECT_TEXT(visitor.usageExpressionOfVariable(*radius, *code), "Looksmith.Radius");
    // The type is left to inference here: a number variable is declared with var and not with
    // nfloat, which appears in the function declarations above.
    EXPECT_TEXT(visitor.typeExpressionOfVariable(*radius, *code), "var");
}
