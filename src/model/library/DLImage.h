#pragma once
// A library image: bitmaps of one picture at several display scales (one per
// scale). Renderers pick the bitmap that best serves their display scale; an
// image without bitmaps draws the process-wide placeholder.

#include "model/library/DLImageResource.h"
#include "model/library/DLLibraryItem.h"

#include <vector>

class DLImage : public DLLibraryItem {
    DL_OBJECT(DLImage, DLLibraryItem)

public:
    using Resources = std::vector<std::shared_ptr<DLImageResource>>;

    DLImage();
    ~DLImage() override;

    // An image without resources, linked to the library last (no undo).
    static std::shared_ptr<DLImage> imageWithName(const QString& name,
                                                  const std::shared_ptr<DLLibrary>& library = nullptr);

    void encodeWithCoder(platform::KeyedArchiver& coder) const override;
    // Reads "imageResources", or the two resources of older documents.
    void initWithCoder(platform::KeyedUnarchiver& coder) override;

    QString defaultName() const override { return QStringLiteral("Image"); }
    int type() const override { return 8; }
    // The live-preview form (src/app/DLLibraryItemFlickstage.cpp).
    platform::ValueDictionary flickstageDictionary() const override;

    const Resources& imageResources() const { return m_imageResources; }
    // Undoable ("Change Low Resolution Image"), announced as a value change.
    void setImageResources(const Resources& resources);
    // Replaces the bitmap of the same scale (one undo step); none is refused.
    void addImageResource(const std::shared_ptr<DLImageResource>& resource);
    void removeImageResource(const std::shared_ptr<DLImageResource>& resource);
    // Logs when the bitmaps differ in size in points.
    void checkConsistency() const;

    // Lookups by scale (nearly equal within 0.001). Each reads only the set it
    // is given, so render snapshots call them from drawing threads.
    static std::shared_ptr<DLImageResource> imageResourceWithScale(double scale, const Resources& resources)
    {
        return imageResourceWithScale(scale, false, resources);
    }
    static std::shared_ptr<DLImageResource> imageResourceWithScale(double scale, bool allowDefault,
                                                                   const Resources& resources);
    static bool hasImageWithScale(double scale, const Resources& resources);
    static std::shared_ptr<platform::Image> nsImageWithScale(double scale, const Resources& resources);
    // The scale of the bitmap that best serves the requested one; 0 without bitmaps.
    static double scaleOfBestAvailableImageWithScale(double scale, const Resources& resources);
    static std::shared_ptr<platform::Image> bestAvailableNSImageWithScale(double scale, bool allowDefault,
                                                                          const Resources& resources);
    // The placeholder of a scale, drawn once per process (under a lock);
    // none for a scale that is not a positive number a bitmap can hold.
    static std::shared_ptr<DLImageResource> defaultImageWithScale(double scale);

    std::shared_ptr<DLImageResource> imageResourceWithScale(double scale, bool allowDefault = false) const
    {
        return imageResourceWithScale(scale, allowDefault, m_imageResources);
    }
    bool hasImageWithScale(double scale) const { return hasImageWithScale(scale, m_imageResources); }
    std::shared_ptr<platform::Image> nsImageWithScale(double scale) const
    {
        return nsImageWithScale(scale, m_imageResources);
    }
    double scaleOfBestAvailableImageWithScale(double scale) const
    {
        return scaleOfBestAvailableImageWithScale(scale, m_imageResources);
    }
    std::shared_ptr<platform::Image> bestAvailableNSImageWithScale(double scale, bool allowDefault) const
    {
        return bestAvailableNSImageWithScale(scale, allowDefault, m_imageResources);
    }
    // The bytes of that scale, the placeholder's when there is none.
    QByteArray imageDataWithScale(double scale) const;
    // "png" without bitmaps, else the extension of the best available bitmap.
    QString extensionForScale(double scale) const;
    QString extension() const { return extensionForScale(1); }
    // The size in points of the best image for scale 1.
    platform::Size size() const;
    // Every bitmap is fully opaque (so is an image without bitmaps).
    bool isSolid() const;

    void update() override;
    bool isEquivalentTo(const DLLibraryItem& other) const override;
    void drawPreviewInRect(const platform::Rect& rect) const override;
    std::shared_ptr<platform::Image> thumbnail() const override;

private:
    Resources m_imageResources;
};
