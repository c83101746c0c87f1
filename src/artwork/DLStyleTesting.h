#pragma once
// Hooks for the theme's tests: the theme is process-wide state, and its tests
// share one process, so they start from empty slots and watch which items
// get built. Not for drawing code.

#include <functional>
#include <string_view>

namespace DLStyleTesting {

// Empties every colour, gradient and shadow slot: the next request of any
// item builds it again. Values handed out before stay valid.
void emptyAllSlots();

// Called with an item's name each time that item is built and stored (after
// the items it rests on); an empty function stops the reports. Main thread.
void setBuildObserver(std::function<void(std::string_view)> observer);

} // namespace DLStyleTesting
