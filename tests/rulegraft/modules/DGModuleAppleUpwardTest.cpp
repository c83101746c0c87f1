// The iOS drawing (Objective-C and Swift) of a canvas counting upwards, as
// every module prints it: the method turns UIKit's context over about the
// canvas's height, so what comes into the turn from a UIKit caller (a frame
// parameter) is turned with it, and what goes out of it (a symbol's call)
// is turned back. A shadow's offset is Core Graphics' base space, which no
// turn of the context reaches: it is printed as on a downward canvas.
// Bound values are written clamped by their limit, on every Apple target.
#include "rulegraft/modules/AppleDrawingRun.h"
#include "codegen_check/CheckFixtures.h"
#include "app/AppTestSupport.h"
#include "rulegraft/DGConversionCache.h"
#include "rulegraft/conversion/DGModelConversion.h"
#include "rulegraft/core/DGConversion.h"
#include "support/TestSupport.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

namespace appledrawing {
namespace {

const quint64 kObjectiveC = 2, kSwift = 128;

class DGModuleAppleUpward : public DocumentTest {
protected:
    // The fixture's canvas (240 × 120, its origin at the corner), counting
    // upwards or downwards, printed by every module of the target.
    static QString printed(const char* fixture, bool upward, quint64 target, void (*change)(CheckDocument&) = nullptr)
    {
        CheckDocument d = checkDocument(newDocument(), appleDrawingFixture(fixture), !upward, true);
        if (change)
            change(d);
        DGRegisterModelConverters();
        DGTreeRef tree;
        {
            DGConversionCache::Scope scope;
            tree = DGNode::createWithChildren(u"StandaloneDrawingMethod", {{DGKey("canvas"), DGConvertToTree(d.canvas)}});
        }
        testsupport::LogCapture log;
        const DGResultPtr result = ModuleRun::everyModule(appleConfiguration(target)).generate(tree);
        EXPECT_TRUE(result && result->sources().size() == 1) << fixture << " " << target;
        if (!result || result->sources().empty())
            return {};
        return result->sources().front().string().value_or(QString());
    }
};

// A frame parameter comes in UIKit's coordinates (y down from the top), as
// a view's bounds do: inside the turn the canvas lays out by the same
// rectangle turned about its height, declared after the turn. A downward
// canvas lays out by the parameter itself.
TEST_F(DGModuleAppleUpward, AFrameParameterIsTurnedWithTheDrawing)
{
    const struct {
        quint64 target;
        const char* flip;
        const char* declaration;
        const char* laidOut;
    } rows[] = {
        {kObjectiveC, "CGContextScaleCTM(context, 1, -1);",
         "CGRect pieFrameTurned = CGRectMake(pieFrame.origin.x, 120 - CGRectGetMaxY(pieFrame), pieFrame.size.width, pieFrame.size.height);",
         "CGRectGetMaxY(pieFrameTurned)"},
        {kSwift, "context.scaleBy(x: 1, y: -1)",
         "let pieFrameTurned = CGRect(x: pieFrame.minX, y: 120 - pieFrame.maxY, width: pieFrame.width, height: pieFrame.height)",
         "pieFrameTurned.maxY"},
    };
    for (const auto& row : rows) {
        const QString upward = printed("everyShape", true, row.target);
        const QString simplified = upward.simplified();
        const qsizetype flip = simplified.indexOf(QString::fromLatin1(row.flip));
        const qsizetype declared = simplified.indexOf(QString::fromLatin1(row.declaration));
        EXPECT_GE(flip, 0) << row.target << ":\n" << upward.toStdString();
        EXPECT_GT(declared, flip) << row.target << ":\n" << upward.toStdString();
        EXPECT_TRUE(upward.contains(QString::fromLatin1(row.laidOut))) << row.target << ":\n" << upward.toStdString();
        // Only the turned frame lays out: the parameter is read only to turn it.
        EXPECT_EQ(upward.count(QStringLiteral("pieFrame")) - upward.count(QStringLiteral("pieFrameTurned")), 5)
            << row.target << ":\n" << upward.toStdString();
        const QString downward = printed("everyShape", false, row.target);
        EXPECT_FALSE(downward.contains(QStringLiteral("Turned"))) << row.target << ":\n" << downward.toStdString();
    }
    // The value a Swift caller leaves out is where the frame stands, in
    // UIKit's coordinates too: 40 above the bottom, 70 high, is 10 below the top.
    const QString swift = printed("everyShape", true, kSwift);
    EXPECT_TRUE(swift.contains(QStringLiteral("func drawCanvas1(pieFrame: CGRect = CGRect(x: 0, y: 10, width: 120, height: 70))")))
        << swift.toStdString();
}

// A downward canvas lays a graphic that follows a frame out by the frame
// parameter itself, as Android's Java does, when the frame stands at its
// default corner as the editor leaves it. A frame moved within itself (the
// fixture's plain setters leave it so on a downward canvas) lays out
// nothing in code: the pie is then placed by fixed numbers on every target.
TEST_F(DGModuleAppleUpward, ADownwardCanvasLaysOutByTheFrameParameter)
{
    const struct {
        quint64 target;
        const char* laidOut;
    } rows[] = {
        {kObjectiveC, "CGRect pieRect = CGRectMake( pieFrame.origin.x + 10, pieFrame.origin.y + 10, 30, 30);"},
        {kSwift, "let pieRect = CGRect( x: pieFrame.minX + 10, y: pieFrame.minY + 10, width: 30, height: 30)"},
        {256, "pieRect.set(pieFrame.left + 10f, pieFrame.top + 10f, pieFrame.left + 40f, pieFrame.top + 40f);"},
    };
    for (const auto& row : rows) {
        const QString made = printed("everyShape", false, row.target, layOutAsMadeOnDownwardCanvas);
        EXPECT_TRUE(made.simplified().contains(QString::fromLatin1(row.laidOut))) << row.target << ":\n" << made.toStdString();
        EXPECT_FALSE(made.contains(QStringLiteral("Turned"))) << row.target << ":\n" << made.toStdString();
        const QString moved = printed("everyShape", false, row.target);
        EXPECT_FALSE(moved.simplified().contains(QStringLiteral("pieFrame.origin")) || moved.contains(QStringLiteral("pieFrame.m")) ||
                     moved.contains(QStringLiteral("pieFrame.left")))
            << row.target << ":\n" << moved.toStdString();
    }
}

// A symbol drawn by an upward canvas is called in the turned context, and
// every drawing method (one that turns itself among them) draws in UIKit's
// coordinates: the context is turned back about the symbol's height, after
// the move to its corner, before the call. A downward canvas calls as is.
TEST_F(DGModuleAppleUpward, ASymbolInTheTurnIsCalledTurnedBack)
{
    const struct {
        quint64 target;
        const char* turnBack;
        const char* call;
    } rows[] = {
        {kObjectiveC,
         "CGContextTranslateCTM(context, framedRect.origin.x, framedRect.origin.y); CGContextTranslateCTM(context, 0, "
         "framedRect.size.height); CGContextScaleCTM(context, 1, -1); [Looksmith drawFramedButtonWithBounds: ",
         "[Looksmith drawFramedButtonWithBounds: CGRectMake(0, 0, framedRect.size.width, framedRect.size.height)"},
        {kSwift,
         "context.translateBy(x: framedRect.minX, y: framedRect.minY) context.translateBy(x: 0, y: framedRect.height) "
         "context.scaleBy(x: 1, y: -1) Looksmith.drawFramedButton(bounds: ",
         "Looksmith.drawFramedButton(bounds: CGRect(x: 0, y: 0, width: framedRect.width, height: framedRect.height)"},
    };
    for (const auto& row : rows) {
        const QString upward = printed("runSymbols", true, row.target);
        EXPECT_TRUE(upward.simplified().contains(QString::fromLatin1(row.turnBack))) << row.target << ":\n" << upward.toStdString();
        EXPECT_TRUE(upward.contains(QString::fromLatin1(row.call))) << row.target << ":\n" << upward.toStdString();
        // Both symbols are turned back, each once.
        EXPECT_EQ(upward.count(row.target == kSwift ? QStringLiteral("scaleBy(x: 1, y: -1)") : QStringLiteral("CGContextScaleCTM(context, 1, -1)")), 3)
            << row.target << ":\n" << upward.toStdString();
        const QString downward = printed("runSymbols", false, row.target);
        EXPECT_FALSE(downward.contains(QStringLiteral("-1)"))) << row.target << ":\n" << downward.toStdString();
    }
}

// Core Graphics sets a shadow's offset in base space, which the turn of the
// context does not reach: in an upward canvas the shadows are set with the
// offsets a downward canvas sets.
TEST_F(DGModuleAppleUpward, AShadowInTheTurnKeepsItsOffset)
{
    static const QRegularExpression shadowLine(QStringLiteral("^.*(?:CGSizeMake|CGSize\\(width:|shadowOffset|setShadow).*$"),
                                               QRegularExpression::MultilineOption);
    for (quint64 target : {kObjectiveC, kSwift}) {
        const auto shadowLines = [&](bool upward) {
            QStringList lines;
            for (auto it = shadowLine.globalMatch(printed("shadows", upward, target)); it.hasNext();)
                lines << it.next().captured(0).trimmed();
            return lines;
        };
        const QStringList upward = shadowLines(true);
        EXPECT_FALSE(upward.isEmpty()) << target;
        EXPECT_EQ(upward, shadowLines(false)) << target << ":\n" << upward.join(u'\n').toStdString();
    }
}

// A height bound beyond its limit is drawn clamped: Objective-C and Swift
// write the expression as the limit keeps it, folded to the kept number
// where it is constant (-5 is drawn 1 high, 1 / 0 as the limit's minimum).
TEST_F(DGModuleAppleUpward, ABoundValueIsWrittenAsItsLimitKeepsIt)
{
    for (bool upward : {true, false})
        for (quint64 target : {kObjectiveC, kSwift}) {
            const QString text = printed("clampedHeights", upward, target);
            SCOPED_TRACE(target);
            SCOPED_TRACE(upward);
            const QString simplified = text.simplified();
            EXPECT_FALSE(simplified.contains(QStringLiteral("-5"))) << text.toStdString();
            EXPECT_TRUE(simplified.contains(target == kSwift ? QStringLiteral("height: 21)") : QStringLiteral(", 21)"))) << text.toStdString();
            EXPECT_TRUE(simplified.contains(target == kSwift ? QStringLiteral("height: 1)") : QStringLiteral(", 1)"))) << text.toStdString();
        }
}

// While pruning: what follows a frame parameter follows its turned name,
// the parameter's value is where it stands counted from the top, the canvas
// is marked with its frames; a symbol's canvas is marked TurnedBack{}, its
// origin's y negated where it counted upwards (once, whichever rule meets
// it first). A local frame, another parameter and a downward canvas stay.
TEST(DGModuleAppleUpwardPruning, FramesAndSymbolsOfTheTurn)
{
    const ModuleRun run = ModuleRun::withModules({QStringLiteral("DGModule_Methods_Flipping_UIKit")}, {}, appleConfiguration(kObjectiveC));
    const QString canvas = QStringLiteral(
        "Canvas{isDownwards: %1, image: ImageOptions{size: Size{width: 100, height: 40}}, arguments: [CanvasParameter{identifier: "
        "\"pieFrame\", type: Type{identifier: 10}, value: Rectangle{x: 5, y: 10, width: 50, height: 20}}, CanvasParameter{identifier: "
        "\"tint\", type: Type{identifier: 2}, value: \"c\"}], graphics: [Shape{autoresizing: Autoresizing{identifier: %2}}, "
        "Shape{autoresizing: Autoresizing{identifier: \"localFrame\"}}, Symbol{canvas: ReferencedCanvas{identifier: \"up\", "
        "isDownwards: %3, origin: Point{x: 5, y: %4}}}, Group{transform: IdentityTransform{}, graphics: [Symbol{canvas: "
        "ReferencedCanvas{identifier: \"down\", isDownwards: %5, origin: Point{x: 0, y: 0}}}]}]}");
    const DGTreeRef pruned = run.prune(ruleTree(canvas.arg("NO", "\"pieFrame\"", "NO", "7", "YES")));
    // 40 - (10 + 20) = 10: the value's y reads the same here.
    const DGTreeRef expected = ruleTree(canvas.arg("UpwardTurned{frames: [\"pieFrame\"]}", "\"pieFrameTurned\"", "TurnedBack{}",
                                                   "StaticMath{expression: UnaryMinus{value: 7}}", "TurnedBack{}"));
    EXPECT_TRUE(DGTree::equal(pruned.get(), expected.get())) << appleDrawingText(pruned.get());
    // At the bottom (y 0), 20 high: 20 below the top.
    const auto atBottom = [](QString text) { return text.replace(QStringLiteral("y: 10, width: 50"), QStringLiteral("y: 0, width: 50")); };
    const DGTreeRef moved = run.prune(ruleTree(atBottom(canvas.arg("NO", "\"pieFrame\"", "NO", "7", "YES"))));
    const DGTreeRef movedExpected = ruleTree(canvas.arg("UpwardTurned{frames: [\"pieFrame\"]}", "\"pieFrameTurned\"", "TurnedBack{}",
                                                        "StaticMath{expression: UnaryMinus{value: 7}}", "TurnedBack{}")
                                                 .replace(QStringLiteral("y: 10, width: 50"), QStringLiteral("y: 20, width: 50")));
    EXPECT_TRUE(DGTree::equal(moved.get(), movedExpected.get())) << appleDrawingText(moved.get());
    const DGTreeRef downward = ruleTree(canvas.arg("YES", "\"pieFrame\"", "YES", "7", "YES"));
    EXPECT_TRUE(DGTree::equal(run.prune(downward.get()).get(), downward.get())) << appleDrawingText(run.prune(downward.get()).get());
}

// A bound value that is no constant is written as the limit's clamp of it,
// in each language's own forms; without a limit, as it stands.
TEST(DGModuleAppleLibraryClamp, AnExpressionIsWrittenClamped)
{
    const QString clamp = QStringLiteral(
        "Branch{condition: And{left: More{left: %1, right: 1}, right: Less{left: %1, right: Infinity{}}}, true: %1, false: 1}");
    const struct {
        quint64 target;
        const char* written;
    } rows[] = {
        {kObjectiveC, "h > 1 && h < INFINITY ? h : 1"},
        {kSwift, "h > 1 && h < CGFloat.infinity ? h : 1"},
        {1, "h > 1 && h < INFINITY ? h : 1"},
    };
    for (const auto& row : rows) {
        const ModuleRun run = ModuleRun::everyModule(appleConfiguration(row.target));
        const QString written = run.print(run.prune(ruleTree(
            QStringLiteral("StaticMath{expression: Provider{expression: \"h\", limitedExpression: %1}}").arg(clamp.arg(QStringLiteral("\"h\""))))));
        EXPECT_EQ(written.trimmed().toStdString(), row.written) << row.target;
        EXPECT_EQ(run.print(run.prune(ruleTree(QStringLiteral("StaticMath{expression: Provider{expression: \"h\"}}")))).trimmed().toStdString(), "h")
            << row.target;
    }
}

} // namespace
} // namespace appledrawing
