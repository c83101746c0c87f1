/*
 * Builds font values from names, resolves each to a platform font that can be drawn here, and
 * derives weight and sorting numbers from the words in a face name. The factories fill in the
 * names first and then call an initializer, which resolves the platform font and computes both
 * coefficients. Decoding goes another way: initWithCoder restores the names, then
 * awakeAfterUsingCoder either hands back an equivalent shared font or resolves the platform font
 * and records the object in a process-wide list. That list is mutable shared state behind a mutex,
 * while the system font lists and the default font are built once on first use.
 */
#include "model/library/DLFont.h"

#include "platform/Assert.h"
#include "platform/FontSubstitutes.h"
#include "platform/KeyedArchiver.h"

#include <algorithm>
#include <iterator>
#include <mutex>

DL_DEFINE_CLASS(DLFont)

namespace {

// These strings are the keys in stored documents, so changing one makes existing archives
// unreadable for that field. The four name keys also serve as property keys in valueForKey.
const QString kOperatingSystem = QStringLiteral("operatingSystem");
const QString kIsSystemFont = QStringLiteral("isSystemFont");
const QString kFamilyName = QStringLiteral("familyName");
const QString kFaceName = QStringLiteral("faceName");
const QString kFontName = QStringLiteral("fontName");
const QString kSystemName = QStringLiteral("systemName");

// A name added here or to the iOS list also needs a branch in nsFontForSystemFontName, or building
// the catalogue ends in its soft assertion. isKnownSystemFontName reads the same arrays, so
// decoding accepts a new name without further change.
const char* const kOsxSystemFontNames[] = {
    "ultraLightSystemFont", "thinSystemFont", "lightSystemFont", "systemFont",  "mediumSystemFont",
    "semiboldSystemFont",   "boldSystemFont", "heavySystemFont", "blackSystemFont", "controlContentFont",
    "labelFont",            "menuFont",       "menuBarFont",     "messageFont", "paletteFont",
    "titleBarFont",         "toolTipsFont",
};
const char* const kIosSystemFontNames[] = {
    "ultraLightSystemFont", "thinSystemFont",  "lightSystemFont", "systemFont",      "mediumSystemFont",
    "semiboldSystemFont",   "boldSystemFont",  "heavySystemFont", "blackSystemFont", "italicSystemFont",
};

// Whether a system font name is one the platform fonts are resolved for.
bool isKnownSystemFontName(const QString& name)
{
    // A generic lambda, because the two arrays differ in length and therefore in type. The
    // operating system plays no part: "italicSystemFont" counts as known even for a macOS font,
    // although only the iOS list has it.
    const auto named = [&name](const auto& names) {
        return std::any_of(std::begin(names), std::end(names),
                           [&name](const char* known) { return name == QLatin1String(known); });
    };
    return named(kOsxSystemFontNames) || named(kIosSystemFontNames);
}

// Taking the array by reference keeps its length N, so the loop needs no terminator or separate
// count. The fonts come out in array order.
template <std::size_t N>
DLFont::List systemFontsNamed(const char* const (&names)[N], quint64 operatingSystem)
{
    DLFont::List fonts;
    for (const char* name : names)
        fonts.push_back(DLFont::systemFontWithName(QString::fromLatin1(name), operatingSystem));
    return fonts;
}

// The mutex is not recursive, and fontEquivalentWithFont takes it, so that method must not be
// called while it is held. Being a local static, it is constructed on first use, whatever the
// order of static initialization elsewhere.
std::mutex& nonInstalledMutex()
{
    static std::mutex mutex;
    return mutex;
}

// Hold nonInstalledMutex for as long as the returned reference is in use; an append can reallocate
// the vector under a reader.
DLFont::List& nonInstalledList()
{
    static DLFont::List list;
    return list;
}

std::shared_ptr<DLFont> systemFontOf(const DLFont::List& fonts, const QString& name)
{
    for (const auto& font : fonts)
        if (font->systemName() == name)
            return font;
    return nullptr;
}

// The macOS and iOS system fonts are not installed here. Documents' texts
// in them, and in any other font that is missing, are drawn in the family
// fontconfig gives for "Helvetica Neue", whose widths are close to theirs:
// with the program's font substitutes, Nimbus Sans where Helvetica Neue
// itself is missing. The interface's own system font (a wider face) would
// wrap a default text in its frame. Size 0 is the system font's size. A
// null font when fontconfig names no installed face.
platform::Font documentSystemNSFont(int cssWeight, bool italic, double size)
{
    return platform::fontMatchingFamily(
        QStringLiteral("Helvetica Neue"), cssWeight, italic,
        size > 0 ? size : platform::Font::defaultSizeForRole(platform::FontRole::System));
}

// Spaces removed, lower case.
QString normalizedFaceName(const QString& name)
{
    return QString(name).remove(QLatin1Char(' ')).toLower();
}

} // namespace

