/*
 * Keeps a count of disable calls as a dynamic property on each window; the rectangles are on while
 * it is zero.
 */
#include "platform/ui/CursorRects.h"

#include <QPointer>
#include <QVariant>
#include <QWidget>

namespace platform::ui {

namespace {
const char* const disabledCountProperty = "drawlumeCursorRectsDisabled";

int disabledCount(const QWidget* window)
{
    // A property that was never set reads as 0, as does a null window.
    return window ? window->property(disabledCountProperty).toInt() : 0;
}
} // namespace

void disableCursorRects(QWidget* window)
{
    if (window)
        window->setProperty(disabledCountProperty, disabledCount(window) + 1);
}

void enableCursorRects(QWidget* window)
{
    // Stopping at zero matters: a count of -1 would read as switched off.
    if (window && disabledCount(window) > 0)
        window->setProperty(disabledCountProperty, disabledCount(window) - 1);
}

bool areCursorRectsEnabled(const QWidget* window)
{
    return disabledCount(window) == 0;
}

CursorRectsDisabledScope::CursorRectsDisabledScope(QWidget* window) : m_window(window)
{
    disableCursorRects(m_window);
}

CursorRectsDisabledScope::~CursorRectsDisabledScope()
{
    end();
}

void CursorRectsDisabledScope::end()
{
    // Without this flag, end() followed by the destructor would take back a count belonging to an
    // outer scope.
    if (m_ended)
        return;
    m_ended = true;
    enableCursorRects(m_window);
}

} // namespace platform::ui
