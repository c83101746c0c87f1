// The interpreter machine: scopes, variables, jumps, the header, parameters,
// conversions and the checks that keep a damaged program inside its bounds.

#include "QBXCraftedPrograms.h"
#include "QBXTestSupport.h"

#include "platform/ArchivedObjects.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace qbxtest;
using platform::Value;
using platform::ValueDictionary;

namespace {

// Looks for a part of a line, so a test can name the telling words of a log message without fixing
// its whole text.
bool anyLineContains(const QStringList& lines, const QString& text)
{
    for (const QString& l : lines)
        if (l.contains(text))
            return true;
    return false;
}

// Runs the bytes through the QBXInterpret entry point at scale 1, for tests that need the return
// value or the log. Tests that look at the stack or stop half-way build a QBXMachine themselves.
quint64 runProgram(const QByteArray& bytes, const ValueDictionary& values = {}, QBXInterpreterContext* host = nullptr)
{
    auto context = scratchContext();
    return QBXInterpret(bytes, *context, platform::ColorSpace::SRGB, values, 1, false, host, false);
}

} // namespace

TEST(QBXInterpret, HaltAloneReturnsZeroAndLogsNothing)
{
    // The capture is made before the run, so that it receives the lines logged during it.
    testsupport::LogCapture log;
    EXPECT_EQ(runProgram(Program().halt().bytes()), 0u);
    EXPECT_TRUE(log.lines.isEmpty()) << log.lines.join('\n').toStdString();
}

TEST(QBXInterpret, HeaderIsConsumed)
{
    testsupport::LogCapture log;
    Program p;
    // The version instruction has to take the number and both strings off the stack. Anything it
    // left would make Halt log a non-empty stack, and the check for an empty log would fail.
    p.num(0).string(QStringLiteral("Drawlume 1")).string(QStringLiteral("Canvas")).op(QBXInstructionVersion).halt();
    auto context = scratchContext();
    QBXMachine m(p.bytes(), arguments(*context));
    m.run();
    EXPECT_FALSE(m.stoppedOnFailure());
    EXPECT_TRUE(log.lines.isEmpty()) << log.lines.join('\n').toStdString();
}

TEST(QBXInterpret, ScopesAndVariables)
{
    auto context = scratchContext();
    // Set 0 = 5 outside; inside a scope Set 1 = 7 and read both; End.
    Program p;
    p.num(5).id(QBXInstructionSet, 0);
    // Offsets are noted while the program is written, because stepTo() stops at a byte offset and
    // not at an instruction count.
    const quint64 beginAt = p.length();
    p.op(QBXInstructionBegin).num(7).id(QBXInstructionSet, 1).id(QBXInstructionId, 0).id(QBXInstructionId, 1)
        .string(QStringLiteral("left inside"));
    const quint64 endAt = p.length();
    p.op(QBXInstructionEnd);
    const quint64 afterEnd = p.length();
    // Reads the outer variable once more after the scope is gone. Set takes the negated value away
    // again, so the stack is empty at Halt.
    p.id(QBXInstructionId, 0).op(QBXInstructionUnaryMinus).id(QBXInstructionSet, 0).halt();

    QBXMachine m(p.bytes(), arguments(*context));
    EXPECT_EQ(m.stackCapacity(), QBXMachine::kInitialStackCapacity);
    EXPECT_EQ(m.variableCapacity(), QBXMachine::kInitialVariableCapacity);
    stepTo(m, beginAt);
    // Set has popped the 5 it stored; -1 is the top of an empty stack.
    EXPECT_EQ(m.top(), -1);
    stepTo(m, endAt);
    // One Begin has run and the depth is 2, so the program's outermost level counts as a scope as
    // well.
    EXPECT_EQ(m.scopeDepth(), 2);
    // The 7 was popped by Set, so three items remain: the copies read from slots 0 and 1, and the
    // string.
    ASSERT_EQ(m.top(), 2);
    EXPECT_EQ(m.stackItem(0).num(), 5.0);  // a copy of the outer slot
    EXPECT_EQ(m.stackItem(1).num(), 7.0);
    EXPECT_EQ(m.stackItem(2).string(), QStringLiteral("left inside"));
    stepTo(m, afterEnd);
    // End dropped what the scope left and cleared the slot first set inside it.
    EXPECT_EQ(m.top(), -1);
    EXPECT_EQ(m.variable(1).itemType, QBXStackItemTypeUnused);
    // Slot 0 was first set outside the scope, so End leaves it alone, in contrast to slot 1.
    EXPECT_EQ(m.variable(0).num(), 5.0);
    m.run();
    EXPECT_FALSE(m.stoppedOnFailure());
}

