// The shadow visitors of the four drawing-API targets: the colour with its
// opacity, the offsets (y negated on iOS), the declaration forms, setting a
// shadow (scaled in a resizing method), the clean-up under each memory
// management, and the inner shadows of shapes and text.

#include "TargetVisitorsTestSupport.h"

#include "model/library/DLShadow.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

class TargetShadows : public TargetVisitorTest {
protected:
    // Finds the visitor through the target's own dispatch on the shadow and checks its type by
    // dynamic_cast. A reference has to be returned even when the cast fails, so the general shadow
    // visitor takes its place: the failure is recorded and the test goes on without following a
    // null pointer. An ASSERT would not compile here, because it returns without a value.
    static DLCodeProcedural_Shadow& shadowVisitorOf(DLCodeProcedural& code, const DLShadow& shadow)
    {
        auto* visitor = dynamic_cast<DLCodeProcedural_Shadow*>(code.codeGenClassOfObject(shadow));
        EXPECT_TRUE(visitor);
        return visitor ? *visitor : proceduralVisitor<DLCodeProcedural_Shadow>();
    }
    // The name is fixed, so the expected texts can spell the shadow as glow. The y offset is
    // stored with the sign given; the negation for iOS happens when the text is written.
    std::shared_ptr<DLShadow> glow(const std::shared_ptr<DLLibraryItem>& color, double x, double y, double blur,
                                   double opacity)
    {
        return library->addShadowWithName(QStringLiteral("glow"), color, x, y, blur, opacity);
    }
    static bool isObjectiveC(TargetKind kind)
    {
        return kind == TargetKind::MacOSObjectiveC || kind == TargetKind::IOSObjectiveC;
    }
};

} // namespace

