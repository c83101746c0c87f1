#pragma once
// The interface theme: the colours, gradients, shadows, sizes, lengths and
// small drawn images with which the custom-drawn parts of the interface, the
// canvas overlay, handles, cursors and library thumbnails paint themselves.
//
// Every item is a class getter named after it (DLStyleItems.h lists them
// all). A colour, gradient or shadow is built at its first request, from the
// items it rests on (asked through their getters, left to right), and kept
// in its own slot; later calls return that same object. The caller borrows
// the value; it stays valid for the rest of the run, even after its item is
// replaced, so drawing threads that took a value keep drawing with it.
//
// Each colour item can be replaced at run time through an instance of the
// class: `DLStyle()._name()` reads the slot (building it like the class
// getter) and `DLStyle().set_name(colour)` puts another colour in it, or
// empties it with nullptr so that the next request builds the default again.
// Items already built from the old colour keep it.

#include "artwork/DLStyleItems.h"
#include "platform/Color.h"
#include "platform/Geometry.h"

#include <memory>

namespace platform {
class Gradient;
class Image;
class Shadow;
} // namespace platform

class DLStyle {
public:
    using ColorPointer = std::shared_ptr<const platform::Color>;

#define DL_STYLE_DECLARE_Color(name, ...)                                                                              \
    static const platform::Color& name();                                                                             \
    ColorPointer _##name() const;                                                                                      \
    void set_##name(ColorPointer color) const;
#define DL_STYLE_DECLARE_SameColor(name, ...) DL_STYLE_DECLARE_Color(name)
#define DL_STYLE_DECLARE_Gradient(name, ...) static const platform::Gradient& name();
#define DL_STYLE_DECLARE_Shadow(name, ...) static const platform::Shadow& name();
#define DL_STYLE_DECLARE_Size(name, ...)                                                                               \
    static platform::Size name() { return platform::Size{__VA_ARGS__}; }
#define DL_STYLE_DECLARE_Length(name, ...)                                                                             \
    static double name() { return __VA_ARGS__; }
#define DL_STYLE_DECLARE_Image(name, ...) static std::shared_ptr<platform::Image> name();
#define DL_STYLE_DECLARE(kind, name, ...) DL_STYLE_DECLARE_##kind(name, __VA_ARGS__)

    DL_STYLE_ITEMS(DL_STYLE_DECLARE)

#undef DL_STYLE_DECLARE
#undef DL_STYLE_DECLARE_Color
#undef DL_STYLE_DECLARE_SameColor
#undef DL_STYLE_DECLARE_Gradient
#undef DL_STYLE_DECLARE_Shadow
#undef DL_STYLE_DECLARE_Size
#undef DL_STYLE_DECLARE_Length
#undef DL_STYLE_DECLARE_Image
};
