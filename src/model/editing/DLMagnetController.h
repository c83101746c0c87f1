#pragma once
// Snapping: aligns a moving (dynamic) magnet to the best attracting static
// magnet. One snap collects the attracting magnets (at most 101), adds their
// crossings, walks them by descending priority (score = priority × 10000 −
// view distance) and applies the pixel grid last, on top of the winner. The
// document's two settings and the modifier keys (read through the platform's
// modifier state) switch magnets off: Control inverts the pixel grid, Command
// the guides, and proportional lines and crosses act only while Shift is held.
//
// Model code reaches the snap through the installed instance, so tests swap
// it with DLMagnetControllerScope as the platform services are swapped; the
// base instance runs the real snap. Everything else is stateless.

#include "model/editing/DLMagnet.h"

#include <cstdint>
#include <vector>

class DLModelViewTransformer;

class DLMagnetController {
public:
    virtual ~DLMagnetController() = default;

    // The installed controller (the base one until something else is installed).
    static DLMagnetController& shared();

    // The entry point of every drag step: the core snap, with the chosen
    // magnet marked used. Answers the aligned magnet, or the input itself
    // when nothing snaps.
    virtual DLDynamicMagnetPtr alignedDynamicMagnet(const DLDynamicMagnetPtr& magnet,
                                                    const std::vector<DLStaticMagnetPtr>& staticMagnets,
                                                    bool usePixelGrid, bool useGuides,
                                                    const DLModelViewTransformer* transformer);

    // The core snap. `distance` receives the best score (−∞ when nothing was
    // chosen), `bestStaticMagnet` the chosen magnet; either may be null.
    static DLDynamicMagnetPtr alignedDynamicMagnet(const DLDynamicMagnetPtr& magnet,
                                                   const std::vector<DLStaticMagnetPtr>& staticMagnets,
                                                   bool usePixelGrid, bool useGuides,
                                                   const DLModelViewTransformer* transformer, double* distance,
                                                   DLStaticMagnetPtr* bestStaticMagnet);

    // Snaps several alternative sources and keeps the best-scoring one. False
    // (and both outputs null) when nothing snaps or either list is empty.
    static bool alignDynamicMagnets(const std::vector<DLDynamicMagnetPtr>& magnets,
                                    const std::vector<DLStaticMagnetPtr>& staticMagnets, bool usePixelGrid,
                                    bool useGuides, const DLModelViewTransformer* transformer,
                                    DLDynamicMagnetPtr* originalMagnet, DLDynamicMagnetPtr* alignedMagnet);

    // Whether the magnet is switched off now. With ignoreKeyboardSwitch the
    // modifier keys play no part and only the two settings count.
    static bool shouldSuppressMagnet(const DLStaticMagnet& magnet, bool usePixelGridByDefault,
                                     bool useGuidesByDefault, bool ignoreKeyboardSwitch = false);

    // New magnets at the crossings of lines with lines, grids, circles and
    // crosses, and of circles with circles, in the order made.
    static std::vector<DLStaticMagnetPtr> intersectionsOfMagnets(const std::vector<DLStaticMagnetPtr>& magnets);

    // Static magnets by descending priority; equal priorities keep their
    // order, and priorities that are not numbers go last.
    static std::vector<DLStaticMagnetPtr> sortMagnets(std::vector<DLStaticMagnetPtr> magnets);

    // Collecting stops as soon as this many magnets attract.
    static constexpr size_t kCandidateLimit = 101;
    static constexpr double kPriorityWeight = 10000.0;

private:
    // One magnet of a snap, or the crossing of two lines (first, second:
    // their indexes in the candidates) not made into a point yet.
    struct Entry {
        DLStaticMagnetPtr magnet;
        platform::Point position;
        double priority = 1;
        size_t first = 0;
        size_t second = 0;
        std::shared_ptr<DLGraphic> graphic;
    };
    // The candidates, then their crossings in the order made.
    static std::vector<Entry> entriesWithCrossings(const std::vector<DLStaticMagnetPtr>& candidates);
    static void appendCrossings(const std::vector<DLStaticMagnetPtr>& magnets, std::vector<Entry>* entries);
    // Indexes of the entries by descending priority, as sortMagnets orders magnets.
    static std::vector<uint32_t> sortedEntries(const std::vector<Entry>& entries);
    static bool higherPriority(double a, double b);
};

// Installs a controller for its lifetime (not owned), then restores the previous one.
class DLMagnetControllerScope {
public:
    explicit DLMagnetControllerScope(DLMagnetController& controller);
    ~DLMagnetControllerScope();
    DLMagnetControllerScope(const DLMagnetControllerScope&) = delete;
    DLMagnetControllerScope& operator=(const DLMagnetControllerScope&) = delete;

private:
    DLMagnetController* m_previous;
};
