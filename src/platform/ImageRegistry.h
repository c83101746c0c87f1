#pragma once
// The application-wide registry of images by name: pictures drawn in code
// once and kept for the run (the theme's line-cap and line-join images), and
// any image other code registers. Safe to use from any thread.

#include "platform/Bitmap.h"

#include <QString>

#include <functional>
#include <memory>

namespace platform {

// The image registered under `name`, or none.
std::shared_ptr<Image> registeredImageNamed(const QString& name);

// Registers `image` under `name`, replacing the one held before; none removes
// the name. Returns false for an empty name (nothing registered).
bool registerImageNamed(const QString& name, std::shared_ptr<Image> image);

// The image under `name`; when there is none, `make` draws one, which is
// registered and returned. `make` runs outside the registry's lock (it may
// ask the registry itself); should another thread register the name in the
// meantime, that image wins and is returned. A made image that is null is
// returned but not registered.
std::shared_ptr<Image> registeredImageNamed(const QString& name, const std::function<std::shared_ptr<Image>()>& make);

} // namespace platform
