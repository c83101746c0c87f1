// The helper functions the Objective-C style classes write, run: the
// resizing function of both platforms and the iOS colour-blending category
// are cut out of a generated class, compiled with clang against GNUstep
// Foundation beside a small driver (stand-ins for the few CoreGraphics and
// UIKit pieces GNUstep lacks), run on a table of rectangles and colours, and
// every printed value must equal what the resizing and blending rules give,
// worked out here without the generator.

#include "CodeCheck.h"
#include "FoundationProgram.h"

#include "app/AppTestSupport.h"
#include "codegen/looksmith/DLCodeLooksmith.h"
#include "model/document/DLCanvas.h"
#include "model/document/DLDocument.h"
#include "model/graphics/DLGroup.h"
#include "model/graphics/DLRoundedRectangle.h"
#include "model/library/DLColor.h"
#include "model/library/DLGradient.h"
#include "model/library/DLLibrary.h"
#include "support/TestSupport.h"

#include <QFile>
#include <QProcess>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iterator>

namespace {

struct Rect {
    double x, y, width, height;
};

bool sameRect(const Rect& a, const Rect& b)
{
    return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
}

// The resizing rules: a rectangle equal to the target, or a zero target,
// stays as it is; otherwise the standardised rectangle is scaled by the
// absolute ratios of the target's sides to its own (AspectFit both by the
// smaller, AspectFill both by the larger, Center by none, Stretch each by its
// own) and centred in the target. A side of no extent has no ratio: it takes
// the other side's (none when both are empty) and stays at the target's
// origin with no size. Behaviours in the enumeration's order.
Rect resized(int behavior, const Rect& rect, const Rect& target)
{
    if (sameRect(rect, target) || sameRect(target, {0, 0, 0, 0}))
        return rect;
    double sx = rect.width != 0 ? std::fabs(target.width / rect.width) : 0;
    double sy = rect.height != 0 ? std::fabs(target.height / rect.height) : 0;
    if (rect.width == 0)
        sx = sy;
    if (rect.height == 0)
        sy = sx;
    if (behavior == 0)
        sx = sy = std::min(sx, sy);
    else if (behavior == 1)
        sx = sy = std::max(sx, sy);
    else if (behavior == 3)
        sx = sy = 1;
    const double width = std::fabs(rect.width) * sx;
    const double height = std::fabs(rect.height) * sy;
    return {rect.width == 0 ? target.x : target.x + (target.width - width) / 2,
            rect.height == 0 ? target.y : target.y + (target.height - height) / 2, width, height};
}

const Rect rectangles[][2] = {
    // rectangle, target
    {{0, 0, 60, 40}, {0, 0, 240, 120}},        // grows, wider target
    {{7, 3, 200, 50}, {0, 0, 50, 50}},         // shrinks, from an origin of its own
    {{10, 20, 30, 40}, {10, 20, 30, 40}},      // already the target
    {{5, 5, 10, 10}, {0, 0, 0, 0}},            // zero target
    {{50, 10, -20, 10}, {0, 0, 100, 50}},      // negative width
    {{0, 30, 40, -30}, {-20, -10, 80, 120}},   // negative height, target left of and below the origin
    {{0, 0, 30, 60}, {100, 100, 40, -80}},     // target of negative height
    {{1, 2, 3, 4}, {1, 2, 6, 4}},              // one side equal
    {{0, 0, 0, 40}, {10, 20, 240, 120}},       // no width
    {{5, 5, 60, 0}, {10, 20, 240, 120}},       // no height
    {{3, 4, 0, 0}, {10, 20, 240, 120}},        // neither
    {{0, 0, 30, 60}, {10, 20, 0, 120}},        // a target of no width
};
const char* const behaviors[] = {"AspectFit", "AspectFill", "Stretch", "Center"};

struct Blend {
    double first[4], second[4], fraction;
};
const Blend blends[] = {
    {{1, 0, 0, 1}, {0, 0, 1, 0.5}, 0.3},
    {{0.2, 0.4, 0.6, 1}, {0.8, 0.6, 0.4, 0}, 0},
    {{0.2, 0.4, 0.6, 1}, {0.8, 0.6, 0.4, 0}, 1},
    {{0, 0.5, 1, 0.25}, {1, 0.5, 0, 0.75}, 0.25},
    {{0.1, 0.1, 0.1, 1}, {0.9, 0.9, 0.9, 1}, 0.5},
};

// The text from the first `start` up to and including the first `end` after
// it; empty when either is missing.
QString cut(const QString& text, const QString& start, const QString& end)
{
    const qsizetype from = text.indexOf(start);
    if (from < 0)
        return {};
    const qsizetype to = text.indexOf(end, from + start.size());
    if (to < 0)
        return {};
    return text.mid(from, to + end.size() - from);
}

QString number(double value)
{
    return QString::number(value, 'g', 17);
}

QString rectLiteral(const QString& make, const Rect& r)
{
    return QStringLiteral("%1(%2, %3, %4, %5)").arg(make, number(r.x), number(r.y), number(r.width), number(r.height));
}

// Reads "x y width height" or "r g b a" back.
bool parse(const QString& line, double* values)
{
    const QStringList parts = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (parts.size() != 4)
        return false;
    for (int i = 0; i < 4; ++i) {
        bool ok = false;
        values[i] = parts[i].toDouble(&ok);
        if (!ok)
            return false;
    }
    return true;
}

bool near(double expected, double actual)
{
    return std::fabs(expected - actual) <= 1e-12 * std::max(1.0, std::fabs(expected));
}

class LooksmithHelpersRun : public DocumentTest {
protected:
    // A class with a resizing canvas whose gradient has its midpoint moved
    // off the middle, which the iOS drawing blends with the category.
    void generate(quint64 target, const QString& id, QString* header, QString* implementation)
    {
        std::shared_ptr<DLCode> code;
        ASSERT_NO_FATAL_FAILURE(generateCode(target, id, &code));
        *header = code->resources().value(id + QStringLiteral(".h")).toString();
        *implementation = code->resources().value(id + QStringLiteral(".m")).toString();
        ASSERT_FALSE(header->isEmpty() || implementation->isEmpty());
    }

