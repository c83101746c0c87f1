// The generation configuration: targets, predicates, texts, setters and its
// value operations (copy, equality, hash, keyed coding).
#include "rulegraft/DGConfiguration.h"

#include "foundation/ProductWebAddress.h"
#include "model/document/DLDocument.h"
#include "platform/KeyedArchiver.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

namespace {

// Null and empty texts are told apart: the images directory starts empty but not null, while the
// test class and the number suffix start null. QString compares a null and an empty text as equal,
// so isNull() is checked separately.
TEST(DGConfiguration, Defaults)
{
    const DGConfigurationPtr c = DGConfiguration::create();
    EXPECT_FALSE(c->isLooksmithClass());
    EXPECT_EQ(c->looksmithIdentifier(), QStringLiteral("Looksmith"));
    EXPECT_TRUE(c->imagesDirectory().isEmpty() && !c->imagesDirectory().isNull());
    EXPECT_TRUE(c->testClass().isNull());
    EXPECT_EQ(c->userLocale(), QLocale::c());
    EXPECT_TRUE(c->usesGenericTypes());
    EXPECT_EQ(c->defaultPrecision(), 2u);
    EXPECT_EQ(c->colorPrecision(), 3u);
    EXPECT_EQ(c->userLiteralPrecision(), 10u);
    EXPECT_TRUE(c->prefersSpacesBeforeMethodType());
    EXPECT_EQ(c->indentationWidth(), 4u);
    EXPECT_EQ(c->indentationString(), QStringLiteral("    "));
    EXPECT_TRUE(c->numberSuffix().isNull());
    EXPECT_TRUE(c->usesAutomaticReferenceCounting());
}

TEST(DGConfiguration, Targets)
{
    // Target 256 is the Java one. It differs from a plain create() in its locale, the system's
    // instead of the C locale, and in its number suffix "f".
    const DGConfigurationPtr java = DGConfiguration::configurationForTarget(256);
    EXPECT_TRUE(java->isAndroid());
    EXPECT_TRUE(java->isJava());
    EXPECT_FALSE(java->prefersScopeOnNewLine());
    EXPECT_EQ(java->stringBeforeScope(), QStringLiteral(" "));
    // The two directories mirror each other between the Android targets: Java has no images
    // directory but "assets" for fonts, while the drawables target has "images" and no fonts
    // directory.
    EXPECT_EQ(java->imagesDirectory(), QStringLiteral(""));
    EXPECT_EQ(java->fontsDirectory(), QStringLiteral("assets"));
    EXPECT_EQ(java->numberSuffix(), QStringLiteral("f"));
    EXPECT_TRUE(java->isDrawlume());
    EXPECT_EQ(java->applicationName(), QStringLiteral("Drawlume"));
    EXPECT_EQ(java->applicationURL(), QUrl(DLProductWebAddress()));
    EXPECT_EQ(java->userLocale(), QLocale::system());
    EXPECT_TRUE(java->prefersCompactTypes());
    EXPECT_EQ(java->spaceBeforePointerStar(), QStringLiteral(""));
    EXPECT_EQ(java->spaceAfterPointerStar(), QStringLiteral(" "));
    EXPECT_EQ(java->spaceAfterMethodArgument(), QStringLiteral(" "));

    // Target 512 shares the Android platform with 256 but generates XML. Its scope opens on a new
    // line, and it has no number suffix because that fallback belongs to Java.
    const DGConfigurationPtr drawables = DGConfiguration::configurationForTarget(512);
    EXPECT_TRUE(drawables->isAndroid());
    EXPECT_TRUE(drawables->isXML());
    EXPECT_TRUE(drawables->isDrawables());
    EXPECT_TRUE(drawables->prefersScopeOnNewLine());
    EXPECT_EQ(drawables->stringBeforeScope(), QStringLiteral("\n"));
    EXPECT_EQ(drawables->imagesDirectory(), QStringLiteral("images"));
    EXPECT_EQ(drawables->fontsDirectory(), QStringLiteral(""));
    EXPECT_TRUE(drawables->numberSuffix().isNull());

    struct Codes {
        std::uint64_t target;
        std::int64_t platform, language, framework;
    };
    // Each row is a target followed by its platform, language and framework codes. Targets are
    // single bits and are matched as whole values: 3, the sum of targets 1 and 2, gives zeros just
    // like the unknown 1024.
    const Codes table[] = {{1, 2, 1, 2},   {2, 1, 1, 1},   {4, 1, 3, 3},   {8, 6, 0, 0},
                           {16, 6, 5, 0},  {32, 6, 5, 0},  {64, 2, 2, 2},  {128, 1, 2, 1},
                           {256, 5, 4, 4}, {512, 5, 5, 6}, {3, 0, 0, 0},   {1024, 0, 0, 0}};
    for (const Codes& row : table) {
        const DGConfigurationPtr c = DGConfiguration::configurationForTarget(row.target);
        EXPECT_EQ(c->platform(), row.platform) << row.target;
        EXPECT_EQ(c->language(), row.language) << row.target;
        EXPECT_EQ(c->framework(), row.framework) << row.target;
    }
}

TEST(DGConfiguration, VersionCodes)
{
    // The code 82 stands for 8.2 and becomes 8 × 10000 + 2 × 100 = 80200. A code that is not
    // recognised gives 0 instead of a computed number: 75 does not become 70500.
    EXPECT_EQ(DGConfiguration::versionFromCodegenIOSVersion(82), 80200);
    EXPECT_EQ(DGConfiguration::versionFromCodegenIOSVersion(75), 0);
    // Here the code holds only the part after 10: 90 is 10.9 and becomes 10 × 10000 + 9 × 100 =
    // 100900.
    EXPECT_EQ(DGConfiguration::versionFromCodegenOSXVersion(90), 100900);
    EXPECT_EQ(DGConfiguration::versionFromCodegenOSXVersion(130), 0);
    EXPECT_EQ(DGConfiguration::languageVersionFromDLSwiftVersion(40), 40000);
    EXPECT_EQ(DGConfiguration::languageVersionFromDLSwiftVersion(41), 0);
}

TEST(DGConfiguration, FromDocument)
{
    const std::shared_ptr<DLDocument> document = DLDocument::document();
    document->setIosVersion(100);
    document->setOsxVersion(120);
    document->setSwiftVersion(40);
    document->setMemoryManagement(0);
    // The iOS version wins for all three targets, the Android ones included: 100 becomes 100000
    // although an OS X version is set as well.
    for (std::uint64_t target : {std::uint64_t(256), std::uint64_t(1), std::uint64_t(512)}) {
        document->setOperatingSystem(target);
        const DGConfigurationPtr c = DGConfiguration::configurationForDocument(*document);
        EXPECT_EQ(c->platformVersion(), 100000) << target;
        EXPECT_EQ(c->languageVersion(), 40000);
        // Memory management 0 in the document means manual. The value 1, set further down, turns
        // it off.
        EXPECT_TRUE(c->usesManualMemoryManagement());
        EXPECT_EQ(c->looksmithIdentifier(), document->looksmithIdentifier());
    }
    // The iOS code 75 converts to 0, so the platform version falls back to the OS X code: 120
    // becomes 101200. The operating system is still 512 from the last pass of the loop.
    document->setIosVersion(75);
    document->setMemoryManagement(1);
    const DGConfigurationPtr c = DGConfiguration::configurationForDocument(*document);
    EXPECT_EQ(c->platformVersion(), 101200);
    EXPECT_FALSE(c->usesManualMemoryManagement());
}

TEST(DGConfiguration, TextsAndSetters)
{
    const DGConfigurationPtr c = DGConfiguration::create();
    c->setPrefersTabsForIndentation(true);
    // The width counts repetitions of the indentation character, so a width of 4 gives four tabs,
    // not one tab four columns wide.
    EXPECT_EQ(c->indentationString(), QStringLiteral("\t\t\t\t"));
    c->setIndentationWidth(0);
    EXPECT_EQ(c->indentationString(), QStringLiteral(""));

    c->setUserLocale(QLocale(QStringLiteral("de_DE")));
    // Passing no locale does not leave the old one in place; it resets to the C locale.
    c->setUserLocale(std::nullopt);
    EXPECT_EQ(c->userLocale(), QLocale::c());
    c->setImagesDirectory(QStringLiteral("img"));
    // Both directory setters turn a null text into an empty one, so readers of these properties
    // never get null back from them.
    c->setImagesDirectory(QString());
    EXPECT_FALSE(c->imagesDirectory().isNull());
    EXPECT_EQ(c->imagesDirectory(), QStringLiteral(""));
    c->setFontsDirectory(QString());
    EXPECT_FALSE(c->fontsDirectory().isNull());

    // A stored empty suffix wins over the Java fallback.
    const DGConfigurationPtr java = DGConfiguration::configurationForTarget(256);
    java->setNumberSuffix(QStringLiteral(""));
    EXPECT_FALSE(java->numberSuffix().isNull());
    EXPECT_EQ(java->numberSuffix(), QStringLiteral(""));

    // Swift versions.
    c->setLanguage(DGConfiguration::LanguageSwift);
    // The Swift predicates depend on the language and on the version, so both are set before they
    // are read. Version 30000 counts as Swift 3 only and 40000 as Swift 4 only.
    c->setLanguageVersion(30000);
    EXPECT_TRUE(c->isSwift3() && !c->isSwift4() && c->isSwiftOrObjectiveC());
    c->setLanguageVersion(40000);
    EXPECT_TRUE(c->isSwift4() && !c->isSwift3());
}

TEST(DGConfiguration, StoredPropertiesInDeclarationOrder)
{
    QStringList names;
    // Only stored properties are listed; computed ones such as isAndroid are left out. The count
    // and the positions are fixed here, so adding, removing or moving a stored property means
    // updating these numbers.
    DGConfiguration::enumerateStoredProperties([&](const QString& name, bool&) { names.append(name); });
    ASSERT_EQ(names.size(), 33);
    EXPECT_EQ(names.first(), QStringLiteral("isLooksmithClass"));
    EXPECT_EQ(names[12], QStringLiteral("userLocale"));
    EXPECT_EQ(names.last(), QStringLiteral("indentationWidth"));
    EXPECT_FALSE(names.contains(QStringLiteral("isAndroid")));

    QStringList firstTwo;
    DGConfiguration::enumerateStoredProperties([&](const QString& name, bool& stop) {
        firstTwo.append(name);
        // The flag is read after each call of the block: it stays false for the first name,
        // becomes true for the second, and no third name arrives.
        stop = firstTwo.size() == 2;
    });
    EXPECT_EQ(firstTwo.size(), 2);

    // Every stored property reads and writes by name.
    const DGConfigurationPtr c = DGConfiguration::configurationForTarget(512);
    const DGConfigurationPtr byName = DGConfiguration::create();
    // Copies the configuration property by property into a fresh default one. A property that
    // could not be read or written by its name would leave the two unequal.
    DGConfiguration::enumerateStoredProperties([&](const QString& name, bool&) {
        byName->setValueForKey(c->valueForKey(name), name);
    });
    DGConfiguration::enumerateStoredProperties([&](const QString& name, bool&) {
        EXPECT_TRUE(byName->valueForKey(name).isEqual(c->valueForKey(name))) << name.toStdString();
    });
    EXPECT_TRUE(byName->isEqual(*c));
    EXPECT_TRUE(c->valueForKey(QStringLiteral("isDrawables")).toBool());

    testsupport::ExpectSoftAssertions expected;
    testsupport::LogCapture log;
    // An empty block is a soft failure: it is logged once and the call returns without listing
    // anything.
    DGConfiguration::enumerateStoredProperties({});
    ASSERT_EQ(log.lines.size(), 1);
    EXPECT_TRUE(log.lines[0].contains(QStringLiteral("Assertion failure: block"))) << log.lines[0].toStdString();
}

TEST(DGConfiguration, CopyEqualityAndHash)
{
    const DGConfigurationPtr c = DGConfiguration::configurationForTarget(256);
    c->setTestClass(QStringLiteral("Test"));
    const DGConfigurationPtr copy = c->copy();
    EXPECT_NE(copy.get(), c.get());
    EXPECT_TRUE(copy->isEqual(*c));
    // Equality is checked in both directions because each object runs its own comparison.
    EXPECT_TRUE(c->isEqual(*copy));
    EXPECT_EQ(copy->hash(), c->hash());
    copy->setIndentationWidth(2);
    EXPECT_FALSE(copy->isEqual(*c));
    // Unequal objects may share a hash in general. This expectation holds for these values and
    // shows that the indentation width takes part in the hash.
    EXPECT_NE(copy->hash(), c->hash());

    // None and the empty text are different values.
    const DGConfigurationPtr suffix = c->copy();
    suffix->setNumberSuffix(QStringLiteral(""));
    EXPECT_FALSE(suffix->isEqual(*c));

    // Another class is never equal.
    const DGConfigurationPtr plain = DGConfiguration::create();
    EXPECT_FALSE(plain->isEqual(*std::make_shared<platform::Object>()));
    EXPECT_TRUE(plain->isEqual(*plain));
}

TEST(DGConfiguration, KeyedArchiveRoundTrip)
{
    // The values are picked to differ from the target's defaults and to include hard cases: a
    // locale, a text outside ASCII, and an empty suffix that must not come back as null.
    const DGConfigurationPtr c = DGConfiguration::configurationForTarget(256);
    c->setUserLocale(QLocale(QStringLiteral("fr_FR")));
    c->setTestMethod(QStringLiteral("testÄ"));
    c->setNumberSuffix(QStringLiteral(""));
    c->setPlatformVersion(101200);
    c->setColorPrecision(5);
    QString error;
    const QByteArray data = platform::KeyedArchiver::archivedDataWithRootObject(c, &error);
    ASSERT_FALSE(data.isEmpty()) << error.toStdString();
    // The unarchiver returns a general object pointer. The cast gives null both for a failed
    // decoding and for an object of another class, so one assertion covers the two.
    const auto decoded = std::dynamic_pointer_cast<DGConfiguration>(
        platform::KeyedUnarchiver::unarchivedObjectOfClass(QStringLiteral("DGConfiguration"), data, &error));
    ASSERT_TRUE(decoded) << error.toStdString();
    EXPECT_TRUE(decoded->isEqual(*c));
    EXPECT_EQ(decoded->hash(), c->hash());
    // Null and empty must each survive the archive as themselves: the test class was not set and
    // stays null, while the suffix was set to the empty text.
    EXPECT_TRUE(decoded->testClass().isNull());
    EXPECT_FALSE(decoded->numberSuffix().isNull());

    // The default locale travels as "en_US_POSIX".
    const DGConfigurationPtr plain = DGConfiguration::create();
    const auto plainDecoded = std::dynamic_pointer_cast<DGConfiguration>(platform::KeyedUnarchiver::unarchivedObjectOfClass(
        QStringLiteral("DGConfiguration"), platform::KeyedArchiver::archivedDataWithRootObject(plain)));
    ASSERT_TRUE(plainDecoded);
    EXPECT_TRUE(plainDecoded->isEqual(*plain));
}

} // namespace

