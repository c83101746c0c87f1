// Android shape sections as the rule engine composes and prints them,
// compiled and run on the JVM against the Android stand-ins in one program:
// the cached rectangles are set where the shapes lie (a resizing frame's
// shape from the frame passed in), the per-corner radii are limited to half
// the shorter side at run time, and a bound arc's sweep formula brings any
// start angle into 0 to below 360. A dashed stroke's Paint calls compile
// and its cached dash effect is made; the dash-effect class follows the
// main class and keeps one effect per dash setting. The nodes other modules
// print (shadows, graphics-state wrappers, addRect) are left out; a
// wrapper's content is kept.

#include "CodeCheck.h"

#include "rulegraft/DGConfiguration.h"
#include "rulegraft/DGModule.h"
#include "rulegraft/DGPrinter.h"
#include "rulegraft/DGProcessor.h"
#include "rulegraft/core/DGContainers.h"
#include "rulegraft/core/DGRewriter.h"
#include "rulegraft/modules/AndroidGraphicsCases.h"
#include "rulegraft/modules/DGRuleFile.h"
#include "support/TestSupport.h"

#include <QSet>

#include <gtest/gtest.h>

using namespace codecheck;

namespace {

// The blending module's two codes the fixtures use, and the printed forms
// of the canvas cache's field access, the canvas and the default paint.
const char* const kAndroidShapesRunNeighbours = R"x(
composing map:
- `BlendMode{blendMode: 0}` → `AndroidBlendMode{humanName: "Normal", androidName: "SRC_OVER"}`

unparsing map:
- `CanvasCacheAccess{identifier: $identifier}` → `["CacheForCanvas.", $identifier]`
- `DrawingContext{}` → "canvas"
- `DefaultPaintIdentifier{}` → "paint"
)x";

// The module is a thin shell around one parsed rule text: the constructor parses it, and both map
// methods read their phase from that same parsed file. A further rule for the fixtures goes into
// the text, with no change to the class as long as it belongs to one of these two phases.
class AndroidShapesRunNeighbours : public DGModule {
public:
    AndroidShapesRunNeighbours()
        : m_file(DGRuleFile::parse(QStringLiteral("AndroidShapesRunNeighbours.rules"), QString::fromUtf8(kAndroidShapesRunNeighbours)))
    {
        // A constructor cannot use the `ASSERT` forms, which return from the function they stand
        // in. A broken rule text is therefore recorded as a failure with its message, and the run
        // goes on.
        EXPECT_TRUE(m_file->isValid()) << m_file->error().toStdString();
    }
    QString name() const override { return QStringLiteral("Android shapes run: neighbours"); }
    bool shouldLoad() const override { return true; }
    DGModuleMap composingMap() const override { return m_file->map(DGRulePhase::Composing); }
    // These rules decide the names in the printed Java. An access with the identifier `plainRect`,
    // for example, is printed as `CacheForCanvas.plainRect`, so the class name in the rule must
    // stay equal to that of the cache class in the test's program. The same holds for `canvas` and
    // `paint`, which are parameters of the `draw_` methods.
    DGModuleMap unparsingMap() const override { return m_file->map(DGRulePhase::Unparsing); }

private:
    std::shared_ptr<const DGRuleFile> m_file;
};

const DGProcessorPtr& androidShapesProcessor()
{
    // The lambda runs once, on the first call, and the result is shared by the later ones.
    // Composing, unparsing and printing thus work with one and the same set of modules.
    static const DGProcessorPtr processor = [] {
        const DGConfigurationPtr java = DGConfiguration::configurationForTarget(256);
        // The shapes' statements as the drawing modules leave them (the
        // walk below reads their nested states): without the graphics-call
        // modules, which have their own check.
        DGModuleSet modules;
        // Modules are matched by class name against the graphics list, and those found there are
        // dropped; the rest keep their order.
        for (const DGModulePtr& module : DGModule::modulesForConfiguration(java))
            if (!androidGraphicsModuleClasses().contains(module->className()))
                modules.push_back(module);
        // Added by hand, because it is not among the configuration's own modules. It brings the
        // rule for blend mode 0, the value that `androidShapesShape` writes into each shape.
        modules.push_back(std::make_shared<AndroidShapesRunNeighbours>());
        return DGProcessor::processorWithModules(java, modules);
    }();
    return processor;
}

