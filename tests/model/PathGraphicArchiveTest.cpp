// The path graphic's archive: every key written and read back, the older
// layouts before text and before fills, damaged style keys, the font fix-up
// of older documents, and fonts read back as the shared catalogue objects.

#include "PathGraphicTestSupport.h"

#include "support/TestSupport.h"

#include "model/library/DLColor.h"
#include "model/library/DLFont.h"
#include "model/library/DLGradient.h"
#include "model/library/DLNullItem.h"
#include "model/library/DLShadow.h"
#include "platform/KeyedArchiver.h"

#include <functional>

namespace {

using platform::KeyedArchiver;
using platform::Point;

// A library and a graphic in one archive, the library first, as documents
// store them: the graphic's items are the library's objects.
class LibraryAndGraphic : public platform::Object {
    DL_OBJECT(LibraryAndGraphic, platform::Object)

public:
    std::shared_ptr<DLLibrary> library;
    std::shared_ptr<DLPathGraphic> graphic;
    void encodeWithCoder(KeyedArchiver& coder) const override
    {
        coder.encodeObject(library, QStringLiteral("library"));
        coder.encodeObject(graphic, QStringLiteral("graphic"));
    }
    void initWithCoder(platform::KeyedUnarchiver& coder) override
    {
        library = coder.decodeObjectOfClass<DLLibrary>(QStringLiteral("library"));
        // This must come between the two decodes: the graphic resolves its items against the
        // library the coder holds at that moment.
        coder.setLibrary(library);
        graphic = coder.decodeObjectOfClass<DLPathGraphic>(QStringLiteral("graphic"));
    }
};

// Writes only the keys it is given; read as a path graphic it stands for an
// archive of an older or damaged writer.
class PathKeyBag : public platform::Object {
    DL_OBJECT(PathKeyBag, platform::Object)

public:
    // Each writer stores one key and runs when the bag is encoded, in the order given. The bag has
    // no reading side of its own, because decode() has its archive read as a path graphic.
    std::vector<std::function<void(KeyedArchiver&)>> writers;
    void encodeWithCoder(KeyedArchiver& coder) const override
    {
        for (const auto& w : writers)
            w(coder);
    }
};

} // namespace

// Both definitions stand outside the anonymous namespace, which is closed before them and reopened
// after. The class names are also used as strings below, so a rename has to change those too.
DL_DEFINE_CLASS(LibraryAndGraphic)
DL_DEFINE_CLASS(PathKeyBag)

