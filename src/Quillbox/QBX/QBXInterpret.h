#pragma once
// The interpreter of drawing programs: a stack machine that runs a program
// from its first byte to Halt, drawing into a graphics context and asking its
// host (QBXInterpreterContext) for the library items the program names.
//
// Programs come from documents and peers, so nothing in them is trusted:
// every inline operand is checked against the bytes that remain, every
// stack operand against the stack and its expected type before the
// instruction uses any of them. A failed check stops the run as Halt does
// (every reference released). Identifier indexes beyond the program's length,
// counts beyond the stack and a stack deeper than the program could build
// stop it too. The work of a run is bounded, so that a few hundred bytes
// cannot hold a thread or gigabytes for long: strings no longer than
// kMaximumStringLength, transparency layers nested no deeper than
// kMaximumLayerDepth and holding no more than kMaximumLayerPixels, and a budget of steps and drawing work that each
// instruction run for the first time raises and each repeat spends (see
// step()): a compiled program, whose jumps all go forward, runs every
// instruction once and never reaches it, while a loop stops after a bounded
// amount of drawing, however much comment it carries. Each ends the run as
// a failed check does, with "program runs past its … budget". Whatever
// saves and transparency layers the program leaves open are closed when the
// run ends, so the caller's context is as it was.

#include "Quillbox/QBX/QBXBinaryData.h"
#include "Quillbox/QBX/QBXStackItem.h"

#include "platform/Color.h"
#include "platform/Value.h"

#include <QByteArray>
#include <QString>

#include <algorithm>
#include <vector>

namespace platform {
class Context;
}
class QBXInterpreterContext;

// The lowest bit of a run's result: the drawing used something a PDF context
// cannot reproduce.
constexpr quint64 QBXResultNotPDFCompatible = 1;

quint64 QBXInterpret(const QByteArray& program, platform::Context& context, platform::ColorSpace colorSpace,
                     const platform::ValueDictionary& parameterValues, double displayScale, bool flipped,
                     QBXInterpreterContext* interpreterContext, bool isIOS7);

// One run. QBXInterpret makes one and runs it; tests may step through it and
// look at the stack and the variable table between instructions.
class QBXMachine {
public:
    struct Arguments {
        platform::Context* context = nullptr;
        platform::ColorSpace colorSpace = platform::ColorSpace::SRGB;
        const platform::ValueDictionary* parameterValues = nullptr;
        double displayScale = 1;
        bool flipped = false;
        QBXInterpreterContext* host = nullptr;
        bool isIOS7 = false;
    };

    static constexpr qint64 kInitialStackCapacity = 10;
    static constexpr quint64 kInitialVariableCapacity = 50;

    QBXMachine(const QByteArray& program, const Arguments& arguments);
    ~QBXMachine();
    QBXMachine(const QBXMachine&) = delete;
    QBXMachine& operator=(const QBXMachine&) = delete;

    // Executes one instruction; false once the run is over (Halt, a failed
    // check, the end of the bytes, the step budget), after which the machine
    // has released everything.
    bool step();
    // Steps to the end; the result flags.
    quint64 run();
    bool isFinished() const { return m_finished; }
    // True when the run ended on a failed check instead of Halt.
    bool stoppedOnFailure() const { return m_failed; }

    quint64 result() const { return m_result; }
    // Instructions run so far.
    quint64 steps() const { return m_steps; }
    quint64 cursor() const { return m_cursor; }
    qint64 top() const { return m_top; }
    qint64 stackCapacity() const { return qint64(m_stack.size()); }
    // Position 0 is the bottom.
    const QBXStackItem& stackItem(qint64 position) const { return m_stack[size_t(position)]; }
    quint64 variableCapacity() const { return quint64(m_variables.size()); }
    const QBXStackItem& variable(quint64 index) const { return m_variables[size_t(index)]; }
    int scopeDepth() const { return int(m_scopeCount); }

