// The catalogues of installed macOS fonts and of iOS fonts, the family
// dictionaries, the best replacement face and the lookups by platform font.

#include "model/library/DLFont.h"

#include "platform/Assert.h"

#include <algorithm>

namespace {

// The macOS catalogue: every member of every family the font system lists.
DLFont::List makeOsxFonts()
{
    // The PostScript name is looked up again by family and face rather than taken from the member,
    // so two members of one family with the same face name both get the name of the first.
    DLFont::List fonts;
    for (const QString& family : platform::Font::availableFontFamilies())
        for (const platform::FontFace& member : platform::Font::availableMembersOfFontFamily(family))
            fonts.push_back(DLFont::fontWithFamily(family, member.faceName,
                                                   DLFont::postScriptFontNameForFamily(family, member.faceName),
                                                   DLFont::MacOS));
    return fonts;
}

// One line of the iOS table: a face list (with a suffix), or single fonts
// given as face = PostScript name (a null face is "Regular", a null name is
// made from family and face).
struct FaceList {
    const char* family;
    // The list does not own its array. For a row written in place the array lasts until the add()
    // call ends, so a row must not be stored for later; add() turns the texts into QStrings before
    // it returns.
    std::initializer_list<const char*> faces;
    // Goes behind the face, or directly behind the family when the face is empty: "Arial" with
    // "MT" gives "ArialMT" and "Arial-BoldMT".
    const char* suffix = "";
};
struct SingleFont {
    const char* face;
    const char* name;
};
struct SingleFonts {
    const char* family;
    std::initializer_list<SingleFont> fonts;
};

QString fromLatin1OrNull(const char* text)
{
    // A null pointer stays a null QString, which iOSFontOfFamily() tells apart from an empty one:
    // a null name is made from family and face, an empty one would be kept as it is.
    return text ? QString::fromLatin1(text) : QString();
}

DLFont::List makeIosFonts()
{
    DLFont::List fonts;
    // Rows are appended in the order of the calls below, and that order carries over to the family
    // dictionary and to lookups that take the first match.
    auto add = [&fonts](const FaceList& line) {
        QStringList faces;
        for (const char* face : line.faces)
            faces << QString::fromLatin1(face);
        for (auto& font : DLFont::iOSFontsOfFamily(QString::fromLatin1(line.family), faces,
                                                   QString::fromLatin1(line.suffix)))
            fonts.push_back(std::move(font));
    };
    auto addSingles = [&fonts](const SingleFonts& line) {
        for (const SingleFont& single : line.fonts)
            fonts.push_back(DLFont::iOSFontOfFamily(QString::fromLatin1(line.family), fromLatin1OrNull(single.face),
                                                    fromLatin1OrNull(single.name)));
    };
    const std::initializer_list<const char*> avenirNext = {
        "Ultra Light", "Ultra Light Italic", "Regular", "Italic", "Medium", "Medium Italic",
        "Demi Bold", "Demi Bold Italic", "Bold", "Bold Italic", "Heavy", "Heavy Italic"};
    // The empty face stands for a font whose PostScript name has no face part: "Geeza Pro" gives
    // "GeezaPro", labelled "Regular", and "GeezaPro-Bold".
    const std::initializer_list<const char*> plainAndBold = {"", "Bold"};

    add({"Avenir", {"Light", "Light Oblique", "Roman", "Oblique", "Book", "Book Oblique", "Medium", "Medium Oblique",
                    "Heavy", "Heavy Oblique", "Black", "Black Oblique"}});
    add({"Avenir Next", avenirNext});
    add({"Avenir Next Condensed", avenirNext});
    add({"Helvetica", {"Light", "Light Oblique", "", "Oblique", "Bold", "Bold Oblique"}});
    // The empty face gives the bare name "HelveticaNeue". Writing "Regular" here would give
    // "HelveticaNeue-Regular" instead, so the two spellings are not interchangeable between rows.
    add({"Helvetica Neue", {"Ultra Light", "Ultra Light Italic", "Thin", "Thin Italic", "Light", "Light Italic", "",
                            "Italic", "Medium", "Medium Italic", "Bold", "Bold Italic", "Condensed Bold",
                            "Condensed Black"}});
    addSingles({"Academy Engraved LET", {{"Plain", "AcademyEngravedLetPlain"}}});
    add({"American Typewriter", {"Light", "", "Bold", "Condensed", "Condensed Bold", "Condensed Light"}});
    add({"Apple SD Gothic Neo", {"Thin", "Light", "Regular", "Medium", "Semi Bold", "Bold"}});
    add({"Arial", {"", "Italic", "Bold", "Bold Italic"}, "MT"});
    // With both values null the font is labelled "Regular" and named after its family without
    // spaces: "ArialRoundedMTBold".
    addSingles({"Arial Rounded MT Bold", {{nullptr, nullptr}}});
    add({"Baskerville", {"", "Italic", "Semi Bold", "Semi Bold Italic", "Bold", "Bold Italic"}});
    // These names share no stem with the family, so they cannot be derived and are spelled out.
    addSingles({"Bodoni 72", {{"Book", "BodoniSvtyTwoITCTT-Book"},
                              {"Book Italic", "BodoniSvtyTwoITCTT-BookIta"},
                              {"Bold", "BodoniSvtyTwoITCTT-Bold"}}});
    addSingles({"Bodoni 72 Oldstyle", {{"Book", "BodoniSvtyTwoOSITCTT-Book"},
                                       {"Book Italic", "BodoniSvtyTwoOSITCTT-BookIt"},
                                       {"Bold", "BodoniSvtyTwoOSITCTT-Bold"}}});
    addSingles({"Bodoni 72 Smallcaps", {{"Book", "BodoniSvtyTwoSCITCTT-Book"}}});
    // The face is null, so the font is labelled "Regular" although its PostScript name ends in
    // "-Bold".
    addSingles({"Bradley Hand", {{nullptr, "BradleyHandITCTT-Bold"}}});
    add({"Chalkboard SE", {"Light", "Regular", "Bold"}});
    addSingles({"Chalkduster", {{nullptr, nullptr}}});
    add({"Cochin", {"", "Italic", "Bold", "Bold Italic"}});
    add({"Copperplate", {"Light", "", "Bold"}});
    add({"Courier", {"", "Oblique", "Bold", "Bold Oblique"}});
    // add() with the suffix "MT" would give "CourierNew-BoldMT"; the names here have an extra "PS"
    // before the dash, hence single fonts.
    addSingles({"Courier New", {{"Regular", "CourierNewPSMT"},
                                {"Italic", "CourierNewPS-ItalicMT"},
                                {"Bold", "CourierNewPS-BoldMT"},
                                {"Bold Italic", "CourierNewPS-BoldItalicMT"}}});
    addSingles({"DIN", {{"Bold", "DINAlternate-Bold"}, {"Condensed Bold", "DINCondensed-Bold"}}});
    add({"Didot", {"", "Italic", "Bold"}});
    add({"Euphemia UCAS", {"", "Italic", "Bold"}});
    add({"Futura", {"Medium", "Medium Italic", "Condensed Medium", "Condensed Extra Bold"}});
    add({"Geeza Pro", plainAndBold});
    add({"Georgia", {"", "Italic", "Bold", "Bold Italic"}});
    add({"Gill Sans", {"Light", "Light Italic", "", "Italic", "Bold", "Bold Italic"}});
    add({"Hoefler Text", {"Regular", "Italic", "Black", "Black Italic"}});
    add({"Iowan Old Style", {"Roman", "Italic", "Bold", "Bold Italic"}});
    add({"Marion", {"Regular", "Italic", "Bold"}});
    add({"Menlo", {"Regular", "Italic", "Bold"}});
    add({"Marker Felt", {"Thin", "Wide"}});
    add({"Noteworthy", {"Light", "Bold"}});
    add({"Optima", {"Regular", "Italic", "Bold", "Bold Italic", "Extra Black"}});
    add({"Palatino", {"Roman", "Italic", "Bold", "Bold Italic"}});
    add({"Papyrus", {"", "Condensed"}});
    addSingles({"Party LET", {{"Plain", "PartyLetPlain"}}});
    addSingles({"Savoye LET", {{"Plain", "SavoyeLetPlain"}}});
    add({"Snell Roundhand", {"", "Bold", "Black"}});
    add({"Superclarendon", {"Light", "Light Italic", "Regular", "Italic", "Bold", "Bold Italic", "Black",
                            "Black Italic"}});
    add({"Thonburi", {"Light", "", "Bold"}});
    addSingles({"Times New Roman", {{"Regular", "TimesNewRomanPSMT"},
                                    {"Italic", "TimesNewRomanPS-ItalicMT"},
                                    {"Bold", "TimesNewRomanPS-BoldMT"},
                                    {"Bold Italic", "TimesNewRomanPS-BoldItalicMT"}}});
    addSingles({"Trebuchet", {{"Regular", "TrebuchetMS"},
                              {"Italic", "TrebuchetMS-Italic"},
                              {"Bold", "TrebuchetMS-Bold"},
                              {"Bold Italic", "Trebuchet-BoldItalic"}}});
    add({"Verdana", {"", "Italic", "Bold", "Bold Italic"}});
    addSingles({"Zapfino", {{nullptr, nullptr}}});
    add({"Al Nile", plainAndBold});
    addSingles({"Apple Color Emoji", {{nullptr, nullptr}}});
    add({"Arial Hebrew", {"Light", "", "Bold"}});
    add({"Bangla Sangam MN", plainAndBold});
    addSingles({"Bodoni Ornaments", {{nullptr, "BodoniOrnamentsITCTT"}}});
    addSingles({"Damascus", {{"Light", "DamascusLight"},
                             {"Regular", "Damascus"},
                             {"Medium", "DamascusMedium"},
                             {"Semi Bold", "DamascusSemiBold"},
                             {"Bold", "DamascusBold"}}});
    add({"Devanagari Sangam MN", plainAndBold});
    addSingles({"Diwan Mishafi", {{nullptr, nullptr}}});
    addSingles({"Farah", {{nullptr, nullptr}}});
    add({"Gujarati Sangam MN", plainAndBold});
    add({"Gurmukhi MN", plainAndBold});
    add({"Heiti SC", {"Light", "Medium"}});
    add({"Heiti TC", {"Light", "Medium"}});
    // The names end in a weight number, which the face labels "Light" and "Bold" replace for
    // display and for lookups by face name.
    addSingles({"Hiragino Kaku Gothic ProN", {{"Light", "HiraKakuProN-W3"}, {"Bold", "HiraKakuProN-W6"}}});
    addSingles({"Hiragino Mincho ProN", {{"Light", "HiraMinProN-W3"}, {"Bold", "HiraMinProN-W6"}}});
    add({"Kailasa", plainAndBold});
    add({"Kannada Sangam MN", plainAndBold});
    addSingles({"Khmer Sangam MN", {{nullptr, nullptr}}});
    add({"KohinoorDevanagari", {"Light", "Book", "Medium"}});
    addSingles({"Lao Sangam MN", {{nullptr, nullptr}}});
    add({"Malayalam Sangam MN", plainAndBold});
    add({"Oriya Sangam MN", plainAndBold});
    add({"Sinhala Sangam MN", plainAndBold});
    addSingles({"Symbol", {{nullptr, nullptr}}});
    add({"Tamil Sangam MN", plainAndBold});
    add({"Telugu Sangam MN", plainAndBold});
    addSingles({"Zapf Dingbats", {{nullptr, "ZapfDingbatsITC"}}});
    return fonts;
}

} // namespace

