// The path graphic's keyed archive: the style and text keys after the
// rectangular ones, the two older layouts (before text, before fills) and the
// font fix-up of older documents. Reading sets every value through the
// setters, so limits apply and bound properties take their bindings' values.

#include "model/graphics/DLPathGraphic.h"

#include "model/library/DLColor.h"
#include "model/library/DLFont.h"
#include "model/library/DLGradient.h"
#include "model/library/DLImage.h"
#include "model/library/DLLibrary.h"
#include "model/library/DLNullItem.h"
#include "model/library/DLShadow.h"
#include "platform/KeyedArchiver.h"

namespace {

namespace key {
// These strings are the archive format itself. Changing one leaves existing documents with a key
// that is no longer looked up, so the value would quietly turn into its default on reading.
const QString miterLimit = QStringLiteral("miterLimit");
const QString lineCapStyle = QStringLiteral("lineCapStyle");
const QString lineJoinStyle = QStringLiteral("lineJoinStyle");
const QString windingRule = QStringLiteral("windingRule");
const QString fill = QStringLiteral("fill");
const QString fillGradientAngle = QStringLiteral("fillGradientAngle");
// Superseded by fillGradientType but still written; reading uses it when the newer key is absent.
const QString isFillGradientRadial = QStringLiteral("isFillGradientRadial");
const QString fillGradientType = QStringLiteral("fillGradientType");
const QString strokeColor = QStringLiteral("strokeColor");
const QString strokeWidth = QStringLiteral("strokeWidth");
const QString hasStrokePattern = QStringLiteral("hasStrokePattern");
// Read but not written here: an integer from older archives, consulted when hasStrokePattern is
// missing.
const QString strokePattern = QStringLiteral("strokePattern");
const QString strokePatternPhase = QStringLiteral("strokePatternPhase");
const QString strokePatternDash = QStringLiteral("strokePatternDash");
const QString strokePatternGap = QStringLiteral("strokePatternGap");
const QString fillOuterShadow = QStringLiteral("fillOuterShadow");
const QString fillInnerShadow = QStringLiteral("fillInnerShadow");
const QString strokeShadow = QStringLiteral("strokeShadow");
const QString fillGradientStartCenter = QStringLiteral("fillGradientStartCenter");
const QString fillGradientStartRadius = QStringLiteral("fillGradientStartRadius");
const QString fillGradientEndCenter = QStringLiteral("fillGradientEndCenter");
const QString fillGradientEndRadius = QStringLiteral("fillGradientEndRadius");
const QString fillPatternOffset = QStringLiteral("fillPatternOffset");
const QString fillPatternType = QStringLiteral("fillPatternType");
const QString text = QStringLiteral("text");
const QString font = QStringLiteral("font");
const QString fontSize = QStringLiteral("fontSize");
const QString fontColor = QStringLiteral("fontColor");
const QString textOuterShadow = QStringLiteral("textOuterShadow");
const QString textInnerShadow = QStringLiteral("textInnerShadow");
const QString horizontalAlignment = QStringLiteral("horizontalAlignment");
const QString verticalAlignment = QStringLiteral("verticalAlignment");
const QString textInsetHorizontal = QStringLiteral("textInsetHorizontal");
const QString textInsetVertical = QStringLiteral("textInsetVertical");
} // namespace key

using ItemPtr = std::shared_ptr<DLLibraryItem>;

// What a style key may hold.
enum class ItemKind { Fill, Color, Shadow };

// Decides by the object's runtime class whether a decoded item may go under a key of the given
// kind.
bool isOfKind(const DLLibraryItem& item, ItemKind kind)
{
    // The null item stands for "none" and suits each kind, so a stored "none" comes back as it is
    // and does not become an alert colour.
    if (item.isNull())
        return true;
    switch (kind) {
    case ItemKind::Fill:
        return dynamic_cast<const DLColor*>(&item) || dynamic_cast<const DLGradient*>(&item) ||
               dynamic_cast<const DLImage*>(&item);
    case ItemKind::Color: return dynamic_cast<const DLColor*>(&item) != nullptr;
    case ItemKind::Shadow: return dynamic_cast<const DLShadow*>(&item) != nullptr;
    }
    // Not reached for the three kinds above; it rejects a value outside the enumeration.
    return false;
}

// Reads the values of one archive with the decoding library at hand.
class StyleReader {
public:
    // The cast leaves m_library empty when the coder carries no library or one of another class;
    // alertColor tests for that.
    explicit StyleReader(platform::KeyedUnarchiver& coder)
        : m_coder(coder), m_library(std::dynamic_pointer_cast<DLLibrary>(coder.library()))
    {
    }

