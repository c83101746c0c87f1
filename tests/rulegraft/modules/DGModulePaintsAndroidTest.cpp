// Paints (Android): fills and strokes of shapes as paint operations on the
// default paint, the paint operations as Paint calls on the named or the
// default paint, the shared-paint declarations, the reset before a blended
// layer and the dash-effect class. Fills and strokes are given as the
// pruning phase leaves them; the nodes the Android graphics module expands
// (shadows, gradients, images, the even-odd call, drawing states) are
// checked as trees, the Paint calls as the Java modules print them.
#include "rulegraft/modules/ModuleRun.h"

#include <QSet>

#include <gtest/gtest.h>

namespace {

// Stand-ins until the library, blending, graphics and cache modules exist:
// library colours print their name, the cache field access and the drawing
// canvas their fixed forms, the blend modes 0 and 1 their Android form, and
// an absent shadow or a non-zero winding rule is deleted, as the graphics
// module does.
const char* const kPaintsAndroidNeighbours = R"x(
composing map:
- `ApplyShadow{shadow: Null}` → DISCARD
- `ApplyInnerShadow{shadow: Null}` → DISCARD
- `SetPathEvenOddFill{evenOdd: false}` → DISCARD
- `BlendMode{blendMode: 0}` → `AndroidBlendMode{humanName: "Normal", androidName: "SRC_OVER"}`
- `BlendMode{blendMode: 1}` → `AndroidBlendMode{humanName: "Multiply", androidName: "MULTIPLY"}`

unparsing map:
- `LibraryColor{name: $name}` → $name
- `LibraryVariable{name: $name}` → $name
- `CanvasCacheAccess{identifier: $identifier}` → `["CacheForCanvas.", $identifier]`
- `DrawingContext{}` → "canvas"
)x";

// The rules text is parsed into a new module on each call. Both run helpers hand it over as an
// additional module, so its rules take part in composing and printing beside those of the module
// under test.
DGModulePtr paintsAndroidNeighbours() { return DGModuleTestFromRules(QStringLiteral("PaintsAndroidNeighbours"), kPaintsAndroidNeighbours); }

// The module alone: its trees as its rules write them.
ModuleRun paintsAndroidRulesRun()
{
    return ModuleRun::withModules({QStringLiteral("DGModule_Paints_Android")}, {paintsAndroidNeighbours()}, javaTestConfiguration());
}

// Every module of the Android Java target, Java printed.
ModuleRun paintsAndroidFullRun() { return ModuleRun::everyModuleButAndroidGraphics(javaTestConfiguration(), {paintsAndroidNeighbours()}); }

// The text goes into failure messages, so a null tree gives "(none)" and the message can be
// streamed without a check first.
std::string paintsAndroidText(const DGTree* tree) { return tree ? tree->description().toStdString() : std::string("(none)"); }

// A null tree and a tree that is not a node both reach the lookup as a null node, so callers can
// pass the result of an earlier lookup straight in.
const DGTree* paintsAndroidChild(const DGTree* tree, const char* key) { return DGNodeChildForKey(tree ? tree->asNode() : nullptr, key); }

// Sequences, plain values and null trees have no type and give an empty string. That matches none
// of the type names the outline compares with, so such an item falls through to being printed.
QString paintsAndroidType(const DGTree* tree)
{
    const DGNode* node = tree ? tree->asNode() : nullptr;
    return node ? node->type() : QString();
}

// Splices nested sequences into one flat list in reading order: [a, [b, [c]]] gives a, b, c, and
// an empty sequence gives nothing. Nodes are added whole and not entered. The pointers are
// borrowed, so the tree must outlive the list.
void paintsAndroidFlatten(const DGTree* tree, std::vector<const DGTree*>& out)
{
    if (!tree)
        return;
    if (tree->kind() == DGTreeClass::Kind::Sequence) {
        for (const DGTree* element : *static_cast<const DGSequence*>(tree))
            paintsAndroidFlatten(element, out);
        return;
    }
    out.push_back(tree);
}

// Walks the tree depth first and adds a node before anything found beneath it, so results come in
// document order and tests may rely on their index. The pointers are borrowed from the tree, which
// is why callers keep the composed DGTreeRef in a local while they use the list.
void paintsAndroidCollect(const DGTree* tree, QStringView type, std::vector<const DGTree*>& out)
{
    // Children are passed on by the loops below without a check, so the null test is made here
    // once for all of them.
    if (!tree)
        return;
    if (tree->kind() == DGTreeClass::Kind::Sequence) {
        for (const DGTree* element : *static_cast<const DGSequence*>(tree))
            paintsAndroidCollect(element, type, out);
    } else if (const DGNode* node = tree->asNode()) {
        if (node->type() == type)
            out.push_back(node);
        // A node that matched is searched as well, so a match nested inside another match is
        // listed too and adds to the count.
        for (const auto& pair : *node)
            paintsAndroidCollect(pair.child, type, out);
    }
}

std::size_t paintsAndroidCount(const DGTree* tree, QStringView type)
{
    std::vector<const DGTree*> found;
    paintsAndroidCollect(tree, type, found);
    return found.size();
}

