// PDF content streams: a generated page of 100,000 operators, tokenized
// alone and interpreted into its layer tree.
#include "../tests/support/PDFTestFiles.h"
#include "import/DLBuiltInImporters.h"
#include "import/DLPDFContent.h"
#include "import/DLPDFDocument.h"
#include "import/DLPDFLayer.h"
#include "import/DLPDFOptimizer.h"
// alone and interpreted into its layer tree; and a font's CMap read.
#include "import/DLPDFUnicodeMap.h"

#include "platform/PDFContentScanner.h"

#include "support/ImportBenchSupport.h"

#include <benchmark/benchmark.h>

#include <QFile>

#include <cstdlib>
#include <unistd.h>

#include <QByteArray>
#include <QList>

#include <cmath>
#include <vector>
#include <algorithm>

namespace {

// Ten operators a round: a saved state, a transform, a colour, a filled
// rectangle and a stroked line.
QByteArray pdfBenchContent(int operators)
{
    QByteArray content;
    content.reserve(operators * 8);
    for (int i = 0; i < operators / 10; ++i) {
        const QByteArray n = QByteArray::number(i % 500);
        content += "q 1 0 0 1 " + n + " 5 cm 0.5 0.2 0.1 rg 10 10 20 " + n + " re f 0 0 m 5 " + n
                   + " l 1.5 w S Q\n";
    }
    return content;
}

QByteArray pdfBenchFile(const QByteArray& content)
{
    const QList<QByteArray> objects{
        "<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 4 0 R /Resources << >> >>",
        "<< /Length " + QByteArray::number(content.size()) + " >>\nstream\n" + content + "\nendstream"};
    QByteArray out = testsupport::pdfFile(objects);
    return out;
}

constexpr int kPDFBenchOperators = 100000;

// qpdf's tokenizer with the scanner's operand stack, no operator handled.
void BM_PDFContentTokenize(benchmark::State& state)
{
    const QByteArray content = pdfBenchContent(kPDFBenchOperators);
    auto document = DLPDFDocument::documentWithData(pdfBenchFile(content));
    const platform::PDFObject owner = document->pages().front()->underlying().dictionary();
    const platform::PDFOperatorTable empty;
    for (auto _ : state) {
        platform::PDFContentScanner scanner(owner, content, empty, nullptr);
        benchmark::DoNotOptimize(scanner.scan());
        if (scanner.operatorCount() != kPDFBenchOperators)
            state.SkipWithError("wrong operator count");
    }
    state.SetItemsProcessed(state.iterations() * kPDFBenchOperators);
}
BENCHMARK(BM_PDFContentTokenize)->Unit(benchmark::kMillisecond);

// The whole interpretation: 20,000 path layers under the page's clip.
void BM_PDFContentScanPage(benchmark::State& state)
{
    auto document = DLPDFDocument::documentWithData(pdfBenchFile(pdfBenchContent(kPDFBenchOperators)));
    DLPDFPage* page = document->pages().front().get();
    for (auto _ : state) {
        auto content = DLPDFContent::contentWithPage(page);
        content->scan();
        // A filled rectangle and a stroked line a round.
        if (content->rootGroupLayer()->sublayers().size() != size_t(kPDFBenchOperators / 10 * 2))
            state.SkipWithError("wrong layer count");
        benchmark::DoNotOptimize(content->rootGroupLayer());
    }
    state.SetItemsProcessed(state.iterations() * kPDFBenchOperators);
}
BENCHMARK(BM_PDFContentScanPage)->Unit(benchmark::kMillisecond);

// ---- Shadings and the layer optimiser ---------------------------------------------------

// The break analysis of a sampled shading of 4,096 samples of 4 components:
// ramps bending a few times each, quantised to 8 bits as files store them.
void BM_PDFGradientBreakAnalysis(benchmark::State& state)
{
    constexpr int kSamples = 4096;
    constexpr int kComponents = 4;
    std::vector<float> samples(size_t(kSamples * kComponents));
    for (int k = 0; k < kSamples; ++k) {
        for (int c = 0; c < kComponents; ++c) {
            const double t = double(k) / (kSamples - 1);
            const double bend = std::fabs(std::fmod(t * (c + 2), 1.0) - 0.5) * 2;
            samples[size_t(k * kComponents + c)] = float(std::round(bend * 255) / 255);
        }
    }
    const int window = kSamples / 64;
    for (auto _ : state) {
        const platform::IndexSet breaks = DLPDFContent::gradientBreaksFromComponentBreaks(
            DLPDFContent::findGradientBreaksInSamples(samples, kComponents, window), window);
        if (breaks.count() < 2)
            state.SkipWithError("no breaks");
        benchmark::DoNotOptimize(breaks);
    }
    state.SetItemsProcessed(state.iterations() * kSamples * kComponents);
}
BENCHMARK(BM_PDFGradientBreakAnalysis)->Unit(benchmark::kMicrosecond);

// A page of 100,000 operators where every round clips a group and draws a
// transparency-group form holding another (nested opacity groups), among
// filled paths; scanned into its layer tree and optimised.
QByteArray pdfOptimizerBenchFile(int operators)
{
    QByteArray content;
    // 16 operators a round.
    for (int i = 0; i < operators / 16; ++i) {
        const QByteArray n = QByteArray::number(i % 400);
        content += "q " + n + " 10 100 100 re W n 0.5 g 10 10 20 " + n + " re f q /A gs /F Do Q 5 5 m 9 " + n
                   + " l 1 w S Q\n";
    }
    const QByteArray inner = "0 0 5 5 re f";
    const QByteArray outer = "q /A gs /G Do Q";
    auto form = [](const QByteArray& data, const QByteArray& resources) {
        return "<< /Type /XObject /Subtype /Form /BBox [0 0 50 50] /Group << /S /Transparency >> /Resources << "
               + resources + " >> /Length " + QByteArray::number(data.size()) + " >>\nstream\n" + data
               + "\nendstream";
    };
    const QList<QByteArray> objects{
        "<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 4 0 R /Resources << /ExtGState << /A 7 0 R >>"
        " /XObject << /F 5 0 R >> >> >>",
        "<< /Length " + QByteArray::number(content.size()) + " >>\nstream\n" + content + "\nendstream",
        form(outer, "/ExtGState << /A 7 0 R >> /XObject << /G 6 0 R >>"), form(inner, ""), "<< /ca 0.5 >>"};
    QByteArray out = testsupport::pdfFile(objects);
    return out;
}

void BM_PDFScanAndOptimizePage(benchmark::State& state)
{
    auto document = DLPDFDocument::documentWithData(pdfOptimizerBenchFile(kPDFBenchOperators));
    DLPDFPage* page = document->pages().front().get();
    for (auto _ : state) {
        auto content = DLPDFContent::contentWithPage(page);
        content->scan();
        const std::shared_ptr<DLPDFGroupLayer>& root = content->rootGroupLayer();
        if (root->sublayers().size() < size_t(kPDFBenchOperators / 16))
            state.SkipWithError("too few layers");
        benchmark::DoNotOptimize(root->optimizeForDocumentSize(platform::Size{612, 792}));
    }
    state.SetItemsProcessed(state.iterations() * kPDFBenchOperators);
}
BENCHMARK(BM_PDFScanAndOptimizePage)->Unit(benchmark::kMillisecond);
// A font's ToUnicode CMap of 65,536 single mappings (bfchar sections of 100,
// as producers write them) read into a map, and one string decoded.
QString cmapBenchText(int entries)
{
    QString text = QStringLiteral("/CIDInit /ProcSet findresource begin\n12 dict begin\nbegincmap\n"
                                  "1 begincodespacerange\n<0000> <FFFF>\nendcodespacerange\n");
    for (int first = 0; first < entries; first += 100) {
        const int count = std::min(100, entries - first);
        text += QStringLiteral("%1 beginbfchar\n").arg(count);
        for (int code = first; code < first + count; ++code)
            text += QStringLiteral("<%1> <%2>\n")
                        .arg(code, 4, 16, QLatin1Char('0'))
                        .arg((code + 0x4E00) & 0xFFFF, 4, 16, QLatin1Char('0'));
        text += QStringLiteral("endbfchar\n");
    }
    return text + QStringLiteral("endcmap\nCMapName currentdict /CMap defineresource pop\nend\nend\n");
}

void BM_PDFCMapRead(benchmark::State& state)
{
    const int entries = 65536;
    const QString text = cmapBenchText(entries);
    for (auto _ : state) {
        DLPDFUnicodeMap map(DLPDFStringEncoding::MacRoman, text);
        if (!map.map() || map.map()->size() != entries
            || map.stringFromData(QByteArray("\x00\x01", 2)) != QString(QChar(0x4E01)))
            state.SkipWithError("wrong map");
        benchmark::DoNotOptimize(map.map());
    }
    state.SetItemsProcessed(state.iterations() * entries);
}
BENCHMARK(BM_PDFCMapRead)->Unit(benchmark::kMillisecond);

} // namespace

