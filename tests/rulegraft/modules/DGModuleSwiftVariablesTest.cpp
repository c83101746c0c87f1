// Swift: Variables: the worked declarations and cached result, the texts of
// declarations, assignments, number arrays, closure variables, properties
// with accessors and class properties, printed by the Swift family with
// scopes on their own line and on the head's line; the edge cases of the
// keyword, the statement end, values, system colours, numbered variables
// and the cache's member; the composed forms; and the module's identity.
#include "rulegraft/modules/SwiftModulesRun.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

// A namespace of its own: the kit's names stay out of the other test files
// of a unity batch.
namespace swiftvariablestest {
using namespace swiftmodules;
namespace {

// The printed type depends on the declared type. A number, a text attribute dictionary and a
// declaration without a value name their type, while a colour with a value leaves Swift to infer
// it. A declaration says let unless it is mutable, but the uninitialized and multi-declaration
// forms say var without carrying any mutable flag, since they are assigned later.
TEST(DGModuleSwiftVariables, WorkedDeclarations)
{
    // Each row is a label, the input tree, the text with an opening brace on its own line and the
    // text with it on the head's line. A nullptr marks the column for which a row gives no
    // separate text. Names are adapted on the way: selector "redColor" loses its suffix and gives
    // UIColor.red, case "StyleSingle" gets a small first letter, and the operator "+" is put
    // before the equals sign to give +=.
    expectPrinted({
        {"1 a number constant", R"x(Declaration(type: TypeNumber(), identifier: "radius", value: 5))x", "let radius: CGFloat = 5\n", nullptr},
        {"1 a colour variable", R"x(Declaration(mutable: true, type: TypeColor(), identifier: "fill", value: SystemColor(selector: "redColor")))x",
         "var fill = UIColor.red\n", nullptr},
        {"a constant of another type takes its type from the value", R"x(Declaration(type: TypeColor(), identifier: "fill", value: "value"))x",
         "let fill = value\n", nullptr},
        {"a variable declared for later assignment", R"x(UninitializedDeclaration(type: TypeImage(), identifier: "image"))x",
         "var image: UIImage\n", nullptr},
        {"a multi-declaration",
         R"x(MultiDeclaration(type: TypeNumber(), assignments: [MultiDeclarationAssignment(type: TypeNumber(), identifier: "r", value: 0),
             MultiDeclarationAssignment(type: TypeNumber(), identifier: "g", value: 0)]))x",
         "var r: CGFloat = 0, g: CGFloat = 0\n", nullptr},
        {"assignments", R"x([Assignment(left: "x", right: 1), Assignment(left: "y", right: "x", operator: "+")])x", "x = 1\ny += x\n", nullptr},
        {"a property write", R"x(SetProperty(receiver: "shadow", property: "shadowBlurRadius", value: 5))x", "shadow.shadowBlurRadius = 5\n",
         nullptr},
        {"a constant array of numbers", R"x(NumberArrayDeclaration(identifier: "gradientLocations", numbers: [0, 0.5, 1]))x",
         "let gradientLocations: [CGFloat] = [0, 0.5, 1]\n", nullptr},
        {"a dictionary-typed constant shows its type",
         R"x(Declaration(type: TypeTextAttributes(), identifier: "attributes", value: "a"))x",
         "let attributes: [NSAttributedStringKey: Any] = a\n", nullptr},
        {"the four numbered variables", R"x(DeclarationOfArrayOf4Numbers(mutable: true, identifier: "colorRGBA"))x",
         "var colorRGBA_0: CGFloat = 0, colorRGBA_1: CGFloat = 0, colorRGBA_2: CGFloat = 0, colorRGBA_3: CGFloat = 0\n", nullptr},
        {"one of them", R"x(AccessIndexedTuple(identifier: "colorRGBA", index: 2))x", "colorRGBA_2", nullptr},
        {"a raw enumeration value", R"x(RawEnumValue(enum: "NSUnderlineStyle", case: "StyleSingle"))x", "NSUnderlineStyle.styleSingle.rawValue",
         nullptr},
    });
}

