// The Android style class: which configurations load its modules, the
// file's name and package line, the imports, the header comment, the global
// cache, the resizing sections and their content, the references' names,
// the canvas cache, the library section and its drawable names, the desk
// sections with the pruning of unused canvases, and the image methods. Hand-made Looksmith trees go through whole
// generations; single nodes through the modules' phases.
#include "rulegraft/modules/ModuleRun.h"
#include "rulegraft/modules/general/DGGeneralStrings.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <map>
#include <tuple>

namespace {

// The class names under which the modules are registered. They serve both to load one module alone
// and to look for it in the list of a configuration.
const QString kStructure = QStringLiteral("DGModule_Looksmith_Structure_Android");
const QString kReferencing = QStringLiteral("DGModule_Looksmith_Referencing_Android");
const QString kResizing = QStringLiteral("DGModule_Looksmith_Resizing_Android");
const QString kCanvasCache = QStringLiteral("DGModule_Looksmith_CanvasCache_Android");

// The shared configuration: target 256, by default as a style class named Shapes. Passing false
// gives canvas code for the same target. The locale is fixed to C so that the expected text does
// not depend on the machine's locale.
DGConfigurationPtr laConfiguration(bool looksmithClass = true, const QString& identifier = QStringLiteral("Shapes"))
{
    const DGConfigurationPtr configuration = DGConfiguration::configurationForTarget(256);
    configuration->setIsLooksmithClass(looksmithClass);
    configuration->setLooksmithIdentifier(identifier);
    configuration->setUserLocale(QLocale::c());
    return configuration;
}

// What the class's other sections will hold until their modules exist,
// and what the tests put in place of the library and the desks: the
// library's "testContent" stands for hand-composed class content (turned
// before the library section's own rule sees it); desks of tests about
// other sections are hidden from the desk sections ("TestDesk", turned
// before the sections see them) but stay in the searched trees; the helper
// classes of other modules leave nothing.
const char* const kStandIns = R"x(
composing map:
- LooksmithLibrary{testContent: $content} -> TestLibraryContent{content: $content}
- LooksmithLibraryImplementation{library: TestLibraryContent{content: $content}} -> $content
- TestDesk{name: $name, canvases: $canvases:Optional} -> HiddenDesk{canvases: $canvases}
- LooksmithCanvasesSection{desk: HiddenDesk{}} -> Discard
- ColorClass{searchTree: Contains(TestUsesColor{}, 1)} -> ClassImplementation{class: "DrawlumeColor", content: [TypeAndroidColor{}]}
- ColorClass{} -> Discard
- GradientClass{} -> Discard
- LinearGradientClass{} -> Discard
- RadialGradientClass{} -> Discard
- ShadowClass{} -> Discard
- ImageClass{} -> Discard
)x";

// Turns the rule text above into a module of its own, which is handed to a run beside the real
// modules.
DGModulePtr laStandIns() { return DGModuleTestFromRules(QStringLiteral("Test: Android Looksmith Neighbours"), kStandIns); }

// A Looksmith tree in the rule notation.
struct LaDocument {
    // Decides both the folder of the file and its package line.
    QString package = QStringLiteral("com.example.shapes");
    QString author = QStringLiteral("Ann");
    QString company = QStringLiteral("Shop");
    // Used only while library is empty; a given library replaces it completely.
    QString content = QStringLiteral("[]");  // hand-composed class content
    // By default nothing asks for the resizing enum and no image is used, so neither can bring a
    // section into a test about something else.
    QString requirements = QStringLiteral("LooksmithRequirements{resizingBehaviorEnum: false, usedImages: []}");
    QString desks = QStringLiteral("[TestDesk{name: \"Desk\", canvases: []}]");
    QString library;  // a whole LooksmithLibrary; empty: one of the content

    // Fills the template with the fields as they are now, so a test sets its fields first and
    // calls this afterwards. Package, author and company are plain text and get quoted; the other
    // fields are already rule notation and go in unchanged.
    QString tree() const
    {
        // Makes a string literal of the rule notation. Backslashes must be doubled first: for a"b
        // the quote step gives a\"b, and doubling afterwards would give a\\"b, whose quote ends
        // the literal too early.
        auto quoted = [](const QString& text) {
            QString escaped = text;
            escaped.replace(u'\\', QStringLiteral("\\\\")).replace(u'"', QStringLiteral("\\\"")).replace(u'\n', QStringLiteral("\\n"));
            return u'"' + escaped + u'"';
        };
        // All six values go into a single arg call, which replaces the markers in one pass, so a
        // percent marker inside a value is not filled by a later one. The date is a fixed time
        // stamp, which keeps the header comment the same on every run.
        return QStringLiteral("Looksmith{metadata: LooksmithMetadata{package: %1, author: %2, company: %3, date: Date{UNIX: 1772627400}, "
                              "app: \"Drawlume\", version: \"1.0\", website: \"https://example.org\"}, "
                              "library: %4, desks: %5, requirements: %6}")
            .arg(quoted(package), quoted(author), quoted(company),
                 library.isEmpty() ? QStringLiteral("LooksmithLibrary{testContent: %1}").arg(content) : library, desks, requirements);
    }
};

// File name → text of a whole generation of the tree.
std::map<QString, QString> laGenerate(const LaDocument& document, const DGConfigurationPtr& configuration = laConfiguration())
{
    const ModuleRun run = ModuleRun::everyModule(configuration, {laStandIns()});
    const DGResultPtr result = run.generate(ruleTree(document.tree()));
    std::map<QString, QString> files;
    // Without a result the map stays empty, which laOnlyFile then reports as a wrong number of
    // files.
    if (result)
        for (const DGFile& file : result->sources())
            files[file.name()] = file.string().value_or(QString());
    return files;
}

// The time zone is state shared through a free function, not part of the configuration. It is set
// before each test, because the day in the header comment depends on the zone in which the time
// stamp is read.
class DGModuleLooksmithAndroid : public ::testing::Test {
protected:
    void SetUp() override { DGGeneralStringsSetTimeZone(QStringLiteral("UTC")); }
    void TearDown() override { DGGeneralStringsSetTimeZone(QString()); }
};

// Empty lines are kept, and text that ends in a line break yields one last empty entry.
QStringList laLines(const QString& text) { return text.split(u'\n'); }

// The lines between the line that starts with `opening` and the next line
// that is `closing`, both left out; empty when there is no opening line.
QStringList laBlock(const QString& text, const QString& opening, const QString& closing)
{
    // The opening is compared as a prefix but the closing as a whole line including its
    // indentation. With "    }" as the closing, a brace indented by eight spaces does not end the
    // block.
    const QStringList lines = laLines(text);
    QStringList block;
    bool inside = false;
    for (const QString& line : lines) {
        // The opening line only switches the flag and is skipped by the continue, so collecting
        // begins with the line after it.
        if (!inside) {
            inside = line.startsWith(opening);
            continue;
        }
        // Ends at the first closing line. If there is none, the block runs to the end of the text.
        if (line == closing)
            break;
        block << line;
    }
    return block;
}

