#pragma once
// Entry into the desktop (windowed) application.

#include <QStringList>

namespace ui {

// The files named on a command line (its first argument is the program):
// every argument that is not an option, and everything after "--".
QStringList documentPathsFromArguments(const QStringList& arguments);

// Runs the application's event loop with its window; returns the exit code.
int runDesktopApplication(int& argc, char** argv);

// True when a windowing system is reachable (X11, Wayland or an explicit Qt
// platform other than the windowless offscreen and minimal ones).
bool hasDisplay();

} // namespace ui
