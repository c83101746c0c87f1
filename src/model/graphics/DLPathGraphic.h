#pragma once
// A rectangular graphic drawn as a styled path: the base of the primitive
// shapes, Bézier graphics and text. It paints its outline with a fill (a
// colour, gradient or image item), a stroke with an optional dash, three
// shadows of the outline, and one text laid out in the shape rect with two
// shadows of its own.
//
// Style values that are library items are held by reference. "None" is the
// null item, never a missing reference: presence is asked with isNull().
// Gradient centres are offsets from the centre of the shape rect; image fills
// are placed by the pattern offset (see the re-anchoring in setFill and
// setFillPatternType, which keeps an image's top edge in place for the user of
// a flipped canvas).
//
// Every setter registers its inverse with the document's undo manager (the
// ones with a coalescing identifier once per undo group and graphic), runs in
// the graphic's change bracket and announces its key and derived keys; limited
// properties pass through their limits or shift their bound expression.
//
// Text is laid out by one engine (textLayout) for the vertical offset, the
// glyph outlines of conversion, the render snapshots and the in-place editor,
// so all of them place the text alike.

#include "model/graphics/DLRectangularGraphic.h"
#include "platform/KeyValue.h"
#include "platform/TextLayout.h"

#include <initializer_list>
#include <iterator>

class DLFont;
class DLLibraryItem;

class DLPathGraphic : public DLRectangularGraphic {
    DL_OBJECT(DLPathGraphic, DLRectangularGraphic)

public:
    DLPathGraphic();
    ~DLPathGraphic() override;

    using ItemPtr = std::shared_ptr<DLLibraryItem>;

    // Applies every default through the setters (style first, then text).
    void initWithCanvas(const std::shared_ptr<DLCanvas>& canvas) override;
    QString defaultName() const override { return QStringLiteral("Path Graphic"); }
    const platform::ClassInfo& rendererClass() const override;

    // ---- style fields
    const ItemPtr& strokeShadow() const { return m_strokeShadow; }
    const ItemPtr& fillOuterShadow() const { return m_fillOuterShadow; }
    const ItemPtr& fillInnerShadow() const { return m_fillInnerShadow; }
    const ItemPtr& strokeColor() const { return m_strokeColor; }
    // The fill (a colour, gradient or image item, or the null item).
    virtual std::shared_ptr<DLLibraryItem> fill() const { return m_fill; }
    double strokeWidth() const { return m_strokeWidth; }
    bool hasStrokePattern() const { return m_hasStrokePattern; }
    quint64 windingRule() const { return m_windingRule; }
    quint64 lineCapStyle() const { return m_lineCapStyle; }
    quint64 lineJoinStyle() const { return m_lineJoinStyle; }
    // As stored (any number); effectiveMiterLimit is what paths use.
    double miterLimit() const { return m_miterLimit; }
    // The miter limit paths and drawing rects use: at least 1, NaN as 10.
    double effectiveMiterLimit() const;
    double fillGradientAngle() const { return m_fillGradientAngle; }
    qint64 fillGradientType() const { return m_fillGradientType; }
    double strokePatternPhase() const { return m_strokePatternPhase; }
    double strokePatternDash() const { return m_strokePatternDash; }
    double strokePatternGap() const { return m_strokePatternGap; }
    double fillGradientStartRadius() const { return m_fillGradientStartRadius; }
    double fillGradientEndRadius() const { return m_fillGradientEndRadius; }
    qint64 fillPatternType() const { return m_fillPatternType; }
    platform::Point fillGradientStartCenter() const { return m_fillGradientStartCenter; }
    platform::Point fillGradientEndCenter() const { return m_fillGradientEndCenter; }
    platform::Point fillPatternOffset() const { return m_fillPatternOffset; }
    double fillPatternOffsetX() const { return m_fillPatternOffset.x; }
    double fillPatternOffsetY() const { return m_fillPatternOffset.y; }

