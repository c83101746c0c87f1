// Swift: Literals: the worked dictionary, strings, options, boxing,
// enumeration cases, number arrays, selectors, Core Foundation arrays and
// closures; the edge cases of string literals and their escapes,
// collections, options, boxing and closures; the printer's constants; and
// the module's identity.
#include "rulegraft/modules/ModuleRun.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace {

// The version stays at 40000 for the printing tests, and the loading test overwrites it for its
// Swift 3 check. The flag is a parameter so that closures can be printed under both scope styles.
DGConfigurationPtr swiftLiteralsConfiguration(bool scopeOnNewLine = true)
{
    const DGConfigurationPtr configuration = DGConfiguration::create();
    configuration->setLanguage(DGConfiguration::LanguageSwift);
    configuration->setLanguageVersion(40000);
    configuration->setPrefersScopeOnNewLine(scopeOnNewLine);
    return configuration;
}

// Names its modules instead of taking the whole registry, so the printed texts depend on this set.
// The literals module hands much of its work on: a closure becomes ScopeContent, several options
// become ArrayBraces around an InlineList, and a CFArray becomes CastSoft. Other modules turn such
// nodes into text, so dropping a name from the list can break rows that seem unrelated to it.
ModuleRun swiftLiteralsRun(bool scopeOnNewLine = true)
{
    return ModuleRun::withModules({QStringLiteral("DGModule_General_Numbers"), QStringLiteral("DGModule_General_Strings"),
                                   QStringLiteral("DGModule_Code_Structure"), QStringLiteral("DGModule_Code_Methods"),
                                   QStringLiteral("DGModule_Swift_Structure"), QStringLiteral("DGModule_Swift_Types"),
                                   QStringLiteral("DGModule_Swift_Literals"), QStringLiteral("DGModule_Swift_Methods"),
                                   QStringLiteral("DGModule_Swift_Variables"), QStringLiteral("DGModule_Swift_4")},
                                  {DGModuleTestSwiftNeighbours()}, swiftLiteralsConfiguration(scopeOnNewLine));
}

// Null is accepted because a failed comparison may have no tree to show.
std::string swiftLiteralsTreeText(const DGTree* tree) { return tree ? tree->description().toStdString() : std::string("(none)"); }

// Builds the node in code, so that content such as a lone carriage return or a paragraph separator
// reaches the rule exactly as given, without passing through the tree notation. The reference is
// taken by value and moved into the node.
DGTreeRef swiftStringNode(DGTreeRef content)
{
    return DGNode::createWithChildren(u"String", {{u"content", std::move(content)}});
}

// Two arguments and a body of one statement. The expected text has a line of four spaces between
// the "in" line and the body, because composition appends NewLine and BlankLine after "in" and the
// scope's indentation applies to the blank line too.
const char* const kBlendClosure =
    R"x(Closure(arguments: [ClosureArgument(identifier: "color1"), ClosureArgument(identifier: "fraction")], implementation: [Return(value: "color1")]))x";

