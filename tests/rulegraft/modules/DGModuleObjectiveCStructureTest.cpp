// Objective-C: Structure: the worked header and implementation files, the
// worked statements with scopes on their own line and on the head's line,
// and the edge cases of scopes, comments, switch cases, class blocks,
// properties, enumerations and the composing wrappers.
#include "rulegraft/modules/ModuleRun.h"

#include "rulegraft/modules/DGRuleFile.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

namespace {

// Stand-ins for the methods module, which prints the enumeration
// functions' declarations, in the forms it prints. Enumeration values and
// typed identifiers are the literals and types modules' own.
const char* const kObjectiveCStandIns = R"x(
unparsing map:
- ExternAttribute() -> T"extern_"
- EnumFunctionDeclaration(enum: $enum, function: $function) -> T"$enum $function()"
- EnumFunctionImplementation(enum: $enum, function: $function) -> T"$enum $function() {}\n"
)x";

// Takes the place of the methods module in these runs. With it, a function given as the bare text
// "apply" in enumeration "E" prints as "E apply()" in a declaration and as "E apply() {}\n" in an
// implementation, so the structure module's own output can be tested with short inputs.
class ObjectiveCStandInsModule : public DGModule {
public:
    QString name() const override { return QStringLiteral("Test: Objective-C Stand-ins"); }
    bool shouldLoad() const override { return true; }
    DGModuleMap unparsingMap() const override
    {
        // The static local is parsed on the first call and kept for the rest of the process, so
        // later runs reuse the same rule file.
        static const std::shared_ptr<const DGRuleFile> file =
            DGRuleFile::parse(QStringLiteral("ObjectiveCStandIns.rules"), QString::fromUtf8(kObjectiveCStandIns));
        // A mistake in the rule text is reported with the parser's own message. It does not stop
        // the function, so the test goes on with whatever map the file gives.
        EXPECT_TRUE(file->isValid()) << file->error().toStdString();
        return file->map(DGRulePhase::Unparsing);
    }
};

// Sets the language and the scope style and nothing else. There is no framework, which lets
// LoadingAndMaps show that the language is enough for the module to load.
DGConfigurationPtr objectiveC(bool scopeOnNewLine)
{
    const DGConfigurationPtr configuration = DGConfiguration::create();
    configuration->setLanguage(DGConfiguration::LanguageObjectiveC);
    configuration->setPrefersScopeOnNewLine(scopeOnNewLine);
    return configuration;
}

ModuleRun objectiveCRun(const DGConfigurationPtr& configuration)
{
    return ModuleRun::withModules({QStringLiteral("DGModule_General_Files"), QStringLiteral("DGModule_Code_Structure"),
                                   QStringLiteral("DGModule_ObjectiveC_Structure"), QStringLiteral("DGModule_ObjectiveC_Types"),
                                   QStringLiteral("DGModule_ObjectiveC_Literals")},
                                  {std::make_shared<ObjectiveCStandInsModule>()}, configuration);
}

// Accepts a null tree, so a failure message can still be built when composing has left nothing.
std::string objcTreeText(const DGTree* tree) { return tree ? tree->description().toStdString() : std::string("(none)"); }

// Worked example 1: a header and an implementation file.
const char* const kObjcShapes =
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

// The header is split into three constants because its parts react differently to the scope
// setting: top, cases and bottom are the same for both, while the enumeration's opening line and
// the line before its closing brace are not. WorkedHeaderAndImplementationFiles joins them again.
const char* const kObjcShapesHeaderTop = "// Shapes\n"
                                     "\n"
                                     "@import UIKit;\n"
                                     "@class Palette;\n"
                                     "\n";
// A case name is the enumeration followed by the case, "ResizingBehavior" + "Stretch", and the
// documentation follows the comma on the same line.
const char* const kObjcShapesCases =
    "    ResizingBehaviorAspectFit, //!< The content is proportionally resized to fit into the target rectangle.\n"
    "    ResizingBehaviorStretch, //!< The content is stretched to match the entire target rectangle.\n";
