#include "model/library/DLColor.h"

#include "foundation/ColorAdditions.h"
#include "model/library/DLLibrary.h"
#include "model/library/DLNullItem.h"
#include "platform/ArchivedObjects.h"
#include "platform/Assert.h"
#include "platform/BezierPath.h"
#include "platform/Context.h"
#include "platform/KeyValue.h"
#include "platform/KeyedArchiver.h"
#include "ui/artwork/DLStyle.h"

#include <algorithm>
#include <cmath>

DL_DEFINE_CLASS(DLColor)

namespace {

struct NamedColor {
    const char* name;
    platform::Color (*make)();
};

// The named colours of the desktop platform this library can make here.
const NamedColor kMacOSColors[] = {
    {"blackColor", &platform::Color::blackColor},     {"darkGrayColor", &platform::Color::darkGrayColor},
    {"lightGrayColor", &platform::Color::lightGrayColor}, {"whiteColor", &platform::Color::whiteColor},
    {"grayColor", &platform::Color::grayColor},       {"redColor", &platform::Color::redColor},
    {"greenColor", &platform::Color::greenColor},     {"blueColor", &platform::Color::blueColor},
    {"cyanColor", &platform::Color::cyanColor},       {"yellowColor", &platform::Color::yellowColor},
    {"magentaColor", &platform::Color::magentaColor}, {"orangeColor", &platform::Color::orangeColor},
    {"purpleColor", &platform::Color::purpleColor},   {"brownColor", &platform::Color::brownColor},
    {"clearColor", &platform::Color::clearColor},
};

platform::Color srgb(const platform::Color& color)
{
    const auto c = color.srgbComponents();
    return platform::Color::colorWithSRGBRed(c.red, c.green, c.blue, c.alpha);
}

platform::Color blend(const platform::Color& color, double target, double t)
{
    const auto c = color.srgbComponents();
    return platform::Color::colorWithSRGBRed(c.red * (1 - t) + target * t, c.green * (1 - t) + target * t,
                                             c.blue * (1 - t) + target * t, c.alpha * (1 - t) + t);
}

} // namespace

DLColor::DLColor() : m_parentColor(DLNullItem::nullItem()) {}
DLColor::~DLColor() = default;

std::shared_ptr<DLColor> DLColor::colorWithName(const QString& name, const std::optional<platform::Color>& color,
                                                const std::shared_ptr<DLLibrary>& library)
{
    if (!color)
        return nullptr;
    auto made = std::make_shared<DLColor>();
    made->initWithName(name);
    made->m_basicNSColor = srgb(*color);
    made->m_nsColor = made->m_basicNSColor;
    made->setLibrary(library);
    return made;
}

std::shared_ptr<DLColor> DLColor::systemColorWithName(const QString& name, int system,
                                                      const std::shared_ptr<DLLibrary>& library)
{
    auto made = colorWithName(name, nsColorWithName(name, system), nullptr);
    if (!made)
        return nullptr;
    made->m_operatingSystem = system;
    made->setLibrary(library);
    return made;
}

std::optional<platform::Color> DLColor::nsColorWithName(const QString& name, int system)
{
    if (system & SystemMacOS) {
        for (const NamedColor& named : kMacOSColors)
            if (name == QLatin1String(named.name))
                return named.make();
        return std::nullopt;
    }
    if (system & SystemIOS) {
        if (name == QLatin1String("lightTextColor"))
            return platform::Color::colorWithSRGBRed(1, 1, 1, 0.6);
        if (name == QLatin1String("darkTextColor"))
            return platform::Color::colorWithSRGBRed(0, 0, 0, 1);
        if (name == QLatin1String("groupTableViewBackgroundColor"))
            return platform::Color::colorWithSRGBRed(0, 0, 0, 0);
        return std::nullopt;
    }
    platform::logLine(QStringLiteral("UNKNOWN COLOR"));
    return std::nullopt;
}

void DLColor::encodeWithCoder(platform::KeyedArchiver& coder) const
{
    DLLibraryItem::encodeWithCoder(coder);
    coder.encodeInteger(m_operatingSystem, QStringLiteral("operatingSystem"));
    coder.encodeInteger(m_operation, QStringLiteral("operation"));
    coder.encodeDouble(m_operationAmount, QStringLiteral("operationAmount"));
    coder.encodeBool(isDerived(), QStringLiteral("isDerived"));
    if (isDerived())
        coder.encodeObject(m_parentColor, QStringLiteral("parentColor"));
    platform::encodeColor(coder, m_basicNSColor, QStringLiteral("basicNSColor"));
}

