// The Java the rule engine prints, compiled by javac against the stand-ins
// for the Android classes: the structural forms of the Java modules (classes
// with modifiers and superclass, if and else, for, return, switch, enums)
// and comments whose text javac would otherwise read as Unicode escapes or
// end early; every type declared, and calls, constructions, casts and
// literals in use; a style class's drawing methods of resizable canvases and
// the symbols that call them; and the check itself shown to blame a faulty
// unit by its line.

#include "CodeCheck.h"
#include "JavaOfNotation.h"

#include "rulegraft/DGConfiguration.h"
#include "rulegraft/DGModule.h"
#include "rulegraft/DGPrinter.h"
#include "rulegraft/DGProcessor.h"
#include "rulegraft/core/DGContainers.h"
#include "rulegraft/core/DGRewriter.h"
#include "rulegraft/modules/DGRuleFile.h"
#include "rulegraft/modules/DrawingTargetStandIn.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

using namespace codecheck;

namespace {

// Written as a macro so that DL_REQUIRE_TOOL expands inside the test body itself. An empty answer
// from javaToolsMissing means the tools are there; otherwise its text becomes the message. The
// do-while makes the whole a single statement that takes a semicolon.
#define REQUIRE_JAVA_TOOLS()                                                     \
    do {                                                                         \
        const QString whatIsMissing = javaToolsMissing();                        \
        DL_REQUIRE_TOOL(whatIsMissing.isEmpty(), whatIsMissing.toStdString());   \
    } while (0)

// The Java text of a tree written in the rule notation, composed, unparsed
// and printed by a processor of every module that loads for Android Java
// (and, for whole classes, the drawing target's stand-in).
QString javaPrinted(const char* notation, bool withDrawingTarget = false)
{
    // Both processors are function-local statics built by a lambda, so the first call of
    // javaPrinted builds the two of them, whichever flag it passes, and later calls reuse them.
    // Rows of the tests below therefore share one processor instead of loading the modules again.
    static const DGProcessorPtr plain = [] {
        const DGConfigurationPtr java = DGConfiguration::configurationForTarget(256);
        return DGProcessor::processorWithModules(java, DGModule::modulesForConfiguration(java));
    }();
    // A processor of its own, since it differs from the plain one in two ways: its configuration
    // carries a class identifier, and its module set has the drawing target added. The tests of
    // single forms do without both.
    static const DGProcessorPtr drawing = [] {
        const DGConfigurationPtr java = DGConfiguration::configurationForTarget(256);
        // The whole class's name, which references to the style class print.
        java->setLooksmithIdentifier(QStringLiteral("Style"));
        // Modules are asked for after the identifier is set, so that the module set and the
        // processor are both made from the finished configuration.
        DGModuleSet modules = DGModule::modulesForConfiguration(java);
        modules.push_back(DGModuleTestDrawingTarget());
        return DGProcessor::processorWithModules(java, modules);
    }();
    return javaOfNotation(withDrawingTarget ? drawing : plain, notation);
}

// The code of one canvas ("Code.java") as the Android Java target
// composes it, with stand-ins for the modules still to come: the cache
// section leaves its methods as they are, cache accesses name the field of
// "CacheFor" and the capitalised identifier, requests print nothing, and
// the drawing target's stand-in names the drawing canvas and the context.
// The requests found in the composed tree become that class's static
// fields, written before the method, as the cache module will write them.
const char* const kCanvasCodeNeighbours = R"x(
unparsing map:
- `AddCanvasCache{content: $content}` → $content
- `CanvasCacheAccess{identifier: $identifier}` → `["CacheForCanvas1.", $identifier]`
- `CanvasCacheRequest{}` → DISCARD
)x";

// Supplies an unparsing map and nothing else, so its rules take effect when the composed tree is
// turned into text. The requests are thus still present as nodes after composing, which is what
// canvasCodeRequests depends on.
class CanvasCodeNeighbours : public DGModule {
public:
    // EXPECT_TRUE is used because GoogleTest's fatal assertions cannot stand in a constructor. A
    // rule text that fails to parse is reported in the test that first calls canvasCode, since
    // that call builds the static processor.
    CanvasCodeNeighbours() : m_file(DGRuleFile::parse(QStringLiteral("CanvasCodeNeighbours.rules"), QString::fromUtf8(kCanvasCodeNeighbours)))
    {
        EXPECT_TRUE(m_file->isValid()) << m_file->error().toStdString();
    }
    QString name() const override { return QStringLiteral("Canvas code: neighbours"); }
    bool shouldLoad() const override { return true; }
    DGModuleMap unparsingMap() const override { return m_file->map(DGRulePhase::Unparsing); }

private:
    std::shared_ptr<const DGRuleFile> m_file;
};

// Walks the composed tree depth first and appends one field line for each request met, in tree
// order. Nothing removes duplicates: two requests with the same identifier would give two fields
// of one name, which javac refuses.
void canvasCodeRequests(const DGTree* tree, const DGProcessorPtr& processor, QStringList& fields)
{
    // A null tree is a normal input: the root is null when composing yields nothing, and the
    // recursion passes children on without looking at them first.
    if (!tree)
        return;
    // Sequences are handled before nodes because they have elements rather than keyed children.
    // The kind test is what makes the static_cast valid.
    if (tree->kind() == DGTreeClass::Kind::Sequence) {
        for (const DGTree* element : *static_cast<const DGSequence*>(tree))
            canvasCodeRequests(element, processor, fields);
        return;
    }
    // Whatever is neither a sequence nor a node is a leaf here and cannot hold a request, so the
    // walk ends there.
    const DGNode* node = tree->asNode();
    if (!node)
        return;
    if (node->type() == u"CanvasCacheRequest") {
        // The request's parts are themselves trees, so each is unparsed and printed by the same
        // processor as the method. That keeps the field's type and value in the same Java spelling
        // as the code that uses them.
        const auto printed = [&](const char* key) {
            const DGTree* child = DGNodeChildForKey(node, DGKey(key));
            return processor->printer()->codeFromTree(child ? processor->unparsingRewriter()->transformTree(child) : DGTreeRef());
        };
        // The three-argument form of arg replaces all places in one pass, so a percent sign in a
        // printed value is not taken for another place. With type RectF, identifier inner and
        // value new RectF() the line reads "    static RectF inner = new RectF();".
        fields << QStringLiteral("    static %1 %2 = %3;\n").arg(printed("type"), printed("identifier"), printed("value"));
        // A request's children have just been printed as parts of its field, so the walk does not
        // go down into them.
        return;
    }
    for (const auto& pair : *node)
        canvasCodeRequests(pair.child, processor, fields);
}

