#pragma once
// The inspectors' and panels' small buttons and button cells. Each keeps the
// platform button's tracking, state, action and bindings and draws itself
// with the interface artwork and the theme. Two buttons add behaviour:
// DLButton sends a second action on a right press (the press then goes on to
// the platform, for its context menu), DLHelpButton shows its tool tip as
// context help at the pointer when clicked.

#include "platform/Object.h"
#include "platform/ui/ButtonCell.h"
#include "platform/ui/Control.h"

#include <QString>

#include <functional>
#include <memory>

namespace platform {
class AttributedString;
class Image;
} // namespace platform

class DLButton : public platform::ui::Control {
    Q_OBJECT
public:
    explicit DLButton(const platform::Rect& frame = platform::Rect(), QWidget* parent = nullptr);

    // The object the right action goes to; not owned.
    std::shared_ptr<platform::Object> target() const { return m_target.lock(); }
    void setTarget(const std::shared_ptr<platform::Object>& target) { m_target = target; }
    using RightAction = std::function<void(platform::Object& target, DLButton& sender)>;
    void setRightAction(RightAction action) { m_rightAction = std::move(action); }
    bool hasRightAction() const { return bool(m_rightAction); }

    // Sends the right action when there is a target and a right action, then
    // hands the press to the platform.
    void rightMouseDown(platform::ui::Event& event) override;

private:
    std::weak_ptr<platform::Object> m_target;
    RightAction m_rightAction;
};

class DLHelpButton : public platform::ui::Control {
    Q_OBJECT
public:
    explicit DLHelpButton(const platform::Rect& frame = platform::Rect(), QWidget* parent = nullptr);
    // The platform's click, then the tool tip shown as help at the pointer.
    void mouseDown(platform::ui::Event& event) override;
};

// The green call-to-action button of dialogs.
class DLColoredButton : public platform::ui::Control {
    Q_OBJECT
public:
    explicit DLColoredButton(const platform::Rect& frame = platform::Rect(), QWidget* parent = nullptr);
    // The rectangle the face is drawn in: the bounds inset (5, 3.5), 1.5 lower.
    platform::Rect faceRect() const;
    void drawRect(const platform::Rect& dirtyRect) override;
};

// The inspectors' connection buttons.
class DLButtonCell : public platform::ui::ButtonCell {
public:
    DLButtonCell();
    std::unique_ptr<platform::ui::Cell> copy() const override;
    void drawBezelWithFrame(const platform::Rect& frame, platform::ui::View& controlView) override;
    void drawImage(const platform::Image* image, const platform::Rect& frame, platform::ui::View& controlView) override;
    // The platform's interior in the frame narrowed by 6 from the left.
    void drawInteriorWithFrame(const platform::Rect& frame, platform::ui::View& controlView) override;
};

class DLRadioButtonCell : public platform::ui::ButtonCell {
public:
    explicit DLRadioButtonCell(const QString& title = QString());
    std::unique_ptr<platform::ui::Cell> copy() const override;
    // The circle (with its dot when on) in a 15-point square at the frame's corner.
    void drawImage(const platform::Image* image, const platform::Rect& frame, platform::ui::View& controlView) override;
    // White label-font text, 2 right and 1 down; an empty title draws nothing.
    platform::Rect drawTitle(const platform::AttributedString& title, const platform::Rect& frame,
                             platform::ui::View& controlView) override;
    // The title as drawn: its first character's attributes over the whole.
    platform::AttributedString styledTitle(const platform::AttributedString& title) const;
};

class DLCheckBoxButtonCell : public platform::ui::ButtonCell {
public:
    explicit DLCheckBoxButtonCell(const QString& title = QString());
    std::unique_ptr<platform::ui::Cell> copy() const override;

    // The title's font size; 0 or less: the platform's label font size.
    double fontSize() const { return m_fontSize; }
    void setFontSize(double size) { m_fontSize = size; }

    // The 14 × 14 artwork box at (frame x + 2, frame y + 2).
    void drawImage(const platform::Image* image, const platform::Rect& frame, platform::ui::View& controlView) override;
    platform::Rect drawTitle(const platform::AttributedString& title, const platform::Rect& frame,
                             platform::ui::View& controlView) override;
    platform::AttributedString styledTitle(const platform::AttributedString& title) const;

private:
    double m_fontSize = 0;
};

// The round add and remove buttons; no title.
class DLRoundButtonCell : public platform::ui::ButtonCell {
public:
    DLRoundButtonCell();
    std::unique_ptr<platform::ui::Cell> copy() const override;
    bool isPlus() const { return m_isPlus; }
    void setIsPlus(bool plus) { m_isPlus = plus; }
    void drawWithFrame(const platform::Rect& frame, platform::ui::View& controlView) override;

private:
    bool m_isPlus = false;
};

// One corner of a framed box with its centre lines: square while off,
// rounded (radius 6) while on. "lt", "lb", "rb" or "rt" name the corner
// (left or right, top or bottom) as seen on screen; "lt" until the
// interface file sets one.
class DLRoundCornerButtonCell : public platform::ui::ButtonCell {
public:
    DLRoundCornerButtonCell();
    std::unique_ptr<platform::ui::Cell> copy() const override;
    const QString& corner() const { return m_corner; }
    void setCorner(const QString& corner) { m_corner = corner; }
    void drawBezelWithFrame(const platform::Rect& frame, platform::ui::View& controlView) override;
    void drawInteriorWithFrame(const platform::Rect&, platform::ui::View&) override {}
    // How far the corner's translation moves the box for a frame size.
    static platform::Point cornerTranslation(const QString& corner, platform::Size frameSize);

private:
    QString m_corner = QStringLiteral("lt");
};

// The flip commands' buttons: the flip-horizontally icon for "horizontal",
// the flip-vertically icon otherwise, dimmed in a window that is not key.
class DLFlipViewButtonCell : public platform::ui::ButtonCell {
public:
    DLFlipViewButtonCell();
    std::unique_ptr<platform::ui::Cell> copy() const override;
    const QString& orientation() const { return m_orientation; }
    void setOrientation(const QString& orientation) { m_orientation = orientation; }
    void drawWithFrame(const platform::Rect& frame, platform::ui::View& controlView) override;
    // 1 enabled, 0.6 disabled; times 0.6 outside the key window.
    double iconAlpha(const platform::ui::View& controlView) const;

private:
    QString m_orientation;
};

// A button cell with a small picture (a thumbnail) right of its image.
class DLButtonWithThumbnailCell : public platform::ui::ButtonCell {
public:
    explicit DLButtonWithThumbnailCell(platform::ui::ButtonType type = platform::ui::ButtonType::CheckBox,
                                       const QString& title = QString());
    std::unique_ptr<platform::ui::Cell> copy() const override;
    const std::shared_ptr<platform::Image>& thumbnail() const { return m_thumbnail; }
    void setThumbnail(std::shared_ptr<platform::Image> thumbnail) { m_thumbnail = std::move(thumbnail); }
    void drawImage(const platform::Image* image, const platform::Rect& frame, platform::ui::View& controlView) override;
    platform::Rect titleRectForBounds(const platform::Rect& bounds) const override;

private:
    std::shared_ptr<platform::Image> m_thumbnail;
};