DLFont::DLFont() = default;
DLFont::~DLFont() = default;

std::shared_ptr<DLFont> DLFont::fontWithFamily(const QString& family, const QString& face, const QString& name,
                                               quint64 operatingSystem)
{
    // The names and the operating system must be in place before initializeFont runs, since it
    // checks and resolves from these fields.
    auto font = std::make_shared<DLFont>();
    font->m_operatingSystem = operatingSystem;
    font->m_isSystemFont = false;
    font->m_familyName = family;
    font->m_faceName = face;
    font->m_fontName = name;
    font->initializeFont();
    return font;
}

std::shared_ptr<DLFont> DLFont::systemFontWithName(const QString& systemName, quint64 operatingSystem)
{
    auto font = std::make_shared<DLFont>();
    font->m_operatingSystem = operatingSystem;
    font->m_isSystemFont = true;
    font->m_systemName = systemName;
    font->initializeSystemFont();
    return font;
}

void DLFont::initializeFont()
{
    // Decoding does not pass through this check, so a document with another operating system value
    // still loads; only fonts made by the factories are held to it.
    if (m_operatingSystem != MacOS && m_operatingSystem != IOS)
        platform::preconditionFailed(QStringLiteral("Font must have either macOS or iOS operating system specified"));
    m_nsFont = resolvedNSFont();
    m_weightCoefficient = weightCoefficientForFaceName(m_faceName);
    m_sortingCoefficient = sortingCoefficientForFaceName(m_faceName);
}

void DLFont::initializeSystemFont()
{
    if (m_operatingSystem != MacOS && m_operatingSystem != IOS)
        platform::preconditionFailed(QStringLiteral("Font must have either macOS or iOS operating system specified"));
    m_nsFont = resolvedNSFont();
    // A system font has no face name, so its system name supplies the weight words:
    // "semiboldSystemFont" gives 600, and "labelFont", which has none, gives 400.
    m_weightCoefficient = weightCoefficientForFaceName(m_systemName);
    m_sortingCoefficient = sortingCoefficientForFaceName(m_systemName);
}

platform::Font DLFont::resolvedNSFont() const
{
    if (m_isSystemFont)
        return nsFontForSystemFontName(m_systemName);
    // A null font means the PostScript name is not available here. The replacement is then picked
    // by face name, or by the PostScript name when the face is empty, and keeps the same 12
    // points.
    const platform::Font font = platform::Font::fontWithName(m_fontName, 12);
    return font.isNull() ? nsFontForMissingFont(m_faceName.isEmpty() ? m_fontName : m_faceName, 12) : font;
}

std::shared_ptr<DLFont> DLFont::defaultFont()
{
    // The search runs once and its result is kept for the life of the process. osxFonts must not
    // call back into defaultFont, because re-entering a static's initialization is undefined
    // behaviour.
    static const std::shared_ptr<DLFont> font = [] {
        const QString name = QStringLiteral("HelveticaNeue");
        for (const auto& candidate : osxFonts())
            if (candidate->fontName() == name)
                return candidate;
        return fontWithFamily(QStringLiteral("Helvetica Neue"), QStringLiteral("Regular"), name, MacOS);
    }();
    return font;
}

const DLFont::List& DLFont::osxSystemFonts()
{
    static const List fonts = systemFontsNamed(kOsxSystemFontNames, MacOS);
    return fonts;
}

const DLFont::List& DLFont::iosSystemFonts()
{
    static const List fonts = systemFontsNamed(kIosSystemFontNames, IOS);
    return fonts;
}

std::shared_ptr<DLFont> DLFont::osxSystemFont()
{
    return systemFontOf(osxSystemFonts(), QStringLiteral("systemFont"));
}

