// Objective-C: ARC and Objective-C: MMM: the worked examples and edge cases
// as one table printed under both memory models (an observed setter under
// manual memory management stores its argument, retained); nodes without
// the children a pattern names; and which of the two modules loads.
#include "rulegraft/modules/ModuleRun.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

// Names of this file only (test files are compiled in batches).
namespace objcmemorytest {
namespace {

// Makes a fresh Objective-C configuration on each call. The memory flag is the single setting that
// differs between calls, so where two texts in the tables below differ, the memory model is the
// cause.
DGConfigurationPtr memoryConfiguration(bool manual)
{
    const DGConfigurationPtr configuration = DGConfiguration::create();
    configuration->setLanguage(DGConfiguration::LanguageObjectiveC);
    configuration->setFramework(DGConfiguration::FrameworkUIKit);
    // Puts a method's opening brace on a line of its own, which the expected setters show as
    // "targets\n{\n".
    configuration->setPrefersScopeOnNewLine(true);
    // Gives the blank between a label's colon and the type, as in "setTargets: (NSArray
    // *)targets".
    configuration->setPrefersSpacesAfterMethodArguments(true);
    configuration->setUsesManualMemoryManagement(manual);
    return configuration;
}

// The module list is the same for both models except for its last entry, which
// objectiveCMemoryModule picks from the configuration. The run receives that same configuration
// object, so the module and the flag it was picked by cannot disagree.
ModuleRun memoryRun(bool manual)
{
    const DGConfigurationPtr configuration = memoryConfiguration(manual);
    return ModuleRun::withModules({QStringLiteral("DGModule_General_Numbers"), QStringLiteral("DGModule_General_Flow"),
                                   QStringLiteral("DGModule_General_Strings"), QStringLiteral("DGModule_General_Sequences"),
                                   QStringLiteral("DGModule_Code_Structure"), QStringLiteral("DGModule_Code_Methods"),
                                   QStringLiteral("DGModule_ObjectiveC_Structure"), QStringLiteral("DGModule_ObjectiveC_Types"),
                                   QStringLiteral("DGModule_ObjectiveC_Literals"), QStringLiteral("DGModule_ObjectiveC_Methods"),
                                   QStringLiteral("DGModule_ObjectiveC_Variables"), QStringLiteral("DGModule_ObjectiveC_Math"),
                                   objectiveCMemoryModule(configuration)},
                                  {DGModuleTestObjectiveCNeighbours()}, configuration);
}

TEST(DGModuleObjectiveCMemory, OneOfTheTwoLoads)
{
    // Each row gives a target, the flag, and whether ARC and MMM are expected. Target 2 follows
    // the flag both ways. Target 4 loads neither module even with the manual flag set, so the flag
    // alone is not enough.
    const struct {
        std::uint64_t target;
        bool manual;
        bool arc;
        bool mmm;
    } cases[] = {{2, false, true, false}, {2, true, false, true}, {1, true, false, true}, {4, true, false, false}, {256, false, false, false}};
    for (const auto& c : cases) {
        const DGConfigurationPtr configuration = DGConfiguration::configurationForTarget(c.target);
        // The flag must be set before the modules are listed, because the list is made from this
        // configuration. Every row sets it, true or false, so no row depends on the default of its
        // target.
        configuration->setUsesManualMemoryManagement(c.manual);
        QStringList loaded;
        // The loop does not stop at the first match, so a configuration that loaded both modules
        // would give two entries and fail. Joining class name and display name checks both at
        // once, as in "DGModule_ObjectiveC_ARC=Objective-C: ARC".
        for (const DGModulePtr& module : DGModule::modulesForConfiguration(configuration))
            if (module->className() == u"DGModule_ObjectiveC_ARC" || module->className() == u"DGModule_ObjectiveC_MMM")
                loaded << module->className() + u'=' + module->name();
        // Stays empty for a row with both columns false, which then checks that neither module was
        // loaded.
        QStringList expected;
        if (c.arc)
            expected << QStringLiteral("DGModule_ObjectiveC_ARC=Objective-C: ARC");
        if (c.mmm)
            expected << QStringLiteral("DGModule_ObjectiveC_MMM=Objective-C: MMM");
        EXPECT_EQ(loaded, expected) << c.target << " manual " << c.manual;
    }
}

TEST(DGModuleObjectiveCMemory, PrintedUnderBothModels)
{
    const ModuleRun automatic = memoryRun(false);
    const ModuleRun manual = memoryRun(true);
    // Statements that only manage memory vanish under ARC: SuperDealloc between "a" and "b" leaves
    // "ab". In the MMM setter the new value is retained before the old one is released, so
    // assigning the object already held cannot free it midway. A strong attribute is dropped under
    // ARC, and the parentheses go with it when no other attribute is left.
    const struct {
        const char* what;
        const char* input;
        const char* arc;
        const char* mmm;
    } cases[] = {
        {"an object made by alloc and init",
         R"x(Autorelease(value: CallMethod(receiver: CallMethod(receiver: "NSShadow", name: "alloc"), name: "init")))x",
         "[[NSShadow alloc] init]", "[[[NSShadow alloc] init] autorelease]"},
        {"a retained cache", R"x(Assignment(left: "cache", right: Retain(value: "color")))x", "cache = color;\n",
         "cache = [color retain];\n"},
        {"a retaining statement before a return", R"x([Retainment(value: "image"), Return(value: "image")])x", "return image;\n",
         "[image retain];\nreturn image;\n"},
        {"an autoreleasing statement", R"x([Autoreleasement(value: "image"), Return(value: "image")])x", "return image;\n",
         "[image autorelease];\nreturn image;\n"},
        {"the super call of dealloc", R"x(["a", SuperDealloc(), "b"])x", "ab", "a[super dealloc];\nb"},
        // Under manual memory management the value is stored as a strong
        // property's synthesized setter would: retained, the old released.
        {"an instance variable assigned", R"x(IvarUnownedAssignment(object: Self(), ivar: Underscore(string: "targets"), value: "targets"))x",
         "self->_targets = targets;\n", "[targets retain];\n[self->_targets release];\nself->_targets = targets;\n"},
        {"an observed property's setter",
         R"x(PropertyAccessors(attributes: IBOutlet(), type: TypeObjectArray(), name: "targets", didSet: Statement(content: "update()")))x",
         "- (void)setTargets: (NSArray *)targets\n{\n    self->_targets = targets;\n    \n    update();\n}\n",
         "- (void)setTargets: (NSArray *)targets\n{\n    [targets retain];\n    [self->_targets release];\n    self->_targets = targets;\n    \n    update();\n}\n"},
        {"a Core Foundation object autoreleased", R"x(CFAutorelease(value: "gradient"))x", "CFAutorelease(gradient);\n",
         "CFAutorelease(gradient);\n"},
        {"the same as an expression of its type", R"x(CFAutorelease(type: CoreType(type: "CGGradient"), value: "gradient"))x",
         "(CGGradientRef)CFAutorelease(gradient)", "(CGGradientRef)CFAutorelease(gradient)"},
        {"a null type is a statement", R"x(CFAutorelease(type: null, value: "v"))x", "CFAutorelease(v);\n", "CFAutorelease(v);\n"},
        {"an empty type is a statement", R"x(CFAutorelease(type: [], value: "v"))x", "CFAutorelease(v);\n", "CFAutorelease(v);\n"},
        {"a bridging cast", R"x(BridgeCast(expression: "colors", type: CoreType(type: "CFArray")))x", "(__bridge CFArrayRef)colors",
         "(CFArrayRef)colors"},
        {"a strong property", R"x(Property(attributes: StrongProperty(), type: TypeObjectArray(), name: "targets"))x",
         "@property NSArray *targets;\n", "@property (strong) NSArray *targets;\n"},
        {"strong among other attributes", R"x(Property(attributes: ["nonatomic", StrongProperty()], type: TypeObjectArray(), name: "targets"))x",
         "@property (nonatomic) NSArray *targets;\n", "@property (nonatomic, strong) NSArray *targets;\n"},
    };
    for (const auto& c : cases) {
        // One tree serves both runs, so the two texts compared below start from identical input.
        const DGTreeRef tree = ruleTree(QString::fromUtf8(c.input));
        EXPECT_EQ(automatic.print(tree).toStdString(), std::string(c.arc)) << "ARC: " << c.what;
        EXPECT_EQ(manual.print(tree).toStdString(), std::string(c.mmm)) << "MMM: " << c.what;
    }
}

// Statements without a value: removed under automatic reference counting,
// left to the other rules under manual memory management; an instance
// variable assignment without children is removed by both.
TEST(DGModuleObjectiveCMemory, NodesWithoutTheirChildren)
{
    const ModuleRun automatic = memoryRun(false);
    const ModuleRun manual = memoryRun(true);
    // The flags say whether the node is gone after composing. Retainment and Autoreleasement go
    // under ARC and stay under MMM; IvarUnownedAssignment is the reverse, and a value without
    // object and ivar does not change that.
    const struct {
        const char* input;
        bool arcRemoves;
        bool mmmRemoves;
    } cases[] = {
        {"Retainment()", true, false},
        {"Autoreleasement()", true, false},
        {"IvarUnownedAssignment()", false, true},
        {R"x(IvarUnownedAssignment(value: "v"))x", false, true},
    };
    for (const auto& c : cases) {
        // The sibling "a" keeps the list from becoming empty when the node is removed, so there is
        // still a composed tree to look at.
        const DGTreeRef tree = ruleTree(QStringLiteral("[\"a\", %1]").arg(QString::fromUtf8(c.input)));
        // The tuples hold pointers to the runs, so no ModuleRun is copied into the list. The third
        // element only labels failures.
        for (const auto& [run, removes, model] : {std::tuple{&automatic, c.arcRemoves, "ARC"}, {&manual, c.mmmRemoves, "MMM"}}) {
            const DGTreeRef composed = run->compose(tree);
            ASSERT_TRUE(composed) << c.input << " " << model;
            // Parsing the input alone gives the node's type name, which is then searched for in
            // the composed tree's text. This works because the sibling's text "a" cannot contain
            // such a name.
            const bool kept = composed->description().contains(ruleTree(QString::fromUtf8(c.input))->asNode()->type());
            EXPECT_EQ(!kept, removes) << c.input << " " << model << ": " << composed->description().toStdString();
        }
    }
}

} // namespace
} // namespace objcmemorytest
