#pragma once
// The font panel and the change its user made. Choosing a font in the panel
// (a QFontDialog) records a pending conversion, "to this family, face and
// size", and tells the one who opened the panel; that target then asks
// convertFont for each font it changes. Tests set the conversion directly.
//
// Main thread only.

#include "platform/Font.h"

#include <QFontDialog>
#include <QPointer>

#include <functional>

class QWidget;

namespace platform::ui {

class FontManager {
public:
    using Conversion = std::function<Font(const Font&)>;

    // The application's font manager.
    static FontManager& shared();

    FontManager();
    ~FontManager();
    FontManager(const FontManager&) = delete;
    FontManager& operator=(const FontManager&) = delete;

    // The font as the pending change makes it; the font itself while none is pending.
    Font convertFont(const Font& font) const;
    const Conversion& conversion() const { return m_conversion; }
    void setConversion(Conversion conversion) { m_conversion = std::move(conversion); }
    // The conversion to one chosen font: every font becomes that one.
    static Conversion conversionToFont(const Font& chosen);
    // The face of the family closest to the style (by face name, else the
    // first face), at the size; the null font when the family has no faces.
    static Font fontForFamily(const QString& family, const QString& styleName, double pointSize);

    // Shows the panel over the parent's window, starting at the font. The
    // font chosen there becomes the pending conversion and runs `changed`;
    // closing the panel deletes it. A call while it is open reuses it.
    void orderFrontFontPanel(QWidget* parent, const Font& initial, std::function<void(FontManager&)> changed);
    // The panel while it exists (tests).
    QFontDialog* fontPanel() const { return m_panel; }

private:
    Conversion m_conversion;
    QPointer<QFontDialog> m_panel;
    std::function<void(FontManager&)> m_changed;
};

} // namespace platform::ui