namespace {

class PathArchiveTest : public PathGraphicTest {
protected:
    // The graphic an archive holding just these keys reads as; `error`
    // receives the reader's error.
    std::shared_ptr<DLPathGraphic> decode(std::vector<std::function<void(KeyedArchiver&)>> writers,
                                          QString* error = nullptr)
    {
        auto bag = std::make_shared<PathKeyBag>();
        bag->writers = std::move(writers);
        const QByteArray data = KeyedArchiver::archivedDataWithRootObject(bag);
        platform::KeyedUnarchiver coder(data);
        // Using the fixture's own library lets tests compare decoded fallbacks, such as the alert
        // colour, by pointer.
        coder.setLibrary(library);
        // Maps the archived name PathKeyBag to DLPathGraphic, so the graphic's own reading code
        // meets exactly the keys of the bag. The class to create comes first, the name in the
        // archive second.
        coder.setClass(DLPathGraphic::staticClassInfo().name(), QStringLiteral("PathKeyBag"));
        auto graphic = coder.decodeObjectOfClass<DLPathGraphic>(QStringLiteral("root"));
        // A caller that passes error expects a failure and checks the message itself. Otherwise a
        // reader error fails the test but does not stop it, so callers assert the result before
        // using it.
        if (error)
            *error = coder.hasError() ? coder.errorMessage() : QString();
        else
            EXPECT_FALSE(coder.hasError()) << coder.errorMessage().toStdString();
        return graphic;
    }
    static std::function<void(KeyedArchiver&)> object(const QString& key, platform::Value value)
    {
        // Key and value are captured by value, since the writer runs only once the bag is
        // archived, after this call has returned.
        return [key, value](KeyedArchiver& c) { c.encodeObject(value, key); };
    }
    static std::function<void(KeyedArchiver&)> number(const QString& key, double value)
    {
        return [key, value](KeyedArchiver& c) { c.encodeDouble(value, key); };
    }
    static std::function<void(KeyedArchiver&)> integer(const QString& key, qint64 value)
    {
        return [key, value](KeyedArchiver& c) { c.encodeInteger(value, key); };
    }
    static std::function<void(KeyedArchiver&)> flag(const QString& key, bool value)
    {
        return [key, value](KeyedArchiver& c) { c.encodeBool(value, key); };
    }
    std::function<void(KeyedArchiver&)> withFill() const
    {
        // What matters is mostly that the key is there: an archive with a fill takes other
        // defaults than one from before fills, for example gradient angle 0 instead of -90.
        return object(QStringLiteral("fill"), platform::Value(library->grayColor()));
    }
    std::function<void(KeyedArchiver&)> withText() const
    {
        // The text key likewise marks the layout. Without it the reader derives font colour, size,
        // alignment and shadow from older attributes.
        return object(QStringLiteral("text"), platform::Value(QStringLiteral("Hi")));
    }
};

// Every stored key's value, items by class and name, for comparisons.
QStringList valuesOf(DLPathGraphic& g)
{
    // The round trip notices just the keys listed here. A new stored attribute needs an entry in
    // this list and a setter call in EveryKeyReadsBackAsWritten, with a value that is not its
    // default.
    static const char* const keys[] = {
        "miterLimit", "lineCapStyle", "lineJoinStyle", "windingRule", "fill", "fillGradientAngle",
        "fillGradientType", "strokeColor", "strokeWidth", "hasStrokePattern", "strokePatternPhase",
        "strokePatternDash", "strokePatternGap", "fillOuterShadow", "fillInnerShadow", "strokeShadow",
        "fillGradientStartCenter", "fillGradientStartRadius", "fillGradientEndCenter", "fillGradientEndRadius",
        "fillPatternOffset", "fillPatternType", "text", "font", "fontSize", "fontColor", "textOuterShadow",
        "textInnerShadow", "horizontalAlignment", "verticalAlignment", "textInsetHorizontal", "textInsetVertical"};
    QStringList values;
    for (const char* key : keys) {
        const platform::Value v = g.valueForKey(QString::fromLatin1(key));
        // Decoded items are different objects from the originals, so they are compared by class
        // and name instead of by pointer. Points are spelled out, so that {1, 2} gives "1,2";
        // other values use their own text.
        QString text;
        if (auto item = v.objectAs<DLLibraryItem>())
            text = item->className() + QLatin1Char(':') + item->name();
        else if (auto font = v.objectAs<DLFont>())
            text = QStringLiteral("font:") + font->fontName() + font->systemName();
        else if (v.type() == platform::Value::Type::Point)
            text = QStringLiteral("%1,%2").arg(v.toPoint().x).arg(v.toPoint().y);
        else
            text = v.toString();
        // The key goes in front of the value, so a failed list comparison names the attribute that
        // differs.
        values.append(QString::fromLatin1(key) + QLatin1Char('=') + text);
    }
    return values;
}

} // namespace

