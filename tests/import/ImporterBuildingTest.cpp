// The building operations importers use: graphics for outlines, the
// placement into the caller's canvas or a canvas of the import's own, names,
// and the bounds the model boundary keeps.

#include "support/ImporterTestSupport.h"

#include "import/DLImportLimits.h"
#include "model/document/DLUndoManager.h"
#include "model/graphics/DLBezier.h"
#include "model/graphics/DLGroup.h"
#include "model/graphics/DLOval.h"
#include "model/graphics/DLRoundedRectangle.h"
#include "model/library/DLLibrary.h"
#include "model/library/DLNullItem.h"
#include "model/paths/DLPath.h"
#include "platform/Assert.h"
#include "platform/UndoManager.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>

using namespace importertest;

namespace {

// The fake's registration and the importers made from data must name the same type, or the lookup
// would not find the fake.
const QString kBuildingSVG = QStringLiteral("public.svg-image");

// Gives a rectangle's outline, optionally turned about its own centre, so that the centre stays
// put whatever the angle.
platform::BezierPath rectanglePath(const platform::Rect& rect, double degrees = 0)
{
    auto path = platform::BezierPath::bezierPathWithRect(rect);
    // Without an angle the transform is skipped, which leaves the corners free of rounding.
    if (degrees != 0) {
        const platform::Point centre{rect.origin.x + rect.size.width / 2, rect.origin.y + rect.size.height / 2};
        // The steps apply to a point in reverse: the centre is moved to the origin, the turn is
        // made there, and the centre is moved back.
        platform::AffineTransform turn = platform::AffineTransform::translation(centre.x, centre.y);
        turn.rotate(degrees);
        turn.translate(-centre.x, -centre.y);
        path.transformUsingAffineTransform(turn);
    }
    return path;
}

class ImporterBuilding : public ::testing::Test {
protected:
    void SetUp() override
    {
        document = DLDocument::document();
        desk = document->selectedDesk();
        canvas = desk->canvases().front();
        // Tries one origin type and takes the other if the canvas turns out flipped, so tests
        // start on an unflipped canvas. The expected positions below count on that.
        canvas->setOriginType(1);
        if (canvas->isFlipped())
            canvas->setOriginType(2);
    }

    // Runs one fake import of the given outlines as a file named `title`.
    void importPaths(const QString& title, const std::vector<platform::BezierPath>& paths,
                     const std::shared_ptr<DLCanvas>& preferred = nullptr, platform::Point at = {},
                     platform::Size natural = {})
    {
        // This local stands in for the SVG importer until the function returns, so it covers both
        // the making of the importer and the batch that runs it.
        FakePlace svg(DLImporterPlace::SVG, QStringLiteral("DLSVGImporter"), {QStringLiteral("DLImporter")},
                      kBuildingSVG);
        // Emptied first, so that front() below is the fake made by this call and not one from an
        // earlier import in the same test.
        madeImporters().clear();
        auto importer = DLImporter::importerForData("x", kBuildingSVG, document);
        // A failing ASSERT leaves this helper only, and the calling test goes on; its own checks
        // then fail as well.
        ASSERT_NE(importer, nullptr);
        auto fake = madeImporters().front();
        fake->setTitle(title);
        // A size left at its default counts as none, and the bounds of the graphics then decide
        // the canvas size.
        fake->fakeSize = natural;
        // The outlines are copied into the handler, so it does not depend on the caller's vector,
        // which is often a temporary.
        fake->onImport = [paths](FakeImporter& self) {
            for (const auto& path : paths)
                self.addGraphicToCanvas(self.createGraphicFromPath(path));
            return true;
        };
        ASSERT_TRUE(DLImporter::runImporters({importer}, preferred, at, &delegate));
        // Placement happens in the batch, so the canvas and the delegate can be checked once this
        // returns.
        services.runBatch();
    }

    BatchServices services;
    RecordingDelegate delegate;
    std::shared_ptr<DLDocument> document;
    std::shared_ptr<DLDesk> desk;
    std::shared_ptr<DLCanvas> canvas;
};

} // namespace