    // ---- style setters
    void setFill(const ItemPtr& fill);
    void setFillGradientAngle(double degrees);
    void setFillGradientType(qint64 type);
    void setFillGradientStartCenter(platform::Point centre);
    void setFillGradientStartRadius(double radius);
    void setFillGradientEndCenter(platform::Point centre);
    void setFillGradientEndRadius(double radius);
    void setStrokeColor(const ItemPtr& color);
    void setStrokeWidth(double width);
    void setHasStrokePattern(bool dashed);
    void setStrokePatternPhase(double phase);
    void setStrokePatternDash(double dash);
    void setStrokePatternGap(double gap);
    void setLineCapStyle(quint64 style);
    void setLineJoinStyle(quint64 style);
    void setWindingRule(quint64 rule);
    void setMiterLimit(double limit);
    void setFillOuterShadow(const ItemPtr& shadow);
    void setFillInnerShadow(const ItemPtr& shadow);
    void setStrokeShadow(const ItemPtr& shadow);
    void setFillPatternType(qint64 type);
    void setFillPatternOffset(platform::Point offset);
    void setFillPatternOffsetX(double x);
    void setFillPatternOffsetY(double y);
    // Also keeps an image fill's top edge in place on a flipped canvas.
    void setHeight(double value) override;

    // ---- derived style values
    bool hasFill() const;
    bool hasStroke() const;
    bool hasFillOrStroke() const { return hasFill() || hasStroke(); }
    bool isClipOrHasFillOrStroke() const { return hasFillOrStroke() || isClipOfGroup(); }

    // ---- dynamic geometry in generated code (DLGraphicCodeQueries.cpp)
    // A governing frame or group moves it, or a display position is bound.
    bool hasDynamicPosition() const;
    // Its governor may resize it (fully frame-compatible, and governed by a
    // group or stretching with its frame).
    bool isAutoresized() const;
    // Autoresized, or its display width or height is bound.
    bool hasDynamicSize() const;
    bool canHaveShadow() const override;
    bool isFillColor() const;
    bool isFillGradient() const;
    bool isFillPattern() const;
    bool isFillImage() const { return isFillPattern(); }
    bool hasAngleGradientAsFill() const { return isFillGradient() && m_fillGradientType == 0; }
    bool hasRadialGradientAsFill() const { return isFillGradient() && m_fillGradientType == 1; }
    bool hasTwoPointGradientAsFill() const { return isFillGradient() && m_fillGradientType == 2; }
    platform::Point fillGradientStartCenterInShape() const;
    platform::Point fillGradientEndCenterInShape() const;
    virtual bool isGradientBasedOnPathBounds() const { return false; }
    double alignmentBorderWidth() const override;
    // The pattern offset as the fill inspector shows and edits it.
    double displayFillPatternOffsetX() const { return m_fillPatternOffset.x; }
    double displayFillPatternOffsetY() const;
    void setDisplayFillPatternOffsetX(double x) { setFillPatternOffsetX(x); }
    void setDisplayFillPatternOffsetY(double y);
    bool hasSimpleTransparencyOrBlending() const override;
    // Copies miter limit (only when not 10), cap and join (only when not 0)
    // and always the winding rule onto an outline; line width and dash stay.
    void applyLineSettingsToBezierPath(platform::BezierPath& path) const;
    // The graphic is its group's clip (asked of the group's "clip" property).
    bool isClipOfGroup() const;

    // ---- text fields
    const ItemPtr& textOuterShadow() const { return m_textOuterShadow; }
    const ItemPtr& textInnerShadow() const { return m_textInnerShadow; }
    const QString& text() const { return m_text; }
    bool isTextBeingEdited() const { return m_isTextBeingEdited; }
    const std::shared_ptr<DLFont>& font() const { return m_font; }
    double fontSize() const { return m_fontSize; }
    const ItemPtr& fontColor() const { return m_fontColor; }
    quint64 horizontalAlignment() const { return m_horizontalAlignment; }
    qint64 verticalAlignment() const { return m_verticalAlignment; }
    double textInsetVertical() const { return m_textInsetVertical; }
    double textInsetHorizontal() const { return m_textInsetHorizontal; }

