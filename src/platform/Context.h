#pragma once
// A two-dimensional drawing context over cairo with the platform's graphics
// context semantics:
//  - a graphics-state stack holding our own fields (global alpha, shadow,
//    blend mode, pattern phase, antialiasing, fill and stroke colours, line
//    settings) beside cairo's transform and clip;
//  - the 28 platform blend modes (0 normal … 27 plus-lighter);
//  - transparency layers, unbounded or bounded by a rect;
//  - shadows whose offset and blur are in device pixels and ignore the
//    transform (positive y is up; a 2× bitmap context draws offset 10 as 10
//    device pixels: renderers scale by the display scale themselves),
//    Gaussian with σ = blur / 2, drawn under the object with the same blend
//    mode, alpha and clip, and cast into the clip from content outside it.
//    Every blend mode gives the object the same result with or without a
//    shadow: the shadow is composited first, then the object; source-in,
//    source-out, destination-in, destination-atop and XOR, whose second
//    composite would wipe out the first, composite the two together once;
//  - robustness: an unmatched restore or layer end is ignored, a singular or
//    non-finite transform is skipped, an all-zero dash draws solid, a stroke
//    of width 0 is a one-device-pixel hairline.
//
// Blend-mode extent: clear, copy, source-atop and the other bounded modes
// change the destination only under the drawn shape; in, out, destination-in
// and destination-atop are unbounded: they also clear the destination outside
// the shape, within the clip.
//
// Coordinates: the base transform maps the context's default user space to
// device pixels. Image and PDF contexts are y-up with the origin at the
// bottom-left unless made flipped. Pattern colours and tiled pattern phases
// are anchored in the base space, so tiles of separate renders line up.

#include "platform/AffineTransform.h"
#include "platform/BezierPath.h"
#include "platform/Bitmap.h"
#include "platform/Color.h"
#include "platform/Geometry.h"
#include "platform/Gradient.h"
#include "platform/Shadow.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

typedef struct _cairo cairo_t;
typedef struct _cairo_surface cairo_surface_t;
typedef struct _cairo_pattern cairo_pattern_t;

namespace platform {

class TextLayout;

// The platform's blend-mode numbers.
enum class BlendMode : int {
    Normal = 0,
    Multiply,
    Screen,
    Overlay,
    Darken,
    Lighten,
    ColorDodge,
    ColorBurn,
    SoftLight,
    HardLight,
    Difference,
    Exclusion,
    Hue,
    Saturation,
    Color,
    Luminosity,
    Clear,            // 16
    Copy,             // 17
    SourceIn,         // 18
    SourceOut,        // 19
    SourceAtop,       // 20
    DestinationOver,  // 21
    DestinationIn,    // 22
    DestinationOut,   // 23
    DestinationAtop,  // 24
    XOR,              // 25
    PlusDarker,       // 26
    PlusLighter,      // 27
};
constexpr int kBlendModeCount = 28;
// Numbers outside 0…27 read as normal.
BlendMode blendModeFromInt(qint64 value);

enum class InterpolationQuality { Default, None, Low, Medium, High };

// Which parts of a gradient beyond its ends are drawn.
enum GradientDrawingOptions : unsigned {
    GradientDrawsBeforeStart = 1,
    GradientDrawsAfterEnd = 2,
};

enum class SurfaceKind { Image, PDF, PostScript, EPS, SVG, Foreign };

class Context {
public:
    // Draws into the bitmap's pixels; `scale` device pixels per unit. y-up
    // with the origin at the bottom-left unless `flipped`.
    static std::unique_ptr<Context> bitmapContext(Bitmap bitmap, double scale = 1, bool flipped = false);
    // Vector documents of `size` points per page, written into `output` when
    // the context finishes (finish() or destruction). y-up unless flipped.
    static std::unique_ptr<Context> pdfContext(QByteArray* output, Size size, bool flipped = false);
    // The document information a PDF carries (empty fields are left out).
    struct PDFMetadata {
        QString title;
        QString author;
        QString creator;
    };
    static std::unique_ptr<Context> pdfContext(QByteArray* output, Size size, bool flipped,
                                               const PDFMetadata& metadata);
    static std::unique_ptr<Context> postScriptContext(QByteArray* output, Size size, bool eps, bool flipped = false);
    static std::unique_ptr<Context> svgContext(QByteArray* output, Size size, bool flipped = false);
    // Over a cairo context owned by someone else (a view's surface); its
    // current transform becomes the base transform.
    static std::unique_ptr<Context> wrapping(cairo_t* cr);

