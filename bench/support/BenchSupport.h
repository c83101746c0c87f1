#pragma once
// Shared set-up of the benchmark programs.

#include <memory>

class DLDocument;

namespace benchsupport {

// Points the standard user defaults at a temporary file, with the
// application's registered defaults, once per process.
void useTemporaryUserDefaults();

// A loaded, empty document (temporary user defaults in place).
std::shared_ptr<DLDocument> newDocument();

} // namespace benchsupport
