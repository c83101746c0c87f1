/*
 * Decodes big-endian numbers, strings, colours and vector paths from a byte array held in memory.
 * Nearly all reading goes through take(), which checks the request with require() before it moves
 * m_position, so a request refused there leaves the position where it was. The number readers
 * combine single bytes by shifting, which makes them independent of the host's byte order and
 * alignment. The string, colour and path readers are built on the small ones and rely on the
 * position carried from call to call, so the order of their reads is the layout of the data.
 */
#include "import/DLData.h"

#include "platform/Assert.h"

#include <QStringDecoder>

#include <bit>
#include <cstring>
#include <vector>

namespace {

QString dataReadFailure(std::uint64_t count, std::uint64_t position, std::uint64_t length)
{
    return QStringLiteral("A read of %1 bytes at position %2 passes the end of the data (%3 bytes).")
        .arg(count)
        .arg(position)
        .arg(length);
}

} // namespace

void DLData::require(std::uint64_t count) const
{
    // The second test matters for a count of 0: past the end bytesLeft() is 0 too, so the first
    // test alone would let take() form a pointer beyond the data. Comparing with bytesLeft(), not
    // adding count to the position, keeps a huge count from wrapping.
    if (count > bytesLeft() || m_position > length())
        throw DLDataError(dataReadFailure(count, m_position, length()).toStdString());
}

// The pointer refers into m_data itself, so it must not be used after this object or its array is
// gone.
const std::uint8_t* DLData::take(std::uint64_t count)
{
    require(count);
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(m_data.constData()) + m_position;
    m_position += count;
    return bytes;
}

bool DLData::isSignature(std::string_view signature)
{
    const std::uint8_t* bytes = take(signature.size());
    return std::memcmp(bytes, signature.data(), signature.size()) == 0;
}

// Unlike isSignature(), this passes over a signature longer than the bytes left instead of
// throwing. The first match wins, so a signature that begins a longer one hides it when listed
// earlier.
bool DLData::isAnyFromSignatures(std::initializer_list<std::string_view> signatures)
{
    for (std::string_view signature : signatures) {
        if (signature.size() > bytesLeft())
            continue;
        const auto* bytes = reinterpret_cast<const std::uint8_t*>(m_data.constData()) + m_position;
        if (std::memcmp(bytes, signature.data(), signature.size()) == 0) {
            m_position += signature.size();
            return true;
        }
    }
    return false;
}

std::uint8_t DLData::readUnsignedChar()
{
    return *take(1);
}

std::int8_t DLData::readSignedChar()
{
    return std::int8_t(*take(1));
}

std::uint16_t DLData::readUnsignedShort()
{
    const std::uint8_t* b = take(2);
    return std::uint16_t((unsigned(b[0]) << 8) | b[1]);
}

std::int16_t DLData::readSignedShort()
{
    return std::int16_t(readUnsignedShort());
}

std::uint32_t DLData::readUnsignedInt()
{
    const std::uint8_t* b = take(4);
    // The bytes are widened before the shift, because a first byte of 0x80 or more shifted by 24
    // as a plain int would run into the sign bit.
    return (std::uint32_t(b[0]) << 24) | (std::uint32_t(b[1]) << 16) | (std::uint32_t(b[2]) << 8) | b[3];
}

std::int32_t DLData::readSignedInt()
{
    return std::int32_t(readUnsignedInt());
}

double DLData::readFixedPointNumber()
{
    const std::uint8_t* b = take(4);
    // The top four bits serve only as the sign: FF 80 00 00 gives 15 - 16 + 128 / 256 = -0.5. A
    // value there other than 0 or 15 is logged and dropped, and the low four bits alone form the
    // integer part.
    const unsigned high = b[0] >> 4;
    int integer = b[0] & 0x0F;
    if (high == 0x0F)
        integer -= 16;
    else if (high != 0)
        platform::logLine(QStringLiteral("wrong point coordinate"));
    return integer + b[1] / 256.0 + b[2] / 65536.0 + b[3] / 16777216.0;
}

double DLData::readFloat()
{
    return double(std::bit_cast<float>(readUnsignedInt()));
}

double DLData::readDouble()
{
    const std::uint64_t high = readUnsignedInt();
    const std::uint64_t low = readUnsignedInt();
    return std::bit_cast<double>((high << 32) | low);
}

