// Paths: Bézier contours as move, line, curve and close instructions (the
// handles each segment takes, open and closed contours, malformed ones),
// points through the autoresizer, paths built from outlines and abstract
// instructions, join and cap styles; and outlines of real graphics whose
// instructions, replayed, draw the graphic's own path.
#include "rulegraft/modules/ModuleRun.h"

#include "rulegraft/DGConversionCache.h"
#include "rulegraft/conversion/DGModelConversion.h"
#include "rulegraft/math/DGAutoresizer.h"

#include "app/AppTestSupport.h"

#include "model/graphics/DLBezier.h"
#include "model/graphics/DLGroup.h"
#include "model/graphics/DLPolygon.h"
#include "model/graphics/DLStar.h"
#include "platform/BezierPath.h"

#include <QRegularExpression>

#include <cmath>

#include <gtest/gtest.h>

namespace {

// Accepts a null tree, since a rule may delete its input and failure messages still have to print
// the result.
std::string pathsText(const DGTree* tree) { return tree ? tree->description().toStdString() : std::string("(none)"); }

// Loads no printing module: the tests here compare composed trees, not text.
ModuleRun pathsRun() { return ModuleRun::withModules({QStringLiteral("DGModule_Paths_Instructions")}); }

// A shorthand for contours and their instructions on the path ["s", "Path"]:
// Pn, Xn and En are the point at (n, 0), its exiting handle at (n, 1) and its
// entering handle at (n, -1); cXn and cEn those handles as control points
// (retyped to PathPoint); Move(a), Line(a), Curve(a, c1, c2) and Close the
// instructions.
QString pathsExpand(const char* shorthand)
{
    const QString path = QStringLiteral(R"x(path: ["s", "Path"])x");
    QString text = QString::fromUtf8(shorthand);
    // The order matters. Instructions come first because their patterns take operands as single
    // words, which P1 is and PathPoint{x: 1, y: 0} is not. Word boundaries keep X1 from matching
    // inside cX1, and the expanded type names from matching again. In the replacements \1 is the
    // regular expression's capture and %1 the path filled in by arg. Curve(P2, cX1, cE2) thus
    // becomes a PathAddCurveTo with point (2, 0), control1 (1, 1) and control2 (2, -1).
    const std::pair<const char*, QString> replacements[] = {
        {R"x(\bMove\((\w+)\))x", QStringLiteral("PathMoveTo{point: \\1, %1}").arg(path)},
        {R"x(\bLine\((\w+)\))x", QStringLiteral("PathAddLineTo{point: \\1, %1}").arg(path)},
        {R"x(\bCurve\((\w+), (\w+), (\w+)\))x", QStringLiteral("PathAddCurveTo{point: \\1, control1: \\2, control2: \\3, %1}").arg(path)},
        {R"x(\bClose\b)x", QStringLiteral("PathClosePath{%1}").arg(path)},
        {R"x(\bcX(\d+)\b)x", QStringLiteral("PathPoint{x: \\1, y: 1}")},
        {R"x(\bcE(\d+)\b)x", QStringLiteral("PathPoint{x: \\1, y: -1}")},
        {R"x(\bP(\d+)\b)x", QStringLiteral("PathPoint{x: \\1, y: 0}")},
        {R"x(\bX(\d+)\b)x", QStringLiteral("ExitingHandle{x: \\1, y: 1}")},
        {R"x(\bE(\d+)\b)x", QStringLiteral("EnteringHandle{x: \\1, y: -1}")},
    };
    for (const auto& [pattern, replacement] : replacements)
        text.replace(QRegularExpression(QString::fromUtf8(pattern)), replacement);
    return text;
}

// One contour and the instructions it should become. isClosed is inserted as tree text rather than
// a bool, so that a case can give a value of the wrong kind or leave the child out.
struct PathsContourCase {
    const char* what;
    const char* points;   // shorthand
    const char* isClosed; // a tree, or none for no isClosed child
    const char* expected; // shorthand
};

// Wraps the points in a BezierSubpath and compares the composed tree with the expanded
// instructions. The identifier is fixed to "s" because pathsExpand writes the path as ["s",
// "Path"].
void pathsExpectContours(std::initializer_list<PathsContourCase> cases)
{
    const ModuleRun run = pathsRun();
    for (const PathsContourCase& c : cases) {
        QString input = QStringLiteral(R"x(BezierSubpath{identifier: "s", points: %1)x").arg(pathsExpand(c.points));
        if (c.isClosed)
            input += QStringLiteral(", isClosed: %1").arg(QString::fromUtf8(c.isClosed));
        // The brace is added last, since the isClosed child before it is optional.
        input += u'}';
        const DGTreeRef result = run.compose(ruleTree(input));
        const DGTreeRef expected = ruleTree(pathsExpand(c.expected));
        // Compares whole trees, so types, children and the order of instructions count. A mismatch
        // does not stop the remaining cases.
        EXPECT_TRUE(DGTree::equal(result, expected))
            << c.what << "\n  got:      " << pathsText(result) << "\n  expected: " << pathsText(expected);
    }
}

// Like PathsContourCase, but with input and expectation written out as full tree text, for trees
// that the shorthand cannot express.
struct PathsCase {
    const char* what;
    const char* input;
    const char* expected; // none: the tree is deleted
};

void pathsExpectComposed(std::initializer_list<PathsCase> cases)
{
    const ModuleRun run = pathsRun();
    for (const PathsCase& c : cases) {
        const DGTreeRef result = run.compose(ruleTree(QString::fromUtf8(c.input)));
        const DGTreeRef expected = c.expected ? ruleTree(QString::fromUtf8(c.expected)) : DGTreeRef();
        // With no expected text the result itself has to be null; an empty sequence would not do.
        EXPECT_TRUE(c.expected ? DGTree::equal(result, expected) : !result)
            << c.what << "\n  got:      " << pathsText(result) << "\n  expected: " << pathsText(expected);
    }
}

} // namespace

