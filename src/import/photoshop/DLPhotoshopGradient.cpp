// Photoshop gradients turned into the model's gradient: the geometry for one
// graphic from the style, angle, scale, alignment and offset, and the colour
// and transparency stops merged into one list of colour points whose
// midpoints become linearities, then simplified.

#include "import/photoshop/DLPhotoshopGradient.h"

#include "foundation/DLGeometry.h"
#include "foundation/GradientAdditions.h"
#include "import/DLImportLimits.h"
#include "import/DLImporter.h"
#include "import/photoshop/DLPhotoshopDescriptor.h"
#include "import/photoshop/DLPhotoshopLayer.h"
#include "model/graphics/DLPathGraphic.h"
#include "model/library/DLColor.h"
#include "model/library/DLGradient.h"
#include "model/library/DLLibrary.h"
#include "platform/Assert.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

// A missing descriptor reads like a missing item, so mergedGradientPoints can be given no gradient
// at all and simply gets two empty stop lists.
std::shared_ptr<DLPhotoshopItem> gradientItem(const std::shared_ptr<DLPhotoshopDescriptor>& d, const char* key)
{
    return d ? d->item(QString::fromLatin1(key)) : nullptr;
}

// A number item as writers store it: a unit float, a double or an integer.
double gradientNumber(const std::shared_ptr<DLPhotoshopItem>& item, double fallback = 0)
{
    // The callers here leave the fallback at 0, so a missing angle, offset, location or opacity
    // counts as 0, and so does an item of a type not listed below.
    if (!item)
        return fallback;
    if (item->type() == QLatin1String("UntF"))
        return item->unitFloatValue();
    if (item->type() == QLatin1String("doub"))
        return item->doubleValue();
    if (item->type() == QLatin1String("long") || item->type() == QLatin1String("comp"))
        return double(item->integerValue());
    return fallback;
}

// The descriptors of a list item's entries, at most `limit` of them.
std::vector<std::shared_ptr<DLPhotoshopDescriptor>> gradientStops(const std::shared_ptr<DLPhotoshopItem>& list,
                                                                  const char* what)
{
    std::vector<std::shared_ptr<DLPhotoshopDescriptor>> stops;
    if (!list)
        return stops;
    const std::optional<DLPhotoshopItemList> entries = list->listValue();
    if (!entries)
        return stops;
    // A negative setting would turn into a huge unsigned limit, so it is raised to 0 first, which
    // keeps no stops at all.
    const std::size_t limit = std::size_t(std::max(DLImportLimits::current().maximumGradientStops, 0));
    for (const auto& entry : *entries) {
        // Tested before a stop is added, so a list of exactly `limit` entries logs nothing. Null
        // entries and entries without a descriptor do not count.
        if (stops.size() == limit) {
            platform::logLine(QStringLiteral("gradient has more than %1 %2 stops; the rest are left out")
                                  .arg(limit)
                                  .arg(QString::fromLatin1(what)));
            break;
        }
        if (entry)
            if (auto stop = entry->descriptorValue())
                stops.push_back(std::move(stop));
    }
    return stops;
}

// Location ÷ 4096 and midpoint ÷ 100 of a stop, in single precision.
DLPhotoshopColorPoint gradientStopPoint(const DLPhotoshopDescriptor& stop)
{
    // At this stage `linearity` holds the stop's own midpoint, which belongs to the segment that
    // ends at the stop, not to the one that follows. Location 1024 gives 0.25 and midpoint 50
    // gives 0.5.
    DLPhotoshopColorPoint point = DLPhotoshopLayer::mutableColorPoint();
    point.location = float(gradientNumber(stop.item(QStringLiteral("Lctn")))) / 4096.0f;
    point.linearity = float(gradientNumber(stop.item(QStringLiteral("Mdpn")))) / 100.0f;
    return point;
}

void sortPointsByLocation(DLPhotoshopColorPoints& points)
{
    std::stable_sort(points.begin(), points.end(),
                     [](const DLPhotoshopColorPoint& a, const DLPhotoshopColorPoint& b) { return a.location < b.location; });
}

