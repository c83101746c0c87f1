// Strings: Java: string comparisons, joining, number texts and lengths as
// Java; typefaces of the document's fonts; a shape's text laid out with the
// shape's cached static layout and drawn with its cached text paint; the
// DrawlumeStaticLayout support class.
#include "rulegraft/modules/ModuleRun.h"

#include "rulegraft/core/DGRewriter.h"
#include "support/TestSupport.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Test-only stand-ins, in the forms their modules are expected to print:
// the Android drawing rules' names (the bounding rectangle, the canvas, the
// context, the default paint and shadow layout, cache reads and requests)
// and the Java variables and methods modules' declarations, properties,
// assignments and methods.
const char* const kTextNeighbours = R"x(
unparsing map:
- ShapePathBoundingRectangle() -> "bounds"
- DrawingContext() -> "canvas"
- ContextIdentifier() -> "context"
- DefaultPaintIdentifier() -> "paint"
- DefaultShadowLayoutIdentifier() -> "shadowLayout"
- CanvasCacheAccess(identifier: $identifier) -> T"cache.$identifier"
- CanvasCacheRequest(type: $type, value: $value, identifier: $identifier) -> Statement(content: T"cached $type $identifier = $value")
- AccessProperty(receiver: $receiver, property: $property) -> T"$receiver.$property"
- Declaration(type: $type, identifier: $identifier, value: $value) -> Statement(content: T"$type $identifier = $value")
- DeclareProperty(type: $type, identifier: $identifier, isPrivate: true) -> Statement(content: T"private $type $identifier")
- PropertyDoesNotEqualParameter(name: $name) -> T"this.$name != $name"
- UpdatePropertyUsingParameter(name: $name) -> Statement(content: T"this.$name = $name")
- Assignment(left: $left, right: $right) -> Statement(content: T"$left = $right")
- Method(interface: $interface, implementation: $implementation) -> [$interface, Scope(content: $implementation), NewLine()]
- MethodInterface(type: $type, name: $name, arguments: $arguments) -> EACH $arguments WRAP StandInParameter(argument: $arguments) REPLACE [T"public $type $name(", InlineList(sequence: $arguments), ")"]
- StandInParameter(argument: MethodArgument(type: $type, identifier: $identifier)) -> T"$type $identifier"
)x";

// Names the modules that stringsRun loads, with the module under test last. The two tests that
// call generate copy this list and append DGModule_General_Files, so a module added here also
// reaches their generated sources.
QStringList stringsModules()
{
    return {QStringLiteral("DGModule_General_Numbers"), QStringLiteral("DGModule_Code_Structure"),
            QStringLiteral("DGModule_Java_Structure"),  QStringLiteral("DGModule_Java"),
            QStringLiteral("DGModule_Java_Types"),      QStringLiteral("DGModule_Java_Literals"),
            QStringLiteral("DGModule_Code_Math"),       QStringLiteral("DGModule_Java_Math"),
            QStringLiteral("DGModule_Geometry_Java"),   QStringLiteral("DGModule_Strings_Java")};
}

// The Java modules that print what this module makes, this module, and the
// stand-ins.
ModuleRun stringsRun()
{
    return ModuleRun::withModules(stringsModules(), {DGModuleTestFromRules(QStringLiteral("TextNeighbours"), kTextNeighbours)},
                                  javaTestConfiguration());
}

// This module alone: its own output, before any other module rewrites it.
ModuleRun stringsAloneRun()
{
    // With no other module loaded, nodes such as CallMethod, CastToInt and Multiply stay as this
    // module made them, so tests can compare whole trees instead of printed Java.
    return ModuleRun::withModules({QStringLiteral("DGModule_Strings_Java")}, {}, javaTestConfiguration());
}

// Used in failure messages, where the composed result may be null; "(none)" is printed then,
// instead of a null pointer being followed.
std::string treeText(const DGTree* tree) { return tree ? tree->description().toStdString() : std::string("(none)"); }

// The subtrees of a composed tree that match the pattern, in pre-order.
std::vector<DGTreeRef> found(const DGTree* tree, const char* pattern)
{
    // A null tree gives an empty list, so a caller's check of the number of matches fails with its
    // message rather than crashing.
    if (!tree)
        return {};
    // The finder takes a counted reference, hence the retain on the borrowed pointer. A pattern
    // lists just the children it cares about: "NestedDrawingState{}" matches a node that also has
    // content.
    return DGFinder(DGTreeRef::retain(tree)).allTreesMatchingPattern(ruleTree(QString::fromUtf8(pattern)));
}

// An already composed subtree unparsed and printed by the run. The Android
// drawing nodes in it have no printing rule here: the printer's reports of
// them are kept out of the test's output.
QString printComposed(const ModuleRun& run, const DGTree* composed)
{
    // Kept as a named local so that it lives until the return expression has been evaluated; a
    // temporary would be gone before the printer runs.
    testsupport::LogCapture log;
    // The tree is not composed a second time: it is unparsed by the same run and handed straight
    // to the printer. That lets a test print one child taken out of a larger composed tree.
    return run.processor()->printer()->codeFromTree(run.unparse(composed));
}

