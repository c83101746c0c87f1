// The JavaScript canvas target's path graphics: what fills and strokes
// write (and leave out), gradients placed by numbers or on the rectangle
// variable of a graphic in a frame (a design extent of 0 never divides),
// image patterns and single images, the clip of a masking graphic, and
// text drawn line by line from the editor's layout (bound text, wrapped
// lines, insets, the height estimate of middle and bottom alignment,
// justified text, lines whose characters and glyphs differ in number).

#include "TargetVisitorsTestSupport.h"
#include "codegen/CodegenTestSupport.h"
#include "codegen/targets/DLCodeCanvasJavaScript.h"
#include "codegen/targets/DLCodeCanvasJavaScriptVisitors.h"
#include "model/graphics/DLBezier.h"
#include "model/graphics/DLFrame.h"
#include "model/library/DLGradient.h"
#include "model/library/DLImage.h"
#include "model/library/DLShadow.h"
#include "model/library/DLVariable.h"

#include <gtest/gtest.h>

#include <QRegularExpression>

#include <cmath>

namespace {

// Checks the canvas statements written for one graphic at a time, without running a whole
// generation. A test puts shapes and library items on the fixture's canvas, and drawing builds a
// new generator for the given selection, finds the visitor for the graphic and returns its text.
// That generator stays in lastCode, where the warnings, requested rectangles and registered
// identifiers of the same call can be read afterwards. Tests that need several calls on one
// generator use js and the visitor directly. Loops over cases that add their shapes anew call
// startOver first.
class CanvasJavaScriptPathGraphic : public TargetVisitorTest {
protected:
    // A generator as a run leaves it set up: rectangles as objects.
    std::shared_ptr<DLCodeCanvasJavaScript> js(std::initializer_list<std::shared_ptr<DLGraphic>> graphics = {})
    {
        // The selection is a set, so the order in which a test lists its graphics does not reach
        // the generator. A graphic that should influence the result, such as an enclosing frame,
        // is passed along with the one being drawn.
        DLCode::Selection selection;
        for (const auto& g : graphics)
            selection.insert(g);
        auto code = DLCodeCanvasJavaScript::codeForCanvas(canvas, selection, library, 0, QStringLiteral("Looksmith"));
        code->setGenerateRectAsObject(true);
        return code;
    }
    QString drawing(const std::shared_ptr<DLGraphic>& graphic,
                    std::initializer_list<std::shared_ptr<DLGraphic>> graphics = {})
    {
        // A new generator for each call keeps warnings and rectangle requests from adding up
        // across cases. Read lastCode after the call it belongs to, since the next one replaces
        // it.
        lastCode = js(graphics);
        return pathVisitorOf(*lastCode, *graphic).drawingOfGraphic(graphic, *lastCode);
    }
    std::shared_ptr<DLGradient> gradient()
    {
        // Runs from red to blue. The script applies a gradient as a function around the canvas
        // object, so the name g shows up as g(context.createLinearGradient(...)).
        return library->addGradientWithName(QStringLiteral("g"), rgbColor(QStringLiteral("a"), 1, 0, 0),
                                            rgbColor(QStringLiteral("b"), 0, 0, 1));
    }
    std::shared_ptr<DLImage> tileImage()
    {
        // The name is also the identifier that the expected texts use, as in createPattern(tile,
        // 'repeat').
        auto image = library->addImageWithName(QStringLiteral("tile"));
        image->addImageResource(pngImageResource(1));
        return image;
    }
    // The texts of the fillText calls, literals unquoted.
    static QStringList drawnTexts(const QString& text)
    {
        // The first alternative matches a quoted literal and steps over backslash escapes, so an
        // escaped quote does not end it. The second matches a bare variable name. The capture
        // keeps the quotes of a literal, which lets a test tell 'caption' the text from caption
        // the variable.
        static const QRegularExpression call(QStringLiteral("context\\.fillText\\(('(?:[^'\\\\]|\\\\.)*'|\\w+), "));
        QStringList texts;
        for (auto it = call.globalMatch(text); it.hasNext();)
            texts << it.next().captured(1);
        return texts;
    }
    // Null until drawing has been called once in the test.
    std::shared_ptr<DLCodeCanvasJavaScript> lastCode;
};

// ---------------------------------------------------------------- fill and stroke

TEST_F(CanvasJavaScriptPathGraphic, FillsAndStrokesWriteOnlyWhatDiffersFromTheCanvasDefaults)
{
    // cap 1 is round and 2 is square, join 1 is round and 2 is bevel. A value of 0 for either,
    // like a miter of 10, equals what a canvas context starts with and writes no line.
    struct Case {
        const char* name;
        bool fill;
        bool stroke;
        double miter;
        quint64 cap, join;
        bool dashed;
        bool fillShadow;
        const char* expected;
        qsizetype warnings;
    };
    // The canvas starts with a line width of 1, so the width of 2 appears in each stroke. The
    // dashed case expects the same statements as a solid line plus one warning, which is how the
    // lost pattern is reported.
    const Case cases[] = {
        {"nothing", false, false, 10, 0, 0, false, false, "", 0},
        {"plain stroke", false, true, 10, 0, 0, false, false,
         "context.strokeStyle = ink;\ncontext.lineWidth = 2;\ncontext.stroke();\n", 0},
        {"stroke settings, dashed drawn solid", false, true, 4, 1, 2, true, false,
         "context.strokeStyle = ink;\ncontext.lineWidth = 2;\ncontext.miterLimit = 4;\n"
         "context.lineCap = 'round';\ncontext.lineJoin = 'bevel';\ncontext.stroke();\n",
         1},
        {"square caps, round joins", false, true, 10, 2, 1, false, false,
         "context.strokeStyle = ink;\ncontext.lineWidth = 2;\ncontext.lineCap = 'square';\n"
         "context.lineJoin = 'round';\ncontext.stroke();\n",
         0},
        {"fill with its shadow", true, false, 10, 0, 0, false, true,
         "context.save();\nglow(context);\ncontext.fillStyle = ink;\ncontext.fill();\ncontext.restore();\n\n", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        startOver();
        auto ink = rgbColor(QStringLiteral("ink"), 0, 0, 0);
        auto box = addShape<DLRectangle>(QStringLiteral("box"), 10, 10, 30, 20);
        if (c.fill)
            box->setFill(ink);
        if (c.stroke)
            box->setStrokeColor(ink);
        // The shadow is written as a call to a function named after it. The save and restore
        // around the fill keep the shadow off whatever is drawn next.
        if (c.fillShadow)
            box->setFillOuterShadow(library->addShadowWithName(QStringLiteral("glow"), ink, 2, 2, 3, 1));
        // Width, miter, cap and join are set even when the case has no stroke, so the cases
        // without one also show that these settings are not written on their own.
        box->setStrokeWidth(2);
        box->setMiterLimit(c.miter);
        box->setLineCapStyle(c.cap);
        box->setLineJoinStyle(c.join);
        box->setHasStrokePattern(c.dashed);
        EXPECT_EQ(drawing(box, {box}), QString::fromUtf8(c.expected));
        EXPECT_EQ(lastCode->warnings().size(), c.warnings);
    }
}

TEST_F(CanvasJavaScriptPathGraphic, OutlinesBecomeTheCurrentPath)
{
    // No selection is needed, because these visitor methods turn finished coordinate strings into
    // statements without looking at the rest of the document.
    auto code = js();
    auto box = addShape<DLRectangle>(QStringLiteral("box"), 0, 0, 10, 10);
    auto& visitor = pathVisitorOf(*code, *box);
    // The identifier boxPath does not appear in the result. A canvas context has one current path,
    // so beginning a new one takes the place of declaring a variable.
    EXPECT_EQ(visitor.declarationOfBezierPathVariableWithIdentifier(QStringLiteral("boxPath"), *code),
              QStringLiteral("context.beginPath();"));
    EXPECT_EQ(visitor.expressionMoveToPoint(QStringLiteral("1, 2"), QString(), *code), QStringLiteral("context.moveTo(1, 2);"));
    EXPECT_EQ(visitor.expressionLineToPoint(QStringLiteral("3, 4"), QString(), *code), QStringLiteral("context.lineTo(3, 4);"));
    // The end point is passed first and the two control points after it, while bezierCurveTo takes
    // the control points first. The differing numbers would expose a swap.
    EXPECT_EQ(visitor.expressionCurveToPoint(QStringLiteral("5, 6"), QStringLiteral("1, 1"), QStringLiteral("2, 2"),
                                             QString(), *code),
              QStringLiteral("context.bezierCurveTo(1, 1, 2, 2, 5, 6);"));
    EXPECT_EQ(visitor.expressionClosePathIdentifier(QString(), *code), QStringLiteral("context.closePath();"));
    // These are endings the target adds to a graphic's identifier, as in labelTotalHeight and
    // labelRectInset in the text tests below.
    const QSet<QString> suffixes = visitor.allIdentifierSuffixes();
    EXPECT_TRUE(suffixes.contains(QStringLiteral("TotalHeight")) && suffixes.contains(QStringLiteral("RectInset")));
}

// ---------------------------------------------------------------- gradients

TEST_F(CanvasJavaScriptPathGraphic, AngleGradientsInAFrameRunAlongTheRectangleVariable)
{
    struct Case {
        double angle;
        const char* fillStyle;
    };
    // Angles count anticlockwise while y grows downwards, so 270 runs from top to bottom and 90
    // from bottom to top. At 45 degrees the box of 30 by 20 has half sides 15 and 10, and its
    // extreme corner projected on the diagonal gives (15 + 10) / 2 = 12.5 along both axes.
    // Dividing by 30 and 20 lets that offset grow with the rectangle.
    const Case cases[] = {
        {270, "context.fillStyle = g(context.createLinearGradient(boxRect.x, boxRect.y, boxRect.x, boxRect.y + "
              "boxRect.h));\n"},
        {90, "context.fillStyle = g(context.createLinearGradient(boxRect.x, boxRect.y + boxRect.h, boxRect.x, "
             "boxRect.y));\n"},
        {0, "context.fillStyle = g(context.createLinearGradient(boxRect.x, boxRect.y, boxRect.x + boxRect.w, "
            "boxRect.y));\n"},
        // The turned outline's extreme points, on the rectangle.
        {45, "context.fillStyle = g(context.createLinearGradient(boxRect.x + boxRect.w/2 + -12.5 * boxRect.w / 30, "
             "boxRect.y + boxRect.h/2 + 12.5 * boxRect.h / 20, boxRect.x + boxRect.w/2 + 12.5 * boxRect.w / 30, "
             "boxRect.y + boxRect.h/2 + -12.5 * boxRect.h / 20));\n"},
    };
    // The frame encloses the box, which is what makes the box's place depend on a rectangle
    // variable. The static test below has no frame and gets plain numbers.
    auto frame = addFrameAt(canvas, QStringLiteral("frame1"), 0, 0, 100, 80);
    auto box = addShape<DLRectangle>(QStringLiteral("box"), 10, 10, 30, 20);
    box->setFill(gradient());
    box->setFillGradientType(0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.angle);
        box->setFillGradientAngle(c.angle);
        EXPECT_EQ(drawing(box, {frame, box}), QString::fromUtf8(c.fillStyle) + QStringLiteral("context.fill();\n"));
        // The fill reads boxRect, and this request is how the generator learns that the drawing
        // depends on the variable.
        EXPECT_TRUE(lastCode->didGraphicRequestRect(*box));
    }
}

TEST_F(CanvasJavaScriptPathGraphic, StaticGradientsAreNumbers)
{
    auto box = addShape<DLRectangle>(QStringLiteral("box"), 10, 10, 30, 20);
    box->setFill(gradient());
    struct Case {
        qint64 type;
        const char* call;
    };
    // Type 0 follows the angle, 1 is radial, and 2 is a linear gradient between two points.
    const Case cases[] = {{0, "createLinearGradient("}, {1, "createRadialGradient("}, {2, "createLinearGradient("}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        box->setFillGradientType(c.type);
        const QString text = drawing(box, {box});
        EXPECT_TRUE(text.contains(QLatin1String(c.call))) << text.toStdString();
        EXPECT_FALSE(text.contains(QStringLiteral("boxRect")) || text.contains(QStringLiteral("ResizeRatio")))
            << text.toStdString();
        // Without a frame the ends are known while the script is written, so no rectangle variable
        // should be asked for.
        EXPECT_FALSE(lastCode->didGraphicRequestRect(*box));
    }
    // A type without a meaning writes no fill at all.
    box->setFillGradientType(7);
    EXPECT_EQ(drawing(box, {box}), QString());
}

TEST_F(CanvasJavaScriptPathGraphic, ARadialGradientInAFrameScalesByOneRatio)
{
    auto frame = addFrameAt(canvas, QStringLiteral("frame1"), 0, 0, 100, 80);
    auto ring = addShape<DLOval>(QStringLiteral("ring"), 10, 10, 30, 20);
    ring->setFill(gradient());
    ring->setFillGradientType(1);
    const QString text = drawing(ring, {frame, ring});
    // The smaller of the two ratios serves both radii, so the circles stay circles. At the design
    // size of 30 by 20 it is 1, and at 60 by 20 it is still 1 because the height has not grown.
    // The count makes sure it is declared once although two radii use it.
    EXPECT_EQ(text.count(QStringLiteral("var ringResizeRatio = Math.min(ringRect.w / 30, ringRect.h / 20);\n")), 1)
        << text.toStdString();
    // The declaration has to come first, because a var read before its assignment is undefined in
    // JavaScript and the radii would not be numbers.
    EXPECT_LT(text.indexOf(QStringLiteral("ringResizeRatio")), text.indexOf(QStringLiteral("context.fillStyle")));
    // 10 and 30 are the radii this gradient has at the design size, each multiplied by the common
    // ratio.
    EXPECT_TRUE(text.contains(QStringLiteral("10 * ringResizeRatio, ")) && text.contains(QStringLiteral("30 * ringResizeRatio)")))
        << text.toStdString();
    // Registering the name keeps it reserved, so that another variable of the same function does
    // not take it.
    EXPECT_TRUE(lastCode->registeredIdentifiers().contains(QStringLiteral("ringResizeRatio")));
}

TEST_F(CanvasJavaScriptPathGraphic, GradientEndsOfABezierFollowItsFrameAsItsPointsDo)
{
    auto frame = addFrameAt(canvas, QStringLiteral("frame1"), 0, 0, 100, 80);
    platform::BezierPath path;
    path.moveToPoint({10, 10});
    path.lineToPoint({50, 10});
    path.lineToPoint({50, 40});
    path.closePath();
    auto curve = DLBezier::bezierWithBezierPath(path, canvas);
    curve->setName(QStringLiteral("curve"));
    canvas->rootGroup()->addGraphic(curve);
    curve->setFill(gradient());
    // The ends follow the frame as the outline's nearest points do (here
    // pinned to the frame's edges, so no radius scales).
    const std::pair<qint64, const char*> cases[] = {
        {1, "context.fillStyle = g(context.createRadialGradient(frame1.x + 45, frame1.y - 40, 10, frame1.x + 35, "
            "frame1.y - 30, 30));\n"},
        {2, "context.fillStyle = g(context.createLinearGradient(frame1.x + 45, frame1.y - 40, frame1.x + 35, "
            "frame1.y - 30));\n"},
    };
    for (const auto& [type, fillStyle] : cases) {
        SCOPED_TRACE(type);
        curve->setFillGradientType(type);
        // The fill is compared by its beginning, since the statement that applies it follows in
        // the same text.
        const QString text = drawing(curve, {frame, curve});
        EXPECT_TRUE(text.startsWith(QLatin1String(fillStyle))) << text.toStdString();
        // The outline comes from the same generator as the fill. Its corner at frame1.x + 50 shows
        // that points and gradient ends are offsets from the same frame origin, so they move
        // together.
        const QString outline = pathVisitorOf(*lastCode, *curve).bezierPathDeclarationOfGraphic(curve, *lastCode);
        EXPECT_TRUE(outline.contains(QStringLiteral("context.lineTo(frame1.x + 50, frame1.y - 40);"))) << outline.toStdString();
    }
}

TEST_F(CanvasJavaScriptPathGraphic, AFlatGraphicsExtentNeverDivides)
{
    // A horizontal line placed by a variable: its height is 0, and dividing
    // by it would give a coordinate that is not finite, on which the
    // canvas's gradient constructors throw.
    auto left = library->addVariableWithName(QStringLiteral("left"), DLVariable::KindNumber);
    // Equal to the line's own left end at x = 10, so binding the variable does not shift the
    // design.
    left->setDoubleValue(10);
    platform::BezierPath path;
    path.moveToPoint({10, 40});
    path.lineToPoint({70, 40});
    auto bar = DLBezier::bezierWithBezierPath(path, canvas);
    bar->setName(QStringLiteral("bar"));
    canvas->rootGroup()->addGraphic(bar);
    // There is no frame in this test. The binding is what makes the position variable and brings
    // barRect into the text.
    bar->useVariable(left, QStringLiteral("displayAnchorX"));
    bar->setFill(gradient());
    // Stops the test if the line has any height, because the loop below would then pass without
    // reaching the case it is meant for.
    ASSERT_LE(std::abs(bar->height()), 0.001);
    for (const qint64 type : {0, 1, 2}) {
        SCOPED_TRACE(type);
        bar->setFillGradientType(type);
        // An angle of 30 avoids the horizontal and vertical directions, which use the rectangle's
        // edges directly and divide by nothing. It matters for type 0 alone.
        bar->setFillGradientAngle(30);
        const QString text = drawing(bar, {bar});
        EXPECT_FALSE(text.contains(QStringLiteral("/ 0"))) << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("barRect"))) << text.toStdString();
        // The width ratio stays barRect.w / 60, since the line is 60 long. The flat height
        // contributes a plain 1, as a ratio inside Math.min here and as a factor in the linear
        // gradients.
        if (type == 1)
            EXPECT_TRUE(text.contains(QStringLiteral("Math.min(barRect.w / 60, 1)"))) << text.toStdString();
        else
            EXPECT_TRUE(text.contains(QStringLiteral(" * 1, "))) << text.toStdString();
    }
}

