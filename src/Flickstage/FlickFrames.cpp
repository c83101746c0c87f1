/*
 * Turns messages into framed bytes and back. On the way out a message is archived, then prefixed
 * with a header giving the archive's length. On the way in FlickFrameReader collects arriving
 * bytes and yields one payload at a time, which FlickUnarchivedPayload decodes under size, depth
 * and work limits. Only the reader keeps state between calls; once it refuses a length it stays
 * refused.
 */
#include "Flickstage/FlickFrames.h"

#include "platform/ArchivedValues.h"

#include <QtEndian>

#include <algorithm>
#include <cstring>
#include <limits>

namespace {
const QString kFlickRootKey = QStringLiteral("root");
} // namespace

const QStringList& FlickPayloadClasses()
{
    static const QStringList classes{
        QStringLiteral("NSDictionary"), QStringLiteral("NSArray"), QStringLiteral("NSString"),
        QStringLiteral("NSNumber"),     QStringLiteral("NSData"),  QStringLiteral("NSValue"),
        QStringLiteral("NSUUID"),       QStringLiteral("NSNull"),  QStringLiteral("QBXBytecode"),
    };
    return classes;
}

QByteArray FlickFrameHeader(quint64 payloadLength)
{
    QByteArray header(FlickFrameHeaderLength, '\0');
    // Bytes 8 to 15 take the length, lowest byte first: 300 is 0x12C, so they read 2C 01 and six
    // zeros.
    qToLittleEndian<quint64>(payloadLength, header.data() + 8);
    return header;
}

QByteArray FlickArchivedPayload(const platform::Value& message, QString* error)
{
    platform::KeyedArchiver archiver;
    archiver.encodeObject(message, kFlickRootKey);
    QByteArray payload = archiver.finishEncoding();
    if (error)
        *error = archiver.errorMessage();
    return payload;
}

QByteArray FlickArchivedFrame(const platform::Value& message, QString* error)
{
    const QByteArray payload = FlickArchivedPayload(message, error);
    // An empty archive means failure, so no frame with a bare header is made.
    if (payload.isEmpty())
        return QByteArray();
    QByteArray frame;
    frame.reserve(FlickFrameHeaderLength + payload.size());
    frame.append(FlickFrameHeader(quint64(payload.size())));
    frame.append(payload);
    return frame;
}

platform::KeyedUnarchiver::Limits FlickDecodingLimits(quint64 maximumPayloadLength)
{
    platform::KeyedUnarchiver::Limits limits;
    // The limit is signed; without the clamp a huge unsigned maximum would turn negative.
    limits.maximumBytes = qint64(std::min<quint64>(maximumPayloadLength, quint64(std::numeric_limits<qint64>::max())));
    // Messages are a few levels of dictionaries and arrays.
    limits.maximumDepth = 64;
    // A reference is at least one byte of the archive; a shared member may be
    // referred to many times, which this bounds.
    limits.maximumWork = 20'000'000;
    return limits;
}

platform::Value FlickUnarchivedPayload(const QByteArray& payload, QString* error, quint64 maximumPayloadLength)
{
    platform::KeyedUnarchiver unarchiver(payload, FlickDecodingLimits(maximumPayloadLength));
    platform::Value message = unarchiver.decodeObjectOfClasses(FlickPayloadClasses(), kFlickRootKey);
    unarchiver.finishDecoding();
    QString why = unarchiver.errorMessage();
    // An archive can decode without an error and still hold nothing; that counts as a failure too.
    if (why.isEmpty() && message.isNull())
        why = QStringLiteral("the archive holds no object");
    if (error)
        *error = why;
    // Any error discards the message, even if part of it was decoded.
    return why.isEmpty() ? message : platform::Value();
}

FlickFrameReader::FlickFrameReader(quint64 maximumPayloadLength) : m_maximum(maximumPayloadLength) {}

void FlickFrameReader::append(const char* bytes, qsizetype count)
{
    if (count <= 0 || m_refused)
        return;
    // Moving or overwriting the consumed front ends the life of payloads handed out earlier. With
    // 100 bytes buffered, an offset of 40 leaves them in place, while 50 drops the first 50.
    if (m_offset > 0 && m_offset == m_buffer.size()) {
        m_buffer.resize(0);  // keeps the capacity
        m_offset = 0;
    } else if (m_offset > 0 && m_offset >= m_buffer.size() / 2) {
        m_buffer.remove(0, m_offset);
        m_offset = 0;
    }
    m_buffer.append(bytes, count);
}

FlickFrameReader::Status FlickFrameReader::next(QByteArray* payload)
{
    if (m_refused)
        return Status::Oversize;
    const qsizetype available = m_buffer.size() - m_offset;
    if (available < FlickFrameHeaderLength)
        return Status::NeedMore;
    const char* header = m_buffer.constData() + m_offset;
    const quint64 length = qFromLittleEndian<quint64>(header + 8);
    // 16 + length must stay representable, and the frame must fit what this
    // reader buffers at most.
    if (length > m_maximum || length > quint64(std::numeric_limits<qsizetype>::max() - FlickFrameHeaderLength)) {
        // A length equal to the maximum still passes. The refused header is not consumed, and
        // later appends are ignored, so the buffer stops growing.
        m_refused = true;
        m_refusedLength = length;
        return Status::Oversize;
    }
    // At least 16 bytes are available here, so the subtraction can't go negative. For a length of
    // 10, 20 buffered bytes leave 4 and must wait; 26 are enough.
    if (quint64(available - FlickFrameHeaderLength) < length)
        return Status::NeedMore;
    *payload = QByteArray::fromRawData(header + FlickFrameHeaderLength, qsizetype(length));
    // Only the offset moves, by 26 for a 10-byte payload; the bytes stay put because the payload
    // points into the buffer without a copy. A length of zero yields a frame with an empty
    // payload.
    m_offset += FlickFrameHeaderLength + qsizetype(length);
    return Status::Frame;
}
