#pragma once
// The canvas view's transformer: what the overlay of a canvas needs beyond
// the conversions of DLModelViewTransformer (the canvas view implements it;
// tests script it through a fake).

#include "model/editing/DLModelViewTransformer.h"

#include <memory>

class DLStaticMagnet;

class DLCanvasTransformer : public DLModelViewTransformer {
public:
    // A selection rectangle is being dragged.
    virtual bool isSelectingGraphics() const = 0;
    // The edit or the pen tool is active.
    virtual bool isEditingGraphicsOrCreatingBezier() const = 0;
    // The snap target under the mouse (user guides highlight), or null.
    virtual std::shared_ptr<DLStaticMagnet> hoveredMagnet() const = 0;
};