TEST(QBXInterpret, EndKeepsItemsBelowItsSavedTop)
{
    auto context = scratchContext();
    Program p;
    // Begin is reached with top 1 and the two numbers raise it to 3. End must go back to 1, the
    // top at Begin, and not empty the stack.
    p.num(1).string(QStringLiteral("below")).op(QBXInstructionBegin).num(2).num(3).op(QBXInstructionEnd);
    const quint64 stop = p.length();
    p.halt();
    QBXMachine m(p.bytes(), arguments(*context));
    stepTo(m, stop);
    ASSERT_EQ(m.top(), 1);
    EXPECT_EQ(m.stackItem(0).num(), 1.0);
    EXPECT_EQ(m.stackItem(1).string(), QStringLiteral("below"));
}

TEST(QBXInterpret, ReadingASlotClearedByEndStopsTheRun)
{
    testsupport::LogCapture log;
    Program p;
    // Slot 3 is set inside the scope and read after it. End has cleared it by then, so the read
    // counts as a read of an empty slot and stops the run with the slot's number in the log.
    p.op(QBXInstructionBegin).num(1).id(QBXInstructionSet, 3).op(QBXInstructionEnd).id(QBXInstructionId, 3).halt();
    auto context = scratchContext();
    QBXMachine m(p.bytes(), arguments(*context));
    m.run();
    EXPECT_TRUE(m.stoppedOnFailure());
    EXPECT_TRUE(anyLineContains(log.lines, QStringLiteral("ASSERT FAILED: variables[3]")));
}

TEST(QBXInterpret, SetBeyondCapacityGrowsTheTable)
{
    auto context = scratchContext();
    Program p;
    // Index 60 lies past the table's initial capacity, so this Set has to enlarge it before
    // storing.
    p.num(1).id(QBXInstructionSet, 60);
    const quint64 stop = p.length();
    // Begin and End take one byte each, so the 60 pairs add 120 bytes. Without them the index
    // would exceed the program's length and be refused, as the "identifier far beyond" case
    // further down shows.
    for (int i = 0; i < 60; ++i)  // padding, so that index 60 is within the program's length
        p.op(QBXInstructionBegin).op(QBXInstructionEnd);
    p.halt();
    QBXMachine m(p.bytes(), arguments(*context));
    stepTo(m, stop);
    // The new capacity is twice the index that was set, 2 × 60.
    EXPECT_EQ(m.variableCapacity(), 120u);
    EXPECT_EQ(m.variable(60).num(), 1.0);
    // The slots added by the growth must start out unused. Otherwise a later read of one would
    // find a leftover item instead of stopping.
    for (quint64 i = 50; i < 120; ++i)
        if (i != 60) {
            EXPECT_EQ(m.variable(i).itemType, QBXStackItemTypeUnused) << i;
        }
}

TEST(QBXInterpret, StackGrowsByDoubling)
{
    auto context = scratchContext();
    Program p;
    // After eight pushes the top is 7, still under 10 − 2, and the stack keeps its size. The ninth
    // brings it to 8, which is the first value that makes it grow.
    for (int i = 0; i < 9; ++i)
        p.num(i);
    const quint64 stop = p.length();
    p.halt();
    QBXMachine m(p.bytes(), arguments(*context));
    stepTo(m, stop);
    // After the push that made top 8 (≥ capacity − 2) the capacity doubled twice over 10.
    EXPECT_EQ(m.top(), 8);
    EXPECT_EQ(m.stackCapacity(), 20);
}

struct JumpCase {
    const char* name;
    unsigned condition;  // 0: none (plain Jump)
    bool jumps;
};

TEST(QBXInterpret, Jumps)
{
    // A jump distance counts from the end of the jump instruction. The distance 2 thus steps over
    // exactly the two bytes of num(1) and lands on num(2).
    const JumpCase cases[] = {
        {"JumpIfNo Yes", QBXInstructionYes, false},
        {"JumpIfNo No", QBXInstructionNo, true},
        {"Jump", 0, true},
    };
    for (const JumpCase& c : cases) {
        Program p;
        if (c.condition)
            p.op(c.condition).jump(QBXInstructionJumpIfNo, 2);
        else
            p.jump(QBXInstructionJump, 2);
        p.num(1);  // skipped when jumping (2 bytes)
        p.num(2);
        const quint64 stop = p.length();
        p.halt();
        auto context = scratchContext();
        QBXMachine m(p.bytes(), arguments(*context));
        stepTo(m, stop);
        // If the machine had finished, the run would have failed or halted before the offset, and
        // the stack checks below would say nothing about the jump.
        ASSERT_FALSE(m.isFinished()) << c.name;
        // Without a jump both numbers are on the stack and the top is 1; with a jump there is just
        // the 2 and the top is 0. A boolean left behind would raise either by one.
        ASSERT_EQ(m.top(), c.jumps ? 0 : 1) << c.name;  // the boolean is popped either way
        EXPECT_EQ(m.stackItem(m.top()).num(), 2.0) << c.name;
        if (!c.jumps) {
            EXPECT_EQ(m.stackItem(0).num(), 1.0) << c.name;
        }
    }
}

