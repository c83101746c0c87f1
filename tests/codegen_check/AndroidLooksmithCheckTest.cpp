// The Android style class as the rule engine writes it from hand-made
// Looksmith trees, compiled by javac against the Android stand-ins (one
// javac run for all the files): package lines with empty parts or none,
// header comments whose author or company hold "*/" or a line break, the
// global cache, the resizing sections of a class whose only scalable canvas
// is a symbol, and a canvas's cache class read by its drawing method. Then
// resizingBehaviorApply as generated, run on the stand-ins' RectF in one
// virtual machine. Classes with library images (read through a resource
// class the test writes), desk sections and image methods, hand-made and
// from the check's fixtures, compiled in the same javac run; the image
// methods run on the stand-ins' Bitmap and Canvas. The generated bitmap
// helper class run in one virtual machine.

#include "CheckFixtures.h"
#include "CodeCheck.h"
#include "EngineFixtures.h"

#include "app/AppTestSupport.h"
#include "export/DLCanvasExporter.h"
#include "model/document/DLCanvas.h"
#include "model/document/DLDocument.h"
#include "model/library/DLImage.h"
#include "model/graphics/DLGroup.h"
#include "model/graphics/DLOval.h"
#include "model/graphics/DLRoundedRectangle.h"
#include "model/library/DLColor.h"
#include "model/library/DLLibrary.h"
#include "model/library/DLShadow.h"

#include "rulegraft/DGConfiguration.h"
#include "rulegraft/DGModule.h"
#include "rulegraft/DGProcessor.h"
#include "rulegraft/DGResult.h"
#include "rulegraft/modules/DGRuleFile.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>

#include <cstring>
#include <iostream>

using namespace codecheck;

namespace {

// What other modules will write in the class: the library's "testContent"
// stands for hand-composed class content; the desks of fixtures about
// other sections ("TestDesk") are hidden from the desk sections; the
// colour and shadow helpers nothing unless kept (the bitmap helper is the
// images module's own, the gradient classes are the generated ones).
const char* const kAndroidLooksmithNeighbours = R"x(
composing map:
- LooksmithLibrary{testContent: $content} -> TestLibraryContent{content: $content}
- LooksmithLibraryImplementation{library: TestLibraryContent{content: $content}} -> $content
- TestDesk{name: $name, canvases: $canvases:Optional} -> HiddenDesk{canvases: $canvases}
- LooksmithCanvasesSection{desk: HiddenDesk{}} -> Discard
)x";
const char* const kAndroidLooksmithHelperDiscards = R"x(- ColorClass{} -> Discard
- ShadowClass{} -> Discard
)x";