// The composed statements one per line: Java text where the Java modules
// print it, an empty line as "", a cache request as "cache <type> <name> =
// <value>", a nested drawing state with its content indented, and the
// graphics module's nodes as their type.
QStringList paintsAndroidOutline(const ModuleRun& run, const DGTree* tree, const QString& indent = QString())
{
    // These nodes are shown by type instead of being printed, so a test can still see where they
    // stand among the printed statements. A type missing from this set goes to the printer, and if
    // that prints nothing for it, the node leaves no trace in the outline.
    static const QSet<QString> foreign{QStringLiteral("ApplyShadow"),
                                       QStringLiteral("ApplyInnerShadow"),
                                       QStringLiteral("SetPathEvenOddFill"),
                                       QStringLiteral("ApplyGradientFillWithShadow"),
                                       QStringLiteral("ApplyImageFillWithShadow"),
                                       QStringLiteral("UNEXPECTED"),
                                       QStringLiteral("TransparencyLayer")};
    std::vector<const DGTree*> items;
    // Rules may return sequences inside sequences. Flattening first makes the outline independent
    // of that nesting, so a change in how the statements are grouped does not alter the expected
    // text.
    paintsAndroidFlatten(tree, items);
    QStringList lines;
    for (const DGTree* item : items) {
        const QString type = paintsAndroidType(item);
        if (type == u"BlankLine") {
            // The blank line needs its own case because the printing branch drops empty pieces. It
            // is added without indentation, and it is the reason most expected texts in the tests
            // begin with a newline.
            lines << QString();
        } else if (type == u"CanvasCacheRequest") {
            // All three values are filled in by one arg call, so a percent sign in an already
            // printed value is not taken for a placeholder. The type, name and value are printed
            // through the run and therefore appear as Java text.
            lines << indent + QStringLiteral("cache %1 %2 = %3")
                                  .arg(run.print(paintsAndroidChild(item, "type")), run.print(paintsAndroidChild(item, "identifier")),
                                       run.print(paintsAndroidChild(item, "value")));
        } else if (type == u"NestedDrawingState") {
            lines << indent + type + QStringLiteral(" {");
            // The content goes through the same function with four more spaces of indentation, so
            // cache requests and graphics nodes inside a drawing state are shown in the same way
            // as those outside it.
            lines << paintsAndroidOutline(run, paintsAndroidChild(item, "content"), indent + QStringLiteral("    "));
            lines << indent + u'}';
        } else if (foreign.contains(type)) {
            lines << indent + type;
        } else {
            // Printed statements end in a newline, and splitting would leave an empty last piece:
            // "paint.reset();\n" must give one line, not two. Skipping empty pieces also means
            // that an item which prints nothing adds no line.
            for (const QString& line : run.print(item).split(u'\n', Qt::SkipEmptyParts))
                lines << indent + line;
        }
    }
    return lines;
}

// Newlines go between lines only, so the expected texts end without one, unlike those compared
// with the printer's direct output.
std::string paintsAndroidJoined(const QStringList& lines) { return lines.join(u'\n').toStdString(); }

// These are macros because they are joined to neighbouring string literals at compile time, inside
// QStringLiteral and in the case tables. A constant could not be joined that way. The draw call
// passes the default paint, which prints as "paint".
#define PAINTS_ANDROID_DRAW R"x(Statement{content: CallMethod{receiver: DrawingContext{}, name: "drawPath", arguments: ["rectanglePath", DefaultPaintIdentifier{}]}})x"
#define PAINTS_ANDROID_CLIP R"x(Statement{content: CallMethod{receiver: DrawingContext{}, name: "clipPath", arguments: ["rectanglePath"]}})x"
#define PAINTS_ANDROID_RED R"x(LibraryColor{name: "red"})x"
#define PAINTS_ANDROID_SHADOW R"x(LibraryShadow{name: "glow"})x"

// A shape's fill as the pruning phase leaves it, with one key or another
// changed.
struct PaintsAndroidFill {
    // Each field holds rule text, not a value, and is spliced into the node as it stands. A string
    // value must therefore carry its own quotes, and Null is written as a word.
    QString fill = QStringLiteral(PAINTS_ANDROID_RED);
    QString options = QStringLiteral("Null");
    QString evenOdd = QStringLiteral("false");
    QString outerShadow = QStringLiteral("Null");
    QString innerShadow = QStringLiteral("Null");

    QString text() const
    {
        // The five fields replace their placeholders in a single pass, so the order of the
        // arguments must follow the numbers in the text. The draw call, clip call and path name
        // are fixed and all refer to rectanglePath.
        return QStringLiteral("FillShape{drawCall: " PAINTS_ANDROID_DRAW ", clipCall: " PAINTS_ANDROID_CLIP
                              ", usesShapePathBoundingRectangle: true, pathIdentifier: \"rectanglePath\", "
                              "fill: Fill{fill: %1, options: %2, extra: ExtraFillProperties{evenOdd: %3}, outerShadow: %4, innerShadow: %5}}")
            .arg(fill, options, evenOdd, outerShadow, innerShadow);
    }
};

// A shape's stroke likewise.
struct PaintsAndroidStroke {
    // The inner quotes make this a string in the rule text. The name also becomes the stem of the
    // dash effect's cache name, so rectanglePath leads to rectanglePathDashEffect.
    QString pathIdentifier = QStringLiteral("\"rectanglePath\"");
    QString color = QStringLiteral(PAINTS_ANDROID_RED);
    // A width of 1 prints a setStrokeWidth call, while 0 prints none. Keeping 1 as the default
    // puts that call into every case which does not change the width.
    QString width = QStringLiteral("1");
    // Join 0, cap 0 and miter limit 4 are the values for which no call is printed. With them as
    // defaults, any join, cap or miter line in an outline comes from the field a case has changed.
    QString joinStyle = QStringLiteral("0");
    QString capStyle = QStringLiteral("0");
    QString miterLimit = QStringLiteral("4");
    QString pattern = QStringLiteral("Null");
    QString shadow = QStringLiteral("Null");

    QString text() const
    {
        // Eight placeholders are filled in one pass, in the order of the arguments. Unlike the
        // fill, a stroke has no clip call, and its path name can be changed so that two shapes can
        // be told apart.
        return QStringLiteral("StrokeShape{drawCall: " PAINTS_ANDROID_DRAW ", pathIdentifier: %1, stroke: Stroke{color: %2, width: %3, "
                              "extra: ExtraStrokeProperties{joinStyle: %4, capStyle: %5, miterLimit: %6}, pattern: %7, shadow: %8}}")
            .arg(pathIdentifier, color, width, joinStyle, capStyle, miterLimit, pattern, shadow);
    }
};

