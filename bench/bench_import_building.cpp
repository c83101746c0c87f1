// Building imported graphics: 10,000 outlines (recognisable shapes and free
// curves) through createGraphicFromPath and addGraphicToCanvas in one import
// into a canvas of its own, and undoing that "Import" step.
#include "../tests/model/ShapeRecognitionTestSupport.h"

#include "import/DLImporter.h"
#include "model/document/DLDocument.h"
#include "model/document/DLUndoManager.h"
#include "platform/Services.h"

#include <benchmark/benchmark.h>

#include <numbers>
#include <random>
#include <vector>

using platform::BezierPath;
using platform::Point;

namespace {

std::vector<BezierPath> outlines()
{
    // The fixed seed gives both benchmarks the same outlines, so their times belong to the same
    // work. The number and order of draws matter: an extra uniform() call changes every outline
    // after it.
    std::mt19937_64 engine(7);
    const auto uniform = [&](double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(engine); };
    std::vector<BezierPath> paths;
    paths.reserve(10000);
    for (int i = 0; i < 10000; ++i) {
        const Point center{uniform(0, 2000), uniform(0, 2000)};
        const double angle = uniform(0, 2 * std::numbers::pi);
        const double size = uniform(20, 300);
        // The four kinds take turns, 2,500 of each.
        switch (i % 4) {
        case 0:
            paths.push_back(shapetest::roundedRectPath(size, size * 0.6, {0, 0, 0, 0}, angle, center));
            break;
        case 1:
            paths.push_back(shapetest::ellipsePath(center, size, size * uniform(0.3, 1), angle));
            break;
        case 2:
            // The first argument runs from 3 to 9: i = 2 gives 5, i = 6 gives 9 and i = 14 gives
            // 3. As 4 and 7 share no factor, all seven values come up.
            paths.push_back(shapetest::polygonPath(3 + i % 7, size, center, angle));
            break;
        default: {
            BezierPath p = shapetest::ellipsePath(center, size, size * 0.5, angle, 5);
            // Three points are the room a curve element needs, its end point last. Only that last
            // point is shifted, for size 100 by 30 and 20, while the other two stay, so the
            // outline is no longer an ellipse.
            platform::Point moved[3];
            p.elementAtIndex(2, moved);
            moved[2] = GMPointAdd(moved[2], {size * 0.3, size * 0.2});
            p.setAssociatedPoints(moved, 2);
            paths.push_back(p);
            break;
        }
        }
    }
    return paths;
}

class OutlineImporter : public DLImporter {
public:
    OutlineImporter(const std::shared_ptr<DLDocument>& document, const std::vector<BezierPath>& paths)
        : DLImporter("outlines", QStringLiteral("public.svg-image"), document), m_paths(paths)
    {
        setTitle(QStringLiteral("outlines.svg"));
    }
    bool import() override
    {
        for (const BezierPath& path : m_paths)
            addGraphicToCanvas(createGraphicFromPath(path));
        return true;
    }

private:
    // A reference, not a copy: the vector must outlive the importer. Both benchmarks keep it in a
    // local that lives through all iterations.
    const std::vector<BezierPath>& m_paths;
};

// Runs one import of the outlines into a fresh document; answers the document.
std::shared_ptr<DLDocument> importOutlines(const std::vector<BezierPath>& paths)
{
    auto document = DLDocument::document();
    auto importer = std::make_shared<OutlineImporter>(document, paths);
    // The document is handed back as soon as this call returns, so the import has to be finished
    // by then. That is why the benchmarks install the immediate executor before they call this
    // function.
    DLImporter::runImporters({importer}, nullptr, {}, nullptr);
    return document;
}

platform::Services immediateServices()
{
    platform::Services services;
    services.executor = std::make_shared<platform::ImmediateExecutor>();
    return services;
}

void BM_ImportTenThousandOutlines(benchmark::State& state)
{
    // Declared first and so destroyed last: the services stay in place while outlines are imported
    // and documents are released.
    const platform::ServicesScope scope(immediateServices());
    const auto paths = outlines();
    for (auto _ : state) {
        // The time covers making the empty document as well as the import into it.
        auto document = importOutlines(paths);
        benchmark::DoNotOptimize(document.get());
        // Letting go of the document is kept out of the measured time.
        state.PauseTiming();
        document.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ImportTenThousandOutlines)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_UndoTenThousandOutlineImport(benchmark::State& state)
{
    const platform::ServicesScope scope(immediateServices());
    const auto paths = outlines();
    for (auto _ : state) {
        // Undoing uses up the step, so each iteration needs a newly imported document. The clock
        // stands still for that import and for the release, and runs for undo() alone.
        state.PauseTiming();
        auto document = importOutlines(paths);
        if (document->undoManager().undoActionName() != QStringLiteral("Import"))
            state.SkipWithError("the import made no undo step");
        state.ResumeTiming();
        document->undoManager().undo();
        state.PauseTiming();
        document.reset();
        state.ResumeTiming();
    }
}
// The count is fixed because the library otherwise chooses it from the measured time, which leaves
// out the import each iteration has to make first.
BENCHMARK(BM_UndoTenThousandOutlineImport)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
