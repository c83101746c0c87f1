/*
 * Turns the bytes of a Photoshop file into paths, layers, patterns and, for a deep document
 * without layers, a composite image, in one forward pass that the constructor starts. The header
 * comes first because its width, height and depth are kept in members that path, layer and plane
 * reading rely on. Layer records then fill the shared layer list, and the channel pass walks that
 * same list in the same order to give each channel its samples. Layers, patterns and the composite
 * charge their planes to one running byte total. A rejected structure travels up as false through
 * each step, while a read past the end travels as an exception.
 */
#include "import/photoshop/DLPhotoshopDocument.h"

#include "import/DLData.h"
#include "import/DLImportLimits.h"
#include "import/photoshop/DLPhotoshopDescriptor.h"
#include "platform/ArchivedObjects.h"
#include "platform/Assert.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace {

void logPSD(const QString& line)
{
    platform::logLine(line);
}

// Bytes of a plane of height × width samples as stored; more than any
// budget (not wrapped) when the product passes 64 bits. Negative sides
// count as 0.
std::uint64_t storedPlaneBytes(std::int64_t height, std::int64_t width, int sampleBytes)
{
    // Clamped before the cast: a side of -1 cast straight to unsigned would become the largest
    // 64-bit value instead of 0.
    const std::uint64_t h = std::uint64_t(std::max<std::int64_t>(height, 0));
    const std::uint64_t w = std::uint64_t(std::max<std::int64_t>(width, 0));
    const std::uint64_t s = std::uint64_t(std::max(sampleBytes, 0));
    std::uint64_t bytes = 0;
    // The second product is computed only when the first one fitted, so a wrapped value never gets
    // out. A plane 50 high and 100 wide with 2-byte samples gives 10,000.
    if (__builtin_mul_overflow(h, w, &bytes) || __builtin_mul_overflow(bytes, s, &bytes))
        return std::numeric_limits<std::uint64_t>::max();
    return bytes;
}

// Reads a block or blend mode key. When the reader returns no string the key is empty, so callers
// can compare it without testing an optional.
QString fourCharacters(DLData& data)
{
    return data.readStringOfLength(4).value_or(QString());
}

} // namespace

DLPhotoshopDocument::DLPhotoshopDocument(const QByteArray& data)
{
    m_isValid = readFromData(data);
}

// Works from the property dictionary, so it is meaningful only once readFromData has inserted both
// sides. Path resources and layer records call it, and both come after the header in the file.
platform::Size DLPhotoshopDocument::size() const
{
    return {m_properties.value(QStringLiteral("width")).toDouble(),
            m_properties.value(QStringLiteral("height")).toDouble()};
}

DLPhotoshopDimensions DLPhotoshopDocument::readDimensionsFrom(DLData& data)
{
    DLPhotoshopDimensions d;
    // Each call moves the reader on, so the order of these four lines is the file's order and must
    // stay: top, left, bottom, right, 16 bytes in all. The edges are signed, so a rectangle may
    // begin above or left of the canvas.
    d.top = data.readSignedInt();
    d.left = data.readSignedInt();
    d.bottom = data.readSignedInt();
    d.right = data.readSignedInt();
    return d;
}

DLPhotoshopBlendRange DLPhotoshopDocument::readBlendDataFrom(DLData& data)
{
    DLPhotoshopBlendRange r;
    r.black1 = data.readUnsignedChar();
    r.black2 = data.readUnsignedChar();
    r.white1 = data.readUnsignedChar();
    r.white2 = data.readUnsignedChar();
    return r;
}

platform::BezierPath DLPhotoshopDocument::readPathFrom(DLData& data, std::uint64_t length) const
{
    return data.readPathWithSize(size(), length);
}

// A side equal to the limit passes. Only the upper bound is tested, so a rectangle with a negative
// extent passes too; readChannelData and storedPlaneBytes count such a side as 0.
bool DLPhotoshopDocument::withinSideLimit(const DLPhotoshopDimensions& rect, const char* what) const
{
    const int side = DLImportLimits::current().maximumImageSide;
    if (rect.width() <= side && rect.height() <= side)
        return true;
    logPSD(QStringLiteral("%1 of %2 × %3 pixels exceeds %4 pixels a side")
               .arg(QLatin1String(what))
               .arg(rect.width())
               .arg(rect.height())
               .arg(side));
    return false;
}

