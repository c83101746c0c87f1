// The document's live-preview payload: basic facts, structure, canvases,
// library items and bitmaps, full and after a change; the colour, gradient
// and shadow forms and their decoders; and the whole payload read by the
// independent peer (flick_peer.py), which checks every key's kind.
#include "FlickPeerSupport.h"

#include "Flickstage/FlickSerialization.h"
#include "app/AppTestSupport.h"
#include "model/graphics/DLGroup.h"
#include "model/graphics/DLRectangularGraphic.h"
#include "model/library/DLColor.h"
#include "model/library/DLGradient.h"
#include "model/library/DLImage.h"
#include "model/library/DLImageResource.h"
#include "model/library/DLLibrary.h"
#include "model/library/DLNullItem.h"
#include "model/library/DLShadow.h"
#include "model/library/DLVariable.h"
#include "platform/ArchivedValues.h"
#include "platform/Bitmap.h"
#include "platform/NumberFormat.h"
#include "Quillbox/QBX/QBXBytecode.h"
#include "support/TestSupport.h"

#include <QUrl>

#include <gtest/gtest.h>

using platform::Value;
using platform::ValueArray;
using platform::ValueDictionary;

namespace {

// Payload dictionaries are keyed by Value, not by C strings, so lookups in these tests go through
// this wrapper; the literal is read as Latin-1.
Value pk(const char* key)
{
    return Value(QString::fromLatin1(key));
}

// Steps one level down and can be nested: the outer call on "library" around the inner one on
// "structure" reaches structure.library. It does not assert the kind of the entry, so a test that
// cares about the kind reads type() itself.
ValueDictionary dictionaryAt(const ValueDictionary& d, const char* key)
{
    return d.value(pk(key)).toDictionary();
}

// Keeps the order and any duplicates of the array, one string per element.
QStringList stringsOf(const Value& array)
{
    QStringList out;
    for (const Value& v : array.toArray())
        out.append(v.toString());
    return out;
}

// Lists the keys in the order entries() gives them. Comparing the result with a literal list
// therefore checks that no key is missing, that no extra one is present, and the order too.
QStringList keysOf(const ValueDictionary& d)
{
    QStringList out;
    for (const auto& entry : d.entries())
        out.append(entry.first.toString());
    return out;
}

// Makes a square that measures 4 points at every scale: 4 pixels at 1, 6 at 1.5, 12 at 3. The cast
// truncates, so a scale should be chosen for which four times its value is whole, as it is for
// those used below.
std::shared_ptr<DLImageResource> payloadResource(double scale)
{
    const int side = int(4 * scale);
    platform::Bitmap bitmap(side, side, true);
    bitmap.fill(0xFF336699u);
    return DLImageResource::imageWithImage(platform::Image::imageWithBitmap(bitmap, scale), scale);
}

// Gives each test a fresh document with its front desk and that desk's front canvas. The helpers
// add to this same document, so a test sees the fixture's canvas beside its own.
class DocumentPayloadTest : public DocumentTest {
protected:
    void SetUp() override
    {
        // The base fixture has to be set up before newDocument() is called.
        DocumentTest::SetUp();
        document = newDocument();
        desk = document->desks().front();
        first = desk->canvases().front();
        // A fixed identifier makes the payload's canvas keys predictable, since canvases are keyed
        // by it.
        first->setIdentifier(QStringLiteral("first"));
    }

    // Does not check that the identifier is free. CanvasEntriesAndBackgrounds relies on this to
    // put a second canvas named "first" on the desk.
    std::shared_ptr<DLCanvas> addCanvas(const QString& identifier)
    {
        auto canvas = DLCanvas::canvasWithDesk(desk);
        canvas->setIdentifier(identifier);
        desk->addCanvas(canvas);
        return canvas;
    }

    // An empty scale list is allowed and gives a library image without any resource, which is the
    // "empty" case of the bitmap test.
    std::shared_ptr<DLImage> addImage(const QString& name, std::initializer_list<double> scales)
    {
        auto image = document->library()->addImageWithName(name);
        DLImage::Resources resources;
        for (double s : scales)
            resources.push_back(payloadResource(s));
        image->setImageResources(resources);
        return image;
    }