// ---------------------------------------------------------------- images

TEST_F(CanvasJavaScriptPathGraphic, ImagePatternsTranslateToTheirSnappedOrigin)
{
    struct Case {
        const char* name;
        // 1 ties the tiles to the graphic and 2 to the background. The single image of type 0 has
        // its own test below.
        qint64 patternType;
        bool inFrame;
        double offsetX, offsetY;
        const char* translate;
    };
    // In a frame the origin is known when the script runs, so the rounding is written out as
    // Math.floor(v + 0.5) and a zero offset is left out. Otherwise it is rounded beforehand: 2.4
    // and 3.6 become 2 and 4, and the static box at 10 with an offset of 1 gives 11.
    const Case cases[] = {
        {"negative offset in a frame", 1, true, -3, 0,
         "context.translate(Math.floor(boxRect.x - 3 + 0.5), Math.floor(boxRect.y + 0.5));"},
        {"positive offset in a frame", 1, true, 2, 4,
         "context.translate(Math.floor(boxRect.x + 2 + 0.5), Math.floor(boxRect.y + 4 + 0.5));"},
        {"fixed to the background", 2, true, 2.4, 3.6, "context.translate(2, 4);"},
        {"static", 1, false, 1, 0, "context.translate(11, 10);"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        startOver();
        // At x = 200 the frame lies beside the box, which spans 10 to 40. It is still part of the
        // selection, so enclosing the box is what counts and not merely being present.
        auto frame = addFrameAt(canvas, QStringLiteral("frame1"), c.inFrame ? 0 : 200, 0, 100, 80);
        auto box = addShape<DLRectangle>(QStringLiteral("box"), 10, 10, 30, 20);
        box->setFill(tileImage());
        box->setFillPatternType(c.patternType);
        box->setDisplayFillPatternOffsetX(c.offsetX);
        box->setDisplayFillPatternOffsetY(c.offsetY);
        const QString text = drawing(box, {frame, box});
        // The translation stands after the path and before the fill. Path points keep the
        // transform they were added under, so the outline stays in place and just the pattern
        // moves. The restore then takes the translation back.
        EXPECT_EQ(text, QStringLiteral("context.save();\ncontext.fillStyle = context.createPattern(tile, 'repeat');\n")
                            + QLatin1String(c.translate) + QStringLiteral("\ncontext.fill();\ncontext.restore();\n"));
    }
}

TEST_F(CanvasJavaScriptPathGraphic, ASingleImageIsDrawnOnceClippedToTheGraphic)
{
    auto frame = addFrameAt(canvas, QStringLiteral("frame1"), 0, 0, 100, 80);
    auto box = addShape<DLRectangle>(QStringLiteral("box"), 10, 10, 30, 20);
    box->setFill(tileImage());
    box->setFillPatternType(0);
    box->setDisplayFillPatternOffsetX(-3);
    // The clip uses the path that is already current, and save and restore surround it because a
    // canvas clip can be narrowed but not lifted in any other way. The size is read from the
    // loaded image, so the picture is drawn at its own dimensions.
    EXPECT_EQ(drawing(box, {frame, box}),
              QStringLiteral("context.save();\ncontext.clip();\n"
                             "context.drawImage(tile, Math.floor(boxRect.x - 3 + 0.5), Math.floor(boxRect.y + 0.5), "
                             "tile.width, tile.height);\ncontext.restore();\n"));
    EXPECT_TRUE(lastCode->didGraphicRequestRect(*box));
    // Rectangles are objects again afterwards.
    EXPECT_TRUE(lastCode->generateRectAsObject());
}

// ---------------------------------------------------------------- clip

TEST_F(CanvasJavaScriptPathGraphic, AClipUndoesTheTransformItApplied)
{
    auto box = addShape<DLRectangle>(QStringLiteral("box"), 10, 20, 30, 20);
    // The model turns anticlockwise for positive angles and the canvas clockwise, so 30 is written
    // as -30 when applied and as 30 when undone.
    box->setRotation(30);
    auto code = js({box});
    const QString text = pathVisitorOf(*code, *box).clipOfGraphic(box, *code);
    const QStringList lines = text.split(QLatin1Char('\n'));
    // Guards the indexing of the first two lines below.
    ASSERT_GE(lines.size(), 6) << text.toStdString();
    EXPECT_TRUE(lines[0].startsWith(QStringLiteral("context.translate("))) << text.toStdString();
    EXPECT_EQ(lines[1], QStringLiteral("context.rotate(-30 * Math.PI / 180);"));
    // The clip region stays where it was set when the transform changes afterwards, so the
    // rotation can be undone directly behind it. A save and restore pair would discard the clip as
    // well. The steps are undone in reverse order, rotation before translation.
    EXPECT_TRUE(text.contains(QStringLiteral("context.clip();\n\ncontext.rotate(30 * Math.PI / 180);\n")))
        << text.toStdString();
    // The translation back is the first one negated.
    const QString there = lines[0].mid(18);
    // Dropping the last two characters removes the closing bracket and semicolon, which leaves the
    // two coordinates.
    const QStringList xy = there.left(there.size() - 2).split(QStringLiteral(", "));
    // Both entries are read below, so a different number of coordinates has to stop the test here.
    ASSERT_EQ(xy.size(), 2);
    EXPECT_TRUE(text.endsWith(QStringLiteral("context.translate(%1, %2);\n")
                                  .arg(DLCodeCanvasJavaScript_PathGraphic::unsafeNegate(xy[0]),
                                       DLCodeCanvasJavaScript_PathGraphic::unsafeNegate(xy[1]))))
        << text.toStdString();
}

TEST_F(CanvasJavaScriptPathGraphic, UnsafeNegate)
{
    // The negation works on the text: a leading minus is removed, and otherwise one is put in
    // front. As "a + b" shows, just the first term changes sign, so a caller has to pass a single
    // term or a number.
    const std::pair<const char*, const char*> cases[] = {
        {"-12", "12"}, {"12", "-12"}, {"a + b", "-a + b"}, {"angle", "-angle"}};
    for (const auto& [in, out] : cases)
        EXPECT_EQ(DLCodeCanvasJavaScript_PathGraphic::unsafeNegate(QLatin1String(in)), QLatin1String(out)) << in;
}

// ---------------------------------------------------------------- text

TEST_F(CanvasJavaScriptPathGraphic, TextLinesFromTheLayout)
{
    // vertical is 0 for top, 1 for middle and 2 for bottom. drawn has to match the drawn lines
    // exactly, while present and absent list pieces of the surrounding statements.
    struct Case {
        const char* name;
        const char* text;
        double width;
        qint64 vertical;
        double insetX, insetY;
        bool bound;
        QStringList drawn;
        QStringList present;
        QStringList absent;
    };
    // A top-aligned text needs no total height, and insets of 0 need no inset rectangle. Otherwise
    // the height is estimated as font size times line count times a factor, so three lines at size
    // 12 start with 12 * 3, and a single line leaves the count out. The factor 1.3 appears when
    // there are no glyphs to measure, as in the empty bound text.
    const Case cases[] = {
        {"one line", "Hello", 200, 0, 0, 0, false, {"'Hello'"}, {"context.fillText('Hello', labelRect.x, labelRect.y + "},
         {"insetRect", "TotalHeight"}},
        {"trailing spaces and break dropped", "Hello  \n", 200, 0, 0, 0, false, {"'Hello'"}, {}, {}},
        {"three lines in the middle", "a\nb\nc", 200, 1, 0, 0, false, {"'a'", "'b'", "'c'"},
         {"var labelTotalHeight = 12 * 3 * ", " + Math.floor((labelRect.h - labelTotalHeight) / 2));"}, {"1.3"}},
        {"one line at the bottom", "a", 200, 2, 0, 0, false, {"'a'"},
         {"var labelTotalHeight = 12 * ", " + labelRect.h - labelTotalHeight);"}, {"1.3"}},
        {"no glyphs, bound", "", 200, 1, 0, 0, true, {}, {"var labelTotalHeight = 12 * 0 * 1.3;\n"}, {"fillText"}},
        {"horizontal inset only", "a", 200, 0, 2, 0, false, {"'a'"},
         {"var labelRectInset = insetRect(labelRect, 2, 0);\n", "fillText('a', labelRectInset.x, labelRectInset.y + "},
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        startOver();
        auto label = addShape<DLRectangle>(QStringLiteral("label"), 10, 10, c.width, 60);
        label->setText(QString::fromUtf8(c.text));
        label->setFontSize(12);
        label->setHorizontalAlignment(0);
        label->setVerticalAlignment(c.vertical);
        label->setTextInsetHorizontal(c.insetX);
        label->setTextInsetVertical(c.insetY);
        // The label already has the same text, so a bound case differs from an unbound one just by
        // the variable.
        if (c.bound) {
            auto caption = library->addVariableWithName(QStringLiteral("caption"), DLVariable::KindText);
            caption->setStringValue(QString::fromUtf8(c.text));
            label->useVariable(caption, QStringLiteral("text"));
        }
        const QString text = drawing(label, {label});
        EXPECT_EQ(drawnTexts(text), c.drawn) << text.toStdString();
        for (const QString& part : c.present)
            EXPECT_TRUE(text.contains(part)) << part.toStdString() << "\n" << text.toStdString();
        for (const QString& part : c.absent)
            EXPECT_FALSE(text.contains(part)) << part.toStdString() << "\n" << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("context.textAlign = 'left';\n")));
        // None of the case texts contains an exclamation mark, so one in the output could only
        // come from the generator.
        EXPECT_FALSE(text.contains(QLatin1Char('!'))) << text.toStdString();
    }
}

