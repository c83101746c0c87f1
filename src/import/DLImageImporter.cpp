// The bitmap image importer: scale suffixes, the pixel bound checked from
// the header, the library image a bitmap joins, and the rectangle a drop on
// a canvas places.

#include "import/DLImageImporter.h"

#include "import/DLImportLimits.h"
#include "model/document/DLDocument.h"
#include "model/document/DLFileTypes.h"
#include "model/graphics/DLRoundedRectangle.h"
#include "model/library/DLImage.h"
#include "model/library/DLImageResource.h"
#include "model/library/DLLibrary.h"
#include "platform/Assert.h"
#include "platform/ImageCodecs.h"

#include <QFileInfo>

namespace {

// Types whose bytes a library image keeps, by the codecs' reading of the data.
qint64 imageImporterDataTypeOfData(const QByteArray& data)
{
    // Goes by the content, not by the file's name or declared type. A result of 0 tells setup()
    // that the bytes cannot be kept as they are and must be re-encoded as PNG.
    const auto type = platform::imageFileTypeOfData(data);
    if (!type)
        return 0;
    switch (*type) {
    case platform::ImageFileType::PNG:
        return DLImageResource::TypePNG;
    case platform::ImageFileType::JPEG:
        return DLImageResource::TypeJPEG;
    case platform::ImageFileType::GIF:
        return DLImageResource::TypeGIF;
    default:
        return 0;
    }
}

QString imageImporterScaleText(double scale)
{
    // Up to six significant digits without trailing zeros, so 2 gives "2" and 1.5 gives "1.5".
    return QString::number(scale, 'g', 6);
}

} // namespace

bool DLImageImporter::supportsUTI(const QString& type)
{
    static const QStringList readable = {QStringLiteral("public.png"), QStringLiteral("public.jpeg"),
                                         QStringLiteral("com.compuserve.gif"), QStringLiteral("public.tiff"),
                                         QStringLiteral("com.microsoft.bmp"),
                                         // The composite image of a Photoshop document without layers.
                                         QStringLiteral("com.adobe.photoshop-image")};
    // Both tests must hold. The list is matched exactly, so a type that merely conforms to a
    // listed one is not accepted.
    return DLFileTypeConformsTo(type, mainUTI()) && readable.contains(type);
}

DLImporterClass DLImageImporter::importerClass()
{
    return DLImporterClass::of<DLImageImporter>(DLImporterPlace::Image, QStringLiteral("DLImageImporter"),
                                                {QStringLiteral("DLImporter")});
}

// Works from the declared type and accepts conforming subtypes, whereas setup() takes the type
// from the bytes. 0 means a type other than these three.
qint64 DLImageImporter::imageDataTypeForUTI(const QString& type)
{
    if (DLFileTypeConformsTo(type, QStringLiteral("public.png")))
        return DLImageResource::TypePNG;
    if (DLFileTypeConformsTo(type, QStringLiteral("public.jpeg")))
        return DLImageResource::TypeJPEG;
    if (DLFileTypeConformsTo(type, QStringLiteral("com.compuserve.gif")))
        return DLImageResource::TypeGIF;
    return 0;
}

// Strips the extension, then a device suffix, then one scale suffix, in that order because each
// hides the one before it: "icon@2x~ipad.png" becomes "icon@2x~ipad", "icon@2x" and finally "icon"
// with scale 2. Without a scale suffix the result is 1. The match is case-sensitive and stops at
// 3, so "@2X" and "@4x" stay in the name.
double DLImageImporter::scaleFromFilename(const QString& filename, QString* baseFilename)
{
    QString name = filename;
    const QString suffix = QFileInfo(filename).suffix();
    if (!suffix.isEmpty() && name.size() > suffix.size())
        name.chop(suffix.size() + 1);
    for (const QString device : {QStringLiteral("~iphone"), QStringLiteral("~ipad")})
        if (name.endsWith(device))
            name.chop(device.size());
    double scale = 1;
    for (int factor = 1; factor <= 3; ++factor) {
        for (const QChar mark : {QChar('@'), QChar('_'), QChar('-')}) {
            const QString scaleSuffix = mark + QString::number(factor) + QLatin1Char('x');
            if (name.endsWith(scaleSuffix)) {
                name.chop(scaleSuffix.size());
                scale = factor;
                // The break leaves only the inner loop; setting factor to 4 ends the outer one
                // too. Otherwise "a@2x@1x" would lose both suffixes and get scale 2 instead of
                // becoming "a@2x" with scale 1.
                factor = 4;
                break;
            }
        }
    }
    if (baseFilename)
        *baseFilename = name;
    return scale;
}

QString DLImageImporter::typeDescription() const
{
    return DLImporter::typeDescription() + QStringLiteral(" Image");
}

QString DLImageImporter::title() const
{
    return m_resource ? m_resource->filename() : DLImporter::title();
}

platform::Size DLImageImporter::size() const
{
    // Written as a negated comparison so that a NaN scale is refused along with zero and negative
    // ones before the division. A bitmap 400 pixels wide at scale 2 is 200 wide here.
    if (!m_resource || !(m_resource->scale() > 0))
        return {};
    return {m_resource->pixelsWide() / m_resource->scale(), m_resource->pixelsHigh() / m_resource->scale()};
}

