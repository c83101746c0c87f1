// Canvas bounds, origin, origin type and y-axis orientation. The model's
// coordinates stay y-up from the origin; a flipped canvas only presents y
// pointing down.

#include "model/document/DLCanvas.h"

#include "model/document/DLDocument.h"
#include "model/document/DLUndoManager.h"
#include "model/graphics/DLGroup.h"
#include "platform/Assert.h"
#include "platform/UndoManager.h"
#include "model/editing/DLStaticMagnetLineCustom.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <optional>

using platform::Point;
using platform::Rect;
using platform::Size;

namespace {

// Changes a canvas's bounds, origin and y direction while keeping undo, change notices, cap lines
// and content in step. The size and position setters all go through setBounds, then replace the
// undo step's name with their own. The origin is not stored here but read from the root group's
// anchor, and the origin type is derived from that origin, the height and the flip flag. Setters
// that cause follow-up changes record one inverse call first, then switch undo registration off
// for the rest. A scoped guard at the end makes the canvas count as flipped while code is
// produced.
constexpr double kMaximumCanvasSide = 20000;

// Sides are whole numbers from 1 to the maximum: 99.2 gives 100, -5 gives 1 and 30000 gives 20000.
// Infinity and NaN give 1, not the maximum.
double normalisedSide(double side)
{
    if (!std::isfinite(side))
        return 1;
    return std::clamp(std::ceil(side), 1.0, kMaximumCanvasSide);
}

// A canvas without a document counts as non-native, which decides how origin types 1 and 2 are
// read.
bool isNativeTarget(const std::shared_ptr<DLDocument>& doc)
{
    if (!doc)
        return false;
    return DLDocument::isMacTarget(doc->operatingSystem());
}

// Disables undo registration of the manager (if any) for its lifetime.
class UndoOff {
public:
    explicit UndoOff(DLUndoManager* um)
    {
        if (um)
            m_scope.emplace(*um);
    }

private:
    std::optional<platform::UndoRegistrationDisabledScope> m_scope;
};

} // namespace

void DLCanvas::setBounds(const Rect& requested)
{
    // The cap lines keep their distances from the edges of the control rect
    // as it was before the change.
    const Rect originalControlRect = controlRectInRootGroupSpace();
    Point corner = requested.origin;
    if (!std::isfinite(corner.x))
        corner.x = 0;
    if (!std::isfinite(corner.y))
        corner.y = 0;
    const Rect r(DLPointRound(corner), Size{normalisedSide(requested.size.width), normalisedSide(requested.size.height)});

    // Recorded while registration is still on and m_bounds still holds the old value. The shifts
    // of origin, content and guides below get no record of their own, because replaying this call
    // works them out again.
    registerUndo(QStringLiteral("Change Canvas Bounds"), [old = m_bounds](DLCanvas& c) { c.setBounds(old); });
    canvasWillChangeInterface();
    platform::ScopeGuard interfaceDone([&] { canvasDidChangeInterface(); });

    const bool sizeChanged = !DLNearlyEqual(r.size.width, m_bounds.size.width)
                             || !DLNearlyEqual(r.size.height, m_bounds.size.height);
    if (sizeChanged) {
        canvasWillChangeSize();
        willChangeValueForKey(QStringLiteral("width"));
        willChangeValueForKey(QStringLiteral("height"));
    }
    // Guards run in reverse order of declaration, so the size notices close inside the interface
    // notice. They also close when an exception passes through, but the cap lines are then left
    // alone.
    platform::ScopeGuard sizeDone([&] {
        if (sizeChanged) {
            didChangeValueForKey(QStringLiteral("height"));
            didChangeValueForKey(QStringLiteral("width"));
            canvasDidChangeSize();
            if (std::uncaught_exceptions() == 0) {
                validateCapPositionsUsingOriginalControlRect(originalControlRect);
                // The caps' own undo records do not rename the step.
                setActionName(QStringLiteral("Change Canvas Bounds"));
            }
        }
    });
    const double oldHeight = m_bounds.size.height;
    m_bounds = r;

    // If the height goes from 200 to 260, dH is 60: an origin at y 200 moves to 260, and graphics
    // and guides move up by 60, keeping their distance from the top. An unflipped canvas needs no
    // shift, as its content is measured from the bottom.
    if (m_isFlipped && m_rootGroup) {
        // The content stays attached to the top edge; the inverse setBounds
        // repeats this the other way on undo.
        const double dH = r.size.height - oldHeight;
        UndoOff off(undoManager());
        // setOrigin ends with a cap validation of its own. The one for this change runs later in
        // sizeDone, against the control rect taken before anything moved.
        m_disableValidationOfCapLines = true;
        const Point o = origin();
        setOrigin(Point{o.x, o.y + dH});
        m_disableValidationOfCapLines = false;
        const GraphicList all = allGraphics();
        moveGraphics(GraphicSet(all.begin(), all.end()), Point{0, dH});
        for (const auto& guide : m_customLineMagnets) {
            DLLine line = guide->line();
            line.start.y += dH;
            line.end.y += dH;
            guide->setLine(line);
        }
    }
}

