#pragma once
// The sampled images of PDF content at the level of their samples: the
// layout PDF defines (rows from the top, each starting on a byte boundary,
// each pixel holding the colour space's components of 1, 2, 4, 8 or 16 bits),
// the decode list that maps samples to colour values, colour-key masking,
// and the conversion of the decoded colours into sRGB pixels. The content's
// image operations (DLPDFContent.h, Images) read dictionaries and streams and
// hand their samples to these.

#include "import/DLPDFColorSpace.h"

#include "platform/Bitmap.h"
#include "platform/Value.h"

#include <QByteArray>

#include <cstdint>
#include <optional>
#include <vector>

struct DLPDFImageGeometry {
    int width = 0;
    int height = 0;
    int bitsPerComponent = 8;
    int components = 1;

    // Whole bytes of one row: width × components × bits, rounded up.
    std::int64_t bytesPerRow() const;
    // Rows × bytes per row: the data an image needs.
    std::int64_t byteCount() const;
    // Positive sides, 1, 2, 4, 8 or 16 bits and 1 to 32 components.
    bool isValid() const;
};

// "Decode" as numbers; empty when it is missing, empty or holds anything but numbers.
std::vector<double> DLPDFImageDecodeArray(const platform::ValueDictionary& dictionary);
// The decode list of an image mask as its pixels use it (coverage 1 paints):
// "Decode" reversed, [1 0] without one. A sample of 0 paints by default.
std::vector<double> DLPDFImageMaskDecodeList(const platform::ValueDictionary& dictionary);

// An opaque picture of raw samples in `space` (an indexed space's samples
// are indexes), with `decode` (two numbers a component; any other length
// means the default for the space). Pixels whose every raw sample lies in
// the pairs of `colorKey` (min, max a component) become transparent. None
// when the space has no components (pattern spaces) or the data is shorter
// than the geometry needs.
std::optional<platform::Bitmap> DLPDFDecodeImageSamples(const QByteArray& data, const DLPDFImageGeometry& geometry,
                                                        const DLPDFColorSpace& space, const std::vector<double>& decode,
                                                        const std::vector<double>& colorKey = {});

// A mask of one component: black pixels whose alpha is the sample through
// `decode` (two numbers; 1 is opaque). None for data shorter than needed.
std::optional<platform::Bitmap> DLPDFDecodeMaskSamples(const QByteArray& data, const DLPDFImageGeometry& geometry,
                                                       const std::vector<double>& decode);

// The picture with the mask's alpha multiplied into its own, the mask
// stretched to the picture's size (nearest sample).
platform::Bitmap DLPDFBitmapClippedByMask(const platform::Bitmap& picture, const platform::Bitmap& mask);

// Applies a decode list (two numbers per colour channel: 2 for grey
// pictures, 6 for RGB) to the channels of an already decoded picture, as
// JPEG images take theirs. Other lengths change nothing.
void DLPDFApplyDecodeToBitmap(platform::Bitmap& bitmap, const std::vector<double>& decode);
// Takes a soft mask's matte colour out of an image premultiplied with it:
// each colour becomes m + (c − m) / α, α the mask's coverage there. Only
// for a mask of the picture's own size.
void DLPDFRemoveMatte(platform::Bitmap& picture, const platform::Bitmap& mask, const platform::RGBA& matte);
