// Swift: Structure: the worked source file and the worked statements with
// scopes on their own line and on the head's line, and the edge cases of
// scopes, comments, switch cases, class blocks, attributes, imports,
// enumerations and the composing wrappers.
#include "rulegraft/modules/ModuleRun.h"

#include "rulegraft/modules/DGRuleFile.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

namespace {

// Stand-ins for what other modules print: floor, the number type and the
// user-interface framework (the math and framework modules), in the forms
// those give.
const char* const kSwiftStandIns = R"x(
unparsing map:
- Floor(value: $value) -> T"floor($value)"
- TypeNumber() -> T"CGFloat"
- UserInterfaceFramework() -> T"UIKit"
)x";

// Supplies the printed form of three nodes that the modules named in swiftRun leave to others. It
// has rules for printing only, so a composed tree still shows Floor and TypeNumber as nodes, which
// the composing test below counts on.
class SwiftStandInsModule : public DGModule {
public:
    QString name() const override { return QStringLiteral("Test: Swift Stand-ins"); }
    bool shouldLoad() const override { return true; }
    DGModuleMap unparsingMap() const override
    {
        // Parsed on the first call and then shared by all later ones, as each swiftRun makes a
        // module object of its own from the same constant text.
        static const std::shared_ptr<const DGRuleFile> file =
            DGRuleFile::parse(QStringLiteral("SwiftStandIns.rules"), QString::fromUtf8(kSwiftStandIns));
        // A slip in the rule text shows up here with the parser's message, instead of later as
        // nodes that print wrongly. The check works outside a test body because it only records a
        // failure and goes on.
        EXPECT_TRUE(file->isValid()) << file->error().toStdString();
        return file->map(DGRulePhase::Unparsing);
    }
};

// Language and version start out the same for the tests of this file; the one thing the caller
// picks is where an opening brace goes. The result is a handle through which the configuration can
// still be changed, as the loading tests do for version and indentation.
DGConfigurationPtr swiftConfiguration(bool scopeOnNewLine)
{
    const DGConfigurationPtr configuration = DGConfiguration::create();
    configuration->setLanguage(DGConfiguration::LanguageSwift);
    configuration->setLanguageVersion(40000);
    configuration->setPrefersScopeOnNewLine(scopeOnNewLine);
    return configuration;
}

ModuleRun swiftRun(const DGConfigurationPtr& configuration, QStringList more = {})
{
    QStringList modules{QStringLiteral("DGModule_General_Files"), QStringLiteral("DGModule_General_Strings"),
                        QStringLiteral("DGModule_Code_Structure"), QStringLiteral("DGModule_Swift_Structure"),
                        QStringLiteral("DGModule_Swift_Literals")};
    modules += more;
    return ModuleRun::withModules(modules, {std::make_shared<SwiftStandInsModule>()}, configuration);
}

std::string swiftTreeText(const DGTree* tree) { return tree ? tree->description().toStdString() : std::string("(none)"); }

// Worked example 1: the header file is dropped, the implementation file
// holds the class and the enumeration.
const char* const kSwiftShapes =
    R"x(SourceFiles(files: [
InterfaceFile(name: ["Shapes", InterfaceFileSuffix()], content: [Comment(content: "Shapes"), BlankLine(),
  FrameworkImport(framework: "UIKit"), ForwardDeclaration(class: "Palette"), BlankLine(),
  EnumInterface(name: "ResizingBehavior", type: "NSInteger", cases: [
    EnumCaseDeclaration(enum: "ResizingBehavior", case: "AspectFit", documentation: "The content is proportionally resized to fit into the target rectangle."),
    EnumCaseDeclaration(enum: "ResizingBehavior", case: "Stretch", documentation: "The content is stretched to match the entire target rectangle.")]),
  BlankLine(),
  ClassInterface(class: "Shapes", superclass: "NSObject", content: [BlankLine(),
    MarkedSection(title: "Sizes", content: [Statement(content: [PropertyDeclaration(attributes: ["nonatomic", "readonly"]), "CGFloat width"])])])]),
