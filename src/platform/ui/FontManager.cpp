/*
 * Turns a font picked in a QFontDialog into a stored conversion that callers then apply font by
 * font. orderFrontFontPanel keeps the caller's callback and builds the dialog if none exists; a
 * pick there is matched to a face by fontForFamily, stored in m_conversion, and only then
 * announced, so the callback can already call convertFont. The conversion stays pending until
 * another replaces it.
 */
#include "platform/ui/FontManager.h"

#include <QFontDialog>

namespace platform::ui {

FontManager& FontManager::shared()
{
    static FontManager manager;
    return manager;
}

FontManager::FontManager() = default;

// The panel deletes itself when closed; one still open at exit goes with its parent window.
FontManager::~FontManager() = default;

Font FontManager::convertFont(const Font& font) const
{
    return m_conversion ? m_conversion(font) : font;
}

FontManager::Conversion FontManager::conversionToFont(const Font& chosen)
{
    return [chosen](const Font&) { return chosen; };
}

Font FontManager::fontForFamily(const QString& family, const QString& styleName, double pointSize)
{
    const std::vector<FontFace> faces = Font::availableMembersOfFontFamily(family);
    if (faces.empty())
        return Font();
    const FontFace* face = &faces.front();
    for (const FontFace& candidate : faces)
        if (candidate.faceName.compare(styleName, Qt::CaseInsensitive) == 0) {
            face = &candidate;
            break;
        }
    return Font::fontWithName(face->postScriptName, pointSize);
}

void FontManager::orderFrontFontPanel(QWidget* parent, const Font& initial, std::function<void(FontManager&)> changed)
{
    // Replaced on each call, even while the panel is open: the handler below is connected once per
    // panel and reads m_changed at the moment of a pick, so the latest caller is the one told.
    m_changed = std::move(changed);
    if (!m_panel) {
        m_panel = new QFontDialog(parent ? parent->window() : nullptr);
        m_panel->setWindowTitle(QStringLiteral("Fonts"));
        m_panel->setAttribute(Qt::WA_DeleteOnClose);
        QObject::connect(m_panel, &QFontDialog::fontSelected, m_panel, [this](const QFont& font) {
            // pointSizeF is -1 for a font sized in pixels, so 12 stands in.
            const double size = font.pointSizeF() > 0 ? font.pointSizeF() : 12;
            Font chosen = fontForFamily(font.family(), font.styleName(), size);
            if (chosen.isNull())
                chosen = Font::systemFont(size);
            m_conversion = conversionToFont(chosen);
            if (m_changed)
                m_changed(*this);
        });
    }
    if (!initial.isNull()) {
        QFont start(initial.familyName());
        start.setStyleName(initial.faceName());
        start.setPointSizeF(initial.pointSize() > 0 ? initial.pointSize() : 12);
        m_panel->setCurrentFont(start);
    }
    m_panel->show();
    m_panel->raise();
}

} // namespace platform::ui
