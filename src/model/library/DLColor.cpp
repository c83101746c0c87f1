/*
 * Computes a colour's effective value from its own basic value or from an operation on its parent,
 * and archives, edits and draws it. The undoable setters record the old value, store the new one
 * and call update(), which works out the effective colour and hands it to setNsColor. That method
 * announces the change and updates the derived items, so one edit runs down the whole chain of
 * children. The chain must therefore never form a circle: setParentColor refuses one, and
 * initWithCoder drops the link that would close it.
 */
#include "model/library/DLColor.h"

#include "foundation/ColorAdditions.h"
#include "model/library/DLLibrary.h"
#include "model/library/DLNullItem.h"
#include "platform/ArchivedObjects.h"
#include "platform/Assert.h"
#include "platform/BezierPath.h"
#include "platform/Context.h"
#include "platform/KeyValue.h"
#include "platform/KeyedArchiver.h"
#include "artwork/DLStyle.h"

#include <algorithm>
#include <cmath>
#include <unordered_set>

DL_DEFINE_CLASS(DLColor)

namespace {

// Rebuilds the colour from its sRGB components, so that code reading raw components from the
// result gets sRGB numbers whatever space the input was in.
platform::Color srgb(const platform::Color& color)
{
    const auto c = color.srgbComponents();
    return platform::Color::colorWithSRGBRed(c.red, c.green, c.blue, c.alpha);
}

// Null for a null pointer or an item of another kind, so callers use it as their type test too.
const DLColor* asColor(const std::shared_ptr<DLLibraryItem>& item)
{
    return dynamic_cast<const DLColor*>(item.get());
}

} // namespace

// Moves each component towards the target by the level, and the alpha towards 1. Red 0.2 with
// alpha 0.5, target 1 and level 0.5 gives red 0.1 + 0.5 = 0.6 and alpha 0.25 + 0.5 = 0.75.
platform::Color DLColor::blendedWithOpaque(const platform::Color& color, double target, double level)
{
    // NaN needs its own test because every comparison with it is false, so clamp would hand it
    // back unchanged.
    const double t = std::isnan(level) ? 0 : std::clamp(level, 0.0, 1.0);
    const auto c = color.srgbComponents();
    return platform::Color::colorWithSRGBRed(c.red * (1 - t) + target * t, c.green * (1 - t) + target * t,
                                             c.blue * (1 - t) + target * t, c.alpha * (1 - t) + t);
}

DLColor::DLColor() : m_parentColor(DLNullItem::nullItem()) {}
DLColor::~DLColor() = default;

std::shared_ptr<DLColor> DLColor::colorWithName(const QString& name, const std::optional<platform::Color>& color,
                                                int system, const std::shared_ptr<DLLibrary>& library)
{
    if (!color)
        return nullptr;
    auto made = std::make_shared<DLColor>();
    made->initWithName(name);
    made->m_parentColor = DLNullItem::nullItem();
    made->m_operation = Highlight;
    made->m_operationAmount = 0.5;
    made->setOperatingSystem(system);
    // The parent is the null item by now, so the update() inside this setter copies the basic
    // value straight to the effective colour.
    made->setBasicNSColor(*color);
    made->setLibrary(library);
    return made;
}

std::shared_ptr<DLColor> DLColor::colorWithName(const QString& name, const std::optional<platform::Color>& color,
                                                const std::shared_ptr<DLLibrary>& library)
{
    return colorWithName(name, color, SystemNone, library);
}

std::shared_ptr<DLColor> DLColor::systemColorWithName(const QString& name, int system,
                                                      const std::shared_ptr<DLLibrary>& library)
{
    // An unknown name passes through as an empty optional and gives a null pointer, whereas
    // SystemNone throws in the lookup.
    return colorWithName(name, nsColorWithName(name, system), system, library);
}

