// Java strings, typefaces and text layout as the rule engine prints them,
// compiled and run on the JVM against the Android stand-ins (one javac and
// one java process): string comparisons compare contents, a number's text
// has no fraction, the typefaces compile, the generated DrawlumeStaticLayout
// hands back its layout while width, alignment, text and paint stay equal
// and builds a new one when one of them changes, and a static layout
// declaration asks it for the text box's width and the alignment.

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

// Test-only stand-ins for what other modules will print: the Android
// drawing rules' names (bounding rectangle, context, cache reads) and the
// Java variables and methods modules' declarations, properties,
// assignments and methods. They stand after the registered modules.
const char* const kTextRunStandIns = R"x(
unparsing map:
- ShapePathBoundingRectangle() -> "bounds"
- ContextIdentifier() -> "context"
- CanvasCacheAccess(identifier: $identifier) -> T"cache.$identifier"
- AccessProperty(receiver: $receiver, property: $property) -> T"$receiver.$property"
- Declaration(type: $type, identifier: $identifier, value: $value) -> Statement(content: T"$type $identifier = $value")
- DeclareProperty(type: $type, identifier: $identifier, isPrivate: true) -> Statement(content: T"private $type $identifier")
- PropertyDoesNotEqualParameter(name: $name) -> T"this.$name != $name"
- UpdatePropertyUsingParameter(name: $name) -> Statement(content: T"this.$name = $name")
- Assignment(left: $left, right: $right) -> Statement(content: T"$left = $right")
- Method(interface: $interface, implementation: $implementation) -> [$interface, Scope(content: $implementation), NewLine()]
- MethodInterface(type: $type, name: $name, arguments: $arguments) -> EACH $arguments WRAP StandInParameter(argument: $arguments) REPLACE [T"public $type $name(", InlineList(sequence: $arguments), ")"]
- StandInParameter(argument: MethodArgument(type: $type, identifier: $identifier)) -> T"$type $identifier"
)x";

// Supplies leaf rules for the unparsing pass alone, the one map it overrides, so a tree is
// composed without any rule from this module. Its text is parsed by the same DGRuleFile reader
// that textJava uses for its trees.
class TextRunStandInsModule : public DGModule {
public:
    QString name() const override { return QStringLiteral("Test: Text Run Stand-ins"); }
    bool shouldLoad() const override { return true; }
    // The phase asked for here has to match the "unparsing map:" heading of the rule text. Rules
    // added under another heading would not come back from this call and would need an override of
    // their own.
    DGModuleMap unparsingMap() const override { return file().map(DGRulePhase::Unparsing); }

private:
    static const DGRuleFile& file()
    {
        // A function-local static is initialised once, on first use, and owns the parsed file
        // until the process ends. That is why a plain reference to it can be returned.
        static const std::shared_ptr<const DGRuleFile> parsed =
            DGRuleFile::parse(QStringLiteral("TextRunStandIns.rules"), QString::fromUtf8(kTextRunStandIns));
        // An EXPECT is used because a gtest ASSERT returns without a value and cannot stand in a
        // function that returns something. A parse error is therefore reported with its message,
        // and the function carries on.
        EXPECT_TRUE(parsed->isValid()) << parsed->error().toStdString();
        return *parsed;
    }
};

// Every module that loads for Android Java, then the stand-ins.
const DGProcessorPtr& textProcessor()
{
    // The lambda runs once, on the first call, so the modules are gathered and the processor built
    // a single time and then shared by every tree the test prints.
    static const DGProcessorPtr processor = [] {
        const DGConfigurationPtr java = DGConfiguration::configurationForTarget(256);
        DGModuleSet modules = DGModule::modulesForConfiguration(java);
        modules.push_back(std::make_shared<TextRunStandInsModule>());
        return DGProcessor::processorWithModules(java, modules);
    }();
    return processor;
}

