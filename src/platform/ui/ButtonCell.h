#pragma once
// The cell of buttons: a push button (the action on a click), a check box
// and a toggle (both change their state on each click). A check box draws a
// small box with its mark and the title beside it; push buttons and toggles
// draw a bezel with the title centred (a toggle that is on, pressed in).
//
// Drawing goes through overridable steps, as the platform's cells do: the
// bezel (push buttons and toggles), then the interior: the image (a check
// box's square when it has no image of its own) in imageRectForBounds and
// the title in titleRectForBounds.

#include "platform/ui/Cell.h"

#include <memory>

namespace platform {
class AttributedString;
class Image;
} // namespace platform

namespace platform::ui {

enum class ButtonType { Push, CheckBox, Toggle };

class ButtonCell : public Cell {
public:
    explicit ButtonCell(ButtonType type = ButtonType::Push, const QString& title = QString());
    std::unique_ptr<Cell> copy() const override;

    ButtonType buttonType() const { return m_type; }
    // Check boxes and toggles change their state on each click; a push button does not.
    void setButtonType(ButtonType type);

    // An image drawn beside (check box) or over (push button) the title.
    const std::shared_ptr<Image>& image() const { return m_image; }
    void setImage(std::shared_ptr<Image> image) { m_image = std::move(image); }

    // The title in the cell's font and colour (left for a check box, centred otherwise).
    AttributedString attributedTitle() const;
    virtual Rect imageRectForBounds(const Rect& bounds) const;
    virtual Rect titleRectForBounds(const Rect& bounds) const;

    void drawWithFrame(const Rect& frame, View& controlView) override;
    virtual void drawBezelWithFrame(const Rect& frame, View& controlView);
    // The image and the title.
    void drawInteriorWithFrame(const Rect& frame, View& controlView) override;
    // `image` null: a check box draws its square, other kinds nothing.
    virtual void drawImage(const Image* image, const Rect& frame, View& controlView);
    // Draws the title centred vertically in the frame, clipped to it, and
    // answers the rectangle the text covers.
    virtual Rect drawTitle(const AttributedString& title, const Rect& frame, View& controlView);
    Size cellSize() const override;

private:
    void drawCheckBoxSquare(const Rect& imageRect, View& controlView);

    ButtonType m_type;
    std::shared_ptr<Image> m_image;
};

} // namespace platform::ui
