#pragma once
// Encapsulated PostScript files and illustration clipboard data. PostScript
// is not interpreted here: during set-up Ghostscript converts the picture's
// bounding box into a one-page PDF (in a private temporary folder, without
// environment, within DLImportLimits' helper bounds on CPU time, address
// space, file size and wall-clock time), and the PDF importer this class
// derives from imports that page, so the whole import is one undo step with
// one outcome.

#include "import/DLPDFImporter.h"

#include <QByteArray>

class DLEPSImporter : public DLPDFImporter {
public:
    using DLPDFImporter::DLPDFImporter;

    static QString mainUTI() { return QStringLiteral("com.adobe.encapsulated-postscript"); }
    static bool supportsUTI(const QString& type);
    static DLImporterClass importerClass();

    QString typeDescription() const override;
    // Converts, then opens the converted PDF. A conversion stopped by a
    // bound fails the import naming the bound; a conversion gs ends with an
    // error (what it drew before is not the file's picture), or without a
    // PDF, fails it with gs's error line.
    void setup() override;
    // The PDF import; a page on which nothing was drawn fails it.
    bool import() override;

    // The PDF bytes of the conversion (empty before set-up or when none).
    const QByteArray& PDFData() const { return m_pdfData; }

private:
    QByteArray m_pdfData;
};