void DLColor::initWithCoder(platform::KeyedUnarchiver& coder)
{
    DLLibraryItem::initWithCoder(coder);
    m_operatingSystem = int(coder.decodeInteger(QStringLiteral("operatingSystem")));
    auto parent = coder.decodeObjectOfClass<DLColor>(QStringLiteral("parentColor"));
    m_operation = int(coder.decodeInteger(QStringLiteral("operation")));
    m_operationAmount = double(coder.decodeFloat(QStringLiteral("operationAmount")));
    // A system colour is never a parent: such a reference reads as none.
    m_parentColor = parent && !parent->isSystem() ? std::shared_ptr<DLLibraryItem>(parent)
                                                  : std::shared_ptr<DLLibraryItem>(DLNullItem::nullItem());
    std::optional<platform::Color> basic;
    if (isSystem())
        basic = nsColorWithName(identifier(), m_operatingSystem);
    if (!basic) {
        if (auto stored = platform::decodeColor(coder, QStringLiteral("basicNSColor"))) {
            // The components are taken as stored, tagged sRGB.
            double c[4] = {0, 0, 0, 1};
            const auto rgb = stored->colorUsingColorSpace(platform::ColorSpace::SRGB);
            if (stored->numberOfComponents() >= 4 && !stored->isPattern())
                stored->getComponents(c);
            else if (rgb)
                rgb->getComponents(c);
            basic = platform::Color::colorWithSRGBRed(c[0], c[1], c[2], c[3]);
        }
    }
    m_basicNSColor = basic.value_or(platform::Color::blackColor());
    m_nsColor = m_basicNSColor;
    update();
}

bool DLColor::isDerived() const
{
    return m_parentColor && !m_parentColor->isNull();
}

quint64 DLColor::valueKey() const
{
    const auto c = m_nsColor.srgbComponents();
    auto byte = [](double v) { return quint64(std::clamp(v, 0.0, 1.0) * 255); };
    return byte(c.red) + 256 * byte(c.green) + 65536 * byte(c.blue) + 16777216 * byte(c.alpha);
}

void DLColor::setNsColor(const platform::Color& color)
{
    willChangeValueForKey(QStringLiteral("thumbnail"));
    willChangeValue();
    m_nsColor = color;
    setCachedThumbnail(nullptr);
    updateDerivedItems();
    didChangeValue();
    didChangeValueForKey(QStringLiteral("thumbnail"));
}

void DLColor::update()
{
    if (!isDerived()) {
        setNsColor(m_basicNSColor);
        return;
    }
    const auto* parent = dynamic_cast<const DLColor*>(m_parentColor.get());
    if (!parent)
        return;
    const platform::Color& p = parent->nsColor();
    const double t = m_operationAmount;
    switch (m_operation) {
    case Highlight: setNsColor(blend(p, 1, t)); break;
    case Shadow: setNsColor(blend(p, 0, t)); break;
    case Opacity: {
        const auto c = p.srgbComponents();
        setNsColor(platform::Color::colorWithSRGBRed(c.red, c.green, c.blue, t));
        break;
    }
    case Saturation: setNsColor(foundation::colorWithSaturationComponent(p, t)); break;
    case Hue: setNsColor(foundation::colorWithHueComponent(p, t)); break;
    case Brightness: setNsColor(foundation::colorWithBrightnessComponent(p, t)); break;
    case Copy: setNsColor(p); break;
    default: break;
    }
}

void DLColor::setBasicNSColor(const platform::Color& color)
{
    auto item = std::static_pointer_cast<DLColor>(self());
    registerCoalescedUndo(QStringLiteral("DLBasicNSColor"), QStringLiteral("Change Basic Color"),
                          [item, old = m_basicNSColor] { item->setBasicNSColor(old); });
    m_basicNSColor = srgb(color);
    update();
}

bool DLColor::isValidParentColor(const std::shared_ptr<DLLibraryItem>& parent) const
{
    if (!parent || parent->isNull())
        return true;
    return !allTransitivelyDerivedItems().contains(parent.get()) && parent.get() != this;
}

