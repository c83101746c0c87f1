// Objective-C: Types: the worked declarations, casts and block types, every
// neutral type's text with the star's two spacings and without generic
// parameters, the edge cases of type lists, casts and declarations, and
// the module's identity and load-time settings.
#include "rulegraft/modules/ModuleRun.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

namespace {

// A call with one argument varies only the star's spacing, because generics default to on. Passing
// false for generics drops the element list between the angle brackets and keeps the outer star,
// so NSArray<UIColor *> * becomes NSArray *.
DGConfigurationPtr typesConfiguration(bool compact, bool generics = true)
{
    const DGConfigurationPtr configuration = DGConfiguration::create();
    configuration->setLanguage(DGConfiguration::LanguageObjectiveC);
    configuration->setPrefersScopeOnNewLine(true);
    // Compact spacing moves the blank from before the star to after it. With a name, NSString
    // *name becomes NSString* name; with no name following, UIColor * becomes UIColor* and no
    // blank is left over.
    configuration->setPrefersCompactTypes(compact);
    configuration->setUsesGenericTypes(generics);
    return configuration;
}

// The inputs mix type nodes with statements, parentheses, numbers and member reads, so the run
// loads neighbouring modules besides the types module. The test that counts map entries loads the
// types module by itself instead, since its figures must not include the neighbours.
ModuleRun typesRun(const DGConfigurationPtr& configuration)
{
    return ModuleRun::withModules({QStringLiteral("DGModule_General_Numbers"), QStringLiteral("DGModule_General_Flow"),
                                   QStringLiteral("DGModule_Code_Structure"),
                                   QStringLiteral("DGModule_ObjectiveC_Structure"), QStringLiteral("DGModule_ObjectiveC_Types"),
                                   QStringLiteral("DGModule_ObjectiveC_Variables"), QStringLiteral("DGModule_ObjectiveC_Math"),
                                   QStringLiteral("DGModule_ObjectiveC_ARC")},
                                  {DGModuleTestObjectiveCNeighbours()}, configuration);
}

// Turns the rule notation into a tree and prints it through the given run. The result is a
// std::string so that it compares by content with the plain literals in the tests.
std::string typesPrinted(const ModuleRun& run, const char* input)
{
    return run.print(ruleTree(QString::fromUtf8(input))).toStdString();
}

// Here plain differs from spaced only in the missing generic parameters and keeps the blank before
// the star. The table test below uses the same name for a compact run, so expected texts can't be
// copied between the two.
TEST(DGModuleObjectiveCTypes, WorkedExamples)
{
    const ModuleRun spaced = typesRun(typesConfiguration(false));
    const ModuleRun compact = typesRun(typesConfiguration(true));
    const ModuleRun plain = typesRun(typesConfiguration(false, false));
    // The Statement node adds the semicolon and the newline. The declaration has two stars: the
    // inner one belongs to the element type and is followed by the closing angle bracket, the
    // outer one is followed by the name. With spaced text both have a blank in front and none
    // behind; with compact text only the outer one gets a blank behind it, because a name follows.
    const char* colors = R"x(Statement(content: TypedIdentifier(type: ArrayOfType(element: TypeColor()), identifier: "colors")))x";
    EXPECT_EQ(typesPrinted(spaced, colors), "NSArray<UIColor *> *colors;\n");
    EXPECT_EQ(typesPrinted(compact, colors), "NSArray<UIColor*>* colors;\n");
    EXPECT_EQ(typesPrinted(plain, colors), "NSArray *colors;\n");

    // The outer brackets come from the Parentheses node and the inner pair from the cast. The
    // member read needs no brackets of its own, since in C a member access binds tighter than a
    // cast, so the cast applies to the whole of shadow.shadowColor.
    const char* shadowColor =
        R"x(Parentheses(expression: Cast(type: TypeColor(), expression: AccessProperty(receiver: "shadow", property: "shadowColor"))))x";
    EXPECT_EQ(typesPrinted(spaced, shadowColor), "((UIColor *)shadow.shadowColor)");
    // What a cast to a number prints depends on its operand. The name width keeps a written cast,
    // while the literal 2 takes the floating-point form 2.0 and loses the cast.
    EXPECT_EQ(typesPrinted(spaced, R"x(Cast(type: TypeNumber(), expression: "width"))x"), "(CGFloat)width");
    EXPECT_EQ(typesPrinted(spaced, "Cast(type: TypeNumber(), expression: 2)"), "2.0");
    // Composing gives the numbers' module a floating-point number, and
    // keeps the cast of anything else for unparsing.
    EXPECT_TRUE(DGTree::equal(spaced.compose(ruleTree(QStringLiteral(R"x(Cast(type: TypeNumber(), expression: "width"))x"))),
                              ruleTree(QStringLiteral(R"x(CastToNumber(expression: "width"))x"))));

    // A block type wraps around its name: the return type stands first, the name goes inside the
    // brackets after the caret, and the argument types follow. In spaced text the star of the
    // return type touches the opening bracket; in compact text the blank stands between them.
    const char* blend = R"x(TypeClosure(type: TypeColor(), identifier: "blend", arguments: [TypeColor(), TypeNumber(), TypeColor()]))x";
    EXPECT_EQ(typesPrinted(spaced, blend), "UIColor *(^blend)(UIColor *, CGFloat, UIColor *)");
    EXPECT_EQ(typesPrinted(compact, blend), "UIColor* (^blend)(UIColor*, CGFloat, UIColor*)");
    // Both optional children are left out once. Without an identifier the caret stands alone in
    // its brackets, and without arguments the list reads (void), which in C declares a block that
    // takes no parameters, whereas empty brackets would leave them unspecified.
    EXPECT_EQ(typesPrinted(spaced, R"x(TypeClosure(type: TypeNumber(), arguments: [TypeNumber()]))x"), "CGFloat (^)(CGFloat)");
    EXPECT_EQ(typesPrinted(spaced, R"x(TypeClosure(type: TypeNone(), identifier: "done"))x"), "void (^done)(void)");

    // BridgeCast prints whatever type it is given, while CFArray has its target type built in and
    // needs only the array. A __bridge cast transfers no ownership, so neither form changes who
    // has to release the object.
    EXPECT_EQ(typesPrinted(spaced, R"x(BridgeCast(type: TypeAny(), expression: "cgColor"))x"), "(__bridge id)cgColor");
    EXPECT_EQ(typesPrinted(spaced, R"x(CFArray(array: "colors"))x"), "(__bridge CFArrayRef)colors");

    // TypePrefix is joined to the name as a separate list item, so it ends in a blank of its own.
    // Spaced text therefore has a blank on both sides of the star, unlike TypedIdentifier, whose
    // star touches the name. Compact text looks the same either way.
    const char* cache = R"x([TypePrefix(type: StaticType(type: TypeColor())), "cache"])x";
    EXPECT_EQ(typesPrinted(spaced, cache), "static UIColor * cache");
    EXPECT_EQ(typesPrinted(compact, cache), "static UIColor* cache");
}

// Each neutral type's text with a fresh configuration, with compact types,
// and with compact types but no generic parameters.
TEST(DGModuleObjectiveCTypes, EveryNeutralTypeAndItsText)
{
    const ModuleRun spaced = typesRun(typesConfiguration(false));
    const ModuleRun compact = typesRun(typesConfiguration(true));
    const ModuleRun plain = typesRun(typesConfiguration(true, false));
    // Object types end in a star, while scalars, structs and Core Foundation references have none,
    // so their three texts agree. Turning generics off changes only rows with angle brackets:
    // ArrayOfCFType and TypeObjectArray print a bare NSArray even with generics on. The comma
    // inside NSDictionary's brackets has no blank after it, but the one in a TypeList has. A
    // TypeList with no types child and one with an empty list both give (void).
    const struct {
        const char* input;
        const char* spaced;
        const char* compact;
        const char* withoutGenerics; // compact
    } cases[] = {
        {"TypeAny()", "id", "id", "id"},
        {"TypeNone()", "void", "void", "void"},
        {"TypeBoolean()", "BOOL", "BOOL", "BOOL"},
        {"TypeInteger()", "NSInteger", "NSInteger", "NSInteger"},
        {"TypeNumber()", "CGFloat", "CGFloat", "CGFloat"},
        {"TypeNumberArray()", "CGFloat[]", "CGFloat[]", "CGFloat[]"},
        {"InstanceType()", "instancetype", "instancetype", "instancetype"},
        {"TypeRange()", "NSRange", "NSRange", "NSRange"},
        {"TypeObject()", "NSObject *", "NSObject*", "NSObject*"},
        {"TypeString()", "NSString *", "NSString*", "NSString*"},
        {"TypeAttributedString()", "NSMutableAttributedString *", "NSMutableAttributedString*", "NSMutableAttributedString*"},
        {"TypeColor()", "UIColor *", "UIColor*", "UIColor*"},
        {"TypeFont()", "UIFont *", "UIFont*", "UIFont*"},
        {"TypeShadow()", "NSShadow *", "NSShadow*", "NSShadow*"},
        {"TypeImage()", "UIImage *", "UIImage*", "UIImage*"},
        {"TypePath()", "UIBezierPath *", "UIBezierPath*", "UIBezierPath*"},
        {"TypeParagraphStyle()", "NSMutableParagraphStyle *", "NSMutableParagraphStyle*", "NSMutableParagraphStyle*"},
        {"TypeArray()", "NSArray *", "NSArray*", "NSArray*"},
        {"TypeObjectArray()", "NSArray *", "NSArray*", "NSArray*"},
        {"ArrayOfCFType(element: TypeCGColor())", "NSArray *", "NSArray*", "NSArray*"},
        {"ArrayOfType(element: TypeColor())", "NSArray<UIColor *> *", "NSArray<UIColor*>*", "NSArray*"},
        {"ArrayOfType(element: TypeNumber())", "NSArray<CGFloat> *", "NSArray<CGFloat>*", "NSArray*"},
        {"TypeColorArray()", "NSArray<UIColor *> *", "NSArray<UIColor*>*", "NSArray*"},
        {"TypeDictionary()", "NSDictionary *", "NSDictionary*", "NSDictionary*"},
        {"TypeTextAttributes()", "NSDictionary<NSString *,id> *", "NSDictionary<NSString*,id>*", "NSDictionary*"},
        {"StaticType(type: TypeColor())", "static UIColor *", "static UIColor*", "static UIColor*"},
        {R"x(TypeEnum(namespace: "Shape", name: "Kind"))x", "ShapeKind", "ShapeKind", "ShapeKind"},
        {R"x(CoreType(type: "CFArray"))x", "CFArrayRef", "CFArrayRef", "CFArrayRef"},
        {"CoreType(type: TypeCGColorStruct())", "CGColorRef", "CGColorRef", "CGColorRef"},
        {"TypeCGColor()", "CGColorRef", "CGColorRef", "CGColorRef"},
        {R"x(Cast(type: TypeColor(), expression: "x"))x", "(UIColor *)x", "(UIColor*)x", "(UIColor*)x"},
        {"Cast(type: TypeNumber(), expression: 3)", "3.0", "3.0", "3.0"},
        {R"x(Cast(type: TypeNumber(), expression: "x"))x", "(CGFloat)x", "(CGFloat)x", "(CGFloat)x"},
        {R"x(CastToNumber(expression: "x"))x", "(CGFloat)x", "(CGFloat)x", "(CGFloat)x"},
        {R"x(Cast(type: TypeNumberArray(), expression: "values"))x", "(CGFloat[])values", "(CGFloat[])values", "(CGFloat[])values"},
        {R"x(BridgeCast(type: TypeColor(), expression: "x"))x", "(__bridge UIColor *)x", "(__bridge UIColor*)x", "(__bridge UIColor*)x"},
        {R"x(InOut(value: "red"))x", "&red", "&red", "&red"},
        {R"x(UnwrapOptional(value: "image"))x", "image", "image", "image"},
        {R"x(TypedIdentifier(type: TypeString(), identifier: "name"))x", "NSString *name", "NSString* name", "NSString* name"},
        {R"x(TypedIdentifier(type: TypeInteger(), identifier: "name"))x", "NSInteger name", "NSInteger name", "NSInteger name"},
        {R"x(TypedIdentifier(type: TypeTextAttributes(), identifier: "a"))x", "NSDictionary<NSString *,id> *a",
         "NSDictionary<NSString*,id>* a", "NSDictionary* a"},
        {"TypeList()", "(void)", "(void)", "(void)"},
        {"TypeList(types: [])", "(void)", "(void)", "(void)"},
        {"TypeList(types: [TypeNumber()])", "(CGFloat)", "(CGFloat)", "(CGFloat)"},
        {"TypeList(types: [TypeColor(), TypeNumber()])", "(UIColor *, CGFloat)", "(UIColor*, CGFloat)", "(UIColor*, CGFloat)"},
        {R"x(AccessClass(object: "view"))x", "view.class", "view.class", "view.class"},
    };
    // Each row goes through all three runs, and the input is added to the message because the line
    // number of a failure is the same for every row. EXPECT lets the remaining rows run after a
    // mismatch.
    for (const auto& c : cases) {
        EXPECT_EQ(typesPrinted(spaced, c.input), c.spaced) << c.input;
        EXPECT_EQ(typesPrinted(compact, c.input), c.compact) << c.input;
        EXPECT_EQ(typesPrinted(plain, c.input), c.withoutGenerics) << c.input;
    }
}

// A node that lacks a child its rule needs must come through composing and unparsing unchanged,
// instead of turning into half a declaration.
TEST(DGModuleObjectiveCTypes, NodesWithoutTheirChildStay)
{
    const ModuleRun run = typesRun(typesConfiguration(false));
    // The missing children are, in order, the namespace, the cast's expression, the core type, the
    // value and the block's return type. The children that are present are plain strings, so no
    // other rule can alter the tree and spoil the comparison; a TypeString() child, for instance,
    // would be composed into a pointer.
    for (const char* input : {R"x(TypeEnum(name: "Kind"))x", R"x(Cast(type: "T"))x", R"x(CoreType())x", R"x(InOut())x",
                              R"x(TypeClosure(identifier: "b"))x"}) {
        const DGTreeRef tree = ruleTree(QString::fromUtf8(input));
        EXPECT_TRUE(DGTree::equal(run.composeAndUnparse(tree), tree)) << input;
    }
    // A typed identifier without identifier keeps its (composed) type.
    EXPECT_TRUE(DGTree::equal(run.compose(ruleTree(QStringLiteral("TypedIdentifier(type: TypeString())"))),
                              ruleTree(QStringLiteral("TypedIdentifier(type: Pointer(type: StringClass()))"))));
}

TEST(DGModuleObjectiveCTypes, LoadingMapsAndSettingsAtLoad)
{
    // Tells whether the configuration by itself selects the module, by looking for its class name
    // among the modules chosen for it. The runs above name their modules explicitly and so would
    // not notice a wrong selection.
    const auto loads = [](const DGConfigurationPtr& configuration) {
        for (const DGModulePtr& module : DGModule::modulesForConfiguration(configuration)) {
            if (module->className() == u"DGModule_ObjectiveC_Types")
                return true;
        }
        return false;
    };
    EXPECT_TRUE(loads(typesConfiguration(false)));
    DGConfigurationPtr swift = DGConfiguration::create();
    swift->setLanguage(DGConfiguration::LanguageSwift);
    EXPECT_FALSE(loads(swift));
    // A fresh configuration with no language set must not pick the module either, so the
    // Objective-C setting is what brings it in.
    EXPECT_FALSE(loads(DGConfiguration::create()));

    // The map sizes are the same with generics on and off: the setting changes what entries
    // produce, not how many there are. Adding or removing a rule in the module means adjusting
    // these counts.
    for (bool generics : {true, false}) {
        const ModuleRun run = ModuleRun::withModules({QStringLiteral("DGModule_ObjectiveC_Types")}, {}, typesConfiguration(false, generics));
        // This has to stop the test when it fails, because the next line reads the first module
        // without checking that there is one.
        ASSERT_EQ(run.modules().size(), 1u);
        const DGModulePtr& module = run.modules()[0];
        EXPECT_EQ(module->name(), QStringLiteral("Objective-C: Types"));
        EXPECT_EQ(module->composingMap().size(), 25u);
        EXPECT_EQ(module->unparsingMap().size(), 22u);
        EXPECT_TRUE(module->composingRules().isEmpty());
        EXPECT_TRUE(module->unparsingRules().isEmpty());
        EXPECT_TRUE(module->pruningMap().empty());
        EXPECT_TRUE(module->composingCleanup().isEmpty());
    }

    // The settings are read when the module is loaded, not later.
    const DGConfigurationPtr configuration = typesConfiguration(false);
    // The order matters: the run is built first and the same configuration object is changed
    // afterwards. If the module looked at the settings while printing, the text would become
    // NSArray* c instead of keeping its blank and its element type.
    const ModuleRun run = typesRun(configuration);
    configuration->setPrefersCompactTypes(true);
    configuration->setUsesGenericTypes(false);
    EXPECT_EQ(typesPrinted(run, R"x(TypedIdentifier(type: TypeColorArray(), identifier: "c"))x"), "NSArray<UIColor *> *c");
}

} // namespace
