// Objective-C: Variables: the printed declarations, assignments, C arrays,
// block variables, properties and setters, member reads and system colours
// as one table; the cached result of an image method (automatic and manual
// memory management, at any depth); nodes that lack a required child; and
// the module's identity.
#include "rulegraft/modules/ModuleRun.h"

#include "rulegraft/modules/DGRuleFile.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

namespace {

// The default configuration (four blanks of indentation, a blank on both
// sides of the star), braces on their own line, a blank after each label.
DGConfigurationPtr variablesConfiguration(bool manualMemory = false)
{
    const DGConfigurationPtr configuration = DGConfiguration::create();
    configuration->setLanguage(DGConfiguration::LanguageObjectiveC);
    configuration->setFramework(DGConfiguration::FrameworkUIKit);
    configuration->setPrefersScopeOnNewLine(true);
    configuration->setPrefersSpacesAfterMethodArguments(true);
    // This choice shows in the printed code for cached images: with manual memory management the
    // store step becomes a retain message, with automatic management it prints nothing.
    configuration->setUsesManualMemoryManagement(manualMemory);
    return configuration;
}

// One configuration object serves both the choice of the memory module and the run itself.
// Building two separate ones could pair a memory module for one mode with settings for the other.
ModuleRun variablesRun(bool manualMemory = false)
{
    const DGConfigurationPtr configuration = variablesConfiguration(manualMemory);
    return ModuleRun::withModules({QStringLiteral("DGModule_General_Numbers"), QStringLiteral("DGModule_General_Flow"),
                                   QStringLiteral("DGModule_General_Strings"), QStringLiteral("DGModule_General_Sequences"),
                                   QStringLiteral("DGModule_Code_Structure"), QStringLiteral("DGModule_Code_Methods"),
                                   QStringLiteral("DGModule_ObjectiveC_Structure"), QStringLiteral("DGModule_ObjectiveC_Types"),
                                   QStringLiteral("DGModule_ObjectiveC_Literals"), QStringLiteral("DGModule_ObjectiveC_Methods"),
                                   QStringLiteral("DGModule_ObjectiveC_Variables"), QStringLiteral("DGModule_ObjectiveC_Math"),
                                   objectiveCMemoryModule(configuration)},
                                  {DGModuleTestObjectiveCNeighbours()}, configuration);
}

// Covers the module together with its neighbours, since a row such as the block variable needs
// types, methods, statements and indentation to come out right at once.
TEST(DGModuleObjectiveCVariables, PrintedForms)
{
    // Each row holds a label, the input and the exact text, newlines included. A missing value or
    // an empty list leaves a bare declaration, but the null leaf is a real value and prints nil.
    // In a MultiDeclaration the outer type wins: the TypeColor() inside the first assignment
    // leaves no trace in CGFloat r = 0, g = 0.5. Accessors print a setter only when they have
    // observer code, which runs after the new value is stored; without it the node vanishes, so
    // "a" and "b" become neighbours. The setter shows neither the attributes nor the initial
    // value.
    expectPrinted(variablesRun(), {
        {"a declaration with a value", R"x(Declaration(type: TypeNumber(), identifier: "radius", value: 5))x", "CGFloat radius = 5;\n"},
        {"a variable assigned later", R"x(UninitializedDeclaration(type: TypeNumber(), identifier: "radius"))x", "CGFloat radius = nil;\n"},
        {"the null leaf as value", R"x(Declaration(type: TypeColor(), identifier: "color", value: null))x", "UIColor *color = nil;\n"},
        {"no value child", R"x(Declaration(type: "Type", identifier: "name"))x", "Type name;\n"},
        {"an empty value counts as none", R"x(Declaration(type: "Type", identifier: "name", value: []))x", "Type name;\n"},
        {"one assignment after the type",
         R"x(MultiDeclaration(type: TypeNumber(), assignments: [MultiDeclarationAssignment(identifier: "r", value: 0)]))x", "CGFloat r = 0;\n"},
        {"two assignments after one type",
         R"x(MultiDeclaration(type: TypeNumber(), assignments: [MultiDeclarationAssignment(type: TypeColor(), identifier: "r", value: 0), MultiDeclarationAssignment(identifier: "g", value: 0.5)]))x",
         "CGFloat r = 0, g = 0.5;\n"},
        {"an assignment", R"x(Assignment(left: "left", right: "right"))x", "left = right;\n"},
        {"an assignment with an operator", R"x(Assignment(left: "left", right: "right", operator: "+"))x", "left += right;\n"},
        {"a property write", R"x(SetProperty(receiver: "receiver", property: "property", value: "value"))x", "receiver.property = value;\n"},
        {"a constant array", R"x(NumberArrayDeclaration(identifier: "gradientLocations", numbers: [0, 0.5, 1]))x",
         "CGFloat gradientLocations[] = {0, 0.5, 1};\n"},
        {"a scratch array", R"x(DeclarationOfArrayOf4Numbers(identifier: "colorRGBA", mutable: true))x", "CGFloat colorRGBA[4] = {0, 0, 0, 0};\n"},
        {"an element", R"x(AccessIndexedTuple(identifier: "colorRGBA", index: 2))x", "colorRGBA[2]"},
        {"a block variable without arguments",
         R"x(ClosureDeclaration(type: TypeNone(), identifier: "done", value: Closure(type: TypeNone(), implementation: Statement(content: "x"))))x",
         "void (^done)(void) = ^void (void)\n{\n    x;\n};\n"},
        {"a block variable with three argument types",
         R"x(ClosureDeclaration(type: TypeShadow(), identifier: "makeShadow", arguments: [TypeColor(), TypeSize(), TypeNumber()], value: Closure(type: TypeShadow(), arguments: [ClosureArgument(type: TypeColor(), identifier: "color"), ClosureArgument(type: TypeSize(), identifier: "offset"), ClosureArgument(type: TypeNumber(), identifier: "blurRadius")], implementation: Return(value: "shadow"))))x",
         "NSShadow *(^makeShadow)(UIColor *, CGSize, CGFloat) = ^NSShadow *(UIColor *color, CGSize offset, CGFloat blurRadius)\n{\n    return shadow;\n};\n"},
        {"a block type without a name", R"x(TypeClosure(type: TypeNumber(), arguments: [TypeNumber()]))x", "CGFloat (^)(CGFloat)"},
        {"a property", R"x(Property(attributes: ["nonatomic", "strong"], type: TypeObjectArray(), name: "targets"))x",
         "@property (nonatomic, strong) NSArray *targets;\n"},
        {"a property with observer code: its setter",
         R"x(PropertyAccessors(attributes: IBOutlet(), type: TypeObjectArray(), name: "targets", value: InlineArray(objects: []), didSet: Statement(content: "update()")))x",
         "- (void)setTargets: (NSArray *)targets\n{\n    self->_targets = targets;\n    \n    update();\n}\n"},
        {"accessors without observer code go", R"x(["a", PropertyAccessors(type: TypeObjectArray(), name: "targets"), "b"])x", "ab"},
        {"a struct field through its getter",
         R"x(AccessStructProperty(type: "CGContext", receiver: "context", name: Aged(legacy: "clipBoundingBox", modern: "boundingBoxOfClipPath")))x",
         "CGContextGetClipBoundingBox(context)"},
        {"a case-sensitive property", R"x(AccessCaseSensitiveProperty(receiver: "path", uppercase: "CGPath", lowercase: "cgPath"))x", "path.CGPath"},
        {"a system colour", R"x(SystemColor(selector: "clearColor"))x", "UIColor.clearColor"},
        {"an instance variable", R"x(AccessIvar(object: Self(), ivar: Underscore(string: "name")))x", "self->_name"},
    });
}

// The node is a question that other rules can ask, and composing answers it with the false tree,
// so it must never reach printing as a node of its own.
TEST(DGModuleObjectiveCVariables, LazyClassPropertiesAreNotSupported)
{
    const DGTreeRef composed = variablesRun().compose(ruleTree(QStringLiteral("SupportsLazyClassProperties()")));
    // Checks that composing gave a tree at all, so that a null result fails here instead of going
    // into the comparison.
    ASSERT_TRUE(composed);
    EXPECT_TRUE(DGTree::equal(composed, DGFalseTree()));
}

// Worked example 2: the start and the end of an image method whose result
// is cached; the early return indented one level deeper than its if.
TEST(DGModuleObjectiveCVariables, CachedResult)
{
    // The four items follow the life of a cached image: leave early if it exists, draw it, store
    // it, return it. The same input serves both memory modes, so any difference in the text comes
    // from the configuration.
    const char* method =
        R"x([LocalCacheEarlyReturn(type: TypeImage(), identifier: "image"), Statement(content: "draw()"), LocalCacheStore(identifier: "image"), Return(value: "image")])x";
    // Both modes share this opening. A static variable is set to nil once, not at every call, so
    // the first call passes the if and draws, and later calls return the image kept from then. The
    // blanks on both sides of the star come from the static type being written as a prefix, apart
    // from the name.
    const char* start = "static UIImage * image = nil;\nif (image != nil)\n    return image;\n";
    // With automatic memory management the static variable holds a strong reference by itself, so
    // LocalCacheStore leaves no text and not even an empty line between drawing and returning.
    EXPECT_EQ(variablesRun().print(ruleTree(QString::fromUtf8(method))).toStdString(),
              std::string(start) + "draw();\nreturn image;\n");
    // Without automatic management a static variable owns nothing, so the image needs a retain to
    // outlive the call. It comes after the drawing, when the variable has its image, and before
    // the return, after which it would not be reached.
    EXPECT_EQ(variablesRun(true).print(ruleTree(QString::fromUtf8(method))).toStdString(),
              std::string(start) + "draw();\n[image retain];\nreturn image;\n");
    // Inside a scope the early return must add its level to the surrounding one: the if stands at
    // four blanks and its return at eight. The leading newline comes from the brace being placed
    // on its own line.
    EXPECT_EQ(variablesRun()
                  .print(ruleTree(QStringLiteral(
                      R"x(Scope(content: [LocalCacheEarlyReturn(type: TypeImage(), identifier: "image"), Return(value: "image")]))x")))
                  .toStdString(),
              "\n{\n    static UIImage * image = nil;\n    if (image != nil)\n        return image;\n    return image;\n}");
}

// Only composing is checked here, while the types module's test of the same name also unparses.
// The nodes must stay whole so that a missing child does not yield a broken declaration.
TEST(DGModuleObjectiveCVariables, NodesWithoutTheirChildStay)
{
    const ModuleRun run = variablesRun();
    // Missing are, in order, the type, the attributes, the type, the value, the type and the
    // property. The TypeNumber() and TypeNone() children are themselves left alone by composing,
    // so the whole tree can be compared with its input. The PropertyAccessors node has observer
    // code and therefore stays, whereas one without that code is removed, as the table above
    // shows.
    for (const char* input : {R"x(Declaration(identifier: "x", value: 1))x", R"x(Property(type: TypeNumber(), name: "x"))x",
                              R"x(PropertyAccessors(name: "x", didSet: "y"))x", R"x(ClosureDeclaration(type: TypeNone(), identifier: "b"))x",
                              R"x(AccessStructProperty(receiver: "context", name: "x"))x", R"x(SetProperty(receiver: "r", value: 1))x"}) {
        const DGTreeRef tree = ruleTree(QString::fromUtf8(input));
        EXPECT_TRUE(DGTree::equal(run.compose(tree), tree)) << input;
    }
}

TEST(DGModuleObjectiveCVariables, LoadingAndMaps)
{
    // Asks the selection by configuration, not the explicit module list that the other tests use,
    // so it notices when the module would be missing or wrongly present in ordinary use.
    const auto loads = [](const DGConfigurationPtr& configuration) {
        for (const DGModulePtr& module : DGModule::modulesForConfiguration(configuration)) {
            if (module->className() == u"DGModule_ObjectiveC_Variables")
                return true;
        }
        return false;
    };
    EXPECT_TRUE(loads(variablesConfiguration()));
    // Neither this target's configuration nor a fresh one may select the module; only the first
    // check, with Objective-C set as the language, expects it.
    EXPECT_FALSE(loads(DGConfiguration::configurationForTarget(128)));
    EXPECT_FALSE(loads(DGConfiguration::create()));

    // The module is loaded without neighbours, so the one entry in the list is the module under
    // test and the counts below belong to it alone.
    const ModuleRun run = ModuleRun::withModules({QStringLiteral("DGModule_ObjectiveC_Variables")}, {}, variablesConfiguration());
    // An assertion that ends the test is needed here, since indexing an empty list on the next
    // line would be undefined.
    ASSERT_EQ(run.modules().size(), 1u);
    const DGModulePtr& module = run.modules()[0];
    EXPECT_EQ(module->name(), QStringLiteral("Objective-C: Variables"));
    // Most of the entries act while composing, where declarations are broken down into simpler
    // nodes, and fewer are left for unparsing. A new rule changes one of these two counts; both
    // rule lists stay empty because the module works through its maps.
    EXPECT_EQ(module->composingMap().size(), 19u);
    EXPECT_EQ(module->unparsingMap().size(), 7u);
    EXPECT_TRUE(module->unparsingRules().isEmpty());
    EXPECT_TRUE(module->composingRules().isEmpty());
}

} // namespace
