// Changing the stored geometry of a rectangular graphic: the setters with
// their undo coalescing, limits and bound-value correction; the display
// values the inspector shows and expressions bind to; the operations that
// move the graphic or only its anchor.

#include "model/graphics/DLRectangularGraphic.h"
#include "model/graphics/DLDisplayKeys.h"

#include "model/document/DLCanvas.h"
#include "model/document/DLDocument.h"
#include "model/document/DLUndoManager.h"
#include "model/providers/DLValueProvider.h"
#include "foundation/DLGeometry.h"
#include "model/graphics/DLGroup.h"
#include "platform/Assert.h"
#include "platform/KeyValue.h"

#include <algorithm>
#include <cmath>
#include <limits>

using platform::AffineTransform;
using platform::Point;
using platform::Rect;

namespace {

// Writes new geometry into a rectangular graphic while keeping undo, observers, the enclosing
// group and bound variables in step with it. Position, size, anchor, rotation and scale each
// describe themselves in a GeometrySetter and pass through changeGeometry, which registers the
// inverse before it touches the field. The display setters sit above this: they turn what the
// inspector shows into stored values inside a DLChangeBracket, and for size and anchor they also
// lock autoresizing. x and y are measured from the anchor in shape space, so an operation that
// moves only the anchor has to take the same shift back out of x and y.
enum class Inverse { Position, Frame, Anchor, Rotation, ScaleX, ScaleY };

using namespace DLDisplayKeys;

// Locks the canvas's autoresizing for one inspector change (the graphic's own
// context without a canvas) and unlocks it however the change ends.
class AutoresizingLock {
public:
    // The canvas is asked for once and kept, so the unlock reaches the one that was locked even if
    // the graphic has another canvas, or none, by the end.
    explicit AutoresizingLock(DLRectangularGraphic& graphic) : m_graphic(graphic), m_canvas(graphic.canvas())
    {
        if (m_canvas)
            m_canvas->lockAutoresizing();
        else
            m_graphic.lockAutoresizing();
    }
    ~AutoresizingLock()
    {
        if (m_canvas)
            m_canvas->unlockAutoresizing();
        else
            m_graphic.unlockAutoresizing();
    }
    // A copy would unlock a second time for a single lock.
    AutoresizingLock(const AutoresizingLock&) = delete;
    AutoresizingLock& operator=(const AutoresizingLock&) = delete;

private:
    // Only a reference, so the graphic has to outlive the lock.
    DLRectangularGraphic& m_graphic;
    std::shared_ptr<DLCanvas> m_canvas;
};

} // namespace

// What changeGeometry needs to know about one property. Each setter keeps its record as a
// function-local static, built on the first call and shared by all graphics.
struct DLRectangularGraphic::GeometrySetter {
    double DLRectangularGraphic::*field;
    QString key;
    // Properties that share an identifier share one undo entry, so their inverse has to restore
    // all of them: x and y use DLPosition with Inverse::Position, width and height use
    // DLDimensions with Inverse::Frame.
    QString coalescingIdentifier;
    QString actionName;
    // Bindings and limits are looked up under the display key, while observers are told the stored
    // key.
    QString displayKey;
    Inverse inverse;
    // None puts the adjusted value straight into the field. The other cases are for properties
    // whose displayed number can differ from the stored one, so the adjustment is made on the
    // displayed number and carried back.
    Correction correction;
};