    // ---- text setters
    void setText(const QString& text);
    void setFont(const std::shared_ptr<DLFont>& font);
    void setFontSize(double size);
    void setFontColor(const ItemPtr& color);
    void setTextOuterShadow(const ItemPtr& shadow);
    void setTextInnerShadow(const ItemPtr& shadow);
    void setTextInsetVertical(double inset);
    void setTextInsetHorizontal(double inset);
    void setHorizontalAlignment(quint64 alignment);
    void setVerticalAlignment(qint64 alignment);
    // No undo: the canvas view's editor opens and closes.
    void setIsTextBeingEdited(bool editing);
    bool isAlignedToLeft() const { return m_horizontalAlignment == 0; }
    bool isAlignedToRight() const { return m_horizontalAlignment == 1; }
    bool isAlignedToCenter() const { return m_horizontalAlignment == 2; }
    // Each sets its alignment whatever flag it is given (radio buttons).
    void setIsAlignedToLeft(bool) { setHorizontalAlignment(0); }
    void setIsAlignedToRight(bool) { setHorizontalAlignment(1); }
    void setIsAlignedToCenter(bool) { setHorizontalAlignment(2); }

    // ---- text queries
    // NO for the polygon, star and Bézier classes.
    virtual bool supportsText() const { return true; }
    // A non-empty text, or a text bound to a variable.
    virtual bool hasTextContent() const;
    bool showBoundsWhenIsBeingModified() const override { return hasTextContent() && !hasStroke() && !hasFill(); }
    // The shape rect inset by the text insets; never narrower or lower than 0.
    platform::Rect textRect() const;
    // The text with its font, colour and paragraph style over its whole length.
    platform::AttributedString attributedString() const;
    // The text laid out as every consumer shows it: wrapped to the text
    // rect's width, top-left corner at the layout origin, y down.
    platform::TextLayout textLayout() const;
    // Points the laid-out text moves down from the top of the text rect; the
    // second takes the text's layout from a caller that holds one already.
    double verticalAlignmentOffset() const;
    double verticalAlignmentOffset(const platform::TextLayout& layout) const;
    // The glyph outlines in group space; none for an empty text.
    std::optional<platform::BezierPath> textBezierPathForConversion() const;

