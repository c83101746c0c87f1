// Swift: Methods: the worked declarations, constructor, calls, structure and
// enumeration functions, printed by the Swift family with scopes on their
// own line and on the head's line; the edge cases of argument lists; the
// fastFloor function; the composed forms; and the module's identity.
#include "rulegraft/modules/SwiftModulesRun.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

// A namespace of its own: the kit's names stay out of the other test files
// of a unity batch.
namespace swiftmethodstest {
using namespace swiftmodules;
namespace {

// Only a piece of a node: the parenthesis that closes the node is missing and has to be added by
// whoever splices the text in. The first argument has a label and a differing identifier, the
// second a label alone, so both ways of naming a parameter meet in one list.
const char* const kDrawCanvasArguments =
    R"x(arguments: [Argument(name: "frame", identifier: "rect", type: "CGRect", value: "CGRect(x: 0, y: 0, width: 240, height: 120)"),
                 Argument(name: "resizing", type: "ResizingBehavior", value: ".aspectFit")])x";

TEST(DGModuleSwiftMethods, WorkedDeclarations)
{
    // The texts live in named strings because the case table keeps bare pointers from c_str(),
    // which hold only as long as these objects do.
    const std::string detached = std::string(R"x(MethodInterface(isInstance: false, type: TypeNone(), name: "drawCanvas1", joiner: "With", isAttached: false, )x") +
                                 kDrawCanvasArguments + ")";
    const std::string attached =
        std::string(R"x(MethodInterface(isInstance: false, type: TypeNone(), name: "drawCanvas1", joiner: "With", )x") + kDrawCanvasArguments + ")";
    // A detached list keeps the first label inside the parentheses and prints no joiner:
    // drawCanvas1(frame rect: ...). An attached one glues name, joiner and capitalised label
    // together and keeps just the identifier: drawCanvas1, With and Frame give
    // drawCanvas1WithFrame(rect: ...). Leaving isAttached out means attached. From the second
    // argument on the two forms agree. A case ends with the text for scopes on their own line and
    // the text for the head's line; nullptr stands where no brace is printed and the two cannot
    // differ.
    expectPrinted({
        {"1 a detached drawing method", detached.c_str(),
         "class func drawCanvas1(frame rect: CGRect = CGRect(x: 0, y: 0, width: 240, height: 120), resizing: ResizingBehavior = .aspectFit)",
         nullptr},
        {"1 the same, attached (no isAttached child)", attached.c_str(),
         "class func drawCanvas1WithFrame(rect: CGRect = CGRect(x: 0, y: 0, width: 240, height: 120), resizing: ResizingBehavior = .aspectFit)",
         nullptr},
        {"a private instance method with a result type",
         R"x(MethodInterface(isInstance: true, isPrivate: true, type: TypeNumber(), name: "scale", isAttached: false, argument: MethodArgument(name: "of", identifier: "rect", type: TypeRectangle())))x",
         "private func scale(of rect: CGRect) -> CGFloat", nullptr},
        {"5 a function of an enumeration: a blank line, then an instance method addressing self",
         R"x(EnumFunction(type: "CGRect", name: "apply", receiver: "behavior",
                          arguments: [MethodArgument(type: "CGRect", name: "rect"), MethodArgument(type: "CGRect", name: "target")],
                          implementation: [Return(value: EnumFunctionReceiver(identifier: "behavior"))]))x",
         "\nfunc apply(rect: CGRect, target: CGRect) -> CGRect\n{\n    return self\n}\n",
         "\nfunc apply(rect: CGRect, target: CGRect) -> CGRect {\n    return self\n}\n"},
    });
}

