/*
 * Faces are passed straight to DLLooksmith, and segment pictures are asked for there by name; a
 * name without artwork gets a drawn outline that is kept for later calls.
 */
#include "ui/chrome/DLControlKitStandIns.h"

#include "artwork/DLArtworkDrawing.h"
#include "artwork/DLLooksmith.h"
#include "platform/BezierPath.h"
#include "platform/Bitmap.h"
#include "platform/Color.h"
#include "platform/Context.h"

#include <QHash>

using platform::Color;
using platform::Context;
using platform::Rect;

std::shared_ptr<platform::Image> DLControlKitSegmentPicture(const QString& getterName)
{
    // The artwork is asked on each call, so it takes precedence over an outline kept earlier.
    if (auto image = DLLooksmith::imageNamed(getterName))
        return image;
    static QHash<QString, std::shared_ptr<platform::Image>> standIns;
    // Looking up a new name inserts an empty entry, which is filled in place through the
    // reference.
    auto& kept = standIns[getterName];
    if (!kept)
        kept = DLLooksmith::imageWithDrawing({19, 19}, [] {
            Context* c = Context::current();
            c->setLineWidth(1);
            c->setStrokeColor(Color::colorWithWhite(0, 0.7));
            // The half-point origin puts the width-1 line on whole points: it covers 4 to 15,
            // leaving 4 free on each side of 19.
            c->strokeRect(Rect(4.5, 4.5, 10, 10));
        });
    return kept;
}

void DLDrawPopUpButtonFace(const Rect& frame, bool highlighted)
{
    DLLooksmith::drawPopUpButtonWithFrame(frame, highlighted);
}

void DLDrawDropDownButtonFace(const Rect& frame, bool highlighted)
{
    DLLooksmith::drawDropDownButtonWithFrame(frame, highlighted);
}

void DLDrawPlainPopUpButtonFace(const Rect& frame, bool highlighted, bool hovered)
{
    DLLooksmith::drawPlainPopUpButtonWithFrame(frame, highlighted, hovered);
}
