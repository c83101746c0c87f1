#pragma once
// The tree a PDF page's content is recorded into before it becomes graphics:
// painted things (paths, runs of text, images) and groups of them with an
// optional clip and soft mask. Every layer has a blend mode, an opacity and
// an optional shadow. Coordinates are PDF user space (y up): a path layer
// holds its outline already in page space, text and image layers keep their
// content in their own space together with a transform.
//
// Groups own their children, clip and mask by shared pointer; nothing points
// back to its parent. One text layer may be both painted in a group and the
// clip of that group or of one inside it; otherwise a layer has one place.
//
// Two inspection aids, which the importer itself does not use: every layer
// draws itself into a context (a group with a clip also into a bitmap eight
// times its size) and describes itself as text, a group as a tree of its
// children, so that a recorded page can be looked at and compared.

#include "import/DLPDFPaint.h"

#include "platform/AffineTransform.h"
#include "platform/BezierPath.h"
#include "platform/Bitmap.h"
#include "platform/Geometry.h"
#include "platform/Shadow.h"
#include "platform/TextLayout.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace platform {
class Context;
}

class DLPDFLayer {
public:
    virtual ~DLPDFLayer();

    // The drawing layer's blend-mode code (0 normal … 15 luminosity).
    int blendMode() const { return m_blendMode; }
    void setBlendMode(int mode) { m_blendMode = mode; }
    double opacity() const { return m_opacity; }
    void setOpacity(double opacity) { m_opacity = opacity; }
    const std::optional<platform::Shadow>& shadow() const { return m_shadow; }
    void setShadow(const std::optional<platform::Shadow>& shadow) { m_shadow = shadow; }

    // The content's extent in the layer's own space (the base: null).
    virtual platform::Rect bounds() const;
    // The extent as painted, in page space, with stroke and shadow where the
    // class has them (the base: its bounds).
    virtual platform::Rect frame() const;
    // Whether painting the layer can leave any mark. The base: a frame of
    // some width and height and an opacity that is not 0 (not a number
    // counts as not 0).
    virtual bool detectVisibility() const;
    // Moves the layer's geometry by the transform (the base: nothing).
    virtual void transform(const platform::AffineTransform& transform);

    // `bounds()` moved by the shadow's offset and grown by its blur radius on
    // every side; without a shadow, the bounds unchanged.
    platform::Rect boundsForShadow(const std::optional<platform::Shadow>& shadow) const;

    // "Normal", "Multiply", … "Luminosity" for 0…15; "?" otherwise.
    static QString nameOfBlendMode(int mode);

    // ---- drawing --------------------------------------------------------
    // Draws the layer into the thread's current context (nothing without
    // one). What the drawing cannot show (paints other than solid colours,
    // masks) is logged once per drawing and left out; drawing never fails.
    void draw() const;
    void draw(platform::Context& context) const;
    // Runs the block inside a transparency layer that carries the layer's
    // opacity, blend mode and shadow (scaled to the device); nothing
    // without a block.
    void drawTransparencyLayer(platform::Context& context, const std::function<void()>& block) const;
    // The shadow with its offset and blur radius multiplied by the context's
    // device scale (the length of (1, 1) in device space ÷ √2): shadows are
    // given in device pixels, so this keeps them in proportion on a scaled
    // context.
    static platform::Shadow scaledShadow(const platform::Shadow& shadow, const platform::Context& context);

    // The layer as text, a group as an indented tree of its children.
    virtual QString description() const;

protected:
    // What draw() paints for the class (the base: nothing).
    virtual void drawLayer(platform::Context& context) const;
    DLPDFLayer() = default;
    DLPDFLayer(const DLPDFLayer&) = default;
    DLPDFLayer& operator=(const DLPDFLayer&) = default;

private:
    int m_blendMode = 0;
    double m_opacity = 1;
    std::optional<platform::Shadow> m_shadow;
};