void DLImageImporter::setup()
{
    const QString cannotOpen = QStringLiteral("Cannot open the image.");
    QString error;
    const auto pixels = platform::imagePixelSizeOfData(data(), &error);
    if (!pixels) {
        platform::logLine(QStringLiteral("Image import: %1").arg(error));
        registerImportFailure(cannotOpen);
        return;
    }
    // Both bounds are checked before anything is decoded, so a small file announcing huge
    // dimensions costs no bitmap memory. The factors are widened first: 100000 × 100000 does not
    // fit in 32 bits.
    const std::int64_t bound = DLImportLimits::current().maximumPixelCount;
    if (std::int64_t(pixels->width()) * std::int64_t(pixels->height()) > bound) {
        registerImportFailure(QStringLiteral("The image of %1 × %2 pixels is larger than the import limit of %3 pixels.")
                                  .arg(pixels->width())
                                  .arg(pixels->height())
                                  .arg(bound));
        return;
    }
    // A long, thin image can pass the bound on the pixel count and still have a side longer than a
    // bitmap may have.
    if (pixels->width() > platform::Bitmap::kMaxDimension || pixels->height() > platform::Bitmap::kMaxDimension) {
        registerImportFailure(
            QStringLiteral("The image of %1 × %2 pixels is larger than the import limit of %3 pixels on a side.")
                .arg(pixels->width())
                .arg(pixels->height())
                .arg(platform::Bitmap::kMaxDimension));
        return;
    }
    QString baseName;
    // Calls the base class's title() because the override returns the resource's name once there
    // is one, and that name has already lost its scale suffix.
    const double scale = scaleFromFilename(DLImporter::title(), &baseName);
    // A file called "@2x.png" has nothing left after stripping, so it gets a stand-by name.
    if (baseName.isEmpty())
        baseName = QStringLiteral("Image");
    const qint64 type = imageImporterDataTypeOfData(data());
    std::shared_ptr<DLImageResource> resource;
    // PNG, JPEG and GIF keep their original bytes. Other formats are decoded and re-encoded as
    // PNG; if either step fails, resource stays null and the check below reports it.
    if (type != 0) {
        resource = DLImageResource::imageWithFilename(baseName, data(), type, scale);
    } else if (const auto decoded = platform::decodeImage(data(), &error)) {
        const QByteArray png = platform::encodePNG(decoded->bitmap, &error);
        if (!png.isEmpty())
            resource = DLImageResource::imageWithFilename(baseName, png, DLImageResource::TypePNG, scale);
    }
    // The resource decodes its own bytes: none, or no bitmap, is undecodable data.
    if (!resource || !resource->bitmapImage()) {
        if (!error.isEmpty())
            platform::logLine(QStringLiteral("Image import: %1").arg(error));
        registerImportFailure(cannotOpen);
        return;
    }
    // Assigned last, after every check has passed, because import() takes a resource here as the
    // sign that there is something to import.
    m_resource = resource;
}

// Looks for a library image of the same name that lacks this scale and whose first resource is
// consistent with the new one. If "icon" holds only @1x, a matching icon@2x joins it; importing
// icon@2x again finds the scale taken. The lookup registers issues as it goes, so calling it twice
// would repeat its warnings.
std::shared_ptr<DLImage> DLImageImporter::existingSuitableImageForResource(
    const std::shared_ptr<DLImageResource>& resource)
{
    DL_PRECONDITION(resource);
    if (!document() || !document()->library())
        return nullptr;
    for (const auto& image : document()->library()->images()) {
        if (!image || image->name() != resource->filename())
            continue;
        if (image->hasImageWithScale(resource->scale())) {
            registerIssue(DLImportIssue::issueWithLevel(
                DLImportIssue::warningLevel, QStringLiteral("Duplicate"), image->name(), QString(),
                QStringLiteral("Image named “%1” with scale @%2x already exists in the Library.")
                    .arg(image->name(), imageImporterScaleText(resource->scale()))));
            // The search goes on after a duplicate, since another image of the same name may still
            // have room for this scale.
            continue;
        }
        // Only the first resource is compared, and an image without resources is passed over.
        if (!image->imageResources().empty() && image->imageResources().front()->isConsistentWithResource(*resource))
            return image;
    }
    return nullptr;
}

bool DLImageImporter::import()
{
    if (!m_resource)
        return false;
    auto image = existingSuitableImageForResource(m_resource);
    // Noted before image is replaced, because the delegate is told whether the bitmap joined an
    // existing image or came with a new one.
    const bool created = !image;
    if (created)
        image = libraryImageWithName(m_resource->filename());
    // The resource is added before the delegate is told and before a rectangle is made, so both
    // receive an image that already holds the bitmap. undoable() wraps the change to the library
    // image.
    undoable([&] { image->addImageResource(m_resource); });
    if (delegate())
        delegate()->importResultedInImage(image, created);
    // Without a preferred canvas the import ends with the library image. Otherwise the rectangle
    // is flipped as needed before it is added to the canvas.
    if (preferredCanvas()) {
        auto rectangle = createImageRectangleWithImage(image);
        flipGraphicIfNeeded(rectangle);
        addGraphicToCanvas(rectangle);
    }
    return true;
}