TEST_F(PathArchiveTest, EveryKeyReadsBackAsWritten)
{
    auto gradient = library->addGradientWithName(QStringLiteral("Sky"), library->blackColor(), library->grayColor());
    // Two shadows are spread over the five shadow attributes, so that a mix-up such as fill outer
    // with fill inner changes a name and is caught.
    auto shadow = library->addShadowWithName(QStringLiteral("Drop"), library->blackColor(), 2, -2, 4, 0.5);
    auto other = library->addShadowWithName(QStringLiteral("Glow"), library->grayColor(), 0, 0, 6, 1);
    auto red = library->addColorWithName(QStringLiteral("Red"), platform::Color::redColor());
    auto g = addGraphic();
    // Many of these values are chosen to differ from what an absent key reads as: dash 6 and gap 3
    // against 2, end radius 40 against 30, pattern type 2 against 1. A key that was not written
    // would otherwise pass unnoticed.
    g->setMiterLimit(4);
    g->setLineCapStyle(2);
    g->setLineJoinStyle(1);
    g->setWindingRule(1);
    g->setFill(gradient);
    g->setFillGradientAngle(33);
    g->setFillGradientType(2);
    g->setStrokeColor(red);
    g->setStrokeWidth(2.5);
    g->setHasStrokePattern(true);
    g->setStrokePatternPhase(1.5);
    g->setStrokePatternDash(6);
    g->setStrokePatternGap(3);
    g->setFillOuterShadow(shadow);
    g->setFillInnerShadow(other);
    g->setStrokeShadow(shadow);
    g->setFillGradientStartCenter({1, 2});
    g->setFillGradientStartRadius(7);
    g->setFillGradientEndCenter({-3, 4});
    g->setFillGradientEndRadius(40);
    g->setFillPatternOffset({8, 9});
    g->setFillPatternType(2);
    // Letters outside ASCII show that the text survives the archive's encoding.
    g->setText(QStringLiteral("Ünïcode text"));
    g->setFont(DLFont::iosSystemFont());
    g->setFontSize(17);
    g->setFontColor(red);
    g->setTextOuterShadow(other);
    g->setTextInnerShadow(shadow);
    g->setHorizontalAlignment(1);
    g->setVerticalAlignment(2);
    g->setTextInsetHorizontal(3);
    // The negative inset, like the -3 in the end centre above, checks that signs are kept.
    g->setTextInsetVertical(-2);

    auto root = std::make_shared<LibraryAndGraphic>();
    root->library = library;
    root->graphic = g;
    QString error;
    const QByteArray data = KeyedArchiver::archivedDataWithRootObject(root, &error);
    ASSERT_TRUE(error.isEmpty()) << error.toStdString();
    auto decoded = std::dynamic_pointer_cast<LibraryAndGraphic>(
        platform::KeyedUnarchiver::unarchivedObjectOfClass(QStringLiteral("LibraryAndGraphic"), data, &error));
    // The cast gives null when decoding fails or answers another class, and the graphic may be
    // null on its own. Both are dereferenced next, so the test has to stop here.
    ASSERT_TRUE(decoded && decoded->graphic) << error.toStdString();
    EXPECT_EQ(valuesOf(*decoded->graphic), valuesOf(*g));
    // Items are the decoded library's own objects; fonts the shared ones.
    EXPECT_EQ(decoded->graphic->fill(), decoded->library->gradients().front());
    // Comparing the shared pointers tests identity: an equal copy of the font would fail.
    EXPECT_EQ(decoded->graphic->font(), DLFont::iosSystemFont());
    EXPECT_EQ(decoded->graphic->strokePatternGap(), 3);

}

