/*
 * Loads a controller's view through loadView when it is first asked for, then reports it with
 * viewDidLoad.
 */
#include "platform/ui/ViewController.h"

#include "platform/ui/View.h"

namespace platform::ui {

DL_DEFINE_CLASS(ViewController)

ViewController::ViewController() = default;

ViewController::ViewController(const QString& nibName) : m_nibName(nibName) {}

ViewController::~ViewController() = default;

View* ViewController::view()
{
    if (!m_view && !m_loading) {
        // A view() call made from inside loadView sees this flag and returns the current pointer
        // without loading again.
        m_loading = true;
        loadView();
        m_loading = false;
        if (m_view)
            viewDidLoad();
    }
    return m_view;
}

void ViewController::setView(View* view) { m_view = view; }

void ViewController::loadView()
{
    if (!m_nibName.isEmpty())
        m_nibObjects = Nib::load(m_nibName, this);
}

} // namespace platform::ui