TEST(QBXInterpret, BackwardJumpLoopEndsOnTheStepBudget)
{
    testsupport::LogCapture log;
    Program p;
    // Begin, End and the five bytes of the jump make seven, so -7 leads back to the first byte.
    // Each round leaves the stack and the scopes as they were, so nothing but the count of steps
    // can end the loop.
    p.op(QBXInstructionBegin).op(QBXInstructionEnd).jump(QBXInstructionJump, -7).halt();
    auto context = scratchContext();
    QBXMachine m(p.bytes(), arguments(*context));
    m.run();
    EXPECT_TRUE(m.stoppedOnFailure());
    EXPECT_TRUE(anyLineContains(log.lines, QStringLiteral("step budget")));
}

// Programs that cost far more than their size end on a budget, early.
TEST(QBXInterpret, CraftedProgramsEndOnTheirBudgets)
{
    struct Case {
        QByteArray program;
        const char* budget;
        // The upper limit on steps shows that the run ends early, and not merely at some point.
        // The nested layers are allowed one step more than the depth limit, for the layer that is
        // refused.
        quint64 maximumSteps;
    } const cases[] = {
        {qbxcrafted::stringDoubling(), "past its string budget", 200},
        {qbxcrafted::nestedLayers(), "past its layer budget", QBXMachine::kMaximumLayerDepth + 1},
        {qbxcrafted::blurredFillLoop(), "past its step budget", 2000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.budget);
        testsupport::LogCapture log;
        auto context = scratchContext(300, 300);
        QBXMachine m(c.program, arguments(*context));
        m.run();
        EXPECT_TRUE(m.stoppedOnFailure());
        EXPECT_TRUE(anyLineContains(log.lines, QString::fromLatin1(c.budget)));
        EXPECT_LE(m.steps(), c.maximumSteps);
        // Checked while the machine still exists: a run that stops on a budget closes the layers
        // it had opened by itself.
        EXPECT_EQ(context->transparencyLayerDepth(), 0);
    }
}

// A layer is a surface as large as the clip, so layers are bounded by the
// pixels they hold as well as by their number: nested full layers of a large
// context stop long before the depth limit, within the pixel budget; small
// layers (a clip, or a rectangle given) nest to the depth limit.
TEST(QBXInterpret, LayersAreBoundedByThePixelsTheyHold)
{
    struct Case {
        const char* name;
        int width, height;
        bool withRect;  // each layer asks for a 10 x 10 rectangle
        // For full layers this is the pixel budget divided by the pixels of one layer, cut to a
        // whole number. A 2048 × 1536 layer holds 3,145,728 pixels, a 1024 × 1024 one 1,048,576.
        int layersOpen; // at the budget's end
    } const cases[] = {
        {"full layers of a large context", 2048, 1536, false,
         int(QBXMachine::layerPixelBudget(2048.0 * 1536.0) / (2048.0 * 1536.0))},
        {"full layers of a middle-sized context", 1024, 1024, false,
         int(QBXMachine::kMaximumLayerPixels / (1024.0 * 1024.0))},
        {"small rectangles in a large context", 2048, 1536, true, QBXMachine::kMaximumLayerDepth},
        {"full layers of a small context", 300, 300, false, QBXMachine::kMaximumLayerDepth},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Program p;
        // One layer more than the depth limit is asked for, so all the programs end on the layer
        // budget, whether the pixels or the depth run out first.
        for (int i = 0; i < QBXMachine::kMaximumLayerDepth + 1; ++i) {
            if (c.withRect)
                p.rect(0, 0, 10, 10).op(QBXInstructionContextBeginTransparencyLayerWithRect);
            else
                p.op(QBXInstructionContextBeginTransparencyLayer);
        }
        p.halt();
        testsupport::LogCapture log;
        auto context = scratchContext(c.width, c.height);
        int deepest = 0;
        QBXMachine m(p.bytes(), arguments(*context));
        // The depth is followed step by step and its maximum kept, because a stopped run closes
        // its layers and the depth read afterwards would be 0.
        while (m.step())
            deepest = std::max(deepest, context->transparencyLayerDepth());
        EXPECT_TRUE(m.stoppedOnFailure());
        EXPECT_TRUE(anyLineContains(log.lines, QStringLiteral("past its layer budget")));
        EXPECT_EQ(deepest, c.layersOpen);
    }
}

// The budgets never stop what a compiled program does: instructions run
// once each, however many and however costly, and layers as deep as the
// limit.
TEST(QBXInterpret, ForwardProgramsNeverRunShort)
{
    testsupport::LogCapture log;
    Program p;
    // The shadow stays set for the whole program, so the 400 fills below are drawn with a blur and
    // cost far more than plain ones.
    p.color(0, 0, 0, 1).num(3).num(-3).num(40).op(QBXInstructionMakeShadow).op(QBXInstructionContextSetShadow);
    for (int i = 0; i < 400; ++i)
        p.op(QBXInstructionBegin)
            .rect(-1000, -1000, 3000, 3000)
            .op(QBXInstructionMakePathRect)
            .color(1, 0.5, 0, 1)
            .op(QBXInstructionPathDrawFill)
            .op(QBXInstructionEnd);
    // Opens exactly as many layers as are allowed, on a context of 64 × 64, where the depth is the
    // limit that matters. The refused one would be the next.
    for (int i = 0; i < QBXMachine::kMaximumLayerDepth; ++i)
        p.op(QBXInstructionContextBeginTransparencyLayer);
    // Half the maximum length, joined to itself below, reaches the string limit without passing
    // it.
    p.string(QString(QBXMachine::kMaximumStringLength / 2, QLatin1Char('a'))).id(QBXInstructionSet, 0);
    // The joined string is still on the stack at Halt. That is logged but does not count as a
    // failure, so the check below still holds.
    p.id(QBXInstructionId, 0).id(QBXInstructionId, 0).op(QBXInstructionConcat).halt();
    auto context = scratchContext(64, 64);
    QBXMachine m(p.bytes(), arguments(*context));
    m.run();
    EXPECT_FALSE(m.stoppedOnFailure()) << log.lines.join(QLatin1Char('\n')).toStdString();
}

