// Resizing in generated code: the springs of a graphic in its frame written
// as expressions over the frame's rectangle variable, each moving edge
// snapped to the fraction of a pixel it has on the canvas, and points that
// follow a frame by their alignment.

#include "codegen/DLCodeProceduralVisitors.h"

#include "codegen/DLCodeProcedural.h"
#include "model/graphics/DLFrame.h"
#include "model/graphics/DLGraphic.h"
#include "model/graphics/DLGroup.h"
#include "model/graphics/DLRectangularGraphic.h"
#include "codegen/DLCodeNumbers.h"

#include <QRegularExpression>

#include <cmath>

namespace {

using dlcode::nearlyZero;

double fractionalPart(double value)
{
    return value - std::floor(value);
}

// The share numerator / denominator, or 0 when the denominator is zero
// (reported through `degenerate`): a zero size gives no proportion, and
// "nan" or "inf" must never reach the code.
double share(double numerator, double denominator, bool* degenerate)
{
    if (nearlyZero(denominator)) {
        *degenerate = true;
        return 0;
    }
    return numerator / denominator;
}

// The number the text begins with (leading blanks skipped), read without
// the C library's locale.
std::optional<double> leadingNumber(const QString& text)
{
    static const QRegularExpression number(QStringLiteral(R"(^\s*([-+]?(?:\d+\.?\d*|\.\d+)(?:[eE][-+]?\d+)?))"));
    const QRegularExpressionMatch match = number.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    bool ok = false;
    const double value = match.captured(1).toDouble(&ok);
    return ok ? std::optional<double>(value) : std::nullopt;
}

} // namespace

// ---------------------------------------------------------------- one axis

bool DLCodeProcedural_Frame::getExpressionsNewMinMargin(QString* newMinMargin, QString* newInnerDimension,
                                                        double L, double R, double W, const QString& outer,
                                                        bool flexibleMin, bool flexibleMax, bool flexibleInner,
                                                        double e, double f, DLCodeProcedural& code)
{
    const auto P = [&code](double v) { return code.prettyFloat2(v); };
    const auto F5 = [&code](double v) { return code.float5(v); };
    const auto plus = [&code](const QString& expression, double c) { return code.expressionPlusConstant(expression, c); };
    const auto minus = [&code](const QString& expression, double c) {
        return code.expressionMinusConstant(expression, c);
    };
    const auto rounded = [&code, &P](const QString& expression, double c) { return code.rounded(expression, P(c)); };
    const auto times = [](const QString& a, const QString& b) { return QStringLiteral("(%1) * %2").arg(a, b); };

    bool degenerate = false;
    QString min = P(L);
    QString inner = P(W);
    if (!flexibleMin && !flexibleInner) {
        // Both fixed: nothing moves.
    } else if (!flexibleMin && flexibleInner && !flexibleMax) {
        inner = minus(outer, L + R);
    } else if (!flexibleMin && flexibleInner) {
        // Rule A: the size and the maximum margin share the growth.
        const double d = f - L;
        const QString s = times(minus(outer, L), F5(share(W, W + R, &degenerate)));
        inner = nearlyZero(d - std::round(d)) ? rounded(s, 0) : plus(rounded(s, d), d);
    } else if (!flexibleInner && !flexibleMax) {
        min = minus(outer, W + R);
    } else if (!flexibleInner) {
        // Rule B: both margins share the growth, the size stays.
        const QString s = nearlyZero(L + R) ? QStringLiteral("(%1) / %2").arg(minus(outer, W), P(2))
                                            : times(minus(outer, W), F5(L / (L + R)));
        min = plus(rounded(s, e), e);
    } else if (!flexibleMax) {
        // Rule C: the minimum margin and the size share the growth.
        const QString n = rounded(times(minus(outer, R), F5(share(L, L + W, &degenerate))), e);
        min = plus(n, e);
        inner = QStringLiteral("%1 - %2").arg(minus(outer, R + e), n);
    } else {
        // Rule D: everything in proportion to the frame.
        const double o = L + W + R;
        const QString n = rounded(QStringLiteral("%1 * %2").arg(outer, F5(share(L, o, &degenerate))), e);
        min = plus(n, e);
        const QString far = rounded(QStringLiteral("%1 * %2").arg(outer, F5(share(L + W, o, &degenerate))), f);
        inner = plus(QStringLiteral("%1 - %2").arg(far, n), f - e);
    }
    *newMinMargin = min;
    *newInnerDimension = inner;
    return !degenerate;
}

// ---------------------------------------------------------------- a frame's rectangle

platform::Rect DLFrameRectForGraphicsOfFrame(DLRectangularGraphic& frame)
{
    if (!dynamic_cast<DLFrame*>(&frame))
        return frame.originAwareRectInOutermostUntransformedShapeSpace();
    platform::Rect rect = frame.rectInShapeSpace();
    const platform::Point anchor = frame.anchorInOutermostUntransformedGroup_ShapeSpace();
    rect.origin.x += anchor.x;
    rect.origin.y += anchor.y;
    const auto group = frame.group();
    const auto first = std::dynamic_pointer_cast<DLGroup>(group ? group->firstTransformedGraphicInHierarchy() : nullptr);
    rect.origin = first ? first->originAwareOriginOfRect(rect) : platform::Point{0, 0};
    return rect;
}

