// Cutting frames out of a byte stream and the messages' archive form,
// without a network.
#include "Flickstage/FlickFrames.h"

#include "Quillbox/QBX/QBXBytecode.h"

#include "platform/ArchivedValues.h"
#include "platform/ClassRegistry.h"
#include "platform/KeyedArchiver.h"

#include <QtEndian>

#include <gtest/gtest.h>

#include <limits>
#include <vector>

using platform::Value;
using platform::ValueArray;
using platform::ValueDictionary;

namespace {

// Builds a frame by hand, independently of the code under test: 8 reserved bytes, the payload
// length as 8 little-endian bytes, then the payload. "alpha" gives 16 + 5 = 21 bytes.
QByteArray rawFrame(const QByteArray& payload, const QByteArray& reserved = QByteArray(8, '\0'))
{
    QByteArray header = reserved;
    // Forces the field to eight bytes. The seven-byte "\xff\x01junk!" used below would otherwise
    // move the length forward by one.
    header.resize(8);
    QByteArray length(8, '\0');
    qToLittleEndian<quint64>(quint64(payload.size()), length.data());
    return header + length + payload;
}

// A header with no payload behind it, so huge lengths can be announced without allocating them.
QByteArray headerAnnouncing(quint64 length)
{
    QByteArray h(16, '\0');
    qToLittleEndian<quint64>(length, h.data() + 8);
    return h;
}

struct ReaderOutcome {
    std::vector<QByteArray> payloads;
    bool refused = false;
};

// Appends the chunks one by one, taking every complete frame after each.
ReaderOutcome feed(FlickFrameReader& reader, const std::vector<QByteArray>& chunks)
{
    ReaderOutcome out;
    for (const QByteArray& chunk : chunks) {
        reader.append(chunk);
        QByteArray payload;
        for (;;) {
            const auto status = reader.next(&payload);
            if (status == FlickFrameReader::Status::Frame) {
                // Copies the bytes out, so the collected payload stays valid whatever the reader
                // does with its buffer on the next append.
                out.payloads.push_back(QByteArray(payload.constData(), payload.size()));
                continue;
            }
            // Any status but Frame ends the loop for this chunk: the reader either needs more
            // bytes or has refused the stream. Each chunk overwrites the flag, so the result tells
            // the state after the last one.
            out.refused = status == FlickFrameReader::Status::Oversize;
            break;
        }
    }
    return out;
}

std::vector<QByteArray> bytewise(const QByteArray& data)
{
    std::vector<QByteArray> out;
    for (char c : data)
        out.push_back(QByteArray(1, c));
    return out;
}

} // namespace

TEST(FlickFrameReader, CutsFramesAsTheyComplete)
{
    const QByteArray a = rawFrame("alpha"), b = rawFrame("bravo!"), empty = rawFrame("");
    // With "alpha" as a 21-byte frame, the cuts fall at telling places: 16 bytes are the bare
    // header, 20 lack one byte, and 12 end four bytes into the length. The chunk after that cut
    // completes the first frame and carries three bytes of the second. An empty payload is a
    // complete frame of 16 bytes and must come out, not be taken for missing data.
    const struct {
        const char* name;
        std::vector<QByteArray> chunks;
        std::vector<QByteArray> payloads;
    } cases[] = {
        {"two frames in one arrival", {a + b}, {"alpha", "bravo!"}},
        {"header alone", {a.left(16)}, {}},
        {"header and all but the last byte", {a.left(a.size() - 1)}, {}},
        {"byte by byte", bytewise(a + b), {"alpha", "bravo!"}},
        {"split inside the length", {a.left(12), a.mid(12) + b.left(3), b.mid(3)}, {"alpha", "bravo!"}},
        {"reserved bytes ignored", {rawFrame("x", "\xff\x01junk!") + rawFrame("y", "FLICK!!!")}, {"x", "y"}},
        {"empty payload", {empty + a}, {"", "alpha"}},
    };
    for (const auto& c : cases) {
        FlickFrameReader reader;
        const ReaderOutcome out = feed(reader, c.chunks);
        EXPECT_FALSE(out.refused) << c.name;
        EXPECT_EQ(out.payloads, c.payloads) << c.name;
    }
}