// Prints one tree as Java. The notation is parsed by placing it in a small rule file, then the
// tree goes through the composing rewriter, the unparsing rewriter and the printer, in that order:
// the unparsing rules work on what composing left, and the printer on what unparsing left.
// Problems on the way are recorded as test failures, not thrown.
QString textJava(const QString& notation)
{
    // The heading turns the bare notation into an entry of a composing cleanup section, which is
    // how the tree can be fetched back by phase just below. Only the first entry is used.
    const auto file = DGRuleFile::parse(QStringLiteral("tree"), QStringLiteral("composing cleanup:\n") + notation + u'\n');
    EXPECT_TRUE(file->isValid()) << file->error().toStdString();
    const DGPatternList trees = file->cleanup(DGRulePhase::Composing);
    // With no tree to print the result is an empty string. The loop over the expressions stops on
    // that, and the later checks for expected text fail on it.
    if (trees.isEmpty())
        return {};
    const DGProcessorPtr& processor = textProcessor();
    DGRewriteStop stop = DGRewriteStop::None;
    const DGTreeRef composed = processor->composingRewriter()->transformTree(trees.front(), &stop);
    // A null result from composing skips the second pass and leaves a null tree. Both passes
    // report through the same stop value, which is checked once after them.
    const DGTreeRef unparsed = composed ? processor->unparsingRewriter()->transformTree(composed, &stop) : DGTreeRef();
    EXPECT_EQ(stop, DGRewriteStop::None) << notation.toStdString();
    return processor->printer()->codeFromTree(unparsed);
}

// Lets raw string literals and the table's char pointers be passed as they are, read as UTF-8.
QString textJava(const char* notation) { return textJava(QString::fromUtf8(notation)); }

