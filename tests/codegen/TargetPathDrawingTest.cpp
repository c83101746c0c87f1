// The path-graphic visitors of the four drawing-API targets: the order of
// fill, stroke and text, the line settings and dash, the winding rule, the
// text with its paragraph style, attributes, insets and vertical alignment,
// the clip, and the calls that build an outline.

#include "TargetVisitorsTestSupport.h"

#include "codegen/targets/DLCodeTargetPathGraphic.h"
#include "platform/TextLayout.h"

#include <gtest/gtest.h>

namespace {

// Compares the source text that draws, clips to or builds the path of one graphic. Most tests take
// the rectangle from box(), set its properties, build a generator with target() and read the
// result through drawing(); the clip and path-call tests ask the visitor directly. Properties are
// set before target(), and a table that changes them builds a new generator for each row. The
// expected identifiers come from the graphic's name, as in boxPath, boxRect and boxStyle. The last
// test needs no fixture and calls the text measuring function itself.
class TargetPathDrawing : public TargetVisitorTest {
protected:
    // A new box has no fill, stroke or text, which the first test depends on. Its origin of 10, 20
    // does not show in most expected texts, since they refer to boxRect or boxPath.
    std::shared_ptr<DLRectangle> box()
    {
        auto g = addShape<DLRectangle>(QStringLiteral("box"), 10, 20, 100, 50);
        return g;
    }
    // The returned text uses boxPath without declaring it; the declaration is the separate outline
    // step. The clip, by contrast, brings its own declaration.
    QString drawing(DLCodeProcedural& code, const std::shared_ptr<DLGraphic>& g)
    {
        return pathVisitorOf(code, *g).drawingOfGraphic(g, code);
    }
    // Picks between the two statement forms, with or without semicolon and brackets, when a test
    // builds its search strings.
    static bool isSwift(TargetKind kind) { return kind == TargetKind::MacOSSwift || kind == TargetKind::IOSSwift; }
};

} // namespace

// The comparison is with the empty string, so even a stray line break or an unused state save
// would fail.
TEST_F(TargetPathDrawing, AGraphicWithNothingToDrawWritesNothing)
{
    auto g = box();
    for (TargetKind kind : kEveryTarget) {
        SCOPED_TRACE(targetKindName(kind));
        auto code = target(kind, {g});
        EXPECT_TEXT(drawing(*code, g), "");
    }
}

