// Shapes (Android): a shape of a canvas as a commented section with its
// cached rectangle and path, the Path calls of every kind of outline, and
// the transform and transparency-layer wrappers. Shapes are wrapped in
// ConvertRectangleToJavaRectangle, as a drawing method's body is; the
// composed trees are checked as the rules write them, and what the Java
// modules print as Java text.
#include "rulegraft/modules/ModuleRun.h"

#include "rulegraft/DGConversionCache.h"
#include "rulegraft/conversion/DGModelConversion.h"

#include "app/AppTestSupport.h"

#include "model/graphics/DLGroup.h"
#include "model/graphics/DLOval.h"
#include "model/graphics/DLPolygon.h"
#include "model/graphics/DLRoundedRectangle.h"

#include <QSet>

#include <gtest/gtest.h>

namespace {

// The blending module's BlendMode → AndroidBlendMode for the two codes the
// tests use (0 Normal, 1 Multiply), until that module exists; and the
// fixed printed forms of the canvas cache, the drawing canvas and the
// default paint, so the sections' Java can be read as a whole.
const char* const kShapesAndroidNeighbours = R"x(
composing map:
- `BlendMode{blendMode: 0}` → `AndroidBlendMode{humanName: "Normal", androidName: "SRC_OVER"}`
- `BlendMode{blendMode: 1}` → `AndroidBlendMode{humanName: "Multiply", androidName: "MULTIPLY"}`
- `BlendMode{blendMode: NONE}` → DISCARD

unparsing map:
- `CanvasCacheAccess{identifier: $identifier}` → `["CacheForCanvas.", $identifier]`
- `DrawingContext{}` → "canvas"
- `DefaultPaintIdentifier{}` → "paint"
)x";

// The composing map acts while trees are composed, the unparsing map only when they are unparsed
// or printed. Composed trees therefore still hold DrawingContext{} and CanvasCacheAccess{}, while
// printed lines show "canvas" and "CacheForCanvas.rectangleRect".
DGModulePtr shapesAndroidNeighbours()
{
    return DGModuleTestFromRules(QStringLiteral("ShapesAndroidNeighbours"), kShapesAndroidNeighbours);
}

// The module alone: its composed trees exactly as its rules write them.
ModuleRun shapesAndroidRulesRun()
{
    // With just this module and the neighbours loaded, nothing folds math or converts rectangles:
    // a negated angle stays StaticMath{expression: UnaryMinus{value: 30}} and the
    // ConvertRectangleToJavaRectangle wrapper stays at the root. Tests on this run have to step
    // through that wrapper first.
    return ModuleRun::withModules({QStringLiteral("DGModule_Shapes_Android")}, {shapesAndroidNeighbours()},
                                  javaTestConfiguration());
}

// Every module of the Android Java target: math folded, rectangles in
// RectF form, Java printed.
ModuleRun shapesAndroidFullRun() { return ModuleRun::everyModuleButAndroidGraphics(javaTestConfiguration(), {shapesAndroidNeighbours()}); }

// Null stands for a deleted tree or an absent child, and both reach the failure messages, so it
// gets a word of its own.
std::string shapesAndroidText(const DGTree* tree) { return tree ? tree->description().toStdString() : std::string("(none)"); }

// A macro rather than a constant, because it is pasted between string literals that the compiler
// joins. Its edges are left 10, top 20, right 10 + 30 = 40 and bottom 20 + 40 = 60, which is where
// the "10f, 20f, 40f, 60f" in the expected Java comes from.
#define SHAPES_ANDROID_RECT R"x(Rectangle{x: 10, y: 20, width: 30, height: 40})x"
#define SHAPES_ANDROID_ALL_CORNERS R"x(Corners{topLeft: true, topRight: true, bottomLeft: true, bottomRight: true})x"

// A shape as model conversion gives it, with one key or another changed.
struct ShapesAndroidShape {
    // The name becomes the section's title comment and nothing else. Two shapes may share it
    // without their variables colliding.
    QString name = QStringLiteral("Rectangle");
    // The identifier is the prefix of the generated variables: "rectangle" gives rectangleRect,
    // rectanglePath and rectangleCornerRadius.
    QString identifier = QStringLiteral("rectangle");
    // From here on the fields hold rule text that is inserted without quotes, so a test can put in
    // a literal such as true or a whole node such as Variable{name: "isOn"}. A string value has to
    // bring its own quotes.
    QString isVisible = QStringLiteral("true");
    // The default path below repeats this rectangle. A test that changes one has to change the
    // other as well, or the outline and the shape's bounds disagree.
    QString rectangle = QStringLiteral(SHAPES_ANDROID_RECT);
    // Null means the shape stands in no resizing frame, so its rectangle is set from constants.
    // The key has to be present even then, because the offset rule does not match a node without
    // it.
    QString autoresizing = QStringLiteral("Null");
    // Opacity 1 together with blend mode 0 is the one pairing that needs no transparency layer. A
    // change to either of the two fields brings one in.
    QString opacity = QStringLiteral("1");
    QString blendMode = QStringLiteral("0");
    // Radius 0 makes this a plain rectangle, so the default shape takes the PathAddRect route
    // although its node is called RoundedRectangle and all corners are marked as rounded.
    QString path = QStringLiteral("RoundedRectangle{rectangle: " SHAPES_ANDROID_RECT ", cornerRadius: 0, rounded: " SHAPES_ANDROID_ALL_CORNERS "}");
    QString transform = QStringLiteral("IdentityTransform{}");
    // Fill and stroke are both painted by default, so the outline ends in FillShape and
    // StrokeShape. The path helper further down relies on FillShape to find where the path
    // statements stop.
    QString fill = QStringLiteral(R"x(Fill{fill: "red"})x");
    QString stroke = QStringLiteral(R"x(Stroke{color: "blue"})x");
    QString text = QStringLiteral("Null");

    QString shapeText() const
    {
        // All twelve values go into one arg call, which fills the markers in a single pass, so a
        // percent sign inside an inserted value is not taken for a marker. The argument order has
        // to follow the marker numbers.
        return QStringLiteral("Shape{name: \"%1\", identifier: \"%2\", isVisible: %3, rectangle: %4, autoresizing: %5, opacity: %6, "
                              "blendMode: %7, path: %8, transform: %9, fill: %10, stroke: %11, text: %12}")
            .arg(name, identifier, isVisible, rectangle, autoresizing, opacity, blendMode, path, transform, fill, stroke, text);
    }
    // As a drawing method's body holds it.
    DGTreeRef inBody() const { return ruleTree(QStringLiteral("ConvertRectangleToJavaRectangle{content: ") + shapeText() + u'}'); }
};

// Rules nest sequences freely, so statements are compared after the nesting is removed: ["a",
// ["b", []], N{}] gives "a", "b" and N{}. Nodes are not opened, so what a wrapper contains stays
// inside it. The pointers are borrowed, and the tree has to outlive the vector.
void shapesAndroidFlatten(const DGTree* tree, std::vector<const DGTree*>& out)
{
    // A deleted tree or a missing child adds nothing, which lets callers pass a lookup result
    // straight in and test the vector for emptiness.
    if (!tree)
        return;
    if (tree->kind() == DGTreeClass::Kind::Sequence) {
        // Recursing element by element keeps the statement order at every depth, and an empty
        // sequence disappears.
        for (const DGTree* element : *static_cast<const DGSequence*>(tree))
            shapesAndroidFlatten(element, out);
        return;
    }
    out.push_back(tree);
}

// A null tree becomes a null node for the lookup, so calls can be nested to walk down several keys
// without a test at each level.
const DGTree* shapesAndroidChild(const DGTree* tree, const char* key)
{
    return DGNodeChildForKey(tree ? tree->asNode() : nullptr, key);
}

// Null, leaves and sequences all give an empty string. Comparing the result with a type name then
// simply fails, so callers need no check before asking.
QString shapesAndroidType(const DGTree* tree)
{
    const DGNode* node = tree ? tree->asNode() : nullptr;
    return node ? node->type() : QString();
}

// Every node of the type in the tree, depth first.
void shapesAndroidCollect(const DGTree* tree, QStringView type, std::vector<const DGTree*>& out)
{
    // Null ends the recursion quietly, so a search through a composition that was deleted finds
    // nothing and a count gives 0.
    if (!tree)
        return;
    if (tree->kind() == DGTreeClass::Kind::Sequence) {
        for (const DGTree* element : *static_cast<const DGSequence*>(tree))
            shapesAndroidCollect(element, type, out);
    } else if (const DGNode* node = tree->asNode()) {
        // The node is added before its children are searched, and the search goes on below a
        // match. Nested nodes of one type are therefore all found, the outer one first.
        if (node->type() == type)
            out.push_back(node);
        // Each key is followed, not just the content, so statements held under drawCall or
        // clipCall are found and counted too.
        for (const auto& pair : *node)
            shapesAndroidCollect(pair.child, type, out);
    }
}

