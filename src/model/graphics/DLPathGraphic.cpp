// The path graphic's style: defaults, the style setters with their undo and
// derived keys, the re-anchoring of image fills, and the predicates renderers,
// generators and inspectors ask.

#include "model/graphics/DLPathGraphic.h"

#include "model/document/DLCanvas.h"
#include "foundation/DLGeometry.h"
#include "model/graphics/DLGroup.h"
#include "model/library/DLColor.h"
#include "model/library/DLFont.h"
#include "model/library/DLGradient.h"
#include "model/library/DLImage.h"
#include "model/library/DLLibrary.h"
#include "model/library/DLNullItem.h"
#include "platform/UndoManager.h"

#include <cmath>

namespace {

// The inspector's Fill and Stroke check boxes. Switching one on gives the
// shape what a new shape has (the library's grey fill; a black stroke at
// its width), switching it off takes the fill or stroke away; either is the
// colour setter's own undo step, and a shape already as asked is left alone.
void switchFill(DLPathGraphic& graphic, bool on)
{
    const auto library = graphic.library();
    if (!library || on == graphic.hasFill())
        return;
    // Taking the fill away stores the library's null item instead of a null pointer, and hasFill
    // then answers false through isNull. The casts give both arms of the choice one type.
    graphic.setFill(on ? DLPathGraphic::ItemPtr(library->grayColor()) : DLPathGraphic::ItemPtr(library->nullItem()));
}

void switchStroke(DLPathGraphic& graphic, bool on)
{
    const auto library = graphic.library();
    if (!library || on == graphic.hasStroke())
        return;
    graphic.setStrokeColor(on ? DLPathGraphic::ItemPtr(library->blackColor())
                              : DLPathGraphic::ItemPtr(library->nullItem()));
}

} // namespace

