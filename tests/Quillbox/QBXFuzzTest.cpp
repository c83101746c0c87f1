// Damaged programs: a corpus of well-formed programs and fixed-seed
// mutations of them run to the end without crashing, without reading outside
// their bytes (AddressSanitizer watches the suite) and without leaving the
// caller's context changed.

#include "QBXTestSupport.h"

#include "Quillbox/QBX/QBXWalkers.h"

#include "platform/ArchivedObjects.h"
#include "platform/Gradient.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QRandomGenerator>

#include <set>
#include <vector>

using namespace qbxtest;

namespace {

// Filled by corpus() and read by the coverage check in CorpusRunsCleanly. Other tests build the
// corpus too, which does no harm since a set ignores repeated codes.
std::set<unsigned> usedCodes;

// Each program gives an instruction the operands it expects and usually stores a left-over result
// in a slot, so that it runs through without a complaint. The order matters at one point: the
// program with the version and the four parameters has to stay first, because the walker test
// reads its names from front().
std::vector<QByteArray> corpus()
{
    std::vector<QByteArray> programs;
    // The halt is appended before the codes are collected, so the halt instruction counts as
    // covered as well.
    auto add = [&](Program& p) {
        programs.push_back(p.halt().bytes());
        for (unsigned code : p.codes())
            usedCodes.insert(code);
    };
    {
        Program p;
        p.num(0).string(QStringLiteral("Drawlume 1")).string(QStringLiteral("Canvas")).op(QBXInstructionVersion);
        // A parameter takes a title, then the key under which a caller passes its value, then its
        // slot, and after these the operands of its kind. The keys "width" and "fill" return in
        // the argument values of MutatedProgramsFinish.
        p.string(QStringLiteral("Width")).string(QStringLiteral("width")).id(QBXInstructionIdentifier, 0)
            .num(0).num(100).num(50).op(QBXInstructionParameterNumber);
        p.string(QStringLiteral("Frame")).string(QStringLiteral("frame")).id(QBXInstructionIdentifier, 1)
            .rect(0, 0, 1, 1).rect(0, 0, 500, 500).rect(0, 0, 100, 100).op(QBXInstructionParameterFrame);
        p.string(QStringLiteral("On")).string(QStringLiteral("on")).id(QBXInstructionIdentifier, 2)
            .op(QBXInstructionYes).op(QBXInstructionParameterBool);
        p.string(QStringLiteral("Fill")).string(QStringLiteral("fill")).id(QBXInstructionIdentifier, 3)
            .color(1, 0, 0, 1).op(QBXInstructionParameterColor);
        // The body halves the width, insets the frame and turns its middle into text. At least one
        // character plus "px" gives a length of 3 or more, which is more than 2, so the condition
        // is yes and the jump is not taken.
        p.op(QBXInstructionBegin).id(QBXInstructionId, 0).num(2).op(QBXInstructionDiv).id(QBXInstructionSet, 4)
            .id(QBXInstructionId, 1).id(QBXInstructionId, 4).num(3).op(QBXInstructionRectInset).op(QBXInstructionRectGetMidX)
            .op(QBXInstructionMakeStringFromNum).string(QStringLiteral("px")).op(QBXInstructionConcat)
            .op(QBXInstructionStringAccessLength).num(2).op(QBXInstructionMore).jump(QBXInstructionJumpIfNo, 2).num(1)
            .id(QBXInstructionSet, 5).op(QBXInstructionEnd);
        add(p);
    }
    {
        Program p;
        // The long chain ends in a known value whatever the functions in its middle return: Max
        // with 3 gives at least 3, Min with 1 then gives 1, and 1 <= 1 is yes. Or joins it with
        // the no left by negating the equality of two equal points.
        p.op(QBXInstructionMakeTransformIdentity).num(2).num(3).op(QBXInstructionTransformScale).num(1)
            .op(QBXInstructionTransformRotate).num(4).num(5).op(QBXInstructionTransformTranslate).id(QBXInstructionSet, 0)
            .point(1, 2).point(1, 2).op(QBXInstructionEqualPoints).op(QBXInstructionNot)
            .size(1, 2).op(QBXInstructionSizeAccessHeight).num(7).op(QBXInstructionMod).op(QBXInstructionFloor)
            .num(-1.25).op(QBXInstructionFrac).op(QBXInstructionAtan2).num(0.5).op(QBXInstructionPow)
            .op(QBXInstructionSqrt).op(QBXInstructionLog).op(QBXInstructionAbs).num(3).op(QBXInstructionMax)
            .num(1).op(QBXInstructionMin).op(QBXInstructionRound).num(1).op(QBXInstructionLessOrEq)
            .op(QBXInstructionOr).jump(QBXInstructionJumpIfNo, 0);
        p.byteOp(QBXInstructionEnumBlendMode, 3).id(QBXInstructionSet, 1).byteOp(QBXInstructionEnumCorners, 5)
            .id(QBXInstructionSet, 2);
        // The same slot is loaded twice, so both operands of the identity test are one object. The
        // jump of distance 0 uses up the condition and goes on with the next instruction either
        // way.
        p.string(QStringLiteral("a")).id(QBXInstructionSet, 3).id(QBXInstructionId, 3).id(QBXInstructionId, 3)
            .op(QBXInstructionIdenticalObjects).jump(QBXInstructionJumpIfNo, 0);
        p.stringOp(QBXInstructionComment, QStringLiteral("comment")).stringOp(QBXInstructionWarning, QStringLiteral("warning"));
        add(p);
    }
    {
        // Paint: colours and their derivations, gradients, shadows, images.
        Program p;
        // Each derivation takes the colour on the stack and a number and leaves a new colour, so
        // the chain needs no slots until its end. The blend takes a fraction and a second colour.
        p.string(QStringLiteral("c")).op(QBXInstructionColorWithName).num(0.3).op(QBXInstructionColorWithHighlight)
            .num(0.2).op(QBXInstructionColorWithShadow).num(0.9).op(QBXInstructionColorWithAlpha).num(0.5)
            .op(QBXInstructionColorWithSaturation).num(1.25).op(QBXInstructionColorWithHue).num(0.7)
            .op(QBXInstructionColorWithBrightness).num(0.5).color(0, 0, 1, 1).op(QBXInstructionColorBlend)
            .id(QBXInstructionSet, 0);
        p.id(QBXInstructionId, 0).op(QBXInstructionColorAccessAlpha).id(QBXInstructionSet, 1);
        p.string(QStringLiteral("img")).op(QBXInstructionMakeImage).op(QBXInstructionMakePatternColor)
            .id(QBXInstructionSet, 2);
        // The colours come first, then as many locations, and the count of 2 tells the instruction
        // how many of each to take.
        p.id(QBXInstructionId, 0).color(0, 1, 0, 0.5).num(0).num(1).count(QBXInstructionMakeGradient, 2)
            .id(QBXInstructionSet, 3);
        // The clip leaves its path on the stack, as the path drawing instructions do, so it is
        // stored in a slot to clear it away. The save made here lasts over the three gradients and
        // is undone after the angle gradient.
        p.op(QBXInstructionContextSave).rect(2, 2, 20, 10).op(QBXInstructionMakePathRect)
            .op(QBXInstructionContextClipEvenOdd).id(QBXInstructionSet, 4);
        p.id(QBXInstructionId, 3).num(2).num(2).num(22).num(12).op(QBXInstructionGradientDrawTwoPoint);
        p.string(QStringLiteral("g")).op(QBXInstructionGradientWithName).num(5).num(5).num(0).num(10).num(8).num(9)
            .op(QBXInstructionGradientDrawRadial);
        p.id(QBXInstructionId, 3).num(30).op(QBXInstructionGradientDrawAngle).op(QBXInstructionContextRestore);
        p.id(QBXInstructionId, 0).num(1).num(-2).num(3).op(QBXInstructionMakeShadow).id(QBXInstructionSet, 5);
        p.string(QStringLiteral("s")).op(QBXInstructionShadowWithName).op(QBXInstructionShadowAccessColor)
            .id(QBXInstructionSet, 6);
        // All three results go to slot 7. Nobody reads them; storing just takes them off the
        // stack.
        for (unsigned access : {QBXInstructionShadowAccessOffsetX, QBXInstructionShadowAccessOffsetY,
                                QBXInstructionShadowAccessBlurRadius})
            p.id(QBXInstructionId, 5).op(access).id(QBXInstructionSet, 7);
        // The shadow is set and unset within one save and restore, with both ways of drawing an
        // image in between, so the images are drawn while the shadow is active.
        p.op(QBXInstructionContextSave).id(QBXInstructionId, 5).op(QBXInstructionContextSetShadow);
        p.string(QStringLiteral("img")).op(QBXInstructionImageWithName).id(QBXInstructionSet, 8)
            .id(QBXInstructionId, 8).op(QBXInstructionImageAccessSize).id(QBXInstructionSet, 9)
            .id(QBXInstructionId, 8).num(1.5).num(2.5).num(4).num(4).op(QBXInstructionImageDrawSingle)
            .id(QBXInstructionId, 8).num(0).num(0).num(4).num(4).op(QBXInstructionImageDrawTiled)
            .op(QBXInstructionContextUnsetShadow).op(QBXInstructionContextRestore);
        add(p);
    }
    {
        // Drawing: text, paths, the graphics state, nested symbols.
        Program p;
        p.string(QStringLiteral("Helvetica")).num(12).op(QBXInstructionMakeFont).id(QBXInstructionSet, 0);
        // Drawing text leaves nothing on the stack, while measuring it in the next statement
        // leaves a rectangle that has to be stored.
        p.string(QStringLiteral("Text")).rect(0, 0, 30, 12).id(QBXInstructionId, 0)
            .byteOp(QBXInstructionEnumHorizontalTextAlignment, 2).color(0, 0, 0, 1).op(QBXInstructionStringDraw);
        p.string(QStringLiteral("Text")).size(30, 12).id(QBXInstructionId, 0)
            .byteOp(QBXInstructionEnumHorizontalTextAlignment, 0).op(QBXInstructionStringBoundingRect)
            .id(QBXInstructionSet, 1);
        p.rect(1, 1, 10, 8).num(3).op(QBXInstructionMakePathRoundedRect).id(QBXInstructionSet, 2);
        p.rect(1, 1, 10, 8).byteOp(QBXInstructionEnumCorners, 5).num(3).op(QBXInstructionMakePathRoundedRectCorners)
            .op(QBXInstructionMakeTransformIdentity).num(1).op(QBXInstructionTransformRotate)
            .op(QBXInstructionMakePathByTransformingPath).op(QBXInstructionPathGetBoundingBox).id(QBXInstructionSet, 3);
        p.rect(0, 0, 20, 10).num(0).num(270).op(QBXInstructionYes).op(QBXInstructionNo).op(QBXInstructionMakePathArc)
            .op(QBXInstructionPathGetPathBoundingBox).id(QBXInstructionSet, 3);
        p.rect(2, 2, 6, 6).op(QBXInstructionMakePathOval).color(1, 0, 0, 1).op(QBXInstructionPathDrawFillEvenOdd)
            .id(QBXInstructionSet, 4);
        // The layer opened here is closed further down, after a path has been stroked in it, and
        // the end of the layer must come before the restore. The scale takes the context's own
        // scale ratio as its first factor and 1 as its second.
        p.op(QBXInstructionContextSave).rect(0, 0, 16, 16).op(QBXInstructionContextBeginTransparencyLayerWithRect)
            .num(4).op(QBXInstructionContextSetMiterLimit).num(1).num(1).op(QBXInstructionContextSetPatternPhase)
            .num(0.1).op(QBXInstructionContextRotate).num(1).num(0).num(0).num(1).num(1).num(1)
            .op(QBXInstructionMakeTransform).op(QBXInstructionContextConcatTransform).rect(0, 0, 15, 15)
            .op(QBXInstructionContextClipRect).byteOp(QBXInstructionEnumBlendMode, 3)
            .op(QBXInstructionContextSetBlendMode).op(QBXInstructionContextAccessScaleRatio).num(1)
            .op(QBXInstructionContextScale);
        p.op(QBXInstructionMakePath).num(1).num(1).op(QBXInstructionPathMoveTo).num(2).num(8).num(6).num(8).num(7)
            .num(1).op(QBXInstructionPathAddCurveTo).op(QBXInstructionPathClose).color(0, 0, 1, 1)
            .op(QBXInstructionPathDrawStroke).id(QBXInstructionSet, 5);
        p.op(QBXInstructionContextEndTransparencyLayer).op(QBXInstructionContextRestore);
        // The second layer has no rectangle. Its clip and its fill share one path, because the
        // clip leaves the path on the stack and the fill then needs only a colour on top of it.
        p.op(QBXInstructionContextSave).op(QBXInstructionContextBeginTransparencyLayer).num(0.5)
            .op(QBXInstructionContextSetAlpha).num(2).op(QBXInstructionContextSetLineWidth).num(0).num(2).num(1)
            .op(QBXInstructionContextSetLineDash).num(1).num(1).op(QBXInstructionContextTranslate)
            .op(QBXInstructionMakePath).num(0).num(0).op(QBXInstructionPathMoveTo).num(5).num(5)
            .op(QBXInstructionPathAddLineTo).op(QBXInstructionContextClip).color(0, 1, 0, 1).op(QBXInstructionPathDrawFill)
            .id(QBXInstructionSet, 6).point(1, 2).op(QBXInstructionPointAccessY).id(QBXInstructionSet, 7)
            .op(QBXInstructionContextEndTransparencyLayer).op(QBXInstructionContextRestore);
        // Two name and value pairs come first, then a flag, a number and the symbol's name. The
        // count of 2 refers to the pairs, not to the single operands.
        p.string(QStringLiteral("a")).num(1).string(QStringLiteral("b")).color(1, 1, 0, 1).op(QBXInstructionNo)
            .num(1).string(QStringLiteral("sym")).count(QBXInstructionSymbolDraw, 2);
        add(p);
    }
    {
        // Every value instruction once, and the remaining parameter kinds.
        Program p;
        p.op(QBXInstructionBegin);
        // The loop relies on the codes from EqualNums to Pow being consecutive and taking nothing
        // but numbers. An instruction of arity 2 gets 0.5 and 1.5. A code placed in this range
        // that wants another type would stop the program.
        for (unsigned code = QBXInstructionEqualNums; code <= QBXInstructionPow; ++code) {
            const int arity = QBXInstructionName(code).arity;
            for (int i = 0; i < arity; ++i)
                p.num(0.5 + i);
            p.op(code).id(QBXInstructionSet, 9);
        }
        // No pushes the constant and does not negate; that would be Not. For Less, 1 < 2 is yes,
        // equals yes, and joined by And with the constant no gives no.
        for (unsigned code : {QBXInstructionLess, QBXInstructionLessOrEq, QBXInstructionMore, QBXInstructionMoreOrEq})
            p.num(1).num(2).op(code).op(QBXInstructionYes).op(QBXInstructionEqualBools).op(QBXInstructionNo)
                .op(QBXInstructionAnd).id(QBXInstructionSet, 9);
        p.num(1e6).num(0.123456789).op(QBXInstructionAdd).id(QBXInstructionSet, 9);
        p.string(QStringLiteral("x")).string(QStringLiteral("y")).op(QBXInstructionEqualStrings).id(QBXInstructionSet, 9);
        // This range has to be consecutive as well, with a rectangle as the only operand. The
        // width of -3 takes the edge and middle accessors through a negative extent.
        for (unsigned code = QBXInstructionRectAccessWidth; code <= QBXInstructionRectGetMaxY; ++code)
            p.rect(1, 2, -3, 4).op(code).id(QBXInstructionSet, 9);
        // The first rectangle moves to (1, 1, 4, 4), which overlaps (0, 0, 2, 2) in the unit
        // square between (1, 1) and (2, 2).
        p.rect(0, 0, 4, 4).num(1).num(1).op(QBXInstructionRectOffset).rect(0, 0, 2, 2)
            .op(QBXInstructionRectIntersectsRect).id(QBXInstructionSet, 9);
        p.rect(0, 0, 4, 4).rect(0, 0, 4, 4).op(QBXInstructionEqualRects).id(QBXInstructionSet, 9);
        p.size(1, 2).size(1, 2).op(QBXInstructionEqualSizes).id(QBXInstructionSet, 9);
        p.point(1, 2).op(QBXInstructionPointAccessX).id(QBXInstructionSet, 9);
        p.size(1, 2).op(QBXInstructionSizeAccessWidth).id(QBXInstructionSet, 9);
        p.byteOp(QBXInstructionEnumLineJoin, 2).op(QBXInstructionContextSetLineJoin)
            .byteOp(QBXInstructionEnumLineCap, 2).op(QBXInstructionContextSetLineCap);
        p.op(QBXInstructionMakeTransformIdentity).num(1).num(2).op(QBXInstructionTransformTranslate)
            .id(QBXInstructionSet, 9);
        p.jump(QBXInstructionJump, 0).op(QBXInstructionEnd);
        // Writes the part that the parameter kinds have in common and leaves the operands of the
        // kind to the callback, which must run between the slot and the parameter instruction. The
        // slots begin at 10, above slot 9 that the body writes to.
        const auto declare = [&](unsigned code, quint32 slot, const std::function<void(Program&)>& operands) {
            p.string(QStringLiteral("P")).string(QStringLiteral("p%1").arg(slot)).id(QBXInstructionIdentifier, slot);
            operands(p);
            p.op(code);
        };
        declare(QBXInstructionParameterAngle, 10, [](Program& q) { q.num(0).num(360).num(90); });
        declare(QBXInstructionParameterString, 11, [](Program& q) { q.string(QStringLiteral("s")); });
        declare(QBXInstructionParameterRect, 12, [](Program& q) { q.rect(0, 0, 0, 0).rect(9, 9, 9, 9).rect(1, 1, 1, 1); });
        declare(QBXInstructionParameterPoint, 13, [](Program& q) { q.point(0, 0).point(9, 9).point(1, 1); });
        declare(QBXInstructionParameterSize, 14, [](Program& q) { q.size(0, 0).size(9, 9).size(1, 1); });
        declare(QBXInstructionParameterGradient, 15,
                [](Program& q) { q.string(QStringLiteral("g")).op(QBXInstructionGradientWithName); });
        declare(QBXInstructionParameterShadow, 16,
                [](Program& q) { q.string(QStringLiteral("s")).op(QBXInstructionShadowWithName); });
        declare(QBXInstructionParameterImage, 17,
                [](Program& q) { q.string(QStringLiteral("img")).op(QBXInstructionMakeImage); });
        add(p);
    }
    return programs;
}

// Makes one to four edits on a copy. All choices come from the passed generator, so a seed fixes
// the whole series; adding a draw or changing a bound changes each mutation that follows.
QByteArray mutate(const QByteArray& program, const std::vector<QByteArray>& all, QRandomGenerator& random)
{
    QByteArray b = program;
    const int edits = 1 + int(random.bounded(4));
    for (int e = 0; e < edits; ++e) {
        // The position is drawn again for every edit because the length may have changed. An
        // emptied program gets position 0, and the cases that overwrite a byte then do nothing.
        const qsizetype at = b.isEmpty() ? 0 : qsizetype(random.bounded(quint32(b.size())));
        switch (random.bounded(7)) {
        case 0:  // flip a bit
            if (!b.isEmpty())
                b[at] = char(b[at] ^ char(1 << random.bounded(8)));
            break;
        case 1:  // a random byte
            if (!b.isEmpty())
                b[at] = char(random.bounded(256));
            break;
        case 2:  // an interesting byte: a code, a big count, a sign
        {
            // The array is no string literal, so its size is exactly the nine listed bytes and
            // each of them can be drawn.
            static const char interesting[] = {'\x00', '\x03', '\x07', '\x08', '\x0D', '\x87', '\x7F', '\x80', '\xFF'};
            if (!b.isEmpty())
                b[at] = interesting[random.bounded(quint32(sizeof interesting))];
            break;
        }
        case 3:  // delete a run
            // The length is 0 to 7. QByteArray stops at its end if fewer bytes are left, and a
            // length of 0 leaves the program as it is.
            b.remove(at, qsizetype(random.bounded(8)));
            break;
        case 4:  // insert random bytes
        {
            QByteArray insert;
            for (quint32 i = random.bounded(6); i > 0; --i)
                insert.append(char(random.bounded(256)));
            b.insert(at, insert);
            break;
        }
        case 5:  // splice a piece of another program
        {
            const QByteArray& other = all[random.bounded(quint32(all.size()))];
            // Drawing a start needs a program with at least one byte, which the halt at the end of
            // each corpus program provides. The piece has up to 23 bytes and is cut short at the
            // end of its source, so it may begin or stop inside an instruction.
            const qsizetype from = qsizetype(random.bounded(quint32(other.size())));
            b.insert(at, other.mid(from, qsizetype(random.bounded(24))));
            break;
        }
        default:  // truncate
            // The position is below the length, so at least one byte goes unless the program is
            // already empty. Position 0 empties it, and later edits can still insert into it.
            b.truncate(at);
            break;
        }
    }
    return b;
}

// The keys "c", "g", "img" and "s" are the names by which the corpus asks for its resources. They
// have to change together, or the unmodified programs would ask for something the host does not
// hold.
void setUpHost(FakeHost& host)
{
    host.colors[QStringLiteral("c")] = std::make_shared<const platform::Color>(platform::Color::redColor());
    host.gradients[QStringLiteral("g")] = std::make_shared<const platform::Gradient>(
        platform::Color::redColor(), platform::Color::blueColor());
    platform::Bitmap image(3, 2);
    image.fill(0xFF808080);
    host.images[QStringLiteral("img")] = image;
    host.densities[QStringLiteral("img")] = 2;
    host.shadows[QStringLiteral("s")] = platform::Value(platform::ValueDictionary{
        {platform::Value(QStringLiteral("offset")), platform::Value(platform::Size{1, 2})},
        {platform::Value(QStringLiteral("blurRadius")), platform::Value(3.0)},
        {platform::Value(QStringLiteral("color")),
         platform::Value(std::make_shared<platform::ColorObject>(platform::Color::blackColor()))}});
    host.symbolResult = 1;
}

} // namespace