    ~Context();
    Context(const Context&) = delete;
    Context& operator=(const Context&) = delete;

    SurfaceKind surfaceKind() const { return m_kind; }
    bool isVector() const;
    cairo_t* cairoContext() const { return m_cr; }
    // Ends the open page of a vector document and starts another.
    void beginNewPage();
    // Unwinds everything, flushes and writes vector output. Drawing after it is ignored.
    void finish();

    // ---- graphics state ---------------------------------------------------
    void saveGState();
    void restoreGState();            // ignored without a matching save
    int gStateDepth() const;         // open saves and layers
    void unwindAll();                // ends every open layer and save

    // ---- transform --------------------------------------------------------
    AffineTransform ctm() const;     // user → device
    AffineTransform baseTransform() const { return m_base; }
    void concatCTM(const AffineTransform& t);  // singular or non-finite: skipped
    void translateCTM(double tx, double ty);
    void scaleCTM(double sx, double sy);
    void rotateCTM(double radians);

    // ---- clip -------------------------------------------------------------
    void clipToPath(const BezierPath& path, WindingRule rule);
    void clipToPath(const BezierPath& path) { clipToPath(path, path.windingRule()); }
    void clipToRect(const Rect& rect);
    void clipToRects(const std::vector<Rect>& rects);
    // Bounding box of the clip in user space.
    Rect clipBoundingBox() const;
    // Whether each device pixel lies wholly inside the clip or wholly outside
    // it (no clip, or rectangles on whole device pixels), so that a shape
    // covering whole pixels sets them as it would without a clip. False on a
    // layer whose surface is not made yet.
    bool clipIsOnWholeDevicePixels() const;

    // ---- state fields -----------------------------------------------------
    void setAlpha(double alpha);  // clamped to 0…1, NaN → 0
    double alpha() const;
    void setBlendMode(BlendMode mode);
    BlendMode blendMode() const;
    void setShadow(const Shadow& shadow);
    void setShadow(Size offset, double blur, std::optional<Color> color);
    void clearShadow();
    std::optional<Shadow> shadow() const;
    // Names the first drawing made while it lives, for that drawing's
    // shadow: `source` with `part` must stand for the same drawing (path,
    // paint, line settings) whenever they are given at the display scale
    // and under the transform the name is made under (the drawing itself
    // may be made under another, derived from it); hold one drawing call
    // in its scope. On image targets the
    // finished shadow mask is then kept on the drawing thread and
    // composited again, without drawing and blurring the object for it,
    // when the same drawing is shadowed under the same transform, clip
    // extents, shadow, alpha, blend mode, antialiasing, interpolation and
    // pattern phase
    // (see ShadowMaskCache). setShadow, clearShadow and restoreGState
    // forget the name.
    class ShadowCasterName {
    public:
        ShadowCasterName(Context& context, quint64 source, int part, double displayScale);
        ~ShadowCasterName();
        ShadowCasterName(const ShadowCasterName&) = delete;
        ShadowCasterName& operator=(const ShadowCasterName&) = delete;

    private:
        Context& m_context;
    };
    void setPatternPhase(Size phase);
    Size patternPhase() const;
    void setShouldAntialias(bool on);
    bool shouldAntialias() const;
    void setInterpolationQuality(InterpolationQuality q);
    void setFillColor(const Color& color);
    void setStrokeColor(const Color& color);
    void setFillAndStrokeColor(const Color& color);
    Color fillColor() const;
    Color strokeColor() const;
    void setLineWidth(double width);  // negative or non-finite: 0
    void setLineCap(LineCapStyle cap);
    void setLineJoin(LineJoinStyle join);
    void setMiterLimit(double limit);
    void setLineDash(double phase, const std::vector<double>& lengths);
    double lineWidth() const;
    LineJoinStyle lineJoin() const;
    double miterLimit() const;
    bool isLineDashed() const;

