#include "import/DLBuiltInImporters.h"

#include "import/DLImageImporter.h"

void registerBuiltInImporterClasses()
{
    static const bool registered = [] {
        DLImporter::registerImporterClass(DLImageImporter::importerClass());
        return true;
    }();
    (void)registered;
}
