// The Java the rule engine prints, compiled by javac against the stand-ins
// for the Android classes: the structural forms of the Java modules (classes
// with modifiers and superclass, if and else, for, return, switch, enums)
// and comments whose text javac would otherwise read as Unicode escapes;
// and the check itself shown to blame a faulty unit by its line.

#include "CodeCheck.h"

#include "rulegraft/DGConfiguration.h"
#include "rulegraft/DGModule.h"
#include "rulegraft/DGPrinter.h"
#include "rulegraft/DGProcessor.h"
#include "rulegraft/core/DGRewriter.h"
#include "rulegraft/modules/DGRuleFile.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

using namespace codecheck;

namespace {

#define REQUIRE_JAVA_TOOLS()                                                     \
    do {                                                                         \
        const QString whatIsMissing = javaToolsMissing();                        \
        DL_REQUIRE_TOOL(whatIsMissing.isEmpty(), whatIsMissing.toStdString());   \
    } while (0)

// The Java text of a tree written in the rule notation, composed, unparsed
// and printed by a processor of every module that loads for Android Java.
QString javaPrinted(const char* notation)
{
    static const DGProcessorPtr processor = [] {
        const DGConfigurationPtr java = DGConfiguration::configurationForTarget(256);
        return DGProcessor::processorWithModules(java, DGModule::modulesForConfiguration(java));
    }();
    const auto file = DGRuleFile::parse(QStringLiteral("tree"), QStringLiteral("composing cleanup:\n") + QString::fromUtf8(notation) + u'\n');
    EXPECT_TRUE(file->isValid()) << file->error().toStdString();
    const DGPatternList trees = file->cleanup(DGRulePhase::Composing);
    if (trees.isEmpty())
        return QString();
    DGRewriteStop stop = DGRewriteStop::None;
    const DGTreeRef composed = processor->composingRewriter()->transformTree(trees.front(), &stop);
    const DGTreeRef unparsed = composed ? processor->unparsingRewriter()->transformTree(composed, &stop) : DGTreeRef();
    EXPECT_EQ(stop, DGRewriteStop::None) << notation;
    return processor->printer()->codeFromTree(unparsed);
}

Unit javaUnit(const char* name, JavaForm form, const QString& text)
{
    Unit unit;
    unit.name = QString::fromUtf8(name);
    unit.text = text;
    unit.javaForm = form;
    return unit;
}

TEST(JavaCheck, StructureFormsCompile)
{
    REQUIRE_JAVA_TOOLS();
    // String leaves stand for the Java text other modules will print.
    const struct {
        const char* name;
        JavaForm form;
        const char* tree;
        const char* expected; // the text, where the test asserts it
    } forms[] = {
        {"publicClass", JavaForm::File,
         R"x(["import android.graphics.Paint;", NewLine{}, ClassImplementation{visibility: Public{}, class: "DLCheckPaint", superClass: "Paint", content: Statement{content: "int x"}}])x",
         "import android.graphics.Paint;\npublic class DLCheckPaint extends Paint {\n    int x;\n}"},
        {"privateStaticClass", JavaForm::Members,
         R"x(ClassImplementation{visibility: [Private{}, Space{}, Static{}], class: "Inner", content: Statement{content: "RectF r = new RectF()"}})x",
         "private static class Inner {\n    RectF r = new RectF();\n}"},
        {"ifElse", JavaForm::Statements,
         R"x([If{condition: "1 < 2"}, Scope{content: Statement{content: "System.out.println(1)"}}, Space{}, Else{}, Scope{content: Statement{content: "System.out.println(2)"}}])x",
         "if (1 < 2) {\n    System.out.println(1);\n} else {\n    System.out.println(2);\n}"},
        {"forLoop", JavaForm::Statements,
         R"x([ForLoop{content: "int i = 0; i < 3; i++"}, Scope{content: Statement{content: "System.out.println(i)"}}])x", nullptr},
        {"returns", JavaForm::Members,
         R"x(["void f()", Scope{content: Return{}}, NewLine{}, "int g(int x)", Scope{content: Return{value: "x"}}])x",
         "void f() {\n    return;\n}\nint g(int x) {\n    return x;\n}"},
        {"switch", JavaForm::Statements,
         R"x(Switch{value: "1 + 1", cases: [SwitchCase{pattern: "1", content: Statement{content: "System.out.println(1)"}}, SwitchCase{pattern: "2"}]})x",
         nullptr},
        {"enum", JavaForm::Members,
         R"x(EnumDeclaration{name: "E", cases: [EnumCaseDeclaration{case: "A", documentation: "first"}, EnumCaseDeclaration{case: "B", documentation: "C:\\users"}]})x",
         "public enum E {\n    A, //!< first\n    B, //!< C:\\\\users\n}"},
        {"comments", JavaForm::Statements,
         R"x([Comment{content: "C:\\users"}, Mark{title: "\\\\users"}, DocumentationComment{content: "a\\u000a b"}, Comment{content: ["x\\", "u000a"]}, Statement{content: "int y = 1"}])x",
         nullptr},
        {"javaDoc", JavaForm::Members,
         R"x([JavaDocComment{lines: ["C:\\users", "\\\\users", "\\u000a"]}, "void h()", Scope{content: Statement{content: "int z = 0"}}])x", nullptr},
    };
    Batch batch{QStringLiteral("Java structure"), {}};
    for (const auto& form : forms) {
        const QString text = javaPrinted(form.tree);
        if (form.expected)
            EXPECT_EQ(text.toStdString(), std::string(form.expected)) << form.name;
        batch.units.push_back(javaUnit(form.name, form.form, text));
    }
    const Diagnostics diagnostics = checkJava({batch});
    EXPECT_TRUE(diagnostics.empty()) << describe(diagnostics).toStdString();
}

TEST(JavaCheck, BlamesTheFaultyUnitByLine)
{
    REQUIRE_JAVA_TOOLS();
    // A comment written without the module: javac refuses its escape.
    Batch batch{QStringLiteral("Java fault"),
                {javaUnit("good", JavaForm::Statements, QStringLiteral("int a = 1;\n")),
                 javaUnit("unsafeComment", JavaForm::Statements, QStringLiteral("int b = 1;\n// C:\\users\n")),
                 javaUnit("file", JavaForm::File, QStringLiteral("package p;\npublic class Q {\n    int q = \"no\";\n}\n"))}};
    const Diagnostics diagnostics = checkJava({batch});
    ASSERT_FALSE(diagnostics.empty());
    bool comment = false;
    bool file = false;
    for (const Diagnostic& d : diagnostics) {
        EXPECT_NE(d.unit, QStringLiteral("good")) << d.toString().toStdString();
        comment = comment || (d.unit == u"unsafeComment" && d.line == 2 && d.message.contains(QStringLiteral("unicode escape")));
        file = file || (d.unit == u"file" && d.line == 3 && d.sourceLine.contains(QStringLiteral("\"no\"")));
    }
    EXPECT_TRUE(comment) << describe(diagnostics).toStdString();
    EXPECT_TRUE(file) << describe(diagnostics).toStdString();

    // Units that pass alone but clash in one batch are reported by the batch.
    Batch clash{QStringLiteral("Java clash"),
                {javaUnit("one", JavaForm::File, QStringLiteral("package p;\npublic class R {}\n")),
                 javaUnit("two", JavaForm::File, QStringLiteral("package p;\npublic class R {}\n"))}};
    const Diagnostics clashes = checkJava({clash});
    ASSERT_FALSE(clashes.empty());
    EXPECT_EQ(clashes.front().batch, QStringLiteral("Java clash"));
}

} // namespace