TEST_F(TargetShadows, TheColourCarriesTheOpacity)
{
    // An opacity of 0.9995 counts as full and leaves the colour as it is. Below that, a system
    // colour takes the opacity as a plain number, but a library colour can have an alpha of its
    // own, so the generated code multiplies the two: ink at 0.8 with opacity 0.5 ends up at 0.4
    // when it runs. macOS reads that alpha from alphaComponent, iOS from the CGColor.
    const struct {
        double opacity;
        bool system;
        TargetKind kind;
        const char* colorLine;
    } cases[] = {
        {0.9995, false, TargetKind::MacOSObjectiveC, "glow.shadowColor = ink;"},
        {0.9995, false, TargetKind::IOSSwift, "glow.shadowColor = ink"},
        {0.5, true, TargetKind::MacOSObjectiveC, "glow.shadowColor = [NSColor.blackColor colorWithAlphaComponent: 0.5];"},
        {0.5, false, TargetKind::MacOSObjectiveC, "glow.shadowColor = [ink colorWithAlphaComponent: 0.5 * ink.alphaComponent];"},
        {0.5, false, TargetKind::IOSObjectiveC,
         "glow.shadowColor = [ink colorWithAlphaComponent: CGColorGetAlpha(ink.CGColor) * 0.5];"},
        {0.5, false, TargetKind::MacOSSwift, "glow.shadowColor = ink.withAlphaComponent(0.5 * ink.alphaComponent)"},
        {0.5, false, TargetKind::IOSSwift, "glow.shadowColor = ink.withAlphaComponent(0.5 * ink.cgColor.alpha)"},
        {0.25, true, TargetKind::IOSSwift, "glow.shadowColor = UIColor.black.withAlphaComponent(0.25)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << targetKindName(c.kind) << " opacity " << c.opacity);
        startOver();
        std::shared_ptr<DLLibraryItem> color = c.system ? std::shared_ptr<DLLibraryItem>(library->systemColorWithName(QStringLiteral("blackColor")))
                                                        : rgbColor(QStringLiteral("ink"), 0, 0, 0, 0.8);
        auto shadow = glow(color, 3, 4, 2, c.opacity);
        auto code = target(c.kind);
        const QString text = shadowVisitorOf(*code, *shadow).declarationsOfShadow(shadow, *code);
        // The line feed belongs to the check. Without it, glow.shadowColor = ink would also be
        // found at the start of glow.shadowColor = ink.withAlphaComponent(...), and a full opacity
        // written out needlessly would go unnoticed.
        EXPECT_TRUE(text.contains(QLatin1String(c.colorLine) + QLatin1Char('\n'))) << text.toStdString();
    }
}

TEST_F(TargetShadows, DeclarationsByTargetAndUsage)
{
    // Usage 0 declares a local variable; usage 4 fills _glow and reaches the colour through the
    // Looksmith class, or gives no text at all in Swift. Memory management 1 writes no reference
    // counting. In the rows with 0 or 2, the iOS local shadow is autoreleased at once, and the iOS
    // style-class shadow is retained, because by Cocoa convention shadowWithColor returns an
    // object the caller does not own. The macOS one comes from alloc and is owned already. The y
    // offset 4 becomes -4 on iOS.
    const struct {
        TargetKind kind;
        qint64 usage;
        qint64 memoryManagement;
        const char* text;
    } cases[] = {
        {TargetKind::MacOSObjectiveC, 0, 1,
         "NSShadow* glow = [[NSShadow alloc] init];\nglow.shadowColor = ink;\nglow.shadowOffset = NSMakeSize(3, 4);\n"
         "glow.shadowBlurRadius = 2;\n"},
        {TargetKind::MacOSObjectiveC, 4, 0,
         "_glow = [[NSShadow alloc] init];\n_glow.shadowColor = Looksmith.ink;\n_glow.shadowOffset = NSMakeSize(3, 4);\n"
         "_glow.shadowBlurRadius = 2;\n"},
        {TargetKind::IOSObjectiveC, 0, 0,
         "NSShadow* glow = [[[NSShadow alloc] init] autorelease];\nglow.shadowColor = ink;\n"
         "glow.shadowOffset = CGSizeMake(3, -4);\nglow.shadowBlurRadius = 2;\n"},
        {TargetKind::IOSObjectiveC, 4, 1,
         "_glow = [NSShadow shadowWithColor: Looksmith.ink offset: CGSizeMake(3, -4) blurRadius: 2];\n"},
        {TargetKind::IOSObjectiveC, 4, 2,
         "_glow = [[NSShadow shadowWithColor: Looksmith.ink offset: CGSizeMake(3, -4) blurRadius: 2] retain];\n"},
        {TargetKind::MacOSSwift, 0, 0,
         "let glow = NSShadow()\nglow.shadowColor = ink\nglow.shadowOffset = NSSize(width: 3, height: 4)\n"
         "glow.shadowBlurRadius = 2\n"},
        {TargetKind::IOSSwift, 0, 0,
         "let glow = NSShadow()\nglow.shadowColor = ink\nglow.shadowOffset = CGSize(width: 3, height: -4)\n"
         "glow.shadowBlurRadius = 2\n"},
        {TargetKind::MacOSSwift, 4, 0, ""},
        {TargetKind::IOSSwift, 4, 0, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << targetKindName(c.kind) << " usage " << c.usage << " memory "
                                        << c.memoryManagement);
        // A style-class shadow takes its colour into the style class.
        startOver();
        auto shadow = glow(rgbColor(QStringLiteral("ink"), 0, 0, 0), 3, 4, 2, 1);
        shadow->setUsage(c.usage);
        TargetSettings settings;
        settings.memoryManagement = c.memoryManagement;
        auto code = target(c.kind, {}, settings);
        // Fixes the long form with one property per line, which the table expects for local
        // shadows. The iOS style-class rows use the shadowWithColor constructor even so.
        code->setNeedsShadowCategory(false);
        EXPECT_TEXT(shadowVisitorOf(*code, *shadow).declarationsOfShadow(shadow, *code), c.text);
    }
}

TEST_F(TargetShadows, WithTheCategoryAShadowIsOneConstructorLine)
{
    auto shadow = glow(rgbColor(QStringLiteral("ink"), 0, 0, 0), 3, 4, 2, 1);
    // NSShadow itself has neither constructor. They exist only if the generated code brings a
    // category or extension along, which is why a flag decides between this one line and the four
    // lines of the long form.
    const struct {
        TargetKind kind;
        const char* text;
    } cases[] = {
        {TargetKind::IOSObjectiveC, "NSShadow* glow = [NSShadow shadowWithColor: ink offset: CGSizeMake(3, -4) blurRadius: 2];\n"},
        {TargetKind::MacOSSwift, "let glow = NSShadow(color: ink, offset: NSSize(width: 3, height: 4), blurRadius: 2)\n"},
        {TargetKind::IOSSwift, "let glow = NSShadow(color: ink, offset: CGSize(width: 3, height: -4), blurRadius: 2)\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(targetKindName(c.kind));
        auto code = target(c.kind);
        code->setNeedsShadowCategory(true);
        EXPECT_TEXT(shadowVisitorOf(*code, *shadow).declarationsOfShadow(shadow, *code), c.text);
    }
}

TEST_F(TargetShadows, AStyleClassShadowIsNamedThroughTheStyleClass)
{
    auto shadow = glow(rgbColor(QStringLiteral("ink"), 0, 0, 0), 3, 4, 2, 1);
    shadow->setUsage(DLLibraryItem::UsageStyleClass);
    for (TargetKind kind : kEveryTarget) {
        SCOPED_TRACE(targetKindName(kind));
        auto code = target(kind);
        EXPECT_TEXT(shadowVisitorOf(*code, *shadow).usageExpressionOfShadow(shadow, nullptr, *code), "Looksmith.glow");
        // Naming the shadow also records it as needed. The request is how the target learns that
        // the drawing code refers to glow and that a declaration has to exist.
        EXPECT_TRUE(code->shadowDeclarationRequests().contains(shadow.get()));
    }
}

// With a variable given, the expression is just the variable's name and requests nothing. Setting
// the shadow and drawing it as an inner shadow do request it, even though the text of setShadow
// does not name glow.
TEST_F(TargetShadows, ABoundShadowIsNamedByItsVariableAndStillRequested)
{
    auto shadow = glow(rgbColor(QStringLiteral("ink"), 0, 0, 0), 3, 4, 2, 1);
    auto variable = library->addVariableWithName(QStringLiteral("shade"), DLVariable::KindNumber);
    auto box = addShape<DLRectangle>(QStringLiteral("box"), 0, 0, 20, 10);
    box->setText(QStringLiteral("x"));
    for (TargetKind kind : kEveryTarget) {
        SCOPED_TRACE(targetKindName(kind));
        {
            auto code = target(kind);
            auto& visitor = shadowVisitorOf(*code, *shadow);
            // The expression has to be asked for first, while the target holds no request yet,
            // since setShadow adds one.
            EXPECT_TEXT(visitor.usageExpressionOfShadow(shadow, variable.get(), *code), "shade");
            EXPECT_FALSE(code->shadowDeclarationRequests().contains(shadow.get()));
            const QString set = visitor.setShadow(shadow, variable.get(), *code);
            EXPECT_TRUE(set.contains(QStringLiteral("shade"))) << set.toStdString();
            EXPECT_FALSE(set.contains(QStringLiteral("glow"))) << set.toStdString();
            EXPECT_TRUE(code->shadowDeclarationRequests().contains(shadow.get()));
        }
        {
            // A second target starts with no requests, so the one left by setShadow cannot satisfy
            // this check.
            auto code = target(kind, {box});
            shadowVisitorOf(*code, *shadow).usageOfShadowAsInnerShadowForGraphic(shadow, variable.get(), box, *code);
            EXPECT_TRUE(code->shadowDeclarationRequests().contains(shadow.get()));
        }
    }
}

TEST_F(TargetShadows, SettingAShadowScalesInAResizingMethod)
{
    auto shadow = glow(rgbColor(QStringLiteral("ink"), 0, 0, 0), 3, 4, 2, 1);
    // Unscaled, macOS relies on NSShadow's own set, which works on the current graphics context.
    // iOS has no such method, so the shadow is taken apart into offset, blur and colour. A
    // resizing method multiplies offset and blur by resizedShadowScale and leaves the colour
    // alone: at a scale of 2 the macOS offset 3, 4 becomes 6, 8 and the blur 2 becomes 4. The
    // Swift colours differ because shadowColor is an optional NSColor on macOS and untyped on iOS,
    // hence the cast.
    const struct {
        TargetKind kind;
        bool resizing;
        const char* text;
    } cases[] = {
        {TargetKind::MacOSObjectiveC, false, "[glow set];\n"},
        {TargetKind::MacOSObjectiveC, true,
         "CGContextSetShadowWithColor(context,\n"
         "    NSMakeSize(glow.shadowOffset.width * resizedShadowScale, glow.shadowOffset.height * resizedShadowScale),\n"
         "    glow.shadowBlurRadius * resizedShadowScale,\n"
         "    [glow.shadowColor CGColor]);\n"},
        {TargetKind::IOSObjectiveC, false,
         "CGContextSetShadowWithColor(context, glow.shadowOffset, glow.shadowBlurRadius, [glow.shadowColor CGColor]);\n"},
        {TargetKind::IOSObjectiveC, true,
         "CGContextSetShadowWithColor(context,\n"
         "    CGSizeMake(glow.shadowOffset.width * resizedShadowScale, glow.shadowOffset.height * resizedShadowScale),\n"
         "    glow.shadowBlurRadius * resizedShadowScale,\n"
         "    [glow.shadowColor CGColor]);\n"},
        {TargetKind::MacOSSwift, false, "glow.set()\n"},
        {TargetKind::MacOSSwift, true,
         "context.setShadow(offset: NSSize(width: glow.shadowOffset.width * resizedShadowScale, "
         "height: glow.shadowOffset.height * resizedShadowScale), blur: glow.shadowBlurRadius * resizedShadowScale, "
         "color: glow.shadowColor!.cgColor)\n"},
        {TargetKind::IOSSwift, false,
         "context.setShadow(offset: glow.shadowOffset, blur: glow.shadowBlurRadius, "
         "color: (glow.shadowColor as! UIColor).cgColor)\n"},
        {TargetKind::IOSSwift, true,
         "context.setShadow(offset: CGSize(width: glow.shadowOffset.width * resizedShadowScale, "
         "height: glow.shadowOffset.height * resizedShadowScale), blur: glow.shadowBlurRadius * resizedShadowScale, "
         "color: (glow.shadowColor as! UIColor).cgColor)\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << targetKindName(c.kind) << (c.resizing ? " resizing" : ""));
        auto code = target(c.kind);
        code->setShouldGenerateResizingMethod(c.resizing);
        EXPECT_TEXT(shadowVisitorOf(*code, *shadow).setShadow(shadow, nullptr, *code), c.text);
        // The context is asked for exactly where the text names it, so the two macOS targets do
        // without it outside a resizing method.
        EXPECT_EQ(code->needsCGContext(), c.resizing || c.kind == TargetKind::IOSObjectiveC || c.kind == TargetKind::IOSSwift);
    }
}

TEST_F(TargetShadows, OnlyAManuallyCountedMacOSLocalShadowIsReleased)
{
    auto shadow = glow(rgbColor(QStringLiteral("ink"), 0, 0, 0), 3, 4, 2, 1);
    // A release is due only for an object that the generated code got from alloc and still owns
    // when the drawing ends. That holds for the local macOS shadow under 0 and 2. Under 1 no
    // counting is written, usage 4 keeps its shadow in the style class, the iOS shadow is
    // autoreleased where it is declared, and Swift has no release.
    const struct {
        TargetKind kind;
        qint64 memoryManagement;
        qint64 usage;
        const char* text;
    } cases[] = {
        {TargetKind::MacOSObjectiveC, 0, 0, "[glow release];\n"},
        {TargetKind::MacOSObjectiveC, 2, 0, "[glow release];\n"},
        {TargetKind::MacOSObjectiveC, 1, 0, ""},
        {TargetKind::MacOSObjectiveC, 0, 4, ""},
        {TargetKind::IOSObjectiveC, 0, 0, ""},
        {TargetKind::MacOSSwift, 0, 0, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << targetKindName(c.kind) << " memory " << c.memoryManagement << " usage "
                                        << c.usage);
        // The rows share one shadow, so the usage is set in each round: the fourth row leaves it
        // at 4 and the fifth needs 0 again.
        shadow->setUsage(c.usage);
        TargetSettings settings;
        settings.memoryManagement = c.memoryManagement;
        auto code = target(c.kind, {}, settings);
        EXPECT_TEXT(shadowVisitorOf(*code, *shadow).cleanUpOfShadow(shadow, *code), c.text);
    }
}

TEST_F(TargetShadows, InnerShadowOfAShape)
{
    auto shadow = glow(rgbColor(QStringLiteral("ink"), 0, 0, 0), 3, 4, 2, 1);
    auto box = addShape<DLRectangle>(QStringLiteral("box"), 0, 0, 20, 10);
    // With the source-out mode the filled shape stays only where its own offset shadow does not
    // cover it, and that remainder is the inner shadow. A half-transparent shadow would leave half
    // of the fill in the covered part, so an opaque copy is used and the real alpha is applied
    // once, by the outer layer. The inner layer makes shape and shadow combine as one. Any shadow
    // set earlier is cancelled first, so the outer layer does not cast it.
    const struct {
        TargetKind kind;
        const char* text;
    } cases[] = {
        {TargetKind::MacOSObjectiveC,
         "\n////// box Inner Shadow\n[NSGraphicsContext saveGraphicsState];\nNSRectClip(boxPath.bounds);\n"
         "CGContextSetShadowWithColor(context, NSZeroSize, 0, NULL);\n\n"
         "CGContextSetAlpha(context, glow.shadowColor.alphaComponent);\nCGContextBeginTransparencyLayer(context, NULL);\n"
         "{\n    NSShadow* opaqueShadow = [[NSShadow alloc] init];\n"
         "    opaqueShadow.shadowColor = [glow.shadowColor colorWithAlphaComponent: 1];\n"
         "    opaqueShadow.shadowOffset = glow.shadowOffset;\n    opaqueShadow.shadowBlurRadius = glow.shadowBlurRadius;\n"
         "    [opaqueShadow set];\n\n    CGContextSetBlendMode(context, kCGBlendModeSourceOut);\n"
         "    CGContextBeginTransparencyLayer(context, NULL);\n\n    [opaqueShadow.shadowColor setFill];\n"
         "    [boxPath fill];\n\n    CGContextEndTransparencyLayer(context);\n    [opaqueShadow release];\n}\n"
         "CGContextEndTransparencyLayer(context);\n[NSGraphicsContext restoreGraphicsState];\n\n"},
        {TargetKind::IOSSwift,
         "\n////// box Inner Shadow\ncontext.saveGState()\ncontext.clip(to: boxPath.bounds)\n"
         "context.setShadow(offset: CGSize.zero, blur: 0)\ncontext.setAlpha((glow.shadowColor as! UIColor).cgColor.alpha)\n"
         "context.beginTransparencyLayer(auxiliaryInfo: nil)\n"
         "let boxOpaqueShadow = (glow.shadowColor as! UIColor).withAlphaComponent(1)\n"
         "context.setShadow(offset: glow.shadowOffset, blur: glow.shadowBlurRadius, color: boxOpaqueShadow.cgColor)\n"
         "context.setBlendMode(.sourceOut)\ncontext.beginTransparencyLayer(auxiliaryInfo: nil)\n\n"
         "boxOpaqueShadow.setFill()\nboxPath.fill()\n\ncontext.endTransparencyLayer()\ncontext.endTransparencyLayer()\n"
         "context.restoreGState()\n\n"},
    };
    // The Objective-C text opens a brace block, so its copy can have the fixed name opaqueShadow.
    // The Swift text has no block and names the copy after the graphic; otherwise two inner
    // shadows in one method would declare the same constant twice.
    for (const auto& c : cases) {
        SCOPED_TRACE(targetKindName(c.kind));
        TargetSettings settings;
        // Manual counting, so that the macOS text includes the release of its copy.
        settings.memoryManagement = 0;
        auto code = target(c.kind, {box}, settings);
        EXPECT_TEXT(shadowVisitorOf(*code, *shadow).usageOfShadowAsInnerShadowForGraphic(shadow, nullptr, box, *code),
                    c.text);
        EXPECT_TRUE(code->needsCGContext());
    }
}

TEST_F(TargetShadows, TheOpaqueCopyIsReleasedOnlyUnderManualCounting)
{
    auto shadow = glow(rgbColor(QStringLiteral("ink"), 0, 0, 0), 3, 4, 2, 1);
    auto box = addShape<DLRectangle>(QStringLiteral("box"), 0, 0, 20, 10);
    // The split is the same as for the shadow itself: 0 and 2 count by hand, 1 does not. A missing
    // release under 0 or 2 would leak one copy each time the generated method draws.
    for (qint64 memoryManagement : {0, 1, 2}) {
        SCOPED_TRACE(memoryManagement);
        TargetSettings settings;
        settings.memoryManagement = memoryManagement;
        auto code = target(TargetKind::MacOSObjectiveC, {box}, settings);
        const QString text =
            shadowVisitorOf(*code, *shadow).usageOfShadowAsInnerShadowForGraphic(shadow, nullptr, box, *code);
        EXPECT_EQ(text.contains(QStringLiteral("[opaqueShadow release];")), memoryManagement != 1);
    }
}

TEST_F(TargetShadows, AGraphicNameCannotLeaveTheInnerShadowComment)
{
    auto shadow = glow(rgbColor(QStringLiteral("ink"), 0, 0, 0), 3, 4, 2, 1);
    // The name goes into a // comment of the generated code. A line break left in it would end the
    // comment there, and exit(1); would be compiled as a statement. Besides the line feed the name
    // holds a carriage return and the line separator U+2028.
    auto box = addShape<DLRectangle>(QStringLiteral("box\nexit(1);\r") + QChar(0x2028) + QStringLiteral("x"), 0, 0, 20, 10);
    for (TargetKind kind : kEveryTarget) {
        SCOPED_TRACE(targetKindName(kind));
        auto code = target(kind, {box});
        auto& visitor = shadowVisitorOf(*code, *shadow);
        for (const QString& text : {visitor.usageOfShadowAsInnerShadowForGraphic(shadow, nullptr, box, *code),
                                    visitor.usageOfShadowAsInnerShadowForTextInGraphic(shadow, nullptr, box, *code)}) {
            const QStringList lines = text.split(QLatin1Char('\n'));
            // The text opens with a line feed, so lines[0] is empty and the heading is lines[1].
            // The ASSERT stops the test before the index could run past the list.
            ASSERT_GT(lines.size(), 1);
            // The line feed in the name has become a single space. The ending on the same line
            // shows that the rest of the name did not move to a line of its own.
            EXPECT_TRUE(lines[1].startsWith(QStringLiteral("////// box exit(1);"))) << text.toStdString();
            EXPECT_TRUE(lines[1].endsWith(QStringLiteral("Inner Shadow"))) << text.toStdString();
        }
    }
}

TEST_F(TargetShadows, TextInnerShadowDrawsIntoTheAlignedTextRect)
{
    auto shadow = glow(rgbColor(QStringLiteral("ink"), 0, 0, 0), 3, 4, 2, 1);
    auto box = addShape<DLRectangle>(QStringLiteral("box"), 0, 0, 80, 30);
    box->setText(QStringLiteral("Hello"));
    // This alignment gives the text a rectangle of its own, boxTextRect in the draw lines, while
    // the clip stays on boxInset. Text left at the top gets no such rectangle, as the next test
    // shows.
    box->setVerticalAlignment(1);
    box->setTextInsetHorizontal(4);
    const struct {
        TargetKind kind;
        const char* clip;
        const char* draw;
    } cases[] = {
        {TargetKind::MacOSObjectiveC, "NSRectClip(boxInset);",
         "[textContent drawInRect: boxTextRect withAttributes: boxFontAttributes];"},
        {TargetKind::IOSObjectiveC, "CGContextClipToRect(context, boxInset);",
         "[textContent drawInRect: boxTextRect withAttributes: boxFontAttributes];"},
        {TargetKind::MacOSSwift, "boxInset.clip()",
         "boxTextContent.draw(in: boxTextRect, withAttributes: boxShadowFontAttributes)"},
        {TargetKind::IOSSwift, "context.clip(to: boxInset)",
         "boxTextContent.draw(in: boxTextRect, withAttributes: boxInnerShadowFontAttributes)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(targetKindName(c.kind));
        auto code = target(c.kind, {box});
        // The Swift targets use different attribute names, boxShadowFontAttributes on macOS and
        // boxInnerShadowFontAttributes on iOS, so mixing them up fails on the draw line.
        const QString text =
            shadowVisitorOf(*code, *shadow).usageOfShadowAsInnerShadowForTextInGraphic(shadow, nullptr, box, *code);
        EXPECT_TRUE(text.contains(QStringLiteral("////// box Text Inner Shadow\n"))) << text.toStdString();
        EXPECT_TRUE(text.contains(QLatin1String(c.clip) + QLatin1Char('\n'))) << text.toStdString();
        EXPECT_TRUE(text.contains(QLatin1String(c.draw) + QLatin1Char('\n'))) << text.toStdString();
    }
}

TEST_F(TargetShadows, TextInnerShadowOfTopAlignedTextIsOffsetAndInset)
{
    auto shadow = glow(rgbColor(QStringLiteral("ink"), 0, 0, 0), 3, 4, 2, 1);
    auto box = addShape<DLRectangle>(QStringLiteral("box"), 0, 0, 80, 30);
    box->setText(QStringLiteral("Hello"));
    box->setTextInsetHorizontal(4);
    box->setTextInsetVertical(2);
    // Without an alignment set, the rectangle is built inside the draw call: inset by 4
    // horizontally and 2 vertically, and in macOS Objective-C also offset. Start and end are
    // looked for separately, because the part between them, with the rectangle itself, is not
    // fixed by this test.
    const struct {
        TargetKind kind;
        const char* rectStart;
        const char* rectEnd;
    } cases[] = {
        {TargetKind::MacOSObjectiveC, "drawInRect: NSInsetRect(NSOffsetRect(", ", 4, 2) withAttributes: boxFontAttributes];"},
        {TargetKind::IOSObjectiveC, "drawInRect: CGRectInset(", ", 4, 2) withAttributes: boxFontAttributes];"},
        {TargetKind::MacOSSwift, "draw(in: ", ".insetBy(dx: 4, dy: 2), withAttributes: boxShadowFontAttributes)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(targetKindName(c.kind));
        auto code = target(c.kind, {box});
        const QString text =
            shadowVisitorOf(*code, *shadow).usageOfShadowAsInnerShadowForTextInGraphic(shadow, nullptr, box, *code);
        EXPECT_TRUE(text.contains(QLatin1String(c.rectStart))) << text.toStdString();
        EXPECT_TRUE(text.contains(QLatin1String(c.rectEnd))) << text.toStdString();
        EXPECT_FALSE(text.contains(QStringLiteral("TextRect"))) << text.toStdString();
    }
}

TEST_F(TargetShadows, AFillOuterShadowEndsWithALineFeedAndAStrokeShadowDoesNot)
{
    for (TargetKind kind : kEveryTarget) {
        SCOPED_TRACE(targetKindName(kind));
        startOver();
        auto shadow = glow(rgbColor(QStringLiteral("ink"), 0, 0, 0), 3, 4, 2, 1);
        auto ink = rgbColor(QStringLiteral("paint"), 1, 0, 0);
        auto filled = addShape<DLRectangle>(QStringLiteral("filled"), 0, 0, 20, 10);
        filled->setFill(ink);
        filled->setFillOuterShadow(shadow);
        auto stroked = addShape<DLRectangle>(QStringLiteral("stroked"), 0, 0, 20, 10);
        stroked->setStrokeColor(ink);
        stroked->setStrokeShadow(shadow);
        auto code = target(kind, {filled, stroked});
        const QString restore = code->restoreGraphicsState() + QLatin1Char('\n');
        const QString fill = pathVisitorOf(*code, *filled).drawingOfGraphic(filled, *code);
        const QString stroke = pathVisitorOf(*code, *stroked).drawingOfGraphic(stroked, *code);
        // The drawing starts by saving the state, so the restore at its end takes the shadow away
        // again; otherwise it would fall on whatever is drawn next. After the restore the fill has
        // two line feeds, which makes an empty line, and the stroke has one.
        EXPECT_TRUE(fill.startsWith(code->saveGraphicsState())) << fill.toStdString();
        EXPECT_TRUE(fill.endsWith(restore + QLatin1Char('\n'))) << fill.toStdString();
        EXPECT_TRUE(stroke.endsWith(restore)) << stroke.toStdString();
        EXPECT_FALSE(stroke.endsWith(restore + QLatin1Char('\n'))) << stroke.toStdString();
        // Matches words between two exclamation marks, the form of a marker left in the text.
        // Swift's own exclamation marks do not match, because the pattern needs a letter right
        // after the first one: in shadowColor!.cgColor a dot follows, in as! UIColor a space.
        const QRegularExpression marker(QStringLiteral("![A-Za-z][A-Za-z ]*!"));
        EXPECT_FALSE(fill.contains(marker) || stroke.contains(marker)) << fill.toStdString() << stroke.toStdString();
    }
}

TEST_F(TargetShadows, TheOpaqueCopyIsScaledInAResizingMethod)
{
    auto shadow = glow(rgbColor(QStringLiteral("ink"), 0, 0, 0), 3, 4, 2, 1);
    auto box = addShape<DLRectangle>(QStringLiteral("box"), 0, 0, 20, 10);
    // Offset and blur of the copy need the same factor as a shadow that is set directly, or the
    // inner shadow would keep its size while the shape around it grew. On macOS the scaled values
    // go into the copy, which is an NSShadow. On iOS the copy is only a colour, so they go
    // straight into the call on the context.
    const struct {
        TargetKind kind;
        const char* lines;
    } cases[] = {
        {TargetKind::MacOSObjectiveC,
         "    opaqueShadow.shadowOffset = NSMakeSize(glow.shadowOffset.width * resizedShadowScale, "
         "glow.shadowOffset.height * resizedShadowScale);\n"
         "    opaqueShadow.shadowBlurRadius = glow.shadowBlurRadius * resizedShadowScale;\n"},
        {TargetKind::IOSObjectiveC,
         "    CGContextSetShadowWithColor(context, CGSizeMake(glow.shadowOffset.width * resizedShadowScale, "
         "glow.shadowOffset.height * resizedShadowScale), glow.shadowBlurRadius * resizedShadowScale, "
         "[opaqueShadow CGColor]);\n"},
        {TargetKind::MacOSSwift,
         "boxOpaqueShadow.shadowOffset = NSSize(width: glow.shadowOffset.width * resizedShadowScale, "
         "height: glow.shadowOffset.height * resizedShadowScale)\n"
         "boxOpaqueShadow.shadowBlurRadius = glow.shadowBlurRadius * resizedShadowScale\n"},
        {TargetKind::IOSSwift,
         "context.setShadow(offset: CGSize(width: glow.shadowOffset.width * resizedShadowScale, "
         "height: glow.shadowOffset.height * resizedShadowScale), blur: glow.shadowBlurRadius * resizedShadowScale, "
         "color: boxOpaqueShadow.cgColor)\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(targetKindName(c.kind));
        auto code = target(c.kind, {box});
        // Has to be on before the visitor is called, since the text is written during that call
        // and not changed afterwards.
        code->setShouldGenerateResizingMethod(true);
        const QString text =
            shadowVisitorOf(*code, *shadow).usageOfShadowAsInnerShadowForGraphic(shadow, nullptr, box, *code);
        EXPECT_TRUE(text.contains(QLatin1String(c.lines))) << text.toStdString();
    }
}
