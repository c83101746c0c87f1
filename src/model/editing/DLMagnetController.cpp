#include "model/editing/DLMagnetController.h"

#include "model/graphics/DLFrame.h"
#include "platform/Services.h"
#include "model/editing/DLModelViewTransformer.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

constexpr double kInfinity = std::numeric_limits<double>::infinity();

DLMagnetController*& installed()
{
    static DLMagnetController base;
    static DLMagnetController* current = &base;
    return current;
}

bool isPixelGrid(const DLStaticMagnet& magnet)
{
    return dynamic_cast<const DLStaticMagnetSharpeningGrid*>(&magnet) != nullptr;
}

bool hasTag(const DLStaticMagnet& magnet, const char16_t* tag)
{
    return magnet.userInfo().type() == platform::Value::Type::String && magnet.userInfo().toString() == tag;
}

template <class Pred>
bool anyParent(const DLStaticMagnet& magnet, Pred pred)
{
    return std::any_of(magnet.parents().begin(), magnet.parents().end(),
                       [&](const DLStaticMagnetPtr& parent) { return pred(*parent); });
}

// A point magnet at a crossing, derived from the two magnets.
DLStaticMagnetPtr crossingPoint(platform::Point position, const DLStaticMagnetPtr& a, const DLStaticMagnetPtr& b,
                                const std::shared_ptr<DLGraphic>& graphic, double priority)
{
    auto point = DLStaticMagnetPoint::staticMagnetPointWithPosition(position, graphic, platform::Value());
    point->setPriority(priority);
    point->setParents({a, b});
    return point;
}

} // namespace

DLMagnetController& DLMagnetController::shared()
{
    return *installed();
}

DLDynamicMagnetPtr DLMagnetController::alignedDynamicMagnet(const DLDynamicMagnetPtr& magnet,
                                                            const std::vector<DLStaticMagnetPtr>& staticMagnets,
                                                            bool usePixelGrid, bool useGuides,
                                                            const DLModelViewTransformer* transformer)
{
    DLStaticMagnetPtr best;
    DLDynamicMagnetPtr aligned =
        alignedDynamicMagnet(magnet, staticMagnets, usePixelGrid, useGuides, transformer, nullptr, &best);
    if (best)
        best->setIsUsed(true);
    return aligned;
}

