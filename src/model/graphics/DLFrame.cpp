#include "model/graphics/DLFrame.h"

#include "foundation/DLGeometry.h"
#include "model/graphics/DLGroup.h"
#include "render/DLGraphicRenderer.h"

#include <cmath>

DL_DEFINE_CLASS(DLFrame)

const platform::ClassInfo& DLFrame::rendererClass() const
{
    return DLFrameRenderer::staticClassInfo();
}

void DLFrame::changeTransformationUsingCanvasFromOldGroupTransform(const platform::AffineTransform& oldTransform,
                                                                   const std::shared_ptr<DLGroup>& newGroup)
{
    const platform::Rect r = rectInShapeSpace();
    const platform::Point centre = groupFromShapeTransform().transformPoint({r.midX(), r.midY()});
    const platform::Point d = oldTransform.transformPoint(centre);
    const platform::Point e = newGroup ? newGroup->canvasFromShapeTransform().transformPoint(centre) : centre;
    const platform::AffineTransform back = newGroup ? newGroup->shapeFromCanvasTransform() : platform::AffineTransform();
    const platform::Size offset = back.transformSize({d.x - e.x, d.y - e.y});
    moveByOffset({offset.width, offset.height});
}

namespace {

// v rounded to the nearest value whose fractional part is f.
double roundToFraction(double v, double f)
{
    return std::floor(v - f + 0.5) + f;
}

double fraction(double v)
{
    return v - std::floor(v);
}

} // namespace

bool DLFrame::isValidForGraphic(const DLGraphic& graphic) const
{
    const platform::Rect f = rectInGroupSpace();
    if (f.isEmpty() || m_isBeingCreated)
        return false;
    const platform::Rect r = graphic.rectInGroupSpace();
    const auto* frame = dynamic_cast<const DLFrame*>(&graphic);
    switch (graphic.frameCompatibility()) {
    case 0:
        return false;
    case 1: {
        if (frame && DLRectArea(r) >= DLRectArea(f))
            return false;
        const auto* rect = dynamic_cast<const DLRectangularGraphic*>(&graphic);
        return rect && DLPointInRectInclusive(rect->anchor(), f);
    }
    default:
        break;
    }
    if (frame) {
        if (f.containsRect(r) && f != r)
            return true;
        if (m_isStrict || !(DLRectArea(f) > DLRectArea(r) && f.intersects(r)))
            return false;
        return !r.containsRect(f);
    }
    if (f.containsRect(r))
        return true;
    if (m_isStrict || !f.intersects(r))
        return false;
    return !r.containsRect(f.insetBy(-0.25, -0.25));
}

void DLFrame::getNewMinMargin(double* newMinMargin, double* newInnerDimension, double m, double M, double I, double N,
                              bool flexibleMin, bool flexibleMax, bool flexibleInner, double fm, double fM)
{
    double a = m;
    double inner = I;
    if (flexibleInner) {
        if (flexibleMin && flexibleMax) {
            a = roundToFraction(m * N / (m + M + I), fm);
            inner = roundToFraction((m + I) * N / (m + M + I), fM) - a;
        } else if (flexibleMax) {
            inner = roundToFraction(m + (N - m) * I / (M + I), fM) - m;
        } else if (flexibleMin) {
            a = roundToFraction((N - M) * m / (m + I), fm);
            inner = N - M - a;
        } else {
            inner = N - m - M;
        }
    } else if (flexibleMin && flexibleMax) {
        a = DLNearlyEqual(m + M, 0) ? roundToFraction((N - I) / 2, fm) : roundToFraction((N - I) * m / (m + M), fm);
    } else if (flexibleMin) {
        a = N - M - I;
    }
    *newMinMargin = a;
    *newInnerDimension = inner;
}

platform::Rect DLFrame::rectForGraphicRect(const platform::Rect& g, const platform::Rect& o, const platform::Rect& p,
                                           bool flexibleMinX, bool flexibleMaxX, bool flexibleMinY, bool flexibleMaxY,
                                           bool flexibleWidth, bool flexibleHeight)
{
    platform::Rect result;
    const double mx = g.minX() - o.minX();
    getNewMinMargin(&result.origin.x, &result.size.width, mx, o.maxX() - g.maxX(), g.size.width, p.size.width,
                    flexibleMinX, flexibleMaxX, flexibleWidth, fraction(mx), fraction(g.maxX() - o.minX()));
    const double my = g.minY() - o.minY();
    getNewMinMargin(&result.origin.y, &result.size.height, my, o.maxY() - g.maxY(), g.size.height, p.size.height,
                    flexibleMinY, flexibleMaxY, flexibleHeight, fraction(my), fraction(g.maxY() - o.minY()));
    return result;
}
