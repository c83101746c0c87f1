// Code: Methods: the worked calls, the printed forms of methods, calls and
// message sends in Objective-C and in Swift, and the composing of methods,
// prefixes and positional arguments.
#include "rulegraft/modules/ModuleRun.h"

#include "rulegraft/modules/DGRuleFile.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

namespace {

// Stand-ins for what other modules do with the nodes this one builds: the
// language methods modules' single-argument calls and message sends, in the
// forms those give.
const char* const kMethodsStandIns = R"x(
unparsing map:
- CallFunction(name: $name, argument: $argument) -> CallFunction(name: $name, arguments: [$argument])
- CallMethod(receiver: $receiver, name: $name) -> T"send $receiver $name"
)x";

// Overrides the unparsing map alone, so composing is untouched: the composing test still sees
// CallMethod as a node, while printing turns receiver "r" and name "n" into "send r n". The first
// rule wraps a lone argument in a list, which gives the call the form that the methods module
// prints.
class MethodsStandInsModule : public DGModule {
public:
    QString name() const override { return QStringLiteral("Test: Methods Stand-ins"); }
    // Loads for any configuration, since the same rules serve the Objective-C and the Swift runs.
    bool shouldLoad() const override { return true; }
    DGModuleMap unparsingMap() const override { return file().map(DGRulePhase::Unparsing); }

private:
    static const DGRuleFile& file()
    {
        // Parsed on the first call and kept for the rest of the process, so the reference returned
        // below stays valid for every module object that asks for the map.
        static const std::shared_ptr<const DGRuleFile> parsed =
            DGRuleFile::parse(QStringLiteral("MethodsStandIns.rules"), QString::fromUtf8(kMethodsStandIns));
        // Checked on each call, not just at the parse, so each test that reads the map reports
        // broken rules. It has to be an EXPECT, because a fatal assertion can only be used in a
        // function that returns void.
        EXPECT_TRUE(parsed->isValid()) << parsed->error().toStdString();
        return *parsed;
    }
};

// Makes a new configuration for each call, so a test can't change the settings of another.
DGConfigurationPtr methodsConfiguration(DGConfiguration::Language language)
{
    const DGConfigurationPtr configuration = DGConfiguration::create();
    configuration->setLanguage(language);
    // The printed methods rely on this: they expect "I", a line break and then the opening brace
    // on a line of its own.
    configuration->setPrefersScopeOnNewLine(true);
    return configuration;
}

// The shared module with the language's structure module and the general
// flow module, which resolves the conditional line breaks it leaves.
ModuleRun methodsRun(DGConfiguration::Language language)
{
    // Only Swift gets the Swift structure module; any other language falls to the Objective-C one.
    // The choice decides how a statement ends, which is the difference between the two columns of
    // expected text below.
    const QString structure = language == DGConfiguration::LanguageSwift ? QStringLiteral("DGModule_Swift_Structure")
                                                                         : QStringLiteral("DGModule_ObjectiveC_Structure");
    return ModuleRun::withModules({QStringLiteral("DGModule_Code_Structure"), structure, QStringLiteral("DGModule_Code_Methods"),
                                   QStringLiteral("DGModule_General_Flow")},
                                  {std::make_shared<MethodsStandInsModule>()}, methodsConfiguration(language));
}

// For failure messages, where the composed tree can be null because a rule deleted it.
std::string methodsTreeText(const DGTree* tree) { return tree ? tree->description().toStdString() : std::string("(none)"); }

// The input is rule text for one tree. Both expected texts leave out the line break that the loop
// puts before input and output alike.
struct MethodsPrintCase {
    const char* what;
    const char* input;
    const char* objectiveC;
    const char* swift; // none: the same as in Objective-C
};

