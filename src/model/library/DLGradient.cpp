/*
 * Keeps a colour gradient as a library item: colour stops in m_mainColors, in no required order,
 * and midpoints in m_linearitySteps, where entry i lies between stops i and i + 1 of
 * sortedMainColors(). There must be exactly one midpoint fewer than stops, or
 * enumerateGradientSteps() reports nothing and the drawn gradient is empty. Replacing either list
 * registers undo, holds the library's change bracket and ends in update(), which rebuilds the
 * platform gradient, drops the thumbnail and tells observers. Archives hold one flat list in which
 * stops and midpoints alternate, and reading splits it again.
 */
#include "model/library/DLGradient.h"

#include "foundation/DLGeometry.h"
#include "foundation/ImageAdditions.h"
#include "foundation/NRVNotificationCenter.h"
#include "model/library/DLColor.h"
#include "model/library/DLGradientColor.h"
#include "model/library/DLLibrary.h"
#include "platform/Assert.h"
#include "platform/Context.h"
#include "platform/KeyValue.h"
#include "platform/KeyedArchiver.h"
#include "artwork/DLStyle.h"

#include <algorithm>

DL_DEFINE_CLASS(DLGradient)

namespace {

platform::Color effectiveColor(const std::shared_ptr<DLColor>& color)
{
    // A stop may have no colour, for example after a failed cast; it then draws as fully
    // transparent.
    return color ? color->nsColor() : platform::Color::clearColor();
}

// The half-and-half mix of two stop colours, in the first one's colour space.
platform::Color mixOf(const std::shared_ptr<DLColor>& a, const std::shared_ptr<DLColor>& b)
{
    const platform::Color first = effectiveColor(a);
    // Blending can fail to give a result; the first colour then stands in for the mix.
    return first.blendedColorWithFraction(0.5, effectiveColor(b)).value_or(first);
}

// The library's change bracket for the lifetime of the scope (nothing
// without a library).
class LibraryChanges {
public:
    // Brackets nest: addColor() and removeColor() hold one while the setters they call open their
    // own. The destructor closes the bracket on early returns and exceptions too.
    explicit LibraryChanges(std::shared_ptr<DLLibrary> library) : m_library(std::move(library))
    {
        if (m_library)
            m_library->beginChanges();
    }
    ~LibraryChanges()
    {
        if (m_library)
            m_library->endChanges();
    }
    // A copy would call endChanges() a second time for a single beginChanges().
    LibraryChanges(const LibraryChanges&) = delete;
    LibraryChanges& operator=(const LibraryChanges&) = delete;

private:
    // Shared ownership keeps the library alive until endChanges() has been called on it.
    std::shared_ptr<DLLibrary> m_library;
};

std::size_t indexOf(const DLGradient::Steps& steps, const std::shared_ptr<DLGradientStep>& step)
{
    // Compares pointers, not colours or locations. A step that is absent gives steps.size(), which
    // callers test for.
    return std::size_t(std::find(steps.begin(), steps.end(), step) - steps.begin());
}

} // namespace

DLGradient::DLGradient() = default;
DLGradient::~DLGradient() = default;

std::shared_ptr<DLGradient> DLGradient::gradientWithName(const QString& name,
                                                         const std::vector<std::shared_ptr<DLLibraryItem>>& colors,
                                                         const std::vector<double>& locations,
                                                         const std::shared_ptr<DLLibrary>& library)
{
    // Checked first because the loop below reads both vectors with the same index.
    if (colors.size() != locations.size())
        throw platform::PreconditionFailure(QStringLiteral("Different number of colors and their positions was specified."));
    DL_SOFT_ASSERT(colors.size() >= 2, QStringLiteral("Gradient has to contain at least two color stops"));
    auto gradient = std::make_shared<DLGradient>();
    gradient->initWithName(name);
    Steps stops;
    LinearitySteps midpoints;
    for (std::size_t i = 0; i < colors.size(); ++i) {
        // An item that is not a DLColor becomes a stop without a colour instead of being skipped,
        // so the counts still agree.
        stops.push_back(DLGradientStep::gradientColorWithColor(std::dynamic_pointer_cast<DLColor>(colors[i]), locations[i]));
        // No midpoint follows the last stop: three colours give two midpoints.
        if (i + 1 < colors.size())
            midpoints.push_back(DLGradientLinearityStep::defaultLinearityStepInGradient(gradient));
    }
    // The stops go first: update() does nothing while there are no midpoints, so the platform
    // gradient is built once, in setLinearitySteps(). The library is set last, after both lists
    // are complete.
    gradient->setMainColors(stops);
    gradient->setLinearitySteps(midpoints);
    gradient->setLibrary(library);
    return gradient;
}