// Compares, registers the inverse, announces, then stores. The inverse has to be built before the
// store because it captures the members as they are now; when it runs it calls a public setter,
// which comes back through here and registers the opposite step.
void DLRectangularGraphic::changeGeometry(const GeometrySetter& setter, double value)
{
    double& field = this->*setter.field;
    const double old = field;
    // An equal value leaves no undo entry and sends no notification, which lets setFrame and
    // setPosition pass on coordinates that have not changed.
    if (value == old)
        return;
    DLUndoManager* um = undoManager();
    if (um && um->isUndoRegistrationEnabled() && !um->isCoalescingObject(*this, setter.coalescingIdentifier)) {
        std::function<void(DLGraphic&)> inverse;
        switch (setter.inverse) {
        case Inverse::Position:
            // The whole point is captured although one coordinate changes. Going from (10, 20) to
            // (30, 40), setX registers (10, 20) and marks DLPosition; setY then finds the mark and
            // registers nothing, yet undo restores both.
            inverse = [p = Point{m_x, m_y}](DLGraphic& g) { static_cast<DLRectangularGraphic&>(g).setPosition(p); };
            break;
        case Inverse::Frame:
            inverse = [r = Rect(m_x, m_y, m_width, m_height)](DLGraphic& g) {
                static_cast<DLRectangularGraphic&>(g).setFrame(r);
            };
            break;
        case Inverse::Anchor:
            // Goes through setAnchor rather than a single-axis setter, so undoing the anchor of a
            // root group also announces originType on the canvas.
            inverse = [a = anchor()](DLGraphic& g) { static_cast<DLRectangularGraphic&>(g).setAnchor(a); };
            break;
        case Inverse::Rotation:
            inverse = [old](DLGraphic& g) { static_cast<DLRectangularGraphic&>(g).setRotation(old); };
            break;
        case Inverse::ScaleX:
            inverse = [old](DLGraphic& g) { static_cast<DLRectangularGraphic&>(g).setScaleX(old); };
            break;
        case Inverse::ScaleY:
            inverse = [old](DLGraphic& g) { static_cast<DLRectangularGraphic&>(g).setScaleY(old); };
            break;
        }
        // The table was asked just above: the inverse is registered without
        // asking it again, then the pair is marked. Marking first would not
        // do: registering can open the event's undo group, which empties
        // the table.
        registerUndo(setter.actionName, std::move(inverse));
        if (!setter.coalescingIdentifier.isEmpty())
            um->coalesceObject(*this, setter.coalescingIdentifier);
    }

    willChangeValueForKey(setter.key);
    willChange();
    auto parent = group();
    // The parent is fetched once, so the same group gets both the will and the did call.
    if (parent)
        parent->willChangeDimensions();
    // Closes the notifications in the reverse order of their opening, on each of the return paths
    // below.
    platform::ScopeGuard close([&] {
        if (parent)
            parent->didChangeDimensions();
        didChange();
        didChangeValueForKey(setter.key);
    });

    if (setter.correction == Correction::None) {
        field = adjustedValueOfVariableProperty(setter.displayKey, old, value);
        return;
    }
    // Unbound, the display value only differs from the limited one when the
    // stored value is no number: that value is limited directly, sparing the
    // walk up the groups that the display value needs.
    if (!hasVariableValueForProperty(setter.displayKey)) {
        field = std::isfinite(value) ? value : 0;
        return;
    }
    // Stored first because the display getters below read the field; asked earlier, they would
    // still describe the old geometry.
    field = value;
    auto c = canvas();
    // During a flip the value stays as given, without correction.
    if (c && c->isFlippingInProgress())
        return;
    // The display value must show what the binding allows: the bound value
    // after the edit shifted its constant, or the limited value.
    const double shown = setter.correction == Correction::Y         ? displayY()
                         : setter.correction == Correction::AnchorX ? displayAnchorX()
                                                                    : displayAnchorY();
    const double bound = doubleValueForProperty(setter.displayKey);
    const double allowed = adjustedValueOfVariableProperty(setter.displayKey, bound, shown);
    if (allowed == shown)
        return;
    // On a flipped canvas the displayed y runs against the stored y.
    const bool againstStored = setter.correction != Correction::AnchorX && isOnFlippedCanvas();
    // Moves the stored value by the difference between allowed and shown, with the sign turned
    // where the two run against each other. With height 20 on a flipped canvas, a stored y of 50
    // shows as -70; if -60 is allowed, the field becomes 50 + (-70 + 60) = 40, which shows as -60.
    const double corrected = field + (againstStored ? shown - allowed : allowed - shown);
    field = std::isfinite(corrected) ? corrected : 0;
}

