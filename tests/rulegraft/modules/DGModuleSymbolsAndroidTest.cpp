// Symbols (Android): a symbol as a shape section whose drawing calls the
// referenced canvas's drawing method in a saved drawing state, clipped and
// moved onto the symbol and fitted by the canvas's mode (fixed: scaled by
// the sizes; scalable: a target rectangle and Stretch; resizable: its frame
// parameter), and a symbol whose canvas is gone as a commented warning.
// The statements are read as an outline: Java text where the Java modules
// print it, the graphics module's nodes (clip, moves) by what they carry.
#include "rulegraft/modules/DrawingTargetStandIn.h"
#include "rulegraft/modules/ModuleRun.h"

#include "rulegraft/core/DGContainers.h"

#include <gtest/gtest.h>

namespace {

// Stand-ins until the blending and graphics modules exist: the blend mode
// 0, and a drawing state as save and restore around its content; and the
// cache field of canvas1 where no drawing method names the cache class.
const char* const kSymbolsNeighbours = R"x(
composing map:
- `BlendMode{blendMode: 0}` → `AndroidBlendMode{humanName: "Normal", androidName: "SRC_OVER"}`

unparsing map:
- `CanvasCacheAccess{identifier: $identifier}` → `["CacheForCanvas1.", $identifier]`
- `NestedDrawingState{content: $content}` → `[Statement{content: "canvas.save()"}, $content, Statement{content: "canvas.restore()"}]`
)x";

// The style class, named "Style".
DGConfigurationPtr symbolsConfiguration()
{
    const DGConfigurationPtr configuration = javaTestConfiguration();
    configuration->setIsLooksmithClass(true);
    configuration->setLooksmithIdentifier(QStringLiteral("Style"));
    return configuration;
}

// The symbol's rectangle outside a section, where the shapes module has not
// named it.
const char* const kSymbolsRectangle = R"x(
unparsing map:
- `ShapePathBoundingRectangle{}` → "symbol1Rect"
)x";

ModuleRun symbolsRun()
{
    return ModuleRun::everyModuleButAndroidGraphics(symbolsConfiguration(),
                                  {DGModuleTestFromRules(QStringLiteral("SymbolsNeighbours"), kSymbolsNeighbours),
                                   DGModuleTestFromRules(QStringLiteral("SymbolsRectangle"), kSymbolsRectangle), DGModuleTestDrawingTarget()});
}

std::string symbolsText(const DGTree* tree) { return tree ? tree->description().toStdString() : std::string("(none)"); }

const DGTree* symbolsChild(const DGTree* tree, const char* key) { return DGNodeChildForKey(tree ? tree->asNode() : nullptr, DGKey(key)); }

QString symbolsType(const DGTree* tree)
{
    const DGNode* node = tree ? tree->asNode() : nullptr;
    return node ? node->type() : QString();
}

void symbolsFlatten(const DGTree* tree, std::vector<const DGTree*>& out)
{
    if (!tree)
        return;
    if (tree->kind() == DGTreeClass::Kind::Sequence) {
        for (const DGTree* element : *static_cast<const DGSequence*>(tree))
            symbolsFlatten(element, out);
        return;
    }
    out.push_back(tree);
}

void symbolsCollect(const DGTree* tree, QStringView type, std::vector<const DGTree*>& out)
{
    if (!tree)
        return;
    if (tree->kind() == DGTreeClass::Kind::Sequence) {
        for (const DGTree* element : *static_cast<const DGSequence*>(tree))
            symbolsCollect(element, type, out);
    } else if (const DGNode* node = tree->asNode()) {
        if (node->type() == type)
            out.push_back(node);
        for (const auto& pair : *node)
            symbolsCollect(pair.child, type, out);
    }
}

// Java text as a method body prints it (rectangles as RectF).
QString symbolsPrint(const ModuleRun& run, const DGTree* tree)
{
    if (!tree)
        return QString();
    return run.print(DGNode::createWithChildren(DGNode_classForType(u"ConvertRectangleToJavaRectangle"), {{DGKey("content"), DGTreeRef::retain(tree)}}));
}