// Builds a shape whose text has every child the text rules need; alignment defaults to centred (2)
// and top (0). Font, colour, insets, alignments and shadows belong to the inner Text, while the
// name and clip call belong to the TextShape. Other tests edit the result by string replacement,
// so spelling, spacing and child order here must stay in step with the strings they replace.
QString textShape(const char* insets, int horizontalAlignment = 2, int verticalAlignment = 0)
{
    // The arg calls run one after another, each filling the lowest placeholder left, so the insets
    // text, put in first, must not contain a placeholder of its own.
    return QStringLiteral(R"x(TextShape{shape: "title", clipCall: "clip", text: Text{string: String{content: "Hi"}, font: SystemFont{filename: NULL, size: 12, weight: FontWeightBold{}}, color: "textColor", insets: %1, horizontalAlignment: %2, verticalAlignment: %3, outerShadow: "outer", innerShadow: NULL}})x")
        .arg(QString::fromUtf8(insets))
        .arg(horizontalAlignment)
        .arg(verticalAlignment);
}

// Checks for which targets the module is offered, and pins how many rules it has in each map.
// Adding or removing a rule means updating the counts here.
TEST(DGModuleStringsJava, NameAndLoading)
{
    // Pairs a target with whether the module must be offered for it. The first entry spells out
    // the pair type, which the two shorter entries then take over.
    for (const auto& [target, loads] : {std::pair<std::uint64_t, bool>{256, true}, {512, false}, {1, false}}) {
        DGModulePtr module;
        for (const DGModulePtr& candidate : DGModule::modulesForConfiguration(DGConfiguration::configurationForTarget(target))) {
            if (candidate->className() == u"DGModule_Strings_Java")
                module = candidate;
        }
        // Checked before the block below, so that a target which wrongly gains or loses the module
        // is reported by its number.
        EXPECT_EQ(bool(module), loads) << target;
        // For targets 512 and 1 the pointer is expected to be null, so the rule counts can be read
        // just when the module was found.
        if (module) {
            EXPECT_EQ(module->name(), QStringLiteral("Strings: Java"));
            // Seven string and typeface rules, seven for text.
            EXPECT_EQ(module->composingMap().size(), 14u);
            // The single unparsing rule is the one that turns a FontName into a string literal;
            // FontNameStaysUntilUnparsing exercises it.
            EXPECT_EQ(module->unparsingMap().size(), 1u);
            EXPECT_TRUE(module->composingRules().empty());
            EXPECT_TRUE(module->pruningMap().empty());
        }
    }
}

// Covers the operators whose Java form depends on the operand type, and the parentheses that keep
// the meaning once an operand becomes the receiver of a method call.
TEST(DGModuleStringsJava, StringOperationsPrinted)
{
    // Rows hold a label, an input tree and the expected Java. Type 3 selects equals, because == on
    // Java strings compares references; types 1 and 2 and a type node keep the operator. A joined
    // receiver needs its parentheses: a + b.equals(c) would compare b alone with c. The float cast
    // on length makes s.length() / 2f a floating division, so a length of 3 gives 1.5, and the
    // rounding row yields the text "2" when the Java runs.
    expectPrinted(stringsRun(), {
        {"string equality calls equals", R"x(IsEqual{type: 3, left: "a", right: "b"})x", "a.equals(b)"},
        {"string inequality negates equals", R"x(IsNotEqual{type: 3, left: "a", right: "b"})x", "!a.equals(b)"},
        {"numbers keep the operator", R"x(IsEqual{type: 1, left: "a", right: "b"})x", "a == b"},
        {"booleans too", R"x(IsNotEqual{type: 2, left: "a", right: "b"})x", "a != b"},
        {"a type node too", R"x(IsNotEqual{type: TypeColor{}, left: "a", right: "b"})x", "a != b"},
        {"a joined left operand is enclosed", R"x(IsEqual{type: 3, left: Concatenate{left: "a", right: "b"}, right: "c"})x",
         "(a + b).equals(c)"},
        {"a conditional one too", R"x(IsNotEqual{type: 3, left: Branch{condition: "p", true: "a", false: "b"}, right: "c"})x",
         "!(p ? a : b).equals(c)"},
        {"joining is addition", R"x(Concatenate{left: "a", right: "b"})x", "a + b"},
        {"joining whatever the operands", R"x(Concatenate{left: String{content: "n: "}, right: 2})x", "\"n: \" + 2f"},
        {"a number's text is rounded, not folded", "StringFromNumber{number: 2.4}", "String.valueOf((int) Math.round(2.4f))"},
        {"length cast to float", R"x(AccessLength{expression: "s"})x", "(float) s.length()"},
        {"length of a joined string", R"x(AccessLength{expression: Concatenate{left: "a", right: "b"}})x",
         "(float) (a + b).length()"},
        {"length in a division stays floating", R"x(Divide{left: AccessLength{expression: "s"}, right: 2})x",
         "(float) s.length() / 2f"},
    });
}

