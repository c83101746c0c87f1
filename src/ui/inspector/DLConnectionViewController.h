#pragma once
// The binding editor: a popover opened from a connection button, in which
// the user picks another variable of a type the attribute accepts and, for
// numbers, the offset added to the variable. It is configured anew on every
// showing (the panel sets the attribute, its value key path, the type name
// and the button first) and lets go of its bindings on every closing.
//
// The variable pop-up and the offset field edit the inspected graphics
// through the panel's items: "selection.<key path>__VAR" and
// "selection.<key path>__VAROFFSET".
//
// Main thread only.

#include "platform/ui/Popover.h"
#include "ui/inspector/DLLibraryItemEditorProtocol.h"

#include <QPointer>
#include <QString>

#include <functional>
#include <memory>

class DLConnectionButton;
class DLInspectorViewController;
class DLTextField;
class DLVariablePopUpButton;
namespace platform {
class ArrayController;
}
namespace platform::ui {
class View;
}

class DLConnectionViewController : public platform::ui::PopoverDelegate,
                                   public DLDocumentProvider,
                                   public DLLibraryItemEditorProtocol {
public:
    // Widths of the variable pop-up with and without the offset beside it.
    static constexpr double kPopUpWidthWithOffset = 159;
    static constexpr double kPopUpWidthAlone = 257;

    DLConnectionViewController();
    ~DLConnectionViewController() override;

    const QString& type() const { return m_type; }
    void setType(const QString& type) { m_type = type; }
    const QString& attribute() const { return m_attribute; }
    void setAttribute(const QString& attribute) { m_attribute = attribute; }
    const QString& attributeValueKeyPath() const { return m_attributeValueKeyPath; }
    void setAttributeValueKeyPath(const QString& keyPath) { m_attributeValueKeyPath = keyPath; }
    DLConnectionButton* control() const { return m_control; }
    void setControl(DLConnectionButton* control) { m_control = control; }
    DLInspectorViewController* inspectorViewController() const { return m_inspectorViewController; }
    void setInspectorViewController(DLInspectorViewController* panel) { m_inspectorViewController = panel; }
    // Told when the popover closes.
    void setEditingWasStoppedHandler(std::function<void()> handler) { m_editingWasStopped = std::move(handler); }

    // The popover's content, made on first use.
    platform::ui::View* view();
    DLVariablePopUpButton* popupButton();
    DLTextField* offsetTextField();
    QWidget* offsetView();

    void popoverWillShow(platform::ui::Popover& popover) override;
    void popoverWillClose(platform::ui::Popover& popover) override;

    std::shared_ptr<DLDocument> document() const override;
    // The pop-up's editor requests go to the panel.
    void editVariable(const std::shared_ptr<DLVariable>& variable, QWidget* view) override;
    void stopEditing() override;
    void editColor(const std::shared_ptr<DLColor>&, QWidget*) override {}
    void editGradient(const std::shared_ptr<DLGradient>&, QWidget*) override {}
    void editShadow(const std::shared_ptr<DLShadow>&, QWidget*) override {}
    void editImage(const std::shared_ptr<DLImage>&, QWidget*) override {}
    QWidget* lastViewUsedForEditingItem() const override;

private:
    void makeView();
    std::shared_ptr<platform::ArrayController> items() const;

    QString m_type;
    QString m_attribute;
    QString m_attributeValueKeyPath;
    QPointer<DLConnectionButton> m_control;
    DLInspectorViewController* m_inspectorViewController = nullptr;
    std::function<void()> m_editingWasStopped;
    std::unique_ptr<platform::ui::View> m_view;
    QPointer<DLVariablePopUpButton> m_popupButton;
    QPointer<DLTextField> m_offsetTextField;
    QPointer<QWidget> m_offsetView;
    bool m_awake = false;
};