    void generateCode(quint64 target, const QString& id, std::shared_ptr<DLCode>* made)
    {
        auto document = newDocument();
        auto canvas = document->allCanvases().front();
        canvas->setName(QStringLiteral("Button"));
        canvas->setWidth(240);
        canvas->setHeight(120);
        canvas->setScaling(1);
        auto library = document->library();
        auto first = library->addColorWithName(QStringLiteral("first"), platform::Color::colorWithRed(1, 0.5, 0));
        auto second = library->addColorWithName(QStringLiteral("second"), platform::Color::colorWithWhite(0.2));
        auto gradient = library->addGradientWithName(QStringLiteral("glow"), first, second);
        ASSERT_FALSE(gradient->linearitySteps().empty());
        gradient->linearitySteps().front()->setLocation(0.3);
        auto shape = DLGraphic::graphicWithCanvas<DLRectangle>(canvas);
        shape->setName(QStringLiteral("face"));
        shape->setWidth(20);
        shape->setHeight(10);
        shape->setFill(gradient);
        canvas->rootGroup()->addGraphic(shape);
        const auto code = DLCodeLooksmith::looksmithCodeWithIdentifier(
            id, QStringLiteral("Check"), QStringLiteral("Tester"), QStringLiteral("Acme"), document->desks(), library,
            target, 0, 100, 110, 40, 1);
        ASSERT_TRUE(code);
        *made = code;
    }

    // Compiles and runs the program; its output lines, or a failure.
    ::testing::AssertionResult run(const QString& name, const QString& source, QStringList* lines)
    {
        return codecheck::runFoundationProgram(QStringLiteral("codegen_check/helpers/"), name, source, lines);
    }

