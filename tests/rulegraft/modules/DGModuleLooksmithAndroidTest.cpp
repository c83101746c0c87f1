// The Android style class: which configurations load its modules, the
// file's name and package line, the imports, the header comment, the global
// cache, the resizing sections and their content, the references' names
// and the canvas cache. Hand-made Looksmith trees go through whole
// generations; single nodes through the modules' phases.
#include "rulegraft/modules/ModuleRun.h"
#include "rulegraft/modules/general/DGGeneralStrings.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <map>

namespace {

const QString kStructure = QStringLiteral("DGModule_Looksmith_Structure_Android");
const QString kReferencing = QStringLiteral("DGModule_Looksmith_Referencing_Android");
const QString kResizing = QStringLiteral("DGModule_Looksmith_Resizing_Android");
const QString kCanvasCache = QStringLiteral("DGModule_Looksmith_CanvasCache_Android");

DGConfigurationPtr laConfiguration(bool looksmithClass = true, const QString& identifier = QStringLiteral("Shapes"))
{
    const DGConfigurationPtr configuration = DGConfiguration::configurationForTarget(256);
    configuration->setIsLooksmithClass(looksmithClass);
    configuration->setLooksmithIdentifier(identifier);
    configuration->setUserLocale(QLocale::c());
    return configuration;
}

// What the class's other sections will hold until their modules exist: the
// library's "testContent" stands for hand-composed class content, the desk
// sections and the helper classes of other modules leave nothing.
const char* const kStandIns = R"x(
composing map:
- LooksmithLibraryImplementation{library: LooksmithLibrary{testContent: $content}} -> $content
- LooksmithLibraryImplementation{} -> Discard
- LooksmithDesksSection{} -> Discard
- ColorClass{searchTree: Contains(TestUsesColor{}, 1)} -> ClassImplementation{class: "DrawlumeColor", content: [TypeAndroidColor{}]}
- ColorClass{} -> Discard
- GradientClass{} -> Discard
- LinearGradientClass{} -> Discard
- RadialGradientClass{} -> Discard
- ShadowClass{} -> Discard
- ImageClass{} -> Discard
)x";

DGModulePtr laStandIns() { return DGModuleTestFromRules(QStringLiteral("Test: Android Looksmith Neighbours"), kStandIns); }

// A Looksmith tree in the rule notation.
struct LaDocument {
    QString package = QStringLiteral("com.example.shapes");
    QString author = QStringLiteral("Ann");
    QString company = QStringLiteral("Shop");
    QString content = QStringLiteral("[]");  // hand-composed class content
    QString requirements = QStringLiteral("LooksmithRequirements{resizingBehaviorEnum: false, usedImages: []}");
    QString desks = QStringLiteral("[Desk{name: \"Desk\", canvases: []}]");

    QString tree() const
    {
        auto quoted = [](const QString& text) {
            QString escaped = text;
            escaped.replace(u'\\', QStringLiteral("\\\\")).replace(u'"', QStringLiteral("\\\"")).replace(u'\n', QStringLiteral("\\n"));
            return u'"' + escaped + u'"';
        };
        return QStringLiteral("Looksmith{metadata: LooksmithMetadata{package: %1, author: %2, company: %3, date: Date{UNIX: 1772627400}, "
                              "app: \"Drawlume\", version: \"1.0\", website: \"https://example.org\"}, "
                              "library: LooksmithLibrary{testContent: %4}, desks: %5, requirements: %6}")
            .arg(quoted(package), quoted(author), quoted(company), content, desks, requirements);
    }
};

// File name → text of a whole generation of the tree.
std::map<QString, QString> laGenerate(const LaDocument& document, const DGConfigurationPtr& configuration = laConfiguration())
{
    const ModuleRun run = ModuleRun::everyModule(configuration, {laStandIns()});
    const DGResultPtr result = run.generate(ruleTree(document.tree()));
    std::map<QString, QString> files;
    if (result)
        for (const DGFile& file : result->sources())
            files[file.name()] = file.string().value_or(QString());
    return files;
}

class DGModuleLooksmithAndroid : public ::testing::Test {
protected:
    void SetUp() override { DGGeneralStringsSetTimeZone(QStringLiteral("UTC")); }
    void TearDown() override { DGGeneralStringsSetTimeZone(QString()); }
};

