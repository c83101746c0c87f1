#include "foundation/DLCrasher.h"

#include "platform/Assert.h"

#include <cstdlib>
#include <exception>
#include <stdexcept>

void DLCrasher::returnNothing() {}

platform::ValueArray DLCrasher::returnEmptyArray() { return {}; }

int DLCrasher::returnZero() { return 0; }

void DLCrasher::abortProcess()
{
    std::abort();
    platform::logLine(QStringLiteral("This will not be reached (%1)").arg(QStringLiteral("abortProcess")));
}

void DLCrasher::throwUncaughtException()
{
    // Ends like an exception nobody handles: the runtime's terminate handler
    // reports the exception and aborts.
    try {
        throw std::runtime_error("DLCrasher");
    } catch (...) {
        std::terminate();
    }
    platform::logLine(QStringLiteral("This will not be reached (%1)").arg(QStringLiteral("throwUncaughtException")));
}
