#pragma once
// The interpreter's typed value: a type tag and a fixed payload of six 64-bit
// words. Numbers, geometry, booleans, enumerations, transforms and
// identifiers live in the payload and allocate nothing; strings, colours,
// gradients, images, paths, fonts and other objects are held through a
// reference-counted box, and each item in a stack position or a variable slot
// owns one reference to it. A box pointer may be null: a named item the host
// could not answer, which draws nothing where it is used.

#include "platform/AffineTransform.h"
#include "platform/BezierPath.h"
#include "platform/Bitmap.h"
#include "platform/ClassRegistry.h"
#include "platform/Color.h"
#include "platform/Font.h"
#include "platform/Geometry.h"
#include "platform/Gradient.h"
#include "platform/Object.h"
#include "platform/Value.h"

#include <QString>

#include <cstdint>
#include <cstring>
#include <memory>

enum QBXStackItemType : qint64 {
    QBXStackItemTypeUnused = 0,
    QBXStackItemTypeNum = 1,
    QBXStackItemTypePoint = 2,
    QBXStackItemTypeSize = 3,
    QBXStackItemTypeRect = 4,
    QBXStackItemTypeString = 5,
    QBXStackItemTypeObject = 6,
    QBXStackItemTypeColor = 7,
    QBXStackItemTypeGradient = 8,
    QBXStackItemTypeShadow = 9,
    QBXStackItemTypeImage = 10,
    QBXStackItemTypePath = 11,
    QBXStackItemTypeYes = 12,
    QBXStackItemTypeNo = 13,
    QBXStackItemTypeBlendMode = 14,
    QBXStackItemTypeHorizontalTextAlignment = 15,
    QBXStackItemTypeCorners = 16,
    QBXStackItemTypeLineJoin = 17,
    QBXStackItemTypeLineCap = 18,
    QBXStackItemTypeFont = 19,
    QBXStackItemTypeAffineTransform = 20,
    QBXStackItemTypeIdentifier = 21,
};

// "QBXStackItemTypeRect" — for the messages of failed operand checks.
QString QBXStackItemTypeName(qint64 type);

// A reference-counted holder of one payload object. Counting is not atomic:
// items never leave the run (one thread) that made them.
class QBXBox {
public:
    QBXBox() = default;
    QBXBox(const QBXBox&) = delete;
    QBXBox& operator=(const QBXBox&) = delete;
    virtual ~QBXBox() = default;

    void retain() { ++m_references; }
    void release()
    {
        if (--m_references == 0)
            delete this;
    }
    quint32 referenceCount() const { return m_references; }
    // What "the same object" means for identity tests: the shared platform
    // object a box holds, else the box itself.
    virtual const void* identity() const { return this; }

private:
    quint32 m_references = 1;
};

template <class T>
class QBXValueBox final : public QBXBox {
public:
    template <class... Args>
    explicit QBXValueBox(Args&&... args) : value(std::forward<Args>(args)...)
    {
    }
    T value;
};

// Holds a platform object shared with its giver (the host, a caller's map).
template <class T>
class QBXSharedBox final : public QBXBox {
public:
    explicit QBXSharedBox(std::shared_ptr<const T> v) : value(std::move(v)) {}
    const void* identity() const override { return value ? static_cast<const void*>(value.get()) : this; }
    std::shared_ptr<const T> value;
};

class QBXImageBox final : public QBXBox {
public:
    explicit QBXImageBox(platform::Bitmap b) : value(std::move(b)) {}
    const void* identity() const override { return value.isNull() ? this : value.pixelOwner().get(); }
    platform::Bitmap value;
};

using QBXStringBox = QBXValueBox<QString>;
using QBXObjectBox = QBXValueBox<platform::Value>;
using QBXColorBox = QBXSharedBox<platform::Color>;
using QBXGradientBox = QBXSharedBox<platform::Gradient>;
using QBXPathBox = QBXValueBox<platform::BezierPath>;
using QBXFontBox = QBXValueBox<platform::Font>;

struct QBXStackItem {
    QBXStackItemType itemType = QBXStackItemTypeUnused;
    union {
        double d[6];
        quint64 w[6];
    } payload = {};

    // ---- payload views by type ---------------------------------------------
    double num() const { return payload.d[0]; }
    platform::Point point() const { return {payload.d[0], payload.d[1]}; }
    platform::Size size() const { return {payload.d[0], payload.d[1]}; }
    platform::Rect rect() const { return platform::Rect(payload.d[0], payload.d[1], payload.d[2], payload.d[3]); }
    platform::AffineTransform transform() const
    {
        return platform::AffineTransform(payload.d[0], payload.d[1], payload.d[2], payload.d[3], payload.d[4],
                                         payload.d[5]);
    }
    quint32 identifier() const { return quint32(payload.w[0]); }
    quint8 byte() const { return quint8(payload.w[0]); }
    bool isBool() const { return (itemType | 1) == QBXStackItemTypeNo; }
    bool isYes() const { return itemType == QBXStackItemTypeYes; }
    // Shadow: offset width and height, blur radius, colour box.
    platform::Size shadowOffset() const { return {payload.d[0], payload.d[1]}; }
    double shadowBlurRadius() const { return payload.d[2]; }
    // Image: pixel density, image box.
    double pixelDensity() const { return payload.d[0]; }

