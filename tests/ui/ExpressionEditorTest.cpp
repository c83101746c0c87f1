// The expression editor: compiling on every edit, colouring, error marks,
// the warning label and the error bubble, following the provider's text,
// focus keys and the documentation command.

#include "ui/expressions/DLErrorController.h"
#include "ui/expressions/DLExpressionController.h"

#include "expressions/FakeDelegate.h"
#include "platform/Services.h"
#include "platform/UserDefaults.h"
#include "platform_ui/SendEvents.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTextBlock>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

using platform::Range;

// An editor hosted in a plain window, as the variable popover hosts it.
struct Editor {
    // The controller is declared last, so it is destroyed first, while the bubble, the window and
    // the provider still exist. The owner comes before the provider, which is created with a
    // pointer to it. The window is the parent of field, label and next and deletes them.
    kxtest::FakeDelegate owner;
    std::shared_ptr<DLValueProviderExpression> provider;
    QWidget window;
    DLExpressionTextView* field = new DLExpressionTextView(&window);
    DLExpressionErrorLabel* label = new DLExpressionErrorLabel(&window);
    QLineEdit* next = new QLineEdit(&window);
    DLErrorController bubble;
    DLExpressionController controller;

    // Wires the text view, the label and the bubble into the controller before handing over the
    // provider, so the provider's text goes straight into a complete editor: right after
    // construction the field shows the expression.
    explicit Editor(const QString& expression = QStringLiteral("1 + 2"))
    {
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(field);
        layout->addWidget(label);
        layout->addWidget(next);
        window.resize(300, 160);
        KXError error;
        provider = DLValueProviderExpression::providerWithExpression(expression, &owner, &error);
        owner.undo.endAutomaticGrouping();
        controller.setExpressionTextView(field);
        controller.setErrorLabel(label);
        controller.setErrorController(&bubble);
        controller.setValueProviderExpression(provider);
    }
    // The body runs before any member is destroyed, so the controller lets go of the provider
    // while the provider, the field and the label are all alive.
    ~Editor() { controller.setValueProviderExpression(nullptr); }

    // Inserts the whole string as one edit. Typing " + a" therefore never passes through the
    // faulty " +", which would count as an error of its own.
    void typeAtEnd(const QString& text)
    {
        field->moveCursor(QTextCursor::End);
        field->insertPlainText(text);
    }
    // textCursor() returns a copy, but the copy edits the same document, so it need not be set
    // back. Moving the cursor first drops any selection; with one, the selection would be deleted
    // instead of a single character.
    void deleteBackward()
    {
        field->moveCursor(QTextCursor::End);
        field->textCursor().deletePreviousChar();
    }
    // A click on the middle of the marked text.
    void clickOnError()
    {
        // The rectangle is in the field's coordinates, while the events go to the viewport, so the
        // viewport's position is subtracted. With the viewport at (1, 1), a middle of (40, 10)
        // becomes (39, 9).
        const platform::Rect r = field->errorRect();
        const QPointF at = QPointF(r.midX(), r.midY()) - QPointF(field->viewport()->pos());
        uitest::sendMouse(field->viewport(), QEvent::MouseButtonPress, at);
        uitest::sendMouse(field->viewport(), QEvent::MouseButtonRelease, at);
    }
};

// Reads the format that the layout adds, not the one stored in the document. A format without a
// foreground yields a default brush, whose colour is black, so uncoloured text also answers black.
QColor foregroundAt(const DLExpressionTextView& field, qsizetype position)
{
    return field.layoutFormatAt(position).foreground().color();
}

// Asks only whether a background is set, so the tests do not depend on the colour of the mark.
bool markedAt(const DLExpressionTextView& field, qsizetype position)
{
    return field.layoutFormatAt(position).hasProperty(QTextFormat::BackgroundBrush);
}

TEST(ExpressionEditor, AFaultyEditIsMarkedAndLeavesTheProviderAloneUntilItIsUndone)
{
    Editor e;
    e.window.show();
    EXPECT_EQ(e.field->string(), QStringLiteral("1 + 2"));
    // Taken before the faulty edit and compared after it: the field's text changes, yet the undo
    // state has to stay as it was.
    const int undoable = e.owner.undo.canUndo();

    // Gives "1 + 2 +", where the last operator has no right operand, so the text cannot compile.
    e.typeAtEnd(QStringLiteral(" +"));
    ASSERT_TRUE(e.controller.hasError());
    EXPECT_EQ(e.provider->expression(), QStringLiteral("1 + 2"));
    EXPECT_EQ(e.owner.undo.canUndo(), undoable);
    EXPECT_GT(e.field->markedRange().length, 0);
    EXPECT_TRUE(e.label->isVisible());
    EXPECT_EQ(e.label->toolTip(), e.controller.error()->message());
    EXPECT_FALSE(e.controller.error()->message().isEmpty());
    // The layout carries the mark; the text itself stays plain.
    EXPECT_TRUE(markedAt(*e.field, e.field->markedRange().location));
    EXPECT_EQ(e.field->string(), QStringLiteral("1 + 2 +"));

    // The label acts on the press, not on the release.
    int labelActions = 0;
    e.label->setAction([&](DLExpressionErrorLabel&) { ++labelActions; });
    uitest::press(e.label, QPointF(2, 2));
    EXPECT_EQ(labelActions, 1);

    e.clickOnError();
    EXPECT_TRUE(e.bubble.isShown());

    // The first deletion removes the plus and the second the space, which brings back "1 + 2".
    // Position 4, checked below, is then the 2 at the end.
    e.deleteBackward();
    e.deleteBackward();
    EXPECT_FALSE(e.controller.hasError());
    EXPECT_EQ(e.field->markedRange(), (Range{0, 0}));
    EXPECT_FALSE(markedAt(*e.field, 4));
    EXPECT_FALSE(e.label->isVisible());
    EXPECT_FALSE(e.bubble.isShown());
}

