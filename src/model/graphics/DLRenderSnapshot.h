#pragma once
// What the model knows of a render snapshot. The snapshot classes turn the
// model into pixels and stand above it (src/render/); a graphic only names
// its snapshot class (rendererClass), keeps the snapshot made from it until
// its next change, and asks it for the small picture that stands for the
// graphic in lists. A canvas keeps its own snapshot the same way.

#include <memory>

class DLGraphic;

namespace platform {
class Image;
}

class DLRenderSnapshot {
public:
    virtual ~DLRenderSnapshot() = default;
    // Captures what drawing the graphic needs; called once, right after the
    // snapshot is made and before anyone reads it.
    virtual void initWithGraphic(DLGraphic& graphic) = 0;
    // A 16 × 16 point image standing for the graphic in lists, or none.
    virtual std::shared_ptr<platform::Image> miniThumbnail() const = 0;
};
