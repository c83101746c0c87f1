#pragma once
// The PDF graphics state as the content interpreter keeps it: the current
// transformation, stroke and fill paints, line settings, blend mode, text
// state, and three links into the layer tree that PDF itself does not have:
// the clip and the soft mask set while this state was current, and the group
// that receives this state's layers. Saving ("q") pushes a state whose parent
// is the current one; restoring ("Q") returns to the parent (DLPDFContent).

#include "import/DLPDFPaint.h"
#include "import/DLPDFTextState.h"

#include "platform/AffineTransform.h"

#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

class DLPDFContent;
class DLPDFGroupLayer;
class DLPDFLayer;

class DLPDFGraphicsState : public std::enable_shared_from_this<DLPDFGraphicsState> {
public:
    // The initial state of a content: everything at its initial value, the
    // content's root group receiving the layers.
    static std::shared_ptr<DLPDFGraphicsState> graphicStateWithContent(const DLPDFContent& content);
    // A pushed state: the parent's values, the parent as parent, one deeper,
    // and no clip or mask of its own.
    static std::shared_ptr<DLPDFGraphicsState> graphicStateWithParent(const std::shared_ptr<DLPDFGraphicsState>& parent);
    // A copy keeping the parent, depth, clip, mask and group; the transform,
    // paints and text state are its own.
    std::shared_ptr<DLPDFGraphicsState> copy() const;

    DLPDFGraphicsState() = default;
    // The common filling step: from `source` (none: the initial values),
    // inheriting makes `source` the parent.
    void loadValuesFromGraphicsState(const std::shared_ptr<DLPDFGraphicsState>& source, bool inherit);

    // The clip in effect: this state's clip, else the nearest ancestor's.
    std::shared_ptr<DLPDFLayer> finalizeClip() const;
    // The text parameters in page units: the font at the size it is seen on
    // the page, a placement transform that no longer scales by the font size.
    DLPDFTextState finalizeTextState() const;

    // The 17 names of external graphics states' "BM"; 0 for an unknown name.
    static int blendModeForName(const QString& name);
    static QString descriptionForLineCap(std::uint64_t cap);
    static QString descriptionForLineJoin(std::uint64_t join);

    int blendMode() const { return m_blendMode; }
    void setBlendMode(int mode) { m_blendMode = mode; }
    const std::shared_ptr<DLPDFGraphicsState>& parent() const { return m_parent; }
    std::uint64_t depth() const { return m_depth; }
    const platform::AffineTransform& transform() const { return m_transform; }
    platform::AffineTransform& mutableTransform() { return m_transform; }
    const std::shared_ptr<DLPDFLayer>& clip() const { return m_clip; }
    void setClip(const std::shared_ptr<DLPDFLayer>& clip) { m_clip = clip; }
    const std::shared_ptr<DLPDFGroupLayer>& mask() const { return m_mask; }
    void setMask(const std::shared_ptr<DLPDFGroupLayer>& mask) { m_mask = mask; }
    const std::shared_ptr<DLPDFGroupLayer>& groupLayer() const { return m_groupLayer; }
    void setGroupLayer(const std::shared_ptr<DLPDFGroupLayer>& group) { m_groupLayer = group; }
    DLPDFPaint& stroke() { return m_stroke; }
    const DLPDFPaint& stroke() const { return m_stroke; }
    DLPDFPaint& fill() { return m_fill; }
    const DLPDFPaint& fill() const { return m_fill; }
    double lineWidth() const { return m_lineWidth; }
    void setLineWidth(double width) { m_lineWidth = width; }
    std::uint64_t lineCap() const { return m_lineCap; }
    void setLineCap(std::uint64_t cap) { m_lineCap = cap; }
    std::uint64_t lineJoin() const { return m_lineJoin; }
    void setLineJoin(std::uint64_t join) { m_lineJoin = join; }
    double miterLimit() const { return m_miterLimit; }
    void setMiterLimit(double limit) { m_miterLimit = limit; }
    const std::vector<double>& dashPattern() const { return m_dashPattern; }
    void setDashPattern(std::vector<double> pattern) { m_dashPattern = std::move(pattern); }
    double dashPhase() const { return m_dashPhase; }
    void setDashPhase(double phase) { m_dashPhase = phase; }
    double flatness() const { return m_flatness; }
    void setFlatness(double flatness) { m_flatness = flatness; }
    double smoothness() const { return m_smoothness; }
    void setSmoothness(double smoothness) { m_smoothness = smoothness; }
    DLPDFTextState& text() { return m_text; }
    const DLPDFTextState& text() const { return m_text; }

private:
    int m_blendMode = 0;
    std::shared_ptr<DLPDFGraphicsState> m_parent;
    std::uint64_t m_depth = 0;
    platform::AffineTransform m_transform;
    std::shared_ptr<DLPDFLayer> m_clip;
    std::shared_ptr<DLPDFGroupLayer> m_mask;
    std::shared_ptr<DLPDFGroupLayer> m_groupLayer;
    DLPDFPaint m_stroke;
    DLPDFPaint m_fill;
    double m_lineWidth = 1;
    std::uint64_t m_lineCap = 0;
    std::uint64_t m_lineJoin = 0;
    double m_miterLimit = 10;
    std::vector<double> m_dashPattern;
    double m_dashPhase = 0;
    double m_flatness = 0;
    double m_smoothness = 0;
    DLPDFTextState m_text;
};