// The one file of a generation, its name in `name`.
QString laOnlyFile(const std::map<QString, QString>& files, QString* name = nullptr)
{
    // An EXPECT because gtest's fatal assertions need a function that returns void, and this one
    // returns the text. The empty map is therefore handled separately below, before begin() is
    // read.
    EXPECT_EQ(files.size(), 1u);
    if (files.empty())
        return {};
    // Left untouched when there is no file. With several files the first by name is returned,
    // after the failure has been recorded.
    if (name)
        *name = files.begin()->first;
    return files.begin()->second;
}

// Asks the module lookup directly, without generating anything. The two pairs of modules follow
// different conditions: structure and resizing need the style class, while referencing and the
// canvas cache need only the target.
TEST_F(DGModuleLooksmithAndroid, LoadsForAndroidJavaOnly)
{
    const struct {
        quint64 target;
        bool looksmithClass;
        // One expectation for two modules, as both must appear for the same configurations.
        bool structureAndResizing;
        bool referencingAndCache;
    } cases[] = {
        {256, true, true, true},
        // Canvas code: the names and the cache, so its code reads as the class's does.
        {256, false, false, true},
        // Vector drawables and the Apple targets: none.
        {512, true, false, false},
        {2, true, false, false},
        {128, true, false, false},
    };
    for (const auto& c : cases) {
        // Built here and not with laConfiguration, which is fixed to target 256.
        const DGConfigurationPtr configuration = DGConfiguration::configurationForTarget(c.target);
        configuration->setIsLooksmithClass(c.looksmithClass);
        // All class names are collected first, so the four checks below read the same list.
        QStringList classes;
        for (const DGModulePtr& module : DGModule::modulesForConfiguration(configuration))
            classes << module->className();
        EXPECT_EQ(classes.contains(kStructure), c.structureAndResizing) << c.target << " " << c.looksmithClass;
        EXPECT_EQ(classes.contains(kResizing), c.structureAndResizing) << c.target << " " << c.looksmithClass;
        EXPECT_EQ(classes.contains(kReferencing), c.referencingAndCache) << c.target << " " << c.looksmithClass;
        EXPECT_EQ(classes.contains(kCanvasCache), c.referencingAndCache) << c.target << " " << c.looksmithClass;
    }
}

// The package comes from the document and the class name from the configuration; together they
// make the path. Package a.b.c with identifier Shapes gives java/a/b/c/Shapes.java.
TEST_F(DGModuleLooksmithAndroid, FileLiesInThePackagesFolderWithItsPackageLine)
{
    const struct {
        const char* package;
        const char* identifier;
        const char* fileName;
        const char* packageLine;  // empty: no package line
    } cases[] = {
        {"a.b.c", "Shapes", "java/a/b/c/Shapes.java", "package a.b.c;"},
        {"a", "Shapes", "java/a/Shapes.java", "package a;"},
        {"com.example", "ShopStyle", "java/com/example/ShopStyle.java", "package com.example;"},
        // Empty parts are left out of the folders and of the line; without
        // any part the file has no package line and lies in java/ itself.
        {".a..b.", "Shapes", "java/a/b/Shapes.java", "package a.b;"},
        {"", "Shapes", "java/Shapes.java", ""},
        {"..", "Shapes", "java/Shapes.java", ""},
    };
    for (const auto& c : cases) {
        LaDocument d;
        d.package = QString::fromUtf8(c.package);
        QString name;
        // Generates once and takes both the text and, through the pointer, the file's name.
        const QString text = laOnlyFile(laGenerate(d, laConfiguration(true, QString::fromUtf8(c.identifier))), &name);
        EXPECT_EQ(name.toStdString(), std::string(c.fileName)) << c.package;
        // Looks at the first character, so an empty expectation selects the check that there is no
        // package line.
        if (*c.packageLine) {
            // The package line has to be the very start of the file, followed by one empty line.
            EXPECT_TRUE(text.startsWith(QString::fromUtf8(c.packageLine) + QStringLiteral("\n\n"))) << c.package << "\n" << text.toStdString();
        } else {
            // Searches the whole text, not just the start, so a package line further down would
            // fail as well.
            EXPECT_FALSE(text.contains(u"package")) << c.package << "\n" << text.toStdString();
        }
        EXPECT_TRUE(text.contains(QStringLiteral("public class %1 {").arg(QString::fromUtf8(c.identifier)))) << text.toStdString();
    }
}

TEST_F(DGModuleLooksmithAndroid, HeaderCommentLeavesOutEmptyAuthorAndCompany)
{
    const struct {
        const char* author;
        const char* company;
        QStringList lines;
    } cases[] = {
        {"Ann", "Shop",
         {" * Created by Ann on Mar 4, 2026.", " * Copyright \u00A9 2026 Shop. All rights reserved.", " *",
          " * Generated by Drawlume", " * https://example.org", " *", " * @author Ann"}},
        {"", "", {" * Created on Mar 4, 2026.", " *", " * Generated by Drawlume", " * https://example.org", " *"}},
        {"Ann", "", {" * Created by Ann on Mar 4, 2026.", " *", " * Generated by Drawlume", " * https://example.org", " *", " * @author Ann"}},
    };
    for (const auto& c : cases) {
        LaDocument d;
        d.author = QString::fromUtf8(c.author);
        d.company = QString::fromUtf8(c.company);
        const QString text = laOnlyFile(laGenerate(d));
        // The closing text includes its leading space and must be the whole line, so the bare " *"
        // lines inside the comment do not end the block.
        EXPECT_EQ(laBlock(text, QStringLiteral("/**"), QStringLiteral(" */")), c.lines) << text.toStdString();
    }

    // A "*/" in the author or company does not end the comment early.
    LaDocument d;
    // One sequence stands in the middle of a value and the other at the end of one, so both
    // positions are tried.
    d.author = QStringLiteral("A */ B");
    d.company = QStringLiteral("C*/");
    const QString text = laOnlyFile(laGenerate(d));
    // Counts over the whole file: the one occurrence left is the end of the header comment itself.
    EXPECT_EQ(text.count(QStringLiteral("*/")), 1) << text.toStdString();
    // That single end must also be in the right place, directly above the class.
    EXPECT_TRUE(text.contains(QStringLiteral("\n */\npublic class Shapes {"))) << text.toStdString();
}

// The import lines a composed import block begins with.
QStringList laImports(const DGTree* tree)
{
    QStringList imports;
    // Returns a marker line instead of an empty list, because an empty list is a valid expectation
    // for content that needs no import.
    if (!tree || tree->kind() != DGTreeClass::Kind::Sequence)
        return {QStringLiteral("(not a sequence)")};
    const DGRef<DGSequence> block = tree->asSequence();
    for (const DGTree* element : *block) {
        // Each import is a sequence of its own, and the NewLine node after them is not, so the
        // first element of another kind ends the imports.
        if (element->kind() != DGTreeClass::Kind::Sequence)
            break;
        const DGRef<DGSequence> line = element->asSequence();
        QString text;
        // Joins the string leaves, "import " and "android.graphics.Paint" for example. A part
        // without a string adds nothing, which is why the expected lines have no semicolon.
        for (const DGTree* part : *line)
            text += part->string().value_or(QString());
        imports << text;
    }
    return imports;
}