TEST(QBXInterpret, IdenticalObjects)
{
    // "red" and "alias" share one colour object, while "other" holds an equal colour in an object
    // of its own. This separates a comparison of identity from one of value.
    auto red = std::make_shared<const platform::Color>(platform::Color::redColor());
    FakeHost host;
    host.colors[QStringLiteral("red")] = red;
    host.colors[QStringLiteral("alias")] = red;
    host.colors[QStringLiteral("other")] = std::make_shared<const platform::Color>(platform::Color::redColor());
    struct Case {
        const char* name;
        std::function<void(Program&)> build;
        bool same;
    };
    const Case cases[] = {
        {"equal texts, different strings",
         [](Program& p) { p.string(QStringLiteral("a")).string(QStringLiteral("a")); }, false},
        {"the same string through a variable",
         [](Program& p) {
             // Set stores the string and the two Id instructions push it twice, so both operands
             // are the same object and not two equal texts.
             p.string(QStringLiteral("a")).id(QBXInstructionSet, 0).id(QBXInstructionId, 0).id(QBXInstructionId, 0);
         },
         true},
        {"the host's same colour under two names",
         [](Program& p) {
             p.string(QStringLiteral("red")).op(QBXInstructionColorWithName).string(QStringLiteral("alias"))
                 .op(QBXInstructionColorWithName);
         },
         true},
        {"equal colours, different objects",
         [](Program& p) {
             p.string(QStringLiteral("red")).op(QBXInstructionColorWithName).string(QStringLiteral("other"))
                 .op(QBXInstructionColorWithName);
         },
         false},
    };
    for (const Case& c : cases) {
        Program p;
        c.build(p);
        p.op(QBXInstructionIdenticalObjects);
        const quint64 stop = p.length();
        // These bytes lie after `stop` and are not run by this test; the machine is examined with
        // the result still on the stack.
        p.op(QBXInstructionSet).raw(QByteArray(4, 0)).halt();
        auto context = scratchContext();
        QBXMachine m(p.bytes(), arguments(*context, nullptr, &host));
        stepTo(m, stop);
        ASSERT_FALSE(m.isFinished()) << c.name;
        ASSERT_EQ(m.top(), 0) << c.name;
        EXPECT_EQ(m.stackItem(0).itemType, c.same ? QBXStackItemTypeYes : QBXStackItemTypeNo) << c.name;
    }
}

TEST(QBXInterpret, HaltWithItemsLeftLogsThem)
{
    testsupport::LogCapture log;
    // Items left at Halt are reported but are no error to the caller: the return value is 0, as
    // for a clean program. The log gives their number, then one line for each, from the bottom of
    // the stack.
    EXPECT_EQ(runProgram(Program().num(1).string(QStringLiteral("x")).halt().bytes()), 0u);
    EXPECT_EQ(log.lines, QStringList({QStringLiteral("Error - non-empty stack"), QStringLiteral("number of items: 2"),
                                      QStringLiteral("items:"), QStringLiteral("0: 1"), QStringLiteral("1: 5")}));
}

TEST(QBXInterpret, UnknownBytesAreLoggedAndSkipped)
{
    testsupport::LogCapture log;
    Program p;
    // The two bytes are 14 and 255 in decimal, as they appear in the log. Each is skipped by
    // itself, without operands, so the number after them is decoded from its right place and the
    // run goes on.
    p.raw(QByteArray::fromHex("0EFF")).num(1).id(QBXInstructionSet, 0).halt();
    auto context = scratchContext();
    QBXMachine m(p.bytes(), arguments(*context));
    m.run();
    EXPECT_FALSE(m.stoppedOnFailure());
    EXPECT_EQ(log.lines, QStringList({QStringLiteral("ERROR unknown instruction: 14"),
                                      QStringLiteral("ERROR unknown instruction: 255")}));
}

