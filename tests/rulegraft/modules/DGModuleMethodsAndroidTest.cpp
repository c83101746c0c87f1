// Methods: Android: the leading parameters of every drawing method and the
// leading arguments of every call of one (the drawing canvas, then the
// context where the canvas draws text or images), the whole method that is
// the code of a single canvas in its canvas's cache section, the general
// declarations and the local images. Composed trees where the nodes are the
// Android modules' own, Java text where the Java modules print it, and the
// code panel of an Android document through the code generator.
#include "rulegraft/modules/ModuleRun.h"
#include "support/TestSupport.h"

#include "rulegraft/DLCodeRulegraft.h"
#include "rulegraft/conversion/DGModelConversion.h"
#include "rulegraft/core/DGContainers.h"
#include "rulegraft/core/DGConversion.h"

#include "model/document/DLCanvas.h"
#include "model/document/DLDesk.h"
#include "model/document/DLDocument.h"
#include "model/graphics/DLGroup.h"
#include "model/graphics/DLRoundedRectangle.h"
#include "model/graphics/DLSymbol.h"
#include "model/library/DLSymbolProviderID.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>

namespace {

// Stand-ins until the graphics and style-class modules exist: the names of
// the drawing canvas and of the context, the current-transformation stack
// declared (as a marker) only when the body changes the transformation, and
// the body's wrappers for the tracked transformation and the cache accesses
// unwrapped.
const char* const kMethodsAndroidNeighbours = R"x(
composing map:
- `CurrentTransformationDeclaration{searchTree: $searchTree(OPTIONAL)}` →
  - when `$searchTree` matches `contains(CurrentTransformationWasChanged{}, 1)`: `CurrentTransformationStack{}`
  - otherwise: DISCARD
- `UseCurrentTransformationsIfNeeded{content: $content}` → $content
- `ReplaceCanvasCacheAccess{content: $content}` → $content

unparsing map:
- `DrawingContext{}` → "canvas"
- `ContextIdentifier{}` → "context"
)x";

DGModulePtr methodsAndroidNeighbours() { return DGModuleTestFromRules(QStringLiteral("MethodsAndroidNeighbours"), kMethodsAndroidNeighbours); }

// The drawing-method modules whose nodes the tests read as trees: the
// general structure and sequences, this module and the stand-ins.
ModuleRun methodsAndroidTreeRun()
{
    return ModuleRun::withModules({QStringLiteral("DGModule_General_Sequences"), QStringLiteral("DGModule_General_Strings"),
                                   QStringLiteral("DGModule_Methods_Structure"), QStringLiteral("DGModule_Methods_Android")},
                                  {methodsAndroidNeighbours()}, javaTestConfiguration());
}

// Every module of the Android Java target, Java printed.
ModuleRun methodsAndroidFullRun() { return ModuleRun::everyModule(javaTestConfiguration(), {methodsAndroidNeighbours()}); }

std::string methodsAndroidText(const DGTree* tree) { return tree ? tree->description().toStdString() : std::string("(none)"); }

const DGTree* methodsAndroidChild(const DGTree* tree, const char* key) { return DGNodeChildForKey(tree ? tree->asNode() : nullptr, DGKey(key)); }

void methodsAndroidCollect(const DGTree* tree, QStringView type, std::vector<const DGTree*>& out)
{
    if (!tree)
        return;
    if (tree->kind() == DGTreeClass::Kind::Sequence) {
        for (const DGTree* element : *static_cast<const DGSequence*>(tree))
            methodsAndroidCollect(element, type, out);
    } else if (const DGNode* node = tree->asNode()) {
        if (node->type() == type)
            out.push_back(node);
        for (const auto& pair : *node)
            methodsAndroidCollect(pair.child, type, out);
    }
}

std::vector<const DGTree*> methodsAndroidAll(const DGTree* tree, QStringView type)
{
    std::vector<const DGTree*> found;
    methodsAndroidCollect(tree, type, found);
    return found;
}

// A sequence's elements, nested sequences opened.
void methodsAndroidFlatten(const DGTree* tree, std::vector<const DGTree*>& out)
{
    if (!tree)
        return;
    if (tree->kind() == DGTreeClass::Kind::Sequence) {
        for (const DGTree* element : *static_cast<const DGSequence*>(tree))
            methodsAndroidFlatten(element, out);
        return;
    }
    out.push_back(tree);
}

QString methodsAndroidType(const DGTree* tree)
{
    const DGNode* node = tree ? tree->asNode() : nullptr;
    return node ? node->type() : QString();
}

#define METHODS_ANDROID_CANVAS_ARGUMENT \
    R"x(MethodArgument{type: TypeDrawingContext{}, identifier: DrawingContext{}, value: Null, isRootFrame: false})x"
#define METHODS_ANDROID_CONTEXT_ARGUMENT \
    R"x(MethodArgument{type: TypeContext{}, identifier: ContextIdentifier{}, value: Null, isRootFrame: false})x"
#define METHODS_ANDROID_WIDTH_PARAMETER R"x(CanvasParameter{identifier: "width", type: TypeNumber{}, value: 10})x"
#define METHODS_ANDROID_WIDTH_ARGUMENT R"x(MethodArgument{identifier: "width", type: TypeNumber{}, value: 10})x"