TEST_F(ImporterBuilding, OutlinesBecomeShapesOnlyWhenTheyAreNotTooSmallOrThin)
{
    FakeImporter importer("x", kBuildingSVG, document);
    // Graphics are built here without a run, so the test itself supplies the canvas that a run
    // would otherwise provide.
    importer.setCurrentCanvas(canvas);
    struct Case {
        platform::Rect rect;
        bool rectangle;
    };
    // The limits are inclusive on the good side: 100 × 10 is exactly ten to one and still a
    // rectangle, while 100 × 5 is twenty to one and stays a free outline. A width of 0.5 fails
    // however the ratio stands.
    const Case cases[] = {
        {platform::Rect(0, 0, 100, 5), false},  // longer side more than 10 times the shorter
        {platform::Rect(0, 0, 0.5, 40), false}, // narrower than 1
        {platform::Rect(0, 0, 100, 10), true},
        {platform::Rect(0, 0, 30, 40), true},
    };
    for (const Case& c : cases) {
        const auto graphic = importer.createGraphicFromPath(rectanglePath(c.rect));
        ASSERT_NE(graphic, nullptr);
        // Both casts are checked, so an outline that misses the rectangle test has to come back as
        // a Bézier and not get lost.
        EXPECT_EQ(std::dynamic_pointer_cast<DLRectangle>(graphic) != nullptr, c.rectangle)
            << c.rect.size.width << " x " << c.rect.size.height;
        EXPECT_EQ(std::dynamic_pointer_cast<DLBezier>(graphic) != nullptr, !c.rectangle);
    }
    importer.setCurrentCanvas(nullptr);
}

TEST_F(ImporterBuilding, RecognisedRectanglesKeepTheirPlaceUnturnedAndTurned)
{
    FakeImporter importer("x", kBuildingSVG, document);
    importer.setCurrentCanvas(canvas);
    struct Case {
        double degrees;
        platform::Point anchor;
        platform::Point origin;
        double rotation;
    };
    // Anchor plus origin gives the unturned corner (10, 20) both times. Unturned, the anchor is
    // that corner itself. Turned, it is the centre, 10 + 15 = 25 and 20 + 20 = 40, and the origin
    // lies half the size back, at (-15, -20), so that the rotation acts about the centre.
    const Case cases[] = {
        {0, {10, 20}, {0, 0}, 0},
        {30, {25, 40}, {-15, -20}, 30},
    };
    for (const Case& c : cases) {
        auto graphic = std::dynamic_pointer_cast<DLRectangle>(
            importer.createGraphicFromPath(rectanglePath(platform::Rect(10, 20, 30, 40), c.degrees)));
        ASSERT_NE(graphic, nullptr) << c.degrees;
        // Compared with a tolerance, because the turned corners carry rounding from the sine and
        // cosine.
        EXPECT_NEAR(graphic->anchorX(), c.anchor.x, 1e-9) << c.degrees;
        EXPECT_NEAR(graphic->anchorY(), c.anchor.y, 1e-9) << c.degrees;
        EXPECT_NEAR(graphic->x(), c.origin.x, 1e-9) << c.degrees;
        EXPECT_NEAR(graphic->y(), c.origin.y, 1e-9) << c.degrees;
        EXPECT_NEAR(graphic->width(), 30, 1e-9);
        EXPECT_NEAR(graphic->height(), 40, 1e-9);
        EXPECT_NEAR(graphic->rotation(), c.rotation, 1e-9);
        // No fill is expressed by the library's null item, not by a null pointer.
        EXPECT_EQ(graphic->fill(), std::shared_ptr<DLLibraryItem>(document->library()->nullItem()));
    }
    importer.setCurrentCanvas(nullptr);
}

TEST_F(ImporterBuilding, DashesAndStrokeSettingsComeFromThePath)
{
    FakeImporter importer("x", kBuildingSVG, document);
    importer.setCurrentCanvas(canvas);
    struct Case {
        std::vector<double> pattern;
        double dash, gap;
    };
    // A single length serves as both dash and gap, so {4} gives 4 and 4. From a longer pattern the
    // first two are taken: {6, 2, 1} gives 6 and 2, and the 1 is dropped.
    for (const Case& c : {Case{{4}, 4, 4}, Case{{6, 2, 1}, 6, 2}}) {
        auto path = rectanglePath(platform::Rect(0, 0, 30, 40));
        path.setLineDash(c.pattern, 1.5);
        path.setLineWidth(3);
        // Cast to the class that holds the stroke settings, as the kind of shape does not matter
        // here.
        auto graphic = std::dynamic_pointer_cast<DLPathGraphic>(importer.createGraphicFromPath(path));
        ASSERT_NE(graphic, nullptr);
        EXPECT_TRUE(graphic->hasStrokePattern());
        EXPECT_EQ(graphic->strokePatternDash(), c.dash);
        EXPECT_EQ(graphic->strokePatternGap(), c.gap);
        EXPECT_EQ(graphic->strokeWidth(), 3);
    }
    // A free outline keeps its bounds' origin as its anchor.
    platform::BezierPath wedge;
    wedge.moveToPoint({5, 7});
    wedge.lineToPoint({45, 9});
    wedge.lineToPoint({20, 60});
    wedge.closePath();
    auto bezier = std::dynamic_pointer_cast<DLBezier>(importer.createGraphicFromPath(wedge));
    ASSERT_NE(bezier, nullptr);
    // The smallest x among the corners 5, 45 and 20 is 5, and the smallest y among 7, 9 and 60 is
    // 7. The anchor takes up that whole offset, which leaves the position at zero.
    EXPECT_EQ(bezier->anchor(), platform::Point(5, 7));
    EXPECT_EQ(bezier->position(), platform::Point(0, 0));
    // Nothing non-finite reaches the model.
    platform::BezierPath broken;
    broken.moveToPoint({0, 0});
    broken.lineToPoint({std::numeric_limits<double>::infinity(), 3});
    broken.lineToPoint({3, 8});
    broken.closePath();
    // One infinite coordinate rejects the whole outline, and an empty path is refused the same
    // way. Code that calls this with outlines from a file has to expect null.
    EXPECT_EQ(importer.createGraphicFromPath(broken), nullptr);
    EXPECT_EQ(importer.createGraphicFromPath(platform::BezierPath()), nullptr);
    importer.setCurrentCanvas(nullptr);
}

