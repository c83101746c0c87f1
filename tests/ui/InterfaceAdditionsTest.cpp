// The view, window and popover additions, the artwork drawings and the icon
// provider that resolves artwork names.

#include "ui/InterfaceAdditions.h"

#include "platform/Bitmap.h"
#include "platform/Context.h"
#include "platform/ui/Appearance.h"
#include "platform/ui/Application.h"
#include "platform/ui/Popover.h"
#include "platform/ui/View.h"
#include "artwork/DLLooksmith.h"
#include "artwork/DLStyle.h"
#include "platform/QImageBitmap.h"
#include "support/ArtworkProbeSupport.h"

#include <QLabel>
#include <QPainter>
#include <QLineEdit>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

using platform::Point;
using platform::Rect;

TEST(InterfaceAdditionsTest, WindowPointsConvertToAndFromTheScreen)
{
    QWidget window;
    window.setGeometry(200, 150, 400, 300);
    // Converting to the screen and back must return the starting point, so this pair holds
    // wherever the window manager really places the window. The screen value is kept because the
    // next check measures a second conversion against it.
    const Point screen = ui::convertPointToScreen(window, Point{10, 20});
    EXPECT_EQ(ui::convertPointFromScreen(window, screen), (Point{10, 20}));
    // Window y runs up from the bottom edge, screen y from the screen's bottom.
    EXPECT_EQ(ui::convertPointToScreen(window, Point{10, 30}).y - screen.y, 10);
}

TEST(InterfaceAdditionsTest, MousePositionAndFirstResponder)
{
    platform::ui::View view(Rect(0, 0, 100, 100));
    // The widget point (20, 80) counts y down from the top of a view 100 high, while mousePosition
    // counts up from the bottom: 100 - 80 = 20, hence the expected (20, 20).
    const QPointF global = view.mapToGlobal(QPointF(20, 80));
    platform::ui::setPointerGlobalPosition(Point{global.x(), global.y()});
    EXPECT_EQ(ui::mousePosition(view), (Point{20, 20}));
    // The scripted pointer position is global state, so it is dropped again before anything else
    // reads the pointer.
    platform::ui::resetPointerGlobalPosition();

    QWidget window;
    auto* first = new QLineEdit(&window);
    auto* second = new QLineEdit(&window);
    window.show();
    window.activateWindow();
    second->setFocus();
    // The answer is compared with the window's own focus widget, not with a fixed true, so the
    // helper has to agree with Qt about which field has the focus.
    EXPECT_EQ(ui::isFirstResponder(*second), window.focusWidget() == second);
    EXPECT_FALSE(ui::isFirstResponder(*first));
}

TEST(InterfaceAdditionsTest, PopoversWithoutTransparencyStayLight)
{
    QWidget window;
    window.setGeometry(200, 150, 400, 300);
    // The dark window is what gives the final check its meaning: the popover is shown relative to
    // it, yet its content must still report the light appearance after turnOffTransparency.
    platform::ui::setAppearance(&window, platform::ui::Appearance::Dark);
    window.show();
    auto* content = new QLabel(QStringLiteral("content"));
    platform::ui::Popover popover;
    popover.setContentView(content);
    popover.setContentSize(QSizeF(120, 80));
    ui::turnOffTransparency(popover);
    popover.showRelativeToRect(Rect(0, 0, 20, 20), &window, platform::ui::RectEdge::MaxY);
    EXPECT_EQ(platform::ui::effectiveAppearance(content), platform::ui::Appearance::Light);
}

TEST(ArtworkTest, ResizingRectFitsFillsStretchesAndCentres)
{
    const Rect design(0, 0, 32, 32);
    const Rect target(10, 10, 64, 32);
    struct Case {
        qint64 resizing;
        Rect expected;
    };
    // Mode 0 scales by the smaller ratio, min(64/32, 32/32) = 1, and centres: x = 10 + (64 - 32) /
    // 2 = 26. Mode 1 takes the larger ratio, 2, giving 64 by 64 with y = 10 + (32 - 64) / 2 = -6.
    // Mode 2 stretches to the target. Mode 3 keeps the design size, centred, which here equals
    // mode 0 because its scale is 1. The undefined mode 7 behaves like stretching.
    for (const Case& test : {Case{0, Rect(26, 10, 32, 32)}, Case{1, Rect(10, -6, 64, 64)}, Case{2, target},
                             Case{3, Rect(26, 10, 32, 32)}, Case{7, target}})
        EXPECT_EQ(DLResizingRect(test.resizing, design, target), test.expected) << test.resizing;
    // An empty target gives back the design rectangle even when stretching, so the drawing is not
    // collapsed to nothing.
    EXPECT_EQ(DLResizingRect(2, design, Rect()), design);
    EXPECT_EQ(DLResizingRect(2, design, design), design);
}