// Imports follow the order of the module's table, not the order of use: Context comes before Paint
// although the content names Paint first, and Paint is imported once although it is used twice.
// Types that share a class share its import, as the size and the point do with PointF.
TEST_F(DGModuleLooksmithAndroid, ImportsFollowTheTableOnceEach)
{
    const ModuleRun run = ModuleRun::withModules({kStructure}, {laStandIns()}, laConfiguration());
    const struct {
        const char* what;
        const char* content;
        QStringList imports;
    } cases[] = {
        {"no type, no import", "C{x: 1}", {}},
        {"a size brings the point class", "C{x: [TypeSize{}]}", {"import android.graphics.PointF"}},
        {"a point too", "C{x: TypePoint{}}", {"import android.graphics.PointF"}},
        {"TypeColor alone brings nothing", "C{x: TypeColor{}}", {}},
        {"an Android colour brings Color", "C{x: [TypeColor{}, TypeAndroidColor{}]}", {"import android.graphics.Color"}},
        {"a system colour too", "C{x: SystemClearColor{}}", {"import android.graphics.Color"}},
        {"table order, once each",
         "C{x: [TypeWeakReference{}, TypePaint{}, TypeContext{}, [TypePaint{}, TypeColor{}], SystemColor{}, TypeStack{}]}",
         {"import android.content.Context", "import android.graphics.Paint", "import android.graphics.Color", "import java.util.Stack",
          "import java.lang.ref.WeakReference"}},
        {"a helper class's type", "AdditionalClasses{content: [TestUsesColor{}, TypeRectangle{}]}",
         {"import android.graphics.RectF", "import android.graphics.Color"}},
    };
    for (const auto& c : cases) {
        // The content is wrapped in an Imports node, whose composition puts the needed import
        // lines in front of it.
        const DGTreeRef composed = run.compose(ruleTree(QStringLiteral("Imports{content: %1}").arg(QString::fromUtf8(c.content))));
        EXPECT_EQ(laImports(composed), c.imports) << c.what << ": " << (composed ? composed->description().toStdString() : "");
    }
    // After the imports a line break, then the content unchanged.
    const DGTreeRef composed = run.compose(ruleTree(QStringLiteral("Imports{content: C{x: TypePaint{}}}")));
    EXPECT_TRUE(DGTree::equal(composed, ruleTree(QStringLiteral(
                                            R"x([["import ", "android.graphics.Paint", EndStatement{}], NewLine{}, C{x: TypePaint{}}])x"))))
        << (composed ? composed->description().toStdString() : "");
}

// The cache class is there only when an image or a blend mode is used. The desks are hidden from
// the canvas sections but still searched, so their blend modes must reach the cache although the
// canvases themselves are not printed.
TEST_F(DGModuleLooksmithAndroid, GlobalCacheHoldsUsedImagesThenUsedBlendModes)
{
    // Callers pass the data of a temporary byte array. That is valid because the temporary lives
    // until the end of the full expression and fromUtf8 copies the characters before then.
    const auto canvas = [](const char* modes) {
        return QStringLiteral("Canvas{identifier: \"c\", graphics: [%1]}").arg(QString::fromUtf8(modes));
    };
    // The human name makes the field's name and the Android name its value: "Multiply" and
    // "MULTIPLY" give blendModeMultiply with PorterDuff.Mode.MULTIPLY. Two canvases with the same
    // mode must still share one field.
    const QString multiply = QStringLiteral("AndroidBlendMode{androidName: \"MULTIPLY\", humanName: \"Multiply\"}");
    // Listed after Multiply in the canvas of the third case but expected before it, which shows
    // that the table's order decides and not the order of use.
    const QString normal = QStringLiteral("AndroidBlendMode{androidName: \"SRC_OVER\", humanName: \"Normal\"}");
    const struct {
        const char* what;
        QString usedImages;
        QString desks;
        // The lines inside the class with their full indentation.
        QStringList body;  // empty: no GlobalCache class
    } cases[] = {
        {"no images, no blend modes", "[]", "[TestDesk{name: \"D\", canvases: [Canvas{identifier: \"c\", graphics: []}]}]", {}},
        {"Multiply in two canvases",
         "[]",
         QStringLiteral("[TestDesk{name: \"D\", canvases: [%1]}, TestDesk{name: \"E\", canvases: [%2]}]")
             .arg(canvas(multiply.toUtf8().constData()), canvas(multiply.toUtf8().constData())),
         {"        static PorterDuffXfermode blendModeMultiply = new PorterDuffXfermode(PorterDuff.Mode.MULTIPLY);"}},
        {"Normal when used, in table order",
         "[]",
         QStringLiteral("[TestDesk{name: \"D\", canvases: [%1]}]").arg(canvas((multiply + u',' + normal).toUtf8().constData())),
         {"        static PorterDuffXfermode blendModeNormal = new PorterDuffXfermode(PorterDuff.Mode.SRC_OVER);",
          "        static PorterDuffXfermode blendModeMultiply = new PorterDuffXfermode(PorterDuff.Mode.MULTIPLY);"}},
        {"no desks: the images alone", "[LibraryImage{identifier: \"logo\"}]", "[]",
         {"        static DrawlumeBitmap logo = new DrawlumeBitmap();"}},
        {"images first, in their order",
         "[LibraryImage{identifier: \"wave\"}, LibraryImage{identifier: \"logo\"}]",
         QStringLiteral("[TestDesk{name: \"D\", canvases: [%1]}]").arg(canvas(multiply.toUtf8().constData())),
         {"        static DrawlumeBitmap wave = new DrawlumeBitmap();", "        static DrawlumeBitmap logo = new DrawlumeBitmap();",
          "        static PorterDuffXfermode blendModeMultiply = new PorterDuffXfermode(PorterDuff.Mode.MULTIPLY);"}},
    };
    for (const auto& c : cases) {
        LaDocument d;
        // The used images come from the requirements, not from a search of the library, so a test
        // can name an image without declaring it there.
        d.requirements = QStringLiteral("LooksmithRequirements{resizingBehaviorEnum: false, usedImages: %1}").arg(c.usedImages);
        d.desks = c.desks;
        const QString text = laOnlyFile(laGenerate(d));
        // The class must be missing altogether when it would be empty.
        EXPECT_EQ(text.contains(u"class GlobalCache"), !c.body.isEmpty()) << c.what << "\n" << text.toStdString();
        // Where the class is missing, laBlock finds no opening line and returns an empty list, so
        // the same comparison covers those cases.
        EXPECT_EQ(laBlock(text, QStringLiteral("    private static class GlobalCache {"), QStringLiteral("    }")), c.body)
            << c.what << "\n" << text.toStdString();
    }
}

