#pragma once
// The gradient and image fills of a path graphic in the drawing-API
// targets: the drawing calls of two-point and radial gradients (whose
// geometry the procedural visitor computes), the angle gradient (a call on
// macOS; on iOS, which has no angle parameter, start and end points worked
// out now or in code), and the image patterns fixed to the shape or to the
// background. One layer serves all five, shaped by the flavour.

#include "codegen/targets/DLCodeTargetRectangularGraphic.h"

namespace codegen {

QString twoPointGradientDrawing(const QString& start, const QString& end, const QString& gradient,
                                const std::shared_ptr<DLGraphic>& graphic, DLCodeProcedural& code,
                                const TargetFlavor& flavor);
QString radialGradientDrawing(const QString& start, const QString& startRadius, const QString& end,
                              const QString& endRadius, const QString& gradient,
                              const std::shared_ptr<DLGraphic>& graphic, DLCodeProcedural& code,
                              const TargetFlavor& flavor);
QString angleGradientDrawing(DLCodeProcedural_PathGraphic& visitor, const std::shared_ptr<DLGraphic>& graphic,
                             DLCodeProcedural& code, const TargetFlavor& flavor);
QString imageFillFixedToShape(DLCodeProcedural_PathGraphic& visitor, const std::shared_ptr<DLGraphic>& graphic,
                              DLCodeProcedural& code, const TargetFlavor& flavor);
QString imageFillFixedToBackground(const std::shared_ptr<DLGraphic>& graphic, DLCodeProcedural& code,
                                   const TargetFlavor& flavor);

} // namespace codegen

template <class Base, const codegen::TargetFlavor& Flavor>
class DLCodeTargetFillLayer : public Base {
public:
    QString drawingCodeForTwoPointGradientStartCenter(const QString& startCenter, const QString& endCenter,
                                                      const QString& fill, const std::shared_ptr<DLGraphic>& graphic,
                                                      DLCodeProcedural& code) override
    {
        return codegen::twoPointGradientDrawing(startCenter, endCenter, fill, graphic, code, Flavor);
    }
    QString drawingCodeForRadialGradientStartCenter(const QString& startCenter, const QString& startRadius,
                                                    const QString& endCenter, const QString& endRadius,
                                                    const QString& fill, const std::shared_ptr<DLGraphic>& graphic,
                                                    DLCodeProcedural& code) override
    {
        return codegen::radialGradientDrawing(startCenter, startRadius, endCenter, endRadius, fill, graphic, code,
                                              Flavor);
    }
    QString drawingCodeForAngleGradientOfGraphic(const std::shared_ptr<DLGraphic>& graphic,
                                                 DLCodeProcedural& code) override
    {
        return codegen::angleGradientDrawing(*this, graphic, code, Flavor);
    }
    QString drawingCodeForImageFillOfGraphicFixedToShape(const std::shared_ptr<DLGraphic>& graphic,
                                                         DLCodeProcedural& code) override
    {
        return codegen::imageFillFixedToShape(*this, graphic, code, Flavor);
    }
    QString drawingCodeForImageFillOfGraphicFixedToBackground(const std::shared_ptr<DLGraphic>& graphic,
                                                              DLCodeProcedural& code) override
    {
        return codegen::imageFillFixedToBackground(graphic, code, Flavor);
    }
};
