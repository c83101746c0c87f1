// The inspector's stepped text field, offscreen: a click edits, a drag steps
// from the press point, arrow keys and the touch-bar strip step through the
// binding's transformer, operators append to a selected text, and the value
// area leaves room for the labels.

#include "artwork/DLLooksmith.h"
#include "platform/Binding.h"
#include "platform/KeyValue.h"
#include "platform/ui/TouchBar.h"
#include "ui/inspector/DLNumberFormatter.h"
#include "ui/inspector/DLTextField.h"
#include "ui/inspector/DLValueTransformers.h"

#include <QAction>
#include <QApplication>
#include <QFontMetricsF>
#include <QImage>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QWidget>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <cmath>
#include <utility>

using platform::Value;

namespace {

class FieldModel : public platform::Object {
    DL_OBJECT(FieldModel, platform::Object)
public:
    double amount() const { return m_amount; }
    void setAmount(double v)
    {
        platform::KeyValueChangeScope notice(this, QStringLiteral("amount"));
        m_amount = v;
        ++writes;
    }
    int writes = 0;

private:
    double m_amount = 10;
};

} // namespace

DL_DEFINE_CLASS(FieldModel, [](auto& c) { c.property("amount", &FieldModel::amount, &FieldModel::setAmount); })

namespace {

// A stepped field (increment 1) bound to a model's amount, in an active window.
struct SteppedField {
    explicit SteppedField(const QString& transformer = QString())
    {
        DLRegisterInspectorValueTransformers();
        window.resize(200, 60);
        field = new DLTextField(&window);
        field->setGeometry(10, 10, 120, 22);
        field->setNumeric(true);
        field->setIncrement(1);
        platform::BindingOptions options;
        options.valueTransformerName = transformer;
        platform::bind(field, QStringLiteral("value"), &model, QStringLiteral("amount"), options);
        // Another field holds the focus, as when the user arrives at the inspector.
        auto* other = new QLineEdit(&window);
        other->setGeometry(10, 35, 120, 22);
        window.show();
        window.activateWindow();
        QApplication::setActiveWindow(&window);
        other->setFocus();
    }
    ~SteppedField() { platform::unbindAll(field); }

    void mouse(QEvent::Type type, double y)
    {
        const QPointF local(40, y);
        const Qt::MouseButtons buttons = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent event(type, local, field->mapToGlobal(local), Qt::LeftButton, buttons, Qt::NoModifier);
        QApplication::sendEvent(field, &event);
    }
    void drag(std::initializer_list<double> ys)
    {
        mouse(QEvent::MouseButtonPress, 11);
        double last = 11;
        for (double y : ys)
            mouse(QEvent::MouseMove, last = y);
        mouse(QEvent::MouseButtonRelease, last);
    }
    void key(Qt::Key k)
    {
        QKeyEvent press(QEvent::KeyPress, k, Qt::NoModifier);
        QApplication::sendEvent(field, &press);
        QKeyEvent release(QEvent::KeyRelease, k, Qt::NoModifier);
        QApplication::sendEvent(field, &release);
    }

