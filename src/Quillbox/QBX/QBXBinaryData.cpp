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

void QBXBinaryData::appendString(const QString& text)
{
    const QByteArray utf32 = QBXUTF32LEFromString(text);
    appendUnsignedInteger(quint32(utf32.size()));
    m_data.append(utf32);
}

void QBXBinaryData::appendData(const QBXBinaryData& other) { m_data.append(other.m_data); }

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
    QByteArray out;
    out.reserve(text.size() * 4);
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t u = text.at(i).unicode();
        char32_t scalar = u;
        if (QChar::isHighSurrogate(u) && i + 1 < n && QChar::isLowSurrogate(text.at(i + 1).unicode())) {
            scalar = QChar::surrogateToUcs4(u, text.at(i + 1).unicode());
            ++i;
        } else if (QChar::isSurrogate(u)) {
            scalar = 0xFFFD;
        }
        appendLE<uint32_t>(out, uint32_t(scalar));
    }
    return out;
}

QString QBXStringFromUTF32LE(const char* bytes, quint64 count)
{
    QString out;
    out.reserve(qsizetype(count / 4 + 1));
    quint64 i = 0;
    for (; i + 4 <= count; i += 4) {
        uint32_t unit;
        std::memcpy(&unit, bytes + i, 4);
        const bool scalar = unit < 0x110000 && !(unit >= 0xD800 && unit <= 0xDFFF);
        const char32_t c = scalar ? char32_t(unit) : char32_t(0xFFFD);
        if (QChar::requiresSurrogates(c)) {
            out.append(QChar(QChar::highSurrogate(c)));
            out.append(QChar(QChar::lowSurrogate(c)));
        } else {
            out.append(QChar(char16_t(c)));
        }
    }
    if (i < count)
        out.append(QChar(char16_t(0xFFFD)));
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