TEST_F(CanvasJavaScriptPathGraphic, BoundTextStaysBoundOnlyAsOneLine)
{
    // The same words are laid out at 300, where they fit on one line, and at 50, where they have
    // to wrap.
    for (const bool narrow : {false, true}) {
        SCOPED_TRACE(narrow);
        startOver();
        auto name = library->addVariableWithName(QStringLiteral("caption"), DLVariable::KindText);
        name->setStringValue(QStringLiteral("Drawn words here"));
        auto label = addShape<DLRectangle>(QStringLiteral("label"), 10, 10, narrow ? 50 : 300, 60);
        label->setFontSize(12);
        label->useVariable(name, QStringLiteral("text"));
        label->setText(QStringLiteral("Drawn words here"));
        const QString text = drawing(label, {label});
        const QStringList drawn = drawnTexts(text);
        // A variable holds the whole text and cannot be cut at the line breaks, so wrapped lines
        // are written as quoted literals of the design text. The exact number of lines depends on
        // the font, hence the lower bound.
        if (narrow) {
            ASSERT_GE(drawn.size(), 2) << text.toStdString();
            for (const QString& line : drawn)
                EXPECT_TRUE(line.startsWith(QLatin1Char('\''))) << text.toStdString();
        } else {
            EXPECT_EQ(drawn, QStringList{QStringLiteral("caption")}) << text.toStdString();
        }
    }
}