// colorAtLocation over the points without the one at `skipped` (none: all).
platform::Color colorAtLocationSkipping(double location, const DLPhotoshopColorPoints& points, std::size_t skipped)
{
    // The points must be sorted by location. The range is trimmed when the skipped point is the
    // first or the last, so that points[last - 1] is a point that counts: with three points and
    // `skipped` 2, `last` becomes 2 and a location past the end gets the colour of points[1].
    const std::size_t count = points.size();
    std::size_t first = 0;
    std::size_t last = count;
    if (first == skipped)
        ++first;
    if (last > first && last - 1 == skipped)
        --last;
    if (first >= last)
        return DLPhotoshopLayer::mutableColorPoint().color;
    // `count` stands for "no point before this one", so a location at or before the first kept
    // point gets that point's colour.
    std::size_t previous = count;
    for (std::size_t k = first; k < last; ++k) {
        // Leaving `previous` alone makes the skipped point's two neighbours the ends of one
        // segment.
        if (k == skipped)
            continue;
        if (DLLessThanOrNearlyEqual(location, double(points[k].location))) {
            if (previous == count)
                return points[k].color;
            const DLPhotoshopColorPoint& a = points[previous];
            const DLPhotoshopColorPoint& b = points[k];
            // The segment is split at its linearity and the location is looked up in one half.
            // With ends at 0 and 1, linearity 0.5 and location 0.25, `middle` is at 0.5 and the
            // fraction within the first half is 0.25 / 0.5 = 0.5, so the colour is a quarter of
            // the way from a to b.
            const DLPhotoshopColorPoint middle = DLPhotoshopLayer::pointByInterpolatingPoint1(a, b, a.linearity);
            const bool firstHalf = double(middle.location) > location;
            const DLPhotoshopColorPoint& from = firstHalf ? a : middle;
            const DLPhotoshopColorPoint& to = firstHalf ? middle : b;
            const double span = double(to.location) - double(from.location);
            // A segment of no length (a midpoint on its end stop) has the end's colour.
            if (span == 0 || !std::isfinite(span))
                return to.color;
            return DLPhotoshopLayer::pointByInterpolatingPoint1(from, to, (location - double(from.location)) / span)
                .color;
        }
        previous = k;
    }
    return points[last - 1].color;
}

} // namespace

// The ray from the centre leaves through the top or bottom edge or through a side. The horizontal
// edge is tried first; if the line y = t·x + b meets it outside the rectangle's width, a side is
// used. For a 200 × 100 rectangle at the origin, 45 degrees gives (150, 100); 10 degrees would
// meet the top at about x = 384, so the result is about (200, 67.6).
platform::Point DLPhotoshopGradientEdgePoint(const platform::Rect& rect, double angle)
{
    const double x = rect.origin.x;
    const double y = rect.origin.y;
    const double w = rect.size.width;
    const double h = rect.size.height;
    const double cx = x + w / 2;
    const double cy = y + h / 2;
    // Upright directions are answered first, because a vertical line has no slope to work with.
    if (DLNearlyEqual(angle, 90))
        return {cx, y + h};
    if (DLNearlyEqual(angle, 270))
        return {cx, y};
    const double t = std::tan(angle * std::numbers::pi / 180);
    const double b = cy - cx * t;
    // At 180 both edges qualify; the lower one wins.
    const double horizontalEdge = DLLessThanOrNearlyEqual(180, angle) ? y : y + h;
    // At 0 degrees t is 0 and the division gives an infinity or, for a height of 0, NaN; neither
    // passes the next test, so the side edge is used.
    const double xE = (horizontalEdge - b) / t;
    if (x <= xE && xE <= x + w)
        return {xE, horizontalEdge};
    const double verticalEdge = DLLessThanOrNearlyEqual(90, angle) && DLLessThanOrNearlyEqual(angle, 270) ? x : x + w;
    return {verticalEdge, cy + t * (verticalEdge - cx)};
}

// Turns a percentage into a factor, 150 into 1.5, by which parseGradient multiplies the half
// length or the radius. Without the item or the descriptor the size is unchanged.
double DLPhotoshopLayer::scaleForEffectDescriptor(const std::shared_ptr<DLPhotoshopDescriptor>& descriptor)
{
    const auto item = gradientItem(descriptor, "Scl ");
    if (!item)
        return 1;
    return item->unitFloatValue() / 100;
}

DLPhotoshopColorPoint DLPhotoshopLayer::mutableColorPoint()
{
    return DLPhotoshopColorPoint{};
}