    bool has(const QString& k) const { return m_coder.containsValueForKey(k); }
    // The substitute depends on the key's presence, not on the value: a stored 0 is returned as 0,
    // even where the default is 10.
    double doubleOr(const QString& k, double absent) { return has(k) ? m_coder.decodeDouble(k) : absent; }
    qint64 integerOr(const QString& k, qint64 absent) { return has(k) ? m_coder.decodeInteger(k) : absent; }
    platform::Point pointOr(const QString& k, platform::Point absent)
    {
        return has(k) ? m_coder.decodePoint(k) : absent;
    }
    // Decodes with a deliberately broad class list, so the caller must check what it gets: item
    // tests the item's kind, and the text and font reads in initWithCoder test theirs. The list is
    // built once and shared by later calls.
    platform::Value object(const QString& k)
    {
        static const QStringList anything = {QStringLiteral("NSObject"), QStringLiteral("NSString"),
                                             QStringLiteral("NSNumber"), QStringLiteral("NSData"),
                                             QStringLiteral("NSArray"),  QStringLiteral("NSDictionary")};
        return m_coder.decodeObjectOfClasses(anything, k);
    }

    // The item stored under the key: nil becomes `ifNil`, an object of the
    // wrong kind the attribute's fallback (an alert colour for colours and
    // fills, the null item for shadows).
    ItemPtr item(const QString& k, ItemKind kind, const ItemPtr& ifNil)
    {
        const platform::Value stored = object(k);
        if (stored.isNull())
            return ifNil;
        // An object that is not a library item at all yields an empty pointer here and ends in the
        // same fallback as an item of the wrong kind, such as a shadow stored under a colour key.
        auto item = stored.objectAs<DLLibraryItem>();
        if (item && isOfKind(*item, kind))
            return item;
        // ifNil plays no part here. A stroke colour that is nil becomes "none", while one of the
        // wrong kind becomes the alert colour, which keeps the damage visible.
        return kind == ItemKind::Shadow ? nullItem() : alertColor();
    }
    ItemPtr nullItem() const { return DLNullItem::nullItem(); }
    // Without a decoding library there is no alert colour to stand in: none.
    ItemPtr alertColor() const { return m_library ? ItemPtr(m_library->alertColor()) : nullItem(); }
    platform::KeyedUnarchiver& coder() { return m_coder; }

private:
    platform::KeyedUnarchiver& m_coder;
    std::shared_ptr<DLLibrary> m_library;
};

} // namespace

// Writes each style and text value unconditionally, since initWithCoder takes the presence of the
// text and fill keys as the mark of the current layout. Whether the text is being edited is
// session state and is not stored.
void DLPathGraphic::encodeWithCoder(platform::KeyedArchiver& coder) const
{
    DLRectangularGraphic::encodeWithCoder(coder);
    coder.encodeDouble(m_miterLimit, key::miterLimit);
    // The unsigned styles are cast to the signed archive integer; initWithCoder casts them back,
    // so the value survives the round trip.
    coder.encodeInteger(qint64(m_lineCapStyle), key::lineCapStyle);
    coder.encodeInteger(qint64(m_lineJoinStyle), key::lineJoinStyle);
    coder.encodeInteger(qint64(m_windingRule), key::windingRule);
    // With no fill this is the null item, not an empty reference. Without this key the reader
    // would take the layout from before fills and reset the stroke, shadows and gradient too.
    coder.encodeObject(m_fill, key::fill);
    coder.encodeDouble(m_fillGradientAngle, key::fillGradientAngle);
    // For readers that know only angle and radial gradients.
    coder.encodeBool(m_fillGradientType == 1, key::isFillGradientRadial);
    // Carries what the flag above cannot: a two-point gradient has type 2 and flag false, and
    // comes back as 2 because reading prefers this key.
    coder.encodeInteger(m_fillGradientType, key::fillGradientType);
    coder.encodeObject(m_strokeColor, key::strokeColor);
    coder.encodeDouble(m_strokeWidth, key::strokeWidth);
    coder.encodeBool(m_hasStrokePattern, key::hasStrokePattern);
    coder.encodeDouble(m_strokePatternPhase, key::strokePatternPhase);
    coder.encodeDouble(m_strokePatternDash, key::strokePatternDash);
    coder.encodeDouble(m_strokePatternGap, key::strokePatternGap);
    coder.encodeObject(m_fillOuterShadow, key::fillOuterShadow);
    coder.encodeObject(m_fillInnerShadow, key::fillInnerShadow);
    coder.encodeObject(m_strokeShadow, key::strokeShadow);
    coder.encodePoint(m_fillGradientStartCenter, key::fillGradientStartCenter);
    coder.encodeDouble(m_fillGradientStartRadius, key::fillGradientStartRadius);
    coder.encodePoint(m_fillGradientEndCenter, key::fillGradientEndCenter);
    coder.encodeDouble(m_fillGradientEndRadius, key::fillGradientEndRadius);
    coder.encodePoint(m_fillPatternOffset, key::fillPatternOffset);
    coder.encodeInteger(m_fillPatternType, key::fillPatternType);
    // Its key also selects the branch that reads font, insets and alignments; without it those
    // would be reset to defaults.
    coder.encodeString(m_text, key::text);
    coder.encodeObject(m_font, key::font);
    coder.encodeDouble(m_fontSize, key::fontSize);
    coder.encodeObject(m_fontColor, key::fontColor);
    coder.encodeObject(m_textOuterShadow, key::textOuterShadow);
    coder.encodeObject(m_textInnerShadow, key::textInnerShadow);
    coder.encodeInteger(qint64(m_horizontalAlignment), key::horizontalAlignment);
    coder.encodeInteger(m_verticalAlignment, key::verticalAlignment);
    coder.encodeDouble(m_textInsetHorizontal, key::textInsetHorizontal);
    coder.encodeDouble(m_textInsetVertical, key::textInsetVertical);
}

