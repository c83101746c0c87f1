// Graphics, outlines, symbols and their resizing as rule-engine trees, on
// documents built in code: node choice, placement, bound values, fill
// options, fonts, outlines point by point, symbol arguments and the
// Autoresizing nodes of graphics and Bézier points.
#include "rulegraft/DGConversionCache.h"
#include "rulegraft/conversion/DGAutoresizingConversion.h"
#include "rulegraft/conversion/DGBezierConversion.h"
#include "rulegraft/conversion/DGGraphicConversion.h"
#include "rulegraft/conversion/DGModelConversion.h"
#include "rulegraft/conversion/DGSymbolConversion.h"

#include "DGModelConversionTestSupport.h"
#include "app/AppTestSupport.h"

#include "model/graphics/DLBezier.h"
#include "model/graphics/DLFrame.h"
#include "model/graphics/DLGroup.h"
#include "model/graphics/DLOval.h"
#include "model/graphics/DLRoundedRectangle.h"
#include "model/graphics/DLSymbol.h"
#include "model/library/DLColor.h"
#include "model/library/DLFont.h"
#include "model/library/DLGradient.h"
#include "model/library/DLImage.h"
#include "model/library/DLLibrary.h"
#include "model/library/DLNullItem.h"
#include "model/library/DLSymbolParameter.h"
#include "model/library/DLSymbolProviderID.h"
#include "model/library/DLVariable.h"
#include "model/paths/DLPath.h"
#include "model/providers/DLValueProvider.h"
#include "platform/StackSpace.h"
#include "support/TestSupport.h"

#include <QThread>

#include <algorithm>

#include <gtest/gtest.h>

using dgmodeltest::brief;
using platform::Point;
using platform::Rect;

