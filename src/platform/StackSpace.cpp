#include "platform/StackSpace.h"

#include <pthread.h>

#include <cstdint>
#include <limits>

namespace platform {

namespace {

// Lowest address of the calling thread's stack (stacks grow downwards here),
// learnt once per thread; 0 when unknown.
std::uintptr_t stackLowEnd()
{
    thread_local const std::uintptr_t low = [] {
        pthread_attr_t attr;
        if (pthread_getattr_np(pthread_self(), &attr) != 0)
            return std::uintptr_t(0);
        void* address = nullptr;
        std::size_t size = 0;
        const bool known = pthread_attr_getstack(&attr, &address, &size) == 0;
        pthread_attr_destroy(&attr);
        return known ? reinterpret_cast<std::uintptr_t>(address) : std::uintptr_t(0);
    }();
    return low;
}

} // namespace

std::size_t remainingStackBytes()
{
    const std::uintptr_t low = stackLowEnd();
    const auto here = reinterpret_cast<std::uintptr_t>(__builtin_frame_address(0));
    if (low == 0 || here <= low)
        return low == 0 ? std::numeric_limits<std::size_t>::max() : 0;
    return std::size_t(here - low);
}

} // namespace platform
