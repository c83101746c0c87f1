#pragma once
// The render snapshot of a whole canvas: its background (colour and optional
// image), its size, the document's outline-only setting and the snapshot of
// its root group, which holds the snapshots of every graphic. It draws any
// rect of the canvas, background and content separately or together, into
// the calling thread's current Context, and renders a rect into a new bitmap
// or image at a scale. Made on the main thread, immutable afterwards: the
// tile cache draws one snapshot from several worker threads at once.

#include "platform/Bitmap.h"
#include "platform/Color.h"
#include "platform/Geometry.h"
#include "platform/ObjectKey.h"

#include <QSize>

#include <memory>
#include <optional>

class DLCanvas;
class DLGraphicRenderer;

// Bits of the render mode each caller chooses.
enum DLCanvasRenderMode : unsigned {
    DLCanvasRenderModeBackground = 1,
    DLCanvasRenderModeContent = 2,
};

class DLCanvasRenderer {
public:
    // The largest bitmap bitmapForRect makes, in pixels: a size × scale from a
    // damaged file must not ask for gigabytes (a 16 384-pixel square at most).
    static constexpr double kMaximumPixelCount = 16384.0 * 16384.0;

    static std::shared_ptr<const DLCanvasRenderer> rendererWithCanvas(DLCanvas& canvas);
    // The canvas's current snapshot (main thread): made on first use and kept
    // by the canvas, whose updateRenderer drops it after every outermost
    // change (the next use makes a new one).
    static std::shared_ptr<const DLCanvasRenderer> rendererOfCanvas(DLCanvas& canvas);
    explicit DLCanvasRenderer(DLCanvas& canvas);

    // The three drawing calls expect the current context's transform to map
    // canvas points one to one, shifted so `rect` lands where the caller
    // wants it; they apply the display scale themselves.
    void renderBackgroundInRect(const platform::Rect& rect, unsigned mode, double displayScale) const;
    void renderContentInRect(const platform::Rect& rect, unsigned mode, double displayScale) const;
    void renderInRect(const platform::Rect& rect, unsigned mode, double displayScale) const;

    // The rect (canvas points) in a new bitmap of ceil(size × scale) pixels,
    // whose base transform is the bitmap's device space: patterns and image
    // fills join across neighbouring tiles. A missing colour space is a soft
    // assertion (the bitmap stays device RGB). A null bitmap when the size is
    // not finite or exceeds kMaximumPixelCount.
    platform::Bitmap bitmapForRect(const platform::Rect& rect, double scale, unsigned mode,
                                   std::optional<platform::ColorSpace> colorSpace) const;
    // The lower-left `part` (in pixels) of that bitmap, drawn alone: the
    // same pixels there, the rest never allocated (a tile reaching beyond
    // its canvas keeps only what the canvas covers). A part larger than the
    // bitmap is the whole bitmap.
    platform::Bitmap bitmapForRect(const platform::Rect& rect, double scale, unsigned mode,
                                   std::optional<platform::ColorSpace> colorSpace, QSize part) const;
    // The bitmap in sRGB as an image whose point size is its pixel size
    // divided by the backing scale factor (the main screen's when not given).
    std::shared_ptr<platform::Image> imageForRect(const platform::Rect& rect, double scale, unsigned mode,
                                                  std::optional<double> backingScaleFactor = std::nullopt) const;

    // The main screen's backing scale factor; 1 without a screen.
    static double mainScreenBackingScaleFactor();

    const platform::Color& backgroundColor() const { return m_backgroundColor; }
    platform::Size size() const { return m_size; }
    bool useBackgroundImage() const { return m_useBackgroundImage; }
    bool drawOutlinesOnly() const { return m_drawOutlinesOnly; }
    const std::shared_ptr<const platform::Image>& backgroundImage() const { return m_backgroundImage; }
    double backgroundOffsetX() const { return m_backgroundOffsetX; }
    double backgroundOffsetY() const { return m_backgroundOffsetY; }
    const std::shared_ptr<const DLGraphicRenderer>& rootGroupRenderer() const { return m_rootGroupRenderer; }

private:
    platform::Color m_backgroundColor;
    platform::Size m_size;
    bool m_useBackgroundImage = false;
    bool m_drawOutlinesOnly = false;
    std::shared_ptr<const platform::Image> m_backgroundImage;
    double m_backgroundOffsetX = 0;
    double m_backgroundOffsetY = 0;
    std::shared_ptr<const DLGraphicRenderer> m_rootGroupRenderer;
};

using DLCanvasRendererPtr = std::shared_ptr<const DLCanvasRenderer>;
