// Objective-C: Literals: the worked dictionary, strings, options, boxing,
// enumeration values, number arrays, structure constructors and constants;
// the edge cases of string literals and their escapes, collections,
// boxing, blocks and enumeration values; the printer's constants; and the
// module's identity.
#include "rulegraft/modules/ModuleRun.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace {

// Sets Objective-C as the language, without which the module under test is not loaded:
// LoadingAndMaps expects a configuration with no language set to leave it out. A fresh object is
// returned each time, so a test can change its copy without touching another's.
DGConfigurationPtr literalsConfiguration()
{
    const DGConfigurationPtr configuration = DGConfiguration::create();
    configuration->setLanguage(DGConfiguration::LanguageObjectiveC);
    // The expected texts of the block cases rely on this layout: the opening brace stands on a
    // line of its own, as in "^void (void)", a line break, then "{".
    configuration->setPrefersScopeOnNewLine(true);
    return configuration;
}

// Puts the literals module beside nine others, because the tests compare whole printed texts and
// their inputs also hold types, statements, returns and line breaks. Removing a name here can
// change an expected text that has nothing to do with literals.
ModuleRun literalsRun()
{
    return ModuleRun::withModules({QStringLiteral("DGModule_General_Numbers"), QStringLiteral("DGModule_General_Flow"),
                                   QStringLiteral("DGModule_Code_Structure"),
                                   QStringLiteral("DGModule_ObjectiveC_Structure"), QStringLiteral("DGModule_Code_Methods"),
                                   QStringLiteral("DGModule_ObjectiveC_Types"), QStringLiteral("DGModule_ObjectiveC_Literals"),
                                   QStringLiteral("DGModule_ObjectiveC_Variables"), QStringLiteral("DGModule_ObjectiveC_Math"),
                                   QStringLiteral("DGModule_ObjectiveC_ARC")},
                                  {DGModuleTestObjectiveCNeighbours()}, literalsConfiguration());
}

// Accepts a null tree, so a failure message can still be built when composing gave nothing.
std::string literalsTreeText(const DGTree* tree) { return tree ? tree->description().toStdString() : std::string("(none)"); }

// One row of a printing table. The input is rule text for ruleTree, and the printed member is the
// exact text expected, with its line breaks and indentation; the what member only labels a
// failure.
struct LiteralsCase {
    const char* what;
    const char* input;
    const char* printed;
};

// Parses each input, runs it through the modules and compares the result as UTF-8. A mismatch does
// not end the loop, so one run reports every failing row.
void literalsExpectPrinted(const ModuleRun& run, std::initializer_list<LiteralsCase> cases)
{
    for (const LiteralsCase& c : cases)
        EXPECT_EQ(run.print(ruleTree(QString::fromUtf8(c.input))).toStdString(), c.printed) << c.what;
}

// Wraps a content tree that is already built. Rows with carriage returns, line separators or an
// empty text can so give their characters directly, without passing through the escapes of the
// rule text.
DGTreeRef stringNode(DGTreeRef content)
{
    return DGNode::createWithChildren(u"String", {{u"content", std::move(content)}});
}