// Counts at every depth, unlike flattening, which stops at nodes. A count of 0 therefore says that
// the type occurs nowhere in the tree.
std::size_t shapesAndroidCount(const DGTree* tree, QStringView type)
{
    std::vector<const DGTree*> found;
    shapesAndroidCollect(tree, type, found);
    return found.size();
}

// The composed statements one per line: what the Java modules print as Java
// text, the nodes other modules expand as their type (with their content
// indented below for the wrappers), a cache request as "cache <type> <name> =
// <value>".
QStringList shapesAndroidOutline(const ModuleRun& run, const DGTree* tree, const QString& indent = QString())
{
    // These nodes are shown by type name alone, so the outline does not depend on how they would
    // be expanded. Their names also serve as landmarks: the path helper cuts its lines at
    // "FillShape".
    static const QSet<QString> foreign{QStringLiteral("FillShape"), QStringLiteral("StrokeShape"), QStringLiteral("TextShape"),
                                       QStringLiteral("PathAddRect"), QStringLiteral("ApplyTransform"),
                                       QStringLiteral("NewPaintIfBlendModeIsNotNormal"), QStringLiteral("PathDeclaration")};
    // Wrappers are opened so that the order and nesting of the statements inside them can be read.
    // A wrapper type missing from this set would go to the printer as a whole.
    static const QSet<QString> wrappers{QStringLiteral("NestedDrawingState"), QStringLiteral("TransparencyLayer"),
                                        QStringLiteral("Scope")};
    std::vector<const DGTree*> items;
    shapesAndroidFlatten(tree, items);
    QStringList lines;
    for (const DGTree* item : items) {
        const QString type = shapesAndroidType(item);
        // A cache request is written out as type, name and initial value, for example "cache RectF
        // rectangleRect = new RectF()". That keeps it apart from the declaration that follows and
        // reads the cached object.
        if (type == u"CanvasCacheRequest") {
            lines << indent + QStringLiteral("cache %1 %2 = %3")
                                  .arg(run.print(shapesAndroidChild(item, "type")), run.print(shapesAndroidChild(item, "identifier")),
                                       run.print(shapesAndroidChild(item, "value")));
        } else if (type == u"DocumentationComment") {
            lines << indent + QStringLiteral("// ") + run.print(shapesAndroidChild(item, "content"));
        } else if (wrappers.contains(type)) {
            lines << indent + type + QStringLiteral(" {");
            // The inner call gets four more spaces of indent. A wrapper without content
            // contributes no lines here and leaves just its opening and closing lines.
            lines << shapesAndroidOutline(run, shapesAndroidChild(item, "content"), indent + QStringLiteral("    "));
            lines << indent + u'}';
        } else if (foreign.contains(type)) {
            lines << indent + type;
        } else {
            // One statement may print as several lines, and each gets the indent. Empty parts are
            // skipped, so the final line break of a statement adds no blank line and a node that
            // prints only a line break leaves no trace in the outline.
            for (const QString& line : run.print(item).split(u'\n', Qt::SkipEmptyParts))
                lines << indent + line;
        }
    }
    return lines;
}

// Lists are compared as one string so that a mismatch shows both texts in full instead of a
// difference in length.
std::string shapesAndroidJoined(const QStringList& lines) { return lines.join(u'\n').toStdString(); }

// ---- the module ----------------------------------------------------------------------

TEST(DGModuleShapesAndroid, NameAndLoading)
{
    // The neighbours are left out here, so the single module in the run has to be the one named
    // and its display name can be read at index 0.
    const ModuleRun run = ModuleRun::withModules({QStringLiteral("DGModule_Shapes_Android")}, {}, javaTestConfiguration());
    ASSERT_EQ(run.modules().size(), 1u);
    EXPECT_EQ(run.modules()[0]->name(), QStringLiteral("Shapes"));
    // The first pair spells out its type because the remaining entries are bare braces, from which
    // the compiler cannot deduce one.
    for (const auto& [target, loads] : {std::pair<std::uint64_t, bool>{256, true}, {512, false}, {1, false}, {64, false}}) {
        bool found = false;
        // The search goes by class name because the display name is the general word "Shapes". It
        // covers the whole list, so the position of the module does not matter.
        for (const DGModulePtr& module : DGModule::modulesForConfiguration(DGConfiguration::configurationForTarget(target)))
            found = found || module->className() == u"DGModule_Shapes_Android";
        EXPECT_EQ(found, loads) << target;
    }
}

// ---- sections ------------------------------------------------------------------------

TEST(DGModuleShapesAndroid, HiddenShapeLeavesNothing)
{
    // Both runs are tried, since the hidden shape has to vanish through this module's own rules
    // and also when all the others are present. The result is exactly two elements, with no empty
    // sequence left in the middle.
    for (const ModuleRun& run : {shapesAndroidRulesRun(), shapesAndroidFullRun()}) {
        const DGTreeRef composed = run.compose(ruleTree(QStringLiteral(R"x(["a", HiddenShape{name: "Hidden"}, "b"])x")));
        EXPECT_TRUE(DGTree::equal(composed, ruleTree(QStringLiteral(R"x(["a", "b"])x")))) << shapesAndroidText(composed);
    }
}

TEST(DGModuleShapesAndroid, SectionForms)
{
    const ModuleRun run = shapesAndroidRulesRun();
    // The rows vary two inputs, and the condition decides first. If it is absent or the literal
    // true, alwaysNest chooses between bare content and a DetachedScope. Any other condition,
    // including the literal false, gives If, Scope and NewLine whatever alwaysNest says, so a
    // section is not nested twice.
    const struct {
        const char* what;
        const char* section;
        const char* composed;
    } cases[] = {
        {"visible: plain statements, no blank line after", R"x(ShapeSection{name: "A", condition: true, alwaysNest: false, content: "s"})x",
         R"x(CommentedSection{title: "A", extraLine: false, content: "s"})x"},
        {"no condition, no nesting", R"x(ShapeSection{name: "A", content: "s"})x",
         R"x(CommentedSection{title: "A", extraLine: false, content: "s"})x"},
        {"always nested (a group): a bare block", R"x(ShapeSection{name: "A", condition: true, alwaysNest: true, content: "s"})x",
         R"x(CommentedSection{title: "A", extraLine: false, content: DetachedScope{content: "s"}})x"},
        {"bound visibility: if, block, line break", R"x(ShapeSection{name: "A", condition: "isOn", alwaysNest: false, content: "s"})x",
         R"x(CommentedSection{title: "A", extraLine: false, content: [If{condition: "isOn"}, Scope{content: "s"}, NewLine{}]})x"},
        {"a nested section with a bound visibility keeps its if", R"x(ShapeSection{name: "A", condition: "isOn", alwaysNest: true, content: "s"})x",
         R"x(CommentedSection{title: "A", extraLine: false, content: [If{condition: "isOn"}, Scope{content: "s"}, NewLine{}]})x"},
        {"visibility false is a condition too", R"x(ShapeSection{name: "A", condition: false, content: "s"})x",
         R"x(CommentedSection{title: "A", extraLine: false, content: [If{condition: false}, Scope{content: "s"}, NewLine{}]})x"},
    };
    for (const auto& c : cases) {
        const DGTreeRef composed = run.compose(ruleTree(QString::fromUtf8(c.section)));
        // The expected side is parsed only, so a row has to show the tree after the rules have
        // finished with it.
        EXPECT_TRUE(DGTree::equal(composed, ruleTree(QString::fromUtf8(c.composed)))) << c.what << "\ngave: " << shapesAndroidText(composed);
    }
}

