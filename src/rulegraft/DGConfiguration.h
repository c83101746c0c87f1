/*
 * Holds the settings as plain fields and derives answers from them. Values come in through the
 * static makers, the setters or a keyed unarchiver, and go out through const getters, predicates
 * that compare the stored integer codes, and small formatting texts. Inside the class the property
 * list is expanded twice, first into accessors and then into fields, so each field has its
 * matching pair. Getters written by hand sit beside the generated ones and supply fallbacks where
 * a stored value may be absent. The inline getters read the fields without a lock, so no thread
 * may set a property while another reads the same object.
 */
#pragma once
// The settings of one rule-engine generation: what is generated (platform,
// language, framework and their versions, one canvas or the style class),
// how printed source is formatted, where image and font files go, and the
// debugging switches.
//
// A configuration is a value. Its stored properties are one list,
// DG_CONFIGURATION_STORED_PROPERTIES, in declaration order; the fields,
// accessors, key-value properties, enumeration, copy, equality, hash and
// keyed coding are all generated from it, so a property added to the list
// takes part in all of them.

#include "platform/ClassRegistry.h"
#include "platform/Object.h"

#include <QLocale>
#include <QString>
#include <QUrl>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

// A forward declaration is enough because this header only takes the document by reference; code
// that looks inside one needs its full definition.
class DLDocument;

// Kinds of stored values. Texts, the URL and the locale may be absent (none).
using DGConfigBool = bool;
using DGConfigInteger = std::int64_t;
using DGConfigUnsigned = std::uint64_t;
using DGConfigText = QString; // a null QString is "none"
using DGConfigURL = std::optional<QUrl>;
using DGConfigLocale = std::optional<QLocale>;

// X(kind, getter, setter, default), in declaration order.
#define DG_CONFIGURATION_STORED_PROPERTIES(X)                                                     \
    X(Bool, isLooksmithClass, setIsLooksmithClass, false)                                         \
    X(Text, looksmithIdentifier, setLooksmithIdentifier, QStringLiteral("Looksmith"))             \
    X(Text, imagesDirectory, setImagesDirectory, QStringLiteral(""))                              \
    X(Text, fontsDirectory, setFontsDirectory, QStringLiteral(""))                                \
    X(Bool, wantsConvertedTreeDescription, setWantsConvertedTreeDescription, false)               \
    X(Bool, wantsComposedTreeDescription, setWantsComposedTreeDescription, false)                 \
    X(Bool, isTesting, setIsTesting, false)                                                       \
    X(Text, testClass, setTestClass, QString())                                                   \
    X(Text, testMethod, setTestMethod, QString())                                                 \
    X(Integer, application, setApplication, 0)                                                    \
    X(Text, applicationName, setApplicationName, QStringLiteral(""))                              \
    X(URL, applicationURL, setApplicationURL, QUrl(QStringLiteral("")))                           \
    X(Locale, userLocale, setUserLocale, QLocale::c())                                            \
    X(Integer, platform, setPlatform, 0)                                                          \
    X(Integer, platformVersion, setPlatformVersion, 0)                                            \
    X(Integer, language, setLanguage, 0)                                                          \
    X(Integer, languageVersion, setLanguageVersion, 0)                                            \
    X(Integer, framework, setFramework, 0)                                                        \
    X(Bool, usesManualMemoryManagement, setUsesManualMemoryManagement, false)                     \
    X(Bool, usesGenericTypes, setUsesGenericTypes, true)                                          \
    X(Unsigned, defaultPrecision, setDefaultPrecision, 2)                                         \
    X(Unsigned, colorPrecision, setColorPrecision, 3)                                             \
    X(Unsigned, userLiteralPrecision, setUserLiteralPrecision, 10)                                \
    X(Bool, forceFloat, setForceFloat, false)                                                     \
    X(Bool, allowNoIntegerDigit, setAllowNoIntegerDigit, false)                                   \
    X(Text, numberSuffix, setNumberSuffix, QString())                                             \
    X(Bool, prefersCompactTypes, setPrefersCompactTypes, false)                                   \
    X(Bool, prefersScopeOnNewLine, setPrefersScopeOnNewLine, false)                               \
    X(Bool, prefersSpacesAfterMethodArguments, setPrefersSpacesAfterMethodArguments, false)       \
    X(Bool, prefersSpacesBeforeMethodType, setPrefersSpacesBeforeMethodType, true)                \
    X(Bool, prefersSpacesAfterMethodType, setPrefersSpacesAfterMethodType, false)                 \
    X(Bool, prefersTabsForIndentation, setPrefersTabsForIndentation, false)                       \
    X(Unsigned, indentationWidth, setIndentationWidth, 4)

// Declared ahead of the class so that the static makers inside it can return the pointer type.
// Copying the pointer shares one mutable object: a setter called through one holder is seen by the
// others, so use copy() before changing settings somebody else holds.
class DGConfiguration;
using DGConfigurationPtr = std::shared_ptr<DGConfiguration>;