std::shared_ptr<DLFont> DLFont::iosSystemFont()
{
    return systemFontOf(iosSystemFonts(), QStringLiteral("systemFont"));
}

DLFont::List DLFont::nonInstalledFonts()
{
    // The returned copy is made before the lock is released, so callers can iterate it freely
    // while other threads append. The copy shares the font objects themselves.
    std::lock_guard lock(nonInstalledMutex());
    return nonInstalledList();
}

std::shared_ptr<DLFont> DLFont::fontEquivalentWithFont(const DLFont& font)
{
    // Family and face are left out, so fonts that differ only in those still match. QString treats
    // null and empty as equal, so a name missing from the archive matches an empty one.
    auto matches = [&font](const DLFont& other) {
        return other.m_isSystemFont == font.m_isSystemFont && other.m_operatingSystem == font.m_operatingSystem &&
               other.m_fontName == font.m_fontName && other.m_systemName == font.m_systemName;
    };
    // The order decides which object is shared: catalogue fonts come first, and fonts recorded
    // from documents are tried last. The lock is not needed until that last list.
    for (const List* list : {&osxFonts(), &osxSystemFonts(), &iosFonts(), &iosSystemFonts()})
        for (const auto& candidate : *list)
            if (matches(*candidate))
                return candidate;
    // The stand-in default font is in no catalogue where its face is missing.
    if (matches(*defaultFont()))
        return defaultFont();
    std::lock_guard lock(nonInstalledMutex());
    for (const auto& candidate : nonInstalledList())
        if (matches(*candidate))
            return candidate;
    return nullptr;
}

platform::Font DLFont::nsFontForSystemFontName(const QString& name)
{
    using platform::Font;
    using platform::FontRole;
    using platform::SystemFontWeight;
    static const std::pair<const char*, SystemFontWeight> weighted[] = {
        {"ultraLightSystemFont", SystemFontWeight::UltraLight}, {"thinSystemFont", SystemFontWeight::Thin},
        {"lightSystemFont", SystemFontWeight::Light},           {"systemFont", SystemFontWeight::Regular},
        {"mediumSystemFont", SystemFontWeight::Medium},         {"semiboldSystemFont", SystemFontWeight::Semibold},
        {"boldSystemFont", SystemFontWeight::Bold},             {"heavySystemFont", SystemFontWeight::Heavy},
        {"blackSystemFont", SystemFontWeight::Black},
    };
    // The document family is tried first, and the interface font passed as the last argument is
    // used only when no face matched. Size 0 asks for the system font's default size.
    const auto documentSystemFont = [](int cssWeight, bool italic, const Font& otherwise) {
        const Font matched = documentSystemNSFont(cssWeight, italic, 0);
        return matched.isNull() ? otherwise : matched;
    };
    static const std::pair<SystemFontWeight, int> cssWeights[] = {
        {SystemFontWeight::UltraLight, 100}, {SystemFontWeight::Thin, 200},  {SystemFontWeight::Light, 300},
        {SystemFontWeight::Regular, 400},    {SystemFontWeight::Medium, 500}, {SystemFontWeight::Semibold, 600},
        {SystemFontWeight::Bold, 700},       {SystemFontWeight::Heavy, 800},  {SystemFontWeight::Black, 900},
    };
    // A name leads to a platform weight and from there to a CSS weight: "semiboldSystemFont"
    // becomes Semibold, then 600. The platform weight is still needed for the fallback font.
    for (const auto& [systemName, weight] : weighted)
        if (name == QLatin1String(systemName)) {
            int css = 400;
            for (const auto& [w, value] : cssWeights)
                if (w == weight)
                    css = value;
            return documentSystemFont(css, false, Font::systemFontWithWeight(0, weight));
        }
    if (name == QLatin1String("italicSystemFont"))
        return documentSystemFont(400, true, Font::systemFont(0).convertedToHaveTraits(platform::FontTraitItalic));
    // Role fonts skip the Helvetica Neue match and take the platform's own font for that role.
    static const std::pair<const char*, FontRole> roles[] = {
        {"controlContentFont", FontRole::ControlContent}, {"labelFont", FontRole::Label},
        {"menuFont", FontRole::Menu},                     {"menuBarFont", FontRole::MenuBar},
        {"messageFont", FontRole::Message},               {"paletteFont", FontRole::Palette},
        {"titleBarFont", FontRole::TitleBar},             {"toolTipsFont", FontRole::ToolTips},
    };
    for (const auto& [systemName, role] : roles)
        if (name == QLatin1String(systemName))
            return Font::fontForRole(role, 0);
    // An unhandled name is reported, yet the caller still receives a usable font.
    platform::softAssertionFailed(QStringLiteral("System font name is not handled: %1").arg(name));
    return Font::systemFont(0);
}

