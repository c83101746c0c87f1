/*
 * Holds the constructor and completes the types that the QPointer members name.
 */
#include "ui/sidebar/DLPlainFlippedView.h"

#include "ui/library/DLConnectionSourceView.h"

#include "platform/ui/Control.h"

DLPlainFlippedView::DLPlainFlippedView(const platform::Rect& frame, QWidget* parent) : View(frame, parent) {}
