#pragma once
// One layer of a Photoshop document as read: the fields of its record, its
// channels, its additional layer information by key, the kind tests the
// conversion asks, and its pixels combined from the colour, transparency
// and user-mask channels.

#include "import/photoshop/DLPhotoshopChannel.h"

#include "platform/Bitmap.h"
#include "platform/Geometry.h"
#include "platform/Value.h"

#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

// A premultiplied bitmap from straight planes (red, green, blue and, when
// `alpha` is given, alpha) of width × height bytes each.
// A null bitmap when it cannot be made (device RGB otherwise).
platform::Bitmap DLPhotoshopBitmapFromPlanes(const std::uint8_t* red, const std::uint8_t* green,
                                             const std::uint8_t* blue, const std::uint8_t* alpha, int width,
                                             int height);

// A rectangle of document pixels, y downwards.
struct DLPhotoshopDimensions {
    std::int64_t top = 0;
    std::int64_t left = 0;
    std::int64_t bottom = 0;
    std::int64_t right = 0;
    // A negative extent counts as 0.
    std::int64_t width() const { return right > left ? right - left : 0; }
    std::int64_t height() const { return bottom > top ? bottom - top : 0; }
    friend bool operator==(const DLPhotoshopDimensions&, const DLPhotoshopDimensions&) = default;
};

class DLPhotoshopLayer {
public:
    explicit DLPhotoshopLayer(platform::Size documentSize) : m_documentSize(documentSize) {}
    static std::shared_ptr<DLPhotoshopLayer> layerWithDocumentSize(platform::Size documentSize);

    platform::Size documentSize() const { return m_documentSize; }

    // The record's fields, in its order.
    DLPhotoshopDimensions dimensions;
    std::uint64_t numberChannels = 0;
    std::vector<std::shared_ptr<DLPhotoshopChannel>> channels;
    QString blendModeKey;
    std::uint64_t opacity = 0;
    std::uint64_t clipping = 0;
    std::uint64_t flags = 0; // bit value 2: hidden
    std::uint64_t filter = 0;
    DLPhotoshopDimensions maskDimensions;
    std::uint64_t maskDefaultColor = 0;
    std::uint64_t maskFlags = 0;
    std::uint64_t maskPadding = 0;
    std::uint64_t maskRealFlags = 0;
    std::uint64_t maskRealUserBackground = 0;
    DLPhotoshopDimensions maskDimensions2;
    DLPhotoshopBlendRange grayBlendingSource;
    DLPhotoshopBlendRange grayBlendingDestination;
    QString name;
    // Key → value of the additional layer information.
    platform::ValueDictionary additionalInformation;
    bool isFillEnabled = true;

    // right − left and bottom − top of the rectangle; 0 when negative.
    std::int64_t width() const { return dimensions.width(); }
    std::int64_t height() const { return dimensions.height(); }
    // Origin (left, top), size (width, height), in document pixels, y downwards.
    platform::Rect bounds() const;
    std::int64_t maskWidth() const { return maskDimensions.width(); }
    std::int64_t maskHeight() const { return maskDimensions.height(); }

    // The layer's pixels, made on the first request and kept: a bitmap of
    // width × height pixels (with alpha when there is a transparency
    // channel), premultiplied; an empty image of size zero for an empty
    // rectangle or one whose side passes the import limits.
    std::shared_ptr<platform::Image> image();
    void setImage(std::shared_ptr<platform::Image> image) { m_image = std::move(image); }
    // An empty premultiplied bitmap with alpha to draw over the layer.
    static platform::Bitmap bitmapImageRepWithWidth(int width, int height);

    // Kind tests over the additional layer information.
    std::uint64_t sectionDividerType() const;
    bool isSectionDivider() const { return sectionDividerType() != 0; }
    bool isFilledByGradient() const;
    bool isFilledByPattern() const;
    bool isFilledByColor() const;
    bool isTextLayer() const;
    bool isFilledByRaster() const;
    bool isVisible() const { return (flags & 2) == 0; }
    bool containsVectorMask() const;

private:
    platform::Size m_documentSize;
    std::shared_ptr<platform::Image> m_image;
};