// Covers the choice between a system typeface with a style and a font file loaded from the assets.
TEST(DGModuleStringsJava, TypefacesPrinted)
{
    // The weights shown collapse to two styles: ultralight and medium give NORMAL, semibold and
    // black give BOLD. A SystemFont with a missing or unrecognised weight falls through to the
    // file rule and is loaded by its filename. The (String) cast in the output is needed because
    // Typeface.create is overloaded on its first parameter, and a bare null would be ambiguous to
    // the Java compiler.
    expectPrinted(stringsRun(), {
        {"medium is normal", "TypefaceFromFont{font: SystemFont{filename: NULL, size: 12, weight: FontWeightMedium{}}}",
         "Typeface.create((String) null, Typeface.NORMAL)"},
        {"ultralight is normal", "TypefaceFromFont{font: SystemFont{weight: FontWeightUltraLight{}}}",
         "Typeface.create((String) null, Typeface.NORMAL)"},
        {"semibold is bold", "TypefaceFromFont{font: SystemFont{weight: FontWeightSemibold{}}}",
         "Typeface.create((String) null, Typeface.BOLD)"},
        {"black is bold", "TypefaceFromFont{font: SystemFont{weight: FontWeightBlack{}}}",
         "Typeface.create((String) null, Typeface.BOLD)"},
        {"the italic system font, whatever its weight",
         "TypefaceFromFont{font: ItalicSystemFont{filename: NULL, size: 12, weight: FontWeightRegular{}}}",
         "Typeface.create((String) null, Typeface.ITALIC)"},
        {"a user font from the assets",
         R"x(TypefaceFromFont{font: Font{filename: "My.ttf", path: "/fonts/My.ttf", name: "MyFont-Regular", displayName: "My Font", size: 12}})x",
         "Typeface.createFromAsset(context.getAssets(), \"My.ttf\")"},
        {"a system font without weight too", R"x(TypefaceFromFont{font: SystemFont{filename: "My.ttf", size: 12}})x",
         "Typeface.createFromAsset(context.getAssets(), \"My.ttf\")"},
        {"and one of an unknown weight", R"x(TypefaceFromFont{font: SystemFont{filename: "My.ttf", weight: FontWeightWide{}}})x",
         "Typeface.createFromAsset(context.getAssets(), \"My.ttf\")"},
    });
}

// Pins the two stages of a font's file name. Composing wraps the whole font in FontName, so its
// path and other children are still in the tree afterwards; unparsing then reduces it to the
// literal that the printed call needs.
TEST(DGModuleStringsJava, FontNameStaysUntilUnparsing)
{
    // Run without the other modules, so that the expected trees show this module's own result and
    // a node reported as unchanged was really left by its rules.
    const ModuleRun alone = stringsAloneRun();
    // In the last three rows input and expected tree are the same: a font that is NULL or a string
    // leaf does not match the typeface rules, and FontName is left for the unparsing stage.
    const struct {
        const char* what;
        const char* input;
        const char* composed;
    } cases[] = {
        {"a user font's name is a FontName while composing",
         R"x(TypefaceFromFont{font: Font{filename: "My.ttf", path: "/f"}})x",
         R"x(CallMethod{receiver: TypeFont{}, name: "createFromAsset", arguments: [CallMethod{receiver: ContextIdentifier{}, name: "getAssets", arguments: []}, FontName{font: Font{filename: "My.ttf", path: "/f"}}]})x"},
        {"a font that is not a node stays", "TypefaceFromFont{font: NULL}", "TypefaceFromFont{font: NULL}"},
        {"a string leaf too", R"x(TypefaceFromFont{font: "Helvetica"})x", R"x(TypefaceFromFont{font: "Helvetica"})x"},
        {"no composing rule takes a FontName", R"x(FontName{font: Font{filename: "My.ttf"}})x",
         R"x(FontName{font: Font{filename: "My.ttf"}})x"},
    };
    for (const auto& c : cases) {
        const DGTreeRef composed = alone.compose(ruleTree(QString::fromUtf8(c.input)));
        // Compares structure rather than text, so the empty arguments list of getAssets and the
        // path kept inside FontName count as part of the result.
        EXPECT_TRUE(DGTree::equal(composed, ruleTree(QString::fromUtf8(c.composed)))) << c.what << "\ngave: " << treeText(composed);
    }
    // Unparsing: the file name as a literal; without one the node stays.
    const DGTreeRef named = alone.unparse(ruleTree(QStringLiteral(R"x(FontName{font: Font{filename: "My.ttf"}})x")));
    EXPECT_TRUE(DGTree::equal(named, ruleTree(QStringLiteral(R"x(String{content: "My.ttf"})x")))) << treeText(named);
    // The font has a path but no filename, so the unparsing rule has nothing to make a literal
    // from and does not match.
    const DGTreeRef unnamed = alone.unparse(ruleTree(QStringLiteral(R"x(FontName{font: Font{path: "/f"}})x")));
    EXPECT_TRUE(DGTree::equal(unnamed, ruleTree(QStringLiteral(R"x(FontName{font: Font{path: "/f"}})x")))) << treeText(unnamed);
}

