// Text typed on the canvas: how clicks open the editor, where the editor
// sits (upright over rotated graphics, through zooming and scrolling), how
// typing reaches the graphic and its undo, and when editing must end.

#include "CanvasViewHarness.h"

#include "canvas/DLEditingTextView.h"
#include "model/graphics/DLGroup.h"
#include "model/graphics/DLRoundedRectangle.h"
#include "model/library/DLFont.h"
#include "platform/TextLayout.h"

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollBar>
#include <QAbstractTextDocumentLayout>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextLayout>

#include <cmath>
#include <functional>
#include <memory>

using platform::Point;
using platform::Rect;
using platform::Size;
using platform::ui::Event;
using platform::ui::EventType;

class CanvasTextEditingTest : public CanvasViewHarness {
protected:
    void SetUp() override
    {
        followsDocument = true;
        CanvasViewHarness::SetUp();
        canvas = firstCanvas();
        canvas->setSize(Size{400, 300});
        canvas->setIsFlipped(false);
        // The drawing origin at the lower left corner: group space is canvas space.
        canvas->setOrigin(Point{0, 0});
        text = textGraphic(Rect(60, 60, 160, 40), QStringLiteral("Hello there"));
        desk->setSingleSelectedCanvas(canvas);
        view->setZoom(1);
        view->adaptToCanvasResize();
        view->focusOnCanvas(canvas, 0);
        finishAnimation();
        view->refresh();
        document->undoManager().removeAllActions();
    }

    std::shared_ptr<DLRectangle> textGraphic(const Rect& frame, const QString& string)
    {
        auto graphic = DLGraphic::graphicWithCanvas<DLRectangle>(canvas);
        canvas->rootGroup()->addGraphic(graphic);
        graphic->setAnchorX(frame.midX());
        graphic->setAnchorY(frame.midY());
        graphic->setX(-frame.width() / 2);
        graphic->setY(-frame.height() / 2);
        graphic->setWidth(frame.width());
        graphic->setHeight(frame.height());
        graphic->setText(string);
        graphic->setFont(DLFont::osxSystemFont());
        graphic->setFontSize(13);
        return graphic;
    }
    // A press of so many clicks and its release, at a view point.
    void click(Point at, int clicks)
    {
        platform::ui::EventScript script;
        script.append(mouseAt(EventType::LeftMouseUp, at));
        platform::ui::UserEventScope scope;
        pointAt(at);
        auto press = Event::mouse(EventType::LeftMouseDown, view->convertPointToView(at, nullptr), 0, clicks, view);
        view->mouseDown(press);
    }
    // Where the graphic's centre shows, in the view's widget pixels.
    QPointF widgetCentreOf(const DLRectangularGraphic& graphic) const
    {
        const Rect r = graphic.rectInShapeSpace();
        const Point centre = graphic.canvasFromShapeTransform().transformPoint(Point{r.midX(), r.midY()});
        return view->widgetPointForPoint(view->viewPointForModelPoint(centre, canvas.get()));
    }
    void type(const QString& characters)
    {
        platform::ui::UserEventScope scope;
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, characters);
        QApplication::sendEvent(view->textView(), &press);
    }
    DLEditingTextView* editor() { return view->textView(); }

    std::shared_ptr<DLCanvas> canvas;
    std::shared_ptr<DLRectangle> text;
};

TEST_F(CanvasTextEditingTest, ATripleClickOpensTheTextAllSelected)
{
    click(view->viewPointForModelPoint(Point{140, 80}, canvas.get()), 3);
    EXPECT_EQ(view->tool(), DLCanvasView::ToolEdit);
    EXPECT_EQ(view->editedText(), text);
    EXPECT_TRUE(text->isTextBeingEdited());
    EXPECT_EQ(canvas->selection(), DLCanvas::GraphicSet{text});
    ASSERT_TRUE(editor()->isVisible());
    EXPECT_EQ(editor()->toPlainText(), QStringLiteral("Hello there"));
    EXPECT_EQ(editor()->textCursor().selectedText(), QStringLiteral("Hello there"));
}

