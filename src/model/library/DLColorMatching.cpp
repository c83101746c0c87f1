// How alike two colours look, which derivation of a base colour comes
// closest to a wanted colour, reparenting a colour without changing its
// look, and when two colours count as the same for merging libraries.

#include "model/library/DLColor.h"

#include "foundation/ColorAdditions.h"
#include "foundation/DLGeometry.h"
#include "model/library/DLLibrary.h"
#include "model/library/DLNullItem.h"

#include <cmath>
#include <limits>

namespace {

struct HSBA {
    double hue = 0;
    double saturation = 0;
    double brightness = 0;
    double alpha = 0;
};

// Hexcone components of the colour's sRGB values.
HSBA hsba(const platform::Color& color)
{
    const auto c = color.srgbComponents();
    HSBA out;
    platform::rgbToHSB(c.red, c.green, c.blue, &out.hue, &out.saturation, &out.brightness);
    out.alpha = c.alpha;
    return out;
}

double square(double x)
{
    return x * x;
}

// 4·Δh² + Δs² + Δb² + Δa² of the two colours; the hue does not wrap.
double weightedDistanceSquared(const platform::Color& a, const platform::Color& b, double hueWeight)
{
    const HSBA x = hsba(a);
    const HSBA y = hsba(b);
    return hueWeight * square(x.hue - y.hue) + square(x.saturation - y.saturation)
        + square(x.brightness - y.brightness) + square(x.alpha - y.alpha);
}

} // namespace

double DLColor::matchFitnessBetweenColor1(const platform::Color& color1, const platform::Color& color2)
{
    // Both looks count: over a light and over a dark ground.
    const platform::Color white = platform::Color::colorWithSRGBRed(1, 1, 1, 1);
    const platform::Color black = platform::Color::colorWithSRGBRed(0, 0, 0, 1);
    const double overWhite = weightedDistanceSquared(foundation::colorOverColor(color1, white),
                                                     foundation::colorOverColor(color2, white), 4);
    const double overBlack = weightedDistanceSquared(foundation::colorOverColor(color1, black),
                                                     foundation::colorOverColor(color2, black), 4);
    return std::sqrt(overWhite + overBlack);
}

double DLColor::matchFitnessWithHueBetweenColor1(const platform::Color& color1, const platform::Color& color2)
{
    return std::sqrt(weightedDistanceSquared(color1, color2, 100));
}

void DLColor::getBestOperation(int* operation, double* amount, const platform::Color& baseColor,
                               const platform::Color& derivedColor)
{
    int bestOperation = Brightness;
    double bestAmount = 0;
    double best = std::numeric_limits<double>::infinity();
    const HSBA wanted = hsba(derivedColor);
    const auto c = baseColor.srgbComponents();
    const platform::Color base = platform::Color::colorWithSRGBRed(c.red, c.green, c.blue, c.alpha);

    // The level of the highlight that brings the base's brightness to the
    // wanted one (the red of a colour without saturation is its brightness).
    const double baseLevel = foundation::colorWithSaturationComponent(base, 0).redComponent();
    const double wantedLevel = foundation::colorWithSaturationComponent(derivedColor, 0).redComponent();
    const double level = std::abs(baseLevel - 1) < 0.001 ? 0 : (wantedLevel - baseLevel) / (1 - baseLevel);

    const struct {
        int operation;
        double amount;
        platform::Color color;
    } candidates[] = {
        {Opacity, wanted.alpha, base.colorWithAlphaComponent(wanted.alpha)},
        {Hue, wanted.hue, foundation::colorWithHueComponent(base, wanted.hue)},
        {Brightness, wanted.brightness, foundation::colorWithBrightnessComponent(base, wanted.brightness)},
        {Saturation, wanted.saturation, foundation::colorWithSaturationComponent(base, wanted.saturation)},
        {Highlight, level, blendedWithOpaque(base, 1, level)},
        {Copy, 0, base},
    };
    for (const auto& candidate : candidates) {
        const double distance = matchFitnessBetweenColor1(derivedColor, candidate.color);
        // Ties keep the earlier candidate; a distance that is not a number never wins.
        if (distance < best) {
            best = distance;
            bestOperation = candidate.operation;
            bestAmount = candidate.amount;
        }
    }
    if (operation)
        *operation = bestOperation;
    if (amount)
        *amount = bestAmount;
}

void DLColor::setGuessedOperationOrNsColorWhileSettingParentColor(const std::shared_ptr<DLLibraryItem>& proposed)
{
    const std::shared_ptr<DLLibraryItem> parent = proposed ? proposed : DLNullItem::nullItem();
    if (isDerived() && parent->isNull()) {
        // Detached, the colour keeps showing exactly what it showed.
        setBasicNSColor(m_nsColor);
    } else if (!isDerived()) {
        if (const auto* color = dynamic_cast<const DLColor*>(parent.get())) {
            int operation = Brightness;
            double amount = 0;
            getBestOperation(&operation, &amount, color->nsColor(), m_nsColor);
            setOperationAmount(amount);
            setOperation(operation);
        }
    }
    setParentColor(parent);
}

bool DLColor::isEquivalentTo(const DLLibraryItem& other) const
{
    if (!DLLibraryItem::isEquivalentTo(other))
        return false;
    const auto* o = dynamic_cast<const DLColor*>(&other);
    if (!o || isDerived() != o->isDerived() || m_operatingSystem != o->m_operatingSystem
        || !(m_basicNSColor == o->m_basicNSColor) || m_operation != o->m_operation
        || !DLNearlyEqual(m_operationAmount, o->m_operationAmount))
        return false;
    // Parent chains never loop (setParentColor refuses it, decoding breaks
    // a stored loop), so the comparison of the parents ends.
    return m_parentColor == o->m_parentColor
        || (m_parentColor && o->m_parentColor && m_parentColor->isEquivalentTo(*o->m_parentColor));
}

std::shared_ptr<DLLibraryItem> DLColor::importedToLibrary(DLLibrary& library, bool forceAdd)
{
    const auto result = DLLibraryItem::importedToLibrary(library, forceAdd);
    auto color = std::dynamic_pointer_cast<DLColor>(result);
    if (!color || !color->m_parentColor)
        return result;
    // The parent chain merges into equivalent colours wherever there are some.
    const auto parent = color->m_parentColor->importedToLibrary(library, false);
    if (color->isValidParentColor(parent))
        color->setParentColor(parent);
    return result;
}
