// Colour swatch files: the first byte picks the format (.aco, .ase or .clr),
// the rest is the file, imported into a fresh document by the registry's class.
#include "FuzzSupport.h"

#include "../tests/support/TypedStreamWriter.h"

namespace {

QByteArray swatchSeed(char format, const char* hex)
{
    return QByteArray(1, format) + QByteArray::fromHex(QByteArray(hex));
}

QByteArray nestedColorList()
{
    typedstreamtest::TypedStreamWriter writer;
    writer.types("@").beginObject({QStringLiteral("NSColorList"), QStringLiteral("NSObject")});
    writer.stringObject(QStringLiteral("Palette"));
    writer.types("@").beginObject({QStringLiteral("NSArray"), QStringLiteral("NSObject")});
    writer.stringObject(QStringLiteral("Leaf"));
    const int color = writer.objectCount();
    typedstreamtest::writeColor(writer, 1, {0.1f, 0.6f, 0.2f, 1});
    writer.stringObject(QStringLiteral("Leaf again"));
    writer.types("@").reference(color);
    writer.end().end();
    return writer.bytes();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    fuzzsupport::initialize(argc, argv, [](const fuzzsupport::SeedWriter& write) {
        // Colour files: red and blue; CMYK inverted and plain with a skipped
        // L*a*b* entry; a version-1 then a version-2 section with a name.
        return write(QStringLiteral("aco-rgb"),
                     swatchSeed(0, "0001 0002 0000FFFF000000000000 00000000000000FFFF0000"))
               && write(QStringLiteral("aco-cmyk"),
                        swatchSeed(0, "0001 0003 0002FFFFFFFFFFFFFFFF 0009 2710 0000 0000 0000 0007 0001 0002 0003 0004"))
               && write(QStringLiteral("aco-both"),
                        swatchSeed(0, "0001 0001 0000FFFF000000000000 0002 0001 0000FFFF000000000000 "
                                      "00000004 0052 0065 0064 0000"))
               // An exchange file: a group, a named RGB entry, a CMYK entry, the group's end.
               && write(QStringLiteral("ase-group"),
                        swatchSeed(1, "41534546 0001 0000 00000004 "
                                      "C001 00000006 0002 0047 0000 "
                                      "0001 00000018 0002 0052 0000 52474220 3F800000 00000000 00000000 0002 "
                                      "0001 0000001C 0002 0043 0000 434D594B 3F000000 00000000 00000000 "
                                      "00000000 0002 "
                                      "C002 00000000"))
               // Colour lists: RGB, grey and CMYK keyed colours in both byte
               // orders, and one whose colour sits in a collection.
               && write(QStringLiteral("clr-little"),
                        QByteArray(1, 2)
                            + typedstreamtest::colorListArchive({{QStringLiteral("Red"), 1, {1, 0, 0, 1}},
                                                                 {QStringLiteral("Ash"), 3, {0.5f, 1}},
                                                                 {QStringLiteral("Cyan"), 5, {1, 0, 0, 0, 1}}}))
               && write(QStringLiteral("clr-big"),
                        QByteArray(1, 2)
                            + typedstreamtest::colorListArchive({{QStringLiteral("Sky"), 2, {0.2f, 0.4f, 0.8f, 0.5f}}},
                                                                true))
               && write(QStringLiteral("clr-array"), QByteArray(1, 2) + nestedColorList());
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    static const QString types[] = {QStringLiteral("dyn.ah62d4rv4ge80c25t"), QStringLiteral("dyn.ah62d4rv4ge80c65f"),
                                    QStringLiteral("dyn.ah62d4rv4ge80g5dw")};
    const QString& type = types[data[0] % 3];
    fuzzsupport::runImporterOverBytes(fuzzsupport::bytes(data + 1, size - 1), type);
    return 0;
}