// ---- the module ----------------------------------------------------------------------

TEST(DGModuleMethodsAndroid, NamesAndLoading)
{
    for (const auto& [className, name] : {std::pair<const char*, const char*>{"DGModule_Methods_Android", "Methods: Android"},
                                          {"DGModule_Java_Library", "Library"}}) {
        const ModuleRun run = ModuleRun::withModules({QString::fromUtf8(className)}, {}, javaTestConfiguration());
        ASSERT_EQ(run.modules().size(), 1u);
        EXPECT_EQ(run.modules()[0]->name(), QString::fromUtf8(name));
    }
    // Android Java only; the library forms serve every Java configuration,
    // which the application makes for Android Java alone.
    for (const auto& [target, loads] : {std::pair<std::uint64_t, bool>{256, true}, {512, false}, {1, false}, {64, false}}) {
        bool methods = false, library = false;
        for (const DGModulePtr& module : DGModule::modulesForConfiguration(DGConfiguration::configurationForTarget(target))) {
            methods = methods || module->className() == u"DGModule_Methods_Android";
            library = library || module->className() == u"DGModule_Java_Library";
        }
        EXPECT_EQ(methods, loads) << target;
        EXPECT_EQ(library, loads) << target;
    }
}

// ---- leading parameters and arguments ---------------------------------------------------

TEST(DGModuleMethodsAndroid, TheCanvasFirstThenTheContextWhereTextOrImagesAreDrawn)
{
    const ModuleRun run = methodsAndroidTreeRun();
    const struct {
        const char* what;
        const char* canvas;
        const char* arguments;
    } cases[] = {
        {"neither text nor image", "hasTextOrImage: false, arguments: [" METHODS_ANDROID_WIDTH_PARAMETER "]",
         "[" METHODS_ANDROID_CANVAS_ARGUMENT ", " METHODS_ANDROID_WIDTH_ARGUMENT "]"},
        {"text or image", "hasTextOrImage: true, arguments: [" METHODS_ANDROID_WIDTH_PARAMETER "]",
         "[" METHODS_ANDROID_CANVAS_ARGUMENT ", " METHODS_ANDROID_CONTEXT_ARGUMENT ", " METHODS_ANDROID_WIDTH_ARGUMENT "]"},
        {"no parameters", "hasTextOrImage: false", "[" METHODS_ANDROID_CANVAS_ARGUMENT "]"},
        {"no parameters, an image", "hasTextOrImage: true", "[" METHODS_ANDROID_CANVAS_ARGUMENT ", " METHODS_ANDROID_CONTEXT_ARGUMENT "]"},
        {"no flag at all", "", "[" METHODS_ANDROID_CANVAS_ARGUMENT "]"},
    };
    for (const auto& c : cases) {
        const DGTreeRef composed = run.compose(ruleTree(
            QStringLiteral("DrawingMethodInterface{isInstance: true, canvas: Canvas{identifier: \"canvas1\", %1}}").arg(QString::fromUtf8(c.canvas))));
        ASSERT_EQ(methodsAndroidType(composed), QStringLiteral("MethodInterface")) << c.what << methodsAndroidText(composed);
        const DGTreeRef expected = ruleTree(QString::fromUtf8(c.arguments));
        EXPECT_TRUE(DGTree::equal(methodsAndroidChild(composed, "arguments"), expected))
            << c.what << "\n" << methodsAndroidText(methodsAndroidChild(composed, "arguments")) << "\ninstead of\n" << methodsAndroidText(expected);
    }

    // A call of a symbol's canvas passes the same leading arguments, read
    // from the referenced canvas; a canvas of any other form is left alone.
    const struct {
        const char* what;
        const char* input;
        const char* composed;
    } calls[] = {
        {"a symbol's canvas with text", R"x(DefaultDrawingMethodArguments{canvas: ReferencedCanvas{identifier: "badge", hasTextOrImage: true}})x",
         "[" METHODS_ANDROID_CANVAS_ARGUMENT ", " METHODS_ANDROID_CONTEXT_ARGUMENT "]"},
        {"a symbol's canvas without", R"x(DefaultDrawingMethodArguments{canvas: ReferencedCanvas{identifier: "badge", hasTextOrImage: false}})x",
         "[" METHODS_ANDROID_CANVAS_ARGUMENT "]"},
        {"not a canvas", R"x(PossibleContextParameter{canvas: "badge"})x", R"x(PossibleContextParameter{canvas: "badge"})x"},
    };
    for (const auto& c : calls) {
        const DGTreeRef composed = run.compose(ruleTree(QString::fromUtf8(c.input)));
        EXPECT_TRUE(DGTree::equal(composed, ruleTree(QString::fromUtf8(c.composed)))) << c.what << "\n" << methodsAndroidText(composed);
    }
}

