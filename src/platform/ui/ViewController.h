#pragma once
// A view controller: owns the loading of one view, from its interface file
// (nibName, loaded with the controller as owner; the file hands the view
// over with setView) or from loadView of a subclass. view() loads it on the
// first request and then calls viewDidLoad.

#include "platform/Nib.h"
#include "platform/Object.h"

#include <QPointer>
#include <QString>

#include <optional>

namespace platform::ui {

class View;

class ViewController : public Object, public NibObject {
    DL_OBJECT(ViewController, Object)
public:
    ViewController();
    explicit ViewController(const QString& nibName);
    ~ViewController() override;

    const QString& nibName() const { return m_nibName; }
    View* view();
    void setView(View* view);
    bool isViewLoaded() const { return m_view != nullptr; }

    // Loads the interface file named nibName (nothing without one).
    virtual void loadView();
    virtual void viewDidLoad() {}

private:
    QString m_nibName;
    QPointer<View> m_view;
    std::optional<NibObjects> m_nibObjects;
    bool m_loading = false;
};

} // namespace platform::ui