    // The record of one change made by `body`.
    DLDocumentChangesPtr changeBy(const std::function<void()>& body)
    {
        // The recorder has to exist before the bracket opens and outlive it, so that it is
        // listening when the change is reported.
        ChangeRecorder recorder(document);
        {
            // The inner block closes the bracket before the recorder is read; reading it inside
            // the block would come before the change is complete.
            DLChangeBracket bracket(document);
            body();
        }
        // One record is expected even when the body does nothing, as in the "nothing" case below.
        // This is EXPECT rather than ASSERT because a fatal assertion cannot be used in a function
        // that returns a value.
        EXPECT_EQ(recorder.count(), 1);
        return recorder.last();
    }

    std::shared_ptr<DLDocument> document;
    std::shared_ptr<DLDesk> desk;
    std::shared_ptr<DLCanvas> first;
};

} // namespace

TEST_F(DocumentPayloadTest, BasicFactsWithTheirStandInsForMissingValues)
{
    document->setProjectName(QStringLiteral("Tour"));
    ValueDictionary payload = document->flickstageDictionary();
    EXPECT_EQ(payload.value(pk("messageType")).toString(), QStringLiteral("update"));
    // The type is checked apart from the text: a document without a file must send an empty String
    // value, and a null object in its place would fail here.
    EXPECT_EQ(payload.value(pk("fileName")).type(), Value::Type::String);
    EXPECT_EQ(payload.value(pk("fileName")).toString(), QString());
    EXPECT_EQ(payload.value(pk("projectName")).toString(), QStringLiteral("Tour"));
    EXPECT_EQ(payload.value(pk("authorName")).type(), Value::Type::String);
    const auto uuid = payload.value(pk("UUID")).objectAs<platform::UUIDObject>();
    // Fatal, because the next line dereferences the object.
    ASSERT_TRUE(uuid);
    EXPECT_EQ(uuid->uuid(), document->UUID());

    // Only a selection of exactly one canvas has an identifier to send; none and several both give
    // the null object.
    struct Case {
        const char* name;
        int selected;  // how many canvases of two are selected
        Value expected;
    };
    auto second = addCanvas(QStringLiteral("second"));
    const Case cases[] = {
        {"one", 1, Value(QStringLiteral("second"))},
        {"two", 2, platform::NullObject::value()},
        {"none", 0, platform::NullObject::value()},
    };
    for (const Case& c : cases) {
        DLDesk::CanvasSet selection;
        // The count builds up the set: 0 leaves it empty, 1 gives {second}, 2 gives {second,
        // first}. Choosing the added canvas for the single case shows that the answer follows the
        // selection and is not simply the front canvas.
        if (c.selected >= 1)
            selection.insert(second);
        if (c.selected == 2)
            selection.insert(first);
        desk->setSelectedCanvases(selection);
        // The payload is built anew for each case because it reflects the selection at the moment
        // of the call.
        const Value selected = document->flickstageDictionary().value(pk("selectedCanvasIdentifier"));
        // Both sides go through describe(), so one comparison serves the string and the null
        // object alike.
        EXPECT_EQ(flicktest::describe(selected), flicktest::describe(c.expected)) << c.name;
    }

    // Only the last path component is expected, with its extension and with the space left
    // unescaped.
    document->setFileURL(QUrl::fromLocalFile(QStringLiteral("/tmp/Tour Guide.drawlume")));
    EXPECT_EQ(document->flickstageDictionary().value(pk("fileName")).toString(), QStringLiteral("Tour Guide.drawlume"));
}

