#pragma once
// The pop-up button with which an attribute (a fill, a stroke colour, a
// shadow, an image, a symbol parameter of such a type) is set to a library
// item. Between openings it holds a light menu with just the shown item;
// the full picker menu of the configured kinds is built on each press.
// Choosing the item already shown opens its editor and changes nothing;
// the add-new entries create an item, assign it and open its editor; a
// colour grid sets the attribute to any colour, reusing an equal basic
// colour, changing a private colour in place or adding a new one. Only a
// value that differs from the model's is written back, at the target key
// path.
//
// DLParentColorPopUpButton picks the parent of a derived colour and reports,
// with its action, the colour from before the new parent. DLImageSelector-
// PopUpButton is an inspector pop-up (the inspector's face and title) that
// remembers its label and target.
//
// Main thread only.

#include "platform/Binding.h"
#include "platform/Color.h"
#include "platform/ui/PopUpButton.h"
#include "platform/ui/TextField.h"
#include "ui/chrome/DLPopUpButton.h"
#include "ui/inspector/DLLibraryItemEditorProtocol.h"
#include "ui/library/DLColorPalettes.h"
#include "ui/library/DLLibraryItemMenus.h"
#include "ui/sidebar/DLConnectionDestination.h"

#include <QPointer>

#include <functional>
#include <memory>

class DLDocument;
class DLDocumentChanges;
class DLLibrary;
class DLLibraryItem;
class NRVObserver;
namespace platform {
class ObjectController;
}

