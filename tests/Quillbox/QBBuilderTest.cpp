// The portable document builder: one portable object per model object
// (shared between the paths that reach it), the style class's items and a
// canvas's external items by usage, image data by build mode and preferred
// scale, variables and frames as items, cap insets, a damaged document
// whose symbols cycle, and the saved document's archive as other programs
// read it.

#include "QBModelTestSupport.h"

#include "Quillbox/QBDocument.h"
#include "Quillbox/QBGradient.h"
#include "Quillbox/QBShadow.h"
#include "model/document/DLDocumentChanges.h"
#include "model/document/DLFileTypes.h"
#include "platform/Error.h"
#include "support/TestSupport.h"
#include "Quillbox/DLQuillboxBuilder.h"
#include "model/library/DLSymbolParameter.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <cmath>
#include <limits>

using platform::Color;
using platform::Rect;
using platform::Value;

namespace {

// The caller passes its builder in so that it can go on asking the same one; a builder hands back
// the objects it has already made, and the identity checks rest on that.
QBDocumentPtr qbbBuild(const std::shared_ptr<DLDocument>& document, DLQuillboxBuilder& builder)
{
    return builder.quillboxFromObjectAs<QBDocument>(document);
}

// The first canvas with the name, searching desk by desk, or null. desks() is optional and an
// absent one counts as no desks; the array value_or() returns lives until the outer loop ends.
QBCanvasPtr qbbCanvasNamed(const QBDocumentPtr& document, const QString& name)
{
    for (const auto& desk : document->desks().value_or(QBDeskArray()))
        for (const auto& canvas : desk->canvases())
            if (canvas->name() == name)
                return canvas;
    return nullptr;
}

QBItemPtr qbbItemNamed(const QBItemArray& items, const QString& name)
{
    for (const auto& item : items)
        if (item->name() == name)
            return item;
    return nullptr;
}

} // namespace

class QBBuilderTest : public QBModelTest {};

TEST_F(QBBuilderTest, AStyleClassColourIsOneObjectInTheDocumentAndInEveryCanvasUsingIt)
{
    // The usage decides here: the next test paints with a colour left at the default usage, and
    // that one stays out of the canvas's external items.
    auto shared = addColor(QStringLiteral("Brand"), Color::colorWithSRGBRed(0.2, 0.4, 0.6), DLLibraryItem::UsageStyleClass);
    auto other = addCanvas(QStringLiteral("Other"));
    addRect(canvas, Rect(0, 0, 10, 10), shared);
    addRect(other, Rect(0, 0, 10, 10), shared);

    auto builder = DLQuillboxBuilder::builderForFullDocument();
    const auto out = qbbBuild(document, *builder);
    ASSERT_TRUE(out);
    int listed = 0;
    QBItemPtr item;
    for (const auto& c : out->colors().value_or(QBItemArray()))
        if (c->name() == QStringLiteral("Brand")) {
            ++listed;
            item = c;
        }
    EXPECT_EQ(listed, 1);
    ASSERT_TRUE(item);
    EXPECT_EQ(item->type(), 228);
    const auto color = item->value().objectAs<QBColor>();
    ASSERT_TRUE(color);
    EXPECT_NEAR(color->blue(), 0.6, 1e-6);
    for (const QString& name : {QStringLiteral("Host"), QStringLiteral("Other")}) {
        SCOPED_TRACE(name.toStdString());
        const auto c = qbbCanvasNamed(out, name);
        ASSERT_TRUE(c);
        // Shared pointers compare by address, so an equal copy made for one of the canvases would
        // fail.
        EXPECT_EQ(qbbItemNamed(c->externalItems(), QStringLiteral("Brand")), item);
    }
}

TEST_F(QBBuilderTest, ExternalItemsAreStyleClassItemsAndLocalImagesOnly)
{
    auto local = addColor(QStringLiteral("Local"), Color::colorWithSRGBRed(1, 0, 0));
    auto image = addImage(QStringLiteral("Picture"), 4, {1});
    addRect(canvas, Rect(0, 0, 10, 10), local);
    addRect(canvas, Rect(20, 0, 10, 10), image);

    auto builder = DLQuillboxBuilder::builderForFullDocument();
    const auto host = qbbCanvasNamed(qbbBuild(document, *builder), QStringLiteral("Host"));
    ASSERT_TRUE(host);
    // Null means that the item was left out, although a rectangle on the canvas is painted with
    // it. The image, also added without a usage, is listed all the same.
    EXPECT_FALSE(qbbItemNamed(host->externalItems(), QStringLiteral("Local")));
    const auto picture = qbbItemNamed(host->externalItems(), QStringLiteral("Picture"));
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->type(), 231);
}

