// The Bézier graphic: creation from a platform path, the archive with the
// old alignment table, moves, flips, baking the transformation into the
// points, setPath's undo and notices, the frame and size setters, the anchor
// placement after path changes, sharpening and the editing flags.
#include "model/graphics/DLBezier.h"

#include "PathTestSupport.h"
#include "app/AppTestSupport.h"

#include "app/DLAppDelegate.h"
#include "model/document/DLCanvas.h"
#include "model/document/DLDocument.h"
#include "model/document/DLUndoManager.h"
#include "model/graphics/DLPropertyValueProviders.h"
#include "model/providers/DLValueProvider.h"
#include "foundation/DLGeometry.h"
#include "model/graphics/DLGroup.h"
#include "model/library/DLColor.h"
#include "model/library/DLLibrary.h"
#include "model/library/DLNullItem.h"
#include "platform/ArchivedObjects.h"
#include "platform/KeyedArchiver.h"
#include "platform/UserDefaults.h"
#include "render/DLBezierRenderer.h"
#include "model/editing/DLGizmo.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using platform::BezierPath;
using platform::Point;
using platform::Rect;
using platform::Value;
using platform::ValueArray;

namespace {

// Every point's position and absolute handles, mapped to canvas space.
std::vector<Point> canvasPoints(const DLBezier& bezier)
{
    std::vector<Point> points;
    // One matrix, taken when the helper is called, maps every point of the graphic, so two calls
    // around a change compare what is seen on the canvas even where rotation, scale or anchor
    // differ.
    const auto t = bezier.canvasFromShapeTransform();
    for (const auto& contour : bezier.path()->contours())
        for (const DLPathPoint& p : contour) {
            // Each path point adds three entries in the order position, entering handle, exiting
            // handle. Index 4 of the result is therefore the entering handle of the second point.
            points.push_back(t.transformPoint(p.position()));
            points.push_back(t.transformPoint(p.absoluteEnteringControlPoint()));
            points.push_back(t.transformPoint(p.absoluteExitingControlPoint()));
        }
    return points;
}

// The first list holds the expected points and the second the actual ones. The size check comes
// first because the loop indexes both lists by the length of the first. A failed ASSERT leaves
// only this helper, and the calling test goes on.
void expectSamePoints(const std::vector<Point>& a, const std::vector<Point>& b)
{
    ASSERT_EQ(a.size(), b.size());
    for (size_t i = 0; i < a.size(); ++i) {
        SCOPED_TRACE(i);
        expectPoint(b[i], a[i], 1e-6);
    }
}

// Writes the keys it is given; decoded as a DLBezier it stands for an older
// or damaged document.
class BezierArchiveWriter : public platform::Object {
    DL_OBJECT(BezierArchiveWriter, platform::Object)

public:
    // Has to be set before the object is archived, since calling an empty std::function throws.
    std::function<void(platform::KeyedArchiver&)> write;
    void encodeWithCoder(platform::KeyedArchiver& coder) const override { write(coder); }
};

// Stands for a path archived in the old layout (a platform path and an
// alignment table instead of contours).
class LegacyPathWriter : public BezierArchiveWriter {
    // A class of its own, because the unarchiver maps by archived class name: one archive can hold
    // both writers, with the outer one read as DLBezier and this one as DLPath.
    DL_OBJECT(LegacyPathWriter, BezierArchiveWriter)
};

class BezierGraphicTest : public DocumentTest {
protected:
    void SetUp() override
    {
        DocumentTest::SetUp();
        registerBezierClasses();
        document = newDocument();
        canvas = document->allCanvases().front();
        // Tests start on an unflipped canvas. Those that depend on the orientation set the flag
        // themselves for each pass of their loop.
        canvas->setIsFlipped(false);
    }

    std::shared_ptr<DLBezier> addBezier(const BezierPath& path)
    {
        // Creation only ties the graphic to the canvas; it joins the graphic tree through
        // addGraphic on the root group. Tests that need a graphic outside the tree call
        // bezierWithBezierPath directly.
        auto bezier = DLBezier::bezierWithBezierPath(path, canvas);
        EXPECT_TRUE(bezier);
        canvas->rootGroup()->addGraphic(bezier);
        return bezier;
    }
    // A closed rectangle path of the rect.
    std::shared_ptr<DLBezier> addRectangle(const Rect& r)
    {
        return addBezier(BezierPath::bezierPathWithRect(r));
    }