ImplementationFile(name: ["Shapes", ImplementationFileSuffix()], content: [FrameworkImport(framework: "UIKit"),
  FileImport(file: ["Shapes", InterfaceFileSuffix()]), BlankLine(),
  ClassImplementation(class: "Shapes", superclass: "NSObject", content: [BlankLine(),
    MarkedSection(title: "Sizes", content: [TODO(task: "Cache the width.")])]),
  BlankLine(),
  EnumImplementation(name: "ResizingBehavior", cases: [
    EnumCaseDeclaration(enum: "ResizingBehavior", case: "AspectFit", documentation: "The content is proportionally resized to fit into the target rectangle."),
    EnumCaseDeclaration(enum: "ResizingBehavior", case: "Stretch", documentation: "The content is stretched to match the entire target rectangle.")])])]))x";

// Starts behind the class's opening brace, where the two settings agree again. Blank lines within
// the class carry its four blanks of indentation, the one after the closing brace is empty. The
// first comes from the BlankLine in the input, the next two from MarkedSection, which sets one
// after its title and one after its content.
const char* const kSwiftShapesClassBody = "    \n"
                                          "    //MARK: - Sizes\n"
                                          "    \n"
                                          "    //TODO: Cache the width.\n"
                                          "    \n"
                                          "}\n"
                                          "\n";
// The enumeration's name is gone from its cases and the first letter lowered: AspectFit of
// ResizingBehavior gives aspectFit. The documentation follows on the same line, behind three
// slashes, and ends that line.
const char* const kSwiftShapesCases =
    "    case aspectFit /// The content is proportionally resized to fit into the target rectangle.\n"
    "    case stretch /// The content is stretched to match the entire target rectangle.\n"
    "}\n";

// Goes through generate and not print, because the file's name and the number of files are part of
// what is checked: a single source shows that the header file is gone. In the implementation file
// the import of the Shapes header leaves no line, so the framework import is followed directly by
// the blank line and the class.
TEST(DGModuleSwiftStructure, WorkedSourceFile)
{
    const struct {
        bool scopeOnNewLine;
        std::string text;
    } cases[] = {
        {true, std::string("import UIKit\n\nclass Shapes: NSObject\n{\n") + kSwiftShapesClassBody + "enum ResizingBehavior\n{\n" +
                   kSwiftShapesCases},
        {false, std::string("import UIKit\n\nclass Shapes: NSObject {\n") + kSwiftShapesClassBody + "enum ResizingBehavior {\n" +
                    kSwiftShapesCases},
    };
    for (const auto& c : cases) {
        const DGResultPtr result = swiftRun(swiftConfiguration(c.scopeOnNewLine)).generate(ruleTree(QString::fromUtf8(kSwiftShapes)));
        // The two assertions guard the accesses below: without a result, or with an empty list,
        // reading the first source would be invalid.
        ASSERT_TRUE(result);
        ASSERT_EQ(result->sources().size(), 1);
        EXPECT_EQ(result->sources()[0].name(), QStringLiteral("Shapes.swift"));
        EXPECT_EQ(result->sources()[0].string().value_or(QString()).toStdString(), c.text) << c.scopeOnNewLine;
    }
}

