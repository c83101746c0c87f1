// Fonts for web targets (a CSS font-family stack with fall-backs, a style and
// a weight) and the lookup of a catalogue font by family and style words, as
// importers read them from files.

#include "model/library/DLFont.h"

#include "foundation/StringAdditions.h"
#include "platform/Assert.h"
#include "platform/TextLayout.h"

namespace {

DLFont::WebFontStacks makeWebFontStacks()
{
    struct Row {
        const char* family;
        std::initializer_list<const char*> fallBacks;
    };
    static const Row rows[] = {
        {"-apple-system", {"Helvetica Neue", "Helvetica", "sans-serif"}},
        {"Arial", {"Helvetica Neue", "Helvetica", "sans-serif"}},
        {"Arial Black", {"Arial Bold", "Gadget", "sans-serif"}},
        {"Arial Narrow", {"Arial", "sans-serif"}},
        {"Arial Rounded MT Bold", {"Helvetica Rounded", "Arial", "sans-serif"}},
        {"Avant Garde", {"Avantgarde", "Century Gothic", "CenturyGothic", "AppleGothic", "sans-serif"}},
        {"Calibri", {"Candara", "Segoe", "Segoe UI", "Optima", "Arial", "sans-serif"}},
        {"Candara", {"Calibri", "Segoe", "Segoe UI", "Optima", "Arial", "sans-serif"}},
        {"Century Gothic", {"CenturyGothic", "AppleGothic", "sans-serif"}},
        {"Franklin Gothic Medium", {"Franklin Gothic", "ITC Franklin Gothic", "Arial", "sans-serif"}},
        {"Futura", {"Trebuchet MS", "Arial", "sans-serif"}},
        {"Geneva", {"Tahoma", "Verdana", "sans-serif"}},
        {"Gill Sans", {"Gill Sans MT", "Calibri", "sans-serif"}},
        {"Helvetica Neue", {"Helvetica", "Arial", "sans-serif"}},
        {"Impact", {"Haettenschweiler", "Franklin Gothic Bold", "Charcoal", "Helvetica Inserat",
                    "Bitstream Vera Sans Bold", "Arial Black", "sans-serif"}},
        {"Lucida Grande", {"Lucida Sans Unicode", "Lucida Sans", "Geneva", "Verdana", "sans-serif"}},
        {"Optima", {"Segoe", "Segoe UI", "Candara", "Calibri", "Arial", "sans-serif"}},
        {"Segoe UI", {"Frutiger", "Frutiger Linotype"}},
        {"Tahoma", {"Verdana", "Segoe", "sans-serif"}},
        {"Trebuchet MS", {"Lucida Grande", "Lucida Sans Unicode", "Lucida Sans", "Tahoma", "sans-serif"}},
        {"Verdana", {"Geneva", "sans-serif"}},
        {"Baskerville", {"Baskerville Old Face", "Hoefler Text", "Garamond", "Times New Roman", "serif"}},
        {"Big Caslon", {"Book Antiqua", "Palatino Linotype", "Georgia", "serif"}},
        {"Bodoni MT", {"Didot", "Didot LT STD", "Hoefler Text", "Garamond", "Times New Roman", "serif"}},
        {"Book Antiqua", {"Palatino", "Palatino Linotype", "Palatino LT STD", "Georgia", "serif"}},
        {"Calisto MT", {"Bookman Old Style", "Bookman", "Goudy Old Style", "Garamond", "Hoefler Text",
                        "Bitstream Charter", "Georgia", "serif"}},
        {"Cambria", {"Georgia", "serif"}},
        {"Didot", {"Didot LT STD", "Hoefler Text", "Garamond", "Times New Roman", "serif"}},
        {"Garamond", {"Baskerville", "Baskerville Old Face", "Hoefler Text", "Times New Roman", "serif"}},
        {"Georgia", {"Times", "Times New Roman", "serif"}},
        {"Goudy Old Style", {"Garamond", "Big Caslon", "Times New Roman", "serif"}},
        {"Hoefler Text", {"Baskerville old face", "Garamond", "Times New Roman", "serif"}},
        {"Lucida Bright", {"Georgia", "serif"}},
        {"Palatino", {"Palatino Linotype", "Palatino LT STD", "Book Antiqua", "Georgia", "serif"}},
        {"Perpetua", {"Baskerville", "Big Caslon", "Palatino Linotype", "Palatino", "URW Palladio L",
                      "Nimbus Roman No9 L", "serif"}},
        {"Rockwell", {"Courier Bold", "Courier", "Georgia", "Times", "Times New Roman", "serif"}},
        {"Rockwell Extra Bold", {"Rockwell Bold", "monospace"}},
        {"TimesNewRoman", {"Times New Roman", "Times", "Baskerville", "Georgia", "serif"}},
        {"Andale Mono", {"AndaleMono", "monospace"}},
        {"Consolas", {"monaco", "monospace"}},
        {"Courier New", {"Courier", "Lucida Sans Typewriter", "Lucida Typewriter", "monospace"}},
        {"Lucida Console", {"Lucida Sans Typewriter", "Monaco", "Bitstream Vera Sans Mono", "monospace"}},
        {"Lucida Sans Typewriter", {"Lucida Console", "Monaco", "Bitstream Vera Sans Mono", "monospace"}},
        {"Monaco", {"Consolas", "Lucida Console", "monospace"}},
    };
    DLFont::WebFontStacks stacks;
    for (const Row& row : rows) {
        QStringList fallBacks;
        for (const char* family : row.fallBacks)
            fallBacks << QString::fromLatin1(family);
        stacks.emplace_back(QString::fromLatin1(row.family), fallBacks);
    }
    return stacks;
}

// The name without its last "-" and what follows; the whole name without one.
QString nameWithoutSuffix(const QString& name)
{
    const qsizetype dash = name.lastIndexOf(QLatin1Char('-'));
    return dash < 0 ? name : name.left(dash);
}

} // namespace