    // The keys of a real Bézier's bases, then those the case writes.
    std::shared_ptr<DLBezier> decode(std::function<void(platform::KeyedArchiver&)> write)
    {
        auto base = DLGraphic::graphicWithCanvas<DLBezier>(canvas);
        auto writer = std::make_shared<BezierArchiveWriter>();
        // The closure owns the base graphic and the case's writer, because it runs later, when the
        // archiver reaches the object.
        writer->write = [base, write = std::move(write)](platform::KeyedArchiver& coder) {
            // The qualified call bypasses virtual dispatch, so DLBezier's own encoding does not
            // run. Its keys are present only if the case writes them, which is how a missing or
            // old path can be simulated.
            base->DLPathGraphic::encodeWithCoder(coder);
            write(coder);
        };
        const QByteArray data = platform::KeyedArchiver::archivedDataWithRootObject(writer);
        platform::KeyedUnarchiver coder(data);
        // The archive names the writer classes, so both names are redirected to the real classes.
        // This has to be done before the root object is decoded.
        coder.setClass(QStringLiteral("DLBezier"), QStringLiteral("BezierArchiveWriter"));
        coder.setClass(QStringLiteral("DLPath"), QStringLiteral("LegacyPathWriter"));
        auto bezier = coder.decodeObjectOfClass<DLBezier>(QStringLiteral("root"));
        // A decoding error is reported here without ending the test; the callers assert that the
        // result is not null before they use it.
        EXPECT_FALSE(coder.hasError()) << coder.errorMessage().toStdString();
        return bezier;
    }

    // The Bézier written to an archive and read back.
    static std::shared_ptr<DLBezier> archivedAndRead(const std::shared_ptr<DLBezier>& bezier)
    {
        QString error;
        const QByteArray data = platform::KeyedArchiver::archivedDataWithRootObject(bezier, &error);
        EXPECT_TRUE(error.isEmpty()) << error.toStdString();
        // The unarchiver returns a general object pointer. The cast gives null both for a failed
        // read and for a wrong class, and the check below reports either with the archiver's
        // message.
        auto decoded = std::dynamic_pointer_cast<DLBezier>(
            platform::KeyedUnarchiver::unarchivedObjectOfClass(QStringLiteral("DLBezier"), data, &error));
        EXPECT_TRUE(decoded) << error.toStdString();
        return decoded;
    }

    DLUndoManager& undo() { return document->undoManager(); }

    std::shared_ptr<DLDocument> document;
    std::shared_ptr<DLCanvas> canvas;
};

} // namespace

DL_DEFINE_CLASS(BezierArchiveWriter)
DL_DEFINE_CLASS(LegacyPathWriter)

TEST_F(BezierGraphicTest, CreationFromPlatformPath)
{
    // A path without any segment gives no graphic at all. That holds for the empty path and for a
    // lone move, which has a point but draws nothing.
    EXPECT_FALSE(DLBezier::bezierWithBezierPath(BezierPath(), canvas));
    BezierPath lone;
    lone.moveToPoint({1, 1});
    EXPECT_FALSE(DLBezier::bezierWithBezierPath(lone, canvas));

    for (bool flipped : {false, true}) {
        SCOPED_TRACE(flipped ? "flipped" : "ordinary");
        canvas->setIsFlipped(flipped);
        // Origin and size use four different numbers, so a swap of x and y or of width and height
        // would show.
        const Rect r(30, 40, 20, 10);
        BezierPath source = BezierPath::bezierPathWithRect(r);
        source.setLineCapStyle(platform::LineCapStyle::Round);
        source.setLineJoinStyle(platform::LineJoinStyle::Bevel);
        source.setWindingRule(platform::WindingRule::EvenOdd);
        source.setMiterLimit(3);
        auto bezier = DLBezier::bezierWithBezierPath(source, canvas);
        ASSERT_TRUE(bezier);
        EXPECT_EQ(bezier->defaultName(), QStringLiteral("Bezier"));
        // x() and y() are measured from the anchor, so only their sum with the anchor is the
        // canvas position. The sum is 30 and 40 in both orientations, wherever the anchor itself
        // is placed.
        EXPECT_NEAR(bezier->x() + bezier->anchorX(), 30, 1e-9);
        EXPECT_NEAR(bezier->y() + bezier->anchorY(), 40, 1e-9);
        EXPECT_NEAR(bezier->width(), 20, 1e-9);
        EXPECT_NEAR(bezier->height(), 10, 1e-9);
        // The closed rectangle has one point per corner and no extra point for the closing
        // segment. Its edges are straight, so there are no tangent handles and the gizmo count
        // equals the point count.
        EXPECT_EQ(bezier->path()->numberOfPointsInContour(0), 4);
        EXPECT_EQ(bezier->controlPointGizmos().size(), 4u);
        EXPECT_EQ(bezier->rendererClass().name(), QStringLiteral("DLBezierRenderer"));
        // The graphic keeps the styles as plain numbers: Round is read back as 1, Bevel as 2 and
        // EvenOdd as 1.
        EXPECT_EQ(bezier->lineCapStyle(), 1u);
        EXPECT_EQ(bezier->lineJoinStyle(), 2u);
        EXPECT_EQ(bezier->windingRule(), 1u);
        EXPECT_DOUBLE_EQ(bezier->miterLimit(), 3);
        // The winding rule has to reach the path that is drawn as well as the graphic's property,
        // or holes would be filled differently on screen.
        auto drawn = bezier->drawingPathInShape();
        ASSERT_TRUE(drawn);
        EXPECT_EQ(drawn->windingRule(), platform::WindingRule::EvenOdd);
        // No fill, a black stroke, no text.
        EXPECT_EQ(bezier->fill(), DLNullItem::nullItem());
        EXPECT_EQ(bezier->strokeColor(), document->library()->blackColor());
        EXPECT_FALSE(bezier->supportsText());
        EXPECT_TRUE(bezier->isGradientBasedOnPathBounds());
    }
}

