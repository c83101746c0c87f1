// JPEG 2000 through OpenJPEG: the one image format PDF files embed that
// Qt's readers do not decode.
#include "platform/ImageCodecs.h"

#include "platform/DeviceColor.h"

#include <openjpeg.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace platform {

namespace {

// A null error pointer means the caller does not want the text.
void jp2SetError(QString* error, const QString& message)
{
    if (error)
        *error = message;
}

// The data OpenJPEG reads through its stream callbacks.
struct JP2MemoryReader {
    // Borrowed from the caller's QByteArray, which must outlive the stream that reads through this
    // struct.
    const unsigned char* bytes = nullptr;
    OPJ_OFF_T size = 0;
    OPJ_OFF_T position = 0;
};

// Copies as much as is left, so the last read may be short: with 10 bytes left and 64 asked for it
// returns 10. Only the read after that returns -1, which is OpenJPEG's sign for the end of the
// stream; returning 0 would not say that.
OPJ_SIZE_T jp2ReadBytes(void* buffer, OPJ_SIZE_T count, void* user)
{
    auto* reader = static_cast<JP2MemoryReader*>(user);
    const OPJ_OFF_T left = reader->size - reader->position;
    if (left <= 0)
        return OPJ_SIZE_T(-1);
    const OPJ_SIZE_T n = std::min<OPJ_SIZE_T>(count, OPJ_SIZE_T(left));
    std::memcpy(buffer, reader->bytes + reader->position, n);
    reader->position += OPJ_OFF_T(n);
    return n;
}

// Moves by count, backwards if it is negative, but stays within 0…size, and returns the distance
// really moved. With size 100 and position 90, a skip of 20 ends at 100 and returns 10.
OPJ_OFF_T jp2SkipBytes(OPJ_OFF_T count, void* user)
{
    auto* reader = static_cast<JP2MemoryReader*>(user);
    const OPJ_OFF_T target = std::clamp<OPJ_OFF_T>(reader->position + count, 0, reader->size);
    const OPJ_OFF_T skipped = target - reader->position;
    reader->position = target;
    return skipped;
}

// An offset equal to the size is accepted: the position is then at the end and the next
// jp2ReadBytes reports it. Offsets outside the data leave the position unchanged.
OPJ_BOOL jp2SeekBytes(OPJ_OFF_T offset, void* user)
{
    auto* reader = static_cast<JP2MemoryReader*>(user);
    if (offset < 0 || offset > reader->size)
        return OPJ_FALSE;
    reader->position = offset;
    return OPJ_TRUE;
}

void jp2QuietHandler(const char*, void*) {}

// Keeps the first message that has text and ignores later ones, so the caller sees where the
// trouble began. Trimming removes the line break OpenJPEG puts at the end of its messages.
void jp2ErrorHandler(const char* message, void* user)
{
    auto* text = static_cast<QString*>(user);
    if (text->isEmpty())
        *text = QString::fromUtf8(message).trimmed();
}

// Frees what OpenJPEG allocated, whatever way the decoding ends.
struct JP2Session {
    // Each pointer stays null until its object is made, so a return at any step frees just what
    // exists by then.
    opj_codec_t* codec = nullptr;
    opj_stream_t* stream = nullptr;
    opj_image_t* image = nullptr;
    ~JP2Session()
    {
        if (image)
            opj_image_destroy(image);
        if (stream)
            opj_stream_destroy(stream);
        if (codec)
            opj_destroy_codec(codec);
    }
};

// One component read as 0…255 at an image pixel.
struct JP2Component {
    const opj_image_comp_t* component = nullptr;
    int x0 = 0, y0 = 0; // the image's origin on the component's grid
    double scale = 1;
    std::int64_t offset = 0;

