// Gradient handles of a path graphic: a round handle on each centre of a
// radial or two-point gradient and, for the radial type, a circle per radius.
// They are hit, drawn and dragged like the rectangular graphic's handles; the
// gradient geometry follows every size change that records its start rect.
//
// Centres are stored as offsets from the rect centre, so a pure move leaves
// them alone; only size changes rescale them, from the snapshot taken at the
// start of the drag or of the autoresizing pass.

#include "model/graphics/DLPathGraphic.h"

#include "model/document/DLUndoManager.h"

#include "model/document/DLCanvas.h"
#include "model/document/DLDocument.h"
#include "foundation/BezierPathAdditions.h"
#include "foundation/DLGeometry.h"
#include "platform/Context.h"
#include "platform/Services.h"
#include "model/editing/DLGizmo.h"
#include "model/editing/DLMagnet.h"
#include "model/editing/DLMagnetController.h"
#include "model/editing/DLModelViewTransformer.h"
#include "model/editing/DLStaticMagnetLineCustom.h"
#include "artwork/DLStyle.h"

using platform::Point;
using platform::Rect;
using platform::Value;

namespace {

namespace key {
const QString startCenter = QStringLiteral("startCenter");
const QString endCenter = QStringLiteral("endCenter");
const QString startRadius = QStringLiteral("startRadius");
const QString endRadius = QStringLiteral("endRadius");
} // namespace key

bool isExactly(const DLGizmo* gizmo, const platform::ClassInfo& cls)
{
    return gizmo && gizmo->isMemberOf(cls.name());
}

bool isStartFlag(const DLGizmo* gizmo)
{
    if (auto centre = dynamic_cast<const DLGradientEndpointGizmo*>(gizmo))
        return centre->isStart();
    if (auto radius = dynamic_cast<const DLGradientEndpointRadiusGizmo*>(gizmo))
        return radius->isStart();
    return false;
}

} // namespace

// ---- predicates ------------------------------------------------------------------------

bool DLPathGraphic::isStartCenterGizmo(const DLGizmo* gizmo)
{
    return isExactly(gizmo, DLGradientEndpointGizmo::staticClassInfo()) && isStartFlag(gizmo);
}

bool DLPathGraphic::isEndCenterGizmo(const DLGizmo* gizmo)
{
    return isExactly(gizmo, DLGradientEndpointGizmo::staticClassInfo()) && !isStartFlag(gizmo);
}

bool DLPathGraphic::isStartRadiusGizmo(const DLGizmo* gizmo)
{
    return isExactly(gizmo, DLGradientEndpointRadiusGizmo::staticClassInfo()) && isStartFlag(gizmo);
}

bool DLPathGraphic::isEndRadiusGizmo(const DLGizmo* gizmo)
{
    return isExactly(gizmo, DLGradientEndpointRadiusGizmo::staticClassInfo()) && !isStartFlag(gizmo);
}

bool DLPathGraphic::isGradientGizmo(const DLGizmo* gizmo)
{
    return isExactly(gizmo, DLGradientEndpointGizmo::staticClassInfo()) ||
           isExactly(gizmo, DLGradientEndpointRadiusGizmo::staticClassInfo());
}

bool DLPathGraphic::includeGradientGizmosInHitTesting() const
{
    auto document = this->document();
    return document && document->visibleInspectorBoxes().contains(QStringLiteral("fill"));
}

// ---- hit testing -----------------------------------------------------------------------

std::shared_ptr<DLGizmo> DLPathGraphic::gizmoAtPoint(const Point& point, const DLModelViewTransformer& transformer)
{
    // The fill is looked at first: asking the document whether the fill box
    // is shown costs more, and a press asks every selected graphic.
    if ((hasRadialGradientAsFill() || hasTwoPointGradientAsFill()) && includeGradientGizmosInHitTesting()) {
        auto self = selfGraphic();
        using namespace platform::ModifierFlag;
        const bool modifiers =
            (platform::currentModifierState().modifierFlags() & (Shift | Control | Option | Command)) != 0;
        // A radius circle wins over a centre lying on it; a modifier key
        // reaches the centre.
        if (!modifiers && hasRadialGradientAsFill()) {
            for (bool start : {true, false}) {
                auto radius = DLGradientEndpointRadiusGizmo::gizmoAtPosition(
                    start ? fillGradientStartCenterInShape() : fillGradientEndCenterInShape(),
                    start ? fillGradientStartRadius() : fillGradientEndRadius(), start, self);
                if (radius->containsPoint(point, transformer))
                    return radius;
            }
        }
        for (bool start : {true, false}) {
            auto centre = DLGradientEndpointGizmo::gizmoAtPosition(
                start ? fillGradientStartCenterInShape() : fillGradientEndCenterInShape(), start, self);
            if (centre->containsPoint(point, transformer))
                return centre;
        }
    }
    return DLRectangularGraphic::gizmoAtPoint(point, transformer);
}