TEST(QBXFuzz, CorpusRunsCleanly)
{
    testsupport::LogCapture log;
    FakeHost host;
    setUpHost(host);
    // Besides returning the programs, this call fills usedCodes, so it has to come before the
    // coverage loop below.
    for (const QByteArray& program : corpus()) {
        // Every program gets its own context, so no state left by one can influence the next.
        auto context = scratchContext();
        QBXMachine m(program, arguments(*context, nullptr, &host));
        m.run();
        EXPECT_FALSE(m.stoppedOnFailure()) << log.lines.join('\n').toStdString();
    }
    // A complaint that does not stop the machine is caught here, since the check inside the loop
    // sees only programs that failed.
    EXPECT_TRUE(log.lines.isEmpty()) << log.lines.join('\n').toStdString();
    // Every instruction is in the corpus, so the mutations reach every one.
    for (unsigned code = 0; code < 256; ++code) {
        if (QBXIsInstruction(code)) {
            EXPECT_TRUE(usedCodes.count(code)) << QBXInstructionName(code).name.toStdString();
        }
    }
}

TEST(QBXFuzz, MutatedProgramsFinish)
{
    testsupport::LogCapture log;  // keeps the expected complaints out of the test output
    const std::vector<QByteArray> programs = corpus();
    // The fixed seed makes each run produce the same mutations, so the index printed on a failure
    // is enough to find the program again.
    QRandomGenerator random(0x51B);
    FakeHost host;
    setUpHost(host);
    // The arguments are odd on purpose: a huge width for a parameter declared with small numbers,
    // a number where a colour is declared, and a key that is no string with an empty value.
    const platform::ValueDictionary values{{platform::Value(QStringLiteral("width")), platform::Value(1e300)},
                                           {platform::Value(QStringLiteral("fill")), platform::Value(3)},
                                           {platform::Value(7), platform::Value()}};
    auto context = scratchContext(16, 16);
    // One context serves all runs. The state saved here gives a surplus restore in a damaged
    // program something to take away, and the depth would then be smaller than the one recorded
    // next.
    context->saveGState();
    const int depth = context->gStateDepth();
    int stopped = 0;
    for (int i = 0; i < 4000; ++i) {
        // The programs are taken in turn, so each of the five is the starting point of 800
        // mutations.
        const QByteArray program = mutate(programs[size_t(i) % programs.size()], programs, random);
        QBXMachine m(program, arguments(*context, &values, &host));
        m.run();
        ASSERT_TRUE(m.isFinished());
        stopped += m.stoppedOnFailure();
        // Checked after each run and not once at the end, so that a missing restore in one program
        // cannot be balanced by a surplus one in another, and the message names the mutation.
        ASSERT_EQ(context->gStateDepth(), depth) << "mutation " << i;
    }
    // The mutations do reach the checks (most damaged programs fail one).
    EXPECT_GT(stopped, 1000);
    // Pure noise too.
    for (int i = 0; i < 500; ++i) {
        // The length is 0 to 199, so an empty program can occur too. The bytes continue the
        // generator used above, which means that changing the number of mutations also changes the
        // noise.
        QByteArray noise;
        for (quint32 n = random.bounded(200); n > 0; --n)
            noise.append(char(random.bounded(256)));
        QBXMachine m(noise, arguments(*context, &values, &host));
        m.run();
        ASSERT_TRUE(m.isFinished());
    }
}