// Two layouts meet here: dictionary pairs stand one to a line with a comma after the last one too,
// whereas options and inline number arrays stay on one line without a trailing comma.
TEST(DGModuleSwiftLiterals, WorkedExamples)
{
    // Closures take their braces from ScopeContent: the same with scopes on
    // the head's line and on their own line.
    for (bool scopeOnNewLine : {true, false}) {
        // The enumeration's name does not reach the text: kCGLineCap with Round prints .round.
        // Swift then has to infer the type from the place where the case is used.
        expectPrinted(swiftLiteralsRun(scopeOnNewLine), {
            {"1 the dictionary of text attributes",
             R"x(Dictionary(pairs: [Pair(key: StringAttribute(name: "Font"), value: "font"), Pair(key: StringAttribute(name: "ForegroundColor"), value: "textColor")]))x",
             "[\n    .font: font,\n    .foregroundColor: textColor,\n]"},
            {"2 a string", R"x(String(content: "Size 10"))x", "\"Size 10\""},
            {"2 a tab", R"x(String(content: "Tab\tend"))x", "\"Tab\\tend\""},
            {"3 two options", R"x(Options(options: ["a", "b"]))x", "[a, b]"},
            {"3 one option", R"x(Options(options: ["a"]))x", "a"},
            {"3 no option", "Options(options: [])", "[]"},
            {"4 a number", "Boxed(value: 2)", "2"},
            {"4 a boolean", "Boxed(value: true)", "true"},
            {"5 an enumeration case", R"x(EnumValue(enum: "kCGLineCap", case: "Round"))x", ".round"},
            {"5 a font weight", R"x(HalfAssedEnumValue(enum: "UIFontWeight", case: "Bold"))x", ".bold"},
            {"6 an inline number array", "InlineNumberArray(numbers: [1, 2, 3])", "[1, 2, 3]"},
            {"7 a selector", R"x(SelectorLiteral(selector: "update:"))x", "NSSelectorFromString(\"update:\")"},
            {"8 a Core Foundation array", R"x(CFArray(array: "colors"))x", "colors as CFArray"},
            {"9 a closure with arguments", kBlendClosure, "{\n    color1, fraction in\n    \n    return color1\n}"},
            {"10 a closure without arguments", R"x(Closure(implementation: [Return(value: "x")]))x", "{\n    return x\n}"},
        });
    }
    // The ten characters of the tab literal.
    const ModuleRun run = swiftLiteralsRun();
    // Two quotes, Tab, end, and a backslash with a t make 1 + 3 + 2 + 3 + 1 = 10. A real tab
    // character in the output would give 9, and a doubled backslash 11.
    EXPECT_EQ(run.print(ruleTree(QStringLiteral(R"x(String(content: "Tab\tend"))x"))).size(), 10);

    // The composed forms the worked examples name.
    const struct {
        const char* input;
        // The number of options picks the form: two become ArrayBraces around an InlineList, one
        // becomes the bare element, and none becomes NoOptions. A closure with arguments puts
        // them, the word "in" and the line breaks ahead of the body inside one ScopeContent;
        // without arguments the body stands there alone.
        const char* composed;
    } composing[] = {
        {R"x(Dictionary(pairs: [Pair(key: "k", value: "v")]))x", R"x(DictionaryBraces(content: List(sequence: [Pair(key: "k", value: "v")])))x"},
        {R"x(Options(options: ["a", "b"]))x", R"x(ArrayBraces(content: InlineList(sequence: ["a", "b"])))x"},
        {R"x(Options(options: ["a"]))x", R"x("a")x"},
        {"Options(options: [])", "NoOptions()"},
        {"InlineNumberArray(numbers: [1, 2, 3])", "ArrayBraces(content: InlineList(sequence: [1, 2, 3]))"},
        {R"x(CFArray(array: "colors"))x", R"x(CastSoft(expression: "colors", type: "CFArray"))x"},
        {R"x(Closure(arguments: ["a", "b"], implementation: [Return(value: "a")]))x",
         R"x([ScopeContent(content: [[InlineList(sequence: ["a", "b"]), " in", NewLine(), BlankLine()], [Return(value: "a")]])])x"},
        {R"x(Closure(implementation: "x"))x", R"x([ScopeContent(content: ["x"])])x"},
        {R"x(ConstructStruct(type: TypeTransform2D(), name: "MakeRotation", arguments: [Argument(name: "rotationAngle", value: "angle")]))x",
         R"x(Construct(type: TypeTransform2D(), name: "MakeRotation", arguments: [Argument(name: "rotationAngle", value: "angle")]))x"},
    };
    for (const auto& c : composing) {
        // Stopping after composition finds a wrong node even where two different nodes would print
        // the same text.
        const DGTreeRef composed = run.compose(ruleTree(QString::fromUtf8(c.input)));
        EXPECT_TRUE(DGTree::equal(composed, ruleTree(QString::fromUtf8(c.composed))))
            << c.input << "\ngave: " << swiftLiteralsTreeText(composed);
    }
}

