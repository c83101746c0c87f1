/*
 * Keeps one set of item editors per panel and shows them in popovers anchored to the view that
 * asked. itemEditors makes the set on first use and wires each editor back to the panel. The edit
 * functions then follow much the same path: return on a null item or view, close what is open,
 * remember the view, configure the editor and show its popover. editVariable departs from this by
 * sparing the binding popover when the request comes from inside it.
 */
#include "ui/inspector/DLColorViewControllerInspector.h"

#include "model/library/DLColor.h"
#include "model/library/DLGradient.h"
#include "model/library/DLImage.h"
#include "model/library/DLShadow.h"
#include "model/library/DLVariable.h"
#include "ui/inspector/DLConnectionButton.h"
#include "ui/inspector/DLInspectorViewController.h"

#include <QPointer>

DLInspectorItemEditors::DLInspectorItemEditors()
{
    for (platform::ui::Popover* popover : {&colorPopover, &gradientPopover, &shadowPopover, &imagePopover, &variablePopover, &connectionPopover}) {
        popover->setBehavior(platform::ui::Popover::Behavior::Transient);
        popover->setAnimates(true);
    }
    connectionPopover.setDelegate(&connectionEditor);
    colorEditor.setPopover(&colorPopover);
    gradientEditor.setPopover(&gradientPopover);
    shadowEditor.setPopover(&shadowPopover);
    imageEditor.setPopover(&imagePopover);
    variableEditor.setPopover(&variablePopover);
}

DLInspectorItemEditors::~DLInspectorItemEditors()
{
    // Closing comes while the delegate is still set, so the binding editor can still drop its
    // bindings in popoverWillClose.
    closeAll();
    // Members are destroyed in reverse order of declaration, so connectionEditor goes before
    // connectionPopover, which must not keep a pointer to it.
    connectionPopover.setDelegate(nullptr);
    // The editors' views go with the editors, not with the popovers.
    for (platform::ui::Popover* popover : {&colorPopover, &gradientPopover, &shadowPopover, &imagePopover, &variablePopover, &connectionPopover})
        popover->setContentView(nullptr);
}

void DLInspectorItemEditors::closeAll()
{
    for (platform::ui::Popover* popover : {&colorPopover, &gradientPopover, &shadowPopover, &imagePopover, &variablePopover, &connectionPopover})
        if (popover->isShown())
            popover->close();
}

DLInspectorItemEditors& DLInspectorViewController::itemEditors()
{
    if (!m_itemEditors) {
        m_itemEditors = std::make_shared<DLInspectorItemEditors>();
        // The handler holds a bare this, and setInspectorViewController below stores one too, so
        // the editors must not call back once the panel is gone.
        auto stopped = [this] { editingWasStopped(); };
        m_itemEditors->colorEditor.setEditingWasStoppedHandler(stopped);
        m_itemEditors->gradientEditor.setEditingWasStoppedHandler(stopped);
        m_itemEditors->shadowEditor.setEditingWasStoppedHandler(stopped);
        m_itemEditors->imageEditor.setEditingWasStoppedHandler(stopped);
        m_itemEditors->variableEditor.setEditingWasStoppedHandler(stopped);
        m_itemEditors->connectionEditor.setEditingWasStoppedHandler(stopped);
        m_itemEditors->connectionEditor.setInspectorViewController(this);
    }
    return *m_itemEditors;
}

namespace {

// Sets the content only when it differs, so a reopened editor keeps its view in place. The
// rectangle is in the view's own coordinates and covers it whole: for a 120 by 22 view it is (0,
// 0, 120, 22).
template <class Editor>
void showEditor(Editor& editor, platform::ui::Popover& popover, QWidget* view)
{
    if (popover.contentView() != editor.view())
        popover.setContentView(editor.view());
    popover.showRelativeToRect(platform::Rect(0, 0, view->width(), view->height()), view,
                               platform::ui::RectEdge::MaxX);
}

} // namespace