TEST(DGModulePaths, NameAndLoading)
{
    for (const std::uint64_t target : {std::uint64_t(256), std::uint64_t(1)}) {
        // Holds the module beyond the loop, so that its name and its rule lists can be checked
        // after the search.
        DGModulePtr found;
        for (const DGModulePtr& module : DGModule::modulesForConfiguration(DGConfiguration::configurationForTarget(target))) {
            if (module->className() == u"DGModule_Paths_Instructions")
                found = module;
        }
        // The checks below go through the pointer, so a module that was not found ends the test
        // here.
        ASSERT_TRUE(found) << target;
        EXPECT_EQ(found->name(), QStringLiteral("Paths: Instructions"));
        // The module has to leave pruning and unparsing alone. Its work shows in composed trees,
        // which is what the other tests look at.
        EXPECT_TRUE(found->pruningRules().empty() && found->unparsingRules().empty() && found->unparsingMap().empty());
    }
}

TEST(DGModulePaths, ContourSegments)
{
    // How to read the table: the first point gives the move, and each later point ends one
    // segment. The segment is a curve as soon as the start has an exiting handle or the end an
    // entering one, and the end on the side without a handle serves as that control point. A
    // closed contour adds one more segment from the last point to the first, chosen by the same
    // rule, and then the close. Handles stand around their point: entering, point, exiting.
    pathsExpectContours({
        {"an open contour of one point: the move alone", "[P1]", "false", "[Move(P1)]"},
        {"a closed one: move, line back, close", "[P1]", "true", "[Move(P1), Line(P1), Close]"},
        {"points without handles are joined by lines", "[P1, P2, P3]", "false", "[Move(P1), Line(P2), Line(P3)]"},
        {"both handles", "[P1, X1, E2, P2]", "false", "[Move(P1), Curve(P2, cX1, cE2)]"},
        {"only the exiting handle: the end point is the second control point", "[P1, X1, P2]", "false",
         "[Move(P1), Curve(P2, cX1, P2)]"},
        {"only the entering handle: the start point is the first control point", "[P1, E2, P2]", "false",
         "[Move(P1), Curve(P2, P1, cE2)]"},
        {"a leading entering handle is skipped while open", "[E1, P1, P2]", "false", "[Move(P1), Line(P2)]"},
        {"closed, it ends the closing curve; the last point, without exiting handle, starts it", "[E1, P1, P2]", "true",
         "[Move(P1), Line(P2), Curve(P1, P2, cE1), Close]"},
        {"the last exiting handle is ignored while open", "[P1, P2, X2]", "false", "[Move(P1), Line(P2)]"},
        {"closed, it starts the closing curve", "[P1, P2, X2]", "true", "[Move(P1), Line(P2), Curve(P1, cX2, P1), Close]"},
        {"closed with both closing handles", "[E1, P1, X1, E2, P2, X2]", "true",
         "[Move(P1), Curve(P2, cX1, cE2), Curve(P1, cX2, cE1), Close]"},
        {"a closed contour whose last point lies on its first still goes back", "[P1, P2, P1]", "true",
         "[Move(P1), Line(P2), Line(P1), Line(P1), Close]"},
        {"isClosed missing is open", "[P1, P2]", nullptr, "[Move(P1), Line(P2)]"},
        {"isClosed a number is open", "[P1, P2]", "1", "[Move(P1), Line(P2)]"},
        {"a single point not in a sequence", "P1", "false", "[Move(P1)]"},
        {"trees that are no nodes are skipped", R"x([P1, "junk", 7, P2])x", "false", "[Move(P1), Line(P2)]"},
        {"nodes of other types change nothing", "[P1, X1, Other{}, P2]", "false", "[Move(P1), Curve(P2, cX1, P2)]"},
        {"no path point: no instructions", "[E1]", "true", "[]"},
        {"no points at all", "[]", "true", "[]"},
        {"an exiting handle where the first point is due", "[X1, P1]", "true", "[]"},
    });
    // Without an identifier the path is named "Path" alone.
    pathsExpectComposed({{"no identifier", "BezierSubpath{points: [PathPoint{x: 1, y: 0}]}",
                     R"x([PathMoveTo{point: PathPoint{x: 1, y: 0}, path: ["Path"]}])x"},
                    {"no points child", R"x(BezierSubpath{identifier: "s", isClosed: true})x", "[]"}});
}