TEST(DGModuleMethodsAndroid, LeadingParametersAndArgumentsPrintedAsJava)
{
    expectPrinted(methodsAndroidFullRun(), {
        {"neither text nor image",
         "DrawingMethodInterface{isInstance: true, canvas: Canvas{identifier: \"canvas1\", hasTextOrImage: false, arguments: [" METHODS_ANDROID_WIDTH_PARAMETER "]}}",
         "void drawCanvas1(Canvas canvas, float width)"},
        {"text or image",
         "DrawingMethodInterface{isInstance: true, canvas: Canvas{identifier: \"canvas1\", hasTextOrImage: true, arguments: [" METHODS_ANDROID_WIDTH_PARAMETER "]}}",
         "void drawCanvas1(Canvas canvas, Context context, float width)"},
        {"no parameters", R"x(DrawingMethodInterface{isInstance: true, canvas: Canvas{identifier: "canvas1", hasTextOrImage: false}})x",
         "void drawCanvas1(Canvas canvas)"},
        {"the call a symbol makes",
         R"x(CallMethodStatement{receiver: "Style", name: "drawBadge", arguments: ConcatenateSequences{sequences: [DefaultDrawingMethodArguments{canvas: ReferencedCanvas{identifier: "badge", hasTextOrImage: true}}, [MethodArgument{identifier: "w", value: 2}]]}})x",
         "Style.drawBadge(canvas, context, 2f);\n"},
    });
}

// ---- the code of a single canvas ---------------------------------------------------------

TEST(DGModuleMethodsAndroid, TheCodeOfOneCanvasIsAWholeInstanceMethodInItsCacheSection)
{
    const char* const canvas = R"x(Canvas{identifier: "canvas1", hasTextOrImage: false, locals: LocalItems{}, graphics: []})x";
    const ModuleRun own = ModuleRun::withModules({QStringLiteral("DGModule_Methods_Android")}, {}, javaTestConfiguration());
    const DGTreeRef composed = own.compose(ruleTree(QStringLiteral("StandaloneDrawingMethod{canvas: %1}").arg(QString::fromUtf8(canvas))));
    const DGTreeRef expected = ruleTree(QStringLiteral("CodeFragment{content: AddCanvasCache{identifier: \"canvas1\", content: [Method{"
                                                       "interface: DrawingMethodInterface{isInstance: true, canvas: %1}, "
                                                       "implementation: DrawingMethodImplementation{canvas: %1}}]}}")
                                            .arg(QString::fromUtf8(canvas)));
    EXPECT_TRUE(DGTree::equal(composed, expected)) << methodsAndroidText(composed);

    // The whole generation: one file "Code.java" holding the method: no
    // visibility, not static, "void", the capitalised name, and a body
    // that needs nothing of the general declarations.
    const ModuleRun full = ModuleRun::everyModule(javaTestConfiguration(),
                                                  {methodsAndroidNeighbours(),
                                                   DGModuleTestFromRules(QStringLiteral("CacheSectionStandIn"),
                                                                         "unparsing map:\n- `AddCanvasCache{content: $content}` → $content\n")});
    const DGResultPtr result = full.generate(ruleTree(QStringLiteral("StandaloneDrawingMethod{canvas: %1}").arg(QString::fromUtf8(canvas))));
    ASSERT_TRUE(result);
    ASSERT_EQ(result->sources().size(), 1);
    EXPECT_EQ(result->sources().front().name(), QStringLiteral("Code.java"));
    const QString text = result->sources().front().string().value_or(QString());
    EXPECT_TRUE(text.contains(QStringLiteral("void drawCanvas1(Canvas canvas) {\n    // Empty.\n}\n"))) << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("General Declarations"))) << text.toStdString();
}

// ---- general declarations ----------------------------------------------------------------

