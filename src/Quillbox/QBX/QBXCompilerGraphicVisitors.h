#pragma once
// The compiler's graphic visitors: what every graphic, every rectangular
// graphic and every graphic with an outline compiles to, how a path graphic
// is painted, and the drawing of groups, frames and symbol instances.
//
// A visitor method named here is always sent to the visitor of the graphic
// at hand (QBXCompiler::codeGenClassOfObject), so a subclass's override
// applies wherever the method is used; the helpers graphicVisitor() and
// friends below find that visitor, falling back to the receiver.
//
// Files: QBXCompilerGraphic.cpp (bound attributes), QBXCompilerRectangularGraphic.cpp
// (frame rectangle, anchors, transform), QBXCompilerPathGraphic.cpp (outline
// declaration, point expressions, resizing of one coordinate, Bézier and
// polygon points), QBXCompilerShapes.cpp (ovals and rounded rectangles),
// QBXCompilerFills.cpp (gradient and image fills), QBXCompilerPathPainting.cpp
// (fill, stroke, text, clip), QBXCompilerGroup.cpp, QBXCompilerFrame.cpp,
// QBXCompilerSymbol.cpp.
//
// Notation as in QBXCompilerVisitors.h; {id}Rect is the graphic's identifier
// followed by "Rect".

#include "Quillbox/QBX/QBXCompiler.h"
#include "Quillbox/QBX/QBXCompilerVisitors.h"
#include "model/graphics/DLGraphic.h"

#include "platform/BezierPath.h"
#include "platform/Geometry.h"

#include <QSet>
#include <QString>

#include <cmath>
#include <functional>
#include <memory>
#include <vector>

class DLValueProvider;

class QBXCompiler_Graphic : public QBXCompilerVisitor {
    DL_OBJECT(QBXCompiler_Graphic, QBXCompilerVisitor)

public:
    QSet<QString> allIdentifierSuffixes() const override { return {}; }
    // Warning "Drawing code for graphic not yet implemented": a graphic
    // whose visitor draws nothing of its own.
    QBXBytecodePtr drawingOfGraphic(const std::shared_ptr<DLGraphic>& graphic, QBXCompiler& code) override;
    // What stands before the graphic's drawing; Warning
    // "DrawingDeclarationsCodeGenError" here.
    virtual QBXBytecodePtr declarationsOfGraphic(const std::shared_ptr<DLGraphic>& graphic, QBXCompiler& code);
    // What a group masked by the graphic clips to; Warning "ClipCodeGenError"
    // here (path graphics and frames answer their own).
    virtual QBXBytecodePtr clipOfGraphic(const std::shared_ptr<DLGraphic>& graphic, QBXCompiler& code);

    // ---- bound attributes
    // The provider's expression compiled for one of its free variables; a
    // sum or difference with a literal below 1e-7 as its second operand
    // compiles as its first operand ("v + 0" is v). A provider without an
    // expression gives a Warning.
    virtual QBXBytecodePtr usageExpressionForValueProvider(const DLValueProvider& provider, const DLGraphic& graphic,
                                                           QBXCompiler& code);
    // The above for the provider the graphic keeps for the property.
    QBXBytecodePtr usageExpressionForVariableProperty(const QString& property, const DLGraphic& graphic,
                                                      QBXCompiler& code);
    static bool isPropertyBound(const DLGraphic& graphic, const QString& property);
    // The library variable an item attribute (fill, stroke, text colour, a
    // shadow) is bound to, as the item visitors take it. A binding to a
    // larger expression answers none: when it made the attribute's item (an
    // item of no library), its compiled form is recorded as that item's usage.
    static const DLVariable* itemVariableForProperty(const DLGraphic& graphic, const QString& property,
                                                     QBXCompiler& code);

    // e + c: e itself when c is within 0.001 of 0, Sub(e, −c) when c is
    // negative, else Add(e, c), the constant to 2 places.
    static QBXBytecodePtr expressionPlusConstant(const QBXBytecodePtr& expression, double constant);
};