// The input states the types twice, in the declaration's arguments and in the closure's own, but
// the text shows them once, in the function type. The brace stays behind the equals sign even in
// the own-line column, because a closure is a value and not a scope. The line after "in" is not
// empty: it holds the four spaces of the indentation, and the expected text has to keep them.
TEST(DGModuleSwiftVariables, ClosureVariable)
{
    // The colour-blending closure: its function type after the name, its
    // parameters bare.
    expectPrinted({{"a closure kept in a constant",
                    R"x(ClosureDeclaration(type: TypeColor(), identifier: "blend", arguments: [TypeColor(), TypeNumber(), TypeColor()],
                        value: Closure(arguments: [ClosureArgument(type: TypeColor(), identifier: "color1"), ClosureArgument(type: TypeNumber(), identifier: "fraction"),
                                                   ClosureArgument(type: TypeColor(), identifier: "color2")],
                                       implementation: [Return(value: "color1")])))x",
                    "let blend: (UIColor, CGFloat, UIColor) -> UIColor = {\n    color1, fraction, color2 in\n    \n    return color1\n}\n", nullptr}});
}

// The accessor block follows the initial value, so the brace style also decides how the property's
// own line ends: after "= []" comes either a line break or a space and the brace.
TEST(DGModuleSwiftVariables, Properties)
{
    // The loop head and its Scope are separate neighbours in the didSet list, and the brace style
    // decides what joins them. The second row lists its accessors in reverse, didSet first and get
    // last, so the printed order cannot come from the input; its empty willSet leaves no trace. In
    // the last row the closure is called at once by "}()", and its type follows as a cast. Its
    // body is indented by eight spaces and its end by four, although the static let itself starts
    // at the margin.
    expectPrinted({
        {"an outlet collection with its didSet block only",
         R"x(PropertyAccessors(attributes: IBOutlet(), type: TypeObjectArray(), name: "canvas1Targets", value: InlineArray(objects: []),
             didSet: [ForInLoop(type: TypeObject(), identifier: "target", collection: "canvas1Targets"),
                      Scope(content: CallMethodStatement(receiver: "target", name: "perform", isAttached: false,
                                                         arguments: [Argument(value: "setImage"), Argument(name: "with", value: "image")])),
                      NewLine()]))x",
         "@IBOutlet var canvas1Targets: [NSObject] = []\n{\n    didSet\n    {\n        for target in canvas1Targets\n        {\n"
         "            target.perform(setImage, with: image)\n        }\n    }\n}\n",
         "@IBOutlet var canvas1Targets: [NSObject] = [] {\n    didSet {\n        for target in canvas1Targets {\n"
         "            target.perform(setImage, with: image)\n        }\n    }\n}\n"},
        {"accessors in the order get, set, willSet, didSet; those without content left out",
         R"x(PropertyAccessors(type: TypeNumber(), name: "x", value: 0, didSet: Statement(content: "d"), willSet: [], set: Statement(content: "s"),
             get: Statement(content: "g")))x",
         nullptr,
         "var x: CGFloat = 0 {\n    get {\n        g\n    }\n    set {\n        s\n    }\n    didSet {\n        d\n    }\n}\n"},
        {"the language has lazy class properties", "SupportsLazyClassProperties()", "true", nullptr},
        {"a class property", R"x(DeclareClassProperty(identifier: "fillColor", value: SystemColor(selector: "blackColor")))x",
         "static let fillColor = UIColor.black\n", nullptr},
        {"a class property computed by a closure called at once",
         R"x(DeclareClassProperty(identifier: "shade", value: ClassPropertyGetterImplementation(type: TypeColor(),
             content: [Declaration(type: TypeColor(), identifier: "base", value: SystemColor(selector: "redColor")), Return(value: "base")])))x",
         "static let shade = {\n        let base = UIColor.red\n        return base\n    }() as UIColor\n", nullptr},
    });
}