    // Main's lines printing the enumeration's values, then every rectangle
    // resized in every behaviour.
    static QString resizingCalls(const QString& id, const QString& rectType, const QString& make)
    {
        QString text;
        for (const char* behavior : behaviors)
            text += QStringLiteral("        printf(\"%d\\n\", (int)%1ResizingBehavior%2);\n").arg(id, QLatin1String(behavior));
        for (const auto& c : rectangles) {
            for (const char* behavior : behaviors) {
                text += QStringLiteral("        { %1 r = %2ResizingBehaviorApply(%2ResizingBehavior%3, %4, %5); "
                                       "printf(\"%.17g %.17g %.17g %.17g\\n\", (double)r.origin.x, (double)r.origin.y, "
                                       "(double)r.size.width, (double)r.size.height); }\n")
                            .arg(rectType, id, QLatin1String(behavior), rectLiteral(make, c[0]), rectLiteral(make, c[1]));
            }
        }
        return text;
    }

    // Compares the lines resizingCalls printed; the lines after them are
    // left in `rest`.
    static void expectResized(const QString& label, const QStringList& lines, QStringList* rest)
    {
        const qsizetype expected = 4 + qsizetype(std::size(rectangles) * std::size(behaviors));
        ASSERT_GE(lines.size(), expected) << label.toStdString();
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(lines[i], QString::number(i)) << label.toStdString() << ": value of " << behaviors[i];
        qsizetype line = 4;
        for (const auto& c : rectangles) {
            for (int b = 0; b < 4; ++b, ++line) {
                const Rect want = resized(b, c[0], c[1]);
                double got[4];
                const bool read = parse(lines[line], got);
                EXPECT_TRUE(read && near(want.x, got[0]) && near(want.y, got[1]) && near(want.width, got[2]) &&
                            near(want.height, got[3]))
                    << label.toStdString() << ", " << behaviors[b] << " of (" << c[0].x << ", " << c[0].y << ", "
                    << c[0].width << ", " << c[0].height << ") into (" << c[1].x << ", " << c[1].y << ", "
                    << c[1].width << ", " << c[1].height << "): want " << want.x << " " << want.y << " " << want.width
                    << " " << want.height << ", got " << lines[line].toStdString();
            }
        }
        *rest = lines.mid(expected);
    }

    // Compares the blended colours printed for the table, one line each.
    static void expectBlended(const QString& label, const QStringList& lines)
    {
        ASSERT_EQ(size_t(lines.size()), std::size(blends)) << label.toStdString();
        for (size_t i = 0; i < std::size(blends); ++i) {
            const Blend& b = blends[i];
            double got[4];
            ASSERT_TRUE(parse(lines[qsizetype(i)], got)) << label.toStdString() << ": " << lines[qsizetype(i)].toStdString();
            for (int k = 0; k < 4; ++k) {
                // Each component moves the fraction of the way to the second colour's.
                const double want = b.first[k] + (b.second[k] - b.first[k]) * b.fraction;
                EXPECT_TRUE(near(want, got[k])) << label.toStdString() << ", blend " << i << ", component " << k
                                                << ": want " << want << ", got " << got[k];
            }
        }
    }
};

} // namespace

// The rule function itself, on values worked out by hand, so the comparison
// below rests on something other than a restatement.
TEST(LooksmithResizingRules, HandWorkedValues)
{
    const struct {
        int behavior;
        Rect rect, target, want;
    } cases[] = {
        {0, {0, 0, 60, 40}, {0, 0, 240, 120}, {30, 0, 180, 120}},
        {1, {0, 0, 60, 40}, {0, 0, 240, 120}, {0, -20, 240, 160}},
        {2, {0, 0, 60, 40}, {0, 0, 240, 120}, {0, 0, 240, 120}},
        {3, {0, 0, 60, 40}, {0, 0, 240, 120}, {90, 40, 60, 40}},
        {0, {7, 3, 200, 50}, {0, 0, 50, 50}, {0, 18.75, 50, 12.5}},
        {3, {50, 10, -20, 10}, {0, 0, 100, 50}, {40, 20, 20, 10}},
        {1, {5, 5, 10, 10}, {0, 0, 0, 0}, {5, 5, 10, 10}},
        // A rectangle without width keeps it, at the target's left edge; its
        // height follows the target's.
        {0, {0, 0, 0, 40}, {10, 20, 240, 120}, {10, 20, 0, 120}},
        {1, {0, 0, 0, 40}, {10, 20, 240, 120}, {10, 20, 0, 120}},
        {2, {5, 5, 60, 0}, {10, 20, 240, 120}, {10, 20, 240, 0}},
        {3, {3, 4, 0, 0}, {10, 20, 240, 120}, {10, 20, 0, 0}},
        {2, {0, 0, 30, 60}, {10, 20, 0, 120}, {10, 20, 0, 120}},
    };
    for (const auto& c : cases) {
        const Rect got = resized(c.behavior, c.rect, c.target);
        EXPECT_TRUE(sameRect(got, c.want)) << behaviors[c.behavior] << ": " << got.x << " " << got.y << " "
                                           << got.width << " " << got.height;
    }
}