// Alpha counts like the colour parts, so simplifyGradientPoints also sees a change of transparency
// alone. The tolerance absorbs rounding in computed colours.
bool DLPhotoshopLayer::isEqualColor(const platform::Color& a, const platform::Color& b)
{
    return DLNearlyEqual(a.redComponent(), b.redComponent()) && DLNearlyEqual(a.greenComponent(), b.greenComponent())
        && DLNearlyEqual(a.blueComponent(), b.blueComponent()) && DLNearlyEqual(a.alphaComponent(), b.alphaComponent());
}

DLPhotoshopColorPoint DLPhotoshopLayer::pointByInterpolatingPoint1(const DLPhotoshopColorPoint& point1,
                                                                   const DLPhotoshopColorPoint& point2, double fraction)
{
    // Location and colour move by the same fraction: between 0.2 and 0.6, fraction 0.25 gives 0.3
    // and a quarter of the colour change. The new point has the default linearity, not one taken
    // from either end.
    DLPhotoshopColorPoint point = mutableColorPoint();
    point.location = float(double(point1.location) + (double(point2.location) - double(point1.location)) * fraction);
    point.color = foundation::interpolatedColorForColor1(point1.color, point2.color, fraction);
    return point;
}

// No index equals points.size(), so no point is left out. The points must be sorted by location.
platform::Color DLPhotoshopLayer::colorAtLocation(double location, const DLPhotoshopColorPoints& points)
{
    return colorAtLocationSkipping(location, points, points.size());
}

// Each segment gains one point, so n points become 2n − 1. A segment's midpoint is that of its
// later stop, so the first stop's own midpoint places nothing. Black at 0 and white at 1 with
// midpoint 0.25 gain an even grey at 0.25.
DLPhotoshopColorPoints DLPhotoshopLayer::pointsByAddingLinearitiesAsPointsFor(const DLPhotoshopColorPoints& points)
{
    DLPhotoshopColorPoints result = points;
    const std::size_t count = points.size();
    for (std::size_t k = 1; k < count; ++k) {
        const DLPhotoshopColorPoint a = result[k - 1];
        const DLPhotoshopColorPoint b = result[k];
        const double midpoint = b.linearity;
        result[k].linearity = 0.5f;
        DLPhotoshopColorPoint added = mutableColorPoint();
        added.location = float(double(a.location) + (double(b.location) - double(a.location)) * midpoint);
        // The even mix of the segment: the original points come first in
        // `result` and are sorted, so the points added so far never take part.
        added.color = colorAtLocation((double(a.location) + double(b.location)) / 2, result);
        result.push_back(added);
    }
    // Sorted only after the loop, because sorting earlier would shift the indices by which the
    // loop finds the original neighbours.
    sortPointsByLocation(result);
    return result;
}

DLPhotoshopColorPoints DLPhotoshopLayer::transparencyStopsOfGradient(const std::shared_ptr<DLPhotoshopDescriptor>& gradient)
{
    DLPhotoshopColorPoints transparencies;
    for (const auto& stop : gradientStops(gradientItem(gradient, "Trns"), "transparency")) {
        DLPhotoshopColorPoint point = gradientStopPoint(*stop);
        // Only the alpha of these points is used when the lists are merged. Opacity 40 gives 0.4.
        point.color = platform::Color::colorWithRed(0, 0, 0, gradientNumber(stop->item(QStringLiteral("Opct"))) / 100);
        transparencies.push_back(point);
    }
    return transparencies;
}

DLPhotoshopColorPoints DLPhotoshopLayer::colorStopsOfGradient(const std::shared_ptr<DLPhotoshopDescriptor>& gradient)
{
    DLPhotoshopColorPoints colors;
    for (const auto& stop : gradientStops(gradientItem(gradient, "Clrs"), "colour")) {
        DLPhotoshopColorPoint point = gradientStopPoint(*stop);
        // A stop of the foreground or background colour, or of a colour
        // model we do not read, has no colour of its own: black.
        std::optional<platform::Color> color;
        if (const auto item = stop->item(QStringLiteral("Clr ")))
            if (const auto descriptor = item->descriptorValue())
                color = descriptor->color();
        if (color)
            point.color = *color;
        // The stop is kept even without a colour, since its location and midpoint still shape the
        // segments beside it.
        colors.push_back(point);
    }
    return colors;
}

