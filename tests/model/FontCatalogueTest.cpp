// Fonts: the best replacement face, the iOS builders
// and catalogue, decoding to the shared catalogue fonts, and the installed
// catalogue checked against the font system's own listing (fc-list).

#include "support/TestSupport.h"

#include "model/library/DLFont.h"
#include "platform/Assert.h"
#include "platform/KeyedArchiver.h"
#include "platform/TextLayout.h"

#include <gtest/gtest.h>

#include <QSet>
#include <QStringList>

#include <atomic>
#include <thread>

namespace {

// Archives the font and reads it back by DLFont's class name, so a test can see which object
// decoding yields. An archiving error is reported but does not end the test. A failed read, or an
// object of another class, comes back as null through the dynamic cast, so callers see it as a
// mismatch.
std::shared_ptr<DLFont> decoded(const std::shared_ptr<DLFont>& font)
{
    QString error;
    const QByteArray data = platform::KeyedArchiver::archivedDataWithRootObject(font, &error);
    EXPECT_TRUE(error.isEmpty()) << error.toStdString();
    return std::dynamic_pointer_cast<DLFont>(
        platform::KeyedUnarchiver::unarchivedObjectOfClass(DLFont::staticClassInfo().name(), data, &error));
}

} // namespace

TEST(FontTest, BestFaceIsTheClosestPlainOrExactFace)
{
    // The faces share one family and differ in face name alone, so the face name is the only thing
    // that can drive the choice. The PostScript name keeps the space of "Bold Italic", which does
    // no harm here because only faceName() is compared.
    auto face = [](const char* name) {
        return DLFont::fontWithFamily(QStringLiteral("Family"), QString::fromLatin1(name),
                                      QStringLiteral("Family-") + QString::fromLatin1(name), DLFont::MacOS);
    };
    // The order matters: Light stands first so that the "Thin" case can tell the first face given
    // from the Regular one.
    const DLFont::List faces = {face("Light"), face("Regular"), face("Bold"), face("Bold Italic")};
    struct Case {
        const char* current;  // null: no font
        const char* best;
    };
    // With no current font the plain Regular wins. Medium goes to Regular and Black to Bold, the
    // nearer of the plain weights. Italic alone goes to Regular too: a face that adds bold is no
    // substitute, and "Bold Italic" is chosen only when it matches exactly.
    const Case cases[] = {
        {nullptr, "Regular"}, {"Medium", "Regular"}, {"Black", "Bold"},
        {"Italic", "Regular"}, {"Bold Italic", "Bold Italic"},
        {"Thin", "Light"},  // nothing qualifies: the first face as given
    };
    for (const Case& c : cases) {
        // A null name must stay a null font, since the next call takes the raw pointer and null
        // stands for "no current font".
        const auto current = c.current ? face(c.current) : nullptr;
        const auto best = DLFont::bestFaceFromFonts(faces, current.get());
        ASSERT_TRUE(best) << (c.current ? c.current : "none");
        EXPECT_EQ(best->faceName(), QString::fromLatin1(c.best)) << (c.current ? c.current : "none");
    }
    // An empty list has no first face to fall back on, so the answer is null and a caller has to
    // allow for it.
    EXPECT_EQ(DLFont::bestFaceFromFonts({}, nullptr), nullptr);
}

