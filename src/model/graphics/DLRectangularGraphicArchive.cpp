// A rectangular graphic in the document archive, the move of old documents
// to the anchor-based model, its bindable attributes, and what it takes
// over when another graphic's style is copied.

#include "model/graphics/DLRectangularGraphic.h"

#include "model/document/DLCanvas.h"
#include "expressions/KXValueType.h"
#include "model/graphics/DLGraphicAttribute.h"
#include "platform/KeyedArchiver.h"

using platform::KeyedArchiver;
using platform::KeyedUnarchiver;

// The base class writes its part first, then each member goes out under its own key. These strings
// are the file format: initWithCoder() looks up the same ones and falls back to a default when one
// is absent, so a key renamed only here would quietly reset that value on the next load.
void DLRectangularGraphic::encodeWithCoder(KeyedArchiver& coder) const
{
    DLGraphic::encodeWithCoder(coder);
    // The double itself: a float would come back as 0.850000023842 for a
    // variable's 0.85 and no longer equal the value its provider gives.
    coder.encodeDouble(m_alpha, QStringLiteral("alpha"));
    coder.encodeInteger(m_blendMode, QStringLiteral("blendMode"));
    coder.encodeDouble(m_x, QStringLiteral("x"));
    coder.encodeDouble(m_y, QStringLiteral("y"));
    coder.encodeDouble(m_width, QStringLiteral("width"));
    coder.encodeDouble(m_height, QStringLiteral("height"));
    coder.encodeDouble(m_anchorX, QStringLiteral("anchorX"));
    coder.encodeDouble(m_anchorY, QStringLiteral("anchorY"));
    coder.encodeDouble(m_scaleX, QStringLiteral("scaleX"));
    coder.encodeDouble(m_scaleY, QStringLiteral("scaleY"));
    coder.encodeDouble(m_rotation, QStringLiteral("rotation"));
    coder.encodeBool(m_showTransformsInterface, QStringLiteral("showTransformsInterface"));
    coder.encodeBool(m_isKeepingAnchorAtDefaultPosition, QStringLiteral("isKeepingAnchorAtDefaultPosition"));
    coder.encodeBool(m_flexibleMinX, QStringLiteral("flexibleMinX"));
    coder.encodeBool(m_flexibleMaxX, QStringLiteral("flexibleMaxX"));
    coder.encodeBool(m_flexibleMinY, QStringLiteral("flexibleMinY"));
    coder.encodeBool(m_flexibleMaxY, QStringLiteral("flexibleMaxY"));
    coder.encodeBool(m_flexibleWidth, QStringLiteral("flexibleWidth"));
    coder.encodeBool(m_flexibleHeight, QStringLiteral("flexibleHeight"));
}

// Reads in the order of writing, base class first. The geometry goes straight into the members
// after limiting, while the two interface flags go through their setters.
void DLRectangularGraphic::initWithCoder(KeyedUnarchiver& coder)
{
    DLGraphic::initWithCoder(coder);
    // Presence is checked before decoding so that an absent key yields the caller's default. That
    // matters where the default is not zero or false, such as scale 1, opacity 1 or flexibleMaxX
    // true.
    auto has = [&](const char* key) { return coder.containsValueForKey(QString::fromLatin1(key)); };
    auto number = [&](const char* key, double absent) {
        return has(key) ? coder.decodeDouble(QString::fromLatin1(key)) : absent;
    };
    auto flag = [&](const char* key, bool absent) {
        return has(key) ? coder.decodeBool(QString::fromLatin1(key)) : absent;
    };
    // Decoded values pass the same limits as edited ones: a damaged file
    // must not leave a zero scale (the inverse transforms divide by it), a
    // size below 1, an opacity outside 0…1 or a position that is no number.
    auto limited = [&](const char* key, const char* limitKey, double absent) {
        // Two names are needed because the archive key and the name limitValue() knows can differ:
        // the stored "x" is limited as "displayX". The default passes through the limit too, so a
        // missing width is treated like a stored width of 0.
        return limitValue(number(key, absent), QString::fromLatin1(limitKey));
    };
    // Older files hold a float here; it is read as the number it is.
    m_alpha = limited("alpha", "alpha", 1.0);
    // Narrowed to the 32 bits of the member; a document without the key gets mode 0.
    m_blendMode = qint32(has("blendMode") ? coder.decodeInteger(QStringLiteral("blendMode")) : 0);
    m_x = limited("x", "displayX", 0);
    m_y = limited("y", "displayY", 0);
    m_width = limited("width", "width", 0);
    m_height = limited("height", "height", 0);
    m_anchorX = limited("anchorX", "displayAnchorX", 0);
    m_anchorY = limited("anchorY", "displayAnchorY", 0);
    m_scaleX = limited("scaleX", "displayScaleX", 1);
    m_scaleY = limited("scaleY", "displayScaleY", 1);
    m_rotation = limited("rotation", "displayRotation", 0);
    setShowTransformsInterface(flag("showTransformsInterface", false));
    // A document that lacks the flag is read as one whose anchor still sits at its default place.
    setIsKeepingAnchorAtDefaultPosition(flag("isKeepingAnchorAtDefaultPosition", true));
    // Read with the right and upper margins flexible when absent (a new
    // graphic has the lower one flexible instead).
    m_flexibleMinX = flag("flexibleMinX", false);
    m_flexibleMaxX = flag("flexibleMaxX", true);
    m_flexibleMinY = flag("flexibleMinY", false);
    m_flexibleMaxY = flag("flexibleMaxY", true);
    m_flexibleWidth = flag("flexibleWidth", false);
    m_flexibleHeight = flag("flexibleHeight", false);
    // The geometry above was written without setters, so the drawing rect has to be marked stale
    // by hand, or one computed earlier could still be used.
    m_hasDirtyDrawingRectInCanvasSpace = true;
}

