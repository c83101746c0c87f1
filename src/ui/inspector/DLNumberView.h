#pragma once
// The small self-drawn number field of the colour picker's components: the
// view around DLNumberTyping. Keys type, step and commit while it is first
// responder; the wheel steps while Command is held; a vertical drag changes
// the value once the pointer has moved more than 10 points; copy puts the
// text with its unit on the clipboard ("50%", "#FF0000"); paste hands the
// clipboard text to the paste handler (the picker reads pasted colours).
// Gaining the keyboard focus starts editing with everything selected, so a
// click and typing replace the value; losing it commits a changed text.
// Command-A, -C and -V select, copy and paste; other command keys never type.

#include "platform/ui/View.h"
#include "ui/inspector/DLNumberTyping.h"

#include <functional>

class DLNumberView : public platform::ui::View {
public:
    explicit DLNumberView(const platform::Rect& frame = platform::Rect());

    DLNumberTyping& typing() { return m_typing; }
    const DLNumberTyping& typing() const { return m_typing; }
    // Called with the view on every commit.
    void setAction(std::function<void(DLNumberView&)> action);
    void setPasteHandler(std::function<void(const QString&, DLNumberView&)> handler) { m_paste = std::move(handler); }

    // Starts or ends editing (ending commits), as gaining and losing the keyboard focus do.
    void setBeingEdited(bool editing);

    void copy();
    void paste();

    bool acceptsFirstResponder() const override { return true; }
    void drawRect(const platform::Rect& dirtyRect) override;
    void keyDown(platform::ui::Event& event) override;
    void mouseDown(platform::ui::Event& event) override;
    void mouseDragged(platform::ui::Event& event) override;
    void scrollWheel(platform::ui::Event& event) override;

protected:
    // Claims the command keys it acts on itself (select all, copy, paste,
    // the arrows) before any window or popover shortcut takes them.
    bool event(QEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    DLNumberTyping m_typing;
    std::function<void(DLNumberView&)> m_action;
    std::function<void(const QString&, DLNumberView&)> m_paste;
};