// Line breaks of several kinds end in the same escape. A carriage return followed by a line feed
// gives one \n, not two, so the pair has to be recognised before its halves are.
TEST(DGModuleSwiftLiterals, StringLiteralsAndTheirEscapes)
{
    const ModuleRun run = swiftLiteralsRun();
    const struct {
        const char* what;
        // Either one string or a sequence of strings. The sequence ab, cd prints as a single
        // literal, so the parts are joined before the quotes go around them.
        DGTreeRef content;
        // Escaping a backslash must not touch the backslashes that other escapes add. The input a,
        // backslash, n, b gains a second backslash, while a line feed ends up with one. Treating
        // backslashes after line feeds would double both.
        QString printed;
    } cases[] = {
        {"the empty text", DGString::createWithString(QString()), QStringLiteral("\"\"")},
        {"a sequence of texts", DGSequence::createWithChildren({DGString::createWithString(u"ab"_s), DGString::createWithString(u"cd"_s)}),
         QStringLiteral("\"abcd\"")},
        {"a trailing line feed", DGString::createWithString(u"a\n"_s), QStringLiteral("\"a\\n\"")},
        {"carriage return and line feed: one escape", DGString::createWithString(u"a\r\nb"_s), QStringLiteral("\"a\\nb\"")},
        {"a lone carriage return", DGString::createWithString(u"a\rb"_s), QStringLiteral("\"a\\nb\"")},
        {"a paragraph separator", DGString::createWithString(QStringLiteral("a") + QChar(0x2029) + QStringLiteral("b")),
         QStringLiteral("\"a\\nb\"")},
        {"a backslash before n: three characters", DGString::createWithString(u"a\\nb"_s), QStringLiteral("\"a\\\\nb\"")},
        {"a double quote", DGString::createWithString(u"say \"hi\""_s), QStringLiteral("\"say \\\"hi\\\"\"")},
        {"a tab", DGString::createWithString(u"a\tb"_s), QStringLiteral("\"a\\tb\"")},
        {"a percent sign, an at sign and letters outside ASCII stay",
         DGString::createWithString(QStringLiteral("100% @") + QChar(0x00E9)), QStringLiteral("\"100% @") + QChar(0x00E9) + QChar(u'"')},
    };
    for (const auto& c : cases)
        EXPECT_EQ(run.print(swiftStringNode(c.content)), c.printed) << c.what;
}

// Content that is present but yields no string still prints a literal, so the gap shows in the
// output as well as in the log. One such part is enough: the sequence ab, 5 prints (null) and
// loses its ab too.
TEST(DGModuleSwiftLiterals, ContentWithoutTextIsReportedAndPrintsNull)
{
    const ModuleRun run = swiftLiteralsRun();
    const struct {
        const char* what;
        DGTreeRef content;
        // Names the content that had no text. It is looked for as a substring, so the report may
        // hold more around it.
        const char* described;
    } cases[] = {
        {"a number", DGNumber::createWithReal(5), "5"},
        {"a sequence holding a number", DGSequence::createWithChildren({DGString::createWithString(u"ab"_s), DGNumber::createWithReal(5)}),
         "5"},
        {"a node that nothing prints", DGNode::createWithChildren(u"Unprinted", {}), "Unprinted"},
    };
    for (const auto& c : cases) {
        // This guard and the log capture are created for each row and before print, because the
        // report arises there. A capture kept across rows would let the line of an earlier row
        // pass for this one.
        testsupport::ExpectSoftAssertions expected;
        testsupport::LogCapture log;
        EXPECT_EQ(run.print(swiftStringNode(c.content)), QStringLiteral("\"(null)\"")) << c.what;
        // A fatal check, because taking the front of an empty list is undefined.
        ASSERT_FALSE(log.lines.isEmpty()) << c.what;
        // The first captured line is the one examined, so a message logged earlier in the same
        // print would fail the checks below.
        const QString& line = log.lines.front();
        EXPECT_TRUE(line.contains(u"-[DGModule_Swift_Literals unparsingRules]")) << line.toStdString();
        EXPECT_TRUE(line.contains(u"Matched tree with no string representation: ")) << line.toStdString();
        EXPECT_TRUE(line.contains(QString::fromUtf8(c.described))) << line.toStdString();
    }
    // Absent content and an empty sequence are not matched: no report.
    testsupport::LogCapture log;
    // Unparsing is called instead of printing. The String node that stays in the tree could make
    // the printer log a message of its own and spoil the empty log expected below.
    for (const char* input : {"String()", "String(content: [])"}) {
        const DGTreeRef tree = ruleTree(QString::fromUtf8(input));
        EXPECT_TRUE(DGTree::equal(run.unparse(tree), tree)) << input;
    }
    // Stands after the loop, so it covers both inputs.
    EXPECT_TRUE(log.lines.isEmpty());
}

