// Fonts and text runs of the content interpreter. PDF text is glyph codes
// placed one by one; the model wants editable text in an installed font.
// A font dictionary gives a platform font (by name, by descendant, by the
// descriptor's traits) and a map from its codes to Unicode; between the text
// operators a run of attributed text is built whose attributes reproduce the
// placement: colours from the rendering mode, character and word spacing
// and TJ displacements as kerning, horizontal scaling as expansion, rise as
// baseline offset, line changes as paragraphs. When a run ends, kerning that
// merely repeats the font's own pair kerning (as our text layout applies it)
// is removed, and the run becomes a text layer, painted and/or clipping.
#include "import/DLPDFContent.h"

#include "import/DLPDFImportLog.h"
#include "import/DLPDFLayer.h"
#include "import/DLPDFPage.h"
#include "import/DLPDFStream.h"
#include "import/DLPDFUnicodeMap.h"

#include "platform/Assert.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QRegularExpression>

#include <algorithm>
#include <bit>
#include <cmath>
#include <mutex>

// ---- Fonts -------------------------------------------------------------------------

platform::Font DLPDFContent::defaultFont()
{
    // The size is a placeholder: fonts are looked up at size 1 here and in fontFromFontDictionary,
    // and useFontDictionary then gives them the selected size.
    return platform::Font::systemFont(1);
}

// Takes "ABCDEF+Helvetica" to "Helvetica". The tag must be exactly six letters A to Z and a plus
// sign; any other name comes back unchanged.
QString DLPDFContent::fontNameByRemovingSubsetTag(const QString& name)
{
    // Eight characters are the tag's seven and at least one of the name, so "ABCDEF+" alone is
    // left as it is rather than becoming an empty name. The check also keeps the index reads below
    // inside the string.
    if (name.size() < 8 || name.at(6) != QLatin1Char('+'))
        return name;
    for (int i = 0; i < 6; ++i) {
        const char16_t u = name.at(i).unicode();
        if (u < 'A' || u > 'Z')
            return name;
    }
    return name.mid(7);
}

