// The canvas object: defaults of a new canvas, the archive with its older
// forms and damaged input, and the derived values.

#include "CanvasTestSupport.h"

#include "export/DLCanvasExporter.h"
#include "model/graphics/DLSymbol.h"
#include "platform/ArchivedObjects.h"
#include "platform/Bitmap.h"
#include "platform/Assert.h"
#include "platform/ImageCodecs.h"
#include "model/editing/DLStaticMagnetLineCustom.h"

#include <cmath>

namespace {

using platform::Point;
using platform::Rect;
using platform::Size;

// Gives back an image of one solid colour. The tests that use it look only at the pixel size, so
// the colour carries no meaning and the size is what tells one image from another.
std::shared_ptr<platform::Image> imageOfSize(int width, int height)
{
    platform::Bitmap bitmap(width, height);
    bitmap.fill(0xff336699);
    return platform::Image::imageWithBitmap(bitmap);
}

TEST_F(DocumentTest, NewCanvasHasTheDocumentedDefaults)
{
    auto document = newDocument();
    auto canvas = document->allCanvases().front();
    EXPECT_EQ(canvas->bounds(), Rect(0, 0, 240, 120));
    EXPECT_EQ(canvas->name(), QStringLiteral("Canvas 1"));
    // Caps 10 inside each edge; they are root-group coordinates, so they
    // followed the origin the document gave the canvas.
    const Rect control = canvas->controlRectInRootGroupSpace();
    // The control rectangle is the canvas bounds seen from the root group, so the origin is
    // subtracted. With an origin of (x, y) it starts at (-x, -y) and keeps its 240 by 120 size.
    EXPECT_EQ(control, Rect(-canvas->origin().x, -canvas->origin().y, 240, 120));
    // Each difference is written so that an inset comes out positive: left and bottom are measured
    // from the minimum edges, right and top from the maximum ones. The top cap lies near the
    // largest y because the model has y pointing up.
    EXPECT_EQ(canvas->capLeftPosition() - control.minX(), 10);
    EXPECT_EQ(control.maxX() - canvas->capRightPosition(), 10);
    EXPECT_EQ(control.maxY() - canvas->capTopPosition(), 10);
    EXPECT_EQ(canvas->capBottomPosition() - control.minY(), 10);
    // The assertion ends the test here if the list is empty, since first() needs an element.
    ASSERT_EQ(canvas->exporters().count(), 1);
    auto png = std::dynamic_pointer_cast<DLCanvasExporterPNG>(canvas->exporters().first());
    ASSERT_TRUE(png);
    EXPECT_EQ(png->suffix(), QString());
    EXPECT_EQ(png->size(), 1.0);
    EXPECT_EQ(png->sizeType(), 0);
    EXPECT_EQ(canvas->backgroundColor(), platform::Color::whiteColor());
    // This grey goes with the white background: setting a white background gives the same 0.25, a
    // black one 0.75.
    EXPECT_NEAR(canvas->gridColor().whiteComponent(), 0.25, 1e-9);
    EXPECT_EQ(canvas->usage(), 1u);
    EXPECT_EQ(canvas->scaling(), 1u);
    EXPECT_TRUE(canvas->isExported());
    EXPECT_FALSE(canvas->isBackgroundExported());
    EXPECT_EQ(canvas->activeGroup(), canvas->rootGroup());
    EXPECT_EQ(canvas->rootGroup()->canvas(), canvas);
    // Compared with the document's own answer and not with a fixed number, because the scale
    // depends on the document's display mode.
    EXPECT_EQ(canvas->displayScale(), document->scaleAccordingToDisplayMode());
}

TEST_F(DocumentTest, CanvasWithoutDeskLogsAndStaysUsable)
{
    QStringList lines;
    // The handler has to be in place before the canvas is made, because the message is logged
    // during creation. It holds the local list by reference, so it must not outlive this test.
    auto previous = platform::setLogHandler([&](const QString& line) { lines.append(line); });
    auto canvas = DLCanvas::canvasWithDesk(nullptr);
    // Put back before the first assertion. A failing ASSERT returns from the test at once, and the
    // handler would then stay installed with a reference to a list that is gone.
    platform::setLogHandler(previous);
    ASSERT_FALSE(lines.isEmpty());
    EXPECT_TRUE(lines.front().contains(QStringLiteral("i need desk")));
    // Without a desk there is no document to take a scale from, and the result is 0. A canvas read
    // from an archive reports 1.0 instead.
    EXPECT_EQ(canvas->displayScale(), 0);
    EXPECT_EQ(canvas->name(), DLCanvas::defaultName());
    canvas->setUsage(2);  // no document: only stores
    EXPECT_EQ(canvas->usage(), 2u);
}

TEST_F(DocumentTest, CanvasArchiveRoundTripsEveryArchivedField)
{
    auto document = newDocument();
    auto canvas = document->allCanvases().front();
    // A sits in the root group and B one level down in an inner group, so the archive has to carry
    // a nested tree and not just a flat list.
    auto a = addRect(canvas, QStringLiteral("A"), 5, 6);
    auto group = DLGroup::groupWithCanvas(canvas);
    canvas->rootGroup()->addGraphic(group);
    auto b = addRect(canvas, QStringLiteral("B"), 1, 2, group);
    canvas->setSelection({a});
    canvas->setName(QStringLiteral("Icon"));
    canvas->setIsFlipped(true);
    // A value equal to the reading default would pass even with its key lost. Hence a usage of 3
    // where a missing key reads as 1, and further down a grid size of 12 where it reads as 5.
    canvas->setUsage(3);
    canvas->setScaling(0);
    canvas->setIsAvailableAsSymbol(false);
    canvas->setUseBackgroundImage(true);
    canvas->setBackgroundColor(platform::Color::colorWithSRGBRed(0.2, 0.4, 0.6, 0.8));
    canvas->setBackgroundImage(imageOfSize(4, 3));
    canvas->setBackgroundOffsetX(3.5);
    canvas->setBackgroundOffsetY(-2);
    canvas->setGridSize(12);
    // Has to follow setBackgroundColor, which replaces the grid colour with one that contrasts
    // with the background. In the other order the 0.4 grey set here would be overwritten.
    canvas->setGridColor(platform::Color::colorWithWhite(0.4, 0.5));
    // Comes after the background image because setting an image can enlarge the canvas. Done last,
    // these bounds are the ones that get archived.
    canvas->setBounds(Rect(30, 40, 300, 200));
    canvas->setLayoutMagnetColumnWidth(50);
    canvas->setLayoutMagnetRowHeight(60);
    canvas->setLayoutMagnetGutterWidth(7);
    canvas->setLayoutMagnetGutterHeight(8);
    canvas->addCustomLineMagnetAtPosition(Point{10.4, 20.6}, true);
    // 6 is 2 | 4, the two layout bits that enableMagnet switches on and off together.
    canvas->setEnabledMagnets(6);
    canvas->setCapLeftPosition(11);
    canvas->setCapRightPosition(222);
    canvas->setCapTopPosition(133);
    canvas->setCapBottomPosition(14);
    canvas->setScissorsMode(3);
    canvas->setResizingMode(0);
    canvas->setWantsOutletImageCustomization(false);
    canvas->setImageCustomizationSelector(1);
    canvas->setImageRenderingMode(2);
    canvas->setIsBackgroundExported(true);
    canvas->setIsExported(false);
    canvas->setExporters({DLCanvasExporterPNG::exporterWithSuffix(QStringLiteral("@2x"), 2, 0)});

    // Everything below reads from the copy. Where the expected value is a literal, the check
    // covers the setter as well as the archive.
    auto copy = roundTrip(canvas);
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->name(), QStringLiteral("Icon"));
    EXPECT_EQ(copy->identifier(), canvas->identifier());
    EXPECT_TRUE(copy->isFlipped());
    EXPECT_EQ(copy->usage(), 3u);
    EXPECT_EQ(copy->scaling(), 0u);
    EXPECT_FALSE(copy->isAvailableAsSymbol());
    EXPECT_TRUE(copy->useBackgroundImage());
    EXPECT_EQ(copy->backgroundColor(), canvas->backgroundColor());
    ASSERT_TRUE(copy->backgroundImage());
    // The decoded image is a different object from the one that was set, so the test compares
    // sizes and not pointers.
    EXPECT_EQ(copy->backgroundImage()->size(), (Size{4, 3}));
    EXPECT_EQ(copy->backgroundOffsetX(), 3.5);
    EXPECT_EQ(copy->backgroundOffsetY(), -2);
    EXPECT_EQ(copy->gridSize(), 12u);
    EXPECT_EQ(copy->gridColor(), platform::Color::colorWithWhite(0.4, 0.5));
    EXPECT_EQ(copy->bounds(), Rect(30, 40, 300, 200));
    EXPECT_EQ(copy->layoutMagnetColumnWidth(), 50);
    EXPECT_EQ(copy->layoutMagnetRowHeight(), 60);
    EXPECT_EQ(copy->layoutMagnetGutterWidth(), 7);
    EXPECT_EQ(copy->layoutMagnetGutterHeight(), 8);
    ASSERT_EQ(copy->customLineMagnets().size(), 1u);
    // The guide was added at (10.4, 20.6) and is kept on whole coordinates: 10.4 becomes 10 and
    // 20.6 becomes 21. The second point lies one unit to the right at the same y, so passing true
    // gave a horizontal guide.
    EXPECT_EQ(copy->customLineMagnets().front()->line(), (DLLine{Point{10, 21}, Point{11, 21}}));
    EXPECT_EQ(copy->enabledMagnets(), 6u);
    EXPECT_EQ(copy->capLeftPosition(), 11);
    EXPECT_EQ(copy->capRightPosition(), 222);
    EXPECT_EQ(copy->capTopPosition(), 133);
    EXPECT_EQ(copy->capBottomPosition(), 14);
    EXPECT_EQ(copy->scissorsMode(), 3u);
    EXPECT_EQ(copy->resizingMode(), 0);
    EXPECT_FALSE(copy->wantsOutletImageCustomization());
    EXPECT_EQ(copy->imageCustomizationSelector(), 1);
    EXPECT_EQ(copy->imageRenderingMode(), 2);
    EXPECT_TRUE(copy->isBackgroundExported());
    EXPECT_FALSE(copy->isExported());
    ASSERT_EQ(copy->exporters().count(), 1);
    EXPECT_EQ(copy->exporters().first()->suffix(), QStringLiteral("@2x"));
    EXPECT_EQ(copy->exporters().first()->size(), 2);