// Charges bytes to the total shared by layers, patterns and the composite. A refused request
// charges nothing.
bool DLPhotoshopDocument::spendPlaneBytes(std::uint64_t bytes)
{
    const std::uint64_t limit = std::uint64_t(std::max<std::int64_t>(DLImportLimits::current().maximumDecodedPlaneBytes, 0));
    // The first test keeps limit - bytes from wrapping, and comparing against that difference
    // avoids a sum that could overflow. With a limit of 100 and 70 spent, a request for 40 fails
    // because 70 > 60, while one for 30 just fits.
    if (bytes > limit || m_planeBytes > limit - bytes) {
        logPSD(QStringLiteral("decoded channels exceed %1").arg(DLImportLimits::byteCountDescription(qint64(limit))));
        return false;
    }
    m_planeBytes += bytes;
    return true;
}

// Call this after the samples were narrowed, when the kept size is known. With 10,000 bytes spent
// and 5,000 kept, 5,000 go back; when as much or more was kept than spent, nothing does. The
// second minimum stops the unsigned total from dropping below zero.
void DLPhotoshopDocument::returnPlaneBytes(std::uint64_t spent, qsizetype kept)
{
    const std::uint64_t back = spent - std::min(spent, std::uint64_t(std::max<qsizetype>(kept, 0)));
    m_planeBytes -= std::min(back, m_planeBytes);
}

int DLPhotoshopDocument::sampleBytes() const
{
    return DLPhotoshopBytesPerSample(m_depth);
}

bool DLPhotoshopDocument::readFromData(const QByteArray& bytes)
{
    DLData data(bytes);

    // 1. File header.
    if (data.bytesLeft() < 4 || !data.isSignature("8BPS")) {
        logPSD(QStringLiteral("bad signature"));
        return false;
    }
    // Set before the remaining checks, so it stays true for a Photoshop file that is rejected
    // further down, for example for its version or colour mode.
    m_hasSignature = true;
    m_version = data.readUnsignedShort();
    if (m_version != 1) {
        logPSD(QStringLiteral("bad version"));
        return false;
    }
    // Three 16-bit words, six bytes, lie between the version and the channel count, and each must
    // be zero.
    for (int i = 0; i < 3; ++i)
        if (data.readUnsignedShort() != 0) {
            logPSD(QStringLiteral("reserved is not 0"));
            return false;
        }
    m_properties.insert(QStringLiteral("number_channels"), qint64(data.readUnsignedShort()));
    const std::uint32_t height = data.readUnsignedInt();
    const std::uint32_t width = data.readUnsignedInt();
    m_properties.insert(QStringLiteral("height"), qint64(height));
    m_properties.insert(QStringLiteral("width"), qint64(width));
    m_depth = data.readUnsignedShort();
    m_properties.insert(QStringLiteral("depth"), qint64(m_depth));
    const std::uint16_t mode = data.readUnsignedShort();
    m_properties.insert(QStringLiteral("color_mode"), qint64(mode));
    // Stored before the mode is tested, so after a failed read isRGB() still tells a wrong colour
    // mode from a later failure. The mode itself also stays in the properties.
    m_isRGB = mode == 3;
    if (!m_isRGB) {
        logPSD(QStringLiteral("image is not in RGB mode, but in mode: %1").arg(mode));
        return false;
    }
    if (!DLPhotoshopIsSupportedDepth(m_depth)) {
        logPSD(QStringLiteral("unsupported depth of %1 bits per channel").arg(m_depth));
        return false;
    }
    // The initializer follows the edge order top, left, bottom, right, hence height before width.
    // Widening to 64 bits keeps header values above the signed 32-bit range positive, so they are
    // caught here.
    if (!withinSideLimit({0, 0, std::int64_t(height), std::int64_t(width)}, "document"))
        return false;

    // 2. Colour mode data: none in RGB documents.
    if (data.readUnsignedInt() != 0) {
        logPSD(QStringLiteral("probably invalid color mode"));
        return false;
    }

    // 3. Image resources.
    if (!readImageResources(data))
        return false;

    // 4. Layer and mask information.
    const std::uint32_t sectionLength = data.readUnsignedInt();
    // The position is already past the length field, so this is the first byte after the section.
    // The sum is made in 64 bits, so a large 32-bit length cannot wrap it. A length of 0 means
    // there is no layer section and the layer list stays empty.
    const std::uint64_t sectionEnd = data.position() + sectionLength;
    if (sectionLength != 0 && !readLayerSection(data, sectionEnd))
        return false;

    // 8. The composite image, which only deep documents without layers need
    // decoded (the image codecs decode an 8-bit one, and both fail on a cut
    // one). A document with layers must hold it whole too, so a file cut
    // short after its layers fails like one cut inside them.
    if (!m_layers.empty()) {
        // The section's reads may stop before its end, so the position comes from the stored
        // length and not from where they stopped.
        data.setPosition(sectionEnd);
        requireCompositeImage(data);
    }
    if (m_layers.empty() && m_depth != 8) {
        data.setPosition(sectionEnd);
        // Here a composite that ends early is only logged: the document still counts as valid and
        // has no composite image. The exception from requireCompositeImage above is not caught and
        // leaves the constructor.
        try {
            readCompositeImage(data);
        } catch (const DLDataError& error) {
            logPSD(QStringLiteral("composite image: %1").arg(QString::fromStdString(error.what())));
        }
    }
    return true;
}

