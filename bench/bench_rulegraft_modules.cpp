// The rule modules' start-up: reading every rule file of the modules (goal:
// below 20 ms, once per process; "coldMs" is the first reading in the
// process, when the node types are made) and, with the files read, a
// processor for the Android Java target loading its modules (goal: below
// 10 ms), and the same for iOS Objective-C and iOS Swift 4 (the same goal).
// Also the path instructions of a 1,000-point Bézier outline
// without autoresizing, composed by the Android Java target's processor
// (goal: below 2 ms). And a canvas of 200 graphics (fills, strokes,
// gradients, groups of ten) exported as a vector drawable, the document's
// processor already made (goal: below 25 ms). And the Android style class
// of a document of 20 canvases of 50 mixed graphics each, every canvas a
// drawing and an image, with every Android module registered (goal: below
// 250 ms). And the Android Java canvas code of a canvas of 200 graphics,
// every module of the target registered, the document's processor already
// made (goal: below 50 ms).
#include "export/DLCanvasExporter.h"
#include "model/document/DLCanvas.h"
#include "model/document/DLDocument.h"
#include "platform/Services.h"
#include "rulegraft/DGModule.h"
#include "rulegraft/DGProcessor.h"
#include "rulegraft/DLCodeRulegraft.h"
#include "rulegraft/core/DGContainers.h"
#include "rulegraft/modules/DGRuleFile.h"

#include "support/BenchSupport.h"

#include <QFile>
#include <QList>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>