// The stroke comes after the fill so that it stays on top: a line of width 2 lies one unit inside
// the outline, and a later fill would paint over that half.
TEST_F(TargetPathDrawing, FillThenStroke)
{
    auto g = box();
    // The colour appears in the output only by its name, so its components do not matter to this
    // test.
    const auto ink = rgbColor(QStringLiteral("ink"), 0, 0, 0);
    g->setFill(ink);
    g->setStrokeColor(ink);
    g->setStrokeWidth(2);
    // Value 1 stands for even-odd in the expected texts. The rule is written before the fill
    // because it decides which areas the fill covers.
    g->setWindingRule(1);
    // macOS assigns a named winding rule, while iOS switches a Boolean property on.
    const struct {
        TargetKind kind;
        const char* text;
    } cases[] = {
        {TargetKind::MacOSObjectiveC,
         "boxPath.windingRule = NSEvenOddWindingRule;\n[ink setFill];\n[boxPath fill];\n[ink setStroke];\n"
         "boxPath.lineWidth = 2;\n[boxPath stroke];\n"},
        {TargetKind::IOSObjectiveC,
         "boxPath.usesEvenOddFillRule = YES;\n[ink setFill];\n[boxPath fill];\n[ink setStroke];\n"
         "boxPath.lineWidth = 2;\n[boxPath stroke];\n"},
        {TargetKind::MacOSSwift,
         "boxPath.windingRule = .evenOddWindingRule\nink.setFill()\nboxPath.fill()\nink.setStroke()\n"
         "boxPath.lineWidth = 2\nboxPath.stroke()\n"},
        {TargetKind::IOSSwift,
         "boxPath.usesEvenOddFillRule = true\nink.setFill()\nboxPath.fill()\nink.setStroke()\n"
         "boxPath.lineWidth = 2\nboxPath.stroke()\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(targetKindName(c.kind));
        auto code = target(c.kind, {g});
        EXPECT_TEXT(drawing(*code, g), c.text);
    }
}

// Settings equal to the path's defaults are left out, so the text between the width and the stroke
// holds just what differs.
TEST_F(TargetPathDrawing, LineSettings)
{
    // No stroke width is set, and the searches below rely on the default being written as 1.
    auto g = box();
    g->setStrokeColor(rgbColor(QStringLiteral("ink"), 0, 0, 0));
    struct Case {
        double miter;
        quint64 cap;
        quint64 join;
        TargetKind kind;
        const char* expected; // the lines between the width and the stroke
    };
    // A miter limit of exactly 10 writes nothing. 10.001 does write a line, but prints as 10, so
    // the comparison uses the unrounded value. Cap 1 is round and 2 square; join 1 is round and 2
    // bevel; 0 is omitted for both.
    const Case cases[] = {
        {10, 0, 0, TargetKind::MacOSObjectiveC, ""},
        {10.001, 0, 0, TargetKind::MacOSObjectiveC, "boxPath.miterLimit = 10;\n"},
        {4, 0, 0, TargetKind::IOSSwift, "boxPath.miterLimit = 4\n"},
        {10, 1, 2, TargetKind::MacOSObjectiveC,
         "boxPath.lineCapStyle = NSRoundLineCapStyle;\nboxPath.lineJoinStyle = NSBevelLineJoinStyle;\n"},
        {10, 2, 1, TargetKind::IOSObjectiveC,
         "boxPath.lineCapStyle = kCGLineCapSquare;\nboxPath.lineJoinStyle = kCGLineJoinRound;\n"},
        {10, 1, 2, TargetKind::MacOSSwift,
         "boxPath.lineCapStyle = .roundLineCapStyle\nboxPath.lineJoinStyle = .bevelLineJoinStyle\n"},
        {10, 2, 1, TargetKind::IOSSwift, "boxPath.lineCapStyle = .square\nboxPath.lineJoinStyle = .round\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(targetKindName(c.kind)) + " miter " + std::to_string(c.miter));
        // The same box is reused, so the three settings are assigned on every pass and nothing is
        // left over from the row before.
        g->setMiterLimit(c.miter);
        g->setLineCapStyle(c.cap);
        g->setLineJoinStyle(c.join);
        auto code = target(c.kind, {g});
        const QString text = drawing(*code, g);
        const QString width = isSwift(c.kind) ? QStringLiteral("boxPath.lineWidth = 1\n")
                                              : QStringLiteral("boxPath.lineWidth = 1;\n");
        const QString stroke = isSwift(c.kind) ? QStringLiteral("boxPath.stroke()") : QStringLiteral("[boxPath stroke];");
        const int from = text.indexOf(width);
        const int to = text.indexOf(stroke);
        // indexOf() gives -1 for a missing string, which would make the slice meaningless, so the
        // test stops here instead.
        ASSERT_GE(from, 0) << text.toStdString();
        ASSERT_GT(to, from) << text.toStdString();
        EXPECT_TEXT(text.mid(from + width.size(), to - from - width.size()), c.expected);
    }
}

// Three targets store the dash in the path. In iOS Swift it is set on the context, which makes it
// part of the graphics state.
TEST_F(TargetPathDrawing, TheDashIsSetOnThePathExceptInIOSSwift)
{
    auto g = box();
    g->setStrokeColor(rgbColor(QStringLiteral("ink"), 0, 0, 0));
    // The pattern has its own switch besides the lengths. With dash 4, gap 2 and phase 1, drawing
    // starts one unit into the first dash, which leaves 3 units of it.
    g->setHasStrokePattern(true);
    g->setStrokePatternDash(4);
    g->setStrokePatternGap(2);
    g->setStrokePatternPhase(1);
    // The dash must stand before the stroke to affect it. The save and restore round the iOS Swift
    // stroke keep the dash from reaching whatever is drawn next.
    const struct {
        TargetKind kind;
        const char* tail;
    } cases[] = {
        {TargetKind::MacOSObjectiveC,
         "boxPath.lineWidth = 1;\n[boxPath setLineDash: (CGFloat[]){4, 2} count: 2 phase: 1];\n[boxPath stroke];\n"},
        {TargetKind::IOSObjectiveC,
         "boxPath.lineWidth = 1;\n[boxPath setLineDash: (CGFloat[]){4, 2} count: 2 phase: 1];\n[boxPath stroke];\n"},
        {TargetKind::MacOSSwift,
         "boxPath.lineWidth = 1\nboxPath.setLineDash([4, 2], count: 2, phase: 1)\nboxPath.stroke()\n"},
        {TargetKind::IOSSwift,
         "boxPath.lineWidth = 1\ncontext.saveGState()\ncontext.setLineDash(phase: 1, lengths: [4, 2])\n"
         "boxPath.stroke()\ncontext.restoreGState()\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(targetKindName(c.kind));
        auto code = target(c.kind, {g});
        const QString text = drawing(*code, g);
        // Only the end of the text is compared, which also proves that nothing is written after
        // the stroke or the restore.
        EXPECT_TRUE(text.endsWith(QString::fromLatin1(c.tail))) << text.toStdString();
    }
}

// Objective-C on macOS changes its constant names between settings 110 and 120; the other targets
// are checked with one spelling.
TEST_F(TargetPathDrawing, TextAlignmentNamesFollowTheVersion)
{
    auto g = box();
    g->setText(QStringLiteral("Hi"));
    // The stored numbers are 0 left, 1 right, 2 centre, 3 justified and 4 natural. Note that right
    // comes before centre.
    const struct {
        TargetKind kind;
        qint64 osxVersion;
        qint64 alignment;
        const char* line;
    } cases[] = {
        {TargetKind::MacOSObjectiveC, 110, 2, "boxStyle.alignment = NSCenterTextAlignment;\n"},
        {TargetKind::MacOSObjectiveC, 120, 2, "boxStyle.alignment = NSTextAlignmentCenter;\n"},
        {TargetKind::MacOSObjectiveC, 110, 1, "boxStyle.alignment = NSRightTextAlignment;\n"},
        {TargetKind::IOSObjectiveC, 110, 0, "boxStyle.alignment = NSTextAlignmentLeft;\n"},
        {TargetKind::MacOSSwift, 110, 2, "boxStyle.alignment = .center\n"},
        {TargetKind::IOSSwift, 110, 1, "boxStyle.alignment = .right\n"},
        // Justified and natural, which documents written elsewhere carry.
        {TargetKind::MacOSObjectiveC, 110, 3, "boxStyle.alignment = NSJustifiedTextAlignment;\n"},
        {TargetKind::MacOSObjectiveC, 120, 4, "boxStyle.alignment = NSTextAlignmentNatural;\n"},
        {TargetKind::IOSObjectiveC, 110, 3, "boxStyle.alignment = NSTextAlignmentJustified;\n"},
        {TargetKind::MacOSSwift, 110, 4, "boxStyle.alignment = .natural\n"},
        {TargetKind::IOSSwift, 110, 3, "boxStyle.alignment = .justified\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(targetKindName(c.kind)) + " " + std::to_string(c.osxVersion));
        // The table holds signed numbers, so the value is converted explicitly for the setter.
        g->setHorizontalAlignment(quint64(c.alignment));
        TargetSettings settings;
        // The remaining settings keep their defaults, so a difference between rows of the same
        // kind comes from the version or the alignment.
        settings.osxVersion = c.osxVersion;
        auto code = target(c.kind, {g}, settings);
        const QString text = drawing(*code, g);
        EXPECT_TRUE(text.contains(QString::fromLatin1(c.line))) << text.toStdString();
    }
}

// Memory management affects how the paragraph style is created in Objective-C, and the Swift rows
// expect two generations of attribute names.
TEST_F(TargetPathDrawing, ParagraphStyleAndAttributesPerSetting)
{
    auto g = box();
    g->setText(QStringLiteral("Hi"));
    // The settings are filled by position, so reordering the fields of TargetSettings would change
    // these cases without a compiler error. With 1 in front the style is a plain alloc and init;
    // with 2 it is autoreleased. The Swift row ending in 30 expects the long attribute constants,
    // and the one ending in 40 expects .font and a cast dictionary.
    const struct {
        TargetKind kind;
        TargetSettings settings;
        std::vector<const char*> lines;
    } cases[] = {
        {TargetKind::MacOSObjectiveC, {1, 120, 0},
         {"NSMutableParagraphStyle* boxStyle = [[NSMutableParagraphStyle alloc] init];\n"}},
        // Only 1 means automatic reference counting.
        {TargetKind::IOSObjectiveC, {2, 0, 0},
         {"NSMutableParagraphStyle* boxStyle = [[[NSMutableParagraphStyle alloc] init] autorelease];\n"}},
        {TargetKind::MacOSSwift, {0, 120, 30},
         {"let boxStyle = NSMutableParagraphStyle()\n", "let boxFontAttributes = [\n", "    NSFontAttributeName: ",
          "    NSParagraphStyleAttributeName: boxStyle,\n]\n\n"}},
        {TargetKind::IOSSwift, {0, 0, 40},
         {"    .font: ", "    .foregroundColor: ", "    .paragraphStyle: boxStyle,\n] as [NSAttributedStringKey: Any]\n\n"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(targetKindName(c.kind));
        auto code = target(c.kind, {g}, c.settings);
        const QString text = drawing(*code, g);
        // Fragments are searched for one by one, so their order in the output is not checked here.
        for (const char* line : c.lines)
            EXPECT_TRUE(text.contains(QString::fromLatin1(line))) << line << "\nin\n" << text.toStdString();
    }
}

// The vertical alignment is left at its default, so the text is drawn directly into the frame
// rectangle with no block, clip or measuring.
TEST_F(TargetPathDrawing, TextAtTheTopDrawsIntoTheFrameRectangle)
{
    auto g = box();
    g->setText(QStringLiteral("Hi"));
    // macOS wraps the rectangle in an offset even when it is 0, 0, while iOS passes the rectangle
    // itself.
    const struct {
        TargetKind kind;
        const char* line;
    } cases[] = {
        {TargetKind::MacOSObjectiveC, "[@\"Hi\" drawInRect: NSOffsetRect(boxRect, 0, 0) withAttributes: boxFontAttributes];\n"},
        {TargetKind::IOSObjectiveC, "[@\"Hi\" drawInRect: boxRect withAttributes: boxFontAttributes];\n"},
        {TargetKind::MacOSSwift, "\"Hi\".draw(in: boxRect.offsetBy(dx: 0, dy: 0), withAttributes: boxFontAttributes)\n"},
        {TargetKind::IOSSwift, "\"Hi\".draw(in: boxRect, withAttributes: boxFontAttributes)\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(targetKindName(c.kind));
        auto code = target(c.kind, {g});
        const QString text = drawing(*code, g);
        EXPECT_TRUE(text.endsWith(QString::fromLatin1(c.line))) << text.toStdString();
        // Drawing text uses boxRect without declaring it, so the visitor must record the request
        // on the generator. It is the same kind of request that makes an outline skip its own
        // rectangle declaration.
        EXPECT_TRUE(code->didGraphicRequestRect(*g));
        EXPECT_FALSE(text.contains(QStringLiteral("TextHeight")));
    }
}

// Text that does not sit at the top needs its height first, then a rectangle placed by that
// height, and a clip so that long text stays inside the insets.
TEST_F(TargetPathDrawing, AlignedTextIsMeasuredClippedAndKeptInItsOwnScope)
{
    auto g = box();
    g->setText(QStringLiteral("Hi"));
    // Value 1 centres the text. The insets turn the box 10, 20, 100, 50 into 14, 23, 92, 44; a
    // text 20 high would then start at 23 + (44 - 20) / 2 = 35.
    g->setVerticalAlignment(1);
    g->setTextInsetHorizontal(4);
    g->setTextInsetVertical(3);
    // Objective-C opens a block, which lets it use the fixed name textContent. The Swift name
    // carries the graphic's name, boxTextContent. The clip uses the inset rectangle and not the
    // smaller text rectangle.
    const struct {
        TargetKind kind;
        std::vector<const char*> lines;
    } cases[] = {
        {TargetKind::MacOSObjectiveC,
         {"{\n", "    NSString* textContent = @\"Hi\";\n", "    NSRect boxInset = NSInsetRect(boxRect, 4, 3);\n",
          "    CGFloat boxTextHeight = [textContent boundingRectWithSize: boxInset.size options: "
          "NSStringDrawingUsesLineFragmentOrigin attributes: boxFontAttributes].size.height;\n",
          "    NSRect boxTextRect = NSMakeRect(NSMinX(boxInset), NSMinY(boxInset) + (boxInset.size.height - "
          "boxTextHeight) / 2, boxInset.size.width, boxTextHeight);\n",
          "    NSRectClip(boxInset);\n",
          "    [textContent drawInRect: NSOffsetRect(boxTextRect, 0, 0) withAttributes: boxFontAttributes];\n",
          "}\n"}},
        {TargetKind::IOSObjectiveC,
         {"{\n", "    CGRect boxInset = CGRectInset(boxRect, 4, 3);\n", "    CGContextClipToRect(context, boxInset);\n",
          "}\n"}},
        {TargetKind::MacOSSwift,
         {"let boxTextContent = \"Hi\"\n", "let boxInset: NSRect = boxRect.insetBy(dx: 4, dy: 3)\n",
          "boxInset.clip()\n", "boxTextContent.draw(in: boxTextRect.offsetBy(dx: 0, dy: 0), withAttributes: "}},
        {TargetKind::IOSSwift, {"let boxTextContent = \"Hi\"\n", "context.clip(to: boxInset)\n"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(targetKindName(c.kind));
        auto code = target(c.kind, {g});
        const QString text = drawing(*code, g);
        for (const char* line : c.lines)
            EXPECT_TRUE(text.contains(QString::fromLatin1(line))) << line << "\nin\n" << text.toStdString();
        // The block indents its lines by four spaces, and the generator has to be back at no
        // indentation afterwards, or the code that follows would be shifted.
        EXPECT_EQ(code->indentString(), QString());
    }
}

// Text from a variable already has a name, so no constant is declared for it and no block is
// needed to contain one.
TEST_F(TargetPathDrawing, BoundAlignedTextHasNoBracesAndNoConstant)
{
    // The variable is added before bind() refers to it, and its name is expected to appear in the
    // output as the identifier.
    library->addVariableWithName(QStringLiteral("caption"), DLVariable::KindText);
    auto g = box();
    // An alignment other than the top keeps the measuring step in play, which the search for
    // boxTextHeight confirms.
    g->setVerticalAlignment(2);
    bind(g, QStringLiteral("text"), QStringLiteral("caption"));
    for (TargetKind kind : kEveryTarget) {
        SCOPED_TRACE(targetKindName(kind));
        auto code = target(kind, {g});
        const QString text = drawing(*code, g);
        EXPECT_FALSE(text.contains(QStringLiteral("{\n"))) << text.toStdString();
        // Without its first letter the search covers both textContent and boxTextContent.
        EXPECT_FALSE(text.contains(QStringLiteral("extContent"))) << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("boxTextHeight"))) << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("caption"))) << text.toStdString();
        // The clip still has to be undone although there are no braces. Asking the generator for
        // its own save and restore text lets one check serve the four targets.
        EXPECT_TRUE(text.contains(code->saveGraphicsState())) << text.toStdString();
        EXPECT_TRUE(text.contains(code->restoreGraphicsState())) << text.toStdString();
    }
}

// On iOS the text graphic that serves as a control's title is left out of the drawing; on macOS it
// is still drawn.
TEST_F(TargetPathDrawing, AnIOSControlTitleGetsNoText)
{
    auto g = box();
    g->setText(QStringLiteral("Title"));
    g->setFill(rgbColor(QStringLiteral("ink"), 0, 0, 0));
    for (TargetKind kind : kEveryTarget) {
        SCOPED_TRACE(targetKindName(kind));
        auto code = target(kind, {g});
        // The graphic is registered on the generator before drawing() runs, because the visitor
        // consults the generator while it writes the text.
        code->setTemplateTextGraphicForControl(g);
        const bool iOS = kind == TargetKind::IOSObjectiveC || kind == TargetKind::IOSSwift;
        // Comparing with !iOS checks both outcomes in one line: the title must be missing on iOS
        // and present on macOS.
        EXPECT_EQ(drawing(*code, g).contains(QStringLiteral("Title")), !iOS);
    }
}

// The rotation is applied to the path itself and not to the graphics context, so the clip turns
// while the coordinate system stays as it was.
TEST_F(TargetPathDrawing, TheClipOfATurnedGraphicTransformsItsOutline)
{
    auto g = box();
    g->setRotation(45);
    // The winding rule matters to a clip as it does to a fill, since it decides which areas count
    // as inside.
    g->setWindingRule(1);
    // Transform and addClip are joined in one fragment to prove they are adjacent and in that
    // order; clipping first would use the unturned outline.
    const struct {
        TargetKind kind;
        std::vector<const char*> lines;
    } cases[] = {
        {TargetKind::MacOSObjectiveC,
         {"NSBezierPath* boxPath = [NSBezierPath bezierPathWithRect: ", "boxPath.windingRule = NSEvenOddWindingRule;\n",
          "[boxTransformation rotateByDegrees: 45];\n", "[boxPath transformUsingAffineTransform: boxTransformation];\n"
                                                        "[boxPath addClip];\n"}},
        {TargetKind::IOSObjectiveC, {"[boxPath applyTransform: boxTransformation];\n[boxPath addClip];\n"}},
        {TargetKind::MacOSSwift, {"boxPath.transform(using: boxTransformation)\nboxPath.addClip()\n"}},
        {TargetKind::IOSSwift, {"let boxPath = UIBezierPath(rect: ", "boxPath.apply(boxTransformation)\nboxPath.addClip()\n"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(targetKindName(c.kind));
        auto code = target(c.kind, {g});
        // The result includes the path's declaration, so a clip can be written without a separate
        // outline.
        const QString text = pathVisitorOf(*code, *g).clipOfGraphic(g, *code);
        for (const char* line : c.lines)
            EXPECT_TRUE(text.contains(QString::fromLatin1(line))) << line << "\nin\n" << text.toStdString();
    }
}

// These are the small building blocks of point-by-point outlines, checked one call at a time.
TEST_F(TargetPathDrawing, PathConstructionCalls)
{
    // The box only serves to select a visitor; its own name and frame do not appear in the
    // results.
    auto g = box();
    // The identifier and points are inserted as given, so short placeholders are enough. For a
    // curve the end point comes first, then the two control points, and distinct letters would
    // reveal a swap.
    const QString p = QStringLiteral("shapePath");
    const QString a = QStringLiteral("A");
    const QString b = QStringLiteral("B");
    const QString c2 = QStringLiteral("C");
    // The expected strings have no line break at the end, unlike the complete declarations and
    // drawings. macOS says line and curve where iOS says addLine and addCurve.
    const struct {
        TargetKind kind;
        const char* declaration;
        const char* move;
        const char* line;
        const char* curve;
        const char* close;
    } cases[] = {
        {TargetKind::MacOSObjectiveC, "NSBezierPath* shapePath = [NSBezierPath bezierPath];", "[shapePath moveToPoint: A];",
         "[shapePath lineToPoint: A];", "[shapePath curveToPoint: A controlPoint1: B controlPoint2: C];",
         "[shapePath closePath];"},
        {TargetKind::IOSObjectiveC, "UIBezierPath* shapePath = [UIBezierPath bezierPath];", "[shapePath moveToPoint: A];",
         "[shapePath addLineToPoint: A];", "[shapePath addCurveToPoint: A controlPoint1: B controlPoint2: C];",
         "[shapePath closePath];"},
        {TargetKind::MacOSSwift, "let shapePath = NSBezierPath()", "shapePath.move(to: A)", "shapePath.line(to: A)",
         "shapePath.curve(to: A, controlPoint1: B, controlPoint2: C)", "shapePath.close()"},
        {TargetKind::IOSSwift, "let shapePath = UIBezierPath()", "shapePath.move(to: A)", "shapePath.addLine(to: A)",
         "shapePath.addCurve(to: A, controlPoint1: B, controlPoint2: C)", "shapePath.close()"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(targetKindName(c.kind));
        auto code = target(c.kind, {g});
        auto& visitor = pathVisitorOf(*code, *g);
        EXPECT_TEXT(visitor.declarationOfBezierPathVariableWithIdentifier(p, *code), c.declaration);
        EXPECT_TEXT(visitor.expressionMoveToPoint(a, p, *code), c.move);
        EXPECT_TEXT(visitor.expressionLineToPoint(a, p, *code), c.line);
        EXPECT_TEXT(visitor.expressionCurveToPoint(a, b, c2, p, *code), c.curve);
        EXPECT_TEXT(visitor.expressionClosePathIdentifier(p, *code), c.close);
    }
}

// Text without characters takes up no room, whatever rectangle it is offered.
TEST(TargetTextMeasuring, AnEmptyTextOccupiesTheZeroRectangle)
{
    // The offered rectangle has an origin and size other than zero, so a function that merely
    // returned it would fail with 10 and 100 where 0 is expected.
    const platform::Rect used =
        codegen::usedRectForAttributedString(platform::AttributedString(), platform::Rect(10, 20, 100, 50), 4);
    EXPECT_EQ(used.origin.x, 0);
    EXPECT_EQ(used.size.width, 0);
}
