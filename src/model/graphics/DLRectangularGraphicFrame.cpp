// The frame setter every interactive and automatic frame change goes through,
// the graphic's side of autoresizing in frames and groups (its context,
// springs and their validation, frame compatibility), mirroring, and the
// steps after the anchor or the canvas's y axis changed.

#include "model/graphics/DLRectangularGraphic.h"

#include "model/document/DLCanvas.h"
#include "model/document/DLDocument.h"
#include "model/document/DLUndoManager.h"
#include "model/providers/DLValueProvider.h"
#include "foundation/DLGeometry.h"
#include "model/graphics/DLDisplayKeys.h"
#include "model/graphics/DLFrame.h"
#include "model/graphics/DLGroup.h"
#include "model/graphics/DLLockedStateRecording.h"
#include "platform/Assert.h"
#include "platform/KeyValue.h"

#include <algorithm>
#include <cmath>
#include <cstring>

using DLDisplayKeys::kDisplayAnchorX;
using DLDisplayKeys::kDisplayAnchorY;
using platform::AffineTransform;
using platform::Point;
using platform::Rect;
using platform::Size;
using platform::Value;

namespace {

// Binding one of these to a variable lowers the frame compatibility from 2 to 1. The two anchor
// keys are left out because they are tested apart and give 0.
const QString kPositionSizeScaleRotationKeys[] = {
    QStringLiteral("displayX"),      QStringLiteral("displayY"),      QStringLiteral("displayWidth"),
    QStringLiteral("displayHeight"), QStringLiteral("displayScaleX"), QStringLiteral("displayScaleY"),
    QStringLiteral("displayRotation")};

Point sizeAsPoint(Size s)
{
    return Point{s.width, s.height};
}

} // namespace

// Entries of the context win. The anchor and each of the four transforms fall back to the live
// value when no entry was found, but rectInShapeSpace has no such fallback.
DLRectangularGraphic::RecordedState DLRectangularGraphic::recordedStateOfContext(
    const platform::ValueDictionary& context) const
{
    // The locked context is read twice per graphic at every step of a drag:
    // what it records is decoded once per lock (when it records all of it;
    // what it leaves out is read live, at each call).
    const bool locked = &context == &lockedAutoresizingContext();
    // Generation 0 marks a kept state that is empty or half written. The context is recognised by
    // its address, so a copy of the locked one is decoded afresh.
    if (locked && m_lockedStateGeneration != 0 && m_lockedStateGeneration == lockedAutoresizingGeneration())
        return m_lockedState;
    // One pass over the entries: every drag step of every graphic reads its context.
    RecordedState r;
    bool anchorFound = false;
    bool found[4] = {false, false, false, false};
    AffineTransform* transforms[4] = {&r.canvasFromGroupTransform, &r.groupFromCanvasTransform,
                                      &r.canvasFromShapeTransform, &r.shapeFromCanvasTransform};
    // The order must match transforms above, and the indices 0 to 3 are used again for the
    // fallbacks below.
    const QString* names[4] = {&DLContextKey::canvasFromGroupTransform, &DLContextKey::groupFromCanvasTransform,
                               &DLContextKey::canvasFromShapeTransform, &DLContextKey::shapeFromCanvasTransform};
    for (const auto& [key, value] : context.entries()) {
        if (key.type() != Value::Type::String)
            continue;
        const QString name = key.toString();
        if (name == DLContextKey::rectInShapeSpace) {
            r.rectInShapeSpace = value.toRect();
        } else if (name == DLContextKey::anchor) {
            r.anchor = value.toPoint();
            anchorFound = true;
        } else if (name == DLContextKey::autoresizing) {
            // The presence of the key is what counts; its value is not read.
            r.isAutoresizing = true;
        } else {
            for (int i = 0; i < 4; ++i)
                if (name == *names[i]) {
                    *transforms[i] = DLTransformFromValue(value);
                    found[i] = true;
                }
        }
    }
    if (!anchorFound)
        r.anchor = anchor();
    if (!found[0])
        r.canvasFromGroupTransform = canvasFromGroupTransform();
    if (!found[1])
        r.groupFromCanvasTransform = groupFromCanvasTransform();
    if (!found[2])
        r.canvasFromShapeTransform = canvasFromShapeTransform();
    if (!found[3])
        r.shapeFromCanvasTransform = shapeFromCanvasTransform();
    // A state that took a live value is not kept, since that value may change while the same lock
    // is still in force.
    if (locked && anchorFound && found[0] && found[1] && found[2] && found[3]) {
        m_lockedState = r;
        m_lockedStateGeneration = lockedAutoresizingGeneration();
    }
    return r;
}