TEST(DGModuleShapesAndroid, BoundVisibilityGuardsTheWholeSection)
{
    ShapesAndroidShape shape;
    // The binding is a node and not the literal true, which is what makes the section rule write
    // an if.
    shape.isVisible = QStringLiteral(R"x(Variable{name: "isOn"})x");
    const DGTreeRef composed = shapesAndroidRulesRun().compose(shape.inBody());
    // In the rules-only run the body wrapper is still the root, so the section is its content.
    const DGTree* section = shapesAndroidChild(composed, "content");
    ASSERT_EQ(shapesAndroidType(section), QStringLiteral("CommentedSection")) << shapesAndroidText(composed);
    const DGTree* content = shapesAndroidChild(section, "content");
    std::vector<const DGTree*> parts;
    shapesAndroidFlatten(content, parts);
    // This has to be an ASSERT because the three parts are indexed right after it. It also proves
    // that no statement of the shape stands outside the if and its block.
    ASSERT_EQ(parts.size(), 3u) << shapesAndroidText(content);
    EXPECT_TRUE(DGTree::equal(parts[0], ruleTree(QStringLiteral(R"x(If{condition: Variable{name: "isOn"}})x"))));
    EXPECT_EQ(shapesAndroidType(parts[1]), QStringLiteral("Scope"));
    // The two requests are counted inside the Scope, so a hidden shape does not set up its
    // rectangle or its path.
    EXPECT_EQ(shapesAndroidCount(parts[1], u"CanvasCacheRequest"), 2u) << "rectangle and path inside the block";
    EXPECT_EQ(shapesAndroidType(parts[2]), QStringLiteral("NewLine"));
}

TEST(DGModuleShapesAndroid, ConstantRectangleSectionInJava)
{
    // The whole road of a filled and stroked rectangle: comment, cached
    // rectangle set on one line, cached path reset and the rectangle added,
    // then fill and stroke.
    const ModuleRun run = shapesAndroidFullRun();
    // In the full run the body wrapper is resolved, so the outline starts directly with the title
    // comment. The order matters to the Java: the path reads rectangleRect, which therefore has to
    // be declared and set before it.
    const DGTreeRef composed = run.compose(ShapesAndroidShape().inBody());
    EXPECT_EQ(shapesAndroidJoined(shapesAndroidOutline(run, composed)),
              "// Rectangle\n"
              "cache RectF rectangleRect = new RectF()\n"
              "RectF rectangleRect = CacheForCanvas.rectangleRect;\n"
              "rectangleRect.set(10f, 20f, 40f, 60f);\n"
              "cache Path rectanglePath = new Path()\n"
              "Path rectanglePath = CacheForCanvas.rectanglePath;\n"
              "rectanglePath.reset();\n"
              "PathAddRect\n"
              "FillShape\n"
              "StrokeShape")
        << shapesAndroidText(composed);
    // The fill and stroke requests carry the draw call and the path.
    std::vector<const DGTree*> fills;
    shapesAndroidCollect(composed, u"FillShape", fills);
    // The checks below index the first request, so the count is asserted. Two requests would mean
    // that the shape is painted twice.
    ASSERT_EQ(fills.size(), 1u);
    EXPECT_EQ(run.print(shapesAndroidChild(fills[0], "drawCall")), QStringLiteral("canvas.drawPath(rectanglePath, paint);\n"));
    EXPECT_EQ(run.print(shapesAndroidChild(fills[0], "clipCall")), QStringLiteral("canvas.clipPath(rectanglePath);\n"));
    // True because this path is the bounding rectangle itself. The Bézier test below expects false
    // for the same key.
    EXPECT_TRUE(DGTree::equal(shapesAndroidChild(fills[0], "usesShapePathBoundingRectangle"), DGTrueTree()));
    EXPECT_EQ(run.print(shapesAndroidChild(fills[0], "pathIdentifier")), QStringLiteral("rectanglePath"));
}

TEST(DGModuleShapesAndroid, ShapesWithOneNameGetTheirOwnVariables)
{
    ShapesAndroidShape first;
    ShapesAndroidShape second;
    // Only the identifier differs. Both shapes keep the title "Rectangle", so the variables have
    // to be told apart by the identifier alone.
    second.identifier = QStringLiteral("rectangle2");
    const ModuleRun run = shapesAndroidFullRun();
    const DGTreeRef composed =
        run.compose(ruleTree(QStringLiteral("ConvertRectangleToJavaRectangle{content: [") + first.shapeText() + QStringLiteral(", ")
                             + second.shapeText() + QStringLiteral("]}")));
    const QStringList lines = shapesAndroidOutline(run, composed);
    // Each section keeps its own title comment, so the equal titles are not merged.
    EXPECT_EQ(lines.count(QStringLiteral("// Rectangle")), 2) << shapesAndroidJoined(lines);
    // A count of exactly 1 catches a missing line as well as a declaration written twice, which
    // Java would reject within one method. Whole lines are compared, so "rectangle2Rect" cannot
    // stand in for "rectangleRect".
    for (const char* line : {"RectF rectangleRect = CacheForCanvas.rectangleRect;", "RectF rectangle2Rect = CacheForCanvas.rectangle2Rect;",
                             "rectangleRect.set(10f, 20f, 40f, 60f);", "rectangle2Rect.set(10f, 20f, 40f, 60f);",
                             "Path rectanglePath = CacheForCanvas.rectanglePath;", "Path rectangle2Path = CacheForCanvas.rectangle2Path;",
                             "rectangle2Path.reset();"})
        EXPECT_EQ(lines.count(QString::fromUtf8(line)), 1) << line << "\n" << shapesAndroidJoined(lines);
}

TEST(DGModuleShapesAndroid, BezierWithColourFillStillDeclaresItsRectangle)
{
    ShapesAndroidShape shape;
    shape.name = QStringLiteral("Bezier");
    shape.identifier = QStringLiteral("bezier");
    // One closed subpath with three points, so a correct path has exactly one move instruction.
    // Nothing in this outline mentions the rectangle that the section still has to declare.
    shape.path = QStringLiteral(
        R"x(BezierPath{subpaths: [BezierSubpath{identifier: "bezier", isClosed: true, points: [PathPoint{x: 0, y: 0}, PathPoint{x: 10, y: 0}, PathPoint{x: 10, y: 10}]}]})x");
    const ModuleRun run = shapesAndroidFullRun();
    const DGTreeRef composed = run.compose(shape.inBody());
    const QStringList lines = shapesAndroidOutline(run, composed);
    // The declaration is expected although the path does not use it, so it must not depend on the
    // kind of outline or on the kind of fill.
    EXPECT_TRUE(lines.contains(QStringLiteral("RectF bezierRect = CacheForCanvas.bezierRect;"))) << shapesAndroidJoined(lines);
    EXPECT_TRUE(lines.contains(QStringLiteral("bezierRect.set(10f, 20f, 40f, 60f);"))) << shapesAndroidJoined(lines);
    // Its path is built by the path instructions, not from the rectangle.
    EXPECT_EQ(shapesAndroidCount(composed, u"PathAddRect"), 0u);
    // One subpath opens with one move. A second move would split the outline, and none would leave
    // it without a start point.
    EXPECT_EQ(shapesAndroidCount(composed, u"PathMoveTo"), 1u) << shapesAndroidText(composed);
    std::vector<const DGTree*> fills;
    shapesAndroidCollect(composed, u"FillShape", fills);
    ASSERT_EQ(fills.size(), 1u);
    EXPECT_TRUE(DGTree::equal(shapesAndroidChild(fills[0], "usesShapePathBoundingRectangle"), DGFalseTree()));
}

// A frame (0, 0, 100, 100) whose content stretches horizontally and keeps
// its top margin.
#define SHAPES_ANDROID_FRAME                                                                                          \
    R"x(Autoresizing{identifier: "frame", name: "Frame", rectangle: Rectangle{x: 0, y: 0, width: 100, height: 100}, onlyMoves: false, flexibles: Springs{x: SpringAxis{position: false, dimension: true, remainder: false}, y: SpringAxis{position: false, dimension: false, remainder: true}}})x"

TEST(DGModuleShapesAndroid, RectangleInAResizingFrameIsSetOnFourLines)
{
    ShapesAndroidShape shape;
    // With the frame in place the edges are written relative to it. The right edge lies at 40 in a
    // frame 100 wide, so its margin is 60, giving frame.right - 60f. The bottom edge is 20 + 40 =
    // 60 below the frame's top, giving frame.top + 60f.
    shape.autoresizing = QStringLiteral(SHAPES_ANDROID_FRAME);
    const ModuleRun run = shapesAndroidFullRun();
    const DGTreeRef composed = run.compose(shape.inBody());
    std::vector<const DGTree*> statements;
    // The search returns statements from the whole tree, including those held by the fill and
    // stroke requests, so the wanted one is picked by its printed beginning.
    shapesAndroidCollect(composed, u"Statement", statements);
    const DGTree* set = nullptr;
    for (const DGTree* statement : statements)
        if (run.print(statement).startsWith(QStringLiteral("rectangleRect.set(")))
            set = statement;
    // The pointer is printed next, so a missing statement has to end the test here, with the tree
    // in the message.
    ASSERT_TRUE(set) << shapesAndroidText(composed);
    const QStringList lines = run.print(set).split(u'\n', Qt::SkipEmptyParts);
    // Four arguments on four lines, each but the last ending in a comma,
    // computed from the frame's rectangle: the width stretches, so the right
    // edge keeps its margin to the frame's; the top margin and height stay.
    EXPECT_EQ(run.print(set).toStdString(),
              "rectangleRect.set(frame.left + 10f,\n"
              "    frame.top + 20f,\n"
              "    frame.right - 60f,\n"
              "    frame.top + 60f);\n");
    // The path added to it follows it: not a constant addRect.
    std::vector<const DGTree*> adds;
    shapesAndroidCollect(composed, u"PathAddRect", adds);
    ASSERT_EQ(adds.size(), 1u);
    EXPECT_EQ(run.print(shapesAndroidChild(adds[0], "rectangleIdentifier")), QStringLiteral("rectangleRect"));
    // A plain Rectangle here would hold constants, and a path added from constants would not
    // follow the frame. The expression therefore has to be of another type.
    EXPECT_NE(shapesAndroidType(shapesAndroidChild(adds[0], "rectangleExpression")), QStringLiteral("Rectangle"));
}

