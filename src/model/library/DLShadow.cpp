#include "model/library/DLShadow.h"

#include "foundation/DLGeometry.h"
#include "model/library/DLColor.h"
#include "model/library/DLLibrary.h"
#include "platform/Assert.h"
#include "platform/KeyValue.h"
#include "platform/KeyedArchiver.h"

#include <algorithm>
#include <cmath>

DL_DEFINE_CLASS(DLShadow)

namespace {

double finiteOr(double value, double fallback)
{
    return std::isfinite(value) ? value : fallback;
}

} // namespace

DLShadow::DLShadow() = default;
DLShadow::~DLShadow() = default;

std::shared_ptr<DLShadow> DLShadow::shadowWithName(const QString& name, const std::shared_ptr<DLLibraryItem>& color,
                                                   double xOffset, double yOffset, double blurRadius, double opacity,
                                                   const std::shared_ptr<DLLibrary>& library)
{
    auto shadow = std::make_shared<DLShadow>();
    shadow->initWithName(name);
    shadow->setColor(color);
    shadow->setXOffset(xOffset);
    shadow->setYOffset(yOffset);
    shadow->setBlurRadius(blurRadius);
    shadow->setOpacity(opacity);
    shadow->setLibrary(library);
    return shadow;
}

void DLShadow::encodeWithCoder(platform::KeyedArchiver& coder) const
{
    DLLibraryItem::encodeWithCoder(coder);
    coder.encodeObject(m_color, QStringLiteral("color"));
    coder.encodeDouble(m_xOffset, QStringLiteral("xOffset"));
    coder.encodeDouble(m_yOffset, QStringLiteral("yOffset"));
    coder.encodeDouble(m_blurRadius, QStringLiteral("blurRadius"));
    coder.encodeDouble(m_opacity, QStringLiteral("opacity"));
}

void DLShadow::initWithCoder(platform::KeyedUnarchiver& coder)
{
    DLLibraryItem::initWithCoder(coder);
    setColor(coder.decodeObjectOfClass<DLColor>(QStringLiteral("color")));
    setXOffset(coder.decodeDouble(QStringLiteral("xOffset")));
    setYOffset(coder.decodeDouble(QStringLiteral("yOffset")));
    setBlurRadius(coder.decodeDouble(QStringLiteral("blurRadius")));
    setOpacity(coder.containsValueForKey(QStringLiteral("opacity")) ? coder.decodeDouble(QStringLiteral("opacity")) : 1);
}

platform::Shadow DLShadow::nsShadow() const
{
    const auto* color = dynamic_cast<const DLColor*>(m_color.get());
    std::optional<platform::Color> shadowColor;
    if (color) {
        const auto c = color->nsColor().srgbComponents();
        shadowColor = platform::Color::colorWithSRGBRed(c.red, c.green, c.blue, c.alpha * m_opacity);
    }
    return platform::Shadow(shadowColor, platform::Size{m_xOffset, m_yOffset}, m_blurRadius);
}

void DLShadow::setColor(const std::shared_ptr<DLLibraryItem>& color)
{
    auto item = std::static_pointer_cast<DLShadow>(self());
    registerUndo(QStringLiteral("Change Shadow Color"), [item, old = m_color] { item->setColor(old); });
    auto library = this->library();
    if (library) {
        library->beginChanges();
        library->libraryItemWillChangeUsedItems(item);
    }
    {
        platform::KeyValueChangeScope notice(this, QStringLiteral("color"));
        m_color = color;
    }
    update();
    if (library) {
        library->libraryItemDidChangeUsedItems(item);
        library->endChanges();
    }
}

void DLShadow::changeValue(double* slot, double value)
{
    willChangeValue();
    *slot = value;
    setCachedThumbnail(nullptr);
    updateDerivedItems();
    didChangeValue();
}

void DLShadow::setXOffset(double value)
{
    changeValue(&m_xOffset, DLRoundToHalf(finiteOr(value, 0)));
}

void DLShadow::setYOffset(double value)
{
    changeValue(&m_yOffset, DLRoundToHalf(finiteOr(value, 0)));
}

void DLShadow::setBlurRadius(double value)
{
    changeValue(&m_blurRadius, std::clamp(finiteOr(value, 0), 0.0, 100.0));
}

void DLShadow::setOpacity(double value)
{
    changeValue(&m_opacity, std::clamp(finiteOr(value, 1), 0.0, 1.0));
}

void DLShadow::update()
{
    willChangeValue();
    setCachedThumbnail(nullptr);
    updateDerivedItems();
    didChangeValue();
}

DLLibraryItemSet DLShadow::usedLibraryItems() const
{
    DLLibraryItemSet used;
    used.insert(m_color);
    return used;
}

void DLShadow::replaceLibraryItem(const std::shared_ptr<DLLibraryItem>& item,
                                  const std::shared_ptr<DLLibraryItem>& replacement)
{
    if (!item || item != m_color)
        return;
    if (std::dynamic_pointer_cast<DLColor>(replacement)) {
        setColor(replacement);
        return;
    }
    auto library = this->library();
    setColor(library ? library->alertColor() : nullptr);
}
