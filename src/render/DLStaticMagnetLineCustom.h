#pragma once
// A guide line the user placed on a canvas: a snap target through two points,
// infinite unless said otherwise.

#include "render/DLMagnet.h"

class DLStaticMagnetLineCustom : public DLStaticMagnetLine {
    DL_OBJECT(DLStaticMagnetLineCustom, DLStaticMagnetLine)

public:
    static std::shared_ptr<DLStaticMagnetLineCustom> staticMagnetLineWithLine(const DLLine& line, bool infinite,
                                                                              const std::shared_ptr<DLGraphic>& graphic,
                                                                              const platform::Value& userInfo);
    void encodeWithCoder(platform::KeyedArchiver& coder) const override;
    void initWithCoder(platform::KeyedUnarchiver& coder) override;
};
