#include "canvas/DLEditingTextView.h"

#include "platform/ui/Event.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPalette>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextLayout>
#include <QAbstractTextDocumentLayout>
#include <QTextDocument>
#include <QTextFrame>

#include <algorithm>
#include <cmath>

DLEditingTextView::DLEditingTextView(QWidget* parent) : QTextEdit(parent)
{
    setAcceptRichText(false);
    setUndoRedoEnabled(false);
    setFrameStyle(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setLineWrapMode(QTextEdit::WidgetWidth);
    setAutoFillBackground(false);
    viewport()->setAutoFillBackground(false);
    setAttribute(Qt::WA_TranslucentBackground);
    viewport()->setAttribute(Qt::WA_TranslucentBackground);
    document()->setDocumentMargin(0);
    // The caret is drawn in the palette's text colour; the glyphs carry
    // their own colour in their character format.
    QPalette look = palette();
    look.setColor(QPalette::Base, Qt::transparent);
    look.setColor(QPalette::Window, Qt::transparent);
    look.setColor(QPalette::Text, caretColor());
    setPalette(look);
    viewport()->setPalette(look);
    connect(this, &QTextEdit::textChanged, this, [this] {
        if (m_quiet)
            return;
        // Pasted lines come with a block format of their own.
        applyLineHeight();
        if (textDidChange)
            textDidChange();
    });
    hide();
}

DLEditingTextView::~DLEditingTextView() = default;

void DLEditingTextView::setTextInsets(double horizontal, double vertical, double baselineShift)
{
    m_horizontalInset = horizontal;
    m_verticalInset = vertical;
    // The bottom edge moves with the top one: a viewport shortened by the
    // shift would scroll a text that fills the box by a pixel. The room made
    // above the first line (in the shift) moves only the top edge up.
    const int top = int(std::lround(vertical + baselineShift));
    setViewportMargins(int(std::lround(horizontal)), top, int(std::lround(horizontal)),
                       int(std::lround(vertical)) - int(std::lround(vertical + baselineShift + m_firstLineRoom)));
}

void DLEditingTextView::replaceTextQuietly(const QString& text, bool keepCaret)
{
    // A kept caret goes to the end of what changed: after an undo while
    // typing it stands where the undone typing began, after a redo behind
    // what came back, where typing goes on.
    qsizetype caret = -1;
    if (keepCaret) {
        const QString old = toPlainText();
        const qsizetype shorter = std::min(old.size(), text.size());
        qsizetype head = 0;
        while (head < shorter && old[head] == text[head])
            ++head;
        qsizetype tail = 0;
        while (tail < shorter - head && old[old.size() - 1 - tail] == text[text.size() - 1 - tail])
            ++tail;
        caret = text.size() - tail;
    }
    m_quiet = true;
    setPlainText(text);
    setGlyphColor(m_glyphColor);
    applyLineHeight();
    if (caret >= 0) {
        QTextCursor cursor = textCursor();
        cursor.setPosition(int(std::min<qsizetype>(caret, document()->characterCount() - 1)));
        setTextCursor(cursor);
    }
    m_quiet = false;
}

void DLEditingTextView::setGlyphColor(const QColor& color)
{
    m_glyphColor = color;
    const bool quiet = m_quiet;
    m_quiet = true;
    QTextCharFormat format;
    format.setForeground(color);
    QTextCursor all(document());
    all.select(QTextCursor::Document);
    all.mergeCharFormat(format);
    mergeCurrentCharFormat(format);
    m_quiet = quiet;
}

void DLEditingTextView::setTextAlignment(Qt::Alignment alignment)
{
    QTextOption option = document()->defaultTextOption();
    if (option.alignment() == alignment)
        return;
    option.setAlignment(alignment);
    const bool quiet = m_quiet;
    m_quiet = true;
    document()->setDefaultTextOption(option);
    QTextCursor all(document());
    all.select(QTextCursor::Document);
    QTextBlockFormat block;
    block.setAlignment(alignment);
    all.mergeBlockFormat(block);
    m_quiet = quiet;
}

void DLEditingTextView::setLineHeight(double height)
{
    // Also for the same height: a new font may stand taller above it.
    m_lineHeight = height;
    applyLineHeight();
}

void DLEditingTextView::applyLineHeight()
{
    const int type = m_lineHeight > 0 ? QTextBlockFormat::FixedHeight : QTextBlockFormat::SingleHeight;
    const double height = m_lineHeight > 0 ? m_lineHeight : 0;
    bool spaced = true;
    for (QTextBlock b = document()->begin(); spaced && b.isValid(); b = b.next())
        spaced = b.blockFormat().lineHeightType() == type && b.blockFormat().lineHeight() == height;
    if (!spaced) {
        const bool quiet = m_quiet;
        m_quiet = true;
        QTextBlockFormat block;
        block.setLineHeight(height, type);
        // Blocks typed later take the format of the block they are split from.
        QTextCursor all(document());
        all.select(QTextCursor::Document);
        all.mergeBlockFormat(block);
        m_quiet = quiet;
    }
    makeRoomAboveTheFirstLine();
}

void DLEditingTextView::makeRoomAboveTheFirstLine()
{
    // A fixed line height puts each baseline at 0.8 of the height: a font
    // taller than that starts its first line above the document's top, out
    // of the viewport, where accents and the caret's top are cut off. The
    // root frame's top margin brings the line inside; the first baseline
    // moves down with it, and the canvas's baseline shift takes it back.
    double room = 0;
    if (m_lineHeight > 0) {
        const QTextBlock first = document()->begin();
        // Asking for the block's rect lays it out.
        document()->documentLayout()->blockBoundingRect(first);
        const QTextLayout* layout = first.layout();
        if (layout && layout->lineCount() > 0)
            // Whole pixels: the layout rounds a fractional margin down.
            room = std::max(0.0, std::ceil(-layout->lineAt(0).y()));
    }
    m_firstLineRoom = room;
    QTextFrame* root = document()->rootFrame();
    QTextFrameFormat format = root->frameFormat();
    if (format.topMargin() == room)
        return;
    const bool quiet = m_quiet;
    m_quiet = true;
    format.setTopMargin(room);
    root->setFrameFormat(format);
    m_quiet = quiet;
}

double DLEditingTextView::firstBaseline() const
{
    const QTextBlock block = document()->begin();
    // Asking for the block's rect lays it out.
    const QRectF rect = document()->documentLayout()->blockBoundingRect(block);
    const QTextLayout* layout = block.layout();
    if (!layout || layout->lineCount() == 0)
        return 0;
    const QTextLine line = layout->lineAt(0);
    return rect.top() + line.y() + line.ascent();
}

int DLEditingTextView::characterIndexAtPoint(QPointF point) const
{
    // Straight from the layout, in the document's own coordinates: the
    // editor may have been placed an instant ago, before it laid out.
    const QPointF inViewport = viewport()->mapFrom(this, point);
    const QPointF inDocument = inViewport + QPointF(0, verticalScrollBar()->value());
    QAbstractTextDocumentLayout* documentLayout = document()->documentLayout();
    if (m_lineHeight <= 0) {
        const int index = documentLayout->hitTest(inDocument, Qt::FuzzyHit);
        return index < 0 ? int(toPlainText().size()) : index;
    }
    // Lines closer than the font's own height overlap, and Qt's hit test
    // takes the first line whose box holds the point: the line above. Each
    // line owns its fixed-height band instead.
    QTextBlock block = document()->begin();
    for (QTextBlock next = block.next(); next.isValid(); next = next.next()) {
        if (documentLayout->blockBoundingRect(next).top() > inDocument.y())
            break;
        block = next;
    }
    const QRectF rect = documentLayout->blockBoundingRect(block);
    const QTextLayout* layout = block.layout();
    if (!layout || layout->lineCount() == 0)
        return block.position();
    const double height = block.blockFormat().lineHeightType() == QTextBlockFormat::FixedHeight
                              ? block.blockFormat().lineHeight()
                              : m_lineHeight;
    const int k = std::clamp(int(std::floor((inDocument.y() - rect.top()) / height)), 0, layout->lineCount() - 1);
    return block.position() + layout->lineAt(k).xToCursor(inDocument.x() - rect.left());
}

bool DLEditingTextView::event(QEvent* event)
{
    if (event->type() == QEvent::ShortcutOverride) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->matches(QKeySequence::Undo) || key->matches(QKeySequence::Redo)) {
            event->ignore();
            return true;
        }
    }
    return QTextEdit::event(event);
}