    // The origin travels in the root group; the graphics and the selection
    // come back as the same tree.
    EXPECT_EQ(copy->origin(), canvas->origin());
    // The order is depth first: A, then the group, then the group's own child B. The group was
    // given no name here, so its name is asked for instead of spelled out.
    EXPECT_EQ(namesOf(copy->allGraphics()), (QStringList{QStringLiteral("A"), group->name(), QStringLiteral("B")}));
    ASSERT_EQ(copy->selection().count(), 1);
    EXPECT_EQ(copy->selection().first()->name(), QStringLiteral("A"));
    // This compares pointers: the template graphic must be the very object in the selection, not a
    // second decoded A.
    EXPECT_EQ(copy->templateGraphic(), copy->selection().first());
    EXPECT_EQ(copy->activeGroup(), copy->rootGroup());
    // The display scale is not among the archived keys, so 1.0 is what a canvas has after reading
    // and says nothing about the original.
    EXPECT_EQ(copy->displayScale(), 1.0);
    // The back pointers must lead to the copy, for the nested B as well. One left on another
    // canvas would make edits to the copy reach the wrong place.
    for (const auto& g : copy->allGraphics())
        EXPECT_EQ(g->canvas(), copy);
    // B is last in the depth-first order checked above. The cast is needed because the list holds
    // general graphics, while the rectangle belongs to the rectangular kind.
    auto copiedB = std::dynamic_pointer_cast<DLRectangularGraphic>(copy->allGraphics().back());
    ASSERT_TRUE(copiedB);
    // Comparing in canvas space, not in the group's coordinates, also checks that B is still
    // placed correctly through its group.
    EXPECT_EQ(copiedB->rectInCanvasSpace(), b->rectInCanvasSpace());
}

