#pragma once
// Image, bitmap and byte-buffer helpers: drawing into a bitmap-backed image
// (thumbnails), the checkerboard and hue-ramp pictures of the colour
// controls, rotated and resized copies, finding an image's bitmaps, dropping
// the alpha channel of opaque bitmaps, the encoders export uses, and
// recognising image and PDF files by their first bytes.
//
// Sizes are in points; a "retina factor" or "scale" is pixels per point.
// Drawing blocks get a cairo context in points with the platform's
// orientation: y grows upwards, the origin is the bottom-left corner.
// Whether a bitmap is opaque is Bitmap::isOpaque().

#include "platform/Bitmap.h"
#include "platform/Geometry.h"
#include "platform/ImageCodecs.h"

#include <QByteArray>
#include <QByteArrayView>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

typedef struct _cairo cairo_t;

namespace foundation {

using ImageDrawingBlock = std::function<void(cairo_t* cr)>;

// ---- drawing into images ----------------------------------------------------

// An image of `size` points backed by one bitmap of ⌊width·factor⌋ ×
// ⌊height·factor⌋ pixels (premultiplied ARGB, tagged sRGB) into which the
// block has drawn, scaled by the factor so that it draws in points. An empty
// size (or factor) gives an image without representations and the block is
// not called.
std::shared_ptr<platform::Image> bitmapImageWithSize(platform::Size size, double retinaFactor,
                                                     const ImageDrawingBlock& block);
// The same at the display's scale: the primary screen's device pixel ratio
// in a GUI process, 1 otherwise.
std::shared_ptr<platform::Image> bitmapImageWithSize(platform::Size size, const ImageDrawingBlock& block);
double defaultRetinaFactor();

// A square of side `side` points: white, the lower-left and upper-right
// quarters black at 10 % opacity; tiled as a transparency backdrop.
std::shared_ptr<platform::Image> checkerboardImageWithSize(double side, double retinaFactor = 1);

// A hue ramp of 256 × 1 pixels (1 × 256 when vertical, hue growing from the
// top), opaque sRGB: pixel i is hue i/255 at full saturation and brightness,
// components truncated to bytes. The image's size equals its pixel size.
std::shared_ptr<platform::Image> hueImageVertical(bool vertical);

// A new image with width and height exchanged, into which the image is drawn
// rotated by `degrees` counter-clockwise about its centre, its pixels copied
// (not blended). The pixel density is that of the image's densest bitmap.
std::shared_ptr<platform::Image> imageRotatedByDegrees(const platform::Image& image, double degrees);
// A new image of `size` into which the image is drawn scaled to fill it,
// with high-quality interpolation.
std::shared_ptr<platform::Image> imageWithSize(const platform::Image& image, platform::Size size,
                                               double retinaFactor = 1);

// Draws the image's representation best suited to the context's scale into
// `rect` (points, y-up), upright, with the given cairo operator (0 is
// CAIRO_OPERATOR_CLEAR; the default is over) and a high-quality filter.
void drawImageInRect(cairo_t* cr, const platform::Image& image, platform::Rect rect, int cairoOperator = 2);

// ---- an image's bitmaps ---------------------------------------------------

// The first bitmap of the image, none without one.
std::optional<platform::Bitmap> bitmap(const platform::Image& image);
// Every bitmap of the image, in order.
std::vector<platform::Bitmap> bitmaps(const platform::Image& image);
// The first bitmap whose pixel size fits the image's size at exactly `scale`
// pixels per point (scaleForSize of its pixel size), none otherwise.
std::optional<platform::Bitmap> bitmapForScale(const platform::Image& image, double scale);
// min(size.width / image width, size.height / image height): the scale at
// which the image fits `size`. 0 for an image without area.
double scaleForSize(const platform::Image& image, platform::Size size);

// ---- bitmaps ----------------------------------------------------------------

// A copy without alpha channel (same pixel size and colour-space tag); the
// colour values are copied as stored, so a pixel that was not opaque shows
// as if composited over black. Meant for bitmaps found opaque.
platform::Bitmap bitmapImageRepWithoutAlphaChannel(const platform::Bitmap& bitmap);

// ---- encoders (empty data on failure) ------------------------------------

QByteArray PNGData(const platform::Bitmap& bitmap);
// PNG; Adam7-interlaced when `interlaced`.
QByteArray PNGDataWithInterlacing(const platform::Bitmap& bitmap, bool interlaced);
// TIFF without compression.
QByteArray TIFFData(const platform::Bitmap& bitmap);
// TIFF with the compression kind; the factor only matters to lossy kinds
// and is ignored by the lossless ones offered here.
QByteArray TIFFDataWithCompression(const platform::Bitmap& bitmap, platform::TIFFCompression compression,
                                   double factor);
// JPEG at quality 0.8 / at `compression` (0…1, higher is better).
QByteArray JPEGData(const platform::Bitmap& bitmap);
QByteArray JPEGDataWithCompression(const platform::Bitmap& bitmap, double compression);
// GIF; with dithering, partly transparent pixels are error-diffused between
// transparent and opaque instead of cut at 50 %.
QByteArray GIFData(const platform::Bitmap& bitmap);
QByteArray GIFDataWithDithering(const platform::Bitmap& bitmap, bool dither);

// ---- file types by their bytes --------------------------------------------

// True when `prefix` is empty, or `data` is at least as long and begins with it.
bool hasPrefix(QByteArrayView data, QByteArrayView prefix);
// True when `suffix` is empty, or `data` is at least as long and ends with it.
bool hasSuffix(QByteArrayView data, QByteArrayView suffix);
bool isJPEG(QByteArrayView data); // FF D8 … FF D9
bool isPNG(QByteArrayView data);  // 89 50 4E 47 0D 0A 1A 0A
bool isGIF(QByteArrayView data);  // "GIF87a" or "GIF89a"
bool isTIFF(QByteArrayView data); // "II*\0" or "MM\0*"
bool isPDF(QByteArrayView data);  // "%PDF"

} // namespace foundation