void DLEditingTextView::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape && cancelOperation) {
        cancelOperation();
        return;
    }
    const int revision = document()->revision();
    const QTextCursor before = textCursor();
    QTextEdit::keyPressEvent(event);
    const QTextCursor after = textCursor();
    if (typingDidPause && document()->revision() == revision
        && (after.position() != before.position() || after.anchor() != before.anchor()))
        typingDidPause();
}

void DLEditingTextView::mousePressEvent(QMouseEvent* event)
{
    if (typingDidPause)
        typingDidPause();
    // The press counts towards the run of clicks the canvas started.
    const auto press = platform::ui::Event::fromQt(*event, this);
    const bool completesTripleClick =
        m_openedByDoubleClick && event->button() == Qt::LeftButton && press && press->clickCount == 3;
    m_openedByDoubleClick = false;
    QTextEdit::mousePressEvent(event);
    if (completesTripleClick) {
        selectAll();
        return;
    }
    // Qt placed the caret by its own hit test, which picks the line above
    // where spaced lines overlap.
    if (m_lineHeight > 0 && event->button() == Qt::LeftButton) {
        const int index = characterIndexAtPoint(viewport()->mapTo(this, event->position()));
        QTextCursor cursor = textCursor();
        if (index != cursor.position()) {
            cursor.setPosition(index, event->modifiers() & Qt::ShiftModifier ? QTextCursor::KeepAnchor
                                                                               : QTextCursor::MoveAnchor);
            setTextCursor(cursor);
        }
    }
}

void DLEditingTextView::focusOutEvent(QFocusEvent* event)
{
    if (typingDidPause)
        typingDidPause();
    QTextEdit::focusOutEvent(event);
}
