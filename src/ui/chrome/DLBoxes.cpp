/*
 * Draws separators and the dialog box straight into the current platform context. Each drawRect
 * returns without drawing when there is no context, and those that set colours, shadows or clips
 * here do so between a save and a restore, so nothing leaks into later drawing. Apart from DLBox,
 * they work from the whole bounds and ignore the dirty rectangle.
 */
#include "ui/chrome/DLBoxes.h"

#include "artwork/DLLooksmith.h"
#include "artwork/DLStyle.h"
#include "platform/BezierPath.h"
#include "platform/Color.h"
#include "platform/Context.h"
#include "platform/Gradient.h"
#include "platform/Shadow.h"

using platform::Rect;

void DLBox::drawRect(const Rect& dirtyRect)
{
    platform::Context* c = platform::Context::current();
    if (!c)
        return;
    c->saveGState();
    c->setFillColor(DLStyle::separatorColor());
    c->fillRect(Rect(dirtyRect.minX(), dirtyRect.minY() + dirtyRect.height() / 2, dirtyRect.width(), 0.5));
    c->restoreGState();
}

void DLSeparator::drawRect(const Rect&)
{
    platform::Context* c = platform::Context::current();
    if (!c)
        return;
    const Rect b = bounds();
    platform::BezierPath line;
    // The half point puts the 1-point stroke on whole points: with a height of 20 the centre is at
    // 19.5 and the stroke covers 19 to 20.
    line.moveToPoint({b.minX(), b.height() - 0.5});
    line.lineToPoint({b.width(), b.height() - 0.5});
    c->saveGState();
    c->setShadow(DLStyle::verticalSeparatorShadow());
    c->setStrokeColor(DLStyle::verticalSeparator());
    c->setLineWidth(1);
    c->strokePath(line);
    c->restoreGState();
}

void DLDarkVerticalLine::drawRect(const Rect&)
{
    platform::Context* c = platform::Context::current();
    if (!c)
        return;
    const Rect b = bounds();
    c->saveGState();
    c->setFillColor(DLLooksmith::separatorColor());
    c->fillRect(Rect(b.minX() + 2, b.minY(), 1, b.height()));
    c->restoreGState();
}

void DLLightHorizontalLine::drawRect(const Rect&)
{
    platform::Context* c = platform::Context::current();
    if (!c)
        return;
    const Rect b = bounds();
    const Rect line(b.minX(), b.minY() + 2, b.width(), 1);
    static const platform::Gradient fade(
        {platform::Color::colorWithWhite(0, 0), platform::Color::colorWithWhite(0, 0.1), platform::Color::colorWithWhite(0, 0)},
        {0, 0.5, 1});
    c->saveGState();
    // A linear gradient has no limit across its axis, so the clip is what keeps it to one point of
    // height.
    c->clipToRect(line);
    c->drawLinearGradient(fade, {line.minX(), line.midY()}, {line.maxX(), line.midY()}, 0);
    c->restoreGState();
}

void DLSimpleBoxView::drawRect(const Rect&)
{
    if (platform::Context::current())
        DLLooksmith::drawDialogContrastBoxWithFrame(bounds());
}
