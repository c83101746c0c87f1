// The variable editor popover offscreen: default names following a kind
// change, the kinds a used variable is offered, the header's layout per
// kind, the popover staying open over an expression error; its touch-bar
// strip (the bar per kind, the number steps) and the number animation
// (clamping, rounding, one undo step) on a manual clock.

#include "app/AppTestSupport.h"
#include "artwork/DLLooksmith.h"
#include "model/document/DLDocument.h"
#include "model/library/DLLibrary.h"
#include "model/library/DLVariable.h"
#include "platform/Menu.h"
#include "platform/Services.h"
#include "platform/UndoManager.h"
#include "platform/ui/Application.h"
#include "platform/ui/PopUpButton.h"
#include "platform/ui/TextField.h"
#include "platform/ui/Popover.h"
#include "platform/ui/TouchBar.h"
#include "platform/ui/View.h"
#include "foundation/NRVNotificationCenter.h"
#include "ui/expressions/DLErrorController.h"
#include "ui/expressions/DLExpressionController.h"
#include "ui/expressions/DLExpressionTextView.h"
#include "ui/inspector/DLAnimation.h"
#include "ui/inspector/DLVariableViewController.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

using platform::Rect;

namespace {

// Gives the tests a fresh document, its library and an editor on it, with a manual clock in place
// of the real one so that animations run without sleeping. Tests whose rows need unused names
// replace document, library and editor together, since the editor works on the document it was
// given.
class VariableEditorTest : public DocumentTest {
protected:
    void SetUp() override
    {
        DocumentTest::SetUp();
        clock = std::make_shared<platform::ManualClock>();
        platform::Services services;
        // The clock is shared: the services hand it out, and the frame-wait hook below moves it.
        // The scope is kept as a member so that the clock stays installed until TearDown().
        services.clock = clock;
        scope = std::make_unique<platform::ServicesScope>(services);
        // Each wait between animation steps moves the clock on.
        DLAnimation::setFrameWait([this](double seconds) {
            // The count tells a test whether a change was animated at all, and over how many
            // steps.
            ++frameWaits;
            // Moving on by exactly the time asked for lets an animation see its time pass at once.
            // Without this the clock would stand still.
            clock->advance(seconds);
        });
        document = newDocument();
        library = document->library();
        editor = std::make_unique<DLVariableViewController>();
        editor->setDocument(document);
    }
    void TearDown() override
    {
        // The editor goes while its document and the manual clock are still there. The hook is
        // cleared next because it captures this fixture and is set through a static function, so
        // it would otherwise outlast the object it points to.
        editor.reset();
        DLAnimation::setFrameWait({});
        scope.reset();
        DocumentTest::TearDown();
    }
    // Adds a variable and wipes the undo history, so that what a test later undoes is its own
    // change and not the adding of the variable.
    std::shared_ptr<DLVariable> variable(const QString& name, int kind)
    {
        auto made = library->addVariableWithName(name, kind);
        settle();
        return made;
    }
    // Closes the open automatic group before the recorded actions are dropped, so a change made
    // after this begins a step of its own. Tests call it again after setting a start value, which
    // would otherwise count as something to undo.
    void settle()
    {
        document->undoManager().endAutomaticGrouping();
        document->undoManager().removeAllActions();
    }
    // Opens the editor on the variable, its view loaded.
    void edit(const std::shared_ptr<DLVariable>& edited)
    {
        editor->setVariable(edited);
        // Asking for the view is what loads it. A failed ASSERT returns from this helper alone,
        // not from the test that called it.
        ASSERT_TRUE(editor->view());
    }
    // The kind menu as the user sees it: titles, "|" for a separator.
    QString visibleKinds() const
    {
        QStringList shown;
        // Hidden separators are skipped like hidden titles, so the result also shows that no stray
        // "|" is left between removed groups, as in "Text | Expression".
        for (const auto& item : editor->kindPopUpButton()->menu()->items())
            if (!item->isHidden())
                shown << (item->isSeparatorItem() ? QStringLiteral("|") : item->title());
        return shown.join(u' ');
    }
    // The keyboard focus leaves the popover (a click elsewhere).
    void moveFocusOut()
    {
        // The focus goes to the window around the editor's view, and pending events are run so
        // that whatever the change queued has happened before the caller's next check.
        QWidget* window = editor->view()->window();
        window->setFocusPolicy(Qt::StrongFocus);
        window->setFocus(Qt::MouseFocusReason);
        QApplication::processEvents();
    }
    // The bar now nested in the strip's group. The pointer is borrowed and serves for comparing
    // identity or reading items right away.
    platform::ui::TouchBar* shownBar() const { return editor->touchBarContent()->groupTouchBar().get(); }