class QBXCompiler_RectangularGraphic : public QBXCompiler_Graphic {
    DL_OBJECT(QBXCompiler_RectangularGraphic, QBXCompiler_Graphic)

public:
    // {"Rect"}.
    QSet<QString> allIdentifierSuffixes() const override;
    // The rectangle's declaration when the graphic's drawing requested it,
    // else an empty fragment.
    QBXBytecodePtr declarationsOfGraphic(const std::shared_ptr<DLGraphic>& graphic, QBXCompiler& code) override;

    // ---- the frame rectangle
    // MakeRect(x, y, width, height) of the graphic's rectangle in the
    // outermost untransformed space: bound position (or anchor) and size
    // where bound, resized in its frame where the frame visitor gives
    // expressions for it.
    virtual QBXBytecodePtr frameRectOfGraphic(const std::shared_ptr<DLGraphic>& graphic, QBXCompiler& code);
    // Set {id}Rect(frame rectangle).
    virtual QBXBytecodePtr rectDeclarationOfGraphic(const std::shared_ptr<DLGraphic>& graphic, QBXCompiler& code);
    // Id {id}Rect when requested; Id of the one rectangle variable the
    // graphic's size and anchor are bound to without offset; else the frame
    // rectangle inline.
    virtual QBXBytecodePtr usageExpressionForFrameRectOfGraphic(const std::shared_ptr<DLGraphic>& graphic,
                                                                QBXCompiler& code);
    virtual bool rectOfGraphicIsConnectedToSingleVariableWithoutOffset(const std::shared_ptr<DLGraphic>& graphic,
                                                                       QBXCompiler& code);
    // Always false.
    virtual bool hasGraphicFrameRectDeclared(const std::shared_ptr<DLGraphic>& graphic, QBXCompiler& code);
    // The frame visitor's place for a graphic it resizes: replaces the four
    // expressions and answers true. Nothing here (false); the frame visitor
    // overrides it, and frameRectOfGraphic asks the visitor of DLFrame.
    virtual bool getAutoresizingExpressions(QBXBytecodePtr* x, QBXBytecodePtr* y, QBXBytecodePtr* width,
                                            QBXBytecodePtr* height, const std::shared_ptr<DLGraphic>& graphic,
                                            QBXCompiler& code);

    // ---- attributes: the bound expression, else the constant (2 places)
    // Degrees; negated on a flipped canvas (a bound one by UnaryMinus).
    virtual QBXBytecodePtr usageExpressionForRotationOfGraphic(const std::shared_ptr<DLGraphic>& graphic,
                                                               QBXCompiler& code);
    virtual QBXBytecodePtr usageExpressionForScaleXOfGraphic(const std::shared_ptr<DLGraphic>& graphic,
                                                             QBXCompiler& code);
    virtual QBXBytecodePtr usageExpressionForScaleYOfGraphic(const std::shared_ptr<DLGraphic>& graphic,
                                                             QBXCompiler& code);
    // An anchor-only graphic in a frame follows the frame by its springs.
    virtual QBXBytecodePtr usageExpressionForAnchorXOfGraphic(const std::shared_ptr<DLGraphic>& graphic,
                                                              QBXCompiler& code);
    virtual QBXBytecodePtr usageExpressionForAnchorYOfGraphic(const std::shared_ptr<DLGraphic>& graphic,
                                                              QBXCompiler& code);
    virtual QBXBytecodePtr usageExpressionForAlphaOfGraphic(const std::shared_ptr<DLGraphic>& graphic,
                                                            QBXCompiler& code);
    // EnumBlendMode with the graphic's blend mode; never bound.
    virtual QBXBytecodePtr expressionForBlendModeOfGraphic(const std::shared_ptr<DLGraphic>& graphic,
                                                           QBXCompiler& code);