TEST_F(QBBuilderTest, PlaceholderMetadataIsStoredEmpty)
{
    struct Case {
        const char* name;
        const char* stored;
    };
    // A name still equal to the property's own name counts as not filled in: LooksmithName is
    // stored as the empty string, while Widgets goes through unchanged.
    for (const Case& test : {Case{"LooksmithName", ""}, Case{"Widgets", "Widgets"}}) {
        SCOPED_TRACE(test.name);
        document->setLooksmithName(QString::fromLatin1(test.name));
        // A new builder for each case, because a builder asked twice for the same document returns
        // the object it made the first time.
        auto builder = DLQuillboxBuilder::builderForFullDocument();
        const auto out = qbbBuild(document, *builder);
        ASSERT_TRUE(out);
        EXPECT_EQ(out->looksmithName(), QString::fromLatin1(test.stored));
        // Comparing QStrings treats null and empty as equal, so only this line shows that the
        // placeholder became an empty string and not a null one.
        EXPECT_FALSE(out->looksmithName().isNull());
        EXPECT_EQ(out->documentVersion(), 32000);
        EXPECT_EQ(out->appName(), QStringLiteral("Drawlume"));
        EXPECT_EQ(out->UUID(), document->UUID());
    }
    // A project name still at its placeholder is empty too.
    auto builder = DLQuillboxBuilder::builderForFullDocument();
    EXPECT_EQ(qbbBuild(document, *builder)->projectName(), QString());
}

TEST_F(QBBuilderTest, ImageDataByScaleAndPreferredScale)
{
    auto image = addImage(QStringLiteral("Icon"), 4, {1, 3}, DLLibraryItem::UsageStyleClass);
    struct Case {
        double preferred;
        std::vector<double> scalesWithData;
    };
    // The image has data at scales 1 and 3. Preferred 0 keeps both; 3 and 1 keep only their own; 2
    // has no data of its own and ends up with 1, not 3.
    for (const Case& test : {Case{0, {1, 3}}, Case{3, {3}}, Case{2, {1}}, Case{1, {1}}}) {
        SCOPED_TRACE(test.preferred);
        auto builder = DLQuillboxBuilder::builderWithChanges(nullptr, test.preferred);
        const auto item = builder->quillboxFromObjectAs<QBItem>(image);
        ASSERT_TRUE(item);
        const auto value = item->value().objectAs<QBImage>();
        ASSERT_TRUE(value);
        EXPECT_EQ(value->scales(), test.scalesWithData);
        // The size is that of the image and does not follow the scale kept: it is 4 wide even when
        // only the scale 3 data is there.
        EXPECT_DOUBLE_EQ(value->size()->width(), 4);
        // The stored encoding itself, not a new one.
        for (const double s : test.scalesWithData)
            EXPECT_EQ(value->dataForScale(s), image->imageResourceWithScale(s)->data());
    }
}

