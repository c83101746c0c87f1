#pragma once
// The inspector's value transformers. Bindings name them by class name
// ("DLAngleValueTransformer"), which resolves to a new instance through the
// class registry; none is registered under a name by hand.
//
// Numeric ones read their input as a single-precision number (a string gives
// its leading number); null gives null, and a kind without a number (array,
// dictionary, data, geometry, object) throws InternalInconsistencyException
// "Value (<kind>) does not respond to -floatValue.", which the binding logs.
// Boolean ones answer false for null. Main thread only, like bindings.

#include "platform/ValueTransformer.h"

#define DL_INSPECTOR_TRANSFORMER(Name)                                        \
    class Name : public platform::ValueTransformer {                          \
        DL_OBJECT(Name, platform::ValueTransformer)                           \
    public:                                                                   \
        QString transformedValueClass() const override;                       \
        bool allowsReverseTransformation() const override;                    \
        platform::Value transformedValue(const platform::Value& value) const override; \
        platform::Value reverseTransformedValue(const platform::Value& value) const override; \
    };

// Angles: forward 90 − v into [0, 360); reverse 90 − v into (−180, 180].
DL_INSPECTOR_TRANSFORMER(DLAngleValueTransformer)
// 90 − v both ways (the arc slider's angle).
DL_INSPECTOR_TRANSFORMER(DLArcAngleValueTransformer)
// (360 − v) mod 360 both ways.
DL_INSPECTOR_TRANSFORMER(DLClockwiseAngleValueTransformer)
// −v both ways; zero gives +0.
DL_INSPECTOR_TRANSFORMER(DLNegateValueTransformer)
// Rounded to whole numbers, tenths and thousandths (halves away from zero).
DL_INSPECTOR_TRANSFORMER(DLRoundValueTransformer)
DL_INSPECTOR_TRANSFORMER(DLRound1ValueTransformer)
DL_INSPECTOR_TRANSFORMER(DLRound3ValueTransformer)
// v × 100 forward, v / 100 back.
DL_INSPECTOR_TRANSFORMER(DLPercentValueTransformer)

// Booleans that enable or hide controls.
DL_INSPECTOR_TRANSFORMER(DLAtLeastTwoValueTransformer)
DL_INSPECTOR_TRANSFORMER(DLIsBezierValueTransformer)
DL_INSPECTOR_TRANSFORMER(DLIsIOSValueTransformer)
DL_INSPECTOR_TRANSFORMER(DLIsOSXValueTransformer)
DL_INSPECTOR_TRANSFORMER(DLIsMonoTouchValueTransformer)
DL_INSPECTOR_TRANSFORMER(DLIsTargetNotCapableOfGeneratingScalableMethodsTransformer)
DL_INSPECTOR_TRANSFORMER(DLIsNotCocoaIOSTargetValueTransformer)
DL_INSPECTOR_TRANSFORMER(DLCanvasUsageDoesNotGeneratePublicDrawingMethod)
DL_INSPECTOR_TRANSFORMER(DLHasGarbageCollectionTransformer)
DL_INSPECTOR_TRANSFORMER(DLHasFixedYAxisTransformer)

// Strings: null shown and stored as ""; a colour operation code as its name.
DL_INSPECTOR_TRANSFORMER(DLNonNilStringValueTransformer)
DL_INSPECTOR_TRANSFORMER(DLColorOperationNameTransformer)

#undef DL_INSPECTOR_TRANSFORMER

// Makes sure the classes above are registered (a program that never names
// one in code would otherwise lose them to the linker). Idempotent.
void DLRegisterInspectorValueTransformers();