// The composed statements one per line: a clip "clip <rectangle>", a move
// "translate <x>, <y>" (keys only when it has no offset), a scaling "scale
// <horizontal>, <vertical>", a cache request "cache <type> <name> = <value>",
// the rest as Java without its line break.
QStringList symbolsOutline(const ModuleRun& run, const DGTree* tree)
{
    std::vector<const DGTree*> items;
    symbolsFlatten(tree, items);
    QStringList lines;
    const auto printed = [&](const DGTree* parent, const char* key) { return symbolsPrint(run, symbolsChild(parent, key)); };
    for (const DGTree* item : items) {
        const QString type = symbolsType(item);
        if (type == u"ApplyRectangularClip") {
            lines << QStringLiteral("clip ") + printed(item, "rectangle");
        } else if (type == u"ApplyTransform") {
            if (const DGTree* offset = symbolsChild(item, "offset"))
                lines << QStringLiteral("translate %1, %2").arg(printed(offset, "x"), printed(offset, "y"));
            else if (const DGTree* scale = symbolsChild(item, "scale"))
                lines << QStringLiteral("scale %1, %2").arg(printed(scale, "horizontal"), printed(scale, "vertical"));
            else
                lines << QStringLiteral("transform");
            EXPECT_TRUE(DGTree::equal(symbolsChild(item, "doNotModifyCurrentTransformation"), ruleTree(QStringLiteral("true")))) << symbolsText(item);
        } else if (type == u"CanvasCacheRequest") {
            lines << QStringLiteral("cache %1 %2 = %3").arg(printed(item, "type"), printed(item, "identifier"), printed(item, "value"));
        } else {
            lines << symbolsPrint(run, item).trimmed();
        }
    }
    return lines;
}

// A symbol's drawing as rule 1 hands it on: the symbol's rectangle and its
// referenced canvas (100 by 50).
struct SymbolsDraw {
    QString rectangle = QStringLiteral("Rectangle{x: 10, y: 20, width: 100, height: 50}");
    QString isScalable = QStringLiteral("false");
    QString isResizable = QStringLiteral("false");
    QString hasTextOrImage = QStringLiteral("false");
    QString origin = QStringLiteral("Point{x: 0, y: 0}");
    QString arguments = QStringLiteral("[MethodArgument{identifier: \"w\", value: 2}]");
    // Drawn by a canvas counting upwards, which draws turned over.
    bool inTurnedCanvas = false;

    QString canvas() const
    {
        return QStringLiteral("ReferencedCanvas{identifier: \"badge\", name: \"Badge\", isDownwards: false, isScalable: %1, isResizable: %2, "
                              "hasTextOrImage: %3, origin: %4, size: Size{width: 100, height: 50}, arguments: %5%6}")
            .arg(isScalable, isResizable, hasTextOrImage, origin, arguments,
                 inTurnedCanvas ? QStringLiteral(", inTurnedCanvas: true") : QString());
    }
    QString tree() const { return QStringLiteral("DrawCanvas{symbolIdentifier: \"symbol1\", rectangle: %1, canvas: %2}").arg(rectangle, canvas()); }
};

