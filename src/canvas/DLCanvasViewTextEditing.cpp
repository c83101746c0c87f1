// In-place editing on the canvas: the points of one Bézier, or the text of
// one path graphic typed in an editor laid over it.
//
// The editor is a child widget of the canvas view placed at the graphic's
// view rectangle, so it is always upright, the graphic's unrotated size times
// the zoom, centred on the graphic. Every change of its text goes to the
// graphic at once (generated code and renderings follow the typing).

#include "canvas/DLCanvasView.h"

#include "canvas/DLCanvasViewTransformers.h"
#include "canvas/DLEditingTextView.h"

#include "model/document/DLCanvas.h"
#include "model/document/DLDesk.h"
#include "model/document/DLDocument.h"
#include "model/document/DLUndoManager.h"
#include "model/graphics/DLBezier.h"
#include "model/graphics/DLGroup.h"
#include "model/graphics/DLPathGraphic.h"
#include "model/library/DLColor.h"
#include "model/library/DLFont.h"
#include "model/paths/DLPath.h"
#include "platform/Font.h"
#include "platform/TextLayout.h"
#include "platform/UndoManager.h"

#include <QFont>
#include <QTextDocument>
#include <QTextCursor>

#include <algorithm>
#include <cmath>
#include <vector>

using platform::Point;
using platform::Rect;

// One step made for a graphic, followed on the undo manager: it is on top of
// the undo stack from the moment the group that holds it closes until any
// other step closes, or anything is undone or redone. Made while that group
// is still open.
//
// It follows the pen click that made a Bézier (undoing that step takes the
// one-point Bézier away again) and a run of typing into the edited text: the
// keystroke that starts the run registers the one step (its inverse brings
// back the text before the run); the keystrokes that follow change the text
// without registering, while that step is on top. Besides, the run ends when
// the caret moves other than by typing, the editor loses the focus (a save
// takes it first, so a saved document is never changed without a step), or
// another text is edited.
struct DLCanvasView::StepOnTop {
    std::weak_ptr<DLGraphic> graphic;
    std::weak_ptr<DLDocument> document;
    bool pending = true;
    bool onTop = false;
    int undoSteps = 0;
    std::vector<platform::UndoManager::ObserverToken> tokens;

    ~StepOnTop()
    {
        if (auto owner = document.lock())
            for (auto token : tokens)
                owner->undoManager().removeObserver(token);
    }

    static std::shared_ptr<StepOnTop> follow(const std::shared_ptr<DLGraphic>& graphic,
                                             const std::shared_ptr<DLDocument>& document)
    {
        auto step = std::make_shared<StepOnTop>();
        step->graphic = graphic;
        step->document = document;
        std::weak_ptr<StepOnTop> weak = step;
        auto& undo = document->undoManager();
        using Notification = platform::UndoManager::Notification;
        step->tokens.push_back(undo.addObserver(Notification::DidCloseUndoGroup, [weak](platform::UndoManager& manager) {
            auto state = weak.lock();
            if (!state || manager.groupingLevel() != 0)
                return;
            if (state->pending) {
                state->pending = false;
                state->onTop = true;
                state->undoSteps = manager.undoStepCount();
            } else if (manager.undoStepCount() != state->undoSteps) {
                state->onTop = false;
            }
        }));
        const auto end = [weak](platform::UndoManager&) {
            if (auto state = weak.lock()) {
                state->pending = false;
                state->onTop = false;
            }
        };
        step->tokens.push_back(undo.addObserver(Notification::DidUndoChange, end));
        step->tokens.push_back(undo.addObserver(Notification::DidRedoChange, end));
        return step;
    }

    bool isFor(const DLGraphic& other) const { return graphic.lock().get() == &other; }
    // Whether the step made for `other` is on top, with no group open.
    bool isOnTopFor(const DLGraphic& other, const platform::UndoManager& undo) const
    {
        return onTop && isFor(other) && undo.groupingLevel() == 0 && undo.undoStepCount() == undoSteps;
    }
};

