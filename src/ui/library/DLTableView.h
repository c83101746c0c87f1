#pragma once
// The themed table of the sidebar's lists: every row slot of the view, also
// below the last row, is painted in the theme's box colour (a bright table:
// white rows with thin separators); the selection is drawn with the
// row-selection picture at full strength while the table has the keyboard
// focus and at 40 % otherwise; text cells take the theme's text colours.
//
// DLTableRowView is the row of view-based tables in this look (the variables
// table, the delete sheet), drawing its selection with the same picture;
// DLTableCellView a cell view with a button outlet.
//
// DLTextFieldCell is the text cell these tables prepare: a cell with its own
// text and background colours.

#include "platform/Color.h"
#include "platform/ui/Cell.h"
#include "platform/ui/TableView.h"

#include <QPointer>

namespace platform::ui {
class Control;
}

class DLTextFieldCell : public platform::ui::Cell {
public:
    DLTextFieldCell() = default;
    explicit DLTextFieldCell(const QString& title) : Cell(title) {}
    std::unique_ptr<platform::ui::Cell> copy() const override;

    const platform::Color& textColor() const { return m_textColor; }
    void setTextColor(const platform::Color& color) { m_textColor = color; }
    const platform::Color& backgroundColor() const { return m_backgroundColor; }
    void setBackgroundColor(const platform::Color& color) { m_backgroundColor = color; }
    bool drawsBackground() const { return m_drawsBackground; }
    void setDrawsBackground(bool draws) { m_drawsBackground = draws; }

    void drawWithFrame(const platform::Rect& frame, platform::ui::View& controlView) override;
    // The title (or the string value) at the small system size, left
    // aligned, cut at the tail, vertically centred.
    void drawInteriorWithFrame(const platform::Rect& frame, platform::ui::View& controlView) override;

protected:
    // Draws `text` in the text rectangle with the cell's colour.
    void drawText(const QString& text, const platform::Rect& rect, platform::ui::View& controlView) const;

private:
    platform::Color m_textColor = platform::Color::colorWithWhite(0);
    platform::Color m_backgroundColor = platform::Color::colorWithWhite(1);
    bool m_drawsBackground = false;
};

class DLTableView : public platform::ui::TableView {
    Q_OBJECT
public:
    explicit DLTableView(const platform::Rect& frame = platform::Rect(), QWidget* parent = nullptr);

    bool isBright() const { return m_bright; }
    void setIsBright(bool bright);

    // The row-selection picture: inside a transparency layer, at alpha 1.0
    // when active and 0.4 otherwise, into the current context.
    static void drawHighlightInRect(const platform::Rect& rect, bool isActive);

    // Row slots: the row height plus 2.
    double emptyRowHeight() const { return rowHeight() + 2; }
    platform::Range rangeOfEmptyRowsInClipRect(const platform::Rect& clipRect) const;
    platform::Rect rectOfEmptyRow(qsizetype row) const;

    // Whether the selection is drawn at full strength: the table is its
    // window's first responder. Tests may pin the answer.
    virtual bool isSelectionActive() const;
    void setSelectionActiveOverride(std::optional<bool> active) { m_activeOverride = active; update(); }

    void drawBackgroundInClipRect(const platform::Rect& clipRect) override;
    void highlightSelectionInClipRect(const platform::Rect& clipRect) override;
    platform::ui::Cell& preparedCellAtColumn(qsizetype column, qsizetype row) override;

    void deselectRow(qsizetype row);
    // The row under the pointer is one of the table's rows.
    bool isValidRowUnderMouse() const;
    // Keeps the same row numbers selected across a reload, whatever they
    // hold afterwards.
    void reloadDataAndPreserveSelection();

protected:
    // The theme's look of a prepared text cell (box background not drawn,
    // table text colour); `selected` picks the selected text colour.
    void prepareTextCell(platform::ui::Cell& cell, bool selected) const;
    std::optional<bool> m_activeOverride;

private:
    bool m_bright = false;
};

class DLTableRowView : public platform::ui::View {
    Q_OBJECT
public:
    explicit DLTableRowView(const platform::Rect& frame = platform::Rect(), QWidget* parent = nullptr);
    bool isSelected() const { return m_selected; }
    void setSelected(bool selected);
    // The platform's emphasis: the row's table has the keyboard focus.
    bool isEmphasized() const { return m_emphasized; }
    void setEmphasized(bool emphasized);
    void drawSelectionInRect(const platform::Rect& dirtyRect);
    void drawRect(const platform::Rect& dirtyRect) override;

private:
    bool m_selected = false;
    bool m_emphasized = false;
};

class DLTableCellView : public platform::ui::View {
    Q_OBJECT
public:
    explicit DLTableCellView(const platform::Rect& frame = platform::Rect(), QWidget* parent = nullptr);
    platform::ui::Control* button() const { return m_button; }
    void setButton(platform::ui::Control* button);

private:
    QPointer<platform::ui::Control> m_button;
};