std::optional<QString> DLData::readStringOfLength(std::uint64_t length)
{
    if (length == 0)
        return std::nullopt;
    const auto* bytes = reinterpret_cast<const char*>(take(length));
    const auto* zero = static_cast<const char*>(std::memchr(bytes, 0, length));
    const qsizetype textLength = zero ? qsizetype(zero - bytes) : qsizetype(length);
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    // The decoder does its work in this conversion to QString, so hasError() has an answer only
    // afterwards.
    QString text = decoder.decode(QByteArrayView(bytes, textLength));
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

std::optional<QString> DLData::readPascalStringWithPaddingMultipleOf(int multiple)
{
    const std::uint64_t start = m_position;
    const std::uint8_t textLength = readUnsignedChar();
    std::optional<QString> text = readStringOfLength(textLength);
    const std::uint64_t taken = 1 + std::uint64_t(textLength);
    // Padding counts from the length byte: with a multiple of 4, four bytes of text take 5 and the
    // position goes to start + 8. The jump itself is not checked; if it passes the end, the next
    // read throws.
    if (multiple > 1 && taken % std::uint64_t(multiple) != 0)
        m_position = start + (taken / std::uint64_t(multiple) + 1) * std::uint64_t(multiple);
    return text;
}

std::optional<QString> DLData::readUnicodeString()
{
    const std::uint32_t count = readUnsignedInt();
    if (count == 0)
        return std::nullopt;
    // The product is formed in 64 bits, so a large count cannot wrap to a small one and slip
    // through the check.
    const std::uint8_t* bytes = take(std::uint64_t(count) * 2);
    qsizetype units = qsizetype(count);
    if (bytes[2 * (count - 1)] == 0 && bytes[2 * (count - 1) + 1] == 0)
        --units;
    QString text(units, Qt::Uninitialized);
    char16_t* out = reinterpret_cast<char16_t*>(text.data());
    for (qsizetype i = 0; i < units; ++i)
        out[i] = char16_t((unsigned(bytes[2 * i]) << 8) | bytes[2 * i + 1]);
    return text;
}

std::optional<QString> DLData::readStringWithPrecedingLength()
{
    std::uint32_t textLength = readUnsignedInt();
    if (textLength == 0)
        textLength = 4;
    return readStringOfLength(textLength);
}

platform::Color DLData::readColor()
{
    const std::uint16_t space = readUnsignedShort();
    if (space != 0) {
        platform::logLine(QStringLiteral("color space isn't RGB"));
        return platform::Color::colorWithRed(0, 0, 0, 1);
    }
    const double red = readUnsignedShort() / 65535.0;
    const double green = readUnsignedShort() / 65535.0;
    const double blue = readUnsignedShort() / 65535.0;
    take(2);
    return platform::Color::colorWithRed(red, green, blue, 1);
}

QByteArray DLData::readDataOfLength(std::uint64_t length)
{
    const auto* bytes = reinterpret_cast<const char*>(take(length));
    return QByteArray(bytes, qsizetype(length));
}

namespace {

struct DLDataPathKnot {
    platform::Point before;
    platform::Point anchor;
    platform::Point after;
};

// Each curve leaves a knot by its after point and reaches the next by that knot's before point. A
// closed subpath needs one more curve back to the first knot, since closePath() alone would join
// the ends with a straight line.
void appendDataPathSubpath(platform::BezierPath& path, const std::vector<DLDataPathKnot>& knots, bool closed)
{
    if (knots.empty())
        return;
    path.moveToPoint(knots.front().anchor);
    for (size_t i = 1; i < knots.size(); ++i)
        path.curveToPoint(knots[i].anchor, knots[i - 1].after, knots[i].before);
    if (closed) {
        path.curveToPoint(knots.front().anchor, knots.back().after, knots.front().before);
        path.closePath();
    }
}

} // namespace

platform::BezierPath DLData::readPathWithSize(platform::Size size, std::uint64_t length)
{
    const std::uint64_t end = m_position + length + (length & 1);
    const auto readPoint = [&] {
        // The vertical coordinate is stored first. With a size of 200 by 100, a stored 0.25 and
        // 0.5 become the point (100, 75).
        const double vertical = readFixedPointNumber();
        const double horizontal = readFixedPointNumber();
        return platform::Point{horizontal * size.width, (1 - vertical) * size.height};
    };

    platform::BezierPath path;
    if (readUnsignedShort() != 6)
        platform::logLine(QStringLiteral("error, first path data type should be 6"));
    // Each record is a 2-byte selector and 24 bytes more. Every branch of the loop must consume
    // exactly those 24, or the following selectors are read from the wrong place.
    take(24);

    std::vector<DLDataPathKnot> knots;
    std::uint64_t knotsExpected = 0; // of the subpath waiting for knots; 0 when none waits
    bool closed = false;
    while (m_position < end) {
        const std::uint16_t selector = readUnsignedShort();
        switch (selector) {
        case 0:
        case 3:
            if (knotsExpected > 0)
                platform::logLine(QStringLiteral("error, starting new subpath while in another subpath"));
            knots.clear();
            knotsExpected = readUnsignedShort();
            take(22);
            closed = selector == 0;
            break;
        case 1:
        case 2:
        case 4:
        case 5:
            if (knotsExpected == 0) {
                platform::logLine(QStringLiteral("error, got knot, but there is no subpath"));
                take(24);
                break;
            }
            {
                DLDataPathKnot knot;
                knot.before = readPoint();
                knot.anchor = readPoint();
                knot.after = readPoint();
                knots.push_back(knot);
            }
            // A subpath is drawn once its announced number of knots has arrived; an incomplete one
            // is dropped when another starts or the records end.
            if (knots.size() == knotsExpected) {
                appendDataPathSubpath(path, knots, closed);
                knots.clear();
                knotsExpected = 0;
            }
            break;
        default:
            take(24);
            break;
        }
    }
    return path;
}