const DLFont::List& DLFont::osxFonts()
{
    // Built at the first call and kept until the program ends, so fonts installed afterwards do
    // not appear here or in the dictionary made from this list.
    static const List fonts = makeOsxFonts();
    return fonts;
}

const DLFont::List& DLFont::iosFonts()
{
    static const List fonts = makeIosFonts();
    return fonts;
}

DLFont::List DLFont::allFonts()
{
    List fonts;
    // Fonts of the Mac come before those of iOS. A family in both catalogues therefore appears
    // twice, and a search that stops at the first match, as in fontByName(), gets the Mac one.
    for (const List* list : {&osxFonts(), &osxSystemFonts(), &iosFonts(), &iosSystemFonts()})
        fonts.insert(fonts.end(), list->begin(), list->end());
    return fonts;
}

DLFont::Dictionary DLFont::fontDictionaryForFonts(const List& fonts)
{
    // The dictionary is a sequence of pairs, not a sorted map: families keep the order of their
    // first font, and fonts keep their order within the family. Arial Regular, Courier, Arial Bold
    // becomes Arial with two fonts, then Courier with one. The families need not be adjacent in
    // the input.
    Dictionary dictionary;
    for (const auto& font : fonts) {
        auto it = std::find_if(dictionary.begin(), dictionary.end(),
                               [&font](const auto& entry) { return entry.first == font->familyName(); });
        if (it == dictionary.end())
            dictionary.emplace_back(font->familyName(), List{font});
        else
            it->second.push_back(font);
    }
    return dictionary;
}

