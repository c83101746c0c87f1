// Library items from imported values: colours, gradients, shadows, images
// and fonts that files give as platform values become items of the
// document's library. One value used many times becomes one item (the
// importer's caches), and every new item goes through the library's own
// import, which reuses an equivalent item instead of adding a duplicate.

#include "import/DLImporter.h"

#include "model/document/DLDocument.h"
#include "model/library/DLColor.h"
#include "model/library/DLFont.h"
#include "model/library/DLGradient.h"
#include "model/library/DLImage.h"
#include "model/library/DLImageResource.h"
#include "model/library/DLLibrary.h"
#include "model/library/DLNullItem.h"
#include "model/library/DLShadow.h"
#include "platform/Assert.h"
#include "platform/DeviceColor.h"
#include "platform/Font.h"
#include "platform/Gradient.h"
#include "platform/Shadow.h"

#include <QHash>

#include <array>
#include <functional>
#include <unordered_map>

namespace {

// Intents 0 to 5 have a colour cache of their own. The same constant sizes the array and guards
// the index in libraryColorForNSColor, so the two cannot drift apart.
constexpr int kLibraryCachedIntents = 6;

// Folds one more value into a running hash. The shifts of the seed make the order count, so the
// same stops in another order will normally hash differently.
size_t libraryHashMix(size_t seed, size_t value)
{
    return seed ^ (value + 0x9e3779b97f4a7c15ull + (seed << 6) + (seed >> 2));
}

size_t libraryHashNumber(double value)
{
    // Adding 0.0 turns -0.0 into 0.0, so two numbers that compare equal also enter the hash as the
    // same value.
    return std::hash<double>()(value + 0.0);
}

struct LibraryColorHash {
    size_t operator()(const platform::Color& color) const { return color.hash(); }
};

// Hashes the number of stops, then the colour and location of each in order. Gradients that
// compare equal must hash equal, so only add something here if the gradient's equality compares it
// too.
struct LibraryGradientHash {
    size_t operator()(const platform::Gradient& gradient) const
    {
        size_t seed = std::hash<int>()(gradient.numberOfColorStops());
        for (int i = 0; i < gradient.numberOfColorStops(); ++i) {
            platform::Color color;
            double location = 0;
            gradient.getColor(&color, &location, i);
            seed = libraryHashMix(seed, color.hash());
            seed = libraryHashMix(seed, libraryHashNumber(location));
        }
        return seed;
    }
};

struct LibraryShadowHash {
    size_t operator()(const platform::Shadow& shadow) const
    {
        size_t seed = libraryHashNumber(shadow.shadowOffset().width);
        seed = libraryHashMix(seed, libraryHashNumber(shadow.shadowOffset().height));
        seed = libraryHashMix(seed, libraryHashNumber(shadow.shadowBlurRadius()));
        // A shadow without a colour simply skips this step; the map's equality test still tells it
        // from a coloured shadow whose hash happens to match.
        if (shadow.shadowColor())
            seed = libraryHashMix(seed, shadow.shadowColor()->hash());
        return seed;
    }
};

using LibraryItemPtr = std::shared_ptr<DLLibraryItem>;

} // namespace

// Maps source values to the items that the library import gave back, so a hit skips both the
// building of an item and the undoable import. Colours and gradients that end as the null item are
// not stored and are tried again at the next request.
struct DLImporter::LibraryCaches {
    // The key is the colour after conversion to sRGB, so source colours from different spaces that
    // convert to the same value share an item. Each intent has its own map because the item's name
    // depends on the intent.
    std::array<std::unordered_map<platform::Color, LibraryItemPtr, LibraryColorHash>, kLibraryCachedIntents> colorCaches;
    std::unordered_map<platform::Gradient, LibraryItemPtr, LibraryGradientHash> gradientCache;
    std::unordered_map<platform::Shadow, LibraryItemPtr, LibraryShadowHash> shadowCache;
    // The key is the font name alone, so requests that differ only in size share an entry.
    QHash<QString, std::shared_ptr<DLFont>> fontCache;
    // Unset means the list has not been fetched yet. A fetched but empty list counts as set and is
    // not fetched again.
    std::optional<std::vector<std::shared_ptr<DLFont>>> allFonts;
};

DLImporter::LibraryCaches& DLImporter::libraryCaches()
{
    if (!m_libraryCaches)
        m_libraryCaches = std::make_shared<LibraryCaches>();
    return *m_libraryCaches;
}

// The argument is both input and output: the library may answer with an equivalent item it already
// has. Callers must go on with, and cache, the pointer as it stands after this call, not the item
// they built.
void DLImporter::addItemToLibrary(std::shared_ptr<DLLibraryItem>& item)
{
    DL_PRECONDITION(item);
    DL_PRECONDITION(m_document && m_document->library());
    std::shared_ptr<DLLibraryItem> result;
    // The result is read right after this line, so the change has to run inside the call to
    // undoable and not later.
    undoable([&] { result = item->importedToLibrary(*m_document->library()); });
    // Callers rely on the class staying the same; libraryImageWithName casts the result without a
    // check of its own. A null result fails here as well and is reported as nil.
    if (!result || result->className() != item->className())
        platform::preconditionFailed(QStringLiteral("Importing to Library returned object of different class: %1 -> %2")
                                         .arg(item->className(), result ? result->className() : QStringLiteral("nil")));
    item = result;
}

