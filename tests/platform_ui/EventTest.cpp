/*
 * Checks how Qt's input events become the platform's Event values and how views then receive them.
 * The first tests translate single events through Event::fromQt or feed a ClickCounter directly,
 * so no view is involved. The later ones send Qt events to real views, where the location is
 * turned to an origin at the bottom left, clicks are counted and the current modifier state
 * follows the event. An event that a view does not handle goes on to its superview, and key-downs
 * can be interpreted further into editing commands or typed text.
 */
#include "platform/ui/Event.h"

#include "platform/Services.h"
#include "platform/ui/Application.h"
#include "platform/ui/View.h"

#include "SendEvents.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QNativeGestureEvent>
#include <QWheelEvent>

using namespace platform;
using namespace platform::ui;

namespace {

// Records the events its handlers receive.
class RecordingView : public View {
public:
    using View::View;
    // One list for all handlers, holding copies, so an index counts every event in order of
    // arrival and can be checked after the handler has returned.
    std::vector<Event> received;
    // Records without passing the event on, so it stops at this view.
    void mouseDown(Event& e) override { received.push_back(e); }
    void mouseUp(Event& e) override { received.push_back(e); }
    void keyDown(Event& e) override { received.push_back(e); }
    void flagsChanged(Event& e) override { received.push_back(e); }
    bool acceptsFirstResponder() const override { return true; }
};

Event translateKey(QEvent::Type type, int key, Qt::KeyboardModifiers mods, const QString& text)
{
    QKeyEvent qe(type, key, mods, text);
    // Key events have no location to convert, so no view is given.
    auto e = Event::fromQt(qe, nullptr);
    EXPECT_TRUE(e.has_value());
    // A failed translation is already reported above; the empty event lets the test go on without
    // reading an empty optional.
    return e.value_or(Event());
}

} // namespace

TEST(Events, KeysMapToThePlatformsCodesAndCharacters)
{
    struct Case {
        int qtKey;
        Qt::KeyboardModifiers mods;
        QString text;
        quint16 keyCode;
        char16_t character;
    };
    // Qt's text is not simply copied. Backspace comes with "\b" but must give 127, Delete comes
    // with 0x7f but must give 0xF728, and the arrows come with no text at all. Return and the
    // keypad's Enter both type "\r" in Qt but differ in code and character, while Tab and Backtab
    // are one key, 48, with two characters. Shift changes the character of A, not its code.
    const Case cases[] = {
        {Qt::Key_Escape, Qt::NoModifier, QStringLiteral("\x1b"), 53, 27},
        {Qt::Key_Left, Qt::NoModifier, {}, 123, 0xF702},
        {Qt::Key_Right, Qt::NoModifier, {}, 124, 0xF703},
        {Qt::Key_Down, Qt::NoModifier, {}, 125, 0xF701},
        {Qt::Key_Up, Qt::NoModifier, {}, 126, 0xF700},
        {Qt::Key_Backspace, Qt::NoModifier, QStringLiteral("\b"), 51, 127},
        {Qt::Key_Delete, Qt::NoModifier, QStringLiteral("\x7f"), 117, 0xF728},
        {Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"), 36, 13},
        {Qt::Key_Enter, Qt::KeypadModifier, QStringLiteral("\r"), 76, 3},
        {Qt::Key_Tab, Qt::NoModifier, QStringLiteral("\t"), 48, 9},
        {Qt::Key_Backtab, Qt::ShiftModifier, {}, 48, 25},
        {Qt::Key_A, Qt::NoModifier, QStringLiteral("a"), 0, u'a'},
        {Qt::Key_A, Qt::ShiftModifier, QStringLiteral("A"), 0, u'A'},
        {Qt::Key_5, Qt::NoModifier, QStringLiteral("5"), 23, u'5'},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.qtKey);
        const Event e = translateKey(QEvent::KeyPress, c.qtKey, c.mods, c.text);
        EXPECT_EQ(e.type, EventType::KeyDown);
        EXPECT_EQ(e.keyCode, c.keyCode);
        // Stops here on a wrong length, since at(0) below needs a character to read.
        ASSERT_EQ(e.characters.size(), 1);
        EXPECT_EQ(e.characters.at(0).unicode(), c.character);
    }
    // With Command (Qt's Ctrl) held, Qt types a control character; the
    // platform reports the key's own character.
    const Event cmdC = translateKey(QEvent::KeyPress, Qt::Key_C, Qt::ControlModifier, QStringLiteral("\x03"));
    EXPECT_EQ(cmdC.modifierFlags, ModifierFlag::Command);
    EXPECT_EQ(cmdC.charactersIgnoringModifiers, QStringLiteral("c"));
    // The code comes from the key, so the control character in the text does not affect it.
    EXPECT_EQ(cmdC.keyCode, KeyCode::C);
}