namespace {

// Whether the graphic still hangs in the canvas's tree of groups.
bool isGraphicOnCanvas(const std::shared_ptr<DLGraphic>& graphic, const std::shared_ptr<DLCanvas>& canvas)
{
    if (!graphic || !canvas || graphic->canvas() != canvas)
        return false;
    std::shared_ptr<DLGraphic> node = graphic;
    for (int depth = 0; node && depth < 100000; ++depth) {
        auto group = node->group();
        if (!group)
            return node == canvas->rootGroup();
        const auto& members = group->shapesAndGroups();
        const auto& frames = group->frames();
        if (std::find(members.begin(), members.end(), node) == members.end()
            && std::find(frames.begin(), frames.end(), node) == frames.end())
            return false;
        node = group;
    }
    return false;
}

qint64 editingPointCount(const DLBezier& bezier)
{
    return bezier.path() ? bezier.path()->numberOfPathPointsInAllContours() : 0;
}

} // namespace

// ---- which graphic is edited ------------------------------------------------------------------------------

void DLCanvasView::setEditedText(const std::shared_ptr<DLPathGraphic>& text)
{
    auto previous = editedText();
    if (previous == text)
        return;
    auto desk = this->desk();
    auto canvas = desk ? desk->singleSelectedCanvas() : nullptr;
    if (canvas)
        canvas->beginChanges();
    if (previous)
        previous->setIsTextBeingEdited(false);
    if (m_textView) {
        m_textView->setGeometry(QRect());
        m_textView->hide();
    }
    m_editedText = text;
    m_typingRun.reset();
    if (text)
        text->setIsTextBeingEdited(true);
    if (canvas)
        canvas->endChanges();
}

void DLCanvasView::setEditedBezier(const std::shared_ptr<DLBezier>& bezier)
{
    auto previous = editedBezier();
    if (previous == bezier)
        return;
    auto desk = this->desk();
    auto canvas = desk ? desk->singleSelectedCanvas() : nullptr;
    if (canvas)
        canvas->beginChanges();
    if (previous)
        previous->setIsBeingEdited(false);
    m_editedBezier = bezier;
    if (bezier)
        bezier->setIsBeingEdited(true);
    if (canvas)
        canvas->endChanges();

    // A Bézier of one point (a pen click and nothing more) is not kept.
    if (bezier || !previous || editingPointCount(*previous) != 1 || !isGraphicOnCanvas(previous, previous->canvas()))
        return;
    auto document = this->document();
    if (!document)
        return;
    if (undoesPenClickOf(*previous)) {
        // Its click is the last step: undone, and it cannot come back.
        document->undoManager().undo();
        document->purgeRedo();
    } else {
        // Changed since, read from a file or pasted: undoing would take
        // back something else, so it is deleted as a step of its own.
        if (auto owner = previous->canvas())
            owner->deleteGraphics(DLCanvas::GraphicSet{previous});
    }
    m_penClick.reset();
}

void DLCanvasView::notePenClickBezier(const std::shared_ptr<DLBezier>& bezier)
{
    auto document = this->document();
    m_penClick.reset();
    if (!document || !bezier)
        return;
    m_penClick = StepOnTop::follow(bezier, document);
}

bool DLCanvasView::undoesPenClickOf(const DLBezier& bezier)
{
    auto document = this->document();
    if (!document || !m_penClick || !m_penClick->isFor(bezier))
        return false;
    auto& undo = document->undoManager();
    // What the current event changed so far becomes a step of its own
    // first: undo must not take that back instead.
    if (undo.groupingLevel() == 1)
        undo.endAutomaticGrouping();
    return m_penClick->isOnTopFor(bezier, undo);
}