class AndroidLooksmithNeighbours : public DGModule {
public:
    explicit AndroidLooksmithNeighbours(bool keepHelperClasses = false)
        : m_file(DGRuleFile::parse(QStringLiteral("AndroidLooksmithNeighbours.rules"),
                                   QString::fromUtf8(kAndroidLooksmithNeighbours) +
                                       (keepHelperClasses ? QString() : QString::fromUtf8(kAndroidLooksmithHelperDiscards))))
    {
        EXPECT_TRUE(m_file->isValid()) << m_file->error().toStdString();
    }
    QString name() const override { return QStringLiteral("Android Looksmith check: neighbours"); }
    bool shouldLoad() const override { return true; }
    DGModuleMap composingMap() const override { return m_file->map(DGRulePhase::Composing); }
    DGModuleMap unparsingMap() const override { return m_file->map(DGRulePhase::Unparsing); }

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
    const char* library = nullptr;  // a whole LooksmithLibrary; none: the content's
    bool keepHelperClasses = false;  // the colour and shadow helpers written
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
    modules.push_back(std::make_shared<AndroidLooksmithNeighbours>(f.keepHelperClasses));
    const DGProcessorPtr processor = DGProcessor::processorWithModules(configuration, modules);
    const QString tree = QStringLiteral("Looksmith{metadata: LooksmithMetadata{package: %1, author: %2, company: %3, "
                                        "date: Date{UNIX: 1772627400}, app: \"Drawlume\", version: \"1.0\", website: \"https://example.org\"}, "
                                        "library: %4, desks: %5, requirements: %6}")
                             .arg(alQuoted(QString::fromUtf8(f.package)), alQuoted(QString::fromUtf8(f.author)),
                                  alQuoted(QString::fromUtf8(f.company)),
                                  f.library ? QString::fromUtf8(f.library)
                                            : QStringLiteral("LooksmithLibrary{testContent: %1}").arg(QString::fromUtf8(f.content)),
                                  QString::fromUtf8(f.desks), QString::fromUtf8(f.requirements));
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

// A drawing method that fills with a cached linear and a cached radial
// shader of a gradient it is given.
#define AL_GRADIENT_METHOD                                                                                                    \
    R"x(AddCanvasCache{identifier: "sky", content: [BlankLine{}, Method{interface: MethodInterface{isPrivate: false, isInstance: false, type: TypeNone{}, name: "drawSky", arguments: [MethodArgument{type: TypeDrawingContext{}, identifier: "canvas"}, MethodArgument{type: TypeGradient{}, identifier: "gradient"}]}, implementation: ReplaceCanvasCacheAccess{canvasIdentifier: "sky", content: [CanvasCacheRequest{type: TypeDrawlumeLinearGradient{}, value: Construct{type: TypeDrawlumeLinearGradient{}}, identifier: "skyLinear"}, CanvasCacheRequest{type: TypeDrawlumeRadialGradient{}, value: Construct{type: TypeDrawlumeRadialGradient{}}, identifier: "skyRadial"}, CanvasCacheRequest{type: TypePaint{}, value: Construct{type: TypePaint{}}, identifier: "skyPaint"}, Statement{content: CallMethod{receiver: CanvasCacheAccess{identifier: "skyPaint"}, name: "setShader", arguments: [CallMethod{receiver: CanvasCacheAccess{identifier: "skyLinear"}, name: "get", arguments: ["gradient", 0, 0, 10, 10]}]}}, Statement{content: CallMethod{receiver: CanvasCacheAccess{identifier: "skyPaint"}, name: "setShader", arguments: [CallMethod{receiver: CanvasCacheAccess{identifier: "skyRadial"}, name: "get", arguments: ["gradient", 0, 0, 1, 5, 5, 10]}]}}]}}]})x"

constexpr const char* kAlNoRequirements = "LooksmithRequirements{resizingBehaviorEnum: false, usedImages: []}";
constexpr const char* kAlOneDesk = R"x([TestDesk{name: "D", canvases: [Canvas{identifier: "c", isScalable: false}]}])x";

const AlFixture kAlFixtures[] = {
    {"full", "Shapes", "com.example.shapes", "Ann", "Shop", "[" AL_PATH_METHOD "]",
     R"x(LooksmithRequirements{resizingBehaviorEnum: true, usedImages: [LibraryImage{identifier: "logo"}, LibraryImage{identifier: "wave"}]})x",
     R"x([TestDesk{name: "D", canvases: [Canvas{identifier: "wave", isScalable: true, graphics: [AndroidBlendMode{humanName: "Multiply"}, AndroidBlendMode{humanName: "Screen"}]}]}, TestDesk{name: "E", canvases: [Canvas{identifier: "other", graphics: [AndroidBlendMode{humanName: "Multiply"}, AndroidBlendMode{humanName: "Normal"}]}]}])x"},
    // No package: no package line, the file in java/ itself; no author or company.
    {"noPackage", "DLNoPackage", "", "", "", "[]", kAlNoRequirements, kAlOneDesk},
    // Empty parts left out; "*/" and a line break in the comment's texts.
    {"emptyParts", "Shapes", ".com..example.parts.", "A */ B", "C*/\nD", "[]", kAlNoRequirements, kAlOneDesk},
    // Only a symbol is scalable: the drawing method's ResizingBehavior
    // parameter needs the enum all the same.
    {"scalableSymbol", "Shapes", "com.example.symbol", "Ann", "", "[" AL_PATH_METHOD "]", kAlNoRequirements,
     R"x([TestDesk{name: "D", canvases: [Canvas{identifier: "symbol", isScalable: false}, Canvas{identifier: "wave", isScalable: true}]}])x"},
    // Nothing used: no global cache, no resizing sections.
    {"bare", "Bare", "com.example.bare", "Ann", "Shop", "[]", kAlNoRequirements, "[]"},
    // Gradient fills: the three generated gradient classes after the style
    // class, with the platform types they use imported.
    {"gradients", "Gradients", "com.example.gradients", "Ann", "", "[" AL_GRADIENT_METHOD "]", kAlNoRequirements, kAlOneDesk},
};

// The documents of the check's fixtures need the application's defaults.
class AndroidLooksmithCheck : public DocumentTest {
protected:
    // The classes with library images, desk sections and image methods, and
    // the resource classes they read, added to the batch.
    static void addSectionUnits(Batch& batch);
};

TEST_F(AndroidLooksmithCheck, GeneratedClassesCompile)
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
    for (const char* helper : {"\nclass DrawlumeGradient {", "\nclass DrawlumeLinearGradient {", "\nclass DrawlumeRadialGradient {"})
        EXPECT_EQ(batch.units[5].text.count(QString::fromUtf8(helper)), 1) << helper << "\n" << batch.units[5].text.toStdString();
    addSectionUnits(batch);
    const Diagnostics diagnostics = checkJava({batch});
    EXPECT_TRUE(diagnostics.empty()) << describe(diagnostics).toStdString();
}