TEST_F(BezierGraphicTest, ArchiveRoundTrip)
{
    auto bezier = addRectangle(Rect(0, 0, 20, 10));
    // Point data is keyed by the point's identifier and not by its index, so the key is asked from
    // the path.
    const qint64 first = bezier->path()->identifierOfPointAtIndex(0, 0);
    bezier->setPathPointData(
        {{first, DLBezierPathPointData::bezierPathPointData()->dataWithXAlignment(2, 1)},
         {99, DLBezierPathPointData::bezierPathPointData()}}); // default data is never stored
    // Of the two entries only the one with alignment 2 is kept. The assertion guards the lookup by
    // identifier after decoding, since at() throws for a missing key.
    ASSERT_EQ(bezier->pathPointData().size(), 1u);
    auto decoded = archivedAndRead(bezier);
    ASSERT_TRUE(decoded);
    // Path and frame are compared by value, because the decoded graphic has a path object of its
    // own.
    EXPECT_EQ(decoded->path()->description(), bezier->path()->description());
    EXPECT_EQ(decoded->cachedFrame(), bezier->cachedFrame());
    ASSERT_EQ(decoded->pathPointData().size(), 1u);
    EXPECT_EQ(decoded->pathPointData().at(first)->xAlignment(), 2);
}

// The fill and stroke switches are the inspector's, not values a variable
// drives: a file binding them reads without those bindings (and keeps the
// others), so opening it cannot start changing colours.
TEST_F(BezierGraphicTest, ABindingOfTheFillOrStrokeSwitchIsDroppedWhenRead)
{
    auto bezier = addRectangle(Rect(0, 0, 20, 10));
    DLPropertyValueProviders providers;
    // The three keys get the same expression, so only the key can decide what is dropped. The
    // binding of x is the control: a reader that discarded all bindings would fail on it.
    for (const char* key : {"hasFill", "hasStroke", "x"}) {
        KXError error;
        auto provider = DLValueProviderExpression::providerWithExpression(QStringLiteral("1 + 0"), bezier.get(), &error);
        ASSERT_TRUE(provider);
        providers.set(QString::fromLatin1(key), provider);
    }
    bezier->setPropertyValueProviders(providers);
    auto decoded = archivedAndRead(bezier);
    ASSERT_TRUE(decoded);
    EXPECT_TRUE(decoded->propertyValueProviders().contains(QStringLiteral("x")));
    EXPECT_FALSE(decoded->propertyValueProviders().contains(QStringLiteral("hasFill")));
    EXPECT_FALSE(decoded->propertyValueProviders().contains(QStringLiteral("hasStroke")));
}

TEST_F(BezierGraphicTest, ArchivesWithoutPathOrPointData)
{
    // No usable path: an empty path, never none.
    {
        // The case writes nothing, so the archive holds the keys of the base classes and no path
        // key. The result still has a path object, which lets callers use path() without a null
        // check.
        auto bezier = decode([](platform::KeyedArchiver&) {});
        ASSERT_TRUE(bezier);
        ASSERT_TRUE(bezier->path());
        EXPECT_TRUE(bezier->path()->isEmpty());
        EXPECT_EQ(bezier->cachedFrame(), Rect());
        EXPECT_TRUE(bezier->controlPointGizmos().empty());
    }

    // The old alignment table becomes per-point data for the points that differ.
    const ValueArray table{Value(ValueArray{Value(Point{1, 0}), Value(Point{2, 1}), Value(Point{0.9, 0}),
                                            Value(Point{1, 0}), Value(Point{7, 7})})}; // one entry too many
    // Traced by point: (1, 0) at points 0 and 3 equals the default and leaves no data, (2, 1) at
    // point 1 is stored as it is, and (0.9, 0) at point 2 is cut to (0, 0), which differs from the
    // default and is stored too. The fifth pair has no point and is ignored, so two entries
    // remain.
    auto migrated = decode([&](platform::KeyedArchiver& coder) {
        auto oldPath = std::make_shared<LegacyPathWriter>();
        // Capturing by reference is enough, because both writers run while decode builds its
        // archive, before the table goes out of scope.
        oldPath->write = [&](platform::KeyedArchiver& inner) {
            inner.encodeObject(
                std::make_shared<platform::BezierPathObject>(polyline({{0, 0}, {10, 0}, {10, 10}, {0, 10}}, true)),
                QStringLiteral("bezierPath"));
            inner.encodeArray(table, QStringLiteral("contoursAlignment"));
        };
        coder.encodeObject(oldPath, QStringLiteral("path"));
    });
    ASSERT_TRUE(migrated);
    const auto& data = migrated->pathPointData();
    EXPECT_EQ(data.size(), 2u);
    // The keys are identifiers. For a path just built from a platform path they follow the order
    // of the points, so 1 is the second point.
    ASSERT_TRUE(data.contains(1));
    EXPECT_EQ(data.at(1)->xAlignment(), 2);
    EXPECT_EQ(data.at(1)->yAlignment(), 1);
    ASSERT_TRUE(data.contains(2)); // (0.9, 0) truncates to (0, 0)
    EXPECT_EQ(data.at(2)->xAlignment(), 0);
    EXPECT_EQ(data.at(2)->yAlignment(), 0);
    // Once its entries have become point data the table is gone from the path, leaving one source
    // for the alignments.
    EXPECT_FALSE(migrated->path()->contoursAlignment().has_value());
}

