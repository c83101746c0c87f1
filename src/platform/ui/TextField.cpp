#include "platform/ui/TextField.h"

#include "platform/NumberFormatter.h"
#include "platform/ui/WidgetProperties.h"

#include <QApplication>
#include <QFocusEvent>
#include <QHideEvent>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLocale>

#include <cmath>

namespace platform::ui {

DL_DEFINE_CLASS(TextField, [](auto& c) {
    using C = TextField;
    c.property("value", [](const C& o) { return o.value(); }, [](C& o, const Value& v) { o.setValue(v); });
    defineEnabledAndHiddenProperties(c);
})

TextField::TextField(QWidget* parent) : QLineEdit(parent)
{
    // Return commits; so does the focus leaving an edited field, unless the
    // whole application went to the back (see focusOutEvent), and so does
    // hiding it (see hideEvent).
    connect(this, &QLineEdit::editingFinished, this, [this] {
        if (isModified() && !m_applicationInBack)
            commitEditing();
    });
}

TextField::~TextField() = default;

QString TextField::formattedNumber(double value, int fractionDigits)
{
    if (!std::isfinite(value))
        return QString();
    QString text = QLocale::c().toString(value, 'f', std::max(0, fractionDigits));
    if (text.contains(QLatin1Char('.'))) {
        while (text.endsWith(QLatin1Char('0')))
            text.chop(1);
        if (text.endsWith(QLatin1Char('.')))
            text.chop(1);
    }
    if (text == QLatin1String("-0"))
        text = QStringLiteral("0");
    return text;
}

void TextField::setValue(const Value& value)
{
    m_value = value;
    m_showingMarker = false;
    setPlaceholderText(QString());
    showValue();
}

void TextField::showValue()
{
    QString text;
    if (m_value.isNull() || m_value.isMarker())
        text = QString();
    else if (m_numeric && m_value.type() == Value::Type::String)
        text = m_value.toString();  // a placeholder text ("" where selected objects disagree)
    else if (m_numeric && m_formatter)
        text = m_formatter->stringForObjectValue(m_value);
    else if (m_numeric)
        text = formattedNumber(m_value.toDouble(), m_fractionDigits);
    else if (m_formatter)
        text = m_formatter->stringForObjectValue(m_value);
    else
        text = m_value.toString();
    setText(text);
    setModified(false);
    showStartUnlessEdited();
}

void TextField::showStartUnlessEdited()
{
    // setText puts the caret at the end, and a text wider than the field
    // would show only its end ("0000000" of 1000000000).
    if (!hasFocus())
        home(false);
}

void TextField::focusOutEvent(QFocusEvent* event)
{
    // Another program's window became active: the field stays its window's
    // focus and the edit goes on when the user comes back, so what was typed
    // (even a half-typed "40+" that a commit would refuse and throw away),
    // the caret and the selection all stay as they are.
    const bool applicationInBack = event->reason() == Qt::ActiveWindowFocusReason && !QApplication::activeWindow();
    m_applicationInBack = applicationInBack;
    QLineEdit::focusOutEvent(event);
    m_applicationInBack = false;
    if (applicationInBack)
        return;
    // QLineEdit reports the end of editing only for text changed since its
    // last report, which the return from the back may already have used up.
    if (event->reason() != Qt::PopupFocusReason && isModified())
        commitEditing();
    // A context menu of the field's own takes the focus only for a moment:
    // the caret stays where its command acts.
    if (event->reason() != Qt::PopupFocusReason)
        showStartUnlessEdited();
}

void TextField::hideEvent(QHideEvent* event)
{
    QLineEdit::hideEvent(event);
    // A window minimized by the system is no end of the edit.
    if (!event->spontaneous() && isModified())
        commitEditing();
}

bool TextField::event(QEvent* event)
{
    // QLineEdit claims the undo keys whenever it is editable, even with an
    // empty history (a committed value is shown again through setText, which
    // clears it): the keys then did nothing at all. While an edit is in
    // progress they stay the field's even with nothing to redo: fresh typing
    // leaves no redo, and the window's Redo would set the bound value and
    // show it over the typing.
    if (event->type() == QEvent::ShortcutOverride && !isModified()) {
        auto* key = static_cast<QKeyEvent*>(event);
        if ((key->matches(QKeySequence::Undo) && !isUndoAvailable()) ||
            (key->matches(QKeySequence::Redo) && !isRedoAvailable())) {
            key->ignore();
            return false;
        }
    }
    return QLineEdit::event(event);
}

void TextField::setFormatter(std::shared_ptr<Formatter> formatter)
{
    m_formatter = std::move(formatter);
    if (!m_showingMarker)
        showValue();
}

bool TextField::takeValueForBinding(const QString& binding, const Value& value, const BindingValueInfo& info)
{
    if (binding != QLatin1String("value") || !info.isMarker() || info.isPlaceholder)
        return false;
    m_value = Value();
    m_showingMarker = true;
    switch (info.marker) {
    case Value::Type::MultipleValues:
        setPlaceholderText(QStringLiteral("Multiple"));
        break;
    case Value::Type::NoSelection:
        setPlaceholderText(QStringLiteral("No Selection"));
        break;
    default:
        setPlaceholderText(QStringLiteral("N/A"));
        break;
    }
    (void)value;
    showValue();
    return true;
}

namespace {

// The field holds one line. Pasted or dropped text may bring line breaks,
// which the field shows as spaces: what it takes is what it shows.
QString asOneLine(QString text)
{
    text.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    for (const QChar lineBreak : {QChar(u'\n'), QChar(u'\r'), QChar(0x2028), QChar(0x2029)})
        text.replace(lineBreak, QLatin1Char(' '));
    return text;
}

} // namespace

bool TextField::commitEditing()
{
    if (m_committing)
        return true;
    m_committing = true;
    const QString typed = asOneLine(text()).trimmed();
    Value chosen;
    bool accepted = true;
    if (m_numeric && m_formatter) {
        Value parsed;
        accepted = m_formatter->getObjectValue(&parsed, typed, nullptr) && parsed.isNumber()
                   && std::isfinite(parsed.toDouble());
        if (accepted)
            chosen = parsed;
    } else if (m_numeric) {
        bool ok = false;
        // "3,10" is no number here, not 310.
        QLocale c = QLocale::c();
        c.setNumberOptions(QLocale::RejectGroupSeparator);
        const double number = c.toDouble(typed, &ok);
        accepted = ok && std::isfinite(number);
        if (accepted)
            chosen = Value(number);
    } else if (m_formatter) {
        // A text field's formatter may put another text in its place (a
        // name the generated code cannot use gives the current one back).
        Value parsed;
        accepted = m_formatter->getObjectValue(&parsed, typed, nullptr);
        if (accepted)
            chosen = parsed;
    } else {
        chosen = Value(typed);
    }
    if (!accepted) {
        // Refused: the model keeps its value and the field shows it again.
        showValue();
    } else {
        m_value = chosen;
        m_showingMarker = false;
        setPlaceholderText(QString());
        if (bindingNames(this).contains(QStringLiteral("value")))
            applyBindingValue(this, QStringLiteral("value"), chosen);
        // The model may have limited the value: show what it holds now.
        if (bindingNames(this).contains(QStringLiteral("value")))
            refreshBinding(this, QStringLiteral("value"));
        else
            showValue();
    }
    setModified(false);
    m_committing = false;
    if (m_onCommit)
        m_onCommit(*this, accepted);
    return accepted;
}

} // namespace platform::ui
