#pragma once
// How the four drawing-API targets declare, name, set and clean up a library
// shadow, and how they draw it inside a shape or a text (the inner shadow:
// the shadow cast by everything outside the outline, kept inside it by a
// source-out layer). One layer serves all four, shaped by the flavour.
//
// iOS has y pointing down, so its offsets are printed with y negated; a
// resizing drawing method scales every offset and blur by its shadow scale.

#include "codegen/targets/DLCodeTargetRectangularGraphic.h"

namespace codegen {

// Whether the generated code retains and releases by hand: every
// Objective-C memory-management setting but automatic reference counting.
bool releasesManually(const DLCodeProcedural& code);

// The shadow's name in drawing code: the bound variable's expression, else
// the shadow (requested for declaration) by its identifier, a style-class
// shadow through the style class.
QString shadowUsageExpression(const std::shared_ptr<DLShadow>& shadow, const DLVariable* variable,
                              DLCodeProcedural& code);
// The shadow's colour with its opacity applied (unchanged at opacity 1).
QString shadowColorExpression(const DLShadow& shadow, DLCodeProcedural& code, const TargetFlavor& flavor);
QString shadowDeclarations(const std::shared_ptr<DLShadow>& shadow, DLCodeProcedural& code,
                           const TargetFlavor& flavor);
// "NSShadow(color: …, offset: …, blurRadius: …)" (Swift targets).
QString swiftShadowConstructor(const DLShadow& shadow, DLCodeProcedural& code, const TargetFlavor& flavor);
QString shadowPrefix(DLCodeProcedural& code, const TargetFlavor& flavor);
QString shadowSuffix(DLCodeProcedural& code, const TargetFlavor& flavor);
QString setShadowStatements(DLCodeProcedural_Shadow& visitor, const std::shared_ptr<DLShadow>& shadow,
                            const DLVariable* variable, DLCodeProcedural& code, const TargetFlavor& flavor);
QString shadowCleanUp(const std::shared_ptr<DLShadow>& shadow, DLCodeProcedural& code, const TargetFlavor& flavor);
// The self-contained inner-shadow block of the graphic's shape, or of its text.
QString innerShadowBlock(DLCodeProcedural_Shadow& visitor, const std::shared_ptr<DLShadow>& shadow,
                         const DLVariable* variable, const std::shared_ptr<DLGraphic>& graphic, bool forText,
                         DLCodeProcedural& code, const TargetFlavor& flavor);

} // namespace codegen

template <class Base, const codegen::TargetFlavor& Flavor>
class DLCodeTargetShadowLayer : public Base {
public:
    QString usageExpressionOfShadow(const std::shared_ptr<DLShadow>& shadow, const DLVariable* variable,
                                    DLCodeProcedural& code) override
    {
        return codegen::shadowUsageExpression(shadow, variable, code);
    }
    QString declarationsOfShadow(const std::shared_ptr<DLShadow>& shadow, DLCodeProcedural& code) override
    {
        return codegen::shadowDeclarations(shadow, code, Flavor);
    }
    // What a Swift style class caches the shadow as.
    QString expressionOfShadow(const std::shared_ptr<DLShadow>& shadow, DLCodeProcedural& code)
        requires(Flavor.swift)
    {
        return shadow ? codegen::swiftShadowConstructor(*shadow, code, Flavor) : QString();
    }
    QString usagePrefixOfShadow(const std::shared_ptr<DLShadow>&, DLCodeProcedural& code) override
    {
        return codegen::shadowPrefix(code, Flavor);
    }
    QString setShadow(const std::shared_ptr<DLShadow>& shadow, const DLVariable* variable,
                      DLCodeProcedural& code) override
    {
        return codegen::setShadowStatements(*this, shadow, variable, code, Flavor);
    }
    QString usageSuffixOfShadow(const std::shared_ptr<DLShadow>&, DLCodeProcedural& code) override
    {
        return codegen::shadowSuffix(code, Flavor);
    }
    QString cleanUpOfShadow(const std::shared_ptr<DLShadow>& shadow, DLCodeProcedural& code) override
    {
        return codegen::shadowCleanUp(shadow, code, Flavor);
    }
    QString usageOfShadowAsInnerShadowForGraphic(const std::shared_ptr<DLShadow>& shadow, const DLVariable* variable,
                                                 const std::shared_ptr<DLGraphic>& graphic,
                                                 DLCodeProcedural& code) override
    {
        return codegen::innerShadowBlock(*this, shadow, variable, graphic, false, code, Flavor);
    }
    QString usageOfShadowAsInnerShadowForTextInGraphic(const std::shared_ptr<DLShadow>& shadow,
                                                       const DLVariable* variable,
                                                       const std::shared_ptr<DLGraphic>& graphic,
                                                       DLCodeProcedural& code) override
    {
        return codegen::innerShadowBlock(*this, shadow, variable, graphic, true, code, Flavor);
    }
};

template <class Base>
class DLCodeShadowLayer<DLCodeOSXObjectiveC, Base>
    : public DLCodeTargetShadowLayer<Base, codegen::kOSXObjectiveCFlavor> {};
template <class Base>
class DLCodeShadowLayer<DLCodeIOSObjectiveC, Base>
    : public DLCodeTargetShadowLayer<Base, codegen::kIOSObjectiveCFlavor> {};
template <class Base>
class DLCodeShadowLayer<DLCodeOSXSwift, Base> : public DLCodeTargetShadowLayer<Base, codegen::kOSXSwiftFlavor> {};
template <class Base>
class DLCodeShadowLayer<DLCodeIOSSwift, Base> : public DLCodeTargetShadowLayer<Base, codegen::kIOSSwiftFlavor> {};
