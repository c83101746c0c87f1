#include "codegen/DLCodeProceduralVisitors.h"

DL_DEFINE_CODE_VISITOR(DLCodeProcedural_Color)
DL_DEFINE_CODE_VISITOR(DLCodeProcedural_Gradient)
DL_DEFINE_CODE_VISITOR(DLCodeProcedural_Shadow)
DL_DEFINE_CODE_VISITOR(DLCodeProcedural_Image)
DL_DEFINE_CODE_VISITOR(DLCodeProcedural_Font)
DL_DEFINE_CODE_VISITOR(DLCodeProcedural_Variable)
DL_DEFINE_CODE_VISITOR(DLCodeProcedural_Library)

// Called by registerProceduralCodeVisitors.
void registerProceduralLibraryVisitors()
{
    DLCodeProcedural_Color::staticClassInfo();
    DLCodeProcedural_Gradient::staticClassInfo();
    DLCodeProcedural_Shadow::staticClassInfo();
    DLCodeProcedural_Image::staticClassInfo();
    DLCodeProcedural_Font::staticClassInfo();
    DLCodeProcedural_Variable::staticClassInfo();
    DLCodeProcedural_Library::staticClassInfo();
}