namespace {

// This and the two helpers below turn an entry of the wrong type into nullopt, so callers treat a
// malformed entry just like an absent one.
std::optional<platform::ValueDictionary> fontEntryDictionary(const platform::Value& value)
{
    if (value.type() != platform::Value::Type::Dictionary)
        return std::nullopt;
    return value.toDictionary();
}

std::optional<QString> fontEntryName(const platform::Value& value)
{
    if (value.type() != platform::Value::Type::String)
        return std::nullopt;
    return value.toString();
}

// Infinities and NaN count as absent too, so callers can compare, clamp and convert the result
// without testing for them again.
std::optional<double> fontEntryNumber(const platform::Value& value)
{
    if (!value.isNumber() || !std::isfinite(value.toDouble()))
        return std::nullopt;
    return value.toDouble();
}

// The generic family fontconfig's own configuration gives each family
// (the "<alias>" rules of its conf.d folder): a family marked with a
// generic default, or listed as preferred or accepted for a generic.
QHash<QString, unsigned> readFamilyClasses()
{
    QHash<QString, unsigned> classes;
    // The two generics with value 0 must stay in the table although they give no class: it is also
    // how a generic name is told from a real family. A family listed under "monospace" is stored
    // with 0, and a later generic's list then does not give it another class.
    const QHash<QString, unsigned> generics{
        {QStringLiteral("sans-serif"), DLPDFFontDescriptor::kSansSerifClass},
        {QStringLiteral("serif"), DLPDFFontDescriptor::kSerifClasses},
        {QStringLiteral("cursive"), DLPDFFontDescriptor::kScriptsClass},
        {QStringLiteral("monospace"), 0},
        {QStringLiteral("fantasy"), 0},
    };
    // The patterns must be lazy and let the dot match line ends: an alias block spans several
    // lines, and a greedy match would run from the first block of a file to its last.
    static const QRegularExpression aliasPattern(QStringLiteral("<alias[^>]*>(.*?)</alias>"),
                                                 QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression familyPattern(QStringLiteral("<family>\\s*([^<]*?)\\s*</family>"));
    static const QRegularExpression defaultPattern(QStringLiteral("<default>(.*?)</default>"),
                                                   QRegularExpression::DotMatchesEverythingOption);
    const QDir folder(QStringLiteral("/etc/fonts/conf.d"));
    // Sorting by name fixes the order in which the files are read, which matters because the first
    // generic list to name a family decides its class.
    for (const QString& file : folder.entryList({QStringLiteral("*.conf")}, QDir::Files, QDir::Name)) {
        QFile handle(folder.filePath(file));
        if (handle.size() > 1024 * 1024 || !handle.open(QIODevice::ReadOnly))
            continue;
        const QString text = QString::fromUtf8(handle.readAll());
        for (auto alias = aliasPattern.globalMatch(text); alias.hasNext();) {
            const QString body = alias.next().captured(1);
            QStringList families;
            for (auto family = familyPattern.globalMatch(body); family.hasNext();)
                families << family.next().captured(1);
            if (families.isEmpty())
                continue;
            // An alias whose first family is a generic lists families for that generic, and all
            // the others in the block take its class. Otherwise the first family is a real one,
            // and its class comes from the block's default element, if that names a generic.
            if (generics.contains(families.front())) {
                const unsigned generic = generics.value(families.front());
                for (qsizetype i = 1; i < families.size(); ++i) {
                    // A class that is already known is kept here, while the insert for a default
                    // below replaces it. A family's own default thus outranks its place in a
                    // generic's list, whichever is read first.
                    if (!generics.contains(families[i]) && !classes.contains(families[i]))
                        classes.insert(families[i], generic);
                }
                continue;
            }
            const QRegularExpressionMatch fallback = defaultPattern.match(body);
            if (!fallback.hasMatch())
                continue;
            const QRegularExpressionMatch generic = familyPattern.match(fallback.captured(1));
            if (generic.hasMatch() && generics.contains(generic.captured(1)))
                classes.insert(families.front(), generics.value(generic.captured(1)));
        }
    }
    return classes;
}

// The configuration is read on the first call and kept for the rest of the run; initialisation of
// a local static makes this work from several threads. Families it does not mention give 0, the
// same as those without a class.
unsigned familyClassOf(const QString& family)
{
    static const QHash<QString, unsigned> classes = readFamilyClasses();
    return classes.value(family, 0);
}

QString familyWithoutSpaces(QString text)
{
    text.remove(QLatin1Char(' '));
    return text;
}

// Tries the PostScript name, then the family name with its spaces removed, then the part of the
// name before the first hyphen or comma. "Arial,Bold" is cut at 5, so it matches a face of family
// "Arial" whose PostScript name starts with "Arial". The style after the cut is not compared;
// choosing among the faces of a family is left to faceHasTraits.
bool faceHasName(const platform::FontFace& face, const QString& name)
{
    if (face.postScriptName == name)
        return true;
    const QString family = familyWithoutSpaces(face.familyName);
    if (family == name)
        return true;
    // "Family-Style" or "Family,Style" of a face whose own name differs.
    // (Asked of every installed face: no pattern is compiled for it.)
    qsizetype cut = -1;
    for (qsizetype i = 0; i < name.size() && cut < 0; ++i)
        if (name.at(i) == QLatin1Char('-') || name.at(i) == QLatin1Char(','))
            cut = i;
    return cut > 0 && family == name.left(cut) && face.postScriptName.startsWith(name.left(cut));
}

// Slant and class must fit, and the weight may be off by 0.3 at most. The distance is written only
// once the other tests have passed, so it has meaning only when the result is true.
bool faceHasTraits(const platform::FontFace& face, const DLPDFFontDescriptor& traits, double* distance)
{
    // Either the italic flag or the angle will do. An ItalicAngle of -12 arrives here as a slant
    // of 12 / 30 = 0.4 and counts as italic; an angle of -2 gives about 0.07 and does not.
    const bool italic = (traits.symbolicTraits & platform::FontTraitItalic) || traits.slant > 0.1;
    if (bool(face.traits & platform::FontTraitItalic) != italic)
        return false;
    // This test goes one way: a fixed-pitch face is required when asked for, but is not refused
    // when the descriptor says nothing about pitch.
    if ((traits.symbolicTraits & platform::FontTraitFixedPitch) && !(face.traits & platform::FontTraitFixedPitch))
        return false;
    const unsigned wanted = traits.symbolicTraits & DLPDFFontDescriptor::kClassMask;
    // Without a wanted class the family is not checked at all. With one, a family whose class is
    // unknown (0) is refused, as nothing shows that it fits.
    if (wanted != 0) {
        const unsigned has = familyClassOf(face.familyName);
        // Classes that sort below sans-serif are all serif variants to this test and are met by a
        // family marked with the common serif value; the other classes must match exactly.
        const bool serifWanted = wanted < DLPDFFontDescriptor::kSansSerifClass;
        if (serifWanted ? has != DLPDFFontDescriptor::kSerifClasses : has != wanted)
            return false;
    }
    *distance = std::fabs(DLPDFContent::fontWeightTraitForWeight(face.cssWeight) - traits.weight);
    // Weight 700 is trait 0.6. A face of weight 600 has 0.4 and passes at distance 0.2, while one
    // of weight 400 has 0 and fails at 0.6.
    return *distance <= 0.3;
}

} // namespace

// Returns the PostScript name of the installed face that fits best. A missing name or missing
// traits leave that condition out. The name searched for is the first argument; the one inside the
// traits is not looked at.
std::optional<QString> DLPDFContent::fontDescriptorForName(const std::optional<QString>& name,
                                                           const std::optional<DLPDFFontDescriptor>& traits)
{
    // Installed faces do not change while the program runs; the answers are kept.
    static std::mutex mutex;
    static QHash<QString, std::optional<QString>> answers;
    // The key must hold everything the search depends on. The control character stands for a
    // missing name, which keeps it apart from an empty one, and missing traits leave the second
    // part empty.
    const QString key = name.value_or(QStringLiteral("\x01")) + QLatin1Char('\n')
                        + (traits ? QStringLiteral("%1 %2 %3").arg(traits->symbolicTraits).arg(traits->weight).arg(traits->slant)
                                  : QString());
    {
        // The lock covers the look-up and the insert but not the search between them. Two threads
        // may search for the same key at once; both reach the same answer, so the second insert
        // does no harm.
        std::lock_guard<std::mutex> lock(mutex);
        const auto found = answers.constFind(key);
        if (found != answers.cend())
            return *found;
    }
    std::optional<QString> best;
    double bestDistance = 0;
    for (const platform::FontFace& face : platform::Font::availableFaces()) {
        if (name && !faceHasName(face, *name))
            continue;
        double distance = 0;
        if (traits && !faceHasTraits(face, *traits, &distance))
            continue;
        // The comparison is strict, so among equally distant faces the first one listed wins.
        // Without traits the distance stays 0 and the first face with the name is taken.
        if (!best || distance < bestDistance) {
            best = face.postScriptName;
            bestDistance = distance;
        }
    }
    std::lock_guard<std::mutex> lock(mutex);
    // A failed search is stored as well, so that a font which is not installed does not cost a
    // scan of every face each time it is selected.
    answers.insert(key, best);
    return best;
}

// Any other name, "Normal" included, adds no trait.
unsigned DLPDFContent::fontSymbolicTraitsForFontStretch(const QString& stretch)
{
    static const QStringList condensed{QStringLiteral("UltraCondensed"), QStringLiteral("ExtraCondensed"),
                                       QStringLiteral("Condensed"), QStringLiteral("SemiCondensed")};
    static const QStringList expanded{QStringLiteral("UltraExpanded"), QStringLiteral("ExtraExpanded"),
                                      QStringLiteral("Expanded"), QStringLiteral("SemiExpanded")};
    if (condensed.contains(stretch))
        return platform::FontTraitCondensed;
    if (expanded.contains(stretch))
        return platform::FontTraitExpanded;
    return 0;
}

// Maps the descriptor's flag bits. The script bit wins over the serif bit, and sans-serif is
// concluded from the absence of both: 32 gives sans-serif, 96 (64 + 32) gives italic and
// sans-serif, 34 (32 + 2) gives no trait. That a serif flag yields nothing is made up for in
// fontFromFontDictionary, in its last search.
unsigned DLPDFContent::fontSymbolicTraitsForFlags(std::uint64_t flags)
{
    unsigned traits = 0;
    if (flags & 1)
        traits |= platform::FontTraitFixedPitch;
    if (flags & 64)
        traits |= platform::FontTraitItalic;
    if (flags & 8)
        traits |= DLPDFFontDescriptor::kScriptsClass;
    else if (!(flags & 2))
        traits |= DLPDFFontDescriptor::kSansSerifClass;
    return traits;
}

// Maps the scale of 100 to 900 to -1 to 1 in two straight pieces that meet at 400, the regular
// weight: 100 gives -1, 400 gives 0, 500 gives 0.2, 700 gives 0.6 and 900 gives 1. A number
// outside that range passes through and is clamped, so the 0 used for a missing weight comes out
// as regular.
double DLPDFContent::fontWeightTraitForWeight(double weight)
{
    double trait = weight;
    if (weight >= 100 && weight <= 400)
        trait = -1 + (weight - 100) / 300;
    else if (weight > 400 && weight <= 900)
        trait = (weight - 400) / 500;
    return std::clamp(trait, -1.0, 1.0);
}

std::optional<DLPDFFontDescriptor> DLPDFContent::fontDescriptorFromDictionary(
    const std::optional<platform::ValueDictionary>& descriptor)
{
    if (!descriptor)
        return std::nullopt;
    DLPDFFontDescriptor out;
    if (std::optional<QString> name = fontEntryName(descriptor->value(QStringLiteral("FontName"))))
        out.name = fontNameByRemovingSubsetTag(*name);
    // Descriptors and installed faces must go through the same conversion, since faceHasTraits
    // subtracts one result from the other.
    out.weight = fontWeightTraitForWeight(fontEntryNumber(descriptor->value(QStringLiteral("FontWeight"))).value_or(0));
    // The sign is turned because PDF gives a negative angle to text leaning right, while a
    // positive slant means italic here. Angles beyond 30 degrees are clamped, so the slant stays
    // within -1 to 1.
    out.slant = std::clamp(-fontEntryNumber(descriptor->value(QStringLiteral("ItalicAngle"))).value_or(0), -30.0, 30.0) / 30;
    if (std::optional<QString> stretch = fontEntryName(descriptor->value(QStringLiteral("FontStretch"))))
        out.symbolicTraits |= fontSymbolicTraitsForFontStretch(*stretch);
    const double flags = fontEntryNumber(descriptor->value(QStringLiteral("Flags"))).value_or(0);
    // The range is tested before the conversion because converting a negative or too large double
    // to an unsigned integer is undefined in C++. Flags out of range count as none given.
    if (flags >= 0 && flags < 4294967296.0)
        out.symbolicTraits |= fontSymbolicTraitsForFlags(std::uint64_t(flags));
    return out;
}

// Tries the font's own name first, then its descendant, and reads the descriptor only for a font
// without a usable descendant. A result is not null as long as the default font exists; the size
// is 1 in each case.
platform::Font DLPDFContent::fontFromFontDictionary(const platform::ValueDictionary& dictionary)
{
    // Descendant fonts are followed a few levels at most: a Type 0 font has one.
    const platform::ValueDictionary* current = &dictionary;
    // This lives outside the loop because current points into it from the second round on.
    std::optional<platform::ValueDictionary> descendant;
    for (int level = 0; level < 4; ++level) {
        const std::optional<QString> type = fontEntryName(current->value(QStringLiteral("Type")));
        // A missing type is also unequal to "Font" and ends the search. The check is repeated for
        // descendants, as each round reads a new dictionary.
        if (type != QStringLiteral("Font")) {
            DLPDFLogImportError(QStringLiteral("Invalid Font dictionary with type %1").arg(DLPDFQuoted(type)));
            return defaultFont();
        }
        const std::optional<QString> baseFont = fontEntryName(current->value(QStringLiteral("BaseFont")));
        const QString name = fontNameByRemovingSubsetTag(baseFont.value_or(QString()));
        if (!name.isEmpty()) {
            const platform::Font font = platform::Font::fontWithName(name, 1);
            if (!font.isNull())
                return font;
        }
        const platform::Value descendants = current->value(QStringLiteral("DescendantFonts"));
        if (descendants.type() == platform::Value::Type::Array && !descendants.toArray().empty()) {
            if (std::optional<platform::ValueDictionary> first = fontEntryDictionary(descendants.toArray().front())) {
                descendant = std::move(first);
                // The assignment above has replaced the dictionary that current may have pointed
                // to, so the pointer is set again at once. What the next round needs is read
                // afresh from the new dictionary.
                current = &*descendant;
                continue;
            }
        }
        const std::optional<DLPDFFontDescriptor> descriptor =
            fontDescriptorFromDictionary(fontEntryDictionary(current->value(QStringLiteral("FontDescriptor"))));
        if (!descriptor) {
            m_page->reportMissingFont(name);
            return defaultFont();
        }
        // The searches go from strict to loose: name and traits together, then the name whatever
        // the weight and slant, and at last, for a named font, the traits without the name.
        std::optional<QString> found = fontDescriptorForName(descriptor->name, descriptor);
        if (!found)
            found = fontDescriptorForName(descriptor->name, std::nullopt);
        // An unknown name still has traits: a face of the same kind stands in.
        if (!found && descriptor->name) {
            DLPDFFontDescriptor kind = *descriptor;
            // The serif flag names no class of its own; a serif face still suits best.
            const double flags = fontEntryNumber(
                fontEntryDictionary(current->value(QStringLiteral("FontDescriptor")))->value(QStringLiteral("Flags")))
                                     .value_or(0);
            const std::uint64_t bits = flags >= 0 && flags < 4294967296.0 ? std::uint64_t(flags) : 0;
            // The serif class is asked for only in this last search. In the one by name it would
            // have refused an installed face whose family the font configuration does not
            // classify.
            if ((bits & 2) && !(bits & 8))
                kind.symbolicTraits |= DLPDFFontDescriptor::kSerifClasses;
            found = fontDescriptorForName(std::nullopt, kind);
        }
        if (found) {
            const platform::Font font = platform::Font::fontWithName(*found, 1);
            if (!font.isNull())
                return font;
        }
        return defaultFont();
    }
    return defaultFont();
}

// A missing name is a normal case and quietly gives Mac Roman. A name that is not in the table
// gives the same encoding, but is reported as limited support.
std::uint32_t DLPDFContent::encodingForName(const std::optional<QString>& name)
{
    if (!name)
        return DLPDFStringEncoding::MacRoman;
    static const QHash<QString, std::uint32_t> encodings{
        {QStringLiteral("MacRomanEncoding"), DLPDFStringEncoding::MacRoman},
        {QStringLiteral("MacExpertEncoding"), DLPDFStringEncoding::MacRoman},
        {QStringLiteral("WinAnsiEncoding"), DLPDFStringEncoding::WindowsLatin1},
        {QStringLiteral("Identity-H"), DLPDFStringEncoding::UTF16BE},
        {QStringLiteral("Identity-V"), DLPDFStringEncoding::UTF16BE},
    };
    const auto found = encodings.constFind(*name);
    if (found != encodings.cend())
        return *found;
    m_page->reportLimitedSupport(QStringLiteral("Text Encodings"));
    return DLPDFStringEncoding::MacRoman;
}

// The entry may be a name or a dictionary. For a dictionary the base encoding is used; a list of
// differences is reported and not applied.
std::uint32_t DLPDFContent::encodingFromFontDictionary(const platform::ValueDictionary& dictionary)
{
    const platform::Value encoding = dictionary.value(QStringLiteral("Encoding"));
    if (std::optional<QString> name = fontEntryName(encoding))
        return encodingForName(name);
    if (std::optional<platform::ValueDictionary> entries = fontEntryDictionary(encoding)) {
        if (entries->contains(QStringLiteral("Differences")))
            m_page->reportLimitedSupport(QStringLiteral("Text Encodings"));
        return encodingForName(fontEntryName(entries->value(QStringLiteral("BaseEncoding"))));
    }
    return DLPDFStringEncoding::MacRoman;
}

// Without a ToUnicode stream the map rests on the encoding alone and is not cached. With one, the
// encoding is still passed along and is therefore part of the cache key: the same stream under two
// encodings gives two maps.
std::shared_ptr<const DLPDFUnicodeMap> DLPDFContent::unicodeMapFromFontDictionary(
    const platform::ValueDictionary& dictionary)
{
    const std::uint32_t encoding = encodingFromFontDictionary(dictionary);
    const std::shared_ptr<DLPDFStream> cmap = dictionary.value(QStringLiteral("ToUnicode")).objectAs<DLPDFStream>();
    if (!cmap)
        return DLPDFUnicodeMap::unicodeMapWithEncoding(encoding, std::shared_ptr<DLPDFStream>());
    // A page selects its fonts over and over: each CMap is read once per page.
    const QString key = QStringLiteral("%1/%2").arg(cmap->underlying().identity()).arg(encoding);
    const auto found = m_session->unicodeMaps.constFind(key);
    if (found != m_session->unicodeMaps.cend())
        return *found;
    std::shared_ptr<const DLPDFUnicodeMap> map = DLPDFUnicodeMap::unicodeMapWithEncoding(encoding, cmap);
    // This is reached only when the map is first built, so later selections of the font in the
    // session do not repeat the report.
    if (!map->map() || map->isTruncated())
        m_page->reportLimitedSupport(QStringLiteral("Text Encodings"));
    m_session->unicodeMaps.insert(key, map);
    return map;
}

// Puts font, size and map into the current text state and returns a description of the selection.
// Without a dictionary it selects the default font and a plain map, so the text that follows can
// still be decoded.
QString DLPDFContent::useFontDictionary(const std::optional<platform::ValueDictionary>& dictionary, double size)
{
    const platform::Font font = dictionary ? fontFromFontDictionary(*dictionary) : defaultFont();
    std::shared_ptr<const DLPDFUnicodeMap> map =
        dictionary ? unicodeMapFromFontDictionary(*dictionary) : DLPDFUnicodeMap::unicodeMap();
    DLPDFTextState& text = m_graphicsState->text();
    const double absolute = std::fabs(size);
    text.setFont(font.withSize(absolute));
    // The size as selected: content often selects 1 and scales by the matrix.
    text.setFontSize(absolute);
    text.setUnicodeMap(map);
    return font.fontName() + QLatin1Char(' ') + DLPDFFormatNumber(size) + QStringLiteral("pt (")
           + DLPDFFormatNumber(std::fabs(text.scale().height)) + QStringLiteral("pt), ") + map->description();
}

// ---- Text runs ---------------------------------------------------------------------

namespace {

// Character and word spacing, leading and rise are given in unscaled text
// space: the font size does not scale them. The finalized state scales them
// by the text's size on the page (the placement's scale times the font
// size); this takes the font size out again, leaving the placement's scale.
double textSpaceDistance(double finalized, const DLPDFTextState& selected)
{
    const double size = std::fabs(selected.fontSize());
    // Written as a negated comparison so that NaN is caught along with 0. The quotient is tested
    // too, since a tiny size can make it overflow. An example: spacing 1 at size 12 and placement
    // scale 2 is finalized as 24, and 24 / 12 gives 2.
    if (!(size > 0) || !std::isfinite(finalized / size))
        return 0;
    return finalized / size;
}

} // namespace

std::optional<QString> DLPDFContent::decodeString(const std::optional<QByteArray>& data) const
{
    const std::shared_ptr<const DLPDFUnicodeMap>& map = m_graphicsState->text().unicodeMap();
    if (map)
        return map->stringFromData(data);
    return DLPDFUnicodeMap().stringFromData(data);
}

// Starts an empty run and drops one that was not ended. The append methods do nothing while no run
// is open, and endText closes it.
void DLPDFContent::beginText()
{
    m_text = platform::AttributedString();
}

void DLPDFContent::appendString(const std::optional<QString>& string)
{
    if (!string || !m_text)
        return;
    // Two states are in use from here on: the finalized copy has its distances in page units,
    // while the selected one keeps the font size that textSpaceDistance needs for its division.
    const DLPDFTextState state = m_graphicsState->finalizeTextState();
    const DLPDFGraphicsState& graphics = *m_graphicsState;
    platform::TextAttributes attributes;
    attributes.font = state.font();
    double sign = 1;
    if (state.isFilled() && graphics.fill().solidColor()) {
        attributes.foregroundColor = graphics.fill().solidColor()->color();
        // The sign of the stroke width tells whether the text is filled as well: a line width of 2
        // is stored as -2 for filled and stroked text, and as 2 for outlines only.
        sign = -1;
    } else {
        // Text without a solid fill still gets a foreground colour, with alpha 0. Leaving it out
        // would not say that the fill is to be invisible.
        std::optional<DLPDFColor> fallback;
        if (graphics.fill().colorSpace())
            fallback = graphics.fill().colorSpace()->defaultColor();
        attributes.foregroundColor =
            (fallback ? fallback->color() : platform::Color::colorWithDeviceWhite(0)).colorWithAlphaComponent(0);
    }
    if (state.isStroked() && graphics.stroke().solidColor()) {
        attributes.strokeColor = graphics.stroke().solidColor()->color();
        attributes.strokeWidth = graphics.lineWidth() * sign;
    }
    const DLPDFTextState& selected = graphics.text();
    if (const double rise = textSpaceDistance(state.rise(), selected); rise != 0)
        attributes.baselineOffset = rise;
    if (const double spacing = textSpaceDistance(state.characterSpacing(), selected); spacing != 0)
        attributes.kern = spacing;
    const double scale = state.horizontalScale();
    // Expansion is the natural logarithm of the scale, so 1 would be 0 and is left out; 1.5 gives
    // about 0.405 and 0.5 about -0.693. Zero and negative scales have no logarithm and are
    // skipped.
    if (scale != 1 && scale > 0 && std::isfinite(scale))
        attributes.expansion = std::log(scale);
    platform::AttributedString piece(*string, attributes);
    // Word spacing is added after the piece has its character spacing, as it adds to that kerning,
    // and before the append, so that it touches this string and not the text already in the run.
    addWordSpacing(piece, textSpaceDistance(state.wordSpacing(), selected));
    m_text->append(piece);
}

// A displacement inserts no character: it becomes kerning on the last character of the run, which
// keeps the text clean to edit.
void DLPDFContent::appendSpace(double displacement)
{
    if (m_text)
        expandSpace(*m_text, displacement, m_text->length());
}

void DLPDFContent::appendNewLine()
{
    if (!m_text)
        return;
    // The break is added first, so that applyLastParagraph styles the line just ended together
    // with its break character.
    appendString(QStringLiteral("\n"));
    applyLastParagraph(*m_text, m_paragraphStyle ? *m_paragraphStyle
                                                 : paragraphStyleWithLeading(0, 0));
}

namespace {

// The line height multiple that spaces lines `leading` apart in the font.
double textLineHeightMultiple(double leading, const std::optional<platform::Font>& font)
{
    const double natural = font ? font->defaultLineHeight() : 0;
    // A result of 0 means that no multiple is set. Otherwise a leading of 18 in a font with a
    // natural line height of 12 gives 1.5; the sign of the leading is dropped.
    if (!(natural > 0) || !std::isfinite(leading) || leading == 0)
        return 0;
    return std::fabs(leading) / natural;
}

} // namespace

// Prepares the paragraph style that appendNewLine and endText put on the paragraph they close.
void DLPDFContent::setLeading(double leading, double indent)
{
    // The values in page units, without changing the text state.
    std::shared_ptr<DLPDFGraphicsState> probe = m_graphicsState->copy();
    probe->text().setLeading(leading);
    probe->text().setHeadIndent(indent);
    const DLPDFTextState state = probe->finalizeTextState();
    const double previousIndent = m_paragraphStyle ? m_paragraphStyle->headIndent : 0;
    m_paragraphStyle =
        paragraphStyleWithLeading(textLineHeightMultiple(textSpaceDistance(state.leading(), probe->text()), state.font()),
                                  previousIndent + state.headIndent());
}

void DLPDFContent::endText()
{
    if (!m_text)
        return;
    platform::AttributedString text = std::move(*m_text);
    // The member is reset before the rest runs, so the run is closed on every path out, also when
    // nothing is left after trimming.
    m_text.reset();
    // Trimming comes before the paragraph style. Otherwise, with a trailing break, the style would
    // be worked out for text that is then cut off.
    trimWhitespace(text, true);
    if (text.isEmpty())
        return;
    const DLPDFTextState state = m_graphicsState->finalizeTextState();
    if (m_paragraphStyle) {
        applyLastParagraph(text, *m_paragraphStyle);
    } else {
        applyLastParagraph(text, paragraphStyleWithLeading(
                                     textLineHeightMultiple(textSpaceDistance(state.leading(), m_graphicsState->text()),
                                                            state.font()),
                                     0));
    }
    addShadow(text, m_shadow);
    // The tolerance is a share of the font size: at 12 points, differences up to 0.0006 count as
    // equal.
    removeDefaultKerning(text, 0.00005);
    auto layer = DLPDFTextLayer::layer();
    layer->setText(text);
    layer->setTextTransform(state.baselineTransform().value_or(platform::AffineTransform()));
    // The rendering mode at the end of the run decides for all of it. Text that is neither filled
    // nor stroked gets no painted layer, but may still clip.
    if (state.isFilled() || state.isStroked())
        addLayer(layer);
    // For text that both paints and clips, the layer is added first, so it is placed before the
    // clip group is opened and is not itself a member of that group.
    if (state.isClipped())
        beginGroupWithClip(layer);
}

// ---- Attributed text helpers ----------------------------------------------------------

void DLPDFContent::addWordSpacing(platform::AttributedString& text, double spacing)
{
    if (spacing == 0 || text.isEmpty())
        return;
    const QString& string = text.string();
    const qsizetype n = string.size();
    qsizetype i = 0;
    while (i < n) {
        while (i < n && string.at(i).isSpace())
            ++i;
        if (i >= n)
            break;
        // Only the plain space ends a word here, though other white space is skipped above: PDF
        // applies word spacing to character code 32 alone.
        while (i < n && string.at(i) != QLatin1Char(' '))
            ++i;
        expandSpace(text, spacing, i);
    }
}

// Widens the gap in front of the character at index by adding to the kerning of the character
// before it. Contributions add up: character spacing 0.5 and a displacement of 2 give 2.5. An
// index equal to the length is allowed and means the end of the text.
void DLPDFContent::expandSpace(platform::AttributedString& text, double displacement, qsizetype index)
{
    if (index > text.length())
        return;
    // Nothing precedes the first character, so the gap becomes an indent of the first line.
    if (index == 0) {
        expandFirstHeadIndent(text, displacement);
        return;
    }
    if (displacement == 0)
        return;
    text.modifyAttributes(platform::Range{index - 1, 1}, [&](platform::TextAttributes& attributes) {
        attributes.kern = attributes.kern.value_or(0) + displacement;
    });
}

void DLPDFContent::expandFirstHeadIndent(platform::AttributedString& text, double indent)
{
    if (text.isEmpty())
        return;
    platform::ParagraphStyle style = text.attributesAtIndex(0).paragraphStyle.value_or(platform::ParagraphStyle());
    style.firstLineHeadIndent += indent;
    // The style holds over the whole first paragraph.
    const qsizetype newline = text.string().indexOf(QLatin1Char('\n'));
    // The range includes the break itself: for "ab\ncd" it is the first three characters.
    text.setParagraphStyle(style, platform::Range{0, newline < 0 ? text.length() : newline + 1});
}

// Styles the last paragraph with or without its closing break. In "ab\ncd\n" the last index is 5,
// the search from 4 finds the break at 2, and the range is 3 to 5.
void DLPDFContent::applyLastParagraph(platform::AttributedString& text, const platform::ParagraphStyle& style)
{
    if (text.isEmpty())
        return;
    const qsizetype last = text.length() - 1;
    // The search starts before the last character, or a closing break would be taken for the
    // previous one. For a text of one character it is skipped, because Qt reads a start of -1 as
    // the end of the string.
    const qsizetype previousBreak = last > 0 ? text.string().lastIndexOf(QLatin1Char('\n'), last - 1) : -1;
    const qsizetype start = previousBreak + 1;
    // The first line keeps its first-line indent (TJ displacements before its first character).
    platform::ParagraphStyle applied = style;
    if (start == 0) {
        if (const std::optional<platform::ParagraphStyle> present = text.attributesAtIndex(0).paragraphStyle)
            applied.firstLineHeadIndent = present->firstLineHeadIndent;
    }
    text.setParagraphStyle(applied, platform::Range{start, last - start + 1});
}

// The attribute is overwritten, so an absent shadow also clears one that the text had.
void DLPDFContent::addShadow(platform::AttributedString& text, const std::optional<platform::Shadow>& shadow)
{
    text.modifyAttributes(platform::Range{0, text.length()},
                          [&](platform::TextAttributes& attributes) { attributes.shadow = shadow; });
}

// Trims the end only; leading white space is part of the placement and stays.
void DLPDFContent::trimWhitespace(platform::AttributedString& text, bool includingNewLines)
{
    qsizetype length = text.length();
    const QString& string = text.string();
    while (length > 0) {
        const QChar c = string.at(length - 1);
        // Line breaks count as white space for isSpace as well, so they are told apart first.
        // Without includingNewLines, trimming stops at the first one met from the end.
        const bool newline = c == QLatin1Char('\n') || c == QLatin1Char('\r') || c == QChar(0x2028) || c == QChar(0x2029)
                             || c == QChar(0x85) || c == QChar(0x0B) || c == QChar(0x0C);
        if (newline ? !includingNewLines : !c.isSpace())
            break;
        --length;
    }
    if (length == text.length())
        return;
    platform::AttributedString trimmed;
    // The text is rebuilt run by run so that the attributes survive. A run that crosses the new
    // end is cut there, and later ones are dropped.
    for (const platform::AttributedString::Run& run : text.runs()) {
        if (run.range.location >= length)
            break;
        const qsizetype end = std::min<qsizetype>(run.range.end(), length);
        trimmed.append(string.mid(run.range.location, end - run.range.location), run.attributes);
    }
    // This has to come last: string refers to the text's own characters, which the assignment
    // replaces.
    text = trimmed;
}

platform::ParagraphStyle DLPDFContent::paragraphStyleWithLeading(double multiple, double headIndent)
{
    platform::ParagraphStyle style;
    style.lineHeightMultiple = multiple;
    style.headIndent = headIndent;
    return style;
}

// Compares the kerning of each character with what the font gives the pair it starts. Equal
// kerning is removed, so that the layout's own takes over; for the rest an explicit value is
// stored.
void DLPDFContent::removeDefaultKerning(platform::AttributedString& text, double tolerance)
{
    const qsizetype n = text.length();
    if (n < 2)
        return;
    // One pass over the runs: a text of thousands of kerned characters is
    // rebuilt once, not once per character.
    const QString& string = text.string();
    platform::AttributedString result;
    bool changed = false;
    for (const platform::AttributedString::Run& run : text.runs()) {
        const qsizetype runEnd = std::min<qsizetype>(run.range.end(), n);
        const std::optional<platform::Font>& font = run.attributes.font;
        // The key is made once per run, since all pairs of a run share its font and the cache is
        // asked for each of them.
        const QString fontKey = kerningFontKey(font);
        const double threshold = (font ? font->pointSize() : 0) * tolerance;
        const std::optional<double> kern = run.attributes.kern;
        qsizetype segmentStart = run.range.location;
        // Characters with the same resulting kerning are gathered into a segment, which is written
        // out when the value changes and when the run ends.
        std::optional<double> segmentKern = kern;
        auto flush = [&](qsizetype end) {
            // When the first character of a run already differs from the run's kerning, the
            // segment is still empty and must not be appended.
            if (end <= segmentStart)
                return;
            platform::TextAttributes attributes = run.attributes;
            attributes.kern = segmentKern;
            result.append(string.mid(segmentStart, end - segmentStart), attributes);
        };
        for (qsizetype i = run.range.location; i < runEnd; ++i) {
            std::optional<double> value = kern;
            // The last character of the text has no partner and keeps its kerning. The partner may
            // lie in the next run; the font is that of the first character.
            if (i + 1 < n) {
                const double standard = kerningOfPair(string.at(i), string.at(i + 1), font, fontKey);
                const double difference = kern.value_or(0) - standard;
                std::optional<double> removed;
                if (std::fabs(difference) > threshold)
                    removed = kern.value_or(0) == 0 ? 0.0 : difference;
                value = removed;
            }
            // Both sides are optionals, so going from no value to 0 counts as a change too.
            if (value != kern)
                changed = true;
            if (value != segmentKern) {
                flush(i);
                segmentStart = i;
                segmentKern = value;
            }
        }
        flush(runEnd);
    }
    // An unchanged text is left alone. The move is the last step because string refers to the old
    // text.
    if (changed)
        text = std::move(result);
}

QString DLPDFContent::kerningFontKey(const std::optional<platform::Font>& font)
{
    if (!font || font->isNull())
        return {};
    // The size's bits: as exact as its shortest decimal spelling, and
    // spelling a double out cost more than the look-up it serves.
    return font->fontName() + QLatin1Char('@') + QString::number(std::bit_cast<quint64>(font->pointSize()), 16);
}

double DLPDFContent::kerningOfString(const QString& pair, const std::optional<platform::Font>& font)
{
    // The pair is two UTF-16 units, so a character outside the basic plane cannot be one half of
    // it.
    DL_PRECONDITION(pair.size() == 2);
    return kerningOfPair(pair.at(0), pair.at(1), font, kerningFontKey(font));
}

// The font key must be the one kerningFontKey gives for this font: the cache trusts it, and a
// wrong one would mix the values of different fonts or sizes.
double DLPDFContent::kerningOfPair(QChar first, QChar second, const std::optional<platform::Font>& font,
                                   const QString& fontKey)
{
    if (!font || font->isNull())
        return 0;
    // A line break ends the line: no pair to kern.
    for (QChar c : {first, second}) {
        if (c == QLatin1Char('\n') || c == QLatin1Char('\r') || c == QChar(0x2028) || c == QChar(0x2029))
            return 0;
    }
    static std::mutex mutex;
    static QHash<QString, QHash<quint32, double>> caches;
    // Both UTF-16 units are packed into one number: "AV" gives 0x00410056.
    const quint32 pairKey = (quint32(first.unicode()) << 16) | second.unicode();
    {
        std::lock_guard<std::mutex> lock(mutex);
        const auto cache = caches.constFind(fontKey);
        if (cache != caches.cend()) {
            const auto found = cache->constFind(pairKey);
            if (found != cache->cend())
                return *found;
        }
    }
    double kerning = 0;
    if (const std::optional<double> shaped = platform::kerningOfPairWithoutLayout(first, second, *font)) {
        kerning = std::isfinite(*shaped) ? *shaped : 0;
    } else {
        // When the kerning cannot be had directly, the pair is laid out twice, once with the
        // font's own kerning and once with an explicit 0, which turns it off. Widths of 13.2 and
        // 14 give -0.8.
        const QString pair = QString(first) + second;
        platform::TextAttributes attributes;
        attributes.font = *font;
        const double kerned = platform::TextLayout(platform::AttributedString(pair, attributes), 0).usedRect().size.width;
        attributes.kern = 0;
        const double plain = platform::TextLayout(platform::AttributedString(pair, attributes), 0).usedRect().size.width;
        kerning = std::isfinite(kerned - plain) ? kerned - plain : 0;
    }
    std::lock_guard<std::mutex> lock(mutex);
    // Entries may go at any time; they are measured again.
    if (caches.size() > 4096)
        caches.clear();
    caches[fontKey].insert(pairKey, kerning);
    return kerning;
}

// Works like kerningOfPair, with the same demand on the font key, but has no layout to fall back
// on: the caller must be ready for nullopt.
std::optional<double> DLPDFContent::advanceOfCharacter(QChar character, const platform::Font& font,
                                                      const QString& fontKey)
{
    if (font.isNull())
        return std::nullopt;
    static std::mutex mutex;
    static QHash<QString, QHash<char16_t, double>> caches;
    {
        std::lock_guard<std::mutex> lock(mutex);
        const auto cache = caches.constFind(fontKey);
        if (cache != caches.cend()) {
            const auto found = cache->constFind(character.unicode());
            if (found != cache->cend())
                return *found;
        }
    }
    const std::optional<double> advance = platform::advanceOfCharacterWithoutLayout(character, font);
    // A failure is not stored, so the same character is asked for again next time.
    if (!advance || !std::isfinite(*advance))
        return std::nullopt;
    std::lock_guard<std::mutex> lock(mutex);
    // Entries may go at any time; they are measured again.
    if (caches.size() > 4096)
        caches.clear();
    caches[fontKey].insert(character.unicode(), *advance);
    return advance;
}