DL_DEFINE_CLASS(DLPathGraphic, [](auto& c) {
    using G = DLPathGraphic;
    c.property("height", &G::height, &G::setHeight);
    c.property("strokeShadow", &G::strokeShadow, &G::setStrokeShadow);
    c.property("fillOuterShadow", &G::fillOuterShadow, &G::setFillOuterShadow);
    c.property("fillInnerShadow", &G::fillInnerShadow, &G::setFillInnerShadow);
    c.property("strokeColor", &G::strokeColor, &G::setStrokeColor);
    c.property("fill", &G::fill, &G::setFill);
    c.property("strokeWidth", &G::strokeWidth, &G::setStrokeWidth);
    c.property("hasStrokePattern", &G::hasStrokePattern, &G::setHasStrokePattern);
    c.property("windingRule", &G::windingRule, &G::setWindingRule);
    c.property("lineCapStyle", &G::lineCapStyle, &G::setLineCapStyle);
    c.property("lineJoinStyle", &G::lineJoinStyle, &G::setLineJoinStyle);
    c.property("miterLimit", &G::miterLimit, &G::setMiterLimit);
    c.property("fillGradientAngle", &G::fillGradientAngle, &G::setFillGradientAngle);
    c.property("fillGradientType", &G::fillGradientType, &G::setFillGradientType);
    c.property("strokePatternPhase", &G::strokePatternPhase, &G::setStrokePatternPhase);
    c.property("strokePatternDash", &G::strokePatternDash, &G::setStrokePatternDash);
    c.property("strokePatternGap", &G::strokePatternGap, &G::setStrokePatternGap);
    c.property("fillGradientStartRadius", &G::fillGradientStartRadius, &G::setFillGradientStartRadius);
    c.property("fillGradientEndRadius", &G::fillGradientEndRadius, &G::setFillGradientEndRadius);
    c.property("fillPatternType", &G::fillPatternType, &G::setFillPatternType);
    c.property("fillGradientStartCenter", &G::fillGradientStartCenter, &G::setFillGradientStartCenter);
    c.property("fillGradientEndCenter", &G::fillGradientEndCenter, &G::setFillGradientEndCenter);
    c.property("fillPatternOffset", &G::fillPatternOffset, &G::setFillPatternOffset);
    c.property("fillPatternOffsetX", &G::fillPatternOffsetX, &G::setFillPatternOffsetX);
    c.property("fillPatternOffsetY", &G::fillPatternOffsetY, &G::setFillPatternOffsetY);
    c.property("displayFillPatternOffsetX", &G::displayFillPatternOffsetX, &G::setDisplayFillPatternOffsetX);
    c.property("displayFillPatternOffsetY", &G::displayFillPatternOffsetY, &G::setDisplayFillPatternOffsetY);
    // hasFill and hasStroke are computed from the items, so there is no field to write. Setting
    // them by name goes through switchFill and switchStroke, which choose a library item and hand
    // it to the ordinary setter.
    c.property(
        "hasFill", [](const G& g) { return platform::Value(g.hasFill()); },
        [](G& g, const platform::Value& on) { switchFill(g, on.toBool()); }, true);
    c.property(
        "hasStroke", [](const G& g) { return platform::Value(g.hasStroke()); },
        [](G& g, const platform::Value& on) { switchStroke(g, on.toBool()); }, true);
    // From here down to the text block the entries have no setter: they can be read by name but
    // not written.
    c.property("hasFillOrStroke", &G::hasFillOrStroke);
    c.property("isClipOrHasFillOrStroke", &G::isClipOrHasFillOrStroke);
    c.property("canHaveShadow", &G::canHaveShadow);
    c.property("isFillColor", &G::isFillColor);
    c.property("isFillGradient", &G::isFillGradient);
    c.property("isFillPattern", &G::isFillPattern);
    c.property("isFillImage", &G::isFillImage);
    c.property("hasAngleGradientAsFill", &G::hasAngleGradientAsFill);
    c.property("hasRadialGradientAsFill", &G::hasRadialGradientAsFill);
    c.property("hasTwoPointGradientAsFill", &G::hasTwoPointGradientAsFill);
    c.property("fillGradientStartCenterInShape", &G::fillGradientStartCenterInShape);
    c.property("fillGradientEndCenterInShape", &G::fillGradientEndCenterInShape);
    c.property("isGradientBasedOnPathBounds", &G::isGradientBasedOnPathBounds);
    c.property("alignmentBorderWidth", &G::alignmentBorderWidth);
    c.property("hasSimpleTransparencyOrBlending", &G::hasSimpleTransparencyOrBlending);
    // Text.
    c.property("textOuterShadow", &G::textOuterShadow, &G::setTextOuterShadow);
    c.property("textInnerShadow", &G::textInnerShadow, &G::setTextInnerShadow);
    c.property("text", &G::text, &G::setText);
    c.property("isTextBeingEdited", &G::isTextBeingEdited, &G::setIsTextBeingEdited);
    c.property("font", &G::font, &G::setFont);
    c.property("fontSize", &G::fontSize, &G::setFontSize);
    c.property("fontColor", &G::fontColor, &G::setFontColor);
    c.property("horizontalAlignment", &G::horizontalAlignment, &G::setHorizontalAlignment);
    c.property("verticalAlignment", &G::verticalAlignment, &G::setVerticalAlignment);
    c.property("textInsetVertical", &G::textInsetVertical, &G::setTextInsetVertical);
    c.property("textInsetHorizontal", &G::textInsetHorizontal, &G::setTextInsetHorizontal);
    c.property("isAlignedToLeft", &G::isAlignedToLeft, &G::setIsAlignedToLeft);
    c.property("isAlignedToRight", &G::isAlignedToRight, &G::setIsAlignedToRight);
    c.property("isAlignedToCenter", &G::isAlignedToCenter, &G::setIsAlignedToCenter);
    c.property("supportsText", &G::supportsText);
    c.property("hasTextContent", &G::hasTextContent);
    c.property("showBoundsWhenIsBeingModified", &G::showBoundsWhenIsBeingModified);
    c.affecting("hasTextContent", {"text__USESVAR"});
})

using platform::Point;