// Begins with the enumeration's closing brace. The blank line before the mark is the BlankLine in
// the tree; those after the title and after the property come from MarkedSection.
const char* const kObjcShapesHeaderBottom = "} ResizingBehavior;\n"
                                        "\n"
                                        "@interface Shapes : NSObject\n"
                                        "\n"
                                        "#pragma mark - Sizes\n"
                                        "\n"
                                        "@property (nonatomic, readonly) CGFloat width;\n"
                                        "\n"
                                        "@end\n";
// The superclass is not repeated after @implementation. The enumeration has no functions, so it
// prints nothing here, and the final line break is the BlankLine that stood before it.
const char* const kObjcShapesImplementation = "@import UIKit;\n"
                                          "#import \"Shapes.h\"\n"
                                          "\n"
                                          "@implementation Shapes\n"
                                          "\n"
                                          "#pragma mark - Sizes\n"
                                          "\n"
                                          "//TODO: Cache the width.\n"
                                          "\n"
                                          "@end\n"
                                          "\n";

TEST(DGModuleObjectiveCStructure, WorkedHeaderAndImplementationFiles)
{
    // With the brace on its own line, an indentation-only line "    \n" comes before the closing
    // brace; with the brace on the head's line it is missing. Both rows are written out so that
    // this difference stays visible.
    const struct {
        bool scopeOnNewLine;
        std::string header;
    } cases[] = {
        {true, std::string(kObjcShapesHeaderTop) + "typedef enum : NSInteger\n{\n" + kObjcShapesCases + "    \n" + kObjcShapesHeaderBottom},
        {false, std::string(kObjcShapesHeaderTop) + "typedef enum : NSInteger {\n" + kObjcShapesCases + kObjcShapesHeaderBottom},
    };
    for (const auto& c : cases) {
        // Uses generate and not print, because the file names and the division into two sources
        // are part of what is tested.
        const DGResultPtr result = objectiveCRun(objectiveC(c.scopeOnNewLine)).generate(ruleTree(QString::fromUtf8(kObjcShapes)));
        ASSERT_TRUE(result);
        // Stops the test unless there are exactly two sources, as both are indexed below. They
        // come in the order of the tree: header first, then implementation.
        ASSERT_EQ(result->sources().size(), 2);
        EXPECT_EQ(result->sources()[0].name(), QStringLiteral("Shapes.h"));
        // A source without text is compared as an empty string, so it shows up as a failed
        // comparison.
        EXPECT_EQ(result->sources()[0].string().value_or(QString()).toStdString(), c.header) << c.scopeOnNewLine;
        EXPECT_EQ(result->sources()[1].name(), QStringLiteral("Shapes.m"));
        // The same constant is used for both settings: nothing in this implementation file opens a
        // scope in braces.
        EXPECT_EQ(result->sources()[1].string().value_or(QString()).toStdString(), kObjcShapesImplementation) << c.scopeOnNewLine;
    }
}

TEST(DGModuleObjectiveCStructure, WorkedStatements)
{
    // If and ForInLoop give only the head; the Scope that follows as a sibling gives the braces.
    // NewLine then ends the line of the closing brace. Switch and DetachedScope need no NewLine,
    // as they end their own last line.
    const char* items = R"x([If(condition: "scale > 1"), Scope(content: Return(value: "rect")), NewLine(),
Switch(value: "behavior", cases: [
  SwitchCase(pattern: EnumValue(enum: "ResizingBehavior", case: "AspectFit"), content: Statement(content: "scale = 1")),
  SwitchCase(pattern: EnumValue(enum: "ResizingBehavior", case: "Stretch"))]),
ForInLoop(type: "id", identifier: "target", collection: "targets"), Scope(content: Statement(content: "count += 1")), NewLine(),
DetachedScope(content: Statement(content: "x = 0"))])x";
    // A case with content gets braces of its own with the break inside them. A case without
    // content gets no braces: its break is indented one level below the label, and an
    // indentation-only line follows.
    const char* onNewLine = "if (scale > 1)\n"
                            "{\n"
                            "    return rect;\n"
                            "}\n"
                            "switch (behavior)\n"
                            "{\n"
                            "    case ResizingBehaviorAspectFit:\n"
                            "    {\n"
                            "        scale = 1;\n"
                            "        break;\n"
                            "    }\n"
                            "    case ResizingBehaviorStretch:\n"
                            "        break;\n"
                            "    \n"
                            "}\n"
                            "for (id target in targets)\n"
                            "{\n"
                            "    count += 1;\n"
                            "}\n"
                            "{\n"
                            "    x = 0;\n"
                            "}\n";
    // Heads take the brace after a blank, "if (scale > 1) {", and so does a case label with
    // content. The detached scope at the end has no head, so its brace starts a line under either
    // setting.
    const char* onHeadLine = "if (scale > 1) {\n"
                             "    return rect;\n"
                             "}\n"
                             "switch (behavior) {\n"
                             "    case ResizingBehaviorAspectFit: {\n"
                             "        scale = 1;\n"
                             "        break;\n"
                             "    }\n"
                             "    case ResizingBehaviorStretch:\n"
                             "        break;\n"
                             "    \n"
                             "}\n"
                             "for (id target in targets) {\n"
                             "    count += 1;\n"
                             "}\n"
                             "{\n"
                             "    x = 0;\n"
                             "}\n";
    // Parsed once and printed under both settings, so only the configuration can make the texts
    // differ.
    const DGTreeRef tree = ruleTree(QString::fromUtf8(items));
    EXPECT_EQ(objectiveCRun(objectiveC(true)).print(tree).toStdString(), onNewLine);
    EXPECT_EQ(objectiveCRun(objectiveC(false)).print(tree).toStdString(), onHeadLine);
}