TEST(FlickFrameReader, RefusesLengthsAboveItsMaximum)
{
    constexpr quint64 kMax = 100;
    // The maximum itself is still allowed; refusal starts one above. The last case is the smallest
    // length that fails on size alone: the largest qsizetype less 15, plus 16 header bytes, is one
    // more than qsizetype can hold.
    const struct {
        const char* name;
        quint64 maximum;
        quint64 announced;
        bool refused;
    } cases[] = {
        {"at the maximum", kMax, kMax, false},
        {"one above", kMax, kMax + 1, true},
        {"default maximum plus one", FlickDefaultMaximumPayloadLength, FlickDefaultMaximumPayloadLength + 1, true},
        // 16 + L would not be representable: refused even without a maximum.
        {"largest length, no maximum", std::numeric_limits<quint64>::max(), std::numeric_limits<quint64>::max(), true},
        {"2^63, no maximum", std::numeric_limits<quint64>::max(), quint64(1) << 63, true},
        {"signed size limit, no maximum", std::numeric_limits<quint64>::max(),
         quint64(std::numeric_limits<qsizetype>::max()) - 15, true},
    };
    for (const auto& c : cases) {
        FlickFrameReader reader(c.maximum);
        QByteArray payload;
        // Only the header is supplied, so an excessive length has to be refused before any payload
        // arrives. An allowed length merely leaves the frame incomplete, which is not Oversize.
        reader.append(headerAnnouncing(c.announced));
        const auto status = reader.next(&payload);
        EXPECT_EQ(status == FlickFrameReader::Status::Oversize, c.refused) << c.name;
        if (c.refused) {
            EXPECT_EQ(reader.refusedLength(), c.announced) << c.name;
            // Once refused the stream stays unusable.
            reader.append(rawFrame("later"));
            // The appended frame is well formed, yet it must not be delivered: the payload of the
            // refused one was never skipped, so no later frame boundary is known.
            EXPECT_EQ(reader.next(&payload), FlickFrameReader::Status::Oversize) << c.name;
        }
    }
}

TEST(FlickFrameReader, ManySmallFramesOfOneArrivalComeOutInOrder)
{
    // The frames are 17 to 20 bytes long, as the numbers have one to four digits, 98890 bytes in
    // all. Cut every 7919 bytes, that makes 13 arrivals, the last one shorter, with hundreds of
    // frames in each.
    QByteArray stream;
    for (int i = 0; i < 5000; ++i)
        stream += rawFrame(QByteArray::number(i));
    FlickFrameReader reader;
    // Arrivals that end mid-frame, so the consumed front is dropped while
    // part of a frame is still buffered.
    std::vector<QByteArray> chunks;
    for (qsizetype at = 0; at < stream.size(); at += 7919)
        chunks.push_back(stream.mid(at, 7919));
    const ReaderOutcome out = feed(reader, chunks);
    // Fatal, because the loop below indexes up to 4999.
    ASSERT_EQ(out.payloads.size(), 5000u);
    for (int i = 0; i < 5000; ++i)
        ASSERT_EQ(out.payloads[size_t(i)], QByteArray::number(i));
    // Each byte belonged to some frame, so nothing may remain buffered.
    EXPECT_EQ(reader.pendingLength(), 0);
}

namespace {

// A registered class outside the message classes.
class FlickStrangerObject : public platform::Object {
    // Because the class is registered, its refusal below has to come from the limit on message
    // classes and not from an unknown name.
    DL_OBJECT(FlickStrangerObject, platform::Object)
};
DL_DEFINE_CLASS(FlickStrangerObject)

QByteArray archiveOf(const Value& root)
{
    // Goes straight to the archiver, so the refusal test can make archives that are well formed
    // but no messages, such as one with a nil root.
    platform::KeyedArchiver a;
    a.encodeObject(root, QStringLiteral("root"));
    return a.finishEncoding();
}

} // namespace

TEST(FlickPayload, MessagesComeBackWithTheirKinds)
{
    const QUuid uuid(QStringLiteral("{12345678-9abc-def0-1234-56789abcdef0}"));
    ValueDictionary hello{{Value(QStringLiteral("messageType")), Value(QStringLiteral("hello"))},
                          {Value(QStringLiteral("compatibilityVersion")), Value(30000)}};
    // A row with a text is compared through toString, one without through isEqual. The UUID needs
    // the text because it does not come back as the object sent but as a string, in upper case and
    // without braces.
    const struct {
        const char* name;
        Value message;
        Value::Type type;
        QString text;  // toString of the result, where telling
    } cases[] = {
        {"string", Value(QStringLiteral("ping")), Value::Type::String, QStringLiteral("ping")},
        {"integer", Value(30000), Value::Type::Integer, QStringLiteral("30000")},
        {"real with integer value", Value(1.0), Value::Type::Real, QStringLiteral("1")},
        {"boolean", Value(true), Value::Type::Bool, {}},
        {"data", Value(QByteArray("\x89PNG", 4)), Value::Type::Data, {}},
        {"point", Value(platform::Point{1.5, -2}), Value::Type::Point, {}},
        {"size", Value(platform::Size{320, 480}), Value::Type::Size, {}},
        {"dictionary", Value(hello), Value::Type::Dictionary, {}},
        {"UUID, read as its text", platform::UUIDObject::value(uuid), Value::Type::String,
         QStringLiteral("12345678-9ABC-DEF0-1234-56789ABCDEF0")},
        {"null object", platform::NullObject::value(), Value::Type::Object, {}},
    };
    for (const auto& c : cases) {
        QString error;
        const Value back = FlickUnarchivedPayload(FlickArchivedPayload(c.message), &error);
        ASSERT_TRUE(error.isEmpty()) << c.name << ": " << error.toStdString();
        // The type is checked apart from the content, since the text "1" of the real 1.0 could
        // equally come from an integer.
        EXPECT_EQ(back.type(), c.type) << c.name;
        // A result of type Object gets no comparison of content here; the next test checks the
        // null object's identity inside a dictionary.
        if (!c.text.isNull())
            EXPECT_EQ(back.toString(), c.text) << c.name;
        else if (c.type != Value::Type::Object)
            EXPECT_TRUE(back.isEqual(c.message)) << c.name;
    }
}