    // ---- the transform into the graphic's own space: translate by the
    // anchor, rotate, scale, each only where it is not the identity or bound
    // Set {id}Transformation(the transform as a value).
    virtual QBXBytecodePtr declareAffineTransformForGraphic(const std::shared_ptr<DLGraphic>& graphic,
                                                            QBXCompiler& code);
    // ContextSave, then the same steps on the context.
    virtual QBXBytecodePtr beginTransformOfGraphic(const std::shared_ptr<DLGraphic>& graphic, QBXCompiler& code);
    // ContextRestore.
    virtual QBXBytecodePtr endTransformInCode(QBXCompiler& code);

protected:
    enum class TransformStep { Translate, Rotate, Scale };
    // The steps the graphic's transform needs, in order.
    std::vector<TransformStep> transformSteps(const DLGraphic& graphic);
};

// Graphics with an outline. The outline is built in the program by the
// shape's visitor (bezierPathDeclarationOfGraphic), stored in {id}Path and
// left on the stack for the drawing; polygons, stars and Bézier graphics
// point by point, each coordinate a constant, a bound expression or the
// resized position in a frame.
class QBXCompiler_PathGraphic : public QBXCompiler_RectangularGraphic {
    DL_OBJECT(QBXCompiler_PathGraphic, QBXCompiler_RectangularGraphic)

public:
    QSet<QString> allIdentifierSuffixes() const override;
    // The rectangle's declaration, then the outline's unless the graphic has
    // neither fill nor stroke.
    QBXBytecodePtr declarationsOfGraphic(const std::shared_ptr<DLGraphic>& graphic, QBXCompiler& code) override;
    // Warning "BezierPathDeclarationCodeGenError" here: every shape answers its own.
    virtual QBXBytecodePtr bezierPathDeclarationOfGraphic(const std::shared_ptr<DLGraphic>& graphic,
                                                          QBXCompiler& code);

    // ---- painting (the outline on top of the stack)
    // Isolation, fill with its shadows, stroke with its settings and shadow,
    // text; each save, layer and scope closed again.
    QBXBytecodePtr drawingOfGraphic(const std::shared_ptr<DLGraphic>& graphic, QBXCompiler& code) override;
    // The outline declared (transformed into the group's space when the
    // graphic has a transform of its own), then ContextClip or
    // ContextClipEvenOdd.
    QBXBytecodePtr clipOfGraphic(const std::shared_ptr<DLGraphic>& graphic, QBXCompiler& code) override;
    // The bound attribute, else the constant (2 places).
    virtual QBXBytecodePtr usageExpressionForStrokeWidthOfGraphic(const std::shared_ptr<DLGraphic>& graphic,
                                                                  QBXCompiler& code);
    virtual QBXBytecodePtr usageExpressionForFontSizeOfGraphic(const std::shared_ptr<DLGraphic>& graphic,
                                                               QBXCompiler& code);
    virtual QBXBytecodePtr usageExpressionForStrokePatternPhaseOfGraphic(const std::shared_ptr<DLGraphic>& graphic,
                                                                         QBXCompiler& code);
    virtual QBXBytecodePtr usageExpressionForStrokePatternDashOfGraphic(const std::shared_ptr<DLGraphic>& graphic,
                                                                        QBXCompiler& code);
    virtual QBXBytecodePtr usageExpressionForStrokePatternGapOfGraphic(const std::shared_ptr<DLGraphic>& graphic,
                                                                       QBXCompiler& code);
    // The bound "text"; Id "textContent" for fixed text that is measured
    // (vertical alignment not 0); else MakeString of the text.
    virtual QBXBytecodePtr usageExpressionForTextOfGraphic(const std::shared_ptr<DLGraphic>& graphic,
                                                           QBXCompiler& code);
    // MakeFont(name, the font-size expression).
    virtual QBXBytecodePtr usageExpressionForFontOfGraphic(const std::shared_ptr<DLGraphic>& graphic,
                                                           QBXCompiler& code);
    // The graphic's text laid out in its (inset) rectangle by its vertical
    // alignment, drawn in the colour that `color` makes (called once per
    // StringDraw). The text's own drawing and its inner shadow share it.
    virtual QBXBytecodePtr textLayoutOfGraphic(const std::shared_ptr<DLGraphic>& graphic,
                                               const std::function<QBXBytecodePtr()>& color, QBXCompiler& code);