    explicit JP2Component(const opj_image_comp_t& c, const opj_image_t& image) : component(&c)
    {
        // Limiting the precision to 1…31 keeps both shifts below defined and the divisor above
        // zero.
        const int precision = int(std::clamp<OPJ_UINT32>(c.prec, 1, 31));
        // Maps the largest sample to 255: 8 bits give a scale of 1, 12 bits give 255 / 4095, and a
        // 1-bit sample becomes 0 or 255.
        scale = 255.0 / double((std::int64_t(1) << precision) - 1);
        // Half the range for signed samples: with 8 bits, -128…127 plus 128 becomes 0…255.
        offset = c.sgnd ? (std::int64_t(1) << (precision - 1)) : 0;
        (void)image;
    }

    // The raw sample (signed samples moved to start at 0).
    std::int64_t raw(int x, int y) const
    {
        const opj_image_comp_t& c = *component;
        // Components may be stored at a lower resolution than the image; dx and dy are the image
        // pixels per sample. With dx = 2, pixels 4 and 5 both read column 2. The minimum of 1
        // prevents a division by zero.
        const OPJ_UINT32 dx = std::max<OPJ_UINT32>(c.dx, 1), dy = std::max<OPJ_UINT32>(c.dy, 1);
        // Pixels past the last stored column or row repeat that last sample, so the index stays
        // inside the component's data.
        const OPJ_UINT32 cx = std::min<OPJ_UINT32>(OPJ_UINT32(x) / dx, c.w ? c.w - 1 : 0);
        const OPJ_UINT32 cy = std::min<OPJ_UINT32>(OPJ_UINT32(y) / dy, c.h ? c.h - 1 : 0);
        return std::int64_t(c.data[size_t(cy) * c.w + cx]) + offset;
    }
    double value(int x, int y) const { return std::clamp(double(raw(x, y)) * scale, 0.0, 255.0); }
    // The sample centred on zero, in 8-bit units (chroma of sYCC).
    double centred(int x, int y) const
    {
        // raw() has already moved signed samples to start at 0, so the middle of the range is the
        // zero point for both kinds: with 8 bits, 128 gives 0 and 255 gives 127.
        const int precision = int(std::clamp<OPJ_UINT32>(component->prec, 1, 31));
        return (double(raw(x, y)) - double(std::int64_t(1) << (precision - 1))) * scale;
    }
};

std::uint8_t jp2Byte(double v)
{
    // Clamping comes before the conversion because colour arithmetic can leave 0…255, and a value
    // such as 260 would wrap to 4 in a byte.
    return std::uint8_t(std::lround(std::clamp(v, 0.0, 255.0)));
}

} // namespace

// Accepts either the signature of a JP2 file or the start of a bare codestream. The sizes are
// tested first so that memcmp stays within short data, and memcmp is used because the first
// signature contains zero bytes, where a string comparison would stop.
bool isJPEG2000Data(const QByteArray& data)
{
    static const char jp2[] = "\x00\x00\x00\x0C\x6A\x50\x20\x20\x0D\x0A\x87\x0A";
    return (data.size() >= 12 && std::memcmp(data.constData(), jp2, 12) == 0)
           || (data.size() >= 4 && std::memcmp(data.constData(), "\xFF\x4F\xFF\x51", 4) == 0);
}