TEST(FontTest, IosBuildersMakeFaceAndPostScriptNames)
{
    // A null face name still makes one font: its face reads "Regular", while the PostScript name
    // is the family without its spaces and without a "-Regular" ending.
    const auto regular = DLFont::iOSFontsOfFamily(QStringLiteral("Helvetica Neue"), {QString()});
    ASSERT_EQ(regular.size(), 1u);
    EXPECT_EQ(regular[0]->faceName(), QStringLiteral("Regular"));
    EXPECT_EQ(regular[0]->fontName(), QStringLiteral("HelveticaNeue"));
    EXPECT_EQ(regular[0]->operatingSystem(), quint64(DLFont::IOS));
    // No faces at all also gives one font, not an empty list, so a family with a single face needs
    // no face list.
    EXPECT_EQ(DLFont::iOSFontsOfFamily(QStringLiteral("Zapfino"), {}).size(), 1u);

    // The third argument is an ending for the PostScript name: "Arial", a hyphen, "Bold Italic"
    // without its space, then "MT" gives "Arial-BoldItalicMT".
    const auto arial = DLFont::iOSFontsOfFamily(QStringLiteral("Arial"), {QStringLiteral("Bold Italic")},
                                                QStringLiteral("MT"));
    EXPECT_EQ(arial.at(0)->fontName(), QStringLiteral("Arial-BoldItalicMT"));

    // The face name is not read out of a given PostScript name: this font stays "Regular" although
    // its name ends in "-Bold".
    EXPECT_EQ(DLFont::iOSFontOfFamily(QStringLiteral("Bradley Hand"), QString(), QStringLiteral("BradleyHandITCTT-Bold"))
                  ->faceName(),
              QStringLiteral("Regular"));
    // A weight word inside the family is not split off as a face. The whole family is joined, with
    // no hyphen before "Bold".
    EXPECT_EQ(DLFont::iOSFontOfFamily(QStringLiteral("Arial Rounded MT Bold"), QString(), QString())->fontName(),
              QStringLiteral("ArialRoundedMTBold"));
    EXPECT_EQ(DLFont::iOSFontOfFamily(QStringLiteral("DIN"), QStringLiteral("Condensed Bold"), QString())->fontName(),
              QStringLiteral("DIN-CondensedBold"));
}

TEST(FontTest, IosCatalogueHoldsItsFixedFamilies)
{
    const auto& fonts = DLFont::iosFonts();
    // The iOS list is fixed in the program and does not depend on the machine, so exact counts can
    // be tested. Adding or removing a face changes this number and also the sum at the end of the
    // test.
    EXPECT_EQ(fonts.size(), 240u);
    EXPECT_EQ(DLFont::iosFontsDictionary().size(), 73u);
    // The dictionary is a sequence of pairs, not a hash, so its order of families is part of what
    // callers see.
    EXPECT_EQ(DLFont::iosFontsDictionary().front().first, QStringLiteral("Avenir"));
    QSet<QString> names;
    for (const auto& font : fonts) {
        EXPECT_EQ(font->operatingSystem(), quint64(DLFont::IOS));
        EXPECT_FALSE(font->fontName().contains(QLatin1Char(' '))) << font->fontName().toStdString();
        names.insert(font->fontName());
    }
    // These samples include names that family and face alone would not give, such as "ArialMT"
    // with its ending and "HiraMinProN-W6" with a numbered weight.
    for (const char* name : {"AvenirNextCondensed-DemiBoldItalic", "Trebuchet-BoldItalic", "ZapfDingbatsITC",
                             "HiraMinProN-W6", "Papyrus-Condensed", "ArialMT"})
        EXPECT_TRUE(names.contains(QString::fromLatin1(name))) << name;

    // Every font of the list, in order, once.
    const auto all = DLFont::allFonts();
    // The installed fonts differ from machine to machine, so their number is read at run time. The
    // other parts are fixed, and 240 is the iOS count checked above. With 100 installed fonts the
    // list would hold 367.
    EXPECT_EQ(all.size(), DLFont::osxFonts().size() + 17 + 240 + 10);
}

TEST(FontTest, DecodingAnswersTheSharedCatalogueFont)
{
    const auto& ios = DLFont::iosFonts();
    const auto georgia = ios[std::size_t(std::find_if(ios.begin(), ios.end(), [](const auto& f) {
                                             return f->fontName() == QLatin1String("Georgia-Bold");
                                         }) - ios.begin())];
    // Comparing shared pointers compares addresses, so decoding has to return the catalogue's own
    // object. An equal copy would fail.
    EXPECT_EQ(decoded(georgia), georgia);
    EXPECT_EQ(decoded(DLFont::osxSystemFont()), DLFont::osxSystemFont());

    // Family and face are not compared: the PostScript name decides.
    const auto renamed =
        DLFont::fontWithFamily(QStringLiteral("Other"), QStringLiteral("Heavy"), QStringLiteral("Georgia-Bold"),
                               DLFont::IOS);
    EXPECT_EQ(decoded(renamed), georgia);
    // Decoding matches more loosely than isEqualTo: the renamed font is read as Georgia Bold
    // although the two do not count as equal.
    EXPECT_FALSE(renamed->isEqualTo(*georgia));

    // Fonts read from documents are listed by family too. (The list is
    // shared by the whole process, so the family is this test's own.)
    const auto unknown = DLFont::fontWithFamily(QStringLiteral("Catalogue Test Sans"), QStringLiteral("Bold"),
                                                QStringLiteral("CatalogueTestSans-Bold"), DLFont::MacOS);
    // Each call makes and reads its own archive. The first adds the unknown font to the shared
    // list and the second must find it there, so both give one object. The count of 1 below shows
    // that no duplicate was added.
    EXPECT_EQ(decoded(unknown), decoded(unknown));
    EXPECT_EQ(
        DLFont::fontsOfFamily(DLFont::nonInstalledFontsDictionary(), QStringLiteral("Catalogue Test Sans")).size(),
        1u);
}