// The rule-file parser doubles as a reader for single trees: the notation is put under a
// `composing cleanup:` heading as its only entry and read back as the first pattern of that list.
// The notation therefore has to be a complete entry in the rule syntax.
DGTreeRef androidShapesTree(const QString& notation)
{
    const auto file = DGRuleFile::parse(QStringLiteral("tree"), QStringLiteral("composing cleanup:\n") + notation + u'\n');
    // This check does not stop the function, so the code after it must cope with a file that
    // failed to parse.
    EXPECT_TRUE(file->isValid()) << file->error().toStdString();
    const DGPatternList trees = file->cleanup(DGRulePhase::Composing);
    // Taking the front of an empty list is undefined, so an empty result is answered with an empty
    // reference instead.
    return trees.isEmpty() ? DGTreeRef() : trees.front();
}

// Printing takes two steps: the unparsing rules turn the tree into printable pieces, and the
// printer joins those into text. The tree passed in must already be composed, because no composing
// rule is applied here.
QString androidShapesJava(const DGTree* tree)
{
    const DGProcessorPtr& processor = androidShapesProcessor();
    DGRewriteStop stop = DGRewriteStop::None;
    // A null tree skips the rewriter and leaves an empty reference for the printer. This lets
    // callers pass the result of `androidShapesChild` straight on without testing it.
    const DGTreeRef unparsed = tree ? processor->unparsingRewriter()->transformTree(tree, &stop) : DGTreeRef();
    return processor->printer()->codeFromTree(unparsed);
}

const DGTree* androidShapesChild(const DGTree* tree, const char* key)
{
    // A null tree is passed on as a null node, so lookups can be chained without a test at each
    // step.
    return DGNodeChildForKey(tree ? tree->asNode() : nullptr, DGKey(key));
}

// The composed section's statements as Java lines; the cache requests as
// static fields of the cache class.
void androidShapesStatements(const DGTree* tree, QStringList& body, QSet<QString>& cacheFields)
{
    // A wrapper without a `content` child arrives here as null and adds nothing.
    if (!tree)
        return;
    // Nested sequences are flattened into the one list in their original order, which matters
    // because a later statement may use what an earlier one has set up.
    if (tree->kind() == DGTreeClass::Kind::Sequence) {
        for (const DGTree* element : *static_cast<const DGSequence*>(tree))
            androidShapesStatements(element, body, cacheFields);
        return;
    }
    // Nodes of these types are dropped together with everything below them; the walk does not go
    // into them. A type that should lose only its wrapper belongs in the `content` branch instead.
    static const QSet<QString> leftOut{QStringLiteral("StrokeShape"), QStringLiteral("TextShape"), QStringLiteral("PathAddRect"),
                                       QStringLiteral("ApplyShadow"),
                                       QStringLiteral("ApplyTransform"), QStringLiteral("NewPaintIfBlendModeIsNotNormal"),
                                       QStringLiteral("DocumentationComment")};
    // A tree that is neither a sequence nor a node gets an empty type. It matches none of the
    // named branches and is printed as it stands by the last one.
    const DGNode* node = tree->asNode();
    const QString type = node ? node->type() : QString();
    // The request becomes a field declaration, not a statement of the method. Keeping the
    // declarations in a set means that the same request made twice yields one field, where Java
    // would reject two of the same name. All three parts are filled in by a single `arg` call, so
    // a percent sign in one of them is not taken for a placeholder.
    if (type == u"CanvasCacheRequest") {
        cacheFields.insert(QStringLiteral("static %1 %2 = %3;")
                               .arg(androidShapesJava(androidShapesChild(tree, "type")), androidShapesJava(androidShapesChild(tree, "identifier")),
                                    androidShapesJava(androidShapesChild(tree, "value"))));
    } else if (type == u"NestedDrawingState" || type == u"TransparencyLayer") {
        // Only the content is followed, so the calls that would open and close the wrapper do not
        // appear in the Java.
        androidShapesStatements(androidShapesChild(tree, "content"), body, cacheFields);
    } else if (type == u"FillShape") {
        // Of a fill only the draw call is kept; its other children are not printed.
        body << androidShapesJava(androidShapesChild(tree, "drawCall"));
    } else if (!leftOut.contains(type)) {
        body << androidShapesJava(tree);
    }
}