TEST_F(AndroidLooksmithCheck, ResizingBehaviorApplyPlacesTheRectangle)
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


// ---- library images, canvas sections and image methods --------------------------------

// The resource class an Android build makes for the class's package: one
// drawable id per image, by drawable name.
Unit alResourceClass(const QString& package, const QStringList& drawables)
{
    QString text = package.isEmpty() ? QString() : QStringLiteral("package %1;\n\n").arg(package);
    text += QStringLiteral("public class R {\n    public static final class drawable {\n");
    int id = 0x7f010000;
    for (const QString& drawable : drawables)
        text += QStringLiteral("        public static final int %1 = %2;\n").arg(drawable).arg(id++);
    text += QStringLiteral("    }\n}\n");
    Unit unit;
    unit.name = QStringLiteral("R (%1)").arg(package);
    unit.text = text;
    unit.javaForm = JavaForm::File;
    return unit;
}

// A canvas of the class as the conversion gives it, without graphics but a
// probe statement of the test's own.
QString alCanvas(const char* identifier, const char* size, bool hasTextOrImage, const char* arguments, const char* probe)
{
    return QStringLiteral("Canvas{identifier: \"%1\", usedAsDrawing: true, usedAsImage: true, isPrivate: false, isScalable: false, "
                          "hasTextOrImage: %2, locals: LocalItems{}, image: ImageOptions{size: %3}, "
                          "graphics: [CommentedSection{title: \"Probe\", content: Statement{content: \"%4\"}}]%5}")
        .arg(QString::fromUtf8(identifier), hasTextOrImage ? QStringLiteral("true") : QStringLiteral("false"), QString::fromUtf8(size),
             QString::fromUtf8(probe), arguments ? QStringLiteral(", arguments: ") + QString::fromUtf8(arguments) : QString());
}

#define AL_FRAME "CanvasParameter{identifier: \"frame\", type: TypeRectangle{}, value: Rectangle{x: 0, y: 0, width: 80, height: 60}, isRootFrame: true}"
#define AL_WIDTH "CanvasParameter{identifier: \"width\", type: TypeNumber{}, value: 10, isRootFrame: false}"
#define AL_LABEL "CanvasParameter{identifier: \"label\", type: TypeString{}, value: String{content: \"OK\"}, isRootFrame: false}"