TEST(DGModuleObjectiveCLiterals, WorkedExamples)
{
    const ModuleRun run = literalsRun();
    // The inputs are raw C++ strings, so \t reaches ruleTree as two characters and becomes a tab
    // there; printing turns it back into a backslash and a t. The result @"Tab\tend" is 1 + 1 + 3
    // + 2 + 3 + 1 = 11 characters. Options put the bar only between elements, so one option has
    // none, and an empty list needs the constant kNilOptions. A boxed negative number is enclosed,
    // while 2 gives a bare @2.
    literalsExpectPrinted(run, {
        {"1 the dictionary of text attributes",
         R"x(Dictionary(pairs: [Pair(key: StringAttribute(name: "Font"), value: "font"), Pair(key: StringAttribute(name: "ForegroundColor"), value: "textColor")]))x",
         "@{\n    NSFontAttributeName: font,\n    NSForegroundColorAttributeName: textColor,\n}"},
        {"2 a string", R"x(String(content: "Size 10"))x", "@\"Size 10\""},
        {"2 a tab", R"x(String(content: "Tab\tend"))x", "@\"Tab\\tend\""},
        {"3 three options", R"x(Options(options: ["A", "B", "C"]))x", "A|B|C"},
        {"3 one option", R"x(Options(options: ["A"]))x", "A"},
        {"3 no option", R"x(Options(options: []))x", "kNilOptions"},
        {"4 a number", "Boxed(value: 2)", "@2"},
        {"4 a negative number", "Boxed(value: -2)", "@(-2)"},
        {"4 a boolean", "Boxed(value: true)", "@YES"},
        {"4 an expression", R"x(Boxed(value: "style"))x", "@(style)"},
        {"5 a font weight", R"x(HalfAssedEnumValue(enum: "UIFontWeight", case: "Bold"))x", "UIFontWeightBold"},
        {"6 a compound literal", "InlineNumberArray(numbers: [1, 2, 3])", "(CGFloat[]){1, 2, 3}"},
        {"7 a structure constructor",
         R"x(ConstructStruct(type: TypeTransform2D(), name: "MakeRotation", arguments: [Argument(name: "rotationAngle", value: "angle")]))x",
         "CGAffineTransformMakeRotation(angle)"},
        {"8 a structure function", R"x(StructMake(type: TypePoint(), arguments: ["x", "y"]))x", "CGPointMake(x, y)"},
        {"8 a zero structure", "ZeroStruct(type: TypeRectangle())", "CGRectZero"},
        {"8 a selector", R"x(SelectorLiteral(selector: "update:"))x", "@selector(update:)"},
        {"8 an underscore", R"x(Underscore(string: "color"))x", "_color"},
    });
    // The eleven characters of the tab literal.
    EXPECT_EQ(run.print(ruleTree(QStringLiteral(R"x(String(content: "Tab\tend"))x"))).size(), 11);

    // The composed forms the worked examples name.
    const struct {
        const char* input;
        // The tree expected after composing alone, before anything is turned into text. No options
        // become NoOptions(), which later prints as kNilOptions; the number array becomes a cast
        // around braces, which gives (CGFloat[]){1, 2, 3}. The HalfAssedEnumValue row expects its
        // own input back, so its text must come from the unparsing stage.
        const char* composed;
    } composing[] = {
        {R"x(Dictionary(pairs: [Pair(key: "k", value: "v")]))x", R"x(DictionaryBraces(content: List(sequence: [Pair(key: "k", value: "v")])))x"},
        {R"x(HalfAssedEnumValue(enum: "E", case: "C"))x", R"x(HalfAssedEnumValue(enum: "E", case: "C"))x"},
        {"Options(options: [])", "NoOptions()"},
        {"InlineNumberArray(numbers: [1, 2, 3])",
         "Cast(type: TypeNumberArray(), expression: ScopeBraces(content: InlineList(sequence: [1, 2, 3])))"},
    };
    for (const auto& c : composing) {
        const DGTreeRef composed = run.compose(ruleTree(QString::fromUtf8(c.input)));
        // Compares structure rather than text, so a composing rule that yields a different tree
        // fails here even if both trees would print alike.
        EXPECT_TRUE(DGTree::equal(composed, ruleTree(QString::fromUtf8(c.composed)))) << c.input << "\ngave: " << literalsTreeText(composed);
    }
}

// Checks which characters are rewritten inside a literal. Line feed, carriage return and line
// separator all become \n, and the pair of carriage return and line feed must count as one break:
// replacing each character by itself would print two escapes for "a\r\nb".
TEST(DGModuleObjectiveCLiterals, StringLiteralsAndTheirEscapes)
{
    const ModuleRun run = literalsRun();
    const struct {
        const char* what;
        // Given as a tree, not as rule text, so each row controls the exact characters. The row
        // with a backslash before n holds the four characters a, \, n, b and must print a doubled
        // backslash; a real line feed prints a single one, which keeps the two inputs apart.
        DGTreeRef content;
        // A QString rather than a char pointer, since one row expects a letter outside ASCII to
        // come through unchanged.
        QString printed;
    } cases[] = {
        {"the empty text", DGString::createWithString(QString()), QStringLiteral("@\"\"")},
        {"a sequence of texts", DGSequence::createWithChildren({DGString::createWithString(u"ab"_s), DGString::createWithString(u"cd"_s)}),
         QStringLiteral("@\"abcd\"")},
        {"a trailing line feed", DGString::createWithString(u"a\n"_s), QStringLiteral("@\"a\\n\"")},
        {"carriage return and line feed: one escape", DGString::createWithString(u"a\r\nb"_s), QStringLiteral("@\"a\\nb\"")},
        {"a lone carriage return", DGString::createWithString(u"a\rb"_s), QStringLiteral("@\"a\\nb\"")},
        {"a line separator", DGString::createWithString(QStringLiteral("a") + QChar(0x2028) + QStringLiteral("b")), QStringLiteral("@\"a\\nb\"")},
        {"a backslash before n: three characters", DGString::createWithString(u"a\\nb"_s), QStringLiteral("@\"a\\\\nb\"")},
        {"a double quote", DGString::createWithString(u"say \"hi\""_s), QStringLiteral("@\"say \\\"hi\\\"\"")},
        {"a percent sign and letters outside ASCII stay",
         DGString::createWithString(QStringLiteral("100% ") + QChar(0x00E9)), QStringLiteral("@\"100% ") + QChar(0x00E9) + QChar(u'"')},
    };
    for (const auto& c : cases)
        EXPECT_EQ(run.print(stringNode(c.content)), c.printed) << c.what;
}

