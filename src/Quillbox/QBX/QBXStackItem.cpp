/*
 * Makes the interpreter's typed items, reads their payloads back and converts items to and from
 * platform values. The makers write plain values into the payload or pass a new box to withBox,
 * which stores it in the word that boxWord gives for the type. The readers test the tag before
 * they cast the box, because the stored pointer does not tell its type. Converting out goes by the
 * item's own tag, converting in by the type the caller asks for, and both use the same map keys.
 * Copying an item counts no reference, so a second owner must call QBXRetainStackItem.
 */
#include "Quillbox/QBX/QBXStackItem.h"

#include "platform/ArchivedObjects.h"
#include "platform/Assert.h"

DL_DEFINE_CLASS(QBXGradientObject)

using platform::Value;
using platform::ValueDictionary;

// The table is indexed by the enum's value, so a new type must be added at the same position in
// both. 9 gives "QBXStackItemTypeShadow"; a number outside the table, such as 30, gives
// "QBXStackItemType30", so messages can name a damaged tag too.
QString QBXStackItemTypeName(qint64 type)
{
    static const char* const kNames[] = {
        "Unused", "Num",      "Point",     "Size",     "Rect",     "String", "Object", "Color",
        "Gradient", "Shadow", "Image",     "Path",     "Yes",      "No",     "BlendMode",
        "HorizontalTextAlignment", "Corners", "LineJoin", "LineCap", "Font", "AffineTransform", "Identifier",
    };
    // The table size is cast to signed so that the comparison stays signed for every type number.
    if (type < 0 || type >= qint64(std::size(kNames)))
        return QStringLiteral("QBXStackItemType%1").arg(type);
    return QStringLiteral("QBXStackItemType") + QLatin1String(kNames[type]);
}

// ---- payload views -----------------------------------------------------------

namespace {
// The cast is unchecked: the caller must have matched the item's type to Box first. It yields null
// for a null box and for types that have no box word.
template <class Box>
Box* boxAs(const QBXStackItem& item)
{
    return static_cast<Box*>(item.box());
}
} // namespace

// Returns a reference, so a missing box or another type needs the static empty string to refer to.
// Otherwise the reference points into the box and ends with the box's last reference.
const QString& QBXStackItem::string() const
{
    static const QString empty;
    auto* b = itemType == QBXStackItemTypeString ? boxAs<QBXStringBox>(*this) : nullptr;
    return b ? b->value : empty;
}

const Value& QBXStackItem::object() const
{
    static const Value null;
    auto* b = itemType == QBXStackItemTypeObject ? boxAs<QBXObjectBox>(*this) : nullptr;
    return b ? b->value : null;
}

// Colour and shadow items both hold a QBXColorBox, in word 0 and word 3; box() finds the right
// word from the tag, so one cast serves both.
std::shared_ptr<const platform::Color> QBXStackItem::color() const
{
    if (itemType != QBXStackItemTypeColor && itemType != QBXStackItemTypeShadow)
        return nullptr;
    auto* b = boxAs<QBXColorBox>(*this);
    return b ? b->value : nullptr;
}

std::shared_ptr<const platform::Gradient> QBXStackItem::gradient() const
{
    auto* b = itemType == QBXStackItemTypeGradient ? boxAs<QBXGradientBox>(*this) : nullptr;
    return b ? b->value : nullptr;
}

// A box around a null bitmap counts as no image, so callers have one null test for both cases.
const platform::Bitmap* QBXStackItem::image() const
{
    auto* b = itemType == QBXStackItemTypeImage ? boxAs<QBXImageBox>(*this) : nullptr;
    return b && !b->value.isNull() ? &b->value : nullptr;
}

// The pointer is mutable although the item is const: the path lives in the box, and a change shows
// in every item that shares this box.
platform::BezierPath* QBXStackItem::path() const
{
    auto* b = itemType == QBXStackItemTypePath ? boxAs<QBXPathBox>(*this) : nullptr;
    return b ? &b->value : nullptr;
}

const platform::Font* QBXStackItem::font() const
{
    auto* b = itemType == QBXStackItemTypeFont ? boxAs<QBXFontBox>(*this) : nullptr;
    return b ? &b->value : nullptr;
}

// ---- makers -----------------------------------------------------------------

QBXStackItem QBXStackItem::makeNum(double v)
{
    QBXStackItem i;
    i.itemType = QBXStackItemTypeNum;
    i.payload.d[0] = v;
    return i;
}

QBXStackItem QBXStackItem::makePoint(platform::Point p)
{
    QBXStackItem i;
    i.itemType = QBXStackItemTypePoint;
    i.payload.d[0] = p.x;
    i.payload.d[1] = p.y;
    return i;
}

QBXStackItem QBXStackItem::makeSize(platform::Size s)
{
    QBXStackItem i;
    i.itemType = QBXStackItemTypeSize;
    i.payload.d[0] = s.width;
    i.payload.d[1] = s.height;
    return i;
}