TEST(DGModuleShapesAndroid, RectangleArgumentForms)
{
    const ModuleRun run = shapesAndroidFullRun();
    // The forms differ in how much is already known. A JavaRectangle holds edges and is passed on
    // as it stands, a plain name stays one argument, and a model rectangle needs its far edges
    // computed: 1 + 3 = 4 and 2 + 4 = 6.
    expectPrinted(run, {
        {"a constant rectangle on one line",
         R"x(Statement{content: CallMethod{receiver: "r", name: "set", arguments: [ArgumentsFromRectangle{expression: JavaRectangle{left: 1, top: 2, right: 3, bottom: 4}}]}})x",
         "r.set(1f, 2f, 3f, 4f);\n"},
        {"another RectF as the single argument",
         R"x(Statement{content: CallMethod{receiver: "r", name: "set", arguments: [ArgumentsFromRectangle{expression: "other"}]}})x",
         "r.set(other);\n"},
        {"a construction's four edges, folded",
         R"x(Construct{type: TypeRectangle{}, arguments: JavaRectangleDimensions{rectangle: Rectangle{x: 1, y: 2, width: 3, height: 4}}})x",
         "new RectF(1f, 2f, 4f, 6f)"},
    });
    // Still a model rectangle or a placeholder: the rule waits.
    for (const char* waiting : {R"x(ArgumentsFromRectangle{expression: Rectangle{x: 1, y: 2, width: 3, height: 4}})x",
                                R"x(ArgumentsFromRectangle{expression: ShapePathBoundingRectangleExpression{otherAutoresizing: Null}})x"}) {
        // The rules-only run is needed for this, because the full set converts the model rectangle
        // and the rule would then no longer have to wait. Getting the input back unchanged shows
        // that it does not match too early.
        const DGTreeRef composed = shapesAndroidRulesRun().compose(ruleTree(QString::fromUtf8(waiting)));
        EXPECT_TRUE(DGTree::equal(composed, ruleTree(QString::fromUtf8(waiting)))) << shapesAndroidText(composed);
    }
}

TEST(DGModuleShapesAndroid, ShapeInAGroupRefersToItsOwnRectangle)
{
    // A group's scope around a shape: the shape's placeholders are resolved
    // by its own scope first; the group's only reach what is left.
    ShapesAndroidShape shape;
    // Radius 8 makes the outline an addRoundRect call that names its rectangle in printed Java, so
    // the text shows which scope resolved the placeholder.
    shape.path = QStringLiteral("RoundedRectangle{rectangle: " SHAPES_ANDROID_RECT ", cornerRadius: 8, rounded: " SHAPES_ANDROID_ALL_CORNERS "}");
    // The inset call stands in the group but outside the shape, and the shape follows it at the
    // marker. One tree therefore holds a placeholder for each of the two scopes.
    const QString group = QStringLiteral(
        R"x(ConvertRectangleToJavaRectangle{content: GroupSectionContentWithRectangle{identifier: "group", rectangle: Rectangle{x: 0, y: 0, width: 200, height: 200}, autoresizing: Null, content: [Statement{content: CallMethod{receiver: ShapePathBoundingRectangle{}, name: "inset", arguments: []}}, %1]}})x")
                              .arg(shape.shapeText());
    const ModuleRun run = shapesAndroidFullRun();
    const DGTreeRef composed = run.compose(ruleTree(group));
    const QStringList lines = shapesAndroidOutline(run, composed);
    // The group's placeholder becomes the group's own identifier. If the scopes were resolved from
    // the outside in, the shape's addRoundRect below would name the group as well.
    EXPECT_TRUE(lines.contains(QStringLiteral("group.inset();"))) << shapesAndroidJoined(lines);
    EXPECT_TRUE(lines.contains(QStringLiteral("rectanglePath.addRoundRect(rectangleRect, 8f, 8f, Path.Direction.CW);")))
        << shapesAndroidJoined(lines);
    EXPECT_TRUE(lines.contains(QStringLiteral("rectangleRect.set(10f, 20f, 40f, 60f);"))) << shapesAndroidJoined(lines);
    // No placeholder of either kind may be left, since one that no scope resolved would stand in
    // the drawing code in place of a rectangle.
    EXPECT_EQ(shapesAndroidCount(composed, u"ShapePathBoundingRectangle"), 0u);
    EXPECT_EQ(shapesAndroidCount(composed, u"ShapePathBoundingRectangleExpression"), 0u);
}

TEST(DGModuleShapesAndroid, NoFillAndNoStrokeLeavesNoPathButKeepsTheText)
{
    ShapesAndroidShape shape;
    // Path, fill and stroke are switched off together. The text is then the only thing left to
    // draw, and it still needs the rectangle.
    shape.path = QStringLiteral("Null");
    shape.fill = QStringLiteral("Fill{fill: Null}");
    shape.stroke = QStringLiteral("Stroke{color: Null}");
    shape.text = QStringLiteral(R"x(Text{string: "Hello"})x");
    const ModuleRun run = shapesAndroidRulesRun();
    const DGTreeRef composed = run.compose(shape.inBody());
    // A path would bring a second request, so the count of 1 shows that none is set up when
    // nothing is painted along it.
    EXPECT_EQ(shapesAndroidCount(composed, u"CanvasCacheRequest"), 1u) << "the rectangle only: " << shapesAndroidText(composed);
    std::vector<const DGTree*> texts;
    shapesAndroidCollect(composed, u"TextShape", texts);
    // The comparison below checks the whole request. Without a path the text is clipped with
    // clipRect to the rectangle's variable instead of with clipPath.
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_TRUE(DGTree::equal(texts[0], ruleTree(QStringLiteral(
                                            R"x(TextShape{clipCall: Statement{content: CallMethod{receiver: DrawingContext{}, name: "clipRect", arguments: [["rectangle", "Rect"]]}}, text: Text{string: "Hello"}, shape: "rectangle"})x"))))
        << shapesAndroidText(texts[0]);
    // Fill and stroke carry no draw call and are gone once unparsed.
    std::vector<const DGTree*> fills;
    shapesAndroidCollect(composed, u"FillShape", fills);
    ASSERT_EQ(fills.size(), 1u);
    // Composing leaves the request in place but gives it no draw call. Its removal happens in the
    // unparsing step that follows, so a test that looks only at the composed tree still finds it.
    EXPECT_FALSE(shapesAndroidChild(fills[0], "drawCall"));
    const DGTreeRef unparsed = run.unparse(composed);
    EXPECT_EQ(shapesAndroidCount(unparsed, u"FillShape"), 0u) << shapesAndroidText(unparsed);
    EXPECT_EQ(shapesAndroidCount(unparsed, u"StrokeShape"), 0u) << shapesAndroidText(unparsed);
    EXPECT_EQ(shapesAndroidCount(unparsed, u"TextShape"), 1u);
}

TEST(DGModuleShapesAndroid, PaintedFillAndStrokeStayForThePaintRules)
{
    const ModuleRun run = shapesAndroidRulesRun();
    // None of the four requests has a draw call, so what separates them is the paint alone: the
    // two with a Null paint go, and the two with a colour stay in their order. The trees are
    // unparsed directly, without being composed first.
    const DGTreeRef unparsed = run.unparse(ruleTree(QStringLiteral(
        R"x([FillShape{fill: Fill{fill: "red"}}, StrokeShape{stroke: Stroke{color: "blue"}}, FillShape{fill: Fill{fill: Null}}, StrokeShape{stroke: Stroke{color: Null}}])x")));
    EXPECT_TRUE(DGTree::equal(unparsed, ruleTree(QStringLiteral(R"x([FillShape{fill: Fill{fill: "red"}}, StrokeShape{stroke: Stroke{color: "blue"}}])x"))))
        << shapesAndroidText(unparsed);
}