// A Bézier being built moves its path where it is only while no one else
// can see that path; with undo on, or the path held elsewhere, the old path
// stays as it was. Every way, it ends exactly where the setters put it.
TEST_F(ImporterBuilding, ABezierPlacedOnAFlippedCanvasEndsAlikeAndLeavesOthersTheirPath)
{
    // The reverse of the choice in SetUp: this test needs the flipped origin, and asserts it
    // before going on.
    canvas->setOriginType(1);
    if (!canvas->isFlipped())
        canvas->setOriginType(2);
    ASSERT_TRUE(canvas->isFlipped());
    FakeImporter importer("x", kBuildingSVG, document);
    importer.fakeSize = {200, 150};
    importer.fakeOriginAtTop = true;
    importer.setCurrentCanvas(canvas);
    platform::BezierPath curve;
    // The results are compared exactly below, and fractional coordinates let a difference in
    // rounding between the two ways of moving the path show up.
    curve.moveToPoint({5.3, 7.1});
    curve.curveToPoint({41.7, 9.9}, {12.2, -3.3}, {30.1, 22.4});
    curve.lineToPoint({20.05, 60.7});
    curve.closePath();
    struct Case {
        const char* name;
        bool undoOn;
        bool heldElsewhere;
    };
    // The first case sets the reference for the other two. It runs with undo on, where the path is
    // replaced and not changed in place.
    const Case cases[] = {
        {"undo on", true, false},
        {"held elsewhere, undo off", false, true},
        {"no one else, undo off", false, false},
    };
    std::optional<QString> firstPath;
    platform::Rect firstFrame;
    platform::Point firstAnchor;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Being optional, the scope exists only in the cases without undo. It ends with each pass
        // of the loop, which turns registration back on for the next one.
        std::optional<platform::UndoRegistrationDisabledScope> undoOff;
        if (!c.undoOn)
            undoOff.emplace(document->undoManager());
        auto bezier = std::dynamic_pointer_cast<DLBezier>(importer.createGraphicFromPath(curve));
        ASSERT_NE(bezier, nullptr);
        // Watches the path without owning it. A shared pointer would itself count as holding the
        // path elsewhere, and the last case could no longer test a path with a single owner.
        const std::weak_ptr<DLPath> seen = bezier->path();
        const DLPathPtr held = c.heldElsewhere ? bezier->path() : nullptr;
        // Taken as text before the flip, so it still tells the old shape if the path object is
        // changed in place.
        const QString before = bezier->path()->description();
        importer.flipGraphicIfNeeded(bezier);
        // The old path is checked only where it must survive untouched. In the last case it may be
        // moved in place, so being the same object with another description is correct there. The
        // lock is taken after the flip and cannot influence it.
        if (const auto old = seen.lock(); old && (c.undoOn || held)) {
            EXPECT_NE(old, bezier->path());
            EXPECT_EQ(old->description(), before);
        }
        if (!firstPath) {
            firstPath = bezier->path()->description();
            firstFrame = bezier->cachedFrame();
            firstAnchor = bezier->anchor();
            continue;
        }
        // Exact equality, without a tolerance: moving the path in place must give the same numbers
        // as replacing it.
        EXPECT_EQ(bezier->path()->description(), *firstPath);
        EXPECT_EQ(bezier->cachedFrame(), firstFrame);
        EXPECT_EQ(bezier->anchor(), firstAnchor);
    }
    importer.setCurrentCanvas(nullptr);
}

