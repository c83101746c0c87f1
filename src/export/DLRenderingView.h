#pragma once
// A view whose drawing is a callback, without a window: it captures a canvas
// as PDF or EPS data (one page of the view's size). y-up, like every view
// here unless flipped.

#include "platform/Context.h"
#include "platform/Geometry.h"

#include <QByteArray>

#include <functional>
#include <memory>
#include <mutex>

class DLCanvas;

class DLRenderingView {
public:
    using Block = std::function<void(const platform::Rect& dirtyRect)>;

    // A view at (0, 0) of the size, drawing with the callback.
    DLRenderingView(platform::Size size, Block block);
    // The frame's size with no callback (its origin is dropped).
    explicit DLRenderingView(const platform::Rect& frame);
    // A view of the canvas size times the scale drawing the canvas: the
    // background too when the canvas exports it.
    static std::unique_ptr<DLRenderingView> viewWithCanvas(DLCanvas& canvas, double scale);

    platform::Rect frame() const { return platform::Rect(0, 0, m_size.width, m_size.height); }
    platform::Rect bounds() const { return frame(); }
    Block block() const;
    void setBlock(Block block);

    // Calls the callback with the rectangle, when there is one.
    void drawRect(const platform::Rect& rect) const;

    // Everything inside the rect as one PDF page (with the document
    // information) or as EPS; empty when the size cannot be a page.
    QByteArray dataWithPDFInsideRect(const platform::Rect& rect,
                                     const platform::Context::PDFMetadata& metadata = {}) const;
    QByteArray dataWithEPSInsideRect(const platform::Rect& rect) const;

    static QByteArray PDFDataFromCanvas(DLCanvas& canvas, double scale,
                                        const platform::Context::PDFMetadata& metadata = {});
    static QByteArray EPSDataFromCanvas(DLCanvas& canvas, double scale);

    // Pages past this side (points) are refused: cairo's vector surfaces and
    // the readers of their files have bounds of their own.
    static constexpr double kMaximumPageSide = 200000.0;

private:
    platform::Size m_size;
    mutable std::mutex m_blockMutex;
    Block m_block;
};