    // ---- the outline, point by point
    // Set name(MakePath).
    virtual QBXBytecodePtr declarationOfBezierPathVariableWithIdentifier(const QString& identifier,
                                                                         QBXCompiler& code);
    // The path declared empty as {id}Path and pushed, then one instruction
    // per element (its points origin-aware), each point with the bindings of
    // the Bézier point it stands for; a final move ends the declaration.
    virtual QBXBytecodePtr declarationOfBezierPathForBezierPath(const platform::BezierPath& path,
                                                                const std::shared_ptr<DLGraphic>& graphic,
                                                                QBXCompiler& code);
    // The x and y fragments of one point: resized in its frame at full frame
    // compatibility; PointAccessX/Y of the one point variable both
    // coordinates are bound to without offset; else each coordinate its
    // bound expression plus the point's offset from it, or the constant.
    virtual void getPointExpressionsForPoint(platform::Point point, const DLValueProvider* providerX,
                                             const DLValueProvider* providerY, qint64 index, qint64 contourIndex,
                                             const std::shared_ptr<DLGraphic>& graphic, QBXCompiler& code,
                                             QBXBytecodePtr* resultX, QBXBytecodePtr* resultY);
    // One coordinate of a point in a resized frame: alignment 1 keeps the
    // distance to the minimum edge, 0 to the maximum edge, any other value
    // the relative position. The old frame is constant, the new one an
    // expression. A relative position in a frame without extent on that axis
    // keeps the distance to the minimum edge.
    virtual QBXBytecodePtr autoresizingXExpressionForPoint(platform::Point point, const platform::Rect& oldFrameRect,
                                                           const QBXBytecodePtr& newFrameRect, qint64 xAlignment,
                                                           QBXCompiler& code);
    virtual QBXBytecodePtr autoresizingYExpressionForPoint(platform::Point point, const platform::Rect& oldFrameRect,
                                                           const QBXBytecodePtr& newFrameRect, qint64 yAlignment,
                                                           QBXCompiler& code);
    void getAutoresizingPointExpressionsForPoint(platform::Point point, const platform::Rect& oldFrameRect,
                                                 const QBXBytecodePtr& newFrameRect, qint64 xAlignment,
                                                 qint64 yAlignment, QBXCompiler& code, QBXBytecodePtr* resultX,
                                                 QBXBytecodePtr* resultY);
    // Which frame a point follows and how: here the compiler's frame of the
    // graphic and the relative position; Bézier graphics and polygons
    // answer their own.
    virtual std::shared_ptr<DLGraphic> frameForPointAtIndex(qint64 index, qint64 contourIndex,
                                                            const std::shared_ptr<DLGraphic>& graphic,
                                                            QBXCompiler& code);
    virtual qint64 xOriginAwareAlignmentForPointAtIndex(qint64 index, qint64 contourIndex,
                                                        const std::shared_ptr<DLGraphic>& graphic, QBXCompiler& code);
    virtual qint64 yOriginAwareAlignmentForPointAtIndex(qint64 index, qint64 contourIndex,
                                                        const std::shared_ptr<DLGraphic>& graphic, QBXCompiler& code);

