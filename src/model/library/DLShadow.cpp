/*
 * Keeps a shadow's values within their ranges and derives from them the platform shadow used for
 * drawing. Each basic setter registers an undo holding the old value, stores the cleaned one and
 * calls update, which rebuilds the platform shadow, drops the cached thumbnail and refreshes
 * derived items. Creation, decoding, undo and colour replacement go through the same setters, so
 * none of them bypasses the limits. A colour change also informs the library, because the colour
 * is the one item a shadow uses.
 */
#include "model/library/DLShadow.h"

#include "foundation/DLGeometry.h"
#include "model/library/DLColor.h"
#include "model/library/DLLibrary.h"
#include "platform/Assert.h"
#include "platform/Context.h"
#include "platform/Gradient.h"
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

// Halves, rounded away from zero, never negative zero.
double roundedOffset(double value)
{
    const double rounded = DLRoundToHalf(finiteOr(value, 0));
    // A value such as -0.1 rounds to negative zero, which compares equal to 0 and is answered as
    // plain 0.
    return rounded == 0 ? 0 : rounded;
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
    // Because the link comes last, setColor above found no library and sent no used-items notices
    // for a shadow still being built.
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
    // The setters round and clamp archived values again. Each also runs update, so the last one
    // leaves the platform shadow built from all five values.
    setColor(coder.decodeObjectOfClass<DLColor>(QStringLiteral("color")));
    setXOffset(coder.decodeDouble(QStringLiteral("xOffset")));
    setYOffset(coder.decodeDouble(QStringLiteral("yOffset")));
    setBlurRadius(coder.decodeDouble(QStringLiteral("blurRadius")));
    // An archive without this key reads as fully opaque, the same as a new shadow.
    setOpacity(coder.containsValueForKey(QStringLiteral("opacity")) ? coder.decodeDouble(QStringLiteral("opacity")) : 1);
}

void DLShadow::setColor(const std::shared_ptr<DLLibraryItem>& color)
{
    // A null colour is allowed and has no usage to check.
    if (color)
        DL_SOFT_ASSERT(isValidParentLibraryItem(*color), QStringLiteral("This color is not a valid color for shadow"));
    auto item = std::static_pointer_cast<DLShadow>(self());
    // Registered before the store, so that the capture holds the previous colour. The inverse
    // calls setColor again and thereby registers its own inverse; the shared pointer keeps the
    // shadow alive as long as the entry exists.
    registerUndo(QStringLiteral("Change Shadow Color"), [item, old = m_color] { item->setColor(old); });
    auto library = this->library();
    if (library) {
        library->beginChanges();
        // Sent while usedLibraryItems still answers the old colour; the matching did notice
        // follows once it answers the new one.
        library->libraryItemWillChangeUsedItems(item);
    }
    {
        // The braces end this notice's life right after the assignment, before update announces
        // its own changes.
        platform::KeyValueChangeScope notice(this, QStringLiteral("color"));
        m_color = color;
    }
    update();
    if (library) {
        library->libraryItemDidChangeUsedItems(item);
        library->endChanges();
    }
    // The usage rule depends on the items used, so it is checked once the new colour is in place.
    validateUsage();
}

// Both axes share one identifier and save the whole offset. If x goes from 2 to 4 and then y from
// 3 to 5 within one undo group, the single entry restores (2, 3).
void DLShadow::registerOffsetUndo()
{
    auto item = std::static_pointer_cast<DLShadow>(self());
    registerCoalescedUndo(QStringLiteral("DLShadowOffset"), QStringLiteral("Change Shadow Offset"),
                          [item, old = offset()] { item->setOffset(old); });
}

void DLShadow::setXOffset(double value)
{
    registerOffsetUndo();
    m_xOffset = roundedOffset(value);
    update();
}

void DLShadow::setYOffset(double value)
{
    registerOffsetUndo();
    m_yOffset = roundedOffset(value);
    update();
}

void DLShadow::setOffset(platform::Point offset)
{
    setXOffset(offset.x);
    setYOffset(offset.y);
}

void DLShadow::setBlurRadius(double value)
{
    auto item = std::static_pointer_cast<DLShadow>(self());
    registerCoalescedUndo(QStringLiteral("DLShadowBlurRadius"), QStringLiteral("Change Blur Radius"),
                          [item, old = m_blurRadius] { item->setBlurRadius(old); });
    // Infinity and NaN become 0 before the clamp, so infinity does not end at the upper limit,
    // while 250 does give 100.
    m_blurRadius = std::clamp(finiteOr(value, 0), 0.0, 100.0);
    update();
}

void DLShadow::setOpacity(double value)
{
    auto item = std::static_pointer_cast<DLShadow>(self());
    registerCoalescedUndo(QStringLiteral("DLShadowOpacity"), QStringLiteral("Change Opacity"),
                          [item, old = m_opacity] { item->setOpacity(old); });
    // Here a value that is not finite falls back to 1, the default, while -1 gives 0.
    m_opacity = std::clamp(finiteOr(value, 1), 0.0, 1.0);
    update();
}

