/*
 * Runs a drawing program as a stack machine: step() takes one code byte, charges it to a work
 * budget, and execute() looks up its family and hands it to that family's handler. Handlers check
 * inline and stack operands first; a failed check goes through fail(), which marks the run and
 * returns false up to step(), and step() then calls finish(). Stack items and variable slots own
 * references, so moving, copying or dropping an item has to keep the counts balanced. Thread-local
 * state ties nested runs to the outermost one, which sets their shared step and layer allowances.
 * A machine must therefore be built, stepped and finished on the same thread.
 */
#include "Quillbox/QBX/QBXInterpret.h"

#include "Quillbox/QBX/QBXInstruction.h"
#include "Quillbox/QBX/QBXInterpreterContext.h"
#include "Quillbox/QBX/QBXParameter.h"

#include "platform/Assert.h"
#include "platform/Context.h"

#include <algorithm>
#include <cmath>
#include <utility>

using platform::Value;

namespace {

// Machines of this thread that are constructed and not yet finished: the constructor adds one and
// finish() takes it off, so a finished machine that still exists no longer counts.
thread_local int t_nestingDepth = 0;
// Steps left for the runs nested inside the outermost run of this thread. A
// damaged document whose symbol draws itself twice would otherwise run 2^32
// nested programs within the nesting limit.
thread_local quint64 t_nestedStepsLeft = 0;
// Shared by all threads, unlike its neighbours. It is copied into t_nestedStepsLeft when an
// outermost run is constructed, so a change does not affect runs already under way.
quint64 g_nestedStepLimit = quint64(1) << 23;
// The device pixels of each transparency layer this thread's runs opened,
// by the context's layer depth below it (0 for layers a run did not open).
// Nested runs draw into their caller's context, so they share it.
thread_local std::vector<double> t_layerPixels;
// What they may hold together, set by the outermost run from its context.
thread_local double t_layerPixelBudget = QBXMachine::kMaximumLayerPixels;

} // namespace

quint64 QBXInterpret(const QByteArray& program, platform::Context& context, platform::ColorSpace colorSpace,
                     const platform::ValueDictionary& parameterValues, double displayScale, bool flipped,
                     QBXInterpreterContext* interpreterContext, bool isIOS7)
{
    // The machine keeps pointers to the caller's context and values, which is sound here because
    // it lives no longer than this call. A run that stops on a failed check still returns the
    // flags gathered so far, so the result does not tell failure from Halt.
    QBXMachine::Arguments arguments;
    arguments.context = &context;
    arguments.colorSpace = colorSpace;
    arguments.parameterValues = &parameterValues;
    arguments.displayScale = displayScale;
    arguments.flipped = flipped;
    arguments.host = interpreterContext;
    arguments.isIOS7 = isIOS7;
    QBXMachine machine(program, arguments);
    return machine.run();
}

int QBXMachine::nestingDepth() { return t_nestingDepth; }

quint64 QBXMachine::setNestedStepLimit(quint64 steps)
{
    return std::exchange(g_nestedStepLimit, steps);
}