void DLRectangularGraphic::setX(double v)
{
    static const GeometrySetter s{&DLRectangularGraphic::m_x,   QStringLiteral("x"),   QStringLiteral("DLPosition"),
                          QStringLiteral("Change Origin"), kDisplayX,          Inverse::Position,
                          Correction::None};
    changeGeometry(s, v);
}

void DLRectangularGraphic::setY(double v)
{
    static const GeometrySetter s{&DLRectangularGraphic::m_y,   QStringLiteral("y"),   QStringLiteral("DLPosition"),
                          QStringLiteral("Change Origin"), kDisplayY,          Inverse::Position,
                          Correction::Y};
    changeGeometry(s, v);
}

void DLRectangularGraphic::setWidth(double v)
{
    static const GeometrySetter s{&DLRectangularGraphic::m_width,   QStringLiteral("width"), QStringLiteral("DLDimensions"),
                          QStringLiteral("Change Dimensions"), kDisplayWidth,        Inverse::Frame,
                          Correction::None};
    changeGeometry(s, v);
}

void DLRectangularGraphic::setHeight(double v)
{
    static const GeometrySetter s{&DLRectangularGraphic::m_height,  QStringLiteral("height"), QStringLiteral("DLDimensions"),
                          QStringLiteral("Change Dimensions"), kDisplayHeight,        Inverse::Frame,
                          Correction::None};
    changeGeometry(s, v);
}

void DLRectangularGraphic::setAnchorX(double v)
{
    static const GeometrySetter s{&DLRectangularGraphic::m_anchorX, QStringLiteral("anchorX"), QStringLiteral("DLAnchorX"),
                          QStringLiteral("Move Graphic"),     kDisplayAnchorX,           Inverse::Anchor,
                          Correction::AnchorX};
    changeGeometry(s, v);
}

void DLRectangularGraphic::setAnchorY(double v)
{
    static const GeometrySetter s{&DLRectangularGraphic::m_anchorY, QStringLiteral("anchorY"), QStringLiteral("DLAnchorY"),
                          QStringLiteral("Move Graphic"),     kDisplayAnchorY,           Inverse::Anchor,
                          Correction::AnchorY};
    changeGeometry(s, v);
}

void DLRectangularGraphic::setRotation(double v)
{
    static const GeometrySetter s{&DLRectangularGraphic::m_rotation, QStringLiteral("rotation"), QStringLiteral("DLRotation"),
                          QStringLiteral("Change Rotation"),   kDisplayRotation,          Inverse::Rotation,
                          Correction::None};
    changeGeometry(s, v);
}

void DLRectangularGraphic::setScaleX(double v)
{
    static const GeometrySetter s{&DLRectangularGraphic::m_scaleX, QStringLiteral("scaleX"), QStringLiteral("DLScaleX"),
                          QStringLiteral("Change Scale"),    kDisplayScaleX,          Inverse::ScaleX,
                          Correction::None};
    changeGeometry(s, v);
}

void DLRectangularGraphic::setScaleY(double v)
{
    static const GeometrySetter s{&DLRectangularGraphic::m_scaleY, QStringLiteral("scaleY"), QStringLiteral("DLScaleY"),
                          QStringLiteral("Change Scale"),    kDisplayScaleY,          Inverse::ScaleY,
                          Correction::None};
    changeGeometry(s, v);
}

// Makes two undo entries when neither identifier is marked yet. From (0, 0, 100, 50) to (10, 10,
// 200, 80), setX registers the point (0, 0) and setWidth registers the rect (10, 10, 100, 50),
// already at the new position. Undone last entry first, the size returns and then the position.
void DLRectangularGraphic::setFrame(const Rect& frame)
{
    setX(frame.origin.x);
    setY(frame.origin.y);
    setWidth(frame.size.width);
    setHeight(frame.size.height);
}

void DLRectangularGraphic::setPosition(const Point& position)
{
    setX(position.x);
    setY(position.y);
}