TEST(DGModuleMethodsAndroid, GeneralDeclarationsInTheirOrderEachOnlyWhenUsed)
{
    // The nine requests in order, each given the search tree; the density
    // is this module's own to declare, the graphics' missing items the
    // method structure's.
    const DGTreeRef six = ModuleRun::withModules({QStringLiteral("DGModule_Methods_Android")}, {}, javaTestConfiguration())
                              .compose(ruleTree(QStringLiteral("LocalGeneralSectionDeclarations{searchTree: [DisplayDensity{}]}")));
    QStringList sixTypes;
    std::vector<const DGTree*> sixItems;
    methodsAndroidFlatten(six, sixItems);
    for (const DGTree* item : sixItems)
        sixTypes << methodsAndroidType(item);
    EXPECT_EQ(sixTypes.join(u' '), QStringLiteral("Declaration CurrentTransformationDeclaration DefaultPaintDeclaration DefaultShadowPaintDeclaration "
                                                  "DefaultTextShadowPaintDeclaration DefaultShadowLayoutDeclaration MissingColorOfGraphics "
                                                  "MissingGradientOfGraphics MissingShadowOfGraphics"))
        << methodsAndroidText(six);
    for (std::size_t i = 1; i < sixItems.size(); ++i)
        EXPECT_TRUE(DGTree::equal(methodsAndroidChild(sixItems[i], "searchTree"), ruleTree(QStringLiteral("[DisplayDensity{}]")))) << i;

    // What the section keeps, by what the body uses (Paints declares the
    // shared paints).
    const ModuleRun declarations = ModuleRun::withModules({QStringLiteral("DGModule_Methods_Android"), QStringLiteral("DGModule_Paints_Android"),
                                                           QStringLiteral("DGModule_Methods_Structure")},
                                                          {methodsAndroidNeighbours()}, javaTestConfiguration());
    const struct {
        const char* what;
        const char* searchTree;
        std::vector<const char*> kept; // node types, in order
    } cases[] = {
        {"nothing", "[]", {}},
        {"two image fills", "[DisplayDensity{}, [\"fill\", DisplayDensity{}]]", {"Declaration"}},
        {"density and paint", "[DefaultPaintIdentifier{}, DisplayDensity{}]", {"Declaration", "CanvasCacheRequest", "Declaration"}},
        {"every one", "[DefaultTextShadowPaintIdentifier{}, DefaultShadowLayoutIdentifier{}, DefaultShadowPaintIdentifier{}, DefaultPaintIdentifier{}, CurrentTransformationWasChanged{}, DisplayDensity{}]",
         {"Declaration", "CurrentTransformationStack", "CanvasCacheRequest", "Declaration", "CanvasCacheRequest", "CanvasCacheRequest", "CanvasCacheRequest"}},
    };
    for (const auto& c : cases) {
        const DGTreeRef composed =
            declarations.compose(ruleTree(QStringLiteral("LocalGeneralSectionDeclarations{searchTree: %1}").arg(QString::fromUtf8(c.searchTree))));
        std::vector<const DGTree*> items;
        methodsAndroidFlatten(composed, items);
        QStringList types;
        for (const DGTree* item : items)
            types << methodsAndroidType(item);
        QStringList expected;
        for (const char* type : c.kept)
            expected << QString::fromUtf8(type);
        EXPECT_EQ(types.join(u' '), expected.join(u' ')) << c.what << "\n" << methodsAndroidText(composed);
        // The density is the first, and only once.
        if (!c.kept.empty()) {
            ASSERT_FALSE(items.empty());
            EXPECT_EQ(declarations.print(methodsAndroidChild(items.front(), "identifier")), QStringLiteral("displayDensity")) << c.what;
            EXPECT_EQ(methodsAndroidAll(composed, u"AccessProperty").size(), 1u) << c.what;
        }
    }

    const ModuleRun run = methodsAndroidFullRun();
    expectPrinted(run, {
        {"the display density", R"x(DisplayDensityDeclaration{searchTree: [DisplayDensity{}]})x",
         "float displayDensity = context.getResources().getDisplayMetrics().density;\n"},
        {"its uses", R"x(Divide{left: Integer{value: 1}, right: DisplayDensity{}})x", "1 / displayDensity"},
        // A body needing none of them has no section and no comment.
        {"nothing needed", R"x(DrawingMethodImplementation{canvas: Canvas{identifier: "canvas1", locals: LocalItems{}, graphics: [CommentedSection{title: "Star", content: Statement{content: "draw()"}}]}})x",
         "// Star\ndraw();\n\n"},
        {"a density needed", R"x(DrawingMethodImplementation{canvas: Canvas{identifier: "canvas1", locals: LocalItems{}, graphics: [CommentedSection{title: "Star", content: Statement{content: ["scale(", DisplayDensity{}, ")"]}}]}})x",
         "// General Declarations\nfloat displayDensity = context.getResources().getDisplayMetrics().density;\n\n// Star\nscale(displayDensity);\n\n"},
    });
}

// A missing colour, gradient or shadow a graphic's expression names is
// declared among the general declarations, once, and not again when the
// local variables' sections declare it already.
TEST(DGModuleMethodsAndroid, MissingItemsTheGraphicsUse)
{
    const ModuleRun run = methodsAndroidFullRun();
    const struct {
        const char* what;
        const char* searchTree;
        const char* declared; // the identifiers declared, in order
    } cases[] = {
        {"nothing missing", "[Statement{content: \"x\"}]", ""},
        {"a shadow and a colour, each used twice",
         "[A{shadow: MissingShadow{}}, B{color: MissingColor{}}, C{shadow: MissingShadow{}, color: MissingColor{}}]", "missingColor missingShadow"},
        {"a gradient", "[A{gradient: MissingGradient{}}]", "missingGradient"},
        {"already declared for the variables",
         "[Declaration{identifier: MissingColor{}}, GradientDeclaration{identifier: MissingGradient{}}, Declaration{identifier: MissingShadow{}}, "
         "A{color: MissingColor{}, gradient: MissingGradient{}, shadow: MissingShadow{}}]",
         ""},
        {"a missing image has its own section", "[A{image: MissingImage{}}]", ""},
    };
    for (const auto& c : cases) {
        const QString text = run.print(ruleTree(QStringLiteral("LocalGeneralSectionDeclarations{searchTree: %1}").arg(QString::fromUtf8(c.searchTree))));
        QStringList declared;
        static const QRegularExpression declaration(QStringLiteral("^\\w+ (missing\\w+) = "), QRegularExpression::MultilineOption);
        for (auto it = declaration.globalMatch(text); it.hasNext();)
            declared << it.next().captured(1);
        EXPECT_EQ(declared.join(u' ').toStdString(), c.declared) << c.what << "\n" << text.toStdString();
    }
    // The substitutes as Java: red, black to red, a strong red shadow (the
    // cache accesses are the canvas cache's to print).
    testsupport::LogCapture log;
    const QString all = run.print(ruleTree(QStringLiteral(
        "LocalGeneralSectionDeclarations{searchTree: [A{color: MissingColor{}, gradient: MissingGradient{}, shadow: MissingShadow{}}]}")));
    for (const char* line : {"int missingColor = Color.RED;\n", "new DrawlumeGradient(new int[]{Color.BLACK, Color.RED}, new float[]{0f, 1f});\n",
                             "DrawlumeGradient missingGradient = ", "DrawlumeShadow missingShadow = ", ".get(Color.RED, 5.1f, 5.1f, 10f);\n"})
        EXPECT_TRUE(all.contains(QString::fromUtf8(line))) << line << "\n" << all.toStdString();
}