// Covers content that cannot be turned into text. Printing goes on with the placeholder @"(null)",
// and a log line names the tree that caused it.
TEST(DGModuleObjectiveCLiterals, ContentWithoutTextIsReportedAndPrintsNull)
{
    const ModuleRun run = literalsRun();
    const struct {
        const char* what;
        DGTreeRef content;
        // A piece of text the log line must contain. For the sequence it is "5", the number inside
        // it, because the text "ab" beside it is printable.
        const char* described;
    } cases[] = {
        {"a sequence holding a number", DGSequence::createWithChildren({DGString::createWithString(u"ab"_s), DGNumber::createWithReal(5)}),
         "5"},
        {"a number", DGNumber::createWithReal(5), "5"},
        {"a node that nothing prints", DGNode::createWithChildren(u"Unprinted", {}), "Unprinted"},
    };
    for (const auto& c : cases) {
        testsupport::ExpectSoftAssertions expected;
        // Declared inside the loop, and before the print call, so that the first captured line
        // belongs to the current row and not to an earlier one.
        testsupport::LogCapture log;
        EXPECT_EQ(run.print(stringNode(c.content)), QStringLiteral("@\"(null)\"")) << c.what;
        // Stops the test when nothing was logged, because front() must not be called on an empty
        // list.
        ASSERT_FALSE(log.lines.isEmpty()) << c.what;
        const QString& line = log.lines.front();
        EXPECT_TRUE(line.contains(u"-[DGModule_ObjectiveC_Literals unparsingRules]")) << line.toStdString();
        EXPECT_TRUE(line.contains(u"Matched tree with no string representation: ")) << line.toStdString();
        EXPECT_TRUE(line.contains(QString::fromUtf8(c.described))) << line.toStdString();
    }
    // Absent content and an empty sequence are not matched: no report.
    testsupport::LogCapture log;
    // These inputs differ from the empty text in the test above, which prints @"": here there is
    // no content at all, or a sequence without elements, and the String node is left as it was.
    for (const char* input : {"String()", "String(content: [])"}) {
        const DGTreeRef tree = ruleTree(QString::fromUtf8(input));
        EXPECT_TRUE(DGTree::equal(run.unparse(tree), tree)) << input;
    }
    // The capture was opened before the loop, so this one check covers both inputs.
    EXPECT_TRUE(log.lines.isEmpty());
}