TEST_F(LooksmithHelpersRun, IOSResizingAndBlendingComputeTheRules)
{
    const QString missing = codecheck::objectiveCToolsMissing();
    DL_REQUIRE_TOOL(missing.isEmpty(), missing.toStdString());
    const QString id = QStringLiteral("myStyle");
    QString header, implementation;
    ASSERT_NO_FATAL_FAILURE(generate(DLDocument::TargetIOSObjectiveC, id, &header, &implementation));

    const QString enumeration = cut(header, QStringLiteral("typedef enum : NSInteger"), QStringLiteral(");"));
    const QString blendInterface = cut(header, QStringLiteral("@interface UIColor ("), QStringLiteral("@end"));
    const QString resizing = cut(implementation, QStringLiteral("CGRect ") + id + QStringLiteral("ResizingBehaviorApply("),
                                 QStringLiteral("\n}"));
    const QString blending = cut(implementation, QStringLiteral("@implementation UIColor ("), QStringLiteral("@end"));
    ASSERT_FALSE(enumeration.isEmpty()) << header.toStdString();
    ASSERT_FALSE(blendInterface.isEmpty()) << header.toStdString();
    ASSERT_FALSE(resizing.isEmpty()) << implementation.toStdString();
    ASSERT_FALSE(blending.isEmpty()) << implementation.toStdString();

    // What CoreGraphics and UIKit give the helpers, as they behave there.
    QString program = QStringLiteral(
        "#import <Foundation/Foundation.h>\n#include <stdio.h>\n\n"
        "typedef struct CGPoint { CGFloat x; CGFloat y; } CGPoint;\n"
        "typedef struct CGSize { CGFloat width; CGFloat height; } CGSize;\n"
        "typedef struct CGRect { CGPoint origin; CGSize size; } CGRect;\n"
        "static const CGSize CGSizeZero = {0, 0};\n"
        "static const CGRect CGRectZero = {{0, 0}, {0, 0}};\n"
        "static CGRect CGRectMake(CGFloat x, CGFloat y, CGFloat w, CGFloat h) { CGRect r = {{x, y}, {w, h}}; return r; }\n"
        "static CGRect CGRectStandardize(CGRect r)\n{\n"
        "    if (r.size.width < 0) { r.origin.x += r.size.width; r.size.width = -r.size.width; }\n"
        "    if (r.size.height < 0) { r.origin.y += r.size.height; r.size.height = -r.size.height; }\n"
        "    return r;\n}\n"
        "static bool CGRectEqualToRect(CGRect a, CGRect b)\n{\n"
        "    return a.origin.x == b.origin.x && a.origin.y == b.origin.y && a.size.width == b.size.width && "
        "a.size.height == b.size.height;\n}\n\n"
        "@interface UIColor : NSObject { CGFloat _c[4]; }\n"
        "+ (UIColor*)colorWithRed: (CGFloat)red green: (CGFloat)green blue: (CGFloat)blue alpha: (CGFloat)alpha;\n"
        "- (BOOL)getRed: (CGFloat*)red green: (CGFloat*)green blue: (CGFloat*)blue alpha: (CGFloat*)alpha;\n"
        "@end\n"
        "@implementation UIColor\n"
        "+ (UIColor*)colorWithRed: (CGFloat)red green: (CGFloat)green blue: (CGFloat)blue alpha: (CGFloat)alpha\n{\n"
        "    UIColor* color = [[[UIColor alloc] init] autorelease];\n"
        "    color->_c[0] = red; color->_c[1] = green; color->_c[2] = blue; color->_c[3] = alpha;\n"
        "    return color;\n}\n"
        "- (BOOL)getRed: (CGFloat*)red green: (CGFloat*)green blue: (CGFloat*)blue alpha: (CGFloat*)alpha\n{\n"
        "    *red = _c[0]; *green = _c[1]; *blue = _c[2]; *alpha = _c[3];\n    return YES;\n}\n"
        "@end\n\n");
    program += enumeration + QStringLiteral("\n\n") + blendInterface + QStringLiteral("\n\n") + blending +
               QStringLiteral("\n\n") + resizing + QStringLiteral("\n\n");
    program += QStringLiteral("int main(void)\n{\n    @autoreleasepool {\n");
    program += resizingCalls(id, QStringLiteral("CGRect"), QStringLiteral("CGRectMake"));
    for (const Blend& b : blends) {
        program += QStringLiteral("        { UIColor* c = [[UIColor colorWithRed: %1 green: %2 blue: %3 alpha: %4] "
                                  "blendedColorWithFraction: %5 ofColor: [UIColor colorWithRed: %6 green: %7 blue: %8 "
                                  "alpha: %9]]; CGFloat v[4]; [c getRed: &v[0] green: &v[1] blue: &v[2] alpha: &v[3]]; "
                                  "printf(\"%.17g %.17g %.17g %.17g\\n\", v[0], v[1], v[2], v[3]); }\n")
                       .arg(number(b.first[0]), number(b.first[1]), number(b.first[2]), number(b.first[3]),
                            number(b.fraction), number(b.second[0]), number(b.second[1]), number(b.second[2]),
                            number(b.second[3]));
    }
    program += QStringLiteral("    }\n    return 0;\n}\n");

    QStringList lines, rest;
    ASSERT_TRUE(run(QStringLiteral("ios"), program, &lines));
    ASSERT_NO_FATAL_FAILURE(expectResized(QStringLiteral("iOS"), lines, &rest));
    expectBlended(QStringLiteral("iOS"), rest);
}

