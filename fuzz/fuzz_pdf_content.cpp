// PDF content streams: the bytes are the content of a fixed page whose
// resources hold a font, an image, a form, a tiling pattern, a shading, an
// external graphics state with a soft mask and marked-content properties,
// and the page is scanned into its layer tree. A broken precondition (an
// unbalanced restore, painting without a path) is the interpreter's refusal
// of the input, not a fault.
#include "FuzzSupport.h"
#include "../tests/support/PDFTestFiles.h"

#include <QList>

namespace {

QByteArray pageFile(const QByteArray& content)
{
    const QList<QByteArray> objects{
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Contents 4 0 R /Resources << "
        "/Font << /F1 5 0 R >> /XObject << /Im 6 0 R /Fm 7 0 R /Self 12 0 R >> /Pattern << /P 8 0 R /U 13 0 R >> "
        "/Shading << /Sh 9 0 R >> /ExtGState << /GS 10 0 R /None << /SMask /None /BM /Multiply /ca 0.5 >> >> "
        "/Properties << /Shadow 11 0 R >> /ColorSpace << /CS [/Pattern /DeviceRGB] >> >> >>",
        testsupport::pdfStream("", content),
        "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
        testsupport::pdfStream("/Type /XObject /Subtype /Image /Width 2 /Height 2 /ColorSpace /DeviceGray /BitsPerComponent 8",
               QByteArray("\x00\x40\x80\xff", 4)),
        testsupport::pdfStream("/Type /XObject /Subtype /Form /BBox [0 0 50 50] /Matrix [1 0 0 1 10 10] "
               "/Group << /S /Transparency /K true >> /Resources << /XObject << /Fm 7 0 R >> >>",
               "q 1 0 0 rg 0 0 50 50 re f Q /Fm Do"),
        testsupport::pdfStream("/PatternType 1 /PaintType 1 /TilingType 1 /BBox [0 0 10 10] /XStep 10 /YStep 10 /Resources << >>",
               "0 0 5 5 re f"),
        "<< /ShadingType 2 /ColorSpace /DeviceRGB /Coords [0 0 100 0] /Function << /FunctionType 2 /Domain [0 1] "
        "/C0 [1 0 0] /C1 [0 0 1] /N 1 >> >>",
        "<< /Type /ExtGState /LW 2 /SMask << /S /Alpha /G 7 0 R >> /D [[3 1] 0] /BM [/Compatible /Screen] >>",
        "<< /Type /PropertyList /Style << /Type /Style /Subtype /Shadow /Color [0 0 0 0.5] /ColorSpace /DeviceRGB "
        "/Radius 3 /Offset [2 -2] >> >>",
        testsupport::pdfStream("/Type /XObject /Subtype /Form /BBox [0 0 10 10] /Resources << /XObject << /Self 12 0 R >> >>",
               "/Self Do"),
        testsupport::pdfStream("/PatternType 1 /PaintType 2 /TilingType 1 /BBox [0 0 10 10] /XStep 10 /YStep 10", "0 0 5 5 re f"),
    };
    QByteArray out = testsupport::pdfFile(objects);
    return out;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    fuzzsupport::usePDFFuzzLimits();
    fuzzsupport::initialize(argc, argv, [](const fuzzsupport::SeedWriter& write) {
        const QList<QByteArray> seeds{
            "q 1 0 0 rg 0 0 1 RG 10 10 50 50 re B Q",
            "0 0 100 100 re W n /Sh sh /Fm Do /Im Do",
            "/Pattern cs /P scn 0 0 20 20 re f /CS cs 0.5 0 0 /U scn 5 5 5 5 re f",
            "/GS gs 2 0 0 2 0 0 cm 10 20 m 30 40 l 50 60 70 80 90 100 c h S /None gs 1 1 1 1 re f",
            "/AAPL:Style /Shadow BDC 0 0 9 9 re f EMC /AAPL:StyleContent BMC 1 1 1 1 re f EMC",
            "BT /F1 12 Tf 1 0 0 1 10 10 Tm (Hi) Tj [(A) -250 (B)] TJ 2 Tc 50 Tz ET",
            "BI /W 2 /H 1 /CS /G /BPC 8 /F /AHx ID 00ff> EI Q",
            "1 2 3 w /Self Do q q Q",
        };
        return fuzzsupport::writeNumberedSeeds(write, QStringLiteral("content"), seeds);
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzzsupport::scanFirstPDFPage(pageFile(fuzzsupport::bytes(data, size)));
    return 0;
}