TEST_F(DocumentTest, CanvasArchiveWritesExactlyItsKeys)
{
    auto document = newDocument();
    const QByteArray data = platform::KeyedArchiver::archivedDataWithRootObject(document->allCanvases().front());
    QStringList keys = keysOfArchivedRoot(data, DLCanvas::staticClassInfo().name());
    // Adding or dropping an archived field means changing this list too. Keys are expected even
    // where a new canvas has nothing to store, such as backgroundImage and selection.
    QStringList expected = {"name", "isFlipped", "usage", "scaling", "isAvailableAsSymbol", "useBackgroundImage",
                            "backgroundColor", "backgroundImage", "backgroundOffsetX", "backgroundOffsetY", "gridSize",
                            "gridColor", "rootGroup", "selection", "bounds", "layoutMagnetColumnWidth",
                            "layoutMagnetRowHeight", "layoutMagnetGutterWidth", "layoutMagnetGutterHeight",
                            "customLineMagnets", "enabledMagnets", "capLeftPosition", "capRightPosition",
                            "capTopPosition", "capBottomPosition", "scissorsMode", "resizingMode",
                            "wantsOutletImageCustomization", "imageCustomizationSelector", "imageRenderingMode",
                            "isBackgroundExported", "isExported", "exporters"};
    // The order in which keys are written does not matter, so both lists are sorted. Comparing
    // whole lists then catches a missing key, an extra one and one written twice.
    keys.sort();
    expected.sort();
    EXPECT_EQ(keys, expected);
}

