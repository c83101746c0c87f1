#pragma once
// The probe target's visitors: each forwards to the procedural visitor of
// its kind what it has no syntax of its own for, as a target family does.

#include "codegen/DLCodeProceduralVisitors.h"

// What the probe draws of every graphic with a rectangle: its transparency
// layer (alpha and blend mode logged).
template <class Base>
class DLProbeRectangularVisitor : public Base {
public:
    QString beginTransparencyLayerOfGraphic(const std::shared_ptr<DLGraphic>& graphic,
                                            DLCodeProcedural& code) override;
    QString endTransparencyLayerOfGraphic(const std::shared_ptr<DLGraphic>& graphic, DLCodeProcedural& code) override;
};

// Until shapes have outlines here, each is drawn and clips as its frame
// rectangle, logged with its identifier and where it lands on the device.
template <class Base>
class DLProbeShapeVisitor : public DLProbeRectangularVisitor<Base> {
public:
    QString drawingOfGraphic(const std::shared_ptr<DLGraphic>& graphic, DLCodeProcedural& code) override;
    QString clipOfGraphic(const std::shared_ptr<DLGraphic>& graphic, DLCodeProcedural& code) override;
};

DL_DECLARE_CODE_VISITOR(DLCodeProbe_Graphic, DLCodeProcedural_Graphic)
DL_DECLARE_CODE_VISITOR(DLCodeProbe_RectangularGraphic, DLProbeShapeVisitor<DLCodeProcedural_RectangularGraphic>)
// Graphics with an outline besides: the outline is declared as a logged
// path ("<identifier>Path", built point by point for Bézier graphics,
// polygons and stars, from the rectangle for the other shapes), then
// filled (colour, gradient or image) and stroked by logged calls.
template <class Base>
class DLProbePathVisitor : public DLProbeShapeVisitor<Base> {
public:
    QString drawingOfGraphic(const std::shared_ptr<DLGraphic>& graphic, DLCodeProcedural& code) override;
    QString bezierPathDeclarationOfGraphic(const std::shared_ptr<DLGraphic>& graphic, DLCodeProcedural& code) override;
    QString declarationOfBezierPathVariableWithIdentifier(const QString& identifier, DLCodeProcedural& code) override;
    QString expressionMoveToPoint(const QString& point, const QString& identifier, DLCodeProcedural& code) override;
    QString expressionLineToPoint(const QString& point, const QString& identifier, DLCodeProcedural& code) override;
    QString expressionCurveToPoint(const QString& point, const QString& controlPoint1, const QString& controlPoint2,
                                   const QString& identifier, DLCodeProcedural& code) override;
    QString expressionClosePathIdentifier(const QString& identifier, DLCodeProcedural& code) override;
    QString drawingCodeForTwoPointGradientStartCenter(const QString& startCenter, const QString& endCenter,
                                                      const QString& fill, const std::shared_ptr<DLGraphic>& graphic,
                                                      DLCodeProcedural& code) override;
    QString drawingCodeForRadialGradientStartCenter(const QString& startCenter, const QString& startRadius,
                                                    const QString& endCenter, const QString& endRadius,
                                                    const QString& fill, const std::shared_ptr<DLGraphic>& graphic,
                                                    DLCodeProcedural& code) override;
    QString drawingCodeForAngleGradientOfGraphic(const std::shared_ptr<DLGraphic>& graphic,
                                                 DLCodeProcedural& code) override;
    QString sanitizedStringOfText(const QString& text, DLCodeProcedural& code) override;
};

DL_DECLARE_CODE_VISITOR(DLCodeProbe_PathGraphic, DLProbePathVisitor<DLCodeProcedural_PathGraphic>)
DL_DECLARE_CODE_VISITOR(DLCodeProbe_Rectangle, DLProbePathVisitor<DLCodeProcedural_Rectangle>)
DL_DECLARE_CODE_VISITOR(DLCodeProbe_RoundedRectangle, DLProbePathVisitor<DLCodeProcedural_RoundedRectangle>)
DL_DECLARE_CODE_VISITOR(DLCodeProbe_Oval, DLProbePathVisitor<DLCodeProcedural_Oval>)
DL_DECLARE_CODE_VISITOR(DLCodeProbe_Polygon, DLProbePathVisitor<DLCodeProcedural_Polygon>)
DL_DECLARE_CODE_VISITOR(DLCodeProbe_Star, DLProbePathVisitor<DLCodeProcedural_Star>)
DL_DECLARE_CODE_VISITOR(DLCodeProbe_Bezier, DLProbePathVisitor<DLCodeProcedural_Bezier>)