QBXMachine::QBXMachine(const QByteArray& program, const Arguments& arguments)
    : m_program(program), m_bytes(m_program), m_args(arguments)
{
    // Static because the machine stores its address. With it in place, later lookups can use
    // parameterValues without a null test.
    static const platform::ValueDictionary kNoValues;
    if (!m_args.parameterValues)
        m_args.parameterValues = &kNoValues;
    // Parameters are looked up by string, so an entry with a number as its key can never match. It
    // is logged and the run goes on.
    for (const auto& entry : m_args.parameterValues->entries())
        if (entry.first.isNumber())
            platform::logLine(QStringLiteral("Bad Interpreter Key"));

    m_workBudget = kInitialWork;
    // One flag per byte rather than per instruction, because a jump may land on any byte, even
    // inside another instruction's operands. This also caps the budget: a program of 100 bytes can
    // raise it to at most 4096 + 100 * 64 = 10,496 units.
    m_ranBefore.assign(size_t(m_bytes.length), false);
    // Every push is an instruction of at least one byte, run once.
    m_stackLimit = qint64(m_bytes.length) + 16;
    m_stack.resize(size_t(kInitialStackCapacity));
    m_variables.resize(size_t(kInitialVariableCapacity));
    m_scopes.resize(1);
    // The depths to which unwindContext() returns. They must be read before the first instruction
    // runs, or the program's own saves would be taken for the caller's.
    if (m_args.context) {
        m_entryStateDepth = m_args.context->gStateDepth();
        m_entryLayerDepth = m_args.context->transparencyLayerDepth();
    }
    if (!platform::isRGBColorSpace(m_args.colorSpace))
        m_args.colorSpace = platform::ColorSpace::DeviceRGB;  // colours are given as red, green, blue, alpha
    // Only the outermost run resets the shared allowances. If a nested run did so too, each nested
    // symbol would start with a full step allowance and forget the layers its callers hold. For a
    // 2048 x 2048 clip the layer budget is 4 * 4,194,304 = 16,777,216 pixels; for 1024 x 1024 the
    // product is 4,194,304, so the fixed minimum of 8,388,608 applies.
    if (t_nestingDepth == 0) {
        t_nestedStepsLeft = g_nestedStepLimit;
        t_layerPixels.clear();
        t_layerPixelBudget = layerPixelBudget(m_args.context ? clipDevicePixels() : 0);
    }
    ++t_nestingDepth;
    m_nested = true;
    // Read after the increment, so a depth of 1 is the outermost run itself.
    m_isNestedRun = t_nestingDepth > 1;
}

// Covers a machine that is destroyed before its run ended; after a completed run finish() returns
// at once.
QBXMachine::~QBXMachine() { finish(); }

quint64 QBXMachine::run()
{
    while (step()) {
    }
    return m_result;
}

bool QBXMachine::step()
{
    if (m_finished)
        return false;
    // Checked before the code byte is read. An empty program stops here, and so does a jump to
    // exactly the program's length, which the jump itself accepts.
    if (m_cursor >= m_bytes.length) {
        fail(QStringLiteral("program ends without Halt"));
        finish();
        return false;
    }
    // Must come before the work is charged, because repeatedDrawingWork() dereferences the
    // context.
    if (!m_args.context) {
        fail(QStringLiteral("no context to draw into"));
        finish();
        return false;
    }
    const unsigned op = m_bytes.bytes[m_cursor];
    // The first run of an instruction raises the budget; a repeat spends it,
    // and a repeat that paints spends its pixels too. A program whose jumps
    // all go forward never runs short, whatever its length or its drawing;
    // a comment is one instruction however long its text.
    ++m_steps;
    ++m_work;
    // Example: a loop of three instructions that paint nothing raises the budget to 4096 + 3 * 64
    // = 4288 on its first pass. Later passes only spend, so the 4289th step fails. The charge
    // comes before execute(), so the step that breaks the budget draws nothing.
    if (!m_ranBefore[size_t(m_cursor)]) {
        m_ranBefore[size_t(m_cursor)] = true;
        m_workBudget += kWorkPerInstruction;
    } else {
        m_work += repeatedDrawingWork(op);
    }
    bool overBudget = m_work > m_workBudget;
    // Nested runs are held to both limits: their own work budget and the step allowance they
    // share. The outermost run does not draw on the shared one.
    if (m_isNestedRun) {
        if (t_nestedStepsLeft == 0)
            overBudget = true;
        else
            --t_nestedStepsLeft;
    }
    if (overBudget) {
        fail(QStringLiteral("program runs past its step budget"));
        finish();
        return false;
    }
    // Moved past the code byte before dispatch, so that handlers read their inline operands
    // straight from the cursor.
    ++m_cursor;
    if (!execute(op)) {
        // execute() returns false for Halt and for a failed check alike; m_failed tells them
        // apart. finish() reads m_halted, so it has to be set first.
        m_halted = !m_failed;
        finish();
        return false;
    }
    return true;
}

