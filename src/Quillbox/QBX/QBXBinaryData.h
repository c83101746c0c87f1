#pragma once
// The byte buffer of drawing programs and the readers that decode it.
//
// Programs are a file and wire format: every multi-byte operand is
// little-endian, strings are a 4-byte byte count followed by the text in
// UTF-32 little-endian. Programs arrive from documents and peers, so the
// readers never pass the end: a read that does not fit leaves the cursor at
// QBXReadFailedCursor (every later read fails too) and answers zero.

#include "platform/ClassRegistry.h"
#include "platform/Object.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <cstring>
#include <memory>

class QBXBinaryData : public platform::Object {
    DL_OBJECT(QBXBinaryData, platform::Object)

public:
    QBXBinaryData() = default;
    static std::shared_ptr<QBXBinaryData> binaryData();

    // The bytes (shared copy-on-write: a copy taken by a reader stays as it was).
    const QByteArray& data() const { return m_data; }
    void setData(const QByteArray& data) { m_data = data; }

    void appendSignedInteger(qint32 value);
    void appendUnsignedInteger(quint32 value);
    void appendNumber(double value);
    void appendNumberFloat(float value);
    void appendNumberInt16(qint64 value);  // low 16 bits
    void appendNumberInt8(qint64 value);   // low 8 bits
    void appendByte(qint64 value);         // low 8 bits
    // Byte count of the UTF-32 little-endian form, then those bytes. Always a
    // well-formed operand: an unpaired surrogate becomes U+FFFD.
    void appendString(const QString& text);
    void appendData(const QBXBinaryData& other);
    // The same, taking the other's bytes (the other is left empty): when
    // this data is empty, or shorter, the bytes are kept in the other's
    // buffer instead of copied, so a fragment holding megabytes of text passes
    // through the nested joins of a program without a copy per level.
    void appendData(QBXBinaryData&& other);

    // Exactly one key, "data", holding the bytes.
    void encodeWithCoder(platform::KeyedArchiver& coder) const override;
    void initWithCoder(platform::KeyedUnarchiver& coder) override;

protected:
    QByteArray m_data;
};

// UTF-32 little-endian bytes of a text (unpaired surrogates become U+FFFD).
QByteArray QBXUTF32LEFromString(const QString& text);
// The text of UTF-32 little-endian bytes; a unit that is no Unicode scalar
// value, and trailing bytes short of a unit, become U+FFFD.
QString QBXStringFromUTF32LE(const char* bytes, quint64 count);

// ---- readers --------------------------------------------------------------

constexpr quint64 QBXReadFailedCursor = ~quint64(0);

// The program's bytes as the readers see them.
struct QBXBytes {
    const uint8_t* bytes = nullptr;
    quint64 length = 0;
    QBXBytes() = default;
    QBXBytes(const uint8_t* b, quint64 n) : bytes(b), length(n) {}
    explicit QBXBytes(const QByteArray& data)
        : bytes(reinterpret_cast<const uint8_t*>(data.constData())), length(quint64(data.size()))
    {
    }
    // True (and the cursor advanced past them) when n bytes remain at the cursor.
    bool take(quint64& cursor, quint64 n) const
    {
        if (cursor > length || length - cursor < n) {
            cursor = QBXReadFailedCursor;
            return false;
        }
        cursor += n;
        return true;
    }
};

inline bool QBXReadFailed(quint64 cursor) { return cursor == QBXReadFailedCursor; }

namespace qbxdetail {
template <class T>
inline T readLE(const QBXBytes& b, quint64& cursor)
{
    const quint64 at = cursor;
    if (!b.take(cursor, sizeof(T)))
        return T{};
    T value;
    std::memcpy(&value, b.bytes + at, sizeof(T));  // the machines this builds for are little-endian
    return value;
}
} // namespace qbxdetail

static_assert(Q_BYTE_ORDER == Q_LITTLE_ENDIAN, "the program readers and writers assume a little-endian host");

inline unsigned QBXReadByte(const QBXBytes& b, quint64& cursor) { return qbxdetail::readLE<uint8_t>(b, cursor); }
inline double QBXReadInt8(const QBXBytes& b, quint64& cursor) { return qbxdetail::readLE<int8_t>(b, cursor); }
inline double QBXReadInt16(const QBXBytes& b, quint64& cursor) { return qbxdetail::readLE<int16_t>(b, cursor); }
inline quint32 QBXReadUInt32(const QBXBytes& b, quint64& cursor) { return qbxdetail::readLE<uint32_t>(b, cursor); }
inline qint32 QBXReadInt32(const QBXBytes& b, quint64& cursor) { return qbxdetail::readLE<int32_t>(b, cursor); }
inline double QBXReadFloat(const QBXBytes& b, quint64& cursor) { return qbxdetail::readLE<float>(b, cursor); }
inline double QBXReadDouble(const QBXBytes& b, quint64& cursor) { return qbxdetail::readLE<double>(b, cursor); }
// A 4-byte count n, then n bytes of UTF-32 little-endian text. An empty text
// when the count or the text does not fit (the cursor then reads as failed).
QString QBXReadString(const QBXBytes& b, quint64& cursor);
// Copies `count` bytes into `out`; false (nothing copied) when they do not fit.
bool QBXReadBytes(const QBXBytes& b, quint64& cursor, void* out, quint64 count);
