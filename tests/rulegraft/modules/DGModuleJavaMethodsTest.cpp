// Code: Methods (Java): method headers with their annotation, modifiers,
// return type and argument list, methods as a header and a block, and call
// statements, as a Java processor prints them; the composed trees of the
// edge cases and the argument list's handling of arguments it cannot
// declare.
#include "rulegraft/modules/ModuleRun.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

namespace {

// Feeds rule trees, written as text, to the Java method rules and compares what comes back. The
// printing tests pass the run built here to expectPrinted, so nested types, rectangles and
// statements come out as finished Java. The composing test loads DGModule_Code_Methods_Java alone
// and compares trees instead of text. The last test captures the log around the printing and
// counts the messages about arguments left out.
ModuleRun javaMethodsRun() { return ModuleRun::everyModule(javaTestConfiguration()); }

// A null tree gives "(none)", so a failure message can be built without dereferencing it.
std::string methodsJavaText(const DGTree* tree) { return tree ? tree->description().toStdString() : std::string("(none)"); }

// This is a macro because the rows paste it between string literals, which the compiler then joins
// into one. It has to stand outside the quotes, since inside a raw literal the name would be plain
// text.
#define ARGUMENT_A R"x(MethodArgument{type: TypeNumber{}, identifier: "a"})x"

TEST(DGModuleJavaMethods, NameAndLoading)
{
    const ModuleRun run = ModuleRun::withModules({QStringLiteral("DGModule_Code_Methods_Java")}, {}, javaTestConfiguration());
    // A wrong size has to end the test here, since the next line reads the first module unchecked.
    ASSERT_EQ(run.modules().size(), 1u);
    EXPECT_EQ(run.modules()[0]->name(), QStringLiteral("Code: Methods (Java)"));
    for (const auto& [target, loads] : {std::pair<std::uint64_t, bool>{256, true}, {512, false}, {1, false}, {64, false}}) {
        bool found = false;
        for (const DGModulePtr& module : DGModule::modulesForConfiguration(DGConfiguration::configurationForTarget(target)))
            found = found || module->className() == u"DGModule_Code_Methods_Java";
        // Comparing with loads catches a module missing for 256 as well as one that turns up for
        // another target.
        EXPECT_EQ(found, loads) << target;
    }
}

TEST(DGModuleJavaMethods, PrintedForms)
{
    // Each MethodInterface here sets isInstance: false prints "static", true prints nothing.
    // isPrivate has three outcomes: "private" for true, "public" for false and no word when the
    // key is missing. The joiner and an argument's value leave no trace in the header. In the
    // rectangle row width and height become edges: x 1 + 3 gives 4f, y 2 + 4 gives 6f.
    expectPrinted(javaMethodsRun(), {
        {"annotation, modifiers, type, name, two arguments",
         R"x(MethodInterface{isOverride: true, isPrivate: false, isInstance: false, type: TypeNumber{}, name: "get", joiner: "With", arguments: [MethodArgument{type: TypeNumber{}, identifier: "a", value: 1}, MethodArgument{type: TypeInteger{}, identifier: "b", isRootFrame: false}]})x",
         "@Override\npublic static float get(float a, int b)"},
        {"an instance method without annotation or modifier",
         R"x(MethodInterface{isOverride: false, isInstance: true, type: TypeNone{}, name: "f"})x", "void f()"},
        {"private", R"x(MethodInterface{isPrivate: true, isInstance: true, name: "f"})x", "private f()"},
        {"a name in parts", R"x(MethodInterface{isInstance: true, type: TypeNone{}, name: ["draw", "Star"]})x", "void drawStar()"},
        {"a single argument", "MethodInterface{isInstance: true, name: \"f\", argument: " ARGUMENT_A "}", "f(float a)"},
        {"arguments win over a single argument, even empty",
         "MethodInterface{isInstance: true, name: \"f\", argument: " ARGUMENT_A ", arguments: []}", "f()"},
        {"one argument node as the arguments", "MethodInterface{isInstance: true, name: \"f\", arguments: " ARGUMENT_A "}", "f(float a)"},
        {"an argument without identifier", R"x(MethodInterface{isInstance: true, name: "f", arguments: [MethodArgument{type: TypeNumber{}}]})x",
         "f(float null)"},
        {"a method", "Method{interface: MethodInterface{isInstance: true, type: TypeNone{}, name: \"f\", arguments: [" ARGUMENT_A "]}, "
                     "implementation: Statement{content: \"a = 1\"}}",
         "void f(float a) {\n    a = 1;\n}\n"},
        {"its body's rectangles in edge form", "Method{interface: MethodInterface{isInstance: true, type: TypeNone{}, name: \"f\"}, "
                                                "implementation: Statement{content: [\"r = \", Rectangle{x: 1, y: 2, width: 3, height: 4}]}}",
         "void f() {\n    r = new RectF(1f, 2f, 4f, 6f);\n}\n"},
        {"a body alone: the block and a line break", R"x(Method{implementation: Statement{content: "x"}})x", " {\n    x;\n}\n"},
        {"neither header nor body: removed", R"x(["a", Method{}, Method{interface: [], implementation: []}, "b"])x", "ab"},
        {"a call statement", R"x(CallMethodStatement{receiver: "Style", name: "drawStar", arguments: ["canvas"]})x", "Style.drawStar(canvas);\n"},
        {"a call statement without arguments", R"x(CallMethodStatement{receiver: "p", name: "reset", joiner: "With", isAttached: true})x",
         "p.reset();\n"},
    });
}

TEST(DGModuleJavaMethods, ComposedTrees)
{
    // Loading this module alone keeps other modules' rules out of the result, so Scope, Statement
    // and CallMethod must come back as nodes.
    const ModuleRun run = ModuleRun::withModules({QStringLiteral("DGModule_Code_Methods_Java")}, {}, javaTestConfiguration());
    // A flag that is present but no boolean, such as 1 or "no", makes its node vanish, while a
    // missing isInstance leaves MethodPrefix{} in place. The call statement keeps receiver, name
    // and arguments and loses joiner, isAttached and the single argument.
    const struct {
        const char* what;
        const char* input;
        const char* composed;
    } cases[] = {
        {"a header without body: the header and an empty block",
         R"x(Method{interface: "h"})x", R"x(["h", ConvertRectangleToJavaRectangle{content: Scope{}}, NewLine{}])x"},
        {"a prefix without isInstance stays", "MethodPrefix{}", "MethodPrefix{}"},
        {"a prefix that is no boolean goes", R"x(["a", MethodPrefix{isInstance: 1}, MethodVisibility{isPrivate: "no"}, MethodOverride{isOverride: 1}])x",
         R"x(["a"])x"},
        {"a call's labels are not carried over",
         R"x(CallMethodStatement{receiver: "r", name: "n", joiner: "With", isAttached: false, argument: "x", arguments: ["y"]})x",
         R"x(Statement{content: CallMethod{receiver: "r", name: "n", arguments: ["y"]}})x"},
        {"a call statement without receiver stays", R"x(CallMethodStatement{name: "n"})x", R"x(CallMethodStatement{name: "n"})x"},
    };
    for (const auto& c : cases) {
        const DGTreeRef composed = run.compose(ruleTree(QString::fromUtf8(c.input)));
        EXPECT_TRUE(DGTree::equal(composed, ruleTree(QString::fromUtf8(c.composed)))) << c.what << "\ngave: " << methodsJavaText(composed);
    }
}

TEST(DGModuleJavaMethods, ArgumentsThatCannotBeDeclaredAreLeftOut)
{
    // A leaf, a node without type and nothing between two arguments: each
    // reported, the list still valid Java.
    testsupport::LogCapture log;
    // The log capture must already exist here, because the messages arise while these rows are
    // printed.
    expectPrinted(javaMethodsRun(), {
        {"leaf and typeless node left out",
         "MethodInterface{isInstance: true, name: \"f\", arguments: [\"x\", " ARGUMENT_A
         ", MethodArgument{identifier: \"b\"}, MethodArgument{type: TypeInteger{}, identifier: \"c\"}]}",
         "f(float a, int c)"},
        {"nothing declarable", R"x(MethodInterface{isInstance: true, name: "f", argument: "x"})x", "f()"},
    });
    int reported = 0;
    for (const QString& line : log.lines)
        reported += line.contains(QStringLiteral("ruleForMethodArgumentsDeclaration")) ? 1 : 0;
    // The first row leaves out the leaf "x" and the argument b, which has no type; the second
    // leaves out its "x". That makes 2 + 1 = 3 messages.
    EXPECT_EQ(reported, 3) << log.lines.join(u'\n').toStdString();
}

#undef ARGUMENT_A

} // namespace