TEST_F(BezierGraphicTest, MovesAndFlips)
{
    auto bezier = addRectangle(Rect(0, 0, 100, 50));
    const Point anchor = bezier->anchor();
    // This move shifts the anchor and leaves the points alone: the first point is still at (0, 0)
    // in shape space while the anchor is 10 further right.
    bezier->moveByOffset({10, 0});
    EXPECT_NEAR(bezier->anchorX(), anchor.x + 10, 1e-9);
    expectPoint(bezier->path()->positionOfPointAtIndex(0, 0), {0, 0});

    {
        // Inside one bracket the anchor is re-placed only when it closes.
        DLChangeBracket changes(document);
        // This move is the opposite of the one above: the points shift in shape space and the
        // anchor stays, until the closing bracket moves the offset into the anchor.
        bezier->moveRelativeToAnchorByOffset({10, 0});
        expectPoint(bezier->path()->positionOfPointAtIndex(0, 0), {10, 0});
        EXPECT_NEAR(bezier->x(), 10, 1e-9);
    }
    // The anchor kept at its default corner follows the bounds; the shape stays.
    EXPECT_NEAR(bezier->x(), 0, 1e-9);
    // 10 comes from moveByOffset and 10 from the anchor being re-placed as the bracket closed.
    EXPECT_NEAR(bezier->anchorX(), anchor.x + 20, 1e-9);

    // The fourth point breaks the symmetry of the outline, so its new position tells which axis
    // was mirrored.
    auto flipped = addBezier(polyline({{0, 0}, {100, 0}, {100, 50}, {10, 10}}, true));
    {
        DLChangeBracket changes(document);
        // The first argument mirrors x within the bounds: between 0 and 100 an x of 10 becomes 90,
        // and y stays 10.
        flipped->flipVertical(true, false);
        expectPoint(flipped->path()->positionOfPointAtIndex(3, 0), {90, 10});
    }
    auto mirrored = addBezier(polyline({{0, 0}, {100, 0}, {100, 50}, {10, 10}}, true));
    {
        DLChangeBracket changes(document);
        // The second argument mirrors y within the bounds: between 0 and 50 a y of 10 becomes 40,
        // and x stays 10.
        mirrored->flipVertical(false, true);
        expectPoint(mirrored->path()->positionOfPointAtIndex(3, 0), {10, 40});
    }
}

TEST_F(BezierGraphicTest, ApplyTransformationKeepsPictureAndPointData)
{
    for (bool flippedCanvas : {false, true}) {
        SCOPED_TRACE(flippedCanvas ? "flipped" : "ordinary");
        canvas->setIsFlipped(flippedCanvas);
        BezierPath source;
        source.moveToPoint({0, 0});
        // The curve gives the first two points real handles, so the comparison below also covers
        // how handles are rotated and scaled.
        source.curveToPoint({40, 0}, {10, 20}, {30, 20});
        source.lineToPoint({40, 30});
        auto bezier = addBezier(source);
        {
            // Identifiers out of element order (2, 1, 0), as after edits.
            DLChangeBracket changes(document);
            // The path is copied, edited and handed back through setPath, which is where the
            // graphic learns of the change.
            auto reversed = bezier->path()->copy();
            reversed->reverseOrderOfPointsInContour(0);
            bezier->setPath(reversed);
        }
        bezier->setRotation(90);
        bezier->setScaleX(2);
        // Taken after the reversal and after rotation and scale are set, so it records the
        // transformed picture that baking has to preserve.
        const std::vector<Point> before = canvasPoints(*bezier);
        std::vector<qint64> ids;
        for (const DLPathPoint& p : bezier->path()->contourAtIndex(0))
            ids.push_back(p.identifier());
        // The data hangs on the middle point, under an identifier read after the reversal.
        bezier->setPathPointData({{ids[1], DLBezierPathPointData::bezierPathPointData()->dataWithXAlignment(2)}});

        // Writes the rotation and scale into the points and resets the properties to 0 and 1. The
        // canvas positions of points and handles may not change by this.
        bezier->applyTransformation();
        EXPECT_DOUBLE_EQ(bezier->rotation(), 0);
        EXPECT_DOUBLE_EQ(bezier->scaleX(), 1);
        EXPECT_DOUBLE_EQ(bezier->scaleY(), 1);
        expectSamePoints(before, canvasPoints(*bezier));
        // With the transformation gone the anchor is back at its default corner. On the ordinary
        // canvas that corner has the smallest y, so y() is 0. On a flipped one it has the largest,
        // so the shape reaches from -height to 0.
        EXPECT_NEAR(bezier->x(), 0, 1e-6);
        EXPECT_NEAR(bezier->y(), flippedCanvas ? -bezier->height() : 0, 1e-6);
        // Each point kept its identifier, so its data stays with it.
        std::vector<qint64> after;
        for (const DLPathPoint& p : bezier->path()->contourAtIndex(0))
            after.push_back(p.identifier());
        EXPECT_EQ(after, ids);
        // Confirms that the identifiers really were out of order. With 0, 1, 2 a method that
        // renumbered the points would pass unnoticed.
        EXPECT_EQ(ids, (std::vector<qint64>{2, 1, 0}));
        EXPECT_TRUE(bezier->pathPointData().contains(ids[1]));
        EXPECT_FALSE(bezier->needsTransformation());
    }
}