TEST(ArtworkTest, InvalidColorIsMadeOnce)
{
    // Held by reference so that the next line can compare addresses: two calls must yield the same
    // object, not just equal colours.
    const platform::Color& color = DLLooksmith::invalidColor();
    EXPECT_EQ(&color, &DLLooksmith::invalidColor());
    EXPECT_EQ(color, platform::Color::colorWithRed(0.845, 0.409, 0.392, 1));
}

// The pixels of an image representation that are painted (alpha above half).
std::vector<std::pair<int, int>> paintedPixels(const platform::Bitmap& bitmap)
{
    std::vector<std::pair<int, int>> painted;
    // The scan goes row by row, then column by column. Lists compared with the result must be in
    // that same order, since vector equality depends on it.
    for (int y = 0; y < bitmap.pixelsHigh(); ++y)
        for (int x = 0; x < bitmap.pixelsWide(); ++x)
            if (bitmap.pixelRGBA8(x, y).a > 127)
                painted.emplace_back(x, y);
    return painted;
}

TEST(ArtworkTest, ArrangeIconsShowTheirSquaresInArrangementBlue)
{
    struct Case {
        const char* name;
        std::vector<Point> squares;  // lower-left corners, y up
    };
    const std::vector<Case> cases = {
        {"imageOfIconArrangeInRow", {{2, 6}, {6, 6}, {10, 6}}},
        {"imageOfIconArrangeInColumn", {{6, 2}, {6, 6}, {6, 10}}},
        {"imageOfIconArrangeInGrid", {{2, 2}, {6, 2}, {10, 2}, {2, 6}, {6, 6}, {10, 6}, {2, 10}, {6, 10}, {10, 10}}},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        const auto image = DLLooksmith::imageNamed(QString::fromLatin1(test.name));
        ASSERT_TRUE(image);
        EXPECT_EQ(image, DLLooksmith::imageNamed(QString::fromLatin1(test.name)));  // drawn once
        EXPECT_EQ(image->size(), (platform::Size{15, 15}));
        // Asserted, not just expected, so that the loop below runs on exactly the two densities an
        // artwork image carries.
        ASSERT_EQ(image->representations().size(), 2u);
        for (const auto& representation : image->representations()) {
            const double scale = representation.scale();
            const platform::Bitmap& bitmap = representation.bitmap;
            ASSERT_EQ(bitmap.pixelsWide(), int(15 * scale));
            // Every pixel of every square is arrangement blue (rows run top down).
            std::vector<std::pair<int, int>> expected;
            // Squares are 3 points wide and the bitmap's rows run down, so the top row of a square
            // is the height minus its upper edge. Corner (2, 6) at scale 1 gives columns 2 to 4
            // and rows 15 - 9 = 6 to 8; at scale 2 it would give columns 4 to 9 and rows 30 - 18 =
            // 12 to 17.
            for (const Point& corner : test.squares)
                for (int dy = 0; dy < int(3 * scale); ++dy)
                    for (int dx = 0; dx < int(3 * scale); ++dx)
                        expected.emplace_back(int(corner.x * scale) + dx,
                                              bitmap.pixelsHigh() - int((corner.y + 3) * scale) + dy);
            // The pixels were listed square by square; sorting by row and then column brings them
            // into the scan order of paintedPixels.
            std::sort(expected.begin(), expected.end(),
                      [](const auto& a, const auto& b) { return std::pair(a.second, a.first) < std::pair(b.second, b.first); });
            EXPECT_EQ(paintedPixels(bitmap), expected) << "scale " << scale;
            // paintedPixels looks at alpha alone, so the colour is read separately, at the first
            // pixel of the sorted list. Red and green allow a difference of 1 for rounding: 0.76 *
            // 255 is 193.8.
            const auto& [x, y] = expected.front();
            const auto pixel = bitmap.pixelRGBA8(x, y);
            EXPECT_NEAR(pixel.r, 0.085 * 255, 1);
            EXPECT_NEAR(pixel.g, 0.76 * 255, 1);
            EXPECT_EQ(pixel.b, 255);
        }
    }
    EXPECT_FALSE(DLLooksmith::imageNamed(QStringLiteral("imageOfNothing")));
}