// The result is kept in a static member of a local struct, as a Swift function has no static local
// variables. The early return has to come first: it declares the struct and also the plain
// variable that the assignment fills. The store has to come before the return, or the next call
// would find nil and draw again. The identifier must be the same in all three nodes.
TEST(DGModuleSwiftVariables, WorkedCachedResult)
{
    // An image method without arguments: its first seven lines and its end.
    const char* method = R"x([LocalCacheEarlyReturn(type: TypeImage(), identifier: "image"), Assignment(left: "image", right: "drawn"),
                              LocalCacheStore(identifier: "image"), Return(value: "image")])x";
    // Both columns are written out because the struct and the if each open a scope. From "var
    // image" on, the two texts are the same.
    expectPrinted({{"2 the local cache", method,
                    "struct LocalCache\n{\n    static var image: UIImage!\n}\nif LocalCache.image != nil\n{\n    return LocalCache.image\n}\n"
                    "var image: UIImage\nimage = drawn\nLocalCache.image = image\nreturn image\n",
                    "struct LocalCache {\n    static var image: UIImage!\n}\nif LocalCache.image != nil {\n    return LocalCache.image\n}\n"
                    "var image: UIImage\nimage = drawn\nLocalCache.image = image\nreturn image\n"}});
}

// The flags are compared with boolean leaves, not read as truthy values. For mutable, the string
// "true" and the number 1 still give let. For end, true gives the line break and the string "no"
// gives none, while the rows that leave end out do get one. The "|" between the declarations makes
// a missing or extra break visible.
TEST(DGModuleSwiftVariables, EdgeCases)
{
    // A null value prints as nil, but a missing value or an empty sequence drops the equals sign,
    // and then even a colour names its type. For system colours the ending "Color" is removed with
    // its exact capitals: "Color" leaves nothing after the dot, "tintcolor" stays whole, and
    // ["clear", "Color"] is joined first and gives clear. A number, alone or inside a sequence,
    // makes the selector nil.
    expectPrinted({
        {"let for mutable false, absent and any other tree",
         R"x([Declaration(mutable: false, type: TypeColor(), identifier: "a", value: "v"), Declaration(type: TypeColor(), identifier: "b", value: "v"),
             Declaration(mutable: "true", type: TypeColor(), identifier: "c", value: "v"), Declaration(mutable: 1, type: TypeColor(), identifier: "d", value: "v")])x",
         "let a = v\nlet b = v\nlet c = v\nlet d = v\n", nullptr},
        {"end false: no line break; end true or another tree",
         R"x([Declaration(type: TypeNumber(), identifier: "a", value: 1, end: false), "|",
             Declaration(type: TypeNumber(), identifier: "b", value: 2, end: true), "|",
             Declaration(type: TypeNumber(), identifier: "c", value: 3, end: "no"), "|"])x",
         "let a: CGFloat = 1|let b: CGFloat = 2\n|let c: CGFloat = 3|", nullptr},
        {"the null leaf is a value",
         R"x([Declaration(type: TypeNumber(), identifier: "x", value: null), Declaration(type: TypeColor(), identifier: "y", value: null)])x",
         "let x: CGFloat = nil\nlet y = nil\n", nullptr},
        {"no value or an empty one: the typed name",
         R"x([Declaration(type: TypeColor(), identifier: "a"), Declaration(mutable: true, type: TypeColor(), identifier: "b", value: []),
             Declaration(type: TypeNumber(), identifier: "c"), Declaration(mutable: true, type: TypeNumber(), identifier: "d", value: [])])x",
         "let a: UIColor\nvar b: UIColor\nlet c: CGFloat\nvar d: CGFloat\n", nullptr},
        {"system colours",
         R"x([SystemColor(selector: "blueColor"), " ", SystemColor(selector: "blue"), " ", SystemColor(selector: "Color"), " ",
             SystemColor(selector: "tintcolor"), " ", SystemColor(selector: ["clear", "Color"]), " ", SystemColor(selector: 5), " ",
             SystemColor(selector: ["red", 1])])x",
         "UIColor.blue UIColor.blue UIColor. UIColor.tintcolor UIColor.clear UIColor.nil UIColor.nil", nullptr},
        {"the fourth numbered variable", R"x(AccessIndexedTuple(identifier: "colorHSBA", index: 3))x", "colorHSBA_3", nullptr},
        {"the cache's member is an implicitly unwrapped image whatever the type",
         R"x(LocalCacheEarlyReturn(type: TypeColor(), identifier: "cached"))x",
         nullptr,
         "struct LocalCache {\n    static var cached: UIImage!\n}\nif LocalCache.cached != nil {\n    return LocalCache.cached\n}\n"
         "var cached: UIColor\n"},
        {"an instance-variable assignment is deleted", R"x(["a", IvarUnownedAssignment(ivar: "i", value: "v"), "b"])x", "ab", nullptr},
    });
}

