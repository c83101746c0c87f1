#pragma once
// How the four drawing-API targets declare, create and release a library
// gradient. macOS writes an NSGradient (from two colours when they span
// exactly 0 to 1), iOS a CGGradient from colour and location arrays; the
// Swift targets also give the bare constructor expression, which the style
// class's caches use.

#include "codegen/targets/DLCodeTargetVisitorFamily.h"

#include <QStringList>

#include <vector>

namespace codegen {

struct GradientSyntax {
    bool swift;
    bool iOS;
};

inline constexpr GradientSyntax kOSXObjectiveCGradients{false, false};
inline constexpr GradientSyntax kIOSObjectiveCGradients{false, true};
inline constexpr GradientSyntax kOSXSwiftGradients{true, false};
inline constexpr GradientSyntax kIOSSwiftGradients{true, true};

// The entries macOS draws: an entry followed by one at location 0 is
// covered by it.
void keptGradientEntries(QStringList* colors, std::vector<double>* locations);
// The constructor expression (Swift).
QString gradientExpression(DLCodeProcedural_Gradient& visitor, const std::shared_ptr<DLGradient>& gradient,
                           DLCodeProcedural& code, const GradientSyntax& syntax);
QString gradientDeclarations(DLCodeProcedural_Gradient& visitor, const std::shared_ptr<DLGradient>& gradient,
                             DLCodeProcedural& code, const GradientSyntax& syntax);
QString gradientCleanUp(const std::shared_ptr<DLGradient>& gradient, DLCodeProcedural& code,
                        const GradientSyntax& syntax);

} // namespace codegen

// What the Swift gradient visitors answer besides the procedural one: the
// expression that creates the gradient, without a declaration.
class DLCodeSwiftGradientExpressions {
public:
    virtual ~DLCodeSwiftGradientExpressions() = default;
    virtual QString expressionOfGradient(const std::shared_ptr<DLGradient>& gradient, DLCodeProcedural& code) = 0;
};

template <class Base, const codegen::GradientSyntax& Syntax>
class DLCodeTargetGradientLayer : public Base {
public:
    QString declarationsOfGradient(const std::shared_ptr<DLGradient>& gradient, DLCodeProcedural& code) override
    {
        return codegen::gradientDeclarations(*this, gradient, code, Syntax);
    }
    QString cleanUpOfGradient(const std::shared_ptr<DLGradient>& gradient, DLCodeProcedural& code) override
    {
        return codegen::gradientCleanUp(gradient, code, Syntax);
    }
};

template <class Base, const codegen::GradientSyntax& Syntax>
class DLCodeTargetSwiftGradientLayer : public DLCodeTargetGradientLayer<Base, Syntax>,
                                       public DLCodeSwiftGradientExpressions {
public:
    QString expressionOfGradient(const std::shared_ptr<DLGradient>& gradient, DLCodeProcedural& code) override
    {
        return codegen::gradientExpression(*this, gradient, code, Syntax);
    }
};

class DLCodeOSXObjectiveC;
class DLCodeIOSObjectiveC;
class DLCodeOSXSwift;
class DLCodeIOSSwift;

template <class Base>
class DLCodeGradientLayer<DLCodeOSXObjectiveC, Base>
    : public DLCodeTargetGradientLayer<Base, codegen::kOSXObjectiveCGradients> {};
template <class Base>
class DLCodeGradientLayer<DLCodeIOSObjectiveC, Base>
    : public DLCodeTargetGradientLayer<Base, codegen::kIOSObjectiveCGradients> {};
template <class Base>
class DLCodeGradientLayer<DLCodeOSXSwift, Base>
    : public DLCodeTargetSwiftGradientLayer<Base, codegen::kOSXSwiftGradients> {};
template <class Base>
class DLCodeGradientLayer<DLCodeIOSSwift, Base>
    : public DLCodeTargetSwiftGradientLayer<Base, codegen::kIOSSwiftGradients> {};