// The rectangle is in the recorded shape space, with its origin measured from the anchor.
// Everything is worked out from the recorded state, not from the previous step, so repeated drag
// steps do not add up. The anchor mode then decides how the new place is split between the anchor
// and the x and y offsets.
void DLRectangularGraphic::setX(double px, double py, double pw, double ph, qint64 anchorMode,
                                const platform::ValueDictionary& context)
{
    const RecordedState r = recordedStateOfContext(context);
    const Rect& r0 = r.rectInShapeSpace;

    // The enclosing group may have moved since the context was recorded.
    const Point recorded = r.canvasFromGroupTransform.transformPoint(r0.origin);
    const Point now = canvasFromGroupTransform().transformPoint(r0.origin);
    // A difference between two points is converted as a size, so the translation drops out. If the
    // group moved 10 to the right on the canvas and the graphic is neither scaled nor rotated, the
    // drift is -10, which keeps the frame at its proposed place on the canvas.
    const Size drift = shapeFromCanvasTransform().transformSize(Size{recorded.x - now.x, recorded.y - now.y});

    Rect proposed(px, py, pw, ph);
    // A negative size comes from dragging an edge past the opposite one. An x of 50 with width -20
    // becomes x 30 with width 20, the same area.
    if (proposed.size.width < 0) {
        proposed.origin.x += proposed.size.width;
        proposed.size.width = -proposed.size.width;
    }
    if (proposed.size.height < 0) {
        proposed.origin.y += proposed.size.height;
        proposed.size.height = -proposed.size.height;
    }

    // A graphic that was already smaller than its minimum may stay so.
    Size minimum = minimalValidSizeForProposedRect(proposed.offsetBy(r.anchor.x, r.anchor.y), true, true);
    // With a minimum of 10 and a recorded width of 6, the limit becomes 6.
    minimum.width = std::min(minimum.width, r0.size.width);
    minimum.height = std::min(minimum.height, r0.size.height);
    const Rect grown = DLRectEnsuringMinimumSize(autoresizingRectInShape(), proposed, minimum);

    // While autoresizing, neither the drift nor an origin shifted by the growing is applied:
    // resizeWithFrame has already carried its rectangle into the present group space. The size is
    // taken from grown in both cases.
    Point origin = r.isAutoresizing ? proposed.origin
                                    : Point{grown.origin.x + drift.width, grown.origin.y + drift.height};
    setWidth(grown.size.width);
    setHeight(grown.size.height);
    // Read back after the setters, so the anchor is placed for the size that was stored, not the
    // one asked for.
    const double w = width();
    const double h = height();

    // Goes through the recorded transforms because origin is a point of the recorded shape space;
    // the live ones may already differ.
    auto toGroup = [&](Point p) {
        return r.groupFromCanvasTransform.transformPoint(r.canvasFromShapeTransform.transformPoint(p));
    };
    switch (anchorMode) {
    // The anchor takes the whole displacement, and x and y stay as they are. Without scale or
    // rotation, an origin going from -5 to 15 moves an anchor at 100 to 120.
    case DLAnchorModeMoveWithShape: {
        const Size v = r.groupFromCanvasTransform.transformSize(r.canvasFromShapeTransform.transformSize(
            Size{origin.x - r0.origin.x, origin.y - r0.origin.y}));
        setAnchorX(r.anchor.x + v.width);
        setAnchorY(r.anchor.y + v.height);
        break;
    }
    // The anchor goes to the frame's own corner. On a flipped canvas that is the end at origin.y +
    // h: with origin.y 20 and height 30 the anchor lands at 50 and y becomes -30, so the frame
    // still starts at 20.
    case DLAnchorModeDefaultCorner: {
        const bool flipped = isOnFlippedCanvas();
        if (flipped)
            origin.y += h;
        const Point a = toGroup(origin);
        setAnchorX(a.x);
        setAnchorY(a.y);
        setX(0);
        setY(flipped ? -h : 0);
        break;
    }
    case DLAnchorModeProportional: {
        // The recorded anchor in the recorded shape space keeps its relative
        // place, or its distance to the nearer edge when it lies outside.
        const Point a = r.shapeFromCanvasTransform.transformPoint(r.canvasFromGroupTransform.transformPoint(r.anchor));
        // Returns the anchor's distance from the new minimum edge. For an edge range of 10 to 30
        // growing from length 20 to 40, an anchor at 15 gives 5 * 40 / 20 = 10, one at 35 gives 40
        // + 5 = 45, and one at 4 keeps -6. A length near zero has no ratio to scale by, so the
        // plain distance is used and the division avoided.
        auto offset = [](double a, double min, double max, double length, double newLength) {
            if (a > max)
                return newLength + (a - max);
            if (DLLessThanOrNearlyEqual(min, a) && DLLessThanOrNearlyEqual(a, max))
                return DLNearlyEqual(length, 0) ? a - min : (a - min) * newLength / length;
            return a - min;
        };
        const double ox = offset(a.x, r0.minX(), r0.maxX(), r0.size.width, w);
        const double oy = offset(a.y, r0.minY(), r0.maxY(), r0.size.height, h);
        const Point anchorPoint = toGroup(Point{origin.x + ox, origin.y + oy});
        setAnchorX(anchorPoint.x);
        setAnchorY(anchorPoint.y);
        // The offsets are the exact opposite of what was added to origin for the anchor, so the
        // frame begins at origin again.
        setX(-ox);
        setY(-oy);
        break;
    }
    // The anchor stays where it is, and the origin, being relative to it, is stored directly.
    default:
        setX(origin.x);
        setY(origin.y);
        break;
    }
}