TEST_F(CanvasJavaScriptPathGraphic, LinesTakeTheirCharactersFromTheLayout)
{
    // Ligatures make fewer glyphs than characters, and characters beyond
    // the basic plane take two code units: lines must still split the text
    // exactly, each line the characters the layout put on it.
    const QString words = QStringLiteral("office fish \U0001F600\U0001F600 ffi final \U0001F680 affine");
    // A width of 60 forces several line breaks in the sample text.
    auto label = addShape<DLRectangle>(QStringLiteral("label"), 10, 10, 60, 200);
    label->setText(words);
    label->setFontSize(12);
    label->setHorizontalAlignment(0);
    const QString text = drawing(label, {label});
    const QStringList drawn = drawnTexts(text);
    // Without several lines the comparison at the end would say nothing about how the text is
    // split.
    ASSERT_GE(drawn.size(), 3) << text.toStdString();
    QString joined;
    for (QString line : drawn) {
        ASSERT_TRUE(line.startsWith(QLatin1Char('\'')));
        // Removes the quotes, which the check above has made sure are there. The sample has no
        // quote or backslash in it, so nothing needs unescaping.
        line = line.mid(1, line.size() - 2);
        EXPECT_FALSE(line.endsWith(QLatin1Char(' ')));
        // The space at a line break is dropped from the drawn line, so one is put back between the
        // lines. A character lost, doubled or moved to the wrong line at a break then shows up in
        // the final comparison.
        joined += line + QLatin1Char(' ');
    }
    EXPECT_EQ(joined.trimmed(), words);
}

