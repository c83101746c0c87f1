// The style classes' generation: 50 canvases of 100 graphics each and 100
// shared library items, and twice as many canvases, through each style
// class; and the assembly of the files alone, once the per-canvas
// generators have run.
// Goals: 50 canvases within 25 ms, assembly within 2 ms; 100 canvases
// within 2.2 times the time of 50.

#include "support/BenchSupport.h"

#include "codegen/DLCode.h"
#include "codegen/looksmith/DLCodeIOSMonoTouchLooksmith.h"
#include "codegen/looksmith/DLCodeIOSObjectiveCLooksmith.h"
#include "codegen/looksmith/DLCodeLooksmith.h"
#include "codegen/looksmith/DLCodeOSXObjectiveCLooksmith.h"
#include "model/document/DLCanvas.h"
#include "model/document/DLDesk.h"
#include "model/document/DLDocument.h"
#include "model/graphics/DLGroup.h"
#include "model/graphics/DLRoundedRectangle.h"
#include "model/graphics/DLOval.h"
#include "model/library/DLColor.h"
#include "model/library/DLGradient.h"
#include "model/library/DLLibrary.h"
#include "model/library/DLShadow.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>

#include <type_traits>

namespace {

// Builds the document that the benchmarks and the output writer here start from. The colours come
// first because gradients and shadows are made from them. The fill list ends with 80 items, 60
// colours followed by 20 gradients; shadows have a list of their own.
std::shared_ptr<DLDocument> looksmithBenchDocument(int canvases)
{
    auto document = benchsupport::newDocument();
    const auto library = document->library();
    std::vector<std::shared_ptr<DLLibraryItem>> fills;
    // 100 shared items: 60 colours, 20 gradients, 20 shadows.
    std::vector<std::shared_ptr<DLColor>> colors;
    for (int i = 0; i < 60; ++i) {
        auto color = library->addColorWithName(QStringLiteral("color%1").arg(i),
                                               platform::Color::colorWithRed(i / 60.0, 0.5, 1 - i / 60.0));
        color->setUsage(DLLibraryItem::UsageStyleClass);
        colors.push_back(color);
        fills.push_back(color);
    }
    std::vector<std::shared_ptr<DLShadow>> shadows;
    for (int i = 0; i < 20; ++i) {
        // Gradient i takes colours i and i + 20, and shadow i takes colour i + 40, so the indexes
        // cover 0 to 59 and each colour serves exactly one gradient or shadow.
        auto gradient = library->addGradientWithName(QStringLiteral("gradient%1").arg(i), colors[i], colors[i + 20]);
        gradient->setUsage(DLLibraryItem::UsageStyleClass);
        fills.push_back(gradient);
        auto shadow = library->addShadowWithName(QStringLiteral("shadow%1").arg(i), colors[i + 40], 1, 2, 3, 1);
        shadow->setUsage(DLLibraryItem::UsageStyleClass);
        shadows.push_back(shadow);
    }
    // The bracket stays open until the function returns, so it spans all the canvas and graphic
    // edits below; the library items above were added before it.
    DLChangeBracket changes(document);
    const auto desk = document->desks().front();
    for (int c = 0; c < canvases; ++c) {
        std::shared_ptr<DLCanvas> canvas;
        // Canvas 0 is the one the document already has, so the loop adds only canvases − 1 more.
        if (c == 0) {
            canvas = document->allCanvases().front();
        } else {
            canvas = DLCanvas::canvasWithDesk(desk);
            desk->addCanvas(canvas);
        }
        canvas->setName(QStringLiteral("Canvas %1").arg(c));
        canvas->setUsage(c % 5 == 0 ? 3 : 1);
        canvas->setScaling(c % 2);
        for (int i = 0; i < 100; ++i) {
            std::shared_ptr<DLPathGraphic> shape;
            if (i % 2)
                shape = DLGraphic::graphicWithCanvas<DLRectangle>(canvas);
            else
                shape = DLGraphic::graphicWithCanvas<DLOval>(canvas);
            canvas->rootGroup()->addGraphic(shape);
            // Ten columns at a pitch of 20, with sides of 18, leave a gap of 2 between neighbours.
            // The integer division picks the row: graphic 57 gets x 140 and y 100.
            shape->setAnchorX((i % 10) * 20);
            shape->setAnchorY((i / 10) * 20);
            shape->setWidth(18);
            shape->setHeight(18);
            // Adding the canvas index shifts the fills by one item per canvas, so neighbouring
            // canvases differ while each still uses all 80: graphic 79 of canvas 3 takes fill 82 %
            // 80 = 2. Within a canvas the last 20 graphics repeat the fills of the first 20.
            shape->setFill(fills[size_t(i + c) % fills.size()]);
            // Twelve of the 100 graphics (0, 9, up to 99) also get a shadow; on canvas 0, graphic
            // 27 takes shadow 27 % 20 = 7.
            if (i % 9 == 0)
                shape->setFillOuterShadow(shadows[size_t(i + c) % shadows.size()]);
        }
    }
    return document;
}

// A style class of the document, not yet run (the C# class takes no memory
// management).
template <class Generator>
std::shared_ptr<Generator> benchLooksmith(const std::shared_ptr<DLDocument>& document)
{
    // The choice has to be made at compile time: the factories take different argument lists, and
    // a plain if would need both calls to compile for each Generator. The 1 before the last
    // argument is the memory management that the C# factory lacks.
    if constexpr (std::is_same_v<Generator, DLCodeIOSMonoTouchLooksmith>)
        return Generator::looksmithCodeWithIdentifier(QStringLiteral("Looksmith"), QStringLiteral("Bench"),
                                                      QStringLiteral("A"), QStringLiteral("B"), document->desks(),
                                                      document->library(), 100);
    else
        return Generator::looksmithCodeWithIdentifier(QStringLiteral("Looksmith"), QStringLiteral("Bench"),
                                                      QStringLiteral("A"), QStringLiteral("B"), document->desks(),
                                                      document->library(), 1, 100);
}

// Writes every text resource of `code` into `folder`, each file named
// `prefix` and the resource's name.
void writeBenchCodeResources(DLCode& code, const QString& folder, const QString& prefix)
{
    QDir().mkpath(folder);
    for (const auto& [name, contents] : code.resources().entries()) {
        if (contents.type() == platform::Value::Type::Data)
            continue;
        QFile file(folder + QLatin1Char('/') + prefix + name.toString());
        // WriteOnly truncates, so a second run into the same folder replaces files of the same
        // name and leaves the others in place.
        if (file.open(QIODevice::WriteOnly))
            file.write(contents.toString().toUtf8());
    }
}

// DRAWLUME_BENCH_OUTPUT=<folder> keeps, once per run, what the benchmark's
// documents of 5, 50 and 100 canvases generate: the style class of every
// drawing target (the Objective-C ones under each memory management) with
// the identifiers it took, and every target's drawing code of each canvas,
// to compare the generators' output before and after a change.
void writeLooksmithBenchOutputs()
{
    // One flag serves all the benchmark instantiations in the process. The benchmark library may
    // call a function several times while it settles the iteration count, and only the first call
    // with a folder set writes.
    static bool written = false;
    const QByteArray folder = qgetenv("DRAWLUME_BENCH_OUTPUT");
    if (written || folder.isEmpty())
        return;
    written = true;
    const QString root = QString::fromUtf8(folder);
    const quint64 styleClassTargets[] = {1, 2, 4, 64, 128};
    const quint64 drawingTargets[] = {1, 2, 4, 8, 16, 32, 64, 128};
    for (const int canvases : {5, 50, 100}) {
        const auto document = looksmithBenchDocument(canvases);
        document->undoManager().endAutomaticGrouping();
        const QString base = root + QStringLiteral("/%1").arg(canvases);
        for (const quint64 target : styleClassTargets) {
            // Targets 1 and 2 run with memory 0, 1 and 2, the other three with 0 alone: at most
            // nine style classes per document.
            const bool objectiveC = target == 1 || target == 2;
            for (qint64 memory = 0; memory < (objectiveC ? 3 : 1); ++memory) {
                const auto code = DLCodeLooksmith::looksmithCodeWithIdentifier(
                    QStringLiteral("Looksmith"), QStringLiteral("Bench"), QStringLiteral("A"), QStringLiteral("B"),
                    document->desks(), document->library(), target, memory, 100, 120, 0, 1);
                if (!code)
                    continue;
                code->generate();
                const QString folder = base + QStringLiteral("/class-%1-%2").arg(target).arg(memory);
                // This call has to come first, as it creates the folder that identifiers.txt is
                // written into.
                writeBenchCodeResources(*code, folder, {});
                QFile identifiers(folder + QStringLiteral("/identifiers.txt"));
                if (identifiers.open(QIODevice::WriteOnly))
                    identifiers.write(code->allIdentifiers().join(QLatin1Char('\n')).toUtf8());
            }
        }
        // The canvases of a document share one folder per target, so the index in front of each
        // file name keeps them apart, as in canvas-64/12-name. It advances even when a target
        // gives no code, so a number means the same canvas for every target.
        int index = 0;
        for (const auto& canvas : document->allCanvases()) {
            DLCode::Selection selection;
            for (const auto& graphic : canvas->allNonHiddenGraphics())
                selection.insert(graphic);
            for (const quint64 target : drawingTargets) {
                const auto code = DLCode::codeForCanvas(canvas, selection, document->library(), target, 1, 100, 120,
                                                        0, 1, {});
                if (!code)
                    continue;
                code->generate();
                writeBenchCodeResources(*code, base + QStringLiteral("/canvas-%1").arg(target),
                                        QStringLiteral("%1-").arg(index));
            }
            ++index;
        }
    }
}

// Times a style class from creation to finished text. Each iteration makes a new generator over
// the same document, so no generator is reused; building the document and writing the outputs come
// before the loop and are not timed.
template <class Generator>
void BM_LooksmithGeneration(benchmark::State& state)
{
    writeLooksmithBenchOutputs();
    const auto document = looksmithBenchDocument(int(state.range(0)));
    document->undoManager().endAutomaticGrouping();
    qsizetype size = 0;
    for (auto _ : state) {
        auto code = benchLooksmith<Generator>(document);
        code->generate();
        // Reading the main resource back gives DoNotOptimize a result to hold on to. The counter
        // reports the length from the last iteration, in UTF-16 units.
        size = code->resources().value(code->mainResource()).toString().size();
        benchmark::DoNotOptimize(size);
    }
    state.counters["characters"] = double(size);
}
BENCHMARK(BM_LooksmithGeneration<DLCodeOSXObjectiveCLooksmith>)->Arg(50)->Arg(100)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LooksmithGeneration<DLCodeIOSObjectiveCLooksmith>)->Arg(50)->Arg(100)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LooksmithGeneration<DLCodeIOSMonoTouchLooksmith>)->Arg(50)->Arg(100)->Unit(benchmark::kMillisecond);

// The two files from generators that have already run.
template <class Generator>
void BM_LooksmithAssembly(benchmark::State& state)
{
    const auto document = looksmithBenchDocument(int(state.range(0)));
    document->undoManager().endAutomaticGrouping();
    auto code = benchLooksmith<Generator>(document);
    // The per-canvas work is done once here, ahead of the timing; the loop then asks the same
    // object for its files again and again.
    code->generateDrawingMethods();
    for (auto _ : state)
        benchmark::DoNotOptimize(code->sourceCodeResources());
}
BENCHMARK(BM_LooksmithAssembly<DLCodeOSXObjectiveCLooksmith>)->Arg(50)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LooksmithAssembly<DLCodeIOSObjectiveCLooksmith>)->Arg(50)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LooksmithAssembly<DLCodeIOSMonoTouchLooksmith>)->Arg(50)->Unit(benchmark::kMillisecond);

} // namespace