// Points and handles are placed by the autoresizer; without autoresizing
// they keep x and y and only change type, and the contour's control points
// keep what the autoresizer made of them.
TEST(DGModulePaths, PointsThroughTheAutoresizer)
{
    // The last case needs both steps in one run: the raw points and handles are retyped, and the
    // contour is built from the results. No entering handle precedes the second point, so (2, 0)
    // is both its end and its second control point.
    pathsExpectComposed({
        {"a point without autoresizing", "PathPointWithAutoresizing{x: 1, y: 2, autoresizing: NULL}",
         "PathPoint{x: 1, y: 2, autoresizing: NULL}"},
        {"a point without autoresizing child", "PathPointWithAutoresizing{x: 1, y: 2}", "PathPoint{x: 1, y: 2}"},
        {"an exiting handle", "ExitingHandleWithAutoresizing{x: 1, y: 2, autoresizing: NULL}",
         "ExitingHandle{x: 1, y: 2, autoresizing: NULL}"},
        {"an entering handle", "EnteringHandleWithAutoresizing{x: 1, y: 2, autoresizing: NULL}",
         "EnteringHandle{x: 1, y: 2, autoresizing: NULL}"},
        {"a contour of raw point nodes",
         R"x(BezierSubpath{identifier: "s", isClosed: false, points: [PathPointWithAutoresizing{x: 1, y: 0}, ExitingHandleWithAutoresizing{x: 1, y: 1}, PathPointWithAutoresizing{x: 2, y: 0}]})x",
         R"x([PathMoveTo{point: PathPoint{x: 1, y: 0}, path: ["s", "Path"]}, PathAddCurveTo{point: PathPoint{x: 2, y: 0}, control1: PathPoint{x: 1, y: 1}, control2: PathPoint{x: 2, y: 0}, path: ["s", "Path"]}])x"},
    });

    // Frame (0, 0, 100, 50) with a stretching width: x becomes an expression
    // over the frame.
    const DGTreeRef springs = ruleTree(QStringLiteral(
        "Springs{x: SpringAxis{position: false, dimension: true, remainder: false}, "
        "y: SpringAxis{position: false, dimension: false, remainder: true}}"));
    const DGTreeRef autoresizing = DGNode::createWithChildren(
        u"Autoresizing", {{"identifier", DGConvertToTree(QStringLiteral("frame"))},
                          {"rectangle", DGRectangleTree(0, 0, 100, 50)},
                          {"onlyMoves", DGBooleanWithBool(false)},
                          {"flexibles", springs}});
    const ModuleRun run = pathsRun();
    const struct {
        const char* input;
        const char* output;
    } types[] = {{"PathPointWithAutoresizing", "PathPoint"},
                 {"ExitingHandleWithAutoresizing", "ExitingHandle"},
                 {"EnteringHandleWithAutoresizing", "EnteringHandle"}};
    for (const auto& t : types) {
        const DGTreeRef point = DGNode::createWithChildren(QString::fromLatin1(t.input),
                                                           {{"x", DGNumber::createWithReal(10)},
                                                            {"y", DGNumber::createWithReal(5)},
                                                            {"autoresizing", autoresizing}});
        const DGTreeRef placed = run.compose(point);
        // The expectation comes from the autoresizer itself. What is tested is that the rule
        // passes on the point and asks for the right output type, not the autoresizer's
        // arithmetic.
        const DGTreeRef expected = DGAutoresizer::autoresizedPoint(point, nullptr, QString::fromLatin1(t.output));
        EXPECT_TRUE(DGTree::equal(placed, expected)) << t.input << "\n  got:      " << pathsText(placed)
                                                     << "\n  expected: " << pathsText(expected);
        // Borrowed from placed, which has to stay alive while the node is used.
        const DGNode* node = placed ? placed->asNode(QString::fromLatin1(t.output)) : nullptr;
        ASSERT_TRUE(node) << pathsText(placed);
        // Equality alone would also hold if the autoresizer returned plain numbers on both sides.
        // This makes sure that x really became something other than a number.
        EXPECT_FALSE(node->child(DGKey("x"))->asNumber()) << "x should follow the frame: " << pathsText(placed);
    }
}

