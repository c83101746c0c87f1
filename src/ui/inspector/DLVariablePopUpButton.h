#pragma once
// Pop-ups that pick a variable for a property of the inspected objects.
// DLVariablePopUpButton (the binding editor's) offers the library's
// variables of the included value types; DLVariableVisibilityPopUpButton
// offers "Always Visible" and the boolean variables ("Visible if …"), and
// shows the old retina-only modes of a graphic that still has one, in the
// invalid colour. Between openings each holds a one-item menu showing the
// current choice; the full menu is built when it opens. A choice is written
// back at the target key path when it differs from the value there;
// choosing the shown variable again opens its editor. The empty value a
// mixed selection shows ("No Variable") is never written to the graphics.
//
// Main thread only.

#include "platform/Binding.h"
#include "platform/ui/PopUpButton.h"
#include "ui/inspector/DLLibraryItemEditorProtocol.h"
#include "ui/sidebar/DLConnectionDestination.h"

#include <QSet>

#include <memory>

class DLDocumentChanges;
class DLLibrary;
class DLVariable;
class NRVObserver;
namespace platform {
class Color;
class ObjectController;
}

class DLVariablePopUpButton : public platform::ui::PopUpButton, public DLPopUpButtonWithVariables {
public:
    static constexpr int kMenuOffsetX = 6;
    static constexpr int kMenuOffsetY = 2;
    static constexpr int kMenuWidthReduction = 12;

    explicit DLVariablePopUpButton(QWidget* parent = nullptr);
    ~DLVariablePopUpButton() override;

    platform::ObjectController* libraryController() const { return m_libraryController; }
    void setLibraryController(platform::ObjectController* controller) { m_libraryController = controller; }
    platform::Object* targetObject() const { return m_targetObject; }
    void setTargetObject(platform::Object* target) { m_targetObject = target; }
    DLDocumentProvider* documentProvider() const { return m_documentProvider; }
    void setDocumentProvider(DLDocumentProvider* provider) { m_documentProvider = provider; }
    DLLibraryItemEditorProtocol* itemEditor() const { return m_itemEditor; }
    void setItemEditor(DLLibraryItemEditorProtocol* editor) { m_itemEditor = editor; }
    const QSet<int>& includedVariableTypes() const { return m_includedVariableTypes; }
    void setIncludedVariableTypes(const QSet<int>& types) { m_includedVariableTypes = types; }
    const QString& targetKeyPath() const { return m_targetKeyPath; }
    // Rebinds the shown value to the new key path; empty: unbound.
    virtual void setTargetKeyPath(const QString& keyPath);

    // Requires a document provider; binds and observes the document.
    virtual void awakeFromNib();
    std::shared_ptr<DLDocument> document() const;

    const std::shared_ptr<DLLibrary>& library() const { return m_library; }
    void setLibrary(const std::shared_ptr<DLLibrary>& library);
    // A variable, the null item, a number (visibility modes), or null for
    // the empty value a mixed selection shows.
    const platform::Value& selectedVariableValue() const { return m_selectedVariableValue; }
    void setSelectedVariableValue(const platform::Value& value);

    // The one-item display menu, and the full menu built on opening.
    void updateApparentSelection();
    void updateMenu();
    virtual void updateSelection();
    // The action of every item.
    virtual void menuDidChangeSelection(platform::MenuItem& item);
    // Shortened in the middle to fit the menu.
    static QString ellipsisedMenuItemString(const QString& title);

    bool isPressed() const { return m_isPressed; }
    void setIsPressed(bool pressed);
    // The title's colour.
    virtual platform::Color textColor() const;

    bool takeValueForBinding(const QString& binding, const platform::Value& value,
                             const platform::BindingValueInfo& info) override;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

    virtual platform::BindingOptions selectedValueBindingOptions() const;
    virtual void addDefaultItemsToMenu(platform::Menu&) {}
    // Whether a library variable is offered, and under which title.
    virtual bool offers(const DLLibraryItem& item) const;
    virtual QString titleForVariable(const DLLibraryItem& item) const;
    void addItemsToMenu(platform::Menu& menu);
    std::shared_ptr<platform::MenuItem> makeItem(const QString& title, const platform::Value& represented);
    // Writes the current value where it differs from the model's.
    void writeBackSelection();

    void bindSelectedValue();

private:
    void documentDidChange(const DLDocumentChanges& changes);

    bool m_isPressed = false;
    platform::ObjectController* m_libraryController = nullptr;
    platform::Object* m_targetObject = nullptr;
    QString m_targetKeyPath;
    DLDocumentProvider* m_documentProvider = nullptr;
    DLLibraryItemEditorProtocol* m_itemEditor = nullptr;
    QSet<int> m_includedVariableTypes;
    std::shared_ptr<DLLibrary> m_library;
    platform::Value m_selectedVariableValue;
    std::unique_ptr<NRVObserver> m_observer;
};

class DLVariableVisibilityPopUpButton : public DLVariablePopUpButton {
public:
    // Tags of the visibility modes.
    enum Mode { AlwaysVisible = 1, RetinaOnly = 2, NonRetinaOnly = 3 };

    explicit DLVariableVisibilityPopUpButton(QWidget* parent = nullptr);

    void setTargetKeyPath(const QString& keyPath) override;
    void awakeFromNib() override;
    void updateSelection() override;
    void menuDidChangeSelection(platform::MenuItem& item) override;
    platform::Color textColor() const override;

protected:
    platform::BindingOptions selectedValueBindingOptions() const override;
    void addDefaultItemsToMenu(platform::Menu& menu) override;
    bool offers(const DLLibraryItem& item) const override;
    QString titleForVariable(const DLLibraryItem& item) const override;
};