TEST(FontTest, ADamagedSystemFontNameReadsAsTheRegularSystemFont)
{
    // The name is damaged in the archive's bytes (same length, so the rest
    // of the file stays readable), as a flipped bit in a document would.
    QStringList logged;
    const auto previous = platform::setLogHandler([&](const QString& line) { logged << line; });
    // Both systems are tried because the two system fonts share the name "systemFont": the
    // repaired font must also keep the operating system it was saved with.
    for (const auto& font : {DLFont::osxSystemFont(), DLFont::iosSystemFont()}) {
        QString error;
        QByteArray data = platform::KeyedArchiver::archivedDataWithRootObject(font, &error);
        // This makes sure the damage takes place. If the archive held the name in another form,
        // replace() would change nothing and the checks below would pass on an undamaged file.
        ASSERT_TRUE(data.contains("systemFont"));
        data.replace("systemFont", "systemFonx");
        const auto read = std::dynamic_pointer_cast<DLFont>(
            platform::KeyedUnarchiver::unarchivedObjectOfClass(DLFont::staticClassInfo().name(), data, &error));
        ASSERT_TRUE(read) << error.toStdString();
        EXPECT_TRUE(read->isSystemFont());
        EXPECT_EQ(read->systemName(), QStringLiteral("systemFont"));
        EXPECT_EQ(read->operatingSystem(), font->operatingSystem());
    }
    // The handler writes to the local list by reference, so it must not stay set once that list is
    // gone.
    platform::setLogHandler(previous);
    // The name is repaired silently: reading such a document writes no log line.
    EXPECT_TRUE(logged.isEmpty()) << logged.join(QLatin1Char('\n')).toStdString();
}

TEST(FontTest, FontsNotInstalledAreMadeOnceUnderConcurrentFirstCalls)
{
    // The threads spin on this flag until all of them exist, so that their calls overlap as
    // closely as possible. Building the list is contested only if nothing earlier in the process
    // has asked for it, as when this test runs alone.
    std::atomic<bool> go{false};
    std::vector<std::thread> threads;
    // Sized before any thread starts, so the elements do not move and each thread writes its own
    // one without a lock.
    std::vector<std::size_t> sizes(4);
    for (std::size_t i = 0; i < sizes.size(); ++i)
        threads.emplace_back([&, i] {
            // The index is captured by value because the loop goes on changing it. Everything else
            // is captured by reference and stays alive until the joins below.
            while (!go)
                std::this_thread::yield();
            sizes[i] = DLFont::nonInstalledFonts().size();
        });
    go = true;
    for (auto& thread : threads)
        thread.join();
    // The sizes are compared with each other and not with a fixed number, since other tests in the
    // process may have added fonts to the shared list. Reading them needs no lock after the joins.
    for (std::size_t size : sizes)
        EXPECT_EQ(size, sizes.front());
}

TEST(FontTest, BoldSystemFontMigratesOnlyOnIos)
{
    auto named = [](const DLFont::List& fonts, const char* name) {
        for (const auto& font : fonts)
            if (font->systemName() == QLatin1String(name))
                return font;
        // The type is spelled out because a lambda's return statements must all deduce the same
        // type, which a plain nullptr would break.
        return std::shared_ptr<DLFont>();
    };
    const auto iosBold = named(DLFont::iosSystemFonts(), "boldSystemFont");
    // The replacement is the semibold object of the iOS list itself, not a new font with that
    // name.
    EXPECT_EQ(iosBold->iosBoldSystemFontMigrationReplacement(), named(DLFont::iosSystemFonts(), "semiboldSystemFont"));
    const auto macBold = named(DLFont::osxSystemFonts(), "boldSystemFont");
    // On macOS the font answers itself, not null, so a caller can use the result without asking
    // whether a migration applied.
    EXPECT_EQ(macBold->iosBoldSystemFontMigrationReplacement(), macBold);
}

