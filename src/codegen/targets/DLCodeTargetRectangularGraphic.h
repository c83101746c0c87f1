#pragma once
// What the drawing-API targets write for every graphic with a frame
// rectangle: the transform into the graphic's own space (of the graphics
// context in Swift and C#; the Objective-C targets keep the common Core
// Graphics calls), an affine-transform object for transforming paths, the
// transparency layer for opacity and blend modes, and in Swift and C# the
// blend mode's member name, in Swift the rectangle declared without a type.
//
// The targets differ in their language (Objective-C, Swift or C#) and
// platform (macOS or iOS), so one layer serves all five, shaped by a
// flavour record.

#include "codegen/targets/DLCodeTargetVisitorFamily.h"
#include "model/graphics/DLRectangularGraphic.h"

class DLCodeOSXObjectiveC;
class DLCodeIOSObjectiveC;
class DLCodeOSXSwift;
class DLCodeIOSSwift;
class DLCodeIOSMonoTouch;

namespace codegen {

struct TargetFlavor {
    bool swift;
    bool iOS;
    // The C# bindings of the iOS frameworks (iOS, not Swift).
    bool csharp = false;
};

inline constexpr TargetFlavor kOSXObjectiveCFlavor{false, false};
inline constexpr TargetFlavor kIOSObjectiveCFlavor{false, true};
inline constexpr TargetFlavor kOSXSwiftFlavor{true, false};
inline constexpr TargetFlavor kIOSSwiftFlavor{true, true};
inline constexpr TargetFlavor kIOSCSharpFlavor{false, true, true};

// The Swift member of a blend mode (".colorDodge"); the exclusive-or mode
// is ".xor", the platform's spelling. A mode outside the 28 keeps the
// common marker.
QString swiftBlendModeName(qint64 blendMode);
// The C# member of a blend mode ("CGBlendMode.ColorDodge"); a mode outside
// the 28 keeps the common marker.
QString csharpBlendModeName(qint64 blendMode);

// "let <identifier>Rect = <frame rectangle>", the frame as the graphic's
// own visitor gives it.
QString swiftRectDeclaration(DLCodeProcedural_RectangularGraphic& visitor, const std::shared_ptr<DLGraphic>& graphic,
                             DLCodeProcedural& code);
// The save line, a context call per applicable step, an empty line (Swift
// and C#).
QString contextBeginTransform(DLCodeProcedural_RectangularGraphic& visitor, const std::shared_ptr<DLGraphic>& graphic,
                              DLCodeProcedural& code, const TargetFlavor& flavor);
// Lines declaring "<identifier>Transformation" and applying the steps to it.
QString affineTransformDeclaration(DLCodeProcedural_RectangularGraphic& visitor,
                                   const std::shared_ptr<DLGraphic>& graphic, DLCodeProcedural& code,
                                   const TargetFlavor& flavor);
QString beginTransparencyLayer(DLCodeProcedural_RectangularGraphic& visitor, const std::shared_ptr<DLGraphic>& graphic,
                               DLCodeProcedural& code, const TargetFlavor& flavor);
QString endTransparencyLayer(const std::shared_ptr<DLGraphic>& graphic, DLCodeProcedural& code,
                             const TargetFlavor& flavor);
// The statements that set the context's alpha and blend mode.
QString setAlphaStatement(const QString& alpha, const TargetFlavor& flavor);
QString setBlendModeStatement(const QString& mode, const TargetFlavor& flavor);
// The statements that open and close a transparency layer.
QString beginTransparencyLayerStatement(const TargetFlavor& flavor);
QString endTransparencyLayerStatement(const TargetFlavor& flavor);

} // namespace codegen

template <class Base, const codegen::TargetFlavor& Flavor>
class DLCodeTargetRectangularGraphicLayer : public Base {
public:
    QString rectDeclarationOfGraphic(const std::shared_ptr<DLGraphic>& graphic, DLCodeProcedural& code) override
    {
        if constexpr (Flavor.swift)
            return codegen::swiftRectDeclaration(*this, graphic, code);
        else
            return Base::rectDeclarationOfGraphic(graphic, code);
    }
    QString usageExpressionForBlendModeOfGraphic(const std::shared_ptr<DLGraphic>& graphic,
                                                 DLCodeProcedural& code) override
    {
        if constexpr (Flavor.swift || Flavor.csharp) {
            const auto* r = dynamic_cast<const DLRectangularGraphic*>(graphic.get());
            const qint64 mode = r ? r->blendMode() : 0;
            return Flavor.swift ? codegen::swiftBlendModeName(mode) : codegen::csharpBlendModeName(mode);
        } else {
            return Base::usageExpressionForBlendModeOfGraphic(graphic, code);
        }
    }
    QString beginTransformOfGraphic(const std::shared_ptr<DLGraphic>& graphic, DLCodeProcedural& code) override
    {
        if constexpr (Flavor.swift || Flavor.csharp)
            return codegen::contextBeginTransform(*this, graphic, code, Flavor);
        else
            return Base::beginTransformOfGraphic(graphic, code);
    }
    QString declareAffineTransformForGraphic(const std::shared_ptr<DLGraphic>& graphic, DLCodeProcedural& code) override
    {
        return codegen::affineTransformDeclaration(*this, graphic, code, Flavor);
    }
    QString beginTransparencyLayerOfGraphic(const std::shared_ptr<DLGraphic>& graphic, DLCodeProcedural& code) override
    {
        return codegen::beginTransparencyLayer(*this, graphic, code, Flavor);
    }
    QString endTransparencyLayerOfGraphic(const std::shared_ptr<DLGraphic>& graphic, DLCodeProcedural& code) override
    {
        return codegen::endTransparencyLayer(graphic, code, Flavor);
    }
};

template <class Base>
class DLCodeRectangularGraphicLayer<DLCodeOSXObjectiveC, Base>
    : public DLCodeTargetRectangularGraphicLayer<DLCodeGraphicLayer<DLCodeOSXObjectiveC, Base>,
                                                 codegen::kOSXObjectiveCFlavor> {};
template <class Base>
class DLCodeRectangularGraphicLayer<DLCodeIOSObjectiveC, Base>
    : public DLCodeTargetRectangularGraphicLayer<DLCodeGraphicLayer<DLCodeIOSObjectiveC, Base>,
                                                 codegen::kIOSObjectiveCFlavor> {};
template <class Base>
class DLCodeRectangularGraphicLayer<DLCodeOSXSwift, Base>
    : public DLCodeTargetRectangularGraphicLayer<DLCodeGraphicLayer<DLCodeOSXSwift, Base>, codegen::kOSXSwiftFlavor> {};
template <class Base>
class DLCodeRectangularGraphicLayer<DLCodeIOSSwift, Base>
    : public DLCodeTargetRectangularGraphicLayer<DLCodeGraphicLayer<DLCodeIOSSwift, Base>, codegen::kIOSSwiftFlavor> {};
template <class Base>
class DLCodeRectangularGraphicLayer<DLCodeIOSMonoTouch, Base>
    : public DLCodeTargetRectangularGraphicLayer<DLCodeGraphicLayer<DLCodeIOSMonoTouch, Base>, codegen::kIOSCSharpFlavor> {
};