const DLFont::WebFontStacks& DLFont::webFontStacks()
{
    static const WebFontStacks stacks = makeWebFontStacks();
    return stacks;
}

QString DLFont::genericWebFontFamily() const
{
    if (m_nsFont.isFixedPitch())
        return QStringLiteral("monospace");
    if (m_nsFont.isNull())
        return QStringLiteral("sans-serif");
    // Serifs show as extra straight segments in the outline of a "T".
    const platform::TextLayout layout(QStringLiteral("T"), m_nsFont, platform::Color::blackColor(),
                                      platform::ParagraphStyle(), 0);
    const platform::BezierPath outline = layout.glyphOutlines(platform::Point(), false);
    int straight = 0;
    for (const platform::PathElement& element : outline.elements())
        if (element.type == platform::PathElementType::MoveTo || element.type == platform::PathElementType::LineTo)
            ++straight;
    return straight >= 12 ? QStringLiteral("serif") : QStringLiteral("sans-serif");
}

namespace {

// One family of a CSS font-family list. A name that is not a plain run of
// letters, digits, '-' and '_' is quoted, its '"' and '\\' escaped; control
// characters (line breaks among them) are dropped. Documents carry any name,
// and one holding '"', ';' or '}' would otherwise end the declaration.
QString webFontFamilyName(const QString& name)
{
    QString kept;
    kept.reserve(name.size());
    bool plain = !name.isEmpty() && !name.front().isDigit();
    for (const QChar ch : name) {
        if (ch.unicode() < 0x20 || ch.unicode() == 0x7f || ch.category() == QChar::Other_Control)
            continue;
        if (!(ch.isLetterOrNumber() || ch == QLatin1Char('-') || ch == QLatin1Char('_')))
            plain = false;
        kept += ch;
    }
    if (plain && kept == name)
        return kept;
    QString quoted = QStringLiteral("\"");
    for (const QChar ch : kept) {
        if (ch == QLatin1Char('"') || ch == QLatin1Char('\\'))
            quoted += QLatin1Char('\\');
        quoted += ch;
    }
    quoted += QLatin1Char('"');
    return quoted;
}

} // namespace

