#pragma once
// Shorthands for building bytecode that several compiler files use alike
// (internal to src/Quillbox/QBX). Each file names the ones it uses with a
// using-declaration in its anonymous namespace.

#include "Quillbox/QBX/QBXBytecode.h"
#include "Quillbox/QBX/QBXCompiler.h"
#include "Quillbox/QBX/QBXInstruction.h"
#include "model/graphics/DLPathGraphic.h"

#include <QLatin1String>
#include <QString>

#include <memory>
#include <utility>

namespace qbxcompile {

inline const QString kFill = QStringLiteral("fill");

// A number rounded to two decimals.
inline QBXBytecodePtr number2(double value)
{
    return QBXCompiler::prettyFloat2(value);
}

inline QBXBytecodePtr exact(double value)
{
    return QBXBytecodeWithNumber(value);
}

inline QBXBytecodePtr instruction(unsigned op)
{
    return QBXBytecodeWithInstruction(op);
}

inline QBXBytecodePtr op1(unsigned op, const QBXBytecodePtr& a)
{
    return QBXBytecodeWithOperand(op, a);
}

inline QBXBytecodePtr op2(unsigned op, const QBXBytecodePtr& a, const QBXBytecodePtr& b)
{
    return QBXBytecodeWithTwoOperands(op, a, b);
}

inline QBXBytecodePtr string(const QString& text)
{
    return QBXBytecodeWithString(QBXInstructionMakeString, text);
}

inline QBXBytecodePtr warning(const char* text)
{
    return QBXBytecodeWithString(QBXInstructionWarning, QLatin1String(text));
}

inline void append(const QBXBytecodePtr& result, const QBXBytecodePtr& part)
{
    QBXAppendFragment(*result, part);
}

inline void append(const QBXBytecodePtr& result, QBXBytecodePtr&& part)
{
    QBXAppendFragment(*result, std::move(part));
}

inline DLPathGraphic* pathGraphic(const std::shared_ptr<DLGraphic>& graphic)
{
    return dynamic_cast<DLPathGraphic*>(graphic.get());
}

} // namespace qbxcompile