// Reads the header first, checks the size and the number of components, and only then decodes the
// samples and converts them pixel by pixel to RGBA. Every failure returns nullopt with a message
// in error, if one was passed.
std::optional<DecodedImage> decodeJPEG2000(const QByteArray& data, QString* error, std::int64_t maximumPixelCount)
{
    if (!isJPEG2000Data(data)) {
        jp2SetError(error, QStringLiteral("The data is not a JPEG 2000 image."));
        return std::nullopt;
    }
    // The two accepted signatures differ in their first byte: zero means the JP2 file format,
    // anything else here is a bare codestream. Each needs its own OpenJPEG codec.
    const bool isFile = data.at(0) == '\0';
    // Declared before the session, as is message, so both are destroyed after it and the pointers
    // given to OpenJPEG stay valid for the session's whole life.
    JP2MemoryReader reader{reinterpret_cast<const unsigned char*>(data.constData()), OPJ_OFF_T(data.size()), 0};
    QString message;
    JP2Session session;
    session.codec = opj_create_decompress(isFile ? OPJ_CODEC_JP2 : OPJ_CODEC_J2K);
    if (!session.codec) {
        jp2SetError(error, QStringLiteral("The JPEG 2000 decoder could not be made."));
        return std::nullopt;
    }
    opj_set_info_handler(session.codec, jp2QuietHandler, nullptr);
    opj_set_warning_handler(session.codec, jp2QuietHandler, nullptr);
    opj_set_error_handler(session.codec, jp2ErrorHandler, &message);
    opj_dparameters_t parameters;
    opj_set_default_decoder_parameters(&parameters);
    session.stream = opj_stream_create(OPJ_J2K_STREAM_CHUNK_SIZE, OPJ_TRUE);
    if (!session.stream || !opj_setup_decoder(session.codec, &parameters)) {
        jp2SetError(error, QStringLiteral("The JPEG 2000 decoder could not be made."));
        return std::nullopt;
    }
    // The null free function leaves the reader alone when the stream is destroyed; it lives on the
    // stack.
    opj_stream_set_user_data(session.stream, &reader, nullptr);
    opj_stream_set_user_data_length(session.stream, OPJ_UINT64(data.size()));
    opj_stream_set_read_function(session.stream, jp2ReadBytes);
    opj_stream_set_skip_function(session.stream, jp2SkipBytes);
    opj_stream_set_seek_function(session.stream, jp2SeekBytes);
    // Adds OpenJPEG's own first error after a colon when there is one.
    auto failure = [&](const QString& what) {
        jp2SetError(error, message.isEmpty() ? what : what + QStringLiteral(": ") + message);
        return std::nullopt;
    };
    if (!opj_read_header(session.stream, session.codec, &session.image) || !session.image)
        return failure(QStringLiteral("The JPEG 2000 header could not be read"));
    const opj_image_t& header = *session.image;
    // The image is an area on a reference grid, so its width is x1 - x0: 100 to 740 is 640 pixels.
    // The corners are unsigned; subtracting in 64 bits makes a reversed area negative, which the
    // next test refuses, instead of a huge width.
    const std::int64_t width = std::int64_t(header.x1) - std::int64_t(header.x0);
    const std::int64_t height = std::int64_t(header.y1) - std::int64_t(header.y0);
    if (width <= 0 || height <= 0 || header.numcomps < 1)
        return failure(QStringLiteral("The JPEG 2000 image has no pixels"));
    // Tested before opj_decode, which allocates the samples. The product is formed only when both
    // sides are within kMaxDimension.
    if (width > Bitmap::kMaxDimension || height > Bitmap::kMaxDimension || width * height > maximumPixelCount) {
        jp2SetError(error, QStringLiteral("The JPEG 2000 image of %1 × %2 pixels is larger than %3 pixels.")
                            .arg(width)
                            .arg(height)
                            .arg(maximumPixelCount));
        return std::nullopt;
    }
    // Every component is allocated at the image's size: refuse files that
    // declare more than a picture has.
    if (header.numcomps > 4)
        return failure(QStringLiteral("The JPEG 2000 image has %1 components").arg(header.numcomps));
    if (!opj_decode(session.codec, session.stream, session.image)
        || !opj_end_decompress(session.codec, session.stream))
        return failure(QStringLiteral("The JPEG 2000 image could not be decoded"));

    const opj_image_t& image = *session.image;
    const int w = int(width), h = int(height);
    std::vector<JP2Component> components;
    for (OPJ_UINT32 i = 0; i < image.numcomps; ++i) {
        const opj_image_comp_t& c = image.comps[i];
        // raw() reads data without a test of its own, so every component must have samples before
        // the pixel loop starts.
        if (!c.data || c.w == 0 || c.h == 0)
            return failure(QStringLiteral("The JPEG 2000 image lacks component data"));
        components.emplace_back(c, image);
    }
    const int count = int(components.size());
    // Four components are ambiguous: they are CMYK only when the file's colour space says so,
    // otherwise three colours and alpha. Two components are grey and alpha.
    const bool cmyk = image.color_space == OPJ_CLRSPC_CMYK && count == 4;
    const bool hasAlpha = !cmyk && (count == 2 || count == 4);
    const bool sycc = (image.color_space == OPJ_CLRSPC_SYCC || image.color_space == OPJ_CLRSPC_EYCC) && count >= 3;
    Bitmap bitmap(w, h, hasAlpha);
    if (bitmap.isNull())
        return failure(QStringLiteral("The JPEG 2000 image's pixels could not be allocated"));
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            // Stays opaque black when the CMYK conversion below returns no colour.
            RGBA8 pixel{0, 0, 0, 255};
            if (count < 3) {
                const std::uint8_t grey = jp2Byte(components[0].value(x, y));
                pixel = {grey, grey, grey, count == 2 ? jp2Byte(components[1].value(x, y)) : std::uint8_t(255)};
            } else if (cmyk) {
                // The conversion works on 0…1, hence the division by 255 on the way in and the
                // multiplication on the way out.
                const std::optional<RGBA> rgba =
                    srgbFromDeviceCMYK(components[0].value(x, y) / 255, components[1].value(x, y) / 255,
                                       components[2].value(x, y) / 255, components[3].value(x, y) / 255);
                if (rgba)
                    pixel = {jp2Byte(rgba->red * 255), jp2Byte(rgba->green * 255), jp2Byte(rgba->blue * 255), 255};
            } else if (sycc) {
                // Luma is 0…255 and chroma is centred on zero. With luma 100, cb 0 and cr 50, red
                // is 170.1, green 64.3 and blue 100, stored as 170, 64 and 100.
                const double luma = components[0].value(x, y);
                const double cb = components[1].centred(x, y), cr = components[2].centred(x, y);
                pixel = {jp2Byte(luma + 1.402 * cr), jp2Byte(luma - 0.344136 * cb - 0.714136 * cr), jp2Byte(luma + 1.772 * cb),
                         255};
            } else {
                pixel = {jp2Byte(components[0].value(x, y)), jp2Byte(components[1].value(x, y)),
                         jp2Byte(components[2].value(x, y)), 255};
            }
            // Covers both RGB and sYCC with a fourth component; the grey branch has already set
            // its own alpha.
            if (hasAlpha && count == 4)
                pixel.a = jp2Byte(components[3].value(x, y));
            bitmap.setPixelRGBA8(x, y, pixel);
        }
    }
    DecodedImage decoded;
    decoded.bitmap = bitmap;
    // One point per pixel; no resolution is taken from the file.
    decoded.pointSize = Size{double(w), double(h)};
    return decoded;
}

} // namespace platform