platform::Font DLFont::nsFontForMissingFont(const QString& faceName, double size)
{
    // A PostScript name ("Futura-BoldOblique") names its face after the hyphen.
    const QString face = faceName.section(QLatin1Char('-'), -1);
    // With "Futura-BoldOblique" the part after the hyphen is "BoldOblique", which gives italic
    // here and weight 700 below. A name without a hyphen is examined whole.
    const bool italic = face.contains(QLatin1String("Italic"), Qt::CaseInsensitive)
        || face.contains(QLatin1String("Oblique"), Qt::CaseInsensitive);
    // The coefficients are multiples of 100 from 100 to 900, so they can be used directly as CSS
    // weights.
    const platform::Font matched = documentSystemNSFont(int(weightCoefficientForFaceName(face)), italic, size);
    return matched.isNull() ? platform::Font::systemFont(size) : matched;
}

qint64 DLFont::weightCoefficientForFaceName(const QString& faceName)
{
    if (faceName.isNull())
        return 400;
    const QString name = normalizedFaceName(faceName);
    struct Row {
        const char* tokens[4];
        qint64 weight;
    };
    // The first matching row wins, so compound words must stay above the words they contain. "Semi
    // Bold" normalizes to "semibold" and gives 600; with the "Bold" row first it would give 700,
    // and with the "Semi" row first 300.
    static const Row rows[] = {
        {{"UltraBlack", "ExtraBlack", "UltraHeavy", "ExtraHeavy"}, 900},
        {{"UltraBold", "ExtraBold"}, 800},
        {{"SemiBold", "DemiBold"}, 600},
        {{"UltraLight", "ExtraLight"}, 100},
        {{"Black"}, 900},
        {{"Heavy"}, 800},
        {{"Bold"}, 700},
        {{"Medium"}, 500},
        {{"Semi", "Demi", "Book", "Light"}, 300},
        {{"Thin"}, 200},
        {{"Negreta"}, 800},
        {{"Wide"}, 700},
    };
    // Rows with fewer than four tokens are padded with null pointers, which the test on token
    // skips.
    for (const Row& row : rows)
        for (const char* token : row.tokens)
            if (token && name.contains(QString::fromLatin1(token).toLower()))
                return row.weight;
    return 400;
}

// Starts from the weight and adds offsets, so faces order by weight first and by style within it.
// The style offsets total at most 31, less than the 100 between weights. "Condensed Bold Italic"
// gives 700 + 1 + 10 = 711.
qint64 DLFont::sortingCoefficientForFaceName(const QString& faceName)
{
    if (faceName.isNull())
        return 400;
    const QString name = normalizedFaceName(faceName);
    qint64 coefficient = weightCoefficientForFaceName(faceName);
    auto has = [&name](const char* token) { return name.contains(QLatin1String(token)); };
    if (has("oblique") || has("italic"))
        coefficient += 1;
    if (has("condensed") || has("cond"))
        coefficient += 10;
    if (has("expanded") || has("exp"))
        coefficient += 20;
    // Ornament faces land above every plain text face, since 1000 exceeds the highest weight plus
    // all style offsets, 931.
    if (has("ornaments"))
        coefficient += 1000;
    static const char* const roleFonts[] = {"controlcontentfont", "labelfont",   "menufont",     "menubarfont",
                                            "messagefont",        "palettefont", "titlebarfont", "tooltipsfont"};
    // The whole name must match, unlike the substring tests above. "labelFont" gives 400 + 2000 =
    // 2400 and so sorts after the weighted system fonts.
    for (const char* role : roleFonts)
        if (name == QLatin1String(role))
            coefficient += 2000;
    return coefficient;
}

// Stricter than the match in fontEquivalentWithFont, which ignores family and face. The resolved
// platform font is not compared.
bool DLFont::isEqualTo(const DLFont& other) const
{
    return m_isSystemFont == other.m_isSystemFont && m_operatingSystem == other.m_operatingSystem &&
           m_familyName == other.m_familyName && m_faceName == other.m_faceName && m_fontName == other.m_fontName &&
           m_systemName == other.m_systemName;
}