TEST(DGModuleSymbolsAndroid, TheCanvasDrawnByItsMode)
{
    const ModuleRun run = symbolsRun();
    const QString clipAndMove = QStringLiteral("clip symbol1Rect\ntranslate symbol1Rect.left, symbol1Rect.top\n");
    const auto draw = [](auto change) {
        SymbolsDraw d;
        change(d);
        return d.tree();
    };
    const struct {
        const char* what;
        QString tree;
        QString outline;
    } cases[] = {
        {"fixed, at its own size", draw([](SymbolsDraw&) {}),
         clipAndMove + QStringLiteral("Style.drawBadge(canvas, 2f);")},
        {"fixed, at another size", draw([](SymbolsDraw& d) { d.rectangle = QStringLiteral("Rectangle{x: 10, y: 20, width: 200, height: 50}"); }),
         clipAndMove + QStringLiteral("scale symbol1Rect.width() / 100f, symbol1Rect.height() / 50f\nStyle.drawBadge(canvas, 2f);")},
        // A bound width never equals the canvas's: the run-time width over
        // the canvas width.
        {"fixed, its width bound", draw([](SymbolsDraw& d) { d.rectangle = QStringLiteral("Rectangle{x: 10, y: 20, width: \"w\", height: 50}"); }),
         clipAndMove + QStringLiteral("scale symbol1Rect.width() / 100f, symbol1Rect.height() / 50f\nStyle.drawBadge(canvas, 2f);")},
        // The drawing method moves to its canvas's origin itself: the call
        // does not.
        {"fixed, its canvas's origin elsewhere", draw([](SymbolsDraw& d) { d.origin = QStringLiteral("Point{x: 5, y: -3}"); }),
         clipAndMove + QStringLiteral("Style.drawBadge(canvas, 2f);")},
        // No scaling even at another size: the target rectangle and Stretch
        // ahead of the own arguments.
        {"scalable", draw([](SymbolsDraw& d) {
             d.isScalable = QStringLiteral("true");
             d.rectangle = QStringLiteral("Rectangle{x: 10, y: 20, width: 200, height: 80}");
         }),
         clipAndMove + QStringLiteral("cache RectF symbol1TargetRect = new RectF()\n"
                                      "RectF symbol1TargetRect = CacheForCanvas1.symbol1TargetRect;\n"
                                      "symbol1TargetRect.set(0f, 0f, symbol1Rect.width(), symbol1Rect.height());\n"
                                      "Style.drawBadge(canvas, symbol1TargetRect, ResizingBehavior.Stretch, 2f);")},
        {"scalable, at its own size", draw([](SymbolsDraw& d) { d.isScalable = QStringLiteral("true"); }),
         clipAndMove + QStringLiteral("cache RectF symbol1TargetRect = new RectF()\n"
                                      "RectF symbol1TargetRect = CacheForCanvas1.symbol1TargetRect;\n"
                                      "symbol1TargetRect.set(0f, 0f, symbol1Rect.width(), symbol1Rect.height());\n"
                                      "Style.drawBadge(canvas, symbol1TargetRect, ResizingBehavior.Stretch, 2f);")},
        // The frame parameter receives the symbol's rectangle on the Canvas
        // moved onto it.
        {"resizable", draw([](SymbolsDraw& d) {
             d.isResizable = QStringLiteral("true");
             d.rectangle = QStringLiteral("Rectangle{x: 10, y: 20, width: 200, height: 80}");
             d.origin = QStringLiteral("Point{x: 10, y: 20}");
             d.arguments = QStringLiteral("[MethodArgument{identifier: \"frame\", value: SymbolFrameArgument{origin: Point{x: 10, y: 20}}}, "
                                          "MethodArgument{identifier: \"w\", value: 2}]");
         }),
         clipAndMove + QStringLiteral("Style.drawBadge(canvas, new RectF(0f, 0f, symbol1Rect.width(), symbol1Rect.height()), 2f);")},
        // A turned canvas turns the symbol's rectangle back: the call counts
        // downwards from its top left, as every drawing method's does.
        {"in a turned canvas", draw([](SymbolsDraw& d) {
             d.inTurnedCanvas = true;
             d.rectangle = QStringLiteral("Rectangle{x: 10, y: 20, width: 200, height: 50}");
         }),
         clipAndMove + QStringLiteral("translate 0f, symbol1Rect.height()\nscale 1f, -1f\n"
                                      "scale symbol1Rect.width() / 100f, symbol1Rect.height() / 50f\nStyle.drawBadge(canvas, 2f);")},
        {"text in the canvas", draw([](SymbolsDraw& d) { d.hasTextOrImage = QStringLiteral("true"); }),
         clipAndMove + QStringLiteral("Style.drawBadge(canvas, context, 2f);")},
        {"scalable, with text", draw([](SymbolsDraw& d) {
             d.hasTextOrImage = QStringLiteral("true");
             d.isScalable = QStringLiteral("true");
             d.arguments = QStringLiteral("[]");
         }),
         clipAndMove + QStringLiteral("cache RectF symbol1TargetRect = new RectF()\n"
                                      "RectF symbol1TargetRect = CacheForCanvas1.symbol1TargetRect;\n"
                                      "symbol1TargetRect.set(0f, 0f, symbol1Rect.width(), symbol1Rect.height());\n"
                                      "Style.drawBadge(canvas, context, symbol1TargetRect, ResizingBehavior.Stretch);")},
    };
    for (const auto& c : cases) {
        const DGTreeRef composed = run.compose(ruleTree(c.tree));
        const QString outline = symbolsOutline(run, composed).join(u'\n');
        EXPECT_EQ(outline, c.outline) << c.what << "\n" << outline.toStdString() << "\n" << symbolsText(composed);
    }

    // The only move is onto the symbol.
    const DGTreeRef fixed = symbolsRun().compose(ruleTree(SymbolsDraw().tree()));
    std::vector<const DGTree*> moves;
    symbolsCollect(fixed, u"ApplyTransform", moves);
    EXPECT_EQ(moves.size(), 1u) << symbolsText(fixed);
}