void DLRectangularGraphic::setAnchor(const Point& anchor)
{
    // Only the root group's anchor is announced as the canvas's originType. The guard holds the
    // announcement open until both coordinates are set, so observers of that key hear of one
    // change.
    auto c = isRootGroup() ? canvas() : nullptr;
    if (c)
        c->willChangeValueForKey(QStringLiteral("originType"));
    platform::ScopeGuard announced([&] {
        if (c)
            c->didChangeValueForKey(QStringLiteral("originType"));
    });
    setAnchorX(anchor.x);
    setAnchorY(anchor.y);
}

// Unlike changeGeometry this has no test for an equal value: setting the present alpha again still
// registers undo and notifies. The limit listed for alpha in propertyLimits runs from 0 to 1.
void DLRectangularGraphic::setAlpha(double v)
{
    const QString key = QStringLiteral("alpha");
    registerUndo(QStringLiteral("Change Opacity"),
                 [old = m_alpha](DLGraphic& g) { static_cast<DLRectangularGraphic&>(g).setAlpha(old); },
                 QStringLiteral("DLRectangularGraphicAlpha"));
    willChangeValueForKey(key);
    willChange();
    platform::ScopeGuard close([&] {
        didChange();
        didChangeValueForKey(key);
    });
    m_alpha = adjustedValueOfVariableProperty(key, m_alpha, v);
}

void DLRectangularGraphic::setBlendMode(qint32 mode)
{
    // Declared first and therefore closed last: the guards below run in reverse, so the parent,
    // the canvas and the graphic have all finished their change before observers of blendMode are
    // told.
    platform::KeyValueChangeScope notice(this, QStringLiteral("blendMode"));
    registerUndo(QStringLiteral("Change Group Blend Mode"), [old = m_blendMode](DLGraphic& g) {
        static_cast<DLRectangularGraphic&>(g).setBlendMode(old);
    });
    auto c = canvas();
    auto parent = group();
    willChange();
    platform::ScopeGuard changed([&] { didChange(); });
    if (c)
        c->canvasWillChangeEntireContent();
    platform::ScopeGuard canvasChanged([&] {
        if (c)
            c->canvasDidChangeEntireContent();
    });
    if (parent)
        parent->willChangeDimensions();
    platform::ScopeGuard dimensions([&] {
        if (parent)
            parent->didChangeDimensions();
    });
    m_blendMode = mode;
}

void DLRectangularGraphic::setIsKeepingAnchorAtDefaultPosition(bool keeping)
{
    registerUndo(QStringLiteral("Change Origin"), [old = m_isKeepingAnchorAtDefaultPosition](DLGraphic& g) {
        static_cast<DLRectangularGraphic&>(g).setIsKeepingAnchorAtDefaultPosition(old);
    });
    m_isKeepingAnchorAtDefaultPosition = keeping;
}

void DLRectangularGraphic::setShowTransformsInterface(bool show)
{
    platform::KeyValueChangeScope notice(this, QStringLiteral("showTransformsInterface"));
    registerUndo(QStringLiteral("Change Show Transforms Interface"), [old = m_showTransformsInterface](DLGraphic& g) {
        static_cast<DLRectangularGraphic&>(g).setShowTransformsInterface(old);
    });
    // Announced as a change of the interface, not with willChange, since no geometry or drawing
    // value is touched.
    willChangeInterface();
    platform::ScopeGuard changed([&] { didChangeInterface(); });
    m_showTransformsInterface = show;
}

// ---- limits and display values -----------------------------------------------------------

std::vector<std::pair<QString, DLLimitPtr>> DLRectangularGraphic::propertyLimits() const
{
    // Built on the first call and copied behind the inherited limits on each call.
    static const std::vector<std::pair<QString, DLLimitPtr>> own = [] {
        // A size of 0.4 is raised to 1, and there is no upper bound.
        const DLLimitPtr size = DLLimit::limitWithMin(1, std::numeric_limits<double>::infinity());
        const DLLimitPtr real = DLLimit::limitReal();
        // Scales may be negative, which mirrors the graphic, but not zero: a zero scale has no
        // inverse transform, and the anchor operations below convert in both directions.
        const DLLimitPtr scale = DLLimit::limitWithMinimalAbsoluteValue(0.001);
        return std::vector<std::pair<QString, DLLimitPtr>>{
            {QStringLiteral("alpha"), DLLimit::limitWithMin(0, 1)},
            {kDisplayWidth, size},
            {kDisplayHeight, size},
            {QStringLiteral("width"), size},
            {QStringLiteral("height"), size},
            {kDisplayRotation, real},
            {kDisplayX, real},
            {kDisplayY, real},
            {kDisplayAnchorX, real},
            {kDisplayAnchorY, real},
            {kDisplayScaleX, scale},
            {kDisplayScaleY, scale},
        };
    }();
    std::vector<std::pair<QString, DLLimitPtr>> limits = DLGraphic::propertyLimits();
    limits.insert(limits.end(), own.begin(), own.end());
    return limits;
}

