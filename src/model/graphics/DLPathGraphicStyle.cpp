// The path graphic's answers to the operations every graphic offers: pasting
// another graphic's style, mirroring, the library items it uses and their
// replacement, moving into another document's library, its bindable
// attributes with their limits, and the inspector boxes it wants.

#include "model/graphics/DLPathGraphic.h"

#include "model/providers/DLValueProvider.h"
#include "expressions/KXValueType.h"
#include "foundation/DLGeometry.h"
#include "model/library/DLColor.h"
#include "model/library/DLLibrary.h"
#include "model/library/DLNullItem.h"

#include <limits>

namespace {

using ItemPtr = std::shared_ptr<DLLibraryItem>;

// These strings do double duty: they are the keys given to valueForKey and the names
// fallbackForItemAttribute compares against, so the lists below and that test have to share one
// spelling.
const QString kFill = QStringLiteral("fill");
const QString kStrokeColor = QStringLiteral("strokeColor");
const QString kFontColor = QStringLiteral("fontColor");

// The angle within (-180, 180], with values within 0.001 of a bound taken as
// on it.
double normalizedAngle(double a)
{
    // An angle past a full turn loses one turn first: 450 becomes 90, and 360 becomes 0.
    if (a > 360 || DLNearlyEqual(a, 360))
        a -= 360;
    // The upper half turn moves to the negative side: 270 becomes -90. An angle of 180 is caught
    // here too and leaves as -180, which the next test turns back.
    if (a > 180 || DLNearlyEqual(a, 180))
        a -= 360;
    // Both ends of the range are the same direction, and this picks 180 for it. 179.9995 and
    // 180.0005 have just become about -180 and both come out as exactly 180.
    if (DLNearlyEqual(a, -180))
        a = 180;
    return a;
}

} // namespace

// The attributes that hold library items. usedLibraryItems, replaceLibraryItem and importToCanvas
// all walk this list, so an item attribute left out of it would be neither reported, replaced nor
// imported by them.
const QStringList& DLPathGraphic::itemAttributeNames()
{
    static const QStringList names = {kFill,
                                      kStrokeColor,
                                      QStringLiteral("fillOuterShadow"),
                                      QStringLiteral("fillInnerShadow"),
                                      QStringLiteral("strokeShadow"),
                                      kFontColor,
                                      QStringLiteral("textOuterShadow"),
                                      QStringLiteral("textInnerShadow")};
    return names;
}

// Supplies what replaceLibraryItem puts in an attribute when its item goes away without a
// replacement.
DLPathGraphic::ItemPtr DLPathGraphic::fallbackForItemAttribute(const QString& attribute) const
{
    const bool isColour = attribute == kFill || attribute == kStrokeColor || attribute == kFontColor;
    const auto library = this->library();
    // Fill, stroke and text colour take the library's alert colour. Shadows take the null item,
    // and so do the colours when the graphic has no library to ask.
    if (isColour && library)
        return library->alertColor();
    return DLNullItem::nullItem();
}

// ---- attributes, limits, style properties -------------------------------------------

