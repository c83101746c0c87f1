#pragma once
// Shared set-up of the canvas editing tests (handles, hit testing, snap
// targets, overlay): a 240 × 120 canvas at the desk origin with its origin
// at (0, 0), y up, and a view transformer at zoom 1.

#include "FakeTransformer.h"
#include "RenderTestSupport.h"

#include "model/document/DLCanvas.h"
#include "model/document/DLDesk.h"
#include "model/document/DLDocument.h"
#include "model/library/DLLibrary.h"
#include "model/library/DLVariable.h"
#include "model/editing/DLGizmo.h"
#include "model/editing/DLStaticMagnetLineCustom.h"

class CanvasEditingTest : public RenderTest {
protected:
    void SetUp() override
    {
        RenderTest::SetUp();
        canvas->setBounds(platform::Rect(0, 0, 240, 120));
        canvas->setOrigin({0, 0});
        document->setVariableShowMode(2);
        // No canvas selected on the desk: tests select what they need.
        canvas->desk()->setSelectedCanvases({});
        step();
    }

    // A graphic at the rect in the root group's space.
    std::shared_ptr<DLRectangularGraphic> rectAt(const platform::Rect& r,
                                                 const std::shared_ptr<DLGroup>& parent = nullptr)
    {
        auto g = newRect(parent);
        g->setAnchorX(r.origin.x);
        g->setAnchorY(r.origin.y);
        g->setX(0);
        g->setY(0);
        g->setWidth(r.size.width);
        g->setHeight(r.size.height);
        step();
        return g;
    }

    std::shared_ptr<DLVariable> pointVariable(const QString& name, platform::Point value)
    {
        auto v = document->library()->addVariableWithName(name, DLVariable::KindPoint);
        v->setPointValue(value);
        step();
        return v;
    }

    std::shared_ptr<DLVariable> rectVariable(const QString& name, const platform::Rect& value)
    {
        auto v = document->library()->addVariableWithName(name, DLVariable::KindRectangle);
        v->setRectValue(value);
        step();
        return v;
    }

    // Makes the canvas its desk's only selected canvas.
    void selectCanvas()
    {
        DLDesk::CanvasSet canvases;
        canvases.insert(canvas);
        canvas->desk()->setSelectedCanvases(canvases);
    }

    void selectGraphic(const std::shared_ptr<DLGraphic>& graphic)
    {
        DLCanvas::GraphicSet selection;
        selection.insert(graphic);
        canvas->setSelection(selection);
        step();
    }

    FakeTransformer view;
};