std::optional<platform::Color> DLColor::nsColorWithName(const QString& name, int system)
{
    if (system == SystemNone)
        throw platform::PreconditionFailure(
            QStringLiteral("Cannot create a named NSColor when no operating system is specified"));
    // Tested first, so with both bits set (3) the desktop list alone decides and the fixed colours
    // below are not tried.
    if (system & SystemMacOS)
        return platform::Color::systemColorNamed(name);
    if (system & SystemIOS) {
        if (name == QLatin1String("lightTextColor"))
            return platform::Color::colorWithSRGBRed(1, 1, 1, 0.6);
        if (name == QLatin1String("darkTextColor"))
            return platform::Color::colorWithSRGBRed(0, 0, 0, 1);
        if (name == QLatin1String("groupTableViewBackgroundColor"))
            return platform::Color::colorWithSRGBRed(0, 0, 0, 0);
        return std::nullopt;
    }
    platform::logLine(QStringLiteral("UNKNOWN COLOR"));
    return std::nullopt;
}

void DLColor::encodeWithCoder(platform::KeyedArchiver& coder) const
{
    DLLibraryItem::encodeWithCoder(coder);
    coder.encodeInteger(m_operatingSystem, QStringLiteral("operatingSystem"));
    coder.encodeInteger(m_operation, QStringLiteral("operation"));
    coder.encodeDouble(m_operationAmount, QStringLiteral("operationAmount"));
    coder.encodeBool(isDerived(), QStringLiteral("isDerived"));
    // The parent is written only for a derived colour. Reading ignores the flag above and takes a
    // missing parent as the sign of a basic colour.
    if (isDerived())
        coder.encodeObject(m_parentColor, QStringLiteral("parentColor"));
    platform::encodeColor(coder, m_basicNSColor, QStringLiteral("basicNSColor"));
}

void DLColor::initWithCoder(platform::KeyedUnarchiver& coder)
{
    DLLibraryItem::initWithCoder(coder);
    // Restored first, because isSystem() decides further down where the basic value comes from.
    setOperatingSystem(int(coder.decodeInteger(QStringLiteral("operatingSystem"))));
    const auto stored = coder.decodeObjectOfClass<DLColor>(QStringLiteral("parentColor"));
    setOperation(int(coder.decodeInteger(QStringLiteral("operation"))));
    setOperationAmount(double(coder.decodeFloat(QStringLiteral("operationAmount"))));
    // A system colour is never a parent: such a reference reads as none.
    std::shared_ptr<DLLibraryItem> parent = DLNullItem::nullItem();
    if (stored && !stored->isSystem())
        parent = stored;
    // Tested here because setParentColor throws on a circle, which would break off the reading
    // instead of dropping one link.
    if (!isValidParentColor(parent)) {
        // A damaged file whose parents run in a circle: this colour, which
        // closes the circle, stands alone with its stored value.
        platform::logLine(QStringLiteral("The color \"%1\" closes a cycle of parent colors; it is read as a basic color")
                              .arg(name()));
        parent = DLNullItem::nullItem();
    }
    setParentColor(parent);
    std::optional<platform::Color> basic;
    // A system colour is looked up afresh, so it follows the platform it is opened on; the
    // archived value serves only when the name is not found.
    if (isSystem())
        basic = nsColorWithName(identifier(), m_operatingSystem);
    if (!basic) {
        if (auto value = platform::decodeColor(coder, QStringLiteral("basicNSColor"))) {
            // The components are taken as stored, tagged sRGB.
            double c[4] = {0, 0, 0, 1};
            // A colour with fewer than four components, such as grey with alpha, is converted
            // instead, and so is a pattern. If no conversion exists, c stays opaque black.
            if (value->numberOfComponents() >= 4 && !value->isPattern())
                value->getComponents(c);
            else if (const auto rgb = value->colorUsingColorSpace(platform::ColorSpace::SRGB))
                rgb->getComponents(c);
            basic = platform::Color::colorWithSRGBRed(c[0], c[1], c[2], c[3]);
        }
    }
    // Stored directly instead of through setBasicNSColor, so no undo step is registered for it;
    // that is why update() must be called by hand afterwards.
    m_basicNSColor = basic ? srgb(*basic) : platform::Color::colorWithSRGBRed(0, 0, 0, 1);
    update();
}

