// Identifiers that generated code reserves: keywords of every target,
// suffixes derived from user names, prefixes, and who takes what in which
// namespace.

#include "app/CanvasTestSupport.h"
#include "model/document/DLIdentifiers.h"
#include "model/library/DLColor.h"
#include "model/library/DLLibrary.h"
#include "model/library/DLVariable.h"

#include <gtest/gtest.h>

namespace {

// The lookup is case-sensitive: function is reserved and Function is not. The exact counts make a
// word added to or dropped from a list show up, even if it is not named here; going from 272 to
// 168 means that 104 repeats are merged away.
TEST(ReservedIdentifiers, KeywordsOfEveryTargetLanguage)
{
    // 272 words in the six lists, 168 once the repeats are merged.
    EXPECT_EQ(DLIdentifiers::allKeywords().size(), 168);
    // From each list, including words only one language has.
    for (const char* word : {"function", "_", "var", "associatedtype", "__FUNCTION__", "willSet", "Self", "Type",
                             "@implementation", "oneway", "BOOL", "YES", "_Imaginary", "restrict", "volatile",
                             "nfloat", "stackalloc", "sbyte", "strictfp", "instanceof", "synchronized", "null"})
        EXPECT_TRUE(DLIdentifiers::allKeywords().contains(QString::fromLatin1(word))) << word;
    for (const char* word : {"Function", "color", "main", "Void", "elif"})
        EXPECT_FALSE(DLIdentifiers::allKeywords().contains(QString::fromLatin1(word))) << word;

    // A separate list from the keywords: names that generated code declares for itself and that a
    // user's item must therefore not take.
    const QStringList declared = DLIdentifiers::allKeywordIdentifiers();
    EXPECT_EQ(declared.size(), 20);
    EXPECT_TRUE(declared.contains(QStringLiteral("resizedShadowScale")));
    // The missing-item stand-ins are declared under these names.
    for (const char* name : {"missingColor", "missingGradient", "missingShadow", "missingImage"})
        EXPECT_TRUE(declared.contains(QString::fromLatin1(name))) << name;
    EXPECT_TRUE(declared.contains(QStringLiteral("backingStorePixelRatio")));
}

// A name reserves itself and its combination with each suffix, because generators derive further
// identifiers from it. With 38 suffixes, brand takes 39 identifiers, from brand and brandRGBA to
// brandTargets.
TEST(ReservedIdentifiers, AnIdentifierTakesItselfWithEverySuffix)
{
    const QStringList suffixes = DLIdentifiers::allIdentifierSuffixes();
    // The union over the generators: each suffix once.
    EXPECT_EQ(suffixes.size(), 38);
    // A set drops repeats, so equal sizes mean that no suffix is listed twice.
    EXPECT_EQ(QSet<QString>(suffixes.begin(), suffixes.end()).size(), suffixes.size());
    for (const char* suffix : {"RGBA", "HSBA", "Colors", "Locations", "WithOffset", "InnerRect", "CanvasLayer",
                               "RectInset", "TotalHeight", "Targets", "FontAttributes", "Pattern", "TextHeight",
                               "InnerShadowFontAttributes", "RedComponent", "BrightnessComponent"})
        EXPECT_TRUE(suffixes.contains(QString::fromLatin1(suffix))) << suffix;

    const QStringList taken = DLIdentifiers::allIdentifiersReservedByIdentifier(QStringLiteral("brand"));
    // The loop below reads taken[i + 1] up to the last suffix, so a shorter list must stop the
    // test before it is indexed.
    ASSERT_EQ(taken.size(), suffixes.size() + 1);
    EXPECT_EQ(taken.front(), QStringLiteral("brand"));
    for (int i = 0; i < suffixes.size(); ++i)
        EXPECT_EQ(taken[i + 1], QStringLiteral("brand") + suffixes[i]);
}

TEST(ReservedIdentifiers, PrefixesAreReservedOutsideCanvasesOnly)
{
    auto canvas = std::make_shared<DLCanvas>();
    const struct {
        const char* identifier;
        bool inDocument, inCanvas;
    } cases[] = {
        {"newColor", true, false}, {"newspaper", true, false}, {"allocator", true, false},
        {"copyright", true, false}, {"mutableCopyList", true, false}, {"renew", false, false},
        {"New", false, false},     {"color", false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.identifier);
        EXPECT_EQ(DLIdentifiers::hasReservedPrefix(QString::fromLatin1(c.identifier), nullptr), c.inDocument);
        EXPECT_EQ(DLIdentifiers::hasReservedPrefix(QString::fromLatin1(c.identifier), canvas.get()), c.inCanvas);
    }
}

// The tests above use TEST, and googletest does not let TEST and TEST_F share a suite name, so the
// tests that need a document get a suite of their own.
class ReservedIdentifiersInDocument : public DocumentTest {};

TEST_F(ReservedIdentifiersInDocument, WhoTakesWhatInWhichNamespace)
{
    auto document = newDocument();
    auto first = document->allCanvases().front();
    first->setName(QStringLiteral("Button"));
    auto second = DLCanvas::canvasWithDesk(document->desks().front());
    document->desks().front()->addCanvas(second);
    // The space makes two spellings possible, otherCard and the lower-cased othercard, and the
    // table expects both to be taken.
    second->setName(QStringLiteral("Other Card"));
    auto box = addRect(first, QStringLiteral("Box"), 0, 0);
    auto color = DLColor::colorWithName(QStringLiteral("Brand"), platform::Color::redColor());
    document->library()->addLibraryItem(color);
    auto function = document->library()->addVariableWithName(QStringLiteral("Scale"), DLVariable::KindFunction);
    // The table below relies on these derived names, so the test stops here if they come out
    // differently.
    ASSERT_EQ(function->identifier(), QStringLiteral("scale"));
    ASSERT_EQ(function->additionalIdentifiers(), (QStringList{QStringLiteral("arg1"), QStringLiteral("arg2")}));

    // The same question is put for three namespaces: either canvas, or the whole document when the
    // canvas is null. The empty key set means that no object is left out.
    const auto inFirst = DLIdentifiers::allReservedIdentifiersForCanvas(first.get(), *document, QSet<platform::ObjectKey>());
    const auto inSecond = DLIdentifiers::allReservedIdentifiersForCanvas(second.get(), *document, QSet<platform::ObjectKey>());
    const auto inDocument = DLIdentifiers::allReservedIdentifiersForCanvas(nullptr, *document, QSet<platform::ObjectKey>());

    const struct {
        const char* identifier;
        bool first, second, document;
    } cases[] = {
        // Library items, canvases (also lower-cased) and system colours count everywhere, with every suffix.
        {"brand", true, true, true},
        {"brandRGBA", true, true, true},
        {"brandTargets", true, true, true},
        {"button", true, true, true},
        {"buttonRect", true, true, true},
        {"otherCard", true, true, true},
        {"othercard", true, true, true},
        {"othercardHSBA", true, true, true},
        {"redColor", true, true, true},
        {"redColorHSBA", true, true, true},
        // A variable takes its identifier and its argument names, without suffixes.
        {"scale", true, true, true},
        {"arg2", true, true, true},
        {"scaleRGBA", false, false, false},
        {"arg1Rect", false, false, false},
        // A graphic counts in its own canvas, and in the document-wide namespace.
        {"box", true, false, true},
        {"boxRect", true, false, true},
        // Keywords and the identifiers generated code declares for itself.
        {"strictfp", true, true, true},
        {"resizing", true, true, true},
        {"free", false, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.identifier);
        const QString id = QString::fromLatin1(c.identifier);
        EXPECT_EQ(inFirst.contains(id), c.first);
        EXPECT_EQ(inSecond.contains(id), c.second);
        EXPECT_EQ(inDocument.contains(id), c.document);
    }

    // The compact entries a batch of new names keeps answer as the full sets
    // do: every identifier the sets hold, and near misses they do not.
    for (const DLCanvas* space : {static_cast<const DLCanvas*>(first.get()), static_cast<const DLCanvas*>(second.get()),
                                  static_cast<const DLCanvas*>(nullptr)}) {
        const auto full = DLIdentifiers::allReservedIdentifiersForCanvas(space, *document, QSet<platform::ObjectKey>());
        const auto entries = DLIdentifiers::reservedIdentifierEntriesForCanvas(space, *document, {});
        EXPECT_LT(entries.size(), full.size());
        QStringList probes(full.begin(), full.end());
        // Each reserved name gives four variants; arg1 gives arg1X, arg, +arg1 and =arg1. A
        // variant may itself be reserved, so the expected answer is looked up in the full set and
        // not assumed to be no.
        for (const QString& id : full)
            probes << id + QStringLiteral("X") << id.chopped(1) << QStringLiteral("+") + id << QStringLiteral("=") + id;
        for (const auto& c : cases)
            probes << QString::fromLatin1(c.identifier);
        // Edge cases for splitting a name into base and suffix: the empty string, a suffix without
        // a base, and names with two suffixes in a row.
        probes << QString() << QStringLiteral("RGBA") << QStringLiteral("scaleRGBARGBA") << QStringLiteral("brandRGBARect");
        for (const QString& probe : probes)
            EXPECT_EQ(DLIdentifiers::reservedEntriesContain(entries, probe), full.contains(probe)) << probe.toStdString();
    }
    const std::vector<platform::ObjectPtr> excepted{color, box};
    // Leaving objects out must affect both forms alike. Names of the colour and the box are probed
    // along with names of objects that stay, and the full set again supplies the expected answers.
    const auto exceptedEntries = DLIdentifiers::reservedIdentifierEntriesForCanvas(first.get(), *document, excepted);
    const auto exceptedFull = DLIdentifiers::allReservedIdentifiersForCanvas(first.get(), *document, excepted);
    for (const char* id : {"brand", "brandRGBA", "box", "boxRect", "button", "scale"})
        EXPECT_EQ(DLIdentifiers::reservedEntriesContain(exceptedEntries, QString::fromLatin1(id)),
                  exceptedFull.contains(QString::fromLatin1(id)))
            << id;

    // An object being renamed does not clash with itself, by object or by key.
    const auto exceptColor =
        DLIdentifiers::allReservedIdentifiersForCanvas(nullptr, *document, std::vector<platform::ObjectPtr>{color});
    // Leaving the colour out frees its plain name and the suffixed ones together, while the box
    // keeps its name taken.
    EXPECT_FALSE(exceptColor.contains(QStringLiteral("brand")));
    EXPECT_FALSE(exceptColor.contains(QStringLiteral("brandRGBA")));
    EXPECT_TRUE(exceptColor.contains(QStringLiteral("box")));
    // This overload takes object keys where the one above takes the objects themselves. Leaving
    // out the canvas and its box frees both names, and the library colour stays reserved.
    const auto exceptCanvasAndBox = DLIdentifiers::allReservedIdentifiersForCanvas(
        first.get(), *document, QSet<platform::ObjectKey>{first->objectKey(), box->objectKey()});
    EXPECT_FALSE(exceptCanvasAndBox.contains(QStringLiteral("button")));
    EXPECT_FALSE(exceptCanvasAndBox.contains(QStringLiteral("box")));
    EXPECT_TRUE(exceptCanvasAndBox.contains(QStringLiteral("brand")));
}

} // namespace
