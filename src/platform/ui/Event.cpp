/*
 * Translates Qt's input events into the platform's Event values, and builds such values directly
 * for callers that have no Qt event. Event::fromQt does the main work: it finds the top-level
 * window, turns positions to count upwards from its bottom edge, renames modifiers and keys
 * through the lookup functions, and brings times to seconds. Click counts are worked out here
 * instead of being read from Qt: a counter and the last count, shared by the whole program, change
 * at a press and are read again at the release. Presses must therefore be translated in the order
 * they happen.
 */
#include "platform/ui/Event.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QStyleHints>
#include <QNativeGestureEvent>
#include <QWheelEvent>
#include <QWidget>

#include <cmath>

namespace platform::ui {

// Scrolling, magnifying, entering and exiting count as mouse events too; a type not listed, such
// as KeyDown or FlagsChanged, does not.
bool Event::isMouseEvent() const
{
    switch (type) {
    case EventType::LeftMouseDown:
    case EventType::LeftMouseUp:
    case EventType::RightMouseDown:
    case EventType::RightMouseUp:
    case EventType::MouseMoved:
    case EventType::LeftMouseDragged:
    case EventType::RightMouseDragged:
    case EventType::MouseEntered:
    case EventType::MouseExited:
    case EventType::OtherMouseDown:
    case EventType::OtherMouseUp:
    case EventType::OtherMouseDragged:
    case EventType::ScrollWheel:
    case EventType::Magnify:
        return true;
    default:
        return false;
    }
}

// The click count is taken as given and the shared counter is not touched. Timestamp and global
// position keep the defaults of Event.
Event Event::mouse(EventType type, Point locationInWindow, quint64 modifierFlags, int clickCount, QWidget* window)
{
    Event e;
    e.type = type;
    e.locationInWindow = locationInWindow;
    e.modifierFlags = modifierFlags;
    e.clickCount = clickCount;
    e.window = window;
    // The button follows from the type: 1 for right, 2 for other. The remaining types keep the
    // field's default.
    if (type == EventType::RightMouseDown || type == EventType::RightMouseUp || type == EventType::RightMouseDragged)
        e.buttonNumber = 1;
    else if (type == EventType::OtherMouseDown || type == EventType::OtherMouseUp
             || type == EventType::OtherMouseDragged)
        e.buttonNumber = 2;
    return e;
}

// Both character fields get the same text, so a caller who needs them to differ, as with Shift
// held, must set charactersIgnoringModifiers afterwards.
Event Event::key(EventType type, quint16 keyCode, const QString& characters, quint64 modifierFlags, QWidget* window)
{
    Event e;
    e.type = type;
    e.keyCode = keyCode;
    e.characters = characters;
    e.charactersIgnoringModifiers = characters;
    e.modifierFlags = modifierFlags;
    e.window = window;
    return e;
}

Event Event::flagsChanged(quint64 modifierFlags, QWidget* window)
{
    Event e;
    e.type = EventType::FlagsChanged;
    e.modifierFlags = modifierFlags;
    e.window = window;
    return e;
}

// Qt's Control becomes Command and Qt's Meta becomes Control, so Ctrl+Shift on a PC keyboard gives
// Command|Shift. Qt has no modifier for Caps Lock, so that flag does not come from here.
quint64 modifierFlagsFromQt(int qtModifiers)
{
    quint64 flags = 0;
    if (qtModifiers & Qt::ShiftModifier)
        flags |= ModifierFlag::Shift;
    if (qtModifiers & Qt::ControlModifier)
        flags |= ModifierFlag::Command;
    if (qtModifiers & Qt::AltModifier)
        flags |= ModifierFlag::Option;
    if (qtModifiers & Qt::MetaModifier)
        flags |= ModifierFlag::Control;
    if (qtModifiers & Qt::KeypadModifier)
        flags |= ModifierFlag::NumericPad;
    return flags;
}

// Must use the same renaming as modifierFlagsFromQt, because fromQt sets or clears this bit in the
// flags made there. Zero says that the key is no modifier, which sends fromQt on to KeyDown or
// KeyUp.
quint64 modifierFlagOfQtKey(int qtKey)
{
    switch (qtKey) {
    case Qt::Key_Shift:
        return ModifierFlag::Shift;
    case Qt::Key_Control:
        return ModifierFlag::Command;
    case Qt::Key_Alt:
    case Qt::Key_AltGr:
        return ModifierFlag::Option;
    case Qt::Key_Meta:
        return ModifierFlag::Control;
    case Qt::Key_CapsLock:
        return ModifierFlag::CapsLock;
    default:
        return 0;
    }
}

// Starts from the symbol Qt reports, not from the key's physical place. Two names trade meaning on
// the way: Qt's Backspace is the platform's Delete, and Qt's Delete is ForwardDelete.
quint16 keyCodeForQtKey(int qtKey)
{
    // Two symbols can share a code: Key_Equal and Key_Plus both give Equal, as Qt may report the
    // shifted symbol as the key. The first matching row wins, so a Qt key should have a single
    // row.
    static const struct {
        int qt;
        quint16 code;
    } table[] = {
        {Qt::Key_A, KeyCode::A}, {Qt::Key_B, KeyCode::B}, {Qt::Key_C, KeyCode::C}, {Qt::Key_D, KeyCode::D},
        {Qt::Key_E, KeyCode::E}, {Qt::Key_F, KeyCode::F}, {Qt::Key_G, KeyCode::G}, {Qt::Key_H, KeyCode::H},
        {Qt::Key_I, KeyCode::I}, {Qt::Key_J, KeyCode::J}, {Qt::Key_K, KeyCode::K}, {Qt::Key_L, KeyCode::L},
        {Qt::Key_M, KeyCode::M}, {Qt::Key_N, KeyCode::N}, {Qt::Key_O, KeyCode::O}, {Qt::Key_P, KeyCode::P},
        {Qt::Key_Q, KeyCode::Q}, {Qt::Key_R, KeyCode::R}, {Qt::Key_S, KeyCode::S}, {Qt::Key_T, KeyCode::T},
        {Qt::Key_U, KeyCode::U}, {Qt::Key_V, KeyCode::V}, {Qt::Key_W, KeyCode::W}, {Qt::Key_X, KeyCode::X},
        {Qt::Key_Y, KeyCode::Y}, {Qt::Key_Z, KeyCode::Z}, {Qt::Key_0, KeyCode::Digit0},
        {Qt::Key_1, KeyCode::Digit1}, {Qt::Key_2, KeyCode::Digit2}, {Qt::Key_3, KeyCode::Digit3},
        {Qt::Key_4, KeyCode::Digit4}, {Qt::Key_5, KeyCode::Digit5}, {Qt::Key_6, KeyCode::Digit6},
        {Qt::Key_7, KeyCode::Digit7}, {Qt::Key_8, KeyCode::Digit8}, {Qt::Key_9, KeyCode::Digit9},
        {Qt::Key_Equal, KeyCode::Equal}, {Qt::Key_Plus, KeyCode::Equal}, {Qt::Key_Minus, KeyCode::Minus},
        {Qt::Key_Underscore, KeyCode::Minus}, {Qt::Key_BracketRight, KeyCode::RightBracket},
        {Qt::Key_BracketLeft, KeyCode::LeftBracket}, {Qt::Key_Apostrophe, KeyCode::Quote},
        {Qt::Key_Semicolon, KeyCode::Semicolon}, {Qt::Key_Backslash, KeyCode::Backslash},
        {Qt::Key_Comma, KeyCode::Comma}, {Qt::Key_Slash, KeyCode::Slash}, {Qt::Key_Period, KeyCode::Period},
        {Qt::Key_QuoteLeft, KeyCode::Grave}, {Qt::Key_Return, KeyCode::Return}, {Qt::Key_Enter, KeyCode::KeypadEnter},
        {Qt::Key_Tab, KeyCode::Tab}, {Qt::Key_Backtab, KeyCode::Tab}, {Qt::Key_Space, KeyCode::Space},
        {Qt::Key_Backspace, KeyCode::Delete}, {Qt::Key_Escape, KeyCode::Escape}, {Qt::Key_Delete, KeyCode::ForwardDelete},
        {Qt::Key_Home, KeyCode::Home}, {Qt::Key_End, KeyCode::End}, {Qt::Key_PageUp, KeyCode::PageUp},
        {Qt::Key_PageDown, KeyCode::PageDown}, {Qt::Key_Left, KeyCode::LeftArrow},
        {Qt::Key_Right, KeyCode::RightArrow}, {Qt::Key_Down, KeyCode::DownArrow}, {Qt::Key_Up, KeyCode::UpArrow},
        {Qt::Key_Help, KeyCode::Help}, {Qt::Key_Shift, KeyCode::Shift}, {Qt::Key_Control, KeyCode::Command},
        {Qt::Key_Meta, KeyCode::Control}, {Qt::Key_Alt, KeyCode::Option}, {Qt::Key_CapsLock, KeyCode::CapsLock},
    };
    for (const auto& entry : table)
        if (entry.qt == qtKey)
            return entry.code;
    return KeyCode::Unknown;
}

// Keys whose character is fixed here whatever text Qt delivers with them. An empty result leaves
// the choice to charactersForQtKey.
static std::optional<char16_t> functionCharacter(int qtKey, bool shifted)
{
    switch (qtKey) {
    case Qt::Key_Enter:
        return KeyCharacter::Enter;
    case Qt::Key_Return:
        return KeyCharacter::Return;
    case Qt::Key_Tab:
        // Shift+Tab can arrive as Tab with Shift or as Backtab; both end up as BackTab.
        return shifted ? KeyCharacter::BackTab : KeyCharacter::Tab;
    case Qt::Key_Backtab:
        return KeyCharacter::BackTab;
    case Qt::Key_Escape:
        return KeyCharacter::Escape;
    case Qt::Key_Backspace:
        return KeyCharacter::Delete;
    case Qt::Key_Delete:
        return KeyCharacter::ForwardDelete;
    case Qt::Key_Up:
        return KeyCharacter::UpArrow;
    case Qt::Key_Down:
        return KeyCharacter::DownArrow;
    case Qt::Key_Left:
        return KeyCharacter::LeftArrow;
    case Qt::Key_Right:
        return KeyCharacter::RightArrow;
    case Qt::Key_Home:
        return KeyCharacter::Home;
    case Qt::Key_End:
        return KeyCharacter::End;
    case Qt::Key_PageUp:
        return KeyCharacter::PageUp;
    case Qt::Key_PageDown:
        return KeyCharacter::PageDown;
    default:
        return std::nullopt;
    }
}

// Gives the text of a key event in two forms, as typed or as if no modifier were held. Fixed
// characters are settled first, because Qt's own text for such keys is often a control character
// or empty.
QString charactersForQtKey(int qtKey, const QString& text, int qtModifiers, bool ignoringModifiers)
{
    const bool shifted = (qtModifiers & Qt::ShiftModifier) != 0;
    // Shift is dropped when modifiers are ignored, so Key_Tab then stays Tab.
    if (auto c = functionCharacter(qtKey, shifted && !ignoringModifiers))
        return QString(QChar(*c));
    if (ignoringModifiers) {
        // The character of the key alone: letters lower-case, others as typed.
        if (qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z)
            return QString(QChar(char16_t('a' + (qtKey - Qt::Key_A))));
        // In this range Qt's key values equal the ASCII codes, so a key that came without text
        // still yields its character: Key_1 (0x31) gives "1".
        if (qtKey >= Qt::Key_Space && qtKey <= Qt::Key_AsciiTilde && text.isEmpty())
            return QString(QChar(char16_t(qtKey)));
        // With Command (Qt's Ctrl) held, Qt gives control characters as text.
        if (text.size() == 1 && text.at(0).unicode() < 0x20 && qtKey > 0 && qtKey < 0x7f)
            return QString(QChar(char16_t(qtKey))).toLower();
        return text;
    }
    // The same repair for the typed form, for letters: Ctrl+C arrives as 0x03 with Key_C, and 'a'
    // + 2 gives "c", or "C" with Shift. Other control text is passed on unchanged.
    if (text.size() == 1 && text.at(0).unicode() < 0x20 && qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z)
        return QString(QChar(char16_t((shifted ? 'A' : 'a') + (qtKey - Qt::Key_A))));
    return text;
}

// Seconds since the first call, which itself returns about 0. It stands in for events that carry
// no time of their own, and is not a time of day.
static double monotonicSeconds()
{
    static QElapsedTimer timer = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return timer.nsecsElapsed() / 1e9;
}

// Returns which click in a row this press is. It is compared with the press just before it, not
// with the first of the row: with an interval of 0.4 s, presses at 10.0, 10.3 and 10.6 count 1, 2,
// 3 although the first and last are 0.6 apart, and one at 11.1 starts again at 1.
int ClickCounter::press(int button, Point globalPosition, double timestamp, const void* window)
{
    // Used when no QGuiApplication exists; otherwise the desktop's settings replace them, with the
    // distance kept at 1 or more.
    double interval = 0.4;
    double distance = 5;
    if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        interval = app->styleHints()->mouseDoubleClickInterval() / 1000.0;
        distance = std::max(1, app->styleHints()->mouseDoubleClickDistance());
    }
    // The press just counted, translated once more: the same click.
    if (m_count > 0 && button == m_button && window == m_window && timestamp == m_timestamp
        && globalPosition.x == m_position.x && globalPosition.y == m_position.y)
        return m_count;
    // Measured per axis, so the allowed area is a square around the last press: with a distance of
    // 5, an offset of (5, 5) is still near.
    const bool near = std::abs(globalPosition.x - m_position.x) <= distance
                      && std::abs(globalPosition.y - m_position.y) <= distance;
    // Button and window must match as well. The window is compared by address and not used
    // otherwise. Requiring a count above zero makes a press with nothing counted before it start
    // at 1, wherever it falls.
    if (button == m_button && window == m_window && near && timestamp - m_timestamp <= interval && m_count > 0)
        ++m_count;
    else
        m_count = 1;
    m_button = button;
    m_position = globalPosition;
    m_timestamp = timestamp;
    m_window = window;
    return m_count;
}

