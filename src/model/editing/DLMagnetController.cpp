/*
 * Picks the static magnet that a dragged magnet should snap to and produces the aligned result.
 * The core snap turns attracting magnets and their crossings into entries, sorts indexes over them
 * and walks those until the priority falls below the best found; line crossings stay bare
 * positions until the walk needs them. The winner's result then drives drawing and guide lighting,
 * and only after that goes through the pixel grid. Used flags, compatibility caches and drawing
 * positions live in the static magnets themselves, so each snap overwrites what an earlier one
 * left there.
 */
#include "model/editing/DLMagnetController.h"

#include "model/graphics/DLFrame.h"
#include "platform/Services.h"
#include "model/editing/DLModelViewTransformer.h"
#include "model/editing/DLMagnetHelpers.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

using dlmagnet::kInfinity;

// Returns a reference to the pointer itself, so DLMagnetControllerScope can redirect it by
// assignment. Both statics are built on the first call, which means the pointer is never null
// before a scope touches it.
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

// The type is tested first, so toString is asked only of user info that holds a string; anything
// else counts as untagged.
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
    // The parents let shouldSuppressMagnet find out later that a crossing depends on a line that
    // needs Shift.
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
    // The core marks the winner of its walk, but not a pixel grid that becomes the chosen magnet
    // in its last step; that one gets its flag here.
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
    // Both outputs are reset before the early return, so a null magnet still leaves the caller
    // with null and −∞.
    if (bestStaticMagnet)
        *bestStaticMagnet = nullptr;
    if (distance)
        *distance = -kInfinity;
    if (!magnet)
        return magnet;
    const bool isRectangle = magnet->asRectangle() != nullptr;
    const bool isPoint = magnet->asPoint() != nullptr;

    std::vector<DLStaticMagnetPtr> candidates;
    size_t collected = 0;
    for (const auto& m : staticMagnets) {
        // Counts magnets visited, not magnets accepted, so that the reset loop below resumes
        // exactly where this one stopped. If the limit is reached at index 150, collected is 151.
        ++collected;
        m->setIsUsed(false);
        m->resetCompatibilityCache();
        // A canvas offers one pixel grid for points and one for rectangles.
        if (isPixelGrid(*m) && ((isRectangle && hasTag(*m, u"point")) || (isPoint && hasTag(*m, u"rect"))))
            continue;
        if (m->attracts(*magnet, transformer))
            candidates.push_back(m);
        // The order of staticMagnets matters here: whatever follows the magnet that fills the
        // limit can neither win nor form a crossing, and a pixel grid placed there takes no part
        // in the final rounding.
        if (candidates.size() >= kCandidateLimit)
            break;
    }
    // The magnets past the limit keep their used flag, but their
    // compatibility answers belong to an earlier dragged magnet: the lighting
    // pass below asks them again, and answers kept from every earlier snap
    // made each question a walk through all of them.
    for (size_t i = collected; i < staticMagnets.size(); ++i)
        staticMagnets[i]->resetCompatibilityCache();
    // The crossings of two lines are by far the most numerous (every pair of
    // up to 101 candidates) and almost all lie out of reach, so they stay
    // positions until one could attract: the same geometric test the point
    // magnet starts its own with decides that, and only then is the point
    // made. Every other entry is made as before; the order, the priorities
    // and the tests are those of the magnets made eagerly.
    std::vector<Entry> entries = entriesWithCrossings(candidates);
    // Sorting indexes leaves the entries in the order they were made.
    const std::vector<uint32_t> order = sortedEntries(entries);

    double bestScore = -kInfinity;
    DLStaticMagnetPtr chosen;
    DLStaticMagnetPtr pixelGrid;
    // Looked up in a pass of its own because the walk below may break before it reaches the grid.
    // If several grids were collected, the last in sorted order is kept.
    for (const uint32_t k : order)
        if (entries[k].magnet && isPixelGrid(*entries[k].magnet))
            pixelGrid = entries[k].magnet;

    // Starting at 0 means that an entry with a negative priority ends the walk even when nothing
    // has been chosen yet.
    double bestPriority = 0.0;
    for (const uint32_t k : order) {
        Entry& e = entries[k];
        // Entries come in descending priority, so once a magnet is chosen only those of equal
        // priority can still replace it. With priorities 3, 3 and 2, the second 3 is still
        // compared by distance, while the 2 ends the walk.
        if (bestPriority > e.priority)
            break;
        if (!e.magnet) {
            // Out of reach, or unable to beat the best score even at the
            // nearest dragged point (a score must be greater to win).
            const double nearest = DLStaticMagnetPoint::viewDistanceOfNearestPoint(e.position, *magnet, transformer);
            // The nearest distance gives the highest score this crossing could reach. With
            // priority 4 and nearest 5 that is 39995, so against a best score of 39996 the point
            // is never made. The negated comparison also drops a distance that is not a number.
            if (!(DLStaticMagnetPoint::kPointSnapTolerance > nearest)
                || e.priority * kPriorityWeight - nearest <= bestScore)
                continue;
            // Stored back into the entry, so the drawing pass below reaches this point too.
            e.magnet = crossingPoint(e.position, candidates[e.first], candidates[e.second], e.graphic, e.priority);
        }
        const DLStaticMagnetPtr& m = e.magnet;
        if (shouldSuppressMagnet(*m, usePixelGrid, useGuides, false))
            continue;
        if (!m->attracts(*magnet, transformer))
            continue;
        // At equal priority the nearer magnet wins: priority 3 scores 29996 at distance 4 and
        // 29998 at distance 2.
        const double score = m->priority() * kPriorityWeight - m->viewDistanceFromDynamicMagnet(*magnet, transformer);
        // A tie keeps the earlier entry, and the stable sort places candidates ahead of crossings
        // of the same priority.
        if (score > bestScore) {
            chosen = m;
            bestScore = score;
            bestPriority = m->priority();
        }
    }

    DLDynamicMagnetPtr result = magnet;
    if (chosen) {
        // A null answer leaves the input as the result, although the magnet still counts as
        // chosen.
        if (DLDynamicMagnetPtr aligned = chosen->alignedDynamicMagnet(magnet))
            result = aligned;
        chosen->setIsUsed();
    }

    // Every candidate draws against the point that snapped (a crossing never
    // made is dropped unseen).
    DLDynamicMagnetPtr forDrawing = result;
    if (auto rectangle = std::dynamic_pointer_cast<DLDynamicMagnetRectangle>(result))
        forDrawing = rectangle->alignedMagnetForDrawing();
    for (const Entry& e : entries)
        if (e.magnet)
            e.magnet->setAlignedDynamicMagnetForDrawing(forDrawing);

    // Light every offered guide the result lies on, not only the chosen one.
    for (const auto& m : staticMagnets)
        if (DLNearlyEqual(m->distanceFromDynamicMagnet(*result), 0))
            m->setIsUsed();

    if (pixelGrid) {
        const auto graphic = magnet->graphic();
        // Either condition leaves the decision to the settings alone. With the grid setting on and
        // Control held, the walk above skips the grid, yet a tagged grid or a dragged frame still
        // gets rounded here.
        const bool ignoreKeys = hasTag(*pixelGrid, u"ignoreKeyboardSwitch") ||
                                (graphic && dynamic_cast<const DLFrame*>(graphic.get()));
        if (!shouldSuppressMagnet(*pixelGrid, usePixelGrid, useGuides, ignoreKeys)) {
            // Rounds the winner's result rather than the original magnet, so the snap already made
            // is the starting point.
            if (DLDynamicMagnetPtr rounded = pixelGrid->alignedDynamicMagnet(result))
                result = rounded;
            // A grid chosen here leaves bestScore at −∞, so alignDynamicMagnets does not count it
            // as a snap.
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
        // Starting from −∞ with a strict comparison skips sources that scored nothing, null ones
        // included, and lets the first of equal scores win.
        if (score > best) {
            best = score;
            keptSource = source;
            keptResult = result;
            keptMagnet = chosen;
        }
    }
    if (!keptSource)
        return false;
    // Snapping the later sources clears used flags again, so the kept magnet has to be marked once
    // more at the end.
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
    // Decided from the magnet's own traits, before the parents are consulted. A crossing that does
    // not itself require Shift therefore stays a guide even when a parent does, and then needs
    // both the guides active and Shift held.
    const bool guide = !pixel && !shiftOnly;
    if (dynamic_cast<const DLStaticMagnetLineGridIntersection*>(&magnet)) {
        pixel = pixel || anyParent(magnet, isPixelGrid);
        shiftOnly = shiftOnly || anyParent(magnet, [](const DLStaticMagnet& p) { return p.requiresShift(); });
    }
    if (dynamic_cast<const DLStaticMagnetPoint*>(&magnet))
        shiftOnly = shiftOnly || anyParent(magnet, [](const DLStaticMagnet& p) { return p.requiresShift(); });
    // Shift is a modifier key as well, so magnets that require it are not held back on this path.
    if (ignoreKeyboardSwitch)
        return (pixel && !usePixelGridByDefault) || (guide && !useGuidesByDefault);
    const platform::ModifierState& keys = platform::currentModifierState();
    // The grid acts only when the setting and the key differ: setting on with Control up, or
    // setting off with Control down. The guide test below works the same way with Command.
    if (pixel && usePixelGridByDefault == keys.isControlDown())
        return true;
    if (guide && useGuidesByDefault == keys.isCommandDown())
        return true;
    return shiftOnly && !keys.isShiftDown();
}