TEST(FontTest, SortingOrdersByFamilyWeightAndFace)
{
    DLFont::List fonts = {
        DLFont::fontWithFamily(QStringLiteral("B"), QStringLiteral("Bold"), QStringLiteral("B-Bold"), DLFont::IOS),
        DLFont::fontWithFamily(QStringLiteral("A"), QStringLiteral("Italic"), QStringLiteral("A-Italic"), DLFont::IOS),
        DLFont::fontWithFamily(QStringLiteral("B"), QStringLiteral("Regular"), QStringLiteral("B"), DLFont::IOS),
        DLFont::fontWithFamily(QStringLiteral("A"), QStringLiteral("Roman"), QStringLiteral("A-Roman"), DLFont::IOS),
    };
    DLFont::sortFonts(fonts);
    QStringList order;
    for (const auto& font : fonts)
        order << font->fontName();
    // Family comes first, so both A faces precede B. Inside a family the alphabet does not decide:
    // Roman stands before Italic and Regular before Bold, although "Italic" and "Bold" would sort
    // first by name.
    EXPECT_EQ(order, (QStringList{"A-Roman", "A-Italic", "B", "B-Bold"}));
}

// The installed catalogue lists what the font system lists: every face with
// its PostScript name under one of its family and style names.
TEST(FontTest, InstalledCatalogueMatchesTheFontSystem)
{
    DL_REQUIRE_PROGRAM("fc-list");
    QByteArray out;
    // Tabs separate the fields because a family or style field can itself be a list of names
    // joined by commas.
    ASSERT_EQ(testsupport::runProgram(QStringLiteral("fc-list"),
                                      {QStringLiteral("--format"),
                                       QStringLiteral("%{postscriptname}\t%{family}\t%{style}\n")},
                                      &out),
              0);
    // Keyed by PostScript name, the one name that identifies a face in both listings. Inserting a
    // name a second time replaces the earlier font.
    QHash<QString, std::shared_ptr<DLFont>> byName;
    for (const auto& font : DLFont::osxFonts()) {
        EXPECT_EQ(font->operatingSystem(), quint64(DLFont::MacOS));
        EXPECT_FALSE(font->fontName().isEmpty()) << font->familyName().toStdString();
        byName.insert(font->fontName(), font);
    }
    for (const QString& line : QString::fromUtf8(out).split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        const QStringList fields = line.split(QLatin1Char('\t'));
        // The split keeps empty parts, so a line with an empty field still gives three and fails
        // later with a clearer message.
        ASSERT_EQ(fields.size(), 3) << line.toStdString();
        const auto font = byName.value(fields[0]);
        ASSERT_TRUE(font) << "missing " << fields[0].toStdString();
        // The font system may list several names for one face, such as "DejaVu Sans,DejaVu Sans
        // Light", and the catalogue may use whichever of them it likes.
        EXPECT_TRUE(fields[1].split(QLatin1Char(',')).contains(font->familyName())) << line.toStdString();
        EXPECT_TRUE(fields[2].split(QLatin1Char(',')).contains(font->faceName())) << line.toStdString();
        // The way back must work as well: family and face give the PostScript name, and the
        // platform font leads to the same shared catalogue object.
        EXPECT_EQ(DLFont::postScriptFontNameForFamily(font->familyName(), font->faceName()), font->fontName());
        EXPECT_EQ(DLFont::fontForNSFont(font->nsFont()), font);
    }
    EXPECT_EQ(DLFont::postScriptFontNameForFamily(QStringLiteral("No Such Family"), QStringLiteral("Bold")),
              QString(""));
}

TEST(FontTest, FontFileIsTheFileOfThePlatformFont)
{
    DL_REQUIRE_TOOL(platform::Font::isInstalled(QStringLiteral("DejaVuSansMono")), "fonts-dejavu-core");
    const auto font = DLFont::fontWithFamily(QStringLiteral("DejaVu Sans Mono"), QStringLiteral("Book"),
                                             QStringLiteral("DejaVuSansMono"), DLFont::MacOS);
    EXPECT_TRUE(font->url().isLocalFile());
    // Only the file name is compared, since the folder of installed fonts differs between systems.
    EXPECT_EQ(font->filename(), QStringLiteral("DejaVuSansMono.ttf"));
}