// The text is composed without pruning, so it must already have the form pruning leaves. The
// outline holds copies of the text and no pointers into the tree, so it may be returned after the
// composed tree is gone.
QStringList paintsAndroidComposed(const ModuleRun& run, const QString& text)
{
    const DGTreeRef composed = run.compose(ruleTree(text));
    return paintsAndroidOutline(run, composed);
}

// ---- the module ----------------------------------------------------------------------

TEST(DGModulePaintsAndroid, NameAndLoading)
{
    const ModuleRun run = ModuleRun::withModules({QStringLiteral("DGModule_Paints_Android")}, {}, javaTestConfiguration());
    // An assertion rather than an expectation, because the next line takes the first element and
    // must not run on an empty list.
    ASSERT_EQ(run.modules().size(), 1u);
    EXPECT_EQ(run.modules()[0]->name(), QStringLiteral("Paints"));
    // Of the four targets tried, only 256 may load the module. The other three guard against it
    // being picked up for a target it does not belong to.
    for (const auto& [target, loads] : {std::pair<std::uint64_t, bool>{256, true}, {512, false}, {1, false}, {64, false}}) {
        bool found = false;
        // The result is accumulated over the whole list, so the module may stand anywhere in it,
        // and later modules cannot reset a match.
        for (const DGModulePtr& module : DGModule::modulesForConfiguration(DGConfiguration::configurationForTarget(target)))
            found = found || module->className() == u"DGModule_Paints_Android";
        EXPECT_EQ(found, loads) << target;
    }
}

// ---- fills ---------------------------------------------------------------------------

TEST(DGModulePaintsAndroid, ColourFillOnTheDefaultPaint)
{
    const ModuleRun run = paintsAndroidFullRun();
    PaintsAndroidFill plain;
    // The order matters in the generated Java: Paint.reset() puts the paint back to its defaults,
    // flags included, so the anti-alias flag has to be set after it, and style and colour have to
    // be in place before the draw call.
    EXPECT_EQ(paintsAndroidJoined(paintsAndroidComposed(run, plain.text())),
              "\n"
              "paint.reset();\n"
              "paint.setFlags(Paint.ANTI_ALIAS_FLAG);\n"
              "paint.setStyle(Paint.Style.FILL);\n"
              "paint.setColor(red);\n"
              "canvas.drawPath(rectanglePath, paint);");

    // Each row changes one or more fields of an otherwise plain fill and gives the complete
    // outline. Rows for gradients and images end in a single graphics node, without style, colour
    // or draw lines, because that node carries the draw call itself.
    const struct {
        const char* what;
        void (*change)(PaintsAndroidFill&);
        const char* outline;
    } cases[] = {
        {"outer shadow between the flags and the style", [](PaintsAndroidFill& f) { f.outerShadow = QStringLiteral(PAINTS_ANDROID_SHADOW); },
         "\npaint.reset();\npaint.setFlags(Paint.ANTI_ALIAS_FLAG);\nApplyShadow\npaint.setStyle(Paint.Style.FILL);\npaint.setColor(red);\n"
         "canvas.drawPath(rectanglePath, paint);"},
        {"inner shadow after the draw call", [](PaintsAndroidFill& f) { f.innerShadow = QStringLiteral(PAINTS_ANDROID_SHADOW); },
         "\npaint.reset();\npaint.setFlags(Paint.ANTI_ALIAS_FLAG);\npaint.setStyle(Paint.Style.FILL);\npaint.setColor(red);\n"
         "canvas.drawPath(rectanglePath, paint);\nApplyInnerShadow"},
        {"even-odd after the reset, before the style", [](PaintsAndroidFill& f) { f.evenOdd = QStringLiteral("true"); },
         "\npaint.reset();\npaint.setFlags(Paint.ANTI_ALIAS_FLAG);\nSetPathEvenOddFill\npaint.setStyle(Paint.Style.FILL);\npaint.setColor(red);\n"
         "canvas.drawPath(rectanglePath, paint);"},
        {"a variable holding a library colour fills as a colour",
         [](PaintsAndroidFill& f) { f.fill = QStringLiteral(R"x(LibraryVariable{name: "tint", evaluated: LibraryColor{name: "x"}})x"); },
         "\npaint.reset();\npaint.setFlags(Paint.ANTI_ALIAS_FLAG);\npaint.setStyle(Paint.Style.FILL);\npaint.setColor(tint);\n"
         "canvas.drawPath(rectanglePath, paint);"},
        {"a gradient", [](PaintsAndroidFill& f) { f.fill = QStringLiteral(R"x(LibraryGradient{name: "g"})x"); },
         "\npaint.reset();\npaint.setFlags(Paint.ANTI_ALIAS_FLAG);\nApplyGradientFillWithShadow"},
        {"a variable holding a gradient fills as a gradient",
         [](PaintsAndroidFill& f) { f.fill = QStringLiteral(R"x(LibraryVariable{name: "v", evaluated: LibraryGradient{name: "g"}})x"); },
         "\npaint.reset();\npaint.setFlags(Paint.ANTI_ALIAS_FLAG);\nApplyGradientFillWithShadow"},
        {"an image", [](PaintsAndroidFill& f) { f.fill = QStringLiteral(R"x(LibraryImage{name: "i"})x"); },
         "\npaint.reset();\npaint.setFlags(Paint.ANTI_ALIAS_FLAG);\nApplyImageFillWithShadow"},
        {"no fill: nothing, inner shadow included",
         [](PaintsAndroidFill& f) {
             // The inner shadow is set on purpose. It would be the last line of the outline if
             // only the fill itself were dropped, so the empty result proves that the whole shape
             // vanishes, the paint reset included.
             f.fill = QStringLiteral("Null");
             f.innerShadow = QStringLiteral(PAINTS_ANDROID_SHADOW);
         },
         ""},
        {"any other fill: reset, even-odd and inner shadow stay",
         [](PaintsAndroidFill& f) {
             // A Pattern is neither colour, gradient nor image. The kind of fill decides only the
             // middle of the outline, so the lines before and after it come out as they do for a
             // known kind.
             f.fill = QStringLiteral(R"x(Pattern{name: "p"})x");
             f.evenOdd = QStringLiteral("true");
             f.innerShadow = QStringLiteral(PAINTS_ANDROID_SHADOW);
         },
         "\npaint.reset();\npaint.setFlags(Paint.ANTI_ALIAS_FLAG);\nSetPathEvenOddFill\nUNEXPECTED\nApplyInnerShadow"},
    };
    for (const auto& c : cases) {
        // A new plain fill for every row, so that changes from one case cannot carry over into the
        // next.
        PaintsAndroidFill fill;
        c.change(fill);
        const QStringList lines = paintsAndroidComposed(run, fill.text());
        EXPECT_EQ(paintsAndroidJoined(lines), c.outline) << c.what;
    }
}

