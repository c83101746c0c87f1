/*
 * Builds the check box button, which starts without a variable.
 */
#include "ui/sidebar/DLTableCheckBoxButton.h"

#include "model/library/DLVariable.h"

DLTableCheckBoxButton::DLTableCheckBoxButton(const platform::Rect& frame, QWidget* parent) : Control(frame, parent) {}
