// EPS files: converted by Ghostscript (within small bounds on its time) and
// imported through the PDF importer into a fresh document. Whatever gs
// cannot read, or reads into an empty page, must fail the import with its
// reason: an import that reports success has put something on a canvas.
#include "FuzzSupport.h"

#include "import/DLEPSImporter.h"
#include "import/DLImportLimits.h"
#include "model/document/DLCanvas.h"
#include "model/document/DLDocument.h"
#include "model/graphics/DLGroup.h"

#include <QDir>
#include <QFile>

#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    // Each input starts gs: a looping program ends within seconds.
    DLImportLimits limits = DLImportLimits::current();
    limits.helperCPUSeconds = 5;
    limits.helperWallSeconds = 5;
    DLImportLimits::setCurrent(limits);
    fuzzsupport::initialize(argc, argv, [](const fuzzsupport::SeedWriter& write) {
        // The crafted files of the tests: random bytes, plain text, a
        // PostScript error after drawing, the first byte of a file, a file
        // that draws nothing, and one that draws.
        const QDir folder(fuzzsupport::fixturesPath() + QStringLiteral("/eps"));
        const QStringList names = folder.entryList({QStringLiteral("*.eps")}, QDir::Files);
        bool ok = !names.isEmpty();
        for (const QString& name : names) {
            QFile file(folder.filePath(name));
            ok = file.open(QIODevice::ReadOnly) && write(name, file.readAll()) && ok;
        }
        return ok;
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const fuzzsupport::ImportOutcome outcome =
        fuzzsupport::runImporterOverBytes(fuzzsupport::bytes(data, size), DLEPSImporter::mainUTI());
    if (!outcome.finished || !outcome.document)
        return 0;
    const auto canvases = outcome.document->allCanvases();
    bool drawn = false;
    for (size_t i = outcome.canvasesBefore; i < canvases.size(); ++i)
        drawn |= !canvases[i]->rootGroup()->shapesAndGroups().empty();
    if (!drawn) {
        std::fprintf(stderr, "an EPS import reported success with nothing on a canvas\n");
        std::abort();
    }
    return 0;
}
