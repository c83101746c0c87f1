/*
 * Checks a 32-bit premultiplied ARGB pixel buffer and its bridges to cairo and QImage, mostly by
 * writing through one view and reading through another. Bitmap handles share pixels until copy()
 * is called, and a cairo surface or QImage view made from a bitmap keeps those pixels alive after
 * the handle goes. Straight RGBA is premultiplied on the way in and divided back on the way out,
 * so several expectations allow for rounding. The image tests cover how a representation is picked
 * for a display scale.
 */
#include "platform/Bitmap.h"
#include "platform/CairoBitmap.h"
#include "platform/QImageBitmap.h"

#include <QImage>

#include <gtest/gtest.h>

#include <cstring>

using namespace platform;

TEST(Bitmap, ByteOrderMatchesCairoAndQImage)
{
    Bitmap b(3, 2);
    ASSERT_FALSE(b.isNull());
    EXPECT_EQ(b.bytesPerRow(), 12);
    b.setPixelRGBA8(1, 0, {255, 128, 0, 128});
    // Each channel is scaled by alpha: 255 stays at 128 (0x80), 128·128/255 is about 64 (0x40),
    // and 0 stays 0.
    const uint32_t premul = b.pixelPremultiplied(1, 0);
    EXPECT_EQ(premul, 0x80804000u); // A=128, R=128, G=64, B=0
    const uint8_t* p = b.scanLine(0) + 4;
    // The pixel is one 32-bit word, so blue comes first in memory only where the low byte is
    // stored first.
    if constexpr (Q_BYTE_ORDER == Q_LITTLE_ENDIAN) {
        EXPECT_EQ(p[0], 0x00); // B
        EXPECT_EQ(p[1], 0x40); // G
        EXPECT_EQ(p[2], 0x80); // R
        EXPECT_EQ(p[3], 0x80); // A
    }

    // A QImage over the same buffer reads the same pixels without a copy.
    const QImage q(b.bits(), b.width(), b.height(), b.bytesPerRow(), QImage::Format_ARGB32_Premultiplied);
    EXPECT_EQ(q.constBits(), b.constBits());
    // pixel() returns the stored premultiplied word, while pixelColor() below divides by alpha
    // again and so brings red back to about 255.
    EXPECT_EQ(q.pixel(1, 0), premul);
    const QColor straight = q.pixelColor(1, 0);
    EXPECT_EQ(straight.alpha(), 128);
    EXPECT_NEAR(straight.red(), 255, 1);

    // cairo draws into the same bytes.
    cairo_surface_t* s = createCairoSurface(b);
    ASSERT_EQ(cairo_surface_status(s), CAIRO_STATUS_SUCCESS);
    cairo_t* cr = cairo_create(s);
    cairo_set_source_rgba(cr, 0, 0, 1, 0.5);
    // SOURCE replaces the pixel, alpha included, so the result does not depend on what the buffer
    // held before.
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_rectangle(cr, 2, 1, 1, 1);
    cairo_fill(cr);
    cairo_destroy(cr);
    // The flush completes pending drawing; cairo requires it before the pixels are read other than
    // through cairo.
    cairo_surface_flush(s);
    const RGBA8 blue = b.pixelRGBA8(2, 1);
    EXPECT_EQ(blue.a, 128);
    EXPECT_EQ(blue.b, 255);
    EXPECT_EQ(blue.r, 0);
    EXPECT_EQ(q.pixel(2, 1), b.pixelPremultiplied(2, 1));
    cairo_surface_destroy(s);
}

TEST(Bitmap, SurfaceKeepsPixelsAliveAndStrideIsHonoured)
{
    cairo_surface_t* s;
    {
        // Five pixels need 20 bytes, so a stride of 32 leaves 12 unused bytes per row.
        Bitmap b(5, 3, true, 32); // padded rows
        ASSERT_FALSE(b.isNull());
        EXPECT_EQ(b.bytesPerRow(), 32);
        s = createCairoSurface(b);
        EXPECT_EQ(cairo_image_surface_get_stride(s), 32);
    } // the bitmap handle is gone; the surface still owns the pixels
    cairo_t* cr = cairo_create(s);
    cairo_set_source_rgb(cr, 1, 0, 0);
    cairo_paint(cr);
    cairo_destroy(cr);
    const Bitmap copy = bitmapFromCairoSurface(s);
    cairo_surface_destroy(s);
    ASSERT_FALSE(copy.isNull());
    // The last pixel of the last row is where a wrongly assumed 20-byte stride would be furthest
    // off.
    EXPECT_EQ(copy.pixelRGBA8(4, 2), (RGBA8{255, 0, 0, 255}));
    const QImage q(copy.bits(), copy.width(), copy.height(), copy.bytesPerRow(),
                   QImage::Format_ARGB32_Premultiplied);
    EXPECT_EQ(q.pixelColor(4, 2), QColor(255, 0, 0));
}