DLPathGraphic::DLPathGraphic()
{
    // A graphic made without a canvas (decoding, tests) still has items
    // whose isNull can be asked.
    const ItemPtr none = DLNullItem::nullItem();
    // The fields are assigned directly instead of through the setters, so constructing a graphic
    // registers no undo step and announces nothing.
    m_strokeShadow = m_fillOuterShadow = m_fillInnerShadow = none;
    m_textOuterShadow = m_textInnerShadow = none;
    m_strokeColor = m_fill = m_fontColor = none;
    m_font = DLFont::defaultFont();
}

DLPathGraphic::~DLPathGraphic() = default;

const platform::ClassInfo& DLPathGraphic::rendererClass() const
{
    return rendererClassNamed(QStringLiteral("DLPathGraphicRenderer"));
}

void DLPathGraphic::initWithCanvas(const std::shared_ptr<DLCanvas>& canvas)
{
    DLRectangularGraphic::initWithCanvas(canvas);
    // The library may be missing; the colours below then fall back to the shared null item, so
    // such a graphic starts without fill, stroke or font colour.
    const auto library = this->library();
    const ItemPtr none = DLNullItem::nullItem();
    setMiterLimit(10);
    setLineCapStyle(0);
    setLineJoinStyle(0);
    setWindingRule(0);
    setFill(library ? ItemPtr(library->grayColor()) : none);
    setFillGradientAngle(-90);
    setFillGradientType(0);
    // The two gradient centres are offsets from the middle of the shape, not positions in it, so
    // these defaults suit a shape of whatever place and size.
    setFillGradientStartCenter({5, 5});
    setFillGradientStartRadius(10);
    setFillGradientEndCenter({-5, -5});
    setFillGradientEndRadius(30);
    setStrokeColor(library ? ItemPtr(library->nullItem()) : none);
    setStrokeWidth(1);
    setHasStrokePattern(false);
    setStrokePatternPhase(0);
    setStrokePatternDash(2);
    setStrokePatternGap(2);
    setFillInnerShadow(none);
    setFillOuterShadow(none);
    setStrokeShadow(none);
    setFillPatternOffset({0, 0});
    setFillPatternType(1);
    setText(QString());
    setFont(DLFont::defaultFont());
    setFontSize(12);
    setFontColor(library ? ItemPtr(library->blackColor()) : none);
    setTextOuterShadow(none);
    setTextInnerShadow(none);
    setTextInsetHorizontal(0);
    setTextInsetVertical(0);
    setHorizontalAlignment(2);
    setVerticalAlignment(0);
}

void DLPathGraphic::withoutUndo(const std::function<void()>& change)
{
    // The scope is made only when there is an undo manager, and lives until the function returns,
    // so registration is disabled for the whole of the change and comes back even if the change
    // throws. Use it for a change that follows from another one which has its own undo step.
    std::optional<platform::UndoRegistrationDisabledScope> scope;
    if (DLUndoManager* manager = undoManager())
        scope.emplace(*manager);
    change();
}

// ---- style setters ---------------------------------------------------------------------

void DLPathGraphic::changeLimitedValue(double& field, double value, void (DLPathGraphic::*setter)(double),
                                       const char* key, const QString& actionName,
                                       const QString& coalescingIdentifier)
{
    // The value is adjusted before it is handed on, so the field receives the adjusted number,
    // which can differ from the one the caller asked for. The key tells the adjustment which
    // property it concerns, so it has to match the property's registered name.
    const double stored = adjustedValueOfVariableProperty(QString::fromLatin1(key), field, value);
    changeStyleValue(field, stored, setter, key, actionName, coalescingIdentifier);
}