bool DLColor::isDerived() const
{
    return m_parentColor && !m_parentColor->isNull();
}

// Packs the colour into 32 bits with red lowest. Red 1, green 0.5, blue 0 and alpha 1 give the
// bytes 255, 127, 0 and 255, so the key is 255 + 256 * 127 + 16777216 * 255 = 4278222847.
// Different colours that truncate to the same bytes share a key.
quint64 DLColor::valueKey() const
{
    const auto c = m_nsColor.srgbComponents();
    // Out-of-range components are limited, so one never spills into the next byte.
    auto byte = [](double v) { return quint64(std::isnan(v) ? 0 : std::clamp(v, 0.0, 1.0) * 255); };
    return byte(c.red) + 256 * byte(c.green) + 65536 * byte(c.blue) + 16777216 * byte(c.alpha);
}

// Weighs the gamma-encoded components and ignores alpha: red 1, green 0.5, blue 0 gives 0.299 +
// 0.2935 = 0.5925.
double DLColor::contrastLuminance() const
{
    const auto c = m_nsColor.srgbComponents();
    return 0.299 * c.red + 0.587 * c.green + 0.114 * c.blue;
}

// Uses the same weights on linear light, so mid grey 0.5 comes out near 0.21 here but at 0.5 in
// contrastLuminance. A colour that cannot be converted counts as 0.
double DLColor::physicalLuminance() const
{
    const auto linear = m_nsColor.colorUsingColorSpace(platform::ColorSpace::LinearSRGB);
    if (!linear)
        return 0;
    return 0.299 * linear->redComponent() + 0.587 * linear->greenComponent() + 0.114 * linear->blueComponent();
}

// The new colour is stored before the derived items update, since they read it from their parent.
// The cached thumbnail is dropped before the closing notices, so an observer that asks for it then
// gets the new look.
void DLColor::setNsColor(const platform::Color& color)
{
    willChangeValueForKey(QStringLiteral("thumbnail"));
    willChangeValue();
    m_nsColor = color;
    setCachedThumbnail(nullptr);
    updateDerivedItems();
    didChangeValue();
    didChangeValueForKey(QStringLiteral("thumbnail"));
}

platform::Color DLColor::nsColorWithHighlight(double level) const
{
    return blendedWithOpaque(m_nsColor, 1, level);
}

platform::Color DLColor::nsColorWithShadow(double level) const
{
    return blendedWithOpaque(m_nsColor, 0, level);
}

// Replaces the alpha and does not multiply it: a parent with alpha 0.4 and an amount of 0.5 gives
// 0.5.
platform::Color DLColor::nsColorWithAlphaComponent(double alpha) const
{
    return srgb(m_nsColor).colorWithAlphaComponent(alpha);
}

platform::Color DLColor::nsColorWithSaturation(double saturation) const
{
    return foundation::colorWithSaturationComponent(m_nsColor, saturation);
}

platform::Color DLColor::nsColorWithHue(double hue) const
{
    return foundation::colorWithHueComponent(m_nsColor, hue);
}

platform::Color DLColor::nsColorWithBrightness(double brightness) const
{
    return foundation::colorWithBrightnessComponent(m_nsColor, brightness);
}

void DLColor::set() const
{
    if (platform::Context* context = platform::Context::current()) {
        context->setFillColor(m_nsColor);
        context->setStrokeColor(m_nsColor);
    }
}

void DLColor::update()
{
    if (!isDerived()) {
        setNsColor(m_basicNSColor);
        return;
    }
    const DLColor* parent = asColor(m_parentColor);
    // A parent that is not a colour leaves the effective colour as it was.
    if (!parent)
        return;
    // The amount is passed on as stored; of these operations, only the two blends limit it to 0…1
    // in this class.
    const double t = m_operationAmount;
    switch (m_operation) {
    case Highlight: setNsColor(parent->nsColorWithHighlight(t)); break;
    case Shadow: setNsColor(parent->nsColorWithShadow(t)); break;
    case Opacity: setNsColor(parent->nsColorWithAlphaComponent(t)); break;
    case Saturation: setNsColor(parent->nsColorWithSaturation(t)); break;
    case Hue: setNsColor(parent->nsColorWithHue(t)); break;
    case Brightness: setNsColor(parent->nsColorWithBrightness(t)); break;
    case Copy: setNsColor(parent->nsColor()); break;
    default: break;  // an unknown operation keeps the colour as it is
    }
}