// Prints each case in both languages. They differ where a statement ends: Objective-C writes "x;"
// and "I;" where Swift writes "x" and "I". Calls and their arguments print the same in both, so
// those cases give no Swift text.
TEST(DGModuleCodeMethods, PrintedForms)
{
    // The first two arguments share a line and the other three ask for new ones. The comma after
    // "gradient" must therefore be followed directly by the line break, with no blank between. The
    // names start, end and options are given to show that they don't reach the text.
    const char* gradient = R"x(CallFunction(name: "CGContextDrawLinearGradient", arguments: [
        ArgumentValue(argument: Argument(value: "context")), ArgumentValue(argument: Argument(value: "gradient")),
        ArgumentValue(argument: Argument(isOnNewLine: true, name: "start", value: "startPoint")),
        ArgumentValue(argument: Argument(isOnNewLine: true, name: "end", value: "endPoint")),
        ArgumentValue(argument: Argument(isOnNewLine: true, name: "options", value: "options"))]))x";
    // The inner call is itself an argument on a new line, so its own new line starts from the
    // deeper level: g stands at 4 blanks and c at 8.
    const char* nested = R"x(CallFunction(name: "f", arguments: [ArgumentValue(argument: Argument(value: "a")),
        ArgumentValue(argument: Argument(isOnNewLine: true, value: CallFunction(name: "g", arguments: [
            ArgumentValue(argument: Argument(value: "b")), ArgumentValue(argument: Argument(isOnNewLine: true, value: "c"))])))]))x";
    const MethodsPrintCase cases[] = {
        {"worked: arguments on new lines, no blank before a line end", gradient,
         "CGContextDrawLinearGradient(context, gradient,\n    startPoint,\n    endPoint,\n    options)", nullptr},
        {"worked: a call laid out by lines",
         R"x(MultilineCallFunction(name: "CGRectMake", prefix: NewLine(), lines: [["x"], ["y"], ["width", "height"]]))x",
         "CGRectMake(\n    x,\n    y,\n    width, height)", nullptr},
        {"lines without a prefix", R"x(MultilineCallFunction(name: "f", lines: [["a"], ["b"]]))x", "f(a,\n    b)", nullptr},
        {"no arguments", R"x([CallFunction(name: "f"), " ", CallFunction(name: "g", arguments: [])])x", "f() g()", nullptr},
        {"one argument tree", R"x(CallFunction(name: "f", arguments: "x"))x", "f(x)", nullptr},
        {"two arguments, a name made of pieces", R"x(CallFunction(name: ["CG", "RectStandardize"], arguments: ["a", "b"]))x",
         "CGRectStandardize(a, b)", nullptr},
        {"a first argument on its own line",
         R"x(CallFunction(name: "f", arguments: [ArgumentValue(argument: Argument(isOnNewLine: true, value: "a"))]))x", "f(\n    a)",
         nullptr},
        {"a call nested in an argument on a new line goes one step further", nested, "f(a,\n    g(b,\n        c))", nullptr},
        {"the argument's name never prints", R"x(ArgumentValue(argument: Argument(name: "start", value: "p", isOnNewLine: false)))x",
         "p", nullptr},
        {"a method with a body", R"x(Method(interface: "I", implementation: Statement(content: "x")))x", "I\n{\n    x;\n}\n",
         "I\n{\n    x\n}\n"},
        {"a method with an empty body is a declaration", R"x([Method(interface: "I", implementation: []), Method(interface: "J")])x",
         "I;\nJ;\n", "I\nJ\n"},
        {"an inline method stays on one line",
         R"x(InlineMethod(interface: "I", implementation: [Statement(content: "x"), Statement(content: "y")]))x", "I { x; y; }\n",
         "I { x y }\n"},
        {"a message-send statement", R"x(CallMethodStatement(receiver: "r", name: "n"))x", "send r n;\n", "send r n\n"},
    };
    // The printer keeps the blanks that end a text's first line, so each
    // case follows a line break, as calls do in a body.
    for (DGConfiguration::Language language : {DGConfiguration::LanguageObjectiveC, DGConfiguration::LanguageSwift}) {
        const bool swift = language == DGConfiguration::LanguageSwift;
        const ModuleRun run = methodsRun(language);
        for (const MethodsPrintCase& c : cases) {
            // A case without Swift text falls back to the Objective-C one, so a null here is a
            // claim that both languages agree, not a skipped check.
            const std::string expected = std::string("\n") + (swift && c.swift ? c.swift : c.objectiveC);
            // The NewLine node produces the line break that the expected text starts with; the two
            // have to change together.
            const QString input = QStringLiteral("[NewLine(), %1]").arg(QString::fromUtf8(c.input));
            EXPECT_EQ(run.print(ruleTree(input)).toStdString(), expected) << c.what << (swift ? " (Swift)" : "");
        }
    }
}