// Canvases of every kind of image method, each drawing a probe the run
// defines; without probes a statement any drawing method compiles.
QString alImageDesks(bool probes)
{
    const auto probe = [probes](const char* call) { return probes ? call : "canvas.getWidth()"; };
    return QStringLiteral("[Desk{name: \"Images\", canvases: [%1, %2]}, Desk{name: \"Parameters\", canvases: [%3, %4, %5]}]")
        .arg(alCanvas("canvas1", "Size{width: 240, height: 120}", false, nullptr, probe("probe(canvas)")),
             alCanvas("withText", "Size{width: 100, height: 50}", true, nullptr, probe("probeContext(canvas, context)")),
             alCanvas("framed", "Size{width: 80, height: 60}", false, "[" AL_FRAME ", " AL_WIDTH "]", probe("probeFrame(canvas, frame, width)")),
             alCanvas("frameLater", "Size{width: 90, height: 40}", false, "[" AL_WIDTH ", " AL_FRAME "]", probe("probeFrame(canvas, frame, width)")),
             alCanvas("plain", "Size{width: 70, height: 30}", false, "[" AL_WIDTH ", " AL_LABEL "]", probe("probeLabel(canvas, width, label)")));
}

const char* const kAlImagesLibrary =
    R"x(LooksmithLibrary{images: [LibraryImage{identifier: "logo", name: "Logo", isLocal: false, extension: "png"}, )x"
    R"x(LibraryImage{identifier: "myImage", name: "My Image", isLocal: false, extension: "png"}]})x";

// Whole generations of a fixture document's style class for Android Java,
// every registered module and the neighbours' stand-ins.
enginefixtures::DocumentGeneration alGenerateDocument(const std::shared_ptr<DLDocument>& document)
{
    const DGConfigurationPtr configuration = DGConfiguration::configurationForDocument(*document);
    configuration->setIsLooksmithClass(true);
    DGModuleSet modules = DGModule::modulesForConfiguration(configuration);
    modules.push_back(std::make_shared<AndroidLooksmithNeighbours>());
    return enginefixtures::generateDocument(DGProcessor::processorWithModules(configuration, modules), document);
}

// Shapes that draw nothing: no fill, stroke or text; one with only the
// shadows of a fill it lacks, one rotated, one in a group. Their sections
// must still print whole and compile.
void alAddShapesWithoutPaint(CheckDocument& d)
{
    auto ink = d.library->addColorWithName(QStringLiteral("ink"), platform::Color::colorWithWhite(0.2));
    auto drop = d.library->addShadowWithName(QStringLiteral("drop"), ink, 2, 3, 4, 1);
    const auto add = [&d](const std::shared_ptr<DLRectangularGraphic>& shape, const char* name, const std::shared_ptr<DLGroup>& group) {
        shape->setName(QString::fromLatin1(name));
        shape->setAnchorX(10);
        shape->setAnchorY(10);
        shape->setWidth(20);
        shape->setHeight(10);
        (group ? group : d.canvas->rootGroup())->addGraphic(shape);
    };
    const auto unpainted = [&d](const auto& shape) {
        shape->setFill(d.library->nullItem());
        shape->setStrokeColor(d.library->nullItem());
        return shape;
    };
    add(unpainted(DLGraphic::graphicWithCanvas<DLRectangle>(d.canvas)), "empty", nullptr);
    auto shadowOnly = unpainted(DLGraphic::graphicWithCanvas<DLOval>(d.canvas));
    shadowOnly->setFillOuterShadow(drop);
    shadowOnly->setFillInnerShadow(drop);
    add(shadowOnly, "shadowOnly", nullptr);
    auto turned = unpainted(DLGraphic::graphicWithCanvas<DLRectangle>(d.canvas));
    add(turned, "turned", nullptr);
    turned->setRotation(30);
    auto group = DLGroup::groupWithCanvas(d.canvas);
    group->setName(QStringLiteral("holder"));
    d.canvas->rootGroup()->addGraphic(group);
    add(unpainted(DLGraphic::graphicWithCanvas<DLRectangle>(d.canvas)), "inside", group);
}