// Readable failures.
static void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace {

// The child at a dotted path of keys ("transform.offset.x"); null when a
// step is missing.
const DGTree* at(const DGTree* tree, const QString& path)
{
    // Empty parts are skipped, so an empty path returns the tree it was given.
    for (const QString& key : path.split(u'.', Qt::SkipEmptyParts)) {
        const DGNode* node = tree ? tree->asNode() : nullptr;
        bool isIndex = false;
        const int index = key.toInt(&isIndex);
        // A number counts as an index only where the current tree is a sequence. On a node the
        // same text is looked up as a key.
        if (isIndex && tree && tree->kind() == DGTreeClass::Kind::Sequence) {
            const auto* sequence = static_cast<const DGSequence*>(tree);
            // The sign is tested before the cast, because -1 as a size_t would be a huge number.
            // An index out of range gives null.
            tree = index >= 0 && std::size_t(index) < sequence->count() ? sequence->at(std::size_t(index)) : nullptr;
            continue;
        }
        // Once a step finds nothing, `tree` stays null for the rest of the path and the loop runs
        // out harmlessly.
        tree = node ? node->child(DGKey(key)) : nullptr;
    }
    return tree;
}

QString briefAt(const DGTreeRef& tree, const QString& path)
{
    return brief(at(tree.get(), path));
}

QString typeOf(const DGTree* tree)
{
    const DGNode* node = tree ? tree->asNode() : nullptr;
    // A tree that is not a node answers with its printed form, so a nil or an absent tree shows up
    // by value in a failure message.
    return node ? node->type() : brief(tree);
}

// Tests change the model through these helpers, end the undo step and then convert. The canvas
// starts unflipped with its origin at zero, so expected coordinates are the plain sums of the
// model's numbers, and tests about a flipped canvas switch it themselves.
class DGGraphicConversion : public DocumentTest {
protected:
    void SetUp() override
    {
        // The base class prepares what newDocument() relies on, so it goes first.
        DocumentTest::SetUp();
        DGRegisterModelConverters();
        document = newDocument();
        canvas = document->allCanvases().front();
        // Set explicitly, because many expected values change sign in y on a flipped canvas.
        canvas->setIsFlipped(false);
        canvas->setOrigin({0, 0});
        library = document->library();
        step();
    }

    // Closes the undo group that the changes so far have been collected in. The helpers that
    // change the model end with it. A test that calls setters directly has to call it before it
    // converts.
    void step() { document->undoManager().endAutomaticGrouping(); }
    // Has to come before graphics are added, because add() looks at the orientation to place them.
    void flip()
    {
        canvas->setIsFlipped(true);
        step();
    }

    // Creates a graphic, places it and adds it to the given group, or to the root group if there
    // is none. The graphic is returned already part of the document, with the step closed.
    template <class T>
    std::shared_ptr<T> add(const Rect& frame, const std::shared_ptr<DLGroup>& parent = nullptr)
    {
        auto graphic = DLGraphic::graphicWithCanvas<T>(canvas);
        place(*graphic, frame);
        // A graphic's own x and y are relative to its anchor. On a flipped canvas the anchor is
        // the top edge, so the rectangle has to start one height below it: Rect(0, 150, 100, 200)
        // gets y -200 and spans 150 - 200 = -50 to 150.
        if (canvas->isFlipped())
            graphic->setY(-frame.size.height);
        (parent ? parent : canvas->rootGroup())->addGraphic(graphic);
        step();
        return graphic;
    }
    // The group is added empty. Tests fill it afterwards by passing it as the parent.
    std::shared_ptr<DLGroup> addGroup(const std::shared_ptr<DLGroup>& parent = nullptr)
    {
        auto group = DLGroup::groupWithCanvas(canvas);
        (parent ? parent : canvas->rootGroup())->addGraphic(group);
        step();
        return group;
    }
    // The path's points are taken as they are, with no placing afterwards, so tests give them in
    // canvas coordinates.
    std::shared_ptr<DLBezier> addBezier(const platform::BezierPath& path, const std::shared_ptr<DLGroup>& parent = nullptr)
    {
        auto bezier = DLBezier::bezierWithBezierPath(path, canvas);
        (parent ? parent : canvas->rootGroup())->addGraphic(bezier);
        step();
        return bezier;
    }
    // The first point starts the contour and the later ones are joined to it by lines. The contour
    // stays open, and an empty list gives an empty path.
    static platform::BezierPath polyline(std::initializer_list<Point> points)
    {
        platform::BezierPath path;
        bool first = true;
        for (const Point& p : points) {
            if (first)
                path.moveToPoint(p);
            else
                path.lineToPoint(p);
            first = false;
        }
        return path;
    }
    // Parses the text on behalf of the graphic that will carry it. A parse error is recorded as a
    // failure and null is returned.
    static std::shared_ptr<DLValueProviderExpression> expression(const QString& text, DLGraphic& owner)
    {
        KXError error;
        auto provider = DLValueProviderExpression::providerWithExpression(text, &owner, &error);
        EXPECT_TRUE(provider) << text.toStdString();
        return provider;
    }
    void bind(const std::shared_ptr<DLGraphic>& graphic, const QString& property, const QString& text)
    {
        // Works on a copy of the graphic's providers and sets the whole collection back, so that
        // properties bound earlier stay bound.
        DLPropertyValueProviders providers = graphic->propertyValueProviders();
        providers.set(property, expression(text, *graphic));
        graphic->setPropertyValueProviders(providers);
        step();
    }
    static DGTreeRef convert(const std::shared_ptr<DLGraphic>& graphic) { return DGConversionCache::convert(graphic); }
    // The resizing tree of one graphic without the rest of its conversion. The work runs inside a
    // conversion of the cache, and the result leaves the callback through the captured local.
    static DGTreeRef resizing(const DLRectangularGraphic& graphic)
    {
        DGTreeRef tree;
        DGConversionCache::perform([&] { tree = DGConvertToTree(DGAutoresizingTree(graphic)); });
        return tree;
    }
    // Converts a path on its own. `owner` decides how the points are shifted and which identifier
    // the contours carry, and it may be null.
    static DGTreeRef pathTree(const DLPath& path, const DLRectangularGraphic* owner)
    {
        DGTreeRef tree;
        DGConversionCache::perform([&] { tree = DGConvertPathToTree(path, owner); });
        return tree;
    }
    // The types of the path's point nodes, contour by contour.
    static QStringList pointTypes(const DGTreeRef& bezierPath)
    {
        QStringList types;
        // The casts are unchecked, so the tree must be a converted path whose contours have their
        // points.
        const auto* subpaths = static_cast<const DGSequence*>(at(bezierPath.get(), QStringLiteral("subpaths")));
        for (const DGTree* subpath : *subpaths)
            for (const DGTree* point : *static_cast<const DGSequence*>(at(subpath, QStringLiteral("points"))))
                types << typeOf(point).remove(QStringLiteral("WithAutoresizing"));
        return types;
    }
    void clearStyle(DLPathGraphic& shape)
    {
        // Having no fill or stroke is expressed by the library's null item, not by a null pointer.
        shape.setFill(DLNullItem::nullItem());
        shape.setStrokeColor(DLNullItem::nullItem());
        step();
    }

    std::shared_ptr<DLDocument> document;
    std::shared_ptr<DLCanvas> canvas;
    std::shared_ptr<DLLibrary> library;
};

// ---- node choice, placement and bound values --------------------------------------

TEST_F(DGGraphicConversion, NodeChoiceFollowsHidingClippingAndClass)
{
    // One group holds a clip, a shape and a frame, so a single conversion shows where each kind
    // ends up. The frame is larger than the clip, which makes it visible whose rectangle the group
    // reports.
    auto group = addGroup();
    auto clip = add<DLRectangle>(Rect(0, 0, 30, 30), group);
    auto shape = add<DLOval>(Rect(5, 5, 10, 10), group);
    auto frame = add<DLFrame>(Rect(0, 0, 50, 50), group);
    // The clip is a graphic that already belongs to the group. Being the clip moves it out of the
    // list of graphics and under its own key.
    group->setClip(clip);
    clip->setName(QStringLiteral("mask"));
    step();

    DGTreeRef tree = convert(group);
    EXPECT_EQ(typeOf(tree.get()), u"Group");
    EXPECT_EQ(typeOf(at(tree.get(), QStringLiteral("clip"))), u"Clip");
    EXPECT_EQ(typeOf(at(tree.get(), QStringLiteral("clip.path"))), u"RoundedRectangle");
    // Frames first (reversed), then the shapes without the clip.
    const auto* graphics = static_cast<const DGSequence*>(at(tree.get(), QStringLiteral("graphics")));
    // Two of the three members: the clip is not listed again. Fatal, because the next lines index
    // into the sequence.
    ASSERT_EQ(graphics->count(), 2u);
    // The frame was added last and still comes first, so the order in the tree is not the order of
    // adding.
    EXPECT_EQ(typeOf(graphics->at(0)), u"FrameVariable");
    EXPECT_EQ(typeOf(graphics->at(1)), u"Shape");
    // The group reports the clip's rectangle.
    EXPECT_EQ(briefAt(tree, QStringLiteral("rectangle")), briefAt(convert(clip), QStringLiteral("rectangle")));
    // 30 is the clip's width. The frame in the same group is 50 wide and does not count.
    EXPECT_EQ(briefAt(tree, QStringLiteral("rectangle.width")), u"StaticMath{expression: 30}");

    // A hidden clip is only its name.
    clip->setIsHidden(true);
    step();
    EXPECT_EQ(brief(convert(clip)), u"HiddenShape{name: \"mask\"}");
    // The temporary tree lives until the end of the full expression, long enough for at() and
    // brief() to read from it.
    EXPECT_EQ(brief(at(convert(group).get(), QStringLiteral("clip"))), u"HiddenShape{name: \"mask\"}");
    group->setIsHidden(true);
    step();
    // Hiding replaces the whole group by the leaf, with nothing of its clip or its content left to
    // convert.
    EXPECT_EQ(typeOf(convert(group).get()), u"HiddenShape");

    // The base graphic has no tree; within one conversion a graphic is one tree.
    EXPECT_EQ(brief(DGConversionCache::convert(std::make_shared<DLGraphic>())), u"nil");
    // Compares addresses, not contents: inside one perform() the second request has to return the
    // very tree of the first.
    DGConversionCache::perform([&] { EXPECT_EQ(DGConvertToTree(shape).get(), DGConvertToTree(shape).get()); });
    (void)frame;
}

TEST_F(DGGraphicConversion, ShapeKeysAndATextOnlyShape)
{
    auto shape = add<DLRectangle>(Rect(0, 0, 40, 20));
    // Without fill and stroke nothing draws the outline, which is why the path is expected to be
    // nil while the text remains.
    clearStyle(*shape);
    shape->setText(QStringLiteral("Hi"));
    step();
    const DGTreeRef tree = convert(shape);
    QStringList keys;
    // Collects the keys in the node's own order. The comparison below fixes that order, and it
    // lists keys whose value is nil, such as path and autoresizing.
    for (const auto& pair : *tree->asNode())
        keys << pair.key.string();
    EXPECT_EQ(keys.join(u' '), u"identifier name isVisible transform opacity blendMode rectangle autoresizing path "
                               u"fill stroke text");
    EXPECT_EQ(briefAt(tree, QStringLiteral("path")), u"nil");
    EXPECT_EQ(typeOf(at(tree.get(), QStringLiteral("fill"))), u"Fill");
    EXPECT_EQ(typeOf(at(tree.get(), QStringLiteral("stroke"))), u"Stroke");
    // An unbound text is a String node around the wrapped constant. A bound one is the wrapper
    // itself, as the test of bound text shows.
    EXPECT_EQ(briefAt(tree, QStringLiteral("text.string")), u"String{content: StaticMath{expression: \"Hi\"}}");
    EXPECT_EQ(briefAt(tree, QStringLiteral("isVisible")), u"YES");
    EXPECT_EQ(briefAt(tree, QStringLiteral("autoresizing")), u"nil");
    EXPECT_EQ(briefAt(tree, QStringLiteral("fill.options")), u"nil");
    EXPECT_EQ(briefAt(tree, QStringLiteral("stroke.pattern")), u"nil");

    // Without text there is no Text node; with a stroke there is an outline.
    shape->setText(QString());
    // The same shape again with the opposite needs: no text, but a stroke, which brings the
    // outline back.
    shape->setStrokeColor(library->addColorWithName(QStringLiteral("ink"), platform::Color::colorWithSRGBRed(0, 0, 0)));
    step();
    const DGTreeRef stroked = convert(shape);
    EXPECT_EQ(briefAt(stroked, QStringLiteral("text")), u"nil");
    EXPECT_EQ(typeOf(at(stroked.get(), QStringLiteral("path"))), u"RoundedRectangle");
    EXPECT_EQ(briefAt(stroked, QStringLiteral("stroke.color")), u"StaticMath{expression: LibraryColor(ink)}");
}

// The same rectangle, rotated and not rotated, to show which part of the tree takes the anchor.
// Rotated, the anchor (10, 20) becomes the transform's offset and x stays -5. Unrotated, there is
// no transform to carry it, so x is 10 - 5 = 5.
TEST_F(DGGraphicConversion, PlacementWithAndWithoutATransform)
{
    struct Case {
        double rotation;
        const char16_t* transform;
        const char16_t* x;
    };
    const Case cases[] = {
        {45, u"Transform", u"StaticMath{expression: -5}"},
        {0, u"IdentityTransform", u"StaticMath{expression: 5}"},
    };
    for (const Case& c : cases) {
        auto shape = add<DLRectangle>(Rect(10, 20, 30, 40));
        // Relative to the anchor at x = 10, so that the two ways of placing give different
        // numbers.
        shape->setX(-5);
        shape->setRotation(c.rotation);
        // Unrotated, the model hangs the anchor on the rectangle's corner again.
        shape->setHasDirtyAnchor(true);
        shape->updateDirtyAnchors();
        step();
        const DGTreeRef tree = convert(shape);
        SCOPED_TRACE(c.rotation);
        EXPECT_EQ(typeOf(at(tree.get(), QStringLiteral("transform"))), QStringView(c.transform));
        EXPECT_EQ(briefAt(tree, QStringLiteral("rectangle.x")), QStringView(c.x));
        EXPECT_EQ(briefAt(tree, QStringLiteral("rectangle.width")), u"StaticMath{expression: 30}");
        if (c.rotation != 0) {
            EXPECT_EQ(briefAt(tree, QStringLiteral("transform.offset")),
                      u"Point{x: StaticMath{expression: 10}, y: StaticMath{expression: 20}}");
            EXPECT_EQ(briefAt(tree, QStringLiteral("transform.rotation")), u"StaticMath{expression: 45}");
        }
        // The model's own rectangle for code has to agree with the tree, otherwise other parts
        // computed from it would be shifted against the shape.
        const Rect r = shape->rectangleForGeneratedCode();
        EXPECT_EQ(r.origin.x, c.rotation != 0 ? -5 : 5);
    }
}

TEST_F(DGGraphicConversion, BoundValuesAreHandedOnAsTheirExpressions)
{
    auto shape = add<DLRectangle>(Rect(0, 0, 30, 40));
    EXPECT_EQ(briefAt(convert(shape), QStringLiteral("opacity")), u"StaticMath{expression: 1}");
    // Binding keeps the StaticMath wrapper and replaces the constant inside by a Provider, whose
    // value here is 0.25 + 0.25 = 0.5.
    bind(shape, QStringLiteral("alpha"), QStringLiteral("0.25 + 0.25"));
    const DGTreeRef tree = convert(shape);
    EXPECT_EQ(typeOf(at(tree.get(), QStringLiteral("opacity"))), u"StaticMath");
    EXPECT_EQ(typeOf(at(tree.get(), QStringLiteral("opacity.expression"))), u"Provider");
    EXPECT_EQ(briefAt(tree, QStringLiteral("opacity.expression.evaluated")), u"0.5");
    // A bound visibility is the provider itself.
    bind(shape, QStringLiteral("visibilityMode"), QStringLiteral("1"));
    EXPECT_EQ(typeOf(at(convert(shape).get(), QStringLiteral("isVisible"))), u"Provider");
}

// A bound value beyond its limit is drawn clamped: its expression also
// comes clamped as the interval keeps it, for the targets that write it.
TEST_F(DGGraphicConversion, BoundValuesCarryTheirClampedExpression)
{
    auto shape = add<DLRectangle>(Rect(0, 0, 30, 40));
    // Evaluates to -5, a height below the property's lower limit, so that clamping has something
    // to do.
    bind(shape, QStringLiteral("displayHeight"), QStringLiteral("0 - 5"));
    const DGTreeRef tree = convert(shape);
    // The path runs through the StaticMath wrapper to the Provider, which carries the clamped form
    // beside the plain expression.
    const DGTree* limited = at(tree.get(), QStringLiteral("rectangle.height.expression.limitedExpression"));
    ASSERT_TRUE(limited) << qPrintable(tree->description());
    EXPECT_EQ(typeOf(limited), u"Branch");
    // The condition compares the expression itself with the limit's ends.
    EXPECT_TRUE(DGTree::equal(at(limited, QStringLiteral("condition.left.left")),
                              at(tree.get(), QStringLiteral("rectangle.height.expression.expression"))))
        << qPrintable(limited->description());
    // The branch taken when the expression is outside the interval is a plain number, the limit
    // itself.
    const DGTree* low = at(limited, QStringLiteral("false"));
    ASSERT_TRUE(low);
    // The limit is asked from the model instead of being written down here, so the test holds
    // whatever the limit is, as long as both sides agree.
    EXPECT_DOUBLE_EQ(low->real(), shape->limitValue(-5, QStringLiteral("displayHeight")));
    // A value that is not bound has nothing to clamp.
    EXPECT_FALSE(at(tree.get(), QStringLiteral("rectangle.width.expression.limitedExpression")));
}

TEST_F(DGGraphicConversion, GroupsNestedDeeperThanTheStackAllowsAreCutOffAndLogged)
{
    // Built from the inside out: each group is added once, to its parent.
    auto group = DLGroup::groupWithCanvas(canvas);
    auto shape = DLGraphic::graphicWithCanvas<DLRectangle>(canvas);
    place(*shape, Rect(0, 0, 10, 10));
    group->addGraphic(shape);
    // Each pass wraps the group so far in a new parent, leaving the shape 151 groups deep.
    for (int i = 0; i < 150; ++i) {
        auto parent = DLGroup::groupWithCanvas(canvas);
        parent->addGraphic(group);
        group = parent;
    }
    const std::shared_ptr<DLGroup> outer = group;
    // The finished nest joins the document in one go, so there is a single change to close with
    // step().
    canvas->rootGroup()->addGraphic(outer);
    step();
    // Set as the last act of the thread. If an ASSERT in it fails, only the lambda returns, and
    // this flag reports it.
    bool converted = false;
    // A worker thread's small stack, as a generation's queue may have.
    std::unique_ptr<QThread> thread(QThread::create([&] {
        testsupport::LogCapture log;
        testsupport::ExpectSoftAssertions expected;
        const DGTreeRef tree = convert(outer);
        // The outermost group is still converted: the cut happens further in and does not discard
        // the tree.
        ASSERT_TRUE(tree && tree->asNode(u"Group"));
        EXPECT_LT(tree->calculateDepth(), 150u * 4);
        EXPECT_GE(log.lines.filter(QStringLiteral("The groups nest too deeply.")).size(), 1)
            << log.lines.join(u'\n').toStdString();
        converted = true;
    }));
    // Takes effect only before start(). With this little beyond the reserve, the nested groups
    // reach the limit.
    thread->setStackSize(uint(platform::kStackReserve + 512 * 1024));
    thread->start();
    // This thread is blocked while the other reads the document, so the model is not touched from
    // two threads at once.
    thread->wait();
    EXPECT_TRUE(converted);
}

// ---- fill options -------------------------------------------------------------

TEST_F(DGGraphicConversion, AngularGradientAnglesFollowTheCanvasOrientation)
{
    struct Case {
        bool flipped;
        double angle;
        const char16_t* expectedAngle;
        const char16_t* normalized;
    };
    // Flipping negates the angle, and normalising brings it into one turn: -30 + 360 = 330, and
    // 370 - 360 = 10. An angle of 359.99 is close enough to a full turn to count as 0, although
    // the plain angle keeps its digits.
    const Case cases[] = {
        {true, 30, u"-30", u"330"},
        {false, 359.99, u"359.99", u"0"},
        {false, 370, u"370", u"10"},
        {false, 30, u"30", u"30"},
    };
    const auto gradient = library->addGradientWithName(
        QStringLiteral("fade"), library->addColorWithName(QStringLiteral("a"), platform::Color::colorWithSRGBRed(1, 0, 0)),
        library->addColorWithName(QStringLiteral("b"), platform::Color::colorWithSRGBRed(0, 0, 1)));
    for (const Case& c : cases) {
        // Set before the shape is added, because add() places it according to the orientation.
        canvas->setIsFlipped(c.flipped);
        step();
        auto shape = add<DLRectangle>(Rect(10, 10, 40, 20));
        shape->setFill(gradient);
        // The type chooses the options node: 0 is angular here, and the next test uses 1 for
        // circular and 2 for two-point gradients.
        shape->setFillGradientType(0);
        shape->setFillGradientAngle(c.angle);
        step();
        SCOPED_TRACE(c.angle);
        // Despite the name this is the tree of the whole shape. The options are read from it by
        // path.
        const DGTreeRef options = DGConversionCache::convert(shape);
        EXPECT_EQ(typeOf(at(options.get(), QStringLiteral("fill.options"))), u"AngularGradientOptions");
        EXPECT_EQ(briefAt(options, QStringLiteral("fill.options.angle")), QStringView(c.expectedAngle));
        EXPECT_EQ(briefAt(options, QStringLiteral("fill.options.normalizedAngle")), QStringView(c.normalized));
        EXPECT_EQ(briefAt(options, QStringLiteral("fill.options.isResizable")), u"NO");
    }
    // Unflipped at 0 degrees the ends are the midpoints of the left and
    // right sides, relative to the middle.
    auto flat = add<DLRectangle>(Rect(10, 10, 40, 20));
    flat->setFill(gradient);
    flat->setFillGradientType(0);
    flat->setFillGradientAngle(0);
    step();
    const DGTreeRef tree = convert(flat);
    EXPECT_EQ(briefAt(tree, QStringLiteral("fill.options.middlePoint")), u"Point{x: 30, y: 20}");
    EXPECT_EQ(briefAt(tree, QStringLiteral("fill.options.startPoint")), u"Point{x: -20, y: 0}");
    EXPECT_EQ(briefAt(tree, QStringLiteral("fill.options.endPoint")), u"Point{x: 20, y: 0}");
}

TEST_F(DGGraphicConversion, TwoPointAndRadialGradientsNegateTheirCentresWhenFlipped)
{
    const auto gradient = library->addGradientWithName(
        QStringLiteral("fade"), library->addColorWithName(QStringLiteral("a"), platform::Color::colorWithSRGBRed(1, 0, 0)),
        library->addColorWithName(QStringLiteral("b"), platform::Color::colorWithSRGBRed(0, 0, 1)));
    struct Case {
        bool flipped;
        qint64 type;
        const char16_t* node;
        const char16_t* start;
    };
    // Flipping changes the sign of y alone: the centre (3, 4) becomes (3, -4). The same holds for
    // two-point and circular gradients.
    const Case cases[] = {
        {true, 2, u"TwoPointGradientOptions", u"Point{x: 3, y: -4}"},
        {false, 2, u"TwoPointGradientOptions", u"Point{x: 3, y: 4}"},
        {true, 1, u"CircularGradientOptions", u"Point{x: 3, y: -4}"},
    };
    for (const Case& c : cases) {
        canvas->setIsFlipped(c.flipped);
        step();
        auto shape = add<DLRectangle>(Rect(10, 10, 40, 20));
        shape->setFill(gradient);
        shape->setFillGradientType(c.type);
        shape->setFillGradientStartCenter({3, 4});
        // The end centre has x and y of opposite signs, so a negation of the wrong coordinate
        // would show.
        shape->setFillGradientEndCenter({-6, 8});
        step();
        SCOPED_TRACE(c.type);
        const DGTreeRef tree = convert(shape);
        // The expected middle is computed from this rectangle plus half of 40 by 20, so it follows
        // the orientation without a second table column.
        const Rect r = shape->rectangleForGeneratedCode();
        EXPECT_EQ(typeOf(at(tree.get(), QStringLiteral("fill.options"))), QStringView(c.node));
        EXPECT_EQ(briefAt(tree, QStringLiteral("fill.options.startPoint")), QStringView(c.start));
        EXPECT_EQ(briefAt(tree, QStringLiteral("fill.options.endPoint")),
                  c.flipped ? u"Point{x: -6, y: -8}" : u"Point{x: -6, y: 8}");
        // The middle point is where code places the shape, never negated.
        EXPECT_EQ(briefAt(tree, QStringLiteral("fill.options.middlePoint")),
                  brief(DGPointTree(r.origin.x + 20, r.origin.y + 10)));
        EXPECT_EQ(briefAt(tree, QStringLiteral("fill.options.size")), u"Size{width: 40, height: 20}");
    }
}

TEST_F(DGGraphicConversion, ImageFillsResizeByTilingAndDynamicGeometry)
{
    const auto image = library->addImageWithName(QStringLiteral("brick"));
    struct Case {
        qint64 patternType;
        const char* bound;
        const char16_t* tiled;
        const char16_t* resizable;
    };
    // Four combinations separate the two influences. Binding the width counts for a tiled image
    // and not for an untiled one, binding the anchor counts even untiled, and tiling with nothing
    // bound is not enough.
    const Case cases[] = {
        {1, "displayWidth", u"YES", u"YES"}, // tiled: a dynamic size counts
        {0, "displayWidth", u"NO", u"NO"},   // untiled: only the position does
        {0, "displayAnchorX", u"NO", u"YES"},
        {1, nullptr, u"YES", u"NO"},
    };
    for (const Case& c : cases) {
        auto shape = add<DLRectangle>(Rect(10, 10, 40, 20));
        shape->setFill(image);
        shape->setFillPatternType(c.patternType);
        step();
        // That the property is bound is what the flags depend on. They are checked without regard
        // to the value 33.
        if (c.bound)
            bind(shape, QString::fromLatin1(c.bound), QStringLiteral("33"));
        // A null bound name cannot be streamed as text, hence the replacement.
        SCOPED_TRACE(c.bound ? c.bound : "nothing bound");
        const DGTreeRef tree = convert(shape);
        EXPECT_EQ(typeOf(at(tree.get(), QStringLiteral("fill.options"))), u"ImageOptions");
        EXPECT_EQ(briefAt(tree, QStringLiteral("fill.options.isTiled")), QStringView(c.tiled));
        EXPECT_EQ(briefAt(tree, QStringLiteral("fill.options.isResizable")), QStringView(c.resizable));
    }
}

// ---- text and fonts -------------------------------------------------------------

TEST_F(DGGraphicConversion, SystemFontsTakeTheirWeightFromTheirName)
{
    struct Case {
        const char* name;
        const char16_t* node;
        const char16_t* weight;
    };
    // A name that mentions a weight gives that weight, and one that does not falls back to
    // regular. The italic font has a node type of its own and still carries a weight.
    const Case cases[] = {
        {"boldSystemFont", u"SystemFont", u"FontWeightBold"},
        {"ultraLightSystemFont", u"SystemFont", u"FontWeightUltraLight"},
        {"systemFont", u"SystemFont", u"FontWeightRegular"},
        {"labelFont", u"SystemFont", u"FontWeightRegular"},
        {"italicSystemFont", u"ItalicSystemFont", u"FontWeightRegular"},
    };
    for (const Case& c : cases) {
        const auto font = DLFont::systemFontWithName(QString::fromLatin1(c.name), 2);
        // The size is handed in as a finished tree and has to come back unchanged under its key.
        // This lets callers pass a bound size as well as a number.
        const DGTreeRef tree = DGFontTree(font.get(), DGNumberWithReal(12));
        SCOPED_TRACE(c.name);
        EXPECT_EQ(typeOf(tree.get()), QStringView(c.node));
        EXPECT_EQ(typeOf(at(tree.get(), QStringLiteral("weight"))), QStringView(c.weight));
        EXPECT_EQ(briefAt(tree, QStringLiteral("size")), u"12");
    }
    // Without a font there is a nil leaf, even though a size was given.
    EXPECT_EQ(brief(DGFontTree(nullptr, DGNumberWithReal(12))), u"nil");
}

TEST_F(DGGraphicConversion, BoundTextIsItsOwnExpression)
{
    auto shape = add<DLRectangle>(Rect(0, 0, 40, 20));
    bind(shape, QStringLiteral("text"), QStringLiteral("\"a\" + \"b\""));
    const DGTreeRef tree = convert(shape);
    // The bound text replaces the String node that a constant text would have, so the wrapper is
    // directly under the key.
    EXPECT_EQ(typeOf(at(tree.get(), QStringLiteral("text.string"))), u"StaticMath");
    // Checks only the ending, because the default font decides which of the font nodes appears.
    EXPECT_EQ(typeOf(at(tree.get(), QStringLiteral("text.font"))).endsWith(u"Font"), true);
    EXPECT_EQ(typeOf(at(tree.get(), QStringLiteral("text.insets"))), u"Insets");
}

// ---- outlines -------------------------------------------------------------------

TEST_F(DGGraphicConversion, OvalAnglesOnAFlippedCanvas)
{
    // The orientation comes first, since add() places the oval by it.
    flip();
    auto oval = add<DLOval>(Rect(0, 0, 20, 20));
    oval->setStartAngle(0);
    oval->setEndAngle(90);
    step();
    const DGTreeRef tree = convert(oval);
    // On a flipped canvas the angles are negated in the tree, as an operation around the value, so
    // that a bound angle can be negated the same way. The normalised angles stay 0 and 90, without
    // the sign.
    EXPECT_EQ(briefAt(tree, QStringLiteral("path.startAngle")), u"UnaryMinus{value: StaticMath{expression: 0}}");
    EXPECT_EQ(briefAt(tree, QStringLiteral("path.endAngle")), u"UnaryMinus{value: StaticMath{expression: 90}}");
    EXPECT_EQ(briefAt(tree, QStringLiteral("path.normalizedStartAngle")), u"0");
    EXPECT_EQ(briefAt(tree, QStringLiteral("path.normalizedEndAngle")), u"90");
    EXPECT_EQ(briefAt(tree, QStringLiteral("path.isClockwise")), u"YES");
    // The oval carries a complete Bézier outline besides its angles, for use where an arc cannot
    // be expressed by them.
    EXPECT_EQ(typeOf(at(tree.get(), QStringLiteral("path.path"))), u"BezierPath");
    // A bound angle is folded at run time: the normalised angle is its tree.
    bind(oval, QStringLiteral("startAngle"), QStringLiteral("45"));
    const DGTreeRef bound = convert(oval);
    EXPECT_EQ(briefAt(bound, QStringLiteral("path.normalizedStartAngle")), briefAt(bound, QStringLiteral("path.startAngle")));
}

TEST_F(DGGraphicConversion, CornerAndSmoothPoints)
{
    auto owner = add<DLRectangle>(Rect(0, 0, 10, 10));
    struct Case {
        Point entering;
        Point exiting;
        const char16_t* types;
    };
    // A handle is stored as an offset from its point, and a zero offset means there is none. Each
    // handle becomes an entry of its own: the entering one before the point, the exiting one after
    // it.
    const Case cases[] = {
        {{0, 0}, {0, 0}, u"PathPoint"},
        {{-2, 0}, {2, 0}, u"EnteringHandle PathPoint ExitingHandle"},
        {{0, 0}, {0, 3}, u"PathPoint ExitingHandle"},
        {{1e-9, 0}, {0, 0}, u"EnteringHandle PathPoint"}, // exact comparison
    };
    for (const Case& c : cases) {
        DLPath path;
        // A contour has to exist before a point can be added to it. The last argument of
        // addPathPoint is that contour's index.
        path.addNewContour();
        path.addPathPoint(DLPathPoint::pathPointWithId(0, {4, 4}, c.entering, c.exiting), 0);
        SCOPED_TRACE(QStringView(c.types).toString().toStdString());
        EXPECT_EQ(pointTypes(pathTree(path, owner.get())).join(u' '), QStringView(c.types));
    }
}

TEST_F(DGGraphicConversion, PathPointsAreAbsoluteInTheOwnersSpace)
{
    // Untransformed at (10, 20): shifted; rotated: relative to the anchor.
    auto oval = add<DLOval>(Rect(10, 20, 30, 30));
    DLPath path;
    path.addNewContour();
    path.addPathPoint(DLPathPoint::pathPointWithId(0, {1, 2}, {0, 0}, {0, 0}), 0);
    // The owner's origin is added to the stored point: 10 + 1 = 11 and 20 + 2 = 22.
    EXPECT_EQ(briefAt(pathTree(path, oval.get()), QStringLiteral("subpaths.0.points.0")),
              u"PathPointWithAutoresizing{x: 11, y: 22, autoresizing: nil}");
    // Rotation gives the owner a transform that carries the offset, so the same stored point must
    // no longer be shifted.
    oval->setRotation(30);
    step();
    EXPECT_EQ(briefAt(pathTree(path, oval.get()), QStringLiteral("subpaths.0.points.0")),
              u"PathPointWithAutoresizing{x: 1, y: 2, autoresizing: nil}");

    // Without an owner: as stored.
    EXPECT_EQ(briefAt(pathTree(path, nullptr), QStringLiteral("subpaths.0.points.0.x")), u"1");
}

TEST_F(DGGraphicConversion, FlippedPointsAndHandles)
{
    flip();
    auto owner = add<DLRectangle>(Rect(0, 0, 10, 10));
    // Both conditions exclude other shifts. With no transform and an origin of zero, the numbers
    // below show the flip and nothing else.
    ASSERT_FALSE(owner->needsTransformation());
    ASSERT_EQ(owner->rectangleForGeneratedCode().origin, Point(0, 0));
    DLPath path;
    path.addNewContour();
    // The exiting handle is an offset. It is added to the point first and flipped afterwards: 5 +
    // 3 = 8, and 5 + 4 = 9 becomes -9.
    path.addPathPoint(DLPathPoint::pathPointWithId(0, {5, 5}, {0, 0}, {3, 4}), 0);
    const DGTreeRef tree = pathTree(path, owner.get());
    EXPECT_EQ(briefAt(tree, QStringLiteral("subpaths.0.points.0")),
              u"PathPointWithAutoresizing{x: 5, y: -5, autoresizing: nil}");
    EXPECT_EQ(briefAt(tree, QStringLiteral("subpaths.0.points.1")),
              u"ExitingHandleWithAutoresizing{x: 8, y: -9, autoresizing: nil}");
}

TEST_F(DGGraphicConversion, BezierOutlinesCarryBoundCoordinatesAndOneIdentifier)
{
    auto bezier = addBezier(polyline({{0, 0}, {10, 0}, {10, 10}}));
    bezier->setName(QStringLiteral("line"));
    // Data is attached to a point by its identifier, not by its index. Only the x coordinate gets
    // an expression, and the null leaves y as it is.
    bezier->setPathPointData({{bezier->path()->identifierOfPointAtIndex(0, 0),
                               DLBezierPathPointData::bezierPathPointData()->dataWithProviderCentralX(
                                   expression(QStringLiteral("2 + 3"), *bezier), nullptr)}});
    step();
    DGTreeRef tree = convert(bezier);
    EXPECT_EQ(typeOf(at(tree.get(), QStringLiteral("path"))), u"BezierPath");
    // The bound coordinate is the Provider itself, without the StaticMath wrapper that graphics
    // put around their values.
    EXPECT_EQ(typeOf(at(tree.get(), QStringLiteral("path.subpaths.0.points.0.x"))), u"Provider");
    // Reads through the pointer at once, so the path has to exist. The check above has just walked
    // to the same point.
    EXPECT_EQ(at(tree.get(), QStringLiteral("path.subpaths.0.points.0.y"))->kind(), DGTreeClass::Kind::Number);

    // Two contours, one identifier: the owner's.
    DLPath twoContours;
    // The points get different identifiers, 0 and 1, because the two contours share one path.
    for (int c = 0; c < 2; ++c) {
        twoContours.addNewContour();
        twoContours.addPathPoint(DLPathPoint::pathPointWithId(c, {double(c), 0}, {0, 0}, {0, 0}), c);
    }
    // Only the second contour is closed, which shows that the state is kept per contour.
    twoContours.setContourIsClosed(1, true);
    const DGTreeRef both = pathTree(twoContours, bezier.get());
    // Strings are printed in quotes, so the expected value needs them too.
    const QString identifier = u'"' + bezier->identifier() + u'"';
    EXPECT_EQ(briefAt(both, QStringLiteral("subpaths.0.identifier")), identifier);
    EXPECT_EQ(briefAt(both, QStringLiteral("subpaths.1.identifier")), identifier);
    EXPECT_EQ(briefAt(both, QStringLiteral("subpaths.0.isClosed")), u"NO");
    EXPECT_EQ(briefAt(both, QStringLiteral("subpaths.1.isClosed")), u"YES");
}

// ---- resizing -------------------------------------------------------------------

TEST_F(DGGraphicConversion, GraphicsInFramesByCompatibility)
{
    struct Case {
        double rotation;      // the shape's: rotated shapes may only move
        bool frameBound;      // a bound frame width leaves the frame only moving
        const char16_t* node; // the Autoresizing node, without the rectangle
    };
    // What a graphic may do is the overlap of what it and its frame allow. The rotated shape may
    // only move, so its springs have no dimension. If the frame in turn may only be moved, nothing
    // is left in common and there is no node. Unrotated in a free frame, both may do everything.
    const Case cases[] = {
        {30, false,
         u"onlyMoves: YES, flexibles: Springs{x: SpringAxis{position: YES, remainder: YES}, y: SpringAxis{position: "
         u"YES, remainder: YES}}"},
        {30, true, u"nil"},
        {0, false,
         u"onlyMoves: NO, flexibles: Springs{x: SpringAxis{position: YES, dimension: YES, remainder: YES}, y: "
         u"SpringAxis{position: YES, dimension: YES, remainder: YES}}"},
    };
    for (const Case& c : cases) {
        auto frame = add<DLFrame>(Rect(0, 0, 100, 100));
        frame->setName(QStringLiteral("box"));
        auto shape = add<DLRectangle>(Rect(20, 20, 10, 10));
        // Goes through the four margin setters as member pointers. Together with width and height
        // below, no spring restricts the result, so differences come from rotation and binding
        // alone.
        for (auto set : {&DLRectangularGraphic::setFlexibleMinX, &DLRectangularGraphic::setFlexibleMaxX,
                          &DLRectangularGraphic::setFlexibleMinY, &DLRectangularGraphic::setFlexibleMaxY})
            ((*shape).*set)(true);
        shape->setFlexibleWidth(true);
        shape->setFlexibleHeight(true);
        shape->setRotation(c.rotation);
        step();
        // Bound to the width it already has: the geometry stays the same, and being bound is the
        // only difference.
        if (c.frameBound)
            bind(frame, QStringLiteral("displayWidth"), QStringLiteral("100"));
        SCOPED_TRACE(c.rotation);
        // Makes sure that this frame governs. Otherwise a nil further down could have another
        // cause.
        ASSERT_EQ(shape->autoresizingGraphic(), frame);
        const DGTreeRef node = resizing(*shape);
        if (QStringView(c.node) == u"nil") {
            EXPECT_EQ(brief(node), u"nil");
        } else {
            EXPECT_EQ(briefAt(node, QStringLiteral("name")), u"\"box\"");
            EXPECT_EQ(briefAt(node, QStringLiteral("rectangle")), u"Rectangle{x: 0, y: 0, width: 100, height: 100}");
            // The table leaves out the name and the rectangle, which are checked above, so only
            // the end is compared. The added brace closes the Autoresizing node.
            EXPECT_TRUE(brief(node).endsWith(QString::fromUtf16(c.node) + u'}')) << brief(node).toStdString();
        }
        // The shape's tree carries the same node.
        EXPECT_EQ(briefAt(convert(shape), QStringLiteral("autoresizing")), brief(node));
        // Both are removed so that the next row's shape cannot be governed by a frame of this one.
        canvas->rootGroup()->removeGraphics({frame, shape});
        step();
    }
}

TEST_F(DGGraphicConversion, TheSmallestValidFrameGovernsTheFirstOfEqualOnes)
{
    // All but the last frame contain the shape. The two of 100 by 100 tie for the smallest, the
    // one of 300 by 300 comes next, and the smallest of all lies elsewhere.
    auto large = add<DLFrame>(Rect(0, 0, 300, 300));
    auto first = add<DLFrame>(Rect(10, 10, 100, 100));
    auto second = add<DLFrame>(Rect(20, 20, 100, 100));
    auto away = add<DLFrame>(Rect(200, 200, 20, 20)); // smaller, but does not hold it
    auto shape = add<DLRectangle>(Rect(30, 30, 10, 10));
    const auto& order = canvas->rootGroup()->frames();
    const auto position = [&](const std::shared_ptr<DLFrame>& frame) {
        return std::find(order.begin(), order.end(), frame) - order.begin();
    };
    // Equal frames are decided by the group's own order. The test asks the group for it instead of
    // assuming that adding first means being first.
    const auto& firstInOrder = position(first) < position(second) ? first : second;
    EXPECT_EQ(shape->autoresizingFrameIgnoringAutoresizingInProgress(), firstInOrder);
    // With both small frames gone the large one takes over, although the frame of 20 by 20 is
    // still there.
    canvas->rootGroup()->removeGraphics({first, second});
    step();
    EXPECT_EQ(shape->autoresizingFrameIgnoringAutoresizingInProgress(), large);
    canvas->rootGroup()->removeGraphics({large});
    step();
    // With no fitting frame left this function answers with the root group, not with null.
    // autoresizingGraphic() returns null in that case, as the next test shows.
    EXPECT_EQ(shape->autoresizingFrameIgnoringAutoresizingInProgress(), canvas->rootGroup());
    (void)away;
}

TEST_F(DGGraphicConversion, TheGoverningGraphicOfGroupsAndTheRootGroup)
{
    // In the root group with no frame: nothing governs.
    auto loose = add<DLRectangle>(Rect(0, 0, 10, 10));
    EXPECT_EQ(loose->autoresizingGraphic(), nullptr);
    EXPECT_EQ(brief(resizing(*loose)), u"nil");
    // A bound anchor leaves the graphic alone.
    auto frame = add<DLFrame>(Rect(0, 0, 200, 200));
    auto pinned = add<DLRectangle>(Rect(10, 10, 10, 10));
    bind(pinned, QStringLiteral("displayAnchorX"), QStringLiteral("10"));
    // A compatibility of 0 means that nothing may change, so no node is made although the frame
    // around it contains the graphic.
    ASSERT_EQ(pinned->frameCompatibility(), 0);
    EXPECT_EQ(brief(resizing(*pinned)), u"nil");

    // A group with flexibleMinX YES and flexibleMinY NO governs its content,
    // whatever the content's springs.
    auto group = addGroup();
    // Its own springs are left as they are created. The full set of flexibles expected below
    // therefore comes from the group.
    auto inner = add<DLRectangle>(Rect(50, 50, 10, 10), group);
    group->setFlexibleMinX(true);
    group->setFlexibleMinY(false);
    step();
    EXPECT_EQ(inner->autoresizingGraphic(), group);
    EXPECT_TRUE(group->affectsResizing());
    EXPECT_EQ(briefAt(resizing(*inner), QStringLiteral("flexibles")),
              u"Springs{x: SpringAxis{position: YES, dimension: YES, remainder: YES}, y: SpringAxis{position: YES, "
              u"dimension: YES, remainder: YES}}");
    // A group pinned to the top left adds nothing of its own: inside a frame
    // it still stands for its content; in the root group nothing governs.
    group->setFlexibleMinX(false);
    group->setFlexibleMaxX(true);
    group->setFlexibleMinY(true);
    group->setFlexibleMaxY(false);
    group->setFlexibleWidth(false);
    group->setFlexibleHeight(false);
    step();
    // The frame is still present at this point, and that alone keeps the group in charge.
    EXPECT_EQ(inner->autoresizingGraphic(), group);
    // Both are taken away, leaving the group with nothing around it that could resize it.
    canvas->rootGroup()->removeGraphics({frame, pinned});
    step();
    EXPECT_EQ(inner->autoresizingGraphic(), nullptr);
    EXPECT_FALSE(group->affectsResizing());
    EXPECT_EQ(brief(resizing(*inner)), u"nil");
    EXPECT_FALSE(canvas->rootGroup()->affectsResizing());
}

TEST_F(DGGraphicConversion, FlippedSpringsExchangeTheVerticalMargins)
{
    flip();
    // (Anchors at the top edge on a flipped canvas: the frame spans y −50 to 150.)
    add<DLFrame>(Rect(0, 150, 100, 200));
    auto shape = add<DLRectangle>(Rect(20, 20, 10, 10));
    // Everything but the lower margin is fixed, so a single spring has to show up in the result,
    // and its place tells whether it was exchanged.
    for (auto set : {&DLRectangularGraphic::setFlexibleMinX, &DLRectangularGraphic::setFlexibleMaxX,
                      &DLRectangularGraphic::setFlexibleMaxY})
        ((*shape).*set)(false);
    shape->setFlexibleMinY(true);
    shape->setFlexibleWidth(false);
    shape->setFlexibleHeight(false);
    step();
    // The flexible margin at the small y comes out as the remainder, because negating y turns the
    // lower side into the far one. Unflipped it would be the position.
    EXPECT_EQ(briefAt(resizing(*shape), QStringLiteral("flexibles.y")),
              u"SpringAxis{position: NO, dimension: NO, remainder: YES}");
}

TEST_F(DGGraphicConversion, BezierPointsFollowTheirFrameByAlignment)
{
    // In a plain group that a frame resizes: every point scales.
    add<DLFrame>(Rect(-10, -10, 200, 200));
    auto group = addGroup();
    // The points lie inside the frame, which spans -10 to 190, so the group around them is resized
    // by it.
    auto inGroup = addBezier(polyline({{0, 0}, {10, 10}}), group);
    ASSERT_TRUE(group->affectsResizing());
    // A point has no extent, so its springs have a position and a remainder and no dimension. Both
    // being flexible lets it keep its relative place.
    EXPECT_EQ(briefAt(convert(inGroup), QStringLiteral("path.subpaths.0.points.0.autoresizing.flexibles")),
              u"Springs{x: SpringAxis{position: YES, remainder: YES}, y: SpringAxis{position: YES, remainder: YES}}");

    // A group that resizing does not reach gives no node.
    canvas->rootGroup()->removeGraphics({canvas->rootGroup()->frames().front()});
    step();
    ASSERT_FALSE(group->affectsResizing());
    EXPECT_EQ(briefAt(convert(inGroup), QStringLiteral("path.subpaths.0.points.0.autoresizing")), u"nil");

    // In a frame, by the point's own alignments.
    auto frame = add<DLFrame>(Rect(100, 100, 100, 100));
    auto framed = addBezier(polyline({{120, 120}, {150, 150}}));
    DLPathPointDataDictionary data;
    // Alignment 1 in x gives a fixed position with a flexible remainder, and 0 in y gives the
    // reverse. Using different values shows that the axes are not mixed up.
    data[framed->path()->identifierOfPointAtIndex(0, 0)] =
        DLBezierPathPointData::bezierPathPointData()->dataWithXAlignment(1, 0);
    framed->setPathPointData(data);
    step();
    // Points look for their frame one by one, so the check is on the point and not on the graphic.
    ASSERT_EQ(framed->frameForPointAtIndex(0, 0), frame);
    const DGTreeRef tree = convert(framed);
    EXPECT_EQ(briefAt(tree, QStringLiteral("path.subpaths.0.points.0.autoresizing.flexibles")),
              u"Springs{x: SpringAxis{position: NO, remainder: YES}, y: SpringAxis{position: YES, remainder: NO}}");
    EXPECT_EQ(briefAt(tree, QStringLiteral("path.subpaths.0.points.0.autoresizing.onlyMoves")), u"YES");

    // A transformed Bézier's points carry nothing.
    framed->setRotation(20);
    step();
    ASSERT_TRUE(framed->needsTransformation());
    EXPECT_EQ(briefAt(convert(framed), QStringLiteral("path.subpaths.0.points.0.autoresizing")), u"nil");
    EXPECT_EQ(briefAt(convert(framed), QStringLiteral("path.subpaths.0.points.1.autoresizing")), u"nil");
}

// ---- symbols ----------------------------------------------------------------------

class DGSymbolConversion : public DGGraphicConversion {
protected:
    // Makes a canvas that a symbol can draw. It has to belong to the desk, and its size of 50 by
    // 40 and its origin of zero are what the tests expect to find in the trees.
    std::shared_ptr<DLCanvas> addProviderCanvas(const QString& name)
    {
        auto desk = document->selectedDesk();
        auto provider = DLCanvas::canvasWithDesk(desk);
        desk->addCanvas(provider);
        provider->setName(name);
        provider->setIsFlipped(false);
        provider->setOrigin({0, 0});
        provider->setWidth(50);
        provider->setHeight(40);
        step();
        return provider;
    }
    // The symbol is as large as the canvas from addProviderCanvas(), so nothing is stretched. The
    // identifier may also name a canvas that does not exist, which gives a broken symbol.
    std::shared_ptr<DLSymbol> addSymbol(const DLSymbolProviderIDPtr& id)
    {
        auto symbol = add<DLSymbol>(Rect(10, 10, 50, 40));
        symbol->setName(QStringLiteral("badge"));
        symbol->setSymbolProviderID(id);
        step();
        return symbol;
    }
    // Builds a parameter without the optional details. `object` is a library variable or a frame,
    // and isSymbolFrame marks the frame that stands for the symbol's own area.
    static std::shared_ptr<DLSymbolParameter> parameter(const QString& identifier, const platform::ObjectPtr& object,
                                                        bool isSymbolFrame = false)
    {
        return DLSymbolParameter::symbolParameterWithIdentifier(identifier, object, {}, {}, platform::Value(), {},
                                                                isSymbolFrame);
    }
};

TEST_F(DGSymbolConversion, SymbolsNameTheirCanvasOrAreBroken)
{
    auto provider = addProviderCanvas(QStringLiteral("Card"));
    auto symbol = addSymbol(provider->symbolProviderID());
    const DGTreeRef tree = convert(symbol);
    EXPECT_EQ(typeOf(tree.get()), u"Symbol");
    EXPECT_EQ(typeOf(at(tree.get(), QStringLiteral("canvas"))), u"ReferencedCanvas");
    EXPECT_EQ(briefAt(tree, QStringLiteral("canvas.name")), u"\"Card\"");
    EXPECT_EQ(briefAt(tree, QStringLiteral("canvas.size")), u"Size{width: 50, height: 40}");
    EXPECT_EQ(briefAt(tree, QStringLiteral("canvas.isResizable")), u"NO");
    // A canvas without parameters still has the key, holding an empty sequence rather than nil.
    EXPECT_EQ(briefAt(tree, QStringLiteral("canvas.arguments")), u"[]");

    // No canvas has this identifier. The name is kept in the provider's identifier, so the tree
    // can still say which canvas was meant.
    auto broken = addSymbol(DLSymbolProviderID::symbolProviderIDWithIdentifier(QStringLiteral("gone"),
                                                                               QStringLiteral("Gone"), QString()));
    EXPECT_EQ(brief(convert(broken)),
              QStringLiteral("BrokenSymbol{name: \"badge\", identifier: \"%1\", canvas: \"Gone\"}")
                  .arg(broken->identifier()));
    broken->setIsHidden(true);
    step();
    // Hiding is decided before the canvas is looked up, so a broken symbol that is hidden is an
    // ordinary hidden shape.
    EXPECT_EQ(brief(convert(broken)), u"HiddenShape{name: \"badge\"}");
}

TEST_F(DGSymbolConversion, ArgumentsComeFromTheVirtualProperties)
{
    auto provider = addProviderCanvas(QStringLiteral("Card"));
    auto symbol = addSymbol(provider->symbolProviderID());
    DLSymbol::VirtualProperties values;
    // The stored values are found by the prefix VIRTUAL__ and the parameter's identifier. A point
    // takes two entries, with __x and __y appended.
    values.insert(QStringLiteral("VIRTUAL__where__x"), platform::Value(3.0));
    values.insert(QStringLiteral("VIRTUAL__where__y"), platform::Value(4.0));
    values.insert(QStringLiteral("VIRTUAL__title"), platform::Value(QStringLiteral("Hello")));
    values.insert(QStringLiteral("VIRTUAL__share"), platform::Value(0.5));
    symbol->setVirtualProperties(values);
    // 2 * 2 equals the stored 4, so a difference in the tree is due to the binding. bind() also
    // closes the step for the values set just above.
    bind(symbol, QStringLiteral("VIRTUAL__where__y"), QStringLiteral("2 * 2"));

    const auto variable = [&](const char* name, int kind) {
        return library->addVariableWithName(QString::fromLatin1(name), kind);
    };
    struct Case {
        const char* identifier;
        int kind;
        const char16_t* expected;
    };
    // The kind decides how a value is wrapped: a point gets a wrapper for each coordinate, a text
    // one around the whole string, and a percentage a literal inside a scope.
    const Case cases[] = {
        {"where", DLVariable::KindPoint, u"Point{x: StaticMath{expression: 3}, y: StaticMath{expression: Provider"},
        {"title", DLVariable::KindText, u"StaticMath{expression: String{content: \"Hello\"}}"},
        {"share", DLVariable::KindPercent,
         u"UserLiteralScope{tree: UserLiteral{value: StaticMath{expression: 0.5}}}"},
    };
    for (const Case& c : cases) {
        const auto p = parameter(QString::fromLatin1(c.identifier), variable(c.identifier, c.kind));
        SCOPED_TRACE(c.identifier);
        // Compares the beginning only, because the first row's expectation stops in the middle of
        // the Provider node.
        EXPECT_TRUE(brief(DGSymbolArgumentTree(*symbol, *p)).startsWith(QStringView(c.expected)))
            << brief(DGSymbolArgumentTree(*symbol, *p)).toStdString();
    }

    // A frame parameter: the symbol frame passes the drawn canvas's origin;
    // another frame its four components.
    auto frame = add<DLFrame>(Rect(5, 6, 20, 30));
    // The flag makes the difference for the same frame. The symbol frame passes an origin only,
    // and a plain frame is written out as a rectangle, even though no virtual values are stored
    // for it.
    EXPECT_EQ(brief(DGSymbolArgumentTree(*symbol, *parameter(QStringLiteral("f"), frame, true))),
              u"SymbolFrameArgument{origin: Point{x: 0, y: 0}}");
    EXPECT_EQ(typeOf(DGSymbolArgumentTree(*symbol, *parameter(QStringLiteral("f"), frame)).get()), u"Rectangle");
}

TEST_F(DGSymbolConversion, CanvasParametersCarryTheirValue)
{
    auto frame = add<DLFrame>(Rect(5, 6, 20, 30));
    const auto variable = library->addVariableWithName(QStringLiteral("size"), DLVariable::KindNumber);
    struct Case {
        platform::ObjectPtr object;
        bool isSymbolFrame;
        const char16_t* value;
        const char16_t* isRoot;
    };
    // The first two rows use the same frame, so isRootFrame can only come from the parameter's
    // flag. A variable is carried as the library item itself.
    const Case cases[] = {
        {frame, true, u"Rectangle{x: 5, y: 6, width: 20, height: 30}", u"YES"},
        {frame, false, u"Rectangle{x: 5, y: 6, width: 20, height: 30}", u"NO"},
        {variable, false, u"LibraryVariable(size)", u"NO"},
    };
    for (const Case& c : cases) {
        DGTreeRef tree;
        // The tree is assigned to the outer local so that it outlives the conversion that made it.
        DGConversionCache::perform([&] {
            tree = DGConvertSymbolParameterToTree(*parameter(QStringLiteral("p"), c.object, c.isSymbolFrame));
        });
        EXPECT_EQ(typeOf(tree.get()), u"CanvasParameter");
        // The printed value is cut to the length of the expected text, so anything printed after
        // that is not compared.
        EXPECT_EQ(briefAt(tree, QStringLiteral("value")).left(int(QStringView(c.value).size())), QStringView(c.value));
        EXPECT_EQ(briefAt(tree, QStringLiteral("isRootFrame")), QStringView(c.isRoot));
        EXPECT_EQ(typeOf(at(tree.get(), QStringLiteral("type"))), u"Type");
    }
}

} // namespace