TEST(DGModulePaintsAndroid, FillKindsHandOnTheirKeys)
{
    // The rules-only run keeps the draw and clip calls inside the graphics nodes as trees, so they
    // can be compared with the same macros that went into the input.
    const ModuleRun run = paintsAndroidRulesRun();
    PaintsAndroidFill fill;
    fill.fill = QStringLiteral(R"x(LibraryImage{name: "i"})x");
    fill.options = QStringLiteral("ImageOptions{isTiled: true, offset: 0}");
    fill.outerShadow = QStringLiteral(PAINTS_ANDROID_SHADOW);
    std::vector<const DGTree*> images;
    // The composed tree is held in a local because the collected pointers lead into it.
    const DGTreeRef composed = run.compose(ruleTree(fill.text()));
    paintsAndroidCollect(composed, u"ApplyImageFillWithShadow", images);
    ASSERT_EQ(images.size(), 1u) << paintsAndroidText(composed);
    // The whole node is compared, so a key that is missing, renamed or added fails the test. The
    // image node takes the clip call but no bounding-rectangle flag; the gradient node below is
    // the other way round.
    EXPECT_TRUE(DGTree::equal(images[0], ruleTree(QStringLiteral(
                                             "ApplyImageFillWithShadow{image: LibraryImage{name: \"i\"}, pathIdentifier: \"rectanglePath\", "
                                             "options: ImageOptions{isTiled: true, offset: 0}, shadow: " PAINTS_ANDROID_SHADOW ", clipCall: " PAINTS_ANDROID_CLIP
                                             ", drawCall: " PAINTS_ANDROID_DRAW "}"))))
        << paintsAndroidText(images[0]);

    // The same fill object is used again, so the outer shadow set above still applies and is
    // expected in the gradient node too.
    fill.fill = QStringLiteral(R"x(LibraryGradient{name: "g"})x");
    fill.options = QStringLiteral("GradientOptions{}");
    std::vector<const DGTree*> gradients;
    const DGTreeRef gradient = run.compose(ruleTree(fill.text()));
    paintsAndroidCollect(gradient, u"ApplyGradientFillWithShadow", gradients);
    ASSERT_EQ(gradients.size(), 1u) << paintsAndroidText(gradient);
    EXPECT_TRUE(DGTree::equal(gradients[0], ruleTree(QStringLiteral(
                                                "ApplyGradientFillWithShadow{gradient: LibraryGradient{name: \"g\"}, shadow: " PAINTS_ANDROID_SHADOW
                                                ", options: GradientOptions{}, pathIdentifier: \"rectanglePath\", usesShapePathBoundingRectangle: true, "
                                                "drawCall: " PAINTS_ANDROID_DRAW "}"))))
        << paintsAndroidText(gradients[0]);

    fill.fill = QStringLiteral(R"x(Pattern{name: "p"})x");
    std::vector<const DGTree*> unexpected;
    const DGTreeRef other = run.compose(ruleTree(fill.text()));
    paintsAndroidCollect(other, u"UNEXPECTED", unexpected);
    ASSERT_EQ(unexpected.size(), 1u) << paintsAndroidText(other);
    // The error node names its origin in a fixed string, which must match to the letter.
    EXPECT_TRUE(DGTree::equal(paintsAndroidChild(unexpected[0], "where"),
                              ruleTree(QStringLiteral(R"x("-[DGModule_Paints_Android composingMap]")x"))));
    // The node that found no matching rule is kept whole under "pattern". Its type shows that a
    // fill passes through an intermediate ApplyFillWithShadow node before its kind is decided.
    EXPECT_EQ(paintsAndroidType(paintsAndroidChild(unexpected[0], "pattern")), QStringLiteral("ApplyFillWithShadow"));
    // The even-odd call carries its flag and path for the graphics module.
    fill.evenOdd = QStringLiteral("true");
    std::vector<const DGTree*> evenOdd;
    const DGTreeRef withEvenOdd = run.compose(ruleTree(fill.text()));
    paintsAndroidCollect(withEvenOdd, u"SetPathEvenOddFill", evenOdd);
    ASSERT_EQ(evenOdd.size(), 1u);
    EXPECT_TRUE(DGTree::equal(evenOdd[0], ruleTree(QStringLiteral(R"x(SetPathEvenOddFill{evenOdd: true, pathIdentifier: "rectanglePath"})x"))));
}