TEST_F(PathArchiveTest, OlderLayoutsAndAbsentKeysReadAsTheirDefaults)
{
    struct Case {
        const char* name;
        std::vector<std::function<void(KeyedArchiver&)>> keys;
        std::function<bool(const DLPathGraphic&)> holds;
    };
    const auto radial = flag(QStringLiteral("isFillGradientRadial"), true);
    // The gradient type comes from its own key if stored, else from the radial flag as 1, else it
    // is 0. The older strokePattern number turns into a yes or no: 3 switches the dashes on, 0
    // leaves them off.
    const Case cases[] = {
        {"radial flag without type", {withText(), withFill(), radial},
         [](const DLPathGraphic& g) { return g.fillGradientType() == 1; }},
        {"type wins over the radial flag", {withText(), withFill(), radial, integer(QStringLiteral("fillGradientType"), 2)},
         [](const DLPathGraphic& g) { return g.fillGradientType() == 2; }},
        {"no type, no flag", {withText(), withFill()}, [](const DLPathGraphic& g) { return g.fillGradientType() == 0; }},
        {"older dash key", {withText(), withFill(), integer(QStringLiteral("strokePattern"), 3)},
         [](const DLPathGraphic& g) { return g.hasStrokePattern(); }},
        {"older dash key off", {withText(), withFill(), integer(QStringLiteral("strokePattern"), 0)},
         [](const DLPathGraphic& g) { return !g.hasStrokePattern(); }},
        {"fill without start radius", {withText(), withFill()},
         [](const DLPathGraphic& g) {
             // With a fill stored, absent angle, stroke width, start radius and start centre read
             // as zero, but end radius, dash, gap and pattern type still get working values of 30,
             // 2, 2 and 1.
             return g.fillGradientStartRadius() == 0 && g.fillGradientEndRadius() == 30 && g.strokeWidth() == 0 &&
                    g.fillGradientAngle() == 0 && g.fillGradientStartCenter() == Point(0, 0) &&
                    g.strokePatternDash() == 2 && g.strokePatternGap() == 2 && g.fillPatternType() == 1;
         }},
        {"before fills", {withText()},
         [](const DLPathGraphic& g) {
             // Without a fill key a different set applies: start radius 10, angle -90, stroke
             // width 1 and the centres at (5, 5) and (-5, -5). Fill and stroke colour are the null
             // item, not null pointers.
             return g.fillGradientStartRadius() == 10 && g.fill()->isNull() && g.strokeColor()->isNull() &&
                    g.fillGradientAngle() == -90 && g.strokeWidth() == 1 &&
                    g.fillGradientStartCenter() == Point(5, 5) && g.fillGradientEndCenter() == Point(-5, -5);
         }},
        {"text without alignment or size", {withText(), withFill()},
         [](const DLPathGraphic& g) {
             // When text is stored without its size and alignment, they read as 3 and 0. An
             // archive from before text gets 12 and 2 instead, as the next test shows.
             return g.horizontalAlignment() == 0 && g.fontSize() == 3 && g.font() == DLFont::defaultFont() &&
                    g.text() == QStringLiteral("Hi");
         }},
        {"absent shadows are the null item", {withText(), withFill()},
         [](const DLPathGraphic& g) {
             // The getters answer an item object even when nothing was stored, so callers ask
             // isNull() and need no pointer check.
             return g.strokeShadow()->isNull() && g.fillOuterShadow()->isNull() && g.fillInnerShadow()->isNull() &&
                    g.textOuterShadow()->isNull() && g.textInnerShadow()->isNull();
         }},
        {"text that is no string", {object(QStringLiteral("text"), platform::Value(qint64(5))), withFill()},
         [](const DLPathGraphic& g) { return g.text().isEmpty(); }},
    };
    for (const Case& c : cases) {
        auto g = decode(c.keys);
        // The predicate dereferences the graphic, so a failed decode must end the test first.
        ASSERT_TRUE(g) << c.name;
        EXPECT_TRUE(c.holds(*g)) << c.name;
    }
}

TEST_F(PathArchiveTest, TextTakesColourAndShadowOfTheLayoutBeforeIt)
{
    auto shadow = library->addShadowWithName(QStringLiteral("Drop"), library->blackColor(), 2, -2, 4, 0.5);
    // This writer stores the fillOuterShadow key, the one from which text without a shadow of its
    // own takes its outer shadow.
    const auto strokeShadow = object(QStringLiteral("fillOuterShadow"), platform::Value(shadow));

    // Before text: centred, size 12, the stroke's colour and the fill's shadow.
    auto old = decode({object(QStringLiteral("strokeColor"), platform::Value(library->grayColor())), strokeShadow});
    ASSERT_TRUE(old);
    // No text key is present here, so every text attribute checked below is derived rather than
    // read.
    EXPECT_EQ(old->horizontalAlignment(), 2u);
    EXPECT_EQ(old->fontSize(), 12);
    EXPECT_EQ(old->fontColor()->name(), library->grayColor()->name());
    EXPECT_EQ(old->textOuterShadow()->name(), QStringLiteral("Drop"));
    EXPECT_TRUE(old->textInnerShadow()->isNull());
    EXPECT_TRUE(old->fill()->isNull());

    // A stroke of no colour gives the text the alert colour.
    auto none = decode({object(QStringLiteral("strokeColor"), platform::Value(DLNullItem::nullItem()))});
    ASSERT_TRUE(none);
    // The stroke colour is stored, but as the null item. That is a valid archive and gives the
    // alert colour, unlike the absent key at the end of this test, which is an error.
    EXPECT_EQ(none->fontColor(), library->alertColor());

    // With text but no text shadow, the text keeps the fill's outer shadow.
    auto withText = decode({this->withText(), withFill(), strokeShadow});
    ASSERT_TRUE(withText);
    EXPECT_EQ(withText->textOuterShadow()->name(), QStringLiteral("Drop"));
    // Once text is stored, the font colour is no longer taken from the stroke; an absent one
    // becomes the alert colour.
    EXPECT_EQ(withText->fontColor(), library->alertColor()) << "no stored font colour";

    // Without a stroke colour the text has no colour at all: the archive is refused.
    QString error;
    // Neither text nor stroke colour is stored, so there is nothing to derive a font colour from.
    // Passing error makes decode() hand over the message instead of failing, and the returned
    // graphic is ignored.
    decode({strokeShadow}, &error);
    EXPECT_EQ(error, QStringLiteral("Font color is nil."));
}