// Damaged programs stop with a named check, never read outside their bounds.
TEST(QBXInterpret, MalformedProgramsStop)
{
    struct Case {
        const char* name;
        QByteArray bytes;
        // Part of the message expected in the log. It ties a case to the check meant to stop it,
        // so that a program stopped by some other check does not pass.
        const char* log;
    };
    // Two cases need counts reckoned in 64 bits. A gradient of 0xFFFFFFFF stops takes 2 ×
    // 4294967295 = 8589934590 items. A symbol with 0x80000000 pairs takes 2 × 2147483648 + 3 =
    // 4294967299; in 32 bits that would wrap round to 3, just the number of items on the stack,
    // and the check would let it through.
    const Case cases[] = {
        {"wrong operand type", Program().string(QStringLiteral("a")).num(1).op(QBXInstructionAdd).halt().bytes(),
         "item1.itemType == QBXStackItemTypeNum"},
        {"underflow", Program().num(1).op(QBXInstructionAdd).halt().bytes(), "stack holds 1 items, instruction takes 2"},
        {"End without Begin", Program().op(QBXInstructionEnd).halt().bytes(), "End without Begin"},
        {"no Halt", Program().num(1).bytes(), "program ends without Halt"},
        {"operand cut", QByteArray::fromHex("1400"), "operand past the end"},
        {"string count past the end", QByteArray::fromHex("3CFFFFFFFF03"), "operand past the end"},
        {"identifier far beyond", Program().num(1).id(QBXInstructionSet, 0xFFFFFFF0u).halt().bytes(),
         "beyond the program"},
        {"jump outside", Program().jump(QBXInstructionJump, 1000).halt().bytes(), "jump outside"},
        {"jump before the start", Program().jump(QBXInstructionJump, -1000).halt().bytes(), "jump outside"},
        {"JumpIfNo without a boolean", Program().num(1).jump(QBXInstructionJumpIfNo, 0).halt().bytes(),
         "(item1.itemType | 1) == QBXStackItemTypeNo"},
        {"Id of an empty slot", Program().id(QBXInstructionId, 0).halt().bytes(), "variables[0]"},
        {"Set without a value", Program().id(QBXInstructionSet, 0).halt().bytes(), "stack holds 0 items"},
        {"IdenticalObjects of numbers", Program().num(1).num(1).op(QBXInstructionIdenticalObjects).halt().bytes(),
         "item1.itemType is an object type"},
        {"gradient stop count beyond the stack", Program().color(1, 0, 0, 1).num(0).count(QBXInstructionMakeGradient, 0xFFFFFFFFu).halt().bytes(),
         "stack holds 2 items, instruction takes 8589934590"},
        {"symbol pair count beyond the stack",
         Program().op(QBXInstructionNo).num(1).string(QStringLiteral("s")).count(QBXInstructionSymbolDraw, 0x80000000u).halt().bytes(),
         "stack holds 3 items, instruction takes 4294967299"},
        {"an accessor of the wrong type",
         Program().string(QStringLiteral("a")).num(1).op(QBXInstructionPointAccessX).halt().bytes(),
         "QBXStackItemTypePoint"},
    };
    for (const Case& c : cases) {
        // The capture is new for each case, so a message from an earlier program cannot satisfy a
        // later one.
        testsupport::LogCapture log;
        auto context = scratchContext();
        QBXMachine m(c.bytes, arguments(*context));
        m.run();
        EXPECT_TRUE(m.stoppedOnFailure()) << c.name;
        EXPECT_TRUE(anyLineContains(log.lines, QString::fromLatin1(c.log)))
            << c.name << ": " << log.lines.join('\n').toStdString();
    }
}

// A failed check releases every reference the run holds: the host's colour
// is referenced only by the test again afterwards.
TEST(QBXInterpret, StoppedRunReleasesEverything)
{
    testsupport::LogCapture log;
    FakeHost host;
    auto blue = std::make_shared<const platform::Color>(platform::Color::blueColor());
    host.colors[QStringLiteral("blue")] = blue;
    Program p;
    // When Add fails, slot 0 holds the colour and the stack holds it twice, under the number 1. So
    // references of the table and of the stack both have to be given back.
    p.string(QStringLiteral("blue")).op(QBXInstructionColorWithName).id(QBXInstructionSet, 0)
        .string(QStringLiteral("blue")).op(QBXInstructionColorWithName).id(QBXInstructionId, 0)
        .num(1).op(QBXInstructionAdd).halt();
    auto context = scratchContext();
    QBXMachine m(p.bytes(), arguments(*context, nullptr, &host));
    m.run();
    EXPECT_TRUE(m.stoppedOnFailure());
    // The machine is still alive here, so the references were released when the run stopped and
    // not by its destructor.
    EXPECT_EQ(blue.use_count(), 2);  // the test and the host
}

