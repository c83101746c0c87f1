// The big-endian reader: the input drives itself. Each step reads one
// operation byte and then runs that read (numbers, strings, signatures,
// colours, data, path resources, a skip forward) on the same bytes, until
// a read fails with the reader's error.
#include "FuzzSupport.h"

#include "import/DLData.h"

namespace {

// The operation is the byte modulo 20, so 0x11 and 0x25 both give 17, a path, and only the
// remainder 19 falls to the default. The values read are dropped; what matters is that each read
// ends normally or with the reader's error.
void runBigEndianStep(DLData& data)
{
    switch (data.readUnsignedChar() % 20) {
    case 0: data.readUnsignedChar(); break;
    case 1: data.readSignedChar(); break;
    case 2: data.readUnsignedShort(); break;
    case 3: data.readSignedShort(); break;
    case 4: data.readUnsignedInt(); break;
    case 5: data.readSignedInt(); break;
    case 6: data.readFixedPointNumber(); break;
    case 7: data.readFloat(); break;
    case 8: data.readDouble(); break;
    // The length, 0 to 255, comes from the input itself and may exceed the bytes left.
    case 9: data.readStringOfLength(data.readUnsignedChar()); break;
    case 10: data.readPascalStringWithPaddingMultipleOf(data.readUnsignedChar() % 8); break;
    case 11: data.readUnicodeString(); break;
    case 12: data.readStringWithPrecedingLength(); break;
    case 13: data.readColor(); break;
    case 14: data.readDataOfLength(data.readUnsignedShort()); break;
    case 15: data.isSignature("8BIM"); break;
    case 16: data.isAnyFromSignatures({"8BIM", "8B64"}); break;
    case 17: {
        // Separate statements fix the order of the reads; C++ leaves the order in which function
        // arguments are evaluated open.
        const double width = data.readUnsignedShort();
        const double height = data.readUnsignedShort();
        data.readPathWithSize({width, height}, data.readUnsignedInt());
        break;
    }
    case 18: data.skip(data.readUnsignedChar()); break;
    default: data.readPascalString(); break;
    }
}

QByteArray bigEndianSeed(const char* hex)
{
    // fromHex() skips characters that are not hex digits, so the spaces in the seeds only group
    // the bytes.
    return QByteArray::fromHex(QByteArray(hex));
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    fuzzsupport::initialize(argc, argv, [](const fuzzsupport::SeedWriter& write) {
        // The reads of the reader's documented byte examples, each behind its operation byte.
        QByteArray path = bigEndianSeed("11" "00C8" "0064" "0000009C") + bigEndianSeed("0006") + QByteArray(24, '\0')
                          + bigEndianSeed("00000004") + QByteArray(22, '\0');
        // Each corner adds 2 + 3 × 8 = 26 bytes. With the two 26-byte pieces above that makes 6 ×
        // 26 = 156, the 0x9C given as the length, which must change with the number of corners.
        for (const char* corner : {"00000000 00000000", "00000000 01000000", "01000000 01000000", "01000000 00000000"}) {
            const QByteArray point = bigEndianSeed(corner);
            path += bigEndianSeed("0001") + point + point + point;
        }
        // In "shorts", operation 2 reads 1 and operation 3 reads FFFE as -2. The && chain stops at
        // the first seed that cannot be written.
        return write(QStringLiteral("shorts"), bigEndianSeed("02 0001 03 FFFE"))
               && write(QStringLiteral("fixed"), bigEndianSeed("06 00800000 06 F0800000 06 20000000"))
               && write(QStringLiteral("float"), bigEndianSeed("07 3F800000 08 C004000000000000"))
               && write(QStringLiteral("pascal"), bigEndianSeed("13 0441424344 00 13 03414243"))
               && write(QStringLiteral("unicode"),
                        bigEndianSeed("0B 000000010000 0B 00000000 0B 00000004004C007900720000"))
               && write(QStringLiteral("keys"), bigEndianSeed("0C 00000000 436C7220 0C 00000003 616263"))
               && write(QStringLiteral("color"), bigEndianSeed("0D 0000FFFF00007FFF0000 0D 0002"))
               && write(QStringLiteral("signatures"), QByteArray("\x0F" "8BIM" "\x10" "8B64"))
               && write(QStringLiteral("path"), path);
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size)
{
    DLData data(fuzzsupport::bytes(bytes, size));
    try {
        // Each step takes at least its operation byte, so the loop ends with the input. Only the
        // reader's own error is caught; another exception ends the run.
        while (!data.isAtEnd())
            runBigEndianStep(data);
    } catch (const DLDataError&) {
    }
    return 0;
}
