#pragma once
// The visitors of the procedural generator family, one per model class the
// drawing-API targets draw. Each writes the statements and declarations of
// its kind of object through the generator's hooks; the target families
// derive their visitors of the same kind from these.

#include "codegen/DLCodeVisitor.h"

#include "codegen/DLCodeProceduralLibraryVisitors.h"
#include "codegen/DLCodeProceduralVariable.h"
#include "model/graphics/DLDrawingPlan.h"

#include "platform/BezierPath.h"
#include "platform/Geometry.h"

#include <QSet>
#include <QString>

#include <memory>
#include <utility>
#include <vector>

class DLCodeProcedural;
class DLGraphic;
class DLPathGraphic;
class DLValueProvider;

// Graphics. Every operation takes the graphic and the generator; what is
// target syntax comes from the generator's builders or from the target's
// visitor of the object (the generator's codeGenClassOfObject), so a call
// made on a procedural class directly still reaches the target's syntax.
// Drawing statements are whole lines at the generator's indentation.
class DLCodeProcedural_Graphic : public DLCodeVisitor {
    DL_OBJECT(DLCodeProcedural_Graphic, DLCodeVisitor)

public:
    // The suffixes the visitor derives identifiers with (none here).
    QSet<QString> allIdentifierSuffixes() const override { return {}; }
    // "!Drawing code for graphic not yet implemented!" here: a target draws.
    virtual QString drawingOfGraphic(const std::shared_ptr<DLGraphic>& graphic, DLCodeProcedural& code);
    // Nothing here; the frame and group visitors declare their rectangles.
    virtual QString declarationOfFrame(const std::shared_ptr<DLGraphic>& frame, DLCodeProcedural& code);
    // "!DrawingDeclarationsCodeGenError!" here: a target declares.
    virtual QString declarationsOfGraphic(const std::shared_ptr<DLGraphic>& graphic, DLCodeProcedural& code);

    // ---- bound values
    // The provider's expression translated for one of its free variables
    // (a binding that names none goes through the family's variable
    // visitor). A sum or difference is parenthesised unless it adds or
    // subtracts a number below 1e-7, which is then dropped.
    virtual QString usageExpressionForValueProvider(const DLValueProvider& provider, const DLGraphic& graphic,
                                                    DLCodeProcedural& code);
    // The above for the provider bound to the property.
    QString usageExpressionForVariableProperty(const QString& property, const DLGraphic& graphic,
                                               DLCodeProcedural& code);
    static bool isPropertyBound(const DLGraphic& graphic, const QString& property);
    // The library variable an item attribute (fill, stroke, text colour, a
    // shadow) is bound to, as the item visitors take it. A binding to a
    // larger expression answers none: when it made the attribute's item (an
    // item of no library), its translation is recorded as that item's usage.
    static const DLVariable* itemVariableForProperty(const DLGraphic& graphic, const QString& property,
                                                     DLCodeProcedural& code);

    // ---- what the group walk asks of every child (markers here)
    virtual QString beginTransformOfGraphic(const std::shared_ptr<DLGraphic>& graphic, DLCodeProcedural& code);
    virtual QString endTransformInCode(DLCodeProcedural& code);
    virtual QString beginTransparencyLayerOfGraphic(const std::shared_ptr<DLGraphic>& graphic,
                                                    DLCodeProcedural& code);
    virtual QString endTransparencyLayerOfGraphic(const std::shared_ptr<DLGraphic>& graphic,
                                                  DLCodeProcedural& code);
    // Whether the graphic's layer opens before its transform, so that the
    // transform applies inside the layer (a layer drawn back in the space
    // around the graphic). No here: the transform comes first.
    virtual bool opensLayerBeforeTransformOfGraphic(const std::shared_ptr<DLGraphic>& graphic,
                                                    DLCodeProcedural& code);
    // The statements clipping to the graphic's outline (a group's clip);
    // "!ClipCodeGenError!" here, the path visitors give the outline.
    virtual QString clipOfGraphic(const std::shared_ptr<DLGraphic>& graphic, DLCodeProcedural& code);

    // "%@%@\n" of the indentation and the line; nothing for an empty line.
    static QString line(const QString& text, const DLCodeProcedural& code);
};