// ---------------------------------------------------------------- reading

std::vector<std::shared_ptr<DLColor>> DLGradient::colors() const
{
    // Stops without a colour add a null entry, so that the index here matches the one in
    // locations().
    std::vector<std::shared_ptr<DLColor>> out;
    for (const auto& step : sortedMainColors())
        out.push_back(step->color());
    return out;
}

std::vector<double> DLGradient::locations() const
{
    std::vector<double> out;
    for (const auto& step : sortedMainColors())
        out.push_back(step->location());
    return out;
}

double DLGradient::gradientLocationForColorWithIndex(std::size_t index) const
{
    // The index counts in sorted order, which can differ from the order in m_mainColors.
    const Steps sorted = sortedMainColors();
    if (index >= sorted.size())
        throw platform::PreconditionFailure(QStringLiteral("Gradient stop index out of range"));
    return sorted[index]->location();
}

double DLGradient::gradientLocationForLinearityStepWithIndex(std::size_t index) const
{
    const Steps sorted = sortedMainColors();
    // A midpoint needs a stop on both sides, so the last valid index is two below the number of
    // stops.
    if (index >= m_linearitySteps.size() || index + 1 >= sorted.size())
        throw platform::PreconditionFailure(QStringLiteral("Gradient midpoint index out of range"));
    const double a = sorted[index]->location();
    const double b = sorted[index + 1]->location();
    // A midpoint's location is a fraction of the gap between its stops. With stops at 0.2 and 0.6
    // and a midpoint of 0.25, the result is 0.2 + 0.4 * 0.25 = 0.3.
    return a + (b - a) * m_linearitySteps[index]->location();
}

void DLGradient::enumerateGradientSteps(
    const std::function<void(const std::shared_ptr<DLGradientStep>&)>& stepCallback,
    const std::function<void(const std::shared_ptr<DLColor>&, const std::shared_ptr<DLColor>&, double, double)>&
        linearityCallback) const
{
    // Adding on the left avoids an unsigned wrap-around when there are no stops. It also
    // guarantees at least one stop below, so sorted[i + 1] and sorted.back() exist.
    if (m_linearitySteps.size() + 1 != m_mainColors.size())
        return;
    const Steps sorted = sortedMainColors();
    // The callbacks alternate from left to right: stop, midpoint, stop, and so on, with the final
    // stop after the loop. The midpoint callback gets its fraction of the gap first, then its
    // position on the whole gradient.
    for (std::size_t i = 0; i < m_linearitySteps.size(); ++i) {
        if (stepCallback)
            stepCallback(sorted[i]);
        const double a = sorted[i]->location();
        const double b = sorted[i + 1]->location();
        const double relative = m_linearitySteps[i]->location();
        if (linearityCallback)
            linearityCallback(sorted[i]->color(), sorted[i + 1]->color(), relative, a + (b - a) * relative);
    }
    if (stepCallback)
        stepCallback(sorted.back());
}

