// The update feed: JSON fetched from the update-feed address.
#include "FuzzSupport.h"

#include "foundation/DLUpdateFeed.h"

// Feeds fuzz input unchanged to the update feed parser and ignores the result, so a run looks only
// for crashes and sanitizer reports. The two seeds differ in one value: build is a number, then a
// string.
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    fuzzsupport::initialize(argc, argv, [](const fuzzsupport::SeedWriter& write) {
        return write(QStringLiteral("feed"),
                     QByteArray(R"({"version":"3.3.0","build":3300,"download":"https://example.invalid/get"})"))
               && write(QStringLiteral("text-build"),
                        QByteArray(R"({"version":"3.3.0","build":"3300","download":"https://example.invalid/get"})"));
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    DLParseUpdateFeed(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
    return 0;
}
