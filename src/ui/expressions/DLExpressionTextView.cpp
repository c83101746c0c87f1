/*
 * Rebuilds token colours and the error mark as two lists of spans and lays both over the text
 * blocks in one pass, applyFormats(). A text change, typed or set, arrives through textChanged and
 * renews the colours; setError() renews the mark. The marked range also yields a rectangle in
 * widget coordinates, measured again after scrolling, resizing and each new error, which the mouse
 * handlers test against. One flag silences the delegate during setString(), the other ignores text
 * signals while formats are applied.
 */
#include "ui/expressions/DLExpressionTextView.h"

#include "expressions/KXScanner.h"
#include "foundation/DLGeometry.h"

#include <QAbstractTextDocumentLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTextBlock>

#include <algorithm>
#include <cmath>

using platform::Range;
using platform::Rect;

namespace {

constexpr double kFontSize = 11;

// Names the language treats as constants.
bool isConstantName(const QString& name)
{
    static const QStringList names{
        QStringLiteral("true"),          QStringLiteral("false"),         QStringLiteral("yes"),
        QStringLiteral("no"),            QStringLiteral("YES"),           QStringLiteral("NO"),
        QStringLiteral("PI"),            QStringLiteral("IS_RETINA"),     QStringLiteral("TIME"),
        QStringLiteral("MISSING_COLOR"), QStringLiteral("MISSING_GRADIENT"), QStringLiteral("MISSING_IMAGE"),
        QStringLiteral("MISSING_SHADOW")};
    return names.contains(name);
}

// The colour of `token`, judged with the token after it; none: it stays black.
std::optional<QColor> syntaxColor(const KXToken& token, const KXToken& next)
{
    // Constants are tested before calls, so a constant name keeps its colour even in front of a
    // parenthesis. In "max(PI, 2)", max takes the call colour, PI the constant colour and 2 the
    // number colour; the parentheses and the comma stay black.
    switch (token.kind()) {
    case KXTokenNumber:
        return QColor(28, 0, 207);
    case KXTokenString:
        return QColor(196, 26, 22);
    case KXTokenIdentifier:
        if (isConstantName(token.value().toString()))
            return QColor(170, 13, 145);
        if (next.kind() == KXTokenOpenParenthesis)
            return QColor(46, 13, 110);
        return std::nullopt;
    case KXTokenComment:
        return QColor(0, 117, 0);
    default:
        return std::nullopt;
    }
}

} // namespace

DLExpressionTextView::DLExpressionTextView(QWidget* parent) : QPlainTextEdit(parent)
{
    setFont(qtFontForFont(findBestFont()));
    // Tab and Back-tab are commands the delegate may take (focus moves).
    setTabChangesFocus(false);
    // Without tracking, move events come only while a button is held, and the hand cursor over an
    // error would not appear on hovering.
    viewport()->setMouseTracking(true);
    connect(this, &QPlainTextEdit::textChanged, this, [this] { didChangeText(); });
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { updateErrorRect(); });
    connect(horizontalScrollBar(), &QScrollBar::valueChanged, this, [this] { updateErrorRect(); });
}

DLExpressionTextView::~DLExpressionTextView() = default;

platform::Font DLExpressionTextView::findBestFont()
{
    // Only an exact match counts: the font system would otherwise answer
    // some other face for any name, and on Linux the user's fixed-pitch font
    // is the better choice.
    for (const QString& name : {QStringLiteral("SFMono-Regular"), QStringLiteral("Menlo-Regular")}) {
        if (platform::Font::isInstalled(name)) {
            const platform::Font font = platform::Font::fontWithName(name, kFontSize);
            if (!font.isNull())
                return font;
        }
    }
    const platform::Font fixed = platform::Font::userFixedPitchFont(kFontSize);
    if (!fixed.isNull())
        return fixed;
    return platform::Font::systemFont(kFontSize);
}

