/*
 * Defines the graphic visitor classes of the procedural family through macros and offers one entry
 * point, registerProceduralCodeVisitors, that asks every class for its static class info. The
 * graphic visitors come first, then the library visitors. The macro list and the registering
 * function name the same twelve graphic classes and have to be kept in step.
 */
#include "codegen/DLCodeProceduralVisitors.h"

DL_DEFINE_CLASS(DLCodeVisitor)

DL_DEFINE_CODE_VISITOR(DLCodeProcedural_Graphic)
DL_DEFINE_CODE_VISITOR(DLCodeProcedural_RectangularGraphic)
DL_DEFINE_CODE_VISITOR(DLCodeProcedural_PathGraphic)
DL_DEFINE_CODE_VISITOR(DLCodeProcedural_Rectangle)
DL_DEFINE_CODE_VISITOR(DLCodeProcedural_RoundedRectangle)
DL_DEFINE_CODE_VISITOR(DLCodeProcedural_Oval)
DL_DEFINE_CODE_VISITOR(DLCodeProcedural_Polygon)
DL_DEFINE_CODE_VISITOR(DLCodeProcedural_Star)
DL_DEFINE_CODE_VISITOR(DLCodeProcedural_Bezier)
DL_DEFINE_CODE_VISITOR(DLCodeProcedural_Group)
DL_DEFINE_CODE_VISITOR(DLCodeProcedural_Frame)
DL_DEFINE_CODE_VISITOR(DLCodeProcedural_Symbol)

namespace {

void registerProceduralGraphicVisitors()
{
    DLCodeProcedural_Graphic::staticClassInfo();
    DLCodeProcedural_RectangularGraphic::staticClassInfo();
    DLCodeProcedural_PathGraphic::staticClassInfo();
    DLCodeProcedural_Rectangle::staticClassInfo();
    DLCodeProcedural_RoundedRectangle::staticClassInfo();
    DLCodeProcedural_Oval::staticClassInfo();
    DLCodeProcedural_Polygon::staticClassInfo();
    DLCodeProcedural_Star::staticClassInfo();
    DLCodeProcedural_Bezier::staticClassInfo();
    DLCodeProcedural_Group::staticClassInfo();
    DLCodeProcedural_Frame::staticClassInfo();
    DLCodeProcedural_Symbol::staticClassInfo();
}

} // namespace

// Declared by hand: if the definition's name or parameters change, this still compiles and the
// build fails at link time.
void registerProceduralLibraryVisitors();

void registerProceduralCodeVisitors()
{
    registerProceduralGraphicVisitors();
    registerProceduralLibraryVisitors();
}