void DLFont::getWebFontStack(QString* stack, QString* style, QString* weight) const
{
    // The face that draws this font here, when it is the font itself and not
    // a stand-in.
    const platform::FontFace* installedFace =
        !m_isSystemFont && !m_nsFont.isNull() && m_nsFont.facePostScriptName() == m_fontName ? m_nsFont.face()
                                                                                            : nullptr;
    QString key;
    QString name;
    if (m_isSystemFont) {
        key = QStringLiteral("-apple-system");
        name = m_systemName;
    } else {
        // A damaged file can leave a concrete font without a family name:
        // the installed face of its PostScript name knows its family, and
        // otherwise the PostScript name still names something a browser
        // may have.
        key = m_familyName.isEmpty() ? installedFace ? installedFace->familyName : m_fontName : m_familyName;
        name = m_faceName;
    }

    QStringList entries;
    if (!key.isEmpty())
        entries << key;
    bool known = false;
    for (const auto& [family, fallBacks] : webFontStacks())
        if (family == key) {
            entries << fallBacks;
            known = true;
            break;
        }
    if (!known)
        entries << genericWebFontFamily();
    const QString lowered = name.toLower();
    QString fontWeight;
    if (m_isSystemFont) {
        const qint64 coefficient = weightCoefficientForFaceName(m_systemName);
        if (coefficient != 400)
            fontWeight = coefficient == 700 ? QStringLiteral("bold") : QString::number(coefficient);
    } else if (lowered.contains(QLatin1String("bold")) || lowered.contains(QLatin1String("heavy")) ||
               lowered.contains(QLatin1String("black"))) {
        fontWeight = QStringLiteral("bold");
    } else if (installedFace && installedFace->cssWeight != 400) {
        // A light or medium face shares its family name with the regular
        // one: a browser (and any renderer matching by family) picks the
        // face by its weight, and the PostScript name in front of the
        // stack names no family there.
        fontWeight = QString::number(installedFace->cssWeight);
    }
    QString fontStyle;
    if (lowered.contains(QLatin1String("oblique")))
        fontStyle = QStringLiteral("oblique");
    else if (lowered.contains(QLatin1String("italic")))
        fontStyle = QStringLiteral("italic");

    // A face name that is not installed here is empty: nothing to put first.
    if (!m_isSystemFont && !m_fontName.isEmpty() && (entries.isEmpty() || m_fontName != entries.front()))
        entries.prepend(m_fontName);

    for (QString& entry : entries)
        entry = webFontFamilyName(entry);
    if (stack)
        *stack = entries.join(QStringLiteral(", "));
    if (style)
        *style = fontStyle;
    if (weight)
        *weight = fontWeight;
}

std::shared_ptr<DLFont> DLFont::fontByName(const QString& name, const QString& weight, const QString& style)
{
    using foundation::containsSubstring;
    List family = fontsOfFamily(osxFontsDictionary(), name);
    if (family.empty())
        family = fontsOfFamily(iosFontsDictionary(), name);
    if (!family.empty()) {
        for (const auto& font : family)
            if ((weight.isNull() || font->faceName().startsWith(weight)) && containsSubstring(font->faceName(), style))
                return font;
        for (const auto& font : family)
            if (containsSubstring(font->faceName(), weight) && containsSubstring(font->faceName(), style))
                return font;
        for (const char* plain : {"Regular", "Book"})
            for (const auto& font : family)
                if (font->faceName() == QLatin1String(plain))
                    return font;
        return family.front();
    }

    const List all = allFonts();
    std::shared_ptr<DLFont> base;
    for (const auto& font : all)
        if (!font->isSystemFont() && (font->familyName() == name || font->fontName() == name)) {
            base = font;
            break;
        }
    if (!base)
        base = defaultFont();
    // Without any default font there is no stem to build variants from.
    if (!base)
        return osxSystemFont();

    const QString stem = nameWithoutSuffix(base->fontName());
    const QString mt = QStringLiteral("MT");
    QStringList candidates;
    auto addForms = [&](const QString& words) {
        if (stem.endsWith(mt))
            candidates << stem.chopped(2) + QLatin1Char('-') + words + mt;
        candidates << stem + QLatin1Char('-') + words;
    };
    if (!weight.isEmpty() && !style.isEmpty())
        addForms(weight + style);
    if (!weight.isEmpty())
        addForms(weight);
    if (!style.isEmpty())
        addForms(style);
    for (const QString& candidate : candidates)
        for (const auto& font : all)
            if (font->fontName() == candidate)
                return font;
    return base;
}