// Runs the composing step only, so Statement, Scope and InlineScope are still nodes in the
// results. Deletions are tested inside a list, where ["a", Method(), "b"] must become ["a", "b"]
// with no empty element left behind. Nodes that lack a needed child must come back as they were,
// which keeps them visible to later rules.
TEST(DGModuleCodeMethods, Composing)
{
    // One language is enough here, as the expected trees hold neither semicolons nor other printed
    // marks.
    const ModuleRun run = methodsRun(DGConfiguration::LanguageObjectiveC);
    // Two results are easy to misread. An implementation of [[]] counts as empty, so that method
    // becomes a Statement and gets no Scope. An argument without isOnNewLine gives the list ["p"],
    // not the bare text "p".
    const struct {
        const char* what;
        const char* input;
        const char* composed;
    } cases[] = {
        {"a message send keeps the children it has",
         R"x(CallMethodStatement(receiver: "r", name: "n", joiner: "With", argument: "a"))x",
         R"x(Statement(content: CallMethod(receiver: "r", name: "n", joiner: "With", argument: "a")))x"},
        {"a message send with every child",
         R"x(CallMethodStatement(receiver: "r", name: "n", joiner: "j", isAttached: false, argument: "a", arguments: ["b"]))x",
         R"x(Statement(content: CallMethod(receiver: "r", name: "n", joiner: "j", isAttached: false, argument: "a", arguments: ["b"])))x"},
        {"a message send without a name stays", R"x(CallMethodStatement(receiver: "r"))x", R"x(CallMethodStatement(receiver: "r"))x"},
        {"a method with neither child is deleted", R"x(["a", Method(), "b"])x", R"x(["a", "b"])x"},
        {"a method with a body but no interface stays", R"x(Method(implementation: "S"))x", R"x(Method(implementation: "S"))x"},
        {"a method with a body", R"x(Method(interface: "I", implementation: "S"))x", R"x(["I", Scope(content: "S"), NewLine()])x"},
        {"a method without a body", R"x(Method(interface: "I", implementation: [[]]))x", R"x(Statement(content: "I"))x"},
        {"an inline method", R"x(InlineMethod(interface: "I", implementation: "S"))x", R"x(["I", InlineScope(content: "S")])x"},
        {"the instance prefix", R"x(MethodPrefix(isInstance: true))x", "InstanceMethodPrefix()"},
        {"the class prefix", R"x(MethodPrefix(isInstance: false))x", "ClassMethodPrefix()"},
        {"any other prefix is deleted", R"x(["a", MethodPrefix(isInstance: "yes"), MethodPrefix(isInstance: null), "b"])x",
         R"x(["a", "b"])x"},
        {"a prefix without isInstance stays", R"x(MethodPrefix())x", R"x(MethodPrefix())x"},
        {"an argument on a new line", R"x(ArgumentValue(argument: Argument(name: "n", type: "t", value: "p", isOnNewLine: true)))x",
         R"x([NewLine(), "p"])x"},
        {"an argument without isOnNewLine", R"x(ArgumentValue(argument: Argument(value: "p")))x", R"x(["p"])x"},
        {"an argument without a value stays", R"x(ArgumentValue(argument: Argument(name: "n")))x",
         R"x(ArgumentValue(argument: Argument(name: "n")))x"},
    };
    for (const auto& c : cases) {
        const DGTreeRef composed = run.compose(ruleTree(QString::fromUtf8(c.input)));
        // Compares the trees by structure, with the expected side parsed from the same rule
        // notation as the input.
        EXPECT_TRUE(DGTree::equal(composed, ruleTree(QString::fromUtf8(c.composed)))) << c.what << "\ngave: " << methodsTreeText(composed);
    }
}

// The run holds the one module and none of the test's own rules, so a call that matches nothing
// has no other way to be rewritten.
TEST(DGModuleCodeMethods, CallsTheRulesLeave)
{
    // Without the methods module's rewriting, a call with a single argument
    // child is not this module's: it stays for the language to print.
    const ModuleRun run = ModuleRun::withModules({QStringLiteral("DGModule_Code_Methods")}, {},
                                                 methodsConfiguration(DGConfiguration::LanguageSwift));
    // The other three inputs are near misses: a call with both argument and arguments, one with
    // arguments but no name, and a multi-line call without its lines.
    for (const char* input : {R"x(CallFunction(name: "f", argument: "a"))x", R"x(CallFunction(name: "f", argument: "a", arguments: ["b"]))x",
                              R"x(CallFunction(arguments: ["b"]))x", R"x(MultilineCallFunction(name: "f"))x"}) {
        const DGTreeRef tree = ruleTree(QString::fromUtf8(input));
        // An equal tree means that no rule applied, neither to the call nor to anything inside it.
        EXPECT_TRUE(DGTree::equal(run.unparse(tree), tree)) << input;
    }
}

TEST(DGModuleCodeMethods, LoadingAndMaps)
{
    // Asks for the modules that a configuration of this language would load by itself, instead of
    // naming them as the other tests do, and so exercises the module's own decision to load.
    const auto loads = [](DGConfiguration::Language language) {
        for (const DGModulePtr& module : DGModule::modulesForConfiguration(methodsConfiguration(language))) {
            // The class name is the identifier that withModules takes; it is not the readable
            // name() checked further down.
            if (module->className() == u"DGModule_Code_Methods")
                return true;
        }
        return false;
    };
    EXPECT_TRUE(loads(DGConfiguration::LanguageObjectiveC));
    EXPECT_TRUE(loads(DGConfiguration::LanguageSwift));
    // Java and an unset language must both be refused, so the module can't load by default when no
    // language was chosen.
    EXPECT_FALSE(loads(DGConfiguration::LanguageJava));
    EXPECT_FALSE(loads(DGConfiguration::LanguageUnknown));

    const ModuleRun run = ModuleRun::withModules({QStringLiteral("DGModule_Code_Methods")}, {},
                                                 methodsConfiguration(DGConfiguration::LanguageObjectiveC));
    // Fatal, because the next line reads the first element and would go out of bounds on an empty
    // list.
    ASSERT_EQ(run.modules().size(), 1u);
    const DGModulePtr& module = run.modules()[0];
    EXPECT_EQ(module->name(), QStringLiteral("Code: Methods"));
    // The counts are exact: a rule added to or removed from either map has to be matched here. The
    // checks after them hold the module to its two maps, with no separate rules and no cleanup.
    EXPECT_EQ(module->composingMap().size(), 7u);
    EXPECT_EQ(module->unparsingMap().size(), 2u);
    EXPECT_TRUE(module->composingRules().isEmpty());
    EXPECT_TRUE(module->unparsingRules().isEmpty());
    EXPECT_TRUE(module->composingCleanup().isEmpty());
}

} // namespace