TEST(DGModuleSwiftStructure, WorkedStatements)
{
    // Scope ends at its closing brace, so the list puts a NewLine() after each one; Switch and
    // DetachedScope end their own line and need none. The second case has no content and gets a
    // break, as Swift accepts no empty case. The loop's type, id, is not printed, since Swift
    // infers the element's type.
    const char* items = R"x([If(condition: "scale > 1"), Scope(content: Return(value: "rect")), NewLine(),
Switch(value: "behavior", cases: [
  SwitchCase(pattern: EnumValue(enum: "ResizingBehavior", case: "AspectFit"), content: Statement(content: "scale = 1")),
  SwitchCase(pattern: EnumValue(enum: "ResizingBehavior", case: "Stretch"))]),
ForInLoop(type: "id", identifier: "target", collection: "targets"), Scope(content: Statement(content: "count += 1")), NewLine(),
DetachedScope(content: Statement(content: "x = 0"))])x";
    const char* onNewLine = "if scale > 1\n"
                            "{\n"
                            "    return rect\n"
                            "}\n"
                            "switch behavior\n"
                            "{\n"
                            "    case .aspectFit:\n"
                            "        scale = 1\n"
                            "    case .stretch:\n"
                            "        break\n"
                            "}\n"
                            "for target in targets\n"
                            "{\n"
                            "    count += 1\n"
                            "}\n"
                            "do\n"
                            "{\n"
                            "    x = 0\n"
                            "}\n";
    // Differs from the text above only in the place of the four opening braces, behind if, switch,
    // for and do. Case labels have no braces, so the setting does not touch them.
    const char* onHeadLine = "if scale > 1 {\n"
                             "    return rect\n"
                             "}\n"
                             "switch behavior {\n"
                             "    case .aspectFit:\n"
                             "        scale = 1\n"
                             "    case .stretch:\n"
                             "        break\n"
                             "}\n"
                             "for target in targets {\n"
                             "    count += 1\n"
                             "}\n"
                             "do {\n"
                             "    x = 0\n"
                             "}\n";
    const DGTreeRef tree = ruleTree(QString::fromUtf8(items));
    EXPECT_EQ(swiftRun(swiftConfiguration(true)).print(tree).toStdString(), onNewLine);
    EXPECT_EQ(swiftRun(swiftConfiguration(false)).print(tree).toStdString(), onHeadLine);
}

// One input with its text for each setting. The last field may be null, and since left-out
// trailing fields of such a plain struct are null as well, a forgotten text is read as equal to
// the one before it.
struct SwiftPrintCase {
    const char* what;
    const char* input;
    const char* onNewLine; // with prefersScopeOnNewLine YES
    const char* onHeadLine; // with NO; none: the same as onNewLine
};

// Builds the two runs once and sends each case through both, so a case without a text of its own
// for the head's line still proves that the setting leaves it alone.
void swiftExpectPrinted(std::initializer_list<SwiftPrintCase> cases, QStringList more = {})
{
    const ModuleRun onNewLine = swiftRun(swiftConfiguration(true), more);
    const ModuleRun onHeadLine = swiftRun(swiftConfiguration(false), more);
    for (const SwiftPrintCase& c : cases) {
        const DGTreeRef tree = ruleTree(QString::fromUtf8(c.input));
        EXPECT_EQ(onNewLine.print(tree).toStdString(), c.onNewLine) << c.what;
        EXPECT_EQ(onHeadLine.print(tree).toStdString(), c.onHeadLine ? c.onHeadLine : c.onNewLine) << c.what << " (head's line)";
    }
}