const DLFont::Dictionary& DLFont::osxFontsDictionary()
{
    static const Dictionary dictionary = fontDictionaryForFonts(osxFonts());
    return dictionary;
}

const DLFont::Dictionary& DLFont::iosFontsDictionary()
{
    static const Dictionary dictionary = fontDictionaryForFonts(iosFonts());
    return dictionary;
}

DLFont::Dictionary DLFont::nonInstalledFontsDictionary()
{
    // Grouped anew at each call, unlike the two dictionaries above, which are kept once made.
    return fontDictionaryForFonts(nonInstalledFonts());
}

DLFont::List DLFont::fontsOfFamily(const Dictionary& dictionary, const QString& family)
{
    // The name must match exactly, case included. The result is a copy of the list, so a caller
    // may sort it without touching the shared dictionary, but the fonts in it are the same
    // objects.
    for (const auto& [name, fonts] : dictionary)
        if (name == family)
            return fonts;
    // An empty list means the family is unknown; fontByName() relies on this to move on from the
    // Mac fonts to the iOS ones.
    return {};
}

QString DLFont::postScriptFontNameForFamily(const QString& family, const QString& face)
{
    for (const QString& installed : platform::Font::availableFontFamilies()) {
        if (installed != family)
            continue;
        for (const platform::FontFace& member : platform::Font::availableMembersOfFontFamily(installed))
            if (member.faceName == face)
                return member.postScriptName;
    }
    // Empty but not null when the family or the face is not installed; getWebFontStack() leaves an
    // empty name out of its stack.
    return QStringLiteral("");
}

