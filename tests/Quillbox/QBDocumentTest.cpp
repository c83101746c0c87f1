// The portable document's classes, their defaults, lookups and archive form.

#include "Quillbox/QBDocument.h"
#include "Quillbox/QBGradient.h"
#include "Quillbox/QBShadow.h"

#include "Quillbox/QBX/QBXInstruction.h"

#include "platform/KeyedArchiver.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QRandomGenerator>
#include <QUuid>

using platform::Value;

namespace {

// An archive holding `object` under "quillbox", as saved documents do.
QByteArray archiveUnderQuillbox(const platform::ObjectPtr& object)
{
    // Each call uses a fresh archiver, so no object table carries over between archives. The key
    // has to be the one that unarchiveQuillboxFromData looks up; a document stored under
    // "elsewhere" is refused further down.
    platform::KeyedArchiver archiver;
    archiver.encodeObject(object, QStringLiteral("quillbox"));
    return archiver.finishEncoding();
}

// An archive of one object whose keys the writer chooses.
class RawObject : public platform::Object {
public:
    // Must be set before the object is archived, because calling an empty std::function throws
    // std::bad_function_call.
    std::function<void(platform::KeyedArchiver&)> write;
    // The class that this object claims to be. The archiver asks classInfo() for it, so the
    // archive names a real class such as QBCanvas while `write` alone decides which keys are
    // there. The pointer is not owned and has to be set, since classInfo() dereferences it; the
    // tests point it at a staticClassInfo() result.
    const platform::ClassInfo* info = nullptr;
    const platform::ClassInfo& classInfo() const override { return *info; }
    void encodeWithCoder(platform::KeyedArchiver& coder) const override { write(coder); }
};

// A document with one desk of two canvases; the second draws the first as
// a symbol, and the style-class colour is shared with its external items.
struct Sample {
    QBDocumentPtr document = QBObject::create<QBDocument>();
    QBCanvasPtr badge = QBObject::create<QBCanvas>();
    QBCanvasPtr main = QBObject::create<QBCanvas>();
    // One object used in two places, the document's colours and the external items of `main`, so
    // that the round trip can check that both still point to the same item.
    QBItemPtr brand = QBItem::itemWithName(QStringLiteral("Brand Blue"), Value(QBColor::colorWithRed(0, 0.2, 1, 1)));

    Sample()
    {
        document->setUUID(QUuid::fromString(QStringLiteral("{6f1e2a3b-1111-4222-8333-944455556666}")));
        document->setFileName(QStringLiteral("Icons.drawlume"));
        document->setDocumentVersion(32000);
        document->setAppName(QStringLiteral("Drawlume"));
        document->setAppVersion(1234);
        document->setLooksmithName(QStringLiteral("icon kit"));
        // Set to an empty text on purpose, while authorName stays unset: the round trip tells the
        // two apart.
        document->setProjectName(QString(QStringLiteral("")));
        badge->setName(QStringLiteral("Badge"));
        main->setName(QStringLiteral("Main Canvas"));
        main->setSize(QBSize::sizeWithWidth(320, 200));
        main->setOrigin(QBPoint::pointWithX(10, 20));
        main->setIsVerticalAxisDownwards(true);
        // A program of a single halt is enough to give the bytecode some bytes to compare. The
        // canvas name passed here must survive inside those bytes, because the archive form of
        // QBXBytecode has `data` as its only key.
        auto program = QBXBytecodeHeader(QStringLiteral("Main Canvas"));
        program->appendInstruction(QBXInstructionHalt);
        main->setBytecode(program);
        auto frame = QBItem::itemWithName(QStringLiteral("Frame"), Value(QBRect::rectWithX(0, 0, 320, 200)));
        // A rect value alone would give the item type 225, so a 224 after reading proves that the
        // stored type was kept and not worked out again from the value. The 220 below does the
        // same for a number, whose derived type is 0.
        frame->setType(224);
        main->setRootFrame(frame);
        auto width = QBItem::itemWithName(QStringLiteral("Width"), Value(50.0));
        width->setType(220);
        width->setMin(Value(0.0));
        width->setMax(Value(100.0));
        // The root frame is also the first argument, again the same object, which gives the
        // archive a second path to it.
        main->setArguments({frame, width});
        main->setExternalItems({brand});
        main->setSymbols({badge});
        main->setBackgroundColor(QBColor::white());
        main->setShouldDrawBackgroundImage(true);
        main->setBackgroundImage(QBImage::clearPixel());
        main->setBackgroundImageOffset(QBPoint::pointWithX(-1, 2));
        main->setIsResizedByTiling(true);
        main->setCapInsets(QBEdgeInsets::insetsWithTop(1, 2, 3, 4));
        auto desk = QBObject::create<QBDesk>();
        desk->setName(QStringLiteral("Desk"));
        // The order matters: the tests take `badge` as canvas 0 and `main` as canvas 1, and the
        // Python script below picks the second archived QBCanvas expecting `main`. With `badge`
        // first, the symbol entry in `main` also refers back to an object that is already written.
        desk->setCanvases({badge, main});
        document->setDesks(QBDeskArray{desk});
        document->setColors(QBItemArray{brand});
        document->setShadows(QBItemArray{QBItem::itemWithName(
            QStringLiteral("Drop"), Value(QBShadow::shadowWithColor(QBColor::black(), 0.5, QBPoint::pointWithX(0, -2), 3)))});
    }
};

} // namespace