    // ---- gradient handles: centre handles for radial and two-point
    // gradients, radius circles for radial ones, offered while the fill box
    // of the inspector is shown. (DLPathGraphicHandles.cpp)
    virtual bool includeGradientGizmosInHitTesting() const;
    // Exact handle classes, by start or end.
    static bool isStartCenterGizmo(const DLGizmo* gizmo);
    static bool isEndCenterGizmo(const DLGizmo* gizmo);
    static bool isStartRadiusGizmo(const DLGizmo* gizmo);
    static bool isEndRadiusGizmo(const DLGizmo* gizmo);
    static bool isGradientGizmo(const DLGizmo* gizmo);
    // Radius circles first (unless a modifier key is held), then the
    // centres, then the rectangular graphic's handles.
    std::shared_ptr<DLGizmo> gizmoAtPoint(const platform::Point& point,
                                          const DLModelViewTransformer& transformer) override;
    void drawSpecialInterfaceWithTransformer(const DLModelViewTransformer& transformer) override;
    void drawGradientInterfaceWithRadii(bool radii, const DLModelViewTransformer& transformer);
    platform::Point modificationStartViewPointForGizmo(const std::shared_ptr<DLGizmo>& gizmo,
                                                       const platform::Point& point,
                                                       const DLModelViewTransformer& transformer) override;
    // The rectangular graphic's context plus the gradient snapshot.
    platform::ValueDictionary beginModificationAtPoint(const platform::Point& point, bool onlyAllowMoving,
                                                       const DLModelViewTransformer& transformer) override;
    void moveSpecialGizmo(const std::shared_ptr<DLGizmo>& gizmo, const platform::Point& point,
                          const platform::ValueDictionary& context,
                          const DLModelViewTransformer& transformer) override;
    // A centre snaps to the canvas rect's corners, side middles and centre
    // and to the guides; a radius becomes the distance to its centre.
    void moveGradientGizmo(const std::shared_ptr<DLGizmo>& gizmo, const platform::Point& point,
                           const platform::ValueDictionary& context, const DLModelViewTransformer& transformer);
    // "startCenter", "endCenter", "startRadius", "endRadius" as stored.
    platform::ValueDictionary radialGradientInfo() const;
    // Also the gradient snapshot and the transforms.
    platform::ValueDictionary autoresizingContext() const override;
    // The gradient geometry follows a size change given a context that
    // recorded the start rect.
    using DLRectangularGraphic::setX;
    void setX(double x, double y, double width, double height, qint64 anchor,
              const platform::ValueDictionary& context) override;
    // Two-point gradients scale their centres per axis; the others scale
    // centres and radii by the ratio of the diagonals. An axis (or diagonal)
    // of no extent in the old rect leaves its values unscaled.
    void resizeRadialGradientWithOldRect(const platform::Rect& oldRect, const platform::Rect& newRect,
                                         const platform::ValueDictionary& context);

    // ---- outlines, drawing rect, hit tests and conversion paths
    // (DLPathGraphicBoundary.cpp)
    // The outline and the area its stroke covers (1 point wider than the
    // stroke, dash ignored), both in canvas space and rebuilt together.
    void calculateBoundaries() override;
    const platform::BezierPath& boundaryOfStrokeInCanvasSpace();
    // The drawing rect grown by half the stroke width, and by the miter for
    // miter joins (with or without a stroke).
    platform::Rect calculateDrawingRectForStrokeInCanvasSpace() const;
    // With the stroke and the outer shadows of fill, text and stroke.
    platform::Rect calculateDrawingRectInCanvasSpace() const override;
    // The outline, else the stroke area (not in outlines-only drawing).
    bool boundaryContainsPoint(const platform::Point& point, const DLModelViewTransformer& transformer) override;
    bool intersectsWithBezierPath(const platform::BezierPath& path, const DLModelViewTransformer& transformer) override;
    // The outline in group space with line width strokeWidth.
    std::optional<platform::BezierPath> bezierPathForConversion() const;
    // The area of the stroke in group space, dashed when the stroke is.
    std::optional<platform::BezierPath> strokeBezierPathForConversion() const;
    // ---- end of handles and outlines

    // ---- style transfer, mirroring, library usage, attributes
    DLGraphicAttributeList attributes() const override;
    std::vector<std::pair<QString, DLLimitPtr>> propertyLimits() const override;
    QStringList styleProperties() const override;
    QStringList inspectorProtocols() const override;
    void takeStyleFromGraphic(const DLGraphic& source) override;
    void flipVertical(bool vertical, bool horizontal) override;
    DLLibraryItemSet usedLibraryItems() override;
    void replaceLibraryItem(const std::shared_ptr<DLLibraryItem>& item,
                            const std::shared_ptr<DLLibraryItem>& replacement) override;
    void importToCanvas(const std::shared_ptr<DLCanvas>& canvas, const std::shared_ptr<DLLibrary>& library,
                        const std::shared_ptr<DLGroup>& group,
                        const std::vector<std::pair<QString, QString>>& libraryItemNameChanges) override;
    // The eight item attributes, in the order every operation walks them.
    static const QStringList& itemAttributeNames();