QStringList laLines(const QString& text) { return text.split(u'\n'); }

// The lines between the line that starts with `opening` and the next line
// that is `closing`, both left out; empty when there is no opening line.
QStringList laBlock(const QString& text, const QString& opening, const QString& closing)
{
    const QStringList lines = laLines(text);
    QStringList block;
    bool inside = false;
    for (const QString& line : lines) {
        if (!inside) {
            inside = line.startsWith(opening);
            continue;
        }
        if (line == closing)
            break;
        block << line;
    }
    return block;
}

// The one file of a generation, its name in `name`.
QString laOnlyFile(const std::map<QString, QString>& files, QString* name = nullptr)
{
    EXPECT_EQ(files.size(), 1u);
    if (files.empty())
        return {};
    if (name)
        *name = files.begin()->first;
    return files.begin()->second;
}

TEST_F(DGModuleLooksmithAndroid, LoadsForAndroidJavaOnly)
{
    const struct {
        quint64 target;
        bool looksmithClass;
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
        const DGConfigurationPtr configuration = DGConfiguration::configurationForTarget(c.target);
        configuration->setIsLooksmithClass(c.looksmithClass);
        QStringList classes;
        for (const DGModulePtr& module : DGModule::modulesForConfiguration(configuration))
            classes << module->className();
        EXPECT_EQ(classes.contains(kStructure), c.structureAndResizing) << c.target << " " << c.looksmithClass;
        EXPECT_EQ(classes.contains(kResizing), c.structureAndResizing) << c.target << " " << c.looksmithClass;
        EXPECT_EQ(classes.contains(kReferencing), c.referencingAndCache) << c.target << " " << c.looksmithClass;
        EXPECT_EQ(classes.contains(kCanvasCache), c.referencingAndCache) << c.target << " " << c.looksmithClass;
    }
}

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
        const QString text = laOnlyFile(laGenerate(d, laConfiguration(true, QString::fromUtf8(c.identifier))), &name);
        EXPECT_EQ(name.toStdString(), std::string(c.fileName)) << c.package;
        if (*c.packageLine) {
            EXPECT_TRUE(text.startsWith(QString::fromUtf8(c.packageLine) + QStringLiteral("\n\n"))) << c.package << "\n" << text.toStdString();
        } else {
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
        EXPECT_EQ(laBlock(text, QStringLiteral("/**"), QStringLiteral(" */")), c.lines) << text.toStdString();
    }

    // A "*/" in the author or company does not end the comment early.
    LaDocument d;
    d.author = QStringLiteral("A */ B");
    d.company = QStringLiteral("C*/");
    const QString text = laOnlyFile(laGenerate(d));
    EXPECT_EQ(text.count(QStringLiteral("*/")), 1) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("\n */\npublic class Shapes {"))) << text.toStdString();
}

// The import lines a composed import block begins with.
QStringList laImports(const DGTree* tree)
{
    QStringList imports;
    if (!tree || tree->kind() != DGTreeClass::Kind::Sequence)
        return {QStringLiteral("(not a sequence)")};
    const DGRef<DGSequence> block = tree->asSequence();
    for (const DGTree* element : *block) {
        if (element->kind() != DGTreeClass::Kind::Sequence)
            break;
        const DGRef<DGSequence> line = element->asSequence();
        QString text;
        for (const DGTree* part : *line)
            text += part->string().value_or(QString());
        imports << text;
    }
    return imports;
}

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
        const DGTreeRef composed = run.compose(ruleTree(QStringLiteral("Imports{content: %1}").arg(QString::fromUtf8(c.content))));
        EXPECT_EQ(laImports(composed), c.imports) << c.what << ": " << (composed ? composed->description().toStdString() : "");
    }
    // After the imports a line break, then the content unchanged.
    const DGTreeRef composed = run.compose(ruleTree(QStringLiteral("Imports{content: C{x: TypePaint{}}}")));
    EXPECT_TRUE(DGTree::equal(composed, ruleTree(QStringLiteral(
                                            R"x([["import ", "android.graphics.Paint", EndStatement{}], NewLine{}, C{x: TypePaint{}}])x"))))
        << (composed ? composed->description().toStdString() : "");
}