// Graphics with a shape rectangle, anchor, rotation, scale, alpha and blend
// mode: their frame rectangle (resized when a frame governs them), its named
// declaration, the transform into their own space and their layer.
class DLCodeProcedural_RectangularGraphic : public DLCodeProcedural_Graphic {
    DL_OBJECT(DLCodeProcedural_RectangularGraphic, DLCodeProcedural_Graphic)

public:
    // {"Rect"}.
    QSet<QString> allIdentifierSuffixes() const override;
    // The rectangle of the graphic's frame in the outermost untransformed
    // space: bound position, anchor and size where bound, resized in its frame
    // at full compatibility (a group also at anchor-only compatibility).
    virtual QString frameRectOfGraphic(const std::shared_ptr<DLGraphic>& graphic, DLCodeProcedural& code);
    // "<identifier>Rect" declared with the target's frame rectangle.
    virtual QString rectDeclarationOfGraphic(const std::shared_ptr<DLGraphic>& graphic, DLCodeProcedural& code);
    virtual bool hasGraphicFrameRectDeclared(const std::shared_ptr<DLGraphic>& graphic, DLCodeProcedural& code);
    // Size and anchor bound without offset to one rectangle variable, and the
    // default origin.
    virtual bool rectOfGraphicIsConnectedToSingleVariableWithoutOffset(const std::shared_ptr<DLGraphic>& graphic,
                                                                       DLCodeProcedural& code);
    // The declared rectangle, the rectangle variable, else the frame rectangle.
    virtual QString usageExpressionForFrameRectOfGraphic(const std::shared_ptr<DLGraphic>& graphic,
                                                         DLCodeProcedural& code);
    // Degrees, negated on a flipped generator.
    virtual QString usageExpressionForRotationOfGraphic(const std::shared_ptr<DLGraphic>& graphic,
                                                        DLCodeProcedural& code);
    virtual QString usageExpressionForScaleXOfGraphic(const std::shared_ptr<DLGraphic>& graphic,
                                                      DLCodeProcedural& code);
    virtual QString usageExpressionForScaleYOfGraphic(const std::shared_ptr<DLGraphic>& graphic,
                                                      DLCodeProcedural& code);
    // The anchor; an anchor-only graphic in a frame follows the frame by
    // its springs (a plain group of fixed size keeps its distance to the
    // minimum edge).
    virtual QString usageExpressionForAnchorXOfGraphic(const std::shared_ptr<DLGraphic>& graphic,
                                                       DLCodeProcedural& code);
    virtual QString usageExpressionForAnchorYOfGraphic(const std::shared_ptr<DLGraphic>& graphic,
                                                       DLCodeProcedural& code);
    virtual QString usageExpressionForAlphaOfGraphic(const std::shared_ptr<DLGraphic>& graphic,
                                                     DLCodeProcedural& code);
    // One of the 28 blend-mode constant names, by the graphic's blend mode
    // ("!BlendModeCodeGenError!" outside 0 to 27).
    virtual QString usageExpressionForBlendModeOfGraphic(const std::shared_ptr<DLGraphic>& graphic,
                                                         DLCodeProcedural& code);
    static QString blendModeName(qint64 blendMode);
    // The rectangle's declaration line when the drawing asked for it, else "".
    QString declarationsOfGraphic(const std::shared_ptr<DLGraphic>& graphic, DLCodeProcedural& code) override;
    // "CODEGEN ERROR" here.
    virtual QString declareAffineTransformForGraphic(const std::shared_ptr<DLGraphic>& graphic,
                                                     DLCodeProcedural& code);
    // Which of the three steps into the graphic's own space apply
    // (DLTransformStepsOf). The context transform and the targets'
    // affine-transform objects ask the same.
    using TransformSteps = DLTransformSteps;
    static TransformSteps transformStepsOfGraphic(const DLGraphic& graphic);
    // The save line, then translation, rotation and scale where they are not
    // the identity (or bound), then an empty line.
    QString beginTransformOfGraphic(const std::shared_ptr<DLGraphic>& graphic, DLCodeProcedural& code) override;
    // An empty line, then the restore line.
    QString endTransformInCode(DLCodeProcedural& code) override;
    // "!CODEGEN ERROR!" lines: targets that draw into layers replace both.
    QString beginTransparencyLayerOfGraphic(const std::shared_ptr<DLGraphic>& graphic,
                                            DLCodeProcedural& code) override;
    QString endTransparencyLayerOfGraphic(const std::shared_ptr<DLGraphic>& graphic, DLCodeProcedural& code) override;

protected:
    // The frame or group's rectangle variable, named by its identifier.
    static QString declarationOfFrameRect(const std::shared_ptr<DLGraphic>& frame, DLCodeProcedural& code);
    // The target's rectangular visitor of the graphic, else this one.
    DLCodeProcedural_RectangularGraphic& targetVisitor(const DLGraphic& graphic, DLCodeProcedural& code);
};

