// Java-C: Variables: declarations, member fields with their modifiers,
// multiple declarations, assignments, the local cache's early return, the
// member refresh idiom, prefixed identifiers and property accesses as a
// Java processor prints them; what composing leaves for other modules.
#include "rulegraft/modules/ModuleRun.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

namespace {

// Loads the neighbouring modules too, because the variables module leaves types, numbers and
// statement ends as nodes that others turn into text. Tests of complete Java text use this run;
// tests of the composed tree load the module alone.
ModuleRun javaVariablesRun() { return ModuleRun::everyModule(javaTestConfiguration()); }

// Null gives "(none)", which keeps the failure message usable when composing returned no tree.
std::string variablesText(const DGTree* tree) { return tree ? tree->description().toStdString() : std::string("(none)"); }

// Checks the display name on a run with one module, then the targets through the lookup that real
// configurations use.
TEST(DGModuleJavaVariables, NameAndLoading)
{
    // Asks for the module by its class name, with no additional modules, so the list can hold
    // nothing but this one.
    const ModuleRun run = ModuleRun::withModules({QStringLiteral("DGModule_Java_Variables")}, {}, javaTestConfiguration());
    // Has to stop the test on failure, since the next line indexes the first module and an empty
    // list has none.
    ASSERT_EQ(run.modules().size(), 1u);
    EXPECT_EQ(run.modules()[0]->name(), QStringLiteral("Java-C: Variables"));
    for (const auto& [target, loads] : {std::pair<std::uint64_t, bool>{256, true}, {512, false}, {1, false}, {64, false}}) {
        // Stays true once a module matched, whatever comes after it in the list.
        bool found = false;
        for (const DGModulePtr& module : DGModule::modulesForConfiguration(DGConfiguration::configurationForTarget(target)))
            found = found || module->className() == u"DGModule_Java_Variables";
        EXPECT_EQ(found, loads) << target;
    }
}

// Checks complete Java text. Statement forms end in ";" and a line break, while expression forms
// such as Assign and PropertyDoesNotEqualParameter end without either, so that they can stand
// inside other code.
TEST(DGModuleJavaVariables, PrintedForms)
{
    // The isPrivate key has three outcomes: true prints "private", false prints "public", and a
    // missing key or a value that is no boolean prints no modifier. For values, the empty sequence
    // counts as absent and gives "float a;", whereas the null leaf is a real value and gives
    // "Paint p = null;". An operator goes directly before the equals sign, so "+" makes "a += 1f"
    // and no operator makes "a = 1f".
    expectPrinted(javaVariablesRun(), {
        {"a declaration with a value", R"x(Declaration{identifier: "a", type: TypeNumber{}, value: 1})x", "float a = 1f;\n"},
        {"without a value", R"x(Declaration{identifier: "a", type: TypeNumber{}})x", "float a;\n"},
        {"an empty value is no value", R"x(Declaration{identifier: "a", type: TypeNumber{}, value: []})x", "float a;\n"},
        {"the null leaf is a value", R"x(Declaration{identifier: "p", type: TypePaint{}, value: NULL})x", "Paint p = null;\n"},
        {"an array", R"x(DeclarationArray{identifier: "a", type: TypeNumber{}, value: "b"})x", "float a[] = b;\n"},
        {"uninitialised", R"x(UninitializedDeclaration{type: TypePaint{}, identifier: "p"})x", "Paint p = null;\n"},
        {"a private member", R"x(DeclareProperty{type: TypeNumber{}, identifier: "a", value: 1, isPrivate: true})x", "private float a = 1f;\n"},
        {"a public member", R"x(DeclareProperty{type: TypeNumber{}, identifier: "a", isPrivate: false})x", "public float a;\n"},
        {"a member without modifier", R"x(DeclareProperty{type: TypeNumber{}, identifier: "a", value: 1})x", "float a = 1f;\n"},
        {"a member whose modifier is no boolean", R"x(DeclareProperty{type: TypeNumber{}, identifier: "a", value: 1, isPrivate: "yes"})x",
         "float a = 1f;\n"},
        {"a static member without modifier", R"x(DeclareClassProperty{type: TypeNumber{}, identifier: "a"})x", "static float a;\n"},
        {"a private static member", R"x(DeclareClassProperty{type: TypeNumber{}, identifier: "a", value: 1, isPrivate: true})x",
         "private static float a = 1f;\n"},
        {"several variables", R"x(MultiDeclaration{type: TypeNumber{}, assignments: [MultiDeclarationAssignment{identifier: "a", value: 1}, MultiDeclarationAssignment{identifier: "b", value: 2}]})x",
         "float a = 1f, b = 2f;\n"},
        {"one variable of a multiple declaration", R"x(MultiDeclaration{type: TypeNumber{}, assignments: [MultiDeclarationAssignment{identifier: "a", value: 1}]})x",
         "float a = 1f;\n"},
        {"several members", R"x(MultiDeclareProperty{type: TypeInteger{}, isPrivate: true, assignments: [MultiDeclarationAssignment{identifier: "a", value: Integer{value: 1}}, MultiDeclarationAssignment{identifier: "b", value: Integer{value: 2}}]})x",
         "private int a = 1, b = 2;\n"},
        {"an assignment with an operator", R"x(Assignment{left: "a", right: 1, operator: "+"})x", "a += 1f;\n"},
        {"one space before the equals sign without", R"x(Assignment{left: "a", right: 1})x", "a = 1f;\n"},
        {"the assignment expression", R"x(Assign{left: "a", right: "b", operator: "*"})x", "a *= b"},
        {"the local cache's early return", R"x(LocalCacheEarlyReturn{type: TypePaint{}, identifier: "x"})x", "if (x != null)\n    return x;\n"},
        {"a member differs from its parameter", R"x(PropertyDoesNotEqualParameter{name: "width"})x", "this.width != width"},
        {"a member takes its parameter", R"x(UpdatePropertyUsingParameter{name: "width"})x", "this.width = width;\n"},
        {"a prefixed identifier", R"x(PrefixedIdentifier{identifier: "oval", prefix: "draw"})x", "drawOval"},
        {"a property", R"x(AccessProperty{receiver: "r", property: "left"})x", "r.left"},
        {"a class's property", R"x(AccessClassProperty{receiver: "Color", property: "BLACK"})x", "Color.BLACK"},
    });
}

// Checks which nodes the module makes and which it leaves alone. A declaration without its type or
// identifier, or an array without its value, must come back unchanged instead of half converted.
TEST(DGModuleJavaVariables, ComposedTrees)
{
    // Loaded without its neighbours, so nodes meant for them, such as Retainment, IsNotEqual and
    // EndStatement, stay visible in the result. With all modules they could be composed further
    // and the comparison would no longer show this module's own output.
    const ModuleRun run = ModuleRun::withModules({QStringLiteral("DGModule_Java_Variables")}, {}, javaTestConfiguration());
    const struct {
        // The label that opens the failure message; it plays no part in the check.
        const char* what;
        const char* input;
        // The expected tree, also in rule notation. Where it repeats the input, the case states
        // that no rule applies. In the multiple declaration only the assignment with a value
        // becomes an Assign; the one without stays as it is beside it.
        const char* composed;
    } cases[] = {
        {"a modifier that is no boolean is removed", R"x([ScopeModifier{isPrivate: 1}, ScopeModifier{}, "a"])x", R"x(["a"])x"},
        {"the cache store", R"x(LocalCacheStore{identifier: "x"})x", R"x(Retainment{value: "x"})x"},
        {"the comparison is of numbers whatever the member", R"x(PropertyDoesNotEqualParameter{name: "paint"})x",
         R"x(IsNotEqual{type: TypeNumber{}, left: AccessProperty{receiver: Self{}, property: "paint"}, right: "paint"})x"},
        {"the early return, the type not written", R"x(LocalCacheEarlyReturn{type: TypePaint{}, identifier: "x"})x",
         R"x([If{condition: IsNotEqual{left: "x", right: NULL}}, NewLine{}, Indentation{}, Return{value: "x"}])x"},
        {"a declaration without identifier stays", R"x(Declaration{type: TypeNumber{}, value: 1})x",
         R"x(Declaration{type: TypeNumber{}, value: 1})x"},
        {"nor one without type", R"x(Declaration{identifier: "a", value: 1})x", R"x(Declaration{identifier: "a", value: 1})x"},
        {"an array without value stays", R"x(DeclarationArray{identifier: "a", type: TypeNumber{}})x",
         R"x(DeclarationArray{identifier: "a", type: TypeNumber{}})x"},
        {"an assignment of a multiple declaration without value stays",
         R"x(MultiDeclaration{type: TypeNumber{}, assignments: [MultiDeclarationAssignment{identifier: "a"}, MultiDeclarationAssignment{identifier: "b", value: 2}]})x",
         R"x([TypeNumber{}, Space{}, InlineList{sequence: [MultiDeclarationAssignment{identifier: "a"}, Assign{left: "b", right: 2}]}, EndStatement{}])x"},
    };
    // Only the compose phase runs here, so the comparison is between trees and spacing in the
    // printed text has no part in it.
    for (const auto& c : cases) {
        const DGTreeRef composed = run.compose(ruleTree(QString::fromUtf8(c.input)));
        EXPECT_TRUE(DGTree::equal(composed, ruleTree(QString::fromUtf8(c.composed)))) << c.what << "\ngave: " << variablesText(composed);
    }
}

} // namespace
