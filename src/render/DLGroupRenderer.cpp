// Group and frame snapshots.

#include "render/DLGraphicRenderer.h"

#include "model/graphics/DLGroup.h"
#include "model/library/DLShadow.h"
#include "platform/Context.h"
#include "artwork/DLLooksmith.h"
#include "artwork/DLStyle.h"

// Captures a group as a tree of snapshots and draws that tree, and supplies the list thumbnails of
// groups and frames. Capturing a group asks for each child's snapshot, which descends into nested
// groups; drawing descends the same way, each level adding its transform to the context. Drawing
// reads only captured fields, never the model.
DL_DEFINE_CLASS(DLGroupRenderer)
DL_DEFINE_CLASS(DLFrameRenderer)

using platform::BezierPath;
using platform::Context;
using platform::Rect;

void DLGroupRenderer::initWithGraphic(DLGraphic& graphic)
{
    DLGraphicRenderer::initWithGraphic(graphic);
    auto* group = dynamic_cast<DLGroup*>(&graphic);
    // A graphic that is not a group keeps just the base fields and has no children to draw.
    if (!group)
        return;
    if (auto shadow = std::dynamic_pointer_cast<DLShadow>(group->shadow()))
        m_shadow = shadow->nsShadow();
    m_isSimpleGroup = group->isSimpleGroup();
    // Drawing uses these bounds after the group's transform is applied, so they are converted from
    // canvas to shape space here.
    m_drawingRectInShape = group->shapeFromCanvasTransform().transformRect(group->drawingRectInCanvasSpace());
    if (auto clip = std::dynamic_pointer_cast<DLRectangularGraphic>(group->clip())) {
        if (auto path = clip->drawingPathInShape()) {
            // Children are clipped in the group's space, without the clip graphic's own transform,
            // so that transform is built into the path now.
            path->transformUsingAffineTransform(clip->groupFromShapeTransform());
            m_clipWindingRule = path->windingRule();
            m_clipPathInGroup = std::move(path);
        }
    }
    for (const auto& child : group->shapesAndGroups())
        m_shapesAndGroupsRenderers.push_back(DLGraphicRenderer::rendererOfGraphic(*child));
}

void DLGroupRenderer::renderInRect(const Rect& requested, double displayScale) const
{
    if (!meetsRect(requested))
        return;
    Context* context = Context::current();
    if (!context)
        return;
    // The shadow is cast by all children together: each draws the whole
    // group area, even where it lies outside the requested rect.
    const Rect rect = m_shadow ? drawingRectInCanvasSpace() : requested;
    context->saveGState();
    context->concatCTM(groupFromShapeTransform());
    // The clip is set on the target, not once outside, because the target may be a separate bitmap
    // context that does not inherit it.
    const auto drawChildren = [&](Context& target) {
        if (m_clipPathInGroup)
            target.clipToPath(*m_clipPathInGroup, m_clipWindingRule);
        for (const auto& child : m_shapesAndGroupsRenderers)
            if (child->isVisible() && !child->isClip())
                child->renderInRect(rect, displayScale);
    };
    // A simple group draws straight into the context; shadow, alpha and blend mode are not applied
    // on this path.
    if (m_isSimpleGroup) {
        drawChildren(*context);
    } else {
        if (m_shadow) {
            // A blur of 60 at scale 2 is 120, over the limit of 100, so the group is then drawn
            // without its shadow.
            if (auto scaled = shadow(*m_shadow, displayScale, kShadowBlurRadiusLimit))
                context->setShadow(*scaled);
        }
        applyAlphaAndBlendMode(*context);
        // Shadow, alpha and blend mode must be set before this call, so that they act on the
        // finished layer and overlapping children do not show through one another.
        drawLayerCastingShadow(*context, m_drawingRectInShape, drawChildren);
    }
    context->restoreGState();
}

std::shared_ptr<platform::Image> DLGroupRenderer::miniThumbnail() const
{
    return thumbnailImage([](Context& context) {
        context.setStrokeColor(platform::Color::colorWithWhite(0.3, 0.7));
        context.setLineWidth(1);
        context.strokePath(BezierPath::bezierPathWithRect(Rect(3.5, 3.5, 9, 9)));
        context.setFillColor(platform::Color::colorWithWhite(1, 1));
        context.setStrokeColor(DLLooksmith::tableTextColor());
        // Each square is centred on a corner of the frame: 2.5 plus half of 2 is 3.5.
        for (const platform::Point corner : {platform::Point{2.5, 11.5}, {11.5, 11.5}, {11.5, 2.5}, {2.5, 2.5}}) {
            const BezierPath square = BezierPath::bezierPathWithRect(Rect(corner.x, corner.y, 2, 2));
            context.fillPath(square);
            context.strokePath(square);
        }
    });
}

std::shared_ptr<platform::Image> DLFrameRenderer::miniThumbnail() const
{
    return thumbnailImage([](Context& context) {
        context.setStrokeColor(DLStyle::selectedGraphicOutlineColor());
        context.setLineWidth(1);
        // The dash period of 3 divides the 9-point side evenly, so all four corners look alike,
        // and the phase of 0.5 lets a dash run across each.
        context.setLineDash(0.5, {2, 1});
        context.strokePath(BezierPath::bezierPathWithRect(Rect(3.5, 3.5, 9, 9)));
    });
}