void DLCanvas::setSize(const Size& size)
{
    setBounds(Rect(m_bounds.origin, size));
    setActionName(QStringLiteral("Change Canvas Size"));
}

void DLCanvas::setPosition(const Point& position)
{
    setBounds(Rect(position, m_bounds.size));
    setActionName(QStringLiteral("Change Canvas Position"));
}

// A NaN width passes through std::max unchanged and becomes 1 only in setBounds.
void DLCanvas::setWidth(double width)
{
    setSize(Size{std::max(width, 1.0), m_bounds.size.height});
    setActionName(QStringLiteral("Change Canvas Size"));
}

void DLCanvas::setHeight(double height)
{
    setSize(Size{m_bounds.size.width, std::max(height, 1.0)});
    setActionName(QStringLiteral("Change Canvas Size"));
}

void DLCanvas::createFromPoint(Point start, Point end, bool)
{
    // The start counts one unit higher: a drag from (10, 20) to (110, 80) gives position (10, 21)
    // and size 100 by 59. With equal points the size is 0 by 1, which setBounds raises to 1 by 1.
    setPosition(Point{std::min(start.x, end.x), std::min(start.y + 1, end.y)});
    setSize(Size{std::fabs(end.x - start.x), std::fabs(end.y - (start.y + 1))});
}

platform::Size DLCanvas::pixelSize() const
{
    return Size{m_bounds.size.width * m_displayScale, m_bounds.size.height * m_displayScale};
}

Point DLCanvas::origin() const
{
    return m_rootGroup ? m_rootGroup->anchor() : Point{};
}

void DLCanvas::setOrigin(const Point& p)
{
    if (!m_rootGroup || DLPointNearlyEqual(p, origin()))
        return;
    const Rect originalControlRect = controlRectInRootGroupSpace();
    DLUndoManager* um = undoManager();
    // Only the first move of a coalesced run records an undo, so undoing returns to the origin
    // before the whole run. With registration off, as when setBounds calls this, neither the
    // record nor the coalescing starts.
    if (um && um->isUndoRegistrationEnabled() && !um->isCoalescingObject(*this, QStringLiteral("DLOrigin"))) {
        registerUndo(QStringLiteral("Move Graphic"), [old = origin()](DLCanvas& c) { c.setOrigin(old); });
        um->coalesceObject(*this, QStringLiteral("DLOrigin"));
    }
    canvasWillChange();
    platform::ScopeGuard done([&] { canvasDidChange(); });
    willChangeValueForKey(QStringLiteral("originType"));
    {
        UndoOff off(um);
        m_rootGroup->setAnchorWithoutMovingCanvasShapeTo(DLPointRound(p));
    }
    didChangeValueForKey(QStringLiteral("originType"));
    validateCapPositionsUsingOriginalControlRect(originalControlRect);
    setActionName(QStringLiteral("Move Graphic"));
}

// With height 200, an unflipped origin at (0, 0) is type 1 on a native target and 2 otherwise; a
// flipped origin at (0, 200) is the reverse. Other combinations give 0.
qint64 DLCanvas::originType() const
{
    const bool native = isNativeTarget(document());
    const Point o = origin();
    if (DLPointNearlyEqual(o, Point{0, 0}) && !m_isFlipped)
        return native ? 1 : 2;
    if (DLPointNearlyEqual(o, Point{0, height()}) && m_isFlipped)
        return native ? 2 : 1;
    return 0;
}

