#include "model/graphics/DLPathGraphic.h"

DL_DEFINE_CLASS(DLPathGraphic)
