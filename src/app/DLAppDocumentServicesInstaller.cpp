// Compiled into every program that links the core library (not into the
// library itself, whose unreferenced objects the linker would drop): the
// document services are in place before main runs.
#include "app/DLAppDocumentServices.h"

namespace {
const bool documentServicesInstalled = [] {
    installAppDocumentServices();
    return true;
}();
} // namespace
