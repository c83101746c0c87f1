#include "ui/artwork/DLStyle.h"

const platform::Color& DLStyle::thumbnailFrame()
{
    static const platform::Color color = platform::Color::colorWithCalibratedRed(0, 0, 0, 0.525);
    return color;
}