TEST(QBDocument, DefaultsAfterInit)
{
    auto document = QBObject::create<QBDocument>();
    EXPECT_TRUE(document->UUID().isNull());
    EXPECT_TRUE(document->fileName().isNull());
    EXPECT_EQ(document->documentVersion(), 0);
    // The five collections are optionals. A new document has them present but empty, unlike a
    // document read from an archive without those keys, where they are absent. This is an assert
    // because the next line dereferences desks().
    ASSERT_TRUE(document->desks() && document->colors() && document->gradients() && document->shadows()
                && document->images());
    EXPECT_TRUE(document->desks()->empty());

    auto canvas = QBObject::create<QBCanvas>();
    EXPECT_TRUE(canvas->size()->isZero());
    EXPECT_TRUE(canvas->origin()->isZero());
    EXPECT_FALSE(canvas->backgroundColor());  // none until assigned
    EXPECT_FALSE(canvas->bytecode());
    EXPECT_TRUE(canvas->capInsets()->isZero());
    // Assigning null is not the same as never assigning: the setter replaces null with the clear
    // colour, so the getter stops returning null. A canvas read from an archive without this key
    // ends up in the same state.
    canvas->setBackgroundColor(nullptr);
    ASSERT_TRUE(canvas->backgroundColor());
    EXPECT_TRUE(canvas->backgroundColor()->isEqual(*QBColor::clear()));

    EXPECT_TRUE(QBObject::create<QBDesk>()->canvases().empty());
}

TEST(QBItem, TypesByValueClass)
{
    struct Case {
        Value value;
        qint64 type;
    };
    // itemWithName picks the type from the class of the value. Seven classes have a number of
    // their own, from 225 for a rect to 231 for an image. Everything else gives 0: plain numbers,
    // texts, no value, and also edge insets, although they are a value class too.
    const Case cases[] = {
        {Value(QBPoint::zero()), 226},     {Value(QBSize::zero()), 227},       {Value(QBRect::zero()), 225},
        {Value(QBColor::black()), 228},    {Value(QBGradient::clear()), 229},  {Value(QBShadow::clear()), 230},
        {Value(QBImage::clearPixel()), 231}, {Value(2.5), 0},                  {Value(QStringLiteral("text")), 0},
        {Value(QBEdgeInsets::zero()), 0},  {Value(), 0},
    };
    for (const Case& c : cases) {
        auto item = QBItem::itemWithName(QStringLiteral("Item"), c.value);
        EXPECT_EQ(item->type(), c.type);
        EXPECT_TRUE(item->min().isNull());
        EXPECT_TRUE(item->max().isNull());
    }
}

