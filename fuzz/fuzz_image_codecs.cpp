// The image decoders: PNG, JPEG, TIFF, BMP and GIF headers and data, the
// embedded colour profiles, the frames of animated GIFs and the composite
// images of Photoshop documents, and JPEG 2000 codestreams.
#include "FuzzSupport.h"

#include "platform/ImageCodecs.h"

#include "../tests/support/PSDWriter.h"

#include <QDir>
#include <QFile>

#include <cstdio>
#include <cstdlib>

namespace {

// Encodes small generated pictures in each format as seeds, adds composite Photoshop documents and
// the PNG fixtures, and then runs arbitrary bytes through three decoders. The test does not choose
// a decoder by format: the same bytes go to the still, the frame and the JPEG 2000 decoder in
// turn. Returning no image is a valid answer, but an image that is returned must have pixels.
platform::Bitmap picture(int w, int h, bool alpha)
{
    // The factors keep the samples of the sizes used here within a byte: with alpha, x reaches 4,
    // giving 240. At x = 5 the alpha would wrap from 300 to 44. Column 0 is fully transparent when
    // alpha is on.
    platform::Bitmap b(w, h, alpha);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            b.setPixelRGBA8(x, y, {uint8_t(x * 40), uint8_t(y * 50), uint8_t((x + y) * 20), uint8_t(alpha ? x * 60 : 255)});
    return b;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    fuzzsupport::initialize(argc, argv, [](const fuzzsupport::SeedWriter& write) {
        using namespace platform;
        const Bitmap rgba = picture(5, 4, true), rgb = picture(6, 3, false);
        bool ok = write(QStringLiteral("a.png"), encodePNG(rgba));
        ok = write(QStringLiteral("a.jpg"), encodeJPEG(rgb, 0.8)) && ok;
        ok = write(QStringLiteral("a.tif"), encodeTIFF(rgba)) && ok;
        ok = write(QStringLiteral("a.bmp"), encodeBMP(rgb)) && ok;
        ok = write(QStringLiteral("a.gif"), encodeGIF(rgba)) && ok;
        // Both frames are 5 by 4, but only the first has alpha, so the animation mixes transparent
        // and opaque frames.
        ok = write(QStringLiteral("anim.gif"), encodeAnimatedGIF({{rgba, 0.1}, {picture(5, 4, false), 0.2}}, 3)) && ok;
        ok = write(QStringLiteral("a.j2k"), encodeJPEG2000(rgba)) && ok;
        ok = write(QStringLiteral("b.j2k"), encodeJPEG2000(rgb)) && ok;
        // The same planes are written under both compression values. Each of the four holds 15
        // bytes, one for each pixel of the 5 by 3 picture.
        for (unsigned compression : {0u, 1u}) {
            psdwriter::Document composite;
            composite.width = 5;
            composite.height = 3;
            composite.channels = 4;
            composite.compositeCompression = compression;
            for (int c = 0; c < 4; ++c)
                composite.compositePlanes.push_back(QByteArray("\x10\x10\x10\x80\x90\x01\x02\x03\x04\x05\x11\x11\x11\x11\x12")
                                                        .left(15));
            ok = write(QStringLiteral("composite-%1.psd").arg(compression), psdwriter::writeDocument(composite)) && ok;
        }
        const QDir graphics(QDir(fuzzsupport::fixturesPath()).filePath(QStringLiteral("graphics")));
        // An empty or absent folder gives an empty list and leaves ok as it was.
        for (const QString& name : graphics.entryList({QStringLiteral("*.png")}, QDir::Files)) {
            QFile in(graphics.filePath(name));
            ok = in.open(QIODevice::ReadOnly) && write(name, in.readAll()) && ok;
        }
        return ok;
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes = fuzzsupport::bytes(data, size);
    if (auto image = platform::decodeImage(bytes)) {
        if (image->bitmap.isNull()) {
            std::fprintf(stderr, "a decoded image has no pixels\n");
            std::abort();
        }
    }
    // The frames and the loop count are dropped; this call only has to return.
    int loops = 0;
    platform::decodeImageFrames(bytes, &loops);
    if (auto image = platform::decodeJPEG2000(bytes, nullptr, 1 << 20)) {
        if (image->bitmap.isNull()) {
            std::fprintf(stderr, "a decoded JPEG 2000 image has no pixels\n");
            std::abort();
        }
    }
    return 0;
}