// ---- drawing ---------------------------------------------------------------------------

void DLPathGraphic::drawSpecialInterfaceWithTransformer(const DLModelViewTransformer& transformer)
{
    if (hasRadialGradientAsFill())
        drawGradientInterfaceWithRadii(true, transformer);
    else if (hasTwoPointGradientAsFill())
        drawGradientInterfaceWithRadii(false, transformer);
}

void DLPathGraphic::drawGradientInterfaceWithRadii(bool radii, const DLModelViewTransformer& transformer)
{
    platform::Context* context = platform::Context::current();
    if (!context || !isSelected() || !includeGradientGizmosInHitTesting())
        return;
    const DLGizmo* dragged = draggedGizmo().get();
    if (transformer.isModifyingGraphics() && !isGradientGizmo(dragged))
        return;
    const auto hovered = dragged ? nullptr : hoveredGizmo();
    auto is = [&](bool (*predicate)(const DLGizmo*)) { return predicate(dragged) || predicate(hovered.get()); };

    const platform::AffineTransform toCanvas = canvasFromShapeTransform();
    const Point startShape = fillGradientStartCenterInShape(), endShape = fillGradientEndCenterInShape();
    auto toView = [&](const platform::BezierPath& shapePath) {
        return transformer.viewBezierPathForModelBezierPath(shapePath.transformedBy(toCanvas));
    };
    context->saveGState();
    context->setShadow(platform::Size{0, 0}, 2, platform::Color::blackColor());
    platform::BezierPath line;
    line.moveToPoint(startShape);
    line.lineToPoint(endShape);
    context->setLineDash(0, {5, 5, 5, 5});
    context->setLineWidth(1);
    context->setStrokeColor(platform::Color::whiteColor());
    context->strokePath(toView(line));
    context->setLineDash(0, {});
    if (radii) {
        auto circle = [&](Point centre, double radius, bool highlighted) {
            platform::BezierPath path;
            path.appendBezierPathWithArcWithCenter(centre, radius, 0, 360, false);
            context->setStrokeColor(highlighted ? DLStyle::selectedControlPointStrokeColor()
                                                : platform::Color::whiteColor());
            context->strokePath(toView(path));
        };
        circle(startShape, fillGradientStartRadius(), is(&isStartRadiusGizmo));
        circle(endShape, fillGradientEndRadius(), is(&isEndRadiusGizmo));
    }
    context->restoreGState();
    DLGizmo::drawCircularGizmoAtPoint(transformer.viewPointForModelPoint(toCanvas.transformPoint(startShape)), false,
                                      is(&isStartCenterGizmo));
    DLGizmo::drawCircularGizmoAtPoint(transformer.viewPointForModelPoint(toCanvas.transformPoint(endShape)), false,
                                      is(&isEndCenterGizmo));
}

// ---- dragging --------------------------------------------------------------------------

Point DLPathGraphic::modificationStartViewPointForGizmo(const std::shared_ptr<DLGizmo>& gizmo, const Point& point,
                                                        const DLModelViewTransformer& transformer)
{
    // A radius is measured from its centre, wherever the circle was pressed.
    if (isStartRadiusGizmo(gizmo.get()) || isEndRadiusGizmo(gizmo.get()))
        return point;
    return DLRectangularGraphic::modificationStartViewPointForGizmo(gizmo, point, transformer);
}

platform::ValueDictionary DLPathGraphic::beginModificationAtPoint(const Point& point, bool onlyAllowMoving,
                                                                  const DLModelViewTransformer& transformer)
{
    platform::ValueDictionary context = DLRectangularGraphic::beginModificationAtPoint(point, onlyAllowMoving, transformer);
    const platform::ValueDictionary info = radialGradientInfo();
    for (const auto& [k, v] : info.entries())
        context.insert(k, v);
    return context;
}

