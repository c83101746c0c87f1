/*
 * Hands out object keys from one shared atomic counter, starting at 1.
 */
#include "platform/ObjectKey.h"

#include <atomic>

namespace platform {

ObjectKey nextObjectKey()
{
    static std::atomic<ObjectKey> counter{0};
    return ++counter;
}

} // namespace platform
