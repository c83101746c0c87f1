#pragma once
// How the four drawing-API targets name a colour and write its literal. The
// targets differ only in the class name, the system-colour spelling and the
// number format, so one layer serves all four, shaped by a syntax record.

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
