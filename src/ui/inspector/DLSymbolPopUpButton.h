#pragma once
// The symbol section's choice of the canvas a symbol draws: "No Symbol",
// then the canvases the symbol may draw, directly with one desk or in one
// submenu per desk (the current canvas's item then moved to the end of the
// top level, so the button can show it). A canvas the symbol still names
// but may no longer draw (deleted, or drawing it would form a cycle) is
// listed last, after a separator, in the invalid colour with the no-symbol
// picture, and the button's title turns that colour too. Only a choice of
// the user reaches the model, and only when it differs from the one there.

#include "platform/Color.h"
#include "platform/ui/PopUpButton.h"

#include <memory>

class DLDocument;
class DLItemInspectorController;
class DLSymbolProviderID;

class DLSymbolPopUpButton : public platform::ui::PopUpButton {
public:
    // Where a press shows the selected item, in the button.
    static constexpr int kMenuOffsetX = 6;
    static constexpr int kMenuOffsetY = 4;
    // The menu is at least the button's width less this.
    static constexpr int kMenuWidthReduction = 12;
    // The picture of the no-symbol items, by artwork name.
    static const QString& noSymbolImageName();

    explicit DLSymbolPopUpButton(QWidget* parent = nullptr);
    ~DLSymbolPopUpButton() override;

    DLItemInspectorController* targetObject() const { return m_targetObject; }
    void setTargetObject(DLItemInspectorController* target) { m_targetObject = target; }
    // Moves 16 points down and grows 16 points taller (room for the
    // thumbnails), then binds "symbolProviderID" and "validSymbolProviders".
    void awakeFromNib();

    const std::shared_ptr<DLSymbolProviderID>& symbolProviderID() const { return m_symbolProviderID; }
    void setSymbolProviderID(const std::shared_ptr<DLSymbolProviderID>& providerID);
    const std::vector<platform::ObjectPtr>& validSymbolProviders() const { return m_validSymbolProviders; }
    void setValidSymbolProviders(std::vector<platform::ObjectPtr> providers);
    void updateMenu();
    bool selectItemWithSymbolProviderID(const std::shared_ptr<DLSymbolProviderID>& providerID);
    void menuDidChangeSelection(platform::MenuItem& item);

    static const platform::Color& invalidSymbolColor();
    // The title's colour: the invalid colour while the symbol names a
    // canvas it may not draw.
    const platform::Color& textColor() const;

    bool takeValueForBinding(const QString& binding, const platform::Value& value,
                             const platform::BindingValueInfo& info) override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    std::shared_ptr<DLDocument> document() const;

    DLItemInspectorController* m_targetObject = nullptr;
    std::vector<platform::ObjectPtr> m_validSymbolProviders;
    std::shared_ptr<DLSymbolProviderID> m_symbolProviderID;
    bool m_takingBinding = false;
    bool m_highlighted = false;
};
