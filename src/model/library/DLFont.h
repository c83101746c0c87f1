#pragma once
// The font of a text graphic for one target operating system (1 macOS,
// 2 iOS): a concrete font named by family, face and PostScript name, or a
// named system font ("systemFont", "boldSystemFont", "labelFont", …) that the
// target resolves at run time. Fonts are shared values: decoding answers the
// catalogue font equivalent to the stored one, and a font that matches none
// joins the process-wide list of fonts not installed here, so equal fonts
// read from documents are one object.
//
// Five catalogues, each made once per process: the installed macOS fonts
// (served here by the font system: families and members in its order), the
// macOS system fonts, a fixed list of iOS fonts, the iOS system fonts and the
// fonts read from documents that match none of these.
//
// DLFont.cpp holds the fonts, coefficients, equivalence and archive;
// DLFontCatalogues.cpp the catalogues and lookups by name; DLFontStacks.cpp
// the web font stacks and the lookup by family, weight and style words.

#include "platform/ArrayController.h"
#include "platform/ClassRegistry.h"
#include "platform/Font.h"
#include "platform/Object.h"

#include <QString>
#include <QStringList>
#include <QUrl>

#include <memory>
#include <vector>

class DLFont : public platform::Object {
    DL_OBJECT(DLFont, platform::Object)

public:
    enum OperatingSystem : quint64 { MacOS = 1, IOS = 2 };
    using List = std::vector<std::shared_ptr<DLFont>>;
    // Family name → that family's fonts, families in order of first appearance.
    using Dictionary = std::vector<std::pair<QString, List>>;
    // Family → the fall-back families written after it, in table order.
    using WebFontStacks = std::vector<std::pair<QString, QStringList>>;

    DLFont();
    ~DLFont() override;

    // A concrete font; an operating system other than 1 or 2 is a broken
    // precondition.
    static std::shared_ptr<DLFont> fontWithFamily(const QString& family, const QString& face, const QString& name,
                                                  quint64 operatingSystem);
    // A named system font; the same precondition.
    static std::shared_ptr<DLFont> systemFontWithName(const QString& systemName, quint64 operatingSystem);

    // The macOS catalogue font "HelveticaNeue". Where that face is not
    // installed a font of that name made once stands in (its metric-
    // compatible stand-in face draws it), so text always has a font.
    static std::shared_ptr<DLFont> defaultFont();
    // The installed macOS fonts and the fixed iOS catalogue, each made once.
    static const List& osxFonts();
    static const List& iosFonts();
    // osxFonts, osxSystemFonts, iosFonts, iosSystemFonts, as one new list.
    static List allFonts();
    static Dictionary fontDictionaryForFonts(const List& fonts);
    static const Dictionary& osxFontsDictionary();
    static const Dictionary& iosFontsDictionary();
    // Made anew on each call (the list only grows).
    static Dictionary nonInstalledFontsDictionary();
    // The fonts of one family in a dictionary; empty when it has none.
    static List fontsOfFamily(const Dictionary& dictionary, const QString& family);
    // PostScript name of an installed face of the family, or the empty string.
    static QString postScriptFontNameForFamily(const QString& family, const QString& face);
    // Family name, then sorting coefficient, then face name, all ascending.
    static std::vector<platform::SortDescriptor> sortDescriptors();
    // Sorts fonts by sortDescriptors.
    static void sortFonts(List& fonts);
    // The face of one family that best replaces the font's face (a null font
    // asks for a plain regular face); null for no faces.
    static std::shared_ptr<DLFont> bestFaceFromFonts(const List& faces, const DLFont* font);
    // iOS catalogue builders: an empty face is "Regular"; the PostScript name
    // is made from family, face and suffix (or given), without spaces.
    static std::shared_ptr<DLFont> iOSFontOfFamily(const QString& family, const QString& face, const QString& name);
    static List iOSFontsOfFamily(const QString& family, const QStringList& faces, const QString& suffix = {});
    // The macOS catalogue font whose platform font has that PostScript name;
    // null (and a log line) when there is none.
    static std::shared_ptr<DLFont> fontForNSFont(const platform::Font& font);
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
    // The one rule for a font that is not installed here, for drawing and
    // editing alike: the documents' system font (the family fontconfig
    // matches for Helvetica Neue, Nimbus Sans with the program's substitutes)
    // at the weight and slant the face's name suggests ("Bold", "Light",
    // "Italic"…; a PostScript name serves too), at the size (0: the system
    // font's). The interface's system font only where no such family is
    // installed.
    static platform::Font nsFontForMissingFont(const QString& faceName, double size);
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
    // The file of the platform font; empty when the platform knows none.
    QUrl url() const;
    QString filename() const;
    platform::Value valueForKey(const QString& key) const override;

    // ---- web targets (DLFontStacks.cpp)
    static const WebFontStacks& webFontStacks();
    // "monospace", "serif" or "sans-serif", judged from the platform font.
    QString genericWebFontFamily() const;
    // The CSS font-family stack, font style and font weight (each empty when
    // it does not apply). A concrete font without a family name (a damaged
    // file) stands under its PostScript name.
    void getWebFontStack(QString* stack, QString* style, QString* weight) const;
    // The catalogue font for a family or PostScript name and optional weight
    // and style words (null or empty for none); the default font's variants,
    // or the macOS system font, when the name is found nowhere.
    static std::shared_ptr<DLFont> fontByName(const QString& name, const QString& weight, const QString& style);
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