double DLRectangularGraphic::displayY() const
{
    // A graphic stored at y = -30 with height 20 has its upper edge at -10 and shows 10. The
    // formula is its own inverse, and setDisplayY uses it to get back: -20 - 10 = -30.
    return isOnFlippedCanvas() ? -height() - y() : y();
}

namespace {

// At 5 decimals, halves away from zero.
double fiveDecimals(double v)
{
    return std::round(v * 100000) / 100000;
}

} // namespace

double DLRectangularGraphic::displayWidth() const
{
    // Rounds only what is shown, so a stored 99.9999999 reads as 100 while the stored width keeps
    // its digits.
    return fiveDecimals(width());
}

double DLRectangularGraphic::displayHeight() const
{
    return fiveDecimals(height());
}

double DLRectangularGraphic::displayAnchorX() const
{
    const double outer = originAwareAnchorInOutermostUntransformedGroup_ShapeSpace().x;
    // Without a transformation the graphic's own position is added, so the shown anchor follows x;
    // with one, the anchor stands alone.
    return needsTransformation() ? outer : outer + x();
}

double DLRectangularGraphic::displayAnchorY() const
{
    const double outer = originAwareAnchorInOutermostUntransformedGroup_ShapeSpace().y;
    return needsTransformation() ? outer : outer + displayY();
}

void DLRectangularGraphic::setDisplayX(double value)
{
    DLChangeBracket changes(document());
    // The flag is set before and after the move. Beforehand it stays true only if the origin is
    // the default and the new value is about 0, so that shouldMoveAnchorToDefaultPosition already
    // answers false while a graphic is being moved to, say, 25. Afterwards it records where the
    // graphic ended up.
    setIsKeepingAnchorAtDefaultPosition(hasDefaultOrigin() && DLNearlyEqual(value, 0));
    setX(value);
    setIsKeepingAnchorAtDefaultPosition(hasDefaultOrigin());
}

void DLRectangularGraphic::setDisplayY(double value)
{
    DLChangeBracket changes(document());
    setIsKeepingAnchorAtDefaultPosition(hasDefaultOrigin() && DLNearlyEqual(value, 0));
    setY(isOnFlippedCanvas() ? -height() - value : value);
    setIsKeepingAnchorAtDefaultPosition(hasDefaultOrigin());
}

void DLRectangularGraphic::setDisplayWidth(double value)
{
    DLChangeBracket changes(document());
    // Has to come before lockedAutoresizingContext() is read below. Being declared after the
    // bracket, the lock is released before the bracket closes.
    AutoresizingLock lock(*this);
    // Below its minimum the width stops there, as the height does, rather
    // than turning the graphic over its left edge.
    setX(x(), y(), limitValue(value, kDisplayWidth), height(),
         shouldIgnoreAnchorBecauseOfConnectedVariables() ? DLAnchorModeKeep : DLAnchorModeProportional,
         lockedAutoresizingContext());
}

void DLRectangularGraphic::setDisplayHeight(double value)
{
    DLChangeBracket changes(document());
    AutoresizingLock lock(*this);
    // The top edge is kept for the height the graphic will get: asked for
    // less than its minimum, it gets the minimum, and worked out from the
    // asked height the graphic would move up a y-down canvas by the
    // difference (below zero, it would even turn over its top edge).
    const double limited = limitValue(value, kDisplayHeight);
    // With stored y = -30 and height 20, a new height of 50 gives y = -30 - 50 + 20 = -60. The
    // upper edge stays at -10 and the displayed y stays at 10.
    const double y0 = isOnFlippedCanvas() ? y() - limited + height() : y();
    setX(x(), y0, width(), limited,
         shouldIgnoreAnchorBecauseOfConnectedVariables() ? DLAnchorModeKeep : DLAnchorModeProportional,
         lockedAutoresizingContext());
}