void DLPathGraphic::moveSpecialGizmo(const std::shared_ptr<DLGizmo>& gizmo, const Point& point,
                                     const platform::ValueDictionary& context,
                                     const DLModelViewTransformer& transformer)
{
    if (isGradientGizmo(gizmo.get()))
        moveGradientGizmo(gizmo, point, context, transformer);
    else
        DLRectangularGraphic::moveSpecialGizmo(gizmo, point, context, transformer);
}

void DLPathGraphic::moveGradientGizmo(const std::shared_ptr<DLGizmo>& gizmo, const Point& point,
                                      const platform::ValueDictionary&, const DLModelViewTransformer& transformer)
{
    Point p = point;
    const DLGizmo* g = gizmo.get();
    if (isStartCenterGizmo(g) || isEndCenterGizmo(g)) {
        const Rect r = rectInCanvasSpace();
        std::vector<DLStaticMagnetPtr> magnets;
        for (Point q : {Point{r.minX(), r.minY()}, Point{r.minX(), r.maxY()}, Point{r.maxX(), r.maxY()},
                        Point{r.maxX(), r.minY()}, Point{r.minX(), r.midY()}, Point{r.maxX(), r.midY()},
                        Point{r.midX(), r.minY()}, Point{r.midX(), r.maxY()}, Point{r.midX(), r.midY()}})
            magnets.push_back(DLStaticMagnetPoint::staticMagnetPointWithPosition(q, nullptr, Value()));
        if (auto canvas = this->canvas())
            for (const auto& guide : canvas->customLineMagnets())
                magnets.push_back(guide);
        auto magnet = DLDynamicMagnetPoint::dynamicMagnetPointWithPosition(
            canvasFromShapeTransform().transformPoint(p), nullptr, Value());
        auto document = this->document();
        auto aligned = DLMagnetController::shared().alignedDynamicMagnet(
            magnet, magnets, false, document ? document->useGuides() : true, &transformer);
        p = shapeFromCanvasTransform().transformPoint((aligned ? aligned : magnet)->origin());
    }
    const Rect r = rectInShapeSpace();
    const Point c{r.midX(), r.midY()};
    auto distanceTo = [&](Point q) { return DLVectorLength(Point{p.x - q.x, p.y - q.y}); };
    if (isStartCenterGizmo(g))
        setFillGradientStartCenter({p.x - c.x, p.y - c.y});
    else if (isEndCenterGizmo(g))
        setFillGradientEndCenter({p.x - c.x, p.y - c.y});
    else if (isStartRadiusGizmo(g))
        setFillGradientStartRadius(distanceTo(fillGradientStartCenterInShape()));
    else if (isEndRadiusGizmo(g))
        setFillGradientEndRadius(distanceTo(fillGradientEndCenterInShape()));
}

// ---- following a resize ----------------------------------------------------------------

namespace {

// The keys of the gradient's entries, made once and shared by writer and
// readers (equal keys holding one string compare without reading it).
struct RadialKeys {
    Value startCenter{key::startCenter}, endCenter{key::endCenter}, startRadius{key::startRadius},
        endRadius{key::endRadius};
};

const RadialKeys& radialKeys()
{
    static const RadialKeys keys;
    return keys;
}

// The radial gradient's centers and radii, added to a dictionary in this order.
void insertRadialGradientInfo(const DLPathGraphic& graphic, platform::ValueDictionary& into)
{
    const RadialKeys& keys = radialKeys();
    into.append(keys.startCenter, Value(graphic.fillGradientStartCenter()));
    into.append(keys.endCenter, Value(graphic.fillGradientEndCenter()));
    into.append(keys.startRadius, Value(graphic.fillGradientStartRadius()));
    into.append(keys.endRadius, Value(graphic.fillGradientEndRadius()));
}

} // namespace

platform::ValueDictionary DLPathGraphic::radialGradientInfo() const
{
    platform::ValueDictionary info;
    insertRadialGradientInfo(*this, info);
    return info;
}