TEST(DGModuleObjectiveCLiterals, EdgeCases)
{
    // Array writes each object on its own line with a comma after the last one too, and keeps a
    // line break even when empty; InlineArray separates with commas only. Options given as a
    // single tree instead of a list prints that tree. In the CGPointMake row, isOnNewLine moves y
    // below, indented four spaces from the start of the call. The last two rows reach YES, NO and
    // nil in two ways: from the nodes Yes(), No() and Nil(), and from the plain values true, false
    // and null.
    literalsExpectPrinted(literalsRun(), {
        {"an empty inline array", "InlineArray(objects: [])", "@[]"},
        {"an inline array", R"x(InlineArray(objects: ["a", "b"]))x", "@[a, b]"},
        {"an empty array: a line break inside", "Array(objects: [])", "@[\n]"},
        {"an array, one object a line", R"x(Array(objects: ["a", "b"]))x", "@[\n    a,\n    b,\n]"},
        {"an empty dictionary", "Dictionary()", "@{\n}"},
        {"zero boxed", "Boxed(value: 0)", "@0"},
        {"minus one boxed", "Boxed(value: -1)", "@(-1)"},
        {"false boxed", "Boxed(value: false)", "@NO"},
        {"a fraction boxed", "Boxed(value: 0.5)", "@0.5"},
        {"a block without arguments", R"x(Closure(type: TypeNone(), implementation: Statement(content: "x")))x",
         "^void (void)\n{\n    x;\n}"},
        {"a block with arguments", R"x(Closure(type: TypeColor(), arguments: [TypeColor(), TypeNumber()], implementation: Return(value: "c")))x",
         "^UIColor *(UIColor *, CGFloat)\n{\n    return c;\n}"},
        {"an enumeration value", R"x(EnumValue(enum: "kCGLineCap", case: "Round"))x", "kCGLineCapRound"},
        {"a C array initialiser", "NumberArray(numbers: [1, 2])", "{1, 2}"},
        {"one option tree prints alone", R"x(Options(options: "A"))x", "A"},
        {"two options", R"x(Options(options: ["A", "B"]))x", "A|B"},
        {"a structure constructor with an argument on a new line",
         R"x(["p =", NewLine(), ConstructStruct(type: TypePoint(), name: "Make", arguments: [Argument(name: "x", value: "x"), Argument(name: "y", value: "y", isOnNewLine: true)])])x",
         "p =\nCGPointMake(x,\n    y)"},
        {"constants, receivers and a pair", R"x([Yes(), " ", No(), " ", Nil(), " ", Self(), " ", Super(), " ", Pair(key: "k", value: "v")])x",
         "YES NO nil self super k: v"},
        {"the printer's constants", "[true, \" \", false, \" \", null]", "YES NO nil"},
    });
}

TEST(DGModuleObjectiveCLiterals, NodesWithoutTheirChildStay)
{
    const ModuleRun run = literalsRun();
    // Each input leaves out one child: the type, the enum, the value, the pair's value and the
    // case. A block's type is required, whereas its arguments are not: EdgeCases prints a block
    // without them as taking (void).
    for (const char* input : {R"x(Closure(implementation: "x"))x", R"x(EnumValue(case: "Round"))x", "Boxed()", R"x(Pair(key: "k"))x",
                              R"x(HalfAssedEnumValue(enum: "E"))x"}) {
        const DGTreeRef tree = ruleTree(QString::fromUtf8(input));
        // Both stages run, so equality shows that neither composing nor unparsing touched the
        // incomplete node.
        EXPECT_TRUE(DGTree::equal(run.composeAndUnparse(tree), tree)) << input;
    }
}

TEST(DGModuleObjectiveCLiterals, LoadingAndMaps)
{
    // Searches by class name through the modules chosen for a configuration, so it tests the
    // selection itself; ModuleRun::withModules, in contrast, is given its names.
    const auto loads = [](const DGConfigurationPtr& configuration) {
        for (const DGModulePtr& module : DGModule::modulesForConfiguration(configuration)) {
            if (module->className() == u"DGModule_ObjectiveC_Literals")
                return true;
        }
        return false;
    };
    EXPECT_TRUE(loads(literalsConfiguration()));
    DGConfigurationPtr swift = DGConfiguration::create();
    swift->setLanguage(DGConfiguration::LanguageSwift);
    EXPECT_FALSE(loads(swift));
    // A new configuration with no language set must not bring the module in, so Objective-C has to
    // be asked for explicitly.
    EXPECT_FALSE(loads(DGConfiguration::create()));

    const ModuleRun run = ModuleRun::withModules({QStringLiteral("DGModule_ObjectiveC_Literals")}, {}, literalsConfiguration());
    // Ends the test unless exactly one module came back, since the next line takes the first
    // element.
    ASSERT_EQ(run.modules().size(), 1u);
    const DGModulePtr& module = run.modules()[0];
    EXPECT_EQ(module->name(), QStringLiteral("Objective-C: Literals"));
    // These counts pin the size of the module's tables. Adding or removing an entry there means
    // changing the number here, together with a row that prints the new form.
    EXPECT_EQ(module->composingMap().size(), 9u);
    EXPECT_EQ(module->unparsingMap().size(), 18u);
    // The log line checked in ContentWithoutTextIsReportedAndPrintsNull carries the name
    // unparsingRules, the list counted here.
    EXPECT_EQ(module->unparsingRules().size(), 1);
    EXPECT_TRUE(module->composingRules().isEmpty());
    EXPECT_TRUE(module->pruningMap().empty());
    EXPECT_TRUE(module->unparsingCleanup().isEmpty());
}

} // namespace
