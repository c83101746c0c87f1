#pragma once
// The cursor rectangles of a window switched off and on. A drag that shows
// its own cursor switches them off, so moving over the views of the window
// does not replace that cursor with a hover cursor; it switches them on
// again at its end. Off and on are counted: nested drags each switch once.
// A window without a count has them on.
//
// Main thread only.

#include <QPointer>
#include <QWidget>

namespace platform::ui {

void disableCursorRects(QWidget* window);
// Switching on more often than off is ignored.
void enableCursorRects(QWidget* window);
bool areCursorRectsEnabled(const QWidget* window);

// Off for the life of the scope (a drag loop that may end by an exception).
class CursorRectsDisabledScope {
public:
    explicit CursorRectsDisabledScope(QWidget* window);
    ~CursorRectsDisabledScope();
    // Switches them on before the scope ends (once).
    void end();
    CursorRectsDisabledScope(const CursorRectsDisabledScope&) = delete;
    CursorRectsDisabledScope& operator=(const CursorRectsDisabledScope&) = delete;

private:
    QPointer<QWidget> m_window;
    bool m_ended = false;
};

} // namespace platform::ui