void DLCanvasView::endEditingOfGraphicsOffCanvas()
{
    if (m_endingOffCanvasEditing)
        return;
    auto desk = this->desk();
    auto canvas = desk ? desk->singleSelectedCanvas() : nullptr;
    auto bezier = editedBezier();
    auto text = editedText();
    const bool bezierGone = bezier && !isGraphicOnCanvas(bezier, canvas);
    const bool textGone = text && !isGraphicOnCanvas(text, canvas);
    if (!bezierGone && !textGone)
        return;
    m_endingOffCanvasEditing = true;
    // Typing into a graphic outside the document would be lost.
    if (bezierGone)
        m_editedBezier.reset();
    if (textGone) {
        text->setIsTextBeingEdited(false);
        m_editedText.reset();
    }
    setTool(ToolSelect);
    updateTextView();
    m_endingOffCanvasEditing = false;
}

// ---- entering -------------------------------------------------------------------------------------------

void DLCanvasView::editBezier()
{
    auto desk = this->desk();
    auto canvas = desk ? desk->singleSelectedCanvas() : nullptr;
    if (!canvas || canvas->selection().size() != 1)
        return;
    auto bezier = std::dynamic_pointer_cast<DLBezier>(*canvas->selection().begin());
    if (!bezier)
        return;
    setEditedBezier(bezier);
    setTool(ToolEdit);
}

void DLCanvasView::editText()
{
    auto desk = this->desk();
    auto canvas = desk ? desk->singleSelectedCanvas() : nullptr;
    if (!canvas || canvas->selection().size() != 1)
        return;
    auto text = std::dynamic_pointer_cast<DLPathGraphic>(*canvas->selection().begin());
    if (!text || !text->hasTextContent())
        return;
    setEditedText(text);
    setTool(ToolEdit);
    updateTextView();
    textView()->setOpenedByDoubleClick(false);
    textView()->setFocus();
}

void DLCanvasView::beginTextEditingWithClick(const std::shared_ptr<DLPathGraphic>& text, int clickCount)
{
    auto desk = this->desk();
    auto canvas = desk ? desk->singleSelectedCanvas() : nullptr;
    if (!canvas || !text)
        return;
    canvas->beginChanges();
    canvas->setSelection(DLCanvas::GraphicSet{text});
    canvas->endChanges();
    setEditedText(text);
    text->setIsTextBeingEdited(true);
    setTool(ToolEdit);
    updateTextView();
    DLEditingTextView* editor = textView();
    editor->setOpenedByDoubleClick(clickCount == 2);
    if (clickCount == 3) {
        editor->selectAll();
    } else if (clickCount == 2) {
        // The caret goes where the user clicked.
        const QPointF local = editor->mapFrom(this, widgetPointForPoint(mousePosition()).toPoint());
        const int index = editor->characterIndexAtPoint(local);
        if (index >= 0 && index <= editor->toPlainText().size()) {
            QTextCursor cursor = editor->textCursor();
            cursor.setPosition(index);
            editor->setTextCursor(cursor);
        }
    }
    editor->setFocus();
}

// ---- the editor -------------------------------------------------------------------------------------------

DLEditingTextView* DLCanvasView::textView()
{
    if (!m_textView) {
        m_textView = new DLEditingTextView(this);
        QPointer<DLCanvasView> view(this);
        m_textView->textDidChange = [view] {
            if (view)
                view->textDidChange();
        };
        m_textView->cancelOperation = [view] {
            if (view)
                view->cancelOperation();
        };
        m_textView->typingDidPause = [view] {
            if (view)
                view->m_typingRun.reset();
        };
    }
    return m_textView;
}

