#pragma once
// What the checks of generated C# share: the members the style class gives
// a drawing (its shared items and the drawing methods of the canvases shown
// as symbols), which the stand-alone compile of a drawing declares.

#include "CheckFixtures.h"

#include <QStringList>

class DLCodeProcedural;

// The style class's members for the shared items of the library and the
// drawing methods of the canvases drawn as symbols.
QStringList csharpStyleClassMembersOf(DLCodeProcedural& code, const CheckDocument& d);