// Midpoints first become ordinary points in each list, so merging needs only colour lookups. The
// merged points start with linearity 0.5, and simplifyGradientPoints later turns suitable points
// back into linearities.
DLPhotoshopColorPoints DLPhotoshopLayer::mergedGradientPoints(const std::shared_ptr<DLPhotoshopDescriptor>& gradient,
                                                              bool reversed, bool reflected)
{
    const DLPhotoshopColorPoints transparencies = transparencyStopsOfGradient(gradient);
    const DLPhotoshopColorPoints colors = colorStopsOfGradient(gradient);
    const DLPhotoshopColorPoints T = pointsByAddingLinearitiesAsPointsFor(transparencies);
    const DLPhotoshopColorPoints K = pointsByAddingLinearitiesAsPointsFor(colors);

    // Both lists walked in step; each location taken from either gets a point
    // of the colour list's colour and the transparency list's alpha (opaque
    // without transparency stops, black without colour stops).
    DLPhotoshopColorPoints merged;
    merged.reserve(T.size() + K.size());
    std::size_t t = 0;
    std::size_t k = 0;
    while (t < T.size() || k < K.size()) {
        float location;
        // On a tie the colour list goes first and the transparency point follows with the same
        // location and colour, a duplicate that simplifyGradientPoints can remove. The size tests
        // come before the reads, so neither list is read past its end.
        if (k < K.size() && (t == T.size() || K[k].location <= T[t].location))
            location = K[k++].location;
        else
            location = T[t++].location;
        DLPhotoshopColorPoint point = mutableColorPoint();
        point.location = location;
        const platform::Color color = K.empty() ? point.color : colorAtLocation(location, K);
        const double alpha = T.empty() ? 1.0 : colorAtLocation(location, T).alphaComponent();
        point.color = color.colorWithAlphaComponent(alpha);
        merged.push_back(point);
    }

    // Reversing comes before simplifying, while the linearities are still 0.5, so only locations
    // need mirroring: 0.25 becomes 0.75. The order is then descending and must be sorted again.
    if (reversed) {
        for (auto& point : merged)
            point.location = 1.0f - point.location;
        sortPointsByLocation(merged);
    }
    // The start goes to the middle and the end to both sides: 0 gives 0.5 twice, 0.5 gives 0.25
    // and 0.75, and 1 gives 0 and 1. This follows the reversal, so a reversed reflected gradient
    // has its end colour in the middle.
    if (reflected) {
        DLPhotoshopColorPoints both;
        both.reserve(merged.size() * 2);
        for (const auto& point : merged) {
            DLPhotoshopColorPoint before = point;
            DLPhotoshopColorPoint after = point;
            before.location = 0.5f - point.location / 2.0f;
            after.location = 0.5f + point.location / 2.0f;
            both.push_back(before);
            both.push_back(after);
        }
        merged = std::move(both);
        sortPointsByLocation(merged);
    }
    return merged;
}

// Works in place on a sorted list and never takes it below two points; lists of one or two stay as
// they are. Opaque black to white with midpoints of 50 arrives as points at 0, 0, 0.5, 0.5, 1 and
// 1 and ends as 0 and 1.
void DLPhotoshopLayer::simplifyGradientPoints(DLPhotoshopColorPoints& points)
{
    bool changed = true;
    // A removal can make an earlier point unneeded, so passes repeat until one removes nothing.
    // Each repeat has cost a point, so the loop ends.
    while (changed && !points.empty()) {
        changed = false;
        std::size_t i = 0;
        while (points.size() >= 3 && i < points.size()) {
            const double location = points[i].location;
            // A point whose colour the others give anyway is not needed.
            if (isEqualColor(colorAtLocation(location, points), colorAtLocationSkipping(location, points, i))) {
                // `i` is not advanced after an erase, since the next point has moved into its
                // place.
                points.erase(points.begin() + std::ptrdiff_t(i));
                changed = true;
                continue;
            }
            // A point halfway in colour between straight neighbours becomes the
            // linearity of the segment before it.
            if (i > 0 && i + 1 < points.size()) {
                DLPhotoshopColorPoint& previous = points[i - 1];
                const DLPhotoshopColorPoint& next = points[i + 1];
                // Both segments must still be straight, because one linearity cannot also hold a
                // bend that either of them already has. Black at 0, an even grey at 0.25 and white
                // at 1 become black with linearity 0.25 and white.
                if (DLNearlyEqual(previous.linearity, 0.5) && DLNearlyEqual(points[i].linearity, 0.5)
                    && isEqualColor(points[i].color,
                                    foundation::interpolatedColorForColor1(previous.color, next.color, 0.5))) {
                    const double span = double(next.location) - double(previous.location);
                    previous.linearity =
                        span == 0 ? 0.5f : float((double(points[i].location) - double(previous.location)) / span);
                    points.erase(points.begin() + std::ptrdiff_t(i));
                    changed = true;
                    continue;
                }
            }
            ++i;
        }
    }
}