// A fill bound to an expression that makes its paint is marked by its kind
// when pruning and filled as that kind: the colour is passed to setColor as
// it stands (an argument needs no parentheses), the gradient with the fill's
// options. A condition between paints of two kinds stays unexpected; a
// gradient or image set as a stroke colour strokes with the missing colour.
TEST(DGModulePaintsAndroid, PaintsMadeByExpressions)
{
    const ModuleRun run = paintsAndroidRulesRun();
    // The expressions are built from one another as rule text. The same strings serve as input and
    // as expected paint, which shows that composing hands the expression on unchanged.
    const std::string made = "ColorRGB{red: 1, green: 0.5, blue: 0, alpha: 1}";
    // Only one branch is a real colour; the other is a missing value of type 5. The rows expect
    // type 5 to count as a colour and type 6 as a gradient, so a condition with a missing branch
    // still has a single kind.
    const std::string chosen = R"x(Branch{condition: "on", true: LibraryColor{name: "red"}, false: Missing{type: 5}})x";
    const std::string gradient = "InlineGradient{start: LibraryColor{name: \"red\"}, end: " + made + "}";
    const std::string chosenGradient = R"x(Branch{condition: "on", true: LibraryGradient{name: "g"}, false: Missing{type: 6}})x";
    const std::string mixed = R"x(Branch{condition: "on", true: LibraryColor{name: "red"}, false: LibraryGradient{name: "g"}})x";
    // The StaticMath wrapper belongs to the expected result as well: the paint that reaches
    // setColor or the gradient node is still wrapped.
    const auto bound = [](const std::string& expression) { return "StaticMath{expression: " + expression + "}"; };
    const struct {
        const char* what;
        // Exactly one of fill and stroke is filled in per row. An empty fill is what makes the
        // loop build a stroke instead.
        std::string fill;    // the fill's paint, or for a stroke row none
        std::string stroke;  // the stroke's colour
        const char* found;   // the node the paint ends in: "setColor", a gradient fill or UNEXPECTED
        std::string paint;   // the paint it carries
    } rows[] = {
        {"a colour made from numbers", bound(made), {}, "setColor", bound(made)},
        {"a colour chosen by a condition", bound(chosen), {}, "setColor", bound(chosen)},
        {"the missing colour", bound("Missing{type: 5}"), {}, "setColor", bound("Missing{type: 5}")},
        {"a gradient made from two colours", bound(gradient), {}, "ApplyGradientFillWithShadow", bound(gradient)},
        {"a gradient chosen by a condition", bound(chosenGradient), {}, "ApplyGradientFillWithShadow", bound(chosenGradient)},
        {"the missing gradient", bound("Missing{type: 6}"), {}, "ApplyGradientFillWithShadow", bound("Missing{type: 6}")},
        {"a condition between a colour and a gradient", bound(mixed), {}, "UNEXPECTED", bound(mixed)},
        {"a gradient as stroke colour", {}, R"x(LibraryGradient{name: "g"})x", "setColor", "MissingColor{}"},
        {"an image variable as stroke colour", {}, R"x(LibraryVariable{name: "v", evaluated: LibraryImage{name: "i"}})x", "setColor", "MissingColor{}"},
        {"a colour variable as stroke colour", {}, R"x(LibraryVariable{name: "v", evaluated: LibraryColor{name: "c"}})x", "setColor",
         R"x(LibraryVariable{name: "v", evaluated: LibraryColor{name: "c"}})x"},
    };
    for (const auto& row : rows) {
        QString input;
        if (!row.fill.empty()) {
            PaintsAndroidFill fill;
            fill.fill = QString::fromStdString(row.fill);
            // Options are given to every fill, also to the colours, which make no use of them
            // here. The gradient rows check further down that they arrive in the gradient node.
            fill.options = QStringLiteral("TwoPointGradientOptions{start: 0}");
            input = fill.text();
        } else {
            PaintsAndroidStroke stroke;
            stroke.color = QString::fromStdString(row.stroke);
            input = stroke.text();
        }
        // Pruning runs first, in contrast to the other tests, because it is pruning that marks the
        // kind of a bound paint. Composing without it would leave the fill rules no marker to
        // choose by.
        const DGTreeRef composed = run.compose(run.prune(ruleTree(input)));
        const DGTree* paint = nullptr;
        if (std::string(row.found) == "setColor") {
            std::vector<const DGTree*> calls;
            paintsAndroidCollect(composed, u"CallMethod", calls);
            // Other calls such as setStyle and drawPath are CallMethod nodes too, so the name
            // picks out the right one. Its first argument is the colour. If there is no such call,
            // the paint stays null and is compared as such.
            for (const DGTree* call : calls)
                if (DGTree::equal(paintsAndroidChild(call, "name"), ruleTree(QStringLiteral("\"setColor\""))))
                    if (const DGTree* arguments = paintsAndroidChild(call, "arguments"); arguments && arguments->kind() == DGTreeClass::Kind::Sequence)
                        paint = *static_cast<const DGSequence*>(arguments)->begin();
        } else {
            std::vector<const DGTree*> found;
            paintsAndroidCollect(composed, QString::fromUtf8(row.found), found);
            ASSERT_EQ(found.size(), 1u) << row.what << "\n" << paintsAndroidText(composed);
            const DGTree* node = found.front();
            // An unexpected fill lies one level deeper: the error node holds the unmatched node
            // under "pattern", and that one holds the paint under "fill". A gradient node holds
            // its paint directly under "gradient".
            if (std::string(row.found) == "UNEXPECTED")
                node = paintsAndroidChild(node, "pattern");
            paint = paintsAndroidChild(node, row.found == std::string("UNEXPECTED") ? "fill" : "gradient");
            if (std::string(row.found) == "ApplyGradientFillWithShadow")
                EXPECT_TRUE(DGTree::equal(paintsAndroidChild(found.front(), "options"), ruleTree(QStringLiteral("TwoPointGradientOptions{start: 0}"))))
                    << row.what;
        }
        EXPECT_TRUE(DGTree::equal(paint, ruleTree(QString::fromStdString(row.paint))))
            << row.what << "\ngave: " << paintsAndroidText(composed) << "\nwanted: " << row.paint;
        // Never a marker left over.
        EXPECT_EQ(paintsAndroidCount(composed, u"MadeColorPaint") + paintsAndroidCount(composed, u"MadeGradientPaint"), 0u) << row.what;
    }
}

