// General: Files: code fragments and file lists become the result's root
// with the images, fonts, font names and warnings gathered from the files;
// warning scopes name the warnings' canvases and vanish before printing.
#include "rulegraft/modules/ModuleRun.h"

#include <gtest/gtest.h>

namespace {

// Code structure and Java printing are included because some tests go on to text: they need the
// file suffix, the statement's semicolon and the comment form of a warning. The composing tests
// stop earlier and still see ImplementationFileSuffix{} as a node.
ModuleRun filesRun()
{
    return ModuleRun::withModules({QStringLiteral("DGModule_General_Files"), QStringLiteral("DGModule_Code_Structure")},
                                  {DGModuleTestJavaPrinting()});
}

// Used just for failure messages in this group; results are compared as trees with DGTree::equal,
// so "(none)" is never an expected value.
std::string filesText(const DGTree* tree) { return tree ? tree->description().toStdString() : std::string("(none)"); }

TEST(DGModuleGeneralFiles, NameAndLoading)
{
    const ModuleRun run = filesRun();
    // One module is enough for the assertion, since only the first is read below.
    ASSERT_GE(run.modules().size(), 1u);
    EXPECT_EQ(run.modules()[0]->name(), QStringLiteral("General: Files"));
    EXPECT_TRUE(run.modules()[0]->shouldLoad());
    // Loaded for every target the application makes.
    for (std::uint64_t target : {256u, 512u, 1u}) {
        // The module may stand anywhere in the list; its position depends on what else the
        // configuration loads.
        bool found = false;
        for (const DGModulePtr& module : DGModule::modulesForConfiguration(DGConfiguration::configurationForTarget(target)))
            found = found || module->className() == u"DGModule_General_Files";
        EXPECT_TRUE(found) << target;
    }
}

TEST(DGModuleGeneralFiles, ComposingEdgeCases)
{
    const ModuleRun run = filesRun();
    // Gathering leaves the sources as they were: a warning inside a scope stays unscoped there,
    // while its gathered copy gets the scope of the nearest WarningScope, "inner" and not "outer".
    // A list such as [[], []] counts as empty although it has two elements. Repeats are kept at
    // this stage, so font name "F" in two files is listed twice, and an image nested in another
    // follows its parent.
    const struct {
        const char* what;
        const char* input;
        const char* composed;
    } cases[] = {
        {"a code fragment without content is not replaced", "CodeFragment{}", "CodeFragment{}"},
        {"nor one with empty content", "CodeFragment{content: []}", "CodeFragment{content: []}"},
        {"a file list without files is not replaced", "SourceFiles{}", "SourceFiles{}"},
        {"nor one with an empty list", "SourceFiles{files: [[], []]}", "SourceFiles{files: [[], []]}"},
        {"files without anything to gather give four empty sequences",
         "SourceFiles{files: [File{name: \"a\", content: \"x\"}]}",
         "RulegraftResult{sources: [File{name: \"a\", content: \"x\"}], fonts: [], images: [], fontNames: [], warnings: []}"},
        {"a single file counts as the list",
         "SourceFiles{files: File{name: \"a\", content: \"x\"}}",
         "RulegraftResult{sources: File{name: \"a\", content: \"x\"}, fonts: [], images: [], fontNames: [], warnings: []}"},
        {"a code fragment becomes one file named Code and the suffix",
         "CodeFragment{content: \"c\"}",
         "RulegraftResult{sources: [File{name: [\"Code\", ImplementationFileSuffix{}], content: \"c\"}], fonts: [], images: [], fontNames: [], warnings: []}"},
        {"the inner warning scope names the warning, none outside",
         "SourceFiles{files: [WarningScope{identifier: \"outer\", tree: [WarningScope{identifier: \"inner\", tree: "
         "Warning{message: \"m\", object: \"o\"}}]}, Warning{message: \"m\", object: \"o\"}]}",
         "RulegraftResult{sources: [WarningScope{identifier: \"outer\", tree: [WarningScope{identifier: \"inner\", tree: "
         "Warning{message: \"m\", object: \"o\"}}]}, Warning{message: \"m\", object: \"o\"}], fonts: [], images: [], fontNames: [], "
         "warnings: [Warning{message: \"m\", object: \"o\", scope: \"inner\"}, Warning{message: \"m\", object: \"o\"}]}"},
        {"a warning without object keeps no scope, one with a scope keeps its own",
         "SourceFiles{files: [WarningScope{identifier: \"s\", tree: [Warning{message: \"a\"}, Warning{message: \"b\", object: \"o\", scope: \"own\"}]}]}",
         "RulegraftResult{sources: [WarningScope{identifier: \"s\", tree: [Warning{message: \"a\"}, Warning{message: \"b\", object: \"o\", scope: \"own\"}]}], "
         "fonts: [], images: [], fontNames: [], warnings: [Warning{message: \"a\"}, Warning{message: \"b\", object: \"o\", scope: \"own\"}]}"},
        {"a scope without identifier gives the null leaf",
         "SourceFiles{files: [WarningScope{tree: Warning{message: \"a\", object: \"o\"}}]}",
         "RulegraftResult{sources: [WarningScope{tree: Warning{message: \"a\", object: \"o\"}}], fonts: [], images: [], fontNames: [], "
         "warnings: [Warning{message: \"a\", object: \"o\", scope: NULL}]}"},
        {"images, fonts and font names in pre-order, nested ones and repeats included",
         "SourceFiles{files: [File{name: \"a\", content: [ImageFile{name: \"i1\", data: ImageFile{name: \"i2\"}}, FontName{name: \"F\"}, "
         "Font{filename: \"f.ttf\", path: \"/f.ttf\"}]}, File{name: \"b\", content: [ImageFile{name: \"i1\"}, FontName{name: \"F\"}]}]}",
         "RulegraftResult{sources: [File{name: \"a\", content: [ImageFile{name: \"i1\", data: ImageFile{name: \"i2\"}}, FontName{name: \"F\"}, "
         "Font{filename: \"f.ttf\", path: \"/f.ttf\"}]}, File{name: \"b\", content: [ImageFile{name: \"i1\"}, FontName{name: \"F\"}]}], "
         "fonts: [Font{filename: \"f.ttf\", path: \"/f.ttf\"}], "
         "images: [ImageFile{name: \"i1\", data: ImageFile{name: \"i2\"}}, ImageFile{name: \"i2\"}, ImageFile{name: \"i1\"}], "
         "fontNames: [FontName{name: \"F\"}, FontName{name: \"F\"}], warnings: []}"},
    };
    for (const auto& c : cases) {
        const DGTreeRef composed = run.compose(ruleTree(QString::fromUtf8(c.input)));
        // Comparing whole trees also covers the lists that should be empty, so a row fails if
        // something extra is gathered as well as if something is lost.
        EXPECT_TRUE(DGTree::equal(composed, ruleTree(QString::fromUtf8(c.composed)))) << c.what << "\ngave: " << filesText(composed);
    }
}

TEST(DGModuleGeneralFiles, WarningScopesVanishWhenUnparsed)
{
    const ModuleRun run = filesRun();
    // In the second row both scopes go, the one without an identifier too, and the inner sequence
    // keeps its own level: the result is [["a", "b"]], not ["a", "b"].
    const struct {
        const char* input;
        const char* unparsed;
    } cases[] = {
        {"WarningScope{identifier: \"s\", tree: \"x\"}", "\"x\""},
        {"[WarningScope{identifier: \"s\", tree: WarningScope{tree: [\"a\", \"b\"]}}]", "[[\"a\", \"b\"]]"},
        // An empty or missing tree stays, and prints nothing.
        {"WarningScope{identifier: \"s\", tree: []}", "WarningScope{identifier: \"s\", tree: []}"},
        {"WarningScope{identifier: \"s\"}", "WarningScope{identifier: \"s\"}"},
    };
    for (const auto& c : cases) {
        // Unparsing is run alone here, which shows that removing a scope does not depend on
        // composing having run first.
        const DGTreeRef unparsed = run.unparse(ruleTree(QString::fromUtf8(c.input)));
        EXPECT_TRUE(DGTree::equal(unparsed, ruleTree(QString::fromUtf8(c.unparsed)))) << c.input << "\ngave: " << filesText(unparsed);
    }
}

TEST(DGModuleGeneralFiles, CodeFragmentPrintsAsCodeJava)
{
    const ModuleRun run = filesRun();
    // This stops before printing, so the result is still a tree and the file's name and content
    // can be taken out and printed one at a time.
    const DGTreeRef result = run.composeAndUnparse(ruleTree(QStringLiteral(
        "CodeFragment{content: WarningScope{identifier: \"canvas\", tree: [Statement{content: \"x\"}, Warning{message: \"m\", object: \"o\"}]}}")));
    // The null check sends a missing result to the assertion below, which then reports "(none)"
    // instead of crashing.
    const DGNode* root = result ? result->asNode(u"RulegraftResult") : nullptr;
    ASSERT_TRUE(root) << filesText(result);
    const DGTree* sources = root->child(DGKey(u"sources"));
    ASSERT_TRUE(sources);
    // The sequence is held in a reference for the rest of the test because the file pointer taken
    // from it is a bare one.
    const DGRef<DGSequence> files = sources->asSequence();
    ASSERT_EQ(files->count(), 1u);
    const DGNode* file = files->at(0)->asNode(u"File");
    ASSERT_TRUE(file) << filesText(files);
    DGPrinter printer;
    // The name is composed as "Code" followed by ImplementationFileSuffix{}, and the suffix prints
    // as ".java" under the Java printing given to the run. The same printer is used again for the
    // content, and each call returns just its own tree's text.
    EXPECT_EQ(printer.codeFromTree(file->child(DGKey(u"name"))), QStringLiteral("Code.java"));
    // The scope's identifier "canvas" and the warning's object "o" leave no trace in the text.
    // They serve the gathered warnings, while the code shows only the message.
    EXPECT_EQ(printer.codeFromTree(file->child(DGKey(u"content"))), QStringLiteral("x;\n// Warning: m\n"));
}


TEST(DGModuleGeneralFiles, GenerationResultHoldsEachThingOnce)
{
    const ModuleRun run = filesRun();
    // Both files hold an equal warning in an equal scope, the same image and the font name "F".
    // Composing would list each of them twice, as the table above shows, so the single entries
    // expected below come from the later steps of generate.
    const DGResultPtr result = run.generate(ruleTree(QStringLiteral(
        "SourceFiles{files: ["
        "File{name: \"A.java\", content: WarningScope{identifier: \"canvas\", tree: [Statement{content: \"a\"}, "
        "Warning{message: \"m\", object: \"o\"}]}, resources: [ImageFile{name: \"i.png\"}, FontName{name: \"F\"}]}, "
        "File{name: \"B.java\", content: WarningScope{identifier: \"canvas\", tree: Warning{message: \"m\", object: \"o\"}}, "
        "resources: [ImageFile{name: \"i.png\"}, FontName{name: \"F\"}, FontName{displayName: \"G\", name: \"g\"}]}]}")));
    // The resources stand beside the files' contents, which print alone.
    ASSERT_TRUE(result);
    ASSERT_EQ(result->sources().size(), 2);
    EXPECT_EQ(result->sources()[0].name(), QStringLiteral("A.java"));
    EXPECT_EQ(result->sources()[0].string(), QStringLiteral("a;\n// Warning: m\n"));
    EXPECT_EQ(result->sources()[1].name(), QStringLiteral("B.java"));
    EXPECT_EQ(result->sources()[1].string(), QStringLiteral("// Warning: m\n"));
    // The two warnings agree in message, object and scope, so they collapse into one, although
    // both files still print their own comment line.
    ASSERT_EQ(result->warnings().size(), 1);
    EXPECT_EQ(result->warnings()[0], DGWarning(QStringLiteral("m"), QStringLiteral("o"), QStringLiteral("canvas")));
    ASSERT_EQ(result->images().size(), 1);
    // Only the end of the name is checked, which leaves room for a path in front of it.
    EXPECT_TRUE(result->images()[0].name().endsWith(u"i.png")) << result->images()[0].name().toStdString();
    // Three distinct entries are not expected: the repeated "F" is merged, and the last FontName
    // is listed by its displayName "G" rather than its name "g".
    EXPECT_EQ(result->fontNames(), (QList<QString>{"F", "G"}));
}

TEST(DGModuleGeneralFiles, CodeFragmentGeneratesCodeJava)
{
    const ModuleRun run = filesRun();
    // Covers the whole path for a bare fragment: it becomes a single file, gets its name from the
    // suffix and prints, with no scope or warning involved.
    const DGResultPtr result = run.generate(ruleTree(QStringLiteral("CodeFragment{content: Statement{content: \"c\"}}")));
    ASSERT_TRUE(result);
    ASSERT_EQ(result->sources().size(), 1);
    EXPECT_EQ(result->sources()[0].name(), QStringLiteral("Code.java"));
    EXPECT_EQ(result->sources()[0].string(), QStringLiteral("c;\n"));
    // The empty sequences that composing adds when nothing was gathered have to arrive as empty
    // lists.
    EXPECT_TRUE(result->warnings().isEmpty());
    EXPECT_TRUE(result->images().isEmpty());
}

} // namespace