// These rows compare trees instead of text, so they catch a change in the intermediate nodes that
// other rules match on, even where the printed Swift would stay the same.
TEST(DGModuleSwiftVariables, ComposedForms)
{
    // In the first row mutable and end are carried over to the RawDeclaration, and the name is
    // paired with its type in a TypedIdentifier. Without a type there is nothing to pair, so that
    // Declaration passes through unchanged. The numbered name stays a sequence of three leaves
    // with the index still a number; it becomes one word, such as c_0, only when printed.
    expectComposed({
        {"a number-typed declaration without a value",
         R"x(Declaration(mutable: true, type: TypeNumber(), identifier: "x", end: false))x",
         R"x(RawDeclaration(mutable: true, identifier: TypedIdentifier(identifier: "x", type: TypeNumber()), end: false))x"},
        {"a declaration without a type stays", R"x(Declaration(identifier: "x", value: 1))x", R"x(Declaration(identifier: "x", value: 1))x"},
        {"the cache's store", R"x(LocalCacheStore(identifier: "image"))x",
         R"x(Statement(content: Assign(left: AccessProperty(receiver: LocalCache(), property: "image"), right: "image")))x"},
        {"a numbered variable's name: a plain underscore", R"x(AccessIndexedTuple(identifier: "c", index: 0))x", R"x(["c", "_", 0])x"},
        {"the answer to lazy class properties is the boolean leaf", "SupportsLazyClassProperties()", "true"},
    });
}

TEST(DGModuleSwiftVariables, LoadingAndRules)
{
    EXPECT_TRUE(swiftmodules::loads(u"DGModule_Swift_Variables", configuration(true)));
    // A configuration of its own, so that the changed language version does not reach the other
    // checks.
    DGConfigurationPtr swift3 = configuration(false);
    swift3->setLanguageVersion(30000);
    EXPECT_TRUE(swiftmodules::loads(u"DGModule_Swift_Variables", swift3));
    // The module must stay out for other target languages; the number in the failure message tells
    // which language let it in.
    for (const DGConfiguration::Language language : {DGConfiguration::LanguageObjectiveC, DGConfiguration::LanguageJava}) {
        DGConfigurationPtr other = DGConfiguration::create();
        other->setLanguage(language);
        EXPECT_FALSE(swiftmodules::loads(u"DGModule_Swift_Variables", other)) << int(language);
    }

    const ModuleRun only = ModuleRun::withModules({QStringLiteral("DGModule_Swift_Variables")}, {}, configuration(true));
    // An assertion that ends the test, because the next line reads the first element and would go
    // out of bounds on an empty list.
    ASSERT_EQ(only.modules().size(), 1u);
    const DGModulePtr& module = only.modules()[0];
    EXPECT_EQ(module->name(), QStringLiteral("Swift: Variables"));
    // The sizes pin the number of rules in each table, so adding or removing a rule in the module
    // means changing the count here too.
    EXPECT_EQ(module->composingMap().size(), 19u);
    EXPECT_EQ(module->unparsingRules().size(), 1);
    EXPECT_EQ(module->unparsingMap().size(), 10u);
    // The remaining tables are expected to be empty: the module works through its composing map,
    // its unparsing map and one unparsing rule, with no pruning or cleanup.
    EXPECT_TRUE(module->composingRules().isEmpty());
    EXPECT_TRUE(module->pruningMap().empty());
    EXPECT_TRUE(module->pruningRules().isEmpty());
    EXPECT_TRUE(module->composingCleanup().isEmpty());
    EXPECT_TRUE(module->unparsingCleanup().isEmpty());
}

} // namespace
} // namespace swiftvariablestest
