#pragma once
// The groups outline's disclosure triangle, 16 × 16, y up from the origin;
// the warning triangle of export rows.

#include "platform/Bitmap.h"
#include "platform/Geometry.h"

#include <QString>

#include <memory>

class DLLooksmithExtras {
public:
    DLLooksmithExtras() = delete;

    // Pointing down when open, right when closed; filled and outlined in
    // the selection blues when active, in light greys (white outline when
    // selected) otherwise.
    static void drawDisclosureTriangleOpen(bool open, bool isSelected, bool isActive);
    // A new 16 × 16 image of that drawing on every call.
    static std::shared_ptr<platform::Image> imageOfDisclosureTriangleOpen(bool open, bool isSelected, bool isActive);

    // A warning triangle (40 × 40 design) in the invalid colour with an
    // exclamation mark, for values that cannot be used as they are.
    static void drawWarningIcon();
    // That drawing as one image, made on the first request and kept.
    static std::shared_ptr<platform::Image> imageOfWarningIcon();
};
