// The UIKit path statements fed with what the model conversion makes of
// real shapes: a rounded rectangle's corners and radius, an oval's frame,
// angles (359.99 degrees folded onto 0) and resizing, a stroke's join, cap,
// miter limit and dash, so the rules and the conversion agree on the trees
// they pass.
#include "AppleFrameworkRun.h"

#include "rulegraft/DGConversionCache.h"
#include "rulegraft/conversion/DGModelConversion.h"

#include "app/AppTestSupport.h"
#include "model/graphics/DLGroup.h"
#include "model/graphics/DLOval.h"
#include "model/graphics/DLRoundedRectangle.h"
#include "model/library/DLColor.h"
#include "model/library/DLLibrary.h"
#include "platform/Color.h"

#include <gtest/gtest.h>

namespace {

using namespace appleframework;

// The shape-rectangle placeholder, which the shapes module will resolve.
const char* const kApplePathsModelShapeRectStandIn = R"x(
unparsing map:
- ShapePathBoundingRectangle() -> T"shapeRect"
)x";

// Fixture that takes a live shape through model conversion and rule printing. A test adds a shape
// with addShape, changes its properties, and compares the text from printedShape. The same shape
// can be changed and printed repeatedly, so later checks in a test build on settings left by
// earlier ones.
class DGModuleApplePathsFromModel : public DocumentTest {
protected:
    void SetUp() override
    {
        DocumentTest::SetUp();
        // The converters are registered before any test body runs, because printedShape depends on
        // them to turn a shape into a tree.
        DGRegisterModelConverters();
        m_document = newDocument();
        m_canvas = m_document->allCanvases().front();
        // Orientation and origin are set explicitly instead of relying on a new document's
        // defaults. The expected arc text, including clockwise:NO, is written for this setup.
        m_canvas->setIsFlipped(false);
        m_canvas->setOrigin({0, 0});
        m_document->undoManager().endAutomaticGrouping();
    }

    template <class T>
    std::shared_ptr<T> addShape(const platform::Rect& frame)
    {
        auto graphic = DLGraphic::graphicWithCanvas<T>(m_canvas);
        place(*graphic, frame);
        m_canvas->rootGroup()->addGraphic(graphic);
        m_document->undoManager().endAutomaticGrouping();
        return graphic;
    }

    // The shape's path built, its stroke extras and dash set, printed in
    // Objective-C.
    std::string printedShape(const std::shared_ptr<DLPathGraphic>& shape)
    {
        // Tests change properties between calls, so the automatic undo group is ended before each
        // conversion.
        m_document->undoManager().endAutomaticGrouping();
        const DGTreeRef converted = DGConversionCache::convert(shape);
        const DGNode* node = converted ? converted->asNode() : nullptr;
        // A failed conversion yields text that matches none of the expected statements, so the
        // test fails with a readable message instead of dereferencing null.
        if (!node)
            return "(no conversion)";
        // The stroke is optional: if the child is absent or is not a node, stroke stays null and
        // only the path statement is printed.
        const DGNode* stroke = node->child(DGKey("stroke")) ? node->child(DGKey("stroke"))->asNode() : nullptr;
        // All the statements share this identifier, so the stroke settings apply to the variable
        // that BuildPath declares.
        const DGTreeRef identifier = DGString::createWithString(QStringLiteral("shapePath"));
        QList<DGTreeRef> statements{DGNode::createWithChildren(
            u"BuildPath", {{DGKey("identifier"), identifier}, {DGKey("path"), DGTreeRef::retain(node->child(DGKey("path")))}})};
        if (stroke) {
            statements << DGNode::createWithChildren(
                u"SetPathStrokeExtra", {{DGKey("path"), identifier}, {DGKey("extra"), DGTreeRef::retain(stroke->child(DGKey("extra")))}});
            statements << DGNode::createWithChildren(
                u"SetPathPattern", {{DGKey("path"), identifier}, {DGKey("pattern"), DGTreeRef::retain(stroke->child(DGKey("pattern")))}});
        }
        // The extra rules print the bounding rectangle as shapeRect, which is why the expected
        // text holds that name and not the frame's numbers.
        const ModuleRun objectiveC = ModuleRun::everyModule(
            configuration(Language::ObjectiveC),
            {DGModuleTestFromRules(QStringLiteral("Test: Shape Rectangle Stand-in"), kApplePathsModelShapeRectStandIn)});
        // The sequence keeps list order: the path declaration, then join, cap and miter limit,
        // then the dash.
        return objectiveC.print(DGSequence::createWithChildren(statements)).toStdString();
    }

    std::shared_ptr<DLDocument> m_document;
    std::shared_ptr<DLCanvas> m_canvas;
};

