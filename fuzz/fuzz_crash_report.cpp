// The crash-report reader: the file a crashed run left behind is read at the
// next start-up, whatever state the crash left it in.
#include "FuzzSupport.h"

#include "platform/CrashReporter.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    fuzzsupport::initialize(argc, argv, [](const fuzzsupport::SeedWriter& write) {
        return write(QStringLiteral("report"),
                     QByteArray("DLCrashReport 1\nsignal 6 SIGABRT\napp 3.2.0 (3200)\nos Linux\n"
                                "frame 0x0000000000401234\nframe 0x00007f0000001010\nmaps\n"
                                "00400000-00500000 r-xp 00000000 08:01 1 /opt/drawlume\n"
                                "7f0000000000-7f0000100000 r-xp 00002000 08:01 2 /usr/lib/libc.so.6\nendmaps\nend\n"));
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Symbols are not resolved: that would start a program per input.
    platform::CrashReporter::parseReport(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)), false);
    return 0;
}
