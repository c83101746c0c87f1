// The Swift the rule engine prints, parsed by tree-sitter for Swift 3 and
// Swift 4 configurations: the language modules' forms as values,
// annotations, statements and declarations (math, memory, versions,
// geometry, strings, and the structure, types, literals, methods and
// variables forms that need whole declarations to parse), the empty
// document's style class, and the engine's fixtures.
// Every row and fixture of both configurations goes to one parser run.
// A fixture that some loaded module cannot print yet is reported as
// UNSUPPORTED by name (the test is then marked skipped, with the list),
// never checked or passed silently.

#include "CodeCheck.h"
#include "EngineFixtures.h"

#include "app/AppTestSupport.h"
#include "rulegraft/DGModule.h"
#include "rulegraft/DGPrinter.h"
#include "rulegraft/core/DGRewriter.h"
#include "rulegraft/modules/DGRuleFile.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

using namespace codecheck;

namespace engineswiftcheck {
namespace {

// The Apple framework names the Swift modules print through, until the
// framework modules exist; loaded after every real module, so a real rule
// for the same node comes first.
const char* const kFrameworkNames = R"x(
unparsing map:
- TypeNumber() -> T"CGFloat"
- TypePoint() -> T"CGPoint"
- TypeSize() -> T"CGSize"
- TypeRectangle() -> T"CGRect"
- TypeInsets() -> T"UIEdgeInsets"
- TypeTransform2D() -> T"CGAffineTransform"
- ColorClass() -> T"UIColor"
- FontClass() -> T"UIFont"
- ImageClass() -> T"UIImage"
- PathClass() -> T"UIBezierPath"
- ShadowClass() -> T"NSShadow"
- TypeCGColor() -> CoreType(type: TypeCGColorStruct())
- TypeCGColorStruct() -> T"CGColor"
- UserInterfaceFramework() -> T"UIKit"
- ResizedShadowScale() -> T"resizedShadowScale"
- ShapePathBoundingRectangle() -> T"shapeRect"

)x";

// Both maps come from one parsed rule file, and the text it parses has only an unparsing map
// section, so the module adds names at printing time and no composing rules. It is never
// registered. rowProcessor adds it by hand, so its names reach the rows and the worked source
// file, but not the processor that fixtureProcessor builds.
class FrameworkNamesModule : public DGModule {
public:
    QString name() const override { return QStringLiteral("Test: Framework Names"); }
    // Ignores the configuration, which is sound here because the rule text holds plain type and
    // class names that are the same for Swift 3 and Swift 4.
    bool shouldLoad() const override { return true; }
    DGModuleMap composingMap() const override { return file()->map(DGRulePhase::Composing); }
    DGModuleMap unparsingMap() const override { return file()->map(DGRulePhase::Unparsing); }

private:
    // Parses the text on the first call and keeps the result in a function-local static.
    // rowProcessor makes a new module for each configuration, so two instances share this one
    // parse. The object is const and handed out by reference, so one instance cannot change what
    // another one sees.
    static const std::shared_ptr<const DGRuleFile>& file()
    {
        static const std::shared_ptr<const DGRuleFile> parsed =
            DGRuleFile::parse(QStringLiteral("FrameworkNames.rules"), QString::fromUtf8(kFrameworkNames));
        // Stands outside the static initialiser, so it runs on every call and a broken rule text
        // fails each test that asks for a map, not just the first one. EXPECT rather than ASSERT,
        // because an ASSERT macro returns without a value and this function has to return one.
        EXPECT_TRUE(parsed->isValid()) << parsed->error().toStdString();
        return parsed;
    }
};

// A module of a rule text of the test's own.
class RulesModule : public DGModule {
public:
    // The rules are parsed when the module is made, so the maps can be asked for repeatedly
    // without parsing again. The text must be a complete rule file with its section heading, such
    // as "composing map:" followed by rule lines. A bare tree is not enough here, unlike in
    // notationTree, which adds the heading itself.
    explicit RulesModule(const std::string& rules) : m_file(DGRuleFile::parse(QStringLiteral("Drawing.rules"), QString::fromStdString(rules)))
    {
        // A parse error is reported with the parser's own message but does not stop the test. A
        // constructor cannot use the ASSERT macros, since they return from the function they stand
        // in.
        EXPECT_TRUE(m_file->isValid()) << m_file->error().toStdString();
    }
    QString name() const override { return QStringLiteral("Test: Drawing"); }
    bool shouldLoad() const override { return true; }
    // Only the composing map is overridden. Rules that a text puts under an unparsing heading
    // would be parsed but not handed out by this class, so a test that needs such rules must add
    // the matching override first.
    DGModuleMap composingMap() const override { return m_file->map(DGRulePhase::Composing); }

private:
    // Held per instance, unlike the shared static of FrameworkNamesModule, because each module is
    // built from a different text.
    std::shared_ptr<const DGRuleFile> m_file;
};

// Returns the module under its base type, ready to be placed in a DGModuleSet. Where the caller
// puts it in the set decides whether its rules come before or after those of the registered
// modules.
DGModulePtr drawingModule(const std::string& rules) { return std::make_shared<RulesModule>(rules); }

// Every module that loads for the configuration.
DGProcessorPtr fixtureProcessor(const DGConfigurationPtr& configuration)
{
    // FrameworkNamesModule is left out here. A fixture therefore has to be printed by registered
    // modules alone, and a node that only the test's own names could print counts as unprinted and
    // makes that fixture unsupported, where a row using the same node would still get its text.
    return DGProcessor::processorWithModules(configuration, DGModule::modulesForConfiguration(configuration));
}

// One Swift version to generate for. The label names the batch and appears in the UNSUPPORTED
// lines, while the number is what the configuration and the document are given.
struct Configuration {
    const char* label;
    // Ten times the language version, so Swift 3 is 30 and Swift 4 is 40.
    qint64 swiftVersion;
};
// The order is relied on below. Batches are pushed in this order, textOf takes an index into them
// with 0 as its default, the version-dependent expectations treat 0 as Swift 3 and 1 as Swift 4,
// and the second test picks element 1. A further version belongs at the end, and the loops over
// {0, 1} do not pick it up by themselves.
const Configuration kConfigurations[] = {{"Swift 3", 30}, {"Swift 4", 40}};

DGConfigurationPtr swiftConfiguration(const Configuration& c)
{
    // The target is fixed to iOS Swift, so the version is the only thing that differs between two
    // configurations made here.
    return enginefixtures::engineConfiguration(DLDocument::TargetIOSSwift, c.swiftVersion);
}

// Every module that loads for the configuration and the framework names.
DGProcessorPtr rowProcessor(const DGConfigurationPtr& configuration)
{
    DGModuleSet modules = DGModule::modulesForConfiguration(configuration);
    // Position is priority: for a node that several modules can print, the earlier module answers.
    // Appending makes these names a fallback, so a registered module that gains a rule for
    // TypeNumber() takes over without a change here. The second test does the opposite and inserts
    // its module at the front.
    modules.push_back(std::make_shared<FrameworkNamesModule>());
    return DGProcessor::processorWithModules(configuration, modules);
}

// Turns one tree in rule notation into a tree object by borrowing the rule file parser. Both ways
// of producing text, printed and generated, get their input from here.
DGTreeRef notationTree(const char* notation)
{
    // A cleanup section lists plain trees instead of "pattern -> result" pairs, so a bare tree
    // becomes a valid file once the heading is put before it. For the row "e" the parsed text is
    // "composing cleanup:", a line break, "E()" and a final line break. Nothing is ever rewritten
    // with this cleanup, it only serves as a container.
    const auto file = DGRuleFile::parse(QStringLiteral("tree"), QStringLiteral("composing cleanup:\n") + QString::fromUtf8(notation) + u'\n');
    EXPECT_TRUE(file->isValid()) << file->error().toStdString();
    const DGPatternList trees = file->cleanup(DGRulePhase::Composing);
    // Only the first tree is used, so a row that needs several nodes has to wrap them in one list
    // with square brackets. If the text gave no tree at all the result is a null reference, which
    // printed and generated receive as their input.
    return trees.isEmpty() ? DGTreeRef() : trees.front();
}

// The text of a tree as the processor composes, unparses and prints it.
QString printed(const DGProcessorPtr& processor, const char* notation)
{
    // One stop value is handed to both rewriters and examined once at the end, with the notation
    // in the message so that the failing row can be found among the many that share this function.
    DGRewriteStop stop = DGRewriteStop::None;
    const DGTreeRef composed = processor->composingRewriter()->transformTree(notationTree(notation), &stop);
    // Unparsing works on the composed tree and not on the notation, so the order of the two passes
    // matters: composing rules first replace high-level nodes such as BuildPath, then unparsing
    // rules turn what is left into text. If composing gives no tree, the second pass is skipped
    // and the printer gets a null tree.
    const DGTreeRef unparsed = composed ? processor->unparsingRewriter()->transformTree(composed, &stop) : DGTreeRef();
    EXPECT_EQ(stop, DGRewriteStop::None) << notation;
    // The printer belongs to the processor, so the text follows the same configuration as the two
    // rewriting passes. The result is only the fragment for the tree. The caller still has to
    // place it into code that can stand alone.
    return processor->printer()->codeFromTree(unparsed);
}

// The source file of a whole generation of the tree.
QString generated(const DGProcessorPtr& processor, const char* notation)
{
    // Runs the processor's full generation instead of driving the two rewriters by hand as printed
    // does. The worked source file needs this because its root describes files, and the text
    // wanted is that of a resulting source, not of a fragment.
    const DGResultPtr result = processor->synchronouslyProcessObject(DGProcessorObject(notationTree(notation)));
    // A missing result, an empty list of sources and a source without a string all end as a null
    // QString, so the caller needs no separate error path.
    if (!result || result->sources().isEmpty())
        return QString();
    return result->sources().front().string().value_or(QString());
}

// One row: the tree's text put into `use` at "%1".
struct Row {
    // Becomes the unit's name, which identifies the row in parser reports and is the key that
    // textOf looks up. Keep it unique, since textOf returns the first unit with a given name.
    // Renaming a row means changing the expectations that ask for it.
    const char* name;
    // Rule notation for a single tree, as notationTree expects it. Several nodes are written as
    // one list in square brackets, with literal separators such as ", " between them where the
    // surrounding code needs them.
    const char* tree;
    // Gives the fragment a context in which it is a complete piece of Swift. With "let v = %1" and
    // a line break, the fragment CGFloat.nan becomes "let v = CGFloat.nan". Statements that need
    // parameters or a return type are wrapped in a whole function here, and a fragment that is
    // already complete uses "%1" alone.
    const char* use;
};

// What the math, memory, version and geometry modules print, as values
// and statements.
const Row kRows[] = {
    // Math: the worked example and the edge cases.
    {"workedConditional",
     R"x(Branch(condition: More(left: AccessWidth(expression: "frame"), right: 0), true: Divide(left: Minus(left: AccessWidth(expression: "frame"), right: Minus(left: "inset", right: "border")), right: 2), false: Pi()))x",
     "let v = %1\n"},
    {"integerDivision", "Divide(left: 7, right: 2)", "let v = %1\n"},
    {"enclosedDividend", R"x(Divide(left: Parentheses(expression: Plus(left: "a", right: "b")), right: 2))x", "let v = %1\n"},
    {"differences", R"x(Minus(left: "a", right: Minus(left: "b", right: "c")))x", "let v = %1\n"},
    {"productDivisor", R"x(Divide(left: "a", right: Multiply(left: "b", right: "c")))x", "let v = %1\n"},
    {"andUnderOr", R"x(Or(left: "a", right: And(left: "b", right: "c")))x", "let v = %1\n"},
    {"nilCoalescing", R"x(Elvis(left: "a", right: Elvis(left: "b", right: "c")))x", "let v = %1\n"},
    {"nestedConditional", R"x(Branch(condition: "c", true: Branch(condition: "d", true: "e", false: "f"), false: "g"))x", "let v = %1\n"},
    {"notOfEquality", R"x(Not(value: IsEqual(left: "a", right: "b")))x", "let v = %1\n"},
    {"negatedNegation", R"x(UnaryMinus(value: UnaryMinus(value: "w")))x", "let v = %1\n"},
    {"negatedSum", R"x(UnaryMinus(value: Plus(left: "a", right: "b")))x", "let v = %1\n"},
    {"remainder", R"x(Remainder(left: Plus(left: "a", right: "b"), right: "c"))x", "let v = %1\n"},
    {"fractional", R"x(Fractional(value: "t"))x", "let v = %1\n"},
    {"e", "E()", "let v = %1\n"},
    {"degrees", "Multiply(left: 45, right: DegToRad())", "let v = %1\n"},
    {"radians", R"x(Multiply(left: "r", right: RadToDeg()))x", "let v = %1\n"},
    {"nan", "NaN()", "let v = %1\n"},
    {"infinities", R"x([Infinity(), ", ", UnaryMinus(value: Infinity())])x", "let v = [%1]\n"},
    {"conversionOfASum", R"x(CastToNumber(expression: Plus(left: "a", right: "b")))x", "let v = %1\n"},
    {"functions",
     R"x([Absolute(value: "d"), ", ", FloorAutoresizing(value: "x"), ", ", Floor(value: "x"), ", ", Minimum(first: "a", second: Maximum(first: "b", second: "c")), ", ", SquareRoot(value: "a"), ", ", Round(value: "a"), ", ", Ceil(value: "a"), ", ", Sine(value: "a"), ", ", Cosine(value: "a"), ", ", Tangent(value: "a"), ", ", ArcSine(value: "a"), ", ", ArcCosine(value: "a"), ", ", ArcTangent(first: "y", second: "x"), ", ", LogarithmNatural(value: "a"), ", ", LogarithmDecimal(value: "a"), ", ", LogarithmBinary(value: "a"), ", ", Power(base: "a", exponent: 2), ", ", PowerNatural(exponent: "a"), ", ", Pythagoras(x: "a", y: "b")])x",
     "let v = [%1]\n"},
    {"comparisons",
     R"x(And(left: LessOrEqual(left: "a", right: "b"), right: Not(value: MoreOrEqual(left: "c", right: Less(left: "d", right: "e")))))x",
     "let v = %1\n"},
    {"fields",
     R"x([AccessX(expression: "p"), ", ", AccessY(expression: "p"), ", ", AccessWidth(expression: "s"), ", ", AccessHeight(expression: AccessSize(expression: "r")), ", ", AccessOrigin(expression: "r")])x",
     "let v = [%1]\n"},
    // Memory and versions.
    {"cachedColor", R"x(Assignment(left: "cache", right: Retain(value: "color")))x", "%1"},
    {"declarationWithoutAutorelease",
     R"x([Declaration(type: TypeGradient(), identifier: "gradient", value: UnwrapOptional(value: "made")), CFAutorelease(value: "gradient"), CFAutorelease(type: null, value: "gradient"), Declaration(type: TypeNumber(), identifier: "x", value: 1)])x",
     "%1"},
    {"gradientArgument", R"x(CallFunction(name: "draw", arguments: [CFAutorelease(type: TypeGradient(), value: "gradient")]))x", "%1\n"},
    // Colours and blending.
    {"colors",
     R"x([ColorRGB(red: 0.5, green: 0.5, blue: 0.5, alpha: 0.3), "\nlet rgb = ", ColorRGB(red: 0.2, green: 0.2, blue: 0.3, alpha: 1), "\nlet hsb = ", ConstructColorHSB(hue: 0.1, saturation: 0.2, brightness: 0.3, alpha: "a"), "\nlet faded = ", ColorWithAlpha(color: SystemClearColor(), alpha: "a"), "\nlet named = ", CyanColor(), "\nlet alpha = ", ColorGetAlpha(color: "faded"), "\nlet cgColor = ", ColorGetCGColor(color: "named"), "\nvar space: ", TypeCGColorSPace(), "? = nil\nvar colors: ", TypeCGColorArray(), " = []"])x",
     "let grey = %1\n"},
    {"blending",
     R"x([ApplyAlpha(alpha: "opacity"), ApplyBlendMode(blendMode: BlendMode(blendMode: 1)), ApplyBlendMode(blendMode: BlendMode(blendMode: 28)), TransparencyLayer(content: [Statement(content: "opacity = 0")]), TransparencyLayer(rectangle: "rect", content: [ApplyBlendMode(blendMode: BlendModeSourceOut())])])x",
     "%1"},
    {"retainments", R"x([Retainment(), Autoreleasement(value: "a"), SuperDealloc(), Assignment(left: "x", right: Autorelease(value: "y"))])x", "%1"},
    {"attributesType", "TypeTextAttributes()", "var attributes: %1 = [:]\n"},
    {"attributeNames", R"x([StringAttribute(name: "ForegroundColor"), ", ", StringAttribute(name: "Kern")])x", "let names = [%1]\n"},
    {"fontWeights", R"x([HalfAssedEnumValue(enum: "UIFontWeight", case: "UltraLight"), ", ", HalfAssedEnumValue(enum: "UIFontWeight", case: "Semibold")])x",
     "let weights = [%1]\n"},
    {"attributesDictionary",
     R"x(Declaration(type: TypeTextAttributes(), identifier: "attributes", value: Dictionary(pairs: [Pair(key: StringAttribute(name: "Font"), value: "font"), Pair(key: StringAttribute(name: "ForegroundColor"), value: "textColor")])))x",
     "%1"},
    // Geometry: the worked examples and the table.
    {"originAndSize", R"x(RectangleWithOriginAndSize(origin: "point", size: "size"))x", "let v = %1\n"},
    {"originX", R"x(AccessX(expression: AccessOrigin(expression: "result")))x", "let v = %1\n"},
    {"multilineRectangle",
     R"x(MultilineRectangle(x: AccessRectangleX(expression: "frame"), y: AccessRectangleY(expression: "frame"), width: 100, height: 50))x",
     "let v = %1\n"},
    {"multilineRectangleByField",
     R"x(MultilineRectangle(x: 1, y: 2, width: Minus(left: AccessRectangleWidth(expression: "frame"), right: 4), height: RectangleMaxY(rectangle: "frame")))x",
     "let v = %1\n"},
    {"insets", "InsetsMake(top: 1, left: 2, right: 3, bottom: 4)", "let v = %1\n"},
    {"zeros",
     "[ZeroStruct(type: TypeRectangle()), \", \", ZeroStruct(type: TypePoint()), \", \", ZeroStruct(type: TypeSize()), \", \", ZeroStruct(type: TypeInsets())]",
     "let v: [Any] = [%1]\n"},
    {"standardized", R"x(StandardizedRectangle(rectangle: "rect"))x", "let v = %1\n"},
    {"edges",
     R"x([RectangleMaxY(rectangle: "frame"), ", ", RectangleMaxX(rectangle: "frame"), ", ", RectangleMidX(rectangle: "frame"), ", ", RectangleMidY(rectangle: "frame"), ", ", AccessRectangleWidth(expression: "frame"), ", ", AccessRectangleHeight(expression: "frame"), ", ", AccessY(expression: AccessOrigin(expression: "frame"))])x",
     "let v = [%1]\n"},
    {"isolatedOrigin", R"x(AccessX(expression: Isolate(tree: AccessOrigin(expression: "result"))))x", "let v = %1\n"},
    {"rectanglesCompared", R"x(IsEqual(type: TypeRectangle(), left: "rect", right: "target"))x", "let v = %1\n"},
    {"values",
     R"x([PointMake(x: 1, y: 2), ", ", PathPoint(x: 1, y: 2), ", ", SizeMake(width: "w", height: 2), ", ", RectangleMake(x: 1, y: 2, width: "w", height: "h"), ", ", RectangleFromSize(size: "size")])x",
     "let v: [Any] = [%1]\n"},
    // Strings: the worked examples and the edge cases as values.
    {"textsCompared",
     R"x(And(left: IsNotEqual(type: 3, left: "title", right: String(content: "Untitled")), right: IsEqual(type: 3, left: "a", right: "b")))x",
     "let v = %1\n"},
    {"textsJoined", R"x(Concatenate(left: Concatenate(left: "name", right: String(content: " copy")), right: "c"))x", "let v = %1\n"},
    {"numberTexts", R"x([StringFromNumber(number: "count"), ", ", StringFromNumber(number: Plus(left: "x", right: 1))])x", "let v = [%1]\n"},
    {"textLength", R"x(AccessLength(expression: "name"))x", "let v = %1\n"},
    {"textRange", R"x(Range(location: 0, length: 5))x", "let v = %1\n"},
    {"underlineStyles", "[UnderlineStyleNone(), \", \", UnderlineStyleSingle(), \", \", UnderlineStyleDouble(), \", \", UnderlineStyleThick()]",
     "let v = [%1]\n"},
    // Forms of the structure, types, literals, methods and variables modules
    // that parse only inside declarations and statements.
    {"typesAsAnnotations",
     R"x([Declaration(mutable: true, identifier: "a", type: TypeAny()), Declaration(mutable: true, identifier: "b", type: TypeBoolean()),
         Declaration(mutable: true, identifier: "c", type: TypeInteger()), Declaration(mutable: true, identifier: "d", type: TypeNumberArray()),
         Declaration(mutable: true, identifier: "e", type: TypeString()), Declaration(mutable: true, identifier: "f", type: TypeColorArray()),
         Declaration(mutable: true, identifier: "g", type: TypeObjectArray()), Declaration(mutable: true, identifier: "h", type: TypeRange()),
         Declaration(mutable: true, identifier: "i", type: OptionalType(type: TypeImage())),
         Declaration(mutable: true, identifier: "j", type: UnwrappedOptionalType(type: TypeFont())),
         Declaration(mutable: true, identifier: "k", type: TypeClosure(type: TypeColor(), arguments: [TypeColor(), TypeNumber()])),
         Declaration(mutable: true, identifier: "l", type: TypeClosure(type: TypeColor(), arguments: [TypeNumber()])),
         Declaration(mutable: true, identifier: "m", type: TypeClosure(type: TypeNone())),
         Declaration(mutable: true, identifier: "n", type: TypeCGColor()),
         Declaration(mutable: true, identifier: "o", type: GenericType(type: "Set", subtype: TypeString())),
         Declaration(mutable: true, identifier: "p", type: TypeTextAttributes())])x",
     "func f() {\n%1}\n"},
    {"literalsAsValues",
     R"x([Declaration(type: TypeString(), identifier: "a", value: String(content: "Tab\tend \"quoted\" \\ back")),
         Declaration(type: TypeBoolean(), identifier: "b", value: true), Declaration(type: OptionalType(type: TypeColor()), identifier: "c", value: null),
         Declaration(type: TypeObject(), identifier: "d", value: Array(objects: ["x", "y"])),
         Declaration(type: TypeObject(), identifier: "e", value: Dictionary(pairs: [Pair(key: String(content: "k"), value: 1)])),
         Declaration(type: TypeObject(), identifier: "f", value: Dictionary(pairs: [])),
         Declaration(type: TypeObject(), identifier: "g", value: Options(options: ["a", "b"])),
         Declaration(type: TypeObject(), identifier: "h", value: EnumValue(enum: "kCGLineCap", case: "Round")),
         Declaration(type: TypeObject(), identifier: "i", value: InlineNumberArray(numbers: [1, 2, 3])),
         Declaration(type: TypeObject(), identifier: "j", value: SelectorLiteral(selector: "update:")),
         Declaration(type: TypeObject(), identifier: "k", value: CFArray(array: "colors")),
         Declaration(type: TypeObject(), identifier: "l", value: Closure(arguments: [ClosureArgument(identifier: "color1"), ClosureArgument(identifier: "fraction")], implementation: [Return(value: "color1")])),
         Declaration(type: TypeObject(), identifier: "m", value: Closure(implementation: [Return(value: "x")])),
         Declaration(type: TypeObject(), identifier: "n", value: Boxed(value: -1))])x",
     "func f() {\n%1}\n"},
    {"methodWithDeclarations",
     R"x(Method(interface: MethodInterface(isInstance: false, type: TypeImage(), name: "imageOfCanvas1", isAttached: false),
         implementation: [LocalCacheEarlyReturn(type: TypeImage(), identifier: "image"),
           Declaration(type: TypeNumber(), identifier: "width", value: 10),
           Declaration(mutable: true, type: TypeColor(), identifier: "fill", value: SystemColor(selector: "redColor")),
           MultiDeclaration(type: TypeNumber(), assignments: [MultiDeclarationAssignment(type: TypeNumber(), identifier: "r", value: 0), MultiDeclarationAssignment(type: TypeNumber(), identifier: "g", value: 0)]),
           Assignment(left: "r", right: "g", operator: "+"),
           NumberArrayDeclaration(identifier: "gradientLocations", numbers: [0, 0.5, 1]),
           DeclarationOfArrayOf4Numbers(mutable: true, identifier: "colorRGBA"),
           ClosureDeclaration(type: TypeColor(), identifier: "blend", arguments: [TypeColor(), TypeNumber(), TypeColor()],
             value: Closure(arguments: [ClosureArgument(type: TypeColor(), identifier: "color1"), ClosureArgument(type: TypeNumber(), identifier: "fraction"),
                                        ClosureArgument(type: TypeColor(), identifier: "color2")], implementation: [Return(value: "color1")])),
           SetProperty(receiver: "shadow", property: "shadowBlurRadius", value: AccessIndexedTuple(identifier: "colorRGBA", index: 2)),
           Assignment(left: "image", right: "drawn"), LocalCacheStore(identifier: "image"), Return(value: "image")]))x",
     "%1"},
    {"classWithMethodsAndProperties",
     R"x(ClassImplementation(class: "Style", superclass: ObjectClass(), content: [
         DeclareClassProperty(identifier: "fillColor", value: SystemColor(selector: "blackColor")),
         DeclareClassProperty(identifier: "shade", value: ClassPropertyGetterImplementation(type: TypeColor(),
           content: [Declaration(type: TypeColor(), identifier: "base", value: SystemColor(selector: "redColor")), Return(value: "base")])),
         PropertyAccessors(type: TypeNumber(), name: "x", value: 0, didSet: Statement(content: "print(x)"), willSet: Statement(content: "print(newValue)")),
         Method(interface: MethodInterface(isInstance: false, type: TypeNone(), name: "drawCanvas1", joiner: "With", isAttached: false,
                arguments: [Argument(name: "frame", identifier: "rect", type: TypeRectangle(), value: "CGRect.zero")]),
                implementation: [Statement(content: CallMethod(receiver: "path", name: "addLine", isAttached: false, argument: MethodArgument(name: "to", value: "p")))]),
         Method(interface: MethodInterface(isInstance: true, isPrivate: true, type: TypeNumber(), name: "scale", isAttached: false,
                argument: MethodArgument(name: "of", identifier: "rect", type: TypeRectangle())), implementation: [Return(value: AccessWidth(expression: "rect"))])]))x",
     "%1"},
    {"extensionWithInitialiser",
     R"x(ClassImplementation(class: ShadowClass(), extension: "DrawlumeAdditions", content: [
      Method(interface: ConstructorInterface(name: "shadow", joiner: "With", arguments: [
               MethodArgument(name: "color", type: TypeColor()), MethodArgument(name: "offset", type: TypeSize()),
               MethodArgument(name: "blurRadius", type: TypeNumber())]),
             implementation: [
               InitialDeclarationInConstructor(type: TypeShadow(), identifier: "shadow", constructor: Construct(type: ShadowClass())),
               SetProperty(receiver: ReceiverInConstructor(identifier: "shadow"), property: "shadowColor", value: "color"),
               SetProperty(receiver: ReceiverInConstructor(identifier: "shadow"), property: "shadowOffset", value: "offset"),
               ReturnFromConstructor(value: "shadow")])]))x",
     "%1"},
    {"workedStatements",
     R"x([If(condition: "scale > 1"), Scope(content: Return(value: "rect")), NewLine(),
         Switch(value: "behavior", cases: [
           SwitchCase(pattern: EnumValue(enum: "ResizingBehavior", case: "AspectFit"), content: Statement(content: "scale = 1")),
           SwitchCase(pattern: EnumValue(enum: "ResizingBehavior", case: "Stretch"))]),
         ForInLoop(type: "id", identifier: "target", collection: "targets"), Scope(content: Statement(content: "count += 1")), NewLine(),
         DetachedScope(content: Statement(content: "x = 0"))])x",
     "func f() -> CGRect {\n%1    return rect\n}\n"},
    {"callsOverLines",
     R"x([Statement(content: CallStructFunction(type: TypeDrawingContextStruct(), receiver: "context", name: "saveGState")),
         Statement(content: CallStructFunction(type: TypeDrawingContextStruct(), receiver: "context", name: "drawLinearGradient",
         arguments: [Argument(value: "gradient"), Argument(isOnNewLine: true, name: "start", value: "startPoint"),
                     Argument(isOnNewLine: true, name: "end", value: "endPoint"), Argument(isOnNewLine: true, name: "options", value: "[]")])),
         Statement(content: CallFunction(name: "f", arguments: ["a", MultilineRectangle(x: 1, y: 2, width: 3, height: 4)]))])x",
     "%1"},
    // Paths: the path object's construction, edits, stroke settings,
    // painting, clips and bounds; the context's clipping paths, stroke
    // outline and dash; the path type and join and cap values.
    {"uikitPaths",
     R"x([BuildRectanglePath(identifier: "r1", rectangle: "rect", corners: Corners(topLeft: true, topRight: false, bottomLeft: false, bottomRight: true), cornerRadius: 8), BuildRectanglePath(identifier: "r2", rectangle: "rect", corners: Corners(topLeft: false, topRight: true, bottomLeft: false, bottomRight: false), cornerRadius: 8), BuildRectanglePath(identifier: "r3", rectangle: "rect", corners: AllCorners(), cornerRadius: 8), BuildRectanglePath(identifier: "r4", rectangle: "rect", corners: NoCorners(), cornerRadius: 8),
         BuildPath(identifier: "b", path: BezierPath(instructions: [MoveTo(point: "q"), AddLineTo(point: "q"), AddCurveTo(point: "q", control1: "q", control2: "q"), ClosePath()])),
         SetPathWidth(path: "b", width: 2), SetPathStrokeExtra(path: "b", extra: ExtraStrokeProperties(joinStyle: 1, capStyle: 2, miterLimit: 4)), SetPathPattern(path: "b", pattern: StrokePattern(dash: 4, gap: 2, phase: 0)), SetPathEvenOddFill(evenOdd: true, path: "b"),
         ApplyColorFill(color: "color", path: "b"), ApplyColorStroke(path: "b", color: "color"), TransformPath(path: "b", transform: "t"), ApplyPathClip(path: "b"), ApplyRectangularClip(rectangle: "rect"),
         "rect = ", PathGetBounds(path: "b"), "\nrect = ", PathGetVisibleBounds(path: "b"), "\n"])x",
     "%1"},
    {"contextPaths",
     R"x([BuildClipPath(isEvenOdd: true, steps: [AddPathToContext(path: "p"), AddRectangleToContext(rectangle: "rect")]), BuildClipPath(steps: [AddRectangleToContext(rectangle: "rect")]),
         ClipToStrokePath(path: "p", extra: [ApplyPattern(pattern: StrokePattern(array: "a", count: 2, phase: 0))]),
         "let cgPath: ", TypeCGPath(), " = p.cgPath\nlet join = ", LineJoinBevel(), "\nlet cap: CGLineCap = ", LineCapSquare(), "\n"])x",
     "%1"},
    // Shadows: a declared shadow, the makeShadow closure and an inline
    // shadow, the shadow set through the context, its scaled form, clearing
    // and an inner shadow around a fill; the shadow-class category.
    {"shadows",
     R"x([MakeShadowClosureConditionedDeclaration(searchTree: InlineShadow(color: "color", offset: "offset", radius: 2)), ShadowDeclaration(identifier: "shadow", color: "color", opacity: 1, offset: SizeMake(width: 1, height: 2), radius: 3), Declaration(type: TypeShadow(), identifier: "inlined", value: InlineShadow(color: "color", offset: SizeMake(width: 0, height: 1), radius: 2)), ApplyShadowUsingFunction(shadow: "shadow"), ApplyScaledShadow(shadow: "inlined"), ApplyNoShadow(), ApplyInnerShadow(shadow: LibraryShadow(name: "shadow", identifier: "shadow", isLocal: true), rectangle: "rect", content: [ApplyColorFill(color: OpaqueShadowColor(shadow: LibraryShadow(name: "shadow", identifier: "shadow", isLocal: true)), path: "path")])])x",
     "func drawShadows(context: CGContext, color: UIColor, rect: CGRect, path: UIBezierPath, resizedShadowScale: CGFloat) {\n%1}\n"},
    {"shadowCategory", "ShadowClassExtensionImplementation()", "%1"},
    // Text: one attributed string given every attribute, drawn at a point
    // and in a rectangle; a text shape's paragraph style, attributes,
    // measuring option and drawing.
    {"attributedText",
     enginefixtures::kAttributedTextRow,
     "func drawText(text: String, font: UIFont, shadow: NSShadow, color: UIColor, width: CGFloat, origin: CGPoint, frame: CGRect) {\n%1}\n"},
    // A shape's text as the strings module writes it, its string and font
    // placeholders named as the text module substitutes them.
    {"textShape",
     R"x(ShapeTextSubstitute(substitution: "labelText", content: ShapeFontSubstitute(substitution: "labelFont", content: [ParagraphStyleDeclaration(shape: "label", value: TextAlignment(value: 2)), TextAttributesDeclaration(shape: "label", color: "textColor", font: "labelFont"),
         "let measured = labelText.boundingRect(with: CGSize(width: labelRect.width, height: CGFloat.infinity), options: ", TextRectUsesLineFragmentOrigin(), ", attributes: labelTextAttributes, context: nil)\n",
         DrawText(rectangle: "measured", attributes: "labelTextAttributes")])))x",
     "func drawLabel(labelFont: UIFont, textColor: UIColor, labelText: NSString, labelRect: CGRect) {\n%1}\n"},
    // Images and fonts: fills fixed and tiled, under a shadow, and resizable
    // (at the shape rectangle's origin), drawn once and tiled; images by name,
    // their modes, size and Core Graphics image; system fonts by weight,
    // italics through the font descriptor and a font by name.
    {"imagesAndFonts",
     R"x([ApplyImageFillWithShadow(image: "image", shadow: null, options: ImageOptions(isTiled: false, isResizable: false, position: Point(x: 10, y: 20), offset: Point(x: 5, y: 5)), path: "path"), ApplyImageFillWithShadow(image: "image", shadow: null, options: ImageOptions(isTiled: true, isResizable: false, position: Point(x: 10, y: 20), offset: Point(x: 0, y: 0)), path: "path"), ApplyImageFillWithShadow(image: MakeImage(name: String(content: "quarters.png")), shadow: "shadow", options: ImageOptions(isTiled: false, isResizable: false, position: Point(x: 10, y: 20), offset: Point(x: 5, y: 5)), path: "path"), NestedDrawingState(content: [ApplyImageFill(image: "image", options: ImageOptions(isTiled: false, isResizable: true, position: Point(x: 10, y: 20), offset: Point(x: 5, y: 6))), ApplyImageFill(image: "image", options: ImageOptions(isTiled: true, isResizable: true, position: Point(x: 10, y: 20), offset: Point(x: 5, y: 6)))]), "var loaded = ", MakeImage(name: String(content: "logo.png")), "\nloaded = loaded.withRenderingMode(", ImageRenderingModeTemplate(), ")\nloaded = loaded.withRenderingMode(", ImageRenderingModeOriginal(), ")\nloaded = loaded.withRenderingMode(", ImageRenderingModeAutomatic(), ")\nloaded = loaded.resizableImage(withCapInsets: UIEdgeInsets.zero, resizingMode: ", ImageResizingModeStretch(), ")\nlet size = ", ImageSize(image: "image"), "\nlet cgImage = ", ImageGetCGImage(image: "image"), "\n", "let font0 = ", Font(name: 'SFUIDisplay-Semibold', size: 17), "\n", "let font1 = ", Font(name: 'SFUIText-Regular', size: 12), "\n", "let font2 = ", Font(name: 'SFUIText-Bold', size: 12), "\n", "let font3 = ", Font(name: 'SFUIText-Italic', size: 12), "\n", "let font4 = ", Font(name: 'SFUIText-BoldItalic', size: 12), "\n", "let font5 = ", Font(name: 'Avenir-Medium', displayName: 'Avenir Medium', size: 14), "\n", "let font6 = ", SystemFont(weight: FontWeightUltraLight(), size: 12), "\n", "let font7 = ", ItalicSystemFont(weight: FontWeightSemiBold(), size: 12), "\n"])x",
     "func drawImages(context: CGContext, image: UIImage, path: UIBezierPath, shadow: NSShadow, shapeRect: CGRect) {\n%1}\n"},
    // Gradients: the short and the general declaration, an inline
    // gradient, and a fill of every kind, fixed and resizable, one with a
    // shadow.
    {"gradients",
     R"x([GradientDeclaration(identifier: "gradient", colors: ["c1", "c2"], locations: [0, 1]), GradientDeclaration(identifier: "gradient2", colors: ["c1", "c2", "c3"], locations: [0, 0.5, 1]), Declaration(type: TypeGradient(), identifier: "inlined", value: InlineGradient(start: "c1", end: "c2")),
         ApplyGradientFillWithShadow(gradient: "gradient", shadow: null, path: "linePath", options: TwoPointGradientOptions(isResizable: false, middlePoint: Point(x: 60, y: 45), size: Size(width: 100, height: 50), startPoint: Point(x: -50, y: 0), endPoint: Point(x: 50, y: 10))),
         ApplyGradientFillWithShadow(gradient: "gradient2", shadow: null, path: "anglePath", options: AngularGradientOptions(isResizable: false, angle: 90, normalizedAngle: 90, middlePoint: Point(x: 60, y: 45), startPoint: Point(x: 0, y: -25), endPoint: Point(x: 0, y: 25))),
         ApplyGradientFillWithShadow(gradient: "inlined", shadow: "shadow", path: "ringPath", options: CircularGradientOptions(isResizable: false, middlePoint: Point(x: 60, y: 45), size: Size(width: 100, height: 50), startPoint: Point(x: 0, y: 0), endPoint: Point(x: 10, y: 0), startRadius: 0, endRadius: 50)),
         ApplyGradientFillWithShadow(gradient: "gradient", shadow: null, path: "ovalPath", options: CircularGradientOptions(isResizable: true, middlePoint: Point(x: 60, y: 45), size: Size(width: 100, height: 50), startPoint: Point(x: 0, y: 0), endPoint: Point(x: 10, y: 0), startRadius: 0, endRadius: 50)),
         ApplyGradientFillWithShadow(gradient: "gradient", shadow: null, path: "stretchPath", options: TwoPointGradientOptions(isResizable: true, middlePoint: Point(x: 60, y: 45), size: Size(width: 100, height: 50), startPoint: Point(x: -50, y: 0), endPoint: Point(x: 50, y: 10))),
         ApplyGradientFillWithShadow(gradient: "gradient", shadow: null, path: "squarePath", options: AngularGradientOptions(isResizable: true, angle: 270, normalizedAngle: 270, middlePoint: Point(x: 60, y: 45), startPoint: Point(x: 0, y: 25), endPoint: Point(x: 0, y: -25))),
         ApplyGradientFillWithShadow(gradient: "gradient", shadow: null, path: "turnedPath", options: AngularGradientOptions(isResizable: true, angle: 45, normalizedAngle: 45, middlePoint: Point(x: 60, y: 45), startPoint: Point(x: -20, y: -20), endPoint: Point(x: 20, y: 20)))])x",
     "func drawGradients(context: CGContext, c1: UIColor, c2: UIColor, c3: UIColor, shadow: NSShadow, shapeRect: CGRect, linePath: UIBezierPath, anglePath: UIBezierPath, ringPath: UIBezierPath, ovalPath: UIBezierPath, stretchPath: UIBezierPath, squarePath: UIBezierPath, turnedPath: UIBezierPath) {\n%1}\n"},
};

