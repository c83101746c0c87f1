#pragma once
// Sends Qt mouse events straight to a widget, as the window system would
// deliver them (through the application object, so undo grouping and the
// current modifier state apply).

#include <QApplication>
#include <QMouseEvent>
#include <QWidget>

namespace uitest {

inline void sendMouse(QWidget* w, QEvent::Type type, QPointF pos, Qt::MouseButton button = Qt::LeftButton,
                      Qt::KeyboardModifiers mods = Qt::NoModifier)
{
    const Qt::MouseButtons buttons = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button);
    QMouseEvent me(type, pos, w->mapToGlobal(pos), type == QEvent::MouseMove ? Qt::NoButton : button, buttons, mods);
    QApplication::sendEvent(w, &me);
}

inline void press(QWidget* w, QPointF pos, Qt::MouseButton button = Qt::LeftButton)
{
    sendMouse(w, QEvent::MouseButtonPress, pos, button);
}

} // namespace uitest