// The cache class and the text of "Code.java" for a Canvas tree.
QString canvasCode(const char* canvas)
{
    // Built once and kept for later calls. Both added modules are needed: the neighbours give text
    // to the cache nodes, and the drawing target names the canvas and context parameters.
    static const DGProcessorPtr processor = [] {
        const DGConfigurationPtr java = DGConfiguration::configurationForTarget(256);
        DGModuleSet modules = DGModule::modulesForConfiguration(java);
        modules.push_back(std::make_shared<CanvasCodeNeighbours>());
        modules.push_back(DGModuleTestDrawingTarget());
        return DGProcessor::processorWithModules(java, modules);
    }();
    // The rule notation is read through the rule file parser, so a lone tree is dressed up as the
    // one entry of a "composing cleanup" section and taken back out with cleanup(). The canvas
    // text becomes the canvas child of the node that composing expands.
    const auto file = DGRuleFile::parse(QStringLiteral("tree"), QStringLiteral("composing cleanup:\nStandaloneDrawingMethod{canvas: %1}\n").arg(QString::fromUtf8(canvas)));
    EXPECT_TRUE(file->isValid()) << file->error().toStdString();
    const DGPatternList trees = file->cleanup(DGRulePhase::Composing);
    // EXPECT does not end the function, so a text that failed to parse gets this far. Returning an
    // empty string lets the caller's checks for lines fail with a message, where front() on an
    // empty list would be undefined.
    if (trees.isEmpty())
        return QString();
    DGRewriteStop stop = DGRewriteStop::None;
    // The inner call runs first: the tree is pruned, then the pruned tree is composed. Both are
    // handed the same stop variable, which is compared with None once afterwards.
    const DGTreeRef composed = processor->composingRewriter()->transformTree(processor->pruningRewriter()->transformTree(trees.front(), &stop), &stop);
    EXPECT_EQ(stop, DGRewriteStop::None);
    QStringList fields;
    // The fields must be collected from the composed tree, before unparsing, because the
    // neighbours' rule discards each CanvasCacheRequest and the printed text no longer shows which
    // fields the method needs.
    canvasCodeRequests(composed, processor, fields);
    // One file, "Code.java": its content.
    const DGNode* result = composed ? composed->asNode(u"RulegraftResult") : nullptr;
    const DGTree* sources = DGNodeChildForKey(result, DGKey("sources"));
    // The cast is made only when the child exists and is a sequence; otherwise list stays null and
    // the next check reports it, together with the composed tree's description.
    const DGSequence* list = sources && sources->kind() == DGTreeClass::Kind::Sequence ? static_cast<const DGSequence*>(sources) : nullptr;
    EXPECT_TRUE(list && list->count() == 1) << (composed ? composed->description().toStdString() : std::string());
    // Repeats the condition just expected, since a failed EXPECT carries on and the index below
    // needs exactly one element.
    if (!list || list->count() != 1)
        return QString();
    const DGTree* source = (*list)[0];
    // The file name is a tree like the content, not a plain string, so it goes through unparsing
    // and printing before it can be compared.
    const QString name = processor->printer()->codeFromTree(processor->unparsingRewriter()->transformTree(DGNodeChildForKey(source->asNode(), DGKey("name"))));
    EXPECT_EQ(name, QStringLiteral("Code.java"));
    const QString text = processor->printer()->codeFromTree(processor->unparsingRewriter()->transformTree(DGNodeChildForKey(source->asNode(), DGKey("content")), &stop));
    // Once the cache module writes the class itself, its text is taken.
    if (text.contains(QStringLiteral("class CacheForCanvas1")))
        return text;
    // The class is static so that its static fields are allowed when it is nested: the result is
    // compiled as members of a class. Its name must match the prefix in the neighbours'
    // CanvasCacheAccess rule, so this helper serves a canvas identified as canvas1 and no other.
    return QStringLiteral("static class CacheForCanvas1 {\n") + fields.join(QString()) + QStringLiteral("}\n") + text;
}

// A style class of resizable drawing methods, the class's own resizing
// section and canvas caches made by the style-class modules; stand-ins
// until the graphics and blending modules exist: a drawing state as save
// and restore, moves and clips as nothing, the blend mode 0.
const char* const kResizingClassNeighbours = R"x(
composing map:
- `BlendMode{blendMode: 0}` → `AndroidBlendMode{humanName: "Normal", androidName: "SRC_OVER"}`

unparsing map:
- `NestedDrawingState{content: $content}` → `[Statement{content: "canvas.save()"}, $content, Statement{content: "canvas.restore()"}]`
- `ApplyTransform{}` → DISCARD
- `ApplyRectangularClip{}` → DISCARD
)x";

