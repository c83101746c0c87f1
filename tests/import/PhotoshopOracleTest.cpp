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

#include <cmath>
#include <iterator>
#include <optional>
#include <random>

namespace {

// An absolute path, so that another python3 earlier in PATH, which may lack the package, is not
// picked up.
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

// Gives the name of what is lacking, or an empty string when the tests can run. Finding the
// interpreter is not enough, so it is started once to import both modules; numpy is asked for as
// well because the layer script reads pixels through layer.numpy().
QString psdToolsMissing()
{
    if (!QFileInfo::exists(kPSDOraclePython))
        return kPSDOraclePython;
    if (testsupport::runProgram(kPSDOraclePython, {QStringLiteral("-c"), QStringLiteral("import psd_tools, numpy")}) != 0)
        return QStringLiteral("python3-psd-tools");
    return {};
}

// Draws each sample from the caller's generator, so adding a layer, resizing one or changing the
// order of the calls changes the pixels of the layers made after it. Compression 1 stores packed
// rows, 0 plain samples.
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
        // Transparency is either 255, two times in three, or 0, never between, so colours survive
        // premultiplied storage wherever they can be seen. Colours mostly step through 0, 17, 34,
        // 51 and 68, with about one random byte in four, which gives the packer literals.
        for (qsizetype i = 0; i < channel.samples.size(); ++i)
            channel.samples[i] = id == -1 ? char(random() % 3 ? 255 : 0) : char(random() % 4 ? 17 * (i % 5) : random());
        layer.channels.push_back(channel);
    }
    return layer;
}