// Follows one user font through a full generation: the printed call, the copied file and the
// reported font name must agree with one another.
TEST(DGModuleStringsJava, UserFontInTheGenerationResult)
{
    // Declared first and kept for the whole test, because the font's path points into this
    // directory and the directory is deleted when the object goes out of scope.
    QTemporaryDir directory;
    ASSERT_TRUE(directory.isValid());
    const QString path = directory.filePath(QStringLiteral("My.ttf"));
    {
        // The file lives in its own block so that it is closed, and its bytes flushed to disk,
        // before generation reads it.
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("font bytes");
    }
    DGModuleSet extra{DGModuleTestFromRules(QStringLiteral("TextNeighbours"), kTextNeighbours)};
    QStringList modules = stringsModules();
    // Both tests that call generate add this module; the tests that just print a tree do without
    // it.
    modules << QStringLiteral("DGModule_General_Files");
    const ModuleRun run = ModuleRun::withModules(modules, extra, javaTestConfiguration());
    // Filename, font name and display name are all different here, so the checks below can tell
    // which of them ended up in the code, in the file list and in the font names. The path is
    // filled in last, since it is known just at run time.
    const DGResultPtr result = run.generate(ruleTree(
        QStringLiteral(R"x(CodeFragment{content: Statement{content: TypefaceFromFont{font: Font{filename: "My.ttf", path: "%1", name: "MyFont-Regular", displayName: "My Font", size: 12}}}})x")
            .arg(path)));
    ASSERT_TRUE(result);
    ASSERT_EQ(result->sources().size(), 1);
    // value_or turns a source without text into an empty string, so the comparison fails with a
    // readable message.
    EXPECT_EQ(result->sources()[0].string().value_or(QString()),
              QStringLiteral("Typeface.createFromAsset(context.getAssets(), \"My.ttf\");\n"));
    // The font file is copied into the assets, where the code loads it from.
    ASSERT_EQ(result->fonts().size(), 1);
    // The file carries the "assets/" prefix but the Java call does not: createFromAsset takes a
    // path relative to the assets folder, so "My.ttf" in the code and "assets/My.ttf" in the
    // result are the same file.
    EXPECT_EQ(result->fonts()[0].name(), QStringLiteral("assets/My.ttf"));
    EXPECT_EQ(result->fonts()[0].data().value_or(QByteArray()), QByteArray("font bytes"));
    // The result names the font the code loads: its display name.
    EXPECT_EQ(result->fontNames(), QList<QString>{QStringLiteral("My Font")}) << result->fontNames().join(u',').toStdString();
}

// Pins the complete output for one text shape, including the order of its steps. The later tests
// look at single parts of this tree after the other modules have rewritten them.
TEST(DGModuleStringsJava, TextShapeComposedTree)
{
    // Without the math modules, the inset arithmetic stays visible as Minus and Multiply nodes,
    // even with insets of zero.
    const DGTreeRef composed = stringsAloneRun().compose(ruleTree(textShape("Insets{horizontal: 0, vertical: 0}")));
    // The order matters. The paint is cached and reused, so reset comes first, and it would wipe
    // flags, colour, typeface or size set before it. The paint must be complete before the layout
    // is requested, because the layout measures with it. Inside the drawing state the clip
    // precedes the move to the text's origin, since the bounds are in the shape's own coordinates;
    // then come the outer shadow, the text and the inner shadow. Alignment 2 appears as
    // ALIGN_CENTER and the bold weight as BOLD.
    const char* const expected = R"x([CanvasCacheRequest{type: TypeTextPaint{}, value: Construct{type: TypeTextPaint{}}, identifier: ["title", "TextPaint"]}, Declaration{type: TypeTextPaint{}, identifier: ["title", "TextPaint"], value: CanvasCacheAccess{identifier: ["title", "TextPaint"]}}, Statement{content: CallMethod{receiver: ["title", "TextPaint"], name: "reset", arguments: []}}, Statement{content: CallMethod{receiver: ["title", "TextPaint"], name: "setFlags", arguments: [JavaConstant{receiver: TypePaint{}, name: "ANTI_ALIAS_FLAG"}]}}, SetPaintColor{color: "textColor", paintIdentifier: ["title", "TextPaint"]}, SetPaintTypeface{typeface: CallMethod{receiver: TypeFont{}, name: "create", arguments: [Cast{type: TypeString{}, expression: NULL}, JavaConstant{receiver: TypeFont{}, name: "BOLD"}]}, paintIdentifier: ["title", "TextPaint"]}, SetPaintTextSize{textSize: 12, paintIdentifier: ["title", "TextPaint"]}, CanvasCacheRequest{type: TypeDrawlumeStaticLayout{}, value: Construct{type: TypeDrawlumeStaticLayout{}}, identifier: ["title", "StaticLayout"]}, [Declaration{type: TypeStaticLayout{}, identifier: ["title", "StaticLayout"], value: CallMethod{receiver: CanvasCacheAccess{identifier: ["title", "StaticLayout"]}, name: "get", arguments: [CastToInt{expression: StaticMath{expression: Minus{left: AccessRectangleWidth{expression: ShapePathBoundingRectangle{}}, right: Multiply{left: 0, right: 2}}}}, EnumValue{type: TypeLayout{}, enum: "Alignment", case: "ALIGN_CENTER"}, String{content: "Hi"}, ["title", "TextPaint"]]}}], NestedDrawingState{content: [Statement{content: CallMethod{receiver: DrawingContext{}, name: "clipRect", arguments: [ShapePathBoundingRectangle{}]}}, ApplyTransform{offset: Point{x: StaticMath{expression: Plus{left: AccessRectangleX{expression: ShapePathBoundingRectangle{}}, right: 0}}, y: StaticMath{expression: Plus{left: AccessRectangleY{expression: ShapePathBoundingRectangle{}}, right: 0}}}, doNotModifyCurrentTransformation: true}, ApplyTextShadow{shape: "title", shadow: "outer", drawCall: [[Declaration{type: TypeStaticLayout{}, identifier: DefaultShadowLayoutIdentifier{}, value: CallMethod{receiver: CanvasCacheAccess{identifier: DefaultShadowLayoutIdentifier{}}, name: "get", arguments: [CastToInt{expression: StaticMath{expression: Minus{left: AccessRectangleWidth{expression: ShapePathBoundingRectangle{}}, right: Multiply{left: 0, right: 2}}}}, EnumValue{type: TypeLayout{}, enum: "Alignment", case: "ALIGN_CENTER"}, String{content: "Hi"}, DefaultPaintIdentifier{}]}}], Statement{content: CallMethod{receiver: DefaultShadowLayoutIdentifier{}, name: "draw", arguments: [DrawingContext{}]}}]}, Statement{content: CallMethod{receiver: ["title", "StaticLayout"], name: "draw", arguments: [DrawingContext{}]}}, ApplyTextInnerShadow{shadow: NULL, string: String{content: "Hi"}, shape: "title", horizontal: 0, horizontalAlignment: 2}]}])x";
    EXPECT_TRUE(DGTree::equal(composed, ruleTree(QString::fromUtf8(expected)))) << treeText(composed);
}