void DLInspectorViewController::editColor(const std::shared_ptr<DLColor>& color, QWidget* view)
{
    if (!color || !view)
        return;
    // Closing comes before the new view is recorded, so a handler run by the closing still finds
    // the previous view. A null colour or view has returned earlier and leaves open popovers
    // alone.
    closeAllPopovers();
    m_lastViewUsedForEditingItem = view;
    DLInspectorItemEditors& editors = itemEditors();
    editors.colorEditor.setDocument(document());
    editors.colorEditor.setColor(color);
    showEditor(editors.colorEditor, editors.colorPopover, view);
}

void DLInspectorViewController::editGradient(const std::shared_ptr<DLGradient>& gradient, QWidget* view)
{
    if (!gradient || !view)
        return;
    closeAllPopovers();
    m_lastViewUsedForEditingItem = view;
    DLInspectorItemEditors& editors = itemEditors();
    editors.gradientEditor.setDocument(document());
    editors.gradientEditor.setGradient(gradient);
    showEditor(editors.gradientEditor, editors.gradientPopover, view);
}

void DLInspectorViewController::editShadow(const std::shared_ptr<DLShadow>& shadow, QWidget* view)
{
    if (!shadow || !view)
        return;
    closeAllPopovers();
    m_lastViewUsedForEditingItem = view;
    DLInspectorItemEditors& editors = itemEditors();
    editors.shadowEditor.setDocument(document());
    editors.shadowEditor.setShadow(shadow);
    showEditor(editors.shadowEditor, editors.shadowPopover, view);
}

void DLInspectorViewController::editImage(const std::shared_ptr<DLImage>& image, QWidget* view)
{
    if (!image || !view)
        return;
    closeAllPopovers();
    m_lastViewUsedForEditingItem = view;
    DLInspectorItemEditors& editors = itemEditors();
    editors.imageEditor.setDocument(document());
    editors.imageEditor.setImage(image);
    showEditor(editors.imageEditor, editors.imagePopover, view);
}

void DLInspectorViewController::editVariable(const std::shared_ptr<DLVariable>& variable, QWidget* view)
{
    if (!variable || !view)
        return;
    DLInspectorItemEditors& editors = itemEditors();
    // The binding editor stays open under the variable it names.
    const bool fromBinding = editors.connectionPopover.isShown() && editors.connectionEditor.view()
                             && editors.connectionEditor.view()->isAncestorOf(view);
    // This loop stands in for closeAllPopovers so that one popover can be spared: a request from a
    // view inside the shown binding editor closes up to five, a request from elsewhere up to six.
    for (platform::ui::Popover* popover : {&editors.colorPopover, &editors.gradientPopover, &editors.shadowPopover,
                                           &editors.imagePopover, &editors.variablePopover, &editors.connectionPopover})
        if (popover->isShown() && !(fromBinding && popover == &editors.connectionPopover))
            popover->close();
    m_lastViewUsedForEditingItem = view;
    editors.variableEditor.setDocument(document());
    editors.variableEditor.setVariable(variable);
    showEditor(editors.variableEditor, editors.variablePopover, view);
}

void DLInspectorViewController::editConnectionOfAttribute(const QString& attribute, const QString& attributeValueKeyPath,
                                                          const QString& type, DLConnectionButton* control)
{
    if (!control)
        return;
    // Closing first lets popoverWillClose clear the highlight of the button the editor still
    // holds; after setControl it would reach the new button and leave the old one lit.
    closeAllPopovers();
    DLInspectorItemEditors& editors = itemEditors();
    DLConnectionViewController& editor = editors.connectionEditor;
    // These four must be set before showing, since popoverWillShow reads them to build the key
    // paths, filter the types and decide on the offset field.
    editor.setAttribute(attribute);
    editor.setAttributeValueKeyPath(attributeValueKeyPath);
    editor.setControl(control);
    editor.setType(type);
    if (editors.connectionPopover.contentView() != editor.view())
        editors.connectionPopover.setContentView(editor.view());
    m_lastViewUsedForEditingItem = control;
    editors.connectionPopover.showRelativeToRect(platform::Rect(0, 0, control->width(), control->height()), control,
                                                 platform::ui::RectEdge::MinY);
}
