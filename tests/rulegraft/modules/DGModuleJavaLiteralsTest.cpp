// Java: Literals: quoted and escaped string literals (a content without a
// text reported), the keywords the printer's constants take, zero-valued
// objects, enum constants and new arrays of a size or of values.
#include "rulegraft/modules/ModuleRun.h"

#include "rulegraft/core/DGContainers.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

namespace {

// Covers the escaping of a single text first, then contents made of several pieces.
TEST(DGModuleJavaLiterals, StringLiterals)
{
    const ModuleRun run = javaModulesRun();
    // Contents as text, line breaks of every kind among them.
    const struct {
        const char* what;
        // The raw text itself, not rule notation; it may hold real line breaks, quotes and control
        // characters.
        const char* content;
        // Java source as expected in the output, with the enclosing quotes.
        const char* printed;
    } contents[] = {
        {"the empty string", "", R"x("")x"},
        {"a name", "missingImage", R"x("missingImage")x"},
        {"backslashes doubled before quotes are escaped", R"x(\")x", R"x("\\\"")x"},
        {"a backslash before u cannot become an escape", R"x(\u000a)x", R"x("\\u000a")x"},
        {"CR LF is one line break", "a\r\nb", R"x("a\nb")x"},
        {"a lone CR", "a\rb", R"x("a\nb")x"},
        {"a lone LF", "\n", R"x("\n")x"},
        {"a final break is kept", "a\n", R"x("a\n")x"},
        {"two breaks", "\n\r\n", R"x("\n\n")x"},
        {"next line, line and paragraph separators", "a\u0085b\u2028c\u2029d", R"x("a\nb\nc\nd")x"},
        {"a tab", "a\tb", R"x("a\tb")x"},
        {"other text unchanged", "é 漢 \x01 '", "\"é 漢 \x01 '\""},
    };
    for (const auto& c : contents) {
        const DGTreeRef string = DGNode::createWithChildren(u"String", {{DGKey(u"content"), DGString::createWithString(QString::fromUtf8(c.content))}});
        EXPECT_EQ(run.print(string).toStdString(), std::string(c.printed)) << c.what;
    }
    // Pieces, however deeply nested, share one pair of quotes, and an empty piece adds nothing.
    // Text outside the String node is left unquoted, as in f("x").
    expectPrinted(run, {
        {"pieces joined in one literal", R"x(String{content: ["a", "b"]})x", R"x("ab")x"},
        {"pieces in pieces", R"x(String{content: ["a", ["b", "c"]]})x", R"x("abc")x"},
        {"an empty string among them", R"x(String{content: ["a", "", "b"]})x", R"x("ab")x"},
        {"a literal among other text", R"x(["f(", String{content: "x"}, ")"])x", R"x(f("x"))x"},
    });
}

// Contents that are no text, or hold a piece that is none, give an empty literal and one report,
// so the surrounding Java still has an expression in that place.
TEST(DGModuleJavaLiterals, StringWithoutTextIsReportedAndEmpty)
{
    const ModuleRun run = javaModulesRun();
    const struct {
        const char* input;
        // For the list the text looked for is that of the number 1, the piece without text, not of
        // the "a" beside it.
        const char* description; // of the content, in the report
    } cases[] = {
        {"String{content: 5}", "5"},
        {R"x(String{content: ["a", 1]})x", "1"},
        {"String{content: Unprinted{}}", "Unprinted"},
    };
    for (const auto& c : cases) {
        // Made anew for each case, so the count below covers that case's lines alone.
        testsupport::LogCapture log;
        EXPECT_EQ(run.print(ruleTree(QString::fromUtf8(c.input))), QStringLiteral("\"\"")) << c.input;
        // ASSERT and not EXPECT, because the next checks read the first line and must not run on
        // an empty list.
        ASSERT_EQ(log.lines.size(), 1) << c.input;
        EXPECT_TRUE(log.lines[0].contains(QStringLiteral("Matched tree with no string representation: "))) << log.lines[0].toStdString();
        EXPECT_TRUE(log.lines[0].contains(QString::fromUtf8(c.description))) << log.lines[0].toStdString();
    }
}

// Leaves such as true and NULL print as Java keywords, on their own or inside other trees.
TEST(DGModuleJavaLiterals, KeywordsAndValues)
{
    // The type before an enum is optional: when it is absent or prints as nothing, no dot is left
    // in front of "Mode". The null leaf does print, as "null", and so counts as a type.
    expectPrinted(javaModulesRun(), {
        {"true", "true", "true"},
        {"false", "false", "false"},
        {"null", "NULL", "null"},
        {"inside other trees", R"x(CallMethod{receiver: "p", name: "setAntiAlias", arguments: [true]})x", "p.setAntiAlias(true)"},
        {"the current object", "Self{}", "this"},
        {"a zero rectangle", "ZeroStruct{type: TypeRectangle{}}", "new RectF()"},
        {"an enum constant", R"x(EnumValue{type: TypePorterDuff{}, enum: "Mode", case: "SRC_OVER"})x", "PorterDuff.Mode.SRC_OVER"},
        {"without its type", R"x(EnumValue{enum: "Mode", case: "SRC_OVER"})x", "Mode.SRC_OVER"},
        {"an empty type", R"x(EnumValue{type: [], enum: "Mode", case: "SRC_OVER"})x", "Mode.SRC_OVER"},
        {"an empty string as type", R"x(EnumValue{type: "", enum: "Mode", case: "SRC_OVER"})x", "Mode.SRC_OVER"},
        {"the null leaf as type", R"x(EnumValue{type: NULL, enum: "Mode", case: "SRC_OVER"})x", "null.Mode.SRC_OVER"},
    });
}

// The values decide the form: with at least one, they are listed in braces and the count is
// ignored; an empty list counts as no values, and the size is used. A nested list is a single
// element, so no comma is put between its parts b and c.
TEST(DGModuleJavaLiterals, Arrays)
{
    expectPrinted(javaModulesRun(), {
        {"of a size", "ArrayLiteral{type: TypeNumber{}, count: Integer{value: 4}}", "new float[4]"},
        {"of values", R"x(ArrayLiteral{type: TypeColor{}, values: ["a", "b"]})x", "new int[]{a, b}"},
        {"of numbers in place", R"x(InlineNumberArray{numbers: ["dash", "gap"]})x", "new float[]{dash, gap}"},
        {"of number leaves", "InlineNumberArray{numbers: [1, 2.5]}", "new float[]{1f, 2.5f}"},
        {"empty values: of the size", "ArrayLiteral{type: TypeNumber{}, count: Integer{value: 4}, values: []}", "new float[4]"},
        {"of neither", "ArrayLiteral{type: TypeNumber{}}", "new float[]"},
        // javac refuses a size together with values.
        {"of both: the values only", R"x(ArrayLiteral{type: TypeNumber{}, count: Integer{value: 4}, values: ["a", "b"]})x",
         "new float[]{a, b}"},
        {"continuation lines go one step deeper", R"x(ArrayLiteral{type: TypeNumber{}, values: ["a", ["b", NewLine{}, "c"]]})x",
         "new float[]{a, b\n    c}"},
    });
}

TEST(DGModuleJavaLiterals, ThePrintersConstantsAreJavas)
{
    // Set when the processor is made: only with the module loaded.
    const ModuleRun java = javaModulesRun();
    // The same configuration without the literals module, to show that the keywords come from that
    // module.
    const ModuleRun without = ModuleRun::withModules({QStringLiteral("DGModule_Code_Structure")}, {}, javaTestConfiguration());
    // The spaces are string leaves of their own, so they also appear in the expected text.
    const DGTreeRef leaves = ruleTree(QStringLiteral("[true, \" \", false, \" \", NULL]"));
    EXPECT_EQ(java.print(leaves), QStringLiteral("true false null"));
    // Says only that the text differs, not what the constants look like without the module.
    EXPECT_NE(without.print(leaves), QStringLiteral("true false null"));
}

// A rule applies only when the keys it needs are there. An empty content list counts as missing,
// an array needs its type, and an enum constant needs both enum and case.
TEST(DGModuleJavaLiterals, NodesWithoutTheirChildStay)
{
    const ModuleRun run = javaModulesRun();
    testsupport::LogCapture log;
    for (const char* input : {"String{}", "String{content: []}", "ArrayLiteral{count: 4}", "EnumValue{enum: \"E\"}",
                              "EnumValue{case: \"C\"}", "ZeroStruct{}"}) {
        const DGTreeRef tree = ruleTree(QString::fromUtf8(input));
        // Unparsed and not printed, because the point is that the node comes back unchanged; text
        // would not show that.
        const DGTreeRef unparsed = run.unparse(tree);
        EXPECT_TRUE(DGTree::equal(unparsed, tree)) << input << " gave " << (unparsed ? unparsed->description().toStdString() : "(none)");
    }
}

} // namespace
