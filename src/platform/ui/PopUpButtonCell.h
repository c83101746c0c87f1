#pragma once
// The cell of a pop-up button: how the button draws (bezel, image, title)
// and where its title goes. A PopUpButton given a cell (setCell) paints
// through it in a y-up space of its bounds and highlights it while its menu
// is up; without a cell the button keeps the widget style's look.
//
// The cell reads its title, menu and enabled state from its button. A cell
// not yet in a button keeps a menu handed to it and gives it to the button
// that takes the cell.

#include "platform/Geometry.h"
#include "platform/TextLayout.h"
#include "platform/ui/ControlSize.h"

#include <QString>

#include <memory>

namespace platform {
class Image;
class Menu;
}

namespace platform::ui {

class PopUpButton;

class PopUpButtonCell {
public:
    PopUpButtonCell() = default;
    virtual ~PopUpButtonCell();
    PopUpButtonCell(const PopUpButtonCell&) = delete;
    PopUpButtonCell& operator=(const PopUpButtonCell&) = delete;

    // The button showing the cell; null until one takes it.
    PopUpButton* controlView() const { return m_controlView; }

    // ---- what the button shows ----------------------------------------------
    // The selected item's title (pull-down: the first item's); empty without a button.
    virtual QString title() const;
    std::shared_ptr<Image> image() const { return m_image; }
    void setImage(std::shared_ptr<Image> image) { m_image = std::move(image); }
    // The button's menu (or the one kept for it).
    std::shared_ptr<Menu> menu() const;
    void setMenu(std::shared_ptr<Menu> menu);
    bool isEnabled() const;
    bool isHighlighted() const { return m_highlighted; }
    void setHighlighted(bool highlighted);
    TextAlignment alignment() const { return m_alignment; }
    void setAlignment(TextAlignment alignment) { m_alignment = alignment; }
    ControlSize controlSize() const { return m_controlSize; }
    void setControlSize(ControlSize size) { m_controlSize = size; }

    // ---- layout (y up from the bounds' origin) --------------------------------------
    // The bounds less the bezel's margins and the arrows' room on the right.
    virtual Rect titleRectForBounds(const Rect& bounds) const;
    // A square of the bounds' height less margins at the left.
    virtual Rect imageRectForBounds(const Rect& bounds) const;
    // The rectangle the menu is attached to when it pops up over `frame`.
    virtual Rect attachPopUpWithFrame(const Rect& frame) const { return frame; }
    // The pointer now, in the button's y-up space; far away without a button.
    Point mousePositionInControlView() const;
    // The button's bounds in its y-up space (empty without a button).
    Rect controlViewBounds() const;

    // ---- drawing, into Context::current() ----------------------------------------------
    virtual void drawWithFrame(const Rect& frame);
    virtual void drawBezelWithFrame(const Rect& frame);
    virtual void drawImageWithFrame(const Rect& frame);
    virtual void drawTitleWithFrame(const Rect& frame);

private:
    friend class PopUpButton;
    PopUpButton* m_controlView = nullptr;
    std::shared_ptr<Image> m_image;
    std::shared_ptr<Menu> m_keptMenu;
    bool m_highlighted = false;
    TextAlignment m_alignment = TextAlignment::Natural;
    ControlSize m_controlSize = ControlSize::Regular;
};

} // namespace platform::ui