// Composes, unparses and prints a whole class file with three canvases. Unlike canvasCode it
// neither prunes the tree nor gathers requests: the modules for a style class write the CacheFor
// classes into the text themselves.
QString resizingStyleClass()
{
    static const DGProcessorPtr processor = [] {
        const DGConfigurationPtr java = DGConfiguration::configurationForTarget(256);
        // Both settings have to be in place before the modules are asked for, because the module
        // set is made from this configuration. The identifier must equal the class name in the
        // tree below, or calls such as ResizingStyle.drawTile would name a class that is not
        // declared.
        java->setIsLooksmithClass(true);
        java->setLooksmithIdentifier(QStringLiteral("ResizingStyle"));
        DGModuleSet modules = DGModule::modulesForConfiguration(java);
        // Feeds two phases from one rule file: the composing map settles the symbols' blend mode,
        // the unparsing map gives text to the drawing state and drops the transform and clip. A
        // local class is enough, as nothing outside this lambda uses it.
        class Neighbours : public DGModule {
        public:
            Neighbours() : m_file(DGRuleFile::parse(QStringLiteral("ResizingClassNeighbours.rules"), QString::fromUtf8(kResizingClassNeighbours)))
            {
                EXPECT_TRUE(m_file->isValid()) << m_file->error().toStdString();
            }
            QString name() const override { return QStringLiteral("Resizing class: neighbours"); }
            bool shouldLoad() const override { return true; }
            DGModuleMap composingMap() const override { return m_file->map(DGRulePhase::Composing); }
            DGModuleMap unparsingMap() const override { return m_file->map(DGRulePhase::Unparsing); }

        private:
            std::shared_ptr<const DGRuleFile> m_file;
        };
        modules.push_back(std::make_shared<Neighbours>());
        modules.push_back(DGModuleTestDrawingTarget());
        return DGProcessor::processorWithModules(java, modules);
    }();
    // "tile" resizes and draws text; "panel" has a symbol frame; "host"
    // draws a symbol of each and resizes not.
#define DL_TILE                                                                                                                  \
    "Canvas{identifier: \"tile\", hasTextOrImage: true, arguments: [CanvasParameter{identifier: \"width\", type: TypeNumber{}, value: 10}], " \
    "locals: LocalItems{}, graphics: [CommentedSection{title: \"Line\", content: Statement{content: CallMethod{receiver: \"canvas\", "        \
    "name: \"drawOval\", arguments: [Rectangle{x: 0, y: 0, width: \"width\", height: 40}, Construct{type: TypePaint{}}]}}}], image: ImageOptions{size: Size{width: 120, height: 40}}}"
// Its one argument is a rectangle marked as the root frame, and it has no text or image. Calls of
// it therefore pass a frame where the tile takes its width, and carry no context parameter.
#define DL_PANEL                                                                                                                 \
    "Canvas{identifier: \"panel\", hasTextOrImage: false, arguments: [CanvasParameter{identifier: \"frame\", type: Type{identifier: 10}, "     \
    "value: Rectangle{x: 0, y: 0, width: 80, height: 30}, isRootFrame: true}], locals: LocalItems{}, graphics: [], "                         \
    "image: ImageOptions{size: Size{width: 80, height: 30}}}"
// The two symbols take opposite routes. The first has isScalable true and isResizable false, and
// passes the width 2; the second has them the other way round and passes a SymbolFrameArgument.
// The panel's origin of 5, 5 appears both in the canvas and in the argument, so a shift applied
// twice would show in the call.
#define DL_HOST                                                                                                                  \
    "Canvas{identifier: \"host\", hasTextOrImage: true, locals: LocalItems{}, image: ImageOptions{size: Size{width: 100, height: 100}}, "    \
    "graphics: [Symbol{name: \"Tile\", identifier: \"symbol1\", isVisible: true, rectangle: Rectangle{x: 10, y: 20, width: 60, height: 20}, " \
    "autoresizing: Null, opacity: 1, blendMode: 0, canvas: ReferencedCanvas{identifier: \"tile\", isDownwards: false, isScalable: true, "     \
    "isResizable: false, hasTextOrImage: true, origin: Point{x: 0, y: 0}, size: Size{width: 120, height: 40}, "                              \
    "arguments: [MethodArgument{identifier: \"width\", value: 2}]}}, "                                                                       \
    "Symbol{name: \"Panel\", identifier: \"symbol2\", isVisible: true, rectangle: Rectangle{x: 10, y: 50, width: 60, height: 20}, "          \
    "autoresizing: Null, opacity: 1, blendMode: 0, canvas: ReferencedCanvas{identifier: \"panel\", isDownwards: false, isScalable: false, "  \
    "isResizable: true, hasTextOrImage: false, origin: Point{x: 5, y: 5}, size: Size{width: 80, height: 30}, "                              \
    "arguments: [MethodArgument{identifier: \"frame\", value: SymbolFrameArgument{origin: Point{x: 5, y: 5}}}]}}]}"
// Joins neighbouring string literals, so every argument must itself be a literal, the flag
// included. The canvas is repeated four times because interface and implementation each need it,
// for the auxiliary and for the main method.
#define DL_METHODS(identifier, flag, canvas)                                                                                      \
    "AddCanvasCache{identifier: \"" identifier "\", content: [BlankLine{}, "                                                         \
    "Method{interface: AuxiliaryDrawingMethodInterface{wantsResizing: " flag ", isInstance: false, isPrivate: false, canvas: " canvas "}, " \
    "implementation: AuxiliaryDrawingMethodImplementation{wantsResizing: " flag ", canvas: " canvas "}}, BlankLine{}, "                      \
    "Method{interface: MainDrawingMethodInterface{wantsResizing: " flag ", isInstance: false, isPrivate: false, canvas: " canvas "}, "         \
    "implementation: MainDrawingMethodImplementation{wantsResizing: " flag ", canvas: " canvas "}}]}"
    // The macros are expanded while this literal is put together, so they can be undefined right
    // after it. Only the tile asks for resizing; the host is written with false although it draws
    // a resizable canvas, since the flag concerns a canvas's own methods.
    const char* const tree =
        "[\"import android.content.*;\", NewLine{}, \"import android.graphics.*;\", NewLine{}, "
        "ClassImplementation{visibility: Public{}, class: \"ResizingStyle\", content: [ResizingBehaviorInterface{}, NewLine{}, "
        "ResizingBehaviorImplementation{}, " DL_METHODS("tile", "true", DL_TILE) ", " DL_METHODS("panel", "false", DL_PANEL) ", "
        DL_METHODS("host", "false", DL_HOST) "]}]";
#undef DL_TILE
#undef DL_PANEL
#undef DL_HOST
#undef DL_METHODS
    const auto file = DGRuleFile::parse(QStringLiteral("tree"), QStringLiteral("composing cleanup:\n") + QString::fromUtf8(tree) + u'\n');
    EXPECT_TRUE(file->isValid()) << file->error().toStdString();
    const DGPatternList trees = file->cleanup(DGRulePhase::Composing);
    if (trees.isEmpty())
        return QString();
    // One stop variable serves both phases and is checked after the second.
    DGRewriteStop stop = DGRewriteStop::None;
    const DGTreeRef composed = processor->composingRewriter()->transformTree(trees.front(), &stop);
    // Composing may yield nothing; the null is passed on as an empty tree so that unparsing is not
    // called with it.
    const DGTreeRef unparsed = composed ? processor->unparsingRewriter()->transformTree(composed, &stop) : DGTreeRef();
    EXPECT_EQ(stop, DGRewriteStop::None);
    return processor->printer()->codeFromTree(unparsed);
}

// Leaves javaImports at its default, so a caller whose text uses simple names from further
// packages sets them afterwards. The name is what a diagnostic gives back as its unit, so names
// within one batch should differ.
Unit javaUnit(const char* name, JavaForm form, const QString& text)
{
    Unit unit;
    unit.name = QString::fromUtf8(name);
    unit.text = text;
    unit.javaForm = form;
    return unit;
}

