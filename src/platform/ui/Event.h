#pragma once
// Input events with the platform's vocabulary: event types and masks,
// modifier masks, hardware key codes and the characters the platform gives
// function keys. Qt's events are translated here once; views, cells and
// tracking loops only ever see `Event`.
//
// Keyboard: Qt's Ctrl becomes Command, Alt becomes Option and Meta becomes
// Control (Qt already swaps Ctrl and Meta on the one system where the
// Command key exists, so the same physical keys keep their roles).
//
// Locations are in window coordinates: the top-level widget's content, y up
// from its bottom-left corner (View::convertPoint maps them into a view).

#include "platform/Geometry.h"
#include "platform/Services.h"

#include <QPointer>
#include <QString>

#include <optional>

class QEvent;
class QKeyEvent;
class QWidget;

namespace platform::ui {

// The platform's event types (their numbers are those of its API).
enum class EventType : int {
    LeftMouseDown = 1,
    LeftMouseUp = 2,
    RightMouseDown = 3,
    RightMouseUp = 4,
    MouseMoved = 5,
    LeftMouseDragged = 6,
    RightMouseDragged = 7,
    MouseEntered = 8,
    MouseExited = 9,
    KeyDown = 10,
    KeyUp = 11,
    FlagsChanged = 12,
    ApplicationDefined = 15,
    // ---- periodic events (EventTracker::startPeriodicEvents) ----
    Periodic = 16,
    // ----
    ScrollWheel = 22,
    OtherMouseDown = 25,
    OtherMouseUp = 26,
    OtherMouseDragged = 27,
    // A pinch on a trackpad (Qt's zoom gesture).
    Magnify = 30,
};

// Event masks: one bit per type (1 << type).
namespace EventMask {
constexpr quint64 of(EventType type) { return quint64(1) << int(type); }
constexpr quint64 LeftMouseDown = of(EventType::LeftMouseDown);
constexpr quint64 LeftMouseUp = of(EventType::LeftMouseUp);
constexpr quint64 RightMouseDown = of(EventType::RightMouseDown);
constexpr quint64 RightMouseUp = of(EventType::RightMouseUp);
constexpr quint64 MouseMoved = of(EventType::MouseMoved);
constexpr quint64 LeftMouseDragged = of(EventType::LeftMouseDragged);
constexpr quint64 RightMouseDragged = of(EventType::RightMouseDragged);
constexpr quint64 MouseEntered = of(EventType::MouseEntered);
constexpr quint64 MouseExited = of(EventType::MouseExited);
constexpr quint64 KeyDown = of(EventType::KeyDown);
constexpr quint64 KeyUp = of(EventType::KeyUp);
constexpr quint64 FlagsChanged = of(EventType::FlagsChanged);
constexpr quint64 ApplicationDefined = of(EventType::ApplicationDefined);
constexpr quint64 Periodic = of(EventType::Periodic);
constexpr quint64 ScrollWheel = of(EventType::ScrollWheel);
constexpr quint64 OtherMouseDown = of(EventType::OtherMouseDown);
constexpr quint64 OtherMouseUp = of(EventType::OtherMouseUp);
constexpr quint64 OtherMouseDragged = of(EventType::OtherMouseDragged);
constexpr quint64 Magnify = of(EventType::Magnify);
constexpr quint64 Any = ~quint64(0);
} // namespace EventMask

// Hardware key codes of the platform's keyboard (ANSI layout positions).
namespace KeyCode {
constexpr quint16 A = 0, S = 1, D = 2, F = 3, H = 4, G = 5, Z = 6, X = 7, C = 8, V = 9, B = 11, Q = 12, W = 13,
                  E = 14, R = 15, Y = 16, T = 17, Digit1 = 18, Digit2 = 19, Digit3 = 20, Digit4 = 21, Digit6 = 22,
                  Digit5 = 23, Equal = 24, Digit9 = 25, Digit7 = 26, Minus = 27, Digit8 = 28, Digit0 = 29,
                  RightBracket = 30, O = 31, U = 32, LeftBracket = 33, I = 34, P = 35, Return = 36, L = 37, J = 38,
                  Quote = 39, K = 40, Semicolon = 41, Backslash = 42, Comma = 43, Slash = 44, N = 45, M = 46,
                  Period = 47, Tab = 48, Space = 49, Grave = 50, Delete = 51, Escape = 53, Command = 55, Shift = 56,
                  CapsLock = 57, Option = 58, Control = 59, KeypadEnter = 76, Help = 114, Home = 115, PageUp = 116,
                  ForwardDelete = 117, End = 119, PageDown = 121, LeftArrow = 123, RightArrow = 124,
                  DownArrow = 125, UpArrow = 126;
// A key this table does not know.
constexpr quint16 Unknown = 0xffff;
} // namespace KeyCode

// Characters the platform gives keys that type no text.
namespace KeyCharacter {
constexpr char16_t Enter = 3;
constexpr char16_t Tab = 9;
constexpr char16_t Return = 13;
constexpr char16_t BackTab = 25;
constexpr char16_t Escape = 27;
constexpr char16_t Delete = 127; // the backspace key
constexpr char16_t UpArrow = 0xF700;
constexpr char16_t DownArrow = 0xF701;
constexpr char16_t LeftArrow = 0xF702;
constexpr char16_t RightArrow = 0xF703;
constexpr char16_t ForwardDelete = 0xF728;
constexpr char16_t Home = 0xF729;
constexpr char16_t End = 0xF72B;
constexpr char16_t PageUp = 0xF72C;
constexpr char16_t PageDown = 0xF72D;
} // namespace KeyCharacter

class Event {
public:
    EventType type = EventType::ApplicationDefined;
    quint64 modifierFlags = 0;
    // Window coordinates (y up).
    Point locationInWindow;
    // Where the pointer was on the screen, in Qt's global coordinates (y down);
    // tracking loops make it the current pointer position.
    std::optional<Point> globalPosition;
    QPointer<QWidget> window;
    // Presses and releases: 1 for a single click, 2 double, 3 triple, …
    int clickCount = 0;
    // 0 left, 1 right, 2 middle, …
    int buttonNumber = 0;
    quint16 keyCode = KeyCode::Unknown;
    QString characters;
    QString charactersIgnoringModifiers;
    bool isARepeat = false;
    // Scroll-wheel deltas (positive y: content moves down): in pixels when
    // hasPreciseScrollingDeltas, else in wheel notches.
    double deltaX = 0;
    double deltaY = 0;
    // Whether the deltas are exact pixel amounts (a trackpad) rather than
    // wheel notches.
    bool hasPreciseScrollingDeltas = false;
    // Magnify events: the change of scale (0.1: 10 % larger; negative: smaller).
    double magnification = 0;
    // Seconds, only for ordering and click timing.
    double timestamp = 0;