// ---- whole imports ---------------------------------------------------------------------

namespace {

constexpr int kPDFBenchTextPages = 100;

// A hundred letter-sized pages of text: 50 lines of the standard Helvetica a
// page, each line its own text object. With DRAWLUME_PDF_BENCH_FILE set, the
// file is also written there (bench/pdf_vs_poppler.py times pdftocairo on it).
const QByteArray& hundredTextPages()
{
    static const QByteArray bytes = [] {
        QList<QByteArray> objects{"<< /Type /Catalog /Pages 2 0 R >>", QByteArray(),
                                  "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>"};
        QByteArray kids;
        for (int page = 0; page < kPDFBenchTextPages; ++page) {
            QByteArray content;
            for (int line = 0; line < 50; ++line)
                content += "BT /F1 11 Tf 0 0 0 rg 56 " + QByteArray::number(760 - line * 14)
                           + " Td (Page " + QByteArray::number(page + 1) + ", line " + QByteArray::number(line + 1)
                           + ": the quick brown fox jumps over the lazy dog.) Tj ET\n";
            const qsizetype number = objects.size() + 1;
            kids += QByteArray::number(number) + " 0 R ";
            objects << "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents "
                           + QByteArray::number(number + 1) + " 0 R /Resources << /Font << /F1 3 0 R >> >> >>";
            objects << "<< /Length " + QByteArray::number(content.size()) + " >>\nstream\n" + content
                           + "\nendstream";
        }
        objects[1] = "<< /Type /Pages /Kids [" + kids + "] /Count " + QByteArray::number(kPDFBenchTextPages) + " >>";
        QByteArray out = testsupport::pdfFile(objects);
        if (const char* path = std::getenv("DRAWLUME_PDF_BENCH_FILE")) {
            QFile file(QString::fromLocal8Bit(path));
            if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
                file.write(out);
        }
        return out;
    }();
    return bytes;
}

// Resident memory in bytes.
double pdfBenchResidentBytes()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields[1].toDouble() * double(sysconf(_SC_PAGESIZE)) : 0;
}

} // namespace