// The name shadow and the joiner With are given in the input but must not reach the initialiser:
// its first argument keeps the plain label, as in init(color: UIColor, ...). The extension's own
// name, DrawlumeAdditions, is dropped as well, so the head reads extension NSShadow.
TEST(DGModuleSwiftMethods, WorkedConstructor)
{
    // The shadow extension's initialiser: its body starts with the plain
    // init, addresses the new object as self and returns nothing.
    const char* shadow = R"x(ClassImplementation(class: ShadowClass(), extension: "DrawlumeAdditions", content: [
      Method(interface: ConstructorInterface(name: "shadow", joiner: "With", arguments: [
               MethodArgument(name: "color", type: TypeColor()), MethodArgument(name: "offset", type: TypeSize()),
               MethodArgument(name: "blurRadius", type: TypeNumber())]),
             implementation: [
               InitialDeclarationInConstructor(type: TypeShadow(), identifier: "shadow", constructor: Construct(type: ShadowClass())),
               SetProperty(receiver: ReceiverInConstructor(identifier: "shadow"), property: "shadowColor", value: "color"),
               SetProperty(receiver: ReceiverInConstructor(identifier: "shadow"), property: "shadowOffset", value: "offset"),
               SetProperty(receiver: ReceiverInConstructor(identifier: "shadow"), property: "shadowBlurRadius", value: "blurRadius"),
               ReturnFromConstructor(value: "shadow")])]))x";
    // Everything the two scope settings have in common, with %1 in place of the stretch between
    // the initialiser's head and its first statement. No line break follows the marker, so the
    // text put there has to bring its own.
    const char* body = "    convenience init(color: UIColor, offset: CGSize, blurRadius: CGFloat)%1"
                       "        self.init()\n"
                       "        self.shadowColor = color\n"
                       "        self.shadowOffset = offset\n"
                       "        self.shadowBlurRadius = blurRadius\n"
                       "    }\n"
                       "}\n";
    const std::string onNewLine = "extension NSShadow\n{\n" + QString::fromUtf8(body).arg(QStringLiteral("\n    {\n")).toStdString();
    const std::string onHeadLine = "extension NSShadow {\n" + QString::fromUtf8(body).arg(QStringLiteral(" {\n")).toStdString();
    expectPrinted({{"2 the constructor in its extension", shadow, onNewLine.c_str(), onHeadLine.c_str()}});
}

// Covers three ways to a pair of parentheses: a method call prints receiver, dot and name; a
// construction prints its type; a method call without a name uses the receiver itself as what is
// called, so UIColor with the label white gives UIColor(white: w).
TEST(DGModuleSwiftMethods, WorkedCalls)
{
    // An attached call raises the label's first letter and moves it into the name: addLine with
    // toPoint gives addLineToPoint(p), whereas a detached addLine with to gives addLine(to: p). An
    // argument without a label leaves the name alone in either form. A construction ignores name
    // and joiner and keeps its labels, taking the identifier where an argument has no name. An
    // argument with isOnNewLine true puts a line break and four blanks in front of itself, which
    // is how start, end and options come to stand below the call.
    expectPrinted({
        {"3 detached", R"x(CallMethod(receiver: "path", name: "addLine", isAttached: false, argument: MethodArgument(name: "to", value: "p")))x",
         "path.addLine(to: p)", nullptr},
        {"3 attached", R"x(CallMethod(receiver: "path", name: "addLine", isAttached: true, argument: MethodArgument(name: "toPoint", value: "p")))x",
         "path.addLineToPoint(p)", nullptr},
        {"3 attached by default, nothing to glue", R"x(CallMethod(receiver: "color", name: "withAlphaComponent", argument: Argument(value: "alpha")))x",
         "color.withAlphaComponent(alpha)", nullptr},
        {"3 no arguments", R"x(CallMethod(receiver: "path", name: "stroke"))x", "path.stroke()", nullptr},
        {"3 an initialiser call",
         R"x(Construct(type: "UIColor", name: "color", joiner: "With", arguments: [MethodArgument(name: "red", value: "r"), MethodArgument(name: "green", value: "g"),
             MethodArgument(name: "blue", value: "b"), MethodArgument(name: "alpha", value: "a")]))x",
         "UIColor(red: r, green: g, blue: b, alpha: a)", nullptr},
        {"3 a class node and number values", R"x(Construct(type: ColorClass(), name: "color", joiner: "With", arguments: [MethodArgument(name: "white", value: 1), MethodArgument(name: "alpha", value: 0.5)]))x",
         "UIColor(white: 1, alpha: 0.5)", nullptr},
        {"3 without arguments", R"x(Construct(type: ParagraphStyleClass()))x", "NSMutableParagraphStyle()", nullptr},
        {"3 identifiers as labels",
         R"x(Construct(type: "CGRect", arguments: [MethodArgument(identifier: "origin", value: "o"), MethodArgument(identifier: "size", value: "s")]))x",
         "CGRect(origin: o, size: s)", nullptr},
        {"name and joiner of a construction are not used", R"x(Construct(type: "UIImage", name: "image", argument: MethodArgument(name: "named", value: "n")))x",
         "UIImage(named: n)", nullptr},
        {"a call without a name reads neither joiner nor isAttached",
         R"x(CallMethod(receiver: "UIColor", joiner: "With", isAttached: true, argument: MethodArgument(name: "white", value: "w")))x",
         "UIColor(white: w)", nullptr},
        {"a statement of a call", R"x(CallMethodStatement(receiver: "path", name: "fill"))x", "path.fill()\n", nullptr},
        {"4 a structure function", R"x(CallStructFunction(type: TypeDrawingContextStruct(), receiver: "context", name: "translateBy",
             arguments: [Argument(name: "x", value: "dx"), Argument(name: "y", value: "dy")]))x",
         "context.translateBy(x: dx, y: dy)", nullptr},
        // The printer drops the blank after each "," at a line's end, though
        // not on the first line of a text: the call follows a statement.
        {"4 arguments on new lines, one step deeper",
         R"x([Statement(content: CallStructFunction(type: TypeDrawingContextStruct(), receiver: "context", name: "saveGState")),
             Statement(content: CallStructFunction(type: TypeDrawingContextStruct(), receiver: "context", name: "drawLinearGradient",
             arguments: [Argument(value: "gradient"), Argument(isOnNewLine: true, name: "start", value: "startPoint"),
                         Argument(isOnNewLine: true, name: "end", value: "endPoint"), Argument(isOnNewLine: true, name: "options", value: "[]")]))])x",
         "context.saveGState()\ncontext.drawLinearGradient(gradient,\n    start: startPoint,\n    end: endPoint,\n    options: [])\n", nullptr},
        {"a single argument of a function call", R"x(CallFunction(name: "floor", argument: "x"))x", "floor(x)", nullptr},
        {"properties whose spelling differs, and structure fields",
         R"x([AccessCaseSensitiveProperty(receiver: "color", uppercase: "CGColor", lowercase: "cgColor"), " ",
             AccessStructProperty(type: TypeCGPathStruct(), receiver: "path", name: "boundingBox")])x",
         "color.cgColor path.boundingBox", nullptr},
    });
}

