#include "DLCodeProbe.h"
#include "DLCodeProbeVisitors.h"

DL_DEFINE_CODE_VISITOR(DLCodeProbe_Graphic)
DL_DEFINE_CODE_VISITOR(DLCodeProbe_RectangularGraphic)
DL_DEFINE_CODE_VISITOR(DLCodeProbe_PathGraphic)
DL_DEFINE_CODE_VISITOR(DLCodeProbe_Rectangle)
DL_DEFINE_CODE_VISITOR(DLCodeProbe_RoundedRectangle)
DL_DEFINE_CODE_VISITOR(DLCodeProbe_Oval)
DL_DEFINE_CODE_VISITOR(DLCodeProbe_Polygon)
DL_DEFINE_CODE_VISITOR(DLCodeProbe_Star)
DL_DEFINE_CODE_VISITOR(DLCodeProbe_Bezier)
DL_DEFINE_CODE_VISITOR(DLCodeProbe_Group)
DL_DEFINE_CODE_VISITOR(DLCodeProbe_Frame)
DL_DEFINE_CODE_VISITOR(DLCodeProbe_Symbol)
DL_DEFINE_CODE_VISITOR(DLCodeProbe_Color)
DL_DEFINE_CODE_VISITOR(DLCodeProbe_Gradient)
DL_DEFINE_CODE_VISITOR(DLCodeProbe_Shadow)
DL_DEFINE_CODE_VISITOR(DLCodeProbe_Image)
DL_DEFINE_CODE_VISITOR(DLCodeProbe_Font)
DL_DEFINE_CODE_VISITOR(DLCodeProbe_Variable)
DL_DEFINE_CODE_VISITOR(DLCodeProbe_Library)

void registerProbeCodeVisitors()
{
    DLCodeProbe_Graphic::staticClassInfo();
    DLCodeProbe_RectangularGraphic::staticClassInfo();
    DLCodeProbe_PathGraphic::staticClassInfo();
    DLCodeProbe_Rectangle::staticClassInfo();
    DLCodeProbe_RoundedRectangle::staticClassInfo();
    DLCodeProbe_Oval::staticClassInfo();
    DLCodeProbe_Polygon::staticClassInfo();
    DLCodeProbe_Star::staticClassInfo();
    DLCodeProbe_Bezier::staticClassInfo();
    DLCodeProbe_Group::staticClassInfo();
    DLCodeProbe_Frame::staticClassInfo();
    DLCodeProbe_Symbol::staticClassInfo();
    DLCodeProbe_Color::staticClassInfo();
    DLCodeProbe_Gradient::staticClassInfo();
    DLCodeProbe_Shadow::staticClassInfo();
    DLCodeProbe_Image::staticClassInfo();
    DLCodeProbe_Font::staticClassInfo();
    DLCodeProbe_Variable::staticClassInfo();
    DLCodeProbe_Library::staticClassInfo();
}
