#pragma once
// A guide line the user placed on a canvas: a snap target through two points,
// infinite unless said otherwise.

#include "foundation/DLGeometry.h"
#include "platform/ClassRegistry.h"
#include "platform/Object.h"

class DLGraphic;

class DLStaticMagnetLineCustom : public platform::Object {
    DL_OBJECT(DLStaticMagnetLineCustom, platform::Object)

public:
    static std::shared_ptr<DLStaticMagnetLineCustom> staticMagnetLineWithLine(const DLLine& line, bool infinite,
                                                                              const std::shared_ptr<DLGraphic>& graphic,
                                                                              const platform::Value& userInfo);
    const DLLine& line() const { return m_line; }
    void setLine(const DLLine& line) { m_line = line; }
    bool isInfinite() const { return m_infinite; }

    void encodeWithCoder(platform::KeyedArchiver& coder) const override;
    void initWithCoder(platform::KeyedUnarchiver& coder) override;

private:
    DLLine m_line;
    bool m_infinite = true;
};