TEST_F(BezierGraphicTest, SetPathIsOneUndoStepPerGroup)
{
    auto bezier = addRectangle(Rect(0, 0, 10, 10));
    undo().endAutomaticGrouping(); // creation is a step of its own
    // A second reference to the first path. The comparison at the end relies on setPath putting a
    // new path in place and leaving this object as it was.
    const DLPathPtr original = bezier->path();
    // Scaled about the origin, so the anchor stays where it is.
    auto moved = [](const DLPathPtr& p, double factor) {
        auto copy = p->copy();
        copy->scaleX(factor, 1);
        return copy;
    };
    const int stepsBefore = undo().undoStepCount();
    {
        // The width goes from 10 to 20 and then to 60 inside one group, and both changes have to
        // end up in a single step.
        platform::UndoGroupScope group(undo());
        bezier->setPath(moved(original, 2));
        bezier->setPath(moved(bezier->path(), 3));
    }
    EXPECT_EQ(undo().undoStepCount(), stepsBefore + 1);
    EXPECT_EQ(undo().undoActionName(), QStringLiteral("Change Path"));
    {
        // A new group starts a new step, even though it changes the same property of the same
        // graphic. The width is now 30.
        platform::UndoGroupScope group(undo());
        bezier->setPath(moved(bezier->path(), 0.5));
    }
    EXPECT_EQ(undo().undoStepCount(), stepsBefore + 2);
    // The first undo goes from 30 back to 60, the second from 60 straight to 10, without stopping
    // at the 20 in between.
    undo().undo();
    undo().undo();
    // Undoing restores the path from before the first change of the group.
    EXPECT_EQ(bezier->path()->description(), original->description());
    // Frame and handles are derived from the path, so undo has to bring them up to date along with
    // it.
    EXPECT_EQ(bezier->cachedFrame(), original->bounds());
    EXPECT_EQ(bezier->controlPointGizmos().size(), 4u);
}