TEST(Events, ModifiersMapToThePlatformsMasks)
{
    struct Case {
        Qt::KeyboardModifiers qt;
        quint64 flags;
    };
    // Each modifier is a bit of its own, so combinations add up: Control 0x100000 and Shift
    // 0x20000 give 0x120000. Qt's Control is the platform's Command, and Qt's Meta has the
    // separate mask 0x40000.
    const Case cases[] = {
        {Qt::ShiftModifier, 0x20000},
        {Qt::MetaModifier, 0x40000},
        {Qt::AltModifier, 0x80000},
        {Qt::ControlModifier, 0x100000},
        {Qt::ControlModifier | Qt::ShiftModifier, 0x120000},
        {Qt::NoModifier, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(modifierFlagsFromQt(c.qt.toInt()), c.flags) << c.qt.toInt();
}

TEST(Events, ModifierKeysGiveFlagsChangedWithTheStateAfterTheChange)
{
    // Window systems differ on whether the key's own modifier is set; both
    // forms give the same result.
    for (Qt::KeyboardModifiers reported : {Qt::KeyboardModifiers(Qt::NoModifier), Qt::KeyboardModifiers(Qt::ShiftModifier)}) {
        // A press adds the key's own flag whether or not Qt reported it, so both forms give Shift.
        const Event down = translateKey(QEvent::KeyPress, Qt::Key_Shift, reported, {});
        EXPECT_EQ(down.type, EventType::FlagsChanged);
        EXPECT_EQ(down.modifierFlags, ModifierFlag::Shift);
        // A release takes the key's flag away even when Qt still reports it: Shift reported on its
        // own release gives 0.
        const Event up = translateKey(QEvent::KeyRelease, Qt::Key_Shift, reported, {});
        EXPECT_EQ(up.type, EventType::FlagsChanged);
        EXPECT_EQ(up.modifierFlags, 0u);
    }
    // Only the pressed key's flag is added; the Shift already held is kept beside it.
    const Event option = translateKey(QEvent::KeyPress, Qt::Key_Alt, Qt::ShiftModifier, {});
    EXPECT_EQ(option.modifierFlags, ModifierFlag::Shift | ModifierFlag::Option);
}

TEST(Events, ClickCountsGrowWithinTheIntervalAndDistance)
{
    struct Press {
        int button;
        Point at;
        double time;
        int expected;
    };
    // Each row is judged against the one before, so their order matters. The repeated press at
    // 100.2 has the same time and place and leaves the count at 3. From 100.2 to 110.0 is 9.8
    // seconds, which starts again at 1; a jump from x 11 to 60 does so too, though only 0.1
    // seconds have passed.
    const Press presses[] = {
        {0, {10, 10}, 100.0, 1}, {0, {11, 10}, 100.1, 2}, {0, {11, 11}, 100.2, 3},  // triple click
        {0, {11, 11}, 100.2, 3},                                                      // the same press again
        {0, {11, 11}, 110.0, 1},                                                      // too late
        {0, {11, 11}, 110.1, 2}, {0, {60, 11}, 110.2, 1},                              // too far
        {1, {60, 11}, 110.3, 1},                                                      // another button
    };
    // One counter runs through the whole table, because the count depends on the presses before.
    ClickCounter counter;
    for (const Press& p : presses)
        EXPECT_EQ(counter.press(p.button, p.at, p.time), p.expected) << p.time;
}

TEST(Events, ViewsReceiveTranslatedEventsAndTheCurrentModifierState)
{
    RecordingView view(Rect(0, 0, 100, 100));
    view.show();
    uitest::sendMouse(&view, QEvent::MouseButtonPress, QPointF(10, 30), Qt::LeftButton, Qt::ShiftModifier);
    ASSERT_EQ(view.received.size(), 1u);
    EXPECT_EQ(view.received[0].type, EventType::LeftMouseDown);
    // Qt measures y from the top and the platform from the bottom: in a view 100 high, 30 becomes
    // 70.
    EXPECT_EQ(view.received[0].locationInWindow, (Point{10, 70}));
    EXPECT_EQ(view.received[0].modifierFlags, ModifierFlag::Shift);
    // What is held now follows the event being handled.
    EXPECT_EQ(currentModifierState().modifierFlags(), ModifierFlag::Shift);
    uitest::sendMouse(&view, QEvent::MouseButtonRelease, QPointF(10, 30), Qt::LeftButton);
    // Qt's double-click event arrives as the second press, counted.
    uitest::sendMouse(&view, QEvent::MouseButtonDblClick, QPointF(10, 30), Qt::LeftButton);
    ASSERT_EQ(view.received.size(), 3u);
    EXPECT_EQ(view.received[2].type, EventType::LeftMouseDown);
    // The press and release just before, at the same point, make this the second click.
    EXPECT_EQ(view.received[2].clickCount, 2);
    uitest::sendMouse(&view, QEvent::MouseButtonRelease, QPointF(10, 30), Qt::LeftButton);

    // Sent with no modifier reported, so the Shift found below must come from the key itself.
    QKeyEvent shift(QEvent::KeyPress, Qt::Key_Shift, Qt::NoModifier);
    QApplication::sendEvent(&view, &shift);
    // Two presses, two releases and this change make five, so the last is at index 4.
    ASSERT_EQ(view.received.size(), 5u);
    EXPECT_EQ(view.received[4].type, EventType::FlagsChanged);
    EXPECT_EQ(currentModifierState().modifierFlags(), ModifierFlag::Shift);
    // Shift is still reported on its own release here, yet the state must end empty.
    QKeyEvent shiftUp(QEvent::KeyRelease, Qt::Key_Shift, Qt::ShiftModifier);
    QApplication::sendEvent(&view, &shiftUp);
    EXPECT_EQ(currentModifierState().modifierFlags(), 0u);
}

TEST(Events, UnhandledEventsGoUpTheSuperviewChain)
{
    RecordingView parent(Rect(0, 0, 100, 100));
    auto* child = new View(Rect(0, 0, 50, 50));  // handles nothing itself
    parent.addSubview(child);
    parent.show();
    uitest::sendMouse(child, QEvent::MouseButtonPress, QPointF(5, 5), Qt::LeftButton);
    // The press was sent to the child alone; the parent has it only because the child's default
    // handlers pass it up.
    ASSERT_EQ(parent.received.size(), 1u);
    EXPECT_EQ(parent.received[0].type, EventType::LeftMouseDown);
    uitest::sendMouse(child, QEvent::MouseButtonRelease, QPointF(5, 5), Qt::LeftButton);
}

namespace {
class CommandRecorder : public View {
public:
    using View::View;
    // Commands and typed text share one list, with text marked by a prefix, so a key that gave
    // both or the wrong kind fails the comparison.
    QStringList received;
    void doCommandBySelector(const QString& selector) override { received << selector; }
    void insertText(const QString& text) override { received << QStringLiteral("text ") + text; }
};
} // namespace

TEST(Events, KeyDownsInterpretAsTheStandardEditingCommands)
{
    struct Case {
        quint16 keyCode;
        char16_t character;
        quint64 flags;
        const char* expected;
    };
    // Modifiers choose among variants of a command: Option turns deleting a character into
    // deleting a word, and Shift makes a move extend the selection. With Shift and Option together
    // the up arrow goes by paragraph and extends. Shift+Tab arrives with character 25 and gives
    // the backward command.
    const Case cases[] = {
        {KeyCode::Delete, 127, 0, "deleteBackward:"},
        {KeyCode::Delete, 127, ModifierFlag::Option, "deleteWordBackward:"},
        {KeyCode::ForwardDelete, 0xF728, 0, "deleteForward:"},
        {KeyCode::Return, 13, 0, "insertNewline:"},
        {KeyCode::KeypadEnter, 3, 0, "insertNewline:"},
        {KeyCode::Tab, 9, 0, "insertTab:"},
        {KeyCode::Tab, 25, ModifierFlag::Shift, "insertBacktab:"},
        {KeyCode::Escape, 27, 0, "cancelOperation:"},
        {KeyCode::UpArrow, 0xF700, 0, "moveUp:"},
        {KeyCode::UpArrow, 0xF700, ModifierFlag::Shift, "moveUpAndModifySelection:"},
        {KeyCode::UpArrow, 0xF700, ModifierFlag::Shift | ModifierFlag::Option,
         "moveParagraphBackwardAndModifySelection:"},
        {KeyCode::DownArrow, 0xF701, ModifierFlag::Shift, "moveDownAndModifySelection:"},
        {KeyCode::LeftArrow, 0xF702, 0, "moveLeft:"},
        {KeyCode::RightArrow, 0xF703, 0, "moveRight:"},
        {KeyCode::A, u'a', 0, "text a"},
    };
    for (const Case& c : cases) {
        // A fresh view for each case, so the list must hold exactly the one expected entry.
        CommandRecorder view(Rect(0, 0, 10, 10));
        view.interpretKeyEvents({Event::key(EventType::KeyDown, c.keyCode, QString(QChar(c.character)), c.flags)});
        EXPECT_EQ(view.received, QStringList{QString::fromLatin1(c.expected)}) << c.expected;
    }
    // A key equivalent types nothing; a key-up does nothing.
    CommandRecorder view(Rect(0, 0, 10, 10));
    // Both events go in one call, and the empty list below covers them together.
    view.interpretKeyEvents({Event::key(EventType::KeyDown, KeyCode::C, QStringLiteral("c"), ModifierFlag::Command),
                             Event::key(EventType::KeyUp, KeyCode::Delete, QStringLiteral("\x7f"))});
    EXPECT_TRUE(view.received.isEmpty());
}

TEST(Events, PinchesAndTrackpadScrollingArriveAsTheirOwnKinds)
{
    // A view that records pinches and wheel events.
    class PinchView : public View {
    public:
        using View::View;
        std::vector<Event> received;
        // Each override gets its own kind only, but they share the list, so the indexes below also
        // check the order.
        void magnifyWithEvent(Event& e) override { received.push_back(e); }
        void scrollWheel(Event& e) override { received.push_back(e); }
    };
    PinchView view(Rect(0, 0, 100, 100));
    view.show();
    const QPointF at(10, 30);
    // The 0.25 is the gesture's value, which must arrive unchanged as the magnification.
    QNativeGestureEvent pinch(Qt::ZoomNativeGesture, QPointingDevice::primaryPointingDevice(), 2, at,
                              view.mapTo(view.window(), at), view.mapToGlobal(at), 0.25, QPointF(), 0);
    QApplication::sendEvent(&view, &pinch);
    // Other gestures are not pinches.
    QNativeGestureEvent rotate(Qt::RotateNativeGesture, QPointingDevice::primaryPointingDevice(), 2, at,
                               view.mapTo(view.window(), at), view.mapToGlobal(at), 10, QPointF(), 0);
    QApplication::sendEvent(&view, &rotate);
    // A trackpad gives pixel deltas; a wheel gives notches.
    QWheelEvent pixels(at, view.mapToGlobal(at), QPoint(0, 6), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                       Qt::NoScrollPhase, false);
    // This event has both deltas. The pixel delta wins, so deltaY is 6 and not the 1 that the
    // angle of 120 would give.
    QApplication::sendEvent(&view, &pixels);
    QWheelEvent notch(at, view.mapToGlobal(at), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    // With no pixel delta the angle is used. Qt counts 120 for one notch of a common wheel, so
    // deltaY is 120 / 120 = 1.
    QApplication::sendEvent(&view, &notch);
    // Pinch, pixels and notch make three; a rotation taken for a pinch would make four.
    ASSERT_EQ(view.received.size(), 3u);
    EXPECT_EQ(view.received[0].type, EventType::Magnify);
    EXPECT_DOUBLE_EQ(view.received[0].magnification, 0.25);
    EXPECT_EQ(view.received[0].locationInWindow, (Point{10, 70}));
    EXPECT_EQ(view.received[1].type, EventType::ScrollWheel);
    EXPECT_TRUE(view.received[1].hasPreciseScrollingDeltas);
    EXPECT_DOUBLE_EQ(view.received[1].deltaY, 6);
    EXPECT_FALSE(view.received[2].hasPreciseScrollingDeltas);
    EXPECT_DOUBLE_EQ(view.received[2].deltaY, 1);
}
