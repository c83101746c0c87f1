// Sampled images of PDF content: image XObjects, inline images and the
// image half of soft masks, decoded into bitmaps with their masks applied
// and placed as image layers.
#include "import/DLPDFContentImages.h"

#include "import/DLImportLimits.h"
#include "import/DLPDFContent.h"
#include "import/DLPDFImportLog.h"
#include "import/DLPDFLayer.h"
#include "import/DLPDFPage.h"
#include "import/DLPDFStream.h"

#include "platform/Assert.h"
#include "platform/ICCSamples.h"
#include "platform/ImageCodecs.h"
#include "platform/PDFObject.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

// ---- Samples ---------------------------------------------------------------------

std::int64_t DLPDFImageGeometry::bytesPerRow() const
{
    // The cast comes before the products, so they are worked out in 64 bits. A row of 10 one-bit
    // grey pixels has 10 bits and takes (10 + 7) / 8 = 2 bytes; the 6 bits left over are padding.
    const std::int64_t bits = std::int64_t(width) * components * bitsPerComponent;
    return (bits + 7) / 8;
}

std::int64_t DLPDFImageGeometry::byteCount() const
{
    return bytesPerRow() * height;
}

bool DLPDFImageGeometry::isValid() const
{
    // These sizes matter to PDFImageRowReader: 1, 2 and 4 divide 8, so a small sample never
    // straddles two bytes, and 8 and 16 have cases of their own.
    const bool bits = bitsPerComponent == 1 || bitsPerComponent == 2 || bitsPerComponent == 4
                      || bitsPerComponent == 8 || bitsPerComponent == 16;
    return width > 0 && height > 0 && bits && components >= 1 && components <= 32;
}

std::vector<double> DLPDFImageDecodeArray(const platform::ValueDictionary& dictionary)
{
    const platform::Value decode = dictionary.value(QStringLiteral("Decode"));
    std::vector<double> list;
    if (decode.type() != platform::Value::Type::Array)
        return list;
    for (const platform::Value& item : decode.toArray()) {
        // One bad entry drops the whole list. Skipping just that entry would shift the later ones
        // and pair each minimum with the wrong maximum; an empty list makes the decoders fall back
        // to their defaults.
        if (!item.isNumber() || !std::isfinite(item.toDouble()))
            return {};
        list.push_back(item.toDouble());
    }
    return list;
}

std::vector<double> DLPDFImageMaskDecodeList(const platform::ValueDictionary& dictionary)
{
    std::vector<double> list = DLPDFImageDecodeArray(dictionary);
    // Just the first pair counts. A "Decode" of [0 1] becomes {1, 0}, so sample 0 gets coverage 1
    // and paints; [1 0] becomes {0, 1}, so sample 1 paints instead.
    if (list.size() < 2)
        return {1, 0};
    return {list[1], list[0]};
}

namespace {

// Reads the raw samples of one row, component after component.
class PDFImageRowReader {
public:
    PDFImageRowReader(const std::uint8_t* row, int bits) : m_row(row), m_bits(bits) {}
    // The index counts samples from the start of the row, not pixels: component c of pixel x with
    // n components is at x * n + c. There is no bounds check, so the row must hold the sample
    // asked for; pdfImageDataSuffices establishes that before either decoder creates a reader.
    unsigned sample(std::int64_t index) const
    {
        switch (m_bits) {
        case 8:
            return m_row[index];
        case 16:
            // The high byte comes first, whatever the byte order of the machine: bytes 0x12 0x34
            // give 0x1234.
            return unsigned(m_row[2 * index]) << 8 | m_row[2 * index + 1];
        default: {
            // Samples are packed from the high bits down. With 2 bits, sample 5 starts at bit 10,
            // which is bit 2 of byte 1; the shift is 8 - 2 - 2 = 4 and the mask 3.
            const std::int64_t bit = index * m_bits;
            const unsigned byte = m_row[bit / 8];
            const int shift = 8 - m_bits - int(bit % 8);
            return (byte >> shift) & ((1u << m_bits) - 1);
        }
        }
    }

private:
    // Points into the caller's data without owning it, so the reader must not outlive those bytes.
    const std::uint8_t* m_row;
    int m_bits;
};

// Rounds to the nearest byte and clamps what lies outside 0 to 255. Decode lists may reach beyond
// the usual range, so the clamp has to come before the narrowing cast, which would otherwise wrap
// 256 to 0.
std::uint8_t pdfImageByte(double v)
{
    // NaN would pass through the clamp and has no defined rounding, so every value that isn't
    // finite becomes 0.
    if (!std::isfinite(v))
        return 0;
    return std::uint8_t(std::lround(std::clamp(v, 0.0, 255.0)));
}

// Writes one pixel into a bitmap row (cairo's premultiplied ARGB32 words).
inline void pdfImagePut(std::uint32_t* row, int x, std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a)
{
    // An opaque pixel is its own premultiplied form, so the common case is packed directly and
    // just the others pay for the multiplication.
    row[x] = a == 255 ? (0xFF000000u | std::uint32_t(r) << 16 | std::uint32_t(g) << 8 | b)
                      : platform::Bitmap::premultiply(platform::RGBA8{r, g, b, a});
}

// Turns the bytes of one row of pixels in a space (each component as a byte:
// grey, RGB and CMYK 0…255, L* scaled to 0…255, a* and b* offset by 128) into sRGB.
class PDFImageColorConverter {
public:
    // Picks the way to convert once for the whole image. An ICC profile comes first; if there is
    // none, or no converter can be made from it, the space's model decides.
    explicit PDFImageColorConverter(const DLPDFColorSpace& space) : m_space(space)
    {
        m_components = space.numberOfComponents();
        if (!space.iccProfile().isEmpty())
            m_converter = platform::SRGBSampleConverter::fromICCProfile(space.iccProfile(), m_components);
        if (m_converter)
            return;
        using Model = DLPDFColorSpace::Model;
        // Tested before the model, so that a separation goes through its own colours whatever
        // model it reports. CMYK tries the device converter next, and if that can't be made,
        // m_converter stays null and the lookup takes over.
        if (space.isSeparation())
            m_kind = Kind::Lookup;
        else if (space.model() == Model::Gray)
            m_kind = Kind::Gray;
        else if (space.model() == Model::RGB)
            m_kind = Kind::RGB;
        else if (space.model() == Model::CMYK && (m_converter = platform::SRGBSampleConverter::fromDeviceCMYK()))
            m_kind = Kind::Converter;
        else
            m_kind = Kind::Lookup;
    }
    int components() const { return m_components; }