// Java translates a backslash followed by u before it recognises comments, so an unlucky path in a
// comment stops the compiler. A backslash that follows another one starts no escape, which is why
// the expected enum comment shows it doubled. The comments row also splits the pair over two
// strings, "x\\" and "u000a", so the printer has to look at the joined text.
TEST(JavaCheck, StructureFormsCompile)
{
    REQUIRE_JAVA_TOOLS();
    // String leaves stand for the Java text other modules will print.
    const struct {
        const char* name;
        // Says how much Java the text brings along: File has its own imports and class, Members
        // must be put inside a class, and Statements inside a method body. A wrong form makes
        // javac refuse text that is correct in itself.
        JavaForm form;
        const char* tree;
        const char* expected; // the text, where the test asserts it
    } forms[] = {
        {"publicClass", JavaForm::File,
         R"x(["import android.graphics.Paint;", NewLine{}, ClassImplementation{visibility: Public{}, class: "DLCheckPaint", superClass: "Paint", content: Statement{content: "int x"}}])x",
         "import android.graphics.Paint;\npublic class DLCheckPaint extends Paint {\n    int x;\n}"},
        {"privateStaticClass", JavaForm::Members,
         R"x(ClassImplementation{visibility: [Private{}, Space{}, Static{}], class: "Inner", content: Statement{content: "RectF r = new RectF()"}})x",
         "private static class Inner {\n    RectF r = new RectF();\n}"},
        {"ifElse", JavaForm::Statements,
         R"x([If{condition: "1 < 2"}, Scope{content: Statement{content: "System.out.println(1)"}}, Space{}, Else{}, Scope{content: Statement{content: "System.out.println(2)"}}])x",
         "if (1 < 2) {\n    System.out.println(1);\n} else {\n    System.out.println(2);\n}"},
        {"forLoop", JavaForm::Statements,
         R"x([ForLoop{content: "int i = 0; i < 3; i++"}, Scope{content: Statement{content: "System.out.println(i)"}}])x", nullptr},
        {"returns", JavaForm::Members,
         R"x(["void f()", Scope{content: Return{}}, NewLine{}, "int g(int x)", Scope{content: Return{value: "x"}}])x",
         "void f() {\n    return;\n}\nint g(int x) {\n    return x;\n}"},
        {"switch", JavaForm::Statements,
         R"x(Switch{value: "1 + 1", cases: [SwitchCase{pattern: "1", content: Statement{content: "System.out.println(1)"}}, SwitchCase{pattern: "2"}]})x",
         nullptr},
        {"enum", JavaForm::Members,
         R"x(EnumDeclaration{name: "E", cases: [EnumCaseDeclaration{case: "A", documentation: "first"}, EnumCaseDeclaration{case: "B", documentation: "C:\\users"}]})x",
         "public enum E {\n    A, //!< first\n    B, //!< C:\\\\users\n}"},
        {"comments", JavaForm::Statements,
         R"x([Comment{content: "C:\\users"}, Mark{title: "\\\\users"}, DocumentationComment{content: "a\\u000a b"}, Comment{content: ["x\\", "u000a"]}, Statement{content: "int y = 1"}])x",
         nullptr},
        {"javaDoc", JavaForm::Members,
         R"x([JavaDocComment{lines: ["C:\\users", "\\\\users", "\\u000a"]}, "void h()", Scope{content: Statement{content: "int z = 0"}}])x", nullptr},
    };
    // All rows go into a single batch, so they are compiled together and each failure still names
    // its row through the unit.
    Batch batch{QStringLiteral("Java structure"), {}};
    for (const auto& form : forms) {
        const QString text = javaPrinted(form.tree);
        // Rows with a null expected text are judged by the compiler alone. The comparison does not
        // end the loop, so a row that prints differently is still compiled and both findings
        // appear in one run.
        if (form.expected)
            EXPECT_EQ(text.toStdString(), std::string(form.expected)) << form.name;
        batch.units.push_back(javaUnit(form.name, form.form, text));
    }
    const Diagnostics diagnostics = checkJava({batch});
    EXPECT_TRUE(diagnostics.empty()) << describe(diagnostics).toStdString();
}

// The support classes the generated Android code defines for itself, as
// empty stand-ins; the colour, shadow, gradient and bitmap classes are the
// generated ones.
const char* const drawlumeStandIns = "static class DrawlumeDashPathEffect {}\nstatic class DrawlumeStaticLayout {}\n";

// Declares one field for each type in a single class, so a printed type name that does not resolve
// shows up as a diagnostic. The support classes have to be part of the same text, because the
// fields refer to them by simple name.
TEST(JavaCheck, EveryTypeDeclares)
{
    REQUIRE_JAVA_TOOLS();
    // The position in this list is the number in the field's name. TypeMatrixStack is the
    // forty-third entry and so becomes field42, which is asserted below; inserting a type before
    // it means changing that assertion.
    const char* const types[] = {
        "TypeBoolean", "TypeNumber", "TypeInteger", "TypePoint", "TypeSize", "TypeRectangle", "TypeObject", "TypeString",
        "TypeFont", "TypePath", "TypeColor", "TypeAndroidColor", "TypeDrawlumeColor", "TypeDrawlumeBitmap", "TypeGradient",
        "TypeLinearGradient", "TypeRadialGradient", "TypeDrawlumeLinearGradient", "TypeDrawlumeRadialGradient", "TypeShader",
        "TypeShadow", "TypeImage", "TypeBitmapFactory", "TypeBitmapShader", "TypeBlendMode", "TypePorterDuff", "TypeBlur",
        "TypeDrawingContext", "TypePaint", "TypeTransform2D", "TypeDashPathEffect", "TypeDrawlumeDashPathEffect", "TypeContext",
        "TypeTextPaint", "TypeLayout", "TypeStaticLayout", "TypeDrawlumeStaticLayout", "TypeCharSequence", "TypeStack",
        "TypeResources", "TypeArrays", "TypeWeakReference", "TypeMatrixStack",
    };
    // Fields of each type; void as a method's return type.
    QString text = QString::fromUtf8(drawlumeStandIns) + javaPrinted("ColorClass{searchTree: [TypeDrawlumeColor{}]}") +
                   javaPrinted("ShadowClass{searchTree: [TypeShadow{}]}") +
                   javaPrinted("GradientClass{searchTree: [TypeGradient{}]}") +
                   javaPrinted("LinearGradientClass{searchTree: [TypeDrawlumeLinearGradient{}]}") +
                   javaPrinted("RadialGradientClass{searchTree: [TypeDrawlumeRadialGradient{}]}") +
                   javaPrinted("ImageClass{searchTree: [TypeDrawlumeBitmap{}]}");
    // Counts up so that the field names differ; two fields of one name in a class would not
    // compile.
    int index = 0;
    // The first arg fills %1 with the type and the second fills %2 with the number, so the first
    // entry declares field0 as a TypeBoolean. The UTF-8 bytes are a temporary that lives until the
    // end of the full expression, long enough for javaPrinted to read them.
    for (const char* type : types)
        text += javaPrinted(QStringLiteral("Statement{content: TypedIdentifier{type: %1{}, identifier: \"field%2\"}}")
                                .arg(QString::fromUtf8(type))
                                .arg(index++)
                                .toUtf8()
                                .constData());
    // Java has no field of type void, hence a method. MethodType prints its own trailing space, so
    // the name can follow directly.
    text += javaPrinted(R"x([MethodType{type: TypeNone{}}, "none()", Scope{content: Return{}}])x");
    // Checks the generic type's exact spelling too. The leading newline pins the field to the
    // start of a line, so that part of a longer declaration cannot match.
    EXPECT_TRUE(text.contains(QStringLiteral("\nStack<Matrix> field42;\n"))) << text.toStdString();
    Unit unit = javaUnit("declarations", JavaForm::Members, text);
    // Java sees without an import only the names of java.lang and of the unit's own package.
    // WeakReference needs one all the same, since java.lang.ref is a separate package.
    unit.javaImports = QStringList{QStringLiteral("android.content.res.Resources"), QStringLiteral("java.lang.ref.WeakReference"),
                                   QStringLiteral("java.util.Arrays"), QStringLiteral("java.util.Stack")};
    const Diagnostics diagnostics = checkJava({Batch{QStringLiteral("Java types"), {unit}}});
    EXPECT_TRUE(diagnostics.empty()) << describe(diagnostics).toStdString();
}