DLDynamicMagnetPtr DLMagnetController::alignedDynamicMagnet(const DLDynamicMagnetPtr& magnet,
                                                            const std::vector<DLStaticMagnetPtr>& staticMagnets,
                                                            bool usePixelGrid, bool useGuides,
                                                            const DLModelViewTransformer* transformer,
                                                            double* distance, DLStaticMagnetPtr* bestStaticMagnet)
{
    if (bestStaticMagnet)
        *bestStaticMagnet = nullptr;
    if (distance)
        *distance = -kInfinity;
    if (!magnet)
        return magnet;
    const bool isRectangle = dynamic_cast<const DLDynamicMagnetRectangle*>(magnet.get()) != nullptr;
    const bool isPoint = dynamic_cast<const DLDynamicMagnetPoint*>(magnet.get()) != nullptr;

    std::vector<DLStaticMagnetPtr> candidates;
    for (const auto& m : staticMagnets) {
        m->setIsUsed(false);
        m->resetCompatibilityCache();
        // A canvas offers one pixel grid for points and one for rectangles.
        if (isPixelGrid(*m) && ((isRectangle && hasTag(*m, u"point")) || (isPoint && hasTag(*m, u"rect"))))
            continue;
        if (m->attracts(*magnet, transformer))
            candidates.push_back(m);
        if (candidates.size() >= kCandidateLimit)
            break;
    }
    const auto crossings = intersectionsOfMagnets(candidates);
    candidates.insert(candidates.end(), crossings.begin(), crossings.end());
    const std::vector<DLStaticMagnetPtr> sorted = sortMagnets(std::move(candidates));

    double bestScore = -kInfinity;
    DLStaticMagnetPtr chosen;
    DLStaticMagnetPtr pixelGrid;
    for (const auto& m : sorted)
        if (isPixelGrid(*m))
            pixelGrid = m;

    double bestPriority = 0.0;
    for (const auto& m : sorted) {
        if (bestPriority > m->priority())
            break;
        if (shouldSuppressMagnet(*m, usePixelGrid, useGuides, false))
            continue;
        if (!m->attracts(*magnet, transformer))
            continue;
        const double score = m->priority() * kPriorityWeight - m->viewDistanceFromDynamicMagnet(*magnet, transformer);
        if (score > bestScore) {
            chosen = m;
            bestScore = score;
            bestPriority = m->priority();
        }
    }

    DLDynamicMagnetPtr result = magnet;
    if (chosen) {
        if (DLDynamicMagnetPtr aligned = chosen->alignedDynamicMagnet(magnet))
            result = aligned;
        chosen->setIsUsed();
    }

    // Every candidate draws against the point that snapped.
    DLDynamicMagnetPtr forDrawing = result;
    if (auto rectangle = std::dynamic_pointer_cast<DLDynamicMagnetRectangle>(result))
        forDrawing = rectangle->alignedMagnetForDrawing();
    for (const auto& m : sorted)
        m->setAlignedDynamicMagnetForDrawing(forDrawing);

    // Light every offered guide the result lies on, not only the chosen one.
    for (const auto& m : staticMagnets)
        if (DLNearlyEqual(m->distanceFromDynamicMagnet(*result), 0))
            m->setIsUsed();

    if (pixelGrid) {
        const auto graphic = magnet->graphic();
        const bool ignoreKeys = hasTag(*pixelGrid, u"ignoreKeyboardSwitch") ||
                                (graphic && dynamic_cast<const DLFrame*>(graphic.get()));
        if (!shouldSuppressMagnet(*pixelGrid, usePixelGrid, useGuides, ignoreKeys)) {
            if (DLDynamicMagnetPtr rounded = pixelGrid->alignedDynamicMagnet(result))
                result = rounded;
            if (!chosen)
                chosen = pixelGrid;
        }
    }

    if (distance)
        *distance = bestScore;
    if (bestStaticMagnet)
        *bestStaticMagnet = chosen;
    return result;
}

bool DLMagnetController::alignDynamicMagnets(const std::vector<DLDynamicMagnetPtr>& magnets,
                                             const std::vector<DLStaticMagnetPtr>& staticMagnets,
                                             bool usePixelGrid, bool useGuides,
                                             const DLModelViewTransformer* transformer,
                                             DLDynamicMagnetPtr* originalMagnet, DLDynamicMagnetPtr* alignedMagnet)
{
    if (originalMagnet)
        *originalMagnet = nullptr;
    if (alignedMagnet)
        *alignedMagnet = nullptr;
    if (magnets.empty() || staticMagnets.empty())
        return false;
    double best = -kInfinity;
    DLDynamicMagnetPtr keptSource, keptResult;
    DLStaticMagnetPtr keptMagnet;
    for (const auto& source : magnets) {
        double score = -kInfinity;
        DLStaticMagnetPtr chosen;
        DLDynamicMagnetPtr result =
            alignedDynamicMagnet(source, staticMagnets, usePixelGrid, useGuides, transformer, &score, &chosen);
        if (score > best) {
            best = score;
            keptSource = source;
            keptResult = result;
            keptMagnet = chosen;
        }
    }
    if (!keptSource)
        return false;
    if (keptMagnet)
        keptMagnet->setIsUsed(true);
    if (originalMagnet)
        *originalMagnet = keptSource;
    if (alignedMagnet)
        *alignedMagnet = keptResult;
    return true;
}

bool DLMagnetController::shouldSuppressMagnet(const DLStaticMagnet& magnet, bool usePixelGridByDefault,
                                              bool useGuidesByDefault, bool ignoreKeyboardSwitch)
{
    bool pixel = isPixelGrid(magnet);
    bool shiftOnly = magnet.requiresShift();
    const bool guide = !pixel && !shiftOnly;
    if (dynamic_cast<const DLStaticMagnetLineGridIntersection*>(&magnet)) {
        pixel = pixel || anyParent(magnet, isPixelGrid);
        shiftOnly = shiftOnly || anyParent(magnet, [](const DLStaticMagnet& p) { return p.requiresShift(); });
    }
    if (dynamic_cast<const DLStaticMagnetPoint*>(&magnet))
        shiftOnly = shiftOnly || anyParent(magnet, [](const DLStaticMagnet& p) { return p.requiresShift(); });
    if (ignoreKeyboardSwitch)
        return (pixel && !usePixelGridByDefault) || (guide && !useGuidesByDefault);
    const platform::ModifierState& keys = platform::currentModifierState();
    if (pixel && usePixelGridByDefault == keys.isControlDown())
        return true;
    if (guide && useGuidesByDefault == keys.isCommandDown())
        return true;
    return shiftOnly && !keys.isShiftDown();
}

