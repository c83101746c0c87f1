#pragma once
// Cursors drawn in code. Class methods only; the pens are drawn on their
// first request and kept for the process, the turned arrows are drawn for
// each angle asked (16 × 16, cheap). Images have 1× and 2× bitmaps.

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

    // The pen over a path point or a tangent handle: 23 × 23, hot spot
    // (7, 3) from the top-left, where the nib's tip is.
    static const platform::Cursor& cursorPen();
    // The pen with a plus: a click adds a point (inserting or extending).
    static const platform::Cursor& cursorPenAdd();
    // The pen with a small ring: a click closes the contour.
    static const platform::Cursor& cursorPenClose();

    // Turned arrows, 16 × 16 with the hot spot (7, 7) from the top-left at
    // their centre; angles in degrees, counter-clockwise (y up). Names read
    // "<kind> <angle>" with the angle reduced to 0…360 and rounded to a
    // tenth, so cursors of the same look compare equal.
    // A curved arrow around the centre (rotation handles).
    static platform::Cursor cursorRotateWithAngle(double angle);
    // A double arrow: 0 points up and down, 90 left and right.
    static platform::Cursor cursorResizeWithAngle(double angle);
    // A short bar with arrows up and down off it (guides): 0 for a
    // horizontal bar.
    static platform::Cursor cursorUpDownWithAngle(double angle);
    // The hot spot of the turned arrows, from the top-left.
    static platform::Point turnedCursorHotSpot() { return {7, 7}; }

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

    // The pen drawing itself, in a 23 × 23 design, y up, tip at (7, 20).
    static void drawPen();
};
