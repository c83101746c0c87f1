// Our reader against an independent one: psd-tools (Debian's
// python3-psd-tools, run by /usr/bin/python3) reads the same files the test
// writer makes, and both must agree on every layer's name, rectangle,
// opacity, blend key, clipping, visibility, group and pixels.
#include "import/photoshop/DLPhotoshopDocument.h"
#include "import/photoshop/DLPSDImporter.h"
#include "import/photoshop/DLPhotoshopDescriptor.h"
#include "model/document/DLDocument.h"
#include "render/DLCanvasRenderer.h"

#include "support/ImporterTestSupport.h"
#include "support/PSDWriter.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <iterator>
#include <optional>
#include <random>

namespace {

const QString kPSDOraclePython = QStringLiteral("/usr/bin/python3");

// One JSON object per layer psd-tools makes (groups too), keyed by the
// index of the layer's record in the file.
const char* const kPSDToolsLayers = R"(
import json, sys
from psd_tools import PSDImage
psd = PSDImage.open(sys.argv[1])
records = psd._record.layer_and_mask_information.layer_info.layer_records
index = {id(r): i for i, r in enumerate(records)}
out = []
seen = set()
for layer in psd.descendants(include_clip=True):
    r = layer._record
    # A clipped layer is listed again under the layer it clips to.
    if index[id(r)] in seen:
        continue
    seen.add(index[id(r)])
    parent = layer.parent
    entry = {
        'index': index[id(r)],
        # psd-tools keeps the Unicode name's terminating NUL unit; we drop it.
        'name': layer.name.rstrip('\0'),
        'rect': [r.left, r.top, r.right, r.bottom],
        'opacity': layer.opacity,
        'blend': r.blend_mode.value.decode('latin-1'),
        'clipping': bool(layer.clipping_layer),
        'visible': bool(layer.visible),
        'parent': index[id(parent._record)] if parent is not None and parent is not psd else -1,
        'group': bool(layer.is_group()),
    }
    if not layer.is_group() and layer.width > 0 and layer.height > 0:
        a = layer.numpy()
        entry['channels'] = int(a.shape[2])
        entry['pixels'] = (a * 255).round().astype('uint8').tobytes().hex()
    out.append(entry)
print(json.dumps(out))
)";

QString psdToolsMissing()
{
    if (!QFileInfo::exists(kPSDOraclePython))
        return kPSDOraclePython;
    if (testsupport::runProgram(kPSDOraclePython, {QStringLiteral("-c"), QStringLiteral("import psd_tools, numpy")}) != 0)
        return QStringLiteral("python3-psd-tools");
    return {};
}

psdwriter::Layer psdOracleLayer(const QByteArray& name, int left, int top, int w, int h, bool alpha, std::mt19937& random,
                             unsigned compression = 1)
{
    psdwriter::Layer layer;
    layer.left = left;
    layer.top = top;
    layer.right = left + w;
    layer.bottom = top + h;
    layer.name = name;
    for (std::int16_t id : {std::int16_t(0), std::int16_t(1), std::int16_t(2), std::int16_t(-1)}) {
        if (id == -1 && !alpha)
            continue;
        psdwriter::Channel channel;
        channel.id = id;
        channel.compression = compression;
        channel.samples = QByteArray(qsizetype(w) * h, '\0');
        for (qsizetype i = 0; i < channel.samples.size(); ++i)
            channel.samples[i] = id == -1 ? char(random() % 3 ? 255 : 0) : char(random() % 4 ? 17 * (i % 5) : random());
        layer.channels.push_back(channel);
    }
    return layer;
}

psdwriter::Layer psdDividerLayer(const QByteArray& name, std::uint32_t type)
{
    psdwriter::Layer layer;
    layer.name = name;
    layer.blendModeKey = type == 3 ? "norm" : "pass";
    for (std::int16_t id : {std::int16_t(-1), std::int16_t(0), std::int16_t(1), std::int16_t(2)})
        layer.channels.push_back({id, QByteArray(), 0, {}});
    psdwriter::Bytes divider;
    divider.u32(type);
    if (type != 3)
        divider.ascii("8BIMpass");
    layer.blocks.push_back({"lsct", divider.data});
    return layer;
}

