// The Android style class as the rule engine writes it from hand-made
// Looksmith trees, compiled by javac against the Android stand-ins (one
// javac run for all the files): package lines with empty parts or none,
// header comments whose author or company hold "*/" or a line break, the
// global cache, the resizing sections of a class whose only scalable canvas
// is a symbol, and a canvas's cache class read by its drawing method. Then
// resizingBehaviorApply as generated, run on the stand-ins' RectF in one
// virtual machine.

#include "CodeCheck.h"

#include "rulegraft/DGConfiguration.h"
#include "rulegraft/DGModule.h"
#include "rulegraft/DGProcessor.h"
#include "rulegraft/DGResult.h"
#include "rulegraft/modules/DGRuleFile.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

using namespace codecheck;

namespace {

// What other modules will write in the class: the library's "testContent"
// stands for hand-composed class content; the bitmap helper a class of the
// name alone; the desk sections and the other helpers nothing.
const char* const kAndroidLooksmithNeighbours = R"x(
composing map:
- LooksmithLibraryImplementation{library: LooksmithLibrary{testContent: $content}} -> $content
- LooksmithLibraryImplementation{} -> Discard
- LooksmithDesksSection{} -> Discard
- ImageClass{searchTree: Contains(TypeDrawlumeBitmap{}, 1)} -> [NewLine{}, "class DrawlumeBitmap {}", NewLine{}]
- ImageClass{} -> Discard
- ColorClass{} -> Discard
- GradientClass{} -> Discard
- LinearGradientClass{} -> Discard
- RadialGradientClass{} -> Discard
- ShadowClass{} -> Discard
)x";

class AndroidLooksmithNeighbours : public DGModule {
public:
    AndroidLooksmithNeighbours()
        : m_file(DGRuleFile::parse(QStringLiteral("AndroidLooksmithNeighbours.rules"), QString::fromUtf8(kAndroidLooksmithNeighbours)))
    {
        EXPECT_TRUE(m_file->isValid()) << m_file->error().toStdString();
    }
    QString name() const override { return QStringLiteral("Android Looksmith check: neighbours"); }
    bool shouldLoad() const override { return true; }
    DGModuleMap composingMap() const override { return m_file->map(DGRulePhase::Composing); }

private:
    std::shared_ptr<const DGRuleFile> m_file;
};

QString alQuoted(const QString& text)
{
    QString escaped = text;
    escaped.replace(u'\\', QStringLiteral("\\\\")).replace(u'"', QStringLiteral("\\\"")).replace(u'\n', QStringLiteral("\\n"));
    return u'"' + escaped + u'"';
}

struct AlFixture {
    const char* name;
    const char* identifier;
    const char* package;
    const char* author;
    const char* company;
    const char* content;
    const char* requirements;
    const char* desks;
};

// The one source file of a whole generation of the fixture's tree, its
// name in `fileName`.
QString alGenerate(const AlFixture& f, QString* fileName = nullptr)
{
    const DGConfigurationPtr configuration = DGConfiguration::configurationForTarget(256);
    configuration->setIsLooksmithClass(true);
    configuration->setLooksmithIdentifier(QString::fromUtf8(f.identifier));
    configuration->setUserLocale(QLocale::c());
    DGModuleSet modules = DGModule::modulesForConfiguration(configuration);
    modules.push_back(std::make_shared<AndroidLooksmithNeighbours>());
    const DGProcessorPtr processor = DGProcessor::processorWithModules(configuration, modules);
    const QString tree = QStringLiteral("Looksmith{metadata: LooksmithMetadata{package: %1, author: %2, company: %3, "
                                        "date: Date{UNIX: 1772627400}, app: \"Drawlume\", version: \"1.0\", website: \"https://example.org\"}, "
                                        "library: LooksmithLibrary{testContent: %4}, desks: %5, requirements: %6}")
                             .arg(alQuoted(QString::fromUtf8(f.package)), alQuoted(QString::fromUtf8(f.author)),
                                  alQuoted(QString::fromUtf8(f.company)), QString::fromUtf8(f.content), QString::fromUtf8(f.desks),
                                  QString::fromUtf8(f.requirements));
    const auto file = DGRuleFile::parse(QStringLiteral("tree"), QStringLiteral("composing cleanup:\n") + tree + u'\n');
    EXPECT_TRUE(file->isValid()) << file->error().toStdString();
    const DGPatternList trees = file->cleanup(DGRulePhase::Composing);
    if (trees.isEmpty())
        return {};
    const DGResultPtr result = processor->synchronouslyProcessObject(DGProcessorObject(trees.front()));
    if (!result || result->sources().size() != 1)
        return {};
    if (fileName)
        *fileName = result->sources().front().name();
    return result->sources().front().string().value_or(QString());
}