// The table fixes the rules. Colours, gradients and shadows are left out at usage 0, travel as
// items from usage 1, and are listed in the structure as well at usage 4. Images travel and are
// listed even at usage 0, and variables do neither at any usage tried here.
TEST_F(DocumentPayloadTest, LibraryItemsByKindAndUsage)
{
    DLLibrary& library = *document->library();
    struct Case {
        std::shared_ptr<DLLibraryItem> item;
        qint64 usage;
        bool inStructure;
        bool inItems;
    };
    auto color = [&](const char* name) {
        return library.addColorWithName(QString::fromLatin1(name), platform::Color::colorWithRed(1, 0.5, 0));
    };
    auto c0 = color("Local"), c1 = color("Parameter"), c4 = color("Global");
    // Later assertions pick rows by position (5 is the shadow, 6 and 7 the pictures, 8 the first
    // variable), so inserting or reordering rows means changing those indexes too.
    const Case cases[] = {
        {c0, 0, false, false},
        {c1, 1, false, true},
        {c4, 4, true, true},
        {library.addGradientWithName(QStringLiteral("Ramp"), c4, c4), 4, true, true},
        {library.addGradientWithName(QStringLiteral("Local Ramp"), c4, c4), 0, false, false},
        {library.addShadowWithName(QStringLiteral("Drop"), c4, 1, -2, 1, 1), 1, false, true},
        {addImage(QStringLiteral("LocalPicture"), {1}), 0, true, true},
        {addImage(QStringLiteral("GlobalPicture"), {1}), 4, true, true},
        {library.addVariableWithName(QStringLiteral("width"), 0), 1, false, false},
        {library.addVariableWithName(QStringLiteral("title"), 4), 4, false, false},
    };
    // Usages are written only after every item exists, so the table's values are the last ones set
    // before the payload is built.
    for (const Case& c : cases)
        c.item->setUsage(c.usage);

    const ValueDictionary payload = document->flickstageDictionary();
    const ValueDictionary structure = dictionaryAt(dictionaryAt(payload, "structure"), "library");
    // Gathers the identifiers of the four kinds into one list, so that a single contains() answers
    // for an item of any kind.
    QStringList listed;
    for (const char* key : {"colors", "gradients", "shadows", "images"})
        listed += stringsOf(structure.value(pk(key)));
    const ValueDictionary items = dictionaryAt(payload, "looksmithLibraryItems");
    for (const Case& c : cases) {
        const QString id = c.item->identifier();
        EXPECT_EQ(listed.contains(id), c.inStructure) << id.toStdString();
        EXPECT_EQ(items.contains(Value(id)), c.inItems) << id.toStdString();
    }
    EXPECT_FALSE(items.contains(Value(library.nullItem()->identifier())));
    // The six are Parameter, Global, Ramp, Drop and the two pictures. The exact count also catches
    // an item that is not in the table, such as one the library brings along itself.
    EXPECT_EQ(items.count(), 6);

    const ValueDictionary local = items.value(Value(cases[6].item->identifier())).toDictionary();
    EXPECT_EQ(local.value(pk("type")).toString(), QStringLiteral("image"));
    // The flag travels as an integer and not as a Bool, so its kind is pinned before its value: 1
    // for the picture of usage 0, 0 for the one of usage 4.
    EXPECT_EQ(local.value(pk("isLocal")).type(), Value::Type::Integer);
    EXPECT_EQ(local.value(pk("isLocal")).toInteger(), 1);
    EXPECT_EQ(items.value(Value(cases[7].item->identifier())).toDictionary().value(pk("isLocal")).toInteger(), 0);

    // A colour item: the base keys, then sRGB reals (1.0 stays a real).
    const ValueDictionary colorItem = items.value(Value(c4->identifier())).toDictionary();
    EXPECT_EQ(colorItem.value(pk("name")).toString(), c4->name());
    EXPECT_EQ(colorItem.value(pk("type")).toString(), QStringLiteral("color"));
    EXPECT_EQ(colorItem.value(pk("red")).type(), Value::Type::Real);
    EXPECT_DOUBLE_EQ(colorItem.value(pk("red")).toDouble(), 1.0);
    EXPECT_DOUBLE_EQ(colorItem.value(pk("green")).toDouble(), 0.5);
    const ValueDictionary shadowItem = items.value(Value(cases[5].item->identifier())).toDictionary();
    // The offset keeps its Size kind instead of being split into two numbers.
    EXPECT_EQ(shadowItem.value(pk("offset")).type(), Value::Type::Size);
    EXPECT_EQ(shadowItem.value(pk("blurRadius")).type(), Value::Type::Real);

    // A variable's own form, although it never travels among the items.
    const ValueDictionary variable = cases[8].item->flickstageDictionary();
    EXPECT_EQ(variable.value(pk("type")).toString(), QStringLiteral("variable"));
    EXPECT_EQ(variable.value(pk("valueType")).type(), Value::Type::Integer);
    EXPECT_EQ(variable.value(pk("valueType")).toInteger(), cases[8].item->type());
}

