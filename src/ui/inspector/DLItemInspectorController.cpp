/*
 * Loads a section's interface file when view() is first called and keeps its bindings until the
 * destructor. setItems and setItem announce each real change under the property names registered
 * below, which is how bound controls follow a new controller or item. Editing requests pass
 * through m_inspectorViewController and are dropped while it is null. The virtual attribute
 * subclass loads its interface before storing the items, so its parameter has to be set ahead of
 * the first setItems call.
 */
#include "ui/inspector/DLItemInspectorController.h"

#include "model/document/DLDocument.h"
#include "platform/KeyValue.h"
#include "ui/inspector/DLInspectorView.h"
#include "ui/inspector/DLInspectorViewController.h"

DL_DEFINE_CLASS(DLItemInspectorController, [](auto& c) {
    using C = DLItemInspectorController;
    // "items" and "item" must stay spelled as in the change scopes of setItems and setItem, since
    // observers find both the value and its notices by that string.
    c.property("items", [](const C& o) { return platform::Value(platform::ObjectPtr(o.items())); });
    c.property("item", [](const C& o) { return platform::Value(o.item()); });
    c.property("document", [](const C& o) { return platform::Value(platform::ObjectPtr(o.document())); });
})
DL_DEFINE_CLASS(DLItemVirtualAttributeInspectorController, [](auto& c) {
    using C = DLItemVirtualAttributeInspectorController;
    c.property("virtualAttribute",
               [](const C& o) { return platform::Value(platform::ObjectPtr(o.virtualAttribute())); });
})
DL_DEFINE_CLASS(DLIdentityInspectorController)

DLItemInspectorController::DLItemInspectorController(const QString& nibName, const QString& sectionName,
                                                     bool collapsibleHeader, const QString& protocol)
    : m_nibName(nibName), m_sectionName(sectionName), m_protocol(protocol), m_isCollapsibleHeader(collapsibleHeader)
{
}

DLItemInspectorController::~DLItemInspectorController()
{
    // The bindings of the section's controls go first, then the view (a
    // detached view has no parent to delete it).
    m_nibObjects.reset();
    // The QPointer reads null when a parent widget has already deleted the view, and deleting null
    // does nothing; with a plain pointer the view could be freed twice.
    delete m_view.data();
}

void DLItemInspectorController::setItems(const std::shared_ptr<platform::ArrayController>& items)
{
    if (items == m_items)
        return;
    // The scope has to be created before the assignment and outlive it, so that the change falls
    // inside the notice. Setting the same controller again has already returned and notifies
    // nobody.
    platform::KeyValueChangeScope notice(this, QStringLiteral("items"));
    m_items = items;
}

void DLItemInspectorController::setItem(const platform::ObjectPtr& item)
{
    if (item == m_item)
        return;
    platform::KeyValueChangeScope notice(this, QStringLiteral("item"));
    m_item = item;
}

void DLItemInspectorController::setView(DLInspectorView* view)
{
    m_view = view;
}

DLInspectorView* DLItemInspectorController::view()
{
    if (!m_viewLoaded) {
        // Set before loading, so that a call of view() made during the load does not start a
        // second one.
        m_viewLoaded = true;
        m_nibObjects = platform::Nib::load(m_nibName, this);
        // Still null when the load did not reach setView. The substitute comes from no interface
        // file, so it is woken by hand.
        if (!m_view) {
            m_view = new DLInspectorView(platform::Rect(0, 0, 260, 0));
            m_view->awakeFromNib();
        }
    }
    // Null if the view was deleted after loading, as m_viewLoaded stays true and nothing is built
    // again.
    return m_view;
}

QWidget* DLItemInspectorController::lastViewUsedForEditingItem() const
{
    return m_inspectorViewController ? m_inspectorViewController->lastViewUsedForEditingItem() : nullptr;
}

void DLItemInspectorController::stopEditing()
{
    if (m_inspectorViewController)
        m_inspectorViewController->stopEditing();
}

void DLItemInspectorController::editColor(const std::shared_ptr<DLColor>& color, QWidget* view)
{
    if (m_inspectorViewController)
        m_inspectorViewController->editColor(color, view);
}

void DLItemInspectorController::editGradient(const std::shared_ptr<DLGradient>& gradient, QWidget* view)
{
    if (m_inspectorViewController)
        m_inspectorViewController->editGradient(gradient, view);
}

void DLItemInspectorController::editShadow(const std::shared_ptr<DLShadow>& shadow, QWidget* view)
{
    if (m_inspectorViewController)
        m_inspectorViewController->editShadow(shadow, view);
}

void DLItemInspectorController::editImage(const std::shared_ptr<DLImage>& image, QWidget* view)
{
    if (m_inspectorViewController)
        m_inspectorViewController->editImage(image, view);
}

void DLItemInspectorController::editVariable(const std::shared_ptr<DLVariable>& variable, QWidget* view)
{
    if (m_inspectorViewController)
        m_inspectorViewController->editVariable(variable, view);
}

void DLItemInspectorController::editConnectionOfAttribute(const QString& attribute, const QString& attributeValueKeyPath,
                                                          const QString& type, DLConnectionButton* control)
{
    if (m_inspectorViewController)
        m_inspectorViewController->editConnectionOfAttribute(attribute, attributeValueKeyPath, type, control);
}

void DLItemVirtualAttributeInspectorController::setItems(const std::shared_ptr<platform::ArrayController>& items)
{
    // The interface wakes with the parameter set before any items arrive.
    view();
    // Later calls find the view loaded and go straight to the base class, which ignores an
    // unchanged controller.
    DLItemInspectorController::setItems(items);
}
