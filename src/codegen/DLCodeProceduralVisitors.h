#pragma once
// The visitors of the procedural generator family, one per model class the
// drawing-API targets draw. Each writes the statements and declarations of
// its kind of object through the generator's hooks; the target families
// derive their visitors of the same kind from these.

#include "codegen/DLCodeVisitor.h"

#include "codegen/DLCodeProceduralLibraryVisitors.h"
#include "codegen/DLCodeProceduralVariable.h"

#include <memory>

class DLCodeProcedural;
class DLGraphic;

// Graphics. What the main-resource assembly asks of them: the drawing
// statements of a graphic (the root group's are the method's body) and the
// declaration of a frame or group that places other graphics.
class DLCodeProcedural_Graphic : public DLCodeVisitor {
    DL_OBJECT(DLCodeProcedural_Graphic, DLCodeVisitor)

public:
    // Nothing here; the graphic visitors write their statements.
    virtual QString drawingOfGraphic(const std::shared_ptr<DLGraphic>& graphic, DLCodeProcedural& code);
    // Nothing here; the frame and group visitors declare their rectangles.
    virtual QString declarationOfFrame(const std::shared_ptr<DLGraphic>& frame, DLCodeProcedural& code);
};
DL_DECLARE_CODE_VISITOR_WITH_SUFFIXES(DLCodeProcedural_RectangularGraphic, DLCodeProcedural_Graphic)
DL_DECLARE_CODE_VISITOR_WITH_SUFFIXES(DLCodeProcedural_PathGraphic, DLCodeProcedural_RectangularGraphic)
DL_DECLARE_CODE_VISITOR(DLCodeProcedural_Rectangle, DLCodeProcedural_PathGraphic)
DL_DECLARE_CODE_VISITOR_WITH_SUFFIXES(DLCodeProcedural_RoundedRectangle, DLCodeProcedural_PathGraphic)
DL_DECLARE_CODE_VISITOR_WITH_SUFFIXES(DLCodeProcedural_Oval, DLCodeProcedural_PathGraphic)
DL_DECLARE_CODE_VISITOR(DLCodeProcedural_Polygon, DLCodeProcedural_PathGraphic)
DL_DECLARE_CODE_VISITOR(DLCodeProcedural_Star, DLCodeProcedural_PathGraphic)
DL_DECLARE_CODE_VISITOR(DLCodeProcedural_Bezier, DLCodeProcedural_PathGraphic)
DL_DECLARE_CODE_VISITOR(DLCodeProcedural_Group, DLCodeProcedural_RectangularGraphic)
DL_DECLARE_CODE_VISITOR(DLCodeProcedural_Frame, DLCodeProcedural_RectangularGraphic)
DL_DECLARE_CODE_VISITOR(DLCodeProcedural_Symbol, DLCodeProcedural_RectangularGraphic)

// Library items, fonts and the library: DLCodeProceduralLibraryVisitors.h
// and DLCodeProceduralVariable.h.

// Registers every procedural visitor class by name. The generator calls it,
// which also keeps the visitors' files linked into programs that never name
// a visitor class directly.
void registerProceduralCodeVisitors();