    // The count is in pixels: the input holds count * components() bytes and the output must have
    // room for count * 3.
    void convert(const std::uint8_t* in, std::uint8_t* outRGB, int count)
    {
        // A converter takes the whole row in one call and makes m_kind irrelevant, so the switch
        // below never meets Kind::Converter.
        if (m_converter) {
            m_converter->convert(in, outRGB, size_t(count));
            return;
        }
        const int n = m_components;
        for (int i = 0; i < count; ++i) {
            const std::uint8_t* p = in + std::int64_t(i) * n;
            std::uint8_t* o = outRGB + std::int64_t(i) * 3;
            switch (m_kind) {
            case Kind::Gray:
                o[0] = o[1] = o[2] = p[0];
                break;
            case Kind::RGB:
                o[0] = p[0], o[1] = p[1], o[2] = p[2];
                break;
            default:
                lookup(p, o);
                break;
            }
        }
    }

private:
    enum class Kind { Gray, RGB, Converter, Lookup };

    // Colours of other spaces go through the space's own colours, once per
    // distinct pixel (at most four components are told apart).
    void lookup(const std::uint8_t* p, std::uint8_t* o)
    {
        const int n = m_components;
        // The key holds one byte a component, the first one highest: the bytes 1, 2, 3, 4 give
        // 0x01020304.
        std::uint32_t key = 0;
        for (int c = 0; c < std::min(n, 4); ++c)
            key = key << 8 | p[c];
        auto found = m_cache.find(key);
        if (found == m_cache.end()) {
            std::vector<double> values;
            for (int c = 0; c < n; ++c) {
                // Undoes the byte scaling that DLPDFDecodeImageSamples applies: for Lab, L* byte
                // 255 becomes 100 again and an a* or b* byte of 128 becomes 0. Both places must
                // change together, or Lab images shift in colour.
                if (m_space.model() == DLPDFColorSpace::Model::Lab && !m_space.isSeparation())
                    values.push_back(c == 0 ? p[c] * 100.0 / 255.0 : p[c] - 128.0);
                else
                    values.push_back(p[c] / 255.0);
            }
            // Opaque black stands in when the space yields no colour for these values. It is
            // cached like any other result, so the failing conversion isn't tried again for the
            // same key.
            platform::RGBA rgba{0, 0, 0, 1};
            if (std::optional<DLPDFColor> color = m_space.colorWithComponents(values))
                rgba = color->color().srgbComponents();
            // The cached word is 0x00RRGGBB; the shifts at the end of the method take it apart in
            // the same order.
            const std::uint32_t rgb = std::uint32_t(pdfImageByte(rgba.red * 255)) << 16
                                      | std::uint32_t(pdfImageByte(rgba.green * 255)) << 8
                                      | pdfImageByte(rgba.blue * 255);
            found = m_cache.emplace(key, rgb).first;
        }
        o[0] = std::uint8_t(found->second >> 16);
        o[1] = std::uint8_t(found->second >> 8);
        o[2] = std::uint8_t(found->second);
    }

    DLPDFColorSpace m_space;
    int m_components = 0;
    Kind m_kind = Kind::Lookup;
    std::shared_ptr<platform::SRGBSampleConverter> m_converter;
    // Kept across calls of convert, so a colour met in one row is ready for the next. It depends
    // on m_space, so a converter can't be reused for another space.
    std::unordered_map<std::uint32_t, std::uint32_t> m_cache;
};

// Both decoders call this before touching a sample, since their loops read without bounds checks.
// An invalid geometry fails silently, short data is logged, and surplus bytes after the last row
// are ignored.
bool pdfImageDataSuffices(const QByteArray& data, const DLPDFImageGeometry& geometry)
{
    if (!geometry.isValid())
        return false;
    if (qint64(data.size()) < geometry.byteCount()) {
        DLPDFLogImportError(QStringLiteral("Image data of %1 bytes is shorter than the %2 its size needs.")
                                .arg(data.size())
                                .arg(geometry.byteCount()));
        return false;
    }
    return true;
}

} // namespace