// Platform, language and framework are kept as plain 64-bit integers rather than as the
// enumerations, so a field can hold a number that no enumerator names. The predicates then answer
// false instead of failing: with platform 3, isIOS(), isMacOS(), isAndroid() and isWeb() are all
// false.
class DGConfiguration : public platform::Object {
    DL_OBJECT(DGConfiguration, platform::Object)
public:
    // Codes of `platform`, `language` and `framework` (0: unknown).
    enum Platform : std::int64_t { PlatformUnknown = 0, PlatformIOS = 1, PlatformMacOS = 2, PlatformAndroid = 5, PlatformWeb = 6 };
    // Unscoped and with a fixed 64-bit base, so an enumerator passes to setLanguage() and compares
    // with the stored code without a cast. The numbers take part in keyed coding, so renumbering
    // them would change what earlier archives mean.
    enum Language : std::int64_t {
        LanguageUnknown = 0,
        LanguageObjectiveC = 1,
        LanguageSwift = 2,
        LanguageCSharp = 3,
        LanguageJava = 4,
        LanguageXML = 5
    };
    // Set independently of platform and language. FrameworkIOSCSharp and FrameworkAndroid have no
    // predicate of their own: isAndroid() tests for platform 5, not framework 4, so code that
    // needs these frameworks compares framework() itself.
    enum Framework : std::int64_t {
        FrameworkUnknown = 0,
        FrameworkUIKit = 1,
        FrameworkAppKit = 2,
        FrameworkIOSCSharp = 3,
        FrameworkAndroid = 4,
        FrameworkSVG = 5,
        FrameworkDrawables = 6
    };

    // The defaults.
    DGConfiguration();
    // Each call makes a new object. With the listed defaults the language code is 0, so isSwift(),
    // isObjectiveC(), isJava() and isXML() are all false until a language is set.
    static DGConfigurationPtr create() { return std::make_shared<DGConfiguration>(); }

    // ---- class operations ----
    static DGConfigurationPtr configurationForTarget(std::uint64_t target);
    static DGConfigurationPtr configurationForDocument(const DLDocument& document);
    // A target is a different number from the codes in the enumerations above. Both are plain
    // integers, so a raw target handed to setPlatform() would still compile; convert it first.
    static std::int64_t platformFromCodegenTarget(std::uint64_t target);
    static std::int64_t languageFromCodegenTarget(std::uint64_t target);
    static std::int64_t frameworkFromCodegenTarget(std::uint64_t target);
    static std::int64_t versionFromCodegenIOSVersion(std::int64_t code);
    static std::int64_t versionFromCodegenOSXVersion(std::int64_t code);
    // What is stored as the language version must be on the scale isSwift4() uses, where the limit
    // is 40000. A raw 4 stored there would count as Swift 3.
    static std::int64_t languageVersionFromDLSwiftVersion(std::int64_t code);
    // Calls the block with each stored property's name, in declaration
    // order, until it sets `stop`.
    static void enumerateStoredProperties(const std::function<void(const QString& name, bool& stop)>& block);