// Every graphic with an outline and a style (shapes, Bézier graphics,
// text): its style values as expressions, the fills whose geometry depends
// on the graphic (two-point and radial gradients, a single image), its
// declarations, and its outline written as a path variable point by point,
// each point following its bound values or its resizing frame. What is
// target syntax (the statements of a fill, the path calls) is asked of the
// graphic's own visitor (error markers here).
class DLCodeProcedural_PathGraphic : public DLCodeProcedural_RectangularGraphic {
    DL_OBJECT(DLCodeProcedural_PathGraphic, DLCodeProcedural_RectangularGraphic)

public:
    QSet<QString> allIdentifierSuffixes() const override;

    // ---- style values: the bound expression, else the number (prettyFloat2)
    virtual QString usageExpressionForStrokeWidthOfGraphic(const std::shared_ptr<DLGraphic>& graphic,
                                                           DLCodeProcedural& code);
    virtual QString usageExpressionForFontSizeOfGraphic(const std::shared_ptr<DLGraphic>& graphic,
                                                        DLCodeProcedural& code);
    virtual QString usageExpressionForStrokePatternPhaseOfGraphic(const std::shared_ptr<DLGraphic>& graphic,
                                                                  DLCodeProcedural& code);
    virtual QString usageExpressionForStrokePatternDashOfGraphic(const std::shared_ptr<DLGraphic>& graphic,
                                                                 DLCodeProcedural& code);
    virtual QString usageExpressionForStrokePatternGapOfGraphic(const std::shared_ptr<DLGraphic>& graphic,
                                                                DLCodeProcedural& code);
    // The bound text; "textContent" (a variable the target declares) for
    // text not aligned to the top; else the target's literal of the text.
    virtual QString usageExpressionForTextOfGraphic(const std::shared_ptr<DLGraphic>& graphic,
                                                    DLCodeProcedural& code);
    // The font's visitor's expression at the graphic's font-size expression.
    virtual QString usageExpressionForFontOfGraphic(const std::shared_ptr<DLGraphic>& graphic,
                                                    DLCodeProcedural& code);
    // The rectangle's declaration, then the outline's unless the graphic
    // has neither fill nor stroke.
    QString declarationsOfGraphic(const std::shared_ptr<DLGraphic>& graphic, DLCodeProcedural& code) override;

    // ---- fills whose geometry depends on the graphic: numbers when nothing
    // moves the graphic, else expressions over its rectangle (or its
    // outline's bounds, declared as "<identifier>Bounds").
    virtual QString drawingCodeForTwoPointGradientOfGraphic(const std::shared_ptr<DLGraphic>& graphic,
                                                            DLCodeProcedural& code);
    // Radii scale by "<identifier>ResizeRatio", the smaller of the width
    // and height ratios, so circles stay circles.
    virtual QString drawingCodeForRadialGradientOfGraphic(const std::shared_ptr<DLGraphic>& graphic,
                                                          DLCodeProcedural& code);
    // The image drawn once, clipped to the outline, at its pattern offset
    // snapped to whole points.
    virtual QString drawingCodeForSingleImageOfGraphic(const std::shared_ptr<DLGraphic>& graphic,
                                                       DLCodeProcedural& code);
    // Whether something moves the fill's geometry at drawing time: a frame
    // around the graphic, or its bound place or (unless placeOnly) size.
    static bool hasDynamicFillGeometry(const DLPathGraphic& graphic, bool placeOnly, DLCodeProcedural& code);

