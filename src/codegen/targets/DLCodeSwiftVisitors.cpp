/*
 * Defines the visitor families declared for the macOS and iOS Swift targets.
 */
#include "codegen/targets/DLCodeSwiftVisitors.h"

DL_DEFINE_CODE_TARGET_VISITORS(DLCodeOSXSwift)
DL_DEFINE_CODE_TARGET_VISITORS(DLCodeIOSSwift)