DLGradient::Steps DLGradient::allGradientStepsIncludingLinearitiesInMiddle(bool includeCentred) const
{
    Steps out;
    enumerateGradientSteps([&out](const std::shared_ptr<DLGradientStep>& step) { out.push_back(step); },
                           [&out, includeCentred](const std::shared_ptr<DLColor>& left,
                                                  const std::shared_ptr<DLColor>& right, double relative,
                                                  double absolute) {
                               // A centred midpoint adds nothing to a linear blend, which already
                               // reaches the half mix there. A fraction of 0.5005 is dropped,
                               // while 0.3 between stops at 0 and 1 becomes an extra stop at 0.3.
                               if (!includeCentred && std::abs(relative - 0.5) < 0.001)
                                   return;
                               // The added stop and its unnamed colour exist just in the returned
                               // list; they are not linked to this gradient or to a library.
                               out.push_back(DLGradientStep::gradientColorWithColor(
                                   DLColor::colorWithName(QString(), mixOf(left, right)), absolute));
                           });
    return out;
}

platform::Gradient DLGradient::linearNSGradient() const
{
    std::vector<platform::Color> colors;
    std::vector<double> locations;
    // Off-centre midpoints become real stops holding the half mix, which bends the otherwise
    // linear blend towards one side.
    for (const auto& step : allGradientStepsIncludingLinearitiesInMiddle(false)) {
        colors.push_back(effectiveColor(step->color()));
        locations.push_back(step->location());
    }
    return platform::Gradient(colors, locations, platform::ColorSpace::SRGB);
}

bool DLGradient::isDerivedFromColor(const std::shared_ptr<DLColor>& color) const
{
    // Matches the very colour object, not an equal colour.
    return color && usedLibraryItems().contains(color.get());
}

// ---------------------------------------------------------------- changing

void DLGradient::setMainColors(const Steps& steps)
{
    auto self = selfGradient();
    // The undo action holds this gradient and the old list. Running it calls this setter again,
    // which registers the opposite step.
    registerUndo(QStringLiteral("Change Gradient"), [self, old = m_mainColors] { self->setMainColors(old); });
    auto library = this->library();
    LibraryChanges changes(library);
    // The two library calls enclose the swap, since usedLibraryItems() is computed from
    // m_mainColors: the first comes while the old colours are still listed, the second once the
    // new ones are.
    if (library)
        library->libraryItemWillChangeUsedItems(self);
    // The argument must not be m_mainColors itself, as clearing would empty it before it is read;
    // callers here pass copies. Null steps are dropped.
    m_mainColors.clear();
    for (const auto& step : steps)
        if (step)
            m_mainColors.push_back(step);
    if (library)
        library->libraryItemDidChangeUsedItems(self);
    for (const auto& step : m_mainColors)
        step->setGradient(self);
    update();
    validateUsage();
}

void DLGradient::setLinearitySteps(const LinearitySteps& steps)
{
    auto self = selfGradient();
    registerUndo(QStringLiteral("Change Gradient"), [self, old = m_linearitySteps] { self->setLinearitySteps(old); });
    // Midpoints have no library colours of their own, so the calls about used items in
    // setMainColors() are not needed here.
    LibraryChanges changes(library());
    m_linearitySteps.clear();
    for (const auto& step : steps)
        if (step)
            m_linearitySteps.push_back(step);
    for (const auto& step : m_linearitySteps)
        step->setGradient(self);
    update();
}

void DLGradient::setLocation(double location, const std::shared_ptr<DLGradientStep>& step)
{
    if (!step || indexOf(m_mainColors, step) == m_mainColors.size())
        return;
    // The NaN test is separate because std::clamp would return NaN unchanged. Otherwise 1.4
    // becomes 1 and -0.2 becomes 0.
    step->setLocation(std::isnan(location) ? 0 : std::clamp(location, 0.0, 1.0));
}

