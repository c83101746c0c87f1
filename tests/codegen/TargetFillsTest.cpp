// The gradient and image fills of the four drawing-API targets: the
// two-point and radial calls, the angle gradient (a call on macOS; worked
// out now, axis-aligned or rotated on iOS), and the image patterns fixed to
// the shape or to the background.

#include "TargetVisitorsTestSupport.h"

#include "model/library/DLGradient.h"
#include "model/library/DLImage.h"
#include "model/library/DLShadow.h"

#include <gtest/gtest.h>

namespace {

// Boxes sit at 10, 20 and measure 100 by 50, so the edges are x 10 and 110, y 20 and 70, and the
// middle is y 45; the numbers in the expected texts come from these. While the geometry is fixed,
// coordinates are written as numbers; once bindWidth ties the width to a variable, they become
// expressions on boxRect.
class TargetFills : public TargetVisitorTest {
protected:
    // A box with a linear gradient at the angle.
    std::shared_ptr<DLRectangle> gradientBox(double angle)
    {
        auto box = addShape<DLRectangle>(QStringLiteral("box"), 10, 20, 100, 50);
        box->setFill(library->addGradientWithName(QStringLiteral("shine"), rgbColor(QStringLiteral("a"), 1, 0, 0),
                                                  rgbColor(QStringLiteral("b"), 0, 0, 1)));
        box->setFillGradientType(0);
        box->setFillGradientAngle(angle);
        return box;
    }
    // Pattern type 1 goes with the tests of images fixed to the shape, 2 with those fixed to the
    // background. The generated texts read the tile's size from tile.size when the drawing runs.
    std::shared_ptr<DLRectangle> imageBox(qint64 patternType, double offsetX, double offsetY)
    {
        auto box = addShape<DLRectangle>(QStringLiteral("box"), 10, 20, 100, 50);
        box->setFill(library->addImageWithName(QStringLiteral("tile")));
        box->setFillPatternType(patternType);
        box->setDisplayFillPatternOffsetX(offsetX);
        box->setDisplayFillPatternOffsetY(offsetY);
        return box;
    }
    // Binds the box's width so that its geometry is known only in code.
    void bindWidth(const std::shared_ptr<DLGraphic>& box)
    {
        library->addVariableWithName(QStringLiteral("wide"), DLVariable::KindNumber);
        bind(box, QStringLiteral("displayWidth"), QStringLiteral("wide"));
    }
};

} // namespace

// NSGradient's point-to-point drawing is not confined to a path, so the macOS texts clip to
// boxPath first, and the save and restore keep that clip from reaching later statements. With an
// outer shadow the pair is left out of this text. The iOS texts hold the draw call alone.
TEST_F(TargetFills, TwoPointAndRadialCalls)
{
    const struct {
        TargetKind kind;
        bool outerShadow;
        bool radial;
        const char* text;
    } cases[] = {
        {TargetKind::MacOSObjectiveC, false, false,
         "[NSGraphicsContext saveGraphicsState];\n[boxPath addClip];\n[shine drawFromPoint: S\n    toPoint: E\n"
         "    options: NSGradientDrawsBeforeStartingLocation | NSGradientDrawsAfterEndingLocation];\n"
         "[NSGraphicsContext restoreGraphicsState];\n"},
        {TargetKind::MacOSObjectiveC, true, false,
         "[boxPath addClip];\n[shine drawFromPoint: S\n    toPoint: E\n"
         "    options: NSGradientDrawsBeforeStartingLocation | NSGradientDrawsAfterEndingLocation];\n"},
        {TargetKind::MacOSSwift, true, true,
         "boxPath.addClip()\nshine.draw(fromCenter: S, radius: 1,\n    toCenter: E, radius: 2,\n"
         "    options: [.drawsBeforeStartingLocation, .drawsAfterEndingLocation])\n"},
        {TargetKind::IOSObjectiveC, false, false,
         "CGContextDrawLinearGradient(context, shine,\n    S,\n    E,\n"
         "    kCGGradientDrawsBeforeStartLocation | kCGGradientDrawsAfterEndLocation);\n"},
        {TargetKind::IOSObjectiveC, false, true,
         "CGContextDrawRadialGradient(context, shine,\n    S, 1,\n    E, 2,\n"
         "    kCGGradientDrawsBeforeStartLocation | kCGGradientDrawsAfterEndLocation);\n"},
        {TargetKind::IOSSwift, false, false,
         "context.drawLinearGradient(shine,\n    start: S,\n    end: E,\n"
         "    options: [.drawsBeforeStartLocation, .drawsAfterEndLocation])\n"},
        {TargetKind::IOSSwift, false, true,
         "context.drawRadialGradient(shine,\n    startCenter: S, startRadius: 1,\n    endCenter: E, endRadius: 2,\n"
         "    options: [.drawsBeforeStartLocation, .drawsAfterEndLocation])\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << targetKindName(c.kind) << (c.radial ? " radial" : " two-point")
                                        << (c.outerShadow ? " shadowed" : ""));
        startOver();
        auto box = gradientBox(0);
        if (c.outerShadow)
            box->setFillOuterShadow(library->addShadowWithName(QStringLiteral("drop"), rgbColor(QStringLiteral("k"), 0, 0, 0), 1, 1, 1, 1));
        auto code = target(c.kind, {box});
        auto& visitor = pathVisitorOf(*code, *box);
        // The points and radii are handed in as ready expressions, and S and E show that the
        // visitor copies them into place unchanged. What it adds is the call, its options and, on
        // macOS, the clip.
        const QString S = QStringLiteral("S");
        const QString E = QStringLiteral("E");
        const QString text = c.radial
            ? visitor.drawingCodeForRadialGradientStartCenter(S, QStringLiteral("1"), E, QStringLiteral("2"),
                                                              QStringLiteral("shine"), box, *code)
            : visitor.drawingCodeForTwoPointGradientStartCenter(S, E, QStringLiteral("shine"), box, *code);
        EXPECT_TEXT(text, c.text);
    }
}

