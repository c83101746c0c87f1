#include "platform/Font.h"

#include "platform/FontCatalogueSize.h"
#include "platform/FontSubstitutes.h"
#include "platform/TextPango.h"

#include <cairo-ft.h>
#include <fontconfig/fontconfig.h>
#include <hb-ot.h>

#include <QHash>
#include <QSet>

#include <algorithm>
#include <cmath>
#include <mutex>

namespace platform {

// The text of data/fontconfig/drawlume-fonts.conf (a file generated at build time).
extern const char kFontSubstitutesConfiguration[];

namespace {

std::once_flag g_substitutesOnce;
// Written only inside the call_once below. A reader that has gone through installFontSubstitutes()
// sees the final value and needs no lock of its own.
bool g_substitutesInstalled = false;

} // namespace

void installFontSubstitutes()
{
    std::call_once(g_substitutesOnce, [] {
        // The current configuration is the system's, loaded here if no one
        // has yet; the substitutes' rules come after its own.
        FcConfig* config = FcConfigGetCurrent();
        // The rules are parsed into the live configuration, so they affect each later match made
        // with it. A missing configuration counts as a failure, like a parse error, and neither is
        // tried again.
        g_substitutesInstalled =
            config && FcConfigParseAndLoadFromMemory(
                          config, reinterpret_cast<const FcChar8*>(kFontSubstitutesConfiguration), FcTrue);
        if (!g_substitutesInstalled)
            qWarning("Drawlume: the font substitutes could not be added to fontconfig's configuration");
    });
}

bool fontSubstitutesInstalled()
{
    // Makes the answer independent of call order: the flag means nothing until the installation
    // has been attempted.
    installFontSubstitutes();
    return g_substitutesInstalled;
}

namespace {

// Stands in for a size that is zero, negative or not finite when no role supplies a default of its
// own.
constexpr double kDefaultSize = 12;
constexpr double kMinimumSize = 3;

// The list and the hash share the same FontFace objects, and a PostScript name occurs once in
// each. Code that compares faces by pointer depends on there being one object per face.
struct Catalogue {
    std::vector<std::shared_ptr<const FontFace>> faces;            // font-system order
    QHash<QString, std::shared_ptr<const FontFace>> byPostScriptName;
    QStringList families;                                          // sorted
};

// The limits lie halfway between the CSS hundreds, so a value in between goes to the nearer one:
// 420 gives 5 and 460 gives 6. The results run from 2 to 12, and 7 does not occur because 600 maps
// to 8.
int platformWeight(int css)
{
    // The platform's 0…15 weight scale, 5 being regular and 9 bold.
    if (css < 150) return 2;
    if (css < 250) return 3;
    if (css < 350) return 4;
    if (css < 450) return 5;
    if (css < 550) return 6;
    if (css < 650) return 8;
    if (css < 750) return 9;
    if (css < 850) return 10;
    if (css < 950) return 11;
    return 12;
}

QString readPostScriptName(hb_face_t* face)
{
    char buffer[256];
    // Goes in as the buffer's size and comes back as the number of bytes written, without the
    // terminator. A name that does not fit is cut to the buffer, while the return value still
    // reports its full length.
    unsigned int length = sizeof buffer;
    unsigned int total = hb_ot_name_get_utf8(face, HB_OT_NAME_ID_POSTSCRIPT_NAME, HB_LANGUAGE_INVALID,
                                             &length, buffer);
    if (total == 0)
        return {};
    return QString::fromUtf8(buffer, int(length));
}

// Fills the metrics as fractions of the em, so one FontFace serves all sizes. With 2048 units per
// em, an ascender of 1536 is stored as 0.75, and a font of size 12 then reports 9.
void readMetrics(hb_face_t* face, FontFace& out)
{
    hb_font_t* font = hb_font_create(face);  // scale = units per em
    // Kept as a double so that the divisions below are not integer divisions, and at least 1 so
    // that they cannot divide by zero.
    const double upem = std::max(1u, hb_face_get_upem(face));
    // Gives the face's own value per em, or the fallback when the face does not carry that metric.
    // The fallbacks are already per em and are therefore not divided.
    auto metric = [&](hb_ot_metrics_tag_t tag, double fallback) {
        hb_position_t v = 0;
        if (hb_ot_metrics_get_position(font, tag, &v))
            return v / upem;
        return fallback;
    };
    out.ascender = metric(HB_OT_METRICS_TAG_HORIZONTAL_ASCENDER, 0.8);
    out.descender = metric(HB_OT_METRICS_TAG_HORIZONTAL_DESCENDER, -0.2);
    out.lineGap = metric(HB_OT_METRICS_TAG_HORIZONTAL_LINE_GAP, 0);
    hb_position_t v = 0;
    // Cap height and x-height are missing from many older faces. This HarfBuzz call then supplies
    // an estimate, so there is no result to test here.
    hb_ot_metrics_get_position_with_fallback(font, HB_OT_METRICS_TAG_CAP_HEIGHT, &v);
    out.capHeight = v / upem;
    hb_ot_metrics_get_position_with_fallback(font, HB_OT_METRICS_TAG_X_HEIGHT, &v);
    out.xHeight = v / upem;
    out.underlinePosition = metric(HB_OT_METRICS_TAG_UNDERLINE_OFFSET, -0.1);
    out.underlineThickness = metric(HB_OT_METRICS_TAG_UNDERLINE_SIZE, 0.05);
    hb_font_destroy(font);
}

// The file the face was opened from: cairo opens installed faces by path, and
// FreeType keeps that path with the face's stream.
QString readFilePath(PangoFont* font)
{
    // The scaled font belongs to the Pango font and is not released here. It is usable only while
    // the caller still holds its reference to that font.
    cairo_scaled_font_t* scaled = pango_cairo_font_get_scaled_font(PANGO_CAIRO_FONT(font));
    // The FreeType face can be locked only on a scaled font of cairo's FreeType backend; another
    // backend yields an empty path.
    if (!scaled || cairo_font_face_get_type(cairo_scaled_font_get_font_face(scaled)) != CAIRO_FONT_TYPE_FT)
        return {};
    FT_Face face = cairo_ft_scaled_font_lock_face(scaled);
    QString path;
    // The path is copied into the QString before the unlock, since the FreeType face may not be
    // touched after it. A face opened from memory has no path, and the result stays empty.
    if (face && face->stream && face->stream->pathname.pointer)
        path = QString::fromLocal8Bit(static_cast<const char*>(face->stream->pathname.pointer));
    cairo_ft_scaled_font_unlock_face(scaled);
    return path;
}

// Walks families and then faces, loads each real face once and copies what it needs into a
// FontFace. The arrays Pango returns are freed here, but the families and faces they list belong
// to the font map. This runs inside the call_once of catalogue(), so nothing called from here may
// ask for the catalogue again.
Catalogue buildCatalogue()
{
    Catalogue cat;
    // The faces are loaded through the calling thread's own font map and
    // context, as its text layouts load them: they stay loaded there at the
    // catalogue's size, so the first text or menu that shows a face on this
    // thread (the font family menu shows every family) finds it ready
    // instead of asking fontconfig again.
    const auto text = textpango::currentThreadText();
    PangoFontMap* map = text->fontMap();
    PangoContext* context = text->context();
    PangoFontFamily** families = nullptr;
    int familyCount = 0;
    pango_font_map_list_families(map, &families, &familyCount);
    QSet<QString> familyNames;
    for (int i = 0; i < familyCount; ++i) {
        const bool mono = pango_font_family_is_monospace(families[i]);
        PangoFontFace** faces = nullptr;
        int faceCount = 0;
        pango_font_family_list_faces(families[i], &faces, &faceCount);
        for (int j = 0; j < faceCount; ++j) {
            // Synthesized faces (generic aliases, emboldened or slanted copies)
            // are not installed fonts of their own.
            if (pango_font_face_is_synthesized(faces[j]))
                continue;
            PangoFontDescription* desc = pango_font_face_describe(faces[j]);
            // The stored description must carry no size, because pangoDescription() appends its
            // own after it.
            pango_font_description_unset_fields(desc, PANGO_FONT_MASK_SIZE);
            char* described = pango_font_description_to_string(desc);
            const QString description = QString::fromUtf8(described);
            g_free(described);
            // Described as a text layout describes the face (newDescription),
            // so both find the same loaded font.
            PangoFontDescription* sized = pango_font_description_from_string(description.toUtf8().constData());
            // An absolute size is in device units rather than points, so the loaded font does not
            // depend on the resolution of the context. Pango counts it in 1/PANGO_SCALE steps.
            pango_font_description_set_absolute_size(sized, kCatalogueFontSize * PANGO_SCALE);
            PangoFont* font = pango_font_map_load_font(map, context, sized);
            pango_font_description_free(sized);
            if (font) {
                // Borrowed from the Pango font: it must not be destroyed here and must not be used
                // after the g_object_unref below.
                hb_face_t* hbFace = hb_font_get_face(pango_font_get_hb_font(font));
                auto face = std::make_shared<FontFace>();
                face->postScriptName = readPostScriptName(hbFace);
                // Faces are looked up by PostScript name, so one without a name could not be found
                // again and is left out. When two files carry the same name, the first one listed
                // is kept.
                if (!face->postScriptName.isEmpty() && !cat.byPostScriptName.contains(face->postScriptName)) {
                    face->familyName = QString::fromUtf8(pango_font_family_get_name(families[i]));
                    face->faceName = QString::fromUtf8(pango_font_face_get_face_name(faces[j]));
                    // Pango's weight numbers follow the CSS scale, with 400 as normal and 700 as
                    // bold, so no conversion is needed.
                    face->cssWeight = int(pango_font_description_get_weight(desc));
                    face->weight = platformWeight(face->cssWeight);
                    FontTraits traits = 0;
                    // Oblique faces count as italic too, which lets trait conversion find the
                    // slanted face of a family that has no true italic.
                    if (pango_font_description_get_style(desc) != PANGO_STYLE_NORMAL)
                        traits |= FontTraitItalic;
                    // Bold starts at semibold: a face of weight 600 has the trait, one of weight
                    // 500 does not.
                    if (face->cssWeight >= 600)
                        traits |= FontTraitBold;
                    const PangoStretch stretch = pango_font_description_get_stretch(desc);
                    if (stretch < PANGO_STRETCH_NORMAL)
                        traits |= FontTraitCondensed;
                    if (stretch > PANGO_STRETCH_NORMAL)
                        traits |= FontTraitExpanded;
                    if (mono)
                        traits |= FontTraitFixedPitch;
                    face->traits = traits;
                    face->description = description;
                    readMetrics(hbFace, *face);
                    face->filePath = readFilePath(font);
                    cat.byPostScriptName.insert(face->postScriptName, face);
                    cat.faces.push_back(face);
                    // Added only for a face that was kept, so a family whose faces were all
                    // skipped is not offered in the list.
                    familyNames.insert(face->familyName);
                }
                g_object_unref(font);
            }
            pango_font_description_free(desc);
        }
        g_free(faces);
    }
    g_free(families);
    cat.families = QStringList(familyNames.begin(), familyNames.end());
    // The set has no defined order. Comparing without regard to case keeps a lower-case family
    // name from sorting after all the capitalised ones.
    std::sort(cat.families.begin(), cat.families.end(),
              [](const QString& a, const QString& b) { return QString::compare(a, b, Qt::CaseInsensitive) < 0; });
    return cat;
}

const Catalogue& catalogue()
{
    // The first caller builds the catalogue on its own thread while others wait. The object is
    // deliberately not deleted, so references to it stay valid until the process ends, even during
    // static destruction.
    static std::once_flag once;
    static Catalogue* cat = nullptr;
    std::call_once(once, [] { cat = new Catalogue(buildCatalogue()); });
    return *cat;
}

std::shared_ptr<const FontFace> installedFace(const QString& postScriptName)
{
    // A name that is not in the hash gives a null pointer, which callers use as their test for an
    // installed face.
    return catalogue().byPostScriptName.value(postScriptName);
}

struct StandIn {
    const char* name;
    const char* face;
};

// The usual desktop PostScript names and the free faces that stand in for
// them (metric-compatible where such a face exists).
const StandIn kStandIns[] = {
    {"Helvetica", "NimbusSans-Regular"},
    {"Helvetica-Bold", "NimbusSans-Bold"},
    {"Helvetica-Oblique", "NimbusSans-Italic"},
    {"Helvetica-BoldOblique", "NimbusSans-BoldItalic"},
    {"Helvetica-Light", "NimbusSans-Regular"},
    {"Helvetica-LightOblique", "NimbusSans-Italic"},
    {"HelveticaNeue", "NimbusSans-Regular"},
    {"HelveticaNeue-Bold", "NimbusSans-Bold"},
    {"HelveticaNeue-Italic", "NimbusSans-Italic"},
    {"HelveticaNeue-BoldItalic", "NimbusSans-BoldItalic"},
    {"HelveticaNeue-Medium", "NimbusSans-Regular"},
    {"HelveticaNeue-MediumItalic", "NimbusSans-Italic"},
    {"HelveticaNeue-Light", "NimbusSans-Regular"},
    {"HelveticaNeue-LightItalic", "NimbusSans-Italic"},
    {"HelveticaNeue-Thin", "NimbusSans-Regular"},
    {"HelveticaNeue-ThinItalic", "NimbusSans-Italic"},
    {"HelveticaNeue-UltraLight", "NimbusSans-Regular"},
    {"HelveticaNeue-UltraLightItalic", "NimbusSans-Italic"},
    {"HelveticaNeue-CondensedBold", "NimbusSansNarrow-Bold"},
    {"HelveticaNeue-CondensedBlack", "NimbusSansNarrow-Bold"},
    {"ArialMT", "LiberationSans"},
    {"Arial-BoldMT", "LiberationSans-Bold"},
    {"Arial-ItalicMT", "LiberationSans-Italic"},
    {"Arial-BoldItalicMT", "LiberationSans-BoldItalic"},
    {"Times-Roman", "NimbusRoman-Regular"},
    {"Times-Bold", "NimbusRoman-Bold"},
    {"Times-Italic", "NimbusRoman-Italic"},
    {"Times-BoldItalic", "NimbusRoman-BoldItalic"},
    {"TimesNewRomanPSMT", "LiberationSerif"},
    {"TimesNewRomanPS-BoldMT", "LiberationSerif-Bold"},
    {"TimesNewRomanPS-ItalicMT", "LiberationSerif-Italic"},
    {"TimesNewRomanPS-BoldItalicMT", "LiberationSerif-BoldItalic"},
    {"Courier", "NimbusMonoPS-Regular"},
    {"Courier-Bold", "NimbusMonoPS-Bold"},
    {"Courier-Oblique", "NimbusMonoPS-Italic"},
    {"Courier-BoldOblique", "NimbusMonoPS-BoldItalic"},
    {"CourierNewPSMT", "LiberationMono"},
    {"CourierNewPS-BoldMT", "LiberationMono-Bold"},
    {"CourierNewPS-ItalicMT", "LiberationMono-Italic"},
    {"CourierNewPS-BoldItalicMT", "LiberationMono-BoldItalic"},
    {"Palatino-Roman", "P052-Roman"},
    {"Palatino-Bold", "P052-Bold"},
    {"Palatino-Italic", "P052-Italic"},
    {"Palatino-BoldItalic", "P052-BoldItalic"},
    {"NewCenturySchlbk-Roman", "C059-Roman"},
    {"NewCenturySchlbk-Bold", "C059-Bold"},
    {"NewCenturySchlbk-Italic", "C059-Italic"},
    {"NewCenturySchlbk-BoldItalic", "C059-BdIta"},
    {"AvantGarde-Book", "URWGothic-Book"},
    {"AvantGarde-BookOblique", "URWGothic-BookOblique"},
    {"AvantGarde-Demi", "URWGothic-Demi"},
    {"AvantGarde-DemiOblique", "URWGothic-DemiOblique"},
    // The geometric sans of the interface artwork's titles and badges.
    {"AvenirNext-DemiBold", "URWGothic-Demi"},
    {"Avenir-Black", "URWGothic-Demi"},
    {"Bookman-Light", "URWBookman-Light"},
    {"Bookman-LightItalic", "URWBookman-LightItalic"},
    {"Bookman-Demi", "URWBookman-Demi"},
    {"Bookman-DemiItalic", "URWBookman-DemiItalic"},
    {"ZapfChancery-MediumItalic", "Z003-MediumItalic"},
    {"Symbol", "StandardSymbolsPS"},
    {"ZapfDingbatsITC", "D050000L"},
    {"Menlo-Regular", "DejaVuSansMono"},
    {"Menlo-Bold", "DejaVuSansMono-Bold"},
    {"Menlo-Italic", "DejaVuSansMono-Oblique"},
    {"Menlo-BoldItalic", "DejaVuSansMono-BoldOblique"},
    // The colour emoji face of the artwork's warning sign.
    {"AppleColorEmoji", "NotoColorEmoji"},
};

// Faces tried in order for the system fonts; the first installed one is used.
const char* const kSystemFaces[] = {"DejaVuSans", "LiberationSans", "NimbusSans-Regular"};
const char* const kBoldSystemFaces[] = {"DejaVuSans-Bold", "LiberationSans-Bold", "NimbusSans-Bold"};
// Only the first entry is a light face. The others are regular ones, so a light request still gets
// a plain upright face where the first is not installed.
const char* const kLightSystemFaces[] = {"DejaVuSans-ExtraLight", "DejaVuSans", "LiberationSans"};
const char* const kFixedPitchFaces[] = {"DejaVuSansMono", "LiberationMono", "NimbusMonoPS-Regular"};
const char* const kUserFaces[] = {"NimbusSans-Regular", "LiberationSans", "DejaVuSans"};

// When none of the names is installed, the first face of the catalogue is used, whatever its
// style. The result is null only if the catalogue is empty.
template <size_t N>
std::shared_ptr<const FontFace> firstInstalled(const char* const (&names)[N])
{
    for (const char* n : names) {
        if (auto face = installedFace(QLatin1String(n)))
            return face;
    }
    const auto& faces = catalogue().faces;
    return faces.empty() ? nullptr : faces.front();
}

struct RoleEntry {
    FontRole role;
    double defaultSize;
    bool bold;
};

// Searched by defaultSizeForRole(). A role without a row here gets the size 13.
const RoleEntry kRoles[] = {
    {FontRole::System, 13, false},       {FontRole::BoldSystem, 13, true},
    {FontRole::UserFont, 12, false},     {FontRole::UserFixedPitch, 11, false},
    {FontRole::ControlContent, 13, false}, {FontRole::Label, 10, false},
    {FontRole::Menu, 14, false},         {FontRole::MenuBar, 14, false},
    {FontRole::Message, 13, false},      {FontRole::Palette, 11, false},
    {FontRole::TitleBar, 13, false},     {FontRole::ToolTips, 11, false},
    {FontRole::SmallSystem, 11, false},  {FontRole::ControlRegular, 13, false},
    {FontRole::ControlSmall, 11, false}, {FontRole::ControlMini, 9, false},
};

} // namespace

// Asks fontconfig for the closest face to a family, weight and slant, then goes back to the
// catalogue by PostScript name. The match may belong to another family, since fontconfig answers
// with its nearest font when the family is not installed. The Font is null if the match has no
// PostScript name or is not in the catalogue.
Font fontMatchingFamily(const QString& family, int cssWeight, bool italic, double size)
{
    // Has to come before the match, so that the substitutes' rules take part in it.
    installFontSubstitutes();
    FcConfig* config = FcConfigGetCurrent();
    FcPattern* pattern = FcPatternCreate();
    if (!config || !pattern)
        return {};
    const QByteArray name = family.toUtf8();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(name.constData()));
    // Fontconfig has its own weight scale, so the CSS weight is converted. The clamp keeps it in
    // the range from 1 to 1000 that OpenType weights use.
    FcPatternAddInteger(pattern, FC_WEIGHT, FcWeightFromOpenType(std::clamp(cssWeight, 1, 1000)));
    FcPatternAddInteger(pattern, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    // Both substitution steps are required before FcFontMatch: the first applies the
    // configuration's rules, the second fills in the properties still unset.
    FcConfigSubstitute(config, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(config, pattern, &result);
    FcPatternDestroy(pattern);
    if (!match)
        return {};
    FcChar8* postScriptName = nullptr;
    QString matched;
    // The string belongs to the match and dies with it, so it is copied before the pattern is
    // destroyed.
    if (FcPatternGetString(match, FC_POSTSCRIPT_NAME, 0, &postScriptName) == FcResultMatch && postScriptName)
        matched = QString::fromUtf8(reinterpret_cast<const char*>(postScriptName));
    FcPatternDestroy(match);
    // Only a face of the catalogue: the same face every text layout finds.
    return matched.isEmpty() || !installedFace(matched) ? Font() : Font::fontWithName(matched, size);
}

// Names are compared exactly, including case. If the listed face is not installed the result is
// empty and no further substitute is looked for: "ArialMT" gives "LiberationSans" or nothing.
QString standInForPostScriptName(const QString& postScriptName)
{
    for (const StandIn& s : kStandIns) {
        if (postScriptName == QLatin1String(s.name))
            return installedFace(QLatin1String(s.face)) ? QString::fromLatin1(s.face) : QString();
    }
    return {};
}

// Stores the size as given. The functions here that build a Font pass it through normalizedSize()
// first or take it from an existing Font.
Font::Font(std::shared_ptr<const FontFace> face, QString name, double size)
    : m_face(std::move(face)), m_name(std::move(name)), m_size(size)
{
}

// Zero, negative, infinite and NaN sizes mean "use the default"; small positive ones are raised to
// the minimum. With a default of 12, a size of 0 gives 12, 2 gives 3 and 20 stays 20.
double Font::normalizedSize(double size, double defaultSize)
{
    if (!std::isfinite(size) || size <= 0)
        return defaultSize;
    return std::max(size, kMinimumSize);
}

Font Font::fontWithName(const QString& postScriptName, double size)
{
    if (postScriptName.isEmpty())
        return {};
    auto face = installedFace(postScriptName);
    if (!face) {
        const QString standIn = standInForPostScriptName(postScriptName);
        if (!standIn.isEmpty())
            face = installedFace(standIn);
    }
    if (!face)
        return {};
    return Font(face, postScriptName, normalizedSize(size, kDefaultSize));
}

bool Font::isInstalled(const QString& postScriptName)
{
    return bool(installedFace(postScriptName));
}

double Font::defaultSizeForRole(FontRole role)
{
    for (const RoleEntry& e : kRoles) {
        if (e.role == role)
            return e.defaultSize;
    }
    return 13;
}

bool Font::hasGlyphForCharacter(char32_t character) const
{
    if (!m_face)
        return false;
    const auto text = textpango::currentThreadText();
    PangoFontDescription* description = textpango::newDescription(*this);
    // Loaded through the calling thread's own font map. The call returns a new reference, which is
    // released once the glyph has been looked up.
    PangoFont* font = pango_font_map_load_font(text->fontMap(), text->context(), description);
    pango_font_description_free(description);
    if (!font)
        return false;
    // The face's own character map: fontconfig's substitution would find
    // the letter in some other font.
    hb_codepoint_t glyph = 0;
    const bool has = hb_font_get_nominal_glyph(pango_font_get_hb_font(font), character, &glyph);
    g_object_unref(font);
    return has;
}

// Unlike fontWithName(), the Font is named after the face that was actually found. A size of 0
// asks for the role's default, so Label at 0 becomes 10. The result is null only when no face is
// installed at all.
Font Font::fontForRole(FontRole role, double size)
{
    std::shared_ptr<const FontFace> face;
    switch (role) {
    case FontRole::BoldSystem: face = firstInstalled(kBoldSystemFaces); break;
    case FontRole::UserFont: face = firstInstalled(kUserFaces); break;
    case FontRole::UserFixedPitch: face = firstInstalled(kFixedPitchFaces); break;
    default: face = firstInstalled(kSystemFaces); break;
    }
    if (!face)
        return {};
    return Font(face, face->postScriptName, normalizedSize(size, defaultSizeForRole(role)));
}

Font Font::systemFont(double size) { return fontForRole(FontRole::System, size); }
Font Font::boldSystemFont(double size) { return fontForRole(FontRole::BoldSystem, size); }
Font Font::userFixedPitchFont(double size) { return fontForRole(FontRole::UserFixedPitch, size); }

// There are three steps rather than a face per weight: light, regular and bold. Medium uses the
// regular faces, and whatever is heavier falls to the bold ones.
Font Font::systemFontWithWeight(double size, SystemFontWeight weight)
{
    std::shared_ptr<const FontFace> face;
    switch (weight) {
    case SystemFontWeight::UltraLight:
    case SystemFontWeight::Thin:
    case SystemFontWeight::Light: face = firstInstalled(kLightSystemFaces); break;
    case SystemFontWeight::Regular:
    case SystemFontWeight::Medium: face = firstInstalled(kSystemFaces); break;
    default: face = firstInstalled(kBoldSystemFaces); break;
    }
    if (!face)
        return {};
    return Font(face, face->postScriptName, normalizedSize(size, defaultSizeForRole(FontRole::System)));
}

Font Font::defaultFont()
{
    Font f = fontWithName(QStringLiteral("Helvetica"), kDefaultSize);
    return f.isNull() ? systemFont(kDefaultSize) : f;
}

QStringList Font::availableFontFamilies() { return catalogue().families; }

// Returns copies in catalogue order. The family name must match exactly, and an unknown one gives
// an empty list.
std::vector<FontFace> Font::availableMembersOfFontFamily(const QString& family)
{
    std::vector<FontFace> out;
    for (const auto& f : catalogue().faces) {
        if (f->familyName == family)
            out.push_back(*f);
    }
    return out;
}

std::vector<FontFace> Font::availableFaces()
{
    std::vector<FontFace> out;
    for (const auto& f : catalogue().faces)
        out.push_back(*f);
    return out;
}

QString Font::facePostScriptName() const { return m_face ? m_face->postScriptName : QString(); }
QString Font::familyName() const { return m_face ? m_face->familyName : QString(); }
QString Font::faceName() const { return m_face ? m_face->faceName : QString(); }
FontTraits Font::traits() const { return m_face ? m_face->traits : 0; }

Font Font::withSize(double size) const
{
    if (!m_face)
        return {};
    return Font(m_face, m_name, normalizedSize(size, kDefaultSize));
}

// Looks within the same family for a face with the wanted bold and italic traits. If there is
// none, the font comes back unchanged, so callers that must know have to check traits() on the
// result.
Font Font::convertedToHaveTraits(FontTraits add, FontTraits remove) const
{
    if (!m_face)
        return {};
    const FontTraits styleMask = FontTraitBold | FontTraitItalic;
    // Removal is applied last, so a trait named in both arguments ends up removed. Traits other
    // than bold and italic are masked out and have no effect.
    const FontTraits wanted = ((m_face->traits | add) & ~remove) & styleMask;
    if ((m_face->traits & styleMask) == wanted)
        return *this;
    const FontTraits widthMask = FontTraitCondensed | FontTraitExpanded;
    std::shared_ptr<const FontFace> best;
    for (const auto& f : catalogue().faces) {
        if (f->familyName != m_face->familyName || (f->traits & styleMask) != wanted)
            continue;
        // Prefer the same width, then the weight closest to the wanted one.
        auto score = [&](const FontFace& c) {
            // The penalty for a different width is larger than any difference between ordinary
            // font weights, so a face of the same width wins however far off its weight is.
            int s = ((c.traits & widthMask) == (m_face->traits & widthMask)) ? 0 : 10000;
            // A bold result aims at 700 or at the current weight if that is heavier; a result that
            // is not bold aims at 400 or lighter. Going from 400 to bold, a face of 700 scores 0
            // and one of 600 scores 100. Making a 300 face italic looks for 300 again.
            const int target = (wanted & FontTraitBold) ? std::max(700, m_face->cssWeight)
                                                        : std::min(400, m_face->cssWeight);
            return s + std::abs(c.cssWeight - target);
        };
        // The strict comparison keeps the earlier face in catalogue order when two score the same.
        if (!best || score(*f) < score(*best))
            best = f;
    }
    if (!best)
        return *this;
    // The new Font takes the found face's own name, because the requested name described the old
    // style. The size was normalized already.
    return Font(best, best->postScriptName, m_size);
}

double Font::ascender() const { return m_face ? m_face->ascender * m_size : 0; }
double Font::descender() const { return m_face ? m_face->descender * m_size : 0; }
double Font::defaultLineHeight() const
{
    // The descender is negative below the baseline, so subtracting it adds its depth. With 0.8,
    // -0.2 and no line gap, a font of size 12 gives 12.
    return m_face ? (m_face->ascender - m_face->descender + m_face->lineGap) * m_size : 0;
}
double Font::capHeight() const { return m_face ? m_face->capHeight * m_size : 0; }
double Font::xHeight() const { return m_face ? m_face->xHeight * m_size : 0; }
double Font::underlinePosition() const { return m_face ? m_face->underlinePosition * m_size : 0; }
double Font::underlineThickness() const { return m_face ? m_face->underlineThickness * m_size : 0; }

QString Font::pangoDescription() const
{
    // A null Font is described as the default font. The generic "Sans" is reached only when that
    // is null as well.
    const Font f = isNull() ? defaultFont() : *this;
    if (f.isNull())
        return QStringLiteral("Sans 12px");
    // Seventeen significant digits reproduce the double exactly, so two different sizes do not
    // collapse into one description. The "px" suffix makes Pango read an absolute size instead of
    // points.
    return f.m_face->description + QLatin1Char(' ') + QString::number(f.m_size, 'g', 17) + QStringLiteral("px");
}

// Comparing the face pointers is enough because the catalogue holds one object per face. The same
// face requested under two names gives two unequal fonts.
bool operator==(const Font& a, const Font& b)
{
    return a.m_face == b.m_face && a.m_name == b.m_name && a.m_size == b.m_size;
}

// The face is left out, which is allowed: equal fonts have equal names and sizes and therefore
// equal hashes.
size_t Font::hash() const
{
    return size_t(qHash(m_name)) ^ (std::hash<double>()(m_size) * 31u);
}

} // namespace platform