TEST(FlickPayload, NullObjectAndProgramsInsideCollections)
{
    // A small program with one instruction and one count, so that its data is not empty and a lost
    // or altered byte shows in the comparison below.
    auto program = QBXBytecode::bytecode();
    program->appendInstruction(7);
    program->appendCount(42);
    const Value message(ValueDictionary{
        {Value(QStringLiteral("selectedCanvasIdentifier")), platform::NullObject::value()},
        {Value(QStringLiteral("canvasBytecodes")), Value(ValueDictionary{{Value(QStringLiteral("c1")), Value(program)}})},
        {Value(QStringLiteral("list")), Value(ValueArray{platform::NullObject::value(), Value(false), Value(0.5)})},
    });
    QString error;
    const Value back = FlickUnarchivedPayload(FlickArchivedPayload(message), &error);
    ASSERT_TRUE(error.isEmpty()) << error.toStdString();
    const ValueDictionary& d = back.toDictionary();
    // Compares with the shared null object itself: a key that holds null has to come back as that
    // object and not as a missing value.
    EXPECT_EQ(d.value(Value(QStringLiteral("selectedCanvasIdentifier"))).toObject(), platform::NullObject::null());
    const auto bytes = d.value(Value(QStringLiteral("canvasBytecodes")))
                           .toDictionary()
                           .value(Value(QStringLiteral("c1")))
                           .objectAs<QBXBytecode>();
    // Fatal, because the program is dereferenced next. The pointer is null if the entry is missing
    // or of another class.
    ASSERT_TRUE(bytes);
    EXPECT_EQ(bytes->data(), program->data());
    const ValueArray& list = d.value(Value(QStringLiteral("list"))).toArray();
    ASSERT_EQ(list.size(), 3u);
    // The elements of the list keep their kinds as well: null stays an object, false a boolean and
    // 0.5 a real.
    EXPECT_TRUE(platform::NullObject::isNullObject(list[0]));
    EXPECT_EQ(list[1].type(), Value::Type::Bool);
    EXPECT_EQ(list[2].type(), Value::Type::Real);
}

TEST(FlickPayload, RefusesWhatIsNoMessage)
{
    // Each payload fails at a different stage: the first two are no property list, the next has no
    // root object, and the one after has a root of a class that is not admitted. The truncated one
    // loses its last five bytes, which cuts into the trailer that ends a binary property list.
    const struct {
        const char* name;
        QByteArray payload;
        const char* why;
    } cases[] = {
        {"empty", QByteArray(), "not a binary property list"},
        {"text", QByteArray("hello, peer"), "not a binary property list"},
        {"root is nil", archiveOf(Value()), "no object"},
        {"class outside the messages", archiveOf(Value(std::make_shared<FlickStrangerObject>())),
         "FlickStrangerObject"},
        {"truncated", archiveOf(Value(QStringLiteral("ping"))).chopped(5), ""},
    };
    for (const auto& c : cases) {
        QString error;
        const Value v = FlickUnarchivedPayload(c.payload, &error);
        // A refusal shows in two ways, a null value and an error text, while the successful reads
        // above leave the error empty. The text has to name the reason, for instance the class
        // that was not admitted.
        EXPECT_TRUE(v.isNull()) << c.name;
        EXPECT_TRUE(error.contains(QString::fromUtf8(c.why)) && !error.isEmpty()) << c.name << ": " << error.toStdString();
    }
}

TEST(FlickPayload, FrameIsHeaderThenArchive)
{
    const Value message(QStringLiteral("pong"));
    const QByteArray frame = FlickArchivedFrame(message);
    const QByteArray payload = FlickArchivedPayload(message);
    // Fatal, so the slices below stay within the frame. The message is archived twice, once inside
    // the frame and once alone, so the test also relies on equal messages giving equal bytes.
    ASSERT_EQ(frame.size(), 16 + payload.size());
    EXPECT_EQ(frame.left(8), QByteArray(8, '\0'));
    // Reads the length from its place after the reserved bytes. It counts the payload alone,
    // without the 16 header bytes.
    EXPECT_EQ(qFromLittleEndian<quint64>(frame.constData() + 8), quint64(payload.size()));
    EXPECT_EQ(frame.mid(16), payload);
}
