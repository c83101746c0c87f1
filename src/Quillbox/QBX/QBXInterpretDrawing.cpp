// Text, paths, the graphics state and nested symbols. Paths are shared by
// reference: the path instructions change the path on top of the stack for
// every holder. Rectangles that make paths are sanitised and numbers made
// finite, so nothing that is not finite reaches the context (it would stop
// all later drawing of the tile).

#include "Quillbox/QBX/QBXInstruction.h"
#include "Quillbox/QBX/QBXInterpret.h"
#include "Quillbox/QBX/QBXInterpreterContext.h"
#include "Quillbox/QBX/QBXPaths.h"

#include "foundation/NRVTextStoragePool.h"
#include "model/library/DLFont.h"
#include "platform/Context.h"

#include <algorithm>
#include <cmath>

using Item = QBXStackItem;
using platform::Point;
using platform::Rect;

namespace {

constexpr qint64 Num = QBXStackItemTypeNum;

// Used where a bad number may count as nothing, such as coordinates, angles and offsets. The sign
// is kept, so −3 stays −3, while NaN and both infinities become 0.
double finiteOrZero(double v) { return std::isfinite(v) ? v : 0; }
// NaN already fails the comparison with 0, so the finiteness test is there for positive infinity.
// Lengths, widths and radii go through here: 4 stays 4, −4 becomes 0.
double nonNegative(double v) { return std::isfinite(v) && v > 0 ? v : 0; }

// x and y not finite become 0; a width or height below 0 or not finite becomes 0.
Rect sanitized(const Rect& r)
{
    // A negative size is not turned round, it collapses: (10, NaN, −5, 20) becomes (10, 0, 0, 20).
    // ContextClipRect treats a negative size differently, by standardising it.
    return Rect(finiteOrZero(r.origin.x), finiteOrZero(r.origin.y), nonNegative(r.size.width), nonNegative(r.size.height));
}

// For callers that must skip or replace a bad rectangle as a whole, where zeroing single fields
// would draw in the wrong place.
bool rectIsFinite(const Rect& r)
{
    return std::isfinite(r.origin.x) && std::isfinite(r.origin.y) && std::isfinite(r.size.width)
           && std::isfinite(r.size.height);
}

bool pathIsFinite(const platform::BezierPath& path)
{
    // Looks only at the points that the element's type uses, so what the unused slots of an
    // element hold does not matter. A path without elements counts as finite.
    for (const platform::PathElement& e : path.elements())
        for (int i = 0; i < platform::associatedPointCount(e.type); ++i)
            if (!std::isfinite(e.points[i].x) || !std::isfinite(e.points[i].y))
                return false;
    return true;
}

// A scale factor that keeps the transform invertible: ≥ 0 becomes at least
// 0.001, negative at most −0.001, NaN −0.001, infinite 0.
double scaleFactor(double v)
{
    // NaN has to be caught first: NaN >= 0 is false, and std::min(NaN, −0.001) would hand the NaN
    // back.
    if (std::isnan(v))
        return -0.001;
    if (std::isinf(v))
        return 0;
    // Keeps the sign, so a mirroring scale still mirrors: 0 becomes 0.001, −0.0002 becomes −0.001,
    // and 2 or −2 pass unchanged.
    return v >= 0 ? std::max(v, 0.001) : std::min(v, -0.001);
}

platform::TextAlignment alignmentOf(quint8 byte) { return platform::textAlignmentFromInt(byte); }

// Mirrors a path about the horizontal centre line of r.
void mirrorAbout(platform::BezierPath& path, const Rect& r)
{
    // The flip comes first and the shift second, so y becomes 2 · origin.y + height − y. For a
    // rectangle from y 10 to y 30, 10 becomes 30, 30 becomes 10 and the centre line at 20 stays
    // put.
    platform::AffineTransform t = platform::AffineTransform::scaling(1, -1);
    t.append(platform::AffineTransform::translation(0, 2 * r.origin.y + r.size.height));
    path.transformUsingAffineTransform(t);
}

} // namespace

