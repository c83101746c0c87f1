// Swift strings: the worked examples and the edge cases as one table
// printed by every module that loads for Swift 3 and for Swift 4, the
// composed forms (the interpolation rewritten in the same phase, the length
// through an aged property name), nodes without a required child left
// alone, and the module's identity beside the geometry module's.
#include "rulegraft/modules/ModuleRun.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

// Names of this file only (test files are compiled in batches).
namespace swiftstringstest {
namespace {

// The version is a parameter because the printed table runs for both 30000 and 40000, while the
// composed and incomplete forms are tried with 40000 alone. UIKit is set here, but the loading
// test leaves the framework at its default and still expects the module to load.
DGConfigurationPtr swiftStringsConfiguration(std::int64_t languageVersion)
{
    const DGConfigurationPtr configuration = DGConfiguration::create();
    configuration->setLanguage(DGConfiguration::LanguageSwift);
    configuration->setFramework(DGConfiguration::FrameworkUIKit);
    configuration->setLanguageVersion(languageVersion);
    return configuration;
}

// Failure messages stream this text, so an absent tree has to give a readable word instead of
// being dereferenced.
std::string swiftStringsTreeText(const DGTree* tree) { return tree ? tree->description().toStdString() : std::string("(none)"); }

// Version 0 loads the module just as 30000 and 40000 do when the language is Swift, while the same
// 0 under Objective-C or Java does not. The rows therefore show that the language, not the
// version, keeps the module out.
TEST(DGModuleStringsSwift, NameAndLoading)
{
    const struct {
        std::int64_t language;
        std::int64_t version;
        bool loads;
    } cases[] = {{DGConfiguration::LanguageSwift, 30000, true},
                 {DGConfiguration::LanguageSwift, 40000, true},
                 {DGConfiguration::LanguageSwift, 0, true},
                 {DGConfiguration::LanguageObjectiveC, 0, false},
                 {DGConfiguration::LanguageJava, 0, false}};
    for (const auto& c : cases) {
        const DGConfigurationPtr configuration = DGConfiguration::create();
        configuration->setLanguage(c.language);
        configuration->setLanguageVersion(c.version);
        // Both handles start null for each row, so a module found for one row cannot satisfy the
        // next. The search goes by class name, because a display name shared by two modules would
        // not tell them apart.
        DGModulePtr strings, geometry;
        for (const DGModulePtr& module : DGModule::modulesForConfiguration(configuration)) {
            if (module->className() == u"DGModule_Strings_Swift")
                strings = module;
            if (module->className() == u"DGModule_Geometry_Swift")
                geometry = module;
        }
        EXPECT_EQ(bool(strings), c.loads) << c.language << " " << c.version;
        // Rows that expect no module end here, since the lines below dereference the handle.
        if (!strings)
            continue;
        // The same display name as the geometry module; both load.
        EXPECT_EQ(strings->name(), QStringLiteral("Swift"));
        // A fatal check, because the next line dereferences the geometry module.
        ASSERT_TRUE(geometry);
        EXPECT_EQ(geometry->name(), strings->name());
        // The sizes pin the number of entries in each map, so a rule added to or taken from these
        // tables has to be matched here. They say nothing about which entries are present; the
        // printed and composed tables cover that.
        EXPECT_EQ(strings->composingMap().size(), 4u);
        EXPECT_EQ(strings->unparsingMap().size(), 5u);
        EXPECT_TRUE(strings->pruningMap().empty());
    }
}

// The interpolation of round(count): a double quote, a backslash,
// "(round(count))" and a double quote, nothing escaped.
TEST(DGModuleStringsSwift, WorkedExamplesAndEdgeCasesInBothVersions)
{
    // One set of expected texts serves both versions, so a difference between the Swift 3 and
    // Swift 4 output fails the table.
    for (std::int64_t version : {30000, 40000}) {
        SCOPED_TRACE(version);
        // The texts are the joint result of the loaded modules, not of the strings module alone.
        // The parentheses in round(x + 1) belong to the call, so the sum needs no second pair. A
        // join in front of .characters.count does get one: without it, a + b.characters.count
        // would take the length of b alone.
        expectPrinted(ModuleRun::everyModule(swiftStringsConfiguration(version), {DGModuleTestSwiftNeighbours()}), {
            // The worked examples.
            {"1 texts unequal: the math module's !=", R"x(IsNotEqual(type: 3, left: "title", right: String(content: "Untitled")))x",
             "title != \"Untitled\""},
            {"2 texts joined", R"x(Concatenate(left: "name", right: String(content: " copy")))x", "name + \" copy\""},
            {"3 the text of a number", R"x(StringFromNumber(number: "count"))x", "\"\\(round(count))\""},
            {"4 a length, the modern name in Swift 3 too", R"x(AccessLength(expression: "name"))x", "CGFloat(name.characters.count)"},
            {"5 a range with labels", "Range(location: 0, length: 5)", "NSRange(location: 0, length: 5)"},
            {"6 an underline style", "UnderlineStyleThick()", "NSUnderlineStyle.styleThick.rawValue"},
            // The table's other rows and the edge cases.
            {"texts equal", R"x(IsEqual(type: 3, left: "a", right: "b"))x", "a == b"},
            {"numbers equal print the same", R"x(IsEqual(type: 2, left: "a", right: "b"))x", "a == b"},
            {"the other underline styles: first letter lowered only",
             "[UnderlineStyleNone(), \", \", UnderlineStyleSingle(), \", \", UnderlineStyleDouble()]",
             "NSUnderlineStyle.styleNone.rawValue, NSUnderlineStyle.styleSingle.rawValue, NSUnderlineStyle.styleDouble.rawValue"},
            {"a chain of joins without parentheses", R"x(Concatenate(left: Concatenate(left: "a", right: "b"), right: "c"))x", "a + b + c"},
            {"a join on the right: joining is associative", R"x(Concatenate(left: "a", right: Concatenate(left: "b", right: "c")))x",
             "a + b + c"},
            {"the number's expression whole inside round", R"x(StringFromNumber(number: Plus(left: "x", right: 1)))x",
             "\"\\(round(x + 1))\""},
            {"a literal with quotes in a join is escaped, the interpolation is not",
             R"x(Concatenate(left: String(content: "say \"hi\" "), right: StringFromNumber(number: "n")))x",
             "\"say \\\"hi\\\" \" + \"\\(round(n))\""},
            // An operation is enclosed before the property.
            {"the length of a join", R"x(AccessLength(expression: Concatenate(left: "a", right: "b")))x", "CGFloat((a + b).characters.count)"},
            {"the length of a choice", R"x(AccessLength(expression: Branch(condition: "c", true: "a", false: "b")))x",
             "CGFloat((c ? a : b).characters.count)"},
            {"the length of a default", R"x(AccessLength(expression: Elvis(left: "a", right: "b")))x", "CGFloat((a ?? b).characters.count)"},
            {"the length of a cast", R"x(AccessLength(expression: Cast(type: TypeString(), expression: "object")))x",
             "CGFloat((object as! String).characters.count)"},
            {"a literal needs no parentheses", R"x(AccessLength(expression: String(content: "ab")))x", "CGFloat(\"ab\".characters.count)"},
            {"a range of expressions", R"x(Range(location: Plus(left: "i", right: 1), length: AccessLength(expression: "name")))x",
             "NSRange(location: i + 1, length: CGFloat(name.characters.count))"},
        });
    }
}

