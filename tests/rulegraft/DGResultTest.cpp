// Files, warnings and results: equality that drops duplicates, the order of
// `files` and the name-to-contents dictionary.
#include "rulegraft/DGResult.h"

#include <gtest/gtest.h>

namespace {

// The array takes the text up to its terminating zero, so contents holding a zero byte cannot be
// made here; longBytes() uses the constructor that takes a count and a fill byte.
QByteArray bytes(const char* text) { return QByteArray(text); }

// 10,000 bytes, all "x" but the one in the middle.
QByteArray longBytes(char middle)
{
    QByteArray made(10000, 'x');
    // Index 5000 is far from both ends, so two arrays made with different middles still share
    // their length, their first bytes and their last bytes.
    made[5000] = middle;
    return made;
}

TEST(DGFile, TextFilesCarryTheirUtf8AndEqualTheBytesFile)
{
    // The accented letter is one code unit in the string but two bytes, c3 a9, in UTF-8: 4 units
    // of text give 5 bytes of data.
    const DGFile text = DGFile::withString(QStringLiteral("a.java"), QStringLiteral("caf\u00e9"));
    EXPECT_EQ(text.string(), QStringLiteral("caf\u00e9"));
    EXPECT_EQ(text.data(), QByteArray("caf\xc3\xa9"));
    EXPECT_EQ(text, DGFile::withString(QStringLiteral("a.java"), QStringLiteral("caf\u00e9")));
    // Made from bytes alone, the file offers no text, not even a decoded one. It still has to
    // equal the text file, and equal files must share a hash or a hashed lookup would miss them.
    const DGFile raw = DGFile::withData(QStringLiteral("a.java"), QByteArray("caf\xc3\xa9"));
    EXPECT_FALSE(raw.string());
    EXPECT_EQ(text, raw);
    EXPECT_EQ(text.hash(), raw.hash());
    // A text file without text has no bytes either.
    EXPECT_FALSE(DGFile::withString(QStringLiteral("x"), std::nullopt).data());
}

TEST(DGFile, EqualityComparesNameAndBytesIncludingAbsence)
{
    struct Case {
        const char* what;
        DGFile a;
        DGFile b;
        bool equal;
    };
    // For withData(), std::nullopt means that there are no bytes and QByteArray() that there are
    // zero of them; the rows keep the two apart.
    const Case cases[] = {
        {"same name and bytes", DGFile::withData("i.png", bytes("x")), DGFile::withData("i.png", bytes("x")), true},
        {"other bytes", DGFile::withData("i.png", bytes("x")), DGFile::withData("i.png", bytes("y")), false},
        {"other name", DGFile::withData("i.png", bytes("x")), DGFile::withData("j.png", bytes("x")), false},
        {"both without bytes", DGFile::withData("f", std::nullopt), DGFile::withData("f", std::nullopt), true},
        {"absent against empty bytes", DGFile::withData("f", std::nullopt), DGFile::withData("f", QByteArray()),
         false},
        {"text is not compared", DGFile("n", bytes("x"), QStringLiteral("one")), DGFile("n", bytes("x"), QStringLiteral("two")),
         true},
        // The hash reads the ends of long bytes only; equality reads them all.
        {"long bytes alike", DGFile::withData("i.png", longBytes('a')), DGFile::withData("i.png", longBytes('a')), true},
        {"long bytes other in the middle", DGFile::withData("i.png", longBytes('a')), DGFile::withData("i.png", longBytes('b')),
         false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.a == c.b, c.equal) << c.what;
        // Unequal files may share a hash, as the two long ones of the last row may, so hashes are
        // compared for equal rows only.
        if (c.equal)
            EXPECT_EQ(c.a.hash(), c.b.hash()) << c.what;
    }
}

TEST(DGFile, DictionaryTakesTextElseBytesAndTheLaterFileWins)
{
    // Five files under three names: Code.java stays, the second a.png replaces the first, and
    // gone.ttf ends without an entry because its later file has no contents. That leaves the 2
    // entries counted below.
    const QList<DGFile> files = {
        DGFile::withString(QStringLiteral("Code.java"), QStringLiteral("class A {}")),
        DGFile::withData(QStringLiteral("a.png"), bytes("first")),
        DGFile::withData(QStringLiteral("a.png"), bytes("second")),
        DGFile::withData(QStringLiteral("gone.ttf"), bytes("font")),
        DGFile::withData(QStringLiteral("gone.ttf"), std::nullopt),
    };
    const platform::ValueDictionary dictionary = DGFile::dictionaryFromNamesToContentsOfFiles(files);
    EXPECT_EQ(dictionary.count(), 2);
    // A source maps to its text, never to its bytes.
    const platform::Value source = dictionary.value(QStringLiteral("Code.java"));
    EXPECT_EQ(source.type(), platform::Value::Type::String);
    EXPECT_EQ(source.toString(), QStringLiteral("class A {}"));
    const platform::Value image = dictionary.value(QStringLiteral("a.png"));
    // A file without text gives a Data value, so the type alone tells image bytes from source
    // text.
    EXPECT_EQ(image.type(), platform::Value::Type::Data);
    EXPECT_EQ(image.toData(), bytes("second"));
    // Asking contains() instead of value() also fails on an entry that is there but holds an empty
    // value.
    EXPECT_FALSE(dictionary.contains(QStringLiteral("gone.ttf")));
}

TEST(DGWarning, EveryFieldCountsAbsenceIncluded)
{
    // The three share their message and add one identifier each, so the inequalities below can
    // come only from the object or the canvas identifier.
    const DGWarning plain(QStringLiteral("Unsupported blur"));
    const DGWarning onObject(QStringLiteral("Unsupported blur"), QStringLiteral("G1"));
    const DGWarning onObjectInCanvas(QStringLiteral("Unsupported blur"), QStringLiteral("G1"), QStringLiteral("C1"));
    EXPECT_EQ(plain, DGWarning(QStringLiteral("Unsupported blur"), std::nullopt, std::nullopt));
    EXPECT_EQ(plain.hash(), DGWarning(QStringLiteral("Unsupported blur")).hash());
    EXPECT_FALSE(plain == onObject);
    EXPECT_FALSE(onObject == onObjectInCanvas);
    // An empty identifier is a present one.
    EXPECT_FALSE(plain == DGWarning(QStringLiteral("Unsupported blur"), QString()));
    EXPECT_EQ(onObjectInCanvas,
              DGWarning(QStringLiteral("Unsupported blur"), QStringLiteral("G1"), QStringLiteral("C1")));
}

TEST(DGResult, DeduplicatesImagesFontsWarningsAndFontNamesButNotSources)
{
    // One result serves the whole test: images, fonts, warnings, font names and sources are
    // counted in separate lists, so no part disturbs the next.
    DGResult result;
    result.addImageFile(DGFile::withData(QStringLiteral("drawable/a.png"), bytes("x")));
    result.addImageFile(DGFile::withData(QStringLiteral("drawable/a.png"), bytes("x")));
    // The same name with other bytes is no duplicate: three calls leave 2 images. The dictionary
    // further down then keeps the later one, "y".
    result.addImageFile(DGFile::withData(QStringLiteral("drawable/a.png"), bytes("y")));
    EXPECT_EQ(result.images().size(), 2);
    // Long images alike but in the middle are two.
    result.addImageFile(DGFile::withData(QStringLiteral("drawable/b.png"), longBytes('a')));
    result.addImageFile(DGFile::withData(QStringLiteral("drawable/b.png"), longBytes('b')));
    // This repeats the first b.png, not the file added just before it, so comparing with the last
    // entry alone would not be enough. The count is 2 + 2 = 4.
    result.addImageFile(DGFile::withData(QStringLiteral("drawable/b.png"), longBytes('a')));
    EXPECT_EQ(result.images().size(), 4);
    EXPECT_EQ(DGFile::dictionaryFromNamesToContentsOfFiles(result.images()).value(QStringLiteral("drawable/a.png")).toData(),
              bytes("y"));

    result.addFontFile(DGFile::withData(QStringLiteral("assets/F.ttf"), std::nullopt));
    result.addFontFile(DGFile::withData(QStringLiteral("assets/F.ttf"), std::nullopt));
    EXPECT_EQ(result.fonts().size(), 1);

    result.addWarning(DGWarning(QStringLiteral("w")));
    result.addWarning(DGWarning(QStringLiteral("w"), QStringLiteral("G1")));
    // A repeat after a different warning. The first occurrence keeps its place, so index 0 has no
    // object and index 1 is on G1.
    result.addWarning(DGWarning(QStringLiteral("w")));
    // The next lines index the list, so a wrong count has to end the test here.
    ASSERT_EQ(result.warnings().size(), 2);
    EXPECT_FALSE(result.warnings()[0].objectIdentifier());
    EXPECT_EQ(result.warnings()[1].objectIdentifier(), QStringLiteral("G1"));

    // Null and empty names are both left out: of five calls, Avenir and Futura remain, in the
    // order they were first added.
    result.addFontName(QString());
    result.addFontName(QStringLiteral(""));
    result.addFontName(QStringLiteral("Avenir"));
    result.addFontName(QStringLiteral("Avenir"));
    result.addFontName(QStringLiteral("Futura"));
    EXPECT_EQ(result.fontNames(), (QList<QString>{QStringLiteral("Avenir"), QStringLiteral("Futura")}));

    // Equal sources are both kept, unlike the equal images and fonts above.
    result.addSourceFile(DGFile::withString(QStringLiteral("Code.java"), QStringLiteral("a")));
    result.addSourceFile(DGFile::withString(QStringLiteral("Code.java"), QStringLiteral("a")));
    EXPECT_EQ(result.sources().size(), 2);
}

TEST(DGResult, FilesListReportsThenSourcesThenImagesThenFonts)
{
    DGResult result;
    // The files go in as font, image, source1, report, source2, so the order of the calls cannot
    // pass for the expected one. The two sources also show that files of one kind keep the order
    // in which they were added.
    result.addFontFile(DGFile::withData(QStringLiteral("font"), bytes("f")));
    result.addImageFile(DGFile::withData(QStringLiteral("image"), bytes("i")));
    result.addSourceFile(DGFile::withString(QStringLiteral("source1"), QStringLiteral("1")));
    result.addDebuggingReportFile(DGFile::withString(QStringLiteral("report"), QStringLiteral("r")));
    result.addSourceFile(DGFile::withString(QStringLiteral("source2"), QStringLiteral("2")));
    QStringList names;
    for (const DGFile& file : result.files())
        names << file.name();
    EXPECT_EQ(names, (QStringList{"report", "source1", "source2", "image", "font"}));
}

} // namespace