QString DLImporter::colorNameForIntent(int intent)
{
    switch (intent) {
    case IntentFill:
        return QStringLiteral("Fill Color");
    case IntentStroke:
        return QStringLiteral("Stroke Color");
    case IntentTextForeground:
        return QStringLiteral("Text Foreground");
    case IntentShadow:
        return QStringLiteral("Shadow Tint");
    case IntentGradientStop:
        return QStringLiteral("Gradient Color");
    default:
        return QStringLiteral("Color");
    }
}

std::shared_ptr<DLColor> DLImporter::systemBlackColor() const
{
    DL_PRECONDITION(m_document && m_document->library());
    return m_document->library()->systemColorWithName(QStringLiteral("blackColor"));
}

// Converts by colour value, so the numbers may change to keep the appearance. No value comes back
// when a conversion fails, and libraryColorForNSColor turns that into the null item.
std::optional<platform::Color> DLImporter::matchColorToSRGB(const DLImportColor& color)
{
    const auto& c = color.components();
    std::optional<platform::RGBA> rgba;
    switch (color.model()) {
    case DLImportColor::Model::Platform:
        // Platform colours leave here with whatever the conversion gives; the alpha step at the
        // end serves only CMYK and Lab.
        return color.platformColor().colorUsingColorSpace(platform::ColorSpace::SRGB);
    case DLImportColor::Model::DeviceCMYK:
        rgba = platform::srgbFromDeviceCMYK(c[0], c[1], c[2], c[3]);
        if (!rgba)
            platform::logLine(QStringLiteral("Import: the CMYK profile %1 cannot be read; a CMYK colour is left out.")
                                  .arg(platform::defaultCMYKProfilePath()));
        break;
    case DLImportColor::Model::Lab:
        rgba = platform::srgbFromLab(c[0], c[1], c[2]);
        break;
    }
    if (!rgba)
        return std::nullopt;
    // The CMYK and Lab conversions take no alpha, so it is carried over from the source colour.
    return platform::Color::colorWithSRGBRed(rgba->red, rgba->green, rgba->blue, color.alphaComponent());
}

// Keeps the component numbers and only relabels them as sRGB, so the appearance may shift. A gray
// of 0.5 becomes 0.5, 0.5, 0.5, and a red of 1, 0, 0 from another RGB space stays 1, 0, 0.
std::optional<platform::Color> DLImporter::assignColorToSRGB(const std::optional<DLImportColor>& color)
{
    if (!color)
        return std::nullopt;
    if (color->model() == DLImportColor::Model::Platform) {
        const platform::Color& platformColor = color->platformColor();
        const platform::ColorSpace space = platformColor.colorSpace();
        if (platform::isGrayColorSpace(space)) {
            const double white = platformColor.whiteComponent();
            return platform::Color::colorWithSRGBRed(white, white, white, platformColor.alphaComponent());
        }
        if (platform::isRGBColorSpace(space))
            return platform::Color::colorWithSRGBRed(platformColor.redComponent(), platformColor.greenComponent(),
                                                     platformColor.blueComponent(), platformColor.alphaComponent());
    }
    // CMYK, Lab and other platform colours have no red, green and blue numbers to carry over, so
    // they are converted by value even when colour matching is off.
    return matchColorToSRGB(*color);
}

std::shared_ptr<DLLibraryItem> DLImporter::libraryColorForNSColor(const std::optional<DLImportColor>& color,
                                                                  int intent)
{
    if (!color) {
        // Text without a colour takes the library's black if there is one; for other intents a
        // missing colour means the null item.
        if (intent == IntentTextForeground) {
            if (auto black = systemBlackColor())
                return black;
        }
        return DLNullItem::nullItem();
    }
    // This comes before the cache look-up because the converted colour is the key. A change of the
    // matching setting therefore cannot bring up an entry for the wrong colour.
    const std::optional<platform::Color> converted =
        m_shouldColorMatch ? matchColorToSRGB(*color) : assignColorToSRGB(color);
    if (!converted)
        return DLNullItem::nullItem();
    // An intent outside the range still gets an item, but each request goes through the library
    // import again.
    const bool cached = intent >= 0 && intent < kLibraryCachedIntents;
    if (cached) {
        auto& cache = libraryCaches().colorCaches[size_t(intent)];
        if (auto hit = cache.find(*converted); hit != cache.end())
            return hit->second;
    }
    std::shared_ptr<DLLibraryItem> item = DLColor::colorWithName(colorNameForIntent(intent), *converted);
    addItemToLibrary(item);
    if (cached)
        libraryCaches().colorCaches[size_t(intent)].emplace(*converted, item);
    return item;
}

