// Bitmap files imported as library images: every input goes through the
// image importer (the header's size checked against the pixel bound, then
// the decoding, the names and scales) into a fresh document. The seeds are
// those of the image codecs' target.
#include "FuzzSupport.h"

#include "platform/ImageCodecs.h"

namespace {

platform::Bitmap bitmapImportPicture(int width, int height, bool alpha)
{
    platform::Bitmap bitmap(width, height, alpha);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            bitmap.setPixelRGBA8(x, y, {uint8_t(x * 40), uint8_t(y * 50), uint8_t((x + y) * 20),
                                        uint8_t(alpha ? x * 60 : 255)});
    return bitmap;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    fuzzsupport::initialize(argc, argv, [](const fuzzsupport::SeedWriter& write) {
        using namespace platform;
        const Bitmap rgba = bitmapImportPicture(5, 4, true), rgb = bitmapImportPicture(6, 3, false);
        bool ok = write(QStringLiteral("a.png"), encodePNG(rgba));
        ok = write(QStringLiteral("a.jpg"), encodeJPEG(rgb, 0.8)) && ok;
        ok = write(QStringLiteral("a.tif"), encodeTIFF(rgba)) && ok;
        ok = write(QStringLiteral("a.bmp"), encodeBMP(rgb)) && ok;
        ok = write(QStringLiteral("a.gif"), encodeGIF(rgba)) && ok;
        return ok;
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzzsupport::runImporterOverBytes(fuzzsupport::bytes(data, size), QStringLiteral("public.png"));
    return 0;
}