TEST(DGModulePaths, BuildingPaths)
{
    // The points have no autoresizing child, so they keep their coordinates and the expected
    // instructions can be written down by hand.
    const char* const triangle =
        R"x(BezierPath{subpaths: [BezierSubpath{identifier: "s", isClosed: true, points: [PathPointWithAutoresizing{x: 0, y: 0}, PathPointWithAutoresizing{x: 4, y: 0}, PathPointWithAutoresizing{x: 0, y: 3}]}]})x";
    // The triangle is closed and has no handles: a move, two lines, the line back to (0, 0) and
    // the close.
    const QString triangleInstructions = QStringLiteral(
        R"x([PathMoveTo{point: PathPoint{x: 0, y: 0}, path: ["s", "Path"]}, PathAddLineTo{point: PathPoint{x: 4, y: 0}, path: ["s", "Path"]}, PathAddLineTo{point: PathPoint{x: 0, y: 3}, path: ["s", "Path"]}, PathAddLineTo{point: PathPoint{x: 0, y: 0}, path: ["s", "Path"]}, PathClosePath{path: ["s", "Path"]}])x");
    // These texts are kept in named arrays because PathsCase stores bare char pointers. The
    // pointers from constData stay valid while the arrays live, and a temporary's would dangle.
    const QByteArray polygon = QStringLiteral("BuildBezierPath{identifier: [\"s\", \"Path\"], bezier: Polygon{sides: 3, path: %1}}")
                                   .arg(QString::fromUtf8(triangle))
                                   .toUtf8();
    // The request's identifier differs on purpose from the contour's. The expected tree declares
    // "p", while the instructions keep ["s", "Path"], the name taken from the subpath.
    const QByteArray star = QStringLiteral("BuildBezierPath{identifier: \"p\", bezier: Star{sides: 3, inner: 50, path: %1}}")
                                .arg(QString::fromUtf8(triangle))
                                .toUtf8();
    // The declaration comes first, followed by one nested sequence for each contour.
    const QByteArray fromPolygon = QStringLiteral(R"x([PathDeclaration{identifier: ["s", "Path"]}, [%1]])x")
                                       .arg(triangleInstructions)
                                       .toUtf8();
    const QByteArray fromStar = QStringLiteral(R"x([PathDeclaration{identifier: "p"}, [%1]])x").arg(triangleInstructions).toUtf8();
    // Polygon and Star requests are built from the outline in their path child. Abstract
    // instructions know no path name: on their own they are given a ShapePathIdentifier
    // placeholder, and DropPathIdentifierToInstructions puts the real name in its place, however
    // deeply it is nested. Inside a request the finished instructions already carry the request's
    // name "p". Their Point nodes are not retyped.
    pathsExpectComposed({
        {"a polygon's outline, contour by contour", polygon.constData(), fromPolygon.constData()},
        {"a star's", star.constData(), fromStar.constData()},
        {"an empty outline: the declaration alone", R"x(BuildBezierPath{identifier: "p", bezier: BezierPath{}})x",
         R"x([PathDeclaration{identifier: "p"}])x"},
        {"a request over what is no outline is left", R"x(BuildBezierPath{identifier: "p", bezier: Oval{}})x",
         R"x(BuildBezierPath{identifier: "p", bezier: Oval{}})x"},
        {"abstract instructions follow the contours and take the path's name",
         R"x(BuildBezierPath{identifier: "p", bezier: BezierPath{instructions: [MoveTo{point: Point{x: 0, y: 0}}, AddLineTo{point: Point{x: 1, y: 0}}, AddCurveTo{point: Point{x: 2, y: 2}, control1: Point{x: 1, y: 1}, control2: Point{x: 2, y: 1}}, ClosePath{}]}})x",
         R"x([PathDeclaration{identifier: "p"}, [PathMoveTo{point: Point{x: 0, y: 0}, path: "p"}, PathAddLineTo{point: Point{x: 1, y: 0}, path: "p"}, PathAddCurveTo{point: Point{x: 2, y: 2}, control1: Point{x: 1, y: 1}, control2: Point{x: 2, y: 1}, path: "p"}, PathClosePath{path: "p"}]])x"},
        {"abstract instructions alone carry the placeholder", R"x(MoveTo{point: "q"})x",
         R"x(PathMoveTo{point: "q", path: ShapePathIdentifier{}})x"},
        {"the name reaches the placeholder at any depth",
         R"x(DropPathIdentifierToInstructions{identifier: "p", instructions: Statement{content: [CallMethod{receiver: ShapePathIdentifier{}}]}})x",
         R"x(Statement{content: [CallMethod{receiver: "p"}]})x"},
        {"a carrier without instructions is removed", R"x(["x", DropPathIdentifierToInstructions{identifier: "p"}])x", R"x(["x"])x"},
        {"a polygon outside a request is its outline", "Polygon{sides: 3, path: BezierPath{}}", "BezierPath{}"},
    });
}