// Text of a drawing turned over (marked isTurned) is turned over again
// about the middle of its box, after the clip and before the move to the
// text's origin: untracked without shadows, tracked with one (the shadows
// take their offsets in the tracked axes).
TEST(DGModuleStringsJava, TurnedTextIsTurnedUprightInItsBox)
{
    // The shape's transforms are compared as nodes, so no other module may rewrite them.
    const ModuleRun alone = stringsAloneRun();
    // With the flip that follows, this mirrors y about the middle of the box: y becomes top +
    // bottom - y. For a box from 10 to 30 the offset is 40, so 10 goes to 30, 30 goes to 10 and
    // the middle, 20, stays. The text thus remains inside its box and inside the clip.
    const char* const turn = "ApplyTransform{offset: Point{x: 0, y: StaticMath{expression: Plus{left: AccessRectangleY{expression: "
                             "ShapePathBoundingRectangle{}}, right: RectangleMaxY{rectangle: ShapePathBoundingRectangle{}}}}}%1}";
    // Must come after the move: a canvas applies the latest transform to a point first, so y is
    // negated and then shifted. In the other order the text would land outside its box. The
    // placeholder takes the optional untracked flag.
    const char* const flip = "ApplyTransform{scale: Scale{horizontal: 1, vertical: -1}%1}";
    // One shadow, outer or inner, is enough to make the turn tracked; the last column is then
    // empty, meaning the flag must be absent.
    const struct {
        const char* what;
        const char* shadows;
        const char* marker;  // in the Text
        const char* untracked;  // what the turn's transforms carry
    } cases[] = {
        {"shadowless", R"x(outerShadow: NULL, innerShadow: NULL)x", ", isTurned: YES", ", doNotModifyCurrentTransformation: YES"},
        {"with an outer shadow", R"x(outerShadow: "outer", innerShadow: NULL)x", ", isTurned: YES", ""},
        {"with an inner shadow", R"x(outerShadow: NULL, innerShadow: "inner")x", ", isTurned: YES", ""},
    };
    for (const auto& c : cases) {
        QString input = textShape("Insets{horizontal: 0, vertical: 0}");
        // Swaps the shadow children and appends the marker right after them, which puts it inside
        // the Text node, not the TextShape.
        input.replace(QStringLiteral(R"x(outerShadow: "outer", innerShadow: NULL)x"), QString::fromUtf8(c.shadows) + QString::fromUtf8(c.marker));
        const DGTreeRef composed = alone.compose(ruleTree(input));
        const std::vector<DGTreeRef> state = found(composed, "NestedDrawingState{}");
        ASSERT_EQ(state.size(), 1u) << c.what << treeText(composed);
        // These are borrowed pointers into the matched node; the references held in state keep
        // them valid for the rest of the loop body.
        const DGTree* content = state[0]->asNode()->child(DGKey(u"content"));
        ASSERT_TRUE(content && content->asSequence()) << c.what;
        const auto steps = [&](int i) { return content->asSequence()->at(i); };
        // Guards the indexes 0 to 2 used below; the text's draw call and the shadow steps follow
        // them.
        ASSERT_GE(content->asSequence()->count(), 3u) << c.what << treeText(content);
        // The clip, the two transforms of the turn, then the text's origin.
        EXPECT_TRUE(found(steps(0), "Statement{content: CallMethod{name: \"clipRect\"}}").size() == 1) << c.what << treeText(content);
        // The two transforms are expected as one nested sequence in a single position, which is
        // why the move to the origin is step 2 and not step 3. The flag is filled into both before
        // they are joined.
        const QString turned = QStringLiteral("[%1, %2]").arg(QString::fromUtf8(turn).arg(QString::fromUtf8(c.untracked)),
                                                             QString::fromUtf8(flip).arg(QString::fromUtf8(c.untracked)));
        // An exact comparison is needed here: a pattern search ignores extra children, so it would
        // accept an untracked flag on a shape with shadows.
        EXPECT_TRUE(DGTree::equal(steps(1), ruleTree(turned).get())) << c.what << "\n" << treeText(steps(1));
        // Asking for a StaticMath x tells the text's origin from the turn, whose x is the plain
        // number 0.
        EXPECT_TRUE(found(steps(2), "ApplyTransform{offset: Point{x: StaticMath{}}}").size() == 1) << c.what << treeText(content);
    }
    // Unmarked text is not turned.
    const DGTreeRef plain = alone.compose(ruleTree(textShape("Insets{horizontal: 0, vertical: 0}")));
    // The flip is the one transform that carries a Scale, so its absence shows that an unmarked
    // text gets no turn.
    EXPECT_TRUE(found(plain, "Scale{}").empty()) << treeText(plain);
}