    FieldModel model;
    QWidget window;
    DLTextField* field = nullptr;
};

TEST(InspectorTextField, ClickWithoutMovementStartsEditing)
{
    SteppedField f;
    f.drag({12, 9});  // within 5 points
    EXPECT_EQ(f.model.writes, 0);
    if (!f.field->hasFocus())
        GTEST_SKIP() << "no focus on this platform";
    EXPECT_TRUE(f.field->isBeingEdited());
    EXPECT_EQ(f.field->selectedText(), QStringLiteral("10"));
    EXPECT_TRUE(f.field->isStepperVisible());
}

TEST(InspectorTextField, DragStepsFromThePressAndNeverEdits)
{
    struct Case {
        std::initializer_list<double> moves;  // y of each move; the press is at 11, y down
        double amount;
        int writes;
    };
    const Case cases[] = {
        {{16, 6}, 10, 0},        // 5 points either way: nothing, a click
        {{5}, 16, 1},            // 6 up: from the press, not from the threshold
        {{5, 9, 11}, 10, 3},     // once past the threshold, small moves count
        {{17.4}, 4, 1},          // 6.4 down: whole points
        {{20, 30}, -9, 2},
    };
    for (const Case& c : cases) {
        SteppedField f;
        f.drag(c.moves);
        EXPECT_DOUBLE_EQ(f.model.amount(), c.amount);
        EXPECT_EQ(f.model.writes, c.writes);
        EXPECT_EQ(f.field->hasFocus(), c.writes == 0);  // only a click starts editing
        EXPECT_FALSE(f.field->isTopHighlighted());
    }
}

TEST(InspectorTextField, DragPassesThroughTheFormatter)
{
    SteppedField f;
    auto formatter = std::make_shared<DLNumberFormatter>();
    formatter->setMinValue(0);
    formatter->setMaxValue(12);
    f.field->setFormatter(formatter);
    f.drag({-40});
    EXPECT_DOUBLE_EQ(f.model.amount(), 12);
}

TEST(InspectorTextField, TransformedBindingGetsTheReversedValue)
{
    SteppedField f(QStringLiteral("DLPercentValueTransformer"));
    f.model.setAmount(0.5);
    EXPECT_EQ(f.field->text(), QStringLiteral("50"));
    f.drag({5});  // 6 up: 56 shown, 0.56 stored
    EXPECT_NEAR(f.model.amount(), 0.56, 1e-6);
    EXPECT_EQ(f.field->text(), QStringLiteral("56"));

    f.field->touchBarStepperTapped(1);
    EXPECT_NEAR(f.model.amount(), 0.57, 1e-6);
    f.field->touchBarStepperTapped(0);
    f.field->touchBarStepperTapped(0);
    EXPECT_NEAR(f.model.amount(), 0.55, 1e-6);
    f.field->touchBarStepperTapped(7);  // no segment: the value is written as it is
    EXPECT_NEAR(f.model.amount(), 0.55, 1e-6);

    f.field->setFocus();
    if (!f.field->hasFocus())
        GTEST_SKIP() << "no focus on this platform";
    f.key(Qt::Key_Up);
    EXPECT_NEAR(f.model.amount(), 0.56, 1e-6);
    f.key(Qt::Key_Down);
    f.key(Qt::Key_Down);
    EXPECT_NEAR(f.model.amount(), 0.54, 1e-6);
    EXPECT_FALSE(f.field->isBottomHighlighted());  // released
}

TEST(InspectorTextField, OperatorsAppendToAWhollySelectedText)
{
    SteppedField f;
    f.field->setText(QStringLiteral("12"));
    f.field->selectAll();
    f.field->touchBarInsertOperator(QStringLiteral("*"));
    EXPECT_EQ(f.field->text(), QStringLiteral("12*"));
    f.field->setSelection(1, 2);  // a part is replaced
    f.field->touchBarInsertOperator(QStringLiteral("+"));
    EXPECT_EQ(f.field->text(), QStringLiteral("1+"));
    // The operator buttons show the drawn operators.
    EXPECT_EQ(DLTextField::touchBarOperatorImageNames(),
              (QStringList{QStringLiteral("imageOfTouchBarPlusOperator"), QStringLiteral("imageOfTouchBarMinusOperator"),
                           QStringLiteral("imageOfTouchBarMultiplyOperator"),
                           QStringLiteral("imageOfTouchBarDivideOperator")}));
    for (const QString& name : DLTextField::touchBarOperatorImageNames())
        EXPECT_TRUE(DLLooksmith::imageNamed(name)) << name.toStdString();
}

TEST(InspectorTextField, TheStripStepsAndTypesThroughItsOwnControls)
{
    SteppedField f;
    f.model.setAmount(10);
    auto bar = f.field->touchBar();
    ASSERT_TRUE(bar);
    EXPECT_EQ(f.field->touchBar(), bar) << "made once";
    EXPECT_EQ(bar->defaultItemIdentifiers(),
              (QStringList{QStringLiteral("stepper"), QStringLiteral("plus"), QStringLiteral("minus"),
                           QStringLiteral("multiply"), QStringLiteral("divide")}));
    auto* stepper = dynamic_cast<platform::ui::TouchBarSegmentedControl*>(
        bar->itemForIdentifier(QStringLiteral("stepper"))->view());
    ASSERT_TRUE(stepper);
    EXPECT_TRUE(stepper->tapSegment(1));
    EXPECT_DOUBLE_EQ(f.model.amount(), 11);
    EXPECT_TRUE(stepper->tapSegment(0));
    EXPECT_TRUE(stepper->tapSegment(0));
    EXPECT_DOUBLE_EQ(f.model.amount(), 9);
    EXPECT_EQ(stepper->selectedSegment(), -1) << "a stepper keeps no choice";

    f.field->setText(QStringLiteral("9"));
    f.field->selectAll();
    for (const auto& [identifier, typed] : {std::pair{"multiply", "9*"}, std::pair{"plus", "9*+"},
                                            std::pair{"minus", "9*+-"}, std::pair{"divide", "9*+-/"}}) {
        auto* button =
            dynamic_cast<platform::ui::TouchBarButton*>(bar->itemForIdentifier(QString::fromLatin1(identifier))->view());
        ASSERT_TRUE(button) << identifier;
        EXPECT_TRUE(button->press());
        EXPECT_EQ(f.field->text(), QString::fromLatin1(typed)) << identifier;
    }

    // A field without a stepper offers no strip.
    DLTextField plain;
    EXPECT_FALSE(plain.touchBar());
}

TEST(InspectorTextField, NewUnitLabelEndsTheEditingAndKeepsTheTypedValue)
{
    SteppedField f;
    f.field->setFocus();
    if (!f.field->hasFocus())
        GTEST_SKIP() << "no focus on this platform";
    f.field->setText(QStringLiteral("14"));
    f.field->setModified(true);
    f.field->setRightLabel(QStringLiteral("pt"));
    EXPECT_FALSE(f.field->hasFocus());
    EXPECT_DOUBLE_EQ(f.model.amount(), 14);  // ending the editing committed it
}

TEST(InspectorTextField, ANumberWiderThanTheFieldShowsItsBeginningWhenNotEdited)
{
    // The caret decides which part of a long text a narrow field shows:
    // at the start, the beginning ("10000…", not "…0000000").
    SteppedField f;
    f.field->setGeometry(10, 10, 40, 22);
    f.model.setAmount(1000000000);
    EXPECT_EQ(f.field->text(), QStringLiteral("1000000000"));
    EXPECT_EQ(f.field->cursorPosition(), 0) << "set by the model";

    f.drag({5});  // stepped by a drag, which never edits
    EXPECT_FALSE(f.field->hasFocus());
    EXPECT_EQ(f.field->cursorPosition(), 0) << "stepped by a drag";

    f.field->setFocus();
    if (!f.field->hasFocus())
        GTEST_SKIP() << "no focus on this platform";
    f.field->setText(QStringLiteral("2000000000"));
    f.field->setModified(true);
    f.key(Qt::Key_Return);
    EXPECT_DOUBLE_EQ(f.model.amount(), 2000000000);
    EXPECT_EQ(f.field->cursorPosition(), 10) << "still edited: the caret stays at the end";
    f.field->clearFocus();
    EXPECT_EQ(f.field->cursorPosition(), 0) << "left after Return";

    f.field->setFocus();
    f.field->setText(QStringLiteral("3000000000"));
    f.field->setModified(true);
    f.field->clearFocus();
    EXPECT_DOUBLE_EQ(f.model.amount(), 3000000000);
    EXPECT_EQ(f.field->cursorPosition(), 0) << "left while edited";
}

TEST(InspectorTextField, TypingSurvivesTheApplicationGoingToTheBack)
{
    // Another program's window becoming active is no end of the edit: the
    // typed text, the caret and the model stay until the user comes back
    // and leaves the field (or presses Return).
    struct Case {
        const char* typed;
        double committed;  // once the field is left after the return
    };
    const Case cases[] = {
        {"40+", 10},  // half-typed: refused when left, but not thrown away meanwhile
        {"42", 42},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        SteppedField f;
        f.field->setFocus();
        if (!f.field->hasFocus())
            GTEST_SKIP() << "no focus on this platform";
        f.field->selectAll();
        for (const QChar ch : QString::fromLatin1(c.typed)) {
            QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(ch));
            QApplication::sendEvent(f.field, &press);
        }
        ASSERT_EQ(f.field->text(), QString::fromLatin1(c.typed));
        const int caret = f.field->cursorPosition();

        QApplication::setActiveWindow(nullptr);
        EXPECT_FALSE(f.field->hasFocus());
        EXPECT_EQ(f.field->text(), QString::fromLatin1(c.typed));
        EXPECT_EQ(f.field->cursorPosition(), caret);
        EXPECT_EQ(f.model.writes, 0);

        QApplication::setActiveWindow(&f.window);
        ASSERT_TRUE(f.field->hasFocus());
        EXPECT_EQ(f.field->text(), QString::fromLatin1(c.typed));
        f.field->clearFocus();
        EXPECT_DOUBLE_EQ(f.model.amount(), c.committed);
        EXPECT_EQ(f.field->text(), platform::ui::TextField::formattedNumber(c.committed, 2));
    }
    // Another window of the application taking the focus ends the edit as before.
    SteppedField f;
    QWidget other;
    other.resize(50, 50);
    other.show();
    f.field->setFocus();
    f.field->selectAll();
    QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QStringLiteral("7"));
    QApplication::sendEvent(f.field, &press);
    QApplication::setActiveWindow(&other);
    EXPECT_DOUBLE_EQ(f.model.amount(), 7);
}

