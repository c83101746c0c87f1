// Keys pressed in a popover (a top-level tool window of its own): the
// command keys none of its widgets claims run the shortcuts of the menus of
// the window it was shown from, once; a text field being edited keeps its
// own undo keys, a number field its copy, and plain keys stay the popover's.
// Delivered through Qt's own key path (QTest), shortcut map included.

#include "ui/WindowControllerTestSupport.h"
#include "app/DLAppDelegate.h"
#include "canvas/DLCanvasView.h"
#include "model/document/DLCanvas.h"
#include "model/document/DLDocument.h"
#include "model/document/DLUndoManager.h"
#include "platform/Menu.h"
#include "platform/Services.h"
#include "platform/UserDefaults.h"
#include "platform/ui/FilePanels.h"
#include "platform/ui/MenuAdapter.h"
#include "platform/ui/Popover.h"
#include "platform/ui/Sheets.h"
#include "platform/ui/TextField.h"
#include "platform/ui/UiServices.h"
#include "ui/DLDocumentController.h"
#include "ui/DLDocumentWindow.h"
#include "ui/inspector/DLNumberView.h"

#include <QApplication>
#include <QClipboard>
#include <QMenuBar>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

using platform::ui::Popover;

// A window with a menu-bar menu whose Undo (Command-Z), Redo
// (Command-Shift-Z), Cut (Command-X), Copy (Command-C) and Paste (Command-V)
// count their runs (Cut and Paste stand for acting on the window's
// selection); Undo is enabled as `undoable` says when the menu is brought up
// to date. Its popover holds a text field, a line edit, a read-only line
// edit, a number field and a button.
class PopoverShortcutTest : public ::testing::Test {
protected:
    // Copies `undoable` into the Undo item at each menu update, so a test changes the flag and the
    // menu learns of it only when it is next brought up to date.
    struct Validator : platform::MenuDelegate {
        PopoverShortcutTest* test = nullptr;
        void menuNeedsUpdate(platform::Menu& menu) override
        {
            ++test->validations;
            // Finds the item by its title, which has to stay the same as the one given in `SetUp`.
            menu.itemWithTitle(QStringLiteral("Undo"))->setEnabled(test->undoable);
        }
    };
    // The window and its menu come first, then the popover shown from `anchor`, which ties the
    // popover to that window.
    void SetUp() override
    {
        window = std::make_unique<QWidget>();
        window->setGeometry(200, 150, 400, 300);
        auto* layout = new QVBoxLayout(window.get());
        anchor = new QPushButton(QStringLiteral("anchor"), window.get());
        layout->addWidget(anchor);
        menu = std::make_shared<platform::Menu>(QStringLiteral("Edit"));
        auto undo = menu->addItem(QStringLiteral("Undo"));
        // No modifier mask is set here, so the item keeps the default, Command, which the tests
        // press as Qt's ControlModifier.
        undo->setKeyEquivalent(QStringLiteral("z"));
        undo->setAction([this](platform::MenuItem&) { ++undoRuns; });
        auto redo = menu->addItem(QStringLiteral("Redo"));
        redo->setKeyEquivalent(QStringLiteral("z"));
        // Redo shares the letter z with Undo, and only the added Shift tells the two apart.
        redo->setKeyEquivalentModifierMask(platform::ModifierFlag::Command | platform::ModifierFlag::Shift);
        redo->setAction([this](platform::MenuItem&) { ++redoRuns; });
        auto cut = menu->addItem(QStringLiteral("Cut"));
        cut->setKeyEquivalent(QStringLiteral("x"));
        cut->setAction([this](platform::MenuItem&) { ++cutRuns; });
        auto paste = menu->addItem(QStringLiteral("Paste"));
        paste->setKeyEquivalent(QStringLiteral("v"));
        paste->setAction([this](platform::MenuItem&) { ++pasteRuns; });
        auto copy = menu->addItem(QStringLiteral("Copy"));
        copy->setKeyEquivalent(QStringLiteral("c"));
        copy->setAction([this](platform::MenuItem&) { ++copyRuns; });
        // Set before the delegate is attached, because an update goes through this pointer.
        validator.test = this;
        menu->setDelegate(&validator);
        // A child of the window, as the menu bar is, so both are deleted with it.
        auto* bar = new platform::ui::ModelMenu(menu, window.get());
        bar->setShortcutsEnabled(true);
        bar->rebuild();
        auto* menuBar = new QMenuBar(window.get());
        menuBar->addMenu(bar);
        layout->setMenuBar(menuBar);
        window->show();

        // Has no parent yet. The widgets added to its layout become its children and are deleted
        // with it.
        content = new QWidget;
        auto* column = new QVBoxLayout(content);
        field = new platform::ui::TextField;
        line = new QLineEdit;
        readOnlyLine = new QLineEdit(QStringLiteral("fixed"));
        readOnlyLine->setReadOnly(true);
        number = new DLNumberView(platform::Rect(0, 0, 60, 20));
        number->setFixedSize(60, 20);
        button = new QPushButton(QStringLiteral("button"));
        column->addWidget(field);
        column->addWidget(line);
        column->addWidget(readOnlyLine);
        column->addWidget(number);
        column->addWidget(button);
        popover = std::make_unique<Popover>();
        popover->setContentView(content);
        popover->setContentSize(QSizeF(160, 120));
        popover->showRelativeToRect(platform::Rect(0, 0, anchor->width(), anchor->height()), anchor,
                                    platform::ui::RectEdge::MaxY);
        // Keyboard focus is reported for the active window only. Without this, `setFocus` on a
        // popover widget would leave `QApplication::focusWidget()` pointing elsewhere and the
        // tests' focus checks would fail.
        QApplication::setActiveWindow(popover->window());
    }
    // Goes from the popover back to the window it was shown from. The content is deleted by hand
    // after the popover has gone, so the popover must not delete it itself.
    void TearDown() override
    {
        popover.reset();
        delete content;
        window.reset();
    }