    // ---- target statements (markers here)
    virtual QString drawingCodeForTwoPointGradientStartCenter(const QString& startCenter, const QString& endCenter,
                                                              const QString& fill,
                                                              const std::shared_ptr<DLGraphic>& graphic,
                                                              DLCodeProcedural& code);
    virtual QString drawingCodeForRadialGradientStartCenter(const QString& startCenter, const QString& startRadius,
                                                            const QString& endCenter, const QString& endRadius,
                                                            const QString& fill,
                                                            const std::shared_ptr<DLGraphic>& graphic,
                                                            DLCodeProcedural& code);
    virtual QString drawingCodeForAngleGradientOfGraphic(const std::shared_ptr<DLGraphic>& graphic,
                                                         DLCodeProcedural& code);
    // An image fill repeated as a pattern fixed to the shape, or to the
    // background (markers here).
    virtual QString drawingCodeForImageFillOfGraphicFixedToShape(const std::shared_ptr<DLGraphic>& graphic,
                                                                 DLCodeProcedural& code);
    virtual QString drawingCodeForImageFillOfGraphicFixedToBackground(const std::shared_ptr<DLGraphic>& graphic,
                                                                      DLCodeProcedural& code);
    QString drawingOfGraphic(const std::shared_ptr<DLGraphic>& graphic, DLCodeProcedural& code) override;
    QString clipOfGraphic(const std::shared_ptr<DLGraphic>& graphic, DLCodeProcedural& code) override;
    virtual QString bezierPathDeclarationOfGraphic(const std::shared_ptr<DLGraphic>& graphic, DLCodeProcedural& code);
    virtual QString sanitizedStringOfText(const QString& text, DLCodeProcedural& code);

    // ---- the outline
    // Lines declaring "<identifier>Path" and building it element by element
    // from the path (in the graphic's shape space): a final move writes
    // nothing; points take the bindings of the Bézier point they stand for.
    virtual QString declarationOfBezierPathForBezierPath(const platform::BezierPath& path,
                                                         const std::shared_ptr<DLGraphic>& graphic,
                                                         DLCodeProcedural& code);
    virtual QString declarationOfBezierPathVariableWithIdentifier(const QString& identifier, DLCodeProcedural& code);
    virtual QString expressionMoveToPoint(const QString& point, const QString& identifier, DLCodeProcedural& code);
    virtual QString expressionLineToPoint(const QString& point, const QString& identifier, DLCodeProcedural& code);
    virtual QString expressionCurveToPoint(const QString& point, const QString& controlPoint1,
                                           const QString& controlPoint2, const QString& identifier,
                                           DLCodeProcedural& code);
    virtual QString expressionClosePathIdentifier(const QString& identifier, DLCodeProcedural& code);
    // One point of the outline: resized in its frame at full frame
    // compatibility; else the number, or the bound expression plus the
    // point's offset from it; a point bound whole to one point variable is
    // that variable.
    virtual QString pointExpressionForPoint(platform::Point point, const DLValueProvider* providerX,
                                            const DLValueProvider* providerY, qint64 index, qint64 contourIndex,
                                            const std::shared_ptr<DLGraphic>& graphic, DLCodeProcedural& code);
    // Alignment 1 keeps the distance to the new frame's minimum edge, 0 to
    // its maximum edge, anything else the relative position. The old frame
    // is a number rectangle, the new one an expression.
    virtual QString autoresizingXExpressionForPoint(platform::Point point, const platform::Rect& oldFrameRect,
                                                    const QString& newFrameRect, qint64 xAlignment,
                                                    DLCodeProcedural& code);
    virtual QString autoresizingYExpressionForPoint(platform::Point point, const platform::Rect& oldFrameRect,
                                                    const QString& newFrameRect, qint64 yAlignment,
                                                    DLCodeProcedural& code);
    QString autoresizingPointExpressionForPoint(platform::Point point, const platform::Rect& oldFrameRect,
                                                const QString& newFrameRect, qint64 xAlignment, qint64 yAlignment,
                                                DLCodeProcedural& code);
    // How a point of the outline follows a frame, and which frame: here the
    // generator's frame of the graphic, relative position on both axes; the
    // Bézier and polygon visitors answer their own.
    virtual qint64 xOriginAwareAlignmentForPointAtIndex(qint64 index, qint64 contourIndex,
                                                        const std::shared_ptr<DLGraphic>& graphic,
                                                        DLCodeProcedural& code);
    virtual qint64 yOriginAwareAlignmentForPointAtIndex(qint64 index, qint64 contourIndex,
                                                        const std::shared_ptr<DLGraphic>& graphic,
                                                        DLCodeProcedural& code);
    virtual std::shared_ptr<DLGraphic> frameForPointAtIndex(qint64 index, qint64 contourIndex,
                                                            const std::shared_ptr<DLGraphic>& graphic,
                                                            DLCodeProcedural& code);

protected:
    // The target's path-graphic visitor of the graphic, else this one.
    DLCodeProcedural_PathGraphic& pathVisitor(const DLGraphic& graphic, DLCodeProcedural& code);
};

