/*
 * Draws the number field and passes key, wheel and mouse events to the DLNumberTyping it owns,
 * which decides what they do to the text and the value. Commits come back through onCommit, which
 * calls the view's action and redraws. Focus frames the editing: gaining it starts with the whole
 * text selected, and losing it lets endEditing decide whether anything has to be written. Command
 * keys are claimed in event() first, so that they arrive in keyDown instead of setting off a
 * shortcut.
 */
#include "ui/inspector/DLNumberView.h"

#include "platform/BezierPath.h"
#include "platform/Context.h"
#include "platform/Font.h"
#include "platform/Services.h"
#include "platform/TextLayout.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>

#include <algorithm>
#include <iterator>

using platform::Rect;
using platform::ui::Event;

DLNumberView::DLNumberView(const Rect& frame) : platform::ui::View(frame)
{
    // The view depends on this callback for both its action and its redraw after a commit. Code
    // that reaches the typing object through typing() and replaces onCommit cuts off both.
    m_typing.onCommit = [this] {
        if (m_action)
            m_action(*this);
        update();
    };
}

void DLNumberView::setAction(std::function<void(DLNumberView&)> action)
{
    m_action = std::move(action);
}

void DLNumberView::setBeingEdited(bool editing)
{
    m_typing.setBeingEdited(editing);
    // Needed for the start of editing, which does not commit and so does not redraw through
    // onCommit.
    update();
}

void DLNumberView::copy()
{
    // Takes the text as it stands in the editor, which may hold keystrokes that have not been
    // committed.
    if (auto* clipboard = QGuiApplication::clipboard())
        clipboard->setText(m_typing.editedStringForCopy());
}

void DLNumberView::paste()
{
    auto* clipboard = QGuiApplication::clipboard();
    // The field does not read the text itself. The handler gets the view along with it and decides
    // what to set; with no handler, pasting does nothing.
    if (clipboard && m_paste)
        m_paste(clipboard->text(), *this);
}

void DLNumberView::drawRect(const Rect&)
{
    platform::Context* context = platform::Context::current();
    if (!context)
        return;
    const Rect b = bounds();
    // The half-point inset puts the 1-point stroke on whole points: in a view 60 wide the outline
    // runs from 0.5 to 59.5 and its stroke covers 0 to 60.
    const Rect body(b.origin.x + 0.5, b.origin.y + 0.5, b.size.width - 1, b.size.height - 1);
    const platform::BezierPath path = platform::BezierPath::bezierPathWithRoundedRect(body, 4, 4);
    // Everything selected while editing: a brighter body says the next key replaces the text.
    const bool selected = m_typing.isBeingEdited() && m_typing.isEverythingSelected();
    context->setFillColor(selected ? platform::Color::colorWithWhite(0.95, 0.9) : platform::Color::colorWithWhite(0.8, 0.4));
    context->fillPath(path);
    context->setStrokeColor(platform::Color::colorWithWhite(0.35, 1));
    context->setLineWidth(1);
    context->strokePath(path);

    // During editing the raw keystrokes are shown, so "0." stays "0." until a commit. The prefix
    // and suffix are drawn around it in both states and are not part of the edited text.
    const QString text = m_typing.prefix()
                         + (m_typing.isBeingEdited() ? m_typing.editedString()
                                                     : DLNumberTyping::stringFromValue(m_typing.value(), m_typing.format()))
                         + m_typing.suffix();
    platform::TextLayout layout(text, platform::Font::systemFont(11), platform::Color::blackColor(),
                                platform::ParagraphStyle(), 0);
    const Rect used = layout.usedRect();
    const bool flipped = isFlipped();
    const double x = b.midX() - used.size.width / 2;
    // Both branches give the top edge of the centred text. With bounds 20 high and text 14 high
    // that is 3 when y grows downwards and 17 when it grows upwards.
    const double y = flipped ? b.midY() - used.size.height / 2 : b.midY() + used.size.height / 2;
    context->drawText(layout, {x, y}, flipped);
}