void DLRectangularGraphic::setDisplayRotation(double value)
{
    DLChangeBracket changes(document());
    setRotation(value);
}

void DLRectangularGraphic::setDisplayScaleX(double value)
{
    DLChangeBracket changes(document());
    setScaleX(value);
}

void DLRectangularGraphic::setDisplayScaleY(double value)
{
    DLChangeBracket changes(document());
    setScaleY(value);
}

// Moves the shape along with its anchor. The wanted and the present display anchor are both taken
// into shape space through the same transform, and their difference is added to x and y. Without a
// group or transformation, going from (10, 10) to (25, 10) adds 15 to x and nothing to y.
void DLRectangularGraphic::setDisplayAnchor(const Point& point)
{
    auto parent = group();
    auto fromDisplay = [&](Point p) { return parent ? parent->pointForOriginAwarePoint(p) : p; };
    const AffineTransform s = shapeFromGroupTransform();
    const Point n = s.transformPoint(fromDisplay(point));
    const Point o = s.transformPoint(fromDisplay(displayAnchor()));
    DLChangeBracket changes(document());
    AutoresizingLock lock(*this);
    setX(x() + n.x - o.x, y() + n.y - o.y, width(), height(), DLAnchorModeMoveWithShape, lockedAutoresizingContext());
}

void DLRectangularGraphic::setDisplayAnchorX(double value)
{
    // The other coordinate is passed as it is shown now, so it adds no shift of its own.
    setDisplayAnchor(Point{value, displayAnchorY()});
}

void DLRectangularGraphic::setDisplayAnchorY(double value)
{
    setDisplayAnchor(Point{displayAnchorX(), value});
}

// True as soon as one size, position, scale or rotation value is bound; the size setters then keep
// the anchor instead of moving it in proportion. Bound anchor keys do not count.
bool DLRectangularGraphic::shouldIgnoreAnchorBecauseOfConnectedVariables() const
{
    for (const QString* key : {&kDisplayWidth, &kDisplayHeight, &kDisplayX, &kDisplayY, &kDisplayScaleX,
                               &kDisplayScaleY, &kDisplayRotation})
        if (hasVariableValueForProperty(*key))
            return true;
    return false;
}

void DLRectangularGraphic::updateAnchorVariableOffsets()
{
    // The offset is the shown anchor less the bound value: a variable giving 40 under an anchor
    // shown at 55 is adjusted by 15.
    adjustValueOfVariableProperty(kDisplayAnchorX, displayAnchorX() - doubleValueForProperty(kDisplayAnchorX));
    adjustValueOfVariableProperty(kDisplayAnchorY, displayAnchorY() - doubleValueForProperty(kDisplayAnchorY));
}

bool DLRectangularGraphic::shouldMoveAnchorToDefaultPosition() const
{
    // Rotation is compared with 0 itself, so 360 counts as rotated.
    if (!DLNearlyEqual(m_scaleX, 1) || !DLNearlyEqual(m_scaleY, 1) || !DLNearlyEqual(m_rotation, 0))
        return false;
    // A bound scale or rotation rules the move out even while its present value is neutral,
    // because the variable can change it later.
    if (hasVariableValueForProperty(kDisplayScaleX) || hasVariableValueForProperty(kDisplayScaleY) ||
        hasVariableValueForProperty(kDisplayRotation))
        return false;
    auto c = canvas();
    return m_isKeepingAnchorAtDefaultPosition && !(c && c->isFlippingInProgress());
}

