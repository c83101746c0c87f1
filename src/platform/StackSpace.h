#pragma once
// How much of the calling thread's stack is still free. Recursive readers of
// outside input check it before each level, so a deep input ends in an error
// on any thread (worker threads have smaller stacks than the main one).

#include <cstddef>

namespace platform {

// Bytes between the caller's frame and the end of its thread's stack; a
// large number when the bounds cannot be learnt.
std::size_t remainingStackBytes();

// Room a recursive reader leaves unused: enough for one more level and for
// whatever it calls (sanitized builds use larger frames).
#if defined(__SANITIZE_ADDRESS__)
inline constexpr std::size_t kStackReserve = 512 * 1024;
#else
inline constexpr std::size_t kStackReserve = 256 * 1024;
#endif

// True while more than kStackReserve bytes remain.
inline bool stackHasRoom()
{
    return remainingStackBytes() > kStackReserve;
}

} // namespace platform