#define AL_PATH_METHOD                                                                                                        \
    R"x(AddCanvasCache{identifier: "wave", content: [BlankLine{}, Method{interface: MethodInterface{isPrivate: false, isInstance: false, type: TypeNone{}, name: "drawWave", arguments: [MethodArgument{type: TypeDrawingContext{}, identifier: "canvas"}, MethodArgument{type: TypeRectangle{}, identifier: "targetFrame"}, MethodArgument{type: TypeResizingBehavior{insideClass: true}, identifier: "resizing"}]}, implementation: ReplaceCanvasCacheAccess{canvasIdentifier: "wave", content: [CanvasCacheRequest{type: TypeRectangle{}, value: Construct{type: TypeRectangle{}}, identifier: "resizedFrame"}, Statement{content: CallMethod{receiver: Looksmith{}, name: "resizingBehaviorApply", arguments: ["resizing", "targetFrame", "targetFrame", CanvasCacheAccess{identifier: "resizedFrame"}]}}, CanvasCacheRequest{type: TypePath{}, value: Construct{type: TypePath{}}, identifier: "bezierPath"}, Statement{content: CallMethod{receiver: CanvasCacheAccess{identifier: "bezierPath"}, name: "reset", arguments: []}}]}}, BlankLine{}, Method{interface: MethodInterface{isPrivate: true, isInstance: false, type: TypeNone{}, name: "drawSymbol", arguments: [MethodArgument{type: TypeDrawingContext{}, identifier: "canvas"}]}, implementation: ReplaceCanvasCacheAccess{canvasIdentifier: "symbol", content: [Statement{content: CallMethod{receiver: Looksmith{}, name: "drawWave", arguments: ["canvas", Construct{type: TypeRectangle{}}, ResizingBehaviorStretch{}]}}]}}]})x"

constexpr const char* kAlNoRequirements = "LooksmithRequirements{resizingBehaviorEnum: false, usedImages: []}";
constexpr const char* kAlOneDesk = R"x([Desk{name: "D", canvases: [Canvas{identifier: "c", isScalable: false}]}])x";

const AlFixture kAlFixtures[] = {
    {"full", "Shapes", "com.example.shapes", "Ann", "Shop", "[" AL_PATH_METHOD "]",
     R"x(LooksmithRequirements{resizingBehaviorEnum: true, usedImages: [LibraryImage{identifier: "logo"}, LibraryImage{identifier: "wave"}]})x",
     R"x([Desk{name: "D", canvases: [Canvas{identifier: "wave", isScalable: true, graphics: [AndroidBlendMode{humanName: "Multiply"}, AndroidBlendMode{humanName: "Screen"}]}]}, Desk{name: "E", canvases: [Canvas{identifier: "other", graphics: [AndroidBlendMode{humanName: "Multiply"}, AndroidBlendMode{humanName: "Normal"}]}]}])x"},
    // No package: no package line, the file in java/ itself; no author or company.
    {"noPackage", "DLNoPackage", "", "", "", "[]", kAlNoRequirements, kAlOneDesk},
    // Empty parts left out; "*/" and a line break in the comment's texts.
    {"emptyParts", "Shapes", ".com..example.parts.", "A */ B", "C*/\nD", "[]", kAlNoRequirements, kAlOneDesk},
    // Only a symbol is scalable: the drawing method's ResizingBehavior
    // parameter needs the enum all the same.
    {"scalableSymbol", "Shapes", "com.example.symbol", "Ann", "", "[" AL_PATH_METHOD "]", kAlNoRequirements,
     R"x([Desk{name: "D", canvases: [Canvas{identifier: "symbol", isScalable: false}, Canvas{identifier: "wave", isScalable: true}]}])x"},
    // Nothing used: no global cache, no resizing sections.
    {"bare", "Bare", "com.example.bare", "Ann", "Shop", "[]", kAlNoRequirements, "[]"},
};

