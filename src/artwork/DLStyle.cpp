#include "artwork/DLStyle.h"

#include "platform/Gradient.h"
#include "platform/Shadow.h"

const platform::Color& DLStyle::thumbnailFrame()
{
    static const platform::Color color = platform::Color::colorWithCalibratedRed(0, 0, 0, 0.525);
    return color;
}

const platform::Color& DLStyle::selectedGraphicOutlineColor()
{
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

const platform::Color& DLStyle::controlTextShadowColor()
{
    static const platform::Color color = platform::Color::colorWithCalibratedRed(0.26, 0.27, 0.31);
    return color;
}

const platform::Color& DLStyle::innerShadowColorLight()
{
    static const platform::Color color = platform::Color::colorWithCalibratedRed(1, 1, 1);
    return color;
}

const platform::Color& DLStyle::inspectorControlBaseColor()
{
    static const platform::Color color = platform::Color::colorWithCalibratedRed(0.73, 0.73, 0.75);
    return color;
}

const platform::Color& DLStyle::buttonTopColor()
{
    static const platform::Color color =
        inspectorControlBaseColor().highlightWithLevel(0.2).value_or(inspectorControlBaseColor());
    return color;
}

const platform::Color& DLStyle::buttonBottomColor()
{
    static const platform::Color color =
        inspectorControlBaseColor().shadowWithLevel(0.2).value_or(inspectorControlBaseColor());
    return color;
}

const platform::Shadow& DLStyle::controlButtonShadow()
{
    static const platform::Shadow shadow(controlTextShadowColor(), platform::Size(0, -1), 1);
    return shadow;
}

const platform::Gradient& DLStyle::buttonGradient()
{
    static const platform::Gradient gradient(buttonTopColor(), buttonBottomColor());
    return gradient;
}

const platform::Shadow& DLStyle::highlightInnerShadow()
{
    static const platform::Shadow shadow(innerShadowColorLight(), platform::Size(0, -1), 2);
    return shadow;
}

const platform::Color& DLStyle::controlBorder()
{
    static const platform::Color color = platform::Color::colorWithCalibratedWhite(0.15, 0.75);
    return color;
}

const platform::Color& DLStyle::symbolColor()
{
    static const platform::Color color = platform::Color::colorWithCalibratedRed(0, 0, 0, 0.7);
    return color;
}
