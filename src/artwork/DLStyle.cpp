#include "artwork/DLStyle.h"
#include "artwork/DLArtworkDrawing.h"

#include "artwork/DLLooksmith.h"
#include "artwork/DLStyleTesting.h"
#include "foundation/BezierPathAdditions.h"
#include "platform/BezierPath.h"
#include "platform/Context.h"
#include "platform/Gradient.h"
#include "platform/ImageRegistry.h"
#include "platform/Shadow.h"

#include <atomic>
#include <cmath>
#include <initializer_list>
#include <mutex>
#include <vector>

namespace {

// Every value a slot ever published, kept to the end of the run: a caller
// (a drawing thread among them) may still hold a reference to a value whose
// item was replaced since. Replacements are rare, hand-made changes of the
// theme, so this stays small. Never destroyed, so that drawing during exit
// finds its values still there.
std::mutex& styleKeptMutex()
{
    static std::mutex mutex;
    return mutex;
}

template <class T>
std::vector<std::shared_ptr<const T>*>& styleKeptHolders()
{
    static auto* holders = new std::vector<std::shared_ptr<const T>*>();
    return *holders;
}

std::function<void(std::string_view)>& styleBuildObserver()
{
    static auto* observer = new std::function<void(std::string_view)>();
    return *observer;
}

// One item's slot: empty, or the item's value, owned through a shared
// pointer so that an item made as "the same colour object" as another holds
// that one object. A getter reads `m_value` with one acquire load; `m_owner`
// holds the shared pointer for the instance getter and the setter. A value
// is published by storing its owner first, then the value (never the other
// way), so a reader that sees a value sees a kept one.
template <class T>
class StyleSlot {
public:
    constexpr StyleSlot() = default;
    StyleSlot(const StyleSlot&) = delete;
    StyleSlot& operator=(const StyleSlot&) = delete;

    const T* peek() const { return m_value.load(std::memory_order_acquire); }

    std::shared_ptr<const T> shared() const
    {
        const auto* owner = m_owner.load(std::memory_order_acquire);
        return owner ? *owner : nullptr;
    }

    // Publishes a freshly built value unless another thread published first;
    // returns the value the slot holds.
    const T& fill(std::shared_ptr<const T> value)
    {
        auto* owner = keep(std::move(value));
        const std::shared_ptr<const T>* expected = nullptr;
        if (!m_owner.compare_exchange_strong(expected, owner, std::memory_order_acq_rel, std::memory_order_acquire))
            return **expected;
        const T* noValue = nullptr;
        m_value.compare_exchange_strong(noValue, owner->get(), std::memory_order_acq_rel);
        return **owner;
    }

    // The setter: the new value takes the slot (none empties it); the old one
    // stays alive for those who hold it.
    void replace(std::shared_ptr<const T> value)
    {
        auto* owner = value ? keep(std::move(value)) : nullptr;
        m_owner.store(owner, std::memory_order_release);
        m_value.store(owner ? owner->get() : nullptr, std::memory_order_release);
    }

    void empty() { replace(nullptr); }

private:
    static std::shared_ptr<const T>* keep(std::shared_ptr<const T> value)
    {
        auto* owner = new std::shared_ptr<const T>(std::move(value));
        std::lock_guard lock(styleKeptMutex());
        styleKeptHolders<T>().push_back(owner);
        return owner;
    }

    std::atomic<const T*> m_value{nullptr};
    std::atomic<const std::shared_ptr<const T>*> m_owner{nullptr};
};

void styleDidBuild(std::string_view name)
{
    const auto& observer = styleBuildObserver();
    if (observer)
        observer(name);
}

} // namespace