QFont DLExpressionTextView::qtFontForFont(const platform::Font& font)
{
    QFont q;
    if (font.isNull())
        return q;
    q.setFamily(font.familyName());
    q.setStyleName(font.faceName());
    q.setPointSizeF(font.pointSize());
    if (font.isFixedPitch())
        q.setStyleHint(QFont::Monospace);
    return q;
}

// setPlainText() raises textChanged, so didChangeText() already colours the new text once, with
// the old error spans still in place. The second highlightSyntax() runs after these are cleared
// and takes the mark off the screen.
void DLExpressionTextView::setString(const QString& string)
{
    m_settingString = true;
    setPlainText(string);
    m_settingString = false;
    // New text carries no mark of the old one (the error itself stays
    // until the next compile or provider).
    m_errorSpans.clear();
    m_markedRange = Range{0, 0};
    highlightSyntax();
}

void DLExpressionTextView::didChangeText()
{
    if (m_applyingFormats)
        return;
    // The colours are renewed before the delegate hears of the edit, so a setError() it makes in
    // its handler lays the mark over spans that fit the current text.
    highlightSyntax();
    if (!m_settingString && m_delegate)
        m_delegate->textDidChange(*this);
}

void DLExpressionTextView::highlightSyntax()
{
    // Each block break is one newline in the plain text, so offsets in this string are also
    // document positions.
    const QString text = string();
    m_syntaxSpans.clear();
    QTextCharFormat black;
    black.setForeground(QColor(Qt::black));
    // The base span comes first, and later spans override it where they overlap. Without it,
    // uncoloured characters would take the palette's text colour instead of black.
    m_syntaxSpans.push_back({0, text.size(), black});
    // A lenient scan: only an invalid character gives no tokens, and then
    // the whole text stays black. The scan ends with the end token, so the
    // last real token is judged against it.
    if (const auto tokens = KXScanner::scanCode(text, 0, true, false, nullptr)) {
        for (std::size_t i = 0; i + 1 < tokens->size(); ++i) {
            const KXToken& token = (*tokens)[i];
            const auto color = syntaxColor(token, (*tokens)[i + 1]);
            if (!color)
                continue;
            // Both ends are held inside the text and the end never falls before the start, so no
            // span gets a negative length. In a text of 6, a token from 4 to 9 becomes start 4,
            // length 2.
            const qsizetype start = std::clamp<qsizetype>(token.position().location, 0, text.size());
            const qsizetype end = std::clamp<qsizetype>(token.position().end(), start, text.size());
            QTextCharFormat f;
            f.setForeground(*color);
            m_syntaxSpans.push_back({start, end - start, f});
        }
    }
    applyFormats();
}

QColor DLExpressionTextView::errorColor() { return QColor::fromRgbF(0.992f, 0.698f, 0.188f, 1.0f); }

QColor DLExpressionTextView::errorBackgroundColor()
{
    QColor c = errorColor();
    c.setAlphaF(0.25f);
    return c;
}

QColor DLExpressionTextView::errorUnderlineColor() { return errorColor(); }

void DLExpressionTextView::setError(const std::optional<KXError>& error)
{
    m_error = error;
    m_errorSpans.clear();
    m_markedRange = Range{0, 0};
    m_errorRect = Rect();
    if (error) {
        const qsizetype length = string().size();
        const Range r = error->position();
        // An empty range marks nothing, except at 0, where it marks the
        // whole text (an error of the text as a whole).
        if (length > 0 && !(r.length == 0 && r.location != 0)) {
            // The ends are clamped as inclusive indexes. In a text of 10, {3, 4} stays as it is;
            // {8, 5} is cut to {8, 2}; {12, 3} lies past the end and marks the last character, {9,
            // 1}; {0, 0} becomes {0, 10}.
            const qint64 last = length - 1;
            const qint64 from = std::clamp<qint64>(r.location, 0, last);
            const qint64 to = r.length == 0 ? last : std::clamp<qint64>(r.location + r.length - 1, 0, last);
            if (to >= from)
                m_markedRange = Range{from, to - from + 1};
        }
        if (m_markedRange.length > 0) {
            QTextCharFormat f;
            f.setBackground(errorBackgroundColor());
            f.setUnderlineStyle(QTextCharFormat::SingleUnderline);
            f.setUnderlineColor(errorUnderlineColor());
            m_errorSpans.push_back({qsizetype(m_markedRange.location), qsizetype(m_markedRange.length), f});
        }
    }
    applyFormats();
    updateErrorRect();
}