using W = KeyBag::Writer;

// Returns a writer that runs later, when the bag is archived. It copies the rectangle but only the
// pointer to the key, so the key must live until then, as a string literal does.
W rectKey(const char* key, Rect r)
{
    return [=](platform::KeyedArchiver& c) { c.encodeRect(r, QString::fromLatin1(key)); };
}
// Does the same for a size. It is used to build the older form of archive that held a size and no
// bounds.
W sizeKey(const char* key, Size size)
{
    return [=](platform::KeyedArchiver& c) { c.encodeSize(size, QString::fromLatin1(key)); };
}

TEST_F(DocumentTest, CanvasArchiveWithoutKeysTakesTheReadingDefaults)
{
    // Bounds are the only key given, so everything else must come from the reader. The plain 100
    // by 50 size makes the derived cap positions easy to follow.
    auto canvas = decodeAs<DLCanvas>({rectKey("bounds", Rect(0, 0, 100, 50))});
    ASSERT_TRUE(canvas);
    EXPECT_EQ(canvas->name(), QStringLiteral("Canvas 1"));
    EXPECT_EQ(canvas->usage(), 1u);
    EXPECT_EQ(canvas->scaling(), 0u);  // unlike a new canvas
    EXPECT_TRUE(canvas->isAvailableAsSymbol());
    EXPECT_FALSE(canvas->isFlipped());
    EXPECT_TRUE(canvas->isBackgroundExported());  // unlike a new canvas
    EXPECT_TRUE(canvas->isExported());
    EXPECT_EQ(canvas->gridSize(), 5u);
    // A missing grid colour reads as plain grey. It is not worked out from the white background,
    // which would give the 0.25 of a new canvas.
    EXPECT_EQ(canvas->gridColor(), platform::Color::grayColor());
    EXPECT_EQ(canvas->backgroundColor(), platform::Color::whiteColor());
    EXPECT_EQ(canvas->resizingMode(), 1);
    EXPECT_TRUE(canvas->wantsOutletImageCustomization());
    // A missing exporters key gives one exporter, not an empty list.
    EXPECT_EQ(canvas->exporters().count(), 1);
    EXPECT_EQ(canvas->layoutMagnetColumnWidth(), 100);
    EXPECT_EQ(canvas->layoutMagnetGutterHeight(), 20);
    // Without cap keys the caps sit 10 in from each edge of the y-up model.
    EXPECT_EQ(canvas->capLeftPosition(), 10);
    // The right cap is 100 - 10 = 90 and the top cap 50 - 10 = 40, both counted back from the far
    // edges.
    EXPECT_EQ(canvas->capRightPosition(), 90);
    EXPECT_EQ(canvas->capTopPosition(), 40);
    EXPECT_EQ(canvas->capBottomPosition(), 10);
    // A missing selection and missing graphics give empty sets, never a crash.
    EXPECT_TRUE(canvas->selection().isEmpty());
    ASSERT_TRUE(canvas->rootGroup());
    EXPECT_TRUE(canvas->rootGroup()->isEmpty());
    EXPECT_EQ(canvas->activeGroup(), canvas->rootGroup());
}