TEST_F(DGModuleLooksmithAndroid, GlobalCacheHoldsUsedImagesThenUsedBlendModes)
{
    const auto canvas = [](const char* modes) {
        return QStringLiteral("Canvas{identifier: \"c\", graphics: [%1]}").arg(QString::fromUtf8(modes));
    };
    const QString multiply = QStringLiteral("AndroidBlendMode{androidName: \"MULTIPLY\", humanName: \"Multiply\"}");
    const QString normal = QStringLiteral("AndroidBlendMode{androidName: \"SRC_OVER\", humanName: \"Normal\"}");
    const struct {
        const char* what;
        QString usedImages;
        QString desks;
        QStringList body;  // empty: no GlobalCache class
    } cases[] = {
        {"no images, no blend modes", "[]", "[Desk{name: \"D\", canvases: [Canvas{identifier: \"c\", graphics: []}]}]", {}},
        {"Multiply in two canvases",
         "[]",
         QStringLiteral("[Desk{name: \"D\", canvases: [%1]}, Desk{name: \"E\", canvases: [%2]}]")
             .arg(canvas(multiply.toUtf8().constData()), canvas(multiply.toUtf8().constData())),
         {"        static PorterDuffXfermode blendModeMultiply = new PorterDuffXfermode(PorterDuff.Mode.MULTIPLY);"}},
        {"Normal when used, in table order",
         "[]",
         QStringLiteral("[Desk{name: \"D\", canvases: [%1]}]").arg(canvas((multiply + u',' + normal).toUtf8().constData())),
         {"        static PorterDuffXfermode blendModeNormal = new PorterDuffXfermode(PorterDuff.Mode.SRC_OVER);",
          "        static PorterDuffXfermode blendModeMultiply = new PorterDuffXfermode(PorterDuff.Mode.MULTIPLY);"}},
        {"no desks: the images alone", "[LibraryImage{identifier: \"logo\"}]", "[]",
         {"        static DrawlumeBitmap logo = new DrawlumeBitmap();"}},
        {"images first, in their order",
         "[LibraryImage{identifier: \"wave\"}, LibraryImage{identifier: \"logo\"}]",
         QStringLiteral("[Desk{name: \"D\", canvases: [%1]}]").arg(canvas(multiply.toUtf8().constData())),
         {"        static DrawlumeBitmap wave = new DrawlumeBitmap();", "        static DrawlumeBitmap logo = new DrawlumeBitmap();",
          "        static PorterDuffXfermode blendModeMultiply = new PorterDuffXfermode(PorterDuff.Mode.MULTIPLY);"}},
    };
    for (const auto& c : cases) {
        LaDocument d;
        d.requirements = QStringLiteral("LooksmithRequirements{resizingBehaviorEnum: false, usedImages: %1}").arg(c.usedImages);
        d.desks = c.desks;
        const QString text = laOnlyFile(laGenerate(d));
        EXPECT_EQ(text.contains(u"class GlobalCache"), !c.body.isEmpty()) << c.what << "\n" << text.toStdString();
        EXPECT_EQ(laBlock(text, QStringLiteral("    private static class GlobalCache {"), QStringLiteral("    }")), c.body)
            << c.what << "\n" << text.toStdString();
    }
}

TEST_F(DGModuleLooksmithAndroid, ResizingSectionsWhenACanvasIsScalable)
{
    const struct {
        const char* what;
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
        d.desks = QStringLiteral("[Desk{name: \"D\", canvases: %1}]").arg(QString::fromUtf8(c.canvases));
        const QString text = laOnlyFile(laGenerate(d));
        EXPECT_EQ(text.count(QStringLiteral("    // Resizing Behavior\n")), c.sections ? 2 : 0) << c.what << "\n" << text.toStdString();
        EXPECT_EQ(text.contains(u"public enum ResizingBehavior {"), c.sections) << c.what;
        EXPECT_EQ(text.contains(u"resizingBehaviorApply"), c.sections) << c.what;
    }

    // The enum after the global cache, its four cases documented in order;
    // the method at the end of the class.
    LaDocument d;
    d.requirements = QStringLiteral("LooksmithRequirements{resizingBehaviorEnum: true, usedImages: []}");
    const QString text = laOnlyFile(laGenerate(d));
    EXPECT_EQ(laBlock(text, QStringLiteral("    public enum ResizingBehavior {"), QStringLiteral("    }")),
              (QStringList{"        AspectFit, //!< The content is proportionally resized to fit into the target rectangle.",
                           "        AspectFill, //!< The content is proportionally resized to completely fill the target rectangle.",
                           "        Stretch, //!< The content is stretched to match the entire target rectangle.",
                           "        Center, //!< The content is centered in the target rectangle, but it is NOT resized."}))
        << text.toStdString();
    EXPECT_LT(text.indexOf(u"public enum ResizingBehavior"), text.indexOf(u"public static void resizingBehaviorApply("));
    EXPECT_TRUE(text.contains(u"public static void resizingBehaviorApply(ResizingBehavior behavior, RectF rect, RectF target, RectF result) {"))
        << text.toStdString();
    EXPECT_TRUE(text.contains(u"\nimport android.graphics.RectF;\n")) << text.toStdString();
}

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
    for (const char* root : {"Looksmith{desks: [Desk{}]}", "Looksmith{metadata: M{}}"}) {
        const DGTreeRef tree = ruleTree(QString::fromUtf8(root));
        EXPECT_TRUE(DGTree::equal(referencing.unparse(tree), tree)) << root;
    }
}