// ---- strokes -------------------------------------------------------------------------

TEST(DGModulePaintsAndroid, StrokeSettings)
{
    const ModuleRun run = paintsAndroidFullRun();
    PaintsAndroidStroke plain;
    // The width is set before the nested drawing state, while style, colour and draw call are
    // inside it. Join, cap and miter limit are absent because the plain stroke has the values that
    // need no call.
    EXPECT_EQ(paintsAndroidJoined(paintsAndroidComposed(run, plain.text())),
              "\n"
              "paint.reset();\n"
              "paint.setFlags(Paint.ANTI_ALIAS_FLAG);\n"
              "paint.setStrokeWidth(1f);\n"
              "NestedDrawingState {\n"
              "    paint.setStyle(Paint.Style.STROKE);\n"
              "    paint.setColor(red);\n"
              "    canvas.drawPath(rectanglePath, paint);\n"
              "}");

    const struct {
        const char* what;
        void (*change)(PaintsAndroidStroke&);
        // Only these lines differ between the rows. The loop puts the same beginning and the same
        // drawing state around them, so an empty string means that no setting is printed at all.
        const char* settings; // the lines between the flags and the drawing state
    } cases[] = {
        {"width 0: no width call", [](PaintsAndroidStroke& s) { s.width = QStringLiteral("0"); }, ""},
        {"a bound width always emits", [](PaintsAndroidStroke& s) { s.width = QStringLiteral("\"lineWidth\""); }, "paint.setStrokeWidth(lineWidth);\n"},
        {"round join, square cap, limit 10, in that order",
         [](PaintsAndroidStroke& s) {
             // All three settings are changed together to fix their order after the width. Join 1
             // gives ROUND and cap 2 gives SQUARE; the next row covers join 2 as BEVEL and cap 1
             // as ROUND, since the two scales differ.
             s.joinStyle = QStringLiteral("1");
             s.capStyle = QStringLiteral("2");
             s.miterLimit = QStringLiteral("10");
         },
         "paint.setStrokeWidth(1f);\npaint.setStrokeJoin(Paint.Join.ROUND);\npaint.setStrokeCap(Paint.Cap.SQUARE);\npaint.setStrokeMiter(10f);\n"},
        {"bevel join, round cap", [](PaintsAndroidStroke& s) {
             s.joinStyle = QStringLiteral("2");
             s.capStyle = QStringLiteral("1");
         },
         "paint.setStrokeWidth(1f);\npaint.setStrokeJoin(Paint.Join.BEVEL);\npaint.setStrokeCap(Paint.Cap.ROUND);\n"},
        {"an unknown join and cap are left out", [](PaintsAndroidStroke& s) {
             // Numbers without a matching Java constant must lead to no call at all. The width
             // line remains, which shows that the rest of the stroke is unaffected.
             s.joinStyle = QStringLiteral("7");
             s.capStyle = QStringLiteral("9");
         },
         "paint.setStrokeWidth(1f);\n"},
        {"limit 4.5 emits", [](PaintsAndroidStroke& s) { s.miterLimit = QStringLiteral("4.5"); },
         "paint.setStrokeWidth(1f);\npaint.setStrokeMiter(4.5f);\n"},
        {"a dash: the cached effect, then the path effect",
         [](PaintsAndroidStroke& s) { s.pattern = QStringLiteral("StrokePattern{dash: 4, gap: 2, phase: 1}"); },
         "paint.setStrokeWidth(1f);\ncache DrawlumeDashPathEffect rectanglePathDashEffect = new DrawlumeDashPathEffect()\n"
         "paint.setPathEffect(CacheForCanvas.rectanglePathDashEffect.get(4f, 2f, 1f));\n"},
    };
    for (const auto& c : cases) {
        PaintsAndroidStroke stroke;
        c.change(stroke);
        // Comparing the complete text and not just the settings also catches a setting that ends
        // up inside the drawing state or after the draw call.
        const std::string expected = std::string("\npaint.reset();\npaint.setFlags(Paint.ANTI_ALIAS_FLAG);\n") + c.settings
                                     + "NestedDrawingState {\n    paint.setStyle(Paint.Style.STROKE);\n    paint.setColor(red);\n"
                                       "    canvas.drawPath(rectanglePath, paint);\n}";
        EXPECT_EQ(paintsAndroidJoined(paintsAndroidComposed(run, stroke.text())), expected) << c.what;
    }

    // A shadow after style and colour, before the draw call.
    PaintsAndroidStroke shadowed;
    // The stroke's shadow belongs inside the nested drawing state, whereas a fill's outer shadow
    // comes before the style is set.
    shadowed.shadow = QStringLiteral(PAINTS_ANDROID_SHADOW);
    EXPECT_EQ(paintsAndroidJoined(paintsAndroidComposed(run, shadowed.text())),
              "\npaint.reset();\npaint.setFlags(Paint.ANTI_ALIAS_FLAG);\npaint.setStrokeWidth(1f);\nNestedDrawingState {\n"
              "    paint.setStyle(Paint.Style.STROKE);\n    paint.setColor(red);\n    ApplyShadow\n    canvas.drawPath(rectanglePath, paint);\n}");

    // No colour: nothing at all, shadow and dash included.
    PaintsAndroidStroke none;
    // Shadow and dash are both set, so a leftover cache request for the dash effect or a lone
    // ApplyShadow would make the outline non-empty.
    none.color = QStringLiteral("Null");
    none.shadow = QStringLiteral(PAINTS_ANDROID_SHADOW);
    none.pattern = QStringLiteral("StrokePattern{dash: 4, gap: 2, phase: 1}");
    EXPECT_EQ(paintsAndroidJoined(paintsAndroidComposed(run, none.text())), "");
}