// A bitmap's key is the image identifier, "@", the scale and "x", with whole scales written
// without decimals. The scale named is the one found, not the one asked for: asking 2 of {1, 3}
// gives "@1x", and asking 3 of {1, 2} gives "@2x".
TEST_F(DocumentPayloadTest, BitmapKeysNameTheScaleActuallySent)
{
    struct Case {
        const char* name;
        std::initializer_list<double> scales;
        double asked;
        const char* expectedSuffix;  // after the identifier; nullptr: no bitmap
    };
    const Case cases[] = {
        {"logo", {1, 3}, 2, "@1x"},
        {"exact", {1, 2, 3}, 2, "@2x"},
        {"half", {1.5}, 1.5, "@1.5x"},
        {"three", {1, 2}, 3, "@2x"},
        {"scaleless", {1, 3}, 0, nullptr},
        {"empty", {}, 2, nullptr},
    };
    for (const Case& c : cases) {
        auto image = addImage(QString::fromLatin1(c.name), c.scales);
        const ValueDictionary bitmaps =
            DLDocument::partialFlickstageDictionaryForBitmapsOfScale(c.asked, {image}, {}).value(pk("bitmaps"))
                .toDictionary();
        // Asks the image itself which scale it would choose, so the bytes can be compared with
        // that very resource.
        const double chosen = image->scaleOfBestAvailableImageWithScale(c.asked);
        if (!c.expectedSuffix) {
            // Without an exact bitmap for the chosen scale nothing is sent.
            EXPECT_EQ(bitmaps.count(), image->imageResourceWithScale(chosen) ? 1 : 0) << c.name;
            continue;
        }
        const QString key = image->identifier() + QString::fromLatin1(c.expectedSuffix);
        // The whole key list is compared, so a second bitmap of the same image would fail as well.
        ASSERT_EQ(keysOf(bitmaps), QStringList{key}) << c.name;
        EXPECT_EQ(bitmaps.value(Value(key)).toData(), image->imageResourceWithScale(chosen)->data()) << c.name;
    }
}

TEST_F(DocumentPayloadTest, CanvasEntriesAndBackgrounds)
{
    first->setIsFlipped(true);
    first->setBackgroundColor(platform::Color::colorWithRed(0, 0, 1));
    first->setBackgroundOffsetX(3);
    first->setBackgroundOffsetY(-4);
    // One bitmap serves both canvases, which leaves the use flag as the only reason why one
    // background is sent and the other is not.
    platform::Bitmap bitmap(2, 2, true);
    bitmap.fill(0xFFFF0000u);
    first->setBackgroundImage(platform::Image::imageWithBitmap(bitmap));
    first->setUseBackgroundImage(true);
    auto plain = addCanvas(QStringLiteral("plain"));
    // An image that is not used gives neither "hasImage" nor a bitmap.
    plain->setBackgroundImage(platform::Image::imageWithBitmap(bitmap));
    plain->setUseBackgroundImage(false);
    // Repeats the fixture's identifier on purpose. The size set next tells this canvas apart from
    // the earlier one.
    auto later = addCanvas(QStringLiteral("first"));
    later->setSize(platform::Size{31, 17});

    const ValueDictionary payload = document->flickstageDictionary();
    // Three canvases are on the desk but two keys are expected in each dictionary, because equal
    // identifiers share one entry.
    for (const char* key : {"canvasBytecodes", "canvasFlipStatuses", "canvasParameters", "canvasSizes",
                            "canvasBackgrounds", "canvasOrigins"})
        EXPECT_EQ(keysOf(dictionaryAt(payload, key)), (QStringList{QStringLiteral("first"), QStringLiteral("plain")}))
            << key;
    // The later canvas of an equal identifier wins.
    EXPECT_EQ(dictionaryAt(payload, "canvasSizes").value(pk("first")).toSize(), (platform::Size{31, 17}));
    // The fixture's canvas was flipped above, so false here shows that the later canvas replaced
    // this entry as well as the size.
    EXPECT_FALSE(dictionaryAt(payload, "canvasFlipStatuses").value(pk("first")).toBool());
    EXPECT_EQ(dictionaryAt(payload, "canvasFlipStatuses").value(pk("plain")).type(), Value::Type::Bool);
    EXPECT_TRUE(dictionaryAt(payload, "canvasBytecodes").value(pk("plain")).objectAs<QBXBytecode>());
    EXPECT_EQ(dictionaryAt(payload, "canvasOrigins").value(pk("plain")).type(), Value::Type::Point);

    // Asks for the fixture's canvas alone, since in the full payload its background is hidden
    // behind that of the later canvas with the same identifier.
    const ValueDictionary ownBackground =
        DLDocument::partialFlickstageDictionaryForCanvases({first}).value(pk("canvasBackgrounds")).toDictionary()
            .value(pk("first")).toDictionary();
    EXPECT_EQ(ownBackground.value(pk("type")).toString(), QStringLiteral("color"));
    EXPECT_DOUBLE_EQ(ownBackground.value(pk("blue")).toDouble(), 1.0);
    EXPECT_EQ(ownBackground.value(pk("offset")).toPoint(), (platform::Point{3, -4}));
    EXPECT_EQ(ownBackground.value(pk("hasImage")).type(), Value::Type::Integer);
    EXPECT_EQ(ownBackground.value(pk("hasImage")).toInteger(), 1);
    EXPECT_EQ(dictionaryAt(payload, "canvasBackgrounds").value(pk("plain")).toDictionary().value(pk("hasImage"))
                  .toInteger(),
              0);

    const ValueDictionary bitmaps = DLDocument::partialFlickstageDictionaryForBitmapsOfScale(2, {}, {first, plain})
                                        .value(pk("bitmaps"))
                                        .toDictionary();
    // A canvas bitmap is keyed by the bare identifier, without the scale suffix that images get.
    // The canvas "plain" is absent although it has an image, because its use flag is off.
    ASSERT_EQ(keysOf(bitmaps), QStringList{QStringLiteral("first")});
    // Checks the start of the PNG signature. The hex escape ends after 89 because P is not a
    // hexadecimal digit.
    EXPECT_TRUE(bitmaps.value(pk("first")).toData().startsWith("\x89PNG"));
}

