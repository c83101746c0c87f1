#include "ui/chrome/DLControlKitStandIns.h"

#include "artwork/DLArtworkDrawing.h"
#include "artwork/DLLooksmith.h"
#include "platform/BezierPath.h"
#include "platform/Bitmap.h"
#include "platform/Color.h"
#include "platform/Context.h"

#include <QHash>

using platform::BezierPath;
using platform::Color;
using platform::Context;
using platform::Rect;

namespace {

void fillKitArrow(double tipX, double tipY, double halfWidth, double height)
{
    Context* c = Context::current();
    c->setFillColor(DLLooksmith::buttonSymbolColor());
    c->fillPath(DLClosedPolygon({{tipX, tipY}, {tipX - halfWidth, tipY + height}, {tipX + halfWidth, tipY + height}}));
}

void drawKitBezel(const Rect& frame, bool highlighted)
{
    Context* c = Context::current();
    const BezierPath body = BezierPath::bezierPathWithRoundedRect(frame.insetBy(0.5, 0.5), 3, 3);
    DLFillWithGradient(body, DLLooksmith::inspectorButtonGradient(), 90);
    c->setLineWidth(1);
    c->setStrokeColor(DLLooksmith::borderColor());
    c->strokePath(body);
    if (highlighted) {
        c->setFillColor(Color::colorWithWhite(0, 0.15));
        c->fillPath(body);
    }
}

} // namespace

std::shared_ptr<platform::Image> DLControlKitSegmentPicture(const QString& getterName)
{
    if (auto image = DLLooksmith::imageNamed(getterName))
        return image;
    static QHash<QString, std::shared_ptr<platform::Image>> standIns;
    auto& kept = standIns[getterName];
    if (!kept)
        kept = DLLooksmith::imageWithDrawing({19, 19}, [] {
            Context* c = Context::current();
            c->setLineWidth(1);
            c->setStrokeColor(Color::colorWithWhite(0, 0.7));
            c->strokeRect(Rect(4.5, 4.5, 10, 10));
        });
    return kept;
}

void DLDrawPopUpButtonFace(const Rect& frame, bool highlighted)
{
    Context* c = Context::current();
    if (!c)
        return;
    c->saveGState();
    drawKitBezel(frame, highlighted);
    const double x = frame.maxX() - 9;
    fillKitArrow(x, frame.midY() + 5, 2.5, -3.5);
    fillKitArrow(x, frame.midY() - 5, 2.5, 3.5);
    c->restoreGState();
}

void DLDrawDropDownButtonFace(const Rect& frame, bool highlighted)
{
    Context* c = Context::current();
    if (!c)
        return;
    c->saveGState();
    drawKitBezel(frame, highlighted);
    fillKitArrow(frame.maxX() - 9, frame.midY() - 2, 3, 4);
    c->restoreGState();
}

void DLDrawPlainPopUpButtonFace(const Rect& frame, bool highlighted, bool hovered)
{
    Context* c = Context::current();
    if (!c)
        return;
    c->saveGState();
    if (hovered || highlighted) {
        c->setFillColor(Color::colorWithWhite(0, highlighted ? 0.2 : 0.1));
        c->fillPath(BezierPath::bezierPathWithRoundedRect(frame.insetBy(0.5, 0.5), 4, 4));
    }
    fillKitArrow(frame.maxX() - 7, frame.midY() - 2, 2.5, 3.5);
    c->restoreGState();
}
