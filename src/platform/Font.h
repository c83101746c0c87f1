#pragma once
// Fonts by PostScript name over Pango/HarfBuzz/fontconfig.
//
// fontconfig always finds *some* font for any request, so "installed" here
// means an exact match: a face whose PostScript name (read from the font's
// own name table) equals the requested one. A small fixed table maps the
// PostScript names of the usual desktop fonts (Helvetica, Times, Courier,
// Arial, …) to the metric-compatible free faces that stand in for them; such a
// font keeps the requested name and draws with the stand-in face.
//
// Font values are immutable, cheap to copy and may cross threads; everything
// that touches Pango happens through per-thread objects (see TextLayout).

#include "platform/Geometry.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

namespace platform {

// Trait bits; the numbers follow the platform's font trait mask.
enum FontTrait : unsigned {
    FontTraitItalic = 0x1,
    FontTraitBold = 0x2,
    FontTraitExpanded = 0x20,
    FontTraitCondensed = 0x40,
    FontTraitFixedPitch = 0x400,
};
using FontTraits = unsigned;

// One installed face of a family.
struct FontFace {
    QString postScriptName;
    QString familyName;
    QString faceName;     // "Bold Italic", "Book", …
    int weight = 5;       // the platform's 0…15 scale: 5 regular, 9 bold
    int cssWeight = 400;  // 100…900
    FontTraits traits = 0;
    QString description;  // Pango font description string (without size)
    // Vertical metrics as fractions of the em (y-up: descender negative).
    double ascender = 0.8, descender = -0.2, lineGap = 0;
    double capHeight = 0.7, xHeight = 0.5;
    double underlinePosition = -0.1, underlineThickness = 0.05;
    QString filePath;     // the font file, empty when the font system names none
};

// Roles of the fixed system-font table. Size 0 asks for the role's default size.
enum class FontRole {
    System,
    BoldSystem,
    UserFont,
    UserFixedPitch,
    ControlContent,
    Label,
    Menu,
    MenuBar,
    Message,
    Palette,
    TitleBar,
    ToolTips,
    // The platform's small system size and its sizes for the regular, small
    // and mini control sizes (named sizes of the font inspector).
    SmallSystem,
    ControlRegular,
    ControlSmall,
    ControlMini,
};

// Weights of the weighted system font.
enum class SystemFontWeight { UltraLight, Thin, Light, Regular, Medium, Semibold, Bold, Heavy, Black };

class Font {
public:
    // The null font (isNull()); drawing with it uses the default font.
    Font() = default;

    // The installed (or stand-in) font with this PostScript name. Size 0 (or
    // anything not finite or ≤ 0) is the default size 12; sizes below 3 are 3.
    // Returns the null font when the name is neither installed nor a known stand-in.
    static Font fontWithName(const QString& postScriptName, double size);
    // Exact-match test: a face with exactly this PostScript name is installed.
    static bool isInstalled(const QString& postScriptName);

    static Font systemFont(double size = 0);
    static Font boldSystemFont(double size = 0);
    static Font systemFontWithWeight(double size, SystemFontWeight weight);
    static Font userFixedPitchFont(double size = 0);
    static Font fontForRole(FontRole role, double size = 0);
    static double defaultSizeForRole(FontRole role);
    // The font used where text carries no font: Helvetica 12 (its stand-in).
    static Font defaultFont();

    // Installed families (sorted, synthesized aliases like "Sans" left out)
    // and the faces of one family in the order the font system lists them.
    static QStringList availableFontFamilies();
    static std::vector<FontFace> availableMembersOfFontFamily(const QString& family);
    static std::vector<FontFace> availableFaces();

    bool isNull() const { return !m_face; }
    // The name this font was asked for (the stand-in keeps it).
    QString fontName() const { return m_name; }
    // The PostScript name of the face that actually draws.
    QString facePostScriptName() const;
    QString familyName() const;
    QString faceName() const;
    QString displayName() const { return familyName() + QLatin1Char(' ') + faceName(); }
    double pointSize() const { return m_size; }
    FontTraits traits() const;
    bool isFixedPitch() const { return traits() & FontTraitFixedPitch; }
    // Whether the face that draws has a glyph of its own for the character
    // (symbol fonts have none for letters); false for the null font.
    bool hasGlyphForCharacter(char32_t character) const;
    const FontFace* face() const { return m_face.get(); }
    // The file of the face that draws; empty for the null font or when the
    // font system names no file.
    QString filePath() const { return m_face ? m_face->filePath : QString(); }

    // Same face and name at another size (same size rules as fontWithName).
    Font withSize(double size) const;
    // The member of the same family whose bold/italic traits are as asked,
    // keeping the other trait; this font when the family has none.
    Font convertedToHaveTraits(FontTraits add, FontTraits remove = 0) const;

    // Metrics in points (y-up: descender is negative).
    double ascender() const;
    double descender() const;
    double defaultLineHeight() const;  // ascender − descender (+ line gap)
    double capHeight() const;
    double xHeight() const;
    double underlinePosition() const;
    double underlineThickness() const;

    // Pango description string including the absolute size, for the text layer.
    QString pangoDescription() const;

    friend bool operator==(const Font& a, const Font& b);
    friend bool operator!=(const Font& a, const Font& b) { return !(a == b); }
    size_t hash() const;

private:
    Font(std::shared_ptr<const FontFace> face, QString name, double size);
    static double normalizedSize(double size, double defaultSize);

    std::shared_ptr<const FontFace> m_face;
    QString m_name;
    double m_size = 0;
};

// The fixed table of stand-ins: PostScript name → installed face name, or empty.
QString standInForPostScriptName(const QString& postScriptName);

} // namespace platform