bool DLPhotoshopDocument::readLayerSection(DLData& data, std::uint64_t sectionEnd)
{
    const std::uint32_t infoLength = data.readUnsignedInt();
    // A layer info part needs at least the 2 bytes of its layer count, which is why shorter
    // lengths are not parsed. Its end is fixed now because readLayerInfo need not stop exactly
    // there.
    const std::uint64_t infoEnd = data.position() + infoLength;
    // Documents of 16 and 32 bits per channel leave this part empty and
    // keep their layers in an "Lr16" or "Lr32" block further on.
    if (infoLength >= 2 && !readLayerInfo(data))
        return false;
    data.setPosition(infoEnd);
    data.skip(data.readUnsignedInt()); // global layer mask

    // 7. Document-level blocks.
    while (data.position() < sectionEnd) {
        if (!data.isSignature("8BIM")) {
            // Without a signature there is no telling where another block would start, so the scan
            // stops here. That is not an error: what was read is kept and the read goes on after
            // the section.
            data.setPosition(sectionEnd);
            break;
        }
        const QString key = fourCharacters(data);
        const std::uint32_t length = data.readUnsignedInt();
        const std::uint64_t blockEnd = data.position() + length;
        if (key == QLatin1String("Patt") && !readPatterns(data, blockEnd))
            return false;
        // The test for an empty list keeps a second set of layers from being appended.
        // readChannelData walks the whole list, so it would otherwise read channel data again for
        // layers that already have theirs.
        if ((key == QLatin1String("Lr16") || key == QLatin1String("Lr32")) && m_layers.empty() && length >= 2) {
            // The layers are read from the block's own bytes (the block
            // must lie within the file), so a damaged length inside it, of
            // a record, a channel or a row, fails the read at the block's
            // end instead of running into the blocks and the composite
            // image that follow.
            const auto* blockBytes = reinterpret_cast<const char*>(data.take(length));
            // fromRawData does not copy, so this reader depends on the outer reader's bytes
            // staying alive. It is local to this branch.
            DLData block(QByteArray::fromRawData(blockBytes, qsizetype(length)));
            if (!readLayerInfo(block))
                return false;
        }
        // This is also what steps over blocks with other keys, whose contents were not read at
        // all.
        data.setPosition(blockEnd);
    }
    return true;
}

bool DLPhotoshopDocument::readLayerInfo(DLData& data)
{
    // The stored count may be negative, and its magnitude is the number of records: -5 means five.
    // It is widened to int first so that -32768 has a positive counterpart.
    const int count = std::abs(int(data.readSignedShort()));
    m_properties.insert(QStringLiteral("layer count"), qint64(count));
    for (int i = 0; i < count; ++i)
        if (!readLayerRecord(data))
            return false;
    // All records come before any channel's samples, and the records hold the channel lengths this
    // pass needs. With a count of 0 it finds no layers and succeeds.
    return readChannelData(data);
}

