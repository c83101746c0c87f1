/*
 * Checks the conversions from device CMYK and Lab to sRGB. For CMYK, a one-page PDF of coloured
 * squares is rendered by Ghostscript, and the pixels are compared with what the conversion gives
 * for the same inks. Lab is compared with fixed levels, and both conversions are given values out
 * of range or not a number.
 */
#include "platform/DeviceColor.h"

#include "support/PDFTestFiles.h"
#include "support/TestSupport.h"

#include <QFile>
#include <QImage>

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Rounds to the nearest level rather than down, so that 0.5, which is 127.5, becomes 128.
int deviceColorLevel(double component)
{
    return int(std::lround(component * 255));
}

} // namespace

TEST(DeviceColor, CMYKFillsMatchGhostscriptsPixels)
{
    DL_REQUIRE_PROGRAM("gs");
    ASSERT_TRUE(QFile::exists(platform::defaultCMYKProfilePath()));
    const struct {
        double c, m, y, k;
    } inks[] = {{0.2, 0.4, 0.6, 0.1}, {1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}, {0, 0, 0, 0},
                {0.5, 0.5, 0.5, 0.5}};
    // One 10-point square per ink, side by side, in a file gs renders at one pixel per point.
    QByteArray content;
    // Left edge of the next square, and after the loop the page width: seven inks give 70.
    int x = 0;
    for (const auto& i : inks) {
        // The first ink yields "0.2 0.4 0.6 0.1 k 0 0 10 10 re f": k sets the CMYK fill colour, re
        // adds the square and f fills it.
        content += QByteArray::number(i.c) + ' ' + QByteArray::number(i.m) + ' ' + QByteArray::number(i.y) + ' '
            + QByteArray::number(i.k) + " k " + QByteArray::number(x) + " 0 10 10 re f\n";
        x += 10;
    }
    const QString pdf = testsupport::outputPath(QStringLiteral("device-cmyk.pdf"));
    const QString png = testsupport::outputPath(QStringLiteral("device-cmyk.png"));
    {
        // The block closes the file, so its contents are on disk before gs opens it.
        QFile file(pdf);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(testsupport::pdfWithPage("/MediaBox [0 0 " + QByteArray::number(x) + " 10] /Contents 4 0 R",
                                            {testsupport::pdfStream("", content)}));
    }
    ASSERT_EQ(testsupport::runProgram(QStringLiteral("gs"), {QStringLiteral("-q"), QStringLiteral("-dSAFER"),
                                                          QStringLiteral("-dBATCH"), QStringLiteral("-dNOPAUSE"),
                                                          QStringLiteral("-sDEVICE=png16m"), QStringLiteral("-r72"),
                                                          QStringLiteral("-o"), png, pdf}),
              0);
    const QImage image(png);
    // An image that failed to load has width 0, so this also catches a missing or unreadable PNG.
    ASSERT_EQ(image.width(), x);
    for (size_t n = 0; n < std::size(inks); ++n) {
        const auto& i = inks[n];
        const std::optional<platform::RGBA> ours = platform::srgbFromDeviceCMYK(i.c, i.m, i.y, i.k);
        ASSERT_TRUE(ours);
        // Samples the middle of the square, clear of its edges: ink 3 covers x from 30 to 39 and
        // is read at 35.
        const QRgb theirs = image.pixel(int(n) * 10 + 5, 5);
        EXPECT_NEAR(deviceColorLevel(ours->red), qRed(theirs), 3) << n;
        EXPECT_NEAR(deviceColorLevel(ours->green), qGreen(theirs), 3) << n;
        EXPECT_NEAR(deviceColorLevel(ours->blue), qBlue(theirs), 3) << n;
        EXPECT_EQ(ours->alpha, 1.0);
    }
}

TEST(DeviceColor, LabAndOutOfRangeInput)
{
    // Lab lightness runs from 0 to 100. With a and b at 0 the result is a neutral grey, so the
    // three levels agree, and L* 50 gives 119 rather than 128 because sRGB levels are not linear
    // in lightness. Not-a-number input must give black.
    const struct {
        double l, a, b;
        int r, g, bl;
    } cases[] = {
        {100, 0, 0, 255, 255, 255},
        {0, 0, 0, 0, 0, 0},
        {50, 0, 0, 119, 119, 119},
        {1e9, 0, 0, 255, 255, 255}, // limited to L* 100
        {NAN, NAN, NAN, 0, 0, 0},
    };
    for (const auto& c : cases) {
        const std::optional<platform::RGBA> rgb = platform::srgbFromLab(c.l, c.a, c.b);
        ASSERT_TRUE(rgb);
        EXPECT_NEAR(deviceColorLevel(rgb->red), c.r, 1) << c.l;
        EXPECT_NEAR(deviceColorLevel(rgb->green), c.g, 1) << c.l;
        EXPECT_NEAR(deviceColorLevel(rgb->blue), c.bl, 1) << c.l;
    }
    // Red a* lands in red; inks outside 0…1 are limited.
    const std::optional<platform::RGBA> red = platform::srgbFromLab(54, 80, 67);
    ASSERT_TRUE(red);
    EXPECT_GT(red->red, 0.9);
    EXPECT_LT(red->green, 0.2);
    // The ink of 2 counts as 1, while -1 and the not-a-number count as 0, so both calls describe
    // pure cyan and must agree exactly.
    EXPECT_EQ(platform::srgbFromDeviceCMYK(2, -1, NAN, 0)->red, platform::srgbFromDeviceCMYK(1, 0, 0, 0)->red);
}