TEST(QBDocument, LookupsByIdentifierAndName)
{
    // The items carry no value, since the lookups go by name and identifier alone.
    auto item = [](const char* name) { return QBItem::itemWithName(QString::fromLatin1(name), Value()); };
    auto document = QBObject::create<QBDocument>();
    auto colorAccent = item("Accent");
    auto shadowAccent = item("accent");
    auto shadowOnly = item("Soft Glow");
    auto imageLogo = item("Logo");
    // "Accent" here and "accent" among the shadows give the same identifier, "accent", so the
    // lookup has two candidates and the order of the collections decides.
    document->setColors(QBItemArray{item("Brand"), colorAccent});
    document->setShadows(QBItemArray{shadowAccent, shadowOnly});
    document->setImages(QBItemArray{imageLogo});
    // A missing collection in the middle of the search must be passed over, not dereferenced; the
    // shadow and image lookups below still have to succeed.
    document->setGradients(std::nullopt);

    EXPECT_EQ(document->itemForIdentifier(QStringLiteral("accent")), colorAccent);  // the colour comes first
    // An identifier drops the spaces, starts in lower case and capitalises the later words, so
    // "Soft Glow" becomes "softGlow".
    EXPECT_EQ(document->itemForIdentifier(QStringLiteral("softGlow")), shadowOnly);
    // Item names are compared through their identifiers: "soft glow" also becomes "softGlow" and
    // therefore finds "Soft Glow". Canvas names below are treated more strictly.
    EXPECT_EQ(document->itemForName(QStringLiteral("soft glow")), shadowOnly);      // another name, same identifier
    EXPECT_EQ(document->itemForName(QStringLiteral("Logo")), imageLogo);
    EXPECT_EQ(document->itemForIdentifier(QStringLiteral("Accent")), nullptr);       // identifiers match exactly
    EXPECT_EQ(document->itemForName(QStringLiteral("Missing")), nullptr);

    auto canvas = [](const char* name) {
        auto c = QBObject::create<QBCanvas>();
        c->setName(QString::fromLatin1(name));
        return c;
    };
    auto early = canvas("Icon");
    auto late = canvas("icon");
    auto deskA = QBObject::create<QBDesk>();
    // `early` is second on its desk and `late` is first on the next one, both with the identifier
    // "icon". Finding `early` shows that the search finishes one desk before it moves to the next,
    // instead of comparing positions across desks.
    deskA->setCanvases({canvas("Other"), early});
    auto deskB = QBObject::create<QBDesk>();
    deskB->setCanvases({late});
    document->setDesks(QBDeskArray{deskA, deskB});
    EXPECT_EQ(document->canvasForIdentifier(QStringLiteral("icon")), early);
    // Neither "Icon" nor "icon" answers to "ICON", so a canvas name has to match in case as well.
    EXPECT_EQ(document->canvasForName(QStringLiteral("ICON")), nullptr);
    EXPECT_EQ(document->canvasForName(QStringLiteral("Icon")), early);
    document->setDesks(std::nullopt);
    EXPECT_EQ(document->canvasForIdentifier(QStringLiteral("icon")), nullptr);

    // The looksmith identifier capitalises the first word too, giving "IconKit" where an item of
    // the same name would be "iconKit".
    document->setLooksmithName(QStringLiteral("icon kit"));
    EXPECT_EQ(document->looksmithIdentifier(), QStringLiteral("IconKit"));
}

