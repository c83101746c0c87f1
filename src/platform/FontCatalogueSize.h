#pragma once
// The size at which the font catalogue loads every installed face, through
// the font map of the thread that reads it first (the interface's thread):
// text there at this size, or laid out at it and drawn scaled, needs no new
// font from the font system.

namespace platform {

inline constexpr double kCatalogueFontSize = 12;

} // namespace platform
