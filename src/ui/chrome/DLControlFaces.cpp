#include "ui/chrome/DLControlFaces.h"

#include "artwork/DLArtworkDrawing.h"
#include "artwork/DLLooksmith.h"
#include "platform/BezierPath.h"
#include "platform/Context.h"

#include <numbers>

using platform::BezierPath;
using platform::Color;
using platform::Context;
using platform::Rect;

namespace DLControlFaces {

void drawCheckbox(const Rect& frame, bool highlighted, bool pressed)
{
    DLLooksmith::drawCheckboxWithFrame(frame, highlighted, pressed);
}

void drawCircularSlider(const Rect& frame, bool highlighted, double angle)
{
    DLLooksmith::drawCircularSliderWithFrame(frame, highlighted, angle);
}

void drawSliderKnob(const Rect& frame, bool highlighted) { DLLooksmith::drawSliderKnobWithFrame(frame, highlighted); }

void drawSliderTrack(const Rect& frame) { DLLooksmith::drawSliderTrackWithFrame(frame); }

void drawStepper(const Rect& frame, bool topHighlighted, bool bottomHighlighted)
{
    DLLooksmith::drawStepperWithFrame(frame, topHighlighted, bottomHighlighted);
}

void drawConnectionButton(const Rect& frame, bool highlighted)
{
    DLLooksmith::drawConnectionButtonWithFrame(frame, highlighted);
}

void drawRoundPlusButton(const Rect& frame, bool highlighted)
{
    DLLooksmith::drawRoundPlusButtonWithFrame(frame, highlighted);
}

void drawRoundMinusButton(const Rect& frame, bool highlighted)
{
    DLLooksmith::drawRoundMinusButtonWithFrame(frame, highlighted);
}

void drawSystemColoredButton(const QString& title, bool highlighted, const Rect& bounds)
{
    DLLooksmith::drawSystemColoredButtonWithTitle(title, highlighted, bounds);
}

void drawStripeBar(const Rect& frame, const QString& title) { DLLooksmith::drawStripeBarWithFrame(frame, title); }

void drawDialogContrastBox(const Rect& frame) { DLLooksmith::drawDialogContrastBoxWithFrame(frame); }

void drawFlipIcon(bool horizontal, bool darkAppearance, const Color& item, const Color& secondary)
{
    if (darkAppearance) {
        if (horizontal)
            DLLooksmith::drawTbHorizontalFlipWithItemColor(item, secondary);
        else
            DLLooksmith::drawTbVerticalFlipWithItemColor(item, secondary);
        return;
    }
    // LIGHT_FLIP_STAND_IN
    Context* c = Context::current();
    if (!c)
        return;
    c->saveGState();
    // Drawn for a horizontal flip; the vertical one is the same turned a
    // quarter about the icon's centre.
    if (!horizontal) {
        c->translateCTM(16, 16);
        c->rotateCTM(std::numbers::pi / 2);
        c->translateCTM(-16, -16);
    }
    c->setFillColor(item);
    c->fillPath(DLClosedPolygon({{14, 8}, {14, 24}, {5, 24}}));
    c->setFillColor(secondary);
    c->fillPath(DLClosedPolygon({{18, 8}, {18, 24}, {27, 24}}));
    BezierPath axis;
    axis.moveToPoint({16, 5});
    axis.lineToPoint({16, 27});
    c->setStrokeColor(item);
    c->setLineWidth(1);
    c->setLineDash(0, {2, 2});
    c->strokePath(axis);
    c->restoreGState();
}

void drawApplicationIcon(const Rect& frame, qint64 resizing, bool beta, bool blank)
{
    DLLooksmith::drawDrawlumeIconUniversalWithFrame(frame, resizing, beta, blank);
}

} // namespace DLControlFaces