// Line comments end at the line break, so a break inside their content would turn the rest into
// code; comments, warnings, documentation and marks print it as a blank. The raw strings pass the
// backslash and the n on as two characters, which the rule language then reads as a break.
TEST(DGModuleSwiftStructure, StatementsCommentsAndSwitchCases)
{
    // A switch case without statements, whether its content is missing or an empty list, gets an
    // indented break. A switch with no cases keeps its braces, while a detached scope with nothing
    // inside disappears together with its do, so a and b meet as ab. Cases and content may each be
    // a single node in place of a list.
    swiftExpectPrinted({
        {"a statement ends with a line break only", R"x([Statement(content: "x = 0"), EndStatement()])x", "x = 0\n\n", nullptr},
        {"a comment without content", R"x([Comment(), Comment(content: [])])x", "//\n//\n", nullptr},
        {"a comment with a line break stays one line", R"x(Comment(content: "a\nb"))x", "// a b\n", nullptr},
        {"a compiler warning is a comment", R"x(CompilerWarning(message: "Check the size."))x", "// Warning: Check the size.\n", nullptr},
        {"a warning with a line break stays one line", R"x(CompilerWarning(message: "a\nb"))x", "// Warning: a b\n", nullptr},
        {"a documentation comment", R"x(DocumentationComment(content: "a\nb"))x", "/// a b\n", nullptr},
        {"a backward documentation comment prints the same way", R"x(["x ", BackwardDocumentationComment(content: "a\nb")])x",
         "x /// a b\n", nullptr},
        {"a mark", R"x(Mark(title: "a\nb"))x", "//MARK: - a b\n", nullptr},
        {"a TODO keeps its line breaks", R"x(TODO(task: "a\nb"))x", "//TODO: a\nb\n", nullptr},
        {"return and break", R"x([Return(value: "y"), Break()])x", "return y\nbreak\n", nullptr},
        {"an empty switch case: label, indented break, no empty line",
         R"x(Switch(value: "v", cases: [SwitchCase(pattern: "A"), SwitchCase(pattern: "B", content: [])]))x",
         "switch v\n{\n    case A:\n        break\n    case B:\n        break\n}\n",
         "switch v {\n    case A:\n        break\n    case B:\n        break\n}\n"},
        {"a case with statements has no braces and no break",
         R"x(Switch(value: "v", cases: SwitchCase(pattern: "A", content: [Statement(content: "x"), Statement(content: "y")])))x",
         "switch v\n{\n    case A:\n        x\n        y\n}\n", "switch v {\n    case A:\n        x\n        y\n}\n"},
        {"a switch without cases prints an empty brace pair", R"x([Switch(value: "v"), Switch(value: "w", cases: [])])x",
         "switch v\n{\n}\nswitch w\n{\n}\n", "switch v {\n}\nswitch w {\n}\n"},
        {"a detached scope is a do block", R"x([Statement(content: "a"), DetachedScope(content: Statement(content: "x"))])x",
         "a\ndo\n{\n    x\n}\n", "a\ndo {\n    x\n}\n"},
        {"an empty detached scope leaves nothing", R"x(["a", DetachedScope(), DetachedScope(content: []), "b"])x", "ab", nullptr},
        {"a for-in head has no type", R"x([ForInLoop(type: "id", identifier: "t", collection: "c"), Scope(content: Statement(content: "x")), NewLine()])x",
         "for t in c\n{\n    x\n}\n", "for t in c {\n    x\n}\n"},
    });
}