// The design frame is 100 wide, while the test passes in one 200 wide. A shape at x 10 with width
// 30 has margins of 10 and 60; with only the x dimension flexible, its right edge moves to 200 -
// 60 = 140 and its width grows to 130. The height of 100 is the same in both frames, so the
// vertical edges stay at 20 and 60.
#define ANDROID_SHAPES_FRAME                                                                                          \
    R"x(Autoresizing{identifier: "frame", name: "Frame", rectangle: Rectangle{x: 0, y: 0, width: 100, height: 100}, onlyMoves: false, flexibles: Springs{x: SpringAxis{position: false, dimension: true, remainder: false}, y: SpringAxis{position: false, dimension: false, remainder: true}}})x"

QString androidShapesShape(const char* identifier, const char* rectangle, const char* path, const char* autoresizing = "Null",
                           const char* transform = "IdentityTransform{}", const char* stroke = "Stroke{color: Null}")
{
    // The parts are pasted in as notation without quoting, so each must be well formed by itself;
    // a path left open would break the whole shape. The identifier fills both name fields and is
    // also the stem of the cached field names, as in `plainRect` and `topCornerRadii`. The
    // defaults give a shape with no frame, no transform and no stroke colour.
    return QStringLiteral("ConvertRectangleToJavaRectangle{content: Shape{name: \"%1\", identifier: \"%1\", isVisible: true, "
                          "rectangle: %2, autoresizing: %3, opacity: 1, blendMode: 0, path: %4, transform: %5, "
                          "fill: Fill{fill: \"red\"}, stroke: %6, text: Null}}")
        .arg(QString::fromUtf8(identifier), QString::fromUtf8(rectangle), QString::fromUtf8(autoresizing), QString::fromUtf8(path),
             QString::fromUtf8(transform), QString::fromUtf8(stroke));
}

// The dash-effect class as the style-class file receives it once a dash
// effect was requested: composed, unparsed and printed.
QString androidShapesDashClass()
{
    const DGProcessorPtr& processor = androidShapesProcessor();
    DGRewriteStop stop = DGRewriteStop::None;
    // The class is written only in answer to a request found in the searched list, so the list
    // holds one for the dash-effect type. The composed result then goes through the same unparsing
    // and printing as the shapes.
    const DGTreeRef composed = processor->composingRewriter()->transformTree(
        androidShapesTree(QStringLiteral("DashPathEffectClass{searchTree: [CanvasCacheRequest{type: TypeDrawlumeDashPathEffect{}}]}")),
        &stop);
    return androidShapesJava(composed);
}