// Either reason is enough for the sections. The third case has the flag false and a scalable
// canvas; the check after the loop has the flag true and a desk without canvases. Both expect the
// enum and the method.
TEST_F(DGModuleLooksmithAndroid, ResizingSectionsWhenACanvasIsScalable)
{
    const struct {
        const char* what;
        // The flag as rule notation text, since it is pasted into the requirements node.
        const char* enumRequired;
        const char* canvases;
        bool sections;
    } cases[] = {
        {"nothing scalable", "false", "[Canvas{identifier: \"c\", isScalable: false}]", false},
        {"a canvas set to scale", "true", "[Canvas{identifier: \"c\", isScalable: true}]", true},
        // A canvas scalable only as a symbol of the class takes a resizing
        // behaviour too, so the class declares the enum and its method.
        {"a canvas scalable as a symbol", "false", "[Canvas{identifier: \"c\", isScalable: false}, Canvas{identifier: \"s\", isScalable: true}]", true},
    };
    for (const auto& c : cases) {
        LaDocument d;
        d.requirements = QStringLiteral("LooksmithRequirements{resizingBehaviorEnum: %1, usedImages: []}").arg(QString::fromUtf8(c.enumRequired));
        d.desks = QStringLiteral("[TestDesk{name: \"D\", canvases: %1}]").arg(QString::fromUtf8(c.canvases));
        const QString text = laOnlyFile(laGenerate(d));
        // The heading stands above two separate sections, the enum and the method, so it appears
        // twice or not at all.
        EXPECT_EQ(text.count(QStringLiteral("    // Resizing Behavior\n")), c.sections ? 2 : 0) << c.what << "\n" << text.toStdString();
        EXPECT_EQ(text.contains(u"public enum ResizingBehavior {"), c.sections) << c.what;
        EXPECT_EQ(text.contains(u"resizingBehaviorApply"), c.sections) << c.what;
    }

    // The enum after the global cache, its four cases documented in order;
    // the method at the end of the class.
    LaDocument d;
    // The default desk holds no canvases, so here the flag alone brings the sections.
    d.requirements = QStringLiteral("LooksmithRequirements{resizingBehaviorEnum: true, usedImages: []}");
    const QString text = laOnlyFile(laGenerate(d));
    // Compares order and comment of every enum case, including the missing comma after the last
    // one.
    EXPECT_EQ(laBlock(text, QStringLiteral("    public enum ResizingBehavior {"), QStringLiteral("    }")),
              (QStringList{"        AspectFit, //!< The content is proportionally resized to fit into the target rectangle.",
                           "        AspectFill, //!< The content is proportionally resized to completely fill the target rectangle.",
                           "        Stretch, //!< The content is stretched to match the entire target rectangle.",
                           "        Center, //!< The content is centered in the target rectangle, but it is NOT resized."}))
        << text.toStdString();
    // Compares positions. indexOf returns -1 for text that is missing, so the checks before and
    // after this one make sure that both parts are present.
    EXPECT_LT(text.indexOf(u"public enum ResizingBehavior"), text.indexOf(u"public static void resizingBehaviorApply("));
    EXPECT_TRUE(text.contains(u"public static void resizingBehaviorApply(ResizingBehavior behavior, RectF rect, RectF target, RectF result) {"))
        << text.toStdString();
    // The method's RectF parameters are the use that brings this import.
    EXPECT_TRUE(text.contains(u"\nimport android.graphics.RectF;\n")) << text.toStdString();
}

// The names come from the configuration, so the expected text changes with the identifier:
// ShopStyle here, while other tests use Shapes. Inside the class the enum is named without a
// prefix, and a missing insideClass key reads the same as false.
TEST_F(DGModuleLooksmithAndroid, ReferencesPrintTheConfiguredNames)
{
    expectPrinted(ModuleRun::everyModule(laConfiguration(true, QStringLiteral("ShopStyle"))),
                  {
                      {"the class", "Looksmith{}", "ShopStyle"},
                      {"aspect fit", "ResizingBehaviorAspectFit{}", "ResizingBehavior.AspectFit"},
                      {"stretch", "ResizingBehaviorStretch{}", "ResizingBehavior.Stretch"},
                      {"the context", "ContextIdentifier{}", "context"},
                      {"the enum type inside the class", "TypeResizingBehavior{insideClass: true}", "ResizingBehavior"},
                      {"outside it", "TypeResizingBehavior{}", "ShopStyle.ResizingBehavior"},
                      {"outside it, said so", "TypeResizingBehavior{insideClass: false}", "ShopStyle.ResizingBehavior"},
                      {"a receiver", R"x(CallMethod{receiver: Looksmith{}, name: "resizingBehaviorApply", arguments: []})x",
                       "ShopStyle.resizingBehaviorApply()"},
                  });
    // Canvas code names the class as the class does.
    expectPrinted(ModuleRun::everyModule(laConfiguration(false, QStringLiteral("ShopStyle"))),
                  {
                      {"the class in canvas code", "Looksmith{}", "ShopStyle"},
                      {"the context in canvas code", "ContextIdentifier{}", "context"},
                  });
    // A cleared name keeps the default one.
    expectPrinted(ModuleRun::everyModule(laConfiguration(true, QString())), {{"no name", "Looksmith{}", "Looksmith"}});
    // The document's own root, with metadata or desks, is not a reference.
    const ModuleRun referencing = ModuleRun::withModules({kReferencing}, {}, laConfiguration());
    // Either key alone is enough to mark the root. Without that distinction the document itself
    // would be replaced by the bare class name and its content lost.
    for (const char* root : {"Looksmith{desks: [Desk{}]}", "Looksmith{metadata: M{}}"}) {
        const DGTreeRef tree = ruleTree(QString::fromUtf8(root));
        EXPECT_TRUE(DGTree::equal(referencing.unparse(tree), tree)) << root;
    }
}

// A drawing method of canvas1 whose content is the given statements.
QString laMethod(const QString& statements)
{
    // The ReplaceCanvasCacheAccess node around the content carries the canvas's name. Accesses
    // below it become CacheForCanvas1 followed by their identifier, and requests below it
    // disappear from the method.
    return QStringLiteral("Method{interface: MethodInterface{isPrivate: false, isInstance: false, type: TypeNone{}, name: \"drawCanvas1\", "
                          "arguments: [MethodArgument{type: TypeDrawingContext{}, identifier: \"canvas\"}]}, "
                          "implementation: ReplaceCanvasCacheAccess{canvasIdentifier: \"canvas1\", content: %1}}")
        .arg(statements);
}

// A request states the field's type, first value and name. It produces a field of the cache class
// and no text at the place where it stands.
const char* const kPathRequest = R"x(CanvasCacheRequest{type: TypePath{}, value: Construct{type: TypePath{}}, identifier: "bezierPath"})x";
// An access gives only the field's name. The class in front of it comes from the enclosing node,
// so this prints CacheForCanvas1.bezierPath.reset().
const char* const kPathReset = R"x(Statement{content: CallMethod{receiver: CanvasCacheAccess{identifier: "bezierPath"}, name: "reset", arguments: []}})x";

