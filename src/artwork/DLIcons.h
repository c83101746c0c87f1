#pragma once
// Cursors, control colours and control icons drawn in code. Class methods
// only (an instance only reads and replaces the kept colours).

#include "platform/BezierPath.h"
#include "platform/Bitmap.h"
#include "platform/Color.h"
#include "platform/Gradient.h"
#include "platform/ClassRegistry.h"
#include "platform/Object.h"
#include "platform/Services.h"
#include "platform/Shadow.h"
#include "platform/Value.h"

#include <QString>

#include <optional>

// A gradient as a dictionary value (the control colour sets hold gradients
// beside colours).
class DLGradientObject : public platform::Object {
    DL_OBJECT(DLGradientObject, platform::Object)

public:
    DLGradientObject() = default;
    explicit DLGradientObject(platform::Gradient gradient) : m_gradient(std::move(gradient)) {}
    const platform::Gradient& gradient() const { return m_gradient; }

private:
    platform::Gradient m_gradient;
};

// The control colours kept by DLIcons, each with its calibrated default.
#define DL_ICONS_COLORS(X)                                                                                             \
    X(baseGrayColor)                                                                                                   \
    X(baseGray50Color)                                                                                                 \
    X(baseBlueColor)                                                                                                   \
    X(baseBlueCursorColor)                                                                                             \
    X(baseGreenGroupColor)                                                                                             \
    X(baseBlueGroupColor)                                                                                              \
    X(baseOrangeGroupColor)                                                                                            \
    X(baseWhiteGroupColor)                                                                                             \
    X(triangleColor)                                                                                                   \
    X(controlShadowWhite)                                                                                              \
    X(iconShadowColor)                                                                                                 \
    X(iconShadowDarkerColor)

class DLIcons {
public:
    // Stateless: an instance only reads and replaces the kept colours.
    DLIcons() = default;

    // ---- kept colours
    // Each is made on its first request and kept; `DLIcons()._name()` reads
    // the same slot and `DLIcons().set_name(colour)` replaces it for all
    // later requests (shadows already made from the old colour keep it).
#define DL_ICONS_DECLARE_COLOR(name)                                                                                   \
    static platform::Color name();                                                                                     \
    platform::Color _##name() const { return name(); }                                                                 \
    void set_##name(const platform::Color& color) const;
    DL_ICONS_COLORS(DL_ICONS_DECLARE_COLOR)
#undef DL_ICONS_DECLARE_COLOR

    // ---- kept shadows and gradient, made on first request
    static const platform::Gradient& cursorGradient();
    static const platform::Shadow& iconShadow();
    static const platform::Shadow& innerShadow();
    static const platform::Shadow& cursorShadow();
    static const platform::Shadow& cursorIconShadow();
    static const platform::Shadow& cursorPenShadow();

    // ---- control colours
    // The 13 colours and gradients of a control drawn in `base` that shows
    // `on` when switched on, in insertion order: frameColor, frameColorHi,
    // frameColorLighter, innerGradient, innerGradientHi,
    // innerLighterGradient, frameColorOn, frameColorOnHi,
    // frameColorOnLighter, innerGradientOn, innerGradientOnHi,
    // innerLighterGradientOn, lineColor. Colours are ColorObjects,
    // gradients DLGradientObjects. Made anew on every call.
    static platform::ValueDictionary controlColorsForBaseColor(const platform::Color& base, const platform::Color& on);
    // The inner gradient of a control set for its state (any non-zero state
    // is on) and highlight; none when the set lacks it.
    static std::optional<platform::Gradient> innerGradientForState(qint64 state, bool highlight,
                                                                   const platform::ValueDictionary& colors);

    // ---- cursors (DLIconsCursors.cpp)
    // Images of a fixed size in points with 1× and 2× bitmaps; hot spots in
    // points from the image's top-left corner, y down. A method returning a
    // reference makes its cursor on the first call and returns that same
    // cursor ever after; one returning a value makes a new cursor (and
    // image) on every call. None touches the caller's current context.

    // The canvas tools: 32 × 32 with the hot spot (7, 7) on the plus sign;
    // the canvas tool's is 34 × 32 at (6, 6).
    static const platform::Cursor& cursorRectangle();
    static const platform::Cursor& cursorOval();
    static const platform::Cursor& cursorType();
    static const platform::Cursor& cursorPolygon();
    static const platform::Cursor& cursorStar();
    static const platform::Cursor& cursorFrame();
    static const platform::Cursor& cursorCanvas();