    // ---- drawing ----------------------------------------------------------
    void fillPath(const BezierPath& path, WindingRule rule);
    void fillPath(const BezierPath& path) { fillPath(path, path.windingRule()); }
    void fillRect(const Rect& rect);
    // Strokes with the context's line settings.
    void strokePath(const BezierPath& path);
    void strokeRect(const Rect& rect);
    // Strokes with the path's own width, cap, join, miter limit and dash.
    void strokePathWithItsSettings(const BezierPath& path);
    void clearRect(const Rect& rect);

    void drawLinearGradient(const Gradient& g, Point start, Point end, unsigned options);
    void drawRadialGradient(const Gradient& g, Point startCenter, double startRadius, Point endCenter,
                            double endRadius, unsigned options);
    // The bitmap fills `rect` once; its first row goes to the rect's maxY
    // edge in user space (upright in a y-up space).
    void drawImage(const Bitmap& bitmap, const Rect& rect);
    // Tiles of `tile` size repeat over the clip, one tile at the tile's origin.
    void drawTiledImage(const Bitmap& bitmap, const Rect& tile);
    // Text laid out by the text layer, drawn as TextLayout::draw places it;
    // runs without their own colour use the fill colour.
    void drawText(const TextLayout& layout, Point origin, bool flipped);

    // ---- transparency layers ----------------------------------------------
    void beginTransparencyLayer();
    void beginTransparencyLayerWithRect(const Rect& rect);
    void endTransparencyLayer();     // ignored without an open layer
    int transparencyLayerDepth() const;

    // ---- the current context of the thread --------------------------------
    static Context* current();
    // Makes a context current on this thread for its lifetime.
    class Scope {
    public:
        explicit Scope(Context* context);
        ~Scope();
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;
    };

    struct State;  // internal

private:
    Context(cairo_surface_t* surface, SurfaceKind kind, AffineTransform base, QByteArray* output);
    using DrawFn = std::function<void(cairo_t* cr, double alpha)>;
    void applyFillSource(cairo_t* cr) const;
    void applyStrokeSource(cairo_t* cr) const;
    // The premultiplied ARGB pixels of a transparency layer being composited,
    // pixel (0, 0) at device pixel (x, y), and the device box of those that
    // are not clear: its shadow reads them rather than drawing the layer again.
    struct LayerPixels {
        const unsigned char* data = nullptr;
        int stride = 0, width = 0, height = 0, x = 0, y = 0;
        Rect ink;
    };
    static std::optional<LayerPixels> layerPixels(cairo_t* cr, cairo_pattern_t* content);
    void run(const DrawFn& draw, const LayerPixels* layer = nullptr);
    void composite(const DrawFn& draw);
    struct ShadowCaster {
        quint64 source = 0;
        int part = 0;
        double scale = 1;
        AffineTransform namedUnder;
    };
    void runWithShadow(const DrawFn& draw, const LayerPixels* layer, const std::optional<ShadowCaster>& caster);
    void runPlusDarker(const DrawFn& draw);
    // Both ways of beginning a layer; `bound`, when given, clips its content.
    void beginLayer(const Rect* bound);
    void endLayerEntry();
    void setSource(cairo_t* cr, const Color& color) const;
    void strokeInternal(const BezierPath& path, bool pathSettings);
    bool alive() const;

    cairo_t* m_cr = nullptr;
    cairo_surface_t* m_surface = nullptr;
    SurfaceKind m_kind = SurfaceKind::Image;
    AffineTransform m_base;
    QByteArray* m_output = nullptr;
    Bitmap m_bitmap;
    bool m_finished = false;
    std::unique_ptr<State> m_state;
    std::optional<ShadowCaster> m_nextShadowCaster;
    struct Entry;
    std::vector<Entry> m_stack;
};

} // namespace platform