TEST(QBDocument, ArchiveRoundTripKeepsFieldsAndSharing)
{
    Sample s;
    const QByteArray archive = archiveUnderQuillbox(s.document);
    ASSERT_FALSE(archive.isEmpty());
    QBDocumentPtr back = unarchiveQuillboxFromData(archive);
    ASSERT_TRUE(back);

    EXPECT_EQ(back->UUID(), s.document->UUID());
    EXPECT_EQ(back->fileName(), QStringLiteral("Icons.drawlume"));
    EXPECT_EQ(back->documentVersion(), 32000);
    EXPECT_EQ(back->appName(), QStringLiteral("Drawlume"));
    EXPECT_EQ(back->appVersion(), 1234);
    EXPECT_EQ(back->looksmithName(), QStringLiteral("icon kit"));
    EXPECT_FALSE(back->projectName().isNull());  // an empty text stays a text
    EXPECT_TRUE(back->projectName().isEmpty());
    EXPECT_TRUE(back->authorName().isNull());

    // Both the presence and the size are asserted, because front() on an absent or empty list
    // would be undefined behaviour and would end the whole test program instead of failing this
    // test.
    ASSERT_TRUE(back->desks() && back->desks()->size() == 1);
    const QBDeskPtr desk = back->desks()->front();
    EXPECT_EQ(desk->name(), QStringLiteral("Desk"));
    ASSERT_EQ(desk->canvases().size(), 2u);
    const QBCanvasPtr badge = desk->canvases()[0];
    const QBCanvasPtr main = desk->canvases()[1];
    EXPECT_EQ(main->name(), QStringLiteral("Main Canvas"));
    EXPECT_TRUE(main->size()->isEqual(*QBSize::sizeWithWidth(320, 200)));
    EXPECT_TRUE(main->origin()->isEqual(*QBPoint::pointWithX(10, 20)));
    EXPECT_TRUE(main->isVerticalAxisDownwards());
    ASSERT_TRUE(main->bytecode());
    EXPECT_EQ(main->bytecode()->data(), s.main->bytecode()->data());
    EXPECT_EQ(main->bytecode()->canvasName(), QStringLiteral("Main Canvas"));
    ASSERT_TRUE(main->rootFrame());
    EXPECT_EQ(main->rootFrame()->type(), 224);
    ASSERT_EQ(main->arguments().size(), 2u);
    EXPECT_EQ(main->arguments()[0], main->rootFrame());  // one object along both paths
    EXPECT_EQ(main->arguments()[1]->min().toDouble(), 0.0);
    EXPECT_EQ(main->arguments()[1]->max().toDouble(), 100.0);
    EXPECT_EQ(main->arguments()[1]->value().toDouble(), 50.0);
    EXPECT_TRUE(main->backgroundColor()->isEqual(*QBColor::white()));
    EXPECT_TRUE(main->shouldDrawBackgroundImage());
    ASSERT_TRUE(main->backgroundImage());
    EXPECT_EQ(main->backgroundImage()->data1x(), s.main->backgroundImage()->data1x());
    EXPECT_TRUE(main->backgroundImageOffset()->isEqual(*QBPoint::pointWithX(-1, 2)));
    // Sample leaves this flag at its default while it turns on the tiling flag checked next, so a
    // reader that mixed up the two keys would fail here.
    EXPECT_FALSE(main->isUsedAsOriginalImage());
    EXPECT_TRUE(main->isResizedByTiling());
    EXPECT_TRUE(main->capInsets()->isEqual(*QBEdgeInsets::insetsWithTop(1, 2, 3, 4)));

    // Shared objects come back as one object.
    ASSERT_EQ(main->symbols().size(), 1u);
    // Pointer equality, not equal content: the canvas listed as a symbol must be the very canvas
    // on the desk. A copy would have the same name but would no longer follow changes made to the
    // desk's canvas.
    EXPECT_EQ(main->symbols()[0], badge);
    ASSERT_TRUE(back->colors() && back->colors()->size() == 1);
    ASSERT_EQ(main->externalItems().size(), 1u);
    // The desks come before the colours in the archive, so the brand item is first met as an
    // external item of `main`, and the colour list then has to refer back to it.
    EXPECT_EQ(main->externalItems()[0], back->colors()->front());
    const auto color = back->colors()->front()->value().objectAs<QBColor>();
    ASSERT_TRUE(color);
    EXPECT_TRUE(color->isEqual(*QBColor::colorWithRed(0, 0.2, 1, 1)));

    ASSERT_TRUE(back->shadows() && back->shadows()->size() == 1);
    const auto shadow = back->shadows()->front()->value().objectAs<QBShadow>();
    ASSERT_TRUE(shadow);
    EXPECT_EQ(shadow->alpha(), 0.5);
    EXPECT_EQ(shadow->radius(), 3.0);
    EXPECT_TRUE(shadow->offset()->isEqual(*QBPoint::pointWithX(0, -2)));
    // Sample never touches the gradients, so they are written as an empty list and must come back
    // present and empty, not absent.
    EXPECT_TRUE(back->gradients() && back->gradients()->empty());
}

