#pragma once
// The line helper every target file writes its statements with (internal to
// src/codegen/targets; named in each file by a using-declaration).

#include "codegen/DLCodeProcedural.h"
#include "codegen/DLCodeProceduralVisitors.h"

#include <QString>

namespace codegen::targetlines {

// The text indented as the code's current block, with a line break; nothing
// for an empty text.
inline QString lineOf(const QString& text, const DLCodeProcedural& code)
{
    return DLCodeProcedural_Graphic::line(text, code);
}

} // namespace codegen::targetlines
