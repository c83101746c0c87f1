#pragma once
// The probe target's visitors: each forwards to the procedural visitor of
// its kind what it has no syntax of its own for, as a target family does.

#include "codegen/DLCodeProceduralVisitors.h"

DL_DECLARE_CODE_VISITOR(DLCodeProbe_Graphic, DLCodeProcedural_Graphic)
DL_DECLARE_CODE_VISITOR(DLCodeProbe_RectangularGraphic, DLCodeProcedural_RectangularGraphic)
DL_DECLARE_CODE_VISITOR(DLCodeProbe_PathGraphic, DLCodeProcedural_PathGraphic)
DL_DECLARE_CODE_VISITOR(DLCodeProbe_Rectangle, DLCodeProcedural_Rectangle)
DL_DECLARE_CODE_VISITOR(DLCodeProbe_RoundedRectangle, DLCodeProcedural_RoundedRectangle)
DL_DECLARE_CODE_VISITOR(DLCodeProbe_Oval, DLCodeProcedural_Oval)
DL_DECLARE_CODE_VISITOR(DLCodeProbe_Polygon, DLCodeProcedural_Polygon)
DL_DECLARE_CODE_VISITOR(DLCodeProbe_Star, DLCodeProcedural_Star)
DL_DECLARE_CODE_VISITOR(DLCodeProbe_Bezier, DLCodeProcedural_Bezier)
DL_DECLARE_CODE_VISITOR(DLCodeProbe_Group, DLCodeProcedural_Group)
DL_DECLARE_CODE_VISITOR(DLCodeProbe_Frame, DLCodeProcedural_Frame)
DL_DECLARE_CODE_VISITOR(DLCodeProbe_Symbol, DLCodeProcedural_Symbol)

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