    // ---- archive
    void encodeWithCoder(platform::KeyedArchiver& coder) const override;
    void initWithCoder(platform::KeyedUnarchiver& coder) override;
    // Documents of version 31999 and older: the iOS bold system font becomes
    // the semibold one.
    void migrateFromVersion(qint64 version) override;

protected:
    // One style store: undo (coalesced under the identifier when given), the
    // change bracket, and the key and derived keys announced around the store.
    template <class Field, class Setter>
    void changeStyleValue(Field& field, Field value, Setter setter, const char* key, const QString& actionName,
                          const QString& coalescingIdentifier, std::initializer_list<const char*> derivedKeys = {});
    // A store of a limited number: the value passes through the property's
    // limit, or shifts the property's bound expression.
    void changeLimitedValue(double& field, double value, void (DLPathGraphic::*setter)(double), const char* key,
                            const QString& actionName, const QString& coalescingIdentifier);
    // The fallback of an item attribute whose item leaves the library: the
    // alert colour for colour attributes, the null item for shadows.
    ItemPtr fallbackForItemAttribute(const QString& attribute) const;

private:
    // Undo registration off on the document's undo manager for the call.
    void withoutUndo(const std::function<void()>& change);
    // The re-anchoring of the pattern offset when the fill becomes `fill`.
    void reanchorPatternOffsetForFill(const ItemPtr& fill);
    double canvasHeight() const;
    // The height of the fill's image (0 when the fill is no image).
    double fillImageHeight() const;
    // The layout width of the text rect: 0 wraps as narrowly as possible.
    double textLayoutWidth() const;

    // Declared order of the style and text fields.
    ItemPtr m_strokeShadow;
    ItemPtr m_fillOuterShadow;
    ItemPtr m_fillInnerShadow;
    ItemPtr m_textOuterShadow;
    ItemPtr m_textInnerShadow;
    ItemPtr m_strokeColor;
    ItemPtr m_fill;
    QString m_text;
    bool m_isTextBeingEdited = false;
    std::shared_ptr<DLFont> m_font;
    double m_fontSize = 12;
    ItemPtr m_fontColor;
    double m_strokeWidth = 1;
    bool m_hasStrokePattern = false;
    quint64 m_windingRule = 0;
    quint64 m_lineCapStyle = 0;
    quint64 m_lineJoinStyle = 0;
    double m_miterLimit = 10;
    double m_fillGradientAngle = -90;
    qint64 m_fillGradientType = 0;
    double m_strokePatternPhase = 0;
    double m_strokePatternDash = 2;
    double m_strokePatternGap = 2;
    double m_fillGradientStartRadius = 10;
    double m_fillGradientEndRadius = 30;
    qint64 m_fillPatternType = 1;
    quint64 m_horizontalAlignment = 2;
    qint64 m_verticalAlignment = 0;
    platform::Point m_fillGradientStartCenter{5, 5};
    platform::Point m_fillGradientEndCenter{-5, -5};
    platform::Point m_fillPatternOffset{0, 0};
    double m_textInsetVertical = 0;
    double m_textInsetHorizontal = 0;
    platform::BezierPath m_boundaryOfStrokeInCanvasSpace;
};

using DLPathGraphicPtr = std::shared_ptr<DLPathGraphic>;

template <class Field, class Setter>
void DLPathGraphic::changeStyleValue(Field& field, Field value, Setter setter, const char* key,
                                     const QString& actionName, const QString& coalescingIdentifier,
                                     std::initializer_list<const char*> derivedKeys)
{
    platform::KeyValueChangeScope notice(this, QString::fromLatin1(key));
    registerUndo(
        actionName, [setter, old = field](DLGraphic& g) { (static_cast<DLPathGraphic&>(g).*setter)(old); },
        coalescingIdentifier);
    willChange();
    for (const char* derived : derivedKeys)
        willChangeValueForKey(QString::fromLatin1(derived));
    field = std::move(value);
    for (auto it = std::rbegin(derivedKeys); it != std::rend(derivedKeys); ++it)
        didChangeValueForKey(QString::fromLatin1(*it));
    didChange();
}
