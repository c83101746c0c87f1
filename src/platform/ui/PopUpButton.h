#pragma once
// A pop-up button: a control showing the selected item of its menu, which it
// pops up over itself on a press; choosing an item selects it (a pull-down
// button keeps its title item instead) and sends the action.
//
// The button is a key-value object for bindings: "selectedIndex",
// "selectedTag", "selectedObject" (the represented object), "selectedValue"
// (the title), "enabled", "hidden". A choice the user makes is written back
// through the bound ones; a marker shows as no selection.
//
// Subclasses draw their own bezel and title (paintEvent, or a cell:
// PopUpButtonCell.h) and may pop the menu up themselves at another place
// (popUpAt).

#include "platform/Binding.h"
#include "platform/ClassRegistry.h"
#include "platform/Menu.h"

#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

namespace platform::ui {

class PopUpButtonCell;

class PopUpButton : public QWidget, public Object, public BindingTarget {
    DL_OBJECT(PopUpButton, Object)
public:
    using Action = std::function<void(PopUpButton& sender)>;

    explicit PopUpButton(QWidget* parent = nullptr, bool pullsDown = false);
    ~PopUpButton() override;

    // The cell the button draws through; null: the widget style's look.
    PopUpButtonCell* cell() const { return m_cell.get(); }
    // Takes the cell (and a menu the cell kept for its button).
    void setCell(std::unique_ptr<PopUpButtonCell> cell);
    // Draws the button through its cell into Context::current() (y up).
    void drawCell() const;

    const std::shared_ptr<Menu>& menu() const { return m_menu; }
    // Selects the first item when nothing valid is selected.
    void setMenu(std::shared_ptr<Menu> menu);
    bool pullsDown() const { return m_pullsDown; }
    void setPullsDown(bool pullsDown);

    // ---- items ---------------------------------------------------------
    void addItemWithTitle(const QString& title);
    void addItemsWithTitles(const QStringList& titles);
    void removeAllItems();
    int numberOfItems() const { return m_menu->numberOfItems(); }
    QStringList itemTitles() const;
    std::shared_ptr<MenuItem> itemAtIndex(int index) const { return m_menu->itemAtIndex(index); }
    std::shared_ptr<MenuItem> lastItem() const { return itemAtIndex(numberOfItems() - 1); }

    // ---- selection -----------------------------------------------------
    // -1 / none when nothing is selected.
    int indexOfSelectedItem() const;
    std::shared_ptr<MenuItem> selectedItem() const;
    QString titleOfSelectedItem() const;
    qint64 selectedTag() const;
    // -1 or an index out of range selects nothing.
    virtual void selectItemAtIndex(int index);
    void selectItem(const MenuItem* item);
    // False (and nothing selected) when no item has it.
    bool selectItemWithTag(qint64 tag);
    bool selectItemWithTitle(const QString& title);
    bool selectItemWithRepresentedObject(const Value& object);
    // The title the button shows: the selected item's (pull-down: the first item's).
    QString title() const;

    // ---- use -------------------------------------------------------------
    void setAction(Action action) { m_action = std::move(action); }
    // Called before the menu pops up (the platform's will-pop-up notice).
    void addWillPopUpHandler(std::function<void(PopUpButton&)> handler) { m_willPopUp.push_back(std::move(handler)); }
    // Pops the menu up with the selected item at `point` (own coordinates),
    // then handles the choice as a click would. Returns the chosen item.
    std::shared_ptr<MenuItem> popUpAt(const QPoint& point);
    // The same with the cell (when there is one) highlighted meanwhile.
    std::shared_ptr<MenuItem> popUpHighlighted(const QPoint& point);
    // Handles the choice of an item as if the user had picked it.
    virtual void choose(MenuItem& item);
    // Sends the action.
    virtual void sendAction();

    bool takeValueForBinding(const QString& binding, const Value& value, const BindingValueInfo& info) override;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    // Space, Return and the vertical arrows pop the menu up too.
    void keyPressEvent(QKeyEvent* event) override;

private:
    void selectionChanged();
    void writeBackSelection();

    std::unique_ptr<PopUpButtonCell> m_cell;
    std::shared_ptr<Menu> m_menu;
    std::weak_ptr<MenuItem> m_selected;
    bool m_pullsDown = false;
    bool m_takingBinding = false;
    Action m_action;
    std::vector<std::function<void(PopUpButton&)>> m_willPopUp;
};

} // namespace platform::ui