TEST_F(QBBuilderTest, AnIncrementalBuildLeavesOutUntouchedImageDataAndBackgrounds)
{
    auto image = addImage(QStringLiteral("Icon"), 4, {1, 2}, DLLibraryItem::UsageStyleClass);
    platform::Bitmap background(8, 8, true);
    background.fill(0xff00ff00u);
    canvas->setBackgroundImage(platform::Image::imageWithBitmap(background, 1));
    step();

    // The control: with a full build the background is there, so its absence below is due to the
    // change record alone.
    auto full = DLQuillboxBuilder::builderForFullDocument();
    const auto fullOut = qbbBuild(document, *full);
    EXPECT_TRUE(qbbCanvasNamed(fullOut, QStringLiteral("Host"))->backgroundImage());

    // An empty record is not the same as none: it says that nothing changed, so data and
    // backgrounds are left out while the items themselves stay.
    auto builder = DLQuillboxBuilder::builderWithChanges(DLDocumentChanges::documentChanges(), 0);
    EXPECT_FALSE(builder->shouldBuildFullQuillbox());
    const auto out = qbbBuild(document, *builder);
    ASSERT_TRUE(out);
    // The item and its size are kept and only the bytes are missing, so a reader still learns how
    // large the untouched image is.
    for (const auto& item : out->images().value_or(QBItemArray())) {
        const auto value = item->value().objectAs<QBImage>();
        ASSERT_TRUE(value);
        EXPECT_TRUE(value->dataByScale().empty());
        EXPECT_DOUBLE_EQ(value->size()->width(), 4);
    }
    EXPECT_EQ(out->images().value_or(QBItemArray()).size(), 1u);
    for (const auto& desk : out->desks().value_or(QBDeskArray()))
        for (const auto& c : desk->canvases())
            EXPECT_FALSE(c->backgroundImage());

    // A record naming the image and the canvas brings both back.
    auto changes = DLDocumentChanges::documentChanges();
    changes->mutableLibraryItemsWithChangedValue().insert(image);
    changes->mutableCanvasesWithChangedBackgroundImage().insert(canvas);
    auto touched = DLQuillboxBuilder::builderWithChanges(changes, 0);
    EXPECT_TRUE(touched->shouldBuildIncrementalQuillbox());
    const auto touchedOut = qbbBuild(document, *touched);
    EXPECT_EQ(touchedOut->images()->front()->value().objectAs<QBImage>()->scales(), (std::vector<double>{1, 2}));
    EXPECT_TRUE(qbbCanvasNamed(touchedOut, QStringLiteral("Host"))->backgroundImage());
}

TEST_F(QBBuilderTest, VariablesBecomeItemsByKind)
{
    constexpr double inf = std::numeric_limits<double>::infinity();
    struct Case {
        int kind;
        qint64 type;
        Value min;
        Value max;
    };
    // Each row gives the item type and the limits expected for a kind. Number, percent and
    // fraction share type 220 and differ in their limits: unbounded, 0 to 100 and 0 to 1. Text has
    // no limits, and an expression has neither limits, nor a value, nor a type other than 0.
    const std::vector<Case> cases = {
        {DLVariable::KindNumber, 220, Value(-inf), Value(inf)},
        {DLVariable::KindPercent, 220, Value(qint64(0)), Value(qint64(100))},
        {DLVariable::KindFraction, 220, Value(qint64(0)), Value(qint64(1))},
        {DLVariable::KindAngle, 221, Value(-inf), Value(inf)},
        {DLVariable::KindText, 223, Value(), Value()},
        {DLVariable::KindCondition, 222, Value(false), Value(true)},
        {DLVariable::KindExpression, 0, Value(), Value()},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.kind);
        auto variable = library->addVariableWithName(QStringLiteral("v%1").arg(test.kind), test.kind);
        auto builder = DLQuillboxBuilder::builderForFullDocument();
        const auto item = builder->quillboxFromObjectAs<QBItem>(variable);
        ASSERT_TRUE(item);
        EXPECT_EQ(item->type(), test.type);
        EXPECT_EQ(item->min().type(), test.min.type());
        EXPECT_EQ(item->max().type(), test.max.type());
        if (test.min.isNumber()) {
            EXPECT_EQ(item->min().toDouble(), test.min.toDouble());
            EXPECT_EQ(item->max().toDouble(), test.max.toDouble());
        }
        if (test.type == 0)
            EXPECT_TRUE(item->value().isNull());
    }
    auto percent = library->addVariableWithName(QStringLiteral("Amount"), DLVariable::KindPercent);
    percent->setDoubleValue(50);
    auto builder = DLQuillboxBuilder::builderForFullDocument();
    const auto item = builder->quillboxFromObjectAs<QBItem>(percent);
    // The value stays in the unit of its limits: 50 of 100, not 0.5.
    EXPECT_EQ(item->value().toDouble(), 50);

    // Geometry kinds carry portable geometry with their limits.
    auto size = library->addVariableWithName(QStringLiteral("Extent"), DLVariable::KindSize);
    size->setSizeValue({30, 20});
    const auto sizeItem = builder->quillboxFromObjectAs<QBItem>(size);
    EXPECT_EQ(sizeItem->type(), 227);
    ASSERT_TRUE(sizeItem->value().objectAs<QBSize>());
    EXPECT_EQ(sizeItem->value().objectAs<QBSize>()->width(), 30);
    EXPECT_EQ(sizeItem->min().objectAs<QBSize>()->width(), 1);
    EXPECT_EQ(sizeItem->max().objectAs<QBSize>()->height(), inf);
}