// Works row by row through two buffers: raw samples become component bytes in the target space,
// the converter turns these into RGB, and the RGB goes into the bitmap. The colour key is tested
// on the way, while the raw samples are still at hand.
std::optional<platform::Bitmap> DLPDFDecodeImageSamples(const QByteArray& data, const DLPDFImageGeometry& geometry,
                                                        const DLPDFColorSpace& space, const std::vector<double>& decode,
                                                        const std::vector<double>& colorKey)
{
    // The space and the geometry must agree on the component count, because the row stride comes
    // from one and the sample index from the other.
    const int n = space.numberOfComponents();
    if (n < 1 || n != geometry.components || space.model() == DLPDFColorSpace::Model::Pattern
        || !pdfImageDataSuffices(data, geometry))
        return std::nullopt;
    const bool indexed = space.model() == DLPDFColorSpace::Model::Indexed;
    // An indexed image is converted in its base space: the table replaces each index with base
    // components, so the converter never sees an index.
    const DLPDFColorSpace target = indexed ? *space.baseColorSpace() : space;
    const int bits = geometry.bitsPerComponent;
    // The largest raw sample: 1 for one bit, 15 for four, 65535 for sixteen. It divides in byteOf,
    // so the full sample lands exactly on the upper decode value.
    const double maximum = double((1u << bits) - 1);
    const bool lab = target.model() == DLPDFColorSpace::Model::Lab && !target.isSeparation();

    // The decode list: given, or the space's default.
    std::vector<double> list = decode;
    // A list of the wrong length is replaced as a whole and never padded. From here on the list
    // has one pair for each component, which byteOf indexes without checking.
    if (list.size() != size_t(2 * n)) {
        list.clear();
        for (int c = 0; c < n; ++c) {
            // With the pair 0 and maximum, the interpolation gives back the raw sample, so an
            // index stays as stored.
            if (indexed)
                list.insert(list.end(), {0, maximum});
            else if (lab)
                list.insert(list.end(), c == 0 ? std::initializer_list<double>{0, 100} : std::initializer_list<double>{-100, 100});
            else
                list.insert(list.end(), {0, 1});
        }
    }
    // The byte each raw sample gives: an index, or the component as the
    // converter reads it (see PDFImageColorConverter).
    auto byteOf = [&](int c, unsigned raw) -> std::uint8_t {
        // Interpolates linearly between the two ends of the pair. With 4 bits and the pair [1 0],
        // raw 5 gives 1 - 5/15 = 0.667 and so byte 170, and raw 15 gives 0.
        const double value = list[2 * c] + raw * (list[2 * c + 1] - list[2 * c]) / maximum;
        if (indexed)
            return pdfImageByte(std::round(value));
        // Lab components don't run from 0 to 1, so they get a scale of their own: L* 100 becomes
        // 255, and a* or b* of -100, 0 and 100 become 28, 128 and 228.
        if (lab)
            return pdfImageByte(c == 0 ? value * 255.0 / 100.0 : value + 128.0);
        return pdfImageByte(value * 255.0);
    };
    // Samples of up to 8 bits go through a table per component.
    std::vector<std::vector<std::uint8_t>> tables;
    // At most 256 entries a component. A 16-bit table would need 65536 for each, so those samples
    // are worked out one at a time in the loop.
    if (bits <= 8) {
        tables.resize(size_t(n));
        for (int c = 0; c < n; ++c)
            for (unsigned raw = 0; raw <= unsigned(maximum); ++raw)
                tables[size_t(c)].push_back(byteOf(c, raw));
    }
    // A key counts only with exactly one pair a component; with any other length the picture is
    // opaque. The same flag decides whether the bitmap is created with an alpha channel.
    const bool keyed = colorKey.size() == size_t(2 * n);
    const QByteArray& table = space.indexedTable();
    const int baseComponents = target.numberOfComponents();
    const int entries = indexed ? int(table.size() / std::max(baseComponents, 1)) : 0;

    platform::Bitmap bitmap(geometry.width, geometry.height, keyed);
    if (bitmap.isNull())
        return std::nullopt;
    PDFImageColorConverter converter(target);
    const int width = geometry.width;
    // Both buffers hold one row and are overwritten by the next, so beyond the bitmap itself the
    // memory needed grows with the width alone.
    std::vector<std::uint8_t> base(size_t(width) * size_t(baseComponents));
    std::vector<std::uint8_t> rgb(size_t(width) * 3);
    std::vector<std::uint8_t> hidden(keyed ? size_t(width) : 0);
    const std::int64_t stride = geometry.bytesPerRow();
    for (int y = 0; y < geometry.height; ++y) {
        const PDFImageRowReader reader(reinterpret_cast<const std::uint8_t*>(data.constData()) + stride * y, bits);
        for (int x = 0; x < width; ++x) {
            // Starts out true and is cleared by the first component outside its pair, so one
            // component is enough to keep a pixel visible. With 250 to 255 for each of three
            // components, (255, 252, 250) is hidden and (255, 252, 249) stays.
            bool inKey = keyed;
            std::uint8_t* out = base.data() + std::int64_t(x) * baseComponents;
            for (int c = 0; c < n; ++c) {
                const unsigned raw = reader.sample(std::int64_t(x) * n + c);
                // The key is compared with the raw sample, before the decode list or the index
                // table changes it, so its ranges are in sample units: 0 to 15 for 4 bits.
                if (inKey && !(raw >= colorKey[2 * c] && raw <= colorKey[2 * c + 1]))
                    inKey = false;
                const std::uint8_t value = bits <= 8 ? tables[size_t(c)][raw] : byteOf(c, raw);
                if (indexed) {
                    // An index past the end of the table takes the last entry: with 16 entries,
                    // 200 becomes 15.
                    const int index = std::min<int>(value, entries - 1);
                    // The table holds its entries one after another, baseComponents bytes each:
                    // index 2 of an RGB table reads bytes 6, 7 and 8.
                    for (int b = 0; b < baseComponents; ++b)
                        out[b] = std::uint8_t(table[qsizetype(index) * baseComponents + b]);
                } else {
                    out[c] = value;
                }
            }
            if (keyed)
                hidden[size_t(x)] = inKey;
        }
        converter.convert(base.data(), rgb.data(), width);
        auto* row = reinterpret_cast<std::uint32_t*>(bitmap.scanLine(y));
        for (int x = 0; x < width; ++x) {
            const std::uint8_t* p = rgb.data() + std::int64_t(x) * 3;
            // The hidden list is empty without a key, so keyed has to be tested first.
            pdfImagePut(row, x, p[0], p[1], p[2], keyed && hidden[size_t(x)] ? 0 : 255);
        }
    }
    return bitmap;
}

