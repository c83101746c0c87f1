#pragma once
// Shared set-up of the benchmark programs.

#include <memory>

class DLDocument;
class DLLibrary;
class DLVariable;

namespace benchsupport {

// Points the standard user defaults at a temporary file, with the
// application's registered defaults, once per process.
void useTemporaryUserDefaults();

// A loaded, empty document (temporary user defaults in place).
std::shared_ptr<DLDocument> newDocument();

// Adds number, rectangle and condition variables and an expression variable
// "subject" of about 200 nodes over them (sums, products, calls, accessors,
// conditionals), the tree the expression benchmarks translate; none when
// the expression does not compile.
std::shared_ptr<DLVariable> addExpressionTreeVariable(DLLibrary& library);

} // namespace benchsupport