TEST_F(ImporterBuilding, OneShapeInTheCallersCanvasStandsAloneCentredOnTheDropPoint)
{
    canvas->setSize({200, 100});
    importPaths(QStringLiteral("one.svg"), {rectanglePath(platform::Rect(0, 0, 40, 20))}, canvas, {100, 50});
    ASSERT_EQ(canvas->rootGroup()->shapesAndGroups().size(), 1u);
    auto shape = canvas->rootGroup()->shapesAndGroups().front();
    EXPECT_TRUE(std::dynamic_pointer_cast<DLRectangle>(shape));
    // Half of 40 × 20 is taken off the drop point: 100 - 20 = 80 and 50 - 10 = 40.
    EXPECT_EQ(shape->rectInCanvasSpace(), platform::Rect(80, 40, 40, 20));
    EXPECT_EQ(desk->canvases().size(), 1u);
    ASSERT_EQ(delegate.finishedBoxes.size(), 1u);
    EXPECT_EQ(delegate.finishedBoxes[0], platform::Rect(80, 40, 40, 20));

    // Near the edge the shapes are kept inside the canvas.
    importPaths(QStringLiteral("edge.svg"), {rectanglePath(platform::Rect(0, 0, 40, 20))}, canvas, {195, 2});
    // Centred on (195, 2) the shape would span 175 to 215 across and begin at -8. It is pushed
    // back to 200 - 40 = 160 and to 0, with its size unchanged.
    EXPECT_EQ(canvas->rootGroup()->shapesAndGroups().back()->rectInCanvasSpace(), platform::Rect(160, 0, 40, 20));
}

TEST_F(ImporterBuilding, SeveralShapesInTheCallersCanvasMakeOneGroupNamedAfterTheFile)
{
    canvas->setSize({300, 300});
    importPaths(QStringLiteral("three.svg"),
                {rectanglePath(platform::Rect(0, 0, 10, 10)), rectanglePath(platform::Rect(20, 0, 10, 10)),
                 rectanglePath(platform::Rect(40, 0, 10, 10))},
                canvas, {150, 150});
    // The canvas gets a single entry, the group, and the three shapes are found inside it.
    ASSERT_EQ(canvas->rootGroup()->shapesAndGroups().size(), 1u);
    auto group = std::dynamic_pointer_cast<DLGroup>(canvas->rootGroup()->shapesAndGroups().front());
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->name(), QStringLiteral("three.svg Group"));
    EXPECT_EQ(group->shapesAndGroups().size(), 3u);
    // Together the shapes span 50 × 10, gaps included, and that box is centred on the drop: 150 -
    // 25 = 125 and 150 - 5 = 145.
    EXPECT_EQ(group->rectInCanvasSpace(), platform::Rect(125, 145, 50, 10));
    EXPECT_EQ(document->undoManager().undoActionName(), QStringLiteral("Import"));
    // One undo step takes back the whole import, the group along with its shapes.
    document->undoManager().undo();
    EXPECT_TRUE(canvas->rootGroup()->shapesAndGroups().empty());
}

TEST_F(ImporterBuilding, ACanvasLeftEmptyGoesUnlessTheCallerGaveIt)
{
    // With the caller's canvas even an import without outlines leaves its group behind, under the
    // file's name.
    importPaths(QStringLiteral("nothing.svg"), {}, canvas, {10, 10});
    ASSERT_EQ(canvas->rootGroup()->shapesAndGroups().size(), 1u);
    EXPECT_EQ(canvas->rootGroup()->shapesAndGroups().front()->name(), QStringLiteral("nothing.svg Group"));
    // Without a canvas the import makes one of its own and removes it again when nothing was put
    // on it. The message below shows that it was made, although the count is back to one.
    importPaths(QStringLiteral("nothing.svg"), {});
    EXPECT_EQ(desk->canvases().size(), 1u);
    EXPECT_TRUE(delegate.messages.contains(QStringLiteral("created")));
}