// Needs no colour conversion: each sample goes through the decode pair straight to an alpha. Image
// masks and soft masks share this code and differ just in the pair they pass.
std::optional<platform::Bitmap> DLPDFDecodeMaskSamples(const QByteArray& data, const DLPDFImageGeometry& geometry,
                                                       const std::vector<double>& decode)
{
    if (geometry.components != 1 || !pdfImageDataSuffices(data, geometry))
        return std::nullopt;
    const int bits = geometry.bitsPerComponent;
    const double maximum = double((1u << bits) - 1);
    const double d0 = decode.size() == 2 ? decode[0] : 0, d1 = decode.size() == 2 ? decode[1] : 1;
    std::vector<std::uint8_t> alphaOf;
    // One entry for each possible sample: one bit with the pair [1 0] gives {255, 0}, so sample 0
    // is opaque and sample 1 clear.
    if (bits <= 8)
        for (unsigned raw = 0; raw <= unsigned(maximum); ++raw)
            alphaOf.push_back(pdfImageByte((d0 + raw * (d1 - d0) / maximum) * 255));
    platform::Bitmap bitmap(geometry.width, geometry.height, true);
    if (bitmap.isNull())
        return std::nullopt;
    const std::int64_t stride = geometry.bytesPerRow();
    for (int y = 0; y < geometry.height; ++y) {
        const PDFImageRowReader reader(reinterpret_cast<const std::uint8_t*>(data.constData()) + stride * y, bits);
        auto* row = reinterpret_cast<std::uint32_t*>(bitmap.scanLine(y));
        for (int x = 0; x < geometry.width; ++x) {
            const unsigned raw = reader.sample(x);
            const std::uint8_t alpha =
                bits <= 8 ? alphaOf[raw] : pdfImageByte((d0 + raw * (d1 - d0) / maximum) * 255);
            // Alpha sits in the top byte and the colour stays zero, which is valid premultiplied
            // black at any alpha. DLPDFBitmapClippedByMask reads just this top byte.
            row[x] = std::uint32_t(alpha) << 24;
        }
    }
    return bitmap;
}

platform::Bitmap DLPDFBitmapClippedByMask(const platform::Bitmap& picture, const platform::Bitmap& mask)
{
    const int width = picture.width(), height = picture.height();
    platform::Bitmap out(width, height, true);
    if (out.isNull() || mask.isNull())
        return out;
    std::vector<int> columns(static_cast<size_t>(width));
    // Worked out once for all rows. A picture 4 wide with a mask 2 wide gives the columns 0, 0, 1,
    // 1; since x is below width, the result stays below the mask's width. The 64-bit product can't
    // overflow.
    for (int x = 0; x < width; ++x)
        columns[size_t(x)] = int(std::int64_t(x) * mask.width() / width);
    for (int y = 0; y < height; ++y) {
        const int maskY = int(std::int64_t(y) * mask.height() / height);
        const auto* maskRow = reinterpret_cast<const std::uint32_t*>(mask.scanLine(maskY));
        auto* row = reinterpret_cast<std::uint32_t*>(out.scanLine(y));
        for (int x = 0; x < width; ++x) {
            platform::RGBA8 pixel = picture.pixelRGBA8(x, y);
            const unsigned coverage = maskRow[columns[size_t(x)]] >> 24;
            // Multiplies the two alphas, so transparency the picture already has is kept. Adding
            // 127 rounds to nearest: 200 and 200 give 40127 / 255 = 157, where plain division
            // would give 156.
            pixel.a = std::uint8_t((unsigned(pixel.a) * coverage + 127) / 255);
            // The alpha has changed, so the colour is premultiplied afresh with the new one.
            row[x] = platform::Bitmap::premultiply(pixel);
        }
    }
    return out;
}