// ---- local images ------------------------------------------------------------------------

TEST(DGModuleMethodsAndroid, LocalImagesDeclareEveryImageUsedWhateverItsUsage)
{
    const ModuleRun run = methodsAndroidFullRun();
#define METHODS_ANDROID_LOGO R"x(LibraryImage{identifier: "logo", name: "Logo", isLocal: false, isParameter: false, extension: "png"})x"
    expectPrinted(run, {
        {"no image, no missing image", R"x(DrawingMethodImplementation{canvas: Canvas{identifier: "canvas1", locals: LocalItems{images: [], allImages: []}, graphics: []}})x",
         "// Empty.\n"},
    });
    // The declarations as trees (the image module makes the image the
    // GlobalCache object's get call): the image, then the missing image's placeholder
    // when a local variable's expression leaves an image missing. The logo
    // is a global image: not among the local images, yet declared, since
    // the body draws it.
    const struct {
        const char* what;
        const char* locals;
        std::vector<const char*> declared; // the declared values' types (the variable's own last)
    } cases[] = {
        {"a global image", "LocalItems{allImages: [" METHODS_ANDROID_LOGO "]}", {"CallMethod"}},
        {"a missing image", "LocalItems{variables: [LibraryVariable{identifier: \"v\", type: Type{identifier: 8}, value: Missing{type: 8}}]}", {"CallMethod", "MissingImage"}},
        {"both", "LocalItems{allImages: [" METHODS_ANDROID_LOGO "], variables: [LibraryVariable{identifier: \"v\", type: Type{identifier: 8}, value: Missing{type: 8}}]}",
         {"CallMethod", "CallMethod", "MissingImage"}},
        {"none", "LocalItems{}", {}},
    };
    for (const auto& c : cases) {
        const DGTreeRef composed = run.compose(ruleTree(QString::fromUtf8(c.locals)));
        QStringList values;
        // (The Java modules have made each declaration an assignment.)
        for (const DGTree* declaration : methodsAndroidAll(composed, u"Assign"))
            values << methodsAndroidType(methodsAndroidChild(declaration, "right"));
        QStringList expected;
        for (const char* value : c.declared)
            expected << QString::fromUtf8(value);
        EXPECT_EQ(values.join(u' '), expected.join(u' ')) << c.what << "\n" << methodsAndroidText(composed);
        bool imagesTitle = false;
        for (const DGTree* title : methodsAndroidAll(composed, u"DocumentationComment"))
            imagesTitle = imagesTitle || run.print(methodsAndroidChild(title, "content")) == u"Local Images";
        EXPECT_EQ(imagesTitle, std::string(c.what) != "none") << c.what;
    }
#undef METHODS_ANDROID_LOGO
}

// ---- the code panel ------------------------------------------------------------------------

// Loads for every configuration while a test of this file runs: the
// canvas's cache section and the drawing canvas printed as the modules
// still to come will print them.
std::atomic<bool> g_methodsAndroidStandInActive{false};
class DGModuleMethodsAndroidPanelStandIn : public DGModule {
public:
    QString name() const override { return QStringLiteral("Methods Android panel stand-in"); }
    bool shouldLoad() const override { return g_methodsAndroidStandInActive.load(); }
    DGModuleMap unparsingMap() const override { return rules().unparsingMap(); }
    DGModuleMap composingMap() const override { return rules().composingMap(); }

private:
    static const DGModule& rules()
    {
        static const DGModulePtr made = DGModuleTestFromRules(QStringLiteral("MethodsAndroidPanel"), R"x(
composing map:
- `ReplaceCanvasCacheAccess{content: $content}` → $content

unparsing map:
- `AddCanvasCache{content: $content}` → $content
- `ContextIdentifier{}` → "context"
)x");
        return *made;
    }
};

class DGModuleMethodsAndroidPanel : public ::testing::Test {
protected:
    void SetUp() override
    {
        DGRegisterModelConverters();
        static std::once_flag registered;
        std::call_once(registered, [] {
            DGModule::registerClass<DGModuleMethodsAndroidPanelStandIn>(QStringLiteral("DGModuleMethodsAndroidPanelStandIn"));
        });
        g_methodsAndroidStandInActive = true;
        document = DLDocument::document();
        document->setOperatingSystem(DLDocument::TargetAndroidJava);
        first = document->allCanvases().front();
        first->setIdentifier(QStringLiteral("canvas1"));
        second = document->desks().front()->addCanvasWithSize(platform::Size(100, 100), platform::Point(400, 0));
        second->setIdentifier(QStringLiteral("badge"));
    }
    void TearDown() override { g_methodsAndroidStandInActive = false; }