TEST_F(DocumentTest, CanvasArchiveReadsOlderKeys)
{
    // One archive per case: the writers put the older keys in, and the check looks at the canvas
    // that was read from them. The text names the case when a check fails.
    struct Case {
        const char* what;
        std::vector<W> keys;
        std::function<void(const DLCanvas&)> check;
    };
    // At 7 by 5 this differs from the 2 by 2 image stored beside it, so the size of the result
    // shows which of the two keys was used.
    platform::Bitmap bitmap(7, 5);
    bitmap.fill(0xffff0000);
    const QByteArray png = platform::encodePNG(bitmap);
    // The graphic gets a name but no frame. The 100 by 100 rectangle expected in the last case is
    // therefore the one it is made with.
    auto legacyGraphic = std::make_shared<DLRectangularGraphic>();
    legacyGraphic->setName(QStringLiteral("Old"));
    auto legacyFrame = std::make_shared<DLFrame>();
    const std::vector<Case> cases = {
        {"size instead of bounds", {sizeKey("size", Size{100, 50})},
         [](const DLCanvas& c) { EXPECT_EQ(c.bounds(), Rect(0, 0, 100, 50)); }},
        {"image data wins over the image",
         {[png](platform::KeyedArchiver& c) { c.encodeData(png, QStringLiteral("backgroundImageData")); },
          [](platform::KeyedArchiver& c) {
              c.encodeObject(std::make_shared<platform::ImageObject>(imageOfSize(2, 2)), QStringLiteral("backgroundImage"));
          }},
         [](const DLCanvas& c) {
             // An ASSERT inside a lambda returns from the lambda only, so the remaining cases
             // still run.
             ASSERT_TRUE(c.backgroundImage());
             EXPECT_EQ(c.backgroundImage()->size(), (Size{7, 5}));
         }},
        {"graphics and frames without a root group",
         {[=](platform::KeyedArchiver& c) { c.encodeArrayOfObjects(std::vector<DLGraphicPtr>{legacyGraphic}, QStringLiteral("graphics")); },
          [=](platform::KeyedArchiver& c) { c.encodeArrayOfObjects(std::vector<DLGraphicPtr>{legacyFrame}, QStringLiteral("frames")); }},
         [](const DLCanvas& c) {
             // Both old lists end up in the root group but stay apart there: the named graphic
             // counts as a shape and the frame is kept among the frames.
             ASSERT_EQ(c.rootGroup()->shapesAndGroups().size(), 1u);
             EXPECT_EQ(c.rootGroup()->shapesAndGroups().front()->name(), QStringLiteral("Old"));
             EXPECT_EQ(c.rootGroup()->frames().size(), 1u);
             // Moving old graphics into the root group must also set their pointer back to it.
             EXPECT_EQ(c.allGraphics().front()->group(), c.rootGroup());
         }},
        {"origin moves the anchor, not the graphics",
         {[=](platform::KeyedArchiver& c) { c.encodeArrayOfObjects(std::vector<DLGraphicPtr>{legacyGraphic}, QStringLiteral("graphics")); },
          [](platform::KeyedArchiver& c) { c.encodePoint(Point{5, 7}, QStringLiteral("origin")); }},
         [](const DLCanvas& c) {
             EXPECT_EQ(c.origin(), (Point{5, 7}));
             auto g = std::dynamic_pointer_cast<DLRectangularGraphic>(c.allGraphics().front());
             // With an origin of (5, 7), a reader that shifted the graphics as well would not give
             // a rectangle starting at (0, 0).
             EXPECT_EQ(g->rectInCanvasSpace(), Rect(0, 0, 100, 100));
         }},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.what);
        auto canvas = decodeAs<DLCanvas>(test.keys);
        // The check takes a reference, so a null canvas has to stop the test before it is
        // dereferenced.
        ASSERT_TRUE(canvas);
        test.check(*canvas);
    }
}

