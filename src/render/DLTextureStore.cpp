/*
 * Keeps textures as a list of names and bitmaps searched from the front; uploading to or
 * destroying a name that is not in the list does nothing.
 */
#include "render/DLTextureStore.h"

#include <algorithm>

quint32 DLRasterTextureStore::createTileTexture()
{
    // Destroying a texture does not give its name back to the counter, so a stale name does not
    // start to mean a newer texture.
    const quint32 name = m_nextName++;
    m_entries.push_back({name, {}});
    return name;
}

void DLRasterTextureStore::uploadTileTexture(quint32 texture, const platform::Bitmap& bitmap)
{
    for (Entry& entry : m_entries)
        if (entry.name == texture)
            entry.bitmap = bitmap;
}

void DLRasterTextureStore::destroyTexture(quint32 texture)
{
    m_entries.erase(std::remove_if(m_entries.begin(), m_entries.end(),
                                   [texture](const Entry& entry) { return entry.name == texture; }),
                    m_entries.end());
}

platform::Bitmap DLRasterTextureStore::bitmapOfTexture(quint32 texture) const
{
    for (const Entry& entry : m_entries)
        if (entry.name == texture)
            return entry.bitmap;
    return {};
}

bool DLRasterTextureStore::hasTexture(quint32 texture) const
{
    return std::any_of(m_entries.begin(), m_entries.end(),
                       [texture](const Entry& entry) { return entry.name == texture; });
}

size_t DLRasterTextureStore::textureCount() const { return m_entries.size(); }