// Declared outside the tests because several of them pass rows of it to objcExpectPrinted. The
// first member is the text shown when a row fails.
struct ObjcPrintCase {
    const char* what;
    const char* input;
    const char* printed;
};

// Prints every row with the one run it is given, and goes on after a failed row, so a single pass
// reports all rows that differ.
void objcExpectPrinted(const ModuleRun& run, std::initializer_list<ObjcPrintCase> cases)
{
    for (const ObjcPrintCase& c : cases)
        EXPECT_EQ(run.print(ruleTree(QString::fromUtf8(c.input))).toStdString(), c.printed) << c.what;
}

TEST(DGModuleObjectiveCStructure, ScopesCommentsAndSwitchCases)
{
    // Nearly every row must print the same under both settings. Only the switch rows, whose text
    // opens a scope after a head, choose their expected text by the setting.
    for (bool scopeOnNewLine : {true, false}) {
        // Adds the setting to each failure message; without it, a failing row would not tell which
        // pass it came from.
        SCOPED_TRACE(scopeOnNewLine);
        objcExpectPrinted(objectiveCRun(objectiveC(scopeOnNewLine)), {
            {"a detached scope's brace follows the text before it", R"x(["a", DetachedScope(content: Statement(content: "x"))])x",
             "a{\n    x;\n}\n"},
            {"an empty detached scope leaves nothing", R"x(["a", DetachedScope(), DetachedScope(content: []), "b"])x", "ab"},
            {"a comment without content", R"x([Comment(), Comment(content: [])])x", "//\n//\n"},
            {"a comment with a line break stays one line", R"x(Comment(content: "a\nb"))x", "// a b\n"},
            {"a documentation comment", R"x(DocumentationComment(content: "a\nb"))x", "//! a b\n"},
            {"a backward documentation comment", R"x(["x,", BackwardDocumentationComment(content: "a\nb")])x", "x,//!< a b\n"},
            {"a mark", R"x(Mark(title: "a\nb"))x", "#pragma mark - a b\n"},
            {"a compiler warning", R"x(["x", NewLine(), CompilerWarning(message: "a\nb")])x", "x\n#warning a b\n"},
            {"a TODO keeps its line breaks", R"x(TODO(task: "a\nb"))x", "//TODO: a\nb\n"},
            {"statement end and return", R"x([Statement(content: "x"), Return(value: "y")])x", "x;\nreturn y;\n"},
            {"an empty switch case: label, indented break, an indentation-only line",
             R"x(Switch(value: "v", cases: [SwitchCase(pattern: "A"), SwitchCase(pattern: "B", content: [])]))x",
             scopeOnNewLine ? "switch (v)\n{\n    case A:\n        break;\n    \n    case B:\n        break;\n    \n}\n"
                            : "switch (v) {\n    case A:\n        break;\n    \n    case B:\n        break;\n    \n}\n"},
            {"a switch case with content", R"x(SwitchCase(pattern: "A", content: [Statement(content: "x"), Statement(content: "y")]))x",
             scopeOnNewLine ? "case A:\n{\n    x;\n    y;\n    break;\n}\n" : "case A: {\n    x;\n    y;\n    break;\n}\n"},
            {"break", "Break()", "break;\n"},
        });
    }
}

