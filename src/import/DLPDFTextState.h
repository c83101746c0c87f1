#pragma once
// The text settings of one PDF graphics state: rendering mode, font, the
// placement transform, spacing, scaling, leading and rise. A value: copies
// are independent, except that they share the map from the font's character
// codes to Unicode, which is read, never changed, once the font is set.

#include "platform/AffineTransform.h"
#include "platform/Font.h"
#include "platform/Geometry.h"

#include <QString>

#include <memory>
#include <optional>

class DLPDFUnicodeMap;

class DLPDFTextState {
public:
    // PDF rendering modes: 0 fill, 1 stroke, 2 both, 3 invisible, 4–6 the
    // same and clip, 7 clip only. Other values answer no to all three.
    static bool isRenderingModeFilled(int mode) { return mode == 0 || mode == 2 || mode == 4 || mode == 6; }
    static bool isRenderingModeStroked(int mode) { return mode == 1 || mode == 2 || mode == 5 || mode == 6; }
    static bool isRenderingModeClipped(int mode) { return mode >= 4 && mode <= 7; }
    // "fill", "stroke" and "clip" for those that hold, joined by ", ".
    static QString descriptionForRenderingMode(int mode);

    int renderingMode() const { return m_renderingMode; }
    void setRenderingMode(int mode) { m_renderingMode = mode; }
    bool isFilled() const { return isRenderingModeFilled(m_renderingMode); }
    bool isStroked() const { return isRenderingModeStroked(m_renderingMode); }
    bool isClipped() const { return isRenderingModeClipped(m_renderingMode); }

    // Shared between copies.
    const std::shared_ptr<const DLPDFUnicodeMap>& unicodeMap() const { return m_unicodeMap; }
    void setUnicodeMap(std::shared_ptr<const DLPDFUnicodeMap> map) { m_unicodeMap = std::move(map); }

    const std::optional<platform::Font>& font() const { return m_font; }
    // Setting a font takes its point size as the font size.
    void setFont(const std::optional<platform::Font>& font)
    {
        m_font = font;
        m_fontSize = font ? font->pointSize() : 0;
    }
    // The size the content selected, kept as given: the platform's fonts
    // raise small sizes, yet content often selects size 1 and scales the
    // text by its matrix instead.
    double fontSize() const { return m_fontSize; }
    void setFontSize(double size) { m_fontSize = size; }
    const std::optional<platform::AffineTransform>& baselineTransform() const { return m_baselineTransform; }
    void setBaselineTransform(const std::optional<platform::AffineTransform>& t) { m_baselineTransform = t; }

    double headIndent() const { return m_headIndent; }
    void setHeadIndent(double v) { m_headIndent = v; }
    double characterSpacing() const { return m_characterSpacing; }
    void setCharacterSpacing(double v) { m_characterSpacing = v; }
    double wordSpacing() const { return m_wordSpacing; }
    void setWordSpacing(double v) { m_wordSpacing = v; }
    // 1 for 100 %.
    double horizontalScale() const { return m_horizontalScale; }
    void setHorizontalScale(double v) { m_horizontalScale = v; }
    double leading() const { return m_leading; }
    void setLeading(double v) { m_leading = v; }
    // A second leading kept and scaled beside the first; no operator sets it.
    double nextLeading() const { return m_nextLeading; }
    void setNextLeading(double v) { m_nextLeading = v; }
    double rise() const { return m_rise; }
    void setRise(double v) { m_rise = v; }

    // The text's size on the page: the baseline transform's x and y scale
    // (y negative when it mirrors) times the font size; (0, 0)
    // without a transform or a font size.
    platform::Size scale() const;

private:
    int m_renderingMode = 0;
    std::shared_ptr<const DLPDFUnicodeMap> m_unicodeMap;
    std::optional<platform::Font> m_font;
    double m_fontSize = 0;
    std::optional<platform::AffineTransform> m_baselineTransform;
    double m_headIndent = 0;
    double m_characterSpacing = 0;
    double m_wordSpacing = 0;
    double m_horizontalScale = 1;
    double m_leading = 0;
    double m_nextLeading = 0;
    double m_rise = 0;
};