// The worked source file of the structure module: the class and the
// enumeration of its implementation file (the header is dropped).
const char* const kSourceFile =
    R"x(SourceFiles(files: [
ImplementationFile(name: ["Shapes", ImplementationFileSuffix()], content: [FrameworkImport(framework: "UIKit"),
  FileImport(file: ["Shapes", InterfaceFileSuffix()]), BlankLine(),
  ClassImplementation(class: "Shapes", superclass: "NSObject", content: [BlankLine(),
    MarkedSection(title: "Sizes", content: [TODO(task: "Cache the width.")])]),
  BlankLine(),
  EnumImplementation(name: "ResizingBehavior", cases: [
    EnumCaseDeclaration(enum: "ResizingBehavior", case: "AspectFit", documentation: "The content is proportionally resized to fit into the target rectangle."),
    EnumCaseDeclaration(enum: "ResizingBehavior", case: "Stretch", documentation: "The content is stretched to match the entire target rectangle.")],
    functions: [EnumFunction(type: TypeRectangle(), name: "apply", receiver: "behavior",
      arguments: [MethodArgument(type: TypeRectangle(), name: "rect"), MethodArgument(type: TypeRectangle(), name: "target")],
      implementation: [Return(value: "rect")])])])]))x";

// Builds a unit with its other members at their defaults. Rows keep allowedMarkers that way, and
// only the fixtures set it afterwards from their own list.
Unit swiftUnit(const QString& name, const QString& text)
{
    Unit unit;
    unit.name = name;
    unit.text = text;
    return unit;
}

