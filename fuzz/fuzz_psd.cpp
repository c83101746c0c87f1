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

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    fuzzsupport::initialize(argc, argv, [](const fuzzsupport::SeedWriter& write) {
        psdwriter::Document empty;
        empty.layerSection = false;
        return write(QStringLiteral("layers"), psdFuzzSeedDocument())
               && write(QStringLiteral("no-layers"), psdwriter::writeDocument(empty))
               && write(QStringLiteral("groups"), psdFuzzSeedGroups());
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