// Rounded rectangles (and plain rectangles): the corner radius.
class DLCodeProcedural_RoundedRectangle : public DLCodeProcedural_PathGraphic {
    DL_OBJECT(DLCodeProcedural_RoundedRectangle, DLCodeProcedural_PathGraphic)

public:
    // {"Rect", "InnerRect"}.
    QSet<QString> allIdentifierSuffixes() const override;
    QString bezierPathDeclarationOfGraphic(const std::shared_ptr<DLGraphic>& graphic, DLCodeProcedural& code) override;
    // The bound "cornerRadius", else the clamped radius.
    virtual QString usageExpressionForCornerRadiusOfGraphic(const std::shared_ptr<DLGraphic>& graphic,
                                                            DLCodeProcedural& code);
};
DL_DECLARE_CODE_VISITOR(DLCodeProcedural_Rectangle, DLCodeProcedural_RoundedRectangle)

// Ovals: their start and end angles in degrees, negated on a flipped generator.
class DLCodeProcedural_Oval : public DLCodeProcedural_PathGraphic {
    DL_OBJECT(DLCodeProcedural_Oval, DLCodeProcedural_PathGraphic)

public:
    // {"Rect", "Transform"}.
    QSet<QString> allIdentifierSuffixes() const override;
    QString bezierPathDeclarationOfGraphic(const std::shared_ptr<DLGraphic>& graphic, DLCodeProcedural& code) override;
    virtual QString usageExpressionForStartAngleOfGraphic(const std::shared_ptr<DLGraphic>& graphic,
                                                          DLCodeProcedural& code);
    virtual QString usageExpressionForEndAngleOfGraphic(const std::shared_ptr<DLGraphic>& graphic,
                                                        DLCodeProcedural& code);
};

// Polygons (and stars): every point follows the polygon's own alignment in
// the generator's frame of the polygon.
class DLCodeProcedural_Polygon : public DLCodeProcedural_PathGraphic {
    DL_OBJECT(DLCodeProcedural_Polygon, DLCodeProcedural_PathGraphic)

public:
    QString bezierPathDeclarationOfGraphic(const std::shared_ptr<DLGraphic>& graphic, DLCodeProcedural& code) override;
    qint64 xOriginAwareAlignmentForPointAtIndex(qint64 index, qint64 contourIndex,
                                                const std::shared_ptr<DLGraphic>& graphic,
                                                DLCodeProcedural& code) override;
    qint64 yOriginAwareAlignmentForPointAtIndex(qint64 index, qint64 contourIndex,
                                                const std::shared_ptr<DLGraphic>& graphic,
                                                DLCodeProcedural& code) override;
};
DL_DECLARE_CODE_VISITOR(DLCodeProcedural_Star, DLCodeProcedural_Polygon)

