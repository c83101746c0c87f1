#pragma once
// Two small pickers. DLColorPalette is a fixed grid of colours (hues by
// brightness and saturation, a grey column topped by a transparent cell)
// that the user presses and scrubs: every press or drag inside the grid
// tells the delegate the colour under the mouse, and the release (anywhere)
// tells it the choice is final. DLSimpleLibraryItemPalette is a strip of
// library item thumbnails shown inside a menu item; a release over an item
// sends the action.
//
// Both are unflipped: the colour grid's row 0 is its bottom row.

#include "platform/Color.h"
#include "platform/ui/View.h"

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class DLColorPalette;
class DLLibraryItem;

class DLColorPaletteDelegate {
public:
    virtual ~DLColorPaletteDelegate() = default;
    virtual void userAdjustedColorSelectionInPalette(DLColorPalette& palette) = 0;
    virtual void userFinalizedColorSelectionInPalette(DLColorPalette& palette) = 0;
};

class DLColorPalette : public platform::ui::View {
    Q_OBJECT
public:
    explicit DLColorPalette(const platform::Rect& frame = platform::Rect(), QWidget* parent = nullptr);

    bool isOpaque() const override { return true; }
    int rows() const { return m_rows; }
    int cols() const { return m_cols; }
    double squareSide() const { return m_squareSide; }
    platform::Size inset() const { return m_inset; }
    bool isColorScrubbingActive() const { return m_scrubbing; }
    const std::optional<platform::Color>& selectedColor() const { return m_selectedColor; }
    void setSelectedColor(std::optional<platform::Color> color) { m_selectedColor = std::move(color); update(); }
    DLColorPaletteDelegate* delegate() const { return m_delegate; }
    void setDelegate(DLColorPaletteDelegate* delegate) { m_delegate = delegate; }

    platform::Color colorForColumn(int column, int row) const;
    platform::Rect rectOfCell(int column, int row) const;
    // The cell under a point of the view, if any.
    std::optional<std::pair<int, int>> cellAtPoint(platform::Point point) const;

    void drawRect(const platform::Rect& dirtyRect) override;
    void mouseDown(platform::ui::Event& event) override;
    void mouseDragged(platform::ui::Event& event) override;
    void mouseUp(platform::ui::Event& event) override;
    void mouseMoved(platform::ui::Event& event) override;
    void mouseEntered(platform::ui::Event& event) override;
    void mouseExited(platform::ui::Event& event) override;

private:
    // The colour under the point becomes the selection (inside the grid only).
    void actualizeSelectionAtPoint(platform::Point point);
    static void drawIndicatorInRect(const platform::Rect& rect, const platform::Color& color);
    bool drawHoverIndicator();

    int m_rows = 8;
    int m_cols = 19;
    double m_squareSide = 11;
    platform::Size m_inset{5, 5};
    bool m_scrubbing = false;
    std::optional<platform::Color> m_selectedColor;
    DLColorPaletteDelegate* m_delegate = nullptr;
};

class DLSimpleLibraryItemPalette : public platform::ui::View {
    Q_OBJECT
public:
    using Action = std::function<void(DLSimpleLibraryItemPalette& sender)>;

    explicit DLSimpleLibraryItemPalette(const platform::Rect& frame = platform::Rect(), QWidget* parent = nullptr);

    bool isOpaque() const override { return true; }
    int columns() const { return m_columns; }
    void setColumns(int columns) { m_columns = std::max(1, columns); }
    // Null entries leave their cell empty.
    const std::vector<std::shared_ptr<DLLibraryItem>>& items() const { return m_items; }
    void setItems(std::vector<std::shared_ptr<DLLibraryItem>> items) { m_items = std::move(items); }
    // The item under the mouse; the null item when none.
    const std::shared_ptr<DLLibraryItem>& representedObject() const { return m_represented; }
    void setRepresentedObject(std::shared_ptr<DLLibraryItem> item) { m_represented = std::move(item); }
    void setAction(Action action) { m_action = std::move(action); }

    platform::Rect rectForItemIndex(qsizetype index) const;
    // The item whose cell holds the point becomes the represented object.
    void updateRepresentedObjectAtPoint(platform::Point point);

    void drawRect(const platform::Rect& dirtyRect) override;
    void mouseMoved(platform::ui::Event& event) override;
    void mouseDragged(platform::ui::Event& event) override;
    void mouseDown(platform::ui::Event& event) override;
    void mouseUp(platform::ui::Event& event) override;

private:
    int m_columns = 12;
    std::vector<std::shared_ptr<DLLibraryItem>> m_items;
    std::shared_ptr<DLLibraryItem> m_represented;
    Action m_action;
};
