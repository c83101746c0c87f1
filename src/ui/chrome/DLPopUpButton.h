#pragma once
// The pop-up buttons of the inspectors, the sidebar and the toolbars. Menu,
// selection, action and bindings are the platform pop-up button's; the
// cells here fix the look and the title layout.
//
//   DLPopUpButtonCell          the inspector pop-up: artwork bezel, small
//                              title in the static text colour
//   DLDropDownButtonCell       its drop-down variant
//   DLPopUpButtonCellColorMode the colour-model pop-up: four letters at most
//   DLPlainPopUpButtonCell     borderless; its bezel hugs the title from the
//                              right and lights up under the pointer
//   DLDarkPopUpButtonCell      the toolbar pop-ups (target, zoom)
//
// DLDarkPopUpButton refits its width to the selected title after every
// selection by index and every choice, and asks the code-area toolbar it
// sits in to lay its buttons out again.
//
// The cap and join menu selectors fill a DLPopUpButtonCell's menu with the
// line-cap or line-join choices and their pictures.

#include "platform/Color.h"
#include "platform/Font.h"
#include "platform/TextLayout.h"
#include "platform/ui/PopUpButton.h"
#include "platform/ui/PopUpButtonCell.h"

#include <optional>

class DLPopUpButtonCell : public platform::ui::PopUpButtonCell {
public:
    struct TextAttributes {
        platform::Font font;
        platform::Color color;
        platform::ParagraphStyle paragraphStyle;
    };

    // Where the menu attaches: the frame moved by (300, 300).
    platform::Rect attachPopUpWithFrame(const platform::Rect& frame) const override;
    // The artwork's face in the frame less 2 in height, at alpha 0.6 when disabled.
    void drawBezelWithFrame(const platform::Rect& frame) override;
    void drawTitleWithFrame(const platform::Rect& frame) override;
    // The control content font at the small system size; the button's text
    // colour when it has one, else the static text colour; the cell's alignment.
    TextAttributes labelTextFontAttributes() const;
    // The width the title shows at: its own when it fits the title
    // rectangle, else that of the title less its last word (and every word
    // equal to it), repeated until it fits.
    double titleWidthWithFrame(const platform::Rect& frame) const;

protected:
    // Draws the artwork face; the drop-down cell draws its own.
    virtual void drawFaceWithFrame(const platform::Rect& frame, bool highlighted);
    virtual double faceHeightReduction() const { return 2; }
};

class DLDropDownButtonCell : public DLPopUpButtonCell {
protected:
    void drawFaceWithFrame(const platform::Rect& frame, bool highlighted) override;
    double faceHeightReduction() const override { return 3; }
};

class DLPopUpButtonCellColorMode : public DLPopUpButtonCell {
public:
    // The platform title, cut to its first four characters from five on.
    QString title() const override;
    // The platform title rectangle of the button's bounds (whatever `bounds`
    // says), 12 wider and 5 further left.
    platform::Rect titleRectForBounds(const platform::Rect& bounds) const override;
};

class DLPlainPopUpButtonCell : public DLPopUpButtonCell {
public:
    // The platform title rectangle moved up by 1.
    platform::Rect titleRectForBounds(const platform::Rect& bounds) const override;
    void drawBezelWithFrame(const platform::Rect& frame) override;
    // The bezel: title width + 16 wide, ending 8 before the frame's right edge.
    platform::Rect bezelRectWithFrame(const platform::Rect& frame) const;
};

class DLDarkPopUpButtonCell : public platform::ui::PopUpButtonCell {
public:
    bool isZoomPopUp() const { return m_isZoomPopUp; }
    void setIsZoomPopUp(bool zoom) { m_isZoomPopUp = zoom; }

    void drawBezelWithFrame(const platform::Rect& frame) override;
    void drawImageWithFrame(const platform::Rect& frame) override;
    void drawTitleWithFrame(const platform::Rect& frame) override;
    // A framed bezel with a double arrow, not used by the cell's own drawing.
    static void drawSharpPopUpButtonWithFrame(const platform::Rect& frame, bool highlighted);

private:
    bool m_isZoomPopUp = false;
};

// ---- buttons ---------------------------------------------------------------------

class DLPopUpButton : public platform::ui::PopUpButton {
public:
    explicit DLPopUpButton(QWidget* parent = nullptr);
    // The title colour the cell uses instead of the static text colour.
    const std::optional<platform::Color>& textColor() const { return m_textColor; }
    void setTextColor(std::optional<platform::Color> color);

private:
    std::optional<platform::Color> m_textColor;
};

class DLPlainPopUpButton : public platform::ui::PopUpButton {
public:
    explicit DLPlainPopUpButton(QWidget* parent = nullptr);
    // Highlights, sets the menu's font to the system font of the cell's
    // control size and pops the menu up with the selected item at (9, 3).
    void popUpMenu();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    // The hover look follows the pointer.
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
};

class DLDarkPopUpButton : public platform::ui::PopUpButton {
public:
    explicit DLDarkPopUpButton(QWidget* parent = nullptr);

    // Before the menu shows: the system font at the small control size.
    void updateMenu();
    // Width = the selected title measured at 11 points + 27, rounded; then
    // the toolbar it sits in lays its buttons out again. A selection the
    // toolbar makes while laying out only refits the width (no second layout).
    void refreshSizeToFit();
    // The width refreshSizeToFit gives a title.
    double widthForTitle(const QString& title) const;

    void selectItemAtIndex(int index) override;
    void sendAction() override;

protected:
    void mousePressEvent(QMouseEvent* event) override;

private:
    bool m_askingToolbar = false;
};

// ---- menu selectors ------------------------------------------------------------------

class DLPopUpMenuSelector {
public:
    virtual ~DLPopUpMenuSelector() = default;
    // Not owned.
    platform::ui::PopUpButtonCell* buttonCell() const { return m_buttonCell; }
    void setButtonCell(platform::ui::PopUpButtonCell* cell) { m_buttonCell = cell; }
    void awakeFromNib() { setMenuForButtonCell(); }
    // Gives a DLPopUpButtonCell its new menu; any other cell, or none, is left alone.
    void setMenuForButtonCell();

protected:
    struct Choice {
        const char* title;
        std::shared_ptr<platform::Image> (*image)();
        const char* imageName;
    };
    virtual QString menuTitle() const = 0;
    virtual std::vector<Choice> choices() const = 0;

private:
    platform::ui::PopUpButtonCell* m_buttonCell = nullptr;
};

class DLPopUpCapMenuSelector : public DLPopUpMenuSelector {
protected:
    QString menuTitle() const override;
    std::vector<Choice> choices() const override;
};

class DLPopUpJoinMenuSelector : public DLPopUpMenuSelector {
protected:
    QString menuTitle() const override;
    std::vector<Choice> choices() const override;
};
