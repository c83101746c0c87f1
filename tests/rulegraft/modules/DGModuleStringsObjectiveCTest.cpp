// Strings: Objective-C: the worked examples and the edge cases as one
// table printed by the Objective-C family (default settings: no blank after
// a selector's colon), the composed forms the module hands to its
// neighbours, nodes without a required child left alone, and the module's
// identity.
#include "rulegraft/modules/ModuleRun.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

// Names of this file only (test files are compiled in batches).
namespace objcstringstest {
namespace {

// The colon test switches a setting on the configuration it gets from here before building a run
// with it, so each call has to hand out its own object; a shared one would carry that setting into
// the tables that expect no blank after the colon.
DGConfigurationPtr objcStringsConfiguration()
{
    const DGConfigurationPtr configuration = DGConfiguration::create();
    configuration->setLanguage(DGConfiguration::LanguageObjectiveC);
    configuration->setFramework(DGConfiguration::FrameworkUIKit);
    return configuration;
}

// Every module that loads for Objective-C, and the framework names and the
// Foundation strings module's format message of the kit's stand-in.
ModuleRun objcStringsRun()
{
    // The full set is needed because the printed table also checks text that belongs to
    // neighbours, such as CGRectEqualToRect(a, b) for a rectangle type or a plain a == b for
    // numbers. Tests that look at this module's own output use withModules instead.
    return ModuleRun::everyModule(objcStringsConfiguration(), {DGModuleTestObjectiveCNeighbours()});
}

// Used in failure messages, where the tree may be null; the fallback text keeps the message
// printable without dereferencing it.
std::string objcStringsTreeText(const DGTree* tree) { return tree ? tree->description().toStdString() : std::string("(none)"); }

TEST(DGModuleStringsObjectiveC, NameAndLoading)
{
    // The first pair is spelled out because the list's element type is deduced from it; the bare
    // braces after it give the compiler nothing to deduce from.
    for (const auto& [target, loads] : {std::pair<std::uint64_t, bool>{1, true}, {2, true}, {4, false}, {256, false}}) {
        // Declared inside the loop so that a module found for one target can't count as found for
        // the next.
        DGModulePtr found;
        for (const DGModulePtr& module : DGModule::modulesForConfiguration(DGConfiguration::configurationForTarget(target)))
            if (module->className() == u"DGModule_Strings_ObjectiveC")
                found = module;
        // The target is streamed because the comparison alone would only report true against
        // false, not which row failed.
        EXPECT_EQ(bool(found), loads) << target;
        // For targets 4 and 256 the pointer is expected to be null, and a failed EXPECT doesn't
        // end the test, so the checks on the module need this guard.
        if (found) {
            EXPECT_EQ(found->name(), QStringLiteral("Strings: Objective-C"));
            // The four of the text nodes and the enclosing of a length's
            // operation.
            EXPECT_EQ(found->composingMap().size(), 5u);
            // The length, the range and the four underline styles, which stay as they are through
            // composing. A new rule in the module changes this count or the one above.
            EXPECT_EQ(found->unparsingMap().size(), 6u);
            EXPECT_TRUE(found->pruningMap().empty());
        }
    }
}

// Each row holds a label, the input tree as text and the exact source expected. Type 3 selects
// text comparison: with it, a and b give [a isEqualToString:b], while type 2, a type node of
// another kind, the string "3" or no type at all must not.
TEST(DGModuleStringsObjectiveC, WorkedExamplesAndEdgeCases)
{
    // Several rows guard operator binding. Without its parentheses, (NSString *)object.length
    // would cast the length, because the property access binds tighter than the cast; a message in
    // brackets needs none, even after !. In the last row the divisor is printed as 2.0 since
    // length is an integer: for a length of 5, dividing by 2 would give 2 instead of 2.5.
    expectPrinted(objcStringsRun(), {
        // The worked examples.
        {"1 texts unequal: no parentheses after !", R"x(IsNotEqual(type: 3, left: "title", right: String(content: "Untitled")))x",
         "![title isEqualToString:@\"Untitled\"]"},
        {"2 texts joined", R"x(Concatenate(left: "name", right: String(content: " copy")))x", "[name stringByAppendingString:@\" copy\"]"},
        {"3 the text of a number", R"x(StringFromNumber(number: "count"))x", "[NSString stringWithFormat:@\"%.f\", round(count)]"},
        {"4 a length", R"x(AccessLength(expression: "name"))x", "name.length"},
        {"5 a range", "Range(location: 0, length: 5)", "NSMakeRange(0, 5)"},
        {"6 an underline style", "UnderlineStyleThick()", "NSUnderlineStyleThick"},
        // The table's other rows.
        {"texts equal", R"x(IsEqual(type: 3, left: "a", right: "b"))x", "[a isEqualToString:b]"},
        {"the other underline styles", "[UnderlineStyleNone(), \" \", UnderlineStyleSingle(), \" \", UnderlineStyleDouble()]",
         "NSUnderlineStyleNone NSUnderlineStyleSingle NSUnderlineStyleDouble"},
        // Comparisons of any other type are not this module's.
        {"numbers compared (type 2)", R"x(IsEqual(type: 2, left: "a", right: "b"))x", "a == b"},
        {"numbers unequal (type 2)", R"x(IsNotEqual(type: 2, left: "a", right: "b"))x", "a != b"},
        {"a type node: the geometry module's", R"x(IsEqual(type: TypeRectangle(), left: "a", right: "b"))x", "CGRectEqualToRect(a, b)"},
        {"the number type node", R"x(IsEqual(type: TypeNumber(), left: "a", right: "b"))x", "a == b"},
        {"no type", R"x(IsEqual(left: "a", right: "b"))x", "a == b"},
        {"a text type given as a string is no type code", R"x(IsEqual(type: "3", left: "a", right: "b"))x", "a == b"},
        // Composition with other nodes.
        {"a chain of joins", R"x(Concatenate(left: Concatenate(left: "a", right: "b"), right: "c"))x",
         "[[a stringByAppendingString:b] stringByAppendingString:c]"},
        {"a join of a join on the right", R"x(Concatenate(left: "a", right: Concatenate(left: "b", right: "c")))x",
         "[a stringByAppendingString:[b stringByAppendingString:c]]"},
        {"the number's expression whole inside round", R"x(StringFromNumber(number: Plus(left: "x", right: 1)))x",
         "[NSString stringWithFormat:@\"%.f\", round(x + 1)]"},
        {"the length of a message", R"x(AccessLength(expression: Concatenate(left: "a", right: "b")))x", "[a stringByAppendingString:b].length"},
        // A choice, a default or a cast is enclosed before the property.
        {"the length of a cast", R"x(AccessLength(expression: Cast(type: TypeString(), expression: "object")))x", "((NSString *)object).length"},
        {"the length of a choice", R"x(AccessLength(expression: Branch(condition: "c", true: "a", false: "b")))x", "(c ? a : b).length"},
        {"the length of a default", R"x(AccessLength(expression: Elvis(left: "a", right: "b")))x", "(a ?: b).length"},
        {"texts unequal inside a conjunction", R"x(And(left: "ok", right: IsNotEqual(type: 3, left: "a", right: "b")))x",
         "ok && ![a isEqualToString:b]"},
        {"the text of a number compared", R"x(IsEqual(type: 3, left: StringFromNumber(number: "n"), right: String(content: "1")))x",
         "[[NSString stringWithFormat:@\"%.f\", round(n)] isEqualToString:@\"1\"]"},
        {"a range of expressions", R"x(Range(location: Plus(left: "i", right: 1), length: AccessLength(expression: "name")))x",
         "NSMakeRange(i + 1, name.length)"},
        {"a length divided stays floating", R"x(Divide(left: AccessLength(expression: "title"), right: 2))x", "title.length / 2.0"},
    });
}

TEST(DGModuleStringsObjectiveC, SpaceAfterTheColonFollowsTheSetting)
{
    const DGConfigurationPtr configuration = objcStringsConfiguration();
    configuration->setPrefersSpacesAfterMethodArguments(true);
    expectPrinted(ModuleRun::everyModule(configuration, {DGModuleTestObjectiveCNeighbours()}), {
        {"inequality", R"x(IsNotEqual(type: 3, left: "title", right: String(content: "Untitled")))x",
         "![title isEqualToString: @\"Untitled\"]"},
        {"the text of a number", R"x(StringFromNumber(number: "count"))x", "[NSString stringWithFormat: @\"%.f\", round(count)]"},
    });
}

// What the module hands on: the inequality rewritten twice into the
// negated message, the number's text as the format node of the Foundation
// strings module (its format a plain text, its arguments one element).
TEST(DGModuleStringsObjectiveC, ComposedForms)
{
    // With no neighbours loaded, nodes such as Not, Round and StringWithFormat stay visible as
    // handed over instead of being turned into source text.
    const ModuleRun alone = ModuleRun::withModules({QStringLiteral("DGModule_Strings_ObjectiveC")}, {}, objcStringsConfiguration());
    // The selector is kept in pieces: isEqual, the joiner To and the argument name string print as
    // isEqualToString:, and stringByAppending with string, without a joiner, as
    // stringByAppendingString:.
    const struct {
        const char* what;
        const char* input;
        const char* composed;
    } cases[] = {
        {"inequality", R"x(IsNotEqual(type: 3, left: "title", right: String(content: "Untitled")))x",
         R"x(Not(value: CallMethod(receiver: "title", name: "isEqual", joiner: "To", argument: MethodArgument(name: "string", value: String(content: "Untitled")))))x"},
        {"join", R"x(Concatenate(left: "name", right: "suffix"))x",
         R"x(CallMethod(receiver: "name", name: "stringByAppending", argument: MethodArgument(name: "string", value: "suffix")))x"},
        {"number's text", R"x(StringFromNumber(number: "count"))x", R"x(StringWithFormat(format: "%.f", arguments: [Round(value: "count")]))x"},
        {"lengths, ranges and styles wait for unparsing", R"x([AccessLength(expression: "n"), Range(location: 0, length: 1), UnderlineStyleNone()])x",
         R"x([AccessLength(expression: "n"), Range(location: 0, length: 1), UnderlineStyleNone()])x"},
        {"a number comparison untouched", R"x(IsNotEqual(type: 2, left: "a", right: "b"))x", R"x(IsNotEqual(type: 2, left: "a", right: "b"))x"},
    };
    for (const auto& c : cases) {
        const DGTreeRef composed = alone.compose(ruleTree(QString::fromUtf8(c.input)));
        // Both sides are compared as trees, so the expected form has to match in its nodes and
        // children, not in the layout of its text.
        EXPECT_TRUE(DGTree::equal(composed, ruleTree(QString::fromUtf8(c.composed)))) << c.what << "\ngave: " << objcStringsTreeText(composed);
    }
    // Only the unparsing pass runs here, which shows that Range becomes a function call without
    // any composing before it.
    const DGTreeRef range = alone.unparse(ruleTree(QStringLiteral("Range(location: 0, length: 5)")));
    EXPECT_TRUE(DGTree::equal(range, ruleTree(QStringLiteral(R"x(CallFunction(name: "NSMakeRange", arguments: [0, 5]))x"))))
        << objcStringsTreeText(range);
}

TEST(DGModuleStringsObjectiveC, NodeWithoutRequiredChildIsLeft)
{
    // Declared ahead of the run so that it stays alive while the modules are loaded and all the
    // incomplete nodes are processed.
    testsupport::LogCapture log;
    const ModuleRun alone = ModuleRun::withModules({QStringLiteral("DGModule_Strings_ObjectiveC")}, {}, objcStringsConfiguration());
    // Each input lacks exactly one child that its rule needs, except that none is a partial
    // success: Range(location: 0) must not gain a length of 0, and the inequality must not stop
    // halfway as a negated equality.
    for (const char* input : {R"x(IsEqual(type: 3, right: "b"))x", R"x(IsNotEqual(type: 3, left: "a"))x", R"x(Concatenate(left: "a"))x",
                              "StringFromNumber()", "AccessLength()", "Range(location: 0)"}) {
        const DGTreeRef inputTree = ruleTree(QString::fromUtf8(input));
        // Both passes are needed, because the text nodes are rewritten in composing while the
        // length and the range wait for unparsing.
        const DGTreeRef unparsed = alone.composeAndUnparse(inputTree);
        EXPECT_TRUE(DGTree::equal(unparsed, inputTree)) << input << "\ngave: " << objcStringsTreeText(unparsed);
    }
}

} // namespace
} // namespace objcstringstest