std::vector<platform::SortDescriptor> DLFont::sortDescriptors()
{
    // The paths are read through valueForKey() in sortFonts(), so renaming one of these properties
    // needs a change here too. The face name settles the order of faces with equal coefficients.
    return {{QStringLiteral("familyName"), true},
            {QStringLiteral("sortingCoefficient"), true},
            {QStringLiteral("faceName"), true}};
}

void DLFont::sortFonts(List& fonts)
{
    const auto descriptors = sortDescriptors();
    std::stable_sort(fonts.begin(), fonts.end(), [&descriptors](const auto& a, const auto& b) {
        // The first descriptor that tells the two fonts apart decides; later ones are not
        // consulted.
        for (const auto& descriptor : descriptors) {
            const int c = platform::compareValues(a->valueForKey(descriptor.keyPath),
                                                  b->valueForKey(descriptor.keyPath));
            if (c != 0)
                return descriptor.ascending ? c < 0 : c > 0;
        }
        // Fonts equal in all descriptors must compare as false both ways, as the sort requires;
        // being stable, it then leaves them in their former order.
        return false;
    });
}

std::shared_ptr<DLFont> DLFont::bestFaceFromFonts(const List& faces, const DLFont* font)
{
    // A copy is sorted, highest coefficient first, because the last line still needs the first
    // face in the caller's order.
    List sorted = faces;
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const auto& a, const auto& b) { return a->sortingCoefficient() > b->sortingCoefficient(); });
    // Without a font to match, the target is a regular upright face, 400 for both values.
    const qint64 targetSorting = font ? font->sortingCoefficient() : 400;
    const qint64 targetWeight = font ? font->weightCoefficient() : 400;
    // One pass from the top takes the first face that matches exactly or is a plain one no heavier
    // than the target. With plain faces of 700, 500 and 300 and no font given, 700 and 500 exceed
    // 400, so 300 is returned.
    for (const auto& face : sorted) {
        const bool plainUpright = face->sortingCoefficient() == face->weightCoefficient();
        if (face->sortingCoefficient() == targetSorting ||
            (plainUpright && face->sortingCoefficient() <= targetWeight))
            return face;
    }
    // Nothing fitted, for instance when the faces are all heavier than the target: the caller's
    // first face is used, and null comes back just for an empty list.
    return faces.empty() ? nullptr : faces.front();
}

std::shared_ptr<DLFont> DLFont::iOSFontOfFamily(const QString& family, const QString& face, const QString& name)
{
    QString fontName = name;
    if (fontName.isNull()) {
        fontName = family;
        if (!face.isEmpty())
            fontName += QLatin1Char('-') + face;
    }
    // Spaces are removed from a given name as well as from a derived one: "Gill Sans" and "Light
    // Italic" give "GillSans-LightItalic". The family and the face keep theirs.
    fontName.remove(QLatin1Char(' '));
    return fontWithFamily(family, face.isEmpty() ? QStringLiteral("Regular") : face, fontName, IOS);
}

DLFont::List DLFont::iOSFontsOfFamily(const QString& family, const QStringList& faces, const QString& suffix)
{
    // No faces at all counts as one face without a name, so the family still yields one "Regular"
    // font.
    const QStringList list = faces.isEmpty() ? QStringList{QString()} : faces;
    List fonts;
    for (const QString& face : list) {
        QString fontName = family;
        if (!face.isEmpty())
            fontName += QLatin1Char('-') + face;
        fontName += suffix;
        fontName.remove(QLatin1Char(' '));
        fonts.push_back(fontWithFamily(family, face.isEmpty() ? QStringLiteral("Regular") : face, fontName, IOS));
    }
    return fonts;
}

std::shared_ptr<DLFont> DLFont::fontForNSFont(const platform::Font& font)
{
    if (font.isNull())
        return nullptr;
    // The comparison uses the name of the platform font that the candidate resolves to, not the
    // candidate's own stored name. Fonts found just in the iOS or system lists are not considered,
    // so callers must expect null.
    for (const auto& candidate : osxFonts())
        if (candidate->nsFont().fontName() == font.fontName())
            return candidate;
    platform::logLine(QStringLiteral("Could\u2019t find DLFont for name: %1").arg(font.fontName()));
    return nullptr;
}
