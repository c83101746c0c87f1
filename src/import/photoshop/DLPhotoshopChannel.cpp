#include "import/photoshop/DLPhotoshopChannel.h"

#include "import/DLData.h"
#include "import/DLImportLimits.h"

#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

std::shared_ptr<DLPhotoshopChannel> DLPhotoshopChannel::channelWithID(std::int64_t channelID, std::uint64_t length)
{
    auto channel = std::make_shared<DLPhotoshopChannel>();
    channel->m_channelID = channelID;
    channel->m_length = length;
    return channel;
}

void DLPhotoshopChannel::loadFromRawData(QByteArray bytes, int depth)
{
    if (!DLPhotoshopIsSupportedDepth(depth))
        return;
    // Moved, not shared: narrowing in place would otherwise copy the wide
    // samples while the caller's array still holds them.
    m_rawData = std::move(bytes);
    DLPhotoshopNarrowSamples(m_rawData, depth, isColorChannel());
    m_hasRawData = true;
}

void DLPhotoshopChannel::loadFromRLEData(DLData& data, std::int64_t height, std::int64_t width, int depth)
{
    if (!DLPhotoshopIsSupportedDepth(depth))
        return;
    QByteArray output;
    DLPhotoshopDecodeRunLengthRows(data, height, width, output, depth);
    DLPhotoshopNarrowSamples(output, depth, isColorChannel());
    m_rawData = std::move(output);
    m_hasRawData = true;
}

bool DLPhotoshopChannel::loadFromZipData(const QByteArray& compressed, std::int64_t height, std::int64_t width,
                                         bool predicted, int depth)
{
    const int sampleBytes = DLPhotoshopBytesPerSample(depth);
    if (sampleBytes == 0)
        return false;
    height = std::max<std::int64_t>(height, 0);
    width = std::max<std::int64_t>(width, 0);
    const DLImportLimits& limits = DLImportLimits::current();
    if (height > limits.maximumImageSide || width > limits.maximumImageSide)
        return false;
    // Samples of 2 or 4 bytes make the plane larger than the sides alone
    // suggest: a plane past what a byte array holds is refused, not wrapped.
    // zlib counts its output room in 32 bits, so a larger plane is inflated
    // in parts.
    const std::int64_t rowBytes = width * sampleBytes;
    if (rowBytes > 0 && height > std::numeric_limits<qsizetype>::max() / rowBytes)
        return false;
    QByteArray output(qsizetype(height * rowBytes), '\0');
    z_stream zs{};
    if (inflateInit(&zs) != Z_OK)
        return false;
    auto* const out = reinterpret_cast<Bytef*>(output.data());
    const std::size_t outSize = std::size_t(output.size());
    std::size_t produced = 0;
    const auto* in = reinterpret_cast<const Bytef*>(compressed.constData());
    std::size_t inLeft = std::size_t(compressed.size());
    // Each call fills the room it is given or ends the stream: the output
    // never grows past the plane, whatever the stream would inflate to.
    int status = Z_OK;
    while (status == Z_OK && produced < outSize) {
        const uInt room = uInt(std::min<std::size_t>(outSize - produced, 1u << 30));
        const uInt given = uInt(std::min<std::size_t>(inLeft, 1u << 30));
        zs.next_in = const_cast<Bytef*>(in);
        zs.avail_in = given;
        zs.next_out = out + produced;
        zs.avail_out = room;
        status = inflate(&zs, Z_SYNC_FLUSH);
        const std::size_t consumed = given - zs.avail_in;
        in += consumed;
        inLeft -= consumed;
        const std::size_t made = room - zs.avail_out;
        produced += made;
        // No progress: the input has ended (or a part of it gives nothing).
        if (status == Z_BUF_ERROR && made == 0 && consumed == 0)
            break;
        if (status == Z_BUF_ERROR)
            status = Z_OK;
    }
    inflateEnd(&zs);
    if (produced == 0 && outSize > 0)
        return false;
    if (predicted) {
        auto* bytes = reinterpret_cast<std::uint8_t*>(output.data());
        std::vector<std::uint8_t> planes(sampleBytes == 4 ? std::size_t(rowBytes) : 0);
        for (std::int64_t row = 0; row < height; ++row) {
            std::uint8_t* line = bytes + row * rowBytes;
            if (sampleBytes == 2) {
                // The difference of whole big-endian words: the carry of the
                // low byte reaches the high one.
                unsigned previous = 0;
                for (std::int64_t x = 0; x < width; ++x) {
                    const unsigned value = (previous + ((unsigned(line[2 * x]) << 8) | line[2 * x + 1])) & 0xFFFFu;
                    line[2 * x] = std::uint8_t(value >> 8);
                    line[2 * x + 1] = std::uint8_t(value);
                    previous = value;
                }
                continue;
            }
            for (std::int64_t x = 1; x < rowBytes; ++x)
                line[x] = std::uint8_t(line[x] + line[x - 1]);
            if (sampleBytes == 4) {
                // Byte planes back into big-endian floats.
                std::memcpy(planes.data(), line, std::size_t(rowBytes));
                for (std::int64_t x = 0; x < width; ++x)
                    for (int k = 0; k < 4; ++k)
                        line[4 * x + k] = planes[std::size_t(k * width + x)];
            }
        }
    }
    DLPhotoshopNarrowSamples(output, depth, isColorChannel());
    m_rawData = std::move(output);
    m_hasRawData = true;
    return true;
}

bool DLPhotoshopIsSupportedDepth(std::int64_t depth)
{
    return depth == 8 || depth == 16 || depth == 32;
}

