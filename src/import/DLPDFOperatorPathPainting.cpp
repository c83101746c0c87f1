// The path-painting operators: fills and strokes become path layers. A fill
// followed by a stroke of the same outline (as "B" does, or as producers
// write a fill and then the same path again to stroke it) ends in one layer
// with both paints.
#include "import/DLPDFContent.h"
#include "import/DLPDFLayer.h"
#include "import/DLPDFOperator.h"
#include "import/DLPDFOperatorSupport.h"

#include "platform/Assert.h"

#include <cmath>

namespace {

using Operators = std::vector<std::shared_ptr<DLPDFOperator>>;

// Each axis is tested on its own and the limit itself still counts as equal: x values 5 and
// 5.00005 match, 5 and 5.001 do not.
bool nearlyEqual(platform::Point a, platform::Point b)
{
    return std::fabs(a.x - b.x) <= 0.0001 && std::fabs(a.y - b.y) <= 0.0001;
}

// The same outline: element kinds and points equal within 0.0001.
bool haveSameGeometry(const platform::BezierPath& a, const platform::BezierPath& b)
{
    // Equal counts let one index run over both paths in the loop below; two empty paths count as
    // the same outline.
    if (a.elementCount() != b.elementCount())
        return false;
    for (int i = 0; i < a.elementCount(); ++i) {
        const platform::PathElement& x = a.element(i);
        const platform::PathElement& y = b.element(i);
        if (x.type != y.type)
            return false;
        // Only the points that this element type uses are compared, so what the remaining slots
        // hold cannot make two outlines differ.
        const int count = platform::associatedPointCount(x.type);
        for (int k = 0; k < count; ++k) {
            if (!nearlyEqual(x.points[size_t(k)], y.points[size_t(k)]))
                return false;
        }
    }
    return true;
}

// Takes one of three routes: the current path repeats the outline of the last layer, which then
// gets the stroke; the current path is something else and becomes a new layer; or no path is
// pending and the layer of the preceding fill is stroked. The description ends up as the line
// width that was used.
void stroke(DLPDFContent& content, QString* description)
{
    auto previous = std::dynamic_pointer_cast<DLPDFBezierLayer>(content.lastLayer());
    const DLPDFGraphicsState& state = *content.graphicsState();
    std::shared_ptr<DLPDFBezierLayer> target;
    bool isNew = false;
    if (content.isCurrentPathDefined()) {
        // Without a finished path nothing is drawn, and the description stays as the caller passed
        // it.
        std::optional<platform::BezierPath> path = content.finalizeCurrentPathAndDiscard(true);
        if (!path)
            return;
        // A layer that already has a stroke is not reused, since the new stroke would replace the
        // old one. Stroking the same outline twice in a row therefore gives two layers.
        if (previous && !previous->stroke() && haveSameGeometry(previous->bezierPath(), *path)) {
            target = previous;
            // Starting from the earlier path keeps the winding rule that fill() set on it; only
            // the pen settings come from the new path. The width has to be copied because fill()
            // left it at 0.
            platform::BezierPath reused = previous->bezierPath();
            reused.setLineWidth(path->lineWidth());
            reused.setLineCapStyle(path->lineCapStyle());
            reused.setLineJoinStyle(path->lineJoinStyle());
            reused.setMiterLimit(path->miterLimit());
            target->setBezierPath(reused);
        } else {
            target = DLPDFBezierLayer::layer();
            target->setBezierPath(*path);
            target->setShadow(content.shadow());
            isNew = true;
        }
    } else {
        // The path went into the fill just before: the fill's layer is stroked.
        if (!previous)
            platform::preconditionFailed(QStringLiteral("Previous layer was not Bezier Layer."));
        target = previous;
        platform::BezierPath path = previous->bezierPath();
        // fill() stored a width of 0, so the width is worked out again from the graphics state.
        // The absolute value keeps a negative mean scale from giving a negative width: width 2 at
        // scale -1.5 gives 3.
        path.setLineWidth(state.lineWidth() * std::fabs(state.transform().meanScale()));
        target->setBezierPath(path);
    }
    // At width 0 the layer gets no stroke paint, but a new layer is still added below.
    if (target->bezierPath().lineWidth() > 0)
        target->setStroke(state.stroke());
    // A reused layer is already the content's last layer; adding it again would put it in the tree
    // twice.
    if (isNew)
        content.addLayer(target);
    *description = DLPDFNumberText(target->bezierPath().lineWidth());
}

// Uses up the current path and adds it as a layer that has a fill but no stroke. That is the state
// in which stroke() can recognise the layer and add its own paint to it.
void fill(DLPDFContent& content, platform::WindingRule rule)
{
    std::optional<platform::BezierPath> path = content.finalizeCurrentPathAndDiscard(true);
    if (!path)
        return;
    path->setWindingRule(rule);
    path->setLineWidth(0);
    auto layer = DLPDFBezierLayer::layer();
    layer->setBezierPath(*path);
    layer->setFill(content.graphicsState()->fill());
    layer->setShadow(content.shadow());
    content.addLayer(layer);
}

} // namespace

// The combined operators hand simpler tokens to the content instead of painting themselves: "b"
// becomes "h" and "B", and "B" becomes "f" and "S". The fill has to come before "S", because
// stroke() looks for the filled layer as the last one. "n" finishes the path and ignores the
// result, so it adds no layer.
Operators DLPDFOperator::buildPathPaintingOperators()
{
    return {
        DLPDF_OPERATOR("Stroke", "S", "stroke", [](DLPDFContent& content, QString* description) { stroke(content, description); }),
        DLPDF_OPERATOR("Close and Stroke", "s", "closeAndStroke",
                       [](DLPDFContent& content, QString* description) { *description = content.invokeOperators({"h", "S"}); }),
        DLPDF_OPERATOR("Fill", "f", "fill",
                       [](DLPDFContent& content, QString*) { fill(content, platform::WindingRule::NonZero); }),
        DLPDF_OPERATOR("Fill (Legacy)", "F", "fillLegacy",
                       [](DLPDFContent& content, QString* description) { *description = content.invokeOperators({"f"}); }),
        DLPDF_OPERATOR("Fill Even-Odd", "f*", "fillEvenOdd",
                       [](DLPDFContent& content, QString*) { fill(content, platform::WindingRule::EvenOdd); }),
        DLPDF_OPERATOR("Fill and Stroke", "B", "fillAndStroke",
                       [](DLPDFContent& content, QString* description) { *description = content.invokeOperators({"f", "S"}); }),
        DLPDF_OPERATOR("Fill Even-Odd and Stroke", "B*", "fillEvenOddAndStroke",
                       [](DLPDFContent& content, QString* description) {
                           *description = content.invokeOperators({"f*", "S"});
                       }),
        DLPDF_OPERATOR("Close, Fill and Stroke", "b", "closeAndFillAndStroke",
                       [](DLPDFContent& content, QString* description) { *description = content.invokeOperators({"h", "B"}); }),
        DLPDF_OPERATOR("Close, Fill Even-Odd and Stroke", "b*", "closeAndFillEvenOddAndStroke",
                       [](DLPDFContent& content, QString* description) {
                           *description = content.invokeOperators({"h", "B*"});
                       }),
        DLPDF_OPERATOR("End Path", "n", "endPath",
                       [](DLPDFContent& content, QString*) { (void)content.finalizeCurrentPathAndDiscard(true); }),
    };
}