// The whole import of the hundred pages: a canvas each, every page scanned,
// optimised and converted. The counters give resident memory as the first
// and the last ten pages begin their scan (taken in the first iteration):
// what one page leaves behind beyond its graphics would show as a rise
// from the first to the last pages.
void BM_PDFImportHundredTextPages(benchmark::State& state)
{
    registerBuiltInImporterClasses();
    const QByteArray& bytes = hundredTextPages();
    std::vector<double> resident;
    const DLPDFPage::ContentScanner previous = DLPDFPage::contentScanner();
    DLPDFPage::setContentScanner([&](DLPDFPage& page) {
        if (resident.size() < size_t(kPDFBenchTextPages))
            resident.push_back(pdfBenchResidentBytes());
        return previous(page);
    });
    benchsupport::runImportBenchmark(
        state, bytes, QStringLiteral("com.adobe.pdf"),
        [](const DLDocument&, const importertest::RecordingDelegate& delegate) {
            if (!delegate.failedIssues.empty())
                return delegate.failedIssues.front().message();
            if (delegate.createdCanvases.size() != size_t(kPDFBenchTextPages))
                return QStringLiteral("wrong canvas count");
            return QString();
        });
    DLPDFPage::setContentScanner(previous);
    if (resident.size() == size_t(kPDFBenchTextPages)) {
        const auto mean = [&](size_t from) {
            double sum = 0;
            for (size_t i = from; i < from + 10; ++i)
                sum += resident[i];
            return sum / 10;
        };
        const double first = mean(0), last = mean(kPDFBenchTextPages - 10);
        state.counters["rss_first_pages_MB"] = first / 1e6;
        state.counters["rss_last_pages_MB"] = last / 1e6;
        state.counters["rss_growth_kB_per_page"] = (last - first) / 1e3 / (kPDFBenchTextPages - 10);
    }
    state.SetItemsProcessed(state.iterations() * kPDFBenchTextPages);
}
BENCHMARK(BM_PDFImportHundredTextPages)->Unit(benchmark::kMillisecond)->Iterations(3);

// The whole import of a PDF file named by DRAWLUME_PDF_IMPORT_FILE (a real
// document: bench/pdf_vs_poppler.py --file times it beside pdftocairo);
// skipped without it.
void BM_PDFImportFile(benchmark::State& state)
{
    registerBuiltInImporterClasses();
    const char* path = std::getenv("DRAWLUME_PDF_IMPORT_FILE");
    if (!path) {
        state.SkipWithError("DRAWLUME_PDF_IMPORT_FILE is not set");
        return;
    }
    QFile file(QString::fromLocal8Bit(path));
    if (!file.open(QIODevice::ReadOnly)) {
        state.SkipWithError("the file cannot be read");
        return;
    }
    const QByteArray bytes = file.readAll();
    size_t canvases = 0;
    benchsupport::runImportBenchmark(
        state, bytes, QStringLiteral("com.adobe.pdf"),
        [&](const DLDocument&, const importertest::RecordingDelegate& delegate) {
            canvases = delegate.createdCanvases.size();
            if (!delegate.failedIssues.empty())
                return delegate.failedIssues.front().message();
            return canvases ? QString() : QStringLiteral("no canvas");
        });
    state.counters["canvases"] = double(canvases);
    state.counters["rss_MB"] = pdfBenchResidentBytes() / 1e6;
}
BENCHMARK(BM_PDFImportFile)->Unit(benchmark::kMillisecond)->Iterations(1);