    QString code(const std::shared_ptr<DLCanvas>& canvas, QString* main = nullptr)
    {
        const auto generator = DLCodeRulegraft::codeForCanvas(canvas);
        EXPECT_TRUE(generator);
        if (!generator)
            return QString();
        generator->generate();
        if (main)
            *main = generator->mainResource();
        return generator->resources().value(platform::Value(QStringLiteral("Code.java"))).toString();
    }

    std::shared_ptr<DLDocument> document;
    std::shared_ptr<DLCanvas> first;
    std::shared_ptr<DLCanvas> second;
};

TEST_F(DGModuleMethodsAndroidPanel, TheCodePanelShowsTheCanvasMethodInCodeJava)
{
    QString main;
    const QString text = code(first, &main);
    EXPECT_EQ(main, QStringLiteral("Code.java"));
    EXPECT_TRUE(text.contains(QStringLiteral("void drawCanvas1(Canvas canvas) {\n    // Empty.\n}\n"))) << text.toStdString();

    // A text two symbols away still makes the context a parameter: the
    // badge's text through a symbol on the first canvas.
    auto label = DLGraphic::graphicWithCanvas<DLRectangle>(second);
    label->setText(QStringLiteral("Hi"));
    second->rootGroup()->addGraphic(label);
    auto symbol = DLGraphic::graphicWithCanvas<DLSymbol>(first);
    symbol->setSymbolProviderID(second->symbolProviderID());
    first->rootGroup()->addGraphic(symbol);
    ASSERT_TRUE(first->hasTextOrImage());
    EXPECT_TRUE(code(first).contains(QStringLiteral("void drawCanvas1(Canvas canvas, Context context) {\n")));
    EXPECT_TRUE(code(second).contains(QStringLiteral("void drawBadge(Canvas canvas, Context context) {\n")));
}

#undef METHODS_ANDROID_CANVAS_ARGUMENT
#undef METHODS_ANDROID_CONTEXT_ARGUMENT
#undef METHODS_ANDROID_WIDTH_PARAMETER
#undef METHODS_ANDROID_WIDTH_ARGUMENT

} // namespace

// ---- canvases counting upwards ---------------------------------------------------------

namespace {

ModuleRun methodsAndroidFlippingRun()
{
    return ModuleRun::withModules({QStringLiteral("DGModule_Methods_Flipping_Android")}, {}, javaTestConfiguration());
}

// The printed method of a canvas 100 by 40 without graphics, counting
// downwards or not.
QString methodsAndroidFlippingText(const char* isDownwards, const char* arguments = "")
{
    const QString canvas = QStringLiteral("Canvas{identifier: \"canvas1\", isDownwards: %1, hasTextOrImage: false, locals: LocalItems{}, "
                                          "graphics: [], image: ImageOptions{size: Size{width: 100, height: 40}}%2}")
                               .arg(QString::fromUtf8(isDownwards), QString::fromUtf8(arguments));
    const ModuleRun full = ModuleRun::everyModule(javaTestConfiguration(),
                                                  {methodsAndroidNeighbours(),
                                                   DGModuleTestFromRules(QStringLiteral("CacheSectionStandIn"),
                                                                         "unparsing map:\n- `AddCanvasCache{content: $content}` → $content\n")});
    const DGResultPtr result = full.generate(ruleTree(QStringLiteral("StandaloneDrawingMethod{canvas: %1}").arg(canvas)));
    if (!result || result->sources().size() != 1)
        return QString();
    return result->sources().front().string().value_or(QString());
}

} // namespace