// Spans are in document positions, while a layout wants offsets from its block's start, so each
// span is cut at the block borders. In "ab\ncd" the blocks start at 0 and 3, and a span {1, 3}
// becomes start 1, length 2 in the first block and start 0, length 1 in the second.
void DLExpressionTextView::applyFormats()
{
    m_applyingFormats = true;
    QTextDocument* doc = document();
    for (QTextBlock block = doc->begin(); block.isValid(); block = block.next()) {
        const qsizetype blockStart = block.position();
        const qsizetype blockEnd = blockStart + block.length();
        QList<QTextLayout::FormatRange> ranges;
        // Syntax spans go in before error spans because later formats win on overlap. The error
        // format sets only background and underline, so the token's own text colour remains.
        for (const auto* spans : {&m_syntaxSpans, &m_errorSpans}) {
            for (const Span& s : *spans) {
                const qsizetype from = std::max(s.start, blockStart);
                const qsizetype to = std::min(s.start + s.length, blockEnd);
                if (to <= from)
                    continue;
                QTextLayout::FormatRange fr;
                fr.start = int(from - blockStart);
                fr.length = int(to - from);
                fr.format = s.format;
                ranges.append(fr);
            }
        }
        if (QTextLayout* layout = block.layout())
            layout->setFormats(ranges);
        doc->markContentsDirty(int(blockStart), int(block.length()));
    }
    viewport()->update();
    m_applyingFormats = false;
}

QTextCharFormat DLExpressionTextView::layoutFormatAt(qsizetype position) const
{
    QTextCharFormat merged;
    const QTextBlock block = document()->findBlock(int(position));
    if (!block.isValid() || !block.layout())
        return merged;
    const int inBlock = int(position - block.position());
    for (const QTextLayout::FormatRange& fr : block.layout()->formats()) {
        if (inBlock >= fr.start && inBlock < fr.start + fr.length)
            merged.merge(fr.format);
    }
    return merged;
}

// Unites the marked part of each wrapped line into one bounding box. Marks at x 80 to 100 on one
// line and 0 to 20 on the next, each 15 high, give a box 100 wide and 30 high, so it can also
// cover unmarked characters.
Rect DLExpressionTextView::markedGlyphRect() const
{
    if (m_markedRange.length <= 0)
        return Rect();
    const qsizetype start = m_markedRange.location;
    const qsizetype end = m_markedRange.end();
    // Block geometry is in content coordinates: contentOffset() brings it to the viewport, and the
    // viewport's position brings it to the widget.
    const QPointF offset = contentOffset() + QPointF(viewport()->pos());
    QRectF united;
    for (QTextBlock block = document()->findBlock(int(start)); block.isValid() && block.position() < end;
         block = block.next()) {
        const QTextLayout* layout = block.layout();
        if (!layout)
            continue;
        // This call has to precede the line loop: it makes the plain-text layout lay out a block
        // that has no lines yet, for which lineCount() would be 0.
        const QPointF blockOrigin = blockBoundingGeometry(block).topLeft() + offset;
        for (int i = 0; i < layout->lineCount(); ++i) {
            const QTextLine line = layout->lineAt(i);
            const qsizetype lineStart = block.position() + line.textStart();
            const qsizetype lineEnd = lineStart + line.textLength();
            const qsizetype from = std::max(start, lineStart);
            const qsizetype to = std::min(end, lineEnd);
            if (to <= from)
                continue;
            // cursorToX() counts from the block's start, not the line's. In right-to-left text the
            // later position has the smaller x, hence the minimum and the absolute width.
            const double x1 = line.cursorToX(int(from - block.position()));
            const double x2 = line.cursorToX(int(to - block.position()));
            const QRectF r(blockOrigin.x() + std::min(x1, x2), blockOrigin.y() + line.y(), std::abs(x2 - x1),
                           line.height());
            united = united.isNull() ? r : united.united(r);
        }
    }
    return Rect(united.x(), united.y(), united.width(), united.height()).integral();
}

