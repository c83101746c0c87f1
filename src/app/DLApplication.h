#pragma once
// The application object: the sender of the application-wide notifications,
// and the last stop of an exception that no command caught.

#include "platform/ClassRegistry.h"
#include "platform/Object.h"

#include <exception>
#include <memory>

class DLApplication : public platform::Object {
    DL_OBJECT(DLApplication, platform::Object)

public:
    // The one application object of the process.
    static const std::shared_ptr<DLApplication>& sharedApplication();

    // Logs "CRASH due to this exception: <description>\n<call stack>" and
    // raises the same exception again; it is never swallowed.
    [[noreturn]] static void reportException(std::exception_ptr exception);
};