void DLPDFRemoveMatte(platform::Bitmap& picture, const platform::Bitmap& mask, const platform::RGBA& matte)
{
    // Each pixel is divided by the mask value at the same position, so there is no stretching
    // here; with different sizes the picture is left unchanged.
    if (picture.width() != mask.width() || picture.height() != mask.height())
        return;
    const double m[3] = {matte.red * 255, matte.green * 255, matte.blue * 255};
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            const double alpha = (mask.pixelPremultiplied(x, y) >> 24) / 255.0;
            // Avoids dividing by zero. The colour doesn't matter at such a pixel, as the mask
            // makes it fully transparent afterwards.
            if (alpha <= 0)
                continue;
            platform::RGBA8 pixel = picture.pixelRGBA8(x, y);
            std::uint8_t* channels[3] = {&pixel.r, &pixel.g, &pixel.b};
            // With a white matte of 255, a stored 235 and a mask value of 51 (α = 0.2), the colour
            // is 255 + (235 - 255) / 0.2 = 155. Low coverage magnifies rounding errors in the
            // stored colour, so results outside the byte range do occur and are clamped by
            // pdfImageByte.
            for (int c = 0; c < 3; ++c)
                *channels[c] = pdfImageByte(m[c] + (*channels[c] - m[c]) / alpha);
            picture.setPixelRGBA8(x, y, pixel);
        }
    }
}

void DLPDFApplyDecodeToBitmap(platform::Bitmap& bitmap, const std::vector<double>& decode)
{
    if (decode.size() != 2 && decode.size() != 6)
        return;
    // With two numbers every channel uses the one pair, so a grey picture held as RGB stays grey.
    auto channel = [&](int c) { return decode.size() == 2 ? 0 : c; };
    // The default list is recognised here, which saves a pass over all pixels that would change
    // nothing.
    bool identity = true;
    for (int c = 0; c < 3; ++c)
        identity = identity && decode[2 * channel(c)] == 0 && decode[2 * channel(c) + 1] == 1;
    if (identity)
        return;
    // The picture already has 8 bits a channel, so 256 entries cover each one. A pair of [1 0]
    // maps 0 to 255 and 255 to 0; alpha is not looked up and stays as it was.
    std::uint8_t tables[3][256];
    for (int c = 0; c < 3; ++c)
        for (int v = 0; v < 256; ++v)
            tables[c][v] = pdfImageByte(
                (decode[2 * channel(c)] + v / 255.0 * (decode[2 * channel(c) + 1] - decode[2 * channel(c)])) * 255);
    for (int y = 0; y < bitmap.height(); ++y) {
        for (int x = 0; x < bitmap.width(); ++x) {
            platform::RGBA8 pixel = bitmap.pixelRGBA8(x, y);
            pixel = {tables[0][pixel.r], tables[1][pixel.g], tables[2][pixel.b], pixel.a};
            bitmap.setPixelRGBA8(x, y, pixel);
        }
    }
}

// ---- The content's image operations ------------------------------------------------

namespace {

QString pdfImageNameOf(const platform::Value& value)
{
    return value.type() == platform::Value::Type::String ? value.toString() : QString();
}

// Nothing comes back for a missing, negative, non-finite or huge number, so callers treat all of
// these alike. The range is checked before the cast because converting a double that doesn't fit
// the integer is undefined. Fractions are cut off: 12.7 gives 12.
std::optional<std::int64_t> pdfImageInteger(const platform::ValueDictionary& dictionary, const char* key)
{
    const platform::Value value = dictionary.value(QString::fromLatin1(key));
    if (!value.isNumber())
        return std::nullopt;
    const double number = value.toDouble();
    if (!std::isfinite(number) || number < 0 || number > 1e12)
        return std::nullopt;
    return std::int64_t(number);
}

bool pdfImageBool(const platform::ValueDictionary& dictionary, const char* key)
{
    const platform::Value value = dictionary.value(QString::fromLatin1(key));
    return value.isNumber() && value.toBool();
}

// The filter names, first applied first; one element for a single name.
QStringList pdfImageFilters(const platform::Value& filter)
{
    QStringList names;
    if (filter.type() == platform::Value::Type::String) {
        names << filter.toString();
    } else if (filter.type() == platform::Value::Type::Array) {
        // An item that isn't a name adds an empty string, which matches no filter.
        for (const platform::Value& item : filter.toArray())
            names << pdfImageNameOf(item);
    }
    return names;
}

// Filters the parser cannot decode: such images are left out with one issue.
bool pdfImageHasUndecodableFilter(const platform::ValueDictionary& dictionary)
{
    // The whole chain is searched, not just its last filter: one step that can't be decoded is
    // enough to leave the image without data.
    for (const QString& name : pdfImageFilters(dictionary.value(QStringLiteral("Filter")))) {
        if (name == QLatin1String("CCITTFaxDecode") || name == QLatin1String("CCF")
            || name == QLatin1String("JBIG2Decode"))
            return true;
    }
    return false;
}

} // namespace