// Missing keys and values of another kind read as the setter makes them from
// none; a document's missing collection is none, an empty one empty.
TEST(QBDocument, MissingKeysAndValuesOfTheWrongKind)
{
    // Builds a document, a desk and a canvas out of raw objects and returns the canvas as the real
    // reader sees it. Only the canvas keys vary from call to call. The document gets an empty
    // colour list and no shadows key at all, so every call also checks that empty and absent stay
    // apart.
    auto canvasFrom = [](std::function<void(platform::KeyedArchiver&)> write) {
        auto raw = std::make_shared<RawObject>();
        raw->info = &QBCanvas::staticClassInfo();
        raw->write = std::move(write);
        auto document = std::make_shared<RawObject>();
        document->info = &QBDocument::staticClassInfo();
        // `raw` is captured by value, so the shared pointer keeps the canvas alive until the
        // archiver runs these nested writers, which happens only inside archiveUnderQuillbox.
        document->write = [raw](platform::KeyedArchiver& coder) {
            auto desk = std::make_shared<RawObject>();
            desk->info = &QBDesk::staticClassInfo();
            desk->write = [raw](platform::KeyedArchiver& c) {
                c.encodeArray({Value(platform::ObjectPtr(raw))}, QStringLiteral("canvases"));
            };
            coder.encodeArray({Value(platform::ObjectPtr(desk))}, QStringLiteral("desks"));
            coder.encodeArray({}, QStringLiteral("colors"));
        };
        QBDocumentPtr back = unarchiveQuillboxFromData(archiveUnderQuillbox(document));
        // ASSERT_TRUE contains a plain `return;` and so does not compile in a lambda that returns
        // a value. The failure is recorded here, a null canvas is returned, and each caller
        // asserts on it before using it.
        EXPECT_TRUE(back);
        if (!back)
            return QBCanvasPtr();
        EXPECT_TRUE(back->colors() && back->colors()->empty());
        EXPECT_FALSE(back->shadows());
        EXPECT_TRUE(back->fileName().isNull());
        return back->desks()->front()->canvases().front();
    };

    // A canvas with no keys at all. Its background is the clear colour and not null as in a newly
    // created canvas, because the reader hands the missing value to the setter.
    QBCanvasPtr blank = canvasFrom([](platform::KeyedArchiver&) {});
    ASSERT_TRUE(blank);
    EXPECT_TRUE(blank->arguments().empty());
    ASSERT_TRUE(blank->backgroundColor());
    EXPECT_TRUE(blank->backgroundColor()->isEqual(*QBColor::clear()));
    EXPECT_FALSE(blank->bytecode());
    EXPECT_TRUE(blank->size()->isZero());
    EXPECT_FALSE(blank->isVerticalAxisDownwards());
    EXPECT_TRUE(blank->name().isNull());

    // Each key holds a readable value of a kind that its field cannot take: a text for a colour, a
    // size, a flag and a list, a number for a name, a colour object for the bytecode. The canvas
    // itself must still be read, with each such field as if its key were missing. The text "yes"
    // is not taken as true.
    QBCanvasPtr wrong = canvasFrom([](platform::KeyedArchiver& coder) {
        coder.encodeObject(Value(QStringLiteral("red")), QStringLiteral("backgroundColor"));
        coder.encodeObject(Value(QStringLiteral("big")), QStringLiteral("size"));
        coder.encodeObject(Value(7.0), QStringLiteral("name"));
        coder.encodeObject(Value(QStringLiteral("yes")), QStringLiteral("isVerticalAxisDownwards"));
        coder.encodeObject(Value(platform::ObjectPtr(QBColor::white())), QStringLiteral("bytecode"));
        // Lists are filtered element by element: the text "x" is dropped and the item is kept, so
        // one argument remains. The symbols key below is not a list at all and gives an empty one.
        coder.encodeArray({Value(QStringLiteral("x")), Value(platform::ObjectPtr(QBItem::itemWithName(
                                                             QStringLiteral("Kept"), Value(1.0))))},
                          QStringLiteral("arguments"));
        coder.encodeObject(Value(QStringLiteral("none")), QStringLiteral("symbols"));
    });
    ASSERT_TRUE(wrong);
    ASSERT_TRUE(wrong->backgroundColor());
    EXPECT_TRUE(wrong->backgroundColor()->isEqual(*QBColor::clear()));
    EXPECT_TRUE(wrong->size()->isZero());
    EXPECT_TRUE(wrong->name().isNull());
    EXPECT_FALSE(wrong->isVerticalAxisDownwards());
    EXPECT_FALSE(wrong->bytecode());
    ASSERT_EQ(wrong->arguments().size(), 1u);
    EXPECT_EQ(wrong->arguments()[0]->name(), QStringLiteral("Kept"));
    EXPECT_TRUE(wrong->symbols().empty());

    // An item's value is a number, a text or a value class: a structure there
    // (which could even hold the item itself) reads as none.
    QBCanvasPtr structural = canvasFrom([](platform::KeyedArchiver& coder) {
        auto item = std::make_shared<RawObject>();
        item->info = &QBItem::staticClassInfo();
        item->write = [](platform::KeyedArchiver& c) {
            c.encodeObject(Value(QStringLiteral("Loop")), QStringLiteral("name"));
            // A desk is a portable class but not a value class, so the item survives with a null
            // value. The colour under `min` is a value class and is kept, which shows that the
            // check rejects structures only and not objects in general.
            c.encodeObject(QBObject::create<QBDesk>(), QStringLiteral("value"));
            c.encodeObject(QBColor::white(), QStringLiteral("min"));
        };
        coder.encodeArray({Value(platform::ObjectPtr(item))}, QStringLiteral("arguments"));
    });
    ASSERT_TRUE(structural);
    ASSERT_EQ(structural->arguments().size(), 1u);
    EXPECT_TRUE(structural->arguments()[0]->value().isNull());
    EXPECT_TRUE(structural->arguments()[0]->min().objectAs<QBColor>());

    // Any number 1 is YES; other numbers are read as numbers.
    QBCanvasPtr numbers = canvasFrom([](platform::KeyedArchiver& coder) {
        // The same flag value in three forms, integer, real and boolean, plus an integer 0 for
        // false. Integers matter most, since saved archives store booleans as 0 and 1.
        coder.encodeObject(Value(qint64(1)), QStringLiteral("isVerticalAxisDownwards"));
        coder.encodeObject(Value(1.0), QStringLiteral("isResizedByTiling"));
        coder.encodeObject(Value(true), QStringLiteral("isUsedAsTintedImage"));
        coder.encodeObject(Value(qint64(0)), QStringLiteral("isUsedAsOriginalImage"));
    });
    ASSERT_TRUE(numbers);
    EXPECT_TRUE(numbers->isVerticalAxisDownwards());
    EXPECT_TRUE(numbers->isResizedByTiling());
    EXPECT_TRUE(numbers->isUsedAsTintedImage());
    EXPECT_FALSE(numbers->isUsedAsOriginalImage());
}

