// Swift geometry: points, sizes, rectangles and insets as labelled
// initialisers, zero values, the multi-line rectangle, rectangle members
// and the worked examples, printed by every module that loads for Swift.
#include "rulegraft/modules/ModuleRun.h"

#include <gtest/gtest.h>

namespace geometryswifttest {
namespace {

// Prints geometry nodes as Swift and compares the exact text. Instead of naming its modules, the
// run takes every module that loads for a Swift configuration, so the tables also show that no
// other module's rule gets in the way of the Swift geometry rules. A second table puts the
// multi-line form inside a scope to test its indentation, and the last test checks for which
// language the module loads.
ModuleRun geometrySwiftRun()
{
    // The configuration starts from target 0, and then language and language version are set by
    // hand, both before the modules are chosen from it.
    const DGConfigurationPtr configuration = DGConfiguration::configurationForTarget(0);
    configuration->setLanguage(DGConfiguration::LanguageSwift);
    configuration->setLanguageVersion(40000);
    return ModuleRun::everyModule(configuration, {DGModuleTestSwiftNeighbours()});
}

TEST(DGModuleGeometrySwift, WorkedExamplesAndTable)
{
    // The x of an origin shortens to minX when AccessOrigin is the direct child. An Isolate
    // between them breaks that match and result.origin.x is printed. The same access on a plain
    // point stays point.x, and a width taken through the size stays frame.size.width. Insets are
    // reordered to top, left, bottom, right. As in the other multi-line forms, width and height
    // share a line just when both are literal numbers.
    expectPrinted(geometrySwiftRun(), {
        // The worked examples.
        {"1 origin and size", R"x(RectangleWithOriginAndSize(origin: "point", size: "size"))x", "CGRect(origin: point, size: size)"},
        {"2 the x of an origin", R"x(AccessX(expression: AccessOrigin(expression: "result")))x", "result.minX"},
        {"3 a rectangle over four lines",
         R"x(MultilineRectangle(x: AccessRectangleX(expression: "frame"), y: AccessRectangleY(expression: "frame"), width: 100, height: 50))x",
         "CGRect(\n    x: frame.minX,\n    y: frame.minY,\n    width: 100, height: 50)"},
        {"4 insets in the initialiser's order", "InsetsMake(top: 1, left: 2, right: 3, bottom: 4)",
         "UIEdgeInsets(top: 1, left: 2, bottom: 4, right: 3)"},
        {"5 a zero rectangle", "ZeroStruct(type: TypeRectangle())", "CGRect.zero"},
        {"6 standardized", R"x(StandardizedRectangle(rectangle: "rect"))x", "rect.standardized"},
        {"7 the far y", R"x(RectangleMaxY(rectangle: "frame"))x", "frame.maxY"},
        // The table.
        {"a point", "PointMake(x: 1, y: 2)", "CGPoint(x: 1, y: 2)"},
        {"a path point, the same text", "PathPoint(x: 1, y: 2)", "CGPoint(x: 1, y: 2)"},
        {"a size", R"x(SizeMake(width: "w", height: 2))x", "CGSize(width: w, height: 2)"},
        {"a rectangle", R"x(RectangleMake(x: 1, y: 2, width: "w", height: "h"))x", "CGRect(x: 1, y: 2, width: w, height: h)"},
        {"literal values through the general rules", "Rectangle(x: 1, y: 2, width: 3, height: 4)", "CGRect(x: 1, y: 2, width: 3, height: 4)"},
        {"zero point", "ZeroStruct(type: TypePoint())", "CGPoint.zero"},
        {"zero size", "ZeroStruct(type: TypeSize())", "CGSize.zero"},
        {"zero insets", "ZeroStruct(type: TypeInsets())", "UIEdgeInsets.zero"},
        {"one field per line when a dimension is no number",
         R"x(MultilineRectangle(x: 1, y: 2, width: Minus(left: AccessRectangleWidth(expression: "frame"), right: 4), height: 50))x",
         "CGRect(\n    x: 1,\n    y: 2,\n    width: frame.width - 4,\n    height: 50)"},
        {"a negative number is a number", "MultilineRectangle(x: 1, y: 2, width: -3, height: 4)",
         "CGRect(\n    x: 1,\n    y: 2,\n    width: -3, height: 4)"},
        {"the y of an origin", R"x(AccessY(expression: AccessOrigin(expression: "frame")))x", "frame.minY"},
        {"the x of a point", R"x(AccessX(expression: "point"))x", "point.x"},
        {"width through the size", R"x(AccessWidth(expression: AccessSize(expression: "frame")))x", "frame.size.width"},
        {"rectangle members",
         R"x([AccessRectangleX(expression: "r"), " ", AccessRectangleY(expression: "r"), " ", AccessRectangleWidth(expression: "r"), " ", AccessRectangleHeight(expression: "r"), " ", RectangleMidX(rectangle: "r"), " ", RectangleMidY(rectangle: "r"), " ", RectangleMaxX(rectangle: "r")])x",
         "r.minX r.minY r.width r.height r.midX r.midY r.maxX"},
        {"an isolated origin is not the direct child", R"x(AccessX(expression: Isolate(tree: AccessOrigin(expression: "result"))))x",
         "result.origin.x"},
        {"rectangles compared", R"x(IsEqual(type: TypeRectangle(), left: "rect", right: "target"))x", "rect == target"},
        {"a rectangle from a size", R"x(RectangleFromSize(size: "size"))x", "CGRect(x: 0, y: 0, width: size.width, height: size.height)"},
    });
}

TEST(DGModuleGeometrySwift, MultilineRectangleIndentsUnderItsLine)
{
    // The fields are one step deeper than the line that holds the type.
    expectPrinted(geometrySwiftRun(), {
        {"inside a scope",
         R"x(Scope(content: Statement(content: Assign(left: "r", right: MultilineRectangle(x: 1, y: 2, width: 3, height: 4)))))x",
         "\n{\n    r = CGRect(\n        x: 1,\n        y: 2,\n        width: 3, height: 4)\n}"},
    });
}

TEST(DGModuleGeometrySwift, NameAndLoading)
{
    // The pairs give a language and whether the module must load for it. Objective-C is the
    // counter-check, as it has its own geometry module.
    for (const auto& [language, loads] : {std::pair<std::int64_t, bool>{DGConfiguration::LanguageSwift, true},
                                          {DGConfiguration::LanguageObjectiveC, false}}) {
        // Only the language is set, so it alone has to decide whether the module is chosen.
        const DGConfigurationPtr configuration = DGConfiguration::create();
        configuration->setLanguage(language);
        // Starts empty for each language, so the Objective-C round can't see the module found in
        // the Swift round.
        DGModulePtr found;
        for (const DGModulePtr& module : DGModule::modulesForConfiguration(configuration)) {
            if (module->className() == u"DGModule_Geometry_Swift")
                found = module;
        }
        // A mismatch is reported with the language and the loop goes on, which is why the name
        // check below needs its own guard.
        EXPECT_EQ(bool(found), loads) << language;
        if (found)
            EXPECT_EQ(found->name(), QStringLiteral("Swift"));
    }
}

} // namespace
} // namespace geometryswifttest