std::vector<DLMagnetController::Entry> DLMagnetController::entriesWithCrossings(
    const std::vector<DLStaticMagnetPtr>& candidates)
{
    std::vector<Entry> entries;
    entries.reserve(candidates.size());
    for (const auto& m : candidates)
        entries.push_back(Entry{m, {}, m->priority()});
    appendCrossings(candidates, &entries);
    return entries;
}

std::vector<uint32_t> DLMagnetController::sortedEntries(const std::vector<Entry>& entries)
{
    std::vector<uint32_t> order(entries.size());
    for (uint32_t k = 0; k < order.size(); ++k)
        order[k] = k;
    std::stable_sort(order.begin(), order.end(), [&entries](uint32_t a, uint32_t b) {
        return higherPriority(entries[a].priority, entries[b].priority);
    });
    return order;
}

bool DLMagnetController::higherPriority(double a, double b)
{
    // A strict weak order: priorities that are not numbers form one class
    // after all others (comparing them "equal to everything" would not be an
    // order at all).
    if (std::isnan(a))
        return false;
    return std::isnan(b) || a > b;
}

// The eager counterpart of the snap's own list: every line crossing becomes a point at once,
// however far away. Entries refer to their lines by index, so they must be resolved against the
// same vector that was passed to appendCrossings.
std::vector<DLStaticMagnetPtr> DLMagnetController::intersectionsOfMagnets(const std::vector<DLStaticMagnetPtr>& magnets)
{
    std::vector<Entry> entries;
    appendCrossings(magnets, &entries);
    std::vector<DLStaticMagnetPtr> made;
    made.reserve(entries.size());
    for (const Entry& e : entries)
        made.push_back(e.magnet ? e.magnet
                                : crossingPoint(e.position, magnets[e.first], magnets[e.second], e.graphic, e.priority));
    return made;
}