    // ---- stored properties ----
#define DG_CONFIGURATION_ACCESSORS(kind, getter, setter, defaultValue)                            \
    const DGConfig##kind& getter##Value() const { return m_##getter; }                            \
    void setter(const DGConfig##kind& value);
    // For language this yields languageValue() and setLanguage(). The generated getter returns the
    // stored kind itself, so applicationURLValue() still shows that no URL is stored, where
    // applicationURL() gives an invalid one. The reference points into this object: it sees later
    // changes and must not outlive it.
    DG_CONFIGURATION_STORED_PROPERTIES(DG_CONFIGURATION_ACCESSORS)
#undef DG_CONFIGURATION_ACCESSORS

    bool isLooksmithClass() const { return m_isLooksmithClass; }
    // These plain getters are not made from the list. A property added there gets its Value getter
    // and setter at once, but a short getter like these has to be written by hand.
    const QString& looksmithIdentifier() const { return m_looksmithIdentifier; }
    const QString& imagesDirectory() const { return m_imagesDirectory; }
    const QString& fontsDirectory() const { return m_fontsDirectory; }
    bool wantsConvertedTreeDescription() const { return m_wantsConvertedTreeDescription; }
    bool wantsComposedTreeDescription() const { return m_wantsComposedTreeDescription; }
    bool isTesting() const { return m_isTesting; }
    // Null by default, unlike the directories, which default to the empty text. Qt compares a null
    // and an empty QString as equal, so only isNull() tells "none" from "set to empty".
    const QString& testClass() const { return m_testClass; }
    const QString& testMethod() const { return m_testMethod; }
    std::int64_t application() const { return m_application; }
    const QString& applicationName() const { return m_applicationName; }
    // An invalid URL when none is stored (only after decoding).
    QUrl applicationURL() const { return m_applicationURL.value_or(QUrl()); }
    // The locale for dates in generated files; the C locale (en_US_POSIX)
    // when none is stored (only after decoding).
    QLocale userLocale() const { return m_userLocale.value_or(QLocale::c()); }
    std::int64_t platform() const { return m_platform; }
    std::int64_t platformVersion() const { return m_platformVersion; }
    std::int64_t language() const { return m_language; }
    std::int64_t languageVersion() const { return m_languageVersion; }
    std::int64_t framework() const { return m_framework; }
    bool usesManualMemoryManagement() const { return m_usesManualMemoryManagement; }
    bool usesGenericTypes() const { return m_usesGenericTypes; }
    std::uint64_t defaultPrecision() const { return m_defaultPrecision; }
    std::uint64_t colorPrecision() const { return m_colorPrecision; }
    std::uint64_t userLiteralPrecision() const { return m_userLiteralPrecision; }
    bool forceFloat() const { return m_forceFloat; }
    bool allowNoIntegerDigit() const { return m_allowNoIntegerDigit; }
    // The stored suffix when one was set (the empty text included); else
    // "f" for Java and none for every other language.
    QString numberSuffix() const;
    bool prefersCompactTypes() const { return m_prefersCompactTypes; }
    bool prefersScopeOnNewLine() const { return m_prefersScopeOnNewLine; }
    bool prefersSpacesAfterMethodArguments() const { return m_prefersSpacesAfterMethodArguments; }
    bool prefersSpacesBeforeMethodType() const { return m_prefersSpacesBeforeMethodType; }
    bool prefersSpacesAfterMethodType() const { return m_prefersSpacesAfterMethodType; }
    bool prefersTabsForIndentation() const { return m_prefersTabsForIndentation; }
    std::uint64_t indentationWidth() const { return m_indentationWidth; }

    // ---- predicates ----
    bool isSwift() const { return m_language == LanguageSwift; }
    // Together with isSwift4() this splits Swift at 40000 with no gap: 30100 is Swift 3, 40000 and
    // 50000 both answer isSwift4(), and an unset version of 0 counts as Swift 3. For other
    // languages both are false, whatever the version.
    bool isSwift3() const { return isSwift() && m_languageVersion < 40000; }
    bool isSwift4() const { return isSwift() && m_languageVersion >= 40000; }
    bool isObjectiveC() const { return m_language == LanguageObjectiveC; }
    bool isSwiftOrObjectiveC() const { return isSwift() || isObjectiveC(); }
    bool isJava() const { return m_language == LanguageJava; }
    bool isXML() const { return m_language == LanguageXML; }
    bool isUIKit() const { return m_framework == FrameworkUIKit; }
    bool isAppKit() const { return m_framework == FrameworkAppKit; }
    bool isUIKitOrAppKit() const { return isUIKit() || isAppKit(); }
    bool isSVG() const { return m_framework == FrameworkSVG; }
    bool isDrawables() const { return m_framework == FrameworkDrawables; }
    bool isIOS() const { return m_platform == PlatformIOS; }
    bool isMacOS() const { return m_platform == PlatformMacOS; }
    bool isAndroid() const { return m_platform == PlatformAndroid; }
    bool isWeb() const { return m_platform == PlatformWeb; }
    // Derived by negation, so there is one flag to set. The language is not consulted: with the
    // default flag this is true for Java as well.
    bool usesAutomaticReferenceCounting() const { return !m_usesManualMemoryManagement; }
    // Application codes have no enumeration; 1 and 2 are spelled out only in these two predicates,
    // and the default 0 matches neither.
    bool isDrawlume() const { return m_application == 1; }
    bool isSketch() const { return m_application == 2; }

    // ---- formatting texts ----
    QString spaceAfterMethodArgument() const;
    QString spaceBeforePointerStar() const;
    QString spaceAfterPointerStar() const;
    QString stringBeforeScope() const;
    QString spaceBeforeMethodType() const;
    QString spaceAfterMethodType() const;
    QString indentationString() const;

    // ---- value operations ----
    DGConfigurationPtr copy() const;
    bool isEqual(const platform::Object& other) const override;
    // Equal configurations must hash alike, so this and isEqual() have to cover the same
    // properties. Changing a property can change the hash, so do not set one while the object is a
    // key in a hashed container.
    std::size_t hash() const override;
    // Decoding does not fall back on the defaults, so a key missing from the archive matters:
    // without one for indentationWidth the decoded width is 0, not 4, and usesGenericTypes becomes
    // false, not true.
    void encodeWithCoder(platform::KeyedArchiver& coder) const override;
    // Starts from all zero (none, NO, 0; not the defaults) and sets every
    // property whose key is present.
    void initWithCoder(platform::KeyedUnarchiver& coder) override;

private:
// The default is dropped in this expansion, so the fields carry no initializers. A constructor
// that left out a Bool, Integer or Unsigned field would leave it indeterminate.
#define DG_CONFIGURATION_FIELD(kind, getter, setter, defaultValue) DGConfig##kind m_##getter;
    // Fields are declared, and therefore initialized, in list order; moving an entry in the list
    // moves its field too.
    DG_CONFIGURATION_STORED_PROPERTIES(DG_CONFIGURATION_FIELD)
#undef DG_CONFIGURATION_FIELD
};