// Separates two outcomes: a shape whose text lacks something needed is deleted, while a shape
// without a clip call is left as it was.
TEST(DGModuleStringsJava, TextThatCannotBeDrawnIsDropped)
{
    const ModuleRun alone = stringsAloneRun();
    const QString full = textShape("Insets{horizontal: 0, vertical: 0}");
    // Rows remove or spoil one child at a time from a shape that is otherwise complete. A shadow
    // that is absent differs from one that is NULL: the full shape has innerShadow NULL and is
    // drawn, but leaving the child out drops the text. The first row renames the old text child
    // instead of cutting it, which keeps the braces balanced.
    const struct {
        const char* what;
        const char* replace; // in the full shape
        const char* with;
    } cases[] = {
        {"no text", R"x(text: Text{)x", "text: NULL, other: Text{"},
        {"a null string", R"x(string: String{content: "Hi"})x", "string: NULL"},
        {"no string", R"x(string: String{content: "Hi"}, )x", ""},
        {"a font without size", "size: 12, ", ""},
        {"insets that are not a node", "insets: Insets{horizontal: 0, vertical: 0}", "insets: NULL"},
        {"insets with one inset", "insets: Insets{horizontal: 0, vertical: 0}", "insets: Insets{horizontal: 0}"},
        {"no colour", R"x(color: "textColor", )x", ""},
        {"no horizontal alignment", "horizontalAlignment: 2, ", ""},
        {"no vertical alignment", "verticalAlignment: 0, ", ""},
        {"no outer shadow", R"x(outerShadow: "outer", )x", ""},
        {"no inner shadow", ", innerShadow: NULL", ""},
    };
    for (const auto& c : cases) {
        QString input = full;
        // Without this check, a change of spelling in textShape would turn the replacement into a
        // no-op and the case would test the full shape.
        ASSERT_TRUE(input.contains(QString::fromUtf8(c.replace))) << c.what;
        input.replace(QString::fromUtf8(c.replace), QString::fromUtf8(c.with));
        // Deleted without a trace: no warning is left.
        const DGTreeRef composed = alone.compose(ruleTree(QStringLiteral("[%1, \"next\"]").arg(input)));
        // The neighbour "next" shows that the shape disappears from its sequence without leaving
        // an empty element and without disturbing what follows.
        EXPECT_TRUE(DGTree::equal(composed, ruleTree(QStringLiteral(R"x(["next"])x")))) << c.what << "\ngave: " << treeText(composed);
    }
    // Without a clip call no rule takes the shape.
    QString unclipped = full;
    // The value "clip" does not appear in the composed output, yet the child has to be present for
    // the rules to match.
    unclipped.replace(QStringLiteral(R"x(clipCall: "clip", )x"), QString());
    const DGTreeRef kept = alone.compose(ruleTree(unclipped));
    EXPECT_TRUE(DGTree::equal(kept, ruleTree(unclipped))) << treeText(kept);
}

// Checks both ways of clipping: straight to the bounds when both insets are zero, or to a cached,
// inset rectangle when at least one is not.
TEST(DGModuleStringsJava, TextClipPrinted)
{
    const ModuleRun run = stringsRun();
    // No insets: one clip to the bounding rectangle, no cached rectangle.
    const DGTreeRef plain = run.compose(ruleTree(textShape("Insets{horizontal: 0, vertical: 0}")));
    // Zero insets must not cost a cache entry for a rectangle that nothing would use.
    EXPECT_TRUE(found(plain, "CanvasCacheRequest{type: TypeRectangle{}}").empty()) << treeText(plain);
    const std::vector<DGTreeRef> plainState = found(plain, "NestedDrawingState{}");
    ASSERT_EQ(plainState.size(), 1u);
    // Prints the content rather than the state itself, and the next check looks at the start of
    // the text, because the drawing nodes further on have no printing rule in this run.
    const QString plainText = printComposed(run, plainState[0]->asNode()->child(DGKey(u"content")));
    EXPECT_TRUE(plainText.startsWith(QStringLiteral("canvas.clipRect(bounds);\n"))) << plainText.toStdString();
    EXPECT_EQ(plainText.count(QStringLiteral("clipRect")), 1) << plainText.toStdString();

    // One inset: the cached rectangle set to the bounds, inset on both axes.
    const DGTreeRef inset = run.compose(ruleTree(textShape("Insets{horizontal: 0, vertical: 2}")));
    // The identifier is a sequence, ["title", "InsetRect"], whose parts are joined when printed,
    // giving titleInsetRect below.
    const std::vector<DGTreeRef> requests = found(
        inset, R"x(CanvasCacheRequest{type: TypeRectangle{}, value: Construct{type: TypeRectangle{}}, identifier: ["title", "InsetRect"]})x");
    EXPECT_EQ(requests.size(), 1u) << treeText(inset);
    const std::vector<DGTreeRef> state = found(inset, "NestedDrawingState{}");
    ASSERT_EQ(state.size(), 1u);
    // The rectangle is cached between draws and inset changes it in place, so it has to be set to
    // the bounds first; otherwise it would shrink by another 2 at top and bottom on each draw.
    // With a vertical inset of 2, bounds from 0 to 50 give a clip from 2 to 48.
    EXPECT_TRUE(printComposed(run, state[0]->asNode()->child(DGKey(u"content")))
                    .startsWith(QStringLiteral("cached RectF titleInsetRect = new RectF();\n"
                                               "RectF titleInsetRect = cache.titleInsetRect;\n"
                                               "titleInsetRect.set(bounds);\n"
                                               "titleInsetRect.inset(0f, 2f);\n"
                                               "canvas.clipRect(titleInsetRect);\n")))
        << printComposed(run, state[0]->asNode()->child(DGKey(u"content"))).toStdString();
}