// Expressions are not Java on their own, so each row sets the printed text in a declaration or
// call of the type it should have. The compiler then checks the type as well as the syntax: a
// float literal printed without its f, such as 0.5, would not fit a float array.
TEST(JavaCheck, ExpressionsCompile)
{
    REQUIRE_JAVA_TOOLS();
    // Each row: the tree's text put into `use` (at "%1"), after the locals
    // (or members) it needs; the expected text where the test asserts it.
    const struct {
        const char* name;
        JavaForm form;
        const char* imports; // separated by ","
        // Put directly in front of the use, so text that is not empty has to end with a newline or
        // a complete statement.
        const char* locals;
        const char* tree;
        // For castName the locals "int a = 1;" and the printed "(float) a" give the unit two
        // lines, "int a = 1;" and "float v = (float) a;".
        const char* use;
        // Compared with the printed tree alone, before it is placed in the use. Null leaves the
        // row to the compiler, as for javaDocEnd, whose text would end its comment early if it
        // were printed unchanged.
        const char* expected;
    } rows[] = {
        // Types and casts.
        {"typedIdentifier", JavaForm::Statements, "", "", R"x(TypedIdentifier{type: TypeNumber{}, identifier: "x"})x", "%1 = 1f;", "float x"},
        {"castNumber", JavaForm::Statements, "", "", "CastToNumber{expression: 2}", "float v = %1;", "2f"},
        {"castName", JavaForm::Statements, "", "int a = 1;\n", R"x(CastToNumber{expression: "a"})x", "float v = %1;", "(float) a"},
        {"castNull", JavaForm::Statements, "", "", "Cast{expression: NULL, type: TypeString{}}", "String v = %1;", "(String) null"},
        {"arrayType", JavaForm::Statements, "", "", R"x(TypedIdentifier{type: ArrayType{type: TypeNumber{}}, identifier: "v"})x",
         "%1 = null;", "float[] v"},
        {"indexed", JavaForm::Statements, "", "float[] a = new float[3];\n", R"x(AccessIndexedTuple{identifier: "a", integerIndex: 2})x",
         "float v = %1;", "a[2]"},
        {"matrixStack", JavaForm::Statements, "java.util.Stack", "", R"x(TypedIdentifier{type: TypeMatrixStack{}, identifier: "s"})x",
         "%1 = new Stack<>();", "Stack<Matrix> s"},
        {"genericType", JavaForm::Statements, "java.lang.ref.WeakReference", "",
         R"x(TypedIdentifier{type: GenericType{type: TypeWeakReference{}, subtype: TypeContext{}}, identifier: "w"})x", "%1 = null;",
         "WeakReference<Context> w"},
        {"enumType", JavaForm::Statements, "", "",
         R"x(TypedIdentifier{type: EnumType{namespace: TypeLayout{}, name: "Alignment"}, identifier: "al"})x", "%1 = null;",
         "Layout.Alignment al"},
        {"staticType", JavaForm::Members, "", "", R"x(StaticType{type: TypePaint{}})x", "%1 p = null;", "static Paint"},
        // Calls, constructions and constants.
        {"call", JavaForm::Statements, "", "Paint paint = new Paint();\nint c = 0;\n",
         R"x(CallMethod{receiver: "paint", name: "setColor", arguments: ["c"]})x", "%1;", "paint.setColor(c)"},
        {"callWithoutReceiver", JavaForm::Members, "", "void f(float a, float b) {}\n",
         R"x(CallMethod{receiver: NULL, name: "f", arguments: [MethodArgument{name: "x", value: 1}, MethodArgument{type: TypeNumber{}, identifier: "b"}]})x",
         "void g(float b) {\n    %1;\n}", "f(1f, b)"},
        {"nullArgument", JavaForm::Members, "", "void f(String s) {}\n",
         R"x(CallMethod{name: "f", arguments: [MethodArgument{type: TypeString{}}]})x", "void g() {\n    %1;\n}", "f(null)"},
        {"noArguments", JavaForm::Statements, "", "Paint paint = new Paint();\n", R"x(CallMethod{receiver: "paint", name: "reset"})x",
         "%1;", "paint.reset()"},
        {"castToIntNumber", JavaForm::Statements, "", "", "CastToInt{expression: 2}", "int v = %1;", "2"},
        {"castToIntName", JavaForm::Statements, "", "float x = 1;\n", R"x(CastToInt{expression: "x"})x", "int v = %1;", "(int) x"},
        {"construct", JavaForm::Statements, "", "float l = 0, t = 0, r = 1, b = 1;\n",
         R"x(Construct{type: TypeRectangle{}, arguments: ["l", "t", "r", "b"]})x", "RectF v = %1;", "new RectF(l, t, r, b)"},
        {"multilineConstruct", JavaForm::Statements, "", "float l = 0, t = 0, r = 1, b = 1;\n",
         R"x(MultilineConstruct{type: TypeRectangle{}, lines: [["l"], ["t"], ["r"], ["b"]]})x", "RectF v = %1;",
         "new RectF(\n    l,\n    t,\n    r,\n    b)"},
        {"constructArray", JavaForm::Statements, "", "int steps = 3;\n", R"x(ConstructArray{type: TypeNumber{}, count: "steps"})x",
         "float[] v = %1;", "new float[steps]"},
        {"constant", JavaForm::Statements, "", "", R"x(JavaConstant{receiver: "Float", name: "NaN"})x", "float v = %1;", "Float.NaN"},
        {"methodType", JavaForm::Members, "", "", "MethodType{type: TypeNone{}}", "%1m() {}", "void "},
        {"comments", JavaForm::Statements, "", "",
         R"x([Comment{content: "C:\\users"}, Comment{}, Comment{content: []}, Comment{content: ["a\\", "u000a */"]}])x", "%1int v = 0;",
         "// C:\\\\users\n//\n//\n// a\\\\u000a */\n"},
        // Literals.
        {"string", JavaForm::Statements, "", "", R"x(String{content: "a\\\"b\nc\td é\n"})x", "String v = %1;",
         R"x("a\\\"b\nc\td é\n")x"},
        {"stringEscapes", JavaForm::Statements, "", "", R"x(String{content: ["\\u000a", "\\\\u0022"]})x", "String v = %1;",
         R"x("\\u000a\\\\u0022")x"},
        {"stringWithoutText", JavaForm::Statements, "", "", "String{content: 5}", "String v = %1;", "\"\""},
        {"true", JavaForm::Statements, "", "", "true", "boolean v = %1;", "true"},
        {"false", JavaForm::Statements, "", "", "false", "boolean v = %1;", "false"},
        {"null", JavaForm::Statements, "", "", "NULL", "Object v = %1;", "null"},
        {"self", JavaForm::Members, "", "", "Self{}", "Object g() {\n    return %1;\n}", "this"},
        {"enumValue", JavaForm::Statements, "", "", R"x(EnumValue{type: TypePorterDuff{}, enum: "Mode", case: "SRC_OVER"})x",
         "PorterDuff.Mode v = %1;", "PorterDuff.Mode.SRC_OVER"},
        {"enumValueWithoutType", JavaForm::Statements, "android.graphics.PorterDuff.Mode", "",
         R"x(EnumValue{enum: "Mode", case: "SRC_OVER"})x", "Mode v = %1;", "Mode.SRC_OVER"},
        {"arrayOfASize", JavaForm::Statements, "", "", "ArrayLiteral{type: TypeNumber{}, count: Integer{value: 4}}", "float[] v = %1;",
         "new float[4]"},
        {"arrayOfValues", JavaForm::Statements, "", "int a = 0, b = 1;\n", R"x(ArrayLiteral{type: TypeColor{}, values: ["a", "b"]})x",
         "int[] v = %1;", "new int[]{a, b}"},
        {"arrayOfBoth", JavaForm::Statements, "", "float a = 0, b = 1;\n",
         R"x(ArrayLiteral{type: TypeNumber{}, count: Integer{value: 4}, values: ["a", "b"]})x", "float[] v = %1;", "new float[]{a, b}"},
        {"inlineNumbers", JavaForm::Statements, "", "float dash = 1, gap = 2;\n", R"x(InlineNumberArray{numbers: ["dash", "gap", 0.5]})x",
         "float[] v = %1;", "new float[]{dash, gap, 0.5f}"},
        {"zeroStruct", JavaForm::Statements, "", "", "ZeroStruct{type: TypeRectangle{}}", "RectF v = %1;", "new RectF()"},
        {"javaDocEnd", JavaForm::Members, "", "", R"x([JavaDocComment{lines: ["a */ b", "\\u002a/"]}, "void h() {}"])x", "%1", nullptr},
    };
    Batch batch{QStringLiteral("Java expressions"), {}};
    for (const auto& row : rows) {
        // Lives for one turn of the loop and has to be declared before the printing, so that the
        // report made while a row is printed falls within its lifetime.
        testsupport::LogCapture log; // the string without text is reported
        const QString printed = javaPrinted(row.tree);
        if (row.expected)
            EXPECT_EQ(printed.toStdString(), std::string(row.expected)) << row.name;
        // The arg call binds to the use alone, before the strings are joined, so a percent sign in
        // the locals is left as it is.
        Unit unit = javaUnit(row.name, row.form, QString::fromUtf8(row.locals) + QString::fromUtf8(row.use).arg(printed));
        // Skipping empty parts matters for the many rows with no imports: splitting an empty
        // string would otherwise give one empty entry, and with it an import of nothing.
        unit.javaImports = QString::fromUtf8(row.imports).split(u',', Qt::SkipEmptyParts);
        batch.units.push_back(unit);
    }
    const Diagnostics diagnostics = checkJava({batch});
    EXPECT_TRUE(diagnostics.empty()) << describe(diagnostics).toStdString();
}