DLGraphicAttributeList DLPathGraphic::attributes() const
{
    using A = DLGraphicAttribute;
    DLGraphicAttributeList list = DLRectangularGraphic::attributes();
    // Each name in itemAttributeNames appears here with the list of types it accepts. Fill takes a
    // colour, a gradient or an image, while stroke and text colour take a colour alone.
    const DLGraphicAttributeList own = {
        A::graphicAttributeWithName(QStringLiteral("strokeWidth"), QStringLiteral("Stroke Width"), KXTypeNumber),
        A::graphicAttributeWithName(QStringLiteral("strokePatternDash"), QStringLiteral("Stroke Pattern Dash"),
                                    KXTypeNumber),
        A::graphicAttributeWithName(QStringLiteral("strokePatternGap"), QStringLiteral("Stroke Pattern Gap"),
                                    KXTypeNumber),
        A::graphicAttributeWithName(QStringLiteral("strokePatternPhase"), QStringLiteral("Stroke Pattern Phase"),
                                    KXTypeNumber),
        A::graphicAttributeWithName(QStringLiteral("text"), QStringLiteral("Text"), KXTypeString),
        A::graphicAttributeWithName(QStringLiteral("fontSize"), QStringLiteral("Text Size"), KXTypeNumber),
        A::graphicAttributeWithName(kFill, QStringLiteral("Fill"),
                                    std::vector<int>{KXTypeColor, KXTypeGradient, KXTypeImage}),
        A::graphicAttributeWithName(kStrokeColor, QStringLiteral("Stroke"), std::vector<int>{KXTypeColor}),
        A::graphicAttributeWithName(kFontColor, QStringLiteral("Text Color"), std::vector<int>{KXTypeColor}),
        A::graphicAttributeWithName(QStringLiteral("fillInnerShadow"), QStringLiteral("Fill Inner Shadow"),
                                    std::vector<int>{KXTypeShadow}),
        A::graphicAttributeWithName(QStringLiteral("fillOuterShadow"), QStringLiteral("Fill Outer Shadow"),
                                    std::vector<int>{KXTypeShadow}),
        A::graphicAttributeWithName(QStringLiteral("strokeShadow"), QStringLiteral("Stroke Shadow"),
                                    std::vector<int>{KXTypeShadow}),
        A::graphicAttributeWithName(QStringLiteral("textOuterShadow"), QStringLiteral("Text Outer Shadow"),
                                    std::vector<int>{KXTypeShadow}),
        A::graphicAttributeWithName(QStringLiteral("textInnerShadow"), QStringLiteral("Text Inner Shadow"),
                                    std::vector<int>{KXTypeShadow}),
    };
    list.insert(list.end(), own.begin(), own.end());
    return list;
}

std::vector<std::pair<QString, DLLimitPtr>> DLPathGraphic::propertyLimits() const
{
    auto limits = DLRectangularGraphic::propertyLimits();
    // One limit object serves the five entries for radii, stroke width, dash and gap.
    const DLLimitPtr positive = DLLimit::positiveLimit();
    limits.emplace_back(QStringLiteral("fillGradientStartRadius"), positive);
    limits.emplace_back(QStringLiteral("fillGradientEndRadius"), positive);
    // Text size has a floor of 3 and, with infinity as the maximum, no ceiling.
    limits.emplace_back(QStringLiteral("fontSize"), DLLimit::limitWithMin(3, std::numeric_limits<double>::infinity()));
    limits.emplace_back(QStringLiteral("strokeWidth"), positive);
    limits.emplace_back(QStringLiteral("strokePatternDash"), positive);
    limits.emplace_back(QStringLiteral("strokePatternGap"), positive);
    limits.emplace_back(QStringLiteral("strokePatternPhase"), DLLimit::limitReal());
    return limits;
}

QStringList DLPathGraphic::styleProperties() const
{
    // The gap is left out on purpose: pasting a style keeps the dash rhythm's gap.
    return DLRectangularGraphic::styleProperties()
        + QStringList{QStringLiteral("strokeWidth"),     QStringLiteral("strokePatternDash"),
                      QStringLiteral("strokePatternPhase"), QStringLiteral("fontSize"),
                      kFill,                              kStrokeColor,
                      kFontColor,                         QStringLiteral("fillInnerShadow"),
                      QStringLiteral("fillOuterShadow"),  QStringLiteral("strokeShadow"),
                      QStringLiteral("textOuterShadow"),  QStringLiteral("textInnerShadow")};
}