// ---- autoresizing ------------------------------------------------------------------------

namespace {

// The siblings of a group share its transforms, so a lock of the canvas asks
// for the same two over and over. A Value is immutable: the last one made is
// handed out again for a transform equal to the bit (-0 and NaN included).
class TransformValueCache {
public:
    // The reference points into the cache and changes with the next different transform, so a
    // caller must copy it or use it at once. The null test keeps a fresh cache from matching a
    // default transform before a value has been made.
    const Value& valueFor(const platform::AffineTransform& t)
    {
        if (m_value.isNull() || std::memcmp(&t, &m_transform, sizeof t) != 0) {
            m_transform = t;
            m_value = DLValueWithTransform(t);
        }
        return m_value;
    }

private:
    platform::AffineTransform m_transform;
    Value m_value;
};

// What reading a transform back from the context gives: a transform that is
// not finite reads as the identity.
platform::AffineTransform asReadBack(const platform::AffineTransform& t)
{
    // The kept state must equal what decoding the context would give, or the frame setter would
    // act differently depending on which of the two it reads.
    return t.isFinite() ? t : platform::AffineTransform();
}

} // namespace

// Records the geometry that setX and resizeWithFrame later measure from. When a recording is under
// way for this graphic, the same values also go undecoded into m_lockedState, which spares
// recordedStateOfContext its pass over the entries.
platform::ValueDictionary DLRectangularGraphic::autoresizingContext() const
{
    // The keys are made once (every graphic of a canvas builds its context
    // at each lock), in the order transformations() lists them.
    static const Value canvasFromShape(DLContextKey::canvasFromShapeTransform),
        shapeFromCanvas(DLContextKey::shapeFromCanvasTransform),
        canvasFromGroup(DLContextKey::canvasFromGroupTransform),
        groupFromCanvas(DLContextKey::groupFromCanvasTransform), anchorKey(DLContextKey::anchor),
        inGroup(DLContextKey::rectInGroupSpace);
    // Keys the base context does not hold: appended without a search.
    platform::ValueDictionary context = DLGraphic::autoresizingContext();
    const AffineTransform toCanvas = canvasFromShapeTransform();
    const AffineTransform toShape = shapeFromCanvasTransform();
    context.append(canvasFromShape, DLValueWithTransform(toCanvas));
    context.append(shapeFromCanvas, DLValueWithTransform(toShape));
    // Built for this graphic's lock: the state the frame setter reads from
    // the context is kept as it reads back (see recordedStateOfContext),
    // marked as this lock's once all of it is there.
    DLLockedStateRecording* recording = DLCurrentLockedStateRecording();
    // A recording that belongs to another graphic must not mark this one's state as valid.
    if (recording && recording->graphic != this)
        recording = nullptr;
    if (recording) {
        // Invalid until the last field is written: if the build stops halfway, the generation
        // stays 0 and the context is decoded instead.
        m_lockedStateGeneration = 0;
        m_lockedState.rectInShapeSpace = rectInShapeSpace();
        // Decoding sets this flag when the autoresizing entry is present, so both ways agree as
        // long as the base context holds that entry.
        m_lockedState.isAutoresizing = true;
        m_lockedState.canvasFromShapeTransform = asReadBack(toCanvas);
        m_lockedState.shapeFromCanvasTransform = asReadBack(toShape);
    }
    const bool grouped = group() != nullptr;
    if (grouped) {
        // One cache for each direction, because each holds a single transform and alternating
        // between the two would replace it every time. Being per thread, they need no lock.
        thread_local TransformValueCache canvasFromGroupValues, groupFromCanvasValues;
        const AffineTransform fromGroup = canvasFromGroupTransform();
        const AffineTransform toGroup = groupFromCanvasTransform();
        context.append(canvasFromGroup, canvasFromGroupValues.valueFor(fromGroup));
        context.append(groupFromCanvas, groupFromCanvasValues.valueFor(toGroup));
        if (recording) {
            m_lockedState.canvasFromGroupTransform = asReadBack(fromGroup);
            m_lockedState.groupFromCanvasTransform = asReadBack(toGroup);
        }
    }
    const Point a = anchor();
    context.append(anchorKey, Value(a));
    // resizeWithFrame refuses to work with a context that lacks this entry.
    context.append(inGroup, Value(rectInGroupSpace()));
    // Only a context that records all of it answers from the lock alone; a
    // graphic outside any group reads its group transforms live.
    if (recording && grouped) {
        m_lockedState.anchor = a;
        m_lockedStateGeneration = recording->generation;
    }
    return context;
}

