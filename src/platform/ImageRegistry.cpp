/*
 * Keeps one process-wide table of shared images behind a mutex, reached through namedImages().
 * Lookups and registrations each hold the lock briefly, and the variant with a maker looks up,
 * draws unlocked, then locks again to store.
 */
#include "platform/ImageRegistry.h"

#include <QHash>

#include <mutex>

namespace platform {

namespace {

struct NamedImages {
    std::mutex mutex;
    QHash<QString, std::shared_ptr<Image>> images;
};

// Never destroyed: images may be asked for while other statics go away at exit.
NamedImages& namedImages()
{
    static auto* registry = new NamedImages();
    return *registry;
}

} // namespace

std::shared_ptr<Image> registeredImageNamed(const QString& name)
{
    auto& registry = namedImages();
    std::lock_guard lock(registry.mutex);
    return registry.images.value(name);
}

bool registerImageNamed(const QString& name, std::shared_ptr<Image> image)
{
    if (name.isEmpty())
        return false;
    auto& registry = namedImages();
    std::lock_guard lock(registry.mutex);
    if (image)
        registry.images.insert(name, std::move(image));
    else
        registry.images.remove(name);
    return true;
}

std::shared_ptr<Image> registeredImageNamed(const QString& name, const std::function<std::shared_ptr<Image>()>& make)
{
    if (auto image = registeredImageNamed(name))
        return image;
    // The mutex is not recursive, so a maker that asked the registry under the lock would hang.
    auto made = make ? make() : nullptr;
    if (!made || name.isEmpty())
        return made;
    auto& registry = namedImages();
    std::lock_guard lock(registry.mutex);
    // Creates a null entry for a new name, filled before the lock is released.
    auto& held = registry.images[name];
    if (!held)
        held = std::move(made);
    return held;
}

} // namespace platform
