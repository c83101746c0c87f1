#pragma once
// The groups outline's disclosure triangle, 16 × 16, y up from the origin.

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

};
