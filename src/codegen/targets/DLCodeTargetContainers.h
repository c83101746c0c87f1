#pragma once
// What the drawing-API targets write around and for the containers of
// graphics: the statements opening and closing a group (a transparency
// layer with the group's shadow, opacity and blend mode, inside a saved
// state or the group's own transformation), the clip to a frame's or a
// symbol's rectangle, and in Swift a frame's declaration without a type.
// Graphics in general and the library answer as the procedural visitors.
// One layer per kind serves all five, shaped by the flavour.

#include "codegen/targets/DLCodeTargetRectangularGraphic.h"

namespace codegen {

QString groupPrefix(DLCodeProcedural_RectangularGraphic& visitor, const std::shared_ptr<DLGraphic>& group,
                    DLCodeProcedural& code, const TargetFlavor& flavor);
QString groupSuffix(DLCodeProcedural_RectangularGraphic& visitor, const std::shared_ptr<DLGraphic>& group,
                    DLCodeProcedural& code, const TargetFlavor& flavor);
// The one line clipping to a rectangle variable (the iOS targets request
// the graphics context).
QString clipToRectVariable(const QString& rect, DLCodeProcedural& code, const TargetFlavor& flavor);
// The clip to the frame's rectangle variable; a frame that resizes nothing
// is never declared, so it clips to its rectangle as written in place.
QString frameClip(DLCodeProcedural_RectangularGraphic& visitor, const std::shared_ptr<DLGraphic>& frame,
                  DLCodeProcedural& code, const TargetFlavor& flavor);
// "let <identifier> = <frame rectangle>".
QString swiftFrameDeclaration(DLCodeProcedural_RectangularGraphic& visitor, const std::shared_ptr<DLGraphic>& frame,
                              DLCodeProcedural& code);
QString symbolClip(const std::shared_ptr<DLGraphic>& symbol, DLCodeProcedural& code, const TargetFlavor& flavor);

} // namespace codegen

template <class Base, const codegen::TargetFlavor& Flavor>
class DLCodeTargetGroupLayer : public Base {
public:
    QString prefixOfGroup(const std::shared_ptr<DLGraphic>& group, DLCodeProcedural& code) override
    {
        return codegen::groupPrefix(*this, group, code, Flavor);
    }
    QString suffixOfGroup(const std::shared_ptr<DLGraphic>& group, DLCodeProcedural& code) override
    {
        return codegen::groupSuffix(*this, group, code, Flavor);
    }
};

template <class Base, const codegen::TargetFlavor& Flavor>
class DLCodeTargetFrameLayer : public Base {
public:
    QString clipOfGraphic(const std::shared_ptr<DLGraphic>& frame, DLCodeProcedural& code) override
    {
        return codegen::frameClip(*this, frame, code, Flavor);
    }
    QString declarationOfFrame(const std::shared_ptr<DLGraphic>& frame, DLCodeProcedural& code) override
    {
        if constexpr (Flavor.swift)
            return codegen::swiftFrameDeclaration(*this, frame, code);
        else
            return Base::declarationOfFrame(frame, code);
    }
};

template <class Base, const codegen::TargetFlavor& Flavor>
class DLCodeTargetSymbolLayer : public Base {
public:
    QString codeForClippingSymbol(const std::shared_ptr<DLGraphic>& symbol, DLCodeProcedural& code) override
    {
        return codegen::symbolClip(symbol, code, Flavor);
    }
};

#define DL_CODE_TARGET_CONTAINER_LAYERS(Target, Flavor)                                                          \
    template <class Base>                                                                                        \
    class DLCodeGroupLayer<Target, Base>                                                                         \
        : public DLCodeTargetGroupLayer<DLCodeRectangularGraphicLayer<Target, Base>, codegen::Flavor> {};        \
    template <class Base>                                                                                        \
    class DLCodeFrameLayer<Target, Base>                                                                         \
        : public DLCodeTargetFrameLayer<DLCodeRectangularGraphicLayer<Target, Base>, codegen::Flavor> {};        \
    template <class Base>                                                                                        \
    class DLCodeSymbolLayer<Target, Base>                                                                        \
        : public DLCodeTargetSymbolLayer<DLCodeRectangularGraphicLayer<Target, Base>, codegen::Flavor> {};

DL_CODE_TARGET_CONTAINER_LAYERS(DLCodeOSXObjectiveC, kOSXObjectiveCFlavor)
DL_CODE_TARGET_CONTAINER_LAYERS(DLCodeIOSObjectiveC, kIOSObjectiveCFlavor)
DL_CODE_TARGET_CONTAINER_LAYERS(DLCodeOSXSwift, kOSXSwiftFlavor)
DL_CODE_TARGET_CONTAINER_LAYERS(DLCodeIOSSwift, kIOSSwiftFlavor)
DL_CODE_TARGET_CONTAINER_LAYERS(DLCodeIOSMonoTouch, kIOSCSharpFlavor)

#undef DL_CODE_TARGET_CONTAINER_LAYERS
