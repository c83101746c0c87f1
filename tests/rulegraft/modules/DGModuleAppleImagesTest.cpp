// Images: CGContext and UIKit: the image fill of a shape (fixed or
// resizable, drawn once or tiled, with or without a shadow), images by
// resource name, their size and Core Graphics image, drawing at a point,
// the files of image resources and the spelled image class and modes.
#include "AppleFrameworkRun.h"

#include "rulegraft/core/DGConversion.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

namespace {

using namespace appleframework;

// The two image modules with the general math and geometry they fold their
// points with, so the expectations are the image modules' own vocabulary.
ModuleRun imagesComposingRun(std::int64_t framework = DGConfiguration::FrameworkUIKit)
{
    // The math and geometry modules fold sums of points, so position (10, 20) plus offset (5, 5)
    // appears in the expected trees as Point(x: 15, y: 25).
    QStringList classes{QStringLiteral("DGModule_Code_Math"), QStringLiteral("DGModule_Geometry_Operations"),
                        QStringLiteral("DGModule_Geometry_Optimizations"), QStringLiteral("DGModule_Images_CGContext")};
    // The UIKit module turns a DrawImageAtPoint into a method call on the image. Without it, as in
    // the AppKit case at the end, that node stays in the composed tree.
    if (framework == DGConfiguration::FrameworkUIKit)
        classes << QStringLiteral("DGModule_Images_UIKit");
    // The language is fixed at Objective-C, yet the composed trees still hold both spellings as
    // Aged(legacy, modern) pairs, because none of the listed modules chooses between them.
    return ModuleRun::withModules(classes, {}, configuration(Language::ObjectiveC, framework));
}

// What the drawing-method and shape modules give the fill in a method of
// fixed size: the shape's rectangle variable "rect" and the original shadow
// setting.
DGModulePtr shapeStandIn()
{
    // Answers two requests that come from outside the image modules: the shape's rectangle becomes
    // the variable rect, and the shadow request hands back its original setting. Only runs with
    // every module are given it, so in the composing runs ShapePathBoundingRectangle stays visible
    // and can be searched for.
    return DGModuleTestFromRules(QStringLiteral("Test: Shape Rectangle"),
                                 "composing map:\n"
                                 "- ShapePathBoundingRectangle() -> T\"rect\"\n"
                                 "- AlternateApplyShadowForResizableMethod(original: $original) -> $original\n");
}

// Both parameters are pasted in as notation and not as plain strings. A named shadow therefore
// needs its own quotes, as in R"("shadow")", while the default stays the bare word null.
std::string fill(const char* options, const char* shadow = "null")
{
    return QStringLiteral(R"(ApplyImageFillWithShadow(image: "image", shadow: %1, options: %2, path: "path"))")
        .arg(QString::fromUtf8(shadow), QString::fromUtf8(options))
        .toStdString();
}

// Position plus offset gives the drawing point: 10 + 5 = 15 and 20 + 5 = 25.
const char* const kFixed = "ImageOptions(isTiled: false, isResizable: false, position: Point(x: 10, y: 20), offset: Point(x: 5, y: 5))";
// With a zero offset the tile starts at the position itself, so the -20 in the expected trees
// comes from the mirroring alone.
const char* const kFixedTiled = "ImageOptions(isTiled: true, isResizable: false, position: Point(x: 10, y: 20), offset: Point(x: 0, y: 0))";
// The offsets 5 and 6 differ so that swapped axes would show. The position is kept at (10, 20) to
// prove that it is not used.
const char* const kResizable = "ImageOptions(isTiled: false, isResizable: true, position: Point(x: 10, y: 20), offset: Point(x: 5, y: 6))";
const char* const kResizableTiled = "ImageOptions(isTiled: true, isResizable: true, position: Point(x: 10, y: 20), offset: Point(x: 5, y: 6))";

// A fill is wrapped in a saved state so that its clip ends with it. A shadow adds a layer, and
// tiling replaces the method call on the image with a call on the drawing context. The cases whose
// output equals their input show that a node lacking a needed child is left whole.
TEST(DGModuleAppleImages, FillsComposed)
{
    const char* drawAt =
        R"(CallMethodStatement(isAttached: Aged(legacy: true, modern: false), receiver: "image", name: "draw", argument: MethodArgument(name: Aged(legacy: "atPoint", modern: "at"), value: Point(x: 15, y: 25))))";
    const std::string plain = QStringLiteral(R"(NestedDrawingState(content: [ApplyPathClip(path: "path"), %1]))").arg(QString::fromUtf8(drawAt)).toStdString();
    // The clip moves inside the layer. Set outside it, the clip would also cut the shadow, which
    // has to fall beyond the path; within the layer the clipped image is finished first and then
    // casts its shadow as a whole.
    const std::string shadowed =
        QStringLiteral(R"(NestedDrawingState(content: [ApplyShadow(shadow: "shadow"), TransparencyLayer(rectangle: PathGetBounds(path: "path"), content: [ApplyPathClip(path: "path"), %1])]))")
            .arg(QString::fromUtf8(drawAt))
            .toStdString();
    // The tile: the context inverted, then one draw from (10, -20).
    const char* cgImage = R"(UnwrapOptional(value: AccessCaseSensitiveProperty(receiver: "image", uppercase: "CGImage", lowercase: "cgImage")))";
    // The image goes in twice because its place differs: the modern call takes it first, the
    // legacy call last, in the slot where the modern one has byTiling: true. One arg() call fills
    // both markers. After the scale by -1 the tile's y of 20 has to be written as -20 to stay at
    // the same place.
    const std::string tiled =
        QStringLiteral(R"(NestedDrawingState(content: [ApplyPathClip(path: "path"), [ApplyTransform(scale: Scale(horizontal: 1, vertical: -1)), [CallStructFunction(type: TypeDrawingContextStruct(), receiver: DrawingContext(), name: Aged(legacy: "drawTiledImage", modern: "draw"), arguments: [Aged(modern: Argument(value: %1)), Argument(name: "in", value: RectangleWithOriginAndSize(origin: Point(x: 10, y: -20), size: AccessProperty(receiver: "image", property: "size"))), Argument(name: "byTiling", value: Aged(legacy: %1, modern: true))]), EndStatement()]]]))")
            .arg(QString::fromUtf8(cgImage))
            .toStdString();
    // Named strings, because the cases below keep only the c_str() pointers into them.
    const std::string fixed = fill(kFixed), withShadow = fill(kFixed, R"("shadow")"), fixedTiled = fill(kFixedTiled);
    expectComposed(imagesComposingRun(), {
        {"fixed, no shadow: save, clip, draw at position plus offset, restore", fixed.c_str(), plain.c_str()},
        {"with a shadow: the shadow, then a layer over the path's bounds around clip and draw", withShadow.c_str(), shadowed.c_str()},
        {"tiled: inverted, tiled from the mirrored point", fixedTiled.c_str(), tiled.c_str()},
        // A statement lacking a child its entry names stays as it is.
        {"a fill without the shadow child", R"(ApplyImageFillWithShadow(image: "image", options: "o", path: "path"))",
         R"(ApplyImageFillWithShadow(image: "image", options: "o", path: "path"))"},
        {"options without offset", R"(ApplyImageFill(image: "image", options: ImageOptions(isTiled: false, position: "p")))",
         R"(ApplyImageFill(image: "image", options: ImageOptions(isTiled: false, position: "p")))"},
        {"resizable options without offset",
         R"(ApplyImageFill(image: "image", options: ImageOptions(isTiled: false, isResizable: true, position: "p")))",
         R"(ApplyImageFill(image: "image", options: ImageOptions(isTiled: false, isResizable: true, position: "p")))"},
        {"a fill without options", R"(ApplyImageFill(image: "image"))", R"(ApplyImageFill(image: "image"))"},
        // The scale is written for scale 1 too; the UTI and size are not read.
        {"a resource of a plain number scale", R"(ImageResource(identifier: "logo", scale: 1, extension: "png", UTI: "public.png", data: "bytes"))",
         R"(ImageFile(name: ["logo", "@", 1, "x.", "png"], data: "bytes"))"},
        {"a resource of the model's Integer scale", R"(ImageResource(identifier: "logo", scale: Integer(value: 3), extension: "jpg", size: "s", data: "bytes"))",
         R"(ImageFile(name: ["logo", "@", 3, "x.", "jpg"], data: "bytes"))"},
        {"a resource without data", R"(ImageResource(identifier: "logo", scale: 1, extension: "png"))",
         R"(ImageResource(identifier: "logo", scale: 1, extension: "png"))"},
        // Options with isResizable false or absent keep the model's position.
        {"isResizable absent", R"(ApplyImageFill(image: "image", options: ImageOptions(isTiled: false, position: Point(x: 1, y: 2), offset: Point(x: 0, y: 0))))",
         R"(CallMethodStatement(isAttached: Aged(legacy: true, modern: false), receiver: "image", name: "draw", argument: MethodArgument(name: Aged(legacy: "atPoint", modern: "at"), value: Point(x: 1, y: 2))))"},
    });
}

// Checked in two steps: the composed tree must hold the request for the shape's rectangle and no
// trace of the fixed position, then the printed code must compute the point from the rectangle at
// run time.
TEST(DGModuleAppleImages, ResizableFillsFollowTheShapeRectangle)
{
    // The model's position (10, 20) never reaches the output: the rectangle
    // variable's origin does, plus the offset, evaluated at run time.
    const ModuleRun composing = imagesComposingRun();
    for (const char* options : {kResizable, kResizableTiled}) {
        const DGTreeRef composed = composing.compose(ruleTree(QString::fromStdString(fill(options))));
        const std::string text = treeText(composed);
        // No rule of the composing run answers this request, so it is still there to be found.
        EXPECT_NE(text.find("ShapePathBoundingRectangle"), std::string::npos) << text;
        // A bare text search, which works because the offsets are 5 and 6. An offset containing
        // the digits 10 or 20 would make these two checks fail.
        EXPECT_EQ(text.find("10"), std::string::npos) << text;
        EXPECT_EQ(text.find("20"), std::string::npos) << text;
        // The options must be used up entirely. A leftover isResizable would mean that the fill
        // was not converted.
        EXPECT_EQ(text.find("isResizable"), std::string::npos) << text;
    }
    // From here every module runs, with the rectangle request answered by rect, so the printed
    // code can be compared in full.
    const ModuleRun objectiveC = ModuleRun::everyModule(configuration(Language::ObjectiveC), {shapeStandIn()});
    const ModuleRun swift = ModuleRun::everyModule(configuration(Language::Swift), {shapeStandIn()});
    EXPECT_EQ(objectiveC.print(ruleTree(QString::fromStdString(fill(kResizable)))).toStdString(),
              "CGContextSaveGState(context);\n[path addClip];\n"
              "[image drawAtPoint:CGPointMake(rect.origin.x + 5, rect.origin.y + 6)];\n"
              "CGContextRestoreGState(context);\n");
    // Swift spells the corner as minX and minY, Objective-C as origin.x and origin.y. They are the
    // same point as long as the width and height are not negative.
    EXPECT_EQ(swift.print(ruleTree(QString::fromStdString(fill(kResizable)))).toStdString(),
              "context.saveGState()\npath.addClip()\n"
              "image.draw(at: CGPoint(x: rect.minX + 5, y: rect.minY + 6))\n"
              "context.restoreGState()\n");
    // Tiled: x is the origin's x plus 5, y the negated sum of origin y and 6.
    EXPECT_EQ(objectiveC.print(ruleTree(QString::fromStdString(fill(kResizableTiled)))).toStdString(),
              "CGContextSaveGState(context);\n[path addClip];\nCGContextScaleCTM(context, 1, -1);\n"
              "CGContextDrawTiledImage(context, CGRectMake(rect.origin.x + 5, -(rect.origin.y + 6), image.size.width, image.size.height), image.CGImage);\n"
              "CGContextRestoreGState(context);\n");
}

TEST(DGModuleAppleImages, FillsPrinted)
{
    const std::string fixed = fill(kFixed), fixedTiled = fill(kFixedTiled), withShadow = fill(kFixed, R"("shadow")");
    // Each case gives the input, then the Objective-C text, then the Swift text. Statements end in
    // a line break and expressions such as image.size do not. The fill with a shadow is left to
    // the separate run below, which also loads the rules of shapeStandIn().
    expectPrintedInBoth({
        {"fixed, no shadow", fixed.c_str(),
         "CGContextSaveGState(context);\n[path addClip];\n[image drawAtPoint:CGPointMake(15, 25)];\nCGContextRestoreGState(context);\n",
         "context.saveGState()\npath.addClip()\nimage.draw(at: CGPoint(x: 15, y: 25))\ncontext.restoreGState()\n"},
        {"tiled: three values in Objective-C, cgImage, in: and byTiling: in Swift", fixedTiled.c_str(),
         "CGContextSaveGState(context);\n[path addClip];\nCGContextScaleCTM(context, 1, -1);\n"
         "CGContextDrawTiledImage(context, CGRectMake(10, -20, image.size.width, image.size.height), image.CGImage);\n"
         "CGContextRestoreGState(context);\n",
         "context.saveGState()\npath.addClip()\ncontext.scaleBy(x: 1, y: -1)\n"
         "context.draw(image.cgImage!, in: CGRect(origin: CGPoint(x: 10, y: -20), size: image.size), byTiling: true)\n"
         "context.restoreGState()\n"},
        {"an image by name", R"(MakeImage(name: String(content: "logo.png")))", R"([UIImage imageNamed:@"logo.png"])",
         R"(UIImage(named: "logo.png")!)"},
        {"drawn at a point", R"(DrawImageAtPoint(image: "image", point: "point"))", "[image drawAtPoint:point];\n", "image.draw(at: point)\n"},
        {"its size", R"(ImageSize(image: "image"))", "image.size", "image.size"},
        {"the class", "ImageClass()", "UIImage", "UIImage"},
        {"automatic rendering", "ImageRenderingModeAutomatic()", "UIImageRenderingModeAutomatic", ".automatic"},
        {"template rendering", "ImageRenderingModeTemplate()", "UIImageRenderingModeAlwaysTemplate", ".alwaysTemplate"},
        {"original rendering", "ImageRenderingModeOriginal()", "UIImageRenderingModeAlwaysOriginal", ".alwaysOriginal"},
        {"stretching", "ImageResizingModeStretch()", "UIImageResizingModeStretch", ".stretch"},
    });
    // With a shadow (the fixed method's original setting): save, shadow,
    // layer over the path's bounds, clip, draw, end layer, restore.
    const ModuleRun objectiveC = ModuleRun::everyModule(configuration(Language::ObjectiveC), {shapeStandIn()});
    // The endings come in reverse order of the beginnings: the layer is closed before the state is
    // restored. The shadow is set before the layer begins, so that it applies to the finished
    // layer and not to the drawing inside it.
    EXPECT_EQ(objectiveC.print(ruleTree(QString::fromStdString(withShadow))).toStdString(),
              "CGContextSaveGState(context);\n"
              "CGContextSetShadowWithColor(context, shadow.shadowOffset, shadow.shadowBlurRadius, ((UIColor *)shadow.shadowColor).CGColor);\n"
              "CGContextBeginTransparencyLayerWithRect(context, path.bounds, nil);\n{\n"
              "    [path addClip];\n    [image drawAtPoint:CGPointMake(15, 25)];\n}\n"
              "CGContextEndTransparencyLayer(context);\n"
              "CGContextRestoreGState(context);\n");
}

// Follows resources from the tree to the result's image files. The code asks for logo.png, while
// the files carry the scale in their names; UIKit picks the file that fits the screen by that
// suffix.
TEST(DGModuleAppleImages, ResourceFilesInTheResult)
{
    // One resource of scale 1 and one of scale 2; the UTI and size play no
    // part in the file, whose bytes are the resource's.
    const QByteArray bytes("\x89PNG\r\n\x1a\n-logo", 13);
    // Builds one resource that differs only in its scale, wrapped in an Integer node. The UTI and
    // size are given on purpose, to show that neither reaches the file name or the data.
    const auto resource = [&](int scale) {
        return DGNode::createWithChildren(
            u"ImageResource",
            {{DGKey(u"identifier"), DGConvertToTree("logo")},
             {DGKey(u"extension"), DGConvertToTree("png")},
             {DGKey(u"UTI"), DGConvertToTree("public.png")},
             {DGKey(u"size"), ruleTree(QStringLiteral("Size(width: 40, height: 30)"))},
             {DGKey(u"scale"), DGNode::createWithChildren(u"Integer", {{DGKey(u"value"), DGConvertToTree(scale)}})},
             {DGKey(u"data"), DGConvertToTree(bytes)}});
    };
    // The resources hang on the file node beside its content, so one source file brings both
    // images with it.
    const DGTreeRef file = DGNode::createWithChildren(
        u"File", {{DGKey(u"name"), DGConvertToTree("Canvas.m")},
                  {DGKey(u"content"), ruleTree(QStringLiteral(R"(Statement(content: MakeImage(name: String(content: "logo.png"))))"))},
                  {DGKey(u"resources"), DGSequence::createWithChildren({resource(1), resource(2)})}});
    const DGTreeRef source = DGNode::createWithChildren(u"SourceFiles", {{DGKey(u"files"), DGSequence::createWithChildren({file})}});
    for (const Language language : {Language::ObjectiveC, Language::Swift}) {
        const DGResultPtr result = run(language).generate(source);
        ASSERT_TRUE(result);
        // The sizes are asserted before the lists are indexed; a wrong count ends the test instead
        // of reading past the end.
        ASSERT_EQ(result->images().size(), 2) << (language == Language::Swift ? "Swift" : "Objective-C");
        // The name may come with a folder in front or bare, so both forms are accepted.
        EXPECT_TRUE(result->images()[0].name().endsWith(u"/logo@1x.png") || result->images()[0].name() == u"logo@1x.png")
            << result->images()[0].name().toStdString();
        EXPECT_TRUE(result->images()[1].name().endsWith(u"logo@2x.png")) << result->images()[1].name().toStdString();
        // The data has to arrive byte for byte, with no conversion to text on the way.
        EXPECT_EQ(result->images()[0].data(), std::optional<QByteArray>(bytes));
        // Images are listed apart from the sources, so a single source is expected although the
        // tree yields three files.
        ASSERT_EQ(result->sources().size(), 1);
        EXPECT_EQ(result->sources()[0].string().value_or(QString()),
                  language == Language::Swift ? QStringLiteral("UIImage(named: \"logo.png\")!\n")
                                              : QStringLiteral("[UIImage imageNamed:@\"logo.png\"];\n"));
    }
}

// The context module serves both frameworks, and the UIKit module loads only with UIKit. The rest
// of the test follows what this means for a fill under AppKit, down to the message from the
// printer.
TEST(DGModuleAppleImages, LoadsByFramework)
{
    const DGConfigurationPtr uiKit = configuration(Language::ObjectiveC);
    const DGConfigurationPtr appKit = configuration(Language::ObjectiveC, DGConfiguration::FrameworkAppKit);
    EXPECT_TRUE(loads(u"DGModule_Images_CGContext", uiKit));
    EXPECT_TRUE(loads(u"DGModule_Images_UIKit", uiKit));
    EXPECT_TRUE(loads(u"DGModule_Images_CGContext", appKit));
    EXPECT_FALSE(loads(u"DGModule_Images_UIKit", appKit));
    // Under AppKit the context lowering still happens; the drawing at a
    // point it leaves has no AppKit spelling and reaches the printer, which
    // reports it.
    expectComposed(imagesComposingRun(DGConfiguration::FrameworkAppKit), {
        {"AppKit: the draw at a point stays", fill(kFixed).c_str(),
         R"(NestedDrawingState(content: [ApplyPathClip(path: "path"), DrawImageAtPoint(image: "image", point: Point(x: 15, y: 25))]))"},
    });
    {
        // Has a block of its own, so that only messages from this one print call are captured. The
        // printed text is discarded; the message is what counts.
        testsupport::LogCapture log;
        run(Language::ObjectiveC, DGConfiguration::FrameworkAppKit).print(ruleTree(QStringLiteral(R"(DrawImageAtPoint(image: "image", point: "p"))")));
        EXPECT_TRUE(log.lines.join(QString()).contains(QStringLiteral("Unsupported node in printer: DrawImageAtPoint")))
            << log.lines.join(QString()).toStdString();
    }
    // Each built-in rule file has to parse by itself, and the error text is shown on failure. A
    // syntax slip is thus reported directly and not as a mismatch in some composed tree.
    for (const char* file : {"apple_framework/ImagesCGContext.rules", "apple_framework/ImagesUIKit.rules"}) {
        const DGRuleFile& rules = DGRuleFile::builtIn(QString::fromLatin1(file));
        EXPECT_TRUE(rules.isValid()) << rules.error().toStdString();
    }
}

} // namespace
