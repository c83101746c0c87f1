// Saving and opening a document of 100 canvases (10 desks of 10 canvases,
// each canvas holding 100 graphics) as a package, the way the program does:
// archive, atomic write; read, decode, replay as one change.
#include "app/DLAppDelegate.h"
#include "app/DLCanvas.h"
#include "app/DLDesk.h"
#include "app/DLDocument.h"
#include "app/DLFileTypes.h"
#include "model/graphics/DLGraphic.h"
#include "model/graphics/DLGroup.h"
#include "platform/Error.h"
#include "platform/UserDefaults.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

constexpr int kDesks = 10;
constexpr int kCanvasesPerDesk = 10;
constexpr int kGraphicsPerCanvas = 100;

struct Setup {
    QTemporaryDir dir;
    std::shared_ptr<platform::UserDefaults> defaults;
    Setup()
    {
        defaults = std::make_shared<platform::UserDefaults>(dir.filePath(QStringLiteral("defaults.cbor")));
        platform::UserDefaults::setStandardUserDefaults(defaults);
        DLAppDelegate::registerDefaults(*defaults);
    }
};

Setup& setup()
{
    static Setup s;
    return s;
}

std::shared_ptr<DLDocument> makeDocument()
{
    auto document = DLDocument::document();
    std::vector<std::shared_ptr<DLDesk>> desks;
    for (int d = 0; d < kDesks; ++d) {
        auto desk = d == 0 ? document->desks().front() : DLDesk::deskWithDocument(document);
        while (int(desk->canvases().size()) < kCanvasesPerDesk) {
            auto canvas = DLCanvas::canvasWithDesk(desk);
            desk->addCanvas(canvas);
        }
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
    static const QUrl url = [] {
        const QUrl u = QUrl::fromLocalFile(setup().dir.filePath(QStringLiteral("bench.drawlume")));
        platform::Error error;
        if (!makeDocument()->writeToURL(u, kDLDocumentPackageType, &error))
            qFatal("cannot save: %s", qPrintable(error.localizedFailureReason));
        return u;
    }();
    return url;
}

void BM_SaveDocument(benchmark::State& state)
{
    setup();
    auto document = makeDocument();
    const QUrl url = QUrl::fromLocalFile(setup().dir.filePath(QStringLiteral("save.drawlume")));
    for (auto _ : state) {
        platform::Error error;
        if (!document->writeToURL(url, kDLDocumentPackageType, &error))
            state.SkipWithError(qPrintable(error.localizedFailureReason));
    }
    state.counters["archiveBytes"] = double(QFileInfo(url.toLocalFile() + QStringLiteral("/content.dldata")).size());
}
BENCHMARK(BM_SaveDocument)->Unit(benchmark::kMillisecond);

void BM_OpenDocument(benchmark::State& state)
{
    setup();
    const QUrl url = savedURL();
    for (auto _ : state) {
        platform::Error error;
        auto document = DLDocument::documentWithContentsOfURL(url, kDLDocumentPackageType, &error);
        if (!document) {
            state.SkipWithError(qPrintable(error.localizedRecoverySuggestion));
            break;
        }
        document->finishLoading();
        benchmark::DoNotOptimize(document);
    }
}
BENCHMARK(BM_OpenDocument)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
