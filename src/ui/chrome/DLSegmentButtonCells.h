#pragma once
// Button cells that make a row of separate buttons look like one segmented
// control. Both draw on the assumption that the cell's frame starts at the
// control's origin (the side lines sit at absolute positions).
//
// DLDarkSegmentedButtonCell: the dark window buttons: a faint gradient, a
// dark line on the right and a light one on the left as `segmentSide` says
// ("right", "left", "both"; anything else: none), an embossed symbol named
// by `symbol`, black at 0.1 over everything while pressed, and the title.
//
// DLSegmentedButtonCell: the light horizontal text-alignment buttons, their
// outer corners rounded at the row's ends ("left", "right"; "middle" square)
// with the matching alignment glyph. A button that is on refuses clicks and
// performClick, so the row acts as a set of radio buttons.

#include "platform/BezierPath.h"
#include "platform/ui/ButtonCell.h"

#include <QString>

// The two strings the interface files give a segment button: the side of
// the row it sits on and the symbol it shows.
class DLSegmentButtonStrings {
public:
    const QString& segmentSide() const { return m_segmentSide; }
    void setSegmentSide(const QString& side) { m_segmentSide = side; }
    const QString& symbol() const { return m_symbol; }
    void setSymbol(const QString& symbol) { m_symbol = symbol; }

private:
    QString m_segmentSide;
    QString m_symbol;
};

class DLDarkSegmentedButtonCell : public platform::ui::ButtonCell, public DLSegmentButtonStrings {
public:
    DLDarkSegmentedButtonCell() = default;
    std::unique_ptr<platform::ui::Cell> copy() const override;

    void drawWithFrame(const platform::Rect& frame, platform::ui::View& controlView) override;
    // The title, small, in the static text colour over a light emboss; an
    // empty title draws nothing.
    void drawInteriorWithFrame(const platform::Rect& frame, platform::ui::View& controlView) override;
    // The rectangle the title is laid out in.
    platform::Rect titleRectForBounds(const platform::Rect& frame) const override;

    // The symbols, each in its own coordinates (y up from the symbol origin).
    static void drawSettingsSymbol();
    static void drawRetinaSymbol();
    static void drawAddSymbol();
    static void drawSubtractSymbol();
    static void drawExportSymbol();
    static void drawCodeAreaSymbol();
    static void drawLibraryAreaSymbol();
    // Draws the named symbol; false (nothing drawn) for an unknown name.
    static bool drawSymbolNamed(const QString& symbol);
};

// Its symbol is kept for the interface files, not drawn.
class DLSegmentedButtonCell : public platform::ui::ButtonCell, public DLSegmentButtonStrings {
public:
    DLSegmentedButtonCell() = default;
    std::unique_ptr<platform::ui::Cell> copy() const override;

    void drawWithFrame(const platform::Rect& frame, platform::ui::View& controlView) override;
    // No tracking (and so no click) while the button is on.
    bool trackMouse(const platform::ui::Event& event, const platform::Rect& frame, platform::ui::View& controlView,
                    bool untilMouseUp) override;
    void performClick(platform::ui::View* controlView) override;

    // The body outline for the cell's side, and the rectangle its glyph is
    // laid out in.
    static platform::BezierPath bodyPathForSide(const QString& side, const platform::Rect& frame,
                                                platform::Rect* glyphRect = nullptr);
};
