#pragma once
// A library image: bitmaps of one picture at several display scales.

#include "model/library/DLLibraryItem.h"

class DLImage : public DLLibraryItem {
    DL_OBJECT(DLImage, DLLibraryItem)

public:
    DLImage();
    ~DLImage() override;

    // An image without resources, linked to the library last (no undo).
    static std::shared_ptr<DLImage> imageWithName(const QString& name,
                                                  const std::shared_ptr<DLLibrary>& library = nullptr);

    void encodeWithCoder(platform::KeyedArchiver& coder) const override;
    void initWithCoder(platform::KeyedUnarchiver& coder) override;

    QString defaultName() const override { return QStringLiteral("Image"); }
    int type() const override { return 8; }
    // The size in points of the best representation at scale 1.
    platform::Size size() const { return {}; }

    // Reports a value change (as a balanced will/did pair: the library's
    // observer opens a change bracket on every will).
    void update() override
    {
        willChangeValue();
        didChangeValue();
    }
};
