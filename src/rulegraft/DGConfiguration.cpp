/*
 * Holds the settings of a code generation run and derives them from a target number or a document.
 * One macro list of stored properties drives construction, key-value access, copying, equality,
 * hashing and archiving, and each expansion picks its overload of the config helpers by the
 * property's type. A property of a new type therefore needs an overload in every helper family.
 * The target and version tables feed configurationForTarget, which configurationForDocument then
 * refines. Setters may replace an absent value, but copying and decoding write the fields
 * directly.
 */
#include "rulegraft/DGConfiguration.h"

#include "foundation/ProductWebAddress.h"
#include "model/document/DLDocument.h"
#include "platform/KeyedArchiver.h"
#include "platform/Value.h"
#include "rulegraft/core/DGLog.h"

#include <QHash>

namespace {

// The locale's name in archives and key-value access: the C locale is
// "en_US_POSIX", the fixed locale of machine-readable dates.
const QString kPosixLocaleName = QStringLiteral("en_US_POSIX");

// Equality, hashing, archiving and key-value access all go through this name, so two locales with
// the same name count as one here.
QString localeName(const QLocale& locale)
{
    // The system locale of a machine set to "C" is the C locale too.
    return locale == QLocale::c() || locale.name() == u"C" ? kPosixLocaleName : locale.name();
}
// The inverse of localeName. The special name has to be mapped by hand so that the round trip ends
// at the C locale again.
QLocale localeNamed(const QString& name)
{
    return name == kPosixLocaleName ? QLocale::c() : QLocale(name);
}

// ---- per kind: the value as a platform value and back, equality, hash,
// coding and the all-zero value ----

platform::Value configValue(bool v) { return platform::Value(v); }
// These overloads and the fromConfigValue ones below must stay inverses of each other, since
// key-value access reads through one and writes through the other.
platform::Value configValue(std::int64_t v) { return platform::Value(qint64(v)); }
// Carried as a signed number with the same 64 bits: the largest unsigned value travels as -1 and
// is cast back to itself in fromConfigValue.
platform::Value configValue(std::uint64_t v) { return platform::Value(qint64(v)); }
// A null text becomes a null value, while an empty text stays a text, so the two remain distinct
// in key-value access.
platform::Value configValue(const QString& v) { return v.isNull() ? platform::Value() : platform::Value(v); }
platform::Value configValue(const DGConfigURL& v) { return v ? platform::Value(v->toString()) : platform::Value(); }
platform::Value configValue(const DGConfigLocale& v) { return v ? platform::Value(localeName(*v)) : platform::Value(); }

void fromConfigValue(const platform::Value& v, bool& out) { out = v.toBool(); }
void fromConfigValue(const platform::Value& v, std::int64_t& out) { out = v.toInteger(); }
void fromConfigValue(const platform::Value& v, std::uint64_t& out) { out = std::uint64_t(v.toInteger()); }
void fromConfigValue(const platform::Value& v, QString& out) { out = v.isNull() ? QString() : v.toString(); }
void fromConfigValue(const platform::Value& v, DGConfigURL& out)
{
    // A null value means no URL, which is different from holding an empty QUrl.
    if (v.isNull())
        out.reset();
    else
        out = QUrl(v.toString());
}
void fromConfigValue(const platform::Value& v, DGConfigLocale& out)
{
    if (v.isNull())
        out.reset();
    else
        out = localeNamed(v.toString());
}

bool configEqual(bool a, bool b) { return a == b; }
bool configEqual(std::int64_t a, std::int64_t b) { return a == b; }
bool configEqual(std::uint64_t a, std::uint64_t b) { return a == b; }
// None and the empty text differ (a stored "" suffix is not the fallback).
bool configEqual(const QString& a, const QString& b) { return a.isNull() == b.isNull() && a == b; }
bool configEqual(const DGConfigURL& a, const DGConfigURL& b) { return a == b; }
// Locales by name: a locale read back by name (from an archive or key-value
// access) equals the one it was written from.
bool configEqual(const DGConfigLocale& a, const DGConfigLocale& b)
{
    return a.has_value() == b.has_value() && (!a || localeName(*a) == localeName(*b));
}

// Values that configEqual calls equal must hash alike. That is why the locale is hashed by its
// name, the same thing that equality compares.
std::uint64_t configHash(bool v) { return v ? 1 : 0; }
std::uint64_t configHash(std::int64_t v) { return DGHashMix(std::uint64_t(v)); }
std::uint64_t configHash(std::uint64_t v) { return DGHashMix(v); }
std::uint64_t configHash(const QString& v) { return v.isNull() ? 0 : qHash(v); }
std::uint64_t configHash(const DGConfigURL& v) { return v ? qHash(v->toString()) : 0; }
std::uint64_t configHash(const DGConfigLocale& v) { return v ? qHash(localeName(*v)) : 0; }

void configEncode(platform::KeyedArchiver& coder, const QString& key, bool v) { coder.encodeBool(v, key); }
void configEncode(platform::KeyedArchiver& coder, const QString& key, std::int64_t v) { coder.encodeInt64(v, key); }
void configEncode(platform::KeyedArchiver& coder, const QString& key, std::uint64_t v)
{
    // The archive has the signed form only; the cast keeps the bits and configDecode turns them
    // back.
    coder.encodeInt64(qint64(v), key);
}
// Absent values are left out of the archive; the URL and the locale are
// stored as their texts (the locale by name, the C locale as "en_US_POSIX").
void configEncode(platform::KeyedArchiver& coder, const QString& key, const QString& v)
{
    if (!v.isNull())
        coder.encodeString(v, key);
}
void configEncode(platform::KeyedArchiver& coder, const QString& key, const DGConfigURL& v)
{
    if (v)
        coder.encodeString(v->toString(), key);
}
void configEncode(platform::KeyedArchiver& coder, const QString& key, const DGConfigLocale& v)
{
    if (v)
        coder.encodeString(localeName(*v), key);
}

// The decoders run only for keys that initWithCoder has found in the archive, so they need not
// deal with absence themselves.
void configDecode(platform::KeyedUnarchiver& coder, const QString& key, bool& out) { out = coder.decodeBool(key); }
void configDecode(platform::KeyedUnarchiver& coder, const QString& key, std::int64_t& out)
{
    out = coder.decodeInt64(key);
}
void configDecode(platform::KeyedUnarchiver& coder, const QString& key, std::uint64_t& out)
{
    out = std::uint64_t(coder.decodeInt64(key));
}
void configDecode(platform::KeyedUnarchiver& coder, const QString& key, QString& out)
{
    out = coder.decodeString(key);
    // The key is present here, so a text that comes back null is taken as empty. Leaving it null
    // would turn it into none, which configEqual treats as a different value.
    if (out.isNull())
        out = QStringLiteral("");
}
void configDecode(platform::KeyedUnarchiver& coder, const QString& key, DGConfigURL& out)
{
    out = QUrl(coder.decodeString(key));
}
void configDecode(platform::KeyedUnarchiver& coder, const QString& key, DGConfigLocale& out)
{
    out = localeNamed(coder.decodeString(key));
}

// Gives the value a field takes when its key is missing from an archive: false, 0, a null text, or
// no URL or locale.
template <class T>
T configZero()
{
    return T{};
}


// The key-value properties: the stored ones, then the predicates read-only.
void defineConfigurationProperties(platform::ClassBuilder<DGConfiguration>& c)
{
// Registers one stored property under its getter's name. Writing converts the value and goes
// through the public setter, so the setter's replacements apply here too: a null imagesDirectory
// is stored as an empty text. The last argument is true only for the kinds that have no null form,
// that is, not for texts, URLs and locales.
#define DG_CONFIGURATION_PROPERTY(kind, getter, setter, defaultValue)                              \
    c.property(                                                                                   \
        #getter, [](const DGConfiguration& o) { return configValue(o.getter##Value()); },          \
        [](DGConfiguration& o, const platform::Value& v) {                                         \
            DGConfig##kind value;                                                                  \
            fromConfigValue(v, value);                                                             \
            o.setter(value);                                                                       \
        },                                                                                         \
        !std::is_same_v<DGConfig##kind, QString> && !std::is_same_v<DGConfig##kind, DGConfigURL> && \
            !std::is_same_v<DGConfig##kind, DGConfigLocale>);
    DG_CONFIGURATION_STORED_PROPERTIES(DG_CONFIGURATION_PROPERTY)
#undef DG_CONFIGURATION_PROPERTY
    // The predicates, read-only for key-value access.
#define DG_CONFIGURATION_PREDICATE(name)                                                           \
    c.property(#name, [](const DGConfiguration& o) { return platform::Value(o.name()); });
    DG_CONFIGURATION_PREDICATE(isSwift)
    DG_CONFIGURATION_PREDICATE(isSwift3)
    DG_CONFIGURATION_PREDICATE(isSwift4)
    DG_CONFIGURATION_PREDICATE(isObjectiveC)
    DG_CONFIGURATION_PREDICATE(isSwiftOrObjectiveC)
    DG_CONFIGURATION_PREDICATE(isJava)
    DG_CONFIGURATION_PREDICATE(isXML)
    DG_CONFIGURATION_PREDICATE(isUIKit)
    DG_CONFIGURATION_PREDICATE(isAppKit)
    DG_CONFIGURATION_PREDICATE(isUIKitOrAppKit)
    DG_CONFIGURATION_PREDICATE(isSVG)
    DG_CONFIGURATION_PREDICATE(isDrawables)
    DG_CONFIGURATION_PREDICATE(isIOS)
    DG_CONFIGURATION_PREDICATE(isMacOS)
    DG_CONFIGURATION_PREDICATE(isAndroid)
    DG_CONFIGURATION_PREDICATE(isWeb)
    DG_CONFIGURATION_PREDICATE(usesAutomaticReferenceCounting)
    DG_CONFIGURATION_PREDICATE(isDrawlume)
    DG_CONFIGURATION_PREDICATE(isSketch)
#undef DG_CONFIGURATION_PREDICATE
}

} // namespace

DL_DEFINE_CLASS(DGConfiguration, defineConfigurationProperties)

DGConfiguration::DGConfiguration()
#define DG_CONFIGURATION_INIT(kind, getter, setter, defaultValue) , m_##getter(defaultValue)
    : platform::Object() DG_CONFIGURATION_STORED_PROPERTIES(DG_CONFIGURATION_INIT)
#undef DG_CONFIGURATION_INIT
{
}

// ---- setters ----

#define DG_CONFIGURATION_PLAIN_SETTER(kind, getter, setter)                                        \
    void DGConfiguration::setter(const DGConfig##kind& value) { m_##getter = value; }
// These setters store what they are given, including a null text or an absent URL.
// setImagesDirectory, setFontsDirectory and setUserLocale are left out of the list because they
// replace an absent value and are written out below.
DG_CONFIGURATION_PLAIN_SETTER(Bool, isLooksmithClass, setIsLooksmithClass)
DG_CONFIGURATION_PLAIN_SETTER(Text, looksmithIdentifier, setLooksmithIdentifier)
DG_CONFIGURATION_PLAIN_SETTER(Bool, wantsConvertedTreeDescription, setWantsConvertedTreeDescription)
DG_CONFIGURATION_PLAIN_SETTER(Bool, wantsComposedTreeDescription, setWantsComposedTreeDescription)
DG_CONFIGURATION_PLAIN_SETTER(Bool, isTesting, setIsTesting)
DG_CONFIGURATION_PLAIN_SETTER(Text, testClass, setTestClass)
DG_CONFIGURATION_PLAIN_SETTER(Text, testMethod, setTestMethod)
DG_CONFIGURATION_PLAIN_SETTER(Integer, application, setApplication)
DG_CONFIGURATION_PLAIN_SETTER(Text, applicationName, setApplicationName)
DG_CONFIGURATION_PLAIN_SETTER(URL, applicationURL, setApplicationURL)
DG_CONFIGURATION_PLAIN_SETTER(Integer, platform, setPlatform)
DG_CONFIGURATION_PLAIN_SETTER(Integer, platformVersion, setPlatformVersion)
DG_CONFIGURATION_PLAIN_SETTER(Integer, language, setLanguage)
DG_CONFIGURATION_PLAIN_SETTER(Integer, languageVersion, setLanguageVersion)
DG_CONFIGURATION_PLAIN_SETTER(Integer, framework, setFramework)
DG_CONFIGURATION_PLAIN_SETTER(Bool, usesManualMemoryManagement, setUsesManualMemoryManagement)
DG_CONFIGURATION_PLAIN_SETTER(Bool, usesGenericTypes, setUsesGenericTypes)
DG_CONFIGURATION_PLAIN_SETTER(Unsigned, defaultPrecision, setDefaultPrecision)
DG_CONFIGURATION_PLAIN_SETTER(Unsigned, colorPrecision, setColorPrecision)
DG_CONFIGURATION_PLAIN_SETTER(Unsigned, userLiteralPrecision, setUserLiteralPrecision)
DG_CONFIGURATION_PLAIN_SETTER(Bool, forceFloat, setForceFloat)
DG_CONFIGURATION_PLAIN_SETTER(Bool, allowNoIntegerDigit, setAllowNoIntegerDigit)
DG_CONFIGURATION_PLAIN_SETTER(Text, numberSuffix, setNumberSuffix)
DG_CONFIGURATION_PLAIN_SETTER(Bool, prefersCompactTypes, setPrefersCompactTypes)
DG_CONFIGURATION_PLAIN_SETTER(Bool, prefersScopeOnNewLine, setPrefersScopeOnNewLine)
DG_CONFIGURATION_PLAIN_SETTER(Bool, prefersSpacesAfterMethodArguments, setPrefersSpacesAfterMethodArguments)
DG_CONFIGURATION_PLAIN_SETTER(Bool, prefersSpacesBeforeMethodType, setPrefersSpacesBeforeMethodType)
DG_CONFIGURATION_PLAIN_SETTER(Bool, prefersSpacesAfterMethodType, setPrefersSpacesAfterMethodType)
DG_CONFIGURATION_PLAIN_SETTER(Bool, prefersTabsForIndentation, setPrefersTabsForIndentation)
DG_CONFIGURATION_PLAIN_SETTER(Unsigned, indentationWidth, setIndentationWidth)
#undef DG_CONFIGURATION_PLAIN_SETTER

void DGConfiguration::setImagesDirectory(const QString& value)
{
    // Null is turned into an empty text, so a directory set this way is never none.
    m_imagesDirectory = value.isNull() ? QStringLiteral("") : value;
}

void DGConfiguration::setFontsDirectory(const QString& value)
{
    m_fontsDirectory = value.isNull() ? QStringLiteral("") : value;
}

void DGConfiguration::setUserLocale(const DGConfigLocale& value)
{
    // An absent locale becomes the C locale, so setting none still leaves a definite locale to
    // format with.
    m_userLocale = value.value_or(QLocale::c());
}

QString DGConfiguration::numberSuffix() const
{
    // Only a null suffix falls back. For Java a null suffix gives "f", but a stored empty text is
    // returned as it is and so switches the suffix off.
    if (!m_numberSuffix.isNull())
        return m_numberSuffix;
    return isJava() ? QStringLiteral("f") : QString();
}

// ---- formatting texts ----

QString DGConfiguration::spaceAfterMethodArgument() const
{
    return m_prefersSpacesAfterMethodArguments ? QStringLiteral(" ") : QStringLiteral("");
}
// Works as a pair with spaceAfterPointerStar: both read the same flag in opposite senses, so
// exactly one of them is a space. Compact types give "Type* name", the others "Type *name".
QString DGConfiguration::spaceBeforePointerStar() const
{
    return m_prefersCompactTypes ? QStringLiteral("") : QStringLiteral(" ");
}
QString DGConfiguration::spaceAfterPointerStar() const
{
    return m_prefersCompactTypes ? QStringLiteral(" ") : QStringLiteral("");
}
QString DGConfiguration::stringBeforeScope() const
{
    // The scope's opening goes either on a line of its own or after one space on the same line.
    return m_prefersScopeOnNewLine ? QStringLiteral("\n") : QStringLiteral(" ");
}
QString DGConfiguration::spaceBeforeMethodType() const
{
    return m_prefersSpacesBeforeMethodType ? QStringLiteral(" ") : QStringLiteral("");
}
QString DGConfiguration::spaceAfterMethodType() const
{
    return m_prefersSpacesAfterMethodType ? QStringLiteral(" ") : QStringLiteral("");
}
QString DGConfiguration::indentationString() const
{
    // A width past any sensible indentation is capped, so a damaged archive
    // cannot ask for gigabytes of spaces.
    const qsizetype width = qsizetype(std::min<std::uint64_t>(m_indentationWidth, 256));
    // The width counts characters of either kind: 4 gives four spaces, or four tabs when tabs are
    // preferred, and 0 gives an empty text.
    return QString(width, m_prefersTabsForIndentation ? u'\t' : u' ');
}

// ---- class operations ----

std::int64_t DGConfiguration::platformFromCodegenTarget(std::uint64_t target)
{
    switch (target) {
    case 1: case 64: return PlatformMacOS;
    case 2: case 4: case 128: return PlatformIOS;
    // Of these three, 16 and 32 have a language, XML, while 8 has none; all of them leave the
    // framework unknown.
    case 8: case 16: case 32: return PlatformWeb;
    case 256: case 512: return PlatformAndroid;
    default: return PlatformUnknown;
    }
}

std::int64_t DGConfiguration::languageFromCodegenTarget(std::uint64_t target)
{
    switch (target) {
    case 1: case 2: return LanguageObjectiveC;
    case 4: return LanguageCSharp;
    case 16: case 32: case 512: return LanguageXML;
    case 64: case 128: return LanguageSwift;
    case 256: return LanguageJava;
    default: return LanguageUnknown;
    }
}

std::int64_t DGConfiguration::frameworkFromCodegenTarget(std::uint64_t target)
{
    switch (target) {
    case 1: case 64: return FrameworkAppKit;
    case 2: case 128: return FrameworkUIKit;
    case 4: return FrameworkIOSCSharp;
    case 256: return FrameworkAndroid;
    case 512: return FrameworkDrawables;
    default: return FrameworkUnknown;
    }
}

// The result is major * 10000 + minor * 100, so code 82 becomes 80200. A code outside the table
// gives 0, which configurationForDocument takes as a sign to try the other system's version.
std::int64_t DGConfiguration::versionFromCodegenIOSVersion(std::int64_t code)
{
    switch (code) {
    case 70: return 70000;
    case 80: return 80000;
    case 82: return 80200;
    case 90: return 90000;
    case 100: return 100000;
    default: return 0;
    }
}

// Here the code holds only the part after "10.", times ten: 90 becomes 100900 for 10.9. The same
// code therefore means different things in the two tables: 100 is 100000 for iOS but 101000 here.
std::int64_t DGConfiguration::versionFromCodegenOSXVersion(std::int64_t code)
{
    switch (code) {
    case 90: return 100900;
    case 100: return 101000;
    case 110: return 101100;
    case 120: return 101200;
    default: return 0;
    }
}

// Uses the same numeric form as the system versions, so code 40 becomes 40000. Any code but 30 and
// 40 gives 0.
std::int64_t DGConfiguration::languageVersionFromDLSwiftVersion(std::int64_t code)
{
    switch (code) {
    case 30: return 30000;
    case 40: return 40000;
    default: return 0;
    }
}

// Starts from the constructor's defaults and sets what follows from the target. The versions and
// the memory management are not touched here, since a bare target number does not tell them.
DGConfigurationPtr DGConfiguration::configurationForTarget(std::uint64_t target)
{
    DGConfigurationPtr configuration = create();
    configuration->setApplication(1);
    configuration->setApplicationName(QStringLiteral("Drawlume"));
    configuration->setApplicationURL(QUrl(DLProductWebAddress()));
    configuration->setUserLocale(QLocale::system());
    configuration->setPlatform(platformFromCodegenTarget(target));
    configuration->setLanguage(languageFromCodegenTarget(target));
    configuration->setFramework(frameworkFromCodegenTarget(target));
    configuration->setPrefersCompactTypes(true);
    configuration->setPrefersSpacesAfterMethodArguments(true);
    configuration->setPrefersSpacesBeforeMethodType(true);
    // Reads the language back, so it has to come after setLanguage above.
    const bool java = configuration->language() == LanguageJava;
    // Java keeps the opening of a scope on the same line; every other language, the unknown one
    // included, gets it on a new line.
    configuration->setPrefersScopeOnNewLine(!java);
    // For Java the images directory is empty and the fonts lie in "assets"; for the others it is
    // the fonts directory that is empty.
    configuration->setImagesDirectory(java ? QStringLiteral("") : QStringLiteral("images"));
    configuration->setFontsDirectory(java ? QStringLiteral("assets") : QStringLiteral(""));
    return configuration;
}

DGConfigurationPtr DGConfiguration::configurationForDocument(const DLDocument& document)
{
    // The document's operating system setting is used directly as the target number, so it has to
    // be one of the values in the target tables.
    DGConfigurationPtr configuration = configurationForTarget(document.operatingSystem());
    configuration->setLooksmithIdentifier(document.looksmithIdentifier());
    // The iOS setting comes first whatever the platform.
    std::int64_t version = versionFromCodegenIOSVersion(document.iosVersion());
    // Reached with 0 when the iOS code is not in its table. An unlisted iOS code with an OS X code
    // of 110 gives 101100, and if neither code is listed the version stays 0.
    if (version == 0)
        version = versionFromCodegenOSXVersion(document.osxVersion());
    configuration->setPlatformVersion(version);
    configuration->setLanguageVersion(languageVersionFromDLSwiftVersion(document.swiftVersion()));
    // Only a setting of 0 means manual memory management; every other number turns the flag off.
    configuration->setUsesManualMemoryManagement(document.memoryManagement() == 0);
    return configuration;
}

// Passes the names in the order of the property list. The stop flag is looked at after each call,
// so the name during which the block sets it has already been delivered and no further one
// follows.
void DGConfiguration::enumerateStoredProperties(const std::function<void(const QString& name, bool& stop)>& block)
{
    if (!block) {
        DGLogAssertionFailure(u"+[DGConfiguration enumerateStoredProperties:]", u"block", QString());
        return;
    }
    // Built once, on the first call with a block, and shared by later calls.
    static const QStringList names = {
#define DG_CONFIGURATION_NAME(kind, getter, setter, defaultValue) QStringLiteral(#getter),
        DG_CONFIGURATION_STORED_PROPERTIES(DG_CONFIGURATION_NAME)
#undef DG_CONFIGURATION_NAME
    };
    bool stop = false;
    for (const QString& name : names) {
        block(name, stop);
        if (stop)
            return;
    }
}

// ---- value operations ----

DGConfigurationPtr DGConfiguration::copy() const
{
    // The new object first gets the constructor's defaults, and then every stored field is
    // overwritten.
    DGConfigurationPtr result = create();
// Fields are assigned directly rather than through the setters, so an absent value is copied as
// absent. This keeps a copy equal to its source under isEqual.
#define DG_CONFIGURATION_COPY(kind, getter, setter, defaultValue) result->m_##getter = m_##getter;
    DG_CONFIGURATION_STORED_PROPERTIES(DG_CONFIGURATION_COPY)
#undef DG_CONFIGURATION_COPY
    return result;
}

bool DGConfiguration::isEqual(const platform::Object& other) const
{
    if (&other == this)
        return true;
    // An object of another class is unequal, not an error.
    const auto* configuration = dynamic_cast<const DGConfiguration*>(&other);
    if (!configuration)
        return false;
// Compares the stored fields and not the public getters. For Java a null suffix and a stored "f"
// are therefore unequal, although numberSuffix answers "f" for both.
#define DG_CONFIGURATION_EQUAL(kind, getter, setter, defaultValue)                                 \
    if (!configEqual(m_##getter, configuration->m_##getter))                                       \
        return false;
    DG_CONFIGURATION_STORED_PROPERTIES(DG_CONFIGURATION_EQUAL)
#undef DG_CONFIGURATION_EQUAL
    return true;
}

std::size_t DGConfiguration::hash() const
{
    // Seeded by the class, so that a configuration and another value with
    // the same fields hash apart.
    static const std::uint64_t seed = qHash(QStringLiteral("DGConfiguration"));
    std::uint64_t h = seed;
// Goes through the same list of fields as isEqual, which keeps equal configurations at equal
// hashes. A field left out of equality would have to be left out here as well.
#define DG_CONFIGURATION_HASH(kind, getter, setter, defaultValue) h = DGHashCombine(h, configHash(m_##getter));
    DG_CONFIGURATION_STORED_PROPERTIES(DG_CONFIGURATION_HASH)
#undef DG_CONFIGURATION_HASH
    return std::size_t(h);
}

void DGConfiguration::encodeWithCoder(platform::KeyedArchiver& coder) const
{
// The getter's name is the archive key, so renaming a property in the list makes its value in
// existing archives unreadable under the new name.
#define DG_CONFIGURATION_ENCODE(kind, getter, setter, defaultValue)                                \
    configEncode(coder, QStringLiteral(#getter), m_##getter);
    DG_CONFIGURATION_STORED_PROPERTIES(DG_CONFIGURATION_ENCODE)
#undef DG_CONFIGURATION_ENCODE
}

void DGConfiguration::initWithCoder(platform::KeyedUnarchiver& coder)
{
// The field is cleared before the key is looked up, so a missing key leaves the zero value and not
// the constructor's default. The setters are bypassed: without its key, imagesDirectory becomes
// null here, not empty. This matches configEncode, which leaves absent values out, and lets them
// come back as absent.
#define DG_CONFIGURATION_DECODE(kind, getter, setter, defaultValue)                                \
    m_##getter = configZero<DGConfig##kind>();                                                     \
    if (coder.containsValueForKey(QStringLiteral(#getter)))                                        \
        configDecode(coder, QStringLiteral(#getter), m_##getter);
    DG_CONFIGURATION_STORED_PROPERTIES(DG_CONFIGURATION_DECODE)
#undef DG_CONFIGURATION_DECODE
}
