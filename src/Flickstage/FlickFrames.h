#pragma once
// The live-preview wire format, shared by both directions: one frame per
// message, a 16-byte header (8 reserved bytes, written as zero and ignored
// when read, then the payload length as an unsigned 64-bit little-endian
// number) followed by the payload, a keyed archive whose root object (under
// "root") is the message.
//
// Messages are property-list-like graphs: dictionaries, arrays, strings,
// numbers (integers, reals and booleans stay apart), data, point and size
// values, UUIDs (platform::UUIDObject), the null object
// (platform::NullObject) and drawing programs (QBXBytecode). Decoding admits
// only these classes; the bytes come from another machine.

#include "platform/KeyedArchiver.h"
#include "platform/Value.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstdint>

inline constexpr qsizetype FlickFrameHeaderLength = 16;
// A connection refuses a frame announcing more than this, unless told otherwise.
inline constexpr quint64 FlickDefaultMaximumPayloadLength = 16ull * 1024 * 1024;

// The classes a received message may be made of.
const QStringList& FlickPayloadClasses();

// The header of a frame carrying `payloadLength` bytes.
QByteArray FlickFrameHeader(quint64 payloadLength);

// The keyed archive of a message; empty (and *error set) when the graph
// cannot be archived.
QByteArray FlickArchivedPayload(const platform::Value& message, QString* error = nullptr);
// Header and archive in one block.
QByteArray FlickArchivedFrame(const platform::Value& message, QString* error = nullptr);

// The message held by a payload, or a null Value (and *error set) when the
// payload is no keyed archive of admitted classes, or holds no object.
// Decoding is bounded by `limits` (FlickDecodingLimits by default).
platform::KeyedUnarchiver::Limits FlickDecodingLimits(quint64 maximumPayloadLength);
platform::Value FlickUnarchivedPayload(const QByteArray& payload, QString* error = nullptr,
                                       quint64 maximumPayloadLength = FlickDefaultMaximumPayloadLength);

// Cuts a byte stream into frames. Bytes are appended as they arrive;
// complete frames are taken from the front through a read offset, and the
// consumed front is dropped only once it is at least half the buffer, so
// cutting many small frames out of one large arrival costs no copy per frame.
class FlickFrameReader {
public:
    enum class Status {
        NeedMore,  // no complete frame buffered
        Frame,     // *payload holds the next frame's payload
        Oversize,  // the next frame announces more than the maximum; the stream is unusable
    };

    explicit FlickFrameReader(quint64 maximumPayloadLength = FlickDefaultMaximumPayloadLength);

    quint64 maximumPayloadLength() const { return m_maximum; }
    void setMaximumPayloadLength(quint64 maximum) { m_maximum = maximum; }

    void append(const char* bytes, qsizetype count);
    void append(const QByteArray& bytes) { append(bytes.constData(), bytes.size()); }

    // The next complete frame. The payload shares the reader's buffer: it
    // stays valid until the next append or next call.
    Status next(QByteArray* payload);

    // Bytes received and not yet taken as frames.
    qsizetype pendingLength() const { return m_buffer.size() - m_offset; }
    // The length the refused frame announced (after Oversize).
    quint64 refusedLength() const { return m_refusedLength; }

private:
    QByteArray m_buffer;
    qsizetype m_offset = 0;
    quint64 m_maximum;
    quint64 m_refusedLength = 0;
    bool m_refused = false;
};