// Parent record of every record as the group markers nest them (-1 at the
// top), walking from the top-most record down; a bounding marker has none.
std::vector<int> psdGroupParents(const DLPhotoshopDocument& document)
{
    const auto& layers = document.layers();
    std::vector<int> parents(layers.size(), -1);
    std::vector<int> open;
    for (int i = int(layers.size()) - 1; i >= 0; --i) {
        const std::uint64_t type = layers[size_t(i)]->sectionDividerType();
        if (type == 3) {
            if (!open.empty())
                open.pop_back();
            continue;
        }
        parents[size_t(i)] = open.empty() ? -1 : open.back();
        if (type == 1 || type == 2)
            open.push_back(i);
    }
    return parents;
}

} // namespace

TEST(PhotoshopOracle, AgreesWithPSDTools)
{
    const QString missing = psdToolsMissing();
    DL_REQUIRE_TOOL(missing.isEmpty(), missing.toStdString());

    std::mt19937 random(5);
    psdwriter::Document doc;
    doc.width = 24;
    doc.height = 16;
    psdwriter::Layer background = psdOracleLayer("Background", 0, 0, 24, 16, false, random);
    psdwriter::Layer inside = psdOracleLayer("Inside", 2, 3, 5, 4, true, random);
    inside.blocks.push_back(psdwriter::unicodeNameBlock(QStringLiteral("Ïnside ünïcode")));
    inside.opacity = 200;
    inside.blendModeKey = "mul ";
    psdwriter::Layer clipped = psdOracleLayer("Clipped", 4, 4, 3, 2, true, random, 0);
    clipped.clipping = 1;
    clipped.flags = 2 | 8;
    clipped.blendModeKey = "scrn";
    psdwriter::Layer outside = psdOracleLayer("Off the edge", -3, 12, 6, 7, true, random);
    psdwriter::Layer top = psdOracleLayer("Top", 20, 1, 3, 3, false, random);
    top.opacity = 51;
    doc.layers = {background, psdDividerLayer("</Layer group>", 3), inside, clipped, psdDividerLayer("Folder", 1), outside,
                  top};

    const QString path = testsupport::outputPath(QStringLiteral("import/oracle.psd"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(psdwriter::writeDocument(doc));
    file.close();

    QByteArray output;
    ASSERT_EQ(testsupport::runProgram(kPSDOraclePython, {QStringLiteral("-c"), QString::fromUtf8(kPSDToolsLayers), path},
                                      &output),
              0);
    const QJsonArray theirs = QJsonDocument::fromJson(output).array();
    ASSERT_FALSE(theirs.isEmpty()) << output.toStdString();

    QFile in(path);
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    const DLPhotoshopDocument ours(in.readAll());
    ASSERT_TRUE(ours.isValid());
    const std::vector<int> parents = psdGroupParents(ours);
    EXPECT_EQ(theirs.size(), 6) << "every record but the bounding marker";

    for (const QJsonValue& value : theirs) {
        const QJsonObject entry = value.toObject();
        const int index = entry[QStringLiteral("index")].toInt();
        ASSERT_LT(size_t(index), ours.layers().size());
        DLPhotoshopLayer& layer = *ours.layers()[size_t(index)];
        const std::string what = layer.name.toStdString();
        EXPECT_EQ(layer.name, entry[QStringLiteral("name")].toString()) << what;
        const QJsonArray rect = entry[QStringLiteral("rect")].toArray();
        EXPECT_EQ(layer.dimensions,
                  (DLPhotoshopDimensions{rect[1].toInt(), rect[0].toInt(), rect[3].toInt(), rect[2].toInt()}))
            << what;
        EXPECT_EQ(qint64(layer.opacity), entry[QStringLiteral("opacity")].toInteger()) << what;
        EXPECT_EQ(layer.blendModeKey, entry[QStringLiteral("blend")].toString()) << what;
        EXPECT_EQ(layer.clipping == 1, entry[QStringLiteral("clipping")].toBool()) << what;
        EXPECT_EQ(layer.isVisible(), entry[QStringLiteral("visible")].toBool()) << what;
        EXPECT_EQ(layer.isSectionDivider(), entry[QStringLiteral("group")].toBool()) << what;
        EXPECT_EQ(parents[size_t(index)], entry[QStringLiteral("parent")].toInt()) << what;
        if (!entry.contains(QStringLiteral("pixels")))
            continue;
        const QByteArray pixels = QByteArray::fromHex(entry[QStringLiteral("pixels")].toString().toLatin1());
        const int channels = entry[QStringLiteral("channels")].toInt();
        const platform::Bitmap bitmap = layer.image()->representations().front().bitmap;
        ASSERT_EQ(pixels.size(), qsizetype(bitmap.width()) * bitmap.height() * channels) << what;
        EXPECT_EQ(bitmap.hasAlpha(), channels == 4) << what;
        int mismatches = 0;
        for (int y = 0; y < bitmap.height(); ++y)
            for (int x = 0; x < bitmap.width(); ++x) {
                const auto* theirsPixel = reinterpret_cast<const std::uint8_t*>(pixels.constData())
                                          + (qsizetype(y) * bitmap.width() + x) * channels;
                const platform::RGBA8 mine = bitmap.pixelRGBA8(x, y);
                const unsigned alpha = channels == 4 ? theirsPixel[3] : 255;
                if (mine.a != alpha)
                    ++mismatches;
                else if (alpha != 0
                         && (std::abs(mine.r - theirsPixel[0]) > 1 || std::abs(mine.g - theirsPixel[1]) > 1
                             || std::abs(mine.b - theirsPixel[2]) > 1))
                    ++mismatches;
            }
        EXPECT_EQ(mismatches, 0) << what;
    }
}

namespace {

// The gradient fill settings psd-tools reads of every layer that has them.
const char* const kPSDToolsGradients = R"(
import json, sys
from psd_tools import PSDImage
from psd_tools.constants import Tag
def value(v):
    v = getattr(v, 'value', v)
    return v
def enum(v):
    e = getattr(v, 'enum', v)
    e = getattr(e, 'value', e)
    return e.decode('latin-1') if isinstance(e, bytes) else str(e)
def item(d, key):
    try:
        return d[key]
    except KeyError:
        return None
psd = PSDImage.open(sys.argv[1])
out = []
for layer in psd.descendants():
    d = layer.tagged_blocks.get_data(Tag.GRADIENT_FILL_SETTING)
    if d is None:
        continue
    g = d[b'Grad']
    scale = item(d, b'Scl ')
    out.append({
        'name': layer.name.rstrip('\0'),
        'style': enum(d[b'Type']),
        'angle': float(value(d[b'Angl'])),
        'scale': None if scale is None else float(value(scale)),
        'colors': [[int(value(s[b'Lctn'])), int(value(s[b'Mdpn']))] for s in g[b'Clrs']],
        'transparencies': [[int(value(s[b'Lctn'])), int(value(s[b'Mdpn'])), float(value(s[b'Opct']))]
                           for s in g[b'Trns']],
    })
print(json.dumps(out))
)";

} // namespace

TEST(PhotoshopOracle, GradientFillSettingsAgreeWithPSDTools)
{
    const QString missing = psdToolsMissing();
    DL_REQUIRE_TOOL(missing.isEmpty(), missing.toStdString());

    struct Case {
        QByteArray name;
        QByteArray style;
        double angle;
        std::optional<double> scale;
        std::vector<psdwriter::GradientColorStop> colors;
        std::vector<psdwriter::GradientTransparencyStop> transparencies;
    };
    const auto red = psdwriter::rgbColor(255, 0, 0);
    const auto teal = psdwriter::rgbColor(0, 128, 128);
    const Case cases[] = {
        {"Linear", "Lnr ", 30, {}, {{0, 50, red}, {4096, 50, teal}}, {{0, 50, 100}, {4096, 50, 100}}},
        {"Radial", "Rdl ", -45, 150, {{100, 13, red}, {2000, 87, teal}, {3999, 50, red}},
         {{0, 50, 100}, {1234, 30, 37.5}, {4096, 70, 0}}},
        {"Reflected", "Rflc", 400, 10, {{0, 50, teal}, {4096, 1, std::nullopt}}, {{512, 99, 12.25}}},
        {"Diamond", "Dmnd", 90, {}, {{2048, 50, red}}, {}},
    };
    psdwriter::Document doc;
    doc.width = 30;
    doc.height = 20;
    for (const Case& c : cases) {
        psdwriter::Gradient gradient;
        gradient.style = c.style;
        gradient.angle = c.angle;
        gradient.scale = c.scale;
        gradient.colors = c.colors;
        gradient.transparencies = c.transparencies;
        std::mt19937 random(3);
        psdwriter::Layer layer = psdOracleLayer(c.name, 2, 3, 10, 8, true, random);
        layer.blocks.push_back(psdwriter::descriptorBlock("GdFl", gradient.descriptor()));
        doc.layers.push_back(layer);
    }
    const QString path = testsupport::outputPath(QStringLiteral("import/oracle-gradients.psd"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(psdwriter::writeDocument(doc));
    file.close();

    QByteArray output;
    ASSERT_EQ(testsupport::runProgram(kPSDOraclePython,
                                      {QStringLiteral("-c"), QString::fromUtf8(kPSDToolsGradients), path}, &output),
              0)
        << output.toStdString();
    const QJsonArray theirs = QJsonDocument::fromJson(output).array();
    ASSERT_EQ(theirs.size(), qsizetype(std::size(cases))) << output.toStdString();

    QFile in(path);
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    const DLPhotoshopDocument ours(in.readAll());
    ASSERT_TRUE(ours.isValid());
    ASSERT_EQ(ours.layers().size(), std::size(cases));
    for (std::size_t i = 0; i < ours.layers().size(); ++i) {
        const auto& layer = ours.layers()[i];
        const QJsonObject entry = theirs[qsizetype(i)].toObject();
        SCOPED_TRACE(layer->name.toStdString());
        EXPECT_EQ(layer->name, entry[QStringLiteral("name")].toString());
        const auto fill = layer->additionalInformation.value(QStringLiteral("GdFl")).objectAs<DLPhotoshopDescriptor>();
        ASSERT_TRUE(fill);
        EXPECT_EQ(fill->item(QStringLiteral("Type"))->enumValue().value_or(QString()),
                  entry[QStringLiteral("style")].toString());
        EXPECT_DOUBLE_EQ(fill->item(QStringLiteral("Angl"))->unitFloatValue(), entry[QStringLiteral("angle")].toDouble());
        const QJsonValue scale = entry[QStringLiteral("scale")];
        EXPECT_DOUBLE_EQ(DLPhotoshopLayer::scaleForEffectDescriptor(fill), scale.isNull() ? 1 : scale.toDouble() / 100);
        const auto gradient = fill->item(QStringLiteral("Grad"))->descriptorValue();
        const DLPhotoshopColorPoints colors = DLPhotoshopLayer::colorStopsOfGradient(gradient);
        const QJsonArray theirColors = entry[QStringLiteral("colors")].toArray();
        ASSERT_EQ(qsizetype(colors.size()), theirColors.size());
        for (std::size_t k = 0; k < colors.size(); ++k) {
            const QJsonArray stop = theirColors[qsizetype(k)].toArray();
            EXPECT_EQ(colors[k].location, float(stop[0].toInt()) / 4096.0f) << k;
            EXPECT_EQ(colors[k].linearity, float(stop[1].toInt()) / 100.0f) << k;
        }
        const DLPhotoshopColorPoints transparencies = DLPhotoshopLayer::transparencyStopsOfGradient(gradient);
        const QJsonArray theirTransparencies = entry[QStringLiteral("transparencies")].toArray();
        ASSERT_EQ(qsizetype(transparencies.size()), theirTransparencies.size());
        for (std::size_t k = 0; k < transparencies.size(); ++k) {
            const QJsonArray stop = theirTransparencies[qsizetype(k)].toArray();
            EXPECT_EQ(transparencies[k].location, float(stop[0].toInt()) / 4096.0f) << k;
            EXPECT_EQ(transparencies[k].linearity, float(stop[1].toInt()) / 100.0f) << k;
            EXPECT_DOUBLE_EQ(transparencies[k].color.alphaComponent(), stop[2].toDouble() / 100) << k;
        }
    }
}

namespace {

// psd-tools' own composite of the layers (never the stored composite image),
// as RGBA bytes in hex.
const char* const kPSDToolsComposite = R"(
import sys
from psd_tools import PSDImage
psd = PSDImage.open(sys.argv[1])
image = psd.composite(force=True).convert('RGBA')
sys.stdout.write('%d %d ' % image.size)
sys.stdout.write(image.tobytes().hex())
)";

} // namespace

TEST(PhotoshopOracle, ImportedCanvasLooksLikeThePSDToolsComposite)
{
    const QString missing = psdToolsMissing();
    DL_REQUIRE_TOOL(missing.isEmpty(), missing.toStdString());

    // An opaque background, then layer opacity, multiply, clipping and a
    // group, each over the layers below.
    std::mt19937 random(9);
    psdwriter::Document doc;
    doc.width = 24;
    doc.height = 16;
    psdwriter::Layer background = psdOracleLayer("Background", 0, 0, 24, 16, false, random);
    psdwriter::Layer base = psdOracleLayer("Base", 2, 2, 10, 8, true, random);
    psdwriter::Layer clipped = psdOracleLayer("Clipped", 4, 4, 8, 8, true, random);
    clipped.clipping = 1;
    psdwriter::Layer multiply = psdOracleLayer("Multiply", 12, 1, 8, 10, false, random);
    multiply.blendModeKey = "mul ";
    psdwriter::Layer half = psdOracleLayer("Half", 14, 6, 8, 8, true, random);
    half.opacity = 128;
    // psd-tools composites the parts of a group's bounds that none of its
    // layers covers as white, not as what lies below; an opaque layer over
    // the group's whole bounds keeps that out of the comparison.
    psdwriter::Layer inGroup = psdOracleLayer("In group", 1, 10, 8, 5, false, random);
    psdwriter::Layer translucent = psdOracleLayer("Translucent", 3, 11, 6, 4, true, random);
    translucent.opacity = 200;
    doc.layers = {background, base, clipped, multiply, half, psdDividerLayer("</Layer group>", 3), inGroup, translucent,
                  psdDividerLayer("Folder", 1)};
    const QByteArray bytes = psdwriter::writeDocument(doc);
    const QString path = testsupport::outputPath(QStringLiteral("import/oracle-composite.psd"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
    file.close();

    QByteArray output;
    ASSERT_EQ(testsupport::runProgram(kPSDOraclePython,
                                      {QStringLiteral("-c"), QString::fromUtf8(kPSDToolsComposite), path}, &output),
              0)
        << output.toStdString();
    const QList<QByteArray> fields = output.trimmed().split(' ');
    ASSERT_EQ(fields.size(), 3) << output.left(200).toStdString();
    ASSERT_EQ(fields[0].toInt(), 24);
    ASSERT_EQ(fields[1].toInt(), 16);
    const QByteArray theirs = QByteArray::fromHex(fields[2]);
    ASSERT_EQ(theirs.size(), 24 * 16 * 4);

    importertest::BatchServices services;
    importertest::RecordingDelegate delegate;
    auto document = DLDocument::document();
    auto importer = DLImporter::importerForData(bytes, QStringLiteral("com.adobe.photoshop-image"), document);
    ASSERT_TRUE(importer);
    ASSERT_TRUE(DLImporter::runImporters({importer}, nullptr, {}, &delegate));
    services.runBatch();
    ASSERT_FALSE(delegate.createdCanvases.empty());
    const auto canvas = delegate.createdCanvases.back();
    const platform::Bitmap ours = DLCanvasRenderer::rendererWithCanvas(*canvas)->bitmapForRect(
        platform::Rect(0, 0, 24, 16), 1, DLCanvasRenderModeContent, platform::ColorSpace::SRGB);
    ASSERT_EQ(ours.width(), 24);
    ASSERT_EQ(ours.height(), 16);

    // Blending in 8 bits on one side and in floating point on the other
    // differs by a rounding step or two.
    constexpr int kTolerance = 3;
    int mismatches = 0;
    std::string first;
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 24; ++x) {
            const auto* want = reinterpret_cast<const std::uint8_t*>(theirs.constData()) + (y * 24 + x) * 4;
            const platform::RGBA8 got = ours.pixelRGBA8(x, y);
            if (std::abs(got.r - want[0]) > kTolerance || std::abs(got.g - want[1]) > kTolerance
                || std::abs(got.b - want[2]) > kTolerance || std::abs(got.a - want[3]) > kTolerance) {
                if (mismatches++ == 0)
                    first = "at " + std::to_string(x) + "," + std::to_string(y) + " ours " + std::to_string(got.r) + " "
                          + std::to_string(got.g) + " " + std::to_string(got.b) + " " + std::to_string(got.a)
                          + " theirs " + std::to_string(want[0]) + " " + std::to_string(want[1]) + " "
                          + std::to_string(want[2]) + " " + std::to_string(want[3]);
            }
        }
    EXPECT_EQ(mismatches, 0) << first;
}