    bool matches(quint64 mask) const { return (EventMask::of(type) & mask) != 0; }
    bool isMouseEvent() const;
    bool isKeyEvent() const { return type == EventType::KeyDown || type == EventType::KeyUp; }

    // Scripted events for tests and tools.
    static Event mouse(EventType type, Point locationInWindow, quint64 modifierFlags = 0, int clickCount = 1,
                       QWidget* window = nullptr);
    static Event key(EventType type, quint16 keyCode, const QString& characters, quint64 modifierFlags = 0,
                     QWidget* window = nullptr);
    static Event flagsChanged(quint64 modifierFlags, QWidget* window = nullptr);

    // Translates a Qt input event; nullopt for events that are not input
    // (or carry nothing the platform would report). `receiver` gives the
    // window; mouse presses get their click count from a counter shared by
    // every translation.
    static std::optional<Event> fromQt(const QEvent& event, QWidget* receiver);
};

// Modifier masks from Qt's modifiers (Ctrl ↦ Command, Alt ↦ Option,
// Meta ↦ Control, Shift ↦ Shift, keypad ↦ NumericPad).
quint64 modifierFlagsFromQt(int qtModifiers);
// The platform's key code, characters and characters-ignoring-modifiers of
// a Qt key event.
quint16 keyCodeForQtKey(int qtKey);
QString charactersForQtKey(int qtKey, const QString& text, int qtModifiers, bool ignoringModifiers);
// The modifier mask a modifier key itself stands for (0 for other keys).
quint64 modifierFlagOfQtKey(int qtKey);

// Counts clicks like the platform: a press within the double-click interval
// and a few points of the previous press of the same button adds one.
class ClickCounter {
public:
    // `window` only tells windows apart: a press in another window starts anew.
    int press(int button, Point globalPosition, double timestamp, const void* window = nullptr);
    void reset() { m_count = 0; }

private:
    int m_button = -1;
    Point m_position;
    double m_timestamp = -1e300;
    int m_count = 0;
    const void* m_window = nullptr;
};

// Forgets the last press of the counter that translated events use, so the
// next press counts as a single click.
void resetClickCounting();

} // namespace platform::ui