void AndroidLooksmithCheck::addSectionUnits(Batch& batch)
{
    // Hand-made: library images (one of a mixed-case name) and canvases of
    // every kind of image method.
    const QByteArray desks = alImageDesks(false).toUtf8();
    AlFixture images = {"images", "Images", "com.example.images", "Ann", "Shop", "[]", kAlNoRequirements, desks.constData(), kAlImagesLibrary};
    Unit unit;
    unit.name = QStringLiteral("images");
    unit.text = alGenerate(images);
    unit.javaForm = JavaForm::File;
    ASSERT_FALSE(unit.text.isEmpty());
    EXPECT_TRUE(unit.text.contains(u"R.drawable.myimage")) << unit.text.toStdString();
    batch.units.push_back(unit);
    batch.units.push_back(alResourceClass(QStringLiteral("com.example.images"), {QStringLiteral("logo"), QStringLiteral("myimage")}));

    // The check's fixtures as the application converts them, their canvas a
    // drawing and an image, set to scale where the fixture resizes; the
    // symbol fixture's layers and blend modes, through the style class's
    // global cache.
    const struct {
        const char* name;
        bool scales;
    } fixtures[] = {{"emptyCanvas", false}, {"parameterKinds", false}, {"resizingForm", true}, {"resizingWithParameters", true}, {"symbol", false},
                   // Image fills of a bitmap library image (drawable resources).
                   {"runImages", false}, {"imageFills", false},
                   // A library colour, gradient, shadow and image shared by canvases.
                   {"sharedItems", false},
                   // Fills, shadows and stroke colours made by expressions,
                   // chosen by conditions or missing; shapes that draw nothing.
                   {"madeItemBindings", false}, {"conditionalBindings", false}, {"shapesWithoutPaint", true}};
    static const CheckFixture shapesWithoutPaint{"shapesWithoutPaint", alAddShapesWithoutPaint, {}, {}, true};
    for (const auto& [name, scales] : fixtures) {
        const CheckFixture* fixture = nullptr;
        for (const auto* list : {&checkFixtures(), &runCheckFixtures()})
            for (const CheckFixture& f : *list)
                if (std::strcmp(f.name, name) == 0)
                    fixture = &f;
        if (std::strcmp(name, shapesWithoutPaint.name) == 0)
            fixture = &shapesWithoutPaint;
        ASSERT_TRUE(fixture) << name;
        const CheckDocument d = checkDocument(newDocument(), *fixture, false);
        d.document->setOperatingSystem(DLDocument::TargetAndroidJava);
        const QString package = QStringLiteral("com.example.%1").arg(QString::fromUtf8(name).toLower());
        d.document->setPackageName(package);
        d.document->setLooksmithName(QStringLiteral("Looksmith"));
        d.canvas->setUsage(3);
        d.canvas->setScaling(scales ? 1 : 0);
        testsupport::LogCapture log;
        const enginefixtures::DocumentGeneration generation = alGenerateDocument(d.document);
        ASSERT_EQ(generation.files.size(), 1u) << name;
        Unit classUnit;
        classUnit.name = QString::fromUtf8(name);
        classUnit.text = generation.files.front().second;
        if (qEnvironmentVariableIsSet("DL_SHOW_ANDROID_CODE"))
            std::cout << "==== " << name << "\n" << classUnit.text.toStdString();
        const QStringList& unprinted = generation.unprinted;
        EXPECT_TRUE(unprinted.isEmpty()) << name << ": no loaded module prints " << unprinted.join(u' ').toStdString() << "\n"
                                         << classUnit.text.toStdString();
        classUnit.javaForm = JavaForm::File;
        // One shadowed image fill: its warning, once, in place of the shadow.
        if (std::strcmp(name, "imageFills") == 0)
            EXPECT_EQ(classUnit.text.count(u"// Warning: Shadow of image is not supported\n"), 1) << classUnit.text.toStdString();
        EXPECT_TRUE(classUnit.text.contains(u"public static Bitmap imageOfCanvas1(")) << name << "\n" << classUnit.text.toStdString();
        batch.units.push_back(classUnit);
        QStringList drawables;
        for (const auto& image : d.library->images())
            drawables << DLCanvasExporterVectorDrawables::drawablesIdentifierFromString(image->identifier());
        batch.units.push_back(alResourceClass(package, drawables));
    }
}

