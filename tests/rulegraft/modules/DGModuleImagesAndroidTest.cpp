// Android images: the bitmap object of a library image (from its drawable
// resource or from the Bitmap the method receives), the image files per
// density named as Android takes drawables, image fills (tiled or one copy,
// the shadow's warning) and the bitmap helper class.
#include "rulegraft/modules/AndroidGraphicsCases.h"
#include "rulegraft/modules/ModuleRun.h"

#include "rulegraft/core/DGConversion.h"

#include <gtest/gtest.h>

namespace {

// Each row pairs a label and a tree in rule text with the Java expected for it. MakeImage leads to
// a call with the context and a drawable resource, MakeImageUsingBitmap to a call with the
// received variable; both go through the same cache field, named by the identifier.
TEST(DGModuleImagesAndroid, BitmapObjects)
{
    const ModuleRun run = ModuleRun::everyModule(javaTestConfiguration());
    expectPrinted(run, {
        {"from the drawable resource", R"x(MakeImage{identifier: "logo"})x", "GlobalCache.logo.get(context, R.drawable.logo)"},
        // The name child the library rules add is not read.
        {"with a name", R"x(MakeImage{identifier: "logo", name: String{content: "logo.png"}})x", "GlobalCache.logo.get(context, R.drawable.logo)"},
        // Android takes only lower-case drawable names; the cache field keeps the identifier.
        {"a mixed-case identifier", R"x(MakeImage{identifier: "myImage"})x", "GlobalCache.myImage.get(context, R.drawable.myimage)"},
        {"a Bitmap the method receives", R"x(MakeImageUsingBitmap{identifier: "logo"})x", "GlobalCache.logo.get(logo)"},
        {"the local", R"x(DVImage{image: "myImage"})x", "dv_myImage"},
    });
}

TEST(DGModuleImagesAndroid, ResourceFilesPerDensity)
{
    // The length is passed because the bytes hold a zero: 8 bytes, the zero, then the 5 of "-logo"
    // make 14. A length measured up to the first zero would be 8, and the comparison of image data
    // below would miss a cut there.
    const QByteArray bytes("\x89PNG\r\n\x1a\n\0-logo", 14);
    // Built in code and not from rule text because the data child is raw bytes. The UTI stays the
    // same for every resource, even the jpg one, so the expected logo.jpg shows that the file's
    // suffix follows the extension child.
    const auto resource = [&](const char* identifier, int scale, const char* extension) {
        return DGNode::createWithChildren(
            u"ImageResource",
            {{DGKey(u"identifier"), DGConvertToTree(identifier)},
             {DGKey(u"extension"), DGConvertToTree(extension)},
             {DGKey(u"UTI"), DGConvertToTree("public.png")},
             {DGKey(u"scale"), DGNode::createWithChildren(u"Integer", {{DGKey(u"value"), DGConvertToTree(scale)}})},
             {DGKey(u"data"), DGConvertToTree(bytes)}});
    };
    // The content names myImage alone, yet a file for logo is expected too: image files come from
    // the resources list, whether or not a statement uses them.
    const DGTreeRef file = DGNode::createWithChildren(
        u"File", {{DGKey(u"name"), DGConvertToTree("Code.java")},
                  {DGKey(u"content"), ruleTree(QStringLiteral(R"x(Statement{content: MakeImage{identifier: "myImage"}})x"))},
                  {DGKey(u"resources"), DGSequence::createWithChildren({resource("myImage", 1, "png"), resource("myImage", 2, "png"),
                                                                        resource("myImage", 3, "png"), resource("myImage", 4, "png"),
                                                                        resource("logo", 2, "jpg")})}});
    const DGTreeRef source = DGNode::createWithChildren(u"SourceFiles", {{DGKey(u"files"), DGSequence::createWithChildren({file})}});
    const DGResultPtr result = ModuleRun::everyModule(javaTestConfiguration()).generate(source);
    ASSERT_TRUE(result);
    // In the order of the resources. Scale 1 goes to drawable-mdpi, 2 to drawable-xhdpi, 3 to
    // drawable-xxhdpi, and 4 to the plain drawable directory.
    const char* const expected[] = {"res/drawable-mdpi/myimage.png", "res/drawable-xhdpi/myimage.png", "res/drawable-xxhdpi/myimage.png",
                                    "res/drawable/myimage.png", "res/drawable-xhdpi/logo.jpg"};
    // Must stop the test on a mismatch: the loop below runs over the result's images and indexes
    // this array, so an extra image would read past its end.
    ASSERT_EQ(result->images().size(), std::size(expected));
    for (qsizetype i = 0; i < result->images().size(); ++i) {
        const QString name = result->images()[i].name();
        // A leading directory is accepted, but the slash makes the match start at a whole path
        // component: "a/res/drawable/myimage.png" passes, "ares/drawable/myimage.png" does not.
        EXPECT_TRUE(name == QLatin1String(expected[i]) || name.endsWith(u'/' + QLatin1String(expected[i]))) << name.toStdString();
        EXPECT_EQ(result->images()[i].data(), std::optional<QByteArray>(bytes)) << expected[i];
    }
    ASSERT_EQ(result->sources().size(), 1);
    // The name in the code has to be the lower-case one of the files above, since
    // R.drawable.myimage is how Android finds myimage.png.
    EXPECT_TRUE(result->sources()[0].string().value_or(QString()).contains(u"GlobalCache.myImage.get(context, R.drawable.myimage);"))
        << result->sources()[0].string().value_or(QString()).toStdString();
    // Four of the files are called myimage.png, but each lies in a directory of its own, so none
    // replaces another.
    for (const DGWarning& warning : result->warnings())
        EXPECT_FALSE(warning.message().contains(u"same file")) << warning.message().toStdString();

    // Two images of one drawable name: one file would replace the other.
    // Reported once per pair, naming both; the same image twice is no clash.
    const DGTreeRef clashing = DGNode::createWithChildren(
        u"File", {{DGKey(u"name"), DGConvertToTree("Code.java")},
                  {DGKey(u"content"), ruleTree(QStringLiteral(R"x(Statement{content: MakeImage{identifier: "myImage"}})x"))},
                  {DGKey(u"resources"), DGSequence::createWithChildren({resource("myImage", 1, "png"), resource("MyImage", 1, "png"),
                                                                        resource("myImage", 2, "png"), resource("MyImage", 2, "png"),
                                                                        resource("myImage", 2, "png")})}});
    const DGResultPtr clash = ModuleRun::everyModule(javaTestConfiguration())
                                  .generate(DGNode::createWithChildren(u"SourceFiles", {{DGKey(u"files"), DGSequence::createWithChildren({clashing})}}));
    ASSERT_TRUE(clash);
    QStringList clashes;
    // Filtered by its wording, so that a warning of some other kind does not change the count.
    for (const DGWarning& warning : clash->warnings())
        if (warning.message().contains(u"same file"))
            clashes << warning.message();
    // The two names collide at scale 1 and again at scale 2; a report per density would give two
    // warnings here.
    ASSERT_EQ(clashes.size(), 1) << clashes.join(u'\n').toStdString();
    EXPECT_TRUE(clashes[0].contains(u"\"MyImage\"") && clashes[0].contains(u"\"myImage\"") && clashes[0].contains(u"myimage.png"))
        << clashes[0].toStdString();
}

// The arguments are joined to their neighbours as string literals, so a variable cannot be passed.
// The clipCall and drawCall statements are markers: neither text occurs in the expected output,
// which clips to the path and draws the paint instead.
#define IM_FILL(shadow, tiled, x, y)                                                                                                     \
    "ApplyImageFillWithShadow{image: \"logo\", shadow: " shadow ", pathIdentifier: \"p\", clipCall: Statement{content: \"clipCall\"}, " \
    "drawCall: Statement{content: \"drawCall\"}, options: ImageOptions{isTiled: " tiled ", offset: Point{x: " x ", y: " y "}}}"
// The path is clipped before any translate or scale, while the canvas still has the coordinates
// the path was built in. The save is matched by the restore in IM_TAIL.
#define IM_HEAD "paint.setShader(dv_logo.getShader());\n\ncanvas.save();\ncanvas.clipPath(p);\n"
// Follows the translate, so the offset stays in canvas units and only the bitmap shrinks: at a
// displayDensity of 2, 80 bitmap pixels cover 40 units.
#define IM_SCALE "canvas.scale(1 / displayDensity, 1 / displayDensity);\n"
// drawPaint fills the whole current clip, so the clips set before it decide how far the image
// reaches. The restore drops clip, translation and scale together.
#define IM_TAIL "canvas.drawPaint(paint);\ncanvas.restore();\n"

TEST(DGModuleImagesAndroid, ImageFills)
{
    // The shape's section names its bounding rectangle "r".
    const ModuleRun run = ModuleRun::everyModule(
        javaTestConfiguration(), {DGModuleTestFromRules(QStringLiteral("Shape rectangle"), "composing map:\n- `ShapePathBoundingRectangle{}` → \"r\"\n")});
    // A zero offset adds no term, and a negative one prints as a subtraction: x of -3 gives
    // "r.left - 3f". In the turned case, a bitmap of height 80 has its row y land at 80 - y, so
    // its bounds still cover 0 to 80 and the clip to them holds after the flip.
    expectPrinted(run, {
        {"one copy", IM_FILL("Null", "false", "0", "0"),
         IM_HEAD "canvas.translate(r.left, r.top);\n" IM_SCALE "canvas.clipRect(dv_logo.getBounds());\n" IM_TAIL},
        // No clip to the bounds: the repeating shader covers the path.
        {"tiled", IM_FILL("Null", "true", "0", "0"), IM_HEAD "canvas.translate(r.left, r.top);\n" IM_SCALE IM_TAIL},
        {"an offset", IM_FILL("Null", "true", "-3", "2"), IM_HEAD "canvas.translate(r.left - 3f, r.top + 2f);\n" IM_SCALE IM_TAIL},
        // In a canvas turned over (counting upwards) the bitmap is drawn
        // upright above the point: up by its height, then turned.
        {"turned",
         "ApplyImageFillWithShadow{image: \"logo\", shadow: Null, pathIdentifier: \"p\", clipCall: Statement{content: \"clipCall\"}, "
         "drawCall: Statement{content: \"drawCall\"}, options: ImageOptions{isTiled: false, isTurned: true, offset: Point{x: 0, y: 0}}}",
         IM_HEAD "canvas.translate(r.left, r.top);\n" IM_SCALE "canvas.translate(0f, dv_logo.getBounds().height());\ncanvas.scale(1f, -1f);\n"
                 "canvas.clipRect(dv_logo.getBounds());\n" IM_TAIL},
        // The shadow is not drawn; the fill is, and the warning comes once.
        {"a shadow", IM_FILL("InlineShadow{color: 1, offset: Size{width: 1, height: 1}, radius: 2}", "false", "0", "0"),
         "// Warning: Shadow of image is not supported\n" IM_HEAD "canvas.translate(r.left, r.top);\n" IM_SCALE
         "canvas.clipRect(dv_logo.getBounds());\n" IM_TAIL},
    });
    // Without options to read, the fill is left as it is.
    const DGTreeRef bare = ruleTree(QStringLiteral(R"x(ApplyImageFillWithShadow{image: "logo", shadow: Null, pathIdentifier: "p", clipCall: "c", drawCall: "d"})x"));
    // Composed and not printed, so that the trees themselves can be compared: a fill rewritten in
    // part would differ from the input.
    const DGTreeRef composed = run.compose(bare);
    EXPECT_TRUE(DGTree::equal(composed, bare)) << (composed ? composed->description().toStdString() : "(none)");
}

#undef IM_FILL
#undef IM_HEAD
#undef IM_SCALE
#undef IM_TAIL

// The class is printed when the search tree declares something of the bitmap type; another type,
// or no search tree, gives no text.
TEST(DGModuleImagesAndroid, HelperClassOnlyWithBitmaps)
{
    const ModuleRun run = ModuleRun::everyModule(javaTestConfiguration());
    const QString with = run.print(ruleTree(QStringLiteral("ImageClass{searchTree: [Declaration{type: TypeDrawlumeBitmap{}, identifier: \"x\"}]}")));
    EXPECT_TRUE(with.contains(u"\n\nclass DrawlumeBitmap {\n")) << with.toStdString();
    EXPECT_FALSE(with.contains(u"private class")) << with.toStdString();
    // Fragments are looked up one by one, so their order is not checked. The two get methods match
    // the two calls in BitmapObjects. The weak reference does not keep the Context alive, and
    // REPEAT in both directions is why a single copy must be clipped to the bounds.
    for (const char* member : {"private BitmapShader shader;", "private Bitmap bitmap;", "private RectF bounds;", "private int resource;",
                               "private WeakReference<Context> context;", "DrawlumeBitmap get(Context context, int resource) {",
                               "DrawlumeBitmap get(Bitmap bitmap) {", "BitmapShader getShader() {", "RectF getBounds() {",
                               "new WeakReference<>(context)", "BitmapFactory.decodeResource(context.getResources(), resource)",
                               "new RectF(0, 0, bitmap.getWidth(), bitmap.getHeight())",
                               "new BitmapShader(bitmap, Shader.TileMode.REPEAT, Shader.TileMode.REPEAT)"})
        EXPECT_TRUE(with.contains(QString::fromUtf8(member))) << member << "\n" << with.toStdString();
    // A declaration alone is not enough, its type counts. QString compares null and empty as
    // equal, so either passes.
    EXPECT_EQ(run.print(ruleTree(QStringLiteral("ImageClass{searchTree: [Declaration{type: TypeDrawlumeColor{}, identifier: \"x\"}]}"))), QString());
    EXPECT_EQ(run.print(ruleTree(QStringLiteral("ImageClass{}"))), QString());
}

} // namespace