// A whole class: member fields of every form, the member refresh and local
// cache idioms, headers with annotation and modifiers, a canvas's drawing
// method with its body sections, and calls of that method, one through the
// canvas call and one written out.
TEST(JavaCheck, WholeClassCompiles)
{
    REQUIRE_JAVA_TOOLS();
// The interface needs just the canvas's identifier and arguments, so it passes an empty literal;
// the implementation adds locals and graphics through the parameter. Sharing the rest keeps the
// declared parameters and the body that uses them in step.
#define DL_STAR_CANVAS(locals)                                                                                         \
    "Canvas{identifier: \"star\", arguments: [CanvasParameter{identifier: \"width\", type: TypeNumber{}, value: 10}]" locals "}"
    // The refresh method gives its parameter the name of the field width, so the condition and the
    // update must print the field as this.width; otherwise the comparison would be of the
    // parameter with itself. The class is called Style to match the identifier set in javaPrinted,
    // as CallCanvas prints that name before the method.
    const char* const tree =
        "[\"import android.graphics.*;\", NewLine{}, ClassImplementation{visibility: Public{}, class: \"Style\", content: ["
        "DeclareClassProperty{type: TypeNumber{}, identifier: \"scale\", value: 1, isPrivate: true}, "
        "DeclareClassProperty{type: TypeColor{}, identifier: \"tint\"}, "
        "DeclareProperty{type: TypePaint{}, identifier: \"paint\", isPrivate: false}, "
        "DeclareProperty{type: TypeNumber{}, identifier: \"width\", value: 0}, "
        "MultiDeclareProperty{type: TypeNumber{}, isPrivate: true, assignments: [MultiDeclarationAssignment{identifier: \"a\", value: 1}, "
        "MultiDeclarationAssignment{identifier: \"b\", value: 2}]}, "
        "Method{interface: MethodInterface{isInstance: true, isPrivate: false, type: TypeBoolean{}, name: \"refresh\", "
        "arguments: [MethodArgument{type: TypeNumber{}, identifier: \"width\"}]}, "
        "implementation: [If{condition: PropertyDoesNotEqualParameter{name: \"width\"}}, "
        "Scope{content: [UpdatePropertyUsingParameter{name: \"width\"}, Return{value: true}]}, NewLine{}, Return{value: false}]}, "
        "Method{interface: MethodInterface{isInstance: false, isPrivate: true, type: TypePaint{}, name: \"cachedPaint\", "
        "argument: MethodArgument{type: TypePaint{}, identifier: \"cached\"}}, "
        "implementation: [LocalCacheEarlyReturn{type: TypePaint{}, identifier: \"cached\"}, "
        "UninitializedDeclaration{type: TypePaint{}, identifier: \"made\"}, Assignment{left: \"made\", right: Construct{type: TypePaint{}}}, "
        "DeclarationArray{identifier: \"dashes\", type: TypeNumber{}, value: InlineNumberArray{numbers: [1, 2]}}, "
        "MultiDeclaration{type: TypeInteger{}, assignments: [MultiDeclarationAssignment{identifier: \"n\", value: Integer{value: 0}}]}, "
        "Declaration{identifier: \"m\", type: TypeInteger{}}, Assignment{left: \"m\", right: Integer{value: 2}}, "
        "Assignment{left: \"n\", right: \"m\", operator: \"+\"}, Return{value: \"made\"}]}, "
        "Method{interface: MethodInterface{isOverride: true, isPrivate: false, isInstance: true, type: TypeString{}, name: \"toString\"}, "
        "implementation: Return{value: String{content: \"Style\"}}}, "
        "Method{interface: DrawingMethodInterface{isInstance: false, isPrivate: false, canvas: " DL_STAR_CANVAS("") "}, "
        "implementation: DrawingMethodImplementation{canvas: " DL_STAR_CANVAS(
            ", locals: LocalItems{variables: [LibraryVariable{identifier: \"half\", type: Type{identifier: 2}, value: Divide{left: \"width\", right: 2}}]}, "
            "graphics: [CommentedSection{title: \"Star\", content: Statement{content: CallMethod{receiver: \"canvas\", name: \"drawOval\", "
            "arguments: [Rectangle{x: 0, y: 0, width: \"half\", height: 10}, Construct{type: TypePaint{}}]}}}]") "}}, "
        "Method{interface: MethodInterface{isInstance: false, type: TypeNone{}, name: \"drawTwice\", "
        "arguments: [MethodArgument{type: TypeDrawingContext{}, identifier: \"canvas\"}]}, "
        "implementation: [CallCanvas{identifier: \"star\", arguments: [\"canvas\", 2]}, "
        "CallMethodStatement{receiver: \"Style\", name: \"drawStar\", arguments: [\"canvas\", AccessClassProperty{receiver: \"Style\", property: \"scale\"}]}]}"
        "]}]";
#undef DL_STAR_CANVAS
    const QString text = javaPrinted(tree, true);
    // Each line is matched with its indentation and newline, which pins its nesting and its end:
    // four spaces for a member, eight for a statement in a method. Divide of width by 2 has to
    // give width / 2f, and CallCanvas with the argument 2 gives Style.drawStar(canvas, 2f).
    for (const char* line : {"    private static float scale = 1f;\n", "    static int tint;\n", "    public Paint paint;\n",
                             "    private float a = 1f, b = 2f;\n", "        if (this.width != width) {\n", "            this.width = width;\n",
                             "        if (cached != null)\n            return cached;\n", "        float dashes[] = new float[]{1f, 2f};\n",
                             "        n += m;\n", "    @Override\n    public String toString() {\n",
                             "    public static void drawStar(Canvas canvas, float width) {\n", "        float half = width / 2f;\n",
                             "        Style.drawStar(canvas, 2f);\n", "        Style.drawStar(canvas, Style.scale);\n"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(line))) << line << "\nin:\n" << text.toStdString();

    // The code of one canvas, compiled as members beside the class: a
    // method with the context parameter (the canvas draws text), a local
    // variable, a frame set to its design rectangle and one resized in the
    // frame passed in.
    const QString code = canvasCode(
        "Canvas{identifier: \"canvas1\", hasTextOrImage: true, "
        "arguments: [CanvasParameter{identifier: \"outer\", type: Type{identifier: 10}, value: Rectangle{x: 0, y: 0, width: 200, height: 100}}], "
        "locals: LocalItems{variables: [LibraryVariable{identifier: \"half\", name: \"Half\", isLocal: true, type: Type{identifier: 2}, value: 50}]}, "
        "graphics: [FrameVariable{identifier: \"outer\", name: \"Outer\", isLocal: false, type: Type{identifier: 10}, value: Rectangle{x: 0, y: 0, width: 200, height: 100}}, "
        "FrameVariable{identifier: \"inner\", name: \"Inner\", isLocal: true, type: Type{identifier: 10}, value: Rectangle{x: 10, y: 20, width: 100, height: 50}, "
        "autoresizing: Autoresizing{identifier: \"outer\", name: \"Outer\", rectangle: Rectangle{x: 0, y: 0, width: 200, height: 100}, onlyMoves: false, "
        "flexibles: Springs{x: SpringAxis{position: false, dimension: true, remainder: false}, y: SpringAxis{position: false, dimension: false, remainder: true}}}}, "
        "FrameVariable{identifier: \"fixed\", name: \"Fixed\", isLocal: true, type: Type{identifier: 10}, value: Rectangle{x: 1, y: 2, width: 3, height: 4}, autoresizing: Null}]}");
    // RectF.set takes edges rather than a size, so the fixed frame with x 1, y 2, width 3 and
    // height 4 must print 1f, 2f, 4f, 6f. The inner frame keeps its left margin: its x of 10 less
    // the outer frame's 0 gives outer.left + 10f.
    for (const char* line : {"static RectF inner = new RectF();\n", "void drawCanvas1(Canvas canvas, Context context, RectF outer) {\n",
                             "    float half = 50f;\n", "    RectF inner = CacheForCanvas1.inner;\n", "    inner.set(outer.left + 10f,\n",
                             "    fixed.set(1f, 2f, 4f, 6f);\n"})
        EXPECT_TRUE(code.contains(QString::fromUtf8(line))) << line << "\nin:\n" << code.toStdString();
    // The outer frame is listed among the graphics as well as the arguments. It reaches the method
    // as a parameter, and Java lets no local variable redeclare a parameter, so its design
    // rectangle must not be written out again.
    EXPECT_FALSE(code.contains(QStringLiteral("// Outer"))) << "the frame passed in has no section:\n" << code.toStdString();

    // The drawing methods of a style class's canvases: a resizable one's two
    // overloads (the auxiliary calling the main one with its rectangle and
    // AspectFit, the main one fitting the drawing into the target frame by
    // the cached rectangles), and the calls of a symbol of it (a target
    // rectangle and Stretch) and of a canvas with a symbol frame (its frame).
    const QString resizing = resizingStyleClass();
    // The tile's image size of 120 by 40 appears twice, as the rectangle the short overload passes
    // on and as the cached originalFrame. The first symbol's width argument of 2 ends its call as
    // 2f. The last entry stops after the two zeros on purpose: it pins the frame's origin and
    // leaves its right and bottom edges open.
    for (const char* line : {"    public static void drawTile(Canvas canvas, Context context, float width) {\n",
                             "        ResizingStyle.drawTile(canvas, context, new RectF(0f, 0f, 120f, 40f), ResizingBehavior.AspectFit, width);\n",
                             "    public static void drawTile(Canvas canvas, Context context, RectF targetFrame, ResizingBehavior resizing, float width) {\n",
                             "        ResizingStyle.resizingBehaviorApply(resizing, CacheForTile.originalFrame, targetFrame, resizedFrame);\n",
                             "private static RectF originalFrame = new RectF(0f, 0f, 120f, 40f);\n",
                             "RectF symbol1TargetRect = CacheForHost.symbol1TargetRect;\n",
                             "ResizingStyle.drawTile(canvas, context, symbol1TargetRect, ResizingBehavior.Stretch, 2f);\n",
                             // The frame on the Canvas moved onto the symbol: the
                             // method moves to its canvas's origin itself.
                             "ResizingStyle.drawPanel(canvas, new RectF(0f, 0f, "})
        EXPECT_TRUE(resizing.contains(QString::fromUtf8(line))) << line << "\nin:\n" << resizing.toStdString();
    // The leading void restricts the count to declarations, so the host's call of drawPanel is not
    // counted. One is right because the panel was written with wantsResizing false and gets no
    // second overload.
    EXPECT_EQ(resizing.count(QStringLiteral("void drawPanel(")), 1) << resizing.toStdString();

    // Class and resizing class may share a batch because their public classes, Style and
    // ResizingStyle, have different names. The three texts are added to the failure message so
    // that the lines named by a diagnostic can be looked up.
    const Diagnostics diagnostics = checkJava({Batch{QStringLiteral("Java class"), {javaUnit("style", JavaForm::File, text),
                                                                                    javaUnit("canvasCode", JavaForm::Members, code),
                                                                                    javaUnit("resizingStyle", JavaForm::File, resizing)}}});
    EXPECT_TRUE(diagnostics.empty()) << describe(diagnostics).toStdString() << "\n" << text.toStdString() << "\n" << code.toStdString()
                                     << "\n" << resizing.toStdString();
}