bool DLPDFContent::isJPEGFilter(const platform::Value& filter)
{
    // The last filter of a chain is the image's own; the ones before it
    // are decoded with the stream.
    const platform::Value* name = &filter;
    if (filter.type() == platform::Value::Type::Array) {
        // Taking the last element of an empty array would be undefined; an image with no filters
        // isn't a JPEG.
        if (filter.toArray().empty())
            return false;
        name = &filter.toArray().back();
    }
    const QString text = pdfImageNameOf(*name);
    // JPEG 2000 counts as well. Callers that need to tell the two apart look at the bytes
    // themselves.
    return text == QLatin1String("DCTDecode") || text == QLatin1String("JPXDecode");
}

// A "Mask" or "SMask" entry rules the image out by its mere presence, whatever its value. A JPEG
// 2000 filter passes, so the layer methods check the file type of the bytes too before keeping
// them.
bool DLPDFContent::isJPEGDataAssociatedWithImageDictionary(const platform::ValueDictionary& dictionary)
{
    return !dictionary.contains(QStringLiteral("SMask")) && !dictionary.contains(QStringLiteral("Mask"))
           && isJPEGFilter(dictionary.value(QStringLiteral("Filter"))) && !pdfImageBool(dictionary, "ImageMask");
}

std::optional<DLPDFColorSpace> DLPDFContent::imageColorSpace(const platform::ValueDictionary& dictionary)
{
    const platform::Value entry = dictionary.value(QStringLiteral("ColorSpace"));
    // Inline images may name a space of the resources.
    return entry.type() == platform::Value::Type::String ? colorSpaceForName(entry.toString())
                                                         : colorSpaceFromObject(entry);
}

std::optional<platform::Bitmap> DLPDFContent::bitmapFromCMYKJPEG(const QByteArray& data,
                                                                 const platform::ValueDictionary& dictionary,
                                                                 const std::vector<double>& decode)
{
    // Four components are the image's CMYK samples as stored: its Decode
    // array (eight entries; [1 0 1 0 1 0 1 0] for the inverted samples some
    // writers store) and its colour space turn them into colours, as for
    // the samples of any other image.
    const std::optional<platform::JPEGSamples> raw =
        platform::decodeJPEGSamples(data, m_session->limits.maximumPixelCount);
    if (!raw) {
        DLPDFLogImportError(QStringLiteral("Image could not be decoded: damaged JPEG data"));
        return std::nullopt;
    }
    std::optional<DLPDFColorSpace> space = imageColorSpace(dictionary);
    // The samples come four to a pixel, so a space with another component count can't describe
    // them. Device CMYK then takes its place, and DLPDFDecodeImageSamples would reject the
    // mismatch otherwise.
    if (!space || space->numberOfComponents() != 4)
        space = DLPDFColorSpace::deviceCMYK();
    DLPDFImageGeometry geometry;
    // The size comes from the JPEG and not from the dictionary, since the rows of the decoded
    // samples are laid out by the file's own width.
    geometry.width = raw->width;
    geometry.height = raw->height;
    geometry.bitsPerComponent = 8;
    geometry.components = 4;
    return DLPDFDecodeImageSamples(raw->samples, geometry, *space, decode, {});
}

