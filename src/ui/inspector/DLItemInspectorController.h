#pragma once
// The controller of one inspector section: loads the section's interface
// file (the first time its view is asked for), carries the box title, the
// toggle-header flag and the marker protocol every inspected object must
// want, and is what the section's controls bind to ("items.selection.<key>":
// `items` is the panel's array controller while the section is shown, null
// while it is not, so hidden sections show no selection and write nothing).
// Editing requests of the section's pickers go to the panel unchanged.

#include "model/graphics/DLGraphicAttribute.h"
#include "platform/ArrayController.h"
#include "platform/ClassRegistry.h"
#include "platform/Nib.h"
#include "ui/inspector/DLLibraryItemEditorProtocol.h"

#include <QPointer>
#include <QString>

#include <memory>
#include <optional>

class DLConnectionButton;
class DLDocument;
class DLInspectorView;
class DLInspectorViewController;
class QWidget;

class DLItemInspectorController : public platform::Object, public platform::NibObject,
                                  public DLDocumentProvider,
                                  public DLLibraryItemEditorProtocol {
    DL_OBJECT(DLItemInspectorController, platform::Object)
public:
    DLItemInspectorController() = default;
    // The interface file is loaded later, when the view is first asked for.
    DLItemInspectorController(const QString& nibName, const QString& sectionName, bool collapsibleHeader,
                              const QString& protocol);
    ~DLItemInspectorController() override;

    const QString& nibName() const { return m_nibName; }
    const QString& sectionName() const { return m_sectionName; }
    bool isCollapsibleHeader() const { return m_isCollapsibleHeader; }
    // Empty: no condition.
    const QString& protocol() const { return m_protocol; }

    const std::shared_ptr<platform::ArrayController>& items() const { return m_items; }
    virtual void setItems(const std::shared_ptr<platform::ArrayController>& items);
    const platform::ObjectPtr& item() const { return m_item; }
    void setItem(const platform::ObjectPtr& item);
    std::shared_ptr<DLDocument> document() const override { return m_document.lock(); }
    void setDocument(const std::shared_ptr<DLDocument>& document) { m_document = document; }
    DLInspectorViewController* inspectorViewController() const { return m_inspectorViewController; }
    void setInspectorViewController(DLInspectorViewController* panel) { m_inspectorViewController = panel; }

    // Loads the interface file on first use; a section whose file is
    // unknown gets an empty view.
    DLInspectorView* view();
    bool isViewLoaded() const { return m_viewLoaded; }
    // The interface file's outlet.
    void setView(DLInspectorView* view);

    // ---- editing requests, forwarded to the panel
    QWidget* lastViewUsedForEditingItem() const override;
    void stopEditing() override;
    void editColor(const std::shared_ptr<DLColor>& color, QWidget* view) override;
    void editGradient(const std::shared_ptr<DLGradient>& gradient, QWidget* view) override;
    void editShadow(const std::shared_ptr<DLShadow>& shadow, QWidget* view) override;
    void editImage(const std::shared_ptr<DLImage>& image, QWidget* view) override;
    void editVariable(const std::shared_ptr<DLVariable>& variable, QWidget* view) override;
    void editConnectionOfAttribute(const QString& attribute, const QString& attributeValueKeyPath, const QString& type,
                                   DLConnectionButton* control);

private:
    QString m_nibName;
    QString m_sectionName;
    QString m_protocol;
    bool m_isCollapsibleHeader = false;
    std::shared_ptr<platform::ArrayController> m_items;
    platform::ObjectPtr m_item;
    std::weak_ptr<DLDocument> m_document;
    DLInspectorViewController* m_inspectorViewController = nullptr;
    QPointer<DLInspectorView> m_view;
    bool m_viewLoaded = false;
    std::optional<platform::NibObjects> m_nibObjects;
};

using DLItemInspectorControllerPtr = std::shared_ptr<DLItemInspectorController>;

// The section of one symbol parameter: its interface file is loaded (with
// the parameter already set) before its first items controller arrives.
class DLItemVirtualAttributeInspectorController : public DLItemInspectorController {
    DL_OBJECT(DLItemVirtualAttributeInspectorController, DLItemInspectorController)
public:
    DLItemVirtualAttributeInspectorController() = default;
    using DLItemInspectorController::DLItemInspectorController;

    const DLGraphicAttributePtr& virtualAttribute() const { return m_virtualAttribute; }
    void setVirtualAttribute(const DLGraphicAttributePtr& attribute) { m_virtualAttribute = attribute; }
    void setItems(const std::shared_ptr<platform::ArrayController>& items) override;

private:
    DLGraphicAttributePtr m_virtualAttribute;
};

// The identity section's controller: no behaviour of its own.
class DLIdentityInspectorController : public DLItemInspectorController {
    DL_OBJECT(DLIdentityInspectorController, DLItemInspectorController)
public:
    DLIdentityInspectorController() = default;
    using DLItemInspectorController::DLItemInspectorController;
};