TEST_F(LooksmithHelpersRun, MacOSResizingComputesTheRules)
{
    const QString missing = codecheck::objectiveCToolsMissing();
    DL_REQUIRE_TOOL(missing.isEmpty(), missing.toStdString());
    const QString id = QStringLiteral("Looksmith");
    QString header, implementation;
    ASSERT_NO_FATAL_FAILURE(generate(DLDocument::TargetOSXObjectiveC, id, &header, &implementation));

    const QString enumeration = cut(header, QStringLiteral("typedef enum : NSInteger"), QStringLiteral(");"));
    const QString resizing = cut(implementation, QStringLiteral("NSRect ") + id + QStringLiteral("ResizingBehaviorApply("),
                                 QStringLiteral("\n}"));
    ASSERT_FALSE(enumeration.isEmpty()) << header.toStdString();
    ASSERT_FALSE(resizing.isEmpty()) << implementation.toStdString();

    // On macOS a rectangle is CoreGraphics' own, so the CoreGraphics
    // standardising applies to it; GNUstep has the rest.
    QString program = QStringLiteral(
        "#import <Foundation/Foundation.h>\n#include <stdio.h>\n\n"
        "static NSRect CGRectStandardize(NSRect r)\n{\n"
        "    if (r.size.width < 0) { r.origin.x += r.size.width; r.size.width = -r.size.width; }\n"
        "    if (r.size.height < 0) { r.origin.y += r.size.height; r.size.height = -r.size.height; }\n"
        "    return r;\n}\n\n");
    program += enumeration + QStringLiteral("\n\n") + resizing + QStringLiteral("\n\n");
    program += QStringLiteral("int main(void)\n{\n    @autoreleasepool {\n");
    program += resizingCalls(id, QStringLiteral("NSRect"), QStringLiteral("NSMakeRect"));
    program += QStringLiteral("    }\n    return 0;\n}\n");

    QStringList lines, rest;
    ASSERT_TRUE(run(QStringLiteral("macos"), program, &lines));
    ASSERT_NO_FATAL_FAILURE(expectResized(QStringLiteral("macOS"), lines, &rest));
    EXPECT_TRUE(rest.isEmpty());
}

