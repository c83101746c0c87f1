#pragma once
// An editable one-line text field that is a key-value object for bindings:
// "value", "enabled", "hidden". The user's text is written back through the
// bound "value" when editing ends (Return, the focus leaving the field, or
// the field hidden with its window).
//
// A numeric field shows numbers locale-free with at most `fractionDigits`
// decimals (trailing zeros dropped) and takes back only text that parses as
// a finite number in the C locale; other text is refused: the field shows the
// model's value again and nothing is written. Markers show as an empty field
// with a grey placeholder ("Multiple", "No Selection", "N/A").

#include "platform/Binding.h"
#include "platform/ClassRegistry.h"

#include <QLineEdit>

#include <functional>

namespace platform {
class Formatter;
}

namespace platform::ui {

class TextField : public QLineEdit, public Object, public BindingTarget {
    DL_OBJECT(TextField, Object)
public:
    explicit TextField(QWidget* parent = nullptr);
    ~TextField() override;

    bool isNumeric() const { return m_numeric; }
    void setNumeric(bool numeric) { m_numeric = numeric; }
    int fractionDigits() const { return m_fractionDigits; }
    void setFractionDigits(int digits) { m_fractionDigits = digits; }
    // A numeric field with a formatter shows numbers through it and takes
    // typed text as the formatter reads it (a formatter that refuses the
    // text refuses the edit); null keeps the built-in number handling. A
    // text field with one shows and takes its text through it the same way.
    std::shared_ptr<Formatter> formatter() const { return m_formatter; }
    void setFormatter(std::shared_ptr<Formatter> formatter);

    // What the field shows: a number (numeric fields), a string or null.
    Value value() const { return m_value; }
    void setValue(const Value& value);

    // Ends editing as Return does: parses and writes back. Returns false
    // when the text was refused (and the shown value restored).
    bool commitEditing();

    // Called after the user's value was written back (or refused: `accepted` false).
    void setCommitHandler(std::function<void(TextField&, bool accepted)> handler) { m_onCommit = std::move(handler); }

    // Locale-free text of a number as the field shows it.
    static QString formattedNumber(double value, int fractionDigits);

    bool takeValueForBinding(const QString& binding, const Value& value, const BindingValueInfo& info) override;

protected:
    // A field left shows the beginning of its text (QLineEdit leaves it
    // scrolled to the caret, the end of what was typed or set). A field
    // whose application goes to the back is not left: nothing is committed
    // and the caret and selection stay.
    void focusOutEvent(QFocusEvent* event) override;
    // A field hidden with its window (a popover closed by Escape, a window
    // hidden while the application is at the back) commits what was typed:
    // its focus-out, if any, looks like the application going to the back.
    void hideEvent(QHideEvent* event) override;
    // Undo and Redo belong to the field only while it has typing of its own
    // to take back or give again; otherwise they go on to the window's
    // commands, so a value just committed is undone in the document.
    bool event(QEvent* event) override;
    void showStartUnlessEdited();

private:
    void showValue();

    Value m_value;
    bool m_numeric = false;
    int m_fractionDigits = 2;
    bool m_showingMarker = false;
    bool m_committing = false;
    // Set while the focus leaves because the application went to the back.
    bool m_applicationInBack = false;
    std::function<void(TextField&, bool)> m_onCommit;
    std::shared_ptr<Formatter> m_formatter;
};

} // namespace platform::ui