namespace platform {

namespace {

// Collects what OpenJPEG writes.
OPJ_SIZE_T jp2WriteBytes(void* buffer, OPJ_SIZE_T count, void* user)
{
    static_cast<QByteArray*>(user)->append(static_cast<const char*>(buffer), qsizetype(count));
    return count;
}

OPJ_OFF_T jp2SkipWritten(OPJ_OFF_T count, void* user)
{
    auto* out = static_cast<QByteArray*>(user);
    // The skipped stretch is filled with zeros so that the bytes written next land at the right
    // offset.
    out->append(QByteArray(qsizetype(std::max<OPJ_OFF_T>(count, 0)), '\0'));
    return count;
}

// Output is only ever appended, so going back is refused.
OPJ_BOOL jp2SeekWritten(OPJ_OFF_T, void*)
{
    return OPJ_FALSE;
}

} // namespace

// Writes a lossless bare codestream with 8 bits per channel, three channels or four with alpha;
// grey images are stored as RGB too. Returns an empty array on failure.
QByteArray encodeJPEG2000(const Bitmap& bitmap, QString* error)
{
    if (bitmap.isNull()) {
        jp2SetError(error, QStringLiteral("There is no image to encode."));
        return {};
    }
    const int channels = bitmap.hasAlpha() ? 4 : 3;
    std::vector<opj_image_cmptparm_t> parameters(static_cast<size_t>(channels));
    for (opj_image_cmptparm_t& p : parameters) {
        std::memset(&p, 0, sizeof p);
        p.dx = p.dy = 1;
        p.w = OPJ_UINT32(bitmap.width());
        p.h = OPJ_UINT32(bitmap.height());
        p.prec = 8;
        p.sgnd = 0;
    }
    JP2Session session;
    session.image = opj_image_create(OPJ_UINT32(channels), parameters.data(), OPJ_CLRSPC_SRGB);
    if (!session.image) {
        jp2SetError(error, QStringLiteral("The JPEG 2000 image could not be made."));
        return {};
    }
    opj_image_t& image = *session.image;
    // opj_image_create sizes the components only; the image's own area has to be set as well.
    image.x1 = OPJ_UINT32(bitmap.width());
    image.y1 = OPJ_UINT32(bitmap.height());
    // decodeJPEG2000 does not look at this mark: it takes the fourth component of any image that
    // is not CMYK as alpha.
    if (channels == 4)
        image.comps[3].alpha = 1;
    for (int y = 0; y < bitmap.height(); ++y) {
        for (int x = 0; x < bitmap.width(); ++x) {
            const RGBA8 p = bitmap.pixelRGBA8(x, y);
            const size_t i = size_t(y) * size_t(bitmap.width()) + size_t(x);
            image.comps[0].data[i] = p.r;
            image.comps[1].data[i] = p.g;
            image.comps[2].data[i] = p.b;
            if (channels == 4)
                image.comps[3].data[i] = p.a;
        }
    }
    opj_cparameters_t settings;
    opj_set_default_encoder_parameters(&settings);
    settings.tcp_numlayers = 1;
    settings.tcp_rates[0] = 0; // lossless
    settings.cp_disto_alloc = 1;
    // A single resolution level means no wavelet decomposition, so the level count need not be
    // fitted to small images.
    settings.numresolution = 1;
    // A bare codestream suits jp2SeekWritten, which refuses to seek; the JP2 format goes back to
    // fill in box lengths.
    session.codec = opj_create_compress(OPJ_CODEC_J2K);
    QByteArray out;
    QString message;
    if (session.codec) {
        opj_set_info_handler(session.codec, jp2QuietHandler, nullptr);
        opj_set_warning_handler(session.codec, jp2QuietHandler, nullptr);
        opj_set_error_handler(session.codec, jp2ErrorHandler, &message);
    }
    session.stream = opj_stream_create(OPJ_J2K_STREAM_CHUNK_SIZE, OPJ_FALSE);
    if (!session.codec || !session.stream || !opj_setup_encoder(session.codec, &settings, session.image)) {
        jp2SetError(error, QStringLiteral("The JPEG 2000 encoder could not be made."));
        return {};
    }
    opj_stream_set_user_data(session.stream, &out, nullptr);
    opj_stream_set_write_function(session.stream, jp2WriteBytes);
    opj_stream_set_skip_function(session.stream, jp2SkipWritten);
    opj_stream_set_seek_function(session.stream, jp2SeekWritten);
    // The three calls must run in this order, and the last one writes the end of the codestream,
    // so out is complete only when all succeed.
    if (!opj_start_compress(session.codec, session.image, session.stream)
        || !opj_encode(session.codec, session.stream) || !opj_end_compress(session.codec, session.stream)) {
        jp2SetError(error, QStringLiteral("The JPEG 2000 image could not be encoded: %1").arg(message));
        return {};
    }
    return out;
}

} // namespace platform