// At 2 the width and height may stretch with the frame; at 1 just the anchor is moved by
// resizeWithFrame. The base class's result is an upper limit: with a base of 2, a bound
// displayWidth gives 1, while a bound anchor gives 0 whatever the base.
qint64 DLRectangularGraphic::calculatedFrameCompatibility() const
{
    if (!usesVariable())
        return std::min<qint64>(DLGraphic::calculatedFrameCompatibility(), isLocallyTransformed() ? 1 : 2);
    if (hasVariableValueForProperty(kDisplayAnchorX) || hasVariableValueForProperty(kDisplayAnchorY))
        return 0;
    bool bound = false;
    for (const QString& key : kPositionSizeScaleRotationKeys)
        bound = bound || hasVariableValueForProperty(key);
    const qint64 base = DLGraphic::calculatedFrameCompatibility();
    return std::min<qint64>(base, !isLocallyTransformed() && !bound ? 2 : 1);
}

DLRectangularGraphic::Springs DLRectangularGraphic::effectiveSprings(const DLRectangularGraphic& graphic,
                                                                     qint64 frameCompatibility, const DLGraphic& frame)
{
    Springs s{graphic.flexibleMinX(), graphic.flexibleMaxX(), graphic.flexibleMinY(),
              graphic.flexibleMaxY(), graphic.flexibleWidth(), graphic.flexibleHeight()};
    // Inside a plain group everything scales with the group.
    if (frame.isMemberOf(DLGroup::staticClassInfo().name()))
        s = Springs{true, true, true, true, true, true};
    // Comes after the group case on purpose: a member of a plain group whose compatibility is 1
    // keeps all four margins flexible but loses width and height.
    if (frameCompatibility != 2)
        s.width = s.height = false;
    return s;
}

