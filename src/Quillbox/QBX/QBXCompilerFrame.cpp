// Resizing frames in programs: a frame is a rectangle variable; a graphic it
// governs gets its position and size as expressions over that variable,
// axis by axis from the graphic's springs. The flexible parts share the
// frame's change in proportion to their design sizes, and every edge that
// moves is rounded to a whole unit plus the fraction it had at the design
// size (an edge on the pixel grid stays on it).

#include "Quillbox/QBX/QBXCompilerGraphicVisitors.h"

#include "Quillbox/QBX/QBXInstruction.h"
#include "foundation/DLGeometry.h"
#include "model/graphics/DLGroup.h"
#include "model/graphics/DLRectangularGraphic.h"
#include "Quillbox/QBX/QBXCompilerHelpers.h"

#include <cmath>

namespace {

using qbxcompile::number2;
using qbxcompile::op2;

double fractionalPart(double value)
{
    return value - std::floor(value);
}

// numerator / denominator; 0 over a zero denominator, which has no share to
// give (NaN or infinity must never reach the program).
double share(double numerator, double denominator)
{
    return QBXIsNegligibleExtent(denominator) ? 0 : numerator / denominator;
}

platform::Rect frameSpaceRect(const std::shared_ptr<DLGraphic>& graphic)
{
    auto* r = dynamic_cast<DLRectangularGraphic*>(graphic.get());
    return r ? r->originAwareRectForFrameInFirstTransformedGroup_ShapeSpace() : platform::Rect();
}

} // namespace

QBXBytecodePtr QBXCompiler_Frame::declarationOfFrame(const std::shared_ptr<DLGraphic>& frame, QBXCompiler& code)
{
    if (!frame)
        return nullptr;
    return code.setOf(frame->identifier(),
                      QBXGraphicVisitorOf<QBXCompiler_RectangularGraphic>(*frame, code).frameRectOfGraphic(frame, code));
}

QBXBytecodePtr QBXCompiler_Frame::clipOfGraphic(const std::shared_ptr<DLGraphic>& graphic, QBXCompiler& code)
{
    if (!graphic)
        return QBXBytecode::bytecode();
    return QBXBytecodeWithOperand(QBXInstructionContextClipRect, code.idOf(graphic->identifier()));
}

bool QBXCompiler_Frame::getAutoresizingExpressions(QBXBytecodePtr* x, QBXBytecodePtr* y, QBXBytecodePtr* width,
                                                   QBXBytecodePtr* height, const std::shared_ptr<DLGraphic>& graphic,
                                                   QBXCompiler& code)
{
    if (!graphic)
        return false;
    const auto frame = code.frameOfGraphic(*graphic);
    if (!frame)
        return false;
    const platform::Rect g = frameSpaceRect(graphic);
    const platform::Rect f = frameSpaceRect(frame);

    DLRectangularGraphic::Springs s =
        DLRectangularGraphic::springsForCodeInFrame(graphic, frame, code.isFlipped(), {true, true, true, true, true, true});

    const QBXBytecodePtr frameRect = code.idOf(frame->identifier());
    QBXBytecodePtr marginX, marginY;
    getExpressionsNewMinMargin(&marginX, width, g.origin.x - f.origin.x,
                               f.origin.x + f.size.width - (g.origin.x + g.size.width), g.size.width,
                               QBXBytecodeWithOperand(QBXInstructionRectGetWidth, frameRect), s.minX, s.maxX, s.width,
                               fractionalPart(g.origin.x - f.origin.x),
                               fractionalPart(g.origin.x + g.size.width - f.origin.x), code);
    if (code.isFlipped())
        std::swap(s.minY, s.maxY);
    getExpressionsNewMinMargin(&marginY, height, g.origin.y - f.origin.y,
                               f.origin.y + f.size.height - (g.origin.y + g.size.height), g.size.height,
                               QBXBytecodeWithOperand(QBXInstructionRectGetHeight, frameRect), s.minY, s.maxY,
                               s.height, fractionalPart(g.origin.y - f.origin.y),
                               fractionalPart(g.origin.y + g.size.height - f.origin.y), code);
    *x = op2(QBXInstructionAdd, QBXBytecodeWithOperand(QBXInstructionRectGetMinX, frameRect), marginX);
    *y = op2(QBXInstructionAdd, QBXBytecodeWithOperand(QBXInstructionRectGetMinY, frameRect), marginY);
    return true;
}

void QBXCompiler_Frame::getExpressionsNewMinMargin(QBXBytecodePtr* newMinMargin, QBXBytecodePtr* newInnerDimension,
                                                   double m, double M, double s, const QBXBytecodePtr& O,
                                                   bool flexibleMin, bool flexibleMax, bool flexibleInner, double fm,
                                                   double fM, QBXCompiler&)
{
    const auto less = [&O](double c) { return expressionPlusConstant(O, -c); };
    const auto plus = [](const QBXBytecodePtr& e, double c) { return expressionPlusConstant(e, c); };
    const auto rounded = [](const QBXBytecodePtr& e, double c) { return QBXCompiler::rounded(e, c); };
    const auto times = [](const QBXBytecodePtr& e, double q) {
        return op2(QBXInstructionMul, e, QBXCompiler::float5(q));
    };

    QBXBytecodePtr min = number2(m);
    QBXBytecodePtr inner = number2(s);
    // A frame without extent on the axis gives the proportions no meaning:
    // the axis keeps its margin and size, as the model's resizing does.
    if (QBXIsNegligibleExtent(m + s + M)) {
        // nothing moves
    } else if (!flexibleMin && !flexibleInner) {
        // Both fixed: nothing moves.
    } else if (flexibleMin && !flexibleInner && !flexibleMax) {
        min = less(M + s);
    } else if (flexibleMin && !flexibleInner) {
        // Both margins share the change, the size stays.
        const QBXBytecodePtr e = QBXIsNegligibleExtent(M + m)
            ? op2(QBXInstructionDiv, less(s), number2(2))
            : times(less(s), m / (M + m));
        min = plus(rounded(e, fm), fm);
    } else if (!flexibleMin && !flexibleMax) {
        inner = less(M + m);
    } else if (flexibleMin && !flexibleMax) {
        // The minimum margin and the size share the change.
        const QBXBytecodePtr a = rounded(times(less(M), share(m, s + m)), fm);
        min = plus(a, fm);
        inner = op2(QBXInstructionSub, less(M + fm), a);
    } else if (!flexibleMin) {
        // The size and the maximum margin share the change.
        double d = fM - m;
        if (DLNearlyEqual(d, std::round(d)))
            d = 0;
        inner = plus(rounded(times(less(m), share(s, M + s)), d), d);
    } else {
        // Everything in proportion to the frame.
        const double total = M + m + s;
        const QBXBytecodePtr a = rounded(times(QBXBytecodeByJoining({O}), share(m, total)), fm);
        const QBXBytecodePtr b = rounded(times(QBXBytecodeByJoining({O}), share(m + s, total)), fM);
        min = plus(a, fm);
        inner = plus(op2(QBXInstructionSub, b, a), fM - fm);
    }
    *newMinMargin = min;
    *newInnerDimension = inner;
}