    // Runs nested inside this thread's current run (symbols drawing symbols).
    static int nestingDepth();
    static constexpr int kMaximumNesting = 32;
    // UTF-16 units of the longest string a run makes (Concat).
    static constexpr qint64 kMaximumStringLength = qint64(1) << 16;
    // Transparency layers open in the context at once, the caller's included.
    static constexpr int kMaximumLayerDepth = 64;
    // Device pixels that the layers this thread's runs opened may hold at
    // once: a layer is a surface as large as the clip (or the rectangle it
    // is given), 4 bytes a pixel, so 32 MB, as much as 32 layers of a
    // 512 x 512 pixel tile, or kLayersOfTheContext layers as large as the
    // outermost run's context when that is more: a drawing with a few nested
    // transparent groups must still draw into a large export. The first
    // layer opens whatever its size.
    static constexpr double kMaximumLayerPixels = double(1 << 23);
    static constexpr double kLayersOfTheContext = 4;
    // The pixels layers may hold for runs into a context of `contextPixels`.
    static double layerPixelBudget(double contextPixels)
    {
        return std::max(kMaximumLayerPixels, kLayersOfTheContext * contextPixels);
    }
    // The budget: a run starts with kInitialWork units; each instruction
    // costs one unit per run, and the first run of each instruction adds
    // kWorkPerInstruction. Painting repeated at one place costs besides the
    // device pixels it may touch (the clip's), weighted by the shadow blur,
    // in units of kPixelsPerWorkUnit.
    static constexpr quint64 kInitialWork = 4096;
    static constexpr quint64 kWorkPerInstruction = 64;
    static constexpr double kPixelsPerWorkUnit = 256;
    // The drawing work a repeated instruction costs now (0 for one that paints nothing).
    quint64 repeatedDrawingWork(unsigned op) const;
    // Device pixels of the context's clip, at most a cairo surface's.
    double clipDevicePixels() const;
    // Whether a layer of `pixels` fits the layer budgets; if so, counts it
    // as held until the context's layer depth falls below it again.
    bool holdLayer(double pixels);
    // Steps that all runs nested inside one outermost run may take together
    // (default 2^23); answers the previous limit. Tests lower it.
    static quint64 setNestedStepLimit(quint64 steps);

private:
    struct Scope {
        std::vector<quint32> variables;  // first given a value while current
        qint64 savedTop = -1;
    };
    // Operand type expectations beyond the plain types.
    static constexpr qint64 kAnyType = -1;   // anything but Unused
    static constexpr qint64 kBoolType = -2;  // Yes or No

    bool execute(unsigned op);
    bool executeControl(unsigned op);
    bool executeParameter(unsigned op);
    bool executeValue(unsigned op);
    bool executePaint(unsigned op);
    bool executeDrawing(unsigned op);
    void finish();
    void unwindContext();

    // ---- operand checks ------------------------------------------------------
    // Stops the run with a soft assertion naming what failed.
    bool fail(const QString& message);
    // The n operands on top of the stack have these types (item1 deepest),
    // checked from the top down.
    bool expect(std::initializer_list<qint64> types);
    bool expectCount(quint64 n);
    // The n (1 or 2) operands on top are numbers; the common case checked first.
    bool expectNums(int n)
    {
        if (m_top + 1 >= n && m_stack[size_t(m_top)].itemType == QBXStackItemTypeNum
            && (n == 1 || m_stack[size_t(m_top - 1)].itemType == QBXStackItemTypeNum))
            return true;
        return n == 1 ? expect({QBXStackItemTypeNum}) : expect({QBXStackItemTypeNum, QBXStackItemTypeNum});
    }
    // Replaces two numbers on top by a result that holds no reference.
    void replaceTwoNums(const QBXStackItem& result) { m_stack[size_t(--m_top)] = result; }
    // Item k (1-based, 1 deepest) of the n on top.
    QBXStackItem& item(int k, int n) { return m_stack[size_t(m_top - n + k)]; }
    QBXStackItem& topItem() { return m_stack[size_t(m_top)]; }

    // ---- stack ---------------------------------------------------------------
    bool push(const QBXStackItem& item);
    // Releases the n operands on top and puts the result in item1's place.
    void replace(int n, const QBXStackItem& result);
    // Releases and removes the n operands on top.
    void drop(qint64 n);
    // Moves item1 of n into result position after dropping the others.
    void keepFirst(int n);

    // ---- variables -----------------------------------------------------------
    bool validIdentifier(quint64 index);
    void growVariables(quint64 index);

    // ---- inline operands -------------------------------------------------------
    bool operandsFit() { return !QBXReadFailed(m_cursor) || fail(QStringLiteral("operand past the end of the program")); }

    QByteArray m_program;  // keeps the bytes alive while running
    QBXBytes m_bytes;
    Arguments m_args;
    quint64 m_cursor = 0;
    quint64 m_result = 0;
    quint64 m_steps = 0;
    quint64 m_work = 0;
    quint64 m_workBudget = 0;
    std::vector<bool> m_ranBefore;  // per program byte: an instruction started there
    qint64 m_stackLimit = 0;

    std::vector<QBXStackItem> m_stack;
    qint64 m_top = -1;
    std::vector<QBXStackItem> m_variables;
    std::vector<Scope> m_scopes;  // [0] is the root; reused between Begin/End
    size_t m_scopeCount = 1;

    QBXBox* m_lastClipPath = nullptr;
    int m_entryStateDepth = 0;
    int m_entryLayerDepth = 0;
    bool m_finished = false;
    bool m_failed = false;
    bool m_halted = false;
    bool m_nested = false;      // counted in this thread's nesting depth
    bool m_isNestedRun = false; // runs inside another run of this thread
};