// A move never changes a path someone else can still see: undo takes the
// old one back, another holder keeps it as it was, and with undo off no
// step is recorded.
TEST_F(BezierGraphicTest, MovesLeaveAnOldPathOthersCanSeeAsItWas)
{
    struct Case {
        const char* name;
        bool undoOn;
        bool heldElsewhere;
    };
    // The cases cover the two reasons to keep the old path intact, undo and another holder, and
    // then the situation where neither applies.
    const Case cases[] = {
        {"undo on", true, false},
        {"held elsewhere, undo off", false, true},
        {"no one else, undo off", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto bezier = addRectangle(Rect(0, 0, 10, 10));
        undo().endAutomaticGrouping();
        // An old alignment table: a moved path never keeps it.
        bezier->path()->setContoursAlignment(platform::ValueArray{Value(qint64(0))});
        // Kept as text, because a pointer to the path would itself be another holder and spoil the
        // last case.
        const QString before = bezier->path()->description();
        const DLPathPtr held = c.heldElsewhere ? bezier->path() : nullptr;
        const int stepsBefore = undo().undoStepCount();
        if (!c.undoOn)
            undo().disableUndoRegistration();
        {
            // Inside one bracket the anchor stays, so the points show the move.
            DLChangeBracket changes(document);
            // y() is measured from the anchor, so setting it shifts the points by 7.5 while the
            // anchor stays.
            bezier->setY(7.5);
            expectPoint(bezier->path()->positionOfPointAtIndex(0, 0), {0, 7.5});
            EXPECT_EQ(bezier->cachedFrame(), Rect(0, 7.5, 10, 10));
            EXPECT_FALSE(bezier->path()->contoursAlignment().has_value());
        }
        // Registration has to be enabled again before the next case, which uses the same undo
        // manager.
        if (!c.undoOn)
            undo().enableUndoRegistration();
        if (held) {
            // The graphic has moved on to another path object, and the holder's path still reads
            // as it did before the move.
            EXPECT_NE(held, bezier->path());
            EXPECT_EQ(held->description(), before);
        }
        if (c.undoOn) {
            undo().endAutomaticGrouping();
            // Asserted and not just expected: without a step of its own the undo below would take
            // back the creation of the graphic.
            ASSERT_EQ(undo().undoStepCount(), stepsBefore + 1);
            undo().undo();
            EXPECT_EQ(bezier->path()->description(), before);
        } else {
            EXPECT_EQ(undo().undoStepCount(), stepsBefore);
        }
    }
}

TEST_F(BezierGraphicTest, WidthAndHeightScaleAboutTheNearEdge)
{
    auto bezier = addBezier(polyline({{10, 0}, {30, 0}, {30, 8}}, false));
    // A curve handle scales with its point.
    {
        DLChangeBracket changes(document);
        auto withHandle = bezier->path()->copy();
        // Handles are given relative to their point, so this entering handle ends 4 to the left of
        // the point.
        withHandle->setPathPointAtIndex(1, 0, withHandle->positionOfPointAtIndex(1, 0), {-4, 0}, {});
        withHandle->moveByOffset({10, 0});
        // Switched off before the new path is set. Otherwise closing the bracket would move the
        // anchor to the corner again and x() would be 0, not 10.
        bezier->setIsKeepingAnchorAtDefaultPosition(false);
        bezier->setPath(withHandle);
    }
    ASSERT_NEAR(bezier->x(), 10, 1e-9);
    ASSERT_NEAR(bezier->width(), 20, 1e-9);
    // The factor is 40 / 20 = 2 about the left edge at x = 10. The point at 30 goes to 10 + 2 * 20
    // = 50, and its handle, being relative, grows from -4 to -8.
    bezier->setWidth(40);
    EXPECT_NEAR(bezier->x(), 10, 1e-9);
    EXPECT_NEAR(bezier->width(), 40, 1e-9);
    expectPoint(bezier->path()->positionOfPointAtIndex(1, 0), {50, 0});
    expectPoint(bezier->path()->pathPointAtIndex(1, 0).enteringControlPoint(), {-8, 0});
    bezier->setHeight(16);
    EXPECT_NEAR(bezier->height(), 16, 1e-9);
    EXPECT_NEAR(bezier->y(), 0, 1e-9);

    // Through key-value coding, as the inspector writes.
    bezier->setValueForKey(Value(20.0), QStringLiteral("width"));
    EXPECT_NEAR(bezier->width(), 20, 1e-9);

    // A horizontal line's points all lie on its bottom edge: scaling its
    // height moves none of them.
    auto line = addBezier(polyline({{0, 0}, {10, 0}}, false));
    line->setHeight(50);
    // A flat line reports a height of 0.001 and not 0. After asking for 50 it still does, since
    // the points have no distance from the edge they are scaled about.
    EXPECT_NEAR(line->height(), 0.001, 1e-12);

    // A graphic without points has no size to scale and keeps it.
    auto empty = DLGraphic::graphicWithCanvas<DLBezier>(canvas);
    EXPECT_EQ(empty->cachedFrame(), Rect());
    empty->setWidth(30);
    empty->setHeight(30);
    EXPECT_EQ(empty->cachedFrame(), Rect());
    // Validation rewrites the proposed value in place and still returns true. With no points, a
    // sensible size and a tiny one both come back as 0, the size the graphic has.
    for (double proposed : {50.0, 0.0005}) {
        double value = proposed;
        EXPECT_TRUE(empty->validateWidth(&value));
        EXPECT_EQ(value, 0);
        value = proposed;
        EXPECT_TRUE(empty->validateHeight(&value));
        EXPECT_EQ(value, 0);
    }

    struct Case {
        double proposed, expected;
    };
    // The width is 20 at this point. Proposals of 0 and 0.0005 are replaced by it, while 35 and
    // the negative -3 pass unchanged.
    for (const Case& c : {Case{0.0005, 20}, Case{0, 20}, Case{35, 35}, Case{-3, -3}}) {
        double value = c.proposed;
        EXPECT_TRUE(bezier->validateWidth(&value));
        EXPECT_EQ(value, c.expected) << c.proposed;
    }
}

TEST_F(BezierGraphicTest, DisplayHeightKeepsTheVisibleTopOnFlippedCanvases)
{
    // The edge that stays is placed for the height the path gets: a typed 0
    // keeps the height (rather than flattening the path for good), and a
    // horizontal line has no height to scale, so on a y-down canvas neither
    // may move (each once moved by the asked change at every edit).
    struct Case {
        const char* name;
        BezierPath path;
        // The first number is what the user types, the second the height the path has to end up
        // with.
        double asked, height;
    };
    const Case cases[] = {
        {"square, taller", BezierPath::bezierPathWithRect(Rect(0, 0, 10, 10)), 30, 30},
        {"square, zero", BezierPath::bezierPathWithRect(Rect(0, 0, 10, 10)), 0, 10},
        {"line, taller", polyline({{0, 0}, {10, 0}}, false), 50, 0.001},
    };
    for (bool flipped : {false, true})
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << (flipped ? "flipped, " : "ordinary, ") << c.name);
            canvas->setIsFlipped(flipped);
            auto bezier = addBezier(c.path);
            // With the anchor following the bounds, y() would be measured from a moving point and
            // could hide a shift of the shape.
            bezier->setIsKeepingAnchorAtDefaultPosition(false);
            const double top = bezier->y() + bezier->height();
            const double bottom = bezier->y();
            // The same request is made twice, so an error in placing the fixed edge would add up.
            // For the taller square on a flipped canvas the first edit lowers y() by 20, from
            // height 10 to 30, and the second changes nothing.
            for (int edit = 0; edit < 2; ++edit) {
                bezier->setDisplayHeight(c.asked);
                EXPECT_NEAR(bezier->height(), c.height, 1e-9);
                if (flipped) {
                    EXPECT_NEAR(bezier->y() + bezier->height(), top, 1e-9);
                } else {
                    EXPECT_NEAR(bezier->y(), bottom, 1e-9);
                }
            }
        }
}

