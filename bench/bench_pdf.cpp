// PDF content streams: a generated page of 100,000 operators, tokenized
// alone and interpreted into its layer tree; and a font's CMap read.
#include "import/DLPDFContent.h"
#include "import/DLPDFDocument.h"
#include "import/DLPDFLayer.h"
#include "import/DLPDFUnicodeMap.h"

#include "platform/PDFContentScanner.h"

#include <benchmark/benchmark.h>

#include <QByteArray>
#include <QList>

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
    QByteArray out = "%PDF-1.7\n";
    QList<qsizetype> offsets;
    for (qsizetype i = 0; i < objects.size(); ++i) {
        offsets << out.size();
        out += QByteArray::number(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
    }
    const qsizetype xref = out.size();
    out += "xref\n0 5\n0000000000 65535 f \n";
    for (qsizetype offset : offsets)
        out += QByteArray::number(offset).rightJustified(10, '0') + " 00000 n \n";
    out += "trailer\n<< /Size 5 /Root 1 0 R >>\nstartxref\n" + QByteArray::number(xref) + "\n%%EOF\n";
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
