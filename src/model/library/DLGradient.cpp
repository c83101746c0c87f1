#include "model/library/DLGradient.h"

#include "model/library/DLColor.h"
#include "model/library/DLLibrary.h"
#include "platform/Assert.h"
#include "platform/KeyValue.h"
#include "platform/KeyedArchiver.h"

#include <algorithm>

DL_DEFINE_CLASS(DLGradientColor)
DL_DEFINE_CLASS(DLGradient)

namespace {

const DLColor* asColor(const std::shared_ptr<DLLibraryItem>& item)
{
    return dynamic_cast<const DLColor*>(item.get());
}

platform::Color effectiveColor(const std::shared_ptr<DLLibraryItem>& item)
{
    const DLColor* color = asColor(item);
    return color ? color->nsColor() : platform::Color::clearColor();
}

} // namespace

void DLGradientColor::encodeWithCoder(platform::KeyedArchiver& coder) const
{
    coder.encodeObject(color, QStringLiteral("color"));
    coder.encodeFloat(float(location), QStringLiteral("location"));
    coder.encodeFloat(float(interRatio), QStringLiteral("interRatio"));
    coder.encodeBool(isMiddleColor, QStringLiteral("isMiddleColor"));
}

void DLGradientColor::initWithCoder(platform::KeyedUnarchiver& coder)
{
    color = coder.decodeObjectOfClass<DLColor>(QStringLiteral("color"));
    location = coder.decodeFloat(QStringLiteral("location"));
    interRatio = coder.decodeFloat(QStringLiteral("interRatio"));
    isMiddleColor = coder.decodeBool(QStringLiteral("isMiddleColor"));
}

DLGradient::DLGradient() = default;
DLGradient::~DLGradient() = default;

std::shared_ptr<DLGradient> DLGradient::gradientWithName(const QString& name,
                                                         const std::vector<std::shared_ptr<DLLibraryItem>>& colors,
                                                         const std::vector<double>& locations,
                                                         const std::shared_ptr<DLLibrary>& library)
{
    if (colors.size() != locations.size())
        throw platform::PreconditionFailure(QStringLiteral("Different number of colors and their positions was specified."));
    auto gradient = std::make_shared<DLGradient>();
    gradient->initWithName(name);
    for (std::size_t i = 0; i < colors.size(); ++i)
        gradient->m_stops.push_back({colors[i], locations[i]});
    gradient->m_midpoints.assign(colors.empty() ? 0 : colors.size() - 1, 0.5);
    gradient->update();
    gradient->setLibrary(library);
    return gradient;
}

std::vector<DLGradientStep> DLGradient::sortedMainColors() const
{
    std::vector<DLGradientStep> sorted = m_stops;
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const DLGradientStep& a, const DLGradientStep& b) { return a.location < b.location; });
    return sorted;
}

std::vector<std::shared_ptr<DLLibraryItem>> DLGradient::colors() const
{
    std::vector<std::shared_ptr<DLLibraryItem>> out;
    for (const auto& step : sortedMainColors())
        out.push_back(step.color);
    return out;
}

std::vector<double> DLGradient::locations() const
{
    std::vector<double> out;
    for (const auto& step : sortedMainColors())
        out.push_back(step.location);
    return out;
}

void DLGradient::encodeWithCoder(platform::KeyedArchiver& coder) const
{
    DLLibraryItem::encodeWithCoder(coder);
    if (m_stops.size() != m_midpoints.size() + 1)
        return;  // nothing usable to store
    std::vector<std::shared_ptr<platform::Object>> entries;
    const auto sorted = sortedMainColors();
    for (std::size_t i = 0; i < sorted.size(); ++i) {
        auto stop = std::make_shared<DLGradientColor>();
        stop->color = sorted[i].color;
        stop->location = sorted[i].location;
        entries.push_back(stop);
        if (i + 1 == sorted.size())
            break;
        // The midpoint entry carries the 50 % mix of its neighbours in a
        // colour of no library.
        const double ratio = m_midpoints[i];
        auto middle = std::make_shared<DLGradientColor>();
        middle->color = DLColor::colorWithName(
            QStringLiteral("DLGradientMidColor"),
            platform::Gradient({effectiveColor(sorted[i].color), effectiveColor(sorted[i + 1].color)}, {0.0, 1.0},
                               platform::ColorSpace::SRGB)
                .interpolatedColorAtLocation(0.5));
        middle->location = sorted[i].location + (sorted[i + 1].location - sorted[i].location) * ratio;
        middle->interRatio = ratio;
        middle->isMiddleColor = true;
        entries.push_back(middle);
    }
    coder.encodeArrayOfObjects(entries, QStringLiteral("colorSteps"));
}

void DLGradient::initWithCoder(platform::KeyedUnarchiver& coder)
{
    DLLibraryItem::initWithCoder(coder);
    if (!coder.containsValueForKey(QStringLiteral("colorSteps")))
        return;
    const auto entries = coder.decodeArrayOfObjectsOfClass<DLGradientColor>(QStringLiteral("colorSteps"));
    for (std::size_t i = 0; i < entries.size(); ++i) {
        if (i % 2 == 0)
            m_stops.push_back({entries[i]->color, entries[i]->location});
        if (entries[i]->isMiddleColor)
            m_midpoints.push_back(entries[i]->interRatio);
    }
    update();
}

void DLGradient::setColorOfStep(std::size_t index, const std::shared_ptr<DLLibraryItem>& color)
{
    if (index >= m_stops.size())
        return;
    auto item = std::static_pointer_cast<DLGradient>(self());
    registerUndo(QStringLiteral("Change Gradient Color"),
                 [item, index, old = m_stops[index].color] { item->setColorOfStep(index, old); });
    auto library = this->library();
    if (library)
        library->libraryItemWillChangeUsedItems(item);
    {
        platform::KeyValueChangeScope notice(this, QStringLiteral("color"));
        m_stops[index].color = color;
    }
    update();
    if (library)
        library->libraryItemDidChangeUsedItems(item);
}

void DLGradient::update()
{
    willChangeValue();
    std::vector<platform::Color> colors;
    std::vector<double> locations;
    if (m_stops.size() == m_midpoints.size() + 1) {
        for (const auto& step : sortedMainColors()) {
            colors.push_back(effectiveColor(step.color));
            locations.push_back(step.location);
        }
    }
    m_nsGradient = colors.empty() ? platform::Gradient() : platform::Gradient(colors, locations, platform::ColorSpace::SRGB);
    setCachedThumbnail(nullptr);
    updateDerivedItems();
    didChangeValue();
}

DLLibraryItemSet DLGradient::usedLibraryItems() const
{
    DLLibraryItemSet used;
    for (const auto& step : m_stops)
        used.insert(step.color);
    return used;
}

void DLGradient::replaceLibraryItem(const std::shared_ptr<DLLibraryItem>& item,
                                    const std::shared_ptr<DLLibraryItem>& replacement)
{
    std::shared_ptr<DLLibraryItem> newColor = replacement;
    if (!asColor(newColor)) {
        auto library = this->library();
        newColor = library ? library->alertColor() : nullptr;
    }
    for (std::size_t i = 0; i < m_stops.size(); ++i)
        if (item && m_stops[i].color == item)
            setColorOfStep(i, newColor);
    update();
}
