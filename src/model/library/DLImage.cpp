#include "model/library/DLImage.h"

#include "platform/KeyedArchiver.h"

DL_DEFINE_CLASS(DLImage)

DLImage::DLImage() = default;
DLImage::~DLImage() = default;

std::shared_ptr<DLImage> DLImage::imageWithName(const QString& name, const std::shared_ptr<DLLibrary>& library)
{
    auto image = std::make_shared<DLImage>();
    image->initWithName(name);
    image->setLibrary(library);
    return image;
}

void DLImage::encodeWithCoder(platform::KeyedArchiver& coder) const
{
    DLLibraryItem::encodeWithCoder(coder);
    coder.encodeSet(platform::ValueArray(), QStringLiteral("imageResources"));
}

void DLImage::initWithCoder(platform::KeyedUnarchiver& coder)
{
    DLLibraryItem::initWithCoder(coder);
}
