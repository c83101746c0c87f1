// Photoshop reading: run-length decoding of channels (bytes of output per
// second), and reading a whole layered document with every channel decoded.
#include "import/DLData.h"
#include "import/photoshop/DLPhotoshopChannel.h"

#include "../tests/support/PSDWriter.h"

#include <benchmark/benchmark.h>

#include <random>

namespace {

constexpr int kPSDBenchSide = 1000;

// Rows the way pictures pack: runs of flat colour between stretches of noise.
QByteArray mixedSamples(int width, int height)
{
    std::mt19937 random(11);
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