TEST(DGModulePaths, JoinAndCapStyles)
{
    // Numbers without a matching style delete the node, and so does a text "0", which is not the
    // number 0. The two kinds differ when style is missing: the join is deleted, the cap stays as
    // it was.
    pathsExpectComposed({
        {"join 0", "LineJoinStyle{style: 0}", "LineJoinMiter{}"},
        {"join 1", "LineJoinStyle{style: 1}", "LineJoinRound{}"},
        {"join 2", "LineJoinStyle{style: 2}", "LineJoinBevel{}"},
        {"join 3", "LineJoinStyle{style: 3}", nullptr},
        {"join without style", "LineJoinStyle{}", nullptr},
        {"join given as text", R"x(LineJoinStyle{style: "0"})x", nullptr},
        {"cap 0", "LineCapStyle{style: 0}", "LineCapButt{}"},
        {"cap 1", "LineCapStyle{style: 1}", "LineCapRound{}"},
        {"cap 2", "LineCapStyle{style: 2}", "LineCapSquare{}"},
        {"cap 3", "LineCapStyle{style: 3}", nullptr},
        {"cap without style is left", "LineCapStyle{}", "LineCapStyle{}"},
    });
}

// ---- instructions of real outlines ------------------------------------------------

namespace {

using platform::BezierPath;
using platform::PathElement;
using platform::PathElementType;
using platform::Point;

// The outline's elements, a line back to the contour's start right before
// its close left out: the instructions always draw that segment, a path
// may leave it to the close.
std::vector<PathElement> pathsElementsWithoutClosingLines(const BezierPath& path)
{
    std::vector<PathElement> elements;
    // The start of the current contour, set anew by each move, so that several contours in one
    // path are handled separately.
    Point start;
    for (const PathElement& element : path.elements()) {
        if (element.type == PathElementType::MoveTo)
            start = element.points[0];
        // Drops a line just before the close when it ends exactly on the start: move a, line b,
        // line a, close becomes move a, line b, close. A closing curve is kept, because a close
        // alone could not reproduce its shape.
        if (element.type == PathElementType::ClosePath && !elements.empty() &&
            elements.back().type == PathElementType::LineTo && elements.back().points[0] == start)
            elements.pop_back();
        elements.push_back(element);
    }
    return elements;
}

// The two paths get their coordinates through different calculations, so they may differ in the
// last bits. The tolerance applies to x and y separately.
bool pathsNear(Point a, Point b) { return std::abs(a.x - b.x) < 1e-9 && std::abs(a.y - b.y) < 1e-9; }

// Replays the instructions (a nesting of sequences) into a path; a point
// that is no pair of numbers fails the test.
void pathsReplay(const DGTree* tree, BezierPath& path)
{
    // A null tree adds nothing to the path; expectSameOutline then fails on the number of
    // elements.
    if (!tree)
        return;
    // Built paths are nested, with the declaration next to a sequence for each contour, so the
    // recursion goes through them in drawing order.
    if (tree->kind() == DGTreeClass::Kind::Sequence) {
        for (const DGTree* element : *static_cast<const DGSequence*>(tree))
            pathsReplay(element, path);
        return;
    }
    const DGNode* node = tree->asNode();
    // An assertion returns from this call alone. When the tree is an element of a sequence, the
    // caller's loop goes on with the next one.
    ASSERT_TRUE(node) << pathsText(tree);
    // Uses EXPECT because ASSERT cannot leave a lambda that returns a value. A missing or mistyped
    // point is reported and replaced by (0, 0), so the replay can go on.
    auto point = [&](const char* key) {
        // Asks whether the child exists before taking it, so an instruction without the point is
        // reported instead of ending in a null access.
        const DGNode* p = DGNodeChildForKey(node, DGKey(key)) ? node->child(DGKey(key))->asNode(u"PathPoint") : nullptr;
        EXPECT_TRUE(p && p->child(DGKey("x"))->asNumber() && p->child(DGKey("y"))->asNumber()) << key << " of " << pathsText(node);
        return p ? Point{DGNodeRealForKey(p, DGKey("x")), DGNodeRealForKey(p, DGKey("y"))} : Point{};
    };
    const QString& type = node->type();
    // The declaration draws nothing and has no path child in the trees expected above, so it has
    // to leave before the path check.
    if (type == u"PathDeclaration")
        return;
    // Each instruction has to name the path of the graphic under test. expectSameOutline gives the
    // graphic the identifier "shape" for this reason.
    EXPECT_TRUE(DGTree::equal(node->child(DGKey("path")), ruleTree(QStringLiteral(R"x(["shape", "Path"])x"))))
        << pathsText(node);
    if (type == u"PathMoveTo")
        path.moveToPoint(point("point"));
    else if (type == u"PathAddLineTo")
        path.lineToPoint(point("point"));
    else if (type == u"PathAddCurveTo")
        path.curveToPoint(point("point"), point("control1"), point("control2"));
    else if (type == u"PathClosePath")
        path.closePath();
    else
        ADD_FAILURE() << "not an instruction: " << pathsText(node);
}

// Puts graphics into a new document and compares two routes to their outline: model conversion,
// path instructions and replay on one side, the path the graphic draws on the other. A test adds
// and configures a graphic, ends the undo step and then calls expectSameOutline.
class DGModulePathsOutlines : public DocumentTest {
protected:
    void SetUp() override
    {
        DocumentTest::SetUp();
        // Has to happen before the first conversion, which expectSameOutline asks of the cache.
        DGRegisterModelConverters();
        document = newDocument();
        canvas = document->allCanvases().front();
        // An unflipped canvas with its origin at zero keeps the comparison simple:
        // expectSameOutline shifts the drawn path by an offset and does no mirroring.
        canvas->setIsFlipped(false);
        canvas->setOrigin({0, 0});
        step();
    }
    // Called after each round of changes to the document, so that the undo manager's automatic
    // group ends there and later changes are not added to it.
    void step() { document->undoManager().endAutomaticGrouping(); }