// The last two rows reach true, false and nil by two routes: nodes such as Yes() are turned into
// text by rules, while plain true, false and null values go through the printer's constants.
TEST(DGModuleSwiftLiterals, EdgeCases)
{
    // Case names are lowered by their leading run of capitals. AlwaysTemplate loses one capital
    // and XOR is lowered whole, while in URLSession the run stops before the S that begins the
    // next word, which gives urlSession. Array and InlineArray differ in layout even when empty:
    // the first breaks the line inside its brackets, the second prints [].
    expectPrinted(swiftLiteralsRun(), {
        {"an empty dictionary", "DictionaryBraces()", "[:]"},
        {"an empty dictionary's content", "DictionaryBraces(content: [])", "[:]"},
        // An empty List would print "[" and "]" on two lines: an empty
        // array literal, which a dictionary-typed declaration refuses.
        {"a dictionary without pairs", "Dictionary(pairs: [])", "[:]"},
        {"a dictionary with no pairs child", "Dictionary()", "[:]"},
        {"empty brackets", "ArrayBraces()", "[]"},
        {"an empty inline array", "InlineArray(objects: [])", "[]"},
        {"an inline array", R"x(InlineArray(objects: ["a", "b"]))x", "[a, b]"},
        {"an empty array: a line break inside", "Array(objects: [])", "[\n]"},
        {"an array, one object a line", R"x(Array(objects: ["a", "b"]))x", "[\n    a,\n    b,\n]"},
        {"three options on one line", R"x(Options(options: ["a", "b", "c"]))x", "[a, b, c]"},
        {"the empty option set", "NoOptions()", "[]"},
        {"an enumeration case without its enumeration", R"x(EnumValue(case: "Round"))x", ".round"},
        {"only the first letter is lowered", R"x(EnumValue(enum: "UIImageRenderingMode", case: "AlwaysTemplate"))x", ".alwaysTemplate"},
        {"a case that is an acronym, lowered whole", R"x(EnumValue(enum: "kCGBlendMode", case: "XOR"))x", ".xor"},
        {"an acronym starting a longer name", R"x(EnumValue(case: "URLSession"))x", ".urlSession"},
        {"a one-letter case", R"x(EnumValue(case: "X"))x", ".x"},
        {"minus one boxed: no parentheses", "Boxed(value: -1)", "-1"},
        {"false boxed", "Boxed(value: false)", "false"},
        {"an expression boxed", R"x(Boxed(value: "style"))x", "style"},
        {"a number array", "NumberArray(numbers: [0, 0.5, 1])", "[0, 0.5, 1]"},
        {"a closure with an empty arguments sequence has no argument line",
         R"x(Closure(arguments: [], implementation: [Return(value: "x")]))x", "{\n    return x\n}"},
        {"a closure's type is not read", R"x(Closure(type: TypeColor(), implementation: [Return(value: "x")]))x", "{\n    return x\n}"},
        {"a closure called at once", R"x(CallFunction(name: Closure(implementation: [Return(value: "x")]), arguments: []))x",
         "{\n    return x\n}()"},
        {"constants, receivers, a pair and an underscore",
         R"x([Yes(), " ", No(), " ", Nil(), " ", Self(), " ", Super(), " ", Pair(key: "k", value: "v"), " ", Underscore(string: "color")])x",
         "true false nil self super k: v _color"},
        {"the printer's constants", "[true, \" \", false, \" \", null]", "true false nil"},
    });
}