// ---- paths ---------------------------------------------------------------------------

// The statements that build the path of a shape with this outline, as Java
// (the nodes other modules expand by their type), after the opening's cache
// request, declaration and reset, which every outline but none writes.
QStringList shapesAndroidPathLines(const QString& path, const QString& rectangle = QStringLiteral(SHAPES_ANDROID_RECT))
{
    // The other fields keep their defaults. The identifier "rectangle" matters here, since the
    // lines searched for below are spelled with it, and the painted fill supplies the end marker.
    ShapesAndroidShape shape;
    shape.path = path;
    shape.rectangle = rectangle;
    const ModuleRun run = shapesAndroidFullRun();
    const DGTreeRef composed = run.compose(shape.inBody());
    QStringList lines = shapesAndroidOutline(run, composed);
    // The reset line divides the shared opening from the outline's own statements. If it is
    // missing the index is -1, which the check below treats like a reset that comes too early.
    const qsizetype reset = lines.indexOf(QStringLiteral("rectanglePath.reset();"));
    EXPECT_GE(reset, 2) << shapesAndroidJoined(lines);
    // Without two lines before the reset, the indexing below would leave the list. Returning all
    // lines lets the caller's comparison show what was really written.
    if (reset < 2)
        return lines;
    // The opening is checked here once, which covers every outline that passes through this
    // helper, so the tables only list what differs.
    EXPECT_EQ(lines[reset - 2], QStringLiteral("cache Path rectanglePath = new Path()"));
    EXPECT_EQ(lines[reset - 1], QStringLiteral("Path rectanglePath = CacheForCanvas.rectanglePath;"));
    lines = lines.mid(reset + 1);
    // Up to the fill.
    const qsizetype fill = lines.indexOf(QStringLiteral("FillShape"));
    // The end marker is left out of the result. If there is none, all remaining lines are
    // returned, and the extra ones make the caller's comparison fail visibly.
    return fill >= 0 ? lines.mid(0, fill) : lines;
}

// The arguments have to be string literals, numbers included, because they are joined with the
// neighbouring literals at compile time. Passing the number 8 instead of "8" would not compile.
#define SHAPES_ANDROID_ROUNDED(radius, corners) "RoundedRectangle{rectangle: " SHAPES_ANDROID_RECT ", cornerRadius: " radius ", rounded: " corners "}"
// The order is top left, top right, bottom left, bottom right, so a row for the top corners reads
// true, true, false, false.
#define SHAPES_ANDROID_CORNERS(tl, tr, bl, br) "Corners{topLeft: " tl ", topRight: " tr ", bottomLeft: " bl ", bottomRight: " br "}"
// The raw and the normalized angles are passed separately and nothing here derives one from the
// other, so a row has to keep them consistent: 90 to 450 is written with the normalized pair 90
// and 90.
#define SHAPES_ANDROID_OVAL(start, end, nstart, nend, closed)                                                                \
    "Oval{rectangle: " SHAPES_ANDROID_RECT ", isAutoresizable: false, startAngle: " start ", endAngle: " end                 \
    ", normalizedStartAngle: " nstart ", normalizedEndAngle: " nend ", isClosed: " closed ", isClockwise: false, path: Null}"

TEST(DGModuleShapesAndroid, PathOfEachOutline)
{
    // Two values are worth tracing. An arc from 270 to 90 has the sweep 90 - 270 = -180, which
    // becomes 180 once 360 is added. With only the top corners rounded, entries 0 to 3 of the
    // radii get the radius and entries 4 to 7 get 0, and the radius is limited to half the shorter
    // side, here min(15, 8) = 8. Equal normalized angles mean a full oval.
    const struct {
        const char* what;
        const char* path;
        std::vector<const char*> lines;
    } cases[] = {
        {"radius 0: the bounding rectangle", SHAPES_ANDROID_ROUNDED("0", SHAPES_ANDROID_ALL_CORNERS), {"PathAddRect"}},
        {"radius 5, no corner rounded: a rectangle", SHAPES_ANDROID_ROUNDED("5", SHAPES_ANDROID_CORNERS("false", "false", "false", "false")),
         {"PathAddRect"}},
        {"radius 8, all corners: one radius, not limited",
         SHAPES_ANDROID_ROUNDED("8", SHAPES_ANDROID_ALL_CORNERS),
         {"rectanglePath.addRoundRect(rectangleRect, 8f, 8f, Path.Direction.CW);"}},
        {"radius 8, top corners: the limited radius and the cached radii",
         SHAPES_ANDROID_ROUNDED("8", SHAPES_ANDROID_CORNERS("true", "true", "false", "false")),
         {"float rectangleCornerRadius = Math.min(Math.min(rectangleRect.width(), rectangleRect.height()) / 2f, 8f);",
          "cache float[] rectangleCornerRadii = new float[8]",
          "float[] rectangleCornerRadii = CacheForCanvas.rectangleCornerRadii;",
          "rectangleCornerRadii[0] = rectangleCornerRadii[1] = rectangleCornerRadius;",
          "rectangleCornerRadii[2] = rectangleCornerRadii[3] = rectangleCornerRadius;",
          "rectangleCornerRadii[4] = rectangleCornerRadii[5] = 0f;",
          "rectangleCornerRadii[6] = rectangleCornerRadii[7] = 0f;",
          "rectanglePath.addRoundRect(rectangleRect, rectangleCornerRadii, Path.Direction.CW);"}},
        {"oval 0 to 360", SHAPES_ANDROID_OVAL("0", "360", "0", "0", "false"), {"rectanglePath.addOval(rectangleRect, Path.Direction.CW);"}},
        {"oval 90 to 450", SHAPES_ANDROID_OVAL("90", "450", "90", "90", "false"), {"rectanglePath.addOval(rectangleRect, Path.Direction.CW);"}},
        {"arc 0 to 270", SHAPES_ANDROID_OVAL("0", "270", "0", "270", "false"), {"rectanglePath.addArc(rectangleRect, 0f, 270f);"}},
        {"arc 270 to 90: the sweep brought into range", SHAPES_ANDROID_OVAL("270", "90", "270", "90", "false"),
         {"rectanglePath.addArc(rectangleRect, 270f, 180f);"}},
        {"closed arc: to the centre and closed", SHAPES_ANDROID_OVAL("0", "270", "0", "270", "true"),
         {"rectanglePath.addArc(rectangleRect, 0f, 270f);", "rectanglePath.lineTo(rectangleRect.centerX(), rectangleRect.centerY());",
          "rectanglePath.close();"}},
    };
    for (const auto& c : cases) {
        QStringList expected;
        for (const char* line : c.lines)
            expected << QString::fromUtf8(line);
        // Each row composes a fresh shape around its outline, so no variable or cache request
        // carries over from the row before.
        const QStringList got = shapesAndroidPathLines(QString::fromUtf8(c.path));
        EXPECT_EQ(shapesAndroidJoined(got), shapesAndroidJoined(expected)) << c.what;
    }
    // A rectangle under 16 wide keeps radius 8 when all corners are rounded.
    EXPECT_EQ(shapesAndroidJoined(shapesAndroidPathLines(
                  QStringLiteral("RoundedRectangle{rectangle: Rectangle{x: 0, y: 0, width: 10, height: 10}, cornerRadius: 8, rounded: " SHAPES_ANDROID_ALL_CORNERS "}"),
                  QStringLiteral("Rectangle{x: 0, y: 0, width: 10, height: 10}"))),
              "rectanglePath.addRoundRect(rectangleRect, 8f, 8f, Path.Direction.CW);");
}

TEST(DGModuleShapesAndroid, RectangleOutlineIsAddedFromTheBoundingRectangle)
{
    // Radius 0 at whole coordinates: the rectangle's variable and its value
    // (the model rectangle outside a frame), for the graphics module's addRect.
    const DGTreeRef composed = shapesAndroidRulesRun().compose(ShapesAndroidShape().inBody());
    std::vector<const DGTree*> adds;
    shapesAndroidCollect(composed, u"PathAddRect", adds);
    // The single request is compared as a whole below. Its names are still in parts, ["rectangle",
    // "Path"], because they become one word only when printed.
    ASSERT_EQ(adds.size(), 1u) << shapesAndroidText(composed);
    EXPECT_TRUE(DGTree::equal(adds[0], ruleTree(QStringLiteral(
                                           R"x(PathAddRect{path: ["rectangle", "Path"], rectangleExpression: )x" SHAPES_ANDROID_RECT R"x(, rectangleIdentifier: ["rectangle", "Rect"]})x"))))
        << shapesAndroidText(adds[0]);
    // Outside a frame there is nothing to compute, so no resizing node may appear next to the
    // constant rectangle.
    EXPECT_EQ(shapesAndroidCount(composed, u"MakeAutoresizingBounds"), 0u);
}