TEST_F(BezierGraphicTest, ATypedZeroWidthKeepsTheWidth)
{
    // Scaling to no width would leave nothing to scale back.
    struct Case {
        double asked, width;
    };
    // 0 and 0.0005 both count as no width and keep 20, while 35 is taken as asked. The left edge
    // stays put in each case.
    for (const Case& c : {Case{0, 20}, Case{0.0005, 20}, Case{35, 35}}) {
        SCOPED_TRACE(c.asked);
        auto bezier = addRectangle(Rect(5, 0, 20, 10));
        const double left = bezier->x();
        bezier->setDisplayWidth(c.asked);
        EXPECT_NEAR(bezier->width(), c.width, 1e-9);
        EXPECT_NEAR(bezier->x(), left, 1e-9);
    }
}

TEST_F(BezierGraphicTest, AnchorFollowsTheBoundsCorner)
{
    auto bezier = addRectangle(Rect(0, 0, 10, 10));
    const Point anchor = bezier->anchor();
    const std::vector<Point> before = canvasPoints(*bezier);
    auto moved = bezier->path()->copy();
    moved->moveByOffset({5, 7});
    // The mouse point is in shape space. When the anchor moves by (5, 7) the same amount is
    // subtracted from it, so (6, 8) becomes (1, 1) and stays at the same place on the canvas.
    bezier->setModelMousePoint({6, 8});
    bezier->setPath(moved); // the anchor is re-placed when the change closes
    expectPoint(bezier->anchor(), {anchor.x + 5, anchor.y + 7});
    expectPoint(bezier->path()->positionOfPointAtIndex(0, 0), {0, 0});
    expectPoint(bezier->modelMousePoint(), {1, 1});
    EXPECT_FALSE(bezier->hasDirtyAnchor());
    EXPECT_FALSE(bezier->isLocallyTransformed());
    // The shape itself moved by (5, 7) on the canvas, nothing more.
    const std::vector<Point> after = canvasPoints(*bezier);
    for (size_t i = 0; i < after.size(); ++i)
        expectPoint(after[i], {before[i].x + 5, before[i].y + 7});

    // A bound point coordinate keeps the anchor where it is.
    auto bound = addRectangle(Rect(0, 0, 10, 10));
    KXError error;
    auto provider = DLValueProviderExpression::providerWithExpression(QStringLiteral("3 + 0"), bound.get(), &error);
    ASSERT_TRUE(provider);
    // Identifier 0 is the rectangle's first point; the expression drives the x of the point
    // itself. Re-placing the anchor would shift the coordinates under a value that is fixed in
    // shape space.
    bound->setPathPointData({{0, DLBezierPathPointData::bezierPathPointData()->dataWithProviderCentralX(provider,
                                                                                                    nullptr)}});
    EXPECT_TRUE(bound->hasVariableValueForSomeControlPoint());
    const Point boundAnchor = bound->anchor();
    auto shifted = bound->path()->copy();
    shifted->moveByOffset({5, 7});
    bound->setPath(shifted);
    expectPoint(bound->anchor(), boundAnchor);
    // The offset stays in the points and is not handed to the anchor, so x() is 5 where the
    // unbound rectangle above had 0.
    EXPECT_NEAR(bound->x(), 5, 1e-9);
}