bool DLPhotoshopDocument::readImageResources(DLData& data)
{
    const std::uint32_t length = data.readUnsignedInt();
    const std::uint64_t end = data.position() + length;
    while (data.position() < end) {
        if (!data.isSignature("8BIM")) {
            logPSD(QStringLiteral("wrong image resource block signature"));
            return false;
        }
        const std::uint16_t identifier = data.readUnsignedShort();
        std::optional<QString> name = data.readPascalString();
        const std::uint32_t size = data.readUnsignedInt();
        // Resource data is padded to an even length that the size field does not include: a size
        // of 7 occupies 8 bytes, a size of 8 stays 8.
        const std::uint64_t blockEnd = data.position() + size + (size & 1);
        if (identifier == 1025 || (identifier >= 2000 && identifier <= 2997)) {
            platform::BezierPath path = readPathFrom(data, size);
            const QString key = name && !name->isEmpty() ? *name : QStringLiteral("Nameless path");
            // A later path with the same name replaces the earlier one, so of several nameless
            // paths only the last is kept.
            m_paths[key] = std::move(path);
        } else if (identifier == 2999) {
            logPSD(QStringLiteral("Name of clipping path"));
        }
        // The path reader ends on a record boundary; the block's own length decides where the next one starts.
        data.setPosition(blockEnd);
    }
    return true;
}

bool DLPhotoshopDocument::readLayerRecord(DLData& data)
{
    auto layer = DLPhotoshopLayer::layerWithDocumentSize(size());
    layer->dimensions = readDimensionsFrom(data);
    // The side limit has to hold before the plain multiplication below. A layer of 1000 × 500
    // pixels is then charged 2,000,000 bytes, and that charge is not given back later.
    if (!withinSideLimit(layer->dimensions, "layer"))
        return false;
    // The four planes the layer's image is made of count from the start, so
    // a small file cannot ask for images it has no data for.
    if (!spendPlaneBytes(std::uint64_t(layer->width()) * std::uint64_t(layer->height()) * 4))
        return false;
    layer->numberChannels = data.readUnsignedShort();
    // Each entry is a 2-byte identifier and a 4-byte length, so 4 channels need 24 bytes. Asking
    // for all of them first stops a damaged count before any channel object is made.
    data.require(layer->numberChannels * 6);
    for (std::uint64_t i = 0; i < layer->numberChannels; ++i) {
        const std::int16_t id = data.readSignedShort();
        const std::uint32_t length = data.readUnsignedInt();
        // Only the identifier and stored length are known here; the samples follow after the last
        // layer record and are loaded by readChannelData.
        layer->channels.push_back(DLPhotoshopChannel::channelWithID(id, length));
    }
    if (!data.isSignature("8BIM")) {
        logPSD(QStringLiteral("missing 8BIM signature in layer at: %1").arg(data.position()));
        return false;
    }
    layer->blendModeKey = fourCharacters(data);
    layer->opacity = data.readUnsignedChar();
    layer->clipping = data.readUnsignedChar();
    layer->flags = data.readUnsignedChar();
    layer->filter = data.readUnsignedChar();
    const std::uint32_t extraLength = data.readUnsignedInt();
    const std::uint64_t extraEnd = data.position() + extraLength;

    const std::uint32_t maskLength = data.readUnsignedInt();
    // 16 bytes of rectangle, 1 of colour, 1 of flags and 2 of padding make 20.
    if (maskLength == 20) {
        layer->maskDimensions = readDimensionsFrom(data);
        layer->maskDefaultColor = data.readUnsignedChar();
        layer->maskFlags = data.readUnsignedChar();
        layer->maskPadding = data.readUnsignedShort();
    } else if (maskLength == 36) {
        // The longer form holds 16 bytes of rectangle, four single bytes and a second rectangle of
        // 16: 36 in all. Any other non-zero length has no known layout, so the read fails.
        layer->maskDimensions = readDimensionsFrom(data);
        layer->maskDefaultColor = data.readUnsignedChar();
        layer->maskFlags = data.readUnsignedChar();
        layer->maskRealFlags = data.readUnsignedChar();
        layer->maskRealUserBackground = data.readUnsignedChar();
        layer->maskDimensions2 = readDimensionsFrom(data);
    } else if (maskLength != 0) {
        return false;
    }
    // The mask's sides later size the plane of its channel in readChannelData, so they are bounded
    // before any sample is decoded.
    if (!withinSideLimit(layer->maskDimensions, "layer mask") || !withinSideLimit(layer->maskDimensions2, "layer mask"))
        return false;

    const std::uint32_t rangesLength = data.readUnsignedInt();
    const std::uint64_t rangesEnd = data.position() + rangesLength;
    if (data.position() < rangesEnd) {
        layer->grayBlendingSource = readBlendDataFrom(data);
        layer->grayBlendingDestination = readBlendDataFrom(data);
        // The gray pair took 8 bytes and each channel pair takes 8 more, so a length of 40 leaves
        // pairs for 4 channels. Pairs beyond the channel list are still read, to bring the reader
        // to the layer's name, but are dropped.
        for (size_t k = 0; data.position() < rangesEnd && !layer->channels.empty(); ++k) {
            const DLPhotoshopBlendRange source = readBlendDataFrom(data);
            const DLPhotoshopBlendRange destination = readBlendDataFrom(data);
            if (k < layer->channels.size()) {
                layer->channels[k]->blendingSource = source;
                layer->channels[k]->blendingDestination = destination;
            }
        }
    }

    const std::optional<QString> name = data.readPascalStringWithPaddingMultipleOf(4);
    layer->name = name && !name->isEmpty() ? *name : QStringLiteral("Unnamed layer");
    // The list shares this object, so the blocks read below still end up in the stored layer.
    m_layers.push_back(layer);

    while (data.position() < extraEnd) {
        if (!data.isAnyFromSignatures({"8BIM", "8B64"}))
            logPSD(QStringLiteral("Additional Layer Information has wrong signature at position %1").arg(data.position()));
        const QString key = fourCharacters(data);
        if (!readAdditionalLayerInformationForKey(key, *layer, data)) {
            // The handler leaves the reader in front of the block's length when it does not know
            // the key, so the length is read here to step over the data.
            layer->additionalInformation.remove(key);
            data.skip(data.readUnsignedInt());
        }
    }
    return true;
}