// Climbs from the graphic to the ancestor that sits directly in the frame, whose springs then
// decide; if none is found, the graphic itself does. The fallback holds when the decider is not
// rectangular. The frame must not be null, as it is dereferenced.
DLRectangularGraphic::Springs DLRectangularGraphic::springsForCodeInFrame(const std::shared_ptr<DLGraphic>& graphic,
                                                                          const std::shared_ptr<DLGraphic>& frame,
                                                                          bool flipped, Springs fallback)
{
    std::shared_ptr<DLGraphic> decider = graphic;
    for (auto current = graphic; current;) {
        auto parent = current->autoresizingFrameIgnoringAutoresizingInProgress();
        if (parent == frame) {
            decider = current;
            break;
        }
        current = parent;
    }
    Springs s = fallback;
    if (auto* r = dynamic_cast<DLRectangularGraphic*>(decider.get()))
        s = effectiveSprings(*r, r->frameCompatibility(), *frame);
    // A group that is rigid along an axis overrides the decider and the fallback alike: the
    // content keeps its size and its distance to one edge, and the slack goes to the other. Along
    // y, flipped chooses which edge that is.
    if (frame->isMemberOf(DLGroup::staticClassInfo().name())) {
        const auto* group = static_cast<const DLGroup*>(frame.get());
        if (!group->flexibleWidth()) {
            s.minX = false;
            s.width = false;
            s.maxX = true;
        }
        if (!group->flexibleHeight()) {
            s.minY = flipped;
            s.height = false;
            s.maxY = !flipped;
        }
    }
    return s;
}

// Starts from the rectangle recorded at the lock, not from the last result, so a long resize
// gathers no rounding errors.
void DLRectangularGraphic::resizeWithFrame(const std::shared_ptr<DLGraphic>& frame, const Rect& oldFrameRect,
                                           const Rect& newFrameRect)
{
    const platform::ValueDictionary& context = lockedAutoresizingContext();
    if (!frame || !context.contains(Value(DLContextKey::rectInGroupSpace))) {
        platform::softAssertionFailed(QStringLiteral("rectInGroupSpace not defined in context"));
        return;
    }
    const RecordedState r = recordedStateOfContext(context);
    const qint64 compatibility = lockedFrameCompatibility();
    // Under compatibility 1 the anchor is treated as a rectangle without size, so the springs
    // place a point and the graphic's size is left alone.
    Rect rect = compatibility == 1 ? Rect(r.anchor.x, r.anchor.y, 0, 0)
                                   : context.value(Value(DLContextKey::rectInGroupSpace)).toRect();
    // Out to the canvas by the recorded transform and back by the live one, which expresses the
    // recorded origin in the group space of this moment.
    rect.origin = groupFromCanvasTransform().transformPoint(r.canvasFromGroupTransform.transformPoint(rect.origin));
    const Springs s = effectiveSprings(*this, compatibility, *frame);
    Rect next = DLFrame::rectForGraphicRect(rect, oldFrameRect, newFrameRect, s.minX, s.maxX, s.minY, s.maxY, s.width,
                                            s.height);
    if (compatibility == 1) {
        setAnchor(Point{next.origin.x + newFrameRect.origin.x, next.origin.y + newFrameRect.origin.y});
        return;
    }
    // The result is relative to the new frame, while setX expects an origin relative to the
    // anchor. With a result of 30, a frame origin of 90 and a recorded anchor at 100, x becomes 30
    // + 90 - 100 = 20.
    next.origin.x += newFrameRect.origin.x - r.anchor.x;
    next.origin.y += newFrameRect.origin.y - r.anchor.y;
    setX(next.origin.x, next.origin.y, next.size.width, next.size.height, DLAnchorModeProportional, context);
}