// Decodes a picture or, with mask set, the coverage for one. A picture with a mask stream calls
// this again for that stream; the inner call returns before it looks for masks, so the recursion
// is never more than one level deep.
std::optional<platform::Bitmap> DLPDFContent::newBitmapFromData(const QByteArray& data,
                                                                const platform::ValueDictionary& dictionary, bool mask)
{
    const std::optional<std::int64_t> width = pdfImageInteger(dictionary, "Width");
    const std::optional<std::int64_t> height = pdfImageInteger(dictionary, "Height");
    if (!width || !height || *width < 1 || *height < 1)
        return std::nullopt;
    const DLImportLimits& limits = m_session->limits;
    // The stricter of the import limit and what a bitmap can hold. Sides are checked before the
    // area, which keeps the product of the two small enough to compute.
    const std::int64_t side = std::min<std::int64_t>(limits.maximumImageSide, platform::Bitmap::kMaxDimension);
    if (*width > side || *height > side) {
        m_page->reportLimitedSupport(QStringLiteral("images over %1 pixels wide or high").arg(side));
        return std::nullopt;
    }
    if (*width * *height > limits.maximumPixelCount) {
        m_page->reportLimitedSupport(QStringLiteral("images of over %1 pixels").arg(limits.maximumPixelCount));
        return std::nullopt;
    }
    const std::vector<double> decode = DLPDFImageDecodeArray(dictionary);
    const bool imageMask = pdfImageBool(dictionary, "ImageMask");
    std::optional<platform::Bitmap> picture;
    if (isJPEGFilter(dictionary.value(QStringLiteral("Filter")))) {
        QString error;
        std::optional<platform::DecodedImage> decoded;
        // The bytes decide between the two decoders, not the filter's name.
        if (platform::isJPEG2000Data(data)) {
            decoded = platform::decodeJPEG2000(data, &error, limits.maximumPixelCount);
        } else {
            // The file's own header decides how much is decoded: check it first.
            const std::optional<QSize> size = platform::imagePixelSizeOfData(data, &error);
            // The area is checked again with the file's own size, because the dictionary may state
            // a smaller one. Without this a small declared image could unfold into a huge bitmap.
            if (size && std::int64_t(size->width()) * size->height() > limits.maximumPixelCount) {
                m_page->reportLimitedSupport(QStringLiteral("images of over %1 pixels").arg(limits.maximumPixelCount));
                return std::nullopt;
            }
            // Masks stay out of the CMYK path, since they need a grey and not a colour. If the
            // header gave no size, neither branch runs, and the error it left is logged below.
            if (size && !mask && !imageMask && platform::jpegComponentCount(data) == 4) {
                picture = bitmapFromCMYKJPEG(data, dictionary, decode);
                if (!picture)
                    return std::nullopt;
            } else if (size) {
                decoded = platform::decodeImage(data, &error);
            }
        }
        // A picture from bitmapFromCMYKJPEG has already been through its decode list and must not
        // go through DLPDFApplyDecodeToBitmap as well.
        if (!picture) {
            if (!decoded) {
                DLPDFLogImportError(QStringLiteral("Image could not be decoded: %1").arg(error));
                return std::nullopt;
            }
            picture = decoded->bitmap;
            if (mask || imageMask) {
                // A mask encoded as JPEG: its grey is the coverage.
                platform::Bitmap coverage(picture->width(), picture->height(), true);
                // In a grey picture the three channels are equal, so red alone gives the coverage.
                // It goes into the top byte, the same form DLPDFDecodeMaskSamples produces.
                for (int y = 0; y < picture->height(); ++y)
                    for (int x = 0; x < picture->width(); ++x)
                        coverage.setPixelPremultiplied(x, y, std::uint32_t(picture->pixelRGBA8(x, y).r) << 24);
                picture = coverage;
            } else {
                DLPDFApplyDecodeToBitmap(*picture, decode);
            }
        }
    } else {
        DLPDFImageGeometry geometry;
        geometry.width = int(*width);
        geometry.height = int(*height);
        const std::optional<std::int64_t> bits = pdfImageInteger(dictionary, "BitsPerComponent");
        // An image mask has one bit a sample whatever the dictionary says. For other images a
        // missing entry becomes 0, which DLPDFImageGeometry::isValid refuses, so no picture
        // results.
        geometry.bitsPerComponent = imageMask ? 1 : int(bits.value_or(0));
        if (imageMask || mask) {
            geometry.components = 1;
            // An image mask paints where its samples say so; a soft mask's
            // grey is its coverage as it stands.
            picture = DLPDFDecodeMaskSamples(data, geometry,
                                             imageMask ? DLPDFImageMaskDecodeList(dictionary)
                                                       : (decode.size() == 2 ? decode : std::vector<double>{0, 1}));
        } else {
            const std::optional<DLPDFColorSpace> space = imageColorSpace(dictionary);
            if (!space)
                return std::nullopt;
            geometry.components = space->numberOfComponents();
            std::vector<double> colorKey;
            const platform::Value key = dictionary.value(QStringLiteral("Mask"));
            // "Mask" has two forms: an array is a colour key and is handled here, a stream is a
            // mask image and is picked up further down.
            if (key.type() == platform::Value::Type::Array) {
                for (const platform::Value& item : key.toArray())
                    colorKey.push_back(item.isNumber() ? item.toDouble() : -1);
            }
            picture = DLPDFDecodeImageSamples(data, geometry, *space, decode, colorKey);
        }
    }
    if (!picture)
        return std::nullopt;
    if (mask)
        return picture;

    // An "SMask" stream, else a "Mask" stream, clips the picture by its coverage.
    std::shared_ptr<DLPDFStream> maskStream = dictionary.value(QStringLiteral("SMask")).objectAs<DLPDFStream>();
    // A soft mask wins over a "Mask" stream; the two are never combined.
    if (!maskStream)
        maskStream = dictionary.value(QStringLiteral("Mask")).objectAs<DLPDFStream>();
    if (maskStream) {
        const std::optional<QByteArray> maskData = maskStream->data();
        std::optional<platform::Bitmap> coverage;
        if (maskData)
            coverage = newBitmapFromData(*maskData, maskStream->dictionary(), true);
        // If its mask can't be read or decoded, the picture is dropped too. Showing it unmasked
        // would paint areas the document meant to hide.
        if (!coverage)
            return std::nullopt;
        // A soft mask's "Matte" colour says the image was premultiplied
        // with it (c' = m + α (c − m)): taken out again before the mask
        // applies, where the mask has the image's size as it must.
        const platform::Value matte = maskStream->dictionary().value(QStringLiteral("Matte"));
        if (matte.type() == platform::Value::Type::Array && coverage->width() == picture->width()
            && coverage->height() == picture->height()) {
            std::vector<double> components;
            for (const platform::Value& item : matte.toArray())
                components.push_back(item.isNumber() ? item.toDouble() : 0);
            // The matte is given in the image's own colour space, so its numbers are converted
            // there. If the count doesn't fit the space, the matte is left in and the mask still
            // applies.
            const std::optional<DLPDFColorSpace> space = imageColorSpace(dictionary);
            const std::optional<DLPDFColor> color =
                space && space->numberOfComponents() == int(components.size()) ? space->colorWithComponents(components)
                                                                                : std::nullopt;
            if (color)
                DLPDFRemoveMatte(*picture, *coverage, color->color().srgbComponents());
        }
        // Comes after the matte is removed, because DLPDFRemoveMatte needs the colours as stored
        // and the coverage separately.
        return DLPDFBitmapClippedByMask(*picture, *coverage);
    }
    return picture;
}