TEST(DGModulePaintsAndroid, FillAndStrokeResetTwice)
{
    const ModuleRun run = paintsAndroidFullRun();
    // Both shapes are composed in one sequence and draw with the same default paint. Without a
    // second reset the stroke would start out with whatever the fill had set on it.
    const QStringList lines = paintsAndroidComposed(run, QStringLiteral("[") + PaintsAndroidFill().text() + QStringLiteral(", ")
                                                             + PaintsAndroidStroke().text() + u']');
    // The count compares whole lines, indentation included, so both resets must also stand outside
    // any nested drawing state.
    EXPECT_EQ(lines.count(QStringLiteral("paint.reset();")), 2) << paintsAndroidJoined(lines);
    EXPECT_EQ(lines.count(QStringLiteral("paint.setFlags(Paint.ANTI_ALIAS_FLAG);")), 2) << paintsAndroidJoined(lines);
}

TEST(DGModulePaintsAndroid, DashedShapesRequestOneEffectEach)
{
    const ModuleRun run = paintsAndroidFullRun();
    PaintsAndroidStroke oval;
    oval.pathIdentifier = QStringLiteral("\"ovalPath\"");
    oval.pattern = QStringLiteral("StrokePattern{dash: 4, gap: 2, phase: 0}");
    // The star copies the oval with its dash pattern and differs only in its path. Two requests
    // therefore show that effects are kept per path and are not shared between equal patterns.
    PaintsAndroidStroke star = oval;
    star.pathIdentifier = QStringLiteral("\"starPath\"");
    const DGTreeRef composed = run.compose(ruleTree(QStringLiteral("[") + oval.text() + QStringLiteral(", ") + star.text() + u']'));
    std::vector<const DGTree*> requests;
    paintsAndroidCollect(composed, u"CanvasCacheRequest", requests);
    // An assertion, since both elements are read by index below. Their order follows the order of
    // the shapes in the input.
    ASSERT_EQ(requests.size(), 2u) << paintsAndroidText(composed);
    EXPECT_EQ(run.print(paintsAndroidChild(requests[0], "identifier")), QStringLiteral("ovalPathDashEffect"));
    EXPECT_EQ(run.print(paintsAndroidChild(requests[1], "identifier")), QStringLiteral("starPathDashEffect"));

    // No dash: no request, no path effect.
    const DGTreeRef plain = run.compose(ruleTree(PaintsAndroidStroke().text()));
    // The request and the call that uses it are checked separately, because either one left behind
    // alone would give Java code that refers to a missing field or caches an unused one.
    EXPECT_EQ(paintsAndroidCount(plain, u"CanvasCacheRequest"), 0u) << paintsAndroidText(plain);
    EXPECT_FALSE(QString::fromStdString(paintsAndroidJoined(paintsAndroidOutline(run, plain))).contains(QStringLiteral("setPathEffect")));
}

// ---- paint calls ---------------------------------------------------------------------

TEST(DGModulePaintsAndroid, PaintCallsOnTheNamedOrTheDefaultPaint)
{
    // Each row prints one node and expects its text with the closing newline. Where
    // paintIdentifier is left out, the call goes to "paint". Numbers become float literals, so 12
    // prints as 12f, while a bound name prints as it is. A miter limit of 4 prints nothing, but a
    // bound one is always printed because its value is not known here.
    expectPrinted(paintsAndroidFullRun(),
                  {
                      {"colour on a text paint", R"x(SetPaintColor{paintIdentifier: "titleTextPaint", color: "c"})x", "titleTextPaint.setColor(c);\n"},
                      {"colour on the default paint", R"x(SetPaintColor{color: "c"})x", "paint.setColor(c);\n"},
                      {"typeface", R"x(SetPaintTypeface{paintIdentifier: "t", typeface: "face"})x", "t.setTypeface(face);\n"},
                      {"text size", R"x(SetPaintTextSize{textSize: 12})x", "paint.setTextSize(12f);\n"},
                      {"shader", R"x(SetPaintShader{shader: "s"})x", "paint.setShader(s);\n"},
                      {"fill on a shadow paint", R"x(SetPaintFill{paintIdentifier: DefaultShadowPaintIdentifier{}})x",
                       "shadowPaint.setStyle(Paint.Style.FILL);\n"},
                      {"style", R"x(SetPaintStyle{style: "s"})x", "paint.setStyle(s);\n"},
                      {"absent join", R"x(SetPaintStrokeJoin{})x", ""},
                      {"absent cap", R"x(SetPaintStrokeCap{paintIdentifier: "t"})x", ""},
                      {"limit 4", R"x(SetPaintStrokeMiterLimit{miterLimit: 4})x", ""},
                      {"limit 4.5", R"x(SetPaintStrokeMiterLimit{miterLimit: 4.5})x", "paint.setStrokeMiter(4.5f);\n"},
                      {"bound limit", R"x(SetPaintStrokeMiterLimit{miterLimit: "m"})x", "paint.setStrokeMiter(m);\n"},
                      {"null pattern", R"x(SetPaintStrokePattern{pathIdentifier: "p", pattern: Null})x", ""},
                      {"new use of a named paint", R"x(NewPaint{paintIdentifier: "t"})x", "\nt.reset();\nt.setFlags(Paint.ANTI_ALIAS_FLAG);\n"},
                      {"the shared paints' names",
                       R"x([DefaultPaintIdentifier{}, " ", DefaultShadowPaintIdentifier{}, " ", DefaultTextShadowPaintIdentifier{}, " ", PaintIdentifier{identifier: "x"}])x",
                       "paint shadowPaint textShadowPaint x"},
                  });
}