// The tests above pass when checkJava returns nothing, so they mean something only if it does
// return faults. Here it is given known ones, beside a good unit that must not be blamed.
TEST(JavaCheck, BlamesTheFaultyUnitByLine)
{
    REQUIRE_JAVA_TOOLS();
    // A comment written without the module: javac refuses its escape.
    Batch batch{QStringLiteral("Java fault"),
                {javaUnit("good", JavaForm::Statements, QStringLiteral("int a = 1;\n")),
                 javaUnit("unsafeComment", JavaForm::Statements, QStringLiteral("int b = 1;\n// C:\\users\n")),
                 javaUnit("file", JavaForm::File, QStringLiteral("package p;\npublic class Q {\n    int q = \"no\";\n}\n"))}};
    const Diagnostics diagnostics = checkJava({batch});
    ASSERT_FALSE(diagnostics.empty());
    bool comment = false;
    bool file = false;
    // Faults may arrive in any order and javac may add further messages, so the loop notes whether
    // each wanted one was seen. Blaming the good unit is the one thing no diagnostic may do.
    for (const Diagnostic& d : diagnostics) {
        EXPECT_NE(d.unit, QStringLiteral("good")) << d.toString().toStdString();
        // The escape is faulty because the letters after the u in users are not hexadecimal
        // digits. The wording is part of javac's own message, so this condition depends on the
        // language javac reports in.
        comment = comment || (d.unit == u"unsafeComment" && d.line == 2 && d.message.contains(QStringLiteral("unicode escape")));
        // An int field set to a string is a type error, which is found later than a bad escape.
        // Seeing both shows that the broken comment in one unit does not hide a fault in another.
        file = file || (d.unit == u"file" && d.line == 3 && d.sourceLine.contains(QStringLiteral("\"no\"")));
    }
    EXPECT_TRUE(comment) << describe(diagnostics).toStdString();
    EXPECT_TRUE(file) << describe(diagnostics).toStdString();

    // Units that pass alone but clash in one batch are reported by the batch.
    Batch clash{QStringLiteral("Java clash"),
                {javaUnit("one", JavaForm::File, QStringLiteral("package p;\npublic class R {}\n")),
                 javaUnit("two", JavaForm::File, QStringLiteral("package p;\npublic class R {}\n"))}};
    // Both units declare the class R in package p, so either compiles alone and the two together
    // are a duplicate class.
    const Diagnostics clashes = checkJava({clash});
    // Ends the test when nothing was reported, as front() on an empty list is undefined. The
    // batch's name is all that is checked after it, because neither unit is at fault by itself.
    ASSERT_FALSE(clashes.empty());
    EXPECT_EQ(clashes.front().batch, QStringLiteral("Java clash"));
}

} // namespace