TEST(DGModuleObjectiveCStructure, ClassesPropertiesImportsAndFileNames)
{
    // The run puts scopes on new lines, yet no class block here shows a brace: it ends with @end
    // and its content is not indented. When both extension and superclass are given, the extension
    // wins and "A (B)" is printed without the superclass. An empty attribute list counts as none,
    // so "@property" gets no empty parentheses, and a single attribute need not be in a list.
    objcExpectPrinted(objectiveCRun(objectiveC(true)), {
        {"the superclass is dropped from an implementation",
         R"x(ClassImplementation(class: "A", superclass: "B", content: [Statement(content: "x")]))x", "@implementation A\nx;\n@end\n"},
        {"a category interface", R"x(ClassInterface(class: "A", extension: "B"))x", "@interface A (B)\n@end\n"},
        {"a category implementation", R"x(ClassImplementation(class: "A", extension: "B", content: []))x",
         "@implementation A (B)\n@end\n"},
        {"extension and superclass: the category head",
         R"x([ClassInterface(class: "A", superclass: "S", extension: "B"), ClassImplementation(class: "A", superclass: "S", extension: "B")])x",
         "@interface A (B)\n@end\n@implementation A (B)\n@end\n"},
        {"no content: the head, then @end", R"x(ClassInterface(class: "A", superclass: "B", content: []))x", "@interface A : B\n@end\n"},
        {"content unindented", R"x(ClassInterface(class: "A", superclass: "B", content: [BlankLine(), Statement(content: "x")]))x",
         "@interface A : B\n\nx;\n@end\n"},
        {"a property without attributes",
         R"x([Statement(content: [PropertyDeclaration(), "id a"]), Statement(content: [PropertyDeclaration(attributes: []), "id b"])])x",
         "@property id a;\n@property id b;\n"},
        {"a property with one attribute tree", R"x(Statement(content: [PropertyDeclaration(attributes: "strong"), "id a"]))x",
         "@property (strong) id a;\n"},
        {"a property with two attributes",
         R"x(Statement(content: [PropertyDeclaration(attributes: ["nonatomic", "strong"]), "id a"]))x",
         "@property (nonatomic, strong) id a;\n"},
        {"an outlet collection type", R"x(IBOutletCollection(element: "UIView", collection: "NSArray"))x",
         "IBOutletCollection(UIView) NSArray"},
        {"imports and a forward declaration",
         R"x([FrameworkImport(framework: "UIKit"), FileImport(file: ["A", InterfaceFileSuffix()]), ForwardDeclaration(class: "B")])x",
         "@import UIKit;\n#import \"A.h\"\n@class B;\n"},
        {"file suffixes", R"x([InterfaceFileSuffix(), ImplementationFileSuffix()])x", ".h.m"},
    });
}

TEST(DGModuleObjectiveCStructure, Enumerations)
{
    const char* twoFunctions = R"x(EnumInterface(name: "E", type: "NSInteger",
        cases: [EnumCaseDeclaration(enum: "E", case: "A", documentation: "a"), EnumCaseDeclaration(enum: "E", case: "B")],
        functions: ["apply", "reset"]))x";
    // Each function in the interface is preceded by a blank line and gets its own "extern". A
    // single function that is not in a list is treated as a list of one. The implementation prints
    // no typedef and no cases, even when it is given some.
    objcExpectPrinted(objectiveCRun(objectiveC(true)), {
        {"two functions give two extern blocks; a case without documentation still ends its line", twoFunctions,
         "typedef enum : NSInteger\n{\n    EA, //!< a\n    EB,\n    \n} E;\n\nextern E apply();\n\nextern E reset();\n"},
        {"one function tree counts as a list", R"x(EnumInterface(name: "E", type: "int", cases: [EnumCaseDeclaration(enum: "E", case: "A", documentation: "a")], functions: "apply"))x",
         "typedef enum : int\n{\n    EA, //!< a\n    \n} E;\n\nextern E apply();\n"},
        {"an implementation prints its functions only",
         R"x(EnumImplementation(name: "E", cases: [EnumCaseDeclaration(enum: "E", case: "A", documentation: "a")], functions: ["apply", "reset"]))x",
         "E apply() {}\nE reset() {}\n"},
    });
    // Compare with the first row above: the line "    \n" before "} E;" is gone, and the part
    // after the closing brace is unchanged.
    objcExpectPrinted(objectiveCRun(objectiveC(false)), {
        {"on the head's line, the closing brace follows the last case", twoFunctions,
         "typedef enum : NSInteger {\n    EA, //!< a\n    EB,\n} E;\n\nextern E apply();\n\nextern E reset();\n"},
    });
}

