// Geometry: Objective-C: the worked examples and the printed constructors,
// rectangles over several lines, edges, standard form, fields and struct
// comparisons as one table (points compared by function, inequalities
// negated); a node without a required child left to the other rules; and
// the module's identity.
#include "rulegraft/modules/ModuleRun.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

// Names of this file only (test files are compiled in batches).
namespace objcgeometrytest {
namespace {

// Prints geometry nodes as Objective-C and compares the exact text, line breaks and indentation
// included. geometryConfiguration fixes the language and framework, objectiveCGeometryRun combines
// the general, geometry and Objective-C modules under it, and the tables feed that run. Nodes that
// lack a child can't be checked by their text, so the last test looks at the tree after composing
// and unparsing. Loading is tested apart, with configurations made from target numbers.
DGConfigurationPtr geometryConfiguration()
{
    const DGConfigurationPtr configuration = DGConfiguration::create();
    configuration->setLanguage(DGConfiguration::LanguageObjectiveC);
    configuration->setFramework(DGConfiguration::FrameworkUIKit);
    return configuration;
}

ModuleRun objectiveCGeometryRun()
{
    // The general geometry modules are part of the run because some expected texts come from
    // folding before anything is printed: the x of a literal rectangle has to become 7 and not a
    // field access on a constructor. The neighbours are passed separately from the modules named
    // here.
    return ModuleRun::withModules({QStringLiteral("DGModule_General_Numbers"), QStringLiteral("DGModule_General_Flow"),
                                   QStringLiteral("DGModule_Code_Structure"), QStringLiteral("DGModule_Code_Methods"),
                                   QStringLiteral("DGModule_Code_Math"), QStringLiteral("DGModule_Geometry_Operations"),
                                   QStringLiteral("DGModule_Geometry_Optimizations"), QStringLiteral("DGModule_ObjectiveC_Structure"),
                                   QStringLiteral("DGModule_ObjectiveC_Types"), QStringLiteral("DGModule_ObjectiveC_Literals"),
                                   QStringLiteral("DGModule_ObjectiveC_Methods"), QStringLiteral("DGModule_ObjectiveC_Math"),
                                   QStringLiteral("DGModule_Geometry_ObjectiveC")},
                                  {DGModuleTestObjectiveCNeighbours()}, geometryConfiguration());
}

TEST(DGModuleGeometryObjectiveC, NameAndLoading)
{
    // Each pair is a target number and whether the module must be among those chosen for it. The
    // negative pairs matter as much, since the module must stay out of runs for other languages.
    for (const auto& [target, loads] : {std::pair<std::uint64_t, bool>{1, true}, {2, true}, {4, false}, {256, false}}) {
        // Declared inside the loop so that a module found for one target can't pass as found for
        // the next.
        DGModulePtr found;
        for (const DGModulePtr& module : DGModule::modulesForConfiguration(DGConfiguration::configurationForTarget(target)))
            if (module->className() == u"DGModule_Geometry_ObjectiveC")
                found = module;
        // The test goes on after a mismatch, so the name below is read just when a module was
        // found.
        EXPECT_EQ(bool(found), loads) << target;
        if (found)
            EXPECT_EQ(found->name(), QStringLiteral("Geometry: Objective-C"));
    }
}

TEST(DGModuleGeometryObjectiveC, WorkedExamples)
{
    // The insets show that arguments are placed by name and not in the order of the node: right is
    // 3 and bottom is 4, yet the call takes bottom before right and prints 1, 2, 4, 3.
    expectPrinted(objectiveCGeometryRun(), {
        {"rectangles compared", R"x(IsEqual(type: TypeRectangle(), left: "rect", right: "target"))x", "CGRectEqualToRect(rect, target)"},
        {"a rectangle's width", R"x(AccessRectangleWidth(expression: "target"))x", "target.size.width"},
        {"a rectangle over several lines",
         R"x(MultilineRectangle(x: AccessRectangleX(expression: "frame"), y: AccessRectangleY(expression: "frame"), width: 100, height: 50))x",
         "CGRectMake(\n    frame.origin.x,\n    frame.origin.y,\n    100, 50)"},
        {"insets", "InsetsMake(top: 1, left: 2, right: 3, bottom: 4)", "UIEdgeInsetsMake(1, 2, 4, 3)"},
        {"a far edge", R"x(RectangleMaxY(rectangle: "frame"))x", "CGRectGetMaxY(frame)"},
        {"the standard form", R"x(StandardizedRectangle(rectangle: "rect"))x", "CGRectStandardize(rect)"},
    });
}

TEST(DGModuleGeometryObjectiveC, PrintedForms)
{
    // Width and height share the last line when both are literal numbers, negative ones included,
    // as in -10, 5. If either is a name or an expression, each of the four values gets its own
    // line. A comparison needs its type child to become a function call; without it the operator
    // stays. The negated call needs no parentheses inside a conjunction, because ! binds tighter
    // than &&.
    expectPrinted(objectiveCGeometryRun(), {
        // Constructors.
        {"a point", "PointMake(x: 1, y: 2)", "CGPointMake(1, 2)"},
        {"a path point", "PathPoint(x: 1, y: 2)", "CGPointMake(1, 2)"},
        {"a path point of expressions", R"x(PathPoint(x: Plus(left: "x", right: 1), y: AccessRectangleY(expression: "frame")))x",
         "CGPointMake(x + 1, frame.origin.y)"},
        {"a size", R"x(SizeMake(width: "w", height: 2))x", "CGSizeMake(w, 2)"},
        {"a rectangle", R"x(RectangleMake(x: 1, y: 2, width: "w", height: 4))x", "CGRectMake(1, 2, w, 4)"},
        {"a rectangle from a size", R"x(RectangleFromSize(size: "size"))x", "CGRectMake(0, 0, size.width, size.height)"},
        {"a rectangle from an origin and a size", R"x(RectangleWithOriginAndSize(origin: "p", size: "s"))x",
         "CGRectMake(p.x, p.y, s.width, s.height)"},
        {"a literal origin gives its own fields", R"x(RectangleWithOriginAndSize(origin: Point(x: 3, y: 4), size: "s"))x",
         "CGRectMake(3, 4, s.width, s.height)"},
        // Rectangles over several lines.
        {"a negative width and a height share the last line",
         R"x(MultilineRectangle(x: "x", y: "y", width: -10, height: 5))x", "CGRectMake(\n    x,\n    y,\n    -10, 5)"},
        {"a height that is an expression: four lines",
         R"x(MultilineRectangle(x: "x", y: "y", width: 100, height: Minus(left: "h", right: 2)))x",
         "CGRectMake(\n    x,\n    y,\n    100,\n    h - 2)"},
        {"a width that is a name: four lines", R"x(MultilineRectangle(x: 0, y: 0, width: "w", height: 2))x",
         "CGRectMake(\n    0,\n    0,\n    w,\n    2)"},
        // Edges and fields.
        {"the middle and far edges",
         R"x([RectangleMidX(rectangle: "r"), " ", RectangleMidY(rectangle: "r"), " ", RectangleMaxX(rectangle: "r")])x",
         "CGRectGetMidX(r) CGRectGetMidY(r) CGRectGetMaxX(r)"},
        {"fields through origin and size",
         R"x([AccessRectangleX(expression: "frame"), " ", AccessRectangleY(expression: "frame"), " ", AccessRectangleHeight(expression: "frame")])x",
         "frame.origin.x frame.origin.y frame.size.height"},
        {"the x of a literal rectangle",
         R"x(AccessRectangleX(expression: Rectangle(x: 7, y: 8, width: "w", height: "h")))x", "7"},
        // Comparisons: C has no "==" between structs.
        {"sizes compared", R"x(IsEqual(type: TypeSize(), left: "a", right: "b"))x", "CGSizeEqualToSize(a, b)"},
        {"points compared", R"x(IsEqual(type: TypePoint(), left: "a", right: "b"))x", "CGPointEqualToPoint(a, b)"},
        {"rectangles unequal", R"x(IsNotEqual(type: TypeRectangle(), left: "a", right: "b"))x", "!CGRectEqualToRect(a, b)"},
        {"sizes unequal", R"x(IsNotEqual(type: TypeSize(), left: "a", right: "b"))x", "!CGSizeEqualToSize(a, b)"},
        {"points unequal", R"x(IsNotEqual(type: TypePoint(), left: "a", right: "b"))x", "!CGPointEqualToPoint(a, b)"},
        {"an inequality inside a conjunction",
         R"x(And(left: "ok", right: IsNotEqual(type: TypeRectangle(), left: "a", right: "b")))x", "ok && !CGRectEqualToRect(a, b)"},
        {"an untyped comparison keeps ==", R"x(IsEqual(left: "a", right: "b"))x", "a == b"},
        {"an untyped inequality keeps !=", R"x(IsNotEqual(left: "a", right: "b"))x", "a != b"},
    });
}

TEST(DGModuleGeometryObjectiveC, NodeWithoutRequiredChildIsLeft)
{
    // Keeps what the run logs about these incomplete nodes in the capture. No assertion reads it.
    testsupport::LogCapture log;
    const ModuleRun run = objectiveCGeometryRun();
    // The first input lacks y and the second has no child at all. In both cases the constructor or
    // call must not be built with a gap in its arguments.
    for (const char* input : {"PointMake(x: 1)", R"x(StandardizedRectangle())x"}) {
        // The tree is taken before printing, since a node that is left over has no Objective-C
        // text to compare.
        const DGTreeRef unparsed = run.composeAndUnparse(ruleTree(QString::fromUtf8(input)));
        ASSERT_TRUE(unparsed && unparsed->asNode()) << input;
        // Only the node type is compared: that it is unchanged shows that no rule rewrote the node
        // into a call.
        EXPECT_EQ(unparsed->asNode()->type(), ruleTree(QString::fromUtf8(input))->asNode()->type()) << input;
    }
}

} // namespace
} // namespace objcgeometrytest
