// The image view: where an image is drawn (scaled down to fit, never
// enlarged, centred) and the drop registration of an editable view.

#include "platform/Bitmap.h"
#include "platform/Pasteboard.h"
#include "platform/ui/Dragging.h"
#include "platform/ui/ImageView.h"

#include <gtest/gtest.h>

namespace {

using platform::Rect;
using platform::Size;

TEST(ImageView, TheImageIsScaledDownToFitAndCentred)
{
    struct Case {
        const char* what;
        Size image;
        Rect expected;  // in a 106 × 66 view: a 100 × 60 area inset by 3
    };
    // The scale is the smaller of the two ratios, capped at 1, and the rest is split evenly. For
    // 200 × 60 it is min(100/200, 60/60) = 0.5, giving 100 × 30 at y = 3 + (60 − 30) / 2 = 18. For
    // 50 × 120 the x is 3 + (100 − 25) / 2 = 40.5, which stays unrounded. An image without a size
    // gives an empty rectangle at the view's centre.
    const Case cases[] = {
        {"same size", {100, 60}, Rect(3, 3, 100, 60)},
        {"small stays small", {20, 10}, Rect(43, 28, 20, 10)},
        {"too wide", {200, 60}, Rect(3, 18, 100, 30)},
        {"too high", {50, 120}, Rect(40.5, 3, 25, 60)},
        {"no size", {0, 0}, Rect(53, 33, 0, 0)},
    };
    platform::ui::ImageView view(Rect(0, 0, 106, 66));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        view.setImage(std::make_shared<platform::Image>(c.image));
        EXPECT_EQ(view.imageRect(), c.expected);
    }
    // Only the size is fixed for a view without an image; its origin is left open.
    view.setImage(nullptr);
    EXPECT_EQ(view.imageRect().size, Size(0, 0));
}

TEST(ImageView, OnlyAnEditableViewIsADropTarget)
{
    platform::ui::ImageView view(Rect(0, 0, 40, 40));
    EXPECT_TRUE(platform::ui::registeredDraggedTypes(&view).isEmpty());
    view.setEditable(true);
    EXPECT_EQ(platform::ui::registeredDraggedTypes(&view), view.draggedTypes());
    EXPECT_TRUE(view.draggedTypes().contains(platform::PasteboardType::fileURL));
    view.setEditable(false);
    EXPECT_TRUE(platform::ui::registeredDraggedTypes(&view).isEmpty());
    int actions = 0;
    // sendAction reports whether there was an action to run: false before one is set, true
    // afterwards.
    EXPECT_FALSE(view.sendAction());
    view.setAction([&](platform::ui::ImageView&) { ++actions; });
    EXPECT_TRUE(view.sendAction());
    EXPECT_EQ(actions, 1);
}

} // namespace