TEST(DGModuleShapesAndroid, PathRulesComposedTrees)
{
    // The module's own trees, before the neighbours expand them.
    const ModuleRun run = shapesAndroidRulesRun();
    // The rows enter the chain at different points, from the general PathToBezierAndCalls down to
    // the helper nodes, so a failure points at one step. No shape scope surrounds them, and
    // ShapePathBoundingRectangle{} therefore stays unresolved in the expected trees.
    const struct {
        const char* what;
        const char* input;
        const char* composed; // none: deleted
    } cases[] = {
        {"no outline: only the clip to the rectangle", R"x(PathToBezierAndCalls{identifier: "s", path: Null})x",
         R"x(BezierAndCalls{clipCall: Statement{content: CallMethod{receiver: DrawingContext{}, name: "clipRect", arguments: [ShapePathBoundingRectangle{}]}}})x"},
        {"a radius bound to an expression counts as non-zero",
         R"x(BezierAndCallsRoundedRectangle{identifier: "s", rectangle: "r", cornerRadius: Variable{name: "radius"}, rounded: Corners{topLeft: true, topRight: true, bottomLeft: true, bottomRight: true}})x",
         R"x(BezierAndCalls{bezier: [CanvasCacheRequest{type: TypePath{}, value: Construct{type: TypePath{}}, identifier: ["s", "Path"]}, Declaration{type: "Path", identifier: ["s", "Path"], value: CanvasCacheAccess{identifier: ["s", "Path"]}}, Statement{content: CallMethod{receiver: ["s", "Path"], name: "reset", arguments: []}}, Statement{content: CallMethod{receiver: ["s", "Path"], name: "addRoundRect", arguments: [ShapePathBoundingRectangle{}, Variable{name: "radius"}, Variable{name: "radius"}, EnumValue{type: TypePath{}, enum: "Direction", case: "CW"}]}}], drawCall: Statement{content: CallMethod{receiver: DrawingContext{}, name: "drawPath", arguments: [["s", "Path"], DefaultPaintIdentifier{}]}}, clipCall: Statement{content: CallMethod{receiver: DrawingContext{}, name: "clipPath", arguments: [["s", "Path"]]}}, usesShapePathBoundingRectangle: true, pathIdentifier: ["s", "Path"], boundingRectangle: "r"})x"},
        {"an open arc ends with the arc", R"x(OvalClosing{identifier: "s", isClosed: false})x", nullptr},
        {"a Bézier outline: the instructions' request, no bounding rectangle",
         R"x(BezierAndCallsBezierPath{identifier: "s", bezier: BezierPath{subpaths: []}})x",
         R"x(BezierAndCalls{usesShapePathBoundingRectangle: false, drawCall: Statement{content: CallMethod{receiver: DrawingContext{}, name: "drawPath", arguments: [["s", "Path"], DefaultPaintIdentifier{}]}}, clipCall: Statement{content: CallMethod{receiver: DrawingContext{}, name: "clipPath", arguments: [["s", "Path"]]}}, bezier: BuildBezierPath{bezier: BezierPath{subpaths: []}, identifier: ["s", "Path"]}, pathIdentifier: ["s", "Path"]})x"},
        {"an outline of no known kind is taken as a Bézier path", R"x(PathToBezierAndCalls{identifier: "s", path: Polygon{sides: 5}})x",
         R"x(BezierAndCalls{usesShapePathBoundingRectangle: false, drawCall: Statement{content: CallMethod{receiver: DrawingContext{}, name: "drawPath", arguments: [["s", "Path"], DefaultPaintIdentifier{}]}}, clipCall: Statement{content: CallMethod{receiver: DrawingContext{}, name: "clipPath", arguments: [["s", "Path"]]}}, bezier: BuildBezierPath{bezier: Polygon{sides: 5}, identifier: ["s", "Path"]}, pathIdentifier: ["s", "Path"]})x"},
    };
    for (const auto& c : cases) {
        const DGTreeRef composed = run.compose(ruleTree(QString::fromUtf8(c.input)));
        // A null entry has no text to parse, so it is tested first and expects a composition that
        // left nothing at all.
        if (!c.composed)
            EXPECT_FALSE(composed) << c.what << "\ngave: " << shapesAndroidText(composed);
        else
            EXPECT_TRUE(DGTree::equal(composed, ruleTree(QString::fromUtf8(c.composed)))) << c.what << "\ngave: " << shapesAndroidText(composed);
    }
}

TEST(DGModuleShapesAndroid, ArcWithBoundAnglesIsComputedAtRunTime)
{
    // A bound angle (here the expression "a") stays an expression in the
    // sweep's formula; equal bound angles are a full oval.
    const QStringList arc = shapesAndroidPathLines(QStringLiteral(SHAPES_ANDROID_OVAL("\"a\"", "270", "\"a\"", "270", "false")));
    // The last term brings a negative sweep into range. With a = 300 the difference is -30 and
    // ceil(30 / 360) adds one turn, giving 330. With a = 90 the sweep is 180 and nothing is added.
    // The cast is needed because Math.ceil returns a double and addArc takes floats.
    EXPECT_EQ(shapesAndroidJoined(arc),
              "rectanglePath.addArc(rectangleRect, a, 270f - a + (270f < a ? 360f * (float) Math.ceil((a - 270f) / 360f) : 0f));");
    // Both angles are the same expression, so their equality shows without knowing the value, and
    // no sweep has to be computed at run time.
    const QStringList oval = shapesAndroidPathLines(QStringLiteral(SHAPES_ANDROID_OVAL("\"a\"", "\"a\"", "\"a\"", "\"a\"", "false")));
    EXPECT_EQ(shapesAndroidJoined(oval), "rectanglePath.addOval(rectangleRect, Path.Direction.CW);");
}

// ---- transforms and transparency layers ---------------------------------------------

#define SHAPES_ANDROID_ROTATED(angle)                                                                                  \
    "Transform{rotation: " angle ", scale: Scale{horizontal: 1, vertical: 1}, offset: Point{x: 25, y: 40}}"

// The composed wrapper of a rectangle shape: what stands before the
// rectangle's declaration, with the section's statements abbreviated.
DGTreeRef shapesAndroidWrapped(const ShapesAndroidShape& shape)
{
    // The composed tree is local to this function and the wanted part is borrowed from it.
    // Retaining that part keeps it alive after the rest is released.
    const DGTreeRef composed = shapesAndroidRulesRun().compose(shape.inBody());
    // The two steps lead through the body wrapper and then the commented section. With a bound
    // visibility the result would be the if and its block instead, so callers leave the shape
    // visible.
    return DGTreeRef::retain(shapesAndroidChild(shapesAndroidChild(composed, "content"), "content"));
}

TEST(DGModuleShapesAndroid, WrapperChoice)
{
    // A layer appears as soon as the opacity is not the literal 1 or the blend mode is not Normal,
    // and an opacity known only at run time counts as such. A layer replaces NestedDrawingState,
    // which is why the rotated row at 0.5 expects no nested state and one layer.
    const struct {
        const char* what;
        const char* transform;
        const char* opacity;
        const char* blendMode;
        const char* wrapper; // the outermost node type of the section's content
        // This and the next number count nodes at any depth of the section's content, so a second
        // state or layer hidden inside the first would be noticed.
        std::size_t nestedStates;
        std::size_t layers;
    } cases[] = {
        {"untransformed, opaque, normal: no wrapper", "IdentityTransform{}", "1", "0", "", 0, 0},
        {"rotated: save and restore", SHAPES_ANDROID_ROTATED("30"), "1", "0", "NestedDrawingState", 1, 0},
        {"opacity 0.5: a layer, no save of its own", "IdentityTransform{}", "0.5", "0", "NewPaintIfBlendModeIsNotNormal", 0, 1},
        {"rotated at 0.5: the steps inside the layer", SHAPES_ANDROID_ROTATED("30"), "0.5", "0", "NewPaintIfBlendModeIsNotNormal", 0, 1},
        {"Multiply at opacity 1: a layer", "IdentityTransform{}", "1", "1", "NewPaintIfBlendModeIsNotNormal", 0, 1},
        {"an opacity given by an expression: a layer", "IdentityTransform{}", "Variable{name: \"alpha\"}", "0",
         "NewPaintIfBlendModeIsNotNormal", 0, 1},
    };
    for (const auto& c : cases) {
        ShapesAndroidShape shape;
        shape.transform = QString::fromUtf8(c.transform);
        shape.opacity = QString::fromUtf8(c.opacity);
        shape.blendMode = QString::fromUtf8(c.blendMode);
        const DGTreeRef content = shapesAndroidWrapped(shape);
        std::vector<const DGTree*> parts;
        shapesAndroidFlatten(content, parts);
        // The first part is read next, so an empty section has to stop the test here.
        ASSERT_FALSE(parts.empty()) << c.what;
        // An empty wrapper string means that none is expected. The section then has to begin with
        // the cache request for its rectangle, with nothing in front of it.
        if (*c.wrapper)
            EXPECT_EQ(shapesAndroidType(parts[0]), QString::fromUtf8(c.wrapper)) << c.what << ": " << shapesAndroidText(content);
        else
            EXPECT_EQ(shapesAndroidType(parts[0]), QStringLiteral("CanvasCacheRequest")) << c.what << ": " << shapesAndroidText(content);
        EXPECT_EQ(shapesAndroidCount(content, u"NestedDrawingState"), c.nestedStates) << c.what;
        EXPECT_EQ(shapesAndroidCount(content, u"TransparencyLayer"), c.layers) << c.what;
    }
}