TEST_F(QBBuilderTest, AProviderUsedByTwoCanvasesIsConvertedOnce)
{
    auto provider = addCanvas(QStringLiteral("Badge"), {40, 40});
    addRect(provider, Rect(0, 0, 40, 40), addColor(QStringLiteral("Ink"), Color::blackColor()));
    auto other = addCanvas(QStringLiteral("Other"));
    addSymbol(canvas, provider, Rect(0, 0, 40, 40));
    // This use differs in position and size, 20 by 20 instead of 40 by 40, and still has to lead
    // to the same portable canvas, since placement belongs to the symbol and not to its provider.
    addSymbol(other, provider, Rect(10, 10, 20, 20));

    auto builder = DLQuillboxBuilder::builderForFullDocument();
    const auto out = qbbBuild(document, *builder);
    const auto badge = qbbCanvasNamed(out, QStringLiteral("Badge"));
    ASSERT_TRUE(badge);
    for (const QString& name : {QStringLiteral("Host"), QStringLiteral("Other")}) {
        SCOPED_TRACE(name.toStdString());
        const auto c = qbbCanvasNamed(out, name);
        ASSERT_EQ(c->symbols().size(), 1u);
        EXPECT_EQ(c->symbols().front(), badge);
    }
    EXPECT_TRUE(badge->bytecode());
    EXPECT_TRUE(badge->symbols().empty());
    // Asking again gives the very same objects.
    EXPECT_EQ(builder->quillboxFromObject(provider), badge);
    EXPECT_EQ(qbbBuild(document, *builder), out);
}

TEST_F(QBBuilderTest, AFrameParameterIsTheRootFrameAndTheSameItemAsItsArgument)
{
    auto frame = DLGraphic::graphicWithCanvas<DLFrame>(canvas);
    canvas->rootGroup()->addGraphic(frame);
    place(*frame, Rect(10, 20, 60, 30));
    step();
    auto builder = DLQuillboxBuilder::builderForFullDocument();
    const auto host = qbbCanvasNamed(qbbBuild(document, *builder), QStringLiteral("Host"));
    ASSERT_TRUE(host);
    ASSERT_TRUE(host->rootFrame());
    EXPECT_EQ(host->rootFrame()->type(), 224);
    const auto rect = host->rootFrame()->value().objectAs<QBRect>();
    ASSERT_TRUE(rect);
    EXPECT_EQ(rect->width(), 60);
    EXPECT_EQ(rect->height(), 30);
    ASSERT_EQ(host->arguments().size(), 1u);
    // One item in both roles: a second item with the same rectangle would pass the size checks
    // above but fail here.
    EXPECT_EQ(host->arguments().front(), host->rootFrame());
    EXPECT_EQ(host->rootFrame()->max().objectAs<QBRect>()->width(), std::numeric_limits<double>::infinity());
}

TEST_F(QBBuilderTest, CapInsetsPairWithTheScissorsModeBits)
{
    canvas->setSize({200, 100});
    canvas->setCapLeftPosition(10);
    canvas->setCapRightPosition(180);
    canvas->setCapBottomPosition(15);
    canvas->setCapTopPosition(70);
    step();
    struct Case {
        quint64 mode;
        bool leftRight;
        bool topBottom;
    };
    // The bit of value 1 switches the left and right insets on and the bit of value 2 the top and
    // bottom ones; mode 3 has both and mode 0 neither.
    for (const Case& test : {Case{0, false, false}, Case{1, true, false}, Case{2, false, true}, Case{3, true, true}}) {
        SCOPED_TRACE(test.mode);
        canvas->setScissorsMode(test.mode);
        canvas->setResizingMode(0);
        step();
        auto builder = DLQuillboxBuilder::builderForFullDocument();
        const auto insets = qbbCanvasNamed(qbbBuild(document, *builder), QStringLiteral("Host"))->capInsets();
        // The expected figures are the canvas's effective positions, not the raw ones set above; a
        // pair whose bit is off must be 0 even though its cap positions remain set.
        EXPECT_EQ(insets->left(), test.leftRight ? canvas->capLeftEffectivePosition() : 0);
        EXPECT_EQ(insets->right(), test.leftRight ? canvas->capRightEffectivePosition() : 0);
        EXPECT_EQ(insets->top(), test.topBottom ? canvas->capTopEffectivePosition() : 0);
        EXPECT_EQ(insets->bottom(), test.topBottom ? canvas->capBottomEffectivePosition() : 0);
        if (test.leftRight)
            EXPECT_GT(insets->left(), 0);
        if (test.topBottom)
            EXPECT_GT(insets->top(), 0);
        EXPECT_EQ(qbbCanvasNamed(qbbBuild(document, *builder), QStringLiteral("Host"))->isResizedByTiling(),
                  test.mode != 0);
    }
}

