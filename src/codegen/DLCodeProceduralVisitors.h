#pragma once
// The visitors of the procedural generator family, one per model class the
// drawing-API targets draw. Each writes the statements and declarations of
// its kind of object through the generator's hooks; the target families
// derive their visitors of the same kind from these.

#include "codegen/DLCodeVisitor.h"

// Graphics.
DL_DECLARE_CODE_VISITOR(DLCodeProcedural_Graphic, DLCodeVisitor)
DL_DECLARE_CODE_VISITOR(DLCodeProcedural_RectangularGraphic, DLCodeProcedural_Graphic)
DL_DECLARE_CODE_VISITOR(DLCodeProcedural_PathGraphic, DLCodeProcedural_RectangularGraphic)
DL_DECLARE_CODE_VISITOR(DLCodeProcedural_Rectangle, DLCodeProcedural_PathGraphic)
DL_DECLARE_CODE_VISITOR(DLCodeProcedural_RoundedRectangle, DLCodeProcedural_PathGraphic)
DL_DECLARE_CODE_VISITOR(DLCodeProcedural_Oval, DLCodeProcedural_PathGraphic)
DL_DECLARE_CODE_VISITOR(DLCodeProcedural_Polygon, DLCodeProcedural_PathGraphic)
DL_DECLARE_CODE_VISITOR(DLCodeProcedural_Star, DLCodeProcedural_PathGraphic)
DL_DECLARE_CODE_VISITOR(DLCodeProcedural_Bezier, DLCodeProcedural_PathGraphic)
DL_DECLARE_CODE_VISITOR(DLCodeProcedural_Group, DLCodeProcedural_RectangularGraphic)
DL_DECLARE_CODE_VISITOR(DLCodeProcedural_Frame, DLCodeProcedural_RectangularGraphic)
DL_DECLARE_CODE_VISITOR(DLCodeProcedural_Symbol, DLCodeProcedural_RectangularGraphic)

// Library items, fonts and the library.
DL_DECLARE_CODE_VISITOR(DLCodeProcedural_Color, DLCodeVisitor)
DL_DECLARE_CODE_VISITOR(DLCodeProcedural_Gradient, DLCodeVisitor)
DL_DECLARE_CODE_VISITOR(DLCodeProcedural_Shadow, DLCodeVisitor)
DL_DECLARE_CODE_VISITOR(DLCodeProcedural_Image, DLCodeVisitor)
DL_DECLARE_CODE_VISITOR(DLCodeProcedural_Font, DLCodeVisitor)
DL_DECLARE_CODE_VISITOR(DLCodeProcedural_Variable, DLCodeVisitor)
DL_DECLARE_CODE_VISITOR(DLCodeProcedural_Library, DLCodeVisitor)

// Registers every procedural visitor class by name. The generator calls it,
// which also keeps the visitors' files linked into programs that never name
// a visitor class directly.
void registerProceduralCodeVisitors();