// A group takes two such records around its layers. As records are stored from the bottom up, the
// type 3 marker comes first, then the contents, then the folder record of type 1, which carries
// the group's name.
psdwriter::Layer psdDividerLayer(const QByteArray& name, std::uint32_t type)
{
    psdwriter::Layer layer;
    layer.name = name;
    layer.blendModeKey = type == 3 ? "norm" : "pass";
    // The four channels are present but hold no samples, as a divider has no pixels of its own.
    for (std::int16_t id : {std::int16_t(-1), std::int16_t(0), std::int16_t(1), std::int16_t(2)})
        layer.channels.push_back({id, QByteArray(), 0, {}});
    psdwriter::Bytes divider;
    divider.u32(type);
    // A folder's block goes on after the type with a signature and the blend key, 12 bytes in all;
    // the bounding marker's block ends after the 4 bytes of its type.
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
    // Holds the folder records whose marker has not been met yet, the innermost last. For the
    // seven records of the first test the walk goes 6, 5, 4: all at the top, and 4 is pushed; 3
    // and 2 get parent 4; 1 is the marker and pops it; 0 is at the top again.
    std::vector<int> open;
    for (int i = int(layers.size()) - 1; i >= 0; --i) {
        const std::uint64_t type = layers[size_t(i)]->sectionDividerType();
        if (type == 3) {
            // A marker without an open folder is passed over, since pop_back() on an empty vector
            // is undefined.
            if (!open.empty())
                open.pop_back();
            continue;
        }
        // The parent is noted before the record itself is pushed; the other way round a folder
        // would become its own parent.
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
    // The record's plain name stays "Inside" while this block holds the accented one, so the names
    // agree only if both readers prefer the Unicode name.
    inside.blocks.push_back(psdwriter::unicodeNameBlock(QStringLiteral("Ïnside ünïcode")));
    inside.opacity = 200;
    inside.blendModeKey = "mul ";
    // Compression 0, so that plain samples are compared as well as packed rows. It lies above
    // "Inside", the layer it clips to.
    psdwriter::Layer clipped = psdOracleLayer("Clipped", 4, 4, 3, 2, true, random, 0);
    clipped.clipping = 1;
    // The 2 hides the layer, which gives the comparison of visibility a layer that is not visible.
    clipped.flags = 2 | 8;
    clipped.blendModeKey = "scrn";
    // Covers x -3 to 2 and y 12 to 18 of a document of 24 × 16. Its rectangle and all 42 pixels
    // are compared, so neither reader may crop a layer to the document.
    psdwriter::Layer outside = psdOracleLayer("Off the edge", -3, 12, 6, 7, true, random);
    psdwriter::Layer top = psdOracleLayer("Top", 20, 1, 3, 3, false, random);
    top.opacity = 51;
    // Bottom layer first, as the file stores them. The positions in this list are the record
    // indices that both sides use below.
    doc.layers = {background, psdDividerLayer("</Layer group>", 3), inside, clipped, psdDividerLayer("Folder", 1), outside,
                  top};

    const QString path = testsupport::outputPath(QStringLiteral("import/oracle.psd"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(psdwriter::writeDocument(doc));
    // QFile buffers what is written, so the file has to be closed before another process opens it.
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
    // Seven records were written, and psd-tools makes no layer of the type 3 marker.
    EXPECT_EQ(theirs.size(), 6) << "every record but the bounding marker";

    for (const QJsonValue& value : theirs) {
        const QJsonObject entry = value.toObject();
        // Layers are matched by record index and not by their place in the list, because the
        // script walks the tree of groups, whose order need not be that of the records.
        const int index = entry[QStringLiteral("index")].toInt();
        ASSERT_LT(size_t(index), ours.layers().size());
        DLPhotoshopLayer& layer = *ours.layers()[size_t(index)];
        const std::string what = layer.name.toStdString();
        EXPECT_EQ(layer.name, entry[QStringLiteral("name")].toString()) << what;
        const QJsonArray rect = entry[QStringLiteral("rect")].toArray();
        // The script sends left, top, right, bottom, while DLPhotoshopDimensions takes top, left,
        // bottom, right, hence the swapped indices.
        EXPECT_EQ(layer.dimensions,
                  (DLPhotoshopDimensions{rect[1].toInt(), rect[0].toInt(), rect[3].toInt(), rect[2].toInt()}))
            << what;
        EXPECT_EQ(qint64(layer.opacity), entry[QStringLiteral("opacity")].toInteger()) << what;
        EXPECT_EQ(layer.blendModeKey, entry[QStringLiteral("blend")].toString()) << what;
        EXPECT_EQ(layer.clipping == 1, entry[QStringLiteral("clipping")].toBool()) << what;
        EXPECT_EQ(layer.isVisible(), entry[QStringLiteral("visible")].toBool()) << what;
        // The marker would count as a divider here too, but it has no entry on the other side, so
        // of the compared layers just the folder answers yes.
        EXPECT_EQ(layer.isSectionDivider(), entry[QStringLiteral("group")].toBool()) << what;
        EXPECT_EQ(parents[size_t(index)], entry[QStringLiteral("parent")].toInt()) << what;
        // Groups and layers without an area come without pixels, and their image() may have no
        // representation to read.
        if (!entry.contains(QStringLiteral("pixels")))
            continue;
        const QByteArray pixels = QByteArray::fromHex(entry[QStringLiteral("pixels")].toString().toLatin1());
        const int channels = entry[QStringLiteral("channels")].toInt();
        const platform::Bitmap bitmap = layer.image()->representations().front().bitmap;
        // The loop below computes addresses from the bitmap's size, so a wrong length has to end
        // the test here, before bytes past the end are read.
        ASSERT_EQ(pixels.size(), qsizetype(bitmap.width()) * bitmap.height() * channels) << what;
        EXPECT_EQ(bitmap.hasAlpha(), channels == 4) << what;
        int mismatches = 0;
        for (int y = 0; y < bitmap.height(); ++y)
            for (int x = 0; x < bitmap.width(); ++x) {
                // Rows follow each other without padding. In "Inside", 5 pixels wide with four
                // channels, pixel (2, 1) starts at byte (1 × 5 + 2) × 4 = 28.
                const auto* theirsPixel = reinterpret_cast<const std::uint8_t*>(pixels.constData())
                                          + (qsizetype(y) * bitmap.width() + x) * channels;
                const platform::RGBA8 mine = bitmap.pixelRGBA8(x, y);
                const unsigned alpha = channels == 4 ? theirsPixel[3] : 255;
                // Alpha has to match exactly, and a layer without that channel counts as 255.
                // Colours may differ by 1 through rounding and are left out where alpha is 0,
                // since premultiplied storage keeps no colour there.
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
        // Without a value the key is left out of the descriptor; the script then sends null, and
        // our side has to fall back to a scale of 1.
        std::optional<double> scale;
        std::vector<psdwriter::GradientColorStop> colors;
        std::vector<psdwriter::GradientTransparencyStop> transparencies;
    };
    const auto red = psdwriter::rgbColor(255, 0, 0);
    const auto teal = psdwriter::rgbColor(0, 128, 128);
    // Locations run from 0 to 4096 and midpoints are percentages. The values go past the plain
    // case on purpose: an angle below 0 and one above a full turn, which both readers must hand on
    // unreduced, stops that do not reach the ends, a stop without a colour of its own, a single
    // colour stop, and no transparency stops at all.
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
        // Seeded anew for each layer, so all four have the same pixels; this test compares only
        // the fill settings.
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
    // Each layer carries a gradient fill and there are no groups, so entry i belongs to layer i.
    // The count has to hold before the loop indexes both lists; the name comparison inside it
    // confirms the pairing.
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
        // The lines below read through this pointer, so the test ends here when the block was not
        // parsed into a descriptor.
        ASSERT_TRUE(fill);
        EXPECT_EQ(fill->item(QStringLiteral("Type"))->enumValue().value_or(QString()),
                  entry[QStringLiteral("style")].toString());
        EXPECT_DOUBLE_EQ(fill->item(QStringLiteral("Angl"))->unitFloatValue(), entry[QStringLiteral("angle")].toDouble());
        const QJsonValue scale = entry[QStringLiteral("scale")];
        // The file holds a percentage and our side a factor: 150 becomes 1.5, and null becomes 1.
        EXPECT_DOUBLE_EQ(DLPhotoshopLayer::scaleForEffectDescriptor(fill), scale.isNull() ? 1 : scale.toDouble() / 100);
        const auto gradient = fill->item(QStringLiteral("Grad"))->descriptorValue();
        const DLPhotoshopColorPoints colors = DLPhotoshopLayer::colorStopsOfGradient(gradient);
        const QJsonArray theirColors = entry[QStringLiteral("colors")].toArray();
        ASSERT_EQ(qsizetype(colors.size()), theirColors.size());
        for (std::size_t k = 0; k < colors.size(); ++k) {
            const QJsonArray stop = theirColors[qsizetype(k)].toArray();
            // Compared without tolerance. Dividing by 4096, a power of two, is exact in float, as
            // in 100 / 4096 = 0.0244140625. The midpoint below is not, 13 / 100 for one, so there
            // both sides have to do the same division in float.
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
            // A transparency stop keeps its opacity as the alpha of its colour: 37.5 percent is
            // read back as 0.375.
            EXPECT_DOUBLE_EQ(transparencies[k].color.alphaComponent(), stop[2].toDouble() / 100) << k;
        }
    }
}

namespace {

// psd-tools' own composite of the layers (never the stored composite image),
// as RGBA bytes in hex.
// One line per file named.
const char* const kPSDToolsComposite = R"(
import sys
from psd_tools import PSDImage
for path in sys.argv[1:]:
    psd = PSDImage.open(path)
    image = psd.composite(force=True).convert('RGBA')
    sys.stdout.write('%d %d ' % image.size)
    sys.stdout.write(image.tobytes().hex())
    sys.stdout.write('\n')
)";

// `rgba` should hold width × height × 4 bytes. Nothing here enforces that, as the bytes come from
// decoding the script's hex text.
struct OraclePicture {
    int width = 0;
    int height = 0;
    QByteArray rgba; // straight RGBA, row by row
};

// psd-tools' composites of the files, in one run.
std::vector<OraclePicture> psdToolsComposites(const QStringList& paths)
{
    // One picture per path, in the order of the paths, since the script prints one line for each
    // argument in turn.
    QByteArray output;
    const int status = testsupport::runProgram(
        kPSDOraclePython, QStringList{QStringLiteral("-c"), QString::fromUtf8(kPSDToolsComposite)} + paths, &output);
    // An ASSERT cannot be used in a function that returns a value, so a failed run is recorded and
    // the function goes on; callers check the count before they index the result. Just the start
    // of the output is shown, as a picture's hex would flood the message.
    EXPECT_EQ(status, 0) << output.left(400).toStdString();
    std::vector<OraclePicture> pictures;
    for (const QByteArray& line : output.split('\n')) {
        const QList<QByteArray> fields = line.trimmed().split(' ');
        // A picture's line has exactly width, height and hex. The empty piece that split() leaves
        // after the last newline has one field and is dropped here.
        if (fields.size() != 3)
            continue;
        pictures.push_back({fields[0].toInt(), fields[1].toInt(), QByteArray::fromHex(fields[2])});
    }
    EXPECT_EQ(pictures.size(), size_t(paths.size())) << output.left(400).toStdString();
    return pictures;
}

// The document imported as the program does, its canvas drawn at 1×
// (a document without layers: the bitmap of the library image it makes).
std::optional<platform::Bitmap> importedPicture(const QByteArray& bytes, int width, int height, std::string* messages)
{
    // Gives nothing when no importer takes the data, when an issue was reported as failed, or when
    // no canvas came out. `messages` is written once the import has run, so it stays as it was
    // when there is no importer.
    importertest::BatchServices services;
    importertest::RecordingDelegate delegate;
    auto document = DLDocument::document();
    auto importer = DLImporter::importerForData(bytes, QStringLiteral("com.adobe.photoshop-image"), document);
    if (!importer)
        return std::nullopt;
    DLImporter::runImporters({importer}, nullptr, {}, &delegate);
    services.runBatch();
    services.runBatch();
    *messages = delegate.messages.join('|').toStdString();
    if (!delegate.failedIssues.empty() || delegate.createdCanvases.empty())
        return std::nullopt;
    const auto canvas = delegate.createdCanvases.back();
    // Drawn at scale 1 in sRGB, so that one canvas unit is one pixel and the bytes can be held
    // against psd-tools' directly.
    return DLCanvasRenderer::rendererWithCanvas(*canvas)->bitmapForRect(
        platform::Rect(0, 0, width, height), 1, DLCanvasRenderModeContent, platform::ColorSpace::SRGB);
}

// Over white, each channel of ours against theirs: the count of pixels
// further apart than `tolerance`, and the first of them described.
int differingOverWhite(const platform::Bitmap& ours, const OraclePicture& theirs, int tolerance, std::string* first)
{
    // The loops follow the size of `theirs`, so `ours` has to be at least as large; the callers
    // ask for their bitmap in the same size they check on the other side.
    int mismatches = 0;
    for (int y = 0; y < theirs.height; ++y)
        for (int x = 0; x < theirs.width; ++x) {
            const auto* want =
                reinterpret_cast<const std::uint8_t*>(theirs.rgba.constData()) + (y * theirs.width + x) * 4;
            const platform::RGBA8 got = ours.pixelRGBA8(x, y);
            // The 127 rounds to the nearest value: colour 100 at alpha 128 gives (12800 + 32385 +
            // 127) / 255 = 177. At alpha 0 the result is 255 whatever the colour, so what either
            // side leaves in fully transparent pixels does not count.
            const auto overWhite = [](int c, int a) { return (c * a + 255 * (255 - a) + 127) / 255; };
            const int ourChannels[] = {got.r, got.g, got.b};
            bool differs = false;
            for (int c = 0; c < 3; ++c)
                differs |= std::abs(overWhite(ourChannels[c], got.a) - overWhite(want[c], want[3])) > tolerance;
            // The counter is touched only when the pixel differs, thanks to the short circuit, and
            // its old value of 0 picks out the first one for the text.
            if (differs && mismatches++ == 0)
                *first = "at " + std::to_string(x) + "," + std::to_string(y) + " ours " + std::to_string(got.r) + " "
                       + std::to_string(got.g) + " " + std::to_string(got.b) + " " + std::to_string(got.a) + " theirs "
                       + std::to_string(want[0]) + " " + std::to_string(want[1]) + " " + std::to_string(want[2]) + " "
                       + std::to_string(want[3]);
        }
    return mismatches;
}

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
    // Covers y 4 to 11 while "Base" ends at y 9, so the two lower rows have nothing to clip to and
    // must not show.
    psdwriter::Layer clipped = psdOracleLayer("Clipped", 4, 4, 8, 8, true, random);
    clipped.clipping = 1;
    psdwriter::Layer multiply = psdOracleLayer("Multiply", 12, 1, 8, 10, false, random);
    multiply.blendModeKey = "mul ";
    // Lies partly over "Multiply" and partly over the background, so its half opacity mixes with
    // an already multiplied colour as well as with a plain one.
    psdwriter::Layer half = psdOracleLayer("Half", 14, 6, 8, 8, true, random);
    half.opacity = 128;
    // psd-tools composites the parts of a group's bounds that none of its
    // layers covers as white, not as what lies below; an opaque layer over
    // the group's whole bounds keeps that out of the comparison.
    psdwriter::Layer inGroup = psdOracleLayer("In group", 1, 10, 8, 5, false, random);
    // Lies wholly inside "In group", so the group's bounds remain those of the opaque layer.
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
    // Width, height and hex; the fields are indexed right after this, so anything else ends the
    // test.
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
            // Here the channels are compared as they are, without putting them over white first:
            // the opaque background covers the whole canvas, so alpha should be 255 throughout.
            // Alpha is held to the same tolerance as the colours.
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

// Documents of 16 bits per channel as ImageMagick writes them (one layer
// of deep samples over the whole document, and the merged image), also
// with its floating-point samples, which it stores as 16-bit half floats in
// a 16-bit document, and with transparency: each imports with the picture
// psd-tools composites.
TEST(PhotoshopOracle, DeepDocumentsOfImageMagickImportAsThePSDToolsComposite)
{
    const QString missing = psdToolsMissing();
    DL_REQUIRE_TOOL(missing.isEmpty(), missing.toStdString());
    QByteArray version;
    // Other programs are called convert too, so its version text has to name ImageMagick. The &&
    // makes sure the program has filled `version` before it is searched.
    DL_REQUIRE_TOOL(testsupport::runProgram(QStringLiteral("convert"), {QStringLiteral("-version")}, &version) == 0
                        && version.contains("ImageMagick"),
                    "imagemagick");

    struct Case {
        const char* name;
        QStringList arguments; // between the input picture and the file
    };
    const Case cases[] = {
        {"sixteen", {QStringLiteral("-depth"), QStringLiteral("16")}},
        {"float", {QStringLiteral("-depth"), QStringLiteral("32"), QStringLiteral("-define"),
                   QStringLiteral("quantum:format=floating-point")}},
        {"sixteen-alpha", {QStringLiteral("-alpha"), QStringLiteral("set"), QStringLiteral("-channel"),
                           QStringLiteral("A"), QStringLiteral("-evaluate"), QStringLiteral("set"),
                           QStringLiteral("60%"), QStringLiteral("+channel"), QStringLiteral("-depth"),
                           QStringLiteral("16")}},
    };
    QStringList paths;
    for (const Case& c : cases) {
        const QString path =
            testsupport::outputPath(QStringLiteral("import/imagemagick-%1.psd").arg(QLatin1String(c.name)));
        // Removes the file of an earlier run, so that a convert that writes nothing cannot pass
        // with an old picture.
        QFile::remove(path);
        QByteArray output;
        // ImageMagick's built-in photograph of a rose, 70 × 46 pixels.
        const QStringList arguments = QStringList{QStringLiteral("rose:")} + c.arguments + QStringList{path};
        ASSERT_EQ(testsupport::runProgram(QStringLiteral("convert"), arguments, &output), 0)
            << c.name << output.toStdString();
        paths << path;
    }
    // All files go through one Python process, which saves starting the interpreter and loading
    // the package for each case.
    const std::vector<OraclePicture> theirs = psdToolsComposites(paths);
    ASSERT_EQ(theirs.size(), std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].name);
        QFile file(paths[qsizetype(i)]);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        // A PSD begins with these four bytes; this separates a file of another format from a
        // failure of the import.
        ASSERT_TRUE(bytes.startsWith("8BPS"));
        ASSERT_EQ(theirs[i].width, 70);
        ASSERT_EQ(theirs[i].height, 46);
        std::string messages;
        const std::optional<platform::Bitmap> ours = importedPicture(bytes, 70, 46, &messages);
        ASSERT_TRUE(ours) << messages;
        std::string first;
        // The function runs before the message is put together, so `first` is already filled when
        // it is streamed. A difference of up to 2 per channel over white passes.
        EXPECT_EQ(differingOverWhite(*ours, theirs[i], 2, &first), 0) << first << " " << messages;
    }
}

namespace {

// A vector mask ("vmsk") of one closed subpath of corner points, given in
// pixels of a document of `width` × `height`.
psdwriter::TaggedBlock oracleVectorMask(const std::vector<platform::Point>& corners, double width, double height)
{
    // After the two leading numbers each record takes 26 bytes: a two-byte selector and 24 bytes
    // of content, padded with zeros where the content is shorter. A record of another length would
    // shift all that follow.
    psdwriter::Bytes b;
    b.u32(3).u32(0);
    // The path fill rule record, the initial fill rule record (0: start
    // from nothing) and the subpath's length record.
    b.u16(6).zeros(24);
    b.u16(8).u16(0).zeros(22);
    b.u16(0).u16(unsigned(corners.size())).zeros(22);
    // Coordinates are fractions of the document's side with 24 bits after the point, so half the
    // width is 8388608. The step through a signed integer keeps points left of or above the
    // document as two's complement instead of an undefined conversion.
    const auto fixed = [](double v) { return std::uint32_t(std::int32_t(std::lround(v * (1 << 24)))); };
    for (const platform::Point& p : corners) {
        // A knot has three points: the control point before it, the corner and the control point
        // after it. All three are the same here, which makes the edges straight. Each point is
        // written with y before x.
        b.u16(1);
        for (int i = 0; i < 3; ++i)
            b.u32(fixed(p.y / height)).u32(fixed(p.x / width));
    }
    return {"vmsk", b.data};
}

} // namespace

// A shape layer whose outline is a rectangle turned by 30° (a vector mask
// filled with a solid colour, as Photoshop writes one) lands where
// psd-tools draws it: every edge within a pixel.
TEST(PhotoshopOracle, RotatedShapeLayerLandsWherePSDToolsDrawsIt)
{
    const QString missing = psdToolsMissing();
    DL_REQUIRE_TOOL(missing.isEmpty(), missing.toStdString());

    constexpr int kWidth = 120;
    constexpr int kHeight = 90;
    psdwriter::Document doc;
    doc.width = kWidth;
    doc.height = kHeight;
    // 70 × 30 pixels about (70, 40), turned by 30°.
    const double angle = 30 * M_PI / 180;
    std::vector<platform::Point> corners;
    // The corners go round the rectangle in order, as joining them otherwise would cross the
    // outline. The first, (-35, -15), lands at x = 70 - 30.31 + 7.5 = 47.19 and y = 40 - 17.5 -
    // 12.99 = 9.51. All four stay inside the document, so no edge is cut off and the full area can
    // be expected.
    for (const auto& [u, v] : {std::pair{-35.0, -15.0}, {35.0, -15.0}, {35.0, 15.0}, {-35.0, 15.0}})
        corners.push_back(
            {70 + u * std::cos(angle) - v * std::sin(angle), 40 + u * std::sin(angle) + v * std::cos(angle)});
    psdwriter::Layer shape;
    shape.name = "Turned";
    // Photoshop 5 flags: the pixel data is irrelevant to the layer's look.
    shape.flags = 0x18;
    // The channels are empty, so what appears can come only from the fill colour and the vector
    // mask.
    for (std::int16_t id : {std::int16_t(-1), std::int16_t(0), std::int16_t(1), std::int16_t(2)})
        shape.channels.push_back({id, QByteArray(), 0, {}});
    psdwriter::Descriptor fill;
    fill.add("Clr ", psdwriter::descriptorItem(psdwriter::rgbColor(200, 30, 60)));
    shape.blocks.push_back(psdwriter::descriptorBlock("SoCo", fill));
    shape.blocks.push_back(oracleVectorMask(corners, kWidth, kHeight));
    // There is no background below the shape, so the rest of the canvas stays transparent and
    // alpha alone tells what is covered.
    doc.layers = {shape};
    const QByteArray bytes = psdwriter::writeDocument(doc);
    const QString path = testsupport::outputPath(QStringLiteral("import/oracle-rotated-shape.psd"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
    file.close();

    const std::vector<OraclePicture> theirs = psdToolsComposites({path});
    ASSERT_EQ(theirs.size(), 1u);
    ASSERT_EQ(theirs[0].width, kWidth);
    ASSERT_EQ(theirs[0].height, kHeight);
    std::string messages;
    const std::optional<platform::Bitmap> ours = importedPicture(bytes, kWidth, kHeight, &messages);
    ASSERT_TRUE(ours) << messages;

    // Covered: more than half opaque.
    const auto theirsCovered = [&](int x, int y) {
        // The bytes of a QByteArray are char, which may be signed; without the cast an alpha of
        // 255 would compare as -1 and count as not covered.
        return std::uint8_t(theirs[0].rgba[(y * kWidth + x) * 4 + 3]) > 127;
    };
    const auto oursCovered = [&](int x, int y) { return ours->pixelRGBA8(x, y).a > 127; };
    // Each pixel one side covers, the other covers within a pixel of it.
    const auto near = [&](const auto& covered, int x, int y) {
        // Looks at the pixel itself and its eight neighbours. The range test has to come before
        // covered(), which indexes pixels without checking.
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
                if (x + dx >= 0 && x + dx < kWidth && y + dy >= 0 && y + dy < kHeight && covered(x + dx, y + dy))
                    return true;
        return false;
    };
    int theirArea = 0;
    int ourArea = 0;
    int strays = 0;
    std::string first;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            theirArea += theirsCovered(x, y);
            ourArea += oursCovered(x, y);
            // Checked in both directions: one alone would miss a shape of ours that is too small,
            // the other one that is too large. Pixels along the edge, where the two sides smooth
            // differently, find a partner next to them.
            const bool stray = (oursCovered(x, y) && !near(theirsCovered, x, y))
                               || (theirsCovered(x, y) && !near(oursCovered, x, y));
            if (stray && strays++ == 0)
                first = "at " + std::to_string(x) + "," + std::to_string(y) + (oursCovered(x, y) ? " ours" : " theirs");
        }
    // The rectangle's area does not change by turning, so 2100 pixels are expected, give or take
    // 105. Without this check two empty pictures would pass, as neither would have a stray pixel.
    EXPECT_NEAR(theirArea, 70 * 30, 70 * 30 / 20) << "psd-tools' own shape";
    EXPECT_EQ(strays, 0) << first << ", areas " << ourArea << " and " << theirArea << " " << messages;
}
