#pragma once
// Shared set-up of the rectangular-graphic tests: a document whose first
// canvas shows y up (or down), graphics and groups placed on it, and undo
// steps closed on demand.

#include "app/AppTestSupport.h"

#include "model/graphics/DLFrame.h"
#include "model/graphics/DLGroup.h"
#include "model/graphics/DLRectangularGraphic.h"
#include "model/providers/DLValueProvider.h"
#include "model/library/DLLibrary.h"
#include "model/library/DLVariable.h"

#include <gtest/gtest.h>

// What a drag records when it starts: the rect, the anchor and the four
// transforms (no "autoresizing" mark).
inline platform::ValueDictionary modificationContext(const DLRectangularGraphic& g)
{
    platform::ValueDictionary context;
    context.insert(platform::Value(DLContextKey::rectInShapeSpace), platform::Value(g.rectInShapeSpace()));
    context.insert(platform::Value(DLContextKey::anchor), platform::Value(g.anchor()));
    for (const auto& [name, transform] : g.transformations())
        context.insert(platform::Value(name), DLValueWithTransform(transform));
    return context;
}

// A graphic that cannot become smaller than a fixed size, whatever its
// frame proposes (as a symbol of fixed size does).
class StiffGraphic : public DLRectangularGraphic {
public:
    platform::Size minimalValidSizeForProposedRect(const platform::Rect&, bool, bool) override { return minimum; }
    platform::Size minimum{0.001, 0.001};
};

class RectangularTest : public DocumentTest {
protected:
    void SetUp() override
    {
        DocumentTest::SetUp();
        document = newDocument();
        canvas = document->allCanvases().front();
        canvas->setIsFlipped(false);
        step();
    }

    // Closes the open undo group: what came before is one undo step.
    void step() { document->undoManager().endAutomaticGrouping(); }

    void flip()
    {
        canvas->setIsFlipped(true);
        step();
    }

    std::shared_ptr<DLRectangularGraphic> newRect(const std::shared_ptr<DLGroup>& parent = nullptr)
    {
        auto graphic = DLGraphic::graphicWithCanvas<DLRectangularGraphic>(canvas);
        (parent ? parent : canvas->rootGroup())->addGraphic(graphic);
        step();
        return graphic;
    }

    std::shared_ptr<DLGroup> newGroup(const std::shared_ptr<DLGroup>& parent = nullptr)
    {
        auto group = DLGroup::groupWithCanvas(canvas);
        (parent ? parent : canvas->rootGroup())->addGraphic(group);
        step();
        return group;
    }

    std::shared_ptr<DLFrame> newFrame(const platform::Rect& rectInGroup, const std::shared_ptr<DLGroup>& parent = nullptr)
    {
        auto frame = DLGraphic::graphicWithCanvas<DLFrame>(canvas);
        frame->setAnchorX(rectInGroup.origin.x);
        frame->setAnchorY(rectInGroup.origin.y);
        frame->setX(0);
        frame->setY(0);
        frame->setWidth(rectInGroup.size.width);
        frame->setHeight(rectInGroup.size.height);
        (parent ? parent : canvas->rootGroup())->addGraphic(frame);
        step();
        return frame;
    }

    std::shared_ptr<DLVariable> variable(const QString& name, double value)
    {
        auto v = DLVariable::variableWithName(name, DLVariable::KindNumber);
        v->valueProvider()->setDoubleValue(value);
        document->library()->addLibraryItem(v);
        step();
        return v;
    }

    std::shared_ptr<DLDocument> document;
    std::shared_ptr<DLCanvas> canvas;
};

inline void expectPoint(platform::Point p, double x, double y, double tolerance = 1e-9)
{
    EXPECT_NEAR(p.x, x, tolerance);
    EXPECT_NEAR(p.y, y, tolerance);
}

inline void expectRect(const platform::Rect& r, double x, double y, double w, double h, double tolerance = 1e-9)
{
    EXPECT_NEAR(r.origin.x, x, tolerance);
    EXPECT_NEAR(r.origin.y, y, tolerance);
    EXPECT_NEAR(r.size.width, w, tolerance);
    EXPECT_NEAR(r.size.height, h, tolerance);
}
