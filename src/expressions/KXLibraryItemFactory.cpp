/*
 * Keeps one replaceable factory for the process behind a mutex.
 */
#include "expressions/KXLibraryItemFactory.h"

#include <mutex>

namespace {
std::mutex& factoryMutex()
{
    static std::mutex m;
    return m;
}
std::shared_ptr<KXLibraryItemFactory>& factorySlot()
{
    static std::shared_ptr<KXLibraryItemFactory> slot;
    return slot;
}
} // namespace

std::shared_ptr<KXLibraryItemFactory> KXLibraryItemFactory::sharedFactory()
{
    // The caller gets its own reference, so replacing the factory does not end one in use.
    std::lock_guard lock(factoryMutex());
    return factorySlot();
}

void KXLibraryItemFactory::setSharedFactory(std::shared_ptr<KXLibraryItemFactory> factory)
{
    std::lock_guard lock(factoryMutex());
    factorySlot() = std::move(factory);
}