// Class heads follow one order of choice: an extension child makes the block an extension, even
// next to a superclass, and its name is dropped because a Swift extension has none; otherwise the
// superclass follows the colon. Interface and implementation give the same text, with an empty
// brace pair where there is no content.
TEST(DGModuleSwiftStructure, ClassesAttributesImportsAndFileNames)
{
    // AccessControlAttribute reacts to the boolean true alone: false, a missing child, the string
    // yes and the number 1 give nothing, so the whole list shrinks to private ab. The private form
    // brings its own blank, static does not. Nodes that print nothing leave no blank line either,
    // as the cases ending in ab show. Aged prints its modern child or nothing: _ from the first,
    // nothing from the second and m from the third make _m.
    swiftExpectPrinted({
        {"an implementation prints its superclass",
         R"x(ClassImplementation(class: "A", superclass: "B", content: [Statement(content: "x")]))x", "class A: B\n{\n    x\n}\n",
         "class A: B {\n    x\n}\n"},
        {"an interface prints the same head", R"x(ClassInterface(class: "A", superclass: "B", content: Statement(content: "x")))x",
         "class A: B\n{\n    x\n}\n", "class A: B {\n    x\n}\n"},
        {"an extension shows no name",
         R"x([ClassInterface(class: "A", extension: "DrawlumeAdditions", content: Statement(content: "x")),
             ClassImplementation(class: "A", extension: "Other", content: Statement(content: "y"))])x",
         "extension A\n{\n    x\n}\nextension A\n{\n    y\n}\n", "extension A {\n    x\n}\nextension A {\n    y\n}\n"},
        {"extension and superclass together: an extension",
         R"x([ClassInterface(class: "A", superclass: "S", extension: "B", content: "x\n"),
             ClassImplementation(class: "A", superclass: "S", extension: "B", content: "y\n")])x",
         "extension A\n{\n    x\n}\nextension A\n{\n    y\n}\n", "extension A {\n    x\n}\nextension A {\n    y\n}\n"},
        {"a block without content prints an empty brace pair",
         R"x([ClassInterface(class: "A", superclass: "B"), ClassImplementation(class: "A", superclass: "B", content: []),
             ClassImplementation(class: "A", extension: "E")])x",
         "class A: B\n{\n}\nclass A: B\n{\n}\nextension A\n{\n}\n", "class A: B {\n}\nclass A: B {\n}\nextension A {\n}\n"},
        {"a structure", R"x(Struct(name: "Cache", content: Statement(content: "x")))x", "struct Cache\n{\n    x\n}\n",
         "struct Cache {\n    x\n}\n"},
        {"an enumeration", R"x(Enum(name: "E", content: "case a\n"))x", "enum E\n{\n    case a\n}\n", "enum E {\n    case a\n}\n"},
        {"private only for true",
         R"x([AccessControlAttribute(isPrivate: true), "a", AccessControlAttribute(isPrivate: false), AccessControlAttribute(),
             AccessControlAttribute(isPrivate: "yes"), AccessControlAttribute(isPrivate: 1), "b"])x",
         "private ab", nullptr},
        {"static has no blank after it", R"x([Static(), Space(), "let x"])x", "static let x", nullptr},
        {"imports: the framework only", R"x([FrameworkImport(framework: "UIKit"), FileImport(file: ["A", InterfaceFileSuffix()])])x",
         "import UIKit\n", nullptr},
        {"both suffixes", R"x([InterfaceFileSuffix(), " ", ImplementationFileSuffix()])x", ".swift .swift", nullptr},
        {"an enumeration interface and a header file leave nothing",
         R"x(["a", EnumInterface(name: "E", type: "NSInteger", cases: [EnumCaseDeclaration(case: "A", documentation: "d")]),
             InterfaceFile(name: "h", content: [Statement(content: "x")]), "b"])x",
         "ab", nullptr},
        {"a case declaration", R"x(EnumCaseDeclaration(enum: "E", case: "AspectFit", documentation: "Text."))x",
         "case aspectFit /// Text.\n", nullptr},
        {"a case without documentation still ends its line",
         R"x([EnumCaseDeclaration(case: "A"), EnumCaseDeclaration(case: "B", documentation: [])])x", "case a\ncase b\n", nullptr},
        {"Aged: the modern form, nothing without one", R"x([Aged(legacy: "", modern: "_"), Aged(legacy: "l"), Aged(modern: "m")])x",
         "_m", nullptr},
    });
}