platform::ValueDictionary DLPathGraphic::autoresizingContext() const
{
    // The transforms and the rect come with the inherited context; the
    // gradient's values go straight in (every graphic of a canvas builds its
    // context at each lock: no dictionary of its own to copy from).
    platform::ValueDictionary context = DLRectangularGraphic::autoresizingContext();
    insertRadialGradientInfo(*this, context);
    return context;
}

void DLPathGraphic::setX(double x, double y, double width, double height, qint64 anchor,
                         const platform::ValueDictionary& context)
{
    // Keys made once: every graphic of a dragged selection comes here at each step.
    static const Value inShape(DLContextKey::rectInShapeSpace);
    DLRectangularGraphic::setX(x, y, width, height, anchor, context);
    const Value old = context.value(inShape);
    if (old.isNull())
        return;
    // The gradient follows the resize: the step keeps the resize's name,
    // not that of the last gradient setter.
    DLUndoManager* um = undoManager();
    const QString name = um ? um->undoActionName() : QString();
    resizeRadialGradientWithOldRect(old.toRect(), rectInShapeSpace(), context);
    if (um && um->isUndoRegistrationEnabled() && !name.isEmpty())
        um->setActionName(name);
}

void DLPathGraphic::resizeRadialGradientWithOldRect(const Rect& oldRect, const Rect& newRect,
                                                    const platform::ValueDictionary& context)
{
    const RadialKeys& keys = radialKeys();
    // The four entries stand one after another where the context put them:
    // one search finds the first and the others are checked in their places
    // (a dictionary's keys are distinct, so a key found there is the one),
    // instead of four searches through the whole context for every graphic
    // of a dragged selection. A context built otherwise is searched.
    const std::vector<platform::ValueDictionary::Entry>& entries = context.entries();
    const qsizetype first = context.indexOf(keys.startCenter);
    const auto valueAfterFirst = [&](qsizetype offset, const Value& key) {
        const qsizetype i = first + offset;
        if (first >= 0 && size_t(i) < entries.size() && entries[size_t(i)].first == key)
            return entries[size_t(i)].second;
        return context.value(key);
    };
    const Value startCenter = first >= 0 ? entries[size_t(first)].second : Value();
    const Value endCenter = valueAfterFirst(1, keys.endCenter);
    // A context without a snapshot has nothing to scale from.
    if (startCenter.isNull() || endCenter.isNull())
        return;
    // A value that stays as it is is not set again: a move (the size kept)
    // then registers no undo action and posts no change for the gradient.
    const auto setIfChanged = [this](const auto& now, const auto& value, auto setter) {
        if (!(now == value))
            (this->*setter)(value);
    };
    // Sides of no extent would divide by zero: that axis stays unscaled.
    constexpr double kMinimumSide = 0.001;
    if (fillGradientType() == 2) {
        const double sx = oldRect.size.width < kMinimumSide ? 1 : newRect.size.width / oldRect.size.width;
        const double sy = oldRect.size.height < kMinimumSide ? 1 : newRect.size.height / oldRect.size.height;
        setIfChanged(fillGradientStartCenter(), DLPointMultiply(startCenter.toPoint(), Point{sx, sy}),
                  &DLPathGraphic::setFillGradientStartCenter);
        setIfChanged(fillGradientEndCenter(), DLPointMultiply(endCenter.toPoint(), Point{sx, sy}),
                  &DLPathGraphic::setFillGradientEndCenter);
        return;
    }
    const double oldDiagonal = DLVectorLength(Point{oldRect.size.width, oldRect.size.height});
    const double s =
        oldDiagonal < kMinimumSide ? 1 : DLVectorLength(Point{newRect.size.width, newRect.size.height}) / oldDiagonal;
    setIfChanged(fillGradientStartRadius(), valueAfterFirst(2, keys.startRadius).toDouble() * s,
              &DLPathGraphic::setFillGradientStartRadius);
    setIfChanged(fillGradientEndRadius(), valueAfterFirst(3, keys.endRadius).toDouble() * s,
              &DLPathGraphic::setFillGradientEndRadius);
    setIfChanged(fillGradientStartCenter(), DLPointScale(startCenter.toPoint(), s), &DLPathGraphic::setFillGradientStartCenter);
    setIfChanged(fillGradientEndCenter(), DLPointScale(endCenter.toPoint(), s), &DLPathGraphic::setFillGradientEndCenter);
}