// A layer that can clip a group: its shape limits the current drawing.
class DLPDFClipping {
public:
    virtual ~DLPDFClipping();
    // Intersects the context's clip with the layer's shape.
    virtual void clip(platform::Context& context) const = 0;
    // The outline as a path; none when the shape is not a path outline.
    virtual std::optional<platform::BezierPath> path() const = 0;

protected:
    DLPDFClipping() = default;
    DLPDFClipping(const DLPDFClipping&) = default;
    DLPDFClipping& operator=(const DLPDFClipping&) = default;
};

class DLPDFGroupLayer : public DLPDFLayer {
public:
    static std::shared_ptr<DLPDFGroupLayer> layer() { return std::make_shared<DLPDFGroupLayer>(); }

    const std::vector<std::shared_ptr<DLPDFLayer>>& sublayers() const { return m_sublayers; }
    void setSublayers(std::vector<std::shared_ptr<DLPDFLayer>> sublayers);
    // The children for inserting and removing in place; null entries are
    // skipped by everything that reads them.
    std::vector<std::shared_ptr<DLPDFLayer>>& mutableSublayers() { return m_sublayers; }

    // The clip is a path or text layer; any other layer is refused (false,
    // the clip unchanged). Null removes the clip.
    const std::shared_ptr<DLPDFLayer>& clip() const { return m_clip; }
    bool setClip(const std::shared_ptr<DLPDFLayer>& clip);
    // The clip as a clipping shape (null without a clip).
    const DLPDFClipping* clipping() const;

    const std::shared_ptr<DLPDFGroupLayer>& mask() const { return m_mask; }
    void setMask(const std::shared_ptr<DLPDFGroupLayer>& mask) { m_mask = mask; }

    // With a clip, the clip's extents; otherwise the union of the children's.
    platform::Rect bounds() const override;
    platform::Rect frame() const override;
    // Some child and an opacity that is not 0; the frame is not consulted.
    bool detectVisibility() const override;
    // Every child moves; the clip and the mask stay as they are.
    void transform(const platform::AffineTransform& transform) override;

    // No mask, clip or blend mode, no visible shadow and opacity exactly 1.
    bool hasNoAttributes() const;
    // Simplifies the tree below this page root with every pass of
    // DLPDFOptimizer; true when the root carries nothing any more and its
    // sublayers should be imported directly.
    bool optimizeForDocumentSize(platform::Size documentSize);

    // The group drawn into a bitmap of 8 × the clip's width and height
    // pixels at scale 8, y up. The drawing is not moved by the clip's
    // origin: the bitmap shows the area from the page origin. None without a
    // clip of some width and height, or when the bitmap would pass the
    // import's pixel bound. The current context stays as it was.
    std::shared_ptr<platform::Image> drawImage() const;

    // "┮╸" and the group's attributes, the clip's line, then the children's
    // descriptions joined into a tree with "├─", "│ " and "└─".
    QString description() const override;

protected:
    // Clips to the clip layer and draws the children in the group's
    // transparency layer; a mask is logged and left out.
    void drawLayer(platform::Context& context) const override;

private:
    std::vector<std::shared_ptr<DLPDFLayer>> m_sublayers;
    std::shared_ptr<DLPDFLayer> m_clip;
    std::shared_ptr<DLPDFGroupLayer> m_mask;
};

class DLPDFBezierLayer : public DLPDFLayer, public DLPDFClipping {
public:
    static std::shared_ptr<DLPDFBezierLayer> layer() { return std::make_shared<DLPDFBezierLayer>(); }

    // The outline in page space with its stroke settings and winding rule.
    const platform::BezierPath& bezierPath() const { return m_path; }
    void setBezierPath(const platform::BezierPath& path) { m_path = path; }
    const std::optional<DLPDFPaint>& fill() const { return m_fill; }
    void setFill(const std::optional<DLPDFPaint>& paint) { m_fill = paint; }
    const std::optional<DLPDFPaint>& stroke() const { return m_stroke; }
    void setStroke(const std::optional<DLPDFPaint>& paint) { m_stroke = paint; }

    // The path's bounds (zero for an empty path).
    platform::Rect bounds() const override;
    // The bounds with the stroke's outline (when stroked with a width above
    // 0) and the shadow's reach.
    platform::Rect frame() const override;
    // The base test, and a fill with some opacity or a stroke of some width
    // and opacity.
    bool detectVisibility() const override;
    // The path moves, and its paints with it.
    void transform(const platform::AffineTransform& transform) override;