TEST_F(DocumentTest, DamagedCanvasArchivesReadSafely)
{
    // A selection naming a graphic that is not on the canvas, a graphic
    // listed in several places and numbers out of range must neither crash
    // nor poison the canvas.
    auto stranger = std::make_shared<DLRectangularGraphic>();
    // This one object is listed twice under graphics and once under frames. The archive keeps
    // identity, so the reader meets the same graphic three times.
    auto twice = std::make_shared<DLRectangularGraphic>();
    auto canvas = decodeAs<DLCanvas>({
        [=](platform::KeyedArchiver& c) { c.encodeSetOfObjects(std::vector<DLGraphicPtr>{stranger}, QStringLiteral("selection")); },
        [=](platform::KeyedArchiver& c) { c.encodeArrayOfObjects(std::vector<DLGraphicPtr>{twice, twice}, QStringLiteral("graphics")); },
        [=](platform::KeyedArchiver& c) { c.encodeArrayOfObjects(std::vector<DLGraphicPtr>{twice}, QStringLiteral("frames")); },
        [](platform::KeyedArchiver& c) { c.encodeDouble(std::nan(""), QStringLiteral("capLeftPosition")); },
        [](platform::KeyedArchiver& c) { c.encodeInteger(100000, QStringLiteral("gridSize")); },
    });
    ASSERT_TRUE(canvas);
    // The stranger was archived with the selection but is in neither list of graphics, so it has
    // to be dropped from the selection.
    EXPECT_TRUE(canvas->selection().isEmpty());
    EXPECT_EQ(canvas->allGraphics().size(), 1u);  // one place for a graphic listed three times
    // A NaN would spread into every sum made with the cap position. The test asks only for a
    // finite number, not for a particular one.
    EXPECT_TRUE(std::isfinite(canvas->capLeftPosition()));
    // 100000 is brought down to 500, the same upper limit the setter applies.
    EXPECT_EQ(canvas->gridSize(), 500u);
}

TEST_F(DocumentTest, GroupArchivesThatContainThemselvesAreRefused)
{
    // The archive keeps identity, so a group can list itself, or an inner
    // group can list the outer one again: no tree holds either, and the
    // archive is refused as one whose collection contains itself is.
    for (const bool direct : {true, false}) {
        SCOPED_TRACE(direct ? "a group listing itself" : "an inner group listing its outer one");
        auto bag = std::make_shared<KeyBag>();
        auto innerBag = std::make_shared<KeyBag>();
        // In the direct case the bag lists itself. Otherwise it lists the inner bag, which lists
        // the outer one again, so the loop closes after two steps.
        bag->writers = {[=](platform::KeyedArchiver& c) {
            c.encodeArrayOfObjects(std::vector<platform::ObjectPtr>{direct ? platform::ObjectPtr(bag) : innerBag},
                                   QStringLiteral("shapesAndGroups"));
        }};
        innerBag->writers = {[=](platform::KeyedArchiver& c) {
            c.encodeArrayOfObjects(std::vector<platform::ObjectPtr>{bag}, QStringLiteral("shapesAndGroups"));
        }};
        const QByteArray data = platform::KeyedArchiver::archivedDataWithRootObject(bag);
        // The writers hold shared pointers to the bags that own them, so the bags would keep each
        // other alive for good. Clearing breaks that loop, and it must wait until the data has
        // been written.
        bag->writers.clear();
        innerBag->writers.clear();
        platform::KeyedUnarchiver coder(data);
        // The archive names its objects KeyBag. This mapping makes the reader build real groups
        // from the keys the bags wrote.
        coder.setClass(DLGroup::staticClassInfo().name(), QStringLiteral("KeyBag"));
        (void)coder.decodeObjectOfClass<DLGroup>(QStringLiteral("root"));
        // The refusal shows in the coder's error state, which is why the decoded pointer is
        // ignored above.
        EXPECT_TRUE(coder.hasError());
        EXPECT_TRUE(coder.errorMessage().contains(QStringLiteral("a group contains itself")))
            << coder.errorMessage().toStdString();
    }
}