DLPhotoshopParsedGradient DLPhotoshopLayer::parseGradient(const std::shared_ptr<DLPhotoshopDescriptor>& descriptor,
                                                          const platform::Rect& graphicRect,
                                                          platform::Size canvasSize) const
{
    DLPhotoshopParsedGradient result;
    const auto alignItem = gradientItem(descriptor, "Algn");
    // A missing alignment flag means aligned, while a missing reverse flag means not reversed.
    const bool aligned = !alignItem || alignItem->booleanValue();
    const double readAngle = gradientNumber(gradientItem(descriptor, "Angl"));
    // Brings the angle into the range DLPhotoshopGradientEdgePoint expects: −90 gives −90 − 360 ×
    // (−1) = 270, and 450 gives 90.
    const double angle = readAngle - 360 * std::floor(readAngle / 360);
    QString style;
    if (const auto typeItem = gradientItem(descriptor, "Type"))
        style = typeItem->enumValue().value_or(QString());
    const double scale = scaleForEffectDescriptor(descriptor);
    const auto reverseItem = gradientItem(descriptor, "Rvrs");
    const bool reversed = reverseItem && reverseItem->booleanValue();
    double horizontalOffset = 0;
    double verticalOffset = 0;
    if (const auto offsetItem = gradientItem(descriptor, "Ofst"))
        if (const auto offset = offsetItem->descriptorValue()) {
            horizontalOffset = gradientNumber(offset->item(QStringLiteral("Hrzn")));
            verticalOffset = gradientNumber(offset->item(QStringLiteral("Vrtc")));
        }

    const double gw = graphicRect.size.width;
    const double gh = graphicRect.size.height;
    const double cw = canvasSize.width;
    const double ch = canvasSize.height;
    if (style == QLatin1String("Lnr ") || style == QLatin1String("Rflc")) {
        // The origin is the graphic's centre and y points up, whereas the layer's `dimensions`
        // count down from the top. Unaligned, the rectangle is the whole canvas seen from there:
        // with an 800 × 600 canvas, a 200 × 100 graphic, left 100 and bottom 400, it starts at
        // (−200, −250).
        const platform::Rect rect = aligned ? platform::Rect(-gw / 2, -gh / 2, gw, gh)
                                            : platform::Rect(-gw / 2 - double(dimensions.left),
                                                             double(dimensions.bottom) - gh / 2 - ch, cw, ch);
        const platform::Point centre{rect.midX(), rect.midY()};
        const platform::Point edge = DLPhotoshopGradientEdgePoint(rect, angle);
        // The line runs the same distance both ways from the centre, so the scale stretches it
        // evenly. An aligned 200 × 100 graphic at 90 degrees and scale 1.5 gets a line from (0,
        // −75) to (0, 75).
        const double dx = scale * (edge.x - centre.x);
        const double dy = scale * (edge.y - centre.y);
        result.fillGradientType = 2;
        result.fillGradientStartCenter = {centre.x - dx, centre.y - dy};
        result.fillGradientEndCenter = {centre.x + dx, centre.y + dy};
        result.fillGradientEndRadius = 0;
        result.fillGradientAngle = readAngle;
    } else if (style == QLatin1String("Rdl ") || style == QLatin1String("Angl") || style == QLatin1String("Dmnd")) {
        const platform::Rect rect = aligned ? platform::Rect(0, 0, gw, gh) : platform::Rect(0, 0, cw, ch);
        const platform::Point centre = aligned ? platform::Point{0, 0} : platform::Point{cw / 2, ch / 2};
        const platform::Point edge = DLPhotoshopGradientEdgePoint(rect, angle);
        result.fillGradientType = 1;
        result.fillGradientStartCenter = centre;
        result.fillGradientEndCenter = centre;
        // Only the distance from the rectangle's centre to its edge counts here, not where the
        // rectangle lies. An aligned 200 × 100 graphic at 0 degrees and scale 1 gets a radius of
        // 100.
        result.fillGradientEndRadius = scale * std::hypot(edge.x - rect.midX(), edge.y - rect.midY());
        result.fillGradientAngle = 0;
    }
    const double offsetWidth = aligned ? gw : cw;
    const double offsetHeight = aligned ? gh : ch;
    // Offsets are percentages of the graphic or canvas size, and the vertical one is negated
    // because y points up here. Offsets of 10 and 20 on an aligned 200 × 100 graphic shift both
    // centres by (20, −20), so length and direction stay.
    const platform::Point shift{horizontalOffset * offsetWidth / 100, -(verticalOffset * offsetHeight / 100)};
    for (platform::Point* centre : {&result.fillGradientStartCenter, &result.fillGradientEndCenter}) {
        centre->x += shift.x;
        centre->y += shift.y;
    }
    // Outside numbers must not reach the model as infinities or NaN.
    for (double* value : {&result.fillGradientStartCenter.x, &result.fillGradientStartCenter.y,
                          &result.fillGradientEndCenter.x, &result.fillGradientEndCenter.y,
                          &result.fillGradientEndRadius, &result.fillGradientAngle})
        if (!std::isfinite(*value))
            *value = 0;

    std::shared_ptr<DLPhotoshopDescriptor> gradient;
    if (const auto gradientEntry = gradientItem(descriptor, "Grad"))
        gradient = gradientEntry->descriptorValue();
    if (gradient)
        if (const auto nameItem = gradient->item(QStringLiteral("Nm  ")))
            result.gradientName = nameItem->textValue().value_or(QString());
    // A reflected gradient has the geometry of a linear one; the mirroring is in its points alone.
    result.points = mergedGradientPoints(gradient, reversed, style == QLatin1String("Rflc"));
    simplifyGradientPoints(result.points);
    return result;
}