namespace {

struct ModulesBenchTexts {
    QStringList paths;
    QStringList texts;
    double bytes = 0;
};

const ModulesBenchTexts& modulesBenchTexts()
{
    static const ModulesBenchTexts texts = [] {
        ModulesBenchTexts t;
        t.paths = DGRuleFile::rulePaths(DGBuiltInModuleList());
        for (const QString& path : t.paths) {
            t.texts.append(DGModule::text(path));
            t.bytes += double(t.texts.back().toUtf8().size());
        }
        return t;
    }();
    return texts;
}

std::size_t modulesBenchParseAll()
{
    const ModulesBenchTexts& t = modulesBenchTexts();
    std::size_t entries = 0;
    for (qsizetype i = 0; i < t.paths.size(); ++i) {
        const auto file = DGRuleFile::parse(t.paths[i], t.texts[i]);
        if (!file->isValid())
            return 0;
        for (DGRulePhase phase : {DGRulePhase::Pruning, DGRulePhase::Composing, DGRulePhase::Unparsing})
            entries += file->entryCount(phase, true, true, true);
    }
    return entries;
}

void BM_ModulesParseEveryRuleFile(benchmark::State& state)
{
    static double coldMs = -1;
    if (coldMs < 0) {
        modulesBenchTexts();
        const auto start = std::chrono::steady_clock::now();
        modulesBenchParseAll();
        coldMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    }
    std::size_t entries = 0;
    for (auto _ : state) {
        entries = modulesBenchParseAll();
        benchmark::DoNotOptimize(entries);
    }
    if (entries == 0)
        state.SkipWithError("a rule file is malformed");
    state.counters["files"] = double(modulesBenchTexts().paths.size());
    state.counters["bytes"] = modulesBenchTexts().bytes;
    state.counters["entries"] = double(entries);
    state.counters["coldMs"] = coldMs;
}
BENCHMARK(BM_ModulesParseEveryRuleFile)->Unit(benchmark::kMillisecond);

void modulesBenchProcessorFor(benchmark::State& state, const DGConfigurationPtr& configuration)
{
    for (const QString& path : modulesBenchTexts().paths)
        DGRuleFile::builtIn(path); // read once, as the first processor does
    std::size_t rules = 0;
    for (auto _ : state) {
        const DGProcessorPtr processor = DGProcessor::processorWithConfiguration(configuration);
        rules = std::size_t(processor->pruningRules().size() + processor->composingRules().size()
                            + processor->unparsingRules().size());
        benchmark::DoNotOptimize(processor.get());
    }
    state.counters["rules"] = double(rules);
    state.counters["modules"] = double(DGModule::modulesForConfiguration(configuration).size());
}

void BM_ModulesProcessorForJavaTarget(benchmark::State& state)
{
    modulesBenchProcessorFor(state, DGConfiguration::configurationForTarget(256));
}
BENCHMARK(BM_ModulesProcessorForJavaTarget)->Unit(benchmark::kMillisecond);

// iOS Objective-C (target 2) as the application configures it.
void BM_ModulesProcessorForObjectiveCTarget(benchmark::State& state)
{
    modulesBenchProcessorFor(state, DGConfiguration::configurationForTarget(2));
}
BENCHMARK(BM_ModulesProcessorForObjectiveCTarget)->Unit(benchmark::kMillisecond);

// iOS Swift (target 128), Swift 4.
void BM_ModulesProcessorForSwiftTarget(benchmark::State& state)
{
    const DGConfigurationPtr configuration = DGConfiguration::configurationForTarget(128);
    configuration->setLanguageVersion(40000);
    modulesBenchProcessorFor(state, configuration);
}
BENCHMARK(BM_ModulesProcessorForSwiftTarget)->Unit(benchmark::kMillisecond);

// A closed contour of `count` points on a circle, as the conversion gives
// it without autoresizing: of every three points one is a corner, one has
// both handles and one only its exiting handle.
DGTreeRef modulesBenchBezierRequest(std::size_t count)
{
    const DGTreeClass* pointClass = DGNode_classForType(u"PathPointWithAutoresizing");
    const DGTreeClass* enteringClass = DGNode_classForType(u"EnteringHandleWithAutoresizing");
    const DGTreeClass* exitingClass = DGNode_classForType(u"ExitingHandleWithAutoresizing");
    auto pointNode = [](const DGTreeClass* nodeClass, double x, double y) -> DGTreeRef {
        return DGNode::createWithChildren(nodeClass, {{"x", DGNumber::createWithReal(x)},
                                                      {"y", DGNumber::createWithReal(y)},
                                                      {"autoresizing", DGNullTree()}});
    };
    QList<DGTreeRef> points;
    for (std::size_t i = 0; i < count; ++i) {
        const double angle = double(i) * 2 * M_PI / double(count);
        const double x = 500 + 400 * std::cos(angle);
        const double y = 500 + 400 * std::sin(angle);
        if (i % 3 == 1)
            points.append(pointNode(enteringClass, x - 3, y + 2));
        points.append(pointNode(pointClass, x, y));
        if (i % 3 != 0)
            points.append(pointNode(exitingClass, x + 3, y - 2));
    }
    const DGTreeRef subpath = DGNode::createWithChildren(u"BezierSubpath", {{"identifier", DGConvertToTree(QStringLiteral("shape"))},
                                                                            {"points", DGSequence::createWithChildren(points)},
                                                                            {"isClosed", DGBooleanWithBool(true)}});
    const DGTreeRef bezier = DGNode::createWithChildren(u"BezierPath", {{"subpaths", DGSequence::createWithChildren({subpath})}});
    return DGNode::createWithChildren(u"BuildBezierPath", {{"identifier", DGConvertToTree(QStringLiteral("shapePath"))},
                                                           {"bezier", bezier}});
}

void BM_ModulesPathInstructions(benchmark::State& state)
{
    const std::size_t count = std::size_t(state.range(0));
    const DGProcessorPtr processor = DGProcessor::processorWithConfiguration(DGConfiguration::configurationForTarget(256));
    const DGTreeRef request = modulesBenchBezierRequest(count);
    std::size_t instructions = 0;
    for (auto _ : state) {
        const DGTreeRef composed = processor->composingRewriter()->transformTree(request);
        // [declaration, [contour's instructions]]
        const DGRef<DGSequence> top = composed ? composed->asSequence() : DGRef<DGSequence>();
        const DGTree* contours = top && top->count() > 1 ? top->at(1) : nullptr;
        const DGTree* contour = contours ? contours->asSequence()->at(0) : nullptr;
        instructions = contour ? contour->asSequence()->count() : 0;
        benchmark::DoNotOptimize(composed.get());
    }
    // A move, one segment per point (the closing one included) and the close.
    if (instructions != count + 2)
        state.SkipWithError("the contour did not become its instructions");
    state.counters["instructions"] = double(instructions);
}
BENCHMARK(BM_ModulesPathInstructions)->Arg(1000)->Unit(benchmark::kMillisecond);

// The exporter's whole road for one canvas: the canvas's tree, the
// drawable rules, the XML printed. The first export makes the document's
// processor, which later exports reuse; it runs before the timing.
void BM_ModulesVectorDrawableExport(benchmark::State& state)
{
    // Each run also posts its hand-over to the main thread's queue; run
    // here, between iterations, it releases what it holds.
    const auto executor = std::make_shared<platform::ManualExecutor>();
    const platform::ServicesScope services(platform::Services{.executor = executor});
    const benchsupport::MixedCanvas m = benchsupport::mixedCanvas(int(state.range(0)));
    const auto exporter = DLCanvasExporterVectorDrawables::exporterWithSuffix(QString(), 1, 0);
    const QString name = exporter->filenameForCanvasName(m.canvas->name());
    std::size_t bytes = exporter->resourcesForCanvas(*m.canvas, nullptr, platform::ValueDictionary())[name].size();
    for (auto _ : state) {
        const DLExportedResources resources = exporter->resourcesForCanvas(*m.canvas, nullptr, platform::ValueDictionary());
        const auto file = resources.find(name);
        bytes = file == resources.end() ? 0 : std::size_t(file->second.size());
        benchmark::DoNotOptimize(bytes);
        state.PauseTiming();
        executor->runPending();
        state.ResumeTiming();
    }
    if (bytes == 0)
        state.SkipWithError("no drawable was written");
    state.counters["bytes"] = double(bytes);
}
// The engine works on threads of its own: the CPU column counts the whole
// process, the time column is wall time.
BENCHMARK(BM_ModulesVectorDrawableExport)->Arg(200)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);