// A configuration whose archive holds one key only; it decodes through the
// configuration's own decoding.
class DGConfigurationWithOneKey : public DGConfiguration {
    DL_OBJECT(DGConfigurationWithOneKey, DGConfiguration)
public:
    // Does not call the base class, so the archive lacks the other keys. Adding that call would
    // defeat the test that relies on their absence.
    void encodeWithCoder(platform::KeyedArchiver& coder) const override
    {
        coder.encodeBool(true, QStringLiteral("isTesting"));
    }
};

DL_DEFINE_CLASS(DGConfigurationWithOneKey)

namespace {

TEST(DGConfiguration, MissingKeysDecodeAsZero)
{
    QString error;
    // Only the encoding is overridden, so the archive is written by the subclass but requested and
    // read back as a DGConfiguration.
    const QByteArray data =
        platform::KeyedArchiver::archivedDataWithRootObject(std::make_shared<DGConfigurationWithOneKey>(), &error);
    ASSERT_FALSE(data.isEmpty()) << error.toStdString();
    const auto decoded = std::dynamic_pointer_cast<DGConfiguration>(
        platform::KeyedUnarchiver::unarchivedObjectOfClass(QStringLiteral("DGConfiguration"), data, &error));
    ASSERT_TRUE(decoded) << error.toStdString();
    EXPECT_TRUE(decoded->isTesting());
    // A missing key does not fall back to the default of a fresh configuration: the width is 0
    // instead of 4, the precision 0 instead of 2, generic types are off instead of on, and the
    // identifier is null instead of "Looksmith".
    EXPECT_EQ(decoded->indentationWidth(), 0u);
    EXPECT_FALSE(decoded->usesGenericTypes());
    EXPECT_FALSE(decoded->prefersSpacesBeforeMethodType());
    EXPECT_TRUE(decoded->looksmithIdentifier().isNull());
    EXPECT_EQ(decoded->defaultPrecision(), 0u);
}

} // namespace