// AddCanvasCache searches its content for requests, declares each name once in a private class and
// puts that class before the method. The requests themselves must leave no trace in the method's
// body.
TEST_F(DGModuleLooksmithAndroid, CanvasCacheClassHoldsTheRequests)
{
    const ModuleRun run = ModuleRun::everyModule(laConfiguration());
    // The blank line belongs to the content, so it comes between the cache class and the method.
    // Without any request the class is left out, but the line breaks before the method remain.
    const auto cached = [](const QString& statements) {
        return QStringLiteral("AddCanvasCache{identifier: \"canvas1\", content: [BlankLine{}, %1]}").arg(laMethod(statements));
    };
    const QString request = QString::fromUtf8(kPathRequest);
    const QString reset = QString::fromUtf8(kPathReset);
    // The value can be replaced, which the null case uses: a null value is still a value and
    // declares "later = null", whereas a request with no value key declares nothing.
    const auto rect = [](const char* name, const char* value = "Construct{type: TypeRectangle{}}") {
        return QStringLiteral("CanvasCacheRequest{type: TypeRectangle{}, value: %2, identifier: \"%1\"}")
            .arg(QString::fromUtf8(name), QString::fromUtf8(value));
    };
    // The nested lists of the third case hold a, then b and c one and two levels down, then d. The
    // fields must come out as a, b, c, d, so the search goes into a nested list before it moves on
    // to the next element.
    const struct {
        const char* what;
        QString tree;
        const char* printed;
    } cases[] = {
        {"one path, read through the class", cached(QStringLiteral("[%1, %2]").arg(request, reset)),
         "private static class CacheForCanvas1 {\n"
         "    private static Path bezierPath = new Path();\n"
         "}\n"
         "\n"
         "public static void drawCanvas1(Canvas canvas) {\n"
         "    CacheForCanvas1.bezierPath.reset();\n"
         "}\n"},
        {"no requests: no class", cached(QStringLiteral("[Statement{content: \"x\"}]")),
         "\n"
         "\n"
         "public static void drawCanvas1(Canvas canvas) {\n"
         "    x;\n"
         "}\n"},
        {"the finder's order, depth first",
         cached(QStringLiteral("[[%1, [%2, %3]], %4, Statement{content: \"x\"}]").arg(rect("a"), rect("b"), rect("c"), rect("d"))),
         "private static class CacheForCanvas1 {\n"
         "    private static RectF a = new RectF();\n"
         "    private static RectF b = new RectF();\n"
         "    private static RectF c = new RectF();\n"
         "    private static RectF d = new RectF();\n"
         "}\n"
         "\n"
         "public static void drawCanvas1(Canvas canvas) {\n"
         "    x;\n"
         "}\n"},
        {"a null value is kept; a request without a value is deleted, not declared",
         cached(QStringLiteral("[%1, CanvasCacheRequest{type: TypeRectangle{}, identifier: \"lost\"}, Statement{content: \"x\"}]").arg(rect("later", "null"))),
         "private static class CacheForCanvas1 {\n"
         "    private static RectF later = null;\n"
         "}\n"
         "\n"
         "public static void drawCanvas1(Canvas canvas) {\n"
         "    x;\n"
         "}\n"},
        // Content drawn twice (a Multiply layer's) asks again: one field,
        // or the class would not compile.
        {"two requests of one name: one field", cached(QStringLiteral("[%1, %1, Statement{content: \"x\"}]").arg(rect("r"))),
         "private static class CacheForCanvas1 {\n"
         "    private static RectF r = new RectF();\n"
         "}\n"
         "\n"
         "public static void drawCanvas1(Canvas canvas) {\n"
         "    x;\n"
         "}\n"},
        // Names made of parts are compared as trees, beside plain ones.
        {"names of one name, plain and of parts: one field each",
         cached(QStringLiteral("[%1, %2, %3, %1, %2, Statement{content: \"x\"}]")
                    .arg(rect("r"), QStringLiteral("CanvasCacheRequest{type: TypeRectangle{}, value: Construct{type: TypeRectangle{}}, identifier: [\"pa\", \"rts\"]}"),
                         rect("s"))),
         "private static class CacheForCanvas1 {\n"
         "    private static RectF r = new RectF();\n"
         "    private static RectF parts = new RectF();\n"
         "    private static RectF s = new RectF();\n"
         "}\n"
         "\n"
         "public static void drawCanvas1(Canvas canvas) {\n"
         "    x;\n"
         "}\n"},
    };
    // Prints through every module, so each expectation is the final Java text with indentation and
    // line breaks.
    for (const auto& c : cases)
        EXPECT_EQ(run.print(ruleTree(c.tree)).toStdString(), std::string(c.printed)) << c.what;
}

// The same method as in the cache tests but without AddCanvasCache around it. No class is
// declared, yet the access names the same CacheForCanvas1, so the code refers to its cache exactly
// as the style class's methods do.
TEST_F(DGModuleLooksmithAndroid, CanvasCodeReadsTheCacheWithoutAClass)
{
    // No AddCanvasCache in canvas code: accesses named, requests deleted.
    const ModuleRun canvasCode = ModuleRun::everyModule(laConfiguration(false));
    // The request comes first in the content and must vanish without leaving an empty line.
    EXPECT_EQ(canvasCode.print(ruleTree(laMethod(QStringLiteral("[%1, %2]").arg(QString::fromUtf8(kPathRequest), QString::fromUtf8(kPathReset)))))
                  .toStdString(),
              "public static void drawCanvas1(Canvas canvas) {\n"
              "    CacheForCanvas1.bezierPath.reset();\n"
              "}\n");
    // An access outside a drawing method's content is left alone.
    const ModuleRun cache = ModuleRun::withModules({kCanvasCache}, {}, laConfiguration(false));
    // No enclosing node supplies a canvas name here, so the access cannot be completed and must
    // come back as it was.
    const DGTreeRef outside = ruleTree(QStringLiteral("[CanvasCacheAccess{identifier: \"p\"}]"));
    EXPECT_TRUE(DGTree::equal(cache.compose(outside), outside));
}


// ---- the library section -------------------------------------------------------------

// The lines of the class from its opening line up to the global cache or
// the desk sections, the first and the empty lines left out.
QStringList laLibraryLines(const QString& text)
{
    // Collects from the line after the class's opening to the first canvas mark or to a closing
    // brace without indentation. Each line is cut at its first " = ", so "public static int red"
    // remains of a colour; an accessor line has no such sign and is kept whole.
    QStringList lines;
    bool inside = false;
    for (const QString& line : laLines(text)) {
        if (!inside) {
            // Matches the class by its start without indentation, which skips the package line,
            // the header comment and the imports.
            inside = line.startsWith(u"public class ");
            continue;
        }
        // Only a brace with no indentation counts as the end, so indented closing braces before it
        // do not stop the walk.
        if (line.startsWith(u"    // Canvas ") || line == u"}")
            break;
        // A declaration up to its value: the values are the Java library
        // module's.
        if (!line.trimmed().isEmpty())
            lines << line.section(QStringLiteral(" = "), 0, 0);
    }
    return lines;
}

// Joined into one string, so that a failed comparison shows the lines as text.
std::string laJoined(const QStringList& lines) { return lines.join(u'\n').toStdString(); }

// These items are string literals, so that the compiler can join them with the literals around
// them into one tree. Every colour is global and has both an identifier for the code and a name.
#define LA_RED "LibraryColor{identifier: \"red\", name: \"Red\", isLocal: false, isDerived: false, value: ColorRGB{red: 1, green: 0, blue: 0, alpha: 1}}"
#define LA_BLUE "LibraryColor{identifier: \"blue\", name: \"Blue\", isLocal: false, isDerived: false, value: ColorRGB{red: 0, green: 0, blue: 1, alpha: 1}}"
// The shadow holds its colour as a reference that contains the complete red item, so the tree
// stands on its own even when the colours list is missing.
#define LA_GLOW                                                                                                                     \
    "LibraryShadow{identifier: \"glow\", name: \"Glow\", isLocal: false, color: LibraryItemReference{item: " LA_RED "}, opacity: 1, " \
    "offset: Size{width: 2, height: 3}, radius: 4}"
