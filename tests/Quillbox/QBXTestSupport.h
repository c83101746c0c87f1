/*
 * Assembles small QBX programs and gives them a context and a host to run against. A test chains
 * Program calls, operands before the instruction that consumes them, and hands bytes() to a
 * QBXMachine together with arguments(). Requests for named resources and nested symbols then reach
 * FakeHost, which answers from what the test stored in it and logs the request. Arguments hold
 * plain pointers, so the context, values and host must outlive the machine. stepTo pauses the
 * machine before a chosen instruction so that its stack can be inspected.
 */
#pragma once
// Helpers for the drawing-program tests: a small program writer, a host
// that answers from maps and records what it was asked, and runs into a
// bitmap context.

#include "Quillbox/QBX/QBXBytecode.h"
#include "Quillbox/QBX/QBXInstruction.h"
#include "Quillbox/QBX/QBXInterpret.h"
#include "Quillbox/QBX/QBXInterpreterContext.h"

#include "platform/Bitmap.h"
#include "platform/Context.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <set>

namespace qbxtest {

// Writes programs instruction by instruction, noting the codes it wrote.
class Program {
public:
    Program& op(unsigned code)
    {
        m_codes.insert(code);
        m_b.appendInstruction(code);
        return *this;
    }
    Program& num(double x)
    {
        // The encoding is picked inside appendOptimalNumber, so the code to note is the first byte
        // of the same number encoded on its own. The cast to uint8_t keeps a byte above 127 from
        // becoming a huge unsigned value where char is signed.
        m_codes.insert(uint8_t(QBXBytecodeWithNumber(x)->data().at(0)));
        m_b.appendOptimalNumber(x);
        return *this;
    }
    // Forces the full Num encoding, for values such as NaN, infinity or 1.0000001 that a test
    // wants written without a choice of shorter form.
    Program& exactDouble(double x)
    {
        op(QBXInstructionNum);
        m_b.appendNumber(x);
        return *this;
    }
    Program& string(const QString& s) { return stringOp(QBXInstructionMakeString, s); }
    Program& stringOp(unsigned code, const QString& s)
    {
        m_codes.insert(code);
        m_b.appendInstructionWithString(code, s);
        return *this;
    }
    Program& id(unsigned code, quint32 index)
    {
        op(code);
        m_b.appendUnsignedInteger(index);
        return *this;
    }
    Program& jump(unsigned code, qint32 delta)
    {
        op(code);
        m_b.appendDelta(delta);
        return *this;
    }
    Program& count(unsigned code, quint32 n)
    {
        op(code);
        m_b.appendCount(n);
        return *this;
    }
    Program& byteOp(unsigned code, unsigned byte)
    {
        op(code);
        m_b.appendByte(byte);
        return *this;
    }
    Program& rect(double x, double y, double w, double h)
    {
        // The operands go on the stack in the order x, y, width, height. Negative sizes are
        // written as they are.
        return num(x).num(y).num(w).num(h).op(QBXInstructionMakeRect);
    }
    Program& point(double x, double y) { return num(x).num(y).op(QBXInstructionMakePoint); }
    Program& size(double w, double h) { return num(w).num(h).op(QBXInstructionMakeSize); }
    Program& color(double r, double g, double b, double a) { return num(r).num(g).num(b).num(a).op(QBXInstructionMakeColor); }
    // Appends bytes that are already encoded, so a test can spell out an exact encoding. Their
    // codes are not noted, and codes() will not list them.
    Program& raw(const QByteArray& bytes)
    {
        QByteArray d = m_b.data();
        d.append(bytes);
        m_b.setData(d);
        return *this;
    }
    Program& halt() { return op(QBXInstructionHalt); }
    // Ends with a Halt just when the caller has added one.
    QByteArray bytes() const { return m_b.data(); }
    quint64 length() const { return m_b.length(); }
    const std::set<unsigned>& codes() const { return m_codes; }

private:
    QBXBytecode m_b;
    std::set<unsigned> m_codes;
};

// A host answering from maps; records the names it was asked for.
class FakeHost : public QBXInterpreterContext {
public:
    // A name absent from a map yields that type's default value, which for colors and gradients is
    // a null pointer.
    QHash<QString, std::shared_ptr<const platform::Color>> colors;
    QHash<QString, std::shared_ptr<const platform::Gradient>> gradients;
    QHash<QString, platform::Value> shadows;
    QHash<QString, platform::Bitmap> images;
    QHash<QString, double> densities;
    quint64 symbolResult = 0;
    // Requests in the order they came, each with its kind in front, such as "color Sky", so one
    // list shows both what was asked and when.
    QStringList asked;
    // Called for each nested symbol, with the parameters it was given.
    std::function<quint64(const QString&, platform::Context&, const platform::ValueDictionary&)> drawSymbol;

    std::shared_ptr<const platform::Color> colorWithName(const QString& name) override
    {
        asked << QStringLiteral("color ") + name;
        return colors.value(name);
    }
    std::shared_ptr<const platform::Gradient> gradientWithName(const QString& name) override
    {
        asked << QStringLiteral("gradient ") + name;
        return gradients.value(name);
    }
    platform::Value shadowWithName(const QString& name) override
    {
        asked << QStringLiteral("shadow ") + name;
        return shadows.value(name);
    }
    double pixelDensityOfImageWithName(const QString& name, double displayScale) override
    {
        asked << QStringLiteral("density ") + name;
        // An image without an entry gets the display scale it was asked for.
        return densities.value(name, displayScale);
    }
    platform::Bitmap imageWithName(const QString& name, platform::Context&, bool, double, platform::ColorSpace) override
    {
        asked << QStringLiteral("image ") + name;
        return images.value(name);
    }
    quint64 drawSymbolWithIdentifier(const QString& identifier, platform::Context& context, platform::ColorSpace,
                                     const platform::ValueDictionary& parameters, double, bool) override
    {
        asked << QStringLiteral("symbol ") + identifier;
        // symbolResult counts just when no drawSymbol function is set.
        return drawSymbol ? drawSymbol(identifier, context, parameters) : symbolResult;
    }
};

// A small bitmap context to run value programs in.
inline std::unique_ptr<platform::Context> scratchContext(int width = 8, int height = 8)
{
    return platform::Context::bitmapContext(platform::Bitmap(width, height), 1);
}

inline QBXMachine::Arguments arguments(platform::Context& context, const platform::ValueDictionary* values = nullptr,
                                       QBXInterpreterContext* host = nullptr)
{
    QBXMachine::Arguments a;
    a.context = &context;
    a.parameterValues = values;
    a.host = host;
    return a;
}

// Steps the machine until the next instruction to run is at `offset`.
inline void stepTo(QBXMachine& machine, quint64 offset)
{
    // The offset must be the start of an instruction the program reaches. Otherwise the machine
    // runs on until it finishes, so callers check isFinished() afterwards.
    while (!machine.isFinished() && machine.cursor() != offset)
        machine.step();
}

} // namespace qbxtest
