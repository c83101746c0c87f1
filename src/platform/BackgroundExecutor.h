#pragma once
// Background work for the services' Executor interface: closures run on
// worker threads of a shared pool at low thread priority, never on the main
// thread. Work that must touch the interface hands its result back through
// the main thread's executor (services().executor). Any thread may post; a
// delay is waited out on the worker.

#include "platform/Services.h"

#include <memory>

namespace platform {

class BackgroundExecutor : public Executor {
protected:
    void schedule(double delaySeconds, Task task) override;
};

// The process's low-priority background executor (made on first use).
std::shared_ptr<Executor> lowPriorityBackgroundExecutor();

} // namespace platform
