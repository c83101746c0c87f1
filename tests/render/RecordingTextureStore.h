#pragma once
// A texture store that records every call in order, for the tile-cache
// tests: which textures were made, filled (with which bitmap) and deleted,
// and how often the store was waited for.

#include "render/DLTextureStore.h"

#include <QString>
#include <QStringList>

#include <map>
#include <set>

class RecordingTextureStore : public DLTextureStore {
public:
    quint32 createTileTexture() override
    {
        const quint32 name = nextName++;
        calls << QStringLiteral("create %1").arg(name);
        live.insert(name);
        return name;
    }
    void uploadTileTexture(quint32 texture, const platform::Bitmap& bitmap) override
    {
        calls << QStringLiteral("upload %1").arg(texture);
        uploads.push_back(texture);
        images[texture] = bitmap;
    }
    void destroyTexture(quint32 texture) override
    {
        calls << QStringLiteral("destroy %1").arg(texture);
        live.erase(texture);
    }
    void finish() override { calls << QStringLiteral("finish"); }

    void forget()
    {
        calls.clear();
        uploads.clear();
    }

    QStringList calls;
    std::vector<quint32> uploads;
    std::set<quint32> live;
    std::map<quint32, platform::Bitmap> images;
    quint32 nextName = 1;
};