bool DLPhotoshopDocument::readChannelData(DLData& data)
{
    for (const auto& layer : m_layers) {
        for (const auto& channel : layer->channels) {
            // Taken before the compression word is read, because the channel's length includes
            // those 2 bytes.
            const std::uint64_t end = data.position() + channel->length();
            channel->setCompression(data.readUnsignedShort());
            if (channel->length() <= 2)
                continue;
            // The test above keeps this unsigned subtraction from wrapping. A length of 1002
            // leaves 1000 bytes of samples.
            const std::uint64_t rest = channel->length() - 2;
            // Channel -2 is the layer's mask, which has its own rectangle. Using the layer's sides
            // for it would decode rows of the wrong number and length.
            const bool isMask = channel->channelID() == -2;
            const std::int64_t height = std::max<std::int64_t>(isMask ? layer->maskHeight() : layer->height(), 0);
            const std::int64_t width = std::max<std::int64_t>(isMask ? layer->maskWidth() : layer->width(), 0);
            // The samples as stored, wider than the kept 8-bit ones in deep
            // documents: the budget holds them while they are decoded, so
            // its bound holds at the peak, and gets back the difference.
            const std::uint64_t storedPlane = storedPlaneBytes(height, width, sampleBytes());
            if (channel->compression() == 0) {
                // Raw samples take as much room as they do in the file, so the charge is the
                // stored length, and no more than the data still holds.
                const std::uint64_t stored = std::min(rest, data.bytesLeft());
                if (!spendPlaneBytes(stored))
                    return false;
                channel->loadFromRawData(data.readDataOfLength(rest), m_depth);
                returnPlaneBytes(stored, channel->rawData().size());
            } else if (channel->compression() == 1) {
                // Packed data says little about its unpacked size, so the charge comes from the
                // plane's sides. A 16-bit plane of 100 × 50 pixels costs 10,000 bytes while it is
                // decoded; once narrowed it keeps 5,000 and the rest goes back.
                if (!spendPlaneBytes(storedPlane))
                    return false;
                channel->loadFromRLEData(data, height, width, m_depth);
                returnPlaneBytes(storedPlane, channel->rawData().size());
            } else if (channel->compression() == 2 || channel->compression() == 3) {
                // ZIP, without and with prediction (Photoshop writes it for
                // 16- and 32-bit layers, other tools for 8-bit layers too).
                if (!spendPlaneBytes(storedPlane))
                    return false;
                const QByteArray compressed = data.readDataOfLength(rest);
                // A failure here is logged but does not end the read; the remaining channels and
                // layers are still loaded.
                if (!channel->loadFromZipData(compressed, height, width, channel->compression() == 3, m_depth))
                    logPSD(QStringLiteral("damaged compressed %1").arg(channel->channelIDName()));
                returnPlaneBytes(storedPlane, channel->rawData().size());
            } else {
                logPSD(QStringLiteral("unimplemented compression"));
                // The channel is noted for the caller instead of failing the document; its length
                // is known, so the next channel can still be found.
                m_unreadChannels.push_back({layer->name, channel->channelIDName(), unsigned(channel->compression())});
            }
            // Decoders may consume fewer or more bytes than the channel holds. Without this reset
            // one damaged channel would shift all the following ones.
            data.setPosition(end);
        }
    }
    return true;
}

