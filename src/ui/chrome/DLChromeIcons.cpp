/*
 * Paints small toolbar pictures from plain rectangles, ovals and polygons into a context the
 * caller passes in, with y growing downwards. The icon routine matches a name against a few shape
 * families, then against a set of further names that share one picture, and its result tells the
 * caller whether anything was painted. The two toolbar faces are separate from it: they take a
 * frame instead of the fixed 24-point box, and they save and restore the context's state, which
 * the icon routine does not.
 */
#include "ui/chrome/DLChromeIcons.h"

#include "platform/BezierPath.h"
#include "platform/Context.h"

#include <QSet>

#include <cmath>
#include <numbers>

using platform::Context;
using platform::Rect;

namespace DLChromeIcons {

namespace {

// Builds the outline from four filled bars lying wholly inside r. A stroke would be centred on the
// edge and spill half its width outside.
void frameRect(Context& c, const Rect& r, double width)
{
    c.fillRect(Rect(r.origin.x, r.origin.y, r.width(), width));
    c.fillRect(Rect(r.origin.x, r.maxY() - width, r.width(), width));
    c.fillRect(Rect(r.origin.x, r.origin.y, width, r.height()));
    c.fillRect(Rect(r.maxX() - width, r.origin.y, width, r.height()));
}

// A regular star or polygon around the box's centre (inner == 1: polygon).
void fillPolygon(Context& c, int corners, double inner)
{
    // An inner ratio below 1 doubles the steps and pulls every odd point in to 9 * inner. A star
    // with 5 corners and 0.45 gets 10 points 36 degrees apart, at radii 9 and 4.05 in turn; the
    // polygon with 6 corners gets 6 points at radius 9.
    platform::BezierPath path;
    const int steps = inner < 1 ? corners * 2 : corners;
    for (int k = 0; k < steps; ++k) {
        const double radius = (inner < 1 && k % 2) ? 9 * inner : 9;
        // Starting at minus a quarter turn puts the first point at (12, 3), the top of the box
        // when y grows downwards.
        const double angle = -std::numbers::pi / 2 + 2 * std::numbers::pi * k / steps;
        const platform::Point p{12 + radius * std::cos(angle), 12 + radius * std::sin(angle)};
        if (k == 0)
            path.moveToPoint(p);
        else
            path.lineToPoint(p);
    }
    path.closePath();
    c.fillPath(path);
}

} // namespace

// Leaves the context's fill colour changed, even when the answer is false, so a caller that needs
// its own colour afterwards has to set it again.
bool drawIcon(Context& c, const QString& name, bool dark, const platform::Color& item,
              const platform::Color& secondary)
{
    // Only the two view icons use this width; the other shapes look the same in both appearances.
    const double line = dark ? 2 : 1.5;
    const Rect box(3, 4, 18, 16);
    c.setFillColor(item);
    if (name == QLatin1String("bottomView") || name == QLatin1String("leftView")) {
        frameRect(c, box, line);
        c.setFillColor(secondary);
        // The pane stops at the inner edge of the frame. With a line of 1.5 the bottom pane runs
        // from y 14 to 18.5, where the lower bar begins.
        if (name == QLatin1String("bottomView"))
            c.fillRect(Rect(box.origin.x + line, box.maxY() - 6, box.width() - 2 * line, 6 - line));
        else
            c.fillRect(Rect(box.origin.x + line, box.origin.y + line, 6, box.height() - 2 * line));
        return true;
    }
    if (name == QLatin1String("rect") || name == QLatin1String("frame") || name == QLatin1String("canvas")) {
        c.fillRect(box);
        c.setFillColor(secondary);
        c.fillRect(box.insetBy(3, 3));
        return true;
    }
    if (name == QLatin1String("circle") || name == QLatin1String("shapes")) {
        c.fillPath(platform::BezierPath::bezierPathWithOvalInRect(Rect(3, 3, 18, 18)));
        return true;
    }
    if (name == QLatin1String("polygon")) {
        fillPolygon(c, 6, 1);
        return true;
    }
    if (name == QLatin1String("star") || name == QLatin1String("symbol")) {
        fillPolygon(c, 5, 0.45);
        return true;
    }
    static const QSet<QString> others = {
        QStringLiteral("text"),     QStringLiteral("bezier"),       QStringLiteral("toFront"),
        QStringLiteral("toBack"),   QStringLiteral("expand"),       QStringLiteral("contract"),
        QStringLiteral("combine"),  QStringLiteral("difference"),   QStringLiteral("union"),
        QStringLiteral("intersection"), QStringLiteral("flipV"),    QStringLiteral("flipH"),
        QStringLiteral("group"),    QStringLiteral("ungroup"),      QStringLiteral("align"),
        QStringLiteral("export"),   QStringLiteral("flickstage"),   QStringLiteral("feedback")};
    if (!others.contains(name))
        return false;
    // Two overlapping squares: enough to tell the buttons' colours apart.
    c.fillRect(Rect(3, 3, 12, 12));
    c.setFillColor(secondary);
    c.fillRect(Rect(9, 9, 12, 12));
    return true;
}

void drawToolbarHeader(Context& c, const Rect& frame, bool highlighted)
{
    c.saveGState();
    c.setFillColor(platform::Color::colorWithWhite(highlighted ? 0.30 : 0.24));
    c.fillRect(frame);
    // A light line along the top and a dark one along the bottom.
    c.setFillColor(platform::Color::colorWithWhite(1, 0.08));
    c.fillRect(Rect(frame.origin.x, frame.origin.y, frame.width(), 1));
    c.setFillColor(platform::Color::colorWithWhite(0, 0.5));
    c.fillRect(Rect(frame.origin.x, frame.maxY() - 1, frame.width(), 1));
    c.restoreGState();
}

// Paints no body when not highlighted: the arrows go straight over what is already there, and
// highlighting first lays a quarter-strength black over the frame.
void drawToolbarPopUpBezel(Context& c, const Rect& frame, bool highlighted)
{
    c.saveGState();
    if (highlighted) {
        c.setFillColor(platform::Color::colorWithWhite(0, 0.25));
        c.fillRect(frame);
    }
    // Up and down arrows, 3 points apart, 10 points from the right end.
    const double x = frame.maxX() - 10;
    const double y = frame.midY();
    // Both triangles go into one path and are filled together. In a frame of 100 × 20 at the
    // origin, x is 90 and y is 10, so the upper one has its base at y 8.5 and its tip at 5.5,
    // mirrored below.
    platform::BezierPath arrows;
    arrows.moveToPoint({x - 3, y - 1.5});
    arrows.lineToPoint({x, y - 4.5});
    arrows.lineToPoint({x + 3, y - 1.5});
    arrows.closePath();
    arrows.moveToPoint({x - 3, y + 1.5});
    arrows.lineToPoint({x, y + 4.5});
    arrows.lineToPoint({x + 3, y + 1.5});
    arrows.closePath();
    c.setFillColor(platform::Color::colorWithWhite(1, 0.7));
    c.fillPath(arrows);
    c.restoreGState();
}

} // namespace DLChromeIcons
