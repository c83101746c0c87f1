/*
 * Draws a cell's value as text and lends it a line edit while the user changes it. Drawing,
 * measuring and editor placement share the same 2-point side inset, so they must change together.
 * Both ways of starting an edit go through placeEditor, and the text returns to the value in
 * endEditing. While an editor exists the cell draws no text of its own.
 */
#include "platform/ui/TextFieldCell.h"

#include "platform/Context.h"
#include "platform/Value.h"
#include "platform/ui/View.h"

#include <QLineEdit>

namespace platform::ui {

DL_DEFINE_CLASS(AttributedStringObject)

TextFieldCell::TextFieldCell(const QString& text)
    : Cell(text), m_font(Font::systemFont(13)), m_textColor(Color::colorWithWhite(0.1))
{
    // An empty but non-null text is still stored as a value; a null one is not.
    if (!text.isNull())
        setObjectValue(Value(text));
}

TextFieldCell::~TextFieldCell()
{
    // The pointer is already null if the control view, the editor's parent, was destroyed first.
    if (m_editor)
        m_editor->deleteLater();
}

// A copy draws as the original but has no editor of its own.
TextFieldCell::TextFieldCell(const TextFieldCell& other)
    : Cell(other), m_font(other.m_font), m_textColor(other.m_textColor)
{
}

std::unique_ptr<Cell> TextFieldCell::copy() const { return std::make_unique<TextFieldCell>(*this); }

AttributedString TextFieldCell::displayedString() const
{
    // An attributed value keeps its own attributes, so the cell's font, colour and disabled
    // dimming do not reach it.
    if (const auto attributed = objectValue().objectAs<AttributedStringObject>())
        return attributed->text();
    TextAttributes attributes;
    attributes.font = m_font;
    attributes.foregroundColor = isEnabled() ? m_textColor : m_textColor.colorWithAlphaComponent(0.5);
    return AttributedString(stringValue(), attributes);
}

Rect TextFieldCell::drawingRectForBounds(const Rect& bounds) const { return bounds.insetBy(2, 0); }

Size TextFieldCell::cellSizeForBounds(const Rect& bounds) const
{
    AttributedString text = displayedString();
    if (text.isEmpty()) {
        TextAttributes attributes;
        attributes.font = m_font;
        text = AttributedString(QStringLiteral("Xg"), attributes);
    }
    // The 4 is both side insets: bounds 100 wide lay out at 96, and a used width of 50 gives a
    // cell width of 54.
    TextLayout layout(text, std::max(0.0, bounds.width() - 4));
    const Rect used = layout.usedRect();
    return Size{used.width() + 4, used.height()};
}

void TextFieldCell::drawWithFrame(const Rect& frame, View& controlView) { drawInteriorWithFrame(frame, controlView); }

void TextFieldCell::drawInteriorWithFrame(const Rect& frame, View& controlView)
{
    Context* c = Context::current();
    const AttributedString text = displayedString();
    if (!c || text.isEmpty() || m_editor)
        return;
    const Rect r = drawingRectForBounds(frame);
    TextLayout layout(text, r.width());
    const bool flipped = controlView.isFlipped();
    c->saveGState();
    c->clipToRect(r);
    // The top edge is minY in a flipped view and maxY otherwise.
    c->drawText(layout, Point{r.minX(), flipped ? r.minY() : r.maxY()}, flipped);
    c->restoreGState();
}

QLineEdit* TextFieldCell::placeEditor(const Rect& frame, View& controlView)
{
    if (!m_editor) {
        m_editor = new QLineEdit(&controlView);
        m_editor->setFrame(false);
        QObject::connect(m_editor, &QLineEdit::editingFinished, m_editor, [this] { endEditing(); });
    }
    // An editor already open is reused, and its unsaved typing is replaced by the stored value.
    m_editor->setText(stringValue());
    m_editor->setGeometry(controlView.widgetRectForRect(drawingRectForBounds(frame)).toAlignedRect());
    m_editor->show();
    m_editor->setFocus();
    return m_editor;
}

QLineEdit* TextFieldCell::selectWithFrame(const Rect& frame, View& controlView, int start, int length)
{
    QLineEdit* editor = placeEditor(frame, controlView);
    editor->setSelection(start, length);
    return editor;
}

QLineEdit* TextFieldCell::editWithFrame(const Rect& frame, View& controlView)
{
    QLineEdit* editor = placeEditor(frame, controlView);
    editor->end(false);
    return editor;
}

QLineEdit* TextFieldCell::fieldEditor() const { return m_editor; }

void TextFieldCell::endEditing()
{
    if (!m_editor)
        return;
    QLineEdit* editor = m_editor;
    // Cleared before hiding, because losing focus can emit editingFinished and call this again;
    // the second call then returns at once.
    m_editor = nullptr;
    setObjectValue(Value(editor->text()));
    editor->hide();
    // Deferred because this may run inside the editor's own signal.
    editor->deleteLater();
}

} // namespace platform::ui
