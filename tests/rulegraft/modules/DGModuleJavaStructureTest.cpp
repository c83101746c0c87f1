// Java: Structure: the Java forms of files, comments, blocks, control flow,
// classes and enums as printed with the layout of Code: Structure, their
// edge cases, the hand-over of drawing-method bodies and test fragments,
// and comments kept safe from javac's Unicode escapes.
#include "rulegraft/modules/ModuleRun.h"

#include "rulegraft/modules/java/DGJavaComments.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

namespace {

// Runs small rule trees through three modules and checks a different stage in different tests:
// print for the final text, unparse for nodes that must come back unchanged, compose for the nodes
// handed on to other rules, and generate for the named source. The configuration made here goes
// into the run when it is built, and one test changes it afterwards to show that the run has
// already read it. The last two tests also call DGJavaCommentSafeText and DGJavaCommentSafeTree
// directly, then print comments to show that the structure rules apply them.
DGConfigurationPtr javaStructureConfiguration() { return DGConfiguration::configurationForTarget(256); }

// The configuration is a parameter so that a test can keep hold of the object and change it after
// the run has been built.
ModuleRun javaStructureRun(const DGConfigurationPtr& configuration = javaStructureConfiguration())
{
    // The order of the names counts: NameAndLoading expects Java: Structure at index 2.
    return ModuleRun::withModules({QStringLiteral("DGModule_General_Files"), QStringLiteral("DGModule_Code_Structure"),
                                   QStringLiteral("DGModule_Java_Structure")},
                                  {}, configuration);
}

std::string javaStructureText(const DGTree* tree) { return tree ? tree->description().toStdString() : std::string("(none)"); }

TEST(DGModuleJavaStructure, NameAndLoading)
{
    const ModuleRun run = javaStructureRun();
    // The size is asserted first because the next line reads index 2 unchecked.
    ASSERT_EQ(run.modules().size(), 3u);
    EXPECT_EQ(run.modules()[2]->name(), QStringLiteral("Java: Structure"));
    for (const auto& [target, loads] : {std::pair<std::uint64_t, bool>{256, true}, {512, false}, {1, false}}) {
        bool found = false;
        for (const DGModulePtr& module : DGModule::modulesForConfiguration(DGConfiguration::configurationForTarget(target)))
            found = found || module->className() == u"DGModule_Java_Structure";
        EXPECT_EQ(found, loads) << target;
    }
}

TEST(DGModuleJavaStructure, WorkedForms)
{
    // A Statement brings its own ";" and line break, while a class or an if block ends at "}" with
    // no line break after it. A switch case with content gets braces around its content and
    // "break;", and one without content gets "break;" alone. The last enum case keeps its comma,
    // which Java allows, and the line break after its "//!<" comment puts the closing brace on a
    // line of its own.
    expectPrinted(javaStructureRun(), {
        {"a public class with a superclass",
         R"x(ClassImplementation{visibility: Public{}, class: "A", superClass: "B", content: Statement{content: "int x"}})x",
         "public class A extends B {\n    int x;\n}"},
        {"modifiers given as a sequence",
         R"x(ClassImplementation{visibility: [Private{}, Space{}, Static{}], class: "A", content: Statement{content: "int x"}})x",
         "private static class A {\n    int x;\n}"},
        {"if and else",
         R"x([If{condition: "c"}, Scope{content: Statement{content: "a"}}, Space{}, Else{}, Scope{content: Statement{content: "b"}}])x",
         "if (c) {\n    a;\n} else {\n    b;\n}"},
        {"a for loop",
         R"x([ForLoop{content: "int i = 0; i < n; i++"}, Scope{content: Statement{content: "f(i)"}}])x",
         "for (int i = 0; i < n; i++) {\n    f(i);\n}"},
        {"return without a value", "Return{}", "return;\n"},
        {"return with a value", R"x(Return{value: "x"})x", "return x;\n"},
        {"a switch with a case with content and one without",
         R"x(Switch{value: "v", cases: [SwitchCase{pattern: "1", content: Statement{content: "a"}}, SwitchCase{pattern: "2"}]})x",
         // The empty line after a case without content holds the case's
         // indentation: the printer keeps a line of nothing but spaces.
         "switch (v) {\n    case 1: {\n        a;\n        break;\n    }\n    case 2:\n        break;\n    \n}\n"},
        {"an enum", R"x(EnumDeclaration{name: "E", cases: [EnumCaseDeclaration{case: "A", documentation: "first"}, EnumCaseDeclaration{case: "B", documentation: "second"}]})x",
         "public enum E {\n    A, //!< first\n    B, //!< second\n}"},
        {"a JavaDoc comment", R"x(JavaDocComment{lines: ["a", "b"]})x", "/**\n * a\n * b\n */\n"},
        {"a mark", R"x(Mark{title: "t"})x", "// t\n"},
        {"a documentation comment", R"x(DocumentationComment{content: "d"})x", "// d\n"},
        {"a detached block", R"x(["a", NewLine{}, DetachedScope{content: Statement{content: "x"}}, "b"])x", "a\n{\n    x;\n}\nb"},
    });
}

TEST(DGModuleJavaStructure, EdgeCases)
{
    testsupport::LogCapture log; // the enum case's missing comment stays, reported
    // Nested empty sequences count as no content, so [[], []] drops a class just as [] does. A
    // missing or null visibility prints no word and no leading space. A line break inside a
    // comment's string becomes a space, since the rest of the text would otherwise land on the
    // next line as code. For the enum case the opposite matters: with documentation the line must
    // end, or "b" would be swallowed by the comment; without it "b" follows on the same line.
    expectPrinted(javaStructureRun(), {
        {"a class without content is dropped with its header", R"x(["a", ClassImplementation{visibility: Public{}, class: "A"}, "b"])x", "ab"},
        {"nor one with empty content", R"x(["a", ClassImplementation{class: "A", content: []}, "b"])x", "ab"},
        {"nor one with empty sequences as content", R"x(["a", ClassImplementation{class: "A", content: [[], []]}, "b"])x", "ab"},
        {"no visibility", R"x(ClassImplementation{class: "A", content: Statement{content: "int x"}})x", "class A {\n    int x;\n}"},
        {"the null leaf as visibility", R"x(ClassImplementation{visibility: NULL, class: "A", content: Statement{content: "int x"}})x",
         "class A {\n    int x;\n}"},
        {"Comment{}", R"x(["a", NewLine{}, Comment{}, "b"])x", "a\n//\nb"},
        {"Comment with empty content", R"x(Comment{content: []})x", "//\n"},
        {"a comment with line breaks stays on one line", "Comment{content: \"a\\nb\"}", "// a b\n"},
        {"a JavaDoc comment with an empty list of lines", R"x(JavaDocComment{lines: []})x", "/**\n */\n"},
        {"each empty element is an empty line", R"x(JavaDocComment{lines: [[], []]})x", "/**\n *\n *\n */\n"},
        {"a JavaDoc comment of one string", R"x(JavaDocComment{lines: "a"})x", "/**\n * a\n */\n"},
        {"DetachedScope{} vanishes", R"x(["a", DetachedScope{}, "b"])x", "ab"},
        {"so does one with empty content", R"x(["a", DetachedScope{content: []}, "b"])x", "ab"},
        {"an enum case without documentation", R"x([EnumCaseDeclaration{case: "A"}, "b"])x", "A, b"},
        {"an enum case's comment ends the line", R"x([EnumCaseDeclaration{case: "A", documentation: "d"}, "b"])x", "A, //!< d\nb"},
        {"modifiers", R"x([Static{}, Space{}, Public{}, Space{}, Private{}])x", "static public private"},
        {"a file's suffix", R"x(["Code", ImplementationFileSuffix{}])x", "Code.java"},
    });
}

TEST(DGModuleJavaStructure, NodesWithoutTheirChildStay)
{
    const ModuleRun run = javaStructureRun();
    testsupport::LogCapture log;
    // Each node here lacks something its rule needs, so unparse must return the same tree. An
    // empty sequence counts as missing for Scope, but not for JavaDocComment: without lines it
    // stays as it is, whereas an empty list of lines prints an empty comment in EdgeCases.
    for (const char* input : {"Scope{}", "Scope{content: []}", "If{}", "Switch{value: \"v\"}", "BackwardDocumentationComment{}",
                              "Mark{}", "ForLoop{}", "EnumDeclaration{name: \"E\"}", "JavaDocComment{}"}) {
        const DGTreeRef tree = ruleTree(QString::fromUtf8(input));
        EXPECT_TRUE(DGTree::equal(run.unparse(tree), tree)) << input;
    }
    // Return{value: NULL} keeps the null leaf as its value.
    const DGTreeRef returned = run.unparse(ruleTree(QStringLiteral("Return{value: NULL}")));
    // A null value differs from a missing one: Return{} prints "return;", while here "return "
    // keeps its space and the null leaf follows.
    EXPECT_TRUE(DGTree::equal(returned, ruleTree(QStringLiteral("[[\"return \", NULL], [\";\", NewLine{}]]"))))
        << javaStructureText(returned);
}

TEST(DGModuleJavaStructure, ComposingHandsBodiesOn)
{
    const ModuleRun run = javaStructureRun();
    // The inputs are wrapped from the inside out: the content goes into the conversion first, and
    // UseCurrentTransformationsIfNeeded encloses the result. An enum case gets its
    // BackwardDocumentationComment even when it has no documentation; that empty node is the one
    // whose report EdgeCases captures.
    const struct {
        const char* input;
        const char* composed;
    } cases[] = {
        {"TestCodeFragmentWrapper{content: \"c\"}",
         "UseCurrentTransformationsIfNeeded{content: ConvertRectangleToJavaRectangle{content: \"c\"}}"},
        {"DrawingMethodImplementationTransformation{content: \"c\", canvasIdentifier: \"k\"}",
         "UseCurrentTransformationsIfNeeded{content: ReplaceCanvasCacheAccess{content: \"c\", canvasIdentifier: \"k\"}}"},
        {"ImplementationFile{name: \"A\", content: \"c\"}", "File{name: \"A\", content: \"c\"}"},
        {"EnumCaseDeclaration{case: \"A\", documentation: \"d\"}",
         "[\"A\", ListSeparator{}, Space{}, BackwardDocumentationComment{content: \"d\"}]"},
        {"EnumCaseDeclaration{case: \"A\"}", "[\"A\", ListSeparator{}, Space{}, BackwardDocumentationComment{}]"},
    };
    for (const auto& c : cases) {
        const DGTreeRef composed = run.compose(ruleTree(QString::fromUtf8(c.input)));
        EXPECT_TRUE(DGTree::equal(composed, ruleTree(QString::fromUtf8(c.composed)))) << c.input << "\ngave: " << javaStructureText(composed);
    }
}

TEST(DGModuleJavaStructure, CodeFragmentPrintsAsCodeJava)
{
    const DGResultPtr result = javaStructureRun().generate(ruleTree(QStringLiteral("CodeFragment{content: Statement{content: \"x\"}}")));
    // Reading the first source below is valid only if there is one, so a wrong count ends the
    // test.
    ASSERT_EQ(result->sources().size(), 1);
    EXPECT_EQ(result->sources()[0].name(), QStringLiteral("Code.java"));
    EXPECT_EQ(result->sources()[0].string(), QStringLiteral("x;\n"));
}

TEST(DGModuleJavaStructure, TextBeforeABlockIsReadWhenTheMapIsBuilt)
{
    // A Java configuration that asks for blocks on a new line still has
    // them on the line of their head: the text before a block is the
    // configuration's, read once.
    const DGConfigurationPtr configuration = javaStructureConfiguration();
    const ModuleRun run = javaStructureRun(configuration);
    // The order is the point of this test. The flag is set on the very object the run was given,
    // but after the run was built, so the brace must still follow "if (c)" on the same line.
    configuration->setPrefersScopeOnNewLine(true);
    EXPECT_EQ(run.print(ruleTree(QStringLiteral("[If{condition: \"c\"}, Scope{content: Statement{content: \"a\"}}]"))),
              QStringLiteral("if (c) {\n    a;\n}"));
}

TEST(DGModuleJavaStructure, CommentsKeepBackslashesBeforeUFromJavac)
{
    const struct {
        const char* text;
        const char* safe;
    } texts[] = {
        {R"(C:\users)", R"(C:\\users)"},
        {R"(\\users)", R"(\\\\users)"},
        {R"(\u000a)", R"(\\u000a)"},
        {R"(\\\uuu)", R"(\\\\\\uuu)"},
        {R"(a\b\ u\)", R"(a\b\ u\)"},
        {"", ""},
        {"plain", "plain"},
    };
    for (const auto& t : texts)
        EXPECT_EQ(DGJavaCommentSafeText(QString::fromUtf8(t.text)).toStdString(), std::string(t.safe)) << t.text;

    // Across string leaves: a run that ends one leaf goes on in the next,
    // even past a marker that prints nothing; other trees end it.
    const struct {
        const char* tree;
        const char* safe;
    } trees[] = {
        {R"x(["C:\\", "users"])x", R"x(["C:\\", "\\users"])x"},
        {R"x(["C:\\", InlineBegin{}, "u"])x", R"x(["C:\\", InlineBegin{}, "\\u"])x"},
        {R"x(["C:\\", NewLine{}, "u"])x", R"x(["C:\\", NewLine{}, "u"])x"},
        {R"x(["a", ["b\\"], "u", 1])x", R"x(["a", ["b\\"], "\\u", 1])x"},
    };
    for (const auto& t : trees) {
        const DGTreeRef safe = DGJavaCommentSafeTree(ruleTree(QString::fromUtf8(t.tree)));
        EXPECT_TRUE(DGTree::equal(safe, ruleTree(QString::fromUtf8(t.safe)))) << t.tree << " gave " << javaStructureText(safe);
    }

    expectPrinted(javaStructureRun(), {
        {"a mark", R"x(Mark{title: "C:\\users"})x", "// C:\\\\users\n"},
        {"a comment", R"x(Comment{content: ["a\\", "u000a"]})x", "// a\\\\u000a\n"},
        {"a documentation comment", R"x(DocumentationComment{content: "\\\\users"})x", "// \\\\\\\\users\n"},
        {"a JavaDoc comment", R"x(JavaDocComment{lines: ["\\u000a", "b"]})x", "/**\n * \\\\u000a\n * b\n */\n"},
        {"a backward comment", R"x([EnumCaseDeclaration{case: "A", documentation: "\\u0041"}])x", "A, //!< \\\\u0041\n"},
        {"text outside comments is left alone", R"x(Statement{content: "\\u0041"})x", "\\u0041;\n"},
    });
}

TEST(DGModuleJavaStructure, JavaDocTextCannotEndTheComment)
{
    // "*/" in a block comment would end it and leave the rest as code: its
    // "/" is written as the entity JavaDoc shows as "/". Line comments keep
    // "*/", and nothing else changes.
    const struct {
        const char* text;
        const char* line;
        const char* block;
    } texts[] = {
        {"a */ b", "a */ b", "a *&#47; b"},
        {"**/", "**/", "**&#47;"},
        {"*/*/", "*/*/", "*&#47;*&#47;"},
        {"* / /* //", "* / /* //", "* / /* //"},
        {R"(*\u002f)", R"(*\\u002f)", R"(*\\u002f)"},
        {R"(*\/)", R"(*\/)", R"(*\/)"},
    };
    for (const auto& t : texts) {
        EXPECT_EQ(DGJavaCommentSafeText(QString::fromUtf8(t.text)).toStdString(), std::string(t.line)) << t.text;
        EXPECT_EQ(DGJavaCommentSafeText(QString::fromUtf8(t.text), DGJavaComment::Block).toStdString(), std::string(t.block)) << t.text;
    }
    // A "*" that ends one leaf goes on in the next, past a marker that
    // prints nothing; other trees end it.
    const struct {
        const char* tree;
        // The leaf with the star stays unchanged and the "/" that opens the next leaf is replaced.
        // After NewLine{} the two characters no longer touch in the output, so nothing has to
        // change.
        const char* safe;
    } trees[] = {
        {R"x(["a*", "/b"])x", R"x(["a*", "&#47;b"])x"},
        {R"x(["a*", IndentEnd{}, "/"])x", R"x(["a*", IndentEnd{}, "&#47;"])x"},
        {R"x(["a*", NewLine{}, "/"])x", R"x(["a*", NewLine{}, "/"])x"},
    };
    for (const auto& t : trees) {
        const DGTreeRef safe = DGJavaCommentSafeTree(ruleTree(QString::fromUtf8(t.tree)), DGJavaComment::Block);
        EXPECT_TRUE(DGTree::equal(safe, ruleTree(QString::fromUtf8(t.safe)))) << t.tree << " gave " << javaStructureText(safe);
    }

    // The second JavaDoc line is a sequence of two leaves, which shows that the check spans the
    // pieces of a line and not just single strings.
    expectPrinted(javaStructureRun(), {
        {"a JavaDoc line", R"x(JavaDocComment{lines: ["ends */ here", ["a*", "/b"]]})x", "/**\n * ends *&#47; here\n * a*&#47;b\n */\n"},
        {"a line comment keeps it", R"x(Comment{content: "a */ b"})x", "// a */ b\n"},
        {"so does a backward comment", R"x([EnumCaseDeclaration{case: "A", documentation: "*/"}])x", "A, //!< */\n"},
    });
}

} // namespace
