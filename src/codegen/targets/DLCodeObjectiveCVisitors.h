#pragma once
// The visitor families of the macOS and iOS Objective-C targets
// (DLCodeOSXObjectiveC_Oval, DLCodeIOSObjectiveC_Color, ...). A target's
// specialisations of a kind are partial specialisations of the kind's layer
// (DLCodeTargetVisitorFamily.h), included above the families they shape.

#include "codegen/targets/DLCodeTargetColors.h"
#include "codegen/targets/DLCodeTargetContainers.h"
#include "codegen/targets/DLCodeTargetFont.h"
#include "codegen/targets/DLCodeTargetGradient.h"
#include "codegen/targets/DLCodeTargetImage.h"
#include "codegen/targets/DLCodeTargetOutlines.h"
#include "codegen/targets/DLCodeTargetShadow.h"
#include "codegen/targets/DLCodeTargetVariable.h"
#include "codegen/targets/DLCodeTargetVisitorFamily.h"

DL_DECLARE_CODE_TARGET_VISITORS(DLCodeOSXObjectiveC)
DL_DECLARE_CODE_TARGET_VISITORS(DLCodeIOSObjectiveC)
