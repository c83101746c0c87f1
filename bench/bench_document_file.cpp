// Saving and opening a document of 100 canvases (10 desks of 10 canvases,
// each canvas holding 100 graphics) as a package, the way the program does:
// archive, atomic write; read, decode, replay as one change.
#include "model/document/DLCanvas.h"
#include "model/document/DLDesk.h"
#include "model/document/DLDocument.h"
#include "model/document/DLFileTypes.h"
#include "model/graphics/DLGraphic.h"
#include "model/graphics/DLGroup.h"
#include "platform/Error.h"

#include <QFileInfo>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include "support/BenchSupport.h"

namespace {

constexpr int kDesks = 10;
constexpr int kCanvasesPerDesk = 10;
constexpr int kGraphicsPerCanvas = 100;

// Where the saved documents go.
const QTemporaryDir& workDir()
{
    // Made on first use and shared by both benchmarks; QTemporaryDir removes the folder with its
    // contents when the program exits.
    static const QTemporaryDir dir;
    return dir;
}

std::shared_ptr<DLDocument> makeDocument()
{
    auto document = DLDocument::document();
    std::vector<std::shared_ptr<DLDesk>> desks;
    for (int d = 0; d < kDesks; ++d) {
        // The first pass reuses the desk the new document already has, so `desks()` must not be
        // empty here.
        auto desk = d == 0 ? document->desks().front() : DLDesk::deskWithDocument(document);
        // Counts the canvases the desk already holds: one that starts with 1 gets 9 more, one that
        // starts empty gets 10.
        while (int(desk->canvases().size()) < kCanvasesPerDesk) {
            auto canvas = DLCanvas::canvasWithDesk(desk);
            desk->addCanvas(canvas);
        }
        // A separate pass, so canvases the desk came with are filled too; `g` is the insertion
        // index, which puts each graphic after the last.
        for (const auto& canvas : desk->canvases())
            for (int g = 0; g < kGraphicsPerCanvas; ++g)
                canvas->rootGroup()->addShapeOrGroup(std::make_shared<DLGraphic>(), g);
        desks.push_back(desk);
    }
    document->setDesks(desks);
    document->finishLoading();
    return document;
}

const QUrl& savedURL()
{
    // The library may call a benchmark function several times while it settles the iteration
    // count; the static keeps the document from being built and saved again each time.
    static const QUrl url = [] {
        const QUrl u = QUrl::fromLocalFile(workDir().filePath(QStringLiteral("bench.drawlume")));
        platform::Error error;
        if (!makeDocument()->writeToURL(u, kDLDocumentPackageType, &error))
            qFatal("cannot save: %s", qPrintable(error.localizedFailureReason));
        return u;
    }();
    return url;
}

void BM_SaveDocument(benchmark::State& state)
{
    benchsupport::useTemporaryUserDefaults();
    auto document = makeDocument();
    // A different name from the one in `savedURL`, so saving never replaces the file that opening
    // reads. Passes after the first write over an existing package.
    const QUrl url = QUrl::fromLocalFile(workDir().filePath(QStringLiteral("save.drawlume")));
    for (auto _ : state) {
        platform::Error error;
        if (!document->writeToURL(url, kDLDocumentPackageType, &error))
            state.SkipWithError(qPrintable(error.localizedFailureReason));
    }
    // The package is a folder, so the size is taken from the archive inside it, after timing has
    // ended.
    state.counters["archiveBytes"] = double(QFileInfo(url.toLocalFile() + QStringLiteral("/content.dldata")).size());
}
BENCHMARK(BM_SaveDocument)->Unit(benchmark::kMillisecond);

void BM_OpenDocument(benchmark::State& state)
{
    benchsupport::useTemporaryUserDefaults();
    // Fetched before the loop, so building and saving the file stay out of the time.
    const QUrl url = savedURL();
    for (auto _ : state) {
        platform::Error error;
        auto document = DLDocument::documentWithContentsOfURL(url, kDLDocumentPackageType, &error);
        if (!document) {
            state.SkipWithError(qPrintable(error.localizedRecoverySuggestion));
            break;
        }
        // Part of the measured time, as is letting go of `document` at the end of each pass.
        document->finishLoading();
        benchmark::DoNotOptimize(document);
    }
}
BENCHMARK(BM_OpenDocument)->Unit(benchmark::kMillisecond);

} // namespace
