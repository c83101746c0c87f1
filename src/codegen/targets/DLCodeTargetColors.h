#pragma once
// How the four drawing-API targets name, create, declare, blend and set a
// colour. The targets differ in the class name, the system-colour spelling,
// the number format, and on iOS in reading a parent's components to derive
// a colour, so one layer serves all four, shaped by a syntax record.

#include "codegen/targets/DLCodeTargetVisitorFamily.h"

namespace codegen {

struct ColorSyntax {
    const char* className; // "NSColor", "UIColor"
    qint64 operatingSystem; // what the system-colour match is asked for
    bool swift;
    bool iOS;
};

inline constexpr ColorSyntax kOSXObjectiveCColors{"NSColor", 1, false, false};
inline constexpr ColorSyntax kIOSObjectiveCColors{"UIColor", 2, false, true};
inline constexpr ColorSyntax kOSXSwiftColors{"NSColor", 1, true, false};
inline constexpr ColorSyntax kIOSSwiftColors{"UIColor", 128, true, true};

// The expression naming the colour: the bound variable's, a system colour's
// class member, or the declared identifier (style-class members through the
// style class), which it requests.
QString colorUsageExpression(DLCodeProcedural_Color& visitor, const std::shared_ptr<DLColor>& color,
                             const DLVariable* variable, DLCodeProcedural& code, const ColorSyntax& syntax);
// The literal of a platform colour's red, green, blue and alpha.
QString colorLiteral(const platform::Color& color, DLCodeProcedural& code, const ColorSyntax& syntax);
// The colour's name inside the declarations of other colours (Swift): a
// style-class colour as the bare member while the style class's cache is
// written, else through the style class; any other by its usage expression.
QString swiftColorNameInDeclarations(DLCodeProcedural_Color& visitor, const std::shared_ptr<DLColor>& color,
                                     const DLVariable* variable, DLCodeProcedural& code);
// The expression that creates the colour: a system colour's name, the
// literal, or the derivation from its parent colour.
QString colorCreatingExpression(DLCodeProcedural_Color& visitor, const std::shared_ptr<DLColor>& color,
                                DLCodeProcedural& code, const ColorSyntax& syntax);
// One component of the colour (a single bit), read in code.
QString colorComponentExpression(DLCodeProcedural_Color& visitor, qint64 component, const QString& alphaColorSpace,
                                 const std::shared_ptr<DLColor>& color, DLCodeProcedural& code,
                                 const ColorSyntax& syntax);
// The declaration lines of the colour and of the requested components.
QString colorDeclaration(DLCodeProcedural_Color& visitor, const std::shared_ptr<DLColor>& color,
                         DLCodeProcedural& code, qint64 components, const ColorSyntax& syntax);
QString colorBlend(DLCodeProcedural_Color& visitor, const std::shared_ptr<DLColor>& color, double fraction,
                   const std::shared_ptr<DLColor>& other, DLCodeProcedural& code, const ColorSyntax& syntax);
// The line making the colour the fill (or the stroke) colour.
QString colorSetFillOrStroke(DLCodeProcedural_Color& visitor, const std::shared_ptr<DLColor>& color,
                             const DLVariable* variable, bool fill, DLCodeProcedural& code, const ColorSyntax& syntax);

} // namespace codegen

template <class Base, const codegen::ColorSyntax& Syntax>
class DLCodeTargetColorLayer : public Base {
public:
    QString usageExpressionOfColor(const std::shared_ptr<DLColor>& color, const DLVariable* variable,
                                   DLCodeProcedural& code) override
    {
        return codegen::colorUsageExpression(*this, color, variable, code, Syntax);
    }
    QString colorExpressionOfNSColor(const platform::Color& color, DLCodeProcedural& code) override
    {
        return codegen::colorLiteral(color, code, Syntax);
    }
    QString usageExpressionForDeclarationOfColor(const std::shared_ptr<DLColor>& color, const DLVariable* variable,
                                                 DLCodeProcedural& code) override
    {
        if constexpr (Syntax.swift)
            return codegen::swiftColorNameInDeclarations(*this, color, variable, code);
        else
            return Base::usageExpressionForDeclarationOfColor(color, variable, code);
    }
    QString expressionOfColor(const std::shared_ptr<DLColor>& color, DLCodeProcedural& code) override
    {
        return codegen::colorCreatingExpression(*this, color, code, Syntax);
    }
    QString expressionForComponentAlphaPreferringColorSpace(qint64 component, const QString& colorSpace,
                                                            const std::shared_ptr<DLColor>& color,
                                                            DLCodeProcedural& code) override
    {
        return codegen::colorComponentExpression(*this, component, colorSpace, color, code, Syntax);
    }
    QString declarationOfColor(const std::shared_ptr<DLColor>& color, DLCodeProcedural& code,
                               qint64 alsoDeclareComponents) override
    {
        return codegen::colorDeclaration(*this, color, code, alsoDeclareComponents, Syntax);
    }
    QString usageExpressionOfColorBlendedWithFraction(const std::shared_ptr<DLColor>& color, double fraction,
                                                      const std::shared_ptr<DLColor>& other,
                                                      DLCodeProcedural& code) override
    {
        return codegen::colorBlend(*this, color, fraction, other, code, Syntax);
    }
    QString setFillOfColor(const std::shared_ptr<DLColor>& color, const DLVariable* variable,
                           DLCodeProcedural& code) override
    {
        return codegen::colorSetFillOrStroke(*this, color, variable, true, code, Syntax);
    }
    QString setStrokeOfColor(const std::shared_ptr<DLColor>& color, const DLVariable* variable,
                             DLCodeProcedural& code) override
    {
        return codegen::colorSetFillOrStroke(*this, color, variable, false, code, Syntax);
    }
};

class DLCodeOSXObjectiveC;
class DLCodeIOSObjectiveC;
class DLCodeOSXSwift;
class DLCodeIOSSwift;

template <class Base>
class DLCodeColorLayer<DLCodeOSXObjectiveC, Base> : public DLCodeTargetColorLayer<Base, codegen::kOSXObjectiveCColors> {};
template <class Base>
class DLCodeColorLayer<DLCodeIOSObjectiveC, Base> : public DLCodeTargetColorLayer<Base, codegen::kIOSObjectiveCColors> {};
template <class Base>
class DLCodeColorLayer<DLCodeOSXSwift, Base> : public DLCodeTargetColorLayer<Base, codegen::kOSXSwiftColors> {};
template <class Base>
class DLCodeColorLayer<DLCodeIOSSwift, Base> : public DLCodeTargetColorLayer<Base, codegen::kIOSSwiftColors> {};
