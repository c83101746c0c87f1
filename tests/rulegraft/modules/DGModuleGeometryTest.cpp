// Geometry: point arithmetic expanded into components, the folding of
// geometry values (zero constants, rebuilt values, relative positions,
// components of literals) and their zero values and constructions, and the
// Java forms of points, sizes and rectangles printed exactly as Java text.
#include "rulegraft/modules/ModuleRun.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

namespace {

// Checks the general geometry rules on trees and the Java ones mostly on printed text. A
// GeometryCase names its phase and whether the math module takes part, and expectGeometry picks
// the matching run and compares the result with a parsed expectation. Composing expands arithmetic
// and folds values, while unparsing turns what is left into constructions or zero values. The Java
// tests use a larger run, in which rectangles given by width and height become ones given by their
// far edges.
std::string geometryText(const DGTree* tree) { return tree ? tree->description().toStdString() : std::string("(none)"); }

// The two general geometry modules, in the registry's (path) order, with or
// without the static math that folds what they leave in StaticMath.
ModuleRun geometryRun(bool withMath)
{
    // Operations and Optimizations are always present, in this order. The math module is optional
    // so that a test can see the StaticMath node itself or the number it folds to.
    QStringList modules;
    // The math module goes in front of the geometry modules to keep the order that the full
    // registry gives.
    if (withMath)
        modules << QStringLiteral("DGModule_Code_Math");
    modules << QStringLiteral("DGModule_Geometry_Operations") << QStringLiteral("DGModule_Geometry_Optimizations");
    return ModuleRun::withModules(modules);
}

// Unparse feeds the input straight to that phase, so a rule there can be tested on a tree that
// composing would have changed. ComposeAndUnparse shows what a node ends up as after both:
// PointZero{} first becomes a Point of two zeros and then a ZeroStruct.
enum class Phase { Compose, ComposeAndUnparse, Unparse };

// One row of a table. The expected text is always parsed, so it can't be null here and a deleted
// node can't be stated as an expectation.
struct GeometryCase {
    const char* what;
    Phase phase;
    // Set for results that need arithmetic carried out. Without it the centre x of a rectangle at
    // 10 with width 30 stays StaticMath around 10 + 30 * 0.5; with it the result is 25.
    bool withMath;
    const char* input;
    const char* expected;
};

void expectGeometry(std::initializer_list<GeometryCase> cases)
{
    // Both runs are built once and shared by all rows of the table, whichever of them a row asks
    // for.
    const ModuleRun plain = geometryRun(false);
    const ModuleRun math = geometryRun(true);
    for (const GeometryCase& c : cases) {
        const ModuleRun& run = c.withMath ? math : plain;
        // Kept in a variable because each branch of the choice below reads it.
        const DGTreeRef input = ruleTree(QString::fromUtf8(c.input));
        // The last branch takes whatever is neither Compose nor ComposeAndUnparse, so a new Phase
        // value would silently run as Unparse until it gets a branch here.
        const DGTreeRef result = c.phase == Phase::Compose             ? run.compose(input)
                                 : c.phase == Phase::ComposeAndUnparse ? run.composeAndUnparse(input)
                                                                       : run.unparse(input);
        const DGTreeRef expected = ruleTree(QString::fromUtf8(c.expected));
        // Both trees are written out on failure, since the rows differ in small parts of large
        // trees and the label alone would not show which part is off.
        EXPECT_TRUE(DGTree::equal(result, expected))
            << c.what << "\n  got:      " << geometryText(result) << "\n  expected: " << geometryText(expected);
    }
}

TEST(DGModuleGeometry, NamesAndLoading)
{
    // The two flags say whether a module loads for the Java target 256 and for target 1. Just the
    // Java module differs between them; the general ones have to load for both.
    const struct {
        const char* className;
        const char* name;
        bool java;
        bool other;
    } modules[] = {
        {"DGModule_Geometry_Operations", "Geometry: Operations", true, true},
        {"DGModule_Geometry_Optimizations", "Geometry: Optimizations", true, true},
        {"DGModule_Geometry_Java", "Geometry: Java", true, false},
    };
    for (const auto& m : modules) {
        // Each module is looked up under both targets, with its own flag as the expectation. The
        // target is part of the message because the same class name is checked twice.
        for (const auto& [target, loads] : {std::pair<std::uint64_t, bool>{256, m.java}, {1, m.other}}) {
            // Has to be empty at the start of each lookup, or a module found for target 256 would
            // count as loaded for target 1.
            DGModulePtr found;
            for (const DGModulePtr& module : DGModule::modulesForConfiguration(DGConfiguration::configurationForTarget(target))) {
                if (module->className() == QLatin1String(m.className))
                    found = module;
            }
            // For the Java module under target 1 an empty result is the right one, so the name is
            // compared just when something was found.
            EXPECT_EQ(bool(found), loads) << m.className << " " << target;
            if (found)
                EXPECT_EQ(found->name().toStdString(), std::string(m.name));
        }
    }
}

// Point operations are rewritten in composing to one Point whose x and y hold the operation on the
// matching components. A literal point gives up its components directly, and any other operand is
// wrapped in AccessX for x and AccessY for y. It is therefore written twice in the result, a call
// included.
TEST(DGModuleGeometry, PointArithmetic)
{
    // These rows run without the math module, so 2 times 4 stays a Multiply node. PointMultiply
    // has two forms, a point with a scalar and a left with a right point, and a node that fills
    // neither is left alone. In the nested sum the inner PointAdd becomes Point{a + c, b + d}
    // first, so the outer one finds a literal point and adds e and f to its components without
    // accessors.
    expectGeometry({
        {"a literal point times a scalar is not multiplied out", Phase::Compose, false,
         R"x(PointMultiply{point: Point{x: 2, y: 3}, scalar: 4})x",
         R"x(Point{x: Multiply{left: 2, right: 4}, y: Multiply{left: 3, right: 4}})x"},
        {"an identifier operand is written under x and under y", Phase::Compose, false,
         R"x(PointMultiply{point: "p", scalar: "s"})x",
         R"x(Point{x: Multiply{left: AccessX{expression: "p"}, right: "s"}, y: Multiply{left: AccessY{expression: "p"}, right: "s"}})x"},
        {"a call operand too", Phase::Compose, false,
         R"x(PointAdd{left: CallFunction{name: "f"}, right: Point{x: 1, y: 2}})x",
         R"x(Point{x: Plus{left: AccessX{expression: CallFunction{name: "f"}}, right: 1}, y: Plus{left: AccessY{expression: CallFunction{name: "f"}}, right: 2}})x"},
        {"component product of two points", Phase::Compose, false,
         R"x(PointMultiply{left: "p", right: Point{x: "sx", y: "sy"}})x",
         R"x(Point{x: Multiply{left: AccessX{expression: "p"}, right: "sx"}, y: Multiply{left: AccessY{expression: "p"}, right: "sy"}})x"},
        {"a missing operand stays", Phase::Compose, false, R"x(PointAdd{left: "p"})x", R"x(PointAdd{left: "p"})x"},
        {"a product lacking its scalar stays", Phase::Compose, false, R"x(PointMultiply{point: "p"})x",
         R"x(PointMultiply{point: "p"})x"},
        {"a nested sum expands first and its literal point is taken apart", Phase::Compose, false,
         R"x(PointAdd{left: PointAdd{left: Point{x: "a", y: "b"}, right: Point{x: "c", y: "d"}}, right: Point{x: "e", y: "f"}})x",
         R"x(Point{x: Plus{left: Plus{left: "a", right: "c"}, right: "e"}, y: Plus{left: Plus{left: "b", right: "d"}, right: "f"}})x"},
    });
}

// Three groups of rules meet here. Zero constants compose to literals with zeros and return as
// ZeroStruct in unparsing, provided that all components are 0; otherwise a Make node is built.
// Values put together from the parts of one expression fold back to that expression, and parts of
// literals are read off directly. A rule whose children are missing or don't match leaves the node
// as it was.
TEST(DGModuleGeometry, Optimizations)
{
    // Folding back needs the same source in every component: x of p with y of q stays a Point, and
    // a height taken from t keeps the whole Rectangle. Relative positions 0, 0.5 and 1 become the
    // edge, middle and far edge; another fraction such as 0.25 becomes x + width * 0.25 in
    // StaticMath. A multi-line rectangle can fold back to its source, but as an operand its far
    // edge and origin are not computed. With math, 20 + 40 * 0.5 gives the centre y of 40 and 20 +
    // 40 the far y of 60.
    expectGeometry({
        {"point zero composes", Phase::Compose, false, "PointZero{}", "Point{x: 0, y: 0}"},
        {"point zero unparses", Phase::ComposeAndUnparse, false, "PointZero{}", "ZeroStruct{type: TypePoint{}}"},
        {"size zero composes", Phase::Compose, false, "SizeZero{}", "Size{width: 0, height: 0}"},
        {"size zero unparses", Phase::ComposeAndUnparse, false, "SizeZero{}", "ZeroStruct{type: TypeSize{}}"},
        {"rectangle zero composes", Phase::Compose, false, "RectangleZero{}", "Rectangle{x: 0, y: 0, width: 0, height: 0}"},
        {"rectangle zero unparses", Phase::ComposeAndUnparse, false, "RectangleZero{}", "ZeroStruct{type: TypeRectangle{}}"},
        {"insets zero composes", Phase::Compose, false, "InsetsZero{}", "Insets{top: 0, left: 0, right: 0, bottom: 0}"},
        {"insets zero unparses", Phase::ComposeAndUnparse, false, "InsetsZero{}", "ZeroStruct{type: TypeInsets{}}"},
        {"a point not all zero is constructed", Phase::Unparse, false, "Point{x: 0, y: 5}", "PointMake{x: 0, y: 5}"},
        {"a size is constructed", Phase::Unparse, false, R"x(Size{width: "w", height: 0})x", R"x(SizeMake{width: "w", height: 0})x"},
        {"a rectangle is constructed", Phase::Unparse, false, R"x(Rectangle{x: 0, y: 0, width: 0, height: "h"})x",
         R"x(RectangleMake{x: 0, y: 0, width: 0, height: "h"})x"},
        {"insets are constructed", Phase::Unparse, false, "Insets{top: 1, left: 0, right: 0, bottom: 0}",
         "InsetsMake{top: 1, left: 0, right: 0, bottom: 0}"},
        {"a point missing a component stays", Phase::Unparse, false, "Point{x: 1}", "Point{x: 1}"},
        {"a rectangle missing a component stays", Phase::Unparse, false, "Rectangle{x: 0, y: 0, width: 0}",
         "Rectangle{x: 0, y: 0, width: 0}"},
        {"a multi-line rectangle has no construction here", Phase::Unparse, false,
         "MultilineRectangle{x: 0, y: 0, width: 0, height: 0}", "MultilineRectangle{x: 0, y: 0, width: 0, height: 0}"},
        {"a point rebuilt from two values stays", Phase::Compose, false,
         R"x(Point{x: AccessX{expression: "p"}, y: AccessY{expression: "q"}})x",
         R"x(Point{x: AccessX{expression: "p"}, y: AccessY{expression: "q"}})x"},
        {"a point rebuilt from one value is that value", Phase::Compose, false,
         R"x(Point{x: AccessX{expression: "p"}, y: AccessY{expression: "p"}})x", R"x("p")x"},
        {"a point of a rectangle's x and y is its origin", Phase::Compose, false,
         R"x(Point{x: AccessRectangleX{expression: "r"}, y: AccessRectangleY{expression: "r"}})x",
         R"x(AccessOrigin{expression: "r"})x"},
        {"a size of a rectangle's width and height is its size", Phase::Compose, false,
         R"x(Size{width: AccessRectangleWidth{expression: "r"}, height: AccessRectangleHeight{expression: "r"}})x",
         R"x(AccessSize{expression: "r"})x"},
        {"a rectangle rebuilt from origin and size", Phase::Compose, false,
         R"x(MultilineRectangle{x: AccessX{expression: AccessOrigin{expression: "r"}}, y: AccessY{expression: AccessOrigin{expression: "r"}}, width: AccessWidth{expression: AccessSize{expression: "r"}}, height: AccessHeight{expression: AccessSize{expression: "r"}}})x",
         R"x("r")x"},
        {"a rectangle rebuilt from another's height stays", Phase::Compose, false,
         R"x(Rectangle{x: AccessRectangleX{expression: "r"}, y: AccessRectangleY{expression: "r"}, width: AccessRectangleWidth{expression: "r"}, height: AccessRectangleHeight{expression: "t"}})x",
         R"x(Rectangle{x: AccessRectangleX{expression: "r"}, y: AccessRectangleY{expression: "r"}, width: AccessRectangleWidth{expression: "r"}, height: AccessRectangleHeight{expression: "t"}})x"},
        {"relative x at 0 is the x", Phase::Compose, false, R"x(RectangleRelativeX{rectangle: "r", x: 0})x",
         R"x(AccessRectangleX{expression: "r"})x"},
        {"relative x at 0.5 is the centre", Phase::Compose, false, R"x(RectangleRelativeX{rectangle: "r", x: 0.5})x",
         R"x(RectangleMidX{rectangle: "r"})x"},
        {"relative x at 1 is the far edge", Phase::Compose, false, R"x(RectangleRelativeX{rectangle: "r", x: 1})x",
         R"x(RectangleMaxX{rectangle: "r"})x"},
        {"relative x at another fraction is static arithmetic", Phase::Compose, false,
         R"x(RectangleRelativeX{rectangle: "r", x: 0.25})x",
         R"x(StaticMath{expression: Plus{left: AccessRectangleX{expression: "r"}, right: Multiply{left: AccessRectangleWidth{expression: "r"}, right: 0.25}}})x"},
        {"relative y at 1 is the far edge", Phase::Compose, false, R"x(RectangleRelativeY{rectangle: "r", y: 1})x",
         R"x(RectangleMaxY{rectangle: "r"})x"},
        {"a fraction given as an expression is arithmetic", Phase::Compose, false,
         R"x(RectangleRelativeY{rectangle: "r", y: "f"})x",
         R"x(StaticMath{expression: Plus{left: AccessRectangleY{expression: "r"}, right: Multiply{left: AccessRectangleHeight{expression: "r"}, right: "f"}}})x"},
        {"centre of a rectangle by name", Phase::Compose, false, R"x(RectangleCenter{rectangle: "r"})x",
         R"x(Point{x: RectangleMidX{rectangle: "r"}, y: RectangleMidY{rectangle: "r"}})x"},
        {"centre of a literal rectangle as static arithmetic", Phase::Compose, false,
         "RectangleCenter{rectangle: Rectangle{x: 10, y: 20, width: 30, height: 40}}",
         "Point{x: StaticMath{expression: Plus{left: 10, right: Multiply{left: 30, right: 0.5}}}, y: StaticMath{expression: Plus{left: 20, right: Multiply{left: 40, right: 0.5}}}}"},
        {"centre of a literal rectangle folded", Phase::Compose, true,
         "RectangleCenter{rectangle: Rectangle{x: 10, y: 20, width: 30, height: 40}}", "Point{x: 25, y: 40}"},
        {"far edges of a literal rectangle folded", Phase::Compose, true,
         "Point{x: RectangleMaxX{rectangle: Rectangle{x: 10, y: 20, width: 30, height: 40}}, y: RectangleMaxY{rectangle: Rectangle{x: 10, y: 20, width: 30, height: 40}}}",
         "Point{x: 40, y: 60}"},
        {"far edge of a multi-line rectangle is not folded", Phase::Compose, true,
         "RectangleMaxX{rectangle: MultilineRectangle{x: 10, y: 20, width: 30, height: 40}}",
         "RectangleMaxX{rectangle: MultilineRectangle{x: 10, y: 20, width: 30, height: 40}}"},
        {"optimized x of a point without x is the plain accessor", Phase::Compose, false,
         "OptimizedAccessX{expression: Point{y: 1}}", "AccessX{expression: Point{y: 1}}"},
        {"optimized y of a literal point is its y", Phase::Compose, false, R"x(OptimizedAccessY{expression: Point{x: 1, y: "b"}})x",
         R"x("b")x"},
        {"x of a rectangle literal is its x", Phase::Compose, false,
         R"x(AccessX{expression: Rectangle{x: "a", y: "b", width: "w", height: "h"}})x", R"x("a")x"},
        {"origin of a node carrying one", Phase::Compose, false, R"x(AccessOrigin{expression: Frame{origin: "o", size: "s"}})x",
         R"x("o")x"},
        {"origin of a rectangle literal", Phase::Compose, false,
         R"x(AccessOrigin{expression: Rectangle{x: "a", y: "b", width: "w", height: "h"}})x", R"x(Point{x: "a", y: "b"})x"},
        {"origin of a multi-line rectangle is not simplified", Phase::Compose, false,
         R"x(AccessOrigin{expression: MultilineRectangle{x: "a", y: "b", width: "w", height: "h"}})x",
         R"x(AccessOrigin{expression: MultilineRectangle{x: "a", y: "b", width: "w", height: "h"}})x"},
        {"height of a rectangle literal", Phase::Compose, false,
         R"x(AccessRectangleHeight{expression: Rectangle{x: "a", y: "b", width: "w", height: "h"}})x", R"x("h")x"},
        {"x of the point of a rectangle's left and top", Phase::Compose, false,
         R"x(AccessX{expression: Construct{type: TypePoint{}, arguments: [AccessProperty{receiver: "r", property: "left"}, AccessProperty{receiver: "r", property: "top"}]}})x",
         R"x(AccessProperty{receiver: "r", property: "left"})x"},
        {"y of the point of a rectangle's left and top", Phase::Compose, false,
         R"x(AccessY{expression: Construct{type: TypePoint{}, arguments: [AccessProperty{receiver: "r", property: "left"}, AccessProperty{receiver: "r", property: "top"}]}})x",
         R"x(AccessProperty{receiver: "r", property: "top"})x"},
        {"x of a point of other properties stays", Phase::Compose, false,
         R"x(AccessX{expression: Construct{type: TypePoint{}, arguments: [AccessProperty{receiver: "r", property: "right"}, "y"]}})x",
         R"x(AccessX{expression: Construct{type: TypePoint{}, arguments: [AccessProperty{receiver: "r", property: "right"}, "y"]}})x"},
    });
}

// The Java modules with the general ones, in the registry's (path) order:
// the general geometry rules stand before the Java ones.
ModuleRun javaGeometryRun()
{
    // Order matters where a general and a Java rule fit the same node, because the general ones
    // then come first. The math and number modules are needed as well: sums of literals have to
    // fold, and the numbers get their printed form from the language's literals. The empty list
    // means that no neighbours are added.
    return ModuleRun::withModules(
        {QStringLiteral("DGModule_Code_Math"), QStringLiteral("DGModule_Code_Structure"), QStringLiteral("DGModule_General_Numbers"),
         QStringLiteral("DGModule_Geometry_Operations"), QStringLiteral("DGModule_Geometry_Optimizations"),
         QStringLiteral("DGModule_Geometry_Java"), QStringLiteral("DGModule_Java"), QStringLiteral("DGModule_Java_Literals"),
         QStringLiteral("DGModule_Java_Math"), QStringLiteral("DGModule_Java_Structure"), QStringLiteral("DGModule_Java_Types"),
         QStringLiteral("DGModule_Java_Variables")},
        {}, javaTestConfiguration());
}

// The Java rectangle takes left, top, right and bottom, so width and height have to be turned into
// far edges on the way. The marker ConvertRectangleToJavaRectangle asks for this on the code it
// holds, and the expected texts show the whole path from the marker to the constructor call.
TEST(DGModuleGeometry, JavaPrintedForms)
{
    // For the literal rectangle the far edges are 10 + 30 = 40 and 20 + 40 = 60, while names stay
    // sums such as a + w. Autoresized dimensions bring their own far edge, so maxX is printed and
    // nothing is added to it. The empty constructor is used for a zero rectangle on one line; the
    // multi-line form still writes its four zeros. Sizes and points are both PointF, which is why
    // the width of a size prints as s.x, but a rectangle's width is a method call.
    expectPrinted(javaGeometryRun(), {
        {"literal rectangle in a method body", "ConvertRectangleToJavaRectangle{content: Rectangle{x: 10, y: 20, width: 30, height: 40}}",
         "new RectF(10f, 20f, 40f, 60f)"},
        {"zero rectangle in a method body", "ConvertRectangleToJavaRectangle{content: Rectangle{x: 0, y: 0, width: 0, height: 0}}",
         "new RectF()"},
        {"rectangle of names in a method body",
         R"x(ConvertRectangleToJavaRectangle{content: Rectangle{x: "a", y: "b", width: "w", height: "h"}})x",
         "new RectF(a, b, a + w, b + h)"},
        {"autoresized multi-line rectangle in a method body",
         R"x(ConvertRectangleToJavaRectangle{content: MultilineRectangle{x: "a", y: "b", width: RectangleAutoresizingDimension{position: "p", dimension: "d", farEdge: "maxX"}, height: RectangleAutoresizingDimension{position: "q", dimension: "e", farEdge: "maxY"}}})x",
         "new RectF(\n    a,\n    b,\n    maxX,\n    maxY)"},
        {"multi-line rectangle of names in a method body",
         R"x(ConvertRectangleToJavaRectangle{content: MultilineRectangle{x: "a", y: "b", width: "w", height: "h"}})x",
         "new RectF(\n    a,\n    b,\n    a + w,\n    b + h)"},
        {"a multi-line zero rectangle is still constructed in full",
         "ConvertRectangleToJavaRectangle{content: MultilineRectangle{x: 0, y: 0, width: 0, height: 0}}",
         "new RectF(\n    0f,\n    0f,\n    0f,\n    0f)"},
        {"rectangle of a size", R"x(RectangleFromSize{size: "s"})x", "new RectF(0f, 0f, s.x, s.y)"},
        {"rectangle equality", R"x(IsEqual{type: TypeRectangle{}, left: "r", right: "t"})x", "r.equals(t)"},
        {"equality of numbers is not a call", R"x(IsEqual{type: TypeNumber{}, left: "r", right: "t"})x", "r == t"},
        {"left edge", R"x(AccessRectangleX{expression: "r"})x", "r.left"},
        {"top edge", R"x(AccessRectangleY{expression: "r"})x", "r.top"},
        {"right edge", R"x(RectangleMaxX{rectangle: "r"})x", "r.right"},
        {"bottom edge", R"x(RectangleMaxY{rectangle: "r"})x", "r.bottom"},
        {"width", R"x(AccessRectangleWidth{expression: "r"})x", "r.width()"},
        {"height", R"x(AccessRectangleHeight{expression: "r"})x", "r.height()"},
        {"centre x", R"x(RectangleMidX{rectangle: "r"})x", "r.centerX()"},
        {"centre y", R"x(RectangleMidY{rectangle: "r"})x", "r.centerY()"},
        {"size", R"x(SizeMake{width: "w", height: "h"})x", "new PointF(w, h)"},
        {"point", R"x(Point{x: "a", y: 2})x", "new PointF(a, 2f)"},
        {"new point", R"x(ConstructPoint{x: "a", y: "b"})x", "new PointF(a, b)"},
        {"centre of a rectangle by name", R"x(RectangleCenter{rectangle: "r"})x", "new PointF(r.centerX(), r.centerY())"},
        {"origin of a rectangle by name", R"x(AccessOrigin{expression: "r"})x", "new PointF(r.left, r.top)"},
        {"x of the origin of a rectangle by name", R"x(AccessX{expression: AccessOrigin{expression: "r"}})x", "r.left"},
        {"centre x of a literal rectangle folds to a number",
         "RectangleMidX{rectangle: Rectangle{x: 10, y: 20, width: 30, height: 40}}", "25f"},
        {"centre of a literal rectangle in a method body folds",
         "ConvertRectangleToJavaRectangle{content: RectangleCenter{rectangle: Rectangle{x: 10, y: 20, width: 30, height: 40}}}",
         "new PointF(25f, 40f)"},
    });
}

// Looks at the tree after composing, where the marker has done its work but nothing is Java text
// yet. This shows which rectangles were converted and that no marker is left, which the printed
// text could not tell apart as clearly.
TEST(DGModuleGeometry, JavaRectangleMarkers)
{
    const ModuleRun run = javaGeometryRun();
    // Conversion depends on the dimensions agreeing. If both are autoresized, their far edges are
    // taken as they stand; if neither is, the edges are computed, so 1, 2, 3, 4 becomes 1, 2, 4,
    // 6. With just one autoresized dimension the node stays a Rectangle, though the marker around
    // it still goes.
    const struct {
        const char* what;
        const char* input;
        // The expectation after composing alone. RectangleFromSize is converted without a marker,
        // and its far edges are simply the width and height of the size because it starts at 0, 0.
        const char* composed;
    } cases[] = {
        {"one autoresized dimension stays a rectangle",
         R"x(ConvertRectangleToJavaRectangle{content: Rectangle{x: "a", y: "b", width: RectangleAutoresizingDimension{farEdge: "maxX"}, height: "h"}})x",
         R"x(Rectangle{x: "a", y: "b", width: RectangleAutoresizingDimension{farEdge: "maxX"}, height: "h"})x"},
        {"a rectangle outside any marker is left alone", R"x(Rectangle{x: "a", y: "b", width: "w", height: "h"})x",
         R"x(Rectangle{x: "a", y: "b", width: "w", height: "h"})x"},
        {"autoresized rectangle takes the far edges",
         R"x(ConvertRectangleToJavaRectangle{content: Rectangle{x: "a", y: "b", width: RectangleAutoresizingDimension{farEdge: "maxX"}, height: RectangleAutoresizingDimension{farEdge: "maxY"}}})x",
         R"x(JavaRectangle{left: "a", top: "b", right: "maxX", bottom: "maxY"})x"},
        {"rectangles deep in the marked code, the marker gone",
         R"x(ConvertRectangleToJavaRectangle{content: [Wrapper{value: Rectangle{x: 1, y: 2, width: 3, height: 4}}]})x",
         R"x([Wrapper{value: JavaRectangle{left: 1, top: 2, right: 4, bottom: 6}}])x"},
        {"a rectangle of a size", R"x(RectangleFromSize{size: "s"})x",
         R"x(JavaRectangle{left: 0, top: 0, right: AccessWidth{expression: "s"}, bottom: AccessHeight{expression: "s"}})x"},
        {"a rectangle construction takes the edge list", R"x(ConstructRectangle{rectangle: "r"})x",
         R"x(Construct{type: TypeRectangle{}, arguments: JavaRectangleDimensions{rectangle: "r"}})x"},
    };
    // The run is shared by all rows. The marker reaches rectangles at any depth of its content: in
    // the Wrapper row it sits around a sequence, and the rectangle two levels further down is the
    // one that changes.
    for (const auto& c : cases) {
        const DGTreeRef composed = run.compose(ruleTree(QString::fromUtf8(c.input)));
        const DGTreeRef expected = ruleTree(QString::fromUtf8(c.composed));
        // The comparison covers the whole tree, so a marker left in place or a neighbouring node
        // changed by mistake fails the row too.
        EXPECT_TRUE(DGTree::equal(composed, expected))
            << c.what << "\n  got:      " << geometryText(composed) << "\n  expected: " << geometryText(expected);
    }
}

} // namespace