void DLPhotoshopDocument::requireCompositeImage(DLData& data)
{
    const std::int64_t width = m_properties.value(QStringLiteral("width")).toInteger();
    const std::int64_t height = m_properties.value(QStringLiteral("height")).toInteger();
    const std::int64_t channels = m_properties.value(QStringLiteral("number_channels")).toInteger();
    const std::uint16_t compression = data.readUnsignedShort();
    if (width <= 0 || height <= 0 || channels <= 0)
        return;
    if (compression == 0) {
        std::uint64_t bytes = 0;
        // Every channel counts, not just the three colours: 100 × 50 pixels in 4 channels of 8
        // bits need 20,000 bytes. On overflow the largest value is required instead, which no data
        // can satisfy.
        if (__builtin_mul_overflow(storedPlaneBytes(height, width, sampleBytes()), std::uint64_t(channels), &bytes))
            bytes = std::numeric_limits<std::uint64_t>::max();
        data.require(bytes);
    } else if (compression == 1) {
        // The rows' byte counts, then as many bytes as they add up to.
        const std::uint64_t rows = std::uint64_t(channels) * std::uint64_t(height);
        // There is one 2-byte count for each row of each channel, so 3 channels of 50 rows have
        // 300 bytes of counts.
        const std::uint8_t* counts = data.take(rows * 2);
        // The counts are big-endian: the bytes 1 and 2 stand for 258. Adding them up gives the
        // packed size without unpacking a row.
        std::uint64_t total = 0;
        for (std::uint64_t row = 0; row < rows; ++row)
            total += (std::uint64_t(counts[2 * row]) << 8) | counts[2 * row + 1];
        data.require(total);
    }
    // Other compressions are not read; their length is not known here.
}