// Bézier graphics: each point follows its own alignment and the first of
// its group's frames (those the generator kept) that contains it.
class DLCodeProcedural_Bezier : public DLCodeProcedural_PathGraphic {
    DL_OBJECT(DLCodeProcedural_Bezier, DLCodeProcedural_PathGraphic)

public:
    QString bezierPathDeclarationOfGraphic(const std::shared_ptr<DLGraphic>& graphic, DLCodeProcedural& code) override;
    qint64 xOriginAwareAlignmentForPointAtIndex(qint64 index, qint64 contourIndex,
                                                const std::shared_ptr<DLGraphic>& graphic,
                                                DLCodeProcedural& code) override;
    qint64 yOriginAwareAlignmentForPointAtIndex(qint64 index, qint64 contourIndex,
                                                const std::shared_ptr<DLGraphic>& graphic,
                                                DLCodeProcedural& code) override;
    std::shared_ptr<DLGraphic> frameForPointAtIndex(qint64 index, qint64 contourIndex,
                                                    const std::shared_ptr<DLGraphic>& graphic,
                                                    DLCodeProcedural& code) override;
};

// A group: its header and braces, the target's prefix and suffix around the
// clip and the content, and the children in order, each in its own
// transform and layer, with consecutive children of the same visibility
// sharing one conditional block.
class DLCodeProcedural_Group : public DLCodeProcedural_RectangularGraphic {
    DL_OBJECT(DLCodeProcedural_Group, DLCodeProcedural_RectangularGraphic)

public:
    QSet<QString> allIdentifierSuffixes() const override { return {}; }
    QString drawingOfGraphic(const std::shared_ptr<DLGraphic>& graphic, DLCodeProcedural& code) override;
    virtual QString drawingOfContentOfGroup(const std::shared_ptr<DLGraphic>& group, DLCodeProcedural& code);
    // Whether two consecutive children can share one visibility block.
    virtual bool hasGraphicSameVisibilityAsGraphic(const DLGraphic* graphic, const DLGraphic* other,
                                                   DLCodeProcedural& code);
    QString declarationOfFrame(const std::shared_ptr<DLGraphic>& frame, DLCodeProcedural& code) override;
    // Markers here: the target saves the state, transforms and clips.
    virtual QString prefixOfGroup(const std::shared_ptr<DLGraphic>& group, DLCodeProcedural& code);
    virtual QString suffixOfGroup(const std::shared_ptr<DLGraphic>& group, DLCodeProcedural& code);
};

// A resizing frame: the springs of the graphics it governs as expressions
// over its rectangle variable, and that variable's declaration.
class DLCodeProcedural_Frame : public DLCodeProcedural_RectangularGraphic {
    DL_OBJECT(DLCodeProcedural_Frame, DLCodeProcedural_RectangularGraphic)

public:
    // One axis: the new minimum margin and inner size from the old margins
    // (minMargin, maxMargin), the inner size and the fractions its edges
    // keep, over the new outer size's expression. Answers false when a
    // proportional rule met a zero size to divide by (its share is then 0).
    virtual bool getExpressionsNewMinMargin(QString* newMinMargin, QString* newInnerDimension, double minMargin,
                                            double maxMargin, double innerSize, const QString& newOuterDimension,
                                            bool flexibleMin, bool flexibleMax, bool flexibleInner,
                                            double minPointFraction, double maxPointFraction, DLCodeProcedural& code);
    // Replaces the graphic's four expressions by those of its place in its
    // resized frame, x and y made absolute.
    virtual void getAutoresizingExpressionsX(QString* x, QString* y, QString* width, QString* height,
                                             const std::shared_ptr<DLGraphic>& graphic, DLCodeProcedural& code);
    QString declarationOfFrame(const std::shared_ptr<DLGraphic>& frame, DLCodeProcedural& code) override;
};
// A symbol: a call of its provider's drawing method (declared by the style
// class with one argument per parameter) in the symbol's rectangle, moved
// by the provider's origin and flipped when the provider's y axis points
// the other way than the canvas's.
class DLCodeProcedural_Symbol : public DLCodeProcedural_RectangularGraphic {
    DL_OBJECT(DLCodeProcedural_Symbol, DLCodeProcedural_RectangularGraphic)

public:
    // A warning comment when the provider is missing.
    QString drawingOfGraphic(const std::shared_ptr<DLGraphic>& graphic, DLCodeProcedural& code) override;
    virtual QString symbolTransformationCodeForSymbol(const std::shared_ptr<DLGraphic>& symbol,
                                                      DLCodeProcedural& code);
    virtual QString codeForCallingSymbol(const std::shared_ptr<DLGraphic>& symbol, DLCodeProcedural& code);
    // The name of the provider's drawing method ("draw" and its identifier
    // capitalised) and the parameter names and argument expressions of the
    // call, in order; false without a provider. Targets that write the call
    // in another syntax build it from these.
    bool callOfSymbol(const std::shared_ptr<DLGraphic>& symbol, DLCodeProcedural& code, QString* method,
                      QStringList* names, QStringList* expressions);
    // The argument of the parameter standing for the object.
    virtual QString expressionForParameter(const platform::ObjectPtr& object, const std::shared_ptr<DLGraphic>& symbol,
                                           DLCodeProcedural& code);
    // "!SymbolClipCodeGenError!": a target clips.
    virtual QString codeForClippingSymbol(const std::shared_ptr<DLGraphic>& symbol, DLCodeProcedural& code);
};