bool DLGradient::addColor(const std::shared_ptr<DLGradientStep>& step)
{
    // A stop already present would only add a midpoint and leave the counts
    // disagreeing, which empties the gradient: refused like a full one.
    if (!step || m_mainColors.size() >= kMaximumNumberOfStops || indexOf(m_mainColors, step) != m_mainColors.size())
        return false;
    // Spans both setters. Between them the counts disagree and the gradient has no drawable stops,
    // until setLinearitySteps() adds the missing midpoint.
    LibraryChanges changes(library());
    step->setGradient(selfGradient());
    Steps stops = m_mainColors;
    stops.push_back(step);
    setMainColors(stops);
    // Sorted after the insertion, because the new stop was appended to m_mainColors and its place
    // along the gradient is not known before.
    const Steps sorted = sortedMainColors();
    const std::size_t a = indexOf(sorted, step);
    LinearitySteps midpoints = m_linearitySteps;
    auto midpoint = DLGradientLinearityStep::defaultLinearityStepInGradient(selfGradient());
    if (a + 1 < midpoints.size())
        midpoints.insert(midpoints.begin() + std::ptrdiff_t(a), midpoint);
    else
        midpoints.push_back(midpoint);
    setLinearitySteps(midpoints);
    return true;
}

bool DLGradient::removeColor(const std::shared_ptr<DLGradientStep>& step)
{
    // A gradient keeps at least two stops; a step that does not belong to it is refused as well.
    if (m_mainColors.size() <= 2 || !step || indexOf(m_mainColors, step) == m_mainColors.size())
        return false;
    LibraryChanges changes(library());
    Steps sorted = sortedMainColors();
    const std::size_t a = indexOf(sorted, step);
    sorted.erase(sorted.begin() + std::ptrdiff_t(a));
    LinearitySteps midpoints = m_linearitySteps;
    if (!midpoints.empty()) {
        // The midpoint to the right of the removed stop goes with it. Of four stops with midpoints
        // 0, 1 and 2, removing stop 1 drops midpoint 1, and midpoint 0 then spans the widened gap.
        // The last stop has none to its right, so midpoint 2 goes.
        if (a < midpoints.size())
            midpoints.erase(midpoints.begin() + std::ptrdiff_t(a));
        else
            midpoints.pop_back();
    }
    setLinearitySteps(midpoints);
    // The list passed on is the sorted one, so m_mainColors is in sorted order afterwards.
    setMainColors(sorted);
    return true;
}

void DLGradient::update()
{
    // A gradient still being put together has just one of its lists; nothing is rebuilt or
    // announced until both have entries.
    if (m_mainColors.empty() || m_linearitySteps.empty())
        return;
    willChangeValueForKey(QStringLiteral("thumbnail"));
    willChangeValue();
    // The platform gradient is replaced before the thumbnail is dropped and derived items are
    // updated, so that whatever is redrawn uses the new one.
    m_nsGradient = linearNSGradient();
    setCachedThumbnail(nullptr);
    updateDerivedItems();
    didChangeValue();
    didChangeValueForKey(QStringLiteral("thumbnail"));
    NRVNotificationCenter::postNotificationName(QStringLiteral("DLGradientDidChange"),
                                                static_cast<const platform::Object*>(this));
}

// ---------------------------------------------------------------- library item

DLLibraryItemSet DLGradient::usedLibraryItems() const
{
    DLLibraryItemSet used;
    // Midpoint colours are mixed on demand and are not library items, so the stops alone are
    // asked.
    for (const auto& step : m_mainColors)
        if (step->color())
            used.insert(step->color());
    return used;
}

void DLGradient::replaceLibraryItem(const std::shared_ptr<DLLibraryItem>& item,
                                    const std::shared_ptr<DLLibraryItem>& replacement)
{
    std::shared_ptr<DLColor> color = std::dynamic_pointer_cast<DLColor>(replacement);
    // A replacement that is null or not a colour falls back to the library's alert colour. Without
    // a library the stops end up with no colour and draw as transparent.
    if (!color) {
        auto library = this->library();
        color = library ? library->alertColor() : nullptr;
    }
    // The loop runs over a copy of the list, so it stays valid even if m_mainColors changes while
    // a colour is being set.
    for (const auto& step : Steps(m_mainColors))
        if (item && step->color() == item)
            step->setColor(color);
    update();
}

