// The keyed-archive reader: binary property list, "$objects" references,
// collections and registered classes, with its depth, size and work limits.
#include "FuzzSupport.h"

#include "platform/KeyedArchiver.h"

using platform::Value;

// Archives four values under the key "root" as seeds, and has the test unarchive arbitrary bytes
// from that same key. Each seed gets its own archiver, since finishing the encoding closes the
// archive.
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    fuzzsupport::initialize(argc, argv, [](const fuzzsupport::SeedWriter& write) {
        // Nested collections, shared members, every scalar kind.
        const Value shared(QStringLiteral("shared"));
        // The same string is a dictionary value here and a repeated array member below.
        const platform::ValueDictionary dictionary{{Value(QStringLiteral("k")), Value(1.5)}, {Value(7), shared}};
        const Value values[] = {
            Value(QStringLiteral("text")),
            Value(platform::ValueArray{shared, shared, Value(42), Value(true), Value(QByteArray("bytes"))}),
            Value(dictionary),
            Value(platform::ValueArray{Value(platform::ValueArray{Value(dictionary)}), Value(-3.25)}),
        };
        bool ok = true;
        int n = 0;
        for (const Value& v : values) {
            platform::KeyedArchiver a;
            a.encodeObject(v, QStringLiteral("root"));
            ok = write(QStringLiteral("seed%1").arg(++n), a.finishEncoding()) && ok;
        }
        return ok;
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    platform::KeyedUnarchiver u(fuzzsupport::bytes(data, size));
    // The key must match the one the seeds were encoded with, or they would not lead to their
    // content. The decoded object is dropped, and an archive that cannot be read is an ordinary
    // outcome.
    u.decodeObjectOfClasses({QStringLiteral("NSObject")}, QStringLiteral("root"));
    return 0;
}
