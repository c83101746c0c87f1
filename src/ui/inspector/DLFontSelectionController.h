#pragma once
// Font selection of the text section: three pop-ups coordinated by one
// controller over the model's font catalogues.
//
// - The family pop-up lists the macOS and iOS system fonts, the five most
//   recently chosen families (newest first, then a separator) and two
//   submenus with every macOS and iOS family, each entry set in its own
//   face and sized so that every entry is 20 points high (a family that
//   cannot show the letter "a", a symbol font, is measured in a fallback
//   font). Its menu is built once and a copy is shown.
// - The face pop-up lists the faces of the chosen family (for the system
//   fonts, their weights, then the interface fonts after one separator).
// - The size pop-up offers the platform's named sizes beside "Custom".
//
// While the family menu is open with Shift held, every family the pointer
// passes is applied at once; closing the menu without a choice restores the
// font it had when it opened. The controller is the delegate of the family
// menu and its submenus for that. The model changes through key-value
// coding on the target, and only with a font different from the one there.

#include "model/library/DLFont.h"
#include "platform/Binding.h"
#include "platform/Menu.h"
#include "platform/ui/PopUpButton.h"
#include "platform/ui/TextField.h"

#include <QPointer>

#include <map>
#include <memory>

class DLFontFamilyPopUpButton;
class DLFontFacePopUpButton;
class DLFontSizePopUpButton;

class DLFontSelectionController : public platform::Object, public platform::BindingTarget, public platform::MenuDelegate {
    DL_OBJECT(DLFontSelectionController, platform::Object)
public:
    // The family name of the named system fonts of an operating system.
    static const QString& systemFamily();

    DLFontSelectionController();
    ~DLFontSelectionController() override;

    platform::Object* targetObject() const { return m_targetObject; }
    void setTargetObject(platform::Object* target) { m_targetObject = target; }
    const QString& targetKeyPath() const { return m_targetKeyPath; }
    void setTargetKeyPath(const QString& keyPath) { m_targetKeyPath = keyPath; }
    DLFontFamilyPopUpButton* familyPopUp() const { return m_familyPopUp; }
    void setFamilyPopUp(DLFontFamilyPopUpButton* popUp) { m_familyPopUp = popUp; }
    DLFontFacePopUpButton* facePopUp() const { return m_facePopUp; }
    void setFacePopUp(DLFontFacePopUpButton* popUp) { m_facePopUp = popUp; }
    DLFontSizePopUpButton* sizePopUp() const { return m_sizePopUp; }
    void setSizePopUp(DLFontSizePopUpButton* popUp) { m_sizePopUp = popUp; }
    // Preview off; binds "selectedFont" to the target at the key path.
    void awakeFromNib();

    // The faces of a family of one operating system (1 or 2; another code is
    // a broken precondition): the system fonts for systemFamily(), else the
    // catalogue's, else those of documents' fonts that are not installed.
    static DLFont::List facesForFamily(const QString& family, quint64 operatingSystem);

    const DLFontPtr& selectedFont() const { return m_selectedFont; }
    void setSelectedFont(const DLFontPtr& font);
    const DLFontPtr& lastSelectedFont() const { return m_lastSelectedFont; }
    bool isInLiveFontPreview() const { return m_isInLiveFontPreview; }
    // The best face of the family for the current font becomes the font.
    void didChangeFamily(const QString& family, quint64 operatingSystem);
    void didChangeFont(const DLFontPtr& font);

    // ---- the family menu's delegate
    void menuWillOpen(platform::Menu& menu) override;
    void willHighlightItem(platform::Menu& menu, platform::MenuItem* item) override;
    void menuDidClose(platform::Menu& menu) override;

    bool takeValueForBinding(const QString& binding, const platform::Value& value,
                             const platform::BindingValueInfo& info) override;

private:
    bool m_isInLiveFontPreview = false;
    platform::Object* m_targetObject = nullptr;
    QString m_targetKeyPath;
    QPointer<DLFontFamilyPopUpButton> m_familyPopUp;
    QPointer<DLFontFacePopUpButton> m_facePopUp;
    QPointer<DLFontSizePopUpButton> m_sizePopUp;
    DLFontPtr m_selectedFont;
    DLFontPtr m_lastSelectedFont;
};

class DLFontFamilyPopUpButton : public platform::ui::PopUpButton {
public:
    static constexpr int kMaximumRecentItems = 5;
    // The height every family entry is sized to, in points.
    static constexpr double kEntryHeight = 20;