void DLColor::setBasicNSColor(const platform::Color& color)
{
    auto item = std::static_pointer_cast<DLColor>(self());
    // The old value is captured before it is overwritten, and the step holds the colour by shared
    // pointer, so the object outlives its last other owner while the step exists. Undo runs the
    // same setter, which records the reverse step. On a derived colour the new value is kept but
    // does not change the look.
    registerCoalescedUndo(QStringLiteral("DLBasicNSColor"), QStringLiteral("Change Basic Color"),
                          [item, old = m_basicNSColor] { item->setBasicNSColor(old); });
    m_basicNSColor = srgb(color);
    update();
}

void DLColor::setOperation(int operation)
{
    auto item = std::static_pointer_cast<DLColor>(self());
    // There is no test for an equal value, so setting the same operation again still registers a
    // step and recomputes.
    registerUndo(QStringLiteral("Change Derived Color Operation"),
                 [item, old = m_operation] { item->setOperation(old); });
    m_operation = operation;
    update();
}

void DLColor::setOperationAmount(double amount)
{
    auto item = std::static_pointer_cast<DLColor>(self());
    registerCoalescedUndo(QStringLiteral("DLColorOperationAmount"), QStringLiteral("Change Derived Color Operation Amount"),
                          [item, old = m_operationAmount] { item->setOperationAmount(old); });
    m_operationAmount = amount;
    update();
}

bool DLColor::isValidParentColor(const std::shared_ptr<DLLibraryItem>& parent) const
{
    if (!parent || parent->isNull())
        return true;
    const DLColor* color = asColor(parent);
    // The question is put to the proposed parent: if its own chain reaches this colour, the link
    // would close a circle. When A derives from B, A cannot become the parent of B. The colour
    // itself is refused too, because the walk starts at its first argument's own place in the
    // chain.
    return !color || !color->isTransitivelyDerivedFromColor(*this);
}

bool DLColor::isTransitivelyDerivedFromColor(const DLLibraryItem& color) const
{
    // Along the parents; the visited set ends a circle a damaged file may hold.
    std::unordered_set<const DLColor*> visited;
    // For C derived from B and B from A, the walk compares C, B and A in turn. It stops at the
    // first basic colour, at a parent that is not a colour, or when insert reports a colour
    // already seen.
    for (const DLColor* current = this; current && visited.insert(current).second;
         current = asColor(current->m_parentColor)) {
        if (current == &color)
            return true;
        if (!current->isDerived())
            return false;
    }
    return false;
}

void DLColor::setParentColor(const std::shared_ptr<DLLibraryItem>& proposed)
{
    const std::shared_ptr<DLLibraryItem> parent = proposed ? proposed : DLNullItem::nullItem();
    // An unchanged parent returns early, with no undo step and no notices.
    if (parent == m_parentColor)
        return;
    // Checked before anything is registered or announced, so a refused parent leaves the colour
    // and its library untouched.
    if (!isValidParentColor(parent))
        throw platform::PreconditionFailure(
            QStringLiteral("Setting this color as a parent color would lead to a cycle in color derivations!"));
    DL_SOFT_ASSERT(isValidParentLibraryItem(*parent), QStringLiteral("This color is not a valid parent library item"));
    auto item = std::static_pointer_cast<DLColor>(self());
    registerUndo(QStringLiteral("Change Parent Color"), [item, old = m_parentColor] { item->setParentColor(old); });
    auto library = this->library();
    // Both notices must go out before the parent changes. Their counterparts follow after update()
    // in reverse order, so the two pairs nest and the library sees the effective colour already
    // recomputed.
    if (library) {
        library->libraryItemWillChangeUsedItems(item);
        library->libraryWillChangeColorsHierarchy();
    }
    {
        // The scope ends straight after the store, so observers of isDerived are told before the
        // effective colour is recomputed.
        platform::KeyValueChangeScope notice(this, QStringLiteral("isDerived"));
        m_parentColor = parent;
    }
    update();
    if (library) {
        library->libraryDidChangeColorsHierarchy();
        library->libraryItemDidChangeUsedItems(item);
    }
    validateUsage();
}