// Two stops, red at 0 and blue at 1; locations and colours belong together by position.
#define LA_SKY                                                                                                                      \
    "LibraryGradient{identifier: \"sky\", name: \"Sky\", isLocal: false, dependsOnParameter: false, locations: [0, 1], colors: " \
    "[LibraryItemReference{item: " LA_RED "}, LibraryItemReference{item: " LA_BLUE "}]}"
#define LA_LOGO "LibraryImage{identifier: \"logo\", name: \"Logo\", isLocal: false, extension: \"png\"}"
// The mixed case matters: the method keeps myImage while the drawable becomes myimage.
#define LA_MY_IMAGE "LibraryImage{identifier: \"myImage\", name: \"My Image\", isLocal: false, extension: \"png\"}"

// Goes through whole generations, because the section's title depends on whether any item of its
// kind declares something. A kind whose items all drop out must not leave a title behind.
TEST_F(DGModuleLooksmithAndroid, LibrarySectionGroupsTheItemsByKind)
{
    const struct {
        const char* what;
        const char* library;
        // Titles and declarations in order, without their values and without empty lines.
        QStringList lines;
    } cases[] = {
        {"no items: no section", "LooksmithLibrary{colors: [], gradients: [], shadows: [], images: []}", {}},
        {"no kinds at all", "LooksmithLibrary{}", {}},
        // A system colour has no identifier and declares nothing; its kind
        // leaves no title then.
        {"a system colour alone", "LooksmithLibrary{colors: [SystemColor{name: \"red\"}], images: []}", {}},
        {"an image: one accessor line", "LooksmithLibrary{colors: [], images: [" LA_LOGO "]}",
         {"    // Images",
          "    public static Bitmap logo(Resources resources) { return BitmapFactory.decodeResource(resources, R.drawable.logo); }"}},
        // Android takes only lower-case drawable names: the method keeps
        // the identifier, the resource is the drawable's name.
        {"a mixed-case image", "LooksmithLibrary{images: [" LA_MY_IMAGE "]}",
         {"    // Images",
          "    public static Bitmap myImage(Resources resources) { return BitmapFactory.decodeResource(resources, R.drawable.myimage); }"}},
        // Keys in the opposite order: the groups keep theirs, the items
        // their input order, a system colour among them drops out.
        {"every kind",
         "LooksmithLibrary{images: [" LA_MY_IMAGE ", " LA_LOGO "], shadows: [" LA_GLOW "], gradients: [" LA_SKY "], colors: [" LA_BLUE
         ", SystemColor{name: \"red\"}, " LA_RED "]}",
         {"    // Colors", "    public static int blue", "    public static int red", "    // Gradients", "    public static DrawlumeGradient sky",
          "    // Shadows", "    public static DrawlumeShadow glow", "    // Images",
          "    public static Bitmap myImage(Resources resources) { return BitmapFactory.decodeResource(resources, R.drawable.myimage); }",
          "    public static Bitmap logo(Resources resources) { return BitmapFactory.decodeResource(resources, R.drawable.logo); }"}},
    };
    for (const auto& c : cases) {
        LaDocument d;
        // Setting the library takes the place of the hand-composed content, so the section's own
        // rule sees real items.
        d.library = QString::fromUtf8(c.library);
        const QString text = laOnlyFile(laGenerate(d));
        EXPECT_EQ(laJoined(laLibraryLines(text)), laJoined(c.lines)) << c.what << "\n" << text.toStdString();
        // An image is never a property.
        EXPECT_FALSE(text.contains(u"static Bitmap logo =")) << c.what;
    }
    // The accessor brings the imports of its three classes.
    LaDocument d;
    // One image uses all three classes: Bitmap as the return type, Resources as the parameter and
    // BitmapFactory in the body.
    d.library = QStringLiteral("LooksmithLibrary{images: [" LA_LOGO "]}");
    const QString text = laOnlyFile(laGenerate(d));
    for (const char* import : {"import android.graphics.Bitmap;", "import android.content.res.Resources;", "import android.graphics.BitmapFactory;"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(import))) << import << "\n" << text.toStdString();
}

// Only the case of the letters changes. Digits and underscores stay, as "Logo_2" to "logo_2"
// shows.
TEST_F(DGModuleLooksmithAndroid, DrawableNamesAreLowerCaseIdentifiers)
{
    // Composed with the referencing module alone, so the name comes from its rule and from no
    // other module.
    const ModuleRun run = ModuleRun::withModules({kReferencing}, {}, laConfiguration());
    const struct {
        const char* identifier;
        const char* name;
    } cases[] = {{"logo", "logo"}, {"myImage", "myimage"}, {"Logo_2", "logo_2"}, {"ALLCAPS", "allcaps"}};
    for (const auto& c : cases) {
        const DGTreeRef composed = run.compose(ruleTree(QStringLiteral("DrawableName{identifier: \"%1\"}").arg(QString::fromUtf8(c.identifier))));
        // The result has to be a plain string leaf, ready to be placed after "R.drawable.".
        EXPECT_TRUE(DGTree::equal(composed, DGString::createWithString(QString::fromUtf8(c.name))))
            << c.identifier << ": " << (composed ? composed->description().toStdString() : "");
    }
    // Canvas code names a library image's drawable alike.
    const ModuleRun canvasCode = ModuleRun::withModules({kReferencing}, {}, laConfiguration(false));
    EXPECT_TRUE(DGTree::equal(canvasCode.compose(ruleTree(QStringLiteral("DrawableName{identifier: \"myImage\"}"))),
                              DGString::createWithString(QStringLiteral("myimage"))));
}

// ---- the canvas sections -------------------------------------------------------------

// A canvas of the style class as the conversion gives it, 240 by 120,
// drawing one statement.
struct LaCanvas {
    // The defaults describe a public canvas that is only drawn. Its identifier is capitalised in
    // the method names, so canvas1 gives drawCanvas1 and imageOfCanvas1.
    const char* identifier = "canvas1";
    // Together with usedAsImage and isPrivate this decides whether the canvas survives pruning and
    // in which sections it appears.
    bool usedAsDrawing = true;
    bool usedAsImage = false;
    bool isPrivate = false;
    // Adds a Context parameter to the methods.
    bool hasTextOrImage = false;
    // Null leaves the key out of the tree, while "[]" writes an empty list; the image tests use
    // both and expect the same code.
    const char* arguments = nullptr;  // none: no key

    QString tree() const
    {
        // Writes the booleans as the words of the rule notation.
        const auto flag = [](bool value) { return value ? QStringLiteral("true") : QStringLiteral("false"); };
        // The size of 240 by 120 is what the image methods pass to createBitmap when no frame
        // parameter decides it. The canvas is never scalable, so it brings no resizing sections
        // into these tests.
        return QStringLiteral("Canvas{identifier: \"%1\", usedAsDrawing: %2, usedAsImage: %3, isPrivate: %4, isScalable: false, "
                              "hasTextOrImage: %5, locals: LocalItems{}, "
                              "graphics: [CommentedSection{title: \"Star\", content: Statement{content: \"draw()\"}}], "
                              "image: ImageOptions{size: Size{width: 240, height: 120}}%6}")
            .arg(QString::fromUtf8(identifier), flag(usedAsDrawing), flag(usedAsImage), flag(isPrivate), flag(hasTextOrImage),
                 arguments ? QStringLiteral(", arguments: ") + QString::fromUtf8(arguments) : QString());
    }
};

