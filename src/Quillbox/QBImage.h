#pragma once
// An image of the portable document: its size and its encoded data (PNG,
// JPEG or GIF) by scale (pixels per point). Compared by identity.

#include "Quillbox/QBGeometry.h"

#include "platform/Bitmap.h"

#include <QByteArray>

#include <map>

class QBImage;
using QBImagePtr = std::shared_ptr<QBImage>;

class QBImage : public QBObject {
    DL_OBJECT(QBImage, QBObject)

public:
    QBImage() = default;
    static QBImagePtr imageWithSize(const QBSizePtr& size, const QByteArray& data, double scale);
    // A 1 × 1 image holding one transparent pixel at scale 1.
    static QBImagePtr clearPixel();
    // Size = the bitmap's pixel size; data = the bitmap as PNG at the scale.
    static QBImagePtr imageWithCGImage(const platform::Bitmap& bitmap, double scale);
    // Size = the image's; one PNG per bitmap representation at its scale (a
    // later representation of an equal scale replaces an earlier one).
    static QBImagePtr imageWithNSImage(const platform::Image* image);

    // Never none: none becomes a zero size.
    const QBSizePtr& size() const { return m_size; }
    void setSize(const QBSizePtr& size) { m_size = size ? size->copy() : QBSize::zero(); }
    const std::map<double, QByteArray>& dataByScale() const { return m_dataByScale; }
    // Entries under a scale that is not a positive finite number are left out.
    void setDataByScale(const std::map<double, QByteArray>& dataByScale);

    std::vector<double> scales() const;  // ascending
    QByteArray dataForScale(double scale) const;
    // Null data removes the scale's entry; a scale that is not a positive
    // finite number stores nothing.
    void setData(const QByteArray& data, double scale);
    QByteArray data1x() const { return dataForScale(1); }
    QByteArray data2x() const { return dataForScale(2); }
    QByteArray data3x() const { return dataForScale(3); }

    // 1 when stored, else the smallest stored scale; 0 without data.
    double basicScale() const;
    // The largest stored scale t with s / t a whole number ≥ 1 (within
    // 2^−23), else the basic scale.
    double bestScaleForScale(double scale) const;

    // The decoded first image of a scale's data; null when there is none.
    platform::Bitmap CGImageForScale(double scale) const;
    platform::Bitmap CGImage() const { return CGImageForScale(basicScale()); }
    // An image of the size with one representation per stored scale.
    std::shared_ptr<platform::Image> NSImage() const;
    // {"cgImage": image object, "pixelDensity": scale}; empty without an image.
    platform::Value QBXValue() const { return QBXValueForScale(basicScale()); }
    platform::Value QBXValueForScale(double scale) const;

    QBDescription quillboxDescription() const override;
    void encodeWithCoder(platform::KeyedArchiver& coder) const override;
    void initWithCoder(platform::KeyedUnarchiver& coder) override;

private:
    QBSizePtr m_size = std::make_shared<QBSize>();
    std::map<double, QByteArray> m_dataByScale;
};