TEST(DGModuleSwiftStructure, ComposingWrappersAndRemovals)
{
    const ModuleRun run = swiftRun(swiftConfiguration(true));
    // The tree wanted for the function is fixed: the search tree only decides whether it appears,
    // and nothing of the sum of v and 0.5 found there is taken over. Its body uses the plain Floor
    // on the function's own x.
    const char* fastFloor =
        R"x([Comment(content: "This non-generic function dramatically improves compilation times of complex expressions."),
            InlineMethod(interface: MethodInterface(isInstance: true, type: TypeNumber(), name: "fastFloor", isAttached: false,
                                                    arguments: [Argument(type: TypeNumber(), name: "_", identifier: "x")]),
                         implementation: Return(value: Floor(value: "x")))])x";
    // Nesting counts here. A list of cases becomes a list of lists, a single case just its own
    // list, and the functions follow as the second element of content. A case ends in NewLine()
    // only if it has no documentation, for a documentation comment ends the line itself. A removed
    // node leaves no trace: the list around two dropped requests keeps just a and b, and X loses
    // the keys k and l altogether.
    const struct {
        const char* what;
        const char* input;
        const char* composed;
    } cases[] = {
        {"a header file is dropped with all it holds, an implementation file becomes a File",
         R"x([InterfaceFile(name: "a", content: [ClassInterface(class: "A", superclass: "B")]), ImplementationFile(name: "b", content: "y")])x",
         R"x([File(name: "b", content: "y")])x"},
        {"a test fragment: the framework import and a method named after the test",
         R"x(TestCodeFragmentWrapper(name: "testShapes", content: ["c", "d"]))x",
         R"x([FrameworkImport(framework: UserInterfaceFramework()), Method(interface: MethodInterface(isInstance: true, name: "testShapes"), implementation: ["c", "d"])])x"},
        {"a test fragment without a name stays", R"x(TestCodeFragmentWrapper(content: "c"))x", R"x(TestCodeFragmentWrapper(content: "c"))x"},
        {"an enumeration: cases with lowered first letters, then the functions",
         R"x(EnumImplementation(name: "E", cases: [EnumCaseDeclaration(enum: "E", case: "AspectFit", documentation: "d")], functions: ["f", "g"]))x",
         R"x(Enum(name: "E", content: [[["case ", "aspectFit", Space(), BackwardDocumentationComment(content: "d")]], ["f", "g"]]))x"},
        {"an enumeration without functions",
         R"x(EnumImplementation(name: "E", cases: EnumCaseDeclaration(case: "A")))x",
         R"x(Enum(name: "E", content: [["case ", "a", NewLine()]]))x"},
        {"private access control", R"x(AccessControlAttribute(isPrivate: true))x", "PrivateAttribute()"},
        {"fastFloor with one FloorAutoresizing deep in the search tree",
         R"x(FastFloorConditionedDeclaration(searchTree: [Statement(content: Plus(left: FloorAutoresizing(value: Plus(left: "v", right: 0.5)), right: 1))]))x",
         fastFloor},
        {"no fastFloor without a FloorAutoresizing or a search tree",
         R"x(["a", FastFloorConditionedDeclaration(searchTree: [Floor(value: "v")]), FastFloorConditionedDeclaration(), "b"])x",
         R"x(["a", "b"])x"},
        {"Aged keeps its modern form", R"x(Aged(legacy: "l", modern: "m"))x", R"x("m")x"},
        {"an Aged child without a modern form becomes absent", R"x(X(k: Aged(legacy: "l"), l: AccessControlAttribute()))x", "X()"},
        {"the drawing-method wrapper gives its content",
         R"x(DrawingMethodImplementationTransformation(canvasIdentifier: "i", content: "c"))x", R"x("c")x"},
    };
    for (const auto& c : cases) {
        const DGTreeRef composed = run.compose(ruleTree(QString::fromUtf8(c.input)));
        EXPECT_TRUE(DGTree::equal(composed, ruleTree(QString::fromUtf8(c.composed)))) << c.what << "\ngave: " << swiftTreeText(composed);
    }
}

TEST(DGModuleSwiftStructure, WithTheMethodsModules)
{
    // The fastFloor function is an inline method: its braces stay on the
    // head's line whatever the scope setting says. A test's method is an
    // ordinary one.
    swiftExpectPrinted({{"the fastFloor comment and function",
                         R"x(FastFloorConditionedDeclaration(searchTree: Multiply(left: FloorAutoresizing(value: "v"), right: 2)))x",
                         "// This non-generic function dramatically improves compilation times of complex expressions.\n"
                         "func fastFloor(_ x: CGFloat) -> CGFloat { return floor(x) }\n",
                         nullptr},
                        {"a test fragment", R"x(TestCodeFragmentWrapper(name: "testShapes", content: Statement(content: "x = 0")))x",
                         "import UIKit\nfunc testShapes()\n{\n    x = 0\n}\n", "import UIKit\nfunc testShapes() {\n    x = 0\n}\n"}},
                       {QStringLiteral("DGModule_Code_Methods"), QStringLiteral("DGModule_Swift_Methods"), QStringLiteral("DGModule_Swift_Types")});
}

