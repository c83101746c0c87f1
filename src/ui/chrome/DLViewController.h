#pragma once
// The base of the panels' view controllers: when an interface file gives it
// a placeholder view, waking the controller puts the controller's own view
// in the placeholder's place (its frame and resizing) and drops the
// placeholder. And the named array controller of the interface files.

#include "platform/ArrayController.h"
#include "platform/ui/ViewController.h"

#include <QPointer>

class DLViewController : public platform::ui::ViewController {
    DL_OBJECT(DLViewController, platform::ui::ViewController)
public:
    DLViewController() = default;
    explicit DLViewController(const QString& nibName) : ViewController(nibName) {}

    platform::ui::View* viewToSubstitute() const { return m_viewToSubstitute; }
    void setViewToSubstitute(platform::ui::View* placeholder) { m_viewToSubstitute = placeholder; }

    void awakeFromNib() override;

private:
    QPointer<platform::ui::View> m_viewToSubstitute;
};

class DLSelectingArrayController : public platform::ArrayController {
    DL_OBJECT(DLSelectingArrayController, platform::ArrayController)
public:
    DLSelectingArrayController() = default;
};