TEST(DGModuleObjectiveCStructure, ComposingWrappersAndRemovals)
{
    // These rows look at the tree after composing and before printing, so a wrapper's effect is
    // seen apart from the text rules.
    const ModuleRun run = objectiveCRun(objectiveC(true));
    // A removed node leaves no gap. In a list the neighbours close up, giving ["a", "b"]; as a
    // named child the key itself disappears, giving X(). An empty function list is different: it
    // stays as an empty sequence. In the for-in row, the type and its blank form a nested prefix,
    // ["id", " "], before the name "t".
    const struct {
        const char* what;
        const char* input;
        const char* composed;
    } cases[] = {
        {"Aged without legacy, an implementation without functions and a fastFloor request leave nothing",
         R"x(["a", Aged(modern: "m"), EnumImplementation(name: "E", cases: [EnumCaseDeclaration(enum: "E", case: "A", documentation: "a")]),
             FastFloorConditionedDeclaration(searchTree: "x"), FastFloorConditionedDeclaration(), "b"])x",
         R"x(["a", "b"])x"},
        {"an empty function list stays an empty sequence, which prints nothing",
         R"x(EnumImplementation(name: "E", cases: [], functions: []))x", "[]"},
        {"as a child, the child becomes absent", R"x(X(k: Aged(modern: "m"), l: FastFloorConditionedDeclaration()))x", "X()"},
        {"Aged keeps its legacy form", R"x(Aged(legacy: "l", modern: "m"))x", R"x("l")x"},
        {"the test wrapper gives its content", R"x(TestCodeFragmentWrapper(name: "t", content: ["c", "d"]))x", R"x(["c", "d"])x"},
        {"the drawing-method wrapper gives its content", R"x(DrawingMethodImplementationTransformation(canvasIdentifier: "i", content: "c"))x",
         R"x("c")x"},
        {"both files become File nodes",
         R"x([InterfaceFile(name: "a", content: "x"), ImplementationFile(name: "b", content: "y")])x",
         R"x([File(name: "a", content: "x"), File(name: "b", content: "y")])x"},
        {"a for-in loop becomes a for head; the types module makes its typed identifier a prefix and the name",
         R"x(ForInLoop(type: "id", identifier: "t", collection: "c"))x",
         R"x(ForLoop(content: [[["id", " "], "t"], " in ", "c"]))x"},
    };
    for (const auto& c : cases) {
        const DGTreeRef composed = run.compose(ruleTree(QString::fromUtf8(c.input)));
        // Compares structure and not printed text, so a different nesting fails even where it
        // would print alike. The actual tree goes into the message through objcTreeText, which
        // copes with a null result.
        EXPECT_TRUE(DGTree::equal(composed, ruleTree(QString::fromUtf8(c.composed)))) << c.what << "\ngave: " << objcTreeText(composed);
    }
}

