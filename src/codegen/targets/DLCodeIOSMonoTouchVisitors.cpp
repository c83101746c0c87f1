/*
 * Defines, through one macro, the iOS C# visitor family.
 */
#include "codegen/targets/DLCodeIOSMonoTouchVisitors.h"

DL_DEFINE_CODE_TARGET_VISITORS(DLCodeIOSMonoTouch)