void DLCanvas::setOriginType(qint64 type)
{
    if (type == originType())
        return;
    DLChangeBracket changes(document());
    if (type == 1 || type == 2) {
        // For a native target type 1 is the lower-left corner, unflipped.
        const bool lowerLeft = (type == 1) == isNativeTarget(document());
        // setIsFlipped clears this flag itself, but returns early when the orientation already
        // matches; the guard covers that case.
        m_isFlippingInProgress = true;
        platform::ScopeGuard done([&] { m_isFlippingInProgress = false; });
        setOrigin(lowerLeft ? Point{0, 0} : Point{0, height()});
        setIsFlipped(!lowerLeft);
    }
    setActionName(QStringLiteral("Change Origin"));
}

namespace {

const char* const kDisplayKeys[] = {"displayX",
                                    "displayY",
                                    "displayAnchorX",
                                    "displayAnchorY",
                                    "displayControlPointX",
                                    "displayControlPointY",
                                    "displayFillPatternOffsetX",
                                    "displayFillPatternOffsetY"};

} // namespace

void DLCanvas::setIsFlipped(bool flipped)
{
    if (flipped == m_isFlipped)
        return;
    // Must come before UndoOff, or the record would be lost. The flip's side effects are not
    // recorded, since the inverse call repeats them.
    registerUndo(QStringLiteral("Change Y Axis Orientation"), [old = m_isFlipped](DLCanvas& c) { c.setIsFlipped(old); });
    UndoOff off(undoManager());
    DLChangeBracket changes(document());
    canvasWillChange();
    platform::ScopeGuard changed([&] { canvasDidChange(); });
    willChangeValueForKey(QStringLiteral("originType"));
    if (m_rootGroup)
        for (const char* key : kDisplayKeys)
            m_rootGroup->willChangeValueInAllGraphicsRecursiveForKey(QString::fromLatin1(key));
    if (m_rootGroup) {
        // The default anchors are flipped while m_isFlipped still has its old value; the begin and
        // end calls must enclose both steps.
        m_rootGroup->beginFlipnessChange();
        m_isFlippingInProgress = true;
        m_rootGroup->recursiveFlipDefaultAnchors();
    }
    m_isFlipped = flipped;
    m_isFlippingInProgress = false;
    if (m_rootGroup) {
        m_rootGroup->endFlipnessChange();
        // Closed in reverse order, so each key's notice nests inside the one opened before it.
        for (auto it = std::rbegin(kDisplayKeys); it != std::rend(kDisplayKeys); ++it)
            m_rootGroup->didChangeValueInAllGraphicsRecursiveForKey(QString::fromLatin1(*it));
    }
    didChangeValueForKey(QStringLiteral("originType"));
}

// ---- code of y-down targets

DLCanvas::FlippedForCode::FlippedForCode(const std::shared_ptr<DLCanvas>& canvas) : m_canvas(canvas)
{
    if (!m_canvas)
        return;
    // The caches as they were before: what is worked out while the canvas
    // answers as flipped stays out of them.
    m_bytecode = std::move(m_canvas->m_cachedSymbolBytecode);
    m_parameters = std::move(m_canvas->m_cachedSymbolParameters);
    m_thumbnail = std::move(m_canvas->m_cachedSymbolThumbnail);
    // Emptied explicitly instead of relying on the moves to leave nothing behind.
    m_canvas->m_cachedSymbolBytecode = nullptr;
    m_canvas->m_cachedSymbolParameters.reset();
    m_canvas->m_cachedSymbolThumbnail = nullptr;
    // A count, not a flag, so guards can nest: the canvas stays flipped for code until the
    // outermost one ends.
    ++m_canvas->m_flippedForCode;
}

// Overwrites whatever was cached during the guard's life with the saved values. An inner guard
// gives back the outer one's caches, so nested guards must end in reverse order.
DLCanvas::FlippedForCode::~FlippedForCode()
{
    if (!m_canvas)
        return;
    --m_canvas->m_flippedForCode;
    m_canvas->m_cachedSymbolBytecode = std::move(m_bytecode);
    m_canvas->m_cachedSymbolParameters = std::move(m_parameters);
    m_canvas->m_cachedSymbolThumbnail = std::move(m_thumbnail);
}
