#pragma once
// The pop-up buttons of the code-area toolbar: a dark bezel with the
// selected item's title in small bold light text. A press highlights the
// button and pops the menu up over it with the selected item at (7, 7),
// at least as wide as the button less 12 points. After a choice the button
// sizes itself to its title and tells its owner, so the strip can lay its
// buttons out again.

#include "platform/Geometry.h"
#include "platform/ui/PopUpButton.h"

#include <cmath>
#include <functional>

namespace platform {
class Context;
}

// How the toolbar pop-up draws (no state of its own).
class DLToolbarPopUpButtonCell {
public:
    // The title's rectangle in a frame (Qt coordinates): the bezel's text
    // area moved down 2 points and snapped outward to whole points.
    static platform::Rect titleRectForFrame(const platform::Rect& frame);
    // 1 enabled, 0.3 disabled.
    static double titleOpacity(bool enabled) { return enabled ? 1.0 : 0.3; }
    // The width that shows a title of that text width in full.
    static double widthForTitleWidth(double titleWidth) { return std::ceil(titleWidth) + kTitleInsets; }
    static void drawBezelWithFrame(platform::Context& context, const platform::Rect& frame, bool highlighted);

    static constexpr double kLeftInset = 8;
    static constexpr double kRightInset = 18; // the arrows' room
    static constexpr double kTitleInsets = kLeftInset + kRightInset;
};

class DLToolbarPopUpButton : public platform::ui::PopUpButton {
public:
    static constexpr int kHeight = 24;
    // Where the selected item lies when the menu pops up.
    static constexpr int kMenuOffset = 7;
    // The menu is at least the button's width less this.
    static constexpr int kMenuWidthReduction = 12;

    explicit DLToolbarPopUpButton(QWidget* parent = nullptr);

    bool isHighlighted() const { return m_highlighted; }
    // Called after the button changed its width by itself.
    void setSizeChangeHandler(std::function<void()> handler) { m_sizeChanged = std::move(handler); }
    // Takes the width the selected title needs; answers whether it changed.
    bool sizeToFit();
    QFont titleFont() const;

    void choose(platform::MenuItem& item) override;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    bool m_highlighted = false;
    bool m_refitPending = false;
    std::function<void()> m_sizeChanged;
};