TEST(QBXInterpret, OpenSavesAndLayersAreClosedAtTheEnd)
{
    testsupport::LogCapture log;
    auto context = scratchContext();
    context->saveGState();  // the caller's own
    // Taken after the caller's own save, so the checks also show that the cleaning up stops at the
    // level where the run began and does not undo that save.
    const int depth = context->gStateDepth();
    Program p;
    // The second restore comes while the layer is still open, and the program halts without ending
    // the layer or undoing its last save. Closing these is left to the end of the run.
    p.op(QBXInstructionContextSave).op(QBXInstructionContextBeginTransparencyLayer).op(QBXInstructionContextSave)
        .op(QBXInstructionContextRestore).op(QBXInstructionContextRestore).op(QBXInstructionContextSave).halt();
    QBXInterpret(p.bytes(), *context, platform::ColorSpace::SRGB, {}, 1, false, nullptr, false);
    EXPECT_EQ(context->gStateDepth(), depth);
    EXPECT_EQ(context->transparencyLayerDepth(), 0);
    // A failing program leaves the context as it found it too.
    Program q;
    // Add finds an empty stack and fails while the program's save is still open.
    q.op(QBXInstructionContextSave).op(QBXInstructionAdd).halt();
    QBXInterpret(q.bytes(), *context, platform::ColorSpace::SRGB, {}, 1, false, nullptr, false);
    EXPECT_EQ(context->gStateDepth(), depth);
}

// ---- parameters -------------------------------------------------------------

namespace {

// Declares one parameter into slot 0: name, identifier name "p", Identifier 0,
// then the operands written by `operands`, then the instruction.
QByteArray parameterProgram(unsigned op, const std::function<void(Program&)>& operands)
{
    // The operands follow the identifier in the order `operands` writes them; the clamped kinds
    // take min, max and default. Halt comes last and is one byte long, which slotAfter() relies
    // on.
    Program p;
    p.string(QStringLiteral("Display")).string(QStringLiteral("p")).id(QBXInstructionIdentifier, 0);
    operands(p);
    p.op(op).halt();
    return p.bytes();
}

// Runs a program from parameterProgram() and returns what the declaration stored in slot 0. The
// caller owns a reference to the item and must release it if it holds an object such as a string
// or colour.
QBXStackItem slotAfter(const QByteArray& program, const ValueDictionary& values, QStringList* log = nullptr)
{
    testsupport::LogCapture capture;
    auto context = scratchContext();
    QBXMachine m(program, arguments(*context, &values));
    // Stops before the final Halt byte, since the slot has to be read before the run ends and
    // releases its variables.
    stepTo(m, quint64(program.size() - 1));
    EXPECT_FALSE(m.isFinished());
    // The declaration must have taken the names, the identifier and all its operands off the
    // stack.
    EXPECT_EQ(m.top(), -1);
    QBXStackItem item = m.variable(0);
    // The machine gives up its own reference when it goes out of scope at the end of this
    // function. Without this retain, the returned item could point to a freed object.
    QBXRetainStackItem(item);
    if (log)
        *log = capture.lines;
    return item;
}

} // namespace

TEST(QBXInterpret, ParameterNumberClamps)
{
    // Min 0, max 10 and default 4, in the order the instruction takes them.
    const auto program = parameterProgram(QBXInstructionParameterNumber, [](Program& p) { p.num(0).num(10).num(4); });
    struct Case {
        const char* name;
        ValueDictionary values;
        double expected;
    };
    const double nan = std::nan("");
    const Case cases[] = {
        {"none given: the default", {}, 4},
        {"above max", {{Value(QStringLiteral("p")), Value(12.0)}}, 10},
        {"below min", {{Value(QStringLiteral("p")), Value(-3)}}, 0},
        {"a value answering a double", {{Value(QStringLiteral("p")), Value(QStringLiteral("5"))}}, 5},
        {"NaN gives min", {{Value(QStringLiteral("p")), Value(nan)}}, 0},
        {"a number key is refused", {{Value(7), Value(9.0)}}, 4},
        {"another key", {{Value(QStringLiteral("q")), Value(9.0)}}, 4},
    };
    for (const Case& c : cases) {
        QStringList log;
        QBXStackItem item = slotAfter(program, c.values, &log);
        EXPECT_EQ(item.itemType, QBXStackItemTypeNum) << c.name;
        EXPECT_EQ(item.num(), c.expected) << c.name;
        // The message is expected just for the case whose key is a number. That key is reported
        // and passed over, and the parameter keeps its default.
        EXPECT_EQ(log.contains(QStringLiteral("Bad Interpreter Key")), c.values.contains(Value(7))) << c.name;
    }
    // max wins when min > max; a non-finite result is 0.
    const auto inverted = parameterProgram(QBXInstructionParameterNumber, [](Program& p) { p.num(10).num(2).num(4); });
    // Min 10 and max 2 are the wrong way round. The given 5 is first raised to 10 and then cut to
    // 2, which shows that max is applied last.
    EXPECT_EQ(slotAfter(inverted, {{Value(QStringLiteral("p")), Value(5.0)}}).num(), 2.0);
    const double inf = std::numeric_limits<double>::infinity();
    // With infinite limits the clamping changes nothing, so the two results below show what
    // happens to the value itself: infinity becomes 0, while the huge but finite -1e300 passes.
    const auto unbounded =
        parameterProgram(QBXInstructionParameterAngle, [&](Program& p) { p.num(-inf).num(inf).num(4); });
    EXPECT_EQ(slotAfter(unbounded, {{Value(QStringLiteral("p")), Value(inf)}}).num(), 0.0);
    EXPECT_EQ(slotAfter(unbounded, {{Value(QStringLiteral("p")), Value(-1e300)}}).num(), -1e300);
}