namespace {

enum class Family : uint8_t { None, Control, Parameter, Value, Paint, Drawing };

// The family of each code byte: dispatch is one table lookup per instruction.
struct FamilyTable {
    Family family[256];
    FamilyTable()
    {
        // The first matching test wins, so the order matters. The parameter test has no upper end
        // and takes every instruction code from its start upwards that an earlier test did not
        // claim, and Value receives whatever is left.
        for (unsigned op = 0; op < 256; ++op) {
            Family f = Family::None;
            if (!QBXIsInstruction(op))
                f = Family::None;
            else if (op <= QBXInstructionVersion)
                f = Family::Control;
            else if (op == QBXInstructionSymbolDraw)
                f = Family::Drawing;
            else if (op >= QBXInstructionParameterNumber)
                f = Family::Parameter;
            else if ((op >= QBXInstructionMakeColor && op <= QBXInstructionImageDrawSingle)
                     || op == QBXInstructionContextSetShadow)
                f = Family::Paint;
            else if (op == QBXInstructionMakeFont || op == QBXInstructionStringDraw
                     || op == QBXInstructionStringBoundingRect
                     || (op >= QBXInstructionMakePathRect && op <= QBXInstructionPathGetBoundingBox)
                     || (op >= QBXInstructionContextBeginTransparencyLayer && op <= QBXInstructionContextAccessScaleRatio))
                f = Family::Drawing;
            else
                f = Family::Value;
            family[op] = f;
        }
    }
};

const FamilyTable kFamilies;

} // namespace

bool QBXMachine::execute(unsigned op)
{
    switch (kFamilies.family[op]) {
    case Family::Value: return executeValue(op);
    case Family::Control: return executeControl(op);
    case Family::Parameter: return executeParameter(op);
    case Family::Paint: return executePaint(op);
    case Family::Drawing: return executeDrawing(op);
    case Family::None: break;
    }
    // An unknown code is not a failure: it is logged and skipped as a single byte, and the run
    // continues with the byte after it.
    platform::logLine(QStringLiteral("ERROR unknown instruction: %1").arg(op));
    return true;
}

quint64 QBXMachine::repeatedDrawingWork(unsigned op) const
{
    switch (op) {
    // Everything that paints pixels or makes a layer of them.
    case QBXInstructionContextBeginTransparencyLayer:
    case QBXInstructionContextBeginTransparencyLayerWithRect:
    case QBXInstructionContextEndTransparencyLayer:
    case QBXInstructionPathDrawFill:
    case QBXInstructionPathDrawFillEvenOdd:
    case QBXInstructionPathDrawStroke:
    case QBXInstructionImageDrawSingle:
    case QBXInstructionImageDrawTiled:
    case QBXInstructionGradientDrawAngle:
    case QBXInstructionGradientDrawRadial:
    case QBXInstructionGradientDrawTwoPoint:
    case QBXInstructionStringDraw:
        break;
    default:
        return 0;
    }
    const platform::Context& context = *m_args.context;
    double pixels = clipDevicePixels();
    // A blurred shadow is worked out over the clip once more, and a wide
    // blur costs more per pixel.
    if (const auto shadow = context.shadow(); shadow && shadow->shadowBlurRadius() > 0)
        pixels *= 2 + std::min(shadow->shadowBlurRadius(), 1000.0) / 4;
    // Example: a 512 x 512 clip has 262,144 pixels, which makes 1 + 1024 = 1025 units, or 4097
    // with a blur of 8. step() adds its usual one unit to that. The leading 1 keeps painting into
    // an empty clip from being free.
    return 1 + quint64(pixels / kPixelsPerWorkUnit);
}

double QBXMachine::clipDevicePixels() const
{
    const platform::Context& context = *m_args.context;
    // The clip box is in user space, so it goes through the current transform first; the same clip
    // costs more when the program has scaled up.
    const platform::Rect device = context.ctm().transformRect(context.clipBoundingBox());
    const double pixels = device.size.width * device.size.height;
    // A cairo surface is at most 32,767 pixels a side.
    return pixels >= 0 ? std::min(pixels, 32767.0 * 32767.0) : 0;
}

bool QBXMachine::holdLayer(double pixels)
{
    // Must be called before the layer is opened: the present depth is the index the new layer will
    // take in t_layerPixels.
    const int depth = m_args.context->transparencyLayerDepth();
    if (depth >= kMaximumLayerDepth)
        return fail(QStringLiteral("program runs past its layer budget"));
    // Layers closed since (by their End or a restore) hold nothing now.
    t_layerPixels.resize(size_t(depth), 0);
    double held = 0;
    for (const double p : t_layerPixels)
        held += p;
    // The test on held lets a first layer through at any size. With a budget of 8,388,608, a first
    // layer of 10,000,000 pixels opens, but even a one-pixel layer inside it is refused.
    if (held > 0 && held + pixels > t_layerPixelBudget)
        return fail(QStringLiteral("program runs past its layer budget"));
    t_layerPixels.push_back(pixels);
    return true;
}