TEST_F(CanvasJavaScriptPathGraphic, JustifiedAndNaturalTextDrawFromTheLeftWithOneWarning)
{
    std::vector<std::shared_ptr<DLGraphic>> labels;
    // Two justified labels (3) and one natural (4) show that the warning for justified text is not
    // repeated for the second label.
    for (const quint64 alignment : {3u, 3u, 4u}) {
        auto label = addShape<DLRectangle>(QStringLiteral("label%1").arg(labels.size()), 10, 10, 200, 60);
        label->setText(QStringLiteral("Some words"));
        label->setHorizontalAlignment(alignment);
        labels.push_back(label);
    }
    // One generator serves the three labels, since warnings collect per generator and drawing
    // would start a new one each time.
    auto code = js({labels[0], labels[1], labels[2]});
    for (const auto& label : labels) {
        const QString text = pathVisitorOf(*code, *label).drawingOfGraphic(label, *code);
        EXPECT_TRUE(text.contains(QStringLiteral("context.textAlign = 'left';\n"))) << text.toStdString();
        // The x position is the rectangle's left edge, without any offset for the alignment.
        EXPECT_TRUE(text.contains(QStringLiteral("context.fillText('Some words', %1Rect.x, ").arg(label->identifier())))
            << text.toStdString();
        EXPECT_FALSE(text.contains(QLatin1Char('!'))) << text.toStdString();
    }
    ASSERT_EQ(code->warnings().size(), 1);
}