TEST(InspectorTextField, UndoKeysGoToTheWindowOnceTheFieldHasNothingToTakeBack)
{
    // The window's own Undo and Redo, as the Edit menu gives them.
    struct Case {
        const char* what;
        const char* typed;
        bool commit;              // Return after typing
        QKeySequence::StandardKey key;
        int windowUndos, windowRedos;
        const char* shown;        // the field's text afterwards
    };
    const Case cases[] = {
        {"a committed value is undone by the window", "42", true, QKeySequence::Undo, 1, 0, "42"},
        {"and redone by it", "42", true, QKeySequence::Redo, 0, 1, "42"},
        {"typing not yet committed is the field's to undo", "42", false, QKeySequence::Undo, 0, 0, "10"},
        {"and to redo, though fresh typing leaves nothing to redo", "42", false, QKeySequence::Redo, 0, 0, "42"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SteppedField f;
        int undos = 0;
        int redos = 0;
        QAction undo(&f.window);
        undo.setShortcut(QKeySequence::Undo);
        QObject::connect(&undo, &QAction::triggered, [&] { ++undos; });
        QAction redo(&f.window);
        redo.setShortcut(QKeySequence::Redo);
        QObject::connect(&redo, &QAction::triggered, [&] { ++redos; });
        f.window.addAction(&undo);
        f.window.addAction(&redo);
        f.field->setFocus();
        if (!f.field->hasFocus())
            GTEST_SKIP() << "no focus on this platform";
        f.field->selectAll();
        QTest::keyClicks(f.field, QString::fromLatin1(c.typed));
        if (c.commit)
            QTest::keyClick(f.field, Qt::Key_Return);
        ASSERT_TRUE(f.field->hasFocus());
        const QKeySequence sequence(c.key);
        QTest::keySequence(f.field, sequence);
        EXPECT_EQ(undos, c.windowUndos);
        EXPECT_EQ(redos, c.windowRedos);
        EXPECT_EQ(f.field->text().toStdString(), std::string(c.shown));
    }
}

TEST(InspectorTextField, TypingIsCommittedWhenTheFieldsWindowIsHidden)
{
    // A window hiding itself (a popover closed by Escape) ends the edit: its
    // field's focus-out looks like the application going to the back, yet
    // nothing would ever commit the typing afterwards. So does a window
    // hidden while the application is at the back.
    struct Case {
        const char* name;
        bool applicationInBack;
    };
    const Case cases[] = {
        {"active window hidden", false},
        {"window hidden while the application is at the back", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SteppedField f;
        f.field->setFocus();
        if (!f.field->hasFocus())
            GTEST_SKIP() << "no focus on this platform";
        f.field->selectAll();
        for (const QChar ch : QStringLiteral("42")) {
            QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(ch));
            QApplication::sendEvent(f.field, &press);
        }
        if (c.applicationInBack) {
            QApplication::setActiveWindow(nullptr);
            ASSERT_EQ(f.model.writes, 0);
        }
        f.window.hide();
        EXPECT_DOUBLE_EQ(f.model.amount(), 42);
        EXPECT_EQ(f.model.writes, 1);
    }
}

TEST(InspectorTextField, ValueAreaLeavesRoomForTheLabels)
{
    DLTextField field;
    field.resize(60, 22);
    EXPECT_EQ(field.frameForValue(), QRectF(0, 0, 60, 22));
    field.setLabel(QStringLiteral("X"));
    EXPECT_EQ(field.frameForValue(), QRectF(14, 0, 46, 22));
    field.setLabel(QString());
    field.setRightLabel(QStringLiteral("pt"));
    const QRectF withUnit = field.frameForValue();
    EXPECT_LT(withUnit.width(), 60);
    EXPECT_EQ(withUnit.width(), std::floor(withUnit.width()));  // the label's width rounded up
    field.setRightLabel(QStringLiteral("a very long unit label indeed"));
    EXPECT_EQ(field.frameForValue().width(), 10);
}

} // namespace