void DLPathGraphic::setFill(const ItemPtr& fill)
{
    // Made once: every new shape sets its fill, and each setting announces these twice.
    static const QString derived[] = {QStringLiteral("hasFill"),
                                      QStringLiteral("hasFillOrStroke"),
                                      QStringLiteral("canHaveShadow"),
                                      QStringLiteral("isFillGradient"),
                                      QStringLiteral("isFillPattern"),
                                      QStringLiteral("hasRadialGradientAsFill"),
                                      QStringLiteral("hasAngleGradientAsFill"),
                                      QStringLiteral("hasTwoPointGradientAsFill"),
                                      QStringLiteral("displayFillPatternOffsetX"),
                                      QStringLiteral("displayFillPatternOffsetY"),
                                      QStringLiteral("fillPatternOffsetY")};
    // The scope encloses the whole setter, so the notice for the fill itself is closed last, after
    // the offset, the field and the derived keys have settled.
    platform::KeyValueChangeScope notice(this, QStringLiteral("fill"));
    // The old item is captured by value before the field changes; the undo step shares its
    // ownership and keeps it alive. Undoing runs this setter again, which registers the step back
    // and places the pattern offset anew.
    registerUndo(QStringLiteral("Change Fill"),
                 [old = m_fill](DLGraphic& g) { static_cast<DLPathGraphic&>(g).setFill(old); });
    willChange();
    // Announced before anything moves, so an observer who asks at this moment still reads the
    // values that belong to the old fill.
    for (const QString& key : derived)
        willChangeValueForKey(key);
    // Must come before the assignment: the re-anchoring compares the new image with the one still
    // held in m_fill. Afterwards it would find the new image in both places and move nothing.
    reanchorPatternOffsetForFill(fill);
    // A null pointer is turned into a null item here, so later readers can ask the fill for
    // isNull.
    m_fill = DLNullItem::orNullItem(fill);
    // Closed in reverse order, so that each pair of notices nests inside the one opened before it.
    for (auto it = std::rbegin(derived); it != std::rend(derived); ++it)
        didChangeValueForKey(*it);
    didChange();
}

void DLPathGraphic::reanchorPatternOffsetForFill(const ItemPtr& fill)
{
    // A colour, a gradient or a null pointer gives no image here and resets the offset to zero on
    // either kind of canvas. An image on an unflipped canvas leaves the offset as it is.
    auto image = std::dynamic_pointer_cast<DLImage>(fill);
    if (image && !isOnFlippedCanvas())
        return;
    withoutUndo([&] {
        if (!image) {
            setFillPatternOffset({0, 0});
            return;
        }
        // Keep the image's top edge where the user of the flipped canvas sees it.
        const double h = image->size().height;
        // From image to image the old top edge is kept: with offset 10 and height 100 the top is
        // at 110, so a new image 60 high gets offset 50. Coming from another kind of fill, the
        // image is put at the top of the canvas for type 2, otherwise at the top of the shape: 200
        // high with an image of 60 gives 140.
        if (auto current = std::dynamic_pointer_cast<DLImage>(m_fill))
            setFillPatternOffset({m_fillPatternOffset.x, m_fillPatternOffset.y + current->size().height - h});
        else if (m_fillPatternType == 2)
            setFillPatternOffsetY(canvasHeight() - h);
        else
            setFillPatternOffsetY(height() - h);
    });
}

void DLPathGraphic::setFillGradientAngle(double degrees)
{
    // Goes straight to changeStyleValue, so the angle does not pass the adjustment that
    // changeLimitedValue makes for the radii.
    changeStyleValue(m_fillGradientAngle, degrees, &DLPathGraphic::setFillGradientAngle, "fillGradientAngle",
                     QStringLiteral("Change Fill Gradient Angle"), QString());
}

void DLPathGraphic::setFillGradientType(qint64 type)
{
    // Whether the fill is a radial, angle or two-point gradient depends on this type as well as on
    // the fill, so both setters have to announce these keys.
    changeStyleValue(m_fillGradientType, type, &DLPathGraphic::setFillGradientType, "fillGradientType",
                     QStringLiteral("Change Fill Gradient Type"), QString(),
                     {"hasRadialGradientAsFill", "hasAngleGradientAsFill", "hasTwoPointGradientAsFill"});
}

void DLPathGraphic::setFillGradientStartCenter(Point centre)
{
    // The start and end centres carry different coalescing identifiers, which keeps their changes
    // apart from one another in the undo history.
    changeStyleValue(m_fillGradientStartCenter, centre, &DLPathGraphic::setFillGradientStartCenter,
                     "fillGradientStartCenter", QStringLiteral("Move Gradient Start Center"),
                     QStringLiteral("DLGradientStartCenter"));
}