// Each case that takes operands follows one order: check their types with expect, read them with
// item(k, n), where k = 1 is the deepest of n, act, and only then replace or drop them. The
// references and pointers that item gives lead into the stack, so nothing may be read from them
// after that last step. False means the instruction failed; drawing that is merely skipped still
// returns true.
bool QBXMachine::executeDrawing(unsigned op)
{
    platform::Context& context = *m_args.context;
    switch (op) {
    // ---- fonts and text --------------------------------------------------------
    case QBXInstructionMakeFont: {
        if (!expect({QBXStackItemTypeString, Num}))
            return false;
        // std::max returns its first argument when that is NaN, so NaN gets past the minimum of 3
        // and is caught by the finiteness test below, as is infinity; both end as size 0. A size
        // of −5 becomes 3, and 12 stays 12.
        double size = std::max(item(2, 2).num(), 3.0);
        if (!std::isfinite(size))
            size = 0;
        // A font not installed here is drawn as documents draw it (DLFont).
        platform::Font font = platform::Font::fontWithName(item(1, 2).string(), size);
        if (font.isNull())
            font = DLFont::nsFontForMissingFont(item(1, 2).string(), size);
        // Takes the place of both operands, so the name must have been used for the last time by
        // now, including for the substitute font.
        replace(2, Item::makeFont(std::move(font)));
        return true;
    }
    case QBXInstructionStringDraw: {
        if (!expect({QBXStackItemTypeString, QBXStackItemTypeRect, QBXStackItemTypeFont,
                     QBXStackItemTypeHorizontalTextAlignment, QBXStackItemTypeColor}))
            return false;
        const QString& text = item(1, 5).string();
        const Rect r = item(2, 5).rect();
        const platform::Font* font = item(3, 5).font();
        // May be null, since a colour item can hold no colour; the text is then not drawn.
        const auto color = item(5, 5).color();
        // Through an empty clip (text of a graphic outside a tile) nothing
        // would show: the text is not laid out at all.
        const bool clippedAway = context.surfaceKind() == platform::SurfaceKind::Image
            && context.clipBoundingBox().isEmpty();
        if (color && rectIsFinite(r) && !clippedAway) {
            // A font item without a font falls back to the default-constructed one. The layout
            // wraps at r's width and is drawn inside the callback. For r = (10, 20, 100, 40) it is
            // placed at (10, 20) in a flipped run and at (10, 60) otherwise.
            const platform::Font f = font ? *font : platform::Font();
            NRVTextStoragePool::useTextStorageWithWithText(
                text, *color, f, alignmentOf(item(4, 5).byte()), platform::LineBreakMode::WordWrapping,
                {r.size.width, r.size.height}, [&](const platform::TextLayout& layout) {
                    // The first line at r's top: its greatest y, or its least y in a flipped run.
                    if (m_args.flipped)
                        context.drawText(layout, {r.origin.x, r.origin.y}, true);
                    else
                        context.drawText(layout, {r.origin.x, r.origin.y + r.size.height}, false);
                });
        }
        // Outside the condition on purpose: the five operands go whether or not the text was
        // drawn, so the stack depth the program counts on does not depend on the clip or on bad
        // numbers.
        drop(5);
        return true;
    }
    case QBXInstructionStringBoundingRect: {
        if (!expect({QBXStackItemTypeString, QBXStackItemTypeSize, QBXStackItemTypeFont,
                     QBXStackItemTypeHorizontalTextAlignment}))
            return false;
        const platform::Size s = item(2, 4).size();
        const platform::Font* font = item(3, 4).font();
        Rect used;
        // Measures with the same wrapping as StringDraw, so the two agree on line breaks for equal
        // widths. The program gives no colour here; black fills the parameter, and only the used
        // rectangle is read. The lambda writes to a local by reference, which relies on it running
        // before the call returns.
        NRVTextStoragePool::useTextStorageWithWithText(
            item(1, 4).string(), platform::Color::blackColor(), font ? *font : platform::Font(),
            alignmentOf(item(4, 4).byte()), platform::LineBreakMode::WordWrapping, s,
            [&](const platform::TextLayout& layout) { used = layout.usedRect(); });
        replace(4, Item::makeRect(used));
        return true;
    }

    // ---- making paths ------------------------------------------------------------
    case QBXInstructionMakePathRect:
    case QBXInstructionMakePathOval: {
        if (!expect({QBXStackItemTypeRect}))
            return false;
        // Cleaned before the path is made, because the path is shared from then on and nothing
        // later would correct its points. A negative width or height gives a path with no extent
        // in that direction.
        const Rect r = sanitized(topItem().rect());
        replace(1, Item::makePath(op == QBXInstructionMakePathRect ? platform::BezierPath::bezierPathWithRect(r)
                                                                  : platform::BezierPath::bezierPathWithOvalInRect(r)));
        return true;
    }
    case QBXInstructionMakePathRoundedRect: {
        if (!expect({QBXStackItemTypeRect, Num}))
            return false;
        const Rect r = sanitized(item(1, 2).rect());
        replace(2, Item::makePath(QBXPathAddRoundedRectWithCorners(QBXCornerAll, m_args.isIOS7, item(2, 2).num(), r)));
        return true;
    }
    case QBXInstructionMakePathRoundedRectCorners: {
        if (!expect({QBXStackItemTypeRect, QBXStackItemTypeCorners, Num}))
            return false;
        const Rect r = sanitized(item(1, 3).rect());
        // The byte is the set of corners to round. The mirroring below maps r onto itself, so the
        // outline stays in place and only the rounding swaps between the corners at low y and
        // those at high y.
        platform::BezierPath path =
            QBXPathAddRoundedRectWithCorners(item(2, 3).byte(), m_args.isIOS7, nonNegative(item(3, 3).num()), r);
        // Each flag names the same corner on screen in a flipped run.
        if (m_args.flipped)
            mirrorAbout(path, r);
        replace(3, Item::makePath(std::move(path)));
        return true;
    }
    case QBXInstructionMakePathArc: {
        if (!expect({QBXStackItemTypeRect, Num, Num, kBoolType, kBoolType}))
            return false;
        const Rect r = sanitized(item(1, 5).rect());
        // Both angles are made finite on their own, so one bad angle counts as 0 and leaves the
        // other as given.
        replace(5, Item::makePath(QBXPathWithArc(r, finiteOrZero(item(2, 5).num()), finiteOrZero(item(3, 5).num()), item(4, 5).isYes(),
                                                 item(5, 5).isYes())));
        return true;
    }
    // The path starts without a current point, which is why the building instructions below test
    // for one before they add a line, a curve or a close.
    case QBXInstructionMakePath: return push(Item::makePath({}));
    case QBXInstructionMakePathByTransformingPath: {
        if (!expect({QBXStackItemTypePath, QBXStackItemTypeAffineTransform}))
            return false;
        // A copy is needed because the box on the stack may have other holders; transforming it in
        // place would move the path for all of them.
        platform::BezierPath copy = *item(1, 2).path();
        // The transform is used as it stands, so coordinates can stop being finite here although
        // the building instructions clean theirs. That is why filling, stroking and clipping test
        // the whole path again.
        copy.transformUsingAffineTransform(item(2, 2).transform());
        replace(2, Item::makePath(std::move(copy)));
        return true;
    }

    // ---- building paths (the path stays on top) -----------------------------------
    case QBXInstructionPathMoveTo:
    case QBXInstructionPathAddLineTo: {
        if (!expect({QBXStackItemTypePath, Num, Num}))
            return false;
        // A reference to the shared path, not a copy: the point added below is seen by every
        // holder of the box.
        platform::BezierPath& path = *item(1, 3).path();
        const Point p{finiteOrZero(item(2, 3).num()), finiteOrZero(item(3, 3).num())};
        // A line needs a point to start from. On an empty path, a line to (5, 5) therefore only
        // moves there, and the next line is the first to draw anything.
        if (op == QBXInstructionPathMoveTo || !path.hasCurrentPoint())
            path.moveToPoint(p);
        else
            path.lineToPoint(p);
        // Removes the two numbers and leaves the path on top, ready for the next building
        // instruction.
        keepFirst(3);
        return true;
    }
    case QBXInstructionPathAddCurveTo: {
        if (!expect({QBXStackItemTypePath, Num, Num, Num, Num, Num, Num}))
            return false;
        platform::BezierPath& path = *item(1, 7).path();
        const Point c1{finiteOrZero(item(2, 7).num()), finiteOrZero(item(3, 7).num())};
        const Point c2{finiteOrZero(item(4, 7).num()), finiteOrZero(item(5, 7).num())};
        const Point end{finiteOrZero(item(6, 7).num()), finiteOrZero(item(7, 7).num())};
        // Without a current point the curve shrinks to a move to its end point and both control
        // points are ignored, so a following segment still starts where the program expects.
        if (!path.hasCurrentPoint())
            path.moveToPoint(end);
        else
            path.curveToPoint(end, c1, c2);
        keepFirst(7);
        return true;
    }
    case QBXInstructionPathClose: {
        if (!expect({QBXStackItemTypePath}))
            return false;
        platform::BezierPath& path = *topItem().path();
        // Closing a path that has no current point does nothing and is not an error.
        if (path.hasCurrentPoint())
            path.closePath();
        return true;
    }
    case QBXInstructionPathDrawFill:
    case QBXInstructionPathDrawFillEvenOdd:
    case QBXInstructionPathDrawStroke: {
        if (!expect({QBXStackItemTypePath, QBXStackItemTypeColor}))
            return false;
        const platform::BezierPath& path = *item(1, 2).path();
        const auto color = item(2, 2).color();
        // A missing colour or a path with a non-finite point skips the drawing only; the stack
        // ends up the same as after a successful draw.
        if (color && pathIsFinite(path)) {
            if (op == QBXInstructionPathDrawStroke) {
                // No save surrounds this, so the colours set here and in the fill branch stay in
                // the context after the instruction.
                context.setFillAndStrokeColor(*color);
                context.strokePath(path);
            } else {
                context.setFillColor(*color);
                context.fillPath(path, op == QBXInstructionPathDrawFill ? platform::WindingRule::NonZero
                                                                        : platform::WindingRule::EvenOdd);
            }
        }
        // Drops the colour alone. The path remains, so a program can fill it and then stroke it
        // without building it twice.
        keepFirst(2);
        return true;
    }
    case QBXInstructionPathGetPathBoundingBox:
    case QBXInstructionPathGetBoundingBox: {
        if (!expect({QBXStackItemTypePath}))
            return false;
        const platform::BezierPath& path = *topItem().path();
        // The two boxes differ for curves. From (0, 0) to (10, 0) with control points (0, 10) and
        // (10, 10), the curve itself rises to y = 7.5, while the box around the control points
        // reaches 10. The box is taken before replace lets go of the path.
        const Rect box = op == QBXInstructionPathGetPathBoundingBox ? path.bounds() : path.controlPointBounds();
        replace(1, Item::makeRect(box));
        return true;
    }

    // ---- graphics state -------------------------------------------------------------
    case QBXInstructionContextBeginTransparencyLayer:
        // Asked before the layer exists, with the clip's area as its size. If holdLayer refuses,
        // the instruction fails and no layer has been begun.
        if (!holdLayer(clipDevicePixels()))
            return false;
        context.beginTransparencyLayer();
        return true;
    case QBXInstructionContextBeginTransparencyLayerWithRect: {
        if (!expect({QBXStackItemTypeRect}))
            return false;
        const Rect r = topItem().rect();
        // A layer is begun either way, so that the program's End still
        // matches; with a rectangle it is no larger than the rectangle.
        double pixels = clipDevicePixels();
        if (rectIsFinite(r)) {
            // The area is counted in device pixels, so the current transform matters: a 10 × 20
            // rectangle under a scale of 2 covers 20 × 40 = 800 pixels. The smaller of this and
            // the clip's area is what holdLayer is asked for.
            const Rect device = context.ctm().transformRect(r);
            pixels = std::min(pixels, std::abs(device.size.width * device.size.height));
        }
        if (!holdLayer(pixels))
            return false;
        if (rectIsFinite(r))
            context.beginTransparencyLayerWithRect(r);
        else
            context.beginTransparencyLayer();
        drop(1);
        return true;
    }
    case QBXInstructionContextEndTransparencyLayer:
        // Never a layer the caller opened before the run.
        if (context.transparencyLayerDepth() > m_entryLayerDepth)
            context.endTransparencyLayer();
        // A surplus End is ignored and the program goes on.
        return true;
    case QBXInstructionContextSetMiterLimit:
    case QBXInstructionContextSetLineWidth:
    case QBXInstructionContextSetAlpha:
    case QBXInstructionContextRotate: {
        if (!expect({Num}))
            return false;
        const double v = topItem().num();
        switch (op) {
        case QBXInstructionContextSetMiterLimit:
            // A limit that is not finite leaves the earlier one in force, unlike the other three
            // settings here, which fall back to a value of their own.
            if (std::isfinite(v))
                context.setMiterLimit(v);
            break;
        case QBXInstructionContextSetLineWidth: context.setLineWidth(nonNegative(v)); break;
        // NaN is tested apart because std::clamp would return it unchanged. Infinity becomes 1,
        // negative infinity 0.
        case QBXInstructionContextSetAlpha: context.setAlpha(std::isnan(v) ? 0 : std::clamp(v, 0.0, 1.0)); break;
        // Only rotation can arrive here, since the outer labels let just four instructions in. An
        // angle that is not finite turns nothing.
        default: context.rotateCTM(finiteOrZero(v)); break;
        }
        drop(1);
        return true;
    }
    case QBXInstructionContextSetLineCap: {
        if (!expect({QBXStackItemTypeLineCap}))
            return false;
        const quint8 cap = topItem().byte();
        // Only 0 to 2 are cast to the enumeration; any other byte from the program falls back to a
        // butt cap, so no undefined style reaches the context.
        context.setLineCap(cap <= 2 ? platform::LineCapStyle(cap) : platform::LineCapStyle::Butt);
        drop(1);
        return true;
    }
    case QBXInstructionContextSetLineJoin: {
        if (!expect({QBXStackItemTypeLineJoin}))
            return false;
        const quint8 join = topItem().byte();
        context.setLineJoin(join <= 2 ? platform::LineJoinStyle(join) : platform::LineJoinStyle::Miter);
        drop(1);
        return true;
    }
    case QBXInstructionContextSetLineDash: {
        if (!expect({Num, Num, Num}))
            return false;
        // The first number is the phase and may be negative, so it is only made finite. The two
        // dash lengths are also kept from falling below 0.
        context.setLineDash(finiteOrZero(item(1, 3).num()), {nonNegative(item(2, 3).num()), nonNegative(item(3, 3).num())});
        drop(3);
        return true;
    }
    case QBXInstructionContextSetBlendMode: {
        if (!expect({QBXStackItemTypeBlendMode}))
            return false;
        const quint8 mode = topItem().byte();
        // The compositing modes above 15 have no PDF equivalent.
        if (mode > 15)
            m_result |= QBXResultNotPDFCompatible;
        // The mode is set even when the flag was raised above; the flag only reports on the run
        // and does not change the drawing.
        context.setBlendMode(platform::blendModeFromInt(mode));
        drop(1);
        return true;
    }
    case QBXInstructionContextSetPatternPhase:
    case QBXInstructionContextScale:
    case QBXInstructionContextTranslate: {
        if (!expect({Num, Num}))
            return false;
        // Scaling needs its own guard: 0 is harmless as a shift or phase, but as a scale it would
        // flatten everything drawn later. A scale of (0, −2) becomes (0.001, −2).
        const double a = item(1, 2).num(), b = item(2, 2).num();
        if (op == QBXInstructionContextSetPatternPhase)
            context.setPatternPhase({finiteOrZero(a), finiteOrZero(b)});
        else if (op == QBXInstructionContextScale)
            context.scaleCTM(scaleFactor(a), scaleFactor(b));
        else
            context.translateCTM(finiteOrZero(a), finiteOrZero(b));
        drop(2);
        return true;
    }
    case QBXInstructionContextClip:
    case QBXInstructionContextClipEvenOdd: {
        if (!expect({QBXStackItemTypePath}))
            return false;
        QBXBox* box = topItem().box();
        const platform::BezierPath& path = *topItem().path();
        // A path that is not finite clips everything away.
        context.clipToPath(pathIsFinite(path) ? path : platform::BezierPath(),
                           op == QBXInstructionContextClip ? platform::WindingRule::NonZero
                                                          : platform::WindingRule::EvenOdd);
        // The path stays on the stack, so m_lastClipPath needs a reference of its own. Retaining
        // the new box before releasing the old one keeps the count right when both are the same
        // box. GradientDrawAngle reads this path for its extent.
        box->retain();
        if (m_lastClipPath)
            m_lastClipPath->release();
        m_lastClipPath = box;
        return true;
    }
    case QBXInstructionContextClipRect: {
        if (!expect({QBXStackItemTypeRect}))
            return false;
        const Rect r = topItem().rect();
        // A negative size is turned round here, not zeroed: (10, 0, −4, 5) becomes (6, 0, 4, 5). A
        // rectangle that is not finite becomes the empty one, which clips everything away.
        const Rect clip = rectIsFinite(r) ? r.standardized() : Rect();
        context.clipToRect(clip);
        if (m_lastClipPath)
            m_lastClipPath->release();
        // The new box is not retained: the reference it is created with belongs to m_lastClipPath,
        // and the next clip instruction releases it. The rectangle is recorded as a path so that
        // angle gradients can treat both kinds of clip alike.
        m_lastClipPath = new QBXPathBox(platform::BezierPath::bezierPathWithRect(clip));
        drop(1);
        return true;
    }
    case QBXInstructionContextConcatTransform:
        if (!expect({QBXStackItemTypeAffineTransform}))
            return false;
        context.concatCTM(topItem().transform());  // singular or not finite: skipped
        drop(1);
        return true;
    case QBXInstructionContextSave: context.saveGState(); return true;
    case QBXInstructionContextRestore:
        // Never below the depth the run started at: the caller's saves are not the program's.
        if (context.gStateDepth() > m_entryStateDepth)
            context.restoreGState();
        return true;
    case QBXInstructionContextUnsetShadow: context.setShadow(platform::Size{}, 0, std::nullopt); return true;
    // Lets a program read the scale that ContextSetShadow and nested symbols are multiplied by.
    case QBXInstructionContextAccessScaleRatio: return push(Item::makeNum(m_args.displayScale));

    // ---- nested symbols -----------------------------------------------------------------
    case QBXInstructionSymbolDraw: {
        // Held in 64 bits so that 3 + 2 · pairs cannot wrap: the largest 32-bit count gives
        // 8589934593. The count comes from the instruction's bytes, so it must pass operandsFit
        // and expectCount before it is used to index the stack.
        const quint64 pairs = QBXReadUInt32(m_bytes, m_cursor);
        if (!operandsFit() || !expectCount(3 + 2 * pairs))
            return false;
        if (!expect({kBoolType, Num, QBXStackItemTypeString}))
            return false;
        // With two pairs and m_top = 6, this is 6 − 2 − 4 = 0: the pairs lie at 0 to 3, and the
        // flag, the scale and the identifier at 4, 5 and 6.
        const qint64 first = m_top - 2 - qint64(2 * pairs);  // the deepest pair's name
        for (quint64 k = 0; k < pairs; ++k) {
            const Item& name = m_stack[size_t(first + qint64(2 * k))];
            const Item& value = m_stack[size_t(first + qint64(2 * k) + 1)];
            // The pairs are checked by hand because their number varies. All are checked before
            // any is converted, and the messages count from the deepest item, so pair k = 1 is
            // reported as items 3 and 4.
            if (name.itemType != QBXStackItemTypeString)
                return fail(QStringLiteral("item%1.itemType == QBXStackItemTypeString").arg(2 * k + 1));
            if (value.itemType == QBXStackItemTypeUnused)
                return fail(QStringLiteral("item%1.itemType != QBXStackItemTypeUnused").arg(2 * k + 2));
        }
        const bool flipped = item(1, 3).isYes();
        const double scale = item(2, 3).num();
        const QString identifier = item(3, 3).string();
        platform::ValueDictionary parameters;
        // From the pair nearest the top down, so a name given twice keeps the deeper value.
        for (quint64 k = pairs; k-- > 0;) {
            const Item& name = m_stack[size_t(first + qint64(2 * k))];
            const Item& value = m_stack[size_t(first + qint64(2 * k) + 1)];
            parameters.insert(platform::Value(name.string()), QBXObjectFromStackItem(value));
        }
        // A damaged file may hold a symbol that draws itself: deeper nesting draws nothing.
        if (m_args.host && nestingDepth() < kMaximumNesting) {
            // The save and restore keep the nested symbol's changes to transform, clip and colours
            // away from the rest of this program.
            context.saveGState();
            // The scales multiply: a symbol drawn at scale 2 in a run with display scale 2 is
            // asked for at 4.
            const quint64 nested = m_args.host->drawSymbolWithIdentifier(
                identifier, context, m_args.colorSpace, parameters, scale * m_args.displayScale, flipped);
            // Only the PDF flag is passed up; other result bits of the nested symbol do not become
            // results of this run.
            m_result |= nested & QBXResultNotPDFCompatible;
            context.restoreGState();
        }
        // Also reached when there is no host or the nesting is too deep, so a symbol that was not
        // drawn still uses up its operands.
        drop(3 + qint64(2 * pairs));
        return true;
    }
    default: return fail(QStringLiteral("no drawing instruction %1").arg(op));
    }
}