// Checks the width and alignment arguments of the layout request on their own, without the rest of
// the text shape.
TEST(DGModuleStringsJava, StaticLayoutPrinted)
{
    const ModuleRun run = stringsRun();
    const char* const declaration =
        R"x(StaticLayoutDeclaration{identifier: ["title", "StaticLayout"], string: "text", shape: "title", textPaint: ["title", "TextPaint"], horizontal: %1, horizontalAlignment: %2})x";
    // The inset applies on both sides, so 5 takes 10 off the width, and the parentheses make the
    // int cast cover the whole difference; an inset of 0 folds away to the plain width. Code 1
    // gives ALIGN_OPPOSITE and 2 gives ALIGN_CENTER, while 0, 3, 4 and unknown codes give
    // ALIGN_NORMAL. The warning for 3 is printed as a line comment in the middle of the call, so
    // the line break after it is needed to keep the remaining arguments out of the comment.
    const struct {
        const char* what;
        const char* horizontal;
        const char* alignment;
        const char* printed;
    } cases[] = {
        {"left", "0", "0",
         "StaticLayout titleStaticLayout = cache.titleStaticLayout.get((int) bounds.width(), Layout.Alignment.ALIGN_NORMAL, text, titleTextPaint);\n"},
        {"right, inset 5 narrows by 10", "5", "1",
         "StaticLayout titleStaticLayout = cache.titleStaticLayout.get((int) (bounds.width() - 10f), Layout.Alignment.ALIGN_OPPOSITE, text, titleTextPaint);\n"},
        {"centre", "0", "2",
         "StaticLayout titleStaticLayout = cache.titleStaticLayout.get((int) bounds.width(), Layout.Alignment.ALIGN_CENTER, text, titleTextPaint);\n"},
        {"justified: normal, with the warning", "0", "3",
         "StaticLayout titleStaticLayout = cache.titleStaticLayout.get((int) bounds.width(), Layout.Alignment.ALIGN_NORMAL"
         "// Warning: Justify text alignment is not supported.\n    , text, titleTextPaint);\n"},
        {"natural", "0", "4",
         "StaticLayout titleStaticLayout = cache.titleStaticLayout.get((int) bounds.width(), Layout.Alignment.ALIGN_NORMAL, text, titleTextPaint);\n"},
        {"an unknown code: normal", "0", "7",
         "StaticLayout titleStaticLayout = cache.titleStaticLayout.get((int) bounds.width(), Layout.Alignment.ALIGN_NORMAL, text, titleTextPaint);\n"},
    };
    for (const auto& c : cases) {
        // Both placeholders are filled in one call, so neither value is scanned for placeholders
        // of its own.
        const QString input = QString::fromUtf8(declaration).arg(QString::fromUtf8(c.horizontal), QString::fromUtf8(c.alignment));
        EXPECT_EQ(run.print(ruleTree(input)).toStdString(), std::string(c.printed)) << c.what;
    }
}

// Goes through generate instead of print, because warnings are collected on the result.
TEST(DGModuleStringsJava, JustifiedTextWarnsInTheResult)
{
    QStringList modules = stringsModules();
    modules << QStringLiteral("DGModule_General_Files");
    const ModuleRun run =
        ModuleRun::withModules(modules, {DGModuleTestFromRules(QStringLiteral("TextNeighbours"), kTextNeighbours)}, javaTestConfiguration());
    testsupport::LogCapture log; // the Android drawing nodes have no printing rule here
    // Horizontal alignment 3 is the justified code that triggers the warning.
    const DGResultPtr result = run.generate(ruleTree(QStringLiteral("CodeFragment{content: %1}").arg(textShape("Insets{horizontal: 0, vertical: 0}", 3))));
    ASSERT_TRUE(result);
    QStringList messages;
    for (const DGWarning& warning : result->warnings())
        messages << warning.message();
    // The text and the inner shadow's layout would each carry it; the
    // result holds it once.
    EXPECT_EQ(messages, QStringList{QStringLiteral("Justify text alignment is not supported.")});
}

// Checks where the text starts inside its box for the vertical alignments. The expressions for
// middle and bottom read the layout's height, so the layout has to be declared before the move.
TEST(DGModuleStringsJava, TextOriginPrinted)
{
    const ModuleRun run = stringsRun();
    // The horizontal inset is added to the left edge whatever the vertical alignment. Take a box
    // from 0 to 100, a layout 40 high and a vertical inset of 4: top starts at 4, middle at (100 -
    // 40) / 2 = 30 with the inset ignored, and bottom at 100 - 40 - 4 = 56. An unknown code
    // behaves as top.
    const struct {
        const char* what;
        const char* insets;
        int verticalAlignment;
        const char* x;
        const char* y;
    } cases[] = {
        {"top, no insets", "Insets{horizontal: 0, vertical: 0}", 0, "bounds.left", "bounds.top"},
        {"top adds the inset", "Insets{horizontal: 5, vertical: 4}", 0, "bounds.left + 5f", "bounds.top + 4f"},
        {"middle ignores it", "Insets{horizontal: 5, vertical: 4}", 1, "bounds.left + 5f",
         "bounds.top + (bounds.height() - titleStaticLayout.getHeight()) / 2f"},
        {"bottom subtracts it", "Insets{horizontal: 0, vertical: 4}", 2, "bounds.left",
         "bounds.bottom - titleStaticLayout.getHeight() - 4f"},
        {"any other code is top", "Insets{horizontal: 0, vertical: 4}", 5, "bounds.left", "bounds.top + 4f"},
    };
    for (const auto& c : cases) {
        const DGTreeRef composed = run.compose(ruleTree(textShape(c.insets, 0, c.verticalAlignment)));
        // Finds the move to the origin by its untracked flag. One match is expected because the
        // shape is not marked as turned; a turn without shadows would add a second such transform.
        const std::vector<DGTreeRef> transforms =
            found(composed, "ApplyTransform{offset: Point{}, doNotModifyCurrentTransformation: true}");
        ASSERT_EQ(transforms.size(), 1u) << c.what << "\n" << treeText(composed);
        // The pattern required a Point as offset, so the child is known to exist and to be a node.
        const DGNode* point = transforms[0]->asNode()->child(DGKey(u"offset"))->asNode();
        EXPECT_EQ(printComposed(run, point->child(DGKey(u"x"))).toStdString(), std::string(c.x)) << c.what;
        EXPECT_EQ(printComposed(run, point->child(DGKey(u"y"))).toStdString(), std::string(c.y)) << c.what;
    }
}