TEST_F(BezierGraphicTest, Sharpening)
{
    auto bezier = addBezier(polyline({{0.2, 0.2}, {10.2, 0.7}, {10.6, 10.1}}, false));
    {
        DLChangeBracket changes(document);
        // Re-placing the anchor would shift the shape coordinates after sharpening, and the points
        // would no longer be the aligned ones.
        bezier->setIsKeepingAnchorAtDefaultPosition(false);
        bezier->sharpen();
    }
    // A stroke width of 0 aligns on whole points.
    const double w = bezier->alignmentBorderWidth();
    for (qint64 i = 0; i < 3; ++i) {
        const Point p = bezier->path()->positionOfPointAtIndex(i, 0);
        // An aligned point is its own alignment, so comparing each point with its aligned form
        // needs no fixed coordinates.
        const DLPoint aligned = DLPointAlignedForLineWidth(p, w);
        expectPoint(p, aligned);
    }

    auto some = addBezier(polyline({{0.2, 0.2}, {10.2, 0.7}, {10.6, 10.1}}, false));
    some->setIsKeepingAnchorAtDefaultPosition(false);
    const Point untouched = some->path()->positionOfPointAtIndex(2, 0);
    auto selected = some->path()->copy();
    // With a point selected, sharpening is limited to the selection: point 1 moves and point 2 has
    // to stay.
    selected->selectPathPointAtIndex(1, 0, DLControlPointTypeCentral);
    some->setPath(selected);
    const Point unsharpened = some->path()->positionOfPointAtIndex(1, 0);
    some->sharpen();
    const Point p1 = some->path()->positionOfPointAtIndex(1, 0);
    expectPoint(p1, DLPointAlignedForLineWidth(p1, w));
    // Shows that the point really moved; the check above would also pass for a point that had been
    // aligned from the start.
    EXPECT_NE(p1, unsharpened);
    expectPoint(some->path()->positionOfPointAtIndex(2, 0), untouched);
}

TEST_F(BezierGraphicTest, EditingStateAndInspectors)
{
    auto bezier = addRectangle(Rect(0, 0, 10, 10));
    // Without a selected handle the position is the origin and not an error.
    EXPECT_EQ(bezier->positionOfSelectedControlPointGizmo(), (Point{}));
    EXPECT_TRUE(bezier->wantsInspectorForProtocol(QStringLiteral("DLBezierPositionProtocol")));
    EXPECT_FALSE(bezier->wantsInspectorForProtocol(QStringLiteral("DLControlPointProtocol")));

    bezier->setIsBeingEdited(true);
    bezier->setWantsExtension(true);
    EXPECT_TRUE(bezier->selection().empty());
    // While editing with nothing selected, neither inspector applies: the one for the whole
    // graphic has gone and the one for a point has nothing to show.
    EXPECT_FALSE(bezier->wantsInspectorForProtocol(QStringLiteral("DLBezierPositionProtocol")));
    EXPECT_FALSE(bezier->wantsInspectorForProtocol(QStringLiteral("DLControlPointProtocol")));

    auto selected = bezier->path()->copy();
    // The selection is stored in the path, so selecting a point also goes through a copy and
    // setPath. The graphic's selected gizmos follow from it.
    selected->selectPathPointAtIndex(2, 0, DLControlPointTypeCentral);
    bezier->setPath(selected);
    EXPECT_EQ(bezier->selection().size(), 1u);
    EXPECT_TRUE(bezier->wantsInspectorForProtocol(QStringLiteral("DLControlPointProtocol")));
    auto handle = bezier->selectedControlPointGizmo();
    ASSERT_TRUE(handle);
    EXPECT_EQ(handle->index(), 2);
    EXPECT_EQ(handle->graphic(), bezier);
    expectPoint(bezier->positionOfSelectedControlPointGizmo(), bezier->path()->positionOfPointAtIndex(2, 0));

    // Leaving the editing mode also drops the extension mode and the selected point, so neither is
    // left over for the next time.
    bezier->setIsBeingEdited(false);
    EXPECT_FALSE(bezier->wantsExtension());
    EXPECT_TRUE(bezier->selection().empty());
    // The snapshot is made from the graphic; no extension preview while not editing.
    auto renderer = std::dynamic_pointer_cast<const DLBezierRenderer>(bezier->renderer());
    ASSERT_TRUE(renderer);
    EXPECT_FALSE(renderer->proposedPath());
    EXPECT_EQ(bezier->drawingRectInShapeSpace(), bezier->rectInShapeSpace());

    EXPECT_FALSE(bezier->isStraightTwoPointLine());
    EXPECT_TRUE(addBezier(polyline({{0, 0}, {5, 5}}, false))->isStraightTwoPointLine());
}

TEST_F(BezierGraphicTest, TransformationNeedsAndBindings)
{
    auto bezier = addRectangle(Rect(0, 0, 10, 10));
    EXPECT_FALSE(bezier->needsTransformation());
    // Any rotation left on the graphic makes it need baking and also stops the anchor from
    // returning to its corner. Setting it back to 0 lifts both.
    bezier->setRotation(10);
    EXPECT_TRUE(bezier->needsTransformation());
    EXPECT_FALSE(bezier->shouldMoveAnchorToDefaultPosition());
    bezier->setRotation(0);
    EXPECT_TRUE(bezier->shouldMoveAnchorToDefaultPosition());
    // The flag alone is enough to hold the anchor, even without rotation or scale.
    bezier->setIsKeepingAnchorAtDefaultPosition(false);
    EXPECT_FALSE(bezier->shouldMoveAnchorToDefaultPosition());
}