// Keeps the anchor at the same fraction of the rect. With x = 25 in a rect from 0 to 100, a new
// rect from 10 to 210 gives 25 / 100 * 200 + 10 = 60. The old width and height are divisors and
// must not be zero.
Point DLRectangularGraphic::newProportionalAnchorFromOldAnchor(Point a, const Rect& oldRect, const Rect& newRect)
{
    return Point{(a.x - oldRect.origin.x) / oldRect.size.width * newRect.size.width + newRect.origin.x,
                 (a.y - oldRect.origin.y) / oldRect.size.height * newRect.size.height + newRect.origin.y};
}

// ---- moving ------------------------------------------------------------------------------

void DLRectangularGraphic::moveByOffset(const Point& offset)
{
    // Only the anchor is written: x and y are relative to it, so the shape goes along.
    DLChangeBracket changes(document());
    setAnchorX(m_anchorX + offset.x);
    setAnchorY(m_anchorY + offset.y);
}

void DLRectangularGraphic::moveRelativeToAnchorByOffset(const Point& offset)
{
    DLChangeBracket changes(document());
    setX(x() + offset.x);
    setY(y() + offset.y);
}

void DLRectangularGraphic::setAnchorWithoutMovingCanvasShapeTo(const Point& p)
{
    // Both points are taken into shape space before any setter runs, because the transforms depend
    // on the anchor. Untransformed, with the anchor at 0 and x = 10, moving the anchor to 4 gives
    // d - g = 4 and x = 6, so the shape still starts at 10.
    const Point d = shapeFromCanvasTransform().transformPoint(canvasFromGroupTransform().transformPoint(p));
    const Point g = shapeFromGroupTransform().transformPoint(anchor());
    DLChangeBracket changes(document());
    setAnchorX(p.x);
    setAnchorY(p.y);
    moveRelativeToAnchorByOffset(Point{-(d.x - g.x), -(d.y - g.y)});
}

void DLRectangularGraphic::setAnchorWithoutMovingCanvasShapeTo(const Point& q, const platform::ValueDictionary& context)
{
    // Here q is a point in shape space, and the transforms, anchor and rect come from the recorded
    // state instead of the present one.
    const RecordedState r = recordedStateOfContext(context);
    const Point c = r.shapeFromCanvasTransform.transformPoint(r.canvasFromGroupTransform.transformPoint(r.anchor));
    const Point e = r.groupFromCanvasTransform.transformPoint(r.canvasFromShapeTransform.transformPoint(q));
    DLChangeBracket changes(document());
    setAnchorX(e.x);
    setAnchorY(e.y);
    // The present x and y are subtracted because the callee adds them again. The result is the
    // recorded origin less the anchor's shift, whatever x and y were in between.
    moveRelativeToAnchorByOffset(Point{r.rectInShapeSpace.origin.x - (q.x - c.x) - x(),
                                       r.rectInShapeSpace.origin.y - (q.y - c.y) - y()});
}

void DLRectangularGraphic::insetByAmount(double amount)
{
    DLGraphic::insetByAmount(amount);
    // Stops when nothing would be left: 20 × 10 inset by 5 leaves a height of 0. A negative amount
    // enlarges the graphic and passes.
    if (std::min(width(), height()) - 2 * amount <= 0)
        return;
    // The anchor and the old rect have to be read before the setters below change them.
    const Point a = shapeFromGroupTransform().transformPoint(anchor());
    const Rect old = rectInShapeSpace();
    DLChangeBracket changes(document());
    setX(x() + amount);
    setY(y() + amount);
    setWidth(width() - 2 * amount);
    setHeight(height() - 2 * amount);
    // Puts the anchor back at its old fraction of the rect, without moving the shape that has just
    // been inset.
    setAnchorWithoutMovingCanvasShapeTo(
        groupFromShapeTransform().transformPoint(newProportionalAnchorFromOldAnchor(a, old, rectInShapeSpace())));
}

void DLRectangularGraphic::centerAnchor()
{
    const Rect r = rectInShapeSpace();
    // The middle is known in shape space but the callee expects group space, hence the way through
    // the canvas.
    setAnchorWithoutMovingCanvasShapeTo(
        groupFromCanvasTransform().transformPoint(canvasFromShapeTransform().transformPoint({r.midX(), r.midY()})));
}
