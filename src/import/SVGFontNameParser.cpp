/*
 * Picks one font name from a CSS family list. Pieces are tried from left to right after blanks and
 * quotes are stripped from their ends. A generic keyword gives a fixed name at once, without a
 * look at the installed fonts; another name counts only if the platform lists it as a family or
 * face.
 */
#include "import/SVGFontNameParser.h"

#include "platform/Font.h"

#include <QSet>

namespace {

struct SVGInstalledFonts {
    QSet<QString> families;
    QSet<QString> faces;
};

// The installed fonts do not change while the program runs; listing them is
// costly, so it happens once.
const SVGInstalledFonts& svgInstalledFonts()
{
    // Built on the first call, so a list that is settled by a generic keyword does not pay for the
    // listing.
    static const SVGInstalledFonts fonts = [] {
        SVGInstalledFonts f;
        for (const QString& family : platform::Font::availableFontFamilies())
            f.families.insert(family);
        for (const platform::FontFace& face : platform::Font::availableFaces())
            f.faces.insert(face.postScriptName);
        return f;
    }();
    return fonts;
}

} // namespace

QString SVGFontNameParser::parseFontFromFamily(QStringView text)
{
    const auto isTrimmed = [](QChar c) { return c == u' ' || c == u'\t' || c == u'\'' || c == u'"'; };
    for (QStringView piece : text.split(u',')) {
        while (!piece.isEmpty() && isTrimmed(piece.front()))
            piece = piece.mid(1);
        while (!piece.isEmpty() && isTrimmed(piece.back()))
            piece.chop(1);
        if (piece.isEmpty())
            continue;
        // Only the generic keywords ignore case. Installed names are compared as written, so
        // "SERIF" gives Times, while a family spelled in another case than the listed one is
        // passed over.
        const QString lower = piece.toString().toLower();
        if (lower == u"sans-serif")
            return QStringLiteral("Helvetica");
        if (lower == u"serif")
            return QStringLiteral("Times");
        if (lower == u"monospace")
            return QStringLiteral("Courier");
        if (lower == u"cursive")
            return QStringLiteral("Comic Sans");
        if (lower == u"fantasy")
            return QStringLiteral("Impact");
        const QString name = piece.toString();
        const SVGInstalledFonts& installed = svgInstalledFonts();
        if (installed.families.contains(name) || installed.faces.contains(name))
            return name;
    }
    return QStringLiteral("Helvetica");
}