// ---- checks ------------------------------------------------------------------

bool QBXMachine::fail(const QString& message)
{
    platform::softAssertionFailed(message);
    // Only marks the run; nothing is released here. Callers must pass the false on at once, so
    // that step() can finish the run while the stack is still consistent.
    m_failed = true;
    return false;
}

bool QBXMachine::expectCount(quint64 n)
{
    // m_top is never below -1, so the sum is not negative and the conversion keeps its value.
    if (quint64(m_top + 1) < n)
        return fail(QStringLiteral("stack holds %1 items, instruction takes %2").arg(m_top + 1).arg(n));
    return true;
}

bool QBXMachine::expect(std::initializer_list<qint64> types)
{
    const int n = int(types.size());
    if (!expectCount(quint64(n)))
        return false;
    // Nothing is popped, so on a failure the operands are still on the stack and finish() releases
    // them.
    for (int k = n; k >= 1; --k) {
        const qint64 want = types.begin()[k - 1];
        const qint64 have = item(k, n).itemType;
        // The Boolean test relies on the No type being odd and Yes being one less: setting the
        // lowest bit then turns either into No, and no other type passes.
        const bool ok = want == kAnyType ? have != QBXStackItemTypeUnused
                        : want == kBoolType ? (have | 1) == QBXStackItemTypeNo
                                            : have == want;
        if (!ok) {
            const QString name = QStringLiteral("item%1.itemType").arg(k);
            if (want == kAnyType)
                return fail(name + QStringLiteral(" != QBXStackItemTypeUnused"));
            if (want == kBoolType)
                return fail(QStringLiteral("(%1 | 1) == QBXStackItemTypeNo").arg(name));
            return fail(name + QStringLiteral(" == ") + QBXStackItemTypeName(want));
        }
    }
    return true;
}

// ---- stack -------------------------------------------------------------------

bool QBXMachine::push(const QBXStackItem& item)
{
    // push() takes over the caller's reference even when it fails, which is why the item is
    // released here. A caller must not release it again.
    if (m_top + 1 >= m_stackLimit) {
        QBXReleaseStackItem(item);
        return fail(QStringLiteral("stack deeper than the program can build"));
    }
    m_stack[size_t(++m_top)] = item;
    // Growing after the store keeps a free slot above the top. With 10 slots, the ninth item
    // brings m_top to 8 and the stack doubles to 20. Growth moves the items, so a reference from
    // item() does not survive a push.
    if (m_top >= qint64(m_stack.size()) - 2)
        m_stack.resize(m_stack.size() * 2);
    return true;
}

void QBXMachine::replace(int n, const QBXStackItem& result)
{
    // The operands are released before the result is stored, so a result that shares something
    // with an operand must already hold its own reference.
    for (int k = 1; k <= n; ++k)
        QBXReleaseStackItem(item(k, n));
    m_top -= n - 1;
    m_stack[size_t(m_top)] = result;
}

void QBXMachine::drop(qint64 n)
{
    for (; n > 0; --n)
        QBXReleaseStackItem(m_stack[size_t(m_top--)]);
}

void QBXMachine::keepFirst(int n)
{
    // Item 1 stays where it is and keeps its reference; lowering the top is enough to make it the
    // result.
    for (int k = 2; k <= n; ++k)
        QBXReleaseStackItem(item(k, n));
    m_top -= n - 1;
}

// ---- variables ---------------------------------------------------------------

bool QBXMachine::validIdentifier(quint64 index)
{
    // Compiled programs number their identifiers densely from 0, and each one
    // appears in an instruction of its own, so an index is always below the
    // program's length.
    if (index >= m_bytes.length)
        return fail(QStringLiteral("identifier index %1 beyond the program").arg(index));
    return true;
}

void QBXMachine::growVariables(quint64 index)
{
    if (index >= m_variables.size())
        m_variables.resize(size_t(2 * index));  // new slots are Unused
}

// ---- control -----------------------------------------------------------------