// A negative revalidation also clears the cached compatibility; 0 and 1 are passed on as fixedMax.
// Undo calls the public setter with the old value, so it takes this same path. The early return
// for an equal value keeps a repeated setting from registering undo.
void DLRectangularGraphic::setSpring(bool& field, bool value, const char* key,
                                     void (DLRectangularGraphic::*setter)(bool), int revalidation)
{
    if (field == value)
        return;
    platform::KeyValueChangeScope notice(this, QString::fromLatin1(key));
    registerUndo(QStringLiteral("Change Autoresizing Behavior"),
                 [setter, old = field](DLGraphic& g) { (static_cast<DLRectangularGraphic&>(g).*setter)(old); });
    willChange();
    // Guards run in reverse order at the end: didChange comes after the validation and before the
    // key value notice closes.
    platform::ScopeGuard changed([&] { didChange(); });
    // Must be stored before validating, since the validation reads the fields.
    field = value;
    if (revalidation < 0)
        validateFlexibility();
    else
        validateFlexibilityWithFixedMax(revalidation != 0);
}

void DLRectangularGraphic::setFlexibleMinX(bool v)
{
    // The 0 makes the validation repair the other side: clearing minX while maxX and the width are
    // rigid turns maxX on, instead of putting back what was just cleared.
    setSpring(m_flexibleMinX, v, "flexibleMinX", &DLRectangularGraphic::setFlexibleMinX, 0);
}
void DLRectangularGraphic::setFlexibleMaxX(bool v)
{
    // The mirror case: with 1, clearing maxX turns minX on when nothing else on the axis can give.
    setSpring(m_flexibleMaxX, v, "flexibleMaxX", &DLRectangularGraphic::setFlexibleMaxX, 1);
}
void DLRectangularGraphic::setFlexibleMinY(bool v)
{
    setSpring(m_flexibleMinY, v, "flexibleMinY", &DLRectangularGraphic::setFlexibleMinY, 0);
}
void DLRectangularGraphic::setFlexibleMaxY(bool v)
{
    setSpring(m_flexibleMaxY, v, "flexibleMaxY", &DLRectangularGraphic::setFlexibleMaxY, 1);
}
void DLRectangularGraphic::setFlexibleWidth(bool v)
{
    setSpring(m_flexibleWidth, v, "flexibleWidth", &DLRectangularGraphic::setFlexibleWidth, -1);
}
void DLRectangularGraphic::setFlexibleHeight(bool v)
{
    setSpring(m_flexibleHeight, v, "flexibleHeight", &DLRectangularGraphic::setFlexibleHeight, -1);
}

void DLRectangularGraphic::validateFlexibility()
{
    // The caches go first because the validation asks for the frame compatibility and would
    // otherwise decide by an outdated one.
    setCachedFrameCompatibility(std::nullopt);
    setCachedHasFrame(std::nullopt);
    validateFlexibilityWithFixedMax(false);
}

// Keeps at least one flexible part on each axis. A flexible width or height does not count under
// compatibility 1, where the size is not resized: width on and both x margins off then still turns
// a margin on. The setters called here validate again, which ends once the margin is set.
void DLRectangularGraphic::validateFlexibilityWithFixedMax(bool fixedMax)
{
    // Undo restores exactly the stored combination.
    DLUndoManager* um = undoManager();
    if (um && um->isUndoing())
        return;
    const bool full = frameCompatibility() != 1;
    if (!(full && m_flexibleWidth) && !m_flexibleMinX && !m_flexibleMaxX)
        fixedMax ? setFlexibleMinX(true) : setFlexibleMaxX(true);
    if (!(full && m_flexibleHeight) && !m_flexibleMinY && !m_flexibleMaxY)
        fixedMax ? setFlexibleMinY(true) : setFlexibleMaxY(true);
}

// ---- regrouping, mirroring, anchors ------------------------------------------------------

namespace {

// Scale and rotation (degrees) of a shear-free reading of the matrix.
struct ScaleRotation {
    double scaleX, scaleY, rotation;
};

ScaleRotation scaleAndRotation(const AffineTransform& m)
{
    const AffineTransform::Decomposition parts = m.decompose();
    return {parts.scaleX, parts.scaleY, parts.rotation * 180.0 / M_PI};
}

} // namespace