TEST(DGModuleSwiftStructure, NodesWithoutTheirChildPrintNothing)
{
    const ModuleRun run = swiftRun(swiftConfiguration(true));
    testsupport::LogCapture log;
    // Each input lacks something its node needs: If a condition, Switch its value, the class both
    // superclass and extension. An empty list counts as missing for Scope and Enum, in contrast to
    // a class with a superclass or a switch with a value, which print an empty brace pair.
    for (const char* input : {"Return()", "If()", "Scope(content: [])", "ScopeBraces()", "Switch(cases: [SwitchCase(pattern: \"A\")])",
                              "ClassImplementation(class: \"A\", content: \"x\")", "Struct(name: \"S\")", "Enum(name: \"E\", content: [])",
                              "TopLevelScope()", "Mark()"}) {
        const DGTreeRef tree = ruleTree(QString::fromUtf8(input));
        EXPECT_EQ(run.print(tree), QString()) << input;
    }
}

TEST(DGModuleSwiftStructure, LoadingAndMaps)
{
    // Looks for the class name among all modules the configuration itself brings in. A run built
    // with withModules could not answer this, as it is handed the names it should contain.
    const auto loads = [](const DGConfigurationPtr& configuration) {
        for (const DGModulePtr& module : DGModule::modulesForConfiguration(configuration)) {
            if (module->className() == u"DGModule_Swift_Structure")
                return true;
        }
        return false;
    };
    EXPECT_TRUE(loads(swiftConfiguration(true)));
    DGConfigurationPtr swift3 = swiftConfiguration(false);
    swift3->setLanguageVersion(0);
    EXPECT_TRUE(loads(swift3));
    DGConfigurationPtr objectiveC = DGConfiguration::create();
    objectiveC->setLanguage(DGConfiguration::LanguageObjectiveC);
    EXPECT_FALSE(loads(objectiveC));
    DGConfigurationPtr java = DGConfiguration::create();
    java->setLanguage(DGConfiguration::LanguageJava);
    EXPECT_FALSE(loads(java));
    EXPECT_FALSE(loads(DGConfiguration::create()));

    // The setting may change what the rules hold but not how many there are, so both settings
    // expect the same counts. They are exact, and adding or removing a rule in the module means
    // changing them here.
    for (bool scopeOnNewLine : {true, false}) {
        const ModuleRun run = ModuleRun::withModules({QStringLiteral("DGModule_Swift_Structure")}, {}, swiftConfiguration(scopeOnNewLine));
        ASSERT_EQ(run.modules().size(), 1u);
        const DGModulePtr& module = run.modules()[0];
        EXPECT_EQ(module->name(), QStringLiteral("Swift: Structure"));
        EXPECT_EQ(module->composingMap().size(), 9u);
        EXPECT_EQ(module->unparsingMap().size(), 31u);
        EXPECT_TRUE(module->composingRules().isEmpty());
        EXPECT_TRUE(module->unparsingRules().isEmpty());
        EXPECT_TRUE(module->pruningMap().empty());
        EXPECT_TRUE(module->composingCleanup().isEmpty());
        EXPECT_TRUE(module->unparsingCleanup().isEmpty());
    }
}

TEST(DGModuleSwiftStructure, StringBeforeScopeIsTheConfigurationsAtLoad)
{
    const DGConfigurationPtr configuration = swiftConfiguration(true);
    // The run has to be built before the setting changes: it was given this very configuration,
    // and the brace must still come out on a line of its own afterwards.
    const ModuleRun run = swiftRun(configuration);
    configuration->setPrefersScopeOnNewLine(false); // read when the module was loaded, not later
    EXPECT_EQ(run.print(ruleTree(QStringLiteral(R"x([If(condition: "c"), Scope(content: Statement(content: "x")), NewLine()])x"))),
              QStringLiteral("if c\n{\n    x\n}\n"));
    // With tabs and a width of 1, one step of depth is one tab: the case label gets one, its break
    // two. Both values are set before swiftRun loads the modules.
    const DGConfigurationPtr tabs = swiftConfiguration(false);
    tabs->setPrefersTabsForIndentation(true);
    tabs->setIndentationWidth(1);
    EXPECT_EQ(swiftRun(tabs).print(ruleTree(QStringLiteral(R"x(Switch(value: "v", cases: SwitchCase(pattern: "A")))x"))),
              QStringLiteral("switch v {\n\tcase A:\n\t\tbreak\n}\n"));
}

} // namespace
