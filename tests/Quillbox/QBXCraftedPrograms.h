#pragma once
// Small drawing programs crafted to cost far more to run than their size:
// a string doubled until it is huge, layers nested thousands deep, and a
// blurred fill in a backward loop carrying a long comment. The interpreter
// must end each quickly with its "past its … budget" failure. The tests run
// them and the bytecode fuzz target starts from them.

#include "Quillbox/QBX/QBXBytecode.h"
#include "Quillbox/QBX/QBXInstruction.h"

#include <QByteArray>
#include <QString>

#include <utility>
#include <vector>

namespace qbxcrafted {

// "ab" concatenated with itself 28 times (2^29 UTF-16 units unbounded).
inline QByteArray stringDoubling()
{
    QBXBytecode p;
    p.appendInstructionWithString(QBXInstructionMakeString, QStringLiteral("ab"));
    p.appendInstruction(QBXInstructionSet);
    p.appendUnsignedInteger(0);
    for (int i = 0; i < 28; ++i) {
        for (int k = 0; k < 2; ++k) {
            p.appendInstruction(QBXInstructionId);
            p.appendUnsignedInteger(0);
        }
        p.appendInstruction(QBXInstructionConcat);
        p.appendInstruction(QBXInstructionSet);
        p.appendUnsignedInteger(0);
    }
    p.appendInstruction(QBXInstructionHalt);
    return p.data();
}

// 8,000 one-byte BeginTransparencyLayer.
inline QByteArray nestedLayers()
{
    QBXBytecode p;
    for (int i = 0; i < 8000; ++i)
        p.appendInstruction(QBXInstructionContextBeginTransparencyLayer);
    p.appendInstruction(QBXInstructionHalt);
    return p.data();
}

// A fill of the whole context with a blur-40 shadow, repeated by a jump
// back to its start, after 60 KB of comment (15,000 characters of four bytes).
inline QByteArray blurredFillLoop()
{
    QBXBytecode p;
    p.appendInstructionWithString(QBXInstructionComment, QString(15000, QLatin1Char('x')));
    for (double v : {0.0, 0.0, 0.0, 1.0})
        p.appendOptimalNumber(v);
    p.appendInstruction(QBXInstructionMakeColor);
    for (double v : {3.0, -3.0, 40.0})
        p.appendOptimalNumber(v);
    p.appendInstruction(QBXInstructionMakeShadow);
    p.appendInstruction(QBXInstructionContextSetShadow);
    const qint64 loop = p.length();
    p.appendInstruction(QBXInstructionBegin);
    for (double v : {-1000.0, -1000.0, 3000.0, 3000.0})
        p.appendOptimalNumber(v);
    p.appendInstruction(QBXInstructionMakeRect);
    p.appendInstruction(QBXInstructionMakePathRect);
    for (double v : {1.0, 0.5, 0.0, 1.0})
        p.appendOptimalNumber(v);
    p.appendInstruction(QBXInstructionMakeColor);
    p.appendInstruction(QBXInstructionPathDrawFill);
    p.appendInstruction(QBXInstructionEnd);
    p.appendInstruction(QBXInstructionJump);
    p.appendDelta(qint32(loop - (p.length() + 4)));
    p.appendInstruction(QBXInstructionHalt);
    return p.data();
}

// Name and program of each, as the fuzz target names its seeds.
inline std::vector<std::pair<QString, QByteArray>> all()
{
    return {{QStringLiteral("crafted-string-doubling"), stringDoubling()},
            {QStringLiteral("crafted-nested-layers"), nestedLayers()},
            {QStringLiteral("crafted-blurred-fill-loop"), blurredFillLoop()}};
}

} // namespace qbxcrafted