TEST_F(CanvasJavaScriptPathGraphic, CentredAndRightAlignedLinesUseTheRectangleEdges)
{
    struct Case {
        quint64 alignment;
        const char* x;
    };
    // Right alignment (1) ends at the edge of the inset rectangle: with a width of 200 and an
    // inset of 4 that is 4 + 192 = 196 from the label's left. Centring (2) can use the outer
    // rectangle, because equal insets on both sides leave the middle at 100.
    const Case cases[] = {{1, "labelRectInset.x + labelRectInset.w, "}, {2, "labelRect.x + labelRect.w/2, "}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.alignment);
        startOver();
        auto label = addShape<DLRectangle>(QStringLiteral("label"), 10, 10, 200, 60);
        label->setText(QStringLiteral("Words"));
        label->setTextInsetHorizontal(4);
        label->setHorizontalAlignment(c.alignment);
        const QString text = drawing(label, {label});
        EXPECT_TRUE(text.contains(QStringLiteral("context.fillText('Words', ") + QLatin1String(c.x))) << text.toStdString();
    }
}

TEST_F(CanvasJavaScriptPathGraphic, TextShadowsAroundTheLinesAndNoInnerShadow)
{
    auto ink = rgbColor(QStringLiteral("ink"), 0, 0, 0);
    auto label = addShape<DLRectangle>(QStringLiteral("label"), 10, 10, 200, 60);
    label->setText(QStringLiteral("Words"));
    // The outer shadow is set once around the text lines, inside a save and restore pair, so it
    // does not carry over to later drawing.
    label->setTextOuterShadow(library->addShadowWithName(QStringLiteral("glow"), ink, 1, 1, 2, 1));
    label->setTextInnerShadow(library->addShadowWithName(QStringLiteral("dent"), ink, 1, 1, 2, 1));
    const QString text = drawing(label, {label});
    EXPECT_TRUE(text.startsWith(QStringLiteral("context.save();\nglow(context);\n"))) << text.toStdString();
    EXPECT_TRUE(text.endsWith(QStringLiteral("context.restore();\n\n"))) << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("dent")));
    // The inner shadow leaves no trace in the script, and this one warning is what tells the user
    // that it was dropped.
    EXPECT_EQ(lastCode->warnings().size(), 1);
}

} // namespace
