/*
 * Builds, edits, archives and converts gradients whose colours and locations sit in two parallel
 * vectors. The factories and the two-list setColors feed stops through addColor, which keeps them
 * in ascending order, while decoded lists are stored in the order of the archive. Conversion reads
 * the first stopCount() pairs, maps each colour through an accessor and makes a platform gradient,
 * which QBXValue wraps for the interpreter.
 */
#include "Quillbox/QBGradient.h"

#include "Quillbox/QBX/QBXStackItem.h"

#include "platform/KeyedArchiver.h"
#include "platform/NumberFormat.h"

#include <algorithm>

using platform::Value;

DL_DEFINE_CLASS(QBGradient)

QBGradientPtr QBGradient::gradientWithColors(const QBColorArray& colors, const std::vector<double>& locations)
{
    auto g = create<QBGradient>();
    g->setColors(colors, locations);
    return g;
}

QBGradientPtr QBGradient::clear()
{
    auto g = create<QBGradient>();
    g->addColor(QBColor::clear(), 0);
    g->addColor(QBColor::clear(), 1);
    return g;
}

QBGradientPtr QBGradient::gradientWithCGColors(const std::vector<platform::Color>& colors,
                                               const std::vector<double>& locations)
{
    auto g = create<QBGradient>();
    // Stops at the end of the shorter list, so a surplus colour or location is ignored.
    for (size_t i = 0; i < colors.size() && i < locations.size(); ++i)
        g->addColor(QBColor::colorWithCGColor(colors[i]), locations[i]);
    return g;
}

QBGradientPtr QBGradient::gradientWithNSGradient(const platform::Gradient& gradient)
{
    auto g = create<QBGradient>();
    for (const platform::GradientStop& stop : gradient.stops())
        g->addColor(QBColor::colorWithNSColor(stop.color), stop.location);
    return g;
}

void QBGradient::addColor(const QBColorPtr& color, double location)
{
    // Stops beyond the shorter list are no stops; drop them first.
    m_colors.resize(stopCount());
    m_locations.resize(m_colors.size());
    // Finds the first location strictly greater than the new one, which needs the list to be in
    // ascending order. With 0, 0.5 and 1, another 0.5 goes in at index 2, after its equal.
    const auto at = std::upper_bound(m_locations.begin(), m_locations.end(), location);
    // The index is taken before the insertion because inserting invalidates the iterator; the
    // colour then goes to the same position.
    const auto index = at - m_locations.begin();
    m_locations.insert(at, location);
    m_colors.insert(m_colors.begin() + index, color ? color : QBColor::clear());
}

void QBGradient::removeColorAndLocationAtIndex(size_t index)
{
    // An index past the last full stop is ignored, even if one of the two lists is longer.
    if (index >= stopCount())
        return;
    m_colors.erase(m_colors.begin() + qsizetype(index));
    m_locations.erase(m_locations.begin() + qsizetype(index));
}

void QBGradient::setColors(const QBColorArray& colors, const std::vector<double>& locations)
{
    m_colors.clear();
    m_locations.clear();
    // Input order does not matter, as addColor sorts: red at 1 followed by blue at 0 is stored as
    // blue, red.
    for (size_t i = 0; i < locations.size() && i < colors.size(); ++i)
        addColor(colors[i], locations[i]);
}

std::shared_ptr<const platform::Gradient>
QBGradient::CGGradientUsingCGColorAccessor(const ColorAccessor& accessor) const
{
    // Calling an empty std::function would throw, so a missing accessor gives null.
    if (!accessor)
        return nullptr;
    const size_t n = stopCount();
    // The recursion goes one level deep, since the clear gradient has two stops.
    if (n == 0)
        return clear()->CGGradientUsingCGColorAccessor(accessor);
    std::vector<platform::Color> colors;
    colors.reserve(n);
    for (size_t i = 0; i < n; ++i)
        colors.push_back(accessor(*m_colors[i]));
    const std::vector<double> locations(m_locations.begin(), m_locations.begin() + qsizetype(n));
    // At least one stop exists at this point, so front() is valid.
    return std::make_shared<const platform::Gradient>(colors, locations, colors.front().colorSpace());
}

std::shared_ptr<const platform::Gradient> QBGradient::CGGradient() const
{
    return CGGradientUsingCGColorAccessor([](const QBColor& c) { return c.CGColor(); });
}

std::vector<platform::Color> QBGradient::CGColors() const
{
    // Covers the whole colour list, including colours without a location that CGGradient leaves
    // out.
    std::vector<platform::Color> out;
    for (const QBColorPtr& c : m_colors)
        out.push_back(c->CGColor());
    return out;
}

Value QBGradient::QBXValue() const { return Value(std::make_shared<QBXGradientObject>(CGGradient())); }

QBDescription QBGradient::quillboxDescription() const
{
    QBDescription d = QBDescription::descriptionOf(*this);
    const size_t n = stopCount();
    // The comparison marks the last label; a gradient without stops appends none.
    for (size_t i = 0; i < n; ++i)
        d.appendLabel(QBPercent(m_locations[i]), Value(m_colors[i]), i + 1 == n);
    return d;
}

void QBGradient::encodeWithCoder(platform::KeyedArchiver& coder) const
{
    // Both lists are written in full, even if their lengths differ.
    platform::ValueArray colors, locations;
    for (const QBColorPtr& c : m_colors)
        colors.push_back(Value(c));
    for (double l : m_locations)
        locations.push_back(Value(l));
    coder.encodeArray(colors, QStringLiteral("colors"));
    coder.encodeArray(locations, QStringLiteral("locations"));
}

void QBGradient::initWithCoder(platform::KeyedUnarchiver& coder)
{
    // The list is assigned directly rather than through addColor, so nothing is sorted here.
    m_colors = qbarchive::decodeArray<QBColor>(coder, QStringLiteral("colors")).value_or(QBColorArray());
    m_locations.clear();
    const Value locations = qbarchive::decodeValue(coder, QStringLiteral("locations"));
    // If the value is not an array, the locations stay empty and the gradient has no stops,
    // whatever colours were read.
    if (locations.type() == Value::Type::Array)
        for (const Value& l : locations.toArray())
            if (l.isNumber())
                m_locations.push_back(l.toDouble());
}