    // ---- gradient and image fills (the outline on top of the stack).
    // Constant numbers when nothing moves the graphic at run time, else
    // expressions over its rectangle ({id}Rect) or its outline's bounds
    // ({id}Bounds).
    virtual QBXBytecodePtr drawingCodeForTwoPointGradientOfGraphic(const std::shared_ptr<DLGraphic>& graphic,
                                                                   QBXCompiler& code);
    // The radii and centre offsets scale by {id}ResizeRatio, the smaller of
    // the two axis ratios.
    virtual QBXBytecodePtr drawingCodeForRadialGradientOfGraphic(const std::shared_ptr<DLGraphic>& graphic,
                                                                 QBXCompiler& code);
    virtual QBXBytecodePtr drawingCodeForAngleGradientOfGraphic(const std::shared_ptr<DLGraphic>& graphic,
                                                                QBXCompiler& code);
    // GradientDrawTwoPoint(fill, start x, start y, end x, end y).
    virtual QBXBytecodePtr drawingCodeForTwoPointGradient(const QBXBytecodePtr& startX, const QBXBytecodePtr& startY,
                                                          const QBXBytecodePtr& endX, const QBXBytecodePtr& endY,
                                                          const QBXBytecodePtr& fill,
                                                          const std::shared_ptr<DLGraphic>& graphic,
                                                          QBXCompiler& code);
    // GradientDrawRadial(fill, start x, start y, start radius, end x, end y, end radius).
    virtual QBXBytecodePtr drawingCodeForRadialGradient(const QBXBytecodePtr& startX, const QBXBytecodePtr& startY,
                                                        const QBXBytecodePtr& startRadius, const QBXBytecodePtr& endX,
                                                        const QBXBytecodePtr& endY, const QBXBytecodePtr& endRadius,
                                                        const QBXBytecodePtr& fill,
                                                        const std::shared_ptr<DLGraphic>& graphic, QBXCompiler& code);
    // The image once at the rectangle's origin plus the pattern offset,
    // clipped to the outline.
    virtual QBXBytecodePtr drawingCodeForSingleImageOfGraphic(const std::shared_ptr<DLGraphic>& graphic,
                                                              QBXCompiler& code);
    // The image tiled from the rectangle's origin plus the pattern offset,
    // clipped to the outline; the fixed-to-background fill draws the same.
    virtual QBXBytecodePtr drawingCodeForImageFillOfGraphicFixedToShape(const std::shared_ptr<DLGraphic>& graphic,
                                                                        QBXCompiler& code);
    virtual QBXBytecodePtr drawingCodeForImageFillOfGraphicFixedToBackground(
        const std::shared_ptr<DLGraphic>& graphic, QBXCompiler& code);
};

// Ovals and arcs: one instruction from the rectangle.
class QBXCompiler_Oval : public QBXCompiler_PathGraphic {
    DL_OBJECT(QBXCompiler_Oval, QBXCompiler_PathGraphic)

public:
    // {"Rect", "Transform"}.
    QSet<QString> allIdentifierSuffixes() const override;
    QBXBytecodePtr bezierPathDeclarationOfGraphic(const std::shared_ptr<DLGraphic>& graphic,
                                                  QBXCompiler& code) override;
    // Degrees: the bound angle (UnaryMinus after it on a flipped canvas),
    // else the flip-aware constant.
    virtual QBXBytecodePtr usageExpressionForStartAngleOfGraphic(const std::shared_ptr<DLGraphic>& graphic,
                                                                 QBXCompiler& code);
    virtual QBXBytecodePtr usageExpressionForEndAngleOfGraphic(const std::shared_ptr<DLGraphic>& graphic,
                                                               QBXCompiler& code);
};

// Rounded rectangles, and rectangles (rounded rectangles of radius 0).
class QBXCompiler_RoundedRectangle : public QBXCompiler_PathGraphic {
    DL_OBJECT(QBXCompiler_RoundedRectangle, QBXCompiler_PathGraphic)

public:
    // {"Rect", "InnerRect"}.
    QSet<QString> allIdentifierSuffixes() const override;
    QBXBytecodePtr bezierPathDeclarationOfGraphic(const std::shared_ptr<DLGraphic>& graphic,
                                                  QBXCompiler& code) override;
    // The bound "cornerRadius", else the radius (2 places).
    virtual QBXBytecodePtr usageExpressionForCornerRadiusOfGraphic(const std::shared_ptr<DLGraphic>& graphic,
                                                                   QBXCompiler& code);
};

class QBXCompiler_Rectangle : public QBXCompiler_RoundedRectangle {
    DL_OBJECT(QBXCompiler_Rectangle, QBXCompiler_RoundedRectangle)
};

