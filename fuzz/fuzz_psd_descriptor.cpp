// Photoshop descriptors, run-length channel rows and a layer's image step.
// The first input byte picks the reader; the rest is its data.
#include "FuzzSupport.h"

#include "import/DLData.h"
#include "import/photoshop/DLPhotoshopChannel.h"
#include "import/photoshop/DLPhotoshopDescriptor.h"
#include "import/photoshop/DLPhotoshopLayer.h"

#include "../tests/support/PSDWriter.h"

namespace {

// Feeds one input to one of three Photoshop readers, chosen by the first byte modulo 3: a
// descriptor, run-length channel rows, or a layer that is built and then made into an image. The
// remaining bytes go through a single DLData cursor, so the order of the reads is the input
// format, and the seeds must lay out their bytes in that order. A DLDataError is an accepted
// outcome; any other exception leaves the entry point.
QByteArray psdDescriptorSeed(char mode, const QByteArray& body)
{
    return QByteArray(1, mode) + body;
}

// A small layer whose geometry and channels come from the input.
void fuzzLayerImage(DLData& data)
{
    auto layer = DLPhotoshopLayer::layerWithDocumentSize({64, 64});
    const auto side = [&] { return std::int64_t(data.readSignedChar()); };
    // Braced initialisers evaluate left to right, so the sides take their bytes in a fixed order.
    // Each is -128 to 127, so the extents can come out inverted or empty.
    layer->dimensions = {side(), side(), side(), side()};
    layer->maskDimensions = {side(), side(), side(), side()};
    const int channels = data.readUnsignedChar() % 6;
    for (int i = 0; i < channels; ++i) {
        // The remainder keeps its sign, giving identifiers from -3 to 3, and repeats are possible:
        // byte FE is -2 and stays -2.
        auto channel = DLPhotoshopChannel::channelWithID(data.readSignedChar() % 4, 0);
        // An odd byte selects run-length rows sized by the layer; an even one takes a length byte
        // and up to 255 raw bytes, whatever the layer's size.
        if (data.readUnsignedChar() % 2)
            channel->loadFromRLEData(data, layer->height(), layer->width());
        else
            channel->loadFromRawData(data.readDataOfLength(data.readUnsignedChar()));
        layer->channels.push_back(channel);
    }
    layer->image();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    fuzzsupport::initialize(argc, argv, [](const fuzzsupport::SeedWriter& write) {
        psdwriter::Descriptor fill = psdwriter::rgbColor(255, 0, 127.5);
        psdwriter::Descriptor outer;
        outer.name = QStringLiteral("Fill");
        // The raw items carry their own length prefix: 0000000C precedes twelve bytes, 00000003
        // precedes three.
        outer.add("Clr ", psdwriter::descriptorItem(fill))
            .add("fillEnabled", psdwriter::boolItem(2))
            .add("Angl", psdwriter::unitFloatItem("#Ang", 90))
            .add("Nm  ", psdwriter::textItem(QStringLiteral("Layer")))
            .add("Type", psdwriter::enumItem("GrdT", "Lnr "))
            .add("Lst ", psdwriter::listItem({psdwriter::longItem(1), psdwriter::listItem({})}))
            .add("alis", psdwriter::rawItem("alis", QByteArray::fromHex("0000000C") + QByteArray(12, 'x')))
            .add("tdta", psdwriter::rawItem("tdta", QByteArray::fromHex("00000003616263")));
        const QByteArray rows = QByteArray::fromHex("0002 0004 0005 FE07 02010203 0001 80 FF02");
        // Eight side bytes, then 05 channels. The first is run-length: three row lengths of 2,
        // then rows such as FE07, which repeats 07 three times. The other four are raw, nine bytes
        // each for 3 × 3.
        const QByteArray layer = QByteArray::fromHex("00 00 03 03 00 00 03 03 05"
                                                     "00 01 0002 0002 0002 FE07 FE08 FE09"
                                                     "01 00 09 010203040506070809"
                                                     "02 00 09 0A0B0C0D0E0F101112"
                                                     "FF 00 09 FF80FF80FF80FF80FF"
                                                     "FE 00 09 80808080FFFF000000");
        return write(QStringLiteral("descriptor"), psdDescriptorSeed(0, outer.bytes()))
               && write(QStringLiteral("rows"), psdDescriptorSeed(1, rows))
               && write(QStringLiteral("layer"), psdDescriptorSeed(2, layer));
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size)
{
    // Without this, an empty input would wrap size - 1 and read a missing selector.
    if (size < 1)
        return 0;
    DLData data(fuzzsupport::bytes(bytes + 1, size - 1));
    try {
        switch (bytes[0] % 3) {
        case 0: DLPhotoshopDescriptor::descriptorFromData(data); break;
        case 1: {
            // One byte each keeps both at 255 or less.
            const std::int64_t height = data.readUnsignedChar();
            const std::int64_t width = data.readUnsignedChar();
            auto channel = DLPhotoshopChannel::channelWithID(0, 0);
            channel->loadFromRLEData(data, height, width);
            break;
        }
        default: fuzzLayerImage(data); break;
        }
    } catch (const DLDataError&) {
    }
    return 0;
}