bool QBXMachine::executeControl(unsigned op)
{
    switch (op) {
    case QBXInstructionBegin: {
        // Scopes stay in the vector after End, so a program that opens and closes many of them
        // reuses their lists instead of allocating again.
        if (m_scopeCount == m_scopes.size())
            m_scopes.emplace_back();
        Scope& scope = m_scopes[m_scopeCount++];
        scope.variables.clear();
        scope.savedTop = m_top;
        return true;
    }
    case QBXInstructionEnd: {
        // Scope 0 is the root and cannot be closed, so Set always finds a current scope.
        if (m_scopeCount <= 1)
            return fail(QStringLiteral("End without Begin"));
        Scope& scope = m_scopes[--m_scopeCount];
        // Items pushed since Begin are dropped. If the scope consumed items from below its start,
        // the top is already lower and nothing is restored.
        if (m_top > scope.savedTop)
            drop(m_top - scope.savedTop);
        // Only variables that got their first value in this scope are cleared. One that was set
        // outside and reassigned inside keeps its new value after End.
        for (quint32 index : scope.variables) {
            QBXReleaseStackItem(m_variables[index]);
            m_variables[index] = QBXStackItem();
        }
        scope.variables.clear();
        return true;
    }
    case QBXInstructionHalt: return false;
    case QBXInstructionIdentifier: {
        const quint32 index = QBXReadUInt32(m_bytes, m_cursor);
        return operandsFit() && push(QBXStackItem::makeIdentifier(index));
    }
    case QBXInstructionId: {
        const quint32 index = QBXReadUInt32(m_bytes, m_cursor);
        if (!operandsFit())
            return false;
        if (index >= m_variables.size() || m_variables[index].itemType == QBXStackItemTypeUnused)
            return fail(QStringLiteral("variables[%1].itemType != QBXStackItemTypeUnused").arg(index));
        const QBXStackItem& value = m_variables[index];
        // The slot and the stack each own a reference from here on, so the retain must come before
        // push(), which gives one up if it fails.
        QBXRetainStackItem(value);
        return push(value);
    }
    case QBXInstructionSet: {
        const quint32 index = QBXReadUInt32(m_bytes, m_cursor);
        if (!operandsFit() || !expect({kAnyType}) || !validIdentifier(index))
            return false;
        growVariables(index);
        QBXStackItem& slot = m_variables[index];
        // Unused marks a slot without a value, which is reliable because Set refuses Unused
        // operands. A slot is listed just once, in the scope that first filled it, so End does not
        // clear it early.
        if (slot.itemType == QBXStackItemTypeUnused)
            m_scopes[m_scopeCount - 1].variables.push_back(index);
        else
            QBXReleaseStackItem(slot);
        // A move: the stack's reference passes to the slot, so there is no retain or release.
        slot = m_stack[size_t(m_top--)];
        return true;
    }
    case QBXInstructionJump:
    case QBXInstructionJumpIfNo: {
        const qint32 delta = QBXReadInt32(m_bytes, m_cursor);
        if (!operandsFit())
            return false;
        bool jump = true;
        if (op == QBXInstructionJumpIfNo) {
            if (!expect({kBoolType}))
                return false;
            // The condition is popped whether or not the jump is taken, so both paths continue
            // with the same stack depth.
            jump = m_stack[size_t(m_top--)].itemType == QBXStackItemTypeNo;
        }
        if (!jump)
            return true;
        // The offset counts from the cursor left by the operand read, not from the jump's code
        // byte: with the cursor at 20, -8 leads to 12 and 0 simply goes on. Signed 64-bit
        // arithmetic lets a target before the start show up as negative.
        const qint64 target = qint64(m_cursor) + delta;
        if (target < 0 || quint64(target) > m_bytes.length)
            return fail(QStringLiteral("jump outside the program"));
        m_cursor = quint64(target);
        return true;
    }
    case QBXInstructionIdenticalObjects: {
        if (!expect({kAnyType, kAnyType}))
            return false;
        const QBXStackItem& a = item(1, 2);
        const QBXStackItem& b = item(2, 2);
        switch (a.itemType) {
        case QBXStackItemTypeString:
        case QBXStackItemTypeObject:
        case QBXStackItemTypeColor:
        case QBXStackItemTypeGradient:
        case QBXStackItemTypeShadow:
        case QBXStackItemTypeImage:
        case QBXStackItemTypePath: break;
        default: return fail(QStringLiteral("item1.itemType is an object type"));
        }
        // Operands of different types end the run; they do not compare as No.
        if (b.itemType != a.itemType)
            return fail(QStringLiteral("item2.itemType == item1.itemType"));
        const auto identity = [](const QBXStackItem& i) -> const void* {
            QBXBox* box = i.box();
            if (!box)
                return nullptr;
            // Two boxes may wrap the same object, so the wrapped pointer is compared instead of
            // the box. Items without a box all have a null identity and so compare as identical.
            if (i.itemType == QBXStackItemTypeObject && i.object().type() == Value::Type::Object)
                return i.object().toObject().get();
            return box->identity();
        };
        bool same = identity(a) == identity(b);
        // The density belongs to the item as well as the picture, so one image at two densities is
        // not identical. Shadows likewise need equal offset and blur.
        if (a.itemType == QBXStackItemTypeImage)
            same = same && a.pixelDensity() == b.pixelDensity();
        if (a.itemType == QBXStackItemTypeShadow)
            same = same && a.shadowOffset() == b.shadowOffset() && a.shadowBlurRadius() == b.shadowBlurRadius();
        // a and b refer to stack slots that this call releases and overwrites, so the comparison
        // has to be complete before it.
        replace(2, QBXStackItem::makeBool(same));
        return true;
    }
    case QBXInstructionComment:
    case QBXInstructionWarning: {
        const quint64 count = QBXReadUInt32(m_bytes, m_cursor);
        // Moves the cursor over the text so that none of its bytes run as instructions.
        return m_bytes.take(m_cursor, count) || operandsFit();
    }
    case QBXInstructionVersion:
        if (!expect({QBXStackItemTypeNum, QBXStackItemTypeString, QBXStackItemTypeString}))
            return false;
        drop(3);
        return true;
    default: return fail(QStringLiteral("no control instruction %1").arg(op));
    }
}