// A drawing method of canvas1 whose content is the given statements.
QString laMethod(const QString& statements)
{
    return QStringLiteral("Method{interface: MethodInterface{isPrivate: false, isInstance: false, type: TypeNone{}, name: \"drawCanvas1\", "
                          "arguments: [MethodArgument{type: TypeDrawingContext{}, identifier: \"canvas\"}]}, "
                          "implementation: ReplaceCanvasCacheAccess{canvasIdentifier: \"canvas1\", content: %1}}")
        .arg(statements);
}

const char* const kPathRequest = R"x(CanvasCacheRequest{type: TypePath{}, value: Construct{type: TypePath{}}, identifier: "bezierPath"})x";
const char* const kPathReset = R"x(Statement{content: CallMethod{receiver: CanvasCacheAccess{identifier: "bezierPath"}, name: "reset", arguments: []}})x";

TEST_F(DGModuleLooksmithAndroid, CanvasCacheClassHoldsTheRequests)
{
    const ModuleRun run = ModuleRun::everyModule(laConfiguration());
    const auto cached = [](const QString& statements) {
        return QStringLiteral("AddCanvasCache{identifier: \"canvas1\", content: [BlankLine{}, %1]}").arg(laMethod(statements));
    };
    const QString request = QString::fromUtf8(kPathRequest);
    const QString reset = QString::fromUtf8(kPathReset);
    const auto rect = [](const char* name, const char* value = "Construct{type: TypeRectangle{}}") {
        return QStringLiteral("CanvasCacheRequest{type: TypeRectangle{}, value: %2, identifier: \"%1\"}")
            .arg(QString::fromUtf8(name), QString::fromUtf8(value));
    };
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
        {"two requests of one name: two fields", cached(QStringLiteral("[%1, %1, Statement{content: \"x\"}]").arg(rect("r"))),
         "private static class CacheForCanvas1 {\n"
         "    private static RectF r = new RectF();\n"
         "    private static RectF r = new RectF();\n"
         "}\n"
         "\n"
         "public static void drawCanvas1(Canvas canvas) {\n"
         "    x;\n"
         "}\n"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(run.print(ruleTree(c.tree)).toStdString(), std::string(c.printed)) << c.what;
}

TEST_F(DGModuleLooksmithAndroid, CanvasCodeReadsTheCacheWithoutAClass)
{
    // No AddCanvasCache in canvas code: accesses named, requests deleted.
    const ModuleRun canvasCode = ModuleRun::everyModule(laConfiguration(false));
    EXPECT_EQ(canvasCode.print(ruleTree(laMethod(QStringLiteral("[%1, %2]").arg(QString::fromUtf8(kPathRequest), QString::fromUtf8(kPathReset)))))
                  .toStdString(),
              "public static void drawCanvas1(Canvas canvas) {\n"
              "    CacheForCanvas1.bezierPath.reset();\n"
              "}\n");
    // An access outside a drawing method's content is left alone.
    const ModuleRun cache = ModuleRun::withModules({kCanvasCache}, {}, laConfiguration(false));
    const DGTreeRef outside = ruleTree(QStringLiteral("[CanvasCacheAccess{identifier: \"p\"}]"));
    EXPECT_TRUE(DGTree::equal(cache.compose(outside), outside));
}

} // namespace