TEST(QBDocument, ReaderRefusesWhatIsNoPortableDocument)
{
    auto desk = QBObject::create<QBDesk>();
    platform::KeyedArchiver other;
    // A complete archive of a real document, wrong only in its key, so the reader must not search
    // for a document elsewhere in the archive.
    other.encodeObject(QBObject::create<QBDocument>(), QStringLiteral("elsewhere"));
    const QByteArray good = archiveUnderQuillbox(QBObject::create<QBDocument>());
    struct Case {
        const char* what;
        QByteArray data;
    };
    // The second case starts with the genuine binary property list signature, so checking the
    // first bytes is not enough to refuse it. The last one loses 20 bytes, which cuts into the
    // 32-byte trailer that says where the object table is.
    const Case cases[] = {
        {"empty data", QByteArray()},
        {"not an archive", QByteArray("bplist00 but not really")},
        {"another class under the key", archiveUnderQuillbox(desk)},
        {"nothing under the key", other.finishEncoding()},
        {"truncated archive", good.left(good.size() - 20)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_FALSE(unarchiveQuillboxFromData(c.data));
    }
    // The counterpart to the cases above: the same empty document, undamaged and under the right
    // key, is accepted, so the refusals do not come from its being empty.
    EXPECT_TRUE(unarchiveQuillboxFromData(good));
}

// Python's plistlib reads the archive: every portable object under its own
// class name, the keys in the order of the format, booleans as the integers
// 0 and 1, a shared item stored once.
TEST(QBDocument, ArchiveReadsBackThroughPlistlib)
{
    DL_REQUIRE_PROGRAM("/usr/bin/python3");
    Sample s;
    const QByteArray archive = archiveUnderQuillbox(s.document);
    // Keyed archives keep all objects in one `$objects` list and link them by UID, which deref()
    // follows. For each QB class the script prints the keys of the first instance in stored order.
    // It prints the type name of the flags as well, because a real plist boolean would load as
    // `bool` and not as `int`. Counting the items named Brand Blue shows whether the shared item
    // was stored twice.
    const QByteArray script = R"(
import plistlib, sys
p = plistlib.loads(sys.stdin.buffer.read())
objs = p['$objects']
def deref(v):
    return objs[v.data] if isinstance(v, plistlib.UID) else v
seen = {}
for o in objs:
    if isinstance(o, dict) and '$class' in o:
        name = deref(o['$class'])['$classname']
        if name.startswith('QB') and name not in seen:
            seen[name] = [k for k in o if k != '$class']
for name in sorted(seen):
    print(name, ','.join(seen[name]))
doc = deref(p['$top']['quillbox'])
canvas = [o for o in objs if isinstance(o, dict) and '$class' in o and deref(o['$class'])['$classname'] == 'QBCanvas'][1]
for key in ('isVerticalAxisDownwards', 'isUsedAsOriginalImage'):
    v = deref(canvas[key])
    print(key, type(v).__name__, v)
print('version', type(deref(doc['documentVersion'])).__name__, deref(doc['documentVersion']))
print('brand items', sum(1 for o in objs if isinstance(o, dict) and o.get('name') is not None and deref(o['name']) == 'Brand Blue'))
)";
    QByteArray out;
    // The archive goes to the script on standard input. A Python exception gives a non-zero exit
    // status and stops the test here, before half an output is compared.
    ASSERT_EQ(testsupport::runProgram(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), QString::fromUtf8(script)},
                                      &out, archive),
              0);
    const QList<QByteArray> lines = out.trimmed().split('\n');
    // The class lines are sorted by name, but the keys within a line are in archive order, so
    // moving a key in an encoder fails this test. Unset fields such as authorName are listed too:
    // their keys are written even when there is no value. QBGradient does not appear, since Sample
    // holds no gradient.
    const QList<QByteArray> expected{
        "QBCanvas name,size,origin,isVerticalAxisDownwards,bytecode,rootFrame,arguments,externalItems,symbols,"
        "backgroundColor,shouldDrawBackgroundImage,backgroundImage,backgroundImageOffset,isUsedAsOriginalImage,"
        "isUsedAsTintedImage,isResizedByTiling,capInsets",
        "QBColor red,green,blue,alpha",
        "QBDesk name,canvases",
        "QBDocument UUID,fileName,documentVersion,appName,appVersion,looksmithName,projectName,authorName,companyName,"
        "desks,colors,gradients,shadows,images",
        "QBEdgeInsets top,left,right,bottom",
        "QBImage size,dataByScale",
        "QBItem name,value,type,min,max",
        "QBPoint x,y",
        "QBRect origin,size",
        "QBShadow baseColor,offset,alpha,radius",
        "QBSize width,height",
        "QBXBytecode data",
        "isVerticalAxisDownwards int 1",
        "isUsedAsOriginalImage int 0",
        "version int 32000",
        "brand items 1",
    };
    EXPECT_EQ(lines, expected);
}