// ---- parameters ----------------------------------------------------------------

namespace {

// The larger of v and min, then the smaller of that and max: max wins when
// min > max, NaN gives min; a result that is not finite is 0.
double clampParameter(double v, double min, double max)
{
    // Example: v = 7, min = 10, max = 5 gives 10 here and 5 on the next line.
    double r = v > min ? v : min;
    r = r < max ? r : max;
    return std::isfinite(r) ? r : 0;
}

} // namespace

bool QBXMachine::executeParameter(unsigned op)
{
    // Numbers, angles and the geometric kinds carry a minimum and a maximum.
    static_assert(QBXParameterOperands::kAnyBoolean == kBoolType);
    const QBXParameterOperands operands = QBXParameterOperandsOf(op);
    if (operands.type == QBXStackItemTypeUnused)
        return fail(QStringLiteral("no parameter instruction %1").arg(op));
    const bool bounded = operands.bounded;
    const qint64 type = operands.type;
    // From the deepest up: two strings, the identifier, then minimum, maximum and default for
    // bounded kinds, or the default alone for the others. The default is thus item n in both
    // layouts.
    const int n = bounded ? 6 : 4;
    const bool typesOk = bounded ? expect({QBXStackItemTypeString, QBXStackItemTypeString, QBXStackItemTypeIdentifier,
                                           type, type, type})
                                 : expect({QBXStackItemTypeString, QBXStackItemTypeString, QBXStackItemTypeIdentifier,
                                           type});
    if (!typesOk)
        return false;
    const quint32 index = item(3, n).identifier();
    // Must precede growVariables(), which would otherwise size the table from whatever index the
    // program supplies.
    if (!validIdentifier(index))
        return false;
    growVariables(index);

    QBXStackItem& defaultItem = item(n, n);
    // The second string is the lookup key.
    const Value key(item(2, n).string());
    const qsizetype found = m_args.parameterValues->indexOf(key);
    QBXStackItem value;
    if (found < 0) {
        // The default is used as it stands, without clamping to the minimum and maximum.
        value = defaultItem;  // moved: the default's reference goes to the slot
    } else {
        const Value& given = m_args.parameterValues->entries()[size_t(found)].second;
        switch (op) {
        case QBXInstructionParameterNumber:
        case QBXInstructionParameterAngle:
            value = QBXStackItem::makeNum(clampParameter(given.toDouble(), item(4, n).num(), item(5, n).num()));
            break;
        case QBXInstructionParameterFrame:
        case QBXInstructionParameterRect: {
            const platform::Rect v = given.toRect();
            const platform::Rect lo = item(4, n).rect();
            const platform::Rect hi = item(5, n).rect();
            value = QBXStackItem::makeRect(platform::Rect(clampParameter(v.origin.x, lo.origin.x, hi.origin.x),
                                                          clampParameter(v.origin.y, lo.origin.y, hi.origin.y),
                                                          clampParameter(v.size.width, lo.size.width, hi.size.width),
                                                          clampParameter(v.size.height, lo.size.height,
                                                                         hi.size.height)));
            break;
        }
        case QBXInstructionParameterPoint: {
            const platform::Point v = given.toPoint();
            const platform::Point lo = item(4, n).point();
            const platform::Point hi = item(5, n).point();
            value = QBXStackItem::makePoint({clampParameter(v.x, lo.x, hi.x), clampParameter(v.y, lo.y, hi.y)});
            break;
        }
        case QBXInstructionParameterSize: {
            const platform::Size v = given.toSize();
            const platform::Size lo = item(4, n).size();
            const platform::Size hi = item(5, n).size();
            value = QBXStackItem::makeSize(
                {clampParameter(v.width, lo.width, hi.width), clampParameter(v.height, lo.height, hi.height)});
            break;
        }
        // The default's type selects the conversion, so this has to happen before the default is
        // released and cleared below.
        default: value = QBXStackItemFromObject(given, defaultItem.itemType); break;
        }
        QBXReleaseStackItem(defaultItem);
    }
    defaultItem = QBXStackItem();  // its reference (if any) went to the slot or was released
    // A program that declares a slot twice must not leak the first value.
    QBXReleaseStackItem(m_variables[index]);
    // The slot is not entered in a scope's list, so a parameter declared inside Begin and End
    // keeps its value after End unless Set had filled the slot there first.
    m_variables[index] = value;
    drop(n);
    return true;
}