TEST(ArtworkTest, TouchBarNewDocumentIsAWhitePageWithAPlus)
{
    const auto image = DLLooksmith::imageOfTouchBarNewDocument();
    EXPECT_EQ(image->size(), (platform::Size{20, 20}));
    const platform::Bitmap& bitmap = image->representations().front().bitmap;
    // The plus sign's centre (9.75, 8.75) is white; the page's inside is clear.
    const auto centre = bitmap.pixelRGBA8(9, 20 - 9);
    EXPECT_EQ(centre.a, 255);
    EXPECT_EQ(centre.r, 255);
    EXPECT_EQ(bitmap.pixelRGBA8(5, 20 - 16).a, 0);
    // The left edge of the page at x 2.5 is stroked.
    EXPECT_GT(bitmap.pixelRGBA8(2, 10).a, 0);
    // Drawing leaves the context as it was.
    platform::Bitmap scratch(20, 20);
    auto context = platform::Context::bitmapContext(scratch);
    // The drawing functions take no context argument and draw into the current one, so the scratch
    // context is made current for the rest of the test.
    platform::Context::Scope current(context.get());
    const int depth = context->gStateDepth();
    // The 40 by 40 frame is twice the image's 20 by 20 size, so this call also goes through the
    // resizing. Each graphics state saved on the way must be restored for the depth to match
    // afterwards.
    DLLooksmith::drawTouchBarNewDocumentWithFrame(Rect(0, 0, 40, 40), 0);
    DLLooksmith::drawIconArrangeInGrid();
    EXPECT_EQ(context->gStateDepth(), depth);
}

TEST(ArtworkTest, IconProviderResolvesArtworkNamesAtBothDensities)
{
    const QIcon icon = ui::iconForArtworkName(QStringLiteral("imageOfIconArrangeInRow"));
    ASSERT_FALSE(icon.isNull());
    EXPECT_EQ(icon.availableSizes().size(), 2);
    EXPECT_TRUE(ui::iconForArtworkName(QStringLiteral("imageOfNothing")).isNull());
}

TEST(ArtworkTest, IconDrawsTheImageAfreshAtEachPixelRatio)
{
    const QIcon icon = ui::iconForArtworkName(QStringLiteral("imageOfIconArrangeInRow"));
    ASSERT_FALSE(icon.isNull());
    for (const double ratio : {1.0, 2.0, 3.0}) {
        SCOPED_TRACE(ratio);
        // The reference is the drawing function run directly at this ratio. An icon that enlarged
        // a bitmap made for a lower density would differ from it, above all at ratio 3.
        const auto direct = testsupport::renderArtwork({15, 15}, ratio, &DLLooksmith::drawIconArrangeInRow);
        const QImage expected = platform::qimageOverBitmap(direct.bitmap);
        // Asked for a pixmap, and painted by a painter on a device of that ratio.
        const QPixmap pixmap = icon.pixmap(QSize(15, 15), ratio);
        EXPECT_DOUBLE_EQ(pixmap.devicePixelRatio(), ratio);
        QImage drawn = pixmap.toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
        // Setting the ratio back to 1 leaves a plain grid of pixels to compare with the reference,
        // in the same premultiplied format.
        drawn.setDevicePixelRatio(1);
        EXPECT_EQ(drawn, expected);
        QImage device(int(15 * ratio), int(15 * ratio), QImage::Format_ARGB32_Premultiplied);
        device.setDevicePixelRatio(ratio);
        // A new QImage has uninitialised pixels, so it must be cleared before the icon is painted
        // over it.
        device.fill(Qt::transparent);
        {
            // The inner block ends the painter before the image is changed and compared.
            QPainter painter(&device);
            icon.paint(&painter, QRect(0, 0, 15, 15));
        }
        device.setDevicePixelRatio(1);
        EXPECT_EQ(device, expected);
    }
}

TEST(ArtworkTest, IconProviderFindsImagesRegisteredByName)
{
    // The theme's line-join picture is registered under its item name once drawn.
    ASSERT_TRUE(DLStyle::joinBevel());
    // This lookup depends on the joinBevel call before it; the name is not one of the imageOf
    // names used in the other tests.
    const QIcon icon = ui::iconForArtworkName(QStringLiteral("joinBevel"));
    ASSERT_FALSE(icon.isNull());
    EXPECT_EQ(icon.availableSizes().size(), 2);
}

} // namespace