void DLPathGraphic::setFillGradientStartRadius(double radius)
{
    // The radius takes the limited route, which works on single numbers; the centres are points
    // and go in as they are.
    changeLimitedValue(m_fillGradientStartRadius, radius, &DLPathGraphic::setFillGradientStartRadius,
                       "fillGradientStartRadius", QStringLiteral("Move Gradient Start Radius"),
                       QStringLiteral("DLGradientStartRadius"));
}

void DLPathGraphic::setFillGradientEndCenter(Point centre)
{
    changeStyleValue(m_fillGradientEndCenter, centre, &DLPathGraphic::setFillGradientEndCenter,
                     "fillGradientEndCenter", QStringLiteral("Move Gradient End Center"),
                     QStringLiteral("DLGradientEndCenter"));
}

void DLPathGraphic::setFillGradientEndRadius(double radius)
{
    changeLimitedValue(m_fillGradientEndRadius, radius, &DLPathGraphic::setFillGradientEndRadius,
                       "fillGradientEndRadius", QStringLiteral("Move Gradient End Radius"),
                       QStringLiteral("DLGradientEndRadius"));
}

void DLPathGraphic::setStrokeColor(const ItemPtr& color)
{
    // A null colour is stored as the null item. The three derived keys are listed because
    // switching between a real colour and the null item changes their answers without a setter of
    // their own being called.
    changeStyleValue(m_strokeColor, DLNullItem::orNullItem(color), &DLPathGraphic::setStrokeColor, "strokeColor",
                     QStringLiteral("Change Stroke Color"), QString(),
                     {"hasStroke", "hasFillOrStroke", "canHaveShadow"});
}

void DLPathGraphic::setStrokeWidth(double width)
{
    // The width is kept while there is no stroke colour, and alignmentBorderWidth leaves it out
    // until there is one.
    changeLimitedValue(m_strokeWidth, width, &DLPathGraphic::setStrokeWidth, "strokeWidth",
                       QStringLiteral("Change Stroke Width"), QStringLiteral("DLStrokeWidth"));
}

void DLPathGraphic::setHasStrokePattern(bool dashed)
{
    // Just the flag changes; phase, dash and gap keep their values while dashing is off and are
    // found again when it is switched back on.
    changeStyleValue(m_hasStrokePattern, dashed, &DLPathGraphic::setHasStrokePattern, "hasStrokePattern",
                     QStringLiteral("Change Stroke Has Pattern"), QStringLiteral("DLStrokeHasPattern"));
}

void DLPathGraphic::setStrokePatternPhase(double phase)
{
    changeLimitedValue(m_strokePatternPhase, phase, &DLPathGraphic::setStrokePatternPhase, "strokePatternPhase",
                       QStringLiteral("Change Stroke Pattern Phase"), QStringLiteral("DLStrokePatternPhase"));
}

void DLPathGraphic::setStrokePatternDash(double dash)
{
    changeLimitedValue(m_strokePatternDash, dash, &DLPathGraphic::setStrokePatternDash, "strokePatternDash",
                       QStringLiteral("Change Stroke Pattern Dash"), QStringLiteral("DLStrokePatternDash"));
}

void DLPathGraphic::setStrokePatternGap(double gap)
{
    changeLimitedValue(m_strokePatternGap, gap, &DLPathGraphic::setStrokePatternGap, "strokePatternGap",
                       QStringLiteral("Change Stroke Pattern Gap"), QStringLiteral("DLStrokePatternGap"));
}

void DLPathGraphic::setLineCapStyle(quint64 style)
{
    // There is no range check: other numbers than those applyLineSettingsToBezierPath knows are
    // stored too, and read back unchanged.
    changeStyleValue(m_lineCapStyle, style, &DLPathGraphic::setLineCapStyle, "lineCapStyle",
                     QStringLiteral("Change Line Cap Style"), QString());
}

void DLPathGraphic::setLineJoinStyle(quint64 style)
{
    changeStyleValue(m_lineJoinStyle, style, &DLPathGraphic::setLineJoinStyle, "lineJoinStyle",
                     QStringLiteral("Change Line Join Style"), QString());
}