TEST(ExpressionEditor, ErrorRangesMarkTheRightCharacters)
{
    // Both ranges are a location and a length. "abc + 1" has 7 characters, so {5, 10} would reach
    // 15 and is cut to 7 - 5 = 2, giving {5, 2}. In the emoji case the quotes sit at 0 and 3 and
    // the emoji at 1 and 2, which puts x at 7.
    const struct {
        const char* name;
        QString text;
        Range error;
        Range marked;
    } cases[] = {
        {"empty range at the start marks the whole text", QStringLiteral("abc + 1"), {0, 0}, {0, 7}},
        {"empty range further on marks nothing", QStringLiteral("abc + 1"), {3, 0}, {0, 0}},
        {"a range past the end is cut at the last character", QStringLiteral("abc + 1"), {5, 10}, {5, 2}},
        {"an empty text marks nothing", QString(), {0, 0}, {0, 0}},
        // The emoji is two UTF-16 units: the range counts in units.
        {"an emoji before the error", QStringLiteral("'\U0001F600' + x"), {7, 1}, {7, 1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Editor e;
        e.window.show();
        e.field->setString(c.text);
        // The error is handed in directly, so the outcome depends on how the range is turned into
        // a mark and not on what the compiler would report for this text.
        e.controller.displayError(KXError(c.error, 0, QStringLiteral("Something is wrong")), c.text);
        EXPECT_EQ(e.field->markedRange(), c.marked);
        EXPECT_TRUE(e.label->isVisible());
        // Each unit is compared, so a mark that is too long fails as well as one that is too
        // short. {5, 2} covers positions 5 and 6.
        for (qsizetype i = 0; i < c.text.size(); ++i)
            EXPECT_EQ(markedAt(*e.field, i), c.marked.contains(i)) << "at " << i;
    }
}

TEST(ExpressionEditor, AnEmojiBeforeACompileErrorStillMarksTheFaultyCharacters)
{
    Editor e;
    // The text becomes "1 + 2 + length('…') + )" with the stray parenthesis at 23. Counting the
    // emoji as one character would give 22, which is a space, and the last check would fail.
    e.typeAtEnd(QStringLiteral(" + length('\U0001F600') + )"));
    ASSERT_TRUE(e.controller.hasError());
    const Range r = e.field->markedRange();
    ASSERT_EQ(r.length, 1);
    EXPECT_EQ(e.field->string().mid(r.location, r.length), QStringLiteral(")"));
}

TEST(ExpressionEditor, TokensTakeTheirColoursFromTheLayoutOnly)
{
    const QColor black(Qt::black);
    // The position counts from 0: in "sin(a)" the parenthesis is at 3 and the argument at 4. In
    // the last case the 12 would have the number colour by itself; the invalid # further on takes
    // it away.
    const struct {
        const char* name;
        QString text;
        qsizetype position;
        QColor color;
    } cases[] = {
        {"function name", QStringLiteral("sin(a)"), 0, QColor(46, 13, 110)},
        {"argument stays black", QStringLiteral("sin(a)"), 4, black},
        {"parenthesis stays black", QStringLiteral("sin(a)"), 3, black},
        {"constant", QStringLiteral("PI"), 1, QColor(170, 13, 145)},
        {"constant before a parenthesis is still a constant", QStringLiteral("TIME(1)"), 0, QColor(170, 13, 145)},
        {"number", QStringLiteral("12.5"), 2, QColor(28, 0, 207)},
        {"string", QStringLiteral("'ab'"), 1, QColor(196, 26, 22)},
        {"comment", QStringLiteral("1 /* note */"), 4, QColor(0, 117, 0)},
        {"variable", QStringLiteral("a + 1"), 0, black},
        {"operator", QStringLiteral("a + 1"), 2, black},
        {"an invalid character leaves everything black", QStringLiteral("12 # 'x'"), 0, black},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Editor e;
        e.field->setString(c.text);
        EXPECT_EQ(foregroundAt(*e.field, c.position), c.color);
        // The document keeps no formats of its own.
        EXPECT_FALSE(e.field->document()->begin().charFormat().hasProperty(QTextFormat::ForegroundBrush));
    }
}

TEST(ExpressionEditor, TheFieldFollowsTheProvidersTextOnUndoAndRename)
{
    Editor e;
    // The variable has to exist before its name is typed. Otherwise " + a" would not compile and
    // the provider would keep "1 + 2".
    e.owner.addNumber(QStringLiteral("a"), 2);
    e.typeAtEnd(QStringLiteral(" + a"));
    EXPECT_FALSE(e.controller.hasError());
    EXPECT_EQ(e.provider->expression(), QStringLiteral("1 + 2 + a"));

    // Undo is called on the owner, not on the text view, so the field can only change by following
    // the provider's expression.
    e.owner.undo.undo();
    EXPECT_EQ(e.field->string(), QStringLiteral("1 + 2"));
    e.owner.undo.redo();
    EXPECT_EQ(e.field->string(), QStringLiteral("1 + 2 + a"));

    e.provider->renameVariable(QStringLiteral("a"), QStringLiteral("side"));
    EXPECT_EQ(e.field->string(), QStringLiteral("1 + 2 + side"));
    // Colouring runs again on the replaced text.
    EXPECT_EQ(foregroundAt(*e.field, 0), QColor(28, 0, 207));

    // Another provider shows at once; a detached editor keeps the text.
    KXError error;
    auto other = DLValueProviderExpression::providerWithExpression(QStringLiteral("PI"), &e.owner, &error);
    e.controller.setValueProviderExpression(other);
    EXPECT_EQ(e.field->string(), QStringLiteral("PI"));
    e.controller.setValueProviderExpression(nullptr);
    // This is the first provider, which the controller gave up when other took its place. Its new
    // text must not reach the field, which still shows what other had.
    e.provider->setExpression(QStringLiteral("7"), platform::ValueDictionary(), &error);
    EXPECT_EQ(e.field->string(), QStringLiteral("PI"));
}

TEST(ExpressionEditor, TabAndBackTabMoveTheFocusInsteadOfTyping)
{
    Editor e;
    e.window.show();
    e.window.activateWindow();
    // A widget reports focus only while its window is the active one, so the window is activated
    // before the field asks for focus.
    QApplication::setActiveWindow(&e.window);
    e.field->setFocus();
    ASSERT_TRUE(e.field->hasFocus()) << "no focus on this platform";
    // The event carries a tab character as its text, so a field that treated the key as input
    // would insert it and the text check would fail.
    QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier, QStringLiteral("\t"));
    QApplication::sendEvent(e.field, &tab);
    EXPECT_EQ(e.field->string(), QStringLiteral("1 + 2"));
    EXPECT_TRUE(e.next->hasFocus());

    e.field->setFocus();
    // Qt reports Shift+Tab as a key of its own. Only the loss of focus is checked here, not which
    // widget receives it.
    QKeyEvent backTab(QEvent::KeyPress, Qt::Key_Backtab, Qt::ShiftModifier);
    QApplication::sendEvent(e.field, &backTab);
    EXPECT_EQ(e.field->string(), QStringLiteral("1 + 2"));
    EXPECT_FALSE(e.field->hasFocus());
}

TEST(ExpressionEditor, TheFontIsAnExactMatchOrTheUsersFixedPitchFont)
{
    const platform::Font font = DLExpressionTextView::findBestFont();
    EXPECT_EQ(font.pointSize(), 11);
    // Where one of the two named fonts is installed, only the size is checked; the fallback can be
    // compared only when both are absent.
    if (!platform::Font::isInstalled(QStringLiteral("SFMono-Regular")) &&
        !platform::Font::isInstalled(QStringLiteral("Menlo-Regular")))
        EXPECT_EQ(font, platform::Font::userFixedPitchFont(11));
}

TEST(ExpressionEditor, TheDocumentationOpensTheAddressOfTheSetting)
{
    auto opener = std::make_shared<platform::UrlOpener>();
    platform::Services replacement;
    replacement.urlOpener = opener;
    platform::ServicesScope scope(replacement);
    platform::UserDefaults& defaults = platform::UserDefaults::standardUserDefaults();
    const QString key = DLExpressionController::documentationAddressKey();
    // The defaults outlive this test, so the former value is kept and put back at the end. A null
    // value means the key was not set, and it is then removed rather than stored as null.
    const platform::Value previous = defaults.objectForKey(key);

    Editor e;
    defaults.setObject(platform::Value(QString()), key);
    e.controller.showExpressionsDocumentation();
    EXPECT_TRUE(opener->openedUrls().empty());

    defaults.setObject(platform::Value(QStringLiteral("https://docs.example.org/expressions")), key);
    e.controller.showExpressionsDocumentation();
    ASSERT_EQ(opener->openedUrls().size(), 1u);
    EXPECT_EQ(opener->openedUrls().front(), QUrl(QStringLiteral("https://docs.example.org/expressions")));

    if (previous.isNull())
        defaults.removeObjectForKey(key);
    else
        defaults.setObject(previous, key);
}

} // namespace
