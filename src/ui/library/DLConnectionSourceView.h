#pragma once
// Where a connection cable starts: the dot of a library section header (a
// source view promising the section's value types, no item), the dot of a
// variable row (a source view carrying its variable) and the dot at the
// right end of each library row (a cell for one item). A press runs the
// connection gesture (DLConnectionSource). Dots draw and react only while
// the document shows its canvas, not the style-class view. The dot is the
// interface artwork's: its centre shows when connected (the item is used or
// belongs to the style class), a purple centre while hovered, and a white
// ring on a selected row.

#include "platform/ui/Cell.h"
#include "platform/ui/View.h"
#include "ui/sidebar/DLOverlayWindow.h"

#include <memory>
#include <vector>

class DLDocument;
class DLLibraryItem;
class DLVariable;

class DLConnectionSourceView : public platform::ui::View, public DLOverlayWindowHostView {
    Q_OBJECT
public:
    explicit DLConnectionSourceView(const platform::Rect& frame = platform::Rect(), QWidget* parent = nullptr);

    std::shared_ptr<DLDocument> document() const { return m_document.lock(); }
    void setDocument(const std::shared_ptr<DLDocument>& document) { m_document = document; }
    // Value type codes, in order of preference.
    const std::vector<int>& promisedTypes() const { return m_promisedTypes; }
    void setPromisedTypes(std::vector<int> types) { m_promisedTypes = std::move(types); }
    // The variable of a variable row (its own type is then the one promised);
    // none for a section header.
    const std::shared_ptr<DLVariable>& variable() const { return m_variable; }
    void setVariable(const std::shared_ptr<DLVariable>& variable) { m_variable = variable; }
    bool isConnected() const { return m_isConnected; }
    void setIsConnected(bool connected);
    bool isSelected() const { return m_isSelected; }
    void setIsSelected(bool selected);
    // Whether the dot works: the document shows its canvas.
    bool isAvailable() const;

    void drawRect(const platform::Rect& dirtyRect) override;
    void mouseDown(platform::ui::Event& event) override;
    void mouseEntered(platform::ui::Event& event) override;
    void mouseExited(platform::ui::Event& event) override;
    void mouseMoved(platform::ui::Event& event) override;

    platform::Rect overlayWindowRect() override;
    void drawOverlayWindow() override;

protected:
    // The item carried and the types promised by a press.
    virtual std::shared_ptr<DLLibraryItem> carriedItem() const;
    virtual std::vector<int> carriedTypes() const;

private:
    std::weak_ptr<DLDocument> m_document;
    std::vector<int> m_promisedTypes;
    std::shared_ptr<DLVariable> m_variable;
    bool m_isConnected = false;
    bool m_isSelected = false;
};

class DLConnectionSourceCell : public platform::ui::Cell {
public:
    DLConnectionSourceCell(const std::shared_ptr<DLLibraryItem>& item, const std::shared_ptr<DLDocument>& document);
    std::unique_ptr<platform::ui::Cell> copy() const override;

    std::shared_ptr<DLLibraryItem> item() const { return m_item.lock(); }
    std::shared_ptr<DLDocument> document() const { return m_document.lock(); }
    bool isConnected() const { return m_isConnected; }
    void setIsConnected(bool connected) { m_isConnected = connected; }
    bool isHovered() const { return m_isHovered; }
    void setIsHovered(bool hovered) { m_isHovered = hovered; }
    bool isSelected() const { return m_isSelected; }
    void setIsSelected(bool selected) { m_isSelected = selected; }
    // Whether the dot works: the document shows its canvas.
    bool isAvailable() const;

    void drawWithFrame(const platform::Rect& frame, platform::ui::View& controlView) override;
    // Content and trackable area while available, nothing otherwise.
    unsigned hitTestForEvent(const platform::ui::Event& event, const platform::Rect& frame,
                             platform::ui::View& controlView) override;
    // Runs the connection gesture with the row's item from the cell's frame
    // of `controlView` (the library outline); false when not available.
    bool trackMouse(const platform::ui::Event& event, const platform::Rect& frame, platform::ui::View& controlView,
                    bool untilMouseUp) override;
    // The dot, centred in the frame; a selected row shows it pressed.
    static void drawConnectionDot(const platform::Rect& frame, bool connected, bool hovered, bool selected);

private:
    std::weak_ptr<DLLibraryItem> m_item;
    std::weak_ptr<DLDocument> m_document;
    bool m_isConnected = false;
    bool m_isHovered = false;
    bool m_isSelected = false;
};