void DLPathGraphic::setWindingRule(quint64 rule)
{
    changeStyleValue(m_windingRule, rule, &DLPathGraphic::setWindingRule, "windingRule",
                     QStringLiteral("Change Winding Rule"), QString());
}

void DLPathGraphic::setMiterLimit(double limit)
{
    // Stored without adjustment, so the field can hold a NaN or a value below 1. Code that draws
    // should take effectiveMiterLimit instead, while this property keeps returning what was set.
    changeStyleValue(m_miterLimit, limit, &DLPathGraphic::setMiterLimit, "miterLimit",
                     QStringLiteral("Change Miter Limit"), QStringLiteral("DLMiterLimit"));
}

void DLPathGraphic::setFillOuterShadow(const ItemPtr& shadow)
{
    // Passing null removes the shadow: the null item stored in its place is not counted as present
    // by hasSimpleTransparencyOrBlending.
    changeStyleValue(m_fillOuterShadow, DLNullItem::orNullItem(shadow), &DLPathGraphic::setFillOuterShadow, "fillOuterShadow",
                     QStringLiteral("Change Fill Outer Shadow"), QString());
}

void DLPathGraphic::setFillInnerShadow(const ItemPtr& shadow)
{
    changeStyleValue(m_fillInnerShadow, DLNullItem::orNullItem(shadow), &DLPathGraphic::setFillInnerShadow, "fillInnerShadow",
                     QStringLiteral("Change Fill Inner Shadow"), QString());
}

void DLPathGraphic::setStrokeShadow(const ItemPtr& shadow)
{
    changeStyleValue(m_strokeShadow, DLNullItem::orNullItem(shadow), &DLPathGraphic::setStrokeShadow, "strokeShadow",
                     QStringLiteral("Change Stroke Shadow"), QString());
}

void DLPathGraphic::setFillPatternType(qint64 type)
{
    // Written out instead of using changeStyleValue, because the offset has to move between the
    // two halves of the notices.
    platform::KeyValueChangeScope notice(this, QStringLiteral("fillPatternType"));
    registerUndo(QStringLiteral("Change Pattern Tiling"),
                 [old = m_fillPatternType](DLGraphic& g) { static_cast<DLPathGraphic&>(g).setFillPatternType(old); });
    willChange();
    const QString display = QStringLiteral("displayFillPatternOffsetY");
    willChangeValueForKey(display);
    // Tiles anchored at the canvas start from its top edge on a flipped
    // canvas, the others from the shape's: the offset moves between them.
    if (isOnFlippedCanvas() && (type == 2) != (m_fillPatternType == 2)) {
        // On a canvas 500 high with a shape 200 high the shift is 300: an offset of 140 becomes
        // 440 on going to type 2 and 140 again on coming back. A change between two types other
        // than 2 keeps the anchor and moves nothing.
        const double shift = canvasHeight() - height();
        // No undo step is registered for the shift, since undoing the type change calls this
        // setter with the old type and shifts the offset back.
        withoutUndo([&] { setFillPatternOffsetY(m_fillPatternOffset.y + (type == 2 ? shift : -shift)); });
    }
    // Assigned after the shift, because the test above needs the old type to tell whether the
    // anchor changes.
    m_fillPatternType = type;
    didChangeValueForKey(display);
    didChange();
}

void DLPathGraphic::setFillPatternOffset(Point offset)
{
    // Both display offsets are read from this point, so both are announced; the setters for a
    // single coordinate announce just their own.
    changeStyleValue(m_fillPatternOffset, offset, &DLPathGraphic::setFillPatternOffset, "fillPatternOffset",
                     QStringLiteral("Move Fill Pattern Offset"), QStringLiteral("DLPatternOffset"),
                     {"displayFillPatternOffsetX", "displayFillPatternOffsetY"});
}

void DLPathGraphic::setFillPatternOffsetX(double x)
{
    // x and y live in one point, so the current y is carried along and the setter handed over is
    // the one for the whole point.
    changeStyleValue(m_fillPatternOffset, Point{x, m_fillPatternOffset.y}, &DLPathGraphic::setFillPatternOffset,
                     "fillPatternOffsetX", QStringLiteral("Move Fill Pattern Offset"), QString(),
                     {"displayFillPatternOffsetX"});
}

