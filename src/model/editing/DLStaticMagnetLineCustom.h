#pragma once
// A guide line the user placed on a canvas: a snap target through two points,
// kept and archived by the canvas ("customLineMagnets"), drawn across the
// whole view in opaque magenta while something snaps to it.

#include "model/editing/DLMagnet.h"

class DLStaticMagnetLineCustom : public DLStaticMagnetLine {
    DL_OBJECT(DLStaticMagnetLineCustom, DLStaticMagnetLine)

public:
    static std::shared_ptr<DLStaticMagnetLineCustom> staticMagnetLineWithLine(const DLLine& line, bool infinite,
                                                                              const std::shared_ptr<DLGraphic>& graphic,
                                                                              const platform::Value& userInfo);
    void drawWithTransformer(const DLModelViewTransformer* transformer, bool usePixelGrid, bool useGuides) override;
};
