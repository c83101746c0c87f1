#pragma once
// The cell of text fields and table text: draws its string value (or an
// attributed string held as an AttributedStringObject) in its font and text
// colour, hanging from the top of its drawing rectangle, and edits it in a
// field editor (a line edit over the control view) placed at the rectangle
// drawingRectForBounds gives. Ending the edit stores the text as the value.

#include "platform/Color.h"
#include "platform/Font.h"
#include "platform/Object.h"
#include "platform/TextLayout.h"
#include "platform/ui/Cell.h"

#include <QPointer>

class QLineEdit;

namespace platform::ui {

// An attributed string as a cell's object value.
class AttributedStringObject : public Object {
    DL_OBJECT(AttributedStringObject, Object)
public:
    AttributedStringObject() = default;
    explicit AttributedStringObject(AttributedString text) : m_text(std::move(text)) {}
    const AttributedString& text() const { return m_text; }

private:
    AttributedString m_text;
};

class TextFieldCell : public Cell {
public:
    explicit TextFieldCell(const QString& text = QString());
    ~TextFieldCell() override;
    TextFieldCell(const TextFieldCell& other);
    std::unique_ptr<Cell> copy() const override;

    const Font& font() const { return m_font; }
    void setFont(const Font& font) { m_font = font; }
    const Color& textColor() const { return m_textColor; }
    void setTextColor(const Color& color) { m_textColor = color; }

    // The value as drawn: an attributed value as it is, anything else as
    // its string in the cell's font and colour.
    AttributedString displayedString() const;

    // Where the text goes inside a frame: the bounds less 2 at each side.
    virtual Rect drawingRectForBounds(const Rect& bounds) const;
    // The size the text needs at the bounds' width (its height one line
    // when empty).
    virtual Size cellSizeForBounds(const Rect& bounds) const;

    void drawWithFrame(const Rect& frame, View& controlView) override;
    void drawInteriorWithFrame(const Rect& frame, View& controlView) override;

    // Starts editing in a field editor over the control view at the
    // drawing rectangle of `frame`, with the text selected from `start` for
    // `length` characters (select) or the caret at the end (edit).
    virtual QLineEdit* selectWithFrame(const Rect& frame, View& controlView, int start, int length);
    virtual QLineEdit* editWithFrame(const Rect& frame, View& controlView);
    QLineEdit* fieldEditor() const;
    // Stores the editor's text as the value and removes the editor.
    void endEditing();

private:
    QLineEdit* placeEditor(const Rect& frame, View& controlView);

    Font m_font;
    Color m_textColor;
    QPointer<QLineEdit> m_editor;
};

} // namespace platform::ui