static ClickCounter& sharedClickCounter()
{
    static ClickCounter counter;
    return counter;
}

// A release has no count of its own to work out, so it repeats that of the latest press: a double
// click reads 1, 1, 2, 2.
static int lastClickCount = 1;

// Both parts are reset together; otherwise a release arriving next would still report the old
// count.
void resetClickCounting()
{
    sharedClickCounter().reset();
    lastClickCount = 1;
}

// Buttons beyond the first three share the number 3, which fromQt reports as Other events, like
// the middle button.
static int buttonIndex(Qt::MouseButton button)
{
    switch (button) {
    case Qt::LeftButton:
        return 0;
    case Qt::RightButton:
        return 1;
    case Qt::MiddleButton:
        return 2;
    default:
        return 3;
    }
}

// Gives nothing for event types it does not translate and for gestures other than zoom, so the
// caller has to check. A null receiver is allowed: the window is then null and Qt's scene position
// is used.
std::optional<Event> Event::fromQt(const QEvent& qe, QWidget* receiver)
{
    QWidget* window = receiver ? receiver->window() : nullptr;
    // Qt counts y downwards from the top, the result upwards from the bottom: in a window 600
    // high, scene y 100 becomes 500. Without a window the height is 0 and y is just negated.
    auto windowPoint = [&](QPointF scene) {
        const double h = window ? window->height() : 0;
        return Point{scene.x(), h - scene.y()};
    };
    Event e;
    e.window = window;
    switch (qe.type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseMove: {
        const auto& me = static_cast<const QMouseEvent&>(qe);
        e.modifierFlags = modifierFlagsFromQt(me.modifiers().toInt());
        // Relative to the top-level widget, whatever widget received it.
        QPointF scene = receiver && window ? receiver->mapTo(window, me.position()) : me.scenePosition();
        e.locationInWindow = windowPoint(scene);
        // Global positions are not flipped; they keep Qt's downward y.
        e.globalPosition = Point{me.globalPosition().x(), me.globalPosition().y()};
        // Qt's time is in milliseconds, and 0 is taken to mean that none was set.
        e.timestamp = me.timestamp() ? me.timestamp() / 1000.0 : monotonicSeconds();
        if (qe.type() == QEvent::MouseMove) {
            const Qt::MouseButtons b = me.buttons();
            // Several buttons can be held in a move, so the order decides: left before right
            // before the others.
            e.type = (b & Qt::LeftButton)    ? EventType::LeftMouseDragged
                     : (b & Qt::RightButton) ? EventType::RightMouseDragged
                     : b                     ? EventType::OtherMouseDragged
                                             : EventType::MouseMoved;
            e.buttonNumber = (b & Qt::LeftButton) ? 0 : (b & Qt::RightButton) ? 1 : b ? 2 : 0;
            return e;
        }
        e.buttonNumber = buttonIndex(me.button());
        // Qt sends a double-click event in place of the second press. It has to count as a press,
        // or the row would stop at 1.
        const bool down = qe.type() != QEvent::MouseButtonRelease;
        if (down) {
            // The global position was set above, so reading the optional is valid. It serves
            // better than the window position here, since it does not depend on the receiver.
            lastClickCount = sharedClickCounter().press(e.buttonNumber, *e.globalPosition, e.timestamp, window);
        }
        e.clickCount = lastClickCount;
        e.type = e.buttonNumber == 0   ? (down ? EventType::LeftMouseDown : EventType::LeftMouseUp)
                 : e.buttonNumber == 1 ? (down ? EventType::RightMouseDown : EventType::RightMouseUp)
                                       : (down ? EventType::OtherMouseDown : EventType::OtherMouseUp);
        return e;
    }
    case QEvent::Enter:
    case QEvent::Leave: {
        e.type = qe.type() == QEvent::Enter ? EventType::MouseEntered : EventType::MouseExited;
        // A leave event is a plain QEvent without a position, so casting it would be wrong; its
        // location and global position stay at their defaults.
        if (qe.type() == QEvent::Enter) {
            const auto& ee = static_cast<const QEnterEvent&>(qe);
            QPointF scene = receiver && window ? receiver->mapTo(window, ee.position()) : ee.scenePosition();
            e.locationInWindow = windowPoint(scene);
            e.globalPosition = Point{ee.globalPosition().x(), ee.globalPosition().y()};
        }
        e.timestamp = monotonicSeconds();
        return e;
    }
    case QEvent::KeyPress:
    case QEvent::KeyRelease: {
        const auto& ke = static_cast<const QKeyEvent&>(qe);
        const bool press = qe.type() == QEvent::KeyPress;
        const int mods = ke.modifiers().toInt();
        e.modifierFlags = modifierFlagsFromQt(mods);
        e.keyCode = keyCodeForQtKey(ke.key());
        e.timestamp = ke.timestamp() ? ke.timestamp() / 1000.0 : monotonicSeconds();
        // Modifier keys become FlagsChanged and return before any characters are set; the key code
        // is already filled in. Releasing Shift while Ctrl is held turns Command|Shift into
        // Command, even if Qt still lists Shift.
        if (quint64 own = modifierFlagOfQtKey(ke.key())) {
            // Window systems disagree on whether the key's own modifier is
            // already set in its press and release; the platform reports the
            // state after the change.
            e.type = EventType::FlagsChanged;
            e.modifierFlags = press ? (e.modifierFlags | own) : (e.modifierFlags & ~own);
            return e;
        }
        e.type = press ? EventType::KeyDown : EventType::KeyUp;
        e.isARepeat = ke.isAutoRepeat();
        e.characters = charactersForQtKey(ke.key(), ke.text(), mods, false);
        e.charactersIgnoringModifiers = charactersForQtKey(ke.key(), ke.text(), mods, true);
        return e;
    }
    case QEvent::Wheel: {
        const auto& we = static_cast<const QWheelEvent&>(qe);
        e.type = EventType::ScrollWheel;
        e.modifierFlags = modifierFlagsFromQt(we.modifiers().toInt());
        QPointF scene = receiver && window ? receiver->mapTo(window, we.position()) : we.scenePosition();
        e.locationInWindow = windowPoint(scene);
        e.globalPosition = Point{we.globalPosition().x(), we.globalPosition().y()};
        // Pixel distances are preferred when the device gives them. The flag tells readers which
        // unit the deltas are in, so it must be set along with them.
        if (!we.pixelDelta().isNull()) {
            e.hasPreciseScrollingDeltas = true;
            e.deltaX = we.pixelDelta().x();
            e.deltaY = we.pixelDelta().y();
        } else {
            // In notches: one notch (15°) is 1; scroll views turn notches into
            // the desktop's lines per notch.
            e.deltaX = we.angleDelta().x() / 120.0;
            e.deltaY = we.angleDelta().y() / 120.0;
        }
        e.timestamp = we.timestamp() ? we.timestamp() / 1000.0 : monotonicSeconds();
        return e;
    }
    case QEvent::NativeGesture: {
        const auto& ge = static_cast<const QNativeGestureEvent&>(qe);
        // Zoom is the one gesture translated, so value() below can be read as a magnification; for
        // other gestures it has another meaning.
        if (ge.gestureType() != Qt::ZoomNativeGesture)
            return std::nullopt;
        e.type = EventType::Magnify;
        e.magnification = ge.value();
        e.modifierFlags = modifierFlagsFromQt(ge.modifiers().toInt());
        QPointF scene = receiver && window ? receiver->mapTo(window, ge.position()) : ge.scenePosition();
        e.locationInWindow = windowPoint(scene);
        e.globalPosition = Point{ge.globalPosition().x(), ge.globalPosition().y()};
        e.timestamp = ge.timestamp() ? ge.timestamp() / 1000.0 : monotonicSeconds();
        return e;
    }
    default:
        return std::nullopt;
    }
}

} // namespace platform::ui