TEST_F(DGModuleApplePathsFromModel, RoundedRectangles)
{
    auto shape = addShape<DLRoundedRectangle>(platform::Rect(0, 0, 100, 50));
    shape->setCornerRadius(8);
    EXPECT_EQ(printedShape(shape), "UIBezierPath *shapePath = [UIBezierPath bezierPathWithRoundedRect:shapeRect cornerRadius:8];\n");
    // With two corners switched off, the one-radius constructor no longer fits. The remaining
    // corners are named in a mask, and the radius 8 becomes CGSizeMake(8, 8).
    shape->setIsTopRightCornerRounded(false);
    shape->setIsBottomLeftCornerRounded(false);
    EXPECT_EQ(printedShape(shape), "UIBezierPath *shapePath = [UIBezierPath bezierPathWithRoundedRect:shapeRect "
                                   "byRoundingCorners:UIRectCornerTopLeft|UIRectCornerBottomRight cornerRadii:CGSizeMake(8, 8)];\n");
    // Two corners are still switched off here, yet a zero radius takes precedence and gives the
    // plain rectangle constructor.
    shape->setCornerRadius(0);
    EXPECT_EQ(printedShape(shape), "UIBezierPath *shapePath = [UIBezierPath bezierPathWithRect:shapeRect];\n");
}

TEST_F(DGModuleApplePathsFromModel, Ovals)
{
    auto oval = addShape<DLOval>(platform::Rect(0, 0, 100, 100));
    const std::string whole = "UIBezierPath *shapePath = [UIBezierPath bezierPathWithOvalInRect:shapeRect];\n";
    EXPECT_EQ(printedShape(oval), whole);
    oval->setStartAngle(0);
    oval->setEndAngle(359.99);
    EXPECT_EQ(printedShape(oval), whole);
    // A half sweep on a square frame prints as a true arc, with 180 degrees written as M_PI. The
    // path is open, so the statement ends right after the clockwise argument.
    oval->setEndAngle(180);
    oval->setIsClosed(false);
    const std::string printed = printedShape(oval);
    EXPECT_NE(printed.find("bezierPathWithArcCenter:CGPointMake(CGRectGetMidX(shapeRect), CGRectGetMidY(shapeRect)) radius:"),
              std::string::npos)
        << printed;
    EXPECT_NE(printed.find(" / 2 startAngle:0 endAngle:M_PI clockwise:NO];\n"), std::string::npos) << printed;
    EXPECT_EQ(printed.find("PathArcTransform"), std::string::npos) << printed;

    // A 100 by 50 frame cannot be drawn with a single radius, so the arc is built around
    // CGPointZero and then transformed into place.
    auto ellipse = addShape<DLOval>(platform::Rect(0, 0, 100, 50));
    ellipse->setEndAngle(180);
    const std::string squeezed = printedShape(ellipse);
    EXPECT_NE(squeezed.find("bezierPathWithArcCenter:CGPointZero"), std::string::npos) << squeezed;
    EXPECT_NE(squeezed.find("[shapePath applyTransform:shapePathPathArcTransform];\n"), std::string::npos) << squeezed;
}

TEST_F(DGModuleApplePathsFromModel, Strokes)
{
    auto shape = addShape<DLRoundedRectangle>(platform::Rect(0, 0, 10, 10));
    shape->setStrokeColor(m_document->library()->addColorWithName(QStringLiteral("ink"), platform::Color::colorWithSRGBRed(0, 0, 0)));
    // Join 0, cap 0 and miter limit 10 match the defaults of a new UIBezierPath, so no stroke
    // statements are expected.
    shape->setLineJoinStyle(0);
    shape->setLineCapStyle(0);
    shape->setMiterLimit(10);
    shape->setCornerRadius(0);
    const std::string plain = "UIBezierPath *shapePath = [UIBezierPath bezierPathWithRect:shapeRect];\n";
    EXPECT_EQ(printedShape(shape), plain);
    // Each value now differs from its default and gets its own line: join 1 is round, cap 2 is
    // square, and the miter limit is 4.
    shape->setLineJoinStyle(1);
    shape->setLineCapStyle(2);
    shape->setMiterLimit(4);
    shape->setHasStrokePattern(true);
    // Dash 4 and gap 2 become the array {4, 2} with count 2. The phase is printed even when it is
    // 0, because it is an argument of the same call.
    shape->setStrokePatternDash(4);
    shape->setStrokePatternGap(2);
    shape->setStrokePatternPhase(0);
    EXPECT_EQ(printedShape(shape), plain + "shapePath.lineJoinStyle = kCGLineJoinRound;\nshapePath.lineCapStyle = kCGLineCapSquare;\n"
                                           "shapePath.miterLimit = 4;\n"
                                           "[shapePath setLineDash:(CGFloat[]){4, 2} count:2 phase:0];\n");
}

} // namespace
