#pragma once
// The toolbar buttons that show and hide the code area ("bottom") and the
// library ("left"). On: blue icon; off: silver; in the dark appearance the
// artwork's panel icons that the tool table names for the side. The icon dims in an
// inactive window, so the button redraws when its window's activation
// changes.

#include "platform/ui/ButtonCell.h"
#include "platform/ui/Control.h"

class DLSplitViewEnablerButtonCell : public platform::ui::ButtonCell {
public:
    explicit DLSplitViewEnablerButtonCell(const QString& side = QString());
    std::unique_ptr<platform::ui::Cell> copy() const override;

    const QString& side() const { return m_side; }
    void setSide(const QString& side) { m_side = side; }

    // 1 enabled, 0.6 disabled, times 0.6 in an inactive window.
    static double drawingOpacity(bool enabled, bool keyWindow);
    void drawWithFrame(const platform::Rect& frame, platform::ui::View& controlView) override;
    platform::Size cellSize() const override { return {24, 24}; }

private:
    QString m_side;
};

class DLSplitViewEnabledButton : public platform::ui::Control {
    Q_OBJECT
public:
    explicit DLSplitViewEnabledButton(const QString& side, const platform::Rect& frame = platform::Rect(0, 0, 24, 24),
                                      QWidget* parent = nullptr);
    DLSplitViewEnablerButtonCell* enablerCell() const;

protected:
    void changeEvent(QEvent* event) override;
};