void DLExpressionTextView::updateErrorRect()
{
    if (!m_error) {
        m_errorRect = Rect();
        return;
    }
    Rect r = markedGlyphRect();
    // Keep the rectangle (its size unchanged) inside the visible text.
    const QRect visible = viewport()->geometry();
    // With a visible width of 100 from x 0, a rectangle at 90 and 30 wide would end at 120, so it
    // moves to 70. A mark scrolled out of view is pinned to the nearest edge.
    r.origin.x = std::max(r.origin.x, double(visible.x()));
    if (r.maxX() > visible.x() + visible.width())
        r.origin.x = visible.x() + visible.width() - r.size.width;
    r.origin.y = std::max(r.origin.y, double(visible.y()));
    if (r.maxY() > visible.y() + visible.height())
        r.origin.y = visible.y() + visible.height() - r.size.height;
    m_errorRect = r;
}

void DLExpressionTextView::moveFocus(bool forward)
{
    // The editor's own override refuses while the text is editable.
    QWidget::focusNextPrevChild(forward);
}

// Shift+Tab may arrive as its own key or as Tab with the Shift modifier, and both give the same
// command. When there is no delegate or it declines, the editor handles the key itself, and a
// plain Tab then inserts a tab character.
void DLExpressionTextView::keyPressEvent(QKeyEvent* event)
{
    QString selector;
    if (event->key() == Qt::Key_Backtab || (event->key() == Qt::Key_Tab && (event->modifiers() & Qt::ShiftModifier)))
        selector = QStringLiteral("insertBacktab:");
    else if (event->key() == Qt::Key_Tab)
        selector = QStringLiteral("insertTab:");
    if (!selector.isEmpty() && m_delegate && m_delegate->textViewDoCommandBySelector(*this, selector)) {
        event->accept();
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
}

void DLExpressionTextView::mousePressEvent(QMouseEvent* event)
{
    m_pressPosition = event->position() + QPointF(viewport()->pos());
    QPlainTextEdit::mousePressEvent(event);
}

void DLExpressionTextView::mouseReleaseEvent(QMouseEvent* event)
{
    QPlainTextEdit::mouseReleaseEvent(event);
    if (!m_error || event->button() != Qt::LeftButton)
        return;
    const QPointF at = event->position() + QPointF(viewport()->pos());
    const platform::Point p{at.x(), at.y()};
    if (DLPointNearlyEqual(DLPoint(p.x, p.y), DLPoint(m_pressPosition.x(), m_pressPosition.y())) &&
        m_errorRect.containsPoint(p) && m_delegate)
        m_delegate->didClickOnError(*this);
}

void DLExpressionTextView::mouseMoveEvent(QMouseEvent* event)
{
    const QPointF at = event->position() + QPointF(viewport()->pos());
    // An error without marked characters still has a rectangle, an empty one, hence the test of
    // the range's length.
    const bool overError = m_error && m_markedRange.length > 0 && m_errorRect.containsPoint({at.x(), at.y()});
    viewport()->setCursor(overError ? Qt::PointingHandCursor : Qt::IBeamCursor);
    QPlainTextEdit::mouseMoveEvent(event);
}

void DLExpressionTextView::resizeEvent(QResizeEvent* event)
{
    QPlainTextEdit::resizeEvent(event);
    updateErrorRect();
}

// MARK: - DLExpressionErrorLabel

DLExpressionErrorLabel::DLExpressionErrorLabel(QWidget* parent) : QLabel(parent)
{
    setText(QStringLiteral("\u26A0"));
    hide();
}

// Accepting the press keeps it from passing on to the parent. The action is tested because calling
// an empty std::function throws.
void DLExpressionErrorLabel::mousePressEvent(QMouseEvent* event)
{
    event->accept();
    if (m_action)
        m_action(*this);
}