std::shared_ptr<DLLibraryItem> DLImporter::libraryGradientForNSGradient(
    const std::optional<platform::Gradient>& gradient)
{
    if (!gradient)
        return DLNullItem::nullItem();
    // Here the key is the source gradient, not a converted one, so an entry keeps its stops as
    // they were converted under the colour matching setting of its first use.
    auto& cache = libraryCaches().gradientCache;
    if (auto hit = cache.find(*gradient); hit != cache.end())
        return hit->second;
    std::vector<std::shared_ptr<DLLibraryItem>> colors;
    std::vector<double> locations;
    for (int i = 0; i < gradient->numberOfColorStops(); ++i) {
        platform::Color color;
        double location = 0;
        gradient->getColor(&color, &location, i);
        // Both lists grow together, so one index means one stop in each. A stop whose colour
        // cannot be converted adds the null item and keeps its place.
        colors.push_back(libraryColorForNSColor(color, IntentGradientStop));
        locations.push_back(location);
    }
    auto libraryGradient = DLGradient::gradientWithName(QStringLiteral("Gradient"), colors, locations);
    DL_SOFT_ASSERT(libraryGradient && !libraryGradient->locations().empty(), "The gradient doesn't have locations");
    if (!libraryGradient)
        return DLNullItem::nullItem();
    std::shared_ptr<DLLibraryItem> item = libraryGradient;
    addItemToLibrary(item);
    cache.emplace(*gradient, item);
    return item;
}

std::shared_ptr<DLLibraryItem> DLImporter::libraryShadowForNSShadow(const std::optional<platform::Shadow>& shadow)
{
    if (!shadow)
        return DLNullItem::nullItem();
    auto& cache = libraryCaches().shadowCache;
    if (auto hit = cache.find(*shadow); hit != cache.end())
        return hit->second;
    std::shared_ptr<DLLibraryItem> color = DLNullItem::nullItem();
    double opacity = 0;
    if (const auto& shadowColor = shadow->shadowColor()) {
        // The alpha moves into the shadow's opacity and the colour is imported opaque. Black at
        // alpha 0.5 gives opaque black with opacity 0.5, so shadows that differ only in strength
        // share one colour item. Without a colour the opacity stays 0.
        opacity = shadowColor->alphaComponent();
        color = libraryColorForNSColor(shadowColor->colorWithAlphaComponent(1), IntentShadow);
    }
    std::shared_ptr<DLLibraryItem> item =
        DLShadow::shadowWithName(QStringLiteral("Shadow"), color, shadow->shadowOffset().width,
                                 shadow->shadowOffset().height, shadow->shadowBlurRadius(), opacity);
    addItemToLibrary(item);
    cache.emplace(*shadow, item);
    return item;
}

// Makes an image item with a name but no resource. Nothing is cached here, so whether a repeated
// name yields the same item is up to the library import.
std::shared_ptr<DLImage> DLImporter::libraryImageWithName(const QString& name)
{
    std::shared_ptr<DLLibraryItem> item = DLImage::imageWithName(name);
    addItemToLibrary(item);
    return std::static_pointer_cast<DLImage>(item);
}

std::shared_ptr<DLLibraryItem> DLImporter::libraryImageForNSImage(const std::shared_ptr<platform::Image>& image,
                                                                  qint64 type, const QByteArray& data)
{
    if (!image && data.isEmpty())
        return DLNullItem::nullItem();
    // Encoded data wins over the decoded image, which serves only when there is no data. If the
    // data yields no bitmap, the result is the null item; the image is not tried instead.
    auto resource = !data.isEmpty() ? DLImageResource::imageWithFilename(QString(), data, type, 1)
                                    : DLImageResource::imageWithImage(image, 1);
    if (!resource || !resource->bitmapImage())
        return DLNullItem::nullItem();
    auto libraryImage = DLImage::imageWithName(QStringLiteral("Image"));
    // The resource goes in before the library import, so the import sees the image with its
    // content and not just the shared name "Image".
    undoable([&] { libraryImage->addImageResource(resource); });
    std::shared_ptr<DLLibraryItem> item = libraryImage;
    addItemToLibrary(item);
    return item;
}

// Takes the first library font whose platform font has exactly the same name, and the default font
// when there is none. The list is fetched once, so fonts added after that are not found through
// it.
std::shared_ptr<DLFont> DLImporter::findFontForNSFont(const platform::Font& font)
{
    auto& caches = libraryCaches();
    if (!caches.allFonts)
        caches.allFonts = DLFont::allFonts();
    const QString name = font.fontName();
    for (const auto& candidate : *caches.allFonts) {
        if (candidate && !candidate->nsFont().isNull() && candidate->nsFont().fontName() == name)
            return candidate;
    }
    return DLFont::defaultFont();
}

std::shared_ptr<DLFont> DLImporter::fontForNSFont(const std::optional<platform::Font>& font)
{
    if (!font || font->isNull())
        return DLFont::defaultFont();
    auto& cache = libraryCaches().fontCache;
    const QString name = font->fontName();
    if (auto hit = cache.constFind(name); hit != cache.constEnd())
        return *hit;
    auto found = findFontForNSFont(*font);
    // The default font is stored too when a name has no match, so an unknown name costs one scan
    // of the list and not one for each use.
    cache.insert(name, found);
    return found;
}
