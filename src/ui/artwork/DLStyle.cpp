/*
 * Supplies fixed theme colours by reference. A colour with its own value sits in a function-local
 * static, built on the first call and valid until the process exits, so callers may keep the
 * reference. The selected control point and origin strokes return the selection colour itself, so
 * changing that one changes all three.
 */
#include "ui/artwork/DLStyle.h"

const platform::Color& DLStyle::thumbnailFrame()
{
    static const platform::Color color = platform::Color::colorWithCalibratedRed(0, 0, 0, 0.525);
    return color;
}

const platform::Color& DLStyle::selectedGraphicOutlineColor()
{
    // The divisor must stay a floating-point 255.0: in integers 14 / 255 would be 0.
    static const platform::Color color = platform::Color::colorWithSRGBRed(14 / 255.0, 174 / 255.0, 240 / 255.0);
    return color;
}

const platform::Color& DLStyle::selectedControlPointStrokeColor()
{
    return selectedGraphicOutlineColor();
}

const platform::Color& DLStyle::rotationStrokeColor()
{
    static const platform::Color color = platform::Color::colorWithSRGBRed(35 / 255.0, 205 / 255.0, 45 / 255.0);
    return color;
}

const platform::Color& DLStyle::originStrokeColor()
{
    return selectedGraphicOutlineColor();
}

const platform::Color& DLStyle::originFillColor()
{
    static const platform::Color color = platform::Color::colorWithWhite(1);
    return color;
}

const platform::Color& DLStyle::controlPointFillColor()
{
    static const platform::Color color = platform::Color::whiteColor();
    return color;
}

const platform::Color& DLStyle::controlPointStrokeColor()
{
    static const platform::Color color = platform::Color::grayColor();
    return color;
}

const platform::Color& DLStyle::ghostControlPointStrokeColor()
{
    static const platform::Color color = platform::Color::magentaColor();
    return color;
}