void DLPhotoshopLayer::setGradientForPathGraphic(const std::shared_ptr<DLPhotoshopDescriptor>& descriptor,
                                                 const std::shared_ptr<DLPathGraphic>& graphic, bool isOverlay,
                                                 const std::shared_ptr<DLLibrary>& library)
{
    if (!descriptor || !graphic)
        return;
    DLPhotoshopParsedGradient parsed = parseGradient(descriptor, graphic->rectInShapeSpace(), documentSize());
    // Nothing has been set on the graphic yet, so without stops it keeps the fill it had.
    if (parsed.points.empty())
        return;
    // One stop is a gradient of one colour: the model's gradients have two at least.
    if (parsed.points.size() == 1) {
        DLPhotoshopColorPoint start = parsed.points.front();
        DLPhotoshopColorPoint end = start;
        start.location = 0;
        end.location = 1;
        parsed.points = {start, end};
    }
    graphic->setFillGradientType(parsed.fillGradientType);
    graphic->setFillGradientAngle(parsed.fillGradientAngle);
    graphic->setFillGradientStartRadius(parsed.fillGradientStartRadius);
    graphic->setFillGradientEndRadius(parsed.fillGradientEndRadius);
    graphic->setFillGradientStartCenter(parsed.fillGradientStartCenter);
    graphic->setFillGradientEndCenter(parsed.fillGradientEndCenter);

    const platform::Value fillOpacity = additionalInformation.value(QStringLiteral("iOpa"));
    std::vector<std::shared_ptr<DLLibraryItem>> colors;
    std::vector<double> locations;
    for (const DLPhotoshopColorPoint& point : parsed.points) {
        platform::Color color = point.color;
        // The fill opacity scales the alpha of each stop, for example 0.8 × 0.5 = 0.4; overlays
        // and layers without the entry keep theirs.
        if (!isOverlay && !fillOpacity.isNull())
            color = color.colorWithAlphaComponent(color.alphaComponent() * fillOpacity.toDouble());
        colors.push_back(importedItem(DLColor::colorWithName(QString(), color), library));
        locations.push_back(double(point.location));
    }
    // The midpoints are set before the gradient meets the library, so they
    // take part in finding an equivalent one and an existing gradient is
    // never changed.
    auto gradient = DLGradient::gradientWithName(parsed.gradientName, colors, locations, nullptr);
    DLGradient::LinearitySteps steps;
    // One step per segment, so the last point's linearity is not used. With at least two points by
    // now, there is at least one step.
    for (std::size_t i = 0; i + 1 < parsed.points.size(); ++i)
        steps.push_back(DLGradientLinearityStep::linearityStepWithLocation(double(parsed.points[i].linearity), gradient));
    gradient->setLinearitySteps(steps);
    gradient->setLibrary(library);
    graphic->setFill(importedItem(gradient, library));
}