TEST(DGModuleObjectiveCStructure, NodesWithoutTheirChildPrintNothing)
{
    const ModuleRun run = objectiveCRun(objectiveC(true));
    testsupport::LogCapture log;
    // An empty list counts as a missing child here: Switch with cases: [] behaves like Switch
    // without cases. The ClassInterface row has content but neither superclass nor extension, so
    // no head fits it.
    for (const char* input : {"Return()", "Switch(value: \"v\")", "Switch(value: \"v\", cases: [])", "If()", "Scope(content: [])",
                              "ScopeBraces()", "ClassInterface(class: \"A\", content: \"x\")",
                              "TopLevelScope()", "FileImport()"}) {
        const DGTreeRef tree = ruleTree(QString::fromUtf8(input));
        // The node must survive unparsing unchanged, which shows that no rule matched it. The next
        // check then shows that such a leftover node adds no text to the output.
        EXPECT_TRUE(DGTree::equal(run.unparse(tree), tree)) << input;
        EXPECT_EQ(run.print(tree), QString()) << input;
    }
}

TEST(DGModuleObjectiveCStructure, LoadingAndMaps)
{
    // Goes through the same selection a real run would use, so a wrong loading condition shows
    // here even though the other tests name the module directly.
    const auto loads = [](const DGConfigurationPtr& configuration) {
        for (const DGModulePtr& module : DGModule::modulesForConfiguration(configuration)) {
            if (module->className() == u"DGModule_ObjectiveC_Structure")
                return true;
        }
        return false;
    };
    // This configuration has a language but no framework, so the module must not require one.
    EXPECT_TRUE(loads(objectiveC(true)));
    EXPECT_TRUE(loads(DGConfiguration::configurationForTarget(2)));
    DGConfigurationPtr swift = DGConfiguration::create();
    swift->setLanguage(DGConfiguration::LanguageSwift);
    EXPECT_FALSE(loads(swift));
    // A configuration on which no language has been set must not load the module either.
    EXPECT_FALSE(loads(DGConfiguration::create()));

    // The module reads the scope setting at loading, so it is loaded once for each value. The
    // counts must be equal in both: the setting may change what a rule prints, but not how many
    // rules there are.
    for (bool scopeOnNewLine : {true, false}) {
        const ModuleRun run = ModuleRun::withModules({QStringLiteral("DGModule_ObjectiveC_Structure")}, {}, objectiveC(scopeOnNewLine));
        // Guards the access to element 0 on the next line.
        ASSERT_EQ(run.modules().size(), 1u);
        const DGModulePtr& module = run.modules()[0];
        EXPECT_EQ(module->name(), QStringLiteral("Objective-C: Structure"));
        EXPECT_EQ(module->composingMap().size(), 10u);
        EXPECT_EQ(module->unparsingMap().size(), 31u);
        EXPECT_TRUE(module->composingRules().isEmpty());
        EXPECT_TRUE(module->unparsingRules().isEmpty());
        EXPECT_TRUE(module->pruningMap().empty());
        EXPECT_TRUE(module->unparsingCleanup().isEmpty());
    }
}

TEST(DGModuleObjectiveCStructure, ScopeSettingsAreTheConfigurationsAtLoad)
{
    // Starts with braces on their own line, so the change made after loading would be visible if
    // it were picked up. The expected text still has "if (c)\n{\n".
    const DGConfigurationPtr configuration = objectiveC(true);
    const ModuleRun run = objectiveCRun(configuration);
    configuration->setPrefersScopeOnNewLine(false); // read when the module was loaded, not later
    EXPECT_EQ(run.print(ruleTree(QStringLiteral(R"x([If(condition: "c"), Scope(content: Statement(content: "x")), NewLine()])x"))),
              QStringLiteral("if (c)\n{\n    x;\n}\n"));
    // A new configuration and a new run, because settings changed on a loaded run would come too
    // late.
    const DGConfigurationPtr tabs = objectiveC(false);
    tabs->setPrefersTabsForIndentation(true);
    // The width counts tabs here, so one level is one tab: the label gets "\t", its break "\t\t",
    // and the indentation-only line before the closing brace "\t".
    tabs->setIndentationWidth(1);
    // The cases child is a single SwitchCase and not a list, and it prints just as a list of one
    // would.
    EXPECT_EQ(objectiveCRun(tabs).print(ruleTree(QStringLiteral(R"x(Switch(value: "v", cases: SwitchCase(pattern: "A")))x"))),
              QStringLiteral("switch (v) {\n\tcase A:\n\t\tbreak;\n\t\n}\n"));
}

} // namespace
