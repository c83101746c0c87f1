#pragma once
// Reading and writing image files. PNG, JPEG, TIFF, BMP and GIF are read
// through Qt's image readers (QImage serves only as the codec) into Bitmap
// pixels converted to sRGB; PNG, JPEG, TIFF and BMP are written through Qt's
// writers, GIF (still and animated) through giflib with palettes from
// libimagequant. The composite image of a Photoshop document (version 1,
// 8-bit RGB, raw or run-length) is read too, by our own decoder; Photoshop
// files are never written. Bad or truncated input gives an error, never a crash;
// files are written atomically (a temporary file renamed into place).

#include "platform/Bitmap.h"

#include <QByteArray>
#include <QSize>
#include <QString>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace platform {

enum class ImageFileType { PNG, JPEG, TIFF, BMP, GIF };

// The most pixels a decoded picture may have, whatever its format; the
// importers keep the same bound.
inline constexpr std::int64_t kMaximumDecodedPixels = 64ll * 1000 * 1000;
// Every refusal of a picture for its size starts with these words, so a
// caller can tell it from damaged data.
inline constexpr char kImageTooLargeError[] = "The image is too large";

// The type by the data's signature, none when unknown.
std::optional<ImageFileType> imageFileTypeOfData(const QByteArray& data);

struct DecodedImage {
    Bitmap bitmap;       // sRGB; hasAlpha() false for formats/images without alpha
    Size pointSize;      // pixels at the file's resolution (72 pixels per inch when absent)
    double delay = 0;    // seconds this frame shows (animations), 0 otherwise
};

// The first image in the data / file (JPEG 2000 too, through decodeJPEG2000).
// None (and *error set) on failure.
std::optional<DecodedImage> decodeImage(const QByteArray& data, QString* error = nullptr);
std::optional<DecodedImage> readImageFile(const QString& path, QString* error = nullptr);
// Every frame of an animation (one frame for still images). *loopCount
// receives the number of times the animation plays again (0: forever, as
// the file says it; -1 when the file does not loop). Empty on failure.
std::vector<DecodedImage> decodeImageFrames(const QByteArray& data, int* loopCount = nullptr,
                                            QString* error = nullptr);
// The pixel width and height the data's header declares, read without
// decoding the pixels (so a caller can refuse a huge image first). None (and
// *error set) when the data is not a readable image.
std::optional<QSize> imagePixelSizeOfData(const QByteArray& data, QString* error = nullptr);
// A JPEG 2000 file (JP2) or bare codestream through OpenJPEG, which Qt's
// readers do not cover: grey, grey with alpha, RGB (sYCC converted), RGB
// with alpha and CMYK components, each scaled to 8 bits; components of a
// coarser grid are repeated. The header's size is checked before any pixel
// is decoded: more than `maximumPixelCount` pixels, or a side past
// Bitmap::kMaxDimension, give an error. None (and *error set) on failure.
std::optional<DecodedImage> decodeJPEG2000(const QByteArray& data, QString* error = nullptr,
                                           std::int64_t maximumPixelCount = kMaximumDecodedPixels);
// Whether the data starts as a JP2 file or a JPEG 2000 codestream.
bool isJPEG2000Data(const QByteArray& data);
// A lossless JPEG 2000 codestream of the bitmap's straight RGB (and alpha,
// when it has alpha) samples; empty (and *error set) on failure.
QByteArray encodeJPEG2000(const Bitmap& bitmap, QString* error = nullptr);
// An image of the decoded point size holding the bitmap; null on failure.
std::shared_ptr<Image> imageWithData(const QByteArray& data, QString* error = nullptr);

enum class TIFFCompression { None, LZW };

struct ImageWriteOptions {
    double jpegQuality = 0.8;                        // 0…1
    TIFFCompression tiffCompression = TIFFCompression::LZW;
    bool ditherTransparency = false;                 // GIF: dither alpha instead of a threshold at 50 %
    double pixelsPerInch = 72;                       // resolution stored in PNG, JPEG, TIFF, BMP
};

// Encoded bytes; empty (and *error set) on failure. The shortcuts store
// 72 pixels per inch (a point per pixel). PNG is written without
// interlacing; JPEG drops alpha; a bitmap tagged with a colour space other
// than sRGB carries that space as an embedded profile (PNG, JPEG, TIFF).
QByteArray encodePNG(const Bitmap& bitmap, QString* error = nullptr);
QByteArray encodeJPEG(const Bitmap& bitmap, double quality = 0.8, QString* error = nullptr);
QByteArray encodeTIFF(const Bitmap& bitmap, TIFFCompression compression = TIFFCompression::LZW,
                      QString* error = nullptr);
QByteArray encodeBMP(const Bitmap& bitmap, QString* error = nullptr);
// GIF with a palette of at most 256 colours; pixels below 50 % alpha (or,
// with dithering, an error-diffused share of the partly transparent ones)
// use the single transparent palette index.
QByteArray encodeGIF(const Bitmap& bitmap, bool ditherTransparency = false, QString* error = nullptr);

struct GIFFrame {
    Bitmap bitmap;
    double delay = 0.1; // seconds; stored in hundredths
};
// An animated GIF; `loopCount` 0 loops forever (NETSCAPE2.0 extension).
// Frames smaller than the largest are placed at the top-left.
QByteArray encodeAnimatedGIF(const std::vector<GIFFrame>& frames, int loopCount = 0,
                             bool ditherTransparency = false, QString* error = nullptr);

QByteArray encodeImage(const Bitmap& bitmap, ImageFileType type, const ImageWriteOptions& options = {},
                       QString* error = nullptr);
bool writeImageFile(const QString& path, const Bitmap& bitmap, ImageFileType type,
                    const ImageWriteOptions& options = {}, QString* error = nullptr);
// Writes bytes to `path` through a temporary file renamed into place; the
// old file stays untouched on failure.
bool writeDataAtomically(const QString& path, const QByteArray& data, QString* error = nullptr);

// An animated GIF written frame by frame: each frame is reduced to its own
// palette and compressed into the file as it comes, so neither its bitmap
// nor its palette indices outlive addFrame and only the file's bytes grow
// with the frame count. The logical screen is the size set before the first
// frame, else the first frame's size; a frame larger than the screen is
// refused, a smaller one placed at the top-left. After any failure the
// writer refuses everything and gives no file.
class AnimatedGIFWriter {
public:
    // `loopCount` 0 loops forever (NETSCAPE2.0 extension).
    explicit AnimatedGIFWriter(int loopCount = 0, bool ditherTransparency = false);
    ~AnimatedGIFWriter();
    AnimatedGIFWriter(const AnimatedGIFWriter&) = delete;
    AnimatedGIFWriter& operator=(const AnimatedGIFWriter&) = delete;

    // Only before the first frame; sides of 1 to 65,535 pixels.
    bool setScreenSize(int width, int height, QString* error = nullptr);
    // `delay` in seconds, stored in hundredths (rounded, at most 655.35 s).
    bool addFrame(const Bitmap& bitmap, double delay, QString* error = nullptr);
    int frameCount() const;
    // The bytes written so far.
    qsizetype byteCount() const;
    // The file; empty (and *error set) without a frame or after a failure.
    // The writer is done afterwards.
    QByteArray finish(QString* error = nullptr);

private:
    struct State;
    std::unique_ptr<State> d;
};

} // namespace platform
