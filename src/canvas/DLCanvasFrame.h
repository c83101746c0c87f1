#pragma once
// One frame of the canvas view as data, and the raster compositor that
// draws it. The view describes a frame in the pixels of its visible area
// (y up from the bottom-left, as OpenGL's viewport counts): the clear
// colour, then for each canvas in drawing order a scissor box and its
// tiles as textured quads, then the overlay bitmap over everything. The
// OpenGL compositor draws the same description, so both show one picture.
//
// Tiles replace nothing: each is drawn over what is there (a canvas with a
// translucent background shows the desk through it), clipped to its
// canvas's box, magnified by nearest pixel or bilinearly as the frame says
// and minified bilinearly. The overlay is premultiplied and drawn over the
// tiles.

#include "platform/Bitmap.h"
#include "platform/Color.h"
#include "platform/Geometry.h"

#include <QRect>

#include <functional>
#include <vector>

struct DLCanvasFrameTile {
    quint32 texture = 0;
    // Where the tile's square lands, in viewport pixels (y up); the texture's
    // first row is the quad's top edge.
    platform::Rect quad;
    // The whole texture's size in pixels, of which the texture's pixels may
    // be the lower-left part (a tile keeps only what its canvas covers; the
    // rest lies outside the canvas's scissor box); empty: the pixels' own.
    QSize textureSize;
};

struct DLCanvasFrameCanvas {
    // Pixels outside it are left alone (x, y from the bottom-left, whole pixels).
    QRect scissor;
    bool linearMagnification = false;
    std::vector<DLCanvasFrameTile> tiles;
};

struct DLCanvasFrame {
    int pixelsWide = 0;
    int pixelsHigh = 0;
    platform::Color clearColor;
    std::vector<DLCanvasFrameCanvas> canvases;
    // pixelsWide × pixelsHigh premultiplied pixels, first row at the top; null: none.
    platform::Bitmap overlay;
};

// The pixels of a tile texture (a null bitmap: not drawn).
using DLTextureLookup = std::function<platform::Bitmap(quint32 texture)>;

// The frame drawn with cairo into a bitmap of the frame's size: `reuse`
// when it is of that size and no other handle shares its pixels (the
// clear colour replaces every pixel first, so the old ones never show),
// else a new one. A view drawing frame after frame saves allocating and
// clearing a bitmap the size of its visible area each time.
platform::Bitmap DLCompositeCanvasFrame(const DLCanvasFrame& frame, const DLTextureLookup& textures,
                                        platform::Bitmap reuse = {});
// Whether `bitmap` may be drawn over as a new wide × high picture: no handle
// but it holds its pixels (another holder sees no change), and it is that
// size, with alpha and rows packed.
bool DLBitmapReusableAs(const platform::Bitmap& bitmap, int wide, int high);