TEST_F(AndroidLooksmithCheck, ImageMethodsMakeTheirBitmaps)
{
    const QString missing = javaRunToolsMissing();
    DL_REQUIRE_TOOL(missing.isEmpty(), missing.toStdString());
    const QByteArray desks = alImageDesks(true).toUtf8();
    const AlFixture run = {"run", "DLLooksmithImagesRun", "", "", "", "[]", kAlNoRequirements, desks.constData()};
    QString source = alGenerate(run);
    const QString opening = QStringLiteral("public class DLLooksmithImagesRun {\n");
    ASSERT_TRUE(source.contains(opening)) << source.toStdString();
    // The probes the canvases draw and a main method of the test's own,
    // placed in the generated class.
    source.replace(opening, opening + QStringLiteral(R"java(
    static final Context theContext = new Context() {};
    static String size(Canvas canvas) { return canvas.getWidth() + "x" + canvas.getHeight(); }
    static String size(Bitmap bitmap) { return bitmap.getWidth() + "x" + bitmap.getHeight() + " " + bitmap.getConfig(); }
    static void probe(Canvas canvas) { System.out.println("draw " + size(canvas)); }
    static void probeContext(Canvas canvas, Context context) { System.out.println("draw " + size(canvas) + " context " + (context == theContext)); }
    static void probeFrame(Canvas canvas, RectF frame, float width) {
        System.out.println("draw " + size(canvas) + " frame " + frame.left + " " + frame.top + " " + frame.right + " " + frame.bottom + " width " + width);
    }
    static void probeLabel(Canvas canvas, float width, String label) { System.out.println("draw " + size(canvas) + " " + width + " " + label); }
    public static void main(String[] arguments) {
        Bitmap first = imageOfCanvas1();
        System.out.println("canvas1 " + size(first) + " kept " + (first == imageOfCanvas1()));
        Bitmap text = imageOfWithText(theContext);
        System.out.println("withText " + size(text) + " kept " + (text == imageOfWithText(theContext)));
        Bitmap framed = imageOfFramed(new PointF(50, 30), 2);
        System.out.println("framed " + size(framed) + " new " + (framed != imageOfFramed(new PointF(50, 30), 2)));
        System.out.println("frameLater " + size(imageOfFrameLater(3, new PointF(50, 30))));
        Bitmap plain = imageOfPlain(4, "OK");
        System.out.println("plain " + size(plain) + " new " + (plain != imageOfPlain(4, "OK")));
    }
)java"));
    QStringList output;
    const QString failure = runJavaProgram(QStringLiteral("android looksmith images"), source, &output);
    ASSERT_TRUE(failure.isEmpty()) << failure.toStdString() << "\n" << source.toStdString();
    const QStringList expected = {
        // Drawn once, kept.
        "draw 240x120",
        "canvas1 240x120 ARGB_8888 kept true",
        "draw 100x50 context true",
        "withText 100x50 ARGB_8888 kept true",
        // The image size makes the bitmap and the frame; every call draws anew.
        "draw 50x30 frame 0.0 0.0 50.0 30.0 width 2.0",
        "draw 50x30 frame 0.0 0.0 50.0 30.0 width 2.0",
        "framed 50x30 ARGB_8888 new true",
        // A frame that is not first: the canvas's own size, the frame of the image size.
        "draw 90x40 frame 0.0 0.0 50.0 30.0 width 3.0",
        "frameLater 90x40 ARGB_8888",
        "draw 70x30 4.0 OK",
        "draw 70x30 4.0 OK",
        "plain 70x30 ARGB_8888 new true",
    };
    EXPECT_EQ(output, expected) << source.toStdString();
}

// A PNG of the size, in one colour.
QByteArray alPNG(int width, int height)
{
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(qRgba(200, 40, 30, 255));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// The bitmap helper class as generated, run on the stand-ins, whose
// BitmapFactory reads the drawable files of a resource class the test
// writes (from the density folder the device would choose, scaled to the
// display's density) and counts its decodes: the helper decodes once per
// context and resource, again for another resource, another context or a
// cleared reference; a given bitmap forgets the resource source. Its
// bounds start at (0, 0) and take the bitmap's size.
TEST_F(AndroidLooksmithCheck, BitmapHelperDecodesOnlyWhenTheSourceChanges)
{
    const QString missing = javaRunToolsMissing();
    DL_REQUIRE_TOOL(missing.isEmpty(), missing.toStdString());
    // A shadow and a dash-effect object too: the bitmap's helper class comes
    // between theirs.
    AlFixture run = {"run", "DLLooksmithBitmapRun", "", "", "",
                     R"x([DeclareClassProperty{type: TypeShadow{}, identifier: "shade", value: Construct{type: TypeShadow{}}}, )x"
                     R"x(DeclareClassProperty{type: TypeDrawlumeDashPathEffect{}, identifier: "dash", value: Construct{type: TypeDrawlumeDashPathEffect{}}}])x",
                     R"x(LooksmithRequirements{resizingBehaviorEnum: false, usedImages: [LibraryImage{identifier: "logo"}, LibraryImage{identifier: "wave"}]})x",
                     "[]"};
    run.keepHelperClasses = true;
    QString source = alGenerate(run);
    EXPECT_EQ(source.count(u"class DrawlumeBitmap {"), 1) << source.toStdString();
    EXPECT_FALSE(source.contains(u"private class DrawlumeBitmap")) << source.toStdString();
    const qsizetype shadow = source.indexOf(u"\nclass DrawlumeShadow {"), bitmap = source.indexOf(u"\nclass DrawlumeBitmap {"),
                    dash = source.indexOf(u"\nclass DrawlumeDashPathEffect {");
    EXPECT_TRUE(shadow >= 0 && shadow < bitmap && bitmap < dash) << source.toStdString();
    // Nothing without bitmap objects.
    const AlFixture bare = {"bare", "Bare", "", "", "", "[]", kAlNoRequirements, "[]"};
    EXPECT_FALSE(alGenerate(bare).contains(u"DrawlumeBitmap"));
    const QString opening = QStringLiteral("public class DLLooksmithBitmapRun {\n");
    ASSERT_TRUE(source.contains(opening)) << source.toStdString();
    source.replace(opening, opening + QStringLiteral(R"java(
    static int decodes = 0;
    // The decodes since the last step.
    static int decoded() {
        int made = android.graphics.StandInCounts.decodes() - decodes;
        decodes = android.graphics.StandInCounts.decodes();
        return made;
    }
    static void show(String label, boolean value) { System.out.println(label + " " + value + " decoded " + decoded()); }
    static String edges(android.graphics.RectF r) { return r.left + " " + r.top + " " + r.right + " " + r.bottom; }
    public static void main(String[] arguments) throws Exception {
        android.graphics.StandInDrawables.add(R.drawable.class, arguments[0]);
        android.content.Context one = new android.content.Context() {};
        android.content.Context two = new android.content.Context() {};
        DrawlumeBitmap b = new DrawlumeBitmap();
        show("nothing before get", b.getShader() == null && b.getBounds() == null);
        show("returns itself", b.get(one, R.drawable.logo) == b);
        android.graphics.BitmapShader first = b.getShader();
        System.out.println("bounds " + edges(b.getBounds()));
        b.get(one, R.drawable.logo);
        show("same source reused", b.getShader() == first);
        b.get(one, R.drawable.wave);
        android.graphics.BitmapShader second = b.getShader();
        show("another resource", second != first);
        System.out.println("bounds " + edges(b.getBounds()));
        b.get(two, R.drawable.wave);
        android.graphics.BitmapShader third = b.getShader();
        show("another context", third != second);
        java.lang.reflect.Field context = DrawlumeBitmap.class.getDeclaredField("context");
        context.setAccessible(true);
        ((java.lang.ref.WeakReference<?>) context.get(b)).clear();
        b.get(two, R.drawable.wave);
        show("a cleared reference", b.getShader() != third);
        android.graphics.Bitmap given = android.graphics.Bitmap.createBitmap(3, 2, android.graphics.Bitmap.Config.ARGB_8888);
        show("given returns itself", b.get(given) == b);
        android.graphics.BitmapShader fifth = b.getShader();
        android.graphics.RectF bounds = b.getBounds();
        System.out.println("bounds " + edges(bounds));
        b.get(given);
        show("the held bitmap changes nothing", b.getShader() == fifth && b.getBounds() == bounds);
        java.lang.reflect.Field resource = DrawlumeBitmap.class.getDeclaredField("resource");
        resource.setAccessible(true);
        show("source forgotten", context.get(b) == null && resource.getInt(b) == 0);
        b.get(two, R.drawable.wave);
        show("then the old source", b.getShader() != fifth);
        b.get(android.graphics.Bitmap.createBitmap(5, 4, android.graphics.Bitmap.Config.ARGB_8888));
        System.out.println("another bitmap " + edges(b.getBounds()));
        // Other densities read the folder the device would choose, scaled
        // to the density: the logo has only the baseline's, the wave the
        // extra-high density's too.
        Object[][] densities = {{2f, R.drawable.logo}, {2f, R.drawable.wave}, {3f, R.drawable.wave}, {1.5f, R.drawable.wave}};
        for (Object[] density : densities) {
            android.content.Context dense = new android.content.Context() {};
            dense.getResources().getDisplayMetrics().density = (Float) density[0];
            b.get(dense, (Integer) density[1]);
            System.out.println("density " + density[0] + " " + edges(b.getBounds()) + " decoded " + decoded());
        }
        show("one object per image", GlobalCache.logo != GlobalCache.wave);
    }
)java"));
    const std::vector<std::pair<QString, QString>> files = {
        {QStringLiteral("DLLooksmithBitmapRun.java"), source},
        {QStringLiteral("R.java"), alResourceClass(QString(), {QStringLiteral("logo"), QStringLiteral("wave")}).text}};
    const std::vector<std::pair<QString, QByteArray>> images = {{QStringLiteral("res/drawable-mdpi/logo.png"), alPNG(4, 3)},
                                                                {QStringLiteral("res/drawable-mdpi/wave.png"), alPNG(7, 2)},
                                                                {QStringLiteral("res/drawable-xhdpi/wave.png"), alPNG(13, 5)}};
    QStringList output;
    const QString failure =
        runJavaFiles(QStringLiteral("android bitmap helper"), files, QStringLiteral("DLLooksmithBitmapRun"), &output, nullptr, images);
    ASSERT_TRUE(failure.isEmpty()) << failure.toStdString() << "\n" << source.toStdString();
    const QStringList expected = {
        "nothing before get true decoded 0",
        "returns itself true decoded 1",
        "bounds 0.0 0.0 4.0 3.0",
        "same source reused true decoded 0",
        "another resource true decoded 1",
        "bounds 0.0 0.0 7.0 2.0",
        "another context true decoded 1",
        "a cleared reference true decoded 1",
        "given returns itself true decoded 0",
        "bounds 0.0 0.0 3.0 2.0",
        "the held bitmap changes nothing true decoded 0",
        "source forgotten true decoded 0",
        "then the old source true decoded 1",
        "another bitmap 0.0 0.0 5.0 4.0",
        // Scaled up from the baseline; as written; scaled up from the
        // nearest below; scaled down from the nearer above.
        "density 2.0 0.0 0.0 8.0 6.0 decoded 1",
        "density 2.0 0.0 0.0 13.0 5.0 decoded 1",
        "density 3.0 0.0 0.0 20.0 8.0 decoded 1",
        "density 1.5 0.0 0.0 10.0 4.0 decoded 1",
        "one object per image true decoded 0",
    };
    EXPECT_EQ(output, expected) << source.toStdString();
}

} // namespace