// Damaged archives (flipped bytes, cuts, splices) read as none or as a
// document, never past their data; their descriptions walk what was read.
TEST(QBDocument, DamagedArchivesReadSafely)
{
    Sample s;
    const QByteArray archive = archiveUnderQuillbox(s.document);
    // The fixed seed makes each run damage the same bytes, so a failure can be repeated.
    QRandomGenerator random(0xD0C);
    int read = 0;
    // The remainder by 3 cycles through the kinds of damage, which gives 500 rounds of each.
    for (int i = 0; i < 1500; ++i) {
        QByteArray damaged = archive;
        switch (i % 3) {
        case 0:
            // bounded(4) yields 0 to 3, so one to four bytes are overwritten. The new byte may
            // happen to equal the old one, and such a round can leave the archive unchanged.
            for (quint32 n = 1 + random.bounded(4); n > 0; --n)
                damaged[random.bounded(int(damaged.size()))] = char(random.bounded(256));
            break;
        // The new length is at most size - 1, so at least one byte is lost, and it can be 0.
        case 1: damaged.truncate(random.bounded(int(damaged.size()))); break;
        default: {
            const int at = random.bounded(int(damaged.size()));
            // Inserts up to 16 bytes of the undamaged archive. The bytes remain plausible, but
            // everything behind them moves, so stored offsets no longer point to the right places.
            damaged.insert(at, archive.mid(random.bounded(int(archive.size())), 1 + random.bounded(16)));
            break;
        }
        }
        if (QBDocumentPtr document = unarchiveQuillboxFromData(damaged)) {
            ++read;
            EXPECT_FALSE(document->description().isEmpty());
        }
    }
    // Without this the test could pass with every archive refused, and description() would never
    // have been run on a damaged document.
    EXPECT_GT(read, 0);
}