// The outer shadow's draw call lays the text out again under its own identifiers instead of
// reusing the title's layout.
TEST(DGModuleStringsJava, ShadowLayoutUsesTheDefaultPaint)
{
    const ModuleRun run = stringsRun();
    // A horizontal inset of 5 shows that the shadow's layout is narrowed by the same 10 as the
    // text's own, so that both wrap their lines alike.
    const DGTreeRef composed = run.compose(ruleTree(textShape("Insets{horizontal: 5, vertical: 0}")));
    const std::vector<DGTreeRef> shadows = found(composed, R"x(ApplyTextShadow{shape: "title", shadow: "outer"})x");
    ASSERT_EQ(shadows.size(), 1u) << treeText(composed);
    // The shadow has its own cache entry, shadowLayout. A cached layout remembers one paint and is
    // rebuilt when a different one is passed, so sharing an entry between text and shadow would
    // rebuild it whenever the two paints differ.
    EXPECT_EQ(printComposed(run, shadows[0]->asNode()->child(DGKey(u"drawCall"))).toStdString(),
              "StaticLayout shadowLayout = cache.shadowLayout.get((int) (bounds.width() - 10f), Layout.Alignment.ALIGN_CENTER, "
              "\"Hi\", paint);\nshadowLayout.draw(canvas);\n");
    // The inner shadow gets what it needs to lay the text out again.
    EXPECT_EQ(found(composed, R"x(ApplyTextInnerShadow{shadow: NULL, string: String{content: "Hi"}, shape: "title", horizontal: 5, horizontalAlignment: 2})x")
                  .size(),
              1u)
        << treeText(composed);
}

// The support class is printed when the searched tree requests its type from the cache, and then
// once, however many requests there are.
TEST(DGModuleStringsJava, StaticLayoutClassOncePerFileAndOnlyWhenUsed)
{
    const ModuleRun run = stringsRun();
    // Two requests for the same type go in, so a rule that printed the class per request would be
    // caught by the count below.
    const QString used = run.print(ruleTree(QStringLiteral(
        R"x([Statement{content: "int a = 0"}, StaticLayoutClass{searchTree: [CanvasCacheRequest{type: TypeDrawlumeStaticLayout{}}, CanvasCacheRequest{type: TypeDrawlumeStaticLayout{}}]}])x")));
    EXPECT_EQ(used.count(QStringLiteral("class DrawlumeStaticLayout")), 1) << used.toStdString();
    // The order of the tests matters: on the first call layout is null, and the short-circuit
    // skips the equals calls on source and paint, which are still null too. Width and alignment
    // are compared directly, being an int and an enum; text and paint are compared with equals.
    EXPECT_TRUE(used.contains(QStringLiteral(
        "if (this.layout == null || this.width != width || this.alignment != alignment || !this.source.equals(source) || "
        "!this.paint.equals(paint)) {")))
        << used.toStdString();
    // Two blank lines before it, a line break after it.
    EXPECT_EQ(used.toStdString(),
              "int a = 0;\n\n\nclass DrawlumeStaticLayout {\n"
              "    private StaticLayout layout;\n"
              "    private int width;\n"
              "    private Layout.Alignment alignment;\n"
              "    private CharSequence source;\n"
              "    private TextPaint paint;\n"
              "    \n"
              "    public StaticLayout get(int width, Layout.Alignment alignment, CharSequence source, TextPaint paint) {\n"
              "        if (this.layout == null || this.width != width || this.alignment != alignment || "
              "!this.source.equals(source) || !this.paint.equals(paint)) {\n"
              "            this.width = width;\n"
              "            this.alignment = alignment;\n"
              "            this.source = source;\n"
              "            this.paint = paint;\n"
              "            this.layout = new StaticLayout(source, paint, width, alignment, 1, 0, false);\n"
              "        }\n"
              "        return this.layout;\n"
              "    }\n"
              "}\n");

    // The request is for another type, so neither the class nor the blank lines that would precede
    // it may appear.
    const QString unused = run.print(ruleTree(QStringLiteral(
        R"x([Statement{content: "int a = 0"}, StaticLayoutClass{searchTree: [CanvasCacheRequest{type: TypeTextPaint{}}]}])x")));
    EXPECT_EQ(unused.toStdString(), "int a = 0;\n");
}

} // namespace