// ---------------------------------------------------------------- a graphic in its frame

void DLCodeProcedural_Frame::getAutoresizingExpressionsX(QString* x, QString* y, QString* width, QString* height,
                                                         const std::shared_ptr<DLGraphic>& graphic,
                                                         DLCodeProcedural& code)
{
    if (!graphic)
        return;
    const auto frame = code.frameOfGraphic(*graphic);
    if (!frame)
        return;
    const auto rectOf = [](DLGraphic& g) {
        auto* r = dynamic_cast<DLRectangularGraphic*>(&g);
        return r ? r->originAwareRectForFrameInFirstTransformedGroup_ShapeSpace() : platform::Rect();
    };
    const platform::Rect g = rectOf(*graphic);
    const platform::Rect fr = rectOf(*frame);

    DLRectangularGraphic::Springs s =
        DLRectangularGraphic::springsForCodeInFrame(graphic, frame, code.isFlipped(), {false, true, true, false, false, false});

    const QString identifier = frame->identifier();
    bool valid = getExpressionsNewMinMargin(x, width, g.origin.x - fr.origin.x,
                                            fr.origin.x + fr.size.width - (g.origin.x + g.size.width), g.size.width,
                                            code.widthRectAccessorFromExpression(identifier), s.minX, s.maxX, s.width,
                                            fractionalPart(g.origin.x - fr.origin.x),
                                            fractionalPart(g.origin.x + g.size.width - fr.origin.x), code);
    if (code.isFlipped())
        std::swap(s.minY, s.maxY);
    valid = getExpressionsNewMinMargin(y, height, g.origin.y - fr.origin.y,
                                       fr.origin.y + fr.size.height - (g.origin.y + g.size.height), g.size.height,
                                       code.heightRectAccessorFromExpression(identifier), s.minY, s.maxY, s.height,
                                       fractionalPart(g.origin.y - fr.origin.y),
                                       fractionalPart(g.origin.y + g.size.height - fr.origin.y), code)
        && valid;
    if (!valid) {
        DLCodeWarning::Objects objects;
        objects.insert(graphic);
        code.addWarningWithMessage(
            QStringLiteral("%1 has no extent to share its frame's resizing by; that share is 0.")
                .arg(graphic->description()),
            objects, true);
    }

    const auto absolute = [&code](const QString& text, const QString& frameMinimum) {
        if (const auto n = leadingNumber(text))
            return code.expressionPlusConstant(frameMinimum, *n);
        return QStringLiteral("%1 + %2").arg(frameMinimum, text);
    };
    *x = absolute(*x, code.minXFromExpression(identifier));
    *y = absolute(*y, code.minYFromExpression(identifier));
}

QString DLCodeProcedural_Frame::declarationOfFrame(const std::shared_ptr<DLGraphic>& frame, DLCodeProcedural& code)
{
    return declarationOfFrameRect(frame, code);
}

// ---------------------------------------------------------------- points in a frame

namespace {

// One coordinate following a frame: the old frame's minimum and extent on
// the axis, the new frame's minimum, maximum and extent expressions.
QString autoresizingExpression(double value, double oldMin, double oldExtent, const QString& newMin,
                               const QString& newMax, const QString& newExtent, qint64 alignment,
                               const DLCodeProcedural& code)
{
    const double d = value - oldMin;
    if (alignment == 0)
        return code.expressionMinusConstant(newMax, oldMin + oldExtent - value);
    // An old frame without extent gives no proportion: the point keeps its
    // offset from the minimum edge, as the model's resizing does.
    if (alignment == 1 || nearlyZero(oldExtent))
        return code.expressionPlusConstant(newMin, d);
    return QStringLiteral("%1 + %2 * %3").arg(newMin, code.float5(d / oldExtent), newExtent);
}

} // namespace

QString DLCodeProcedural_PathGraphic::autoresizingXExpressionForPoint(platform::Point point,
                                                                      const platform::Rect& oldFrameRect,
                                                                      const QString& newFrameRect,
                                                                      qint64 xAlignment, DLCodeProcedural& code)
{
    return autoresizingExpression(point.x, oldFrameRect.origin.x, oldFrameRect.size.width,
                                  code.minXFromExpression(newFrameRect), code.maxXFromExpression(newFrameRect),
                                  code.widthRectAccessorFromExpression(newFrameRect), xAlignment, code);
}

QString DLCodeProcedural_PathGraphic::autoresizingYExpressionForPoint(platform::Point point,
                                                                      const platform::Rect& oldFrameRect,
                                                                      const QString& newFrameRect,
                                                                      qint64 yAlignment, DLCodeProcedural& code)
{
    return autoresizingExpression(point.y, oldFrameRect.origin.y, oldFrameRect.size.height,
                                  code.minYFromExpression(newFrameRect), code.maxYFromExpression(newFrameRect),
                                  code.heightRectAccessorFromExpression(newFrameRect), yAlignment, code);
}
