// The current path and the groups of the layer tree: how painted layers are
// inserted, and how clips and soft masks open groups of their own.
#include "import/DLPDFContent.h"

#include "import/DLImportLimits.h"
#include "import/DLPDFLayer.h"
#include "import/DLPDFPage.h"

#include "platform/Assert.h"

#include <cmath>

platform::BezierPath& DLPDFContent::currentPath()
{
    if (!m_currentPath)
        m_currentPath = platform::BezierPath();
    return *m_currentPath;
}

std::optional<platform::BezierPath> DLPDFContent::finalizeCurrentPathAndDiscard(bool discard)
{
    if (!m_currentPath)
        platform::preconditionFailed(QStringLiteral("Undefined current path"));
    const DLPDFGraphicsState& state = *m_graphicsState;
    const platform::AffineTransform& transform = state.transform();
    platform::BezierPath path = m_currentPath->transformedBy(transform);
    const double scale = std::fabs(transform.meanScale());
    path.setLineWidth(state.lineWidth() * scale);
    path.setLineCapStyle(state.lineCap() <= 2 ? platform::LineCapStyle(state.lineCap()) : platform::LineCapStyle::Butt);
    path.setLineJoinStyle(state.lineJoin() <= 2 ? platform::LineJoinStyle(state.lineJoin())
                                                : platform::LineJoinStyle::Miter);
    path.setMiterLimit(state.miterLimit() * scale);
    const std::vector<double>& dash = state.dashPattern();
    if (!dash.empty()) {
        // Two lengths, unscaled: the first twice when only one is given.
        const double on = dash[0];
        const double off = dash.size() > 1 ? dash[1] : dash[0];
        path.setLineDash({on, off}, state.dashPhase());
    }
    if (discard)
        m_currentPath.reset();
    if (path.isEmpty())
        return std::nullopt;
    // Coordinates past double's range after the transform: nothing to draw.
    const platform::Rect bounds = path.controlPointBounds();
    if (!std::isfinite(bounds.origin.x) || !std::isfinite(bounds.origin.y) || !std::isfinite(bounds.size.width)
        || !std::isfinite(bounds.size.height) || !std::isfinite(path.lineWidth()) || !std::isfinite(path.miterLimit()))
        return std::nullopt;
    return path;
}

const std::shared_ptr<DLPDFGroupLayer>& DLPDFContent::topGroupLayer() const
{
    return m_nestedGroups.back();
}

void DLPDFContent::addLayer(const std::shared_ptr<DLPDFLayer>& layer)
{
    m_lastLayer = layer;
    if (m_isBuildingShadowPlaceholder || !layer)
        return;
    std::shared_ptr<DLPDFLayer> inserted = layer;
    const int blendMode = m_graphicsState->blendMode();
    if (blendMode != 0) {
        auto wrapper = DLPDFGroupLayer::layer();
        wrapper->setBlendMode(blendMode);
        wrapper->mutableSublayers().push_back(layer);
        inserted = wrapper;
    }
    topGroupLayer()->mutableSublayers().push_back(std::move(inserted));
}

void DLPDFContent::addLayers(const std::vector<std::shared_ptr<DLPDFLayer>>& layers)
{
    for (const std::shared_ptr<DLPDFLayer>& layer : layers)
        addLayer(layer);
}

void DLPDFContent::openGroup(const std::shared_ptr<DLPDFGroupLayer>& group)
{
    addLayer(group);
    m_nestedGroups.push_back(group);
    DLPDFGraphicsState& state = *m_graphicsState;
    // The wrapper made by addLayer carries the blend mode; the group has no opacity of its own.
    state.setBlendMode(0);
    state.stroke().setOpacity(1);
    state.fill().setOpacity(1);
    state.setGroupLayer(group);
}

bool DLPDFContent::checkNesting()
{
    const int maximum = m_session->limits.maximumPDFGroupDepth;
    if (qsizetype(m_nestedGroups.size()) < qsizetype(maximum))
        return true;
    stopScanWithIssue(QStringLiteral("groups nested over %1 deep").arg(maximum));
    return false;
}

bool DLPDFContent::prepareTopGroup(bool nesting)
{
    const std::shared_ptr<DLPDFGroupLayer> top = topGroupLayer();
    if (!nesting && top->sublayers().empty()) {
        m_graphicsState->setGroupLayer(top);
        return true;
    }
    if (!checkNesting())
        return false;
    openGroup(DLPDFGroupLayer::layer());
    return true;
}

void DLPDFContent::updateTopGroupWhileNesting(bool nesting)
{
    (void)prepareTopGroup(nesting);
}

void DLPDFContent::beginGroupWithClip(const std::shared_ptr<DLPDFLayer>& clip)
{
    if (auto bezier = std::dynamic_pointer_cast<DLPDFBezierLayer>(clip)) {
        platform::BezierPath path = bezier->bezierPath();
        path.setLineWidth(0);
        bezier->setBezierPath(path);
    }
    // Clips intersect by nesting: a group's clip is never replaced.
    if (!prepareTopGroup(topGroupLayer()->clip() != nullptr))
        return;
    topGroupLayer()->setClip(clip);
    m_graphicsState->setClip(clip);
}

void DLPDFContent::beginGroupWithMask(const std::shared_ptr<DLPDFGroupLayer>& mask)
{
    // A soft mask belongs to the graphics state: a new one replaces the old.
    // When the top group was opened for the old mask by this very state and
    // carries no clip, nothing else refers to it, so it is closed and the new
    // group opens beside it; nested inside it, the new layers would still be
    // under the old mask.
    const std::shared_ptr<DLPDFGroupLayer> top = topGroupLayer();
    const std::shared_ptr<DLPDFGraphicsState>& state = m_graphicsState;
    if (top->mask() && mask != top->mask() && !top->clip() && m_nestedGroups.size() > m_rootIndex + 1
        && state->groupLayer() == top && !(state->parent() && state->parent()->groupLayer() == top)) {
        m_nestedGroups.pop_back();
        state->setGroupLayer(m_nestedGroups.back());
    }
    if (!prepareTopGroup(mask != topGroupLayer()->mask()))
        return;
    topGroupLayer()->setMask(mask);
    m_graphicsState->setMask(mask);
}