void DLPathGraphic::setFillPatternOffsetY(double y)
{
    // The mirror case of the x setter: the current x is carried along. The withoutUndo callers
    // come through here when they move the pattern vertically.
    changeStyleValue(m_fillPatternOffset, Point{m_fillPatternOffset.x, y}, &DLPathGraphic::setFillPatternOffset,
                     "fillPatternOffsetY", QStringLiteral("Move Fill Pattern Offset"), QString(),
                     {"displayFillPatternOffsetY"});
}

void DLPathGraphic::setHeight(double value)
{
    // The offset follows the height by what the rectangular setter actually
    // stores (it keeps a minimum height), so the image's top edge stays put.
    platform::KeyValueChangeScope notice(this, QStringLiteral("displayFillPatternOffsetY"));
    // Read before the base setter runs, as the difference has to be taken from the heights really
    // stored, not from the value asked for.
    const double before = height();
    DLRectangularGraphic::setHeight(value);
    // Type 2 tiles hang on the canvas and do not follow the shape. For the others, growing from
    // 200 to 260 with an image 60 high moves the offset from 140 to 200, and
    // displayFillPatternOffsetY stays 0.
    if (isOnFlippedCanvas() && m_fillPatternType != 2) {
        const double delta = height() - before;
        if (delta != 0)
            withoutUndo([&] { setFillPatternOffsetY(m_fillPatternOffset.y + delta); });
    }
}

// ---- derived values --------------------------------------------------------------------

namespace {

bool isPresent(const std::shared_ptr<DLLibraryItem>& item)
{
    // A missing pointer and a null item both count as absent, so callers need no null check of
    // their own.
    return item && !item->isNull();
}

} // namespace

bool DLPathGraphic::hasFill() const
{
    return isPresent(m_fill);
}

bool DLPathGraphic::hasStroke() const
{
    return isPresent(m_strokeColor);
}

bool DLPathGraphic::canHaveShadow() const
{
    // Text alone is enough to carry a shadow, but a graphic serving as its group's clip gets none,
    // whatever it holds.
    return (hasFill() || hasStroke() || hasTextContent()) && !isClipOfGroup();
}

bool DLPathGraphic::isFillColor() const
{
    // This and the next two predicates go by the item's class, so a null pointer answers false.
    return bool(std::dynamic_pointer_cast<DLColor>(m_fill));
}

bool DLPathGraphic::isFillGradient() const
{
    return bool(std::dynamic_pointer_cast<DLGradient>(m_fill));
}

bool DLPathGraphic::isFillPattern() const
{
    // A pattern fill is simply an image; the display offsets rely on this to decide whether they
    // apply.
    return bool(std::dynamic_pointer_cast<DLImage>(m_fill));
}

Point DLPathGraphic::fillGradientStartCenterInShape() const
{
    // In a shape rect 100 by 100 at the origin the centre is (50, 50), so the default offset (5,
    // 5) gives (55, 55). The result moves with the rect while the stored offset stays the same.
    return DLPointAdd(DLRectCenter(rectInShapeSpace()), m_fillGradientStartCenter);
}

Point DLPathGraphic::fillGradientEndCenterInShape() const
{
    return DLPointAdd(DLRectCenter(rectInShapeSpace()), m_fillGradientEndCenter);
}

double DLPathGraphic::alignmentBorderWidth() const
{
    // A clip's stroke does not count, so it reports 0 even with a stroke colour set.
    return hasStroke() && !isClipOfGroup() ? m_strokeWidth : 0;
}

double DLPathGraphic::effectiveMiterLimit() const
{
    // NaN has to be caught first: std::max compares with less-than, which is false for NaN, and
    // would hand the NaN back. Values below 1 are raised, so 0.5 gives 1.
    if (std::isnan(m_miterLimit))
        return 10;
    return std::max(m_miterLimit, 1.0);
}

