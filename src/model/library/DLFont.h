#pragma once
// The font of a text graphic for one target operating system (1 macOS,
// 2 iOS): a concrete font named by family, face and PostScript name, or a
// named system font ("systemFont", "boldSystemFont", "labelFont", …) that the
// target resolves at run time. Fonts are shared values: decoding answers the
// catalogue font equivalent to the stored one, and a font that matches none
// joins the process-wide list of fonts not installed here, so equal fonts
// read from documents are one object.
//
// The catalogues held so far are the default font and the system fonts of
// both operating systems; the installed-font and iOS font catalogues join
// them with the font pickers.

#include "platform/ClassRegistry.h"
#include "platform/Font.h"
#include "platform/Object.h"

#include <QString>

#include <memory>
#include <vector>

class DLFont : public platform::Object {
    DL_OBJECT(DLFont, platform::Object)

public:
    enum OperatingSystem : quint64 { MacOS = 1, IOS = 2 };
    using List = std::vector<std::shared_ptr<DLFont>>;

    DLFont();
    ~DLFont() override;

    // A concrete font; an operating system other than 1 or 2 is a broken
    // precondition.
    static std::shared_ptr<DLFont> fontWithFamily(const QString& family, const QString& face, const QString& name,
                                                  quint64 operatingSystem);
    // A named system font; the same precondition.
    static std::shared_ptr<DLFont> systemFontWithName(const QString& systemName, quint64 operatingSystem);

    // The macOS font "HelveticaNeue", made once. Where that face is not
    // installed its metric-compatible stand-in draws it under that name.
    static std::shared_ptr<DLFont> defaultFont();
    // The seventeen macOS and ten iOS system fonts, each list made once.
    static const List& osxSystemFonts();
    static const List& iosSystemFonts();
    static std::shared_ptr<DLFont> osxSystemFont();
    static std::shared_ptr<DLFont> iosSystemFont();
    // Fonts met while decoding that match no catalogue font (only grows).
    static List nonInstalledFonts();
    // The catalogue font equivalent to the font (same system flag, operating
    // system, PostScript and system names; family and face are not compared),
    // also among the fonts not installed; null when there is none.
    static std::shared_ptr<DLFont> fontEquivalentWithFont(const DLFont& font);
    // The platform font of a system font name at the platform's default size.
    static platform::Font nsFontForSystemFontName(const QString& name);
    static qint64 weightCoefficientForFaceName(const QString& faceName);
    static qint64 sortingCoefficientForFaceName(const QString& faceName);

    bool isSystemFont() const { return m_isSystemFont; }
    quint64 operatingSystem() const { return m_operatingSystem; }
    const QString& familyName() const { return m_familyName; }
    const QString& faceName() const { return m_faceName; }
    const QString& fontName() const { return m_fontName; }
    const QString& systemName() const { return m_systemName; }
    // The font as this platform resolves it (12 points for concrete fonts).
    const platform::Font& nsFont() const { return m_nsFont; }
    qint64 weightCoefficient() const { return m_weightCoefficient; }
    qint64 sortingCoefficient() const { return m_sortingCoefficient; }

    // Field by field: system flag, operating system and the four names.
    bool isEqualTo(const DLFont& other) const;
    // iOS "boldSystemFont" becomes the iOS "semiboldSystemFont"; every other
    // font answers itself.
    std::shared_ptr<DLFont> iosBoldSystemFontMigrationReplacement();

    void encodeWithCoder(platform::KeyedArchiver& coder) const override;
    void initWithCoder(platform::KeyedUnarchiver& coder) override;
    // The equivalent catalogue font stands for the decoded one.
    std::shared_ptr<platform::Object> awakeAfterUsingCoder(platform::KeyedUnarchiver& coder) override;

private:
    void initializeFont();
    void initializeSystemFont();
    // The platform font for the stored names (decoding stores no platform font).
    platform::Font resolvedNSFont() const;

    bool m_isSystemFont = false;
    quint64 m_operatingSystem = MacOS;
    QString m_familyName;
    QString m_faceName;
    QString m_fontName;
    QString m_systemName;
    platform::Font m_nsFont;
    qint64 m_weightCoefficient = 0;
    qint64 m_sortingCoefficient = 0;
};

using DLFontPtr = std::shared_ptr<DLFont>;