TEST(DGModuleShapesAndroid, WrapperTrees)
{
    // The steps and the layer as the graphics modules receive them; the
    // rectangle's declaration follows the steps. The paint module resets the
    // default paint only before a layer with a blend mode other than Normal.
    const ModuleRun run = shapesAndroidFullRun();
    // The offset comes first, so that the rotation and scale turn about the anchor. The full run
    // folds the negated angle to -30, where the rules-only run would keep the unary minus. A scale
    // of 1 by 1 is written out too.
    const char* const steps =
        R"x(ApplyTransform{offset: Point{x: 25, y: 40}}, ApplyTransform{rotation: -30}, ApplyTransform{scale: Scale{horizontal: 1, vertical: 1}})x";
    const struct {
        const char* what;
        const char* transform;
        const char* opacity;
        const char* blendMode;
        // Owned strings rather than literals, because some rows insert the shared steps with arg.
        QString expected; // the wrapper with its content cut to the steps
    } cases[] = {
        {"rotated 30", SHAPES_ANDROID_ROTATED("30"), "1", "0", QStringLiteral("NestedDrawingState{content: [%1]}").arg(QString::fromUtf8(steps))},
        {"opacity 0.5", "IdentityTransform{}", "0.5", "0",
         QStringLiteral(R"x(TransparencyLayer{alpha: 0.5, blendMode: AndroidBlendMode{humanName: "Normal", androidName: "SRC_OVER"}, content: []})x")},
        {"rotated at 0.5", SHAPES_ANDROID_ROTATED("30"), "0.5", "0",
         QStringLiteral(R"x(TransparencyLayer{alpha: 0.5, blendMode: AndroidBlendMode{humanName: "Normal", androidName: "SRC_OVER"}, content: [%1]})x")
             .arg(QString::fromUtf8(steps))},
        {"Multiply", "IdentityTransform{}", "1", "1",
         QStringLiteral(R"x([BlankLine{}, Statement{content: [CallMethod{receiver: DefaultPaintIdentifier{}, name: "reset", arguments: []}]}, Statement{content: [CallMethod{receiver: DefaultPaintIdentifier{}, name: "setFlags", arguments: [JavaConstant{receiver: TypePaint{}, name: "ANTI_ALIAS_FLAG"}]}]}, TransparencyLayer{alpha: 1, blendMode: AndroidBlendMode{humanName: "Multiply", androidName: "MULTIPLY"}, content: []}])x")},
    };
    // A shape is rebuilt from defaults for each row, so only the three listed properties vary and
    // the cut below falls at the same statement.
    for (const auto& c : cases) {
        ShapesAndroidShape shape;
        shape.transform = QString::fromUtf8(c.transform);
        shape.opacity = QString::fromUtf8(c.opacity);
        shape.blendMode = QString::fromUtf8(c.blendMode);
        const DGTreeRef composed = run.compose(shape.inBody());
        // Cut each wrapper's content at the rectangle's cache request.
        std::vector<const DGTree*> parts;
        // Flattening puts the paint statements and the layer side by side, although the rules
        // produced them in nested sequences.
        shapesAndroidFlatten(composed, parts);
        QList<DGTreeRef> wrappers;
        for (const DGTree* part : parts) {
            const QString type = shapesAndroidType(part);
            if (type == u"DocumentationComment")
                continue;
            // Reaching the request at the outer level means that the shape's own statements have
            // begun, so nothing after it belongs to the wrapper.
            if (type == u"CanvasCacheRequest")
                break;
            const DGTree* content = shapesAndroidChild(part, "content");
            // A node such as BlankLine{} has nothing to cut and is kept as it is.
            if (!content) {
                wrappers.append(DGTreeRef::retain(part));
                continue;
            }
            std::vector<const DGTree*> inner;
            shapesAndroidFlatten(content, inner);
            QList<DGTreeRef> kept;
            for (const DGTree* element : inner) {
                // Inside a wrapper the same request marks the end of the transform steps. A layer
                // without a transform is cut to an empty content list.
                if (shapesAndroidType(element) == u"CanvasCacheRequest")
                    break;
                kept.append(DGTreeRef::retain(element));
            }
            // The content is replaced by a sequence while keys such as alpha and blendMode stay.
            // This applies to plain statements as well, which is why the expected Multiply row
            // writes their single call in square brackets.
            wrappers.append(part->asNode()->nodeWithKey(DGKey("content"), DGSequence::createWithChildren(kept)));
        }
        // A lone wrapper is compared bare and several as a sequence, matching how the rows are
        // written. An opacity of 0.5 at blend mode Normal leaves just the layer, while Multiply
        // also brings the three paint statements before it.
        const DGTreeRef got = wrappers.size() == 1 ? wrappers.front() : DGTreeRef(DGSequence::createWithChildren(wrappers));
        EXPECT_TRUE(DGTree::equal(got, ruleTree(c.expected))) << c.what << "\ngave: " << shapesAndroidText(got);
    }
}

TEST(DGModuleShapesAndroid, TransformStatements)
{
    const ModuleRun run = shapesAndroidRulesRun();
    // The last two rows are a pair. An autoresizing key that is present and Null selects the
    // constant translation, even for the anchor (0, 0), while a node lacking the key is not
    // matched and comes back unchanged. Whatever builds this node therefore has to write the key.
    const struct {
        const char* what;
        const char* input;
        const char* composed; // none: deleted
    } cases[] = {
        {"translate to the anchor, rotate negated, scale",
         R"x(ShapeTransform{transform: Transform{rotation: 30, scale: Scale{horizontal: 2, vertical: 1}, offset: Point{x: 5, y: 6}}, autoresizing: Null})x",
         R"x([ApplyTransform{offset: Point{x: 5, y: 6}}, ApplyTransform{rotation: StaticMath{expression: UnaryMinus{value: 30}}}, ApplyTransform{scale: Scale{horizontal: 2, vertical: 1}}])x"},
        {"identity: nothing", R"x(ShapeTransform{transform: IdentityTransform{}, autoresizing: Null})x", nullptr},
        {"absent: nothing", R"x(ShapeTransform{autoresizing: Null})x", nullptr},
        {"anchor (0, 0) outside frames: the constant translation",
         R"x(ApplyShapeOffset{offset: Point{x: 0, y: 0}, autoresizing: Null})x", R"x(ApplyTransform{offset: Point{x: 0, y: 0}})x"},
        {"an offset without autoresizing key is not matched", R"x(ApplyShapeOffset{offset: Point{x: 1, y: 2}})x",
         R"x(ApplyShapeOffset{offset: Point{x: 1, y: 2}})x"},
    };
    for (const auto& c : cases) {
        const DGTreeRef composed = run.compose(ruleTree(QString::fromUtf8(c.input)));
        // Identity and absent transforms have to delete the node completely, so that no empty step
        // remains in the drawing code.
        if (!c.composed)
            EXPECT_FALSE(composed) << c.what << "\ngave: " << shapesAndroidText(composed);
        else
            EXPECT_TRUE(DGTree::equal(composed, ruleTree(QString::fromUtf8(c.composed)))) << c.what << "\ngave: " << shapesAndroidText(composed);
    }
}