    // The pen (point editing): an upright nib, 23 × 23, hot spot (7, 3)
    // at the nib's tip; with a plus (a click adds a point) and with a ring
    // (a click closes the contour).
    static const platform::Cursor& cursorPen();
    static const platform::Cursor& cursorPenAdd();
    static const platform::Cursor& cursorPenClose();
    // An arrow with a blue plus (the gradient editor adds a stop), 21 × 21
    // at (2, 2).
    static const platform::Cursor& cursorAdd();

    // Pointers of 16 × 16 at (7, 7): black glyphs on a white outline.
    static const platform::Cursor& cursorUpDown();
    static const platform::Cursor& cursorLeftRight();
    static const platform::Cursor& cursorDiagonal45();
    static const platform::Cursor& cursorDiagonal135();
    static const platform::Cursor& cursorRotateTopLeft();
    static const platform::Cursor& cursorRotateTopCenter();
    static const platform::Cursor& cursorRotateTopRight();
    static const platform::Cursor& cursorRotateCenterLeft();
    static const platform::Cursor& cursorRotateCenterRight();
    static const platform::Cursor& cursorRotateBottomLeft();
    static const platform::Cursor& cursorRotateBottomCenter();
    static const platform::Cursor& cursorRotateBottomRight();

    // Turned pointers, angles in degrees counter-clockwise (y up); any
    // angle is taken, 360 draws as 0 and -45 as 315 (not finite: 0). Names
    // read "<kind> <angle>", the angle reduced to 0…360 and rounded to a
    // tenth, for logs and tests.
    // The rotate arc of cursorRotateTopCenter turned about (7, 7) (rotation handles).
    static platform::Cursor cursorRotateWithAngle(double angle);
    // The cursorUpDown picture turned about (7, 7): 0 points up and down.
    static platform::Cursor cursorResizeWithAngle(double angle);
    // The cursorUpDown image itself turned about its centre (7.5, 7.5) (guides).
    static platform::Cursor cursorUpDownWithAngle(double angle);
    // An I-beam turned about its centre, 23 × 23 at (8, 5).
    static platform::Cursor cursorTextWithAngle(double angle);
    // The arrow of cursorAdd with a plus beside it: 27 × 21 at (2, 2), six
    // wider than the arrow's own 21 × 21 image. There is no window-system
    // arrow image to take, so the arrow is ours.
    static platform::Cursor cursorDuplicate();
    // The hot spot of the 16 × 16 pointers, from the top-left.
    static platform::Point turnedCursorHotSpot() { return {7, 7}; }

    // A plus sign at fixed coordinates in a 32-high picture: white (x 2 to
    // 9, y 23 to 30, arms 3 wide) under the pen shadow, black on it.
    static void drawCursorPlus();

    // The guide lines of the text-alignment segments: five horizontal
    // segments 2 points apart, not stroked, starting on a whole x and a
    // half-point y wherever the rectangle's centre falls. Left, middle and
    // right differ in where the lines start and how long the 2nd and 4th are.
    static platform::BezierPath pathForLeftAlignTextIconForRect(const platform::Rect& rect);
    static platform::BezierPath pathForMiddleAlignTextIconForRect(const platform::Rect& rect);
    static platform::BezierPath pathForRightAlignTextIconForRect(const platform::Rect& rect);

    // The colour ramp's plain background in the rectangle.
    static void drawPlainControlBackground(const platform::Rect& rect);
    // Outline disclosure triangles, 16 × 16, pointing right (closed) or
    // down (open); one kept image per method and flag.
    static std::shared_ptr<platform::Image> disclosureTriangleClosedAndActive(bool active);
    static std::shared_ptr<platform::Image> disclosureTriangleOpenAndActive(bool active);
    // A chip: a shadowed cushion under a white rounded frame around the
    // chip's inner gradient, fitted to the frame.
    static void drawChipInFrame(const platform::Rect& frame);
    // Placeholder tool icons (32 × 23 and up): a pale label with the text.
    static void drawDummyIconWithText(const QString& text);
    static void drawPNGToolIcon() { drawDummyIconWithText(QStringLiteral("PNG")); }
    static void drawTIFFToolIcon() { drawDummyIconWithText(QStringLiteral("TIFF")); }
    static void drawPDFToolIcon() { drawDummyIconWithText(QStringLiteral("PDF")); }
    static void drawSVGToolIcon() { drawDummyIconWithText(QStringLiteral("SVG")); }
    // The attribute menu's icon, 16 × 16: a ring, with a dot in the
    // connection colour when connected. A new image on every call.
    static std::shared_ptr<platform::Image> attributeIconConnected(bool connected);
    static std::shared_ptr<platform::Image> unconnectedAttributeIcon() { return attributeIconConnected(false); }
    static std::shared_ptr<platform::Image> connectedAttributeIcon() { return attributeIconConnected(true); }
};