// A double click opens the editor over the graphic, so the click that makes
// it a triple click lands in the editor, not on the canvas: it selects all
// the text there, as a triple click on the graphic does. A click of a new
// run only places the caret.
TEST_F(CanvasTextEditingTest, TheClickEndingATripleClickSelectsAllInTheEditorItOpened)
{
    platform::ui::resetClickCounting();
    const Point at = view->viewPointForModelPoint(Point{140, 80}, canvas.get());
    const QPoint global = view->mapToGlobal(view->widgetPointForPoint(at).toPoint());
    // Presses a tenth of a second apart, from 1 s on.
    const auto pressAt = [&global](QWidget* receiver, int tenth) {
        const QPointF local = receiver->mapFromGlobal(global);
        auto press = std::make_unique<QMouseEvent>(QEvent::MouseButtonPress, local, QPointF(global), Qt::LeftButton,
                                                   Qt::LeftButton, Qt::NoModifier);
        press->setTimestamp(ulong(1000 + 100 * tenth));
        return press;
    };
    for (int clicks = 1; clicks <= 2; ++clicks) {
        const auto qtPress = pressAt(view, clicks);
        auto press = Event::fromQt(*qtPress, view);
        ASSERT_TRUE(press);
        ASSERT_EQ(press->clickCount, clicks);
        platform::ui::EventScript script;
        script.append(mouseAt(EventType::LeftMouseUp, at));
        platform::ui::UserEventScope scope;
        pointAt(at);
        view->mouseDown(*press);
    }
    ASSERT_EQ(view->editedText(), text);
    ASSERT_TRUE(editor()->isVisible());
    EXPECT_FALSE(editor()->textCursor().hasSelection());
    const struct {
        const char* click;
        int tenth;
        const char* selected;
    } clicks[] = {
        {"third of the run", 3, "Hello there"},
        {"first of a new run", 30, ""},
    };
    for (const auto& c : clicks) {
        SCOPED_TRACE(c.click);
        const auto press = pressAt(editor()->viewport(), c.tenth);
        QApplication::sendEvent(editor()->viewport(), press.get());
        QMouseEvent release(QEvent::MouseButtonRelease, press->position(), press->globalPosition(), Qt::LeftButton,
                            Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(editor()->viewport(), &release);
        EXPECT_EQ(editor()->textCursor().selectedText(), QString::fromLatin1(c.selected));
    }
}

// The editor's own hit test reads the caret position straight from its
// layout, which Qt's offscreen platform lays out as a display does.
TEST_F(CanvasTextEditingTest, ADoubleClickPutsTheCaretAtTheClickedCharacter)
{
    // The caret lands nearer the start on the left than on the right.
    int indexes[2] = {};
    const double xs[2] = {63, 210};
    for (int i = 0; i < 2; ++i) {
        view->setTool(DLCanvasView::ToolSelect);
        canvas->setSelection({});
        click(view->viewPointForModelPoint(Point{xs[i], 80}, canvas.get()), 2);
        ASSERT_EQ(view->editedText(), text);
        EXPECT_FALSE(editor()->textCursor().hasSelection());
        indexes[i] = editor()->textCursor().position();
    }
    EXPECT_LE(indexes[0], 1);
    EXPECT_GT(indexes[1], indexes[0]);
}

TEST_F(CanvasTextEditingTest, TheEditorStaysUprightOverTheGraphicThroughZoomAndScroll)
{
    text->setRotation(30);
    canvas->setSelection({text});
    view->editText();
    ASSERT_TRUE(editor()->isVisible());
    struct Case {
        const char* what;
        double zoom;
        Point scroll;
    } cases[] = {
        {"at 100 %", 1, {0, 0}},
        {"zoomed in", 2, {0, 0}},
        {"scrolled", 2, {35, -20}},
        {"zoomed out", 0.5, {0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        view->setZoom(c.zoom);
        const Point o = view->offset();
        view->setOffset(Point{o.x + c.scroll.x, o.y + c.scroll.y});
        view->scrollToOffset();
        view->refresh();
        const QRect placed = editor()->geometry();
        EXPECT_NEAR(placed.width(), 160 * c.zoom, 1);
        EXPECT_NEAR(placed.height(), 40 * c.zoom, 1);
        const QPointF centre = widgetCentreOf(*text);
        EXPECT_NEAR(placed.x() + placed.width() / 2.0, centre.x(), 1);
        EXPECT_NEAR(placed.y() + placed.height() / 2.0, centre.y(), 1);
        // The font is the graphic's size times the zoom.
        EXPECT_NEAR(QFontInfo(editor()->font()).pixelSize(), 13 * c.zoom, 1);
        EXPECT_NEAR(editor()->horizontalInset(), text->textInsetHorizontal() * c.zoom, 0.001);
    }
}

TEST_F(CanvasTextEditingTest, TheEditorsLinesStandWhereTheCanvasDrawsThem)
{
    // Baselines in widget pixels below the editor's top, line by line.
    auto editorBaselines = [&] {
        std::vector<double> baselines;
        const double top = editor()->viewport()->geometry().top();
        for (QTextBlock block = editor()->document()->begin(); block.isValid(); block = block.next()) {
            const QRectF rect = editor()->document()->documentLayout()->blockBoundingRect(block);
            const QTextLayout* layout = block.layout();
            for (int i = 0; layout && i < layout->lineCount(); ++i)
                baselines.push_back(top + rect.top() + layout->lineAt(i).y() + layout->lineAt(i).ascent());
        }
        return baselines;
    };
    auto canvasBaselines = [&](double zoom) {
        std::vector<double> baselines;
        const platform::TextLayout layout = text->textLayout();
        for (const auto& line : layout.lineFragments())
            baselines.push_back((text->textInsetVertical() + text->verticalAlignmentOffset() + line.baseline) * zoom);
        return baselines;
    };
    struct Case {
        const char* what;
        std::shared_ptr<DLFont> font;
        QString text;
        qint64 verticalAlignment;
        double zoom;
        // The box just as tall as the lines.
        bool filled = false;
        double inset = 0;
    } cases[] = {
        {"three lines at the top", DLFont::defaultFont(), QStringLiteral("One\nTwo\nThree"), 0, 1},
        {"three lines centred, zoomed in", DLFont::defaultFont(), QStringLiteral("One\nTwo\nThree"), 1, 2},
        {"one line at the bottom", DLFont::defaultFont(), QStringLiteral("One"), 2, 1},
        {"the system font, zoomed in", DLFont::osxSystemFont(), QStringLiteral("One\nTwo\nThree"), 0, 2},
        {"three lines filling the box", DLFont::defaultFont(), QStringLiteral("One\nTwo\nThree"), 0, 1, true},
        {"three lines filling the box, zoomed in", DLFont::osxSystemFont(), QStringLiteral("One\nTwo\nThree"), 0, 2, true},
        {"an accented capital under an inset, zoomed in", DLFont::defaultFont(), QStringLiteral("\u00C9lan\nTwo"), 0, 2, false, 8},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        text->setFont(c.font);
        text->setText(c.text);
        text->setVerticalAlignment(c.verticalAlignment);
        text->setTextInsetVertical(c.inset);
        const double height =
            c.filled ? text->textLayout().usedRect().size.height + 2 * text->textInsetVertical() : 80;
        text->setHeight(height);
        text->setY(-height / 2);
        view->setZoom(c.zoom);
        canvas->setSelection({text});
        view->editText();
        view->refresh();
        ASSERT_TRUE(editor()->isVisible());
        const std::vector<double> typed = editorBaselines();
        const std::vector<double> drawn = canvasBaselines(c.zoom);
        ASSERT_EQ(typed.size(), drawn.size());
        for (size_t i = 0; i < typed.size(); ++i)
            EXPECT_NEAR(typed[i], drawn[i], 1) << "line " << i;
        // Lines that fit the box stand still.
        EXPECT_EQ(editor()->verticalScrollBar()->value(), 0);
        // The first line stands wholly inside the viewport (the font's
        // ascent may be taller than the canvas gives it), and so inside the
        // box where the box leaves room above it.
        const QTextBlock first = editor()->document()->begin();
        const double firstTop = editor()->document()->documentLayout()->blockBoundingRect(first).top()
                                + first.layout()->lineAt(0).y();
        EXPECT_GE(firstTop, -0.01);
        if (c.inset > 0)
            EXPECT_GE(editor()->viewport()->geometry().top() + firstTop, 0);
        // A line typed at the end follows at the same spacing.
        QTextCursor end = editor()->textCursor();
        end.movePosition(QTextCursor::End);
        editor()->setTextCursor(end);
        editor()->insertPlainText(QStringLiteral("\nFour"));
        // Pasted lines too.
        QGuiApplication::clipboard()->setText(QStringLiteral("Five\nSix"));
        editor()->paste();
        ASSERT_TRUE(editor()->toPlainText().endsWith(QStringLiteral("Six")));
        view->refresh();
        const std::vector<double> more = editorBaselines();
        const std::vector<double> moreDrawn = canvasBaselines(c.zoom);
        ASSERT_EQ(more.size(), moreDrawn.size());
        EXPECT_NEAR(more.back(), moreDrawn.back(), 1);
        view->setTool(DLCanvasView::ToolSelect);
    }
}

TEST_F(CanvasTextEditingTest, MovingTheLinesToTheCanvasBaselineNeverScrollsThem)
{
    // Three lines 25.5 px apart just fit a 77 px box; moved down a pixel to
    // the canvas's baseline they still stand in the same room.
    DLEditingTextView editor;
    editor.setFixedSize(200, 77);
    editor.replaceTextQuietly(QStringLiteral("One\nTwo\nThree"), false);
    editor.setLineHeight(25.5);
    editor.setTextInsets(0, 0, 1);
    editor.show();
    QTextCursor end = editor.textCursor();
    end.movePosition(QTextCursor::End);
    editor.setTextCursor(end);
    editor.ensureCursorVisible();
    EXPECT_EQ(editor.viewport()->height(), 77);
    EXPECT_EQ(editor.verticalScrollBar()->value(), 0);
}

TEST_F(CanvasTextEditingTest, AClickOnAWrappedLinePutsTheCaretOnThatLine)
{
    // The canvas spaces these lines closer than the editor font's own height,
    // so each line's box overlaps the one above.
    text->setHeight(120);
    text->setY(-60);
    text->setFont(DLFont::defaultFont());
    text->setText(QStringLiteral("Wrapped words go on and on until they fill three lines of the box"));
    view->setZoom(2);
    canvas->setSelection({text});
    view->editText();
    view->refresh();
    ASSERT_TRUE(editor()->isVisible());
    const QTextBlock block = editor()->document()->begin();
    const QRectF rect = editor()->document()->documentLayout()->blockBoundingRect(block);
    const QTextLayout* layout = block.layout();
    ASSERT_TRUE(layout);
    ASSERT_GE(layout->lineCount(), 2);
    const double height = editor()->lineHeight();
    const QPointF viewportTop = editor()->viewport()->geometry().topLeft();
    for (int k = 0; k < layout->lineCount(); ++k) {
        // Just inside the top of its band is where the line above overlaps it.
        for (double down : {1.0, height / 2, height - 1}) {
            SCOPED_TRACE(testing::Message() << "line " << k << ", " << down << " px down its band");
            const QPointF inViewport(rect.left() + 20, rect.top() + k * height + down);
            const int index = editor()->characterIndexAtPoint(inViewport + viewportTop);
            EXPECT_EQ(layout->lineForTextPosition(index - block.position()).lineNumber(), k);
            // The editor's own press too.
            QMouseEvent press(QEvent::MouseButtonPress, inViewport, editor()->viewport()->mapToGlobal(inViewport),
                              Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(editor()->viewport(), &press);
            QMouseEvent release(QEvent::MouseButtonRelease, inViewport, editor()->viewport()->mapToGlobal(inViewport),
                                Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
            QApplication::sendEvent(editor()->viewport(), &release);
            EXPECT_EQ(editor()->textCursor().position(), index);
        }
    }
}

TEST_F(CanvasTextEditingTest, EachKeystrokeStoresTheWholeStringAndARunUndoesAsOneChangeText)
{
    canvas->setSelection({text});
    view->editText();
    QTextCursor end = editor()->textCursor();
    end.movePosition(QTextCursor::End);
    editor()->setTextCursor(end);
    type(QStringLiteral("!"));
    EXPECT_EQ(text->text(), QStringLiteral("Hello there!"));
    type(QStringLiteral("?"));
    EXPECT_EQ(text->text(), QStringLiteral("Hello there!?"));
    EXPECT_EQ(document->undoManager().undoActionName(), QStringLiteral("Change Text"));
    EXPECT_EQ(document->undoManager().undoStepCount(), 1);
    document->undoManager().undo();
    EXPECT_EQ(text->text(), QStringLiteral("Hello there"));
    // The editor follows the model's text after the undo, the caret at the
    // end of what is left, where typing goes on.
    EXPECT_EQ(editor()->toPlainText(), QStringLiteral("Hello there"));
    EXPECT_EQ(editor()->textCursor().position(), 11);
    document->undoManager().redo();
    EXPECT_EQ(text->text(), QStringLiteral("Hello there!?"));
    EXPECT_EQ(editor()->toPlainText(), QStringLiteral("Hello there!?"));
    EXPECT_EQ(editor()->textCursor().position(), 13) << "after the text the redo brought back";

    // Typed inside the text, the caret comes back to where the change was.
    QTextCursor inside = editor()->textCursor();
    inside.setPosition(5);
    editor()->setTextCursor(inside);
    type(QStringLiteral(","));
    ASSERT_EQ(text->text(), QStringLiteral("Hello, there!?"));
    QTextCursor elsewhere = editor()->textCursor();
    elsewhere.setPosition(1);
    editor()->setTextCursor(elsewhere);
    document->undoManager().undo();
    EXPECT_EQ(editor()->textCursor().position(), 5);
    document->undoManager().redo();
    EXPECT_EQ(editor()->textCursor().position(), 6);
}

TEST_F(CanvasTextEditingTest, ARunOfTypingEndsWhenTheCaretMovesOrAnythingElseHappens)
{
    const auto key = [&](int code, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        platform::ui::UserEventScope scope;
        QKeyEvent press(QEvent::KeyPress, code, modifiers);
        QApplication::sendEvent(editor(), &press);
    };
    struct Case {
        const char* name;
        std::function<void()> between;
        QString typed;        // after "a", the break and "b"
        QString afterOneUndo;
    };
    const Case cases[] = {
        {"nothing: one run", [] {}, "Hello thereab", "Hello there"},
        {"the caret moves", [&] { key(Qt::Key_Left); }, "Hello thereba", "Hello therea"},
        {"a selection is made", [&] { key(Qt::Key_Left, Qt::ShiftModifier); }, "Hello thereb", "Hello therea"},
        {"the editor loses the focus",
         [&] {
             QFocusEvent out(QEvent::FocusOut, Qt::OtherFocusReason);
             QApplication::sendEvent(editor(), &out);
         },
         "Hello thereab", "Hello therea"},
        {"another step",
         [&] {
             platform::ui::UserEventScope scope;
             text->setFontSize(20);
         },
         "Hello thereab", "Hello therea"},
        {"undo and redo",
         [&] {
             document->undoManager().undo();
             document->undoManager().redo();
             QTextCursor back = editor()->textCursor();
             back.movePosition(QTextCursor::End);
             editor()->setTextCursor(back);
         },
         "Hello thereab", "Hello therea"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        view->setTool(DLCanvasView::ToolSelect);
        text->setText(QStringLiteral("Hello there"));
        text->setFontSize(13);
        document->undoManager().removeAllActions();
        canvas->setSelection({text});
        view->editText();
        QTextCursor end = editor()->textCursor();
        end.movePosition(QTextCursor::End);
        editor()->setTextCursor(end);
        type(QStringLiteral("a"));
        c.between();
        type(QStringLiteral("b"));
        EXPECT_EQ(text->text(), c.typed);
        document->undoManager().undo();
        EXPECT_EQ(text->text(), c.afterOneUndo);
        while (document->undoManager().canUndo())
            document->undoManager().undo();
        EXPECT_EQ(text->text(), QStringLiteral("Hello there")) << "every keystroke can be taken back";
    }
}

// The one editor serves every text: the caret kept through an undo while
// typing is not carried into the next text edited.
TEST_F(CanvasTextEditingTest, AnotherTextOpensWithTheCaretAtItsStart)
{
    auto other = textGraphic(Rect(60, 160, 160, 40), QStringLiteral("Title"));
    canvas->setSelection({other});
    view->editText();
    ASSERT_EQ(view->editedText(), other);
    QTextCursor caret = editor()->textCursor();
    caret.setPosition(4);
    editor()->setTextCursor(caret);
    view->setTool(DLCanvasView::ToolSelect);
    ASSERT_EQ(view->editedText(), nullptr);

    canvas->setSelection({text});
    view->editText();
    ASSERT_EQ(view->editedText(), text);
    EXPECT_EQ(editor()->toPlainText(), QStringLiteral("Hello there"));
    EXPECT_EQ(editor()->textCursor().position(), 0);
}

// A font not installed here is drawn in the face its document font falls
// back to (the documents' system font, not the interface's); the editor
// shows that same face, at the text's size.
TEST_F(CanvasTextEditingTest, AFontNotInstalledEditsInTheFaceTheCanvasDrawsAtItsSize)
{
    canvas->setSelection({text});
    view->editText();
    view->setTool(DLCanvasView::ToolSelect);

    auto missing = textGraphic(Rect(60, 160, 160, 40), QStringLiteral("Elsewhere"));
    missing->setFont(DLFont::fontWithFamily(QStringLiteral("Nowhere Sans"), QStringLiteral("Regular"),
                                            QStringLiteral("NowhereSans-Regular"), DLFont::MacOS));
    missing->setFontSize(20);
    canvas->setSelection({missing});
    view->editText();
    ASSERT_EQ(view->editedText(), missing);
    ASSERT_FALSE(missing->font()->nsFont().isNull());
    EXPECT_EQ(missing->font()->nsFont().familyName(), DLFont::osxSystemFont()->nsFont().familyName());
    EXPECT_EQ(missing->attributedString().attributesAtIndex(0).font.value_or(platform::Font()).familyName(),
              missing->font()->nsFont().familyName());
    EXPECT_EQ(editor()->font().family(), missing->font()->nsFont().familyName());
    EXPECT_NEAR(QFontInfo(editor()->font()).pixelSize(), 20, 1);
}

TEST_F(CanvasTextEditingTest, EditingEndsWhenTheTextLeavesItsCanvas)
{
    // Made as a user makes it (one step), opened, then its making undone.
    std::shared_ptr<DLRectangle> made;
    {
        platform::ui::UserEventScope scope;
        made = textGraphic(Rect(60, 160, 160, 40), QStringLiteral("Brief"));
        canvas->setSelection({made});
    }
    view->editText();
    ASSERT_EQ(view->editedText(), made);
    document->undoManager().undo();
    EXPECT_FALSE(made->group());
    EXPECT_FALSE(view->editedText());
    EXPECT_FALSE(made->isTextBeingEdited());
    EXPECT_EQ(view->tool(), DLCanvasView::ToolSelect);
    EXPECT_FALSE(editor()->isVisible());
}

TEST_F(CanvasTextEditingTest, EscapeInTheEditorEndsEditing)
{
    canvas->setSelection({text});
    view->editText();
    ASSERT_EQ(view->tool(), DLCanvasView::ToolEdit);
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(editor(), &escape);
    EXPECT_EQ(view->tool(), DLCanvasView::ToolSelect);
    EXPECT_FALSE(view->editedText());
    EXPECT_FALSE(text->isTextBeingEdited());
    EXPECT_FALSE(editor()->isVisible());
}
