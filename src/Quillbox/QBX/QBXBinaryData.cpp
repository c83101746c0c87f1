#include "Quillbox/QBX/QBXBinaryData.h"

#include "platform/KeyedArchiver.h"

DL_DEFINE_CLASS(QBXBinaryData)

std::shared_ptr<QBXBinaryData> QBXBinaryData::binaryData() { return std::make_shared<QBXBinaryData>(); }

namespace {
template <class T>
void appendLE(QByteArray& data, T value)
{
    char bytes[sizeof(T)];
    std::memcpy(bytes, &value, sizeof(T));
    data.append(bytes, qsizetype(sizeof(T)));
}
} // namespace

void QBXBinaryData::appendSignedInteger(qint32 value) { appendLE<int32_t>(m_data, value); }
void QBXBinaryData::appendUnsignedInteger(quint32 value) { appendLE<uint32_t>(m_data, value); }
void QBXBinaryData::appendNumber(double value) { appendLE<double>(m_data, value); }
void QBXBinaryData::appendNumberFloat(float value) { appendLE<float>(m_data, value); }
void QBXBinaryData::appendNumberInt16(qint64 value) { appendLE<uint16_t>(m_data, uint16_t(quint64(value) & 0xFFFF)); }
void QBXBinaryData::appendNumberInt8(qint64 value) { m_data.append(char(quint64(value) & 0xFF)); }
void QBXBinaryData::appendByte(qint64 value) { m_data.append(char(quint64(value) & 0xFF)); }

namespace {

// Writes the UTF-32 little-endian units of the text at `out` (room for
// text.size() units) and answers how many bytes it wrote. Written through a
// pointer: appending unit by unit costs a container call per character,
// which dominated compiling a document with megabytes of text.
qsizetype writeUTF32LE(const QString& text, char* out)
{
    const char16_t* units = reinterpret_cast<const char16_t*>(text.constData());
    const qsizetype n = text.size();
    char* p = out;
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t u = units[i];
        char32_t scalar = u;
        if (QChar::isHighSurrogate(u) && i + 1 < n && QChar::isLowSurrogate(units[i + 1])) {
            scalar = QChar::surrogateToUcs4(u, units[i + 1]);
            ++i;
        } else if (QChar::isSurrogate(u)) {
            scalar = 0xFFFD;
        }
        const auto value = uint32_t(scalar);
        const char bytes[4] = {char(value & 0xFF), char((value >> 8) & 0xFF), char((value >> 16) & 0xFF),
                               char(value >> 24)};
        std::memcpy(p, bytes, 4);
        p += 4;
    }
    return p - out;
}

} // namespace

void QBXBinaryData::appendString(const QString& text)
{
    // The count goes first; the units are written straight after it, into
    // the data itself.
    const qsizetype countAt = m_data.size();
    m_data.resize(countAt + 4 + text.size() * 4);
    const qsizetype written = writeUTF32LE(text, m_data.data() + countAt + 4);
    m_data.truncate(countAt + 4 + written);
    const auto count = uint32_t(written);
    const char bytes[4] = {char(count & 0xFF), char((count >> 8) & 0xFF), char((count >> 16) & 0xFF),
                           char(count >> 24)};
    std::memcpy(m_data.data() + countAt, bytes, 4);
}

void QBXBinaryData::appendData(const QBXBinaryData& other) { m_data.append(other.m_data); }

void QBXBinaryData::appendData(QBXBinaryData&& other)
{
    QByteArray& bytes = other.m_data;
    if (m_data.isEmpty()) {
        m_data.swap(bytes);
    } else if (bytes.size() > m_data.size() && bytes.isDetached()) {
        // The smaller part goes in front of the larger one inside the larger
        // one's buffer: growing it in place and moving its bytes up costs far
        // less than filling new memory with a copy of megabytes.
        const qsizetype front = m_data.size();
        const qsizetype back = bytes.size();
        bytes.resize(front + back);
        std::memmove(bytes.data() + front, bytes.constData(), size_t(back));
        std::memcpy(bytes.data(), m_data.constData(), size_t(front));
        m_data.swap(bytes);
    } else {
        m_data.append(bytes);
    }
    bytes.clear();
}

void QBXBinaryData::encodeWithCoder(platform::KeyedArchiver& coder) const
{
    coder.encodeData(m_data, QStringLiteral("data"));
}

void QBXBinaryData::initWithCoder(platform::KeyedUnarchiver& coder)
{
    m_data = coder.decodeData(QStringLiteral("data"));
}

QByteArray QBXUTF32LEFromString(const QString& text)
{
    QByteArray out(text.size() * 4, Qt::Uninitialized);
    out.truncate(writeUTF32LE(text, out.data()));
    return out;
}

QString QBXStringFromUTF32LE(const char* bytes, quint64 count)
{
    // At most two UTF-16 units per scalar, and one for a cut tail.
    QString out(qsizetype(count / 4 * 2 + 1), Qt::Uninitialized);
    char16_t* units = reinterpret_cast<char16_t*>(out.data());
    qsizetype length = 0;
    quint64 i = 0;
    for (; i + 4 <= count; i += 4) {
        const auto* b = reinterpret_cast<const unsigned char*>(bytes + i);
        const uint32_t unit = uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
        const bool scalar = unit < 0x110000 && !(unit >= 0xD800 && unit <= 0xDFFF);
        const char32_t c = scalar ? char32_t(unit) : char32_t(0xFFFD);
        if (QChar::requiresSurrogates(c)) {
            units[length++] = QChar::highSurrogate(c);
            units[length++] = QChar::lowSurrogate(c);
        } else {
            units[length++] = char16_t(c);
        }
    }
    if (i < count)
        units[length++] = char16_t(0xFFFD);
    out.truncate(length);
    return out;
}

QString QBXReadString(const QBXBytes& b, quint64& cursor)
{
    const quint64 count = QBXReadUInt32(b, cursor);
    const quint64 at = cursor;
    if (!b.take(cursor, count))
        return {};
    return QBXStringFromUTF32LE(reinterpret_cast<const char*>(b.bytes + at), count);
}

bool QBXReadBytes(const QBXBytes& b, quint64& cursor, void* out, quint64 count)
{
    const quint64 at = cursor;
    if (!b.take(cursor, count))
        return false;
    if (count)
        std::memcpy(out, b.bytes + at, count);
    return true;
}