void DLCanvasView::updateTextView()
{
    auto text = editedText();
    if (!text) {
        if (m_textView)
            m_textView->hide();
        return;
    }
    auto canvas = text->canvas();
    if (!canvas)
        return;
    DLEditingTextView* editor = textView();

    // Upright and of the unrotated size, centred where the graphic's centre
    // lands on the canvas, whatever rotates it.
    const Rect shape = text->rectInShapeSpace().standardized();
    const double w = shape.width(), h = shape.height();
    const Point centre = text->canvasFromShapeTransform().transformPoint(Point{shape.midX(), shape.midY()});
    const double zoom = this->zoom();
    const Rect viewRect = viewRectForModelRect(Rect(centre.x - w / 2, centre.y - h / 2, w, h), canvas.get()).standardized();
    const Rect placed(std::round(viewRect.minX()), std::round(viewRect.minY()), w * zoom, h * zoom);
    editor->setGeometry(widgetRectForRect(placed).toRect());

    // The container's width now, not at the editor's next resize event: a
    // click may ask for a character position at once.
    editor->document()->setTextWidth(std::max(0.0, (w - 2 * text->textInsetHorizontal()) * zoom));

    // The graphic's font at its size times the zoom; a font not installed
    // here is edited in the face the canvas draws it in (one rule, DLFont's).
    QFont font = editor->font();
    if (const auto& model = text->font()) {
        platform::Font face = model->nsFont();
        if (face.isNull())
            face = DLFont::nsFontForMissingFont(model->faceName(), text->fontSize());
        if (!face.isNull()) {
            font.setFamily(face.familyName());
            font.setStyleName(face.faceName());
        }
    }
    const double dpi = editor->logicalDpiY() > 0 ? editor->logicalDpiY() : 72;
    font.setPointSizeF(std::max(0.5, text->fontSize() * zoom * 72.0 / dpi));
    font.setStyleStrategy(QFont::NoAntialias);
    if (font != editor->font())
        editor->setFont(font);

    QColor glyphs(Qt::black);
    if (auto color = std::dynamic_pointer_cast<DLColor>(text->fontColor())) {
        const platform::RGBA rgba = color->nsColor().srgbComponents();
        glyphs = QColor::fromRgbF(float(rgba.red), float(rgba.green), float(rgba.blue), float(rgba.alpha));
    }
    // One editor serves every text, hidden between edits: the caret follows
    // the change only while the same edit goes on (an undo while typing).
    if (editor->toPlainText() != text->text())
        editor->replaceTextQuietly(text->text(), !editor->isHidden());
    if (glyphs != editor->glyphColor())
        editor->setGlyphColor(glyphs);
    Qt::Alignment alignment = Qt::AlignLeft;
    if (text->horizontalAlignment() == 1)
        alignment = Qt::AlignRight;
    else if (text->horizontalAlignment() == 2)
        alignment = Qt::AlignHCenter;
    editor->setTextAlignment(alignment);

    // The lines as the canvas lays them out: as far apart, the first
    // baseline as low (the editor's font metrics may space them otherwise,
    // and typed lines would stand apart from the drawing and scroll away).
    const platform::TextLayout layout = text->textLayout();
    const auto& lines = layout.lineFragments();
    editor->setLineHeight(lines.empty() ? 0 : lines.front().rect.height() * zoom);
    const double baselineShift = lines.empty() ? 0 : lines.front().baseline * zoom - editor->firstBaseline();
    editor->setTextInsets(text->textInsetHorizontal() * zoom,
                          (text->textInsetVertical() + text->verticalAlignmentOffset(layout)) * zoom, baselineShift);
    editor->show();
    editor->raise();
}

void DLCanvasView::textDidChange()
{
    auto text = editedText();
    if (!text || !m_textView)
        return;
    const QString typed = m_textView->toPlainText();
    if (typed == text->text())
        return;
    auto document = this->document();
    if (!document) {
        text->setText(typed);
        return;
    }
    auto& undo = document->undoManager();
    if (m_typingRun && m_typingRun->isOnTopFor(*text, undo)) {
        platform::UndoRegistrationDisabledScope withinTheRunsStep(undo);
        text->setText(typed);
        return;
    }
    m_typingRun.reset();
    text->setText(typed);
    // Nothing registered (undo off), nothing to continue.
    if (undo.groupingLevel() == 0)
        return;
    m_typingRun = StepOnTop::follow(text, document);
}
