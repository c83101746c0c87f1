#pragma once
// A shadow of the portable document: a base colour, an offset, an alpha
// (0…1) that scales the base colour's own, and a blur radius. Compared by
// identity.

#include "Quillbox/QBColor.h"
#include "Quillbox/QBGeometry.h"

#include "platform/Shadow.h"

class QBShadow;
using QBShadowPtr = std::shared_ptr<QBShadow>;

class QBShadow : public QBObject {
    DL_OBJECT(QBShadow, QBObject)

public:
    QBShadow() = default;
    void init() override;
    static QBShadowPtr shadowWithColor(const QBColorPtr& color, double alpha, const QBPointPtr& offset, double radius);
    // No colour (all 0), alpha 0, no offset, no blur.
    static QBShadowPtr clear();
    static QBShadowPtr shadowWithNSShadow(const platform::Shadow& shadow);

    // Never none: none becomes an all-0 colour, a zero offset.
    const QBColorPtr& baseColor() const { return m_baseColor; }
    void setBaseColor(const QBColorPtr& color) { m_baseColor = color ? color : QBColor::clear(); }
    const QBPointPtr& offset() const { return m_offset; }
    void setOffset(const QBPointPtr& offset) { m_offset = offset ? offset : QBPoint::zero(); }
    double alpha() const { return m_alpha; }
    // Clamped to 0…1; NaN is 0.
    void setAlpha(double alpha);
    double radius() const { return m_radius; }
    void setRadius(double radius) { m_radius = radius; }

    // The base colour with the shadow's alpha multiplied in (the base colour
    // itself when alpha is 1).
    QBColorPtr color() const;

    platform::Shadow NSShadowUsingNSColor(const platform::Color& color) const;
    platform::Shadow NSShadow() const { return NSShadowUsingNSColor(color()->NSColor()); }
    // {"color": colour object, "offset": size, "blurRadius": number}.
    platform::Value QBXValue() const;

    QBDescription quillboxDescription() const override;
    void encodeWithCoder(platform::KeyedArchiver& coder) const override;
    void initWithCoder(platform::KeyedUnarchiver& coder) override;

private:
    QBColorPtr m_baseColor = std::make_shared<QBColor>();
    QBPointPtr m_offset = std::make_shared<QBPoint>();
    double m_alpha = 0;
    double m_radius = 0;
};
