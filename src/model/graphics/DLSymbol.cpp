#include "model/graphics/DLSymbol.h"

DL_DEFINE_CLASS(DLSymbol)
