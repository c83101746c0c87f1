// The colour picker's number view as a view: keys reach the typing model
// (refusals beep), a commit calls the action, copy puts the text with its
// unit on the clipboard, and the body and text are drawn.

#include "platform/Bitmap.h"
#include "platform/Context.h"
#include "platform/Services.h"
#include "platform/ui/Event.h"
#include "support/PixelTestSupport.h"
#include "ui/inspector/DLNumberView.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QFocusEvent>
#include <QGuiApplication>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

using platform::Rect;
using platform::ui::Event;
using platform::ui::EventType;

namespace {

void type(DLNumberView& view, quint16 keyCode, const QString& characters, quint64 flags = 0)
{
    Event key = Event::key(EventType::KeyDown, keyCode, characters, flags);
    view.keyDown(key);
}

TEST(InspectorNumberView, KeysTypeBeepAndCommit)
{
    auto beeper = std::make_shared<platform::Beeper>();
    platform::ServicesScope scope(platform::Services{.beeper = beeper});
    DLNumberView view(Rect(0, 0, 60, 20));
    view.typing().setMaximum(255);
    int actions = 0;
    view.setAction([&](DLNumberView&) { ++actions; });
    view.setBeingEdited(true);
    for (const char* key : {"2", "5", "6"})
        type(view, platform::ui::KeyCode::Unknown, QString::fromLatin1(key));
    EXPECT_EQ(beeper->beepCount(), 1);
    EXPECT_EQ(view.typing().editedString(), QStringLiteral("25"));
    type(view, platform::ui::KeyCode::Return, QStringLiteral("\r"));
    EXPECT_EQ(view.typing().value(), 25);
    EXPECT_EQ(actions, 1);
    type(view, platform::ui::KeyCode::UpArrow, QString(QChar(0xF700)), platform::ModifierFlag::Shift);
    EXPECT_EQ(view.typing().value(), 35);
    EXPECT_EQ(actions, 2);
    Event empty = Event::key(EventType::KeyDown, platform::ui::KeyCode::Unknown, QString());
    view.keyDown(empty);  // a key without characters is ignored
    EXPECT_EQ(beeper->beepCount(), 1);
}

TEST(InspectorNumberView, CopyPutsTheUnitOnTheClipboard)
{
    auto* clipboard = QGuiApplication::clipboard();
    ASSERT_TRUE(clipboard);
    DLNumberView percent;
    percent.typing().setUnit(DLNumberTyping::Percent);
    percent.typing().setValue(50);
    percent.setBeingEdited(true);
    percent.copy();
    EXPECT_EQ(clipboard->text(), QStringLiteral("50%"));

    DLNumberView colour;
    colour.typing().setFormat(DLNumberTyping::Hexadecimal);
    colour.typing().setUnit(DLNumberTyping::HexadecimalColor);
    colour.typing().setValue(0xFF0000);
    colour.setBeingEdited(true);
    colour.copy();
    EXPECT_EQ(clipboard->text(), QStringLiteral("#FF0000"));

    QString pasted;
    colour.setPasteHandler([&](const QString& text, DLNumberView&) { pasted = text; });
    colour.paste();
    EXPECT_EQ(pasted, QStringLiteral("#FF0000"));
}

void sendFocus(DLNumberView& view, QEvent::Type type)
{
    QFocusEvent event(type, Qt::MouseFocusReason);
    QCoreApplication::sendEvent(&view, &event);
}

// A click gives the field the focus: what is typed then replaces the shown
// value (before, "50" was appended to "100" and refused), and the focus
// leaving commits a changed text but writes nothing when the text is as shown.
TEST(InspectorNumberView, TheFocusStartsAndEndsEditing)
{
    DLNumberView alpha(Rect(0, 0, 60, 20));
    alpha.typing().setUnit(DLNumberTyping::Percent);
    alpha.typing().setMaximum(100);
    alpha.typing().setObjectValue(100);
    int actions = 0;
    alpha.setAction([&](DLNumberView&) { ++actions; });

    sendFocus(alpha, QEvent::FocusIn);
    EXPECT_TRUE(alpha.typing().isBeingEdited());
    sendFocus(alpha, QEvent::FocusOut);
    EXPECT_FALSE(alpha.typing().isBeingEdited());
    EXPECT_EQ(actions, 0);

    sendFocus(alpha, QEvent::FocusIn);
    for (const char* key : {"5", "0"})
        type(alpha, platform::ui::KeyCode::Unknown, QString::fromLatin1(key));
    sendFocus(alpha, QEvent::FocusOut);
    EXPECT_EQ(alpha.typing().value(), 50);
    EXPECT_EQ(actions, 1);
}

// Whatever happened before the click (a Command-wheel step left the field
// editing without the focus, the value changed underneath while focused),
// typing replaces the value shown; and leaving a field whose text is empty or
// reads as the value writes nothing.
TEST(InspectorNumberView, TypingAfterAClickReplacesTheValueAndLeavingWritesOnlyAChange)
{
    struct Case {
        const char* name;
        int format;
        double value;
        std::function<void(DLNumberView&)> before;  // runs before or after the focus comes
        bool beforeFocus;
        std::vector<const char*> keys;
        double expected;
        int actions;  // beside those of `before`
    };
    const std::vector<Case> cases = {
        {"a wheel step before the click", DLNumberTyping::Integer, 100,
         [](DLNumberView& v) { v.typing().scroll(-1, false); v.typing().setObjectValue(80); }, true, {"5", "0"}, 50, 1},
        {"the value changed while focused", DLNumberTyping::Integer, 100,
         [](DLNumberView& v) { v.typing().setObjectValue(90); }, false, {"5", "0"}, 50, 1},
        {"an emptied field", DLNumberTyping::Integer, 100,
         [](DLNumberView& v) { v.typing().backwardDelete(); }, false, {}, 100, 0},
        {"a text that reads as the value", DLNumberTyping::Real, 0.5, {}, false, {"0", ".", "5"}, 0.5, 0},
        {"a changed real", DLNumberTyping::Real, 0.5, {}, false, {"0", ".", "2", "5"}, 0.25, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DLNumberView field(Rect(0, 0, 60, 20));
        field.typing().setFormat(c.format);
        field.typing().setMaximum(100);
        field.typing().setObjectValue(c.value);
        int actions = 0;
        field.setAction([&](DLNumberView&) { ++actions; });
        if (c.before && c.beforeFocus)
            c.before(field);
        const int actionsBefore = actions;
        sendFocus(field, QEvent::FocusIn);
        if (c.before && !c.beforeFocus)
            c.before(field);
        for (const char* key : c.keys)
            type(field, platform::ui::KeyCode::Unknown, QString::fromLatin1(key));
        sendFocus(field, QEvent::FocusOut);
        EXPECT_FALSE(field.typing().isBeingEdited());
        EXPECT_DOUBLE_EQ(field.typing().value(), c.expected);
        EXPECT_EQ(actions - actionsBefore, c.actions);
    }
}

// Command with a key that is not a letter keeps its old meaning (Return
// commits), rather than being swallowed as a menu key.
TEST(InspectorNumberView, CommandWithANonLetterKeyIsNotSwallowed)
{
    DLNumberView field(Rect(0, 0, 60, 20));
    field.typing().setMaximum(255);
    int actions = 0;
    field.setAction([&](DLNumberView&) { ++actions; });
    field.setBeingEdited(true);
    type(field, platform::ui::KeyCode::Unknown, QStringLiteral("7"));
    type(field, platform::ui::KeyCode::Return, QStringLiteral("\r"), platform::ModifierFlag::Command);
    EXPECT_EQ(field.typing().value(), 7);
    EXPECT_EQ(actions, 1);
}

// The picker's fields sit in popovers, where the menu bar's Select All, Copy
// and Paste do not reach: the field answers those keys itself, and a command
// key never types its letter ("A" and "C" are hexadecimal digits).
TEST(InspectorNumberView, CommandKeysSelectCopyAndPasteInsteadOfTyping)
{
    auto* clipboard = QGuiApplication::clipboard();
    ASSERT_TRUE(clipboard);
    DLNumberView colour(Rect(0, 0, 80, 20));
    colour.typing().setFormat(DLNumberTyping::Hexadecimal);
    colour.typing().setUnit(DLNumberTyping::HexadecimalColor);
    colour.typing().setMaximum(0xFFFFFF);
    colour.typing().setObjectValue(0x2060D0);
    QString pasted;
    colour.setPasteHandler([&](const QString& text, DLNumberView&) { pasted = text; });
    const quint64 command = platform::ModifierFlag::Command;

    colour.setBeingEdited(true);
    type(colour, platform::ui::KeyCode::Unknown, QStringLiteral("1"));  // the selection is gone
    EXPECT_EQ(colour.typing().editedString(), QStringLiteral("1"));
    type(colour, platform::ui::KeyCode::Unknown, QStringLiteral("a"), command);
    EXPECT_TRUE(colour.typing().isEverythingSelected());
    EXPECT_EQ(colour.typing().editedString(), QStringLiteral("1"));
    type(colour, platform::ui::KeyCode::Unknown, QStringLiteral("c"), command);
    EXPECT_EQ(clipboard->text(), QStringLiteral("#1"));
    for (const char* key : {"b", "e", "z"})
        type(colour, platform::ui::KeyCode::Unknown, QString::fromLatin1(key), command);
    EXPECT_EQ(colour.typing().editedString(), QStringLiteral("1"));
    clipboard->setText(QStringLiteral("#FFAA00"));
    type(colour, platform::ui::KeyCode::Unknown, QStringLiteral("v"), command);
    EXPECT_EQ(pasted, QStringLiteral("#FFAA00"));

    // Not yet edited, Command-A starts editing with everything selected.
    DLNumberView idle(Rect(0, 0, 60, 20));
    idle.typing().setMaximum(255);
    idle.typing().setObjectValue(128);
    type(idle, platform::ui::KeyCode::Unknown, QStringLiteral("a"), command);
    EXPECT_TRUE(idle.typing().isBeingEdited());
    type(idle, platform::ui::KeyCode::Unknown, QStringLiteral("7"));
    EXPECT_EQ(idle.typing().editedString(), QStringLiteral("7"));
    // An arrow still steps with the command key held.
    type(idle, platform::ui::KeyCode::UpArrow, QString(QChar(0xF700)), command);
    EXPECT_EQ(idle.typing().value(), 129);
}

TEST(InspectorNumberView, DrawsTheBodyAndTheText)
{
    auto draw = [](DLNumberView& view) {
        platform::Bitmap bitmap(60, 20);
        auto context = platform::Context::bitmapContext(bitmap);
        platform::Context::Scope scope(context.get());
        view.drawRect(view.bounds());
        return bitmap;
    };
    DLNumberView view(Rect(0, 0, 60, 20));
    view.typing().setMaximum(1000);
    view.typing().setValue(7);
    const platform::Bitmap seven = draw(view);
    // The body is filled inside the rounded border, the corners stay clear.
    EXPECT_GT(seven.pixelRGBA8(4, 10).a, 0);
    EXPECT_EQ(seven.pixelRGBA8(0, 0).a, 0);
    view.typing().setValue(888);
    EXPECT_GT(testsupport::maxChannelDifference(draw(view), seven), 0);  // the text is drawn
}

} // namespace
