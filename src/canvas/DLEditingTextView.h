#pragma once
// The editor laid over a text graphic while its text is typed on the canvas:
// a transparent, frameless plain-text editor that is a child of the canvas
// view. The canvas view places it (in widget pixels, already zoomed) and
// styles it like the graphic's text; this class only keeps the look: no
// background, no frame, no scroll bars, no antialiased glyphs (the text
// must look like the canvas's own rendering, pixel for pixel at 100 %), a
// grey caret, and insets that may differ horizontally and vertically.
//
// Its own undo is off: every change goes to the graphic at once, and the
// document's undo manager takes it back (Undo and Redo keys reach the menu).

#include "platform/Color.h"

#include <QTextEdit>

#include <functional>

class DLEditingTextView : public QTextEdit {
    Q_OBJECT

public:
    explicit DLEditingTextView(QWidget* parent = nullptr);
    ~DLEditingTextView() override;

    // Left and right by `horizontal`, top by `vertical` (widget pixels); the
    // text then moved down by `baselineShift` (up when negative) without
    // changing the room it has, so the shift alone never scrolls it.
    void setTextInsets(double horizontal, double vertical, double baselineShift = 0);
    double horizontalInset() const { return m_horizontalInset; }
    double verticalInset() const { return m_verticalInset; }
    // The whole text, replaced without announcing a change. The caret goes
    // to the start, or with `keepCaret` (the same edit going on) to the end
    // of what changed.
    void replaceTextQuietly(const QString& text, bool keepCaret);
    // The glyph colour of the text and of what is typed next.
    void setGlyphColor(const QColor& color);
    QColor glyphColor() const { return m_glyphColor; }
    void setTextAlignment(Qt::Alignment alignment);
    // Lines `height` widget pixels apart, as the canvas spaces the graphic's
    // lines, whatever the editor's font would give; 0 keeps the font's own.
    void setLineHeight(double height);
    double lineHeight() const { return m_lineHeight; }
    // The first line's baseline below the top of the text (widget pixels).
    double firstBaseline() const;
    // The character index for a point in the editor's widget pixels.
    int characterIndexAtPoint(QPointF point) const;
    // Set when a double click on the graphic opened the editor: the click
    // that makes it a triple click lands in the editor, which then selects
    // all the text, as a triple click on the graphic opens it.
    void setOpenedByDoubleClick(bool opened) { m_openedByDoubleClick = opened; }

    // Told after every change of the text by the user.
    std::function<void()> textDidChange;
    // Told on Escape.
    std::function<void()> cancelOperation;
    // Told when a run of typing ends short of a change of the text: the caret
    // or the selection moved by a key that typed nothing, a click landed in
    // the editor, or the editor lost the focus (as it does before a save).
    std::function<void()> typingDidPause;

    static QColor caretColor() { return QColor(128, 128, 128); }

protected:
    // Undo and Redo keys are left to the window's menu: the editor keeps no
    // undo of its own.
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void applyLineHeight();
    void makeRoomAboveTheFirstLine();

    bool m_quiet = false;
    double m_lineHeight = 0;
    bool m_openedByDoubleClick = false;
    double m_horizontalInset = 0;
    double m_verticalInset = 0;
    // The root frame's top margin that keeps the first line inside.
    double m_firstLineRoom = 0;
    QColor m_glyphColor = Qt::black;
};