// Carries the graphic into another group by going from shape to old group, canvas and new group;
// without a new group, canvas coordinates are the target. With pure translations, an anchor at x 5
// in a group at 10 is at 15 on the canvas and at -5 in a group at 20. Both results are computed
// before the first setter, as the setters change what they are derived from. Shear from the groups
// is not carried over.
void DLRectangularGraphic::changeTransformationUsingCanvasFromOldGroupTransform(
    const AffineTransform& oldTransform, const std::shared_ptr<DLGroup>& newGroup)
{
    const AffineTransform toNew = newGroup ? newGroup->shapeFromCanvasTransform() : AffineTransform();
    const ScaleRotation parts = scaleAndRotation(groupFromShapeTransform().appended(oldTransform).appended(toNew));
    const Point a = toNew.transformPoint(oldTransform.transformPoint(anchor()));
    setScaleX(parts.scaleX);
    setScaleY(parts.scaleY);
    setRotation(parts.rotation);
    setAnchorX(a.x);
    setAnchorY(a.y);
}

// The vertical flag negates x and the horizontal one negates y. Applying the mirror before and
// after the matrix turns a rotation of 30 degrees into -30 when one flag is set, and leaves it
// alone when both are. The frame's centre is the fixed point.
void DLRectangularGraphic::flipVertical(bool vertical, bool horizontal)
{
    DLGraphic::flipVertical(vertical, horizontal);
    const Rect r = rectInShapeSpace();
    const Point centre{r.midX(), r.midY()};
    const Point c0 = groupFromShapeTransform().transformPoint(centre);
    const AffineTransform f = AffineTransform::scaling(vertical ? -1 : 1, horizontal ? -1 : 1);
    const ScaleRotation parts = scaleAndRotation(f.appended(groupFromShapeTransform()).appended(f));
    setScaleX(parts.scaleX);
    setScaleY(parts.scaleY);
    setRotation(parts.rotation);
    const Point c1 = groupFromShapeTransform().transformPoint(centre);
    // Taken before the shift that brings the centre back, so the last call receives the anchor as
    // it was without that correction.
    const Point a0 = anchor();
    setAnchorX(m_anchorX + c0.x - c1.x);
    setAnchorY(m_anchorY + c0.y - c1.y);
    setAnchorWithoutMovingCanvasShapeTo(a0);
}

void DLRectangularGraphic::updateDirtyAnchors()
{
    if (!m_hasDirtyAnchor) {
        validateFlexibility();
        return;
    }
    // The vector from the anchor to its default corner, held as a Size so that converting it
    // leaves out the translation. On a flipped canvas the corner is at y plus the height.
    const Size corner{x(), y() + (isOnFlippedCanvas() ? height() : 0)};
    if (shouldMoveAnchorToDefaultPosition()) {
        // Converted to group space before anything moves. The frame offset and the anchor go
        // opposite ways and cancel out: unscaled, an anchor at 100 with x 8 becomes 108 with x 0.
        const Point d = sizeAsPoint(groupFromShapeTransform().transformSize(corner));
        moveRelativeToAnchorByOffset(Point{-corner.width, -corner.height});
        setAnchorX(m_anchorX + d.x);
        setAnchorY(m_anchorY + d.y);
    }
    updateAnchorVariableOffsets();
    validateFlexibility();
    // Cleared last, so the anchor still counts as dirty during the calls above.
    setHasDirtyAnchor(false);
}

void DLRectangularGraphic::endFlipnessChange()
{
    DLGraphic::endFlipnessChange();
    // A bound display y keeps meaning the same displayed value after the y
    // axis turned around.
    setIsSettingVariableProperty(true);
    // Lowers the flag however the method is left, so a failed assignment cannot leave it raised.
    platform::ScopeGuard done([this] { setIsSettingVariableProperty(false); });
    // A key without a provider is skipped. The others get their provider's current value assigned
    // again, now that the base class has finished the axis change.
    for (const QString& key : {QStringLiteral("displayY"), QStringLiteral("displayAnchorY")})
        if (auto provider = valueProviderForProperty(key))
            setValueForKey(provider->value(), key);
}
