#pragma once
// Snapping: aligns a moving (dynamic) magnet to the best attracting static
// magnet. Model code reaches it through the installed instance, so tests (and
// the snapping engine, once it exists) swap it with DLMagnetControllerScope as
// the platform services are swapped. The base instance snaps nothing: it
// answers the input unchanged.

#include "render/DLMagnet.h"

#include <vector>

class DLModelViewTransformer;

class DLMagnetController {
public:
    virtual ~DLMagnetController() = default;

    // The installed controller (the base one until something else is installed).
    static DLMagnetController& shared();

    // The dynamic magnet aligned to the best attracting static magnet, or the
    // input itself when nothing attracts it.
    virtual DLDynamicMagnetPtr alignedDynamicMagnet(const DLDynamicMagnetPtr& magnet,
                                                    const std::vector<DLStaticMagnetPtr>& staticMagnets,
                                                    bool usePixelGrid, bool useGuides,
                                                    const DLModelViewTransformer* transformer);

    // Static magnets by descending priority; equal priorities keep their order.
    static std::vector<DLStaticMagnetPtr> sortMagnets(std::vector<DLStaticMagnetPtr> magnets);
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
