// Opening documents with one very large piece of content, the way the
// headless program opens a file (read, decode, finish loading, which builds
// the document's renderer and its drawing programs): a text graphic whose
// text is 10 MB at a font size of 1e6, the same text used a hundred times
// (the text of 81 graphics, the names of 14 of them, the suffix of both
// canvases' image exports, the project, author and company), and a Bézier
// graphic of 1,000,000 points, each on a canvas that a symbol on a second
// canvas shows (so the renderer compiles its program). All must cost time
// and memory linear in their size; the text used a hundred times costs its
// size once. The peak
// resident size of the process is reported with each run ("peakRSS_MB");
// run one benchmark per process (--benchmark_filter) to read it alone.
// Building the documents takes minutes: with DRAWLUME_LARGE_CONTENT_DIR set,
// they are kept in that folder and reused by later runs.
#include "model/document/DLCanvas.h"
#include "model/document/DLCanvasExporterProtocol.h"
#include "model/document/DLDocument.h"
#include "model/document/DLFileTypes.h"
#include "model/graphics/DLBezier.h"
#include "model/graphics/DLGroup.h"
#include "model/graphics/DLRoundedRectangle.h"
#include "model/graphics/DLSymbol.h"
#include "model/document/DLDesk.h"
#include "model/library/DLFont.h"
#include "model/library/DLLibrary.h"
#include "platform/BezierPath.h"
#include "platform/Error.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>

#include "support/BenchSupport.h"

namespace {

constexpr qsizetype kTextBytes = 10 * 1000 * 1000;
constexpr int kPathPoints = 1000 * 1000;

const QTemporaryDir& largeContentDir()
{
    static const QTemporaryDir dir;
    return dir;
}

double peakResidentMegabytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024.0;  // kilobytes on Linux
}

// Builds and saves the document in a child process, so what building costs
// never shows in the peak resident size of the opening measured here.
QUrl saveDocumentMadeBy(std::shared_ptr<DLDocument> (*make)(), const char* name)
{
    const QString keptIn = qEnvironmentVariable("DRAWLUME_LARGE_CONTENT_DIR");
    const QString path = keptIn.isEmpty() ? largeContentDir().filePath(QString::fromLatin1(name))
                                          : QDir(keptIn).filePath(QString::fromLatin1(name));
    const QUrl url = QUrl::fromLocalFile(path);
    if (!keptIn.isEmpty() && QFileInfo::exists(path))
        return url;
    const pid_t child = fork();
    if (child == 0) {
        platform::Error error;
        const bool saved = make()->writeToURL(url, kDLDocumentPackageType, &error);
        if (!saved)
            fprintf(stderr, "cannot save: %s\n", qPrintable(error.localizedFailureReason));
        _exit(saved ? 0 : 1);
    }
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        qFatal("cannot make the document %s", name);
    return url;
}

// A symbol of the canvas on a new canvas of its desk.
void showAsSymbol(const std::shared_ptr<DLCanvas>& canvas)
{
    auto other = canvas->desk()->addCanvasWithSize({400, 300}, {2000, 0});
    auto symbol = DLGraphic::graphicWithCanvas<DLSymbol>(other);
    symbol->setWidth(200);
    symbol->setHeight(150);
    symbol->setSymbolProviderID(canvas->symbolProviderID());
    other->rootGroup()->addGraphic(symbol);
}

// Ten megabytes of words, with line breaks now and then.
QString largeText()
{
    const QString words = QStringLiteral("Lorem ipsum dolor sit amet, consectetur adipiscing elit. ");
    QString text;
    text.reserve(kTextBytes + words.size());
    int line = 0;
    while (text.size() < kTextBytes) {
        text += words;
        if (++line % 20 == 0)
            text += QLatin1Char('\n');
    }
    text.truncate(kTextBytes);
    return text;
}

std::shared_ptr<DLDocument> makeTextDocument()
{
    auto document = DLDocument::document();
    document->finishLoading();
    auto canvas = document->allCanvases().front();
    auto label = DLGraphic::graphicWithCanvas<DLRectangle>(canvas);
    label->setWidth(300);
    label->setHeight(200);
    label->setText(largeText());
    label->setFontSize(1e6);
    canvas->rootGroup()->addGraphic(label);
    showAsSymbol(canvas);
    return document;
}

// Exports of the canvas under the suffix.
void setExportSuffix(const std::shared_ptr<DLCanvas>& canvas, const QString& suffix)
{
    DLCanvas::ExporterSet exporters;
    for (const auto& exporter : canvas->exporters())
        exporters.insert(exporter->exporterByChangingSuffix(suffix));
    canvas->setExporters(exporters);
}

std::shared_ptr<DLDocument> makeHundredUsesDocument()
{
    auto document = DLDocument::document();
    document->finishLoading();
    auto canvas = document->allCanvases().front();
    const QString text = largeText();
    for (int i = 0; i < 81; ++i) {
        auto label = DLGraphic::graphicWithCanvas<DLRectangle>(canvas);
        label->setAnchorX(40 * (i % 9));
        label->setAnchorY(30 * (i / 9));
        label->setWidth(36);
        label->setHeight(26);
        label->setText(text);
        if (i < 14)
            label->setName(text);
        canvas->rootGroup()->addGraphic(label);
    }
    showAsSymbol(canvas);
    for (const auto& each : document->allCanvases())
        setExportSuffix(each, text);
    document->setProjectName(text);
    document->setAuthorName(text);
    document->setCompanyName(text);
    return document;
}

std::shared_ptr<DLDocument> makePathDocument()
{
    auto document = DLDocument::document();
    document->finishLoading();
    auto canvas = document->allCanvases().front();
    platform::BezierPath polygon;
    for (int i = 0; i < kPathPoints; ++i) {
        // A wavy ring, so no two neighbouring points coincide.
        const double a = 2 * M_PI * i / kPathPoints;
        const double r = 300 + 20 * std::sin(a * 5000);
        const platform::Point p{400 + r * std::cos(a), 400 + r * std::sin(a)};
        if (i == 0)
            polygon.moveToPoint(p);
        else
            polygon.lineToPoint(p);
    }
    polygon.closePath();
    auto bezier = DLBezier::bezierWithBezierPath(polygon, canvas);
    canvas->rootGroup()->addGraphic(bezier);
    showAsSymbol(canvas);
    return document;
}

void openDocument(benchmark::State& state, const QUrl& url)
{
    // The font catalogue is read once per process (the application does it
    // at launch); it is no part of opening a document of any size.
    benchmark::DoNotOptimize(DLFont::defaultFont());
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
    state.counters["peakRSS_MB"] = peakResidentMegabytes();
}

void BM_OpenTenMegabyteText(benchmark::State& state)
{
    benchsupport::useTemporaryUserDefaults();
    const QUrl url = saveDocumentMadeBy(makeTextDocument, "text.drawlume");
    openDocument(state, url);
}
BENCHMARK(BM_OpenTenMegabyteText)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_OpenTenMegabyteTextUsedAHundredTimes(benchmark::State& state)
{
    benchsupport::useTemporaryUserDefaults();
    const QUrl url = saveDocumentMadeBy(makeHundredUsesDocument, "text-100.drawlume");
    openDocument(state, url);
}
BENCHMARK(BM_OpenTenMegabyteTextUsedAHundredTimes)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_OpenMillionPointPath(benchmark::State& state)
{
    benchsupport::useTemporaryUserDefaults();
    const QUrl url = saveDocumentMadeBy(makePathDocument, "path.drawlume");
    openDocument(state, url);
}
BENCHMARK(BM_OpenMillionPointPath)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
