// Photoshop reading: run-length decoding of channels (bytes of output per
// second), reading a whole layered document with every channel decoded, and
// importing it into a document.
#include "import/DLData.h"
#include "import/photoshop/DLPhotoshopChannel.h"
#include "import/photoshop/DLPhotoshopDocument.h"
#include "import/photoshop/DLPSDImporter.h"
#include "model/graphics/DLGroup.h"
#include "model/library/DLImage.h"
#include "model/library/DLImageResource.h"
#include "model/library/DLLibrary.h"

#include "support/ImportBenchSupport.h"
#include "../tests/support/ImporterTestSupport.h"
#include "../tests/support/PSDWriter.h"

#include <benchmark/benchmark.h>

#include <QFile>

#include <cstdlib>
#include <random>

namespace {

constexpr int kPSDBenchSide = 1000;

// Rows the way pictures pack: runs of flat colour between stretches of noise.
QByteArray mixedSamples(int width, int height, unsigned seed = 11)
{
    std::mt19937 random(seed);
    QByteArray samples(qsizetype(width) * height, '\0');
    for (qsizetype i = 0; i < samples.size();) {
        const int run = 1 + int(random() % 64);
        const bool flat = random() % 2;
        const char value = char(random());
        for (int k = 0; k < run && i < samples.size(); ++k, ++i)
            samples[i] = flat ? value : char(random());
    }
    return samples;
}

// The worst case for a decoder: every run repeats one byte twice.
QByteArray twoByteRunSamples(int width, int height)
{
    QByteArray samples(qsizetype(width) * height, '\0');
    for (qsizetype i = 0; i < samples.size(); ++i)
        samples[i] = char((i / 2) % 2 ? 0xFF : 0x10);
    return samples;
}

void decodeRunLengthBench(benchmark::State& state, const QByteArray& samples)
{
    const QByteArray packed = psdwriter::packBitsRows(samples, kPSDBenchSide, kPSDBenchSide);
    for (auto _ : state) {
        DLData data(packed);
        QByteArray output;
        DLPhotoshopDecodeRunLengthRows(data, kPSDBenchSide, kPSDBenchSide, output);
        benchmark::DoNotOptimize(output.constData());
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * samples.size());
}

} // namespace

static void BM_PSDRunLengthMixedRows(benchmark::State& state)
{
    decodeRunLengthBench(state, mixedSamples(kPSDBenchSide, kPSDBenchSide));
}
BENCHMARK(BM_PSDRunLengthMixedRows)->Unit(benchmark::kMillisecond);

static void BM_PSDRunLengthTwoByteRuns(benchmark::State& state)
{
    decodeRunLengthBench(state, twoByteRunSamples(kPSDBenchSide, kPSDBenchSide));
}
BENCHMARK(BM_PSDRunLengthTwoByteRuns)->Unit(benchmark::kMillisecond);

namespace {

// 4000 × 3000 pixels, 20 run-length layers of 1000 × 1000 with transparency,
// spread over the canvas. With DRAWLUME_PSD_BENCH_FILE set, the file is also
// written there (bench/psd_vs_psdtools.py times psd-tools on it).
const QByteArray& largePSDDocument()
{
    static const QByteArray bytes = [] {
        psdwriter::Document doc;
        doc.width = 4000;
        doc.height = 3000;
        for (int i = 0; i < 20; ++i) {
            psdwriter::Layer layer;
            layer.left = (i % 4) * 1000;
            layer.top = (i / 4) * 500;
            layer.right = layer.left + kPSDBenchSide;
            layer.bottom = layer.top + kPSDBenchSide;
            layer.name = "Layer " + QByteArray::number(i);
            for (std::int16_t id : {std::int16_t(-1), std::int16_t(0), std::int16_t(1), std::int16_t(2)})
                layer.channels.push_back(
                    {id, mixedSamples(kPSDBenchSide, kPSDBenchSide, unsigned(i * 4 + id + 1)), 1, {}});
            doc.layers.push_back(layer);
        }
        QByteArray written = psdwriter::writeDocument(doc);
        if (const char* path = std::getenv("DRAWLUME_PSD_BENCH_FILE")) {
            QFile file(QString::fromLocal8Bit(path));
            if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
                file.write(written);
        }
        return written;
    }();
    return bytes;
}

} // namespace

// The whole read: header, records and every channel decoded.
static void BM_PSDReadDocument(benchmark::State& state)
{
    const QByteArray& bytes = largePSDDocument();
    for (auto _ : state) {
        DLPhotoshopDocument document(bytes);
        if (!document.isValid() || document.layers().size() != 20)
            state.SkipWithError("the document did not read");
        benchmark::DoNotOptimize(document.layers().data());
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * bytes.size());
}
BENCHMARK(BM_PSDReadDocument)->Unit(benchmark::kMillisecond);

// The read and every layer's image made from its planes.
static void BM_PSDReadDocumentWithImages(benchmark::State& state)
{
    const QByteArray& bytes = largePSDDocument();
    for (auto _ : state) {
        DLPhotoshopDocument document(bytes);
        for (const auto& layer : document.layers())
            benchmark::DoNotOptimize(layer->image().get());
    }
}
BENCHMARK(BM_PSDReadDocumentWithImages)->Unit(benchmark::kMillisecond);

// The whole import of that document into a new canvas of a new document:
// the read, every layer's graphic and its library image. The images' PNG
// bytes are made when first asked for (saving), so they are not counted here;
// BM_PSDImportDocumentAndEncodeImages adds them.
static void BM_PSDImportDocument(benchmark::State& state)
{
    benchsupport::runImportBenchmark(
        state, largePSDDocument(), DLPSDImporter::mainUTI(),
        [](const DLDocument&, const importertest::RecordingDelegate& delegate) {
            return !delegate.createdCanvases.empty()
                           && delegate.createdCanvases.front()->rootGroup()->shapesAndGroups().size() == 20
                       ? QString()
                       : QStringLiteral("the document did not import");
        });
}
BENCHMARK(BM_PSDImportDocument)->Unit(benchmark::kMillisecond)->Iterations(3);

// The import as above, then every library image's PNG bytes, as saving the
// document asks for them.
static void BM_PSDImportDocumentAndEncodeImages(benchmark::State& state)
{
    benchsupport::runImportBenchmark(state, largePSDDocument(), DLPSDImporter::mainUTI(),
                                     [](const DLDocument& document, const importertest::RecordingDelegate&) {
                                         std::size_t encoded = 0;
                                         for (const auto& image : document.library()->images())
                                             for (const auto& resource : image->imageResources())
                                                 encoded += resource->data().isEmpty() ? 0 : 1;
                                         return encoded == 20 ? QString()
                                                              : QStringLiteral("not every layer image was encoded");
                                     });
}
BENCHMARK(BM_PSDImportDocumentAndEncodeImages)->Unit(benchmark::kMillisecond)->Iterations(1);
