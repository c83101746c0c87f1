#pragma once
// Headless harness for direct manipulation: a scripted view transformer, a
// magnet controller that records what it is offered and answers a chosen
// alignment, held modifier keys and recorded cursors, and a drag driver that
// makes the calls the canvas view makes for one drag.

#include "RectangularTestSupport.h"

#include "render/FakeTransformer.h"

#include "model/document/DLDocument.h"
#include "platform/Services.h"
#include "model/editing/DLGizmo.h"
#include "model/editing/DLMagnet.h"
#include "model/editing/DLMagnetController.h"

#include <cmath>
#include <functional>
#include <optional>
#include <vector>

// The fake transformer with the view's drag state and hovered graphic.
class ScriptedTransformer : public FakeTransformer {
public:
    bool modifying = false;
    bool creating = false;
    std::shared_ptr<DLGraphic> hovered;
    std::shared_ptr<DLGraphic> hoveredGraphic() const override { return hovered; }
    bool isModifyingGraphics() const override { return modifying; }
    bool isCreatingGraphics() const override { return creating; }
};

// Records every alignment it is asked for. It answers `answer` when set (the
// dynamic magnet moved so that its origin lies there); otherwise, while Shift
// is held, the 45° cross turns a point's direction to the nearest multiple of
// 45° and the proportional line projects a point onto itself; anything else
// comes back unchanged.
class RecordingMagnetController : public DLMagnetController {
public:
    struct Call {
        DLDynamicMagnetPtr magnet;
        platform::Point origin;
        std::vector<DLStaticMagnetPtr> magnets;
        bool usePixelGrid = false;
        bool useGuides = false;
    };

    DLDynamicMagnetPtr alignedDynamicMagnet(const DLDynamicMagnetPtr& magnet,
                                            const std::vector<DLStaticMagnetPtr>& magnets, bool usePixelGrid,
                                            bool useGuides, const DLModelViewTransformer*) override
    {
        calls.push_back({magnet, magnet->origin(), magnets, usePixelGrid, useGuides});
        if (answer)
            return moved(magnet, *answer);
        if (!platform::currentModifierState().isShiftDown())
            return magnet;
        const platform::Point p = magnet->origin();
        for (const auto& m : magnets) {
            if (auto cross = std::dynamic_pointer_cast<DLStaticMagnetCross>(m)) {
                const platform::Point c = cross->center();
                const double r = std::hypot(p.x - c.x, p.y - c.y);
                const double step = M_PI / 4;
                const double angle = std::round(std::atan2(p.y - c.y, p.x - c.x) / step) * step;
                return moved(magnet, {c.x + r * std::cos(angle), c.y + r * std::sin(angle)});
            }
            if (auto line = std::dynamic_pointer_cast<DLStaticMagnetLineProportional>(m)) {
                const platform::Point a = line->line().start, b = line->line().end;
                const platform::Point d{b.x - a.x, b.y - a.y};
                const double t = ((p.x - a.x) * d.x + (p.y - a.y) * d.y) / (d.x * d.x + d.y * d.y);
                return moved(magnet, {a.x + t * d.x, a.y + t * d.y});
            }
        }
        return magnet;
    }

    static DLDynamicMagnetPtr moved(const DLDynamicMagnetPtr& magnet, platform::Point origin)
    {
        if (auto rect = std::dynamic_pointer_cast<DLDynamicMagnetRectangle>(magnet)) {
            platform::Rect r = rect->rect();
            r.origin = origin;
            return DLDynamicMagnetRectangle::dynamicMagnetRectangleWithRect(r, magnet->graphic(), magnet->userInfo());
        }
        return DLDynamicMagnetPoint::dynamicMagnetPointWithPosition(origin, magnet->graphic(), magnet->userInfo());
    }

    std::optional<platform::Point> answer;
    std::vector<Call> calls;
};

// A rectangular-graphic document with the harness installed: modifier keys
// and cursors through the platform services, the recording controller as
// the magnet controller.
class DragTest : public RectangularTest {
protected:
    void SetUp() override
    {
        RectangularTest::SetUp();
        services = std::make_unique<platform::ServicesScope>(
            platform::Services{modifiers, cursors, nullptr, nullptr, nullptr, nullptr});
    }
    void TearDown() override
    {
        services.reset();
        RectangularTest::TearDown();
    }

    void hold(quint64 flags) { modifiers->setModifierFlags(flags); }

    // The view point of a point of the graphic's shape space.
    platform::Point viewPoint(const DLRectangularGraphic& g, platform::Point shapePoint) const
    {
        return transformer.viewPointForModelPoint(g.canvasFromShapeTransform().transformPoint(shapePoint));
    }

    // One drag as the canvas view runs it: in one explicit undo group, lock
    // autoresizing, begin at `from`, one make per point, end inside a change
    // bracket, unlock. Answers the context.
    platform::ValueDictionary drag(DLGraphic& graphic, platform::Point from, const std::vector<platform::Point>& to,
                                   bool onlyAllowMoving = false)
    {
        DLUndoManager& undo = document->undoManager();
        undo.beginUndoGrouping();
        canvas->lockAutoresizing();
        transformer.modifying = true;
        platform::ValueDictionary context = graphic.beginModificationAtPoint(from, onlyAllowMoving, transformer);
        for (const platform::Point& p : to)
            graphic.makeModificationAtPoint(p, context, transformer);
        {
            DLChangeBracket changes(*document);
            graphic.endModificationAtPoint(to.empty() ? from : to.back(), transformer);
        }
        transformer.modifying = false;
        canvas->unlockAutoresizing();
        undo.endUndoGrouping();
        step();
        return context;
    }

    // Creation as a tool runs it: once with both points at the press, then
    // once per drag point, each inside a change bracket.
    void create(DLGraphic& graphic, platform::Point from, const std::vector<platform::Point>& to, bool square,
                const platform::ValueDictionary& context)
    {
        transformer.creating = true;
        graphic.createFromPoint(from, from, square, transformer, context);
        for (const platform::Point& p : to) {
            DLChangeBracket changes(*document);
            graphic.createFromPoint(from, p, square, transformer, context);
        }
        transformer.creating = false;
        step();
    }

    std::shared_ptr<platform::ModifierState> modifiers = std::make_shared<platform::ModifierState>();
    std::shared_ptr<platform::RecordingCursorSink> cursors = std::make_shared<platform::RecordingCursorSink>();
    std::unique_ptr<platform::ServicesScope> services;
    RecordingMagnetController magnets;
    DLMagnetControllerScope magnetScope{magnets};
    ScriptedTransformer transformer;
};