TEST_F(PathArchiveTest, ItemsOfTheWrongKindReadAsTheAttributesFallback)
{
    auto shadow = library->addShadowWithName(QStringLiteral("Drop"), library->blackColor(), 2, -2, 4, 0.5);
    // Every key but text holds an object that decodes well but has the wrong class: a shadow as
    // fill and stroke colour, a string as font colour, a colour and a font as shadows. None of
    // this may count as a reader error.
    auto g = decode({withText(), object(QStringLiteral("fill"), platform::Value(shadow)),
                     object(QStringLiteral("strokeColor"), platform::Value(shadow)),
                     object(QStringLiteral("fontColor"), platform::Value(QStringLiteral("red"))),
                     object(QStringLiteral("strokeShadow"), platform::Value(library->blackColor())),
                     object(QStringLiteral("textInnerShadow"), platform::Value(DLFont::defaultFont()))});
    ASSERT_TRUE(g);
    // The fallback depends on the attribute: fill and colours become the library's alert colour,
    // shadows the null item.
    EXPECT_EQ(g->fill(), library->alertColor());
    EXPECT_EQ(g->strokeColor(), library->alertColor());
    EXPECT_EQ(g->fontColor(), library->alertColor());
    EXPECT_TRUE(g->strokeShadow()->isNull());
    EXPECT_TRUE(g->textInnerShadow()->isNull());
    EXPECT_TRUE(g->canHaveShadow());
}

TEST_F(PathArchiveTest, OlderDocumentsTradeTheIosBoldSystemFontForSemibold)
{
    // The two fonts share a system name and differ in operating system, which shows that the
    // replacement looks at both.
    auto iosBold = DLFont::systemFontWithName(QStringLiteral("boldSystemFont"), DLFont::IOS);
    auto macBold = DLFont::systemFontWithName(QStringLiteral("boldSystemFont"), DLFont::MacOS);
    struct Case {
        std::shared_ptr<DLFont> font;
        qint64 version;
        QString expected;
        quint64 os;
    };
    // The rows at 31999 and 32000 fix the limit: documents below 32000 are changed, from 32000 on
    // the bold font is kept. The macOS font stays bold even at 31000.
    const Case cases[] = {
        {iosBold, 31000, QStringLiteral("semiboldSystemFont"), DLFont::IOS},
        {iosBold, 31999, QStringLiteral("semiboldSystemFont"), DLFont::IOS},
        {iosBold, 32000, QStringLiteral("boldSystemFont"), DLFont::IOS},
        {macBold, 31000, QStringLiteral("boldSystemFont"), DLFont::MacOS},
    };
    for (const Case& c : cases) {
        // Migration changes the graphic, so each row decodes a new one.
        auto g = decode({withText(), withFill(), object(QStringLiteral("font"), platform::Value(c.font))});
        ASSERT_TRUE(g);
        // Decoding answers the catalogue's font.
        EXPECT_TRUE(g->font()->isSystemFont());
        g->migrateFromVersion(c.version);
        EXPECT_EQ(g->font()->systemName(), c.expected) << c.version;
        EXPECT_EQ(g->font()->operatingSystem(), c.os);
    }
    // Asked directly, the replacement knows nothing of versions; that test belongs to the
    // migration. A font that needs no change answers itself, the same object.
    EXPECT_EQ(iosBold->iosBoldSystemFontMigrationReplacement()->systemName(), QStringLiteral("semiboldSystemFont"));
    EXPECT_EQ(macBold->iosBoldSystemFontMigrationReplacement(), macBold);
}