// The macOS and iOS system fonts are not installed: documents draw them in
// the family of Helvetica Neue's widths (Nimbus Sans through the program's
// font substitutes), so the text tool's "Hello, World!" at 13 points keeps
// to one line in the 96-point frame a click gives it.
TEST(FontTest, TheSystemFontsOfDocumentsDrawInTheFamilyOfHelveticaNeuesWidths)
{
    DL_REQUIRE_TOOL(platform::Font::isInstalled(QStringLiteral("NimbusSans-Regular")), "fonts-urw-base35");
    struct Case {
        std::shared_ptr<DLFont> font;
        const char* face;
    };
    const Case cases[] = {
        {DLFont::osxSystemFont(), "NimbusSans-Regular"},
        {DLFont::iosSystemFont(), "NimbusSans-Regular"},
        {DLFont::systemFontWithName(QStringLiteral("boldSystemFont"), DLFont::MacOS), "NimbusSans-Bold"},
        {DLFont::systemFontWithName(QStringLiteral("italicSystemFont"), DLFont::MacOS), "NimbusSans-Italic"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.face);
        EXPECT_EQ(c.font->nsFont().facePostScriptName(), QString::fromLatin1(c.face));
        // nsFont() takes no size here, so this fixes the default at 13 points.
        EXPECT_EQ(c.font->nsFont().pointSize(), 13);
    }
    const platform::TextLayout layout(QStringLiteral("Hello, World!"), DLFont::osxSystemFont()->nsFont().withSize(13),
                                      platform::Color::blackColor(), platform::ParagraphStyle(), 0);
    // Staying under 90 leaves more than 6 of the frame's 96 points free.
    EXPECT_LT(layout.usedRect().width(), 90);
}

// A font that is not installed here draws in the documents' system font at
// the weight and slant its face names, never in the interface's wider font:
// one rule for the canvas, the drawing programs and the text editor.
TEST(FontTest, AFontNotInstalledFallsBackToTheDocumentsSystemFontAtItsWeight)
{
    DL_REQUIRE_TOOL(platform::Font::isInstalled(QStringLiteral("NimbusSans-Regular")), "fonts-urw-base35");
    struct Case {
        const char* face;
        const char* fontName;
        const char* expected;
    };
    // Oblique counts as a slant like Italic: "Bold Oblique" has to end at the bold italic face,
    // not at plain Bold.
    const Case cases[] = {
        {"Regular", "NowhereSans-Regular", "NimbusSans-Regular"},
        {"Bold", "NowhereSans-Bold", "NimbusSans-Bold"},
        {"Italic", "NowhereSans-Italic", "NimbusSans-Italic"},
        {"Bold Oblique", "NowhereSans-BoldOblique", "NimbusSans-BoldItalic"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fontName);
        const auto font = DLFont::fontWithFamily(QStringLiteral("Nowhere Sans"), QString::fromLatin1(c.face),
                                                 QString::fromLatin1(c.fontName), DLFont::MacOS);
        // Here the font object knows its face name. The lookup below has only
        // "NowhereSans-BoldOblique" to go by, so it must read weight and slant from a name without
        // spaces and still reach the same face.
        EXPECT_EQ(font->nsFont().facePostScriptName(), QString::fromLatin1(c.expected));
        // A drawing program names the font by its PostScript name only.
        EXPECT_EQ(DLFont::nsFontForMissingFont(QString::fromLatin1(c.fontName), 20).facePostScriptName(),
                  QString::fromLatin1(c.expected));
        EXPECT_EQ(DLFont::nsFontForMissingFont(QString::fromLatin1(c.fontName), 20).pointSize(), 20);
    }
    // The sizes play no part, as only the families are compared. If both were the same family, the
    // checks above could not tell the documents' fallback from the interface's font.
    EXPECT_NE(DLFont::osxSystemFont()->nsFont().familyName(), platform::Font::systemFont(0).familyName())
        << "the documents' system font is not the interface's";
}
