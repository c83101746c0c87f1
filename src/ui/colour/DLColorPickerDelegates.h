#pragma once
// What the colour picker's parts tell their owner.

class QObject;
class DLColorPickerController;

// A control of the picker changed its value: the ramp sends it with
// itself; the picker also gets it from its sliders, component fields and
// the magnifier, and tells them apart by the sender.
class DLColorPickerRampControlDelegate {
public:
    virtual ~DLColorPickerRampControlDelegate() = default;
    virtual void controlValueDidChange(QObject* sender) = 0;
};

// Told immediately before the picker writes a new colour to its target, so
// that the owner can first give the target a colour of its own (a shared,
// derived or system colour is never edited in place). The picker asks the
// target where to write only after this returns.
class DLColorPickerDelegate {
public:
    virtual ~DLColorPickerDelegate() = default;
    virtual void willChangeColor(DLColorPickerController& picker) = 0;
};