int DLPhotoshopBytesPerSample(std::int64_t depth)
{
    return DLPhotoshopIsSupportedDepth(depth) ? int(depth / 8) : 0;
}

namespace {

// 8-bit sRGB code of a linear-light value, rounded.
std::uint8_t encodedLinearLight(float value)
{
    // Also NaN: a comparison with it is false.
    if (!(value > 0.0f))
        return 0;
    if (value >= 1.0f)
        return 255;
    const double encoded = value <= 0.0031308 ? 12.92 * value : 1.055 * std::pow(double(value), 1.0 / 2.4) - 0.055;
    return std::uint8_t(std::lround(encoded * 255.0));
}

std::uint8_t clampedCoverage(float value)
{
    if (!(value > 0.0f))
        return 0;
    if (value >= 1.0f)
        return 255;
    return std::uint8_t(std::lround(double(value) * 255.0));
}

} // namespace

void DLPhotoshopNarrowSamples(QByteArray& samples, std::int64_t depth, bool linearLight)
{
    const int sampleBytes = DLPhotoshopBytesPerSample(depth);
    if (sampleBytes == 0) {
        samples.clear();
        return;
    }
    if (sampleBytes == 1)
        return;
    const qsizetype count = samples.size() / sampleBytes;
    auto* bytes = reinterpret_cast<std::uint8_t*>(samples.data());
    // Each 8-bit sample is written at or before the wide one it comes from,
    // so the narrowing runs in place.
    if (sampleBytes == 2) {
        // Rounded (value × 255 / 65535), as image editors and converters
        // reduce 16-bit images to 8 bits; the high byte alone would cut every
        // value down, darkening the picture by up to one step.
        for (qsizetype i = 0; i < count; ++i) {
            const std::uint32_t value = (std::uint32_t(bytes[2 * i]) << 8) | bytes[2 * i + 1];
            bytes[i] = std::uint8_t((value * 255u + 32767u) / 65535u);
        }
    } else {
        // 32-bit documents hold linear-light floats, 1 being white. Colour
        // is encoded with the sRGB curve and clamped to 0…1, which
        // approximates what the document shows: its own colour profile (its
        // primaries and curve) is not applied, and brighter-than-white
        // values are cut off, not toned down. Transparency and masks are
        // coverage, which has no curve.
        for (qsizetype i = 0; i < count; ++i) {
            const std::uint32_t bits = (std::uint32_t(bytes[4 * i]) << 24) | (std::uint32_t(bytes[4 * i + 1]) << 16)
                | (std::uint32_t(bytes[4 * i + 2]) << 8) | bytes[4 * i + 3];
            float value;
            std::memcpy(&value, &bits, sizeof value);
            bytes[i] = linearLight ? encodedLinearLight(value) : clampedCoverage(value);
        }
    }
    // A shrunk byte array keeps its room; the budget counts only the
    // narrow samples as kept, so the wide room is given back here.
    samples.resize(count);
    samples.squeeze();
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

namespace {

// Bytes per sample of `depth`, after the plane's sides are checked against
// the import limits and its size against what a byte array holds; negative
// sides become 0.
int checkedRunLengthPlane(std::int64_t& height, std::int64_t& width, int depth)
{
    const int sampleBytes = DLPhotoshopBytesPerSample(depth);
    if (sampleBytes == 0)
        throw DLDataError(QStringLiteral("Samples of %1 bits are not read.").arg(depth).toStdString());
    height = std::max<std::int64_t>(height, 0);
    width = std::max<std::int64_t>(width, 0);
    const DLImportLimits& limits = DLImportLimits::current();
    if (height > limits.maximumImageSide || width > limits.maximumImageSide)
        throw DLDataError(QStringLiteral("A channel of %1 × %2 pixels exceeds %3 pixels a side.")
                              .arg(width)
                              .arg(height)
                              .arg(limits.maximumImageSide)
                              .toStdString());
    // Rows of wider samples simply decode to more bytes.
    if (width > 0 && height > std::numeric_limits<qsizetype>::max() / (width * sampleBytes))
        throw DLDataError(QStringLiteral("A channel of %1 × %2 samples of %3 bits is too large.")
                              .arg(width)
                              .arg(height)
                              .arg(depth)
                              .toStdString());
    return sampleBytes;
}

// `height` rows from the reader, which stands at the first row, into
// `output` (see DLPhotoshopDecodeRunLengthRows); `counts` holds the rows'
// byte counts, checked to be there by the caller.
void decodeRunLengthRows(DLData& data, const std::uint8_t* counts, std::int64_t height, std::int64_t width,
                         QByteArray& output, int sampleBytes)
{
    output = QByteArray(qsizetype(height * width * sampleBytes), '\0');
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

} // namespace

void DLPhotoshopDecodeRunLengthRows(DLData& data, std::int64_t height, std::int64_t width, QByteArray& output,
                                    int depth)
{
    const int sampleBytes = checkedRunLengthPlane(height, width, depth);
    // The byte counts first: checked against the data before the output is made.
    const std::uint8_t* counts = data.take(std::uint64_t(height) * 2);
    decodeRunLengthRows(data, counts, height, width, output, sampleBytes);
}

void DLPhotoshopDecodeRunLengthRows(DLData& data, const std::uint8_t* counts, std::int64_t height,
                                    std::int64_t width, QByteArray& output, int depth)
{
    const int sampleBytes = checkedRunLengthPlane(height, width, depth);
    decodeRunLengthRows(data, counts, height, width, output, sampleBytes);
}