    // Places the graphic in its frame before it joins the root group, so it is never part of the
    // document without a frame.
    template <class T>
    std::shared_ptr<T> add(const platform::Rect& frame)
    {
        auto graphic = DLGraphic::graphicWithCanvas<T>(canvas);
        place(*graphic, frame);
        canvas->rootGroup()->addGraphic(graphic);
        step();
        return graphic;
    }

    // The graphic's converted outline (its Polygon, Star or BezierPath node)
    // built into the path "shapePath" and replayed, against the path the
    // graphic draws, placed where the generated code draws it.
    void expectSameOutline(const std::shared_ptr<DLPathGraphic>& graphic, const char* what)
    {
        // Set before the conversion, because the name ends up in the instructions, where
        // pathsReplay checks it.
        graphic->setIdentifier(QStringLiteral("shape"));
        step();
        const DGTreeRef converted = DGConversionCache::convert(std::static_pointer_cast<DLGraphic>(graphic));
        // Points into the converted tree, which therefore has to outlive the search. The request
        // below retains the outline for itself.
        const DGTree* outline = findOutline(converted);
        ASSERT_TRUE(outline) << what << ": " << pathsText(converted);
        const DGTreeRef request = DGNode::createWithChildren(
            u"BuildBezierPath", {{"identifier", ruleTree(QStringLiteral(R"x(["shape", "Path"])x"))},
                                 {"bezier", DGTreeRef::retain(outline)}});
        const DGTreeRef instructions = pathsRun().compose(request);
        BezierPath replayed;
        pathsReplay(instructions, replayed);

        const std::optional<BezierPath> drawn = graphic->drawingPathInShape();
        ASSERT_TRUE(drawn) << what;
        // The drawn path is relative to the shape, while the instructions hold coordinates of the
        // generated code. Adding this origin brings both into one system.
        const Point origin = graphic->rectangleForGeneratedCode().origin;
        BezierPath expected;
        for (const PathElement& element : drawn->elements()) {
            Point p[3];
            // Shifts all three points whatever the element's type. Those an element does not use
            // are ignored by the switch below.
            for (int i = 0; i < 3; ++i)
                p[i] = {element.points[i].x + origin.x, element.points[i].y + origin.y};
            // A curve element stores control1, control2 and end point in this order, but
            // curveToPoint takes the end point first, hence p[2], p[0], p[1].
            switch (element.type) {
            case PathElementType::MoveTo: expected.moveToPoint(p[0]); break;
            case PathElementType::LineTo: expected.lineToPoint(p[0]); break;
            case PathElementType::CurveTo: expected.curveToPoint(p[2], p[0], p[1]); break;
            case PathElementType::ClosePath: expected.closePath(); break;
            }
        }
        // Both sides are reduced in the same way, so it makes no difference whether a path draws
        // its closing line or leaves it to the close.
        const std::vector<PathElement> got = pathsElementsWithoutClosingLines(replayed);
        const std::vector<PathElement> want = pathsElementsWithoutClosingLines(expected);
        // Keeps the comparison from passing on next to nothing. The hexagon just reaches the
        // limit: a move, five lines and the close, its sixth side being left to the close.
        EXPECT_GE(want.size(), 7u) << what;
        // The loop below reads both lists with one index, so their sizes have to agree before it
        // starts.
        ASSERT_EQ(got.size(), want.size()) << what << "\n" << pathsText(instructions);
        for (std::size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i].type, want[i].type) << what << " element " << i;
            // Compares as many points as the element uses: three for a curve, none for a close,
            // one for a move or a line.
            const int count = got[i].type == PathElementType::CurveTo ? 3 : got[i].type == PathElementType::ClosePath ? 0 : 1;
            for (int k = 0; k < count; ++k)
                EXPECT_TRUE(pathsNear(got[i].points[k], want[i].points[k]))
                    << what << " element " << i << " point " << k << ": (" << got[i].points[k].x << ", "
                    << got[i].points[k].y << ") instead of (" << want[i].points[k].x << ", " << want[i].points[k].y << ")";
        }
    }

    // Searches depth first and returns the first outline it meets, borrowed from the tree. A
    // Polygon or Star is returned without looking inside, so the request gets the whole node and
    // not the BezierPath it contains.
    static const DGTree* findOutline(const DGTree* tree)
    {
        if (!tree)
            return nullptr;
        if (const DGNode* node = tree->asNode()) {
            if (node->type() == u"Polygon" || node->type() == u"Star" || node->type() == u"BezierPath")
                return node;
            for (const auto& pair : *node)
                if (const DGTree* found = findOutline(pair.child))
                    return found;
        } else if (tree->kind() == DGTreeClass::Kind::Sequence) {
            for (const DGTree* element : *static_cast<const DGSequence*>(tree))
                if (const DGTree* found = findOutline(element))
                    return found;
        }
        // Reached for texts, numbers and other trees without children, and when no child held an
        // outline.
        return nullptr;
    }

    std::shared_ptr<DLDocument> document;
    std::shared_ptr<DLCanvas> canvas;
};

} // namespace