// Adds nothing to its base and serves to group the two tests below. GoogleTest makes a new fixture
// object for each test, so nothing carries over from one to the other.
class EngineSwiftCheck : public DocumentTest {};

// Works in stages. It first generates all texts for both configurations into batches, then
// compares selected texts with exact expectations, then hands both batches to the parser, and last
// reports what could not be generated. The expectations are non-fatal, so one wrong text does not
// keep the others from being checked.
TEST_F(EngineSwiftCheck, RowsAndFixturesParse)
{
    // One batch for each configuration, at the same index as in kConfigurations. They are kept
    // until after the loop because both the text comparisons and the single parser call need them.
    std::vector<Batch> batches;
    // Collects lines from both configurations, each with its label, and is looked at only at the
    // very end, so a gap in one fixture does not hide results of the others.
    QStringList unsupported;
    // Counts generated texts, not distinct fixtures. A fixture that is supported everywhere adds
    // 4: two configurations, each plain and flipped. Rows, the worked source file and the style
    // class are not counted.
    int fixturesChecked = 0;
    for (const Configuration& c : kConfigurations) {
        const DGConfigurationPtr configuration = swiftConfiguration(c);
        Batch batch{QString::fromUtf8(c.label), {}};
        // Built once for each configuration and reused for all of its rows, so module loading is
        // not repeated for each one.
        const DGProcessorPtr rows = rowProcessor(configuration);
        // The printed text goes in through a single arg call. QString does not search inserted
        // text again within that call, so a percent sign in the generated Swift stays as it is.
        // Adding a second chained arg call would lose that property.
        for (const Row& row : kRows)
            batch.units.push_back(swiftUnit(QString::fromUtf8(row.name), QString::fromUtf8(row.use).arg(printed(rows, row.tree))));
        // Uses the processor with the framework names, like the rows, because the tree contains
        // TypeRectangle() and the other type nodes that those names can answer.
        batch.units.push_back(swiftUnit(QStringLiteral("workedSourceFile"), generated(rows, kSourceFile)));

        // The empty document's style class, as the application asks for it;
        // what no module prints yet leaves nothing and is reported below.
        {
            // A new document for each pass of the loop, so the Swift version set for one
            // configuration cannot leak into the next. The inner block also limits the other
            // locals to this one case.
            const std::shared_ptr<DLDocument> document = newDocument();
            // Target, version and class name are set before the configuration is derived, because
            // configurationForDocument is given the document as it stands at that moment.
            document->setOperatingSystem(DLDocument::TargetIOSSwift);
            document->setSwiftVersion(c.swiftVersion);
            // The name decides two later strings: the file looked up as "Looksmith.swift" and the
            // class line that is expected in its text. Changing it here means changing both.
            document->setLooksmithName(QStringLiteral("Looksmith"));
            const DGConfigurationPtr classConfiguration = DGConfiguration::configurationForDocument(*document);
            // Set on the configuration after it has been derived from the document, and before
            // engineProcessor receives it, so the processor is built from a configuration that
            // already asks for the style class.
            classConfiguration->setIsLooksmithClass(true);
            // Declared before the generation so that it is alive while the generation runs. It
            // ends with this block, so the fixtures further down are generated without it.
            testsupport::LogCapture log;
            const enginefixtures::DocumentGeneration generation =
                enginefixtures::generateDocument(enginefixtures::engineProcessor(classConfiguration), document);
            // A generation can give more than one file, so the wanted text is picked by file name
            // rather than by position.
            const QString text = generation.text(QStringLiteral("Looksmith.swift"));
            // The line breaks on both sides are part of the check. The declaration must fill a
            // line of its own, with the opening brace on the next line and no further protocol or
            // superclass after NSObject. The whole text is put into the message, since the failing
            // place cannot be seen from a plain false.
            EXPECT_TRUE(text.contains(QStringLiteral("\nclass Looksmith: NSObject\n"))) << c.label << ":\n" << text.toStdString();
            // The text goes to the parser even if some nodes were left unprinted, because the
            // remaining file should still be valid Swift. Fixtures are handled differently: one
            // unprinted node keeps the whole fixture out of the batch.
            batch.units.push_back(swiftUnit(QStringLiteral("emptyDocumentStyleClass"), text));
            // Listing the node names makes the gap visible without failing the test. Label and
            // names are filled in with one two-argument arg call, so a percent sign in a name
            // would not be taken for a placeholder.
            if (!generation.unprinted.isEmpty())
                unsupported << QStringLiteral("UNSUPPORTED empty document's style class (%1): no loaded module prints %2")
                                   .arg(batch.label, generation.unprinted.join(QStringLiteral(", ")));
        }

        // The engine's fixtures, with the registered modules.
        const DGProcessorPtr engine = fixtureProcessor(configuration);
        for (const CheckFixture* fixture : enginefixtures::engineFixtures()) {
            // Each fixture is generated in both orientations, and the second gets the suffix
            // "-flipped" so that reports and UNSUPPORTED lines tell them apart.
            for (bool flipped : {false, true}) {
                // Every combination of configuration, fixture and orientation starts from its own
                // new document, so no generation sees changes made for an earlier one. The canvas
                // used below belongs to d, which therefore has to stay in scope until the text has
                // been made.
                const CheckDocument d = checkDocument(newDocument(), *fixture, flipped);
                const QString name = QString::fromUtf8(fixture->name) + (flipped ? QStringLiteral("-flipped") : QString());
                const enginefixtures::EngineGeneration generation = enginefixtures::generateCanvas(engine, d.canvas);
                // Leaves before a unit is made, so an unsupported fixture reaches neither the
                // parser nor the counter. The line recorded here is its only trace, and it is what
                // turns the final result into a skip.
                if (!generation.supported()) {
                    unsupported << enginefixtures::unsupportedLine(name, batch.label, generation);
                    continue;
                }
                Unit unit = swiftUnit(name, generation.text);
                // Has to be set before push_back, which stores a copy of the unit. Markers are
                // allowed one fixture at a time, so one that is expected in a single drawing is
                // still reported in every other text of the batch.
                unit.allowedMarkers = fixture->markers;
                batch.units.push_back(unit);
                ++fixturesChecked;
            }
        }
        // Examines the whole batch, rows included, and needs no external tool, so it also works
        // where the Swift parser is not installed. It must come before the batch is moved away
        // below.
        const Diagnostics markers = markerDiagnostics(batch);
        EXPECT_TRUE(markers.empty()) << describe(markers).toStdString();
        // The batch is moved because it holds all generated texts of a configuration. It must not
        // be read after this line. Later code goes through batches.
        batches.push_back(std::move(batch));
    }
    // The texts the rows must give (the modules' own tests hold the rest).
    const auto textOf = [&](const char* name, std::size_t configuration = 0) {
        // Searches in the order of insertion, so a row wins over a fixture that happens to have
        // the same name. The at call throws for an index without a batch instead of reading past
        // the end.
        for (const Unit& unit : batches.at(configuration).units)
            if (unit.name == QString::fromUtf8(name))
                return unit.text.toStdString();
        // A name that matches no unit gives this text instead of an empty string, so a renamed or
        // removed row fails its comparison with a readable message. It fails the find checks as
        // well, since none of the wanted fragments occurs in it.
        return std::string("(no unit)");
    };
    // The parentheses are the point of this row. Without them the two signs would run together as
    // "--", which Swift reads as one operator token and not as two negations.
    EXPECT_EQ(textOf("negatedNegation"), "let v = -(-w)\n");
    // The row holds only the node NaN(). The value is written through its type because a bare nan
    // is not a Swift literal, and the CGFloat is the same name that TypeNumber() prints as.
    EXPECT_EQ(textOf("nan"), "let v = CGFloat.nan\n");
    // The tree has four statements but only two lines are expected. Both CFAutorelease forms,
    // without a type and with a null type, must vanish without leaving a blank line. The gradient
    // also loses its type annotation, while x keeps CGFloat, because a literal 1 alone would make
    // it an Int.
    EXPECT_EQ(textOf("declarationWithoutAutorelease"), "let gradient = made!\nlet x: CGFloat = 1\n");
    // The attribute names by version.
    EXPECT_NE(textOf("attributedText", 0).find("s.addAttribute(NSKernAttributeName, value: 1.5, range: NSRange(location: 0, length: 1))"),
              std::string::npos) << textOf("attributedText", 0);
    // In Swift 4 the parameter has a type of its own for attribute names, so the short member form
    // with a leading dot can be resolved, where Swift 3 needs the global constant. Only this one
    // call is searched for, because the rest of the row's long text is left to the parser.
    EXPECT_NE(textOf("attributedText", 1).find("s.addAttribute(.kern, value: 1.5, range: NSRange(location: 0, length: 1))"), std::string::npos)
        << textOf("attributedText", 1);
    // The strings forms are the same in both versions.
    for (std::size_t configuration : {0, 1}) {
        // Text comparison uses Swift's own operators instead of a method call. No parentheses are
        // expected around the two comparisons, since != and == bind more tightly than &&.
        EXPECT_EQ(textOf("textsCompared", configuration), "let v = title != \"Untitled\" && a == b\n");
        // The tree nests to the left, which is how Swift groups + by itself, so the three parts
        // are written in a row without parentheses.
        EXPECT_EQ(textOf("textsJoined", configuration), "let v = name + \" copy\" + c\n");
        // A number is rounded and then placed into the text by string interpolation. The sum x + 1
        // needs no parentheses of its own because those of the round call already enclose it. The
        // doubled backslashes are C++ escapes for the single one in the Swift text.
        EXPECT_EQ(textOf("numberTexts", configuration), "let v = [\"\\(round(count))\", \"\\(round(x + 1))\"]\n");
        // The count is an Int and Swift does not convert between number types by itself, so the
        // explicit CGFloat lets the length take part in the same arithmetic as widths and
        // coordinates.
        EXPECT_EQ(textOf("textLength", configuration), "let v = CGFloat(name.characters.count)\n");
        // Location and length are passed on unchanged, so 5 is a number of characters and not an
        // end position. The Objective-C range type is used because the attributed string calls in
        // the text rows take it.
        EXPECT_EQ(textOf("textRange", configuration), "let v = NSRange(location: 0, length: 5)\n");
        // The raw values are needed because the underline attribute takes a number and not the
        // enumeration case. All four styles are compared as one array, so a swapped pair would
        // show as well.
        EXPECT_EQ(textOf("underlineStyles", configuration),
                  "let v = [NSUnderlineStyle.styleNone.rawValue, NSUnderlineStyle.styleSingle.rawValue, "
                  "NSUnderlineStyle.styleDouble.rawValue, NSUnderlineStyle.styleThick.rawValue]\n");
    }

    // The tiled draw in both versions; the weight constant global in Swift 3,
    // a member in Swift 4.
    for (std::size_t configuration : {0, 1}) {
        // Fetched once because both checks below search it, and both print it whole when they
        // fail.
        const std::string images = textOf("imagesAndFonts", configuration);
        // This comes from the second fill of the row, which is tiled, not resizable, at position
        // (10, 20) with offset (0, 0). The expected origin is (10, -20): the horizontal position
        // is kept and the vertical one is negated. The size is that of the image, since with
        // byTiling the rectangle describes a single tile and not the area to fill.
        EXPECT_NE(images.find("context.draw(image.cgImage!, in: CGRect(origin: CGPoint(x: 10, y: -20), size: image.size), byTiling: true)\n"),
                  std::string::npos) << images;
        // The row asks for this font by the name SFUIText-Bold in size 12. The name is expected to
        // be recognised as a system font and split into a weight and a size, instead of being
        // looked up by name as Avenir-Medium is.
        EXPECT_NE(images.find(configuration == 0 ? "let font2 = UIFont.systemFont(ofSize: 12, weight: UIFontWeightBold)\n"
                                                 : "let font2 = UIFont.systemFont(ofSize: 12, weight: .bold)\n"),
                  std::string::npos) << images;
    }
    // Asked for only now, after all text comparisons, so those have run whether or not the parser
    // tools are present. Moving this check to the top would lose them on machines without the
    // tools.
    const QString whatIsMissing = swiftToolsMissing();
    DL_REQUIRE_TOOL(whatIsMissing.isEmpty(), whatIsMissing.toStdString());
    // Takes both batches in one call. Each batch carries its configuration's label, which keeps
    // the problems of the two Swift versions apart in the description.
    const Diagnostics problems = checkSwift(batches);
    EXPECT_TRUE(problems.empty()) << describe(problems).toStdString();

    // Has to stay last, because GTEST_SKIP returns from the test. A failure recorded by an earlier
    // expectation still counts, since GoogleTest reports a test with failures as failed even when
    // it also asks to be skipped. A skip here therefore means that everything that could be
    // generated passed.
    if (!unsupported.isEmpty()) {
        GTEST_SKIP() << fixturesChecked << " fixture texts parsed; " << unsupported.size()
                     << " UNSUPPORTED:\n" << unsupported.join(u'\n').toStdString();
    }
}