void DLShadow::update()
{
    // Stays unset when the item is missing or is not a DLColor, such as the null item;
    // drawPreviewInRect then draws nothing.
    std::optional<platform::Color> shadowColor;
    if (const DLColor* color = dynamic_cast<const DLColor*>(m_color.get())) {
        const auto c = color->nsColor().srgbComponents();
        // A colour alpha of 0.5 with opacity 0.4 gives 0.2; the library colour itself keeps its
        // alpha.
        shadowColor = platform::Color::colorWithSRGBRed(c.red, c.green, c.blue, c.alpha * m_opacity);
    }
    willChangeValueForKey(QStringLiteral("thumbnail"));
    willChangeValue();
    // The new shadow is stored and the old thumbnail dropped before derived items update and the
    // did notices go out, so whoever reacts by asking for either gets the new state.
    m_nsShadow = platform::Shadow(shadowColor, sizeOffsetForNSShadow(), m_blurRadius);
    setCachedThumbnail(nullptr);
    updateDerivedItems();
    didChangeValue();
    didChangeValueForKey(QStringLiteral("thumbnail"));
}

DLLibraryItemSet DLShadow::usedLibraryItems() const
{
    DLLibraryItemSet used;
    if (m_color)
        used.insert(m_color);
    return used;
}

void DLShadow::replaceLibraryItem(const std::shared_ptr<DLLibraryItem>& item,
                                  const std::shared_ptr<DLLibraryItem>& replacement)
{
    // The null test keeps a null argument from matching a shadow that has no colour.
    if (!item || item != m_color)
        return;
    if (std::dynamic_pointer_cast<DLColor>(replacement)) {
        setColor(replacement);
        return;
    }
    auto library = this->library();
    // Reached when the colour is removed or its replacement is of another kind. Outside a library
    // there is no alert colour to take, so the shadow ends up without one.
    setColor(library ? library->alertColor() : nullptr);
}

std::shared_ptr<DLLibraryItem> DLShadow::importedToLibrary(DLLibrary& library, bool forceAdd)
{
    const auto result = DLLibraryItem::importedToLibrary(library, forceAdd);
    auto shadow = std::dynamic_pointer_cast<DLShadow>(result);
    // The result may be an equivalent shadow already in the library. Its colour is exchanged for
    // the library's own, and passing false lets an equivalent colour there be reused.
    if (shadow && shadow->m_color)
        shadow->setColor(shadow->m_color->importedToLibrary(library, false));
    return result;
}

bool DLShadow::isEquivalentTo(const DLLibraryItem& other) const
{
    if (!DLLibraryItem::isEquivalentTo(other))
        return false;
    const auto* o = dynamic_cast<const DLShadow*>(&other);
    if (!o)
        return false;
    // When either colour is missing the pointers are compared, which succeeds only if both are
    // missing.
    const bool colorsEquivalent = m_color && o->m_color ? m_color->isEquivalentTo(*o->m_color) : m_color == o->m_color;
    return colorsEquivalent && DLNearlyEqual(m_xOffset, o->m_xOffset) && DLNearlyEqual(m_yOffset, o->m_yOffset)
        && DLNearlyEqual(m_blurRadius, o->m_blurRadius) && DLNearlyEqual(m_opacity, o->m_opacity);
}

double DLShadow::matchFitnessBetweenShadow1(const platform::Shadow& shadow1, const platform::Shadow& shadow2)
{
    // A shadow without a colour draws nothing: it compares as clear.
    const platform::Color clear = platform::Color::colorWithSRGBRed(0, 0, 0, 0);
    const double c = DLColor::matchFitnessBetweenColor1(shadow1.shadowColor().value_or(clear),
                                                        shadow2.shadowColor().value_or(clear));
    const double blur = shadow1.shadowBlurRadius() - shadow2.shadowBlurRadius();
    const double x = shadow1.shadowOffset().width - shadow2.shadowOffset().width;
    const double y = shadow1.shadowOffset().height - shadow2.shadowOffset().height;
    // Lower means closer. A colour distance of 0.3 and a blur difference of 4 at equal offsets
    // give sqrt(9 + 16) = 5.
    return std::sqrt(100 * c * c + blur * blur + x * x + y * y);
}

void DLShadow::drawPreviewInRect(const platform::Rect& rect) const
{
    platform::Context* context = platform::Context::current();
    const DLColor* color = dynamic_cast<const DLColor*>(m_color.get());
    // The last test guards the dereference of the optional colour below.
    if (!context || !color || !m_nsShadow.shadowColor())
        return;
    // From the shadow's colour at the centre to the same colour fully
    // transparent at the rim, nothing beyond.
    const platform::Gradient gradient({*m_nsShadow.shadowColor(), color->nsColor().colorWithAlphaComponent(0)},
                                      {0.0, 1.0}, platform::ColorSpace::SRGB);
    const platform::Point center{rect.midX(), rect.midY()};
    // Half the shorter side less five percent: a 16 by 16 thumbnail gets a radius of 7.6, which
    // leaves a small margin.
    const double radius = std::min(rect.width(), rect.height()) * 0.5 * 0.95;
    context->drawRadialGradient(gradient, center, 0, center, radius, 0);
}

std::shared_ptr<platform::Image> DLShadow::thumbnail() const
{
    return previewThumbnail();
}