// Polygons and stars: every point follows the polygon's own alignment in the
// compiler's frame of the polygon.
class QBXCompiler_Polygon : public QBXCompiler_PathGraphic {
    DL_OBJECT(QBXCompiler_Polygon, QBXCompiler_PathGraphic)

public:
    QBXBytecodePtr bezierPathDeclarationOfGraphic(const std::shared_ptr<DLGraphic>& graphic,
                                                  QBXCompiler& code) override;
    qint64 xOriginAwareAlignmentForPointAtIndex(qint64 index, qint64 contourIndex,
                                                const std::shared_ptr<DLGraphic>& graphic, QBXCompiler& code) override;
    qint64 yOriginAwareAlignmentForPointAtIndex(qint64 index, qint64 contourIndex,
                                                const std::shared_ptr<DLGraphic>& graphic, QBXCompiler& code) override;
};

class QBXCompiler_Star : public QBXCompiler_Polygon {
    DL_OBJECT(QBXCompiler_Star, QBXCompiler_Polygon)
};

// Bézier graphics: each point follows its own alignment and the first of its
// group's frames (those the compiler kept) that contains it.
class QBXCompiler_Bezier : public QBXCompiler_PathGraphic {
    DL_OBJECT(QBXCompiler_Bezier, QBXCompiler_PathGraphic)

public:
    QBXBytecodePtr bezierPathDeclarationOfGraphic(const std::shared_ptr<DLGraphic>& graphic,
                                                  QBXCompiler& code) override;
    std::shared_ptr<DLGraphic> frameForPointAtIndex(qint64 index, qint64 contourIndex,
                                                    const std::shared_ptr<DLGraphic>& graphic,
                                                    QBXCompiler& code) override;
    qint64 xOriginAwareAlignmentForPointAtIndex(qint64 index, qint64 contourIndex,
                                                const std::shared_ptr<DLGraphic>& graphic, QBXCompiler& code) override;
    qint64 yOriginAwareAlignmentForPointAtIndex(qint64 index, qint64 contourIndex,
                                                const std::shared_ptr<DLGraphic>& graphic, QBXCompiler& code) override;
};

// Groups: the root group draws the canvas. Each selected child is drawn in a
// scope of its own (Begin … End, which also drops what the child left on the
// stack); children that are visible only at some display scales, or whose
// visibility is bound, are skipped at run time by conditional jumps that are
// patched once their block is complete.
class QBXCompiler_Group : public QBXCompiler_RectangularGraphic {
    DL_OBJECT(QBXCompiler_Group, QBXCompiler_RectangularGraphic)

public:
    QBXBytecodePtr drawingOfGraphic(const std::shared_ptr<DLGraphic>& graphic, QBXCompiler& code) override;
    // The children in drawing order, the clip child left out. A child whose
    // visibility mode is none of 1 to 3 and not bound is never visible and
    // compiles to nothing.
    virtual QBXBytecodePtr drawingOfContentOfGroup(const std::shared_ptr<DLGraphic>& graphic, QBXCompiler& code);
    // The transform (or a ContextSave when the group is isolated or clips),
    // then shadow, alpha, blend mode and the transparency layer.
    virtual QBXBytecodePtr prefixOfGroup(const std::shared_ptr<DLGraphic>& graphic, QBXCompiler& code);
    virtual QBXBytecodePtr suffixOfGroup(const std::shared_ptr<DLGraphic>& graphic, QBXCompiler& code);
    // Both or neither exist; the same mode, hidden flag and binding of
    // "visibilityMode"; bound ones compile to the same bytes.
    virtual bool hasGraphicSameVisibilityAsGraphic(const DLGraphic* graphic, const DLGraphic* other,
                                                   QBXCompiler& code);
    // Set {id}(the group's frame rectangle), for a group that resizes its
    // content like a frame.
    QBXBytecodePtr declarationOfFrame(const std::shared_ptr<DLGraphic>& frame, QBXCompiler& code) override;
};