// The Closure here has arguments but no implementation. The reverse prints normally elsewhere in
// these tests, so the implementation is the required child and the arguments are optional.
// ConstructStruct has a type and a name, which do not suffice without arguments.
TEST(DGModuleSwiftLiterals, NodesWithoutTheirChildStay)
{
    const ModuleRun run = swiftLiteralsRun();
    for (const char* input : {R"x(Closure(arguments: ["a"]))x", R"x(EnumValue(enum: "E"))x", "Boxed()", R"x(Pair(key: "k"))x", "CFArray()",
                              R"x(ConstructStruct(type: "T", name: "n"))x", "Underscore()", "SelectorLiteral()"}) {
        const DGTreeRef tree = ruleTree(QString::fromUtf8(input));
        // The neighbouring modules are loaded too, so this also shows that none of them rewrites
        // the incomplete node.
        EXPECT_TRUE(DGTree::equal(run.composeAndUnparse(tree), tree)) << input;
    }
}

TEST(DGModuleSwiftLiterals, LoadingAndMaps)
{
    // Searches the modules selected for a configuration, which is a different path from
    // withModules: that one is given its modules by name and so cannot show whether selection
    // works.
    const auto loads = [](const DGConfigurationPtr& configuration) {
        for (const DGModulePtr& module : DGModule::modulesForConfiguration(configuration)) {
            if (module->className() == u"DGModule_Swift_Literals")
                return true;
        }
        return false;
    };
    EXPECT_TRUE(loads(swiftLiteralsConfiguration()));
    // A separate configuration is made before its version is changed, so the Swift 4 check above
    // and the run below keep 40000.
    DGConfigurationPtr swift3 = swiftLiteralsConfiguration();
    swift3->setLanguageVersion(30000);
    EXPECT_TRUE(loads(swift3));
    DGConfigurationPtr objectiveC = DGConfiguration::create();
    objectiveC->setLanguage(DGConfiguration::LanguageObjectiveC);
    EXPECT_FALSE(loads(objectiveC));
    // A configuration on which no language was set must not load the module either, so the default
    // may not count as Swift.
    EXPECT_FALSE(loads(DGConfiguration::create()));

    // No neighbours are loaded, since the maps and rules are read directly and nothing is printed.
    const ModuleRun run = ModuleRun::withModules({QStringLiteral("DGModule_Swift_Literals")}, {}, swiftLiteralsConfiguration());
    // A fatal check, because the next line takes the first element.
    ASSERT_EQ(run.modules().size(), 1u);
    const DGModulePtr& module = run.modules()[0];
    EXPECT_EQ(module->name(), QStringLiteral("Swift: Literals"));
    // The counts follow the module's tables and have to change with them. With no composing rules
    // beside it, the composing map carries this module's composition by itself, whereas unparsing
    // is shared between a map and two rules.
    EXPECT_EQ(module->composingMap().size(), 12u);
    EXPECT_EQ(module->unparsingMap().size(), 13u);
    EXPECT_EQ(module->unparsingRules().size(), 2) << "string literals and case names";
    EXPECT_TRUE(module->composingRules().isEmpty());
    EXPECT_TRUE(module->pruningMap().empty());
    EXPECT_TRUE(module->unparsingCleanup().isEmpty());
}

} // namespace