// Sets the fields that decide sections and pruning; text and arguments keep their defaults and can
// be changed on the returned value.
LaCanvas laCanvas(const char* identifier, bool usedAsDrawing, bool usedAsImage, bool isPrivate)
{
    LaCanvas c;
    c.identifier = identifier;
    c.usedAsDrawing = usedAsDrawing;
    c.usedAsImage = usedAsImage;
    c.isPrivate = isPrivate;
    return c;
}

// The section marks, desk comments and method heads of the class's desk
// sections, in order.
QStringList laCanvasOutline(const QString& text)
{
    QStringList outline;
    bool inside = false;
    for (const QString& line : laLines(text)) {
        // Once set, the flag stays set to the end of the text. It is needed because library titles
        // such as "    // Images" have the same form as the desk comments and come earlier.
        inside = inside || line.startsWith(u"    // Canvas ");
        if (!inside)
            continue;
        // Method heads are recognised by their final brace, which leaves out fields such as
        // "private static Bitmap imageOfPicture = null;". Statements inside the methods are
        // indented further and match neither form.
        if (line.startsWith(u"    // ") || ((line.startsWith(u"    public static ") || line.startsWith(u"    private static ")) && line.endsWith(u'{')))
            outline << line.trimmed();
    }
    return outline;
}

// The drawing section takes every canvas that survives pruning, the images section only those used
// as images. A desk is named in a section only when it has a canvas there, so Icons and Later
// appear twice, and Empty and Unused not at all.
TEST_F(DGModuleLooksmithAndroid, CanvasSectionsGroupTheCanvasesByDesk)
{
    // Three canvases that are kept for different reasons: plain is drawn, picture is used as an
    // image, and badge is used as neither but is private. As picture and badge are private, their
    // drawing methods are private too.
    const QString icons = QStringLiteral("Desk{name: \"Icons\", canvases: [%1, %2, %3]}")
                              .arg(laCanvas("plain", true, false, false).tree(), laCanvas("picture", false, true, true).tree(),
                                   laCanvas("badge", false, false, true).tree());
    // Public and used as neither, so its only canvas is pruned and the desk is left with nothing
    // to show.
    const QString unused = QStringLiteral("Desk{name: \"Unused\", canvases: [%1]}").arg(laCanvas("spare", false, false, false).tree());
    // Used both ways, so it must appear once in each section.
    const QString later = QStringLiteral("Desk{name: \"Later\", canvases: [%1]}").arg(laCanvas("both", true, true, false).tree());
    const struct {
        const char* what;
        QString desks;
        QStringList outline;
    } cases[] = {
        {"drawings, images, symbols, unused and empty desks",
         QStringLiteral("[%1, Desk{name: \"Empty\", canvases: []}, %2, %3]").arg(icons, unused, later),
         {"// Canvas Drawings", "// Icons", "public static void drawPlain(Canvas canvas) {", "private static void drawPicture(Canvas canvas) {",
          "private static void drawBadge(Canvas canvas) {", "// Later", "public static void drawBoth(Canvas canvas) {", "// Canvas Images",
          "// Icons", "public static Bitmap imageOfPicture() {", "// Later", "public static Bitmap imageOfBoth() {"}},
        {"no canvas used as an image: no images section",
         QStringLiteral("[Desk{name: \"Icons\", canvases: [%1]}]").arg(laCanvas("plain", true, false, false).tree()),
         {"// Canvas Drawings", "// Icons", "public static void drawPlain(Canvas canvas) {"}},
        {"desks without canvases leave nothing", "[Desk{name: \"Empty\", canvases: []}, Desk{name: \"None\"}]", {}},
        {"no desks", "[]", {}},
        {"only an unused public canvas, pruned", QStringLiteral("[%1]").arg(unused), {}},
    };
    for (const auto& c : cases) {
        LaDocument d;
        d.desks = c.desks;
        // A whole generation, so that pruning has run before the sections are composed.
        const QString text = laOnlyFile(laGenerate(d));
        EXPECT_EQ(laJoined(laCanvasOutline(text)), laJoined(c.outline)) << c.what << "\n" << text.toStdString();
        // Also checked for the cases without that desk, where it holds in any event; a name left
        // in a comment or a method would be caught here.
        EXPECT_FALSE(text.contains(u"spare") || text.contains(u"Unused")) << c.what;
    }
}

// A canvas goes only when it is neither drawn nor used as an image and is not private. A missing
// isPrivate counts as public, as the second case shows.
TEST_F(DGModuleLooksmithAndroid, PruningRemovesOnlyPublicUnusedCanvases)
{
    // Structure module alone and pruning phase alone, so no later rule can remove or change the
    // canvas.
    const ModuleRun run = ModuleRun::withModules({kStructure}, {}, laConfiguration());
    const struct {
        const char* canvas;
        bool kept;
    } cases[] = {
        {"Canvas{usedAsDrawing: false, usedAsImage: false, isPrivate: false}", false},
        {"Canvas{usedAsDrawing: false, usedAsImage: false}", false},
        {"Canvas{usedAsDrawing: false, usedAsImage: false, isPrivate: true}", true},
        {"Canvas{usedAsDrawing: true, usedAsImage: false, isPrivate: false}", true},
        {"Canvas{usedAsDrawing: false, usedAsImage: true, isPrivate: true}", true},
    };
    for (const auto& c : cases) {
        // The same text is parsed twice, once to be pruned and once for comparison. Equal trees
        // mean that nothing was taken out.
        const DGTreeRef pruned = run.prune(ruleTree(QStringLiteral("Desk{canvases: [%1]}").arg(QString::fromUtf8(c.canvas))));
        const DGTreeRef kept = ruleTree(QStringLiteral("Desk{canvases: [%1]}").arg(QString::fromUtf8(c.canvas)));
        EXPECT_EQ(DGTree::equal(pruned, kept), c.kept) << c.canvas << ": " << (pruned ? pruned->description().toStdString() : "");
    }
}

// ---- the image methods ---------------------------------------------------------------

// The lines of the "Canvas Images" section after its desk comment.
QStringList laImageLines(const QString& text)
{
    // The unindented brace ends the block, so it reaches to the end of the class and not just to
    // the end of the first method.
    QStringList lines = laBlock(text, QStringLiteral("    // Canvas Images"), QStringLiteral("}"));
    if (!lines.isEmpty())
        lines.removeFirst();  // the desk's comment
    // Lines that hold only indentation become empty, so the expected lists can write them as "".
    for (QString& line : lines)
        if (line.trimmed().isEmpty())
            line.clear();
    // Only the empty lines at the two ends are removed; those between statements stay and are part
    // of the expectation. The test for an empty list comes first because back() needs an element.
    while (!lines.isEmpty() && lines.back().isEmpty())
        lines.removeLast();
    while (!lines.isEmpty() && lines.front().isEmpty())
        lines.removeFirst();
    return lines;
}

