// Fonts' ToUnicode maps: the bytes are the CMap stream of a page's font,
// and the page shows strings of one-, two- and four-byte codes in it, so the
// CMap reader, the decoding and the text runs built from it all run.
#include "FuzzSupport.h"
#include "../tests/support/PDFTestFiles.h"

#include "import/DLPDFContent.h"
#include "import/DLPDFDocument.h"
#include "import/DLPDFPage.h"
#include "import/DLPDFStream.h"

#include "platform/Assert.h"

#include <QDir>
#include <QFileInfo>
#include <QList>

namespace {

// Wraps the input as the ToUnicode map of two fonts in a small generated PDF and scans its only
// page. The page structure is fixed, so the input's bytes go to the map reader instead of being
// spent on building a valid file. Seeds are the maps found in the PDF fixtures plus two written by
// hand.
QByteArray pageWithCMap(const QByteArray& cmap)
{
    // F1 is a composite font and F2 a simple one, so the same map is applied to differently sized
    // codes. TL sets the line spacing that the ' operator then moves by.
    const QByteArray content = "BT /F1 12 Tf 10 10 Td (AB) Tj <00410042> Tj [<0102> -250 <FFFF0000>] TJ "
                               "0 Tr 14 TL (C) ' /F2 10 Tf (D) Tj ET";
    // References count the objects from 1 in list order, so inserting one shifts the numbers after
    // it. Objects 6 and 8 hold the same map and name each other in /UseCMap: a reader following
    // that link meets a cycle.
    const QList<QByteArray> objects{
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Contents 4 0 R "
        "/Resources << /Font << /F1 5 0 R /F2 7 0 R >> >> >>",
        testsupport::pdfStream("", content),
        "<< /Type /Font /Subtype /Type0 /BaseFont /ABCDEF+Helvetica /Encoding /Identity-H /ToUnicode 6 0 R >>",
        testsupport::pdfStream("/UseCMap 8 0 R", cmap),
        "<< /Type /Font /Subtype /TrueType /BaseFont /Helvetica /Encoding /WinAnsiEncoding /ToUnicode 8 0 R >>",
        testsupport::pdfStream("/UseCMap 6 0 R", cmap),
    };
    QByteArray out = testsupport::pdfFile(objects);
    return out;
}

// The ToUnicode maps of the fixtures' fonts.
QList<QByteArray> fixtureCMaps()
{
    QList<QByteArray> out;
    const QDir folder(fuzzsupport::fixturesPath() + QStringLiteral("/pdf"));
    // Sorting by name keeps the order of the numbered seeds stable between runs.
    for (const QString& name : folder.entryList({QStringLiteral("*.pdf")}, QDir::Files, QDir::Name)) {
        if (QFileInfo(folder.filePath(name)).size() > 1024 * 1024)
            continue;
        auto document = DLPDFDocument::documentWithURL(folder.filePath(name));
        if (!document)
            continue;
        for (const auto& page : document->pages()) {
            if (!page->resources())
                continue;
            const platform::Value fonts = page->resources()->value(QStringLiteral("Font"));
            if (fonts.type() != platform::Value::Type::Dictionary)
                continue;
            for (const auto& [key, font] : fonts.toDictionary().entries()) {
                if (font.type() != platform::Value::Type::Dictionary)
                    continue;
                // The pointer is null unless the entry is a stream, so a font without a map is
                // passed over.
                auto cmap = font.toDictionary().value(QStringLiteral("ToUnicode")).objectAs<DLPDFStream>();
                if (cmap && cmap->data())
                    out << *cmap->data();
            }
        }
    }
    return out;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    // Set before the seeds are gathered, because fixtureCMaps opens PDF files itself.
    fuzzsupport::usePDFFuzzLimits();
    fuzzsupport::initialize(argc, argv, [](const fuzzsupport::SeedWriter& write) {
        QList<QByteArray> seeds = fixtureCMaps();
        // The second range starts at 00FF and covers three codes, so its targets run past the end
        // of the low byte. The other seed maps all 256 one-byte codes with one range.
        seeds << "begincodespacerange <0000> <FFFF> endcodespacerange\n"
                 "2 beginbfchar <0003> <0020> <0024> <0041> endbfchar\n"
                 "2 beginbfrange <0010> <0012> [<0058> <0059> <005A>] <0041> <0043> <00FF> endbfrange"
              << "begincodespacerange <00> <FF> endcodespacerange 1 beginbfrange <00> <FF> <0000> endbfrange";
        return fuzzsupport::writeNumberedSeeds(write, QStringLiteral("cmap"), seeds);
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzzsupport::scanFirstPDFPage(pageWithCMap(fuzzsupport::bytes(data, size)));
    return 0;
}