std::shared_ptr<DLLibraryItem> DLGradient::importedToLibrary(DLLibrary& library, bool forceAdd)
{
    const auto result = DLLibraryItem::importedToLibrary(library, forceAdd);
    for (const auto& step : Steps(m_mainColors))
        if (step->color())
            step->setColor(std::dynamic_pointer_cast<DLColor>(step->color()->importedToLibrary(library, false)));
    return result;
}

bool DLGradient::isEquivalentTo(const DLLibraryItem& other) const
{
    if (!DLLibraryItem::isEquivalentTo(other))
        return false;
    const auto* o = dynamic_cast<const DLGradient*>(&other);
    if (!o || m_linearitySteps.size() != o->m_linearitySteps.size())
        return false;
    // Midpoints are compared by index, since their order already follows the sorted stops.
    for (std::size_t i = 0; i < m_linearitySteps.size(); ++i)
        if (!DLNearlyEqual(m_linearitySteps[i]->location(), o->m_linearitySteps[i]->location()))
            return false;
    if (m_mainColors.size() != o->m_mainColors.size())
        return false;
    // Both sides are sorted first, so two gradients with the same stops stored in a different
    // order still count as equivalent.
    const Steps mine = sortedMainColors();
    const Steps theirs = o->sortedMainColors();
    for (std::size_t i = 0; i < mine.size(); ++i)
        if (!mine[i]->isEquivalentTo(*theirs[i]))
            return false;
    return true;
}

double DLGradient::matchFitnessBetweenGradient1(const platform::Gradient& gradient1, const platform::Gradient& gradient2)
{
    std::vector<double> locations;
    for (const auto* gradient : {&gradient1, &gradient2})
        for (const auto& stop : gradient->stops())
            locations.push_back(stop.location);
    // Two gradients without stops have nothing to sample; returning here avoids a division by
    // zero.
    if (locations.empty())
        return 0;
    std::sort(locations.begin(), locations.end());
    double sum = 0;
    // Both gradients are sampled at the stops of both, and the results are averaged. Stops at 0
    // and 1 against 0, 0.5 and 1 give five samples, 0, 0, 0.5, 1 and 1, so shared locations count
    // twice.
    for (double t : locations)
        sum += DLColor::matchFitnessBetweenColor1(gradient1.interpolatedColorAtLocation(t),
                                                  gradient2.interpolatedColorAtLocation(t));
    return sum / double(locations.size());
}

void DLGradient::drawPreviewInRect(const platform::Rect& rect) const
{
    platform::Context* context = platform::Context::current();
    if (!context)
        return;
    // The transparency backdrop, made once.
    static const platform::Color checkerboard =
        platform::Color::colorWithPatternImage(foundation::checkerboardImageWithSize(4));
    // Saving and restoring the state keeps the clip and the fill colour from affecting what the
    // caller draws next.
    context->saveGState();
    context->setFillColor(checkerboard);
    // Painted before the gradient so that it shows through translucent stops.
    context->fillRect(rect);
    context->clipToRect(rect);
    context->drawLinearGradient(m_nsGradient, {rect.minX(), rect.midY()}, {rect.maxX(), rect.midY()},
                                platform::GradientDrawsBeforeStart | platform::GradientDrawsAfterEnd);
    context->restoreGState();
}

std::shared_ptr<platform::Image> DLGradient::thumbnail() const
{
    return cachedThumbnailDrawnBy([this](platform::Context& context) {
        const platform::Size size = thumbnailSize();
        const platform::Rect bounds(0, 0, size.width, size.height);
        drawPreviewInRect(bounds.insetBy(1, 1));
        context.setStrokeColor(DLStyle::thumbnailFrame());
        context.setLineWidth(1);
        // A line of width 1 centred 1.5 inside the bounds covers the band from 1 to 2, so it lies
        // on whole units along the outer edge of the preview.
        context.strokeRect(bounds.insetBy(1.5, 1.5));
    });
}

