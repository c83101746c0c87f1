#pragma once
// The visitor families of the macOS and iOS Swift targets
// (DLCodeOSXSwift_Oval, DLCodeIOSSwift_Color, ...). Until a Swift target
// specialises a kind, its visitors answer as the procedural ones. A target's
// specialisations of a kind are partial specialisations of the kind's layer
// (DLCodeTargetVisitorFamily.h), included above the families they shape.

#include "codegen/targets/DLCodeTargetColors.h"
#include "codegen/targets/DLCodeTargetContainers.h"
#include "codegen/targets/DLCodeTargetOutlines.h"
#include "codegen/targets/DLCodeTargetShadow.h"
#include "codegen/targets/DLCodeTargetVisitorFamily.h"

class DLCodeOSXSwift;
class DLCodeIOSSwift;

namespace codegen {

enum class SwiftPlatform { macOS, iOS };

// The Swift type of a value type (2 number, 3 text, 4 boolean, 5 colour,
// 6 gradient, 7 shadow, 8 image, 9 point, 10 rectangle, 11 size); the
// platform's marker for any other.
QString swiftTypeExpressionForVariableType(int type, SwiftPlatform platform);

} // namespace codegen

// What the Swift variable visitors answer besides the procedural variable
// visitor: the type names of variables, which the Swift method headers use
// for their parameters too.
class DLCodeSwiftVariableTypes {
public:
    virtual ~DLCodeSwiftVariableTypes() = default;
    virtual QString typeExpressionForVariableType(int type) const = 0;
};

template <class Base>
class DLCodeVariableLayer<DLCodeOSXSwift, Base> : public Base, public DLCodeSwiftVariableTypes {
public:
    QString typeExpressionForVariableType(int type) const override
    {
        return codegen::swiftTypeExpressionForVariableType(type, codegen::SwiftPlatform::macOS);
    }
};

template <class Base>
class DLCodeVariableLayer<DLCodeIOSSwift, Base> : public Base, public DLCodeSwiftVariableTypes {
public:
    QString typeExpressionForVariableType(int type) const override
    {
        return codegen::swiftTypeExpressionForVariableType(type, codegen::SwiftPlatform::iOS);
    }
};

DL_DECLARE_CODE_TARGET_VISITORS(DLCodeOSXSwift)
DL_DECLARE_CODE_TARGET_VISITORS(DLCodeIOSSwift)