TEST(Bitmap, HandlesShareAndCopyDetaches)
{
    Bitmap a(2, 2);
    Bitmap shared = a;
    shared.setPixelRGBA8(0, 0, {1, 2, 3, 255});
    EXPECT_EQ(a.pixelRGBA8(0, 0), (RGBA8{1, 2, 3, 255}));
    EXPECT_TRUE(a.sharesPixelsWith(shared));
    Bitmap deep = a.copy();
    EXPECT_FALSE(deep.sharesPixelsWith(a));
    deep.setPixelRGBA8(0, 0, {9, 9, 9, 255});
    EXPECT_EQ(a.pixelRGBA8(0, 0), (RGBA8{1, 2, 3, 255}));
    EXPECT_TRUE(a.hasSamePixels(shared));
    EXPECT_FALSE(a.hasSamePixels(deep));
}

TEST(Bitmap, InvalidSizesAndOutOfRangeAccess)
{
    EXPECT_TRUE(Bitmap(0, 5).isNull());
    EXPECT_TRUE(Bitmap(-1, 5).isNull());
    // One row of pixels is little memory, so this refusal comes from the limit on a single side.
    EXPECT_TRUE(Bitmap(Bitmap::kMaxDimension + 1, 1).isNull());
    EXPECT_TRUE(Bitmap(4, 4, true, 15).isNull()); // stride below width·4
    EXPECT_TRUE(Bitmap(4, 4, true, 18).isNull()); // not a multiple of 4
    Bitmap b(2, 2);
    // A write outside the bitmap must be ignored, and a read outside it gives 0.
    b.setPixelRGBA8(5, 5, {1, 1, 1, 1});
    EXPECT_EQ(b.pixelPremultiplied(-1, 0), 0u);
    EXPECT_EQ(Bitmap().toRGBA8(), QByteArray());
    EXPECT_TRUE(Bitmap::fromRGBA8(QByteArray(15, 0), 2, 2).isNull()); // one byte short
    // A null bitmap gives a surface in an error state, so callers have to look at the status
    // before drawing.
    cairo_surface_t* s = createCairoSurface(Bitmap());
    EXPECT_NE(cairo_surface_status(s), CAIRO_STATUS_SUCCESS);
    cairo_surface_destroy(s);
}

TEST(Bitmap, StraightRGBAConversions)
{
    // Every alpha with a few colour values: unpremultiply(premultiply(c)) is
    // within the rounding of the premultiplied byte, exact for opaque pixels.
    for (int a = 0; a <= 255; ++a) {
        for (int c : {0, 1, 77, 128, 200, 254, 255}) {
            const RGBA8 in{uint8_t(c), uint8_t(255 - c), uint8_t(c / 2), uint8_t(a)};
            const uint32_t p = Bitmap::premultiply(in);
            // Agrees with Qt's premultiplication to within one step.
            const QRgb qt = qPremultiply(qRgba(in.r, in.g, in.b, in.a));
            EXPECT_NEAR(int((p >> 16) & 0xFF), qRed(qt), 1);
            const RGBA8 out = Bitmap::unpremultiply(p);
            EXPECT_EQ(out.a, a);
            if (a == 255) {
                EXPECT_EQ(out, in);
            } else if (a > 0) {
                // The premultiplied byte is off by up to 0.5, which dividing by alpha magnifies to
                // 255/a/2; the extra 1 covers the final rounding. At a=128 that allows about 2, at
                // a=1 about 128. At a=0 the colour is lost, so only alpha is checked.
                EXPECT_NEAR(out.r, in.r, 255.0 / a / 2 + 1);
            }
        }
    }

    const uint8_t rgba[] = {255, 0, 0, 255, 0, 255, 0, 128, 0, 0, 0, 0, /* padding */ 7, 7, 7, 7,
                            1,   2, 3, 255, 0, 0,   255, 255, 10, 20, 30, 64, 7, 7, 7, 7};
    // Rows are 16 bytes apart but hold 12 bytes of pixels; the 7s must not turn up as pixels.
    const Bitmap b = Bitmap::fromRGBA8(rgba, 3, 2, 16);
    ASSERT_FALSE(b.isNull());
    const QByteArray back = b.toRGBA8();
    ASSERT_EQ(back.size(), 24);
    EXPECT_EQ(std::memcmp(back.constData(), rgba, 8), 0);
    // The output is packed, so byte 12 starts the second row; had the padding been kept it would
    // be 7.
    EXPECT_EQ(uint8_t(back[12]), 1);
    EXPECT_EQ(uint8_t(back[23]), 64);
    EXPECT_FALSE(b.isOpaque());

    const Bitmap opaque = Bitmap::fromRGBA8(rgba, 3, 2, 16, false);
    EXPECT_FALSE(opaque.hasAlpha());
    EXPECT_TRUE(opaque.isOpaque());
    // Without alpha the source's fourth byte is disregarded, so the transparent black pixel reads
    // as opaque black.
    EXPECT_EQ(opaque.pixelRGBA8(2, 0), (RGBA8{0, 0, 0, 255}));
}