TEST_F(ImporterBuilding, ANaturalSizeGivesExactlyThatSizeAndOtherwiseTheGraphicsBounds)
{
    struct Case {
        platform::Size natural;
        platform::Size expected;
    };
    // A natural size is rounded up to whole points, 120.2 to 121 and 80.7 to 81. Without one the
    // canvas takes the 300 × 50 of the shape's bounds, and the shape's offset of 10 adds nothing.
    const Case cases[] = {
        {{120.2, 80.7}, {121, 81}}, // even though the shape reaches beyond it
        {{}, {300, 50}},
    };
    for (const Case& c : cases) {
        importPaths(QStringLiteral("sized.svg"), {rectanglePath(platform::Rect(10, 10, 300, 50))}, nullptr, {},
                    c.natural);
        auto made = desk->canvases().back();
        EXPECT_EQ(made->size(), c.expected);
        // "sized Canvas" is exactly 12 characters long, so the cut ignores a number added to keep
        // names apart. Unlike the group's name, the canvas name drops the file's extension.
        EXPECT_EQ(made->name().left(12), QStringLiteral("sized Canvas"));
    }
    // Index 0 is the document's first canvas, so the second import's canvas is at index 2, where
    // the repeated name gets its number.
    EXPECT_EQ(desk->canvases()[2]->name(), QStringLiteral("sized Canvas 2"));
    // The canvas stands 7 points right of the desk's content, tops level.
    const auto first = desk->canvases()[0];
    const auto made = desk->canvases()[1];
    EXPECT_EQ(made->position().x, first->position().x + first->width() + 7);
    // Position plus height is the top edge, so canvases of different heights still line up there.
    EXPECT_EQ(made->position().y + made->height(), first->position().y + first->height());
}

TEST_F(ImporterBuilding, TheModelBoundaryClampsCanvasesAndLimitsTheGraphicCount)
{
    DLImportLimits limits = DLImportLimits::current();
    const DLImportLimits saved = limits;
    limits.maximumCanvasSide = 1000;
    limits.maximumGraphicCount = 3;
    DLImportLimits::setCurrent(limits);
    // Restores the limits on every way out, including a failing ASSERT. The guard refers to the
    // saved copy, which is declared before it and so outlives it.
    platform::ScopeGuard restore([&] { DLImportLimits::setCurrent(saved); });

    importPaths(QStringLiteral("huge.svg"), {rectanglePath(platform::Rect(0, 0, 30, 30))}, nullptr, {},
                {1e9, 40});
    // Each side is clamped on its own: 1e9 comes down to 1000 while 40 stays.
    EXPECT_EQ(desk->canvases().back()->size(), platform::Size(1000, 40));
    // A side that is not a number counts as missing: the graphics' bounds decide.
    importPaths(QStringLiteral("nan.svg"), {rectanglePath(platform::Rect(0, 0, 30, 30))}, nullptr, {},
                {50, std::numeric_limits<double>::quiet_NaN()});
    // One unusable side discards the whole natural size, so the valid 50 is not used either.
    EXPECT_EQ(desk->canvases().back()->size(), platform::Size(30, 30));

    const size_t canvasesBefore = desk->canvases().size();
    // Four outlines against a limit of three, so the last one goes over.
    std::vector<platform::BezierPath> many(4, rectanglePath(platform::Rect(0, 0, 30, 30)));
    importPaths(QStringLiteral("many.svg"), many);
    // A count of one also shows that the clamped and the unusable size above were accepted without
    // a failure.
    ASSERT_EQ(delegate.failedIssues.size(), 1u);
    EXPECT_TRUE(delegate.failedIssues[0].message().contains(QStringLiteral("3 graphics")));
    // The failed import must not leave its canvas, or the graphics made before the limit was
    // reached, on the desk.
    EXPECT_EQ(desk->canvases().size(), canvasesBefore);
}

TEST_F(ImporterBuilding, GraphicsOfTwoCanvasesHaveNoCommonBoundingBox)
{
    auto other = DLCanvas::canvasWithDesk(desk);
    desk->addCanvas(other);
    auto a = DLGraphic::graphicWithCanvas<DLRectangle>(canvas);
    auto b = DLGraphic::graphicWithCanvas<DLRectangle>(other);
    a->setFrame(platform::Rect(0.4, 0.6, 10.2, 10));
    // The edges are rounded to whole points, not the size: 0.4 goes to 0 and 10.6 to 11 across,
    // 0.6 goes to 1 and 10.6 to 11 along the other axis. The size follows as 11 × 10.
    EXPECT_EQ(DLImporter::boundingBoxForGraphics({a}, true), platform::Rect(0, 1, 11, 10));
    EXPECT_TRUE(DLImporter::boundingBoxForGraphics({}, true).isNull());
    // Each canvas has its own coordinates, so mixing them is a broken precondition that throws,
    // whereas an empty list is valid and gives the null rectangle.
    EXPECT_THROW(DLImporter::boundingBoxForGraphics({a, b}, false), platform::PreconditionFailure);
}