QStringList DLPathGraphic::inspectorProtocols() const
{
    QStringList protocols = DLRectangularGraphic::inspectorProtocols();
    // A graphic that clips its group offers neither style nor text boxes, whatever the inherited
    // list says.
    const bool clip = isClipOfGroup();
    for (const char* adopted : {"DLVisibilityProtocol", "DLBlendingProtocol", "DLShadowProtocol"})
        if (!protocols.contains(QLatin1String(adopted)))
            protocols.append(QString::fromLatin1(adopted));
    // Both names are taken out before being added again under this class's own conditions. This
    // drops an inherited entry that does not apply, and one that does apply appears once, at the
    // end, style before text.
    protocols.removeAll(QStringLiteral("DLStyleProtocol"));
    protocols.removeAll(QStringLiteral("DLTextProtocol"));
    if (!clip)
        protocols.append(QStringLiteral("DLStyleProtocol"));
    if (!clip && supportsText())
        protocols.append(QStringLiteral("DLTextProtocol"));
    return protocols;
}

// ---- style transfer and mirroring ------------------------------------------------------

void DLPathGraphic::takeStyleFromGraphic(const DLGraphic& source)
{
    DLRectangularGraphic::takeStyleFromGraphic(source);
    // A source of another class has none of the fields read below, so the inherited part is all it
    // can give.
    const auto* s = dynamic_cast<const DLPathGraphic*>(&source);
    if (!s)
        return;
    // The two flags decide which of the three blocks run. Equal flags run all of them. A label
    // pasted onto a shape (a false, b true) gives its fill or stroke only if it has one. A shape
    // pasted onto a label (a true, b false) runs none, leaving just the inherited call's effect.
    const bool a = hasTextContent();
    const bool b = s->hasTextContent();
    // A text label's style pasted onto a shape brings only what the label
    // paints besides its text.
    if (a == b || (b && s->hasFill())) {
        setFill(s->m_fill);
        setFillGradientAngle(s->m_fillGradientAngle);
        setFillGradientType(s->m_fillGradientType);
        setFillOuterShadow(s->m_fillOuterShadow);
        setFillInnerShadow(s->m_fillInnerShadow);
        // Centres are offsets from the rect's centre and radii are lengths, and both are handed
        // over unscaled: a centre 50 to the right of the middle is passed on as 50, whatever the
        // target's width.
        setFillGradientStartCenter(s->m_fillGradientStartCenter);
        setFillGradientStartRadius(s->m_fillGradientStartRadius);
        setFillGradientEndCenter(s->m_fillGradientEndCenter);
        setFillGradientEndRadius(s->m_fillGradientEndRadius);
        setFillPatternOffset(s->m_fillPatternOffset);
        setFillPatternType(s->m_fillPatternType);
    }
    if (a == b || (b && s->hasStroke())) {
        setStrokeColor(s->m_strokeColor);
        setStrokeWidth(s->m_strokeWidth);
        setHasStrokePattern(s->m_hasStrokePattern);
        setStrokePatternPhase(s->m_strokePatternPhase);
        setStrokePatternDash(s->m_strokePatternDash);
        setStrokePatternGap(s->m_strokePatternGap);
        setStrokeShadow(s->m_strokeShadow);
    }
    // The text itself travels with its font, colour and alignment, so this block also replaces the
    // target's wording.
    if (a == b) {
        setText(s->m_text);
        setFont(s->m_font);
        setFontSize(s->m_fontSize);
        setFontColor(s->m_fontColor);
        setHorizontalAlignment(s->m_horizontalAlignment);
        setVerticalAlignment(s->m_verticalAlignment);
        setTextOuterShadow(s->m_textOuterShadow);
        setTextInnerShadow(s->m_textInnerShadow);
    }
}