// ---- shared paints -------------------------------------------------------------------

TEST(DGModulePaintsAndroid, SharedPaintsAreDeclaredWhereUsed)
{
    // The placeholder appears four times, and a single arg call replaces every occurrence, so all
    // four declarations search the same tree. Their order in this list is also the order of the
    // lines in the outlines.
    const char* const declarations =
        "[DefaultPaintDeclaration{searchTree: %1}, DefaultShadowPaintDeclaration{searchTree: %1}, "
        "DefaultTextShadowPaintDeclaration{searchTree: %1}, DefaultShadowLayoutDeclaration{searchTree: %1}]";
    const struct {
        const char* what;
        // Rule text for the tree that is searched for uses of the shared paints. What counts is
        // that an identifier node occurs in it, at whatever depth: the default paint is found
        // inside the arguments of a draw call.
        const char* searchTree;
        const char* outline;
    } cases[] = {
        {"nothing used", R"x(["a", Statement{content: "b"}])x", ""},
        {"no tree", "Null", ""},
        {"the default paint: request and local",
         "[" PAINTS_ANDROID_DRAW "]",
         "cache Paint paint = new Paint()\nPaint paint = CacheForCanvas.paint;"},
        {"an outer shadow: the shadow paint's request, no local",
         R"x(CallMethod{receiver: DefaultShadowPaintIdentifier{}, name: "set", arguments: []})x",
         "cache Paint shadowPaint = new Paint()"},
        {"a text shadow: text shadow paint and layout",
         R"x([DefaultTextShadowPaintIdentifier{}, DefaultShadowLayoutIdentifier{}])x",
         "cache TextPaint textShadowPaint = new TextPaint()\ncache DrawlumeStaticLayout shadowLayout = new DrawlumeStaticLayout()"},
    };
    // The shadow layout's printed name is the graphics module's.
    const DGModulePtr layoutName = DGModuleTestFromRules(QStringLiteral("PaintsAndroidLayoutName"),
                                                         "unparsing map:\n- `DefaultShadowLayoutIdentifier{}` → \"shadowLayout\"\n");
    // The run leaves out the graphics module, which would otherwise supply the layout's name, so
    // the small module above is added to make the last row's cache line complete.
    const ModuleRun named = ModuleRun::everyModuleButAndroidGraphics(javaTestConfiguration(), {paintsAndroidNeighbours(), layoutName});
    for (const auto& c : cases) {
        const QString text = QString::fromUtf8(declarations).arg(QString::fromUtf8(c.searchTree));
        EXPECT_EQ(paintsAndroidJoined(paintsAndroidComposed(named, text)), c.outline) << c.what;
    }
}

TEST(DGModulePaintsAndroid, ResetBeforeABlendedLayerOnly)
{
    const ModuleRun run = paintsAndroidFullRun();
    const struct {
        const char* what;
        const char* input;
        const char* outline;
    } cases[] = {
        {"Normal", "NewPaintIfBlendModeIsNotNormal{blendMode: BlendMode{blendMode: 0}}", ""},
        {"absent", "NewPaintIfBlendModeIsNotNormal{}", ""},
        {"Multiply", "NewPaintIfBlendModeIsNotNormal{blendMode: BlendMode{blendMode: 1}}",
         "\npaint.reset();\npaint.setFlags(Paint.ANTI_ALIAS_FLAG);"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(paintsAndroidJoined(paintsAndroidComposed(run, QString::fromUtf8(c.input))), c.outline) << c.what;
}

// ---- the dash-effect class -----------------------------------------------------------

TEST(DGModulePaintsAndroid, DashEffectClassOnlyWithADashEffect)
{
    const ModuleRun run = paintsAndroidFullRun();
    // The class is printed straight from its node, without composing. It appears because the
    // searched tree holds a cache request whose type is the dash effect; the plain string beside
    // it shows that other content does not get in the way.
    const QString printed = run.print(ruleTree(QStringLiteral(
        "DashPathEffectClass{searchTree: [\"x\", CanvasCacheRequest{type: TypeDrawlumeDashPathEffect{}, identifier: \"aPathDashEffect\"}]}")));
    // The generated get method keeps the last effect and builds a new one only when dash, gap or
    // phase differs from the stored values. It stores the three values together with the new
    // effect, so they describe the object that is returned. This avoids an allocation on each draw
    // with unchanged values.
    EXPECT_EQ(printed.toStdString(),
              "\n\nclass DrawlumeDashPathEffect {\n"
              "    private DashPathEffect effect;\n"
              "    private float dash, gap, phase;\n"
              "    \n"
              "    DashPathEffect get(float dash, float gap, float phase) {\n"
              "        if (this.dash != dash || this.gap != gap || this.phase != phase) {\n"
              "            this.dash = dash;\n"
              "            this.gap = gap;\n"
              "            this.phase = phase;\n"
              "            this.effect = new DashPathEffect(new float[]{dash, gap}, phase);\n"
              "        }\n"
              "        return this.effect;\n"
              "    }\n"
              "}\n");
    // A different type node in the searched tree must not bring out the class. The result has to
    // be completely empty, without even the two blank lines that come before the class.
    EXPECT_EQ(run.print(ruleTree(QStringLiteral(R"x(DashPathEffectClass{searchTree: ["x", TypePaint{}]})x"))), QString());
}

} // namespace
