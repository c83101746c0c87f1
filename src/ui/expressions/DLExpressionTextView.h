#pragma once
// The code field of the expression editors: a plain-text editor that colours
// the tokens of its text and marks the range of an error. Colours and marks
// are formats of the text layout only: the document's text never carries
// them, so the text handed to a value provider is always plain. Positions
// are UTF-16 code units, as in the expression language.
//
// DLExpressionErrorLabel: the warning shown beside the field while there is
// an error; its tooltip is the message, and it sends its action on the
// press (not on the release).

#include "expressions/KXError.h"
#include "platform/Font.h"
#include "platform/Geometry.h"

#include <QColor>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTextCharFormat>
#include <QTextLayout>

#include <functional>
#include <optional>
#include <vector>

class DLExpressionTextView;

class DLExpressionTextViewDelegate {
public:
    virtual ~DLExpressionTextViewDelegate() = default;
    // A click on the marked error that did not move the mouse.
    virtual void didClickOnError(DLExpressionTextView& textView) = 0;
    // After every edit of the user (not after setString).
    virtual void textDidChange(DLExpressionTextView& textView) {}
    // An editing command the field is about to run ("insertTab:",
    // "insertBacktab:"); true: handled, the field does nothing more.
    virtual bool textViewDoCommandBySelector(DLExpressionTextView& textView, const QString& selector)
    {
        return false;
    }
};

class DLExpressionTextView : public QPlainTextEdit {
public:
    explicit DLExpressionTextView(QWidget* parent = nullptr);
    ~DLExpressionTextView() override;

    // The first installed of "SFMono-Regular" and "Menlo-Regular" (exact
    // PostScript names), else the user's fixed-pitch font, else the system
    // font; 11 points.
    static platform::Font findBestFont();
    // The Qt font that draws `font`.
    static QFont qtFontForFont(const platform::Font& font);

    QString string() const { return toPlainText(); }
    // Replaces the text (no textDidChange), drops the old text's error
    // mark and colours it again.
    void setString(const QString& string);
    void highlightSyntax();

    static QColor errorColor();
    static QColor errorBackgroundColor();
    static QColor errorUnderlineColor();
    // Keeps the error, marks its range (or clears the marking) and works out
    // errorRect.
    void setError(const std::optional<KXError>& error);
    const std::optional<KXError>& error() const { return m_error; }
    // The marked characters ({0, 0} when nothing is marked).
    platform::Range markedRange() const { return m_markedRange; }
    // The marked glyphs in the widget's coordinates (y down), moved inside
    // the visible part of the text.
    platform::Rect errorRect() const { return m_errorRect; }

    DLExpressionTextViewDelegate* expressionDelegate() const { return m_delegate; }
    void setExpressionDelegate(DLExpressionTextViewDelegate* delegate) { m_delegate = delegate; }

    // The layout formats (syntax colours, then the error mark) merged at a
    // character: what is drawn there.
    QTextCharFormat layoutFormatAt(qsizetype position) const;
    // Moves the keyboard focus to the next (or previous) key view.
    void moveFocus(bool forward);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    struct Span {
        qsizetype start;
        qsizetype length;
        QTextCharFormat format;
    };
    void didChangeText();
    void applyFormats();
    platform::Rect markedGlyphRect() const;
    void updateErrorRect();

    DLExpressionTextViewDelegate* m_delegate = nullptr;
    std::optional<KXError> m_error;
    platform::Range m_markedRange;
    platform::Rect m_errorRect;
    std::vector<Span> m_syntaxSpans;
    std::vector<Span> m_errorSpans;
    QPointF m_pressPosition;
    bool m_settingString = false;
    bool m_applyingFormats = false;
};

class DLExpressionErrorLabel : public QLabel {
public:
    explicit DLExpressionErrorLabel(QWidget* parent = nullptr);
    using Action = std::function<void(DLExpressionErrorLabel& sender)>;
    void setAction(Action action) { m_action = std::move(action); }

protected:
    void mousePressEvent(QMouseEvent* event) override;

private:
    Action m_action;
};