    std::unique_ptr<QWidget> window;
    QPushButton* anchor = nullptr;
    std::shared_ptr<platform::Menu> menu;
    Validator validator;
    std::unique_ptr<Popover> popover;
    QWidget* content = nullptr;
    // This and the next four pointers are borrowed from `content`, except that `anchor` above
    // belongs to the window; they are not valid after `TearDown`.
    platform::ui::TextField* field = nullptr;
    QLineEdit* line = nullptr;
    QLineEdit* readOnlyLine = nullptr;
    DLNumberView* number = nullptr;
    QPushButton* button = nullptr;
    bool undoable = true;
    int undoRuns = 0;
    int redoRuns = 0;
    int cutRuns = 0;
    int pasteRuns = 0;
    int copyRuns = 0;
    int validations = 0;
};

// Each case presses Z on one focused widget and compares two outcomes: how often the window's Undo
// ran and what text is left. A key must have one effect, not both.
TEST_F(PopoverShortcutTest, UnclaimedCommandKeysRunTheWindowsShortcutOnce)
{
    enum Target { Button, Field, Line };
    // An empty `typedFirst` means nothing is typed beforehand. `text` is compared only when the
    // target is a QLineEdit, so it has no meaning for the button.
    struct Case {
        const char* name;
        Target target;
        bool undoable;
        const char* typedFirst;
        Qt::KeyboardModifiers modifiers;
        int undoRuns;
        const char* text;
    };
    const Case cases[] = {
        {"a button of the popover", Button, true, "", Qt::ControlModifier, 1, ""},
        {"disabled when brought up to date", Button, false, "", Qt::ControlModifier, 0, ""},
        {"a text field not being edited", Field, true, "", Qt::ControlModifier, 1, ""},
        {"a text field being edited undoes its typing", Field, true, "ab", Qt::ControlModifier, 0, ""},
        {"a plain key is typed", Field, true, "", Qt::NoModifier, 0, "z"},
        {"a line edit with nothing to undo", Line, true, "", Qt::ControlModifier, 1, ""},
        {"a line edit undoes its own typing", Line, true, "ab", Qt::ControlModifier, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // On a line edit `setText` also clears the undo history, so typing left from an earlier
        // case cannot claim the key in a later one.
        field->setText(QString());
        line->setText(QString());
        undoRuns = 0;
        // The menu last saw the value of the case before. The disabled case therefore passes only
        // if the key press brings the menu up to date before Undo is run.
        undoable = c.undoable;
        QWidget* focus = c.target == Button ? static_cast<QWidget*>(button)
                         : c.target == Field ? static_cast<QWidget*>(field)
                                             : static_cast<QWidget*>(line);
        focus->setFocus();
        // Stops here if the focus went elsewhere, since the counts below would then say nothing
        // about the target.
        ASSERT_EQ(QApplication::focusWidget(), focus);
        if (*c.typedFirst)
            QTest::keyClicks(focus, QString::fromLatin1(c.typedFirst));
        // With "ab" typed first, Control-Z takes both letters away in one step: the text is empty
        // and `undoRuns` stays 0. With nothing typed, the line edit has no use for the key and
        // `undoRuns` becomes 1.
        QTest::keyClick(focus, Qt::Key_Z, c.modifiers);
        EXPECT_EQ(undoRuns, c.undoRuns);
        if (auto* edit = qobject_cast<QLineEdit*>(focus))
            EXPECT_EQ(edit->text(), QString::fromLatin1(c.text));
        EXPECT_TRUE(popover->isShown());
    }
    // In the window itself its own shortcut runs, once.
    QApplication::setActiveWindow(window.get());
    // The popover is still open while its window's shortcut is tried. A count of 2 would mean that
    // the key was handled by the shortcut and handed on as well.
    anchor->setFocus();
    undoRuns = 0;
    undoable = true;
    QTest::keyClick(anchor, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(undoRuns, 1);
}

// The line edit may claim the redo key only while it has something to redo; otherwise the key
// belongs to the window's menu.
TEST_F(PopoverShortcutTest, ALineEditHandsOnRedoOnlyWithNothingToRedo)
{
    struct Case {
        const char* name;
        bool undoFirst;
        int redoRuns;
    };
    const Case cases[] = {
        {"a line edit with nothing to redo", false, 1},
        {"a line edit redoes its own undone typing", true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears the redo history too, so each case starts with nothing to redo.
        line->setText(QString());
        line->setFocus();
        ASSERT_EQ(QApplication::focusWidget(), line);
        if (c.undoFirst) {
            QTest::keyClicks(line, QStringLiteral("ab"));
            // Called directly rather than by key, so that the redo key is the only one under test.
            // One undo removes the whole "ab", and the redo then brings it back with `redoRuns`
            // still 0.
            line->undo();
            ASSERT_TRUE(line->isRedoAvailable());
        }
        redoRuns = 0;
        QTest::keyClick(line, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
        EXPECT_EQ(redoRuns, c.redoRuns);
        EXPECT_EQ(line->text(), QString::fromLatin1(c.undoFirst ? "ab" : ""));
    }
}

TEST_F(PopoverShortcutTest, ThePopoversOwnShortcutComesFirst)
{
    struct Case {
        const char* name;
        QList<QKeySequence> shortcuts;
    };
    // In the second case Control-Z is not the action's primary shortcut, so looking at
    // `QAction::shortcut()` alone would miss it and run the window's undo.
    const Case cases[] = {
        {"its only shortcut", {QKeySequence(Qt::CTRL | Qt::Key_Z)}},
        {"one of its shortcuts", {QKeySequence(Qt::CTRL | Qt::Key_Y), QKeySequence(Qt::CTRL | Qt::Key_Z)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* own = new QAction(content);
        own->setShortcuts(c.shortcuts);
        int ownRuns = 0;
        QObject::connect(own, &QAction::triggered, [&ownRuns] { ++ownRuns; });
        // Adding the action to a widget is what puts its shortcut in force. By default it holds
        // for the whole window of that widget, so it works with the button focused.
        content->addAction(own);
        button->setFocus();
        ASSERT_EQ(QApplication::focusWidget(), button);
        undoRuns = 0;
        QTest::keyClick(button, Qt::Key_Z, Qt::ControlModifier);
        EXPECT_EQ(undoRuns, 0) << "the window's undo";
        EXPECT_EQ(ownRuns, 1);
        // Two actions claiming Control-Z would make the key ambiguous and trigger neither, so this
        // one goes before the next case. It also must not outlive `ownRuns`, which its handler
        // refers to.
        delete own;
    }
}

// The three keys show three routes: copy is taken by the field, undo passes on to the window, and
// Escape closes the popover. Escape comes last because the other two need the popover open.
TEST_F(PopoverShortcutTest, ANumberFieldKeepsItsCopyAndEscapeStillCloses)
{
    number->typing().setValue(42);
    number->setFocus();
    ASSERT_EQ(QApplication::focusWidget(), number);
    // Emptied first, so that the 42 found afterwards can only come from this key press.
    QApplication::clipboard()->clear();
    QTest::keyClick(number, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(copyRuns, 0) << "the field's own copy, not the window's";
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("42"));
    QTest::keyClick(number, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(undoRuns, 1) << "a key the field does not take goes to the window";
    QTest::keyClick(number, Qt::Key_Escape);
    EXPECT_FALSE(popover->isShown());
}

// Cut and paste stop at a field even when it cannot carry them out, as a read-only one cannot.
// Passed on, they would act on the window's selection while the user is working in the field.
TEST_F(PopoverShortcutTest, EditKeysTypedIntoAFieldNeverActOnTheWindowsSelection)
{
    enum Target { Number, Line, ReadOnlyLine, Button };
    struct Case {
        const char* name;
        Target target;
        Qt::Key key;
        int cutRuns;
        int pasteRuns;
        int undoRuns;
    };
    // The last two rows mark the limits of the rule: Z in the read-only line gives `undoRuns` 1,
    // and X on the button, which is no field, gives `cutRuns` 1.
    const Case cases[] = {
        {"cut in a number field", Number, Qt::Key_X, 0, 0, 0},
        {"paste in a number field", Number, Qt::Key_V, 0, 0, 0},
        {"cut in a line edit", Line, Qt::Key_X, 0, 0, 0},
        {"paste in a line edit", Line, Qt::Key_V, 0, 0, 0},
        {"cut in a read-only line edit", ReadOnlyLine, Qt::Key_X, 0, 0, 0},
        {"paste in a read-only line edit", ReadOnlyLine, Qt::Key_V, 0, 0, 0},
        {"undo in a read-only line edit still goes on", ReadOnlyLine, Qt::Key_Z, 0, 0, 1},
        {"cut with a button focused goes on", Button, Qt::Key_X, 1, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Cleared for each case, because the counters belong to the fixture and would otherwise
        // add up over the table.
        cutRuns = pasteRuns = undoRuns = 0;
        QWidget* focus = c.target == Number         ? static_cast<QWidget*>(number)
                         : c.target == Line         ? static_cast<QWidget*>(line)
                         : c.target == ReadOnlyLine ? static_cast<QWidget*>(readOnlyLine)
                                                    : static_cast<QWidget*>(button);
        focus->setFocus();
        ASSERT_EQ(QApplication::focusWidget(), focus);
        QTest::keyClick(focus, c.key, Qt::ControlModifier);
        EXPECT_EQ(cutRuns, c.cutRuns);
        EXPECT_EQ(pasteRuns, c.pasteRuns);
        EXPECT_EQ(undoRuns, c.undoRuns);
        EXPECT_TRUE(popover->isShown());
    }
}

// The document window's Undo from an editor popover shown from its inspector.
class PopoverDocumentUndoTest : public WindowControllerTest {
protected:

};

// The name goes from the original to First to Second, then two undos lead back to the original and
// one redo returns to First. A key that ran the shortcut twice would skip First at the first undo.
TEST_F(PopoverDocumentUndoTest, UndoAndRedoActOnTheDocumentOneStepAtATime)
{
    auto document = controller->openUntitledDocument();
    DLDocumentWindow* window = controller->windowForDocument(*document);
    window->show();
    // Read before the renames, as the name the second undo has to bring back.
    const QString original = document->allCanvases().front()->name();
    for (const char* name : {"First", "Second"}) {
        document->allCanvases().front()->setName(QString::fromLatin1(name));
        // Closes the group after each rename. Without it both could fall into one undo step, and
        // the first undo would go straight back to the original name.
        document->undoManager().endAutomaticGrouping();
    }
    auto* content = new QPushButton(QStringLiteral("editor"));
    Popover popover;
    popover.setContentView(content);
    popover.setContentSize(QSizeF(160, 80));
    // Shown from the canvas view, so the window whose menus receive the keys is the document's.
    popover.showRelativeToRect(platform::Rect(0, 0, 20, 20), window->canvasView(), platform::ui::RectEdge::MaxY);
    QApplication::setActiveWindow(popover.window());
    content->setFocus();
    ASSERT_EQ(QApplication::focusWidget(), content);
    QTest::keyClick(content, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(document->allCanvases().front()->name(), QStringLiteral("First")) << "one step undone";
    QTest::keyClick(content, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(document->allCanvases().front()->name(), original);
    QTest::keyClick(content, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(document->allCanvases().front()->name(), QStringLiteral("First")) << "redone";
    popover.close();
    // The popover is a local and outlives the content deleted on the next line, so it has to let
    // go of it first.
    popover.setContentView(nullptr);
    delete content;
}

} // namespace