void DLPhotoshopDocument::readCompositeImage(DLData& data)
{
    const std::int64_t width = m_properties.value(QStringLiteral("width")).toInteger();
    const std::int64_t height = m_properties.value(QStringLiteral("height")).toInteger();
    const std::int64_t channels = m_properties.value(QStringLiteral("number_channels")).toInteger();
    if (width <= 0 || height <= 0 || channels < 3) {
        logPSD(QStringLiteral("composite image of %1 × %2 pixels in %3 channels").arg(width).arg(height).arg(channels));
        return;
    }
    const std::int64_t pixelBound = DLImportLimits::current().maximumPixelCount;
    // readFromData has already held both sides to an int limit, so this product fits in 64 bits.
    if (width * height > pixelBound) {
        logPSD(QStringLiteral("composite image of %1 × %2 pixels exceeds %3 pixels").arg(width).arg(height).arg(pixelBound));
        return;
    }
    const std::uint16_t compression = data.readUnsignedShort();
    if (compression != 0 && compression != 1) {
        logPSD(QStringLiteral("composite image compression %1 is not read").arg(compression));
        return;
    }
    // The bitmap the planes become counts from the start, as a layer's
    // image does; each plane holds its stored samples while it is decoded
    // and keeps the 8-bit ones. Only the colour planes are read: the
    // composite is opaque, as the 8-bit one the image codecs read.
    if (!spendPlaneBytes(storedPlaneBytes(height, width, 4)))
        return;
    const std::uint64_t storedPlane = storedPlaneBytes(height, width, sampleBytes());
    // Run-length planes: the row byte counts of every channel, then the rows.
    const std::uint8_t* counts = compression == 1 ? data.take(std::uint64_t(channels) * std::uint64_t(height) * 2)
                                                  : nullptr;
    QByteArray planes[3];
    // The count table covers all channels and was taken whole, so the reader now stands at the
    // first row. With 50 rows, the counts of the second plane begin 100 bytes into the table.
    // Planes must be decoded in order, as each starts where the one before ended.
    for (int c = 0; c < 3; ++c) {
        if (!spendPlaneBytes(storedPlane))
            return;
        if (compression == 0)
            planes[c] = data.readDataOfLength(storedPlane);
        else
            DLPhotoshopDecodeRunLengthRows(data, counts + std::uint64_t(c) * std::uint64_t(height) * 2, height, width,
                                           planes[c], m_depth);
        DLPhotoshopNarrowSamples(planes[c], m_depth, true);
        // Comes after the narrowing, so the size passed is that of the 8-bit samples; the next
        // plane can then use the room that was freed.
        returnPlaneBytes(storedPlane, planes[c].size());
    }
    // These pointers borrow from the planes, which must stay unchanged until the bitmap has been
    // built.
    const auto* const r = reinterpret_cast<const std::uint8_t*>(planes[0].constData());
    const auto* const g = reinterpret_cast<const std::uint8_t*>(planes[1].constData());
    const auto* const b = reinterpret_cast<const std::uint8_t*>(planes[2].constData());
    platform::Bitmap bitmap = DLPhotoshopBitmapFromPlanes(r, g, b, nullptr, int(width), int(height));
    if (bitmap.isNull()) {
        logPSD(QStringLiteral("composite image of %1 × %2 pixels could not be allocated").arg(width).arg(height));
        return;
    }
    // The same colour space as the 8-bit composite the image codecs decode.
    bitmap.setColorSpace(platform::ColorSpace::SRGB);
    m_composite = platform::Image::imageWithBitmap(bitmap);
}

namespace {

// Three 32-bit values at the position: non-zero, 1, 3 (a pattern record's
// length, version and image mode). Never reads past the data.
bool looksLikePatternStart(const DLData& data, std::uint64_t position)
{
    // The first comparison keeps the unsigned subtraction from wrapping when the position lies
    // beyond the data.
    if (position > data.length() || data.length() - position < 12)
        return false;
    // A reader of its own, so that looking ahead leaves the caller's position alone.
    DLData probe(data.data());
    probe.setPosition(position);
    const std::uint32_t length = probe.readUnsignedInt();
    const std::uint32_t version = probe.readUnsignedInt();
    const std::uint32_t mode = probe.readUnsignedInt();
    return length != 0 && version == 1 && mode == 3;
}

} // namespace