// The notation of the item table (DLStyleItems.h).
namespace dlstyle_values {

using platform::Color;

Color rgb(double r, double g, double b, double a = 1)
{
    return Color::colorWithCalibratedRed(r, g, b, a);
}

Color srgb(double r, double g, double b, double a = 1)
{
    return Color::colorWithSRGBRed(r, g, b, a);
}

Color white(double w, double a = 1)
{
    return Color::colorWithCalibratedWhite(w, a);
}

Color deviceWhite(double w, double a = 1)
{
    return Color::colorWithDeviceWhite(w, a);
}

using DLArtworkColor::highlighted;
using DLArtworkColor::shadowed;

Color withAlpha(const Color& color, double alpha)
{
    return color.colorWithAlphaComponent(alpha);
}

// The hue, saturation and alpha of `color` at brightness `brightness`.
Color withBrightness(const Color& color, double brightness)
{
    return Color::colorWithCalibratedHue(color.hueComponent(), color.saturationComponent(), brightness,
                                         color.alphaComponent());
}

// The platform's fixed colours for the keyboard-focus ring and the selected
// text background (it never reads the desktop's palette).
Color focusColor()
{
    return Color::systemColorNamed(QStringLiteral("keyboardFocusIndicatorColor"))
        .value_or(Color::colorWithSRGBRed(0, 122 / 255.0, 1, 0.5));
}

Color selectedTextColor()
{
    return Color::systemColorNamed(QStringLiteral("selectedTextBackgroundColor"))
        .value_or(Color::colorWithSRGBRed(179 / 255.0, 215 / 255.0, 1));
}

platform::Gradient linear(const Color& start, const Color& end)
{
    return platform::Gradient(start, end);
}

platform::Gradient stops(std::initializer_list<Color> colors, std::initializer_list<double> locations)
{
    return platform::Gradient(std::vector<Color>(colors), std::vector<double>(locations));
}

platform::Shadow shadow(const Color& color, double dx, double dy, double blur)
{
    return platform::Shadow(color, platform::Size{dx, dy}, blur);
}

} // namespace dlstyle_values

// The line-cap and line-join pictures, 24 × 12 points, drawn with the origin
// at the top-left and y growing downwards.
namespace dlstyle_images {

using platform::BezierPath;
using platform::Point;

constexpr platform::Size kPictureSize{24, 12};

// A line from one point to another, or (with `marker`) the 2 × 2 rounded
// square whose top-left corner is `from`.
struct PictureStroke {
    bool marker;
    Point from;
    Point to = {};
};

PictureStroke line(Point from, Point to)
{
    return {false, from, to};
}

PictureStroke marker(Point corner)
{
    return {true, corner};
}

// The background shape painted like a segmented icon that is off, casting
// the icon shadow as a whole; then the lines stroked in `pointOffColor` and
// the markers filled black and outlined, in the order given.
void drawPicture(const BezierPath& background, std::initializer_list<PictureStroke> strokes)
{
    platform::Context* context = platform::Context::current();
    if (!context)
        return;
    // Shadows are measured in device pixels: scaled here so that the 2×
    // picture casts its shadow one point down, as the 1× one does.
    const platform::AffineTransform base = context->baseTransform();
    const double scale = std::hypot(base.a, base.b);
    const auto scaled = [scale](const platform::Shadow& shadow) {
        return platform::Shadow(shadow.shadowColor(),
                                {shadow.shadowOffset().width * scale, shadow.shadowOffset().height * scale},
                                shadow.shadowBlurRadius() * scale);
    };
    context->saveGState();
    context->translateCTM(0, kPictureSize.height);
    context->scaleCTM(1, -1);
    context->setShadow(scaled(DLStyle::segmentedIconShadow()));
    context->beginTransparencyLayer();

    const platform::Rect bounds = background.bounds();
    context->saveGState();
    context->clipToPath(background, background.windingRule());
    // At 90°: from `offUp` along the top edge down to `offDown`.
    context->drawLinearGradient(DLStyle::segmentIconOffGradient(), Point{bounds.origin.x, bounds.origin.y},
                                Point{bounds.origin.x, bounds.origin.y + bounds.size.height},
                                platform::GradientDrawsBeforeStart | platform::GradientDrawsAfterEnd);
    context->restoreGState();
    foundation::drawInnerShadow(background, scaled(DLStyle::segmentedIconShadowInnerOff()));

    context->setFillColor(platform::Color::colorWithCalibratedWhite(0));
    context->setStrokeColor(DLStyle::pointOffColor());
    context->setLineWidth(1);
    for (const auto& stroke : strokes) {
        if (stroke.marker) {
            const auto square = BezierPath::bezierPathWithRoundedRect({stroke.from, {2, 2}}, 1, 1);
            context->fillPath(square);
            context->strokePath(square);
        } else {
            BezierPath path;
            path.moveToPoint(stroke.from);
            path.lineToPoint(stroke.to);
            context->strokePath(path);
        }
    }

    context->endTransparencyLayer();
    context->restoreGState();
}

void drawJoinPicture(const BezierPath& background)
{
    drawPicture(background, {line({4.5, 4.5}, {19.5, 4.5}), line({4.5, 11}, {4.5, 4.5}),
                             line({19.5, 4.5}, {19.5, 11}), marker({3.5, 3.5}), marker({18.5, 3.5})});
}

void drawJoinMiter()
{
    drawJoinPicture(DLClosedPolygon({{0, 11}, {0, 0}, {24, 0}, {24, 11}, {15, 11}, {15, 8}, {9, 8}, {9, 11}}));
}

void drawJoinBevel()
{
    drawJoinPicture(DLClosedPolygon({{24, 6.5}, {24, 11}, {15, 11}, {15, 8}, {9, 8}, {9, 11}, {0, 11}, {0, 6.5},
                                   {6.5, 0}, {17.5, 0}, {24, 6.5}}));
}

void drawJoinRound()
{
    BezierPath path;
    path.moveToPoint({22.38, 1});
    path.curveToPoint({23.99, 5.5}, {24.2, 2.76}, {23.99, 5.5});
    path.lineToPoint({23.99, 11});
    path.lineToPoint({14.99, 11});
    path.lineToPoint({14.99, 8});
    path.lineToPoint({9, 8});
    path.lineToPoint({9, 11});
    path.lineToPoint({0, 11});
    path.lineToPoint({0, 5.5});
    path.curveToPoint({1.31, 1.26}, {0, 5.5}, {-0.21, 2.76});
    path.curveToPoint({5.5, 0}, {2.85, -0.26}, {5.5, 0});
    path.lineToPoint({18.49, 0});
    path.curveToPoint({22.68, 1.26}, {18.49, 0}, {21.14, -0.26});
    path.lineToPoint({22.38, 1});
    path.closePath();
    drawJoinPicture(path);
}

void drawCapButt()
{
    drawPicture(BezierPath::bezierPathWithRect({{1, 0}, {22, 11}}),
                {line({2, 5.5}, {21, 5.5}), marker({0.5, 4.5}), marker({21.5, 4.5})});
}

void drawSquaredCapPicture(const BezierPath& background)
{
    drawPicture(background, {marker({4.5, 4.5}), line({7, 5.5}, {17, 5.5}), marker({17.5, 4.5})});
}

void drawCapSquare()
{
    drawSquaredCapPicture(BezierPath::bezierPathWithRect({{1, 0}, {22, 11}}));
}

void drawCapRound()
{
    drawSquaredCapPicture(BezierPath::bezierPathWithRoundedRect({{0, 0}, {24, 11}}, 5.5, 5.5));
}

// The image kept in the application's registry under `name`; drawn (at 1×
// and 2×) and registered at its first request, unless some other code
// registered that name first.
std::shared_ptr<platform::Image> registeredPicture(const QString& name, void (*draw)())
{
    return platform::registeredImageNamed(name, [&] {
        auto image = DLLooksmith::imageDrawnBy(kPictureSize, draw);
        styleDidBuild(name.toStdString());
        return image;
    });
}

} // namespace dlstyle_images