    explicit DLFontFamilyPopUpButton(QWidget* parent = nullptr);
    ~DLFontFamilyPopUpButton() override;

    DLFontSelectionController* fontSelectionController() const { return m_controller; }
    void setFontSelectionController(DLFontSelectionController* controller) { m_controller = controller; }
    // Builds the menu.
    void awakeFromNib();

    const QString& selectedFamily() const { return m_selectedFamily; }
    void setSelectedFamily(const QString& family);
    quint64 selectedOperatingSystem() const { return m_selectedOperatingSystem; }
    void setSelectedOperatingSystem(quint64 operatingSystem) { m_selectedOperatingSystem = operatingSystem; }
    const std::shared_ptr<platform::Menu>& cachedMenu() const { return m_cachedMenu; }
    const std::vector<std::shared_ptr<platform::MenuItem>>& recentItems() const { return m_recentItems; }

    // A submenu item of the families, each set in its own face.
    std::shared_ptr<platform::MenuItem> menuItemWithTitle(const QString& title, const QStringList& families,
                                                          quint64 operatingSystem);
    void updateMenu();
    void pushRecentItem(const std::shared_ptr<platform::MenuItem>& item);
    void menuDidChangeSelection(platform::MenuItem& item);

    // The font a family entry is measured in when the family's own cannot
    // show the letter "a".
    static platform::Font fallbackFont();
    // The point size that makes the family name `kEntryHeight` high in the font.
    static double displaySizeForFamily(const QString& family, const platform::Font& measuringFont);

private:
    std::shared_ptr<platform::MenuItem> familyItem(const QString& title, const QString& family, quint64 operatingSystem);

    QString m_selectedFamily;
    quint64 m_selectedOperatingSystem = DLFont::MacOS;
    DLFontSelectionController* m_controller = nullptr;
    std::shared_ptr<platform::Menu> m_cachedMenu;
    std::vector<std::shared_ptr<platform::MenuItem>> m_recentItems;
};

class DLFontFacePopUpButton : public platform::ui::PopUpButton {
public:
    explicit DLFontFacePopUpButton(QWidget* parent = nullptr);

    DLFontSelectionController* fontSelectionController() const { return m_controller; }
    void setFontSelectionController(DLFontSelectionController* controller) { m_controller = controller; }
    void awakeFromNib() { updateMenu(); }

    const DLFont::List& fonts() const { return m_fonts; }
    // Setters keep the value only; the controller asks for updateMenu.
    void setFonts(DLFont::List fonts) { m_fonts = std::move(fonts); }
    const DLFontPtr& selectedFont() const { return m_selectedFont; }
    void setSelectedFont(const DLFontPtr& font) { m_selectedFont = font; }
    void updateMenu();
    void menuDidChangeSelection(platform::MenuItem& item);
    // System font name → the name the menu shows.
    static const std::map<QString, QString>& prettySystemNames();

private:
    DLFontSelectionController* m_controller = nullptr;
    DLFont::List m_fonts;
    DLFontPtr m_selectedFont;
};

class DLFontSizePopUpButton : public platform::ui::PopUpButton {
public:
    explicit DLFontSizePopUpButton(QWidget* parent = nullptr);
    ~DLFontSizePopUpButton() override;

    platform::ui::TextField* sizeTextField() const { return m_sizeTextField; }
    void setSizeTextField(platform::ui::TextField* field) { m_sizeTextField = field; }
    platform::Object* targetObject() const { return m_targetObject; }
    void setTargetObject(platform::Object* target) { m_targetObject = target; }
    const QString& targetKeyPath() const { return m_targetKeyPath; }
    void setTargetKeyPath(const QString& keyPath) { m_targetKeyPath = keyPath; }
    // Binds "dlFontSize" to the target at the key path (placeholders 0).
    void awakeFromNib();

    const DLFontPtr& dlFont() const { return m_dlFont; }
    void setDlFont(const DLFontPtr& font);
    double dlFontSize() const { return m_dlFontSize; }
    void setDlFontSize(double size);

    // The platform's named sizes for the font, in points.
    static std::map<QString, double> sizesForFont(const DLFont* font);
    void updateMenu();
    void menuDidChangeSelection(platform::MenuItem& item);

    bool takeValueForBinding(const QString& binding, const platform::Value& value,
                             const platform::BindingValueInfo& info) override;

private:
    QPointer<platform::ui::TextField> m_sizeTextField;
    platform::Object* m_targetObject = nullptr;
    QString m_targetKeyPath;
    DLFontPtr m_dlFont;
    double m_dlFontSize = 0;
};
