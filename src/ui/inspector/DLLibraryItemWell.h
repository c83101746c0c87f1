#pragma once
// The compact well in which an attribute such as a fill shows its library
// item: the item's preview fills the well and a close symbol at its left
// edge clears it. A click on an empty well opens the picker menu; on a
// filled well it opens the item's editor, or closes it when it is open for
// this well; Command-click first gives the attribute its own copy of the
// item; a system colour is never edited but copied into a user colour.
// While the selected objects disagree the well shows one slice per distinct
// item, in the order first seen.
//
// Main thread only.

#include "platform/Binding.h"
#include "platform/Menu.h"
#include "platform/Object.h"
#include "platform/Value.h"
#include "platform/ui/View.h"
#include "ui/inspector/DLLibraryItemEditorProtocol.h"
#include "ui/library/DLLibraryItemMenus.h"
#include "ui/sidebar/DLConnectionDestination.h"

#include <memory>

class DLLibraryItem;

class DLLibraryItemWell : public platform::ui::View,
                          public platform::Object,
                          public platform::BindingTarget,
                          public DLPopUpButtonWithVariables,
                          public DLLibraryMenuTargetProtocol,
                          public DLEditingStoppedReceiver {
    Q_OBJECT
public:
    explicit DLLibraryItemWell(const platform::Rect& frame = platform::Rect(), QWidget* parent = nullptr);
    ~DLLibraryItemWell() override;

    // ---- configuration ----------------------------------------------------------
    bool onlySolidColor() const { return m_onlySolidColor; }
    void setOnlySolidColor(bool only) { m_onlySolidColor = only; }
    DLDocumentProvider* documentProvider() const { return m_documentProvider; }
    void setDocumentProvider(DLDocumentProvider* provider) { m_documentProvider = provider; }
    platform::Object* itemTarget() const { return m_itemTarget; }
    void setItemTarget(platform::Object* target) { m_itemTarget = target; }
    // A controller key, "selection" and the attribute key, joined by full stops.
    const QString& itemKeyPath() const { return m_itemKeyPath; }
    void setItemKeyPath(const QString& keyPath) { m_itemKeyPath = keyPath; }
    DLLibraryItemEditorProtocol* itemEditor() const { return m_itemEditor; }
    void setItemEditor(DLLibraryItemEditorProtocol* editor) { m_itemEditor = editor; }
    // The item key path's controller followed by "selectedObjects"; empty
    // when the key path has fewer than two components.
    QString selectedObjectsKeyPath() const;
    // Binds the item and the selected objects; observes the document.
    void awakeFromNib();
    std::shared_ptr<DLDocument> document() const;

    // ---- state --------------------------------------------------------------------
    // The null item when empty; none while the selected objects disagree.
    const std::shared_ptr<DLLibraryItem>& item() const { return m_item; }
    void setItem(const std::shared_ptr<DLLibraryItem>& item);
    const platform::ValueArray& objects() const { return m_objects; }
    void setObjects(const platform::ValueArray& objects);
    bool isHighlighted() const { return m_isHighlighted; }
    void setIsHighlighted(bool highlighted);
    // The picker menu while it is shown.
    const std::shared_ptr<platform::Menu>& wellMenu() const { return m_wellMenu; }

    // ---- geometry (unflipped: origin bottom left) -------------------------------------
    platform::Rect closeBounds() const;
    platform::Rect contentRect() const;
    // The distinct values of the selected objects, in the order first seen.
    std::vector<std::shared_ptr<DLLibraryItem>> sliceItems() const;

    // ---- use ----------------------------------------------------------------------
    void clickAtPoint(platform::Point point, quint64 modifierFlags = 0);
    void menuDidChangeSelection(const platform::Value& representedObject, DLSimpleLibraryItemPalette* palette) override;
    void addNewColor() override;
    void addNewGradient() override;
    void addNewImage() override;
    void editingWasStopped() override;
    // The picker menu of an empty well.
    std::shared_ptr<platform::Menu> pickerMenu();

    void drawRect(const platform::Rect& dirtyRect) override;
    void mouseDown(platform::ui::Event& event) override;
    void mouseEntered(platform::ui::Event& event) override;
    void mouseExited(platform::ui::Event& event) override;
    void mouseMoved(platform::ui::Event& event) override;

    bool takeValueForBinding(const QString& binding, const platform::Value& value,
                             const platform::BindingValueInfo& info) override;

private:
    void setItemValue(const std::shared_ptr<DLLibraryItem>& item);
    void openEditor();
    std::shared_ptr<DLLibrary> library() const;

    bool m_onlySolidColor = false;
    bool m_isHighlighted = false;
    std::shared_ptr<DLLibraryItem> m_item;
    DLDocumentProvider* m_documentProvider = nullptr;
    platform::Object* m_itemTarget = nullptr;
    QString m_itemKeyPath;
    DLLibraryItemEditorProtocol* m_itemEditor = nullptr;
    std::shared_ptr<platform::Menu> m_wellMenu;
    platform::ValueArray m_objects;
    std::unique_ptr<NRVObserver> m_observer;
};