// The cases run one after another on the same document, so each starts from what the previous ones
// left. Changing an image sends that image's bitmap, changing a drawing sends a payload without
// bitmaps, and a change that does not concern the preview gives no payload at all.
TEST_F(DocumentPayloadTest, ChangesDecideWhetherAndWhichBitmapsTravel)
{
    auto image = addImage(QStringLiteral("logo"), {1, 2});
    // This image is never changed, so its bitmap must stay out of each partial payload; it counts
    // again in the full one at the end.
    addImage(QStringLiteral("other"), {1});

    struct Case {
        const char* name;
        std::function<void()> change;
        bool builds;
        bool sendsLogo;
    };
    const Case cases[] = {
        {"rename image", [&] { image->setName(QStringLiteral("brand")); }, true, true},
        {"edit drawing",
         [&] {
             auto graphic = std::make_shared<DLRectangularGraphic>();
             graphic->setCanvas(first);
             graphic->setWidth(10);
             graphic->setHeight(5);
             first->rootGroup()->addGraphic(graphic);
         },
         true,
         false},
        {"nothing", [] {}, false, false},
        {"inspector only", [&] { document->setVisibleInspectorBoxes({QStringLiteral("box")}); }, false, false},
    };
    for (const Case& c : cases) {
        const DLDocumentChangesPtr record = changeBy(c.change);
        ASSERT_TRUE(record) << c.name;
        // The predicate and the optional payload are checked against the same expectation, so the
        // two cannot drift apart.
        EXPECT_EQ(DLDocument::shouldBuildFlickstageDictionaryForChanges(record.get()), c.builds) << c.name;
        const std::optional<ValueDictionary> payload = document->flickstageDictionaryForChanges(record.get(), 2);
        ASSERT_EQ(payload.has_value(), c.builds) << c.name;
        if (!payload)
            continue;
        // The image has an exact bitmap for the asked scale of 2, hence the suffix. The identifier
        // is read after the change, so the test does not depend on whether renaming affects it.
        const QStringList expected =
            c.sendsLogo ? QStringList{image->identifier() + QStringLiteral("@2x")} : QStringList();
        EXPECT_EQ(keysOf(dictionaryAt(*payload, "bitmaps")), expected) << c.name;
        // Everything else travels whole.
        EXPECT_EQ(dictionaryAt(*payload, "looksmithLibraryItems").count(), 2) << c.name;
        EXPECT_TRUE(dictionaryAt(*payload, "canvasBytecodes").contains(pk("first"))) << c.name;
    }

    // An empty record concerns nothing; no record means the full payload.
    const auto empty = DLDocumentChanges::documentChanges();
    EXPECT_FALSE(document->flickstageDictionaryForChanges(empty.get(), 2));
    // At scale 1 both images have an exact bitmap, which makes two; no canvas here uses a
    // background image that would add a third.
    EXPECT_EQ(dictionaryAt(*document->flickstageDictionaryForChanges(nullptr, 1), "bitmaps").count(), 2);
}