QUrl DLFont::url() const
{
    // The path belongs to the resolved face, so for a font that is not installed it points to the
    // substitute's file.
    const QString path = m_nsFont.filePath();
    return path.isEmpty() ? QUrl() : QUrl::fromLocalFile(path);
}

QString DLFont::filename() const
{
    return url().fileName();
}

platform::Value DLFont::valueForKey(const QString& key) const
{
    if (key == kFamilyName)
        return platform::Value(m_familyName);
    if (key == kFaceName)
        return platform::Value(m_faceName);
    if (key == kFontName)
        return platform::Value(m_fontName);
    if (key == kSystemName)
        return platform::Value(m_systemName);
    if (key == QLatin1String("sortingCoefficient"))
        return platform::Value(m_sortingCoefficient);
    if (key == QLatin1String("weightCoefficient"))
        return platform::Value(m_weightCoefficient);
    return platform::Object::valueForKey(key);
}

std::shared_ptr<DLFont> DLFont::iosBoldSystemFontMigrationReplacement()
{
    // The replacement is the shared catalogue object, not a new font. Otherwise the font returns
    // itself through shared_from_this, which requires that a shared_ptr already owns it.
    if (m_isSystemFont && m_operatingSystem == IOS && m_systemName == QLatin1String("boldSystemFont"))
        if (auto semibold = systemFontOf(iosSystemFonts(), QStringLiteral("semiboldSystemFont")))
            return semibold;
    return std::static_pointer_cast<DLFont>(shared_from_this());
}

// ---- archive ---------------------------------------------------------------------------
// The platform font is not written: it is resolved again from the names.

void DLFont::encodeWithCoder(platform::KeyedArchiver& coder) const
{
    coder.encodeInteger(qint64(m_operatingSystem), kOperatingSystem);
    coder.encodeBool(m_isSystemFont, kIsSystemFont);
    // Null names are left out and come back as null, while an empty but non-null name is written.
    if (!m_familyName.isNull())
        coder.encodeString(m_familyName, kFamilyName);
    if (!m_faceName.isNull())
        coder.encodeString(m_faceName, kFaceName);
    if (!m_fontName.isNull())
        coder.encodeString(m_fontName, kFontName);
    if (!m_systemName.isNull())
        coder.encodeString(m_systemName, kSystemName);
}

// Restores only the stored fields. The platform font stays unset until awakeAfterUsingCoder, which
// must therefore follow before the font is drawn.
void DLFont::initWithCoder(platform::KeyedUnarchiver& coder)
{
    auto optionalString = [&coder](const QString& key) {
        return coder.containsValueForKey(key) ? coder.decodeString(key) : QString();
    };
    m_operatingSystem = quint64(coder.decodeInteger(kOperatingSystem));
    m_isSystemFont = coder.decodeBool(kIsSystemFont);
    m_familyName = optionalString(kFamilyName);
    m_faceName = optionalString(kFaceName);
    m_fontName = optionalString(kFontName);
    m_systemName = optionalString(kSystemName);
    // A damaged file can name a system font that does not exist (or none):
    // it reads as the regular system font rather than resolving a name
    // nothing answers to.
    if (m_isSystemFont && !isKnownSystemFontName(m_systemName))
        m_systemName = QStringLiteral("systemFont");
}

std::shared_ptr<platform::Object> DLFont::awakeAfterUsingCoder(platform::KeyedUnarchiver&)
{
    // A null result means the decoded object itself stays in use. An equivalent font replaces it
    // before any platform font is resolved, so repeated fonts in documents cost only the lookup.
    if (auto equivalent = fontEquivalentWithFont(*this))
        return equivalent.get() == this ? nullptr : equivalent;
    // A font of an unknown operating system still needs something to draw with.
    m_nsFont = resolvedNSFont();
    // The lookup above has already released this mutex, so locking it here cannot deadlock. The
    // platform font is resolved before the append, so other threads never find a listed font
    // without it.
    std::lock_guard lock(nonInstalledMutex());
    nonInstalledList().push_back(std::static_pointer_cast<DLFont>(shared_from_this()));
    return nullptr;
}