TEST(QBXInterpret, ParameterGeometryClampsEachField)
{
    // The three rectangles are min, max and default, and each field is clamped by itself.
    const auto rect = parameterProgram(QBXInstructionParameterRect,
                                       [](Program& p) { p.rect(0, 0, 1, 1).rect(3, 3, 50, 50).rect(1, 1, 10, 10); });
    QBXStackItem r = slotAfter(rect, {{Value(QStringLiteral("p")), Value(platform::Rect(5, -1, 80, 0.5))}});
    // x 5 is cut to 3, y -1 raised to 0, the width 80 cut to 50 and the height 0.5 raised to 1.
    EXPECT_EQ(r.rect(), platform::Rect(3, 0, 50, 1));
    // None given as a rect value: the zero rect, clamped.
    QBXStackItem z = slotAfter(rect, {{Value(QStringLiteral("p")), Value()}});
    // A null value under the key is not the same as a missing key, which would give the default
    // (1, 1, 10, 10). It is read as the zero rectangle, whose width and height are then raised to
    // the minimum of 1.
    EXPECT_EQ(z.rect(), platform::Rect(0, 0, 1, 1));

    const auto point = parameterProgram(QBXInstructionParameterPoint,
                                        [](Program& p) { p.point(0, 0).point(10, 10).point(1, 1); });
    // x 12 is cut to 10 and y -4 raised to 0.
    EXPECT_EQ(slotAfter(point, {{Value(QStringLiteral("p")), Value(platform::Point{12, -4})}}).point(),
              (platform::Point{10, 0}));
    const auto size = parameterProgram(QBXInstructionParameterSize,
                                       [](Program& p) { p.size(1, 1).size(5, 5).size(2, 2); });
    // The width 3 lies between 1 and 5 and stays; the height 9 is cut to 5.
    EXPECT_EQ(slotAfter(size, {{Value(QStringLiteral("p")), Value(platform::Size{3, 9})}}).size(),
              (platform::Size{3, 5}));
}

TEST(QBXInterpret, ParameterUnboundedKinds)
{
    // These kinds have no min or max, so the default is the one operand.
    const auto boolean = parameterProgram(QBXInstructionParameterBool, [](Program& p) { p.op(QBXInstructionNo); });
    EXPECT_EQ(slotAfter(boolean, {}).itemType, QBXStackItemTypeNo);
    EXPECT_EQ(slotAfter(boolean, {{Value(QStringLiteral("p")), Value(true)}}).itemType, QBXStackItemTypeYes);

    const auto text = parameterProgram(QBXInstructionParameterString,
                                       [](Program& p) { p.string(QStringLiteral("default")); });
    QBXStackItem s = slotAfter(text, {{Value(QStringLiteral("p")), Value(QStringLiteral("given"))}});
    EXPECT_EQ(s.string(), QStringLiteral("given"));
    // Gives back the reference slotAfter() took for its caller. The items of numbers and geometry
    // in the tests above hold no object and need no release.
    QBXReleaseStackItem(s);
    QBXStackItem d = slotAfter(text, {});
    EXPECT_EQ(d.string(), QStringLiteral("default"));
    QBXReleaseStackItem(d);

    const auto color = parameterProgram(QBXInstructionParameterColor, [](Program& p) { p.color(0, 0, 0, 1); });
    auto given = std::make_shared<platform::ColorObject>(platform::Color::colorWithRed(0.2, 0.4, 0.6, 1));
    QBXStackItem c = slotAfter(color, {{Value(QStringLiteral("p")), Value(given)}});
    ASSERT_TRUE(c.color());
    // Compares the colours by value and not by address.
    EXPECT_EQ(*c.color(), *given->color());
    QBXReleaseStackItem(c);
}

TEST(QBXInterpret, DeclaringASlotTwiceReleasesTheFirstValue)
{
    FakeHost host;
    auto green = std::make_shared<const platform::Color>(platform::Color::greenColor());
    host.colors[QStringLiteral("g")] = green;
    Program p;
    // Both rounds declare the same slot 0, so the second finds the first round's colour there and
    // has to replace it.
    for (int i = 0; i < 2; ++i)
        p.string(QStringLiteral("Display")).string(QStringLiteral("p")).id(QBXInstructionIdentifier, 0)
            .string(QStringLiteral("g")).op(QBXInstructionColorWithName).op(QBXInstructionParameterColor);
    const quint64 stop = p.length();
    p.halt();
    auto context = scratchContext();
    QBXMachine m(p.bytes(), arguments(*context, nullptr, &host));
    stepTo(m, stop);
    // If the second declaration overwrote the slot without releasing the first value, the count
    // would be 4.
    EXPECT_EQ(green.use_count(), 3);  // the test, the host, the slot
    m.run();
    // At the end of the run the slot's reference goes as well, with the machine still in scope.
    EXPECT_EQ(green.use_count(), 2);
}

