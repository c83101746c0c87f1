#pragma once
// Pixel comparisons shared by the tests that grab windows from the screen.

#include <QColor>
#include <QRgb>

#include <cstdlib>

namespace testsupport {

// Each of red, green and blue within the tolerance of the colour's.
inline bool pixelNear(QRgb pixel, const QColor& color, int tolerance = 6)
{
    return std::abs(qRed(pixel) - color.red()) <= tolerance && std::abs(qGreen(pixel) - color.green()) <= tolerance
        && std::abs(qBlue(pixel) - color.blue()) <= tolerance;
}

} // namespace testsupport