std::vector<DLStaticMagnetPtr> DLMagnetController::intersectionsOfMagnets(const std::vector<DLStaticMagnetPtr>& magnets)
{
    std::vector<std::shared_ptr<DLStaticMagnetLine>> lines;
    std::vector<std::shared_ptr<DLStaticMagnetGrid>> grids;
    std::vector<std::shared_ptr<DLStaticMagnetCircle>> circles;
    std::vector<std::shared_ptr<DLStaticMagnetCross>> crosses;
    for (const auto& m : magnets) {
        if (auto line = std::dynamic_pointer_cast<DLStaticMagnetLine>(m))
            lines.push_back(line);
        else if (auto grid = std::dynamic_pointer_cast<DLStaticMagnetGrid>(m))
            grids.push_back(grid);
        else if (auto circle = std::dynamic_pointer_cast<DLStaticMagnetCircle>(m))
            circles.push_back(circle);
        else if (auto cross = std::dynamic_pointer_cast<DLStaticMagnetCross>(m))
            crosses.push_back(cross);
    }
    std::vector<DLStaticMagnetPtr> made;
    for (size_t i = 0; i < lines.size(); ++i) {
        const auto& l1 = lines[i];
        for (size_t j = i + 1; j < lines.size(); ++j) {
            const auto& l2 = lines[j];
            if (!l1->userInfo().isNull() && l1->userInfo().isEqual(l2->userInfo()))
                continue;
            platform::Point x;
            if (!l1->intersectionWithMagnetLine(*l2, &x))
                continue;
            const auto g1 = l1->graphic();
            made.push_back(crossingPoint(x, l1, l2, g1 == l2->graphic() ? g1 : nullptr,
                                         l1->priority() + l2->priority() + 2));
        }
        for (const auto& grid : grids) {
            if (isPixelGrid(*grid))
                continue;
            auto crossing = DLStaticMagnetLineGridIntersection::staticMagnetLine(l1, grid);
            crossing->setPriority(grid->priority() + l1->priority() + 1);
            crossing->setParents({l1, grid});
            made.push_back(crossing);
        }
        for (const auto& circle : circles)
            for (const platform::Point p : circle->intersectionWithMagnetLine(*l1))
                made.push_back(crossingPoint(p, l1, circle, nullptr, circle->priority() + l1->priority() + 2));
        for (const auto& cross : crosses) {
            const auto points = cross->intersectionsWithMagnetLine(l1);
            made.insert(made.end(), points.begin(), points.end());
        }
    }
    for (size_t i = 0; i < circles.size(); ++i)
        for (size_t j = i + 1; j < circles.size(); ++j)
            for (const platform::Point p : circles[i]->intersectionWithMagnetCircle(*circles[j]))
                made.push_back(crossingPoint(p, circles[i], circles[j], nullptr,
                                             circles[i]->priority() + circles[j]->priority() + 2));
    return made;
}

std::vector<DLStaticMagnetPtr> DLMagnetController::sortMagnets(std::vector<DLStaticMagnetPtr> magnets)
{
    // A stable sort on a strict weak order: priorities that are not numbers
    // form one class after all others (comparing them "equal to everything"
    // would not be an order at all).
    std::stable_sort(magnets.begin(), magnets.end(), [](const DLStaticMagnetPtr& a, const DLStaticMagnetPtr& b) {
        const double pa = a->priority(), pb = b->priority();
        if (std::isnan(pa))
            return false;
        return std::isnan(pb) || pa > pb;
    });
    return magnets;
}

DLMagnetControllerScope::DLMagnetControllerScope(DLMagnetController& controller) : m_previous(installed())
{
    installed() = &controller;
}

DLMagnetControllerScope::~DLMagnetControllerScope()
{
    installed() = m_previous;
}