QBXStackItem QBXStackItem::makeRect(const platform::Rect& r)
{
    QBXStackItem i;
    i.itemType = QBXStackItemTypeRect;
    i.payload.d[0] = r.origin.x;
    i.payload.d[1] = r.origin.y;
    i.payload.d[2] = r.size.width;
    i.payload.d[3] = r.size.height;
    return i;
}

QBXStackItem QBXStackItem::makeTransform(const platform::AffineTransform& t)
{
    QBXStackItem i;
    i.itemType = QBXStackItemTypeAffineTransform;
    i.payload.d[0] = t.a;
    i.payload.d[1] = t.b;
    i.payload.d[2] = t.c;
    i.payload.d[3] = t.d;
    i.payload.d[4] = t.tx;
    i.payload.d[5] = t.ty;
    return i;
}

// The tag itself is the value and the payload stays zero, so a test of the item needs no payload
// read.
QBXStackItem QBXStackItem::makeBool(bool yes)
{
    QBXStackItem i;
    i.itemType = yes ? QBXStackItemTypeYes : QBXStackItemTypeNo;
    return i;
}

// Assigning to the whole 64-bit word leaves its upper bytes zero, whatever the byte order, and
// byte() reads the value back from the same word.
QBXStackItem QBXStackItem::makeByte(QBXStackItemType type, quint8 byte)
{
    QBXStackItem i;
    i.itemType = type;
    i.payload.w[0] = byte;
    return i;
}

QBXStackItem QBXStackItem::makeIdentifier(quint32 index)
{
    QBXStackItem i;
    i.itemType = QBXStackItemTypeIdentifier;
    i.payload.w[0] = index;
    return i;
}

// Takes over the caller's reference in every case. If the type has no box word, the box is
// released here, since no item would ever give that reference back. A null box is stored as null
// and keeps the type.
QBXStackItem QBXStackItem::withBox(QBXStackItemType type, QBXBox* box)
{
    QBXStackItem i;
    i.itemType = type;
    const int word = boxWord(type);
    if (word >= 0)
        i.setBoxAt(word, box);
    else if (box)
        box->release();
    return i;
}

QBXStackItem QBXStackItem::makeString(QString s) { return withBox(QBXStackItemTypeString, new QBXStringBox(std::move(s))); }
QBXStackItem QBXStackItem::makeObject(Value v) { return withBox(QBXStackItemTypeObject, new QBXObjectBox(std::move(v))); }

// Without a colour the item still has the colour type but a null box, so type checks pass and
// color() returns null.
QBXStackItem QBXStackItem::makeColor(std::shared_ptr<const platform::Color> c)
{
    return withBox(QBXStackItemTypeColor, c ? new QBXColorBox(std::move(c)) : nullptr);
}

QBXStackItem QBXStackItem::makeGradient(std::shared_ptr<const platform::Gradient> g)
{
    return withBox(QBXStackItemTypeGradient, g ? new QBXGradientBox(std::move(g)) : nullptr);
}

// The colour box sits in word 3, so writing the offset and blur radius to words 0 to 2 afterwards
// leaves it intact.
QBXStackItem QBXStackItem::makeShadow(platform::Size offset, double blurRadius,
                                      std::shared_ptr<const platform::Color> c)
{
    QBXStackItem i = withBox(QBXStackItemTypeShadow, c ? new QBXColorBox(std::move(c)) : nullptr);
    i.payload.d[0] = offset.width;
    i.payload.d[1] = offset.height;
    i.payload.d[2] = blurRadius;
    return i;
}

// The density takes word 0 and the box word 1. A null bitmap gets no box, but the density is kept.
QBXStackItem QBXStackItem::makeImage(double pixelDensity, platform::Bitmap image)
{
    QBXStackItem i = withBox(QBXStackItemTypeImage, image.isNull() ? nullptr : new QBXImageBox(std::move(image)));
    i.payload.d[0] = pixelDensity;
    return i;
}

QBXStackItem QBXStackItem::makePath(platform::BezierPath path)
{
    return withBox(QBXStackItemTypePath, new QBXPathBox(std::move(path)));
}

QBXStackItem QBXStackItem::makeFont(platform::Font font)
{
    return withBox(QBXStackItemTypeFont, new QBXFontBox(std::move(font)));
}

// ---- conversions --------------------------------------------------------------

namespace {

// Copies the colour into a new colour object, so converting one item twice gives two distinct
// objects with equal colours.
Value colorObjectValue(const std::shared_ptr<const platform::Color>& color)
{
    if (!color)
        return Value();
    return Value(std::make_shared<platform::ColorObject>(*color));
}

} // namespace

// The returned pointer shares ownership of the whole colour object but points at the colour inside
// it. That address is what QBXSharedBox::identity compares.
std::shared_ptr<const platform::Color> QBXColorFromObject(const Value& object)
{
    auto colorObject = object.objectAs<platform::ColorObject>();
    if (!colorObject || !colorObject->color())
        return nullptr;
    // Shares the object, so the same colour object gives the same colour.
    return std::shared_ptr<const platform::Color>(colorObject, &*colorObject->color());
}