TEST_F(QBBuilderTest, SymbolsOfADamagedDocumentThatDrawEachOtherEndTheBuild)
{
    auto a = LoggingCanvas::addTo(desk, nullptr, QStringLiteral("A"));
    auto b = LoggingCanvas::addTo(desk, nullptr, QStringLiteral("B"));
    a->setName(QStringLiteral("A"));
    b->setName(QStringLiteral("B"));
    // Each canvas names the other as a provider: to convert A the builder needs B, and for B it
    // needs A again.
    a->providers.insert(b);
    b->providers.insert(a);
    step();
    auto builder = DLQuillboxBuilder::builderForFullDocument();
    const auto out = qbbBuild(document, *builder);
    ASSERT_TRUE(out);
    const auto qa = qbbCanvasNamed(out, QStringLiteral("A"));
    const auto qb = qbbCanvasNamed(out, QStringLiteral("B"));
    ASSERT_TRUE(qa && qb);
    // The canvas met again while converting is left out of that symbol set.
    ASSERT_EQ(qa->symbols().size(), 1u);
    // A was added first. Converting it reaches B, and B reaches A, which is still unfinished and
    // is left out; B is finished with no symbols and A then takes it in. Starting from B, the two
    // results would be the other way round.
    EXPECT_EQ(qa->symbols().front(), qb);
    EXPECT_TRUE(qb->symbols().empty());
}

TEST_F(QBBuilderTest, AnObjectWithoutAPortableFormGivesNone)
{
    auto builder = DLQuillboxBuilder::builderForFullDocument();
    testsupport::ExpectSoftAssertions expected;
    EXPECT_FALSE(builder->quillboxFromObject(nullptr));
    EXPECT_FALSE(builder->quillboxFromObject(DLDocumentChanges::documentChanges()));
    // The record has no portable form and is dropped from the result, leaving no null in its
    // place: two objects go in and only the desk comes out.
    EXPECT_TRUE(builder->quillboxsFromArray({DLDocumentChanges::documentChanges(), desk}).size() == 1);
}

