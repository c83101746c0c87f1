// Photoshop documents: the whole file read (header, resources, layer
// records, additional layer information, channels, patterns), then every
// layer's image made, then the whole import into a new document.
#include "FuzzSupport.h"

#include "import/DLData.h"
#include "import/DLImportLimits.h"
#include "import/photoshop/DLPhotoshopDocument.h"
#include "import/photoshop/DLPSDImporter.h"

#include "../tests/support/ImporterTestSupport.h"
#include "../tests/support/PSDWriter.h"

#include <QDir>
#include <QFile>

namespace {

QByteArray psdFuzzSeedDocument()
{
    psdwriter::Document doc;
    doc.width = 8;
    doc.height = 6;
    psdwriter::Layer layer;
    layer.right = 4;
    layer.bottom = 3;
    layer.name = "Pixels";
    for (std::int16_t id : {std::int16_t(0), std::int16_t(1), std::int16_t(2), std::int16_t(-1), std::int16_t(-2)})
        layer.channels.push_back({id, QByteArray(id == -2 ? 2 : 12, char(40 + id)), unsigned(id % 2 == 0), {}});
    layer.mask = psdwriter::Mask{0, 1, 1, 3};
    layer.blocks.push_back(psdwriter::unicodeNameBlock(QStringLiteral("Pixels ü")));
    layer.blocks.push_back({"iOpa", QByteArray(1, char(128))});
    psdwriter::Descriptor fill;
    fill.add("Clr ", psdwriter::descriptorItem(psdwriter::rgbColor(255, 0, 127.5)));
    layer.blocks.push_back(psdwriter::descriptorBlock("SoCo", fill));
    psdwriter::Layer group;
    group.name = "Group";
    group.blocks.push_back(psdwriter::sectionDividerBlock(1));
    // A gradient fill layer: colour stops with midpoints and transparency stops.
    psdwriter::Layer gradientLayer = layer;
    gradientLayer.name = "Gradient";
    gradientLayer.blocks = {};
    psdwriter::Gradient gradient;
    gradient.style = "Rflc";
    gradient.angle = 30;
    gradient.reversed = true;
    gradient.colors = std::vector<psdwriter::GradientColorStop>{{0, 50, psdwriter::rgbColor(255, 0, 0)},
                                                                {4096, 25, psdwriter::rgbColor(0, 0, 255)}};
    gradient.transparencies = std::vector<psdwriter::GradientTransparencyStop>{{0, 50, 100}, {4096, 70, 30}};
    gradientLayer.blocks.push_back(psdwriter::descriptorBlock("GdFl", gradient.descriptor()));
    doc.layers = {layer, gradientLayer, group};
    doc.resources.push_back({2000, "Path", QByteArray::fromHex("0006") + QByteArray(24, '\0')});
    doc.documentBlocks.push_back(
        {"Patt", psdwriter::patternRecord("pat", 2, 1, {QByteArray(2, 'r'), QByteArray(2, 'g'), QByteArray(2, 'b')})});
    return psdwriter::writeDocument(doc);
}

// A group opened and closed by dividers around a base layer with a clipped
// one above it, at half opacity with a multiply blend.
QByteArray psdFuzzSeedGroups()
{
    psdwriter::Document doc;
    doc.width = 6;
    doc.height = 4;
    psdwriter::Layer open;
    open.name = "</Layer group>";
    open.blocks.push_back(psdwriter::sectionDividerBlock(3));
    psdwriter::Layer base;
    base.right = 3;
    base.bottom = 2;
    base.name = "Base";
    for (std::int16_t id : {std::int16_t(-1), std::int16_t(0), std::int16_t(1), std::int16_t(2)})
        base.channels.push_back({id, QByteArray(6, char(90 + id)), 1, {}});
    psdwriter::Layer clipped = base;
    clipped.name = "Clipped";
    clipped.clipping = 1;
    clipped.opacity = 128;
    clipped.blendModeKey = "mul ";
    psdwriter::Layer close;
    close.name = "Folder";
    close.flags = 2;
    close.blocks.push_back(psdwriter::sectionDividerBlock(1));
    doc.layers = {open, base, clipped, close};
    return psdwriter::writeDocument(doc);
}

// Layer effects and a text layer: a fill layer with overlays, shadows, a
// stroke effect and a vector stroke; a pixel layer with its overlays drawn
// into its pixels; a text layer whose engine data the style scan reads.
QByteArray psdFuzzSeedEffectsAndText()
{
    psdwriter::Document doc;
    doc.width = 8;
    doc.height = 6;
    const auto overlay = [](const QByteArray& mode, double opacity) {
        psdwriter::Descriptor d;
        d.add("enab", psdwriter::boolItem(1));
        d.add("Md  ", psdwriter::enumItem("BlnM", mode));
        d.add("Opct", psdwriter::unitFloatItem("#Prc", opacity));
        return d;
    };
    psdwriter::Descriptor color = overlay("Nrml", 50);
    color.add("Clr ", psdwriter::descriptorItem(psdwriter::rgbColor(0, 0, 255)));
    psdwriter::Gradient gradientSettings;
    gradientSettings.colors = std::vector<psdwriter::GradientColorStop>{{0, 30, psdwriter::rgbColor(255, 0, 0)},
                                                                        {4096, 50, psdwriter::rgbColor(0, 255, 0)}};
    psdwriter::Descriptor gradient = gradientSettings.descriptor();
    for (const auto& item : overlay("Mltp", 80).items)
        gradient.add(item.first, item.second);
    psdwriter::Descriptor patternID;
    patternID.add("Idnt", psdwriter::textItem(QStringLiteral("pat")));
    psdwriter::Descriptor phase;
    phase.add("Hrzn", psdwriter::doubleItem(1)).add("Vrtc", psdwriter::doubleItem(2));
    psdwriter::Descriptor pattern = overlay("Nrml", 100);
    pattern.add("Ptrn", psdwriter::descriptorItem(patternID)).add("phase", psdwriter::descriptorItem(phase));
    pattern.add("Scl ", psdwriter::unitFloatItem("#Prc", 150)).add("Algn", psdwriter::boolItem(1));
    psdwriter::Descriptor shadow = overlay("Mltp", 75);
    shadow.add("Clr ", psdwriter::descriptorItem(psdwriter::rgbColor(0, 0, 0)));
    shadow.add("lagl", psdwriter::unitFloatItem("#Ang", 120)).add("Dstn", psdwriter::unitFloatItem("#Pxl", 3));
    shadow.add("blur", psdwriter::unitFloatItem("#Pxl", 2)).add("uglg", psdwriter::boolItem(0));
    psdwriter::Descriptor stroke = overlay("Nrml", 100);
    stroke.add("Sz  ", psdwriter::unitFloatItem("#Pxl", 2));
    stroke.add("Clr ", psdwriter::descriptorItem(psdwriter::rgbColor(255, 255, 0)));
    psdwriter::Descriptor effects;
    effects.add("masterFXSwitch", psdwriter::boolItem(1));
    effects.add("SoFi", psdwriter::descriptorItem(color)).add("GrFl", psdwriter::descriptorItem(gradient));
    effects.add("patternFill", psdwriter::descriptorItem(pattern)).add("DrSh", psdwriter::descriptorItem(shadow));
    effects.add("IrSh", psdwriter::descriptorItem(shadow)).add("FrFX", psdwriter::descriptorItem(stroke));

    psdwriter::Layer fill;
    fill.right = 4;
    fill.bottom = 3;
    fill.name = "Fill";
    for (std::int16_t id : {std::int16_t(-1), std::int16_t(0), std::int16_t(1), std::int16_t(2)})
        fill.channels.push_back({id, QByteArray(12, char(200 + id)), 1, {}});
    psdwriter::Descriptor solid;
    solid.add("Clr ", psdwriter::descriptorItem(psdwriter::rgbColor(10, 20, 30)));
    fill.blocks.push_back(psdwriter::descriptorBlock("SoCo", solid));
    psdwriter::Layer pixels = fill;
    pixels.name = "Pixels";
    pixels.blocks = {psdwriter::effectsBlock(effects), psdwriter::referencePointBlock(1, 2)};
    fill.blocks.push_back(psdwriter::effectsBlock(effects));
    psdwriter::Descriptor content;
    content.classID = "solidColorLayer";
    content.add("Clr ", psdwriter::descriptorItem(psdwriter::rgbColor(0, 0, 0)));
    psdwriter::Descriptor vector;
    vector.add("strokeEnabled", psdwriter::boolItem(1)).add("fillEnabled", psdwriter::boolItem(1));
    vector.add("strokeStyleLineWidth", psdwriter::unitFloatItem("#Pxl", 3));
    vector.add("strokeStyleLineDashSet",
               psdwriter::listItem({psdwriter::unitFloatItem("#Nne", 4), psdwriter::unitFloatItem("#Nne", 2)}));
    vector.add("strokeStyleContent", psdwriter::descriptorItem(content));
    fill.blocks.push_back(psdwriter::descriptorBlock("vstk", vector));

    psdwriter::Layer text = fill;
    text.name = "Text";
    const QByteArray engine = "<< /EngineDict << /Editor << /Text " + psdwriter::engineDataString(QStringLiteral("Hi\r"))
        + " >> /ParagraphRun << /Justification 2 >> /StyleRun << /StyleSheetData << /Font 1 /FontSize 12.0"
          " /Leading 14.5 /FillColor << /Type 1 /Values [ 1.0 0.2 0.4 0.6 ] >> >> >> /BoxBounds [ 0.0 0.0 40.0 12.0 ]"
          " >> /ResourceDict << /FontSet [ << /Name "
        + psdwriter::engineDataString(QStringLiteral("ArialMT")) + " >> << /Name "
        + psdwriter::engineDataString(QStringLiteral("Courier")) + " >> ] >> >>\n";
    text.blocks = {psdwriter::typeToolBlock(QStringLiteral("Hi\u0003there"), engine), psdwriter::effectsBlock(effects)};
    doc.layers = {fill, pixels, text};
    doc.documentBlocks.push_back(
        {"Patt", psdwriter::patternRecord("pat", 2, 1, {QByteArray(2, 'r'), QByteArray(2, 'g'), QByteArray(2, 'b')})});
    return psdwriter::writeDocument(doc);
}

// Deep documents: 16 bits with a layer in an "Lr16" block, and 32 bits
// without layers, its composite image run-length.
QByteArray psdFuzzSeedDeep(unsigned depth)
{
    psdwriter::Document doc;
    doc.width = 4;
    doc.height = 3;
    doc.depth = depth;
    if (depth == 16) {
        psdwriter::Layer layer;
        layer.right = 2;
        layer.bottom = 2;
        layer.name = "Deep";
        // Raw and run-length channels of 2 × 2 words.
        for (std::int16_t id : {std::int16_t(-1), std::int16_t(0), std::int16_t(1), std::int16_t(2)}) {
            const bool packed = id % 2 == 0;
            layer.channels.push_back({id, {}, unsigned(packed),
                                      QByteArray::fromHex(packed ? "00020002FD40FD40" : "8000FFFF1234ABCD")});
        }
        doc.layers = {layer};
        doc.deepLayersKey = "Lr16";
    } else {
        doc.compositeCompression = 1;
        for (int c = 0; c < 3; ++c)
            doc.compositePlanes.push_back(QByteArray::fromHex(c == 1 ? "3E3851EC" : "3F400000").repeated(12));
    }
    return psdwriter::writeDocument(doc);
}

// A 32-bit document whose "Lr32" block is damaged: its layer's first
// channel claims 200 bytes more than the block holds, and the composite
// image follows the block, so a reader that looked past the block's own
// length would take the composite's bytes as the channel's samples.
QByteArray psdFuzzSeedDamagedDeepBlock()
{
    psdwriter::Document doc;
    doc.width = 4;
    doc.height = 3;
    doc.depth = 32;
    psdwriter::Layer layer;
    layer.right = 2;
    layer.bottom = 1;
    layer.name = "Cut";
    const QByteArray samples = QByteArray::fromHex("3F8000003F000000"); // 1 and 0.5, raw
    layer.channels = {{0, {}, 0, samples}, {1, {}, 0, samples}};
    doc.layers = {layer};
    doc.deepLayersKey = "Lr32";
    for (int c = 0; c < 3; ++c)
        doc.compositePlanes.push_back(QByteArray::fromHex("3F400000").repeated(12));
    QByteArray bytes = psdwriter::writeDocument(doc);
    // After the key and the block's length: the layer count, the rectangle,
    // the channel count and the first channel's identifier, then its length.
    const qsizetype at = bytes.indexOf("8BIMLr32") + 12 + 2 + 16 + 2 + 2;
    std::uint32_t length = 0;
    for (int i = 0; i < 4; ++i)
        length = (length << 8) | std::uint8_t(bytes[at + i]);
    length += 200;
    for (int i = 0; i < 4; ++i)
        bytes[at + i] = char(length >> (24 - 8 * i));
    return bytes;
}

// A layer whose green channel is in a compression the reader does not know.
QByteArray psdFuzzSeedUnknownCompression()
{
    psdwriter::Document doc;
    doc.width = 6;
    doc.height = 4;
    psdwriter::Layer layer;
    layer.right = 3;
    layer.bottom = 2;
    layer.name = "Odd";
    for (std::int16_t id : {std::int16_t(-1), std::int16_t(0), std::int16_t(1), std::int16_t(2)})
        layer.channels.push_back({id, QByteArray(6, char(70 + id)), id == 1 ? 7u : 0u, {}});
    doc.layers = {layer};
    return psdwriter::writeDocument(doc);
}

// The crafted files of the tests' fixtures (written by another program),
// and each cut short as a damaged copy would be.
bool psdFuzzWriteFixtureSeeds(const fuzzsupport::SeedWriter& write)
{
    const QDir folder(fuzzsupport::fixturesPath() + QStringLiteral("/psd"));
    bool ok = true;
    for (const QString& name : folder.entryList({QStringLiteral("*.psd")}, QDir::Files)) {
        QFile file(folder.filePath(name));
        if (!file.open(QIODevice::ReadOnly))
            return false;
        const QByteArray bytes = file.readAll();
        ok = write(QStringLiteral("fixture-") + name, bytes)
             && write(QStringLiteral("fixture-cut-") + name, bytes.left(bytes.size() * 63 / 100)) && ok;
    }
    return ok;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    fuzzsupport::initialize(argc, argv, [](const fuzzsupport::SeedWriter& write) {
        psdwriter::Document empty;
        empty.layerSection = false;
        const QByteArray layers = psdFuzzSeedDocument();
        return psdFuzzWriteFixtureSeeds(write) && write(QStringLiteral("layers"), layers)
               && write(QStringLiteral("cut-layers"), layers.left(layers.size() * 63 / 100))
               && write(QStringLiteral("unknown-compression"), psdFuzzSeedUnknownCompression())
               && write(QStringLiteral("no-layers"), psdwriter::writeDocument(empty))
               && write(QStringLiteral("groups"), psdFuzzSeedGroups())
               && write(QStringLiteral("effects-and-text"), psdFuzzSeedEffectsAndText())
               && write(QStringLiteral("deep-layers"), psdFuzzSeedDeep(16))
               && write(QStringLiteral("deep-composite"), psdFuzzSeedDeep(32))
               && write(QStringLiteral("deep-damaged-block"), psdFuzzSeedDamagedDeepBlock());
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size)
{
    // Planes within the fuzzer's memory limit; the bounds themselves are what is tried.
    static const bool limited = [] {
        DLImportLimits limits = DLImportLimits::current();
        limits.maximumDecodedPlaneBytes = 64 * 1024 * 1024;
        DLImportLimits::setCurrent(limits);
        return true;
    }();
    (void)limited;
    try {
        DLPhotoshopDocument document(fuzzsupport::bytes(bytes, size));
        for (const auto& layer : document.layers())
            layer->image();
    } catch (const DLDataError&) {
    }
    // The import runs its batch at once; failures end as issues to the delegate.
    static platform::ServicesScope immediate([] {
        platform::Services services;
        services.executor = std::make_shared<platform::ImmediateExecutor>();
        return services;
    }());
    auto document = DLDocument::document();
    importertest::RecordingDelegate delegate;
    if (auto importer = DLImporter::importerForData(fuzzsupport::bytes(bytes, size), DLPSDImporter::mainUTI(), document))
        DLImporter::runImporters({importer}, nullptr, {}, &delegate);
    return 0;
}
