/*
 * Connects the outline functions to the visitor classes of the targets. Each layer template
 * overrides bezierPathDeclarationOfGraphic on top of a base and forwards to one function, passing
 * itself as the visitor, so the function can ask it for expressions. The macro at the end then
 * specialises the shape layers for one target at a time, on top of that target's path graphic
 * layer.
 */
#pragma once
// The outlines of the shapes in the drawing-API targets: rounded
// rectangles (and rectangles) and ovals with the platform's own
// constructors, partly rounded rectangles from lines and quarter arcs on
// macOS and with a corner mask on iOS, arcs of ovals stretched to their
// frame, and polygons, stars and Bézier graphics point by point.

#include "codegen/targets/DLCodeTargetPathGraphic.h"

namespace codegen {

// Gives an empty string when the graphic is not a rounded rectangle; the same holds for ovals
// below.
QString roundedRectangleOutline(DLCodeProcedural_RoundedRectangle& visitor, const std::shared_ptr<DLGraphic>& graphic,
                                DLCodeProcedural& code, const TargetFlavor& flavor);
QString ovalOutline(DLCodeProcedural_Oval& visitor, const std::shared_ptr<DLGraphic>& graphic, DLCodeProcedural& code,
                    const TargetFlavor& flavor);
// The graphic's drawing path written element by element.
QString pointByPointOutline(DLCodeProcedural_PathGraphic& visitor, const std::shared_ptr<DLGraphic>& graphic,
                            DLCodeProcedural& code);

} // namespace codegen

// The flavor is a reference template parameter, so it must name a constant with static storage and
// is fixed when the class is compiled. Base has to derive from DLCodeProcedural_RoundedRectangle,
// because the object itself is passed on as that visitor.
template <class Base, const codegen::TargetFlavor& Flavor>
class DLCodeTargetRoundedRectangleLayer : public Base {
public:
    QString bezierPathDeclarationOfGraphic(const std::shared_ptr<DLGraphic>& graphic, DLCodeProcedural& code) override
    {
        return codegen::roundedRectangleOutline(*this, graphic, code, Flavor);
    }
};

// The same arrangement for ovals, with a Base that derives from DLCodeProcedural_Oval.
template <class Base, const codegen::TargetFlavor& Flavor>
class DLCodeTargetOvalLayer : public Base {
public:
    QString bezierPathDeclarationOfGraphic(const std::shared_ptr<DLGraphic>& graphic, DLCodeProcedural& code) override
    {
        return codegen::ovalOutline(*this, graphic, code, Flavor);
    }
};

// Takes no flavor: the syntax of the path elements is left to the visitor it passes on.
template <class Base>
class DLCodeTargetPointByPointLayer : public Base {
public:
    QString bezierPathDeclarationOfGraphic(const std::shared_ptr<DLGraphic>& graphic, DLCodeProcedural& code) override
    {
        return codegen::pointByPointOutline(*this, graphic, code);
    }
};

// One use makes four partial specialisations for a target. The polygon and the Bézier layer share
// the point by point template. The flavor is given without its namespace, as the macro adds
// codegen:: itself.
#define DL_CODE_TARGET_OUTLINE_LAYERS(Target, flavor)                                                              \
    template <class Base>                                                                                          \
    class DLCodeRoundedRectangleLayer<Target, Base>                                                                \
        : public DLCodeTargetRoundedRectangleLayer<DLCodePathGraphicLayer<Target, Base>, codegen::flavor> {};      \
    template <class Base>                                                                                          \
    class DLCodeOvalLayer<Target, Base>                                                                            \
        : public DLCodeTargetOvalLayer<DLCodePathGraphicLayer<Target, Base>, codegen::flavor> {};                  \
    template <class Base>                                                                                          \
    class DLCodePolygonLayer<Target, Base> : public DLCodeTargetPointByPointLayer<DLCodePathGraphicLayer<Target, Base>> { \
    };                                                                                                             \
    template <class Base>                                                                                          \
    class DLCodeBezierLayer<Target, Base> : public DLCodeTargetPointByPointLayer<DLCodePathGraphicLayer<Target, Base>> { \
    };

// A new target needs a line here, with its own flavor. The target class serves as a template
// argument that selects the specialisation.
DL_CODE_TARGET_OUTLINE_LAYERS(DLCodeOSXObjectiveC, kOSXObjectiveCFlavor)
DL_CODE_TARGET_OUTLINE_LAYERS(DLCodeIOSObjectiveC, kIOSObjectiveCFlavor)
DL_CODE_TARGET_OUTLINE_LAYERS(DLCodeOSXSwift, kOSXSwiftFlavor)
DL_CODE_TARGET_OUTLINE_LAYERS(DLCodeIOSSwift, kIOSSwiftFlavor)
DL_CODE_TARGET_OUTLINE_LAYERS(DLCodeIOSMonoTouch, kIOSCSharpFlavor)

#undef DL_CODE_TARGET_OUTLINE_LAYERS