void DLNumberView::keyDown(Event& event)
{
    if (event.charactersIgnoringModifiers.isEmpty())
        return;
    const QChar c = event.charactersIgnoringModifiers.front();
    DLNumberTyping::Key key = DLNumberTyping::Key::Other;
    // Arrows are recognised by key code, ahead of the character, because DLNumberTyping::keyDown
    // tests the key before it looks at the character.
    switch (event.keyCode) {
    case platform::ui::KeyCode::UpArrow: key = DLNumberTyping::Key::Up; break;
    case platform::ui::KeyCode::DownArrow: key = DLNumberTyping::Key::Down; break;
    case platform::ui::KeyCode::LeftArrow: key = DLNumberTyping::Key::Left; break;
    case platform::ui::KeyCode::RightArrow: key = DLNumberTyping::Key::Right; break;
    default: break;
    }
    // The field lives in popovers, out of the menu bar's reach: its own
    // command keys act here, and no other one types its letter ("a" and "c"
    // are hexadecimal digits). Arrows step with any modifier, as before.
    if (key == DLNumberTyping::Key::Other && c.isLetter()
        && (event.modifierFlags & (platform::ModifierFlag::Command | platform::ModifierFlag::Control))) {
        // Lower-cased so that the command also works with Shift or Caps Lock, where the character
        // arrives as a capital.
        switch (c.toLower().unicode()) {
        case u'a':
            // Selecting everything only means something while editing, so a field at rest is put
            // into editing first. That loads the value's text, which the next key then replaces.
            if (!m_typing.isBeingEdited())
                m_typing.setBeingEdited(true);
            m_typing.setEverythingSelected(true);
            break;
        case u'c': copy(); break;
        case u'v': paste(); break;
        // Other command letters go to the base class and return at once, without reaching the
        // typing object.
        default: platform::ui::View::keyDown(event); return;
        }
        update();
        return;
    }
    const bool shift = event.modifierFlags & platform::ModifierFlag::Shift;
    const bool option = event.modifierFlags & platform::ModifierFlag::Option;
    switch (m_typing.keyDown(key, c, shift, option)) {
    case DLNumberTyping::KeyResult::Beep: platform::beep(); break;
    // Moving the focus brings on focusOutEvent, which commits a changed text, so nothing is
    // committed here.
    case DLNumberTyping::KeyResult::PreviousKeyView: focusPreviousChild(); break;
    case DLNumberTyping::KeyResult::NextKeyView: focusNextChild(); break;
    case DLNumberTyping::KeyResult::Handled: break;
    }
    // Typed and deleted characters do not commit, so onCommit does not redraw for them.
    update();
}

bool DLNumberView::event(QEvent* event)
{
    // Qt sends this event before it looks for a matching shortcut. Accepting it makes the key
    // arrive as an ordinary key press, and so in keyDown.
    if (event->type() == QEvent::ShortcutOverride) {
        auto* key = static_cast<QKeyEvent*>(event);
        // Command-X is claimed and does nothing (keyDown leaves it): a value
        // cannot be cut, and handed on it would cut the window's selection.
        static const int kOwnKeys[] = {Qt::Key_A, Qt::Key_C, Qt::Key_V, Qt::Key_X, Qt::Key_Up, Qt::Key_Down,
                                       Qt::Key_Left, Qt::Key_Right};
        if ((key->modifiers() & Qt::ControlModifier) && std::ranges::find(kOwnKeys, key->key()) != std::end(kOwnKeys)) {
            key->accept();
            return true;
        }
    }
    return platform::ui::View::event(event);
}

void DLNumberView::focusInEvent(QFocusEvent* event)
{
    platform::ui::View::focusInEvent(event);
    // Also when already editing without the focus (a wheel step commits and
    // keeps editing): the value is shown anew, selected.
    setBeingEdited(true);
}

void DLNumberView::focusOutEvent(QFocusEvent* event)
{
    platform::ui::View::focusOutEvent(event);
    if (m_typing.isBeingEdited()) {
        m_typing.endEditing();
        // endEditing may finish without a commit, for instance when the text was emptied, and the
        // view still has to go back to showing the value.
        update();
    }
}

void DLNumberView::mouseDown(Event& event)
{
    // Window coordinates are enough, since a drag only uses differences in y; mouseDragged must
    // use the same ones.
    m_typing.beginDrag(event.locationInWindow.y);
}

void DLNumberView::mouseDragged(Event& event)
{
    // No redraw is asked for here: dragTo commits whenever it sets a value, and onCommit redraws.
    m_typing.dragTo(event.locationInWindow.y);
}

void DLNumberView::scrollWheel(Event& event)
{
    // Without Command the wheel leaves the value alone, so scrolling past the field cannot change
    // it.
    if (!(event.modifierFlags & platform::ModifierFlag::Command))
        return;
    m_typing.scroll(event.deltaY, event.modifierFlags & platform::ModifierFlag::Shift);
}