    std::shared_ptr<platform::ManualClock> clock;
    std::unique_ptr<platform::ServicesScope> scope;
    // Grows over the whole test, so tests with several passes set it back to 0 just before the
    // action they measure.
    int frameWaits = 0;
    std::shared_ptr<DLDocument> document;
    std::shared_ptr<DLLibrary> library;
    std::unique_ptr<DLVariableViewController> editor;
};

TEST_F(VariableEditorTest, AKindChangeRenamesOnlyANameThatIsTheOldKindsDefault)
{
    struct Case {
        const char* name;
        int from;
        int to;
        const char* taken;  // another variable's name, or null
        const char* expected;
    };
    // A default name is the kind's word, alone or with a number: "number3" and "number 2" both
    // count for Number and become "angle" and "text". "width" is the user's own and stays. Where
    // "angle" is already taken, the new default gets a number, giving "angle2".
    const Case cases[] = {
        {"number3", DLVariable::KindNumber, DLVariable::KindAngle, nullptr, "angle"},
        {"number 2", DLVariable::KindNumber, DLVariable::KindText, nullptr, "text"},
        {"number3", DLVariable::KindNumber, DLVariable::KindAngle, "angle", "angle2"},
        {"width", DLVariable::KindNumber, DLVariable::KindAngle, nullptr, "width"},
        // The new kind's default is no reason to rename.
        {"angle", DLVariable::KindNumber, DLVariable::KindPercent, nullptr, "angle"},
        {"expression", DLVariable::KindExpression, DLVariable::KindNumber, nullptr, "number"},
        {"func2", DLVariable::KindFunction, DLVariable::KindExpression, nullptr, "expression"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 %2 -> %3").arg(QString::fromLatin1(c.name)).arg(c.from).arg(c.to).toStdString());
        // Each row starts from an empty library. An "angle" left by an earlier row would otherwise
        // push a later one to a numbered name.
        document = newDocument();
        library = document->library();
        editor = std::make_unique<DLVariableViewController>();
        editor->setDocument(document);
        // The competing name has to exist before the kind changes, because that is when the new
        // default is chosen.
        if (c.taken)
            variable(QString::fromLatin1(c.taken), DLVariable::KindNumber);
        auto edited = variable(QString::fromLatin1(c.name), c.from);
        // Guards the row itself: had the library altered the name on adding, the rename would be
        // tested on another name than the table says.
        ASSERT_EQ(edited->name(), QString::fromLatin1(c.name));
        edit(edited);
        // The kind is set on the variable, not through the editor's menu. The editor, opened on it
        // beforehand, has to notice the change, and the checks below read its kind, value view and
        // selected menu item.
        edited->setKind(c.to);
        EXPECT_EQ(edited->name(), QString::fromLatin1(c.expected));
        EXPECT_EQ(editor->kind(), c.to);
        EXPECT_EQ(editor->valueView(), editor->valueViewForKind(c.to));
        EXPECT_EQ(editor->kindPopUpButton()->selectedTag(), c.to);
    }
}

TEST_F(VariableEditorTest, KindAndRenameAreOneUndoStepAndUndoLeavesTheNameAlone)
{
    auto edited = variable(QStringLiteral("number3"), DLVariable::KindNumber);
    edit(edited);
    edited->setKind(DLVariable::KindAngle);
    // Closes the group holding both the kind change and the rename that followed it, so that one
    // undo() takes back the two together.
    document->undoManager().endAutomaticGrouping();
    ASSERT_EQ(edited->name(), QStringLiteral("angle"));
    document->undoManager().undo();
    EXPECT_EQ(edited->kind(), DLVariable::KindNumber);
    // Undo turns Angle back into Number while the variable is called "angle", the default of the
    // kind being left. A rename triggered by that change would give "number"; the old "number3"
    // must come back instead.
    EXPECT_EQ(edited->name(), QStringLiteral("number3"));
    EXPECT_EQ(editor->kind(), DLVariable::KindNumber);
    // An empty history shows that the kind and the name were one step, and that nothing from the
    // setup was left below it.
    EXPECT_FALSE(document->undoManager().canUndo());
    document->undoManager().redo();
    EXPECT_EQ(edited->kind(), DLVariable::KindAngle);
    EXPECT_EQ(edited->name(), QStringLiteral("angle"));
}

TEST_F(VariableEditorTest, AVariableInUseIsOfferedOnlyKindsOfItsValueType)
{
    struct Case {
        int kind;
        bool used;
        const char* offered;
    };
    // In use, a kind keeps the kinds of its own value type plus Expression: Number may become
    // Percent, Fraction or Angle, while Point loses even Size and Rectangle. A used Function keeps
    // just itself, since its users call it with arguments.
    const Case cases[] = {
        {DLVariable::KindNumber, false,
         "Number Percent Fraction Angle | Text | Condition | Point Size Rectangle | Expression Function"},
        {DLVariable::KindNumber, true, "Number Percent Fraction Angle | Expression"},
        {DLVariable::KindAngle, true, "Number Percent Fraction Angle | Expression"},
        {DLVariable::KindText, true, "Text | Expression"},
        {DLVariable::KindPoint, true, "Point | Expression"},
        {DLVariable::KindFunction, true, "Function"},
        {DLVariable::KindFunction, false,
         "Number Percent Fraction Angle | Text | Condition | Point Size Rectangle | Expression Function"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "kind " << c.kind << (c.used ? " used" : " unused"));
        document = newDocument();
        library = document->library();
        editor = std::make_unique<DLVariableViewController>();
        editor->setDocument(document);
        auto edited = variable(QStringLiteral("v"), c.kind);
        // Being used means that an expression refers to the variable, so a second variable is made
        // for the purpose. A function has to be called, as in "v(1, 2)"; the other kinds are named
        // plainly.
        if (c.used) {
            // Another variable's expression names it.
            const QString use = c.kind == DLVariable::KindFunction ? QStringLiteral("v(1, 2)") : QStringLiteral("v");
            auto user = variable(QStringLiteral("user"), DLVariable::KindExpression);
            KXError error;
            // The provider is built for the user variable from the expression text, then installed
            // along with the kind, which replaces the content the variable was created with.
            user->setKind(DLVariable::KindExpression,
                          DLValueProviderExpression::providerWithExpression(use, user.get(), &error));
            settle();
            // The shorter lists hold only for a used variable, so the row stops here if the
            // reference was not registered.
            ASSERT_TRUE(edited->isBeingUsed());
        }
        edit(edited);
        // Before the pop-up opens.
        editor->updateKindOptions();
        EXPECT_EQ(visibleKinds(), QString::fromLatin1(c.offered));
    }
}

// The popover is at least 230 wide, and wider where the pop-ups' titles
// need it: each pop-up is as wide as its widest title asks, the two side by
// side without overlapping, inside the header.
TEST_F(VariableEditorTest, TheHeaderFollowsTheKindAndThePopoverIsAtLeast230WideAndFitsThePopUps)
{
    auto edited = variable(QStringLiteral("size"), DLVariable::KindNumber);
    platform::ui::Popover popover;
    // The popover is never shown in this test. The editor gets it before the view loads, and its
    // content size is then read after each kind change.
    editor->setPopover(&popover);
    edit(edited);
    struct Case {
        int kind;
        bool usageShown;
        double fieldInset;  // the header's width minus the name field's
    };
    // With the usage pop-up shown the name field gives up 120 of the width, without it 76, so
    // Expression and Function leave 44 more for the name.
    const Case cases[] = {
        {DLVariable::KindNumber, true, 120},   {DLVariable::KindCondition, true, 120},
        {DLVariable::KindRectangle, true, 120}, {DLVariable::KindExpression, false, 76},
        {DLVariable::KindFunction, false, 76},  {DLVariable::KindText, true, 120},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "kind " << c.kind);
        edited->setKind(c.kind);
        platform::ui::View* value = editor->valueView();
        ASSERT_EQ(value, editor->valueViewForKind(c.kind));
        const double W = value->frame().size.width;
        const double H = value->frame().size.height;
        const QWidget* kinds = editor->kindPopUpButton();
        const QWidget* usage = editor->usagePopUpButton();
        const double width = popover.contentSize().width();
        // The total height is the value view's plus 70, though the header is 74 high. With a value
        // view 100 high the popover is 170 and the header runs from 96 to 170, sharing 4 with the
        // view.
        EXPECT_EQ(popover.contentSize().height(), H + 70);
        EXPECT_GE(width, std::max(W, 230.0));
        EXPECT_GE(kinds->width(), kinds->sizeHint().width());
        // A QRect's right() is the last column inside it, x + width - 1, so 1 is added to get the
        // edge that may touch the popover's width.
        EXPECT_LE(kinds->geometry().right() + 1, width);
        if (c.usageShown) {
            EXPECT_GE(usage->width(), usage->sizeHint().width());
            // The usage pop-up must start past the last column of the kind pop-up, which is what
            // keeps the two from overlapping.
            EXPECT_GT(usage->x(), kinds->geometry().right());
            EXPECT_LE(usage->geometry().right() + 1, width);
        }
        EXPECT_EQ(editor->commonHeaderView()->frame(), Rect(0, H + 70 - 74, width, 74));
        EXPECT_EQ(value->frame().origin, platform::Point(0, 0));
        // isVisibleTo() asks whether the widget would show if the editor's view did, so it answers
        // properly though no window is open.
        EXPECT_EQ(editor->usagePopUpButton()->isVisibleTo(editor->view()), c.usageShown);
        EXPECT_EQ(editor->usageLabel()->isVisibleTo(editor->view()), c.usageShown);
        EXPECT_EQ(editor->isConstant(), c.usageShown);
        EXPECT_EQ(width - editor->nameTextField()->width(), c.fieldInset);
        // The width minus the inset is the name field's own width, so the label starts 32 past
        // that figure. At a width of 230 and an inset of 120 the field is 110 wide and the label's
        // x is 142.
        EXPECT_EQ(editor->nameErrorLabel()->x(), width - c.fieldInset + 32);
    }
    // A check box needs less than the header.
    edited->setKind(DLVariable::KindCondition);
    // Confirms that this kind really exercises the minimum: its view is narrower than 230, yet the
    // popover is not.
    EXPECT_LT(editor->valueView()->frame().size.width, 230);
    EXPECT_GE(popover.contentSize().width(), 230);
}

TEST_F(VariableEditorTest, AnExpressionErrorKeepsThePopoverUntilEscape)
{
    auto edited = variable(QStringLiteral("expression"), DLVariable::KindExpression);
    QWidget anchor;
    anchor.resize(100, 100);
    anchor.show();
    platform::ui::Popover popover;
    editor->setPopover(&popover);
    edit(edited);
    int stopped = 0;
    // Counts the notices that editing ended. The refused attempts to close must not add to it.
    editor->setEditingWasStoppedHandler([&] { ++stopped; });
    popover.setContentView(editor->view());
    popover.showRelativeToRect(Rect(0, 0, 10, 10), &anchor, platform::ui::RectEdge::MaxX);
    ASSERT_TRUE(popover.isShown());
    // First the plain case: with no error, losing the focus leaves the popover free to close.
    // popoverShouldClose() only asks, so the popover is still open for the next part.
    moveFocusOut();
    EXPECT_TRUE(editor->popoverShouldClose(popover));

    DLExpressionTextView* field = editor->expressionController()->expressionTextView();
    ASSERT_TRUE(field);
    field->moveCursor(QTextCursor::End);
    // Adds an operator with nothing after it to whatever the field holds, which makes the
    // expression incomplete.
    field->insertPlainText(QStringLiteral(" +"));
    ASSERT_TRUE(editor->hasError());
    // The error is put on display by hand at a fixed place in the text view, as the refusal tested
    // next depends on it being shown.
    editor->errorController()->showError(*editor->expressionController()->error(), Rect(0, 0, 10, 10), field, 0);
    moveFocusOut();
    // A click elsewhere is refused while the error shows.
    EXPECT_FALSE(editor->popoverShouldClose(popover));
    // An actual attempt to close gets the same refusal as the question above, and the popover has
    // to remain on screen.
    EXPECT_FALSE(popover.performClose());
    EXPECT_TRUE(popover.isShown());

    // Escape reaches the editor as a global notification, so no key event is needed. It has to
    // close the popover and the error together, in spite of the error that blocked the other ways.
    NRVNotificationCenter::postGlobalNotificationName(QStringLiteral("DLEscapeObservingContext"));
    EXPECT_FALSE(popover.isShown());
    EXPECT_FALSE(editor->errorController()->isShown());
    EXPECT_EQ(stopped, 1);
    // The view is the editor's, so it is taken out before the local popover is destroyed at the
    // end of the test.
    popover.setContentView(nullptr);
}

TEST_F(VariableEditorTest, ValueViewsWriteTheVariableThroughTheirKindsHolder)
{
    auto edited = variable(QStringLiteral("corner"), DLVariable::KindPoint);
    edit(edited);
    // The object between the point's fields and the variable. It is reached through the "y"
    // field's value binding, whose observed object it is.
    platform::Object* splitter = nullptr;
    for (auto* field : editor->valueView()->findChildren<platform::ui::TextField*>())
        if (field->objectName() == QLatin1String("y"))
            splitter = platform::infoForBinding(field, QStringLiteral("value"))->observedObject;
    ASSERT_TRUE(splitter);
    // Writing one coordinate must keep the other: x stays at the 10 the new point variable already
    // had, giving (10, 7).
    splitter->setValueForKey(platform::Value(7.0), QStringLiteral("y"));
    EXPECT_EQ(edited->pointValue(), platform::Point(10, 7));
    // Leaving the kind disconnects the splitter: its writes reach nothing.
    edited->setKind(DLVariable::KindNumber);
    // Uses the same pointer after the kind has changed. A write that still got through would bring
    // a point value to a variable that is now a number.
    splitter->setValueForKey(platform::Value(9.0), QStringLiteral("y"));
    EXPECT_EQ(edited->kind(), DLVariable::KindNumber);
}

TEST_F(VariableEditorTest, ValueFieldsTakeFormulasAsTheInspectorsFieldsDo)
{
    struct Case {
        int kind;
        const char* field;
        const char* typed;
        double number;  // the variable's number, or the point's x
        const char* shown;
    };
    // A percentage is typed and shown in hundredths but stored as a fraction: "10*2" is 20, stored
    // as 0.2 and shown as "20". The text for 1/3 is cut to three decimals, while the variable
    // keeps the unrounded result.
    const Case cases[] = {
        {DLVariable::KindNumber, "content.doubleValue", "40+2", 42, "42"},
        {DLVariable::KindNumber, "content.doubleValue", "1/3", 1.0 / 3, "0.333"},
        {DLVariable::KindPercent, "content.doubleValue", "10*2", 0.2, "20"},
        {DLVariable::KindFraction, "content.doubleValue", "1/4", 0.25, "0.25"},
        {DLVariable::KindAngle, "content.doubleValue", "90/2", 45, "45"},
        {DLVariable::KindPoint, "x", "3*4", 12, "12"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        // The rows share one library, so each takes its name from its index in the table: v0, v1
        // and so on.
        auto edited = variable(QStringLiteral("v%1").arg(int(&c - cases)), c.kind);
        edit(edited);
        platform::ui::TextField* field = nullptr;
        // The object name alone may match a field that is not on display for this kind, so the
        // search also asks for visibility within the value view.
        for (auto* candidate : editor->valueView()->findChildren<platform::ui::TextField*>())
            if (candidate->objectName() == QLatin1String(c.field) && candidate->isVisibleTo(editor->valueView()))
                field = candidate;
        ASSERT_TRUE(field);
        field->setText(QString::fromLatin1(c.typed));
        // Setting a QLineEdit's text from code leaves it unmodified. The flag is set by hand so
        // that the commit treats the text as typed.
        field->setModified(true);
        EXPECT_TRUE(field->commitEditing());
        // The point row compares x, since a point has no single number to read.
        const double number = c.kind == DLVariable::KindPoint ? edited->pointValue().x : edited->doubleValue();
        EXPECT_NEAR(number, c.number, 1e-6);
        EXPECT_EQ(field->text(), QString::fromLatin1(c.shown));
    }
}

TEST_F(VariableEditorTest, TheNameFieldKeepsTheNameAndMarksANameCodeCannotUse)
{
    variable(QStringLiteral("taken"), DLVariable::KindNumber);
    auto edited = variable(QStringLiteral("width"), DLVariable::KindNumber);
    edit(edited);
    struct Case {
        const char* typed;
        const char* stored;
        bool marked;
    };
    // The rows build on one another. The second trims its spaces and stores "depth", and that is
    // the name the three refused entries must leave in place, so reordering the rows changes what
    // they should expect.
    const Case cases[] = {
        {"height", "height", false},
        {"  depth ", "depth", false},
        {"a__b", "depth", true},
        {"", "depth", true},
        {"taken", "depth", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        editor->nameTextField()->setText(QString::fromLatin1(c.typed));
        // setText() does not emit this signal, so the test sends it to stand for pressing Return
        // or leaving the field.
        emit editor->nameTextField()->editingFinished();
        EXPECT_EQ(edited->name(), QString::fromLatin1(c.stored));
        // The field goes back to the stored name after a refusal too: "a__b" is replaced by
        // "depth", and the error label is what remains to tell the user.
        EXPECT_EQ(editor->nameTextField()->text(), QString::fromLatin1(c.stored));
        // isHidden() reports the label's own state, which can be read without the view being on
        // screen.
        EXPECT_EQ(!editor->nameErrorLabel()->isHidden(), c.marked);
        if (c.marked)
            EXPECT_FALSE(editor->nameErrorLabel()->toolTip().isEmpty());
    }
}

// ---- touch bar and animation ---------------------------------------------------------------------

TEST_F(VariableEditorTest, EachKindShowsItsBar)
{
    auto edited = variable(QStringLiteral("v"), DLVariable::KindNumber);
    edit(edited);
    ASSERT_TRUE(editor->touchBar());
    struct Case {
        int kind;
        platform::ui::TouchBar* bar;  // null: an empty bar
    };
    // The bars are compared by identity. Percent and Fraction share one, so going from one to the
    // other must leave the same bar showing, while kinds without a bar get an empty one and not a
    // null pointer.
    const Case cases[] = {
        {DLVariable::KindNumber, editor->numberTouchBar().get()},
        {DLVariable::KindPercent, editor->fractionTouchBar().get()},
        {DLVariable::KindFraction, editor->fractionTouchBar().get()},
        {DLVariable::KindAngle, editor->angleTouchBar().get()},
        {DLVariable::KindCondition, editor->booleanTouchBar().get()},
        {DLVariable::KindText, nullptr},
        {DLVariable::KindPoint, nullptr},
        {DLVariable::KindExpression, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "kind " << c.kind);
        edited->setKind(c.kind);
        ASSERT_TRUE(shownBar());
        if (c.bar)
            EXPECT_EQ(shownBar(), c.bar);
        else
            EXPECT_TRUE(shownBar()->items().empty());
    }
    // The check box follows the condition and sets it.
    edited->setKind(DLVariable::KindCondition);
    edited->setBoolValue(false);
    EXPECT_FALSE(editor->touchBarBooleanButton()->isOn());
    // The press works the other way round: it must turn the variable's false into true, not just
    // redraw the button.
    editor->touchBarBooleanButton()->press();
    EXPECT_TRUE(edited->boolValue());
    // Its two states are the drawn check box, empty and checked.
    auto* check = editor->touchBarBooleanButton();
    EXPECT_TRUE(check->title().isEmpty());
    EXPECT_EQ(check->imageName(), QStringLiteral("imageOfTouchBarCheckboxWithIsPressed(NO)"));
    EXPECT_EQ(check->alternateImageName(), QStringLiteral("imageOfTouchBarCheckboxWithIsPressed(YES)"));
    // The names are looked up as well, since a misspelt one would satisfy the comparisons above
    // and still draw nothing.
    EXPECT_TRUE(DLLooksmith::imageNamed(check->imageName()));
    EXPECT_TRUE(DLLooksmith::imageNamed(check->alternateImageName()));
}

TEST_F(VariableEditorTest, NumberSegmentsStepByOneAtOnceOrByTenAnimated)
{
    struct Case {
        bool increment;
        int segment;
        double expected;
        bool animated;
    };
    // The two controls mirror each other, with the large step on the outside: segment 0 takes away
    // 10 in the decrement control but adds 1 in the increment control. From 100 that gives 90, 99,
    // 101 and 110.
    const Case cases[] = {
        {false, 0, 90, true},
        {false, 1, 99, false},
        {true, 0, 101, false},
        {true, 1, 110, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.increment ? "increment " : "decrement ") << c.segment);
        auto edited = variable(QStringLiteral("n"), DLVariable::KindNumber);
        edited->setDoubleValue(100);
        settle();
        edit(edited);
        frameWaits = 0;
        auto* control = c.increment ? editor->touchBarIncrementNumberControl() : editor->touchBarDecrementNumberControl();
        ASSERT_TRUE(control);
        EXPECT_TRUE(control->tapSegment(c.segment));
        EXPECT_EQ(edited->doubleValue(), c.expected);
        // The steps of 1 must not wait for a single frame, while the steps of 10 must wait for at
        // least one.
        EXPECT_EQ(frameWaits > 0, c.animated);
        EXPECT_EQ(editor->touchBarNumberLabel()->text(), platform::ui::TextField::formattedNumber(c.expected, 3));
    }
}

TEST_F(VariableEditorTest, AnimationsClampFractionsAndRoundWholeNumbers)
{
    struct Case {
        int kind;
        double start;
        // A member function pointer, so that one loop can run the touch bar's separate actions.
        void (DLVariableViewController::*step)();
        double end;
        bool wholeOnly;
    };
    // Fractions stop at the ends of 0 to 1: 0.95 goes up to 1 and 0.05 down to 0. Angles move by
    // 45 and are not held at 0, so 30 goes to 75 or to -15.
    const Case cases[] = {
        {DLVariable::KindPercent, 0.95, &DLVariableViewController::touchBarIncrementFraction, 1, false},
        {DLVariable::KindFraction, 0.05, &DLVariableViewController::touchBarDecrementFraction, 0, false},
        {DLVariable::KindAngle, 30, &DLVariableViewController::touchBarIncrementAngle, 75, true},
        {DLVariable::KindAngle, 30, &DLVariableViewController::touchBarDecrementAngle, -15, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "kind " << c.kind << " from " << c.start);
        auto edited = variable(QStringLiteral("v"), c.kind);
        edited->setDoubleValue(c.start);
        settle();
        edit(edited);
        // Declared before the observation that writes to it, so it is destroyed after it. The
        // token has to be held for as long as changes are to be recorded.
        std::vector<double> seen;
        auto token = platform::observe(edited.get(), QStringLiteral("doubleValue"), 0,
                                       [&](platform::Object*, const platform::KeyValueChange&) {
                                           seen.push_back(edited->doubleValue());
                                       });
        (editor.get()->*c.step)();
        EXPECT_EQ(edited->doubleValue(), c.end);
        // More than two changes show that the value travelled and did not jump straight to its
        // end.
        ASSERT_GT(seen.size(), 2u);
        for (double value : seen) {
            if (c.wholeOnly)
                EXPECT_EQ(value, std::round(value));
            // No step may pass the start or the end, in either direction. The small margin allows
            // for floating-point error.
            EXPECT_GE(value, std::min(c.start, c.end) - 1e-9);
            EXPECT_LE(value, std::max(c.start, c.end) + 1e-9);
        }
    }
    // A number with a fraction passes fractions on its way.
    auto number = variable(QStringLiteral("n"), DLVariable::KindNumber);
    number->setDoubleValue(1.5);
    settle();
    edit(number);
    std::vector<double> seen;
    auto token = platform::observe(number.get(), QStringLiteral("doubleValue"), 0,
                                   [&](platform::Object*, const platform::KeyValueChange&) {
                                       seen.push_back(number->doubleValue());
                                   });
    editor->animateNumberValueBy(10);
    EXPECT_EQ(number->doubleValue(), 11.5);
    // The start 1.5 and the end 11.5 are fractions themselves, so they are left out: a value
    // strictly on the way has to be fractional.
    EXPECT_TRUE(std::any_of(seen.begin(), seen.end(), [](double v) { return v != std::round(v) && v != 1.5 && v != 11.5; }));
    // Other kinds do not animate.
    auto text = variable(QStringLiteral("t"), DLVariable::KindText);
    edit(text);
    frameWaits = 0;
    editor->animateNumberValueBy(10);
    // For a text variable the call has to return without waiting for a frame.
    EXPECT_EQ(frameWaits, 0);
}

TEST_F(VariableEditorTest, OneAnimationIsOneUndoStep)
{
    auto edited = variable(QStringLiteral("n"), DLVariable::KindNumber);
    edited->setDoubleValue(5);
    settle();
    edit(edited);
    // Links the document's undo manager to the editor's window for this test; the link is removed
    // at the end.
    platform::ui::setUndoManagerForWindow(editor->view(), &document->undoManager());
    {
        // The tap is one event.
        platform::ui::UserEventScope event;
        // Segment 1 of the increment control adds 10. The scope around the call makes all the
        // animation's writes part of one user event.
        editor->touchBarIncrementNumber(1);
    }
    EXPECT_EQ(edited->doubleValue(), 15);
    EXPECT_GT(frameWaits, 2);
    ASSERT_TRUE(document->undoManager().canUndo());
    // One undo has to go from 15 straight back to 5, not to a value the animation passed through,
    // and leave nothing more to undo.
    document->undoManager().undo();
    EXPECT_EQ(edited->doubleValue(), 5);
    EXPECT_FALSE(document->undoManager().canUndo());
    platform::ui::setUndoManagerForWindow(editor->view(), nullptr);
}

TEST_F(VariableEditorTest, AStillClockEndsTheAnimationAtItsTarget)
{
    // Replaces the fixture's hook with one that counts but leaves the clock alone, so elapsed time
    // never grows. The animation must still end, and TearDown() clears this hook as well.
    DLAnimation::setFrameWait([this](double) { ++frameWaits; });
    auto edited = variable(QStringLiteral("n"), DLVariable::KindNumber);
    edited->setDoubleValue(0);
    settle();
    edit(edited);
    editor->animateNumberValueBy(10);
    // The value must be the exact target, although by the clock no time has passed.
    EXPECT_EQ(edited->doubleValue(), 10);
    EXPECT_GT(frameWaits, 0);
}

} // namespace