TEST_F(DocumentPayloadTest, ReadingADocumentBackIsRefused)
{
    // Must be in place before the call whose message it collects.
    testsupport::LogCapture log;
    EXPECT_FALSE(DLDocument::createFromFlickstageDictionary(document->flickstageDictionary()));
    // Comparing the whole list demands exactly one logged line. The escape is the typographic
    // apostrophe, so a plain one in the message would fail.
    EXPECT_EQ(log.lines, QStringList{QStringLiteral("ASSERT FAILED: DLDocument doesn\u2019t support Flickstage deserialization")});
}

// These functions work on plain values and need no document, hence no fixture.
TEST(FlickSerialization, FormsAndDecoders)
{
    // A gradient without stops still carries both keys, each with an empty array, so a reader need
    // not handle their absence.
    const ValueDictionary noStops = FlickGradientDictionary(platform::Gradient());
    EXPECT_EQ(noStops.value(pk("type")).toString(), QStringLiteral("gradient"));
    EXPECT_EQ(noStops.value(pk("colors")).type(), Value::Type::Array);
    EXPECT_TRUE(noStops.value(pk("colors")).toArray().empty());
    EXPECT_EQ(noStops.value(pk("locations")).type(), Value::Type::Array);
    EXPECT_TRUE(noStops.value(pk("locations")).toArray().empty());

    // Grey and other spaces are converted to sRGB.
    const ValueDictionary grey = FlickColorDictionary(platform::Color::colorWithDeviceWhite(1, 0.25));
    EXPECT_DOUBLE_EQ(grey.value(pk("red")).toDouble(), 1.0);
    EXPECT_DOUBLE_EQ(grey.value(pk("alpha")).toDouble(), 0.25);

    const platform::Color red = platform::Color::colorWithRed(1, 0, 0, 0.5);
    // The components and locations (0, 0.5, 0.75, 1) are exact in binary, so the decoded values
    // can be compared for plain equality below.
    const platform::Gradient ramp({red, platform::Color::colorWithRed(0, 0, 1)}, {0, 0.75}, platform::ColorSpace::SRGB);
    const platform::Shadow shadow(red, platform::Size{2, -3}, 4);

    struct Case {
        const char* name;
        ValueDictionary dictionary;
        bool color, gradient, shadow;  // which decoders answer something
    };
    // Without its type the same dictionary is accepted by all three decoders. A decoder therefore
    // refuses only a type that names another kind, and does not judge by the other keys.
    ValueDictionary untyped = FlickColorDictionary(red);
    untyped.remove(pk("type"));
    const Case cases[] = {
        {"colour", FlickColorDictionary(red), true, false, false},
        {"untyped", untyped, true, true, true},
        {"gradient", FlickGradientDictionary(ramp), false, true, false},
        {"shadow", FlickShadowDictionary(shadow), false, false, true},
        {"numeric type", {{pk("type"), Value(3)}}, true, true, true},
    };
    // Every dictionary goes to all three decoders, so each row also shows which of them must
    // refuse it.
    for (const Case& c : cases) {
        EXPECT_EQ(FlickColorFromDictionary(c.dictionary).has_value(), c.color) << c.name;
        EXPECT_EQ(FlickGradientFromDictionary(c.dictionary).has_value(), c.gradient) << c.name;
        EXPECT_EQ(FlickShadowFromDictionary(c.dictionary).has_value(), c.shadow) << c.name;
    }

    EXPECT_EQ(FlickColorFromDictionary(FlickColorDictionary(red)), red);
    EXPECT_EQ(FlickColorFromDictionary(untyped), red);
    // Tolerant reading, component by component: the text under "red" counts as 0, the integer 1
    // under "green" is accepted as 1, and the missing blue and alpha become 0. A missing alpha
    // thus gives a transparent colour, not an opaque one.
    const ValueDictionary partial{{pk("red"), Value(QStringLiteral("lots"))}, {pk("green"), Value(1)}};
    EXPECT_EQ(FlickColorFromDictionary(partial), platform::Color::colorWithRed(0, 1, 0, 0));

    const std::optional<platform::Gradient> decodedRamp = FlickGradientFromDictionary(FlickGradientDictionary(ramp));
    ASSERT_TRUE(decodedRamp);
    EXPECT_EQ(*decodedRamp, ramp);
    const std::optional<platform::Shadow> decodedShadow = FlickShadowFromDictionary(FlickShadowDictionary(shadow));
    ASSERT_TRUE(decodedShadow);
    EXPECT_EQ(*decodedShadow, shadow);
    // A shadow is decoded even when nothing in it is usable: the number under "color" gives no
    // colour, a Point is not taken for the Size wanted as offset and leaves {0, 0}, and the
    // missing blur radius becomes 0.
    const std::optional<platform::Shadow> bare =
        FlickShadowFromDictionary({{pk("color"), Value(1)}, {pk("offset"), Value(platform::Point{1, 1})}});
    ASSERT_TRUE(bare);
    EXPECT_FALSE(bare->shadowColor());
    EXPECT_EQ(bare->shadowOffset(), (platform::Size{0, 0}));
    EXPECT_EQ(bare->shadowBlurRadius(), 0);
}