// Symbols: clipped to their rectangle (logged), then a C call of the
// provider's drawing function with the procedural arguments in order.
class DLCodeProbe_Symbol : public DLProbeRectangularVisitor<DLCodeProcedural_Symbol> {
    DL_OBJECT(DLCodeProbe_Symbol, DLProbeRectangularVisitor<DLCodeProcedural_Symbol>)

public:
    QString codeForClippingSymbol(const std::shared_ptr<DLGraphic>& symbol, DLCodeProcedural& code) override;
    QString codeForCallingSymbol(const std::shared_ptr<DLGraphic>& symbol, DLCodeProcedural& code) override;
};

// Groups: the prefix saves the state, moves into the group's space when it
// has one and opens its layer; the suffix undoes both.
class DLCodeProbe_Group : public DLProbeRectangularVisitor<DLCodeProcedural_Group> {
    DL_OBJECT(DLCodeProbe_Group, DLProbeRectangularVisitor<DLCodeProcedural_Group>)

public:
    QString prefixOfGroup(const std::shared_ptr<DLGraphic>& group, DLCodeProcedural& code) override;
    QString suffixOfGroup(const std::shared_ptr<DLGraphic>& group, DLCodeProcedural& code) override;
};

// Frames: one declared at the top level takes the program's frame scale.
class DLCodeProbe_Frame : public DLCodeProcedural_Frame {
    DL_OBJECT(DLCodeProbe_Frame, DLCodeProcedural_Frame)

public:
    QString declarationOfFrame(const std::shared_ptr<DLGraphic>& frame, DLCodeProcedural& code) override;
};

// Colours: declared by name through a stand-in; a request for components
// adds a comment naming the bits.
class DLCodeProbe_Color : public DLCodeProcedural_Color {
    DL_OBJECT(DLCodeProbe_Color, DLCodeProcedural_Color)

public:
    QString usageExpressionOfColor(const std::shared_ptr<DLColor>& color, const DLVariable* variable,
                                   DLCodeProcedural& code) override;
    QString usageExpressionOfColorBlendedWithFraction(const std::shared_ptr<DLColor>& color, double fraction,
                                                      const std::shared_ptr<DLColor>& other,
                                                      DLCodeProcedural& code) override;
    QString declarationOfColor(const std::shared_ptr<DLColor>& color, DLCodeProcedural& code,
                               qint64 alsoDeclareComponents) override;
};

// Gradients: arrays of stop colours and locations handed to a stand-in.
class DLCodeProbe_Gradient : public DLCodeProcedural_Gradient {
    DL_OBJECT(DLCodeProbe_Gradient, DLCodeProcedural_Gradient)

public:
    QString declarationsOfGradient(const std::shared_ptr<DLGradient>& gradient, DLCodeProcedural& code) override;
    QString cleanUpOfGradient(const std::shared_ptr<DLGradient>& gradient, DLCodeProcedural& code) override;
};
DL_DECLARE_CODE_VISITOR(DLCodeProbe_Shadow, DLCodeProcedural_Shadow)

// Images by name from a stand-in (20 by 10 points).
class DLCodeProbe_Image : public DLCodeProcedural_Image {
    DL_OBJECT(DLCodeProbe_Image, DLCodeProcedural_Image)

public:
    QString declarationOfImage(const std::shared_ptr<DLImage>& image, DLCodeProcedural& code) override;
};

class DLCodeProbe_Font : public DLCodeProcedural_Font {
    DL_OBJECT(DLCodeProbe_Font, DLCodeProcedural_Font)

public:
    QString usageExpressionForSizeExpression(const QString& sizeExpression, const DLFont& font,
                                             DLCodeProcedural& code) override;
};

// Variables in C: the language's built-ins through DLProbeStubs.h
// stand-ins that compute exactly what the expression evaluator does, strings
// as C strings, function variables as static functions.
class DLCodeProbe_Variable : public DLCodeProcedural_Variable {
    DL_OBJECT(DLCodeProbe_Variable, DLCodeProcedural_Variable)

public:
    QString expressionOfNodeConstant(const QString& constant, const DLVariable* variable,
                                     DLCodeProcedural& code) override;
    QString equalityExpressionForLeft(const QString& left, const QString& right, int type, bool negate,
                                      const DLVariable* variable, DLCodeProcedural& code) override;
    QString moduloExpressionForLeft(const QString& left, const QString& right, const DLVariable* variable) override;
    QString expressionOfConcatenationOfString1(const QString& string1, const QString& string2,
                                               const DLVariable* variable) override;
    QString expressionOfConcatenationOfString(const QString& string, const QString& number,
                                              const DLVariable* variable) override;
    QString functionExpressionForFunctionIdentifier(const QString& function, const QStringList& arguments,
                                                    const std::vector<int>& argumentPriorities,
                                                    const DLVariable* variable, DLCodeProcedural& code) override;
    QString globalFunctionDeclarationOfVariable(const DLVariable& variable, DLCodeProcedural& code) override;
};
DL_DECLARE_CODE_VISITOR(DLCodeProbe_Library, DLCodeProcedural_Library)
