// Links against the platform library alone: draws a filled and stroked
// path into a bitmap and checks two pixels. Exit status 0 when they are right.
#include "platform/BezierPath.h"
#include "platform/Bitmap.h"
#include "platform/Color.h"
#include "platform/Context.h"

#include <cstdio>

int main()
{
    using namespace platform;
    Bitmap bitmap(20, 20);
    {
        auto context = Context::bitmapContext(bitmap, 1, true);
        BezierPath path;
        path.appendBezierPathWithOvalInRect(Rect(2, 2, 16, 16));
        context->setFillColor(Color::colorWithSRGBRed(1, 0, 0, 1));
        context->fillPath(path);
        context->setStrokeColor(Color::colorWithSRGBRed(0, 0, 1, 1));
        context->setLineWidth(2);
        context->strokePath(path);
    }
    const RGBA8 centre = bitmap.pixelRGBA8(10, 10), rim = bitmap.pixelRGBA8(10, 2);
    const bool ok = centre == RGBA8{255, 0, 0, 255} && rim.b > 200 && rim.r < 40;
    if (!ok)
        std::fprintf(stderr, "unexpected pixels: centre %d %d %d %d, rim %d %d %d %d\n", centre.r, centre.g, centre.b,
                     centre.a, rim.r, rim.g, rim.b, rim.a);
    return ok ? 0 : 1;
}
