// Objective-C: Methods: the worked declarations (the application's spacing
// and none), constructions and message sends, structure function calls and
// an enumeration's function; the argument list's edge cases as one table;
// the space after a label read at each run; nodes that lack a required
// child; and the module's identity.
#include "rulegraft/modules/ModuleRun.h"

#include "rulegraft/modules/DGRuleFile.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

namespace {

// The configuration the application builds for iOS Objective-C: a blank
// before the method type and after each label, braces on their own line.
DGConfigurationPtr methodsApplicationConfiguration() { return DGConfiguration::configurationForTarget(2); }

// Turns off two separate blanks: the one between the sign and the type, so "- (void)" becomes
// "-(void)", and the one after each label's colon, so "Color: (UIColor*)" becomes
// "Color:(UIColor*)". The other settings stay as the application has them.
DGConfigurationPtr methodsWithoutBlanks()
{
    const DGConfigurationPtr configuration = methodsApplicationConfiguration();
    configuration->setPrefersSpacesBeforeMethodType(false);
    configuration->setPrefersSpacesAfterMethodArguments(false);
    return configuration;
}

// Under manual memory management when asked (a copy of the configuration).
ModuleRun objcMethodsRun(DGConfigurationPtr configuration = methodsApplicationConfiguration(), bool manualMemory = false)
{
    // Without the copy, the flag would also change the configuration the caller still holds. In
    // the automatic case no copy is made: the run shares the caller's object, and
    // SpaceAfterLabelReadAtEachRun depends on that to change settings after loading.
    if (manualMemory) {
        configuration = configuration->copy();
        configuration->setUsesManualMemoryManagement(true);
    }
    // This has to come after the flag is set, because objectiveCMemoryModule chooses the last
    // module from the configuration. With the manual flag, the module loaded here is what adds the
    // autorelease message around alloc and init.
    return ModuleRun::withModules({QStringLiteral("DGModule_General_Numbers"), QStringLiteral("DGModule_General_Flow"),
                                   QStringLiteral("DGModule_General_Strings"), QStringLiteral("DGModule_General_Sequences"),
                                   QStringLiteral("DGModule_Code_Structure"), QStringLiteral("DGModule_Code_Methods"),
                                   QStringLiteral("DGModule_ObjectiveC_Structure"), QStringLiteral("DGModule_ObjectiveC_Types"),
                                   QStringLiteral("DGModule_ObjectiveC_Literals"), QStringLiteral("DGModule_ObjectiveC_Methods"),
                                   QStringLiteral("DGModule_ObjectiveC_Variables"), QStringLiteral("DGModule_ObjectiveC_Math"),
                                   objectiveCMemoryModule(configuration)},
                                  {DGModuleTestObjectiveCNeighbours()}, configuration);
}

// Parses the rule text, runs it through composing and printing, and returns a std::string so that
// a failed comparison shows readable text.
std::string objcMethodsPrinted(const ModuleRun& run, const char* input)
{
    return run.print(ruleTree(QString::fromUtf8(input))).toStdString();
}

// Differs from kMethodsShadowInit in the name alone. Any name other than "init" here stands for a
// factory, so the declaration is a class method with "+".
const char* const kMethodsShadowFactory =
    R"x(ConstructorInterface(name: "shadow", joiner: "With", arguments: [MethodArgument(name: "color", type: "UIColor*"), MethodArgument(name: "offset", type: "CGSize"), MethodArgument(name: "blurRadius", type: "CGFloat")]))x";
// The name "init" turns the same arguments into an instance method with "-". The first label is
// built from name, joiner and upper-cased argument name: "init" + "With" + "Color" gives
// "initWithColor:", while later labels such as "offset:" stay as written.
const char* const kMethodsShadowInit =
    R"x(ConstructorInterface(name: "init", joiner: "With", arguments: [MethodArgument(name: "color", type: "UIColor*"), MethodArgument(name: "offset", type: "CGSize"), MethodArgument(name: "blurRadius", type: "CGFloat")]))x";

TEST(DGModuleObjectiveCMethods, WorkedDeclarations)
{
    const ModuleRun application = objcMethodsRun();
    // The same input goes through both runs, so the two expected texts differ only in their
    // blanks.
    const ModuleRun tight = objcMethodsRun(methodsWithoutBlanks());
    EXPECT_EQ(objcMethodsPrinted(application, kMethodsShadowFactory),
              "+ (instancetype)shadowWithColor: (UIColor*)color offset: (CGSize)offset blurRadius: (CGFloat)blurRadius");
    EXPECT_EQ(objcMethodsPrinted(tight, kMethodsShadowFactory),
              "+(instancetype)shadowWithColor:(UIColor*)color offset:(CGSize)offset blurRadius:(CGFloat)blurRadius");
    EXPECT_EQ(objcMethodsPrinted(application, kMethodsShadowInit),
              "- (instancetype)initWithColor: (UIColor*)color offset: (CGSize)offset blurRadius: (CGFloat)blurRadius");
    // The blank after the type is a setting of its own.
    const DGConfigurationPtr afterType = methodsApplicationConfiguration();
    // Must be set before the run is built, because the spaces around the method type are read when
    // the module loads.
    afterType->setPrefersSpacesAfterMethodType(true);
    EXPECT_EQ(objcMethodsPrinted(objcMethodsRun(afterType), R"x(MethodInterface(isInstance: true, type: TypeNone(), name: "set"))x"),
              "- (void) set");
    // A declaration with a body is a method (Code: Methods) around it.
    EXPECT_EQ(objcMethodsPrinted(application,
                             R"x(Method(interface: MethodInterface(isInstance: true, type: TypeNone(), name: "draw", joiner: "In", argument: MethodArgument(name: "rect", type: TypeRectangle())), implementation: Statement(content: CallMethod(receiver: "path", name: "stroke"))))x"),
              "- (void)drawInRect: (CGRect)rect\n{\n    [path stroke];\n}\n");
}

TEST(DGModuleObjectiveCMethods, WorkedConstructionsAndMessages)
{
    const ModuleRun automatic = objcMethodsRun();
    // Only the memory flag separates this run from the automatic one, which is why each
    // construction below is printed by both.
    const ModuleRun manual = objcMethodsRun(methodsApplicationConfiguration(), true);
    // Has neither name nor argument, so the construction falls back to a plain alloc and init.
    const char* paragraph = R"x(Construct(type: "NSMutableParagraphStyle"))x";
    const char* attributed = R"x(Construct(type: "NSMutableAttributedString", argument: MethodArgument(name: "string", value: "text")))x";
    const char* color =
        R"x(Construct(type: "UIColor", name: "color", joiner: "With", arguments: [MethodArgument(name: "red", value: "r"), MethodArgument(name: "green", value: "g"), MethodArgument(name: "blue", value: "b"), MethodArgument(name: "alpha", value: "a")]))x";
    // A named constructor is a message to the class itself: "color" + "With" + "Red" gives
    // "colorWithRed:". It has no alloc, so the text is the same under both memory models.
    EXPECT_EQ(objcMethodsPrinted(automatic, color), "[UIColor colorWithRed: r green: g blue: b alpha: a]");
    EXPECT_EQ(objcMethodsPrinted(manual, color), "[UIColor colorWithRed: r green: g blue: b alpha: a]");
    EXPECT_EQ(objcMethodsPrinted(automatic, paragraph), "[[NSMutableParagraphStyle alloc] init]");
    // Here alloc leaves the caller owning the object, so manual memory management wraps the whole
    // construction in one more message, autorelease.
    EXPECT_EQ(objcMethodsPrinted(manual, paragraph), "[[[NSMutableParagraphStyle alloc] init] autorelease]");
    // With an argument but no name or joiner, the selector is still "init" + "With" + the
    // upper-cased label, giving "initWithString:".
    EXPECT_EQ(objcMethodsPrinted(automatic, attributed), "[[NSMutableAttributedString alloc] initWithString: text]");
    EXPECT_EQ(objcMethodsPrinted(manual, attributed), "[[[NSMutableAttributedString alloc] initWithString: text] autorelease]");
    // The joiner comes from the node and is not fixed to "With": "addLine" + "To" + "Point" gives
    // "addLineToPoint:".
    EXPECT_EQ(objcMethodsPrinted(automatic, R"x(CallMethod(receiver: "path", name: "addLine", joiner: "To", argument: Argument(name: "point", value: "p")))x"),
              "[path addLineToPoint: p]");
    EXPECT_EQ(objcMethodsPrinted(automatic, R"x(CallMethod(receiver: "path", name: "stroke"))x"), "[path stroke]");

    // A constructor body: a local declared with its construction, addressed
    // by its identifier, returned.
    EXPECT_EQ(objcMethodsPrinted(automatic,
                             R"x([InitialDeclarationInConstructor(type: TypeShadow(), identifier: "shadow", constructor: Construct(type: ShadowClass())), SetProperty(receiver: ReceiverInConstructor(identifier: "shadow"), property: "shadowColor", value: "color"), ReturnFromConstructor(value: "shadow")])x"),
              "NSShadow* shadow = [[NSShadow alloc] init];\nshadow.shadowColor = color;\nreturn shadow;\n");
    EXPECT_EQ(objcMethodsPrinted(automatic, "SelfInit()"), "self = [self init];\n");
}

TEST(DGModuleObjectiveCMethods, WorkedFunctions)
{
    const ModuleRun run = objcMethodsRun();
    // The C function's name is the type followed by the operation with its first letter
    // upper-cased: "CGContext" + "TranslateCTM". The receiver becomes the first argument, and the
    // labels x and y are not printed.
    const char* translate =
        R"x(CallStructFunction(type: "CGContext", receiver: "context", name: "translateCTM", arguments: [Argument(name: "x", value: "dx"), Argument(name: "y", value: "dy")]))x";
    EXPECT_EQ(objcMethodsPrinted(run, translate), "CGContextTranslateCTM(context, dx, dy)");
    // As the second statement: the printer keeps the blanks that end a
    // text's first line.
    const char* translateOnNewLine =
        R"x([Statement(content: "CGContextSaveGState(context)"), Statement(content: CallStructFunction(type: "CGContext", receiver: "context", name: "translateCTM", arguments: [Argument(name: "x", value: "dx"), Argument(name: "y", value: "dy", isOnNewLine: true)]))])x";
    // isOnNewLine moves the second argument after the comma to a new line, indented by four
    // blanks. The comma itself stays at the end of the line before.
    EXPECT_EQ(objcMethodsPrinted(run, translateOnNewLine), "CGContextSaveGState(context);\nCGContextTranslateCTM(context, dx,\n    dy);\n");

    // The function carries its own return type, name, receiver and body, but not the enumeration
    // it belongs to. That comes from the node wrapped around it, so the same text can be inserted
    // through %1 into each of the wrappers below. EnumFunctionReceiver prints as its identifier,
    // "rect".
    const char* apply =
        R"x(EnumFunction(type: "CGRect", name: "apply", receiver: "behavior", arguments: [MethodArgument(type: "CGRect", name: "rect"), MethodArgument(type: "CGRect", name: "target")], implementation: Return(value: EnumFunctionReceiver(identifier: "rect"))))x";
    // The enumeration's name serves twice: it is the prefix of the function name,
    // "ResizingBehavior" + "Apply", and the type of the first parameter, "ResizingBehavior
    // behavior". The byte array behind constData() is a temporary that lives until the end of the
    // full expression, so the pointer stays valid during the call.
    EXPECT_EQ(objcMethodsPrinted(run, QStringLiteral("EnumFunctionImplementation(enum: \"ResizingBehavior\", function: %1)").arg(QString::fromUtf8(apply)).toUtf8().constData()),
              "CGRect ResizingBehaviorApply(ResizingBehavior behavior, CGRect rect, CGRect target)\n{\n    return rect;\n}\n");
    // The declaration prints the head alone. The word "extern" and the closing ";\n" come from its
    // neighbours ExternAttribute and EndStatement.
    EXPECT_EQ(objcMethodsPrinted(run, QStringLiteral("[ExternAttribute(), EnumFunctionDeclaration(enum: \"ResizingBehavior\", function: %1), EndStatement()]")
                                      .arg(QString::fromUtf8(apply))
                                      .toUtf8()
                                      .constData()),
              "extern CGRect ResizingBehaviorApply(ResizingBehavior behavior, CGRect rect, CGRect target);\n");
    // Without arguments the parameter list still holds the receiver, so it is never "(void)" as
    // for a plain function prototype.
    EXPECT_EQ(objcMethodsPrinted(run, R"x(EnumFunctionDeclaration(enum: "ResizingBehavior", function: EnumFunction(type: "CGRect", name: "apply", receiver: "behavior")))x"),
              "CGRect ResizingBehaviorApply(ResizingBehavior behavior)");

    // The same function as the structure module hands it over from an
    // enumeration's implementation, and from its interface after the
    // typedef.
    EXPECT_EQ(objcMethodsPrinted(run, QStringLiteral("EnumImplementation(name: \"ResizingBehavior\", cases: [], functions: [%1])")
                                          .arg(QString::fromUtf8(apply))
                                          .toUtf8()
                                          .constData()),
              "CGRect ResizingBehaviorApply(ResizingBehavior behavior, CGRect rect, CGRect target)\n{\n    return rect;\n}\n");
    // Only the end of this text is compared below. The typedef before it belongs to the structure
    // module, whose own tests check it.
    const std::string interface = objcMethodsPrinted(
        run, QStringLiteral("EnumInterface(name: \"ResizingBehavior\", type: \"NSInteger\", cases: [EnumCaseDeclaration(enum: \"ResizingBehavior\", case: \"Stretch\")], functions: [%1])")
                 .arg(QString::fromUtf8(apply))
                 .toUtf8()
                 .constData());
    // The leading line break is the blank line that separates the typedef from the prototype.
    const std::string prototype = "\nextern CGRect ResizingBehaviorApply(ResizingBehavior behavior, CGRect rect, CGRect target);\n";
    // Has to stop the test here: the subtraction below is unsigned, so with a shorter text it
    // would wrap to a huge position and substr would throw.
    ASSERT_GE(interface.size(), prototype.size()) << interface;
    EXPECT_EQ(interface.substr(interface.size() - prototype.size()), prototype) << interface;
}

TEST(DGModuleObjectiveCMethods, EdgeCases)
{
    // The label takes the name and falls back to the identifier, while a declared variable prefers
    // the identifier: name "frame" with identifier "targetFrame" gives "Frame:
    // (CGRect)targetFrame". Missing parts leave their blanks behind. In "[r doIt:  : v]" the first
    // argument prints "It:", a blank and no value; then come the separating blank, an empty
    // label's colon, a blank and "v". An element that is no node prints as an empty label with no
    // value.
    expectPrinted(objcMethodsRun(), {
        {"no arguments: the list vanishes", R"x(MethodInterface(isInstance: true, type: TypeNone(), name: "set"))x", "- (void)set"},
        {"arguments over argument",
         R"x(MethodInterface(isInstance: true, type: TypeNone(), name: "set", argument: MethodArgument(name: "width", type: "CGFloat"), arguments: [MethodArgument(name: "color", type: "UIColor*")]))x",
         "- (void)setColor: (UIColor*)color"},
        {"an arguments child that is one node",
         R"x(MethodInterface(isInstance: false, type: TypeNone(), name: "set", arguments: MethodArgument(name: "color", type: "UIColor*")))x",
         "+ (void)setColor: (UIColor*)color"},
        {"no joiner: the first label upper-cased",
         R"x(MethodInterface(isInstance: true, type: TypeNone(), name: "set", argument: MethodArgument(name: "color", type: "UIColor*")))x",
         "- (void)setColor: (UIColor*)color"},
        {"an identifier as the label",
         R"x(CallMethod(receiver: "path", name: "addLine", joiner: "To", argument: Argument(identifier: "point", value: "p")))x",
         "[path addLineToPoint: p]"},
        {"label and identifier differ",
         R"x(MethodInterface(isInstance: true, type: TypeNone(), name: "draw", joiner: "With", argument: MethodArgument(name: "frame", identifier: "targetFrame", type: "CGRect")))x",
         "- (void)drawWithFrame: (CGRect)targetFrame"},
        {"a typed argument's value is not printed",
         R"x(MethodInterface(isInstance: true, type: TypeNone(), name: "set", argument: MethodArgument(name: "width", type: "CGFloat", value: "2")))x",
         "- (void)setWidth: (CGFloat)width"},
        {"an untyped argument without value, and one without label",
         R"x(CallMethod(receiver: "r", name: "do", arguments: [Argument(name: "it"), Argument(value: "v")]))x", "[r doIt:  : v]"},
        {"a non-node element is an empty label",
         R"x(CallMethod(receiver: "r", name: "send", arguments: [Argument(name: "a", value: "x"), "junk"]))x", "[r sendA: x : ]"},
        {"a typed argument with neither name nor identifier",
         R"x(MethodInterface(isInstance: true, type: TypeNone(), name: "take", argument: MethodArgument(type: "CGFloat")))x",
         "- (void)take: (CGFloat)nil"},
        {"the joiner alone shows with an argument only", R"x(Construct(type: "NSShadow", name: "init"))x", "[[NSShadow alloc] init]"},
        {"init and no name alike",
         R"x(Construct(type: "UIView", name: "init", joiner: "Ignored", argument: MethodArgument(name: "frame", value: "f")))x",
         "[[UIView alloc] initWithFrame: f]"},
        {"a named constructor is a class message", R"x(Construct(type: "UIImage", name: "image", argument: MethodArgument(name: "named", value: "n")))x",
         "[UIImage imageNamed: n]"},
        {"a prototype without arguments", R"x(FunctionDeclaration(type: TypeNone(), name: "f"))x", "void f(void)"},
        {"a prototype with an empty argument list", R"x(FunctionDeclaration(type: TypeNone(), name: "f", arguments: []))x", "void f(void)"},
        {"a structure function without further arguments", R"x(CallStructFunction(type: "CGContext", receiver: "context", name: "saveGState"))x",
         "CGContextSaveGState(context)"},
        {"a suffix after the operation",
         R"x(CallStructFunction(type: "CGContext", receiver: "context", name: "setFillColor", suffix: "WithColor", arguments: [Argument(value: "c")]))x",
         "CGContextSetFillColorWithColor(context, c)"},
        {"a call with a single argument", R"x(CallFunction(name: "CGPathRelease", argument: "path"))x", "CGPathRelease(path)"},
        {"an argument that exists for Swift only",
         R"x(CallStructFunction(type: "CGContext", receiver: "context", name: "drawPath", arguments: [Argument(value: "mode"), Aged(modern: Argument(name: "using", value: "rule"))]))x",
         "CGContextDrawPath(context, mode)"},
        {"a line break in a sent value continues one level deeper",
         R"x(CallMethod(receiver: "r", name: "draw", argument: Argument(name: "in", value: ["a", NewLine(), "b"])))x", "[r drawIn: a\n    b]"},
    });
}

// The space after a label is the configuration's at each run; the spaces
// around the method type are the ones read when the module was loaded.
TEST(DGModuleObjectiveCMethods, SpaceAfterLabelReadAtEachRun)
{
    // Kept in a variable because the test changes this object after the run has been built from
    // it.
    const DGConfigurationPtr configuration = methodsApplicationConfiguration();
    const ModuleRun run = objcMethodsRun(configuration);
    const char* setter = R"x(MethodInterface(isInstance: true, type: TypeNone(), name: "set", argument: MethodArgument(name: "color", type: "UIColor*")))x";
    EXPECT_EQ(objcMethodsPrinted(run, setter), "- (void)setColor: (UIColor*)color");
    // Takes effect on the next print: the text changes from "setColor: (UIColor*)" to
    // "setColor:(UIColor*)".
    configuration->setPrefersSpacesAfterMethodArguments(false);
    // Has no effect on the loaded run: the second text still begins with "- (void)". Changing this
    // setting in practice means building a new run.
    configuration->setPrefersSpacesBeforeMethodType(false);
    EXPECT_EQ(objcMethodsPrinted(run, setter), "- (void)setColor:(UIColor*)color");
}

TEST(DGModuleObjectiveCMethods, NodesWithoutTheirChildStay)
{
    const ModuleRun run = objcMethodsRun();
    // Each input lacks one thing its pattern asks for, for example isInstance, type, name or
    // receiver. In the last two FunctionArgument rows, a MethodArgument comes without a type, and
    // an Argument has a type but is not a MethodArgument.
    for (const char* input : {R"x(MethodInterface(type: "void", name: "set"))x", R"x(MethodInterface(isInstance: true, name: "set"))x",
                              R"x(ConstructorInterface(joiner: "With"))x", R"x(CallMethod(receiver: "r"))x", R"x(CallMethod(name: "stroke"))x",
                              R"x(CallStructFunction(receiver: "context", name: "fill"))x",
                              R"x(FunctionArgument(argument: MethodArgument(name: "x")))x",
                              R"x(FunctionArgument(argument: Argument(name: "x", type: "T")))x"}) {
        const DGTreeRef tree = ruleTree(QString::fromUtf8(input));
        // A pattern that does not match must leave the node exactly as it was through both phases,
        // neither dropping it nor printing half of it.
        EXPECT_TRUE(DGTree::equal(run.composeAndUnparse(tree), tree)) << input;
    }
}

TEST(DGModuleObjectiveCMethods, LoadingAndMaps)
{
    // Asks the real selection for a configuration instead of naming the module, so it tests the
    // module's own loading condition.
    const auto loads = [](const DGConfigurationPtr& configuration) {
        for (const DGModulePtr& module : DGModule::modulesForConfiguration(configuration)) {
            if (module->className() == u"DGModule_ObjectiveC_Methods")
                return true;
        }
        return false;
    };
    EXPECT_TRUE(loads(methodsApplicationConfiguration()));
    EXPECT_FALSE(loads(DGConfiguration::configurationForTarget(128)));
    EXPECT_FALSE(loads(DGConfiguration::configurationForTarget(256)));

    // Loaded alone and without the neighbours module, so the counts below belong to this module
    // and to nothing else.
    const ModuleRun run = ModuleRun::withModules({QStringLiteral("DGModule_ObjectiveC_Methods")}, {}, methodsApplicationConfiguration());
    // An assertion and not an expectation, since element 0 is read on the next line.
    ASSERT_EQ(run.modules().size(), 1u);
    const DGModulePtr& module = run.modules()[0];
    EXPECT_EQ(module->name(), QStringLiteral("Objective-C: Methods"));
    // These sizes are fixed numbers: adding or removing a rule in the module means changing the
    // matching count here. The two lines on empty collections state that the module has no
    // composing rules and no pruning phase.
    EXPECT_EQ(module->composingMap().size(), 14u);
    EXPECT_EQ(module->unparsingMap().size(), 8u);
    EXPECT_EQ(module->unparsingRules().size(), 1);
    EXPECT_TRUE(module->composingRules().isEmpty());
    EXPECT_TRUE(module->pruningMap().empty());
}

} // namespace