// DRAWLUME_BENCH_OUTPUT=<prefix> keeps the text of the last generation as
// <prefix><name>, to compare the generated code before and after a change.
void writeBenchOutput(const QString& name, const QString& text)
{
    const QByteArray prefix = qgetenv("DRAWLUME_BENCH_OUTPUT");
    if (prefix.isEmpty())
        return;
    QFile file(QString::fromUtf8(prefix) + name);
    if (file.open(QIODevice::WriteOnly))
        file.write(text.toUtf8());
}

// Times `generate` (it answers how many characters it wrote) after one
// untimed generation, which makes the processor the timed ones reuse; the
// work the engine queues on the executor runs outside the timing.
template <typename Generate>
void timeGenerations(benchmark::State& state, platform::ManualExecutor& executor, Generate generate,
                     const char* nothingWritten)
{
    std::size_t characters = generate();
    executor.runPending();
    for (auto _ : state) {
        characters = generate();
        benchmark::DoNotOptimize(characters);
        state.PauseTiming();
        executor.runPending();
        state.ResumeTiming();
    }
    if (characters == 0)
        state.SkipWithError(nothingWritten);
    state.counters["characters"] = double(characters);
}

// The application's whole road for the Android style class: the document's
// tree, every rule module the Android Java target loads, the Java file
// printed. The first generation makes the processor, which later ones
// reuse; it runs before the timing.
void BM_ModulesAndroidLooksmithClass(benchmark::State& state)
{
    const auto executor = std::make_shared<platform::ManualExecutor>();
    const platform::ServicesScope services(platform::Services{.executor = executor});
    const std::shared_ptr<DLDocument> document = benchsupport::mixedDocument(int(state.range(0)), int(state.range(1)), 3);
    document->setOperatingSystem(DLDocument::TargetAndroidJava);
    const auto generate = [&] {
        const auto code = DLCodeRulegraft::looksmithForDocument(document);
        if (!code)
            return std::size_t(0);
        const QString text = code->resources().value(platform::Value(code->mainResource())).toString();
        writeBenchOutput(QStringLiteral("looksmith-android.java"), text);
        return std::size_t(text.size());
    };
    timeGenerations(state, *executor, generate, "no style class was written");
}
BENCHMARK(BM_ModulesAndroidLooksmithClass)->Args({20, 50})->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);

// The code panel's road for one Android canvas: the canvas's tree through
// every module of Android Java, printed as "Code.java". The first
// generation makes the document's processor, which later ones reuse; it
// runs before the timing.
void BM_ModulesAndroidCanvasCode(benchmark::State& state)
{
    const auto executor = std::make_shared<platform::ManualExecutor>();
    const platform::ServicesScope services(platform::Services{.executor = executor});
    const benchsupport::MixedCanvas m = benchsupport::mixedCanvas(int(state.range(0)));
    m.document->setOperatingSystem(DLDocument::TargetAndroidJava);
    auto generate = [&] {
        const auto generator = DLCodeRulegraft::codeForCanvas(m.canvas);
        if (!generator)
            return std::size_t(0);
        generator->generate();
        const QString text = generator->resources().value(platform::Value(QStringLiteral("Code.java"))).toString();
        writeBenchOutput(QStringLiteral("canvas-android.java"), text);
        return std::size_t(text.size());
    };
    timeGenerations(state, *executor, generate, "no Code.java was written");
}
BENCHMARK(BM_ModulesAndroidCanvasCode)->Arg(200)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);

} // namespace