// The fixture generation itself: a canvas whose drawing a module prints in
// full gives its text; a node left unprinted is named, and no text is given.
TEST_F(EngineSwiftCheck, FixtureGenerationNamesWhatIsLeftUnprinted)
{
    // Element 1 is Swift 4. One version is enough, because this test looks at how the generation
    // reports unprinted nodes and not at version-dependent text.
    const DGConfigurationPtr configuration = swiftConfiguration(kConfigurations[1]);
    // Any canvas would do for the cases below, since their rule replaces its drawing altogether.
    // The first fixture is simply at hand, and the list must not be empty for front to be valid.
    const CheckDocument d = checkDocument(newDocument(), *enginefixtures::engineFixtures().front(), false);
    // Each case pairs a drawing with the complete outcome. Either the text is given and unprinted
    // is empty, or the text is empty and unprinted names the nodes.
    const struct {
        const char* what;
        // The right side of the rule that answers the canvas, in the same notation as the trees of
        // kRows. It must stay on one line, because it is pasted into a rule line below.
        const char* drawing;
        const char* text;
        // Compared as an ordered list: the outer node DrawNothingYet comes before Whatever, which
        // is its argument.
        QStringList unprinted;
    } cases[] = {
        {"printed in full", R"x(CodeFragment(content: [Statement(content: "let a = 1"), Statement(content: AccessX(expression: "p"))]))x",
         "let a = 1\np.x\n", {}},
        {"a node nobody prints", R"x(CodeFragment(content: [Statement(content: "let a = 1"), Statement(content: DrawNothingYet(of: Whatever()))]))x",
         "", {QStringLiteral("DrawNothingYet"), QStringLiteral("Whatever")}},
    };
    for (const auto& c : cases) {
        // Builds a rule file with one rule. The pattern takes any canvas, so the real content of
        // the fixture does not matter and the generated text depends on c.drawing alone. In the
        // first case the two statements give "let a = 1" and "p.x", each on its own line.
        const std::string rules = std::string("composing map:\n- StandaloneDrawingMethod(canvas: any) -> ") + c.drawing + "\n";
        // Before the registered modules, whose drawing-method rules would
        // otherwise answer the canvas first.
        DGModuleSet modules = DGModule::modulesForConfiguration(configuration);
        // The set is made anew for each case, so the rule of the first case is gone when the
        // second one runs. Otherwise the older drawing would still be in the set next to the new
        // one.
        modules.insert(modules.begin(), drawingModule(rules));
        const enginefixtures::EngineGeneration generation =
            enginefixtures::generateCanvas(DGProcessor::processorWithModules(configuration, modules), d.canvas);
        // In the second case "let a = 1" could be printed by itself, yet the expected text is
        // empty. A partly printed drawing must not look like a result, because the first test
        // would then parse it as if it were complete.
        EXPECT_EQ(generation.text.toStdString(), std::string(c.text)) << c.what;
        // Checked in the successful case too, where the list must be empty. A text that came with
        // leftover names would mean that supported could not be relied on to tell the two outcomes
        // apart.
        EXPECT_EQ(generation.unprinted, c.unprinted) << c.what << ": " << generation.unprinted.join(u',').toStdString();
    }
    // With the registered modules alone the drawing method is answered; what
    // is still left unprinted lies inside it.
    const enginefixtures::EngineGeneration bare =
        enginefixtures::generateCanvas(DGProcessor::processorWithModules(configuration, DGModule::modulesForConfiguration(configuration)), d.canvas);
    // Only this one name is ruled out, not the whole list. Nodes inside the drawing may still lack
    // a rule, and the check stays valid as modules gain or lose rules for them. It also shows that
    // the cases above replaced a rule that really exists.
    EXPECT_FALSE(bare.unprinted.contains(QStringLiteral("StandaloneDrawingMethod"))) << bare.unprinted.join(u',').toStdString();
}

} // namespace
} // namespace engineswiftcheck
