#include "import/photoshop/DLPhotoshopChannel.h"

#include "import/DLData.h"
#include "import/DLImportLimits.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <vector>

std::shared_ptr<DLPhotoshopChannel> DLPhotoshopChannel::channelWithID(std::int64_t channelID, std::uint64_t length)
{
    auto channel = std::make_shared<DLPhotoshopChannel>();
    channel->m_channelID = channelID;
    channel->m_length = length;
    return channel;
}

void DLPhotoshopChannel::loadFromRawData(const QByteArray& bytes)
{
    m_rawData = bytes;
    m_hasRawData = true;
}

void DLPhotoshopChannel::loadFromRLEData(DLData& data, std::int64_t height, std::int64_t width)
{
    QByteArray output;
    DLPhotoshopDecodeRunLengthRows(data, height, width, output);
    m_rawData = std::move(output);
    m_hasRawData = true;
}

bool DLPhotoshopChannel::loadFromZipData(const QByteArray& compressed, std::int64_t height, std::int64_t width,
                                         bool predicted)
{
    height = std::max<std::int64_t>(height, 0);
    width = std::max<std::int64_t>(width, 0);
    const DLImportLimits& limits = DLImportLimits::current();
    if (height > limits.maximumImageSide || width > limits.maximumImageSide)
        return false;
    QByteArray output(qsizetype(height * width), '\0');
    z_stream zs{};
    if (inflateInit(&zs) != Z_OK)
        return false;
    zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(compressed.constData()));
    zs.avail_in = uInt(compressed.size());
    zs.next_out = reinterpret_cast<Bytef*>(output.data());
    zs.avail_out = uInt(output.size());
    // One call fills the plane or ends the stream: the output never grows
    // past the plane, whatever the stream would inflate to.
    int status = Z_OK;
    while (status == Z_OK && zs.avail_out > 0)
        status = inflate(&zs, Z_SYNC_FLUSH);
    const std::size_t produced = std::size_t(output.size()) - zs.avail_out;
    inflateEnd(&zs);
    if (produced == 0 && output.size() > 0)
        return false;
    if (predicted) {
        auto* bytes = reinterpret_cast<std::uint8_t*>(output.data());
        for (std::int64_t row = 0; row < height; ++row) {
            std::uint8_t* line = bytes + row * width;
            for (std::int64_t x = 1; x < width; ++x)
                line[x] = std::uint8_t(line[x] + line[x - 1]);
        }
    }
    m_rawData = std::move(output);
    m_hasRawData = true;
    return true;
}

QString DLPhotoshopChannel::channelIDName() const
{
    switch (m_channelID) {
    case 0: return QStringLiteral("red channel");
    case 1: return QStringLiteral("green channel");
    case 2: return QStringLiteral("blue channel");
    case -1: return QStringLiteral("transparency mask");
    case -2: return QStringLiteral("user supplied layer mask");
    case -3: return QStringLiteral("real user supplied layer mask");
    default: return QStringLiteral("undefined channel name");
    }
}

void DLPhotoshopDecodeRunLengthRows(DLData& data, std::int64_t height, std::int64_t width, QByteArray& output)
{
    height = std::max<std::int64_t>(height, 0);
    width = std::max<std::int64_t>(width, 0);
    const DLImportLimits& limits = DLImportLimits::current();
    if (height > limits.maximumImageSide || width > limits.maximumImageSide)
        throw DLDataError(QStringLiteral("A channel of %1 × %2 pixels exceeds %3 pixels a side.")
                              .arg(width)
                              .arg(height)
                              .arg(limits.maximumImageSide)
                              .toStdString());

    // The byte counts first: checked against the data before the output is made.
    const std::uint8_t* counts = data.take(std::uint64_t(height) * 2);
    output = QByteArray(qsizetype(height * width), '\0');
    std::uint8_t* out = reinterpret_cast<std::uint8_t*>(output.data());
    std::uint8_t* const outEnd = out + output.size();

    const auto* const base = reinterpret_cast<const std::uint8_t*>(data.data().constData());
    const std::uint64_t dataLength = data.length();
    std::uint64_t position = data.position();
    const auto fail = [&](std::uint64_t count) {
        data.setPosition(position);
        data.require(count); // throws with the position and length
    };

    for (std::int64_t row = 0; row < height; ++row) {
        const std::uint64_t rowEnd = position + ((std::uint64_t(counts[2 * row]) << 8) | counts[2 * row + 1]);
        while (position < rowEnd) {
            if (position >= dataLength)
                fail(1);
            const std::int8_t header = std::int8_t(base[position++]);
            if (header >= 0) {
                const std::uint64_t count = std::uint64_t(header) + 1;
                if (count > dataLength - position)
                    fail(count);
                const std::uint8_t* source = base + position;
                position += count;
                // Short literals (the common case) copy a fixed 16 bytes when
                // both sides have room; only `count` of them count.
                if (count <= 16 && outEnd - out >= 16 && dataLength - (source - base) >= 16) {
                    std::memcpy(out, source, 16);
                    out += count;
                } else {
                    const std::uint64_t room = std::uint64_t(outEnd - out);
                    const std::uint64_t kept = std::min(count, room);
                    std::memcpy(out, source, kept);
                    out += kept;
                }
            } else if (header != -128) {
                const std::uint64_t count = 1 - std::int64_t(header);
                if (position >= dataLength)
                    fail(1);
                const std::uint8_t value = base[position++];
                if (count <= 16 && outEnd - out >= 16) {
                    std::memset(out, value, 16);
                    out += count;
                } else {
                    const std::uint64_t room = std::uint64_t(outEnd - out);
                    const std::uint64_t kept = std::min(count, room);
                    std::memset(out, value, kept);
                    out += kept;
                }
            }
        }
    }
    // Bytes written past what a run kept were over the room beyond `out`,
    // which later runs overwrite or which stays zero: clear that tail.
    if (out < outEnd)
        std::memset(out, 0, std::min<std::ptrdiff_t>(16, outEnd - out));
    data.setPosition(position);
}
