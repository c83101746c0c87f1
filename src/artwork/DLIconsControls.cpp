// DLIcons' control colours, shadows and control pictures.

#include "artwork/DLIcons.h"

#include "artwork/DLArtworkDrawing.h"
#include "artwork/DLLooksmith.h"
#include "artwork/DLStyle.h"
#include "foundation/ColorAdditions.h"
#include "platform/ArchivedObjects.h"
#include "platform/Context.h"

#include <mutex>

using platform::BezierPath;
using platform::Color;
using platform::Context;
using platform::Gradient;
using platform::Image;
using platform::Point;
using platform::Rect;
using platform::Shadow;
using platform::Size;
using platform::Value;

// Supplies the colours, shadows, gradients and small vector pictures that controls are painted
// with. Base colours sit in lazily filled, mutex-guarded slots that can be replaced at run time,
// while the shared shadows are built once on first use and keep the colours they found then.
// Shades derived from a pair of base colours travel in a dictionary, from which a gradient is
// later picked by control state. The drawing functions paint into the current context and do
// nothing without one; the functions that return images draw through DLLooksmith::imageDrawnBy
// instead.
DL_DEFINE_CLASS(DLGradientObject)

namespace {

// Compares the name with each known key in turn. The last return has no test of its own, so it
// serves iconShadowDarkerColor and also any name that matches no branch. A new colour therefore
// needs its own branch above it, or it silently comes out mid grey.
Color defaultIconsColor(const char* name)
{
    const QLatin1String key(name);
    if (key == QLatin1String("baseGrayColor"))
        return foundation::colorWithSaturationComponent(Color::colorWithCalibratedRed(0.38, 0.42, 0.51, 1), 0.3);
    if (key == QLatin1String("baseGray50Color"))
        return Color::colorWithCalibratedWhite(0.5, 1);
    if (key == QLatin1String("baseBlueColor"))
        return Color::colorWithCalibratedRed(0.3, 0.58, 0.8, 1);
    if (key == QLatin1String("baseBlueCursorColor"))
        return Color::colorWithCalibratedRed(0.0, 0.32, 0.86, 1);
    if (key == QLatin1String("baseGreenGroupColor"))
        return Color::colorWithCalibratedRed(0.43, 0.66, 0.28, 1);
    if (key == QLatin1String("baseBlueGroupColor"))
        return Color::colorWithCalibratedRed(0.35, 0.58, 0.8, 1);
    if (key == QLatin1String("baseOrangeGroupColor"))
        return Color::colorWithCalibratedRed(0.88, 0.62, 0.14, 1);
    if (key == QLatin1String("baseWhiteGroupColor"))
        return Color::colorWithCalibratedRed(1, 1, 1, 1);
    if (key == QLatin1String("triangleColor"))
        return Color::colorWithCalibratedRed(1, 1, 0, 1);
    if (key == QLatin1String("controlShadowWhite"))
        return Color::colorWithCalibratedRed(1, 1, 1, 0.41);
    if (key == QLatin1String("iconShadowColor"))
        return Color::colorWithCalibratedRed(0.42, 0.42, 0.42, 0.75);
    return Color::colorWithCalibratedRed(0.5, 0.5, 0.5, 1); // iconShadowDarkerColor
}

// One kept colour: made on first request, replaceable.
class IconsColorSlot {
public:
    // Keeps the bare pointer, so the name must outlive the slot. The macro below passes a string
    // literal, which lives as long as the program.
    explicit IconsColorSlot(const char* name) : m_name(name) {}
    // Returns a copy taken under the lock, so a later set() can't change a colour that a caller
    // already holds.
    Color get()
    {
        std::lock_guard lock(m_mutex);
        if (!m_color)
            m_color = defaultIconsColor(m_name);
        return *m_color;
    }
    // If this runs before the first get(), the slot is already full and the default is never
    // looked up.
    void set(const Color& color)
    {
        std::lock_guard lock(m_mutex);
        m_color = color;
    }

private:
    const char* m_name;
    std::mutex m_mutex;
    std::optional<Color> m_color;
};

using DLArtworkColor::highlighted;
using DLArtworkColor::shadowed;

} // namespace