    void clip(platform::Context& context) const override;
    std::optional<platform::BezierPath> path() const override { return m_path; }

    // "Bézier: N elements, {{x, y}, {w, h}}" and its blend mode, opacity,
    // paints and shadow.
    QString description() const override;

protected:
    // Solid fill, then solid stroke, in the layer's transparency layer.
    void drawLayer(platform::Context& context) const override;

private:
    platform::BezierPath m_path;
    std::optional<DLPDFPaint> m_fill;
    std::optional<DLPDFPaint> m_stroke;
};

class DLPDFTextLayer : public DLPDFLayer, public DLPDFClipping {
public:
    static std::shared_ptr<DLPDFTextLayer> layer() { return std::make_shared<DLPDFTextLayer>(); }

    // Maps the text's own space (baseline at the origin, y up) to the page.
    const platform::AffineTransform& textTransform() const { return m_transform; }
    void setTextTransform(const platform::AffineTransform& transform) { m_transform = transform; }
    const std::optional<platform::AttributedString>& text() const { return m_text; }
    void setText(const std::optional<platform::AttributedString>& text) { m_text = text; }

    // The text laid out as one line from the origin: from its descent below
    // the baseline to its ascent above it; zero without text.
    platform::Rect bounds() const override;
    // The bounds' corners mapped to the page, enclosed.
    platform::Rect frame() const override;
    // Some character, and the base test.
    bool detectVisibility() const override;
    // Whether the frame of this text under this transform surely has a
    // width and a height, told without laying the text out: one line of
    // plain left-to-right characters whose widths, set alone, less every
    // kerning that could narrow it, leave it clearly wide, in a transform
    // that keeps that width and the line's height apart from rounding.
    // False says nothing: the layout decides.
    static bool surelyHasExtent(const platform::AttributedString& text, const platform::AffineTransform& transform);
    // The transform is applied after the layer's own.
    void transform(const platform::AffineTransform& transform) override;

    // Clips to the glyph outlines.
    void clip(platform::Context& context) const override;
    // Text has no path outline.
    std::optional<platform::BezierPath> path() const override { return std::nullopt; }

    // "Text:" and " empty", or the transform, blend mode, opacity, shadow
    // and the text quoted (its first 100 characters when longer).
    QString description() const override;

protected:
    // The text as one line with its baseline at the transformed origin, its
    // shadows scaled to the device.
    void drawLayer(platform::Context& context) const override;

private:
    platform::AffineTransform m_transform;
    std::optional<platform::AttributedString> m_text;
};

class DLPDFImageLayer : public DLPDFLayer {
public:
    static std::shared_ptr<DLPDFImageLayer> layer() { return std::make_shared<DLPDFImageLayer>(); }

    const std::shared_ptr<platform::Image>& image() const { return m_image; }
    void setImage(const std::shared_ptr<platform::Image>& image) { m_image = image; }
    // The bytes as the file stores them, for a JPEG-encoded image.
    const std::optional<QByteArray>& JPEGData() const { return m_jpegData; }
    void setJPEGData(const std::optional<QByteArray>& data) { m_jpegData = data; }
    // Maps the image's own space, (0, 0) to its size, to the page.
    const platform::AffineTransform& imageTransform() const { return m_transform; }
    void setImageTransform(const platform::AffineTransform& transform) { m_transform = transform; }

    // (0, 0, width, height) of the image; zero without one.
    platform::Rect bounds() const override;
    // The bounds with the shadow's reach, mapped to the page and enclosed.
    platform::Rect frame() const override;
    // The base test, and an image.
    bool detectVisibility() const override;
    void transform(const platform::AffineTransform& transform) override;

    // "Image:" and " empty", or its size, blend mode, opacity, transform and
    // shadow.
    QString description() const override;

protected:
    // The whole image at the transformed origin, source over, at full alpha.
    void drawLayer(platform::Context& context) const override;

private:
    std::shared_ptr<platform::Image> m_image;
    std::optional<QByteArray> m_jpegData;
    platform::AffineTransform m_transform;
};