// Android's Canvas counts y down from the top left: the method of a canvas
// counting upwards turns it over about the canvas's height, once, in a
// saved state. While pruning, its rotations turn the other way, its ovals'
// arcs run the other way round and its image fills are marked to be drawn
// upright; a downward canvas is left exactly as it is.
// The turn mirrors a shadow's move by its offset and turns text over: on an
// upward canvas every shadow of a fill, stroke, text or group is marked
// turned (none stays the null leaf) and every text is marked to be turned
// upright again; a marked shadow without a shadow is none, and prints as
// the shadow itself.
TEST(DGModuleMethodsAndroid, ShadowsAndTextOfAnUpwardCanvasAreMarked)
{
    const ModuleRun run = methodsAndroidFlippingRun();
    const DGTreeRef pruned = run.prune(ruleTree(QStringLiteral(
        "Canvas{isDownwards: NO, graphics: [Shape{fill: F{outerShadow: \"drop\", innerShadow: NULL}, stroke: S{shadow: \"edge\"}, "
        "text: Text{string: \"x\", outerShadow: NULL, innerShadow: \"drop\"}}, Group{shadow: \"g\", graphics: [Shape{text: "
        "Text{string: \"y\", outerShadow: \"drop\", innerShadow: NULL}}]}]}")));
    EXPECT_TRUE(DGTree::equal(pruned.get(), ruleTree(QStringLiteral(
        "Canvas{isDownwards: UpwardTurned{}, graphics: [Shape{fill: F{outerShadow: TurnedShadow{shadow: \"drop\"}, innerShadow: NULL}, "
        "stroke: S{shadow: TurnedShadow{shadow: \"edge\"}}, text: Text{string: \"x\", outerShadow: NULL, innerShadow: "
        "TurnedShadow{shadow: \"drop\"}, isTurned: YES}}, Group{shadow: TurnedShadow{shadow: \"g\"}, graphics: [Shape{text: "
        "Text{string: \"y\", outerShadow: TurnedShadow{shadow: \"drop\"}, innerShadow: NULL, isTurned: YES}}]}]}")).get()))
        << methodsAndroidText(pruned.get());
    // A canvas counting downwards keeps its shadows and text as they are.
    const DGTreeRef downward = ruleTree(QStringLiteral(
        "Canvas{isDownwards: YES, graphics: [Shape{fill: F{outerShadow: \"drop\"}, text: Text{string: \"x\", innerShadow: \"drop\"}}]}"));
    EXPECT_TRUE(DGTree::equal(run.prune(downward.get()).get(), downward.get())) << methodsAndroidText(run.prune(downward.get()).get());

    const DGTreeRef none = run.compose(ruleTree(QStringLiteral("[TurnedShadow{shadow: NULL}, TurnedShadow{shadow: \"drop\"}]")));
    EXPECT_TRUE(DGTree::equal(none.get(), ruleTree(QStringLiteral("[NULL, TurnedShadow{shadow: \"drop\"}]")).get()))
        << methodsAndroidText(none.get());
    const DGTreeRef printed = run.unparse(ruleTree(QStringLiteral("TurnedShadow{shadow: \"drop\"}")));
    EXPECT_TRUE(DGTree::equal(printed.get(), ruleTree(QStringLiteral("\"drop\"")).get())) << methodsAndroidText(printed.get());
}

TEST(DGModuleMethodsAndroid, AnUpwardCanvasIsTurnedOverOnce)
{
    const ModuleRun run = methodsAndroidFlippingRun();
    ASSERT_EQ(run.modules().size(), 1u);
    for (const auto& [target, loads] : {std::pair<std::uint64_t, bool>{256, true}, {512, false}, {2, false}, {1, false}}) {
        bool found = false;
        for (const DGModulePtr& module : DGModule::modulesForConfiguration(DGConfiguration::configurationForTarget(target)))
            found = found || module->className() == u"DGModule_Methods_Flipping_Android";
        EXPECT_EQ(found, loads) << target;
    }

    const DGTreeRef pruned = run.prune(ruleTree(QStringLiteral(
        "Canvas{isDownwards: NO, graphics: [Shape{transform: Transform{rotation: 30}, path: Oval{startAngle: 10, endAngle: 90, "
        "normalizedStartAngle: 10, normalizedEndAngle: 90}, fill: F{options: ImageOptions{isTiled: NO}}}, Group{transform: "
        "IdentityTransform{}, graphics: [Shape{transform: Transform{rotation: 10}}]}]}")));
    EXPECT_TRUE(DGTree::equal(pruned.get(), ruleTree(QStringLiteral(
        "Canvas{isDownwards: UpwardTurned{}, graphics: [Shape{transform: Transform{rotation: UnaryMinus{value: 30}}, path: "
        "Oval{startAngle: 90, endAngle: 10, normalizedStartAngle: 90, normalizedEndAngle: 10}, fill: F{options: "
        "ImageOptions{isTiled: NO, isTurned: YES}}}, Group{transform: IdentityTransform{}, graphics: [Shape{transform: "
        "Transform{rotation: UnaryMinus{value: 10}}}]}]}")).get()))
        << methodsAndroidText(pruned.get());
    const DGTreeRef downward = ruleTree(QStringLiteral(
        "Canvas{isDownwards: YES, graphics: [Shape{transform: Transform{rotation: 30}, path: Oval{startAngle: 10, endAngle: 90}}]}"));
    EXPECT_TRUE(DGTree::equal(run.prune(downward.get()).get(), downward.get()));
    // A downward canvas whose origin is its top left corner stays as it
    // is; one whose origin sits elsewhere is marked to move there.
    const DGTreeRef atCorner = ruleTree(QStringLiteral("Canvas{isDownwards: YES, originFromTopLeft: Point{x: 0, y: 0}, graphics: []}"));
    EXPECT_TRUE(DGTree::equal(run.prune(atCorner.get()).get(), atCorner.get()));
    const DGTreeRef moved = run.prune(ruleTree(QStringLiteral("Canvas{isDownwards: YES, originFromTopLeft: Point{x: 5, y: 7}, graphics: []}")));
    EXPECT_TRUE(DGTree::equal(moved.get(), ruleTree(QStringLiteral(
        "Canvas{isDownwards: DownwardMoved{frames: []}, originFromTopLeft: Point{x: 5, y: 7}, graphics: []}")).get()))
        << methodsAndroidText(moved.get());
    // A symbol's canvas is left as it is: its drawing method moves to its origin.
    const DGTreeRef referenced = ruleTree(QStringLiteral("ReferencedCanvas{identifier: \"s\", isDownwards: NO, origin: Point{x: 5, y: 7}}"));
    EXPECT_TRUE(DGTree::equal(run.prune(referenced.get()).get(), referenced.get())) << methodsAndroidText(referenced.get());

    // The resized method turns inside the resized frame, about the design
    // height.
    const DGTreeRef resized = run.compose(ruleTree(QStringLiteral(
        "MainDrawingMethodImplementation{wantsResizing: YES, canvas: Canvas{identifier: \"c\", isDownwards: UpwardTurned{}, "
        "locals: [], graphics: [G{}], image: ImageOptions{size: Size{width: 100, height: 40}}}}")));
    const QString resizedText = resized ? resized->description() : QString();
    EXPECT_TRUE(resizedText.contains(QStringLiteral("ApplyDrawingResizing"))) << resizedText.toStdString();
    EXPECT_LT(resizedText.indexOf(QStringLiteral("ApplyDrawingResizing")), resizedText.indexOf(QStringLiteral("<Scale>")))
        << resizedText.toStdString();

    // Printed: the turn, once, in its own saved state; none downwards.
    const QString upwardText = methodsAndroidFlippingText("NO");
    EXPECT_EQ(upwardText.count(QStringLiteral("canvas.scale(1f, -1f);")), 1) << upwardText.toStdString();
    EXPECT_TRUE(upwardText.contains(QStringLiteral("    canvas.save();\n    canvas.translate(0f, 40f);\n    canvas.scale(1f, -1f);\n")))
        << upwardText.toStdString();
    EXPECT_TRUE(upwardText.contains(QStringLiteral("canvas.restore();"))) << upwardText.toStdString();
    const QString downwardText = methodsAndroidFlippingText("YES");
    EXPECT_FALSE(downwardText.isEmpty());
    EXPECT_FALSE(downwardText.contains(QStringLiteral("scale("))) << downwardText.toStdString();
    EXPECT_FALSE(downwardText.contains(QStringLiteral("canvas.save();"))) << downwardText.toStdString();
}