// ---------------------------------------------------------------- archive

std::optional<std::vector<std::shared_ptr<DLGradientColor>>> DLGradient::oldGradientColors() const
{
    // No value, as opposed to an empty list, makes encodeWithCoder() leave the key out altogether.
    if (m_mainColors.size() != m_linearitySteps.size() + 1)
        return std::nullopt;
    std::vector<std::shared_ptr<DLGradientColor>> entries;
    if (m_mainColors.size() == 1)
        return entries;
    const Steps sorted = sortedMainColors();
    // Stops land on even indices and midpoints on odd ones, as mainColorsFromOldGradientColors()
    // expects. Three stops and two midpoints give five entries.
    for (std::size_t i = 0; i < m_linearitySteps.size(); ++i) {
        entries.push_back(DLGradientColor::gradientColorWithColor(sorted[i]->color(), sorted[i]->location(), false));
        // The middle entry carries the mix of its neighbours in a colour of no library.
        auto middle = DLGradientColor::gradientColorWithColor(
            DLColor::colorWithName(QStringLiteral("DLGradientMidColor"), mixOf(sorted[i]->color(), sorted[i + 1]->color())),
            gradientLocationForLinearityStepWithIndex(i), true);
        // The entry's location is absolute, while this ratio is the fraction between the two
        // stops. Reading uses the ratio alone, so it must be stored.
        middle->setInterRatio(m_linearitySteps[i]->location());
        entries.push_back(middle);
    }
    entries.push_back(DLGradientColor::gradientColorWithColor(sorted.back()->color(), sorted.back()->location(), false));
    return entries;
}

DLGradient::Steps DLGradient::mainColorsFromOldGradientColors(const std::vector<std::shared_ptr<DLGradientColor>>& entries)
{
    Steps stops;
    // Stops are found by position, so the list must alternate strictly. A null entry is skipped
    // without shifting the ones after it.
    for (std::size_t i = 0; i < entries.size(); i += 2) {
        if (!entries[i])
            continue;
        auto step = DLGradientStep::gradientColorWithColor(entries[i]->color(), entries[i]->location());
        step->setGradient(selfGradient());
        stops.push_back(step);
    }
    return stops;
}

DLGradient::LinearitySteps
DLGradient::linearityStepsFromOldGradientColors(const std::vector<std::shared_ptr<DLGradientColor>>& entries)
{
    LinearitySteps midpoints;
    // Midpoints are found by their flag, not by position; their order in the list becomes their
    // order in the gradient.
    for (const auto& entry : entries)
        if (entry && entry->isMiddleColor())
            midpoints.push_back(DLGradientLinearityStep::linearityStepWithLocation(entry->interRatio(), selfGradient()));
    return midpoints;
}

void DLGradient::encodeWithCoder(platform::KeyedArchiver& coder) const
{
    DLLibraryItem::encodeWithCoder(coder);
    if (const auto entries = oldGradientColors())
        coder.encodeArrayOfObjects(*entries, QStringLiteral("colorSteps"));
}

void DLGradient::initWithCoder(platform::KeyedUnarchiver& coder)
{
    DLLibraryItem::initWithCoder(coder);
    // An archive without the key leaves the lists untouched, which matches what encoding does when
    // the counts disagree.
    if (!coder.containsValueForKey(QStringLiteral("colorSteps")))
        return;
    const auto entries = coder.decodeArrayOfObjectsOfClass<DLGradientColor>(QStringLiteral("colorSteps"));
    // Both lists are made before either is set; setting the stops first defers the rebuild to the
    // midpoints, as in gradientWithName().
    const Steps stops = mainColorsFromOldGradientColors(entries);
    const LinearitySteps midpoints = linearityStepsFromOldGradientColors(entries);
    setMainColors(stops);
    setLinearitySteps(midpoints);
}
