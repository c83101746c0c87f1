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
DL_DECLARE_CODE_VISITOR(DLCodeProbe_PathGraphic, DLProbeShapeVisitor<DLCodeProcedural_PathGraphic>)
DL_DECLARE_CODE_VISITOR(DLCodeProbe_Rectangle, DLProbeShapeVisitor<DLCodeProcedural_Rectangle>)
DL_DECLARE_CODE_VISITOR(DLCodeProbe_RoundedRectangle, DLProbeShapeVisitor<DLCodeProcedural_RoundedRectangle>)
DL_DECLARE_CODE_VISITOR(DLCodeProbe_Oval, DLProbeShapeVisitor<DLCodeProcedural_Oval>)
DL_DECLARE_CODE_VISITOR(DLCodeProbe_Polygon, DLProbeShapeVisitor<DLCodeProcedural_Polygon>)
DL_DECLARE_CODE_VISITOR(DLCodeProbe_Star, DLProbeShapeVisitor<DLCodeProcedural_Star>)
DL_DECLARE_CODE_VISITOR(DLCodeProbe_Bezier, DLProbeShapeVisitor<DLCodeProcedural_Bezier>)
DL_DECLARE_CODE_VISITOR(DLCodeProbe_Symbol, DLProbeShapeVisitor<DLCodeProcedural_Symbol>)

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
    QString usageExpressionOfLibraryItem(const std::shared_ptr<DLLibraryItem>& item, DLCodeProcedural& code) override;
    QString declarationOfColor(const std::shared_ptr<DLColor>& color, DLCodeProcedural& code,
                               qint64 alsoDeclareComponents) override;
};
DL_DECLARE_CODE_VISITOR(DLCodeProbe_Gradient, DLCodeProcedural_Gradient)
DL_DECLARE_CODE_VISITOR(DLCodeProbe_Shadow, DLCodeProcedural_Shadow)
DL_DECLARE_CODE_VISITOR(DLCodeProbe_Image, DLCodeProcedural_Image)
DL_DECLARE_CODE_VISITOR(DLCodeProbe_Font, DLCodeProcedural_Font)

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