namespace {

// The labels are drawn at the two ends, outside the text's area.
TEST(InspectorTextField, LabelsAreDrawnAtTheEnds)
{
    auto render = [](const QString& label, const QString& rightLabel) {
        DLTextField field;
        field.resize(120, 22);
        field.setLabel(label);  // no text: whatever differs is the label
        field.setRightLabel(rightLabel);
        QImage image(field.size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        field.render(&image);
        return image;
    };
    auto differs = [](const QImage& a, const QImage& b, int left, int right) {
        for (int y = 0; y < a.height(); ++y)
            for (int x = left; x < right; ++x)
                if (a.pixel(x, y) != b.pixel(x, y))
                    return true;
        return false;
    };
    const QImage plain = render(QString(), QString());
    const QImage labelled = render(QStringLiteral("X"), QString());
    const QImage unit = render(QString(), QStringLiteral("pt"));
    EXPECT_TRUE(differs(plain, labelled, 2, 12));      // "X" at the left end
    EXPECT_FALSE(differs(plain, labelled, 80, 118));   // nothing at the right
    EXPECT_TRUE(differs(plain, unit, 100, 118));       // "pt" at the right end
}

// The face is the artwork's: a white field inside a grey border.
TEST(InspectorTextField, FaceIsAWhiteFieldInAGreyBorder)
{
    DLTextField field;
    field.resize(120, 22);
    QImage image(field.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    field.render(&image);
    const auto near = [](QRgb got, const platform::Color& want) {
        const platform::RGBA c = want.srgbComponents();
        return qAlpha(got) == 255 && std::abs(qRed(got) - c.red * 255) < 3 && std::abs(qGreen(got) - c.green * 255) < 3
            && std::abs(qBlue(got) - c.blue * 255) < 3;
    };
    EXPECT_TRUE(near(image.pixel(60, 11), DLLooksmith::textFieldBackgroundColor()));
    EXPECT_TRUE(near(image.pixel(0, 11), DLLooksmith::borderColor()));
}

} // namespace