TEST_F(LooksmithHelpersRun, CSharpResizingAndBlendingComputeTheRules)
{
    const QString missing = codecheck::csharpRunToolsMissing();
    DL_REQUIRE_TOOL(missing.isEmpty(), missing.toStdString());
    const QString id = QStringLiteral("myStyle");
    std::shared_ptr<DLCode> code;
    ASSERT_NO_FATAL_FAILURE(generateCode(DLDocument::TargetIOSMonoTouch, id, &code));
    const QString file = code->resources().value(id + QStringLiteral(".cs")).toString();
    ASSERT_TRUE(file.contains(QStringLiteral("public static CGRect ResizingBehaviorApply("))) << file.toStdString();
    ASSERT_TRUE(file.contains(QStringLiteral("static UIColor BlendedColor("))) << file.toStdString();

    // The whole class, called from a program beside it.
    QString program = file;
    program += QStringLiteral("\nnamespace HelperRun\n{\n    using System;\n    using System.Globalization;\n"
                              "    using CoreGraphics;\n    using UIKit;\n    using Style = Check.%1;\n\n"
                              "    public static class Program\n    {\n"
                              "        static string N(nfloat v) { return ((double)v).ToString(\"R\", "
                              "CultureInfo.InvariantCulture); }\n"
                              "        static void Print(CGRect r) { Console.WriteLine(N(r.X) + \" \" + N(r.Y) + \" \" + "
                              "N(r.Width) + \" \" + N(r.Height)); }\n"
                              "        static void Print(UIColor c) { nfloat r, g, b, a; c.GetRGBA(out r, out g, out b, "
                              "out a); Console.WriteLine(N(r) + \" \" + N(g) + \" \" + N(b) + \" \" + N(a)); }\n"
                              "        public static int Main()\n        {\n")
                   .arg(id);
    for (const char* behavior : behaviors)
        program += QStringLiteral("            Console.WriteLine((int)Style.ResizingBehavior.%1);\n").arg(QLatin1String(behavior));
    for (const auto& c : rectangles)
        for (const char* behavior : behaviors)
            program += QStringLiteral("            Print(Style.ResizingBehaviorApply(Style.ResizingBehavior.%1, %2, %3));\n")
                           .arg(QLatin1String(behavior), rectLiteral(QStringLiteral("new CGRect"), c[0]),
                                rectLiteral(QStringLiteral("new CGRect"), c[1]));
    // The blending function is public: a canvas's own code calls it too.
    for (const Blend& b : blends)
        program += QStringLiteral("            Print(Style.BlendedColor(new UIColor((nfloat)%1, "
                                  "(nfloat)%2, (nfloat)%3, (nfloat)%4), (nfloat)%5, new UIColor((nfloat)%6, (nfloat)%7, "
                                  "(nfloat)%8, (nfloat)%9)));\n")
                       .arg(number(b.first[0]), number(b.first[1]), number(b.first[2]), number(b.first[3]),
                            number(b.fraction), number(b.second[0]), number(b.second[1]), number(b.second[2]),
                            number(b.second[3]));
    program += QStringLiteral("            return 0;\n        }\n    }\n}\n");

    QStringList lines, rest;
    const QString failure = codecheck::runCSharpProgram(QStringLiteral("helpers csharp"), program, &lines);
    ASSERT_TRUE(failure.isEmpty()) << failure.toStdString();
    ASSERT_NO_FATAL_FAILURE(expectResized(QStringLiteral("C#"), lines, &rest));
    expectBlended(QStringLiteral("C#"), rest);
}