// Fixes how a label and an identifier share the space before the colon. Between the two stands one
// blank, except after an empty first label: f(x: CGFloat) for the first argument, but two blanks
// before x when it comes later, one from the comma and one kept after the empty label. An equal
// label and identifier are printed once. With needsFirstLabel false the first argument drops its
// identifier and later ones keep theirs, so a with x and b with y become a: A, b y: B.
TEST(DGModuleSwiftMethods, ArgumentListEdgeCases)
{
    // The switches are read strictly. An absent isAttached means attached, but one that is present
    // and not a boolean counts as false: the string yes gives r.m(a: v), with neither label nor
    // joiner glued on. In the same way needsFirstLabel: 1 is false, so the identifier x is left
    // out. Where both argument and arguments are given, arguments wins, and a node that is not a
    // list stands for a list of one. An argument without any child still takes its place between
    // the commas.
    expectPrinted({
        {"an empty list", R"x(MethodInterface(isInstance: true, type: TypeNone(), name: "set"))x", "func set()", nullptr},
        {"an empty arguments sequence", R"x(MethodInterface(isInstance: true, name: "set", arguments: []))x", "func set()", nullptr},
        {"the plain init", "SelfInit()", "self.init()", nullptr},
        {"an empty first label: no blank before the identifier",
         R"x(MethodInterface(isInstance: true, name: "f", isAttached: false, arguments: [Argument(name: "", identifier: "x", type: TypeNumber())]))x",
         "func f(x: CGFloat)", nullptr},
        {"the label \"_\"",
         R"x(MethodInterface(isInstance: true, name: "f", isAttached: false, arguments: [Argument(name: "_", identifier: "x", type: TypeNumber())]))x",
         "func f(_ x: CGFloat)", nullptr},
        {"a later empty label keeps its blank",
         R"x(MethodInterface(isInstance: true, name: "f", isAttached: false, arguments: [Argument(name: "a", type: "A"), Argument(name: "", identifier: "x", type: "B")]))x",
         "func f(a: A,  x: B)", nullptr},
        {"needsFirstLabel NO: the first label alone, later ones with their identifiers",
         R"x([ConvenienceConstructor(), MethodArguments(isAttached: false, needsFirstLabel: false,
             arguments: [Argument(name: "a", identifier: "x", type: "A"), Argument(name: "b", identifier: "y", type: "B")])])x",
         "convenience init(a: A, b y: B)", nullptr},
        {"a label equal to its identifier prints once",
         R"x(MethodInterface(isInstance: true, name: "f", isAttached: false, arguments: [Argument(name: "a", identifier: "a", type: "A"), Argument(name: "b", identifier: "b", type: "B")]))x",
         "func f(a: A, b: B)", nullptr},
        {"attached declaration: the identifier only, glued label and joiner",
         R"x(MethodInterface(isInstance: true, name: "draw", joiner: "in", arguments: [Argument(name: "rect", identifier: "r", type: "CGRect", value: "z"), Argument(name: "b", identifier: "y", type: "B")]))x",
         "func drawInRect(r: CGRect = z, b y: B)", nullptr},
        {"attached: a typed first argument without label or identifier shows \" = \" and its value",
         R"x(MethodInterface(isInstance: true, name: "f", arguments: [Argument(type: "A", value: "v")]))x", "func f( = v)", nullptr},
        {"a detached list shows no joiner",
         R"x(CallMethod(receiver: "r", name: "m", joiner: "With", isAttached: false, argument: Argument(name: "a", value: "v")))x",
         "r.m(a: v)", nullptr},
        {"a switch that is not a boolean leaf is NO",
         R"x([CallMethod(receiver: "r", name: "m", joiner: "With", isAttached: "yes", argument: Argument(name: "a", value: "v")), " ",
             MethodArguments(isAttached: false, needsFirstLabel: 1, arguments: [Argument(name: "a", identifier: "x", type: "A")])])x",
         "r.m(a: v) (a: A)", nullptr},
        {"arguments beat argument; a single node counts as one argument",
         R"x([CallMethod(receiver: "r", name: "m", isAttached: false, argument: Argument(name: "a", value: "1"), arguments: Argument(name: "b", value: "2"))])x",
         "r.m(b: 2)", nullptr},
        {"an argument with neither label nor identifier: its value only, or nothing",
         R"x(CallMethod(receiver: "r", name: "m", isAttached: false, arguments: [Argument(value: "v"), Argument(), Argument(value: "w")]))x",
         "r.m(v, , w)", nullptr},
        {"a first argument on a new line",
         R"x(CallMethod(receiver: "r", name: "m", isAttached: false, arguments: [Argument(isOnNewLine: true, name: "a", value: "v")]))x",
         "r.m(\n    a: v)", nullptr},
    });
}