    // The box of a reference type (shadow: its colour; image: its image).
    QBXBox* box() const { return boxAt(boxWord(itemType)); }
    QBXBox* boxAt(int word) const
    {
        if (word < 0)
            return nullptr;
        QBXBox* b;
        std::memcpy(&b, &payload.w[word], sizeof b);
        return b;
    }
    void setBoxAt(int word, QBXBox* b) { std::memcpy(&payload.w[word], &b, sizeof b); }
    // The payload word that holds the box of a type, −1 for types without one.
    static int boxWord(qint64 type)
    {
        switch (type) {
        case QBXStackItemTypeString:
        case QBXStackItemTypeObject:
        case QBXStackItemTypeColor:
        case QBXStackItemTypeGradient:
        case QBXStackItemTypePath:
        case QBXStackItemTypeFont: return 0;
        case QBXStackItemTypeShadow: return 3;
        case QBXStackItemTypeImage: return 1;
        default: return -1;
        }
    }

    // Payload objects; empty or null when the box is missing.
    const QString& string() const;
    const platform::Value& object() const;
    std::shared_ptr<const platform::Color> color() const;  // Color and Shadow items
    std::shared_ptr<const platform::Gradient> gradient() const;
    const platform::Bitmap* image() const;
    platform::BezierPath* path() const;
    const platform::Font* font() const;

    // ---- makers (the item owns the one reference of a new box) -----------
    static QBXStackItem makeNum(double v);
    static QBXStackItem makePoint(platform::Point p);
    static QBXStackItem makeSize(platform::Size s);
    static QBXStackItem makeRect(const platform::Rect& r);
    static QBXStackItem makeTransform(const platform::AffineTransform& t);
    static QBXStackItem makeBool(bool yes);
    static QBXStackItem makeByte(QBXStackItemType type, quint8 byte);
    static QBXStackItem makeIdentifier(quint32 index);
    static QBXStackItem makeString(QString s);
    static QBXStackItem makeObject(platform::Value v);
    static QBXStackItem makeColor(std::shared_ptr<const platform::Color> c);
    static QBXStackItem makeGradient(std::shared_ptr<const platform::Gradient> g);
    static QBXStackItem makeShadow(platform::Size offset, double blurRadius, std::shared_ptr<const platform::Color> c);
    static QBXStackItem makeImage(double pixelDensity, platform::Bitmap image);
    static QBXStackItem makePath(platform::BezierPath path);
    static QBXStackItem makeFont(platform::Font font);
    // Wraps an existing box (taking over its reference) in an item of the type.
    static QBXStackItem withBox(QBXStackItemType type, QBXBox* box);
};
static_assert(sizeof(QBXStackItem) == 56, "items are fixed-size records: a type tag and six payload words");

// One more reference to the item's payload object; nothing for other types.
inline void QBXRetainStackItem(const QBXStackItem& item)
{
    if (QBXBox* b = item.box())
        b->retain();
}
// Gives one reference back; nothing for other types.
inline void QBXReleaseStackItem(const QBXStackItem& item)
{
    if (QBXBox* b = item.box())
        b->release();
}

// A gradient as an object (parameter maps, nested symbols' parameters).
class QBXGradientObject : public platform::Object {
    DL_OBJECT(QBXGradientObject, platform::Object)

public:
    QBXGradientObject() = default;
    explicit QBXGradientObject(std::shared_ptr<const platform::Gradient> g) : m_gradient(std::move(g)) {}
    const std::shared_ptr<const platform::Gradient>& gradient() const { return m_gradient; }

private:
    std::shared_ptr<const platform::Gradient> m_gradient;
};

// Item → object: numbers and booleans as numbers, geometry as values,
// strings and objects as themselves, colours as colour objects, gradients as
// gradient objects, shadows and images as maps ("offset", "blurRadius",
// "color"; "cgImage", "pixelDensity"). Other types give null after a log line.
platform::Value QBXObjectFromStackItem(const QBXStackItem& item);
// Object and wanted type → a new item owning its own reference.
QBXStackItem QBXStackItemFromObject(const platform::Value& object, QBXStackItemType type);

// A shadow map's or an image map's parts.
QBXStackItem QBXShadowItemFromMap(const platform::Value& map);
QBXStackItem QBXImageItemFromMap(const platform::Value& map);
// A colour object's colour (sharing the object), none for anything else.
std::shared_ptr<const platform::Color> QBXColorFromObject(const platform::Value& object);