class DLLibraryPopUpButton : public platform::ui::PopUpButton,
                             public DLColorPaletteDelegate,
                             public DLPopUpButtonWithVariables,
                             public DLLibraryMenuTargetProtocol {
public:
    // Where a press shows the selected item, in the button.
    static constexpr int kMenuOffsetX = 6;
    static constexpr int kMenuOffsetY = 1;
    // The menu is at least the button's width less this.
    static constexpr int kMenuWidthReduction = 12;

    explicit DLLibraryPopUpButton(QWidget* parent = nullptr);
    ~DLLibraryPopUpButton() override;

    // ---- configuration (from the host, before awakeFromNib) --------------------
    bool includeColors = false;
    bool includeGradients = false;
    bool includeShadows = false;
    bool includeImages = false;
    bool includeVariables = false;
    bool includeColorPalette = false;
    bool includeNullItem = false;
    // The target takes the chosen item's value, not the item: only a choice
    // in the menu writes it, and the button shows the item the target
    // reports equal to its value.
    bool valueOnly = false;

    platform::ObjectController* libraryController() const { return m_libraryController; }
    void setLibraryController(platform::ObjectController* controller) { m_libraryController = controller; }
    DLDocumentProvider* documentProvider() const { return m_documentProvider; }
    void setDocumentProvider(DLDocumentProvider* provider) { m_documentProvider = provider; }
    platform::Object* targetObject() const { return m_targetObject; }
    void setTargetObject(platform::Object* target) { m_targetObject = target; }
    const QString& targetKeyPath() const { return m_targetKeyPath; }
    void setTargetKeyPath(const QString& keyPath) { m_targetKeyPath = keyPath; }
    platform::Object* excludedLibraryItemObject() const { return m_excludedObject; }
    void setExcludedLibraryItemObject(platform::Object* object) { m_excludedObject = object; }
    const QString& excludedLibraryItemObjectKeyPath() const { return m_excludedKeyPath; }
    void setExcludedLibraryItemObjectKeyPath(const QString& keyPath) { m_excludedKeyPath = keyPath; }
    // Without an item editor no add-new entries are offered.
    DLLibraryItemEditorProtocol* itemEditor() const { return m_itemEditor; }
    void setItemEditor(DLLibraryItemEditorProtocol* editor) { m_itemEditor = editor; }
    const QString& nullItemTitle() const { return m_nullItemTitle; }
    void setNullItemTitle(const QString& title) { m_nullItemTitle = title; }
    // A colour grid whose choices set the attribute; shown at the end of the
    // full menu while colours are included. The button owns it.
    DLColorPalette* colorPalette() const { return m_colorPalette.get(); }
    void setColorPalette(std::unique_ptr<DLColorPalette> palette);

    // Binds the shown and the excluded item to their key paths (again, for
    // hosts that set the target late).
    void setupLibraryItemBindings();
    // Requires a document provider; binds and observes the document.
    void awakeFromNib();
    std::shared_ptr<DLDocument> document() const;

    // ---- state -------------------------------------------------------------------
    const std::shared_ptr<DLLibrary>& library() const { return m_library; }
    void setLibrary(const std::shared_ptr<DLLibrary>& library);
    const std::shared_ptr<DLLibraryItem>& selectedLibraryItem() const { return m_selectedLibraryItem; }
    void setSelectedLibraryItem(const std::shared_ptr<DLLibraryItem>& item);
    const std::shared_ptr<DLLibraryItem>& excludedLibraryItem() const { return m_excludedLibraryItem; }
    void setExcludedLibraryItem(const std::shared_ptr<DLLibraryItem>& item);

    // The full picker menu becomes the button's menu.
    void updateMenu();
    // The light menu (just the selected item) becomes the button's menu.
    void updateApparentSelection();
    // Shows the selected item in the menu there is and writes it back when
    // the model holds another.
    void updateSelection();

    // ---- choices -----------------------------------------------------------------
    void menuDidChangeSelection(const platform::Value& representedObject, DLSimpleLibraryItemPalette* palette) override;
    void addNewColor() override;
    void addNewGradient() override;
    void addNewShadow() override;
    void addNewImage() override;
    void userAdjustedColorSelectionInPalette(DLColorPalette& palette) override;
    void userFinalizedColorSelectionInPalette(DLColorPalette& palette) override;
    void adjustTargetUsingSelectionInPalette(DLColorPalette& palette);

    bool isMenuHighlighted() const { return m_highlighted; }
    bool takeValueForBinding(const QString& binding, const platform::Value& value,
                             const platform::BindingValueInfo& info) override;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    // The attribute's value now, and writing a new one.
    platform::Value targetValue() const;
    void setTargetValue(const std::shared_ptr<DLLibraryItem>& item);

private:
    void documentDidChange(const DLDocumentChanges& changes);
    // Adds an item made by `make` to the library, sets it as the attribute's
    // value, then opens its editor (`edit`) beside the button.
    template <class Item, class Make, class Edit>
    void addNewItem(Make make, Edit edit);

    platform::ObjectController* m_libraryController = nullptr;
    DLDocumentProvider* m_documentProvider = nullptr;
    platform::Object* m_targetObject = nullptr;
    QString m_targetKeyPath;
    platform::Object* m_excludedObject = nullptr;
    QString m_excludedKeyPath;
    DLLibraryItemEditorProtocol* m_itemEditor = nullptr;
    std::shared_ptr<DLLibrary> m_library;
    std::shared_ptr<DLLibraryItem> m_selectedLibraryItem;
    std::shared_ptr<DLLibraryItem> m_excludedLibraryItem;
    QString m_nullItemTitle;
    std::unique_ptr<DLColorPalette> m_colorPalette;
    bool m_highlighted = false;
    std::unique_ptr<NRVObserver> m_observer;
};

// Picks the parent of the colour being edited (the target object's
// content). Its action receives the colour from before the new parent, so
// the editor can keep the colour's look under the new parent.
class DLParentColorPopUpButton : public DLLibraryPopUpButton {
public:
    using ParentAction = std::function<void(DLParentColorPopUpButton& sender, const platform::Color& colorBefore)>;
    using DLLibraryPopUpButton::DLLibraryPopUpButton;

    void setParentAction(ParentAction action) { m_parentAction = std::move(action); }
    void menuDidChangeSelection(const platform::Value& representedObject, DLSimpleLibraryItemPalette* palette) override;

private:
    ParentAction m_parentAction;
};

// An inspector pop-up that remembers the label beside it and what it edits.
class DLImageSelectorPopUpButton : public DLPopUpButton {
public:
    using DLPopUpButton::DLPopUpButton;

    platform::ui::TextField* label() const { return m_label; }
    void setLabel(platform::ui::TextField* label) { m_label = label; }
    platform::Object* targetObject() const { return m_targetObject; }
    void setTargetObject(platform::Object* target) { m_targetObject = target; }
    const QString& targetKeyPath() const { return m_targetKeyPath; }
    void setTargetKeyPath(const QString& keyPath) { m_targetKeyPath = keyPath; }

private:
    QPointer<platform::ui::TextField> m_label;
    platform::Object* m_targetObject = nullptr;
    QString m_targetKeyPath;
};