std::shared_ptr<platform::Image> DLPDFContent::imageFromData(const QByteArray& data,
                                                             const platform::ValueDictionary& dictionary)
{
    std::optional<platform::Bitmap> picture = newBitmapFromData(data, dictionary, false);
    if (!picture)
        return nullptr;
    // The image's size is its pixel count, one unit a pixel. layerWithImage relies on that when it
    // scales the image to the unit square.
    auto image = std::make_shared<platform::Image>(platform::Size{double(picture->width()), double(picture->height())});
    image->addRepresentation(*picture);
    return image;
}

std::shared_ptr<platform::Image> DLPDFContent::imageFromImageXObject(const DLPDFStream& stream)
{
    DL_PRECONDITION(isImageXObject(stream));
    const platform::ValueDictionary& dictionary = stream.dictionary();
    const std::optional<QByteArray> data = stream.data();
    if (!data) {
        // Each failure is reported once, by its most specific cause: a filter that can't be
        // decoded, then a limit the stream ran into, and otherwise damaged data, which is just
        // logged.
        if (pdfImageHasUndecodableFilter(dictionary))
            m_page->reportLimitedSupport(QStringLiteral("Images"));
        else if (!stream.limitLabel().isNull())
            m_page->reportStreamLimit(stream);
        else
            DLPDFLogImportError(QStringLiteral("Image data could not be read."));
        return nullptr;
    }
    return imageFromData(*data, dictionary);
}

// Accepts a null image and still returns a layer with the shadow, opacity and transform of the
// current state, so callers get a layer even when decoding failed.
std::shared_ptr<DLPDFImageLayer> DLPDFContent::layerWithImage(const std::shared_ptr<platform::Image>& image)
{
    auto layer = DLPDFImageLayer::layer();
    layer->setImage(image);
    layer->setShadow(m_shadow);
    // PDF paints images with the fill (nonstroking) opacity; the stroke's plays no part.
    layer->setOpacity(m_graphicsState->fill().opacity());
    // PDF images fill the unit square of user space, while the layer's image is measured in
    // pixels. For an image 200 by 100, the scale of 1/200 and 1/100 brings its far corner to (1,
    // 1), and the state's transform takes it from there. The scaling is done on a local copy, so
    // the graphics state keeps its own.
    platform::AffineTransform transform = m_graphicsState->transform();
    if (image) {
        const platform::Size size = image->size();
        // An empty size would divide by zero, so the transform then stays unscaled.
        if (size.width > 0 && size.height > 0)
            transform.scale(1 / size.width, 1 / size.height);
    }
    layer->setImageTransform(transform);
    return layer;
}

std::shared_ptr<DLPDFImageLayer> DLPDFContent::imageLayerFromImageXObject(const DLPDFStream& stream)
{
    // A failed decode has already been reported by the time this returns. The layer is kept with
    // no image, and the checks below then attach no JPEG data.
    std::shared_ptr<DLPDFImageLayer> layer = layerWithImage(imageFromImageXObject(stream));
    // JPEG 2000 bytes are never kept: the library's images do not read them.
    const std::optional<QByteArray> data = stream.data();
    // Nor the samples of a CMYK JPEG, which its Decode array and colour
    // space turn into the colours shown.
    if (layer->image() && data && isJPEGDataAssociatedWithImageDictionary(stream.dictionary())
        && platform::imageFileTypeOfData(*data) == platform::ImageFileType::JPEG
        && platform::jpegComponentCount(*data) != 4)
        layer->setJPEGData(*data);
    return layer;
}

std::shared_ptr<DLPDFImageLayer> DLPDFContent::imageLayerFromInlineImage(const DLPDFStream& stream,
                                                                         const platform::ValueDictionary& dictionary)
{
    // With an image maker set, the bytes go to imageLayerFromData and none of the decoding below
    // runs. Data that can't be read arrives there as an empty array.
    if (imageMaker())
        return imageLayerFromData(stream.data().value_or(QByteArray()), dictionary);
    // The result carries a status and the limits next to the bytes, so that a failure can be
    // reported by its cause in the same order as in imageFromImageXObject.
    const platform::PDFStreamData loaded = stream.underlying().inlineImageData();
    std::shared_ptr<platform::Image> image;
    if (loaded.isLoaded())
        image = imageFromData(loaded.data, dictionary);
    else if (pdfImageHasUndecodableFilter(dictionary))
        m_page->reportLimitedSupport(QStringLiteral("Images"));
    else if (!DLPDFLimitLabel(loaded.status, loaded.limits).isNull())
        m_page->reportLimitedSupport(DLPDFLimitLabel(loaded.status, loaded.limits));
    else
        DLPDFLogImportError(QStringLiteral("Inline image data could not be read."));
    std::shared_ptr<DLPDFImageLayer> layer = layerWithImage(image);
    // The original bytes are kept under the same conditions as for an image XObject: a decoded
    // image, no mask entries, and a true JPEG whose component count isn't four.
    if (image && isJPEGDataAssociatedWithImageDictionary(dictionary)
        && platform::imageFileTypeOfData(loaded.data) == platform::ImageFileType::JPEG
        && platform::jpegComponentCount(loaded.data) != 4)
        layer->setJPEGData(loaded.data);
    return layer;
}