TEST(DGModuleSymbolsAndroid, TheFrameOfAResizableCanvas)
{
    // The symbol's rectangle on the Canvas moved onto it, wherever the
    // drawn canvas's origin sits: its drawing method counts from there.
    const ModuleRun run = symbolsRun();
    for (const char* origin : {"Point{x: 10, y: 20}", "Point{x: 0, y: 0}", "Point{x: -4, y: 0}"}) {
        const QString frame = QStringLiteral("SymbolFrameArgument{origin: %1}").arg(QString::fromUtf8(origin));
        // Where a symbol's call passes it: as an argument's value.
        const QString call = symbolsPrint(run, ruleTree(QStringLiteral("CallCanvas{identifier: \"badge\", arguments: [MethodArgument{identifier: \"frame\", value: %1}]}").arg(frame)));
        EXPECT_EQ(call, QStringLiteral("Style.drawBadge(new RectF(0f, 0f, symbol1Rect.width(), symbol1Rect.height()));\n")) << origin << "\n" << call.toStdString();
    }
    const DGTreeRef composed = ModuleRun::withModules({QStringLiteral("DGModule_Symbols_Android")}, {}, symbolsConfiguration())
                                   .compose(ruleTree(QStringLiteral("SymbolFrameArgument{origin: Point{x: 10, y: 20}}")));
    EXPECT_TRUE(DGTree::equal(composed, ruleTree(QStringLiteral(
                                            "Rectangle{x: 0, y: 0, "
                                            "width: AccessRectangleWidth{expression: ShapePathBoundingRectangle{}}, "
                                            "height: AccessRectangleHeight{expression: ShapePathBoundingRectangle{}}}"))))
        << symbolsText(composed);
}

TEST(DGModuleSymbolsAndroid, ASymbolIsASectionInASavedDrawingState)
{
    // Through the shapes module: the section, the symbol's cached
    // rectangle, the drawing state, every placeholder naming that
    // rectangle.
    const QString symbol = QStringLiteral(
        "Symbol{name: \"Badge 1\", identifier: \"symbol1\", isVisible: true, rectangle: Rectangle{x: 10, y: 20, width: 100, height: 50}, "
        "autoresizing: Null, opacity: 1, blendMode: 0, canvas: %1}")
                               .arg(SymbolsDraw().canvas());
    const ModuleRun run = ModuleRun::everyModuleButAndroidGraphics(symbolsConfiguration(),
                                                 {DGModuleTestFromRules(QStringLiteral("SymbolsNeighbours"), kSymbolsNeighbours),
                                                  DGModuleTestFromRules(QStringLiteral("SymbolsMoves"), "unparsing map:\n- `ApplyTransform{}` → DISCARD\n"
                                                                                                         "- `ApplyRectangularClip{}` → DISCARD\n"),
                                                  DGModuleTestDrawingTarget()});
    const DGTreeRef composed = run.compose(ruleTree(symbol));
    std::vector<const DGTree*> placeholders;
    symbolsCollect(composed, u"ShapePathBoundingRectangle", placeholders);
    EXPECT_TRUE(placeholders.empty()) << symbolsText(composed);
    std::vector<const DGTree*> clips;
    symbolsCollect(composed, u"ApplyRectangularClip", clips);
    ASSERT_EQ(clips.size(), 1u) << symbolsText(composed);
    EXPECT_EQ(run.print(symbolsChild(clips[0], "rectangle")), QStringLiteral("symbol1Rect"));
    std::vector<const DGTree*> states;
    symbolsCollect(composed, u"NestedDrawingState", states);
    ASSERT_EQ(states.size(), 1u) << symbolsText(composed);

    const QString text = symbolsPrint(run, ruleTree(symbol));
    EXPECT_EQ(text, QStringLiteral("// Badge 1\nRectF symbol1Rect = CacheForCanvas1.symbol1Rect;\nsymbol1Rect.set(10f, 20f, 110f, 70f);\n"
                                   "canvas.save();\nStyle.drawBadge(canvas, 2f);\ncanvas.restore();\n"))
        << QString(text).replace(u'\n', QStringLiteral("|")).toStdString();

    // Hidden: nothing at all.
    EXPECT_EQ(run.compose(ruleTree(QStringLiteral("[HiddenShape{name: \"Badge 1\"}]")))->description(), ruleTree(QStringLiteral("[]"))->description());
}