// Gives each colour one function-local static slot, which the language guarantees is constructed
// once even when threads race for it. The setter can be const because it changes no instance: it
// writes the slot that all DLIcons objects share. #name becomes the key that defaultIconsColor()
// compares, so the spelling in the list and in that function must agree.
#define DL_ICONS_DEFINE_COLOR(name)                                                                                    \
    static IconsColorSlot& name##Slot()                                                                                \
    {                                                                                                                  \
        static IconsColorSlot slot(#name);                                                                             \
        return slot;                                                                                                   \
    }                                                                                                                  \
    Color DLIcons::name()                                                                                              \
    {                                                                                                                  \
        return name##Slot().get();                                                                                     \
    }                                                                                                                  \
    void DLIcons::set_##name(const Color& color) const                                                                 \
    {                                                                                                                  \
        name##Slot().set(color);                                                                                       \
    }
DL_ICONS_COLORS(DL_ICONS_DEFINE_COLOR)
#undef DL_ICONS_DEFINE_COLOR

const Gradient& DLIcons::cursorGradient()
{
    static const Gradient gradient(Color::colorWithCalibratedWhite(0.289, 1), Color::colorWithCalibratedWhite(0.072, 1));
    return gradient;
}

// Reads iconShadowColor() on the first call only. A colour set later through set_iconShadowColor()
// reaches that getter but not this shadow, so it has to be set before the shadow is first
// requested.
const Shadow& DLIcons::iconShadow()
{
    static const Shadow shadow(iconShadowColor(), Size{0, 1}, 2);
    return shadow;
}

const Shadow& DLIcons::innerShadow()
{
    // The zero offset spreads the blur evenly to all sides, so this reads as a glow rather than a
    // cast shadow. The slot colour is fixed at the first call here too.
    static const Shadow shadow(controlShadowWhite(), Size{0, 0}, 4);
    return shadow;
}

const Shadow& DLIcons::cursorShadow()
{
    static const Shadow shadow(iconShadowDarkerColor(), Size{1, 1}, 1);
    return shadow;
}

const Shadow& DLIcons::cursorIconShadow()
{
    // Uses plain black at 0.65 instead of a slot colour, so none of the colour setters affects it.
    static const Shadow shadow(Color::blackColor().colorWithAlphaComponent(0.65), Size{0.1, 0.1}, 2);
    return shadow;
}

const Shadow& DLIcons::cursorPenShadow()
{
    static const Shadow shadow(iconShadowDarkerColor(), Size{0.1, 0.1}, 1.5);
    return shadow;
}

// Derives the off shades from base and the On shades from on, with the same key pattern for both.
// Values are wrapped as objects so that colours and gradients fit in one dictionary;
// innerGradientForState() reads four of these keys back, so a renamed key must change in both
// places.
platform::ValueDictionary DLIcons::controlColorsForBaseColor(const Color& base, const Color& on)
{
    const auto color = [](const Color& c) { return Value(std::make_shared<platform::ColorObject>(c)); };
    const auto gradient = [](const Color& from, const Color& to) {
        return Value(std::make_shared<DLGradientObject>(Gradient(from, to)));
    };
    platform::ValueDictionary colors;
    colors.insert(QStringLiteral("frameColor"), color(shadowed(base, 0.1)));
    colors.insert(QStringLiteral("frameColorHi"), color(shadowed(base, 0.3)));
    colors.insert(QStringLiteral("frameColorLighter"), color(highlighted(base, 0.1)));
    colors.insert(QStringLiteral("innerGradient"), gradient(shadowed(base, 0.1), highlighted(base, 0.3)));
    // The pressed variant swaps the two amounts: 0.1 shadow and 0.3 highlight become 0.3 and 0.1,
    // which makes the whole gradient darker.
    colors.insert(QStringLiteral("innerGradientHi"), gradient(shadowed(base, 0.3), highlighted(base, 0.1)));
    colors.insert(QStringLiteral("innerLighterGradient"), gradient(highlighted(base, 0.4), highlighted(base, 0.7)));
    colors.insert(QStringLiteral("frameColorOn"), color(shadowed(on, 0.3)));
    colors.insert(QStringLiteral("frameColorOnHi"), color(shadowed(on, 0.4)));
    colors.insert(QStringLiteral("frameColorOnLighter"), color(highlighted(on, 0.4)));
    colors.insert(QStringLiteral("innerGradientOn"), gradient(shadowed(on, 0.1), highlighted(on, 0.3)));
    colors.insert(QStringLiteral("innerGradientOnHi"), gradient(shadowed(on, 0.3), highlighted(on, 0.1)));
    colors.insert(QStringLiteral("innerLighterGradientOn"), gradient(highlighted(on, 0.4), highlighted(on, 0.7)));
    colors.insert(QStringLiteral("lineColor"), color(Color::colorWithCalibratedRed(1, 1, 1, 1)));
    return colors;
}

// Builds the key from state and highlight, then unwraps the gradient stored under it. A missing
// entry, or one that holds another type, gives nullopt, so callers must be ready to have no
// gradient.
std::optional<Gradient> DLIcons::innerGradientForState(qint64 state, bool highlight,
                                                       const platform::ValueDictionary& colors)
{
    // Every non-zero state counts as on, including a mixed state of -1: with highlight set, -1
    // selects innerGradientOnHi.
    const bool on = state != 0;
    const QString key = highlight ? (on ? QStringLiteral("innerGradientOnHi") : QStringLiteral("innerGradientHi"))
                                  : (on ? QStringLiteral("innerGradientOn") : QStringLiteral("innerGradient"));
    const auto object = colors.value(key).objectAs<DLGradientObject>();
    if (!object)
        return std::nullopt;
    return object->gradient();
}

void DLIcons::drawPlainControlBackground(const Rect& rect)
{
    Context* context = Context::current();
    if (!context)
        return;
    // Leaves a two-point margin for the ring's shadow. A rect less than 4 points wide or high
    // would give r a negative size.
    const Rect r(rect.origin.x + 2, rect.origin.y + 2, rect.size.width - 4, rect.size.height - 4);
    const Shadow& ring = DLStyle::pickerRingShadow();
    context->saveGState();
    context->setFillColor(highlighted(ring.shadowColor().value_or(Color::blackColor()), 0.85));
    DLSetArtworkShadow(*context, ring);
    // One point wider to the left and one taller than r, to match the outer edge of the border
    // stroked below. For a 20 by 20 rect at the origin, r is (2, 2, 16, 16) and this fill covers x
    // 1 to 18 and y 2 to 19.
    context->fillPath(BezierPath::bezierPathWithRect(Rect(r.origin.x - 1, r.origin.y, r.size.width + 1, r.size.height + 1)));
    context->restoreGState();
    context->saveGState();
    context->setStrokeColor(Color::whiteColor());
    // The half-point shift puts a one-point line on whole points. In the same example the path
    // runs from (1.5, 2.5) to (17.5, 18.5), so the line's outer edge meets the fill's edge. The
    // shadow state was restored first, so the white line casts none.
    context->strokePath(BezierPath::bezierPathWithRect(r.offsetBy(-0.5, 0.5)));
    context->restoreGState();
}

namespace {

BezierPath triangle(Point a, Point b, Point c)
{
    BezierPath path;
    path.moveToPoint(a);
    path.lineToPoint(b);
    path.lineToPoint(c);
    path.closePath();
    return path;
}

// Draws a 16 by 16 triangle, pointing right when closed and down when open. The active shape is
// slightly smaller because its white outline adds half a point on each side; the inactive one gets
// a white inner shadow instead.
std::shared_ptr<Image> disclosureTriangle(bool open, bool active)
{
    return DLLooksmith::imageDrawnBy({16, 16}, [open, active] {
        Context* context = Context::current();
        if (!context)
            return;
        // Both active stops are the same colour, so the active triangle is a flat fill that goes
        // through the same gradient call.
        const Gradient gradient = active ? Gradient(DLStyle::tableViewSelectionColor1(), DLStyle::tableViewSelectionColor1())
                                         : Gradient(DLStyle::disclosureColor1(), DLStyle::disclosureColor2());
        const Shadow whiteShadow(Color::whiteColor(), Size{0, -1}, 1);
        BezierPath shape;
        if (open)
            shape = active ? triangle({6.5, 4.5}, {10.5, 10.5}, {2.5, 10.5}) : triangle({6.5, 3.5}, {11, 11}, {2, 11});
        else
            shape = active ? triangle({10.5, 7.5}, {3.5, 11.5}, {3.5, 3.5}) : triangle({10.5, 7.5}, {3, 12}, {3, 3});
        DLFillWithGradient(shape, gradient, -90);
        if (active) {
            context->saveGState();
            context->setStrokeColor(Color::whiteColor());
            context->setLineWidth(1);
            context->strokePath(shape);
            context->restoreGState();
        } else {
            DLDrawInnerShadow(shape, whiteShadow);
        }
    });
}

} // namespace

std::shared_ptr<Image> DLIcons::disclosureTriangleClosedAndActive(bool active)
{
    // The bool is the index: false uses entry 0, true entry 1. The closed and open functions have
    // separate arrays, so the four pictures never mix.
    static platform::KeptImage keptImages[2];
    return keptImages[active].get([active] { return disclosureTriangle(false, active); });
}

std::shared_ptr<Image> DLIcons::disclosureTriangleOpenAndActive(bool active)
{
    static platform::KeptImage keptImages[2];
    return keptImages[active].get([active] { return disclosureTriangle(true, active); });
}

void DLIcons::drawChipInFrame(const Rect& frame)
{
    Context* context = Context::current();
    if (!context)
        return;
    const Rect outer = frame.insetBy(2, 4);
    const Rect inner = frame.insetBy(3, 5);
    // The core has a positive size only if the frame is more than 24 points wide and 20 high. A 40
    // by 30 frame at the origin gives outer (2, 4, 36, 22) and core (12, 10, 16, 10).
    const Rect core = frame.insetBy(12, 10);
    // The cushion: bulging up to the middle of outer's top edge and down to
    // the middle of its bottom edge across the core's width.
    BezierPath cushion;
    const double midX = core.origin.x + core.size.width / 2;
    const double coreTop = core.origin.y + core.size.height;
    const double outerTop = outer.origin.y + outer.size.height;
    const double coreRight = core.origin.x + core.size.width;
    cushion.moveToPoint({core.origin.x, coreTop});
    // In that example the curve leaves (12, 20) straight up and reaches (20, 26) level, so it
    // joins the next curve without a kink at the top middle.
    cushion.curveToPoint({midX, outerTop}, {core.origin.x, outerTop}, {midX, outerTop});
    cushion.curveToPoint({coreRight, coreTop}, {midX, outerTop}, {coreRight, outerTop});
    cushion.lineToPoint({coreRight, core.origin.y});
    cushion.curveToPoint({midX, outer.origin.y}, {coreRight, outer.origin.y}, {midX, outer.origin.y});
    cushion.curveToPoint({core.origin.x, core.origin.y}, {midX, outer.origin.y}, {core.origin.x, outer.origin.y});
    cushion.closePath();
    context->saveGState();
    DLSetArtworkShadow(*context, DLStyle::chipShadow());
    context->setFillColor(DLStyle::chipShadowBackgroundColor());
    context->fillPath(cushion);
    context->restoreGState();
    context->saveGState();
    DLSetArtworkShadow(*context, DLStyle::chipFrameShadow());
    context->setFillColor(Color::whiteColor());
    // Covers the cushion completely, since the cushion stays within outer; what remains visible of
    // it is its shadow. That is why the cushion has to be painted first.
    context->fillPath(BezierPath::bezierPathWithRoundedRect(outer, 4, 4));
    context->restoreGState();
    // Inner is one point smaller all round, which leaves a white rim. The radius drops from 4 to 3
    // so the rim keeps its width round the corners.
    DLFillWithGradient(BezierPath::bezierPathWithRoundedRect(inner, 3, 3), DLStyle::chipVerticalInnerGradient(), 90);
}

void DLIcons::drawDummyIconWithText(const QString& text)
{
    Context* context = Context::current();
    if (!context)
        return;
    context->saveGState();
    context->setFillColor(Color::colorWithCalibratedRed(1, 0.933, 0.8, 1));
    context->fillPath(BezierPath::bezierPathWithRect(Rect(3, 11, 25, 11)));
    context->restoreGState();
    const platform::Font font = platform::Font::fontWithName(QStringLiteral("Helvetica"),
                                                             DLArtworkFontPoints(DLArtworkFontSize::Mini));
    // The text block's top is at y 22 (-1 + 23), level with the top of the band painted above, and
    // text is drawn last so it lies over the band.
    DLDrawTextBlock(text, Rect(0, -1, 32, 23), font, Color::colorWithCalibratedWhite(0, 1), 2);
}

std::shared_ptr<Image> DLIcons::attributeIconConnected(bool connected)
{
    return DLLooksmith::imageDrawnBy({16, 16}, [connected] {
        Context* context = Context::current();
        if (!context)
            return;
        context->saveGState();
        context->setStrokeColor(Color::colorWithCalibratedRed(0, 0, 0, 0.703));
        context->setLineWidth(1);
        // The one-point ring covers x 3 to 13 and is centred on (8, 7). The connected dot shares
        // that centre and starts at x 5, which leaves a one-point gap inside the ring.
        context->strokePath(BezierPath::bezierPathWithOvalInRect(Rect(3.5, 2.5, 9, 9)));
        if (connected) {
            context->setFillColor(DLLooksmith::connectionColor());
            context->fillPath(BezierPath::bezierPathWithOvalInRect(Rect(5, 4, 6, 6)));
        }
        context->restoreGState();
    });
}
