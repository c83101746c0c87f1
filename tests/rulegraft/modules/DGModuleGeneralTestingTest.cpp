// General: Testing: a test's input becomes one "Result" file (a generation's
// sources joined behind banners, in order), and TestName prints the running
// test's name.
#include "rulegraft/modules/ModuleRun.h"

#include <gtest/gtest.h>

namespace {

// The defaults give the test name "ShapesOval"; only the test for TestName passes other values.
DGConfigurationPtr testingConfiguration(const QString& testClass = QStringLiteral("Shapes"),
                                        const QString& testMethod = QStringLiteral("testOval"))
{
    DGConfigurationPtr configuration = javaTestConfiguration();
    configuration->setIsTesting(true);
    configuration->setTestClass(testClass);
    configuration->setTestMethod(testMethod);
    return configuration;
}

// The testing and files modules with the Java layout they print through.
ModuleRun testingRun(const DGConfigurationPtr& configuration = testingConfiguration())
{
    // The testing module comes first because NameAndLoading reads it by index. The files module
    // has to be present too: the testing rules wrap a plain file in SourceFiles, and it is the
    // files module that turns this into the RulegraftResult.
    return ModuleRun::withModules({QStringLiteral("DGModule_General_Testing"), QStringLiteral("DGModule_General_Files"),
                                   QStringLiteral("DGModule_General_Numbers"), QStringLiteral("DGModule_Code_Structure"),
                                   QStringLiteral("DGModule_Java_Structure"), QStringLiteral("DGModule_Java"),
                                   QStringLiteral("DGModule_Java_Literals")},
                                  {}, configuration);
}

std::string testingText(const DGTree* tree) { return tree ? tree->description().toStdString() : std::string("(none)"); }

// Both bars repeat the character U+2014, 15 times before the file name and 30 times after it. The
// expected banners are compared in full, so a change in either length must be made in the module's
// banner as well.
const QString kShortBar = QString(15, QChar(0x2014));
const QString kLongBar = QString(30, QChar(0x2014));

TEST(DGModuleGeneralTesting, NameAndLoading)
{
    // Only a configuration with isTesting loads it; none the application
    // makes sets it.
    for (std::uint64_t target : {256u, 512u, 1u}) {
        // Modules are checked by className, the identifier that testingRun also uses to request
        // this one.
        for (const DGModulePtr& module : DGModule::modulesForConfiguration(DGConfiguration::configurationForTarget(target)))
            EXPECT_NE(module->className(), QStringLiteral("DGModule_General_Testing")) << target;
    }
    const ModuleRun run = testingRun();
    // Guards the index on the next line.
    ASSERT_FALSE(run.modules().empty());
    EXPECT_EQ(run.modules()[0]->name(), QStringLiteral("General: Testing"));
}

TEST(DGModuleGeneralTesting, SingleFileBecomesResultWithoutBanner)
{
    // The input's own file name is dropped: composing names the file "Result" plus the suffix,
    // which prints as Result.java. With just one file there is nothing to tell apart, so the text
    // starts with the code itself.
    const DGResultPtr result = testingRun().generate(
        ruleTree(QStringLiteral(R"x(Testing{name: "oval", content: File{name: "Shapes.java", content: Statement{content: "int a = 1"}}})x")));
    ASSERT_TRUE(result);
    ASSERT_EQ(result->sources().size(), 1);
    EXPECT_EQ(result->sources()[0].name(), QStringLiteral("Result.java"));
    // The string is optional; a missing one is read as empty text, so the comparison fails with a
    // message instead of reading an absent value.
    EXPECT_EQ(result->sources()[0].string().value_or(QString()), QStringLiteral("int a = 1;\n"));
}

TEST(DGModuleGeneralTesting, SourcesJoinedBehindBannersInOrder)
{
    // The generation's fonts and images are dropped, its warnings kept.
    const DGResultPtr result = testingRun().generate(ruleTree(QStringLiteral(
        R"x(Testing{name: "t", content: RulegraftResult{sources: [File{name: "A.java", content: Statement{content: "int a = 1"}}, File{name: "B.java", content: Statement{content: "int b = 2"}}, File{name: "C.java", content: Statement{content: "int c = 3"}}], fonts: [Font{filename: "f.ttf", path: "/nonexistent/f.ttf"}], fontNames: [FontName{name: "F"}], warnings: [Warning{message: "w"}]}})x")));
    ASSERT_TRUE(result);
    ASSERT_EQ(result->sources().size(), 1);
    EXPECT_EQ(result->sources()[0].name(), QStringLiteral("Result.java"));
    // Builds the line that the banner's DocumentationComment prints in Java, with five spaces on
    // both sides of the name. Passing the three strings to one arg call fills all the places in a
    // single pass, so a percent sign in a name would not be taken for another place.
    auto banner = [](const char* name) {
        return QStringLiteral("// %1     %2     %3\n").arg(kShortBar, QString::fromUtf8(name), kLongBar);
    };
    // The first file has a banner too, unlike a file that is tested alone. Both sides are
    // converted to std::string so that a failure shows readable text.
    EXPECT_EQ(result->sources()[0].string().value_or(QString()).toStdString(),
              (banner("A.java") + QStringLiteral("int a = 1;\n") + banner("B.java") + QStringLiteral("int b = 2;\n") +
               banner("C.java") + QStringLiteral("int c = 3;\n"))
                  .toStdString());
    ASSERT_EQ(result->warnings().size(), 1);
    EXPECT_EQ(result->warnings()[0].message(), QStringLiteral("w"));
    EXPECT_TRUE(result->fonts().isEmpty());
    EXPECT_TRUE(result->fontNames().isEmpty());
}

TEST(DGModuleGeneralTesting, ComposedEdgeCases)
{
    // Only the testing module: what it leaves for others stays visible.
    const ModuleRun run = ModuleRun::withModules({QStringLiteral("DGModule_General_Testing")}, {}, testingConfiguration());
    // The rows show what the testing rules leave to other modules. SourceFiles stays because the
    // files module is not loaded, and the join request JoinTestingFiles stays when there is
    // nothing to join. With sources "x" and A.java, only the real file is turned into a banner and
    // its content; "x" keeps its TestingFileWrapper, and both end up in one Result file.
    const struct {
        const char* what;
        const char* input;
        const char* composed;
    } cases[] = {
        {"a result without sources keeps its join request",
         R"x(Testing{name: "t", content: RulegraftResult{warnings: [Warning{message: "w"}]}})x",
         R"x(RulegraftResult{sources: JoinTestingFiles{}, warnings: [Warning{message: "w"}]})x"},
        {"nor with an empty sequence of them", R"x(Testing{name: "t", content: RulegraftResult{sources: []}})x",
         R"x(RulegraftResult{sources: JoinTestingFiles{files: []}})x"},
        {"a source that is not a file keeps its wrapper",
         R"x(Testing{name: "t", content: RulegraftResult{sources: ["x", File{name: "A.java", content: "a"}]}})x",
         "RulegraftResult{sources: File{name: [\"Result\", ImplementationFileSuffix{}], content: [TestingFileWrapper{file: \"x\"}, "
         "[DocumentationComment{content: [\"%SHORT%\", \"     \", \"A.java\", \"     \", \"%LONG%\"]}, \"a\"]]}}"},
        {"any other content is wrapped as a test's code fragment", R"x(Testing{name: "oval", content: Statement{content: "x"}})x",
         R"x(SourceFiles{files: File{name: ["Result", ImplementationFileSuffix{}], content: TestCodeFragmentWrapper{name: "oval", content: Statement{content: "x"}}}})x"},
        {"a file's content loses the file's name", R"x(Testing{name: "t", content: File{name: "Any.java", content: "c"}})x",
         R"x(SourceFiles{files: File{name: ["Result", ImplementationFileSuffix{}], content: "c"}})x"},
    };
    for (const auto& c : cases) {
        const DGTreeRef composed = run.compose(ruleTree(QString::fromUtf8(c.input)));
        // The bars are put in before parsing, so they become part of the string leaves that the
        // tree comparison sees.
        const QString expected = QString::fromUtf8(c.composed).replace(QStringLiteral("%LONG%"), kLongBar).replace(QStringLiteral("%SHORT%"), kShortBar);
        EXPECT_TRUE(DGTree::equal(composed, ruleTree(expected))) << c.what << "\ngave: " << testingText(composed);
    }
}

TEST(DGModuleGeneralTesting, TestNameIsFixedWhenLoaded)
{
    // The printed name is the class followed by the method without its leading "test", so "Shapes"
    // and "testOval" give "ShapesOval". The method "test" leaves nothing to add, and "tes" is too
    // short to hold the prefix and is dropped as a whole. An empty class leaves "Oval".
    const struct {
        const char* testClass;
        const char* testMethod;
        const char* printed;
    } cases[] = {
        {"Shapes", "testOval", "ShapesOval"},
        {"Shapes", "test", "Shapes"},
        // Shorter than the prefix: the class alone.
        {"Shapes", "tes", "Shapes"},
        {"Shapes", "", "Shapes"},
        {"", "testOval", "Oval"},
    };
    for (const auto& c : cases) {
        // The pointer is kept so that the same configuration can be changed after the run was
        // built from it.
        DGConfigurationPtr configuration = testingConfiguration(QString::fromUtf8(c.testClass), QString::fromUtf8(c.testMethod));
        // The run has to be built before the class is changed: with the two steps swapped, the
        // first row would print "OtherOval".
        const ModuleRun run = testingRun(configuration);
        // Read when the rules were built: a later change does not reach them.
        configuration->setTestClass(QStringLiteral("Other"));
        EXPECT_EQ(run.print(ruleTree(QStringLiteral("TestName{}"))).toStdString(), std::string(c.printed))
            << c.testClass << "/" << c.testMethod;
    }
}

} // namespace