// The superclass reads first, then the line settings, then text and fill. The last two are tested
// separately, so an archive may have text in the current layout and fills in the old one, or the
// reverse. A failure in the text part returns before any fill value is set.
void DLPathGraphic::initWithCoder(platform::KeyedUnarchiver& coder)
{
    DLRectangularGraphic::initWithCoder(coder);
    StyleReader in(coder);
    const ItemPtr none = in.nullItem();

    setMiterLimit(in.doubleOr(key::miterLimit, 10));
    setLineCapStyle(quint64(in.integerOr(key::lineCapStyle, 0)));
    setLineJoinStyle(quint64(in.integerOr(key::lineJoinStyle, 0)));
    setWindingRule(quint64(in.integerOr(key::windingRule, 0)));

    if (in.has(key::text)) {
        // A missing font, or an object that is not a font, gives the default font, so the graphic
        // does not end up without one.
        auto font = in.object(key::font).objectAs<DLFont>();
        setFont(font ? font : DLFont::defaultFont());
        setFontSize(coder.decodeDouble(key::fontSize));
        // Unlike the stroke colour, a nil font colour becomes the alert colour, because text
        // without a colour could not be seen. A stored null item is still kept.
        setFontColor(in.item(key::fontColor, ItemKind::Color, in.alertColor()));
        const platform::Value text = in.object(key::text);
        // A value of another type, such as a number, is dropped for an empty text instead of being
        // converted.
        setText(text.type() == platform::Value::Type::String ? text.toString() : QString());
        // Archives that have text but no shadow key of its own let the text share the fill's outer
        // shadow. The test is on the key, so a shadow stored as nil stays "none" and does not pick
        // up the fill's.
        setTextOuterShadow(in.has(key::textOuterShadow) ? in.item(key::textOuterShadow, ItemKind::Shadow, none)
                                                        : in.item(key::fillOuterShadow, ItemKind::Shadow, none));
        setTextInnerShadow(in.item(key::textInnerShadow, ItemKind::Shadow, none));
        setTextInsetVertical(in.doubleOr(key::textInsetVertical, 0));
        setTextInsetHorizontal(in.doubleOr(key::textInsetHorizontal, 0));
        setHorizontalAlignment(quint64(coder.decodeInteger(key::horizontalAlignment)));
        setVerticalAlignment(in.integerOr(key::verticalAlignment, 0));
    } else {
        // Before text: the text takes the colour of the old stroke.
        if (!in.has(key::strokeColor)) {
            // In this layout the stroke colour is the source of the font colour, so its absence
            // fails the decoding. A key that is present but holds nil is tolerated and handled
            // below.
            coder.failWithError(QStringLiteral("Font color is nil."));
            return;
        }
        // Both nil and a stored null item arrive here as the null item, so the one isNull test
        // that follows sends both to the alert colour.
        ItemPtr color = in.item(key::strokeColor, ItemKind::Color, none);
        if (color->isNull())
            color = in.alertColor();
        setText(QString());
        setFont(DLFont::defaultFont());
        setFontSize(12);
        setFontColor(color);
        // In this layout the outer shadow under the fill's key goes to the text as well.
        setTextOuterShadow(in.item(key::fillOuterShadow, ItemKind::Shadow, none));
        setTextInnerShadow(none);
        // 2 is centred, the same value a new graphic starts with.
        setHorizontalAlignment(2);
        setVerticalAlignment(0);
        setTextInsetVertical(0);
        setTextInsetHorizontal(0);
    }

    if (in.has(key::fill)) {
        setFill(in.item(key::fill, ItemKind::Fill, none));
        setFillGradientAngle(coder.decodeDouble(key::fillGradientAngle));
        // Without the type key the flag can give just 1 (radial) or 0 (angle).
        setFillGradientType(in.has(key::fillGradientType) ? coder.decodeInteger(key::fillGradientType)
                                                          : (coder.decodeBool(key::isFillGradientRadial) ? 1 : 0));
        // Nil means no stroke here, so it stays "none" and gets no alert colour.
        setStrokeColor(in.item(key::strokeColor, ItemKind::Color, none));
        setStrokeWidth(coder.decodeDouble(key::strokeWidth));
        // Older archives hold an integer instead of the flag: 0 is a solid stroke, and any other
        // number, say 3, a dashed one.
        setHasStrokePattern(in.has(key::hasStrokePattern) ? coder.decodeBool(key::hasStrokePattern)
                                                          : coder.decodeInteger(key::strokePattern) != 0);
        setStrokePatternPhase(in.doubleOr(key::strokePatternPhase, 0));
        setStrokePatternDash(in.doubleOr(key::strokePatternDash, 2));
        setStrokePatternGap(in.doubleOr(key::strokePatternGap, 2));
        setFillOuterShadow(in.item(key::fillOuterShadow, ItemKind::Shadow, none));
        setFillInnerShadow(in.item(key::fillInnerShadow, ItemKind::Shadow, none));
        setStrokeShadow(in.item(key::strokeShadow, ItemKind::Shadow, none));
        setFillGradientStartCenter(coder.decodePoint(key::fillGradientStartCenter));
        // An absent start radius means 0 here, not the 10 of a new graphic, so the gradient starts
        // at a point. The end radius falls back to 30 in both cases.
        setFillGradientStartRadius(in.doubleOr(key::fillGradientStartRadius, 0));
        setFillGradientEndCenter(coder.decodePoint(key::fillGradientEndCenter));
        setFillGradientEndRadius(in.doubleOr(key::fillGradientEndRadius, 30));
        setFillPatternOffset(in.pointOr(key::fillPatternOffset, {0, 0}));
        setFillPatternType(in.integerOr(key::fillPatternType, 1));
    } else {
        // Before fills: each value is set to the one a new graphic has. A stored stroke colour is
        // not applied as a stroke; if the archive also predates text, the text branch has already
        // made it the font colour. A red strokeColor with neither key thus gives a red font colour
        // and no stroke.
        setFill(none);
        setFillGradientAngle(-90);
        setFillGradientType(0);
        setStrokeColor(none);
        setStrokeWidth(1);
        setHasStrokePattern(false);
        setStrokePatternPhase(0);
        setStrokePatternGap(2);
        setStrokePatternDash(2);
        setFillOuterShadow(none);
        setFillInnerShadow(none);
        setStrokeShadow(none);
        setFillGradientStartCenter({5, 5});
        setFillGradientStartRadius(10);
        setFillGradientEndCenter({-5, -5});
        setFillGradientEndRadius(30);
        setFillPatternOffset({0, 0});
        setFillPatternType(1);
    }
}

// Runs on a graphic whose font has been read. The limit is inclusive: 31999 is migrated, 32000 is
// not.
void DLPathGraphic::migrateFromVersion(qint64 version)
{
    DLRectangularGraphic::migrateFromVersion(version);
    if (version <= 31999 && m_font) {
        auto replacement = m_font->iosBoldSystemFontMigrationReplacement();
        // Compares the references, so a font that needs no replacement is not set again and causes
        // no undo entry or change notice.
        if (replacement != m_font)
            setFont(replacement);
    }
}
