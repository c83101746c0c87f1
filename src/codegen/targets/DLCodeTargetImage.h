#pragma once
// How the four drawing-API targets load a library image: by the file name
// of its bitmap at scale 1, declared once at the top of the drawing code.

#include "codegen/targets/DLCodeTargetVisitorFamily.h"

namespace codegen {

struct ImageSyntax {
    bool swift;
    bool iOS;
};

inline constexpr ImageSyntax kOSXObjectiveCImages{false, false};
inline constexpr ImageSyntax kIOSObjectiveCImages{false, true};
inline constexpr ImageSyntax kOSXSwiftImages{true, false};
inline constexpr ImageSyntax kIOSSwiftImages{true, true};

// The expression that loads the image.
QString imageExpression(const std::shared_ptr<DLImage>& image, DLCodeProcedural& code, const ImageSyntax& syntax);
// The declaration line of the image.
QString imageDeclaration(const std::shared_ptr<DLImage>& image, DLCodeProcedural& code, const ImageSyntax& syntax);

} // namespace codegen

// What the Swift image visitors answer besides the procedural one: the
// expression that loads the image, without a declaration.
class DLCodeSwiftImageExpressions {
public:
    virtual ~DLCodeSwiftImageExpressions() = default;
    virtual QString expressionOfImage(const std::shared_ptr<DLImage>& image, DLCodeProcedural& code) = 0;
};

template <class Base, const codegen::ImageSyntax& Syntax>
class DLCodeTargetImageLayer : public Base {
public:
    QString declarationOfImage(const std::shared_ptr<DLImage>& image, DLCodeProcedural& code) override
    {
        return codegen::imageDeclaration(image, code, Syntax);
    }
};

template <class Base, const codegen::ImageSyntax& Syntax>
class DLCodeTargetSwiftImageLayer : public DLCodeTargetImageLayer<Base, Syntax>, public DLCodeSwiftImageExpressions {
public:
    QString expressionOfImage(const std::shared_ptr<DLImage>& image, DLCodeProcedural& code) override
    {
        return codegen::imageExpression(image, code, Syntax);
    }
};

class DLCodeOSXObjectiveC;
class DLCodeIOSObjectiveC;
class DLCodeOSXSwift;
class DLCodeIOSSwift;

template <class Base>
class DLCodeImageLayer<DLCodeOSXObjectiveC, Base> : public DLCodeTargetImageLayer<Base, codegen::kOSXObjectiveCImages> {};
template <class Base>
class DLCodeImageLayer<DLCodeIOSObjectiveC, Base> : public DLCodeTargetImageLayer<Base, codegen::kIOSObjectiveCImages> {};
template <class Base>
class DLCodeImageLayer<DLCodeOSXSwift, Base> : public DLCodeTargetSwiftImageLayer<Base, codegen::kOSXSwiftImages> {};
template <class Base>
class DLCodeImageLayer<DLCodeIOSSwift, Base> : public DLCodeTargetSwiftImageLayer<Base, codegen::kIOSSwiftImages> {};