TEST(DGModuleSymbolsAndroid, ASymbolWhoseCanvasIsGoneIsAWarning)
{
    const char* const broken = R"x(BrokenSymbol{name: "Old Badge", identifier: "symbol1", canvas: "Old Canvas"})x";
    const DGTreeRef composed = ModuleRun::withModules({QStringLiteral("DGModule_Symbols_Android")}, {}, symbolsConfiguration()).compose(ruleTree(QString::fromUtf8(broken)));
    ASSERT_EQ(symbolsType(composed), QStringLiteral("CommentedSection")) << symbolsText(composed);
    EXPECT_TRUE(DGTree::equal(symbolsChild(composed, "title"), ruleTree(QStringLiteral("\"Old Badge\""))));
    const DGTree* warning = symbolsChild(composed, "content");
    ASSERT_EQ(symbolsType(warning), QStringLiteral("Warning")) << symbolsText(composed);
    EXPECT_TRUE(DGTree::equal(symbolsChild(warning, "object"), ruleTree(QStringLiteral("\"symbol1\""))));
    EXPECT_EQ(symbolsRun().print(symbolsChild(warning, "message")), QStringLiteral("Symbol 'Old Canvas' is unavailable!"));

    const DGResultPtr result = symbolsRun().generate(ruleTree(
        QStringLiteral("SourceFiles{files: [File{name: \"Code.java\", content: WarningScope{identifier: \"canvas1\", tree: [%1]}}]}").arg(QString::fromUtf8(broken))));
    ASSERT_TRUE(result);
    ASSERT_EQ(result->sources().size(), 1);
    EXPECT_EQ(result->sources()[0].string(), QStringLiteral("// Old Badge\n// Warning: Symbol 'Old Canvas' is unavailable!\n\n"));
    ASSERT_EQ(result->warnings().size(), 1);
    EXPECT_EQ(result->warnings()[0], DGWarning(QStringLiteral("Symbol 'Old Canvas' is unavailable!"), QStringLiteral("symbol1"), QStringLiteral("canvas1")));
}

TEST(DGModuleSymbolsAndroid, ATargetRectangleOnlyForAScalableCanvas)
{
    const ModuleRun own = ModuleRun::withModules({QStringLiteral("DGModule_Symbols_Android")}, {}, symbolsConfiguration());
    const struct {
        const char* what;
        const char* input;
        const char* composed;
    } cases[] = {
        {"scalable", R"x([IfScalable{isScalable: true, content: ["a", "b"]}])x", R"x([["a", "b"]])x"},
        {"not scalable", R"x([IfScalable{isScalable: false, content: ["a", "b"]}])x", "[]"},
        {"no flag", R"x([IfScalable{content: ["a", "b"]}])x", "[]"},
        {"fixed, no flag, another size", R"x([ScaleSymbol{isResizable: false, shapeSize: Size{width: 1, height: 2}, canvasSize: Size{width: 3, height: 2}}])x",
         R"x([ApplyTransform{doNotModifyCurrentTransformation: true, scale: Scale{horizontal: Divide{left: AccessRectangleWidth{expression: ShapePathBoundingRectangle{}}, right: 3}, vertical: Divide{left: AccessRectangleHeight{expression: ShapePathBoundingRectangle{}}, right: 2}}}])x"},
        {"resizable, another size", R"x([ScaleSymbol{isScalable: false, isResizable: true, shapeSize: Size{width: 1, height: 2}, canvasSize: Size{width: 3, height: 2}}])x", "[]"},
    };
    for (const auto& c : cases) {
        const DGTreeRef composed = own.compose(ruleTree(QString::fromUtf8(c.input)));
        EXPECT_TRUE(DGTree::equal(composed, ruleTree(QString::fromUtf8(c.composed)))) << c.what << "\n" << symbolsText(composed);
    }
}

} // namespace