// The fixtures are composed one by one into static methods and shared cache fields, then compiled
// as a single program. Its output is checked against the numbers worked out below.
TEST(AndroidShapesRun, SectionsCompileAndComputeTheirRectanglesAndRadii)
{
    const QString missing = javaRunToolsMissing();
    DL_REQUIRE_TOOL(missing.isEmpty(), missing.toStdString());

    const char* const rect = "Rectangle{x: 10, y: 20, width: 30, height: 40}";
    const char* const small = "Rectangle{x: 0, y: 0, width: 10, height: 10}";
    // The order here is top left, top right, bottom left, bottom right. The radii array of an
    // Android path runs clockwise instead, with two entries per corner, so bottom right takes
    // entries 4 and 5 and bottom left 6 and 7.
    const char* const corners = "Corners{topLeft: %1, topRight: %2, bottomLeft: %3, bottomRight: %4}";
    // The result is a `std::string` held in a local, because the fixtures pass its `c_str()` on
    // and that pointer is good only while the string lives.
    auto rounded = [&](const char* r, const char* radius, const QString& rounding) {
        return QStringLiteral("RoundedRectangle{rectangle: %1, cornerRadius: %2, rounded: %3}")
            .arg(QString::fromUtf8(r), QString::fromUtf8(radius), rounding)
            .toStdString();
    };
    const QString all = QString::fromUtf8(corners).arg(QStringLiteral("true"), QStringLiteral("true"), QStringLiteral("true"), QStringLiteral("true"));
    const std::string plainPath = rounded(rect, "0", all);
    // Radius 8 on a 10 by 10 rectangle is more than half its side. This shape is compiled and
    // drawn, but its radii are not printed, so only a compile or run error in it would show.
    const std::string roundPath = rounded(small, "8", all);
    // Half the shorter side of this rectangle is 15, so a radius of 8 passes the limit unchanged,
    // and only the two upper corners carry it.
    const std::string topPath = rounded(rect, "8", QString::fromUtf8(corners).arg(QStringLiteral("true"), QStringLiteral("true"), QStringLiteral("false"), QStringLiteral("false")));
    const std::string diagonalPath = rounded(rect, "20", QString::fromUtf8(corners).arg(QStringLiteral("true"), QStringLiteral("false"), QStringLiteral("false"), QStringLiteral("true")));
    const char* const slicePath =
        "Oval{rectangle: Rectangle{x: 10, y: 20, width: 30, height: 40}, isAutoresizable: false, startAngle: 270, endAngle: 90, "
        "normalizedStartAngle: 270, normalizedEndAngle: 90, isClosed: true, isClockwise: false, path: Null}";
    // The start angle is the quoted name `a`, not a number, so the printed formula refers to a
    // Java variable of that name. Both the `draw_` methods and `sweep` declare a parameter `a` for
    // it.
    const char* const spinPath =
        "Oval{rectangle: Rectangle{x: 10, y: 20, width: 30, height: 40}, isAutoresizable: false, startAngle: \"a\", endAngle: 90, "
        "normalizedStartAngle: \"a\", normalizedEndAngle: 90, isClosed: false, isClockwise: false, path: Null}";
    // The identifier is given twice, here and inside the shape, and both must agree: this one
    // names the `draw_` method, the other the cached fields that `main` reads.
    const struct {
        const char* identifier;
        QString shape;
    } fixtures[] = {
        {"plain", androidShapesShape("plain", rect, plainPath.c_str())},
        {"round", androidShapesShape("round", small, roundPath.c_str())},
        {"top", androidShapesShape("top", rect, topPath.c_str())},
        {"diagonal", androidShapesShape("diagonal", rect, diagonalPath.c_str())},
        {"slice", androidShapesShape("slice", rect, slicePath)},
        {"spin", androidShapesShape("spin", rect, spinPath)},
        {"framed", androidShapesShape("framed", rect, plainPath.c_str(), ANDROID_SHAPES_FRAME)},
        {"turned", androidShapesShape("turned", rect, topPath.c_str(), ANDROID_SHAPES_FRAME,
                                      "Transform{rotation: 30, scale: Scale{horizontal: 1, vertical: 1}, offset: Point{x: 25, y: 40}}")},
        // A stroke with every setting: round join, square cap, miter limit,
        // dash, on the default paint.
        {"dashed", androidShapesShape("dashed", rect, plainPath.c_str(), "Null", "IdentityTransform{}",
                                      "Stroke{color: JavaConstant{receiver: \"Color\", name: \"BLACK\"}, width: 2, "
                                      "extra: ExtraStrokeProperties{joinStyle: 1, capStyle: 2, miterLimit: 10}, "
                                      "pattern: StrokePattern{dash: 4, gap: 2, phase: 0}, shadow: Null}")},
    };

    // The cache fields of all the fixtures end up in one Java class, so two fixtures must not
    // share an identifier.
    QSet<QString> cacheFields;
    QString methods;
    QString spinSweep;
    for (const auto& fixture : fixtures) {
        DGRewriteStop stop = DGRewriteStop::None;
        const DGTreeRef composed = androidShapesProcessor()->composingRewriter()->transformTree(androidShapesTree(fixture.shape), &stop);
        ASSERT_TRUE(composed) << fixture.identifier;
        QStringList body;
        androidShapesStatements(composed, body, cacheFields);
        // All methods take the same parameters, whether a shape uses them or not, so `main` can
        // call them alike. `frame` matches the identifier in the frame macro. The statements are
        // joined without a separator, so each printed one has to be complete in itself.
        methods += QStringLiteral("static void draw_%1(Canvas canvas, Paint paint, RectF frame, float a) {\n%2}\n")
                       .arg(QString::fromUtf8(fixture.identifier), body.join(QString()));
        if (QByteArray(fixture.identifier) == "spin") {
            // The sweep argument of the arc alone, as a function of a.
            std::vector<const DGTree*> pending{composed.get()};
            // The walk ends at the first arc found or when no tree is left. The pending pointers
            // are borrowed from `composed`, which lives until the end of this pass.
            while (!pending.empty() && spinSweep.isEmpty()) {
                const DGTree* tree = pending.back();
                pending.pop_back();
                if (tree->kind() == DGTreeClass::Kind::Sequence) {
                    for (const DGTree* element : *static_cast<const DGSequence*>(tree))
                        pending.push_back(element);
                } else if (const DGNode* node = tree->asNode()) {
                    const DGTree* name = node->child(DGKey("name"));
                    // Not every node has a `name` child, so it is tested before its string is
                    // read.
                    if (node->type() == u"CallMethod" && name && name->string() == QStringLiteral("addArc")) {
                        const DGTree* arguments = node->child(DGKey("arguments"));
                        // The arguments of `addArc` are the rectangle, the start angle and the
                        // sweep angle, so index 2 is the sweep.
                        spinSweep = androidShapesJava(static_cast<const DGSequence*>(arguments)->at(2));
                    }
                    for (const auto& pair : *node)
                        pending.push_back(pair.child);
                }
            }
        }
    }
    // With no arc found, `sweep` would become a bare `return ;` and fail in the compiler. Stopping
    // here points to the composed tree instead.
    ASSERT_FALSE(spinSweep.isEmpty());
    QStringList fields = cacheFields.values();
    // A `QSet` has no fixed order, so sorting keeps the program text the same from run to run.
    // Alphabetical order is not the order of the requests, so one field's initial value should not
    // refer to another field.
    fields.sort();

    // The four texts are filled in by one `arg` call, which does not search inserted text again; a
    // remainder operator in the generated Java is therefore left alone. `main` calls the `draw_`
    // methods before it prints, because the cached rectangles and radii get their values only
    // while drawing. `draw_dashed` likewise runs before its cached effect is read with the same 4,
    // 2 and 0.
    const QString program =
        QStringLiteral(
            "import android.graphics.*;\nimport java.util.Arrays;\n\npublic class DLAndroidShapesRun {\n"
            "static class CacheForCanvas {\n%1\n}\n%2"
            "static float sweep(float a) {\n  return %3;\n}\n"
            "static String edges(RectF r) { return r.left + \" \" + r.top + \" \" + r.right + \" \" + r.bottom; }\n"
            "public static void main(String[] args) {\n"
            "  Canvas canvas = new Canvas();\n  Paint paint = new Paint();\n  RectF frame = new RectF(0f, 0f, 200f, 100f);\n"
            "  draw_plain(canvas, paint, frame, 0f);\n  draw_round(canvas, paint, frame, 0f);\n  draw_top(canvas, paint, frame, 0f);\n"
            "  draw_diagonal(canvas, paint, frame, 0f);\n  draw_slice(canvas, paint, frame, 0f);\n  draw_spin(canvas, paint, frame, 0f);\n"
            "  draw_framed(canvas, paint, frame, 0f);\n  draw_turned(canvas, paint, frame, 0f);\n"
            "  System.out.println(\"plain \" + edges(CacheForCanvas.plainRect));\n"
            "  System.out.println(\"framed \" + edges(CacheForCanvas.framedRect));\n"
            "  System.out.println(\"top \" + Arrays.toString(CacheForCanvas.topCornerRadii));\n"
            "  System.out.println(\"diagonal \" + Arrays.toString(CacheForCanvas.diagonalCornerRadii));\n"
            "  for (float a : new float[]{270f, 0f, -90f, 720f, 90f}) System.out.println(\"sweep \" + a + \" \" + sweep(a));\n"
            "  draw_dashed(canvas, paint, frame, 0f);\n"
            "  System.out.println(\"dashed \" + Arrays.toString(CacheForCanvas.dashedPathDashEffect.get(4f, 2f, 0f).intervals));\n"
            "  DrawlumeDashPathEffect dashes = new DrawlumeDashPathEffect();\n"
            "  System.out.println(\"dash first \" + (dashes.get(0f, 0f, 0f) == null));\n"
            "  DashPathEffect first = dashes.get(4f, 2f, 0f);\n"
            "  DashPathEffect again = dashes.get(4f, 2f, 0f);\n"
            "  DashPathEffect other = dashes.get(5f, 2f, 0f);\n"
            "  System.out.println(\"dash kept \" + (first == again) + \" renewed \" + (other != first) + \" \" + "
            "Arrays.toString(other.intervals) + \" \" + other.phase);\n"
            "}\n}\n%4")
            .arg(fields.join(u'\n'), methods, spinSweep, androidShapesDashClass());

    QStringList output;
    const QString failure = runJavaProgram(QStringLiteral("android shapes run"), program, &output);
    ASSERT_TRUE(failure.isEmpty()) << failure.toStdString() << "\n" << program.toStdString();
    // A sweep line gives the start angle and then the result. From 270 to 90 is -180, brought to
    // 180 by adding 360; from 720 it is -630, which becomes 90 after two turns. Equal angles give
    // 0, not 360.
    const char* const expected[] = {
        "plain 10.0 20.0 40.0 60.0",
        // The frame is twice as wide: the width stretches, margins stay.
        "framed 10.0 20.0 140.0 60.0",
        "top [8.0, 8.0, 8.0, 8.0, 0.0, 0.0, 0.0, 0.0]",
        // Radius 20 on a 30-wide rectangle: limited to 15; top-left and
        // bottom-right (entries 0, 1 and 4, 5).
        "diagonal [15.0, 15.0, 0.0, 0.0, 15.0, 15.0, 0.0, 0.0]",
        // End 90: sweeps from 0 to below 360.
        "sweep 270.0 180.0",
        "sweep 0.0 90.0",
        "sweep -90.0 180.0",
        "sweep 720.0 90.0",
        "sweep 90.0 0.0",
        "dashed [4.0, 2.0]",
        // The kept values start at 0: no effect yet.
        "dash first true",
        "dash kept true renewed true [5.0, 2.0] 0.0",
    };
    // The lines are looked up one at a time, so their order and any extra output are not checked,
    // and each missing line is reported by itself. An entry must match in full, including the
    // decimal part of each float.
    for (const char* line : expected)
        EXPECT_TRUE(output.contains(QString::fromUtf8(line))) << line << "\n" << output.join(u'\n').toStdString() << "\n"
                                                              << program.toStdString();
}

#undef ANDROID_SHAPES_FRAME

} // namespace