namespace {

// One slot per colour, gradient and shadow item.
struct DLStyleSlots {
#define DL_STYLE_SLOT_Color(name, ...) StyleSlot<platform::Color> name;
#define DL_STYLE_SLOT_SameColor(name, ...) StyleSlot<platform::Color> name;
#define DL_STYLE_SLOT_Gradient(name, ...) StyleSlot<platform::Gradient> name;
#define DL_STYLE_SLOT_Shadow(name, ...) StyleSlot<platform::Shadow> name;
#define DL_STYLE_SLOT_Size(name, ...)
#define DL_STYLE_SLOT_Length(name, ...)
#define DL_STYLE_SLOT_Image(name, ...)
#define DL_STYLE_SLOT(kind, name, ...) DL_STYLE_SLOT_##kind(name, __VA_ARGS__)
    DL_STYLE_ITEMS(DL_STYLE_SLOT)
#undef DL_STYLE_SLOT
#undef DL_STYLE_SLOT_Color
#undef DL_STYLE_SLOT_SameColor
#undef DL_STYLE_SLOT_Gradient
#undef DL_STYLE_SLOT_Shadow
#undef DL_STYLE_SLOT_Size
#undef DL_STYLE_SLOT_Length
#undef DL_STYLE_SLOT_Image
};

// Constant-initialised (atomics of null pointers), so a getter called while
// other files' statics are being made finds its slot ready.
constinit DLStyleSlots styleSlots;

} // namespace

