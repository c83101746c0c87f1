/*
 * Holds the one pointer to the controller in use, which scopes swap and put back; the base
 * controller returns its input, so nothing snaps until another is installed.
 */
#include "render/DLMagnetController.h"

#include <algorithm>

namespace {

// Returns a reference to the pointer itself, so that a scope can assign through it.
DLMagnetController*& installed()
{
    static DLMagnetController base;
    static DLMagnetController* current = &base;
    return current;
}

} // namespace

DLMagnetController& DLMagnetController::shared()
{
    return *installed();
}

DLDynamicMagnetPtr DLMagnetController::alignedDynamicMagnet(const DLDynamicMagnetPtr& magnet,
                                                            const std::vector<DLStaticMagnetPtr>&, bool, bool,
                                                            const DLModelViewTransformer*)
{
    return magnet;
}

std::vector<DLStaticMagnetPtr> DLMagnetController::sortMagnets(std::vector<DLStaticMagnetPtr> magnets)
{
    // Priorities 1, 10, 1 become 10, 1, 1. Entries must not be null.
    std::stable_sort(magnets.begin(), magnets.end(),
                     [](const DLStaticMagnetPtr& a, const DLStaticMagnetPtr& b) { return a->priority() > b->priority(); });
    return magnets;
}

DLMagnetControllerScope::DLMagnetControllerScope(DLMagnetController& controller) : m_previous(installed())
{
    installed() = &controller;
}

DLMagnetControllerScope::~DLMagnetControllerScope()
{
    // Nested scopes must end in reverse order, or an outdated pointer comes back.
    installed() = m_previous;
}