TEST(DGModuleShapesAndroid, TransformedShapeInAResizingFrameTranslatesByTheFrame)
{
    ShapesAndroidShape shape;
    // The rotation's offset (25, 40) is the centre of the default rectangle: 10 + 30 / 2 and 20 +
    // 40 / 2. In a frame that stretches this point moves, so a constant translation would turn the
    // shape about the wrong place.
    shape.transform = QStringLiteral(SHAPES_ANDROID_ROTATED("30"));
    shape.autoresizing = QStringLiteral(SHAPES_ANDROID_FRAME);
    const ModuleRun run = shapesAndroidFullRun();
    const DGTreeRef composed = run.compose(shape.inBody());
    std::vector<const DGTree*> states;
    shapesAndroidCollect(composed, u"NestedDrawingState", states);
    // Exactly one state is required because its content is taken as the list of steps below.
    ASSERT_EQ(states.size(), 1u) << shapesAndroidText(composed);
    std::vector<const DGTree*> steps;
    shapesAndroidFlatten(shapesAndroidChild(states[0], "content"), steps);
    // The first two steps are indexed next. The rectangle's own statements may follow them in the
    // same state, so the size is only bounded from below.
    ASSERT_GE(steps.size(), 2u);
    // A plain translate on the canvas, not a tracked ApplyTransform.
    EXPECT_EQ(shapesAndroidType(steps[0]), QStringLiteral("Statement")) << shapesAndroidText(steps[0]);
    const QString translate = run.print(steps[0]);
    EXPECT_TRUE(translate.startsWith(QStringLiteral("canvas.translate("))) << translate.toStdString();
    // The frame's name in the arguments shows that the anchor is computed from the frame at run
    // time.
    EXPECT_TRUE(translate.contains(QStringLiteral("frame"))) << translate.toStdString();
    EXPECT_TRUE(DGTree::equal(steps[1], ruleTree(QStringLiteral("ApplyTransform{rotation: -30}")))) << shapesAndroidText(steps[1]);
    // A leftover offset node would mean that the rule for frames did not match and the translation
    // was lost.
    EXPECT_EQ(shapesAndroidCount(composed, u"ApplyShapeOffset"), 0u);
}

// ---- shapes of a real canvas ------------------------------------------------------------

class DGModuleShapesAndroidCanvas : public DocumentTest {
protected:
    void SetUp() override
    {
        // The base fixture is set up first, then the converters are registered, because the tests
        // turn graphics into trees through the conversion cache.
        DocumentTest::SetUp();
        DGRegisterModelConverters();
        document = newDocument();
        canvas = document->allCanvases().front();
        // The orientation and origin are fixed so that a frame placed at (10, 20, 30, 40) comes
        // out as the edges 10, 20, 40 and 60 that the cases expect.
        canvas->setIsFlipped(false);
        canvas->setOrigin({0, 0});
        step();
    }
    // Closing the automatic undo group makes the changes so far one step of their own, so later
    // changes are not gathered into it.
    void step() { document->undoManager().endAutomaticGrouping(); }

    template <class T>
    std::shared_ptr<T> add(const QString& identifier, const platform::Rect& frame)
    {
        // The graphic is created for the canvas but stands in no group yet. It gets its frame and
        // names first and joins the root group afterwards.
        auto graphic = DLGraphic::graphicWithCanvas<T>(canvas);
        place(*graphic, frame);
        // Name and identifier are given the same text, so the title comment and the variable
        // prefix of a shape can both be predicted from one word.
        graphic->setName(identifier);
        graphic->setIdentifier(identifier);
        canvas->rootGroup()->addGraphic(graphic);
        step();
        // The concrete type is returned so that callers can set what only that kind has, such as a
        // corner radius or angles.
        return graphic;
    }

    // The graphic as the method body holds it, composed.
    DGTreeRef composedInBody(const std::shared_ptr<DLGraphic>& graphic, const ModuleRun& run)
    {
        const DGTreeRef converted = DGConversionCache::convert(graphic);
        // The converted shape is wrapped like a method body because its rectangles turn into RectF
        // form only inside that node.
        const DGTreeRef body = DGNode::createWithChildren(u"ConvertRectangleToJavaRectangle", {{"content", converted}});
        return run.compose(body);
    }

    // Document and canvas are members, so they stay alive for the whole test while graphics are
    // added and converted.
    std::shared_ptr<DLDocument> document;
    std::shared_ptr<DLCanvas> canvas;
};

TEST_F(DGModuleShapesAndroidCanvas, EveryKindOfShape)
{
    auto rectangle = add<DLRoundedRectangle>(QStringLiteral("box"), platform::Rect(10, 20, 30, 40));
    // Set explicitly, so the plain-rectangle case does not depend on the radius a new graphic
    // starts with.
    rectangle->setCornerRadius(0);
    auto rounded = add<DLRoundedRectangle>(QStringLiteral("pill"), platform::Rect(10, 20, 30, 40));
    rounded->setCornerRadius(8);
    auto oval = add<DLOval>(QStringLiteral("ring"), platform::Rect(10, 20, 30, 40));
    auto arc = add<DLOval>(QStringLiteral("slice"), platform::Rect(10, 20, 30, 40));
    arc->setStartAngle(0);
    arc->setEndAngle(270);
    // Closing the arc adds the line to the centre, which is the line its case looks for.
    arc->setIsClosed(true);
    auto polygon = add<DLPolygon>(QStringLiteral("hexagon"), platform::Rect(10, 20, 30, 40));
    polygon->setNumberOfSides(6);
    auto hidden = add<DLRoundedRectangle>(QStringLiteral("ghost"), platform::Rect(10, 20, 30, 40));
    hidden->setIsHidden(true);
    auto turned = add<DLRoundedRectangle>(QStringLiteral("turned"), platform::Rect(10, 20, 30, 40));
    turned->setRotation(30);
    auto faint = add<DLRoundedRectangle>(QStringLiteral("faint"), platform::Rect(10, 20, 30, 40));
    faint->setAlpha(0.5);
    // The properties above were set after add had closed its own step, so they need a closing step
    // too.
    step();

    const ModuleRun run = shapesAndroidFullRun();
    // Each case names one text that proves the intended route and one that would betray the wrong
    // route. The turned shape must open a nested state without a layer, and the faint one a layer
    // without a nested state.
    const struct {
        std::shared_ptr<DLGraphic> graphic;
        const char* has;
        const char* lacks;
    } cases[] = {
        {rectangle, "boxRect.set(10f, 20f, 40f, 60f);", "addRoundRect"},
        {rounded, "pillPath.addRoundRect(pillRect, 8f, 8f, Path.Direction.CW);", "PathAddRect"},
        {oval, "ringPath.addOval(ringRect, Path.Direction.CW);", "addArc"},
        {arc, "slicePath.lineTo(sliceRect.centerX(), sliceRect.centerY());", "addOval"},
        {polygon, "PathDeclaration", "PathAddRect"},
        {turned, "NestedDrawingState {", "TransparencyLayer"},
        {faint, "TransparencyLayer {", "NestedDrawingState"},
    };
    for (const auto& c : cases) {
        const DGTreeRef composed = composedInBody(c.graphic, run);
        const QStringList lines = shapesAndroidOutline(run, composed);
        const std::string text = shapesAndroidJoined(lines);
        // The search is for a substring of the whole outline, so the indent inside a wrapper and
        // any other text on the line do not matter.
        EXPECT_NE(text.find(c.has), std::string::npos) << c.graphic->identifier().toStdString() << ":\n" << text;
        EXPECT_EQ(text.find(c.lacks), std::string::npos) << c.graphic->identifier().toStdString() << ":\n" << text;
        // The title has to come first even when a wrapper follows. Reading it with value gives an
        // empty string for an empty outline, so that case fails the comparison instead of indexing
        // outside the list.
        EXPECT_EQ(lines.value(0), QStringLiteral("// ") + c.graphic->name()) << text;
    }
    // A hidden graphic may leave nothing at all or a body wrapper with empty content, and the
    // final check accepts both. What it rules out is a single statement remaining.
    const DGTreeRef ghost = composedInBody(hidden, run);
    std::vector<const DGTree*> left;
    shapesAndroidFlatten(ghost ? shapesAndroidChild(ghost, "content") : nullptr, left);
    EXPECT_TRUE(!ghost || left.empty()) << shapesAndroidText(ghost);
}

#undef SHAPES_ANDROID_RECT
#undef SHAPES_ANDROID_ALL_CORNERS
#undef SHAPES_ANDROID_FRAME
#undef SHAPES_ANDROID_ROUNDED
#undef SHAPES_ANDROID_CORNERS
#undef SHAPES_ANDROID_OVAL
#undef SHAPES_ANDROID_ROTATED

} // namespace