// Sorts the magnets by kind, then appends crossings line by line and the circle pairs last.
// Magnets of other kinds add nothing. The raw line pointers stay valid because the magnets vector
// keeps their owners alive during the call.
void DLMagnetController::appendCrossings(const std::vector<DLStaticMagnetPtr>& magnets, std::vector<Entry>* entries)
{
    // Lines keep their index among the magnets, so a crossing not made yet
    // names its two lines.
    std::vector<std::pair<size_t, const DLStaticMagnetLine*>> lines;
    std::vector<std::shared_ptr<DLStaticMagnetGrid>> grids;
    std::vector<std::shared_ptr<DLStaticMagnetCircle>> circles;
    std::vector<std::shared_ptr<DLStaticMagnetCross>> crosses;
    for (size_t k = 0; k < magnets.size(); ++k) {
        const auto& m = magnets[k];
        if (auto line = dynamic_cast<const DLStaticMagnetLine*>(m.get()))
            lines.emplace_back(k, line);
        else if (auto grid = std::dynamic_pointer_cast<DLStaticMagnetGrid>(m))
            grids.push_back(grid);
        else if (auto circle = std::dynamic_pointer_cast<DLStaticMagnetCircle>(m))
            circles.push_back(circle);
        else if (auto cross = std::dynamic_pointer_cast<DLStaticMagnetCross>(m))
            crosses.push_back(cross);
    }
    // Copies the priority into the entry, and sorting reads only that copy, so a magnet's priority
    // has to be final before it is added.
    auto add = [entries](const DLStaticMagnetPtr& made) { entries->push_back(Entry{made, {}, made->priority()}); };
    for (size_t i = 0; i < lines.size(); ++i) {
        const auto& [k1, l1] = lines[i];
        const auto& line1 = magnets[k1];
        // Two lines with equal, non-null user info are not crossed with each other; lines without
        // user info are.
        const bool tagged = !l1->userInfo().isNull();
        const auto g1 = l1->graphic();
        for (size_t j = i + 1; j < lines.size(); ++j) {
            const auto& [k2, l2] = lines[j];
            if (tagged && l1->userInfo().isEqual(l2->userInfo()))
                continue;
            platform::Point x;
            if (!l1->intersectionWithMagnetLine(*l2, &x))
                continue;
            Entry crossing;
            crossing.position = x;
            // The sum plus 2 puts a crossing above both of its lines when their priorities are not
            // negative: 3 and 4 give 9. A grid crossing adds just 1, so it ranks below a line
            // crossing of the same parents' priorities.
            crossing.priority = l1->priority() + l2->priority() + 2;
            crossing.first = k1;
            crossing.second = k2;
            // The crossing belongs to a graphic only when both lines share it.
            crossing.graphic = g1 == l2->graphic() ? g1 : nullptr;
            entries->push_back(std::move(crossing));
        }
        for (const auto& grid : grids) {
            // The pixel grid is applied separately at the end of a snap, so it forms no crossings.
            if (isPixelGrid(*grid))
                continue;
            auto lineShared = std::static_pointer_cast<DLStaticMagnetLine>(line1);
            auto crossing = DLStaticMagnetLineGridIntersection::staticMagnetLine(lineShared, grid);
            crossing->setPriority(grid->priority() + l1->priority() + 1);
            crossing->setParents({line1, grid});
            add(crossing);
        }
        for (const auto& circle : circles)
            for (const platform::Point p : circle->intersectionWithMagnetLine(*l1))
                add(crossingPoint(p, line1, circle, nullptr, circle->priority() + l1->priority() + 2));
        // These points arrive already made and keep the priorities the cross gave them.
        for (const auto& cross : crosses)
            for (const auto& point : cross->intersectionsWithMagnetLine(std::static_pointer_cast<DLStaticMagnetLine>(line1)))
                add(point);
    }
    // Starting j after i takes each pair once and never crosses a circle with itself.
    for (size_t i = 0; i < circles.size(); ++i)
        for (size_t j = i + 1; j < circles.size(); ++j)
            for (const platform::Point p : circles[i]->intersectionWithMagnetCircle(*circles[j]))
                add(crossingPoint(p, circles[i], circles[j], nullptr,
                                  circles[i]->priority() + circles[j]->priority() + 2));
}

// Takes the vector by value, so the caller's own order is untouched unless it moves the vector in.
std::vector<DLStaticMagnetPtr> DLMagnetController::sortMagnets(std::vector<DLStaticMagnetPtr> magnets)
{
    std::stable_sort(magnets.begin(), magnets.end(), [](const DLStaticMagnetPtr& a, const DLStaticMagnetPtr& b) {
        return higherPriority(a->priority(), b->priority());
    });
    return magnets;
}

// The initializer saves the current pointer before the body replaces it. Nested scopes must end in
// reverse order, and the controller must outlive its scope, because only its address is kept.
DLMagnetControllerScope::DLMagnetControllerScope(DLMagnetController& controller) : m_previous(installed())
{
    installed() = &controller;
}

DLMagnetControllerScope::~DLMagnetControllerScope()
{
    installed() = m_previous;
}
