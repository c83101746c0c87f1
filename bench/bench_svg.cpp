// SVG reading: path data and whole files; importing a file into a document.
#include "import/DLSVGImporter.h"
#include "import/SVGImporter.h"
#include "import/SVGPathParser.h"
#include "codegen/targets/DLCodeSVG.h"
#include "model/document/DLCanvas.h"
#include "model/document/DLDocument.h"
#include "model/document/DLFileTypes.h"
#include "model/graphics/DLGroup.h"
#include "model/library/DLFont.h"
#include "platform/Error.h"

#include "support/ImportBenchSupport.h"

#include <benchmark/benchmark.h>

#include <QFile>
#include <QString>

#include <cstdlib>

namespace {

// Path data of `commands` commands mixing every kind, relative and absolute.
QString svgBenchPathData(int commands)
{
    static const char* const kCommands[] = {"L 10.5 20.25", "l -3 4", "H 100", "v -7.5", "C 1 2 3 4 5 6",
                                            "s 1 2 3 4", "Q 10 20 30 40", "t 5 5", "A 5 7 30 0 1 40 50", "Z",
                                            "m 1 1"};
    QString text = QStringLiteral("M 0 0");
    text.reserve(commands * 14);
    for (int i = 1; i < commands; ++i) {
        text += u' ';
        text += QLatin1StringView(kCommands[i % 11]);
    }
    return text;
}

// A file of about 5 MB and 20,000 elements: groups of rectangles, circles,
// polygons and long paths under transforms, with a style sheet.
QByteArray svgBenchFile()
{
    QByteArray file = "<?xml version=\"1.0\"?>\n<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"2000\" "
                      "height=\"2000\" viewBox=\"0 0 1000 1000\">\n<style>.a{fill:#336699} rect.b{stroke:red}</style>\n";
    int elements = 2;
    int group = 0;
    while (elements < 20000) {
        file += "<g id=\"g" + QByteArray::number(group) + "\" transform=\"translate(" + QByteArray::number(group % 50)
                + " " + QByteArray::number(group % 37) + ")\" opacity=\"0.9\">\n";
        ++elements;
        for (int i = 0; i < 9 && elements < 20000; ++i, ++elements) {
            const QByteArray n = QByteArray::number(i * 7 + group);
            switch (i % 4) {
            case 0:
                file += "  <rect class=\"a b\" x=\"" + n + "\" y=\"5\" width=\"40\" height=\"20\" rx=\"3\"/>\n";
                break;
            case 1:
                file += "  <circle cx=\"" + n + "\" cy=\"50\" r=\"12.5\" style=\"fill:blue;stroke:none\"/>\n";
                break;
            case 2:
                file += "  <polygon points=\"0,0 " + n + ",10 20,30 40,50 60,70 80,90 100,110\"/>\n";
                break;
            default: {
                QByteArray d = "M" + n + " 0";
                while (d.size() < 1000)
                    d += " c1.5,2.25 3.75,-4.5 6,3 l12.5-7.25 q4 4 8 0 h-3.5 v2";
                file += "  <path id=\"p" + n + "\" d=\"" + d + " z\"/>\n";
            }
            }
        }
        file += "</g>\n";
        ++group;
    }
    file += "</svg>\n";
    // With DRAWLUME_SVG_BENCH_FILE set, the file is also written there
    // (bench/svg_vs_rsvg.py times rsvg-convert on it).
    if (const char* path = std::getenv("DRAWLUME_SVG_BENCH_FILE")) {
        QFile out(QString::fromLocal8Bit(path));
        if (out.open(QIODevice::WriteOnly | QIODevice::Truncate))
            out.write(file);
    }
    return file;
}

// DRAWLUME_BENCH_OUTPUT=<prefix> keeps what the last import made, to compare
// before and after a change: the document's archive and the canvas's SVG code.
void saveImportedDocument(const std::shared_ptr<DLCanvas>& canvas)
{
    const QByteArray prefix = qgetenv("DRAWLUME_BENCH_OUTPUT");
    const auto document = canvas->document();
    if (prefix.isEmpty() || !document)
        return;
    platform::Error error;
    QFile archive(QString::fromUtf8(prefix) + QStringLiteral(".dlvd"));
    if (archive.open(QIODevice::WriteOnly | QIODevice::Truncate))
        archive.write(document->dataOfType(kDLDocumentFlatType, &error));
    auto code = DLCodeSVG::codeForCanvas(canvas, {}, document->library());
    code->generate();
    QFile svg(QString::fromUtf8(prefix) + QStringLiteral(".svg"));
    if (svg.open(QIODevice::WriteOnly | QIODevice::Truncate))
        svg.write(code->resources().value(platform::Value(code->mainResource())).toString().toUtf8());
}

} // namespace

// A fresh parser for each parse: its path's memory is new each time.
static void BM_SVGPathParserMillionCommands(benchmark::State& state)
{
    const QString data = svgBenchPathData(1000000);
    for (auto _ : state) {
        SVGPathParser parser;
        const auto* path = parser.parseString(data);
        if (!path)
            state.SkipWithError("path data did not parse");
        benchmark::DoNotOptimize(path);
    }
}
BENCHMARK(BM_SVGPathParserMillionCommands)->Unit(benchmark::kMillisecond);

// One parser reads every path of a file, so after its first path it builds
// into memory it already holds.
static void BM_SVGPathParserMillionCommandsReused(benchmark::State& state)
{
    const QString data = svgBenchPathData(1000000);
    SVGPathParser parser;
    parser.parseString(data);
    for (auto _ : state) {
        const auto* path = parser.parseString(data);
        if (!path)
            state.SkipWithError("path data did not parse");
        benchmark::DoNotOptimize(path);
    }
}
BENCHMARK(BM_SVGPathParserMillionCommandsReused)->Unit(benchmark::kMillisecond);

static void BM_SVGImporterFiveMegabyteFile(benchmark::State& state)
{
    const QByteArray file = svgBenchFile();
    size_t entries = 0;
    for (auto _ : state) {
        SVGImporter reader;
        const auto list = reader.parseXMLData(file);
        if (!list)
            state.SkipWithError("the file did not read");
        entries = list ? list->size() : 0;
        benchmark::DoNotOptimize(list);
    }
    state.counters["bytes"] = double(file.size());
    state.counters["entries"] = double(entries);
}
BENCHMARK(BM_SVGImporterFiveMegabyteFile)->Unit(benchmark::kMillisecond);

// The whole import of that file into a new canvas of a new document: the
// read, every group, shape and Bézier, the colour and gradient items.
static void BM_SVGImportFiveMegabyteFileIntoADocument(benchmark::State& state)
{
    // The font catalogue is read once per process (the application does it
    // at launch); it is no part of importing a file.
    benchmark::DoNotOptimize(DLFont::defaultFont());
    size_t graphics = 0;
    benchsupport::runImportBenchmark(state, svgBenchFile(), DLSVGImporter::mainUTI(),
                                     [&](const DLDocument&, const importertest::RecordingDelegate& delegate) {
                                         if (delegate.createdCanvases.empty())
                                             return QStringLiteral("the file made no canvas");
                                         const auto& canvas = delegate.createdCanvases.front();
                                         graphics = canvas->rootGroup()->shapesAndGroups().size();
                                         saveImportedDocument(canvas);
                                         return QString();
                                     });
    state.counters["topLevelGraphics"] = double(graphics);
}
BENCHMARK(BM_SVGImportFiveMegabyteFileIntoADocument)->Unit(benchmark::kMillisecond)->Iterations(3);
