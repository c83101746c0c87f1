#pragma once
// Whether the X display the program would open can be reached. Qt ends the
// program with an abort when its platform cannot connect, so the program
// asks first and can say which display failed.

#include <QString>

#include <optional>

namespace platform::ui {

// When the program would use X11 (no Qt platform named other than "xcb",
// no Wayland display) and the display named by DISPLAY cannot be opened:
// why, as a sentence naming the display. Nothing otherwise.
std::optional<QString> x11DisplayConnectionFailure();

} // namespace platform::ui
