// Swift: Types: every neutral type's text, the worked declarations, casts
// and function types, the edge cases of type lists, method result types,
// casts, optionals and generic types, and the module's identity.
#include "rulegraft/modules/ModuleRun.h"

#include <gtest/gtest.h>

namespace {

// Exercises the Swift type rules in the two steps a tree goes through: composing, which rewrites
// neutral nodes into other nodes, and unparsing, which turns the result into text. Inputs are
// trees written as text; the case tables give the text expected at the end, and two of the tests
// add a second table that compares the tree after composing alone, so that a wrong rewrite can be
// told from a wrong spelling. Each test builds its own run from a fresh configuration, so no state
// passes between them and their order does not matter. The last test leaves printing aside and
// checks when the module is chosen and how large its maps are.
DGConfigurationPtr swiftTypesConfiguration(int languageVersion = 40000)
{
    const DGConfigurationPtr configuration = DGConfiguration::create();
    configuration->setLanguage(DGConfiguration::LanguageSwift);
    configuration->setLanguageVersion(languageVersion);
    configuration->setPrefersScopeOnNewLine(true);
    return configuration;
}

// The texts expected below are the joint result of all the modules loaded here and the Swift
// neighbours, not of the types module alone. A changed text can therefore come from a neighbour. A
// test that needs the types module by itself has to build its own run, as LoadingAndMaps does.
ModuleRun swiftTypesRun()
{
    return ModuleRun::withModules({QStringLiteral("DGModule_General_Numbers"), QStringLiteral("DGModule_Code_Structure"),
                                   QStringLiteral("DGModule_Code_Methods"), QStringLiteral("DGModule_Swift_Structure"),
                                   QStringLiteral("DGModule_Swift_Types"),
                                   QStringLiteral("DGModule_Swift_Methods"), QStringLiteral("DGModule_Swift_Variables"),
                                   QStringLiteral("DGModule_Swift_4")},
                                  {DGModuleTestSwiftNeighbours()}, swiftTypesConfiguration());
}

// Used only in failure messages, which gtest builds only when the check fails. The null check
// matters there: a composition that gives no tree is then reported as "(none)" instead of being
// dereferenced.
std::string swiftTypesTreeText(const DGTree* tree) { return tree ? tree->description().toStdString() : std::string("(none)"); }

TEST(DGModuleSwiftTypes, EveryNeutralTypeAndItsText)
{
    // Each row holds a label, the input tree and the exact text. Wrappers nest around the text of
    // their child: TypeInteger gives "Int", and GenericType around it gives "Set<Int>", whether
    // the subtype is a list of one or a bare tree. The rows for types without parameters, such as
    // "Array" and "Dictionary", fix the bare name, while the typed variants use Swift's bracket
    // form.
    expectPrinted(swiftTypesRun(), {
        {"any", "TypeAny()", "Any"},
        {"no value", "TypeNone()", "Void"},
        {"a truth value", "TypeBoolean()", "Bool"},
        {"an integer", "TypeInteger()", "Int"},
        {"a number (framework module)", "TypeNumber()", "CGFloat"},
        {"an array of numbers", "TypeNumberArray()", "[CGFloat]"},
        {"the receiving class", "InstanceType()", "Self"},
        {"a range", "TypeRange()", "NSRange"},
        {"an object", "TypeObject()", "NSObject"},
        {"a string", "TypeString()", "String"},
        {"an attributed string", "TypeAttributedString()", "NSMutableAttributedString"},
        {"a colour", "TypeColor()", "UIColor"},
        {"a font", "TypeFont()", "UIFont"},
        {"a shadow", "TypeShadow()", "NSShadow"},
        {"an image", "TypeImage()", "UIImage"},
        {"a path", "TypePath()", "UIBezierPath"},
        {"a paragraph style", "TypeParagraphStyle()", "NSMutableParagraphStyle"},
        {"an array", "TypeArray()", "Array"},
        {"a dictionary", "TypeDictionary()", "Dictionary"},
        {"an array of a type", "ArrayOfType(element: TypeColor())", "[UIColor]"},
        {"an array of Core Foundation objects", "ArrayOfCFType(element: TypeCGColor())", "[CGColor]"},
        {"an array of colours", "TypeColorArray()", "[UIColor]"},
        {"an array of objects", "TypeObjectArray()", "[NSObject]"},
        {"the text attributes, as Swift 4 names their keys", "TypeTextAttributes()", "[NSAttributedStringKey: Any]"},
        {"a dictionary of types", "DictionaryOfType(key: TypeString(), value: TypeInteger())", "[String: Int]"},
        {"a generic type", R"x(GenericType(type: "Set", subtype: [TypeString(), TypeInteger()]))x", "Set<String, Int>"},
        {"a generic type of one parameter", R"x(GenericType(type: "Set", subtype: [TypeInteger()]))x", "Set<Int>"},
        {"a generic type of one tree", R"x(GenericType(type: "Set", subtype: TypeInteger()))x", "Set<Int>"},
        {"an optional", "OptionalType(type: TypeImage())", "UIImage?"},
        {"an implicitly unwrapped optional", "UnwrappedOptionalType(type: TypeImage())", "UIImage!"},
        {"an unwrapped value", R"x(UnwrapOptional(value: "image"))x", "image!"},
        {"a value by address", R"x(InOut(value: "red"))x", "&red"},
        {"an enumeration: its name alone", R"x(TypeEnum(namespace: "Shape", name: "Kind"))x", "Kind"},
        {"a Core Foundation type: no suffix", R"x(CoreType(type: "CFArray"))x", "CFArray"},
        {"the class of an object", R"x(AccessClass(object: "view"))x", "view.dynamicType"},
        {"a typed identifier: the name first", R"x(TypedIdentifier(type: TypeString(), identifier: "name"))x", "name: String"},
    });
}

TEST(DGModuleSwiftTypes, CastsAndConversions)
{
    // The target type and the expression together choose the form. A class target gives a forced
    // "as!", the number type gives a conversion call, and a literal number needs no call, since 3
    // simply becomes "3.0". A cast adds no parentheses of its own: the shadow row has them only
    // because its input wraps the cast in Parentheses.
    expectPrinted(swiftTypesRun(), {
        {"a cast to a class is forced", R"x(Cast(type: TypeColor(), expression: "color"))x", "color as! UIColor"},
        {"a cast of an expression to the number type converts", R"x(Cast(type: TypeNumber(), expression: "width"))x", "CGFloat(width)"},
        {"a number cast to the number type has a fraction digit", "Cast(type: TypeNumber(), expression: 3)", "3.0"},
        {"a number left for conversion", "CastToNumber(expression: 2)", "2.0"},
        {"the shadow's colour",
         R"x(Parentheses(expression: Cast(type: TypeColor(), expression: AccessProperty(receiver: "shadow", property: "shadowColor"))))x",
         "(shadow.shadowColor as! UIColor)"},
        {"a soft cast", R"x(CastSoft(expression: "colors", type: "CFArray"))x", "colors as CFArray"},
        {"a bridging cast leaves the expression", R"x(BridgeCast(type: TypeAny(), expression: "cgColor"))x", "cgColor"},
        {"a bridging cast without a type", R"x(BridgeCast(expression: "cgColor"))x", "cgColor"},
    });

    // Printed text cannot show which node a cast became, so these rows stop after composing. The
    // expected trees are compared as written and are not composed themselves, so they must already
    // be in composed form: TypeColor has to appear as ColorClass, while TypeNumber stays as it is
    // at this stage.
    const ModuleRun run = swiftTypesRun();
    const struct {
        const char* input;
        const char* composed;
    } cases[] = {
        {R"x(Cast(type: TypeNumber(), expression: "width"))x", R"x(CallFunction(name: TypeNumber(), argument: "width"))x"},
        {R"x(Cast(type: TypeColor(), expression: "c"))x", R"x(CastForce(expression: "c", type: ColorClass()))x"},
        {R"x(BridgeCast(type: TypeAny(), expression: "c"))x", R"x("c")x"},
        {R"x(AccessClass(object: "view"))x", R"x(AccessProperty(receiver: "view", property: "dynamicType"))x"},
    };
    for (const auto& c : cases) {
        const DGTreeRef composed = run.compose(ruleTree(QString::fromUtf8(c.input)));
        EXPECT_TRUE(DGTree::equal(composed, ruleTree(QString::fromUtf8(c.composed)))) << c.input << "\ngave: " << swiftTypesTreeText(composed);
    }
}

TEST(DGModuleSwiftTypes, TypeListsFunctionTypesAndMethodResults)
{
    // A type list prints by its length: none gives "()", one gives the bare type, and two or more
    // get parentheses and commas. A closure must keep the parentheses even for one argument, so it
    // cannot rely on the list there. "No result" also differs by context: a closure spells it out
    // as "() -> Void", whereas a method drops the arrow as well. The "ab" row proves this, as four
    // empty results between "a" and "b" leave nothing behind, not even a space.
    expectPrinted(swiftTypesRun(), {
        {"a list of one type", "TypeList(types: [TypeNumber()])", "CGFloat"},
        {"a type alone", "TypeList(types: TypeNumber())", "CGFloat"},
        {"two types", "TypeList(types: [TypeNumber(), TypeNumber()])", "(CGFloat, CGFloat)"},
        {"no types", "TypeList()", "()"},
        {"an empty list", "TypeList(types: [])", "()"},
        {"the blending closure",
         R"x(TypedIdentifier(identifier: "blend", type: TypeClosure(type: TypeColor(), arguments: [TypeColor(), TypeNumber(), TypeColor()])))x",
         "blend: (UIColor, CGFloat, UIColor) -> UIColor"},
        // Swift refuses a single argument type without parentheses.
        {"one argument type", R"x(TypedIdentifier(identifier: "blend", type: TypeClosure(type: TypeColor(), arguments: [TypeNumber()])))x",
         "blend: (CGFloat) -> UIColor"},
        {"one argument type alone", R"x(TypeClosure(type: TypeColor(), arguments: TypeNumber()))x", "(CGFloat) -> UIColor"},
        {"two argument types", R"x(TypeClosure(type: TypeColor(), arguments: [TypeColor(), TypeNumber()]))x",
         "(UIColor, CGFloat) -> UIColor"},
        {"no argument types", "TypeClosure(type: TypeColor())", "() -> UIColor"},
        {"an empty list of argument types", "TypeClosure(type: TypeNone(), arguments: [])", "() -> Void"},
        {"the identifier of a closure type is not used", R"x(TypeClosure(type: TypeColor(), identifier: "b", arguments: [TypeColor()]))x",
         "(UIColor) -> UIColor"},
        {"a method's result", "MethodType(type: TypeColor())", " -> UIColor"},
        {"a method's results", "MethodType(type: [TypeNumber(), TypeNumber()])", " -> (CGFloat, CGFloat)"},
        {"a method without a result has no arrow",
         R"x(["a", MethodType(), MethodType(type: []), MethodType(type: TypeNone()), MethodType(type: [TypeNone()]), "b"])x", "ab"},
        {"the arrow", "Arrow()", " -> "},
    });

    // These rows show where the parentheses come from. With three arguments the input is a
    // TypeList, which brings its own when printed; with one it is a Parentheses node instead,
    // because a list of one prints bare. With none it is an empty TypeList, which prints "()". A
    // method's result becomes a plain list of the arrow and a TypeList, so a single type follows
    // the arrow without parentheses.
    const ModuleRun run = swiftTypesRun();
    const struct {
        const char* input;
        const char* composed;
    } cases[] = {
        {"TypeClosure(type: TypeColor(), arguments: [TypeColor(), TypeNumber(), TypeColor()])",
         "TypeFunction(input: TypeList(types: [ColorClass(), TypeNumber(), ColorClass()]), output: ColorClass())"},
        {"TypeClosure(type: TypeColor(), arguments: [TypeNumber()])",
         "TypeFunction(input: Parentheses(expression: TypeNumber()), output: ColorClass())"},
        {"TypeClosure(type: TypeColor())", "TypeFunction(input: TypeList(), output: ColorClass())"},
        {"MethodType(type: TypeColor())", "[Arrow(), TypeList(types: ColorClass())]"},
        {"TypeTextAttributes()", "DictionaryOfType(key: TypeTextAttributeName(), value: TypeAny())"},
        {"ArrayOfCFType(element: TypeCGColor())", "ArrayOfType(element: TypeCGColor())"},
        {"TypeObjectArray()", "ArrayOfType(element: ObjectClass())"},
    };
    for (const auto& c : cases) {
        const DGTreeRef composed = run.compose(ruleTree(QString::fromUtf8(c.input)));
        EXPECT_TRUE(DGTree::equal(composed, ruleTree(QString::fromUtf8(c.composed)))) << c.input << "\ngave: " << swiftTypesTreeText(composed);
    }
}

TEST(DGModuleSwiftTypes, WorkedDeclarations)
{
    const ModuleRun run = swiftTypesRun();
    // The pieces are joined without separators. The space before the arrow in the second row comes
    // from the arrow's own text, " -> ", and the line break in the first comes from Statement.
    expectPrinted(run, {
        {"1 the text attributes",
         R"x(Statement(content: TypedIdentifier(identifier: "attributes", type: TypeTextAttributes())))x",
         "attributes: [NSAttributedStringKey: Any]\n"},
        {"3 a method's result after its arguments", R"x(["func f()", MethodType(type: TypeColor())])x", "func f() -> UIColor"},
        {"6 an image unwrapped", R"x(UnwrapOptional(value: "image"))x", "image!"},
    });
}

TEST(DGModuleSwiftTypes, NodesWithoutTheirChildStay)
{
    const ModuleRun run = swiftTypesRun();
    // Each input lacks a child its rule needs, and the node must come through both steps unchanged
    // rather than print half a type. The types given here are plain strings such as "T", because a
    // neutral type inside would be composed and the tree would no longer equal its input. A
    // closure type without arguments is not such a case: it lacks nothing as long as it has its
    // type, and prints "() -> UIColor".
    for (const char* input : {R"x(TypeEnum(namespace: "Shape"))x", R"x(Cast(type: "T"))x", "CoreType()", "InOut()", "UnwrapOptional()",
                              R"x(TypeClosure(identifier: "b"))x", R"x(TypedIdentifier(identifier: "x"))x", "OptionalType()"}) {
        const DGTreeRef tree = ruleTree(QString::fromUtf8(input));
        EXPECT_TRUE(DGTree::equal(run.composeAndUnparse(tree), tree)) << input;
    }
    // A typed identifier without identifier keeps its (composed) type.
    EXPECT_TRUE(DGTree::equal(run.compose(ruleTree(QStringLiteral("TypedIdentifier(type: TypeString())"))),
                              ruleTree(QStringLiteral("TypedIdentifier(type: StringClass())"))));
}

TEST(DGModuleSwiftTypes, LoadingAndMaps)
{
    // Asks the real module selection for a configuration and looks for the class name in the
    // answer, so these checks cover the choice by language and not only the module's contents.
    const auto loads = [](const DGConfigurationPtr& configuration) {
        for (const DGModulePtr& module : DGModule::modulesForConfiguration(configuration)) {
            if (module->className() == u"DGModule_Swift_Types")
                return true;
        }
        return false;
    };
    EXPECT_TRUE(loads(swiftTypesConfiguration()));
    // A language version of 0 must not keep the module out.
    EXPECT_TRUE(loads(swiftTypesConfiguration(0)));
    DGConfigurationPtr objectiveC = DGConfiguration::create();
    objectiveC->setLanguage(DGConfiguration::LanguageObjectiveC);
    EXPECT_FALSE(loads(objectiveC));
    DGConfigurationPtr java = DGConfiguration::create();
    java->setLanguage(DGConfiguration::LanguageJava);
    EXPECT_FALSE(loads(java));
    // A configuration whose language was never set must not pick up the Swift types either.
    EXPECT_FALSE(loads(DGConfiguration::create()));

    // Loaded without neighbours, so that the only entry in the run is the module whose maps are
    // counted.
    const ModuleRun run = ModuleRun::withModules({QStringLiteral("DGModule_Swift_Types")}, {}, swiftTypesConfiguration());
    // ASSERT rather than EXPECT: it leaves the test on failure, so the index 0 below is never used
    // on an empty list.
    ASSERT_EQ(run.modules().size(), 1u);
    const DGModulePtr& module = run.modules()[0];
    EXPECT_EQ(module->name(), QStringLiteral("Swift: Types"));
    // The exact counts make an entry added to or dropped from either map fail here. Whoever
    // changes a map on purpose must change the number too, and should add a row for the new entry
    // to the tables above.
    EXPECT_EQ(module->composingMap().size(), 22u);
    // The Part's 27, and the empty type list's "()".
    EXPECT_EQ(module->unparsingMap().size(), 28u);
    // All the work is done through the two maps. A rule, pruning entry or cleanup added to the
    // module would show up in these checks.
    EXPECT_TRUE(module->composingRules().isEmpty());
    EXPECT_TRUE(module->unparsingRules().isEmpty());
    EXPECT_TRUE(module->pruningMap().empty());
    EXPECT_TRUE(module->composingCleanup().isEmpty());
    EXPECT_TRUE(module->unparsingCleanup().isEmpty());
}

} // namespace
