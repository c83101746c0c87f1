/*
 * Turns the numbers and objects an expression has computed into library items, cleaning them
 * before the item classes receive them. Colour components and stop locations are forced into 0 to
 * 1, while shadow numbers are only made finite here. A gradient with unusable input answers null
 * instead of a partial item. The items carry no library, so making one touches no document.
 */
#include "model/library/DLLibraryItemFactory.h"

#include "model/library/DLColor.h"
#include "model/library/DLGradient.h"
#include "model/library/DLShadow.h"

#include <algorithm>
#include <cmath>

namespace {

// Expressions compute any number; a component outside 0 to 1 (or not a
// number at all) would reach cairo as it is.
double component(double value)
{
    // The finite test must come first, because std::clamp hands NaN back unchanged. So 1.7 gives 1
    // and -0.2 gives 0, but positive infinity gives 0, not 1.
    return std::isfinite(value) ? std::clamp(value, 0.0, 1.0) : 0.0;
}

double finiteOrZero(double value)
{
    return std::isfinite(value) ? value : 0.0;
}

} // namespace

platform::ObjectPtr DLLibraryItemFactory::colorWithName(const QString& name, double red, double green, double blue,
                                                        double alpha)
{
    return DLColor::colorWithName(
        name, platform::Color::colorWithRed(component(red), component(green), component(blue), component(alpha)));
}

platform::ObjectPtr DLLibraryItemFactory::gradientWithName(const QString& name,
                                                           const std::vector<platform::ObjectPtr>& colors,
                                                           const std::vector<double>& locations)
{
    std::vector<std::shared_ptr<DLLibraryItem>> items;
    for (const auto& color : colors) {
        auto item = std::dynamic_pointer_cast<DLColor>(color);
        if (!item)
            return nullptr;  // a stop without a colour draws nothing sensible
        items.push_back(item);
    }
    // Colours and locations are paired by index, so their counts must agree: three colours with
    // two locations answer null, as does a single stop.
    if (items.size() < 2 || items.size() != locations.size())
        return nullptr;
    std::vector<double> clamped;
    for (double location : locations)
        clamped.push_back(component(location));
    return DLGradient::gradientWithName(name, items, clamped);
}

// A colour object that is no library item casts to null, and the shadow is still made, only
// without a colour; a gradient refuses such input.
platform::ObjectPtr DLLibraryItemFactory::shadowWithName(const QString& name, const platform::ObjectPtr& color,
                                                         double xOffset, double yOffset, double blurRadius,
                                                         double opacity)
{
    // The shadow's setters keep blur and opacity in their ranges.
    return DLShadow::shadowWithName(name, std::dynamic_pointer_cast<DLLibraryItem>(color), finiteOrZero(xOffset),
                                    finiteOrZero(yOffset), finiteOrZero(blurRadius), finiteOrZero(opacity));
}

void DLLibraryItemFactory::installIfNeeded()
{
    if (!KXLibraryItemFactory::sharedFactory())
        KXLibraryItemFactory::setSharedFactory(std::make_shared<DLLibraryItemFactory>());
}