// Resizing frames: declared as a rectangle variable that follows the
// canvas's size (or is a parameter), and the springs of the graphics they
// govern as expressions over it.
class QBXCompiler_Frame : public QBXCompiler_RectangularGraphic {
    DL_OBJECT(QBXCompiler_Frame, QBXCompiler_RectangularGraphic)

public:
    // Set {id}(the frame's rectangle).
    QBXBytecodePtr declarationOfFrame(const std::shared_ptr<DLGraphic>& frame, QBXCompiler& code) override;
    // ContextClipRect(Id {id}).
    QBXBytecodePtr clipOfGraphic(const std::shared_ptr<DLGraphic>& graphic, QBXCompiler& code) override;
    // The graphic's position and size in its resized frame: x and y from
    // the frame's minimum corner plus the new margins.
    bool getAutoresizingExpressions(QBXBytecodePtr* x, QBXBytecodePtr* y, QBXBytecodePtr* width,
                                    QBXBytecodePtr* height, const std::shared_ptr<DLGraphic>& graphic,
                                    QBXCompiler& code) override;
    // One axis: margins m (minimum side) and M (maximum side), size s, the
    // frame's new extent O, the three springs and the fractions of the two
    // edges, which the moving edges keep.
    virtual void getExpressionsNewMinMargin(QBXBytecodePtr* newMinMargin, QBXBytecodePtr* newInnerDimension,
                                            double minMargin, double maxMargin, double innerSize,
                                            const QBXBytecodePtr& newOuterDimension, bool flexibleMin,
                                            bool flexibleMax, bool flexibleInner, double minPointFraction,
                                            double maxPointFraction, QBXCompiler& code);
};

// Symbol instances: the instance is placed (clip, position, flip, stretch)
// and asks the interpreter's host to draw its provider's program with its
// parameter values (SymbolDraw); the provider is not inlined.
class QBXCompiler_Symbol : public QBXCompiler_RectangularGraphic {
    DL_OBJECT(QBXCompiler_Symbol, QBXCompiler_RectangularGraphic)

public:
    QBXBytecodePtr drawingOfGraphic(const std::shared_ptr<DLGraphic>& graphic, QBXCompiler& code) override;
    // The value of one provider parameter (a variable, a frame or a library
    // item) as the symbol holds or binds it.
    virtual QBXBytecodePtr expressionForParameter(const platform::ObjectPtr& object,
                                                  const std::shared_ptr<DLGraphic>& graphic, QBXCompiler& code);
    // Translate to the rectangle, flip when the provider's flip differs,
    // stretch to the rectangle when the provider has no frame of its own.
    virtual QBXBytecodePtr symbolTransformationCodeForSymbol(const std::shared_ptr<DLGraphic>& graphic,
                                                             QBXCompiler& code);
    // 1, or the smaller of the two stretch factors when the symbol is
    // stretched.
    virtual QBXBytecodePtr scaleExpressionForSymbol(const std::shared_ptr<DLGraphic>& graphic, QBXCompiler& code);
    // Whether the instance can be drawn at another size than its provider's.
    virtual bool canHaveDifferentDimensionsThanProviderOfSymbol(const std::shared_ptr<DLGraphic>& graphic,
                                                                QBXCompiler& code);
};

// An extent within 0.001 of 0, the edge included (the model stores a flat
// graphic's zero size as 0.001): no proportion or ratio is taken over it.
inline bool QBXIsNegligibleExtent(double extent)
{
    return std::abs(extent) <= 0.001;
}

// The compiler's visitor of the graphic when it is of kind Visitor, else the
// shared instance of Visitor itself.
template <class Visitor>
Visitor& QBXGraphicVisitorOf(const DLGraphic& graphic, QBXCompiler& code)
{
    if (auto* visitor = dynamic_cast<Visitor*>(code.codeGenClassOfObject(graphic)))
        return *visitor;
    return static_cast<Visitor&>(*dlSharedCodeVisitor<Visitor>());
}

// Makes the graphic visitor classes known to the class registry (idempotent;
// QBXRegisterCompilerVisitors calls it).
void QBXRegisterGraphicCompilerVisitors();