// Three steps stand behind the two lines. The structure module finds the FloorAutoresizing under
// Multiply and composes a comment and an inline method; this module turns the method's interface
// into its head, where the label _ and the identifier x give _ x: CGFloat; the body returns Floor
// of x, printed as floor(x).
TEST(DGModuleSwiftMethods, FastFloorInASection)
{
    // The structure module's request for the function, declared through
    // this module: two lines at the section's indentation, the inline
    // method's braces on its head's line whatever the scope setting says.
    const char* section = R"x([If(condition: "c"), Scope(content: [Statement(content: "a"),
        FastFloorConditionedDeclaration(searchTree: Multiply(left: FloorAutoresizing(value: "v"), right: 2))]), NewLine()])x";
    // Shared by both settings, since from the scope's content on they print the same. Both lines
    // of the request carry the section's four blanks, and the function's closing brace stays on
    // the line of its head.
    const char* lines = "    a\n"
                        "    // This non-generic function dramatically improves compilation times of complex expressions.\n"
                        "    func fastFloor(_ x: CGFloat) -> CGFloat { return floor(x) }\n"
                        "}\n";
    // The setting still moves the brace of the surrounding if, which shows that it is in force
    // while the function ignores it.
    const std::string onNewLine = std::string("if c\n{\n") + lines;
    const std::string onHeadLine = std::string("if c {\n") + lines;
    expectPrinted({{"the comment and the function", section, onNewLine.c_str(), onHeadLine.c_str()}});
}

