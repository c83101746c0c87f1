// The document reader: a flat document file read into a new document.
#include "FuzzSupport.h"

#include "app/DLDocument.h"
#include "app/DLFileTypes.h"
#include "platform/Error.h"
#include "platform/FileWrapper.h"

#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    fuzzsupport::initialize(argc, argv, [](const fuzzsupport::SeedWriter& write) {
        platform::Error error;
        auto document = DLDocument::document();
        bool ok = write(QStringLiteral("new.dlvd"), document->dataOfType(kDLDocumentFlatType, &error));
        document->setLooksmithName(QStringLiteral("Seed"));
        document->setLastExportURLBookmark("bookmark");
        document->ignoredWarnings() = {QStringLiteral("w1"), QStringLiteral("w2")};
        ok = write(QStringLiteral("changed.dlvd"), document->dataOfType(kDLDocumentFlatType, &error)) && ok;
        return ok;
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    auto document = DLDocument::document();
    platform::Error error;
    if (document->readFromFileWrapper(platform::FileWrapper::regularFile(fuzzsupport::bytes(data, size)),
                                      kDLDocumentFlatType, &error)) {
        if (document->desks().empty() || !document->library()) {
            std::fprintf(stderr, "a document was read without desks or library\n");
            std::abort();
        }
    } else if (error.code != 2 && error.code != 3) {
        std::fprintf(stderr, "a damaged document gave error code %lld\n", static_cast<long long>(error.code));
        std::abort();
    }
    return 0;
}
