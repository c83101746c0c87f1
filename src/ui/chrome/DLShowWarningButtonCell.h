#pragma once
// The two-state cell of the warnings list's second column: an open orange
// eye while the warning counts (state on), a grey outline while it is
// ignored (state off). A click toggles it like a check box.

#include "platform/ui/ButtonCell.h"

class DLShowWarningButtonCell : public platform::ui::ButtonCell {
public:
    DLShowWarningButtonCell();
    std::unique_ptr<platform::ui::Cell> copy() const override;

    // A number or flag from the data source sets the state.
    void setObjectValue(const platform::Value& value) override;
    void drawWithFrame(const platform::Rect& frame, platform::ui::View& controlView) override;
    // The eye for the cell's state in `frame` (the cell's frame in its view).
    void drawImageWithFrame(const platform::Rect& frame, platform::ui::View& controlView);
    platform::Size cellSize() const override { return {22, 17}; }

    // The rectangle the eye is drawn in for a cell frame.
    static platform::Rect eyeRect(const platform::Rect& frame);
};
