// Live-preview frames as a peer sends them: the byte stream is cut into
// frames (arriving in pieces of a size the input's first byte picks) and
// every frame's payload is decoded as a message.
#include "FuzzSupport.h"

#include "Flickstage/FlickFrames.h"

#include "Quillbox/QBX/QBXBytecode.h"

#include "platform/ArchivedValues.h"

#include <QUuid>

#include <algorithm>
#include <initializer_list>

using platform::Value;
using platform::ValueArray;
using platform::ValueDictionary;

namespace {

// Builds seed streams of archived messages, then replays an input as a connection would deliver
// it. A stream is one byte for the piece size followed by frames placed back to back. The test
// appends one piece at a time to a single reader, takes out the frames that have become complete
// and unarchives their payloads. Decoded messages are dropped, so nothing beyond the decoding is
// checked.
Value flickFuzzMessage(std::initializer_list<ValueDictionary::Entry> entries)
{
    return Value(ValueDictionary(entries));
}

QByteArray flickFuzzSeed(const QList<Value>& messages, char pieceSize)
{
    // The fill constructor makes exactly one byte, also for a piece size of 0.
    QByteArray out(1, pieceSize);
    for (const Value& m : messages)
        out += FlickArchivedFrame(m);
    return out;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    fuzzsupport::initialize(argc, argv, [](const fuzzsupport::SeedWriter& write) {
        const auto s = [](const char* text) { return Value(QString::fromUtf8(text)); };
        const Value hello = flickFuzzMessage({{s("messageType"), s("hello")},
                                              {s("compatibilityVersion"), Value(30000)},
                                              {s("versionString"), s("3.2.0")},
                                              {s("computer"), s("Desk")},
                                              {s("user"), s("Ann")}});
        const Value deviceInfo = flickFuzzMessage({{s("messageType"), s("deviceInfo")},
                                                   {s("deviceName"), s("Tablet")},
                                                   {s("screenScale"), Value(2.0)},
                                                   {s("modelIdentifier"), s("Tab7,1")}});
        auto program = QBXBytecode::bytecode();
        program->appendInstruction(1);
        program->appendOptimalNumber(12.5);
        // The per-canvas dictionaries share the key "c1", so the message describes one canvas
        // throughout while its values cover bytecode, a flag, a size, a point, an array and raw
        // data.
        const Value update = flickFuzzMessage(
            {{s("messageType"), s("update")},
             {s("UUID"), platform::UUIDObject::value(QUuid(QStringLiteral("{6f1c0e6a-2b1d-4c55-9f0e-0a1b2c3d4e5f}")))},
             {s("selectedCanvasIdentifier"), platform::NullObject::value()},
             {s("canvasBytecodes"), flickFuzzMessage({{s("c1"), Value(program)}})},
             {s("canvasFlipStatuses"), flickFuzzMessage({{s("c1"), Value(true)}})},
             {s("canvasSizes"), flickFuzzMessage({{s("c1"), Value(platform::Size{320, 480})}})},
             {s("canvasOrigins"), flickFuzzMessage({{s("c1"), Value(platform::Point{10, 20})}})},
             {s("canvasParameters"), flickFuzzMessage({{s("c1"), Value(ValueArray{s("width")})}})},
             {s("bitmaps"), flickFuzzMessage({{s("logo@2x"), Value(QByteArray("\x89PNG\r\n\x1a\n", 8))}})}});
        // The piece sizes differ on purpose: 0 delivers the whole stream at once, 7 cuts a frame
        // into many parts, and the last seed puts three frames in one stream, two of them bare
        // strings instead of dictionaries.
        return fuzzsupport::writeNumberedSeeds(
            write, QStringLiteral("flick"),
            {flickFuzzSeed({hello}, 0), flickFuzzSeed({deviceInfo}, 7), flickFuzzSeed({update}, 100),
             flickFuzzSeed({s("ping"), hello, s("update done")}, 16)});
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    // Piece size 1…256 (0 reads as everything at once).
    const size_t piece = data[0] == 0 ? size : size_t(data[0]);
    // A small maximum, so that the refusal is reached with short inputs too.
    FlickFrameReader reader(32 * 1024);
    QByteArray payload;
    // The loop starts after the size byte, and the last piece is cut to what is left. With a size
    // byte of 100 and 251 bytes in all, the pieces are 100, 100 and 50 bytes long. A size byte of
    // 0 makes one pass over size - 1 bytes.
    for (size_t at = 1; at < size; at += piece) {
        reader.append(reinterpret_cast<const char*>(data + at), qsizetype(std::min(piece, size - at)));
        // One piece can complete several frames, so the reader is drained until it reports
        // something other than a frame. A frame still lacking bytes waits for the next append.
        for (;;) {
            const auto status = reader.next(&payload);
            if (status != FlickFrameReader::Status::Frame)
                break;
            FlickUnarchivedPayload(payload, nullptr, reader.maximumPayloadLength());
        }
        // The status above is local to the inner loop, so the reader is asked again with no bytes
        // added in between. An oversize frame ends the input, and the remaining pieces are not
        // appended.
        if (reader.next(&payload) == FlickFrameReader::Status::Oversize)
            return 0;
    }
    return 0;
}