TEST_F(DocumentPayloadTest, TheIndependentPeerReadsEveryKeyWithItsKind)
{
    FLICK_REQUIRE_PYTHON();
    DLLibrary& library = *document->library();
    // The document is filled with each library kind, an image in two scales and a used canvas
    // background, so that the peer meets every form of entry in one payload.
    auto global = library.addColorWithName(QStringLiteral("Brand"), platform::Color::colorWithRed(1, 1, 1));
    global->setUsage(4);
    library.addGradientWithName(QStringLiteral("Ramp"), global, global)->setUsage(4);
    library.addShadowWithName(QStringLiteral("Drop"), global, 1, 1, 2, 0.5)->setUsage(1);
    const QString logo = addImage(QStringLiteral("logo"), {1, 2})->identifier();
    library.addVariableWithName(QStringLiteral("width"), 0);
    platform::Bitmap bitmap(2, 2, true);
    bitmap.fill(0xFF00FF00u);
    first->setBackgroundImage(platform::Image::imageWithBitmap(bitmap));
    first->setUseBackgroundImage(true);
    addCanvas(QStringLiteral("second"));

    flicktest::Peer peer({QStringLiteral("check-payload")});
    // Port 0 would leave nothing to connect to, so the test stops here and shows the peer's own
    // errors.
    ASSERT_NE(peer.port(), 0) << peer.errors().toStdString();
    auto connection = FlickConnection::connectionWithEndpoint(peer.endpoint());
    connection->open();
    // A null record asks for the full payload with bitmaps at scale 2; value() throws if there
    // were none.
    connection->sendObject(Value(document->flickstageDictionaryForChanges(nullptr, 2).value()));
    QStringList lines;
    // Reading stops at "checked" or at an empty line. The second exit means the peer may have
    // given up early, which is why the last line is asserted below.
    for (QString line = peer.nextLine(); !line.isEmpty(); line = peer.nextLine()) {
        lines.append(line);
        if (line == QLatin1String("checked"))
            break;
    }
    connection->close();
    // Filtering keeps any line that contains "problem", so a failure shows the peer's complaints
    // themselves instead of a mere count.
    EXPECT_EQ(lines.filter(QStringLiteral("problem")), QStringList()) << peer.errors().toStdString();
    // One line names all the bitmaps received: the background of "first" and the logo at 2x. The
    // canvas "second" has no background image and must not appear in it.
    EXPECT_TRUE(lines.contains(QStringLiteral("bitmaps first,") + logo + QStringLiteral("@2x"))) << lines.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(lines.last(), QStringLiteral("checked")) << peer.errors().toStdString();
    // Comes after close(), so that the connection's threads have been told to finish and none is
    // left running into the next test.
    EXPECT_TRUE(flicktest::waitForThreadsToEnd());
}