TEST_F(QBBuilderTest, TheSavedArchiveEndsWithThePortableDocument)
{
    addRect(canvas, Rect(0, 0, 10, 10), addColor(QStringLiteral("Brand"), Color::blackColor(),
                                                  DLLibraryItem::UsageStyleClass));
    platform::Error error;
    // Saving builds the portable document as well; the same bytes are read three times below, by
    // the editor, by the portable reader and by Python.
    const QByteArray data = document->dataOfType(kDLDocumentFlatType, &error);
    ASSERT_FALSE(data.isEmpty());

    // The editor reads its own archive as before.
    auto reread = DLDocument::document();
    platform::Error readError;
    ASSERT_TRUE(reread->readFromData(data, kDLDocumentFlatType, &readError)) << readError.localizedDescription.toStdString();
    EXPECT_EQ(reread->UUID(), document->UUID());

    // Read back through the portable reader.
    const auto read = unarchiveQuillboxFromData(data);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->UUID(), document->UUID());
    ASSERT_TRUE(read->colors());
    EXPECT_EQ(read->colors()->size(), 1u);

    // And as a program of another language reads the property list.
    const QString python = QStandardPaths::findExecutable(QStringLiteral("python3"));
    // Where the CI variable is true a missing interpreter fails the test, elsewhere it only skips
    // the rest; the checks above have run by then in either case.
    if (python.isEmpty()) {
        if (qEnvironmentVariable("CI") == QStringLiteral("true"))
            FAIL() << "python3 is needed to read the archive";
        GTEST_SKIP() << "python3 not installed";
    }
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QFile file(dir.filePath(QStringLiteral("archive.plist")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(data);
    // Closing flushes the buffered bytes, so Python finds the whole archive.
    file.close();
    // A keyed archive keeps its named roots in $top as references into the $objects array. The
    // script takes the last name, follows its reference, through data when plistlib gives a UID
    // object, and then the object's $class reference to the class name. The order of the names
    // matters, and plistlib's dictionaries keep the order of the file.
    const char* script = R"(
import plistlib, sys
with open(sys.argv[1], 'rb') as f:
    p = plistlib.load(f)
top = p['$top']
objects = p['$objects']
last = list(top.keys())[-1]
ref = top[last]
obj = objects[ref.data if hasattr(ref, 'data') else ref]
cls = objects[obj['$class'].data]
print(last, cls['$classname'])
)";
    QProcess process;
    process.start(python, {QStringLiteral("-c"), QString::fromUtf8(script), file.fileName()});
    // False on a timeout as well as when the program never started, so the exit code is read only
    // from a run that ended.
    ASSERT_TRUE(process.waitForFinished(30000));
    EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
    EXPECT_EQ(QString::fromUtf8(process.readAllStandardOutput()).trimmed(), QStringLiteral("quillbox QBDocument"));
}

TEST_F(QBBuilderTest, GradientsAndShadowsShareTheirColoursItems)
{
    auto red = addColor(QStringLiteral("Red"), Color::colorWithSRGBRed(1, 0, 0), DLLibraryItem::UsageStyleClass);
    auto blue = addColor(QStringLiteral("Blue"), Color::colorWithSRGBRed(0, 0, 1), DLLibraryItem::UsageStyleClass);
    auto ramp = DLGradient::gradientWithName(QStringLiteral("Ramp"), {red, blue}, {0, 1});
    library->addLibraryItem(ramp);
    auto drop = DLShadow::shadowWithName(QStringLiteral("Drop"), blue, 3, -2, 5, 0.5);
    library->addLibraryItem(drop);
    step();

    auto builder = DLQuillboxBuilder::builderForFullDocument();
    const auto rampItem = builder->quillboxFromObjectAs<QBItem>(ramp);
    ASSERT_TRUE(rampItem);
    EXPECT_EQ(rampItem->type(), 229);
    const auto gradient = rampItem->value().objectAs<QBGradient>();
    ASSERT_TRUE(gradient);
    // At least two, not exactly two: the portable gradient may hold more stops than the two given,
    // so only the first and last are checked, red at 0 and blue at 1.
    ASSERT_GE(gradient->colors().size(), 2u);
    EXPECT_EQ(gradient->locations().front(), 0);
    EXPECT_EQ(gradient->locations().back(), 1);
    EXPECT_NEAR(gradient->colors().front()->red(), 1, 1e-6);
    EXPECT_NEAR(gradient->colors().back()->blue(), 1, 1e-6);

    const auto dropItem = builder->quillboxFromObjectAs<QBItem>(drop);
    ASSERT_TRUE(dropItem);
    EXPECT_EQ(dropItem->type(), 230);
    const auto shadow = dropItem->value().objectAs<QBShadow>();
    ASSERT_TRUE(shadow);
    // The shadow's base colour is the colour item's own value.
    EXPECT_EQ(shadow->baseColor(), builder->quillboxFromObjectAs<QBItem>(blue)->value().objectAs<QBColor>());
    EXPECT_EQ(shadow->offset()->x(), 3);
    EXPECT_EQ(shadow->offset()->y(), -2);
    EXPECT_EQ(shadow->radius(), 5);
    EXPECT_EQ(shadow->alpha(), 0.5);

    // A record that touches nothing the portable document holds.
    auto idle = DLQuillboxBuilder::builderWithChanges(DLDocumentChanges::documentChanges(), 0);
    // With the empty record there is nothing to build incrementally, and as seen earlier such a
    // builder does not ask for a full build either: both answers can be no.
    EXPECT_FALSE(idle->shouldBuildIncrementalQuillbox());
}
