#pragma once
// Entry into the desktop (windowed) application.

namespace ui {

// Runs the application's event loop with its window; returns the exit code.
int runDesktopApplication(int& argc, char** argv);

// True when a windowing system is reachable (X11, Wayland or an explicit Qt platform).
bool hasDisplay();

} // namespace ui
