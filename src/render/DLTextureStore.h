#pragma once
// Where the tile cache keeps its tiles' textures. The desktop program uses
// the OpenGL store on a graphics processor (one OpenGL context sharing its
// textures with the views that draw them); a raster store keeps the same
// bitmaps for painting without OpenGL (tests, a display whose OpenGL is only
// a software renderer, previews of previews); tests record the calls. Every call
// comes from the main thread.

#include "platform/Bitmap.h"

#include <QtGlobal>

class DLTextureStore {
public:
    virtual ~DLTextureStore() = default;

    // A new texture name (never 0) for a tile: 2D, mipmapped, minified
    // linear-mipmap-linear, magnified nearest, clamped at the edges. It has
    // no image until the first upload.
    virtual quint32 createTileTexture() = 0;
    // Level 0 from the bitmap's premultiplied pixels (its first row is
    // texture row 0), then the mipmap levels. A bitmap smaller than a tile
    // is the tile's lower-left part (DLRegion::pixelPart).
    virtual void uploadTileTexture(quint32 texture, const platform::Bitmap& bitmap) = 0;
    virtual void destroyTexture(quint32 texture) = 0;
    // Waits until every command given so far has been carried out.
    virtual void finish() = 0;
};

// Keeps each texture's last bitmap, so the same tiles can be painted without
// OpenGL.
class DLRasterTextureStore : public DLTextureStore {
public:
    quint32 createTileTexture() override;
    void uploadTileTexture(quint32 texture, const platform::Bitmap& bitmap) override;
    void destroyTexture(quint32 texture) override;
    void finish() override {}

    // The bitmap of a texture; a null bitmap for an unknown or empty one.
    platform::Bitmap bitmapOfTexture(quint32 texture) const;
    bool hasTexture(quint32 texture) const;
    size_t textureCount() const;

private:
    struct Entry {
        quint32 name;
        platform::Bitmap bitmap;
    };
    std::vector<Entry> m_entries;
    quint32 m_nextName = 1;
};