TEST(DGModuleSwiftMethods, ComposedForms)
{
    // MethodInterface breaks up into a prefix, the name, the argument list and the result type.
    // isPrivate: false adds nothing, and the missing isAttached stays missing, which leaves the
    // attached default to the printing of MethodArguments. A constructor instead writes both
    // switches out as false and drops its name and joiner. Of the three nodes of a constructor's
    // body two remain, because ReturnFromConstructor is removed. A node lacking a required child
    // is left as it was: MethodInterface can do without a type but not without isInstance.
    expectComposed({
        {"a declaration becomes its parts; the list keeps an absent switch absent",
         R"x(MethodInterface(isInstance: true, isPrivate: false, type: "T", name: "f", joiner: "With", argument: "a"))x",
         R"x([InstanceMethodPrefix(), "f", MethodArguments(joiner: "With", argument: "a"), [Arrow(), TypeList(types: "T")]])x"},
        {"a constructor: detached, first label only",
         R"x(ConstructorInterface(name: "shadow", joiner: "With", argument: "a"))x",
         R"x([ConvenienceConstructor(), MethodArguments(isAttached: false, needsFirstLabel: false, argument: "a")])x"},
        {"the constructor body's nodes", R"x([InitialDeclarationInConstructor(identifier: "s"), ReceiverInConstructor(identifier: "s"), ReturnFromConstructor(value: "s")])x",
         R"x([Statement(content: CallMethod(receiver: Self(), name: "init")), Self()])x"},
        {"a structure function loses its type and suffix",
         R"x(CallStructFunction(type: TypeRectangle(), suffix: "x", receiver: "r", name: "insetBy", arguments: ["a"]))x",
         R"x(CallMethod(receiver: "r", name: "insetBy", isAttached: false, arguments: ["a"]))x"},
        {"nodes without their required children stay",
         R"x([MethodInterface(name: "f"), ConstructorInterface(joiner: "With"), CallStructFunction(receiver: "r"), EnumFunction(type: "T", name: "n")])x",
         R"x([MethodInterface(name: "f"), ConstructorInterface(joiner: "With"), CallStructFunction(receiver: "r"), EnumFunction(type: "T", name: "n")])x"},
    });
}

TEST(DGModuleSwiftMethods, LoadingAndRules)
{
    EXPECT_TRUE(swiftmodules::loads(u"DGModule_Swift_Methods", configuration(true)));
    DGConfigurationPtr swift3 = configuration(false);
    swift3->setLanguageVersion(0);
    EXPECT_TRUE(swiftmodules::loads(u"DGModule_Swift_Methods", swift3));
    for (const DGConfiguration::Language language : {DGConfiguration::LanguageObjectiveC, DGConfiguration::LanguageJava}) {
        DGConfigurationPtr other = DGConfiguration::create();
        other->setLanguage(language);
        EXPECT_FALSE(swiftmodules::loads(u"DGModule_Swift_Methods", other)) << int(language);
    }

    // Loaded alone, so the counts below are this module's own rules and not those of its
    // neighbours.
    const ModuleRun only = ModuleRun::withModules({QStringLiteral("DGModule_Swift_Methods")}, {}, configuration(true));
    ASSERT_EQ(only.modules().size(), 1u);
    const DGModulePtr& module = only.modules()[0];
    EXPECT_EQ(module->name(), QStringLiteral("Swift: Methods"));
    // Exact numbers: a rule added to or taken from the module needs the matching count changed
    // with it. The empty lists state that the module does no pruning and no cleanup, and composes
    // through its map alone.
    EXPECT_EQ(module->composingMap().size(), 10u);
    EXPECT_EQ(module->unparsingRules().size(), 1);
    EXPECT_EQ(module->unparsingMap().size(), 8u);
    EXPECT_TRUE(module->composingRules().isEmpty());
    EXPECT_TRUE(module->pruningMap().empty());
    EXPECT_TRUE(module->pruningRules().isEmpty());
    EXPECT_TRUE(module->composingCleanup().isEmpty());
    EXPECT_TRUE(module->unparsingCleanup().isEmpty());
}

} // namespace
} // namespace swiftmethodstest