TEST_F(DGModulePathsOutlines, ReplayedInstructionsDrawTheGraphicsPath)
{
    // Seven outer and seven inner corners: a move, thirteen lines and the close once the closing
    // line is left out.
    auto star = add<DLStar>(platform::Rect(10, 20, 120, 90));
    star->setNumberOfSides(7);
    star->setInnerRadiusPercentage(45);
    step();
    expectSameOutline(star, "7-point star");

    // Placed away from the document's origin, like the star, so that a missing offset would show
    // in the comparison.
    auto hexagon = add<DLPolygon>(platform::Rect(200, 30, 80, 80));
    hexagon->setNumberOfSides(6);
    step();
    expectSameOutline(hexagon, "hexagon");

    // Twenty points, corners and smooth ones, handles on one side only too.
    BezierPath outline;
    // Starts in the middle of the circle on which the other points lie, which already makes the
    // outline irregular.
    outline.moveToPoint({300, 300});
    for (int i = 1; i < 20; ++i) {
        const double angle = i * 2 * M_PI / 20;
        // One step is 18 degrees. For every third point the horizontal distance is cut to 0.7: i =
        // 3 lies at 54 degrees, which gives about (341.1, 380.9) instead of (358.8, 380.9).
        const Point p{300 + 100 * std::cos(angle) * (i % 3 ? 1 : 0.7), 300 + 100 * std::sin(angle)};
        // The end of the segment before. The handles below are set relative to it, or lie right on
        // it.
        const Point last = outline.elements().back().endPoint();
        // Takes turns through the kinds of segment: a line, a curve with both handles, one whose
        // first control point lies on its start, and one whose second lies on its end. The last
        // two have a handle on one side only.
        switch (i % 4) {
        case 0: outline.lineToPoint(p); break;
        case 1: outline.curveToPoint(p, {last.x + 10, last.y - 5}, {p.x - 7, p.y + 12}); break;
        case 2: outline.curveToPoint(p, last, {p.x + 4, p.y - 9}); break;
        default: outline.curveToPoint(p, {last.x - 6, last.y + 3}, p); break;
        }
    }
    // Comes back to the start by a curve, so the closing segment has handles of its own and is not
    // dropped as a closing line would be.
    outline.curveToPoint({300, 300}, {290, 310}, {305, 285});
    outline.closePath();
    auto bezier = DLBezier::bezierWithBezierPath(outline, canvas);
    canvas->rootGroup()->addGraphic(bezier);
    step();
    // The start and the 19 points of the loop make 20. The closing curve ends on the start and
    // must not count as a point of its own, otherwise the comparison would run on another contour
    // than intended.
    ASSERT_EQ(bezier->path()->contours().front().size(), 20u);
    expectSameOutline(bezier, "20-point Bézier");
}