bool DLPhotoshopDocument::readPatterns(DLData& data, std::uint64_t end)
{
    // The first comparison guards the unsigned difference. A remainder of 16 bytes or less is not
    // taken for another record.
    while (data.position() < end && end - data.position() > 16) {
        // Records are padded by up to 6 bytes: find the next one.
        const std::uint64_t searchStart = data.position();
        // Stays in force when none of the seven offsets matches, so the record is then read from
        // the current position. With 2 bytes of padding the match comes at offset 2.
        std::uint64_t start = searchStart;
        for (std::uint64_t offset = 0; offset <= 6; ++offset)
            if (looksLikePatternStart(data, searchStart + offset)) {
                start = searchStart + offset;
                break;
            }
        data.setPosition(start);

        const std::uint32_t recordLength = data.readUnsignedInt();
        if (data.readUnsignedInt() != 1) {
            // The record's length does not count its own 4 bytes, hence the addition. It also
            // means that a length of 0 still moves the loop forward.
            data.setPosition(start + std::uint64_t(recordLength) + 4);
            continue;
        }
        const std::uint32_t mode = data.readUnsignedInt();
        data.readSignedShort();
        data.readSignedShort();
        data.readUnicodeString();
        const QString identifier = data.readPascalStringWithPaddingMultipleOf(1).value_or(QString());
        // Only records of mode 2 carry these 768 bytes ahead of the channel list; without the skip
        // the list's version and length would be read from inside them.
        if (mode == 2)
            data.skip(768);
        data.readUnsignedInt(); // virtual memory array list version
        const std::uint32_t listLength = data.readUnsignedInt();
        const std::uint64_t listEnd = data.position() + listLength;
        const DLPhotoshopDimensions rect = readDimensionsFrom(data);
        if (!withinSideLimit(rect, "pattern"))
            return false;
        const std::int64_t height = rect.height();
        const std::int64_t width = rect.width();
        data.readUnsignedInt(); // channel count

        std::vector<std::shared_ptr<DLPhotoshopChannel>> channels;
        while (data.position() < listEnd) {
            // Looks for the next channel: a word of 0 is an empty slot and is passed over, 1
            // starts a channel, and any other value ends the list by moving to its end.
            bool begins = false;
            while (data.position() < listEnd) {
                const std::uint16_t word = data.readUnsignedShort();
                if (word == 0)
                    continue;
                if (word == 1)
                    begins = true;
                else
                    data.setPosition(listEnd);
                break;
            }
            if (!begins)
                break;
            const std::uint32_t length = data.readUnsignedInt();
            // Each channel of a pattern has its own depth (written twice).
            const std::uint32_t depth = data.readUnsignedInt();
            if (!DLPhotoshopIsSupportedDepth(depth)) {
                data.setPosition(listEnd);
                break;
            }
            // The rectangle and the repeated depth are read only to move past them; the planes are
            // sized by the record's rectangle.
            readDimensionsFrom(data);
            data.readUnsignedShort();
            const std::uint8_t compression = data.readUnsignedChar();
            // The length also counts the fields just read: 4 bytes of depth, 16 of rectangle, 2 of
            // repeated depth and 1 of compression, 23 together. A length of 1023 leaves 1000 bytes
            // of samples, and one below 23 gives 0 instead of wrapping.
            const std::uint64_t dataLength = length >= 23 ? length - 23 : 0;
            // The first three are red, green and blue; the rest coverage.
            auto channel = DLPhotoshopChannel::channelWithID(channels.size() < 3 ? std::int64_t(channels.size()) : -1,
                                                             dataLength);
            channel->setCompression(compression);
            // Uses the channel's own depth, which may differ from the document's.
            const std::uint64_t storedPlane = storedPlaneBytes(height, width, DLPhotoshopBytesPerSample(depth));
            if (compression == 0) {
                const std::uint64_t stored = std::min(dataLength, data.bytesLeft());
                if (!spendPlaneBytes(stored))
                    return false;
                channel->loadFromRawData(data.readDataOfLength(dataLength), depth);
                returnPlaneBytes(stored, channel->rawData().size());
            } else if (compression == 1) {
                if (!spendPlaneBytes(storedPlane))
                    return false;
                // The packed bytes get their own reader, so a damaged row count cannot run into
                // the next channel, and the outer reader moves on by the stored length however
                // much is decoded.
                DLData packed(data.readDataOfLength(dataLength));
                channel->loadFromRLEData(packed, height, width, depth);
                returnPlaneBytes(storedPlane, channel->rawData().size());
            }
            channels.push_back(channel);
        }

        // An image needs three colour planes and at most one coverage plane. A record with another
        // number of channels, or an empty rectangle, adds no pattern and is not an error.
        if ((channels.size() == 3 || channels.size() == 4) && width > 0 && height > 0) {
            const std::size_t planeSize = std::size_t(width) * std::size_t(height);
            std::vector<std::uint8_t> planes(planeSize * channels.size(), 0);
            for (size_t i = 0; i < channels.size(); ++i) {
                // Only what the channel holds is copied; the rest of its plane stays zero.
                const QByteArray& bytes = channels[i]->rawData();
                // The planes lie one after another, so channel i begins at i × planeSize. The
                // smaller size is used because a channel may hold more or fewer samples than the
                // rectangle has pixels.
                std::memcpy(planes.data() + i * planeSize, bytes.constData(),
                            std::min(planeSize, std::size_t(bytes.size())));
            }
            const std::uint8_t* p = planes.data();
            const platform::Bitmap bitmap = DLPhotoshopBitmapFromPlanes(
                p, p + planeSize, p + 2 * planeSize, channels.size() == 4 ? p + 3 * planeSize : nullptr, int(width),
                int(height));
            // A pattern whose bitmap could not be made is left out and the loop goes on. A
            // repeated identifier replaces the earlier image.
            if (!bitmap.isNull())
                m_patterns[identifier] = platform::Image::imageWithBitmap(bitmap);
        }
    }
    return true;
}
