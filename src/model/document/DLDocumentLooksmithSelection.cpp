// What the generated style class holds: its canvases, whether one of them is
// scalable, and whether a used gradient needs mixed colours.

#include "model/document/DLCanvas.h"
#include "model/document/DLDesk.h"
#include "model/document/DLDocument.h"
#include "foundation/DLGeometry.h"
#include "model/library/DLGradient.h"
#include "model/library/DLGradientLinearityStep.h"

#include <QSet>

DLObjectSet<DLCanvas> DLDocument::canvasesUsedByLooksmith() const
{
    // Chosen first, then listed in document order, so a symbol's canvas on
    // an earlier desk keeps its place before the canvas that draws it.
    QSet<platform::ObjectKey> chosen;
    const std::vector<std::shared_ptr<DLCanvas>> canvases = allCanvases();
    for (const auto& canvas : canvases) {
        if (!canvas || (canvas->usage() & 3) == 0)
            continue;
        chosen.insert(canvas->key());
        for (const auto& provider : canvas->usedSymbolProviders())
            if (provider)
                chosen.insert(provider->key());
    }
    DLObjectSet<DLCanvas> used;
    for (const auto& canvas : canvases)
        if (canvas && chosen.contains(canvas->key()))
            used.insert(canvas);
    return used;
}

bool DLDocument::hasScalableCanvases() const
{
    for (const auto& canvas : canvasesUsedByLooksmith())
        if (canvas->scaling() == 1)
            return true;
    return false;
}

bool DLDocument::hasNonLinearGradient(const std::vector<std::shared_ptr<DLGradient>>& gradients)
{
    for (const auto& gradient : gradients) {
        if (!gradient)
            continue;
        for (const auto& step : gradient->linearitySteps())
            if (step && !DLNearlyEqual(step->location(), 0.5))
                return true;
    }
    return false;
}