// Drawing in a Bezier path confines the gradient by itself, so no clip or computed points are
// needed. The angle changes sign on a flipped canvas, 30 becoming -30, because turning the y axis
// over reverses the sense of rotation.
TEST_F(TargetFills, MacOSAngleGradientIsOneCallWithTheFlipAwareAngle)
{
    const struct {
        TargetKind kind;
        bool flipped;
        const char* text;
    } cases[] = {
        {TargetKind::MacOSObjectiveC, false, "[shine drawInBezierPath: boxPath angle: 30];\n"},
        {TargetKind::MacOSObjectiveC, true, "[shine drawInBezierPath: boxPath angle: -30];\n"},
        {TargetKind::MacOSSwift, false, "shine.draw(in: boxPath, angle: 30)\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << targetKindName(c.kind) << (c.flipped ? " flipped" : ""));
        startOver();
        canvas->setIsFlipped(c.flipped);
        auto box = gradientBox(30);
        auto code = target(c.kind, {box});
        EXPECT_TEXT(pathVisitorOf(*code, *box).drawingCodeForAngleGradientOfGraphic(box, *code), c.text);
    }
}

// At angle 0 the line runs level through the middle: from the left edge x 10 to the right edge 10
// + 100 = 110, at y 20 + 50 / 2 = 45. Its ends lie on the box's edges, so no options are needed to
// extend the colours beyond them.
TEST_F(TargetFills, AStaticIOSAngleGradientIsOneLineWithComputedPoints)
{
    const struct {
        TargetKind kind;
        const char* text;
    } cases[] = {
        {TargetKind::IOSObjectiveC,
         "CGContextDrawLinearGradient(context, shine, CGPointMake(10, 45), CGPointMake(110, 45), kNilOptions);\n"},
        {TargetKind::IOSSwift,
         "context.drawLinearGradient(shine, start: CGPoint(x: 10, y: 45), end: CGPoint(x: 110, y: 45), options: [])\n"},
    };
    auto box = gradientBox(0);
    for (const auto& c : cases) {
        SCOPED_TRACE(targetKindName(c.kind));
        auto code = target(c.kind, {box});
        EXPECT_TEXT(pathVisitorOf(*code, *box).drawingCodeForAngleGradientOfGraphic(box, *code), c.text);
        // The points stand inside the call as numbers, so no local variable is registered.
        EXPECT_TRUE(code->registeredIdentifiers().isEmpty());
        EXPECT_TRUE(code->needsCGContext());
    }
}

// Multiples of 90 need no rotation, just the right pair of edge midpoints: 0 runs from the left
// edge to the right, 180 the other way. A flip acts like negating the angle, so 90 becomes -90 and
// its ends swap, whereas a flipped 360 still acts as 0, a full turn being no turn.
TEST_F(TargetFills, ADynamicIOSAngleGradientRunsAlongTheFlipAwareAxis)
{
    const struct {
        double angle;
        bool flipped;
        const char* start;
        const char* end;
    } cases[] = {
        {90, false, "CGPointMake(CGRectGetMidX(boxRect), CGRectGetMinY(boxRect))",
         "CGPointMake(CGRectGetMidX(boxRect), CGRectGetMaxY(boxRect))"},
        {90, true, "CGPointMake(CGRectGetMidX(boxRect), CGRectGetMaxY(boxRect))",
         "CGPointMake(CGRectGetMidX(boxRect), CGRectGetMinY(boxRect))"},
        {0, false, "CGPointMake(CGRectGetMinX(boxRect), CGRectGetMidY(boxRect))",
         "CGPointMake(CGRectGetMaxX(boxRect), CGRectGetMidY(boxRect))"},
        {180, false, "CGPointMake(CGRectGetMaxX(boxRect), CGRectGetMidY(boxRect))",
         "CGPointMake(CGRectGetMinX(boxRect), CGRectGetMidY(boxRect))"},
        {360, true, "CGPointMake(CGRectGetMinX(boxRect), CGRectGetMidY(boxRect))",
         "CGPointMake(CGRectGetMaxX(boxRect), CGRectGetMidY(boxRect))"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.angle << (c.flipped ? " flipped" : ""));
        startOver();
        canvas->setIsFlipped(c.flipped);
        auto box = gradientBox(c.angle);
        bindWidth(box);
        auto code = target(TargetKind::IOSObjectiveC, {box});
        const QString text = pathVisitorOf(*code, *box).drawingCodeForAngleGradientOfGraphic(box, *code);
        EXPECT_TEXT(text, QStringLiteral("CGContextDrawLinearGradient(context, shine,\n    %1,\n    %2,\n    kNilOptions);\n")
                              .arg(QLatin1String(c.start), QLatin1String(c.end)));
        // The bound width rules out fixed numbers and brings out the expressions on boxRect, so
        // the visitor must record that the rectangle was requested.
        EXPECT_TRUE(code->didGraphicRequestRect(*box));
    }
}

// For an angle between the axes the line is worked out on a turned copy: rotate the path back by
// 45 degrees, take its bounds, lay a level line through their middle, and map both ends through
// the inverse transform. The line then has the gradient's direction and spans the whole shape: a
// 100 by 50 box has turned bounds (100 + 50) times 0.707, about 106, wide. The copy is needed
// because boxPath itself must stay unturned.
TEST_F(TargetFills, ARotatedIOSAngleGradientTurnsACopyOfThePath)
{
    const struct {
        TargetKind kind;
        qint64 memoryManagement;
        const char* text;
    } cases[] = {
        {TargetKind::IOSObjectiveC, 1,
         "UIBezierPath* boxRotatedPath = [boxPath copy];\n"
         "CGAffineTransform boxTransform = CGAffineTransformMakeRotation(45*(-M_PI/180));\n"
         "[boxRotatedPath applyTransform: boxTransform];\nCGRect boxBounds = CGPathGetPathBoundingBox(boxRotatedPath.CGPath);\n"
         "boxTransform = CGAffineTransformInvert(boxTransform);\n"
         "CGContextDrawLinearGradient(context, shine,\n"
         "    CGPointApplyAffineTransform(CGPointMake(CGRectGetMinX(boxBounds), CGRectGetMidY(boxBounds)), boxTransform),\n"
         "    CGPointApplyAffineTransform(CGPointMake(CGRectGetMaxX(boxBounds), CGRectGetMidY(boxBounds)), boxTransform),\n"
         "    kNilOptions);\n"},
        {TargetKind::IOSSwift, 0,
         "let boxRotatedPath = UIBezierPath()\nboxRotatedPath.append(boxPath)\n"
         "var boxTransform = CGAffineTransform(rotationAngle: 45 * -CGFloat.pi/180)\nboxRotatedPath.apply(boxTransform)\n"
         "let boxBounds = boxRotatedPath.cgPath.boundingBoxOfPath\nboxTransform = boxTransform.inverted()\n"
         "context.drawLinearGradient(shine,\n"
         "    start: CGPoint(x: boxBounds.minX, y: boxBounds.midY).applying(boxTransform),\n"
         "    end: CGPoint(x: boxBounds.maxX, y: boxBounds.midY).applying(boxTransform),\n"
         "    options: [])\n"},
    };
    auto box = gradientBox(45);
    bindWidth(box);
    for (const auto& c : cases) {
        SCOPED_TRACE(targetKindName(c.kind));
        TargetSettings settings;
        settings.memoryManagement = c.memoryManagement;
        auto code = target(c.kind, {box}, settings);
        const QString text = pathVisitorOf(*code, *box).drawingCodeForAngleGradientOfGraphic(box, *code);
        // The bounds expression is the target's; the rest is fixed.
        QString expected = QString::fromUtf8(c.text);
        const QString bounds = code->boundsFromExpression(QStringLiteral("boxRotatedPath"));
        expected.replace(c.kind == TargetKind::IOSSwift ? QStringLiteral("boxRotatedPath.cgPath.boundingBoxOfPath")
                                                        : QStringLiteral("CGPathGetPathBoundingBox(boxRotatedPath.CGPath)"),
                         bounds);
        EXPECT_TEXT(text, expected);
    }
    // The copy message hands the caller an owned object, so with settings 0 and 2 the text must
    // end with a release. With 1 it stops after the gradient call.
    for (qint64 memoryManagement : {0, 1, 2}) {
        SCOPED_TRACE(memoryManagement);
        TargetSettings settings;
        settings.memoryManagement = memoryManagement;
        auto code = target(TargetKind::IOSObjectiveC, {box}, settings);
        const QString text = pathVisitorOf(*code, *box).drawingCodeForAngleGradientOfGraphic(box, *code);
        EXPECT_EQ(text.endsWith(QStringLiteral("kNilOptions);\n[boxRotatedPath release];\n")), memoryManagement != 1)
            << text.toStdString();
    }
}

// On a flipped canvas the text scales y by -1 and writes the origin negated to match. With the box
// at y 20 and an offset of 2, y is -20 - 2 = -22, which the scale brings back to 22, the same
// number as unflipped. An offset of -2 therefore appears as + 2. The x term is untouched by the
// flip, zero offsets leave no term, and a negative x offset is written as a subtraction.
TEST_F(TargetFills, ImageFixedToShapeTileOrigin)
{
    const struct {
        double offsetX;
        double offsetY;
        bool flipped;
        bool dynamic;
        const char* origin; // x and y of the tile rectangle
    } cases[] = {
        {0, 0, false, true, "CGRectGetMinX(boxRect), CGRectGetMinY(boxRect)"},
        {0, 0, true, true, "CGRectGetMinX(boxRect), -CGRectGetMinY(boxRect)"},
        {-3, 2, false, true, "CGRectGetMinX(boxRect) - 3, CGRectGetMinY(boxRect) + 2"},
        {3, -2, true, true, "CGRectGetMinX(boxRect) + 3, -CGRectGetMinY(boxRect) + 2"},
        {3, 2, true, true, "CGRectGetMinX(boxRect) + 3, -CGRectGetMinY(boxRect) - 2"},
        {3, 2, false, false, "13, 22"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.offsetX << ", " << c.offsetY << (c.flipped ? " flipped" : "")
                                        << (c.dynamic ? " dynamic" : ""));
        startOver();
        canvas->setIsFlipped(c.flipped);
        auto box = imageBox(1, c.offsetX, c.offsetY);
        // Binding the width alone is enough to turn the x and y of the origin into expressions
        // too; the unbound row folds them to 10 + 3 = 13 and 20 + 2 = 22.
        if (c.dynamic)
            bindWidth(box);
        auto code = target(TargetKind::IOSObjectiveC, {box});
        const QString text = pathVisitorOf(*code, *box).drawingCodeForImageFillOfGraphicFixedToShape(box, *code);
        EXPECT_TRUE(text.contains(QStringLiteral("CGContextDrawTiledImage(context, CGRectMake(%1, tile.size.width, "
                                                 "tile.size.height), tile.CGImage);\n")
                                      .arg(QLatin1String(c.origin))))
            << text.toStdString();
        // The scale belongs to flipped canvases alone; without it the negated y would place the
        // tiles on the wrong side of the axis.
        EXPECT_EQ(text.contains(QStringLiteral("CGContextScaleCTM(context, 1, -1);\n")), c.flipped);
    }
}

// Tiling covers the whole clip area, so the path is made the clip first and the save and restore
// confine it. NSImage has no CGImage property, so macOS asks for one against the current context,
// a method call at Swift 30 and a property at 40. With an outer shadow the macOS Objective-C text
// wraps clip and tiles in a transparency layer, whereas the iOS Swift text has none.
TEST_F(TargetFills, ImageFixedToShapeStatements)
{
    const struct {
        TargetKind kind;
        qint64 swiftVersion;
        bool outerShadow;
        const char* text;
    } cases[] = {
        {TargetKind::MacOSObjectiveC, 40, false,
         "[NSGraphicsContext saveGraphicsState];\n[boxPath addClip];\nCGContextDrawTiledImage(context,\n"
         "    NSMakeRect(10, 20, tile.size.width, tile.size.height),\n"
         "    [tile CGImageForProposedRect: NULL context: NSGraphicsContext.currentContext hints: nil]);\n"
         "[NSGraphicsContext restoreGraphicsState];\n"},
        {TargetKind::MacOSObjectiveC, 40, true,
         "[NSGraphicsContext saveGraphicsState];\nCGContextBeginTransparencyLayer(context, NULL);\n[boxPath addClip];\n"
         "CGContextDrawTiledImage(context,\n    NSMakeRect(10, 20, tile.size.width, tile.size.height),\n"
         "    [tile CGImageForProposedRect: NULL context: NSGraphicsContext.currentContext hints: nil]);\n"
         "CGContextEndTransparencyLayer(context);\n[NSGraphicsContext restoreGraphicsState];\n"},
        {TargetKind::MacOSSwift, 30, false,
         "NSGraphicsContext.saveGraphicsState()\nboxPath.addClip()\ncontext.draw(\n"
         "    tile.cgImage(forProposedRect: nil, context: NSGraphicsContext.current()!, hints: nil)!,\n"
         "    in: NSRect(x: 10, y: 20, width: tile.size.width, height: tile.size.height),\n    byTiling: true)\n"
         "NSGraphicsContext.restoreGraphicsState()\n"},
        {TargetKind::MacOSSwift, 40, false,
         "NSGraphicsContext.saveGraphicsState()\nboxPath.addClip()\ncontext.draw(\n"
         "    tile.cgImage(forProposedRect: nil, context: NSGraphicsContext.current!, hints: nil)!,\n"
         "    in: NSRect(x: 10, y: 20, width: tile.size.width, height: tile.size.height),\n    byTiling: true)\n"
         "NSGraphicsContext.restoreGraphicsState()\n"},
        {TargetKind::IOSSwift, 40, true,
         "context.saveGState()\nboxPath.addClip()\n"
         "context.draw(tile.cgImage!, in: CGRect(x: 10, y: 20, width: tile.size.width, height: tile.size.height), "
         "byTiling: true)\ncontext.restoreGState()\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << targetKindName(c.kind) << " Swift " << c.swiftVersion
                                        << (c.outerShadow ? " shadowed" : ""));
        startOver();
        auto box = imageBox(1, 0, 0);
        if (c.outerShadow)
            box->setFillOuterShadow(library->addShadowWithName(QStringLiteral("drop"), rgbColor(QStringLiteral("k"), 0, 0, 0), 1, 1, 1, 1));
        TargetSettings settings;
        settings.swiftVersion = c.swiftVersion;
        auto code = target(c.kind, {box}, settings);
        EXPECT_TEXT(pathVisitorOf(*code, *box).drawingCodeForImageFillOfGraphicFixedToShape(box, *code), c.text);
        EXPECT_TRUE(code->needsCGContext());
    }
}

// Quartz anchors a pattern to the context's base space and not to the current transform, so the
// phase carries the drawing's own shift: userSpaceOffset on iOS, the affineTransform translation
// on macOS. The sign of y depends on both platform and flip. For an offset of 4 it is -4 on iOS
// and + 4 on macOS, and a flip turns each around. The macOS texts drop zero terms; the iOS Swift
// one writes them.
TEST_F(TargetFills, ImageFixedToBackgroundPhase)
{
    const struct {
        TargetKind kind;
        bool flipped;
        double offsetX;
        double offsetY;
        const char* phaseLine;
        bool userSpaceOffset;
        bool affineTransform;
    } cases[] = {
        {TargetKind::IOSObjectiveC, false, 3, 4,
         "CGContextSetPatternPhase(context, CGSizeMake(3 + userSpaceOffset.x, -4 + userSpaceOffset.y));", true, false},
        {TargetKind::IOSObjectiveC, true, 3, 4, "CGContextSetPatternPhase(context, CGSizeMake(3, 4));", false, false},
        {TargetKind::IOSSwift, false, 0, 0,
         "context.setPatternPhase(CGSize(width: 0 + userSpaceOffset.x, height: 0 + userSpaceOffset.y))", true, false},
        {TargetKind::MacOSObjectiveC, false, -3, 4,
         "CGContextSetPatternPhase(context, NSMakeSize(affineTransform.tx - 3, affineTransform.ty + 4));", false, true},
        {TargetKind::MacOSObjectiveC, true, 0, 4,
         "CGContextSetPatternPhase(context, NSMakeSize(affineTransform.tx, affineTransform.ty - 4));", false, true},
        {TargetKind::MacOSSwift, false, 0, 0,
         "context.setPatternPhase(NSSize(width: affineTransform.tx, height: affineTransform.ty))", false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << targetKindName(c.kind) << (c.flipped ? " flipped" : ""));
        startOver();
        canvas->setIsFlipped(c.flipped);
        auto box = imageBox(2, c.offsetX, c.offsetY);
        auto code = target(c.kind, {box});
        const QString text = pathVisitorOf(*code, *box).drawingCodeForImageFillOfGraphicFixedToBackground(box, *code);
        const QStringList lines = text.split(QLatin1Char('\n'));
        // Five statements each end in a newline, so the split gives five lines and an empty sixth.
        // Save, phase and restore are checked here; the pattern colour and the fill, at indices 2
        // and 3, have their own test.
        ASSERT_EQ(lines.size(), 6) << text.toStdString();
        EXPECT_TEXT(lines[0], code->saveGraphicsState());
        EXPECT_TEXT(lines[1], c.phaseLine);
        EXPECT_TEXT(lines[4], code->restoreGraphicsState());
        // The flags record which helper value the text relies on, so they must be raised exactly
        // when the phase line uses it. A flipped iOS canvas takes the offsets alone and needs
        // neither.
        EXPECT_EQ(code->needsUserSpaceOffset(), c.userSpaceOffset);
        EXPECT_EQ(code->needsCGAffineTransform(), c.affineTransform);
        // The pattern colour names the image, so the image must be on record for declaration in
        // the drawing.
        EXPECT_TRUE(code->imageDeclarationRequests().contains(dynamic_cast<const DLImage*>(box->fill().get())));
    }
}

// The image becomes a pattern colour, which is set as the fill colour before the path is filled,
// so the path itself limits the tiles and no clip is needed. The colour class follows the
// platform, the form of the call follows the language.
TEST_F(TargetFills, ImageFixedToBackgroundPatternAndFill)
{
    const struct {
        TargetKind kind;
        const char* lines;
    } cases[] = {
        {TargetKind::MacOSObjectiveC, "[[NSColor colorWithPatternImage: tile] setFill];\n[boxPath fill];\n"},
        {TargetKind::IOSObjectiveC, "[[UIColor colorWithPatternImage: tile] setFill];\n[boxPath fill];\n"},
        {TargetKind::MacOSSwift, "NSColor(patternImage: tile).setFill()\nboxPath.fill()\n"},
        {TargetKind::IOSSwift, "UIColor(patternImage: tile).setFill()\nboxPath.fill()\n"},
    };
    auto box = imageBox(2, 0, 0);
    for (const auto& c : cases) {
        SCOPED_TRACE(targetKindName(c.kind));
        auto code = target(c.kind, {box});
        const QString text = pathVisitorOf(*code, *box).drawingCodeForImageFillOfGraphicFixedToBackground(box, *code);
        EXPECT_TRUE(text.contains(QLatin1String(c.lines))) << text.toStdString();
    }
}

TEST_F(TargetFills, ABackgroundPatternOfASharedImageNamesItAsTheImageVisitorDoes)
{
    auto box = imageBox(2, 0, 0);
    // A fill can be of several library types, a gradient in the other helper, so it is cast back
    // to the image before its usage is set.
    auto tile = std::dynamic_pointer_cast<DLImage>(box->fill());
    ASSERT_TRUE(tile);
    tile->setUsage(DLLibraryItem::UsageStyleClass);
    for (TargetKind kind : kEveryTarget) {
        SCOPED_TRACE(targetKindName(kind));
        auto code = target(kind, {box});
        auto* images = dynamic_cast<DLCodeProcedural_Image*>(code->codeGenClassOfObject(*tile));
        ASSERT_TRUE(images);
        // The style class's member, which the drawing method does not declare.
        const QString member = images->usageExpressionOfImage(tile, nullptr, *code);
        // Were the member equal to the plain identifier tile, the last check could not tell the
        // shared form from the local one.
        ASSERT_NE(member, tile->identifier());
        const QString text = pathVisitorOf(*code, *box).drawingCodeForImageFillOfGraphicFixedToBackground(box, *code);
        EXPECT_TRUE(text.contains(member)) << text.toStdString();
    }
}
