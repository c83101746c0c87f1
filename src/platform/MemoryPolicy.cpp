#include "platform/MemoryPolicy.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace platform {

void keepFreedMemoryForReuse()
{
#if defined(__GLIBC__)
    // Setting either threshold also stops the library from moving them on
    // its own, so both stay where they are put.
    mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
    mallopt(M_TRIM_THRESHOLD, 256 * 1024 * 1024);
    // Blocks above the mapping threshold (32 MB at most) would still get
    // pages of their own, returned when freed, so every large buffer (the
    // text of a 10 MB string, its drawing program, the code of a path of a
    // million points) would be filled into fresh pages again, which costs
    // far more than the copy itself. Taken from the heap, they reuse what
    // earlier ones freed.
    mallopt(M_MMAP_MAX, 0);
#endif
}

} // namespace platform
