// The rectangular-graphic visitors of the four drawing-API targets: which
// transform steps apply, the context transform and the affine-transform
// object, the transparency layer and when it asks for the context, the
// Swift blend-mode members and the Swift rectangle declaration.

#include "TargetVisitorsTestSupport.h"

#include <gtest/gtest.h>

namespace {

// Public accessors that return references let the builders in
// WhenTheTranslationAndScaleStepsApply, which capture nothing and get the fixture as a parameter,
// reach the canvas and library that are current when they run.
class TargetRectangularGraphic : public TargetVisitorTest {
public:
    std::shared_ptr<DLCanvas>& theCanvas() { return canvas; }
    std::shared_ptr<DLLibrary>& theLibrary() { return library; }
};

// Takes the save statement from the target itself, so the expected texts hold no copy of each
// target's spelling.
QString saveLineOf(DLCodeProcedural& code) { return DLCodeProcedural_Graphic::line(code.saveGraphicsState(), code); }
QString restoreLineOf(DLCodeProcedural& code)
{
    return DLCodeProcedural_Graphic::line(code.restoreGraphicsState(), code);
}

} // namespace

TEST_F(TargetRectangularGraphic, AnUntransformedGraphicSavesOnlyAndItsTransformObjectIsItsDeclaration)
{
    auto g = addRect(canvas, QStringLiteral("plain"), 0, 0);
    const struct {
        TargetKind kind;
        const char* declaration;
    } cases[] = {
        {TargetKind::MacOSObjectiveC, "NSAffineTransform* plainTransformation = [NSAffineTransform transform];\n"},
        {TargetKind::IOSObjectiveC, "CGAffineTransform plainTransformation = CGAffineTransformIdentity;\n"},
        {TargetKind::MacOSSwift, "var plainTransformation = AffineTransform()\n"},
        {TargetKind::IOSSwift, "var plainTransformation = CGAffineTransform.identity\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(targetKindName(c.kind));
        auto code = target(c.kind, {g});
        auto& visitor = rectangularVisitor(*code, *g);
        // The lone line feed is the empty line between transform and drawing. It closes the
        // beginning and opens the end, and it is there even when no step follows the save
        // statement, as for this graphic at 0, 0.
        EXPECT_TEXT(visitor.beginTransformOfGraphic(g, *code), saveLineOf(*code) + QStringLiteral("\n"));
        EXPECT_TEXT(visitor.endTransformInCode(*code), QStringLiteral("\n") + restoreLineOf(*code));
        EXPECT_TEXT(visitor.declareAffineTransformForGraphic(g, *code), c.declaration);
    }
}

TEST_F(TargetRectangularGraphic, TransformStepsInContextAndObjectPerTarget)
{
    auto g = addRect(canvas, QStringLiteral("turned"), 10, 20);
    g->setRotation(30);
    g->setScaleX(2);
    // The order translate, rotate, scale is part of the expected result. Each step works in the
    // coordinates left by the one before, so scaling first would turn the translation of 10 into
    // 20 along x. Only the x scale was set, so the y factor is written as 1. The angle stays in
    // degrees where the API takes degrees (the macOS transform objects) and is otherwise written
    // as a conversion, 30 * M_PI/180 or 30 * CGFloat.pi/180.
    const struct {
        TargetKind kind;
        const char* context;
        const char* object;
    } cases[] = {
        {TargetKind::MacOSObjectiveC,
         "CGContextTranslateCTM(context, 10, 20);\nCGContextRotateCTM(context, 30 * M_PI/180);\n"
         "CGContextScaleCTM(context, 2, 1);\n",
         "NSAffineTransform* turnedTransformation = [NSAffineTransform transform];\n"
         "[turnedTransformation translateXBy: 10 yBy: 20];\n[turnedTransformation rotateByDegrees: 30];\n"
         "[turnedTransformation scaleXBy: 2 yBy: 1];\n"},
        {TargetKind::IOSObjectiveC,
         "CGContextTranslateCTM(context, 10, 20);\nCGContextRotateCTM(context, 30 * M_PI/180);\n"
         "CGContextScaleCTM(context, 2, 1);\n",
         "CGAffineTransform turnedTransformation = CGAffineTransformIdentity;\n"
         "turnedTransformation = CGAffineTransformTranslate(turnedTransformation, 10, 20);\n"
         "turnedTransformation = CGAffineTransformRotate(turnedTransformation, 30 * M_PI/180);\n"
         "turnedTransformation = CGAffineTransformScale(turnedTransformation, 2, 1);\n"},
        {TargetKind::MacOSSwift,
         "context.translateBy(x: 10, y: 20)\ncontext.rotate(by: 30 * CGFloat.pi/180)\ncontext.scaleBy(x: 2, y: 1)\n",
         "var turnedTransformation = AffineTransform()\nturnedTransformation.translate(x: 10, y: 20)\n"
         "turnedTransformation.rotate(byDegrees: 30)\nturnedTransformation.scale(x: 2, y: 1)\n"},
        {TargetKind::IOSSwift,
         "context.translateBy(x: 10, y: 20)\ncontext.rotate(by: 30 * CGFloat.pi/180)\ncontext.scaleBy(x: 2, y: 1)\n",
         "var turnedTransformation = CGAffineTransform.identity\n"
         "turnedTransformation = turnedTransformation.translatedBy(x: 10, y: 20)\n"
         "turnedTransformation = turnedTransformation.rotated(by: 30 * CGFloat.pi/180)\n"
         "turnedTransformation = turnedTransformation.scaledBy(x: 2, y: 1)\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(targetKindName(c.kind));
        auto code = target(c.kind, {g});
        auto& visitor = rectangularVisitor(*code, *g);
        EXPECT_TEXT(visitor.beginTransformOfGraphic(g, *code),
                    saveLineOf(*code) + QString::fromLatin1(c.context) + QStringLiteral("\n"));
        EXPECT_TRUE(code->needsCGContext());
        // Writing the context steps has already made the first target ask for the context, and the
        // request stays with it. A second target is needed to show that the transform object alone
        // does not ask.
        auto fresh = target(c.kind, {g});
        EXPECT_TEXT(rectangularVisitor(*fresh, *g).declareAffineTransformForGraphic(g, *fresh), c.object);
        // The object needs no context.
        EXPECT_FALSE(fresh->needsCGContext());
    }
}

TEST_F(TargetRectangularGraphic, WhenTheTranslationAndScaleStepsApply)
{
    struct Case {
        const char* what;
        std::function<std::shared_ptr<DLGraphic>(TargetRectangularGraphic&)> make;
        bool translate;
        bool scale;
    };
    // The cases separate the steps from the plain values. A rectangle at 0, 0 gets a translation
    // once a frame surrounds it. A scale of 1.0005 is close enough to 1 to count as none. A scale
    // of 1 that is bound to a variable still gets its step, because the variable can hold another
    // value when the generated code runs.
    const std::vector<Case> cases = {
        {"in a resizing frame at the origin",
         [](TargetRectangularGraphic& t) {
             addFrameAt(t.theCanvas(), QStringLiteral("box"), -10, -10, 100, 100);
             return addRect(t.theCanvas(), QStringLiteral("inside"), 0, 0);
         },
         true, false},
        {"scaled by 1.0005",
         [](TargetRectangularGraphic& t) {
             auto g = addRect(t.theCanvas(), QStringLiteral("almost"), 0, 0);
             g->setScaleX(1.0005);
             return g;
         },
         false, false},
        {"scale bound at 1",
         [](TargetRectangularGraphic& t) {
             t.theLibrary()->addVariableWithName(QStringLiteral("zoom"), DLVariable::KindNumber);
             auto g = addRect(t.theCanvas(), QStringLiteral("zoomed"), 0, 0);
             bind(g, QStringLiteral("displayScaleX"), QStringLiteral("zoom"));
             return g;
         },
         false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The frame of the first case would also surround the later rectangles at 0, 0, which have
        // to come out without a translation, so it must be gone before make runs.
        startOver();
        auto g = c.make(*this);
        for (TargetKind kind : kEveryTarget) {
            SCOPED_TRACE(targetKindName(kind));
            auto code = target(kind, {g});
            const QString begin = rectangularVisitor(*code, *g).beginTransformOfGraphic(g, *code);
            const QString object = rectangularVisitor(*code, *g).declareAffineTransformForGraphic(g, *code);
            // The first letter is left out because Objective-C writes CGContextTranslateCTM and
            // Swift translateBy, and contains is case-sensitive. The names of the graphics and the
            // variable must not hold either fragment, or a name would pass for a step.
            EXPECT_EQ(begin.contains(QStringLiteral("ranslate")), c.translate) << begin.toStdString();
            EXPECT_EQ(begin.contains(QStringLiteral("cale")), c.scale) << begin.toStdString();
            EXPECT_EQ(object.contains(QStringLiteral("ranslate")), c.translate) << object.toStdString();
            EXPECT_EQ(object.contains(QStringLiteral("cale")), c.scale) << object.toStdString();
        }
    }
}

TEST_F(TargetRectangularGraphic, SimpleTransparencyGetsOpacityWithoutALayer)
{
    auto g = addShape<DLRectangle>(QStringLiteral("faded"), 0, 0, 20, 10);
    g->setAlpha(0.5);
    // Guards the premise: if the rectangle stopped counting as simple, the texts below would
    // differ for that reason and not because of the visitors.
    ASSERT_TRUE(g->hasSimpleTransparencyOrBlending());
    const struct {
        TargetKind kind;
        const char* alpha;
    } cases[] = {
        {TargetKind::MacOSObjectiveC, "CGContextSetAlpha(context, 0.5);\n"},
        {TargetKind::IOSObjectiveC, "CGContextSetAlpha(context, 0.5);\n"},
        {TargetKind::MacOSSwift, "context.setAlpha(0.5)\n"},
        {TargetKind::IOSSwift, "context.setAlpha(0.5)\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(targetKindName(c.kind));
        auto code = target(c.kind, {g});
        auto& visitor = rectangularVisitor(*code, *g);
        EXPECT_TEXT(visitor.beginTransparencyLayerOfGraphic(g, *code),
                    saveLineOf(*code) + QString::fromLatin1(c.alpha) + QStringLiteral("\n"));
        // No layer was begun, so the end must not close one. Restoring the saved state is enough
        // to bring the old alpha back.
        EXPECT_TEXT(visitor.endTransparencyLayerOfGraphic(g, *code), QStringLiteral("\n") + restoreLineOf(*code));
        EXPECT_TRUE(code->needsCGContext());
    }
}

TEST_F(TargetRectangularGraphic, ALayerWhereBlendingIsNotSimple)
{
    // A plain rectangular graphic never blends simply.
    auto g = addRect(canvas, QStringLiteral("mixed"), 0, 0);
    g->setBlendMode(25);
    const struct {
        TargetKind kind;
        const char* begin;
        const char* end;
    } cases[] = {
        {TargetKind::MacOSObjectiveC,
         "CGContextSetBlendMode(context, kCGBlendModeXOR);\nCGContextBeginTransparencyLayer(context, NULL);\n",
         "CGContextEndTransparencyLayer(context);\n"},
        {TargetKind::IOSObjectiveC,
         "CGContextSetBlendMode(context, kCGBlendModeXOR);\nCGContextBeginTransparencyLayer(context, NULL);\n",
         "CGContextEndTransparencyLayer(context);\n"},
        {TargetKind::MacOSSwift, "context.setBlendMode(.xor)\ncontext.beginTransparencyLayer(auxiliaryInfo: nil)\n",
         "context.endTransparencyLayer()\n"},
        {TargetKind::IOSSwift, "context.setBlendMode(.xor)\ncontext.beginTransparencyLayer(auxiliaryInfo: nil)\n",
         "context.endTransparencyLayer()\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(targetKindName(c.kind));
        auto code = target(c.kind, {g});
        auto& visitor = rectangularVisitor(*code, *g);
        // The blend mode stands before the beginning of the layer because it governs how the
        // finished layer is combined with what lies beneath; inside a layer Quartz starts again
        // with the normal mode.
        EXPECT_TEXT(visitor.beginTransparencyLayerOfGraphic(g, *code),
                    saveLineOf(*code) + QString::fromLatin1(c.begin) + QStringLiteral("\n"));
        // The end mirrors the beginning: the layer is closed first and the state restored after
        // it, so that the two pairs stay nested.
        EXPECT_TEXT(visitor.endTransparencyLayerOfGraphic(g, *code),
                    QStringLiteral("\n") + QString::fromLatin1(c.end) + restoreLineOf(*code));
    }
}

TEST_F(TargetRectangularGraphic, OnlyMacOSObjectiveCAsksForTheContextWhenTheLayerWritesNothing)
{
    // Opaque and normal, yet asked for its layer: macOS Objective-C asks for
    // the context regardless; macOS Swift only per statement; iOS saves
    // through the context, which asks for it.
    auto g = addShape<DLRectangle>(QStringLiteral("opaque"), 0, 0, 20, 10);
    const struct {
        TargetKind kind;
        bool context;
    } cases[] = {{TargetKind::MacOSObjectiveC, true},
                 {TargetKind::IOSObjectiveC, true},
                 {TargetKind::MacOSSwift, false},
                 {TargetKind::IOSSwift, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(targetKindName(c.kind));
        auto code = target(c.kind, {g});
        // Only the side effect counts, so the returned text is dropped. The target is new in each
        // round, because a request left by another kind would hide the false expected for macOS
        // Swift.
        rectangularVisitor(*code, *g).beginTransparencyLayerOfGraphic(g, *code);
        EXPECT_EQ(code->needsCGContext(), c.context);
    }
}

TEST_F(TargetRectangularGraphic, BlendModeNames)
{
    auto g = addRect(canvas, QStringLiteral("blended"), 0, 0);
    // The sample mixes names of one word with names of several. The Swift member starts in lower
    // case and keeps the later capitals, as in .plusDarker, while XOR goes to lower case as a
    // whole.
    const struct {
        qint32 mode;
        const char* objectiveC;
        const char* swift;
    } cases[] = {
        {0, "kCGBlendModeNormal", ".normal"},
        {6, "kCGBlendModeColorDodge", ".colorDodge"},
        {21, "kCGBlendModeDestinationOver", ".destinationOver"},
        {25, "kCGBlendModeXOR", ".xor"},
        {26, "kCGBlendModePlusDarker", ".plusDarker"},
        {27, "kCGBlendModePlusLighter", ".plusLighter"},
    };
    for (const auto& c : cases) {
        g->setBlendMode(c.mode);
        for (TargetKind kind : kEveryTarget) {
            SCOPED_TRACE(std::string(targetKindName(kind)) + " " + std::to_string(c.mode));
            auto code = target(kind, {g});
            const bool swift = kind == TargetKind::MacOSSwift || kind == TargetKind::IOSSwift;
            EXPECT_TEXT(rectangularVisitor(*code, *g).usageExpressionForBlendModeOfGraphic(g, *code),
                        swift ? c.swift : c.objectiveC);
        }
    }
}

TEST_F(TargetRectangularGraphic, SwiftDeclaresTheRectangleWithoutAType)
{
    auto g = addRect(canvas, QStringLiteral("box"), 10, 20);
    // The helper gave the rectangle the size 20 by 10, which is where the last two numbers come
    // from. Objective-C has to name the type in front of the variable. Swift infers it from the
    // initializer, so a text starting with let boxRect: NSRect would fail here.
    const struct {
        TargetKind kind;
        const char* declaration;
    } cases[] = {
        {TargetKind::MacOSObjectiveC, "NSRect boxRect = NSMakeRect(10, 20, 20, 10);"},
        {TargetKind::IOSObjectiveC, "CGRect boxRect = CGRectMake(10, 20, 20, 10);"},
        {TargetKind::MacOSSwift, "let boxRect = NSRect(x: 10, y: 20, width: 20, height: 10)"},
        {TargetKind::IOSSwift, "let boxRect = CGRect(x: 10, y: 20, width: 20, height: 10)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(targetKindName(c.kind));
        auto code = target(c.kind, {g});
        EXPECT_TEXT(rectangularVisitor(*code, *g).rectDeclarationOfGraphic(g, *code), c.declaration);
    }
}