// The procedural family's own visitor of a kind, for the operations that
// no target changes.
template <class Visitor>
Visitor& proceduralVisitor()
{
    return static_cast<Visitor&>(*dlSharedCodeVisitor<Visitor>());
}

// The generator's visitor of the object (codeGenClassOfObject), declared
// here so the templates below need no generator header.
DLCodeVisitor* codeGenVisitorOfObject(const platform::Object& object, DLCodeProcedural& code);

// The object's visitor in the generator's family when it is of kind
// Visitor, else the fallback (by default the procedural visitor of that kind).
//
// Asked several times for every graphic drawn: the answer of the cast for
// each visitor instance is kept per kind. The instances are the registry's
// shared ones, which live for the run, and a family has a few dozen, so the
// short list is read by address instead of casting through the class
// hierarchy each time.
template <class Visitor>
Visitor& visitorOf(const platform::Object& object, DLCodeProcedural& code, Visitor& fallback)
{
    DLCodeVisitor* found = codeGenVisitorOfObject(object, code);
    if (!found)
        return fallback;
    thread_local std::vector<std::pair<const DLCodeVisitor*, Visitor*>> casts;
    for (const auto& [visitor, cast] : casts)
        if (visitor == found)
            return cast ? *cast : fallback;
    Visitor* cast = dynamic_cast<Visitor*>(found);
    casts.emplace_back(found, cast);
    return cast ? *cast : fallback;
}
template <class Visitor>
Visitor& visitorOf(const platform::Object& object, DLCodeProcedural& code)
{
    return visitorOf(object, code, proceduralVisitor<Visitor>());
}

// Alignment 0 and 1 swapped, as a flipped y axis needs; 2 stays.
qint64 DLFlippedAlignment(qint64 alignment);

// The rectangle a graphic stands for as the frame of others, in the space
// they are drawn in: for a resizing frame, its rectangle in its group (with
// the anchors of untransformed groups above it), origin-aware. A frame is
// never drawn through a transform of its own, so an offset of its rectangle
// from its anchor (say, one left at y 0 on a flipped canvas) only moves it;
// a group standing as a frame answers in its own outermost untransformed space.
platform::Rect DLFrameRectForGraphicsOfFrame(DLRectangularGraphic& frame);

// The alignment a Bézier's point follows when its frame resizes, for the
// code generators and the program compiler alike: the effective alignment
// the graphic gives the point in `frame` (the generator's frame for the
// graphic), else the point's own, else 1 across and 0 up (also for a Bézier
// without a path); then y with 0 and 1 exchanged on a flipped canvas, and 1
// in a group frame that does not stretch along the axis.
qint64 DLBezierPointAlignment(qint64 index, qint64 contour, const DLGraphic* graphic,
                              const std::shared_ptr<DLGraphic>& frame, bool horizontal, bool flipped);

// Library items, fonts and the library: DLCodeProceduralLibraryVisitors.h
// and DLCodeProceduralVariable.h.

// Registers every procedural visitor class by name. The generator calls it,
// which also keeps the visitors' files linked into programs that never name
// a visitor class directly.
void registerProceduralCodeVisitors();