void DLColor::setParentColor(const std::shared_ptr<DLLibraryItem>& proposed)
{
    const std::shared_ptr<DLLibraryItem> parent = proposed ? proposed : DLNullItem::nullItem();
    if (parent == m_parentColor)
        return;
    if (!isValidParentColor(parent))
        throw platform::PreconditionFailure(
            QStringLiteral("Setting this color as a parent color would lead to a cycle in color derivations!"));
    DL_SOFT_ASSERT(isValidParentLibraryItem(*parent), QStringLiteral("This color is not a valid parent library item"));
    auto item = std::static_pointer_cast<DLColor>(self());
    registerUndo(QStringLiteral("Change Parent Color"), [item, old = m_parentColor] { item->setParentColor(old); });
    auto library = this->library();
    if (library) {
        library->libraryItemWillChangeUsedItems(item);
        library->libraryWillChangeColorsHierarchy();
    }
    {
        platform::KeyValueChangeScope notice(this, QStringLiteral("isDerived"));
        m_parentColor = parent;
    }
    update();
    if (library) {
        library->libraryDidChangeColorsHierarchy();
        library->libraryItemDidChangeUsedItems(item);
    }
    validateUsage();
}

DLLibraryItemSet DLColor::usedLibraryItems() const
{
    DLLibraryItemSet used;
    if (isDerived())
        used.insert(m_parentColor);
    return used;
}

void DLColor::replaceLibraryItem(const std::shared_ptr<DLLibraryItem>& item,
                                 const std::shared_ptr<DLLibraryItem>& replacement)
{
    if (!item || item != m_parentColor)
        return;
    if (std::dynamic_pointer_cast<DLColor>(replacement)) {
        setParentColor(replacement);
        return;
    }
    // Removed: the colour keeps its look as a basic colour.
    setBasicNSColor(m_nsColor);
    setParentColor(DLNullItem::nullItem());
}

bool DLColor::isEquivalentTo(const DLLibraryItem& other) const
{
    if (!DLLibraryItem::isEquivalentTo(other))
        return false;
    const auto& o = static_cast<const DLColor&>(other);
    return foundation::isEqualRGBColor(m_nsColor, o.m_nsColor)
        && std::abs(m_nsColor.alphaComponent() - o.m_nsColor.alphaComponent()) < 0.001;
}

void DLColor::migrateComponentsFromGenericRGBtoSRGB()
{
    if (isSystem())
        return;
    double c[4] = {0, 0, 0, 1};
    if (m_basicNSColor.numberOfComponents() >= 4)
        m_basicNSColor.getComponents(c);
    setBasicNSColor(platform::Color::colorWithCalibratedRed(c[0], c[1], c[2], c[3]));
}

void DLColor::drawPreviewInRect(const platform::Rect& rect) const
{
    platform::Context* context = platform::Context::current();
    if (!context)
        return;
    context->saveGState();
    context->setFillColor(platform::Color::whiteColor());
    context->fillRect(rect);
    platform::BezierPath triangle;
    triangle.moveToPoint({rect.minX(), rect.minY()});
    triangle.lineToPoint({rect.maxX(), rect.maxY()});
    triangle.lineToPoint({rect.minX(), rect.maxY()});
    triangle.closePath();
    context->setFillColor(platform::Color::blackColor());
    context->fillPath(triangle);
    context->setFillColor(m_nsColor);
    context->fillRect(rect);
    context->restoreGState();
}

std::shared_ptr<platform::Image> DLColor::thumbnail() const
{
    if (cachedThumbnail())
        return cachedThumbnail();
    setCachedThumbnail(drawThumbnail(2, [this](platform::Context& context) {
        const platform::Size size = thumbnailSize();
        const platform::Rect bounds(0, 0, size.width, size.height);
        const auto oval = platform::BezierPath::bezierPathWithOvalInRect(bounds.insetBy(1.5, 1.5));
        context.saveGState();
        context.clipToPath(oval);
        drawPreviewInRect(bounds);
        context.restoreGState();
        context.setStrokeColor(foundation::colorOverColor(DLStyle::thumbnailFrame(), srgb(m_nsColor)));
        context.setLineWidth(1);
        context.strokePath(oval);
    }));
    return cachedThumbnail();
}
