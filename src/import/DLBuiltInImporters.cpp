/*
 * Registers the six concrete importers with DLImporter, passing on the class description that each
 * builds in its own importerClass(). The work sits in a static initialiser, so the first call does
 * it and later calls find it done.
 */
#include "import/DLBuiltInImporters.h"

#include "import/DLColorImporter.h"
#include "import/DLEPSImporter.h"
#include "import/DLImageImporter.h"
#include "import/DLPDFImporter.h"

void registerBuiltInImporterClasses()
{
    static const bool registered = [] {
        DLImporter::registerImporterClass(DLAdobeColorImporter::importerClass());
        DLImporter::registerImporterClass(DLAdobeSwatchExchangeImporter::importerClass());
        DLImporter::registerImporterClass(DLAppleColorListImporter::importerClass());
        DLImporter::registerImporterClass(DLImageImporter::importerClass());
        DLImporter::registerImporterClass(DLPDFImporter::importerClass());
        DLImporter::registerImporterClass(DLEPSImporter::importerClass());
        return true;
    }();
    (void)registered;
}