// Builds one Java program out of the printed pieces, runs it once, and compares the lines it
// writes with a fixed list. Compiling is itself part of the test: a piece that is not valid Java
// fails the run.
TEST(JavaTextRun, StringsTypefacesAndStaticLayoutsRun)
{
    const QString missing = javaRunToolsMissing();
    DL_REQUIRE_TOOL(missing.isEmpty(), missing.toStdString());

    // Expressions, each the body of a method over its arguments.
    const struct {
        const char* signature;
        // Must print as an expression, since it is placed after "return". For the VerticalOffset
        // rows main uses bounds from y 20 to 70 and a layout of height h: alignment 0 gives 20 + 4
        // = 24, alignment 1 gives 20 + (50 - h) / 2 with the offset of 4 playing no part, and
        // alignment 2 gives 70 - h - 4.
        const char* tree;
    } methods[] = {
        {"boolean same(String a, String b)", R"x(IsEqual{type: 3, left: "a", right: "b"})x"},
        {"boolean differ(String a, String b)", R"x(IsNotEqual{type: 3, left: "a", right: "b"})x"},
        {"String joined(String a, String b)", R"x(Concatenate{left: "a", right: "b"})x"},
        {"boolean joinedSame(String a, String b, String c)",
         R"x(IsEqual{type: 3, left: Concatenate{left: "a", right: "b"}, right: "c"})x"},
        {"float joinedLength(String a, String b)", R"x(AccessLength{expression: Concatenate{left: "a", right: "b"}})x"},
        {"String numberText(float x)", R"x(StringFromNumber{number: "x"})x"},
        {"String literalText()", "StringFromNumber{number: 2.4}"},
        {"Typeface normal()", "TypefaceFromFont{font: SystemFont{filename: NULL, size: 12, weight: FontWeightMedium{}}}"},
        {"Typeface bold()", "TypefaceFromFont{font: SystemFont{filename: NULL, size: 12, weight: FontWeightSemibold{}}}"},
        {"Typeface italic()", "TypefaceFromFont{font: ItalicSystemFont{filename: NULL, size: 12, weight: FontWeightRegular{}}}"},
        {"Typeface asset(Context context)",
         R"x(TypefaceFromFont{font: Font{filename: "My.ttf", path: "/fonts/My.ttf", name: "MyFont-Regular", displayName: "My Font", size: 12}})x"},
        {"float middle(RectF bounds, StaticLayout titleStaticLayout)",
         R"x(VerticalOffset{shape: "title", vertical: 4, verticalAlignment: 1})x"},
        {"float bottom(RectF bounds, StaticLayout titleStaticLayout)",
         R"x(VerticalOffset{shape: "title", vertical: 4, verticalAlignment: 2})x"},
        {"float top(RectF bounds, StaticLayout titleStaticLayout)",
         R"x(VerticalOffset{shape: "title", vertical: 4, verticalAlignment: 0})x"},
    };
    QString program = QStringLiteral(
        "import android.content.Context;\nimport android.graphics.*;\nimport android.text.*;\n\n"
        "public class DLJavaTextRun {\n"
        "static class Cache {\n    DrawlumeStaticLayout titleStaticLayout = new DrawlumeStaticLayout();\n}\n");
    for (const auto& method : methods) {
        const QString text = textJava(method.tree);
        // Stops at the tree that printed nothing. Otherwise "return ;" would reach javac and fail
        // the whole program without naming the tree.
        ASSERT_FALSE(text.isEmpty()) << method.tree;
        // The two-argument form of arg fills both places in one pass, so a percent sign and digit
        // inside the signature or the printed code is not taken for a placeholder.
        program += QStringLiteral("static %1 {\n    return %2;\n}\n").arg(QString::fromUtf8(method.signature), text);
    }
    // The shape's layout as its drawing declares it: inset 5, justified
    // (laid out normally, the warning beside the constant).
    const QString declaration = textJava(
        R"x(StaticLayoutDeclaration{identifier: ["title", "StaticLayout"], string: "text", shape: "title", textPaint: ["title", "TextPaint"], horizontal: 5, horizontalAlignment: 3})x");
    // The inset of 5 is taken from both sides, hence 10. With main's bounds, from x 10 to 110, the
    // width is 100 - 10 = 90, the number the "declared" check expects.
    EXPECT_TRUE(declaration.contains(QStringLiteral("(int) (bounds.width() - 10f)"))) << declaration.toStdString();
    EXPECT_TRUE(declaration.contains(QStringLiteral("// Warning: Justify text alignment is not supported."))) << declaration.toStdString();
    // The declaration is a statement, not an expression, so it stands before the return and the
    // local variable it declares is handed back.
    program += QStringLiteral("static StaticLayout declared(Cache cache, RectF bounds, String text, TextPaint titleTextPaint) {\n%1"
                              "return titleStaticLayout;\n}\n")
                   .arg(declaration);
    // Successive calls to cached.get change one argument at a time, so each check shows that this
    // argument alone brings a new layout; reordering them would lose that. In Java == on objects
    // compares identity, so "kept" proves the same layout came back, and new String("Hi") makes it
    // depend on the text's contents, not on the object. The number checks expect rounding to the
    // nearest: 2.6 gives "3", -1.2 gives "-1" and 2.4 gives "2".
    program += QStringLiteral(
        "static void say(String what, boolean ok) { System.out.println(what + (ok ? \" ok\" : \" FAILED\")); }\n"
        "public static void main(String[] args) {\n"
        "  say(\"same\", same(\"ab\", new String(\"ab\")) && !same(\"ab\", \"b\"));\n"
        "  say(\"differ\", differ(\"ab\", \"b\") && !differ(\"ab\", new String(\"ab\")));\n"
        "  say(\"joined\", joined(\"a\", \"b\").equals(\"ab\") && joinedSame(\"a\", \"b\", \"ab\") && joinedLength(\"ab\", \"c\") == 3f);\n"
        "  say(\"number\", numberText(2.6f).equals(\"3\") && numberText(-1.2f).equals(\"-1\") && literalText().equals(\"2\"));\n"
        "  say(\"typefaces\", normal() != null && bold() != null && italic() != null && asset(new Context() {}) != null);\n"
        "  RectF bounds = new RectF(10f, 20f, 110f, 70f);\n"
        "  TextPaint paint = new TextPaint();\n"
        "  DrawlumeStaticLayout cached = new DrawlumeStaticLayout();\n"
        "  StaticLayout first = cached.get(100, Layout.Alignment.ALIGN_NORMAL, \"Hi\", paint);\n"
        "  say(\"built\", first.getWidth() == 100 && first.getAlignment() == Layout.Alignment.ALIGN_NORMAL\n"
        "      && first.getText().equals(\"Hi\") && first.getPaint() == paint && first.getSpacingMultiplier() == 1f\n"
        "      && first.getSpacingAdd() == 0f && !((StaticLayout) first).getIncludePad());\n"
        "  say(\"kept\", cached.get(100, Layout.Alignment.ALIGN_NORMAL, new String(\"Hi\"), paint) == first);\n"
        "  StaticLayout wider = cached.get(120, Layout.Alignment.ALIGN_NORMAL, \"Hi\", paint);\n"
        "  say(\"width\", wider != first && wider.getWidth() == 120);\n"
        "  StaticLayout centred = cached.get(120, Layout.Alignment.ALIGN_CENTER, \"Hi\", paint);\n"
        "  say(\"alignment\", centred != wider && centred.getAlignment() == Layout.Alignment.ALIGN_CENTER);\n"
        "  StaticLayout other = cached.get(120, Layout.Alignment.ALIGN_CENTER, \"Ho\", paint);\n"
        "  say(\"text\", other != centred && other.getText().equals(\"Ho\"));\n"
        "  StaticLayout repainted = cached.get(120, Layout.Alignment.ALIGN_CENTER, \"Ho\", new TextPaint());\n"
        "  say(\"paint\", repainted != other && cached.get(120, Layout.Alignment.ALIGN_CENTER, \"Ho\", repainted.getPaint()) == repainted);\n"
        "  Cache cache = new Cache();\n"
        "  StaticLayout layout = declared(cache, bounds, \"Hi\\nthere\", paint);\n"
        "  say(\"declared\", layout.getWidth() == 90 && layout.getAlignment() == Layout.Alignment.ALIGN_NORMAL\n"
        "      && declared(cache, bounds, \"Hi\\nthere\", paint) == layout);\n"
        "  int h = layout.getHeight();\n"
        "  say(\"two lines\", layout.getLineCount() == 2 && h > 0);\n"
        "  say(\"Y\", middle(bounds, layout) == 20 + (50 - h) / 2f && bottom(bounds, layout) == 70 - h - 4 && top(bounds, layout) == 24);\n"
        "}\n}\n");
    // The support class, as a file that uses it gets it.
    const QString supportClass = textJava(
        R"x(StaticLayoutClass{searchTree: CanvasCacheRequest{type: TypeDrawlumeStaticLayout{}}})x");
    // Checked before the program runs because Cache and main both name this class: without it
    // nothing would compile.
    ASSERT_TRUE(supportClass.contains(QStringLiteral("class DrawlumeStaticLayout"))) << supportClass.toStdString();
    // Lands after the outer class's closing brace, as a second top-level class that shares the
    // imports at the top.
    program += supportClass;

    QStringList output;
    const QString failure = runJavaProgram(QStringLiteral("text run"), program, &output);
    // The whole program is printed with the failure, so that a compiler message can be matched to
    // the generated source.
    ASSERT_TRUE(failure.isEmpty()) << failure.toStdString() << "\n" << program.toStdString();
    // The list's contains compares whole lines, so both a "FAILED" line and a line never printed,
    // as after an exception in main, are caught. A new check in main needs its name added here, or
    // its result is not looked at.
    for (const char* line : {"same ok", "differ ok", "joined ok", "number ok", "typefaces ok", "built ok", "kept ok", "width ok",
                             "alignment ok", "text ok", "paint ok", "declared ok", "two lines ok", "Y ok"})
        EXPECT_TRUE(output.contains(QString::fromUtf8(line))) << line << "\n" << output.join(u'\n').toStdString();
}

} // namespace
