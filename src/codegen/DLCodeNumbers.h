#pragma once
// Number tests that several code-generation files share (internal to
// src/codegen).

#include <cmath>

namespace dlcode {

// Within a thousandth of zero.
inline bool nearlyZero(double value)
{
    return std::abs(value) < 0.001;
}

} // namespace dlcode