// ---- conversions ------------------------------------------------------------

TEST(QBXStackItemConversion, RoundTrips)
{
    auto color = std::make_shared<const platform::Color>(platform::Color::colorWithRed(0.1, 0.2, 0.3, 0.4));
    platform::Bitmap bitmap(2, 3);
    struct Case {
        const char* name;
        QBXStackItem item;
    };
    const Case cases[] = {
        {"num", QBXStackItem::makeNum(2.5)},
        {"point", QBXStackItem::makePoint({1, 2})},
        {"size", QBXStackItem::makeSize({3, 4})},
        {"rect", QBXStackItem::makeRect({1, 2, 3, 4})},
        {"yes", QBXStackItem::makeBool(true)},
        {"no", QBXStackItem::makeBool(false)},
        {"string", QBXStackItem::makeString(QStringLiteral("text"))},
        {"color", QBXStackItem::makeColor(color)},
        {"shadow", QBXStackItem::makeShadow({2, -3}, 4, color)},
        {"image", QBXStackItem::makeImage(2, bitmap)},
    };
    for (const Case& c : cases) {
        const Value object = QBXObjectFromStackItem(c.item);
        // The item goes out to an object and comes back with its original type named, since the
        // object alone need not tell which stack type is wanted.
        QBXStackItem back = QBXStackItemFromObject(object, c.item.itemType);
        EXPECT_EQ(back.itemType, c.item.itemType) << c.name;
        if (!c.item.box()) {
            // Items without a box carry their whole value in the payload, so the bytes can be
            // compared. Boxed ones hold a reference that may well differ after the trip, and the
            // switch below compares their contents.
            EXPECT_EQ(std::memcmp(&back.payload, &c.item.payload, sizeof back.payload), 0) << c.name;
        }
        switch (c.item.itemType) {
        case QBXStackItemTypeString: EXPECT_EQ(back.string(), c.item.string()); break;
        case QBXStackItemTypeColor: EXPECT_EQ(*back.color(), *color); break;
        case QBXStackItemTypeShadow:
            EXPECT_EQ(back.shadowOffset(), (platform::Size{2, -3}));
            EXPECT_EQ(back.shadowBlurRadius(), 4.0);
            EXPECT_EQ(*back.color(), *color);
            break;
        case QBXStackItemTypeImage:
            ASSERT_TRUE(back.image());
            // The bitmap must still share its pixels with the original, so an image passes through
            // the conversion without a copy of its pixel data.
            EXPECT_TRUE(back.image()->sharesPixelsWith(bitmap));
            EXPECT_EQ(back.pixelDensity(), 2.0);
            break;
        default: break;
        }
        QBXReleaseStackItem(back);
        // The items of the table own references too and are released along with the converted
        // ones. The use count after the loop depends on it: the colour is held by its own item and
        // by the shadow's.
        QBXReleaseStackItem(c.item);
    }
    EXPECT_EQ(color.use_count(), 1);
}

TEST(QBXStackItemConversion, OddCases)
{
    testsupport::LogCapture log;
    // An image density passes through single precision.
    QBXStackItem image = QBXStackItemFromObject(
        Value(ValueDictionary{{Value(QStringLiteral("pixelDensity")), Value(0.1)}}), QBXStackItemTypeImage);
    // 0.1 has no exact binary form, and its single-precision value differs from the double 0.1, so
    // the expected value has to take the same way through float.
    EXPECT_EQ(image.pixelDensity(), double(0.1f));
    // The dictionary has a density but no image. The item is still made, with a null image.
    EXPECT_EQ(image.image(), nullptr);
    // A none rect is the zero rect.
    EXPECT_EQ(QBXStackItemFromObject(Value(), QBXStackItemTypeRect).rect(), platform::Rect());
    // Yes or No follow the object's truth, whichever was asked.
    EXPECT_EQ(QBXStackItemFromObject(Value(1), QBXStackItemTypeNo).itemType, QBXStackItemTypeYes);
    // A path is no object; an enumeration has none either.
    QBXStackItem path = QBXStackItem::makePath({});
    // A path has no object to stand for it: the result is null and the attempt is logged.
    EXPECT_TRUE(QBXObjectFromStackItem(path).isNull());
    QBXReleaseStackItem(path);
    const QBXStackItem corners = QBXStackItemFromObject(Value(3), QBXStackItemTypeCorners);
    EXPECT_EQ(corners.itemType, QBXStackItemTypeCorners);
    // The item has the type asked for, but its value is 0 and not the 3 that was passed in, and
    // the conversion is logged.
    EXPECT_EQ(corners.byte(), 0);
    // Just the path and the enumeration are logged, with their type numbers 11 and 16. The missing
    // image, the null rectangle and the Yes for a requested No pass without a message.
    EXPECT_EQ(log.lines, QStringList({QStringLiteral("converting stack item 11 to object"),
                                      QStringLiteral("converting object with stackItemType 16 to stackItem")}));
}