// Looks at the trees between the steps instead of the final text, which shows how much of a
// printed form is this module's own work.
TEST(DGModuleStringsSwift, ComposedForms)
{
    // With one module loaded, CastToNumber and Aged remain visible in the tree, where the full set
    // would go on to print CGFloat(name.characters.count).
    const ModuleRun alone =
        ModuleRun::withModules({QStringLiteral("DGModule_Strings_Swift")}, {}, swiftStringsConfiguration(40000));
    const struct {
        const char* what;
        const char* input;
        const char* composed;
    } cases[] = {
        {"join", R"x(Concatenate(left: "a", right: "b"))x", R"x(Plus(left: "a", right: "b"))x"},
        {"the interpolation rewritten at once",
         R"x(StringFromNumber(number: "count"))x", R"x(["\"", ["\\", Parentheses(expression: Round(value: "count"))], "\""])x"},
        {"the length keeps its older name as the legacy form", R"x(AccessLength(expression: "name"))x",
         R"x(CastToNumber(expression: AccessProperty(receiver: "name", property: Aged(legacy: "length", modern: "characters.count"))))x"},
        {"comparisons of texts untouched", R"x(IsNotEqual(type: 3, left: "a", right: "b"))x", R"x(IsNotEqual(type: 3, left: "a", right: "b"))x"},
        {"ranges and styles wait for unparsing", R"x([Range(location: 0, length: 1), UnderlineStyleNone()])x",
         R"x([Range(location: 0, length: 1), UnderlineStyleNone()])x"},
    };
    for (const auto& c : cases) {
        const DGTreeRef composed = alone.compose(ruleTree(QString::fromUtf8(c.input)));
        // The comparison is between trees, since the expected form is parsed by the same function
        // as the input. The actual tree goes into the message, because a failed equality alone
        // would not show what differs.
        EXPECT_TRUE(DGTree::equal(composed, ruleTree(QString::fromUtf8(c.composed)))) << c.what << "\ngave: " << swiftStringsTreeText(composed);
    }
    // StyleSingle keeps its capital in the node produced here. The lowered styleSingle of the
    // printed table comes from the other modules loaded there.
    const DGTreeRef style = alone.unparse(ruleTree(QStringLiteral("UnderlineStyleSingle()")));
    EXPECT_TRUE(DGTree::equal(style, ruleTree(QStringLiteral(R"x(RawEnumValue(enum: TypeUnderlineStyle(), case: "StyleSingle"))x"))))
        << swiftStringsTreeText(style);
}

// An incomplete node must come through whole, not half rewritten: a Concatenate with a left but no
// right may not turn into a Plus with one operand.
TEST(DGModuleStringsSwift, NodeWithoutRequiredChildIsLeft)
{
    // The captured lines are not examined, so this test makes no statement on whether an
    // incomplete node is reported.
    testsupport::LogCapture log;
    const ModuleRun alone =
        ModuleRun::withModules({QStringLiteral("DGModule_Strings_Swift")}, {}, swiftStringsConfiguration(40000));
    for (const char* input : {R"x(Concatenate(left: "a"))x", "StringFromNumber()", "AccessLength()", "Range(location: 0)",
                              "StringInterpolation()"}) {
        const DGTreeRef inputTree = ruleTree(QString::fromUtf8(input));
        // Both steps have to run, because the rules are split between them: a join would be
        // rewritten while composing, a range while unparsing.
        const DGTreeRef unparsed = alone.composeAndUnparse(inputTree);
        EXPECT_TRUE(DGTree::equal(unparsed, inputTree)) << input << "\ngave: " << swiftStringsTreeText(unparsed);
    }
}

} // namespace
} // namespace swiftstringstest
