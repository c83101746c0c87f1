#pragma once
// Walkers: loops over a program's instructions that read something out of it
// without drawing it. Each understands only the instructions it needs and
// skips the inline operands of the others.
//
// Programs come from documents and peers: no walker reads outside the
// program's bytes or its own stacks, and every walker stops at the program's
// end, at a byte that is no instruction and at an operand that does not fit.
// A malformed program ends the walk with what was found so far (and a log
// line); nothing is asserted.

#include "Quillbox/QBX/QBXBinaryData.h"
#include "Quillbox/QBX/QBXParameter.h"

#include "platform/Color.h"
#include "platform/OrderedSet.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

using QBXParameterList = std::vector<std::shared_ptr<QBXParameter>>;

// The parameters the program declares, in declaration order, with their
// defaults and bounds as objects. The walk covers the header and the
// parameter block: the first instruction of any other kind ends it. Colours
// are made in `colorSpace`.
QBXParameterList QBXParameters(const QByteArray& program, platform::ColorSpace colorSpace);

// The names of the library items and symbols the program asks its host for
// (the text of the MakeString before each named lookup; a symbol key without
// its leading package mark), in order of first use.
platform::OrderedSet<QString> QBXExternalResourceIdentifiers(const QByteArray& program);

// The canvas name of the program's header (a number, then two strings: the
// second is the name); the empty string when the program does not start so.
QString QBXCanvasName(const QByteArray& program);

// A readable listing: one line per statement, expressions written inline,
// four blanks of indentation per open scope. Identifier names by index when
// given (an index without a name prints as var<index>).
QString QBXPrettyPrint(const QByteArray& program, const QStringList* identifiers);

// Logs one line per instruction, "| <offset of the next instruction>\t<name>
// <operand>", up to and including Halt or the program's end.
void QBXDisassembleInstruction(const QByteArray& program, const QStringList* identifiers);

// The inline operands of an instruction: moves the cursor past them (the
// cursor reads as failed when they do not fit). False for a byte that is no
// instruction.
bool QBXSkipInlineOperands(unsigned op, const QBXBytes& bytes, quint64& cursor);