// ---- end of the run ------------------------------------------------------------

void QBXMachine::unwindContext()
{
    platform::Context* context = m_args.context;
    if (!context)
        return;
    while (context->gStateDepth() > m_entryStateDepth) {
        const int depth = context->gStateDepth();
        context->restoreGState();
        // A restore that leaves the depth unchanged is taken to be blocked by an open layer, which
        // is then ended. The layer test protects the layers the caller had open at entry.
        if (context->gStateDepth() == depth && context->transparencyLayerDepth() > m_entryLayerDepth)
            context->endTransparencyLayer();
        // Neither call lowered the depth, so trying again would loop forever.
        if (context->gStateDepth() == depth)
            break;
    }
}

void QBXMachine::finish()
{
    if (m_finished)
        return;
    // Set first, so that a later call from the destructor cannot release anything twice.
    m_finished = true;
    // Leftover items are reported only after Halt; a failed check normally leaves its operands
    // behind.
    if (m_top >= 0 && m_halted) {
        platform::logLine(QStringLiteral("Error - non-empty stack"));
        platform::logLine(QStringLiteral("number of items: %1").arg(m_top + 1));
        platform::logLine(QStringLiteral("items:"));
        for (qint64 i = 0; i <= m_top; ++i)
            platform::logLine(QStringLiteral("%1: %2").arg(i).arg(qint64(m_stack[size_t(i)].itemType)));
    }
    drop(m_top + 1);
    // Clears all slots, whatever scope they belong to, including parameters and variables of
    // scopes still open.
    for (QBXStackItem& slot : m_variables) {
        QBXReleaseStackItem(slot);
        slot = QBXStackItem();
    }
    if (m_lastClipPath) {
        m_lastClipPath->release();
        m_lastClipPath = nullptr;
    }
    unwindContext();
    // The flag makes each machine leave the nesting count exactly once. When the count is back at
    // 0, the next machine on this thread is an outermost run and resets the shared allowances.
    if (m_nested) {
        --t_nestingDepth;
        m_nested = false;
    }
}
