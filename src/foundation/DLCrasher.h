#pragma once
// Debugging aids that end the process abnormally, so that crash reporting
// has a real crash to record, and their harmless companions. Nothing in the
// application calls them.

#include "platform/Value.h"

class DLCrasher {
public:
    static void returnNothing();
    static platform::ValueArray returnEmptyArray();
    static int returnZero();
    // End the process through abort().
    [[noreturn]] static void abortProcess();
    // An exception nobody catches: the runtime terminates through abort().
    [[noreturn]] static void throwUncaughtException();
};
