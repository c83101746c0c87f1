#include "import/DLBuiltInImporters.h"

#include "import/DLColorImporter.h"
#include "import/DLImageImporter.h"

void registerBuiltInImporterClasses()
{
    static const bool registered = [] {
        DLImporter::registerImporterClass(DLAdobeColorImporter::importerClass());
        DLImporter::registerImporterClass(DLAdobeSwatchExchangeImporter::importerClass());
        DLImporter::registerImporterClass(DLAppleColorListImporter::importerClass());
        DLImporter::registerImporterClass(DLImageImporter::importerClass());
        return true;
    }();
    (void)registered;
}