bool DLPathGraphic::isClipOfGroup() const
{
    // Asked by key so that groups answer once they hold a clip.
    auto parent = group();
    if (!parent)
        return false;
    // A parent whose class has no such property, or no getter for it, answers false. Otherwise the
    // objects are compared by identity, so an equal copy of the clip does not count.
    const platform::PropertyInfo* clip = parent->classInfo().property(QStringLiteral("clip"));
    return clip && clip->getter && clip->getter(*parent).toObject().get() == this;
}

double DLPathGraphic::canvasHeight() const
{
    auto c = canvas();
    // Without a canvas the height is 0, so callers can compute with the result directly.
    return c ? c->size().height : 0;
}

double DLPathGraphic::fillImageHeight() const
{
    auto image = std::dynamic_pointer_cast<DLImage>(m_fill);
    // Other fills count as 0 high, which leaves the sums made with this height unchanged.
    return image ? image->size().height : 0;
}

double DLPathGraphic::displayFillPatternOffsetY() const
{
    // Other fills show 0 whatever offset is stored.
    if (!isFillPattern())
        return 0;
    if (!isOnFlippedCanvas())
        return m_fillPatternOffset.y;
    if (m_fillPatternType == 2)
        return -m_fillPatternOffset.y;
    // Counts downwards from the shape's top edge to the image's. With a shape 200 high and an
    // image 60 high, a stored 140 shows as 0 and a stored 120 as 20.
    return (height() - fillImageHeight()) - m_fillPatternOffset.y;
}

void DLPathGraphic::setDisplayFillPatternOffsetY(double y)
{
    // Each branch undoes the matching one of the getter, so the two must be changed together. A
    // display value of 20 with heights 200 and 60 stores 140 - 20 = 120. Without an image fill the
    // call changes nothing.
    if (!isFillPattern())
        return;
    if (!isOnFlippedCanvas())
        setFillPatternOffsetY(y);
    else if (m_fillPatternType == 2)
        setFillPatternOffsetY(-y);
    else
        setFillPatternOffsetY((height() - fillImageHeight()) - y);
}

bool DLPathGraphic::hasSimpleTransparencyOrBlending() const
{
    // A bound alpha does not pass here even if it is 1 at the moment, since its variable can
    // change it.
    if (DLNearlyEqual(alpha(), 1) && !hasVariableValueForProperty(QStringLiteral("alpha")) && blendMode() == 0)
        return true;
    if (isAffectingEntireCanvasWithBlendMode())
        return false;
    // Counts what is painted one over another. If two overlapping steps were each drawn half
    // transparent, the lower would show through the upper, so two or more are not simple. A fill
    // alone gives 1 and passes; a fill with an inner shadow or with a stroke gives 2. Shadows
    // count just when the part they belong to is there.
    int steps = 0;
    if (hasFill())
        steps += 1 + isPresent(m_fillInnerShadow) + isPresent(m_fillOuterShadow);
    if (hasStroke())
        steps += 1 + isPresent(m_strokeShadow);
    if (supportsText() && hasTextContent())
        steps += 1 + isPresent(m_textOuterShadow) + isPresent(m_textInnerShadow);
    return steps < 2;
}

void DLPathGraphic::applyLineSettingsToBezierPath(platform::BezierPath& path) const
{
    // A NaN differs from 10 as well; paths take the usable form of the limit.
    if (!(m_miterLimit == 10))
        path.setMiterLimit(effectiveMiterLimit());
    // Guards the cast: 0 and unknown numbers leave the cap the path already has. The joins below
    // are treated the same way.
    if (m_lineCapStyle == 1 || m_lineCapStyle == 2)
        path.setLineCapStyle(platform::LineCapStyle(m_lineCapStyle));
    if (m_lineJoinStyle == 1 || m_lineJoinStyle == 2)
        path.setLineJoinStyle(platform::LineJoinStyle(m_lineJoinStyle));
    // Set in every case, unlike the settings above: 1 means even-odd, and each other number falls
    // back to non-zero.
    path.setWindingRule(m_windingRule == 1 ? platform::WindingRule::EvenOdd : platform::WindingRule::NonZero);
}