// Up to version 199 the position was held in x and y; afterwards the anchor carries it and x and y
// are only an offset from the anchor. Documents from version 200 on are left as they are, since a
// second pass would move a real offset into the anchor.
void DLRectangularGraphic::migrateFromVersion(qint64 version)
{
    DLGraphic::migrateFromVersion(version);
    if (version > 199)
        return;
    // The anchor must take up x before x is cleared. An anchorX of 10 with x 30 becomes 40 with x
    // 0, so their sum stays 40.
    setAnchorX(anchorX() + x());
    setX(0);
    if (isOnFlippedCanvas()) {
        // On a flipped canvas the anchor goes to the maximum y edge and the shape reaches back
        // from it by its height. With anchorY 10, y 20 and height 50 the anchor becomes 80 and y
        // becomes -50; the sum is still 30.
        setAnchorY(anchorY() + y() + height());
        setY(-height());
    } else {
        setAnchorY(anchorY() + y());
        setY(0);
    }
}

DLGraphicAttributeList DLRectangularGraphic::attributes() const
{
    // Built once, on the first call, and shared by all instances, so nothing in it may depend on a
    // particular graphic.
    static const DLGraphicAttributeList own = [] {
        using A = DLGraphicAttribute;
        auto number = [](const char* name, const char* description) {
            return A::graphicAttributeWithName(QString::fromLatin1(name), QString::fromLatin1(description),
                                               int(KXTypeNumber));
        };
        // Each pair joins a scalar attribute to the template that picks its component from the
        // compound value: in displayFrame, displayAnchorX goes with "%@.x" and displayWidth with
        // "%@.width".
        auto compound = [](const char* name, const char* description, int type, A::PropertyExpressions expressions) {
            return A::graphicAttributeWithName(QString::fromLatin1(name), QString::fromLatin1(description), type,
                                               expressions);
        };
        const QString ax = QStringLiteral("displayAnchorX"), ay = QStringLiteral("displayAnchorY");
        const QString w = QStringLiteral("displayWidth"), h = QStringLiteral("displayHeight");
        const QString px = QStringLiteral("%@.x"), py = QStringLiteral("%@.y");
        const QString pw = QStringLiteral("%@.width"), ph = QStringLiteral("%@.height");
        // The plain "X", "Y" and "Position" are the anchor, while displayX and displayY appear as
        // offsets, in line with the model migrateFromVersion() produces.
        return DLGraphicAttributeList{
            number("alpha", "Opacity"),
            number("displayAnchorX", "X"),
            number("displayAnchorY", "Y"),
            number("displayWidth", "Width"),
            number("displayHeight", "Height"),
            compound("displayFrame", "Position & Size", int(KXTypeRect), {{ax, px}, {ay, py}, {w, pw}, {h, ph}}),
            compound("displayFrameOrigin", "Position", int(KXTypePoint), {{ax, px}, {ay, py}}),
            compound("displayFrameSize", "Size", int(KXTypeSize), {{w, pw}, {h, ph}}),
            compound("position", "Offset", int(KXTypePoint),
                     {{QStringLiteral("displayX"), px}, {QStringLiteral("displayY"), py}}),
            number("displayRotation", "Rotation"),
            number("displayScaleX", "Scale X"),
            number("displayScaleY", "Scale Y"),
            number("displayX", "Offset X"),
            number("displayY", "Offset Y"),
        };
    }();
    // The base class's attributes come first and the own ones are appended to this local list,
    // leaving the shared static list untouched.
    DLGraphicAttributeList list = DLGraphic::attributes();
    list.insert(list.end(), own.begin(), own.end());
    return list;
}

void DLRectangularGraphic::takeStyleFromGraphic(const DLGraphic& source)
{
    DLGraphic::takeStyleFromGraphic(source);
    // The source may be a graphic of another kind; then only what the base class copies is taken
    // over. From a rectangular one this override adds the six resizing flags and leaves position,
    // size, anchor and rotation alone.
    const auto* other = dynamic_cast<const DLRectangularGraphic*>(&source);
    if (!other)
        return;
    setFlexibleMinX(other->flexibleMinX());
    setFlexibleMaxX(other->flexibleMaxX());
    setFlexibleMinY(other->flexibleMinY());
    setFlexibleMaxY(other->flexibleMaxY());
    setFlexibleWidth(other->flexibleWidth());
    setFlexibleHeight(other->flexibleHeight());
}

void DLRectangularGraphic::importToCanvas(const std::shared_ptr<DLCanvas>& canvas,
                                          const std::shared_ptr<DLLibrary>& library,
                                          const std::shared_ptr<DLGroup>& group,
                                          const std::vector<std::pair<QString, QString>>& libraryItemNameChanges)
{
    DLGraphic::importToCanvas(canvas, library, group, libraryItemNameChanges);
    // Set after the base class has done its part of the import, so that the anchor counts as out
    // of date in the new surroundings.
    setHasDirtyAnchor(true);
}