DLLibraryItemSet DLColor::usedLibraryItems() const
{
    DLLibraryItemSet used;
    // Names only the direct parent; grandparents are found by asking the parent in turn.
    if (isDerived())
        used.insert(m_parentColor);
    return used;
}

void DLColor::replaceLibraryItem(const std::shared_ptr<DLLibraryItem>& item,
                                 const std::shared_ptr<DLLibraryItem>& replacement)
{
    if (!item || item != m_parentColor)
        return;
    // A null replacement or one of another kind counts as removal. A colour that itself derives
    // from this one makes setParentColor throw.
    if (std::dynamic_pointer_cast<DLColor>(replacement)) {
        setParentColor(replacement);
        return;
    }
    // Removed: the colour keeps its look as a basic colour.
    setBasicNSColor(m_nsColor);
    // The parent goes last. While it is still set, the new basic value does not show; once it is
    // gone, update() picks that value up. In the reverse order the effective colour would already
    // have fallen back to the old basic value and the look would be lost.
    setParentColor(DLNullItem::nullItem());
}

void DLColor::migrateComponentsFromGenericRGBtoSRGB()
{
    if (isSystem())
        return;
    double c[4] = {0, 0, 0, 1};
    if (m_basicNSColor.numberOfComponents() >= 4)
        m_basicNSColor.getComponents(c);
    // Relabels the stored numbers as calibrated RGB, and the setter then converts them to sRGB, so
    // the numbers shift to keep the look they had in the old space. A second run would shift them
    // again.
    setBasicNSColor(platform::Color::colorWithCalibratedRed(c[0], c[1], c[2], c[3]));
}

void DLColor::drawPreviewInRect(const platform::Rect& rect) const
{
    platform::Context* context = platform::Context::current();
    if (!context)
        return;
    context->saveGState();
    context->setFillColor(platform::Color::whiteColor());
    context->fillRect(rect);
    // The black triangle covers half of the white ground, so a translucent colour shows over both,
    // while an opaque one hides them.
    platform::BezierPath triangle;
    triangle.moveToPoint({rect.minX(), rect.minY()});
    triangle.lineToPoint({rect.maxX(), rect.maxY()});
    triangle.lineToPoint({rect.minX(), rect.maxY()});
    triangle.closePath();
    context->setFillColor(platform::Color::blackColor());
    context->fillPath(triangle);
    context->setFillColor(m_nsColor);
    context->fillRect(rect);
    context->restoreGState();
}

std::shared_ptr<platform::Image> DLColor::thumbnail() const
{
    return cachedThumbnailDrawnBy([this](platform::Context& context) {
        const platform::Size size = thumbnailSize();
        const platform::Rect bounds(0, 0, size.width, size.height);
        // The stroke below is 1 wide and centred on the oval, so it reaches 0.5 outwards and the
        // inset of 1.5 leaves a margin of 1 to the edge.
        const auto oval = platform::BezierPath::bezierPathWithOvalInRect(bounds.insetBy(1.5, 1.5));
        context.saveGState();
        context.clipToPath(oval);
        // This draws into the current context, not the one passed in, so the clip works only while
        // the two are the same.
        drawPreviewInRect(bounds);
        // The clip is lifted before the frame is stroked, or it would cut off the outer half of
        // the line.
        context.restoreGState();
        context.setStrokeColor(foundation::colorOverColor(DLStyle::thumbnailFrame(), srgb(m_nsColor)));
        context.setLineWidth(1);
        context.strokePath(oval);
    });
}
