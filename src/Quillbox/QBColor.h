#pragma once
// A colour of the portable document: red, green, blue and alpha in sRGB
// (normally 0…1, not clamped). Compared field by field, exactly.

#include "Quillbox/QBObject.h"

#include "platform/Color.h"

#include <optional>

class QBColor;
using QBColorPtr = std::shared_ptr<QBColor>;

class QBColor : public QBObject {
    DL_OBJECT(QBColor, QBObject)

public:
    QBColor() = default;
    static QBColorPtr colorWithRed(double red, double green, double blue, double alpha);
    static QBColorPtr clear() { return colorWithRed(0, 0, 0, 0); }
    static QBColorPtr black() { return colorWithRed(0, 0, 0, 1); }
    static QBColorPtr white() { return colorWithRed(1, 1, 1, 1); }
    // Red, green and blue converted from the colour's space into sRGB (0 for
    // a colour that is not of the RGB model); alpha as it is.
    static QBColorPtr colorWithCGColor(const platform::Color& color);
    static QBColorPtr colorWithNSColor(const platform::Color& color) { return colorWithCGColor(color); }

    // The space of the colour's components.
    static platform::ColorSpace CGColorSpace() { return platform::ColorSpace::SRGB; }

    double red() const { return m_red; }
    void setRed(double v) { m_red = v; }
    double green() const { return m_green; }
    void setGreen(double v) { m_green = v; }
    double blue() const { return m_blue; }
    void setBlue(double v) { m_blue = v; }
    double alpha() const { return m_alpha; }
    void setAlpha(double v) { m_alpha = v; }

    platform::Color CGColor() const;
    platform::Color NSColor() const { return CGColor(); }
    // The interpreter's colour object; QBXValueWithAlpha multiplies the
    // colour's alpha by the factor.
    platform::Value QBXValue() const { return QBXValueWithAlpha(1); }
    platform::Value QBXValueWithAlpha(double factor) const;
    QBColorPtr copy() const { return colorWithRed(m_red, m_green, m_blue, m_alpha); }

    bool isEqual(const platform::Object& other) const override;
    std::size_t hash() const override;
    QBDescription quillboxDescription() const override;
    void encodeWithCoder(platform::KeyedArchiver& coder) const override;
    void initWithCoder(platform::KeyedUnarchiver& coder) override;

private:
    double m_red = 0;
    double m_green = 0;
    double m_blue = 0;
    double m_alpha = 0;
};