TEST(AndroidLooksmithCheck, GeneratedClassesCompile)
{
    const QString missing = javaToolsMissing();
    DL_REQUIRE_TOOL(missing.isEmpty(), missing.toStdString());
    Batch batch;
    batch.label = QStringLiteral("Android style classes");
    for (const AlFixture& f : kAlFixtures) {
        QString fileName;
        Unit unit;
        unit.name = QString::fromUtf8(f.name);
        unit.text = alGenerate(f, &fileName);
        unit.javaForm = JavaForm::File;
        ASSERT_FALSE(unit.text.isEmpty()) << f.name;
        batch.units.push_back(unit);
    }
    // The files the fixtures are about, as they stand.
    EXPECT_FALSE(batch.units[1].text.contains(u"package")) << batch.units[1].text.toStdString();
    EXPECT_TRUE(batch.units[2].text.startsWith(u"package com.example.parts;\n")) << batch.units[2].text.toStdString();
    EXPECT_TRUE(batch.units[3].text.contains(u"public enum ResizingBehavior")) << batch.units[3].text.toStdString();
    EXPECT_FALSE(batch.units[4].text.contains(u"GlobalCache")) << batch.units[4].text.toStdString();
    const Diagnostics diagnostics = checkJava({batch});
    EXPECT_TRUE(diagnostics.empty()) << describe(diagnostics).toStdString();
}

TEST(AndroidLooksmithCheck, ResizingBehaviorApplyPlacesTheRectangle)
{
    const QString missing = javaRunToolsMissing();
    DL_REQUIRE_TOOL(missing.isEmpty(), missing.toStdString());
    const AlFixture run = {"run", "DLLooksmithResizingRun", "", "", "", "[]",
                           "LooksmithRequirements{resizingBehaviorEnum: true, usedImages: []}", "[]"};
    QString fileName;
    QString source = alGenerate(run, &fileName);
    EXPECT_EQ(fileName, QStringLiteral("java/DLLooksmithResizingRun.java"));
    const QString opening = QStringLiteral("public class DLLooksmithResizingRun {\n");
    ASSERT_TRUE(source.contains(opening)) << source.toStdString();
    // A main method of the test's own, placed in the generated class.
    source.replace(opening, opening + QStringLiteral(R"java(
    static String edges(RectF r) { return r.left + " " + r.top + " " + r.right + " " + r.bottom; }
    static void show(String label, ResizingBehavior behavior, RectF rect, RectF target) {
        RectF result = new RectF(-1, -1, -1, -1);
        resizingBehaviorApply(behavior, rect, target, result);
        System.out.println(label + " " + behavior + ": " + edges(result));
    }
    public static void main(String[] arguments) {
        RectF rect = new RectF(0, 0, 100, 50);
        RectF target = new RectF(0, 0, 200, 200);
        RectF same = new RectF(10, 20, 110, 70);
        RectF flipped = new RectF(100, 50, 0, 0);
        for (ResizingBehavior behavior : ResizingBehavior.values()) {
            show("into", behavior, rect, target);
            show("same", behavior, same, new RectF(same));
            show("null", behavior, same, null);
        }
        show("flipped", ResizingBehavior.AspectFit, flipped, target);
    }
)java"));
    QStringList output;
    const QString failure = runJavaProgram(QStringLiteral("android looksmith resizing"), source, &output);
    ASSERT_TRUE(failure.isEmpty()) << failure.toStdString() << "\n" << source.toStdString();
    const QStringList expected = {
        "into AspectFit: 0.0 50.0 200.0 150.0",
        "same AspectFit: 10.0 20.0 110.0 70.0",
        "null AspectFit: 10.0 20.0 110.0 70.0",
        "into AspectFill: -100.0 0.0 300.0 200.0",
        "same AspectFill: 10.0 20.0 110.0 70.0",
        "null AspectFill: 10.0 20.0 110.0 70.0",
        "into Stretch: 0.0 0.0 200.0 200.0",
        "same Stretch: 10.0 20.0 110.0 70.0",
        "null Stretch: 10.0 20.0 110.0 70.0",
        "into Center: 50.0 75.0 150.0 125.0",
        "same Center: 10.0 20.0 110.0 70.0",
        "null Center: 10.0 20.0 110.0 70.0",
        // Negative sizes scale as their positive ones.
        "flipped AspectFit: 0.0 50.0 200.0 150.0",
    };
    EXPECT_EQ(output, expected) << source.toStdString();
}

} // namespace