TEST_F(PathArchiveTest, DecodedFontsAreSharedObjects)
{
    // Archives the font alone as the root object and reads it back. No library is set, because
    // fonts are matched against the shared catalogue.
    auto decodeFont = [](const std::shared_ptr<DLFont>& font) {
        QString error;
        auto decoded = std::dynamic_pointer_cast<DLFont>(platform::KeyedUnarchiver::unarchivedObjectOfClass(
            QStringLiteral("DLFont"), KeyedArchiver::archivedDataWithRootObject(font), &error));
        EXPECT_TRUE(error.isEmpty()) << error.toStdString();
        return decoded;
    };
    EXPECT_EQ(decodeFont(DLFont::defaultFont()), DLFont::defaultFont());
    EXPECT_EQ(decodeFont(DLFont::iosSystemFont()), DLFont::iosSystemFont());
    // Family and face do not take part in the match.
    auto renamed = DLFont::fontWithFamily(QStringLiteral("Other"), QStringLiteral("Face"),
                                          QStringLiteral("HelveticaNeue"), DLFont::MacOS);
    // The font name HelveticaNeue and the operating system are enough to find the default font,
    // despite the invented family and face.
    EXPECT_EQ(decodeFont(renamed), DLFont::defaultFont());
    // A font matching no catalogue entry joins the fonts not installed, once.
    auto unknown = DLFont::fontWithFamily(QStringLiteral("Nowhere Sans"), QStringLiteral("Regular"),
                                          QStringLiteral("NowhereSans-Regular"), DLFont::MacOS);
    // The list of fonts not installed is shared by the whole process and may already hold entries,
    // so the test measures growth instead of an absolute size.
    const size_t before = DLFont::nonInstalledFonts().size();
    auto first = decodeFont(unknown);
    auto second = decodeFont(unknown);
    ASSERT_TRUE(first);
    EXPECT_NE(first, unknown);
    // The first decode registers a new object, distinct from the one archived; the second must
    // find that entry instead of adding another.
    EXPECT_EQ(first, second);
    EXPECT_TRUE(first->isEqualTo(*unknown));
    EXPECT_EQ(DLFont::nonInstalledFonts().size(), before + 1);
    EXPECT_FALSE(first->nsFont().isNull()) << "drawn with a stand-in";
}

TEST(FontCoefficients, WeightAndSortingFollowTheFaceName)
{
    struct Case {
        const char* face;
        qint64 weight;
        qint64 sorting;
    };
    // Sorting is the weight plus additions for style: 1 for italic or oblique, 10 for condensed,
    // 1000 for ornaments. Bold Italic is 700 + 1 = 701, and Light Condensed Expanded is 300 + 30 =
    // 330. Compound names must win over the word they contain: Ultra Light is 100 and not the 300
    // of Light, Semi Bold 600 and not 700. System font names such as thinSystemFont go through the
    // same function.
    const Case cases[] = {
        {"Bold Italic", 700, 701},      {"Condensed Bold", 700, 710}, {"Ultra Light", 100, 100},
        {"Semi Bold", 600, 600},        {"Demi", 300, 300},           {"Book Oblique", 300, 301},
        {"Roman", 400, 400},            {"W3", 400, 400},             {"Extra Black", 900, 900},
        {"Wide", 700, 700},             {"Negreta", 800, 800},        {"Light Condensed Expanded", 300, 330},
        {"Ornaments", 400, 1400},       {"thinSystemFont", 200, 200}, {"semiboldSystemFont", 600, 600},
        {"italicSystemFont", 400, 401}, {"menuBarFont", 400, 2400},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DLFont::weightCoefficientForFaceName(QString::fromLatin1(c.face)), c.weight) << c.face;
        EXPECT_EQ(DLFont::sortingCoefficientForFaceName(QString::fromLatin1(c.face)), c.sorting) << c.face;
    }
    // A null string is accepted and weighs the same as Roman, as does a face without a weight
    // word, such as Ornaments.
    EXPECT_EQ(DLFont::weightCoefficientForFaceName(QString()), 400);
}
