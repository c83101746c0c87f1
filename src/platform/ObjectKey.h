#pragma once
// Identity keys of objects: serial numbers, never addresses. Addresses are
// reused after an object is freed, which would corrupt undo coalescing and
// change records that outlive the object.

#include <QtGlobal>

namespace platform {

using ObjectKey = quint64;

// A new key, unique for the life of the process (thread-safe). Never 0.
ObjectKey nextObjectKey();

} // namespace platform