// The flags name the mirror axis: vertical swaps left and right (x changes sign), horizontal swaps
// top and bottom (y changes sign). Both may be set in one call.
void DLPathGraphic::flipVertical(bool vertical, bool horizontal)
{
    DLRectangularGraphic::flipVertical(vertical, horizontal);
    double angle = m_fillGradientAngle;
    // An angle of 30 becomes 150 here, and -30 under the horizontal flip. An angle of -90 becomes
    // 270, which normalizedAngle brings back to -90.
    if (vertical)
        angle = 180 - angle;
    if (horizontal)
        angle = -angle;
    setFillGradientAngle(normalizedAngle(angle));
    // Since the centres are measured from the rect's centre, a change of sign mirrors them without
    // knowing the rect. The radii have no direction and stay as they are.
    const auto mirrored = [&](platform::Point p) {
        return platform::Point{vertical ? -p.x : p.x, horizontal ? -p.y : p.y};
    };
    setFillGradientStartCenter(mirrored(m_fillGradientStartCenter));
    setFillGradientEndCenter(mirrored(m_fillGradientEndCenter));
    // Alignments 0 and 1 trade places; values above 1 have no mirrored partner and are kept.
    if (vertical && m_horizontalAlignment <= 1)
        setHorizontalAlignment(m_horizontalAlignment == 0 ? 1 : 0);
    // Here 0 and 2 are the pair, and 1 is kept.
    if (horizontal && (m_verticalAlignment == 0 || m_verticalAlignment == 2))
        setVerticalAlignment(m_verticalAlignment == 0 ? 2 : 0);
}

// ---- library items ------------------------------------------------------------------

DLLibraryItemSet DLPathGraphic::usedLibraryItems()
{
    // A filled cache is returned without looking at the attributes again, so code that changes an
    // item attribute must also reset the cache, or the old set keeps being reported.
    if (m_cachedUsedLibraryItems)
        return *m_cachedUsedLibraryItems;
    DLLibraryItemSet items = DLRectangularGraphic::usedLibraryItems();
    // An attribute driven by a variable is passed over, because its present value comes from the
    // variable and is not an item the graphic chose itself.
    for (const QString& attribute : itemAttributeNames())
        if (!hasVariableValueForProperty(attribute))
            items.insert(valueForKey(attribute).objectAs<DLLibraryItem>());
    m_cachedUsedLibraryItems = items;
    return items;
}

void DLPathGraphic::replaceLibraryItem(const std::shared_ptr<DLLibraryItem>& item,
                                       const std::shared_ptr<DLLibraryItem>& replacement)
{
    // Without this test a null item would match attributes that hold no item or have no variable,
    // and they would be overwritten.
    if (item) {
        for (const QString& attribute : itemAttributeNames()) {
            const auto current = valueForKey(attribute).objectAs<DLLibraryItem>();
            // The item counts as used either as the attribute's value or as the variable bound to
            // it, so replacing a variable also reaches the attributes it drives.
            if (current != item && variableForProperty(attribute) != item)
                continue;
            useLibraryItem(replacement ? replacement : fallbackForItemAttribute(attribute), attribute);
        }
    }
    DLRectangularGraphic::replaceLibraryItem(item, replacement);
}

void DLPathGraphic::importToCanvas(const std::shared_ptr<DLCanvas>& canvas, const std::shared_ptr<DLLibrary>& library,
                                   const std::shared_ptr<DLGroup>& group,
                                   const std::vector<std::pair<QString, QString>>& libraryItemNameChanges)
{
    DLRectangularGraphic::importToCanvas(canvas, library, group, libraryItemNameChanges);
    for (const QString& attribute : itemAttributeNames()) {
        // A bound attribute gets its value from its provider, so the provider is refreshed and no
        // item is imported for it here.
        if (auto provider = valueProviderForProperty(attribute)) {
            provider->update();
            continue;
        }
        const auto current = valueForKey(attribute).objectAs<DLLibraryItem>();
        // With no item, or no library to import into, the attribute keeps its value.
        if (!current || !library)
            continue;
        // The attribute is pointed at the item the target library hands back, so it no longer
        // depends on the one it held before.
        setValueForKey(platform::Value(current->importedToLibrary(*library)), attribute);
    }
}