// Missing payload objects do not fail: a null colour, gradient or image box becomes a null value,
// and a shadow without a colour still gives its map, with null under "color".
Value QBXObjectFromStackItem(const QBXStackItem& item)
{
    switch (item.itemType) {
    case QBXStackItemTypeNum: return Value(item.num());
    case QBXStackItemTypePoint: return Value(item.point());
    case QBXStackItemTypeSize: return Value(item.size());
    case QBXStackItemTypeRect: return Value(item.rect());
    case QBXStackItemTypeString: return Value(item.string());
    case QBXStackItemTypeObject: return item.object();
    case QBXStackItemTypeColor: return colorObjectValue(item.color());
    case QBXStackItemTypeGradient: {
        auto g = item.gradient();
        return g ? Value(std::make_shared<QBXGradientObject>(std::move(g))) : Value();
    }
    case QBXStackItemTypeShadow:
        return Value(ValueDictionary{{Value(QStringLiteral("offset")), Value(item.shadowOffset())},
                                     {Value(QStringLiteral("blurRadius")), Value(item.shadowBlurRadius())},
                                     {Value(QStringLiteral("color")), colorObjectValue(item.color())}});
    case QBXStackItemTypeImage: {
        const platform::Bitmap* image = item.image();
        if (!image)
            return Value();
        // The bitmap is wrapped at scale 1 because the density travels beside it under its own
        // key; QBXImageItemFromMap reads both back.
        auto wrapped = platform::Image::imageWithBitmap(*image, 1);
        return Value(ValueDictionary{
            {Value(QStringLiteral("cgImage")), Value(std::make_shared<platform::ImageObject>(std::move(wrapped)))},
            {Value(QStringLiteral("pixelDensity")), Value(item.pixelDensity())}});
    }
    case QBXStackItemTypeYes: return Value(true);
    case QBXStackItemTypeNo: return Value(false);
    default:
        platform::logLine(QStringLiteral("converting stack item %1 to object").arg(qint64(item.itemType)));
        return Value();
    }
}

// Reads the keys that QBXObjectFromStackItem writes. Anything but a colour object under "color"
// gives a shadow with a null box.
QBXStackItem QBXShadowItemFromMap(const Value& map)
{
    const ValueDictionary& d = map.toDictionary();
    return QBXStackItem::makeShadow(d.value(Value(QStringLiteral("offset"))).toSize(),
                                    d.value(Value(QStringLiteral("blurRadius"))).toDouble(),
                                    QBXColorFromObject(d.value(Value(QStringLiteral("color")))));
}

// Takes the first representation's bitmap; without an image object or a representation the bitmap
// stays null and the item has no box. Narrowing the density to float changes values that float
// cannot hold: 0.1 becomes about 0.1000000015, while 2 stays 2.
QBXStackItem QBXImageItemFromMap(const Value& map)
{
    const ValueDictionary& d = map.toDictionary();
    platform::Bitmap bitmap;
    if (auto imageObject = d.value(Value(QStringLiteral("cgImage"))).objectAs<platform::ImageObject>())
        if (imageObject->image() && !imageObject->image()->representations().empty())
            bitmap = imageObject->image()->representations().front().bitmap;
    // The density passes through single precision.
    const double density = double(float(d.value(Value(QStringLiteral("pixelDensity"))).toDouble()));
    return QBXStackItem::makeImage(density, std::move(bitmap));
}

// The wanted type decides how the object is read; the object's own kind is not consulted first.
// The caller owns the result's reference and must release it.
QBXStackItem QBXStackItemFromObject(const Value& object, QBXStackItemType type)
{
    switch (type) {
    case QBXStackItemTypeNum: return QBXStackItem::makeNum(object.toDouble());
    case QBXStackItemTypePoint: return QBXStackItem::makePoint(object.toPoint());
    case QBXStackItemTypeSize: return QBXStackItem::makeSize(object.toSize());
    case QBXStackItemTypeRect: return QBXStackItem::makeRect(object.toRect());
    case QBXStackItemTypeString: return QBXStackItem::makeString(object.toString());
    case QBXStackItemTypeObject: return QBXStackItem::makeObject(object);
    case QBXStackItemTypeColor: return QBXStackItem::makeColor(QBXColorFromObject(object));
    case QBXStackItemTypeGradient: {
        auto g = object.objectAs<QBXGradientObject>();
        return QBXStackItem::makeGradient(g ? g->gradient() : nullptr);
    }
    case QBXStackItemTypeShadow: return QBXShadowItemFromMap(object);
    case QBXStackItemTypeImage: return QBXImageItemFromMap(object);
    // Either boolean tag asks for a boolean, and the object's value picks the tag: asking for No
    // with a true object gives a Yes item.
    case QBXStackItemTypeYes:
    case QBXStackItemTypeNo: return QBXStackItem::makeBool(object.toBool());
    // Types without a conversion keep the wanted tag over an all-zero payload, so a font item, for
    // example, has a null box and font() returns null.
    default: {
        platform::logLine(QStringLiteral("converting object with stackItemType %1 to stackItem").arg(qint64(type)));
        if (type == QBXStackItemTypePath)
            return QBXStackItem::makePath({});  // path instructions may rely on a path being there
        QBXStackItem item;
        item.itemType = type;
        return item;
    }
    }
}
