#pragma once
// One bitmap of a library image at one display scale: the encoded file bytes
// (PNG, GIF or JPEG), the decoded bitmap sized for its scale, the same bitmap
// at scale 1, its pattern colour and whether it is fully opaque.

#include "platform/ClassRegistry.h"
#include "platform/Color.h"
#include "platform/Geometry.h"
#include "platform/Object.h"

#include <QByteArray>
#include <QString>

#include <atomic>
#include <memory>
#include <mutex>
#include <optional>

namespace platform {
class Image;
}

class DLImageResource : public platform::Object {
    DL_OBJECT(DLImageResource, platform::Object)

public:
    // The platform's bitmap file type codes of `imageDataType`.
    enum DataType : qint64 { TypeGIF = 2, TypeJPEG = 3, TypePNG = 4 };

    DLImageResource();
    ~DLImageResource() override;

    // Decodes the bitmaps and computes the solidity.
    static std::shared_ptr<DLImageResource> imageWithFilename(const QString& filename, const QByteArray& data,
                                                              qint64 type, double scale);
    // PNG, GIF and JPEG files are kept as read; any other picture is stored
    // as a non-interlaced PNG (the file name stays). None when unreadable.
    static std::shared_ptr<DLImageResource> imageWithUrl(const QString& path, double scale);
    // Rendered from an image and stored as PNG; none for none.
    static std::shared_ptr<DLImageResource> imageWithImage(const std::shared_ptr<platform::Image>& image,
                                                           double scale);
    // A fresh bitmap of the image's widest representation (a later one wins
    // only when strictly wider), of that pixel size ÷ the display scale in points.
    static std::shared_ptr<platform::Image> imageWithBitmapRepresentationFrom(
        const std::shared_ptr<platform::Image>& image, double displayScale);

    void encodeWithCoder(platform::KeyedArchiver& coder) const override;
    // A scale that is not a positive finite number is refused (archive error).
    void initWithCoder(platform::KeyedUnarchiver& coder) override;

    void updateBitmapImage();
    void updateSolid();
    // The bitmap encoded in the resource's type.
    QByteArray dataFromBitmap() const;
    void setBitmapImage(const std::shared_ptr<platform::Image>& image);
    // Same size in points.
    bool isConsistentWithResource(const DLImageResource& other) const;

    bool isSolid() const { return m_isSolid; }
    // The encoded file bytes. A resource made from an image encodes its PNG
    // on the first request (saving, generated code, comparing two images),
    // not when it is made: importing a large picture need not wait for it.
    const QByteArray& data() const;
    const std::shared_ptr<platform::Image>& bitmapImage() const { return m_bitmapImage; }
    const std::shared_ptr<platform::Image>& bitmapImageWithoutScaling() const { return m_bitmapImageWithoutScaling; }
    const QString& filename() const { return m_filename; }
    qint64 imageDataType() const { return m_imageDataType; }
    double scale() const { return m_scale; }
    const std::optional<platform::Color>& patternColor() const { return m_patternColor; }
    int pixelsWide() const;
    int pixelsHigh() const;
    // "jpg", "gif", else "png"; the matching type identifiers.
    QString pathExtension() const;
    QString UTI() const;

private:
    bool m_isSolid = true;
    mutable QByteArray m_data;
    // The image whose PNG m_data still waits for; set only at making, and
    // cleared (under the lock) once encoded.
    mutable std::shared_ptr<platform::Image> m_pendingImage;
    mutable std::atomic<bool> m_dataPending{false};
    mutable std::mutex m_dataMutex;
    std::shared_ptr<platform::Image> m_bitmapImage;
    std::shared_ptr<platform::Image> m_bitmapImageWithoutScaling;
    QString m_filename;
    qint64 m_imageDataType = TypePNG;
    double m_scale = 1;
    std::optional<platform::Color> m_patternColor;
};