TEST_F(DocumentTest, CanvasSelectionStateOnTheDesk)
{
    auto document = newDocument();
    auto desk = document->selectedDesk();
    auto canvas = desk->canvases().front();
    auto a = addRect(canvas, QStringLiteral("A"), 0, 0);
    desk->setSingleSelectedCanvas(canvas);
    canvas->setSelection({a});
    EXPECT_TRUE(canvas->isInSelection());
    EXPECT_TRUE(canvas->isUniquelySelected());
    // Being the only selected canvas is not enough: while a graphic on it is selected, the canvas
    // itself does not count as being edited. Clearing the selection below turns the answer to
    // true.
    EXPECT_FALSE(canvas->isBeingEdited());
    canvas->setSelection({});
    EXPECT_TRUE(canvas->isBeingEdited());
}

TEST_F(DocumentTest, InspectorBoxKeysReadAndWriteTheDocumentsBoxes)
{
    auto document = newDocument();
    auto canvas = document->allCanvases().front();
    document->setVisibleInspectorBoxes({QStringLiteral("fill")});
    // The part of the key after the prefix is the box name, and the answer is whether the
    // document's set holds that name.
    EXPECT_TRUE(canvas->valueForKey(QStringLiteral("isBoxVisible_fill")).toBool());
    EXPECT_FALSE(canvas->valueForKey(QStringLiteral("isBoxVisible_stroke")).toBool());
    canvas->setValueForKey(platform::Value(true), QStringLiteral("isBoxVisible_stroke"));
    canvas->setValueForKey(platform::Value(false), QStringLiteral("isBoxVisible_fill"));
    // Writing true adds a name and writing false removes one: {fill} becomes {fill, stroke} and
    // then {stroke}.
    EXPECT_EQ(document->visibleInspectorBoxes(), (QSet<QString>{QStringLiteral("stroke")}));
    // A key that fits no known pattern must throw and not quietly give an empty value.
    EXPECT_THROW(canvas->valueForKey(QStringLiteral("noSuchKey")), platform::UndefinedKeyException);
}

TEST_F(DocumentTest, SymbolUsageQueriesEndOnCycles)
{
    auto document = newDocument();
    auto desk = document->selectedDesk();
    auto first = desk->canvases().front();
    auto second = DLCanvas::canvasWithDesk(desk);
    desk->addCanvas(second);
    // Each canvas draws the other: a cycle a file can hold.
    auto s1 = std::make_shared<DLSymbol>();
    s1->setCanvas(first);
    s1->setSymbolProviderID(second->symbolProviderID());
    first->rootGroup()->addGraphic(s1);
    auto s2 = std::make_shared<DLSymbol>();
    s2->setCanvas(second);
    s2->setSymbolProviderID(first->symbolProviderID());
    second->rootGroup()->addGraphic(s2);
    // With both usages at 0 neither canvas puts itself into the code, so the answers below depend
    // only on who draws whom.
    first->setUsage(0);
    second->setUsage(0);
    EXPECT_TRUE(first->usedSymbolProviders().contains(second.get()));
    // The second canvas leads back to the first, yet a canvas is not listed among its own
    // providers.
    EXPECT_FALSE(first->usedSymbolProviders().contains(first.get()));
    EXPECT_FALSE(first->isUsedAsSymbolInGeneratedLooksmithCode());
    EXPECT_FALSE(first->hasTextOrImage());
    second->setUsage(1);
    // The first canvas still has usage 0. It counts now because the second one, whose usage became
    // 1, draws it through s2.
    EXPECT_TRUE(first->isUsedAsSymbolInGeneratedLooksmithCode());
    EXPECT_TRUE(first->isInGeneratedLooksmithCode());
}

} // namespace