// The root frame, marked by its own flag. Its own 80 by 60 appears in no expected line: the method
// takes an imageSize point instead and builds the rectangle from it, starting at 0, 0.
#define LA_FRAME "CanvasParameter{identifier: \"frame\", type: TypeRectangle{}, value: Rectangle{x: 0, y: 0, width: 80, height: 60}, isRootFrame: true}"
// An ordinary parameter, passed on by name with its type printed as float.
#define LA_WIDTH "CanvasParameter{identifier: \"width\", type: TypeNumber{}, value: 10, isRootFrame: false}"
#define LA_LABEL "CanvasParameter{identifier: \"label\", type: TypeString{}, value: String{content: \"OK\"}, isRootFrame: false}"

// Without parameters each call would draw the same picture, so the bitmap is kept in a static
// field and returned early when it is there. With parameters the result depends on the arguments,
// so the bitmap is a local variable and is drawn anew in each call.
TEST_F(DGModuleLooksmithAndroid, ImageMethodsOfCanvases)
{
    const struct {
        const char* what;
        bool hasTextOrImage;
        // The parameter list in rule notation, or null for a canvas without the key. Its order is
        // kept in the method's parameters and in the drawing call. Only a frame in first place
        // sets the bitmap's size; in second place it is still forwarded, but the bitmap stays 240
        // by 120.
        const char* arguments;
        // The complete lines of the images section. The context comes first among the image
        // method's parameters, but second in the drawing call, after the canvas.
        QStringList lines;
    } cases[] = {
        {"no parameters: a kept bitmap", false, nullptr,
         {"    private static Bitmap imageOfCanvas1 = null;", "    public static Bitmap imageOfCanvas1() {",
          "        if (imageOfCanvas1 != null)", "            return imageOfCanvas1;", "", 
          "        imageOfCanvas1 = Bitmap.createBitmap(240, 120, Bitmap.Config.ARGB_8888);",
          "        Canvas canvas = new Canvas(imageOfCanvas1);", "        Shapes.drawCanvas1(canvas);", "", "        return imageOfCanvas1;",
          "    }"}},
        {"an empty parameter list is none", false, "[]",
         {"    private static Bitmap imageOfCanvas1 = null;", "    public static Bitmap imageOfCanvas1() {",
          "        if (imageOfCanvas1 != null)", "            return imageOfCanvas1;", "",
          "        imageOfCanvas1 = Bitmap.createBitmap(240, 120, Bitmap.Config.ARGB_8888);",
          "        Canvas canvas = new Canvas(imageOfCanvas1);", "        Shapes.drawCanvas1(canvas);", "", "        return imageOfCanvas1;",
          "    }"}},
        {"text: the context after the drawing canvas", true, nullptr,
         {"    private static Bitmap imageOfCanvas1 = null;", "    public static Bitmap imageOfCanvas1(Context context) {",
          "        if (imageOfCanvas1 != null)", "            return imageOfCanvas1;", "",
          "        imageOfCanvas1 = Bitmap.createBitmap(240, 120, Bitmap.Config.ARGB_8888);",
          "        Canvas canvas = new Canvas(imageOfCanvas1);", "        Shapes.drawCanvas1(canvas, context);", "", "        return imageOfCanvas1;",
          "    }"}},
        {"the frame first: the image size", false, "[" LA_FRAME ", " LA_WIDTH "]",
         {"    public static Bitmap imageOfCanvas1(PointF imageSize, float width) {",
          "        Bitmap imageOfCanvas1 = Bitmap.createBitmap((int) imageSize.x, (int) imageSize.y, Bitmap.Config.ARGB_8888);",
          "        Canvas canvas = new Canvas(imageOfCanvas1);", "        Shapes.drawCanvas1(canvas, new RectF(0f, 0f, imageSize.x, imageSize.y), width);", "",
          "        return imageOfCanvas1;", "    }"}},
        {"the frame not first: the canvas's size", true, "[" LA_WIDTH ", " LA_FRAME "]",
         {"    public static Bitmap imageOfCanvas1(Context context, float width, PointF imageSize) {",
          "        Bitmap imageOfCanvas1 = Bitmap.createBitmap(240, 120, Bitmap.Config.ARGB_8888);",
          "        Canvas canvas = new Canvas(imageOfCanvas1);",
          "        Shapes.drawCanvas1(canvas, context, width, new RectF(0f, 0f, imageSize.x, imageSize.y));", "", "        return imageOfCanvas1;",
          "    }"}},
        {"parameters without a frame: forwarded by name", false, "[" LA_WIDTH ", " LA_LABEL "]",
         {"    public static Bitmap imageOfCanvas1(float width, String label) {",
          "        Bitmap imageOfCanvas1 = Bitmap.createBitmap(240, 120, Bitmap.Config.ARGB_8888);",
          "        Canvas canvas = new Canvas(imageOfCanvas1);", "        Shapes.drawCanvas1(canvas, width, label);", "", "        return imageOfCanvas1;",
          "    }"}},
    };
    for (const auto& c : cases) {
        // A private canvas used only as an image: its drawing method is private, and the image
        // method expected here is public all the same.
        LaCanvas canvas = laCanvas("canvas1", false, true, true);
        // Varies on its own, since text adds the Context parameter without ending the reuse of the
        // bitmap: the context is not a parameter of the canvas.
        canvas.hasTextOrImage = c.hasTextOrImage;
        canvas.arguments = c.arguments;
        LaDocument d;
        d.desks = QStringLiteral("[Desk{name: \"D\", canvases: [%1]}]").arg(canvas.tree());
        const QString text = laOnlyFile(laGenerate(d));
        // Compares the whole section, so an additional field or method would fail as well as a
        // missing one.
        EXPECT_EQ(laJoined(laImageLines(text)), laJoined(c.lines)) << c.what << "\n" << text.toStdString();
    }
}

// Unlike the names and the canvas cache, the image methods belong to the style class alone, so the
// same target without the class must not load the module.
TEST_F(DGModuleLooksmithAndroid, ImageModuleLoadsForTheAndroidClassOnly)
{
    // The first element names the tuple type for the whole list. The pairs of 256 with true and
    // 256 with false differ only in the class flag, which isolates that condition.
    for (const auto& [target, looksmithClass, loads] :
         {std::tuple<quint64, bool, bool>{256, true, true}, {256, false, false}, {512, true, false}, {2, true, false}}) {
        const DGConfigurationPtr configuration = DGConfiguration::configurationForTarget(target);
        configuration->setIsLooksmithClass(looksmithClass);
        // Begins anew for each configuration, so a match for the first one cannot count for those
        // after it.
        bool found = false;
        for (const DGModulePtr& module : DGModule::modulesForConfiguration(configuration))
            if (module->className() == u"DGModule_Looksmith_Images_Android") {
                found = true;
                // Checked inside the loop, where the module is at hand, and so only for the
                // configuration that loads it.
                EXPECT_EQ(module->name(), QStringLiteral("Looksmith: Images"));
            }
        EXPECT_EQ(found, loads) << target << " " << looksmithClass;
    }
    // The storage node some targets' image code names.
    expectPrinted(ModuleRun::everyModule(laConfiguration()), {{"storage", "ImageMethodStorage{}", "image"}});
}

} // namespace