// A frame parameter arrives counting downwards, as every rectangle an
// Android caller passes: inside the turn the drawing lays out by the same
// rectangle turned about the canvas's height, under a name of its own.
// The turn swaps a rounded rectangle's top and bottom corners, a symbol
// drawn in the turn is marked so (its rectangle is turned back), and a
// shadow's offset is turned back.
TEST(DGModuleMethodsAndroid, AnUpwardCanvasTurnsItsFrameParameters)
{
    const ModuleRun run = methodsAndroidFlippingRun();
    const DGTreeRef pruned = run.prune(ruleTree(QStringLiteral(
        "Canvas{isDownwards: NO, arguments: [CanvasParameter{identifier: \"pieFrame\", type: Type{identifier: 10}}, "
        "CanvasParameter{identifier: \"tint\", type: Type{identifier: 2}}], graphics: [Shape{autoresizing: Autoresizing{identifier: "
        "\"pieFrame\"}, path: RoundedRectangle{rounded: Corners{topLeft: YES, topRight: NO, bottomLeft: NO, bottomRight: YES}}}, "
        "Shape{autoresizing: Autoresizing{identifier: \"localFrame\"}}, Symbol{canvas: ReferencedCanvas{identifier: \"s\", isDownwards: YES}}]}")));
    EXPECT_TRUE(DGTree::equal(pruned.get(), ruleTree(QStringLiteral(
        "Canvas{isDownwards: UpwardTurned{frames: [\"pieFrame\"]}, arguments: [CanvasParameter{identifier: \"pieFrame\", type: "
        "Type{identifier: 10}}, CanvasParameter{identifier: \"tint\", type: Type{identifier: 2}}], graphics: [Shape{autoresizing: "
        "Autoresizing{identifier: \"pieFrameTurned\"}, path: RoundedRectangle{rounded: Corners{topLeft: NO, topRight: YES, "
        "bottomLeft: YES, bottomRight: NO}}}, Shape{autoresizing: Autoresizing{identifier: \"localFrame\"}}, Symbol{canvas: "
        "ReferencedCanvas{identifier: \"s\", isDownwards: YES, inTurnedCanvas: YES}}]}")).get()))
        << methodsAndroidText(pruned.get());

    // Printed after the turn, before the graphics; nothing without frames.
    const QString text = methodsAndroidFlippingText("NO", ", arguments: [CanvasParameter{identifier: \"pieFrame\", type: Type{identifier: 10}, "
                                                          "value: Rectangle{x: 0, y: 0, width: 50, height: 20}, isRootFrame: true}]");
    EXPECT_TRUE(text.contains(QStringLiteral("    canvas.scale(1f, -1f);\n    RectF pieFrameTurned = CacheForCanvas1.pieFrameTurned;\n"
                                             "    pieFrameTurned.set(pieFrame.left, 40f - pieFrame.bottom, pieFrame.right, 40f - pieFrame.top);\n")))
        << text.toStdString();
    EXPECT_FALSE(methodsAndroidFlippingText("NO").contains(QStringLiteral("Turned"))) << methodsAndroidFlippingText("NO").toStdString();
    EXPECT_FALSE(methodsAndroidFlippingText("YES", ", arguments: [CanvasParameter{identifier: \"pieFrame\", type: Type{identifier: 10}, "
                                                   "value: Rectangle{x: 0, y: 0, width: 50, height: 20}, isRootFrame: true}]")
                     .contains(QStringLiteral("Turned")));
}
