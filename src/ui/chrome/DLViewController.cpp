/*
 * Swaps a controller's own view into the place its placeholder holds among the siblings, once,
 * when the controller wakes.
 */
#include "ui/chrome/DLViewController.h"

#include "platform/ui/View.h"

DL_DEFINE_CLASS(DLViewController)
DL_DEFINE_CLASS(DLSelectingArrayController)

void DLViewController::awakeFromNib()
{
    if (!m_viewToSubstitute)
        return;
    // Cleared first: loading the view below wakes this controller again.
    QPointer<platform::ui::View> placeholder = m_viewToSubstitute;
    m_viewToSubstitute = nullptr;
    platform::ui::View* own = view();
    if (!own || !placeholder || own == placeholder)
        return;
    own->setFrame(placeholder->frame());
    own->setAutoresizingMask(placeholder->autoresizingMask());
    if (platform::ui::View* parent = placeholder->superview()) {
        // Added while the placeholder is still there, directly above it, so the view takes the
        // same place in the stacking order.
        parent->addSubview(own, platform::ui::WindowOrderingMode::Above, placeholder);
        own->show();
    } else if (QWidget* widget = placeholder->parentWidget()) {
        own->setParent(widget);
        own->show();
    }
    placeholder->removeFromSuperview();
    // The deletion itself waits for the event loop.
    placeholder->deleteLater();
}