// The walkers read the same corpus and its mutations: the parameter block of
// the first program, and nothing outside any program's bytes (the suite runs
// under AddressSanitizer).
TEST(QBXFuzz, WalkersReadDamagedPrograms)
{
    testsupport::LogCapture log;
    const std::vector<QByteArray> programs = corpus();
    // The four parameters are those of the first program: width, frame, on and fill, in the order
    // of their declaration. The size is asserted before the second one is accessed.
    const auto params = QBXParameters(programs.front(), platform::ColorSpace::SRGB);
    ASSERT_EQ(params.size(), 4u);
    EXPECT_EQ(params[1]->identifier(), QStringLiteral("frame"));
    EXPECT_EQ(QBXCanvasName(programs.front()), QStringLiteral("Canvas"));
    for (const QByteArray& program : programs)
        EXPECT_FALSE(QBXPrettyPrint(program, nullptr).isEmpty());

    const QStringList names{QStringLiteral("a"), QStringLiteral("b")};
    // A seed of its own gives the walkers other mutations than the machine gets.
    QRandomGenerator random(0x3A1);
    for (int i = 0; i < 3000; ++i) {
        const QByteArray program = mutate(programs[size_t(i) % programs.size()], programs, random);
        // The results are dropped, because a damaged program has no right answer to compare with.
        // What counts is that each walker returns and reads only the bytes it was given.
        QBXParameters(program, platform::ColorSpace::DisplayP3);
        QBXExternalResourceIdentifiers(program);
        QBXCanvasName(program);
        // Odd passes supply the names and even ones pass null, so both forms of the call meet
        // damaged programs.
        QBXPrettyPrint(program, i % 2 ? &names : nullptr);
        QBXDisassembleInstruction(program, &names);
    }
}