// Getters: the fast path is the slot's acquire load; building happens once
// per slot (again only after a setter emptied it).
#define DL_STYLE_BUILT_GETTER(Type, name, ...)                                                                         \
    const platform::Type& DLStyle::name()                                                                              \
    {                                                                                                                  \
        if (const auto* value = styleSlots.name.peek())                                                                \
            return *value;                                                                                             \
        auto built = [] {                                                                                              \
            using namespace dlstyle_values;                                                                            \
            return std::make_shared<const platform::Type>(__VA_ARGS__);                                                \
        }();                                                                                                           \
        styleDidBuild(#name);                                                                                          \
        return styleSlots.name.fill(std::move(built));                                                                 \
    }

#define DL_STYLE_COLOR_ACCESSORS(name)                                                                                 \
    DLStyle::ColorPointer DLStyle::_##name() const                                                                     \
    {                                                                                                                  \
        name();                                                                                                        \
        return styleSlots.name.shared();                                                                               \
    }                                                                                                                  \
    void DLStyle::set_##name(ColorPointer color) const { styleSlots.name.replace(std::move(color)); }

#define DL_STYLE_DEFINE_Color(name, ...)                                                                               \
    DL_STYLE_BUILT_GETTER(Color, name, __VA_ARGS__)                                                                    \
    DL_STYLE_COLOR_ACCESSORS(name)
#define DL_STYLE_DEFINE_SameColor(name, base)                                                                          \
    const platform::Color& DLStyle::name()                                                                             \
    {                                                                                                                  \
        if (const auto* value = styleSlots.name.peek())                                                                \
            return *value;                                                                                             \
        base();                                                                                                        \
        auto shared = styleSlots.base.shared();                                                                        \
        styleDidBuild(#name);                                                                                          \
        return styleSlots.name.fill(std::move(shared));                                                                \
    }                                                                                                                  \
    DL_STYLE_COLOR_ACCESSORS(name)
#define DL_STYLE_DEFINE_Gradient(name, ...) DL_STYLE_BUILT_GETTER(Gradient, name, __VA_ARGS__)
#define DL_STYLE_DEFINE_Shadow(name, ...) DL_STYLE_BUILT_GETTER(Shadow, name, __VA_ARGS__)
#define DL_STYLE_DEFINE_Size(name, ...)
#define DL_STYLE_DEFINE_Length(name, ...)
#define DL_STYLE_DEFINE_Image(name, draw)                                                                              \
    std::shared_ptr<platform::Image> DLStyle::name()                                                                   \
    {                                                                                                                  \
        return dlstyle_images::registeredPicture(QStringLiteral(#name), &dlstyle_images::draw);                        \
    }
#define DL_STYLE_DEFINE(kind, name, ...) DL_STYLE_DEFINE_##kind(name, __VA_ARGS__)

DL_STYLE_ITEMS(DL_STYLE_DEFINE)

#undef DL_STYLE_DEFINE
#undef DL_STYLE_DEFINE_Color
#undef DL_STYLE_DEFINE_SameColor
#undef DL_STYLE_DEFINE_Gradient
#undef DL_STYLE_DEFINE_Shadow
#undef DL_STYLE_DEFINE_Size
#undef DL_STYLE_DEFINE_Length
#undef DL_STYLE_DEFINE_Image
#undef DL_STYLE_COLOR_ACCESSORS
#undef DL_STYLE_BUILT_GETTER

namespace DLStyleTesting {

void emptyAllSlots()
{
#define DL_STYLE_EMPTY_Color(name, ...) styleSlots.name.empty();
#define DL_STYLE_EMPTY_SameColor(name, ...) styleSlots.name.empty();
#define DL_STYLE_EMPTY_Gradient(name, ...) styleSlots.name.empty();
#define DL_STYLE_EMPTY_Shadow(name, ...) styleSlots.name.empty();
#define DL_STYLE_EMPTY_Size(name, ...)
#define DL_STYLE_EMPTY_Length(name, ...)
#define DL_STYLE_EMPTY_Image(name, ...)
#define DL_STYLE_EMPTY(kind, name, ...) DL_STYLE_EMPTY_##kind(name, __VA_ARGS__)
    DL_STYLE_ITEMS(DL_STYLE_EMPTY)
#undef DL_STYLE_EMPTY
#undef DL_STYLE_EMPTY_Color
#undef DL_STYLE_EMPTY_SameColor
#undef DL_STYLE_EMPTY_Gradient
#undef DL_STYLE_EMPTY_Shadow
#undef DL_STYLE_EMPTY_Size
#undef DL_STYLE_EMPTY_Length
#undef DL_STYLE_EMPTY_Image
}

void setBuildObserver(std::function<void(std::string_view)> observer)
{
    styleBuildObserver() = std::move(observer);
}

} // namespace DLStyleTesting