TEST(Bitmap, ColorAtUsesTheBitmapSpace)
{
    Bitmap b(1, 1);
    b.setPixelRGBA8(0, 0, {255, 0, 0, 255});
    // Setting the space only relabels the numbers: the stored red stays 1, 0, 0 and is now read as
    // Display P3.
    b.setColorSpace(ColorSpace::DisplayP3);
    EXPECT_EQ(b.colorAt(0, 0), Color::colorWithDisplayP3Red(1, 0, 0));
}

TEST(Image, RepresentationsByScale)
{
    auto image = Image::imageWithBitmap(Bitmap(20, 10), 2);
    EXPECT_EQ(image->size(), (Size{10, 5}));
    // With no scale given, it follows from the image's size: 10 pixels over 10 points is 1, and 30
    // over 10 is 3.
    image->addRepresentation(Bitmap(10, 5));
    image->addRepresentation(Bitmap(30, 15));
    ASSERT_EQ(image->representations().size(), 3u);
    EXPECT_DOUBLE_EQ(image->representations()[2].scale(), 3);
    EXPECT_EQ(image->bestRepresentationForScale(1)->bitmap.width(), 10);
    // The smallest scale that covers the request wins, so 1.5 takes the 2x bitmap; beyond the
    // largest, the largest is used.
    EXPECT_EQ(image->bestRepresentationForScale(1.5)->bitmap.width(), 20);
    EXPECT_EQ(image->bestRepresentationForScale(2)->bitmap.width(), 20);
    EXPECT_EQ(image->bestRepresentationForScale(8)->bitmap.width(), 30);
    EXPECT_EQ(Image().bestRepresentationForScale(1), nullptr);

    Image fresh;
    // An image with no size yet takes it from its first representation, one point per pixel.
    fresh.addRepresentation(Bitmap(16, 8));
    EXPECT_EQ(fresh.size(), (Size{16, 8}));
}

TEST(QImageBitmap, SharedPixelsAndConversions)
{
    QImage view;
    const uint8_t* pixels = nullptr;
    {
        Bitmap b(4, 3);
        b.setPixelRGBA8(3, 2, {10, 20, 30, 255});
        view = qimageOverBitmap(b);
        pixels = b.constBits();
    } // the view keeps the pixels alive
    EXPECT_EQ(view.constBits(), pixels);
    EXPECT_EQ(view.format(), QImage::Format_ARGB32_Premultiplied);
    EXPECT_EQ(view.pixelColor(3, 2), QColor(10, 20, 30));

    Bitmap opaque(2, 1, false);
    // The top byte is 0 here, yet the opaque view must report 0xFF for it.
    opaque.setPixelPremultiplied(0, 0, 0x00112233u); // top byte as cairo may leave it
    EXPECT_EQ(opaqueQImage(opaque).pixel(0, 0), 0xFF112233u);

    QImage rgb(3, 2, QImage::Format_RGB888);
    rgb.fill(QColor(200, 100, 50));
    const Bitmap fromRGB = bitmapFromQImage(rgb);
    EXPECT_FALSE(fromRGB.hasAlpha());
    EXPECT_EQ(fromRGB.pixelRGBA8(2, 1), (RGBA8{200, 100, 50, 255}));
    QImage straight(2, 2, QImage::Format_ARGB32);
    straight.fill(QColor(255, 0, 0, 128));
    const Bitmap fromStraight = bitmapFromQImage(straight);
    EXPECT_TRUE(fromStraight.hasAlpha());
    EXPECT_EQ(fromStraight.pixelPremultiplied(1, 1), 0x80800000u);
    EXPECT_TRUE(bitmapFromQImage(QImage()).isNull());
}
